#include "device/UserStore.h"

#include "device/BrowserSettings.h"
#include "device/FileNames.h"
#include "device/Folders.h"
#include "device/Log.h"
#include "device/SafeFileWriter.h"
#include "files/Utf8Text.h"
#include "files/XmlInput.h"
#include "files/XmlOutput.h"

#include <atomic>

namespace
{
    // The file's password form; a format constant: changing it would make stored files unreadable.
    constexpr const char* scrambleKey = "qmT84v_HpLe7";
    constexpr int scrambleKeyLength = 12;

    constexpr const char* filterAttributes[] = { "Filter_Guitar", "Filter_Bass", "Filter_User",
                                                 "Filter_Corvane", "Filter_Computer", "Filter_Online" };

    std::atomic<int> defaultUserState { UserStore::notRead };

    std::unique_ptr<UserStore>& storeInstance()
    {
        static std::unique_ptr<UserStore> instance;
        return instance;
    }

    juce::XmlElement* findUserForm (juce::XmlElement& usersForm, const juce::String& login)
    {
        for (auto* form : usersForm.getChildWithTagNameIterator ("UserForm"))
            if (form->getStringAttribute ("Login") == login)
                return form;

        return nullptr;
    }

    /** Where a new account's form goes: before the logged-out settings' form, else last. */
    int indexOfLoggedOutForm (juce::XmlElement& usersForm)
    {
        int index = 0;

        for (auto* form : usersForm.getChildIterator())
        {
            if (form->hasTagName ("UserForm") && form->getStringAttribute ("Login").isEmpty())
                return index;

            ++index;
        }

        return -1;
    }

    void readFavourites (const juce::XmlElement& form)
    {
        juce::Array<CabinetInfo> favourites;

        if (auto* list = form.getChildByName ("FavList"))
        {
            for (auto* fav : list->getChildWithTagNameIterator ("Fav"))
            {
                CabinetInfo info;
                info.name = fav->getStringAttribute ("name");
                info.type = fav->getIntAttribute ("type", -1);
                info.bank = fav->getIntAttribute ("user_bank", -1);

                if (fav->hasAttribute ("user_path"))
                    info.file = juce::File (fav->getStringAttribute ("user_path"));

                favourites.add (info);
            }
        }

        BrowserSettings::setFavourites (favourites);
    }

    void readSearch (const juce::XmlElement& form)
    {
        const auto* search = form.getChildByName ("Search");

        if (search == nullptr)
            return;

        BrowserSettings::setSearchText (search->getStringAttribute ("searchText"));

        for (int i = 0; i < (int) std::size (filterAttributes); ++i)
            BrowserSettings::setFilter (i, search->getIntAttribute (filterAttributes[i], 0) != 0);
    }

    void writeFavourites (juce::XmlElement& form)
    {
        form.deleteAllChildElementsWithTagName ("FavList");
        auto* list = form.createNewChildElement ("FavList");

        for (const auto& info : BrowserSettings::getFavourites())
        {
            auto* fav = list->createNewChildElement ("Fav");
            fav->setAttribute ("name", info.name);
            fav->setAttribute ("type", info.type);

            // A favourite read back from the file has no source until a list build meets it:
            // what it carries is written again, or it would never match after the next start.
            const bool readBack = info.source < 0;
            const bool onUnit = info.source == CabinetInfo::sourceUnit || (readBack && info.bank >= 0);
            const bool onComputer = info.source == CabinetInfo::sourceComputer
                                    || (readBack && info.bank < 0 && info.file != juce::File());

            if (info.flag == 0 && onUnit)
                fav->setAttribute ("user_bank", info.bank);
            else if (info.flag == 0 && onComputer)
                fav->setAttribute ("user_path", info.file.getFullPathName());
        }
    }

    void writeSearch (juce::XmlElement& form)
    {
        auto* search = form.getChildByName ("Search");

        if (search == nullptr)
            search = form.createNewChildElement ("Search");

        search->setAttribute ("searchText", BrowserSettings::getSearchText());

        for (int i = 0; i < (int) std::size (filterAttributes); ++i)
            search->setAttribute (filterAttributes[i], BrowserSettings::getFilter (i) ? 1 : 0);
    }

