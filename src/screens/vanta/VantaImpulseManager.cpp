/*
 * Builds the memory manager screen, switches it between the cabinet memory and the four user
 * banks, and scales its layout. The constructor creates and wires the children, tries to place a
 * file the controller holds ready, then registers with the two filter threads and starts the
 * timers; the destructor undoes this in an order that keeps late callbacks away. mMode is the
 * shared state: 0 stands for cabinets, 1 to 4 for banks, and it decides which left list is visible
 * and where the search field sits. A mode switch therefore sets mMode before it lays out the
 * screen and rebuilds the device list. Positions are written in unscaled units and multiplied by
 * mScale.
 */
#include "screens/vanta/VantaImpulseManager.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "screens/ManagerScreens.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/UiResources.h"
#include "ui/VeldmarkMessageWindow.h"
#include "usb/USBThread.h"
#include "ui/WindowTraces.h"

namespace
{
    // The height of the selected files' and empty slots' counts at full size, the smallest
    // text the screen shows beside its tabs.
    constexpr float tabCaptionHeight = 26.0f;

    const char* const welcomeText =
        "The local list (on the left) shows the Veldmark cabinets and user files on your computer.\n\n\t\t\t\t"
        "The Corvane list (on the right) shows the Veldmark cabinets and user files on your Corvane device. \n\n\t\t\t\t"
        "To load your cabinets or user files into your Corvane device, drag them from the local list and drop them on the Corvane list. \t\t\t\t"
        "If no slot is available, you need to first remove some cabinets or user files from your device. \n\n\t\t\t\t"
        "The removed cabinets will remain available on your hard drive and online.";

    // Both picture tables are indexed by mode, so they need numModes entries in the same order as
    // mModeButtons; setModePictures reads them without a range check.
    const char* const modeOnPictures[] = { "btn_cabmic_on_png", "btn_user_zero_on_png", "btn_user_one_on_png",
                                           "btn_user_two_on_png", "btn_user_three_on_png" };
    const char* const modeOffPictures[] = { "btn_cabmic_off_png", "btn_user_zero_off_png", "btn_user_one_off_png",
                                            "btn_user_two_off_png", "btn_user_three_off_png" };

    // Cuts exactly four characters without checking them, so the name passed in has to end in
    // "_png": "btn_user_one_off_png" becomes "btn_user_one_off_down_png".
    juce::Image downPicture (const char* picture)
    {
        // "btn_x_on_png" is pressed as "btn_x_on_down_png".
        const auto name = juce::String (picture).dropLastCharacters (4) + "_down_png";
        return UiResources::getImage (name.toRawUTF8());
    }
}

// The dialog can finish after the screen was deleted. The SafePointer is null by then, and the
// result is dropped.
void VantaImpulseManager::EditorModalComponentManager::modalStateFinished (int result)
{
    if (screen != nullptr)
        screen->modalDialogFinished (callbackId, result);
}

