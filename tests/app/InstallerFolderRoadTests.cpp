// The program's new version downloaded from the web stand-in, then "Open Folder" in the real
// window under a window manager: a folder that cannot be opened, at once or once the program
// that took it gives up, is followed by a message naming the installer, which the window
// manager's close answers; a folder that opens closes the window.
#include "support/DrawnText.h"
#include "support/RealWindowFixture.h"
#include "support/RecordingBrowser.h"
#include "support/RunningWindowManager.h"
#include "support/WindowManagerClose.h"

#include "app/UpdateWindow.h"
#include "device/FileNames.h"
#include "device/MainTraitement.h"
#include "ui/VeldmarkMessageWindow.h"

using Model = SimUnitModel::Model;

namespace
{
    const juce::String installerName ("CorvaneDuzude-3.2.1.run");

    struct FolderLaunch
    {
        const char* name;
        /** Whether the launcher takes the folder, and whether it gives up after taking it. */
        bool takes, givesUp;
    };

    void PrintTo (const FolderLaunch& f, std::ostream* os) { *os << f.name; }

    class InstallerFolderUnderWindowManager : public RealWindowFixture,
                                              public ::testing::WithParamInterface<FolderLaunch>
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            ASSERT_TRUE (windowManagerRuns()) << "run through scripts/with-display.sh (ctest does)";
        }

        /** The service offers the program's new version alone, checked for as the program starts. */
        void offerTheProgramOnly()
        {
            writeReturningUserSettings ({}, true);
            ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
            const auto list = web->resolve ("/update.xml");
            auto xml = juce::parseXML (list);
            ASSERT_NE (xml, nullptr);

            for (auto* child = xml->getFirstChildElement(); child != nullptr;)
            {
                auto* next = child->getNextElement();

                if (! child->hasTagName ("products"))
                    xml->removeChildElement (child, true);

                child = next;
            }

            ASSERT_TRUE (xml->writeTo (list));
            addUnit (Model::kr404);
        }

        static UpdateWindow* updateWindow()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* window = dynamic_cast<UpdateWindow*> (desktop.getComponent (i)); window != nullptr && window->isShowing())
                    return window;

            return nullptr;
        }

        static bool offersTheInstaller()
        {
            auto* window = updateWindow();
            return window != nullptr && visibleText (*window).contains ("Corvane Duzude is available on your computer")
                && findButton (*window, "Open Folder") != nullptr;
        }

        /** The window that has the keys is this one or inside it. */
        static bool hasTheKeys (juce::Component& window)
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            return focused != nullptr && (focused == &window || window.isParentOf (focused));
        }

        int logLinesNaming (const juce::File& installer) const
        {
            int lines = 0;

            for (const auto& line : juce::StringArray::fromLines (programFolder().getChildFile (FileNames::logFileName).loadFileAsString()))
                lines += line.contains (installer.getFullPathName()) && line.contains ("could not be opened") ? 1 : 0;

            return lines;
        }

        RecordingBrowser browser;
    };
}

