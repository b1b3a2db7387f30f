/*
 * Builds an editor screen and carries values both ways between its controls and the device. Slider
 * moves go out through sendParameter, while getParameter and peekParameter read the device's
 * values back, turned into percent where needed. The browser and download callbacks post their
 * work to the message thread, where a safe pointer tells whether the editor still exists. After a
 * browser pass, mLists is replaced as a whole, then the current cabinet and the menu are refreshed
 * from it. The constructor creates the controls before anything fills them and starts the timer
 * last; the destructor begins by stopping it.
 */
#include "screens/vanta/VantaComponent.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "screens/vanta/EditorMessages.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/EditorParameterLink.h"
#include "ui/EmbeddedArt.h"
#include "ui/UiResources.h"
#include "usb/USBThread.h"
#include "web/StoreSession.h"

namespace
{
    constexpr int fontHeightsBeforeLayout[] = { 23, 18, 15, 18 };
}

//==============================================================================
VantaComponent::HeaderComponent::HeaderComponent (const juce::String& name)
    : juce::Component (name),
      mImage (EmbeddedArt::findImage ("bandeau_screen_png"))
{
}

void VantaComponent::HeaderComponent::paint (juce::Graphics& g)
{
    if (mImage.isValid())
        g.drawImage (mImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

VantaComponent::CabMenuComboBox::CabMenuComboBox (const juce::String& name, VantaComponent& owner)
    : SubMenuComboBox (name), mOwner (owner)
{
}

// Item ids are the list position plus one, so a file found in the first row gives 1. When no
// displayed cabinet has the current path, the result is -1.
int VantaComponent::CabMenuComboBox::getFolderSelectionId()
{
    for (int i = 0; i < mOwner.mLists.displayed.size(); ++i)
        if (mOwner.mLists.displayed.getReference (i).file == currentPath)
            return i + 1;

    return -1;
}

VantaComponent::EditorModalComponentManager::EditorModalComponentManager (VantaComponent* editor, int callbackId)
    : mEditor (editor), mCallbackId (callbackId)
{
}

void VantaComponent::EditorModalComponentManager::modalStateFinished (int result)
{
    // The dialog can finish after the editor has been deleted; the pointer is then null and the
    // result is dropped.
    if (auto* editor = mEditor.getComponent())
        editor->modalDialogFinished (mCallbackId, result);
}

//==============================================================================
VantaComponent::VantaComponent()
    : juce::Component ("VantaComponent")
{
    mWaitFont = UiResources::getFont (UiResources::boldTypeface, (float) fontHeightsBeforeLayout[0]);
    mSearchFont = UiResources::getFont (UiResources::regularTypeface, (float) fontHeightsBeforeLayout[1]);
    mSmallFont = UiResources::getFont (UiResources::regularTypeface, (float) fontHeightsBeforeLayout[2]);
    mItalicFont = UiResources::getFont (UiResources::italicTypeface, (float) fontHeightsBeforeLayout[3]);

    mController = MainTraitement::getInstance();
    mScale = mController != nullptr ? mController->mGuiSize : 1.0f;
    getCorvaneLookAndFeel().uiScale = mScale;

    if (mController != nullptr && mController->mPreviewDownloadThread != nullptr)
    {
        // The controller owns this thread object. The editor keeps a plain pointer, so it must
        // unregister from it but never delete it.
        mPreviewDownload = mController->mPreviewDownloadThread.get();
        mPreviewDownload->addListener (this);
    }

    // Told of every pass from before the lists are taken: a pass that a screen left running
    // ends either before they are read or into this screen.
    getGlobalFilterThread().addListener (this);
    mLists = CabinetBrowserSource::get();
    mTransfer = std::make_unique<CabinetTransferChain> (*this);
    mTransfer->onSuccess = [this] (int bank, int slot, const juce::String& name) { transferSucceeded (bank, slot, name); };
    createControls();

    // The controls must exist by now. The current cabinet is resolved first because the
    // information pane and the menu are filled from it, and the index is then taken from the box's
    // selection.
    mLastSimuMode = peekParameter (7);
    resolveCurrentCabinet();
    updateCabinetInfo();
    fillCabinetMenu();

    if (mController != nullptr && mController->mCabinetInfos[0].name.isNotEmpty())
        mCurrentCabinetIndex = mCabBox->getSelectedId() - 1;

    setOpaque (true);
    addKeyListener (this);
    getInternetInfosThread().addListener (this);
    mLoginChanged = false;
    updateLoginState();

    // The browser's lists are built once before any screen needs them.
    if (getGlobalFilterThread().getState() == FilterThread::idle)
        getGlobalFilterThread().startFiltering (0);

    startTimer (timerPeriodMs);
}

VantaComponent::~VantaComponent()
{
    // Stopped before anything is torn down, so no tick can reach the controls released below.
    stopTimer();

    // mPreviewDownload points into the controller, so it is touched only while the controller's
    // instance still exists.
    if (mController != nullptr && MainTraitement::getInstance() != nullptr)
    {
        getInternetInfosThread().removeListener (this);
        getGlobalFilterThread().removeListener (this);

        if (mPreviewDownload != nullptr)
            mPreviewDownload->removeListener (this);
    }

    removeKeyListener (this);

    // A message still up outlives the editor while its unit stays (a preset it loaded turned the
    // unit to the other editor); otherwise it ends with it.
    EditorMessages::outlive (*this, std::move (mModalDialog));
    mSavePanel.reset();
    mTransfer.reset();

    // Released in the destructor's body, while the fonts and the other members still exist.
    for (auto& control : mParameterControls)
        control.reset();

    if (mUserImpulseFolderMenu != nullptr)
        mUserImpulseFolderMenu->deleteFileLists();
}

//==============================================================================
bool VantaComponent::isPercentParameter (int number) noexcept
{
    for (int p : percentParameters)
        if (p == number)
            return true;

    return false;
}

// Returns the value and reports in changed whether the flag was up before this call. With clear
// set, the flag is lowered and the value read again, so the result is at least as new as the flag.
int VantaComponent::getParameter (int number, uint8_t& changed, bool clear)
{
    auto entry = ::getParameter (number, 0);
    changed = entry.changed;

    if (clear && entry.changed != 0)
    {
        // The flag goes first: a newer value then raises it again for the next tick.
        clearParameterChanged (number);
        entry.value = ::getParameter (number, 0).value;
    }

    // Negative values skip the percent conversion, so callers can still test for -1.
    if (entry.value >= 0 && isPercentParameter (number))
        return EditorParameterLink::deviceToPercent (entry.value);

    return entry.value;
}

// Leaves the change flag up, so the timer still sees the change later.
int VantaComponent::peekParameter (int number)
{
    uint8_t changed = 0;
    return getParameter (number, changed, false);
}

void VantaComponent::sendParameter (int number, int value)
{
    if (mController != nullptr)
        mController->sendParameter (number, value);
}

juce::Component* VantaComponent::getParameterControl (int number) const
{
    return juce::isPositiveAndBelow (number, numParameterControls) ? mParameterControls[(size_t) number].get() : nullptr;
}

// Looks at direct children only and returns the first with that name, or null.
juce::Component* VantaComponent::findChild (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

juce::Button* VantaComponent::getArrow (int index) const
{
    return juce::isPositiveAndBelow (index, (int) mArrows.size()) ? mArrows[(size_t) index] : nullptr;
}

//==============================================================================
void VantaComponent::sliderValueChanged (juce::Slider* slider)
{
    const auto* property = slider->getProperties().getVarPointer (CorvaneEditorComponent::parameterNumberProperty);

    if (property == nullptr)
        return;

    const int number = (int) *property;
    const double value = slider->getValue();

    // Sliders 14 and 15 also move the microphone in the picture. Adding 0.5 rounds to the nearest
    // percent, so 49.6 becomes 50.
    if (number == 14)
        mMicPositioner->setDistancePercent ((int) (value + 0.5));
    else if (number == 15)
        mMicPositioner->setPositionPercent ((int) (value + 0.5));

    // The unit receives the distance from the slider's minimum: on a range from -20, a value of 5
    // is sent as 25. The step through float absorbs tiny errors, so 28.999999999 becomes 29 and is
    // not cut to 28.
    sendParameter (number, (int) (float) (value - slider->getMinimum()));

    if (auto* corvaneSlider = dynamic_cast<CorvaneSlider*> (slider))
        corvaneSlider->setValueBoxShown (true);
}

// The picture holds fractions and the sliders percent, so 0.5 becomes 50. Listeners are told
// asynchronously, after this callback has returned.
void VantaComponent::micPositionChanged (MicPositioner* positioner)
{
    if (auto* distance = dynamic_cast<juce::Slider*> (getParameterControl (14)))
        distance->setValue (positioner->mDistance * 100.0, juce::sendNotificationAsync);

    if (auto* centre = dynamic_cast<juce::Slider*> (getParameterControl (15)))
        centre->setValue (positioner->mPosition * 100.0, juce::sendNotificationAsync);
}

void VantaComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto name = e.eventComponent != nullptr ? e.eventComponent->getName() : juce::String();
    juce::ComboBox* box = nullptr;

    if (name == "pwAmpMenuComponent")     box = dynamic_cast<juce::ComboBox*> (getParameterControl (1));
    else if (name == "cabMenuComponent")  box = mCabBox.get();
    else if (name == "micMenuComponent")  box = dynamic_cast<juce::ComboBox*> (getParameterControl (13));

    if (box == nullptr || ! box->isVisible() || ! box->isEnabled())
        return;

    if (box == mCabBox.get())
    {
        // The cabinet box does not step its own selection; the wheel clicks arrow 2 for up and
        // arrow 3 for down, so it has the same effect as the buttons.
        mArrows[wheel.deltaY >= 0.0f ? 2 : 3]->triggerClick();
        return;
    }

    if (auto* stepping = dynamic_cast<CorvaneComboBox*> (box))
        stepping->stepSelection (wheel.deltaY);
}

bool VantaComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getModifiers().isCtrlDown() && (key.getKeyCode() == 'F' || key.getKeyCode() == 'f'))
    {
        if (auto* search = dynamic_cast<juce::TextEditor*> (findChild ("Search Field")))
        {
            // Moving the caret to the start and then to the end with selection marks the whole
            // text, so typing replaces it. The key counts as handled even when there is no search
            // field.
            search->setCaretPosition (0);
            search->moveCaretToEnd (true);
            search->grabKeyboardFocus();
        }

        return true;
    }

    return false;
}

