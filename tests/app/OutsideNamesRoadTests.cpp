// Names from outside in the real window: the managers' file trees over folders that hold a
// name which is not UTF-8 (an archive from another system) or a named pipe, and a KR-404 whose cabinet name
// fills its field without an ending zero. The other files are listed and can be picked, the
// name is read within its field, and the program lives on.
#include "KRRoadFixture.h"

#include "files/TwoInstancePreset.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRPresetManager.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "support/TestImpulseFiles.h"

#include <sys/stat.h>

#include <fstream>

namespace
{
    /** A lead byte without its continuation and a long tail: a name that once let the
        library's listing write past its buffer by as much as the tail. */
    std::string overflowingName (const char* extension) { return "\xE0" + std::string (220, 'A') + extension; }

    /** A Latin-1 name, as old archives hold them. */
    std::string latin1Name (const char* extension) { return std::string ("Cl\xE1sico") + extension; }

    class OutsideNamesRoad : public KRRoad
    {
    protected:
        void TearDown() override
        {
            KRRoad::TearDown();

            for (const auto& path : rawPaths)
                std::remove (path.c_str());
        }

        /** A file whose name is raw bytes, removed by that name at the end. */
        void writeRawName (const juce::File& parent, const std::string& rawName)
        {
            rawPaths.push_back (parent.getFullPathName().toStdString() + "/" + rawName);
            std::ofstream (rawPaths.back(), std::ios::binary) << "x";
        }

        /** Starts the program on a Vanta, opens the memory manager's user bank (files picked
            beside it are counted) and picks `amber`, the only file its tree may list. */
        void pickTheOnlyImpulseInTheVantaMemoryManager (const juce::File& amber)
        {
            startProgram();
            ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();

            ASSERT_TRUE (chooseMenuItem ("Managers", "Memory manager"));
            auto* manager = waitForScreen<VantaImpulseManager>();
            ASSERT_NE (manager, nullptr);
            click (*findButton (*manager, "KurWav button 0"));
            ASSERT_TRUE (waitFor ([&] { return manager->mDeviceList.mRows.size() > 1 && manager->mDeviceList.mRows[0].name == "USER 0-0"; }));
            auto& tree = treeOf (*manager->mBrowser);
            const auto at = MouseDriver::treeRow (tree, amber);
            ASSERT_NE (at, juce::Point<int>()) << rowNames (tree);
            EXPECT_EQ (rowNames (tree), "Amber.wav");

            ASSERT_TRUE (waitFor ([&] { return ! manager->mTreeRestorePending; })) << "the tree is never put back";
            mouse().click (at);
            EXPECT_TRUE (waitFor ([&] { return manager->mSelectedLabel.getText() == "Selected files: 1"; }))
                << manager->mSelectedLabel.getText();
        }

        static juce::FileTreeComponent& treeOf (juce::FileBrowserComponent& browser)
        {
            return *dynamic_cast<juce::FileTreeComponent*> (browser.getDisplayComponent());
        }

        /** The names the tree's rows show, sorted. */
        static juce::String rowNames (juce::FileTreeComponent& tree)
        {
            juce::StringArray names;

            for (int i = 0; i < tree.getNumRowsInTree(); ++i)
                if (auto* item = tree.getItemOnRow (i))
                    names.add (juce::File (item->getUniqueName()).getFileName());

            names.sort (false);
            return names.joinIntoString (",");
        }

        juce::String logText() const
        {
            return programFolder().getChildFile (FileNames::logFileName).loadFileAsString();
        }

        std::vector<std::string> rawPaths;
    };
}

TEST_F (OutsideNamesRoad, TheKRPresetManagerListsAFolderHoldingNamesThatAreNotUtf8)
{
    returningUser ("0.75");
    addUnit (Model::kr404);
    writeRawName (presetFolder(), overflowingName (".cvn"));
    writeRawName (presetFolder(), latin1Name (".cvn"));
    startProgram();
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    const auto alpha = presetFolder().getChildFile ("alpha.cvn");
    ASSERT_TRUE (savePresetToFile (alpha, false));
    ASSERT_TRUE (folder ("Presets/Old").isDirectory());

    ASSERT_TRUE (chooseMenuItem ("Managers", "Preset manager"));
    auto* manager = waitForScreen<KRPresetManager>();
    ASSERT_NE (manager, nullptr);
    auto& tree = treeOf (*manager->mBrowser);
    const auto at = MouseDriver::treeRow (tree, alpha);
    ASSERT_NE (at, juce::Point<int>()) << rowNames (tree);
    EXPECT_EQ (rowNames (tree), "Old,alpha.cvn");

    mouse().click (at);
    EXPECT_TRUE (waitFor ([&] { return manager->mFileCount.getText() == "Selected files: 1"; })) << manager->mFileCount.getText();

    const auto log = logText();
    EXPECT_TRUE (log.contains ("Skipped a name that is not UTF-8 in " + presetFolder().getFullPathName() + "/: \\xE0AAAA")) << log;
    EXPECT_TRUE (log.contains ("Skipped a name that is not UTF-8 in " + presetFolder().getFullPathName() + "/: Cl\\xE1sico.cvn")) << log;
}

