#pragma once

#include <gtest/gtest.h>

#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "support/TestDataDir.h"

#include <optional>

/** A controller built over a fresh data folder; files can be laid into the
    program folder before it is built. */
class ControllerFixture : public ::testing::Test
{
protected:
    void TearDown() override { destroyController(); }

    juce::File programFolder() const { return dataDir.getProgramFolder(); }

    void writeProgramFile (const juce::String& name, const juce::String& text)
    {
        programFolder().createDirectory();
        ASSERT_TRUE (programFolder().getChildFile (name).replaceWithText (text));
    }

    MainTraitement& buildController()
    {
        destroyController();
        return *createMainTraitement();
    }

    void destroyController()
    {
        if (MainTraitement::getInstance() != nullptr)
            deleteMainTraitement();

        clearQuittingForTests();
    }

    TestDataDir dataDir;
};
