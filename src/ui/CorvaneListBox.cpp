/*
 * Draws a list of numbered slots or of files, shows where dragged rows would land and records a
 * finished drop without moving a row itself. During a drag, followPointer turns the pointer
 * position into a drop row, an insert or overwrite mode and a set of target rows; paintListBoxItem
 * reads those three to draw the insertion line or the filled targets. A drop works them out once
 * more, filters out moves that change nothing and then raises mDropped. A timer clears the marks
 * when a drag of the list's own rows ends unannounced. With info buttons on, entering a row's
 * button with the mouse opens a description bubble that the list owns.
 */
#include "ui/CorvaneListBox.h"

#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneInfoBubbleComp.h"
#include "ui/EmbeddedArt.h"
#include "ui/UiScale.h"

namespace
{
    const juce::Colour selectedColour (0xffadd8e6);
    const juce::Colour fitsColour (0xff90ee90);
    const juce::Colour overflowColour (0xffcd5c5c);
    const juce::Colour lineColour (0xff555555);
    constexpr float fontHeightRatio = 0.7f;
    constexpr int columnGap = 4;
    constexpr float minimumColumnScale = 0.6f;
    constexpr int endedDragCheckMs = 100;

    /** The row component of a list with info buttons; it owns its button. */
    class LineElement : public juce::Component
    {
    public:
        LineElement() : juce::Component ("line Element")
        {
            // The row component itself lets clicks through, so that selecting and dragging rows
            // still works under it; only the button takes the mouse.
            setInterceptsMouseClicks (false, true);
            addAndMakeVisible (button);
        }

        CorvaneDrawableButton button { "info button" };
    };

    // Filling the room exactly still fits: 3 wanted with 3 available is false, 4 with 3 is true.
    bool exceeds (int wanted, int available, int numSlots)
    {
        // A list without a slot count never runs out of room.
        return numSlots >= 0 && wanted > available;
    }
}

const char* const CorvaneListBox::presetTypeNames[2] = { "Simulation", "Arcade" };

CorvaneListBox::CorvaneListBox (bool numberedSlots, bool acceptsDrops, bool externalInsert, bool internalOverwrite,
                                int numSlots)
    : juce::ListBox ({}, nullptr),
      mNumSlots (numSlots),
      mAcceptsDrops (acceptsDrops),
      mExternalInsert (externalInsert),
      mInternalOverwrite (internalOverwrite),
      mNumberedSlots (numberedSlots)
{
    // The base is built with a null model because the ListBoxModel part and mRows do not exist yet
    // at that point. Here they do, and getNumRows can be called.
    setModel (this);
    setMultipleSelectionEnabled (false);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::white);
}

CorvaneListBox::~CorvaneListBox()
{
    // The bubble is a child of the parent component, so it is removed while the list is still
    // whole. The model is cleared because the ListBox base is destroyed last, after mRows and the
    // model part are gone.
    mInfoBubble.reset();
    setModel (nullptr);
}

void CorvaneListBox::addListener (Listener* listener)
{
    const juce::ScopedLock lock (mListenerLock);

    if (listener != nullptr)
        mListeners.addIfNotAlreadyThere (listener);
}

void CorvaneListBox::removeListener (Listener* listener)
{
    const juce::ScopedLock lock (mListenerLock);
    mListeners.removeFirstMatchingValue (listener);
}

int CorvaneListBox::getRowKind (int row) const
{
    // Callers pass mDropRow unchecked and ask for row 0 of an empty list, so the range test has to
    // come before getReference.
    return juce::isPositiveAndBelow (row, mRows.size()) ? mRows.getReference (row).kind : -1;
}

ListItemArray CorvaneListBox::getSelectedElements() const
{
    ListItemArray result;

    for (int i = 0; i < mRows.size(); ++i)
        if (isRowSelected (i) && mRows.getReference (i).kind != ListBoxItem::kindSectionHeader)
            result.add (mRows.getReference (i));

    return result;
}

int CorvaneListBox::getNumRows()
{
    return mRows.size();
}

// With row 4 selected and the drop row 5, inserting before row 5 puts row 4 back where it was.
// Painting leaves out the insertion line for this case and itemDropped discards the drop.
bool CorvaneListBox::isSingleRowDropNoOp() const
{
    // Only a row dragged onto the gap below itself goes nowhere; rows coming
    // from another list land there whatever this list has selected.
    return mDragFromSelf && getNumSelectedRows() == 1 && mDropRow == getSelectedRow (0) + 1;
}

