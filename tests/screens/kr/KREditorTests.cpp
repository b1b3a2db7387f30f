// The KR-404 editor over a prepared mirror: value conversions, what the editor
// shows for a unit's state, instance switching, keys, mouse, and the slow timer.
#include "KREditorFixture.h"
#include "app/ShellState.h"
#include "support/MouseDriver.h"

#include "app/ShellWindows.h"
#include "device/CabinetRecord.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneImagesButton.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneSliderLabel.h"
#include "device/NameTables.h"

#include <set>

using Sent = std::set<std::pair<int, int>>;

namespace
{
    // Turning the record into a set drops both order and repeats, so a count on it tells whether a
    // pair was sent, not how often or when.
    Sent asSet (const std::vector<std::pair<int, int>>& sent) { return { sent.begin(), sent.end() }; }

    /** A click as the user makes it; the button hears of it through the message loop. */
    void click (CorvaneImagesButton& button)
    {
        // The value before the click is the reference: the wait below ends as soon as the button
        // shows something else.
        const auto before = button.getValue();
        button.triggerClick();

        // triggerClick only posts the click, so the loop must run for the button to act. It waits
        // in steps of 10 ms up to about a second; a click that changes nothing uses the whole
        // second and returns quietly, leaving it to the caller's check to fail.
        for (int waited = 0; button.getValue() == before && waited < 1000; waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    // The point is in the editor's own coordinates, already scaled, because the editor is both the
    // event's component and its originator and nothing converts it on the way.
    juce::MouseEvent clickAt (KRComponent& editor, juce::Point<float> p)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &editor, &editor, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
    }
}

// An alias of the fixture that gives the plain tests their suite name. The parameterised suite
// below needs a class of its own, since googletest wants one fixture class per suite.
class KREditor : public KREditorFixture {};

// Both directions of the conversion run over small tables. Selector 1 addresses A and selector 2
// adds 39 to reach B, while selector 0 takes the number as the entry itself. So 4 with selector 2
// and 43 with selector 0 read the same entry, and both must show 100.
TEST_F (KREditor, ShownValuesAndSentValuesGoThroughTheUnitsTables)
{
    setParameterFromDevice (4, 3);      // presence: raw 3 shows 2 %
    setParameterFromDevice (37, 64);    // pan A centre
    setParameterFromDevice (37 + 39, 127);
    setParameterFromDevice (43, 127);   // presence of B
    auto editor = openEditor();

    struct Case { int number; int selector; float shown; };
    // Pan reads on a scale up to 200: raw 64 shows 100 and raw 127 shows 200. B's pan was written
    // to entry 37 + 39 = 76 and is found again here as number 37 with selector 2.
    const Case reads[] = { { 4, 1, 2.0f }, { 37, 1, 100.0f }, { 37, 2, 200.0f }, { 43, 0, 100.0f }, { 4, 2, 100.0f } };

    for (const auto& c : reads)
        EXPECT_EQ (editor->getParameter (c.number, nullptr, false, c.selector), c.shown) << c.number << "/" << c.selector;

    // Not reported yet: the knob's minimum, not a read outside the table.
    setParameterFromDevice (5, -1);
    // An entry of -1 has no place in a conversion table, so the read has to be caught before the
    // lookup and answered with 0.
    EXPECT_EQ (editor->getParameter (5, nullptr, false, 1), 0.0f);

    struct SendCase { int number; float value; int selector; int entry; int raw; };
    // The entry column shows the offset at work: 37 for B goes out as 76, and 23 for B as 62. The
    // last two rows leave the range on either side and must come back to 127 and 0.
    const SendCase sends[] = {
        { 4, 2.0f, 1, 4, 3 },        // the tables are not inverses: raw 3 -> 2 % -> raw 3
        { 37, 50.0f, 2, 76, 64 },
        { 23, 25.0f, 2, 62, 25 },
        { 11, 250.0f, 1, 11, 127 },  // past 100 %: the table's end
        { 12, -5.0f, 0, 12, 0 },
    };

    for (const auto& c : sends)
    {
        // Cleared for each row, so that the size check proves one call makes exactly one message
        // and that index 0 is the message of this row.
        recorder.sent.clear();
        editor->sendParameter (c.number, c.value, c.selector);
        ASSERT_EQ (recorder.sent.size(), 1u);
        EXPECT_EQ (recorder.sent[0], std::make_pair (c.entry, c.raw)) << c.number;
    }

    // Preset select and compare are messages, written into the mirror at once.
    recorder.sent.clear();
    // Nothing may reach the parameter recorder here, so the mirror is where the effect shows: 93
    // takes 5 and 96 takes 1 without any report from the unit.
    editor->sendParameter (93, 5.0f, 0);
    editor->sendParameter (96, 1.0f, 0);
    EXPECT_TRUE (recorder.sent.empty());
    EXPECT_EQ (getParameterEntry (93).value, 5);
    EXPECT_EQ (getParameterEntry (96).value, 1);
}

//==============================================================================
namespace
{
    struct InitialCase
    {
        // Becomes the last part of the test's name, so it must be unique in the table and hold
        // nothing but letters, digits and underscores.
        const char* label;
        // The p columns are raw values for the entries of the same number, written at the offset
        // of the instance in the third column. p0 and p17 are also written without the offset.
        int model, instance, p0, p1, p2, p7, p17, p20;
        bool ampCover, presenceCover, mikingCover, eqCover, micBox, userName, previewOn;
        int cabType;   // the cab type button that is on, -1 none
    };

