#include "web/WebTransfer.h"

#include "web/WebRequest.h"

namespace WebTransfer
{
    namespace
    {
        bool stopRequested (const Progress& progress)
        {
            return progress.shouldStop != nullptr && progress.shouldStop();
        }

        /** Copies the stream into out; the outcome is complete or incomplete. */
        Result copyStream (WebStream& stream, juce::OutputStream& out, const Progress& progress, juce::int64 total)
        {
            Result result;
            result.total = total;
            juce::HeapBlock<char> buffer ((size_t) blockSize);
            bool stopped = false;

            for (;;)
            {
                if (stopRequested (progress))
                {
                    stopped = true;
                    break;
                }

                const auto got = stream.read (buffer.get(), blockSize);

                if (got <= 0)
                    break;

                if (! out.write (buffer.get(), (size_t) got))
                {
                    result.outcome = Outcome::cannotOpen;
                    return result;
                }

                result.received += got;

                if (progress.onBlock != nullptr)
                    progress.onBlock (result.received, total);
            }

            const bool lengthWrong = total >= 0 && result.received != total;
            result.outcome = stopped || stream.wasCancelled() || lengthWrong ? Outcome::incomplete : Outcome::complete;
            return result;
        }
    }

    Result toFile (const juce::URL& url, const juce::File& target, const Progress& progress,
                   const std::function<bool (const juce::File&)>& verify)
    {
        Result result;
        const auto folder = target.getParentDirectory();

        if (! folder.isDirectory() && ! folder.createDirectory())
        {
            result.outcome = folder.exists() || ! folder.getParentDirectory().hasWriteAccess() ? Outcome::notWritable
                                                                                                : Outcome::cannotOpen;
            return result;
        }

        auto stream = WebStream::open (url);

        if (stream == nullptr)
            return result;

        result.total = stream->getTotalLength();

        if (result.total == 0)
        {
            result.outcome = Outcome::emptyReply;
            return result;
        }

        if ((target.exists() && ! target.hasWriteAccess()) || ! folder.hasWriteAccess() || target.isDirectory())
        {
            result.outcome = target.isDirectory() ? Outcome::cannotOpen : Outcome::notWritable;
            return result;
        }

        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

        {
            juce::FileOutputStream out (temp.getFile(), blockSize);

            if (! out.openedOk())
            {
                result.outcome = Outcome::cannotOpen;
                return result;
            }

            const auto total = result.total;
            result = copyStream (*stream, out, progress, total);
            out.flush();

            if (result.ok() && out.getStatus().failed())
                result.outcome = Outcome::cannotOpen;
        }

        if (! result.ok())
            return result;

        if (verify != nullptr && ! verify (temp.getFile()))
        {
            result.outcome = Outcome::notVerified;
            return result;
        }

        if (! temp.overwriteTargetFileWithTemporary())
            result.outcome = Outcome::notRenamed;

        return result;
    }

    Result toMemory (const juce::URL& url, juce::MemoryBlock& block, const Progress& progress)
    {
        Result result;
        auto stream = WebStream::open (url);

        if (stream == nullptr)
            return result;

        result.total = stream->getTotalLength();

        if (result.total == 0)
        {
            result.outcome = Outcome::emptyReply;
            return result;
        }

        juce::MemoryBlock received;

        {
            juce::MemoryOutputStream out (received, false);
            result = copyStream (*stream, out, progress, result.total);
        }

        if (result.ok())
            block.swapWith (received);

        return result;
    }
}
