/*
 * Lists one folder straight from the system's directory stream, without descending into
 * subfolders. A raw name passes the dot, UTF-8 and hidden checks before it becomes a JUCE string
 * and path; then the kind of entry, the pattern and the listable test decide whether it is kept.
 */
#include "files/FolderListing.h"

#include "device/Log.h"
#include "files/DirectoryEntries.h"
#include "files/RegularFile.h"
#include "files/Utf8Text.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

namespace FolderListing
{
    namespace
    {
        // unique_ptr does not call its deleter for a null pointer, so closedir never sees a failed
        // opendir.
        struct FolderCloser
        {
            void operator() (DIR* dir) const { closedir (dir); }
        };

        // Holds for "..." as well as for "." and "..", which would lead a recursive caller back
        // into the same or the parent folder.
        bool containsOnlyDots (const char* name)
        {
            return std::strspn (name, ".") == std::strlen (name);
        }

        class NameMatcher
        {
        public:
            explicit NameMatcher (const juce::String& pattern)
            {
                wildcards.addTokens (pattern, ";,", "\"'");
                wildcards.trim();
                wildcards.removeEmptyStrings();
                single = wildcards[0].toStdString();
            }

            bool matches (const char* rawName, const juce::String& name) const
            {
                // A single wildcard is compared with the raw bytes, ignoring case: "*.wav" accepts
                // "A.WAV". Without FNM_PERIOD the star also matches a leading dot, so hidden names
                // are left to the caller's flag.
                if (wildcards.size() == 1)
                    return fnmatch (single.c_str(), rawName, FNM_CASEFOLD) == 0;

                for (const auto& w : wildcards)
                    if (name.matchesWildcard (w, ! juce::File::areFileNamesCaseSensitive()))
                        return true;

                return false;
            }

            bool isEmpty() const { return wildcards.isEmpty(); }

        private:
            juce::StringArray wildcards;
            std::string single;
        };
    }

    std::vector<Entry> list (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
    {
        std::vector<Entry> entries;
        const NameMatcher matcher (pattern);

        if (folder == juce::File() || matcher.isEmpty())
            return entries;

        const auto path = juce::File::addTrailingSeparator (folder.getFullPathName());
        std::unique_ptr<DIR, FolderCloser> dir (opendir (path.toRawUTF8()));

        if (dir == nullptr)
            return entries;

        const bool wantFiles = (whatToLookFor & juce::File::findFiles) != 0;
        const bool wantFolders = (whatToLookFor & juce::File::findDirectories) != 0;
        const bool skipHidden = (whatToLookFor & juce::File::ignoreHiddenFiles) != 0;

        while (const auto* de = DirectoryEntries::readRaw (dir.get()))
        {
            const char* rawName = de->d_name;

            if (containsOnlyDots (rawName))
                continue;

            const auto length = std::strlen (rawName);

            // Must come before fromUTF8 below, which expects valid UTF-8.
            if (! Utf8Text::isValid (rawName, length))
            {
                debugLog ("Skipped a name that is not UTF-8 in %s: %s", path.toRawUTF8(),
                          Utf8Text::escaped (rawName, length).toRawUTF8());
                continue;
            }

            const bool hidden = rawName[0] == '.';

            if (skipHidden && hidden)
                continue;

            const auto name = juce::String::fromUTF8 (rawName, (int) length);
            // Joined as it stands: a name such as "~x" is a file here, not a path from the home folder.
            auto file = juce::File::createFileWithoutCheckingPath (path + name);
            // stat follows links, so a link to a folder counts as a folder. When it fails, as for
            // a link whose target is gone, the entry is treated as a file and skips the listable
            // test.
            struct stat info {};
            const bool known = stat (file.getFullPathName().toRawUTF8(), &info) == 0;
            const bool isFolder = known && S_ISDIR (info.st_mode);

            // The pattern applies to folders too: a caller that wants subfolders along with
            // certain files has to pass "*" and sort out the names itself, as scanUserImpulses
            // does.
            if (! (isFolder ? wantFolders : wantFiles) || ! matcher.matches (rawName, name))
                continue;

            // A pipe or a device where a file is looked for would block or never end its reader.
            if (known && ! RegularFile::isListable (file, info))
                continue;

            entries.push_back ({ std::move (file), isFolder, hidden });
        }

        return entries;
    }

    juce::Array<juce::File> findChildFiles (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
    {
        juce::Array<juce::File> files;

        // Folders are included when whatToLookFor asks for them; the hidden and folder marks are
        // dropped.
        for (auto& entry : list (folder, whatToLookFor, pattern))
            files.add (std::move (entry.file));

        return files;
    }
}
