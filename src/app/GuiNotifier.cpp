#include "app/GuiNotifier.h"

#include "app/ShellWindows.h"
#include "device/Log.h"
#include "ui/DialogRunner.h"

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

    void showMessageWindow (const juce::String& title, const juce::String& text)
    {
        auto window = ShellWindows::createMessage (title, title, text, { "Close" }, {});

        if (auto* owner = windowToCentreOn())
            ShellWindows::showCentred (*window, *owner);
        else
            window->setVisible (true);

        ShellWindows::afterShown (*window);
        ShellWindows::runModal (*window);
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
    return runChooser (title, initialFile, filter,
                       juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::warnAboutOverwriting);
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

    auto chooser = std::make_unique<juce::FileChooser> (title, start, filter);
    std::optional<juce::File> chosen;
    bool finished = false;

    // The chooser's window goes with the chooser when its screen is replaced meanwhile.
    DialogRunner::NestedLoop loop ([&] { chooser.reset(); });

    chooser->launchAsync (flags, [&] (const juce::FileChooser& fc)
    {
        if (const auto result = fc.getResult(); result != juce::File())
            chosen = result;

        finished = true;
    });

    // The caller waits for the answer while the window keeps drawing and the chooser runs.
    while (! finished && ! loop.wasCancelled() && ! messageManager->hasStopMessageBeenSent())
        messageManager->runDispatchLoopUntil (20);

    if (loop.wasCancelled())
        return std::nullopt;

    return chosen;
}