TEST_F (OutsideNamesRoad, TheVantaMemoryManagerListsAFolderHoldingNamesThatAreNotUtf8)
{
    writeReturningUserSettings();
    auto& unit = addUnit (Model::vanta);
    unit.withModel ([] (SimUnitModel& m) { m.fillFactoryCabinets (0, -1); });
    const auto amber = TestImpulseFiles::writeRecording (impulseFolder().getChildFile ("Amber.wav"));
    writeRawName (impulseFolder(), overflowingName (".wav"));
    writeRawName (impulseFolder(), latin1Name (".wav"));
    pickTheOnlyImpulseInTheVantaMemoryManager (amber);
    ASSERT_FALSE (HasFatalFailure());
    const auto log = logText();
    EXPECT_TRUE (log.contains ("Skipped a name that is not UTF-8 in " + impulseFolder().getFullPathName() + "/: \\xE0AAAA")) << log;
}

// A named pipe among the files a manager's tree would show: left out, and named in the log (a
// pipe picked would hold its reader for good); the files beside it are listed and picked.
TEST_F (OutsideNamesRoad, TheKRPresetManagerLeavesANamedPipeOutOfItsTree)
{
    returningUser ("0.75");
    addUnit (Model::kr404);
    ASSERT_TRUE (presetFolder().createDirectory());
    const auto pipe = presetFolder().getChildFile ("Pipe.cvn");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    startProgram();
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    const auto alpha = presetFolder().getChildFile ("alpha.cvn");
    ASSERT_TRUE (savePresetToFile (alpha, false));

    ASSERT_TRUE (chooseMenuItem ("Managers", "Preset manager"));
    auto* manager = waitForScreen<KRPresetManager>();
    ASSERT_NE (manager, nullptr);
    auto& tree = treeOf (*manager->mBrowser);
    const auto at = MouseDriver::treeRow (tree, alpha);
    ASSERT_NE (at, juce::Point<int>()) << rowNames (tree);
    EXPECT_FALSE (rowNames (tree).contains ("Pipe")) << rowNames (tree);

    mouse().click (at);
    EXPECT_TRUE (waitFor ([&] { return manager->mFileCount.getText() == "Selected files: 1"; })) << manager->mFileCount.getText();
    EXPECT_TRUE (logText().contains ("Skipped " + pipe.getFullPathName() + ": not a regular file (a named pipe)")) << logText();
}

TEST_F (OutsideNamesRoad, TheVantaMemoryManagerLeavesANamedPipeOutOfItsTree)
{
    writeReturningUserSettings();
    auto& unit = addUnit (Model::vanta);
    unit.withModel ([] (SimUnitModel& m) { m.fillFactoryCabinets (0, -1); });
    const auto amber = TestImpulseFiles::writeRecording (impulseFolder().getChildFile ("Amber.wav"));
    const auto pipe = impulseFolder().getChildFile ("Pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    pickTheOnlyImpulseInTheVantaMemoryManager (amber);
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (logText().contains ("Skipped " + pipe.getFullPathName() + ": not a regular file (a named pipe)")) << logText();
}

TEST_F (OutsideNamesRoad, AKRCabinetNameWithoutItsEndingZeroIsReadWithinItsField)
{
    // The name fills its 58 bytes and no zero follows to the record's end: fourteen four-byte
    // characters and a two-byte one, then the size, flag and bass bytes and four-byte
    // characters to the last byte, a lead byte whose continuation would lie past the record.
    const std::string guitar = "\xF0\x9F\x8E\xB8";
    std::string field;

    for (int i = 0; i < 14; ++i)
        field += guitar;

    field += "\xC3\xA9";
    ASSERT_EQ (field.size(), 58u);

    returningUser ("0.75");
    auto& unit = addUnit (Model::kr404);
    unit.withModel ([&] (SimUnitModel& m)
    {
        auto& record = m.cabinetSlots[0];
        std::copy (field.begin(), field.end(), record.begin() + 3);
        record[61] = 2;
        record[62] = 1;
        record[63] = 1;

        for (size_t at = 64; at + 4 <= record.size(); at += 4)
            std::copy (guitar.begin(), guitar.end(), record.begin() + (std::ptrdiff_t) at);

        record.back() = 0xF0;
    });

    startProgram();
    auto* editor = waitForScreen<KRComponent>();
    ASSERT_NE (editor, nullptr) << idleText();

    const auto expected = juce::String::fromUTF8 (field.data(), (int) field.size());
    EXPECT_TRUE (waitFor ([&] { return editor->getMicPositioner()->getCabinet().name == expected; }))
        << editor->getMicPositioner()->getCabinet().name;
    EXPECT_TRUE (waitFor ([&] { return screenAs<KRComponent>() == editor && editor->isShowing(); }));
}