    // Most rows change little from the first, which makes the cause of a failure easy to read. In
    // LinkedOnB the values 2 and 3 stand for the link: B's own cabinet is the bass one, yet the
    // guitar button is expected, because a linked B follows A. In ChainOff the zeros in p0 and p17
    // bring up the miking and EQ covers while p1 stays on.
    const InitialCase initialCases[] = {
        //  label                 mdl in p0 p1 p2 p7 p17 p20  amp   pres   mik    eq     mic    user   prev  cab
        { "GuitarCabinetOnA",      1, 0, 1, 1, 4, 1, 1, 1,   false, false, false, false, true,  false, false, 0 },
        { "BassCabinetOnB",        1, 1, 1, 1, 4, 1, 1, 1,   false, false, false, false, true,  false, false, 1 },
        { "SingleEndedAmp",        6, 0, 1, 1, 3, 1, 1, 1,   false, true,  false, false, true,  false, false, 0 },
        { "AmpOff",                1, 0, 1, 0, 4, 1, 1, 1,   true,  false, false, false, true,  false, false, 0 },
        { "UserSlot",              6, 1, 1, 1, 4, 2, 1, 2,   false, false, false, false, false, true,  false, 2 },
        { "LinkedOnB",             1, 1, 1, 2, 4, 3, 1, 3,   false, false, true,  true,  false, false, false, 0 },
        { "ChainOff",              1, 0, 0, 1, 4, 1, 0, 1,   false, false, true,  true,  false, false, false, 0 },
        { "Previewing",            1, 0, 1, 1, 4, 4, 1, 1,   false, false, false, false, true,  false, true,  0 },
    };

    class KRInitialState : public KREditorFixture, public ::testing::WithParamInterface<InitialCase>
    {
    protected:
        // Left empty because the model differs from case to case: the test body calls prepare
        // itself once it has read its parameter.
        void SetUp() override {}
    };
}

TEST_P (KRInitialState, CoversPickersAndSwitchesFollowTheUnit)
{
    const auto& c = GetParam();
    prepare (c.model);
    setParameterFromDevice (8 + 39, 2);   // B plays the bass cabinet

    // B's entries lie 39 above A's, so for a case on B number 7 is written to entry 46.
    const int base = c.instance * 39;
    const std::pair<int, int> values[] = { { 0, c.p0 }, { 1, c.p1 }, { 2, c.p2 }, { 7, c.p7 }, { 17, c.p17 }, { 20, c.p20 } };

    for (auto [number, value] : values)
        setParameterFromDevice (base + number, value);

    // For a case on B the loop above put these two at 39 and 56. The shared values are at 0 and
    // 17, so they are written there too, before the editor opens and reads them.
    setParameterFromDevice (0, c.p0);     // one value for both instances
    setParameterFromDevice (17, c.p17);
    auto editor = openEditor (c.instance);

    // No timer is called between opening and these checks, so the editor has to show the right
    // state from the moment it is built.
    EXPECT_EQ (editor->getCover (KRComponent::powerAmpCover)->isVisible(), c.ampCover);
    EXPECT_EQ (editor->getCover (KRComponent::presenceCover)->isVisible(), c.presenceCover);
    EXPECT_EQ (editor->getCover (KRComponent::mikingCover)->isVisible(), c.mikingCover);
    EXPECT_EQ (editor->getCover (KRComponent::eqCover)->isVisible(), c.eqCover);
    EXPECT_EQ (visible (*editor, "Mic Box"), c.micBox);
    EXPECT_EQ (visible (*editor, "UserName"), c.userName);
    EXPECT_EQ (control<juce::Button> (*editor, "Preview Switch").getToggleState(), c.previewOn);
    EXPECT_EQ (control<juce::Button> (*editor, "Preview Send Button").isEnabled(), c.previewOn);
    // The list needs both the simulation and the amp at exactly 1. A linked amp, with p1 at 2,
    // therefore hides the list although no cover lies over the section.
    EXPECT_EQ (visible (*editor, "Power Amp Models"), c.p1 == 1 && c.p0 == 1);

    const char* cabButtons[] = { "Guitar Select", "Bass Select", "User Select" };

    // Comparing each button with the one expected index also proves that no second button is lit;
    // a cabType of -1 would ask for all three to be off.
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ (control<juce::Button> (*editor, cabButtons[t]).getToggleState(), t == c.cabType) << cabButtons[t];

    // The knob of a percent parameter shows percent, and Orrel's input has its own range.
    EXPECT_EQ (control<CorvaneSlider> (*editor, "input volume").getMinimum(), c.model == 6 ? 0.0 : -95.0);
    EXPECT_EQ (control<CorvaneSlider> (*editor, "EQ Gain 3").getValue(), 0.0);   // raw 20
}

// The label replaces the running index in the test names, so a single case can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P (Models, KRInitialState, ::testing::ValuesIn (initialCases),
                          [] (const auto& info) { return std::string (info.param.label); });

