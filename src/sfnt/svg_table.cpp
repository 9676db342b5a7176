/*
 * Reads and writes the 'SVG ' table as a list of documents, each with the range of glyphs it
 * serves. Loading inflates the gzip documents and copies the others, under a limit on their total
 * size; saving compresses each one and builds the whole table in one buffer before it writes.
 * AddDocument takes a document for a single glyph and, through EditSVGRootId, puts the glyph's id
 * on its root element. The helpers leave each document's stream at position 0 for the next reader.
 */
#include "sfnt/svg_table.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/table_fields.h"
#include "sfnt/table_record_arrays.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace qm {

namespace {

constexpr uint32_t kSvgHeaderSize =
    kSvgVersionLayout.Size + kSvgDocumentListOffsetLayout.Size + kSvgReservedLayout.Size;
// numEntries.
constexpr uint32_t kSvgDocumentListHeaderSize = 2;
// The documents of one table together may hold at most this much: records that all point to one
// large document would otherwise each take their own copy of it.
constexpr int64_t kMaxSVGTableDocumentsSize = int64_t{1} << 30;
// zlib counts in unsigned int; feed and drain it in pieces of at most 1 MiB.
constexpr size_t kZlibChunk = size_t{1} << 20;
// gzip wrapping for zlib's window bits.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;
// The gzip header's operating system field: unknown, so that the bytes do not depend on where they
// were written (and equal what Python's gzip writes).
constexpr int kGzipUnknownOS = 255;

// Attributes keep their whitespace and line ends and text keeps whitespace-only runs, so that a document
// that is only re-serialised comes out close to its original bytes.
constexpr unsigned kSvgParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata |
                                      pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                                      pugi::parse_doctype;

// Frees zlib's state on each way out of the function, raised errors included. It is made only
// after the init call has succeeded, and is declared after zs so that it is destroyed first.
struct TInflateGuard {
    z_stream* zs;
    ~TInflateGuard() { inflateEnd(zs); }
};

struct TDeflateGuard {
    z_stream* zs;
    ~TDeflateGuard() { deflateEnd(zs); }
};

std::u16string ZlibMessage(const z_stream& zs, int aCode) {
    const char* text = zs.msg != nullptr ? zs.msg : zError(aCode);
    return Utf8ToUtf16(text != nullptr ? text : "unknown error");
}

// Inflates a gzip member into aOut, at most aLimit bytes.
void InflateGzip(std::span<const uint8_t> aPacked, int64_t aLimit, const TSVGDocument& aRecord,
                 TMemoryStream& aOut) {
    z_stream zs{};
    int rc = inflateInit2(&zs, kGzipWindowBits);
    if (rc != Z_OK) {
        RaiseFontExceptionFmt(u"Cannot inflate the SVG document of glyphs %d to %d: %s",
                              {aRecord.StartGlyphID, aRecord.EndGlyphID, ZlibMessage(zs, rc)});
    }
    TInflateGuard guard{&zs};
    std::vector<uint8_t> chunk(kZlibChunk);
    size_t consumed = 0;
    int64_t produced = 0;
    for (;;) {
        // New input is given only when the last piece is used up, because until then next_in still
        // points at unread bytes.
        if (zs.avail_in == 0 && consumed < aPacked.size()) {
            const size_t piece = std::min(aPacked.size() - consumed, kZlibChunk);
            zs.next_in = const_cast<Bytef*>(aPacked.data() + consumed);
            zs.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        const int64_t got = static_cast<int64_t>(chunk.size() - zs.avail_out);
        // Tested before the bytes are written, so aOut never gets more than aLimit: with a limit
        // of 100 and 90 bytes produced, 11 more raise. At most one chunk is inflated in vain.
        if (got > aLimit - produced) {
            RaiseFontExceptionFmt(u"The SVG document of glyphs %d to %d inflates to more than %d bytes",
                                  {aRecord.StartGlyphID, aRecord.EndGlyphID, aLimit});
        }
        if (got > 0) {
            aOut.WriteBuffer(chunk.data(), got);
            produced += got;
        }
        // The first gzip member ends here; bytes after it are ignored.
        if (rc == Z_STREAM_END) {
            break;
        }
        // With room for output, no progress means the input ran out before the stream's end.
        if (rc == Z_BUF_ERROR && consumed == aPacked.size()) {
            RaiseFontExceptionFmt(u"The SVG document of glyphs %d to %d ends inside its compressed data",
                                  {aRecord.StartGlyphID, aRecord.EndGlyphID});
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            RaiseFontExceptionFmt(u"Cannot inflate the SVG document of glyphs %d to %d: %s",
                                  {aRecord.StartGlyphID, aRecord.EndGlyphID, ZlibMessage(zs, rc)});
        }
    }
    aOut.SetPosition(0);
}

// The document as one gzip member, deflated at the highest level.
std::vector<uint8_t> GzipDocument(TMemoryStream& aDocument) {
    z_stream zs{};
    int rc = deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) {
        RaiseFontException(u"Cannot compress an SVG document: " + ZlibMessage(zs, rc));
    }
    TDeflateGuard guard{&zs};
    gz_header header{};
    header.os = kGzipUnknownOS;
    // zlib keeps the pointer and reads the header when deflate starts to write, so header must
    // live as long as the loop below. It is set before the call of deflateBound, which counts the
    // gzip wrapping in.
    deflateSetHeader(&zs, &header);
    const auto size = static_cast<size_t>(aDocument.Size());
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(size)) + 64);
    size_t consumed = 0;
    size_t produced = 0;
    do {
        const size_t piece = std::min(size - consumed, kZlibChunk);
        zs.next_in = const_cast<Bytef*>(aDocument.Memory() + consumed);
        zs.avail_in = static_cast<uInt>(piece);
        consumed += piece;
        // Z_FINISH goes with the last piece only. An empty document passes once, with a piece of 0
        // bytes and Z_FINISH, and so still gives a complete gzip member.
        const int flush = consumed == size ? Z_FINISH : Z_NO_FLUSH;
        do {
            if (produced == out.size()) {
                out.resize(out.size() + kZlibChunk);
            }
            const size_t room = std::min(out.size() - produced, kZlibChunk);
            zs.next_out = out.data() + produced;
            zs.avail_out = static_cast<uInt>(room);
            // A full output buffer means that more may be waiting, so the inner loop goes on until
            // deflate leaves room unused with no input left, or reports the end.
            rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR) {
                RaiseFontException(u"Cannot compress an SVG document: " + ZlibMessage(zs, rc));
            }
            produced += room - zs.avail_out;
        } while (rc != Z_STREAM_END && (zs.avail_out == 0 || zs.avail_in > 0));
    } while (consumed < size);
    out.resize(produced);
    return out;
}