    /** Writes the browser's favourites and search into the form, then the document to the file. */
    int writeWithSettings (const juce::XmlElement& document, juce::XmlElement& form, const juce::File& file,
                           const char* failedLogLine)
    {
        writeFavourites (form);
        writeSearch (form);

        if (! SafeFileWriter::writeOwnerOnly (file, XmlOutput::toText (document)))
        {
            debugLog ("%s", failedLogLine);
            return UserStore::writeFailed;
        }

        return UserStore::saved;
    }
}

UserStore* UserStore::getInstance()
{
    auto& instance = storeInstance();

    if (instance == nullptr)
        instance.reset (new UserStore());

    return instance.get();
}

void UserStore::deleteInstance()
{
    storeInstance().reset();
}

juce::File UserStore::getStoreFile() const
{
    return getProgramFolder().getChildFile (FileNames::userStoreFileName);
}

bool UserStore::accountFileExists() const
{
    return getStoreFile().existsAsFile();
}

bool UserStore::hasCurrentUser() const
{
    const juce::ScopedLock sl (lock);
    return currentUser != nullptr;
}

void UserStore::forgetCurrentUser()
{
    const juce::ScopedLock sl (lock);
    currentUser.reset();
}

void UserStore::setCurrentUser (const UserAccount& account)
{
    const juce::ScopedLock sl (lock);
    currentUser = std::make_unique<UserAccount> (account);
}

int UserStore::getDefaultUserState()
{
    return defaultUserState.load();
}

void UserStore::setDefaultUserState (int state)
{
    defaultUserState = state;
}

std::unique_ptr<juce::XmlElement> UserStore::readFile (const char* corruptLogLine, int& result)
{
    const auto file = getStoreFile();

    if (! file.existsAsFile())
    {
        result = fileMissing;
        return nullptr;
    }

    auto document = XmlInput::parseFile (file, XmlInput::Kind::account);

    if (document == nullptr || ! document->hasTagName ("UsersInfo"))
    {
        debugLog ("%s", corruptLogLine);
        // Kept aside rather than deleted: the user's favourites may still be recovered from it.
        const auto aside = file.withFileExtension (file.getFileExtension() + ".bad");
        aside.deleteFile();
        file.moveFileTo (aside);
        result = fileUnreadable;
        return nullptr;
    }

    return document;
}

int UserStore::openXfgs()
{
    const juce::ScopedLock sl (lock);
    int result = 0;
    auto document = readFile ("openXfgs Error: File Corrupted", result);

    if (document == nullptr)
        return result;

    if (auto* defaultUser = document->getChildByName ("DefaultUser"))
    {
        defaultEmail = defaultUser->getStringAttribute ("Email");
        defaultPassword = defaultUser->getStringAttribute ("Password");
        defaultUserState = present;
        return readDefaultUser;
    }

    defaultUserState = none;
    return readNoDefaultUser;
}

int UserStore::readUserForm (const char* corruptLogLine, const juce::String& login, const char* missingLogLine,
                             const std::function<void (const juce::XmlElement& form)>& found)
{
    int result = 0;
    auto document = readFile (corruptLogLine, result);

    if (document == nullptr)
        return result;

    auto* usersForm = document->getChildByName ("UsersForm");

    if (usersForm == nullptr)
        return usersFormMissing;

    auto* form = findUserForm (*usersForm, login);

    if (form == nullptr)
    {
        if (missingLogLine != nullptr)
            debugLog ("%s", missingLogLine);

        return userMissing;
    }

    if (found != nullptr)
        found (*form);

    readFavourites (*form);
    readSearch (*form);
    return userSelected;
}

int UserStore::selectUser (const juce::String& email, const juce::String& scrambledPassword)
{
    const juce::ScopedLock sl (lock);

    return readUserForm ("selectUser Error: File Corrupted", email, "selectUser Error: UserCfgError",
                         [&] (const juce::XmlElement& form)
                         {
                             if (currentUser == nullptr)
                                 currentUser = std::make_unique<UserAccount>();

                             currentUser->ID = form.getIntAttribute ("ID");
                             currentUser->login = email;
                             currentUser->password = scrambledPassword;
                         });
}

