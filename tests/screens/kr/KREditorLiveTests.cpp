// The KR-404 and Orrel editor against a simulated unit behind a socket: each
// edit reaches the unit as exactly the report it should, and a knob turned on
// the unit moves the control with nothing sent back.
#include "usb/LinkFixture.h"

#include "app/ShellWindows.h"
#include "support/MouseDriver.h"
#include "device/ParameterMirror.h"
#include "files/CabinetPackage.h"
#include "files/ComputerCabinets.h"
#include "device/ParameterTables.h"
#include "screens/kr/KRComponent.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneEditorComponent.h"
#include "ui/CorvaneImagesButton.h"
#include "usb/USBThread.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <set>
#include <tuple>

using Model = SimUnitModel::Model;
using Wire = std::set<std::tuple<int, int, int>>;   // type, byte 2, byte 3

namespace
{
    // What the editor asks of the unit when it opens (both instances, names and levels).
    const std::set<int> editorStateRequests { 10, 11, 22, 23, 24, 26 };

    // How a case works its control: knob sets a slider value, shiftKnob does the same with Shift
    // held, combo selects an item id, toggle sets a button's state, and click presses a button
    // once and ignores the case's value.
    enum class Act { knob, shiftKnob, combo, toggle, click };

    // Runs a real editor against the simulated unit. A test calls open first, then makes its edit
    // or changes the unit, runs pass, and reads the result with received or from the control
    // itself.
    class KRLive : public LinkFixture
    {
    protected:
        void TearDown() override
        {
            // The editor goes first, while the controller and link it works with still exist; the
            // base class takes those down. The modifiers are static and would otherwise carry a
            // held Shift into the next test.
            editor.reset();
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
            LinkFixture::TearDown();
        }

        /** A linked unit at its defaults (a guitar cabinet on A, a bass cabinet on B)
            and an editor over it on the instance given. */
        SimUnitServer& open (Model model, int instance)
        {
            auto& controller = buildController();
            auto settings = settingsFor (model, 2, 3, 20);
            auto& unit = addUnit (settings);
            unit.withModel ([&] (SimUnitModel& m)
            {
                // Both instances get the same default, so a report that differs from it can only
                // come from a change made later. The same value goes to the row's id and to that
                // id plus parametersPerInstance.
                for (int row = 0; row < parametersPerInstance; ++row)
                {
                    const auto& parameterRow = kr404ParameterTable[(size_t) row];
                    m.parameters[(size_t) parameterRow.id] = m.parameters[(size_t) (parameterRow.id + parametersPerInstance)] = parameterRow.deviceDefault;
                }

                for (int n : { 0, 1, 17 })
                    m.parameters[(size_t) n] = m.parameters[(size_t) n + parametersPerInstance] = 1;

                // Entry 46 is entry 7 of instance B (7 + 39), and 47 is B's entry 8. The cabinet
                // slots differ on purpose, 0 for A and 2 for B, so the editor's view of one
                // instance can't pass for the other's.
                m.parameters[7] = m.parameters[46] = 1;
                m.parameters[8] = 0;
                m.parameters[47] = 2;
                m.parameters[10] = m.parameters[49] = 2;
                m.currentInstance = instance;
            });

            const int productType = model == Model::orrel ? 6 : 1;
            EXPECT_TRUE (link (controller, unit, productType));
            controller.mReconnectRequested = 0;
            // Two requests go out by hand: a two-byte one for the lists and a one-byte one for the
            // parameter state. The wait below needs the answers to both.
            const uint8_t lists[] = { ReportCodec::Command::requestList, ReportCodec::Command::everyList };
            const uint8_t state[] = { ReportCodec::Command::requestState1 };
            findUsbWriteThread()->sendMessage (2, lists);
            findUsbWriteThread()->sendMessage (1, state);
            // Waits until the unit's answers have filled the mirror. The four checks look at
            // different parts of it: B's cabinet slot set above, B's third EQ gain at 20 (shown as
            // 0), the bass mark of cabinet slot 2, and a used user slot.
            EXPECT_TRUE (eventually ([&]
            {
                pass();
                return getParameterEntry (47).value == 2 && getParameterEntry (62).value == 20
                    && controller.getKRCabinetSlot (2).bytes[63] == 1 && controller.getUserImpulseSlot (0, 1).isUsed();
            }, 4000));

            // Set before the editor is built, so that it opens on the wanted instance.
            controller.mCurrentInstance = instance;
            // No ParameterSender is passed here, so edits go through the editor's default route to
            // the linked unit. The timers are stopped next, and a test that wants a refresh has to
            // call timerCallback itself.
            editor = std::make_unique<KRComponent>();
            editor->stopTimer (KRComponent::refreshTimer);
            editor->stopTimer (KRComponent::slowTimer);
            editor->readerReady = [] { return true; };
            pass();

            // The editor asks the unit for its state as it opens; on a busy machine those
            // requests can trail the quiet spell, so wait for all six before starting afresh.
            EXPECT_TRUE (eventually ([&]
            {
                pass();
                std::set<int> asked;

                // The set gathers the second payload byte of each command received, so repeated
                // requests and their order make no difference. The log is read again on each try,
                // because it keeps growing until all six numbers are present.
                for (const auto& r : unit.receivedReports())
                    if (r[1] == ReportCodec::Type::command)
                        asked.insert (r[2]);

                return std::includes (asked.begin(), asked.end(), editorStateRequests.begin(), editorStateRequests.end());
            }, 4000));

            // Lets the opening traffic finish before the log is emptied. A late start-up request
            // would otherwise land in the new log and look like the result of the test's edit.
            settledLog (unit, 0);
            unit.clearLog();
            return unit;
        }

