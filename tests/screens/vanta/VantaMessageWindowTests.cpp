// The messages of both Vanta-family editors under openbox, opened as a user opens them with a
// simulated Vanta or D.X.R.: each is a window of its own on the desktop, on top of the program
// with the keys; the window manager's close, Alt+F4, Escape and OK each answer it as OK does,
// and the program, its main window and the editor stay and answer after. A message goes with
// the editor when its unit goes.
#include "screens/vanta/VantaWindowFixture.h"
#include "support/DisplayQueries.h"
#include "support/RunningWindowManager.h"
#include "support/WindowManagerClose.h"

#include "files/LoadedPreset.h"
#include "screens/vanta/VantaArcadeComponent.h"
#include "ui/VeldmarkMessageWindow.h"

namespace
{
    enum class Screen { editor, arcade };
    enum class Opens { brokenPreset, missingCabinet, brokenImpulse };
    enum class Close { windowManager, altF4, escape, ok };

    struct MessageRoad
    {
        const char* name;
        SimUnitModel::Model model;
        Screen screen;
        Opens opens;
        Close close;
        const char* says;
    };

    void PrintTo (const MessageRoad& road, std::ostream* os) { *os << road.name; }

    constexpr const char* brokenText = "This preset is invalid and cannot be loaded.\n\"Broken.cvn\"";
    constexpr const char* missingText = "This preset contains the NOWHERE 4x12 cabinet, which is available neither on your Corvane ";
    constexpr const char* impulseText = "\"Notes.wav\" cannot become a user impulse";

    using Model = SimUnitModel::Model;

    const MessageRoad roads[] = {
        { "EditorBrokenPresetByTheWindowManagersClose", Model::vanta, Screen::editor, Opens::brokenPreset, Close::windowManager, brokenText },
        { "EditorBrokenPresetByOK", Model::dxr, Screen::editor, Opens::brokenPreset, Close::ok, brokenText },
        { "EditorMissingCabinetByEscape", Model::vanta, Screen::editor, Opens::missingCabinet, Close::escape, missingText },
        { "EditorMissingCabinetByAltF4", Model::dxr, Screen::editor, Opens::missingCabinet, Close::altF4, missingText },
        { "EditorBrokenImpulseByAltF4", Model::dxr, Screen::editor, Opens::brokenImpulse, Close::altF4, impulseText },
        { "EditorBrokenImpulseByTheWindowManagersClose", Model::vanta, Screen::editor, Opens::brokenImpulse, Close::windowManager, impulseText },
        { "ArcadeBrokenPresetByAltF4", Model::dxr, Screen::arcade, Opens::brokenPreset, Close::altF4, brokenText },
        { "ArcadeBrokenPresetByEscape", Model::vanta, Screen::arcade, Opens::brokenPreset, Close::escape, brokenText },
        { "ArcadeMissingCabinetByTheWindowManagersClose", Model::vanta, Screen::arcade, Opens::missingCabinet, Close::windowManager, missingText },
        { "ArcadeMissingCabinetByOK", Model::dxr, Screen::arcade, Opens::missingCabinet, Close::ok, missingText },
    };

