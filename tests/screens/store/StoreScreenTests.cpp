// Both families' store screens over a small catalogue and the web stand-in: lists and rows,
// the page and its navigation, the cart and its total, check-out, previews, votes, welcome.

#include "web/WebTestSupport.h"
#include "StandInStore.h"

#include "device/ParameterMirror.h"
#include "screens/store/KRVendoryComponent.h"
#include "screens/store/StoreServices.h"
#include "screens/store/VantaVendoryComponent.h"
#include "support/CaptionChecks.h"
#include "support/MouseDriver.h"
#include "support/PixelChecks.h"
#include "support/RecordingBrowser.h"
#include "ui/DialogRunner.h"

namespace
{
    // Every item starts with 3 stars, which the vote test relies on when a refused vote must leave
    // the rating alone.
    VendoryItem item (int id, const char* name, float price, bool bought = false)
    {
        VendoryItem i;
        i.id = id;
        i.name = name;
        i.sizeText = "4x12";
        i.price = price;
        i.bought = bought;
        i.rating = 3;
        return i;
    }

    // totalCount is the number of ids, including those without an item: "Small" below has two ids
    // but lists one cabinet.
    VendoryCategory category (int id, const char* name, juce::Array<int> ids)
    {
        VendoryCategory c;
        c.catID = id;
        c.catName = name;
        c.catDescription = "About " + juce::String (name);
        c.cabinetIds = ids;
        c.totalCount = ids.size();
        return c;
    }

    template <typename Condition>
    bool pumpUntil (Condition condition, int timeoutMs) { return runUntil (condition, timeoutMs, 5); }
}

/** A controller linked to the stand-in, a logged-in account and a catalogue of six cabinets
    in two packs with tiers from 3 (10 %) and 5 (20 %). */
class StoreScreenTest : public ControllerWithStandIn
{
protected:
    void SetUp() override
    {
        ControllerWithStandIn::SetUp();
        auto& c = controller();
        c.mGuiSize = 1.0f;
        // Keeps the welcome notice out of the tests; the one that checks it switches it on again.
        c.mShowWelcomeVendory = 0;
        c.vendoryCart.clear();
        gStoreLoggedIn = 1;
        gInternetReachable = 1;
        // The e-mail and the third text, "AB12", come back in the check-out address as email and
        // pwdR.
        setStoreAccountTexts ("me@example.com", "secret", "AB12");
        StoreFamilyLists::get (false) = {};
        StoreFamilyLists::get (true) = {};

        auto& thread = getInternetInfosThread();
        // The lists belong to the infos thread, so they are filled under its lock, which is held
        // to the end of SetUp.
        const juce::ScopedLock lock (thread.listLock);
        // The items are picked for their edges. Ids 12 and 15 have names that differ only in case,
        // 14 is bought, and the prices 0.125 and 0.375 lie exactly half-way between two cents,
        // which the cart test uses to check rounding.
        thread.mStoreItems = { item (11, "Green 4x12", 9.99f), item (12, "blue 2x12", 9.99f), item (13, "Amber 1x12", 9.99f),
                               item (14, "Bass 8x10", 12.0f, true), item (15, "Blue 2x12", 0.125f), item (16, "Zed 4x10", 0.375f) };
        // Id 11 is in both categories, so putting it in the cart must raise both counts. Id 99 has
        // no item and must simply not be listed.
        thread.mCategories = { category (1, "Pack", { 11, 12, 13, 14, 15, 16 }), category (2, "Small", { 11, 99 }) };
        VendoryDiscount three, five;
        three.discountID = 1;
        three.discountName = "10 % off";
        three.discountQuantity = 3;
        three.discountPercent = 10;
        five.discountID = 2;
        five.discountName = "20 % off";
        five.discountQuantity = 5;
        five.discountPercent = 20;
        thread.mDiscounts = { three, five };
    }

    void TearDown() override
    {
        DialogRunner::clearScript();
        {
            auto& thread = getInternetInfosThread();
            // The inner block lets go of the lock before the base's tear-down runs.
            const juce::ScopedLock lock (thread.listLock);
            thread.mStoreItems.clear();
            thread.mCategories.clear();
            thread.mDiscounts.clear();
        }

        StoreFamilyLists::get (false) = {};
        StoreFamilyLists::get (true) = {};
        ControllerWithStandIn::TearDown();
    }

    // Product type and instance are set before the screen is made, because it is built for the
    // unit they describe. With timer 0 stopped, nothing changes between two checks unless the test
    // asks for it, so the discount text and the first category are brought up by direct calls.
    std::unique_ptr<KRVendoryComponent> makeKR (int instance = 0)
    {
        controller().mProductType = 1;
        controller().mCurrentInstance = instance;
        auto screen = std::make_unique<KRVendoryComponent>();
        screen->stopTimer (0);
        screen->updateDiscountText();
        screen->selectFirstCategory();
        return screen;
    }