        /** What the unit received, parameters and commands, as a set. */
        static Wire received (SimUnitServer& unit, size_t atLeast)
        {
            // Being a set, the result ignores the order of reports and counts an identical one
            // once. Reports of other types are left out, so a test compares just parameters and
            // commands, each as type, number and value.
            Wire wire;

            for (const auto& r : settledLog (unit, atLeast))
                if (r[1] == ReportCodec::Type::parameter || r[1] == ReportCodec::Type::command)
                    wire.insert ({ r[1], r[2], r[3] });

            return wire;
        }

        juce::Component& find (const char* name)
        {
            auto* c = editor->findControl (name);

            // Throws on an unknown name, so a misspelt control ends the test with a message and
            // not with a null reference.
            if (c == nullptr)
                throw std::runtime_error (std::string ("no control ") + name);

            return *c;
        }

        std::unique_ptr<KRComponent> editor;
    };

    // One edit and the reports it must cause. The value is a slider position, a combo's item id or
    // a button state, depending on act. Each expected entry is report type, number, value; an
    // empty set means the edit must send nothing, as when EQ Gain 3 is set to the 0 it already
    // shows.
    struct EditCase
    {
        const char* label;
        Model model;
        int instance;
        const char* control;
        Act act;
        double value;
        Wire expected;
    };

    // Short names for the two report types, to keep the table below readable.
    constexpr int P = ReportCodec::Type::parameter, C = ReportCodec::Type::command;

