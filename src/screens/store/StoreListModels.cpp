// The three store lists: categories with their counts, the cart with a remove button per
// row, and the cabinets (rows of components on the Vanta family, drawn whole on the KR family).

#include "screens/store/StoreScreen.h"

#include "device/MainTraitement.h"
#include "screens/store/StoreServices.h"
#include "ui/EmbeddedArt.h"
#include "ui/UiResources.h"

namespace
{
    const juce::Colour selectedCategory (93, 113, 150);
    const juce::Colour selectedCabinet (63, 73, 105);
    const juce::Colour boughtName (74, 178, 197);
    const juce::Colour boughtSize (44, 148, 167);
    const juce::Colour inCartName (130, 96, 180);
    const juce::Colour sizeGrey (144, 144, 144);

    juce::Image img (const char* name) { return EmbeddedArt::findImage (name); }

    // Rounds to the nearest pixel; a plain cast would cut the fraction off and shift scaled
    // positions.
    int px (float value) { return juce::roundToInt (value); }
}

//==============================================================================
StoreCategoryListModel::StoreCategoryListModel (StoreScreen& screen)
    : mScreen (screen),
      mFont (UiResources::getFont (UiResources::boldTypeface, 18.0f))
{
}

int StoreCategoryListModel::getNumRows()
{
    // Read afresh from the shared lists, so the list box needs updateContent after the lists
    // change.
    return mScreen.mLists.categories.size();
}

void StoreCategoryListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for a row past the end of the content, so the row is checked before it is
    // used.
    if (! juce::isPositiveAndBelow (row, mScreen.mLists.categories.size()))
        return;

    const auto& category = mScreen.mLists.categories.getReference (row);
    const float s = mScreen.mScale;

    if (selected)
        g.fillAll (selectedCategory);

    g.setColour (juce::Colours::white);
    g.setFont (mFont.withHeight ((float) height * 0.7f));
    g.drawText (category.catName, 4, 0, width - 4, height, juce::Justification::centredLeft, true);

    // Same order as the layout's categoryColumns: total, bought, in cart.
    const int counts[] = { category.totalCount, category.boughtCount, category.inCartCount };
    const auto rowFont = mFont.withHeight ((float) height * 0.7f);

    for (size_t i = 0; i < 3; ++i)
    {
        const int x = px ((float) mScreen.mLayout.categoryColumns[i] * s);
        const int columnWidth = countColumnWidth (s);
        const juce::String text (counts[i]);
        // The line at the column's left edge. At scale 2 a column at 315 starts at 630 and is 80
        // wide, which ends where the next line stands, at 710.
        g.fillRect (x, 0, 1, height);
        g.setFont (fitCount (rowFont, text, columnWidth));
        g.drawText (text, x, 0, columnWidth, height, juce::Justification::centred, false);
    }
}

int StoreCategoryListModel::countColumnWidth (float scale)
{
    return px (40.0f * scale);
}

juce::Font StoreCategoryListModel::fitCount (const juce::Font& font, const juce::String& text, int columnWidth)
{
    // A long count gets a smaller font rather than losing its last digits at the column's edge;
    // two pixels are kept clear on each side, of the line on its left and the next on its right.
    const float room = (float) juce::jmax (1, columnWidth - 4);
    const float width = font.getStringWidthFloat (text);

    if (width <= room)
        return font;

    // With a column of 40 the room is 36: a count 45 wide at height 20 is drawn at 20 * 36 / 45 =
    // 16. The floor of 1 on the room keeps the height above zero in very narrow columns.
    return font.withHeight (font.getHeight() * room / width);
}

void StoreCategoryListModel::selectedRowsChanged (int lastRowSelected)
{
    // JUCE may pass -1 when no row is selected, and the value is handed on as it is.
    mScreen.categoryRowChosen (lastRowSelected);
}

//==============================================================================
StoreCartListModel::BasketElement::BasketElement (StoreCartListModel& model)
    : mModel (model)
{
    mLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    mLabel.setInterceptsMouseClicks (false, false);
    const auto picture = img ("remove_line3_png");
    mRemove.setImages (picture, picture, picture);
    mRemove.setTooltip ("Remove from cart");
    mRemove.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mRemove.setClickingTogglesState (false);
    mRemove.addListener (this);
    addAndMakeVisible (mLabel);
    addAndMakeVisible (mRemove);
    // The row takes no clicks itself but lets its button have them; elsewhere the click falls
    // through to the list box, which selects the row.
    setInterceptsMouseClicks (false, true);
}

void StoreCartListModel::BasketElement::buttonClicked (juce::Button*)
{
    // The row's own entry goes, even when another entry has the same name.
    mModel.removeRow (mRow);
}

