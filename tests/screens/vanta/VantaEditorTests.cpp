// The Vanta editor against a simulated Vanta behind a socket: what each control
// sends, what the unit's own changes show, the section covers, the preset
// selector, and where every child sits at each scale.
#include "usb/LinkFixture.h"

#include "device/ParameterMirror.h"
#include "device/BrowserSettings.h"
#include "files/ComputerCabinets.h"
#include "screens/vanta/PresetFileAccess.h"
#include "screens/vanta/RecordingTransferDevice.h"
#include "screens/vanta/VantaComponent.h"
#include "support/MouseDriver.h"
#include "support/PixelChecks.h"
#include "app/ShellState.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneSliderLabel.h"
#include "ui/DialogRunner.h"
#include "ui/VeldmarkMessageWindow.h"

#include <cstring>
#include <functional>

using Model = SimUnitModel::Model;

namespace
{
    using Edit = std::function<void (VantaComponent&)>;

    // The three accessors look a control up by its parameter number and dereference the cast at
    // once, so the caller must pass a number whose control really is of that kind: 2 is a knob, 0
    // a button, 1 a selector.
    juce::Slider& slider (VantaComponent& e, int n) { return *dynamic_cast<juce::Slider*> (e.getParameterControl (n)); }
    juce::Button& button (VantaComponent& e, int n) { return *dynamic_cast<juce::Button*> (e.getParameterControl (n)); }
    juce::ComboBox& box (VantaComponent& e, int n) { return *dynamic_cast<juce::ComboBox*> (e.getParameterControl (n)); }

    // Work that JUCE posts to the message queue has not happened when the posting call returns, so
    // helpers that rely on it pump before the result is looked at.
    void pump() { MouseDriver::deliverPosted(); }

    void click (juce::Button& b)
    {
        // triggerClick() posts the click instead of running it, so without the pump that follows a
        // test would look at the unit before the button had acted.
        b.triggerClick();
        pump();
    }

    // Calls the editor's wheel handler directly with the named child as both event and original
    // component, so the handler sees the wheel as coming from that child. The child has to exist
    // under that name.
    void wheelOver (VantaComponent& e, const char* childName, float deltaY)
    {
        auto* child = e.findChild (childName);
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                      0.0f, child, child, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(),
                                      0, false);
        e.mouseWheelMove (event, { 0.0f, deltaY, false, false, false });
        pump();
    }

    class LiveVantaEditor : public LinkFixture
    {
    protected:
        void TearDown() override
        {
            // The editor goes first, while the controller and the link it works with are still
            // there for its destructor; the base fixture takes those down afterwards.
            editor.reset();
            LinkFixture::TearDown();
        }

        // Builds the whole chain in a fixed order: controller, simulated unit, link, mirrored
        // values, and the editor last, so that the editor starts on a filled mirror. Tests call it
        // before they touch unit or editor, both of which are null until then.
        void open (Model model = Model::vanta, int productType = 3, int usedCabinets = 3)
        {
            auto& c = buildController();
            c.mUpdateAlert = 0;
            auto settings = settingsFor (model, 2, 3, 20);
            settings.usedCabinets = usedCabinets;
            unit = &addUnit (settings);
            ASSERT_TRUE (link (c, *unit, productType));
            // The unit reports its chain and its preset names once the link is open.
            ASSERT_TRUE (eventually ([&]
            {
                pass();
                // Two signs are awaited because the chain and the names are separate things:
                // output level 24 at raw 95, which shows as 0 dB, and the name of the last slot,
                // 127.
                return getParameter (24, 0).value == 95 && c.getPresetName (127).isNotEmpty();
            }, 4000));

            // Copied from the mirror before any edit, so that a test can put a parameter back to
            // what the unit started with.
            for (int n = 0; n < VantaComponent::numParameterControls; ++n)
                startValues[(size_t) n] = getParameter (n, 0).value;

            editor = std::make_unique<VantaComponent>();
            // With the timer stopped the editor's periodic work runs when tick() is called, which
            // lets a test count ticks and look at the state between two of them.
            editor->stopTimer();
            // The first tick brings the controls in line with the mirror. The log is cleared after
            // it, so traffic from linking and opening does not count as something the test caused.
            tick();
            unit->clearLog();
        }

        // Runs the timer's work directly, on the test's own thread, and returns when it is done.
        void tick() { editor->timerCallback(); }

        /** The parameter reports the unit received, as (number, value), once at least atLeast
            of them reached it. */
        std::vector<std::pair<int, int>> sentParameters (size_t atLeast = 0) { return parametersReceived (*unit, atLeast); }

        /** The unit changes a parameter on its own; the mirror has it before this returns. */
        void changeOnUnit (int number, int value)
        {
            // The change starts in the simulator and arrives over the link, so the mirror lags
            // behind this call; the wait below closes that gap. The editor itself has still not
            // seen the value: that takes a tick().
            unit->changeParameterFromUnit (number, value);
            ASSERT_TRUE (eventually ([&] { return getParameter (number, 0).value == value; }));
        }

        // Not owned here: it points at the unit that addUnit() handed out and is set anew by each
        // open().
        SimUnitServer* unit = nullptr;
        std::unique_ptr<VantaComponent> editor;
        // Indexed by parameter number, in the raw units of the mirror and not in what a control
        // shows.
        std::array<int, VantaComponent::numParameterControls> startValues {};
    };

    // One user action and the single report it must cause: the parameter number and the raw value
    // on the wire, which often differs from the value set on the control.
    struct EditCase
    {
        const char* name;
        Edit edit;
        int number, raw;
    };

    // The raw values follow from the control's scale. Percentages map to 0..127 and round: 2 % is
    // 2.54 and goes out as 3, 50 % is 63.5 and goes out as 64. Gains are offset by 20, so -20 is
    // 0; the output levels by 95, so -10 is 85 and 12 is 107. A selector's id is one more than its
    // raw value, so id 3 sends 2.
    const EditCase editCases[] = {
        { "KnobDrag",        [] (VantaComponent& e) { slider (e, 2).setValue (20.0, juce::sendNotificationSync); }, 2, 20 },
        { "KnobText",        [] (VantaComponent& e) { auto& s = slider (e, 2); s.setValue (s.getValueFromText ("7 dB"), juce::sendNotificationSync); }, 2, 7 },
        { "PercentFull",     [] (VantaComponent& e) { slider (e, 3).setValue (100.0, juce::sendNotificationSync); }, 3, 127 },
        { "PercentSmall",    [] (VantaComponent& e) { slider (e, 27).setValue (2.0, juce::sendNotificationSync); }, 27, 3 },
        { "PercentHalfUp",   [] (VantaComponent& e) { slider (e, 14).setValue (50.0, juce::sendNotificationSync); }, 14, 64 },
        { "GainAtMinimum",   [] (VantaComponent& e) { slider (e, 21).setValue (-20.0, juce::sendNotificationSync); }, 21, 0 },
        { "OutputLevel",     [] (VantaComponent& e) { slider (e, 24).setValue (-10.0, juce::sendNotificationSync); }, 24, 85 },
        { "SetupLevelMax",   [] (VantaComponent& e) { slider (e, 35).setValue (12.0, juce::sendNotificationSync); }, 35, 107 },
        { "ToggleOff",       [] (VantaComponent& e) { click (button (e, 0)); }, 0, 0 },
        { "SwitchOn",        [] (VantaComponent& e) { click (button (e, 18)); }, 18, 1 },
        { "ReverbOn",        [] (VantaComponent& e) { click (button (e, 25)); }, 25, 1 },
        { "Selector",        [] (VantaComponent& e) { box (e, 1).setSelectedId (3, juce::sendNotificationSync); }, 1, 2 },
        { "RoomSelector",    [] (VantaComponent& e) { box (e, 26).setSelectedId (8, juce::sendNotificationSync); }, 26, 7 },
        { "ArrowNext",       [] (VantaComponent& e) { click (*e.getArrow (1)); }, 1, 5 },
        { "ArrowWrapsDown",  [] (VantaComponent& e) { box (e, 1).setSelectedId (1, juce::dontSendNotification);
                                                      // Arrow 0 steps back. Id 1 is raw 0, the lowest
                                                      // entry, so the step lands on raw 7. The id was set
                                                      // without notification, which leaves the click as
                                                      // the one thing that can send.
                                                      click (*e.getArrow (0)); }, 1, 7 },
        { "ArrowWrapsUp",    [] (VantaComponent& e) { box (e, 1).setSelectedId (8, juce::dontSendNotification);
                                                      // Arrow 1 steps forward: from id 8, raw 7, the step
                                                      // wraps to raw 0.
                                                      click (*e.getArrow (1)); }, 1, 0 },
        { "WheelOverAmp",    [] (VantaComponent& e) { wheelOver (e, "pwAmpMenuComponent", -1.0f); }, 1, 5 },
        { "Mute",            [] (VantaComponent& e) { click (button (e, 36)); }, 36, 1 },
    };
}