    /** The store screen of a unit of that product type (1 KR-404, 3 Vanta), its timer stopped. */
    std::unique_ptr<StoreScreen> makeStore (int productType)
    {
        if (productType == 1)
            return makeKR();

        // Unlike makeKR, this branch selects no category, so a test that needs rows has to choose
        // one itself.
        controller().mProductType = productType;
        auto vanta = std::make_unique<VantaVendoryComponent>();
        vanta->stopTimer();
        return vanta;
    }

    // Gives the names in the order of the rows, so a comparison checks the sorting as well as the
    // content.
    static juce::StringArray shownNames (const StoreScreen& screen)
    {
        juce::StringArray names;

        for (const auto& i : screen.mLists.shown)
            names.add (i.name);

        return names;
    }
};

TEST_F (StoreScreenTest, ACategoryListsItsCabinetsNotBoughtFirstThenByNameIgnoringCase)
{
    auto screen = makeKR();
    // "blue 2x12" and "Blue 2x12" compare equal: they keep the category's order.
    EXPECT_EQ (shownNames (*screen).joinIntoString ("|"), "Amber 1x12|blue 2x12|Blue 2x12|Green 4x12|Zed 4x10|Bass 8x10");
    // Choosing a category also makes its first row the page item: id 13 is "Amber 1x12".
    EXPECT_EQ (screen->mPageItem.id, 13);
    EXPECT_EQ (screen->mPreviewTitle->getText(), "Pack");
    EXPECT_EQ (screen->mPreviewDescription->getText(), "About Pack\n");

    screen->mCategoryList->selectRow (1);
    EXPECT_EQ (shownNames (*screen).joinIntoString ("|"), "Green 4x12");   // 99 has no item
    // A page index of -1 means that the list is showing and no cabinet page is open.
    EXPECT_EQ (screen->mPageIndex, -1);
}

TEST_F (StoreScreenTest, CabinetPagesWrapAroundAndBackToListSelectsThePagesRow)
{
    auto screen = makeKR();
    const int last = screen->mLists.shown.size() - 1;

    struct Step { const char* button; int expectedIndex; };
    screen->showCabinetPage (last, false);

    // With six rows, last is 5. Starting there, Next gives 0 and then 1, and Previous gives 0 and
    // then 5, so both ends are crossed.
    for (auto step : { Step { "Next Cab", 0 }, Step { "Next Cab", 1 }, Step { "Previous Cab", 0 }, Step { "Previous Cab", last } })
    {
        screen->buttonClicked (dynamic_cast<juce::Button*> (screen->findChild (step.button)));
        EXPECT_EQ (screen->mPageIndex, step.expectedIndex) << step.button;
    }

    // The bought cabinet's page: its price, no "Add".
    EXPECT_EQ (screen->mPageItem.name, "Bass 8x10");
    // The bytes are the euro sign in UTF-8. The page writes it straight after the figures, while
    // the cart total puts a space before it.
    EXPECT_EQ (screen->mCabPrice->getText(), juce::String::fromUTF8 ("12.00\xe2\x82\xac"));
    EXPECT_FALSE (screen->mAddButton->isVisible());
    EXPECT_TRUE (screen->mDownloadButton->isVisible());
    EXPECT_FALSE (screen->mCabList->isVisible());

    screen->buttonClicked (screen->mBackButton.get());
    EXPECT_EQ (screen->mPageIndex, -1);
    // The list takes over the row of the page last shown, here the bought cabinet at the bottom,
    // and not the row chosen before paging began.
    EXPECT_EQ (screen->mCabList->getSelectedRow(), last);
    EXPECT_TRUE (screen->mCabList->isVisible());
    EXPECT_FALSE (screen->mAddButton->isVisible());
}

TEST_F (StoreScreenTest, PriceCartAndPreviewLabelsShowTheirWholeTextAtEveryScale)
{
    struct Text { const char* label; juce::String text; };
    const Text texts[] = {
        { "Cab Price", juce::String::fromUTF8 ("12.00\xe2\x82\xac") },
        { "Cart Discount", "Three and more" },
        { "Cart Total", juce::String::fromUTF8 ("1234.56 \xe2\x82\xac") },
        { "Cab Preview Label", "Green 4x12 :  4x12" },
    };

    for (const int productType : { 1, 3 })
    {
        for (const float scale : { 1.0f, 0.75f, 0.5f })
        {
            SCOPED_TRACE (juce::String (productType) + " at " + juce::String (scale));
            // The scale must be set before the screen is made, since the labels get their sizes
            // and fonts from it.
            controller().mGuiSize = scale;
            std::unique_ptr<StoreScreen> screen;

            if (productType == 1)
            {
                screen = makeKR();
            }
            else
            {
                controller().mProductType = productType;
                auto vanta = std::make_unique<VantaVendoryComponent>();
                vanta->stopTimer();
                screen = std::move (vanta);
            }

            for (const auto& t : texts)
            {
                auto* label = dynamic_cast<juce::Label*> (screen->findChild (t.label));
                ASSERT_NE (label, nullptr) << t.label;
                label->setText (t.text, juce::dontSendNotification);
                const auto font = label->getFont();
                EXPECT_LE (font.getHeight(), (float) label->getHeight() + 1.0f) << t.label << ": the figures are cut";   // + rounding
                // A label squeezes its text down to its minimum horizontal scale before it cuts it
                // with dots, so the width is compared at that scale. A text of 100 pixels with a
                // minimum scale of 0.7, for example, needs a label of 70.
                EXPECT_LE (font.getStringWidthFloat (t.text) * label->getMinimumHorizontalScale(), (float) label->getWidth())
                    << t.label << ": the text ends in \"...\"";
            }
        }
    }
}

