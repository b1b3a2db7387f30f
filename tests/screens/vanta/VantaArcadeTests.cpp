// The arcade editor against a simulated Vanta behind a socket: what its knobs and
// commands send, how it builds from the mirror, the fly case's rows and mouse, and
// what its timer follows.
#include "usb/LinkFixture.h"

#include "device/ParameterMirror.h"
#include "screens/vanta/PresetFileAccess.h"
#include "screens/vanta/RecordingTransferDevice.h"
#include "screens/vanta/VantaArcadeComponent.h"
#include "support/MouseDriver.h"
#include "support/RecordingNotifier.h"
#include "ui/DialogRunner.h"
#include "ui/PowerAmpSlider.h"
#include "ui/EmbeddedArt.h"
#include "ui/VeldmarkMessageWindow.h"
#include "web/StoreSession.h"

#include <atomic>
#include <thread>

using Model = SimUnitModel::Model;
using Sent = std::vector<std::pair<int, int>>;

namespace
{
    // Runs the messages a click or a wheel move has posted. Tests call it between such an action
    // and the check of its result, which would otherwise still show the old state.
    void pump() { MouseDriver::deliverPosted(); }

    // The flag is 1 here; a test that needs another one sets it on the returned entry. Callers
    // pass slot -1 for a cabinet on the computer, which has no place in the unit.
    CabinetInfo entry (const juce::String& name, int source, int slot, int type = 0)
    {
        CabinetInfo e;
        e.name = name;
        e.flag = 1;
        e.type = type;
        e.sizeCode = 0;
        e.sizeName = "4x12";
        e.source = source;
        e.unitIndex = slot;
        return e;
    }

    /** n unit cabinets "CAB 0" .. in slots 0 ..; the category list holds one size. */
    CabinetBrowserLists listsOf (int n)
    {
        // merged and displayed get the same entries in the same order, so "CAB i" has list index i
        // and unit slot i in both. A test can therefore compare an index with a name directly.
        CabinetBrowserLists lists;
        lists.categories = { "4x12" };

        for (int i = 0; i < n; ++i)
        {
            lists.merged.add (entry ("CAB " + juce::String (i), CabinetInfo::sourceUnit, i));
            lists.displayed.add (lists.merged.getLast());
        }

        lists.passDone = true;
        return lists;
    }

    // Builds a single click without a drag, at a point relative to c. The tests hand it straight
    // to the editor's handlers, so c alone decides what was clicked and no hit testing takes part.
    juce::MouseEvent eventOn (juce::Component* c, juce::Point<float> at = {})
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, c, c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    }

    // The order is link(), then build(), then tick(), because the editor reads the parameter
    // mirror while it is constructed. open() does all three; tests that prepare the mirror or the
    // lists themselves call the steps one by one.
    class LiveArcade : public LinkFixture
    {
    protected:
        void TearDown() override
        {
            // The editor is destroyed while the link it works on still exists. The hooks after it
            // are static and outlive the fixture, so one left set would reach into the next test.
            editor.reset();
            CabinetTransferDevice::set (nullptr);
            CabinetBrowserSource::setProvider (nullptr);
            DialogRunner::clearScript();
            LinkFixture::TearDown();
        }

        // Connects a controller to a fresh simulated unit and returns once the mirror is filled.
        // usedCabinets sets how many cabinet slots the unit reports as taken, which the transfer
        // tests use to fill its memory.
        void link (int usedCabinets = 3)
        {
            auto& c = buildController();
            c.mUpdateAlert = 0;
            auto settings = settingsFor (Model::vanta, 2, 3, 20);
            settings.usedCabinets = usedCabinets;
            unit = &addUnit (settings);
            ASSERT_TRUE (LinkFixture::link (c, *unit, 3));

            // Every answer of the link is in, the last value the unit reports (49) too: one
            // arriving late would overwrite what a test puts in the mirror.
            int last = 0;
            // The model's value goes through the same limits as a reported one, so the wait below
            // compares it with what the mirror can really hold.
            unit->withModel ([&] (SimUnitModel& m) { last = clampParameterValue (49, m.parameters[49]); });
            ASSERT_TRUE (eventually ([&]
            {
                // The link's traffic advances only while pass() is called, so the wait has to
                // drive it itself.
                pass();
                return getParameter (24, 0).value == 95 && getParameter (49, 0).value == last
                    && c.getPresetName (127).isNotEmpty();
            }, 4000));
        }

        void build (int listSize = 3)
        {
            // The provider has to be in place before the constructor runs. It captures the size by
            // value because it is called after build() has returned.
            CabinetBrowserSource::setProvider ([listSize] { return listsOf (listSize); });
            editor = std::make_unique<VantaArcadeComponent>();
            // With its own timer stopped the editor advances only through tick(), so a test
            // decides exactly which changes one callback sees.
            editor->stopTimer();
        }

        void open (int listSize = 3)
        {
            link();
            build (listSize);
            // The first callback runs before the log is cleared, so nothing sent while opening is
            // counted as a test's own traffic.
            tick();
            unit->clearLog();
        }

        void tick() { editor->timerCallback(); }

        /** The parameters sent since the log was last cleared, once at least atLeast of them
            reached the unit; the log is cleared again. */
        Sent sentParameters (size_t atLeast = 0)
        {
            const auto sent = parametersReceived (*unit, atLeast);
            unit->clearLog();
            return sent;
        }

        // Changes a value on the unit's side and waits until the mirror has it. The editor has not
        // seen it yet: that takes a tick() afterwards. A value the mirror already holds gives the
        // wait nothing to prove, so tests pick a different one.
        void changeOnUnit (int number, int value)
        {
            unit->changeParameterFromUnit (number, value);
            ASSERT_TRUE (eventually ([&] { return getParameter (number, 0).value == value; }));
        }

        // The cast is dereferenced unchecked, so n must be a parameter shown by a slider.
        // Parameter 26 is a combo box, and the tests cast it themselves.
        juce::Slider& slider (int n) { return *dynamic_cast<juce::Slider*> (editor->getParameterControl (n)); }
        juce::Label& label (const char* name) { return *dynamic_cast<juce::Label*> (editor->findChild (name)); }
        juce::Button& button (const char* name) { return *dynamic_cast<juce::Button*> (editor->findChild (name)); }
        juce::String rowText (int r) { return editor->mCabRows[(size_t) r].label->getText(); }

        // Set by link() and null before it. It refers to the server that addUnit() returned, so a
        // test that clears the units must link again before using it.
        SimUnitServer* unit = nullptr;
        std::unique_ptr<VantaArcadeComponent> editor;
    };
}