int UserStore::loadDefaultUser (UserAccount& account)
{
    {
        const juce::ScopedLock sl (lock);

        if (currentUser != nullptr)
        {
            account = *currentUser;
            return loaded;
        }
    }

    if (openXfgs() != readDefaultUser)
        return noDefaultUser;

    juce::String email, password;

    {
        const juce::ScopedLock sl (lock);
        email = defaultEmail;
        password = defaultPassword;
    }

    const auto result = selectUser (email, password);

    if (result == userSelected)
    {
        const juce::ScopedLock sl (lock);
        account = *currentUser;
        return defaultUserLoaded;
    }

    return result == usersFormMissing ? noUsersForm : result;
}

int UserStore::saveCurrentUser (const UserAccount& account)
{
    if (account.login.isEmpty() || account.password.isEmpty())
        return notSaved;

    const juce::ScopedLock sl (lock);
    const auto file = getStoreFile();
    std::unique_ptr<juce::XmlElement> document;

    if (file.existsAsFile())
    {
        int result = 0;
        document = readFile ("saveCurrentUser Error: File Corrupted", result);
    }

    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> ("UsersInfo");

    const auto scrambled = scramblePassword (account.password);
    auto* defaultUser = document->getChildByName ("DefaultUser");
    const auto state = defaultUserState.load();

    if (state == none && defaultUser != nullptr)
    {
        document->removeChildElement (defaultUser, true);
    }
    else if (state == present || (state == notRead && defaultUser != nullptr))
    {
        if (defaultUser == nullptr)
            defaultUser = document->createNewChildElement ("DefaultUser");

        defaultUser->setAttribute ("Email", account.login);
        defaultUser->setAttribute ("Password", scrambled);
    }

    auto* usersForm = document->getChildByName ("UsersForm");

    if (usersForm == nullptr)
        usersForm = document->createNewChildElement ("UsersForm");

    auto* form = findUserForm (*usersForm, account.login);

    if (form == nullptr)
    {
        // Before the logged-out settings' form, which stays last.
        form = new juce::XmlElement ("UserForm");
        usersForm->insertChildElement (form, indexOfLoggedOutForm (*usersForm));
        form->setAttribute ("ID", account.ID);
    }

    form->setAttribute ("Login", account.login);
    return writeWithSettings (*document, *form, file, "saveCurrentUser Error: eFileWriteError");
}

int UserStore::saveUser (const UserAccount& account)
{
    return saveCurrentUser (account);
}

int UserStore::saveLoggedOutSettings()
{
    const juce::ScopedLock sl (lock);
    const auto file = getStoreFile();

    // Someone who never signed in and keeps no favourite gets no file.
    if (! file.existsAsFile() && BrowserSettings::getFavourites().isEmpty())
        return notSaved;

    // An unreadable file is left to the next start, which sets it aside and says so.
    auto document = file.existsAsFile() ? XmlInput::parseFile (file, XmlInput::Kind::account) : std::make_unique<juce::XmlElement> ("UsersInfo");

    if (document == nullptr || ! document->hasTagName ("UsersInfo"))
        return writeFailed;

    auto* usersForm = document->getChildByName ("UsersForm");

    if (usersForm == nullptr)
        usersForm = document->createNewChildElement ("UsersForm");

    auto* form = findUserForm (*usersForm, {});

    if (form == nullptr)
    {
        form = usersForm->createNewChildElement ("UserForm");
        form->setAttribute ("ID", 0);
        form->setAttribute ("Login", juce::String());
    }

    return writeWithSettings (*document, *form, file, "saveLoggedOutSettings Error: eFileWriteError");
}

int UserStore::readLoggedOutSettings()
{
    const juce::ScopedLock sl (lock);
    return readUserForm ("readLoggedOutSettings Error: File Corrupted", {}, nullptr, nullptr);
}

juce::String UserStore::scramblePassword (const juce::String& password)
{
    const auto bytes = password.toStdString();
    juce::MemoryBlock scrambled (bytes.size());

    for (size_t i = 0; i < bytes.size(); ++i)
        scrambled[i] = (char) (bytes[i] ^ scrambleKey[i % scrambleKeyLength]);

    return juce::String::toHexString (scrambled.getData(), (int) scrambled.getSize(), 0);
}

juce::String UserStore::unscramblePassword (const juce::String& scrambled)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (scrambled);

    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) (bytes[i] ^ scrambleKey[i % scrambleKeyLength]);

    return Utf8Text::toString (bytes.getData(), bytes.getSize()).value_or (juce::String());
}

bool discardPasswordText (const juce::String&)
{
    return false;
}
