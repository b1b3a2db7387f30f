#include "device/UserImpulseImages.h"

#include "device/ImageLayouts.h"
#include "device/Log.h"
#include "files/RegularFile.h"
#include "usb/USBThread.h"

#include <algorithm>
#include <cmath>

namespace U = UserImpulseLayout;

namespace UserImpulseImages
{
    namespace
    {
        constexpr int maxKurKind = 2;
        constexpr uint8_t imageMark = 2;
    }

    juce::Result refuse (const juce::File& file, const juce::String& reason)
    {
        return juce::Result::fail ("\"" + file.getFileName() + "\" cannot become a user impulse: " + reason);
    }

    bool isRecordingExtension (const juce::String& extension)
    {
        return extension == ".wav" || extension == ".aif" || extension == ".aiff";
    }

    bool isImpulseExtension (const juce::String& extension)
    {
        return extension == ".kur" || isRecordingExtension (extension);
    }

    juce::Result readKurKind (const juce::File& file, int& kind)
    {
        juce::String why;
        const auto in = RegularFile::open (file, &why);

        if (in == nullptr)
            return refuse (file, why);

        if (in->getTotalLength() < 1)
            return refuse (file, "empty (no samples)");

        kind = (uint8_t) in->readByte();

        if (kind > maxKurKind)
            return refuse (file, "unsupported (kind " + juce::String (kind) + ")");

        return juce::Result::ok();
    }

    void writeName (const juce::String& name, uint8_t* field)
    {
        const auto utf8 = name.substring (0, U::nameBytes).toStdString();
        size_t length = std::min (utf8.size(), (size_t) U::nameBytes - 1);

        while (length > 0 && length < utf8.size() && ((uint8_t) utf8[length] & 0xc0) == 0x80)
            --length;

        std::fill (field, field + U::nameBytes, 0);
        std::copy (utf8.begin(), utf8.begin() + (std::ptrdiff_t) length, field);
    }

    void writeHeader (const juce::String& name, uint8_t* image)
    {
        image[0] = imageMark;
        image[1] = U::headerSize;
        writeName (name, image + U::nameOffset);
    }

    void write24 (int value, uint8_t* destination) noexcept
    {
        destination[0] = (uint8_t) (value & 0xff);
        destination[1] = (uint8_t) ((value >> 8) & 0xff);
        destination[2] = (uint8_t) ((value >> 16) & 0xff);
    }

    bool writeScaledSamples (const float* samples, int count, double scale, uint8_t* destination) noexcept
    {
        float peak = 0.0f;

        for (int i = 0; i < count; ++i)
            peak = std::max (peak, std::abs (samples[i]));

        for (int i = 0; i < count; ++i)
        {
            int v = 0;

            if (peak > 0.0f)
                v = juce::jlimit (-8388608, 8388607, (int) std::floor ((double) samples[i] / (double) peak * scale));

            write24 (v, destination + i * 3);
        }

        return peak > 0.0f;
    }

    juce::Result send (const juce::MemoryBlock& image, const juce::File& file, int kind, int destinationA,
                       int destinationB, const juce::String& name, bool direct, bool inPlace)
    {
        auto* writer = findUsbWriteThread();
        const int destination = direct ? directDestination : destinationB;
        const int size = (int) image.getSize();
        const bool started = writer != nullptr
                             && (inPlace ? writer->startTransfer (kind, image.getData(), size, destinationA, destination, name)
                                         : writer->startBlockTransfer (kind, image, size, destinationA, destination, name));

        if (! started)
        {
            const auto reason = "\"" + file.getFileName() + "\" was not sent: the unit is not ready for a transfer";
            writeLogLine (reason);
            return juce::Result::fail (reason);
        }

        return juce::Result::ok();
    }
}
