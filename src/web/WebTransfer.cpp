#include "web/WebTransfer.h"

#include "device/Log.h"
#include "files/FolderListing.h"
#include "web/WebRequest.h"

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace WebTransfer
{
    namespace
    {
        constexpr long lowSpeedLimitBytes = 100;
        // Fewer, larger hand-overs from libcurl: its default of 16 kB costs a call and a write per block.
        constexpr long receiveBufferBytes = 512 * 1024;
        constexpr const char* partialSuffix = ".part";

        /** Where a redirect may lead: never from a secure address to one in the clear. */
        const char* redirectProtocolsFor (const std::string& address)
        {
            return juce::String (address).startsWithIgnoreCase ("https:") ? "https" : "http,https";
        }

        void initialiseCurlOnce()
        {
            static std::once_flag once;
            std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
        }

        /** One GET carried out on the calling thread; its exit signal cancels it. */
        class Transfer : private juce::Thread::Listener
        {
        public:
            Transfer (juce::OutputStream& destination, juce::int64 maxBytes, const Progress& progressToReport)
                : out (destination), progress (progressToReport), owner (juce::Thread::getCurrentThread()),
                  limit (maxBytes)
            {
                if (owner != nullptr)
                    owner->addListener (this);
            }

            ~Transfer() override
            {
                // Removed under the thread's listener lock: no signal reaches a finished transfer.
                if (owner != nullptr)
                    owner->removeListener (this);
            }

            Result perform (const juce::URL& url)
            {
                Result result;

                // A stop asked before the listener was registered is seen here.
                if (owner != nullptr && owner->threadShouldExit())
                    return result;

                initialiseCurlOnce();
                auto* handle = curl_easy_init();

                if (handle == nullptr)
                    return result;

                curl = handle;
                const auto address = url.toString (true).toStdString();
                const auto timeoutMs = (long) WebRequest::getTimeoutMs();
                curl_easy_setopt (curl, CURLOPT_URL, address.c_str());
                curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
                curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 1L);
                curl_easy_setopt (curl, CURLOPT_MAXREDIRS, (long) WebRequest::maxRedirects);
                curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocolsFor (address));
                curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
                // A reply that stalls (less than 100 bytes a second) for the time-out ends.
                curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, lowSpeedLimitBytes);
                curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, juce::jmax (1L, (timeoutMs + 999) / 1000));
                curl_easy_setopt (curl, CURLOPT_BUFFERSIZE, receiveBufferBytes);
                curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
                curl_easy_setopt (curl, CURLOPT_WRITEDATA, this);
                curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
                curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
                curl_easy_setopt (curl, CURLOPT_XFERINFODATA, this);

                const auto code = curl_easy_perform (curl);
                long status = 0;
                curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status);
                curl_off_t announced = -1;
                curl_easy_getinfo (curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
                curl_easy_cleanup (curl);
                curl = nullptr;

                const bool statusOk = status >= 200 && status < 300;
                result.received = received;
                result.total = started ? total : (juce::int64) announced;

                if (! statusOk || (! started && code != CURLE_OK))
                    result.outcome = Outcome::noStream;
                else if (writeFailed)
                    result.outcome = Outcome::cannotOpen;
                else if (overLimit)
                    result.outcome = Outcome::tooLarge;
                else if (! started)
                    result.outcome = Outcome::emptyReply;
                else if (stopped || cancelled || code != CURLE_OK || (total >= 0 && received != total))
                    result.outcome = Outcome::incomplete;
                else
                    result.outcome = Outcome::complete;

                return result;
            }

        private:
            void exitSignalSent() override { cancelled = true; }

            bool stopRequested()
            {
                if (cancelled || (progress.shouldStop != nullptr && progress.shouldStop()))
                    stopped = true;

                return stopped;
            }

            static size_t onWrite (char* data, size_t size, size_t count, void* user)
            {
                auto& self = *static_cast<Transfer*> (user);
                const auto bytes = size * count;

                if (! self.started)
                {
                    self.started = true;
                    long status = 0;
                    curl_easy_getinfo (self.curl, CURLINFO_RESPONSE_CODE, &status);
                    curl_off_t length = -1;
                    curl_easy_getinfo (self.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                    self.total = (juce::int64) length;

                    // An error page is no reply: nothing of it is written.
                    if (status < 200 || status >= 300)
                        return 0;
                }

                if (self.stopRequested())
                    return 0;

                // Refused as soon as the announced length or the bytes themselves pass the limit.
                if (self.total > self.limit || (juce::int64) bytes > self.limit - self.received)
                {
                    self.overLimit = true;
                    return 0;
                }

                if (! self.out.write (data, bytes))
                {
                    self.writeFailed = true;
                    return 0;
                }

                if (self.progress.onData != nullptr)
                    self.progress.onData (data, bytes);

                self.received += (juce::int64) bytes;

                if (self.progress.onBlock != nullptr)
                    self.progress.onBlock (self.received, self.total);

                return bytes;
            }

            static int onProgress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
            {
                return static_cast<Transfer*> (user)->stopRequested() ? 1 : 0;
            }

            juce::OutputStream& out;
            const Progress& progress;
            juce::Thread* owner = nullptr;
            const juce::int64 limit;
            CURL* curl = nullptr;
            std::atomic<bool> cancelled { false };
            bool stopped = false, started = false, writeFailed = false, overLimit = false;
            juce::int64 received = 0, total = -1;
        };
    }

    Result toFile (const juce::URL& url, const juce::File& target, juce::int64 maxBytes, const Progress& progress,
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

        if (target.isDirectory())
        {
            result.outcome = Outcome::cannotOpen;
            return result;
        }

        if ((target.exists() && ! target.hasWriteAccess()) || ! folder.hasWriteAccess())
        {
            result.outcome = Outcome::notWritable;
            return result;
        }

        // Hidden, and named apart from every kind of file the program looks for: a download cut
        // short by the end of the process leaves nothing a later scan of the folder (a firmware
        // package's "*.kfu", say) would take for a whole file. What such a download left under
        // this name goes first: the stream would append to it.
        const auto partial = partialFileFor (target);

        if (partial.exists() && ! partial.deleteFile())
        {
            result.outcome = Outcome::cannotOpen;
            return result;
        }

        juce::TemporaryFile temp (target, partial);

        {
            juce::FileOutputStream out (temp.getFile(), blockSize);

            if (! out.openedOk())
            {
                result.outcome = Outcome::cannotOpen;
                return result;
            }

            result = Transfer (out, maxBytes, progress).perform (url);
            // Written out and synced to the disk (the stream's flush ends in fsync) before the
            // rename: the target is never replaced by a file whose bytes are not there yet.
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

    juce::File partialFileFor (const juce::File& target)
    {
        return target.getSiblingFile ("." + target.getFileName() + partialSuffix);
    }

    int removePartialFiles (const juce::File& folder)
    {
        int removed = 0;

        for (const auto& entry : FolderListing::list (folder, juce::File::findFiles))
        {
            const auto name = entry.file.getFileName();

            // The names partialFileFor gives, and numbered ones (".NAME2.part") from before it did.
            if (name.length() > (int) std::strlen (partialSuffix) + 1 && name.startsWithChar ('.')
                && name.endsWith (partialSuffix) && entry.file.deleteFile())
                ++removed;
        }

        if (removed > 0)
            debugLog ("Removed %d partial download(s) from %s", removed, folder.getFullPathName().toRawUTF8());

        return removed;
    }

    Result toMemory (const juce::URL& url, juce::MemoryBlock& block, juce::int64 maxBytes, const Progress& progress)
    {
        juce::MemoryBlock received;
        Result result;

        {
            juce::MemoryOutputStream out (received, false);
            result = Transfer (out, maxBytes, progress).perform (url);
        }

        if (result.ok())
            block.swapWith (received);

        return result;
    }
}
