#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The preset file of the KR-404 family: two instances of 39 parameters. */
namespace TwoInstanceForm
{
    inline constexpr int fileVersion = 4;
    inline constexpr int parameterCount = 39;
    inline constexpr int rowLength = 128;

    /** The header of the file being read; an element the file lacks reads as 0. */
    struct Header
    {
        int product = 0, version = 0, routing = 0, instanceCount = 0;
        int softMajor = 0, softIntermediate = 0, softMinor = 0;
        int hardMajor = 0, hardMinor = 0;
    };

    /** Both instances as read from a file. */
    struct Image
    {
        Header header;
        std::array<std::array<int, parameterCount>, 2> rows {};
        std::array<juce::String, 2> cabinetNames;
    };

    /** Reads a parsed document; false when it has no INSTANCES (nothing to send). */
    bool read (const juce::XmlElement& root, Image& image);

    /** The document the writer stores, as text. */
    juce::String toXmlText (const int* rowA, const int* rowB, const juce::String& cabinetA, const juce::String& cabinetB);

    /** The name of the cabinet an instance plays on the unit: the user impulse of bank 0
        when the simulation mode is 2, else the cabinet slot; "" for a slot out of range. */
    juce::String unitCabinetName (int simulationMode, int cabinetSlot, int userSlot);
}

/** The integer value of the named child; 0 when the child or its value is absent. */
int getChildIntValue (const juce::XmlElement& element, const juce::String& name);

/** The unit's default of one instance parameter (35: 0 on model 6, else 95). */
int getParameterDefault (int p);

/** Reads one parameter of an instance element into the row, with the header of the file
    being read: 0 read, 1 absent, 2 the value -1 (both of those give the default). */
int readPresetParameter (const juce::XmlElement& instance, int* row, int p, const juce::String& name);

/** Writes a two-instance file through a temporary file; false when it could not be written.
    The rows hold 128 values each (0-38 used); with namesFromBlock the cabinet names are
    those of the preset block last received, else those of the unit's slots. */
bool writePresetXml (const juce::File& file, const int* rowA, const int* rowB, bool namesFromBlock);

/** Saves the two-instance block last received from the unit, or the mirror's two instances. */
bool savePresetToFile (const juce::File& file, bool fromReceivedBlock);

/** Reads an XML preset file and uploads both instances into the unit's slot. False, with
    a log line, when the file cannot be read or the unit did not take the preset. */
bool loadPresetFileToSlot (const juce::File& file, int slot);
