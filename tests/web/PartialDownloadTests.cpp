// The hidden ".NAME.part" file a download is written to until it is whole: one name per
// target, and what interrupted runs left goes when the program starts.
#include "web/WebTestSupport.h"

#include "support/ControllerFixture.h"
#include "web/WebTransfer.h"

namespace
{
    class PartialDownloadTests : public StandInFixture
    {
    protected:
        juce::File folder() const { return webFolder.getChildFile ("downloads"); }

        /** The folder's hidden files: a partial file left behind would be one. */
        juce::StringArray hiddenFiles() const
        {
            juce::StringArray names;

            for (const auto& file : folder().findChildFiles (juce::File::findFiles, false, ".*"))
                names.add (file.getFileName());

            return names;
        }
    };
}

// A run killed mid-download left its partial file: the next download of the same file writes
// under that name again, and leaves no partial file, whole or failed.
TEST_F (PartialDownloadTests, APartialFileAnInterruptedDownloadLeftIsReplacedNotJoined)
{
    using F = WebStandIn::FaultKind;
    using Outcome = WebTransfer::Outcome;
    const juce::String path ("/veldmark_data/rmp/firmware/Vanta_3_25.kfu");
    const auto served = dataFile ("firmware/Vanta_3_25.kfu");

    struct Case
    {
        F fault;
        Outcome outcome;
    };

    const Case cases[] = {
        { F::none,      Outcome::complete },
        { F::notFound,  Outcome::noStream },
        { F::truncated, Outcome::incomplete },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("fault " + juce::String ((int) c.fault));
        folder().deleteRecursively();
        ASSERT_TRUE (folder().createDirectory());
        const auto target = folder().getChildFile ("Vanta_3_25.kfu");
        const auto partial = WebTransfer::partialFileFor (target);
        EXPECT_EQ (partial.getFileName(), ".Vanta_3_25.kfu.part");
        ASSERT_TRUE (partial.replaceWithText ("the first half of a download cut short"));
        standIn->setFault (path, { c.fault });

        const auto result = WebTransfer::toFile (juce::URL::createWithoutParsing (base() + path.substring (1)), target,
                                                 served.getSize(), {});

        EXPECT_EQ (result.outcome, c.outcome);
        EXPECT_EQ (hiddenFiles().joinIntoString (", "), "");

        if (result.ok())
            EXPECT_TRUE (target.hasIdenticalContentTo (served));
        else
            EXPECT_FALSE (target.exists());
    }
}

namespace
{
    class PartialDownloadsAtStart : public ControllerFixture {};
}

// The program's partial files in the folders downloads land in go as the program starts; the
// user's files there, whole downloads, other names and other folders stay.
TEST_F (PartialDownloadsAtStart, OnlyThePartialFilesOfDownloadsGo)
{
    struct Case
    {
        const char* path;
        bool folder;
        bool goes;
    };

    const Case cases[] = {
        { "Binaries/.Corvane_KR404_v3_20.kfa.part",     false, true },
        { "Binaries/.Corvane_KR404_v3_20.kfa2.part",    false, true },
        { "Binaries/.CorvaneDuzude-3.2.1.run.part",     false, true },
        { "Cabinets/.4x6 Closed Micro.vkcab.part",      false, true },
        { "Cabinets/.4x6 Closed Micro.infocab.part",    false, true },
        { "Rmp Cabinets/.4x6 Closed Micro.vkcab.part",  false, true },
        { "Binaries/Corvane_KR404_v3_20.kfa",           false, false },
        { "Binaries/notes.part",                        false, false },
        { "Binaries/.part",                             false, false },
        { "Binaries/.Corvane_KR404_v3_20.kfa.PART",     false, false },
        { "Binaries/.Corvane_KR404_v3_20.kfa.partial",  false, false },
        { "Binaries/.kept.part",                        true,  false },
        { "Binaries/old/.Corvane_KR404_v3_20.kfa.part", false, false },
        { "Presets/.Clean.vkpreset.part",               false, false },
        { "Corvane Duzude KR404/.RemoteKR404.cfg.part", false, false },
    };

    const auto maker = dataDir.getFolder();

    for (const auto& c : cases)
    {
        const auto file = maker.getChildFile (c.path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.folder ? file.createDirectory().wasOk() : file.replaceWithText ("left"));
    }

    buildController();

    for (const auto& c : cases)
        EXPECT_EQ (maker.getChildFile (c.path).exists(), ! c.goes) << c.path;
}
