#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

/** A local stand-in for the maker's web service, on 127.0.0.1 only. It serves the files of
    its root folder by path (never outside it), answers "update.php" from "update.xml" with
    sizes and sums marked "auto" filled from the files, answers "api.php" by its "opt" (the
    account of "iul", "lic", "glct" and "vote" decided by decrypting "pwdR" with its private
    key), logs every request line as received, and answers with faults on request. */
class WebStandIn
{
public:
    enum class FaultKind
    {
        none,
        notFound,    // 404
        zeroLength,  // 200 with an empty body
        truncated,   // the full length announced, half the bytes sent, the connection closed
        slow,        // the headers sent, then a pause of delayMs before the body
        chunked,     // no length announced
        endless      // 10 GB announced, and bytes sent until the client gives up
    };

    struct Fault
    {
        FaultKind kind = FaultKind::none;
        int delayMs = 0;
    };

    /** root: the fixtures folder; privateKey: the DER private key that "pwdR" values are
        decrypted with. Accounts come from root/"accounts.txt" (one "login<TAB>password" a
        line) and from addAccount. */
    WebStandIn (const juce::File& root, const juce::File& privateKey);
    ~WebStandIn();

    /** Listens on 127.0.0.1 at port (0: a port the system chooses). */
    bool start (int port = 0);
    void stop();

    int getPort() const { return port; }
    /** "http://127.0.0.1:<port>/": the text of a local-configuration file. */
    juce::String getBaseUrl() const;

    /** Each request line as received: method, target and version. */
    juce::StringArray getRequestLog() const;
    void clearRequestLog();

    /** The path part of each logged target, without the query. */
    juce::StringArray getRequestedPaths() const;

    /** A fault for every request of that path (e.g. "/veldmark_data/rmp/a.kfu"). */
    void setFault (const juce::String& path, Fault fault);
    void clearFaults();

    /** Replaces the reply of an "api.php" option by a fixed text (e.g. "iul" -> " true\r\n"). */
    void setApiReply (const juce::String& opt, const juce::String& text);
    void addAccount (const juce::String& login, const juce::String& password);

    /** The password inside a "pwdR" value, or nothing when it does not decrypt. */
    std::optional<juce::String> decryptPwdR (const juce::String& hex) const;

    /** The two running sums of a file as the update list announces them: "s1;s2". */
    static juce::String fileSums (const juce::File& file);

    /** A path's file under the root, or an invalid file when the path leaves the root. */
    juce::File resolve (const juce::String& decodedPath) const;

    struct Impl;

private:
    juce::String apiReply (const std::vector<std::pair<juce::String, juce::String>>& query);

    juce::File root;
    juce::MemoryBlock privateKey;
    int port = 0;
    std::unique_ptr<Impl> impl;
};
