/*
 * Blocks the quit signals, then enters JUCE's main with createApplication as its factory.
 */
#include "app/CorvaneRemoteApplication.h"
#include "app/SignalWatcher.h"

int main (int argc, char* argv[])
{
    SignalWatcher::blockQuitSignals();

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
