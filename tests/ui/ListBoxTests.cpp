/*
 * Checks how a list box of named rows handles drags, painting, selection, tooltips and info
 * buttons. The drag tests share two lists: a helper turns the source's selection into a drag
 * description and calls the target's drag callbacks directly, without a mouse, and the tests then
 * read the target's public fields. The painting tests render one row into an image and look at its
 * pixels. Rows go straight into the list's array, so updateContent has to follow before selection
 * or row components are used. The look and feel's scale is shared state, so tests that change it
 * do so through a guard object.
 */
#include "DialogTestSupport.h"
#include "support/RunUntil.h"

#include "ui/CorvaneListBox.h"
#include "ui/CorvaneInfoBubbleComp.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/UiScale.h"

namespace
{
    /** The scale the lists are drawn at (no controller here: the look and feel's), for one test. */
    struct ScopedUiScale
    {
        // The old scale is saved in the initialiser, before the body overwrites it.
        explicit ScopedUiScale (float scale) : before (CorvaneLookAndFeel::getInstance().uiScale)
        {
            CorvaneLookAndFeel::getInstance().uiScale = scale;
        }

        // Restoring in the destructor also covers a test that returns early from a failed ASSERT.
        ~ScopedUiScale() { CorvaneLookAndFeel::getInstance().uiScale = before; }

        const float before;
    };

    // The drag positions below are computed from this height, so both lists must be set to it.
    constexpr int rowHeight = 22;

    ListBoxItem row (const juce::String& name, int kind = 0)
    {
        ListBoxItem item;
        item.name = name;
        item.kind = kind;
        return item;
    }

    // Appends to the rows already there; updateContent then makes the list box count them, without
    // which they could not be selected.
    void fill (CorvaneListBox& list, const juce::StringArray& names)
    {
        for (const auto& name : names)
            list.mRows.add (row (name));

        list.updateContent();
    }

    /** A computer-side list and a unit-side list of numbered slots side by side. */
    class ListDragTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            parent.setSize (900, 400);
            computer.setBounds (0, 0, 420, 300);
            unit.setBounds (440, 0, 420, 300);
            parent.addAndMakeVisible (computer);
            parent.addAndMakeVisible (unit);
            // Without multiple selection, selectRangeOfRows would select just one row of the
            // range.
            computer.setMultipleSelectionEnabled (true);
            unit.setMultipleSelectionEnabled (true);
            unit.setNumSlots (50);
            computer.setRowHeight (rowHeight);
            unit.setRowHeight (rowHeight);

            fill (computer, { "Alpha", "Bravo", "Charlie", "Delta" });
            fill (unit, { "Slot A", "Slot B", "Slot C", "Slot D", "Slot E", "Slot F" });
        }

        /** Drags the source list's selection onto the target list at y, and drops it. */
        void drag (CorvaneListBox& source, CorvaneListBox& target, int y, bool drop = true)
        {
            // Collects the selection as half-open ranges: selected row 2 is added as { 2, 3 }.
            juce::SparseSet<int> selected;

            for (int i = 0; i < source.getNumSelectedRows(); ++i)
                selected.addRange ({ source.getSelectedRow (i), source.getSelectedRow (i) + 1 });

            // The position is in the target's own coordinates, so y alone decides which row or gap
            // is hit.
            const juce::DragAndDropTarget::SourceDetails details (source.getDragSourceDescription (selected), &source,
                                                                  { 50, y });
            target.itemDragEnter (details);
            target.itemDragMove (details);

            // With drop false the target stays in its hovering state, so a test can look at the
            // marks or end the drag another way.
            if (drop)
                target.itemDropped (details);
        }

        // A point well inside the row, which means dropping onto it: row 3 gives 66 + 11 - 2 = 75,
        // nine pixels below the row's top.
        static int middleOf (int rowNumber) { return rowNumber * rowHeight + rowHeight / 2 - 2; }
        // A point two pixels below the row's top edge, close enough to count as the gap: row 2
        // gives 44 + 2 = 46.
        static int gapAbove (int rowNumber) { return rowNumber * rowHeight + 2; }

        juce::Component parent;
        CorvaneListBox computer { false, false, false, false, -1 };
        CorvaneListBox unit { true, true, true, false, -1 };
    };

    // Paints a single unselected row off screen. The y given is measured from the top of that row,
    // not of the list, so 1 hits a line drawn along the row's upper edge.
    juce::Colour pixelOfRow (CorvaneListBox& list, int rowNumber, int x, int y)
    {
        juce::Image image (juce::Image::ARGB, list.getWidth(), rowHeight, true);
        juce::Graphics g (image);
        list.paintListBoxItem (rowNumber, g, list.getWidth(), rowHeight, false);
        return image.getPixelAt (x, y);
    }
}

