/*
 * Checks the store's list, cart, price, address, vote and version logic by calling VendoryStore's
 * static functions on values held in memory. The tests build items, categories and tiers with the
 * small factories at the top, then compare what comes back or what was changed in the arrays they
 * passed. The cart test carries state from step to step: each successful add or remove changes
 * both the cart and the inCartCount of every category listing that cabinet, so its expected counts
 * hold only in the order written.
 */
#include "web/VendoryStore.h"

#include <gtest/gtest.h>

namespace
{
    VendoryItem item (int id, const char* name, bool bought = false, float price = 1.0f)
    {
        VendoryItem result;
        result.id = id;
        result.name = name;
        result.bought = bought;
        result.price = price;
        return result;
    }

    // totalCount is the length of the list, so a repeated identifier counts twice; inCartCount
    // keeps its default of 0, from which the cart test counts.
    VendoryCategory category (std::initializer_list<int> ids)
    {
        VendoryCategory result;
        result.cabinetIds = juce::Array<int> (ids);
        result.totalCount = result.cabinetIds.size();
        return result;
    }

    // Identifiers run from 1 in the order given, and each name carries its quantity, so a test
    // that sees "from 5" knows which tier was chosen. All tiers of one call share the same
    // percent.
    VendoryDiscountArray tiers (std::initializer_list<int> quantities, int percent = 10)
    {
        VendoryDiscountArray result;
        int id = 1;

        for (const int quantity : quantities)
            result.add ({ id++, "from " + juce::String (quantity), 0, quantity, percent });

        return result;
    }

    // Keeps order and repeats, so one comparison covers which items are listed, how often and
    // where.
    juce::StringArray names (const VendoryItemArray& items)
    {
        juce::StringArray result;

        for (const auto& i : items)
            result.add (i.name);

        return result;
    }

    // Written as UTF-8 bytes and wrapped in CharPointer_UTF8, because a plain char literal given
    // to juce::String is expected to be ASCII.
    const juce::String euro (juce::CharPointer_UTF8 ("\xe2\x82\xac"));
}

TEST (VendoryStoreTests, ShownListKeepsCategoryRepeatsAndSortsBoughtLastIgnoringCase)
{
    const VendoryItemArray store { item (1, "beta"), item (2, "Alpha", true), item (3, "alpha"),
                                   item (4, "ALPHA"), item (5, "gamma") };
    // The stale entry shows that the output array is replaced, not appended to.
    VendoryItemArray shown { item (9, "stale") };

    // 7 has no item; 2 stands twice among the bought identifiers.
    VendoryStore::buildShownList (category ({ 4, 1, 7, 3, 2, 2 }), store, shown);
    // Looked up in category order, the identifiers give ALPHA, beta, alpha, Alpha, Alpha, and 7
    // drops out. Sorting moves beta behind alpha, while ALPHA stays ahead of alpha because 4 comes
    // before 3 in the category.
    EXPECT_EQ (names (shown), juce::StringArray ({ "ALPHA", "alpha", "beta", "Alpha", "Alpha" }))
        << "equal names keep the category's order; bought ones after the others";

    // The optional filter receives a cabinet's identifier and drops the item when it returns
    // false, so 3 is left out although the category lists it.
    VendoryStore::buildShownList (category ({ 1, 3, 5 }), store, shown, [] (int id) { return id != 3; });
    EXPECT_EQ (names (shown), juce::StringArray ({ "beta", "gamma" }));

    VendoryStore::buildShownList (category ({ 42 }), store, shown);
    EXPECT_TRUE (shown.isEmpty());
    // Identifier 0 therefore stands for "no item", which is also why the cart test expects
    // addToCart to refuse it.
    EXPECT_EQ (shown[0].id, 0) << "reading an empty list gives a default item";
    EXPECT_TRUE (shown[0].picture.isNull());
}