// Each button is clicked three times from 0, enough for a full round on B. There the low cut goes
// 1, 2, 0 and miking 1, 3, 0, so the link state has a different number in the two sections. On A
// there is no third state and the same clicks give 1, 0, 1.
TEST_F (KREditor, SectionButtonsOfferTheLinkStateOnlyOnInstanceB)
{
    for (int instance : { 0, 1 })
    {
        auto editor = openEditor (instance);
        setBoth (18, 0);
        auto& lowCut = control<CorvaneImagesButton> (*editor, "LowCut OnOff");
        auto& miking = control<CorvaneImagesButton> (*editor, "Miking OnOff");
        std::vector<int> lowCutStates, mikingStates;

        for (int i = 0; i < 3; ++i)
        {
            click (lowCut);
            lowCutStates.push_back ((int) lowCut.getValue());
        }

        // Set without a notification, so the round starts from a known 0 and the editor does not
        // take the setting for a user's choice.
        miking.setValue (0, juce::dontSendNotification);

        for (int i = 0; i < 3; ++i)
        {
            click (miking);
            mikingStates.push_back ((int) miking.getValue());
        }

        if (instance == 0)
        {
            EXPECT_EQ (lowCutStates, (std::vector<int> { 1, 0, 1 }));
            EXPECT_EQ (mikingStates, (std::vector<int> { 1, 0, 1 }));
        }
        else
        {
            EXPECT_EQ (lowCutStates, (std::vector<int> { 1, 2, 0 }));
            EXPECT_EQ (mikingStates, (std::vector<int> { 1, 3, 0 }));
        }

        // "LC A" never links, "LC B" always may, whichever instance is current.
        auto& lcA = control<CorvaneImagesButton> (*editor, "LC A");
        // Starting from 1 makes a single click decisive: a button without a link state falls back
        // to 0, one with it goes on to 2.
        lcA.setValue (1, juce::dontSendNotification);
        click (lcA);
        EXPECT_EQ (lcA.getValue(), 0.0);
        auto& lcB = control<CorvaneImagesButton> (*editor, "LC B");
        lcB.setValue (1, juce::dontSendNotification);
        click (lcB);
        EXPECT_EQ (lcB.getValue(), 2.0);
    }
}

//==============================================================================
TEST_F (KREditor, InstanceAreasAreStrictAtEveryScale)
{
    for (float scale : { 1.0f, 0.75f, 0.5f })
    {
        // The size belongs to the shared MainTraitement object, so it is set before the editor
        // opens and resized is called to lay everything out for it.
        MainTraitement::getInstance()->mGuiSize = scale;
        auto editor = openEditor (0);
        editor->resized();
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (1900 * scale));

        struct Click { float x, y; int instance; };
        // Positions are given at full size and multiplied by the scale below. The clicks run in
        // sequence on one editor, so a click that hits nothing must leave the instance of the one
        // before: x 900 expects 1 because x 1048 has just selected B.
        const Click clicks[] = {
            { 128.0f, 760.0f, 0 },   // on A's left edge: nothing
            { 1048.0f, 760.0f, 1 },
            { 900.0f, 760.0f, 1 },   // between the bars: nothing
            { 850.0f, 806.0f, 0 },
            { 500.0f, 728.0f, 0 },   // on the top edge: nothing
        };

        for (const auto& c : clicks)
        {
            editor->mouseDown (clickAt (*editor, { c.x * scale, c.y * scale }));
            EXPECT_EQ (editor->getCurrentInstance(), c.instance) << scale << " at " << c.x << "," << c.y;
        }
    }
}

TEST_F (KREditor, AtThreeQuartersEveryControlSitsAtItsScaledPlace)
{
    // Three quarters gives fractions that must be rounded to whole pixels, which full size does
    // not. The width, for instance, is 1900 * 0.75 = 1425.
    MainTraitement::getInstance()->mGuiSize = 0.75f;
    auto editor = openEditor();
    editor->resized();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1425, 641));
    EXPECT_EQ (editor->findControl ("Cab Box")->getBounds(), juce::Rectangle<int> (296, 345, 126, 16));
    EXPECT_EQ (editor->findControl ("Preset Combo Box")->getBounds(), juce::Rectangle<int> (78, 166, 102, 15));
    EXPECT_EQ (editor->getCover (KRComponent::compressorCover)->getBounds(), juce::Rectangle<int> (1129, 63, 93, 459));
    EXPECT_EQ (editor->findControl ("EQ Gain 1")->getPosition(), juce::Point<int> (982, 156));
}

namespace
{
    /** The characters a label lays out for its text in its own area: an elided text loses some. */
    juce::String laidOutText (const juce::Label& box, const juce::String& text)
    {
        // The label's border is taken off first, since the text has just the inner area to fit in.
        const auto area = box.getBorderSize().subtractedFrom (box.getLocalBounds()).toFloat();
        juce::GlyphArrangement glyphs;
        // One line, with the label's own font, justification and smallest horizontal scale: the
        // text may be squeezed as far as the label allows, and beyond that characters are lost,
        // which is what the caller looks for.
        glyphs.addFittedText (box.getFont(), text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              box.getJustificationType(), 1, box.getMinimumHorizontalScale());
        juce::String shown;

        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            shown += juce::String::charToString (glyphs.getGlyph (i).getCharacter());

        // Blanks are removed here and from the caller's expected text, so the comparison rests on
        // the visible characters alone.
        return shown.removeCharacters (" ");
    }
}

