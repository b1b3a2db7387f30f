// Hostile XML through every way the program reads XML: documents that once slipped past a
// check in front of the library's parser (a comment or instruction that closed at once for the
// check and not for the parser), nesting deeper than a stack, entity expansion and external
// entities are refused with a reason, the program lives on, and what only looks like them (a
// document type inside a real comment) still reads. Whatever the program writes, it reads back.
#include "web/WebTestSupport.h"
#include "support/WithinBound.h"

#include "device/UserStore.h"
#include "files/CabinetPackage.h"
#include "files/LoadedPreset.h"
#include "files/PresetData.h"
#include "files/XmlInput.h"
#include "support/XmlDocuments.h"
#include "web/DownloadUpdateThread.h"
#include "web/PasswordEncryption.h"
#include "web/StoreCatalogue.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <string>

namespace
{
    using Kind = XmlInput::Kind;

    /** The document with text before its root and one attribute more on it. */
    std::string withPrologue (const std::string& document, const std::string& prologue, const std::string& attribute = {})
    {
        const auto start = rootStart (document);
        // The name ends at a space, a slash or a closing bracket, so roots with and without
        // attributes both work: "<UsersInfo/>" with the attribute x="1" becomes "<UsersInfo
        // x="1"/>", with the prologue in front.
        const auto nameEnd = document.find_first_of (" />", start + 1);
        return document.substr (0, start) + prologue + document.substr (start, nameEnd - start)
               + (attribute.empty() ? std::string() : " " + attribute) + document.substr (nameEnd);
    }

    std::string compressed (const std::string& text)
    {
        juce::MemoryOutputStream packed;

        {
            // The compressor writes its last bytes when it is destroyed, so it has a scope of its
            // own: reading the packed data before that would give a truncated stream.
            juce::GZIPCompressorOutputStream zipper (packed);
            zipper.write (text.data(), text.size());
        }

        // The size is passed because compressed data may hold zero bytes, at which a plain C
        // string would end.
        return { static_cast<const char*> (packed.getData()), packed.getDataSize() };
    }

    /** One way in: a plain document of its kind and the program's reading of it (true: read). */
    struct EntryPoint
    {
        const char* label;
        // Selects the limits when a test hands the document straight to XmlInput::parse; it has to
        // match what the reading below uses.
        Kind kind;
        std::string document;
        // Called many times on one fixture, so each reading has to clear or overwrite whatever the
        // one before it left behind.
        std::function<bool (const std::string&)> reads;
    };

    // Gives every test a folder for chosen files and an update thread of its own. The readings
    // from entryPoints() capture the fixture, so they may be used only while it lives.
    class HostileXmlTest : public ControllerWithStandIn
    {
    protected:
        void SetUp() override
        {
            ControllerWithStandIn::SetUp();
            setStoreAccountTexts ("user@example.com", "password", encryptPasswordForUrl ("password"));
            // A fatal failure here keeps the test body from running, while TearDown still runs.
            ASSERT_TRUE (chosen().createDirectory());
        }

        void TearDown() override
        {
            // The update reading gives up after its wait, which can leave the thread running. It
            // is therefore stopped before the account store and the base fixture are taken down.
            updates.stopThread (5000);
            UserStore::deleteInstance();
            ControllerWithStandIn::TearDown();
        }

        juce::File chosen() const { return webFolder.getChildFile ("chosen"); }

        // Writes the bytes exactly as given, without converting text or line ends, so malformed
        // input reaches the reader unchanged. The result is false when the file could not be
        // written.
        bool writeChosen (const juce::File& file, const std::string& bytes)
        {
            return file.replaceWithData (bytes.data(), bytes.size());
        }

