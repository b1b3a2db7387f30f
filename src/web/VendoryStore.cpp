/*
 * Works out what the store window shows and sends: the sorted cabinet list, the cart with its
 * discount, request addresses, vote replies and version comparison. The functions keep no state
 * and work on arrays passed in by the caller. Adding to or removing from the cart also adjusts the
 * in-cart count of the categories concerned, so cart changes must go through these functions or be
 * followed by recountInCart. A vote goes out through buildVoteAddress, and its reply passes
 * through readVoteReply to applyVote.
 */
#include "web/VendoryStore.h"

#include "files/XmlInput.h"
#include "web/UrlEncoding.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace VendoryStore
{
namespace
{
    /** Adds delta to every category's in-cart count that lists id (once per category). */
    void countInCategories (VendoryCategoryArray& categories, int id, int delta)
    {
        // The count stops at 0, so a removal that was never counted cannot make it negative.
        for (auto& category : categories)
            if (category.cabinetIds.contains (id))
                category.inCartCount = juce::jmax (0, category.inCartCount + delta);
    }

    bool canEnterCart (const VendoryItemArray& cart, const VendoryItem& item)
    {
        // These conditions keep the cart free of duplicates, of bought cabinets and of items
        // without a usable id.
        return item.id > 0 && ! item.bought && ! isInCart (cart, item);
    }

    float roundToCents (float price)
    {
        // 0.125 gives 12.5 cents and rounds to 0.12, while 0.375 gives 37.5 and rounds to 0.38.
        const float cents = price * 100.0f;
        return (float) std::nearbyint (cents) / 100.0f;   // halves to even (default rounding mode)
    }
}

void buildShownList (const VendoryCategory& category, const VendoryItemArray& storeItems,
                     VendoryItemArray& shown, const std::function<bool (int id)>& passes)
{
    // shown must not be the same array as storeItems, which is read after this.
    shown.clearQuick();

    // The first item of each id, found once: a category may list the whole store.
    std::unordered_map<int, int> firstOfId;
    firstOfId.reserve ((size_t) storeItems.size());

    for (int i = 0; i < storeItems.size(); ++i)
        firstOfId.emplace (storeItems.getReference (i).id, i);

    std::vector<int> order;
    order.reserve ((size_t) category.cabinetIds.size());

    for (const int id : category.cabinetIds)
    {
        const auto found = firstOfId.find (id);

        // Ids that the store does not list are skipped, and an empty passes function lets every id
        // through.
        if (found != firstOfId.end() && (! passes || passes (id)))
            order.push_back (found->second);
    }

    // The positions are sorted, not the items: an item is heavy to move.
    std::stable_sort (order.begin(), order.end(), [&storeItems] (int a, int b)
    {
        // Items that compare equal keep the order in which the category lists them.
        return VendoryItemSorter::compareElements (storeItems.getReference (a), storeItems.getReference (b)) < 0;
    });

    shown.ensureStorageAllocated ((int) order.size());

    for (const int index : order)
        shown.add (storeItems.getReference (index));
}

//==============================================================================
bool isInCart (const VendoryItemArray& cart, const VendoryItem& item)
{
    for (const auto& entry : cart)
        if (entry.id == item.id)
            return true;

    return false;
}

bool addToCart (VendoryItemArray& cart, VendoryCategoryArray& categories, const VendoryItem& item)
{
    if (! canEnterCart (cart, item))
        return false;

    cart.add (item);
    countInCategories (categories, item.id, 1);
    return true;
}

int addPackToCart (VendoryItemArray& cart, VendoryCategoryArray& categories, const VendoryItemArray& shown)
{
    int added = 0;

    // Each item is checked against the cart as it grows, so an id that appears twice in shown
    // enters once. The result counts only the items that really entered.
    for (const auto& item : shown)
        added += addToCart (cart, categories, item) ? 1 : 0;

    return added;
}

bool removeFromCart (VendoryItemArray& cart, VendoryCategoryArray& categories, int index)
{
    if (! juce::isPositiveAndBelow (index, cart.size()))
        return false;

    // The id is taken from the removed entry, since the index no longer refers to it afterwards.
    const int id = cart.removeAndReturn (index).id;
    countInCategories (categories, id, -1);
    return true;
}

int findCartEntryNamed (const VendoryItemArray& cart, const juce::String& name)
{
    for (int i = 0; i < cart.size(); ++i)
        if (cart.getReference (i).name == name)
            return i;

    return -1;
}

void emptyCart (VendoryItemArray& cart, VendoryCategoryArray& categories)
{
    cart.clear();

    for (auto& category : categories)
        category.inCartCount = 0;
}

// Rebuilds the counts from the cart alone, whatever they held before. An entry counts once in each
// category that lists it.
void recountInCart (const VendoryItemArray& cart, VendoryCategoryArray& categories)
{
    for (auto& category : categories)
    {
        category.inCartCount = 0;

        for (const auto& entry : cart)
            if (category.cabinetIds.contains (entry.id))
                ++category.inCartCount;
    }
}

//==============================================================================
int chooseDiscountTier (const VendoryDiscountArray& tiers, int numEntries)
{
    int chosen = -1;

    for (int i = 0; i < tiers.size(); ++i)
    {
        const int quantity = tiers.getReference (i).discountQuantity;

        // The tiers need not be sorted: the largest quantity reached wins, and >= lets the later
        // of two equal tiers win. Quantities 5, 10 and 10 with 12 entries choose index 2; with 4
        // entries none is reached and the result is -1.
        if (quantity <= numEntries && (chosen < 0 || quantity >= tiers.getReference (chosen).discountQuantity))
            chosen = i;
    }

    return chosen;
}

CartTotal computeCartTotal (const VendoryItemArray& cart, const VendoryDiscountArray& tiers)
{
    CartTotal result;

    // Each price is rounded before it is added, so the sum matches the cents of the separate
    // entries.
    for (const auto& entry : cart)
        result.total += roundToCents (entry.price);

    result.tier = chooseDiscountTier (tiers, cart.size());

    if (result.tier >= 0)
    {
        const auto& tier = tiers.getReference (result.tier);
        result.discountText = tier.discountName;
        // Two entries of 10.00 with a 10 percent tier give 20 * 0.9 = 18. The discounted total is
        // not rounded again here.
        result.total *= 1.0f - (float) tier.discountPercent / 100.0f;
    }

    return result;
}

juce::String formatPrice (float value)
{
    // Rounding works on the absolute value, so halves go away from zero and the sign is put back
    // separately. 3.05 gives 305 cents, and the padding keeps its "05".
    const auto cents = (juce::int64) (std::abs ((double) value) * 100.0 + 0.5);
    return (value < 0.0f ? "-" : "") + juce::String (cents / 100) + "."
           + juce::String (cents % 100).paddedLeft ('0', 2);
}

juce::String formatCartTotal (float total)
{
    return formatPrice (total) + " " + juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac"));
}

juce::String formatItemPrice (float price)
{
    return formatPrice (price) + juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac"));
}

juce::String buildDiscountHelpText (const VendoryDiscountArray& tiers)
{
    juce::String text ("         Discounts:\n");

    for (const auto& tier : tiers)
        text << tier.discountQuantity << " cabinets: " << tier.discountName << "\n";

    return text;
}

//==============================================================================
juce::String buildCheckOutAddress (const juce::String& storeBase, const juce::String& login,
                                   const juce::String& pwdR, const VendoryItemArray& cart)
{
    // pwdR is inserted without encoding, so it must already be fit for an address, as the
    // hexadecimal text from encryptPasswordForUrl is.
    juce::String address = storeBase + "index.php?controller=vkFillBasket"
                           + "&email=" + UrlEncoding::encode (login)
                           + "&pwdR=" + pwdR
                           + "&add=0";

    // The parameters are numbered from 0 in cart order: ids 12 and 40 add "&id_0=12&id_1=40".
    for (int i = 0; i < cart.size(); ++i)
        address << "&id_" << i << "=" << cart.getReference (i).id;

    return address;
}

juce::String buildVoteAddress (const juce::String& apiBase, const juce::String& login,
                               const juce::String& pwdR, int vote, int id)
{
    return apiBase + "&opt=vote" + "&login=" + UrlEncoding::encode (login) + "&pwdR=" + pwdR
           + "&val=" + juce::String (vote) + "&id=" + juce::String (id);
}

int roundRating (double value)
{
    // Halves go to the even number in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return (int) std::nearbyint (value);
}

VoteReply readVoteReply (const juce::String& reply)
{
    VoteReply result;

    if (reply == "-1" || reply.trim().isEmpty())
    {
        result.kind = VoteReply::failed;
        return result;
    }

    const auto document = XmlInput::parse (reply, XmlInput::Kind::serviceReply);

    // A reply that is not XML returns the result with its default values.
    if (document == nullptr)
        return result;

    auto childText = [&document] (const char* name)
    {
        const auto* child = document->getChildByName (name);
        // A missing child reads as empty text, which becomes 0 in the conversions below.
        return child != nullptr ? child->getAllSubText().trim() : juce::String();
    };

    result.kind = VoteReply::registered;
    result.rated = childText ("rated").getIntValue() != 0;
    result.rating = roundRating (childText ("rate").getDoubleValue());
    return result;
}

void applyVote (VendoryItemArray& storeItems, int id, const VoteReply& reply)
{
    if (reply.kind != VoteReply::registered)
        return;

    // Only the first item with the id is updated, the same one that buildShownList picks for
    // display.
    for (auto& item : storeItems)
    {
        if (item.id == id)
        {
            item.rating = reply.rating;
            item.rated = reply.rated;
            return;
        }
    }
}

//==============================================================================
std::array<int, 3> readVersion (const juce::String& text)
{
    // Parts that are missing or not purely digits stay 0, and parts after the third are ignored:
    // "1.12" gives 1, 12, 0 and "2.x.4" gives 2, 0, 4.
    std::array<int, 3> version {};
    const auto pieces = juce::StringArray::fromTokens (text.trim(), ".", {});

    for (int i = 0; i < 3 && i < pieces.size(); ++i)
    {
        const auto piece = pieces[i].trim();

        if (piece.isNotEmpty() && piece.containsOnly ("0123456789"))
            version[(size_t) i] = piece.getIntValue();
    }

    return version;
}

bool isNewerVersion (const juce::String& storeVersion, int major, int minor, int build)
{
    const std::array<int, 3> own { major, minor, build };
    // Arrays compare element by element as numbers, so 1.10.0 is newer than 1.9.5; an equal
    // version is not newer.
    return readVersion (storeVersion) > own;
}
}