// Works without a controller too: the filter thread then stays null, the toggles start switched
// on, and the device title and pending file are empty.
VantaImpulseManager::VantaImpulseManager()
    : mController (MainTraitement::getInstance())
{
    setName ("VantaImpulseManager");
    mTreeState = std::make_unique<juce::XmlElement> ("user_impulse_file_tree_state");
    showStopMessage = [this] (const juce::String& message)
    {
        WindowTraces::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Warning", message, this);
    };

    if (mController != nullptr)
    {
        mScale = mController->mGuiSize;
        // Borrowed from the controller, which keeps ownership. It stays null without a controller,
        // so uses of it are guarded by a null check, unlike mCatalogueThread, which takes the
        // address of a reference.
        mFilterThread = mController->mFilterThread.get();
    }

    // When a main component is found, its scale replaces the one just taken from the controller.
    if (auto* main = findMainComponent (this))
        mScale = main->uiScale;

    mCatalogueThread = &getGlobalFilterThread();
    mLabelFont = UiResources::getFont (UiResources::regularTypeface, 18.0f);
    mBackground = UiResources::getImage ("background_empty_wide_png");

    auto label = [this] (juce::Label& l, const char* name, const juce::String& text)
    {
        l.setName (name);
        l.setText (text, juce::dontSendNotification);
        l.setFont (mLabelFont);
        l.setJustificationType (juce::Justification::centred);
        l.setEditable (false);
        // On the dark brushed background black could hardly be read.
        l.setColour (juce::Label::textColourId, juce::Colours::white);
        l.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (l);
    };
    auto image = [this] (juce::ImageComponent& c, const char* name, const char* resource)
    {
        c.setName (name);
        c.setImage (UiResources::getImage (resource));
        addAndMakeVisible (c);
    };

    label (mLocalLabel, "Local cabinets label", {});
    label (mSelectedLabel, "Num local cabs selected label", "Selected files: 0");
    label (mBankLabel, "Bank label", "BANK :");
    // Its box ends a gap before the first mode button, the text against that end, clear of
    // the screen's title on its left.
    mBankLabel.setJustificationType (juce::Justification::centredRight);
    // The order is top, left, bottom, right. The zero on the right lets the text reach the very
    // end of the box.
    mBankLabel.setBorderSize ({ 1, 0, 1, 0 });
    image (mLcdImage, "LCD Image Comp", "lcd_png");
    image (mDragDropImage, "Drag Drop Image Comp", "dragdrop4_png");
    image (mTrashImage, "Trash Image Comp", "trash_png");
    label (mAction, "Action", {});
    mAction.setColour (juce::Label::textColourId, juce::Colours::white);

    // Button index equals mode, but banks are numbered from 0 for the user: i = 1 gives "BANK 0"
    // and i = 4 gives "BANK 3".
    for (int i = 0; i < numModes; ++i)
    {
        auto& b = mModeButtons[(size_t) i];
        b.setName (i == 0 ? juce::String ("cab mic button") : "KurWav button " + juce::String (i - 1));
        b.setCaption (i == 0 ? juce::String ("CABINETS") : "BANK " + juce::String (i - 1));
        b.setTooltip (i == 0 ? juce::String ("Manage your Veldmark cabinets")
                             : "Manage your user impulse responses (Bank " + juce::String (i - 1) + ")");
        b.addListener (this);
        addAndMakeVisible (b);
    }

    setModePictures (0);
    ManagerScreens::addQuitButton (*this, mCloseButton, this);
    mCloseButton.setTooltip ("Quit the Memory Manager");

    label (mFileProgressLabel, "File Progress Label", {});
    label (mTotalProgressLabel, "Total Progress Label", "Total Progress");
    label (mRemainingLabel, "Remaining time Label", {});
    label (mDeviceLabel, "Corvane device Label", mController != nullptr ? mController->getDeviceTitle() : juce::String());
    label (mEmptySlotLabel, "Empty slot Label", "Empty slots : 0");

    // Shows the settings the filter thread already holds, so reopening the screen does not reset
    // them.
    const std::pair<juce::ToggleButton*, bool> toggles[] = {
        { &mGuitarToggle, mFilterThread == nullptr || mFilterThread->getInstrumentFilter (FilterThread::guitarFilter) },
        { &mBassToggle, mFilterThread == nullptr || mFilterThread->getInstrumentFilter (FilterThread::bassFilter) },
        { &mCorvaneToggle, mFilterThread == nullptr || mFilterThread->getSourceFilter (FilterThread::unitSource) },
        { &mComputerToggle, mFilterThread == nullptr || mFilterThread->getSourceFilter (FilterThread::computerSource) },
    };

    for (auto& [toggle, on] : toggles)
    {
        toggle->setName (toggle->getButtonText());
        toggle->setToggleState (on, juce::dontSendNotification);
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        toggle->addListener (this);
        addAndMakeVisible (toggle);
    }

    mSearchField.setMultiLine (false);
    mSearchField.setTextToShowWhenEmpty ("Search (Ctrl + F)", juce::Colours::grey);
    mSearchField.setIndents (0, mSearchField.getTopIndent());
    mSearchField.setText (mFilterThread != nullptr ? mFilterThread->getFilterText() : juce::String(), false);
    mSearchField.addListener (this);
    addAndMakeVisible (mSearchField);
    mClearButton.addListener (this);
    addAndMakeVisible (mClearButton);

    const auto root = mController != nullptr ? mController->mUserImpulseFolder : juce::File();
    // The browser keeps a plain pointer to mUserFilter and does not own it. The filter is declared
    // before mBrowser in the class and so is destroyed after it; keep that order.
    mBrowser = std::make_unique<juce::FileBrowserComponent> (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::canSelectMultipleItems
            | juce::FileBrowserComponent::useTreeView | juce::FileBrowserComponent::filenameBoxIsReadOnly,
        root, &mUserFilter, nullptr);
    mBrowser->setFilenameBoxLabel ({});
    mBrowser->addListener (this);
    // The second argument includes nested children, so clicks on the items inside the tree also
    // reach this screen's mouseUp.
    mBrowser->addMouseListener (this, true);
    addChildComponent (*mBrowser);

    // The display component is a FileTreeComponent because useTreeView was passed above; with a
    // list view the cast would give null and the description would not be set.
    if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent()))
        tree->setDragAndDropDescription ("DragAndDrop");

    for (auto* list : { &mLocalList, &mDeviceList })
    {
        list->setOutlineThickness (1);
        list->setColour (juce::ListBox::outlineColourId, juce::Colour (128, 128, 128));
        list->setMultipleSelectionEnabled (true);
        addAndMakeVisible (*list);
    }

    mLocalList.mInfoButtons = true;
    mDeviceList.addKeyListener (this);
    addKeyListener (this);
    mLocalList.addListener (this);

    addChildComponent (mProgressBar);
    setLookAndFeel (&getCorvaneLookAndFeel());

    // Construction steps 3 and 4: an idle queue, then the pending file's bank.
    hideProgress();
    if (auto* writer = findUsbWriteThread())
        writer->setProgress (0.0f);

    const auto pending = mController != nullptr ? mController->mFileToStore : juce::File();

    if (pending.existsAsFile())
    {
        mSendPending = true;

        // An .rmp file belongs to the cabinet memory, so mMode stays 0. Another file is offered to
        // the banks from mode 1 upwards, each attempt made by building that bank's device list.
        if (pending.hasFileExtension (".rmp"))
            buildDeviceList();
        else
            for (mMode = 1; mMode < numModes; ++mMode)
            {
                buildDeviceList();

                // A cleared mSendPending ends the search with mMode on the bank that took the
                // file. The second test stops at mode 4 even if no bank did; running the loop out
                // would leave mMode at 5, past the last button and picture.
                if (! mSendPending || mMode == numModes - 1)
                    break;
            }
    }
    else
    {
        buildDeviceList();
    }

    // The user must see which bank a pending user file is written to.
    if (mMode != 0)
    {
        setModePictures (mMode);
        mLocalLabel.setText ("Local user files", juce::dontSendNotification);
        for (auto* t : { &mGuitarToggle, &mBassToggle, &mCorvaneToggle, &mComputerToggle })
            t->setVisible (false);
    }

    // The tree and the cabinet list share the same area, so exactly one of them is shown.
    mBrowser->setVisible (mMode != 0);
    mLocalList.setVisible (mMode == 0);
    queueCorruptedSlotCleaning();

    // Registered before the search starts the first pass, so that its end is heard even when
    // no catalogue pass follows (an empty or idle catalogue).
    if (mFilterThread != nullptr)
        mFilterThread->addListener (this);

    mCatalogueThread->addListener (this);
    // The text was set without a notification, so the handler is called by hand to apply it.
    textEditorTextChanged (mSearchField);
    resized();

    // A catalogue pass that ended before the listener was added will not announce that end again,
    // so its list is collected here.
    if (mCatalogueThread->getState() == FilterThread::finished)
        takeCatalogueList();

    startTimer (tickTimer, tickMs);
    startTimer (remainingTimer, remainingMs);
}

