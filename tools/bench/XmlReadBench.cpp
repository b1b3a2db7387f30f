// Prints the XML reader's figures: each document read with one control character written in
// it by reference (as the library writes one) against the same document without it, and the
// ratio, which stays near 1 when reading is linear whatever the text holds; then the time to
// read the most elements a document may hold, and to refuse a package inflated to its size in
// empty elements or in attributes; then service replies of many distinct names against the same
// shape with one name repeated, and what the library's pool of names then costs.
//
// Usage: corvane-xml-bench [runs]   (each figure is the shortest of that many reads, 5 unless given)

#include "files/XmlInput.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    using Kind = XmlInput::Kind;

    /** A document whose one long value, when marked, holds the reference in its middle. */
    struct Document
    {
        const char* label;
        Kind kind;
        std::function<std::string (const std::string& longValue)> make;
        size_t valueLength;
        char filler;
    };

    std::string hexText (size_t length)
    {
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string text (length, '0');

        for (size_t i = 0; i < length; ++i)
            text[i] = digits[(i * 7 + i / 3) % 16];

        return text;
    }

    std::string withReferenceInMiddle (std::string value)
    {
        value.replace (value.size() / 2, 4, "&#1;");
        return value;
    }

    /** The shortest time of reading each document, in seconds (the least disturbed by other
        work on the machine), read in turn so that each meets the memory in the same state;
        negative when one does not read. */
    std::vector<double> secondsToRead (const std::vector<std::string>& documents, Kind kind, int runs, juce::String& reason)
    {
        std::vector<double> shortest (documents.size(), 1.0e9);

        for (int i = 0; i < runs; ++i)
        {
            for (size_t d = 0; d < documents.size(); ++d)
            {
                const auto start = Clock::now();
                const auto root = XmlInput::parse (documents[d].data(), documents[d].size(), kind, &reason);
                shortest[d] = std::min (shortest[d], std::chrono::duration<double> (Clock::now() - start).count());

                if (root == nullptr)
                    return std::vector<double> (documents.size(), -1.0);
            }
        }

        return shortest;
    }

    std::string storeList (const std::string& longName)
    {
        // A store list of the largest reply's size: one product carries the long name.
        std::string text = "<store><taxRate value=\"20\"/><products>";

        for (int i = 0; text.size() < XmlInput::maxBytes (Kind::serviceReply) - 200000; ++i)
            text += "<p name=\"Cabinet " + std::to_string (i) + "\" onSale=\"1\" cabBought=\"0\" infDate=\"2024-05-06\" id=\""
                    + std::to_string (1000 + i) + "\" cabSize=\"4x12\" cabRate=\"3\" rated=\"0\" cabPrice=\"9.99\"/>";

        return text + "<p name=\"" + longName + "\" id=\"1\"/></products></store>";
    }

    /** A root and elements under it, count in all, each element named by name (i) and carrying
        the attribute attribute (i) when that is not empty. */
    std::string named (int count, const std::function<std::string (int)>& name, const std::function<std::string (int)>& attribute)
    {
        std::string text = "<r>";

        for (int i = 1; i < count; ++i)
        {
            text.append ("<").append (name (i));

            if (const auto a = attribute (i); ! a.empty())
                text.append (" ").append (a).append ("=\"\"");

            text.append ("/>");
        }

        return text + "</r>";
    }

    double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

    /** Reads once, and says how long it took and what came of it. */
    void printRead (const char* label, const std::string& document)
    {
        juce::String reason;
        const auto start = Clock::now();
        const auto read = XmlInput::parse (document.data(), document.size(), Kind::serviceReply, &reason) != nullptr;
        const auto seconds = secondsSince (start);
        std::printf ("%-58s %6.2f MB %10.4f s  %s%s\n", label, (double) document.size() / 1e6, seconds, read ? "read" : "refused: ",
                     reason.toRawUTF8());
    }

    void printNames()
    {
        // Each figure is of one read: a name is new to the pool only the first time.
        const auto index = [] (std::string prefix) { return [prefix] (int i) { return prefix + std::to_string (i); }; };
        const auto fixed = [] (const char* text) { return [text] (int) { return std::string (text); }; };
        const auto none = fixed ("");
        const auto count = XmlInput::maxElements;

        std::printf ("\nService replies of %d elements (at most %d distinct names)\n", count, XmlInput::maxNames);
        printRead ("100,000 distinct attribute names, one on each element", named (count, fixed ("e"), index ("a")));
        printRead ("one attribute name repeated", named (count, fixed ("e"), fixed ("a")));
        printRead ("99,999 distinct element names", named (count, index ("e"), none));
        printRead ("one element name repeated", named (count, fixed ("e"), none));
        printRead ("as many distinct names as a document holds, and no more", named (XmlInput::maxNames, index ("f"), none));

        // The pool lets a name go only at a clean-up, which holds its lock over all it has.
        {
            const auto document = named (XmlInput::maxNames, index ("g"), none);
            juce::String reason;
            XmlInput::parse (document.data(), document.size(), Kind::serviceReply, &reason).reset();
        }

        const auto start = Clock::now();
        juce::StringPool::getGlobalPool().garbageCollect();
        std::printf ("the pool's clean-up, with %d dead names: %.4f s\n", XmlInput::maxNames, secondsSince (start));

        // What the bound leaves: documents each bringing as many new names as one may, read
        // one after another before the pool's clean-up comes round.
        const int documents = 20;
        const auto batch = Clock::now();

        for (int d = 0; d < documents; ++d)
        {
            std::string prefix = "h";
            prefix.append (std::to_string (d)).append ("_");
            const auto document = named (XmlInput::maxNames, index (prefix), none);
            juce::String reason;
            XmlInput::parse (document.data(), document.size(), Kind::serviceReply, &reason).reset();
        }

        std::printf ("%d documents of %d new names each, one after another: %.4f s\n", documents, XmlInput::maxNames, secondsSince (batch));
        juce::StringPool::getGlobalPool().garbageCollect();
    }
}

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;

    const Document documents[] = {
        { "1,000,000-character attribute", Kind::package,
          [] (const std::string& value) { return "<r a=\"" + value + "\"/>"; }, 1000000, 'a' },
        { "2.3 MB package, in its impulse data", Kind::package,
          [] (const std::string& value)
          {
              return "<Cab Version=\"2\" Hauteur=\"208\"><CabDsc>A warm cabinet</CabDsc>"
                     "<Rmp Name=\"Rmp Data\" Data=\"" + value + "\"/><mics><m name=\"57\"/></mics></Cab>";
          },
          2300000, 0 },
        { "4 MB store list, in a cabinet's name", Kind::serviceReply, storeList, 100000, 'n' },
    };

    std::printf ("XML reading, shortest of %d reads (seconds)\n", runs);
    std::printf ("%-40s %12s %12s %8s\n", "document", "plain", "one &#1;", "ratio");

    for (const auto& d : documents)
    {
        const auto value = d.filler != 0 ? std::string (d.valueLength, d.filler) : hexText (d.valueLength);
        juce::String reason;
        const auto times = secondsToRead ({ d.make (value), d.make (withReferenceInMiddle (value)) }, d.kind, runs, reason);
        const auto plain = times[0];
        const auto marked = times[1];

        if (plain < 0)
            std::printf ("%-40s not read: %s\n", d.label, reason.toRawUTF8());
        else
            std::printf ("%-40s %12.4f %12.4f %8.2f\n", d.label, plain, marked, marked / plain);
    }

    // Empty elements: as many as a document may hold, then a package's size of them, and of
    // elements that each carry as many attributes as one may.
    std::string largest = "<r>";

    for (int i = 1; i < XmlInput::maxElements; ++i)
        largest += "<a/>";

    juce::String reason;
    std::printf ("\n%d empty elements (the most a document holds): %.4f s\n", XmlInput::maxElements,
                 secondsToRead ({ largest + "</r>" }, Kind::package, runs, reason)[0]);

    std::string widest = "<e";

    for (int i = 0; i < XmlInput::maxAttributes; ++i)
        widest += " a" + std::to_string (i) + "=\"\"";

    for (const auto& [label, element] : { std::pair { "empty elements", std::string ("<a/>") },
                                          std::pair { "elements of 256 attributes", widest + "/>" } })
    {
        std::string flood = "<r>";
        flood.reserve (XmlInput::maxBytes (Kind::package));

        while (flood.size() + element.size() + 4 < XmlInput::maxBytes (Kind::package))
            flood += element;

        flood += "</r>";
        const auto start = Clock::now();
        const auto refused = XmlInput::parse (flood.data(), flood.size(), Kind::package, &reason) == nullptr;
        std::printf ("%.1f MB of %s: %s in %.4f s (%s)\n", (double) flood.size() / 1e6, label,
                     refused ? "refused" : "read", std::chrono::duration<double> (Clock::now() - start).count(),
                     reason.toRawUTF8());
    }

    printNames();
    return 0;
}
