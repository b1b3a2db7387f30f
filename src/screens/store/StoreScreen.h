#pragma once

#include "screens/store/StoreLayout.h"
#include "ui/CorvaneAnimButton.h"
#include "ui/CorvaneAnimImage.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneTextLabel.h"
#include "ui/ResizableEditor.h"
#include "web/DownloadThread.h"
#include "web/InternetInfosThread.h"

#include <array>
#include <atomic>
#include <memory>

class MainTraitement;
class StoreScreen;

/** The category rows: name, then the total, bought and in-cart counts in three columns. */
class StoreCategoryListModel : public juce::ListBoxModel
{
public:
    explicit StoreCategoryListModel (StoreScreen& screen);
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    /** The width of each count's column at a scale. */
    static int countColumnWidth (float scale);
    /** The font a count is drawn in: the row's, made smaller when the count would not fit. */
    static juce::Font fitCount (const juce::Font& font, const juce::String& text, int columnWidth);

    StoreScreen& mScreen;
    juce::Font mFont;
};

/** The cart rows: a name and a remove button each. */
class StoreCartListModel : public juce::ListBoxModel
{
public:
    class BasketElement : public juce::Component,
                          public juce::Button::Listener
    {
    public:
        explicit BasketElement (StoreCartListModel& model);
        void buttonClicked (juce::Button*) override;

        StoreCartListModel& mModel;
        int mRow = 0;
        juce::Label mLabel;
        CorvaneDrawableButton mRemove { "Remove from cart" };
    };

    explicit StoreCartListModel (StoreScreen& screen);
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    /** Removes the first cart entry of that name. */
    void removeItemNamed (const juce::String& name);
    void removeRow (int row);

    StoreScreen& mScreen;
    juce::Font mFont;
};

/** The cabinet rows. The Vanta family builds each row from child components; the KR family
    draws rows whole and finds the icon under a click from the rectangles of the last painting. */
class StoreCabListModel : public juce::ListBoxModel
{
public:
    class CabElement : public juce::Component,
                       public juce::Button::Listener
    {
    public:
        explicit CabElement (StoreCabListModel& model);
        void buttonClicked (juce::Button*) override;

        StoreCabListModel& mModel;
        int mRow = 0;
        double mProgress = 0.0;
        juce::Label mName, mSize;
        CorvaneDrawableButton mMoreInfo { "More cab info" };
        CorvaneDrawableButton mAddToCart { "Add this cabinet to cart" };
        std::unique_ptr<CorvaneAnimButton> mDownload;
        juce::ImageComponent mStatus;
    };

    StoreCabListModel (StoreScreen& screen, bool drawsRows);
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    /** A selected row's text: the list's own text colour, which reads on the selection bar. */
    juce::Colour selectedText() const;
    /** The state icon a drawn row shows for its cabinet (stock, cart or ADD), and where it is
        drawn in the row, which is where a click adds the cabinet. */
    juce::Image cartIcon (const VendoryItem& item) const;
    juce::Rectangle<int> cartIconArea (const VendoryItem& item) const;

    StoreScreen& mScreen;
    const bool mDrawsRows;
    juce::Font mNameFont, mSizeFont;
    /** The icons' rectangles of the last row painted (the cart's is that row's own icon). */
    juce::Rectangle<int> mCartHit, mDownloadHit, mMagnifierHit;
};

/** What both families' store screens share: the catalogue lists, the cabinet page, the cart
    with its total and check-out, the preview download and the rating. Each family adds its
    mini editor and timer and passes its layout. */
