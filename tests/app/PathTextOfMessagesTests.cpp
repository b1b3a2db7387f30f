// The messages that name a file's path inside their text, as drawn: the installer on the
// computer (the update window's mode 1), the update window's error line when the installer's
// folder could not be opened, and the question about a file already there. The path breaks only
// after a "/", never inside a folder's or a file's name (a name may hold blanks); the words of
// the sentence around it break between words; a name too wide for the line is drawn smaller,
// down to the smallest readable size, below which the window grows; nothing is cut.
#include "support/ControllerFixture.h"
#include "support/DrawnText.h"
#include "support/RecordingBrowser.h"

#include "app/GuiNotifier.h"
#include "app/UpdateWindow.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/DialogRunner.h"
#include "ui/PathText.h"
#include "ui/VeldmarkYesNoMessageWindow.h"
#include "web/DownloadUpdateThread.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
    /** Draws the window's label that names the path and checks it. */
    using Look = std::function<void (VeldmarkDialogWindow& window, juce::Label& label, const juce::String& path)>;

    struct Message
    {
        const char* name;
        /** Opens the message about the file, as the program does, and looks at it. */
        void (*show) (MainTraitement& controller, const juce::File& file, const Look& look);
    };

    void PrintTo (const Message& m, std::ostream* os) { *os << m.name; }

    void showInstallerOnTheComputer (MainTraitement&, const juce::File& installer, const Look& look)
    {
        getDownloadUpdateThread().programItem.file = installer;
        UpdateWindow window (1, true);
        look (window, window.mMessageLabel, installer.getFullPathName());
    }

    void showFolderNotOpened (MainTraitement& controller, const juce::File& installer, const Look& look)
    {
        controller.mBinariesFolder = installer.getParentDirectory();
        getDownloadUpdateThread().programItem.file = installer;
        RecordingBrowser browser;
        browser.opens = false;
        UpdateWindow window (1, true);
        window.setVisible (true);

        // The message that follows the error line is answered at once.
        DialogRunner::scriptExitCode (0);
        window.buttonClicked (&window.mActionButton);
        EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
        look (window, window.mErrorLabel, installer.getParentDirectory().getFullPathName());
    }

    void showFileAlreadyThere (MainTraitement&, const juce::File& file, const Look& look)
    {
        // The name typed without its extension names a file that is there.
        ASSERT_TRUE (file.create());
        GuiNotifier notifier;
        GuiNotifier::answerChoosersForTests ([file] (const juce::String&, const juce::File&, int) -> std::optional<juce::File>
        {
            return file.withFileExtension ({});
        });

        bool asked = false;
        DialogRunner::script ({ [&] (juce::Component& window)
                                {
                                    auto* question = dynamic_cast<VeldmarkYesNoMessageWindow*> (&window);
                                    ASSERT_NE (question, nullptr) << window.getName();
                                    asked = true;
                                    look (*question, question->mMessageLabel, file.getFullPathName());
                                }, 0 });
        EXPECT_FALSE (notifier.chooseFileToSave ("Export the preset", file, "*.cvn").has_value());
        GuiNotifier::answerChoosersForTests ({});
        EXPECT_TRUE (asked);
    }

    const Message messages[] = {
        { "InstallerOnTheComputer", &showInstallerOnTheComputer },
        { "FolderNotOpened", &showFolderNotOpened },
        { "FileAlreadyThere", &showFileAlreadyThere },
    };

    enum class Width
    {
        fits,
        /** Wider than the line in the label's font, not in the smallest readable one. */
        tooWideForTheLine,
        /** Wider than the line even in the smallest readable font: the window grows. */
        widerThanTheWindow
    };

    struct PathCase
    {
        const char* name;
        /** Folders under the test's own data folder; in the cases about width, the last is the wide one. */
        juce::String folders;
        Width width;
    };

    void PrintTo (const PathCase& p, std::ostream* os) { *os << p.name; }

    const PathCase paths[] = {
        { "ALongFolderName", "downloads/CorvaneDuzudeInstallersKeptForTheDecemberSessions/Binaries", Width::fits },
        { "FolderNamesWithBlanks", "Veldmark Audio Engineering/My Saved Installers And Presets/Binaries", Width::fits },
        { "ANameTooWideForTheLine", "CorvaneDuzudeReleaseCandidatesOfTheDecemberStudioSessionsKeptForLaterListeningAtHome",
          Width::tooWideForTheLine },
        { "ANameWiderThanTheWindow", "CorvaneDuzude-3.2.1-" + juce::String::repeatedString ("nightly-", 14) + "kept", Width::widerThanTheWindow },
    };

    using Param = std::tuple<Message, PathCase>;

    class PathTextOfMessages : public ControllerFixture,
                               public ::testing::WithParamInterface<Param>
    {
    protected:
        void SetUp() override { buildController(); }

        void TearDown() override
        {
            getDownloadUpdateThread().programItem = {};
            DialogRunner::clearScript();
            ControllerFixture::TearDown();
        }
    };

    /** For each character of the text without its blanks and line ends, where it stands in the text. */
    std::vector<int> placesOfInk (const juce::String& text)
    {
        std::vector<int> places;

        for (int i = 0; i < text.length(); ++i)
            if (! juce::CharacterFunctions::isWhitespace (text[i]))
                places.push_back (i);

        return places;
    }
}

