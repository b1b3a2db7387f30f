// The shell's own views: the idle view with a status text, and the setup
// screen of each model with the values a unit would have reported.

#include "gallery/GalleryRegistry.h"
#include "gallery/ScratchController.h"
#include "app/SignInWindow.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "screens/IdleComponent.h"
#include "screens/SetupComponent.h"

namespace
{
    // Builds the shell's views one at a time, each through a function that returns a finished
    // component to the registry. The setup screens need device values, so their function fills a
    // scratch controller and the global tables before it creates the component, then refreshes it
    // once by hand. The idle and sign-in views take their texts directly and ignore the scale.
    std::unique_ptr<juce::Component> buildIdle (float)
    {
        auto idle = std::make_unique<IdleComponent> (juce::String());
        idle->setInfoText ("Incompatible firmware version.\nPlease update your Corvane.");
        return idle;
    }

    std::unique_ptr<juce::Component> buildSetup (int productType, float scale)
    {
        ScratchController scratch;
        auto& c = scratch.get();
        c.mGuiSize = scale;
        c.mProductType = productType;
        c.mSerial = "0047-1123";
        c.mDeviceName = "Stage Rig";
        c.mFirmwareVersion[2] = 3;
        c.mFirmwareVersion[3] = 21;
        setIntTableValue (20, 41);

        // Only the first entry names std::pair; the compiler takes the type from it and builds the
        // other braces to match. Each pair is a parameter number and its value, so { 84, 70 }
        // stores 70 in parameter 84.
        for (auto [parameter, value] : { std::pair { 82, 1 }, { 83, 0 }, { 81, 16 }, { 85, 2 }, { 78, 2 }, { 86, 5 },
                                         { 90, 1 }, { 92, 0 }, { 89, 0 }, { 79, 1 }, { 80, 3 }, { 87, 1 }, { 84, 70 },
                                         { 91, 0 }, { 46, 1 }, { 47, 1 }, { 48, 0 }, { 45, 1 }, { 49, 2 },
                                         { 41, 2 }, { 42, 3 }, { 43, 8 }, { 44, 7 } })
            setParameterFromDevice (parameter, value);

        auto setup = std::make_unique<SetupComponent>();
        // One tick by hand, while the scratch controller still exists, brings the screen up to
        // date without waiting for the message loop.
        setup->timerCallback();
        // The scratch controller ends when this function returns, so no later tick may run on the
        // returned screen.
        setup->stopTimer();
        return setup;
    }

    /** The sign-in window after a refused password, off the desktop so that it can be drawn. */
    std::unique_ptr<juce::Component> buildSignIn (float)
    {
        auto window = std::make_unique<SignInWindow> ("me@example.com", "Wrong E-mail or password");
        window->removeFromDesktop();
        window->mPasswordEditor.setText ("secret");
        return window;
    }

    const bool signInRegistered = GalleryRegistry::add ("ShellSignIn", &buildSignIn);
    const bool idleRegistered = GalleryRegistry::add ("ShellIdle", &buildIdle);
    // The registry passes only the scale, so each lambda fixes the product type: 1, 6, 3 and 4 in
    // these four lines.
    const bool kr404Registered = GalleryRegistry::add ("ShellSetupKR404", [] (float s) { return buildSetup (1, s); });
    const bool orrelRegistered = GalleryRegistry::add ("ShellSetupOrrel", [] (float s) { return buildSetup (6, s); });
    const bool vantaRegistered = GalleryRegistry::add ("ShellSetupVanta", [] (float s) { return buildSetup (3, s); });
    const bool dxrRegistered = GalleryRegistry::add ("ShellSetupDXR", [] (float s) { return buildSetup (4, s); });
}