        // Builds each plain document together with a function that puts a text where the program
        // looks for it and runs the program's own reading. A failed write counts as not read,
        // which the check of the plain document brings to light.
        std::vector<EntryPoint> entryPoints()
        {
            PresetData preset;
            preset.initHeader (false);

            // The stand-in's update list with its sizes given: one it need not fill goes out as it is.
            const auto updateList = TestDataDir::fixture ("web/update.xml").loadFileAsString()
                                        .replace (">auto<", ">5000<").toStdString();

            return {
                { "preset file", Kind::preset, preset.toXmlText().toStdString(), [this] (const std::string& text)
                  {
                      // readFile reports success as 0, hence the comparison.
                      const auto file = chosen().getChildFile ("chosen.cvn");
                      PresetData read;
                      return writeChosen (file, text) && read.readFile (file) == 0;
                  } },
                // The check of a backup reads each of its files into the loaded preset.
                { "backup", Kind::preset, preset.toXmlText().toStdString(), [this] (const std::string& text)
                  {
                      const auto file = chosen().getChildFile ("7 Backed Up.cvn");
                      return writeChosen (file, text) && loadPresetFile (file);
                  } },
                { "cabinet package", Kind::package, "<Cab Version=\"2\" Hauteur=\"120\"><CabDsc>Warm</CabDsc></Cab>",
                  [this] (const std::string& text)
                  {
                      // A package is compressed on disk, so the text is packed first; otherwise it
                      // would be refused before its XML was looked at.
                      const auto file = chosen().getChildFile ("Hostile.infocab");
                      bool checksum = false;
                      return writeChosen (file, compressed (text)) && unpackCabinetPackage (file, true, checksum, {});
                  } },
                { "update list reply", Kind::serviceReply, updateList, [this] (const std::string& text)
                  {
                      {
                          // The item of an earlier reading is cleared, or its newerAvailable would
                          // make a refused list look read. The inner block releases the lock
                          // before the thread starts.
                          const juce::ScopedLock sl (updates.itemLock);
                          updates.programItem = {};
                      }

                      if (! writeChosen (webRoot().getChildFile ("update.xml"), text))
                          return false;

                      // The check is requested before the thread starts, and the state is looked
                      // at only after the thread has ended.
                      updates.requestSoftwareCheck();
                      updates.start();

                      // A thread still busy after 30 seconds counts as not read.
                      if (! updates.waitForThreadToExit (30000))
                          return false;

                      // Runs the message loop for 20 milliseconds, so that messages the thread
                      // posted can be delivered before the state is read.
                      juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
                      // The plain list has to lead to newerAvailable; any other state means that
                      // the list was not taken in.
                      return updates.getProgramItem().state.load() == DownloadItem::newerAvailable;
                  } },
                { "store list reply", Kind::serviceReply,
                  TestDataDir::fixture ("web/api/lic.xml").loadFileAsString().toStdString(), [this] (const std::string& text)
                  {
                      standIn->setApiReply ("lic", juce::String::fromUTF8 (text.data(), (int) text.size()));
                      // Only a null list counts as refused.
                      return StoreCatalogue::requestStoreList ("Err 640", "Err 641") != nullptr;
                  } },
                { "configuration", Kind::configuration, "<Duzude Version=\"2\"><UpdateAlert value=\"0\"/></Duzude>",
                  [this] (const std::string& text)
                  {
                      const auto config = controller().getConfigFile();
                      const auto aside = config.withFileExtension (".cfg.bad");
                      // The file set aside is the sign of a refusal, so one left by an earlier
                      // document has to go first.
                      aside.deleteFile();
                      // The comma makes loadConfig run before the look for the file set aside; if
                      // the write fails, neither happens and the result is false.
                      return writeChosen (config, text) && (controller().loadConfig(), ! aside.exists());
                  } },
                { "account", Kind::account, "<UsersInfo/>", [this] (const std::string& text)
                  {
                      auto& store = *UserStore::getInstance();
                      // The store's folder may not exist yet, and the write below needs it.
                      store.getStoreFile().getParentDirectory().createDirectory();
                      // Every result but fileUnreadable counts as read, so the account file
                      // without any user passes.
                      return writeChosen (store.getStoreFile(), text) && store.openXfgs() != UserStore::fileUnreadable;
                  } },
            };
        }

        DownloadUpdateThread updates;
    };
}

