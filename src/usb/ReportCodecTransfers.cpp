/*
 * Lays out and reads back the reports that carry a transfer: a header, numbered data pieces and an
 * end mark. The kind picks one of two header forms. A firmware image has a single header holding
 * its size, destination and name, and all its bytes travel as data. The other kinds send the first
 * bytes of the image inside one or more header reports, and the data pieces go on from there. The
 * encoders write into the caller's report and share their offset arithmetic with the decoder, so
 * the two sides must change together.
 */
#include "usb/ReportCodec.h"

#include <algorithm>
#include <cstring>

namespace ReportCodec
{
    namespace
    {
        constexpr int headerPieceByte = 2;
        constexpr int headerKindByte = 3;
        constexpr int headerSizeByte = 4;
        constexpr int headerDestinationAByte = 8;
        constexpr int headerDestinationBByte = 9;
        constexpr int headerImageByte = 10;
        constexpr int continuationImageByte = 4;
        constexpr int dataFirstByte = 2;

        // Firmware headers put the kind in byte 2, where the other headers have the piece number,
        // so the decoder tells them apart by value. The size's top byte falls on byte 3, the other
        // headers' kind byte; it is 0 for sizes below 16777216.
        constexpr int firmwareKindByte = 2;
        constexpr int firmwareSizeByte = 3;
        constexpr int krFirmwareDestinationByte = 7;
        constexpr int krFirmwareNameByte = 8;
        constexpr int orrelMajorByte = 7;
        constexpr int orrelMinorByte = 8;
        constexpr int orrelDestinationByte = 9;
        constexpr int orrelNameByte = 10;
        constexpr int orrelProductType = 6;

        // Writes the size high byte first: 0x00012345 becomes 00 01 23 45. It fills four bytes
        // from first on.
        void putSize (Report& r, int first, int size)
        {
            const auto value = (uint32_t) size;
            r[(size_t) first] = (uint8_t) (value >> 24);
            r[(size_t) first + 1] = (uint8_t) (value >> 16);
            r[(size_t) first + 2] = (uint8_t) (value >> 8);
            r[(size_t) first + 3] = (uint8_t) value;
        }

        int getSize (const Report& r, int first)
        {
            // Each byte is widened to unsigned before its shift, so a top byte of 128 or more does
            // not shift into the sign bit of an int.
            return (int) (((uint32_t) r[(size_t) first] << 24) | ((uint32_t) r[(size_t) first + 1] << 16)
                          | ((uint32_t) r[(size_t) first + 2] << 8) | (uint32_t) r[(size_t) first + 3]);
        }

        // Reads digits up to the first other character: "12b" gives 12, while "b12" and an empty
        // text give 0.
        int leadingNumber (const std::string& text)
        {
            int value = 0;

            for (char c : text)
            {
                // The bound is tested before the multiplication, so value ends at 1000009 at most
                // and cannot overflow.
                if (c < '0' || c > '9' || value > 100000)
                    break;

                value = value * 10 + (c - '0');
            }

            return value;
        }

        // Continuation n carries image bytes 61n - 6 onward.
        int continuationStart (int piece) noexcept { return Transfer::headerChunkBytes * piece - (Transfer::headerChunkBytes - Transfer::firstHeaderChunkBytes); }
    }

    namespace Transfer
    {
        // How many leading image bytes go in header reports instead of data pieces. An unknown
        // kind gives -1, which the callers that do offset arithmetic raise to 0.
        int headerLength (int kind) noexcept
        {
            switch (kind)
            {
                case firstFirmwareImage:
                case secondFirmwareImage: return 0;
                case firmwarePackage:     return 19;
                case cabinet:             return 216;
                case userImpulse:         return 95;
                default:                  return -1;
            }
        }

        int headerReportCount (int kind) noexcept
        {
            const int h = headerLength (kind);

            if (h <= firstHeaderChunkBytes || kind == firmwarePackage)
                return 1;

            // Rounds up what is left after the first chunk. With chunks of 55 and then 61 bytes, a
            // cabinet leaves 216 - 55 = 161 bytes, so 3 continuations and 4 reports; a user
            // impulse leaves 40, so 2 reports.
            return 1 + (h - firstHeaderChunkBytes + headerChunkBytes - 1) / headerChunkBytes;
        }

        // Counts data reports only, rounding up: a single byte beyond the header part still takes
        // a piece. An image that fits in its header needs none.
        int pieceCount (int kind, int size) noexcept
        {
            const int data = size - std::max (0, headerLength (kind));
            return data <= 0 ? 0 : (data + pieceBytes - 1) / pieceBytes;
        }

        bool isFirmwareImage (int kind) noexcept
        {
            return kind == firstFirmwareImage || kind == secondFirmwareImage;
        }

        // Splits what follows the prefix at its last underscore: "2_15.bin" gives 2 and 15, and
        // "2_15_3" gives 2 and 3. A name without the prefix or without a later underscore gives 0
        // and 0.
        void versionFromName (const std::string& name, const std::string& prefix, int& major, int& minor)
        {
            major = minor = 0;

            // A name shorter than the prefix compares unequal here, which also keeps the substr
            // below within range.
            if (name.compare (0, prefix.size(), prefix) != 0)
                return;

            const auto rest = name.substr (prefix.size());
            const auto last = rest.rfind ('_');

            if (last == std::string::npos)
                return;

            major = leadingNumber (rest.substr (0, last));
            minor = leadingNumber (rest.substr (last + 1));
        }
    }