VantaImpulseManager::~VantaImpulseManager()
{
    // The timers stop first, so that no further tick works on the queue while it is being closed
    // down.
    stopTimer (tickTimer);
    stopTimer (remainingTimer);
    mBrowser->removeMouseListener (this);

    // A queue cut short, the unit gone or the screen left, still says what the unit did.
    if (! mQueue.isEmpty())
        stopQueue (linkIsUp() ? "The Memory Manager closed before its work was done."
                              : "The connection to your Corvane device was lost.");

    // Both builders belong to the controller; a controller already gone took them with it.
    if (auto* controller = MainTraitement::getInstance(); controller != nullptr && controller == mController)
    {
        // Getting here means the controller is the very one the screen was built with, so both
        // thread pointers are still valid. A different instance fails the comparison, and the old
        // pointers are not touched.
        if (mFilterThread != nullptr)
            mFilterThread->removeListener (this);

        mCatalogueThread->removeListener (this);
        // Comes after the listener is removed, so the end of this pass is not reported to a screen
        // that is being destroyed.
        mCatalogueThread->startFiltering (0);
    }

    // Comes after the listeners are removed, so a pass that ends later cannot request another
    // update once this one is cancelled.
    cancelPendingUpdate();

    if (mWelcomeWindow != nullptr)
    {
        // Closed first, so that its callback never reaches a screen that is gone.
        mWelcomeWindow->exitModalState (-1);
        mWelcomeWindow.reset();
    }

    mDeviceList.mRows.clear();
    mDeviceList.removeKeyListener (this);
    removeKeyListener (this);
    mLocalList.removeListener (this);
    setLookAndFeel (nullptr);
}

