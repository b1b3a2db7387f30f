#pragma once

#include "resources/EmbeddedResourceData.h"

namespace juce { class MemoryBlock; }

/** One entry of the picture tables: a resource's bytes and their count. */
struct ImageResourceRef
{
    const char* data;
    int size;
};

/** The data of the embedded resource of that name, with its size in bytes;
    null and 0 for no name, an empty name or a name that is no resource. */
const char* findEmbeddedResource (const char* name, int& sizeInBytes);

/** A copy of the embedded resource's bytes; empty when there is no such resource. */
juce::MemoryBlock getEmbeddedResourceBytes (const char* name);

/** Every resource name, in the program's fixed order. */
extern const char* const resourceNames[];
extern const int resourceNamesCount;

/** The hash by which findEmbeddedResource compares names: hash * 31 + each byte,
    the byte taken as signed, in wrapping 32-bit arithmetic. */
unsigned int embeddedResourceHash (const char* name);

/** One resource as a data library hands it to the lookup. */
struct EmbeddedResourceEntry
{
    const char* name;
    const char* data;
    int size;
};

/** Makes the resources of a data library findable by name. The factory presets
    are known to the lookup from the start; the user interface library adds the
    pictures and typefaces while the program starts. Entries whose name is not a
    resource name are ignored. Safe to call from any thread. */
void registerEmbeddedResources (const EmbeddedResourceEntry* entries, int count);

/** The picture tables of the screens, by microphone, power amp and reverb room
    index. They live with the pictures, in the user interface library. */
extern const ImageResourceRef micImages[8];
extern const ImageResourceRef micTypeImages[4];
extern const ImageResourceRef powerAmpImages[8];
extern const ImageResourceRef roomPreviewImages[8];
extern const ImageResourceRef roomImages[8];