TEST_F (KREditor, KnobValueBoxesStayHiddenAndShowWholeValuesAtEveryScale)
{
    MainTraitement::getInstance()->mGuiSize = 0.75f;
    auto editor = openEditor();
    // These pointers belong to the editor and are used across several resizes, so the test depends
    // on a resize keeping the same knob objects.
    std::vector<CorvaneSlider*> knobs;

    for (auto* child : editor->getChildren())
        if (auto* knob = dynamic_cast<CorvaneSlider*> (child))
            knobs.push_back (knob);

    // Without this guard an editor with no knobs would pass, as the loops below would have nothing
    // to check.
    ASSERT_GT (knobs.size(), 20u);

    for (auto* knob : knobs)
        knob->setValueBoxShown (false);

    // The editor was opened at 0.75, so each pass, the last one included, is a real change of
    // size.
    for (float scale : { 1.0f, 0.5f, 0.75f })
    {
        MainTraitement::getInstance()->mGuiSize = scale;
        editor->resized();

        for (auto* knob : knobs)
        {
            // The box is asked for again after each resize instead of being kept, so a box that
            // was rebuilt on the way is the one examined.
            auto* box = knob->getValueBox();
            ASSERT_NE (box, nullptr) << knob->getName();
            EXPECT_FALSE (box->isVisible()) << knob->getName() << " at " << scale;

            // The two ends of the range stand for the widest texts, being where the sign and the
            // largest number of digits are expected.
            for (double value : { knob->getMinimum(), knob->getMaximum() })
            {
                const auto text = knob->getTextFromValue (value);
                EXPECT_EQ (laidOutText (*box, text), text.removeCharacters (" "))
                    << knob->getName() << " at " << scale;
            }
        }
    }

    // A box the user is reading survives the change.
    knobs.front()->setValueBoxShown (true);
    MainTraitement::getInstance()->mGuiSize = 1.0f;
    editor->resized();
    EXPECT_TRUE (knobs.front()->getValueBox()->isVisible());
}

TEST_F (KREditor, ListTextsAndKnobValuesKeepTheirTopsAndFeetAtEveryScale)
{
    auto editor = openEditor();
    const char* lists[] = { "Preset Combo Box", "Power Amp Models", "Cab Box", "Mic Box" };

    for (float scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        MainTraitement::getInstance()->mGuiSize = scale;
        editor->resized();

        // A list's text in its box: the whole height of its letters inside the box's frame.
        for (auto* name : lists)
        {
            auto* box = dynamic_cast<juce::ComboBox*> (editor->findControl (name));
            ASSERT_NE (box, nullptr) << name;
            // A JUCE combo box holds its text in a child label. It is taken here as the first
            // child, and the assertion below stops the test if that order ever changes.
            auto* label = dynamic_cast<juce::Label*> (box->getChildComponent (0));
            ASSERT_NE (label, nullptr) << name;
            const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            // Font height against the area inside the border: if the font were taller, the tops or
            // feet of the letters would be cut.
            EXPECT_LE (label->getFont().getHeight(), (float) area.getHeight()) << name << " is cut";
            EXPECT_TRUE (box->getLocalBounds().contains (label->getBounds())) << name;
        }

        // A knob's value in its box, the box inside the knob.
        for (auto* child : editor->getChildren())
        {
            auto* knob = dynamic_cast<CorvaneSlider*> (child);

            if (knob == nullptr)
                continue;

            auto* box = knob->getValueBox();
            ASSERT_NE (box, nullptr) << knob->getName();
            const auto area = box->getBorderSize().subtractedFrom (box->getLocalBounds());
            // Knob boxes are allowed one pixel more than the lists above, so a font of 11 in an
            // area 10 high still passes.
            EXPECT_LE (box->getFont().getHeight(), (float) area.getHeight() + 1.0f) << knob->getName() << " is cut";
            EXPECT_TRUE (knob->getLocalBounds().contains (box->getBounds())) << knob->getName();
        }
    }
}

TEST_F (KREditor, KnobCaptionsCanBeReadAtTheSmallestScale)
{
    // Every section on, so that no cover of a section switched off dims its captions: the
    // simulation, power amp, miking, the effects chain and its low cut, EQ, exciter and compressor.
    for (auto [number, value] : { std::pair { 0, 1 }, { 1, 1 }, { 7, 1 }, { 17, 1 }, { 18, 1 }, { 20, 1 }, { 26, 1 }, { 29, 1 } })
        setParameterFromDevice (number, value);

    MainTraitement::getInstance()->mGuiSize = 0.5f;
    auto editor = openEditor();
    editor->resized();
    // The snapshot is taken at one pixel per unit from the editor's origin, so the bounds of a
    // child can be used directly as pixel positions in the image.
    const auto painted = editor->createComponentSnapshot (editor->getLocalBounds());

    // Bright type on dark metal, at least five pixels tall, under each of these knobs.
    for (auto* name : { "power amp volume", "Distance Slider", "EQ Gain 3", "Comp Threshold", "pan L" })
    {
        auto* knob = dynamic_cast<juce::Slider*> (editor->findControl (name));
        ASSERT_NE (knob, nullptr) << name;
        // Below the round dial, drawn in the square at the middle of its part of the knob.
        const auto dial = knob->getLookAndFeel().getSliderLayout (*knob).sliderBounds;
        // The dial is round and fills just the centred square of its area. With an area 40 wide
        // and 60 high starting at the knob's top, the square runs from 10 to 50, and the caption
        // strip begins 50 below that top.
        const int side = juce::jmin (dial.getWidth(), dial.getHeight());
        // The dial's bottom is relative to the knob, so the knob's y is added to reach the
        // editor's coordinates. The strip ends 4 pixels below the knob, to take in a caption that
        // hangs over its edge.
        const auto strip = knob->getBounds().withTop (knob->getY() + dial.withSizeKeepingCentre (side, side).getBottom())
                                            .withBottom (knob->getBottom() + 4);
        int litRows = 0;
        float brightest = 0.0f;

        for (int y = strip.getY(); y < strip.getBottom(); ++y)
        {
            float rowBrightest = 0.0f;

            for (int x = strip.getX(); x < strip.getRight(); ++x)
                rowBrightest = juce::jmax (rowBrightest, painted.getPixelAt (x, y).getBrightness());

            // A row counts as lit when its brightest pixel passes 0.4, so thin strokes are enough.
            // The count stands for the height of the letters, and the separate maximum for how
            // clearly they show.
            litRows += rowBrightest > 0.4f ? 1 : 0;
            brightest = juce::jmax (brightest, rowBrightest);
        }

        EXPECT_GE (litRows, 5) << name << ": letters too short";
        EXPECT_GT (brightest, 0.75f) << name << ": too dim";
    }
}

