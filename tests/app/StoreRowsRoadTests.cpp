// The store in the real window: a cabinet put in the cart keeps its mark colour in the list,
// and once the user picks its row it reads on the selection bar; at every scale no two of
// the store's controls lie over one another, on the list page or on a cabinet's page; the
// stand-in's catalogue of 500 cabinets is listed whole.
#include "screens/vanta/VantaWindowFixture.h"

#include "device/UserStore.h"
#include "screens/store/VantaVendoryComponent.h"
#include "support/ControlOverlaps.h"
#include "support/TestDataDir.h"
#include "support/StoreListRows.h"
#include "StandInStore.h"
#include "web/StoreSession.h"

namespace
{
    constexpr const char* cabinet = "Zeta 4x12";

    class StoreRows : public VantaWindow
    {
    protected:
        static int rowNamed (const VendoryCategoryArray& categories, const juce::String& name)
        {
            return StoreListRows::categoryNamed (categories, name);
        }

        static int shownRowNamed (const VendoryItemArray& shown, const juce::String& name)
        {
            return StoreListRows::cabinetNamed (shown, name);
        }

        /** Picks the category by its row, as a user does, until its cabinets are listed: a click
            while the store still fills its lists is lost. */
        bool showCategoryOf (VantaVendoryComponent& store, const juce::String& category, const juce::String& name)
        {
            if (! waitFor ([&] { return rowNamed (store.mLists.categories, category) >= 0; }, 10000))
                return false;

            for (int attempt = 0; attempt < 5 && shownRowNamed (store.mLists.shown, name) < 0; ++attempt)
            {
                mouse().click (MouseDriver::rowBody (*store.mCategoryList, rowNamed (store.mLists.categories, category)));
                waitFor ([&] { return shownRowNamed (store.mLists.shown, name) >= 0; }, 3000);
            }

            return shownRowNamed (store.mLists.shown, name) >= 0;
        }

        /** The Vanta store open at the scale, on a returning user with an account, serving root. */
        VantaVendoryComponent* openStore (const juce::File& root, const juce::String& scale = "M")
        {
            if (! startWeb (root))
                return nullptr;

            keepAccount ("user@example.com", "password");
            addVanta();
            startProgram();

            auto* editor = waitForScreen<VantaComponent>();

            if (editor == nullptr || ! waitFor ([] { return gStoreLoggedIn.load() == 1; }, 10000))
                return nullptr;

            click (*findChildNamed (*editor, "Vendory Button"));

            if (waitForScreen<VantaVendoryComponent>() == nullptr || (scale != "M" && ! setScale (scale)))
                return nullptr;

            return waitForScreen<VantaVendoryComponent>();
        }

        /** How far apart two colours are, as the eye takes them: 0 the same, 1 black and white. */
        static float contrast (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getPerceivedBrightness() - b.getPerceivedBrightness());
        }
    };
}

TEST_F (StoreRows, ACabinetInTheCartReadsOnTheSelectionBarOnceItsRowIsPicked)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    keepAccount ("user@example.com", "password");
    addVanta();
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr) << idleText();
    ASSERT_TRUE (waitFor ([] { return gStoreLoggedIn.load() == 1; }, 10000));
    click (*findChildNamed (*editor, "Vendory Button"));
    auto* store = waitForScreen<VantaVendoryComponent>();
    ASSERT_NE (store, nullptr) << idleText();

    ASSERT_TRUE (showCategoryOf (*store, "British", cabinet));

    auto element = [&]
    {
        return dynamic_cast<StoreCabListModel::CabElement*> (
            store->mCabList->getComponentForRowNumber (shownRowNamed (store->mLists.shown, cabinet)));
    };
    ASSERT_NE (element(), nullptr);
    const auto unmarked = element()->mName.findColour (juce::Label::textColourId);
    click (element()->mAddToCart);
    ASSERT_TRUE (waitFor ([&] { return element() != nullptr && ! element()->mAddToCart.isVisible(); }))
        << "the cabinet did not go into the cart";

    // Unpicked, the row is marked as in the cart by its colour.
    EXPECT_NE (element()->mName.findColour (juce::Label::textColourId), unmarked);

    // Picked, its texts take the list's own text colour, which stands out from the bar.
    const int row = shownRowNamed (store->mLists.shown, cabinet);
    mouse().click (MouseDriver::on (*store->mCabList, store->mCabList->getRowPosition (row, true).getCentre().withX (10)));
    ASSERT_TRUE (waitFor ([&] { return store->mCabList->isRowSelected (row); })) << "the row is not picked";
    ASSERT_TRUE (waitFor ([&] { return element() != nullptr; }));
    const auto listText = store->mCabList->findColour (juce::ListBox::textColourId);
    const auto rowArea = store->mCabList->getRowPosition (row, true);
    const auto bar = store->mCabList->createComponentSnapshot (rowArea).getPixelAt (1, 1);

    for (auto* label : { &element()->mName, &element()->mSize })
    {
        EXPECT_EQ (label->findColour (juce::Label::textColourId), listText) << label->getText();
        EXPECT_GT (contrast (label->findColour (juce::Label::textColourId), bar), 0.5f) << label->getText();
    }
}

