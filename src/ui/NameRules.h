#pragma once

// The naming rules live in the core; screens include them from here as before.
#include "files/NameRules.h"
