// A firmware file on the computer held against what the update service's list says of it.
#include "support/ControllerFixture.h"

#include "device/FirmwarePackages.h"
#include "web/DownloadUpdateThread.h"
#include "web/ListedFirmware.h"

#include <chrono>
#include <functional>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
    std::chrono::nanoseconds sinceEpoch (const timespec& time)
    {
        return std::chrono::seconds (time.tv_sec) + std::chrono::nanoseconds (time.tv_nsec);
    }

    timespec asTimespec (std::chrono::nanoseconds time)
    {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds> (time);
        return { (time_t) seconds.count(), (long) (time - seconds).count() };
    }

    struct stat statOf (const juce::File& file)
    {
        struct stat info {};
        EXPECT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
        return info;
    }

    /** Whether the files of a folder were opened, as the kernel tells it: what the program
        kept of a read cannot otherwise be told from a read again of the same bytes. */
    class OpenWatch
    {
    public:
        explicit OpenWatch (const juce::File& folder) : fd (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
        {
            watching = fd >= 0 && ::inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_OPEN) >= 0;
        }

        ~OpenWatch()
        {
            if (fd >= 0)
                ::close (fd);
        }

        bool isWatching() const { return watching; }

        /** Whether the file was opened since the last call. */
        bool opened (const juce::File& file)
        {
            bool seen = false;
            alignas (inotify_event) char buffer[4096];

            for (;;)
            {
                const auto got = ::read (fd, buffer, sizeof (buffer));

                if (got <= 0)
                    return seen;

                for (ssize_t at = 0; at < got;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                    seen = seen || (event->len > 0 && file.getFileName() == juce::String (event->name));
                    at += (ssize_t) (sizeof (inotify_event) + event->len);
                }
            }
        }

    private:
        int fd;
        bool watching = false;
    };

    class ListedFirmwareFiles : public ControllerFixture
    {
    protected:
        void TearDown() override
        {
            ListedFirmware::setFileTimeStep (ListedFirmware::defaultFileTimeStep);
            ListedFirmware::setClock ({});
            ControllerFixture::TearDown();
        }

        /** The check's clock stands that long after the file's last change (its change time,
            which every write and every new modification time sets). */
        static void readAfterLastChange (const juce::File& file, std::chrono::nanoseconds after)
        {
            ListedFirmware::setClock ([at = sinceEpoch (statOf (file).st_ctim) + after] { return at; });
        }

        static void setModified (const juce::File& file, std::chrono::nanoseconds time)
        {
            const timespec times[2] = { { 0, UTIME_OMIT }, asTimespec (time) };
            ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
        }

        void SetUp() override
        {
            folder = buildController().mBinariesFolder;
            ASSERT_TRUE (folder.createDirectory());

            for (int i = 0; i < imageSize; ++i)
                image.push_back ((uint8_t) (i * 7 + 3));

            DownloadUpdateThread::RunningSums sums;
            sums.add (image.data(), image.size());
            sum1 = sums.first();
            sum2 = sums.second();
        }

        void lay (const juce::File& file, size_t size) const
        {
            ASSERT_TRUE (file.replaceWithData (image.data(), juce::jmin (size, image.size())));
        }

        /** Overwrites one byte where it is: the file keeps its size, name and inode. */
        static void changeByteInPlace (const juce::File& file, juce::int64 position, uint8_t value)
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (out.setPosition (position));
            ASSERT_TRUE (out.writeByte ((char) value));
        }

        static constexpr int imageSize = 4100;
        juce::File folder;
        std::vector<uint8_t> image;
        int sum1 = 0, sum2 = 0;
    };
}