TEST_F (StoreRows, NoTwoStoreControlsOverlapAtAnyScale)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    keepAccount ("user@example.com", "password");
    addVanta();
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr) << idleText();
    ASSERT_TRUE (waitFor ([] { return gStoreLoggedIn.load() == 1; }, 10000));
    click (*findChildNamed (*editor, "Vendory Button"));
    ASSERT_NE (waitForScreen<VantaVendoryComponent>(), nullptr) << idleText();

    for (const auto* scale : { "S", "M", "XL" })
    {
        SCOPED_TRACE (scale);
        ASSERT_TRUE (setScale (scale));
        auto* store = waitForScreen<VantaVendoryComponent>();
        ASSERT_NE (store, nullptr) << idleText();
        ASSERT_TRUE (showCategoryOf (*store, "British", cabinet));
        ASSERT_TRUE (MouseDriver::letTicksPass (VantaVendoryComponent::timerPeriodMs, 2)); // the page laid out
        EXPECT_EQ (overlappingControls (*store).joinIntoString ("\n"), "") << "the list page";

        auto* element = dynamic_cast<StoreCabListModel::CabElement*> (
            store->mCabList->getComponentForRowNumber (shownRowNamed (store->mLists.shown, cabinet)));
        ASSERT_NE (element, nullptr);
        click (element->mMoreInfo);
        ASSERT_TRUE (waitFor ([&] { return store->mCabPrice->isVisible(); })) << "no cabinet page";
        ASSERT_TRUE (MouseDriver::letTicksPass (VantaVendoryComponent::timerPeriodMs, 2));
        EXPECT_EQ (overlappingControls (*store).joinIntoString ("\n"), "") << "the cabinet's page";
        click (*store->mBackButton);
        ASSERT_TRUE (waitFor ([&] { return ! store->mCabPrice->isVisible(); }));
    }
}

// One click on a row's ADD puts its cabinet in the cart, whichever row is picked.
TEST_F (StoreRows, OneClickOnTheAddOfARowThatIsNotPickedPutsItsCabinetInTheCart)
{
    auto* store = openStore (TestDataDir::fixture ("web"));
    ASSERT_NE (store, nullptr) << idleText();
    ASSERT_TRUE (showCategoryOf (*store, "British", cabinet));

    // Another row picked first, as a user looking through the list does.
    const int row = shownRowNamed (store->mLists.shown, cabinet);
    const int other = row == 0 ? 1 : 0;
    mouse().click (MouseDriver::on (*store->mCabList, store->mCabList->getRowPosition (other, true).getCentre().withX (10)));
    ASSERT_TRUE (waitFor ([&] { return store->mCabList->isRowSelected (other); }));
    ASSERT_FALSE (store->mCabList->isRowSelected (row));
    const auto item = store->mLists.shown.getReference (row);
    ASSERT_FALSE (item.bought || store->isInCart (item));

    auto* element = dynamic_cast<StoreCabListModel::CabElement*> (store->mCabList->getComponentForRowNumber (row));
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (element->mAddToCart.isShowing());
    // A hand that comes from elsewhere and clicks once.
    mouse().moveInSteps (MouseDriver::on (element->mAddToCart, element->mAddToCart.getLocalBounds().getCentre()));
    click (element->mAddToCart);

    EXPECT_TRUE (waitFor ([&] { return store->isInCart (item); })) << "one click did not add it";
    EXPECT_EQ (MainTraitement::getInstance()->vendoryCart.size(), 1);
}

