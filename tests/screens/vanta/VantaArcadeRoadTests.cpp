// The arcade's roads in the real window against a simulated Vanta: the save window typed
// into with the keys, at the scales a user picks in the View menu, the unit pulled while a
// preset goes into one of its slots, and the hover names as the pointer comes and goes.
#include "screens/vanta/VantaWindowFixture.h"

#include "screens/vanta/VantaArcadeComponent.h"
#include "support/CaptionChecks.h"
#include "support/ControlOverlaps.h"
#include "support/LogCapture.h"
#include "support/TestImpulseFiles.h"
#include "ui/BackgroundSlider.h"
#include "ui/DialogRunner.h"
#include "ui/EmbeddedArt.h"
#include "ui/VeldmarkMessageWindow.h"

namespace
{
    constexpr int arcadeSlot = 4;
    constexpr int arcadeModeParameter = 34;
    constexpr int presetParameter = 38;

    /** The unit plays the arcade preset of its arcade slot. */
    void playArcadePreset (SimUnitServer& unit)
    {
        unit.withModel ([] (SimUnitModel& m)
        {
            m.presetArcade[arcadeSlot] = true;
            m.parameters[presetParameter] = arcadeSlot;
            m.parameters[arcadeModeParameter] = 1;
        });
    }

    /** The unit plays an arcade preset named "OLD". */
    void playArcadePresetNamedOld (SimUnitServer& unit)
    {
        unit.withModel ([] (SimUnitModel& m) { m.presetNames[arcadeSlot] = "OLD"; });
        playArcadePreset (unit);
    }

    int unitParameter (SimUnitServer& unit, int number)
    {
        int value = -1;
        unit.withModel ([&] (SimUnitModel& m) { value = m.parameters[(size_t) number]; });
        return value;
    }

    juce::String unitPresetName (SimUnitServer& unit, int slot)
    {
        std::string name;
        unit.withModel ([&] (SimUnitModel& m) { name = m.presetNames[(size_t) slot]; });
        return juce::String (name).trimEnd();
    }
}

TEST_F (VantaWindow, TheArcadeSaveWindowStoresTheNameTypedIntoItAtEveryScale)
{
    auto& unit = addVanta();
    playArcadePresetNamedOld (unit);
    startProgram();
    ASSERT_NE (waitForScreen<VantaArcadeComponent>(), nullptr) << idleText();

    const struct { const char* scale; const char* typed; const char* stored; } cases[] = {
        { "S", "my tone", "MY TONE" },
        { "M", "crunch 2", "CRUNCH 2" },
        { "XL", "lead", "LEAD" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        ASSERT_TRUE (setScale (c.scale));
        auto* arcade = waitForScreen<VantaArcadeComponent>();
        ASSERT_NE (arcade, nullptr);

        // The window opens with the keyboard in the name field and its text selected:
        // what is typed replaces it, and Return saves.
        juce::String selectedAtOpening;
        UserScript user;
        user.waitUntil ("the save window", [] { return dynamic_cast<VeldmarkMessageWindow*> (topModalWindow()) != nullptr; })
            .then ("type the name and Return", [&]
            {
                if (auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()))
                    selectedAtOpening = field->getHighlightedText();

                type (juce::String (c.typed) + "\n");
            });
        user.start (20000);
        auto* save = findChildNamed (*arcade, "Save Button");
        ASSERT_NE (save, nullptr);
        click (*save);
        ASSERT_TRUE (user.finish()) << user.getWaitingFor();

        EXPECT_TRUE (selectedAtOpening.isNotEmpty()) << "the name field had no keyboard or nothing selected";
        EXPECT_TRUE (waitFor ([&] { return unitPresetName (unit, arcadeSlot) == c.stored; }, 5000))
            << unitPresetName (unit, arcadeSlot);
        EXPECT_EQ (MainTraitement::getInstance()->getPresetName (arcadeSlot).trimEnd(), c.stored);
    }
}

