#pragma once

#include "web/VendoryRecords.h"

#include <array>
#include <functional>

/** The store's rules that need no display: the shown list of a category, the cart and the
    categories' in-cart counts, the discount tier and the total, the texts built from them,
    the check-out and vote requests, and the store's version check. Both families' store
    screens and the editors' cart buttons use them on the message thread. */
namespace VendoryStore
{
    //==============================================================================
    /** Clears shown, then appends, for each identifier of the category in order, a copy of
        the first store item with that id (identifiers without an item are skipped) that
        passes the filter (every item when none), and sorts stably by VendoryItemSorter. */
    void buildShownList (const VendoryCategory& category, const VendoryItemArray& storeItems,
                         VendoryItemArray& shown, const std::function<bool (int id)>& passes = {});

    //==============================================================================
    /** True when a cart entry has the item's identifier. */
    bool isInCart (const VendoryItemArray& cart, const VendoryItem& item);

    /** Appends a copy unless its id is not above 0, it is bought or already in the cart;
        each category listing the id counts it once more. True when it was added. */
    bool addToCart (VendoryItemArray& cart, VendoryCategoryArray& categories, const VendoryItem& item);

    /** Adds every shown item that is neither bought nor in the cart; returns how many. */
    int addPackToCart (VendoryItemArray& cart, VendoryCategoryArray& categories, const VendoryItemArray& shown);

    /** Removes cart entry index; each category listing its id counts it once less.
        False when there is no such entry. */
    bool removeFromCart (VendoryItemArray& cart, VendoryCategoryArray& categories, int index);

    /** The index of the first entry whose name is exactly name, or -1. */
    int findCartEntryNamed (const VendoryItemArray& cart, const juce::String& name);

    /** Clears the cart and every category's in-cart count. */
    void emptyCart (VendoryItemArray& cart, VendoryCategoryArray& categories);

    /** Sets each category's in-cart count to the number of cart entries it lists, so a
        fresh copy of the catalogue's categories agrees with the cart. */
    void recountInCart (const VendoryItemArray& cart, VendoryCategoryArray& categories);

    //==============================================================================
    /** The tier that applies to n cart entries: the one with the largest quantity not above
        n (the last of equal quantities), or -1 when none does. */
    int chooseDiscountTier (const VendoryDiscountArray& tiers, int numEntries);

    struct CartTotal
    {
        float total = 0.0f;     // each price rounded to cents, summed, then the tier's reduction
        int tier = -1;          // index of the applied tier, -1 for none
        juce::String discountText;
    };

    CartTotal computeCartTotal (const VendoryItemArray& cart, const VendoryDiscountArray& tiers);

    /** A price with exactly two decimals, written with a point ("26.97", "-1.50"). */
    juce::String formatPrice (float value);

    /** The "Cart Total" text: the price, a blank and the euro sign. */
    juce::String formatCartTotal (float total);

    /** The "Cab Price" text: the price directly followed by the euro sign. */
    juce::String formatItemPrice (float price);

    /** "         Discounts:\n", then "<quantity> cabinets: <name>\n" per tier. */
    juce::String buildDiscountHelpText (const VendoryDiscountArray& tiers);

    //==============================================================================
    /** The basket address the check-out opens: storeBase + "index.php?controller=vkFillBasket",
        the encoded e-mail, the password's sending form, "&add=0" and one "&id_<i>=<id>" per
        entry. It carries the password's form: never log it. */
    juce::String buildCheckOutAddress (const juce::String& storeBase, const juce::String& login,
                                       const juce::String& pwdR, const VendoryItemArray& cart);

    /** The vote request: apiBase + "&opt=vote&login=...&pwdR=...&val=<vote>&id=<id>".
        It carries the password's form: never log it. */
    juce::String buildVoteAddress (const juce::String& apiBase, const juce::String& login,
                                   const juce::String& pwdR, int vote, int id);

    struct VoteReply
    {
        enum Kind
        {
            failed,      // "-1", or no reply at all: the "Error!" box
            registered,  // XML with a root: rated and rating taken, the "Thank you" box
            unreadable   // anything else: nothing changes, nothing shown
        };

        Kind kind = unreadable;
        bool rated = false;
        int rating = 0;
    };

    VoteReply readVoteReply (const juce::String& reply);

    /** Writes a registered vote's rating and rated flag into the store item with that id. */
    void applyVote (VendoryItemArray& storeItems, int id, const VoteReply& reply);

    /** A rating text read as a number and rounded to the nearest integer, halves to even. */
    int roundRating (double value);

    //==============================================================================
    /** The first three dot-separated pieces of a version text; a missing or non-numeric
        piece counts as 0. */
    std::array<int, 3> readVersion (const juce::String& text);

    /** True when the store's software version is above (major, minor, build), compared
        piece by piece from the left. */
    bool isNewerVersion (const juce::String& storeVersion, int major, int minor, int build);
}
