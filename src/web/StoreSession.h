#pragma once

#include <atomic>
#include <cstdint>

/** The store account's session, written by the account check. */
extern std::atomic<uint8_t> gStoreLoggedIn;      // the stored login was accepted
extern std::atomic<uint8_t> gInternetReachable;  // the account service answered
