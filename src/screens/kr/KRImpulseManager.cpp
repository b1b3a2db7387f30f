/*
 * Runs the memory manager screen, with the computer's cabinets or user files on the left and the
 * device's on the right. Mode 0 stands for cabinets and modes 1 to 4 for the user banks; the mode
 * decides which local list is visible and what buildDeviceList shows. The constructor builds the
 * controls, queues a file handed over by the controller and starts two timers. The destructor
 * stops them, reports unfinished work and clears what the controller still holds. The controller
 * may be null, and the code tests for that before using it.
 */
#include "screens/kr/KRImpulseManager.h"

#include "screens/ManagerScreens.h"
#include "screens/kr/ManagerScreenParts.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "device/TransferQueues.h"
#include "files/RegularFile.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/DialogRunner.h"
#include "ui/RenameDialogComponent.h"
#include "ui/UiResources.h"
#include "ui/VeldmarkMessageWindow.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "ui/WindowTraces.h"

namespace
{
    // The height of the selected files' and empty slots' counts at full size, the smallest
    // text the screen shows beside its tabs.
    constexpr float tabCaptionHeight = 26.0f;

    const char* const welcomeTitle = "Welcome to the Memory Manager!";
    const char* const welcomeText =
        "The local list (on the left) shows the Veldmark cabinets and user files on your computer.\n\n\t\t\t\t"
        "The Corvane list (on the right) shows the Veldmark cabinets and user files on your Corvane device. \n\n\t\t\t\t"
        "To load your cabinets or user files into your Corvane device, drag them from the local list and drop them on the Corvane list. \t\t\t\t"
        "If no slot is available, you need to first remove some cabinets or user files from your device. \n\n\t\t\t\t"
        "The removed cabinets will remain available on your hard drive and online.";

    const juce::Colour lightBlue (173, 216, 230);
    const juce::Colour outlineGrey (128, 128, 128);
    constexpr int rowHeight = 26;

    /** The pictures shrunk to the button's size beforehand: the button's own drawing would
        shrink them in one step and lose the caption's strokes at the smaller scales. */
    void setButtonImages (juce::ImageButton& button, const char* normal, const char* pressed)
    {
        // The pictures are fitted to the size the button has at this moment, so this has to be
        // called again after each change of its bounds, as resized() does.
        const int width = button.getWidth(), height = button.getHeight();
        const auto image = UiResources::getImageFittedTo (normal, width, height);
        button.setImages (false, true, true, image, 1.0f, {}, image, 1.0f, {},
                          UiResources::getImageFittedTo (pressed, width, height), 1.0f, {});
    }
}

bool KRImpulseManager::UserIRFileFilter::isFileSuitable (const juce::File& file) const
{
    const auto extension = file.getFileExtension();
    return (extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".kur")
        && RegularFile::isListable (file);
}

void KRImpulseManager::EditorModalComponentManager::modalStateFinished (int result)
{
    // The code given when the dialog was opened goes back with the result, so that the screen can
    // tell which dialog has ended.
    if (screen != nullptr)
        screen->welcomeFinished (dialogCode, result);
}