TEST_F (ListedFirmwareFiles, AFileIsWholeOnlyAsARegularFileOfTheListsSizeAndSums)
{
    const auto file = folder.getChildFile ("Corvane_KR404_v3_20.kfb");

    struct Case
    {
        const char* what;
        std::function<void()> lay;
        juce::int64 listedSize;
        bool whole;
    };

    const Case cases[] = {
        { "as listed", [&] { lay (file, imageSize); }, imageSize, true },
        { "cut short", [&] { lay (file, 2000); }, imageSize, false },
        { "one byte changed", [&] { lay (file, imageSize); changeByteInPlace (file, 100, (uint8_t) (image[100] + 1)); }, imageSize, false },
        { "longer than listed", [&] { lay (file, imageSize); ASSERT_TRUE (file.appendData ("x", 1)); }, imageSize, false },
        { "listed shorter", [&] { lay (file, imageSize); }, imageSize - 1, false },
        { "missing", [] {}, imageSize, false },
        { "a folder", [&] { ASSERT_TRUE (file.createDirectory()); }, imageSize, false },
        { "a named pipe", [&] { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); }, imageSize, false },
        { "an empty file listed empty", [&] { ASSERT_TRUE (file.replaceWithText ({})); }, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        file.deleteRecursively();
        c.lay();
        EXPECT_EQ (ListedFirmware::isWhole (file, c.listedSize, sum1, sum2), c.whole);
    }

    // The sums must be the list's too.
    file.deleteRecursively();
    lay (file, imageSize);
    EXPECT_FALSE (ListedFirmware::isWhole (file, imageSize, sum1, (sum2 + 1) & 255));
}

// The list's size is outside data: a file larger than any firmware the program sends is never
// read for its sums, even where the list names its very size and sums.
TEST_F (ListedFirmwareFiles, AFileLargerThanAnyFirmwareIsNotReadWhateverTheListSays)
{
    const auto file = folder.getChildFile ("Corvane_KR404_v3_20.kfa");
    const auto size = (juce::int64) FirmwarePackages::maxFileSize + 1;
    ASSERT_TRUE (file.replaceWithText ({}));
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) size), 0);

    int s1 = 0, s2 = 0;
    ASSERT_EQ (DownloadUpdateThread::computeFileSums (file, s1, s2), 0);
    EXPECT_FALSE (ListedFirmware::isWhole (file, size, s1, s2));
}

// What is remembered of a read is forgotten as soon as the file changes, even in place.
TEST_F (ListedFirmwareFiles, AFileChangedAfterItsReadIsReadAgain)
{
    const auto file = folder.getChildFile ("Corvane_KR404_v3_20.kfa");
    lay (file, imageSize);
    ASSERT_TRUE (ListedFirmware::isWhole (file, imageSize, sum1, sum2));

    changeByteInPlace (file, imageSize - 1, (uint8_t) (image.back() ^ 0xff));
    EXPECT_FALSE (ListedFirmware::isWhole (file, imageSize, sum1, sum2));

    changeByteInPlace (file, imageSize - 1, image.back());
    EXPECT_TRUE (ListedFirmware::isWhole (file, imageSize, sum1, sum2));

    // Replaced under its name by another file of the same size.
    const auto other = folder.getChildFile ("other");
    lay (other, imageSize);
    changeByteInPlace (other, 0, (uint8_t) (image[0] + 1));
    ASSERT_TRUE (other.moveFileTo (file));
    EXPECT_FALSE (ListedFirmware::isWhole (file, imageSize, sum1, sum2));
}

// File times move in steps (once a kernel tick, 4 ms at 250 Hz): a file rewritten in place
// within the step of a check can keep its size, inode and both times, and so look to the next
// check exactly as it did. A read is kept only where both times were older than its start by
// more than the step; any other file is read on each check, unchanged as here or rewritten.
TEST_F (ListedFirmwareFiles, AReadIsKeptOnlyWhereTheFileKeptStillForMoreThanAStepBeforeIt)
{
    ListedFirmware::setFileTimeStep (4ms);
    OpenWatch watch (folder);
    ASSERT_TRUE (watch.isWatching());

    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> stamp;
        std::chrono::nanoseconds readAfter;
        bool kept;
    };

    const auto inAnHour = [] (const juce::File& f) { setModified (f, sinceEpoch (statOf (f).st_ctim) + 1h); };
    const auto anHourAgo = [] (const juce::File& f) { setModified (f, sinceEpoch (statOf (f).st_ctim) - 1h); };

    const Case cases[] = {
        { "written in the check's tick", {}, 1ms, false },
        { "written one step before", {}, 4ms, false },
        { "written just over one step before", {}, 4ms + 1ns, true },
        { "written long before", {}, 1min, true },
        // Put back as a same-size rewrite would put it: only the change time tells.
        { "modified an hour ago, changed in the check's tick", anHourAgo, 1ms, false },
        { "modified an hour ago, changed long before", anHourAgo, 1min, true },
        { "modified after the check's start", inAnHour, 1min, false },
    };

    int index = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A name of its own: a file laid again under one name in the same tick can take the
        // inode, size and times of the one before.
        const auto file = folder.getChildFile ("Corvane_KR404_v3_" + juce::String (++index) + ".kfa");
        lay (file, imageSize);

        if (c.stamp)
            c.stamp (file);

        readAfterLastChange (file, c.readAfter);
        watch.opened (file);

        const auto before = statOf (file);
        EXPECT_TRUE (ListedFirmware::isWhole (file, imageSize, sum1, sum2));
        EXPECT_TRUE (watch.opened (file));

        // Every time as the check saw it, as a rewrite within the step can leave it.
        for (int again = 0; again < 2; ++again)
        {
            const auto now = statOf (file);
            ASSERT_EQ (now.st_ino, before.st_ino);
            ASSERT_EQ (sinceEpoch (now.st_ctim), sinceEpoch (before.st_ctim));
            EXPECT_TRUE (ListedFirmware::isWhole (file, imageSize, sum1, sum2));
            EXPECT_EQ (watch.opened (file), ! c.kept);
        }
    }
}

