/*
 * Builds the arcade editor, connects it to the controller, the filter thread and the store and
 * download threads, and undoes this when it closes. Callbacks from those threads raise a flag or
 * post a message, which leaves work on the widgets to the message thread. Values are read from the
 * parameter mirror and sent through one method that also refreshes the fly case rows they concern.
 * Browser positions run through the displayed cabinets and on into the favourites.
 */
#include "screens/vanta/VantaArcadeComponent.h"
#include "screens/store/StoreOpening.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "screens/vanta/EditorMessages.h"
#include "ui/CorvaneEditorComponent.h"
#include "ui/EmbeddedArt.h"
#include "ui/UiResources.h"
#include "usb/USBThread.h"
#include "web/StoreSession.h"

ArcadeStoreServices& ArcadeStoreServices::get()
{
    // Built on first use and returned by reference, so a function put into openStore later
    // replaces the default for all callers.
    static ArcadeStoreServices services = []
    {
        ArcadeStoreServices s;
        s.openStore = [] (juce::Component& from) { StoreOpening::openStore (from, StoreOpening::Variant::arcade, nullptr); };
        return s;
    }();
    return services;
}

VantaArcadeComponent::EditorModalComponentManager::EditorModalComponentManager (VantaArcadeComponent* editor,
                                                                                int callbackId)
    : mEditor (editor), mCallbackId (callbackId)
{
}

void VantaArcadeComponent::EditorModalComponentManager::modalStateFinished (int result)
{
    // The dialog can end after the editor has gone; the pointer is then null and the result is
    // dropped.
    if (auto* editor = mEditor.getComponent())
        editor->modalDialogFinished (mCallbackId, result);
}

//==============================================================================
VantaArcadeComponent::VantaArcadeComponent()
    : juce::Component ("VantaArcadeComponent")
{
    setLookAndFeel (&mLookAndFeel);
    mTextFont = UiResources::getFont (UiResources::regularTypeface, 23.0f);
    mTitleFont = UiResources::getFont (UiResources::boldTypeface, 18.0f);
    mSmallFont = UiResources::getFont (UiResources::regularTypeface, 15.0f);
    mLabelFont = UiResources::getFont (UiResources::regularTypeface, 18.0f);

    mController = MainTraitement::getInstance();
    // Without a controller the screen is laid out at scale 1.
    mScale = mController != nullptr ? mController->mGuiSize : 1.0f;
    mLookAndFeel.uiScale = mScale;

    if (mController != nullptr && mController->mPreviewDownloadThread != nullptr)
        mPreviewDownload = mController->mPreviewDownloadThread.get();

    // Told of every pass from before the lists are taken: one that ends meanwhile is taken
    // again on the first tick.
    getGlobalFilterThread().addListener (this);
    mLists = CabinetBrowserSource::get();
    mTransfer = std::make_unique<CabinetTransferChain> (*this);
    mTransfer->mArcadeTexts = true;
    mTransfer->onSuccess = [this] (int bank, int slot, const juce::String& name) { transferSucceeded (bank, slot, name); };

    createControls();
    // The order matters: the current cabinet is settled first, then the labels and the menu are
    // made from it, and only then can the selected item of the filled box give the list position.
    resolveCurrentCabinet();
    updateCabinetLabels();
    fillCabinetMenu();

    if (mController != nullptr && mController->mCabinetInfos[0].name.isNotEmpty())
        mCurrentListIndex = mCabBox->getSelectedId() - 1;

    setOpaque (true);
    resized();

    setFlyCaseMode (closed, true);
    refreshFlyCaseRows (microphones);
    refreshFlyCaseRows (rooms);
    refreshFlyCaseRows (cabinets);

    getInternetInfosThread().addListener (this);
    mLoginResultPending = false;

    if (mPreviewDownload != nullptr)
        mPreviewDownload->addListener (this);

    addKeyListener (this);
    mAnimator.addChangeListener (this);
    updateLoginState();

    // The arcade browses cabinets only: user impulse files stay out of the lists.
    auto& filter = getGlobalFilterThread();

    // A pass is started if user files were showing or if the filter is still idle. Only the first
    // case is remembered in mUserFilesHidden, so that closing the editor does not switch on a
    // filter that was already off.
    if (filter.getInstrumentFilter (2) || filter.getState() == FilterThread::idle)
    {
        mUserFilesHidden = filter.getInstrumentFilter (2);
        filter.setInstrumentFilter (2, false);
        filter.startFiltering (0);
    }

    setSizeFromBackground();
    startTimer (timerPeriodMs);
}

