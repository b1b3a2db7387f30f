// Prints the store screens' figures in a real window, with the web stand-in serving a
// generated category of 500 cabinets with pictures: for each category click on the Vanta
// and the KR-404 store, the time until the first rows of the new list are painted, beside
// the same run's filter pass (Vanta: the browser's filter thread; KR: the shown-list build,
// the only list work its click does), and the longest message-thread stall meanwhile, seen
// by a probe that posts to the message thread every millisecond from its own thread, beside
// the same probe's longest delay over a quiet moment before the click (the machine's load alone).
// Targets: click to painted under 300 ms and within the filter pass + 66 ms; stall under 16 ms.
//
//     scripts/with-display.sh corvane-store-bench [clicks] [--detail]

#include "MessageLoop.h"
#include "StallProbe.h"
#include "StandInStore.h"
#include "WebStandIn.h"

#include "device/AppState.h"
#include "device/FileNames.h"
#include "device/MainTraitement.h"
#include "files/FilterThread.h"
#include "screens/store/KRVendoryComponent.h"
#include "screens/store/StoreLayout.h"
#include "screens/store/StoreServices.h"
#include "screens/store/VantaVendoryComponent.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/UiResources.h"
#include "web/PasswordEncryption.h"
#include "web/StoreSession.h"
#include "web/VendoryStore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    constexpr int cabinets = 500;

    double ms (Clock::duration d) { return std::chrono::duration<double, std::milli> (d).count(); }

    /** Lies over the cabinet list and notes the first painting that shows rows. */
    struct PaintWatch : public juce::Component
    {
        explicit PaintWatch (StoreScreen& s) : screen (s)
        {
            setInterceptsMouseClicks (false, false);
            setOpaque (false);
        }

        void paint (juce::Graphics&) override
        {
            if (armed && ! painted && screen.mCabModel->getNumRows() > 0)
            {
                painted = true;
                paintedAt = Clock::now();
            }
        }

        StoreScreen& screen;
        bool armed = false, painted = false;
        Clock::time_point paintedAt;
    };

    /** The end of the browser's filter passes, as the filter thread tells it. */
    struct PassWatch : public FilterThread::Listener
    {
        void filterThreadFinished (FilterThread*) override { finishedAt = Clock::now().time_since_epoch().count(); }
        std::atomic<Clock::rep> finishedAt { 0 };
    };

    /** The screen, timing each of its paintings: its own paint comes first, its
        paintOverChildren last. */
    template <typename Screen>
    struct Timed : public Screen
    {
        void paint (juce::Graphics& g) override
        {
            startedAt = Clock::now();
            clips.add (g.getClipBounds());
            Screen::paint (g);
        }

        void paintOverChildren (juce::Graphics& g) override
        {
            Screen::paintOverChildren (g);
            longestPainting = std::max (longestPainting, ms (Clock::now() - startedAt));
        }

        void showCategory (int row) override
        {
            const auto start = Clock::now();
            Screen::showCategory (row);
            longestShow = std::max (longestShow, ms (Clock::now() - start));
        }

        Clock::time_point startedAt;
        double longestPainting = 0.0, longestShow = 0.0;
        juce::RectangleList<int> clips;
    };

    struct Run
    {
        double painted, pass, stall, click, paint, quiet;
    };

    double percentile (std::vector<double> values, double p)
    {
        std::sort (values.begin(), values.end());
        return values[(size_t) juce::jlimit (0, (int) values.size() - 1, (int) (p * (double) (values.size() - 1) + 0.5))];
    }

    using MessageLoop::loadAverage;
    using MessageLoop::pump;
    using MessageLoop::pumpUntil;

    /** Shows the screen in a window and clicks its first category again and again. */
    template <typename Screen>
    std::vector<Run> measure (const char* name, int productType, int clicks, bool detail)
    {
        MainTraitement::getInstance()->mProductType = productType;
        StoreFamilyLists::get (false) = {};
        StoreFamilyLists::get (true) = {};
        auto screen = std::make_unique<Timed<Screen>>();
        juce::DocumentWindow window (name, juce::Colours::black, 0);
        window.setContentNonOwned (screen.get(), true);
        window.setVisible (true);

        auto& filters = getGlobalFilterThread();

        // The catalogue copied, the category opened and its list shown once.
        if (! pumpUntil ([&] { return screen->mLists.shown.size() == cabinets && filters.getState() != 1; }, 20000))
        {
            std::fprintf (stderr, "%s: the generated category never showed (%d rows)\n", name, screen->mLists.shown.size());
            return {};
        }

        pump (500);

        PaintWatch watch (*screen);
        screen->mCabList->addAndMakeVisible (watch);
        watch.setBounds (screen->mCabList->getLocalBounds());
        PassWatch passes;
        filters.addListener (&passes);
        StallProbe probe;
        std::vector<Run> runs;

        for (int click = 0; click < clicks; ++click)
        {
            // No category chosen and an empty list, as before a first click; nothing is sent.
            screen->mCategoryList->setSelectedRows ({}, juce::dontSendNotification);
            screen->mLists.shown.clear();
            screen->mCabList->updateContent();
            screen->mCabList->repaint();
            pump (300);

            // The same probe over a quiet moment: what the machine's load alone costs.
            probe.clear();
            const auto quietFrom = Clock::now();
            pump (150);
            const double quiet = probe.longestStall (quietFrom, Clock::now() - std::chrono::milliseconds (20));

            watch.armed = true;
            watch.painted = false;
            passes.finishedAt = 0;
            probe.clear();
            Clock::time_point clickedAt;
            double clickMs = 0.0;
            screen->longestPainting = 0.0;
            screen->longestShow = 0.0;
            screen->clips.clear();

            juce::MessageManager::callAsync ([&]
            {
                clickedAt = Clock::now();
                screen->mCategoryList->selectRow (0);
                clickMs = ms (Clock::now() - clickedAt);
            });

            if (! pumpUntil ([&] { return watch.painted; }, 5000))
            {
                std::fprintf (stderr, "%s: click %d never painted rows\n", name, click + 1);
                break;
            }

            pump (40);   // what the probe posted until the painting arrives
            watch.armed = false;

            double pass = 0.0;

            if (productType == 1)
            {
                // The KR click builds its shown list on the message thread: that is its pass.
                const auto category = screen->mLists.categories.getFirst();
                const auto start = Clock::now();
                VendoryItemArray shown;
                VendoryStore::buildShownList (category, StoreServices::storeItems(), shown);
                pass = ms (Clock::now() - start);
            }
            else
            {
                pass = ms (Clock::time_point (Clock::duration (passes.finishedAt.load())) - clickedAt);
            }

            runs.push_back ({ ms (watch.paintedAt - clickedAt), pass, probe.longestStall (clickedAt, watch.paintedAt),
                              clickMs, screen->longestPainting, quiet });

            if (detail)
                std::printf ("  %s click %d: painted %.1f, pass %.1f, stall %.1f, click handler %.1f, list shown in %.1f,"
                             " longest painting %.1f, quiet stall %.1f\n", name, click + 1, runs.back().painted, pass, runs.back().stall,
                             clickMs, screen->longestShow, screen->longestPainting, quiet);

            if (detail)
                for (auto r : screen->clips)
                    std::printf ("    painted %s\n", r.toString().toRawUTF8());
        }

        filters.removeListener (&passes);
        screen->mCabList->removeChildComponent (&watch);
        window.clearContentComponent();
        screen.reset();
        pump (100);
        return runs;
    }

    void print (const char* name, const char* build, double load, const std::vector<Run>& runs)
    {
        if (runs.empty())
        {
            std::printf ("%-8s %-8s %5.2f   no figures\n", name, build, load);
            return;
        }

        std::vector<double> painted, passes, beyond;
        double stall = 0.0, quiet = 0.0;

        for (const auto& r : runs)
        {
            painted.push_back (r.painted);
            passes.push_back (r.pass);
            beyond.push_back (r.painted - r.pass);
            stall = std::max (stall, r.stall);
            quiet = std::max (quiet, r.quiet);
        }

        const double maxPainted = percentile (painted, 1.0), maxBeyond = percentile (beyond, 1.0);
        std::printf ("%-8s %-8s %5.2f  %7.1f %7.1f  %7.1f %7.1f  %9.1f  %7.1f  %7.1f   %s\n", name, build, load,
                     percentile (painted, 0.5), maxPainted, percentile (passes, 0.5), percentile (passes, 1.0),
                     maxBeyond, stall, quiet,
                     maxPainted < 300.0 && maxBeyond <= 66.0 && stall < 16.0 ? "reached" : "NOT reached");
    }
}