TEST_F (ListDragTest, DropFromAnotherListDeliversTheDraggedRowsAndTheirTarget)
{
    computer.selectRangeOfRows (1, 2);
    drag (computer, unit, middleOf (3));

    ASSERT_TRUE (unit.mDropped);
    EXPECT_EQ (unit.mDropRow, 3);
    EXPECT_FALSE (unit.mInsertMode);
    EXPECT_FALSE (unit.mMovedWithinList);
    // Two dragged rows dropped on row 3 take up rows 3 and 4, one target for each dragged row.
    EXPECT_EQ (unit.mTargetRows.size(), 2);
    EXPECT_TRUE (unit.mTargetRows.contains (3) && unit.mTargetRows.contains (4));

    const auto delivered = computer.getSelectedElements();
    ASSERT_EQ (delivered.size(), 2);
    EXPECT_EQ (delivered[0].name, "Bravo");
    EXPECT_EQ (delivered[1].name, "Charlie");
}

TEST_F (ListDragTest, DropOnTheGapAboveARowInserts)
{
    computer.selectRangeOfRows (0, 0);
    drag (computer, unit, gapAbove (2));

    EXPECT_TRUE (unit.mDropped);
    EXPECT_EQ (unit.mDropRow, 2);
    EXPECT_TRUE (unit.mInsertMode);
}

TEST_F (ListDragTest, SingleRowOntoTheGapBelowItselfIsNoDrop)
{
    // Row 1 already ends at the gap above row 2, so moving it there would change nothing and the
    // list must not report a drop.
    unit.selectRow (1);
    drag (unit, unit, gapAbove (2));

    EXPECT_FALSE (unit.mDropped);
}

TEST_F (ListDragTest, DropPointInsideTheDraggedBlockHasNoTarget)
{
    unit.selectRangeOfRows (1, 3);
    // The pointer is at y 53, inside row 2, while rows 1 to 3 are being dragged: a block cannot
    // land on itself.
    drag (unit, unit, middleOf (2), false);

    EXPECT_EQ (unit.mDropRow, -1);
    EXPECT_TRUE (unit.mTargetRows.isEmpty());
}

TEST_F (ListDragTest, OtherListsSelectionDoesNotSwallowAnIncomingDrop)
{
    // Row 1 selected here would make this gap a move to nowhere if the rows were the unit's own.
    // The dragged row comes from the other list, so that rule must not apply.
    unit.selectRow (1);
    computer.selectRow (0);
    drag (computer, unit, gapAbove (2));

    EXPECT_TRUE (unit.mDropped);
}

TEST_F (ListDragTest, DropBeforeALeadingHeaderLandsOnRowZeroInInsertMode)
{
    unit.mRows.insert (0, row ("Bank 1", ListBoxItem::kindSectionHeader));
    unit.updateContent();
    computer.selectRow (0);

    // A y of -5 lies above the first row; it counts as the gap before row 0 even though that row
    // is a header.
    drag (computer, unit, -5);

    EXPECT_TRUE (unit.mDropped);
    EXPECT_EQ (unit.mDropRow, 0);
    EXPECT_TRUE (unit.mInsertMode);
}

TEST_F (ListDragTest, InsertionLineIsRedWhenTheUnitIsFullAndGreenWithinTheList)
{
    const juce::Colour red (0xffcd5c5c), green (0xff90ee90);
    unit.setNumSlots (7);
    // Two incoming rows with 6 of 7 slots used would need 8, so the line is red; with 4 used they
    // need 6 and it is green.
    unit.mUsedSlots = 6;
    computer.selectRangeOfRows (0, 1);

    drag (computer, unit, gapAbove (2), false);
    EXPECT_EQ (pixelOfRow (unit, 2, 200, 1), red);

    unit.mUsedSlots = 4;
    drag (computer, unit, gapAbove (2), false);
    EXPECT_EQ (pixelOfRow (unit, 2, 200, 1), green);

    // Every slot is used, yet moving a row within the list needs no further one, so the line stays
    // green.
    unit.mUsedSlots = 7;
    unit.selectRow (4);
    drag (unit, unit, gapAbove (2), false);
    EXPECT_EQ (pixelOfRow (unit, 2, 200, 1), green);
}