TEST_F (VantaWindow, TheArcadeCaptionsAreWholeAtEveryScale)
{
    auto& unit = addVanta();
    playArcadePreset (unit);
    startProgram();
    ASSERT_NE (waitForScreen<VantaArcadeComponent>(), nullptr) << idleText();

    for (const auto* scale : { "S", "M", "XL" })
    {
        SCOPED_TRACE (scale);
        ASSERT_TRUE (setScale (scale));
        auto* arcade = waitForScreen<VantaArcadeComponent>();
        ASSERT_NE (arcade, nullptr);

        for (const auto* name : { "Preset block label", "filter type Label", "filter location Label" })
        {
            auto* label = dynamic_cast<juce::Label*> (findChildNamed (*arcade, name));
            ASSERT_NE (label, nullptr) << name;
            // A label squeezes its text this far before it cuts it with an ellipsis.
            const auto squeeze = label->getMinimumHorizontalScale() > 0.0f ? label->getMinimumHorizontalScale()
                                                                          : juce::Font::getDefaultMinimumHorizontalScaleFactor();
            const auto room = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            EXPECT_LE (label->getFont().getStringWidthFloat (label->getText()) * squeeze, (float) room.getWidth())
                << name << " \"" << label->getText() << "\" is cut";
        }

        // The cabinet buttons' captions, drawn as text over their pictures.
        EXPECT_EQ (captionFaultsOnScreen (*arcade, { "Load", "Add Remove cart Button", "View cart Button", "Vendory check out Button" }, 0.5f)
                       .joinIntoString ("\n"), "");
    }
}

// Each value the unit reports, however small the step, is the frame the knob shows; a wheel
// notch sends the next value and shows it.
TEST_F (VantaWindow, TheArcadeKnobsShowEveryValueTheUnitReportsAtEveryScale)
{
    auto& unit = addVanta();
    playArcadePreset (unit);
    startProgram();
    ASSERT_NE (waitForScreen<VantaArcadeComponent>(), nullptr) << idleText();

    const struct { int number; const char* name; } knobs[] = {
        { 31, "Tone Slider" }, { 30, "Distance Slider" }, { 32, "Contour Slider" },
    };

    // Steps of one from where the unit stands, up and back, and the ends of the range.
    const int offsets[] = { 1, 2, 1, 0, -1 };

    for (const auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        auto* arcade = waitForScreen<VantaArcadeComponent>();
        ASSERT_NE (arcade, nullptr);

        for (const auto& k : knobs)
        {
            SCOPED_TRACE (k.name);
            auto* knob = dynamic_cast<BackgroundSlider*> (findChildNamed (*arcade, k.name));
            ASSERT_NE (knob, nullptr);
            const int last = (int) knob->getMaximum();
            const int start = unitParameter (unit, k.number);
            ASSERT_TRUE (start > 0 && start + 2 <= last) << start;

            for (const int offset : offsets)
            {
                const int value = start + offset;
                unit.changeParameterFromUnit (k.number, value);
                EXPECT_TRUE (waitFor ([&] { return knob->getKnobFrame() == value; })) << "the unit said " << value << ", the knob shows "
                                                                                     << knob->getKnobFrame();
            }

            for (const int end : { 0, last })
            {
                unit.changeParameterFromUnit (k.number, end);
                EXPECT_TRUE (waitFor ([&] { return knob->getKnobFrame() == end; })) << end;
            }

            // A notch up from one below the top: the unit gets the top, and the knob shows it.
            unit.changeParameterFromUnit (k.number, last - 1);
            ASSERT_TRUE (waitFor ([&] { return knob->getKnobFrame() == last - 1; }));
            mouse().wheel (MouseDriver::on (*knob, knob->getLocalBounds().getCentre()), 1);
            EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, k.number) == last; })) << unitParameter (unit, k.number);
            ASSERT_TRUE (MouseDriver::letTicksPass (VantaArcadeComponent::timerPeriodMs, 3));
            EXPECT_EQ (knob->getKnobFrame(), last);

            unit.changeParameterFromUnit (k.number, start);
            ASSERT_TRUE (waitFor ([&] { return knob->getKnobFrame() == start; }));
        }
    }
}