// Runs the whole table through one open editor. Each case therefore has to leave the unit and the
// controls as it found them, or the next one might set a value that is already there and send
// nothing.
TEST_F (LiveVantaEditor, EveryUserEditSendsExactlyOneReport)
{
    open();

    for (const auto& c : editCases)
    {
        SCOPED_TRACE (c.name);
        c.edit (*editor);
        // The 1 is a minimum to wait for, not a limit, so a duplicate report shows up in the size
        // check that follows.
        const auto sent = sentParameters (1);
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0], std::make_pair (c.number, c.raw));
        // Cleared here so that the check after the two ticks sees just what the ticks themselves
        // sent.
        unit->clearLog();

        // The echo is taken in without anything going back.
        tick();
        // A second tick catches an answer that would go out one tick after the echo was taken in.
        tick();
        EXPECT_TRUE (sentParameters().empty());

        // Back to where the unit started, so that each case changes something.
        changeOnUnit (c.number, startValues[(size_t) c.number]);
        // The controls take the restored value now; the log is cleared after that, so the next
        // case starts from an empty one.
        tick();
        unit->clearLog();
    }
}

// The opposite direction to the edit table: the unit changes, one tick runs, and the control must
// show the converted value without sending anything back.
TEST_F (LiveVantaEditor, UnitChangesMoveTheControlsWithinATick)
{
    open();
    struct Case { int number, raw; double shown; };
    // Raw values against what the control shows: 3 of 127 is 2.36 and shows as 2 %, 64 is 50.39
    // and shows as 50 %, raw 0 of the output level is -95 dB, and raw 7 of a selector is id 8.
    // Buttons use 0.0 and 1.0 for off and on.
    const Case cases[] = { { 2, 25, 25.0 }, { 3, 127, 100.0 }, { 3, 3, 2.0 }, { 21, 40, 20.0 }, { 24, 0, -95.0 },
                           { 35, 107, 12.0 }, { 15, 64, 50.0 }, { 0, 0, 0.0 }, { 16, 0, 0.0 }, { 1, 7, 8.0 },
                           { 26, 2, 3.0 }, { 36, 1, 1.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        changeOnUnit (c.number, c.raw);
        tick();
        auto* control = editor->getParameterControl (c.number);

        // The control's own class decides how it is read: a knob by value, a selector by id, and
        // whatever is left has to be a button.
        if (auto* s = dynamic_cast<juce::Slider*> (control))
            EXPECT_EQ (s->getValue(), c.shown);
        else if (auto* b = dynamic_cast<juce::ComboBox*> (control))
            EXPECT_EQ (b->getSelectedId(), (int) c.shown);
        else
            EXPECT_EQ (dynamic_cast<juce::Button*> (control)->getToggleState(), c.shown != 0.0);
    }

    // Checked once after all cases, so a report sent back by any of them would still be in the
    // log.
    EXPECT_TRUE (sentParameters().empty());
    // Parameter 15 was left at raw 64. Exactly 0.5 shows that the positioner follows the rounded
    // 50 % of the knob; 64 / 127 would give about 0.504.
    EXPECT_EQ (editor->getMicPositioner().mPosition, 0.5f);
}

// Two raw values can fall on the same percentage: 3 is 2.36 % and 2 is 1.57 %, and both round to 2
// %. Such a change must neither move the knob nor bring up its value box.
TEST_F (LiveVantaEditor, AChangeBelowTheIntervalMovesNothing)
{
    open();
    changeOnUnit (3, 3);   // 2 %
    tick();
    auto& presence = dynamic_cast<CorvaneSlider&> (slider (*editor, 3));
    ASSERT_EQ (presence.getValue(), 2.0);

    // The first change may have pinned the value box open. One tick more than the pin lasts runs
    // the countdown out, so a countdown above zero later can only come from the second change.
    for (int i = 0; i < CorvaneSlider::valueBoxPinTicks + 1; ++i)
        tick();

    changeOnUnit (3, 2);   // still 2 %
    tick();
    EXPECT_EQ (presence.getValue(), 2.0);
    // Zero or below means that the box was not pinned again.
    EXPECT_LE (presence.mValueBoxCountdown, 0);
}

// Sets the five parameters that decide which sections are covered and compares what is visible
// after a single tick.
TEST_F (LiveVantaEditor, SectionCoversFollowTheMirror)
{
    open();
    struct Case { int power, model, miking, eq, reverb; bool powerCover, presenceCover, presenceKnob, mikingCover, eqCover,
                  reverbCover, roomBox; };
    // With the power amp on, model 3 covers the presence section and hides its knob while model 4
    // does not. With it off, the power amp cover shows instead and the presence cover stays away
    // even for model 3. The room selector is visible exactly when the reverb is on.
    const Case cases[] = {
        { 1, 3, 1, 1, 1, false, true,  false, false, false, false, true },
        { 1, 4, 1, 1, 0, false, false, true,  false, false, true,  false },
        { 0, 3, 0, 0, 1, true,  false, true,  true,  true,  false, true },
        { 0, 7, 1, 0, 0, true,  false, true,  false, true,  true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.power) + " " + juce::String (c.model));
        // The numbers are those of the mirror: 1 model, 0 power amp, 6 miking, 17 equaliser, 25
        // reverb. The changes go in one after the other and the editor takes them together at the
        // tick below.
        changeOnUnit (1, c.model);
        changeOnUnit (0, c.power);
        changeOnUnit (6, c.miking);
        changeOnUnit (17, c.eq);
        changeOnUnit (25, c.reverb);
        tick();
        EXPECT_EQ (editor->mPowerAmpCover->isVisible(), c.powerCover);
        EXPECT_EQ (editor->mPresenceCover->isVisible(), c.presenceCover);
        EXPECT_EQ (editor->getParameterControl (3)->isVisible(), c.presenceKnob);
        EXPECT_EQ (editor->mEqCover->isVisible(), c.eqCover);
        EXPECT_EQ (editor->mReverbCover->isVisible(), c.reverbCover);
        EXPECT_EQ (editor->getParameterControl (26)->isVisible(), c.roomBox);
        // The positioner draws its room by the same switch that uncovers the reverb section, so
        // the two have to agree.
        EXPECT_EQ (editor->getMicPositioner().mRoomShown, c.reverb != 0);
        juce::ignoreUnused (c.mikingCover);
    }
}

// Item ids are the slot number plus one, so slot 0 is id 1 and slot 127 is id 128. The edited copy
// lies outside that numbering and has an id of its own.
TEST_F (LiveVantaEditor, PresetSelectorListsTheSlotsAndLoadsThePicked)
{
    open();
    auto& presets = dynamic_cast<SubMenuComboBox&> (box (*editor, 38));
    EXPECT_EQ (presets.getItemText (presets.indexOfItemId (1)), "S01 PRESET 0");
    EXPECT_EQ (presets.getItemText (presets.indexOfItemId (5)), "A05 PRESET 4");
    EXPECT_EQ (presets.getItemText (presets.indexOfItemId (128)), "S128 PRESET 127");
    EXPECT_EQ (presets.getSelectedId(), 1);

    // The edited copy of slot 4 follows its slot and is current while the unit plays it.
    changeOnUnit (39, 4);
    // Together with 39 naming slot 4, these two changes make the unit play the edited copy: 38 at
    // 128 lies past the last slot, 127, and so cannot mean a stored preset.
    changeOnUnit (40, 1);
    changeOnUnit (38, 128);
    tick();
    // The menu is filled directly, so the edited copy is listed before its position is looked up.
    editor->fillPresetMenu (0);
    const int copy = presets.indexOfItemId (PresetMenuFiller::modifiedCopyId);
    ASSERT_GE (copy, 0);
    // Id 5 is slot 4, and the copy has to come right behind the slot it was made from.
    EXPECT_EQ (presets.getItemId (copy - 1), 5);
    EXPECT_EQ (presets.getItemText (copy), "S05* PRESET 4");
    EXPECT_EQ (presets.getSelectedId(), PresetMenuFiller::modifiedCopyId);
    unit->clearLog();

    // Id 7 is slot 6, so 6 goes out as parameter 38. The log was cleared before this, since the
    // changes above are not part of the check.
    presets.setSelectedId (7, juce::sendNotificationSync);
    const auto sent = sentParameters (1);
    ASSERT_FALSE (sent.empty());
    EXPECT_EQ (sent.front(), std::make_pair (38, 6));

    // The unit loads slot 6 and reports its values: the controls follow.
    int volume = 0, room = 0;
    // The expected values come from the simulator's own preset block, which is indexed by
    // parameter number, so the test does not depend on what the simulator stores there.
    unit->withModel ([&] (SimUnitModel& m) { volume = m.presetBlocks[6][2]; room = m.presetBlocks[6][26]; });
    // The slot number and the values may arrive apart, so all three are awaited before the tick; a
    // tick in between could show a mixture of the old and the new preset.
    ASSERT_TRUE (eventually ([&] { return getParameter (39, 0).value == 6 && getParameter (2, 0).value == volume
                                          && getParameter (26, 0).value == room; }));
    tick();
    EXPECT_EQ (slider (*editor, 2).getValue(), (double) volume);
    // The selector's ids end at 8. A stored room value above 7 is therefore expected to show the
    // last entry.
    EXPECT_EQ (box (*editor, 26).getSelectedId(), juce::jmin (room + 1, 8));
    EXPECT_EQ (presets.getSelectedId(), 7);
}

