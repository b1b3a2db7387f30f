/*
 * Starts the controller on configuration files placed in the test's data folder, then checks the
 * loaded settings and the XML written back. A file has to be in place before buildController,
 * because settings are read while the controller starts. Several tests build a second controller
 * or parse the saved file, so a value has to survive on disk and not just in memory. Legacy files,
 * missing folders, failed writes and unknown elements are handled in tests of their own.
 */
#include "support/ControllerFixture.h"

#include "device/FileNames.h"

#include <sys/resource.h>
#include <csignal>

namespace
{
    struct ConfigCase
    {
        const char* name;
        const char* fixture;      // nullptr: no configuration file at start
        float guiSize;
        uint8_t updateAlert;
        uint8_t advanced;
        uint8_t showWelcomeVendory;
        uint8_t showConvertPreset;
        // -1 when the file does not set it; the saved file must then have no such element.
        int usbSendMaxPacket;
    };

    // Rows with the same values as FirstStart show which files fall back to the defaults: an
    // unknown element or a file that is not XML changes nothing. A GUI size that is not accepted
    // gives 0.5, whereas an absent one gives the default 0.75.
    const ConfigCase configCases[] = {
        { "FirstStart",           nullptr,                       0.75f, 1, 0, 1, 1, -1 },
        { "GuiSizeNotAccepted",   "gui-size-0.6.cfg",            0.5f,  1, 0, 1, 1, -1 },
        { "GuiSizeAbsent",        "gui-size-absent.cfg",         0.75f, 0, 0, 0, 1, -1 },
        { "GuiSizeOne",           "gui-size-1.cfg",              1.0f,  1, 1, 1, 1, 64 },
        { "FlagWithoutAttribute", "flag-without-attribute.cfg",  0.5f,  0, 0, 1, 0, -1 },
        { "UnknownElement",       "unknown-element.cfg",         0.75f, 1, 0, 1, 1, -1 },
        { "NotXml",               "not-xml.cfg",                 0.75f, 1, 0, 1, 1, -1 },
    };

    // GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
    // raw bytes of the struct.
    void PrintTo (const ConfigCase& c, std::ostream* os) { *os << c.name; }

    // Gives null when the file is missing or is not well-formed XML, so check the result before
    // reading children.
    std::unique_ptr<juce::XmlElement> readSavedConfig (const MainTraitement& controller)
    {
        return juce::XmlDocument::parse (controller.getConfigFile());
    }
}

// Serves the TEST_F cases below too; those have no parameter, so GetParam must not be called in
// them.
class ConfigLoadTest : public ControllerFixture,
                       public ::testing::WithParamInterface<ConfigCase>
{
};

TEST_P (ConfigLoadTest, LoadsSettingsAndSavesThemBack)
{
    const auto& c = GetParam();

    if (c.fixture != nullptr)
        writeProgramFile (FileNames::deviceConfigFileName,
                          TestDataDir::fixture (juce::String ("config/") + c.fixture).loadFileAsString());

    auto& controller = buildController();

    EXPECT_FLOAT_EQ (controller.mGuiSize, c.guiSize);
    EXPECT_EQ (controller.mUpdateAlert, c.updateAlert);
    EXPECT_EQ (controller.mAdvanced, c.advanced);
    EXPECT_EQ (controller.mShowWelcomeVendory, c.showWelcomeVendory);
    EXPECT_EQ (controller.mShowConvertPreset, c.showConvertPreset);
    EXPECT_EQ (controller.mUsbSendMaxPacket, c.usbSendMaxPacket);

    // The standard folders exist after loading.
    EXPECT_TRUE (controller.mPresetFolder.isDirectory());
    EXPECT_TRUE (controller.mUserImpulseFolder.isDirectory());
    EXPECT_TRUE (controller.mBinariesFolder.isDirectory());
    EXPECT_EQ (controller.mCurrentPresetFolder, controller.mPresetFolder);

    controller.saveConfig();
    auto saved = readSavedConfig (controller);
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->hasTagName ("Duzude"));
    EXPECT_FLOAT_EQ ((float) saved->getChildByName ("GUISize")->getDoubleAttribute ("value"), c.guiSize);
    EXPECT_EQ (saved->getChildByName ("UpdateAlert")->getIntAttribute ("value"), c.updateAlert);
    EXPECT_EQ (saved->getChildByName ("ShowConvertPreset")->getIntAttribute ("value"), c.showConvertPreset);
    EXPECT_EQ (saved->getChildByName ("PresetFolder")->getStringAttribute ("Path"), controller.mPresetFolder.getFullPathName());
    // Advanced is written only when it is set: a missing element stands for 0.
    EXPECT_EQ (saved->getChildByName ("Advanced") != nullptr, c.advanced != 0);

    // Read-only settings are never written by the program.
    if (c.usbSendMaxPacket == -1)
    {
        EXPECT_EQ (saved->getChildByName ("USBSendMaxPacket"), nullptr);
    }

    // Settings survive a second start.
    auto& reloaded = buildController();
    EXPECT_FLOAT_EQ (reloaded.mGuiSize, c.guiSize);
    EXPECT_EQ (reloaded.mUpdateAlert, c.updateAlert);
}

// The case name becomes part of the test name, so it must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Fixtures, ConfigLoadTest, ::testing::ValuesIn (configCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ConfigLoadTest, FirstStartWritesVersionedRoot)
{
    auto& controller = buildController();
    // No saveConfig call comes before this: the start itself has to write the file.
    auto saved = readSavedConfig (controller);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("Version"), 2);
}