TEST_F (StoreScreenTest, CartCountsTotalsAndRowRemoval)
{
    auto screen = makeKR();
    auto& cart = controller().vendoryCart;
    const auto euro = juce::String::fromUTF8 (" \xe2\x82\xac");

    // Row 0 is "Amber 1x12" at 9.99. The two calls after it must change nothing, so one entry and
    // the plain price remain.
    screen->addToCart (screen->mLists.shown[0]);
    screen->addToCart (screen->mLists.shown[0]);                 // already in the cart
    screen->addToCart (screen->mLists.shown[5]);                 // bought
    EXPECT_EQ (cart.size(), 1);
    EXPECT_EQ (screen->mCartTotal->getText(), "9.99" + euro);
    EXPECT_EQ (screen->mCartDiscount->getText(), "");

    // Three at 9.99 with the 10 % tier: 29.97 x 0.9 shown with two decimals.
    screen->addToCart (screen->mLists.shown[1]);
    screen->addToCart (screen->mLists.shown[3]);
    EXPECT_EQ (screen->mCartTotal->getText(), "26.97" + euro);
    EXPECT_EQ (screen->mCartDiscount->getText(), "10 % off");
    // Ids 13, 12 and 11 are all in "Pack", but of these only 11 is in "Small", hence 3 and 1.
    EXPECT_EQ (screen->mLists.categories[0].inCartCount, 3);
    EXPECT_EQ (screen->mLists.categories[1].inCartCount, 1);

    // The pack adds the two left; the prices count in whole cents (0.12 and 0.38), then 20 %.
    screen->buttonClicked (screen->mAddPackButton.get());
    // "Pack" has six ids. The bought 14 is left out and three are in the cart already, so 15 and
    // 16 make it five, which reaches the 20 % tier.
    EXPECT_EQ (cart.size(), 5);
    // Half a cent goes to the even neighbour: 12.5 cents become 12 and 37.5 become 38. The sum is
    // 30.47, and 24.376 after the discount, before formatting.
    EXPECT_EQ (screen->mCartTotal->getText(), VendoryStore::formatCartTotal ((29.97f + 0.12f + 0.38f) * 0.8f));
    EXPECT_EQ (screen->mLists.categories[0].inCartCount, 5);

    // A row's button removes its own entry, even when another entry has the same name.
    VendoryItem twin = cart[1];
    // The copy of "blue 2x12" gets an id of its own and goes to the top, so the original moves
    // from row 1 to row 2. A removal by name would take the copy at row 0 instead.
    twin.id = 77;
    cart.insert (0, twin);
    // The cart was changed behind the list's back, so the list has to be told before its row
    // components can be asked for.
    screen->mCartList->updateContent();
    auto* row = dynamic_cast<StoreCartListModel::BasketElement*> (screen->mCartList->getComponentForRowNumber (2));
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->mLabel.getText(), twin.name);
    row->mRemove.triggerClick();
    // triggerClick only posts the click, so the entry disappears once messages have been pumped.
    ASSERT_TRUE (pumpUntil ([&] { return cart.size() == 5; }, 2000));
    EXPECT_EQ (cart[0].id, 77);
    // The count falls from 5 to 4 because id 12 is gone; the copy with id 77 belongs to no
    // category and never counted.
    EXPECT_EQ (screen->mLists.categories[0].inCartCount, 4);

    // The cart and its counts outlive the screen: a new one agrees with them.
    screen.reset();
    // The old screen is deleted first, so the new one can have its counts only from the cart kept
    // in the controller.
    screen = makeKR();
    EXPECT_EQ (screen->mLists.categories[0].inCartCount, 4);

    screen->buttonClicked (screen->mEmptyCartButton.get());
    EXPECT_TRUE (cart.isEmpty());
    EXPECT_EQ (screen->mLists.categories[0].inCartCount, 0);
    EXPECT_EQ (screen->mCartTotal->getText(), "0.00" + euro);
}

