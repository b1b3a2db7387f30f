#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** One cabinet of the computer's or the store's catalogue. Pictures are kept
    as their encoded bytes: the core has no graphics, the screens decode them. */
struct CabinetRecord
{
    static constexpr int headerSize = 216;
    static constexpr int geometrySize = 7;

    juce::String name;
    int size = 0;
    uint8_t open = 0;
    int instrument = -1;
    uint8_t storeFlag = 0;
    juce::File file;
    juce::MemoryBlock data;
    int dataSize = 0;
    std::array<uint8_t, headerSize> header {};
    juce::MemoryBlock pictureF, pictureT, pictureB;
    juce::String description;
    juce::Time date;
    std::array<int, geometrySize> geometry {};
    juce::StringArray microphones;
    juce::StringArray categories;
    juce::String recordingStudio;
    uint8_t onSale = 1;
    juce::Time infoDate;
    juce::MemoryBlock pictureC;
    int storeValue = 0;
    juce::String storeCategory;
};

/** One entry of the cabinet browser lists. */
struct CabinetInfo
{
    juce::String name;
    uint8_t flag = 0;
    int sizeCode = -1;
    juce::String sizeName;
    int type = -1;
    int bank = -1;
    int source = -1;
    int unitIndex = -1;
    int computerIndex = -1;
    int storeValue = -1;
    juce::File file;
    uint8_t flag2 = 0;
    juce::String text;
    juce::MemoryBlock picture;
    int position = -1;
    juce::String text2;
    juce::StringArray list1, list2;
};

/** One unit found on USB. */
struct USBDeviceEntry
{
    int deviceType = 0;
    juce::String serial;
    juce::String name;
    juce::String devicePath;
    uint8_t seen = 0;
};

/** The unit's 217-byte record of one cabinet slot. */
struct CabinetSlotRecord
{
    static constexpr int size = 217;
    static constexpr int sizeCodeOffset = 61;

    std::array<uint8_t, size> bytes {};
};

/** The unit's 96-byte record of one user impulse slot. */
struct UserImpulseSlotRecord
{
    static constexpr int size = 96;

    std::array<uint8_t, size> bytes {};
};