TEST (VendoryStoreTests, PictureIsSharedByCopiesOfAnItem)
{
    auto original = item (1, "a");
    // The picture has to be set before the copies are made, since the test is about what copying
    // an item does with its bytes.
    original.picture = VendoryPicture (juce::MemoryBlock ("png", 3));
    const VendoryItemArray copies { original, original };

    EXPECT_TRUE (copies[1].picture.sharesBytesWith (original.picture));
    EXPECT_EQ (copies[0].picture.getBytes().toString(), "png");
    // A picture made from no bytes counts as null, just like one that was never set, so a single
    // isNull() check covers both.
    EXPECT_TRUE (VendoryPicture (juce::MemoryBlock()).isNull());
}

TEST (VendoryStoreTests, TierIsTheLargestQuantityNotAboveTheCartSize)
{
    // The expected value is a position in the tiers array, not a tier's identifier or quantity; -1
    // means that no tier applies.
    struct Case { VendoryDiscountArray tiers; int entries; int expected; };
    // With { 10, 3, 5 } and 6 entries both 3 and 5 qualify, and the larger one stands at position
    // 2; with 12 entries 10 wins at position 0. Neither the first nor the last match would do for
    // both. On equal quantities the later tier wins, so { 3, 3 } gives 1.
    const Case cases[] = {
        { {}, 5, -1 },
        { tiers ({ 3 }), 2, -1 }, { tiers ({ 3 }), 3, 0 }, { tiers ({ 3 }), 40, 0 },
        { tiers ({ 3, 5, 10 }), 2, -1 }, { tiers ({ 3, 5, 10 }), 4, 0 }, { tiers ({ 3, 5, 10 }), 5, 1 },
        { tiers ({ 3, 5, 10 }), 9, 1 }, { tiers ({ 3, 5, 10 }), 10, 2 }, { tiers ({ 3, 5, 10 }), 11, 2 },
        { tiers ({ 10, 3, 5 }), 6, 2 }, { tiers ({ 10, 3, 5 }), 12, 0 },   // not ascending
        { tiers ({ 3, 3 }), 3, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VendoryStore::chooseDiscountTier (c.tiers, c.entries), c.expected)
            << c.tiers.size() << " tiers, " << c.entries << " entries";
}

TEST (VendoryStoreTests, TotalRoundsEachPriceToCentsThenAppliesTheTier)
{
    struct Case { std::vector<float> prices; VendoryDiscountArray tiers; const char* shown; const char* discount; };
    // Worked in cents: three times 999 is 2997, and 10 percent off leaves 2697.3, shown as 26.97.
    // Five items at 10.00 reach the second tier, so 5000 less 20 percent gives 40.00; the tiers do
    // not add up.
    const Case cases[] = {
        { {}, {}, "0.00", "" },
        { { 12.5f }, {}, "12.50", "" },
        { { 0.125f, 0.375f }, {}, "0.50", "" },           // 12 + 38 cents: halves to even
        { { 0.125f, 0.125f, 0.125f }, {}, "0.36", "" },   // never the raw sum 0.375
        { { 9.99f, 9.99f, 9.99f }, tiers ({ 3 }), "26.97", "from 3" },
        { { 9.99f, 9.99f }, tiers ({ 3 }), "19.98", "" },
        { { 10.0f, 10.0f, 10.0f, 10.0f, 10.0f }, tiers ({ 3, 5 }, 20), "40.00", "from 5" },
    };

    for (const auto& c : cases)
    {
        VendoryItemArray cart;

        for (const float price : c.prices)
            cart.add (item (cart.size() + 1, "c", false, price));

        const auto total = VendoryStore::computeCartTotal (cart, c.tiers);
        EXPECT_EQ (VendoryStore::formatCartTotal (total.total), juce::String (c.shown) + " " + euro) << c.shown;
        EXPECT_EQ (total.discountText, c.discount) << c.shown;
    }

    // An item's price has no space before the euro sign, unlike the cart total above; formatPrice
    // gives the bare number and keeps a minus sign.
    EXPECT_EQ (VendoryStore::formatItemPrice (9.99f), "9.99" + euro);
    EXPECT_EQ (VendoryStore::formatPrice (-1.5f), "-1.50");
}

TEST (VendoryStoreTests, DiscountHelpTextListsEachTierOnItsOwnLine)
{
    // The heading, leading spaces included, is there even without tiers. Each tier adds its
    // quantity, its name and a line break.
    EXPECT_EQ (VendoryStore::buildDiscountHelpText ({}), "         Discounts:\n");
    EXPECT_EQ (VendoryStore::buildDiscountHelpText (tiers ({ 3, 10 })),
               "         Discounts:\n3 cabinets: from 3\n10 cabinets: from 10\n");
}

TEST (VendoryStoreTests, InCartCountsFollowAddPackRemoveEmptyAndANewCopyOfTheCategories)
{
    // Cabinet 2 belongs to both categories.
    VendoryCategoryArray categories { category ({ 1, 2, 3 }), category ({ 2, 4 }) };
    VendoryItemArray cart;

    // A default item and a bought one are both refused. The counts of exactly 1 further down also
    // show that these refusals left them alone.
    EXPECT_FALSE (VendoryStore::addToCart (cart, categories, item (0, "default")));
    EXPECT_FALSE (VendoryStore::addToCart (cart, categories, item (3, "owned", true)));
    EXPECT_TRUE (VendoryStore::addToCart (cart, categories, item (2, "shared")));
    EXPECT_FALSE (VendoryStore::addToCart (cart, categories, item (2, "shared"))) << "already in the cart";
    EXPECT_EQ (categories[0].inCartCount, 1);
    EXPECT_EQ (categories[1].inCartCount, 1);

    const VendoryItemArray shown { item (1, "one"), item (2, "shared"), item (3, "owned", true), item (4, "four") };
    // Only cabinets 1 and 4 go in, hence 2: cabinet 2 is already in the cart and 3 is bought. The
    // first category then has 2 and 1 in the cart, the second 2 and 4.
    EXPECT_EQ (VendoryStore::addPackToCart (cart, categories, shown), 2);
    EXPECT_EQ (names (cart), juce::StringArray ({ "shared", "one", "four" }));
    EXPECT_EQ (categories[0].inCartCount, 2);
    EXPECT_EQ (categories[1].inCartCount, 2);
    // Cart membership goes by identifier, so a different name still matches.
    EXPECT_TRUE (VendoryStore::isInCart (cart, item (4, "renamed")));

    // The number is a cart row, not a cabinet identifier. Row 0 holds shared cabinet 2, so both
    // counts drop by one; row 5 lies past the end and changes nothing.
    EXPECT_TRUE (VendoryStore::removeFromCart (cart, categories, 0));
    EXPECT_FALSE (VendoryStore::removeFromCart (cart, categories, 5));
    EXPECT_EQ (categories[0].inCartCount, 1);
    EXPECT_EQ (categories[1].inCartCount, 1);

    // A second visit copies the catalogue's categories (counts 0): they are counted again.
    VendoryCategoryArray fresh { category ({ 1, 2, 3 }), category ({ 2, 4 }) };
    // Cabinets 1 and 4 are still in the cart, one for each category.
    VendoryStore::recountInCart (cart, fresh);
    EXPECT_EQ (fresh[0].inCartCount, 1);
    EXPECT_EQ (fresh[1].inCartCount, 1);

    VendoryStore::emptyCart (cart, fresh);
    EXPECT_TRUE (cart.isEmpty());
    EXPECT_EQ (fresh[0].inCartCount + fresh[1].inCartCount, 0);
}

TEST (VendoryStoreTests, CartRowIsFoundByItsExactName)
{
    const VendoryItemArray cart { item (1, "Green"), item (2, "green"), item (3, "Green") };
    // Case matters here, unlike in the sorting of the shown list, and the first of two equal names
    // is returned.
    EXPECT_EQ (VendoryStore::findCartEntryNamed (cart, "Green"), 0);
    EXPECT_EQ (VendoryStore::findCartEntryNamed (cart, "green"), 1);
    EXPECT_EQ (VendoryStore::findCartEntryNamed (cart, "Blue"), -1);
}

TEST (VendoryStoreTests, CheckOutAndVoteAddressesEncodeTheEmail)
{
    const VendoryItemArray cart { item (12, "a"), item (40, "b"), item (7, "c") };
    // The email is encoded, since a bare "+" in a query is commonly read as a space. The pwdR
    // value is expected to be encoded already: encoding "A1%2B" again would turn it into
    // "A1%252B". Cart entries are numbered from 0 in cart order.
    EXPECT_EQ (VendoryStore::buildCheckOutAddress ("https://store.test/", "me+you@x.org", "A1%2B", cart),
               "https://store.test/index.php?controller=vkFillBasket&email=me%2Byou%40x.org&pwdR=A1%2B"
               "&add=0&id_0=12&id_1=40&id_2=7");
    // The base address already has a query, so the parameters are joined on with "&". The vote
    // comes before the cabinet's identifier in the argument list.
    EXPECT_EQ (VendoryStore::buildVoteAddress ("https://api.test/api.php?k=1", "a b@x.org", "FF", 3, 12),
               "https://api.test/api.php?k=1&opt=vote&login=a%20b%40x.org&pwdR=FF&val=3&id=12");
}

TEST (VendoryStoreTests, VoteRepliesAreReadAndWrittenBackToTheStoreItem)
{
    using Reply = VendoryStore::VoteReply;
    struct Case { const char* reply; Reply::Kind kind; bool rated; int rating; };
    // Halves round to the even number, so 3.5 gives 4 but 2.5 gives 2. Missing elements leave
    // false and 0 without making the reply a failure, while text that is not XML is unreadable
    // rather than failed.
    const Case cases[] = {
        { "-1", Reply::failed, false, 0 },
        { "", Reply::failed, false, 0 },
        { "<vote><rated>1</rated><rate>3.5</rate></vote>", Reply::registered, true, 4 },
        { "<vote><rated>1</rated><rate>2.5</rate></vote>", Reply::registered, true, 2 },
        { "<vote><rate>4.2</rate></vote>", Reply::registered, false, 4 },
        { "<vote/>", Reply::registered, false, 0 },
        { "Fatal error <b>", Reply::unreadable, false, 0 },
    };

    for (const auto& c : cases)
    {
        const auto reply = VendoryStore::readVoteReply (c.reply);
        EXPECT_EQ (reply.kind, c.kind) << c.reply;
        EXPECT_EQ (reply.rated, c.rated) << c.reply;
        EXPECT_EQ (reply.rating, c.rating) << c.reply;
    }

    VendoryItemArray store { item (5, "a"), item (12, "b") };
    VendoryStore::applyVote (store, 12, VendoryStore::readVoteReply ("<v><rated>1</rated><rate>3</rate></v>"));
    // An unreadable reply must leave its item as it was, so cabinet 5 stays unrated.
    VendoryStore::applyVote (store, 5, VendoryStore::readVoteReply ("garbage"));
    EXPECT_TRUE (store[1].rated);
    EXPECT_EQ (store[1].rating, 3);
    EXPECT_FALSE (store[0].rated);
}

TEST (VendoryStoreTests, StoreVersionIsComparedPieceByPiece)
{
    struct Case { const char* text; bool newer; };
    // Pieces compare as numbers: 3.10.0 is newer than 3.2.0 although it sorts earlier as text.
    // Missing pieces count as 0, so "3.2" equals 3.2.0, and surrounding white space is ignored.
    const Case cases[] = {
        { "3.2.0", false }, { "3.2.1", true }, { "3.3", true }, { "3.2", false }, { "4", true },
        { "2.9.9", false }, { "3.x.5", false }, { "", false }, { " 3.10.0\n", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VendoryStore::isNewerVersion (c.text, 3, 2, 0), c.newer) << c.text;

    // A piece that is no number becomes 0 and keeps its place, so the 5 stays third.
    EXPECT_EQ (VendoryStore::readVersion ("3.x.5"), (std::array<int, 3> { 3, 0, 5 }));
}
