// "Go to Veldmark website" in the real window under a window manager, for both families, with the
// web stand-in answering the account check: where no browser shows the page (nothing can take
// the address, or the program that took it gives up), a log line and a message say the address,
// and the window manager's close answers the message; a page that opens is followed by nothing.
#include "support/RealWindowFixture.h"
#include "support/RecordingBrowser.h"
#include "support/RunningWindowManager.h"
#include "support/WindowManagerClose.h"

#include "app/PageOpening.h"
#include "device/FileNames.h"
#include "ui/VeldmarkDialogWindow.h"

using Model = SimUnitModel::Model;

namespace
{
    enum class Launch { noBrowserAtAll, givenUpLater, opens };

    struct WebsiteRoad
    {
        const char* name;
        Model model;
        Launch launch;
    };

    void PrintTo (const WebsiteRoad& r, std::ostream* os) { *os << r.name; }

    const juce::String address (VeldmarkDialogWindow::webSiteUrl);

    /** The program's PATH holds no program while alive: no launcher and no browser are found. */
    struct NoProgramsOnThePath
    {
        NoProgramsOnThePath()  { setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1); }
        ~NoProgramsOnThePath() { setenv ("PATH", saved.toRawUTF8(), 1); }

        juce::TemporaryFile emptyFolder;
        juce::File folder { emptyFolder.getFile() };
        juce::String saved { juce::SystemStats::getEnvironmentVariable ("PATH", {}) };
    };

    class WebsiteUnderWindowManager : public RealWindowFixture,
                                      public ::testing::WithParamInterface<WebsiteRoad>
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            ASSERT_TRUE (windowManagerRuns()) << "run through scripts/with-display.sh (ctest does)";
            writeReturningUserSettings();
            ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
        }

        int logLinesNamingTheAddress() const
        {
            int lines = 0;

            for (const auto& line : juce::StringArray::fromLines (programFolder().getChildFile (FileNames::logFileName).loadFileAsString()))
                lines += line.contains ("could not be opened") && line.contains (address) ? 1 : 0;

            return lines;
        }
    };
}

TEST_P (WebsiteUnderWindowManager, ThePageIsOpenedOrItsAddressIsSaid)
{
    const auto& road = GetParam();
    auto& unit = addUnit (road.model);

    if (road.model == Model::vanta)
        unit.withModel ([] (SimUnitModel& m) { m.fillFactoryCabinets (0, -1); });

    // The program's own launcher finds nothing on an empty PATH; the recording one stands in
    // for a launcher that takes the address and then gives up, or one that shows the page.
    std::unique_ptr<RecordingBrowser> browser;
    std::unique_ptr<NoProgramsOnThePath> noPrograms;

    if (road.launch == Launch::noBrowserAtAll)
    {
        noPrograms = std::make_unique<NoProgramsOnThePath>();
        ASSERT_TRUE (noPrograms->folder.createDirectory());
    }
    else
    {
        browser = std::make_unique<RecordingBrowser>();
        browser->giveUpLater = road.launch == Launch::givenUpLater;
    }

    startProgram();
    ASSERT_TRUE (waitForLinkedScreen()) << idleText();

    if (road.launch == Launch::opens)
    {
        ASSERT_TRUE (chooseMenuItem ("Help", "Go to Veldmark website"));
        ASSERT_TRUE (waitFor ([&] { return browser->opened.size() == 1; }, 10000));
        ASSERT_TRUE (MouseDriver::letTicksPass (PageOpening::watchPeriodMs, 4));
        EXPECT_EQ (findWindow ("Web Page"), nullptr);
        EXPECT_EQ (topModalWindow(), nullptr) << topText();
        EXPECT_EQ (logLinesNamingTheAddress(), 0);
        EXPECT_EQ (browser->opened, juce::StringArray { address });
        return;
    }

    // The message runs in a loop of its own: reading it and the window manager's close are
    // steps of the script.
    juce::Component::SafePointer<juce::Component> message;
    juce::String said;
    bool closeAsked = false;
    UserScript user;
    user.waitUntil ("the message", [&message]
        {
            message = findWindow ("Web Page");
            return message != nullptr && message->isShowing();
        })
        .then ("read it, then the window manager's close", [&]
        {
            said = visibleText (*message);
            closeAsked = askWindowToClose ((unsigned long) (juce::pointer_sized_uint) message->getWindowHandle());
        })
        .waitUntil ("the message gone", [&message] { return message == nullptr || ! message->isShowing(); });
    user.start (60000);
    ASSERT_TRUE (chooseMenuItem ("Help", "Go to Veldmark website"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; on top: " << topText();

    EXPECT_TRUE (said.contains (juce::String (PageOpening::notOpenedText) + "\n" + address)) << said;
    EXPECT_TRUE (closeAsked);
    EXPECT_EQ (logLinesNamingTheAddress(), 1);
    EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; })) << topText();

    if (browser != nullptr)
    {
        EXPECT_EQ (browser->opened, juce::StringArray { address });
    }
}

INSTANTIATE_TEST_SUITE_P (EachWay, WebsiteUnderWindowManager,
                          ::testing::Values (WebsiteRoad { "KR404NoBrowserAtAll", Model::kr404, Launch::noBrowserAtAll },
                                             WebsiteRoad { "VantaNoBrowserAtAll", Model::vanta, Launch::noBrowserAtAll },
                                             WebsiteRoad { "KR404BrowserGivesUp", Model::kr404, Launch::givenUpLater },
                                             WebsiteRoad { "VantaBrowserGivesUp", Model::vanta, Launch::givenUpLater },
                                             WebsiteRoad { "VantaBrowserOpens", Model::vanta, Launch::opens }),
                          [] (const ::testing::TestParamInfo<WebsiteRoad>& info) { return std::string (info.param.name); });