KRImpulseManager::KRImpulseManager()
    : mController (MainTraitement::getInstance())
{
    setName ("KRImpulseManager");
    // The two notices are held as replaceable functions instead of direct calls; the destructor
    // tests this one before calling it, so it may be empty.
    showStopMessage = [this] (const juce::String& message)
    {
        WindowTraces::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Warning", message, this);
    };
    showNoSlotNotice = [this] (const juce::String& message)
    {
        WindowTraces::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Send preview", message, this);
    };

    if (mController != nullptr)
        mScale = mController->mGuiSize;

    mRegularFont = UiResources::getFont (UiResources::regularTypeface, 26.0f);
    mActionFont = UiResources::getFont ("ericssontf", 20.0f);

    auto label = [this] (juce::Label& l, const char* name, const juce::String& text)
    {
        ManagerScreenParts::addLabel (*this, l, name, text);
    };
    label (mLeftTitle, "Local cabinets label", {});
    label (mLeftCount, "Num local cabs selected label", "Selected files: 0");
    label (mBankLabel, "Bank label", "BANK :");
    // Centred in its box the title would sit under the mode buttons.
    mBankLabel.setJustificationType (juce::Justification::centredLeft);

    auto image = [this] (juce::ImageComponent& c, const char* name, const char* resource)
    {
        ManagerScreenParts::addImage (*this, c, name, resource);
    };
    image (mLcdImage, "LCD Image Comp", "lcd_png");
    image (mDragDropImage, "Drag Drop Image Comp", "dragdrop4_png");
    image (mTrashImage, "Trash Image Comp", "trash_png");

    label (mAction, "Action", {});
    ManagerScreenParts::makeActionLabel (mAction);

    auto button = [this] (juce::ImageButton& b, const char* name, const char* tooltip, const char* normal, const char* pressed)
    {
        b.setName (name);
        b.setTooltip (tooltip);
        setButtonImages (b, normal, pressed);
        b.addListener (this);
        addAndMakeVisible (b);
    };
    button (mCabinetButton, "cab mic button", "Manage your Veldmark cabinets", "btn_cabmic_on_png", "btn_cabmic_on_down_png");
    button (mUserButton, "User button", "Manage your user impulse responses", "btn_user_off_png", "btn_user_off_down_png");
    mCabinetButton.setCaption ("CABINETS");
    mCloseButton.setCaption ("QUIT");
    mCloseButton.setAboveLampStrip (false);
    mUserButton.setCaption ("USER");
    button (mCloseButton, "Close button", "Quit the memory manager", "btn_quit_png", "btn_quit_pressed_png");

    label (mFileProgressLabel, "File Progress Label", "File Progress");
    label (mTotalProgressLabel, "Total Progress Label", "Total Progress");
    addAndMakeVisible (mProgressBar);
    label (mRemainingTimeLabel, "Remaining time Label", {});
    label (mDeviceLabel, "Corvane device Label", mController != nullptr ? mController->getDeviceTitle() : juce::String());
    label (mEmptySlotLabel, "Empty slot Label", {});

    mLocalList.setOutlineThickness (1);
    mLocalList.setColour (juce::ListBox::outlineColourId, outlineGrey);
    mLocalList.setMultipleSelectionEnabled (true);
    mLocalList.addListener (this);
    addAndMakeVisible (mLocalList);

    // The browser keeps a pointer to mFilter and does not own it, so the filter has to live as
    // long as the browser.
    mBrowser = std::make_unique<juce::FileBrowserComponent> (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::canSelectMultipleItems
            | juce::FileBrowserComponent::useTreeView,
        mController != nullptr ? mController->mUserImpulseFolder : juce::File(), &mFilter, nullptr);
    mBrowser->addListener (this);
    mBrowser->setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, lightBlue);
    addAndMakeVisible (*mBrowser);

    mUnitList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    mUnitList.setOutlineThickness (1);
    mUnitList.setColour (juce::ListBox::outlineColourId, outlineGrey);
    mUnitList.setMultipleSelectionEnabled (true);
    mUnitList.addKeyListener (this);
    addAndMakeVisible (mUnitList);

    setLookAndFeel (&getCorvaneLookAndFeel());
    juce::LookAndFeel::setDefaultLookAndFeel (&getCorvaneLookAndFeel());
    // Setting the size runs resized(), which dereferences mBrowser and lays out every control, so
    // this must stay behind their creation.
    setSize (scaled (baseWidth), scaled (baseHeight));

    mProgressBar.setVisible (false);
    mFileProgressLabel.setVisible (false);
    mTotalProgressLabel.setVisible (false);

    if (auto* writer = findUsbWriteThread())
        writer->setProgress (0.0f);

    // A file waiting in the controller is to be stored right away. An empty juce::File means there
    // is none, and the device list is built just once.
    const auto pending = mController != nullptr ? mController->mFileToStore : juce::File();

    if (pending != juce::File())
    {
        mPendingFile = true;

        // An .rmp file is tried in the starting mode alone. Any other file tries the banks in turn
        // until buildDeviceList has raised mPendingQueued. If only banks 2 and 4 have reported
        // their slots, the order is 1, 2, 4, as bank 1 is tried without that test.
        if (pending.getFileExtension() == ".rmp")
            buildDeviceList();
        else
            for (int mode = 1; mode <= 4 && ! mPendingQueued; ++mode)
            {
                // A bank whose slot list never came is not known to have room: writing into
                // it could push the unit's own files out.
                if (mode > 1 && mController->mUserBankReceived[(size_t) (mode - 1)].load() == 0)
                    continue;

                mMode = mode;
                buildDeviceList();
            }
    }
    else
    {
        buildDeviceList();
    }

    buildLocalList();
    // The loop above may have moved mMode to another bank, so the visible list and the tab
    // pictures are brought in line with it here.
    setMode (mMode);
    queueCorruptedSlotCleaning();

    if (isAutoLoad())
        queueDefaultCabinets();

    startTimer (stepTimerId, stepTickMs);
    startTimer (estimateTimerId, estimateTickMs);
}