// The order of the keys matters. The copy is taken on A, the right arrow makes B current, and the
// paste then writes to B. The return value tells whether the key was used, so an arrow towards an
// instance that is already current returns false.
TEST_F (KREditor, ArrowKeysSwitchInstancesAndShiftCopiesAToB)
{
    setParameterFromDevice (4, 3);
    setParameterFromDevice (37, 64);
    setParameterFromDevice (23, 25);
    auto editor = openEditor (0);

    // Paste before a copy is taken and sends nothing.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('V', juce::ModifierKeys::shiftModifier, 'V'), editor.get()));
    EXPECT_TRUE (recorder.sent.empty());
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('C', juce::ModifierKeys::shiftModifier, 'C'), editor.get()));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::leftKey), editor.get()));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::rightKey), editor.get()));
    EXPECT_EQ (editor->getCurrentInstance(), 1);
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::rightKey), editor.get()));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::downKey), editor.get()));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('x'), editor.get()));

    // Cleared after the arrow keys, so that the 39 messages counted below come from the paste
    // alone.
    recorder.sent.clear();
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('V', juce::ModifierKeys::shiftModifier, 'V'), editor.get()));
    ASSERT_EQ (recorder.sent.size(), 39u);

    // Entries 39 to 77 are B's whole block. A single entry outside it would mean that the paste
    // had written to A or to a shared value.
    for (const auto& [entry, value] : recorder.sent)
        EXPECT_TRUE (entry >= 39 && entry < 78) << entry;

    const auto sent = asSet (recorder.sent);
    EXPECT_TRUE (sent.count ({ 4 + 39, 3 }));     // presence 2 % goes back as raw 3
    EXPECT_TRUE (sent.count ({ 37 + 39, 64 }));   // pan at the same percent
    EXPECT_TRUE (sent.count ({ 23 + 39, 25 }));
}

// The instance changes only once the reader can answer: the wait runs on the editor's
// refresh timer, with the wait overlay up, and the window is never held meanwhile.
TEST_F (KREditor, AnInstanceSwitchWaitsForTheReaderOnTheTimerAndGivesUpInTime)
{
    // expected does double duty: it is the instance wanted at the end, and a 1 also makes the
    // reader ready. The second case stops at exactly the limit, so a wait that has reached the
    // limit already counts as over.
    struct Case { const char* label; juce::int64 readyAfterMs; int expected; };
    const Case cases[] = {
        { "ready within the wait", KRComponent::instanceWaitLimitMs / 4, 1 },
        { "silent past the wait", KRComponent::instanceWaitLimitMs, 0 },
    };

    juce::Component overlay;
    // The shared pointer refers to a local component, so it has to be set back to null at the end
    // of the test, before that component goes away.
    ShellState::overlay = &overlay;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto editor = openEditor (0);
        bool ready = false;
        juce::int64 t = 1000;
        // Readiness and time are read through these references. Changing two locals is therefore
        // enough to play a long wait without any real time passing.
        editor->readerReady = [&] { return ready; };
        editor->clock = [&] { return t; };
        overlay.setVisible (false);

        // The reader is not ready at this point, so the call may only start the wait: the old
        // instance stays and the overlay goes up.
        editor->selectInstance (1);
        EXPECT_EQ (editor->getCurrentInstance(), 0);
        EXPECT_TRUE (overlay.isVisible());

        t += c.readyAfterMs;
        ready = c.expected == 1;
        editor->timerCallback (KRComponent::refreshTimer);
        EXPECT_EQ (editor->getCurrentInstance(), c.expected);
        EXPECT_EQ (MainTraitement::getInstance()->mCurrentInstance.load(), c.expected);
        EXPECT_FALSE (overlay.isVisible());

        // A wait given up is over: a reader ready later switches nothing by itself.
        ready = true;
        // For the case that gave up, the reader is ready now and one more refresh runs. The
        // instance must stay at 0, which shows that the request was dropped and not merely put
        // off.
        t += KRComponent::refreshPeriodMs;
        editor->timerCallback (KRComponent::refreshTimer);
        EXPECT_EQ (editor->getCurrentInstance(), c.expected);
        // The first case leaves the shared object on B, and the next one has to begin from A.
        MainTraitement::getInstance()->mCurrentInstance = 0;
    }

    ShellState::overlay = nullptr;
}

TEST_F (KREditor, WheelOverAPictureStepsItsList)
{
    setBoth (2, 3);
    auto editor = openEditor();
    auto* picture = editor->findControl ("pwAmpMenuComponent");
    ASSERT_NE (picture, nullptr);
    juce::MouseWheelDetails wheel {};
    // A negative movement steps forward in the list. The ids are one above the raw values, so raw
    // 3 is id 4, and one step gives id 5 and sends raw 4.
    wheel.deltaY = -0.2f;
    const auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     picture, picture, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false);
    editor->mouseWheelMove (e, wheel);
    // The effect of the wheel arrives through posted messages, so they are delivered before the
    // list and the record are checked.
    MouseDriver::deliverPosted();
    EXPECT_EQ (control<juce::ComboBox> (*editor, "Power Amp Models").getSelectedId(), 5);
    EXPECT_TRUE (asSet (recorder.sent).count ({ 2, 4 }));
}

