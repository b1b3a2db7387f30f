#pragma once

#include <dirent.h>

/** This program's own readdir and readdir64 (DirectoryEntries.cpp) hand on the system's
    entries but leave out every one whose name is not valid UTF-8, with one log line per
    name. The library builds each name it lists as UTF-8 without checking it, and a broken
    name overflows its buffers; every listing it does for the program (file browsers,
    choosers, child files, recursive deletes) reads through these. */
namespace DirectoryEntries
{
    /** The next entry as the system gives it, names that are not UTF-8 included: for the
        program's own listing, which reports them itself. */
    dirent* readRaw (DIR* dir);
}