//==============================================================================
void CorvaneListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // ListBox may ask for rows past the last one to fill its visible height.
    if (! juce::isPositiveAndBelow (row, mRows.size()))
        return;

    const auto& item = mRows.getReference (row);
    const auto listWidth = (float) getWidth();
    const auto isLastRow = row == mRows.size() - 1;

    g.fillAll (rowIsSelected ? selectedColour : juce::Colours::white);

    if (row == mDropRow && mInsertMode && ! isSingleRowDropNoOp())
    {
        // Rows moved within the list take no further slots, so only foreign ones can turn the line
        // red. With 98 of 100 slots used, 3 dragged rows make 101 and do not fit.
        const auto red = ! mDragFromSelf && exceeds (mTargetRows.size() + mUsedSlots, mNumSlots, mNumSlots);
        g.setColour (red ? overflowColour : fitsColour);
        // Drawn at heights 1 and 2, since height 0 belongs to the separator that numbered rows
        // draw further down.
        g.drawHorizontalLine (1, 0.0f, listWidth);
        g.drawHorizontalLine (2, 0.0f, listWidth);
    }

    // Overwrite mode fills the target rows over any selection colour. The list's own rows get this
    // only when they may overwrite each other.
    if (mTargetRows.contains (row) && ! mInsertMode && (! mDragFromSelf || mInternalOverwrite))
    {
        // Here the room is what is left from the drop row to the last slot: 4 rows dropped at row
        // 8 of 10 slots have room for 2, so the targets are red.
        const auto red = exceeds (mTargetRows.size(), mNumSlots - mDropRow, mNumSlots);
        g.setColour (red ? overflowColour : fitsColour);
        g.fillRect (0, 0, width, height);
    }

    g.setFont ((float) height * fontHeightRatio);
    const auto name = item.name.trim();

    if (mNumberedSlots)
    {
        g.setColour (lineColour);
        g.drawHorizontalLine (0, 0.0f, listWidth);

        if (item.kind == ListBoxItem::kindSectionHeader)
        {
            g.setColour (juce::Colours::black);
            g.setFont (g.getCurrentFont().boldened());
            g.drawText (name, 0, 0, width, height, juce::Justification::centred, true);
        }
        else
        {
            // These positions follow the row height. In a row 20 high the number ends at 27, the
            // line stands at 33 and the name starts at 40.
            g.drawVerticalLine ((int) ((float) height / 0.6f), 0.0f, (float) height);
            g.setColour (juce::Colours::black);
            g.drawText (juce::String (row + 1), 3, 0, (int) ((float) height * 1.2f), height,
                        juce::Justification::centredRight, true);

            const auto nameX = 2 * height;

            if (item.kind == ListBoxItem::kindUnitPreset)
            {
                // The name ends where the type column begins: a long one is cut with an ellipsis.
                const auto typeX = juce::roundToInt (0.65f * (float) width);
                g.drawText (name, nameX, 0, typeX - nameX - columnGap, height, juce::Justification::centredLeft, true);

                // An index outside the two type names leaves the type column empty instead of
                // reading past the array.
                if (juce::isPositiveAndBelow (item.iconIndex, (int) std::size (presetTypeNames)))
                {
                    g.setColour (lineColour);
                    g.drawText (presetTypeNames[item.iconIndex], typeX, 0, juce::roundToInt (0.35f * (float) width),
                                height, juce::Justification::centred, true);
                }
            }
            else if (item.kind == ListBoxItem::kindNameOnly)
            {
                g.drawText (name, nameX, 0, width - nameX, height, juce::Justification::centredLeft, true);
            }
            else
            {
                // The name ends where the category column begins: a long one is cut with an ellipsis.
                const auto categoryX = (int) (0.6f * (float) width);
                g.drawText (name, nameX, 0, categoryX - nameX - columnGap, height, juce::Justification::centredLeft, true);
                g.setColour (lineColour);
                // The shares meet without a gap, 0.6 + 0.25 = 0.85: in a row 400 wide the category
                // takes 240 to 340 and the size name 340 to 400.
                g.drawText (item.category, categoryX, 0, (int) (0.25f * (float) width), height,
                            juce::Justification::centredLeft, true);
                g.drawText (item.sizeName, (int) (0.85f * (float) width), 0, (int) (0.15f * (float) width), height,
                            juce::Justification::centredLeft, true);
            }
        }

        // Rows draw only their top line, so the last one has to close the list at the bottom.
        if (isLastRow)
        {
            g.setColour (lineColour);
            g.drawHorizontalLine (height - 1, 0.0f, listWidth);
        }

        return;
    }

    if (item.presentOnDevice == 1)
        g.setColour (lineColour);

    // The columns stand as far from the middle as the list is wide at its scale.
    const auto scale = getConfiguredGuiScale();
    // With info buttons both columns move 30 units to the left before scaling; the distance
    // between them stays 70.
    const auto column2 = width / 2 + scaleCoordinate (mInfoButtons ? 50 : 80, scale);
    const auto column3 = width / 2 + scaleCoordinate (mInfoButtons ? 120 : 150, scale);
    g.drawText (name, 5, 0, width / 2, height, juce::Justification::centredLeft, true);
    // The second column ends where the third begins: a wide rate ("44.1 kHz") is narrowed
    // to fit instead of running into the next text.
    g.drawFittedText (item.category, column2, 0, column3 - column2 - columnGap, height, juce::Justification::centredLeft,
                      1, minimumColumnScale);
    g.drawText (item.sizeName, column3, 0, width / 2 - 5, height, juce::Justification::centredLeft, true);
}