// Right after a check, a byte changed in place with the modification time put back: under a
// 4 ms tick even the change time would stay. The file is read again and found changed; once
// it has kept still for longer than the step, it is read once and no more.
TEST_F (ListedFirmwareFiles, ASameSizeRewriteInTheTickOfACheckIsReadAgain)
{
    ListedFirmware::setFileTimeStep (4ms);
    OpenWatch watch (folder);
    ASSERT_TRUE (watch.isWatching());

    const auto file = folder.getChildFile ("Corvane_KR404_v3_20.kfa");
    lay (file, imageSize);
    readAfterLastChange (file, 1ms);
    const auto checked = statOf (file);
    ASSERT_TRUE (ListedFirmware::isWhole (file, imageSize, sum1, sum2));

    changeByteInPlace (file, imageSize - 1, (uint8_t) (image.back() ^ 0xff));
    setModified (file, sinceEpoch (checked.st_mtim));
    const auto rewritten = statOf (file);
    ASSERT_EQ (rewritten.st_ino, checked.st_ino);
    ASSERT_EQ (rewritten.st_size, checked.st_size);
    ASSERT_EQ (sinceEpoch (rewritten.st_mtim), sinceEpoch (checked.st_mtim));
    watch.opened (file);

    EXPECT_FALSE (ListedFirmware::isWhole (file, imageSize, sum1, sum2));
    EXPECT_TRUE (watch.opened (file));

    changeByteInPlace (file, imageSize - 1, image.back());
    readAfterLastChange (file, 1s);
    watch.opened (file);

    for (const bool readNow : { true, false, false })
    {
        EXPECT_TRUE (ListedFirmware::isWhole (file, imageSize, sum1, sum2));
        EXPECT_EQ (watch.opened (file), readNow);
    }
}

// Only a file a list named is held against it, by where its download lands; bytes already
// read are held against it the same way.
TEST_F (ListedFirmwareFiles, OnlyAFileTheListNamesIsHeldAgainstIt)
{
    const auto named = folder.getChildFile ("Corvane_KR404_v3_20.kfb");
    const auto unnamed = folder.getChildFile ("Corvane_KR404_v3_10.kfb");
    lay (named, 2000);
    lay (unnamed, 2000);

    const juce::MemoryBlock whole (image.data(), image.size());
    const juce::MemoryBlock cut (image.data(), 2000);

    // No list yet: every file is taken as it is.
    EXPECT_TRUE (ListedFirmware::fits (named));
    EXPECT_TRUE (ListedFirmware::bytesFit (named, cut));

    auto& updates = getDownloadUpdateThread();
    {
        DownloadItem item (DownloadItem::firmware);
        item.file = named;
        item.size = imageSize;
        item.sum1 = sum1;
        item.sum2 = sum2;
        const juce::ScopedLock sl (updates.itemLock);
        updates.listedFirmware.add (item);
    }

    EXPECT_FALSE (ListedFirmware::fits (named));
    EXPECT_TRUE (ListedFirmware::fits (unnamed));
    EXPECT_FALSE (ListedFirmware::bytesFit (named, cut));
    EXPECT_TRUE (ListedFirmware::bytesFit (named, whole));
    EXPECT_TRUE (ListedFirmware::bytesFit (unnamed, cut));

    lay (named, imageSize);
    EXPECT_TRUE (ListedFirmware::fits (named));
}
