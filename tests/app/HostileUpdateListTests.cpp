// An update list built to crash an XML parser (a comment that opens as "<!-->", then a
// document type with an entity declared in terms of itself), served by the web stand-in, in
// the real window with a unit linked: the check at start-up and the one from the Help menu
// refuse it as any list that does not read, and the program lives on, the unit still linked.
#include "support/RealWindowFixture.h"

#include "device/FileNames.h"
#include "web/DownloadUpdateThread.h"


using Model = SimUnitModel::Model;

namespace
{
    const char* const hostileList = "<!--><b>--><!DOCTYPE veldmark [<!ENTITY e \"x&e;\">]><veldmark self=\"&e;\"/>";

    class HostileUpdateList : public RealWindowFixture
    {
    protected:
        void TearDown() override
        {
            RealWindowFixture::TearDown();
            serviceFolder.deleteRecursively();
        }

        int updateListRequests() const
        {
            int count = 0;

            for (const auto& path : web->getRequestedPaths())
                count += path.startsWith ("/modules/riDodudare/update.php") ? 1 : 0;

            return count;
        }

        juce::File serviceFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("corvane-hostile-list-" + juce::Uuid().toString());
    };
}

TEST_F (HostileUpdateList, IsRefusedAtStartAndFromTheHelpMenuWithTheUnitLinked)
{
    ASSERT_TRUE (TestDataDir::fixture ("web").copyDirectoryTo (serviceFolder));
    ASSERT_TRUE (serviceFolder.getChildFile ("update.xml").replaceWithText (hostileList));
    ASSERT_TRUE (startWeb (serviceFolder));

    // The update check at start-up on, as the program comes.
    writeProgramFile (FileNames::deviceConfigFileName, "<Duzude Version=\"2\"><UpdateAlert value=\"1\"/></Duzude>");
    addUnit (Model::vanta);
    startProgram();
    ASSERT_TRUE (waitForLinkedScreen()) << idleText();

    // The start-up check asks for the list and, refused, offers nothing.
    ASSERT_TRUE (waitFor ([this] { return updateListRequests() >= 1 && ! getDownloadUpdateThread().isThreadRunning(); }, 30000));
    EXPECT_EQ (topModalWindow(), nullptr) << topText();
    EXPECT_FALSE (hasProgramQuit());

    ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
    ASSERT_TRUE (waitFor ([] { return topText().contains ("No update available."); }, 30000)) << "showing: " << topText();
    EXPECT_GE (updateListRequests(), 2);

    ASSERT_TRUE (clickButton (*topModalWindow(), "OK"));
    EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; }));
    EXPECT_TRUE (waitForLinkedScreen()) << idleText();
    EXPECT_FALSE (hasProgramQuit());
}
