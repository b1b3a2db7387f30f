#include "web/WebRequest.h"

#include "web/UrlEncoding.h"

namespace
{
    std::atomic<int> timeoutMs { WebRequest::defaultTimeoutMs };
}

WebRequest::WebRequest (const juce::String& baseAddress)
    : address (baseAddress)
{
}

WebRequest& WebRequest::withParameter (const juce::String& key, const juce::String& value)
{
    address << (address.containsChar ('?') ? "&" : "?") << key << "=" << UrlEncoding::encode (value);
    return *this;
}

juce::URL WebRequest::getUrl() const
{
    return juce::URL::createWithoutParsing (address);
}

juce::String WebRequest::readText() const
{
    auto stream = WebStream::open (getUrl());

    if (stream == nullptr)
        return {};

    juce::MemoryOutputStream out;
    char buffer[8192];

    for (;;)
    {
        const auto got = stream->read (buffer, (int) sizeof (buffer));

        if (got <= 0)
            break;

        out.write (buffer, (size_t) got);
    }

    if (stream->wasCancelled())
        return {};

    return out.toUTF8();
}

std::unique_ptr<juce::XmlElement> WebRequest::readXml() const
{
    const auto text = readText();
    return text.isEmpty() ? nullptr : juce::parseXML (text);
}

void WebRequest::setTimeoutMs (int milliseconds)
{
    timeoutMs = juce::jmax (1, milliseconds);
}

int WebRequest::getTimeoutMs()
{
    return timeoutMs.load();
}

//==============================================================================
WebStream::WebStream (const juce::URL& url)
    : stream (std::make_unique<juce::WebInputStream> (url, false)),
      owner (juce::Thread::getCurrentThread())
{
    stream->withConnectionTimeout (WebRequest::getTimeoutMs());
    stream->withNumRedirectsToFollow (WebRequest::maxRedirects);

    if (owner != nullptr)
        owner->addListener (this);
}

WebStream::~WebStream()
{
    // Removed under the thread's listener lock: no cancel can reach a deleted stream.
    if (owner != nullptr)
        owner->removeListener (this);
}

void WebStream::exitSignalSent()
{
    cancelled = true;
    stream->cancel();
}

std::unique_ptr<WebStream> WebStream::open (const juce::URL& url)
{
    std::unique_ptr<WebStream> result (new WebStream (url));

    // A stop asked before the listener was registered is seen here.
    if (result->owner != nullptr && result->owner->threadShouldExit())
        return nullptr;

    if (! result->stream->connect (nullptr) || result->cancelled)
        return nullptr;

    const auto status = result->stream->getStatusCode();

    if (status < 200 || status >= 300)
        return nullptr;

    return result;
}