// The browser's search is one for both screens and is kept across runs: typed in the fly case,
// it shows in the editor's field the user comes to, and there again after a restart; the
// field's clear button then lifts it.
TEST_F (VantaWindow, ASearchTypedInTheFlyCaseShowsInTheEditorsFieldThenAndAfterARestart)
{
    // A user with a store account: the program keeps the search with it.
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    keepAccount ("user@example.com", "password");
    auto& unit = addVanta();
    playArcadePreset (unit);
    startProgram();
    auto* arcade = waitForScreen<VantaArcadeComponent>();
    ASSERT_NE (arcade, nullptr) << idleText();

    // The case opens on a click on the cabinet, where the hand pointing at it shows.
    auto* cabinet = findChildNamed (*arcade, "cab zone button");
    ASSERT_NE (cabinet, nullptr);
    const auto overCabinet = MouseDriver::on (*cabinet, cabinet->getLocalBounds().getCentre());
    mouse().moveInSteps (overCabinet);
    ASSERT_TRUE (waitFor ([&]
    {
        mouse().moveTo (overCabinet);
        return arcade->mCabinetZone.contains (overCabinet.toFloat() - arcade->getScreenPosition().toFloat());
    }));
    mouse().click (overCabinet);
    ASSERT_TRUE (waitFor ([&] { return arcade->mFlyCaseMode == VantaArcadeComponent::cabinets; }));
    auto* field = dynamic_cast<juce::TextEditor*> (findChildNamed (*arcade, "Search Field"));
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (waitFor ([&] { return field->isShowing() && field->getAlpha() == 1.0f; }));
    click (*field);
    type ("4x12");
    ASSERT_EQ (field->getText(), "4x12");

    auto* close = findChildNamed (*arcade, "Close Rack Button");
    ASSERT_NE (close, nullptr);
    click (*close);
    ASSERT_TRUE (waitFor ([&] { return arcade->mFlyCaseMode == VantaArcadeComponent::closed; }));
    auto* convert = findChildNamed (*arcade, "Convert");
    ASSERT_NE (convert, nullptr);
    click (*convert);

    // What the editor's field and count say, and the count once the field is cleared.
    auto searchShown = [this] (VantaComponent& editor, int& countWith, int& countWithout)
    {
        auto* search = dynamic_cast<juce::TextEditor*> (findChildNamed (editor, "Search Field"));
        ASSERT_NE (search, nullptr);
        EXPECT_EQ (search->getText(), "4x12");
        auto count = [&editor] { return labelText (editor, "Search Label").getIntValue(); };
        ASSERT_TRUE (waitFor ([&] { return count() > 0; }, 10000)) << labelText (editor, "Search Label");
        countWith = count();

        click (*findChildNamed (editor, "clear Button"));
        EXPECT_TRUE (search->isEmpty());
        EXPECT_TRUE (waitFor ([&] { return count() > countWith; }, 10000)) << labelText (editor, "Search Label");
        countWithout = count();

        // The search back in the field, as the run ends with it.
        click (*search);
        type ("4x12");
        EXPECT_TRUE (waitFor ([&] { return count() == countWith; }, 10000)) << labelText (editor, "Search Label");
    };

    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr) << idleText();
    int with = 0, without = 0;
    ASSERT_NO_FATAL_FAILURE (searchShown (*editor, with, without));

    // The next run: the search kept, shown where it filters.
    closeProgram();
    units.clear();
    UserStore::setDefaultUserState (UserStore::notRead);
    addVanta();
    startProgram();
    editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr) << idleText();
    int withAgain = 0, withoutAgain = 0;
    ASSERT_NO_FATAL_FAILURE (searchShown (*editor, withAgain, withoutAgain));
    EXPECT_EQ (withAgain, with);
    EXPECT_EQ (withoutAgain, without);
}

// The arcade lists no user files; the editor the user comes back to lists them again under
// its "User" toggle, left on as it was, whether the user converted back or the unit came
// back playing a simulation preset.
TEST_F (VantaWindow, TheEditorAfterTheArcadeListsTheUserFilesAgain)
{
    const auto folder = dataDir.getFolder().getChildFile (FileNames::impulsesFolderName);
    ASSERT_TRUE (folder.createDirectory());
    TestImpulseFiles::writeRecording (folder.getChildFile ("Room IR.wav"));

    const auto listsUserFile = [] (VantaComponent& editor)
    {
        for (const auto& item : cabinetItems (editor))
            if (item.contains ("Room IR"))
                return true;

        return false;
    };

    enum class Leave { convert, replugInSimulation };

    for (auto leave : { Leave::convert, Leave::replugInSimulation })
    {
        SCOPED_TRACE (leave == Leave::convert ? "converted back" : "plugged back playing a simulation preset");
        auto& unit = addVanta();
        playArcadePreset (unit);
        startProgram();
        auto* arcade = waitForScreen<VantaArcadeComponent>();
        ASSERT_NE (arcade, nullptr) << idleText();
        ASSERT_FALSE (getGlobalFilterThread().getInstrumentFilter (2));

        if (leave == Leave::convert)
        {
            auto* convert = findChildNamed (*arcade, "Convert");
            ASSERT_NE (convert, nullptr);
            click (*convert);
        }
        else
        {
            ASSERT_TRUE (pullAndWait (unit));
            unit.withModel ([] (SimUnitModel& m)
            {
                m.parameters[presetParameter] = 0;
                m.parameters[arcadeModeParameter] = 0;
            });
            ASSERT_TRUE (plugBack (unit));
        }

        auto* editor = waitForScreen<VantaComponent>();
        ASSERT_NE (editor, nullptr) << idleText();
        auto* userToggle = dynamic_cast<juce::Button*> (findChildNamed (*editor, "User"));
        ASSERT_NE (userToggle, nullptr);
        EXPECT_TRUE (userToggle->getToggleState());
        EXPECT_TRUE (waitFor ([&] { return listsUserFile (*editor); }, 10000)) << cabinetItems (*editor).joinIntoString (", ");

        closeProgram();
        units.clear();
    }
}

