/*
 * Checks how values from and to the unit are limited, converted and stored in the mirror that
 * screens read. The first tests call the free clamp, percent and table functions directly. The
 * fixture tests build a controller, set its model and then go through the storing and sending
 * functions, because both the clamp and the preset switch rule depend on that model. A value of -1
 * means nothing is known yet, and each store raises a changed flag that a reader clears
 * separately. The last test runs several writers against a polling reader.
 */
#include "support/ControllerFixture.h"

#include "device/NameTables.h"
#include "device/ParameterMirror.h"
#include "device/ParameterTables.h"
#include "device/ProductType.h"

#include <atomic>
#include <climits>
#include <thread>

namespace
{
    // The clamp takes the model as an int, which lets the table below also pass the bare number
    // 99.
    constexpr int kr404 = (int) ProductType::kr404;
    constexpr int orrel = (int) ProductType::orrel;
    constexpr int vanta = (int) ProductType::vanta;
    constexpr int dxr = (int) ProductType::dxr;
    constexpr int pl505 = (int) ProductType::pl505;
    constexpr int noUnit = (int) ProductType::none;

    struct ClampCase
    {
        int productType;
        int number;
        int value;
        int expected;
    };

    // Rows sit at and around each limit, so that a shifted instance or a wrong model family shows
    // up. Number 40 on a KR-404 is 40 - 39 = 1 of instance B, yet its limit is 2 where instance A
    // has 1, so B's limits can't simply be copied from A.
    const ClampCase clampCases[] = {
        // KR-404 family: per-instance limits, instance B from 39 on.
        { kr404, 1,   2,       1 },   // PwAmp OnOff, instance A
        { kr404, 40,  2,       2 },   // PwAmp OnOff, instance B has a third state
        { kr404, 40,  3,       2 },
        { kr404, 20,  3,       2 },   // EQ Mode A
        { kr404, 59,  3,       3 },   // EQ Mode B
        { kr404, 59,  9,       3 },
        { kr404, 8,   60,      49 },  // Cabinet A
        { kr404, 47,  60,      49 },  // Cabinet B
        { kr404, 49,  9,       7 },   // Microphone B (10 + 39)
        { kr404, 35,  1000,    107 }, // Input Vol A
        { kr404, 75,  1000,    107 }, // Output Vol B
        { kr404, 77,  5,       1 },   // Mute B, the last per-instance number
        { kr404, 78,  500,     127 }, // setup settings: no per-parameter limit
        { kr404, 96,  300,     127 }, // preset settings
        { kr404, 255, 300,     127 },
        { kr404, 5,   -1,      0 },
        { kr404, 5,   INT_MIN, 0 },
        { kr404, 30,  INT_MAX, 63 },
        { orrel, 59,  3,       3 },   // same family, same limits
        { orrel, 1,   2,       1 },
        // Vanta family: one instance, no reduction by 39.
        { vanta, 38,  200,     128 }, // SetupPreset: 128 = a source preset is active
        { vanta, 39,  200,     127 },
        { vanta, 8,   40,      31 },
        { vanta, 9,   126,     125 },
        { vanta, 1,   9,       7 },
        { vanta, 24,  200,     95 },  // OutVolume: raw 0..95 is -95..0 dB
        { vanta, 24,  96,      95 },
        { vanta, 33,  107,     95 },  // Arcade Level, the same range
        { vanta, 35,  127,     107 }, // SetupLevel: -95..+12 dB
        { vanta, 35,  107,     107 },
        { vanta, 40,  2,       2 },   // would be PwAmp OnOff B on a KR-404
        { vanta, 16,  -7,      0 },
        { vanta, 16,  INT_MAX, 1 },
        { dxr,   38,  200,     128 },
        { dxr,   8,   40,      31 },
        // Anything else: 0..127 for every number.
        { noUnit, 38, 200,     127 },
        { noUnit, 1,  5,       5 },
        { noUnit, 8,  -5,      0 },
        { pl505,  1,  5,       5 },
        { 99,     8,  200,     127 },
    };
}