KRImpulseManager::~KRImpulseManager()
{
    // The timers go first, so that no further step is taken on a queue that is being given up.
    stopTimer (stepTimerId);
    stopTimer (estimateTimerId);

    // A queue cut short, the unit gone or the screen left, still says what the unit did.
    if (! mQueue.isEmpty())
    {
        // Which reason is given depends on the link at this moment: still up means that the screen
        // was closed early, down means that the device went away.
        stopQueue (ManagerScreens::linkIsUp() ? "The Memory Manager closed before its work was done."
                                              : "The Corvane device was disconnected.");
    }
    else if (const auto failed = failureText(); failed.isNotEmpty())
    {
        // The queue had come to its end, but some of its work failed; that is still told before
        // the screen goes.
        if (showStopMessage)
            showStopMessage (failed);
    }

    if (mWelcomeWindow != nullptr)
    {
        // Closed first, so that its callback never reaches a screen that is gone.
        mWelcomeWindow->exitModalState (-1);
        mWelcomeWindow.reset();
    }

    // Cleared so that the next opening of the screen does not queue the same file again.
    if (mController != nullptr)
        mController->mFileToStore = juce::File();

    if (auto* reader = findUsbReadThread())
        reader->operationFinished = true;

    mLocalList.removeListener (this);
    mUnitList.removeKeyListener (this);
    // JUCE wants a component to let go of its look and feel before either of them is destroyed.
    setLookAndFeel (nullptr);
}

// The values 1 and 3 of mLaunchedForUnit make the constructor queue the default cabinets without
// the user asking.
bool KRImpulseManager::isAutoLoad() const
{
    return mController != nullptr && (mController->mLaunchedForUnit == 1 || mController->mLaunchedForUnit == 3);
}

void KRImpulseManager::paint (juce::Graphics& g)
{
    ManagerScreenParts::paintBackground (g, *this, "MEMORY MANAGER");
}