// Sends each document both to the parser and through the program's own reading, and expects the
// same verdict from the two. The plain document is read before and after, so a refusal can be put
// down to the change and not to a broken way in.
TEST_F (HostileXmlTest, EveryWayInRefusesHostileXmlWithItsReasonAndLivesOn)
{
    struct Case
    {
        const char* label;
        // Takes the entry point because most cases alter its own plain document; the two nesting
        // cases ignore it.
        std::function<std::string (const EntryPoint&)> document;
        // The verdict expected from the parser and from the program alike.
        bool read;
    };

    // The entity holds a reference to itself, so expanding it would never end: "x&e;" becomes
    // "xx&e;", then "xxx&e;".
    const std::string selfReference = "<!DOCTYPE root [<!ENTITY e \"x&e;\">]>";
    // Each level repeats the one below ten times, so l9 stands for 10 to the ninth copies of
    // "lol": about three gigabytes from less than a thousand characters.
    const std::string laughs = "<!DOCTYPE root [<!ENTITY l \"lol\">"
                               "<!ENTITY l1 \"&l;&l;&l;&l;&l;&l;&l;&l;&l;&l;\"><!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">"
                               "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\"><!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\">"
                               "<!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\"><!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\">"
                               "<!ENTITY l7 \"&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;\"><!ENTITY l8 \"&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;\">"
                               "<!ENTITY l9 \"&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;\">]>";

    // To an XML parser "<!--><b>-->" is one whole comment, so the document type behind it counts.
    // A reading that ended the comment at "<!-->" would take <b> for the root and never look
    // further. The closed nesting takes 36,000 * 3 + 36,000 * 4 = 252,000 bytes, below the
    // preset's 262,144, so its depth is what gets it refused.
    const Case cases[] = {
        // A comment that the old check closed at its own start, then a self-referring entity.
        { "a comment opened as <!-->", [&] (const EntryPoint& e) { return withPrologue (e.document, "<!--><b>-->" + selfReference, "self=\"&e;\""); }, false },
        { "a comment opened as <!--->", [&] (const EntryPoint& e) { return withPrologue (e.document, "<!---><b>-->" + selfReference, "self=\"&e;\""); }, false },
        { "an instruction opened as <?>", [&] (const EntryPoint& e) { return withPrologue (e.document, "<?><b>?>" + selfReference, "self=\"&e;\""); }, false },
        // 40,000 open elements; 36,000 closed ones stay under the preset's size.
        { "40,000 elements never closed", [] (const EntryPoint&) { return repeated ("<a>", 40000); }, false },
        { "36,000 elements nested and closed", [] (const EntryPoint&) { return repeated ("<a>", 36000) + repeated ("</a>", 36000); }, false },
        { "a billion laughs", [&] (const EntryPoint& e) { return withPrologue (e.document, laughs, "laughs=\"&l9;\""); }, false },
        { "an external entity", [] (const EntryPoint& e)
          { return withPrologue (e.document, "<!DOCTYPE root [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>", "x=\"&x;\""); }, false },
        { "an external document type", [] (const EntryPoint& e)
          { return withPrologue (e.document, "<!DOCTYPE root SYSTEM \"file:///etc/passwd\">"); }, false },
        // Inside a real comment a document type is only text: the document reads.
        { "a document type inside a real comment", [&] (const EntryPoint& e)
          { return withPrologue (e.document, "<!-- " + selfReference + " <?x?> -->"); }, true },
    };

    for (const auto& entry : entryPoints())
    {
        // Stops the test if the plain document fails, since the refusals after it would then prove
        // nothing.
        ASSERT_TRUE (entry.reads (entry.document)) << entry.label << ": its plain document";

        for (const auto& c : cases)
        {
            const auto label = std::string (entry.label) + ", " + c.label;
            SCOPED_TRACE (label);
            const auto document = c.document (entry);

            juce::String reason;
            // The direct call gives the reason, which the entry's own reading does not return.
            const auto parsed = XmlInput::parse (document.data(), document.size(), entry.kind, &reason);
            EXPECT_EQ (parsed != nullptr, c.read) << reason;
            // A reason has to be there exactly when the document is refused, and stay empty when
            // it reads.
            EXPECT_EQ (reason.isNotEmpty(), ! c.read) << reason;

            // The same document now goes the program's own way in, with the label passed along to
            // name the case.
            EXPECT_EQ (withinBound<bool> (label, [&] { return entry.reads (document); }), c.read);
        }

        // Still reading after all of them.
        EXPECT_TRUE (entry.reads (entry.document)) << entry.label;
    }
}