    // Worked cases. EQ Gain 3 at +5 on B: number 23 + 39 = 62 (0x3E), value 5 - (-20) = 25 (0x19).
    // Output volume starts at -95, so -10 goes out as 85. Presence 25 percent becomes 32 of 127.
    // Combo ids start at 1, so id 8 sends 7. With Shift the other side follows: volumes get the
    // same value, pans the mirrored one, so -50 sends 32 to one side and 127 - 32 = 95 to the
    // other.
    const EditCase editCases[] = {
        // Knobs: value minus minimum, percent through the table, B adds 39
        { "EqGain3PlusFiveOnB",     Model::kr404, 1, "EQ Gain 3",            Act::knob,  5,    { { P, 0x3E, 0x19 } } },
        { "EqGain1BottomOnA",       Model::kr404, 0, "EQ Gain 1",            Act::knob,  -20,  { { P, 21, 0 } } },
        { "OrrelEqGain5TopOnB",     Model::orrel, 1, "EQ Gain 5",            Act::knob,  20,   { { P, 64, 40 } } },
        { "InputKR404OnA",          Model::kr404, 0, "input volume",         Act::knob,  5,    { { P, 35, 100 } } },
        { "InputKR404OnB",          Model::kr404, 1, "input volume",         Act::knob,  5,    { { P, 74, 100 } } },
        { "InputOrrelOnA",          Model::orrel, 0, "input volume",         Act::knob,  5,    { { P, 35, 5 } } },
        { "PowerAmpVolumeOnB",      Model::kr404, 1, "power amp volume",     Act::knob,  20,   { { P, 42, 20 } } },
        { "PresencePercentOnA",     Model::kr404, 0, "Power Amp Presence",   Act::knob,  25,   { { P, 4, 32 } } },
        { "DepthPercentOnB",        Model::orrel, 1, "Power Amp Depth",      Act::knob,  100,  { { P, 44, 127 } } },
        { "DistanceOnA",            Model::kr404, 0, "Distance Slider",      Act::knob,  50,   { { P, 11, 64 } } },
        { "CenterOnB",              Model::kr404, 1, "Center Slider",        Act::knob,  10,   { { P, 51, 13 } } },
        { "TilmixIndexOnA",         Model::kr404, 0, "Tilmix Slider",        Act::knob,  100,  { { P, 14, 100 } } },
        { "OverloadOnB",            Model::kr404, 1, "Overload Slider",      Act::knob,  30,   { { P, 54, 30 } } },
        { "DryWetOnA",              Model::orrel, 0, "DryWet Slider",        Act::knob,  64,   { { P, 16, 64 } } },
        { "LowCutFreqOnB",          Model::kr404, 1, "LowCut Freq",          Act::knob,  10,   { { P, 58, 10 } } },
        { "ExciterGainOnA",         Model::kr404, 0, "Exciter Gain",         Act::knob,  50,   { { P, 27, 50 } } },
        { "ExciterFreqOnB",         Model::kr404, 1, "Exciter Freq",         Act::knob,  20,   { { P, 67, 20 } } },
        { "ThresholdTopOnA",        Model::kr404, 0, "Comp Threshold",       Act::knob,  0,    { { P, 30, 63 } } },
        { "RatioOnB",               Model::orrel, 1, "Comp Ratio",           Act::knob,  104,  { { P, 70, 104 } } },
        { "AttackOnA",              Model::kr404, 0, "Comp Attack",          Act::knob,  0,    { { P, 32, 0 } } },
        { "ReleaseOnB",             Model::kr404, 1, "Comp Release",         Act::knob,  127,  { { P, 72, 127 } } },
        { "MakeUpOnA",              Model::kr404, 0, "Comp MakeUp",          Act::knob,  63,   { { P, 34, 63 } } },
        { "OutputOnB",              Model::kr404, 1, "output volume",        Act::knob,  -10,  { { P, 75, 85 } } },
        { "EqualToTheMirror",       Model::kr404, 0, "EQ Gain 3",            Act::knob,  0,    {} },
        // The mixer strip, with and without Shift
        { "OutputLWhileBIsCurrent", Model::kr404, 1, "output volume L",      Act::knob,  -10,  { { P, 36, 85 } } },
        { "OutputLWithShift",       Model::kr404, 0, "output volume L",      Act::shiftKnob, -10, { { P, 36, 85 }, { P, 75, 85 } } },
        { "OutputRWithShift",       Model::orrel, 0, "output volume R",      Act::shiftKnob, -15, { { P, 75, 80 }, { P, 36, 80 } } },
        { "PanLRight",              Model::kr404, 0, "pan L",                Act::knob,  100,  { { P, 37, 127 } } },
        { "PanLRightWithShift",     Model::kr404, 1, "pan L",                Act::shiftKnob, 100, { { P, 37, 127 }, { P, 76, 0 } } },
        { "PanRWithShift",          Model::kr404, 0, "pan R",                Act::shiftKnob, -50, { { P, 76, 32 }, { P, 37, 95 } } },
        // Combos
        { "AmpModelOnA",            Model::kr404, 0, "Power Amp Models",     Act::combo, 1,    { { P, 2, 0 } } },
        { "AmpModelOnB",            Model::orrel, 1, "Power Amp Models",     Act::combo, 8,    { { P, 41, 7 } } },
        { "MicrophoneOnB",          Model::kr404, 1, "Mic Box",              Act::combo, 5,    { { P, 49, 4 } } },
        { "CabinetOnA",             Model::kr404, 0, "Cab Box",              Act::combo, 2,    { { P, 8, 1 } } },
        { "PresetIsAMessage",       Model::kr404, 1, "Preset Combo Box",     Act::combo, 8,    { { C, 101, 7 } } },
        // Two-state buttons
        { "PentodeOnA",             Model::kr404, 0, "Power Amp Pentode Switch", Act::toggle, 0, { { P, 6, 0 } } },
        { "PentodeOnB",             Model::orrel, 1, "Power Amp Pentode Switch", Act::toggle, 0, { { P, 45, 0 } } },
        { "FrontBackOnB",           Model::kr404, 1, "FrontBack Switch",     Act::toggle, 1,   { { P, 52, 1 } } },
        { "SpeakerMicBothInstances", Model::kr404, 0, "Spkr Mic OnOff",      Act::toggle, 0,   { { P, 0, 0 }, { P, 39, 0 } } },
        { "PostFxBothInstances",    Model::orrel, 1, "Post FX OnOff",        Act::toggle, 0,   { { P, 17, 0 }, { P, 56, 0 } } },
        { "MuteA",                  Model::kr404, 1, "Mute A",               Act::toggle, 1,   { { P, 38, 1 } } },
        { "MuteB",                  Model::kr404, 0, "Mute B",               Act::toggle, 1,   { { P, 77, 1 } } },
        { "SoloA",                  Model::kr404, 1, "Solo A",               Act::toggle, 1,   { { C, 119, 1 } } },
        { "SoloB",                  Model::kr404, 0, "Solo B",               Act::toggle, 1,   { { C, 119, 2 } } },
        { "CompareIsAMessage",      Model::kr404, 0, "Compare",              Act::toggle, 1,   { { C, 116, 1 } } },
        // Multi-state buttons: one click from the unit's state
        { "PowerAmpOffOnA",         Model::kr404, 0, "Power Amp OnOff",      Act::click, 0,    { { P, 1, 0 } } },
        { "PowerAmpLinkOnB",        Model::kr404, 1, "Power Amp OnOff",      Act::click, 0,    { { P, 40, 2 } } },
        { "MikingOffOnA",           Model::kr404, 0, "Miking OnOff",         Act::click, 0,    { { P, 7, 0 } } },
        { "MikingLinkOnB",          Model::orrel, 1, "Miking OnOff",         Act::click, 0,    { { P, 46, 3 } } },
        { "LowCutOnB",              Model::kr404, 1, "LowCut OnOff",         Act::click, 0,    { { P, 57, 1 } } },
        { "EqOnWithoutRememberedMode", Model::kr404, 0, "EQ OnOff",          Act::click, 0,    { { P, 20, 1 } } },
        { "EqCurveOnB",             Model::kr404, 1, "Guitar Bass EQ Switch", Act::click, 0,   { { P, 59, 2 } } },
        { "ExciterOnA",             Model::orrel, 0, "Exciter OnOff",        Act::click, 0,    { { P, 26, 1 } } },
        { "CompressorOnB",          Model::kr404, 1, "Comp OnOff",           Act::click, 0,    { { P, 68, 1 } } },
        { "AmpAWhileB",             Model::kr404, 1, "Amp A",                Act::click, 0,    { { P, 1, 0 } } },
        { "AmpBWhileA",             Model::kr404, 0, "Amp B",                Act::click, 0,    { { P, 40, 2 } } },
        { "MikingAWhileB",          Model::kr404, 1, "Miking A",             Act::click, 0,    { { P, 7, 0 } } },
        { "MikingBWhileA",          Model::kr404, 0, "Miking B",             Act::click, 0,    { { P, 46, 3 } } },
        { "LcA",                    Model::kr404, 1, "LC A",                 Act::click, 0,    { { P, 18, 1 } } },
        { "LcB",                    Model::kr404, 0, "LC B",                 Act::click, 0,    { { P, 57, 1 } } },
        { "EqA",                    Model::orrel, 1, "EQ A",                 Act::click, 0,    { { P, 20, 1 } } },
        { "EqB",                    Model::kr404, 0, "EQ B",                 Act::click, 0,    { { P, 59, 1 } } },
        { "ExcA",                   Model::kr404, 1, "Exc A",                Act::click, 0,    { { P, 26, 1 } } },
        { "ExcB",                   Model::kr404, 0, "Exc B",                Act::click, 0,    { { P, 65, 1 } } },
        { "CompA",                  Model::kr404, 1, "Comp A",               Act::click, 0,    { { P, 29, 1 } } },
        { "CompB",                  Model::orrel, 0, "Comp B",               Act::click, 0,    { { P, 68, 1 } } },
    };

