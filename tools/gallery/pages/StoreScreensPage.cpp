// Both families' store screens with a small catalogue: the cabinet list of a pack, and a
// cabinet's page with three cabinets in the cart and a discount tier applied.

#include "gallery/GalleryRegistry.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "screens/store/KRVendoryComponent.h"
#include "screens/store/StoreServices.h"
#include "screens/store/VantaVendoryComponent.h"
#include "ui/EmbeddedArt.h"
#include "web/InternetInfosThread.h"
#include "web/StoreSession.h"

namespace
{
    // Builds the store screens offline from a made-up catalogue. A scene sets up a data folder, a
    // controller, device values and the catalogue, in that order, then creates the screen for its
    // product type and refreshes it; the page variant also fills the cart and opens a cabinet.
    // Controller, catalogue and cart are shared by the whole process, so scenes are meant to exist
    // one after another, and the destructor takes the set-up down again, screen first.
    VendoryItem makeItem (int id, const char* name, const char* size, float price, bool bought, int rating)
    {
        VendoryItem item;
        item.id = id;
        item.name = name;
        item.sizeText = size;
        item.price = price;
        item.bought = bought;
        item.rating = rating;
        item.description = "Recorded in a wooden live room with eight microphones; a tight low end and a bright, "
                           "open top that sits well in a dense mix.";
        item.infoText = "Blackwater Studio";
        juce::MemoryBlock bytes;
        // The false makes the stream write from the start of the block instead of appending to it.
        juce::MemoryOutputStream png (bytes, false);
        juce::PNGImageFormat().writeImageToStream (EmbeddedArt::findImage ("cabimgdefault_png"), png);
        // The stream lets the block grow beyond what is written. Flushing trims it to the exact
        // PNG length before the picture is made from it.
        png.flush();
        item.picture = VendoryPicture (bytes);
        return item;
    }

    void fillCatalogue()
    {
        auto& thread = getInternetInfosThread();
        // Held until the function returns, so another thread that takes this lock never sees items
        // without their categories or discounts.
        const juce::ScopedLock lock (thread.listLock);
        // The list outlives a scene; without clearing, the next one would show every cabinet
        // twice.
        thread.mStoreItems.clear();
        thread.mStoreItems.add (makeItem (11, "Green 4x12", "4x12 closed", 9.99f, false, 4));
        thread.mStoreItems.add (makeItem (12, "Blue 2x12", "2x12 open", 9.99f, false, 3));
        thread.mStoreItems.add (makeItem (13, "Vintage 1x12", "1x12 open", 7.49f, false, 5));
        thread.mStoreItems.add (makeItem (14, "Bass 8x10", "8x10 closed", 12.0f, true, 4));
        thread.mStoreItems.add (makeItem (15, "Alnico 4x10", "4x10 open", 9.99f, false, 2));
        thread.mStoreItems.add (makeItem (16, "Studio 2x10", "2x10 closed", 8.99f, false, 0));
        thread.mStoreItems.add (makeItem (17, "Stack 4x12 B", "4x12 slanted", 9.99f, false, 3));

        VendoryCategory pack;
        pack.catID = 1;
        pack.catName = "Blackwater Pack";
        pack.catDescription = "Seven cabinets recorded at Blackwater Studio.";
        // The ids refer to the items above, in an order of their own: 14, the only bought one,
        // comes last. This is why boughtCount is 1 out of 7 here and 1 out of 1 in the bass
        // category. The counts are written by hand and must follow any change to the items.
        pack.cabinetIds = { 11, 12, 13, 15, 16, 17, 14 };
        pack.totalCount = 7;
        pack.boughtCount = 1;
        VendoryCategory bass;
        bass.catID = 2;
        bass.catName = "Bass Essentials";
        bass.catDescription = "Bass cabinets.";
        bass.cabinetIds = { 14 };
        bass.totalCount = 1;
        bass.boughtCount = 1;
        thread.mCategories = { pack, bass };

        VendoryDiscount three, five;
        three.discountID = 1;
        three.discountName = "10 % off";
        // Tiers at three and five cabinets. The three that the page scene puts in the cart reach
        // the first tier but not the second.
        three.discountQuantity = 3;
        three.discountPercent = 10;
        five.discountID = 2;
        five.discountName = "20 % off";
        five.discountQuantity = 5;
        five.discountPercent = 20;
        thread.mDiscounts = { three, five };
        gStoreLoggedIn = 1;
        gInternetReachable = 1;
    }

