#pragma once

#include "files/ComputerCabinets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/** Files the transfer tests send: recordings and the computer's cabinets. */
namespace TestImpulseFiles
{
    /** A mono recording (96 kHz unless told): silence, then one spike at spikeAt. */
    inline juce::File writeRecording (const juce::File& file, int spikeAt = 100, float spike = 1.0f, double rate = 96000.0)
    {
        juce::AudioBuffer<float> samples (1, 4000);
        samples.clear();
        samples.setSample (0, spikeAt, spike);

        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 24, {}, 0));

        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
        }

        return file;
    }

    /** A computer cabinet of that name in folder, listed: a ".rmp" with a zero length, no
        block and the full 96000 Hz data, and a record whose header holds the name. */
    inline juce::File addComputerCabinet (const juce::File& folder, const juce::String& name)
    {
        auto file = folder.getChildFile (name + ".rmp");
        juce::MemoryOutputStream out;
        out.writeInt (0);
        std::vector<uint8_t> data (1148160, (uint8_t) (name.hashCode() & 0x7f));
        out.write (data.data(), data.size());
        file.replaceWithData (out.getData(), out.getDataSize());

        CabinetRecord record;
        record.name = name;
        record.file = file;
        record.header[0] = 8;
        record.header[1] = 216;

        for (int i = 0; i < name.length() && i < 57; ++i)
            record.header[(size_t) (2 + i)] = (uint8_t) name[i];

        auto list = ComputerCabinets::getList();
        list.add (record);
        ComputerCabinets::setList (list);
        return file;
    }
}
