#include "app/ShellWindows.h"

// A plain window in place of the program's dialog family until it is in the
// build: a title, a text, buttons with the family's exit codes.
namespace
{
    class StandInWindow : public juce::Component
    {
    public:
        StandInWindow (const juce::String& name, const juce::String& title, const juce::String& message,
                       const juce::StringArray& buttonTexts)
            : juce::Component (name)
        {
            titleLabel.setText (title, juce::dontSendNotification);
            titleLabel.setFont (juce::Font (23.0f, juce::Font::bold));
            messageLabel.setText (message, juce::dontSendNotification);
            messageLabel.setFont (juce::Font (18.0f));
            messageLabel.setJustificationType (juce::Justification::centred);
            addAndMakeVisible (titleLabel);
            addAndMakeVisible (messageLabel);

            for (int i = 0; i < buttonTexts.size(); ++i)
            {
                auto* button = buttons.add (new juce::TextButton (buttonTexts[i]));
                button->onClick = [this, i] { exitModalState (i); };
                addAndMakeVisible (button);
            }

            setSize (610, 453);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::grey);
            g.drawRect (getLocalBounds());
        }

        void resized() override
        {
            titleLabel.setBounds (20, 20, getWidth() - 40, 30);

            if (! messagePlaced)
                messageLabel.setBounds (40, 70, getWidth() - 80, 260);

            if (progressBar != nullptr)
                progressBar->setBounds (40, 340, getWidth() - 80, 20);

            const int width = 120;
            int x = getWidth() - 20 - buttons.size() * (width + 10);

            for (auto* button : buttons)
            {
                button->setBounds (x, getHeight() - 50, width, 30);
                x += width + 10;
            }
        }

        juce::Label titleLabel, messageLabel;
        juce::OwnedArray<juce::TextButton> buttons;
        std::unique_ptr<juce::ProgressBar> progressBar;
        bool messagePlaced = false;
    };

    std::unique_ptr<juce::Component> standIn (const juce::String& name, const juce::String& title,
                                              const juce::String& message, const juce::StringArray& buttons)
    {
        return std::make_unique<StandInWindow> (name, title, message, buttons);
    }
}

namespace ShellWindows
{
std::unique_ptr<juce::Component> createMessage (const juce::String& name, const juce::String& title,
                                                const juce::String& message, const juce::StringArray& buttons,
                                                const MessageLayout& layout)
{
    auto window = std::make_unique<StandInWindow> (name, title, message, buttons);
    window->messageLabel.setJustificationType (layout.justification);

    if (layout.labelInset >= 0)
    {
        window->messagePlaced = true;
        window->messageLabel.setBounds (layout.labelInset, layout.labelY,
                                        window->getWidth() - 2 * layout.labelInset, layout.labelHeight);
    }

    return window;
}

std::unique_ptr<juce::Component> createYesNo (const juce::String& name, const juce::String& title,
                                              const juce::String& message, const juce::String& left,
                                              const juce::String& right)
{
    return standIn (name, title, message, { left, right });
}

std::unique_ptr<juce::Component> createYesNoLongButtons (const juce::String& name, const juce::String& title,
                                                         const juce::String& message, const juce::String& left,
                                                         const juce::String& right)
{
    return standIn (name, title, message, { left, right });
}

std::unique_ptr<juce::Component> createCheckInternet (int mode)
{
    if (mode == 0)
        return standIn ("Connection", "Connection", "Contacting Internet server...", { "Cancel" });

    return standIn ("No Internet connection found", "No Internet connection found",
                    "This operation requires that your computer has an active Internet connection.", { "Cancel" });
}

std::unique_ptr<juce::Component> createFactoryResetConfirmation (const juce::String& deviceTitle)
{
    // Exit codes: "< Back" 0, confirmed 1, not confirmed 2.
    return standIn ("Factory Reset", "Factory Reset",
                    "Do you really want to reset your " + deviceTitle + " to its factory settings?",
                    { "< Back", "Yes", "No" });
}

std::unique_ptr<juce::Component> createUpdate (int mode, bool)
{
    static const char* const texts[] = { "A new version of Corvane Duzude is available.",
                                         "The new version of Corvane Duzude is ready to install.",
                                         "A new firmware is available.",
                                         "A new firmware is ready to install.",
                                         "Your Corvane needs a firmware update.",
                                         "No update available." };
    return standIn ("Update", "Update", texts[juce::jlimit (0, 5, mode)], { "Close" });
}

std::unique_ptr<juce::Component> createDownloadMissingCabinets()
{
    return standIn ("Missing cabinets", "Missing cabinets", "Some Veldmark cabinets are missing on this computer.", { "Close" });
}

std::unique_ptr<juce::Component> createBackupAndMigrate()
{
    return standIn ("Backup and migrate", "Backup and migrate", "Your presets must be saved before the firmware update.",
                    { "Cancel" });
}

std::unique_ptr<juce::Component> createCheckOut()
{
    return standIn ("Check out", "Check out", "Waiting for the check-out to end...", { "Cancel" });
}

void setMessageText (juce::Component& window, const juce::String& text)
{
    if (auto* standInWindow = dynamic_cast<StandInWindow*> (&window))
        standInWindow->messageLabel.setText (text, juce::dontSendNotification);
}

juce::String getMessageText (juce::Component& window)
{
    if (auto* standInWindow = dynamic_cast<StandInWindow*> (&window))
        return standInWindow->messageLabel.getText();

    return {};
}

void addProgressBar (juce::Component& window, double& progress)
{
    if (auto* standInWindow = dynamic_cast<StandInWindow*> (&window))
    {
        standInWindow->progressBar = std::make_unique<juce::ProgressBar> (progress);
        standInWindow->addAndMakeVisible (*standInWindow->progressBar);
        standInWindow->resized();
    }
}

void setButtonsEnabled (juce::Component& window, bool enabled)
{
    if (auto* standInWindow = dynamic_cast<StandInWindow*> (&window))
        for (auto* button : standInWindow->buttons)
            button->setEnabled (enabled);
}

void setBusy (juce::Component& window, bool busy)
{
    window.setMouseCursor (busy ? juce::MouseCursor::WaitCursor : juce::MouseCursor::NormalCursor);
}

void showCentred (juce::Component& window, juce::Component& owner)
{
    if (window.getParentComponent() != &owner)
        owner.addChildComponent (window);

    window.setCentrePosition (owner.getLocalBounds().getCentre());
    window.setVisible (true);
    window.toFront (false);
}

void afterShown (juce::Component&)
{
}

int runModal (juce::Component& window)
{
    return window.runModalLoop();
}

bool openPage (const juce::URL& url)
{
    return url.launchInDefaultBrowser();
}
}
