// The setup screen per model: rows and items, what a report from the unit
// shows, and the enabling rules. What a change sends to a unit is tested
// against the simulated unit (tests/app/LiveUnitTests.cpp).
#include "app/ShellFixture.h"

#include "screens/SetupComponent.h"
#include "support/CaptionChecks.h"
#include "usb/USBThread.h"

using Row = SetupItems::Row;

namespace
{
    class SetupScreen : public ShellFixture
    {
    protected:
        // Connects a unit of the model first, since the screen takes its rows from the connected
        // unit when it is built. It is created outside the shell, so tests call timerCallback()
        // themselves to make it take over new values. A test that opens several models calls
        // disconnectAll() between them.
        std::unique_ptr<SetupComponent> open (int productType)
        {
            connect ({ productType });
            return std::make_unique<SetupComponent>();
        }

        /** The list's items as "text=id" in display order. */
        static juce::String itemsOf (juce::ComboBox& list)
        {
            juce::StringArray items;

            for (int i = 0; i < list.getNumItems(); ++i)
                items.add (list.getItemText (i) + "=" + juce::String (list.getItemId (i)));

            return items.joinIntoString (",");
        }

        // getComboBox may return null for a row, and a list may exist but be hidden; neither
        // counts. Brightness is a slider and not a Row, so it is added after the loop.
        static juce::StringArray visibleCaptions (SetupComponent& setup)
        {
            juce::StringArray captions;

            for (int i = 0; i < SetupItems::numRows; ++i)
                if (auto* list = setup.getComboBox ((Row) i); list != nullptr && list->isVisible())
                    captions.add (SetupItems::getCaption ((Row) i));

            if (setup.getBrightnessSlider().isVisible())
                captions.add ("Brightness");

            return captions;
        }

        /** Counts the change notifications the screen's lists send. */
        struct ChangeCounter : juce::ComboBox::Listener
        {
            void comboBoxChanged (juce::ComboBox*) override { ++count; }
            int count = 0;
        };
    };

    struct RowsCase
    {
        int productType;
        const char* rows;
        // Pixels at scale 1. The test opens the screen at 0.5 and halves them as integers, so 1553
        // becomes 776.
        int width, height;
    };

    // Captions are compared exactly, with the trailing space some of them have.
    const RowsCase rowsCases[] = {
        { 3, "MIDI CC ,MIDI PC ,MIDI Channel ,SPDIF Freq ,Output ", 984, 629 },
        { 4, "MIDI CC ,MIDI PC ,MIDI Channel ,Switch A ,Switch A Hold ,Switch B ,Switch B Hold ", 984, 629 },
        { 1, "MIDI CC ,MIDI PC ,MIDI Channel ,Input,Output,S.G.A.,Input Gain Mode,Load Compensation ,Latency Mode,"
             "Sync,Output Freq,Fan Control,Brightness", 1553, 700 },
        { 6, "MIDI CC ,MIDI PC ,MIDI Channel ,Input,Output,S.G.A.,Loadbox Mode,Load Compensation ,Latency Mode,"
             "Sync,Output Freq,Fan Control,Brightness", 1553, 700 },
    };
}

TEST_F (SetupScreen, RowsAndSizePerModel)
{
    for (const auto& c : rowsCases)
    {
        controller().mGuiSize = 0.5f;
        auto setup = open (c.productType);
        EXPECT_EQ (visibleCaptions (*setup).joinIntoString (","), c.rows) << "model " << c.productType;
        EXPECT_EQ (setup->getWidth(), c.width / 2) << "model " << c.productType;
        EXPECT_EQ (setup->getHeight(), c.height / 2) << "model " << c.productType;
        EXPECT_EQ (setup->getTemperatureLabel().isVisible(), c.productType == 1);
        EXPECT_EQ (setup->getDeviceIdLabel().isVisible(), c.productType == 1 || c.productType == 6);
        // The next round connects another model, so this one has to be gone first.
        disconnectAll();
    }
}

