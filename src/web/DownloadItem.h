#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** One file offered or fetched by the update thread. Copies take every field; the state
    is atomic because the shell's windows write it while the thread may read it. */
struct DownloadItem
{
    /** What the item is. */
    enum Kind
    {
        program = 0,
        cabinet = 1,
        firmware = 2
    };

    /** Where the item stands; the thread writes 1, 3 and 4, the shell's windows 5. */
    enum State
    {
        unknown = 0,
        newerAvailable = 1,
        verified = 3,
        failed = 4,
        declined = 5
    };

    DownloadItem() = default;
    DownloadItem (int itemKind) : kind (itemKind) {}
    DownloadItem (const DownloadItem& other);
    DownloadItem& operator= (const DownloadItem& other);

    int kind = program;
    juce::URL url;
    juce::File file;
    juce::String name;
    juce::String version;
    juce::String description;
    int size = 0;
    int sum1 = 0;
    int sum2 = 0;
    std::atomic<int> state { unknown };
};

/** The update thread's list of cabinet items. */
class DownloadItemArray : public juce::Array<DownloadItem>
{
public:
    /** A copy of item index, or a default item when the index is out of range. */
    DownloadItem getItem (int index) const;
};
