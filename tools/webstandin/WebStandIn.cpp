/*
 * Runs an HTTP server on the loopback address in a background thread and answers GET requests from
 * fixtures, canned replies and a filled update list. One handler logs the request, picks the
 * source by path and hands the content to a common sender, which applies the fault set for that
 * path. The log, faults, replies and accounts are shared between the server's threads and the
 * caller under one mutex, so they can be changed while it runs. Stopping raises a flag that long
 * transfers poll, then joins the thread.
 */
#include "WebStandIn.h"

#include "StandInQuery.h"
#include "UpdateListFiller.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace
{
    constexpr size_t servedBlockSize = 65536;
    // The cast comes first so that the product, 10737418240, is not computed in int, which it
    // would overflow.
    constexpr size_t endlessAnnouncedBytes = (size_t) 10 * 1024 * 1024 * 1024;
    constexpr int pauseStepMs = 20;
    constexpr const char* servicePath = "/modules/riDodudare/";

    juce::String pathOf (const juce::String& target)
    {
        return target.upToFirstOccurrenceOf ("?", false, false);
    }
}

struct WebStandIn::Impl
{
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping { false };

    mutable std::mutex lock;   // guards everything below
    juce::StringArray requestLog;
    std::map<juce::String, Fault> faults;
    std::map<juce::String, juce::String> apiReplies;
    std::map<juce::String, juce::String> accounts;

    // Sleeps in short steps so that stop() need not wait out a long delay. The time is rounded up
    // to whole steps: 50 ms takes three steps, 60 ms.
    void pause (int milliseconds) const
    {
        for (int waited = 0; waited < milliseconds && ! stopping; waited += pauseStepMs)
            std::this_thread::sleep_for (std::chrono::milliseconds (pauseStepMs));
    }

    // Returns a copy, so the lock is not held during a transfer. Paths are compared as received,
    // before percent-decoding, so a fault on a name with a space must be set with "%20".
    Fault faultFor (const juce::String& path) const
    {
        const std::lock_guard<std::mutex> g (lock);
        auto it = faults.find (path);
        return it != faults.end() ? it->second : Fault {};
    }

    /** Sends body (or the file) with the path's fault applied. */
    void send (httplib::Response& res, const juce::String& path, std::shared_ptr<std::string> body,
               const juce::File& file, const char* type)
    {
        const auto fault = faultFor (path);

        if (fault.kind == FaultKind::notFound)
        {
            res.status = 404;
            res.set_content ("Not Found", "text/plain");
            return;
        }

        if (fault.kind == FaultKind::zeroLength)
        {
            res.set_content ("", type);
            return;
        }

        if (fault.kind == FaultKind::endless)
        {
            res.set_content_provider (endlessAnnouncedBytes, type, [this] (size_t, size_t length, httplib::DataSink& sink)
            {
                static const std::string block (servedBlockSize, ' ');
                return ! stopping && sink.write (block.data(), std::min (length, block.size()));
            });
            return;
        }

        const auto size = body != nullptr ? body->size() : (size_t) file.getSize();
        // The provider runs after send() has returned, so it shares ownership of the stream and
        // the body through its captures.
        auto stream = body == nullptr ? std::make_shared<std::ifstream> (file.getFullPathName().toStdString(), std::ios::binary)
                                      : nullptr;

        // Reads the bytes at offset into the sink; the fault decides how many and when.
        auto provide = [this, body, stream, size, fault] (size_t offset, size_t length, httplib::DataSink& sink) -> bool
        {
            const auto half = size / 2;

            // For 1001 bytes half is 500: the first call sends 500, the next arrives at offset 500
            // and fails, which closes the connection short of the announced length.
            if (fault.kind == FaultKind::truncated && offset >= half)
                return false;

            // The headers are already out when the provider is first called; testing for offset 0
            // makes the pause happen once, not before each block.
            if (fault.kind == FaultKind::slow && offset == 0)
                pause (fault.delayMs);

            if (stopping)
                return false;

            // Capping the count at one block makes the server come back for the rest, so stopping
            // is looked at between blocks.
            auto count = std::min ({ length, servedBlockSize, size - offset });

            if (fault.kind == FaultKind::truncated && offset < half)
                count = std::min (count, half - offset);

            if (body != nullptr)
                return sink.write (body->data() + offset, count);

            std::string buffer (count, '\0');
            stream->seekg ((std::streamoff) offset);
            stream->read (buffer.data(), (std::streamsize) count);
            return sink.write (buffer.data(), count);
        };

        // With no bytes to provide, the reply is plainly empty; truncated, slow and chunked
        // therefore change nothing for empty content.
        if (size == 0)
        {
            res.set_content ("", type);
            return;
        }

        if (fault.kind == FaultKind::chunked)
        {
            res.set_chunked_content_provider (type, [provide, size] (size_t offset, httplib::DataSink& sink)
            {
                // Without an announced length, only done() marks the end. 100000 bytes go out as
                // 65536 and 34464, and the third call, at offset 100000, finishes.
                if (offset >= size)
                {
                    sink.done();
                    return true;
                }

                return provide (offset, size - offset, sink);
            });
            return;
        }

        res.set_content_provider (size, type, provide);
    }
};

