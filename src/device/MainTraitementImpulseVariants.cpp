// Other forms of user impulse images: the Vanta family's samples without block sums (from
// a recording or from a ".kur" file), and a recording as one block in a time-form ".kur" layout.
#include "device/MainTraitement.h"

#include "device/ImageLayouts.h"
#include "device/Log.h"
#include "device/UserImpulseImages.h"
#include "files/ImageSums.h"

#include <array>

namespace U = UserImpulseLayout;
using namespace UserImpulseImages;

namespace
{
    // About 7,969,177, so the loudest sample of these images lands at 95 percent of the largest
    // 24-bit value.
    constexpr double reducedScale = 0.95 * 8388607.0;
    constexpr int vantaRate = 48000;
    constexpr int krRate = 96000;
    constexpr int silentKurKind = 2;

    // The time-form ".kur" header of the block: a readable kind, where the samples start, the time form.
    constexpr uint8_t timeBlockKind = 1;
    constexpr int timeFormOffset = 12;
    constexpr uint8_t timeForm = 1;
    constexpr int timeBlockMarkOffset = 13;
    constexpr uint8_t timeBlockMark = 2;

    // Hands the result back unchanged, so a build call can be wrapped in place; only a failure
    // writes a line to the log.
    juce::Result logged (juce::Result result)
    {
        if (result.failed())
            writeLogLine (result.getErrorMessage());

        return result;
    }
}

// Puts the header, one run of 24-bit samples and then the header sums into a local block that
// replaces the caller's image at the very end, so a refused file leaves that image as it was.
juce::Result MainTraitement::buildPlainUserImpulseImage (const juce::File& file, const juce::String& name,
                                                         bool fromKur, juce::MemoryBlock& image)
{
    const auto extension = file.getFileExtension();
    std::array<float, U::bufferSamples> samples {};
    bool silentByDesign = false;

    if (fromKur)
    {
        if (extension != ".kur")
            return refuse (file, "unsupported (extension \"" + extension + "\")");

        int kind = 0;
        auto kindRead = readKurKind (file, kind);

        if (kindRead.failed())
            return kindRead;

        // For this kind the impulse is not read: the samples keep their zeros and the empty check
        // further down lets them pass.
        silentByDesign = kind == silentKurKind;

        // Record 0 is read and brought from 96 to 48 kHz. The call returns only 0 or 1, so the
        // precise reason is lost and one general message stands for every failure.
        if (! silentByDesign && readKurImpulse (file, samples.data(), 0, true) != 0)
            return refuse (file, "unreadable (its impulse lies past the end or cannot be read)");
    }
    else
    {
        if (! isRecordingExtension (extension))
            return refuse (file, "unsupported (extension \"" + extension + "\")");

        auto result = readImpulseAudioFile (file, samples.data(), vantaRate);

        if (result.failed())
            return result;
    }

    juce::MemoryBlock built ((size_t) U::plainVantaImageSize, true);
    auto* out = static_cast<uint8_t*> (built.getData());
    writeHeader (name, out);

    // The write stands left of the && so that it runs for silent files too; only its verdict is
    // overridden for them.
    if (! writeScaledSamples (samples.data(), U::vantaBlockSamples, reducedScale, out + U::headerSize) && ! silentByDesign)
        return refuse (file, "empty (no sound in its impulse)");

    // The header sums come last because they take in the sums of everything after the header,
    // which must already hold its final bytes.
    RunningSums dataSums;
    dataSums.add (out + U::headerSize, (size_t) (U::plainVantaImageSize - U::headerSize));
    writeHeaderSums (out, U::headerSize, dataSums);
    image = std::move (built);
    return juce::Result::ok();
}

juce::Result MainTraitement::writeUserImpulseRecording (int kind, const juce::File& file, int destinationA,
                                                        int destinationB, const juce::String& name, bool direct)
{
    juce::MemoryBlock image;
    auto result = logged (buildPlainUserImpulseImage (file, name, false, image));
    return result.failed() ? result : send (image, file, kind, destinationA, destinationB, name, direct);
}

juce::Result MainTraitement::writeUserImpulseKur (int kind, const juce::File& file, int destinationA,
                                                  int destinationB, const juce::String& name, bool direct)
{
    juce::MemoryBlock image;
    auto result = logged (buildPlainUserImpulseImage (file, name, true, image));
    return result.failed() ? result : send (image, file, kind, destinationA, destinationB, name, direct);
}

juce::Result MainTraitement::buildTimeFormImpulseBlock (const juce::File& file, juce::MemoryBlock& block)
{
    // Zero past the recording's 1,792 samples: the block is padded to 2,048.
    std::array<float, U::timeBlockSamples> samples {};
    // The reader fills U::bufferSamples floats and is not told the array's length, so
    // timeBlockSamples must not be smaller than that.
    auto result = readImpulseAudioFile (file, samples.data(), krRate);

    if (result.failed())
        return result;

    juce::MemoryBlock built ((size_t) U::timeBlockSize, true);
    auto* out = static_cast<uint8_t*> (built.getData());
    out[0] = timeBlockKind;
    // readKur finds the samples through this same byte, so it must agree with where sampleBytes
    // points.
    out[1] = U::timeBlockHeaderSize;
    // readKur takes a non-zero byte here as time samples; with 0 it would treat the data as
    // spectral records.
    out[timeFormOffset] = timeForm;
    out[timeBlockMarkOffset] = timeBlockMark;

    uint8_t* sampleBytes = out + U::timeBlockHeaderSize;
    constexpr size_t sampleByteCount = (size_t) U::timeBlockSamples * 3;
    writeScaledSamples (samples.data(), U::timeBlockSamples, reducedScale, sampleBytes);
    // The sums go straight after the last sample, 2,048 * 3 = 6,144 bytes past the first.
    writeMarkedSums (sampleBytes, sampleByteCount, sampleBytes + sampleByteCount);
    block = std::move (built);
    return juce::Result::ok();
}

juce::Result MainTraitement::writeUserImpulseTimeBlock (int kind, const juce::File& file, int destinationA,
                                                        int destinationB, const juce::String& name, bool direct)
{
    juce::MemoryBlock block;
    auto result = logged (buildTimeFormImpulseBlock (file, block));
    return result.failed() ? result : send (block, file, kind, destinationA, destinationB, name, direct, true);
}