namespace
{
    /** When the unit goes during a save into a slot. */
    enum class PulledAt
    {
        returnKey,   // the cable out as Return is pressed in the save window
        name,        // the unit goes as the preset's name reaches it
        saveCommand, // the unit goes as the command to store it reaches it
        afterSave    // the cable out once the unit has stored it
    };

    struct PulledSlotSave
    {
        const char* what;
        const char* scale;
        PulledAt moment;
        const char* unitHoldsAfter; // the slot's name on the unit once it is back
    };

    void PrintTo (const PulledSlotSave& c, std::ostream* out) { *out << c.what; }

    class VantaArcadePulledSave : public VantaWindow,
                                  public ::testing::WithParamInterface<PulledSlotSave>
    {
    protected:
        static bool isSaveReport (const ReportCodec::Report& r, PulledAt moment)
        {
            if (moment == PulledAt::name)
                return r[1] == ReportCodec::Type::presetName && r[2] == workingSlot;

            return r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::presetSaved && r[3] == arcadeSlot;
        }

        static constexpr int workingSlot = 128;
    };
}

TEST_P (VantaArcadePulledSave, TheProgramSaysTheUnitIsGoneAndShowsWhatItHoldsOnceBack)
{
    const auto& c = GetParam();
    writeSettings ("<GUISize value=\"" + juce::String (c.scale) + "\"/>");
    auto& unit = addVanta();
    playArcadePresetNamedOld (unit);

    if (c.moment == PulledAt::name || c.moment == PulledAt::saveCommand)
        unit.setReportObserver ([&unit, moment = c.moment] (const ReportCodec::Report& r)
        {
            if (isSaveReport (r, moment))
                unit.vanishAtReport (1); // this very report: the unit takes no more
        });

    startProgram();
    auto* arcade = waitForScreen<VantaArcadeComponent>();
    ASSERT_NE (arcade, nullptr) << idleText();
    auto* save = findChildNamed (*arcade, "Save Button");
    ASSERT_NE (save, nullptr);

    LogCapture log;
    UserScript user;
    user.waitUntil ("the save window", [] { return dynamic_cast<VeldmarkMessageWindow*> (topModalWindow()) != nullptr; })
        .then ("the name typed", [] { type ("new tone"); });

    if (c.moment == PulledAt::returnKey)
        user.then ("the cable out as Return is pressed", [&] { pull (unit); press (juce::KeyPress (juce::KeyPress::returnKey)); });
    else
        user.then ("Return", [] { press (juce::KeyPress (juce::KeyPress::returnKey)); });

    user.waitUntil ("the save window closed", [] { return topModalWindow() == nullptr; });
    user.start();
    click (*save);
    ASSERT_TRUE (user.finish()) << user.getWaitingFor();

    if (c.moment == PulledAt::afterSave)
    {
        ASSERT_TRUE (waitFor ([&] { return unitPresetName (unit, arcadeSlot) == "NEW TONE"; })) << unitPresetName (unit, arcadeSlot);
        pull (unit);
    }

    // The program stays up and says the unit is gone.
    EXPECT_TRUE (waitFor ([this] { return idleText() == waitingText; }, 10000)) << idleText();
    // The save gave up as the link dropped, not after its time-out on the message thread.
    EXPECT_FALSE (log.contains ("did not take the preset")) << log.lines().joinIntoString ("\n");
    EXPECT_EQ (topModalWindow(), nullptr);
    EXPECT_EQ (DialogRunner::getLoopDepth(), 0);
    EXPECT_EQ (unitPresetName (unit, arcadeSlot), c.unitHoldsAfter);

    // Back, the arcade shows what the unit holds in the slot.
    unit.setReportObserver ({});
    ASSERT_TRUE (plugBack (unit));
    arcade = waitForScreen<VantaArcadeComponent>();
    ASSERT_NE (arcade, nullptr) << idleText();
    const auto shown = juce::String ("A") + PresetMenuFiller::formatTwoDigits (arcadeSlot + 1) + " " + c.unitHoldsAfter;
    auto* presets = dynamic_cast<juce::ComboBox*> (findChildNamed (*arcade, "Preset Combo Box"));
    ASSERT_NE (presets, nullptr);
    EXPECT_TRUE (waitFor ([&] { return presets->getText().trim() == shown; }, 10000)) << presets->getText();
    EXPECT_EQ (MainTraitement::getInstance()->getPresetName (arcadeSlot).trimEnd(), c.unitHoldsAfter);
}

