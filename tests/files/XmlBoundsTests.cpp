// XML from outside is read only within what its kind can hold: each kind through the
// program's own reader, a document past its size or its distinct names and a document type
// that declares entities are refused in time, and what lies within the bounds still reads,
// attributes dense with character entities among it.
#include "support/ControllerFixture.h"
#include "support/StandInServer.h"
#include "support/WithinBound.h"

#include "device/UserStore.h"
#include "files/CabinetPackage.h"
#include "files/PresetData.h"
#include "files/XmlInput.h"
#include "support/XmlDocuments.h"
#include "web/WebRequest.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
    using Kind = XmlInput::Kind;

    /** The document grown to exactly size bytes by white space before its root. */
    std::string paddedTo (const std::string& document, size_t size)
    {
        auto padded = document;
        padded.insert (rootStart (document), std::string (size - document.size(), ' '));
        return padded;
    }

    /** The document with one more attribute on its root: count times the entity. */
    std::string withEntityAttribute (const std::string& document, size_t count, const std::string& entity = "&#48;")
    {
        const auto start = rootStart (document);
        const auto nameEnd = document.find_first_of (" />", start + 1);
        std::string attribute = " entities=\"";
        attribute.reserve (count * entity.size() + 16);

        for (size_t i = 0; i < count; ++i)
            attribute += entity;

        return document.substr (0, nameEnd) + attribute + "\"" + document.substr (nameEnd);
    }

    /** An entity of the document type declared in terms of itself, used in an attribute. */
    std::string withSelfReference (const std::string& document)
    {
        const auto start = rootStart (document);
        const auto nameEnd = document.find_first_of (" />", start + 1);
        return document.substr (0, start) + "<!DOCTYPE root [<!ENTITY e \"x&e;\">]>"
               + document.substr (start, nameEnd - start) + " self=\"&e;\"" + document.substr (nameEnd);
    }

    /** Empty elements each named anew, that bring count names in all to a root named "r": names
        of elements and of attributes by turns, both of which the library keeps in its pool. */
    std::string distinctNames (int count)
    {
        std::string names;

        for (int i = 1; i < count; ++i)
            names += (i % 2 == 0 ? "<e" + std::to_string (i) : "<r n" + std::to_string (i) + "=\"\"") + "/>";

        return names;
    }

    /** The document with the children last in its root. */
    std::string withChildren (const std::string& document, const std::string& children)
    {
        const auto start = rootStart (document);
        const auto nameEnd = document.find_first_of (" />", start + 1);
        const auto tagEnd = document.find ('>', start);

        if (document[tagEnd - 1] != '/')
        {
            const auto close = document.rfind ("</");
            return document.substr (0, close) + children + document.substr (close);
        }

        return document.substr (0, tagEnd - 1) + ">" + children + "</" + document.substr (start + 1, nameEnd - start - 1) + ">"
               + document.substr (tagEnd + 1);
    }

    juce::MemoryBlock compress (const std::string& text)
    {
        juce::MemoryOutputStream compressed;

        {
            juce::GZIPCompressorOutputStream zipper (compressed);
            zipper.write (text.data(), text.size());
        }

        return compressed.getMemoryBlock();
    }

    /** One kind of document: a plain one, and the program's reader of it (true: read). */
    struct Reader
    {
        const char* label;
        Kind kind;
        std::string document;
        std::function<bool (const std::string&)> reads;
    };

    class XmlBoundsTest : public ControllerFixture
    {
    protected:
        void TearDown() override
        {
            web.stop();
            UserStore::deleteInstance();
            ControllerFixture::TearDown();
        }

        std::vector<Reader> readers()
        {
            PresetData preset;
            preset.initHeader (false);

            return {
                { "preset", Kind::preset, preset.toXmlText().toStdString(), [this] (const std::string& text)
                  {
                      const auto file = inputs().getChildFile ("chosen.cvn");
                      file.replaceWithData (text.data(), text.size());
                      PresetData read;
                      return read.readFile (file) == 0;
                  } },
                { "configuration", Kind::configuration, "<Duzude Version=\"2\"><UpdateAlert value=\"0\"/></Duzude>",
                  [this] (const std::string& text)
                  {
                      auto& controller = *MainTraitement::getInstance();
                      const auto config = controller.getConfigFile();
                      const auto aside = config.withFileExtension (".cfg.bad");
                      aside.deleteFile();
                      config.replaceWithData (text.data(), text.size());
                      controller.loadConfig();
                      return ! aside.exists();
                  } },
                { "account", Kind::account, "<UsersInfo/>", [] (const std::string& text)
                  {
                      auto& store = *UserStore::getInstance();
                      store.getStoreFile().getParentDirectory().createDirectory();
                      store.getStoreFile().replaceWithData (text.data(), text.size());
                      return store.openXfgs() != UserStore::fileUnreadable;
                  } },
                { "service reply", Kind::serviceReply, "<veldmark><products/></veldmark>", [this] (const std::string& text)
                  {
                      inputs().getChildFile ("list.xml").replaceWithData (text.data(), text.size());
                      return WebRequest (web.getBaseUrl() + "list.xml").readXml() != nullptr;
                  } },
                { "package", Kind::package, "<CabInfo Version=\"2\" Hauteur=\"120\"/>", [] (const std::string& text)
                  {
                      const auto package = compress (text);
                      CabinetPackage::ParseStatus status;
                      return CabinetPackage::parse (package.getData(), package.getSize(), status) != nullptr;
                  } },
            };
        }

        /** The documents the user chose and the service's folder. */
        juce::File inputs() const { return dataDir.getFolder().getChildFile ("inputs"); }

        StandInServer web;
    };
}

