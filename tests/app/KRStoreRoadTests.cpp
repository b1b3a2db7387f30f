// The KR-404 store's cabinet page in the real window, against a simulated unit and the web
// stand-in: the window that says a preview could not be downloaded, the price whole at every
// scale, and nothing of the cabinet shown before left drawn when the page turns; the
// check-out's wait when the unit is pulled.
#include "KREditorRoadFixture.h"

#include "screens/store/CheckOutWindow.h"
#include "support/RecordingBrowser.h"
#include "support/StderrCapture.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/EmbeddedArt.h"

namespace
{
    class KRStoreRoad : public KREditorRoad
    {
    protected:
        /** A click on the category's row, once the store has its catalogue and shows the first
            category; true once the category's list shows. */
        static bool openCategory (KRVendoryComponent& store, const juce::String& name)
        {
            const auto& categories = store.mLists.categories;

            if (! waitFor ([&] { return ! categories.isEmpty() && store.mPreviewTitle->getText() == categories.getReference (0).catName; }))
                return false;

            for (int row = 0; row < categories.size(); ++row)
            {
                if (categories.getReference (row).catName == name)
                {
                    click (*store.mCategoryList, store.mCategoryList->getRowPosition (row, true).getCentre());
                    return waitFor ([&] { return store.mPreviewTitle->getText() == name && store.mCabList->isShowing(); });
                }
            }

            return false;
        }

        /** A returning user at the scale with a KR-404, in the store's British category. */
        KRVendoryComponent* storeOnBritish (const juce::String& scale)
        {
            if (! startWeb (TestDataDir::fixture ("web")))
                return nullptr;

            returningUser (scale);
            addUnit (Model::kr404);
            auto* editor = openEditor();
            auto* store = editor != nullptr ? enterStore (*editor) : nullptr;

            if (store != nullptr && openCategory (*store, "British"))
                return store;

            ADD_FAILURE() << "no British category: " << (store != nullptr ? store->mPreviewTitle->getText() : juce::String ("no store"));
            return nullptr;
        }

        static int rowOf (KRVendoryComponent& store, const juce::String& name)
        {
            const auto& shown = store.mLists.shown;

            for (int row = 0; row < shown.size(); ++row)
                if (shown.getReference (row).name == name)
                    return row;

            return -1;
        }

        /** The cabinet's page, by a click on the magnifier of its row in the list shown. */
        static bool openPage (KRVendoryComponent& store, const juce::String& name)
        {
            // Where the magnifier is comes with the first painting of the rows.
            if (! waitFor ([&] { return rowOf (store, name) >= 0 && store.mCabList->isShowing() && ! store.mCabModel->mMagnifierHit.isEmpty(); }))
                return false;

            auto& list = *store.mCabList;
            const auto row = list.getRowPosition (rowOf (store, name), true);
            click (list, row.getTopLeft() + store.mCabModel->mMagnifierHit.getCentre());
            return waitFor ([&] { return store.mCabPrice->isShowing() && store.mPreviewTitle->getText() == name; });
        }
    };

    /** A first visit, the welcome notice not yet seen, and the key that answers it. */
    class StoreWelcome : public KRStoreRoad,
                         public ::testing::WithParamInterface<int>
    {
    };
}

TEST_P (StoreWelcome, TheNoticeShowsWithTheKeyboardOnceTheStoreIsOnScreenAndTakesTheKey)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    writeProgramFile (FileNames::deviceConfigFileName,
                      "<Duzude Version=\"2\"><ShowWelcomeVendoryWindow value=\"1\"/><UpdateAlert value=\"0\"/>"
                      "<GUISize value=\"0.75\"/></Duzude>");
    addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);

    // A debug build of the library reports a focus given to what is not on screen.
    StderrCapture reported;
    ASSERT_NE (enterStore (*editor), nullptr);

    juce::Component::SafePointer<juce::Component> notice;
    ASSERT_TRUE (waitFor ([&] { notice = findWindow ("Welcome to La Vendory!"); return notice != nullptr; }));
    EXPECT_TRUE (notice->isParentOf (juce::Component::getCurrentlyFocusedComponent()));
    // The window under it shows that it does not take the keys or the menus meanwhile.
    EXPECT_TRUE (waitFor ([this] { return ! window().getMenuBarComponent()->isEnabled(); }));

    press (juce::KeyPress (GetParam()));
    EXPECT_TRUE (waitFor ([&] { return notice == nullptr || ! notice->isShowing(); }));
    EXPECT_NE (screenAs<KRVendoryComponent>(), nullptr);
    EXPECT_TRUE (waitFor ([this] { return window().getMenuBarComponent()->isEnabled(); }));
    const auto said = reported.stop();
    EXPECT_FALSE (said.contains ("JUCE Assertion")) << said;
}