TEST_F (ConfigLoadTest, UnknownElementSurvivesSave)
{
    writeProgramFile (FileNames::deviceConfigFileName,
                      TestDataDir::fixture ("config/unknown-element.cfg").loadFileAsString());
    auto& controller = buildController();
    // Changes a known setting, so the save has something new to write while the element it does
    // not know must keep both its attributes.
    controller.mGuiSize = 1.0f;
    controller.saveConfig();

    auto saved = readSavedConfig (controller);
    ASSERT_NE (saved, nullptr);
    auto* kept = saved->getChildByName ("SomethingNewer");
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getIntAttribute ("value"), 42);
    EXPECT_EQ (kept->getStringAttribute ("note"), "kept");
}

TEST_F (ConfigLoadTest, LegacyFileReplacesCurrentOne)
{
    writeProgramFile (FileNames::deviceConfigFileName,
                      TestDataDir::fixture ("config/gui-size-0.6.cfg").loadFileAsString());
    // Both files exist at the start. The current one alone would give a GUI size of 0.5, so the
    // 1.0 expected below proves that the legacy file won. It must be gone afterwards, or it would
    // replace the settings again at the next start.
    auto legacy = dataDir.getFolder().getChildFile (FileNames::legacyConfigFolderName)
                                     .getChildFile (FileNames::legacyConfigFileName);
    legacy.getParentDirectory().createDirectory();
    ASSERT_TRUE (legacy.replaceWithText (TestDataDir::fixture ("config/legacy-Duzude.cfg").loadFileAsString()));

    auto& controller = buildController();

    EXPECT_FALSE (legacy.exists());
    EXPECT_FLOAT_EQ (controller.mGuiSize, 1.0f);
    EXPECT_EQ (controller.mShowWelcomeMemoryManager, 0);
    auto saved = readSavedConfig (controller);
    ASSERT_NE (saved, nullptr);
    EXPECT_NE (saved->getChildByName ("FromLegacy"), nullptr);
}

TEST_F (ConfigLoadTest, StoredFolderIsTakenOnlyWhenItExists)
{
    auto custom = dataDir.getFolder().getChildFile ("My Presets");
    ASSERT_TRUE (custom.createDirectory());
    writeProgramFile (FileNames::deviceConfigFileName,
                      "<Duzude Version=\"2\"><PresetFolder Path=\"" + custom.getFullPathName() + "\"/>"
                      "<UserImpulses Path=\"/no/such/folder\"/></Duzude>");

    // The existing folder is taken over as stored; the missing one is ignored in favour of the
    // standard folder.
    auto& controller = buildController();

    EXPECT_EQ (controller.mPresetFolder, custom);
    EXPECT_EQ (controller.mCurrentPresetFolder, custom);
    EXPECT_EQ (controller.mUserImpulseFolder, dataDir.getFolder().getChildFile ("Impulses"));
}

TEST_F (ConfigLoadTest, FailedSaveKeepsOldFile)
{
    writeProgramFile (FileNames::deviceConfigFileName,
                      TestDataDir::fixture ("config/gui-size-1.cfg").loadFileAsString());
    auto& controller = buildController();
    const auto before = controller.getConfigFile().loadFileAsString();

    // A file-size limit makes every write fail, root or not.
    struct rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Ignored before the limit is set, since the default action of SIGXFSZ ends the process; when
    // it is ignored, the write fails with an error instead.
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    struct rlimit tiny = previous;
    // Lowers just the soft limit. The hard limit stays, so the old value can be restored without
    // special rights.
    tiny.rlim_cur = 16;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &tiny), 0);

    controller.mGuiSize = 0.5f;
    controller.saveConfig();

    // The limit holds for the whole process, so it is lifted before any check can report or
    // return, and before the signal gets its old handler back.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (controller.getConfigFile().loadFileAsString(), before);
    // A failed save does not roll back the setting in memory.
    EXPECT_FLOAT_EQ (controller.mGuiSize, 0.5f);
}

TEST_F (ConfigLoadTest, ConfigFlagsRoundTrip)
{
    auto& controller = buildController();
    EXPECT_FALSE (controller.readConfigFlag ("SeenIntro"));
    controller.setConfigFlag ("SeenIntro");
    // The flag can be read at once, before any save, and must still be there after one.
    EXPECT_TRUE (controller.readConfigFlag ("SeenIntro"));

    controller.saveConfig();
    EXPECT_TRUE (controller.readConfigFlag ("SeenIntro"));
}

TEST_F (ConfigLoadTest, ChoosingPresetFolderForgetsFileOutsideIt)
{
    auto& controller = buildController();
    auto first = dataDir.getFolder().getChildFile ("A");
    auto second = dataDir.getFolder().getChildFile ("B");
    ASSERT_TRUE (first.getChildFile ("deep").createDirectory());
    ASSERT_TRUE (second.createDirectory());

    // The file itself is never created; its path alone decides, and a subfolder at any depth
    // counts as inside.
    controller.mCurrentPresetFile = first.getChildFile ("deep/one.cvn");
    controller.applyPresetFolder (first);
    EXPECT_EQ (controller.mCurrentPresetFile, first.getChildFile ("deep/one.cvn"));

    controller.applyPresetFolder (second);
    EXPECT_EQ (controller.mCurrentPresetFile, juce::File());
    EXPECT_EQ (controller.mCurrentPresetFolder, second);
    // Reads 1 after two folder choices, not 2.
    EXPECT_EQ (controller.mFolderChanged.load(), 1);

    // No saveConfig call here: applyPresetFolder has to store the new folder itself.
    auto saved = readSavedConfig (controller);
    EXPECT_EQ (saved->getChildByName ("PresetFolder")->getStringAttribute ("Path"), second.getFullPathName());
}
