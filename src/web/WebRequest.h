#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** One GET request to the web service. The address is built from a base text (one of the
    global addresses) and parameters whose values the program encodes itself, and is
    handed to juce::URL without parsing, so "+" and "#" in a value arrive as sent. */
class WebRequest
{
public:
    static constexpr int defaultTimeoutMs = 30000;
    static constexpr int maxRedirects = 5;
    /** The most a text or XML answer may carry: the longest, a store list, holds a few
        hundred kilobytes. A longer reply counts as no answer. */
    static constexpr juce::int64 maxReplyBytes = 4 * 1024 * 1024;

    /** The base text as it stands: it must already be a valid address. */
    explicit WebRequest (const juce::String& baseAddress);

    /** Appends "key=value" with the value percent-encoded, after "?" or "&". */
    WebRequest& withParameter (const juce::String& key, const juce::String& value);

    juce::String getAddress() const { return address; }
    juce::URL getUrl() const;

    /** The reply as text; empty when there is no answer (no connection, refused, time-out,
        an error status, past maxReplyBytes or the calling thread asked to stop) or it is not UTF-8. */
    juce::String readText() const;

    /** The reply parsed as XML, or null. */
    std::unique_ptr<juce::XmlElement> readXml() const;

    /** Connect and stall time-out of every request (a setting: 30 s unless changed). */
    static void setTimeoutMs (int milliseconds);
    static int getTimeoutMs();

private:
    juce::String address;
};
