/*
 * Opens, reads and lists files while keeping out pipes, devices and sockets, which could make a
 * read wait or never end. openRegular is the gate: open and read both get their descriptor from
 * it, and it checks the kind by path and again on the opened descriptor. open wraps the descriptor
 * in a stream, read copies the whole file up to a limit, and isListable follows a wider rule that
 * lets folders through. Refusals by kind share one name log, so a path met in a listing and then
 * opened is not logged twice.
 */
#include "files/RegularFile.h"

#include "device/Log.h"
#include "files/LogOncePerName.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace RegularFile
{
    namespace
    {
        /** What a file read whole grows by when it turns out longer than it said. */
        constexpr size_t growthStep = 65536;

        // Shared by listings and opens: the first 1000 paths get a line each, the next new path
        // brings the closing line, and later ones none.
        LogOncePerName skippedNames (1000);

        const char* kindOf (mode_t mode)
        {
            if (S_ISFIFO (mode)) return "a named pipe";
            if (S_ISCHR (mode))  return "a character device";
            if (S_ISBLK (mode))  return "a block device";
            if (S_ISSOCK (mode)) return "a socket";
            if (S_ISDIR (mode))  return "a folder";
            return "of another kind";
        }

        juce::String notRegular (mode_t mode)
        {
            return juce::String ("not a regular file (") + kindOf (mode) + ")";
        }

        /** One line per name (a listing and a read of the same name included). */
        void logSkipped (const juce::File& file, mode_t mode)
        {
            const auto path = file.getFullPathName();

            switch (skippedNames.lineFor (path.toStdString()))
            {
                case LogOncePerName::Line::name:
                    debugLog ("Skipped %s: %s", path.toRawUTF8(), notRegular (mode).toRawUTF8());
                    break;
                case LogOncePerName::Line::quietFromNowOn:
                    debugLog ("Further files that are not regular files are skipped without a log line");
                    break;
                case LogOncePerName::Line::none:
                    break;
            }
        }

        void refuse (juce::String* reason, const juce::String& text)
        {
            if (reason != nullptr)
                *reason = text;
        }

        const char* failureOf (int error)
        {
            return error == ENOENT || error == ENOTDIR ? "no such file" : "unreadable";
        }

        // Owns one descriptor and closes it at the end of its scope unless released. Copying is
        // barred because two owners would close the same number twice, and the second close could
        // hit a file opened since. release leaves -1, which the destructor passes over.
        struct Descriptor
        {
            explicit Descriptor (int d) : fd (d) {}
            ~Descriptor() { if (fd >= 0) ::close (fd); }
            Descriptor (const Descriptor&) = delete;
            Descriptor& operator= (const Descriptor&) = delete;

            int release() { return std::exchange (fd, -1); }

            int fd;
        };

        /** A descriptor open for reading on a regular file, or -1 with the reason. info is
            what the open file says of itself. */
        int openRegular (const juce::File& file, struct stat& info, juce::String* reason)
        {
            if (reason != nullptr)
                reason->clear();

            const auto path = file.getFullPathName();

            if (path.isEmpty())
            {
                refuse (reason, "no such file");
                return -1;
            }

            // Asked by path before opening, since merely opening a pipe or a device can wait or
            // have an effect. stat follows links, so a link to a regular file is accepted.
            if (::stat (path.toRawUTF8(), &info) != 0)
            {
                refuse (reason, failureOf (errno));
                return -1;
            }

            if (! S_ISREG (info.st_mode))
            {
                logSkipped (file, info.st_mode);
                refuse (reason, notRegular (info.st_mode));
                return -1;
            }

            int fd = -1;

            // The path may name something else by now: O_NONBLOCK keeps the opening of a pipe from
            // waiting for a writer, and O_NOCTTY keeps a terminal from becoming the controlling
            // one. O_CLOEXEC closes the descriptor in programs started with exec. A signal can
            // interrupt the call, hence the repeat.
            do
                fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            while (fd < 0 && errno == EINTR);

            if (fd < 0)
            {
                refuse (reason, failureOf (errno));
                return -1;
            }

            Descriptor opened (fd);

            // Unlike the path, the descriptor stays with one file, so this answer holds for the
            // reads that follow. It also replaces what the first stat put into info.
            if (::fstat (fd, &info) != 0)
            {
                refuse (reason, "unreadable");
                return -1;
            }

            if (! S_ISREG (info.st_mode))
            {
                logSkipped (file, info.st_mode);
                refuse (reason, notRegular (info.st_mode));
                return -1;
            }

            // Reads of a regular file wait for the disk as any other read does.
            const auto flags = ::fcntl (fd, F_GETFL);

            if (flags == -1 || ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
            {
                refuse (reason, "unreadable");
                return -1;
            }

            return opened.release();
        }

        /** The library's file stream, on a descriptor already checked. */
        class DescriptorStream final : public juce::InputStream
        {
        public:
            explicit DescriptorStream (int descriptor) : fd (descriptor) {}

            juce::int64 getTotalLength() override
            {
                // Asked anew at each call, so growth of the file is seen. On failure the length is
                // -1, which makes isExhausted true.
                struct stat info {};
                return ::fstat (fd.fd, &info) == 0 ? (juce::int64) info.st_size : -1;
            }

            bool isExhausted() override { return position >= getTotalLength(); }

            int read (void* destination, int maxBytesToRead) override
            {
                if (maxBytesToRead <= 0)
                    return 0;

                ssize_t got = -1;

                // pread takes the position as an argument and leaves the descriptor's own offset
                // alone, so position is the one place to keep right.
                do
                    got = ::pread (fd.fd, destination, (size_t) maxBytesToRead, (off_t) position);
                while (got < 0 && errno == EINTR);

                if (got <= 0)
                    return 0;

                position += got;
                return (int) got;
            }

            juce::int64 getPosition() override { return position; }

            bool setPosition (juce::int64 newPosition) override
            {
                position = juce::jmax ((juce::int64) 0, newPosition);
                return true;
            }

        private:
            Descriptor fd;
            juce::int64 position = 0;
        };
    }

    std::unique_ptr<juce::InputStream> open (const juce::File& file, juce::String* reason)
    {
        struct stat info {};
        return open (file, info, reason);
    }

    std::unique_ptr<juce::InputStream> open (const juce::File& file, struct stat& info, juce::String* reason)
    {
        const auto fd = openRegular (file, info, reason);
        return fd < 0 ? nullptr : std::make_unique<DescriptorStream> (fd);
    }

    bool read (const juce::File& file, juce::MemoryBlock& bytes, size_t maxBytes, juce::String* reason)
    {
        // Emptied first and filled by the swap at the end, so a failure leaves bytes empty, not
        // half filled.
        bytes.reset();
        struct stat info {};
        Descriptor opened (openRegular (file, info, reason));

        if (opened.fd < 0)
            return false;

        const auto tooLarge = [&]
        {
            refuse (reason, "larger than " + juce::String ((juce::uint64) maxBytes) + " bytes");
            return false;
        };

        if ((juce::uint64) info.st_size > (juce::uint64) maxBytes)
            return tooLarge();

        // One byte more than it says it holds, to see a file that grew meanwhile.
        juce::MemoryBlock data ((size_t) info.st_size + 1);
        size_t used = 0;

        for (;;)
        {
            // A full buffer has to grow before the next read: a request for 0 bytes would return 0
            // and pass for the end of the file. One byte above the limit is enough to show that
            // the file is too large: with maxBytes 100, a file of 100 bytes that grew fills all
            // 101 and is refused.
            if (used == data.getSize())
            {
                if (used > maxBytes)
                    return tooLarge();

                data.setSize (juce::jmin (maxBytes + 1, used + growthStep));
            }

            const auto got = ::read (opened.fd, static_cast<char*> (data.getData()) + used, data.getSize() - used);

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
            {
                refuse (reason, "unreadable");
                return false;
            }

            if (got == 0)
                break;

            used += (size_t) got;
        }

        if (used > maxBytes)
            return tooLarge();

        // Drops the spare byte, and more if the file shrank meanwhile.
        data.setSize (used);
        bytes.swapWith (data);
        return true;
    }

    bool isListable (const juce::File& entry, const struct stat& info)
    {
        if (S_ISREG (info.st_mode) || S_ISDIR (info.st_mode))
            return true;

        logSkipped (entry, info.st_mode);
        return false;
    }

    bool isListable (const juce::File& entry)
    {
        struct stat info {};
        // stat runs first, so info is filled when the other isListable looks at it. An entry on
        // which stat fails, such as a link to nothing, counts as listable.
        return ::stat (entry.getFullPathName().toRawUTF8(), &info) != 0 || isListable (entry, info);
    }
}