// Pairs each malformed or oversized document with the start of the reason expected for it, then
// checks that documents exactly at the limits still read.
TEST_F (HostileXmlTest, ReasonsNameWhatIsRefused)
{
    struct Case
    {
        std::string document;
        const char* reason;
    };

    // The limits are passed by one: the attribute loop runs up to and including maxAttributes, and
    // the blank document is 262,145 bytes long. The attributes have different names because a
    // repeated name is an error of its own. The blank document has no root either, so its case
    // also shows that the size is reported first.
    const Case cases[] = {
        { "<!--><b>--><!DOCTYPE veldmark [<!ENTITY e \"x&e;\">]><veldmark self=\"&e;\"/>", "a document type" },
        { repeated ("<a>", XmlInput::maxDepth + 1), "elements nested deeper than 256" },
        { "<a " + [] { std::string a; for (int i = 0; i <= XmlInput::maxAttributes; ++i) a += "a" + std::to_string (i) + "=\"\" "; return a; }() + "/>",
          "an element with more than 256 attributes" },
        { "<a>&undeclared;</a>", "undefined entity" },
        { std::string ("<a>\xff</a>"), "not UTF-8" },
        { "<a><b></a>", "mismatched tag" },
        { "<a><?p?>x</a>", "a processing instruction inside the document" },
        { repeated (" ", (int) XmlInput::maxBytes (Kind::preset) + 1), "larger than 262144 bytes" },
    };

    for (const auto& c : cases)
    {
        // Declared anew for each case, so a reason from the one before cannot satisfy the check.
        juce::String reason;
        EXPECT_EQ (XmlInput::parse (c.document.data(), c.document.size(), Kind::preset, &reason), nullptr) << c.reason;
        // Only the start is compared, which leaves room for details after it.
        EXPECT_TRUE (reason.startsWith (c.reason)) << reason;
    }

    // Nesting up to the bound and attributes up to theirs still read.
    const auto deepest = repeated ("<a>", XmlInput::maxDepth) + repeated ("</a>", XmlInput::maxDepth);
    // With the case of one attribute more above, this pins the limit from both sides: exactly
    // maxAttributes are written, again with different names.
    std::string widest = "<a";

    for (int i = 0; i < XmlInput::maxAttributes; ++i)
        widest += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

    widest += "/>";

    for (const auto& document : { deepest, widest })
    {
        juce::String reason;
        EXPECT_NE (XmlInput::parse (document.data(), document.size(), Kind::preset, &reason), nullptr) << reason;
        EXPECT_TRUE (reason.isEmpty());
    }
}

// Compares what the parser delivers with the characters the document stands for, including
// references that XML 1.0 itself does not allow.
TEST_F (HostileXmlTest, TextAndAttributesReadAsTheyAreWritten)
{
    // Character references, line breaks, text split by comments and CDATA, white space
    // between elements, a byte-order mark and a declaration after white space.
    const std::string document = "\xef\xbb\xbf  \n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<root a=\"x&#10;y&amp;&lt;&#233;&#x1F600;\" b='q\"'>\n"
                                 "  <t>one<!-- c -->two<![CDATA[<three>]]></t>\n  <e/>\n</root>trailing, never read <";
    juce::String reason;
    // Reading has to end with the root: the text after it, with its lone "<", would make the
    // document malformed if it were parsed.
    const auto root = XmlInput::parse (document.data(), document.size(), Kind::preset, &reason);
    ASSERT_NE (root, nullptr) << reason;
    // The line break is written as a reference because a bare one in an attribute is turned into a
    // space. The references 233 and 1F600 come out as the UTF-8 bytes c3 a9 and f0 9f 98 80.
    EXPECT_EQ (root->getStringAttribute ("a"), juce::String (juce::CharPointer_UTF8 ("x\ny&<\xc3\xa9\xf0\x9f\x98\x80")));
    EXPECT_EQ (root->getStringAttribute ("b"), "q\"");
    // If the white space were kept as text there would be five children: three pieces of it around
    // the two elements.
    EXPECT_EQ (root->getNumChildElements(), 2) << "white space between elements is no text";
    // The comment vanishes without splitting the text, and the brackets inside CDATA stay plain
    // characters.
    EXPECT_EQ (root->getChildByName ("t")->getAllSubText(), "onetwo<three>");
    EXPECT_EQ (root->getChildElement (1)->getTagName(), "e");

    // Control characters as the library writes them, in decimal and hexadecimal; in a document
    // without them, a private-use character as itself.
    const std::string controls = "<c a=\"&#1;&#x1f;&#9;\">&#8;</c>";
    // References to the characters 1, 1f and 8 are malformed in XML 1.0, yet they have to read
    // here because the library writes them; the tab is allowed anyway.
    const auto read = XmlInput::parse (controls.data(), controls.size(), Kind::preset, &reason);
    ASSERT_NE (read, nullptr) << reason;
    EXPECT_EQ (read->getStringAttribute ("a"), juce::String ("\x01\x1f\t"));
    EXPECT_EQ (read->getAllSubText(), juce::String ("\x08"));

    const std::string privateUse = "<c>&#983041;</c>";
    const auto plain = XmlInput::parse (privateUse.data(), privateUse.size(), Kind::preset, &reason);
    ASSERT_NE (plain, nullptr) << reason;
    // 983041 is f0001 in hexadecimal, the second code point of a private-use plane.
    EXPECT_EQ (plain->getAllSubText(), juce::String::charToString (0xf0001));
}

