// Whatever characters a unit's names, a chosen folder or a typed search bring, the program's
// files read back exactly what was written: the library writes every character outside ASCII
// as a character reference, among them references that XML itself refuses (controls, U+FFFE,
// U+FFFF, surrogates). Text in CDATA sections, comments and instructions is read as written.
#include "support/ControllerFixture.h"

#include "device/BrowserSettings.h"
#include "device/UserStore.h"
#include "files/CabinetPackage.h"
#include "files/PresetData.h"
#include "files/XmlInput.h"
#include "files/XmlOutput.h"

#include <functional>
#include <string>

namespace
{
    // Joins the values one code point at a time, so a case can hold what a string literal cannot
    // spell as a universal character name, such as the surrogate 0xd800.
    juce::String characters (std::initializer_list<juce::juce_wchar> list)
    {
        juce::String text;

        for (auto c : list)
            text += juce::String::charToString (c);

        return text;
    }

    /** One of the program's files: the text stored in it, and the text it reads back. */
    struct Way
    {
        const char* label;
        // Gives back the text read, or a message in brackets naming the step that failed. Because
        // the test compares the result with the input, a failed step turns up as an ordinary
        // mismatch that carries its own reason.
        std::function<juce::String (const juce::String&)> writtenAndRead;
    };

    class XmlCharactersTest : public ControllerFixture
    {
    protected:
        void TearDown() override
        {
            // The account way reaches this singleton through getInstance(). It goes before the
            // base fixture is taken down, so the next test does not begin with the account data of
            // this one.
            UserStore::deleteInstance();
            ControllerFixture::TearDown();
        }

        juce::File folder() const { return dataDir.getFolder().getChildFile ("written"); }

        // The first two ways capture this for folder() and buildController(), so the list must not
        // outlive the fixture.
        std::vector<Way> ways()
        {
            return {
                // The cabinet's name as the unit reported it.
                { "preset", [this] (const juce::String& text)
                  {
                      PresetData preset;
                      preset.initHeader (false);
                      preset.setCabinetName (text);
                      const auto file = folder().getChildFile ("written.cvn");
                      // A second object does the reading, so the name returned cannot be the one
                      // still in memory. The && keeps readFile from running on a file that was not
                      // written; a result of 0 counts as read.
                      PresetData read;
                      return preset.writeXml (file) && read.readFile (file) == 0 ? read.getCabinetName() : juce::String ("(unread)");
                  } },
                // A preset folder chosen by the user, read at the next start.
                { "configuration", [this] (const juce::String& text)
                  {
                      // The text becomes the tail of a directory name, so it must not contain a
                      // slash, which would make a deeper path. The fixed prefix marks where the
                      // tail starts when it is cut out again below: "Presets Cab" gives "Cab".
                      const auto chosen = folder().getChildFile ("Presets " + text);

                      if (! chosen.createDirectory())
                          return juce::String ("(no such folder)");

                      buildController().applyPresetFolder (chosen);
                      const auto& read = buildController();
                      return read.mPresetFolder.getParentDirectory() == folder()
                                 ? read.mPresetFolder.getFileName().fromFirstOccurrenceOf ("Presets ", false, false)
                                 : juce::String ("(not read: ") + read.mPresetFolder.getFullPathName() + ")";
                  } },
                // A favourite cabinet named by the unit and a typed search, kept with the account.
                { "account", [] (const juce::String& text)
                  {
                      auto& store = *UserStore::getInstance();
                      store.getStoreFile().getParentDirectory().createDirectory();
                      CabinetInfo favourite;
                      favourite.name = text;
                      favourite.type = 0;
                      favourite.bank = 3;
                      // Both values sit in BrowserSettings, from where saveUser takes them. They
                      // are emptied after the save, so that what is compared later has to come
                      // from selectUser.
                      BrowserSettings::setFavourites ({ favourite });
                      BrowserSettings::setSearchText (text);

                      if (store.saveUser ({ 7, "user@example.com", "scrambled", {} }) != UserStore::saved)
                          return juce::String ("(not saved)");

                      BrowserSettings::setFavourites ({});
                      BrowserSettings::setSearchText ({});

                      if (store.selectUser ("user@example.com", "scrambled") != UserStore::userSelected)
                          return juce::String ("(not read)");

                      const auto favourites = BrowserSettings::getFavourites();

                      if (BrowserSettings::getSearchText() != text)
                          return "(search read as " + BrowserSettings::getSearchText() + ")";

                      return favourites.size() == 1 ? favourites.getReference (0).name : juce::String ("(favourites lost)");
                  } },
                // A package's description is text, not an attribute: XML reads a carriage return
                // written in text as it is as a line feed.
                { "cabinet package", [] (const juce::String& text)
                  {
                      juce::XmlElement cabinet ("Cab");
                      // The same text goes in as an attribute and as element text, since XML
                      // treats the two differently: a raw line feed survives in text, but a reader
                      // turns it into a space in an attribute.
                      cabinet.setAttribute ("Studio", text);
                      cabinet.createNewChildElement ("CabDsc")->addTextElement (text);
                      const auto package = CabinetPackage::compress (cabinet);
                      CabinetPackage::ParseStatus status;
                      const auto read = CabinetPackage::parse (package.getData(), package.getSize(), status);

                      if (read == nullptr || read->getChildByName ("CabDsc") == nullptr)
                          return juce::String ("(unread)");

                      if (read->getStringAttribute ("Studio") != text)
                          return "(attribute read as " + read->getStringAttribute ("Studio") + ")";

                      return read->getChildByName ("CabDsc")->getAllSubText();
                  } },
            };
        }
    };
}

