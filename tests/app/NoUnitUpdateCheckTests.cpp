// Help -> "Check for updates" with no unit connected, in the real window: whatever the service
// answers, the check the user asked for ends in a window.
#include "support/RealWindowFixture.h"

#include "device/FileNames.h"

namespace
{
    struct Answer
    {
        const char* label;
        /** Prepares the service's folder before it starts. */
        std::function<void (const juce::File& root)> prepare;
        /** Makes the running service misbehave. */
        std::function<void (StandInServer& web)> misbehave;
        const char* windowText;
        const char* closeButton;
    };

    /** The update list's program offer as version 3.2.0: the program's own, nothing newer. */
    void offerNothingNewer (const juce::File& root)
    {
        const auto list = root.getChildFile ("update.xml");
        list.replaceWithText (list.loadFileAsString().replace ("<vermin>1</vermin>", "<vermin>0</vermin>"));
    }

    const Answer answers[] = {
        { "TheProgramsUpdate", {}, {}, "Corvane Duzude is available for download.", "Later" },
        { "NothingNewer", offerNothingNewer, {}, "No update available.", "OK" },
        { "AListThatNeverEnds", {}, [] (StandInServer& web)
          {
              web->setFault ("/modules/riDodudare/update.php", { WebStandIn::FaultKind::endless });
          },
          "No update available.", "OK" },
        { "NoService", {}, [] (StandInServer& web) { web.reset(); }, "No Internet connection found", "Cancel" },
    };

    void PrintTo (const Answer& answer, std::ostream* out) { *out << answer.label; }

    class NoUnitUpdateCheck : public RealWindowFixture,
                              public ::testing::WithParamInterface<Answer>
    {
    protected:
        void TearDown() override
        {
            RealWindowFixture::TearDown();
            serviceFolder.deleteRecursively();
        }

        juce::File serviceFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("corvane-no-unit-" + juce::Uuid().toString());
    };
}

TEST_P (NoUnitUpdateCheck, EndsInAWindow)
{
    const auto& answer = GetParam();
    ASSERT_TRUE (TestDataDir::fixture ("web").copyDirectoryTo (serviceFolder));

    if (answer.prepare)
        answer.prepare (serviceFolder);

    ASSERT_TRUE (startWeb (serviceFolder));

    if (answer.misbehave)
        answer.misbehave (web);

    startProgram();
    ASSERT_TRUE (waitFor ([this] { return idleText() == "Waiting for connection..."; })) << idleText();

    ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
    ASSERT_TRUE (waitFor ([&] { return topText().contains (answer.windowText); }, 30000))
        << "showing: " << topText();
    EXPECT_EQ (idleText(), "Waiting for connection...");

    // The window goes with its button, and the idle view stays.
    ASSERT_TRUE (clickButton (*topModalWindow(), answer.closeButton));
    EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; }));
    EXPECT_EQ (idleText(), "Waiting for connection...");
}

INSTANTIATE_TEST_SUITE_P (Answers, NoUnitUpdateCheck, ::testing::ValuesIn (answers),
                          [] (const auto& info) { return std::string (info.param.label); });
