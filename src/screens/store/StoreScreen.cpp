// The store side both families share: building and placing the page, painting it, the
// category view, the cabinet page and its navigation, the preview download and the vote.

#include "screens/store/StoreScreen.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "screens/store/StoreServices.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/DialogRunner.h"
#include "ui/EmbeddedArt.h"
#include "ui/UiResources.h"
#include "ui/VeldmarkMessageWindow.h"
#include "usb/USBThread.h"

namespace
{
    const juce::Colour whiteSmoke (0xfff5f5f5);
    const juce::Colour textGrey (0xff909090);
    const juce::Colour darkGrey (0xff262626);
    const juce::Colour grey (0xff808080);

    juce::Image img (const char* name) { return EmbeddedArt::findImage (name); }

    // Adds a newline only where one is missing; an empty description becomes a single newline.
    juce::String withFinalNewLine (const juce::String& text)
    {
        return text.endsWith ("\n") ? text : text + "\n";
    }
}

StoreScreen::StoreScreen (const StoreLayout& layout)
    : mLayout (layout),
      mLists (StoreFamilyLists::get (layout.krFamily))
{
    mRegularFont = UiResources::getFont (UiResources::regularTypeface, 18.0f);
    mMediumFont = UiResources::getFont (UiResources::boldTypeface, 18.0f);
    mPriceFont = UiResources::getFont (UiResources::boldTypeface, 18.0f).boldened();
    mTitleFont = UiResources::getFont (UiResources::boldTypeface, 40.0f);

    mController = MainTraitement::getInstance();

    // The download thread belongs to the controller; the screen keeps a plain pointer and listens.
    // Taking over its progress lets a screen opened during a download start from the current
    // figure.
    if (mController != nullptr && mController->mPreviewDownloadThread != nullptr)
    {
        mPreviewDownload = mController->mPreviewDownloadThread.get();
        mPreviewDownload->addListener (this);
        mDownloadProgress = mPreviewDownload->mProgress.load();
    }

    mLightGlow.setGlowProperties (5.0f, juce::Colours::white);
    mDarkGlow.setGlowProperties (3.0f, juce::Colours::black);
}

StoreScreen::~StoreScreen()
{
    // The code -1 tells welcomeClosed that the screen is going, not that the user answered: no
    // setting is saved and the focus is not handed back.
    if (mWelcome != nullptr && mWelcome->isCurrentlyModal())
        mWelcome->exitModalState (-1);

    mWelcome.reset();

    // The thread pointer is owned by the controller, so it may be used only while the controller
    // still exists.
    if (mPreviewDownload != nullptr && MainTraitement::getInstance() != nullptr)
        mPreviewDownload->removeListener (this);

    getInternetInfosThread().removeListener (this);

    // Lists and models are separate members, so detaching the models first keeps a list from
    // calling one that is already destroyed. The lists are null if the page was never created.
    for (auto* list : { mCategoryList.get(), mCartList.get(), mCabList.get() })
        if (list != nullptr)
            list->setModel (nullptr);

    mLists.shown.clear();
}

//==============================================================================
std::unique_ptr<juce::ListBox> StoreScreen::makeList (const juce::String& name, juce::ListBoxModel* model)
{
    // Unlike the store buttons and labels, which start hidden, a list is visible at once. The
    // model is not owned by the list and must outlive it or be detached.
    auto list = std::make_unique<juce::ListBox> (name, model);
    list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list->setColour (juce::ListBox::textColourId, juce::Colours::white);
    list->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    auto& bar = list->getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, darkGrey);
    bar.setColour (juce::ScrollBar::trackColourId, grey);
    bar.setAutoHide (mLayout.scrollBarsHide);
    list->getViewport()->setScrollBarsShown (true, false);
    addAndMakeVisible (*list);
    return list;
}

