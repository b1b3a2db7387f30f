// Types a 10-letter search into the Vanta memory manager over a catalogue of 1,000 computer
// cabinets and prints, per keystroke, the time until the computer list shows the filtered
// rows, beside a bare case-insensitive scan of the same names (target: every keystroke under 16 ms).
//     corvane-memory-search-bench [rounds]

#include "device/MainTraitement.h"
#include "files/FilterThread.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/UiResources.h"

#include <iostream>

namespace
{
    juce::Array<CabinetInfo> makeCatalogue (int count)
    {
        const char* const makers[] = { "Vintage", "Modern", "British", "Boutique", "Classic", "Studio", "Green", "Black" };
        const char* const sizes[] = { "1x12", "2x12", "4x12", "1x10", "4x10", "2x15", "1x15", "8x10" };
        juce::Array<CabinetInfo> list;
        juce::Random random (20);

        for (int i = 0; i < count; ++i)
        {
            CabinetInfo info;
            info.name = juce::String (makers[random.nextInt (8)]) + " " + sizes[random.nextInt (8)] + " "
                      + juce::String (i).paddedLeft ('0', 4);
            info.flag = 1;
            info.type = random.nextInt (2);
            info.source = CabinetInfo::sourceComputer;
            info.sizeCode = 0;
            info.sizeName = sizes[i % 8];
            list.add (info);
        }

        return list;
    }

    bool listShows (VantaImpulseManager& screen, const juce::Array<CabinetInfo>& filtered)
    {
        if (screen.mLocalList.mRows.size() != filtered.size())
            return false;

        juce::StringArray shown, wanted;

        for (auto& row : screen.mLocalList.mRows)
            shown.add (row.name);

        for (auto& entry : filtered)
            wanted.add (entry.name);

        wanted.sortNatural();
        shown.sortNatural();
        return shown == wanted;
    }
}

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    const int rounds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 5;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("corvane-search-bench-" + juce::String (juce::Time::currentTimeMillis()));
    folder.createDirectory();
    ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    const juce::String typed = "vintage 4x";
    bool allUnder = true;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::LookAndFeel::setDefaultLookAndFeel (&CorvaneLookAndFeel::getInstance());
        auto& c = *createMainTraitement();
        c.mGuiSize = 1.0f;
        c.mWelcomeMemoryManagerShown = 1;
        const auto catalogue = makeCatalogue (1000);

        auto screen = std::make_unique<VantaImpulseManager>();
        juce::DocumentWindow window ("bench", juce::Colours::black, 0);
        window.setContentNonOwned (screen.get(), true);
        window.setVisible (true);
        screen->mFilterThread->setMergedInput (catalogue);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        std::vector<double> worst (typed.length(), 0.0), sum (typed.length(), 0.0), scans (typed.length(), 0.0);

        for (int round = 0; round < rounds; ++round)
        {
            screen->mSearchField.setText ({}, true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

            for (int k = 1; k <= typed.length(); ++k)
            {
                const auto text = typed.substring (0, k);
                const double start = juce::Time::getMillisecondCounterHiRes();
                screen->mSearchField.setText (text, true);   // as a keystroke: the editor's listener runs

                for (;;)
                {
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

                    if (screen->mFilterThread->getState() == FilterThread::finished
                        && listShows (*screen, screen->mFilterThread->getFilteredList()))
                        break;

                    juce::Thread::yield();
                }

                const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
                worst[(size_t) k - 1] = juce::jmax (worst[(size_t) k - 1], elapsed);
                sum[(size_t) k - 1] += elapsed;

                const double scanStart = juce::Time::getMillisecondCounterHiRes();
                int found = 0;

                for (auto& entry : catalogue)
                    found += entry.name.containsIgnoreCase (text) ? 1 : 0;

                scans[(size_t) k - 1] += juce::Time::getMillisecondCounterHiRes() - scanStart + (found < 0 ? 1 : 0);
            }
        }

        std::cout << "Memory manager search over 1,000 computer cabinets, " << rounds << " rounds (ms):\n"
                  << "  keystroke  text          mean    worst   bare scan\n";

        for (int k = 0; k < typed.length(); ++k)
        {
            std::cout << "  " << juce::String (k + 1).paddedLeft (' ', 9) << "  "
                      << ("\"" + typed.substring (0, k + 1) + "\"").paddedRight (' ', 12) << "  "
                      << juce::String (sum[(size_t) k] / rounds, 2).paddedLeft (' ', 6) << "  "
                      << juce::String (worst[(size_t) k], 2).paddedLeft (' ', 6) << "  "
                      << juce::String (scans[(size_t) k] / rounds, 3).paddedLeft (' ', 8) << "\n";
            allUnder = allUnder && worst[(size_t) k] < 16.0;
        }

        std::cout << (allUnder ? "every keystroke under 16 ms\n" : "some keystroke took 16 ms or more\n");

        window.clearContentComponent();
        screen.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        deleteMainTraitement();
        UiResources::releaseTypefaces();
        CorvaneLookAndFeel::deleteInstance();
    }

    folder.deleteRecursively();
    return 0;
}
