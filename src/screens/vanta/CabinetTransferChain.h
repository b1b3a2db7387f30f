#pragma once

#include "device/CabinetInfo.h"
#include "screens/vanta/CabinetBrowserLists.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MainTraitement;
class VeldmarkMessageWindow;

/** The writes the editors hand to the controller: a catalogue cabinet into a slot of
    the cabinet memory, a user impulse file into a slot of a user bank (1..4, or 5 slot 0
    for the unit's temporary impulse), a computer cabinet to play at once. Each
    says whether the write started. Until the controller's transfers are in place the
    default refuses, and the chain reports that the transfer could not start. */
class CabinetTransferDevice
{
public:
    virtual ~CabinetTransferDevice() = default;
    virtual bool sendCabinetFromCatalogue (const juce::File& file, int bank, int slot, const juce::String& name) = 0;
    /** Fails with the reason when the file cannot become a user impulse or the unit takes no transfer. */
    virtual juce::Result writeUserImpulse (const juce::File& file, int bank, int slot, const juce::String& name) = 0;
    /** A computer cabinet into the unit's temporary cabinet, built for a microphone and side. */
    virtual bool sendCabinetFile (const juce::File& file, int microphone, int side) = 0;

    /** The device the chains use; null restores the default. */
    static CabinetTransferDevice& get();
    static void set (CabinetTransferDevice* device);
};

/** Copies the computer cabinet or user impulse file the browser shows into the unit:
    erase an occupied slot when asked, write, let the unit re-initialise, read the bank's
    slot table back, and declare success only when that table holds the name in the slot.
    One step per operation the unit reports finished; a link that drops, or 10 s without
    any report, ends the chain with a message. The editors own one each and tick it. */
class CabinetTransferChain : private juce::Button::Listener
{
public:
    static constexpr int numCabinetSlots = 32;
    static constexpr int numUserSlots = 128;
    static constexpr int silenceLimitMs = 10000;

    enum State { slotListRequested = 0, eraseRequested = 2, writeStarted = 4, reinitRequested = 5 };

    explicit CabinetTransferChain (juce::Component& owner);
    ~CabinetTransferChain() override;

    /** Told with (bank, slot, name) once the unit holds the new item. */
    std::function<void (int, int, const juce::String&)> onSuccess;

    /** Starts the copy of the entry (only one on the computer); false when nothing started. */
    bool start (const CabinetInfo& entry, const CabinetBrowserLists& lists, MainTraitement& controller);

    /** One tick: follows the unit's reports and the link. */
    void advance (MainTraitement& controller);

    /** Both USB threads connected and no reconnection under way. */
    static bool linkIsUp();

    bool isActive() const noexcept { return mTransferActive; }
    VeldmarkMessageWindow* getWindow() const noexcept { return mTransferWindow.get(); }

    /** The arcade editor's texts: no kind word in the progress message, "cabinet" in the success. */
    bool mArcadeTexts = false;

    int mTransferKind = 0;
    int mTransferState = slotListRequested;
    int mTransferSlot = 0;
    int mTransferBank = 0;
    juce::File mTransferFile;
    juce::String mTransferName;
    bool mTransferActive = false;

private:
    void buttonClicked (juce::Button*) override;
    void openWindow (bool cabinet, const juce::String& model);
    void fail (const juce::String& what);
    void finish (MainTraitement& controller);
    void startWrite();
    void sendMessage (std::initializer_list<uint8_t> bytes);
    bool slotHoldsName (MainTraitement& controller) const;

    juce::Component& mOwner;
    std::unique_ptr<VeldmarkMessageWindow> mTransferWindow;
    double mProgress = 0.0;
    double mStepStartMs = 0.0, mChainStartMs = 0.0;
    float mLastReportedProgress = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabinetTransferChain)
};