    // Pairs the live fixture with a table row; each row becomes a test with its own unit, link and
    // editor.
    class KREditToWire : public KRLive, public ::testing::WithParamInterface<EditCase> {};
}

// Opens the row's model on the row's instance, performs the edit as a user would trigger it, and
// compares everything the unit then received with the expected set. Both a missing report and an
// extra one fail the test.
TEST_P (KREditToWire, TheUnitReceivesExactlyTheEdit)
{
    const auto& c = GetParam();
    auto& unit = open (c.model, c.instance);
    auto& target = find (c.control);

    switch (c.act)
    {
        case Act::shiftKnob:
            // Shift has to be down before the value changes, since the change is handled inside
            // setValue. TearDown releases it.
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
            [[fallthrough]];
        case Act::knob:
            // The synchronous notification runs the control's listeners before setValue returns,
            // so the edit has been handled by the time the passes run. The reference cast throws
            // if the named control is of another kind.
            dynamic_cast<juce::Slider&> (target).setValue (c.value, juce::sendNotificationSync);
            break;
        case Act::combo:
            // The value is an item id, not an index: id 5 in the microphone box is expected on the
            // wire as 4.
            dynamic_cast<juce::ComboBox&> (target).setSelectedId ((int) c.value, juce::sendNotificationSync);
            break;
        case Act::toggle:
            dynamic_cast<juce::Button&> (target).setToggleState (c.value != 0, juce::sendNotificationSync);
            break;
        case Act::click:
        {
            // The click reaches the button through the message loop.
            auto& button = dynamic_cast<CorvaneImagesButton&> (target);
            // The value before the click is kept so the loop below can tell when the click has
            // arrived. What one click does depends on the state: from miking mode 1, instance A is
            // expected to go to 0 and instance B to 3.
            const auto before = button.getValue();
            button.triggerClick();

            // Runs the message loop in 10 ms steps and stops as soon as the value changes, or
            // after about a second. If the click has no effect, the comparison at the end of the
            // test reports it.
            for (int waited = 0; button.getValue() == before && waited < 1000; waited += 10)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            break;
        }
    }

    // The passes come before the log is read, and the expected count is handed on as the least
    // number of reports to wait for. For a row that expects nothing this is 0.
    pass();
    pass();
    EXPECT_EQ (received (unit, c.expected.size()), c.expected);
}