    unsigned long windowId (juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    /** A click of the user's hand on the display, where the component shows. */
    bool clickWhereShown (juce::Component& component)
    {
        const auto at = component.getScreenBounds().getCentre();
        return clickOnDisplay (at.x, at.y);
    }

    VeldmarkMessageWindow* shownMessage()
    {
        auto* message = dynamic_cast<VeldmarkMessageWindow*> (juce::Component::getCurrentlyModalComponent());
        return message != nullptr && message->isShowing() ? message : nullptr;
    }

    class VantaMessagesUnderWindowManager : public VantaWindow
    {
    protected:
        void SetUp() override
        {
            VantaWindow::SetUp();
            ASSERT_TRUE (windowManagerRuns()) << "run through scripts/with-display.sh (ctest does)";
        }

        juce::File presetsFolder() const { return dataDir.getFolder().getChildFile (FileNames::presetsFolderName); }

        /** The program over a unit that plays a preset of the screen's mode, once the screen shows
            that preset; null when it does not. */
        juce::Component* startOn (Model model, Screen which)
        {
            auto& unit = addVanta (model);

            if (which == Screen::arcade)
            {
                unit.withModel ([] (SimUnitModel& m)
                {
                    m.presetArcade[4] = true;
                    m.parameters[38] = 4;
                    m.parameters[34] = 1;
                });
            }

            startProgram();
            juce::Component* shown = which == Screen::arcade ? (juce::Component*) waitForScreen<VantaArcadeComponent>()
                                                             : (juce::Component*) waitForScreen<VantaComponent>();

            if (shown == nullptr)
                return nullptr;

            int unitPreset = -1;
            unit.withModel ([&] (SimUnitModel& m) { unitPreset = m.parameters[38]; });
            auto* box = dynamic_cast<juce::ComboBox*> (findChildNamed (*shown, "Preset Combo Box"));
            return box != nullptr && waitFor ([&] { return box->getSelectedId() == unitPreset + 1; }) ? shown : nullptr;
        }

        /** Opens the message as the user meets it: a file picked in one of the editor's selectors. */
        void open (juce::Component& screen, Opens opens)
        {
            if (opens == Opens::brokenImpulse)
            {
                auto* editor = dynamic_cast<VantaComponent*> (&screen);
                ASSERT_NE (editor, nullptr);
                ASSERT_TRUE (listsAll (*editor, factoryNames()));
                auto* box = dynamic_cast<juce::ComboBox*> (editor->findChild ("Cab Box"));
                ASSERT_NE (box, nullptr);
                ASSERT_TRUE (clickWhereShown (*box));
                ASSERT_TRUE (waitFor ([] { return topTreeMenu() != nullptr; }));
                ASSERT_TRUE (chooseInTreeMenu ({ "User", "Computer", "Notes.wav" })) << treeMenuRows().joinIntoString (", ");
                return;
            }

            // The preset the unit plays, its cabinet one that is nowhere: the computer has no
            // such file and the store no such cabinet.
            if (opens == Opens::missingCabinet)
            {
                auto data = currentPresetData (false);
                data.setCabinetName ("NOWHERE 4x12");
                data.setValue (7, 0);
                ASSERT_TRUE (data.writeXml (presetsFolder().getChildFile ("Far Away.cvn")));
            }

            auto* box = dynamic_cast<juce::ComboBox*> (findChildNamed (screen, "Preset Combo Box"));
            ASSERT_NE (box, nullptr);
            ASSERT_TRUE (clickWhereShown (*box));
            ASSERT_TRUE (waitFor ([] { return topTreeMenu() != nullptr; }));
            ASSERT_TRUE (chooseInTreeMenu ({ "Computer", opens == Opens::brokenPreset ? "Broken" : "Far Away" }))
                << treeMenuRows().joinIntoString (", ");
        }

        static void close (VeldmarkMessageWindow& message, Close how)
        {
            switch (how)
            {
                case Close::windowManager:
                    ASSERT_TRUE (askWindowToClose (windowId (message)));
                    break;
                case Close::altF4:
                    ASSERT_TRUE (pressKeysOnDisplay ("alt+F4"));
                    break;
                case Close::escape:
                    ASSERT_TRUE (pressKeysOnDisplay ("Escape"));
                    break;
                case Close::ok:
                {
                    auto* ok = findButton (message, "OK");
                    ASSERT_NE (ok, nullptr);
                    ASSERT_TRUE (clickWhereShown (*ok));
                    break;
                }
            }
        }

        /** The message is a window of its own, over the editor, on top with the keys. */
        void isAWindowOfItsOwnOnTopWithTheKeys (VeldmarkMessageWindow& message, juce::Component& screen)
        {
            const auto mainId = windowId (window());
            const auto messageId = windowId (message);
            EXPECT_EQ (message.getParentComponent(), nullptr);
            EXPECT_TRUE (message.isOnDesktop());
            ASSERT_NE (messageId, 0u);
            EXPECT_NE (messageId, mainId);

            EXPECT_TRUE (waitFor ([&] { return DisplayQueries::focusedWindow() == messageId; }))
                << "the keys are on " << DisplayQueries::focusedWindow() << ", the message is " << messageId;
            EXPECT_TRUE (waitFor ([&] { return DisplayQueries::topMostOf ({ messageId, mainId }) == messageId; }))
                << "the message is under the program's window";

            // Centred on the editor, as far as the screen lets it.
            const auto area = message.getScreenBounds();
            const auto editorCentre = screen.getScreenBounds().getCentre();
            EXPECT_LE (std::abs (area.getCentreX() - editorCentre.x), 2) << area.toString() << " over " << screen.getScreenBounds().toString();
            EXPECT_TRUE (area.reduced (0, area.getHeight() / 4).contains (editorCentre)) << area.toString() << " over " << screen.getScreenBounds().toString();
        }

        /** The program and the screen are there, the main window has the keys, and a click on
            the preset selector opens its menu. */
        void theEditorAnswers (juce::Component::SafePointer<juce::Component>& screen)
        {
            EXPECT_FALSE (hasProgramQuit()) << "the program closed";
            ASSERT_TRUE (window().isShowing());
            ASSERT_TRUE (screen != nullptr && RealWindowFixture::screen() == screen.getComponent()) << "the screen went";

            const auto mainId = windowId (window());
            EXPECT_TRUE (waitFor ([&] { return DisplayQueries::focusedWindow() == mainId; }))
                << "the keys are on " << DisplayQueries::focusedWindow() << ", the program's window is " << mainId;

            auto* box = dynamic_cast<juce::ComboBox*> (findChildNamed (*screen, "Preset Combo Box"));
            ASSERT_NE (box, nullptr);
            ASSERT_TRUE (clickWhereShown (*box));
            EXPECT_TRUE (waitFor ([] { return topTreeMenu() != nullptr; })) << "the selector does not open";
            dismissMenus();
        }
    };

    class VantaMessageRoadsUnderWindowManager : public VantaMessagesUnderWindowManager,
                                                public ::testing::WithParamInterface<MessageRoad>
    {
    };
}

TEST_P (VantaMessageRoadsUnderWindowManager, TheMessageIsAWindowOfItsOwnThatItsCloseAnswersLeavingTheProgram)
{
    const auto& road = GetParam();
    ASSERT_TRUE (presetsFolder().createDirectory());
    ASSERT_TRUE (presetsFolder().getChildFile ("Broken.cvn").replaceWithText ("a text file renamed"));
    const auto impulses = dataDir.getFolder().getChildFile (FileNames::impulsesFolderName);
    ASSERT_TRUE (impulses.createDirectory());
    ASSERT_TRUE (impulses.getChildFile ("Notes.wav").replaceWithText ("my impulse notes\n"));

    juce::Component::SafePointer<juce::Component> screen (startOn (road.model, road.screen));
    ASSERT_NE (screen, nullptr) << idleText();

    open (*screen, road.opens);
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([] { return shownMessage() != nullptr; }, 5000)) << "no message";
    juce::Component::SafePointer<VeldmarkMessageWindow> message (shownMessage());
    EXPECT_TRUE (visibleText (*message).contains (road.says)) << visibleText (*message);