TEST_F (StoreScreenTest, CheckOutOpensTheBasketAndKeepsTheCart)
{
    RecordingBrowser browser;
    auto screen = makeKR();

    screen->buttonClicked (screen->mCheckOutButton.get());
    EXPECT_TRUE (browser.opened.isEmpty());                     // empty cart: nothing opens

    screen->addToCart (screen->mLists.shown[0]);
    screen->addToCart (screen->mLists.shown[3]);
    screen->buttonClicked (screen->mCheckOutButton.get());
    ASSERT_EQ (browser.opened.size(), 1);
    // The "@" of the e-mail must be escaped, as it stands in a query.
    EXPECT_TRUE (browser.opened[0].startsWith (base() + "index.php?controller=vkFillBasket&email=me%40example.com&pwdR=AB12&add=0"));
    // The ids are numbered from 0 in the order in which the cabinets were added: 13 first, then
    // 11, although 11 is the smaller id.
    EXPECT_TRUE (browser.opened[0].endsWith ("&id_0=13&id_1=11"));
    EXPECT_EQ (controller().vendoryCart.size(), 2);

    gInternetReachable = 0;
    standIn.reset();                                           // a silent server: nothing opens
    screen->buttonClicked (screen->mCheckOutButton.get());
    EXPECT_EQ (browser.opened.size(), 1);
}

TEST_F (StoreScreenTest, VoteRepliesDecideTheStarsAndTheMessage)
{
    // A null boxTitle means that no message box may come up, so no answer is scripted for that
    // case.
    struct Case { const char* reply; bool rated; int rating; const char* boxTitle; };
    // A registered vote takes its rating from the reply: 4.5 shows as 4 stars, not the 3 that were
    // voted. The other two replies leave the rating at 3 and the cabinet unrated.
    const Case cases[] = {
        { "<vote><rated>1</rated><rate>4.5</rate></vote>", true, 4, "Thank you" },
        { "-1", false, 3, "Error!" },
        { "not xml at all", false, 3, nullptr },
    };

    for (const auto& c : cases)
    {
        standIn->setApiReply ("vote", c.reply);
        // A vote outlives the screen, so cabinet 13 is put back to unrated with 3 stars before the
        // next screen reads it. Without this the second case would start from the first one's
        // result.
        StoreServices::storeVoteResult (13, { VendoryStore::VoteReply::registered, false, 3 });
        auto screen = makeKR();
        screen->showCabinetPage (0, false);
        juce::String title;

        if (c.boxTitle != nullptr)
            DialogRunner::script ({ [&title] (juce::Component& w) { title = w.getName(); }, 0 });

        // The log also holds requests from before, so its length now is the index of the request
        // that the vote will send.
        const int before = standIn->getRequestLog().size();
        screen->vote (3);
        // The vote runs in the background; rating, message box and log are checked once it has
        // finished.
        ASSERT_TRUE (pumpUntil ([&] { return ! screen->mVoteRunning.load(); }, 3000)) << c.reply;

        const auto request = standIn->getRequestLog()[before];
        EXPECT_TRUE (request.contains ("opt=vote")) << request;
        EXPECT_TRUE (request.contains ("&val=3&id=13")) << request;
        EXPECT_EQ (screen->mPageItem.rated, c.rated) << c.reply;
        EXPECT_EQ (screen->mPageItem.rating, c.rating) << c.reply;
        EXPECT_EQ (title.isNotEmpty(), c.boxTitle != nullptr) << c.reply;
        // Nothing left in the script proves that the expected box really came up and took its
        // answer.
        EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0) << c.reply;

        if (c.rated)
        {
            // A rated cabinet takes no hover and no further vote.
            screen->updateStarHover (screen.get(), screen->mStars[2]->getBounds().getCentre());
            EXPECT_FALSE (screen->mStars[0]->isVisible());
            screen->vote (5);
            // The flag is read straight after the call, without pumping: a refused vote never
            // starts.
            EXPECT_FALSE (screen->mVoteRunning.load());
        }

        DialogRunner::clearScript();
    }
}

TEST_F (StoreScreenTest, StarsLightUpToThePointer)
{
    auto screen = makeKR();
    screen->showCabinetPage (0, false);
    // Counts the lit stars, as a star that is not lit is hidden.
    auto visibleStars = [&]
    {
        int n = 0;

        for (auto& s : screen->mStars)
            n += s->isVisible() ? 1 : 0;

        return n;
    };

    struct Case { int x, y, stars; };

    // The order goes up to five and back down to one, which shows that stars also go out again.
    // The last two points lie to the right of the stars and above them, and both must clear the
    // row.
    for (auto c : { Case { 900, 895, 2 }, Case { 960, 895, 4 }, Case { 990, 895, 5 }, Case { 869, 895, 1 },
                    Case { 1020, 895, 0 }, Case { 960, 880, 0 } })
    {
        screen->updateStarHover (screen.get(), { c.x, c.y });
        EXPECT_EQ (visibleStars(), c.stars) << c.x << "," << c.y;
    }
}