TEST_F (LiveArcade, KnobsSendTheirFrameIndexAndFollowTheUnit)
{
    open();
    struct Case { int number; double value; int raw; };
    const Case cases[] = { { 31, 30.0, 30 }, { 33, 95.0, 95 }, { 29, 30.0, 30 }, { 30, 0.0, 0 }, { 32, 40.0, 40 },
                           { 35, 107.0, 107 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        // Starts the knob one step from its target, so that setting it is a real change: 29 before
        // 30, 94 before 95. For a target of 0 the neighbour is 1, since nothing lies below.
        changeOnUnit (c.number, c.raw == 0 ? 1 : c.raw - 1);
        tick();
        unit->clearLog();
        const int before = getParameter (c.number, 0).value;
        // The synchronous notification runs the editor's listener before setValue returns, so the
        // send has been requested by the time the log is read.
        slider (c.number).setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (sentParameters (1), (Sent { { c.number, c.raw } }));
        unit->clearLog();

        // The echo leaves the knob where the user put it and sends nothing back.
        ASSERT_TRUE (eventually ([&] { pass(); return getParameter (c.number, 0).value == c.raw; }));
        tick();
        EXPECT_EQ (slider (c.number).getValue(), c.value);

        // A report one step from the knob is the unit's value, and so is one further away: the
        // knob follows both, silently.
        changeOnUnit (c.number, before);
        tick();
        // The raw parameter counts steps from the slider's minimum, so the expected position is
        // the minimum plus the raw value.
        EXPECT_EQ (slider (c.number).getValue(), slider (c.number).getMinimum() + before);
        // Ten steps away on the side that cannot go below zero: 30 gives 20 and 107 gives 97,
        // while 0 gives 10.
        const int far = c.raw >= 10 ? c.raw - 10 : c.raw + 10;
        changeOnUnit (c.number, far);
        tick();
        EXPECT_EQ (slider (c.number).getValue(), slider (c.number).getMinimum() + far);
        EXPECT_TRUE (sentParameters().empty());
    }
}

TEST_F (LiveArcade, BuildsFromTheMirror)
{
    link();
    // A value of -1 means the parameter is never written to the mirror. roomId is the expected
    // combo box id, where 0 means no selection, and sent is what construction alone may send.
    struct Case { const char* name; int room, mode, mute; int roomId; const char* roomText; Sent sent; };
    const Case cases[] = {
        { "room not reported",  -1, 0, 0, 0, "", {} },
        { "room 3",              2, 0, 0, 3, "Basement", {} },
        { "last room",           7, 6, 0, 8, "Cathedral", {} },
        { "past the last room",  9, 7, 0, 8, "Cathedral", {} },
        { "user impulse",        2, 3, 0, 3, "Basement", { { 7, 0 } } },
        { "mode not reported",   2, -1, 0, 3, "Basement", {} },
        { "mute not reported",   2, 0, -1, 3, "Basement", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The old editor goes before the mirror is emptied, so it cannot react to the reset or add
        // to the log of the next case.
        editor.reset();
        resetParameterMirror();

        for (auto [n, v] : { std::pair { 26, c.room }, { 7, c.mode }, { 36, c.mute } })
            if (v != -1)
                setParameterFromDevice (n, v);

        // Cleared just before the editor is built and followed by no tick, so the log holds only
        // what the constructor sends.
        unit->clearLog();
        build();
        auto& room = *dynamic_cast<juce::ComboBox*> (editor->getParameterControl (26));
        // Ids are one above the parameter: value 2 selects id 3 and value 7 the last id, 8. A
        // value of 9 is held at that last room instead of leaving the box empty.
        EXPECT_EQ (room.getSelectedId(), c.roomId);
        EXPECT_EQ (label ("Reverb type label").getText(), c.roomText);
        EXPECT_EQ (editor->mBackgroundImage.isValid(), c.roomId != 0);
        // Modes 1 to 5 are turned into 0, and the unit is told so: mode 3 ends as 0 with { 7, 0 }
        // sent. Modes 0, 6 and 7 stay as they are, and an unreported mode stays -1 without
        // anything being sent.
        EXPECT_EQ (editor->mSimulationMode, c.mode >= 1 && c.mode <= 5 ? 0 : c.mode);
        EXPECT_EQ (sentParameters (c.sent.size()), c.sent);

        // An unreported mute, -1, counts as muted here, so both the button and the dark screen
        // picture are expected until the unit says otherwise.
        const bool muted = c.mute != 0;
        EXPECT_EQ (editor->mMuteButton->getToggleState(), muted);
        EXPECT_TRUE (dynamic_cast<juce::ImageComponent*> (editor->findChild ("Output vu meter Image"))->getImage()
                     == EmbeddedArt::findImage (muted ? "ecran_off_png" : "ecran_on_png"));
    }
}

TEST_F (LiveArcade, SearchTextAndServerStateShowAtOpening)
{
    link();
    auto& filter = getGlobalFilterThread();
    // The filter thread is global and keeps its text between editors. The text and the server
    // state are set before build(), because the test checks what the constructor shows without any
    // tick.
    filter.setSearchText ("green");
    filter.setSourceFilter (2, true);
    gInternetReachable = 0;
    build();

    EXPECT_EQ (editor->mSearchField->getText(), "green");
    auto& clear = *editor->findChild ("clear Button");
    EXPECT_EQ (clear.getBounds(), juce::Rectangle<int> (editor->scaled (1183), editor->scaled (109),
                                                        editor->scaled (15), editor->scaled (15)));
    auto& online = button ("Online");
    EXPECT_FALSE (online.getToggleState());
    // A click must not flip this button by itself, as its toggle state displays whether the server
    // can be reached.
    EXPECT_FALSE (online.getClickingTogglesState());
    EXPECT_FALSE (editor->findChild ("View cart Button")->isVisible());
    // The filter outlives this test, so its text is emptied again; otherwise the next editor would
    // open with "green" in its search field.
    filter.setSearchText ({});
}

TEST_F (LiveArcade, CabinetRowsShowTheirNeighboursWrapped)
{
    link();
    // Row 2 is the middle one. With two entries the same neighbour stands above and below, and
    // with one entry there is none. With no current cabinet, -1, the list still wraps around the
    // message: of six, CAB 5 is above and CAB 0 below.
    struct Case { int n, current; const char* above; const char* middle; const char* below; };
    const Case cases[] = {
        { 0, -1, "", "The current cabinet does not appear in search results.", "" },
        { 1, 0, "", "CAB 0", "" },
        { 2, 0, "CAB 1", "CAB 0", "CAB 1" },
        { 6, 0, "CAB 5", "CAB 0", "CAB 1" },
        { 6, 5, "CAB 4", "CAB 5", "CAB 0" },
        { 6, -1, "CAB 5", "The current cabinet does not appear in search results.", "CAB 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.n) + " entries, current " + juce::String (c.current));
        editor.reset();
        build (c.n);
        // Set after the build, since the editor chooses its own current entry while opening; the
        // refresh then works from this index.
        editor->mCurrentListIndex = c.current;
        editor->refreshFlyCaseRows (VantaArcadeComponent::cabinets);
        EXPECT_EQ (rowText (1), c.above);
        EXPECT_EQ (rowText (2), c.middle);
        EXPECT_EQ (rowText (3), c.below);
        EXPECT_EQ (editor->mCabRows[1].favourite->isEnabled(), juce::String (c.above).isNotEmpty());
        // The index kept for the upper row must name the same cabinet as its label. An empty row
        // has to give a null entry, which is compared as an empty name.
        const auto* above = editor->browserEntry (editor->mRowIndexAbove);
        EXPECT_EQ (above != nullptr ? above->name : juce::String(), c.above);
    }
}

TEST_F (LiveArcade, RowsScrollOneSlotAndRotate)
{
    open();
    editor->setFlyCaseMode (VantaArcadeComponent::microphones);
    // Passing true moves the components to their final places at once, so the positions read next
    // are those of rows at rest.
    editor->mAnimator.cancelAllAnimations (true);

    for (int direction : { 1, -1 })
    {
        SCOPED_TRACE (direction);
        // A copy of the row table, taken before the scroll reorders it. Its label pointers
        // identify each row afterwards, whatever index it has moved to.
        const auto before = editor->mMicRows;
        const int middleY = before[2].label->getY();
        editor->scrollMicRows (direction);
        editor->mAnimator.cancelAllAnimations (true);

        // The row next to the middle arrives there; the far one comes round to the other end.
        const size_t arriving = direction > 0 ? 1 : 3;
        EXPECT_EQ (editor->mMicRows[2].label, before[arriving].label);
        EXPECT_EQ (editor->mMicRows[2].label->getY(), middleY);
        EXPECT_EQ (editor->mMicRows[direction > 0 ? 0 : 4].label, before[direction > 0 ? 4 : 0].label);
    }

    // Outside its own mode a list does not move.
    editor->setFlyCaseMode (VantaArcadeComponent::closed);
    const auto before = editor->mMicRows;
    editor->scrollMicRows (1);
    EXPECT_EQ (editor->mMicRows[2].label, before[2].label);
}

TEST_F (LiveArcade, ClicksAndWheelOpenCloseAndStep)
{
    open();
    auto* micZone = editor->findChild ("mic zone button");
    editor->mouseUp (eventOn (micZone));
    EXPECT_EQ (editor->mFlyCaseMode, VantaArcadeComponent::microphones);

    // The microphone arrows keep the case open; anything else closes it.
    editor->mouseUp (eventOn (editor->getArrow (5)));
    EXPECT_EQ (editor->mFlyCaseMode, VantaArcadeComponent::microphones);
    editor->mouseUp (eventOn (editor->findChild ("Preset block image")));
    EXPECT_EQ (editor->mFlyCaseMode, VantaArcadeComponent::closed);

    // The cabinet opens the list only inside its opaque part.
    auto* cabZone = editor->findChild ("cab zone button");
    // Puts in a known opaque zone of 20 by 20, centred on the button, so the two clicks below do
    // not depend on the cabinet picture shown.
    editor->mCabinetZonePending = false;
    editor->mCabinetZone = cabZone->getBounds().toFloat().withSizeKeepingCentre (20.0f, 20.0f);
    editor->mouseUp (eventOn (cabZone, { 1.0f, 1.0f }));
    EXPECT_EQ (editor->mFlyCaseMode, VantaArcadeComponent::closed);
    // The zone is in the editor's coordinates and the event in the button's own, so the button's
    // position is subtracted from the centre.
    editor->mouseUp (eventOn (cabZone, (editor->mCabinetZone.getCentre() - cabZone->getPosition().toFloat())));
    EXPECT_EQ (editor->mFlyCaseMode, VantaArcadeComponent::cabinets);

    // Ctrl+F opens the cabinet list from any page.
    editor->setFlyCaseMode (VantaArcadeComponent::rooms);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('f', juce::ModifierKeys::ctrlModifier, 0), editor.get()));
    EXPECT_EQ (editor->mFlyCaseMode, VantaArcadeComponent::cabinets);

    // The wheel over the open case steps the rooms; a release on row 1 steps back.
    editor->setFlyCaseMode (VantaArcadeComponent::rooms);
    auto& room = *dynamic_cast<juce::ComboBox*> (editor->getParameterControl (26));
    const int start = room.getSelectedId();
    auto* empty = editor->findChild ("Fly case empty Image Component");
    editor->mouseWheelMove (eventOn (empty), { 0.0f, -1.0f, false, false, false });
    pump();
    // A downward wheel move goes one room on. Ids run from 1 to 8, so from 8 the next is 1.
    EXPECT_EQ (room.getSelectedId(), start == 8 ? 1 : start + 1);
    editor->mouseUp (eventOn (editor->mRoomRows[1].label));
    pump();
    EXPECT_EQ (room.getSelectedId(), start);
}

TEST_F (LiveArcade, CabinetArrowsWrapWithoutASecondNotification)
{
    open (3);
    int notifications = 0;

    // Counts what other listeners of the cabinet box would hear. The arrows must update the box
    // silently, as a notification would make the same change be handled a second time.
    struct Counter : juce::ComboBox::Listener
    {
        int& count;
        explicit Counter (int& c) : count (c) {}
        void comboBoxChanged (juce::ComboBox*) override { ++count; }
    } counter (notifications);

    editor->mCabBox->addListener (&counter);
    // The last of three entries, so the forward arrow has to wrap to index 0, which is box id 1.
    // The back arrow then wraps from 0 to 2, id 3.
    editor->mCurrentListIndex = 2;
    // triggerClick only posts the click; pump() makes it happen.
    editor->getArrow (3)->triggerClick();
    pump();
    EXPECT_EQ (editor->mCurrentListIndex, 0);
    EXPECT_EQ (editor->mCabBox->getSelectedId(), 1);
    EXPECT_EQ (MainTraitement::getInstance()->mCabinetInfos[0].name, "CAB 0");

    editor->getArrow (2)->triggerClick();
    pump();
    EXPECT_EQ (editor->mCurrentListIndex, 2);
    EXPECT_EQ (editor->mCabBox->getSelectedId(), 3);
    EXPECT_EQ (notifications, 0);
    // The counter is a local and dies before the editor does, so the box must let go of it here.
    editor->mCabBox->removeListener (&counter);
}

TEST_F (LiveArcade, SaveStoresTheWorkingPresetUnderTheTypedNameInUpperCase)
{
    open();
    auto& c = *MainTraitement::getInstance();
    // 38 at 128 means the working preset is playing, and 39 names the slot it came from. Slot 5 is
    // therefore expected to be preselected, with box id 6.
    changeOnUnit (38, 128);
    changeOnUnit (39, 5);
    unit->clearLog();
    int preselected = -1;

    // The script receives the window in place of a user: the function fills it in, and the 1 is
    // the answer that closes it.
    DialogRunner::script ({ [&] (juce::Component& w)
    {
        auto& window = dynamic_cast<VeldmarkMessageWindow&> (w);
        preselected = window.mComboBox->getSelectedId();
        window.mTextEditor->setText ("my tone/2", false);
    }, 1 });
    {
        // The writer's passes run beside the save, as its own thread would run them.
        std::atomic<bool> saving { true };
        std::thread passes ([&] { while (saving) { pass(); juce::Thread::sleep (1); } });
        editor->buttonClicked (&button ("Save Button"));
        saving = false;
        // The thread uses the local flag by reference, so it must end inside this block. Joining
        // also means that the wait below, which calls pass() itself, never runs beside another
        // pass.
        passes.join();
    }

    EXPECT_EQ (preselected, 6);   // slot 39 when the unit plays its working preset
    ASSERT_TRUE (eventually ([&]
    {
        pass();
        std::string name;
        unit->withModel ([&] (SimUnitModel& m) { name = m.presetNames[5]; });
        // The typed "my tone/2" arrives in capitals and with the slash turned into a space.
        // Trailing blanks in the unit's name are ignored.
        return juce::String (name).trimEnd() == "MY TONE 2";
    }, 3000));
    EXPECT_EQ (c.getPresetName (5), "MY TONE 2");
    EXPECT_EQ (c.mPresetSaved.load(), 1);
}

TEST_F (LiveArcade, SaveToComputerGoesThroughTheChooser)
{
    open();
    RecordingNotifier notifier;
    auto& c = *MainTraitement::getInstance();
    // Set to 1 so that the 0 expected after saving shows a real change: the preset then belongs to
    // a file, no longer to the unit.
    c.mPresetFromUnit = 1;
    c.mCurrentPresetFolder = dataDir.getFolder();
    // The answer the recording notifier gives when the editor asks for a file. It differs from the
    // typed name, so the test can tell that the chosen file is the one written and remembered.
    notifier.fileToSave = dataDir.getFolder().getChildFile ("chosen.cvn");

    DialogRunner::script ({ [] (juce::Component& w)
    {
        dynamic_cast<VeldmarkMessageWindow&> (w).mTextEditor->setText ("../up", false);
    }, 2 });
    editor->buttonClicked (&button ("Save Button"));

    EXPECT_EQ (notifier.askedTitle, "save the preset as");
    EXPECT_EQ (notifier.askedFilter, "*.cvn");
    // A typed name cannot lead the proposal out of the preset folder.
    EXPECT_EQ (notifier.askedInitialFile.getParentDirectory(), dataDir.getFolder());
    EXPECT_TRUE (notifier.fileToSave->existsAsFile());
    EXPECT_EQ (c.mCurrentPresetFile, *notifier.fileToSave);
    EXPECT_EQ (c.mPresetFromUnit.load(), 0);

    // A computer cabinet plays from the temporary memory: nothing to save.
    c.mCabinetInfos[0].source = CabinetInfo::sourceComputer;
    juce::String title;
    // The title is copied while the window is open, since the script is the only point where the
    // test can reach it.
    DialogRunner::script ({ [&] (juce::Component& w) { title = dynamic_cast<VeldmarkMessageWindow&> (w).mTitleLabel.getText(); }, 0 });
    editor->buttonClicked (&button ("Save Button"));
    EXPECT_EQ (title, " You can't save this preset");
    // Still one question, from the first save: the refusal comes before the chooser.
    EXPECT_EQ (notifier.saveQuestions, 1);
}

TEST_F (LiveArcade, ConvertSendsOnlyTheArcadeFlag)
{
    open();
    auto& c = *MainTraitement::getInstance();
    changeOnUnit (34, 1);   // an arcade preset is playing
    tick();
    unit->clearLog();
    c.mEditingMode = 1;
    // With this set the button asks first. Exit code 0 declines and must change nothing; 1 goes
    // ahead, sends { 34, 0 } and leaves the arcade state.
    c.mShowConvertPreset = 1;

    DialogRunner::scriptExitCode (0);
    editor->buttonClicked (&button ("Convert"));
    EXPECT_TRUE (sentParameters().empty());
    EXPECT_EQ (c.mEditingMode.load(), 1);

    DialogRunner::scriptExitCode (1);
    editor->buttonClicked (&button ("Convert"));
    EXPECT_EQ (sentParameters (1), (Sent { { 34, 0 } }));
    EXPECT_EQ (c.mEditingMode.load(), 0);
    EXPECT_EQ (c.mPresetIsArcade.load(), 0);

    unit->clearLog();
    c.mShowConvertPreset = 0;
    editor->buttonClicked (&button ("Convert"));   // no question
    // The first two clicks used up both scripted answers, so the third had none waiting for it.
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
}

TEST_F (LiveArcade, TimerFollowsModeArcadeFlagAndMute)
{
    open();
    auto& c = *MainTraitement::getInstance();

    // Mode 3 belongs to the range 1 to 5 that the editor does not keep, so the tick answers with
    // 0. The second tick must stay quiet, or the editor and the unit would go on exchanging the
    // value.
    changeOnUnit (7, 3);
    tick();
    EXPECT_EQ (sentParameters (1), (Sent { { 7, 0 } }));
    tick();
    EXPECT_TRUE (sentParameters().empty());

    c.mPresetFromUnit = 1;
    c.mEditingMode = 1;
    const int preset = getParameter (38, 0).value;
    c.mPresetArcadeFlags[(size_t) preset] = 1;
    // The flag goes up and is seen by a tick first, so the following 0 is a change. That change
    // has to clear both the editing mode and the stored flag of the preset playing.
    changeOnUnit (34, 1);
    tick();
    changeOnUnit (34, 0);
    tick();
    EXPECT_EQ (c.mEditingMode.load(), 0);
    EXPECT_EQ (c.mPresetArcadeFlags[(size_t) preset].load(), 0);

    // The mute picture follows even when another reader took the changed flag.
    const bool muted = getParameter (36, 0).value != 0;
    changeOnUnit (36, muted ? 0 : 1);
    // Stands in for the other reader by taking the changed mark before the tick. The button can
    // then follow only if the editor compares the mute value itself.
    clearParameterChanged (36);
    tick();
    EXPECT_EQ (editor->mMuteButton->getToggleState(), ! muted);
}

TEST_F (LiveArcade, UnitPreset129TakesTheArcadeFlagOfItsSource)
{
    open();
    auto& c = *MainTraitement::getInstance();
    changeOnUnit (39, 4);
    // The two flags differ on purpose. An editing mode of 1 can only come from slot 4, the source
    // given by parameter 39, and not from the entry at 128.
    c.mPresetArcadeFlags[4] = 1;
    c.mPresetArcadeFlags[128] = 0;
    c.mEditingMode = 0;
    editor->mPresetBox->addItem ("* copy", PresetMenuFiller::modifiedCopyId);
    editor->mPresetBox->setSelectedId (PresetMenuFiller::modifiedCopyId, juce::sendNotificationSync);
    EXPECT_EQ (c.mEditingMode.load(), 1);
    EXPECT_EQ (sentParameters (1), (Sent { { 38, 128 } }));
}

TEST_F (LiveArcade, PresetFilesSendTheirCabinetOnlyWhenTheyPlayASlot)
{
    // build() would install its own lists, so this test makes the editor by hand. The computer
    // cabinet is added to merged only, so it is known to the editor without being among the
    // displayed entries.
    link();
    CabinetBrowserSource::setProvider ([]
    {
        auto lists = listsOf (2);
        lists.merged.add (entry ("ROOM CAB", CabinetInfo::sourceComputer, -1));
        return lists;
    });
    editor = std::make_unique<VantaArcadeComponent>();
    editor->stopTimer();
    tick();
    changeOnUnit (7, 0);
    tick();
    unit->clearLog();

    const auto file = dataDir.getFolder().getChildFile ("song.cvn");
    // The content does not matter, because the reader set below supplies the preset.
    file.replaceWithText ("x");
    struct Case { const char* name; int mode; const char* cabinet; int simulationSent; bool warned; };
    const Case cases[] = {
        { "computer cabinet", 0, "ROOM CAB", 6, true },
        { "simulation mode 2", 2, "ROOM CAB", -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The case is captured by value, as the reader stays installed after this pass of the
        // loop.
        PresetFileAccess::setReader ([c] (const juce::File&)
        {
            EditorPreset preset;
            preset.name = "SONG";
            preset.cabinetName = c.cabinet;
            preset.values[7] = c.mode;
            return std::optional<EditorPreset> (preset);
        });
        // Drops the window left by the case before, so a warning found below belongs to this one.
        editor->mModalDialog.reset();
        // The path has to be set before the selection, whose synchronous notification loads the
        // file at once.
        editor->mPresetBox->currentPath = file;
        editor->mPresetBox->addItem ("song", 6000);
        editor->mPresetBox->setSelectedId (6000, juce::sendNotificationSync);

        bool sentMode = false;

        for (auto [n, v] : sentParameters())
            sentMode = sentMode || (n == 7 && v == c.simulationSent);

        EXPECT_EQ (sentMode, c.simulationSent >= 0);
        auto* warning = dynamic_cast<VeldmarkMessageWindow*> (editor->mModalDialog.get());
        EXPECT_EQ (warning != nullptr, c.warned);

        if (warning != nullptr)
        {
            EXPECT_TRUE (warning->mMessageLabel.getText().contains ("bottom of the room"));
        }

        // Empties the box so that the next case can add id 6000 again; ids in a combo box must be
        // unique.
        editor->mPresetBox->clear (juce::dontSendNotification);
        changeOnUnit (7, 0);
        tick();
        unit->clearLog();
    }

    // The reader is static and the fixture's TearDown does not reset it, so this test does.
    PresetFileAccess::setReader (nullptr);
}

TEST_F (LiveArcade, LoadCopiesOnlyAComputerCabinetIntoTheUnit)
{
    // 31 used cabinets leave one free slot and 32 leave none. started says whether a copy to the
    // unit is expected, and memoryFull whether a question is asked instead.
    struct Case { const char* name; int used; uint8_t flag; bool started; bool memoryFull; };
    const Case cases[] = {
        { "free slot", 31, 1, true, false },
        { "memory full", 32, 1, false, true },
        { "user impulse file", 31, 0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The number of used cabinets is fixed when the unit is made, so each case needs a new
        // link. The editor goes first, then the controller, then the unit they were talking to.
        editor.reset();
        destroyController();
        units.clear();
        link (c.used);
        build();
        RecordingDevice device;
        device.unit = unit;
        CabinetTransferDevice::set (&device);
        auto& cab = MainTraitement::getInstance()->mCabinetInfos[0];
        cab = entry ("NEW CAB", CabinetInfo::sourceComputer, -1);
        cab.flag = c.flag;
        int questions = 0;
        DialogRunner::script ({ [&] (juce::Component&) { ++questions; }, 0 });   // the memory-full window: cancelled

        editor->buttonClicked (&button ("Load"));
        EXPECT_EQ (device.calls.size(), c.started ? 1 : 0);
        EXPECT_EQ (questions, c.memoryFull ? 1 : 0);
        // Only the memory-full case uses the scripted answer; in the others it is still waiting
        // and would be given to a later window.
        DialogRunner::clearScript();

        if (c.started)
        {
            EXPECT_EQ (editor->mTransfer->getWindow()->mMessageLabel.getText(), "Transferring NEW CAB into your Corvane Vanta ...");

            // Each tick moves the transfer on, and the wait lets the USB read thread finish that
            // step before the next. Three steps are the limit, so a transfer that never ends fails
            // the check below instead of looping forever.
            for (int step = 0; step < 3 && editor->mTransfer->isActive(); ++step)
            {
                tick();
                ASSERT_TRUE (eventually ([&] { pass(); return findUsbReadThread()->operationFinished.load()
                                                              || ! editor->mTransfer->isActive(); }));
            }

            // The end of the last operation is noticed by the timer, so one more tick is needed
            // before the transfer counts as over.
            tick();
            EXPECT_FALSE (editor->mTransfer->isActive());
            EXPECT_EQ (editor->mTransfer->getWindow()->mMessageLabel.getText(),
                       "The NEW CAB cabinet has been successfully transferred into your Corvane Vanta.");
            EXPECT_EQ (editor->mSimulationMode, 0);
        }

        // The recording device is a local of this pass. The editor and the static hook both have
        // to let go of it before it is destroyed.
        editor.reset();
        CabinetTransferDevice::set (nullptr);
    }
}

TEST_F (LiveArcade, LevelsReachTheMeters)
{
    open();
    changeOnUnit (29, 20);   // the power amp lights only when turned up
    tick();
    unit->reportLevels (220, 150, true, false);
    ASSERT_TRUE (eventually ([&] { pass(); return getIntTableValue (1) == 150; }));

    // Many ticks instead of one, so the check does not depend on how quickly the meters climb to
    // the reported level.
    for (int i = 0; i < 40; ++i)
        tick();

    EXPECT_GT (editor->mOutputMeter->getFrame(), 0);
    EXPECT_GE (editor->mPowerAmp->getLevelIndex(), 0);
}

TEST_F (LiveArcade, FlyCaseColumnsAndTheWaitIconFitAtEveryScale)
{
    link();

    for (const float scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        // Set before the editor is built, because the bounds and fonts measured below are laid out
        // at that scale during construction.
        MainTraitement::getInstance()->mGuiSize = scale;
        editor.reset();
        build();
        editor->refreshFlyCaseRows (VantaArcadeComponent::cabinets);

        for (const auto& row : editor->mCabRows)
        {
            // "Guitar" whole in its column, the size beside it, the name short of the info button.
            const auto guitarWidth = row.instrument->getFont().getStringWidthFloat ("Guitar");
            // A label draws its text inside its border, so only the width left after subtracting
            // it can hold the word.
            const auto room = (float) row.instrument->getBorderSize().subtractedFrom (row.instrument->getLocalBounds()).getWidth();
            EXPECT_LE (guitarWidth, room);
            EXPECT_LE (row.instrument->getRight(), row.type->getX());
            EXPECT_LE (row.type->getFont().getStringWidthFloat ("6x10"),
                       (float) row.type->getBorderSize().subtractedFrom (row.type->getLocalBounds()).getWidth());
            EXPECT_LE (row.label->getRight(), row.info->getX());
        }

        // The search hint whole beside the loupe, its letters' feet inside the field.
        auto& search = *dynamic_cast<juce::TextEditor*> (editor->findChild ("Search Field"));
        const auto textArea = search.getBorder().subtractedFrom (search.getLocalBounds());
        EXPECT_LE (search.getFont().getStringWidthFloat (search.getTextToShowWhenEmpty()),
                   (float) (textArea.getWidth() - search.getLeftIndent()));
        // One pixel of tolerance, since the font height is fractional and the field's height is a
        // whole number.
        EXPECT_LE ((float) search.getTopIndent() + search.getFont().getHeight(), (float) textArea.getHeight() + 1.0f);

        // The spinner's frames are cut from its strip one below the other, and it turns.
        auto* wait = dynamic_cast<CorvaneAnimImage*> (editor->findChild ("Wait Icon"));
        ASSERT_NE (wait, nullptr);
        EXPECT_EQ (wait->getNumFrames(), 31);
        // Square frames show that the strip was divided along its height; cutting it the other way
        // would leave narrow slices.
        EXPECT_EQ (wait->getFrameWidth(), wait->getFrameHeight());
        EXPECT_TRUE (wait->isTimerRunning());
    }
}