    isAWindowOfItsOwnOnTopWithTheKeys (*message, *screen);
    ASSERT_FALSE (HasFatalFailure());

    close (*message, road.close);
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (waitFor ([&] { return message == nullptr && juce::Component::getCurrentlyModalComponent() == nullptr; }))
        << "the message stayed";

    theEditorAnswers (screen);
}

INSTANTIATE_TEST_SUITE_P (EachWay, VantaMessageRoadsUnderWindowManager, ::testing::ValuesIn (roads),
                          [] (const ::testing::TestParamInfo<MessageRoad>& info) { return std::string (info.param.name); });

// The unit pulled while the editor's message is up: the message goes with the editor, nothing of
// it is left, and the program's window keeps the keys; the unit back, its editor answers.
TEST_F (VantaMessagesUnderWindowManager, AMessageOpenWhenTheUnitIsPulledGoesWithTheEditor)
{
    ASSERT_TRUE (presetsFolder().createDirectory());
    ASSERT_TRUE (presetsFolder().getChildFile ("Broken.cvn").replaceWithText ("a text file renamed"));
    auto* editor = startOn (Model::vanta, Screen::editor);
    ASSERT_NE (editor, nullptr) << idleText();
    auto& unit = *units.back();

    open (*editor, Opens::brokenPreset);
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([] { return shownMessage() != nullptr; }, 5000)) << "no message";
    juce::Component::SafePointer<VeldmarkMessageWindow> message (shownMessage());
    const auto messageId = windowId (*message);
    ASSERT_TRUE (waitFor ([&] { return DisplayQueries::focusedWindow() == messageId; }));

    ASSERT_TRUE (pullAndWait (unit)) << idleText();
    EXPECT_TRUE (waitFor ([&] { return message == nullptr && juce::Component::getCurrentlyModalComponent() == nullptr; }))
        << "the message stayed";
    ASSERT_TRUE (MouseDriver::letTicksPass (VantaComponent::timerPeriodMs, 3));
    EXPECT_FALSE (hasProgramQuit());
    EXPECT_TRUE (window().isShowing());
    const auto mainId = windowId (window());
    EXPECT_TRUE (waitFor ([&] { return DisplayQueries::focusedWindow() == mainId; }))
        << "the keys are on " << DisplayQueries::focusedWindow() << ", the program's window is " << mainId;

    ASSERT_TRUE (plugBack (unit));
    juce::Component::SafePointer<juce::Component> back (waitForScreen<VantaComponent>());
    ASSERT_NE (back, nullptr) << idleText();
    theEditorAnswers (back);
}