// Lays everything out from positions given at full size, multiplied by mScale. Fonts, caption
// heights, rows and scroll bars are scaled here as well, so a new mScale takes effect through one
// call of this method.
void KRImpulseManager::resized()
{
    struct LabelPlace { juce::Label* label; int x, y, w, h; float font; };
    const LabelPlace labels[] = {
        { &mLeftTitle, 146, 128, 450, 48, 30.0f },
        { &mLeftCount, 146, 168, 450, 48, 26.0f },
        { &mBankLabel, 590, 82, 300, 48, 30.0f },
        { &mAction, 684, 230, 190, 24, 20.0f },
        { &mFileProgressLabel, 570, 584, 450, 48, 24.0f },
        { &mTotalProgressLabel, 428, 632, 450, 48, 24.0f },
        { &mRemainingTimeLabel, 1030, 632, 250, 48, 24.0f },
        { &mDeviceLabel, 960, 128, 450, 48, 30.0f },
        { &mEmptySlotLabel, 960, 168, 450, 48, 26.0f },
    };

    for (auto& l : labels)
    {
        setBoundsScaled (l.label, l.x, l.y, l.w, l.h);
        l.label->setFont ((l.label == &mAction ? mActionFont : mRegularFont).withHeight (l.font * mScale));
    }

    setBoundsScaled (&mLcdImage, 680, 224, 198, 36);
    setBoundsScaled (&mDragDropImage, 723, 300, 112, 112);
    setBoundsScaled (&mTrashImage, 729, 460, 96, 96);
    setBoundsScaled (&mCabinetButton, 696, 96, 112, 26);
    setBoundsScaled (&mUserButton, 836, 96, 112, 26);

    // The tabs' captions are as tall as the screen's smallest text.
    for (auto* tab : { &mCabinetButton, &mUserButton })
        tab->setCaptionHeight (tabCaptionHeight * mScale);
    setBoundsScaled (&mCloseButton, 1400, 96, 60, 26);
    mCloseButton.setCaptionHeight (tabCaptionHeight * mScale);
    setBoundsScaled (&mProgressBar, 570, 642, 450, 30);
    // The pictures come after all the button bounds above, because they are shrunk to the size the
    // buttons have now.
    setButtonImages (mCloseButton, "btn_quit_png", "btn_quit_pressed_png");
    setModeButtonImages();
    setBoundsScaled (&mLocalList, 146, 220, 442, 366);
    setBoundsScaled (mBrowser.get(), 146, 220, 448, 360);
    setBoundsScaled (&mUnitList, 960, 220, 440, 366);

    // At half scale a row is 13 high and the scroll bar 0.75 x 13 = 9.75, rounded to 10. The lower
    // limit of 1 keeps both usable at very small scales.
    const int row = juce::jmax (1, scaled (rowHeight));
    const int scrollBar = juce::jmax (1, juce::roundToInt (0.75f * (float) row));
    const int step = scaled (8);

    for (auto* list : { &mLocalList, &mUnitList })
    {
        list->setRowHeight (row);
        list->getViewport()->setSingleStepSizes (step, step);
        list->getViewport()->setScrollBarThickness (scrollBar);
    }

    if (auto* tree = dynamic_cast<juce::TreeView*> (mBrowser->getDisplayComponent()))
    {
        tree->getViewport()->setSingleStepSizes (step, step);
        tree->getViewport()->setScrollBarThickness (scrollBar);
    }

    // Only the file tree has a row height to set, while the scrolling above works for any tree
    // view, hence the two casts of the same component.
    if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent()))
        tree->setItemHeight (row);

    // Calling setSize inside resized() does not loop: it leads to one more call at most, and that
    // one finds the size already right.
    setSize (scaled (baseWidth), scaled (baseHeight));
}

// Takes the scale of the main component if there is one, else the controller's, else keeps the
// present one. It does nothing while the scale is unchanged, so it can be called often.
void KRImpulseManager::followScale()
{
    auto* main = findMainComponent (this);
    const float scale = main != nullptr ? main->uiScale : (mController != nullptr ? mController->mGuiSize : mScale);

    if (scale != mScale)
    {
        mScale = scale;
        resized();
        repaint();
    }
}

// Changes what is visible but rebuilds no list; the callers do that, after this call, because the
// lists depend on mMode. The title on the left is written for user mode only.
void KRImpulseManager::setMode (int mode)
{
    mMode = mode;
    const bool user = isUserMode();
    mBrowser->setVisible (user);
    mLocalList.setVisible (! user);
    setModeButtonImages();

    if (user)
    {
        mLeftTitle.setText ("Local user files", juce::dontSendNotification);
        mLeftTitle.setTooltip ({});
    }
}

