// Saving the KR-404 editor's preset to a file in the real window, by mouse and keys against a
// simulated unit: the name typed into the file chooser, the question before a file is replaced,
// the unit pulled at each step of the save, and what the chooser leaves out of its listing.
#include "KREditorRoadFixture.h"

#include "files/TwoInstancePreset.h"
#include "ui/DialogRunner.h"

#include <sys/stat.h>

namespace
{
    class KREditorFileSave : public KREditorRoad
    {
    protected:
        /** Both instances and their cabinets as a preset file holds them; nullopt when it
            does not read as a preset. */
        static std::optional<TwoInstanceForm::Image> soundOf (const juce::File& file)
        {
            TwoInstanceForm::Image image;
            const auto root = juce::parseXML (file);

            if (root == nullptr || ! TwoInstanceForm::read (*root, image))
                return std::nullopt;

            return image;
        }

        static bool sameSound (const TwoInstanceForm::Image& a, const TwoInstanceForm::Image& b)
        {
            return a.rows == b.rows && a.cabinetNames == b.cabinetNames;
        }

        /** The sound the editor holds, as a save with the unit there writes it. */
        std::optional<TwoInstanceForm::Image> editorSound() const
        {
            const auto reference = referenceFile();
            return savePresetToFile (reference, false) ? soundOf (reference) : std::nullopt;
        }

        /** A preset file already there under that name, unlike any the program writes; its
            bytes (none when it could not be written). */
        juce::MemoryBlock writeEarlierFile (const juce::File& target) const
        {
            juce::MemoryBlock bytes;
            const auto reference = referenceFile();

            if (savePresetToFile (reference, false)
                && target.replaceWithText (reference.loadFileAsString().replace ("<INSTANCES", "<!-- kept --><INSTANCES")))
                target.loadFileAsData (bytes);

            return bytes;
        }

        juce::File referenceFile() const { return dataDir.getFolder().getChildFile ("reference.cvn"); }

        static juce::String nameOfTopWindow()
        {
            auto* window = topModalWindow();
            return window != nullptr ? window->getName() : juce::String ("none");
        }

        juce::StringArray presetFileNames() const
        {
            juce::StringArray names;

            for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, false))
                names.add (file.getFileName());

            names.sort (true);
            return names;
        }

        /** The question before a file is replaced: the chooser's own, or the program's when the
            extension is added to a typed name. */
        static bool overwriteQuestionOnTop()
        {
            auto* window = topModalWindow();
            return window != nullptr && window->getName() == "File already exists";
        }

        /** The name box of the file chooser on top, or null. */
        static juce::TextEditor* chooserNameBox()
        {
            auto* window = dynamic_cast<juce::FileChooserDialogBox*> (topModalWindow());

            if (window == nullptr)
                return nullptr;

            return dynamic_cast<juce::TextEditor*> (findChild (*window, [] (juce::Component& c)
            {
                return dynamic_cast<juce::TextEditor*> (&c) != nullptr && c.isShowing();
            }));
        }

        /** The listing of the folder the chooser on top shows, or null. */
        static juce::DirectoryContentsList* chooserListing()
        {
            auto* window = dynamic_cast<juce::FileChooserDialogBox*> (topModalWindow());
            auto* browser = window == nullptr ? nullptr : dynamic_cast<juce::FileBrowserComponent*> (findChild (*window, [] (juce::Component& c)
            {
                return dynamic_cast<juce::FileBrowserComponent*> (&c) != nullptr;
            }));
            auto* display = browser == nullptr ? nullptr : browser->getDisplayComponent();
            return display == nullptr ? nullptr : &display->directoryContentsList;
        }

        /** The steps by which a user puts a name into the file chooser once it opens: a click
            into its name box, everything in it selected with the keys, the name typed. */
        static UserScript& typeNameIntoChooser (UserScript& user, const juce::String& name)
        {
            return user.waitUntil ("the save window with a box for the name", [] { return chooserNameBox() != nullptr; })
                .then ("a click into the name box", [] { click (*chooserNameBox()); })
                .waitUntil ("the box taking the keys", [] { return juce::Component::getCurrentlyFocusedComponent() == chooserNameBox(); })
                .then ("a name typed", [name]
                {
                    selectAllWithKeys();
                    type (name);
                })
                .waitUntil ("the name in the box", [name]
                {
                    return chooserNameBox() != nullptr && chooserNameBox()->getText() == name;
                });
        }

        /** Return in the name box, as a user saves. */
        static UserScript& pressReturnToSave (UserScript& user)
        {
            return user.then ("Return", [] { press (juce::KeyPress (juce::KeyPress::returnKey)); });
        }
    };
}

