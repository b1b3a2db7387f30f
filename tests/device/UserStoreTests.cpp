/*
 * Checks what the user store writes to its XML file and what it reads back: accounts, favourites,
 * search text and filters. The usual path sets the static BrowserSettings, signs in through
 * storeAcceptedLogin, and then parses the file or calls restart(), which shuts the controller down
 * and builds a new one over the same folders. BrowserSettings and the store's default user state
 * are static, so they are reset around a test and again inside restart(); otherwise a value left
 * in memory could pass for one read from the file.
 */
#include "support/ControllerFixture.h"

#include "device/BrowserSettings.h"
#include "device/UserStore.h"
#include "files/FilterThreadData.h"
#include "web/StoreSession.h"

#include <sys/stat.h>

namespace
{
    // Builds the controller without starting it, so a test that needs the stored data loaded has
    // to go through restart().
    class UserStoreTests : public ControllerFixture
    {
    protected:
        void SetUp() override
        {
            buildController();
            // The state is static: without this a test would begin with whatever the one before it
            // had left there.
            UserStore::setDefaultUserState (UserStore::notRead);
        }

        void TearDown() override
        {
            // The shared state is emptied before the base class tears down, so that neither a user
            // nor settings carry over into the next test.
            UserStore::getInstance()->forgetCurrentUser();
            BrowserSettings::setFavourites ({});
            BrowserSettings::setSearchText ({});
            ControllerFixture::TearDown();
        }

        /** Shut the program down and start it again over the same folders. */
        MainTraitement& restart()
        {
            // The shut-down saves the settings in use; the next start must find them in the file.
            destroyController();
            // Cleared after the shut-down and before the start. Any earlier, the empty values
            // would be what gets saved; left out, the old values would still be in memory and
            // prove nothing about the file.
            BrowserSettings::setFavourites ({});
            BrowserSettings::setSearchText ({});
            auto& c = buildController();
            // Set back to unread so that the start below has to go to the file for the default
            // user.
            UserStore::setDefaultUserState (UserStore::notRead);
            c.start();
            // Both timers are stopped so that their callbacks cannot change anything in the middle
            // of a test.
            c.stopTimer (MainTraitement::watchdogTimerId);
            c.stopTimer (MainTraitement::deviceListTimerId);
            return c;
        }

        // Looked up on each call, because restart() destroys the controller and leaves references
        // taken before it dangling.
        MainTraitement& controller() { return *MainTraitement::getInstance(); }

        juce::File storeFile() const { return UserStore::getInstance()->getStoreFile(); }

        // The isCabinet argument lands in flag. A file left out gives an empty juce::File, which
        // stands for an entry without a path.
        static CabinetInfo favourite (const juce::String& name, int type, uint8_t isCabinet, int bank, int source,
                                      const juce::File& file = {})
        {
            CabinetInfo info;
            info.name = name;
            info.type = type;
            info.flag = isCabinet;
            info.bank = bank;
            info.source = source;
            info.file = file;
            return info;
        }
    };
}

TEST_F (UserStoreTests, PasswordScramblingRepeatsTheKeyAndRoundTrips)
{
    const auto scrambled = UserStore::scramblePassword ("abcdefghijklm");
    // Two hex digits per byte, so 13 letters give 26 digits and the thirteenth byte starts at
    // digit 24. There 'm' ^ 'q' is 0x6d ^ 0x71 = 0x1c. The result has to be 0x10 or more, since
    // toHexString adds no leading zero.
    EXPECT_EQ (scrambled.length(), 26);
    // "q" is the key's first character: at byte 13 it is used again.
    EXPECT_EQ (scrambled.substring (24), juce::String::toHexString ((int) ('m' ^ 'q')));
    EXPECT_EQ (scrambled.substring (0, 2), juce::String::toHexString ((int) ('a' ^ 'q')));

    // The a-umlaut takes two bytes in UTF-8, both above 0x7f, so the round trip has to work on
    // bytes and not on characters.
    const juce::String unicode (juce::CharPointer_UTF8 ("p\xc3\xa4ss w0rd+"));
    EXPECT_EQ (UserStore::unscramblePassword (UserStore::scramblePassword (unicode)), unicode);
}

