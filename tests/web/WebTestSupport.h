#pragma once

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/StandInServer.h"
#include "support/TestDataDir.h"
#include "device/AppState.h"
#include "device/FileNames.h"
#include "device/MainTraitement.h"
#include "web/StoreSession.h"
#include "web/WebRequest.h"

#include <mutex>


/** The web stand-in on a private copy of the fixtures folder, with a short time-out. */
class StandInFixture : public ::testing::Test
{
protected:
    static constexpr int testTimeoutMs = 1000;

    void SetUp() override
    {
        ASSERT_TRUE (TestDataDir::fixture ("web").copyDirectoryTo (webRoot()));
        // Folders the tests fill themselves: git keeps no empty folder.
        ASSERT_TRUE (webRoot().getChildFile ("veldmark_data/rmp/vkcab").createDirectory());
        ASSERT_TRUE (webRoot().getChildFile ("veldmark_data/cabinets_info").createDirectory());
        ASSERT_TRUE (standIn.start (webRoot(), testTimeoutMs));
    }

    void TearDown() override { standIn.stop(); }

    juce::File webRoot() const { return webFolder.getChildFile ("web"); }
    juce::File dataFile (const juce::String& relativePath) const
    {
        return webRoot().getChildFile ("veldmark_data/rmp").getChildFile (relativePath);
    }

    juce::String base() const { return standIn->getBaseUrl(); }

    /** Logged targets (request lines without method and version). */
    juce::StringArray targets() const
    {
        juce::StringArray result;

        for (const auto& line : standIn->getRequestLog())
            result.add (line.fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false));

        return result;
    }

    /** A private folder of its own: the data folder (CORVANE_DATA_DIR) is left to the test. */
    struct ScratchFolder
    {
        ScratchFolder() { folder.createDirectory(); }
        ~ScratchFolder() { folder.deleteRecursively(); }
        juce::File getChildFile (const juce::String& name) const { return folder.getChildFile (name); }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("corvane-web-" + juce::Uuid().toString());
    };

    ScratchFolder webFolder;
    StandInServer standIn;
};

/** A controller whose store address is the stand-in's, through "RemoteLocalConfig.txt". */
class ControllerWithStandIn : public StandInFixture
{
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        ASSERT_TRUE (standIn.pointController (dataDir.getProgramFolder()));
        createMainTraitement();
    }

    void TearDown() override
    {
        deleteMainTraitement();
        clearQuittingForTests();
        clearStoreAccountTexts();
        gStoreLoggedIn = 0;
        gInternetReachable = 0;
        StandInFixture::TearDown();
    }

    MainTraitement& controller() { return *MainTraitement::getInstance(); }
    juce::String log() { return controller().mLogFile->loadFileAsString(); }

    TestDataDir dataDir;
};
