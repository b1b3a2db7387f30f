#pragma once

#include "web/VendoryRecords.h"
#include "web/VendoryStore.h"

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

    /** The "Discount Help Button" text of the tiers. */
    juce::String discountText (const VendoryDiscountArray& tiers);

    /** The basket page with the account and the cart's identifiers; never logged. */
    juce::URL checkOutAddress (const VendoryItemArray& cart);

    /** The check-out of the cart: the basket page in the browser, then the check-out window over
        the main window. Nothing with an empty cart or when the connection check fails. */
    void checkOut (juce::Component* from);

    /** Whether a cart entry has that store identifier. */
    bool isInCart (int itemId);

    /** The editors' cart toggle. On: the catalogue item of that identifier goes in the cart;
        off: the first cart entry with it goes out. The family's in-cart counts follow.
        True when the cart changed. */
    bool setInCart (int itemId, bool inCart, bool krFamily);

    /** Starts the controller's preview download of a store cabinet (a running one stops first). */
    void startPreviewDownload (const juce::String& name);

    /** Sends a vote and reads the reply; blocks, so callers run it on a worker. */
    VendoryStore::VoteReply sendVote (int itemId, int value);

    /** Writes a registered vote's result into the catalogue's item of that identifier. */
    void storeVoteResult (int itemId, const VendoryStore::VoteReply& reply);

    /** The decoded store picture of an item; null when it has none. */
    juce::Image pictureOf (const VendoryItem& item);

    bool loggedIn();
    bool serverReachable();

    /** Copies of the catalogue thread's lists. */
    VendoryItemArray storeItems();
    VendoryCategoryArray categories();
    VendoryDiscountArray tiers();

    /** Whether the welcome notice was shown in this run. */
    bool& welcomeShown();

    /** Leaves store mode; the KR family also switches the unit's preview slot off. */
    void leaveStore (bool krFamily);

    /** Has the controller send the preview cabinet to the unit again. */
    void loadPreviewCabinet();

    /** Runs the connection check of the main window; without one, the last check's answer. */
    bool checkConnection (juce::Component* screen);
}
