#include "web/StoreSession.h"

std::atomic<uint8_t> gStoreLoggedIn { 0 };
std::atomic<uint8_t> gInternetReachable { 0 };
