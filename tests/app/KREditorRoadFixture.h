#pragma once

// The KR-404 family's editor as a returning user meets it in the real window, with the hand's
// ways to its controls and to its panel that saves a preset.
#include "KRRoadFixture.h"

#include "screens/kr/KRComponent.h"
#include "screens/store/KRVendoryComponent.h"
#include "screens/store/VendoryLoginWindow.h"
#include "support/UserScript.h"
#include "ui/SavePresetComp.h"

class KREditorRoad : public KRRoad
{
protected:
    KRComponent* openEditor()
    {
        startProgram();
        auto* editor = waitForScreen<KRComponent>();
        EXPECT_NE (editor, nullptr) << idleText();
        return editor;
    }

    static juce::Button& button (KRComponent& editor, const char* name)
    {
        return *dynamic_cast<juce::Button*> (editor.findControl (name));
    }

    static juce::ComboBox& combo (KRComponent& editor, const char* name)
    {
        return *dynamic_cast<juce::ComboBox*> (editor.findControl (name));
    }

    /** The editor's list of unit presets (on) or of preset files (off). */
    void listUnitPresets (KRComponent& editor, bool unitPresets)
    {
        auto& target = button (editor, "Preset Target Button");

        if (target.getToggleState() != unitPresets)
            click (target);

        EXPECT_TRUE (waitFor ([&] { return target.getToggleState() == unitPresets; }));
    }

    /** SAVE, and the panel's target set to the unit (on) or the computer (off). */
    SavePresetComp* openSavePanel (KRComponent& editor, bool toUnit)
    {
        click (button (editor, "Save Button"));
        auto* panel = childOfType<SavePresetComp> (editor);

        if (panel == nullptr)
            return nullptr;

        if (panel->mSaveTargetButton.getToggleState() != toUnit)
            click (panel->mSaveTargetButton);

        return panel;
    }

    /** STORE, logged in through the store's log-in window as user@example.com; the store once it
        shows, or null. */
    KRVendoryComponent* enterStore (KRComponent& editor)
    {
        UserScript user;
        user.waitUntil ("the store's log-in window", [] { return dynamic_cast<VendoryLoginWindow*> (topModalWindow()) != nullptr; })
            .then ("log in", []
            {
                auto& login = dynamic_cast<VendoryLoginWindow&> (*topModalWindow());
                click (login.mLoginEditor);
                type ("user@example.com");
                click (login.mPasswordEditor);
                type ("password");
                clickButton (login, "Login");
            })
            .waitUntil ("the store", [this] { return screenAs<KRVendoryComponent>() != nullptr; });
        user.start();
        click (*findChildNamed (editor, "Vendory Button"));
        EXPECT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
        return screenAs<KRVendoryComponent>();
    }

    /** Everything in the text box that has the keys selected, as a user selects it. */
    static void selectAllWithKeys()  { press (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)); }
};
