#include "web/ListedFirmware.h"

#include "device/FirmwarePackages.h"
#include "files/RegularFile.h"
#include "web/DownloadUpdateThread.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

namespace
{
    /** One state of a file: rewriting, replacing or renaming it over changes at least one of these. */
    struct FileState
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {};
        timespec changed {};

        static FileState of (const struct stat& info)
        {
            return { info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
        }

        bool operator== (const FileState& other) const noexcept
        {
            return device == other.device && inode == other.inode && size == other.size
                && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
                && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
        }
    };

    std::chrono::nanoseconds sinceEpoch (const timespec& time)
    {
        return std::chrono::seconds (time.tv_sec) + std::chrono::nanoseconds (time.tv_nsec);
    }

    struct Sums
    {
        int first = 0;
        int second = 0;
    };

    struct ReadFile
    {
        juce::String path;
        FileState state;
        Sums sums;
    };

    // The shell asks of the same few files on each tick while a unit waits for its firmware:
    // their sums are kept for as long as the files stay as they were read.
    constexpr size_t keptReads = 8;
    constexpr size_t readBlockSize = 65536;

    juce::CriticalSection readLock;
    std::vector<ReadFile> reads;
    std::chrono::nanoseconds fileTimeStep = ListedFirmware::defaultFileTimeStep;
    std::function<std::chrono::nanoseconds()> forgedClock;

    std::chrono::nanoseconds systemClock()
    {
        timespec now {};
        ::clock_gettime (CLOCK_REALTIME, &now);
        return sinceEpoch (now);
    }

    /** When a read starts, and how coarse the file times are that it will be held against. */
    std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds> startRead()
    {
        std::function<std::chrono::nanoseconds()> clock;
        std::chrono::nanoseconds step {};
        {
            const juce::ScopedLock sl (readLock);
            clock = forgedClock;
            step = fileTimeStep;
        }

        return { clock ? clock() : systemClock(), step };
    }

    /** Whether the file had kept still for more than a step when the read started: a write
        after it then moves a time the next look sees. One within the step may be stamped
        with the very times the read saw. */
    bool timesVouchFor (const struct stat& info, std::chrono::nanoseconds start, std::chrono::nanoseconds step)
    {
        return start - sinceEpoch (info.st_mtim) > step && start - sinceEpoch (info.st_ctim) > step;
    }

    std::optional<Sums> findRead (const juce::String& path, const FileState& state)
    {
        const juce::ScopedLock sl (readLock);

        for (const auto& read : reads)
            if (read.path == path && read.state == state)
                return read.sums;

        return std::nullopt;
    }

    /** The read takes the place of what was kept for the path; it is kept only where the
        file's times vouch for it. */
    void keepRead (const juce::String& path, const FileState& state, Sums sums, bool vouched)
    {
        const juce::ScopedLock sl (readLock);
        reads.erase (std::remove_if (reads.begin(), reads.end(), [&path] (const ReadFile& r) { return r.path == path; }), reads.end());

        if (! vouched)
            return;

        if (reads.size() >= keptReads)
            reads.erase (reads.begin());

        reads.push_back ({ path, state, sums });
    }

    /** The sums of the stream's first size bytes; nothing when fewer came. */
    std::optional<Sums> readSums (juce::InputStream& in, juce::int64 size)
    {
        DownloadUpdateThread::RunningSums sums;
        juce::HeapBlock<char> buffer (readBlockSize);
        juce::int64 left = size;

        while (left > 0)
        {
            const auto got = in.read (buffer.get(), (int) juce::jmin ((juce::int64) readBlockSize, left));

            if (got <= 0)
                return std::nullopt;

            sums.add (buffer.get(), (size_t) got);
            left -= got;
        }

        return Sums { sums.first(), sums.second() };
    }

    /** The sums of a regular file of that size; nothing for anything else. */
    std::optional<Sums> sumsOf (const juce::File& file, juce::int64 size)
    {
        const auto path = file.getFullPathName();
        struct stat info {};

        if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || (juce::int64) info.st_size != size)
            return std::nullopt;

        if (auto kept = findRead (path, FileState::of (info)))
            return kept;

        // Kept under what the open file says of itself: the name may have moved on since
        // the look above.
        const auto [start, step] = startRead();
        struct stat opened {};
        const auto in = RegularFile::open (file, opened);

        if (in == nullptr || (juce::int64) opened.st_size != size)
            return std::nullopt;

        auto sums = readSums (*in, size);

        if (sums.has_value())
            keepRead (path, FileState::of (opened), *sums, timesVouchFor (opened, start, step));

        return sums;
    }

    std::optional<DownloadItem> listedAs (const juce::File& file)
    {
        auto* updates = findDownloadUpdateThread();
        return updates != nullptr ? updates->findListedFirmware (file) : std::nullopt;
    }
}

bool ListedFirmware::isWhole (const juce::File& file, juce::int64 size, int sum1, int sum2)
{
    // The size is the list's word: a file larger than any firmware the program sends is not read.
    if (size <= 0 || size > (juce::int64) FirmwarePackages::maxFileSize)
        return false;

    const auto sums = sumsOf (file, size);
    return sums.has_value() && sums->first == sum1 && sums->second == sum2;
}

bool ListedFirmware::fits (const juce::File& file)
{
    const auto listed = listedAs (file);
    return ! listed.has_value() || isWhole (file, (juce::int64) listed->size, listed->sum1, listed->sum2);
}

bool ListedFirmware::bytesFit (const juce::File& file, const juce::MemoryBlock& bytes)
{
    const auto listed = listedAs (file);

    if (! listed.has_value())
        return true;

    DownloadUpdateThread::RunningSums sums;
    sums.add (bytes.getData(), bytes.getSize());
    return listed->size > 0 && bytes.getSize() == (size_t) listed->size && sums.first() == listed->sum1 && sums.second() == listed->sum2;
}

std::optional<FirmwarePackages::UpdatePackage> ListedFirmware::findPackageNotAsListed (const juce::File& folder, int productType)
{
    auto newest = FirmwarePackages::chooseUpdatePackage (folder, productType, {});

    if (! newest.has_value() || (fits (newest->first) && (newest->second == juce::File() || fits (newest->second))))
        return std::nullopt;

    return newest;
}

void ListedFirmware::setFileTimeStep (std::chrono::nanoseconds step)
{
    const juce::ScopedLock sl (readLock);
    fileTimeStep = step;
}

void ListedFirmware::setClock (std::function<std::chrono::nanoseconds()> now)
{
    const juce::ScopedLock sl (readLock);
    forgedClock = std::move (now);
}