INSTANTIATE_TEST_SUITE_P (Moments, VantaArcadePulledSave,
                          ::testing::Values (PulledSlotSave { "CableOutAsReturnIsPressed", "0.5", PulledAt::returnKey, "OLD" },
                                             PulledSlotSave { "UnitGoesAsTheNameArrives", "0.75", PulledAt::name, "OLD" },
                                             PulledSlotSave { "UnitGoesAsTheSaveCommandArrives", "1", PulledAt::saveCommand, "OLD" },
                                             PulledSlotSave { "CableOutOnceSaved", "0.5", PulledAt::afterSave, "NEW TONE" }),
                          [] (const ::testing::TestParamInfo<PulledSlotSave>& info) { return std::string (info.param.what); });

TEST_F (VantaWindow, NoTwoArcadeControlsOverlapAtAnyScale)
{
    auto& unit = addVanta();
    playArcadePresetNamedOld (unit);
    startProgram();
    ASSERT_NE (waitForScreen<VantaArcadeComponent>(), nullptr) << idleText();

    for (const auto* scale : { "S", "M", "XL" })
    {
        SCOPED_TRACE (scale);
        ASSERT_TRUE (setScale (scale));
        auto* arcade = waitForScreen<VantaArcadeComponent>();
        ASSERT_NE (arcade, nullptr);
        EXPECT_EQ (overlappingControls (*arcade).joinIntoString ("\n"), "");
    }
}

namespace
{
    /** How far the knob's drawn picture is from a frame of its filmstrip drawn at the scale:
        the mean difference of the three colour channels where the frame is opaque. */
    double distanceFromFrame (const juce::Image& drawn, const juce::Image& strip, int frames, juce::Rectangle<int> area, int frame)
    {
        const int w = strip.getWidth(), h = strip.getHeight() / frames;
        juce::Image expected (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics g (expected);
            g.drawImage (strip, 0, 0, area.getWidth(), area.getHeight(), 0, frame * h, w, h);
        }

        double sum = 0.0;
        int counted = 0;

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto b = expected.getPixelAt (x, y);

                // Only where the knob's own picture is opaque: the ring and room show round it.
                if (b.getAlpha() < 255)
                    continue;

                const auto a = drawn.getPixelAt (area.getX() + x, area.getY() + y);
                sum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
                ++counted;
            }

        return counted > 0 ? sum / counted : 1.0e9;
    }
}