int main (int argc, char** argv)
{
    // As a standalone program the library installs its X error handlers, which a
    // display without a window manager needs.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    int clicks = 10;
    bool detail = false;

    for (int i = 1; i < argc; ++i)
    {
        if (juce::String (argv[i]) == "--detail")
            detail = true;
        else
            clicks = juce::jmax (1, juce::String (argv[i]).getIntValue());
    }

   #if JUCE_DEBUG
    const char* build = "Debug";
   #else
    const char* build = "Release";
   #endif

    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("corvane-store-bench-" + juce::Uuid().toString());
    const auto root = scratch.getChildFile ("web");
    root.getChildFile ("api").createDirectory();
    const auto dataDir = scratch.getChildFile ("data");
    ::setenv ("CORVANE_DATA_DIR", dataDir.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::LookAndFeel::setDefaultLookAndFeel (&CorvaneLookAndFeel::getInstance());

        WebStandIn standIn (root, {});

        if (! standIn.start())
        {
            std::fprintf (stderr, "The web stand-in cannot listen\n");
            return 1;
        }

        dataDir.getChildFile (FileNames::programFolderName).createDirectory();
        dataDir.getChildFile (FileNames::programFolderName).getChildFile (FileNames::localConfigFileName)
            .replaceWithText (standIn.getBaseUrl());
        auto& c = *createMainTraitement();
        c.mGuiSize = 1.0f;
        c.mShowWelcomeVendory = 0;

        if (! StandInStore::writeGeneratedCatalogue (root, gCabinetFolder, cabinets))
        {
            std::fprintf (stderr, "The generated catalogue cannot be written\n");
            return 1;
        }

        // A logged-in account: the stand-in answers the store list and categories as to it.
        for (auto opt : { "lic", "glct" })
            standIn.setApiReply (opt, root.getChildFile ("api").getChildFile (juce::String (opt) + ".xml").loadFileAsString());

        standIn.setApiReply ("iul", "true");
        setStoreAccountTexts ("bench@example.com", "bench", encryptPasswordForUrl ("bench"));
        gStoreLoggedIn = 1;
        gInternetReachable = 1;

        // The browser's other sources, empty: the store's cabinets are its whole list.
        auto& filters = getGlobalFilterThread();
        static const FilterThread::UserImpulseTable noImpulses {};
        filters.setDeviceCabinets (nullptr, 0);
        filters.setComputerCabinets ({});

        for (int bank = 0; bank < FilterThread::numBanks; ++bank)
            filters.setDeviceUserImpulses (noImpulses, bank);

        auto& catalogue = getInternetInfosThread();

        for (const int action : { 2, 1 })
            catalogue.addAction (action);

        catalogue.start();

        if (! pumpUntil ([&] { return catalogue.mState.load() == 2 && ! catalogue.isThreadRunning()
                                      && filters.hasStoreCabinets() && filters.getState() != 1; }, 30000))
        {
            std::fprintf (stderr, "The store list never arrived from the stand-in\n");
            return 1;
        }

        std::printf ("Category click on the store screens, %d cabinets with pictures from the web stand-in, %d clicks (ms)\n",
                     cabinets, clicks);
        std::printf ("targets: click to painted < 300 and <= filter pass + 66; stall < 16\n");
        std::printf ("screen   build    load    painted p50/max   pass p50/max  beyond max  stall max  quiet max\n");

        const double vantaLoad = loadAverage();
        const auto vanta = measure<VantaVendoryComponent> ("Vanta", 3, clicks, detail);
        print ("Vanta", build, vantaLoad, vanta);

        const double krLoad = loadAverage();
        const auto kr = measure<KRVendoryComponent> ("KR", 1, clicks, detail);
        print ("KR", build, krLoad, kr);

        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        deleteMainTraitement();
        clearStoreAccountTexts();
        UiResources::releaseTypefaces();
        CorvaneLookAndFeel::deleteInstance();
        standIn.stop();
    }

    scratch.deleteRecursively();
    return 0;
}