// Levels come through the integer table and not as parameters, so the test waits on that table
// before it lets the editor tick.
TEST_F (LiveVantaEditor, LevelsReachTheMeters)
{
    open();
    unit->reportLevels (255, 0, true, false);
    ASSERT_TRUE (eventually ([] { return getIntTableValue (0) == 255 && getIntTableValue (2) == 1; }));

    // The displayed levels are read after ten ticks and just compared with each other, which keeps
    // the test independent of how fast a meter moves.
    for (int i = 0; i < 10; ++i)
        tick();

    EXPECT_GT (editor->mInputMeters[0]->getDisplayedLevel(), editor->mOutputMeters[0]->getDisplayedLevel());
    EXPECT_TRUE (editor->mInputMeters[0]->getLed (0)->isVisible());
}

// A tick compares before it paints. If an unchanged value caused a repaint, the editor would
// redraw at the timer's rate for as long as it was open.
TEST_F (LiveVantaEditor, TheIdleTickRepaintsNothing)
{
    open();
    // Opening the editor has already recorded areas, so the list starts empty here.
    editor->mRepaintedAreas.clear();

    for (int i = 0; i < 20; ++i)
        tick();

    EXPECT_TRUE (editor->mRepaintedAreas.isEmpty());

    changeOnUnit (36, 1);
    tick();
    // The second tick has nothing new to show and must not add another area to the one from the
    // change.
    tick();
    EXPECT_EQ (editor->mRepaintedAreas.getNumRectangles(), 1);
}

// Product type 4 is the D.X.R.; message texts and the label picture both have to take the name
// from it and not from the Vanta.
TEST_F (LiveVantaEditor, DXRTextsNameTheModel)
{
    open (Model::dxr, 4);
    // A current cabinet that comes from the computer is what makes Save open a message here. With
    // a cabinet of the unit the same button opens the save panel.
    MainTraitement::getInstance()->mCabinetInfos[0].source = CabinetInfo::sourceComputer;
    juce::String message;
    // The script has to be in place before the click, because the dialog is answered while the
    // click is still being handled. The function reads the window's text first, and then the
    // window closes with result 1.
    DialogRunner::script ({ [&] (juce::Component& w) { message = dynamic_cast<VeldmarkMessageWindow&> (w).mMessageLabel.getText(); }, 1 });
    click (*dynamic_cast<juce::Button*> (editor->findChild ("Save Button")));
    // The two dots are wanted: one ends the name D.X.R. and the other ends the sentence.
    EXPECT_TRUE (message.contains ("your Corvane D.X.R.. Therefore")) << message;
    EXPECT_FALSE (message.contains ("Vanta"));
    // The end of the picture's name depends on the scale, so only the part that depends on the
    // model is compared.
    EXPECT_TRUE (editor->getModelLabelPicture().startsWith ("corvane_dxr_label_"));
}

//==============================================================================
namespace
{
    // For tests of places, pictures and texts: a controller is enough for these, so no unit is
    // linked and the editor shows the controller's starting values.
    class EditorLayout : public ControllerFixture
    {
    protected:
        std::unique_ptr<VantaComponent> build (float scale)
        {
            auto& c = buildController();
            // Scale and product type go in before the editor is constructed, since the tests read
            // bounds straight afterwards without asking for another layout.
            c.mGuiSize = scale;
            c.mProductType = 3;
            auto editor = std::make_unique<VantaComponent>();
            editor->stopTimer();
            return editor;
        }
    };
}

// Bounds are those at full size times the scale, rounded to whole pixels. At 0.75 the editor is
// 1191.75 by 525.75 and becomes 1192 by 526; at 0.5 it is 794.5 by 350.5 and becomes 794 by 350,
// because an exact half goes to the even neighbour.
TEST_F (EditorLayout, ChildrenSitAtTheScaledPlaces)
{
    struct Case { float scale; const char* child; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { 1.0f,  "",                 { 0, 0, 1589, 701 } },
        { 0.75f, "",                 { 0, 0, 1192, 526 } },
        { 0.5f,  "",                 { 0, 0, 794, 350 } },
        { 0.75f, "Preset Combo Box", { 81, 118, 96, 15 } },
        { 0.75f, "Cab Box",          { 338, 350, 122, 16 } },
        { 0.5f,  "cabMenuComponent", { 231, 170, 71, 62 } },
        { 1.0f,  "Header Component", { 652, 124, 524, 75 } },
        { 1.0f,  "clear Button",     { 589, 177, 19, 19 } },
        { 1.0f,  "pwAmpMenuComponent", { 295, 144, 101, 101 } },
        { 1.0f,  "Wait Icon",        { 456, 210, 19, 19 } },
        { 1.0f,  "Wait label",       { 654, 450, 521, 50 } },
        { 0.5f,  "Mic Box",          { 225, 324, 81, 11 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " " + c.child);
        auto editor = build (c.scale);
        // An empty name stands for the editor itself.
        juce::Component* child = *c.child == 0 ? editor.get() : editor->findChild (c.child);

        // The preset and microphone boxes can also be reached by parameter number. When the name
        // finds nothing, 38 is taken for the preset box and 13 for the other one.
        if (child == nullptr)
            child = editor->getParameterControl (juce::String (c.child) == "Preset Combo Box" ? 38 : 13);

        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getBounds(), c.bounds);
    }

    auto half = build (0.5f);
    EXPECT_EQ (half->mInputMeters[0]->getX(), 66);
}

//==============================================================================
namespace
{
    /** Stands for the controller's cabinet writer: the unit's slot takes the cabinet
        and reports the end of the transfer, as a unit does once the write is done. */
    class TransferFromEditor : public LiveVantaEditor
    {
    protected:
        void TearDown() override
        {
            // The registered pointer refers to this fixture's own device member, so it has to be
            // withdrawn before the fixture goes.
            CabinetTransferDevice::set (nullptr);
            LiveVantaEditor::TearDown();
        }

        // Opens the editor with a computer entry already current. usedCabinets sets how many slots
        // are taken, which decides whether a transfer finds room; cabinet chooses between a
        // cabinet and a user impulse.
        void openWithComputerEntry (int usedCabinets, bool cabinet, const juce::String& name)
        {
            open (Model::vanta, 3, usedCabinets);
            device.unit = unit;
            CabinetTransferDevice::set (&device);
            auto& cab = MainTraitement::getInstance()->mCabinetInfos[0];
            // Starts from a fresh entry so that nothing from the cabinet that open() made current,
            // such as its slot, carries over.
            cab = CabinetInfo();
            cab.name = name;
            cab.flag = cabinet ? 1 : 0;
            cab.source = CabinetInfo::sourceComputer;
            cab.file = juce::File::getCurrentWorkingDirectory().getChildFile (name + ".wav");
            unit->clearLog();
        }

        // Returns with the click handled, but a transfer it starts goes on over later ticks.
        void load() { click (*dynamic_cast<juce::Button*> (editor->findChild ("Load"))); }

