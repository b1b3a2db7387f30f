#include "screens/vanta/CabinetPictures.h"

#include "device/MainTraitement.h"
#include "files/CabinetPackage.h"
#include "files/ComputerCabinets.h"
#include "files/NameRules.h"
#include "files/RegularFile.h"
#include "files/Utf8Text.h"
#include "resources/EmbeddedResources.h"
#include "ui/MicPositioner.h"

namespace
{
    // In the unit's 217-byte slot record; a computer record's header has them one byte earlier.
    constexpr int micKindOffset = 76;
    // The eight kinds take bytes 76 to 83 and the eight names of 12 bytes follow at 84 to 179; in
    // a computer header the same data runs from 75 to 178.
    constexpr int micNameOffset = 84;
    constexpr int micNameLength = 12;
    constexpr int numMics = 8;
    constexpr int maxMicKind = 3;

    juce::String fixedText (const uint8_t* bytes, int length)
    {
        return Utf8Text::fromField (bytes, (size_t) length).trimEnd();
    }

    /** The computer catalogue's record of the cabinet: the one at its index while that still
        bears its name, else the last of that name. */
    bool findCatalogueRecord (const CabinetInfo& cabinet, CabinetRecord& record)
    {
        if (cabinet.name.isEmpty())
            return false;

        // A copy of the list, so the index test, the name test and the search all see the same
        // records.
        const auto list = ComputerCabinets::getList();

        // The index may be out of date or out of range, so it is trusted only while the record
        // there has the entry's name.
        if (juce::isPositiveAndBelow (cabinet.computerIndex, list.size())
            && list.getReference (cabinet.computerIndex).name == cabinet.name)
        {
            record = list.getReference (cabinet.computerIndex);
            return true;
        }

        for (int i = list.size(); --i >= 0;)
        {
            if (list.getReference (i).name == cabinet.name)
            {
                record = list.getReference (i);
                return true;
            }
        }

        return false;
    }
}

namespace CabinetPictures
{
    bool recordFor (const CabinetInfo& cabinet, const MainTraitement& controller, CabinetRecord& record)
    {
        if (cabinet.flag != 1)
            return false;

        // Clears whatever the caller's record held, so no picture of a previously shown cabinet
        // survives.
        record = CabinetRecord();

        if (cabinet.source == CabinetInfo::sourceOnline)
        {
            record = controller.getPreviewCabinetRecord();

            if (record.name.isEmpty() || record.name != cabinet.name)
                return false;

            // The preview's geometry is kept only with its full set of three pictures; if one is
            // missing, the standard geometry replaces it.
            if (record.pictureF.isEmpty() || record.pictureT.isEmpty() || record.pictureB.isEmpty())
                record.geometry = MicPositioner::defaultGeometry;
        }
        else if (! findCatalogueRecord (cabinet, record))
        {
            // The name alone is enough to go on: the picture folder is searched by it below.
            record.name = cabinet.name;
            record.geometry = MicPositioner::defaultGeometry;
        }

        // Size and instrument come from the browser entry and override the record's. A type
        // outside 0 and 1 is pulled to the nearer one, so 2 becomes 1.
        record.size = cabinet.sizeCode;
        record.instrument = juce::jlimit (0, 1, cabinet.type);

        // The catalogue keeps only the small pictures; the rest lie in the picture folder,
        // named after the cabinet, or the built-in ones stand in.
        if (record.name.isNotEmpty())
        {
            auto fill = [&record] (juce::MemoryBlock& picture, char letter, const char* fallback)
            {
                if (! picture.isEmpty())
                    return;

                // The name becomes part of a path, so one that is not usable as a file name skips
                // the folder and goes straight to the built-in picture.
                if (NameRules::isUsableFileName (record.name))
                    RegularFile::read (CabinetPackage::getPictureFile (gCabinetFolder, record.name, letter), picture,
                                       CabinetPackage::maxUnpackedSize);

                if (picture.isEmpty())
                    picture = getEmbeddedResourceBytes (fallback);
            };

            fill (record.pictureF, 'F', "cabimgdefault_png");
            fill (record.pictureT, 'T', "cabimgdefault_t_png");
            fill (record.pictureB, 'B', "cabimgdefault_b_png");
        }

        return true;
    }

    bool loadMicrophones (const CabinetInfo& cabinet, MainTraitement& controller)
    {
        if (cabinet.flag != 1 || cabinet.name.isEmpty())
            return false;

        const uint8_t* header = nullptr;
        int shift = 0;
        // Both records are declared out here because header points into one of them and is still
        // read in the loop after the branches.
        CabinetRecord record;
        CabinetSlotRecord slot;

        if (cabinet.source == CabinetInfo::sourceUnit)
        {
            if (! juce::isPositiveAndBelow (cabinet.unitIndex, MainTraitement::numVantaCabinetSlots))
                return false;

            slot = controller.getVantaCabinetSlot (cabinet.unitIndex);
            header = slot.bytes.data();
        }
        else if (cabinet.source == CabinetInfo::sourceComputer && findCatalogueRecord (cabinet, record))
        {
            header = record.header.data();
            shift = 1;
        }
        else
        {
            return false;
        }

        for (int i = 0; i < numMics; ++i)
        {
            auto& row = controller.mMicrophoneTable.at (0, i);
            // For microphone 3 the name starts at 84 + 36 = 120 in a slot record and, with shift
            // 1, at 119 in a computer header.
            row.name = fixedText (header + micNameOffset - shift + micNameLength * i, micNameLength);
            row.shownName = row.name;
            // Kinds above 3 are capped to 3; the byte is unsigned, so there is no lower bound to
            // check.
            row.kind = juce::jmin ((int) header[micKindOffset - shift + i], maxMicKind);
        }

        return true;
    }
}
