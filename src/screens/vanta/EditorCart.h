#pragma once

#include "device/CabinetInfo.h"
#include "ui/CorvaneDrawableButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The cart controls of the unit editors: the add/remove toggle of the current store cabinet
    and the cart's view and check-out buttons, which both follow the controller's cart. */
namespace EditorCart
{
    /** A button of the cabinet row ("Load", the cart toggle, "View cart Button", "Vendory check
        out Button") writes its caption over its picture, which carries no letters; any other
        name gets a plain picture button. */
    std::unique_ptr<CorvaneDrawableButton> makeButton (const juce::String& name);

    /** The cabinet row's captions as tall as the editor's smallest text at that UI scale. */
    void setCaptionHeights (juce::Component& editor, float scale);

    /** On with "Remove from cart" when the cart holds the item of storeId, else off with "Add to cart". */
    void showToggle (juce::Button& toggle, int storeId);

    /** The view and check-out buttons are shown exactly when the cart is not empty. */
    void showCartButtons (juce::Component* viewCart, juce::Component* checkOut);

    /** The cart toggle's click: the store item of storeId goes in (toggled on) or out (off);
        then the toggle shows what the cart holds, so a refused addition leaves it off, and
        the view and check-out buttons follow. */
    void toggleClicked (juce::Button& toggle, int storeId, juce::Component* viewCart, juce::Component* checkOut);

    /** The check-out button's click: the store's check-out, for a store cabinet of the catalogue only. */
    void checkOutClicked (juce::Component& editor, const CabinetInfo& current);
}
