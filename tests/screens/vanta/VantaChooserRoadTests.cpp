// The Vanta editor's folder chooser ("Select directory..." under the cabinet selector's
// computer entries) in the real window: left by the window manager's close, Alt+F4 or Escape
// the moment it shows, it is cancelled and gone, and the folder stays as it was.
#include "screens/vanta/VantaWindowFixture.h"

#include "device/MainTraitement.h"
#include "support/ChooserRoad.h"

namespace
{
    class VantaChooser : public ChooserRoad<VantaWindow>
    {
    };
}

TEST_F (VantaChooser, TheFolderChooserLeftWithoutChoosingIsCancelledAndGone)
{
    addVanta();
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr);
    auto* box = dynamic_cast<juce::ComboBox*> (editor->findChild ("Cab Box"));
    ASSERT_NE (box, nullptr);
    const auto shown = box->getText();
    const auto folder = MainTraitement::getInstance()->mUserImpulseFolder;

    for (auto way : allChooserLeaves)
    {
        SCOPED_TRACE (describe (way));
        const auto left = leaveChooser (way, [&]
        {
            click (*box);

            if (waitFor ([] { return topTreeMenu() != nullptr; }))
                chooseInTreeMenu ({ "User", "Computer", "Select directory..." });
        });

        EXPECT_TRUE (left.opened);
        EXPECT_EQ (left.title, "Select the folder");
        EXPECT_TRUE (left.heldKeyboard) << "the chooser's keys needed a click first";
        EXPECT_TRUE (left.gone);
        EXPECT_FALSE (left.errors.contains ("ssertion")) << left.errors;
        EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr && topTreeMenu() == nullptr; }));
        EXPECT_EQ (MainTraitement::getInstance()->mUserImpulseFolder, folder);
        EXPECT_EQ (box->getText(), shown);
    }
}