TEST_F (KREditorFileSave, APresetSavedToAFileTakesTheTypedNameAndIsListedInOrder)
{
    returningUser ("0.5");
    addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);

    // Two files already there, one of them in small letters.
    for (auto* name : { "alpha", "Zed" })
        ASSERT_TRUE (savePresetToFile (presetFolder().getChildFile (juce::String (name) + ".cvn"), false));

    listUnitPresets (*editor, false);
    auto* panel = openSavePanel (*editor, false);
    ASSERT_NE (panel, nullptr);

    UserScript user;
    pressReturnToSave (typeNameIntoChooser (user, "WALK TEST"))
        .waitUntil ("the window closed", [] { return topModalWindow() == nullptr; });
    user.start();

    click (panel->mOkButton);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_TRUE (presetFolder().getChildFile ("WALK TEST.cvn").existsAsFile());

    // The editor lists the new file at once, among the others by name whatever their case.
    auto& presets = combo (*editor, "Preset Combo Box");
    EXPECT_TRUE (waitFor ([&] { return itemsOf (presets) == juce::StringArray { "alpha", "WALK TEST", "Zed" }; }))
        << itemsOf (presets).joinIntoString (",");
    EXPECT_EQ (presets.getText(), "WALK TEST");
}

// A named pipe in the folder the save window lists: left out (a pipe chosen would hold its
// reader for good) and named in the log; the preset file beside it is listed.
TEST_F (KREditorFileSave, TheSaveWindowLeavesANamedPipeOutOfItsListing)
{
    returningUser ("0.5");
    addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (savePresetToFile (presetFolder().getChildFile ("alpha.cvn"), false));
    const auto pipe = presetFolder().getChildFile ("Pipe.cvn");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    listUnitPresets (*editor, false);
    auto* panel = openSavePanel (*editor, false);
    ASSERT_NE (panel, nullptr);

    juce::StringArray listed;
    UserScript user;
    user.waitUntil ("the save window's listing ended", []
        {
            auto* listing = chooserListing();
            return listing != nullptr && ! listing->isStillLoading();
        })
        .then ("its names read", [&]
        {
            auto* listing = chooserListing();

            for (int i = 0; i < listing->getNumFiles(); ++i)
                listed.add (listing->getFile (i).getFileName());
        })
        .then ("Escape", [] { press (juce::KeyPress (juce::KeyPress::escapeKey)); })
        .waitUntil ("the window closed", [] { return topModalWindow() == nullptr; });
    user.start();

    click (panel->mOkButton);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_TRUE (listed.contains ("alpha.cvn")) << listed.joinIntoString (",");
    EXPECT_FALSE (listed.contains ("Pipe.cvn")) << listed.joinIntoString (",");

    const auto log = programFolder().getChildFile (FileNames::logFileName).loadFileAsString();
    EXPECT_TRUE (log.contains ("Skipped " + pipe.getFullPathName() + ": not a regular file (a named pipe)")) << log;
}

namespace
{
    /** A folder's listing held on its thread from its next turn until let go (a few seconds at
        most, less than a chooser that closes waits for its thread), and whether the message
        thread has heard of its end. */
    class HeldListing : private juce::TimeSliceClient,
                        private juce::ChangeListener
    {
    public:
        ~HeldListing() override { letGo(); }

        /** False when the listing had already ended. */
        bool hold (juce::DirectoryContentsList& l)
        {
            listing = &l;
            listing->addChangeListener (this);
            listing->getTimeSliceThread().addTimeSliceClient (this);
            return listing->isStillLoading();
        }

        void letGo() { go.signal(); }

        bool endHeard = false;

    private:
        int useTimeSlice() override
        {
            constexpr int longestHoldMs = 8000;
            go.wait (longestHoldMs);
            return -1; // one turn, then off the thread's list
        }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            if (listing->isStillLoading())
                return;

            endHeard = true;
            listing->removeChangeListener (this);
        }

        juce::DirectoryContentsList* listing = nullptr;
        juce::WaitableEvent go { true };
    };
}