TEST_F (SetupScreen, ItemTextsAndIdsFollowTheModel)
{
    struct Case { int productType; Row row; const char* items; };
    // The number after "=" is the item's id, which is the unit's value plus one and does not
    // follow the display order: Rev Bypass is 9 but stands before Mute, 8. A model that lacks an
    // item leaves its id out, as model 6 does with Auto (2) in Fan Control.
    const Case cases[] = {
        { 4, Row::switchA, "None=1,Preset -=2,Preset +=3,Bypass=4,PA Bypass=5,Cab Bypass=6,EQ Bypass=7,Rev Bypass=9,Mute=8" },
        { 4, Row::switchBHold, "None=1,Preset -=2,Preset +=3,Bypass=4,PA Bypass=5,Cab Bypass=6,EQ Bypass=7,Rev Bypass=9,Mute=8" },
        { 3, Row::midiChannel, "1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8,9=9,10=10,11=11,12=12,13=13,14=14,15=15,16=16,All=17" },
        { 3, Row::vantaOutput, "Dry/Dry=1,Dry/Wet=2,Wet/Dry=3,Wet/Wet=4" },
        { 1, Row::input, "Amp=1,Amp+Line=3,Line=5,S/PDIF=9,S/PDIF L=10,S/PDIF R=11,AES/EBU=12,AES/EBU L=13,AES/EBU R=14" },
        { 6, Row::input, "Amp=2,Line L + Amp=4,Line=6,Line L=7,Line R=8,S/PDIF=9,S/PDIF L=10,S/PDIF R=11,AES/EBU=12,AES/EBU L=13,AES/EBU R=14" },
        { 1, Row::sga, "Off=1,Input=2,Output=3,In/Out=4,Input Link=5,Output Link=6,In/Out Link=7" },
        { 6, Row::sga, "Off=1,Output=3,Output Link=6" },
        { 1, Row::fanControl, "Off=1,Auto=2,On=3" },
        { 6, Row::fanControl, "Off=1,On=3" },
        { 6, Row::loadboxMode, "Resistive=1,Reactive=2" },
        { 1, Row::outputFreq, "44.1 kHz=1,48 kHz=2,88.2 kHz=3,96 kHz=4" },
    };

    for (const auto& c : cases)
    {
        auto setup = open (c.productType);
        EXPECT_EQ (itemsOf (*setup->getComboBox (c.row)), c.items) << SetupItems::getCaption (c.row) << " model " << c.productType;
        disconnectAll();
    }
}

TEST_F (SetupScreen, AReportedValueShowsWithoutBeingSentBack)
{
    auto setup = open (1);
    ChangeCounter counter;

    for (int i = 0; i < SetupItems::numRows; ++i)
        if (auto* list = setup->getComboBox ((Row) i))
            list->addListener (&counter);

    // Reported values count from 0 and ids from 1: 4 on parameter 78 selects id 5, "Line", and 2
    // on parameter 85 selects id 3, "On".
    setParameterFromDevice (78, 4);
    setParameterFromDevice (85, 2);
    setParameterFromDevice (84, 77);
    setIntTableValue (20, -3);
    controller().mFirmwareVersion[2] = 2;
    controller().mFirmwareVersion[3] = 5;
    setup->timerCallback();

    EXPECT_EQ (setup->getComboBox (Row::input)->getSelectedId(), 5);
    EXPECT_EQ (setup->getComboBox (Row::input)->getText(), "Line");
    EXPECT_EQ (setup->getComboBox (Row::fanControl)->getText(), "On");
    EXPECT_EQ (setup->getBrightnessSlider().getValue(), 77.0);
    EXPECT_EQ (setup->getFirmwareLabel().getText(), "2.05");
    EXPECT_EQ (setup->getTemperatureLabel().getText(), juce::String::fromUTF8 ("-3 \xc2\xb0" "C"));
    EXPECT_EQ (setup->getSerialLabel().getText(), "K0001");
    EXPECT_EQ (setup->getDeviceIdLabel().getText(), "Stage Rig");
    // Delivers notifications still queued; counting before this would miss an asynchronous one.
    pump();
    EXPECT_EQ (counter.count, 0);

    // Choosing the item the unit already has sends nothing.
    clearParameterChanged (78);
    setup->getComboBox (Row::input)->setSelectedId (5, juce::sendNotificationSync);
    EXPECT_FALSE (getParameter (78, 0).changed);

    // counter is destroyed before setup, being declared after it, so the lists must let go of it
    // here.
    for (int i = 0; i < SetupItems::numRows; ++i)
        if (auto* list = setup->getComboBox ((Row) i))
            list->removeListener (&counter);
}

TEST_F (SetupScreen, ValuesWithoutAnItemShowNoSelection)
{
    auto setup = open (6);
    // Value 1 would be id 2, Auto, which model 6 does not have, so the list shows nothing.
    setParameterFromDevice (85, 1);
    setup->timerCallback();
    EXPECT_EQ (setup->getComboBox (Row::fanControl)->getText(), "");

    // Before the unit has reported its firmware.
    controller().mFirmwareVersion[2] = 255;
    controller().mFirmwareVersion[3] = 255;
    setup->timerCallback();
    // The label shows major plus minor / 100: 255 + 2.55 = 257.55, where the minor's hundreds
    // carry over into the major.
    EXPECT_EQ (setup->getFirmwareLabel().getText(), "257.55");
}

