#include "app/GuiNotifier.h"

#include "app/ShellWindows.h"
#include "device/Log.h"
#include "ui/DialogRunner.h"
#include "ui/FileChooserWindow.h"
#include "ui/VeldmarkYesNoMessageWindow.h"
#include "ui/WindowTraces.h"

namespace
{
    GuiNotifier::ChooserAnswer& chooserAnswer()
    {
        static GuiNotifier::ChooserAnswer answer;
        return answer;
    }

    juce::Component* windowToCentreOn()
    {
        if (auto* active = juce::TopLevelWindow::getActiveTopLevelWindow())
            return active;

        return juce::TopLevelWindow::getNumTopLevelWindows() > 0 ? juce::TopLevelWindow::getTopLevelWindow (0) : nullptr;
    }

    int runCentred (juce::Component& window)
    {
        if (auto* owner = windowToCentreOn())
            ShellWindows::showCentred (window, *owner);
        else
            window.setVisible (true);

        ShellWindows::afterShown (window);
        return ShellWindows::runModal (window);
    }

    void showMessageWindow (const juce::String& title, const juce::String& text)
    {
        auto window = ShellWindows::createMessage (title, title, text, { "Close" }, {});
        runCentred (*window);
    }

    /** ".cvn" for a pattern "*.cvn"; empty for any other pattern. */
    juce::String extensionOfPattern (const juce::String& pattern)
    {
        const auto extension = pattern.trim().fromFirstOccurrenceOf ("*", false, false);
        const bool single = pattern.trim().startsWith ("*.") && extension.length() > 1
                         && ! extension.containsAnyOf ("*?;, ") && extension.lastIndexOfChar ('.') == 0;
        return single ? extension : juce::String();
    }

    bool confirmOverwrite (const juce::File& file)
    {
        constexpr int overwriteAnswer = 1;
        const juce::String title ("File already exists");
        auto window = std::make_unique<VeldmarkYesNoMessageWindow> (title, title,
                                                                    "There's already a file called: " + file.getFullPathName()
                                                                        + "\n\nAre you sure you want to overwrite it?",
                                                                    "Cancel", "Overwrite");
        window->keepPathsWhole();
        return runCentred (*window) == overwriteAnswer;
    }
}

GuiNotifier::GuiNotifier()
{
    setNotifier (this);
}

GuiNotifier::~GuiNotifier()
{
    if (&getNotifier() == this)
        setNotifier (nullptr);
}

void GuiNotifier::answerChoosersForTests (ChooserAnswer answer)
{
    chooserAnswer() = std::move (answer);
}

void GuiNotifier::showMessage (const juce::String& title, const juce::String& text)
{
    debugLog ("%s: %s", title.toRawUTF8(), text.toRawUTF8());

    // Core code on a worker may report too: the window opens on the message thread.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([title, text] { showMessageWindow (title, text); });
        return;
    }

    showMessageWindow (title, text);
}

std::optional<juce::File> GuiNotifier::chooseFolder (const juce::String& title, const juce::File& startFolder,
                                                     const juce::String& filter)
{
    return runChooser (title, startFolder, filter,
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);
}

std::optional<juce::File> GuiNotifier::chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                                         const juce::String& filter)
{
    auto chosen = runChooser (title, initialFile, filter,
                              juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting);
    const auto extension = extensionOfPattern (filter);

    if (! chosen.has_value() || extension.isEmpty() || chosen->getFileExtension().isNotEmpty())
        return chosen;

    // A name typed without the extension is saved with it: the chooser asked about the name as
    // typed, so the file that is written is asked about here before it is replaced.
    const auto file = chosen->withFileExtension (extension);

    if (file.exists() && ! confirmOverwrite (file))
        return std::nullopt;

    return file;
}

std::optional<juce::File> GuiNotifier::runChooser (const juce::String& title, const juce::File& start,
                                                   const juce::String& filter, int flags)
{
    auto* messageManager = juce::MessageManager::getInstance();

    // A chooser belongs to the message thread; a question from anywhere else counts as cancelled.
    if (! messageManager->isThisTheMessageThread())
    {
        debugLog ("%s: not asked outside the message thread", title.toRawUTF8());
        return std::nullopt;
    }

    if (auto& answer = chooserAnswer())
        return answer (title, start, flags);

    auto window = std::make_unique<FileChooserWindow> (title, start, filter, flags);
    juce::Component::SafePointer<juce::Component> chooserWindow (window.get());

    // The modal callback may come after this returns (the window deleted meanwhile): it
    // writes to a state it shares.
    struct Outcome
    {
        bool finished = false;
        int code = 0;
    };

    auto outcome = std::make_shared<Outcome>();

    // The chooser's window goes with the chooser when its screen is replaced meanwhile, and so
    // do the windows it opened itself (its question before replacing a file, its new folder),
    // which would otherwise stay modal over the next screen with nothing left to answer.
    auto& modal = *juce::ModalComponentManager::getInstance();

    DialogRunner::NestedLoop loop ([&]
    {
        for (int left = modal.getNumModalComponents(); chooserWindow != nullptr && left > 0; --left)
        {
            auto* top = modal.getModalComponent (0);

            if (top == nullptr || top == chooserWindow.getComponent())
                break;

            top->exitModalState (0);
        }

        if (auto* chooser = dynamic_cast<FileChooserWindow*> (chooserWindow.getComponent()))
            chooser->cancel();
    });

    if (loop.wasCancelled())
        return std::nullopt;

    window->centreWithDefaultSize (windowToCentreOn());
    // The window gives the keyboard to its own control once it is on screen.
    window->enterModalState (false, juce::ModalCallbackFunction::create ([outcome] (int code)
    {
        outcome->code = code;
        outcome->finished = true;
    }), false);

    // The caller waits for the answer while the window keeps drawing and the chooser runs.
    while (! outcome->finished && ! loop.wasCancelled() && ! messageManager->hasStopMessageBeenSent())
        messageManager->runDispatchLoopUntil (20);

    std::optional<juce::File> chosen;

    if (outcome->finished && outcome->code != 0 && ! loop.wasCancelled())
        if (const auto result = window->getChosenFile(); result != juce::File())
            chosen = result;

    // What the closed window covered is drawn again now, before the caller's work (a file
    // written, a message shown) holds the message thread.
    const auto covered = window->getScreenBounds();
    window->setVisible (false);
    window.reset();
    WindowTraces::repaintUnder (covered);

    return chosen;
}