TEST_P (InstallerFolderUnderWindowManager, AFolderThatCannotBeOpenedIsFollowedByWhereTheInstallerIs)
{
    const auto& f = GetParam();
    browser.opens = f.takes;
    browser.giveUpLater = f.givesUp;
    offerTheProgramOnly();
    ASSERT_FALSE (HasFatalFailure());

    // The message runs in a loop of its own: what the user reads there and how the window
    // manager's close answers it are steps of the script.
    juce::Component::SafePointer<juce::Component> message, offer;
    juce::String said, offerSays;
    juce::StringArray drawnLines;
    bool closeAsked = false;
    UserScript user;
    user.waitUntil ("the offer", [] { return updateWindow() != nullptr && findButton (*updateWindow(), "Download") != nullptr; })
        .then ("Download", [] { clickButton (*updateWindow(), "Download"); })
        .waitUntil ("the installer on the computer", [] { return offersTheInstaller(); })
        .then ("Open Folder", [&offer] { offer = updateWindow(); clickButton (*offer, "Open Folder"); })
        .waitUntil ("the message with the keys", [&message]
        {
            message = findWindow ("Installer Folder");
            return message != nullptr && message->isShowing() && hasTheKeys (*message);
        })
        .then ("read it, then the window manager's close", [&]
        {
            said = visibleText (*message);

            if (auto* shown = dynamic_cast<VeldmarkMessageWindow*> (message.getComponent()))
                drawnLines = DrawnText::of (shown->mMessageLabel, shown->mMessageLabel.getText()).lines;

            closeAsked = askWindowToClose ((unsigned long) (juce::pointer_sized_uint) message->getWindowHandle());
        })
        .waitUntil ("the message gone, the keys on the offer", [&]
        {
            return (message == nullptr || ! message->isShowing()) && offer != nullptr && hasTheKeys (*offer);
        })
        .then ("Later", [&] { offerSays = visibleText (*offer); clickButton (*offer, "Later"); })
        .waitUntil ("the offer gone", [&offer] { return offer == nullptr || ! offer->isShowing(); });
    user.start (90000);
    startProgram();
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; on top: " << topText();

    // The installer named whole; the log says it too. The offer said where its folder is.
    const auto installer = MainTraitement::getInstance()->mBinariesFolder.getChildFile (installerName);
    EXPECT_TRUE (installer.existsAsFile()) << installer.getFullPathName();
    EXPECT_TRUE (said.contains (juce::String (UpdateWindow::folderNotOpenedText) + "\n" + installer.getFullPathName())) << said;

    // As drawn, the path breaks only between its folders: the installer's name is whole.
    const auto nameWhole = std::any_of (drawnLines.begin(), drawnLines.end(), [] (const juce::String& line)
    {
        return line == installerName || line.endsWith ("/" + installerName);
    });
    EXPECT_TRUE (nameWhole) << drawnLines.joinIntoString ("|");
    EXPECT_TRUE (closeAsked);
    EXPECT_TRUE (offerSays.contains ("The folder could not be opened. The installer is in "
                                     + installer.getParentDirectory().getFullPathName()))
        << offerSays;
    EXPECT_EQ (browser.opened, juce::StringArray { juce::URL (installer.getParentDirectory()).toString (true) });
    EXPECT_EQ (logLinesNaming (installer), 1);
    EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; })) << topText();
}

INSTANTIATE_TEST_SUITE_P (EachWay, InstallerFolderUnderWindowManager,
                          ::testing::Values (FolderLaunch { "RefusedAtOnce", false, false },
                                             FolderLaunch { "GivenUpLater", true, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

// A folder that opens takes the offer away, with nothing said after it.
TEST_F (InstallerFolderUnderWindowManager, AFolderThatOpensClosesTheOffer)
{
    offerTheProgramOnly();
    ASSERT_FALSE (HasFatalFailure());

    juce::Component::SafePointer<juce::Component> offer;
    UserScript user;
    user.waitUntil ("the offer", [] { return updateWindow() != nullptr && findButton (*updateWindow(), "Download") != nullptr; })
        .then ("Download", [] { clickButton (*updateWindow(), "Download"); })
        .waitUntil ("the installer on the computer", [] { return offersTheInstaller(); })
        .then ("Open Folder", [&offer] { offer = updateWindow(); clickButton (*offer, "Open Folder"); })
        .waitUntil ("the offer gone", [&offer] { return offer == nullptr || ! offer->isShowing(); });
    user.start (90000);
    startProgram();
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; on top: " << topText();

    const auto installer = MainTraitement::getInstance()->mBinariesFolder.getChildFile (installerName);
    EXPECT_EQ (browser.opened, juce::StringArray { juce::URL (installer.getParentDirectory()).toString (true) });
    ASSERT_TRUE (MouseDriver::letTicksPass (UpdateWindow::timerPeriodMs, 4));
    EXPECT_EQ (findWindow ("Installer Folder"), nullptr);
    EXPECT_EQ (topModalWindow(), nullptr) << topText();
    EXPECT_EQ (logLinesNaming (installer), 0);
}