// The chooser proposes the preset file chosen before, and selects it once the folder's listing
// has found it. A big folder lists slowly: the user has typed the first keys by then, and the
// name being typed stays what it is.
TEST_F (KREditorFileSave, ANameTypedBeforeTheFoldersListingEndsIsTheNameSaved)
{
    returningUser ("0.5");
    addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);

    const auto proposed = presetFolder().getChildFile ("alpha.cvn");
    ASSERT_TRUE (savePresetToFile (proposed, false));
    juce::MemoryBlock proposedBefore;
    ASSERT_TRUE (proposed.loadFileAsData (proposedBefore));

    // Other files the listing must go through (the chooser shows none of them).
    constexpr int otherFiles = 20000;

    for (int i = 0; i < otherFiles; ++i)
        ASSERT_TRUE (presetFolder().getChildFile ("note " + juce::String (i) + ".txt").create().wasOk());

    listUnitPresets (*editor, false);
    auto& presets = combo (*editor, "Preset Combo Box");
    ASSERT_TRUE (chooseFromList (presets, "alpha"));
    ASSERT_TRUE (waitFor ([&] { return presets.getText() == "alpha"; })) << presets.getText();

    auto* panel = openSavePanel (*editor, false);
    ASSERT_NE (panel, nullptr);

    HeldListing listing;
    bool heldBeforeItsEnd = false, runningAtTheFirstKeys = false, restTyped = false;
    juce::String typed;

    UserScript user;
    user.waitUntil ("the save window's listing", [] { return chooserListing() != nullptr; })
        .then ("the listing held where it is", [&] { heldBeforeItsEnd = listing.hold (*chooserListing()); })
        .waitUntil ("the box taking the keys", [] { return chooserNameBox() != nullptr && juce::Component::getCurrentlyFocusedComponent() == chooserNameBox(); })
        .then ("the first keys, then the listing let go", [&]
        {
            runningAtTheFirstKeys = chooserListing()->isStillLoading();
            type ("LA");
            listing.letGo();
        })
        .waitUntil ("the listing's end heard", [&] { return listing.endHeard; })
        .then ("the rest of the name", [&]
        {
            type ("TE LISTING");
            typed = chooserNameBox()->getText();
            restTyped = true;
        })
        .waitUntil ("the rest typed", [&] { return restTyped; });
    pressReturnToSave (user)
        .waitUntil ("the window closed", [] { return topModalWindow() == nullptr; });
    user.start();

    click (panel->mOkButton);
    const bool finished = user.finish();
    ASSERT_TRUE (heldBeforeItsEnd && runningAtTheFirstKeys) << "the listing had ended before the first keys";
    ASSERT_TRUE (finished) << "waiting for " << user.getWaitingFor();

    EXPECT_EQ (typed, juce::String ("LATE LISTING"));
    EXPECT_TRUE (presetFolder().getChildFile ("LATE LISTING.cvn").existsAsFile());
    juce::MemoryBlock proposedNow;
    EXPECT_TRUE (proposed.loadFileAsData (proposedNow) && proposedNow == proposedBefore);
}