INSTANTIATE_TEST_SUITE_P (Keys, StoreWelcome, ::testing::Values (juce::KeyPress::returnKey, juce::KeyPress::escapeKey),
                          [] (const ::testing::TestParamInfo<int>& info)
                          {
                              return std::string (info.param == juce::KeyPress::returnKey ? "Return" : "Escape");
                          });

TEST_F (KRStoreRoad, ACabinetThatCannotBeDownloadedIsSaidSoOverTheStore)
{
    auto* store = storeOnBritish ("0.75");
    ASSERT_NE (store, nullptr);
    // The stand-in holds no package of this one.
    ASSERT_TRUE (openPage (*store, "Old Version"));

    juce::Rectangle<int> shownAt;
    juce::String said;
    UserScript user;
    user.waitUntil ("the error", [] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
        .then ("read it and close it", [&]
        {
            auto& alert = *topModalWindow();
            shownAt = alert.getScreenBounds();
            said = visibleText (alert);
            clickButton (alert, "Ok");
        });
    user.start();
    click (*store->mDownloadButton);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_TRUE (said.contains ("could not be downloaded")) << said;
    const auto centre = store->getScreenBounds().getCentre();
    EXPECT_LE (shownAt.getCentre().getDistanceFrom (centre), 2) << shownAt.toString() << " over " << store->getScreenBounds().toString();
}

TEST_F (KRStoreRoad, TheCabinetPagesPriceShowsWholeInsideThePageAtEveryScale)
{
    auto* store = storeOnBritish ("1");
    ASSERT_NE (store, nullptr);
    // The longest price of the stand-in's cabinets.
    ASSERT_TRUE (openPage (*store, "Zeta 4x12")) << store->mPreviewTitle->getText() << " " << rowOf (*store, "Zeta 4x12") << " " << store->mCabModel->mMagnifierHit.toString();

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));

        auto& price = *store->mCabPrice;
        ASSERT_TRUE (waitFor ([&] { return price.isShowing(); }));
        EXPECT_EQ (price.getText(), juce::String::fromUTF8 ("12.00\xe2\x82\xac"));
        // Drawn at its font's full width inside its box, and the box inside the page (the list's
        // panel, which the page takes over): beyond it the panel's edge hides the end.
        EXPECT_LE (price.getFont().getStringWidthFloat (price.getText()), (float) price.getWidth()) << price.getBounds().toString();
        EXPECT_LE (price.getRight(), store->mCabList->getRight()) << price.getBounds().toString();
        EXPECT_GE (price.getX(), store->mCabList->getX()) << price.getBounds().toString();
    }
}

TEST_F (KRStoreRoad, TurningThePageRepaintsThePictureStoryAndStarsOfTheCabinetShown)
{
    auto* store = storeOnBritish ("0.75");
    ASSERT_NE (store, nullptr);
    ASSERT_TRUE (openPage (*store, "Zeta 4x12")) << store->mPreviewTitle->getText();
    // What the opening repaints is behind us before the count starts.
    ASSERT_TRUE (MouseDriver::letTicksPass (KRVendoryComponent::timerPeriodMs, 2));

    // The panel under the page, where the store paints the cabinet's picture and stars.
    const auto& l = store->mLayout;
    const auto& panel = store->mPanelPicture;
    const juce::Rectangle<int> page (store->scaled (l.panel.x), store->scaled (l.panel.y),
                                     store->scaled (panel.getWidth()), store->scaled (panel.getHeight()));

    for (auto* arrow : { store->mPreviousButton.get(), store->mNextButton.get() })
    {
        store->mRepaintedAreas.clear();
        const auto before = store->mPageItem.name;
        click (*arrow);
        ASSERT_TRUE (waitFor ([&] { return store->mPreviewTitle->getText() != before; })) << arrow->getName();
        EXPECT_TRUE (store->mRepaintedAreas.containsRectangle (page))
            << arrow->getName() << ": " << store->mRepaintedAreas.getBounds().toString() << " for " << page.toString();
    }
}

