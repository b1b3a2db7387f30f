/*
 * Runs preset files through the checks that decide whether they may go into a unit slot, and pins
 * the wording given when they may not. In the first test a table pairs file content with a check
 * and its expected reason; each row writes its file into one shared folder and then checks it. The
 * second test hands lists of files to the refusal text, which builds one message from the reasons
 * of the single check.
 */
#include "files/PresetFileCheck.h"

#include "support/RecordingNotifier.h"
#include "support/TestDataDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    struct FileCase
    {
        // Shown by the trace when a row fails; it plays no part in the check.
        const char* what;
        const char* name;
        std::function<void (const juce::File&)> write;   // nothing: the file does not exist
        PresetFileCheck::Check check;
        const char* reason;                               // "" when the file can be sent
    };

    void text (const juce::File& f, const juce::String& content)   { ASSERT_TRUE (f.replaceWithText (content)); }

    // Writes a block of zeros with only its first two bytes chosen, so size must be at least 2. A
    // failed write ends this helper alone; the calling test goes on with its failure recorded.
    void bytes (const juce::File& f, size_t size, uint8_t first, uint8_t second)
    {
        juce::MemoryBlock block (size, true);
        block[0] = (char) first;
        block[1] = (char) second;
        ASSERT_TRUE (f.replaceWithData (block.getData(), block.getSize()));
    }
}

TEST (PresetFileCheck, TellsWhetherAFileCanGoIntoAUnitSlotAndWhyNot)
{
    const auto kr = &PresetFileCheck::forTwoInstanceSlot;
    const auto vanta = &PresetFileCheck::forSingleInstanceSlot;
    // The rows share one folder, so each needs a file name of its own: a repeated name would let a
    // "gone" row find a file written by another. The size row writes one byte more than
    // maxFileSize, the smallest size over the bound.
    const FileCase cases[] = {
        { "a two-instance preset", "Lead.cvn",
          [] (const juce::File& f) { text (f, "<CVN><INSTANCES><INSTANCE ID=\"0\"/></INSTANCES></CVN>"); }, kr, "" },
        { "XML without instances on the KR-404", "Empty.cvn", [] (const juce::File& f) { text (f, "<CVN/>"); }, kr,
          "it holds no preset of this Corvane device" },
        { "an older form on the KR-404", "Old.preset", [] (const juce::File& f) { bytes (f, 200, 1, 0); }, kr,
          "it cannot be read as a preset file" },
        { "words on the KR-404", "Notes.cvn", [] (const juce::File& f) { text (f, "not a preset"); }, kr,
          "it cannot be read as a preset file" },
        { "a file gone", "Gone.cvn", {}, kr, "it no longer exists" },
        { "a file too large", "Huge.cvn",
          [] (const juce::File& f) { bytes (f, (size_t) PresetFileCheck::maxFileSize + 1, '<', 'C'); }, kr,
          "it is too large to be a preset file" },
        { "an XML preset on the Vanta", "Clean.cvn", [] (const juce::File& f) { text (f, "<preset/>"); }, vanta, "" },
        { "an older binary form on the Vanta", "Bank.cvn", [] (const juce::File& f) { bytes (f, 1617, 0, 2); }, vanta, "" },
        { "a binary form of the wrong length", "Short.cvn", [] (const juce::File& f) { bytes (f, 100, 0, 2); }, vanta,
          "it cannot be read as a preset file" },
        { "an older form too short", "Tiny.pzr", [] (const juce::File& f) { bytes (f, 10, 1, 1); }, vanta,
          "it cannot be read as a preset file" },
        { "a file gone from the Vanta's drop", "Gone.preset", {}, vanta, "it no longer exists" },
    };

    TestDataDir dataDir;
    // The readers' own messages are not shown for a file that is only checked.
    RecordingNotifier notifier;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = dataDir.getFolder().getChildFile (c.name);

        // An empty function tests false, which leaves the file unwritten for the rows about
        // missing files.
        if (c.write)
            c.write (file);

        const auto result = c.check (file);
        EXPECT_EQ (result.wasOk(), juce::String (c.reason).isEmpty());
        // An ok result has an empty error message, so this comparison holds for the accepted rows
        // too.
        EXPECT_EQ (result.getErrorMessage(), c.reason);
    }

    EXPECT_TRUE (notifier.texts.isEmpty()) << notifier.texts.joinIntoString ("\n");
}

TEST (PresetFileCheck, OneRefusalNamesEachFileThatCannotGoWithItsReason)
{
    TestDataDir dataDir;
    const auto folder = dataDir.getFolder();
    juce::Array<juce::File> files;

    for (auto* name : { "Good.cvn", "A.cvn", "B.cvn", "C.cvn", "D.cvn" })
    {
        files.add (folder.getChildFile (name));
        // Only the first file holds XML, so the other four are refused for the same reason.
        ASSERT_TRUE (files.getLast().replaceWithText (juce::String (name) == "Good.cvn" ? "<preset/>" : "no"));
    }

    const auto check = &PresetFileCheck::forSingleInstanceSlot;
    EXPECT_EQ (PresetFileCheck::refusal ({ files[0] }, check), "");
    // Two files are passed but one is refused, and the heading is in the singular: it follows the
    // refused files, not the list. Below, four are refused, three are named and 4 - 3 = 1 is
    // counted.
    EXPECT_EQ (PresetFileCheck::refusal ({ files[0], files[1] }, check),
               "This preset file cannot be sent to your Corvane device:\n\"A.cvn\": it cannot be read as a preset file.");

    // Many refused files: the first three by name, the others counted.
    EXPECT_EQ (PresetFileCheck::refusal (files, check),
               "These preset files cannot be sent to your Corvane device:\n"
               "\"A.cvn\": it cannot be read as a preset file.\n\"B.cvn\": it cannot be read as a preset file.\n"
               "\"C.cvn\": it cannot be read as a preset file.\nand 1 more.");
}