TEST_F (KREditorFileSave, AFileNamedWithoutItsExtensionIsReplacedOnlyWhenTheUserSaysSo)
{
    returningUser ("0.75");
    addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    listUnitPresets (*editor, false);

    const auto sound = editorSound();
    ASSERT_TRUE (sound.has_value());

    // "KEPT.cvn" is there; the user types "KEPT", which the program saves as "KEPT.cvn".
    const auto target = presetFolder().getChildFile ("KEPT.cvn");
    const auto earlierFile = writeEarlierFile (target);
    ASSERT_FALSE (earlierFile.isEmpty());

    const struct { const char* answer; bool replaced; } cases[] = {
        { "Cancel", false },
        { "Overwrite", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        ASSERT_TRUE (waitForOverlayGone());
        auto* panel = openSavePanel (*editor, false);
        ASSERT_NE (panel, nullptr);

        UserScript user;
        pressReturnToSave (typeNameIntoChooser (user, "KEPT"))
            .waitUntil ("the question before replacing the file", [] { return overwriteQuestionOnTop(); })
            .then (c.answer, [&] { clickButton (*topModalWindow(), c.answer); })
            .waitUntil ("every window closed", [] { return topModalWindow() == nullptr; });
        user.start();
        click (panel->mOkButton);
        ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

        juce::MemoryBlock now;
        ASSERT_TRUE (target.loadFileAsData (now));

        if (c.replaced)
        {
            const auto written = soundOf (target);
            ASSERT_TRUE (written.has_value()) << target.loadFileAsString();
            EXPECT_TRUE (sameSound (*written, *sound)) << target.loadFileAsString();
            EXPECT_NE (now, earlierFile);
        }
        else
        {
            EXPECT_EQ (now, earlierFile);
        }

        EXPECT_EQ (presetFileNames(), juce::StringArray { "KEPT.cvn" }) << presetFileNames().joinIntoString (",");
    }
}

namespace
{
    const juce::String waitingText ("Waiting for connection...");

    /** When the cable goes while a preset is being saved to a file. */
    enum class PullMoment
    {
        chooserOpen,          // the name typed, not answered yet
        withTheAnswer,        // Return pressed as the cable goes
        overwriteQuestionOpen // the named file exists and the chooser asks before replacing it
    };

    struct PulledFileSave
    {
        const char* what;
        const char* scale;
        const char* typed; // the name typed into the chooser
        PullMoment moment;
    };

    void PrintTo (const PulledFileSave& c, std::ostream* out) { *out << c.what; }

    class KREditorPulledFileSave : public KREditorFileSave,
                                   public ::testing::WithParamInterface<PulledFileSave>
    {
    };
}

TEST_P (KREditorPulledFileSave, TheProgramLivesWritesNoBrokenFileAndLinksAgain)
{
    const auto& c = GetParam();
    returningUser (c.scale);
    auto& unit = addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    listUnitPresets (*editor, false);

    const auto expected = editorSound();
    ASSERT_TRUE (expected.has_value());

    const auto target = presetFolder().getChildFile ("PULLED.cvn");
    juce::MemoryBlock earlierFile;

    if (c.moment == PullMoment::overwriteQuestionOpen)
    {
        earlierFile = writeEarlierFile (target);
        ASSERT_FALSE (earlierFile.isEmpty());
    }

    auto* panel = openSavePanel (*editor, false);
    ASSERT_NE (panel, nullptr);

    UserScript user;
    typeNameIntoChooser (user, c.typed);

    switch (c.moment)
    {
        case PullMoment::chooserOpen:
            user.then ("the cable out", [&] { pull (unit); });
            break;

        case PullMoment::withTheAnswer:
            user.then ("Return as the cable goes", [&]
            {
                pull (unit);
                press (juce::KeyPress (juce::KeyPress::returnKey));
            });
            break;

        case PullMoment::overwriteQuestionOpen:
            pressReturnToSave (user)
                .waitUntil ("the question before replacing the file", overwriteQuestionOnTop)
                .then ("the cable out", [&] { pull (unit); });
            break;
    }

    user.waitUntil ("the idle view", [this] { return idleText() == waitingText; });
    user.start();
    click (panel->mOkButton);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // Nothing of the save is left open over the idle view.
    EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; })) << "left open: " << nameOfTopWindow();
    EXPECT_EQ (DialogRunner::getLoopDepth(), 0);

    // No file is left half written: the one named holds the editor's whole sound, or what it held before.
    switch (c.moment)
    {
        case PullMoment::chooserOpen:
            EXPECT_FALSE (target.exists());
            break;

        case PullMoment::withTheAnswer:
            if (target.existsAsFile())
            {
                const auto written = soundOf (target);
                ASSERT_TRUE (written.has_value()) << target.loadFileAsString();
                EXPECT_TRUE (sameSound (*written, *expected)) << target.loadFileAsString();
            }
            break;

        case PullMoment::overwriteQuestionOpen:
        {
            juce::MemoryBlock now;
            EXPECT_TRUE (target.loadFileAsData (now) && now == earlierFile) << target.loadFileAsString();
            break;
        }
    }

    const auto expectedFiles = target.existsAsFile() ? juce::StringArray { "PULLED.cvn" } : juce::StringArray();
    EXPECT_EQ (presetFileNames(), expectedFiles) << presetFileNames().joinIntoString (",");

    // The unit back, the editor links again and takes the keys and clicks as before.
    ASSERT_TRUE (plugBack (unit));
    editor = waitForScreen<KRComponent>();
    ASSERT_NE (editor, nullptr) << idleText();
    listUnitPresets (*editor, true);
    EXPECT_TRUE (waitFor ([&] { return combo (*editor, "Preset Combo Box").getText().startsWith ("00 "); }))
        << combo (*editor, "Preset Combo Box").getText();
}

INSTANTIATE_TEST_SUITE_P (Moments, KREditorPulledFileSave,
                          ::testing::Values (PulledFileSave { "ChooserOpen", "0.5", "PULLED", PullMoment::chooserOpen },
                                             PulledFileSave { "WithTheAnswer", "0.75", "PULLED", PullMoment::withTheAnswer },
                                             PulledFileSave { "ChoosersOverwriteQuestionOpen", "1", "PULLED.cvn", PullMoment::overwriteQuestionOpen },
                                             PulledFileSave { "OverwriteQuestionOfTheAddedExtensionOpen", "0.75", "PULLED", PullMoment::overwriteQuestionOpen }),
                          [] (const ::testing::TestParamInfo<PulledFileSave>& info) { return std::string (info.param.what); });
