/*
 * Decides before sending whether a file could go into a preset slot, by running the program's own
 * readers into objects that are then thrown away. Each slot check first tests presence and size,
 * then reads the file, and answers with a Result that carries the reason. refusal runs one such
 * check over a list of files and joins the failures into a single message.
 */
#include "files/PresetFileCheck.h"

#include "device/Notifier.h"
#include "files/LegacyPresetBank.h"
#include "files/PresetData.h"
#include "files/TwoInstancePreset.h"
#include "files/XmlInput.h"

namespace
{
    constexpr int namedFilesAtMost = 3;

    const juce::String cannotBeRead ("it cannot be read as a preset file");

    /** Keeps the file readers' own messages from the user while a file is only checked. */
    class QuietNotifier final : public Notifier
    {
    public:
        // The member is initialised before the body runs, so the notifier saved is the former one
        // and the destructor can put it back.
        QuietNotifier() : previous (getNotifier())  { setNotifier (this); }
        ~QuietNotifier() override                     { setNotifier (&previous); }

        void showMessage (const juce::String&, const juce::String&) override {}

        std::optional<juce::File> chooseFolder (const juce::String&, const juce::File&, const juce::String&) override
        {
            return std::nullopt;
        }

    private:
        Notifier& previous;
    };

    juce::Result checkPresence (const juce::File& file)
    {
        if (! file.existsAsFile())
            return juce::Result::fail ("it no longer exists");

        // Tested before any parsing, so an oversized file is not parsed; exactly maxFileSize still
        // passes.
        if (file.getSize() > PresetFileCheck::maxFileSize)
            return juce::Result::fail ("it is too large to be a preset file");

        return juce::Result::ok();
    }
}

namespace PresetFileCheck
{
    juce::Result forTwoInstanceSlot (const juce::File& file)
    {
        if (auto present = checkPresence (file); present.failed())
            return present;

        auto root = XmlInput::parseFile (file, XmlInput::Kind::preset);

        if (root == nullptr)
            return juce::Result::fail (cannotBeRead);

        TwoInstanceForm::Image image;

        if (! TwoInstanceForm::read (*root, image))
            return juce::Result::fail ("it holds no preset of this Corvane device");

        return juce::Result::ok();
    }

    juce::Result forSingleInstanceSlot (const juce::File& file)
    {
        if (auto present = checkPresence (file); present.failed())
            return present;

        PresetData data;

        if (data.readFile (file) == 0)
            return juce::Result::ok();

        // Reached for another extension and for a ".cvn" that does not parse; both get a try as an
        // older form. The object needs a name: a temporary would put the former notifier back
        // before the bank is read.
        const QuietNotifier quiet;
        LegacyPresetBank bank;

        if (! readLegacyPresetFile (bank, file))
            return juce::Result::fail (cannotBeRead);

        return juce::Result::ok();
    }

    juce::String refusal (const juce::Array<juce::File>& files, Check check)
    {
        juce::StringArray refused;

        for (const auto& file : files)
            if (const auto result = check (file); result.failed())
                refused.add ("\"" + file.getFileName() + "\": " + result.getErrorMessage() + ".");

        if (refused.isEmpty())
            return {};

        if (refused.size() == 1)
            return "This preset file cannot be sent to your Corvane device:\n" + refused[0];

        // With 5 refused files this is 2: three keep their line and the last line reads "and 2
        // more."
        const int more = refused.size() - namedFilesAtMost;

        if (more > 0)
        {
            refused.removeRange (namedFilesAtMost, more);
            refused.add ("and " + juce::String (more) + " more.");
        }

        return "These preset files cannot be sent to your Corvane device:\n" + refused.joinIntoString ("\n");
    }
}
