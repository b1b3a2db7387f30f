// The stand-in's stores, read by the catalogue thread as the store screens get them: the
// fixtures' categories and the generated category of five hundred cabinets.
#include "web/WebTestSupport.h"

#include "files/CabinetPackage.h"
#include "web/CabinetUnpack.h"
#include "web/InternetInfosThread.h"
#include "web/PasswordEncryption.h"

#include "StandInStore.h"

namespace
{
    class StandInCatalogue : public ControllerWithStandIn
    {
    protected:
        void SetUp() override
        {
            ControllerWithStandIn::SetUp();
            setStoreAccountTexts ("user@example.com", "password", encryptPasswordForUrl ("password"));

            // The fetched information files are unpacked as the running program does.
            CabinetUnpack::setUnpacker ([] (const juce::File& package, bool informationOnly)
            {
                bool checksumResult = false;
                return unpackCabinetPackage (package, informationOnly, checksumResult, {});
            });
        }

        void TearDown() override
        {
            getInternetInfosThread().stopThread (5000);
            CabinetUnpack::setUnpacker (nullptr);
            ControllerWithStandIn::TearDown();
        }

        /** One pass of the catalogue thread over the actions; false when it does not end. */
        static bool runPass (std::initializer_list<int> actions)
        {
            auto& thread = getInternetInfosThread();

            {
                const juce::ScopedLock sl (thread.actionLock);
                thread.mArrayListOfActions.clear();
            }

            for (const int action : actions)
                thread.addAction (action);

            thread.start();
            const auto until = juce::Time::getMillisecondCounter() + 60000;

            while ((thread.mState.load() != 2 || thread.isThreadRunning()) && juce::Time::getMillisecondCounter() < until)
                juce::Thread::sleep (5);

            return thread.mState.load() == 2 && ! thread.isThreadRunning();
        }

        /** The ids of the cabinets the store lists. */
        static juce::Array<int> listedIds()
        {
            auto& thread = getInternetInfosThread();
            const juce::ScopedLock sl (thread.listLock);
            juce::Array<int> ids;

            for (const auto& item : thread.mStoreItems)
                ids.add (item.id);

            return ids;
        }

        int informationRequests() const
        {
            int count = 0;

            for (const auto& path : standIn->getRequestedPaths())
                count += path.endsWith (".infocab") ? 1 : 0;

            return count;
        }
    };

    // Where the stand-in keeps what the program keeps of each cabinet: in the program's own
    // cabinet folder, or in another one, so that the program fetches every information file.
    class GeneratedCatalogue : public StandInCatalogue, public ::testing::WithParamInterface<bool> {};
}

// A user's store on the fixtures: each category counts the cabinets the store then lists in it.
TEST_F (StandInCatalogue, EachCategoryOfTheFixturesCountsTheCabinetsItHolds)
{
    ASSERT_TRUE (runPass ({ 3, 2, 1 }));
    const auto listed = listedIds();
    const auto categories = getInternetInfosThread().getCategoryList();
    ASSERT_FALSE (categories.isEmpty());

    for (const auto& category : categories)
    {
        int held = 0;

        for (const int id : category.cabinetIds)
            held += listed.contains (id) ? 1 : 0;

        EXPECT_EQ (category.totalCount, held) << category.catName;
    }

    EXPECT_FALSE (log().contains ("Err 612")) << log();
}

TEST_P (GeneratedCatalogue, FiveHundredCabinetsArriveWithTheirPictures)
{
    const bool keptInProgramsFolder = GetParam();
    const auto keptIn = keptInProgramsFolder ? gCabinetFolder : webFolder.getChildFile ("Cabinets elsewhere");
    ASSERT_TRUE (StandInStore::writeGeneratedCatalogue (webRoot(), keptIn, 500));

    ASSERT_TRUE (runPass ({ 3, 2, 1 }));
    EXPECT_EQ (informationRequests(), keptInProgramsFolder ? 0 : 500);

    const auto categories = getInternetInfosThread().getCategoryList();
    ASSERT_EQ (categories.size(), 1);
    EXPECT_EQ (categories[0].totalCount, 500);
    EXPECT_EQ (categories[0].boughtCount, 50);
    EXPECT_FALSE (log().contains ("Err 612")) << log().substring (0, 2000);

    auto& thread = getInternetInfosThread();
    const juce::ScopedLock sl (thread.listLock);
    ASSERT_EQ (thread.mStoreItems.size(), 500);
    const auto& first = thread.mStoreItems.getReference (0);
    EXPECT_EQ (first.name, StandInStore::generatedCabinetName (0));
    EXPECT_TRUE (first.picture.isValid());
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (first.picture.getData()) + 1, 3), "PNG");

    // The thumbnail came too, and what is kept is the package without its pictures.
    EXPECT_TRUE (CabinetPackage::getPictureFile (gCabinetFolder, first.name, 'T').existsAsFile());
    EXPECT_FALSE (gCabinetFolder.getChildFile (first.name + ".infocab").exists());
}

INSTANTIATE_TEST_SUITE_P (KeptWhere, GeneratedCatalogue, ::testing::Values (true, false),
                          [] (const auto& info) { return info.param ? "InTheProgramsFolder" : "ElsewhereAndFetched"; });
