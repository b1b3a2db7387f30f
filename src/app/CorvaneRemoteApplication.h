#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GuiNotifier;
class QuitWaker;
class RemoteWindow;
class SignalWatcher;

/** The application object: brings the controller and the main window to life
    and tears them down in order. */
class CorvaneRemoteApplication : public juce::JUCEApplication
{
public:
    CorvaneRemoteApplication();
    ~CorvaneRemoteApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** A quit asked for by the system or a signal takes the close button's road. */
    void systemRequestedQuit() override;

private:
    /** Ends the message loop, even one that a nested loop left asleep. */
    void quitNow();
    /** Ends the program's windows that nothing of the program owns, before the library shuts down. */
    void endWindowsLeftOpen();
    /** Ends the process at once, with the code the program returns, once the exit's wait has
        given up on a thread. */
    [[noreturn]] void endWithThreadStillRunning();

    std::unique_ptr<juce::InterProcessLock> mInstanceLock;
    std::unique_ptr<QuitWaker> mQuitWaker;
    std::unique_ptr<SignalWatcher> mSignalWatcher;
    std::unique_ptr<RemoteWindow> mMainWindow;
    std::unique_ptr<GuiNotifier> mNotifier;
};

/** The factory the entry point hands to the library. */
juce::JUCEApplicationBase* createApplication();