TEST_F (XmlCharactersTest, EveryCharacterTheProgramWritesReadsBack)
{
    ASSERT_TRUE (folder().createDirectory());

    juce::String controls;

    // Starts at 1 because a zero would end the string. The 31 characters up to 0x1f include tab,
    // line feed and carriage return, the three that XML 1.0 does accept.
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        controls += juce::String::charToString (c);

    struct Case
    {
        const char* label;
        juce::String text;
    };

    // Private-use and last-plane characters stand directly beside controls, so a reader that
    // carried refused references as such characters would mix the two up here. The text that looks
    // like markup must come back literally, with its one real control still at the end.
    const Case cases[] = {
        { "a name with U+FFFE", "Cab" + characters ({ 0xfffe }) },
        { "a name with U+FFFF", "Cab" + characters ({ 0xffff }) },
        { "private-use characters beside controls", characters ({ 0xf0001, 1, 'x', 0xf001f, 0x1f, 0xf0000 }) },
        { "every control, tab and line ends among them", "a" + controls + "z" },
        { "surrogates, as a name that is not UTF-8 may bring", characters ({ 'a', 0xd800, 0xdfff, 'b' }) },
        { "the last characters of the last plane beside a control", characters ({ 0x10fffd, '1', ';', 0x10fffd, 0x10fffd, 2, 0x10ffff }) },
        { "what only looks like references and markup", "&#1; &#x1f; <![CDATA[ <!-- " + characters ({ 3 }) },
        { "line ends of every kind", "a\rb\r\nc\nd\r\re\n\r" },
    };

    for (const auto& way : ways())
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (way.label) + ", " + c.label);
            EXPECT_EQ (way.writtenAndRead (c.text).toStdString(), c.text.toStdString());
        }
    }
}