TEST_F (StoreScreenTest, PreviewDownloadsOnceAndCanBeRetriedAfterAFailure)
{
    auto screen = makeKR();
    // The space in the cabinet's name is sent as %20. The count below compares whole targets, so
    // this must match the request exactly.
    const auto& previewPath = "/veldmark_data/rmp/rmp_preview_cabinets/Amber%201x12.vkcab";
    auto previewRequests = [&]
    {
        int n = 0;

        for (const auto& t : targets())
            n += t == previewPath ? 1 : 0;

        return n;
    };

    // Not on the server: one request, the failure said, the cabinet not the preview.
    DialogRunner::scriptExitCode (0);
    screen->startPreviewDownload (screen->mLists.shown[0]);
    // The scripted answer is used up when the failure box opens, so an empty script is the sign
    // that the user was told.
    ASSERT_TRUE (pumpUntil ([&] { return DialogRunner::getNumScriptedAnswers() == 0; }, 5000));
    EXPECT_EQ (previewRequests(), 1);
    EXPECT_FALSE (screen->mWaitLabel->isVisible());
    EXPECT_FALSE (screen->isPreviewCabinet (screen->mLists.shown[0]));

    // A retry asks again.
    DialogRunner::scriptExitCode (0);
    screen->startPreviewDownload (screen->mLists.shown[0]);
    // Waiting for the request alone is not enough: the thread must have ended too, or the next
    // download would start while this one is still running.
    ASSERT_TRUE (pumpUntil ([&] { return previewRequests() == 2 && ! controller().mPreviewDownloadThread->isThreadRunning(); }, 5000));

    // Once on the server it downloads and becomes the preview; asking again downloads nothing.
    controller().mStoreModeOn = 1;
    ASSERT_TRUE (StandInStore::addPreviewCabinet (webRoot(), "Amber 1x12"));
    screen->startPreviewDownload (screen->mLists.shown[0]);
    // This third request is the first to find the file, so the count of 3 covers two failures and
    // one success.
    ASSERT_TRUE (pumpUntil ([&] { return screen->isPreviewCabinet (screen->mLists.shown[0]); }, 5000));
    EXPECT_EQ (previewRequests(), 3);
    EXPECT_EQ (controller().mCabinetInfos[1].name, "Amber 1x12");
    screen->showCabinetPage (0, false);
    screen->buttonClicked (screen->mDownloadButton.get());
    // For a cabinet that is already the preview, the button goes straight to its last frame, which
    // stands for a finished download.
    EXPECT_EQ (screen->mDownloadButton->getFrame(), StoreScreen::numDownloadFrames - 1);
    const auto noDownloadRuns = [&] { return screen->mPreviewDownload == nullptr || ! screen->mPreviewDownload->isThreadRunning(); };
    // The count is taken after any download has ended, so that a request sent by mistake would
    // have reached the log by then.
    ASSERT_TRUE (pumpUntil (noDownloadRuns, 5000));
    EXPECT_EQ (previewRequests(), 3);

    // An item without an identifier never downloads.
    screen->startPreviewDownload (VendoryItem());
    ASSERT_TRUE (pumpUntil (noDownloadRuns, 5000));
    EXPECT_EQ (previewRequests(), 3);
}

TEST_F (StoreScreenTest, KRRowsAnswerClicksOnTheirDrawnIcons)
{
    auto screen = makeKR();
    auto& model = *screen->mCabModel;
    juce::Image canvas (juce::Image::ARGB, 413, 64, true);
    juce::Graphics g (canvas);
    // The row is painted before any click, because the clicks are aimed at the areas of the icons
    // as they were drawn.
    model.paintListBoxItem (0, g, 413, 64, false);

    auto click = [&] (juce::Point<int> p)
    {
        // The event is built by hand as a single click without a drag. Pressed and current
        // position are the same point, so the model judges the click by p alone.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  screen.get(), screen.get(), juce::Time::getCurrentTime(), p.toFloat(),
                                  juce::Time::getCurrentTime(), 1, false);
        model.listBoxItemClicked (0, e);
    };

    click (model.mMagnifierHit.getCentre());
    EXPECT_EQ (screen->mPageIndex, 0);
    // Going back to the list sets the index to -1, so the check after the click on the name can
    // tell whether that click opened a page.
    screen->showCabinetPage (-1, false);

    click (model.mCartHit.getCentre());
    EXPECT_TRUE (screen->isInCart (screen->mLists.shown[0]));

    click ({ 2, 2 });                                            // the name: nothing
    EXPECT_EQ (controller().vendoryCart.size(), 1);
    EXPECT_EQ (screen->mPageIndex, -1);

    // The up and down keys stop at the screen; others go on.
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::upKey), screen.get()));
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::downKey), screen.get()));
    // A plain up key is used up by the screen, but with shift held it is passed on, so the
    // modifiers count as well as the key.
    EXPECT_FALSE (screen->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0), screen.get()));
    EXPECT_FALSE (screen->keyPressed (juce::KeyPress (juce::KeyPress::leftKey), screen.get()));
}