    /** Owns a controller over a scratch folder for as long as the screen it shows. */
    class StoreScene : public juce::Component
    {
    public:
        StoreScene (int productType, float scale, bool page)
        {
            // The time in milliseconds keeps the folders of successive runs apart.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("corvane-gallery-store-" + juce::String (juce::Time::currentTimeMillis()));
            folder.createDirectory();
            ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
            // Made after the environment variable is set, so that a controller that reads it at
            // creation finds the scratch folder and not the user's data.
            auto& c = *createMainTraitement();
            c.mGuiSize = scale;
            c.mProductType = productType;
            c.mShowWelcomeVendory = 0;

            for (auto [number, value] : { std::pair { 0, 1 }, { 1, 5 }, { 2, 12 }, { 3, 80 }, { 4, 64 }, { 5, 1 }, { 6, 1 },
                                          { 7, 1 }, { 13, 2 }, { 14, 40 }, { 15, 90 }, { 16, 1 }, { 24, 86 }, { 35, 95 } })
                setParameterFromDevice (number, value);

            setIntTableValue (0, 190);
            setIntTableValue (1, 150);
            fillCatalogue();
            // The cart is shared too; leftovers from another scene would change the count and the
            // discount.
            StoreServices::cart().clear();

            // Only product type 3 gets the Vanta screen; any other value falls to the KR one.
            if (productType == 3)
                screen = std::make_unique<VantaVendoryComponent>();
            else
                screen = std::make_unique<KRVendoryComponent>();

            screen->updateDiscountText();
            screen->refreshCategoryView();
            // Fills the shown list from the first category. It has to run before refreshLists()
            // and before the cart is filled, since both work from the screen's lists.
            VendoryStore::buildShownList (screen->mLists.categories[0], StoreServices::storeItems(), screen->mLists.shown);
            screen->refreshLists();

            if (page)
            {
                // Takes the first three shown rows, so the first category needs at least three
                // cabinets.
                for (int row : { 0, 1, 2 })
                    screen->addToCart (screen->mLists.shown[row]);

                screen->showCabinetPage (0, false);
            }

            addAndMakeVisible (*screen);
            // The page has no layout of its own and takes the size the screen gave itself.
            setSize (screen->getWidth(), screen->getHeight());
        }

        ~StoreScene() override
        {
            // Goes first, because the screen was built on the controller and the cart that are
            // taken down next. The folder goes last, when the controller can no longer write to
            // it.
            screen.reset();
            StoreServices::cart().clear();
            deleteMainTraitement();
            clearQuittingForTests();
            folder.deleteRecursively();
        }

    private:
        juce::File folder;
        std::unique_ptr<StoreScreen> screen;
    };

    // Type 3 or 1 chooses the family, and the last argument chooses between the list and a
    // cabinet's page. Each call builds a fresh scene.
    const bool vantaList = GalleryRegistry::add ("StoreVantaList", [] (float s) { return std::make_unique<StoreScene> (3, s, false); });
    const bool vantaPage = GalleryRegistry::add ("StoreVantaPage", [] (float s) { return std::make_unique<StoreScene> (3, s, true); });
    const bool krList = GalleryRegistry::add ("StoreKRList", [] (float s) { return std::make_unique<StoreScene> (1, s, false); });
    const bool krPage = GalleryRegistry::add ("StoreKRPage", [] (float s) { return std::make_unique<StoreScene> (1, s, true); });
}