juce::Component* CorvaneListBox::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (! mInfoButtons)
        return nullptr;

    if (row >= mRows.size())
    {
        // ListBox hands over the ownership of the existing component with the call, so one that is
        // not returned has to be deleted here.
        delete existing;
        return nullptr;
    }

    if (existing == nullptr)
    {
        // Built once and then reused for other rows as the list scrolls, so whatever depends on
        // the row is set further down, on each call. Returning the component gives it to ListBox.
        auto* line = new LineElement();
        existing = line;
        auto* button = &line->button;
        button->setClickingTogglesState (false);
        button->setOnOffImages (EmbeddedArt::getImageOr ("infos_up_png", infoButtonSize, infoButtonSize,
                                                         juce::Colour (0xff4a6fa5), "i"),
                                EmbeddedArt::getImageOr ("infos_survol_png", infoButtonSize, infoButtonSize,
                                                         juce::Colour (0xff6f94ca), "i"));
        // Makes the button's enter and exit events arrive at the list's own mouseEnter and
        // mouseExit, which open and close the bubble.
        button->addMouseListener (this, true);
    }

    if (auto* button = existing->getChildComponent (0))
    {
        // A list of up to 14 rows counts as having no scroll bar, so its buttons move right into
        // the space the bar would take.
        const auto scrollBar = mRows.size() <= maxRowsWithoutScrollBar ? getViewport()->getScrollBarThickness() : 0;
        // showInfoBubble finds its item through this number. A reused component would otherwise
        // describe the row it stood for before.
        button->getProperties().set ("Line", row);
        const auto scale = getConfiguredGuiScale();
        const auto size = scaleCoordinate (infoButtonSize, scale);
        // Never under the scroll bar, whose thickness does not shrink with the scale.
        const auto x = juce::jmin (scaleCoordinate (infoButtonX, scale) + scrollBar, getVisibleRowWidth() - size);
        // With a scaled position of 384, a size of 26 and 400 of visible width, the button ends up
        // at 374, flush with the right edge.
        button->setBounds (x, 0, size, size);
    }

    return existing;
}

void CorvaneListBox::selectedRowsChanged (int lastRowSelected)
{
    // The lock covers only the fetch, not the callback, so a listener may add or remove listeners
    // while being told. Going backwards, an index that no longer exists reads as null and is
    // skipped.
    for (int i = mListeners.size(); --i >= 0;)
    {
        Listener* listener = nullptr;

        {
            const juce::ScopedLock lock (mListenerLock);
            listener = mListeners[i];
        }

        if (listener != nullptr)
            listener->selectedRowChanged (lastRowSelected);
    }
}

// Gives the row numbers as text, for instance "2 3 7". followPointer counts these parts to learn
// how many rows are being dragged, so headers must not appear in it.
juce::var CorvaneListBox::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    juce::StringArray numbers;

    for (int i = 0; i < rows.size(); ++i)
    {
        const auto row = rows[i];

        if (getRowKind (row) != ListBoxItem::kindSectionHeader)
            numbers.add (juce::String (row));
    }

    return numbers.joinIntoString (" ");
}

juce::String CorvaneListBox::getTooltipForRow (int row)
{
    if (juce::isPositiveAndBelow (row, mRows.size()) && mRows.getReference (row).name.length() >= tooltipMinLength)
        return mRows.getReference (row).name;

    return {};
}