    // Image must hold request.size bytes, or be null to send the fields alone. Bytes that are not
    // written keep what the caller's report had. For a firmware image, piece and image are
    // ignored, since its header is one report.
    void encodeTransferHeader (Report& r, const TransferRequest& request, const uint8_t* image, int piece, int productType)
    {
        r[1] = Type::transferHeader;

        if (Transfer::isFirmwareImage (request.kind))
        {
            r[firmwareKindByte] = (uint8_t) request.kind;
            putSize (r, firmwareSizeByte, request.size);
            // This product type has two version bytes ahead of the destination, which moves the
            // destination and the name two bytes further on.
            const bool orrel = productType == orrelProductType;
            const int nameByte = orrel ? orrelNameByte : krFirmwareNameByte;

            if (orrel)
            {
                int major = 0, minor = 0;
                Transfer::versionFromName (request.name, "Corvane_Orrel_v", major, minor);
                r[orrelMajorByte] = (uint8_t) major;
                r[orrelMinorByte] = (uint8_t) minor;
                r[orrelDestinationByte] = (uint8_t) request.destinationB;
            }
            else
            {
                r[krFirmwareDestinationByte] = (uint8_t) request.destinationB;
            }

            // A longer name is cut and a shorter one is padded with zeros, where the decoder stops
            // reading.
            for (int i = 0; i < Transfer::nameChars; ++i)
                r[(size_t) (nameByte + i)] = i < (int) request.name.size() ? (uint8_t) request.name[(size_t) i] : 0;

            return;
        }

        const int h = std::max (0, Transfer::headerLength (request.kind));
        // An image smaller than its header part is copied only up to its own end.
        const int available = std::min (h, request.size);

        if (piece == 0)
        {
            r[headerPieceByte] = 0;
            r[headerKindByte] = (uint8_t) request.kind;
            putSize (r, headerSizeByte, request.size);
            r[headerDestinationAByte] = (uint8_t) request.destinationA;
            r[headerDestinationBByte] = (uint8_t) request.destinationB;
            const int count = std::min (available, Transfer::firstHeaderChunkBytes);

            if (image != nullptr && count > 0)
                std::memcpy (r.data() + headerImageByte, image, (size_t) count);

            return;
        }

        r[headerPieceByte] = (uint8_t) piece;
        r[headerKindByte] = (uint8_t) request.kind;
        // For a cabinet, continuations 1, 2 and 3 start at image bytes 55, 116 and 177. The last
        // carries 216 - 177 = 39 bytes. A start beyond the available bytes makes count negative,
        // and nothing is copied.
        const int start = continuationStart (piece);
        const int count = std::min (Transfer::headerChunkBytes, available - start);

        if (image != nullptr && count > 0)
            std::memcpy (r.data() + continuationImageByte, image + start, (size_t) count);
    }

    void encodeTransferData (Report& r, const TransferRequest& request, const uint8_t* image, int piece)
    {
        r[1] = Type::transferData;
        // Data piece 0 begins right after the header part, at image byte 216 for a cabinet and at
        // 0 for a firmware image.
        const int start = std::max (0, Transfer::headerLength (request.kind)) + piece * Transfer::pieceBytes;
        // The last piece may be short, and a piece wholly past the end copies nothing.
        const int count = std::clamp (request.size - start, 0, Transfer::pieceBytes);

        if (image != nullptr && count > 0)
            std::memcpy (r.data() + dataFirstByte, image + start, (size_t) count);

        // Kinds 4-6 pad a short last piece; firmware images leave the rest as it was.
        if (! Transfer::isFirmwareImage (request.kind))
            std::fill (r.begin() + dataFirstByte + count, r.begin() + dataFirstByte + Transfer::pieceBytes, (uint8_t) 0);
    }

    void encodeTransferEnd (Report& r)
    {
        r[1] = Type::transferEnd;
    }

    // Byte 2 decides first: 0 is a first header. Otherwise byte 3 tells a continuation from a
    // firmware header. The bytes pointer in the result points into r, so the report must outlive
    // it.
    TransferHeader decodeTransferHeader (const Report& r, int productType)
    {
        TransferHeader header;
        const int second = r[headerPieceByte];
        const int third = r[headerKindByte];

        if (second == 0)
        {
            header.request.kind = third;
            header.request.size = getSize (r, headerSizeByte);
            header.request.destinationA = r[headerDestinationAByte];
            header.request.destinationB = r[headerDestinationBByte];
            header.bytes = r.data() + headerImageByte;
            // The count follows from the kind alone, not from the size that was sent.
            header.count = std::min (std::max (0, Transfer::headerLength (third)), Transfer::firstHeaderChunkBytes);
            return header;
        }

        // Three is the highest continuation number, reached by a cabinet. A continuation carries
        // no size or destinations, so those fields keep their defaults.
        if ((third == Transfer::cabinet || third == Transfer::userImpulse) && second <= 3)
        {
            header.continuation = true;
            header.piece = second;
            header.request.kind = third;
            const int start = continuationStart (second);
            header.bytes = r.data() + continuationImageByte;
            header.count = std::clamp (Transfer::headerLength (third) - start, 0, Transfer::headerChunkBytes);
            return header;
        }

        header.request.kind = second;
        header.request.size = getSize (r, firmwareSizeByte);
        const bool orrel = productType == orrelProductType;
        header.request.destinationB = r[orrel ? orrelDestinationByte : krFirmwareDestinationByte];

        if (orrel)
        {
            header.firmwareMajor = r[orrelMajorByte];
            header.firmwareMinor = r[orrelMinorByte];
        }

        const int nameByte = orrel ? orrelNameByte : krFirmwareNameByte;

        // A name that fills its whole field has no closing zero, so the length bound is needed
        // too.
        for (int i = 0; i < Transfer::nameChars && r[(size_t) (nameByte + i)] != 0; ++i)
            header.request.name += (char) r[(size_t) (nameByte + i)];

        return header;
    }

    const uint8_t* transferData (const Report& r) noexcept { return r.data() + dataFirstByte; }
}