TEST_F (KRStoreRoad, TheCheckOutWaitEndsAtOnceWhenTheUnitIsPulled)
{
    RecordingBrowser browser;
    auto* store = storeOnBritish ("0.75");
    ASSERT_NE (store, nullptr);
    auto& unit = *units.front();

    click (*store->mAddPackButton);
    ASSERT_TRUE (waitFor ([] { return ! MainTraitement::getInstance()->vendoryCart.isEmpty(); }));

    // The supervisor waits while the user pays in the browser; the pull is noticed all the same.
    UserScript user;
    user.waitUntil ("the check-out's wait", [] { return dynamic_cast<CheckOutWindow*> (topModalWindow()) != nullptr; })
        .then ("pull the unit", [&unit] { pull (unit); })
        .waitUntil ("what a pull shows", [this] { return topModalWindow() == nullptr && idleText() == "Waiting for connection..."; });
    user.start (10000);
    click (*store->mCheckOutButton);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_EQ (browser.opened.size(), 1);

    // Back, it is linked again (in the store, when it came back before the program let it go).
    ASSERT_TRUE (plugBack (unit));
    EXPECT_TRUE (waitForLinkedScreen()) << idleText();
}

// One click on the ADD a row shows puts its cabinet in the cart, with another row picked
// before: the click is not spent on picking the row, and the whole picture answers.
TEST_F (KRStoreRoad, OneClickOnTheAddOfARowThatIsNotPickedPutsItsCabinetInTheCart)
{
    auto* store = storeOnBritish ("0.75");
    ASSERT_NE (store, nullptr);
    auto& list = *store->mCabList;
    ASSERT_TRUE (waitFor ([&] { return ! store->mCabModel->mCartHit.isEmpty(); })) << "the rows are not painted";

    // A bought cabinet's row picked first, as a user looking through the list does.
    int picked = 0;

    for (int row = 0; row < store->mLists.shown.size(); ++row)
        if (store->mLists.shown.getReference (row).bought)
            picked = row;

    click (list, list.getRowPosition (picked, true).getCentre().withX (10));
    ASSERT_TRUE (waitFor ([&] { return list.isRowSelected (picked); }));

    // The ADD picture as the rows draw it.
    const float s = store->mScale;
    const auto picture = EmbeddedArt::findImage ("add_short_png");
    const juce::Rectangle<int> add (juce::roundToInt (330.0f * s), juce::roundToInt (10.0f * s),
                                    juce::roundToInt ((float) picture.getWidth() * s),
                                    juce::roundToInt ((float) picture.getHeight() * s));

    // Two rows that show ADD.
    juce::Array<int> adding;

    for (int row = 0; row < store->mLists.shown.size() && adding.size() < 2; ++row)
        if (row != picked && ! store->mLists.shown.getReference (row).bought)
            adding.add (row);

    ASSERT_EQ (adding.size(), 2);

    // Its middle on one row, near its left end on the other.
    const struct { int row; juce::Point<int> at; } clicks[] = {
        { adding[0], add.getCentre() }, { adding[1], add.getCentre().withX (add.getX() + 2) },
    };

    for (const auto& c : clicks)
    {
        SCOPED_TRACE (c.row);
        ASSERT_FALSE (list.isRowSelected (c.row));
        const auto item = store->mLists.shown.getReference (c.row);
        ASSERT_FALSE (item.bought || store->isInCart (item));
        click (list, list.getRowPosition (c.row, true).getTopLeft() + c.at);
        EXPECT_TRUE (waitFor ([&] { return store->isInCart (item); })) << "one click did not add it";
    }
}