// The row's label becomes part of the test's name. GoogleTest requires these names to be unique
// and free of spaces and punctuation, which is why the labels are written as one word.
INSTANTIATE_TEST_SUITE_P (BothModels, KREditToWire, ::testing::ValuesIn (editCases),
                          [] (const auto& info) { return std::string (info.param.label); });

//==============================================================================
namespace
{
    // A change made on the unit and what the control must then show. Entry 62 at 25 shows 25 - 20
    // = 5 on EQ Gain 3, and entry 43 at 127 shows 100 percent. The rows run in order on one unit,
    // so earlier changes stay in force: Cab Box shows id 2 for entry 47 at 1 while miking mode is
    // 1, and id 201 for entry 48 at 0 once the row before has set the mode to 2.
    struct UnitCase
    {
        const char* control;
        int entry;       // the mirror entry the unit changes
        int value;
        double shown;    // the control's value (a combo's id)
    };

    // Instance B is current; entries below 39 are instance A's strip.
    const UnitCase unitCases[] = {
        { "Power Amp OnOff", 40, 0, 0 },       { "Power Amp Models", 41, 6, 7 },
        { "power amp volume", 42, 20, 20 },    { "Power Amp Presence", 43, 127, 100 },
        { "Power Amp Depth", 44, 0, 0 },       { "Power Amp Pentode Switch", 45, 0, 0 },
        { "Cab Box", 47, 1, 2 },               { "Mic Box", 49, 3, 4 },
        { "Distance Slider", 50, 64, 50 },     { "Center Slider", 51, 127, 100 },
        { "FrontBack Switch", 52, 1, 1 },      { "Tilmix Slider", 53, 50, 50 },
        { "Overload Slider", 54, 30, 30 },     { "DryWet Slider", 55, 0, 0 },
        { "LowCut OnOff", 57, 1, 1 },          { "LowCut Freq", 58, 10, 10 },
        { "EQ OnOff", 59, 2, 2 },              { "Guitar Bass EQ Switch", 59, 2, 2 },
        { "EQ Gain 1", 60, 0, -20 },           { "EQ Gain 2", 61, 10, -10 },
        { "EQ Gain 3", 62, 25, 5 },            { "EQ Gain 4", 63, 30, 10 },
        { "EQ Gain 5", 64, 40, 20 },           { "Exciter OnOff", 65, 1, 1 },
        { "Exciter Gain", 66, 100, 100 },      { "Exciter Freq", 67, 50, 50 },
        { "Comp OnOff", 68, 1, 1 },            { "Comp Threshold", 69, 63, 0 },
        { "Comp Ratio", 70, 104, 104 },        { "Comp Attack", 71, 47, 47 },
        { "Comp Release", 72, 100, 100 },      { "Comp MakeUp", 73, 10, 10 },
        { "input volume", 74, 100, 5 },        { "output volume", 75, 90, -5 },
        { "output volume R", 75, 85, -10 },    { "pan R", 76, 127, 100 },
        { "Mute B", 77, 1, 1 },                { "Miking OnOff", 46, 2, 2 },
        { "Cab Box", 48, 0, 201 },             { "Post FX OnOff", 17, 0, 0 },
        { "Spkr Mic OnOff", 0, 0, 0 },
        // Instance A's strip while B is current
        { "Amp A", 1, 0, 0 },                  { "Miking A", 7, 0, 0 },
        { "LC A", 18, 1, 1 },                  { "EQ A", 20, 1, 1 },
        { "Exc A", 26, 1, 1 },                 { "Comp A", 29, 1, 1 },
        { "output volume L", 36, 90, -5 },     { "pan L", 37, 0, -100 },
        { "Mute A", 38, 1, 1 },
    };