class StoreScreen : public juce::Component,
                    public juce::Button::Listener,
                    public InternetInfosThread::Listener,
                    public DownloadThread::Listener,
                    public ResizableEditor
{
public:
    static constexpr int numDownloadFrames = 31;
    /** The cabinet page's price, in unscaled pixels: room for "999.99€" in its font, ending
        this far inside the page. */
    static constexpr int priceBoxWidth = 106;
    static constexpr int priceBoxHeight = 28;
    static constexpr int pageInnerMargin = 7;

    explicit StoreScreen (const StoreLayout& layout);
    ~StoreScreen() override;

    // Lists
    /** Opens category row: the shown list of its cabinets. */
    virtual void showCategory (int row);
    void selectCategory (int row);
    /** A category row chosen in the list. */
    virtual void categoryRowChosen (int row);
    void refreshCategoryView();
    void refreshLists();
    /** "Add Pack" shows on the list page only while the list has a cabinet to add. */
    void updateAddPackButton();

    // Page
    void showCabinetPage (int index, bool selectInList);
    void showNextCabinet (int direction);

    // Cart
    bool isInCart (const VendoryItem& item) const;
    void addToCart (const VendoryItem& item);
    void removeFromCart (int index);
    void addPack();
    void emptyCart();
    void updateCartTotal();
    void updateDiscountText();
    void checkOut();

    // Preview and rating
    void startPreviewDownload (const VendoryItem& item);
    void downloadFinished() override;
    void updateStarHover (juce::Component* over, juce::Point<int> screenPoint);
    void vote (int value);
    bool isPreviewCabinet (const VendoryItem& item) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Worker callback: raises a flag for the timer
    void handleStoreInfos() override;

    /** The welcome notice closed; a ticked "Don't Show again" is saved. */
    void welcomeClosed (int dialogId, int result);

    /** Store buttons; true when the button was one of them. */
    bool handleStoreButton (juce::Button* button);

    /** The store's share of a timer tick: catalogue, category view, download rows, wait label. */
    void storeTick();

    juce::Component* findChild (const juce::String& name) const;
    int getStarIndex (const juce::Component* c) const;

    const StoreLayout& mLayout;
    StoreFamilyLists& mLists;
    MainTraitement* mController = nullptr;
    DownloadThread* mPreviewDownload = nullptr;
    double mDownloadProgress = 0.0;          // the preview thread's progress as the animations read it
    int mPageIndex = -1;
    VendoryItem mPageItem;
    VendoryCategory mCurrentCategory;
    juce::String mPendingPreviewName;
    juce::Image mPanelPicture, mListPanel, mPagePanel, mPagePicture, mStarPicture, mHoverStarPicture,
                mStoryPicture, mBackground;
    std::atomic<bool> mCatalogueFinished { false }, mCategoriesChanged { false };
    std::atomic<bool> mVoteRunning { false };

    std::unique_ptr<StoreCategoryListModel> mCategoryModel;
    std::unique_ptr<StoreCartListModel> mCartModel;
    std::unique_ptr<StoreCabListModel> mCabModel;
    std::unique_ptr<juce::ListBox> mCategoryList, mCartList, mCabList;
    std::unique_ptr<CorvaneAnimButton> mDownloadButton;
    std::unique_ptr<CorvaneDrawableButton> mAddButton, mAddPackButton, mEmptyCartButton, mCheckOutButton,
                                           mDiscountHelpButton, mBackButton, mPreviousButton, mNextButton;
    std::unique_ptr<juce::Label> mPreviewTitle, mStudioName, mPreviewDescription, mCabPrice,
                                 mCartDiscount, mCartTotal, mWaitLabel, mWaitProgress;
    juce::uint32 mLoadStartMs = 0;
    std::unique_ptr<CorvaneTextLabel> mCabDescription;
    std::unique_ptr<CorvaneAnimImage> mWaitIcon;
    std::unique_ptr<juce::Component> mWelcome;
    /** The welcome notice asked for before the screen was on screen. */
    juce::String mPendingWelcomeText;
    std::unique_ptr<juce::ModalComponentManager::Callback> mPendingWelcomeCallback;
    std::array<std::unique_ptr<juce::ImageComponent>, 5> mStars;
    juce::GlowEffect mLightGlow, mDarkGlow;
    juce::Font mRegularFont, mMediumFont, mPriceFont, mTitleFont;

    /** Areas asked to repaint since the last look; tests read and clear it. */
    juce::RectangleList<int> mRepaintedAreas;

protected:
    /** Builds the store page's children (after the family's mini editor, so they lie above it). */
    void createStorePage();
    /** Places the store page's children by the layout. */
    void layoutStorePage();
    /** Background, panel, page picture, story plate and rating stars. */
    void paintStore (juce::Graphics&);
    /** A rating place not filled: the star's outline where the filled star would be. */
    void drawEmptyStar (juce::Graphics&, int x, int y);
        void repaintScaled (juce::Rectangle<int> area);
    /** Asks for the welcome notice once per run while the setting asks for it; the callback ends
        it. It shows once the screen is on screen (the tick looks), with the keyboard. */
    void showWelcomeNotice (const juce::String& text, juce::ModalComponentManager::Callback* callback);

    /** Called after a preview download succeeded, on the message thread. */
    virtual void previewLoaded() {}
    /** The shown list of a category's identifiers (the Vanta family filters it). */
    virtual VendoryItemArray buildShownList (const VendoryCategory& category);

private:
    std::unique_ptr<juce::ListBox> makeList (const juce::String& name, juce::ListBoxModel* model);
    std::unique_ptr<CorvaneDrawableButton> makeStoreButton (const juce::String& name, const char* off, const char* on,
                                                            const juce::String& tooltip);
    std::unique_ptr<juce::Label> makeStoreLabel (const juce::String& name, const juce::Font& font, juce::Colour colour,
                                                 juce::Justification justification);
    void refreshCountsAndLists();
    void showPendingWelcome();
    void previewDownloadEnded (bool succeeded);
    void showLoadProgress (bool writerBusy);
    void finishVote (int itemId, int kind, bool rated, int rating);
};