// Changes the look of the tabs only; mMode is left to the caller, which has to keep the two in
// step.
void VantaImpulseManager::setModePictures (int mode)
{
    for (int i = 0; i < numModes; ++i)
    {
        const auto* picture = i == mode ? modeOnPictures[i] : modeOffPictures[i];
        const auto normal = UiResources::getImage (picture);
        // The first argument is false so that the button keeps the bounds given by resized()
        // instead of taking the picture's size. The normal picture also serves for the mouse-over
        // state.
        mModeButtons[(size_t) i].setImages (false, true, true, normal, 1.0f, {}, normal, 1.0f, {},
                                            downPicture (picture), 1.0f, {});
        mModeButtons[(size_t) i].setCaptionColour (i == mode ? ButtonCaption::chosenColour : juce::Colour());
    }
}

// Covers both lists, the mode tabs and the quit button. The search field, its clear button, the
// four filter toggles and the file browser keep their state.
void VantaImpulseManager::setControlsEnabled (bool enabled)
{
    mLocalList.setEnabled (enabled);
    mDeviceList.setEnabled (enabled);

    for (auto& b : mModeButtons)
        b.setEnabled (enabled);

    mCloseButton.setEnabled (enabled);
}

// Finds the sender by address. The quit and mode branches return early, so the filter and search
// branches below see only the remaining buttons.
void VantaImpulseManager::buttonClicked (juce::Button* button)
{
    if (button == &mCloseButton)
    {
        showOverlay();
        ShellState::memoryManagerRequested = false;
        return;
    }

    if (button == &mModeButtons[0])
    {
        setModePictures (0);

        for (auto* t : { &mGuitarToggle, &mBassToggle, &mCorvaneToggle, &mComputerToggle })
            t->setVisible (true);

        mLocalList.setVisible (true);
        mBrowser->setVisible (false);

        // While a bank is shown, clearing the search refreshes the file tree and leaves the filter
        // thread alone, so the filter may hold an older text. It gets the current one on the way
        // back to cabinets. The test needs the old mMode and must stay above the assignment.
        if (mMode != 0 && mFilterThread != nullptr)
        {
            mFilterThread->setSearchText (mSearchField.getText());
            mFilterThread->startFiltering (1);
        }

        // Set before resized(), because layOutSearch places the field by mode and the toggles'
        // widths follow from it.
        mMode = 0;
        buildLocalList();
        resized();
        buildDeviceList();
        return;
    }

    // k is the bank number and k + 1 the mode: a click on "BANK 2" matches k = 2, which is
    // mModeButtons[3] and mode 3.
    for (int k = 0; k < 4; ++k)
        if (button == &mModeButtons[(size_t) k + 1])
        {
            setModePictures (k + 1);
            mBrowser->setVisible (true);
            mLocalList.setVisible (false);

            for (auto* t : { &mGuitarToggle, &mBassToggle, &mCorvaneToggle, &mComputerToggle })
                t->setVisible (false);

            mLocalLabel.setText ("Local user files", juce::dontSendNotification);
            mLocalLabel.setTooltip ({});
            // Has to be read before mMode is overwritten. Going from one bank to another changes
            // the device side, while the tree of local files is not refreshed again.
            const bool fromCabinets = mMode == 0;
            mMode = k + 1;

            if (fromCabinets)
                refreshUserFileTree();

            resized();
            selectionChanged();
            buildDeviceList();
            return;
        }

    if (mFilterThread != nullptr)
    {
        if (button == &mGuitarToggle || button == &mBassToggle)
        {
            // A ToggleButton flips its state before it calls its listeners, so getToggleState()
            // already gives the new setting.
            mFilterThread->setInstrumentFilter (button == &mGuitarToggle ? 0 : 1, button->getToggleState());
            mFilterThread->startFiltering (1);
            return;
        }

        if (button == &mCorvaneToggle || button == &mComputerToggle)
        {
            mFilterThread->setSourceFilter (button == &mCorvaneToggle ? 0 : 1, button->getToggleState());
            mFilterThread->startFiltering (1);
            return;
        }
    }

    if (button == &mClearButton)
    {
        // The false suppresses the change notification, so the icon, the layout and the filtering
        // are all updated by hand below.
        mSearchField.setText ({}, false);
        layOutSearch();
        mSearchField.repaint();

        if (mMode == 0)
        {
            if (mFilterThread != nullptr)
            {
                mFilterThread->setSearchText ({});
                mFilterThread->startFiltering (1);
            }
        }
        else
        {
            refreshUserFileTree();
        }
    }
}