void CopyBytes(std::span<const uint8_t> aBytes, TMemoryStream& aOut) {
    // The target may already hold output, as after an edit in AddDocument that failed halfway.
    aOut.Clear();
    if (!aBytes.empty()) {
        aOut.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    }
    aOut.SetPosition(0);
}

class TMemoryStreamXmlWriter : public pugi::xml_writer {
public:
    explicit TMemoryStreamXmlWriter(TMemoryStream& aOut) : fOut(aOut) {}
    void write(const void* data, size_t size) override { fOut.WriteBuffer(data, static_cast<int64_t>(size)); }

private:
    TMemoryStream& fOut;
};

} // namespace

bool EditSVGRootId(std::span<const uint8_t> aDocument, std::u16string_view aId, TSVGRootIdEdit aEdit,
                   TMemoryStream& aOut) {
    pugi::xml_document doc;
    // Each return of false comes before aOut is touched, so the caller can fall back to the
    // original bytes. load_buffer parses a copy of its own, and aDocument stays as it was.
    if (aDocument.empty() || !doc.load_buffer(aDocument.data(), aDocument.size(), kSvgParseOptions)) {
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        return false;
    }
    const std::string id = Utf16ToUtf8(std::u16string(aId));
    pugi::xml_attribute attribute = root.attribute("id");
    if (aEdit == TSVGRootIdEdit::sieSet) {
        if (!attribute) {
            attribute = root.append_attribute("id");
        }
        attribute.set_value(id.c_str());
    } else if (attribute && id == attribute.value()) {
        // Removal asks for an exact match, so a root id other than aId stays in the document.
        root.remove_attribute(attribute);
    }
    aOut.Clear();
    TMemoryStreamXmlWriter writer(aOut);
    // format_raw adds no indents or line breaks. format_no_declaration only keeps pugixml from
    // adding a declaration of its own; one that was parsed is a node and is written.
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    aOut.SetPosition(0);
    return true;
}

