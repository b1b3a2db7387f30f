#include "screens/store/StoreServices.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "web/InternetInfosThread.h"
#include "web/StoreSession.h"
#include "web/UrlEncoding.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"

#include <cmath>

namespace
{
    // Until the controller keeps them, the run's cart, preview block and welcome flag live here.
    VendoryItemArray& runCart()
    {
        static VendoryItemArray cart;
        return cart;
    }

    void countInCategories (int id, VendoryCategoryArray& categories, int delta)
    {
        for (auto& category : categories)
            if (category.cabinetIds.contains (id))
                category.inCartCount += delta;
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
        for (const auto& entry : cart())
            if (entry.id == item.id)
                return true;

        return false;
    }

    bool addToCart (const VendoryItem& item, VendoryCategoryArray& categories)
    {
        if (item.id <= 0 || item.bought || isInCart (item))
            return false;

        cart().add (item);
        countInCategories (item.id, categories, 1);
        return true;
    }

    void removeFromCart (int index, VendoryCategoryArray& categories)
    {
        if (! juce::isPositiveAndBelow (index, cart().size()))
            return;

        const int id = cart().removeAndReturn (index).id;
        countInCategories (id, categories, -1);
    }

    int addPack (const VendoryItemArray& shown, VendoryCategoryArray& categories)
    {
        int added = 0;

        for (const auto& item : shown)
            if (addToCart (item, categories))
                ++added;

        return added;
    }

    void emptyCart (VendoryCategoryArray& categories)
    {
        cart().clear();

        for (auto& category : categories)
            category.inCartCount = 0;
    }

    int chooseTier (int count, const VendoryDiscountArray& tiers)
    {
        int chosen = -1;

        for (int i = 0; i < tiers.size(); ++i)
            if (tiers.getReference (i).discountQuantity <= count
                && (chosen < 0 || tiers.getReference (i).discountQuantity >= tiers.getReference (chosen).discountQuantity))
                chosen = i;

        return chosen;
    }

    float cartTotal (const VendoryItemArray& items, const VendoryDiscountArray& tiers, int tier)
    {
        float total = 0.0f;

        for (const auto& item : items)
        {
            const float cents = item.price * 100.0f;
            total += (float) std::nearbyint (cents) / 100.0f;
        }

        if (juce::isPositiveAndBelow (tier, tiers.size()))
            total *= 1.0f - (float) tiers.getReference (tier).discountPercent / 100.0f;

        return total;
    }

    juce::String formatPrice (float value)
    {
        const auto cents = (juce::int64) (std::abs (value) * 100.0f + 0.5f);
        return juce::String (value < 0.0f ? "-" : "") + juce::String (cents / 100) + "."
               + juce::String (cents % 100).paddedLeft ('0', 2);
    }

    juce::String discountText (const VendoryDiscountArray& tiers)
    {
        juce::String text ("         Discounts:\n");

        for (const auto& tier : tiers)
            text << tier.discountQuantity << " cabinets: " << tier.discountName << "\n";

        return text;
    }

    juce::URL checkOutAddress (const VendoryItemArray& items)
    {
        const auto account = getStoreAccountTexts();
        juce::String text = gStoreBaseUrl + "index.php?controller=vkFillBasket"
                            + "&email=" + UrlEncoding::encode (account.login)
                            + "&pwdR=" + account.pwdR + "&add=0";

        for (int i = 0; i < items.size(); ++i)
            text << "&id_" << i << "=" << items.getReference (i).id;

        return juce::URL::createWithoutParsing (text);
    }

    juce::URL previewAddress (const juce::String& name)
    {
        return juce::URL::createWithoutParsing (gDataBaseUrl + "rmp_preview_cabinets/"
                                                + UrlEncoding::encode (name) + ".vkcab");
    }

    juce::MemoryBlock* previewBlock()
    {
        static juce::MemoryBlock block;
        return &block;
    }

    VoteReply sendVote (int itemId, int value)
    {
        const auto account = getStoreAccountTexts();
        const auto text = WebRequest (gApiBaseUrl + "&opt=vote")
                              .withParameter ("login", account.login)
                              .withParameter ("pwdR", account.pwdR)
                              .withParameter ("val", juce::String (value))
                              .withParameter ("id", juce::String (itemId))
                              .readText();
        VoteReply reply;

        if (text.isEmpty())
        {
            reply.kind = VoteReply::noReply;
            return reply;
        }

        if (text.trim() == "-1")
        {
            reply.kind = VoteReply::error;
            return reply;
        }

        if (auto xml = juce::parseXML (text))
        {
            auto childText = [&xml] (const char* tag)
            {
                auto* child = xml->getChildByName (tag);
                return child != nullptr ? child->getAllSubText() : juce::String();
            };

            reply.kind = VoteReply::registered;
            reply.rated = childText ("rated").getIntValue() != 0;
            reply.rating = (int) std::nearbyint (childText ("rate").getDoubleValue());
        }

        return reply;
    }

    void storeVoteResult (int itemId, bool rated, int rating)
    {
        auto& thread = getInternetInfosThread();
        const juce::ScopedLock lock (thread.listLock);

        for (auto& item : thread.mStoreItems)
        {
            if (item.id == itemId)
            {
                item.rated = rated;
                item.rating = rating;
            }
        }
    }

    juce::Image pictureOf (const VendoryItem& item)
    {
        if (item.picture.isEmpty())
            return {};

        const auto hash = (juce::int64) juce::DefaultHashFunctions::generateHash (item.name, 0x7fffffff) * 131 + item.id;

        if (auto cached = juce::ImageCache::getFromHashCode (hash); cached.isValid())
            return cached;

        auto image = juce::ImageFileFormat::loadFrom (item.picture.getData(), item.picture.getSize());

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
        return thread.mStoreItems;
    }

    VendoryCategoryArray categories()
    {
        auto& thread = getInternetInfosThread();
        const juce::ScopedLock lock (thread.listLock);
        return thread.mCategories;
    }

    VendoryDiscountArray tiers()
    {
        auto& thread = getInternetInfosThread();
        const juce::ScopedLock lock (thread.listLock);
        return thread.mDiscounts;
    }

    VendoryItemArray buildShownList (const juce::Array<int>& cabinetIds, const VendoryItemArray& items)
    {
        std::vector<VendoryItem> shown;

        for (int id : cabinetIds)
        {
            for (const auto& item : items)
            {
                if (item.id == id)
                {
                    shown.push_back (item);
                    break;
                }
            }
        }

        std::stable_sort (shown.begin(), shown.end(), [] (const VendoryItem& a, const VendoryItem& b)
        {
            if (a.bought != b.bought)
                return ! a.bought;

            return a.name.compareIgnoreCase (b.name) < 0;
        });

        VendoryItemArray result;

        for (auto& item : shown)
            result.add (std::move (item));

        return result;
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

        controller->setDeviceStoreMode (0);
        juce::ignoreUnused (krFamily);
    }

    void loadPreviewCabinet()
    {
    }

    bool checkConnection (juce::Component* screen)
    {
        if (auto* main = findMainComponent (screen))
            return main->showInternetError();

        return serverReachable();
    }
}
