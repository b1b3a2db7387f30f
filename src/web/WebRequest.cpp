/*
 * Assembles a GET address as plain text and fetches it on the calling thread, which blocks until
 * the transfer ends. The XML reading builds on the text reading, so a failed transfer, an empty
 * reply and invalid UTF-8 all end as the same null.
 */
#include "web/WebRequest.h"

#include "files/Utf8Text.h"
#include "files/XmlInput.h"
#include "web/UrlEncoding.h"
#include "web/WebTransfer.h"

#include <atomic>

namespace
{
    // Read once as each transfer begins, so a change leaves running ones alone.
    std::atomic<int> timeoutMs { WebRequest::defaultTimeoutMs };

    static_assert (WebRequest::maxReplyBytes == (juce::int64) XmlInput::maxBytes (XmlInput::Kind::serviceReply),
                   "every answer that arrives whole can be parsed");
}

WebRequest::WebRequest (const juce::String& baseAddress)
    : address (baseAddress)
{
}

WebRequest& WebRequest::withParameter (const juce::String& key, const juce::String& value)
{
    // The key goes in unencoded; a base such as gApiBaseUrl, which already holds "?", gets "&".
    address << (address.containsChar ('?') ? "&" : "?") << key << "=" << UrlEncoding::encode (value);
    return *this;
}

juce::URL WebRequest::getUrl() const
{
    return juce::URL::createWithoutParsing (address);
}

juce::String WebRequest::readText() const
{
    juce::MemoryBlock reply;

    if (! WebTransfer::toMemory (getUrl(), reply, maxReplyBytes, {}).ok())
        return {};

    return Utf8Text::toString (reply.getData(), reply.getSize()).value_or (juce::String());
}

std::unique_ptr<juce::XmlElement> WebRequest::readXml() const
{
    const auto text = readText();
    return text.isEmpty() ? nullptr : XmlInput::parse (text, XmlInput::Kind::serviceReply);
}

void WebRequest::setTimeoutMs (int milliseconds)
{
    // libcurl takes a connect time-out of 0 as its own default of 300 seconds, so 0 and negatives
    // become 1 ms.
    timeoutMs = juce::jmax (1, milliseconds);
}

int WebRequest::getTimeoutMs()
{
    return timeoutMs.load();
}