StoreCartListModel::StoreCartListModel (StoreScreen& screen)
    : mScreen (screen),
      mFont (UiResources::getFont (UiResources::boldTypeface, 18.0f))
{
}

int StoreCartListModel::getNumRows()
{
    return StoreServices::cart().size();
}

void StoreCartListModel::paintListBoxItem (int, juce::Graphics& g, int, int, bool selected)
{
    // The name and button are a BasketElement's, so only the selection bar is painted here.
    if (selected)
        g.fillAll (selectedCategory);
}

// The list box owns what is returned and offers it again later as existing. When something else is
// returned, existing has to be deleted here, or it would leak.
juce::Component* StoreCartListModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    const auto& cart = StoreServices::cart();

    if (row >= cart.size())
    {
        delete existing;
        return nullptr;
    }

    auto* element = dynamic_cast<BasketElement*> (existing);

    if (element == nullptr)
    {
        delete existing;
        element = new BasketElement (*this);
    }

    const float s = mScreen.mScale;
    // 37 serves while the list itself has not been made yet.
    const int h = mScreen.mCartList != nullptr ? mScreen.mCartList->getRowHeight() : 37;
    // A reused element may have served another row, so its row, text and bounds are all written
    // again. buttonClicked relies on mRow to remove the right entry.
    element->mRow = row;
    element->mLabel.setFont (mFont.withHeight ((float) h * 0.7f));
    element->mLabel.setText (cart.getReference (row).name, juce::dontSendNotification);
    element->mLabel.setBounds (px (6.0f * s), 0, px (160.0f * s), h);
    // From six entries on the button uses the other position: on the Vanta layout 355 in place of
    // 380.
    const int removeX = cart.size() > 5 ? mScreen.mLayout.cartRemoveXMany : mScreen.mLayout.cartRemoveXFew;
    // A square of half the row height, centred: a row of 40 gives 20 by 20 at 10 from the top.
    element->mRemove.setBounds (px ((float) removeX * s), px ((float) h * 0.25f), px ((float) h * 0.5f), px ((float) h * 0.5f));
    return element;
}

void StoreCartListModel::removeItemNamed (const juce::String& name)
{
    // removeRow checks the index, so the search result needs no test here.
    removeRow (VendoryStore::findCartEntryNamed (StoreServices::cart(), name));
}

void StoreCartListModel::removeRow (int row)
{
    if (! juce::isPositiveAndBelow (row, StoreServices::cart().size()))
        return;

    // The row component goes with the refresh: the removal runs after its click has returned.
    juce::Component::SafePointer<StoreScreen> screen (&mScreen);

    // The safe pointer turns null if the screen is closed before the call runs; the row number is
    // copied into the lambda, as the clicked element may be gone by then.
    juce::MessageManager::callAsync ([screen, row]
    {
        if (screen != nullptr)
            screen->removeFromCart (row);
    });
}

