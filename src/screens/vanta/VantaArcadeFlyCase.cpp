// The fly case: its modes and fades, the five rows of each list with their scrolling,
// and the routing of the mouse over the room, the cabinet and the microphone.

#include "screens/vanta/VantaArcadeComponent.h"

#include "device/MainTraitement.h"
#include "screens/vanta/VantaPictures.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/EmbeddedArt.h"

namespace
{
    // The fly case's own pictures of the microphone types.
    const char* flyCaseMicPicture (int type)
    {
        // The clamp means an unknown type still gets a picture: -1 becomes 0 and shows the
        // condenser file, while 7 becomes 3 and falls to the default, as type 1 does.
        switch (juce::jlimit (0, 3, type))
        {
            case 0:  return "cond_fly_png";
            case 2:  return "ribbon_fly_png";
            default: return "dyn_fly_png";
        }
    }

    // With five rows this is index 2, the slot of the current entry; slots 1 and 3 are its
    // clickable neighbours.
    constexpr int middleRow = VantaArcadeComponent::numRows / 2;
}

// Does nothing for a null component or one already fully shown and at rest, so callers may repeat
// it without a flicker. Anything hidden, translucent or still animating starts again from alpha 0.
void VantaArcadeComponent::fadeIn (juce::Component* c)
{
    if (c == nullptr || (c->isVisible() && c->getAlpha() >= 1.0f && ! mAnimator.isAnimating (c)))
        return;

    c->setAlpha (0.0f);
    c->setVisible (true);
    mAnimator.animateComponent (c, c->getBounds(), 1.0f, fadeMs, false, 0.0, 0.0);
}

void VantaArcadeComponent::fadeOut (juce::Component* c)
{
    // The animator fades a snapshot and makes the component itself invisible at once, so
    // isVisible() is already false while the fade still plays.
    if (c != nullptr && c->isVisible())
        mAnimator.fadeOut (c, fadeMs);
}

void VantaArcadeComponent::fadeGroup (const juce::Array<juce::Component*>& group, bool in)
{
    for (auto* c : group)
        in ? fadeIn (c) : fadeOut (c);
}

// Returns null for details, which has no group of its own, so callers must test the result. Any
// value not listed, closed included, gives the closed panel's controls.
juce::Array<juce::Component*>* VantaArcadeComponent::groupOfMode (int mode)
{
    switch (mode)
    {
        case rooms:       return &mRoomGroup;
        case cabinets:    return &mCabGroup;
        case microphones: return &mMicGroup;
        case details:     return nullptr;
        default:          return &mClosedGroup;
    }
}

