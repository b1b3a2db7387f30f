#include "web/ConnectThread.h"

#include "device/Log.h"
#include "device/ProgramVersion.h"
#include "device/ThreadStops.h"
#include "web/AccountCheck.h"
#include "web/PasswordEncryption.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"

#include <memory>

namespace
{
    // The tail of a thread that has decided to end: a few instructions, never a wait on work.
    constexpr int exitWaitMs = 1000;
}

ConnectThread::ConnectThread()
    : juce::Thread ("ConnectThread")
{
}

ConnectThread::~ConnectThread()
{
    stopThread (5000);
}

void ConnectThread::setCredentials (const juce::String& newLogin, const juce::String& newPassword)
{
    const juce::ScopedLock sl (credentialLock);
    login = newLogin;
    password = newPassword;
}

void ConnectThread::start (int kind)
{
    jobKind = kind;
    startTime = juce::Time::currentTimeMillis();

    const juce::ScopedLock sl (passLock);
    const bool checkEnded = state.load() != running;
    state = running;

    if (passActive)
    {
        // A check under way takes the new job kind and start time; one that has ended
        // already runs again before its thread exits.
        if (checkEnded)
            checkAgain = true;

        return;
    }

    passActive = true;
    checkAgain = false;

    // The last pass has decided to end, but its thread may still be on its way out.
    if (isThreadRunning())
        waitForThreadToExit (exitWaitMs);

    startThread();
}

int ConnectThread::verifyLogin (const juce::String& checkedLogin, const juce::String& checkedPassword)
{
    const auto reply = WebRequest (gServiceBaseUrl + "api.php?opt=iul&device=remote&ver=" + gProgramVersionText)
                           .withParameter ("login", checkedLogin)
                           .withParameter ("pwdR", encryptPasswordForUrl (checkedPassword))
                           .readText()
                           .trim();

    const auto answer = AccountCheck::resultOf (reply);

    if (answer == AccountCheck::errorReply)
        debugLog ("Err verifyStoreInfos Connection Error : %s", reply.toRawUTF8());

    result = answer;
    return answer;
}

void ConnectThread::addListener (Listener* listener)
{
    listeners.add (listener);
}

void ConnectThread::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void ConnectThread::run()
{
    for (;;)
    {
        juce::String checkedLogin, checkedPassword;

        {
            const juce::ScopedLock sl (credentialLock);
            checkedLogin = login;
            checkedPassword = password;
        }

        verifyLogin (checkedLogin, checkedPassword);

        {
            const juce::ScopedLock sl (passLock);
            state = finished;
        }

        if (! threadShouldExit())
            notifyListeners();

        // A start made since the check ended is run here: the thread has not exited yet.
        const juce::ScopedLock sl (passLock);

        if (! checkAgain || threadShouldExit())
        {
            passActive = false;
            return;
        }

        checkAgain = false;
    }
}

void ConnectThread::notifyListeners()
{
    listeners.callEach (true,
                        [this] (Listener& l) { l.connectThreadFinished (jobKind.load()); },
                        [] { return false; });
}

namespace
{
    std::unique_ptr<ConnectThread> globalConnectThread;
}

ConnectThread& getConnectThread()
{
    if (globalConnectThread == nullptr)
        globalConnectThread = std::make_unique<ConnectThread>();

    return *globalConnectThread;
}

void deleteConnectThread()
{
    // Never deleted under its own feet: one still running past its wait is left to end.
    if (globalConnectThread != nullptr && ! ThreadStops::stopWithin (*globalConnectThread, 5000))
        ThreadStops::release (std::move (globalConnectThread));

    globalConnectThread.reset();
}