//==============================================================================
StoreCabListModel::CabElement::CabElement (StoreCabListModel& model)
    : mModel (model)
{
    const auto loupe = img ("loupe_png");
    mMoreInfo.setImages (loupe, loupe, loupe);
    mMoreInfo.setTooltip ("More cab info");
    const auto add = img ("add_short_png");
    mAddToCart.setImages (add, add, add);
    mAddToCart.setTooltip ("Add this cabinet to cart");
    // The button is given the address of mProgress, and refreshComponentForRow writes the row's
    // progress there.
    mDownload = std::make_unique<CorvaneAnimButton> ("Download", &mProgress, false);
    mDownload->setImage (img ("download_button_frames_png"), StoreScreen::numDownloadFrames);
    mDownload->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mDownload->setTooltip ("Download and listen to this cabinet");
    mName.setJustificationType (juce::Justification::topLeft);
    mSize.setJustificationType (juce::Justification::bottomLeft);

    for (auto* label : { &mName, &mSize })
    {
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    for (auto* button : std::initializer_list<juce::Button*> { &mMoreInfo, &mAddToCart, mDownload.get() })
    {
        button->setClickingTogglesState (false);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Added hidden: refreshComponentForRow shows either this picture or the add button.
    addChildComponent (mStatus);
    setInterceptsMouseClicks (false, true);
}

void StoreCabListModel::CabElement::buttonClicked (juce::Button* button)
{
    auto& screen = mModel.mScreen;

    // The shown list can shrink between the row's last refresh and the click.
    if (! juce::isPositiveAndBelow (mRow, screen.mLists.shown.size()))
        return;

    // A copy, since the calls below may change the list a reference would point into.
    const auto item = screen.mLists.shown.getReference (mRow);

    if (button == &mMoreInfo)
    {
        screen.showCabinetPage (mRow, false);
    }
    else if (button == mDownload.get())
    {
        // The page item is set first, so it already names this cabinet when the download starts.
        screen.mPageItem = item;
        screen.startPreviewDownload (item);

        // Has the rows refreshed, so the download icon can move on this row and rest on the one
        // previewed before.
        screen.mCabList->updateContent();
    }
    else if (button == &mAddToCart)
    {
        screen.addToCart (item);
    }
}

// drawsRows picks one of two ways for the whole list: true paints rows and finds the icon from the
// click position, false gives each row a CabElement with real buttons.
StoreCabListModel::StoreCabListModel (StoreScreen& screen, bool drawsRows)
    : mScreen (screen),
      mDrawsRows (drawsRows),
      mNameFont (UiResources::getFont (UiResources::boldTypeface, 27.0f)),
      mSizeFont (UiResources::getFont (UiResources::boldTypeface, 20.0f))
{
}

juce::Colour StoreCabListModel::selectedText() const
{
    return mScreen.mCabList != nullptr ? mScreen.mCabList->findColour (juce::ListBox::textColourId) : juce::Colours::white;
}

int StoreCabListModel::getNumRows()
{
    return mScreen.mLists.shown.size();
}

void StoreCabListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (selectedCabinet);

    // The selection bar above is for both ways; the rest is for painted rows.
    if (! mDrawsRows || ! juce::isPositiveAndBelow (row, mScreen.mLists.shown.size()))
        return;

    const auto& item = mScreen.mLists.shown.getReference (row);
    const float s = mScreen.mScale;

    // Download icon: the preview's frame follows its download.
    const auto strip = img ("download_button_frames_png");
    const int frameW = strip.getWidth(), frameH = strip.getHeight() / StoreScreen::numDownloadFrames;
    // The strip stacks its frames from top to bottom, and the progress picks one: 0.5 gives frame
    // 15, read from 15 * frameH down. Cabinets other than the preview stay on frame 0.
    const int frame = mScreen.isPreviewCabinet (item) ? juce::roundToInt (mScreen.mDownloadProgress * 30.0) : 0;
    const int drawnW = px ((float) frameW * 0.35f * s), drawnH = px ((float) frameH * 0.35f * s);
    g.drawImage (strip, px (280.0f * s), px (10.0f * s), drawnW, drawnH, 0, frame * frameH, frameW, frameH);
    // Relative to the row and the same for each row, so listBoxItemClicked can use it whichever
    // row was painted last.
    mDownloadHit = { px (270.0f * s), px (10.0f * s), drawnW, drawnH };

    const auto loupe = img ("loupe_png");
    const int loupeW = px ((float) loupe.getWidth() * s), loupeH = px ((float) loupe.getHeight() * s);
    g.drawImage (loupe, px (220.0f * s), px (15.0f * s), loupeW, loupeH, 0, 0, loupe.getWidth(), loupe.getHeight());
    mMagnifierHit = { px (220.0f * s), px (10.0f * s), loupeW, loupeH };

    juce::Colour nameColour = juce::Colours::white, sizeColour = sizeGrey;

    // Bought is tested before in cart, here and in cartIcon, so colour and icon agree for an item
    // that is both.
    if (item.bought)
    {
        nameColour = boughtName;
        sizeColour = boughtSize;
    }
    else if (mScreen.isInCart (item))
    {
        nameColour = inCartName;
    }

    // The bought and in-cart colours do not read on the selection bar.
    if (selected)
        nameColour = sizeColour = selectedText();

    g.setColour (nameColour);
    g.setFont (mNameFont.withHeight (27.0f * s));
    g.drawText (item.name, 4, 0, width - 4, height, juce::Justification::topLeft, true);
    g.setColour (sizeColour);
    g.setFont (mSizeFont.withHeight (20.0f * s));
    g.drawText (item.sizeText, px (4.0f * s), 0, width - px (4.0f * s), height - px (10.0f * s),
                juce::Justification::bottomLeft, true);

    const auto icon = cartIcon (item);
    // Taken from the same function as the click test, so the drawn icon and its click area cannot
    // drift apart.
    mCartHit = cartIconArea (item);
    g.drawImage (icon, mCartHit.getX(), mCartHit.getY(), mCartHit.getWidth(), mCartHit.getHeight(),
                 0, 0, icon.getWidth(), icon.getHeight());
}

juce::Image StoreCabListModel::cartIcon (const VendoryItem& item) const
{
    return img (item.bought ? "icone_stock_png" : mScreen.isInCart (item) ? "icone_buy_png" : "add_short_png");
}

juce::Rectangle<int> StoreCabListModel::cartIconArea (const VendoryItem& item) const
{
    // The wide ADD picture starts further left than the small stock and cart icons; a click
    // answers wherever the picture shows.
    const float s = mScreen.mScale;
    const auto icon = cartIcon (item);
    const bool adds = ! item.bought && ! mScreen.isInCart (item);
    return { px ((adds ? 330.0f : 340.0f) * s), px (10.0f * s), px ((float) icon.getWidth() * s), px ((float) icon.getHeight() * s) };
}

juce::Component* StoreCabListModel::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    // Painted rows have no component. Rows past the end get none either, and existing is freed in
    // both cases.
    if (mDrawsRows || row >= mScreen.mLists.shown.size())
    {
        delete existing;
        return nullptr;
    }

    auto* element = dynamic_cast<CabElement*> (existing);

    if (element == nullptr)
    {
        delete existing;
        element = new CabElement (*this);
    }

    const auto& item = mScreen.mLists.shown.getReference (row);
    const float s = mScreen.mScale;
    const int h = mScreen.mCabList != nullptr ? mScreen.mCabList->getRowHeight() : 64;
    // Above five cabinets the icons move 25 to the left; the magnifier goes from 245 to 220.
    const float a = mScreen.mLists.shown.size() > 5 ? 25.0f : 0.0f;
    element->mRow = row;
    element->mName.setFont (mNameFont.withHeight (27.0f * s));
    element->mSize.setFont (mSizeFont.withHeight (20.0f * s));
    element->mName.setText (item.name, juce::dontSendNotification);
    element->mSize.setText (item.sizeText, juce::dontSendNotification);
    element->mName.setBounds (px (4.0f * s), 0, px (300.0f * s), h);
    element->mSize.setBounds (px (4.0f * s), 0, px (300.0f * s), h - px (10.0f * s));

    auto placeByPicture = [s] (juce::Component& c, const juce::Image& picture, float x, float y)
    {
        c.setBounds (px (x * s), px (y * s), px ((float) picture.getWidth() * s), px ((float) picture.getHeight() * s));
    };

    placeByPicture (element->mMoreInfo, img ("loupe_png"), 245.0f - a, 15.0f);

    auto& download = *element->mDownload;
    download.setScale (0.35f * s);
    download.setBounds (px ((305.0f - a) * s), px (10.0f * s), px ((float) download.getFrameWidth() * 0.35f * s),
                        px ((float) download.getFrameHeight() * 0.35f * s));

    // Only the preview's row follows the download; the others rest on frame 0.
    element->mProgress = mScreen.isPreviewCabinet (item) ? mScreen.mDownloadProgress : 0.0;
    // With the timer stopped, one tick called by hand brings the button to the progress just
    // written.
    download.stopTimer();
    download.timerCallback();
    download.repaint();

    // Both branches set the colours and the visibility of the picture and the add button, because
    // a reused element still has those of its former row.
    if (item.bought || mScreen.isInCart (item))
    {
        const bool bought = item.bought;
        const auto colour = selected ? selectedText() : bought ? boughtName : inCartName;
        element->mName.setColour (juce::Label::textColourId, colour);
        element->mSize.setColour (juce::Label::textColourId, colour);
        const auto picture = img (bought ? "icone_stock_png" : "icone_buy_png");
        element->mStatus.setImage (picture);
        placeByPicture (element->mStatus, picture, 365.0f - a, 10.0f);
        element->mStatus.setVisible (true);
        element->mAddToCart.setVisible (false);
    }
    else
    {
        element->mName.setColour (juce::Label::textColourId, selected ? selectedText() : juce::Colours::white);
        // The same grey as sizeGrey, 144 in each channel.
        element->mSize.setColour (juce::Label::textColourId, selected ? selectedText() : juce::Colour (0xff909090));
        element->mStatus.setVisible (false);
        placeByPicture (element->mAddToCart, img ("add_short_png"), 355.0f - a, 10.0f);
        element->mAddToCart.setVisible (true);
    }

    return element;
}

void StoreCabListModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Rows made of components answer through their buttons in buttonClicked, so clicks are worked
    // out here only for painted rows.
    if (! mDrawsRows || ! juce::isPositiveAndBelow (row, mScreen.mLists.shown.size()))
        return;

    const auto item = mScreen.mLists.shown.getReference (row);
    const auto p = e.getPosition();

    // The clicked row's own icon: the rectangle of the last row painted may be another icon's.
    if (cartIconArea (item).contains (p))
    {
        mScreen.addToCart (item);
    }
    else if (mDownloadHit.contains (p))
    {
        mScreen.mPageItem = item;
        mScreen.startPreviewDownload (item);
    }
    else if (mMagnifierHit.contains (p))
    {
        mScreen.showCabinetPage (row, false);
    }
}
