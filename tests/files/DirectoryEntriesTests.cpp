// The library's own listings (its directory iterator, child files, recursive deletes) over a
// folder that holds a name which is not UTF-8: the name is left out and logged, the others
// are listed, and nothing reads or writes past a buffer (the sanitizer builds check that).
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/TestDataDir.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace
{
    /** A lead byte without its continuation, then a long tail: the name that once let the
        library write past its buffer by as much as the tail. */
    const std::string brokenName = "\xE0" + std::string (220, 'A') + ".cvn";

    class DirectoryEntriesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
            ASSERT_TRUE (folder.getChildFile ("kept.cvn").replaceWithText ("x"));
            ASSERT_TRUE (folder.getChildFile ("sub/inner.cvn").replaceWithText ("x"));
            std::ofstream (rawPath(), std::ios::binary) << "x";
            ASSERT_TRUE (brokenFileExists());
        }

        void TearDown() override { std::remove (rawPath().c_str()); }

        std::string rawPath() const { return folder.getFullPathName().toStdString() + "/" + brokenName; }

        bool brokenFileExists() const
        {
            struct stat info {};
            return ::stat (rawPath().c_str(), &info) == 0;
        }

        juce::StringArray relativeNames (const juce::Array<juce::File>& files) const
        {
            juce::StringArray names;

            for (const auto& f : files)
                names.add (f.getRelativePathFrom (folder));

            names.sort (false);
            return names;
        }

        TestDataDir dataDir;
        juce::File folder = dataDir.getFolder().getChildFile ("listed");
    };
}

TEST_F (DirectoryEntriesTest, LibraryListingsLeaveTheNameOutAndLogItOnce)
{
    LogCapture log;

    struct ListingCase
    {
        const char* label;
        std::function<juce::Array<juce::File> (const juce::File&)> list;
        const char* expected;
    };

    const ListingCase cases[] = {
        { "RangedDirectoryIterator", [] (const juce::File& f)
          {
              juce::Array<juce::File> found;

              for (const auto& entry : juce::RangedDirectoryIterator (f, false, "*", juce::File::findFilesAndDirectories))
                  found.add (entry.getFile());

              return found;
          },
          "kept.cvn,sub" },
        { "RangedDirectoryIteratorRecursive", [] (const juce::File& f)
          {
              juce::Array<juce::File> found;

              for (const auto& entry : juce::RangedDirectoryIterator (f, true, "*.cvn"))
                  found.add (entry.getFile());

              return found;
          },
          "kept.cvn,sub/inner.cvn" },
        { "FindChildFiles", [] (const juce::File& f) { return f.findChildFiles (juce::File::findFiles, false, "*.cvn"); },
          "kept.cvn" },
        { "FindChildFilesWithPattern", [] (const juce::File& f) { return f.findChildFiles (juce::File::findFiles, false, "*A.cvn"); },
          "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (relativeNames (c.list (folder)).joinIntoString (","), c.expected);
    }

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    // Each name is logged once however often its folder is listed, with its bytes escaped.
    const auto line = "Skipped a name that is not UTF-8 in " + folder.getFullPathName() + "/: \\xE0AAAA";
    EXPECT_EQ (log.count (line), 1) << log.lines().joinIntoString ("\n");
}

TEST_F (DirectoryEntriesTest, RecursiveDeleteReportsTheFolderItCannotEmpty)
{
    EXPECT_FALSE (folder.deleteRecursively());

    // Everything with a readable name is gone; the folder stays with the one it could not see.
    EXPECT_FALSE (folder.getChildFile ("kept.cvn").exists());
    EXPECT_FALSE (folder.getChildFile ("sub").exists());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (brokenFileExists());
}