// A preset file of the editor's mode chosen in the arcade, its cabinet nowhere: the unit turns to
// the editor's mode and the program to the editor, and the Warning stays up over the editor, with
// the keys, until the user answers it, by OK or by the window manager's close; or until the unit
// goes, as the arcade's own messages do.
namespace
{
    struct AcrossTheViewChange
    {
        const char* name;
        Close close;
        bool unitPulled;
    };

    void PrintTo (const AcrossTheViewChange& a, std::ostream* os) { *os << a.name; }

    class ArcadeWarningUnderWindowManager : public VantaMessagesUnderWindowManager,
                                            public ::testing::WithParamInterface<AcrossTheViewChange>
    {
    };
}

TEST_P (ArcadeWarningUnderWindowManager, AMissingCabinetIsStillSaidOnceTheEditorHasTakenTheArcadesPlace)
{
    ASSERT_TRUE (presetsFolder().createDirectory());
    juce::Component::SafePointer<juce::Component> arcade (startOn (Model::vanta, Screen::arcade));
    ASSERT_NE (arcade, nullptr) << idleText();

    // The arcade's own preset turned into one of the editor's mode whose cabinet is nowhere.
    auto data = currentPresetData (false);
    data.setCabinetName ("NOWHERE 4x12");
    data.setValue (7, 0);
    data.setValue (PresetData::arcadeFlagIndex, 0);
    data.setArcadeFlag (0);
    ASSERT_TRUE (data.writeXml (presetsFolder().getChildFile ("Far Away.cvn")));

    auto* box = dynamic_cast<juce::ComboBox*> (findChildNamed (*arcade, "Preset Combo Box"));
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (clickWhereShown (*box));
    ASSERT_TRUE (waitFor ([] { return topTreeMenu() != nullptr; }));
    ASSERT_TRUE (chooseInTreeMenu ({ "Computer", "Far Away" })) << treeMenuRows().joinIntoString (", ");

    ASSERT_TRUE (waitFor ([] { return shownMessage() != nullptr; }, 5000)) << "no message";
    juce::Component::SafePointer<VeldmarkMessageWindow> message (shownMessage());
    juce::Component::SafePointer<juce::Component> editor (waitForScreen<VantaComponent>());
    ASSERT_NE (editor, nullptr) << "the arcade stayed";
    EXPECT_EQ (arcade, nullptr);

    // The supervisor has ticked over the editor: the message is still there, on top with the
    // keys, centred on the editor now.
    ASSERT_TRUE (MouseDriver::letTicksPass (VantaComponent::timerPeriodMs, 5));
    ASSERT_NE (message, nullptr) << "the message went with the arcade";
    EXPECT_TRUE (message->isShowing());
    EXPECT_EQ (shownMessage(), message.getComponent());
    EXPECT_TRUE (visibleText (*message).contains (missingText)) << visibleText (*message);
    isAWindowOfItsOwnOnTopWithTheKeys (*message, *editor);
    ASSERT_FALSE (HasFatalFailure());

    if (GetParam().unitPulled)
    {
        auto& unit = *units.back();
        ASSERT_TRUE (pullAndWait (unit)) << idleText();
        EXPECT_TRUE (waitFor ([&] { return message == nullptr && juce::Component::getCurrentlyModalComponent() == nullptr; }))
            << "the message stayed without its unit";
        ASSERT_TRUE (plugBack (unit));
        editor = waitForScreen<VantaComponent>();
        ASSERT_NE (editor, nullptr) << idleText();
        theEditorAnswers (editor);
        return;
    }

    close (*message, GetParam().close);
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (waitFor ([&] { return message == nullptr && juce::Component::getCurrentlyModalComponent() == nullptr; }))
        << "the message stayed";

    theEditorAnswers (editor);
}

INSTANTIATE_TEST_SUITE_P (EachWay, ArcadeWarningUnderWindowManager,
                          ::testing::Values (AcrossTheViewChange { "ByOK", Close::ok, false },
                                             AcrossTheViewChange { "ByTheWindowManagersClose", Close::windowManager, false },
                                             AcrossTheViewChange { "UntilTheUnitGoes", Close::ok, true }),
                          [] (const ::testing::TestParamInfo<AcrossTheViewChange>& info) { return std::string (info.param.name); });
