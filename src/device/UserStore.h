#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** One store account: its number and texts, the login and the plain password among them. */
struct UserAccount
{
    int ID = 0;
    juce::String login;
    juce::String password;
    juce::StringArray texts;
};

/** Reads and writes the user store file: the store account, favourites and search settings. */
class UserStore
{
public:
    static UserStore* getInstance();
    static void deleteInstance();

    /** Whether the store file exists. */
    bool accountFileExists() const;

    /** Whether a store account is signed in: the controller holds its login. */
    bool hasCurrentUser() const;

    /** The store file, "Activation Infos.xfg" in the program folder. */
    juce::File getStoreFile() const;

private:
    UserStore() = default;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserStore)
};