// The chosen tab gets its lit picture and the chosen caption colour, the other one the opposite.
// Called on a change of mode and also from resized(), as the pictures depend on the size.
void KRImpulseManager::setModeButtonImages()
{
    const bool user = isUserMode();
    setButtonImages (mCabinetButton, user ? "btn_cabmic_off_png" : "btn_cabmic_on_png",
                     user ? "btn_cabmic_off_down_png" : "btn_cabmic_on_down_png");
    setButtonImages (mUserButton, user ? "btn_user_on_png" : "btn_user_off_png",
                     user ? "btn_user_on_down_png" : "btn_user_off_down_png");
    mCabinetButton.setCaptionColour (user ? juce::Colour() : ButtonCaption::chosenColour);
    mUserButton.setCaptionColour (user ? ButtonCaption::chosenColour : juce::Colour());
}

void KRImpulseManager::buttonClicked (juce::Button* button)
{
    if (button == &mCabinetButton)
    {
        // The mode is set before both lists are built, so that they are filled for cabinets and
        // not for the mode being left.
        setMode (0);
        buildDeviceList();
        buildLocalList();
    }
    else if (button == &mUserButton)
    {
        setMode (1);
        selectionChanged();
        buildDeviceList();
    }
    else if (button == &mCloseButton)
    {
        // The screen does not close itself: it covers itself with the overlay and withdraws the
        // request, leaving the closing to whoever watches that flag.
        showOverlay();
        ShellState::memoryManagerRequested = false;
    }
}

// Shows an alert and waits for its answer. Messages are still handled during the wait, so the step
// timer is stopped, or the queue would move on under the open question. It starts again only if it
// was running before; the estimate timer is not touched.
int KRImpulseManager::runAlert (const juce::String& title, const juce::String& text, int layout)
{
    CorvaneAlertWindow alert (title, text, layout);
    alert.centreAroundComponent (this, alert.getWidth(), alert.getHeight());
    const bool wasRunning = isTimerRunning (stepTimerId);
    stopTimer (stepTimerId);
    const auto result = DialogRunner::runModal (alert);

    if (wasRunning)
        startTimer (stepTimerId, stepTickMs);

    return result;
}

// Pauses the queue's steps in the same way as runAlert. The text typed by the user comes back
// through entered, the choice of button through the return value.
int KRImpulseManager::runRenameDialog (const juce::String& name, juce::String& entered, const juce::StringArray& names)
{
    RenameDialogComponent dialog (name, entered, names, TransferQueues::maxDeviceNameLength, true);
    dialog.centreAroundComponent (this, dialog.getWidth(), dialog.getHeight());

    const bool wasRunning = isTimerRunning (stepTimerId);
    stopTimer (stepTimerId);
    const auto result = DialogRunner::runModal (dialog);
    dialog.setVisible (false);

    if (wasRunning)
        startTimer (stepTimerId, stepTickMs);

    return result;
}

// Shows the welcome window when it is wanted, has not been shown yet and is not open already.
void KRImpulseManager::showWelcomeIfDue()
{
    if (mController == nullptr || mController->mWelcomeMemoryManagerShown != 0
        || mController->mShowWelcomeMemoryManager != 1 || mWelcomeWindow != nullptr)
        return;

    // The 0 is the dialog code that welcomeFinished tests for, so the two must be changed
    // together.
    mWelcomeCallback = new EditorModalComponentManager (this, 0);
    mWelcomeWindow = ManagerScreens::showWelcome (*this, welcomeTitle, welcomeText, mWelcomeCallback);
    // The mark is kept in the controller and not in the screen, so a manager opened again later
    // does not repeat the welcome.
    mController->mWelcomeMemoryManagerShown = 1;
}

void KRImpulseManager::welcomeFinished (int code, int result)
{
    // The pointer is dropped here without a delete, whatever the code, since the callback is just
    // reporting its end.
    mWelcomeCallback = nullptr;

    if (code == 0 && mController != nullptr)
        ManagerScreenParts::finishWelcome (mWelcomeWindow, result, mController->mShowWelcomeMemoryManager);
}