        /** The unit's commands since the log was cleared, as their first bytes. */
        juce::StringArray commands()
        {
            pass();
            juce::StringArray seen;

            // Commands and parameters go into one list in the order of their arrival, so a test
            // can compare their positions. Command 14 with argument 0 reads "[14, 0]" and slot
            // parameter 8 set to 31 reads "p8=31"; other kinds of report are left out.
            for (const auto& r : settledLog (*unit, 0))
            {
                if (ReportCodec::messageType (r) == ReportCodec::Type::command)
                    seen.add ("[" + juce::String (r[2]) + ", " + juce::String (r[3]) + "]");
                else if (ReportCodec::messageType (r) == ReportCodec::Type::parameter)
                    seen.add ("p" + juce::String (r[2]) + "=" + juce::String (r[3]));
            }

            return seen;
        }

        RecordingDevice device;
    };
}

// Follows the transfer through its stages: write, re-initialise, read the table again, select the
// slot. Each tick moves the chain on by one stage, and only after the stage before has finished,
// hence the waits between the ticks.
TEST_F (TransferFromEditor, AComputerCabinetLandsInTheNextFreeSlot)
{
    openWithComputerEntry (31, true, "NEW CAB");
    load();
    ASSERT_EQ (device.calls.size(), 1);
    // With 31 cabinets in slots 0 to 30 the next free one is 31, the third part of the recorded
    // call.
    EXPECT_EQ (device.calls[0], "NEW CAB.rmp 0 31 NEW CAB");
    ASSERT_TRUE (editor->mTransfer->isActive());

    tick();   // the write is done: [14]
    pass();
    EXPECT_EQ (editor->mTransfer->getWindow()->mMessageLabel.getText(), "Reinitialising...");
    // The flag comes from the read thread when the unit has answered. A tick before that would
    // find the stage still running and leave the chain where it is.
    ASSERT_TRUE (eventually ([&] { pass(); return findUsbReadThread()->operationFinished.load(); }));   // the unit has re-initialised
    tick();   // [8, 0]
    pass();
    ASSERT_TRUE (eventually ([&] { pass(); return findUsbReadThread()->operationFinished.load(); }));
    tick();   // the table holds the name: success

    EXPECT_FALSE (editor->mTransfer->isActive());
    EXPECT_EQ (editor->mTransfer->getWindow()->mTitleLabel.getText(), "Transfer succeeded!");
    const auto seen = commands();
    // indexOf() gives -1 for an entry that is not there. Testing just the first position against
    // zero is enough, because the other two must be larger than it.
    const int reinit = seen.indexOf ("[14, 0]");
    const int table = seen.indexOf ("[8, 0]");
    const int slot = seen.indexOf ("p8=31");
    EXPECT_TRUE (reinit >= 0 && reinit < table && table < slot) << seen.joinIntoString (" ").toStdString();
    // The current entry now stands for the copy in the unit, so later actions treat it as a
    // cabinet of the unit.
    EXPECT_EQ (MainTraitement::getInstance()->mCabinetInfos[0].source, CabinetInfo::sourceUnit);
}

// With all 32 slots taken, the dialog asks which one to give up. The write must wait until that
// slot has been erased, so the device sees no call before then.
TEST_F (TransferFromEditor, AFullMemoryErasesTheChosenSlotFirst)
{
    openWithComputerEntry (32, true, "NEW CAB");
    DialogRunner::script ({ [] (juce::Component& w)
    {
        // Index 3 is slot 3, the number that turns up again in the erase command and in the write
        // that follows.
        dynamic_cast<VeldmarkMessageWindow&> (w).mComboBox->setSelectedItemIndex (3, juce::dontSendNotification);
    }, 1 });
    load();
    EXPECT_TRUE (device.calls.isEmpty());
    EXPECT_EQ (commands(), juce::StringArray ("[108, 3]"));

    findUsbReadThread()->operationFinished = true;   // erased
    // The flag was set by hand in place of the unit's answer; this tick notices it and starts the
    // write into slot 3.
    tick();
    EXPECT_EQ (device.calls, juce::StringArray ("NEW CAB.rmp 0 3 NEW CAB"));
}

// Each case answers its dialogs up to the one that is cancelled. After that neither the device nor
// the unit may have received anything.
TEST_F (TransferFromEditor, CancelledDialogsSendNothing)
{
    struct Case { const char* name; bool cabinet; int usedCabinets; std::vector<int> answers; };
    const Case cases[] = {
        { "FullMemoryCancelled",  true,  32, { 0 } },
        { "BankChoiceCancelled",  false, 3,  { 0 } },
        { "RenameCancelled",      false, 3,  { 1, 0 } },   // "USER 0-0" is in bank 0
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWithComputerEntry (c.usedCabinets, c.cabinet, c.cabinet ? "NEW CAB" : "USER 0-0");

        // Answers are queued in the order in which the dialogs appear, before the click that opens
        // them. In the rename case 1 accepts the bank and 0 then cancels the renaming.
        for (int answer : c.answers)
            DialogRunner::scriptExitCode (answer);

        load();
        EXPECT_TRUE (device.calls.isEmpty());
        EXPECT_TRUE (commands().isEmpty());
        EXPECT_FALSE (editor->mTransfer->isActive());
        // The next round opens everything anew, so this one is taken down in order: the editor,
        // then the controller it uses, then the simulated units.
        editor.reset();
        destroyController();
        units.clear();
    }
}

// The transfer is under way when the unit disappears. It can no longer get an answer, so the
// editor has to end the chain by itself at the next tick.
TEST_F (TransferFromEditor, APulledCableEndsTheChainWithAMessage)
{
    openWithComputerEntry (31, true, "NEW CAB");
    load();
    ASSERT_TRUE (editor->mTransfer->isActive());
    unit->vanish();
    // Losing the link is noticed on the read thread, so the tick has to wait for its flag.
    ASSERT_TRUE (eventually ([] { return ! findUsbReadThread()->connected.load(); }));
    tick();
    EXPECT_FALSE (editor->mTransfer->isActive());
    // The window can still be read after the transfer has ended: it stays to show the outcome.
    EXPECT_EQ (editor->mTransfer->getWindow()->mTitleLabel.getText(), "Transfer failed");
    EXPECT_TRUE (editor->mTransfer->getWindow()->mMessageLabel.getText().contains ("lost"));
}

// Without a device the write fails within the click itself, so the message must be there without a
// tick.
TEST_F (TransferFromEditor, AWriteThatCannotStartSaysSo)
{
    openWithComputerEntry (31, true, "NEW CAB");
    CabinetTransferDevice::set (nullptr);
    load();
    EXPECT_FALSE (editor->mTransfer->isActive());
    ASSERT_NE (editor->mTransfer->getWindow(), nullptr);
    EXPECT_EQ (editor->mTransfer->getWindow()->mTitleLabel.getText(), "Transfer failed");
    // The overlay must not stay behind over the editor; having none at all is just as good as
    // having a hidden one.
    EXPECT_FALSE (ShellState::overlay != nullptr && ShellState::overlay->isVisible());
}

//==============================================================================
namespace
{
    // Fills an entry the way the lists do. Type 0 is listed under Guitar, 1 under Bass and 2 under
    // User; type 2 is a user impulse and so has flag 0. Category is an index into the lists'
    // categories, and bank -1 means that the entry belongs to none.
    CabinetInfo entry (const char* name, int type, int source, int slot, int category = 0, int bank = -1, bool favourite = false)
    {
        CabinetInfo info;
        info.name = name;
        info.flag = type == 2 ? 0 : 1;
        info.type = type;
        info.source = source;
        info.unitIndex = slot;
        info.sizeCode = category;
        info.sizeName = "4x12";
        info.bank = bank;
        info.flag2 = favourite ? 1 : 0;
        return info;
    }

    /** The browser's lists as a finished pass would leave them. */
    CabinetBrowserLists smallLists()
    {
        CabinetBrowserLists lists;
        lists.categories = { "2x12", "4x12" };
        // The order matters: menu ids count through this list from 1 and go on into the
        // favourites, so CAB 0 is id 1, USER 1-0 is id 4 and the favourite CAB 1 is id 5.
        lists.displayed = { entry ("CAB 0", 0, 0, 0, 1), entry ("CAB 1", 0, 0, 1, 1), entry ("BASS CAB", 1, 0, 2, 0),
                            entry ("USER 1-0", 2, 0, 0, 0, 1) };
        lists.favourites = { entry ("CAB 1", 0, 0, 1, 1, -1, true) };
        lists.merged = lists.displayed;
        lists.passDone = true;
        return lists;
    }