juce::MouseCursor CorvaneListBox::getMouseCursorForRow (int)
{
    return getMouseCursor();
}

void CorvaneListBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

//==============================================================================
void CorvaneListBox::showInfoBubble (juce::Component* button)
{
    // The old bubble goes first, so a button whose row no longer exists leaves none on screen.
    mInfoBubble.reset();
    auto* parent = getParentComponent();
    const int row = button->getProperties().getWithDefault ("Line", -1);

    if (parent == nullptr || ! juce::isPositiveAndBelow (row, mRows.size()))
        return;

    const auto& item = mRows.getReference (row);
    const auto text = item.text4.isNotEmpty() ? item.text4 : juce::String ("No description available");

    mInfoBubble = std::make_unique<CorvaneInfoBubbleComp> (bubbleFadeMs);
    // The parent holds the bubble so that it can reach beyond the list's edges. It has to be added
    // before showAt, which places it within that parent, and it stays invisible until then.
    parent->addChildComponent (*mInfoBubble);
    // An image already decoded is preferred; otherwise the raw picture data is decoded at each
    // showing. With neither, an invalid image is passed on and paintContent draws no picture.
    mInfoBubble->setImage (item.image.isValid() || item.picture == nullptr
                               ? item.image
                               : juce::ImageFileFormat::loadFrom (item.picture->getData(), item.picture->getSize()));
    mInfoBubble->setAllowedPlacement (juce::BubbleComponent::right);

    juce::AttributedString attributed;
    attributed.append (text, juce::Font (15.0f), juce::Colours::white);
    // No time limit, and a click closes it. The last argument must stay false: mInfoBubble owns
    // the bubble, and one that deleted itself would be deleted twice.
    mInfoBubble->showAt (button, attributed, 0, true, false);
}

void CorvaneListBox::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent != nullptr && e.eventComponent->getName() == "info button")
        showInfoBubble (e.eventComponent);
}

void CorvaneListBox::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent != nullptr && e.eventComponent->getName() == "info button")
        mInfoBubble.reset();
}

void CorvaneListBox::buttonClicked (juce::Button* button)
{
    if (button != nullptr)
        showInfoBubble (button);
}

//==============================================================================
void CorvaneListBox::itemDragEnter (const SourceDetails& details)
{
    mDropped = false;
    mDragOver = true;
    mDragFromSelf = details.sourceComponent.get() == this;

    // Only a drag of the list's own rows is watched by the timer; one from elsewhere stops a watch
    // still running.
    if (mDragFromSelf)
        startTimer (endedDragCheckMs);
    else
        stopTimer();
}

void CorvaneListBox::itemDragMove (const SourceDetails& details)
{
    if (! followPointer (details))
        return;

    if (auto* viewport = getViewport())
    {
        const auto inViewport = viewport->getLocalPoint (this, details.localPosition.toInt());
        viewport->autoScroll (inViewport.x, inViewport.y, autoScrollBorder, 3 * getRowHeight());
    }

    // Repeats the move event every 50 ms while the pointer rests, so the list goes on scrolling
    // when it is held near an edge.
    beginDragAutoRepeat (dragRepeatMs);
    repaint();
}

// Both itemDragMove and itemDropped take their drop state from here. The order matters: the row
// comes first, the insert mode depends on it, and only then may the row be replaced by 0 or -1.
bool CorvaneListBox::followPointer (const SourceDetails& details)
{
    const auto fromSelf = details.sourceComponent.get() == this;

    if ((fromSelf && ! mNumberedSlots) || ! mAcceptsDrops)
        return false;

    const auto p = details.localPosition.toInt();
    mDropRow = dropRowAt (p);
    // A list without numbered slots has nothing to overwrite, so dropped rows are inserted there
    // wherever the pointer stands.
    mInsertMode = isInsertionPoint (p, mDropRow, fromSelf) || ! mNumberedSlots;

    bool selectedAtOrBefore = false, selectedAtOrAfter = false;

    if (! fromSelf)
    {
        if (mNumberedSlots && ! mExternalInsert)
            mInsertMode = false;
    }
    else
    {
        // Finds out whether the drop row lies within the span of the selected rows. With rows 3
        // and 6 selected, a drop at 4 sets both flags and is refused below; a drop at 7 sets only
        // the first.
        for (int i = 0; i < getNumSelectedRows(); ++i)
        {
            const auto selected = getSelectedRow (i);
            selectedAtOrBefore = selectedAtOrBefore || selected <= mDropRow;
            selectedAtOrAfter = selectedAtOrAfter || selected >= mDropRow;
        }
    }

    mTargetRows.clear();
    const auto numDragged = juce::StringArray::fromTokens (details.description.toString(), " ", {}).size();

    // A position beside the rows still counts as the top when the list begins with a header.
    if (mDropRow == -1 && getRowKind (0) == ListBoxItem::kindSectionHeader)
        mDropRow = 0;

    if (fromSelf && selectedAtOrBefore && selectedAtOrAfter)
        mDropRow = -1;
    else if (mDropRow >= 0 && numDragged > 0)
        mTargetRows.addRange ({ mDropRow, mDropRow + numDragged });

    return true;
}

