#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** The store account's session, written by the account check. */
extern std::atomic<uint8_t> gStoreLoggedIn;      // the stored login was accepted
extern std::atomic<uint8_t> gInternetReachable;  // the account service answered

/** The stored account's texts that requests carry: the login (e-mail), the plain password
    (only ever used to compute a fresh "pwdR") and the "pwdR" of the stored password.
    Written on the message thread, read by the web threads: always under gStoreAccountLock. */
extern juce::CriticalSection gStoreAccountLock;
extern juce::String gStoreLogin;
extern juce::String gStorePassword;
extern juce::String gStorePwdR;

/** A consistent copy of the three texts. */
struct StoreAccountTexts
{
    juce::String login, password, pwdR;
};

StoreAccountTexts getStoreAccountTexts();
void setStoreAccountTexts (const juce::String& login, const juce::String& password, const juce::String& pwdR);
void clearStoreAccountTexts();