TEST_P (PathTextOfMessages, ThePathBreaksOnlyAfterASlashAndTheSentenceBetweenWords)
{
    const auto& message = std::get<0> (GetParam());
    const auto& pathCase = std::get<1> (GetParam());
    const auto folder = dataDir.getFolder().getChildFile (pathCase.folders);
    ASSERT_TRUE (folder.createDirectory());
    const auto wideName = folder.getFileName();
    const auto file = folder.getChildFile (message.show == &showFileAlreadyThere ? "Lead 5.cvn" : "CorvaneDuzude-3.3.0.run");
    bool looked = false;

    message.show (*MainTraitement::getInstance(), file, [&] (VeldmarkDialogWindow& window, juce::Label& label, const juce::String& path)
    {
        looked = true;
        label.setLookAndFeel (&CorvaneLookAndFeel::getInstance());
        const auto text = label.getText();
        const auto drawn = DrawnText::of (label, text);
        label.setLookAndFeel (nullptr);
        const auto shown = drawn.lines.joinIntoString ("|");

        // Everything is drawn, in order.
        const auto ink = placesOfInk (text);
        ASSERT_EQ (drawn.lines.joinIntoString (""), text.removeCharacters (" \n")) << shown;

        // Every line break: inside the path only after a "/", elsewhere between words.
        const auto pathStart = text.lastIndexOf (path);
        ASSERT_GE (pathStart, 0) << text;
        const auto pathEnd = pathStart + path.length();
        int drawnSoFar = 0;

        for (int i = 0; i + 1 < drawn.lines.size(); ++i)
        {
            drawnSoFar += drawn.lines[i].length();
            const auto before = ink[(size_t) drawnSoFar - 1], after = ink[(size_t) drawnSoFar];

            if (before >= pathStart && after < pathEnd)
                EXPECT_EQ (text[before], '/') << "broken inside a name: " << shown;
            else
                EXPECT_GT (after - before, 1) << "broken inside a word: " << shown;
        }

        // Nothing runs past the label.
        EXPECT_TRUE (label.getLocalBounds().toFloat().expanded (1.0f).contains (drawn.inkBounds))
            << drawn.inkBounds.toString() << " in " << label.getLocalBounds().toString() << ": " << shown;

        // Each name whole at a readable size: the font gets smaller for a name too wide for the
        // line, the window wider for one that even the smallest readable font cannot hold.
        EXPECT_GE (drawn.smallestFont, PathText::minimumFontHeight - 0.01f) << shown;
        const auto room = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
        const auto contentWidth = window.getContentComponent()->getWidth();
        EXPECT_EQ (contentWidth > VeldmarkDialogWindow::contentWidth, pathCase.width == Width::widerThanTheWindow) << contentWidth;

        if (pathCase.width == Width::tooWideForTheLine)
        {
            ASSERT_GT (label.getFont().getStringWidthFloat (wideName + "/"), room);
            EXPECT_LT (drawn.smallestFont, label.getFont().getHeight()) << shown;
        }

        if (pathCase.width == Width::widerThanTheWindow)
        {
            // On the screen still, the text centred in it.
            const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
            EXPECT_LE (window.getWidth(), screen.getWidth());
            EXPECT_LE (std::abs (label.getBounds().getCentreX() - contentWidth / 2), 1)
                << label.getBounds().toString() << " in " << contentWidth;
        }
    });

    EXPECT_TRUE (looked);
}

INSTANTIATE_TEST_SUITE_P (EachMessage, PathTextOfMessages,
                          ::testing::Combine (::testing::ValuesIn (messages), ::testing::ValuesIn (paths)),
                          [] (const ::testing::TestParamInfo<Param>& info)
                          {
                              return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name;
                          });

// The error line lays out its folder as a path: a reason that ends with the support address
// keeps the address whole on one line, its scheme with its host.
TEST (PathTextOfTheErrorLine, TheSupportAddressStaysWholeOnItsLine)
{
    UpdateWindow window (2, true);
    auto& label = window.mErrorLabel;
    const auto address = juce::String (UpdateWindow::supportUrl);
    label.setText ("Firmware download error. Please try again or contact support at " + address, juce::dontSendNotification);

    label.setLookAndFeel (&CorvaneLookAndFeel::getInstance());
    const auto drawn = DrawnText::of (label, label.getText());
    label.setLookAndFeel (nullptr);

    EXPECT_TRUE (std::any_of (drawn.lines.begin(), drawn.lines.end(), [&] (const juce::String& line) { return line.endsWith (address); }))
        << drawn.lines.joinIntoString ("|");
    EXPECT_TRUE (label.getLocalBounds().toFloat().expanded (1.0f).contains (drawn.inkBounds)) << drawn.inkBounds.toString();
}