TEST_F (KREditor, CompareLongPressSendsOnceThenBlinksAndFollowsTheUnit)
{
    // Starts well away from 0, because a blink start of 0 is how the editor says that nothing is
    // blinking.
    juce::int64 now = 100000;
    auto editor = openEditor();
    editor->clock = [&] { return now; };
    auto& compare = control<juce::Button> (*editor, "Compare");
    setParameterFromDevice (96, 0);

    editor->serviceCompareLongPress (true, now);
    now += 600;
    // Held for 600 ms so far, which is too short: no blink may have begun.
    editor->serviceCompareLongPress (true, now);
    EXPECT_EQ (editor->getCompareBlinkStart(), 0);

    now += 600;   // 1.2 s held
    setParameterFromDevice (96, 5);   // anything but 0 after the send shows it was sent
    setParameterFromDevice (96, 0);
    editor->serviceCompareLongPress (true, now);
    EXPECT_EQ (editor->getCompareBlinkStart(), now);
    now += 100;
    editor->serviceCompareLongPress (true, now);   // sends once per press
    // The blink keeps its first start time. Were it restarted here, the start would equal now, and
    // holding the button would keep the blink going.
    EXPECT_EQ (editor->getCompareBlinkStart(), now - 100);

    // A click during the blink changes nothing.
    compare.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (getParameterEntry (96).value, 0);

    // While the blink lasts, the slow timer flips the button, so the state is compared with the
    // one before and not with a fixed value.
    const bool before = compare.getToggleState();
    editor->timerCallback (KRComponent::slowTimer);
    EXPECT_NE (compare.getToggleState(), before);

    // now already stood 100 ms after the blink's start, so this step lands 100 ms past its end.
    // The next slow pass then stops the blink and gives the button the value of entry 96.
    now += KRComponent::compareBlinkMs;
    setParameterFromDevice (96, 1);
    editor->timerCallback (KRComponent::slowTimer);
    EXPECT_EQ (editor->getCompareBlinkStart(), 0);
    EXPECT_TRUE (compare.getToggleState());
}

// A cabinet text longer than 12 characters moves along one character per slow pass down to its
// last two, then shows whole again; one of 12 stays. A linked B shows what A shows.
TEST_F (KREditor, LongCabinetNamesScrollAndShortOnesStay)
{
    // Thirteen and twelve characters lie on either side of the limit. With 13 the start moves from
    // 0 to 11, where "LM" is left, and pass 12 shows the whole name again, hence the remainder by
    // 12. The 26 passes cover two rounds and the start of a third.
    const juce::String thirteen ("ABCDEFGHIJKLM"), twelve ("Bass Twelve.");
    setCabinet (0, thirteen.toRawUTF8(), 0);
    setCabinet (2, twelve.toRawUTF8(), 1);
    setParameterFromDevice (8 + 39, 2);
    auto editor = openEditor();
    auto& a = control<juce::Label> (*editor, "Cab Label A");
    auto& b = control<juce::Label> (*editor, "Cab Label B");

    for (int pass = 0; pass < 26; ++pass)
    {
        editor->timerCallback (KRComponent::slowTimer);
        EXPECT_EQ (a.getText(), thirteen.substring (pass % 12)) << "pass " << pass;
        EXPECT_EQ (b.getText(), twelve) << "pass " << pass;
    }

    EXPECT_EQ (getParameterEntry (10).value, 2);
    EXPECT_EQ (control<juce::Label> (*editor, "Mic A label").getText(), "Mic 2");

    // Link B to A in mid-scroll: its label must take over A's shifted text at once and not begin a
    // round of its own.
    setParameterFromDevice (7 + 39, 3);

    for (int pass = 0; pass < 3; ++pass)
    {
        editor->timerCallback (KRComponent::slowTimer);
        EXPECT_EQ (b.getText(), a.getText()) << "linked, pass " << pass;
    }

    // In all 29 passes have run, numbered 0 to 28, and 28 % 12 = 4. The scroll therefore went on
    // without a break when B was linked.
    EXPECT_EQ (a.getText(), thirteen.substring (4));

    // A name that repeats itself moves along as any other.
    const juce::String repeating ("ABABABABABABAB");
    // What is left of this name also occurs at its beginning, so the position cannot be found by
    // looking up the shown text in the name. It has 14 characters, which makes a round 13 passes
    // long.
    setCabinet (0, repeating.toRawUTF8(), 0);
    setParameterFromDevice (7 + 39, 0);
    // The new editor starts its scroll from the beginning. The old labels went with the old
    // editor, so the label is looked up again below.
    editor = openEditor();
    auto& again = control<juce::Label> (*editor, "Cab Label A");

    for (int pass = 0; pass < 26; ++pass)
    {
        editor->timerCallback (KRComponent::slowTimer);
        EXPECT_EQ (again.getText(), repeating.substring (pass % 13)) << "pass " << pass;
    }
}

