#include "web/WebTestSupport.h"

#include "support/WithinBound.h"

#include "web/UrlEncoding.h"
#include "web/WebTransfer.h"

TEST (UrlEncoding, PassesUnreservedAndEncodesEveryOtherByte)
{
    struct Case { const char* text; const char* encoded; };
    // Letters, digits and "-._~" pass unchanged. A space becomes %20 rather than "+", and the hex
    // digits are upper case.
    const Case cases[] = {
        { "me+shop@example.com", "me%2Bshop%40example.com" },
        { "a&b=c#d e", "a%26b%3Dc%23d%20e" },
        { "AZaz09-._~", "AZaz09-._~" },
        { "*!'()/?%", "%2A%21%27%28%29%2F%3F%25" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UrlEncoding::encode (c.text), juce::String (c.encoded)) << c.text;

    // Encoding works on UTF-8 bytes, not on characters, so this single letter becomes two escapes.
    EXPECT_EQ (UrlEncoding::encode (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"))), "%C3%A9");
}

TEST (UrlEncoding, OnlySafeServerNamesBecomeFileNames)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("names");

    // Two dots inside a name are no step to the parent folder, and a "~" after the first character
    // has no special meaning, so these names pass.
    for (const auto* name : { "Vanta_3_25.kfu", "Zeta 4x12", "a..b", "a~b" })
    {
        EXPECT_TRUE (UrlEncoding::isSafeFileName (name)) << name;
        EXPECT_EQ (UrlEncoding::fileInFolder (folder, name), folder.getChildFile (name)) << name;
    }

    // A leading "~" would be taken for a path from a home folder.
    for (const auto* name : { "", ".", "..", "a/b", "..\\x", "bad\nname", "tab\tname", "~", "~x", "~root" })
    {
        EXPECT_FALSE (UrlEncoding::isSafeFileName (name)) << name;
        // A refused name gives an empty juce::File, not the folder itself, so a caller can tell
        // the refusal from a usable path.
        EXPECT_EQ (UrlEncoding::fileInFolder (folder, name), juce::File()) << name;
    }

    // The query is cut off before the last segment is taken. An address ending in a slash gives an
    // empty name, which isSafeFileName refuses in turn.
    EXPECT_EQ (UrlEncoding::lastPathSegment ("http://h/x/firmware/Vanta.kfu?x=1"), "Vanta.kfu");
    EXPECT_EQ (UrlEncoding::lastPathSegment ("http://h/x/firmware/"), "");
}

using WebRequestTests = StandInFixture;

TEST_F (WebRequestTests, ValuesArriveAsSentAndKeysKeepTheirOrder)
{
    struct Case { const char* login; const char* expectedValue; };
    const Case cases[] = {
        { "me+shop@example.com", "me%2Bshop%40example.com" },
        { "", "" },
        { "Big Name #2 & co=x", "Big%20Name%20%232%20%26%20co%3Dx" },
    };

    for (const auto& c : cases)
    {
        // Clearing the log for each case leaves just this request in it, so the count of 1 and
        // index 0 below are about the current login.
        standIn->clearRequestLog();
        // The address already has a query, so the parameters follow with "&" in the order of the
        // calls. An empty login still sends its key, as "login=".
        WebRequest (base() + "modules/riDodudare/api.php?device=remote&ver=3.2.0.0")
            .withParameter ("opt", "ti")
            .withParameter ("login", c.login)
            .readText();

        ASSERT_EQ (targets().size(), 1);
        EXPECT_EQ (targets()[0], "/modules/riDodudare/api.php?device=remote&ver=3.2.0.0&opt=ti&login="
                                     + juce::String (c.expectedValue));
    }
}

TEST_F (WebRequestTests, TextRepliesAndTheirFailures)
{
    const auto address = base() + "modules/riDodudare/api.php?device=remote&opt=ti";
    EXPECT_EQ (WebRequest (address).readText(), "test OK");

    // Faults are set by path without the query, and a later one for the same path replaces the
    // earlier one. The text of an error page must not be taken for an answer.
    standIn->setFault ("/modules/riDodudare/api.php", { WebStandIn::FaultKind::notFound });
    EXPECT_EQ (WebRequest (address).readText(), "");

    standIn->setFault ("/modules/riDodudare/api.php", { WebStandIn::FaultKind::chunked });
    EXPECT_EQ (WebRequest (address).readText(), "test OK");

    // Stopping comes last because the checks above need the server; a server that cannot be
    // reached also reads as empty text.
    standIn->stop();
    EXPECT_EQ (WebRequest (address).readText(), "");
}

TEST_F (WebRequestTests, AStalledReplyEndsAtTheTimeOut)
{
    standIn->setFault ("/veldmark_data/rmp/firmware/Vanta_3_25.kfu", { WebStandIn::FaultKind::slow, 20000 });
    const auto started = juce::Time::getMillisecondCounter();
    juce::MemoryBlock block;
    const auto result = WebTransfer::toMemory (WebRequest (base() + "veldmark_data/rmp/firmware/Vanta_3_25.kfu").getUrl(),
                                               block, WebRequest::maxReplyBytes, {});

    EXPECT_FALSE (result.ok());
    // Bytes that came in before the time-out must not be left behind as if they were the reply.
    EXPECT_TRUE (block.isEmpty());
    // The counter is an unsigned 32-bit value, so the difference stays right even if it wraps
    // round during the test.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 15000u);
}

TEST_F (WebRequestTests, AnAnswerPastItsLimitIsNoAnswer)
{
    struct Case
    {
        const char* label;
        juce::int64 size;
        WebStandIn::FaultKind fault;
        bool whole;
    };

    using F = WebStandIn::FaultKind;
    constexpr auto limit = WebRequest::maxReplyBytes;
    // The limit is inclusive: exactly maxReplyBytes arrives whole, and one byte more gives nothing
    // instead of a shortened text. Without an announced length the excess shows only while
    // reading. The endless case needs just a one-byte file, as its length comes from the fault.
    const Case cases[] = {
        { "at its limit", limit, F::none, true },
        { "a byte past its limit", limit + 1, F::none, false },
        { "past its limit, no length announced", limit + 1, F::chunked, false },
        { "10 GB announced, sent without end", 1, F::endless, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::MemoryBlock reply ((size_t) c.size);
        // A MemoryBlock made from a size alone is not initialised. Filling it with a one-byte
        // character makes the text's length equal the file's size.
        reply.fillWith ('a');
        ASSERT_TRUE (webRoot().getChildFile ("reply.txt").replaceWithData (reply.getData(), reply.getSize()));
        // Setting F::none for the first case matters as much as the other faults: every case
        // states its own behaviour for the same path.
        standIn->setFault ("/reply.txt", { c.fault });

        // Without a working limit the endless reply would never finish, so the read runs under a
        // bound of its own.
        const auto text = withinBound<juce::String> (c.label, [this] { return WebRequest (base() + "reply.txt").readText(); });
        EXPECT_EQ (text.length(), c.whole ? (int) c.size : 0);
    }
}

TEST_F (WebRequestTests, StoppingTheThreadCancelsAnOpenStream)
{
    standIn->setFault ("/veldmark_data/rmp/firmware/Vanta_3_25.kfu", { WebStandIn::FaultKind::slow, 20000 });
    // This test is about the stop, so it sets the default time-out whatever value was in force
    // before.
    WebRequest::setTimeoutMs (WebRequest::defaultTimeoutMs);

    // Runs the transfer on its own thread, so that stopThread() can interrupt it. The test reads
    // result and block only after stopThread() has returned.
    struct Reader : juce::Thread
    {
        Reader (juce::String a) : juce::Thread ("reader"), address (a) {}
        void run() override
        {
            // Signalled before the transfer begins, so it shows only that the thread is running;
            // the wait on the request log below covers the rest.
            started.signal();
            result = WebTransfer::toMemory (WebRequest (address).getUrl(), block, WebRequest::maxReplyBytes, {});
        }

        juce::String address;
        juce::MemoryBlock block;
        WebTransfer::Result result;
        juce::WaitableEvent started;
    };

    Reader reader (base() + "veldmark_data/rmp/firmware/Vanta_3_25.kfu");
    reader.startThread();
    ASSERT_TRUE (reader.started.wait (5000));

    // Wait until the stand-in has the request, so the stop lands inside the reply.
    for (int i = 0; i < 500 && standIn->getRequestLog().isEmpty(); ++i)
        juce::Thread::sleep (10);

    // A logged request does not yet mean that the client is reading the reply; the pause gives it
    // time to get there.
    juce::Thread::sleep (100);
    // stopThread() returns false when the thread did not end by itself in time, so true shows that
    // the transfer noticed the request to stop.
    EXPECT_TRUE (reader.stopThread (5000));
    EXPECT_FALSE (reader.result.ok());
    EXPECT_TRUE (reader.block.isEmpty());
}

TEST_F (WebRequestTests, TheStandInServesNothingOutsideItsRoot)
{
    // The file lies right beside the web root, so one step up from the root would reach it and
    // return its text.
    ASSERT_TRUE (webRoot().getSiblingFile ("secret.txt").replaceWithText ("secret"));

    // The dots are percent-encoded, so the path steps upwards only once the server decodes it; the
    // last one hides the slash as well.
    for (const auto* path : { "%2e%2e/secret.txt", "veldmark_data/%2e%2e/%2e%2e/secret.txt", "%2E%2E%2Fsecret.txt" })
        EXPECT_EQ (WebRequest (base() + path).readText(), "") << path;

    // An ordinary file still arrives, so the empty replies above do not come from a server that
    // has stopped answering.
    EXPECT_EQ (WebRequest (base() + "api/ti.txt").readText(), "test OK");
}

TEST_F (WebRequestTests, TheUpdateListAnnouncesTheFilesSizesAndSums)
{
    juce::File file = dataFile ("firmware/tiny.kfu");
    const char bytes[] = { 1, 2, 3 };
    ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes)));
    // The first number is the sum of the bytes, 1 + 2 + 3 = 6; the second adds up the running
    // sums, 1 + 3 + 6 = 10.
    EXPECT_EQ (WebStandIn::fileSums (file), "6;10");

    juce::MemoryBlock allMax (256);
    allMax.fillWith (255);
    ASSERT_TRUE (file.replaceWithData (allMax.getData(), allMax.getSize()));
    // Both sums wrap at 256. The bytes add up to 256 * 255 = 65280, which leaves 0, and the
    // running sums add up to 8388480, which leaves 128.
    EXPECT_EQ (WebStandIn::fileSums (file), "0;128");

    auto list = WebRequest (base() + "modules/riDodudare/update.php?device=remote404").readXml();
    ASSERT_NE (list, nullptr);
    auto* vanta = list->getChildByName ("firmware")->getChildByName ("VantaV3");
    // Size and sums are compared with the file on disk, so replacing that file needs no change
    // here.
    EXPECT_EQ (vanta->getChildElementAllSubText ("filesize", {}), juce::String (dataFile ("firmware/Vanta_3_25.kfu").getSize()));
    EXPECT_EQ (vanta->getChildElementAllSubText ("filechecksum", {}), WebStandIn::fileSums (dataFile ("firmware/Vanta_3_25.kfu")));
}

