// corvane-webstandin: the local stand-in for the maker's web service.
//
//     corvane-webstandin --root <fixtures folder> [--port N] [--key <private key DER>]
//                        [--fault <path>=<404|zero|truncated|chunked|endless|slow:ms>]...
//                        [--catalogue <cabinet folder>=<name>,<name>...] [--preview <name>]...
//
// It serves a copy of the root folder, removed when it stops, so the folder given is never
// written to. --catalogue replaces the store list and categories with one category of those
// cabinets at 9.99 and writes what the program keeps of each into its cabinet folder;
// --preview serves a generated preview package under that name.
// Prints the base address to put into RemoteLocalConfig.txt, then every request line.

#include "StandInStore.h"
#include "WebStandIn.h"

#include <csignal>
#include <iostream>

namespace
{
    std::atomic<bool> stopRequested { false };

    void onSignal (int) { stopRequested = true; }

    bool parseFault (const juce::String& text, juce::String& path, WebStandIn::Fault& fault)
    {
        path = text.upToLastOccurrenceOf ("=", false, false);
        const auto kind = text.fromLastOccurrenceOf ("=", false, false);

        if (kind == "404")            fault.kind = WebStandIn::FaultKind::notFound;
        else if (kind == "zero")      fault.kind = WebStandIn::FaultKind::zeroLength;
        else if (kind == "truncated") fault.kind = WebStandIn::FaultKind::truncated;
        else if (kind == "chunked")   fault.kind = WebStandIn::FaultKind::chunked;
        else if (kind == "endless")   fault.kind = WebStandIn::FaultKind::endless;
        else if (kind.startsWith ("slow"))
        {
            fault.kind = WebStandIn::FaultKind::slow;
            fault.delayMs = kind.fromFirstOccurrenceOf (":", false, false).getIntValue();
        }
        else
            return false;

        return path.startsWithChar ('/');
    }
}

int main (int argc, char* argv[])
{
    juce::File root;
    juce::File key;
    int port = 0;
    std::vector<std::pair<juce::String, WebStandIn::Fault>> faults;
    juce::File catalogueFolder;
    juce::StringArray catalogueNames, previews;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const juce::String next = i + 1 < argc ? juce::String (argv[i + 1]) : juce::String();

        if (arg == "--root" && next.isNotEmpty())        { root = juce::File::getCurrentWorkingDirectory().getChildFile (next); ++i; }
        else if (arg == "--key" && next.isNotEmpty())    { key = juce::File::getCurrentWorkingDirectory().getChildFile (next); ++i; }
        else if (arg == "--port" && next.isNotEmpty())   { port = next.getIntValue(); ++i; }
        else if (arg == "--fault" && next.isNotEmpty())
        {
            juce::String path;
            WebStandIn::Fault fault;

            if (! parseFault (next, path, fault))
            {
                std::cerr << "Bad fault: " << next << "\n";
                return 2;
            }

            faults.emplace_back (path, fault);
            ++i;
        }
        else if (arg == "--catalogue" && next.contains ("="))
        {
            catalogueFolder = juce::File::getCurrentWorkingDirectory().getChildFile (next.upToLastOccurrenceOf ("=", false, false));
            catalogueNames.addTokens (next.fromLastOccurrenceOf ("=", false, false), ",", "");
            catalogueNames.removeEmptyStrings();
            ++i;
        }
        else if (arg == "--preview" && next.isNotEmpty())
        {
            previews.add (next);
            ++i;
        }
        else
        {
            std::cerr << "Usage: corvane-webstandin --root DIR [--port N] [--key FILE] [--fault PATH=KIND]..."
                         " [--catalogue CABINETFOLDER=NAME,NAME...] [--preview NAME]...\n";
            return 2;
        }
    }

    if (! root.isDirectory())
    {
        std::cerr << "The root folder does not exist\n";
        return 2;
    }

    // The fixtures keep the test key pair beside the web folder.
    if (key == juce::File())
        key = root.getSiblingFile ("keys").getChildFile ("store-test-private.der");

    // Served from a copy: the options below write into the root, and the folder given (a
    // checkout's fixtures, most often) stays as it is.
    const auto served = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-webstandin", {}, false);

    if (! root.copyDirectoryTo (served))
    {
        std::cerr << "Cannot copy the root folder to " << served.getFullPathName() << "\n";
        return 1;
    }

    root = served;

    // Whatever happens next, the copy goes with the process.
    struct CopyRemover
    {
        ~CopyRemover() { copy.deleteRecursively(); }
        juce::File copy;
    } remover { served };

    if (! catalogueNames.isEmpty() && ! StandInStore::writeCatalogue (root, catalogueFolder, "Cabinets", catalogueNames))
    {
        std::cerr << "Cannot write the catalogue\n";
        return 1;
    }

    for (const auto& name : previews)
    {
        if (! StandInStore::addPreviewCabinet (root, name))
        {
            std::cerr << "Cannot write the preview of " << name << "\n";
            return 1;
        }
    }

    WebStandIn standIn (root, key);

    for (const auto& [path, fault] : faults)
        standIn.setFault (path, fault);

    if (! standIn.start (port))
    {
        std::cerr << "Cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }

    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);
    std::cout << standIn.getBaseUrl() << std::endl;

    int printed = 0;

    while (! stopRequested)
    {
        juce::Thread::sleep (50);
        const auto log = standIn.getRequestLog();

        for (; printed < log.size(); ++printed)
            std::cout << log[printed] << std::endl;
    }

    standIn.stop();
    return 0;
}
