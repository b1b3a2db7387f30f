#include "resources/EmbeddedResources.h"

// Placeholder until the generated resource table lands: nothing is embedded yet.
const char* const resourceNames[] = { nullptr };
const int resourceNamesCount = 0;

const char* findEmbeddedResource (const char* name, int& sizeInBytes)
{
    (void) name;
    sizeInBytes = 0;
    return nullptr;
}
