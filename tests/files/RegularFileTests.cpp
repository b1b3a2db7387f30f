// The one reader of files the program did not just write, and the listings: a regular file
// (or a link to one) is read, anything else is refused with its reason and one log line,
// and a listing leaves it out.
#include <gtest/gtest.h>

#include "files/FolderListing.h"
#include "files/RegularFile.h"
#include "support/LogCapture.h"
#include "support/TestDataDir.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace
{
    // Makes a FIFO that only its owner may read and write. Nothing here ever writes to it, so a
    // plain blocking open for reading would wait forever; a reader has to find out the kind of
    // file without that.
    bool makePipe (const juce::File& file)
    {
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    // symlink takes the target first and the link's own name second, the reverse of this helper's
    // parameters.
    bool makeLink (const juce::File& link, const juce::File& target)
    {
        return ::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
    }

    /** A socket bound to the name, as a program listening there leaves it. */
    bool makeSocket (const juce::File& file)
    {
        const auto path = file.getFullPathName().toStdString();
        sockaddr_un address {};

        // The address holds the path in a fixed array together with its closing zero, so a path as
        // long as the array is already too long: with 108 bytes, 107 characters are the most that
        // fit.
        if (path.size() >= sizeof (address.sun_path))
            return false;

        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        // Binding is what creates the name in the folder, and it is tried only when the socket
        // could be opened.
        const bool bound = fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;

        // Closing the descriptor does not remove the bound name, so the listing still meets a
        // socket there.
        if (fd >= 0)
            ::close (fd);

        return bound;
    }

    // The log line expected for a refused file. It carries the name that was asked for, so a link
    // is reported under its own name and not under its target's.
    juce::String skipped (const juce::File& file, const char* kind)
    {
        return "Skipped " + file.getFullPathName() + ": not a regular file (" + kind + ")";
    }

    class RegularFileTest : public ::testing::Test
    {
    protected:
        // The folder has to exist before anything is put into it. A fatal failure here keeps the
        // test body from running on a half-built set of files.
        void SetUp() override
        {
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (text.replaceWithText ("0123456789"));
            ASSERT_TRUE (makePipe (pipe));
            ASSERT_TRUE (makeLink (linkToText, text));
            ASSERT_TRUE (makeLink (linkToPipe, pipe));
        }

        // Declared first because the initialisers below run in declaration order and build their
        // paths from it, each from a member above.
        TestDataDir dataDir;
        juce::File folder = dataDir.getFolder().getChildFile ("files");
        juce::File text = folder.getChildFile ("text.txt");
        juce::File pipe = folder.getChildFile ("pipe.txt");
        juce::File linkToText = folder.getChildFile ("link to text.txt");
        juce::File linkToPipe = folder.getChildFile ("link to pipe.txt");
    };
}

TEST_F (RegularFileTest, OnlyARegularFileIsReadAndAnythingElseIsRefusedWithItsReason)
{
    LogCapture log;

    struct Case
    {
        const char* label;
        juce::File file;
        size_t maxBytes;
        const char* readReason; // empty: read whole
        const char* openReason; // empty: opened
        const char* loggedKind; // null: nothing logged
    };

    const char* const pipeReason = "not a regular file (a named pipe)";

    // The bounds lie on both sides of the text's ten bytes: 10 reads it whole and 9 refuses it.
    // Opening takes no bound, so the last row still opens. A path below a plain file counts as
    // missing, like an absent name or an empty one, and missing files are not logged.
    const Case cases[] = {
        { "RegularFile", text, 10, "", "", nullptr },
        { "LinkToARegularFile", linkToText, 10, "", "", nullptr },
        { "NamedPipe", pipe, 10, pipeReason, pipeReason, "a named pipe" },
        { "LinkToANamedPipe", linkToPipe, 10, pipeReason, pipeReason, "a named pipe" },
        { "Device", juce::File ("/dev/zero"), 10, "not a regular file (a character device)",
          "not a regular file (a character device)", "a character device" },
        { "Folder", folder, 10, "not a regular file (a folder)", "not a regular file (a folder)", "a folder" },
        { "Missing", folder.getChildFile ("missing.txt"), 10, "no such file", "no such file", nullptr },
        { "BelowAFile", text.getChildFile ("below"), 10, "no such file", "no such file", nullptr },
        { "NoName", juce::File(), 10, "no such file", "no such file", nullptr },
        { "LargerThanItsBound", text, 9, "larger than 9 bytes", "", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto linesBefore = log.lines().size();
        // Both outputs start with old content, so a call that leaves them untouched on success or
        // failure shows up: the reason must become empty on success, and the bytes must be emptied
        // on refusal.
        juce::MemoryBlock bytes ("left over", 9);
        juce::String reason ("left over");

        // Read comes before open on the same name, so when both refuse, the open is the second
        // meeting and must add no further log line.
        const bool read = RegularFile::read (c.file, bytes, c.maxBytes, &reason);
        EXPECT_EQ (reason, c.readReason);
        EXPECT_EQ (read, *c.readReason == 0);
        EXPECT_EQ (bytes.toString(), read ? "0123456789" : "");

        juce::String openReason ("left over");
        const auto stream = RegularFile::open (c.file, &openReason);
        EXPECT_EQ (openReason, c.openReason);
        EXPECT_EQ (stream != nullptr, *c.openReason == 0);

        // One line for the name, however often it is met.
        const auto lines = log.lines();
        // Counted from linesBefore because the capture spans all rows. The pipe and the link to it
        // are separate names, so each row logs its own line.
        EXPECT_EQ (lines.size() - linesBefore, c.loggedKind != nullptr ? 1 : 0) << lines.joinIntoString ("\n");

        if (c.loggedKind != nullptr)
        {
            EXPECT_TRUE (log.containsLine (skipped (c.file, c.loggedKind))) << lines.joinIntoString ("\n");
        }
    }
}

TEST_F (RegularFileTest, TheStreamReadsWhereItIsSetAndEndsWithTheFile)
{
    const auto stream = RegularFile::open (text);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 10);

    char bytes[8] {};
    // Four of the ten bytes are read, which moves the position to 4. The buffer has no closing
    // zero of its own to rely on, so the strings below are built with explicit lengths.
    EXPECT_EQ (stream->read (bytes, 4), 4);
    EXPECT_EQ (std::string (bytes, 4), "0123");
    EXPECT_EQ (stream->getPosition(), 4);

    EXPECT_TRUE (stream->setPosition (7));
    // Eight bytes are asked for at position 7, but only 7, 8 and 9 are left: the count returned is
    // 3, and the next read gives 0 instead of an error.
    EXPECT_EQ (stream->read (bytes, 8), 3);
    EXPECT_EQ (std::string (bytes, 3), "789");
    EXPECT_TRUE (stream->isExhausted());
    EXPECT_EQ (stream->read (bytes, 8), 0);

    // Moving back from the end must clear the exhausted state, and reading goes on at byte 2.
    EXPECT_TRUE (stream->setPosition (2));
    EXPECT_FALSE (stream->isExhausted());
    EXPECT_EQ (stream->readByte(), '2');
}

TEST_F (RegularFileTest, AFileIsReadToItsEndAndNotToTheSizeItSays)
{
    // The system's own files say they are empty and hold more; a file written while it is read
    // does the same. It is read to its end, and refused once past the bound.
    const juce::File status ("/proc/self/status");
    // The premise of the test: a reader that trusted this size would stop at once with nothing.
    ASSERT_EQ (status.getSize(), 0);

    juce::MemoryBlock bytes;
    juce::String reason;
    EXPECT_TRUE (RegularFile::read (status, bytes, 1024 * 1024, &reason)) << reason;
    EXPECT_TRUE (bytes.toString().startsWith ("Name:")) << bytes.toString();
    // Also prepares the next step, since a bound of 100 can only be passed by a file that holds
    // more.
    EXPECT_GT (bytes.getSize(), 100u);

    EXPECT_FALSE (RegularFile::read (status, bytes, 100, &reason));
    EXPECT_EQ (reason, "larger than 100 bytes");
    // The block still held the first read's text before the second call, so a size of zero shows
    // that a refusal clears it.
    EXPECT_EQ (bytes.getSize(), 0u);
}

TEST_F (RegularFileTest, ListingsLeaveOutWhatIsNeitherAFileNorAFolderAndLogItOnce)
{
    const auto listed = dataDir.getFolder().getChildFile ("listed");
    // Creating the subfolder creates its parent as well, which the files below need. Its name ends
    // in .cvn so that the pattern matches a folder too.
    ASSERT_TRUE (listed.getChildFile ("sub.cvn").createDirectory());
    ASSERT_TRUE (listed.getChildFile ("kept.cvn").replaceWithText ("x"));
    ASSERT_TRUE (makeLink (listed.getChildFile ("link.cvn"), listed.getChildFile ("kept.cvn")));
    ASSERT_TRUE (makePipe (listed.getChildFile ("pipe.cvn")));
    ASSERT_TRUE (makeLink (listed.getChildFile ("link to pipe.cvn"), listed.getChildFile ("pipe.cvn")));
    ASSERT_TRUE (makeLink (listed.getChildFile ("device.cvn"), juce::File ("/dev/null")));
    ASSERT_TRUE (makeSocket (listed.getChildFile ("socket.cvn")));
    ASSERT_TRUE (makePipe (listed.getChildFile ("pipe.txt")));

    // Two passes over the same folder: the names must come out alike in both, while the skipped
    // entries are logged in the first pass alone.
    LogCapture log;

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        juce::StringArray names;

        for (const auto& entry : FolderListing::list (listed, juce::File::findFilesAndDirectories, "*.cvn"))
            names.add (entry.file.getFileName() + (entry.isFolder ? "/" : ""));

        // Sorted so that the comparison does not depend on the order in which the folder hands out
        // its entries.
        names.sort (false);
        EXPECT_EQ (names.joinIntoString (","), "kept.cvn,link.cvn,sub.cvn/");
    }

    // Each left out once, with what it is; a name the listing did not look for is not named.
    const auto lines = log.lines();
    // Pipe, link to the pipe, device and socket make four. The pipe named .txt does not match the
    // pattern, so it is not among them.
    EXPECT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");
    EXPECT_TRUE (log.containsLine (skipped (listed.getChildFile ("pipe.cvn"), "a named pipe")));
    EXPECT_TRUE (log.containsLine (skipped (listed.getChildFile ("link to pipe.cvn"), "a named pipe")));
    EXPECT_TRUE (log.containsLine (skipped (listed.getChildFile ("device.cvn"), "a character device")));
    EXPECT_TRUE (log.containsLine (skipped (listed.getChildFile ("socket.cvn"), "a socket")));

    // What the library lists (its file browsers) is asked the same way.
    EXPECT_TRUE (RegularFile::isListable (listed.getChildFile ("kept.cvn")));
    EXPECT_TRUE (RegularFile::isListable (listed.getChildFile ("sub.cvn")));
    EXPECT_FALSE (RegularFile::isListable (listed.getChildFile ("pipe.txt")));
    // This line comes from the isListable call just above; the count of four was taken before it.
    EXPECT_TRUE (log.containsLine (skipped (listed.getChildFile ("pipe.txt"), "a named pipe")));
}