std::unique_ptr<CorvaneDrawableButton> StoreScreen::makeStoreButton (const juce::String& name, const char* off,
                                                                     const char* on, const juce::String& tooltip)
{
    auto button = std::make_unique<CorvaneDrawableButton> (name);
    // img does not accept a null name, so a button with no pressed picture uses its off picture
    // for both states.
    button->setOnOffImages (img (off), img (on != nullptr ? on : off));
    button->setClickingTogglesState (false);

    // The KR family's store buttons carry neither tooltips nor the hand cursor.
    if (! mLayout.krFamily)
    {
        button->setTooltip (tooltip);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    button->addListener (this);
    addChildComponent (*button);
    return button;
}

std::unique_ptr<juce::Label> StoreScreen::makeStoreLabel (const juce::String& name, const juce::Font& font,
                                                          juce::Colour colour, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (name);
    label->setFont (font);
    label->setColour (juce::Label::textColourId, colour);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setJustificationType (justification);
    label->setBorderSize ({});
    // A scale of 1 forbids squeezing, so long text ends in dots; callers lower it for labels whose
    // text must stay readable in full.
    label->setMinimumHorizontalScale (1.0f);
    addChildComponent (*label);
    return label;
}

// Must run once before layoutStorePage, paintStore's pictures and the refresh methods, which use
// the children without testing them. Buttons and labels are created hidden, and the ones the list
// view needs are shown at the end; showCabinetPage later switches between the two views.
void StoreScreen::createStorePage()
{
    mListPanel = img ("list_bg_png");
    mPagePanel = img ("preview_bg_png");
    mPanelPicture = mListPanel;
    mStarPicture = img ("rate_it_png");
    mHoverStarPicture = img ("rate_it_v_png");
    mStoryPicture = img ("story_png");

    // The button gets the address of mDownloadProgress, not a copy, so later writes to that member
    // reach it.
    mDownloadButton = std::make_unique<CorvaneAnimButton> ("Download", &mDownloadProgress, false);
    mDownloadButton->setImage (img ("download_button_frames_png"), numDownloadFrames);

    if (! mLayout.krFamily)
    {
        mDownloadButton->setTooltip ("Download and listen to this cabinet");
        mDownloadButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    mDownloadButton->addListener (this);
    addChildComponent (*mDownloadButton);

    mAddButton = makeStoreButton ("Add", "add_to_cart_off_png", "add_to_cart_pushed_png", "Add this cabinet to cart");
    mAddPackButton = makeStoreButton ("Add Pack", "add_to_cart_off_png", "add_to_cart_pushed_png", "Add all these cabinets to cart");
    mEmptyCartButton = makeStoreButton ("Empty Cart", "emptycart1_png", "emptycart2_png", "Empty the shopping cart list");
    mDiscountHelpButton = makeStoreButton ("Discount Help Button", "help3_png", "help3_png", mLists.discountText);
    mDiscountHelpButton->setWantsKeyboardFocus (false);
    // Undoes the hand cursor that makeStoreButton gave it: this button is there for its tooltip,
    // which updateDiscountText renews.
    mDiscountHelpButton->setMouseCursor (juce::MouseCursor::NormalCursor);
    mCheckOutButton = makeStoreButton ("Check Out", "chkout1_png", "chkout2_png", "Check out this command");
    mBackButton = makeStoreButton ("Back To List", "button_left_png", nullptr, "Go back to the cabinet list");
    mPreviousButton = makeStoreButton ("Previous Cab", "button_left_png", nullptr, "See previous cabinet description");
    mNextButton = makeStoreButton ("Next Cab", "button_right_png", nullptr, "See next cabinet description");

    mPreviewTitle = makeStoreLabel ("Preview Title", mMediumFont, juce::Colours::white, juce::Justification::centred);
    mPreviewTitle->setMinimumHorizontalScale (0.5f);

    // The KR family has no studio label, so mStudioName stays null there and its uses must test
    // for it.
    if (! mLayout.krFamily)
        mStudioName = makeStoreLabel ("Studio Name", mRegularFont, juce::Colours::white, juce::Justification::centred);

    mPreviewDescription = makeStoreLabel ("Preview Description", mMediumFont, textGrey, juce::Justification::centredTop);

    mCabDescription = std::make_unique<CorvaneTextLabel> ("Cab Description");
    mCabDescription->setReadOnly (true);
    mCabDescription->setMultiLine (true, true);
    mCabDescription->setColour (juce::TextEditor::textColourId, textGrey);
    mCabDescription->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    mCabDescription->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    mCabDescription->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    mCabDescription->setFont (mMediumFont);
    mCabDescription->setIndents (0, 0);
    addChildComponent (*mCabDescription);

    // A long price or tier name squeezes rather than ending in "...".
    mCabPrice = makeStoreLabel ("Cab Price", mPriceFont, juce::Colours::white, juce::Justification::centred);
    mCabPrice->setMinimumHorizontalScale (0.6f);
    mCartDiscount = makeStoreLabel ("Cart Discount", mMediumFont, juce::Colours::white, mLayout.cartDiscountJustification);
    mCartDiscount->setMinimumHorizontalScale (0.5f);
    mCartTotal = makeStoreLabel ("Cart Total", mPriceFont, juce::Colours::white, juce::Justification::centredRight);
    // Writes to the discount and total labels, so it has to come after both are made.
    updateCartTotal();

    // The models come first because each list is built with a pointer to its own.
    mCartModel = std::make_unique<StoreCartListModel> (*this);
    mCategoryModel = std::make_unique<StoreCategoryListModel> (*this);
    mCabModel = std::make_unique<StoreCabListModel> (*this, mLayout.krFamily);
    mCartList = makeList ("Cart List Box", mCartModel.get());
    mCategoryList = makeList ("Category List Box", mCategoryModel.get());
    mCabList = makeList ("Cab List Box", mCabModel.get());

    mWaitIcon = std::make_unique<CorvaneAnimImage> ("Wait Icon", false);
    mWaitIcon->setImage (img ("loading_circlelist6_png"), numDownloadFrames);
    // A component does not own its effect, so the two glows must live as long as the children that
    // use them.
    mWaitIcon->setComponentEffect (&mLightGlow);
    addChildComponent (*mWaitIcon);

    mWaitLabel = makeStoreLabel ("Wait label", mTitleFont, whiteSmoke, juce::Justification::centred);
    mWaitLabel->setComponentEffect (&mDarkGlow);
    mWaitProgress = makeStoreLabel ("Wait progress", mRegularFont, whiteSmoke, juce::Justification::centred);
    mWaitProgress->setComponentEffect (&mDarkGlow);

    // These components show the hover picture and start hidden; the rating itself is painted by
    // paintStore. Each passes its mouse events to the screen, where getStarIndex turns the
    // component back into 0 to 4. Index 2 has the tooltip "3/5".
    for (size_t i = 0; i < mStars.size(); ++i)
    {
        auto star = std::make_unique<juce::ImageComponent> (juce::String());
        star->setImage (mHoverStarPicture);
        star->setInterceptsMouseClicks (true, false);
        star->addMouseListener (this, false);

        if (! mLayout.krFamily)
        {
            star->setTooltip ("Rate this cabinet " + juce::String ((int) i + 1) + "/5");
            star->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        }

        addChildComponent (*star);
        mStars[i] = std::move (star);
    }

    // The cabinet description and price are shown here too but hold no text yet; showCabinetPage
    // hides them when it shows the list.
    for (auto* c : std::initializer_list<juce::Component*> { mEmptyCartButton.get(), mCheckOutButton.get(),
                                                             mDiscountHelpButton.get(), mCartList.get(), mCategoryList.get(),
                                                             mPreviewTitle.get(), mCartDiscount.get(), mCartTotal.get(),
                                                             mCabList.get(), mPreviewDescription.get(),
                                                             mCabDescription.get(), mCabPrice.get() })
        c->setVisible (true);

    updateAddPackButton();

    if (mStudioName != nullptr)
        mStudioName->setVisible (true);
}

// Places the children from the layout's unscaled coordinates and the current mScale, so it must
// run again when the scale changes. It needs the children from createStorePage.
void StoreScreen::layoutStorePage()
{
    const auto& l = mLayout;
    // Heights are worked out from the base size each time, so repeated calls do not add up: at a
    // scale of 1.5 the regular font is 27 high.
    mRegularFont.setHeight (18.0f * mScale);
    mTitleFont.setHeight (40.0f * mScale);
    // A label keeps its own copy of a font, so resizing the member alone would not change it.
    mWaitLabel->setFont (mTitleFont);

    mDownloadButton->setScale (mScale);
    setAnimButtonBounds (mDownloadButton.get(), l.download.x, l.download.y, 1.0f);

    for (auto [button, at] : { std::pair { mAddButton.get(), l.add }, std::pair { mAddPackButton.get(), l.addPack },
                               std::pair { mEmptyCartButton.get(), l.emptyCart }, std::pair { mCheckOutButton.get(), l.checkOut },
                               std::pair { mDiscountHelpButton.get(), l.discountHelp } })
        setZoomedImageBounds (button, at.x, at.y, 1.0f);

    setComponentBoundsScaled (mBackButton.get(), l.backToList);
    setComponentBoundsScaled (mPreviousButton.get(), l.previousCab);
    setComponentBoundsScaled (mNextButton.get(), l.nextCab);

    auto placeLabel = [this] (juce::Label* label, juce::Rectangle<int> r, int font)
    {
        if (label != nullptr)
            setLabelBoundsScaled (label, r.getX(), r.getY(), r.getWidth(), r.getHeight(), font);
    };

    placeLabel (mPreviewTitle.get(), l.previewTitle, 45);
    placeLabel (mStudioName.get(), l.studioName, 25);
    placeLabel (mPreviewDescription.get(), l.previewDescription, 27);
    // The price's box is lower and narrower than its font ("12.00€") and reaches past the page's
    // right edge, where the panel beside it hides its end: it grows about its centre in height and
    // leftwards in width, and ends inside the page, so the figures are whole.
    {
        const auto grown = l.cabPrice.withSizeKeepingCentre (l.cabPrice.getWidth(), juce::jmax (l.cabPrice.getHeight(), priceBoxHeight));
        // With a grown right edge of 700, a page limit of 690 and a box width of 90, the label
        // runs from 600 to 690.
        const int right = juce::jmin (grown.getRight(), l.cabList.getRight() - pageInnerMargin);
        placeLabel (mCabPrice.get(), grown.withLeft (right - priceBoxWidth).withRight (right), 27);
    }
    placeLabel (mCartDiscount.get(), l.cartDiscount, 27);
    placeLabel (mCartTotal.get(), l.cartTotal, 27);
    placeLabel (mWaitLabel.get(), l.waitLabel, 40);
    // Sits directly under the wait label with the same left edge and width, 30 units high.
    placeLabel (mWaitProgress.get(), l.waitLabel.translated (0, l.waitLabel.getHeight()).withHeight (30), 25);
    setTextEditorBoundsScaled (mCabDescription.get(), l.cabDescription.getX(), l.cabDescription.getY(),
                               l.cabDescription.getWidth(), l.cabDescription.getHeight(), 27);

    for (auto [list, r, rows, thickness] : { std::tuple { mCartList.get(), l.cartList, 5, 11 },
                                             std::tuple { mCategoryList.get(), l.categoryList, 5, 11 },
                                             std::tuple { mCabList.get(), l.cabList, 8, 20 } })
    {
        setComponentBoundsScaled (list, r);
        // The row height comes from the scaled list height, so the number of rows in view stays
        // the same at each scale: a cabinet list 400 high gets rows of 50. The minimum of 1 covers
        // a list that has no height yet.
        list->setRowHeight (juce::jmax (1, list->getHeight() / rows));
        list->getViewport()->setScrollBarThickness (scaled (thickness));
    }

    // The size must be set before the centre, since centring works from the current size.
    mWaitIcon->setSize (mWaitIcon->getFrameWidth(), mWaitIcon->getFrameHeight());
    mWaitIcon->setCentrePosition (getLocalBounds().getCentre());

    // The same starX and starY serve paintStore, so the hover stars lie exactly over the painted
    // ones.
    for (size_t i = 0; i < mStars.size(); ++i)
        setImageBoundsScaled (mStars[i].get(), l.starX[i], l.starY, mHoverStarPicture);

    mCabList->updateContent();
    mCartList->updateContent();
}

// Paints from back to front: background, panel, then on a cabinet page its picture, the story and
// the rating. mPageIndex of -1 means the list view, where only the background and panel are drawn.
void StoreScreen::paintStore (juce::Graphics& g)
{
    const auto& l = mLayout;

    g.fillAll (juce::Colours::black);

    // The KR family has a background per scale; the Vanta family's is scaled.
    if (mLayout.krFamily)
        g.drawImageAt (mBackground, 0, 0);
    else if (mBackground.isValid())
        g.drawImage (mBackground, 0, 0, scaled (mBackground.getWidth()), scaled (mBackground.getHeight()),
                     0, 0, mBackground.getWidth(), mBackground.getHeight());

    // Takes unscaled layout coordinates and scales both position and size; an empty image is
    // skipped.
    auto drawAt = [this, &g] (const juce::Image& image, int x, int y)
    {
        if (image.isValid())
            g.drawImage (image, scaled (x), scaled (y), scaled (image.getWidth()), scaled (image.getHeight()),
                         0, 0, image.getWidth(), image.getHeight());
    };

    drawAt (mPanelPicture, l.panel.x, l.panel.y);

    if (mPageIndex != -1)
    {
        // Centres the picture in the panel, then shifts it by the layout's offset: a 400 wide
        // picture in a 600 wide panel starts at 100 plus pagePictureX.
        drawAt (mPagePicture, (mPanelPicture.getWidth() - mPagePicture.getWidth()) / 2 + l.pagePictureX, 140);
        drawAt (mStoryPicture, l.story.x, l.story.y);

        if (mPageItem.id > 0)
        {
            // The limit keeps the starX index within its five places. A rating of 3 fills places 0
            // to 2 and outlines 3 and 4; a rating of 9 fills all five.
            const int filled = juce::jlimit (0, 5, mPageItem.rating);

            for (int i = 0; i < filled; ++i)
                drawAt (mStarPicture, l.starX[(size_t) i], l.starY);

            // The places not yet earned show as outlines, so the rating reads out of five.
            for (int i = filled; i < 5; ++i)
                drawEmptyStar (g, l.starX[(size_t) i], l.starY);
        }
    }
}

void StoreScreen::drawEmptyStar (juce::Graphics& g, int x, int y)
{
    const juce::Rectangle<float> box ((float) scaled (x), (float) scaled (y),
                                      (float) scaled (mStarPicture.getWidth()), (float) scaled (mStarPicture.getHeight()));
    // Sized from the star picture so that outlines and filled stars match: a 30 pixel picture
    // gives an outer radius of 12 and an inner one of 5.1.
    const float size = juce::jmin (box.getWidth(), box.getHeight());
    juce::Path star;
    star.addStar (box.getCentre(), 5, size * 0.17f, size * 0.4f);
    g.setColour (textGrey);
    // The line grows with the scale but never gets thinner than one pixel: 3 at a scale of 2, and
    // 1 rather than 0.75 at 0.5.
    g.strokePath (star, juce::PathStrokeType (juce::jmax (1.0f, 1.5f * mScale)));
}

void StoreScreen::repaintScaled (juce::Rectangle<int> area)
{
    // Takes layout units and scales position and size separately, as paintStore does, so the area
    // matches what is drawn there.
    const juce::Rectangle<int> scaledArea (scaled (area.getX()), scaled (area.getY()),
                                           scaled (area.getWidth()), scaled (area.getHeight()));
    mRepaintedAreas.add (scaledArea);
    repaint (scaledArea);
}

void StoreScreen::showWelcomeNotice (const juce::String& text, juce::ModalComponentManager::Callback* callback)
{
    // Takes ownership at once, so the callback is deleted if the notice turns out not to be
    // wanted. Otherwise text and callback wait for showPendingWelcome.
    std::unique_ptr<juce::ModalComponentManager::Callback> owned (callback);

    if (mController == nullptr || StoreServices::welcomeShown() || mController->mShowWelcomeVendory != 1)
        return;

    // Built from the constructor, before the screen is anywhere: a window made modal now would
    // never get the keyboard.
    mPendingWelcomeText = text;
    mPendingWelcomeCallback = std::move (owned);
}

void StoreScreen::showPendingWelcome()
{
    // May be called repeatedly: it returns until the screen is showing, and again once the
    // callback has been handed over or a window exists.
    if (mPendingWelcomeCallback == nullptr || mWelcome != nullptr || ! isShowing())
        return;

    auto window = std::make_unique<VeldmarkMessageWindow> ("Welcome to La Vendory!", "Welcome to La Vendory!",
                                                           mPendingWelcomeText, 1);
    window->setOneButton ("OK");
    window->addDontShowAgainToggle();
    // Set through the returned reference; showWelcomeNotice reads it and queues no further notice
    // while it is true.
    StoreServices::welcomeShown() = true;
    window->showCentred (this);
    window->grabInitialFocus();
    // The callback passes to the modal manager, which deletes it, and the pending pointer becomes
    // null. The last argument keeps the manager from deleting the window, which mWelcome owns.
    window->enterModalState (! WindowFront::isWaitingForUser (*window), mPendingWelcomeCallback.release(), false);
    mWelcome = std::move (window);
}

void StoreScreen::welcomeClosed (int, int result)
{
    // Null when the destructor has already dropped the window; the steps below then do nothing.
    auto* window = dynamic_cast<VeldmarkMessageWindow*> (mWelcome.get());

    if (window != nullptr && result != -1 && window->isDontShowAgainOn() && mController != nullptr)
    {
        mController->mShowWelcomeVendory = 0;
        mController->saveConfig();
    }

    // Run without a loop of its own: the keyboard goes back to the store's window by hand.
    if (window != nullptr && result != -1)
    {
        window->setVisible (false);
        window->returnFocusToOwner();
    }

    // The screen may be deleted before the posted call runs, so the call holds it weakly.
    juce::Component::SafePointer<StoreScreen> screen (this);

    // The window goes after its modal callback has returned.
    juce::MessageManager::callAsync ([screen]
    {
        if (screen != nullptr)
            screen->mWelcome.reset();
    });
}

juce::Component* StoreScreen::findChild (const juce::String& name) const
{
    // Looks at direct children only and returns the first with that name.
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

int StoreScreen::getStarIndex (const juce::Component* c) const
{
    for (size_t i = 0; i < mStars.size(); ++i)
        if (mStars[i].get() == c)
            return (int) i;

    return -1;
}

//==============================================================================
VendoryItemArray StoreScreen::buildShownList (const VendoryCategory& category)
{
    // Builds a fresh array and leaves mLists alone; showCategory is what puts the result in place.
    VendoryItemArray shown;
    VendoryStore::buildShownList (category, StoreServices::storeItems(), shown);
    return shown;
}

void StoreScreen::selectCategory (int row)
{
    // A row outside the categories gives an empty category rather than leaving the previous one
    // current.
    mCurrentCategory = juce::isPositiveAndBelow (row, mLists.categories.size()) ? mLists.categories.getReference (row)
                                                                               : VendoryCategory();
}

void StoreScreen::showCategory (int row)
{
    // A negative row means that no row is selected, and the current category stays.
    if (row < 0)
        return;

    selectCategory (row);
    mLists.shown = buildShownList (mCurrentCategory);
    // The first item becomes the page item although no page is open, and an empty category gives a
    // default item. mPageIndex is not touched here: categoryRowChosen closes an open page itself,
    // after this call.
    mPageItem = mLists.shown.isEmpty() ? VendoryItem() : mLists.shown.getReference (0);
    mCabList->selectRow (0, false, true);
    mCabList->updateContent();
    mCabList->repaint();
    updateAddPackButton();
}

void StoreScreen::updateAddPackButton()
{
    // Offered only in the list view and only when there is something to add. It reads both
    // mPageIndex and the shown list, so it must be called after either changes.
    if (mAddPackButton != nullptr)
        mAddPackButton->setVisible (mPageIndex == -1 && ! mLists.shown.isEmpty());
}

void StoreScreen::categoryRowChosen (int row)
{
    showCategory (row);
    showCabinetPage (-1, false);
}

void StoreScreen::refreshCategoryView()
{
    if (mCategoryList != nullptr && mCabList != nullptr)
    {
        mCategoryList->updateContent();
        mCategoryList->selectRow (0, false, true);
        // Goes back to the first category. With no categories the selected row is -1, showCategory
        // returns at once and the labels below keep the current category's text.
        showCategory (mCategoryList->getSelectedRow());
        mCabList->updateContent();
    }

    mPreviewTitle->setText (mCurrentCategory.catName, juce::dontSendNotification);
    mPreviewDescription->setText (withFinalNewLine (mCurrentCategory.catDescription), juce::dontSendNotification);
}

void StoreScreen::refreshLists()
{
    for (auto* list : { mCabList.get(), mCategoryList.get() })
    {
        list->updateContent();
        list->repaint();
    }

    updateAddPackButton();
}

//==============================================================================
void StoreScreen::showCabinetPage (int index, bool selectInList)
{
    // Leaving a page changes the panel under the children; on the list already, only children
    // change, and they repaint themselves.
    bool panelChanges = true;

    // A negative index shows the list view, any other the page of that entry in the shown list.
    // Both branches set the panel picture and the visibility of the children, so either view can
    // follow the other.
    if (index < 0)
    {
        // Comparing images checks whether they share the same pixel data, not the pixels, so this
        // costs little.
        panelChanges = mPageIndex != -1 || mPanelPicture != mListPanel;
        mPageIndex = -1;
        mPreviewTitle->setText (mCurrentCategory.catName, juce::dontSendNotification);
        mPreviewDescription->setText (withFinalNewLine (mCurrentCategory.catDescription), juce::dontSendNotification);
        mPanelPicture = mListPanel;

        for (auto* c : std::initializer_list<juce::Component*> { mPreviewTitle.get(), mPreviewDescription.get(), mCabList.get() })
            c->setVisible (true);

        updateAddPackButton();

        for (auto* c : std::initializer_list<juce::Component*> { mCabDescription.get(), mStudioName.get(), mCabPrice.get(),
                                                                 mAddButton.get(), mDownloadButton.get(), mBackButton.get(),
                                                                 mPreviousButton.get(), mNextButton.get() })
            if (c != nullptr)
                c->setVisible (false);

        // By default the first row is selected. With selectInList the cabinet just viewed is
        // looked up by id, as its position may have changed; if it is no longer listed, row stays
        // -1 and the selection is left alone.
        int row = 0;

        if (selectInList && mPageItem.id > 0)
        {
            row = -1;

            for (int i = 0; i < mLists.shown.size(); ++i)
                if (mLists.shown.getReference (i).id == mPageItem.id)
                {
                    row = i;
                    break;
                }
        }

        if (row >= 0)
            mCabList->selectRow (row, false, true);

        mCabList->updateContent();
    }
    else
    {
        // Tested before anything is changed, so a bad index leaves the current view whole.
        if (! juce::isPositiveAndBelow (index, mLists.shown.size()))
            return;

        mPageIndex = index;
        mPageItem = mLists.shown.getReference (index);
        mPreviewTitle->setText (mPageItem.name, juce::dontSendNotification);
        mCabDescription->setText (mPageItem.description, false);

        if (mStudioName != nullptr)
            mStudioName->setText (mPageItem.infoText.isNotEmpty() ? "by " + mPageItem.infoText : juce::String(),
                                  juce::dontSendNotification);

        mCabPrice->setText (VendoryStore::formatItemPrice (mPageItem.price), juce::dontSendNotification);
        mPanelPicture = mPagePanel;

        for (auto* c : std::initializer_list<juce::Component*> { mPreviewDescription.get(), mAddPackButton.get(), mCabList.get() })
            c->setVisible (false);

        for (auto* c : std::initializer_list<juce::Component*> { mCabDescription.get(), mStudioName.get(), mCabPrice.get(),
                                                                 mDownloadButton.get(), mBackButton.get(),
                                                                 mPreviousButton.get(), mNextButton.get() })
            if (c != nullptr)
                c->setVisible (true);

        // Set both ways on each page, because the previous cabinet may have been a bought one with
        // the button hidden.
        mAddButton->setVisible (! mPageItem.bought);

        // The cabinet already loaded as the preview shows a full button, any other an empty one.
        const double progress = isPreviewCabinet (mPageItem) ? 1.0 : 0.0;

        // A running download keeps its own progress; only an idle thread is set to this page's
        // value.
        if (mPreviewDownload != nullptr && ! mPreviewDownload->isThreadRunning())
            mPreviewDownload->mProgress = progress;

        mDownloadProgress = progress;
        // Called directly so that the button takes up the new progress now and not at its next
        // tick.
        mDownloadButton->timerCallback();
        mPagePicture = StoreServices::pictureOf (mPageItem);
    }

    // Still true after a cabinet page is opened, since the picture and rating painted by
    // paintStore change with each cabinet.
    if (panelChanges)
        repaintScaled (mLayout.pageArea);
}

void StoreScreen::showNextCabinet (int direction)
{
    const int size = mLists.shown.size();

    if (size == 0)
        return;

    int index = mPageIndex + direction;

    // The index must wrap before the call, because showCabinetPage takes a negative one as the
    // list view. With 5 cabinets, 4 forward gives 0 and 0 back gives 4.
    if (index >= size)
        index = 0;
    else if (index < 0)
        index = size - 1;

    showCabinetPage (index, false);
}

//==============================================================================
bool StoreScreen::isInCart (const VendoryItem& item) const
{
    return StoreServices::isInCart (item);
}

void StoreScreen::refreshCountsAndLists()
{
    // The shared end of each cart change: the rows, the pack button, the total and the cart list
    // all depend on the cart.
    refreshLists();
    updateCartTotal();
    mCartList->updateContent();
    mCartList->repaint();
}

void StoreScreen::addToCart (const VendoryItem& item)
{
    // The categories go along with the item, and the view is refreshed only when the service
    // reports that it was added.
    if (StoreServices::addToCart (item, mLists.categories))
        refreshCountsAndLists();
}

void StoreScreen::removeFromCart (int index)
{
    StoreServices::removeFromCart (index, mLists.categories);
    refreshCountsAndLists();
}

void StoreScreen::addPack()
{
    // Adds the cabinets of the category on view, which is why the button is hidden when that list
    // is empty.
    StoreServices::addPack (mLists.shown, mLists.categories);
    refreshCountsAndLists();
}

void StoreScreen::emptyCart()
{
    StoreServices::emptyCart (mLists.categories);
    refreshCountsAndLists();
}

void StoreScreen::updateCartTotal()
{
    // Worked out afresh from the whole cart and the current tiers, so no running sum has to be
    // kept right; call it after either changes.
    const auto total = VendoryStore::computeCartTotal (StoreServices::cart(), mLists.tiers);
    mCartDiscount->setText (total.discountText, juce::dontSendNotification);
    mCartTotal->setText (VendoryStore::formatCartTotal (total.total), juce::dontSendNotification);
}

void StoreScreen::updateDiscountText()
{
    // The tiers come first because the discount text and the total at the end are both worked out
    // from them.
    mLists.tiers = StoreServices::tiers();
    mLists.discountText = StoreServices::discountText (mLists.tiers);

    if (mDiscountHelpButton != nullptr && ! mLayout.krFamily)
        mDiscountHelpButton->setTooltip (mLists.discountText);

    // The counts follow the cart, which outlives every copy of the catalogue.
    mLists.categories = StoreServices::categories();

    // The categories were just replaced, so their cart counts have to be made again from the cart.
    VendoryStore::recountInCart (StoreServices::cart(), mLists.categories);

    updateCartTotal();
    // Only marks the change; the lists themselves are not refreshed here.
    mCategoriesChanged = true;
}

void StoreScreen::checkOut()
{
    StoreServices::checkOut (this);
}
