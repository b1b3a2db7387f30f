#include "app/CorvaneRemoteApplication.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace
{
    /** SIGTERM and SIGINT are taken by one thread, which hands the quit to the
        message thread: the program then closes as if its window were closed. */
    void startSignalWatcher()
    {
        sigset_t signals;
        sigemptyset (&signals);
        sigaddset (&signals, SIGTERM);
        sigaddset (&signals, SIGINT);

        // Blocked here, before any other thread exists, so every thread inherits the mask.
        pthread_sigmask (SIG_BLOCK, &signals, nullptr);

        std::thread ([signals]
        {
            int received = 0;

            while (sigwait (&signals, &received) == 0)
            {
                juce::MessageManager::callAsync ([]
                {
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            }
        }).detach();
    }
}

int main (int argc, char* argv[])
{
    startSignalWatcher();

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
