/*
 * Finds the drawing part of an EPS file by its structure comments and copies it out. LoadFromFile
 * and LoadFromStream lead to Load, which reads the header word and the box, moves the start past
 * prolog and setup, looks for the end from the back and fills ContentsStream with the bytes
 * between. For a compressed body, Load runs once more on the inflated bytes.
 */
#include "graphicsimport/eps_document.h"

#include "graphicsimport/pdf_lexical.h"
#include "graphicsimport/pdf_objects.h"
#include "rtl/exceptions.h"

#include <cstring>

namespace qm {

namespace {

constexpr std::string_view kCompressedDataMarker = "%AI12_CompressedData";

} // namespace

TEPSDocument::TEPSDocument() {
    Clear();
}

void TEPSDocument::Clear() {
    TheBoundingBoxValid = false;
    TheBoundingBoxLeft = TheBoundingBoxRight = TheBoundingBoxTop = TheBoundingBoxBottom = 0;
    ContentsStream.Clear();
}

void TEPSDocument::LoadFromFile(const std::u16string& Filename) {
    TMemoryStream stream;
    stream.LoadFromFile(Filename);
    LoadFromStream(stream);
}

void TEPSDocument::LoadFromStream(const TMemoryStream& TheStream) {
    Load(TheStream, true);
}

void TEPSDocument::Load(const TMemoryStream& TheStream, bool followCompressedData) {
    Clear();
    const int64_t header = FindInStream(TheStream, 0, "%!PS-Adobe-", true);
    if (header < 0) {
        return;
    }
    if (followCompressedData) {
        const int64_t compressed = FindInStream(TheStream, 0, kCompressedDataMarker, true);
        if (compressed > 0) {
            const int64_t start = compressed + static_cast<int64_t>(kCompressedDataMarker.size());
            TMemoryStream inflated;
            InflateStream(TheStream, inflated, start, StreamSize(TheStream) - start);
            // Passing false stops the recursion after one level. The inner call copies what it
            // keeps, so inflated may go away on return.
            Load(inflated, false);
            return;
        }
    }
    int64_t position = header;
    ReadPrintableWord(TheStream, position, FHeader);

    int64_t searchPosition = -1;
    int64_t start = -1;
    const int64_t box = FindInStream(TheStream, header, "%%BoundingBox:", true);
    if (box >= 0) {
        // 14 is the length of "%%BoundingBox:".
        position = box + 14;
        double values[4];
        int32_t read = 0;
        for (; read < 4; ++read) {
            SkipWhitespace(TheStream, position);
            TNumberObject number;
            try {
                if (!ReadNumberObject(TheStream, position, number)) {
                    break;
                }
            } catch (EConvertError& e) {
                // Changes the message in place and rethrows the same exception, so its type is
                // kept.
                e.SetMessage(u"EPS %%BoundingBox: " + e.Message());
                throw;
            }
            values[read] = NumberToDouble(number);
        }
        if (read == 4) {
            // The comment lists left, bottom, right, top: "0 0 612 792" sets Right to 612 and Top
            // to 792.
            TheBoundingBoxLeft = values[0];
            TheBoundingBoxBottom = values[1];
            TheBoundingBoxRight = values[2];
            TheBoundingBoxTop = values[3];
            TheBoundingBoxValid = true;
        }
        searchPosition = position;
        // The drawing starts here unless a marker below moves it further on.
        start = position;
    }

    int64_t beginProlog = FindInStream(TheStream, searchPosition, "%%BeginProlog", true);
    if (beginProlog >= 0 && beginProlog < start) {
        beginProlog = -1;
    }
    searchPosition = FindInStream(TheStream, searchPosition, "%%EndProlog", true);
    if (searchPosition > start) {
        // start stays on the marker itself, which the content scanner reads as a comment.
        start = searchPosition;
        if (beginProlog > 0 && FindInStream(TheStream, beginProlog, "/C/rcurveto", true) >= 0) {
            ProcessRelativeCurve = true;
        }
    }
    for (const std::string_view marker :
         {std::string_view("%%EndSetup"), std::string_view("%%EndPageSetup")}) {
        searchPosition = FindInStream(TheStream, searchPosition, marker, true);
        // start only moves forward; a missing or earlier marker changes nothing.
        if (searchPosition > start) {
            start = searchPosition;
        }
    }

    const int64_t last = StreamSize(TheStream) - 1;
    int64_t end = FindInStream(TheStream, last, "%%PageTrailer", false);
    if (end < 0) {
        end = FindInStream(TheStream, last, "%%Trailer", false);
    }
    if (end < 0) {
        end = FindInStream(TheStream, last, "%%EOF", false);
    }
    if (end < 0) {
        end = StreamSize(TheStream);
    }
    // The range is half-open: start 120 and end 500 copy 380 bytes. Without a start, or with the
    // end at or before it, ContentsStream stays empty.
    if (start >= 0 && end > start) {
        const int64_t count = end - start;
        std::memcpy(ContentsStream.ExtendUninitialized(count), TheStream.Memory() + start,
                    static_cast<size_t>(count));
        ContentsStream.SetPosition(0);
    }
}

} // namespace qm
