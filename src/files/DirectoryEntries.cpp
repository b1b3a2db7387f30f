// Why replace readdir rather than each listing: the library's directory iterator builds
// every name with an unchecked UTF-8 conversion, and it sits behind the file browsers, the
// choosers, findChildFiles, deleteRecursively and more; the library cannot be changed here,
// and a replacement of its widgets would still leave the paths nobody listed. Defined in
// this executable (the link asks for them with -u, see src/CMakeLists.txt) and hidden, so
// the program and the library compiled into it read through them while shared libraries
// keep the system's own. The system's entries come from the next definition in the search
// order (the C library's, or a sanitizer's in front of it).

// readdir must stay readdir here, not become another name for readdir64.
#undef _FILE_OFFSET_BITS

#include "files/DirectoryEntries.h"

#include "device/Log.h"
#include "files/LogOncePerName.h"
#include "files/Utf8Text.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    using ReadFunction = dirent* (*) (DIR*);
    using Read64Function = dirent64* (*) (DIR*);

    LogOncePerName skippedNames (1000);
    thread_local bool inReport = false;

    ReadFunction systemReaddir()
    {
        static const auto function = reinterpret_cast<ReadFunction> (dlsym (RTLD_NEXT, "readdir"));
        return function;
    }

    Read64Function systemReaddir64()
    {
        static const auto function = reinterpret_cast<Read64Function> (dlsym (RTLD_NEXT, "readdir64"));
        return function;
    }

    std::string folderOf (DIR* dir)
    {
        char link[64];
        std::snprintf (link, sizeof (link), "/proc/self/fd/%d", dirfd (dir));
        char path[4096];
        const auto length = readlink (link, path, sizeof (path));
        return length > 0 ? std::string (path, (size_t) length) : std::string ("(unknown folder)");
    }

    void reportSkipped (DIR* dir, const char* name)
    {
        // A log line that itself lists a folder would come back here.
        if (inReport)
            return;

        inReport = true;
        const auto savedError = errno;
        const auto folder = folderOf (dir) + "/";
        const auto path = folder + name;

        switch (skippedNames.lineFor (path))
        {
            case LogOncePerName::Line::name:
                debugLog ("Skipped a name that is not UTF-8 in %s: %s", Utf8Text::escaped (folder.data(), folder.size()).toRawUTF8(),
                          Utf8Text::escaped (name, std::strlen (name)).toRawUTF8());
                break;
            case LogOncePerName::Line::quietFromNowOn:
                debugLog ("Further names that are not UTF-8 are skipped without a log line");
                break;
            case LogOncePerName::Line::none:
                break;
        }

        errno = savedError;
        inReport = false;
    }

    template <typename Entry>
    Entry* nextValidEntry (DIR* dir, Entry* (*read) (DIR*))
    {
        if (read == nullptr)
        {
            errno = ENOSYS;
            return nullptr;
        }

        for (;;)
        {
            auto* entry = read (dir);

            if (entry == nullptr || Utf8Text::isValid (entry->d_name, std::strlen (entry->d_name)))
                return entry;

            reportSkipped (dir, entry->d_name);
        }
    }
}

extern "C" __attribute__ ((visibility ("hidden"))) dirent* readdir (DIR* dir)
{
    return nextValidEntry (dir, systemReaddir());
}

extern "C" __attribute__ ((visibility ("hidden"))) dirent64* readdir64 (DIR* dir)
{
    return nextValidEntry (dir, systemReaddir64());
}

namespace DirectoryEntries
{
    dirent* readRaw (DIR* dir)
    {
        if (auto* read = systemReaddir())
            return read (dir);

        errno = ENOSYS;
        return nullptr;
    }
}
