// A restart with the store account the last run kept: the editor's ONLINE light shows the
// account signed in without anything else logging in first.
#include "screens/vanta/VantaWindowFixture.h"

#include "device/UserStore.h"
#include "support/PixelChecks.h"
#include "support/TestDataDir.h"
#include "ui/EmbeddedArt.h"

namespace
{
    class StoredAccountStart : public VantaWindow {};
}

TEST_F (StoredAccountStart, TheOnlineLightShowsTheKeptAccountSignedInAtStart)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    keepAccount ("user@example.com", "password");
    addVanta();
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr);
    auto* light = dynamic_cast<juce::ImageComponent*> (findChildNamed (*editor, "Online Component"));
    ASSERT_NE (light, nullptr);

    // Nothing logs in here: the light follows the check of the account found at start.
    EXPECT_TRUE (waitFor ([&] { return samePixels (light->getImage(), EmbeddedArt::findImage ("online2_png")); }, 10000));
    EXPECT_FALSE (samePixels (EmbeddedArt::findImage ("online1_png"), EmbeddedArt::findImage ("online2_png")));
}