// Opens the window at most once per controller, as the shown flag lives there and outlasts this
// screen. The user's setting must also be exactly 1.
void VantaImpulseManager::showWelcomeIfDue()
{
    if (mController == nullptr || mController->mWelcomeMemoryManagerShown != 0
        || mController->mShowWelcomeMemoryManager != 1 || mWelcomeWindow != nullptr)
        return;

    // JUCE's modal manager deletes the callback after running it, so this pointer is not owned and
    // must not be deleted here; modalDialogFinished resets it.
    mWelcomeCallback = new EditorModalComponentManager (this, 0);
    mWelcomeWindow = ManagerScreens::showWelcome (*this, "Welcome to the Memory Manager!", welcomeText, mWelcomeCallback);
    mController->mWelcomeMemoryManagerShown = 1;
}

void VantaImpulseManager::modalDialogFinished (int callbackId, int result)
{
    mWelcomeCallback = nullptr;

    // The destructor closes the window with -1, which must not count as an answer from the user.
    if (callbackId != 0 || result == -1 || mWelcomeWindow == nullptr || mController == nullptr)
        return;

    ManagerScreens::finishWelcome (mWelcomeWindow, mController->mShowWelcomeMemoryManager);
}

void VantaImpulseManager::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.drawImage (mBackground, 0, 0, juce::roundToInt (mBackground.getWidth() * mScale),
                 juce::roundToInt (mBackground.getHeight() * mScale), 0, 0, mBackground.getWidth(), mBackground.getHeight());
    // The panel lies behind the left list. Its lower edge, 294 + 342 = 636, is the same as the
    // list's, 270 + 366.
    const juce::Rectangle<int> panel (scaled (146), scaled (294), scaled (441), scaled (342));
    g.setColour (juce::Colours::white);
    g.fillRect (panel);
    g.setColour (juce::Colours::black);
    g.drawRect (panel, 1);
    g.setColour (juce::Colours::white);
    g.setFont (UiResources::getFont (UiResources::boldItalicTypeface, 36.0f * mScale));
    g.drawSingleLineText ("MEMORY MANAGER", juce::roundToInt (120 * mScale), juce::roundToInt (120 * mScale));
}

// Depends on mMode and on whether the field is empty, so it has to run again when either changes.
// In cabinet mode the field and its button sit 94 units further right (376 against 282), which
// leaves room for the toggles.
void VantaImpulseManager::layOutSearch()
{
    const bool cabinets = mMode == 0;
    setTextEditorBoundsScaled (&mSearchField, cabinets ? 376 : 282, 224, 168, 22, 18);

    if (mSearchField.isEmpty())
    {
        mClearButton.setOnOffImages (UiResources::getImage ("loupe_grey_png"), UiResources::getImage ("loupe_grey_png"));
        setBoundsScaled (&mClearButton, cabinets ? 521 : 427, 226, 19, 19);
    }
    else
    {
        mClearButton.setOnOffImages (UiResources::getImage ("remove_line4_2_png"), UiResources::getImage ("remove_line4_2_png"));
        // The cross is smaller than the loupe but keeps its centre: 523 + 7.5 and 521 + 9.5 both
        // give 530.5 across, and 228 + 7.5 and 226 + 9.5 both give 235.5 down.
        setBoundsScaled (&mClearButton, cabinets ? 523 : 429, 228, 15, 15);
    }

    // Comes last because it relates the field to the button, and both need their final bounds
    // first.
    keepTextBesidePicture (&mSearchField, &mClearButton);
}

