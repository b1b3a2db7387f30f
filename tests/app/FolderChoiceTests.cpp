// The program's notifier: the Folders menu asks through the system's chooser (answered
// here by the test), the choice is kept in the configuration and put to use; messages
// from core code open a message window.
#include "app/ShellFixture.h"

#include "app/GuiNotifier.h"
#include "app/ShellWindows.h"
#include "files/FilterThread.h"
#include "ui/DialogRunner.h"

namespace
{
    enum { foldersMenu = 5 };

    class FolderChoice : public ShellFixture
    {
    protected:
        void TearDown() override
        {
            GuiNotifier::answerChoosersForTests ({});
            DialogRunner::clearScript();
            notifier.reset();
            ShellFixture::TearDown();
        }

        /** Answers the next choosers with the folder, or cancels with an empty one. */
        void answerWith (const juce::File& folder)
        {
            GuiNotifier::answerChoosersForTests ([this, folder] (const juce::String& title, const juce::File& start, int flags)
                                                 -> std::optional<juce::File>
            {
                asked.push_back ({ title, start, flags });

                if (folder == juce::File())
                    return std::nullopt;

                return folder;
            });
        }

        /** The folder kept under the tag, as a fresh start of the program reads it. */
        juce::String storedPath (const juce::String& tag)
        {
            auto xml = juce::XmlDocument::parse (controller().getConfigFile());

            if (xml == nullptr)
                return {};

            auto* element = xml->getChildByName (tag);
            return element != nullptr ? element->getStringAttribute ("Path") : juce::String();
        }

        struct Question { juce::String title; juce::File start; int flags; };
        std::vector<Question> asked;
        std::unique_ptr<GuiNotifier> notifier = std::make_unique<GuiNotifier>();
    };
}

TEST_F (FolderChoice, ChosenFolderIsStoredAndUsed)
{
    const auto impulses = dataDir.getFolder().getChildFile ("My Impulses");
    const auto presets = dataDir.getFolder().getChildFile ("My Presets");
    ASSERT_TRUE (impulses.createDirectory());
    ASSERT_TRUE (presets.createDirectory());
    const auto oldPresets = controller().mPresetFolder;

    answerWith (impulses);
    main->menuItemSelected (1, foldersMenu);
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_TRUE ((asked[0].flags & juce::FileBrowserComponent::canSelectDirectories) != 0);
    EXPECT_EQ (controller().mUserImpulseFolder, impulses);
    EXPECT_EQ (getGlobalFilterThread().getUserImpulseFolder(), impulses);
    EXPECT_EQ (storedPath ("UserImpulses"), impulses.getFullPathName());
    EXPECT_EQ (controller().mPresetFolder, oldPresets);

    answerWith (presets);
    main->menuItemSelected (2, foldersMenu);
    EXPECT_EQ (controller().mPresetFolder, presets);
    EXPECT_EQ (controller().mCurrentPresetFolder, presets);
    EXPECT_EQ (storedPath ("PresetFolder"), presets.getFullPathName());

    // Cancelling keeps the folder and the configuration as they were.
    answerWith ({});
    main->menuItemSelected (1, foldersMenu);
    EXPECT_EQ (controller().mUserImpulseFolder, impulses);
    EXPECT_EQ (storedPath ("UserImpulses"), impulses.getFullPathName());
}

TEST_F (FolderChoice, NotifierIsInstalledForItsLifetimeAndAsksForFilesToSave)
{
    EXPECT_EQ (&getNotifier(), notifier.get());

    const auto target = dataDir.getFolder().getChildFile ("backup.xml");
    answerWith (target);
    const auto chosen = getNotifier().chooseFileToSave ("Save the presets", target, "*.xml");
    ASSERT_TRUE (chosen.has_value());
    EXPECT_EQ (*chosen, target);
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].title, "Save the presets");
    EXPECT_TRUE ((asked[0].flags & juce::FileBrowserComponent::saveMode) != 0);
    EXPECT_TRUE ((asked[0].flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0);

    // A message opens the message window with its title and text.
    juce::String shownTitle, shownText;
    DialogRunner::script ({ [&] (juce::Component& window)
                            {
                                shownTitle = window.getName();
                                shownText = ShellWindows::getMessageText (window);
                            }, 0 });
    getNotifier().showMessage ("Preset Error", "The file could not be written.");
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
    EXPECT_EQ (shownTitle, "Preset Error");
    EXPECT_EQ (shownText, "The file could not be written.");

    notifier.reset();
    EXPECT_EQ (dynamic_cast<GuiNotifier*> (&getNotifier()), nullptr);
    EXPECT_FALSE (getNotifier().chooseFolder ("x", {}, "*.").has_value());
}