    /** The menu's entries as "name[*]" (ticked with *), sub-menus in brackets. */
    juce::String menuText (const juce::CorvPopupMenu& menu)
    {
        // Works through sub-menus by calling itself. An entry without text leaves an empty place
        // between the commas, which is why a separator shows as a trailing or a double comma in
        // the expected strings.
        juce::StringArray parts;

        for (int i = 0; i < menu.items.size(); ++i)
        {
            const auto& item = *menu.items[i];
            auto text = item.text + (item.isTicked ? "*" : "");

            if (item.subMenu != nullptr)
                text += "(" + menuText (*item.subMenu) + ")";

            parts.add (text);
        }

        return parts.joinIntoString (",");
    }

    class BrowserFromLists : public LiveVantaEditor
    {
    protected:
        void SetUp() override
        {
            LiveVantaEditor::SetUp();
            // Set before a test calls open(), so the editor finds these lists from the start and
            // no filter pass has to run.
            CabinetBrowserSource::setProvider ([] { return smallLists(); });
        }

        void TearDown() override
        {
            // Provider and reader are set for the whole process, not for one editor, so they are
            // cleared here to keep them out of the next test.
            CabinetBrowserSource::setProvider (nullptr);
            PresetFileAccess::setReader (nullptr);
            LiveVantaEditor::TearDown();
        }

        // Looked up anew at each call, since the editor comes into being in open().
        SubMenuComboBox& cabBox() { return *dynamic_cast<SubMenuComboBox*> (editor->findChild ("Cab Box")); }
    };
}