TEST_F (UserStoreTests, AccountFavouritesAndSearchSurviveARestart)
{
    auto& c = controller();
    const juce::File impulseFile ("/home/me/impulses/room.wav");
    // One entry for each way of writing: type 0 gets neither bank nor path although its bank is 3,
    // type 2 from the unit gets its bank, and type 2 from the computer gets its path.
    BrowserSettings::setFavourites ({ favourite ("Zeta 4x12", 0, 1, 3, 2),
                                      favourite ("Bank Impulse", 2, 0, 1, CabinetInfo::sourceUnit),
                                      favourite ("room.wav", 2, 0, -1, CabinetInfo::sourceComputer, impulseFile) });
    BrowserSettings::setSearchText ("4x12 green");
    const bool filters[] = { false, true, true, true, false, true };

    for (int i = 0; i < 6; ++i)
        BrowserSettings::setFilter (i, filters[i]);

    // The login writes the file at once, so the favourites, search text and filters have to be set
    // before it to be found there.
    c.storeAcceptedLogin ("me+shop@example.com", "secret pass");

    // The file: readable by its owner only, the password never in the clear.
    struct stat info {};
    ASSERT_EQ (::stat (storeFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    const auto text = storeFile().loadFileAsString();
    EXPECT_FALSE (text.contains ("secret pass"));

    auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    auto* favList = document->getChildByName ("UsersForm")->getChildByName ("UserForm")->getChildByName ("FavList");
    ASSERT_EQ (favList->getNumChildElements(), 3);
    EXPECT_FALSE (favList->getChildElement (0)->hasAttribute ("user_bank"));
    EXPECT_FALSE (favList->getChildElement (0)->hasAttribute ("user_path"));
    // The fallback of -9 is no bank used here, so a missing attribute cannot pass for bank 1.
    EXPECT_EQ (favList->getChildElement (1)->getIntAttribute ("user_bank", -9), 1);
    EXPECT_FALSE (favList->getChildElement (1)->hasAttribute ("user_path"));
    EXPECT_EQ (favList->getChildElement (2)->getStringAttribute ("user_path"), impulseFile.getFullPathName());
    EXPECT_FALSE (favList->getChildElement (2)->hasAttribute ("user_bank"));

    auto& again = restart();

    EXPECT_EQ (again.mAccount.login, "me+shop@example.com");
    EXPECT_EQ (again.mAccount.password, "secret pass");
    EXPECT_EQ (getStoreAccountTexts().login, "me+shop@example.com");
    EXPECT_EQ (getStoreAccountTexts().pwdR.length(), 128);
    EXPECT_EQ (BrowserSettings::getSearchText(), "4x12 green");

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (BrowserSettings::getFilter (i), filters[i]) << i;

    // Read back in the reset state: no source, not a cabinet, whatever they were.
    const auto favourites = BrowserSettings::getFavourites();
    ASSERT_EQ (favourites.size(), 3);
    EXPECT_EQ (favourites[0].name, "Zeta 4x12");
    EXPECT_EQ (favourites[0].type, 0);
    // The bank was 3 when set, but it is not written for type 0, so it comes back as -1.
    EXPECT_EQ (favourites[0].bank, -1);
    EXPECT_EQ (favourites[1].bank, 1);
    EXPECT_EQ (favourites[2].file, impulseFile);

    for (const auto& f : favourites)
    {
        EXPECT_EQ (f.source, -1);
        EXPECT_EQ (f.flag, 0);
    }
}

// Favourites read back have source -1, so the second save cannot use the source to choose between
// bank and path. It has to write the same attributes from what the first start read.
TEST_F (UserStoreTests, UserImpulseFavouritesKeepBankAndPathOverTwoRestarts)
{
    const juce::File impulseFile ("/home/me/impulses/room.wav");
    BrowserSettings::setFavourites ({ favourite ("Zeta 4x12", 0, 1, 3, 2),
                                      favourite ("Bank Impulse", 2, 0, 1, CabinetInfo::sourceUnit),
                                      favourite ("room.wav", 2, 0, -1, CabinetInfo::sourceComputer, impulseFile) });
    controller().storeAcceptedLogin ("me@example.com", "pw");

    // Each shut-down saves what the start before it read back; no list build runs in between.
    restart();
    restart();

    auto document = juce::parseXML (storeFile());
    ASSERT_NE (document, nullptr);
    auto* favList = document->getChildByName ("UsersForm")->getChildByName ("UserForm")->getChildByName ("FavList");
    ASSERT_EQ (favList->getNumChildElements(), 3);

    // Each favourite's bank and path as written; empty: not written.
    struct Expected { juce::String bank, path; };
    const Expected expected[] = { { {}, {} }, { "1", {} }, { {}, impulseFile.getFullPathName() } };

    for (int i = 0; i < 3; ++i)
    {
        const auto* fav = favList->getChildElement (i);
        EXPECT_EQ (fav->getStringAttribute ("user_bank"), expected[i].bank) << i;
        // getStringAttribute gives an empty string for a missing attribute too, so this second
        // check tells "not written" from "written empty".
        EXPECT_EQ (fav->hasAttribute ("user_bank"), expected[i].bank.isNotEmpty()) << i;
        EXPECT_EQ (fav->getStringAttribute ("user_path"), expected[i].path) << i;
        EXPECT_EQ (fav->hasAttribute ("user_path"), expected[i].path.isNotEmpty()) << i;
    }

    // What the list builder meets on the third start still marks the same entries.
    const auto favourites = BrowserSettings::getFavourites();
    auto entry = favourite ("Bank Impulse", 2, 0, 1, CabinetInfo::sourceUnit);
    EXPECT_TRUE (FilterThreadData::isFavourite (favourites, entry));
    // Same name and type but another bank: for a type 2 entry the bank is part of what makes a
    // match.
    entry.bank = 2;
    EXPECT_FALSE (FilterThreadData::isFavourite (favourites, entry));
    EXPECT_TRUE (FilterThreadData::isFavourite (favourites, favourite ("room.wav", 2, 0, -1, CabinetInfo::sourceComputer, impulseFile)));
    // Matches although its flag and source differ from the 0 and -1 read back, so those two do not
    // take part.
    EXPECT_TRUE (FilterThreadData::isFavourite (favourites, favourite ("Zeta 4x12", 0, 1, -1, 2)));
}

TEST_F (UserStoreTests, AnEmptyPasswordWritesNothing)
{
    UserAccount account { 1, "me@example.com", "", {} };
    EXPECT_EQ (UserStore::getInstance()->saveUser (account), UserStore::notSaved);
    EXPECT_FALSE (storeFile().exists());

    controller().storeAcceptedLogin ("me@example.com", "pw");
    // With an account already stored, a refused save has to leave the file's text exactly as it
    // was.
    const auto before = storeFile().loadFileAsString();
    EXPECT_EQ (UserStore::getInstance()->saveUser (account), UserStore::notSaved);
    EXPECT_EQ (storeFile().loadFileAsString(), before);
}

TEST_F (UserStoreTests, LogOutForgetsTheAccountButKeepsItsSettings)
{
    auto& c = controller();
    c.storeAcceptedLogin ("me@example.com", "pw");
    // Set after the login has written the file, so "vintage" can only get there if logging out
    // saves the settings before it forgets the user.
    BrowserSettings::setSearchText ("vintage");
    c.logOut();

    EXPECT_TRUE (c.mAccount.login.isEmpty());
    EXPECT_TRUE (c.mAccount.password.isEmpty());
    EXPECT_FALSE (UserStore::getInstance()->hasCurrentUser());
    EXPECT_EQ (getStoreAccountTexts().login, "");
    EXPECT_EQ (getStoreAccountTexts().pwdR, "");

    auto document = juce::parseXML (storeFile());
    ASSERT_NE (document, nullptr);
    // Without this element the next start has no account to load, though the account's settings
    // stay in the file.
    EXPECT_EQ (document->getChildByName ("DefaultUser"), nullptr);
    EXPECT_TRUE (document->toString().contains ("vintage"));

    auto& again = restart();
    EXPECT_FALSE (again.loadStoredAccount());
    EXPECT_TRUE (again.mAccount.login.isEmpty());
}

TEST_F (UserStoreTests, AnUnreadableFileIsMovedAsideNotDeleted)
{
    programFolder().createDirectory();
    // Ends inside an attribute value, so it cannot be parsed as XML.
    ASSERT_TRUE (storeFile().replaceWithText ("<UsersInfo><DefaultUser Email="));

    auto& c = restart();
    EXPECT_FALSE (c.loadStoredAccount());
    EXPECT_FALSE (storeFile().exists());
    // Only the last extension is replaced, so the name ends in .xfg.bad beside the original.
    const auto aside = storeFile().withFileExtension (".xfg.bad");
    EXPECT_EQ (aside.loadFileAsString(), "<UsersInfo><DefaultUser Email=");
    EXPECT_TRUE (c.mLogFile->loadFileAsString().contains ("openXfgs Error: File Corrupted"));

    // A file without the account's form: no account, the file kept.
    ASSERT_TRUE (storeFile().replaceWithText ("<UsersInfo><DefaultUser Email=\"a@b.c\" Password=\"00\"/></UsersInfo>"));
    // This file does parse, so it is not treated as corrupted and stays in place.
    EXPECT_FALSE (restart().loadStoredAccount());
    EXPECT_TRUE (storeFile().existsAsFile());
}

TEST_F (UserStoreTests, FavouritesSetWhileSignedOutSurviveARestartApartFromTheAccounts)
{
    // Nothing kept yet: a shut-down writes no file.
    restart();
    EXPECT_FALSE (storeFile().exists());

    // Never signed in: the favourites and search settings come back.
    BrowserSettings::setFavourites ({ favourite ("1x12 Open Alnico", 0, 1, -1, CabinetInfo::sourceUnit) });
    BrowserSettings::setSearchText ("alnico");
    restart();
    ASSERT_EQ (BrowserSettings::getFavourites().size(), 1);
    EXPECT_EQ (BrowserSettings::getFavourites()[0].name, "1x12 Open Alnico");
    EXPECT_EQ (BrowserSettings::getSearchText(), "alnico");

    // An account signs in, keeps its own favourite and signs out again.
    auto& c = controller();
    // There is one list in memory for signed-in and signed-out use, so this replaces the
    // signed-out favourite before the login saves it for the account.
    BrowserSettings::setFavourites ({ favourite ("4x12 Closed V30", 0, 1, -1, CabinetInfo::sourceUnit) });
    c.storeAcceptedLogin ("me@example.com", "pw");
    c.logOut();

    // Signed out, a favourite set is kept as it would be signed in.
    BrowserSettings::setFavourites ({ favourite ("2x18 Closed Bass Thunder", 1, 1, -1, CabinetInfo::sourceUnit) });
    auto& again = restart();
    EXPECT_FALSE (again.loadStoredAccount());
    ASSERT_EQ (BrowserSettings::getFavourites().size(), 1);
    EXPECT_EQ (BrowserSettings::getFavourites()[0].name, "2x18 Closed Bass Thunder");

    // The account's form is untouched and comes first; the signed-out settings have a form of their own.
    auto document = juce::parseXML (storeFile());
    ASSERT_NE (document, nullptr);
    // getChildByName returns the first match, so this checks the order of the forms as well as
    // their content.
    auto* first = document->getChildByName ("UsersForm")->getChildByName ("UserForm");
    EXPECT_EQ (first->getStringAttribute ("Login"), "me@example.com");
    EXPECT_EQ (first->getChildByName ("FavList")->getChildElement (0)->getStringAttribute ("name"), "4x12 Closed V30");
    EXPECT_EQ (document->getChildByName ("UsersForm")->getNumChildElements(), 2);

    // A second account signing in later still goes before the signed-out form.
    again.storeAcceptedLogin ("other@example.com", "pw2");
    // Assigning the new document frees the old tree, so the pointer "first" must not be used from
    // here on.
    document = juce::parseXML (storeFile());
    auto* forms = document->getChildByName ("UsersForm");
    ASSERT_EQ (forms->getNumChildElements(), 3);
    EXPECT_EQ (forms->getChildElement (1)->getStringAttribute ("Login"), "other@example.com");
    EXPECT_EQ (forms->getChildElement (2)->getStringAttribute ("Login"), "");
}