namespace
{
    /** The relative luminance of a colour, as contrast ratios are reckoned. */
    double luminance (juce::Colour c)
    {
        auto channel = [] (juce::uint8 v)
        {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    double contrastRatio (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    /** The colour most of an area shows: what lies behind a text drawn over it. */
    juce::Colour mostCommonColour (const juce::Image& image, juce::Rectangle<int> area)
    {
        std::map<juce::uint32, int> counts;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];

        auto best = counts.begin();

        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > best->second)
                best = it;

        return counts.empty() ? juce::Colour() : juce::Colour (best->first);
    }
}

// The filter panel's texts read on it at every scale: the count of cabinets listed, "Type" and
// "Location" are at least 4.5 times as bright as the panel, or the panel as them.
TEST_F (StoreRows, TheFilterTextsReadOnTheirPanelAtEveryScale)
{
    auto* store = openStore (TestDataDir::fixture ("web"));
    ASSERT_NE (store, nullptr) << idleText();

    for (const auto* scale : { "S", "M", "XL" })
    {
        SCOPED_TRACE (scale);
        ASSERT_TRUE (setScale (scale));
        store = waitForScreen<VantaVendoryComponent>();
        ASSERT_NE (store, nullptr) << idleText();
        ASSERT_TRUE (showCategoryOf (*store, "British", cabinet));
        ASSERT_TRUE (waitFor ([&] { return store->mSearchLabel->getText().endsWith (" available items"); }));

        const auto drawn = store->createComponentSnapshot (store->getLocalBounds(), true, 1.0f);

        for (auto* label : { store->mSearchLabel.get(), store->mTypeLabel.get(), store->mLocationLabel.get() })
        {
            SCOPED_TRACE (label->getText());
            ASSERT_TRUE (label->isShowing());
            const auto text = label->findColour (juce::Label::textColourId);
            const auto panel = mostCommonColour (drawn, label->getBounds());
            EXPECT_GE (contrastRatio (text, panel), 4.5) << text.toString() << " on " << panel.toString();
        }
    }
}

// The search field's text and its hint stop short of the magnifier at its end, or of the cross
// that clears it, at the smallest scale; cleared, the field shows its whole hint.
TEST_F (StoreRows, TheSearchTextStopsShortOfItsIconAtS)
{
    auto* store = openStore (TestDataDir::fixture ("web"), "S");
    ASSERT_NE (store, nullptr) << idleText();
    auto& field = *store->mSearchField;
    auto& icon = *store->mClearButton;

    auto textRight = [&] { return field.getRight() - field.getBorder().getRight(); };

    // Empty: the magnifier; typed into: the cross.
    EXPECT_LE (textRight(), icon.getX()) << field.getBounds().toString() << " " << icon.getBounds().toString();
    const auto hint = field.getTextToShowWhenEmpty();
    EXPECT_LE (field.getFont().getStringWidthFloat (hint),
               (float) (textRight() - field.getX() - field.getBorder().getLeft() - field.getLeftIndent())) << "the hint is cut";

    click (field);
    type ("a long search text");
    ASSERT_TRUE (waitFor ([&] { return field.getText() == "a long search text"; }));
    EXPECT_LE (textRight(), icon.getX()) << field.getBounds().toString() << " " << icon.getBounds().toString();
}

// A list with no cabinet shows no ADD TO CART over it; cabinets back, it shows again.
TEST_F (StoreRows, AddToCartShowsOnlyOverAListWithCabinets)
{
    auto* store = openStore (TestDataDir::fixture ("web"));
    ASSERT_NE (store, nullptr) << idleText();
    ASSERT_TRUE (showCategoryOf (*store, "British", cabinet));
    EXPECT_TRUE (store->mAddPackButton->isShowing());

    click (*store->mSearchField);
    type ("no such cabinet");
    ASSERT_TRUE (waitFor ([&] { return store->mLists.shown.isEmpty() && store->mSearchLabel->getText() == "0 available items"; }, 10000))
        << store->mSearchLabel->getText();
    EXPECT_FALSE (store->mAddPackButton->isVisible());

    click (*store->mClearButton);
    ASSERT_TRUE (waitFor ([&] { return ! store->mLists.shown.isEmpty(); }, 10000));
    EXPECT_TRUE (waitFor ([&] { return store->mAddPackButton->isShowing(); }));
}

// A category of 500 cabinets shows its count whole in its column at every scale: three digits
// drawn inside the column, none cut at its edge.
TEST_F (StoreRows, ACountOfThreeDigitsShowsWholeInItsColumnAtEveryScale)
{
    // The stand-in's catalogue with one more category, of 500 cabinets.
    const auto root = juce::File::createTempFile ("web");
    ASSERT_TRUE (TestDataDir::fixture ("web").copyDirectoryTo (root));
    const auto categories = root.getChildFile ("api/glct.xml");
    juce::String ids;

    for (int id = 1000; id < 1500; ++id)
        ids << "<c>" << id << "</c>";

    ASSERT_TRUE (categories.replaceWithText (categories.loadFileAsString().replace (
        "</categories>", "  <category catID=\"9\" catName=\"Many\" catDescription=\"A lot\"><cabsBought/><cabsNotBought>"
                         + ids + "</cabsNotBought></category>\n</categories>")));

    auto* store = openStore (root);
    ASSERT_NE (store, nullptr) << idleText();

    for (const auto* scale : { "S", "M", "XL" })
    {
        SCOPED_TRACE (scale);
        ASSERT_TRUE (setScale (scale));
        store = waitForScreen<VantaVendoryComponent>();
        ASSERT_NE (store, nullptr) << idleText();
        ASSERT_TRUE (waitFor ([&] { return rowNamed (store->mLists.categories, "Many") >= 0; }, 10000));
        const int row = rowNamed (store->mLists.categories, "Many");
        ASSERT_EQ (store->mLists.categories.getReference (row).totalCount, 500);

        // The total's column, in the row as drawn.
        auto& list = *store->mCategoryList;
        list.scrollToEnsureRowIsOnscreen (row);
        ASSERT_TRUE (MouseDriver::letTicksPass (VantaVendoryComponent::timerPeriodMs, 2));
        const auto rowArea = list.getRowPosition (row, true);
        const auto drawn = list.createComponentSnapshot (rowArea, true, 1.0f);
        const int columnX = juce::roundToInt ((float) store->mLayout.categoryColumns[0] * store->mScale);
        const int columnWidth = StoreCategoryListModel::countColumnWidth (store->mScale);

        // Runs of columns of pixels lit by the digits, right of the dividing line: brighter than
        // the row's own colour, which shows at the column's top.
        const float rowBrightness = drawn.getPixelAt (columnX + columnWidth / 2, 0).getBrightness();

        auto lit = [&] (int x)
        {
            for (int y = 0; y < drawn.getHeight(); ++y)
                if (drawn.getPixelAt (x, y).getBrightness() > rowBrightness + 0.25f)
                    return true;

            return false;
        };

        int digits = 0;
        bool inDigit = false;
        const int lastX = juce::jmin (drawn.getWidth(), columnX + columnWidth) - 1;

        for (int x = columnX + 2; x <= lastX; ++x)
        {
            if (lit (x) && ! inDigit)
                ++digits;

            inDigit = lit (x);
        }

        EXPECT_EQ (digits, 3) << "the count is not whole in its column " << columnX << "+" << columnWidth;
        EXPECT_FALSE (lit (lastX)) << "the count runs to its column's edge";
    }

    root.deleteRecursively();
}

// The stand-in's catalogue of 500 cabinets, with what the program keeps of them written into
// another folder than its own, as a user starts it beside an installed program: the store
// fetches each cabinet's information, keeps it and lists the whole category.
TEST_F (StoreRows, TheStandInsCatalogueOfFiveHundredCabinetsIsListedWhole)
{
    const auto folder = TestDataDir::makeUniqueTempFolder ("corvane-catalogue");
    const struct Remover { juce::File folder; ~Remover() { folder.deleteRecursively(); } } remover { folder };
    const auto root = folder.getChildFile ("web");
    ASSERT_TRUE (TestDataDir::fixture ("web").copyDirectoryTo (root));
    juce::StringArray names;

    for (int i = 0; i < 500; ++i)
        names.add (StandInStore::generatedCabinetName (i));

    ASSERT_TRUE (StandInStore::writeCatalogue (root, folder.getChildFile ("Cabinets"), "Cabinets", names));

    auto* store = openStore (root);
    ASSERT_NE (store, nullptr) << idleText();
    ASSERT_TRUE (waitFor ([&] { return rowNamed (store->mLists.categories, "Cabinets") >= 0; }, 10000));
    EXPECT_EQ (store->mLists.categories.getReference (rowNamed (store->mLists.categories, "Cabinets")).totalCount, 500);

    // One click on its row, as a user picks it, lists the whole category, however long the
    // cabinets' information takes to come.
    mouse().click (MouseDriver::rowBody (*store->mCategoryList, rowNamed (store->mLists.categories, "Cabinets")));
    EXPECT_TRUE (waitFor ([&] { return store->mLists.shown.size() == names.size(); }, 60000))
        << store->mLists.shown.size() << " listed";
    EXPECT_TRUE (waitFor ([&] { return store->mSearchLabel->getText() == "500 available items"; })) << store->mSearchLabel->getText();

    for (const int i : { 0, 249, 499 })
        EXPECT_GE (shownRowNamed (store->mLists.shown, names[i]), 0) << names[i];

    // Each kept as a package with its pictures beside it, in the program's cabinet folder. The
    // store's list came before the information: only that first reading missed the packages.
    const auto cabinets = gCabinetFolder;

    for (const int i : { 0, 249, 499 })
    {
        EXPECT_TRUE (cabinets.getChildFile (names[i] + ".vkcab").existsAsFile()) << names[i];
        EXPECT_FALSE (cabinets.getChildFile (names[i] + ".infocab").exists()) << names[i];
        EXPECT_TRUE (cabinets.getChildFile (names[i] + "C").existsAsFile()) << names[i];
    }

    juce::StringArray logLines;
    logLines.addLines (MainTraitement::getInstance()->mLogFile->loadFileAsString());
    int missed = 0;

    for (const auto& line : logLines)
        missed += line.startsWith ("Err 612 ") ? 1 : 0;

    EXPECT_LE (missed, names.size()) << "a package not kept was looked for again";
}

// The cabinet page's rating shows all five places at every scale: the stars it has filled, and
// the others still visible on the plate (3 times the plate's brightness at least, as a drawn
// mark wants), so a user sees what is rated out of what.
TEST_F (StoreRows, TheEmptyRatingStarsShowOnTheCabinetsPageAtEveryScale)
{
    auto* store = openStore (TestDataDir::fixture ("web"));
    ASSERT_NE (store, nullptr) << idleText();

    for (const auto* scale : { "S", "M", "XL" })
    {
        SCOPED_TRACE (scale);
        ASSERT_TRUE (setScale (scale));
        store = waitForScreen<VantaVendoryComponent>();
        ASSERT_NE (store, nullptr) << idleText();

        if (store->mPageIndex < 0)
        {
            ASSERT_TRUE (showCategoryOf (*store, "British", cabinet));
            auto* element = dynamic_cast<StoreCabListModel::CabElement*> (
                store->mCabList->getComponentForRowNumber (shownRowNamed (store->mLists.shown, cabinet)));
            ASSERT_NE (element, nullptr);
            click (element->mMoreInfo);
        }

        ASSERT_TRUE (waitFor ([&] { return store->mCabPrice->isShowing(); })) << "no cabinet page";
        ASSERT_TRUE (MouseDriver::letTicksPass (VantaVendoryComponent::timerPeriodMs, 2));
        const int rating = store->mPageItem.rating;
        ASSERT_LT (rating, 5) << "the cabinet has no empty star";

        const auto drawn = store->createComponentSnapshot (store->getLocalBounds(), true, 1.0f);
        const auto& star = store->mStarPicture;

        for (int place = rating; place < 5; ++place)
        {
            SCOPED_TRACE (place);
            const juce::Rectangle<int> area (store->scaled (store->mLayout.starX[(size_t) place]), store->scaled (store->mLayout.starY),
                                             store->scaled (star.getWidth()), store->scaled (star.getHeight()));
            const auto plate = mostCommonColour (drawn, area);
            double strongest = 1.0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    strongest = juce::jmax (strongest, contrastRatio (drawn.getPixelAt (x, y), plate));

            EXPECT_GE (strongest, 3.0) << "nothing shows on " << plate.toString() << " at " << area.toString();
        }
    }
}