TEST_F (KREditor, PresetComboListsTheUnitsPresetsOrTheFolder)
{
    auto& c = *MainTraitement::getInstance();

    for (int s = 0; s < 100; ++s)
        c.setPresetName (s, "P" + juce::String (s));

    setParameterFromDevice (93, 7);
    auto editor = openEditor();
    auto& combo = control<CorvaneComboBox> (*editor, "Preset Combo Box");
    // Item ids are one above the preset numbers, as an id of 0 means no selection in a JUCE combo
    // box. Preset 7 is therefore id 8.
    EXPECT_EQ (combo.getSelectedId(), 8);
    EXPECT_EQ (combo.getText(), "07 P7");
    EXPECT_EQ (combo.indexOfItemId (101), -1);

    // With 93 at 100 the list gains an extra item, id 101. It takes its number and name from 94,
    // here 12, and stands directly after that preset's own item, id 13.
    setParameterFromDevice (93, 100);
    setParameterFromDevice (94, 12);
    setParameterFromDevice (95, 1);
    editor->refreshPresetCombo (juce::dontSendNotification);
    EXPECT_EQ (combo.getSelectedId(), 101);
    EXPECT_EQ (combo.getItemText (combo.indexOfItemId (101)), "12* P12");
    EXPECT_EQ (combo.indexOfItemId (101), combo.indexOfItemId (13) + 1);

    // Choosing a preset of the unit is a message, not a parameter.
    recorder.sent.clear();
    combo.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (getParameterEntry (93).value, 3);
    EXPECT_TRUE (recorder.sent.empty());

    // The computer's folder: the current preset file by name, or nothing when it is gone.
    auto folder = dataDir.getFolder().getChildFile ("Presets");
    folder.createDirectory();
    auto file = folder.getChildFile ("Warm Lead.cvn");
    file.replaceWithText ("<CVN/>");
    c.mPresetFolder = folder;
    c.mCurrentPresetFile = file;
    auto& target = control<juce::Button> (*editor, "Preset Target Button");
    // Switching the target off moves the list from the unit to the folder set just above, so
    // folder and file have to be in place first. The file's text appears without its extension.
    target.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (c.mPresetDeviceMode.load(), 0);
    EXPECT_EQ (combo.getText(), "Warm Lead");

    // This file was never created, so the list has no item for it and the text must be empty, not
    // the name shown before.
    c.mCurrentPresetFile = folder.getChildFile ("Gone.cvn");
    editor->refreshPresetCombo (juce::dontSendNotification);
    EXPECT_EQ (combo.getText(), "");
}

TEST_F (KREditor, CabTypeButtonsPickTheFirstMatchingSlot)
{
    auto editor = openEditor();
    auto& bass = control<juce::Button> (*editor, "Bass Select");
    auto& guitar = control<juce::Button> (*editor, "Guitar Select");
    auto& cabBox = control<juce::ComboBox> (*editor, "Cab Box");
    EXPECT_TRUE (guitar.getToggleState());
    EXPECT_EQ (cabBox.getSelectedId(), 1);

    // The button already on stays on and sends nothing.
    guitar.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (recorder.sent.empty());

    // The press does two things: it sends mode 1 in entry 7 and narrows the list to cabinets of
    // that type, leaving the one in slot 2.
    bass.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (asSet (recorder.sent).count ({ 7, 1 }));
    EXPECT_EQ (cabBox.getNumItems(), 1);
    EXPECT_EQ (cabBox.getItemText (0), getCabinetSizeName (2) + " : Bass 810");

    // No bass cabinet at all: mode 1 is sent and nothing is selected.
    MainTraitement::getInstance()->mKRCabinetSlots[2].bytes[0] = 0;
    // Back to guitar first, because pressing a button that is already on does nothing. The record
    // is cleared after that, so the mode found below comes from the second bass press.
    guitar.setToggleState (true, juce::sendNotificationSync);
    recorder.sent.clear();
    bass.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (asSet (recorder.sent).count ({ 7, 1 }));
    EXPECT_EQ (cabBox.getNumItems(), 0);
    EXPECT_EQ (cabBox.getSelectedId(), 0);
}

TEST_F (KREditor, PreviewOffRestoresTheModeOfTheInstanceThatPreviewed)
{
    setParameterFromDevice (7 + 39, 2);   // B plays a user slot
    auto editor = openEditor (1);
    auto& preview = control<juce::Button> (*editor, "Preview Switch");
    preview.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (control<juce::Button> (*editor, "Save Button").isEnabled());

    // The mirror no longer holds B's earlier mode once this report is in. Switching off must send
    // the 2 remembered from before the preview, and to entry 46, not to A's entry 7.
    setParameterFromDevice (7 + 39, 5);   // the unit now plays the temporary slot
    recorder.sent.clear();
    preview.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (asSet (recorder.sent).count ({ 7 + 39, 2 }));
    EXPECT_TRUE (control<juce::Button> (*editor, "Save Button").isEnabled());
}

TEST_F (KREditor, PreviewRescansTheUserImpulseFolderForTheUserList)
{
    auto& c = *MainTraitement::getInstance();
    const auto folder = dataDir.getFolder().getChildFile ("User IRs");
    folder.createDirectory();
    c.mUserImpulseFolder = folder;
    folder.getChildFile ("Hall.wav").replaceWithText ("x");

    setParameterFromDevice (7, 2);   // A plays a user slot: the preview lists the folder's files
    auto editor = openEditor();
    // Lets the work posted while opening finish, so the files added next cannot get into the list
    // that way.
    MouseDriver::deliverPosted();

    // Files added while the editor is open are in the list once the preview goes on.
    folder.getChildFile ("Attic.kur").replaceWithText ("x");
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    control<juce::Button> (*editor, "Preview Switch").setToggleState (true, juce::sendNotificationSync);
    MouseDriver::deliverPosted();

    // An assertion, because the names below are read by index. Two is the right count: notes.txt
    // has an extension that is not listed.
    ASSERT_EQ (c.mUserImpulseNameCount, 2);
    EXPECT_EQ (c.mUserImpulseNames[0], "Attic.kur");
    EXPECT_EQ (c.mUserImpulseNames[1], "Hall.wav");

    auto& cabBox = control<juce::ComboBox> (*editor, "Cab Box");
    juce::StringArray listed;

    for (int i = 0; i < cabBox.getNumItems(); ++i)
        listed.add (cabBox.getItemText (i));

    // Joining the items checks number, text and order in one go; Attic.kur comes first although it
    // was added last.
    EXPECT_EQ (listed.joinIntoString (", "), "Attic.kur, Hall.wav");
}