namespace
{
    /** Answers every request with a redirect to one address. */
    class RedirectServer : private juce::Thread
    {
    public:
        explicit RedirectServer (const juce::String& targetAddress)
            : juce::Thread ("redirect"), target (targetAddress)
        {
            // Port 0 lets the system pick a free port, which getAddress() reads back. Listening
            // has to begin before the thread starts, since run() waits for connections at once.
            listener.createListener (0, "127.0.0.1");
            startThread();
        }

        ~RedirectServer() override
        {
            // The order matters: the flag is set first, then closing the listener ends the wait in
            // run(), which gets a null client and returns. The thread is joined before the members
            // it uses are destroyed.
            signalThreadShouldExit();
            listener.close();
            stopThread (5000);
        }

        juce::String getAddress() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/moved"; }

    private:
        void run() override
        {
            while (! threadShouldExit())
            {
                // The caller owns the returned socket; the unique_ptr closes it at the end of each
                // turn, before the next client is served.
                std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

                if (client == nullptr)
                    return;

                juce::String request;
                char buffer[1024];

                // A request may arrive in several pieces, so reading goes on to the blank line
                // that ends the headers, or until the client stays silent for two seconds or
                // closes.
                while (! request.contains ("\r\n\r\n") && client->waitUntilReady (true, 2000) == 1)
                {
                    const auto n = client->read (buffer, (int) sizeof (buffer), false);

                    if (n <= 0)
                        break;

                    request += juce::String::fromUTF8 (buffer, n);
                }

                // The zero length tells the client that no body follows, so it can go on to the
                // new address without waiting.
                const auto reply = "HTTP/1.1 302 Found\r\nLocation: " + target
                                   + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                client->write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
            }
        }

        juce::String target;
        juce::StreamingSocket listener;
    };
}

TEST_F (WebRequestTests, RedirectsStayWithinTheWebsSchemes)
{
    // Followed within the web's own schemes.
    {
        RedirectServer redirect (base() + "api/ti.txt");
        EXPECT_EQ (WebRequest (redirect.getAddress()).readText(), "test OK");
    }

    // Never handed to another protocol: nothing even connects to its port.
    juce::StreamingSocket trap;
    // The trap listens but never accepts. A connection attempt would stay pending and make the
    // socket ready for reading, which is what the last check looks for once the request is over.
    ASSERT_TRUE (trap.createListener (0, "127.0.0.1"));
    RedirectServer redirect ("ftp://127.0.0.1:" + juce::String (trap.getBoundPort()) + "/reply.xml");
    EXPECT_EQ (WebRequest (redirect.getAddress()).readText(), "");
    EXPECT_NE (trap.waitUntilReady (true, 200), 1) << "the redirect reached the other protocol's port";
}
