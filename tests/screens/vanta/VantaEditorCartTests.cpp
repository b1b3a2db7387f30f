// The cart controls of both Vanta-family editors: the toggle puts the current store cabinet in
// the cart and takes it out again, the view and check-out buttons follow the cart, and the
// check-out opens the basket page only for a filled cart.
#include "web/WebTestSupport.h"
#include "support/MouseDriver.h"

#include "device/MainTraitement.h"
#include "screens/store/StoreLayout.h"
#include "screens/store/StoreServices.h"
#include "screens/vanta/VantaArcadeComponent.h"
#include "screens/vanta/VantaComponent.h"
#include "support/RecordingBrowser.h"

#include <functional>

namespace
{
    // Every item costs 9.99 and counts as not bought unless the third argument says otherwise;
    // fields not set here keep the defaults of VendoryItem.
    VendoryItem storeItem (int id, const char* name, bool bought = false)
    {
        VendoryItem i;
        i.id = id;
        i.name = name;
        i.price = 9.99f;
        i.bought = bought;
        return i;
    }

    // Searches depth first and returns the first match, or nullptr when no descendant has the
    // name. The root's own name is not compared.
    juce::Component* child (juce::Component& root, const juce::String& name)
    {
        for (auto* c : root.getChildren())
        {
            if (c->getName() == name)
                return c;

            // A child's whole subtree is searched before its next sibling, so when a name occurs
            // twice, a deep match under an earlier child wins over a later direct child.
            if (auto* found = child (*c, name))
                return found;
        }

        return nullptr;
    }

    // The name must belong to a button somewhere below root. A missing component and one of
    // another type both leave the cast as null, and the expectation then prints the name that was
    // asked for.
    juce::Button& buttonNamed (juce::Component& root, const char* name)
    {
        auto* b = dynamic_cast<juce::Button*> (child (root, name));
        EXPECT_NE (b, nullptr) << name;
        return *b;
    }

    // Returns after the posted click has been delivered; without that delivery, the expectations
    // that follow would still read the state from before the click.
    void click (juce::Button& b)
    {
        b.triggerClick(); // heard in a message of its own
        MouseDriver::deliverPosted();
    }

    /** One of the two editors, built over the controller, and its pane refresh. */
    struct Editor
    {
        std::unique_ptr<juce::Component> component;
        // Works on the object that component owns through a plain pointer, so it may be called
        // only while component is alive.
        std::function<void()> refresh;
    };

    struct EditorKind
    {
        const char* name;
        // Builds a new editor on each call, so no pass inherits widget state from the one before.
        std::function<Editor()> make;
    };

    const EditorKind editorKinds[] = {
        { "editor", []
          {
              auto e = std::make_unique<VantaComponent>();
              // With the timer stopped, no timer callback of the editor can run while click()
              // delivers messages, so changes come from the test's own steps.
              e->stopTimer();
              // Taken before the move, which leaves e null. The editor itself stays at the same
              // address, so the pointer remains good for the refresh.
              auto* raw = e.get();
              return Editor { std::move (e), [raw] { raw->updateCabinetInfo(); } };
          } },
        { "arcade", []
          {
              auto e = std::make_unique<VantaArcadeComponent>();
              e->stopTimer();
              auto* raw = e.get();
              // The arcade editor refreshes its pane through a differently named method; the
              // lambda hides that difference from the tests.
              return Editor { std::move (e), [raw] { raw->updateCabinetLabels(); } };
          } },
    };
}

/** A logged-in account, a catalogue of three store cabinets in one pack (13 bought), and a
    store cabinet of the catalogue as the current cabinet. */
class VantaEditorCartTest : public ControllerWithStandIn
{
protected:
    void SetUp() override
    {
        ControllerWithStandIn::SetUp();
        auto& c = controller();
        c.mGuiSize = 1.0f;
        c.mProductType = 3;
        c.vendoryCart.clear();
        gStoreLoggedIn = 1;
        gInternetReachable = 1;
        // The mail address and "AB12" come back in the check-out test's expected address, with the
        // @ escaped as %40.
        setStoreAccountTexts ("me@example.com", "secret", "AB12");

        {
            auto& thread = getInternetInfosThread();
            // Held only for this block, around the replacement of the thread's item list.
            const juce::ScopedLock lock (thread.listLock);
            thread.mStoreItems = { storeItem (11, "Green 4x12"), storeItem (12, "Blue 2x12"), storeItem (13, "Owned 1x12", true) };
        }

        VendoryCategory pack;
        pack.catID = 1;
        pack.cabinetIds = { 11, 12, 13 };
        StoreFamilyLists::get (false) = {};
        StoreFamilyLists::get (false).categories = { pack };

        // The tests steer the editors through this slot: its storeValue matches an item id (11 is
        // "Green 4x12"), and its source decides whether it counts as a store cabinet.
        auto& cab = c.mCabinetInfos[0];
        cab.name = "Green 4x12";
        cab.flag = 1;
        cab.source = CabinetInfo::sourceOnline;
        cab.storeValue = 11;
    }

    void TearDown() override
    {
        {
            auto& thread = getInternetInfosThread();
            const juce::ScopedLock lock (thread.listLock);
            thread.mStoreItems.clear();
        }

        StoreFamilyLists::get (false) = {};
        ControllerWithStandIn::TearDown();
    }

    // Keeps the cart's order and any duplicates, so comparing with an expected array checks both.
    juce::Array<int> cartIds()
    {
        juce::Array<int> ids;

        for (const auto& entry : controller().vendoryCart)
            ids.add (entry.id);

        return ids;
    }

