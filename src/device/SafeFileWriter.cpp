#include "device/SafeFileWriter.h"

namespace SafeFileWriter
{
    bool write (const juce::File& target, const void* data, size_t size)
    {
        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

        {
            juce::FileOutputStream out (temp.getFile());

            if (! out.openedOk() || ! out.write (data, size))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        // A short write (a full disk, a size limit) is not always reported as an error.
        if (temp.getFile().getSize() != (juce::int64) size)
            return false;

        return temp.overwriteTargetFileWithTemporary();
    }

    bool write (const juce::File& target, const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        return write (target, utf8.data(), utf8.size());
    }
}
