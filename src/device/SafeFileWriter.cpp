#include "device/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFileWriter
{
    namespace
    {
        bool writeThroughTemporary (const juce::File& target, const void* data, size_t size, bool ownerOnly)
        {
            juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

            if (ownerOnly)
            {
                // Created with its final mode, so the text is never readable by others, even briefly.
                const auto fd = ::open (temp.getFile().getFullPathName().toRawUTF8(),
                                        O_CREAT | O_EXCL | O_WRONLY, S_IRUSR | S_IWUSR);

                if (fd < 0)
                    return false;

                ::close (fd);
            }

            {
                juce::FileOutputStream out (temp.getFile());

                if (! out.openedOk() || ! out.write (data, size))
                    return false;

                // Synced to the disk before the rename (the stream's flush ends in fsync): the
                // target is never replaced by a file whose bytes are not there yet.
                out.flush();

                if (out.getStatus().failed())
                    return false;
            }

            // A short write (a full disk, a size limit) is not always reported as an error.
            if (temp.getFile().getSize() != (juce::int64) size)
                return false;

            return temp.overwriteTargetFileWithTemporary();
        }
    }

    bool write (const juce::File& target, const void* data, size_t size)
    {
        return writeThroughTemporary (target, data, size, false);
    }

    bool write (const juce::File& target, const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        return write (target, utf8.data(), utf8.size());
    }

    bool writeOwnerOnly (const juce::File& target, const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        return writeThroughTemporary (target, utf8.data(), utf8.size(), true);
    }
}
