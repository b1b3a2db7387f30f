// A firmware file on the computer held against what the update service's list says of it.
#include "support/ControllerFixture.h"

#include "device/FirmwarePackages.h"
#include "web/DownloadUpdateThread.h"
#include "web/ListedFirmware.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    class ListedFirmwareFiles : public ControllerFixture
    {
    protected:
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