    // Combos are tried first, so they are compared by item id. The fallback of -999 matches no
    // value in the table, so a control of any other kind fails its row.
    double valueOf (juce::Component& c)
    {
        if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))
            return combo->getSelectedId();

        if (auto* editorControl = dynamic_cast<CorvaneEditorComponent*> (&c))
            return editorControl->getValue();

        return -999.0;
    }
}

// Checks the opposite direction to the table of edits: a change starts in the unit, travels to the
// mirror, and reaches the control on a refresh. A single editor and unit serve all the rows.
TEST_F (KRLive, TheUnitsOwnChangesMoveTheControlsWithoutEcho)
{
    auto& unit = open (Model::kr404, 1);

    for (const auto& c : unitCases)
    {
        // Emptied before each change, so that an echo found later belongs to this row.
        unit.clearLog();
        unit.changeParameterFromUnit (c.entry, c.value);
        // The mirror must hold the new value before the refresh, or the control would be drawn
        // from the old one. This is an ASSERT because the checks after it mean nothing without the
        // value.
        ASSERT_TRUE (eventually ([&] { pass(); return getParameterEntry (c.entry).value == c.value; })) << c.control;

        // open stopped the timers, so the refresh that moves the control is run by hand.
        editor->timerCallback (KRComponent::refreshTimer);
        editor->timerCallback (KRComponent::refreshTimer);
        EXPECT_EQ (valueOf (find (c.control)), c.shown) << c.control << " after entry " << c.entry;

        pass();
        pass();
        // No report is expected, so the least count is 0. Only parameter reports count as an echo;
        // commands in the log don't fail the row.
        const auto wire = received (unit, 0);
        EXPECT_TRUE (std::none_of (wire.begin(), wire.end(), [] (const auto& t) { return std::get<0> (t) == P; }))
            << c.control << " was echoed";
    }
}