TEST_F (ListDragTest, ExitForgetsTheDrag)
{
    computer.selectRow (0);
    drag (computer, unit, middleOf (1), false);
    // Leaving the list must clear both the drop row and the marked target rows, and must not count
    // as a drop.
    unit.itemDragExit ({ {}, &computer, { 0, 0 } });

    EXPECT_EQ (unit.mDropRow, -1);
    EXPECT_TRUE (unit.mTargetRows.isEmpty());
    EXPECT_FALSE (unit.mDropped);
}

// A drag of the list's own rows that the toolkit ends without a drop or an exit: the list
// soon shows nothing of it, whichever screen holds it.
TEST_F (ListDragTest, OwnRowsDragEndedWithoutADropOrExitLeavesNothingMarked)
{
    unit.selectRow (4);
    drag (unit, unit, gapAbove (2), false);
    ASSERT_EQ (unit.mDropRow, 2);
    ASSERT_TRUE (unit.mInsertMode);

    // Nothing calls the list any more, so it has to notice the end of the drag by itself; the test
    // waits until the drop row is cleared, then checks the remaining drag fields.
    EXPECT_TRUE (runUntil ([&] { return unit.mDropRow == -1; }, 5000));
    EXPECT_FALSE (unit.mInsertMode);
    EXPECT_FALSE (unit.mDragOver);
    EXPECT_FALSE (unit.mDragFromSelf);
    EXPECT_TRUE (unit.mTargetRows.isEmpty());
    EXPECT_FALSE (unit.mDropped);
}

