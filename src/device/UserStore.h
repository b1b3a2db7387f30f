#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** One store account: its number and texts, the login and the plain password among them. */
struct UserAccount
{
    int ID = 0;
    juce::String login;
    juce::String password;
    juce::StringArray texts;
};

/** Reads and writes the user store file: the store account, favourites and search settings.
    The file is plain UTF-8 XML, readable by its owner only. */
class UserStore
{
public:
    /** Results of the file operations. */
    enum Result
    {
        loaded = 0,
        readNoDefaultUser = 1,
        fileMissing = 2,
        fileUnreadable = 3,
        readDefaultUser = 4,
        defaultUserLoaded = 5,
        noUsersForm = 6,
        userSelected = 8,
        usersFormMissing = 9,
        userMissing = 10,
        noDefaultUser = 12,
        notSaved = 12,
        saved = 13,
        writeFailed = 14
    };

    /** The process-wide default-user state. */
    enum DefaultUserState
    {
        notRead = 0,
        none = 1,
        present = 2
    };

    static UserStore* getInstance();
    static void deleteInstance();

    /** Whether the store file exists. */
    bool accountFileExists() const;

    /** Whether a store account is signed in. */
    bool hasCurrentUser() const;

    /** Drops the current user without saving. */
    void forgetCurrentUser();

    /** The store file, "Activation Infos.xfg" in the program folder. */
    juce::File getStoreFile() const;

    /** Reads the file and its default user: 1 no default user, 2 no file, 3 unreadable
        (moved aside as ".bad"), 4 default user found. */
    int openXfgs();

    /** Reads the account of that login (and its favourites and search settings): 2 no
        file, 3 unreadable, 8 done, 9 no "UsersForm", 10 no such login. */
    int selectUser (const juce::String& email, const juce::String& scrambledPassword);

    /** Fills account from the current user (0) or the file's default user (5); 12 when
        the file has none, other results of selectUser otherwise. */
    int loadDefaultUser (UserAccount& account);

    /** Writes the account, the favourites and the search settings: 12 login or password
        empty (nothing written), 13 written, 14 not written. */
    int saveCurrentUser (const UserAccount& account);

    /** Saves the given account as the current user. */
    int saveUser (const UserAccount& account);

    /** Writes the favourites and search settings in use while no account is signed in,
        kept in a form of their own (empty login) after the accounts' forms; the accounts
        are left as they are. 12 nothing to keep and no file yet, 13 written, 14 not written. */
    int saveLoggedOutSettings();

    /** Reads back what saveLoggedOutSettings wrote: 2 no file, 3 unreadable, 8 done,
        9 no "UsersForm", 10 nothing kept. */
    int readLoggedOutSettings();

    /** Makes account the current user (a log-in accepted by a log-in window). */
    void setCurrentUser (const UserAccount& account);

    static int getDefaultUserState();
    static void setDefaultUserState (int state);

    /** The file's password form: each byte XORed with the repeating key, in lower-case hex. */
    static juce::String scramblePassword (const juce::String& password);
    /** Empty when the bytes it stands for are not UTF-8. */
    static juce::String unscramblePassword (const juce::String& scrambled);

private:
    UserStore() = default;

    /** The parsed file, or null: a file that does not parse is logged and moved aside. */
    std::unique_ptr<juce::XmlElement> readFile (const char* corruptLogLine, int& result);
    /** Reads the login's form from the file (the lock held), hands it to found and makes its
        favourites and search the browser's: userSelected, or what was missing on the way. */
    int readUserForm (const char* corruptLogLine, const juce::String& login, const char* missingLogLine,
                      const std::function<void (const juce::XmlElement& form)>& found);

    mutable juce::CriticalSection lock;
    std::unique_ptr<UserAccount> currentUser;
    juce::String defaultEmail, defaultPassword;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserStore)
};

/** The log-in windows hand over the typed password text; nothing is kept. Returns false. */
bool discardPasswordText (const juce::String& passwordText);
