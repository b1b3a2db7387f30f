#pragma once

#include "web/VendoryRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainTraitement;

/** What the store screens take from the controller, the catalogue thread and the web
    service: the shared cart and its sums, the catalogue's copies, the preview and the vote.
    One place, so both families' screens reach them the same way. */
namespace StoreServices
{
    /** The cart of the whole run (the controller's). */
    VendoryItemArray& cart();

    bool isInCart (const VendoryItem& item);

    /** Appends a copy unless the item has no identifier, is bought or is in the cart already;
        raises the in-cart count of each category listing it. True when added. */
    bool addToCart (const VendoryItem& item, VendoryCategoryArray& categories);

    /** Removes cart entry index and lowers the counts of the categories listing it. */
    void removeFromCart (int index, VendoryCategoryArray& categories);

    /** Adds every shown item not bought and not in the cart; the number added. */
    int addPack (const VendoryItemArray& shown, VendoryCategoryArray& categories);

    /** Empties the cart and zeroes every in-cart count. */
    void emptyCart (VendoryCategoryArray& categories);

    /** The index of the tier that applies to count cart entries, -1 for none. */
    int chooseTier (int count, const VendoryDiscountArray& tiers);

    /** The cart's total with the tier's reduction, every price counted in whole cents. */
    float cartTotal (const VendoryItemArray& cart, const VendoryDiscountArray& tiers, int tier);

    /** Two decimals with a point ("24.90"). */
    juce::String formatPrice (float value);

    /** The "Discount Help Button" text of the tiers. */
    juce::String discountText (const VendoryDiscountArray& tiers);

    /** The basket page with the account and the cart's identifiers; never logged. */
    juce::URL checkOutAddress (const VendoryItemArray& cart);

    /** The preview file of a store cabinet. */
    juce::URL previewAddress (const juce::String& name);

    /** The block the preview download fills. */
    juce::MemoryBlock* previewBlock();

    struct VoteReply
    {
        enum Kind { unreadable, error, registered, noReply };
        Kind kind = unreadable;
        bool rated = false;
        int rating = 0;
    };

    /** Sends a vote and reads the reply; blocks, so callers run it on a worker. */
    VoteReply sendVote (int itemId, int value);

    /** Writes a vote's result into the catalogue's item of that identifier. */
    void storeVoteResult (int itemId, bool rated, int rating);

    /** The decoded store picture of an item; null when it has none. */
    juce::Image pictureOf (const VendoryItem& item);

    bool loggedIn();
    bool serverReachable();

    /** Copies of the catalogue thread's lists. */
    VendoryItemArray storeItems();
    VendoryCategoryArray categories();
    VendoryDiscountArray tiers();

    /** The first store item of each identifier, in identifier order, sorted stably
        (not bought first, then by name ignoring case). */
    VendoryItemArray buildShownList (const juce::Array<int>& cabinetIds, const VendoryItemArray& storeItems);

    /** Whether the welcome notice was shown in this run. */
    bool& welcomeShown();

    /** Leaves store mode; the KR family also switches the unit's preview slot off. */
    void leaveStore (bool krFamily);

    /** Has the controller send the preview cabinet to the unit again. */
    void loadPreviewCabinet();

    /** Runs the connection check of the main window; without one, the last check's answer. */
    bool checkConnection (juce::Component* screen);
}
