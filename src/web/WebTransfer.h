#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The transfer shared by every request: a GET through libcurl on the calling thread, whose
    exit signal cancels it, with the connect and stall time-outs and the redirect limit of
    WebRequest. JUCE's own curl stream copies its buffer down after every read and runs a
    fast transfer at a fraction of libcurl's speed. A file is written to a hidden ".part" file
    beside its target, flushed to the disk and renamed over the target only when the reply is
    whole (and verified, when asked), so a failed download leaves the old file. Every reply has
    a limit fitting what it carries: one that announces or brings more ends there, with nothing
    kept. */
namespace WebTransfer
{
    /** The output buffer of a file download. */
    static constexpr int blockSize = 32768;

    enum class Outcome
    {
        complete,
        noStream,       // no connection, refused, time-out, an error status, stopped before the reply
        emptyReply,     // the server announced a length of 0
        notWritable,    // the target or its folder is not writable
        cannotOpen,     // the output could not be opened for another reason
        incomplete,     // fewer or more bytes than announced, or stopped during the reply
        tooLarge,       // the reply announced or brought more than its limit
        notVerified,    // whole, but the check of the received file failed
        notRenamed      // whole and verified, but the target could not be replaced
    };

    struct Progress
    {
        /** Called after every block with the bytes received and the announced length (-1 unknown). */
        std::function<void (juce::int64 received, juce::int64 total)> onBlock;
        /** Polled between blocks: true stops the transfer (it then counts as incomplete). */
        std::function<bool()> shouldStop;
        /** Sees every received byte in order (e.g. for sums computed on the way). */
        std::function<void (const void* data, size_t size)> onData;
    };

    struct Result
    {
        Outcome outcome = Outcome::noStream;
        juce::int64 received = 0;
        juce::int64 total = -1;

        bool ok() const { return outcome == Outcome::complete; }
    };

    /** Downloads at most maxBytes into target. verify, when given, is asked about the whole
        temporary file before it replaces the target. */
    Result toFile (const juce::URL& url, const juce::File& target, juce::int64 maxBytes, const Progress& progress,
                   const std::function<bool (const juce::File&)>& verify = {});

    /** The partial file of a download into target: ".NAME.part" beside it, one name per target,
        so that a download replaces what an interrupted one left instead of adding another. The
        program runs one download into a target at a time. */
    juce::File partialFileFor (const juce::File& target);

    /** Deletes the partial files that downloads into the folder left behind (a run killed, or
        ended while a download would not stop), and nothing else; returns how many went. Call it
        only while no download into that folder can be running. */
    int removePartialFiles (const juce::File& folder);

    /** Downloads at most maxBytes into block; the block is replaced only by a whole reply. */
    Result toMemory (const juce::URL& url, juce::MemoryBlock& block, juce::int64 maxBytes, const Progress& progress);
}
