#include "web/WebTestSupport.h"

#include "web/InternetInfosThread.h"
#include "web/PasswordEncryption.h"

#include "StandInStore.h"

/** The stand-in's generated store, read by the catalogue thread as the store screens get it. */
TEST_F (ControllerWithStandIn, GeneratedCategoryOfFiveHundredCabinetsArrivesWithPictures)
{
    ASSERT_TRUE (StandInStore::writeGeneratedCatalogue (webRoot(), gCabinetFolder, 500));
    setStoreAccountTexts ("user@example.com", "password", encryptPasswordForUrl ("password"));

    auto& thread = getInternetInfosThread();

    for (const int action : { 2, 1 })
        thread.addAction (action);

    thread.start();
    const auto until = juce::Time::getMillisecondCounter() + 20000;

    while ((thread.mState.load() != 2 || thread.isThreadRunning()) && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (5);

    const auto categories = thread.getCategoryList();
    ASSERT_EQ (categories.size(), 1);
    EXPECT_EQ (categories[0].totalCount, 500);
    EXPECT_EQ (categories[0].boughtCount, 50);

    const juce::ScopedLock sl (thread.listLock);
    ASSERT_EQ (thread.mStoreItems.size(), 500);
    const auto& first = thread.mStoreItems.getReference (0);
    EXPECT_EQ (first.name, StandInStore::generatedCabinetName (0));
    EXPECT_TRUE (first.picture.isValid());
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (first.picture.getData()) + 1, 3), "PNG");
}
