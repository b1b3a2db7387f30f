/*
 * Connects an editor screen to the unit through the parameter mirror, which it reads, and through
 * a parameter sender and raw USB messages, which it writes. Most parameters exist twice, once for
 * each of two instances, and a selector says which one a read or write means. Changing the
 * instance needs a ready USB reader; until there is one, the request stays pending under an
 * overlay and is polled until it succeeds or times out. The preset list shows either the unit's
 * slots or a folder on disk, depending on the controller's mode. Work reported from the store
 * thread is only recorded here.
 */
#include "screens/kr/KRComponent.h"


#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "device/ParameterTables.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneHideComponent.h"
#include "ui/CorvaneImagesButton.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneVUMeter.h"
#include "ui/EditorParameterLink.h"
#include "ui/UiResources.h"
#include "ui/UsbParameterSender.h"
#include "usb/LinkClock.h"
#include "usb/ReportCodec.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "web/StoreSession.h"

namespace
{
    // Numbers below this belong to the two instances, A's entries first and then B's; from here up
    // there is one value for the whole unit.
    constexpr int firstUnitWideNumber = 78;
    constexpr int presetSelectNumber = 93;
    constexpr int presetSourceNumber = 94;
    constexpr int presetEditedNumber = 95;
    constexpr int compareNumber = 96;
    constexpr int numPresetSlots = 100;
    // One past the last slot, 99. The unit's preset number takes this value while the edited
    // buffer is current.
    constexpr int editedBufferSlot = 100;
    // List ids are slot plus 1, so the edited buffer, 100, gets 101.
    constexpr int editedItemId = 101;
}

juce::String formatTwoDigits (int n)
{
    return (n < 10 ? "0" : "") + juce::String (n);
}

// A null sender selects the shared USB one. A sender passed in is held by reference and must
// outlive this component.
KRComponent::KRComponent (ParameterSender* sender)
    : mSender (sender != nullptr ? *sender : UsbParameterSender::getInstance())
{
    mPresetPopupParam = std::make_unique<PresetPopupParam>();
    mFont1 = UiResources::getFont (UiResources::boldTypeface, 40.0f);
    mFont2 = UiResources::getFont (UiResources::regularTypeface, 18.0f);
    mFont3 = UiResources::getFont (UiResources::regularTypeface, 15.0f);
    mFont4 = UiResources::getFont (UiResources::italicTypeface, 18.0f);

    mController = MainTraitement::getInstance();
    jassert (mController != nullptr);   // the shell builds screens only while the controller exists

    mStoreModeCopy = mController->mStoreModeOn.load();
    mScale = mController->mGuiSize;
    getCorvaneLookAndFeel().uiScale = mScale;

    // The remembered names are kept only while the file to store exists; otherwise each is
    // emptied, and the number of entries stays the same.
    if (! mController->mFileToStore.existsAsFile())
        for (auto& name : mController->mRememberedCabinetNames)
            name.clear();

    readMicNames (-1);
    createControls();

    // An opaque component must paint its whole area, since JUCE does not draw what lies behind it.
    setOpaque (true);
    addKeyListener (this);
    setWantsKeyboardFocus (true);

    getInternetInfosThread().addListener (this);

    startTimer (refreshTimer, refreshPeriodMs);
    startTimer (slowTimer, slowPeriodMs);

    // These only ask; what the unit answers is seen on later reads of the mirror. Without a USB
    // writer, sendMessage drops them.
    sendStateRequests ({ ReportCodec::Command::requestState1, ReportCodec::Command::requestState2, 26,
                         ReportCodec::Command::requestState3, ReportCodec::Command::requestState4,
                         ReportCodec::Command::requestState5 });
}

KRComponent::~KRComponent()
{
    // The timers stop first, so no tick can reach members that are being torn down.
    stopTimer (refreshTimer);
    stopTimer (slowTimer);

    // The thread is fetched only while the controller still exists, as the shutdown may already
    // have removed it.
    if (MainTraitement::getInstance() != nullptr)
        getInternetInfosThread().removeListener (this);

    removeKeyListener (this);
    setLookAndFeel (nullptr);
}

//==============================================================================
juce::int64 KRComponent::now() const
{
    return clock ? clock() : LinkClock::nowMs();
}

bool KRComponent::isStoreMode() const
{
    return mController->mStoreModeOn.load() != 0;
}

juce::Component* KRComponent::getCover (Cover c) const
{
    return covers[(size_t) c].get();
}

