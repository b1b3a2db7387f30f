#include "web/ConnectThread.h"

#include "device/MainTraitement.h"

#include <memory>

ConnectThread::ConnectThread()
    : juce::Thread ("ConnectThread")
{
}

ConnectThread::~ConnectThread()
{
    stopThread (5000);
}

void ConnectThread::setCredentials (const juce::String& newLogin, const juce::String& newEncryptedPassword)
{
    const juce::ScopedLock sl (credentialLock);
    login = newLogin;
    encryptedPassword = newEncryptedPassword;
}

void ConnectThread::start (int kind)
{
    if (isThreadRunning())
        return;

    startTime = juce::Time::currentTimeMillis();
    jobKind = kind;
    state = running;
    startThread();
}

void ConnectThread::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ConnectThread::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void ConnectThread::run()
{
    juce::String checkedLogin, checkedPassword;

    {
        const juce::ScopedLock sl (credentialLock);
        checkedLogin = login;
        checkedPassword = encryptedPassword;
    }

    // The account check of the controller answers with the same four results.
    auto answer = (int) noReply;

    if (auto* controller = MainTraitement::getInstance())
        answer = controller->verifyStoreLogin (checkedLogin, checkedPassword);

    result = answer;
    state = finished;

    if (! threadShouldExit())
        notifyListeners();
}

void ConnectThread::notifyListeners()
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->connectThreadFinished (jobKind.load());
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
    globalConnectThread.reset();
}