// Sends awkward names and real packages through the program's own writers and then its readers, so
// that the strict parsing never refuses the program's own files.
TEST_F (HostileXmlTest, WhatTheProgramWritesItReadsBack)
{
    // A preset with a name in entities, control characters among them (a unit's name may
    // hold any byte), the configuration and an account file.
    juce::String name;

    // Each round adds eight characters that need escaping or take more than one byte, 2,400 in
    // all.
    for (int i = 0; i < 300; ++i)
        name << juce::String (juce::CharPointer_UTF8 ("\xc3\xa9<&\"\n\t\x01\x1f"));

    PresetData preset;
    preset.initHeader (false);
    preset.setCabinetName (name);
    const auto presetFile = chosen().getChildFile ("written.cvn");
    ASSERT_TRUE (preset.writeXml (presetFile));
    PresetData read;
    ASSERT_EQ (read.readFile (presetFile), 0);
    // Compares the whole name, so a single control character lost or changed on the way fails.
    EXPECT_EQ (read.getCabinetName(), name);

    controller().saveConfig();
    juce::String reason;
    // Only acceptance by the parser is checked here, not the values in the configuration.
    EXPECT_NE (XmlInput::parseFile (controller().getConfigFile(), Kind::configuration, &reason), nullptr) << reason;

    auto& store = *UserStore::getInstance();
    store.getStoreFile().getParentDirectory().createDirectory();
    // The awkward name goes into the account's list as well, so the account file has to escape the
    // same characters.
    const UserAccount account { 7, "user@example.com", "scrambled", { name, "two" } };
    ASSERT_EQ (store.saveUser (account), UserStore::saved);
    EXPECT_NE (XmlInput::parseFile (store.getStoreFile(), Kind::account, &reason), nullptr) << reason;
    // Goes beyond parsing: the store has to find the account again by the two texts it was saved
    // with.
    EXPECT_EQ (store.selectUser ("user@example.com", "scrambled"), UserStore::userSelected);

    // Every test package, unpacked as the collection and as the catalogue do, then read back.
    const auto sources = webRoot().getChildFile ("veldmark_data").findChildFiles (juce::File::findFiles, true, "*.vkcab;*.infocab");
    // Without a minimum, an empty folder would let the loop below pass with nothing checked.
    ASSERT_GE (sources.size(), 6);

    for (const auto& source : sources)
    {
        for (const bool informationOnly : { false, true })
        {
            SCOPED_TRACE ((source.getFileName() + (informationOnly ? ", information only" : "")).toStdString());
            // Each mode has its own folder, so a file written by one cannot stand in for a missing
            // result of the other.
            const auto folder = chosen().getChildFile (informationOnly ? "info" : "all");
            folder.createDirectory();
            // Unpacking changes files, so it works on a copy and the sources stay as they are for
            // the second mode.
            const auto copy = folder.getChildFile (source.getFileNameWithoutExtension() + (informationOnly ? ".infocab" : ".vkcab"));
            ASSERT_TRUE (source.copyFileTo (copy));

            bool checksum = false;
            juce::String unpackReason;
            ASSERT_TRUE (unpackCabinetPackage (copy, informationOnly, checksum, {}, &unpackReason)) << unpackReason;

            // In full mode this is the copy itself; with information only, the copy ends in
            // .infocab and the result is expected beside it under this name.
            const auto written = copy.withFileExtension (".vkcab");
            ASSERT_TRUE (written.existsAsFile()) << "the cabinet's information is kept";
            EXPECT_NE (CabinetPackage::parseFile (written), nullptr);

            // Once unpacked it holds no pictures: a second unpacking leaves it as it is.
            ASSERT_TRUE (unpackCabinetPackage (written, informationOnly, checksum, {}, &unpackReason)) << unpackReason;
            // Parsed once more, because the second unpacking must not have spoiled the file.
            EXPECT_NE (CabinetPackage::parseFile (written), nullptr);
        }
    }
}