// The simulation mode, parameter 7, decides which slot parameter counts: 8 for the unit's cabinets
// in mode 0, 10 for user impulses in mode 2. The index is the entry's place in the displayed list.
TEST_F (BrowserFromLists, CurrentCabinetFollowsTheSimulationMode)
{
    open();
    auto& current = MainTraitement::getInstance()->mCabinetInfos[0];
    struct Case { int mode, slotParameter, slot; const char* name; int index; };
    const Case cases[] = { { 0, 8, 1, "CAB 1", 1 }, { 0, 8, 2, "BASS CAB", 2 }, { 2, 10, 0, "USER 1-0", 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Slot and mode are both set before the tick, so the editor resolves the pair together.
        changeOnUnit (c.slotParameter, c.slot);
        changeOnUnit (7, c.mode);
        tick();
        EXPECT_EQ (current.name, c.name);
        EXPECT_EQ (editor->mCurrentCabinetIndex, c.index);
        EXPECT_EQ (cabBox().getText(), c.name);
    }

    // A user impulse file from the computer that the unit holds in bank 1: the unit is switched to it.
    changeOnUnit (10, 3);
    // The file name differs from the unit's entry by its ending alone, so the match has to ignore
    // ".wav". Parameter 10 was moved to 3 first; otherwise going to slot 0 would change nothing
    // and send nothing.
    current = entry ("USER 1-0.wav", 2, 1, -1);
    // Mode 5 is the one in which a user impulse plays from the unit's temporary memory.
    editor->mLastSimuMode = 5;
    unit->clearLog();
    editor->resolveCurrentCabinet();
    const auto sent = sentParameters (1);
    ASSERT_EQ (sent.size(), 1u);   // parameter 7 is 2 already; the slot goes out
    EXPECT_EQ (sent[0], std::make_pair (10, 0));
    EXPECT_EQ (current.source, CabinetInfo::sourceUnit);
}

// Compares the whole tree as text. A tick has to appear on the entry and on the top menu that
// holds it, here "Guitar*" and "CAB 0*".
TEST_F (BrowserFromLists, TreeMenuTicksTheCurrentEntry)
{
    open();
    auto& current = MainTraitement::getInstance()->mCabinetInfos[0];

    current = smallLists().displayed[0];
    editor->fillCabinetMenu();
    EXPECT_EQ (menuText (cabBox().menu),
               "Guitar*(CAB 0*,CAB 1),Bass(BASS CAB),User(Corvane(USER 1-0),Computer(Select directory...,)),Favorites(CAB 1)");
    EXPECT_EQ (cabBox().getSelectedId(), 1);

    // A favourite current cabinet ticks only the favourite and "Favorites".
    current = smallLists().favourites[0];
    editor->fillCabinetMenu();
    EXPECT_EQ (menuText (cabBox().menu),
               "Guitar(CAB 0,CAB 1),Bass(BASS CAB),User(Corvane(USER 1-0),Computer(Select directory...,)),Favorites*(CAB 1*)");
    // The four displayed entries take ids 1 to 4, so the first favourite is 5, although the same
    // cabinet is also listed as id 2.
    EXPECT_EQ (cabBox().getSelectedId(), 5);
}

// The cases run in sequence and depend on each other: what a pick sends is the difference from
// what the picks before it left on the unit.
TEST_F (BrowserFromLists, PickingAUnitEntrySendsOnlyWhatChanged)
{
    open();
    // Moves the user slot away from 0, so that picking the user impulse in slot 0 has something to
    // change.
    changeOnUnit (10, 9);
    struct Case { int id; std::vector<std::pair<int, int>> sent; };
    const Case cases[] = {
        { 2, { { 8, 1 } } },            // a unit cabinet: the slot
        { 2, {} },                      // the same again: nothing, the pane still refreshes
        { 4, { { 7, 2 }, { 10, 0 } } }, // a user impulse of bank 1
        { 5, { { 7, 0 } } },            // the favourite cabinet: slot 1 is still set
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        unit->clearLog();
        cabBox().setSelectedId (c.id, juce::sendNotificationSync);
        // The number of expected reports is also the number waited for. For the repeated pick it
        // is zero, and the list has to be empty.
        EXPECT_EQ (sentParameters (c.sent.size()), c.sent);
        tick();
    }

    // The cabinet arrows wrap around the displayed list and the favourites.
    unit->clearLog();
    // Indices 0 to 3 are the displayed entries and 4 is the favourite. Arrow 3 goes forward from 4
    // to 0, and arrow 2 goes back from 0 to 4.
    editor->mCurrentCabinetIndex = 4;
    click (*editor->getArrow (3));
    EXPECT_EQ (editor->mCurrentCabinetIndex, 0);
    click (*editor->getArrow (2));
    EXPECT_EQ (editor->mCurrentCabinetIndex, 4);
}

// The choice not to be asked again counts even when the dialog is cancelled: the first click sends
// nothing but switches the question off, and the second converts straight away.
TEST_F (LiveVantaEditor, ConvertAsksOnceWhenToldNotToAskAgain)
{
    open();
    auto& c = *MainTraitement::getInstance();
    c.mShowConvertPreset = 1;
    auto& convert = *dynamic_cast<juce::Button*> (editor->findChild ("Convert"));

    DialogRunner::script ({ [] (juce::Component& w)
    {
        dynamic_cast<VeldmarkMessageWindow&> (w).mDontShowAgainToggle->setToggleState (true, juce::dontSendNotification);
    }, 0 });
    click (convert);
    EXPECT_TRUE (sentParameters().empty());   // cancelled
    EXPECT_EQ (c.mShowConvertPreset, 0);

    click (convert);   // no question now
    // Parameter 34 at 1 is the request to the unit. The controller's own editing mode and preset
    // kind change along with it, as the next checks show.
    EXPECT_EQ (sentParameters (1), (std::vector<std::pair<int, int>> { { 34, 1 } }));
    EXPECT_EQ (c.mEditingMode.load(), 1);
    EXPECT_EQ (c.mPresetIsArcade.load(), 1);
}

// Picking the entry that is already in use must not send its value again, even though the
// selection is made with notification.
TEST_F (LiveVantaEditor, PickingTheMicrophoneInUseSendsNothing)
{
    open();
    auto& mics = box (*editor, 13);
    mics.clear (juce::dontSendNotification);

    // Eight entries give every id from 1 to 8 a text, whatever list the current cabinet had
    // brought.
    for (int i = 1; i <= 8; ++i)
        mics.addItem ("MIC " + juce::String (i), i);

    const int inUse = getParameter (13, 0).value;
    mics.setSelectedId (inUse + 1, juce::sendNotificationSync);
    EXPECT_TRUE (sentParameters().empty());
    // Takes the neighbour of the one in use. Raw 2 is id 3, so id 4 is picked; raw 7 is the last,
    // id 8, so the pick goes round to id 1.
    mics.setSelectedId (inUse == 7 ? 1 : inUse + 2, juce::sendNotificationSync);
    EXPECT_EQ (sentParameters (1).size(), 1u);
}

// The two kinds of entry take different ways. A user impulse is written as a .wav and played in
// mode 5; a cabinet is built for the present microphone and side from its .rmp and played in mode
// 6.
TEST_F (TransferFromEditor, ComputerEntriesPlayFromTheUnitsTemporaryMemory)
{
    openWithComputerEntry (3, false, "MY ROOM");
    auto entry = MainTraitement::getInstance()->mCabinetInfos[0];
    editor->loadCabinet (entry);
    EXPECT_EQ (device.calls, juce::StringArray ("MY ROOM.wav 5 0 MY ROOM"));
    EXPECT_EQ (sentParameters (1), (std::vector<std::pair<int, int>> { { 7, 5 } }));

    device.calls.clear();
    unit->clearLog();
    entry.flag = 1;
    entry.type = 0;
    // loadCabinet() takes its entry as an argument, but the click on control 16 further down names
    // none, so the controller's current entry has to be the cabinet too.
    MainTraitement::getInstance()->mCabinetInfos[0] = entry;
    editor->loadCabinet (entry);
    const auto mic = getParameter (13, 0).value, side = getParameter (16, 0).value;
    EXPECT_EQ (device.calls, juce::StringArray ("play MY ROOM.rmp " + juce::String (mic) + " " + juce::String (side)));
    EXPECT_EQ (sentParameters (1), (std::vector<std::pair<int, int>> { { 7, 6 } }));

    // Turning the cabinet round builds it again for the new side.
    device.calls.clear();
    click (button (*editor, 16));
    ASSERT_EQ (device.calls.size(), 1);
    // The comparison ends after the microphone, because the side is what the click has just
    // changed.
    EXPECT_TRUE (device.calls[0].startsWith ("play MY ROOM.rmp " + juce::String (mic)));
}

// The picture's name is made of the model and a size: xl at 1.0, m at 0.75 and s at 0.5. A scale
// without a picture of its own, such as 0.6, gives an empty name.
TEST_F (EditorLayout, ModelLabelByScaleAndModel)
{
    struct Case { float scale; int model; const char* picture; };
    const Case cases[] = { { 1.0f, 3, "corvane_vanta_label_xl_png" }, { 0.75f, 4, "corvane_dxr_label_m_png" },
                           { 0.5f, 3, "corvane_vanta_label_s_png" }, { 0.6f, 4, "" } };

    for (const auto& c : cases)
    {
        auto editor = build (c.scale);
        // Set after build(), which puts in 3, because the picture's name is worked out when it is
        // asked for.
        MainTraitement::getInstance()->mProductType = c.model;
        EXPECT_EQ (editor->getModelLabelPicture(), c.picture);
    }
}

// Paints the editor's background and captions without the knobs, then looks for light pixels: they
// must be there in the strip below each dial, and absent where the value box opens.
TEST_F (EditorLayout, KnobsAreCaptionedBelowTheirValueBoxesAtEveryScale)
{
    // The captions' grey against the brushed metal and the panels' edges (at most 0.24).
    constexpr float captionBrightness = 0.28f;
    const char* knobs[] = { "power amp volume", "Power Amp Presence", "Power Amp Depth", "Distance Slider", "Center Slider",
                            "Reverb Dry Wet Slider", "EQ Gain 1", "EQ Gain 2", "EQ Gain 3", "EQ Gain 4", "EQ Gain 5",
                            "output volume", "setup output volume" };

    for (const float scale : { 1.0f, 0.75f, 0.5f })
    {
        SCOPED_TRACE (scale);
        auto editor = build (scale);
        // The editor's own painting and its captions, without its other children: the
        // background, its two labels and the captions written over it.
        juce::Image painted (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
        {
            // The graphics context has a block of its own, so painting is finished before pixels
            // are read from the image.
            juce::Graphics g (painted);
            editor->paint (g);

            for (auto* child : editor->getChildren())
            {
                if (child->isVisible() && child->getName().endsWith (" caption"))
                {
                    juce::Graphics::ScopedSaveState state (g);
                    // A component paints from its own corner, so the origin moves to the caption's
                    // place first; the saved state puts it back for the next one.
                    g.setOrigin (child->getPosition());
                    child->paintEntireComponent (g, false);
                }
            }
        }

        for (auto* name : knobs)
        {
            auto* knob = dynamic_cast<CorvaneSlider*> (editor->findChild (name));
            ASSERT_NE (knob, nullptr) << name;
            const auto bounds = editor->getLocalArea (knob, knob->getLocalBounds());
            // The caption sits in the knob's lowest fifth, below the dial.
            const auto strip = bounds.withTop (bounds.getY() + bounds.getHeight() * 4 / 5).reduced (bounds.getWidth() / 5, 0);
            EXPECT_GT (brightestIn (painted, strip), captionBrightness) << name << " has no caption";

            // The value box, shown while the pointer is over the knob, leaves the caption uncovered.
            auto* box = knob->getValueBox();
            ASSERT_NE (box, nullptr) << name;
            // One pixel row is left out at top and bottom, so that a caption which just touches
            // the box's edge does not count as covered.
            const auto boxArea = editor->getLocalArea (box, box->getLocalBounds()).reduced (0, 1);
            EXPECT_LT (brightestIn (painted, boxArea), captionBrightness) << "a caption under the value box of " << name;
        }
    }
}

// The letters need the height left inside the box's border; up to one pixel more is accepted. The
// box must also end within the knob, which would cut off anything below its own edge.
TEST_F (EditorLayout, TheSetupLevelsValueFitsItsBoxAtEveryScale)
{
    for (const float scale : { 1.0f, 0.75f, 0.5f })
    {
        SCOPED_TRACE (scale);
        auto editor = build (scale);
        auto* knob = dynamic_cast<CorvaneSlider*> (editor->findChild ("setup output volume"));
        ASSERT_NE (knob, nullptr);
        auto* box = knob->getValueBox();
        ASSERT_NE (box, nullptr);
        const auto textArea = box->getBorderSize().subtractedFrom (box->getLocalBounds());
        EXPECT_LE (box->getFont().getHeight(), (float) textArea.getHeight() + 1.0f) << "the value is cut";
        EXPECT_LE (box->getBottom(), knob->getHeight());
    }
}

// Reads the rule's picture pixel by pixel. This needs scale 1.0, where a row of the picture is
// taken as a row of the editor.
TEST_F (EditorLayout, TheFilterRuleRunsAboveItsHeadingsNotThroughThem)
{
    auto editor = build (1.0f);
    auto* rule = dynamic_cast<juce::ImageComponent*> (editor->findChild ("filter separation image"));
    ASSERT_NE (rule, nullptr);
    const auto picture = rule->getImage();
    ASSERT_TRUE (picture.isValid());

    for (const char* name : { "filter type Label", "filter location Label" })
    {
        auto* heading = dynamic_cast<juce::Label*> (editor->findChild (name));
        ASSERT_NE (heading, nullptr);
        // The text is taken as centred in its label: a 14 pixel font in a label 20 high starts 3
        // pixels down and ends 3 pixels above the bottom.
        const auto textTop = (float) heading->getY() + ((float) heading->getHeight() - heading->getFont().getHeight()) * 0.5f;
        const auto textBottom = textTop + heading->getFont().getHeight();

        for (int y = 0; y < picture.getHeight(); ++y)
        {
            const float row = (float) (rule->getY() + y);

            // Rows above or below the heading's letters may carry ink; a row that crosses them has
            // to be transparent over the picture's full width.
            if (row < textTop || row >= textBottom)
                continue;

            for (int x = 0; x < picture.getWidth(); ++x)
                ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << name << ": ink at " << x << "," << y;
        }
    }
}

// The return value tells JUCE whether the key was used. Ctrl+F is taken and selects the text for
// overtyping; Ctrl+G has to be passed on.
TEST_F (EditorLayout, CtrlFSelectsTheSearchText)
{
    auto editor = build (1.0f);
    auto& search = *dynamic_cast<juce::TextEditor*> (editor->findChild ("Search Field"));
    search.setText ("green", juce::dontSendNotification);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('f', juce::ModifierKeys::ctrlModifier, 0), editor.get()));
    EXPECT_EQ (search.getHighlightedText(), "green");
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('g', juce::ModifierKeys::ctrlModifier, 0), editor.get()));
}