TEST_F (KRLive, AnOrrelShowsItsOwnInputRange)
{
    auto& unit = open (Model::orrel, 0);
    // An Orrel shows entry 35 as it stands, so 7 is 7 and the top is 20. On a KR-404 the same
    // control has an offset: there, 100 on the wire is shown as 5.
    unit.changeParameterFromUnit (35, 7);
    ASSERT_TRUE (eventually ([&] { pass(); return getParameterEntry (35).value == 7; }));
    editor->timerCallback (KRComponent::refreshTimer);
    auto& input = dynamic_cast<juce::Slider&> (find ("input volume"));
    EXPECT_EQ (input.getValue(), 7.0);
    EXPECT_EQ (input.getMaximum(), 20.0);
}

//==============================================================================
namespace
{
    /** A full 96000 Hz cabinet file listed as the computer's only cabinet. */
    juce::File listComputerCabinet (const juce::File& folder, const std::string& name)
    {
        // The vector starts zeroed, so the name copied in from byte 2 is followed by zeros.
        std::vector<uint8_t> image (CabinetPackage::fullImageSize);
        image[0] = 8;
        image[1] = 216;
        std::copy (name.begin(), name.end(), image.begin() + 2);

        // Fills everything after the header with a repeating pattern, cut to eight bits, so
        // neighbouring bytes differ: going from index i to i + 1 adds 7, wrapping at 256.
        for (size_t i = CabinetRecord::headerSize; i < image.size(); ++i)
            image[i] = (uint8_t) (i * 7);

        auto file = folder.getChildFile (juce::String (name) + ".rmp");
        file.replaceWithData (image.data(), image.size());
        CabinetRecord record;
        record.name = name;
        record.size = 2;
        record.instrument = 0;
        record.file = file;
        // The record's header is copied from the same image that was written to the file, so the
        // list entry and the file agree.
        std::copy_n (image.begin(), CabinetRecord::headerSize, record.header.begin());
        ComputerCabinets::setList ({ record });
        return file;
    }

    /** A short mono recording for a user impulse preview. */
    juce::File writeRecording (const juce::File& file)
    {
        juce::AudioBuffer<float> samples (1, 2000);
        // A new AudioBuffer's contents are undefined, so it is cleared before one sample is set.
        // The result is a single 0.8 peak at index 10 in about 42 ms of silence (2000 samples at
        // 48000 Hz).
        samples.clear();
        samples.setSample (0, 10, 0.8f);
        // FileOutputStream appends to an existing file, so an old recording has to be removed
        // first.
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
        // The writer owns the stream and completes the file when it is destroyed on return, so the
        // caller gets a finished recording.
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
        return file;
    }
}