WebStandIn::WebStandIn (const juce::File& rootFolder, const juce::File& privateKeyFile)
    : root (rootFolder), impl (std::make_unique<Impl>())
{
    privateKeyFile.loadFileAsData (privateKey);

    // The password is all that follows the first tab, so it may hold tabs itself. Lines without a
    // tab are skipped, and a repeated login keeps its last password.
    for (const auto& line : juce::StringArray::fromLines (root.getChildFile ("accounts.txt").loadFileAsString()))
        if (line.containsChar ('\t'))
            addAccount (line.upToFirstOccurrenceOf ("\t", false, false), line.fromFirstOccurrenceOf ("\t", false, false));
}

WebStandIn::~WebStandIn()
{
    // The thread must be joined before impl goes, as destroying a joinable std::thread ends the
    // program.
    stop();
}

juce::String WebStandIn::getBaseUrl() const
{
    return "http://127.0.0.1:" + juce::String (port) + "/";
}

bool WebStandIn::start (int wantedPort)
{
    auto& server = impl->server;

    server.Get (".*", [this] (const httplib::Request& req, httplib::Response& res)
    {
        const auto target = juce::String::fromUTF8 (req.target.data(), (int) req.target.size());

        {
            // The scope ends before the reply is built: apiReply and send take this same
            // non-recursive lock and would deadlock.
            const std::lock_guard<std::mutex> g (impl->lock);
            impl->requestLog.add (juce::String (req.method) + " " + target + " " + juce::String (req.version));
        }

        const auto path = pathOf (target);
        const auto query = StandInQuery::parse (target);

        if (path == juce::String (servicePath) + "api.php")
        {
            const auto reply = std::make_shared<std::string> (apiReply (query).toStdString());
            impl->send (res, path, reply, {}, "text/plain");
            return;
        }

        if (path == juce::String (servicePath) + "update.php")
        {
            // Filled anew for each request, so a changed fixture shows in the next reply.
            const auto list = UpdateListFiller::fill (root.getChildFile ("update.xml"), root.getChildFile ("veldmark_data/rmp"));

            if (list.isEmpty())
            {
                res.status = 404;
                return;
            }

            impl->send (res, path, std::make_shared<std::string> (list.toStdString()), {}, "text/xml");
            return;
        }

        // Decoding comes after the query is cut off, so an encoded "?" stays in the name, and
        // before resolve, so encoded dots and slashes are checked too.
        const auto file = resolve (StandInQuery::percentDecode (path));

        // This comes before send(), so a fault set on a path without a file has no effect.
        if (file == juce::File() || ! file.existsAsFile())
        {
            res.status = 404;
            res.set_content ("Not Found", "text/plain");
            return;
        }

        impl->send (res, path, nullptr, file, "application/octet-stream");
    });

    // A port another stand-in holds is refused, not shared: shared, each would answer some of
    // the requests.
    server.set_socket_options ([] (socket_t sock)
    {
        int yes = 1;
        ::setsockopt (sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*> (&yes), sizeof (yes));
    });

    // Binding here, not in the thread, lets start() report failure and makes the chosen port known
    // before it returns.
    port = wantedPort > 0 ? (server.bind_to_port ("127.0.0.1", wantedPort) ? wantedPort : -1)
                          : server.bind_to_any_port ("127.0.0.1");

    if (port <= 0)
        return false;

    impl->thread = std::thread ([this] { impl->server.listen_after_bind(); });

    // The socket already listens; waiting for the accept loop keeps stop() from racing it.
    for (int waited = 0; ! impl->server.is_running() && waited < 2000; waited += 5)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    return true;
}

void WebStandIn::stop()
{
    // Raised before the join, because an endless or slow reply would otherwise keep the server
    // thread busy. Calling stop() again is harmless, as the thread is then no longer joinable.
    impl->stopping = true;
    impl->server.stop();

    if (impl->thread.joinable())
        impl->thread.join();
}

