// The message that names the downloaded installer when its folder cannot be opened: as drawn,
// the path breaks only after a "/", never inside a name (a folder's name may hold blanks), and
// no name is cut: a long one is drawn smaller, one wider than the window even at the smallest
// readable size widens the window.
#include <gtest/gtest.h>

#include "support/DrawnText.h"

#include "app/UpdateWindow.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/PathText.h"

namespace
{
    struct InstallerPath
    {
        const char* name;
        juce::String path;
        /** The window must grow to hold the widest name. */
        bool wider;
    };

    void PrintTo (const InstallerPath& p, std::ostream* os) { *os << p.name; }

    const juce::String longName = "CorvaneDuzude-3.2.1-" + juce::String::repeatedString ("nightly-", 16) + "x86_64.run";

    const InstallerPath paths[] = {
        { "OnOneLine", "/tmp/Binaries/CorvaneDuzude-3.2.1.run", false },
        { "FolderNamesWithBlanks", "/home/someone/.local/share/Veldmark Audio Engineering/Binaries/CorvaneDuzude-3.2.1.run", false },
        { "ManyFolders", "/media/someone/external disk/backups/2026/december/tools/audio/editors/corvane/"
                         "Veldmark Audio Engineering/Binaries/CorvaneDuzude-3.2.1.run", false },
        { "ALongFileName", "/tmp/Binaries/CorvaneDuzude-3.2.1-release-candidate-build-20261217.run", false },
        { "ANameWiderThanTheWindow", "/tmp/Binaries/" + longName, true },
    };

    class InstallerFolderMessage : public ::testing::TestWithParam<InstallerPath>
    {
    };
}

TEST_P (InstallerFolderMessage, ThePathBreaksOnlyAfterASlashAndEveryNameIsWhole)
{
    const auto& p = GetParam();
    const auto message = UpdateWindow::createInstallerFolderMessage (juce::File (p.path));
    auto& label = message->mMessageLabel;
    label.setLookAndFeel (&CorvaneLookAndFeel::getInstance());
    const auto text = label.getText();
    const auto drawn = DrawnText::of (label, text);
    label.setLookAndFeel (nullptr);

    // Everything is drawn, in order.
    EXPECT_EQ (drawn.lines.joinIntoString (""), text.removeCharacters (" \n")) << drawn.lines.joinIntoString ("|");

    // The path's lines: each but the last ends at a "/", and together they are the path.
    const auto spacelessPath = p.path.removeCharacters (" ");
    int first = 0;

    while (first < drawn.lines.size() && ! drawn.lines[first].startsWithChar ('/'))
        ++first;

    ASSERT_LT (first, drawn.lines.size()) << drawn.lines.joinIntoString ("|");
    juce::String joined;

    for (int i = first; i < drawn.lines.size(); ++i)
    {
        if (i < drawn.lines.size() - 1)
        {
            EXPECT_TRUE (drawn.lines[i].endsWithChar ('/')) << "broken inside a name: " << drawn.lines.joinIntoString ("|");
        }

        joined += drawn.lines[i];
    }

    EXPECT_EQ (joined, spacelessPath);

    // Nothing runs past the label, and it reads at a readable size.
    EXPECT_TRUE (label.getLocalBounds().toFloat().expanded (1.0f).contains (drawn.inkBounds))
        << drawn.inkBounds.toString() << " in " << label.getLocalBounds().toString();
    EXPECT_GE (drawn.smallestFont, PathText::minimumFontHeight - 0.01f);

    // Only a name that needs it widens the window, which then stays on the screen; the button
    // and the text stay centred on it.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto contentWidth = message->getContentComponent()->getWidth();
    EXPECT_EQ (contentWidth > VeldmarkDialogWindow::contentWidth, p.wider) << contentWidth;
    EXPECT_LE (message->getWidth(), screen.getWidth());
    auto* ok = message->mSingleButton.get();
    ASSERT_NE (ok, nullptr);
    EXPECT_LE (std::abs (ok->getBounds().getCentreX() - contentWidth / 2), 1) << ok->getBounds().toString() << " in " << contentWidth;
    EXPECT_LE (std::abs (label.getBounds().getCentreX() - contentWidth / 2), 1) << label.getBounds().toString() << " in " << contentWidth;
}

INSTANTIATE_TEST_SUITE_P (EachPath, InstallerFolderMessage, ::testing::ValuesIn (paths),
                          [] (const ::testing::TestParamInfo<InstallerPath>& info) { return std::string (info.param.name); });
