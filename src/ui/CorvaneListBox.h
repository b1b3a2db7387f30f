#pragma once

#include "ui/ListBoxItem.h"

class CorvaneInfoBubbleComp;

/** The list of the memory and preset managers: the computer's files or the
    unit's numbered slots. It is its own model and drop target: it shows where
    dragged rows would land (green when they fit, red when they would not) and
    records a drop for its owner's timer to carry out. */
class CorvaneListBox : public juce::ListBox,
                       public juce::ListBoxModel,
                       public juce::DragAndDropTarget,
                       public juce::Button::Listener,
                       private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectedRowChanged (int lastSelectedRow) = 0;
    };

    static constexpr int maxRowsWithoutScrollBar = 14;
    static constexpr int infoButtonX = 384;
    static constexpr int infoButtonSize = 26;
    static constexpr int tooltipMinLength = 41;
    static constexpr int insertionZone = 4;
    static constexpr int autoScrollBorder = 20;
    static constexpr int dragRepeatMs = 50;
    /** The construction value of the description bubble. */
    static constexpr int bubbleFadeMs = 500;

    CorvaneListBox (bool numberedSlots, bool acceptsDrops, bool externalInsert, bool internalOverwrite,
                    int numSlots);
    ~CorvaneListBox() override;

    void setNumSlots (int numSlots) noexcept    { mNumSlots = numSlots; }
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    /** Copies of the selected rows in row order, section headers left out. */
    ListItemArray getSelectedElements() const;
    /** The kind of a row; -1 for a row that does not exist. */
    int getRowKind (int row) const;

    // List model
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemClicked (int, const juce::MouseEvent&) override {}
    void selectedRowsChanged (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe) override;
    /** The dragged rows' picture, placed with its corner at the pointer. */
    juce::ScaledImage createSnapshotOfRows (const juce::SparseSet<int>& rows, int& imageX, int& imageY) override;
    juce::String getTooltipForRow (int row) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;

    // Component
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;

    // Drop target
    bool isInterestedInDragSource (const SourceDetails&) override  { return true; }
    bool shouldDrawDragImageWhenOver() override                     { return true; }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    ListItemArray mRows;
    bool mInsertMode = false;
    bool mDragOver = false;
    bool mDragFromSelf = false;
    int mDropRow = -1;
    bool mDropped = false;
    bool mMovedWithinList = false;
    juce::SparseSet<int> mTargetRows;
    int mNumSlots;
    int mUsedSlots = 0;
    bool mAcceptsDrops;
    bool mExternalInsert;
    bool mInternalOverwrite;
    bool mNumberedSlots;
    bool mInfoButtons = false;
    /** The description bubble being shown; owned. */
    std::unique_ptr<CorvaneInfoBubbleComp> mInfoBubble;
    juce::CriticalSection mListenerLock;
    juce::Array<Listener*> mListeners;

    static const char* const presetTypeNames[2];

private:
    void showInfoBubble (juce::Component* button);
    bool isSingleRowDropNoOp() const;
    /** The row a drop at p would land at; -1 beside the list. */
    int dropRowAt (juce::Point<int> p) const;
    /** The drop row, insert flag and target rows for the pointer of a drag; false when this
        list takes no such drop. */
    bool followPointer (const SourceDetails& details);
    /** p lies in the gap at the top of row, where dropped rows go in between. */
    bool isInsertionPoint (juce::Point<int> p, int row, bool fromSelf) const;
    /** A drop that lands nowhere leaves nothing of the drag drawn. */
    void forgetDrag();
    /** Watches a drag of the list's own rows: one the toolkit ends without a drop or an
        exit leaves no line or row marked. */
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneListBox)
};