    static void expectCartButtons (juce::Component& editor, bool visible)
    {
        // Reads each button's own visibility flag, which does not depend on the editor being on
        // screen.
        EXPECT_EQ (buttonNamed (editor, "View cart Button").isVisible(), visible);
        EXPECT_EQ (buttonNamed (editor, "Vendory check out Button").isVisible(), visible);
    }

    static void expectToggle (juce::Component& editor, bool on)
    {
        auto& toggle = buttonNamed (editor, "Add Remove cart Button");
        EXPECT_EQ (toggle.getToggleState(), on);
        // The tooltip names what the next click would do, so it reads opposite to the cabinet's
        // present state in the cart.
        EXPECT_EQ (toggle.getTooltip(), on ? "Remove from cart" : "Add to cart");
    }
};

TEST_F (VantaEditorCartTest, TheToggleMovesTheStoreCabinetInAndOutOfTheCart)
{
    for (const auto& kind : editorKinds)
    {
        SCOPED_TRACE (kind.name);
        // Both editors work on the same controller and SetUp runs once per test. The first pass
        // ends with storeValue at 12, so without the reset the second would add 12 where 11 is
        // expected.
        controller().vendoryCart.clear();
        controller().mCabinetInfos[0].storeValue = 11;
        auto editor = kind.make();
        editor.refresh();
        auto& e = *editor.component;
        auto& toggle = buttonNamed (e, "Add Remove cart Button");
        // A reference into the live list, so inCartCount shows each change; a copy would keep its
        // first value.
        const auto& pack = StoreFamilyLists::get (false).categories.getReference (0);

        EXPECT_TRUE (toggle.isVisible());
        expectToggle (e, false);
        expectCartButtons (e, false);

        click (toggle);
        EXPECT_EQ (cartIds(), juce::Array<int> ({ 11 }));
        EXPECT_EQ (pack.inCartCount, 1);
        expectToggle (e, true);
        expectCartButtons (e, true);

        // Another cabinet in the cart keeps the buttons after this one leaves.
        StoreServices::setInCart (12, true, false);
        click (toggle);
        EXPECT_EQ (cartIds(), juce::Array<int> ({ 12 }));
        // The count went from 1 to 2 when 12 was added, and back to 1 when the click took 11 out.
        EXPECT_EQ (pack.inCartCount, 1);
        expectToggle (e, false);
        expectCartButtons (e, true);

        // The pane shows a cart filled elsewhere (the store screen) for the cabinet it holds.
        controller().mCabinetInfos[0].storeValue = 12;
        editor.refresh();
        expectToggle (e, true);

        // The toggle acts on the cabinet now in the slot, so this click removes 12 and empties the
        // cart.
        click (toggle);
        EXPECT_TRUE (cartIds().isEmpty());
        EXPECT_EQ (pack.inCartCount, 0);
        expectCartButtons (e, false);
    }
}

TEST_F (VantaEditorCartTest, ACabinetTheCartCannotTakeLeavesTheToggleOff)
{
    // 99 is not in the catalogue; 13 is bought already.
    for (const auto& kind : editorKinds)
    {
        for (const int storeId : { 99, 13 })
        {
            SCOPED_TRACE (juce::String (kind.name) + " " + juce::String (storeId));
            controller().mCabinetInfos[0].storeValue = storeId;
            auto editor = kind.make();
            editor.refresh();

            click (buttonNamed (*editor.component, "Add Remove cart Button"));
            EXPECT_TRUE (controller().vendoryCart.isEmpty());
            // Checked after the click, so a toggle that switched itself on despite the refusal
            // would fail here.
            expectToggle (*editor.component, false);
            expectCartButtons (*editor.component, false);
        }
    }
}

TEST_F (VantaEditorCartTest, CheckOutOpensTheBasketOnlyForAFilledCartOfAStoreCabinet)
{
    for (const auto& kind : editorKinds)
    {
        SCOPED_TRACE (kind.name);
        // The pass before leaves 11 in the cart and the server unreachable, so both are set again
        // for the second editor.
        controller().vendoryCart.clear();
        controller().mCabinetInfos[0].source = CabinetInfo::sourceOnline;
        gInternetReachable = 1;
        RecordingBrowser browser;
        auto editor = kind.make();
        editor.refresh();
        auto& checkOut = buttonNamed (*editor.component, "Vendory check out Button");

        // The check-out button is hidden while the cart is empty, but triggerClick does not need
        // it visible, so the click still reaches the handler.
        click (checkOut);
        EXPECT_TRUE (browser.opened.isEmpty());                  // empty cart: nothing opens

        click (buttonNamed (*editor.component, "Add Remove cart Button"));
        click (checkOut);
        // Stops the test here if nothing opened, before the first entry is read.
        ASSERT_EQ (browser.opened.size(), 1);
        EXPECT_TRUE (browser.opened[0].startsWith (base() + "index.php?controller=vkFillBasket&email=me%40example.com&pwdR=AB12&add=0"));
        EXPECT_TRUE (browser.opened[0].endsWith ("&id_0=11"));
        EXPECT_EQ (cartIds(), juce::Array<int> ({ 11 }));       // the cart stays for a return from the browser

        // Changed with the cart still filled and no refresh, so the refusal has to come from the
        // slot's source as it is at the click.
        controller().mCabinetInfos[0].source = CabinetInfo::sourceComputer;
        click (checkOut);                                       // not a store cabinet: nothing more
        // Put back so that the unreachable server is the only reason left for the next click to
        // open nothing.
        controller().mCabinetInfos[0].source = CabinetInfo::sourceOnline;
        gInternetReachable = 0;
        click (checkOut);                                       // no server: nothing more
        // The one page from the filled cart is still the only one, which covers both refused
        // clicks at once.
        EXPECT_EQ (browser.opened.size(), 1);
    }
}