// Three files go through the same path: one whose cabinet the lists hold, one whose cabinet is
// nowhere to be found, and one that cannot be read. The last two open a window, and the last must
// leave the preset before it in place.
TEST_F (BrowserFromLists, PresetFilesLoadIntoTheWorkingPresetAndFindTheirCabinet)
{
    open();
    const auto folder = dataDir.getFolder().getChildFile ("presets");
    folder.createDirectory();
    const auto good = folder.getChildFile ("Bass Room.cvn"), missing = folder.getChildFile ("Far Away.cvn"),
               broken = folder.getChildFile ("Broken.cvn");

    // The content is a placeholder, since the reader set below answers by file name without
    // opening anything.
    for (const auto& f : { good, missing, broken })
        f.replaceWithText ("preset");

    PresetFileAccess::setReader ([&] (const juce::File& f) -> std::optional<EditorPreset>
    {
        if (f == broken)
            return std::nullopt;

        EditorPreset preset;
        preset.name = f.getFileNameWithoutExtension();
        preset.cabinetName = f == good ? "BASS CAB" : "NOWHERE 4x12";
        preset.arcade = f == missing;
        return preset;
    });

    auto& presets = dynamic_cast<SubMenuComboBox&> (box (*editor, 38));
    // Does what choosing a file in the menu does: the path goes into the selector, no slot id is
    // selected, and the change is handed to the editor directly.
    auto pick = [&] (const juce::File& f)
    {
        presets.currentPath = f;
        presets.setSelectedId (0, juce::dontSendNotification);
        editor->comboBoxChanged (&presets);
    };
    auto& c = *MainTraitement::getInstance();

    pick (good);
    EXPECT_EQ (c.mPresetFromUnit.load(), 0);
    EXPECT_EQ (c.mCurrentPresetFile, good);
    EXPECT_EQ (c.mCabinetInfos[0].name, "BASS CAB");
    // BASS CAB is the third displayed entry, so the cabinet was matched by name against the lists.
    EXPECT_EQ (editor->mCurrentCabinetIndex, 2);
    EXPECT_EQ (presets.getText(), "Bass Room");
    EXPECT_EQ (editor->mModalDialog, nullptr);
    pass();
    // Block 128 lies past the stored slots 0 to 127: the file goes to the working preset and
    // overwrites no slot.
    EXPECT_TRUE (unit->waitForReport ([] (const ReportCodec::Report& r)
                                      { return ReportCodec::messageType (r) == ReportCodec::Type::presetBlock && r[2] == 128; }, 2000));

    pick (missing);
    auto* warning = dynamic_cast<VeldmarkMessageWindow*> (editor->mModalDialog.get());
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->mMessageLabel.getText(),
               "This preset contains the NOWHERE 4x12 cabinet, which is available neither on your Corvane Vanta nor "
               "online. A default Veldmark cabinet has been loaded instead.");
    // The editing mode comes from the preset's arcade flag, which the reader sets for this file
    // alone.
    EXPECT_EQ (c.mEditingMode.load(), 1);

    pick (broken);
    // The warning was not closed, so this also shows that a new window takes its place as the
    // current dialog.
    auto* error = dynamic_cast<VeldmarkMessageWindow*> (editor->mModalDialog.get());
    ASSERT_NE (error, nullptr);
    EXPECT_EQ (error->mMessageLabel.getText(), "This preset is invalid and cannot be loaded.\n\"Broken.cvn\"");
    // Text and file still name the preset loaded before: a file that cannot be read changes
    // neither.
    EXPECT_EQ (presets.getText(), "Far Away");
    EXPECT_EQ (c.mCurrentPresetFile, missing);

    // Closing the window lets it go, whatever its result.
    error->exitModalState (0);
    // JUCE reports the end of a modal window through the message queue, so the editor lets go of
    // it only once the messages have been delivered.
    pump();
    EXPECT_EQ (editor->mModalDialog, nullptr);
}

TEST_F (LiveVantaEditor, SaveOpensThePanelOverThePresetColumn)
{
    open();
    // With a cabinet that the unit holds, Save has nothing to warn about and opens the panel
    // directly.
    MainTraitement::getInstance()->mCabinetInfos[0].source = CabinetInfo::sourceUnit;
    click (*dynamic_cast<juce::Button*> (editor->findChild ("Save Button")));
    ASSERT_NE (editor->mSavePanel, nullptr);
    EXPECT_TRUE (editor->mSavePanel->isVisible());
    EXPECT_EQ (editor->mSavePanel->getBounds(), juce::Rectangle<int> (editor->scaled (82), editor->scaled (82),
                                                                      editor->scaled (180), editor->scaled (222)));
}

// Uses the real filter thread instead of a list provider: the thread finishes a pass, posts its
// lists, and the editor rebuilds the selector from them.
TEST_F (LiveVantaEditor, TheSelectorTakesTheListsOfEachFinishedPass)
{
    open();
    auto& filter = getGlobalFilterThread();
    auto& box = *dynamic_cast<SubMenuComboBox*> (editor->findChild ("Cab Box"));
    // Looks in the lists the editor holds, not in the thread's, so a hit proves that the result
    // was handed over.
    auto hasEntry = [this] (const juce::String& name)
    {
        for (const auto& e : editor->mLists.displayed)
            if (e.name == name)
                return true;

        return false;
    };

    CabinetRecord record;
    record.name = "GREEN 412";
    record.size = 3;
    record.instrument = 0;
    record.file = dataDir.getFolder().getChildFile ("GREEN 412.rmp");
    const auto impulses = dataDir.getFolder().getChildFile ("Impulses");
    // The file lies one folder down so that the menu has to build a sub-menu "Rooms" for it.
    const auto roomFile = impulses.getChildFile ("Rooms").getChildFile ("Hall.wav");
    roomFile.getParentDirectory().createDirectory();
    roomFile.replaceWithText ("riff");
    MainTraitement::getInstance()->mUserImpulseFolder = impulses;
    filter.setUserImpulseFolder (impulses);
    filter.setComputerCabinets ({ record });
    filter.startFiltering (0);

    // The pass's end reaches the editor through the message loop, not its timer.
    ASSERT_TRUE (eventually ([&]
    {
        // No tick() is called in this wait, so nothing but the message loop can have brought the
        // lists over.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return hasEntry ("GREEN 412");
    }, 10000));

    EXPECT_TRUE (editor->mLists.passDone);
    EXPECT_TRUE (menuText (box.menu).contains ("GREEN 412"));
    EXPECT_FALSE (editor->mLists.categories.isEmpty());
    // The computer's user impulse files make the computer sub-menu's tree; cabinets do not.
    EXPECT_EQ (editor->mLists.userImpulsePaths, juce::StringArray (roomFile.getFullPathName()));
    // The double comma is an entry without text between the directory command and the folders.
    EXPECT_TRUE (menuText (box.menu).contains ("Computer(Select directory...,,Rooms(")) << menuText (box.menu);

    // A filter pass that leaves the computer out takes it off the selector.
    filter.setSourceFilter (FilterThread::computerSource, false);
    filter.startFiltering (1);
    EXPECT_TRUE (eventually ([&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return ! hasEntry ("GREEN 412");
    }, 10000));
    EXPECT_FALSE (menuText (box.menu).contains ("GREEN 412"));
    // The filter thread is shared by the whole process, so its source, cabinets and folder are
    // reset for the tests that follow.
    filter.setSourceFilter (FilterThread::computerSource, true);
    filter.setComputerCabinets ({});
    filter.setUserImpulseFolder ({});
}