TEST_F (XmlBoundsTest, EachKindRefusesWhatItCannotHoldAndReadsWhatItCan)
{
    buildController();
    ASSERT_TRUE (inputs().createDirectory());
    ASSERT_TRUE (web.start (inputs()));

    struct Case
    {
        const char* label;
        std::function<std::string (const Reader&)> document;
        bool read;
    };

    const std::string wideEntity = "&#128512;";
    const Case cases[] = {
        { "plain", [] (const Reader& r) { return r.document; }, true },
        { "at its size", [] (const Reader& r) { return paddedTo (r.document, XmlInput::maxBytes (r.kind)); }, true },
        { "a byte past its size", [] (const Reader& r) { return paddedTo (r.document, XmlInput::maxBytes (r.kind) + 1); }, false },
        { "an attribute of ten thousand entities", [] (const Reader& r) { return withEntityAttribute (r.document, 10000); }, true },
        // Work that grew with the square of the value's length once took many seconds here.
        { "as many entities as it holds, up to 4 MB", [=] (const Reader& r)
          {
              const auto size = std::min (XmlInput::maxBytes (r.kind), XmlInput::maxBytes (Kind::serviceReply));
              return withEntityAttribute (r.document, (size - r.document.size() - 16) / wideEntity.size(), wideEntity);
          },
          true },
        // Declared in terms of itself, it expands without end.
        { "an entity declared in terms of itself", [] (const Reader& r) { return withSelfReference (r.document); }, false },
        // Each new name once cost a move of every name the process held: 100,000 took minutes.
        { "more distinct names than it holds", [] (const Reader& r) { return withChildren (r.document, distinctNames (XmlInput::maxNames + 1)); },
          false },
    };

    for (const auto& reader : readers())
    {
        for (const auto& c : cases)
        {
            const auto label = std::string (reader.label) + ", " + c.label;
            SCOPED_TRACE (label);
            const auto document = c.document (reader);
            const auto before = pathsBelow (dataDir.getFolder());
            const auto read = withinBound<bool> (label, [&] { return reader.reads (document); });
            EXPECT_EQ (read, c.read);

            // What a reader may write: its own file and, refused, that file kept aside beside it.
            for (const auto& path : pathsBelow (dataDir.getFolder()))
                if (before.count (path) == 0 && ! juce::File (path).isAChildOf (programFolder())
                    && ! juce::File (path).isAChildOf (inputs()))
                    ADD_FAILURE() << "written: " << path;
        }
    }
}

TEST_F (XmlBoundsTest, NamesTheProgramWritesInEntitiesReadBack)
{
    // The library writes every character outside ASCII as an entity: a long name of them is
    // an attribute dense with entities that the program itself made.
    juce::String name;

    for (int i = 0; i < 1000; ++i)
        name << juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xe4\xb8\xad"));

    PresetData preset;
    preset.initHeader (false);
    preset.setCabinetName (name);
    const auto file = dataDir.getFolder().getChildFile ("long name.cvn");
    ASSERT_TRUE (preset.writeXml (file));
    ASSERT_GT (file.loadFileAsString().length(), 10000);

    PresetData read;
    ASSERT_EQ (read.readFile (file), 0);
    EXPECT_EQ (read.getCabinetName(), name);
}

