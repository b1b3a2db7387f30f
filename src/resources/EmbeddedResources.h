#pragma once

/** One entry of the picture tables: a resource's bytes and their count. */
struct ImageResourceRef
{
    const char* data;
    int size;
};

/** The data of the embedded resource of that name, with its size in bytes;
    null and 0 for no name, an empty name or a name that is no resource. */
const char* findEmbeddedResource (const char* name, int& sizeInBytes);

/** Every resource name, in the program's fixed order. */
extern const char* const resourceNames[];
extern const int resourceNamesCount;
