/*
 * Holds the store session as globals: two atomic flags that need no lock, and three account texts
 * replaced or copied together under one lock, so a reader cannot pair a new login with an old
 * password.
 */
#include "web/StoreSession.h"

std::atomic<uint8_t> gStoreLoggedIn { 0 };
std::atomic<uint8_t> gInternetReachable { 0 };

juce::CriticalSection gStoreAccountLock;
juce::String gStoreLogin;
juce::String gStorePassword;
juce::String gStorePwdR;

StoreAccountTexts getStoreAccountTexts()
{
    const juce::ScopedLock sl (gStoreAccountLock);
    return { gStoreLogin, gStorePassword, gStorePwdR };
}

void setStoreAccountTexts (const juce::String& login, const juce::String& password, const juce::String& pwdR)
{
    const juce::ScopedLock sl (gStoreAccountLock);
    gStoreLogin = login;
    gStorePassword = password;
    gStorePwdR = pwdR;
}

void clearStoreAccountTexts()
{
    setStoreAccountTexts ({}, {}, {});
}