// Finishes running animations, fades out what the old mode showed, then fades in what the new one
// needs. Setting the current mode again does nothing unless force is true.
void VantaArcadeComponent::setFlyCaseMode (int mode, bool force)
{
    if (mode == mFlyCaseMode && ! force)
        return;

    // The closed panel's group is gathered on first use. Null entries are tolerated, since both
    // fade methods ignore them.
    if (mClosedGroup.isEmpty())
        for (int n : { 29, 32, 31, 30 })
            mClosedGroup.add (getParameterControl (n));

    // A size of four means that only the first batch has been added. This block brings it to
    // thirteen, so later calls skip it and add no duplicates.
    if (mClosedGroup.size() == 4)
    {
        for (const char* name : { "Screw Image", "Input Vu Meter Image", "Output level Image", "Output vu meter Image" })
            mClosedGroup.add (findChild (name));

        mClosedGroup.add (getParameterControl (33));
        mClosedGroup.add (mInputMeter);
        mClosedGroup.add (getParameterControl (35));
        mClosedGroup.add (mMuteButton);
        mClosedGroup.add (mOutputMeter);
    }

    // Passing true sends each component to the end of its animation. Without that, a mode change
    // during a scroll would leave rows stranded between two slots.
    for (auto* group : { &mSearchGroup, &mRoomGroup, &mMicGroup, &mCabGroup, &mClosedGroup })
        for (auto* c : *group)
            mAnimator.cancelAnimation (c, true);

    // A forced call with the same mode skips this fade-out, so controls that are already visible
    // do not blink. Leaving details has no group to fade, so the closed group is cleared instead;
    // controls already hidden ignore that.
    if (auto* old = groupOfMode (mFlyCaseMode); old != nullptr && ! (force && mFlyCaseMode == mode))
        fadeGroup (*old, false);
    else if (mFlyCaseMode == details)
        fadeGroup (mClosedGroup, false);

    mFlyCaseMode = mode;
    fadeGroup (mSearchGroup, mode == cabinets || mode == details);
    // Details counts as not open: the empty case and its mask give way to the info panel. Going
    // from rooms to cabinets leaves both in place, because fadeIn skips what is fully shown.
    const bool open = mode == rooms || mode == cabinets || mode == microphones;
    open ? fadeIn (mFlyCaseEmpty) : fadeOut (mFlyCaseEmpty);
    open ? fadeIn (mFlyCaseMask) : fadeOut (mFlyCaseMask);
    mode == details ? fadeIn (mFlyCaseInfos) : fadeOut (mFlyCaseInfos);

    if (auto* group = groupOfMode (mode))
        fadeGroup (*group, true);
}