TEST (CorvaneListBox, LongSlotNamesStopBeforeTheNextColumn)
{
    // The memory manager's unit list: 440 x 26 at full scale.
    constexpr int width = 440, height = 26;
    // Sixty wide letters cannot fit before either column, so the name has to be cut short.
    const auto longName = juce::String::repeatedString ("W", 60);

    struct Case { const char* what; int kind; int iconIndex; float nextColumn; };
    const Case cases[] = {
        { "cabinet row, before its category", 0, 0, 0.6f },
        { "unit preset, before its type", ListBoxItem::kindUnitPreset, -1, 0.65f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CorvaneListBox list (true, true, true, false, 50);
        list.setBounds (0, 0, width, 200);
        auto item = row (longName, c.kind);
        item.iconIndex = c.iconIndex;
        list.mRows.add (item);

        // The image starts out black, so the check for no dark pixels also relies on the row
        // painting a light background across its width.
        juce::Image image (juce::Image::RGB, width, height, true);
        {
            juce::Graphics g (image);
            list.paintListBoxItem (0, g, width, height, false);
        }

        // Dark pixels between the row line at the top and the bottom edge, in columns [x0, x1).
        auto inkIn = [&] (int x0, int x1)
        {
            int ink = 0;

            for (int y = 2; y < height - 1; ++y)
                for (int x = x0; x < x1; ++x)
                    ink += image.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;

            return ink;
        };

        // The next column starts at 264 pixels for 0.6 and at 286 for 0.65. The first count skips
        // the left 52 pixels, so dark pixels there cannot pass for the name; the second starts two
        // pixels early, so the name must stop short of the column.
        const auto columnX = (int) (c.nextColumn * (float) width);
        EXPECT_GT (inkIn (2 * height, columnX), 0) << "the name is drawn";
        EXPECT_EQ (inkIn (columnX - 2, width), 0) << "the name runs into the next column";
    }
}

TEST (CorvaneListBox, HeadersAreNeverDraggedOrSelectedElements)
{
    CorvaneListBox list (true, true, true, false, 50);
    list.mRows.add (row ("Bank 1", ListBoxItem::kindSectionHeader));
    list.mRows.add (row ("One"));
    list.mRows.add (row ("Two"));
    list.updateContent();
    list.setMultipleSelectionEnabled (true);
    list.selectRangeOfRows (0, 2);

    juce::SparseSet<int> rows;
    // The range covers rows 0 to 2, header included; the description must name just 1 and 2.
    rows.addRange ({ 0, 3 });
    EXPECT_EQ (list.getDragSourceDescription (rows).toString(), "1 2");
    EXPECT_EQ (list.getSelectedElements().size(), 2);
}

TEST (CorvaneListBox, LongNamesHaveATooltip)
{
    CorvaneListBox list (false, false, false, false, -1);
    list.mRows.add (row (juce::String::repeatedString ("x", 41)));
    // Forty characters is the longest name without a tooltip; row 7 below does not exist and must
    // give an empty text.
    list.mRows.add (row (juce::String::repeatedString ("x", 40)));

    EXPECT_TRUE (list.getTooltipForRow (0).isNotEmpty());
    EXPECT_TRUE (list.getTooltipForRow (1).isEmpty());
    EXPECT_TRUE (list.getTooltipForRow (7).isEmpty());
}

TEST (CorvaneListBox, InfoButtonsMoveRightWithoutAScrollBarAndTheBubbleIsOwned)
{
    // Declared first and so destroyed last: the scale is put back after the list is gone.
    const ScopedUiScale fullSize (1.0f);
    juce::Component parent;
    parent.setSize (600, 500);
    CorvaneListBox list (false, false, false, false, -1);
    list.mInfoButtons = true;
    parent.addAndMakeVisible (list);
    list.setBounds (0, 0, 450, 400);

    // Refills the list and returns the x of the first row's info button, its component's first
    // child, or -1 if that row has no component.
    auto infoButtonX = [&list] (int numRows)
    {
        list.mRows.clear();

        for (int i = 0; i < numRows; ++i)
            list.mRows.add (row ("Row " + juce::String (i)));

        list.updateContent();
        auto* lineElement = list.getComponentForRowNumber (0);
        return lineElement != nullptr ? lineElement->getChildComponent (0)->getX() : -1;
    };

    const auto thickness = list.getViewport()->getScrollBarThickness();
    // Fourteen rows fit into the 400 pixels without a scroll bar, and the button moves right by
    // the bar's width; the fifteenth brings the bar and the button moves back.
    EXPECT_EQ (infoButtonX (14), CorvaneListBox::infoButtonX + thickness);
    EXPECT_EQ (infoButtonX (15), CorvaneListBox::infoButtonX);

    auto* button = list.getComponentForRowNumber (0)->getChildComponent (0);
    list.buttonClicked (dynamic_cast<juce::Button*> (button));
    // The second click must replace the first bubble, not add another beside it.
    list.buttonClicked (dynamic_cast<juce::Button*> (button));
    ASSERT_NE (list.mInfoBubble, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 2); // the list and only the newest bubble

    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, button, button, juce::Time::getCurrentTime(), {},
                                         juce::Time::getCurrentTime(), 0, false);
    // The event names the button as its component, as when the pointer leaves it; the list must
    // then delete the bubble, which also takes it out of the parent.
    list.mouseExit (event);
    EXPECT_EQ (list.mInfoBubble, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}

TEST (CorvaneListBox, InfoButtonsStayInsideTheListAtEveryScale)
{
    for (const auto scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        const ScopedUiScale atScale (scale);

        // The computer cabinets' list as the memory manager lays it out at this scale.
        juce::Component parent;
        parent.setSize (800, 600);
        CorvaneListBox list (false, false, false, false, -1);
        list.mInfoButtons = true;
        parent.addAndMakeVisible (list);
        list.setBounds (0, 0, scaleCoordinate (442, scale), scaleCoordinate (366, scale));

        for (int i = 0; i < 30; ++i)
            list.mRows.add (row ("Cabinet " + juce::String (i)));

        list.updateContent();
        auto* lineElement = list.getComponentForRowNumber (0);
        ASSERT_NE (lineElement, nullptr);
        const auto button = lineElement->getChildComponent (0)->getBounds();
        // The view width leaves out a scroll bar that is showing, so a button reaching under the
        // bar fails too.
        const auto visibleWidth = list.getViewport()->getViewWidth();

        EXPECT_LE (button.getRight(), visibleWidth) << button.toString() << " in " << visibleWidth;
    }
}

TEST (CorvaneListBox, SelectionIsToldToTheLastRegisteredListenerFirst)
{
    struct Recorder : public CorvaneListBox::Listener
    {
        Recorder (juce::StringArray& log, juce::String name) : calls (log), id (std::move (name)) {}
        void selectedRowChanged (int lastRow) override { calls.add (id + juce::String (lastRow)); }
        juce::StringArray& calls;
        juce::String id;
    };

    // The log comes before the recorders that refer to it, and the recorders before the list that
    // calls them, so each outlives its user.
    juce::StringArray calls;
    Recorder first (calls, "first:"), second (calls, "second:");
    CorvaneListBox list (false, false, false, false, -1);
    fill (list, { "One", "Two" });
    list.addListener (&first);
    list.addListener (&second);
    // Adding a listener again must neither call it twice nor change its place, and a null one must
    // be ignored: the order stays first, second, and is told from the end.
    list.addListener (&first);
    list.addListener (nullptr);

    list.selectRow (1);

    EXPECT_EQ (calls, juce::StringArray::fromTokens ("second:1 first:1", false));
}