void CorvaneListBox::itemDragExit (const SourceDetails&)
{
    stopTimer();
    mDragOver = false;
    beginDragAutoRepeat (0);
    mInsertMode = false;
    mDropRow = -1;
    mTargetRows.clear();
    repaint();
}

bool CorvaneListBox::isInsertionPoint (juce::Point<int> p, int row, bool fromSelf) const
{
    if (row < 0)
        return false;

    // The row's top is taken relative to the list, as p is. For a row from 60 to 79, heights 60 to
    // 64 insert above it and 65 to 79 mean the row itself.
    const auto rowTop = getRowPosition (row, true).getY();
    const bool justBelowTheOnlyRow = fromSelf && getNumSelectedRows() == 1 && row == getSelectedRow (0) + 1;
    return p.y >= rowTop && p.y <= rowTop + insertionZone && ! justBelowTheOnlyRow;
}

int CorvaneListBox::dropRowAt (juce::Point<int> p) const
{
    if (! juce::isPositiveAndBelow (p.x, getWidth()))
        return -1;

    // The row under the pointer, whichever half of it: the nearest gap would name the row
    // below from a row's lower half. Below the last row, the free place after it.
    const auto row = getRowContainingPosition (p.x, p.y);
    return row >= 0 ? row : getInsertionIndexForPosition (p.x, p.y);
}

juce::ScaledImage CorvaneListBox::createSnapshotOfRows (const juce::SparseSet<int>& rows, int& imageX, int& imageY)
{
    auto snapshot = juce::ListBox::createSnapshotOfRows (rows, imageX, imageY);

    // Placed where the rows were, the picture would lie over the gap the pointer points at.
    // Said to lie beyond the pointer, it is drawn with its corner at the pointer instead:
    // the insertion line stays in sight to the left of it.
    imageX = getWidth();
    imageY = getHeight();
    return snapshot;
}

void CorvaneListBox::forgetDrag()
{
    mInsertMode = false;
    mDropRow = -1;
    mTargetRows.clear();
    repaint();
}

void CorvaneListBox::timerCallback()
{
    const auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container != nullptr && container->isDragAndDropActive())
        return;

    stopTimer();

    // After a real drop mDropped is set and the drop state stays for the owner. Only a drag that
    // ended without one is wiped.
    if (mDragFromSelf && ! mDropped && (mDragOver || mDropRow != -1))
    {
        mDragOver = false;
        mDropRow = -1;
        mInsertMode = false;
        mDragFromSelf = false;
        mTargetRows.clear();
        repaint();
    }
}

void CorvaneListBox::itemDropped (const SourceDetails& details)
{
    stopTimer();
    mDragOver = false;
    beginDragAutoRepeat (0);

    // Where the button came up, not where the pointer last moved: a quick hand lets go
    // before the drag has followed it there.
    followPointer (details);

    if (details.sourceComponent.get() == this)
    {
        // The list's own rows can be dropped only among numbered slots, and there only into a gap
        // or where overwriting within the list is allowed.
        if (! (mNumberedSlots && (mInsertMode || mInternalOverwrite)))
        {
            forgetDrag();
            return;
        }

        mMovedWithinList = mDropRow != -1;
    }

    if (mDropRow == -1 && getRowKind (0) == ListBoxItem::kindSectionHeader)
        mDropRow = 0;

    if (isSingleRowDropNoOp() && mInsertMode)
    {
        forgetDrag();
        return;
    }

    // A header cannot be overwritten, so a drop on it becomes an insertion.
    if (getRowKind (mDropRow) == ListBoxItem::kindSectionHeader)
        mInsertMode = true;

    // Raised only once the drop row, mode and targets are final. The refused drops above return
    // before this and leave the false set by itemDragEnter.
    mDropped = true;
    repaint();
}