TEST_F (XmlCharactersTest, SectionsCommentsAndInstructionsReadAsWritten)
{
    const std::string lastPrivateUse = "\xf4\x8f\xbf\xbd";

    struct Case
    {
        const char* label;
        std::string document;
        const char* attribute;
        std::string text;
    };

    // In the second row the attribute's reference becomes 0x01 and those around the section become
    // 0x02 and 0x04, while &#3; inside the section stays four plain characters. The bytes in
    // lastPrivateUse are U+10FFFD, which the last row also writes as the decimal reference
    // 1114109.
    const Case cases[] = {
        { "a reference in a section", "<r><![CDATA[x&#1;y]]></r>", "", "x&#1;y" },
        { "a section beside references", "<r a=\"&#1;\">p&#2;<![CDATA[&#3;" + lastPrivateUse + "1;]]>q" + lastPrivateUse + "&#4;</r>", "\x01",
          "p\x02&#3;" + lastPrivateUse + "1;q" + lastPrivateUse + "\x04" },
        { "references in an instruction and a comment before the root", "<?p &#1;?><!-- &#2; --><r a=\"&#x1F;\">x</r>", "\x1f", "x" },
        { "a comment between references", "<r>&#1;<!-- &#2; ]]> -->&#3;</r>", "", "\x01\x03" },
        { "a section that ends where another opens", "<r>&#5;<![CDATA[<!--]]>&#6;<![CDATA[-->]]></r>", "", "\x05<!--\x06-->" },
        { "the private-use characters as themselves in a document without controls",
          "<r a=\"&#983041;\">" + lastPrivateUse + "&#1114109;</r>", "\xf3\xb0\x80\x81", lastPrivateUse + lastPrivateUse },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::String reason;
        const auto root = XmlInput::parse (c.document.data(), c.document.size(), XmlInput::Kind::preset, &reason);
        ASSERT_NE (root, nullptr) << reason;
        EXPECT_EQ (root->getStringAttribute ("a").toStdString(), std::string (c.attribute));
        EXPECT_EQ (root->getAllSubText().toStdString(), c.text);
    }
}

TEST_F (XmlCharactersTest, FilesAreWrittenAsTheLibraryWritesThemButForACarriageReturnInText)
{
    // A tree with line ends in attributes and text, some elements long enough to be wrapped.
    juce::XmlElement root ("Cab");
    root.setAttribute ("Studio", "a\r\nb");

    // Eight attributes of 25 characters come to 200, well past the wrap length of 60, so a
    // wrapping format has to break the start tag over several lines.
    for (int i = 0; i < 8; ++i)
        root.setAttribute ("Attribute" + juce::String (i), juce::String::repeatedString ("v", 12));

    auto* description = root.createNewChildElement ("CabDsc");
    description->addTextElement ("first\nsecond");
    description->createNewChildElement ("b")->setAttribute ("x", 1);
    root.createNewChildElement ("Empty");

    juce::XmlElement::TextFormat wrapped;
    wrapped.customEncoding = "UTF-8";
    wrapped.lineWrapLength = 60;

    const struct
    {
        const char* label;
        juce::XmlElement::TextFormat format;
    } formats[] = {
        { "the library's own format", {} },
        { "wrapped at 60", wrapped },
        { "on one line", wrapped.singleLine() },
        { "lines ended by LF", [] { juce::XmlElement::TextFormat f; f.newLineChars = "\n"; return f; }() },
    };

    for (const auto& f : formats)
    {
        SCOPED_TRACE (f.label);
        // No text node holds a carriage return yet, just the Studio attribute does, so the output
        // must equal the library's character for character.
        EXPECT_EQ (XmlOutput::toText (root, f.format), root.toString (f.format));

        // Works on a copy, so that root still yields the library's output from which the
        // expectation is built. The text node was added before the b element and is therefore the
        // first child. Both carriage returns must come out as &#13; while the line feed between
        // the words stays as it is, in all four formats.
        auto withReturn = root;
        withReturn.getChildByName ("CabDsc")->getFirstChildElement()->setText ("first\r\nsecond\r");
        EXPECT_EQ (XmlOutput::toText (withReturn, f.format),
                   root.toString (f.format).replace ("first\nsecond", "first&#13;\nsecond&#13;"));
    }
}