// The tone knob's picture for each value the unit reports is that value's frame of its strip,
// not the frame below, at every scale; a wheel notch draws the value it sends.
TEST_F (VantaWindow, TheToneKnobDrawsTheFrameOfEachValueAtEveryScale)
{
    auto& unit = addVanta();
    playArcadePreset (unit);
    startProgram();
    ASSERT_NE (waitForScreen<VantaArcadeComponent>(), nullptr) << idleText();

    const auto strip = EmbeddedArt::findImage ("tone_png");
    constexpr int frames = 45;
    // Square frames one below the other: a strip of any other count would misplace every frame.
    ASSERT_EQ (strip.getHeight(), frames * strip.getWidth());

    for (const auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        auto* arcade = waitForScreen<VantaArcadeComponent>();
        ASSERT_NE (arcade, nullptr);
        auto* knob = dynamic_cast<BackgroundSlider*> (findChildNamed (*arcade, "Tone Slider"));
        ASSERT_NE (knob, nullptr);
        ASSERT_EQ (knob->getMaximum(), 44.0);

        // Where the knob's strip lies in its control at scale 1, and its frame's size.
        const float s = arcade->mScale;
        auto sc = [s] (int v) { return juce::roundToInt ((float) v * s); };
        const juce::Rectangle<int> area (sc (142), sc (17), sc (strip.getWidth()), sc (strip.getHeight() / frames));

        auto drawnFrame = [&] (int around)
        {
            const auto drawn = arcade->createComponentSnapshot (knob->getBoundsInParent(), true, 1.0f);
            int best = -1;
            double bestDistance = 1.0e9;

            for (int frame = juce::jmax (0, around - 2); frame <= juce::jmin (frames - 1, around + 2); ++frame)
                if (const auto d = distanceFromFrame (drawn, strip, frames, area, frame); d < bestDistance)
                {
                    best = frame;
                    bestDistance = d;
                }

            return best;
        };

        // Each value reached from afar, and by the single step up that a turn of the unit's own
        // knob gives.
        for (const int value : { 22, 29, 31, 40, 44 })
        {
            for (const int reported : { value, value - 1, value })
            {
                unit.changeParameterFromUnit (31, reported);
                EXPECT_TRUE (waitFor ([&] { return drawnFrame (reported) == reported; }))
                    << "the unit said " << reported << ", the knob draws frame " << drawnFrame (reported);
            }
        }

        // A notch down from the top, and a notch up from 39: the knob draws the value the unit gets.
        const struct { int from; int notch; } notches[] = { { 44, -1 }, { 39, 1 } };

        for (const auto& n : notches)
        {
            unit.changeParameterFromUnit (31, n.from);
            ASSERT_TRUE (waitFor ([&] { return drawnFrame (n.from) == n.from; })) << drawnFrame (n.from);
            mouse().wheel (MouseDriver::on (*knob, knob->getLocalBounds().getCentre()), n.notch);
            ASSERT_TRUE (waitFor ([&] { return unitParameter (unit, 31) != n.from; }));
            ASSERT_TRUE (MouseDriver::letTicksPass (VantaArcadeComponent::timerPeriodMs, 3));
            const int sent = unitParameter (unit, 31);
            EXPECT_EQ (sent > n.from, n.notch > 0) << sent;
            EXPECT_EQ (drawnFrame (sent), sent) << "sent " << sent;
        }
    }
}

// The preset conversion question answers Continue to Return, from the arcade and from the
// simulation editor, and the other screen follows.
TEST_F (VantaWindow, ReturnOnThePresetConversionQuestionContinues)
{
    auto& unit = addVanta();
    playArcadePreset (unit);
    writeProgramFile (FileNames::deviceConfigFileName,
                      "<Duzude Version=\"2\"><ShowWelcomeVendoryWindow value=\"0\"/><ShowConvertPreset value=\"1\"/>"
                      "<UpdateAlert value=\"0\"/></Duzude>");
    startProgram();
    auto* arcade = waitForScreen<VantaArcadeComponent>();
    ASSERT_NE (arcade, nullptr) << idleText();

    auto answerWithReturn = [this] (juce::Component& screen)
    {
        UserScript user;
        user.waitUntil ("the question", [] { return findWindow ("Preset conversion") != nullptr && topModalWindow() != nullptr; })
            .then ("Return", [] { press (juce::KeyPress (juce::KeyPress::returnKey)); })
            .waitUntil ("the question gone", [] { return findWindow ("Preset conversion") == nullptr || ! findWindow ("Preset conversion")->isShowing(); });
        user.start();
        click (*findChildNamed (screen, "Convert"));
        const bool finished = user.finish();
        EXPECT_TRUE (finished) << "waiting for " << user.getWaitingFor();
        return finished;
    };

    ASSERT_TRUE (answerWithReturn (*arcade));
    EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, arcadeModeParameter) == 0; })) << "the unit stays in the arcade mode";
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr) << idleText();

    ASSERT_TRUE (answerWithReturn (*editor));
    EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, arcadeModeParameter) == 1; })) << "the unit stays in the simulation mode";
    EXPECT_NE (waitForScreen<VantaArcadeComponent>(), nullptr) << idleText();
}