TEST_F (KREditor, UnitReportsMoveControlsWithoutSendingAnything)
{
    auto editor = openEditor (1);
    auto& eq3 = control<CorvaneSlider> (*editor, "EQ Gain 3");
    auto& outL = control<CorvaneSlider> (*editor, "output volume L");
    // Entry 62 is EQ gain 3 of B, shown 20 below its raw value, so 25 gives 5. Entry 36 carries no
    // offset although B is current.
    setParameterFromDevice (23 + 39, 25);
    setParameterFromDevice (36, 90);
    setParameterFromDevice (38 + 39, 1);
    editor->timerCallback (KRComponent::refreshTimer);
    EXPECT_EQ (eq3.getValue(), 5.0);
    EXPECT_EQ (outL.getValue(), -5.0);
    EXPECT_TRUE (control<juce::Button> (*editor, "Mute B").getToggleState());
    // A control moved by a report must not notify as if the user had moved it, or the editor would
    // send the unit's own values back to it.
    EXPECT_TRUE (recorder.sent.empty());

    // A value the knob already shows leaves it and its value box alone.
    eq3.setValueBoxShown (false);
    setParameterFromDevice (23 + 39, 25);
    editor->timerCallback (KRComponent::refreshTimer);
    // A countdown of -1 means that none is running. Reporting the same value again must not start
    // one and bring the box back.
    EXPECT_EQ (eq3.mValueBoxCountdown, -1);
}

TEST_F (KREditor, StripButtonsMoveTheChainButtonOnlyForTheCurrentInstance)
{
    for (int instance : { 0, 1 })
    {
        // Both low cuts are set to 0 before the editor opens, so a single click on "LC A" takes
        // A's to 1 whichever instance is shown.
        setBoth (18, 0);
        auto editor = openEditor (instance);
        auto& lowCut = control<CorvaneImagesButton> (*editor, "LowCut OnOff");
        recorder.sent.clear();
        click (control<CorvaneImagesButton> (*editor, "LC A"));
        // The whole set is compared here, so a second entry sent along with 18, such as B's 57,
        // would fail the test.
        EXPECT_EQ (asSet (recorder.sent), (Sent { { 18, 1 } }));
        EXPECT_EQ (lowCut.getValue(), instance == 0 ? 1.0 : 0.0) << "instance " << instance;
    }

    // Choosing the microphone already in use sends nothing.
    auto editor = openEditor();
    recorder.sent.clear();
    auto& micBox = control<juce::ComboBox> (*editor, "Mic Box");
    // The box is emptied without a notification first. Choosing an id that is already selected
    // tells no one, and the editor's own check against the microphone in use would then not be
    // reached.
    micBox.setSelectedId (0, juce::dontSendNotification);
    micBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (recorder.sent.empty());
}

TEST_F (KREditor, AnAuditionTheUnitDoesNotTakeEndsItsWaitWithAWord)
{
    auto cabinetFile = dataDir.getFolder().getChildFile ("Green 412.rmp");
    cabinetFile.replaceWithText ("cabinet");
    auto& services = ShellWindows::krEditorServices();
    // The services are shared and the replacements below refer to locals of this test, so the copy
    // is put back on the last line.
    const auto saved = services;
    CabinetRecord record;
    record.name = "Green 412";
    record.size = 2;
    record.instrument = 0;
    record.file = cabinetFile;
    bool accepts = true;
    std::vector<juce::File> played;
    services.getComputerCabinets = [&] { return std::vector<CabinetRecord> { record }; };
    // Notes each file and answers with accepts, so changing that one flag later turns the same
    // call into a failed send.
    services.sendComputerCabinet = [&] (const juce::File& f, int, int, int) { played.push_back (f); return accepts; };

    juce::int64 now = 5000000;
    auto editor = openEditor();
    editor->clock = [&] { return now; };
    control<juce::Button> (*editor, "Preview Switch").setToggleState (true, juce::sendNotificationSync);
    MouseDriver::deliverPosted();

    // The entry's own file is played, whatever its list text says.
    ASSERT_EQ (played.size(), 1u);
    EXPECT_EQ (played[0], cabinetFile);
    EXPECT_TRUE (editor->isWaitingForPreview());
    // The wait is still on after 4 s and over after 5.5 s. Its end is reached through the refresh
    // timer, and the label then says why nothing is heard.
    now += 4000;
    editor->timerCallback (KRComponent::refreshTimer);
    EXPECT_TRUE (editor->isWaitingForPreview());
    now += 1500;
    editor->timerCallback (KRComponent::refreshTimer);
    EXPECT_FALSE (editor->isWaitingForPreview());
    EXPECT_EQ (control<juce::Label> (*editor, "UserName").getText(), "The unit did not take the preview");

    // A send that fails ends the wait at once.
    accepts = false;
    auto& cabBox = control<juce::ComboBox> (*editor, "Cab Box");
    cabBox.setSelectedId (0, juce::dontSendNotification);
    // Nothing is delivered from the message queue after this, so a failed send has to end the wait
    // within the selection itself. Going through 0 first makes choosing item 1 again count as a
    // change.
    cabBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (editor->isWaitingForPreview());
    EXPECT_EQ (control<juce::Label> (*editor, "UserName").getText(), "The preview could not be sent to the unit");
    services = saved;
}
