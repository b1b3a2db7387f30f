/*
 * Builds the captioned buttons of the editors' cabinet row and keeps the cart controls in step
 * with the store's cart. StoreServices holds the cart contents and nothing here keeps a copy, so
 * the controls are refreshed by asking it again. One caption table decides both which names get a
 * captioned button and which children are resized later.
 */
#include "screens/vanta/EditorCart.h"

#include "screens/store/StoreServices.h"
#include "ui/CaptionedButtons.h"

namespace
{
    // The height of a label's and a selector's text at full size, the smallest the editors write.
    constexpr float captionHeightAtFullSize = 18.0f;
    // REMOVE and CHECK are wider than the square buttons at that height: they squeeze further.
    constexpr float cabinetButtonSqueeze = 0.52f;

    struct RowCaption
    {
        const char* button;
        const char* caption;
        const char* captionWhenOn;
    };

    // The first field is matched exactly against the component's name; a button under another name
    // becomes a plain picture button and is skipped by setCaptionHeights.
    const RowCaption rowCaptions[] = {
        { "Load", "LOAD", "" },
        { "Add Remove cart Button", "ADD", "REMOVE" },
        { "View cart Button", "CART", "" },
        { "Vendory check out Button", "CHECK OUT", "" },
    };
}

namespace EditorCart
{
    std::unique_ptr<CorvaneDrawableButton> makeButton (const juce::String& name)
    {
        for (const auto& row : rowCaptions)
        {
            if (name == row.button)
            {
                auto button = std::make_unique<CaptionedDrawableButton> (name, row.caption, juce::String (row.captionWhenOn));
                button->setAboveLampStrip (false);
                button->setNarrowestSqueeze (cabinetButtonSqueeze);
                return button;
            }
        }

        return std::make_unique<CorvaneDrawableButton> (name);
    }

    void setCaptionHeights (juce::Component& editor, float scale)
    {
        // Only direct children of the editor are searched, and both type and name must match. At
        // scale 0.5 the captions become 9 high.
        for (const auto& row : rowCaptions)
            for (auto* child : editor.getChildren())
                if (auto* captioned = dynamic_cast<CaptionedDrawableButton*> (child); captioned != nullptr && child->getName() == row.button)
                    captioned->setCaptionHeight (captionHeightAtFullSize * scale);
    }

    void showToggle (juce::Button& toggle, int storeId)
    {
        const bool inCart = StoreServices::isInCart (storeId);
        // No notification, or setting the state here could run the click handler again.
        toggle.setToggleState (inCart, juce::dontSendNotification);
        toggle.setTooltip (inCart ? "Remove from cart" : "Add to cart");
    }

    void showCartButtons (juce::Component* viewCart, juce::Component* checkOut)
    {
        const bool filled = ! StoreServices::cart().isEmpty();

        // Either pointer may be null, for an editor without that button.
        for (auto* button : { viewCart, checkOut })
            if (button != nullptr)
                button->setVisible (filled);
    }

    // Expects the toggle to have flipped already: its state is read as what the user asked for,
    // then overwritten from the cart.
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