TEST_F (StoreScreenTest, KRInstanceChoosesTheMirrorEntries)
{
    struct Case { int instance, number, selector, entry; };
    // The second instance's entries lie 39 further on: 11 becomes 50 and 77 becomes 116. Selector
    // B takes the second set even in instance 0 (36 gives 75), and selector A the first set even
    // in instance 1. Number 93 has a single entry for both.
    const Case cases[] = {
        { 0, 11, KRVendoryComponent::selectorScreen, 11 }, { 1, 11, KRVendoryComponent::selectorScreen, 50 },
        { 0, 36, KRVendoryComponent::selectorB, 75 },      { 1, 36, KRVendoryComponent::selectorA, 36 },
        { 1, 77, KRVendoryComponent::selectorScreen, 116 }, { 1, 93, KRVendoryComponent::selectorScreen, 93 },
    };

    for (const auto& c : cases)
    {
        auto screen = makeKR (c.instance);
        EXPECT_EQ (screen->entryOf (c.number, c.selector), c.entry) << c.instance << " " << c.number;
    }

    // Percent parameters read through the table: 127 shows 100.
    setParameterFromDevice (11 + 39, 127);
    auto screen = makeKR (1);
    uint8_t changed = 0;
    EXPECT_EQ (screen->getParameter (11, changed, true, KRVendoryComponent::selectorScreen), 100.0f);
    // The read has also cleared the entry's changed mark, so the same value is not reported as new
    // again.
    EXPECT_EQ (getParameterEntry (50).changed, 0);
}

TEST_F (StoreScreenTest, KRPresetSelectorShowsTheUnitsPreset)
{
    controller().setPresetName (3, "Crunch");
    controller().setPresetName (7, "Clean");

    // Entry 93 holds the current preset, 94 the preset it came from and 95 whether it was edited.
    // A combo box keeps id 0 for "nothing selected", so ids are one above the preset numbers: 7
    // has id 8, and the edited copy at 100 has 101.
    struct Case { int current, source, edited; const char* text; int selectedId; bool editedItem; };
    const Case cases[] = {
        { 7, 0, 0, "7 Clean", 8, false },
        { 100, 3, 1, "3* Crunch", 101, true },     // the unit plays an edited copy of preset 3
    };

    for (const auto& c : cases)
    {
        setParameterFromDevice (93, c.current);
        setParameterFromDevice (94, c.source);
        setParameterFromDevice (95, c.edited);
        // The screen is made after the three entries are set, so the box is checked as it is first
        // filled.
        auto screen = makeKR();
        auto& box = *screen->mPresetBox;
        EXPECT_EQ (box.getText(), c.text);
        EXPECT_EQ (box.getSelectedId(), c.selectedId) << c.text;
        // indexOfItemId gives -1 for a missing id. The item for the edited copy must exist while
        // such a copy is playing and must be absent otherwise.
        EXPECT_EQ (box.indexOfItemId (101) >= 0, c.editedItem) << c.text;
        EXPECT_EQ (box.getItemText (box.indexOfItemId (8)), "7 Clean");
        EXPECT_FALSE (box.isEnabled());
    }
}

TEST_F (StoreScreenTest, VantaCategoryChoiceResetsEveryFilter)
{
    controller().mProductType = 3;
    auto screen = std::make_unique<VantaVendoryComponent>();
    screen->stopTimer();
    auto& filters = getGlobalFilterThread();

    // The notification is sent synchronously, so the filters have really been switched off before
    // the category is chosen. Without it the test could not tell a reset from filters that had
    // never changed.
    for (auto* t : { screen->mGuitar.get(), screen->mBass.get(), screen->mComputer.get() })
        t->setToggleState (false, juce::sendNotificationSync);

    screen->mSearchField->setText ("green", true);
    // The text reaches the filter thread after a delay, so the test waits for it; choosing the
    // category earlier would leave nothing to reset.
    EXPECT_TRUE (pumpUntil ([&] { return filters.getFilterText() == "green"; }, 2000));
    // The clear button is 15 wide while there is text to clear and 19 when the field is empty,
    // which the end of the test checks again.
    EXPECT_EQ (screen->findChild ("clear Button")->getWidth(), 15);

    screen->updateDiscountText();
    screen->refreshCategoryView();
    // Row 1 is "Small". This one selection has to undo the toggles, the search text and the
    // thread's own copies of them.
    screen->mCategoryList->selectRow (1);

    for (auto* t : { screen->mGuitar.get(), screen->mBass.get(), screen->mComputer.get(), screen->mOnlineToggle.get() })
        EXPECT_TRUE (t->getToggleState()) << t->getName();

    EXPECT_TRUE (filters.getInstrumentFilter (0) && filters.getInstrumentFilter (1));
    EXPECT_TRUE (filters.getSourceFilter (0) && filters.getSourceFilter (1) && filters.getSourceFilter (2));
    EXPECT_EQ (filters.getFilterText(), "");
    EXPECT_EQ (screen->mSearchField->getText(), "");
    EXPECT_EQ (screen->findChild ("clear Button")->getWidth(), 19);
    EXPECT_EQ (screen->mCurrentCategory.catName, "Small");
}

