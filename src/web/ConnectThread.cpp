/*
 * Checks a login and password with the web service, on a worker thread or directly through
 * verifyLogin(). setCredentials() stores the account under a lock and start() asks for a pass;
 * run() copies the account, checks it, marks the pass finished, tells the listeners and loops if
 * another start came in meanwhile. One process-wide thread is made on first request and taken down
 * by deleteConnectThread().
 */
#include "web/ConnectThread.h"

#include "device/Log.h"
#include "device/ProgramVersion.h"
#include "device/ThreadStops.h"
#include "web/AccountCheck.h"
#include "web/PasswordEncryption.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"

#include <memory>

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
    // Set before the pass is asked for, so a check begun by this call reports its own job kind.
    jobKind = kind;
    startTime = juce::Time::currentTimeMillis();
    passes.start();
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
            // Copied together, so login and password belong to the same account and the lock is
            // free during the request.
            const juce::ScopedLock sl (credentialLock);
            checkedLogin = login;
            checkedPassword = password;
        }

        verifyLogin (checkedLogin, checkedPassword);
        // Ended before the listeners are told, so a start() from a callback counts as a new
        // request instead of joining this check.
        passes.finished();

        if (! threadShouldExit())
            notifyListeners();

        // A start made since the check ended is run here: the thread has not exited yet.
        if (! passes.runAgain())
            return;
    }
}

void ConnectThread::notifyListeners()
{
    // The second lambda returns false, so a stop request does not cut the round short. The kind is
    // read anew for each listener.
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
