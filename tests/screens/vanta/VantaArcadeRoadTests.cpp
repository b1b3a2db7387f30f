// The arcade's roads in the real window against a simulated Vanta: the save window typed
// into with the keys, at the scales a user picks in the View menu.
#include "screens/vanta/VantaWindowFixture.h"

#include "screens/vanta/VantaArcadeComponent.h"
#include "ui/VeldmarkMessageWindow.h"

namespace
{
    constexpr int arcadeSlot = 4;
    constexpr int arcadeModeParameter = 34;
    constexpr int presetParameter = 38;

    juce::String unitPresetName (SimUnitServer& unit, int slot)
    {
        std::string name;
        unit.withModel ([&] (SimUnitModel& m) { name = m.presetNames[(size_t) slot]; });
        return juce::String (name).trimEnd();
    }
}

TEST_F (VantaWindow, TheArcadeSaveWindowStoresTheNameTypedIntoItAtEveryScale)
{
    // The unit plays an arcade preset named "OLD".
    auto& unit = addVanta();
    unit.withModel ([] (SimUnitModel& m)
    {
        m.presetNames[arcadeSlot] = "OLD";
        m.presetArcade[arcadeSlot] = true;
        m.parameters[presetParameter] = arcadeSlot;
        m.parameters[arcadeModeParameter] = 1;
    });
    startProgram();
    ASSERT_NE (waitForScreen<VantaArcadeComponent>(), nullptr) << idleText();

    const struct { const char* scale; const char* typed; const char* stored; } cases[] = {
        { "S", "my tone", "MY TONE" },
        { "M", "crunch 2", "CRUNCH 2" },
        { "XL", "lead", "LEAD" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        ASSERT_TRUE (setScale (c.scale));
        auto* arcade = waitForScreen<VantaArcadeComponent>();
        ASSERT_NE (arcade, nullptr);

        // The window opens with the keyboard in the name field and its text selected:
        // what is typed replaces it, and Return saves.
        juce::String selectedAtOpening;
        UserScript user;
        user.waitUntil ("the save window", [] { return dynamic_cast<VeldmarkMessageWindow*> (topModalWindow()) != nullptr; })
            .then ("type the name and Return", [&]
            {
                if (auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()))
                    selectedAtOpening = field->getHighlightedText();

                type (juce::String (c.typed) + "\n");
            });
        user.start (20000);
        auto* save = findChildNamed (*arcade, "Save Button");
        ASSERT_NE (save, nullptr);
        click (*save);
        ASSERT_TRUE (user.finish()) << user.getWaitingFor();

        EXPECT_TRUE (selectedAtOpening.isNotEmpty()) << "the name field had no keyboard or nothing selected";
        EXPECT_TRUE (waitFor ([&] { return unitPresetName (unit, arcadeSlot) == c.stored; }, 5000))
            << unitPresetName (unit, arcadeSlot);
        EXPECT_EQ (MainTraitement::getInstance()->getPresetName (arcadeSlot).trimEnd(), c.stored);
    }
}

TEST_F (VantaWindow, TheArcadeCaptionsAreWholeAtEveryScale)
{
    auto& unit = addVanta();
    unit.withModel ([] (SimUnitModel& m)
    {
        m.presetArcade[arcadeSlot] = true;
        m.parameters[presetParameter] = arcadeSlot;
        m.parameters[arcadeModeParameter] = 1;
    });
    startProgram();
    ASSERT_NE (waitForScreen<VantaArcadeComponent>(), nullptr) << idleText();

    for (const auto* scale : { "S", "M", "XL" })
    {
        SCOPED_TRACE (scale);
        ASSERT_TRUE (setScale (scale));
        auto* arcade = waitForScreen<VantaArcadeComponent>();
        ASSERT_NE (arcade, nullptr);

        for (const auto* name : { "Preset block label", "filter type Label", "filter location Label" })
        {
            auto* label = dynamic_cast<juce::Label*> (findChildNamed (*arcade, name));
            ASSERT_NE (label, nullptr) << name;
            // A label squeezes its text this far before it cuts it with an ellipsis.
            const auto squeeze = label->getMinimumHorizontalScale() > 0.0f ? label->getMinimumHorizontalScale()
                                                                          : juce::Font::getDefaultMinimumHorizontalScaleFactor();
            const auto room = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            EXPECT_LE (label->getFont().getStringWidthFloat (label->getText()) * squeeze, (float) room.getWidth())
                << name << " \"" << label->getText() << "\" is cut";
        }
    }
}