// A reply fixed by setApiReply wins over everything, the login check included. Next come the
// refusals for a login that is not accepted, and last the fixture named after opt.
juce::String WebStandIn::apiReply (const std::vector<std::pair<juce::String, juce::String>>& query)
{
    const auto opt = StandInQuery::value (query, "opt");

    {
        const std::lock_guard<std::mutex> g (impl->lock);
        auto it = impl->apiReplies.find (opt);

        if (it != impl->apiReplies.end())
            return it->second;
    }

    const auto login = StandInQuery::value (query, "login");
    bool accepted = false;

    if (const auto password = decryptPwdR (StandInQuery::value (query, "pwdR")))
    {
        const std::lock_guard<std::mutex> g (impl->lock);
        auto it = impl->accounts.find (login);
        accepted = it != impl->accounts.end() && it->second == *password;
    }

    if (opt == "iul")
        return accepted ? "true" : "false";

    if ((opt == "lic" || opt == "glct") && ! accepted)
        return "false";

    if (opt == "vote" && ! accepted)
        return "-1";

    // opt becomes a file name below, so separators and dots are kept out. The empty test is needed
    // because containsOnly accepts an empty string.
    if (! opt.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789") || opt.isEmpty())
        return {};

    for (auto extension : { ".xml", ".txt" })
    {
        const auto file = root.getChildFile ("api").getChildFile (opt + extension);

        if (file.existsAsFile())
            return file.loadFileAsString();
    }

    // An option without a fixture gets an empty reply, not a 404.
    return {};
}

juce::StringArray WebStandIn::getRequestLog() const
{
    const std::lock_guard<std::mutex> g (impl->lock);
    return impl->requestLog;
}

juce::StringArray WebStandIn::getRequestedPaths() const
{
    juce::StringArray paths;

    // Cutting at the first and last space leaves the target whole even if it contains spaces: "GET
    // /a?x=1 HTTP/1.1" gives "/a?x=1", then "/a".
    for (const auto& line : getRequestLog())
        paths.add (pathOf (line.fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false)));

    return paths;
}

void WebStandIn::clearRequestLog()
{
    const std::lock_guard<std::mutex> g (impl->lock);
    impl->requestLog.clear();
}

// Replaces an earlier fault of the same path. A reply already under way keeps the copy it took.
void WebStandIn::setFault (const juce::String& path, Fault fault)
{
    const std::lock_guard<std::mutex> g (impl->lock);
    impl->faults[path] = fault;
}

void WebStandIn::clearFaults()
{
    const std::lock_guard<std::mutex> g (impl->lock);
    impl->faults.clear();
}

void WebStandIn::setApiReply (const juce::String& opt, const juce::String& text)
{
    const std::lock_guard<std::mutex> g (impl->lock);
    impl->apiReplies[opt] = text;
}

void WebStandIn::addAccount (const juce::String& login, const juce::String& password)
{
    const std::lock_guard<std::mutex> g (impl->lock);
    impl->accounts[login] = password;
}

std::optional<juce::String> WebStandIn::decryptPwdR (const juce::String& hex) const
{
    constexpr size_t blockBytes = 64;
    juce::MemoryBlock encrypted;

    // The value must be whole 64-byte blocks in lowercase hex, so 256 digits make two blocks. This
    // is checked first because loadFromHexString skips characters that are not hex digits.
    if (hex.isEmpty() || hex.length() % (int) (blockBytes * 2) != 0
        || ! hex.containsOnly ("0123456789abcdef"))
        return std::nullopt;

    encrypted.loadFromHexString (hex);
    // d2i_PrivateKey moves the pointer it is given, so it gets a local one.
    const auto* keyBytes = static_cast<const unsigned char*> (privateKey.getData());
    auto* key = d2i_PrivateKey (EVP_PKEY_RSA, nullptr, &keyBytes, (long) privateKey.getSize());

    if (key == nullptr)
        return std::nullopt;

    std::string plain;
    bool ok = true;

    for (size_t offset = 0; ok && offset < encrypted.getSize(); offset += blockBytes)
    {
        auto* context = EVP_PKEY_CTX_new (key, nullptr);
        unsigned char out[blockBytes];
        // Holds the buffer's capacity on the way in and the decrypted length on the way out, so it
        // is set afresh for each block.
        size_t outLength = sizeof (out);
        ok = context != nullptr && EVP_PKEY_decrypt_init (context) > 0
             && EVP_PKEY_CTX_set_rsa_padding (context, RSA_PKCS1_PADDING) > 0
             && EVP_PKEY_decrypt (context, out, &outLength,
                                  static_cast<const unsigned char*> (encrypted.getData()) + offset, blockBytes) > 0;

        if (ok)
            plain.append (reinterpret_cast<const char*> (out), outLength);

        EVP_PKEY_CTX_free (context);
    }

    // Freed ahead of the test so that both ways out release the key.
    EVP_PKEY_free (key);

    if (! ok)
        return std::nullopt;

    // Decoded only once the blocks are joined, as a multi-byte character may be split between two
    // of them.
    return juce::String::fromUTF8 (plain.data(), (int) plain.size());
}

juce::String WebStandIn::fileSums (const juce::File& file)
{
    return UpdateListFiller::fileSums (file);
}

juce::File WebStandIn::resolve (const juce::String& decodedPath) const
{
    // Every segment must be a plain name: no "..", ".", empty segments or control characters.
    const auto segments = juce::StringArray::fromTokens (decodedPath.trimCharactersAtStart ("/"), "/", {});

    if (segments.isEmpty())
        return {};

    auto file = root;

    for (const auto& segment : segments)
    {
        if (segment.isEmpty() || segment == "." || segment == ".." || segment.containsChar ('\\'))
            return {};

        for (auto p = segment.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p < 32)
                return {};

        file = file.getChildFile (segment);
    }

    // getChildFile takes an absolute path as it stands, so a segment that counts as one would
    // replace the root; this catches that.
    return file.isAChildOf (root) ? file : juce::File();
}