// Scale and place must match, since the positioner draws in its own scaled coordinates. At 0.5 the
// size 261.5 by 202.5 becomes 262 by 202: exact halves go to the even number, once up and once
// down.
TEST_F (EditorLayout, ThePositionerTakesTheScaleWithItsPlace)
{
    struct Case { float scale; juce::Rectangle<int> bounds; };
    const Case cases[] = { { 1.0f, { 652, 124, 523, 405 } }, { 0.75f, { 489, 93, 392, 304 } }, { 0.5f, { 326, 62, 262, 202 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        auto editor = build (c.scale);
        auto& positioner = editor->getMicPositioner();
        EXPECT_EQ (positioner.mScale, c.scale);
        EXPECT_EQ (positioner.getBounds(), c.bounds);
        EXPECT_EQ (positioner.getParentComponent(), editor.get());
    }
}

// Covers both directions: the cabinet's header fills the microphone list and the positioner, and a
// move of the positioner goes back to the knobs and the unit.
TEST_F (LiveVantaEditor, AComputerCabinetShowsItsOwnMicrophonesAndPlacesThem)
{
    open();
    // The header carries eight microphone kinds from byte 75 and 12-character names from byte 83.
    CabinetRecord record;
    record.name = "GREEN 412";
    record.file = dataDir.getFolder().getChildFile ("GREEN 412.rmp");
    const char* names[] = { "SM57", "MD421", "R121", "U87", "", "", "", "" };
    const uint8_t kinds[] = { 1, 1, 2, 0, 0, 0, 0, 0 };

    for (int i = 0; i < 8; ++i)
    {
        // For the third microphone, i = 2, the kind is byte 77 and the name starts at byte 83 + 24
        // = 107. Only the letters are copied; the rest of the 12 bytes stays as it was in the new
        // record.
        record.header[(size_t) (75 + i)] = kinds[i];
        std::memcpy (record.header.data() + 83 + 12 * i, names[i], std::strlen (names[i]));
    }

    ComputerCabinets::setList ({ record });
    auto& current = MainTraitement::getInstance()->mCabinetInfos[0];
    current = CabinetInfo();
    current.name = "GREEN 412";
    current.flag = 1;
    current.type = 0;
    current.source = CabinetInfo::sourceComputer;
    // An index into the list set above, which is how the current entry finds its header.
    current.computerIndex = 0;
    // Raw 2 is the third microphone: id 3, named R121, of kind 2.
    changeOnUnit (13, 2);
    editor->updateCabinetInfo();

    auto& mics = *dynamic_cast<juce::ComboBox*> (editor->getParameterControl (13));
    ASSERT_EQ (mics.getNumItems(), 8);   // the unit's list was there: texts replaced in place
    EXPECT_EQ (mics.getItemText (0), "SM57");
    EXPECT_EQ (mics.getItemText (2), "R121");
    EXPECT_EQ (mics.getItemText (4), "");
    EXPECT_EQ (mics.getSelectedId(), 3);
    EXPECT_EQ (editor->getMicPositioner().mMicKind, 2);
    EXPECT_EQ (editor->getMicPositioner().getCabinet().name, "GREEN 412");

    // A drag on the positioner moves the two knobs and reaches the unit as 14 and 15.
    auto& positioner = editor->getMicPositioner();
    // Distance 0.25 is 25 %, or 31.75 of 127, and goes out as 32; position 1.0 goes out as 127.
    // The fields are set by hand, so the listeners have to be told afterwards as a drag would do.
    positioner.mDistance = 0.25f;
    positioner.mPosition = 1.0f;
    unit->clearLog();

    for (auto* listener : positioner.mListeners)
        listener->micPositionChanged (&positioner);

    const auto wasSent = [this] (int number, int value)
    {
        const auto sent = sentParameters();
        // Searches the whole log, because the order of the two reports is not part of what is
        // tested.
        return std::find (sent.begin(), sent.end(), std::make_pair (number, value)) != sent.end();
    };
    // Posted messages are delivered inside the wait, so that changes the editor makes through the
    // queue can go out while it polls.
    EXPECT_TRUE (eventually ([&] { MouseDriver::deliverPosted(); return wasSent (14, 32); }));
    EXPECT_TRUE (eventually ([&] { return wasSent (15, 127); }));
    // The list is shared by the process and would otherwise reach the next test.
    ComputerCabinets::setList ({});
}

// The button changes two things that must agree: the flag on the current entry and the saved list
// of favourites.
TEST_F (BrowserFromLists, TheFavouriteButtonTogglesTheCabinetInTheSavedFavourites)
{
    open();
    auto& current = MainTraitement::getInstance()->mCabinetInfos[0];
    current = smallLists().displayed[0];
    // Starts from an empty list, so that the counts of one and zero do not depend on what was
    // saved before.
    BrowserSettings::setFavourites ({});
    auto& favourite = *dynamic_cast<juce::Button*> (editor->findChild ("Add Remove Fav Button"));

    // The order matters: the second round removes what the first has added, and that leaves the
    // saved list empty again.
    for (const bool added : { true, false })
    {
        SCOPED_TRACE (added ? "added" : "removed");
        favourite.setToggleState (added, juce::sendNotificationSync);
        const auto saved = BrowserSettings::getFavourites();
        EXPECT_EQ (current.flag2, added ? 1 : 0);
        ASSERT_EQ (saved.size(), added ? 1 : 0);

        if (added)
        {
            EXPECT_EQ (saved[0].name, "CAB 0");
        }
    }
}


// Measures fonts against the room they are given at all three scales, because rounding at a small
// scale is where a text first loses its last letters or rows.
TEST_F (EditorLayout, BrowserTextsAreWholeAndReadableAtEveryScale)
{
    constexpr float bright = 0.75f;

    for (const float scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        auto editor = build (scale);

        // The search hint beside the loupe, without an ellipsis.
        auto& search = *dynamic_cast<juce::TextEditor*> (editor->findChild ("Search Field"));
        // The room for the hint is what remains of the width after the frame and the left indent,
        // the place beside the loupe. A wider hint would be shortened with an ellipsis.
        const auto hintRoom = search.getWidth() - search.getBorder().getLeftAndRight() - search.getLeftIndent();
        EXPECT_LE (search.getFont().getStringWidthFloat (search.getTextToShowWhenEmpty()), (float) hintRoom);
        EXPECT_LE ((float) search.getTopIndent() + search.getFont().getHeight(),
                   (float) (search.getHeight() - search.getBorder().getTopAndBottom()) + 1.0f);

        // Light captions and toggles on the dark column.
        for (auto* name : { "Search Label", "filter type Label", "filter location Label" })
            EXPECT_GT (dynamic_cast<juce::Label*> (editor->findChild (name))->findColour (juce::Label::textColourId).getBrightness(),
                       bright) << name;

        for (auto* name : { "Guitar", "Bass", "User", "Corvane", "Computer" })
            EXPECT_GT (editor->findChild (name)->findColour (juce::ToggleButton::textColourId).getBrightness(), bright) << name;

        // A list's text in its box: the whole height of its letters inside the box's frame.
        for (auto* box : { editor->getParameterControl (38), editor->getParameterControl (1), editor->findChild ("Cab Box"),
                           editor->getParameterControl (13), editor->getParameterControl (26) })
        {
            ASSERT_NE (box, nullptr);
            // The first child of a JUCE combo box is the label that shows its text.
            auto* label = dynamic_cast<juce::Label*> (box->getChildComponent (0));
            ASSERT_NE (label, nullptr) << box->getName();
            const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            // Unlike the search field above, no pixel of tolerance is given here.
            EXPECT_LE (label->getFont().getHeight(), (float) area.getHeight()) << box->getName() << " is cut";
            EXPECT_TRUE (box->getLocalBounds().contains (label->getBounds())) << box->getName();
        }

        // The spinner turns, a square frame at a time.
        auto* wait = dynamic_cast<CorvaneAnimImage*> (editor->findChild ("Wait Icon"));
        ASSERT_NE (wait, nullptr);
        // A width that differs from the height would mean that the strip of frames is cut in the
        // wrong places.
        EXPECT_EQ (wait->getFrameWidth(), wait->getFrameHeight());
        EXPECT_TRUE (wait->isTimerRunning());
    }
}

// Paints the plate alone, without the button that lies over it, and checks that the area the
// button covers has no bright letters in it.
TEST_F (EditorLayout, TheDetailsBackButtonLeavesItsCaptionUncovered)
{
    for (const float scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        auto editor = build (scale);
        auto* plate = editor->findChild ("Cab details background image");
        auto* back = editor->findChild ("info back Button");
        ASSERT_NE (plate, nullptr);
        ASSERT_NE (back, nullptr);
        juce::Image painted (juce::Image::ARGB, plate->getWidth(), plate->getHeight(), true);
        {
            juce::Graphics g (painted);
            plate->paintEntireComponent (g, true);
        }

        // The caption's orange letters lie in the plate's top strip; none under the button.
        const auto under = plate->getLocalArea (editor.get(), back->getBounds()).getIntersection (painted.getBounds()).reduced (2);
        EXPECT_LT (brightestIn (painted, under), 0.5f);
    }
}