// Makes a row clickable or inert by adding this screen as mouse listener to its parts, with the
// cursor to match. The info and favourite buttons are left out because they handle their own
// clicks.
void VantaArcadeComponent::listenToRow (const Row& row, bool listen)
{
    for (juce::Component* c : { (juce::Component*) row.picture, (juce::Component*) row.label,
                                (juce::Component*) row.instrument, (juce::Component*) row.type })
    {
        if (c == nullptr)
            continue;

        // Removal happens in both cases, so a row that was clickable before stops reacting when
        // listen is false.
        c->removeMouseListener (this);

        if (listen)
            c->addMouseListener (this, false);

        c->setMouseCursor (listen ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }
}

// Fills the rows of one list from the current selection, whatever mode is showing, so it can run
// before the case opens. Cabinets also refreshes the details panel, details refreshes that panel
// alone, and closed changes nothing.
void VantaArcadeComponent::refreshFlyCaseRows (int kind)
{
    if (mController == nullptr || mMicBox == nullptr)
        return;

    if (kind == rooms || kind == microphones)
    {
        auto& rows = kind == rooms ? mRoomRows : mMicRows;
        auto* box = kind == rooms ? mRoomBox : mMicBox;
        const int count = kind == rooms ? VantaPictures::numRooms : 8;
        // Selected ids count from 1 and the selection belongs in slot 2, so the top row is id - 1
        // - 2. With 8 microphones and id 1 this gives -2, wrapped to 6, and the rows show 6, 7, 0,
        // 1, 2.
        int first = box->getSelectedId() - 3;

        if (first < 0)
            first += count;

        const auto& cab = mController->mCabinetInfos[0];
        // The microphone kinds come from the preview block while the current cabinet is an online
        // one, and from block 0 otherwise.
        const int block = cab.source == CabinetInfo::sourceOnline ? MicrophoneTable::previewBlock : 0;

        for (int r = 0; r < numRows; ++r)
        {
            auto& row = rows[(size_t) r];

            if (kind == rooms)
            {
                row.label->setText (VantaPictures::roomNames[first], juce::dontSendNotification);
                row.picture->setImage (mRoomImages[(size_t) first], juce::RectanglePlacement::centred);
            }
            else
            {
                row.label->setText (box->getItemText (first), juce::dontSendNotification);
                const int type = mController->mMicrophoneTable.at (block, first).kind;
                row.picture->setImage (EmbeddedArt::findImage (flyCaseMicPicture (type)), juce::RectanglePlacement::centred);
            }

            // Only the direct neighbours of the middle row react to the mouse; a click on one
            // moves the list by one step.
            listenToRow (row, r == 1 || r == 3);
            first = (first + 1) % count;
        }

        return;
    }

    if (kind == cabinets)
    {
        const int n = browserSize();

        for (int r = 0; r < numRows; ++r)
        {
            auto& row = mCabRows[(size_t) r];
            const CabinetInfo* entry = nullptr;
            int p = -1;
            bool shown = false;

            if (mCurrentListIndex >= 0)
            {
                // With a single result only the middle row is filled, as the neighbours would
                // merely repeat it.
                shown = r == middleRow || n > 1;
                p = mCurrentListIndex + r - middleRow;
            }
            else if (r != middleRow)
            {
                shown = true;
                // When the current cabinet is not among the results the middle stays free, and the
                // list wraps around the gap: with 10 results the rows show 8, 9, nothing, 0, 1.
                p = r == 0 ? n - 2 : r == 1 ? n - 1 : r == 3 ? 0 : 1;
            }

            // The test for n > 0 also keeps the wrapping loops below finite, since adding or
            // subtracting zero would never bring p into range.
            if (shown && n > 0)
            {
                while (p < 0)
                    p += n;

                while (p >= n)
                    p -= n;

                entry = browserEntry (p);
            }

            // Remembers which list positions the neighbour rows show, after wrapping; -1 means
            // that there is no entry there.
            if (r == 1)
                mRowIndexAbove = entry != nullptr ? p : -1;
            else if (r == 3)
                mRowIndexBelow = entry != nullptr ? p : -1;

            if (entry != nullptr)
            {
                // A name shares its rows with the instrument and type below it: it may not wrap into them.
                CorvaneLookAndFeel::setSingleLine (*row.label, true);
                row.label->setText (entry->name, juce::dontSendNotification);
                row.instrument->setText (entry->type == 1 ? "Bass" : "Guitar", juce::dontSendNotification);
                row.type->setText (entry->sizeName, juce::dontSendNotification);
                row.picture->setImage (entry->picture.isEmpty() ? juce::Image()
                                                                : juce::ImageFileFormat::loadFrom (entry->picture.getData(),
                                                                                                   entry->picture.getSize()));
                // Set without notification, so that filling the row does not count as the user
                // toggling a favourite.
                row.favourite->setToggleState (entry->flag2 != 0, juce::dontSendNotification);
                row.favourite->setTooltip (entry->flag2 != 0 ? "Remove from favorites" : "Add to favorites");
            }
            else
            {
                // Only the middle row explains the absence, and this also covers an empty result
                // list. Single-line mode is turned off so the longer message can wrap.
                const bool missing = r == middleRow && mCurrentListIndex < 0;
                CorvaneLookAndFeel::setSingleLine (*row.label, false);
                row.label->setText (missing ? "The current cabinet does not appear in search results." : juce::String(),
                                    juce::dontSendNotification);
                row.instrument->setText ({}, juce::dontSendNotification);
                row.type->setText ({}, juce::dontSendNotification);
                row.picture->setImage ({});
            }

            for (auto* b : { row.info, row.favourite })
            {
                b->setEnabled (entry != nullptr);

                // In other modes visibility is left alone, otherwise a refresh would bring these
                // buttons up over whatever is being shown.
                if (mFlyCaseMode == cabinets)
                    b->setVisible (entry != nullptr);
            }

            listenToRow (row, entry != nullptr && (r == 1 || r == 3));
        }

        // Continues into the details step below, so the description is renewed together with the
        // rows.
        kind = details;
    }

    if (kind == details)
        showDetailsOf (mController->mCabinetInfos[0]);
}

void VantaArcadeComponent::showDetailsOf (const CabinetInfo& entry)
{
    dynamic_cast<juce::Label*> (findChild ("Info cab title label"))->setText (entry.name, juce::dontSendNotification);
    dynamic_cast<juce::Label*> (findChild ("Info cab studio label"))
        ->setText (entry.text2.isNotEmpty() ? "by " + entry.text2 : juce::String(), juce::dontSendNotification);
    // The false argument suppresses the change message, so loading a description is not taken for
    // an edit.
    dynamic_cast<juce::TextEditor*> (findChild ("Info description label"))->setText (entry.text, false);
}

//==============================================================================
void VantaArcadeComponent::scrollRows (std::array<Row, numRows>& rows, const juce::Array<juce::Component*>& group,
                                       int direction)
{
    // One step is one row height of 200 units, scaled. At scale 0.5, direction 1 gives 100 pixels
    // down, bringing earlier entries into view, and -1 gives 100 up.
    const int dy = (int) ((float) direction * 200.0f * mScale);

    // A scroll still running is completed first. The new targets are computed from the current
    // bounds, so starting midway would leave the rows permanently off their slots.
    for (auto* c : group)
        mAnimator.cancelAnimation (c, true);

    auto partsOf = [] (const Row& row)
    {
        juce::Array<juce::Component*> parts;

        for (juce::Component* c : { (juce::Component*) row.picture, (juce::Component*) row.label,
                                    (juce::Component*) row.instrument, (juce::Component*) row.type,
                                    (juce::Component*) row.info, (juce::Component*) row.favourite })
            if (c != nullptr)
                parts.add (c);

        return parts;
    };

    // The row at the far end is reused on the other side. Scrolling down at scale 1, row 4 jumps
    // 800 pixels up into slot 0, without animation, while the other four slide one slot.
    const int jumping = direction >= 1 ? numRows - 1 : 0;

    for (auto* c : partsOf (rows[(size_t) jumping]))
        c->setTopLeftPosition (c->getX(), c->getY() - 4 * dy);

    for (int r = 0; r < numRows; ++r)
    {
        if (r == jumping)
            continue;

        // This row slides out of the window: row 3 into slot 4 when moving down, row 1 into slot 0
        // when moving up. The others go to full alpha, so a row faded earlier reappears.
        const bool fading = direction >= 1 ? r == middleRow + 1 : r == middleRow - 1;

        for (auto* c : partsOf (rows[(size_t) r]))
            mAnimator.animateComponent (c, c->getBounds().translated (0, dy), fading ? 0.0f : 1.0f, scrollMs,
                                        false, 0.0, 0.0);
    }

    // Restores the rule that an index equals a slot on screen: a b c d e becomes e a b c d when
    // moving down. It must follow the loop above, which uses the old order. Texts, pictures and
    // listeners stay as they were; refreshFlyCaseRows assigns those by index.
    if (direction >= 1)
        std::rotate (rows.rbegin(), rows.rbegin() + 1, rows.rend());
    else
        std::rotate (rows.begin(), rows.begin() + 1, rows.end());

    // Rows outside the window are shown again at full strength for their next entry.
    for (auto* c : partsOf (rows[(size_t) jumping]))
        c->setAlpha (1.0f);
}

void VantaArcadeComponent::scrollCabinetRows (int direction)
{
    // The animator makes what it animates visible, so scrolling in another mode would bring hidden
    // rows up. The same reason holds for the two methods below.
    if (mFlyCaseMode == cabinets && browserSize() > 0)
        scrollRows (mCabRows, mCabGroup, direction);
}

void VantaArcadeComponent::scrollMicRows (int direction)
{
    if (mFlyCaseMode == microphones)
        scrollRows (mMicRows, mMicGroup, direction);
}

void VantaArcadeComponent::scrollRoomRows (int direction)
{
    if (mFlyCaseMode == rooms)
        scrollRows (mRoomRows, mRoomGroup, direction);
}

//==============================================================================
bool VantaArcadeComponent::isRowComponent (juce::Component* c, int row) const
{
    // Needed for more than tidiness: a null argument would otherwise match a row that lacks an
    // instrument or type label.
    if (c == nullptr)
        return false;

    for (const auto* rows : { &mCabRows, &mMicRows, &mRoomRows })
    {
        const auto& r = (*rows)[(size_t) row];

        if (c == r.picture || c == r.label || c == r.instrument || c == r.type)
            return true;
    }

    return false;
}

// Called on every mouse move, so it must start a fade only once. Each flag is cleared here only
// when the opposite fade begins, and the running animation is dropped without jumping to its end.
void VantaArcadeComponent::fadeHoverLabel (juce::Label& label, bool& fadingIn, bool& fadingOut, bool in)
{
    if (in && ! label.isVisible() && ! fadingIn)
    {
        mAnimator.cancelAnimation (&label, false);
        fadingIn = true;
        fadingOut = false;
        fadeIn (&label);
    }
    else if (! in && label.isVisible() && ! fadingOut)
    {
        mAnimator.cancelAnimation (&label, false);
        fadingOut = true;
        fadingIn = false;
        mAnimator.fadeOut (&label, fadeMs);
    }
}

void VantaArcadeComponent::mouseMove (const juce::MouseEvent& e)
{
    showPointerOver (e.eventComponent, getLocalPoint (e.eventComponent, e.position), e);
}

void VantaArcadeComponent::mouseExit (const juce::MouseEvent& e)
{
    // Leaving for a control the screen does not listen to, or leaving the window, brings no
    // move here: what the pointer is over now is shown at once (nothing, outside the screen).
    const auto pointer = getLocalPoint (e.eventComponent, e.position);
    showPointerOver (getComponentAt (pointer.toInt()), pointer, e);
}

void VantaArcadeComponent::showPointerOver (juce::Component* over, juce::Point<float> pointer, const juce::MouseEvent& e)
{
    // Arrows come in pairs by first index: 0 for the room, 2 for the cabinet, 4 for the
    // microphone.
    auto setArrows = [this] (int first, bool hot)
    {
        for (int a = first; a < first + 2; ++a)
            mArrows[(size_t) a]->setState (hot ? juce::Button::buttonOver : juce::Button::buttonNormal);
    };

    // On the microphone arrows themselves the microphone highlight and label are left untouched,
    // so they do not vanish as the pointer travels from the zone to an arrow.
    if (over == mArrows[4] || over == mArrows[5])
    {
        setArrows (2, false);
        return;
    }

    const bool onMic = over == mMicZone;
    mMicZone->setMouseCursor (onMic ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setArrows (4, onMic);
    fadeHoverLabel (mMicHoverLabel, mMicLabelFadingIn, mMicLabelFadingOut, onMic);

    if (over == mCabZone)
    {
        const juce::Rectangle<float> spot (pointer.x, pointer.y, 1.0f, 1.0f);

        // A new cabinet zone is adopted under the pointer only if it encloses the old zone or the
        // pointer itself. With the pointer at x 100, a change from 80-200 to 120-200 waits, so the
        // highlight does not drop out beneath a resting mouse.
        if (mCabinetZonePending && (mPendingCabinetZone.contains (mCabinetZone) || mPendingCabinetZone.contains (spot)))
        {
            mCabinetZone = mPendingCabinetZone;
            mCabinetZonePending = false;
        }

        const bool inside = mCabinetZone.contains (spot);
        mCabZone->setMouseCursor (inside ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        setArrows (2, inside);
        fadeHoverLabel (mCabHoverLabel, mCabLabelFadingIn, mCabLabelFadingOut, inside);
    }
    else
    {
        // Once the pointer is off the cabinet, a zone that was held back can be taken over without
        // any visible jump.
        if (mCabinetZonePending)
        {
            mCabinetZone = mPendingCabinetZone;
            mCabinetZonePending = false;
        }

        mCabZone->setMouseCursor (juce::MouseCursor::NormalCursor);
        setArrows (2, false);
        fadeHoverLabel (mCabHoverLabel, mCabLabelFadingIn, mCabLabelFadingOut, false);
    }

    const bool onRoom = over == mRoomButton || (over != nullptr && mRoomButton->isParentOf (over));
    mRoomButton->setMouseCursor (onRoom ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setArrows (0, onRoom);

    auto* down = e.mouseDownPosition.isOrigin() ? nullptr : e.originalComponent;
    // Each neighbour row lights the button that a click on it would press; mouseUp uses the same
    // pairing.
    mUpButton->setState (isRowComponent (down, 1) ? juce::Button::buttonOver : juce::Button::buttonNormal);
    mDownButton->setState (isRowComponent (down, 3) ? juce::Button::buttonOver : juce::Button::buttonNormal);
}

void VantaArcadeComponent::mouseUp (const juce::MouseEvent& e)
{
    auto* target = e.eventComponent;
    auto* origin = e.originalComponent;

    if (! (target == mFlyCaseMask && origin == mFlyCaseMask))
    {
        if (target == mMicZone && origin == mMicZone)
        {
            // The rows are filled before the mode changes, so they fade in with the right
            // contents.
            refreshFlyCaseRows (microphones);
            setFlyCaseMode (microphones);
        }
        else if (target == mCabZone && origin == mCabZone)
        {
            // The event position is relative to the zone component, while mCabinetZone is in
            // screen coordinates, hence the offset.
            const auto p = e.position + mCabZone->getPosition().toFloat();

            if (mCabinetZone.contains (p))
            {
                refreshFlyCaseRows (cabinets);
                setFlyCaseMode (cabinets);
            }
            else
            {
                setFlyCaseMode (closed);
            }
        }
        else if (target == origin && target != mRoomButton && ! mRoomButton->isParentOf (target)
                 && target != mFlyCaseEmpty && ! mFlyCaseEmpty->isParentOf (target))
        {
            // The arrows of the list on display scroll it and must not shut it: in cabinets mode
            // arrows 2 and 3 keep the case open, while arrow 4 closes it.
            const bool keepsOpen = (mFlyCaseMode == microphones && (target == mArrows[4] || target == mArrows[5]))
                                   || (mFlyCaseMode == cabinets && (target == mArrows[2] || target == mArrows[3]));

            if (! keepsOpen)
                setFlyCaseMode (closed);

            return;
        }
    }

    // Triggering the buttons gives a click on a row exactly the effect of pressing up or down.
    if (isRowComponent (origin, 1))
        mUpButton->triggerClick();
    else if (isRowComponent (origin, 3))
        mDownButton->triggerClick();
}

void VantaArcadeComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* origin = e.originalComponent;
    const bool up = wheel.deltaY >= 0.0f;
    int arrow = -1;

    // Over the case itself the open mode decides which list the wheel turns; details moves the
    // cabinets, and closed leaves arrow at -1, so nothing happens.
    if (origin == mFlyCaseEmpty || (origin != nullptr && mFlyCaseEmpty->isParentOf (origin)))
    {
        if (mFlyCaseMode == rooms)
            arrow = up ? 0 : 1;
        else if (mFlyCaseMode == microphones)
            arrow = up ? 4 : 5;
        else if (mFlyCaseMode == cabinets || mFlyCaseMode == details)
            arrow = up ? 2 : 3;
    }
    else if (origin == mCabZone)
    {
        // The component reaches beyond the cabinet, so the wheel counts only inside the current
        // zone.
        if (mCabinetZone.contains (e.position + mCabZone->getPosition().toFloat()))
            arrow = up ? 2 : 3;
    }
    else if (origin == mMicZone)
    {
        arrow = up ? 4 : 5;
    }
    else if (origin == mRoomButton || (origin != nullptr && mRoomButton->isParentOf (origin)))
    {
        arrow = up ? 0 : 1;
    }

    if (arrow >= 0)
        mArrows[(size_t) arrow]->triggerClick();
}
