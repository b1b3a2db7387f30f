// The program's own popup menu: a root window with a header, ticked, inactive
// and sub-menu rows, and the sub-menu window opened beside it.

#include "gallery/GalleryRegistry.h"
#include "ui/CorvPopupMenuWindow.h"

namespace
{
    // Shows a root menu and its opened sub-menu as ordinary child components, without running
    // either as a live menu. The constructor fills the menu, builds the root window from it,
    // highlights the sub-menu row and then builds a second window from a copy of that row's menu.
    // The second window takes the root as its parent, so it is placed from the root's position and
    // must be destroyed before it.
    class PopupMenuPage : public juce::Component
    {
    public:
        PopupMenuPage()
        {
            juce::CorvPopupMenu sub;
            sub.addItem (21, "Clean 1");
            sub.addItem (22, "Clean 2", true, true);
            sub.addItem (23, "Crunch 1");

            menu.addSectionHeader ("Presets");
            menu.addItem (1, "Factory Preset");
            menu.addItem (2, "Lead 5", true, true);
            menu.addItem (3, "Not available", false);
            menu.addSeparator();
            // This is the sixth entry, index 5, because the header and the separator count as rows
            // too. The code below finds the row by that index, so an entry added above it means
            // changing every items[5].
            menu.addSubMenu ("Clean", sub);
            menu.addItem (4, "Bass 2<end>Ctrl+B");

            root = std::make_unique<juce::CorvPopupMenu::Window> (menu, nullptr, juce::CorvPopupMenu::Options()
                                                                                      .withMinimumWidth (180)
                                                                                      .withStandardItemHeight (22),
                                                                  juce::Rectangle<int> (20, 0, 180, 20), 0);
            root->removeFromDesktop();
            root->setTopLeftPosition (20, 20);
            addAndMakeVisible (*root);

            auto& items = root->getItemComponents();
            root->setCurrentlyHighlightedChild (items[5]);

            // The copy is a member, so the menu that the second window is built from lasts as long
            // as the page.
            subMenuCopy = *items[5]->item.subMenu;
            subWindow = std::make_unique<juce::CorvPopupMenu::Window> (subMenuCopy, root.get(),
                                                                       juce::CorvPopupMenu::Options()
                                                                           .withStandardItemHeight (22),
                                                                       juce::Rectangle<int> (20, 0, 180, 20), 1);
            subWindow->removeFromDesktop();
            // The root must already be in place here. The sub-menu starts at its right edge, level
            // with the top of the row that opens it.
            subWindow->setTopLeftPosition (root->getRight(), root->getY() + items[5]->getY());
            subWindow->setCurrentlyHighlightedChild (subWindow->getItemComponents()[1]);
            addAndMakeVisible (*subWindow);

            setSize (subWindow->getRight() + 20, root->getBottom() + 20);
        }

        ~PopupMenuPage() override
        {
            // Child before parent: the sub-menu window was given a raw pointer to the root.
            subWindow.reset();
            root.reset();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2B2D31));
        }

    private:
        juce::CorvPopupMenu menu, subMenuCopy;
        std::unique_ptr<juce::CorvPopupMenu::Window> root, subWindow;
    };

    const bool registered = GalleryRegistry::add ("popup-menu", [] (float)
    {
        return std::unique_ptr<juce::Component> (std::make_unique<PopupMenuPage>());
    });
}