// The cabinet's name that shows while the pointer is over the cabinet lies between the two
// arrows beside it, clear of both, at every scale, and its text fits there.
TEST_F (VantaWindow, TheCabinetsHoverNameLiesBetweenItsArrowsAtEveryScale)
{
    auto& unit = addVanta();
    playArcadePreset (unit);
    startProgram();
    ASSERT_NE (waitForScreen<VantaArcadeComponent>(), nullptr) << idleText();

    for (const auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        auto* arcade = waitForScreen<VantaArcadeComponent>();
        ASSERT_NE (arcade, nullptr);

        auto* cabinet = findChildNamed (*arcade, "cab zone button");
        ASSERT_NE (cabinet, nullptr);
        const auto overCabinet = MouseDriver::on (*cabinet, cabinet->getLocalBounds().getCentre());
        mouse().moveInSteps (overCabinet);
        auto& label = arcade->mCabHoverLabel;
        ASSERT_TRUE (waitFor ([&]
        {
            mouse().moveTo (overCabinet);
            return label.isVisible() && label.getText().isNotEmpty();
        })) << "no name shows over the cabinet";

        // The cabinet's arrows, the third and fourth of the screen's.
        auto arrow = [&] (int number)
        {
            auto* found = findChild (*arcade, [number] (juce::Component& c)
            {
                return c.getName() == "Arrows" && c.getProperties().getWithDefault ("Arrow", -1) == juce::var (number);
            });
            return found != nullptr ? found->getBounds() : juce::Rectangle<int>();
        };
        const auto left = arrow (2), right = arrow (3);
        ASSERT_FALSE (left.isEmpty() || right.isEmpty());
        EXPECT_GE (label.getX(), left.getRight()) << label.getBounds().toString() << " " << left.toString();
        EXPECT_LE (label.getRight(), right.getX()) << label.getBounds().toString() << " " << right.toString();
        const auto room = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        EXPECT_LE (label.getFont().getStringWidthFloat (label.getText()) * label.getMinimumHorizontalScale(), (float) room.getWidth())
            << "\"" << label.getText() << "\" is cut";

        mouse().moveInSteps (MouseDriver::on (*arcade, { 2, 2 }));
    }
}

// The names that show while the pointer is over the cabinet or the microphone go when it
// leaves them: onto a control the screen does not follow, or at once out of the window.
TEST_F (VantaWindow, TheHoverNamesGoWhenThePointerLeavesTheirZone)
{
    auto& unit = addVanta();
    playArcadePreset (unit);
    startProgram();
    auto* arcade = waitForScreen<VantaArcadeComponent>();
    ASSERT_NE (arcade, nullptr) << idleText();

    auto centreOf = [] (juce::Component* c) { return MouseDriver::on (*c, c->getLocalBounds().getCentre()); };
    auto cabinetArrow = [arcade]
    {
        return findChild (*arcade, [] (juce::Component& c)
        {
            return c.getName() == "Arrows" && c.getProperties().getWithDefault ("Arrow", -1) == juce::var (3);
        });
    };
    auto outOfTheWindow = [this]
    {
        const auto bounds = window().getScreenBounds();
        return juce::Point<int> (bounds.getX() - 40, bounds.getCentreY());
    };

    const struct Case
    {
        const char* way;
        const char* zone;
        juce::Label& name;
        std::function<juce::Point<int>()> leaveTo;
        bool inSteps;
    } cases[] = {
        { "the cabinet, onto its arrow", "cab zone button", arcade->mCabHoverLabel, [&] { return centreOf (cabinetArrow()); }, true },
        { "the cabinet, out of the window", "cab zone button", arcade->mCabHoverLabel, outOfTheWindow, false },
        { "the microphone, out of the window", "mic zone button", arcade->mMicHoverLabel, outOfTheWindow, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.way);
        auto* zone = findChildNamed (*arcade, c.zone);
        ASSERT_NE (zone, nullptr);
        mouse().moveInSteps (MouseDriver::on (*arcade, { 2, 2 }));
        mouse().moveInSteps (centreOf (zone));
        ASSERT_TRUE (waitFor ([&]
        {
            mouse().moveTo (centreOf (zone));
            return c.name.isVisible() && ! arcade->mAnimator.isAnimating (&c.name);
        })) << "no name shows over " << c.zone;

        if (c.inSteps)
            mouse().moveInSteps (c.leaveTo());
        else
            mouse().moveTo (c.leaveTo());

        EXPECT_TRUE (waitFor ([&] { return ! c.name.isVisible() && ! arcade->mAnimator.isAnimating (&c.name); }))
            << "\"" << c.name.getText() << "\" stays drawn";
    }
}