TEST_F (KRLive, PreviewsPlayOnTheInstanceTheEditorShows)
{
    auto& unit = open (Model::kr404, 1);
    unit.setFramePeriodMicroseconds (0);
    const auto cabinet = listComputerCabinet (dataDir.getFolder(), "GREEN 412");
    constexpr int modeB = 7 + parametersPerInstance;

    // The preview switch on a computer cabinet: its position image for B's microphone and side.
    dynamic_cast<juce::Button&> (find ("Preview Switch")).setToggleState (true, juce::sendNotificationSync);
    // The message loop runs inside the wait, so work the preview posts to it can proceed. B's
    // miking entry, 7 + 39 = 46, turning to 4 is the sign that the cabinet preview is playing.
    ASSERT_TRUE (eventually ([&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        pass();
        return getParameterEntry (modeB).value == 4;
    }, 10000));

    // Looks at the unit's side: the cabinet's name arrived, the data landed at destination 6, and
    // A's miking entry is still 1 although B's has changed.
    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.auditionName, "GREEN 412");
        EXPECT_EQ (m.landed.destinationA, 6);
        EXPECT_EQ (m.parameters[7], 1) << "instance A keeps its cabinet";
    });

    // A user impulse file: converted and played from the temporary user slot.
    const auto recording = writeRecording (dataDir.getFolder().getChildFile ("Room Mic.wav"));
    ASSERT_TRUE (ShellWindows::krEditorServices().previewUserImpulse (recording, "Room Mic").wasOk());
    // A good result from the call above doesn't mean the impulse is playing yet. That shows when
    // B's miking entry goes from 4 to 5, the value for a user impulse.
    ASSERT_TRUE (eventually ([&] { pass(); return getParameterEntry (modeB).value == 5; }, 10000));

    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.auditionName, "Room Mic");
        EXPECT_EQ (m.landed.destinationA, 5);
        EXPECT_EQ (m.landed.destinationB, 106);   // sent directly
    });

    // Nothing to play: no send, the editor is told so.
    EXPECT_FALSE (ShellWindows::krEditorServices().sendComputerCabinet (dataDir.getFolder().getChildFile ("gone.rmp"), 1, 0, 0));
    // The cabinet list is static, so it is emptied here to keep later tests from seeing an entry
    // whose file belongs to this test's folder.
    ComputerCabinets::setList ({});
}

TEST_F (KRLive, ThePositionerShowsTheSlotsCabinetAndItsDragReachesTheUnit)
{
    auto& unit = open (Model::kr404, 0);
    auto& positioner = *editor->getMicPositioner();
    const float scale = editor->mScale;

    // The positioner must share the editor's scale. Its place and size are each scaled and rounded
    // on their own; at a scale of 1.5, for example, x would be 933 and y 183.
    EXPECT_EQ (positioner.mScale, scale);
    EXPECT_EQ (positioner.getBounds(), juce::Rectangle<int> (juce::roundToInt (622 * scale), juce::roundToInt (122 * scale),
                                                             juce::roundToInt (521 * scale), juce::roundToInt (405 * scale)));

    // Slot 0 of the unit is A's cabinet: its record's name and kind reach the positioner.
    editor->updateMicPositioner();
    // Reads the record the unit delivered, not a copy made by the test. The name runs from byte 3
    // for at most 58 characters, up to byte 60, and byte 63 holds the kind of instrument.
    const auto slot = MainTraitement::getInstance()->getKRCabinetSlot (0).bytes;
    EXPECT_EQ (positioner.getCabinet().name, juce::String ((const char*) slot.data() + 3).substring (0, 58));
    EXPECT_EQ (positioner.getCabinet().instrument, (int) slot[63]);

    // A drag: the two knobs follow and the unit gets Distance and Center of A.
    positioner.mDistance = 1.0f;
    // Position 0 matches where Center already is, so of the two values only Distance really
    // changes. The fields are set directly and the listeners called by hand, in place of a mouse
    // drag.
    positioner.mPosition = 0.0f;

    for (auto* listener : positioner.mListeners)
        listener->micPositionChanged (&positioner);

    // Posted messages are delivered before the knob is read. A distance of 1.0 then shows as 100
    // percent.
    MouseDriver::deliverPosted();
    EXPECT_EQ (dynamic_cast<juce::Slider&> (find ("Distance Slider")).getValue(), 100.0);
    pass();
    pass();
    const auto wire = received (unit, 1);
    std::set<int> numbers;

    // Keeps only the parameter numbers: the check is about which parameters were sent, not their
    // values. Number 11 is A's Distance and 12 its Center; B's would be 50 and 51.
    for (const auto& t : wire)
        if (std::get<0> (t) == P)
            numbers.insert (std::get<1> (t));

    EXPECT_TRUE (numbers.count (11) == 1) << "Distance";
    EXPECT_EQ (numbers.count (12), 0u) << "Center was at 0 already";
}
