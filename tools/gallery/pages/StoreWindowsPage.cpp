// The store's windows: the log-in with its error, the catalogue wait (loading, then failed)
// and the check-out wait.

#include "gallery/GalleryRegistry.h"
#include "screens/store/CheckOutWindow.h"
#include "screens/store/VendoryLoginWindow.h"
#include "screens/store/VendoryWaitWindow.h"
#include "web/InternetInfosThread.h"

namespace
{
    // Shows five store windows in a grid two columns wide, with states such as errors and progress
    // written straight into their members. Each goes through add(), which takes it off the
    // desktop, places it and keeps it. The check-out window appears twice, once before and once
    // after a failed browser launch is recorded, so the order of those calls matters. On
    // destruction the windows go before the catalogue thread.
    class StoreWindowsPage : public juce::Component
    {
    public:
        StoreWindowsPage()
        {
            auto login = std::make_unique<VendoryLoginWindow>();
            // The false keeps the editor from sending a change message, so the text appears
            // without setting off the window's own reaction to typing.
            login->mLoginEditor.setText ("user@example.com", false);
            login->mPasswordEditor.setText ("secret", false);
            login->setErrorText ("Wrong login or password!");
            add (std::move (login));

            auto loading = std::make_unique<VendoryWaitWindow>();
            // Fixes the bar at 40 percent, as nothing is being downloaded here.
            loading->mProgressValue = 0.4;
            add (std::move (loading));

            auto failed = std::make_unique<VendoryWaitWindow>();
            failed->mErrorLabel.setText ("Downloading Internet Infos failed. \nPlease contact support at "
                                         "https://support.veldmark-audio.com/", juce::dontSendNotification);
            add (std::move (failed));

            // Has to be created before the note below, which is static and so not tied to one
            // window; this one shows the state without a failed launch.
            add (std::make_unique<CheckOutWindow>());

            // No browser to open the page: the address to copy instead.
            CheckOutWindow::noteBrowserLaunch (juce::URL ("https://store.veldmark-audio.com/index.php?controller=vkFillBasket"
                                                          "&email=me%40example.com&pwdR=59d29c19a4dcbef1c6f7ea80109f0bff0941369b"
                                                          "&add=0&id_0=12&id_1=11"), false);
            add (std::make_unique<CheckOutWindow>());

            // The three rows are written out, not counted: five windows fill two rows and half of
            // the third, giving 1284 by 1445. A seventh window would need a fourth row here.
            setSize (2 * (cellWidth + gap) + gap, 3 * (cellHeight + gap) + gap);
        }

        ~StoreWindowsPage() override
        {
            // The wait windows made the catalogue thread exist; the gallery has no controller to end it.
            windows.clear();
            deleteInternetInfosThread();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2B2D31));
        }

    private:
        static constexpr int cellWidth = 612, cellHeight = 455, gap = 20;

        // Fills the grid by rows. The fifth window has index 4, so it stands in column 0 of row 2,
        // at x 20 and y 970.
        void add (std::unique_ptr<VeldmarkDialogWindow> window)
        {
            const auto index = (int) windows.size();
            window->removeFromDesktop();
            window->setTopLeftPosition (gap + (index % 2) * (cellWidth + gap), gap + (index / 2) * (cellHeight + gap));
            addAndMakeVisible (*window);
            windows.push_back (std::move (window));
        }

        std::vector<std::unique_ptr<VeldmarkDialogWindow>> windows;
    };

    // The page is laid out in fixed pixels, so the scale it is offered goes unused.
    const bool registered = GalleryRegistry::add ("store-windows", [] (float)
    {
        return std::unique_ptr<juce::Component> (std::make_unique<StoreWindowsPage>());
    });
}