// ---- TSVGDocument

TSVGDocument::TSVGDocument() : Document(std::make_unique<TMemoryStream>()) {}

TSVGDocument::~TSVGDocument() = default;

// ---- TTableSVG

TTableSVG::TTableSVG(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableSVG::~TTableSVG() = default;

void TTableSVG::Clear() {
    SVGDocuments.Clear();
}

bool TTableSVG::IsEmpty() {
    return SVGDocuments.Count() == 0;
}

void TTableSVG::AddDocument(int32_t aGlyphIndex, TStream& aColorSVGDocument) {
    auto document = std::make_unique<TSVGDocument>();
    document->StartGlyphID = static_cast<uint16_t>(aGlyphIndex);
    document->EndGlyphID = document->StartGlyphID;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(aColorSVGDocument.Size()));
        aColorSVGDocument.SetPosition(0);
        if (!bytes.empty()) {
            aColorSVGDocument.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        }
        // Glyph 36 gets the root id glyph36, the form by which an OpenType renderer finds a
        // glyph's drawing. Bytes that do not parse as XML, or have no root element, are kept as
        // given.
        if (!EditSVGRootId(bytes, u"glyph" + IntToStr(aGlyphIndex), TSVGRootIdEdit::sieSet,
                           *document->Document)) {
            CopyBytes(bytes, *document->Document);
        }
    } catch (const std::exception&) {
        // Clears what a failed edit may have written; the glyph gets its entry in either case.
        CopyBytes(bytes, *document->Document);
    }
    SVGDocuments.Add(std::move(document));
}

void TTableSVG::LoadFromStream(TStream& StreamData) {
    Clear();
    // The table need not start at the stream's beginning, so its offsets are counted from here; it
    // is taken to reach to the stream's end.
    const int64_t start = StreamData.Position();
    const int64_t tableSize = StreamData.Size() - start;
    TTableFieldReader r(StreamData, u"SVG ");
    TSvgTableHeader header;
    r.Read(kSvgVersionLayout, header);
    const uint16_t version = header.version;
    if (version != 0) {
        RaiseFontExceptionFmt(u"Unknown SVG table version (%d)", {static_cast<int32_t>(version)});
    }
    fVersion = version;
    r.Read(kSvgDocumentListOffsetLayout, header);
    const uint32_t listOffset = header.svgDocumentListOffset;
    if (r.Truncated()) {
        return;
    }
    // The sum is formed in 64 bits; in 32 an offset near 2^32 would wrap to a small value and
    // pass.
    if (static_cast<int64_t>(listOffset) + kSvgDocumentListHeaderSize > tableSize) {
        LogFontWarningFmt(u"'SVG ' table's document list at %d lies past its %d bytes; no document was read",
                          {listOffset, tableSize});
        return;
    }
    StreamData.SetPosition(start + listOffset);
    const uint16_t numEntries = ReadUInt16BE(StreamData);
    const std::vector<TSvgDocumentRecord> records = ReadFittingRecords<TSvgDocumentRecord>(
        StreamData, start, listOffset + kSvgDocumentListHeaderSize, numEntries, kSvgDocumentRecordLayout,
        u"SVG ", u"document records");
    // The list's offset counts from the table's start, but the documents' offsets count from the
    // list's start.
    const int64_t listStart = start + listOffset;
    const int64_t listSize = tableSize - listOffset;
    int64_t held = 0;
    std::vector<uint8_t> packed;
    for (size_t i = 0; i < records.size(); ++i) {
        auto document = std::make_unique<TSVGDocument>();
        document->StartGlyphID = records[i].startGlyphID;
        document->EndGlyphID = records[i].endGlyphID;
        const uint32_t docOffset = records[i].svgDocOffset;
        const uint32_t docLength = records[i].svgDocLength;
        // Comparing with what is left after docOffset avoids a sum that could overflow: in a list
        // of 100 bytes a document at 90 may have 10 bytes, not 11. The test also bounds docLength
        // by the table's size before a buffer is sized by it.
        if (docOffset > listSize || docLength > listSize - docOffset) {
            LogFontWarningFmt(u"'SVG ' record %d (glyphs %d to %d): its document of %d bytes at %d lies past "
                              u"the table's end; the record was skipped",
                              {static_cast<int64_t>(i), document->StartGlyphID, document->EndGlyphID,
                               docLength, docOffset});
            continue;
        }
        const int64_t room = kMaxSVGTableDocumentsSize - held;
        packed.resize(docLength);
        StreamData.SetPosition(listStart + docOffset);
        if (docLength > 0) {
            StreamData.ReadBuffer(packed.data(), docLength);
        }
        // 1F 8B is the gzip signature and 08 its deflate method; whatever does not begin so is
        // taken as uncompressed. The size test keeps the three reads inside the buffer.
        if (packed.size() > 2 && packed[0] == 0x1F && packed[1] == 0x8B && packed[2] == 0x08) {
            // The smaller limit counts: with 1000 bytes of room left, a document may not inflate
            // past 1000, however small it is when packed.
            InflateGzip(packed, std::min(kMaxSVGDocumentSize, room), *document, *document->Document);
        } else {
            if (static_cast<int64_t>(docLength) > room) {
                RaiseFontExceptionFmt(u"The SVG documents of the table take more than %d bytes",
                                      {kMaxSVGTableDocumentsSize});
            }
            CopyBytes(packed, *document->Document);
        }
        held += document->Document->Size();
        SVGDocuments.Add(std::move(document));
    }
}