TEST_F (StoreScreenTest, VantaCategoryRowsShowAsSoonAsTheFilterPassEnds)
{
    controller().mProductType = 3;
    auto& filters = getGlobalFilterThread();
    CabinetRecord green;
    green.name = "Green 4x12";
    green.storeCategory = "4x12";
    // The store value is the item's id, which ties this record to "Green 4x12" in the catalogue.
    green.storeValue = 11;
    green.instrument = 0;
    filters.clearLists();   // the next pass builds its list again, with this store
    ASSERT_TRUE (filters.setStoreCabinets ({ green }));

    auto screen = std::make_unique<VantaVendoryComponent>();
    screen->stopTimer();   // no tick: only the end of the pass can show the rows
    screen->updateDiscountText();
    // A list box ignores the selection of a row it does not know of yet, so its content is updated
    // before row 1 is chosen.
    screen->mCategoryList->updateContent();
    screen->mCategoryList->selectRow (1);

    EXPECT_TRUE (pumpUntil ([&] { return screen->mLists.shown.size() == 1; }, 3000));
    EXPECT_EQ (shownNames (*screen).joinIntoString ("|"), "Green 4x12");   // 99 has no item
    // The list box's model must agree with the shown items: a filled list alone would not prove
    // that the rows can be seen.
    EXPECT_EQ (screen->mCabList->getModel()->getNumRows(), 1);
    EXPECT_EQ (screen->mSearchLabel->getText(), "1 available items");

    screen.reset();
    // The lists are cleared once the filter thread has left state 1, so that no pass is still
    // working on them.
    EXPECT_TRUE (pumpUntil ([&] { return filters.getState() != 1; }, 3000));
    filters.clearLists();
}

TEST_F (StoreScreenTest, VantaMiniEditorFollowsTheUnit)
{
    controller().mProductType = 3;
    // The unit starts with its power amp on, so that the later case can show it being switched
    // off.
    setParameterFromDevice (0, 1);
    setParameterFromDevice (1, 2);
    auto screen = std::make_unique<VantaVendoryComponent>();
    screen->stopTimer();

    struct Case { int number, value; std::function<bool()> check; const char* what; };
    auto* models = dynamic_cast<juce::ComboBox*> (screen->getParameterControl (1));
    auto* presence = dynamic_cast<juce::Slider*> (screen->getParameterControl (3));
    // The cases build on each other, since the entries keep their values. Switching the power amp
    // off hides the model box, so that case follows those for model and presence, and the mute is
    // then checked with the power amp still off.
    const Case cases[] = {
        { 1, 9, [&] { return models->getSelectedId() == 8; }, "a model of 7 or more selects item 8" },
        { 3, 127, [&] { return presence->getValue() == 100.0; }, "presence 127 shows 100" },
        { 0, 0, [&] { return screen->mLargeVeil->isVisible() && ! models->isVisible(); }, "power amp off" },
        { 36, 1, [&] { return screen->mMuteButton->getToggleState(); }, "mute from the unit" },
    };

    for (const auto& c : cases)
    {
        setParameterFromDevice (c.number, c.value);
        // The timer is stopped, so each tick is made by hand: it carries the new entry from the
        // mirror to the controls.
        screen->timerCallback();
        EXPECT_TRUE (c.check()) << c.what;
    }
}

TEST_F (StoreScreenTest, TheWelcomeShowsOncePerRunOnceTheScreenIsOnScreen)
{
    controller().mProductType = 3;
    controller().mShowWelcomeVendory = 1;
    // The flag belongs to the whole run and not to a screen, so an earlier test may have left it
    // set.
    StoreServices::welcomeShown() = false;

    // Made before it is anywhere, the screen waits to show its notice until it is on screen.
    auto first = std::make_unique<VantaVendoryComponent>();
    first->stopTimer();
    first->timerCallback();
    // The tick must neither show the notice nor use up its one showing, as the next tick, with the
    // screen visible, still has to bring it up.
    EXPECT_EQ (first->mWelcome, nullptr);
    ASSERT_TRUE (MouseDriver::show (*first));
    first->timerCallback();
    ASSERT_NE (first->mWelcome, nullptr);
    EXPECT_TRUE (first->mWelcome->isOnDesktop());
    first.reset();

    controller().mProductType = 1;
    // The second screen is of the other family, which shows that both share the one flag: it is on
    // screen and ticks, yet no notice appears.
    auto second = std::make_unique<KRVendoryComponent>();
    second->stopTimer (0);
    ASSERT_TRUE (MouseDriver::show (*second));
    second->timerCallback (0);
    EXPECT_EQ (second->mWelcome, nullptr);
}