TEST_F (XmlBoundsTest, ADocumentBuildsAtMostItsElementsAttributesAndNames)
{
    // A root and empty elements in it, count in all.
    const auto emptyElements = [] (int count) { return "<r>" + repeated ("<a/>", count - 1) + "</r>"; };

    // Elements of as many attributes as one may carry, count attributes in all.
    const auto attributes = [] (int count)
    {
        std::string full = "<e";

        for (int i = 0; i < XmlInput::maxAttributes; ++i)
            full += " a" + std::to_string (i) + "=\"\"";

        const auto rest = count % XmlInput::maxAttributes;
        return "<r>" + repeated (full + "/>", count / XmlInput::maxAttributes) + full.substr (0, full.find (" a" + std::to_string (rest) + "="))
               + "/></r>";
    };

    struct Case
    {
        const char* label;
        std::string document;
        const char* reason;
    };

    const auto elements = "more than " + std::to_string (XmlInput::maxElements) + " elements";
    const auto attributesInAll = "more than " + std::to_string (XmlInput::maxAttributesInAll) + " attributes";
    const auto names = "more than " + std::to_string (XmlInput::maxNames) + " distinct names";

    const Case cases[] = {
        { "as many elements as a document holds", emptyElements (XmlInput::maxElements), "" },
        { "one element more", emptyElements (XmlInput::maxElements + 1), elements.c_str() },
        // The library makes text an element of its own.
        { "text counted as elements", "<r>" + repeated ("<c>1</c>", XmlInput::maxElements / 2) + "</r>", elements.c_str() },
        { "white space between elements, which is no text", "<r>" + repeated ("\n  <a/>", XmlInput::maxElements - 1) + "\n</r>", "" },
        { "as many attributes as a document holds", attributes (XmlInput::maxAttributesInAll), "" },
        { "one attribute more", attributes (XmlInput::maxAttributesInAll + 1), attributesInAll.c_str() },
        // Names of elements and of attributes share one count.
        { "as many distinct names as a document holds", "<r>" + distinctNames (XmlInput::maxNames) + "</r>", "" },
        { "one name more, on an element", "<r>" + distinctNames (XmlInput::maxNames + 1) + "</r>", names.c_str() },
        { "one name more, on an attribute", "<r>" + distinctNames (XmlInput::maxNames) + "<r z=\"\"/></r>", names.c_str() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::String reason;
        const auto root = XmlInput::parse (c.document.data(), c.document.size(), Kind::package, &reason);
        EXPECT_EQ (root != nullptr, *c.reason == 0) << reason;
        EXPECT_EQ (reason, juce::String (c.reason));
    }

    const auto reasonPastTheBound = juce::String (elements);

    // A small package that inflates to its kind's size in empty elements: refused before the
    // tree holds them all, by the reader and by the package reader.
    const auto flood = emptyElements ((int) (XmlInput::maxBytes (Kind::package) / 4) - 2);
    ASSERT_LE (flood.size(), XmlInput::maxBytes (Kind::package));
    juce::String reason;
    EXPECT_EQ (XmlInput::parse (flood.data(), flood.size(), Kind::package, &reason), nullptr);
    EXPECT_EQ (reason, reasonPastTheBound);

    const auto package = compress (flood);
    ASSERT_LT (package.getSize(), (size_t) 100 * 1024);
    CabinetPackage::ParseStatus status;
    EXPECT_EQ (CabinetPackage::parse (package.getData(), package.getSize(), status), nullptr);
}

// The address space is limited in a process of its own. A sanitizer's allocator reserves its
// space at the start and ends the process itself when an allocation fails.
#if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
TEST_F (XmlBoundsTest, AReadThatRunsOutOfMemoryEndsWithItsReason)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // One control by reference in a long value and a long text: the reader holds each several
    // times over on the way, in its own buffers, expat's and the tree's.
    auto value = std::string ((size_t) 2 * 1024 * 1024, 'v');
    value.replace (value.size() / 2, 4, "&#1;");
    const auto document = "<r a=\"" + value + "\">" + value + "</r>";

    // In the process of its own: exits 0 when every read short of memory said so and one read.
    const auto readWithLessMemory = [&document]
    {
        const auto megabyte = (rlim_t) 1024 * 1024;
        long pages = 0;

        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld", &pages) != 1)
                pages = 0;

            std::fclose (statm);
        }

        rlimit unlimited {};
        getrlimit (RLIMIT_AS, &unlimited);
        const auto held = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE);
        int outOfMemory = 0;
        bool read = false;

        // From what the process holds now, a megabyte more each time, until it reads.
        for (auto room = megabyte; pages > 0 && ! read && room < 1024 * megabyte; room += megabyte)
        {
            const rlimit limited { held + room, unlimited.rlim_max };
            setrlimit (RLIMIT_AS, &limited);
            juce::String reason;
            read = XmlInput::parse (document.data(), document.size(), Kind::package, &reason) != nullptr;
            setrlimit (RLIMIT_AS, &unlimited);

            if (! read && reason != "not enough memory to read the document")
            {
                std::fprintf (stderr, "refused as \"%s\"\n", reason.toRawUTF8());
                std::exit (1);
            }

            outOfMemory += read ? 0 : 1;
        }

        std::fprintf (stderr, "out of memory %d times, then %s\n", outOfMemory, read ? "read" : "never read");
        std::exit (read && outOfMemory > 0 ? 0 : 1);
    };

    EXPECT_EXIT (readWithLessMemory(), ::testing::ExitedWithCode (0), "");
}
#endif