TEST (ParameterClamp, LimitsFollowModelFamilyAndInstance)
{
    for (const auto& c : clampCases)
    {
        // Names the row in a failure, since all rows share one expectation.
        SCOPED_TRACE (juce::String::formatted ("model %d, number %d, value %d", c.productType, c.number, c.value).toStdString());
        EXPECT_EQ (clampParameterValueFor (c.productType, c.number, c.value), c.expected);
    }
}

TEST (PercentConversion, MapsPercentToUnitScaleAndStaysInsideTheTable)
{
    // The scale is percent * 127 / 100, rounded: 2 gives 2.54 and so 3, 50 gives 63.5 and so 64,
    // 99 gives 125.73 and so 126. Percentages outside 0..100 take the nearest end of the table.
    struct Case { int percent; int expected; };
    const Case cases[] = {
        { 0, 0 }, { 1, 1 }, { 2, 3 }, { 50, 64 }, { 99, 126 }, { 100, 127 },
        { -1, 0 }, { INT_MIN, 0 }, { 101, 127 }, { INT_MAX, 127 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        // The index operator itself must limit its argument, as INT_MIN and INT_MAX are passed to
        // it unchecked.
        EXPECT_EQ (percentToDeviceValue[c.percent], (double) c.expected);

        // The Vanta percent parameters go through the table, others pass unchanged.
        for (int number : { 3, 4, 14, 15, 27 })
            EXPECT_EQ (vantaValueForSend (number, c.percent), c.expected);

        // Number 2 is no percent parameter, so even INT_MAX comes back untouched here; limiting it
        // is left to the clamp at storing.
        EXPECT_EQ (vantaValueForSend (2, c.percent), c.percent);

        // The KR-404 family has its own set of percent parameters.
        for (int number : { 4, 5, 11, 12, 37 })
            EXPECT_EQ (kr404ValueForSend (number, (float) juce::jlimit (-1000, 1000, c.percent)), c.expected);

        EXPECT_EQ (kr404ValueForSend (3, 12.0f), 12);
    }
}

// The fraction is dropped before the table is read. For number 11, 1.99 becomes 1 % and gives 1,
// whereas rounding first would give 2 % and so 3.
TEST (PercentConversion, KR404SendTruncatesBeforeConverting)
{
    struct Case { int number; float value; int expected; };
    // The last two rows matter because converting a NaN or an oversized float to int is undefined
    // in C++. The function has to catch both first: NaN becomes 0 and 1.0e20 is held at
    // 1000000000.
    const Case cases[] = {
        { 4,  50.9f,  64 },   // 50 % -> 64, not 51 % -> 65
        { 11, 1.99f,  1 },
        { 3,  12.9f,  12 },
        { 21, -0.5f,  0 },
        { 37, -3.0f,  0 },    // below the table reads its first entry
        { 3,  std::numeric_limits<float>::quiet_NaN(), 0 },
        { 3,  1.0e20f, 1000000000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        EXPECT_EQ (kr404ValueForSend (c.number, c.value), c.expected);
    }
}

// Table rows run without gaps but unit numbers do not. Rows 39 to 52 lie 39 below their number and
// rows 53 to 56 lie 40 below, since 92 has no row. A row outside the table gives -1.
TEST (ParameterTables, KR404RowsMapToUnitParameterNumbers)
{
    struct Case { int row; int expected; };
    const Case cases[] = {
        { 0, 0 }, { 9, 10 }, { 10, 9 }, { 38, 38 },   // per instance, 9 and 10 swapped
        { 39, 78 }, { 45, 84 }, { 52, 91 },           // setup settings
        { 53, 93 }, { 56, 96 },                       // preset settings
        { 57, -1 }, { -1, -1 }, { 1000, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        EXPECT_EQ (getKR404UnitParameterNumber (c.row), c.expected);
    }
}

// The unit word also decides the layout: \":1\" is joined without a space, while \"bool\" and
// \"index\" are never printed. The interval sets the decimals, so 12.5 with a step of 0.001 reads
// 12.500.
TEST (ParameterTables, ValueTextCarriesTheUnitWord)
{
    struct Case { double value; double interval; const char* unit; const char* expected; };
    const Case cases[] = {
        { 50,     1,     "%",     "50 %" },
        { -20,    1,     "dB",    "-20 dB" },
        { 4,      1,     ":1",    "4:1" },
        { 1,      1,     "bool",  "1" },
        { 7,      1,     "index", "7" },
        { -100,   2,     "",      "-100" },
        { 12.5,   0.001, "index", "12.500" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatParameterValue (c.value, c.interval, c.unit), juce::String (c.expected));

    // This form takes the unit word from the table row instead of an argument.
    EXPECT_EQ (formatParameterValue (kr404ParameterTable[28], 10), "10 kHz");
    EXPECT_EQ (formatParameterValue (vantaParameterTable[29], 3), "3"); // empty arcade unit word
}

//==============================================================================
class ParameterMirrorTest : public ControllerFixture
{
protected:
    // Sets the model directly on a freshly built controller, with no unit involved. Tests that
    // loop over models call this once per case, so nothing stored under one model leaks into the
    // next.
    MainTraitement& controllerFor (int productType)
    {
        auto& controller = buildController();
        controller.mProductType = productType;
        return controller;
    }
};

TEST_F (ParameterMirrorTest, StoresClampedValuesWithTheirChangedFlag)
{
    auto& controller = controllerFor (kr404);

    // Built with the mirror reset: nothing known, nothing changed.
    EXPECT_EQ (getParameterEntry (5).value, -1);
    EXPECT_EQ (getParameterEntry (5).changed, 0);
    EXPECT_EQ (getIntTableValue (0), -1);

    // The incoming -1 is clamped to 0, which keeps a stored value distinct from the -1 that stands
    // for an unknown one.
    setParameterFromDevice (5, -1);
    EXPECT_EQ (getParameterEntry (5).value, 0);
    EXPECT_EQ (getParameterEntry (5).changed, 1);

    // Index 40 and the pair (1, 1) must reach the same entry, as 1 + 39 = 40. Instance A's entry 1
    // stays unknown, so the report touched one instance only.
    setParameterFromDevice (40, 9);
    EXPECT_EQ (getParameter (1, 1).value, 2);
    EXPECT_EQ (getParameter (1, 0).value, -1);

    // Clearing the flag must leave the value alone, because a screen clears it to mark the change
    // as seen and goes on reading the value.
    clearParameterChanged (40);
    EXPECT_EQ (getParameterEntry (40).changed, 0);
    EXPECT_EQ (getParameterEntry (40).value, 2);

    // The clamp follows the model of the moment.
    controller.mProductType = vanta;
    // As a Vanta number, 40 has the plain range 0..127, so the 9 that became 2 above now passes.
    EXPECT_EQ (clampParameterValue (40, 9), 9);
    setParameterFromDevice (40, 9);
    EXPECT_EQ (getParameterEntry (40).value, 9);

    // Preset blocks are stored as received.
    setPresetBlockValue (8, 300);
    // 300 lies beyond every parameter limit, which shows that this table bypasses the clamp.
    EXPECT_EQ (presetBlockTable.get (8).value, 300);
    EXPECT_EQ (presetBlockTable.get (8).changed, 1);
}

TEST_F (ParameterMirrorTest, IndexesOutsideTheTableAreIgnored)
{
    controllerFor (vanta);

    // Just below, just above and far outside the table. Writes must do nothing, and reads must
    // look like an entry that was never set, so callers need no range check of their own. The same
    // goes for an instance offset: 250 + 39 = 289 is past the end.
    for (int index : { -1, 256, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (index);
        setParameterFromDevice (index, 5);
        setPresetBlockValue (index, 5);
        setIntTableValue (index, 5);
        clearParameterChanged (index);

        EXPECT_EQ (getParameterEntry (index).value, -1);
        EXPECT_EQ (getParameterEntry (index).changed, 0);
        EXPECT_EQ (getIntTableValue (index), -1);
    }

    // Instance B of the last numbers leaves the table too.
    EXPECT_EQ (getParameter (250, 1).value, -1);
}

TEST_F (ParameterMirrorTest, ResetForgetsEveryValue)
{
    auto& controller = controllerFor (kr404);

    // Gives every entry a value and a raised flag first, so that an entry the reset skips cannot
    // pass by still being in its initial state.
    for (int i = 0; i < ParameterMirrorTable::size; ++i)
    {
        setParameterFromDevice (i, 1);
        setIntTableValue (i, 7);
    }

    // Each of these four is set to the opposite of what the reset must leave: the two change flags
    // end at 0, the two preset switch flags at 1.
    controller.mNamesChanged = 1;
    controller.mParametersChanged = 1;
    controller.mPresetSwitchEnabled = 0;
    controller.mPresetSwitched = 0;

    controller.resetDeviceState();

    for (int i = 0; i < ParameterMirrorTable::size; ++i)
    {
        // ASSERT rather than EXPECT, so a broken reset reports the first bad index and not the
        // whole table.
        ASSERT_EQ (getParameterEntry (i).value, -1) << i;
        ASSERT_EQ (getParameterEntry (i).changed, 0) << i;
        ASSERT_EQ (getIntTableValue (i), -1) << i;
    }

    EXPECT_EQ (controller.mNamesChanged.load(), 0);
    EXPECT_EQ (controller.mParametersChanged.load(), 0);
    EXPECT_EQ (controller.mPresetSwitchEnabled.load(), 1);
    EXPECT_EQ (controller.mPresetSwitched.load(), 1);
}

TEST_F (ParameterMirrorTest, LinkOpenFillEmptiesNamesAndRaisesEveryEntry)
{
    for (int model : { kr404, vanta })
    {
        SCOPED_TRACE (model);
        auto& controller = controllerFor (model);

        // Every slot gets a name on purpose. The fill stores 0 for number 38 too, and on a Vanta a
        // report of slot 0 with a name would count as a preset switch. Names emptied too late
        // would therefore show up in the flags checked at the end.
        for (int i = 0; i < MainTraitement::numPresetNames; ++i)
        {
            controller.mPresetNames.set (i, "Preset " + juce::String (i));
            controller.mPresetArcadeFlags[(size_t) i] = 1;
        }

        for (int i = 0; i < ParameterMirrorTable::size; ++i)
            setIntTableValue (i, 42);

        // Lowered by hand because a reset leaves mPresetSwitched at 1; only from 0 can the test
        // see whether the fill raised it.
        controller.mPresetSwitched = 0;
        controller.mModeSwitchPending = 0;

        fillParameterMirrorOnLinkOpen();

        for (int i = 0; i < MainTraitement::numPresetNames; ++i)
        {
            ASSERT_TRUE (controller.mPresetNames[i].isEmpty()) << i;
            ASSERT_EQ (controller.mPresetArcadeFlags[(size_t) i].load(), 0) << i;
        }

        // -1 clamps to 0: every parameter reads 0 until the unit reports it.
        for (int i = 0; i < ParameterMirrorTable::size; ++i)
        {
            ASSERT_EQ (getParameterEntry (i).value, 0) << i;
            ASSERT_EQ (getParameterEntry (i).changed, 1) << i;
            ASSERT_EQ (getIntTableValue (i), -1) << i;
        }

        // The names are gone before the preset parameters are stored: no mode switch.
        EXPECT_EQ (controller.mPresetSwitched.load(), 0);
        EXPECT_EQ (controller.mModeSwitchPending.load(), 0);
        // The names are emptied in place. The list keeps its full length, so a slot index stays
        // valid after the link opens.
        EXPECT_EQ (controller.mPresetNames.size(), MainTraitement::numPresetNames);
    }
}

// A report switches the preset only on the Vanta family, with switching enabled and a name in the
// reported slot. For number 38 the editing mode comes from the slot's arcade flag. Number 39
// counts only while 38 holds 128, and then the mode comes from parameter 34.
TEST_F (ParameterMirrorTest, PresetSwitchRule)
{
    struct Case
    {
        const char* what;
        int model;
        // 0 stands for the time while the screens load a preset themselves, when reports must not
        // trigger a switch.
        uint8_t switchEnabled;
        int storedPreset;      // value of parameter 38 before the report
        int storedArcadeMode;  // value of parameter 34 before the report
        int number;
        int value;
        // Expected afterwards:
        bool switched;
        bool parametersChanged;
        // 9 is neither of the two modes 0 and 1, so an untouched field can be told from one that
        // was written.
        int editingMode;       // 9 = left alone
        int arcadeMode;        // 9 = left alone
    };

    // Slots 5 and 7 have names; slot 5 is an arcade preset; slot 6 has no name.
    const Case cases[] = {
        { "slot preset, arcade",           vanta, 1, 0,   0, 38, 5,   true,  false, 1, 9 },
        { "slot preset, simulation",       vanta, 1, 0,   0, 38, 7,   true,  false, 0, 9 },
        { "D.X.R. follows the same rule",  dxr,   1, 0,   0, 38, 5,   true,  false, 1, 9 },
        { "slot without a name",           vanta, 1, 0,   0, 38, 6,   false, false, 9, 9 },
        { "no slot: a source preset",      vanta, 1, 0,   0, 38, 200, false, false, 9, 9 },
        { "screens load a preset",         vanta, 0, 0,   0, 38, 5,   false, false, 9, 9 },
        { "source preset in arcade",       vanta, 1, 128, 1, 39, 7,   true,  true,  1, 1 },
        { "source preset in simulation",   vanta, 1, 128, 0, 39, 7,   true,  true,  0, 0 },
        { "source while a slot is active", vanta, 1, 3,   1, 39, 7,   false, false, 9, 9 },
        { "source without a name",         vanta, 1, 128, 1, 39, 6,   false, false, 9, 9 },
        { "KR-404 family has no rule",     kr404, 1, 0,   0, 38, 5,   false, false, 9, 9 },
        { "other parameters",              vanta, 1, 128, 1, 37, 5,   false, false, 9, 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& controller = controllerFor (c.model);

        // Names and flags go in before the stored values. Those values pass through the same rule,
        // but 0, 3 and 128 have no named slot here, and the fields it could change are set again
        // below.
        controller.mPresetNames.set (5, "Crunch");
        controller.mPresetNames.set (7, "Clean");
        controller.mPresetArcadeFlags[5] = 1;
        controller.mPresetArcadeFlags[7] = 0;
        setParameterFromDevice (38, c.storedPreset);
        setParameterFromDevice (34, c.storedArcadeMode);

        // These come after the preparing stores, right before the report, so whatever differs
        // afterwards was done by that one report.
        controller.mPresetSwitchEnabled = c.switchEnabled;
        controller.mPresetSwitched = 0;
        controller.mModeSwitchPending = 0;
        controller.mParametersChanged = 0;
        controller.mEditingMode = 9;
        controller.mArcadeMode = 9;

        // Example: with 38 at 128 and 34 at 1, reporting 7 for number 39 sets both modes to 1,
        // although slot 7 itself is flagged as simulation. The same slot reported through 38 gives
        // editing mode 0 and leaves the arcade mode alone.
        setParameterFromDevice (c.number, c.value);

        EXPECT_EQ (controller.mPresetSwitched.load(), c.switched ? 1 : 0);
        EXPECT_EQ (controller.mModeSwitchPending.load(), c.switched ? 1 : 0);
        EXPECT_EQ (controller.mParametersChanged.load(), c.parametersChanged ? 1 : 0);
        EXPECT_EQ (controller.mEditingMode.load(), c.editingMode);
        EXPECT_EQ (controller.mArcadeMode.load(), c.arcadeMode);

        // The value is stored whatever the rule did.
        EXPECT_EQ (getParameterEntry (c.number).value, clampParameterValueFor (c.model, c.number, c.value));
    }
}

// Sending has to convert first and clamp second. A Vanta volume of 50 isn't converted and ends at
// its limit 30, while 150 % reads the last table entry, 127.
TEST_F (ParameterMirrorTest, SendsConvertPercentBeforeTheWriterStoresThem)
{
    // An instance of -1 selects the call without an instance. Otherwise index is number + 39 *
    // instance, so presence of B lands at 4 + 39 = 43.
    struct Case { int model; int number; int instance; float value; int index; int expected; };
    const Case cases[] = {
        { vanta, 14, -1, 50,   14, 64 },  // Vanta form: distance in percent
        { vanta, 2,  -1, 50,   2,  30 },  // volume passes unchanged, then the clamp
        { vanta, 27, -1, 150,  27, 127 },
        { kr404, 4,  0,  50,   4,  64 },  // KR-404 form: presence of instance A
        { kr404, 4,  1,  50,   43, 64 },  // and of instance B
        { kr404, 37, 1,  100,  76, 127 },
        { kr404, 3,  1,  12.7f, 42, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        auto& controller = controllerFor (c.model);

        if (c.instance < 0)
            controller.sendParameter (c.number, (int) c.value);
        else
            controller.sendParameter (c.number, c.instance, c.value);

        // Read straight after the call, so the value must be in the mirror by the time
        // sendParameter returns.
        EXPECT_EQ (getParameterEntry (c.index).value, c.expected);
        EXPECT_EQ (getParameterEntry (c.index).changed, 1);
    }
}

TEST (NameTables, LookupsOutsideTheListsGiveNoName)
{
    // 8 is the first index past the end of both lists, and -1 the one before their start.
    for (int index : { -1, 8, 1000 })
    {
        EXPECT_TRUE (getReverbRoomName (index).isEmpty()) << index;
        EXPECT_TRUE (getPowerAmpName (index).isEmpty()) << index;
    }

    EXPECT_TRUE (getCabinetSizeName (-1).isEmpty());

    // Older preset files number each pair of models the other way round.
    for (const auto& model : powerAmpModels)
        EXPECT_EQ (powerAmpIndexFromLegacy (model.legacyIndex), model.index);

    // An unknown old number gives -1, which the name lookups above turn into an empty name.
    EXPECT_EQ (powerAmpIndexFromLegacy (8), -1);
    EXPECT_EQ (powerAmpIndexFromLegacy (-1), -1);
}

TEST_F (ParameterMirrorTest, ThreeWritersAndAPollingReaderShareTheMirror)
{
    // The KR-404 is used because its numbers below 78 are the two instances' parameters and its
    // reports do not run the preset switch rule, so only the plain stores compete.
    controllerFor (kr404);

    // The message thread, the writer and the reader all store; a screen polls. Every value
    // read must be one that some thread stored (the ThreadSanitizer build checks the rest).
    constexpr int rounds = 2000;
    // Atomic because the poller sets it while other threads run; the test reads it after the join.
    std::atomic<bool> wrongValue { false };

    // Stores one fixed value over and over. 0 and 1 both fit the tight limit of 1 that number 1
    // has, so the clamp never turns them into something the poller would not expect.
    auto writer = [] (int value)
    {
        for (int round = 0; round < rounds; ++round)
            for (int index = 0; index < 78; ++index)
                setParameterFromDevice (index, value);
    };

    std::thread a (writer, 0), b (writer, 1);
    std::thread poller ([&wrongValue]
    {
        for (int round = 0; round < rounds; ++round)
            for (int index = 0; index < 78; ++index)
            {
                // Clearing the flag competes with the writers raising it, which is why no flag is
                // checked here, only the value.
                clearParameterChanged (index);
                const int value = getParameterEntry (index).value;

                // -1 is allowed too, since the poller may reach an entry before its first store.
                if (value != -1 && value != 0 && value != 1)
                    wrongValue = true;
            }
    });

    // The third writer runs on the test's own thread, so the stores come from three threads at
    // once.
    writer (1);
    // All threads must be joined before the locals they use go out of scope; destroying a thread
    // that is still joinable ends the program.
    a.join();
    b.join();
    poller.join();

    EXPECT_FALSE (wrongValue.load());
}