//==============================================================================
void VantaComponent::handleStoreInfos()
{
    mLoginChanged = true;
}

void VantaComponent::filterThreadFinished (FilterThread*)
{
    // Told on the builder's thread: the lists are taken on the message thread, once for
    // any number of passes that end before it gets there.
    if (mFilterReady.exchange (true))
        return;

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VantaComponent> (this)]
    {
        if (auto* self = safe.getComponent())
            self->takeFinishedPass();
    });
}

void VantaComponent::takeFinishedPass()
{
    // Lowered before the lists are read. A pass that ends after this point posts a new call, where
    // lowering it later could lose that pass.
    mFilterReady = false;

    if (mController == nullptr)
        return;

    mLists = CabinetBrowserSource::get();
    auto& current = mController->mCabinetInfos[0];

    // The pane takes the refreshed entry of its cabinet.
    for (const auto& entry : mLists.merged)
    {
        if (entry.name == current.name)
        {
            current = entry;
            updateCabinetInfo();
            break;
        }
    }

    fillCabinetMenu();
    mCurrentCabinetIndex = mCabBox->getSelectedId() - 1;
}

void VantaComponent::downloadFinished()
{
    // Read now and captured by value, so the posted code does not need to ask the download thread
    // again.
    const bool succeeded = mPreviewDownload != nullptr && mPreviewDownload->isSuccessful();

    // Posted, not done under a lock: the editor may be gone by the time it runs.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VantaComponent> (this), succeeded]
    {
        // Comes before the editor is checked, so the overlay goes away even if the editor was
        // closed during the download.
        hideOverlay();
        auto* self = safe.getComponent();

        if (self == nullptr || self->mController == nullptr)
            return;

        if (! succeeded)
        {
            self->previewDownloadFailed();
            return;
        }

        if (auto* wait = dynamic_cast<juce::Label*> (self->findChild ("Wait label")))
        {
            const auto* writer = findUsbWriteThread();
            const bool writing = writer != nullptr && writer->transferBusy.load();
            wait->setText ("Loading cabinet...", juce::dontSendNotification);
            // The label stays up only if the preview is still being written to the unit.
            wait->setVisible (writing);
        }

        const auto& cab = self->mController->mCabinetInfos[0];

        // Another cabinet may have been chosen during the download. The picture and microphones
        // are taken only if a filled store cabinet is still current.
        if (cab.flag == 1 && cab.source == CabinetInfo::sourceOnline)
        {
            self->updateCabinetPicture();
            self->loadMicNames();
        }
    });
}

//==============================================================================
void VantaComponent::updateLoginState()
{
    auto* online = dynamic_cast<juce::ImageComponent*> (findChild ("Online Component"));

    if (online != nullptr)
        online->setImage (gStoreLoggedIn.load() != 0 ? mOnlineImage : mOfflineImage);
}

bool VantaComponent::showInternetError()
{
    if (auto* main = findMainComponent (this))
        return main->showInternetError();

    return false;
}

void VantaComponent::modalDialogFinished (int callbackId, int)
{
    // Whatever the result, the finished dialog is not kept.
    if (callbackId == 0)
        mModalDialog.reset();
}

// True for product types 3 and 4 only. Without a controller there is no model to check and the
// answer is false.
bool VantaComponent::isEditorModel() const
{
    if (mController == nullptr)
        return false;

    const int model = mController->mProductType.load();
    return model == 3 || model == 4;
}
