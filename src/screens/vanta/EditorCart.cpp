#include "screens/vanta/EditorCart.h"

#include "screens/store/StoreServices.h"

namespace EditorCart
{
    void showToggle (juce::Button& toggle, int storeId)
    {
        const bool inCart = StoreServices::isInCart (storeId);
        toggle.setToggleState (inCart, juce::dontSendNotification);
        toggle.setTooltip (inCart ? "Remove from cart" : "Add to cart");
    }

    void showCartButtons (juce::Component* viewCart, juce::Component* checkOut)
    {
        const bool filled = ! StoreServices::cart().isEmpty();

        for (auto* button : { viewCart, checkOut })
            if (button != nullptr)
                button->setVisible (filled);
    }

    void toggleClicked (juce::Button& toggle, int storeId, juce::Component* viewCart, juce::Component* checkOut)
    {
        // The editors belong to the Vanta family: its store screen's counts follow.
        StoreServices::setInCart (storeId, toggle.getToggleState(), false);
        showToggle (toggle, storeId);
        showCartButtons (viewCart, checkOut);
    }

    void checkOutClicked (juce::Component& editor, const CabinetInfo& current)
    {
        // The check-out runs the connection check itself.
        if (current.flag == 1 && current.source == CabinetInfo::sourceOnline)
            StoreServices::checkOut (&editor);
    }
}