void TTableSVG::SaveToStream(TStream& StreamData) {
    if (SVGDocuments.Count() > 0xFFFF) {
        RaiseFontExceptionFmt(u"Too many SVG documents (%d); at most 65535 fit the table",
                              {SVGDocuments.Count()});
    }
    fVersion = 0;
    // The document list right after the header; the documents after its records, their offsets counted
    // from the list.
    const size_t recordsSize = kSvgDocumentListHeaderSize +
                               kSvgDocumentRecordLayout.Size * static_cast<size_t>(SVGDocuments.Count());
    std::vector<uint8_t> bytes;
    const TSvgTableHeader header{fVersion, kSvgHeaderSize, 0};
    kSvgVersionLayout.Append(bytes, header);
    kSvgDocumentListOffsetLayout.Append(bytes, header);
    kSvgReservedLayout.Append(bytes, header);
    AppendBigEndian(bytes, static_cast<uint16_t>(SVGDocuments.Count()));
    // Leaves the records' space as zeros; each record is filled in once its document's packed size
    // is known.
    bytes.resize(kSvgHeaderSize + recordsSize);
    // Two documents give 2 + 2 * 12 = 26, so the first starts 26 bytes after the list's start and
    // 36 after the table's; with 500 packed bytes the second follows at 526.
    uint64_t d = recordsSize;
    size_t record = kSvgHeaderSize + kSvgDocumentListHeaderSize;
    for (const TSVGDocument* document : SVGDocuments) {
        // Compressed in any case, also when it was read uncompressed, and once per record even if
        // several records shared one document on loading.
        const std::vector<uint8_t> packed = GzipDocument(*document->Document);
        if (d + packed.size() > std::numeric_limits<uint32_t>::max()) {
            RaiseFontException(u"The SVG documents do not fit the 32-bit offsets of the SVG table");
        }
        // The span is made anew for each record because the insert below may move the buffer.
        kSvgDocumentRecordLayout.Store(std::span<uint8_t>(bytes).subspan(record),
                                       TSvgDocumentRecord{document->StartGlyphID, document->EndGlyphID,
                                                          static_cast<uint32_t>(d),
                                                          static_cast<uint32_t>(packed.size())});
        record += kSvgDocumentRecordLayout.Size;
        bytes.insert(bytes.end(), packed.begin(), packed.end());
        d += packed.size();
    }
    // One write at the end, so an error raised above leaves StreamData as it was.
    StreamData.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

} // namespace qm