void VantaImpulseManager::resized()
{
    struct LabelPlace { juce::Label* label; int x, y, w, h, font; };
    // Each row holds x, y, width, height and font size in unscaled units.
    const LabelPlace labels[] = {
        { &mFileProgressLabel, 626, 544, 302, 48, 22 },
        { &mRemainingLabel, 626, 622, 302, 48, 22 },
        { &mBankLabel, 488, 82, 96, 48, 26 },
        { &mAction, 684, 230, 190, 24, 20 },
        { &mDeviceLabel, 960, 128, 450, 48, 30 },
        { &mEmptySlotLabel, 960, 168, 450, 48, 26 },
        { &mLocalLabel, 146, 128, 442, 48, 30 },
        { &mSelectedLabel, 146, 168, 442, 48, 26 },
    };

    for (auto& l : labels)
        setLabelBoundsScaled (l.label, l.x, l.y, l.w, l.h, l.font);

    setBoundsScaled (&mProgressBar, 626, 592, 302, 26);
    setBoundsScaled (&mTotalProgressLabel, 626, 592, 302, 26);
    setBoundsScaled (&mLcdImage, 680, 224, 198, 36);

    // The tabs' captions are as tall as the screen's smallest text.
    for (int i = 0; i < numModes; ++i)
    {
        // The tabs are 140 units apart and 112 wide, which leaves gaps of 28. The last one starts
        // at 596 + 560 = 1156 and ends at 1268, short of the quit button at 1400.
        setBoundsScaled (&mModeButtons[(size_t) i], 596 + 140 * i, 96, 112, 26);
        mModeButtons[(size_t) i].setCaptionHeight (tabCaptionHeight * mScale);
    }

    setBoundsScaled (&mCloseButton, 1400, 96, 60, 26);
    mCloseButton.setCaptionHeight (tabCaptionHeight * mScale);
    setBoundsScaled (&mGuitarToggle, 176, 212, 168, 22);
    setBoundsScaled (&mBassToggle, 176, 236, 168, 22);
    setBoundsScaled (&mCorvaneToggle, 276, 212, 168, 22);
    setBoundsScaled (&mComputerToggle, 276, 236, 168, 22);

    for (auto* t : { &mGuitarToggle, &mBassToggle, &mCorvaneToggle, &mComputerToggle })
        t->changeWidthToFitText();

    // Must run after the toggles are fitted and before they are narrowed, since the narrowing
    // reads the field's new x. At scale 1 in cabinet mode it allows 376 - 276 - 2 = 98 pixels. In
    // a bank only 4 would remain, but the toggles are hidden then, and returning to cabinets lays
    // them out afresh.
    layOutSearch();

    // The toggles fitted to their text in the library's font end before the search field;
    // their own text is narrowed to that width instead of running under the field.
    for (auto* t : { &mCorvaneToggle, &mComputerToggle })
        t->setSize (juce::jmin (t->getWidth(), mSearchField.getX() - t->getX() - scaled (2)), t->getHeight());

    setBoundsScaled (&mLocalList, 146, 270, 442, 366);
    setBoundsScaled (mBrowser.get(), 146, 266, 448, 368);
    setBoundsScaled (&mDeviceList, 969, 270, 440, 366);
    setBoundsScaled (&mDragDropImage, 723, 300, 112, 112);
    setBoundsScaled (&mTrashImage, 729, 420, 96, 96);

    // At least one pixel, so that a very small scale cannot round the row height down to zero.
    const int rowHeight = juce::jmax (1, scaled (26));

    for (auto* list : { &mLocalList, &mDeviceList })
    {
        list->setRowHeight (rowHeight);
        list->getViewport()->setScrollBarThickness (juce::jmax (1, scaled (8)));
    }

    if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent()))
        tree->setItemHeight (rowHeight);

    // The size follows from mScale alone: at 0.5 it is 777 by 350, whatever size a parent had set.
    // Setting a different size calls resized() again; that nested call asks for the same size,
    // which changes nothing, so the recursion ends there.
    setSize (juce::roundToInt (baseWidth * mScale), juce::roundToInt (baseHeight * mScale));
}
