// The controller's store account: loading, the account check, log-in, log-out and saving.
#include "device/MainTraitement.h"

#include "device/Log.h"
#include "files/ComputerCabinets.h"
#include "files/FilterThread.h"
#include "web/AccountCheck.h"
#include "web/PasswordEncryption.h"
#include "web/StoreSession.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"

namespace
{
    constexpr int loggedReplyLength = 4096;
}

bool MainTraitement::loadStoredAccount()
{
    UserAccount account;
    const auto result = UserStore::getInstance()->loadDefaultUser (account);

    if (result != UserStore::loaded && result != UserStore::defaultUserLoaded)
        return false;

    account.password = UserStore::unscramblePassword (account.password);
    mAccount = account;
    setStoreAccountTexts (account.login, account.password, encryptPasswordForUrl (account.password));
    return true;
}

void MainTraitement::storeAcceptedLogin (const juce::String& login, const juce::String& password)
{
    mAccount.login = login;
    mAccount.password = password;
    setStoreAccountTexts (login, password, encryptPasswordForUrl (password));

    // Kept as the default user, so the account is still signed in at the next start.
    auto* store = UserStore::getInstance();
    store->setCurrentUser (mAccount);
    UserStore::setDefaultUserState (UserStore::present);
    store->saveUser (mAccount);
}

void MainTraitement::saveStoredAccount()
{
    // Signed out, the favourites and search settings are kept all the same, apart from any account's.
    if (mAccount.login.isEmpty())
        UserStore::getInstance()->saveLoggedOutSettings();
    else
        UserStore::getInstance()->saveUser (mAccount);
}

int MainTraitement::verifyStoreLogin (const juce::String& login, const juce::String& password)
{
    const auto result = requestStoreLogin (login, password);
    recordStoreLoginResult (result);
    return result;
}

int MainTraitement::requestStoreLogin (const juce::String& login, const juce::String& password)
{
    const auto reply = WebRequest (gApiBaseUrl + "&opt=iul")
                           .withParameter ("login", login)
                           .withParameter ("pwdR", encryptPasswordForUrl (password))
                           .readText()
                           .trim();

    const auto result = AccountCheck::resultOf (reply);

    if (result == AccountCheck::errorReply)
        debugLog ("verifyStoreInfos Connection Error : %s", reply.substring (0, loggedReplyLength).toRawUTF8());

    return result;
}

void MainTraitement::recordStoreLoginResult (int result)
{
    gInternetReachable = result >= AccountCheck::refused ? 1 : 0;
    gStoreLoggedIn = result == AccountCheck::accepted ? 1 : 0;
}

void MainTraitement::logOut()
{
    auto* store = UserStore::getInstance();
    UserStore::setDefaultUserState (UserStore::none);
    store->saveUser (mAccount);
    store->forgetCurrentUser();

    mAccount = {};
    clearStoreAccountTexts();
    gStoreLoggedIn = 0;

    getInternetInfosThread().reset();

    // The store's list was the account's; the computer's cabinets are not, and stay listed.
    auto& filterThread = getGlobalFilterThread();
    // A scan under way hands its newer list over when it ends.
    filterThread.stopAndReset (false);
    filterThread.setComputerCabinets (ComputerCabinets::getList());
}