// Searches direct children only and returns the first with that name, or null.
juce::Component* KRComponent::findControl (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

void KRComponent::sendMessage (std::initializer_list<int> bytes)
{
    // A message holds at most eight bytes, and callers must keep to that. Each value is cut to its
    // low eight bits.
    std::array<uint8_t, 8> message {};
    int length = 0;

    for (int b : bytes)
        message[(size_t) length++] = (uint8_t) b;

    // Without a writer the link is down, and the unit would not hear it anyway.
    if (auto* writer = findUsbWriteThread())
        writer->sendMessage (length, message.data());
}

void KRComponent::sendStateRequests (std::initializer_list<int> codes)
{
    for (int code : codes)
        sendMessage ({ code });
}

//==============================================================================
float KRComponent::getParameter (int number, uint8_t* changed, bool clear, int selector)
{
    // currentInstance follows mCurrentInstance, while instanceA and instanceB ignore it.
    const bool onB = selector == instanceB || (selector == currentInstance && mCurrentInstance != 0);
    // entry is the place in the mirror, and converted the instance-free number that picks the
    // scaling below. For B, number 4 reads entry 4 + parametersPerInstance but is still scaled as
    // 4.
    int entry = number;
    int converted = number;

    if (onB)
    {
        if (number < parametersPerInstance)
            entry = number + parametersPerInstance;
        else if (number < firstUnitWideNumber)
            converted = number - parametersPerInstance;
    }
    else if (selector == currentInstance && number >= parametersPerInstance && number < firstUnitWideNumber)
    {
        converted = number - parametersPerInstance;   // an entry of instance B asked for by its entry number
    }

    // A copy taken before any clearing, so the caller still learns that the value had changed.
    const auto value = getParameterEntry (entry);

    if (changed != nullptr)
        *changed = value.changed;

    if (clear)
    {
        clearParameterChanged (entry);

        // Clearing only one of the pair would leave the other flag set, and the same change would
        // be reported again after a switch of instance.
        if (converted == 0 || converted == 17)   // one value for both instances
        {
            clearParameterChanged (converted);
            clearParameterChanged (converted + parametersPerInstance);
        }
    }

    // The percent parameters are converted from device units; 37 is shown at twice its percentage,
    // so 50 percent reads as 100. The rest pass unchanged.
    switch (converted)
    {
        case 4: case 5: case 11: case 12:
            return (float) EditorParameterLink::deviceToPercent (value.value);
        case 37:
            return 2.0f * (float) EditorParameterLink::deviceToPercent (value.value);
        default:
            return (float) value.value;
    }
}

float KRComponent::shown (int number, int selector, bool clear, uint8_t* changed)
{
    return getParameter (number, changed, clear, selector);
}

// Like getParameter but without scaling and without touching the changed flags, for code that
// compares device values.
int KRComponent::raw (int number, int selector)
{
    const bool onB = selector == instanceB || (selector == currentInstance && mCurrentInstance != 0);
    return getParameterEntry (onB && number < parametersPerInstance ? number + parametersPerInstance : number).value;
}

void KRComponent::sendParameter (int number, float value, int selector)
{
    const int model = mController->mProductType.load();

    if (model == 1 || model == 6)
    {
        if (number == presetSelectNumber || number == compareNumber)
        {
            // Truncates first, then limits to one byte: 99.9 sends 99 and 300 sends 255.
            const int v = juce::jlimit (0, 255, (int) value);
            sendMessage ({ number == presetSelectNumber ? ReportCodec::Command::presetSetting
                                                        : ReportCodec::Command::compareSetting, v });
            // These two go out as commands of their own instead of through mSender, so the mirror
            // is set here and the next refresh already reads the new value.
            setParameterFromDevice (number, v);
            return;
        }
    }

    const bool onB = selector == instanceB || (selector == currentInstance && mCurrentInstance != 0);
    const int entry = number < parametersPerInstance && onB ? number + parametersPerInstance : number;
    // The conversion gets number, not entry, so a value for B is converted by the same rule as for
    // A.
    mSender.sendParameter (entry, kr404ValueForSend (number, value));
}

bool KRComponent::isPreviewCab()
{
    // Reads the current instance's mode, so the answer can change with the instance;
    // selectInstance therefore evaluates it again.
    const int mode = raw (7, currentInstance);
    return mode >= 4 && mode <= 5 && ! isStoreMode();
}

//==============================================================================
void KRComponent::refreshPresetCombo (juce::NotificationType notification)
{
    if (mController->mPresetDeviceMode.load() != 0)
    {
        presetCombo->setFolderMode (false);
        const int v = raw (presetSelectNumber, instanceA);
        juce::String header;

        // With slot 100 current, the header names the preset the edits started from, marked with a
        // star: source 7 gives "7* " and its name.
        if (v == editedBufferSlot)
        {
            const int source = raw (presetSourceNumber, instanceA);
            header = juce::String (source) + "* " + mController->getPresetName (source);
        }
        else if (v >= 0 && v < editedBufferSlot)
        {
            header = juce::String (v) + " " + mController->getPresetName (v);
        }

        presetCombo->setText (header, juce::dontSendNotification);
        presetCombo->setTooltip (header);
        presetCombo->clear (juce::dontSendNotification);
        const bool edited = raw (presetEditedNumber, instanceA) != 0;
        const int source = raw (presetSourceNumber, instanceA);

        for (int s = 0; s < numPresetSlots; ++s)
        {
            presetCombo->addItem (formatTwoDigits (s) + " " + mController->getPresetName (s), s + 1);

            // The edited entry stands directly below its source preset, so the list order differs
            // from the id order.
            if (edited && source == s)
                presetCombo->addItem (formatTwoDigits (s) + "* " + mController->getPresetName (s), editedItemId);
        }

        // Item 101 exists only while the edited flag is set and the source is a valid slot, so the
        // id is looked up before it is selected. This is the one step that uses the caller's
        // notification choice.
        if (v >= 0 && v <= editedBufferSlot && presetCombo->indexOfItemId (v + 1) >= 0)
            presetCombo->setSelectedId (v + 1, notification);

        return;
    }

    mLastPresetText = mController->mCurrentPresetFile.getFileNameWithoutExtension();
    presetCombo->setRootFolder (mController->mPresetFolder);
    presetCombo->setFolderMode (true);
    presetCombo->setCurrentPath (mController->mCurrentPresetFile);
    presetCombo->refreshFromFolder (juce::dontSendNotification);

    // If the file has gone, the text and tooltip are blank, but mLastPresetText keeps its name.
    const bool present = mController->mCurrentPresetFile.existsAsFile();
    presetCombo->setText (present ? mLastPresetText : juce::String(), juce::dontSendNotification);
    presetCombo->setTooltip (present ? mLastPresetText : juce::String());
}

//==============================================================================
bool KRComponent::isReaderReady() const
{
    // A readerReady function, when set, replaces the check of the real read thread.
    if (readerReady)
        return readerReady();

    auto* reader = findUsbReadThread();
    return reader != nullptr && reader->connected.load();
}

void KRComponent::selectInstance (int instance)
{
    // Any other number skips the change and only refreshes the preview switch at the end.
    if (instance == 0 || instance == 1)
    {
        const bool ready = isReaderReady();

        // Returning here keeps the first start time, so repeated clicks do not extend the wait.
        if (instance == mPendingInstance && ! ready)
            return; // already waiting for it

        // Either the reader is ready now or another instance was chosen; both end the old wait.
        // With 1 pending and 0 current, choosing 0 just cancels and returns below.
        if (mPendingInstance >= 0)
        {
            mPendingInstance = -1;
            hideOverlay();
        }

        if (instance == mCurrentInstance)
            return;

        // The unit must be able to answer before the instance changes. The refresh timer
        // waits for the reader (followPendingInstance): a silent link never holds the window.
        if (! ready)
        {
            mPendingInstance = instance;
            mPendingInstanceSince = now();
            showOverlay();
            return;
        }

        // Must change before anything reads through currentInstance, such as isPreviewCab at the
        // end.
        mCurrentInstance = instance;
        const bool b = instance != 0;

        for (auto* button : { powerAmpOnOff.get(), lowCutOnOff.get(), exciterOnOff.get(), compOnOff.get() })
            button->setCycleStates (b ? mSectionStatesB : mSectionStatesA);

        mikingOnOff->setCycleStates (b ? mMikingStatesB : mMikingStatesA);
        eqOnOff->setCycleStates (b ? mEqStatesB : mEqStatesA);
        mController->mCurrentInstance = instance;
        // The selection goes out before the two state requests, so they follow it in the message
        // order.
        sendMessage ({ ReportCodec::Command::selectInstance, instance });
        sendStateRequests ({ ReportCodec::Command::requestState1, ReportCodec::Command::requestState2 });

        // What the new instance shows comes from the mirror at once; the unit's
        // answers to the requests correct it on later passes.
        mRefreshAll = true;

        repaint();
    }

    // Synchronous, so the switch's listeners have run by the time this method returns.
    previewSwitch->setToggleState (isPreviewCab(), juce::sendNotificationSync);
}

void KRComponent::followPendingInstance()
{
    if (mPendingInstance < 0)
        return;

    if (isReaderReady())
    {
        // With the reader ready, this call clears the pending state, hides the overlay and carries
        // out the change.
        selectInstance (mPendingInstance);
    }
    else if (now() - mPendingInstanceSince >= instanceWaitLimitMs)
    {
        // Time is up: the request is dropped and the old instance stays current.
        mPendingInstance = -1;
        hideOverlay();
    }
}

// Inside the main window its showInternetError decides the result; without that parent only the
// global flag is read.
bool KRComponent::checkServerReachable()
{
    if (auto* main = findMainComponent (this))
        return main->showInternetError();

    return gInternetReachable.load() != 0;
}

void KRComponent::micPositionChanged (MicPositioner* positioner)
{
    // Fractions become percentages, 0.25 to 25. The asynchronous notification lets this callback
    // finish before the sliders' listeners run.
    distance->setValue (positioner->mDistance * 100.0f, juce::sendNotificationAsync);
    center->setValue (positioner->mPosition * 100.0f, juce::sendNotificationAsync);
}

void KRComponent::updateLoginIndicator()
{
    onlineComponent->setImage (gStoreLoggedIn.load() != 0 ? mLoggedInPicture : mLoggedOutPicture);
}

// Both flags must be set, so a login that did not succeed leaves mStoreLoginFinished as it was.
void KRComponent::storeLoginFinished()
{
    // Called on the store thread: record only; the refresh timer does the window work.
    if (gInternetReachable.load() != 0 && gStoreLoggedIn.load() != 0)
        mStoreLoginFinished = 1;
}