VantaArcadeComponent::~VantaArcadeComponent()
{
    // Stopped first, so that no tick runs while the members are being released.
    stopTimer();

    // Every listener list first: no worker calls into a screen being taken apart.
    if (mController != nullptr && MainTraitement::getInstance() != nullptr)
    {
        getInternetInfosThread().removeListener (this);
        getGlobalFilterThread().removeListener (this);

        if (mPreviewDownload != nullptr)
            mPreviewDownload->removeListener (this);

        // The user files hidden for this screen's lists come back for the editor's browser,
        // which shows them under its own "User" toggle.
        if (mUserFilesHidden)
        {
            auto& filter = getGlobalFilterThread();
            filter.setInstrumentFilter (2, true);
            filter.startFiltering (1);
        }
    }

    mAnimator.removeChangeListener (this);
    // The listener was removed just before, so this stop does not call back into the editor. With
    // false the components stay where they are instead of jumping to their final places.
    mAnimator.cancelAllAnimations (false);
    removeKeyListener (this);

    // A message still up outlives the editor while its unit stays (a preset it loaded turned the
    // unit to the other editor); otherwise it ends with it.
    EditorMessages::outlive (*this, std::move (mModalDialog));
    // The transfer chain was given a reference to this editor and a callback into it, so it goes
    // before the controls do.
    mTransfer.reset();

    for (auto& control : mParameterControls)
        control.reset();

    mGuitarCategoryMenus.clear();
    mBassCategoryMenus.clear();
    // The look and feel is a member and is destroyed before the component base class, which must
    // not be left pointing to it.
    setLookAndFeel (nullptr);
}

//==============================================================================
int VantaArcadeComponent::getParameter (int number, uint8_t& changed, bool clear)
{
    // The caller gets the flag as it stood before any clearing. Without clear nothing in the
    // mirror changes, so peekParameter leaves a change for the reader that consumes it.
    auto entry = ::getParameter (number, 0);
    changed = entry.changed;

    if (clear && entry.changed != 0)
    {
        // The flag goes first: a newer value then raises it again for the next tick.
        clearParameterChanged (number);
        // The second read catches a value that came in before the flag was cleared: if 3 turned
        // into 4 meanwhile, 4 is returned, although its own flag may have been cleared as well.
        entry.value = ::getParameter (number, 0).value;
    }

    return entry.value;
}

int VantaArcadeComponent::peekParameter (int number)
{
    uint8_t changed = 0;
    return getParameter (number, changed, false);
}

void VantaArcadeComponent::sendParameter (int number, int value)
{
    if (mController != nullptr)
        mController->sendParameter (number, value);

    // Parameters 8, 13 and 26 are the ones shown as rows: cabinet, microphone and room. Their rows
    // are refreshed even without a controller to send to.
    if (number == 8)
        refreshFlyCaseRows (cabinets);
    else if (number == 13)
        refreshFlyCaseRows (microphones);
    else if (number == 26)
        refreshFlyCaseRows (rooms);
}

juce::Component* VantaArcadeComponent::getParameterControl (int number) const
{
    return juce::isPositiveAndBelow (number, numParameterControls) ? mParameterControls[(size_t) number].get() : nullptr;
}

juce::Component* VantaArcadeComponent::findChild (const juce::String& name) const
{
    // Looks through the general children first, then the parameter controls, and returns the first
    // match, so a name used twice hides the later one. The pointer stays owned by the editor.
    for (const auto& child : mChildren)
        if (child->getName() == name)
            return child.get();

    for (const auto& control : mParameterControls)
        if (control != nullptr && control->getName() == name)
            return control.get();

    return nullptr;
}

juce::Button* VantaArcadeComponent::getArrow (int index) const
{
    return juce::isPositiveAndBelow (index, (int) mArrows.size()) ? mArrows[(size_t) index] : nullptr;
}

// One position covers two lists: with 10 displayed cabinets, position 9 is the last of them and 12
// is favourite 2. A negative position or one past both lists gives null. The pointer leads into
// mLists, so it must not be kept once the lists are replaced.
const CabinetInfo* VantaArcadeComponent::browserEntry (int position) const
{
    const int a = mLists.displayed.size();

    if (juce::isPositiveAndBelow (position, a))
        return &mLists.displayed.getReference (position);

    if (juce::isPositiveAndBelow (position - a, mLists.favourites.size()))
        return &mLists.favourites.getReference (position - a);

    return nullptr;
}

juce::String VantaArcadeComponent::formatTwoDigits (int number)
{
    return PresetMenuFiller::formatTwoDigits (number);
}

juce::Image VantaArcadeComponent::inputLedImage (int index)
{
    return EmbeddedArt::findImage (index == 0 ? "led_input_red_png"
                                   : index <= 2 ? "led_input_yellow_png" : "led_input_green_png");
}

//==============================================================================
void VantaArcadeComponent::sliderValueChanged (juce::Slider* slider)
{
    // The parameter number travels with the slider as a property; a slider without it sends
    // nothing.
    const auto* property = slider->getProperties().getVarPointer (CorvaneEditorComponent::parameterNumberProperty);

    // The unit's values count from 0, so the slider's minimum is taken off: on a slider starting
    // at -10, a position of -4 sends 6. Fractions are cut off.
    if (property != nullptr)
        sendParameter ((int) *property, (int) (float) (slider->getValue() - slider->getMinimum()));
}

void VantaArcadeComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != mSearchField)
        return;

    auto& filter = getGlobalFilterThread();
    filter.setSearchText (editor.getText());
    filter.startFiltering (1);
    updateClearButton();
}

void VantaArcadeComponent::updateClearButton()
{
    auto* clear = dynamic_cast<CorvaneDrawableButton*> (findChild ("clear Button"));

    if (clear == nullptr || mSearchField == nullptr)
        return;

    const bool hasText = mSearchField->getText().isNotEmpty();
    const auto picture = EmbeddedArt::findImage (hasText ? "remove_line4_2_png" : "loupe_grey_png");
    clear->setOnOffImages (picture, picture);

    // Both pictures keep the same centre, 1190.5 by 116.5: the cross is 15 wide from 1183, the
    // magnifier 19 wide from 1181. Changing one set of numbers alone would make the picture jump
    // as the first letter is typed.
    if (hasText)
        setBoundsScaled (clear, 1183, 109, 15, 15);
    else
        setBoundsScaled (clear, 1181, 107, 19, 19);

    keepTextBesidePicture (mSearchField, clear);
}

bool VantaArcadeComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Only Ctrl+F is taken; false lets other keys go on to the next handler.
    if (! (key.getModifiers().isCtrlDown() && (key.getKeyCode() == 'F' || key.getKeyCode() == 'f')))
        return false;

    setFlyCaseMode (cabinets);

    if (mSearchField != nullptr)
    {
        // From the start, moving the caret to the end with true selects the whole text, so typing
        // replaces the previous search.
        mSearchField->setCaretPosition (0);
        mSearchField->moveCaretToEnd (true);
        mSearchField->grabKeyboardFocus();
    }

    return true;
}

//==============================================================================
void VantaArcadeComponent::filterThreadFinished (FilterThread*)
{
    // Only a flag is raised here, as the call comes from the filter thread; the new lists are
    // taken on a tick.
    mFilterFinished = true;
}

void VantaArcadeComponent::handleStoreInfos()
{
    mLoginResultPending = true;
}

void VantaArcadeComponent::downloadFinished()
{
    // Posted, not done under a lock: the screen may be gone by the time it runs.
    const bool succeeded = mPreviewDownload != nullptr && mPreviewDownload->isSuccessful();

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VantaArcadeComponent> (this), succeeded]
    {
        // Done before the check on the editor, so the overlay also comes down when the screen has
        // been closed meanwhile.
        hideOverlay();
        auto* self = safe.getComponent();

        if (self == nullptr || self->mController == nullptr)
            return;

        if (auto* wait = self->findChild ("Wait label"))
        {
            const auto* writer = findUsbWriteThread();
            // The label stays up only while a successful download is still being passed on, that
            // is while the USB writer reports a busy transfer. Without a writer it is hidden.
            wait->setVisible (succeeded && writer != nullptr && writer->transferBusy.load());
        }

        if (! succeeded)
        {
            self->previewDownloadFailed();
            return;
        }

        self->updateCabinetPicture (false);
        self->loadMicNames();
    });
}

//==============================================================================
void VantaArcadeComponent::updateStoreButtonImages()
{
    auto* store = dynamic_cast<CorvaneDrawableButton*> (findChild ("Vendory Button"));

    if (store == nullptr)
        return;

    const bool in = gStoreLoggedIn.load() != 0;
    store->setImages (EmbeddedArt::findImage (in ? "vendory_on_up_png" : "vendory_off_up_png"),
                      EmbeddedArt::findImage (in ? "vendory_on_survol_png" : "vendory_off_survol_png"),
                      EmbeddedArt::findImage (in ? "vendory_on_down_png" : "vendory_off_down_png"));
}

void VantaArcadeComponent::updateLoginState()
{
    // The log-in window itself belongs to the store's opening.
    updateStoreButtonImages();
}

bool VantaArcadeComponent::showInternetError()
{
    if (auto* main = findMainComponent (this))
        return main->showInternetError();

    // Outside a main component there is nobody to show the message, so the reachable flag alone is
    // the answer.
    return gInternetReachable.load() != 0;
}

void VantaArcadeComponent::modalDialogFinished (int callbackId, int)
{
    // Whatever the result, the finished dialog is not kept.
    if (callbackId == 0)
        mModalDialog.reset();
}

void VantaArcadeComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto settle = [this] (juce::Label& label, bool& in, bool& out)
    {
        // The animator reports starts as well as ends, and for whichever component it moves. Each
        // label's flags are therefore cleared only once that label itself is no longer being
        // animated.
        if ((in || out) && ! mAnimator.isAnimating (&label))
            in = out = false;
    };

    settle (mCabHoverLabel, mCabLabelFadingIn, mCabLabelFadingOut);
    settle (mMicHoverLabel, mMicLabelFadingIn, mMicLabelFadingOut);
}

bool VantaArcadeComponent::isEditorModel() const
{
    if (mController == nullptr)
        return false;

    const int model = mController->mProductType.load();
    return model == 3 || model == 4;
}