TEST_F (SetupScreen, OutputAndLoadCompensationFollowInputAndLoadbox)
{
    struct Case { int productType; int input; int loadbox; bool output; bool compensation; };
    // input is the reported value, one below the id. Output stays enabled for values 0, 1 and 4;
    // it is disabled for the mixed and digital inputs, and on model 6 for Line (5). Load
    // compensation needs an amp input, and on model 6 also loadbox 0, Resistive. The last row's
    // loadbox of 1 is not reported for model 1, so it changes nothing.
    const Case cases[] = {
        { 1, 0, 0, true, true },   { 1, 2, 0, false, true },  { 1, 3, 0, false, true },
        { 1, 4, 0, true, false },  { 1, 8, 0, false, false }, { 1, 11, 0, false, false },
        { 6, 1, 0, true, true },   { 6, 5, 0, false, false }, { 6, 1, 1, true, false },
        { 6, 3, 1, false, false }, { 1, 1, 1, true, true },
    };

    for (const auto& c : cases)
    {
        auto setup = open (c.productType);
        setParameterFromDevice (78, c.input);

        if (c.productType == 6)
            setParameterFromDevice (91, c.loadbox);

        setup->timerCallback();
        EXPECT_EQ (setup->getComboBox (Row::output)->isEnabled(), c.output)
            << "model " << c.productType << " input " << c.input << " loadbox " << c.loadbox;
        EXPECT_EQ (setup->getComboBox (Row::loadCompensation)->isEnabled(), c.compensation)
            << "model " << c.productType << " input " << c.input << " loadbox " << c.loadbox;
        disconnectAll();
    }
}

TEST_F (SetupScreen, NewScaleRelaysTheScreenOnTheNextTick)
{
    controller().mGuiSize = 0.5f;
    auto setup = open (1);
    EXPECT_EQ (setup->getWidth(), 776);
    auto* input = setup->getComboBox (Row::input);
    EXPECT_EQ (input->getBounds(), juce::Rectangle<int> (320 + 200, 64 + 25, 150, 16));

    // The new scale takes effect at the tick, not here. The same list object is then moved, so the
    // pointer taken before is still good: 520, 89, 150, 16 doubles to 1040, 178, 300, 32.
    controller().mGuiSize = 1.0f;
    setup->timerCallback();
    EXPECT_EQ (setup->getWidth(), 1553);
    EXPECT_EQ (input->getBounds(), juce::Rectangle<int> (1040, 178, 300, 32));
    EXPECT_EQ (setup->getFrame (2), juce::Rectangle<float> (120.0f, 488.0f, 590.0f, 200.0f));
}

TEST_F (SetupScreen, QuitHandsBackToTheSupervisor)
{
    connect ({ 1 });
    tick();
    main->menuItemSelected (4, 2);
    auto* setup = dynamic_cast<SetupComponent*> (main->getCurrentView());
    ASSERT_NE (setup, nullptr);

    // triggerClick() posts the click, so pump() has to deliver it. After that the request is
    // cleared and the overlay is up; the view is replaced at the following tick, after which setup
    // must not be used.
    setup->getQuitButton().triggerClick();
    pump();
    EXPECT_FALSE (ShellState::setupManagerRequested);
    EXPECT_TRUE (ShellState::overlay->isVisible());
    tick();
    EXPECT_EQ (currentViewName(), "KRComponent");
}

TEST_F (SetupScreen, AnotherModelShowsNoSettingsAndSendsNothing)
{
    auto setup = open (2);
    EXPECT_TRUE (visibleCaptions (*setup).isEmpty());

    // The hidden list still exists and can be changed by code; for this model that must mark
    // neither parameter 82 nor 46 as changed.
    setup->getComboBox (Row::midiCC)->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (getParameter (82, 0).changed);
    EXPECT_FALSE (getParameter (46, 0).changed);
}

TEST_F (SetupScreen, QuitIsWrittenAsTallAsTheScreensTextAtEveryScale)
{
    controller().mGuiSize = 0.5f;
    auto setup = open (1);

    for (const auto scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        controller().mGuiSize = scale;
        // The tick lays the screen out at the new scale first, so the caption is measured against
        // text of the same scale. An empty list of faults is the pass; otherwise the faults appear
        // in the message.
        setup->timerCallback();
        EXPECT_EQ (captionFaults (setup->getQuitButton(), smallestTextHeight (*setup), 0.5f).joinIntoString ("\n"), "");
    }
}
