/*
 * Gives the store screens free functions over state that lives elsewhere: the controller's cart,
 * the lists held by the internet thread, and the login and network flags. Cart rules and address
 * building are passed on to VendoryStore with the cart filled in, so a screen hands over just an
 * item or index and its own category lists. Catalogue reads return copies, while cart() returns a
 * reference to the live cart. A vote takes two calls: sendVote talks to the server, then
 * storeVoteResult writes the reply into the catalogue under the list lock.
 */
#include "screens/store/StoreServices.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "screens/store/StoreLayout.h"
#include "screens/store/CheckOutWindow.h"
#include "ui/BrowserLauncher.h"
#include "web/InternetInfosThread.h"
#include "web/StoreSession.h"
#include "web/VendoryStore.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"


namespace
{
    VendoryItemArray& runCart()
    {
        if (auto* controller = MainTraitement::getInstance())
            return controller->vendoryCart;

        // Without a controller (no unit screen can exist then) a cart of its own keeps calls safe.
        static VendoryItemArray spare;
        return spare;
    }
}

namespace StoreServices
{
    VendoryItemArray& cart()
    {
        return runCart();
    }

    bool isInCart (const VendoryItem& item)
    {
        return VendoryStore::isInCart (cart(), item);
    }

    bool addToCart (const VendoryItem& item, VendoryCategoryArray& categories)
    {
        return VendoryStore::addToCart (cart(), categories, item);
    }

    void removeFromCart (int index, VendoryCategoryArray& categories)
    {
        VendoryStore::removeFromCart (cart(), categories, index);
    }

    int addPack (const VendoryItemArray& shown, VendoryCategoryArray& categories)
    {
        return VendoryStore::addPackToCart (cart(), categories, shown);
    }

    void emptyCart (VendoryCategoryArray& categories)
    {
        VendoryStore::emptyCart (cart(), categories);
    }

    juce::String discountText (const VendoryDiscountArray& tiers)
    {
        return VendoryStore::buildDiscountHelpText (tiers);
    }

    juce::URL checkOutAddress (const VendoryItemArray& items)
    {
        const auto account = getStoreAccountTexts();
        // The address is taken exactly as built; the plain juce::URL constructor would split the
        // query into parameters and escape them again.
        return juce::URL::createWithoutParsing (VendoryStore::buildCheckOutAddress (gStoreBaseUrl, account.login,
                                                                                   account.pwdR, items));
    }

    void checkOut (juce::Component* from)
    {
        // The empty cart is tested first, so pressing check-out with nothing in it does not run
        // the connection check or show its error.
        if (cart().isEmpty() || ! checkConnection (from))
            return;

        // The cart stays: the user may come back from the browser and change it. The check-out
        // window says whether the browser took the page.
        const auto address = checkOutAddress (cart());
        CheckOutWindow::noteBrowserLaunch (address, BrowserLauncher::openPage (address));

        if (auto* main = findMainComponent (from))
            main->runDialogSequence (16);
    }

    bool isInCart (int itemId)
    {
        // The lookup gets an item with nothing but its id filled in, so it relies on cart entries
        // being matched by id.
        VendoryItem probe;
        probe.id = itemId;
        return isInCart (probe);
    }

    bool setInCart (int itemId, bool inCart, bool krFamily)
    {
        // This is a reference to the family's own lists, not the copy categories() returns, so the
        // changed counts show on screen.
        auto& categories = StoreFamilyLists::get (krFamily).categories;

        if (! inCart)
        {
            for (int i = 0; i < cart().size(); ++i)
            {
                if (cart().getReference (i).id == itemId)
                {
                    // Removal shifts the later entries down, so the loop ends here instead of
                    // going on with a stale index.
                    removeFromCart (i, categories);
                    return true;
                }
            }

            return false;
        }

        // The loop runs over a copy, so the list lock is already released while addToCart works.
        for (const auto& item : storeItems())
            if (item.id == itemId)
                return addToCart (item, categories);

        return false;
    }

    void startPreviewDownload (const juce::String& name)
    {
        if (auto* controller = MainTraitement::getInstance())
            controller->startPreviewDownload (name);
    }

    VendoryStore::VoteReply sendVote (int itemId, int value)
    {
        const auto account = getStoreAccountTexts();
        const auto address = VendoryStore::buildVoteAddress (gApiBaseUrl, account.login, account.pwdR, value, itemId);
        return VendoryStore::readVoteReply (WebRequest (address).readText());
    }

    void storeVoteResult (int itemId, const VendoryStore::VoteReply& reply)
    {
        auto& thread = getInternetInfosThread();
        const juce::ScopedLock lock (thread.listLock);
        VendoryStore::applyVote (thread.mStoreItems, itemId, reply);
    }

    juce::Image pictureOf (const VendoryItem& item)
    {
        if (item.picture.isNull())
            return {};

        // The name's hash is widened to 64 bits before multiplying, as 0x7fffffff * 131 overflows
        // 32 bits. A name hash of 1000 with id 7 gives the key 131007.
        const auto hash = (juce::int64) juce::DefaultHashFunctions::generateHash (item.name, 0x7fffffff) * 131 + item.id;

        if (auto cached = juce::ImageCache::getFromHashCode (hash); cached.isValid())
            return cached;

        auto image = juce::ImageFileFormat::loadFrom (item.picture.getData(), item.picture.getSize());

        // A picture that fails to decode is not cached; the caller gets an invalid image and the
        // next call tries again.
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, hash);

        return image;
    }

    bool loggedIn()
    {
        return gStoreLoggedIn.load() != 0;
    }

    bool serverReachable()
    {
        return gInternetReachable.load() != 0;
    }

    VendoryItemArray storeItems()
    {
        auto& thread = getInternetInfosThread();
        const juce::ScopedLock lock (thread.listLock);
        // The copy is finished before the lock is released, so the caller can walk it while the
        // thread changes its own list.
        return thread.mStoreItems;
    }

    VendoryCategoryArray categories()
    {
        return getInternetInfosThread().getCategoryList();
    }

    VendoryDiscountArray tiers()
    {
        return getInternetInfosThread().getDiscountList();
    }

    bool& welcomeShown()
    {
        static bool shown = false;
        return shown;
    }

    void leaveStore (bool krFamily)
    {
        auto* controller = MainTraitement::getInstance();

        if (controller == nullptr)
            return;

        // Leaving restores the unit (Vanta family) and switches its store mode and preview slot off.
        controller->setVendoryMode (0);
        juce::ignoreUnused (krFamily);
    }

    void loadPreviewCabinet()
    {
        if (auto* controller = MainTraitement::getInstance())
            controller->loadPreviewCabinet();
    }

    bool checkConnection (juce::Component* screen)
    {
        if (auto* main = findMainComponent (screen))
            return main->showInternetError();

        return serverReachable();
    }
}
