// The store's own messages in the real window: they open centred over the store, where the
// user is looking, at each scale.
#include "screens/vanta/VantaWindowFixture.h"

#include "device/UserStore.h"
#include "screens/store/VantaVendoryComponent.h"
#include "support/TestDataDir.h"
#include "ui/CorvaneAlertWindow.h"
#include "support/StoreListRows.h"
#include "web/StoreSession.h"

namespace
{
    // Used both in the address that is made to fail and in the search for the row, so the two
    // can't drift apart. The cabinet has to be listed under "British" in the web fixture.
    constexpr const char* missingPreview = "Zeta 4x12";

    class StoreMessage : public VantaWindow
    {
    protected:
        static int rowNamed (const VendoryCategoryArray& categories, const juce::String& name)
        {
            return StoreListRows::categoryNamed (categories, name);
        }

        // The index is into the cabinets listed at the moment, so it serves as the row number in
        // mCabList until that list changes. A negative result means the cabinet is not listed.
        static int shownRowNamed (const VendoryItemArray& shown, const juce::String& name)
        {
            return StoreListRows::cabinetNamed (shown, name);
        }
    };
}

TEST_F (StoreMessage, AFailedPreviewIsToldOverTheStoreAtEveryScale)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    // Set once, before the program starts, and relied on in all three passes of the loop.
    web->setFault ("/veldmark_data/rmp/rmp_preview_cabinets/" + juce::String (missingPreview) + ".vkcab",
                   { WebStandIn::FaultKind::notFound, 0 });
    keepAccount ("user@example.com", "password");
    addVanta();
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr) << idleText();
    // The store is opened once the kept account has logged in, so the preview is asked for by a
    // logged-in user.
    ASSERT_TRUE (waitFor ([] { return gStoreLoggedIn.load() == 1; }, 10000));

    click (*findChildNamed (*editor, "Vendory Button"));
    ASSERT_NE (waitForScreen<VantaVendoryComponent>(), nullptr) << idleText();

    for (const auto* scale : { "S", "M", "XL" })
    {
        SCOPED_TRACE (scale);
        ASSERT_TRUE (setScale (scale));
        // Looked up again after each change of scale, so that no pointer to a view from before the
        // change is used.
        auto* store = waitForScreen<VantaVendoryComponent>();
        ASSERT_NE (store, nullptr) << idleText();

        // The category chosen at another scale stays chosen.
        ASSERT_TRUE (waitFor ([&] { return rowNamed (store->mLists.categories, "British") >= 0; }, 10000));

        if (shownRowNamed (store->mLists.shown, missingPreview) < 0)
            mouse().click (MouseDriver::rowBody (*store->mCategoryList, rowNamed (store->mLists.categories, "British")));

        ASSERT_TRUE (waitFor ([&] { return shownRowNamed (store->mLists.shown, missingPreview) >= 0; }, 10000));
        // A ListBox has components just for the rows in or near its visible part and reuses them,
        // so the row is looked up on each pass and a null result is checked for.
        auto* element = dynamic_cast<StoreCabListModel::CabElement*> (
            store->mCabList->getComponentForRowNumber (shownRowNamed (store->mLists.shown, missingPreview)));
        ASSERT_NE (element, nullptr);

        juce::Rectangle<int> messageArea;
        juce::String messageTitle;
        UserScript user;
        user.waitUntil ("the store's message", [] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
            .then ("read where it is and close it", [&]
            {
                auto& message = *topModalWindow();
                // Place and title are copied out before "Ok" is pressed, as the window can't be
                // relied on after that.
                messageArea = message.getScreenBounds();
                messageTitle = message.getName();
                clickButton (message, "Ok");
            });
        user.start (20000);
        // This click asks for the preview that was set to fail. It comes after the script's start,
        // so the message finds the script waiting.
        click (*element->mDownload);
        ASSERT_TRUE (user.finish()) << user.getWaitingFor();

        EXPECT_EQ (messageTitle, "Error!");
        const auto offCentre = messageArea.getCentre() - store->getScreenBounds().getCentre();
        // The horizontal and vertical offsets are added up: one pixel off in both directions gives
        // 2 and passes, two across and one down gives 3 and fails.
        EXPECT_LE (std::abs (offCentre.x) + std::abs (offCentre.y), 2)
            << "the message " << messageArea.toString() << " is not over the store " << store->getScreenBounds().toString();
    }
}
