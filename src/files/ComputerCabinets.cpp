/*
 * Finds the cabinets in a folder and keeps the program's shared list of them. scanFolder builds an
 * array of its own without the lock, and setList swaps a finished array in, so readers are not
 * held up by disk access. The other functions hand out copies made under the lock, which stay
 * valid after the list is replaced. getCount and getItem lock separately, so the list may change
 * between the two calls.
 */
#include "files/ComputerCabinets.h"

#include "device/FileNames.h"
#include "device/MainTraitement.h"
#include "device/RecordArrays.h"
#include "files/CabinetPackage.h"
#include "files/FolderListing.h"
#include "files/NameRules.h"
#include "files/RegularFile.h"

namespace
{
    juce::CriticalSection listLock;
    juce::Array<CabinetRecord> computerCabinets;

    /** The header a cabinet file opens with: the image itself, or the leading block of the
        length-prefixed form when that block starts with a valid header. */
    bool readCabinetFileHeader (const juce::File& file, std::array<uint8_t, CabinetRecord::headerSize>& header)
    {
        const auto in = RegularFile::open (file);

        if (in == nullptr)
            return false;

        // Large enough for both forms, so one read serves both tests.
        uint8_t start[4 + CabinetRecord::headerSize] {};
        const auto got = in->read (start, (int) sizeof (start));

        if (got >= CabinetRecord::headerSize && isValidImpulseHeader (start))
        {
            std::copy_n (start, CabinetRecord::headerSize, header.begin());
            return true;
        }

        // The length is stored low byte first: 88, 2, 0, 0 means 88 + 512 = 600.
        const auto blockLength = (uint32_t) start[0] | ((uint32_t) start[1] << 8)
                               | ((uint32_t) start[2] << 16) | ((uint32_t) start[3] << 24);

        // A short read would leave part of the second header at the zeros it was initialised with,
        // so the buffer must be full.
        if (got == (int) sizeof (start) && blockLength >= (uint32_t) CabinetRecord::headerSize
            && isValidImpulseHeader (start + 4))
        {
            std::copy_n (start + 4, CabinetRecord::headerSize, header.begin());
            return true;
        }

        return false;
    }
}

namespace ComputerCabinets
{
    juce::File getCabinetFile (const juce::File& folder, const juce::String& name)
    {
        // The empty File returned here does not exist on disk, so scanFolder passes over such a
        // name.
        if (! NameRules::isUsableFileName (name) || folder == juce::File())
            return {};

        return folder.getChildFile (name + FileNames::cabinetLibraryExtension);
    }

    juce::File getCabinetFile (const juce::String& name)
    {
        return getCabinetFile (gCabinetFolder, name);
    }

    juce::Array<CabinetRecord> scanFolder (const juce::File& folder)
    {
        juce::Array<CabinetRecord> records;
        auto packages = FolderListing::findChildFiles (folder, juce::File::findFiles,
                                                       juce::String ("*") + FileNames::cabinetFileExtension);

        struct ByName
        {
            static int compareElements (const juce::File& a, const juce::File& b)
            {
                return a.getFileName().compareIgnoreCase (b.getFileName());
            }
        } byName;

        packages.sort (byName);
        // Null when the caller is not a juce::Thread; the scan then cannot be interrupted.
        auto* thread = juce::Thread::getCurrentThread();

        for (const auto& package : packages)
        {
            // A stopped scan returns the records found so far, not an empty list.
            if (thread != nullptr && thread->threadShouldExit())
                break;

            const auto name = package.getFileNameWithoutExtension();
            const auto cabinetFile = getCabinetFile (folder, name);

            // A cabinet is listed only when both its package and its library file are present.
            if (! cabinetFile.existsAsFile())
                continue;

            CabinetRecord record;
            record.name = name;

            if (! CabinetPackage::readInfo (package, record, false))
                continue;

            record.file = cabinetFile;
            // The result is not used: a cabinet whose header is not recognised is still listed,
            // with the header of a new record.
            readCabinetFileHeader (cabinetFile, record.header);
            records.add (std::move (record));
        }

        return records;
    }

    void setList (juce::Array<CabinetRecord> records)
    {
        const juce::ScopedLock sl (listLock);
        // The old list leaves in the parameter and is freed after the lock is released.
        computerCabinets.swapWith (records);
    }

    juce::Array<CabinetRecord> getList()
    {
        const juce::ScopedLock sl (listLock);
        return computerCabinets;
    }

    int getCount()
    {
        const juce::ScopedLock sl (listLock);
        return computerCabinets.size();
    }

    CabinetRecord getItem (int index)
    {
        const juce::ScopedLock sl (listLock);
        return getRecord (computerCabinets, index);
    }

    bool findByName (const juce::String& name, CabinetRecord& result)
    {
        const juce::ScopedLock sl (listLock);

        // The first exact match wins, and without one the result is left untouched.
        for (const auto& record : computerCabinets)
        {
            if (record.name == name)
            {
                result = record;
                return true;
            }
        }

        return false;
    }

    bool findByFile (const juce::File& file, CabinetRecord& result)
    {
        const juce::ScopedLock sl (listLock);

        for (const auto& record : computerCabinets)
        {
            if (record.file == file)
            {
                result = record;
                return true;
            }
        }

        return false;
    }
}