TEST_F (StoreScreenTest, MiniEditorKnobsAreCaptionedAndTheListsStayBareAtEveryScale)
{
    // Both families write their captions as text, as tall at every scale.
    struct Family { int productType; std::vector<float> scales; std::vector<const char*> knobs; };
    const Family families[] = {
        { 1, { 1.0f, 0.75f, 0.5f }, { "input volume", "power amp volume", "Power Amp Presence", "Power Amp Depth", "Distance Slider",
               "Center Slider", "Tilmix Slider", "Overload Slider", "DryWet Slider", "output volume" } },
        { 3, { 1.0f, 0.75f, 0.5f }, { "power amp volume", "Power Amp Presence", "Power Amp Depth", "Distance Slider", "Center Slider",
               "output volume", "setup output volume" } },
    };
    // The captions' grey against the brushed metal and the panels' edges (at most 0.24).
    constexpr float captionBrightness = 0.28f;

    for (const auto& family : families)
    {
        for (const float scale : family.scales)
        {
            SCOPED_TRACE (juce::String (family.productType) + " at " + juce::String (scale));
            controller().mGuiSize = scale;
            auto screen = makeStore (family.productType);
            // The snapshot includes the children, so a caption counts only if no control covers
            // it.
            const auto shown = screen->createComponentSnapshot (screen->getLocalBounds());

            for (auto* name : family.knobs)
            {
                auto* knob = screen->findChild (name);
                ASSERT_NE (knob, nullptr) << name;
                // The knob may sit inside another component, so its area is converted to the
                // screen's coordinates. For a knob 50 wide and 100 high, the strip below is its
                // last 20 rows, with 10 pixels cut from either side.
                const auto bounds = screen->getLocalArea (knob, knob->getLocalBounds());
                // The caption sits in the knob's lowest fifth, below the dial.
                const auto strip = bounds.withTop (bounds.getY() + bounds.getHeight() * 4 / 5).reduced (bounds.getWidth() / 5, 0);
                EXPECT_GT (brightestIn (shown, strip), captionBrightness) << name << " has no caption";
            }

            // The screen's own painting, without its children: background and store panels.
            juce::Image painted (juce::Image::RGB, screen->getWidth(), screen->getHeight(), true);
            {
                juce::Graphics g (painted);
                // Calling paint directly leaves the children out. In the snapshot the lists would
                // hide a caption painted beneath them; here it would show as bright pixels.
                screen->paint (g);
            }

            for (auto* name : { "Category List Box", "Cart List Box" })
            {
                auto* list = screen->findChild (name);
                ASSERT_NE (list, nullptr) << name;
                EXPECT_LT (brightestIn (painted, screen->getLocalArea (list, list->getLocalBounds())), captionBrightness)
                    << "a caption under the " << name;
            }
        }
    }
}

// The mini editors' captions, both families, at each size: whole, clear of the controls, their
// letters no lower than the others' and light on the dark metal.
TEST_F (StoreScreenTest, MiniEditorCaptionsAreWholeAsTallAsTheOthersAndStandOutAtEveryScale)
{
    // The unit's sections on, so that no veil of a section switched off dims its captions:
    // the simulation, power amp (a model with presence) and miking.
    const struct { int productType; std::vector<std::pair<int, int>> sectionsOn; std::vector<const char*> named; } families[] = {
        { 1, { { 0, 1 }, { 1, 1 }, { 2, 4 }, { 7, 1 } },
          { "PRESET", "POWER AMP", "MIKING", "PREVIEW", "VOLUME", "PRESENCE", "DEPTH", "INPUT", "OUTPUT" } },
        { 3, { { 0, 1 }, { 1, 4 }, { 6, 1 } },
          { "PRESET", "POWER AMP", "MIKING", "VOLUME", "PRESENCE", "DEPTH", "OUTPUT", "SETUP LEVEL" } },
    };

    for (const auto& family : families)
    {
        // The entries are set before any screen of this family is made, so even the first painting
        // has its sections switched on.
        for (auto [number, value] : family.sectionsOn)
            setParameterFromDevice (number, value);

        for (const float scale : { 0.5f, 0.75f, 1.0f })
        {
            SCOPED_TRACE (juce::String (family.productType) + " at " + juce::String (scale));
            controller().mGuiSize = scale;
            auto screen = makeStore (family.productType);
            const auto captions = textCaptionsOf (*screen);

            // The captions are looked up by their exact text first, because the fault check below
            // judges those it is given and would not notice a missing one.
            for (auto* text : family.named)
                EXPECT_TRUE (std::any_of (captions.begin(), captions.end(), [&] (const auto& c) { return c.text == text; })) << text;

            // The faults are joined into one text and compared with an empty one, so a failure
            // names them all at once.
            EXPECT_EQ (captionFaultsOnPainting (*screen, captions).joinIntoString ("\n"), "");
        }
    }
}
