#pragma once
// The SVG glyph table ('SVG '): SVG documents, each for a range of glyph ids, kept uncompressed.
//
// Byte form (big-endian): version (uint16, 0), svgDocumentListOffset (uint32), reserved (uint32); at
// the document list numEntries (uint16), then per record startGlyphID, endGlyphID (uint16),
// svgDocOffset (uint32, from the start of the list) and svgDocLength (uint32). A document that is more
// than 2 bytes long and begins 1F 8B 08 is gzip-compressed (deflate) and is inflated on reading.
// Written with the list at 10 and every document gzip-compressed at the highest level right after the
// records, in record order, none shared.
//
// Reading checks the records against the table: a record array past the end is cut, and a record whose
// document lies past the end is skipped, each with a warning. A document that does not inflate, or that
// inflates to more than kMaxSVGDocumentSize bytes, raises FontException.
//
// The documents are SVG text parsed with pugixml; text that is not XML is kept byte for byte.

#include "fontdata/records/table_base.h"
#include "fontdata/streams/font_record_layout.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace qm {

class TStream;
class TMemoryStream;

// The header: version is read on its own, as a table of another version is refused before the fields
// after it are looked at; reserved is written (as 0) and not read.
struct TSvgTableHeader {
    uint16_t version = 0;
    uint32_t svgDocumentListOffset = 0;
    uint32_t reserved = 0;
};
constexpr TRecordLayout kSvgVersionLayout{TRecordField{u"version", &TSvgTableHeader::version}};
constexpr TRecordLayout kSvgDocumentListOffsetLayout{
    TRecordField{u"svgDocumentListOffset", &TSvgTableHeader::svgDocumentListOffset}};
constexpr TRecordLayout kSvgReservedLayout{TRecordField{u"reserved", &TSvgTableHeader::reserved}};
static_assert(kSvgVersionLayout.Size + kSvgDocumentListOffsetLayout.Size + kSvgReservedLayout.Size == 10);

// A record of the document list, after its numEntries (uint16).
struct TSvgDocumentRecord {
    uint16_t startGlyphID = 0;
    uint16_t endGlyphID = 0;
    uint32_t svgDocOffset = 0;
    uint32_t svgDocLength = 0;
};
constexpr TRecordLayout kSvgDocumentRecordLayout{
    TRecordField{u"startGlyphID", &TSvgDocumentRecord::startGlyphID},
    TRecordField{u"endGlyphID", &TSvgDocumentRecord::endGlyphID},
    TRecordField{u"svgDocOffset", &TSvgDocumentRecord::svgDocOffset},
    TRecordField{u"svgDocLength", &TSvgDocumentRecord::svgDocLength},
};
static_assert(kSvgDocumentRecordLayout.Size == 12);

// Inflated, a document of an SVG table may be at most this long: a small bomb of deflate data would
// otherwise claim up to 1032 times its size.
inline constexpr int64_t kMaxSVGDocumentSize = int64_t{64} << 20;

class TSVGDocument {
public:
    TSVGDocument();
    ~TSVGDocument();

    uint16_t StartGlyphID = 0;
    uint16_t EndGlyphID = 0;
    // The SVG text, uncompressed.
    std::unique_ptr<TMemoryStream> Document;
};

class TTableSVG : public TFontTable {
    QM_CLASS(TTableSVG, TFontTable, .LogTagName = u"TTableSVG")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("SVG ");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "SVG ".
    explicit TTableSVG(const TTag& TheTableTag);
    ~TTableSVG() override;

    void Clear();
    bool IsEmpty() override;
    // Appends a document for the one glyph (its index's low 16 bits) whose root element's id is
    // "glyph" and the index, which the OpenType SVG table asks of a glyph's element; text that is not
    // XML is stored unchanged. Nothing raises.
    void AddDocument(int32_t aGlyphIndex, TStream& aColorSVGDocument);
    // Raises FontException "Unknown SVG table version (%d)" for a version other than 0.
    void LoadFromStream(TStream& StreamData) override;
    // Raises FontException, writing nothing, when there are more than 65,535 documents or the table
    // would not fit 32-bit offsets.
    void SaveToStream(TStream& StreamData) override;

    TObjectList<TSVGDocument> SVGDocuments;

private:
    uint16_t fVersion = 0;
};

// What to do with the id attribute of an SVG document's root element.
enum class TSVGRootIdEdit : uint8_t {
    sieSet,            // set it to the id, replacing any id it had
    sieRemoveIfEquals, // remove it when its value is the id
};

// Parses the document as XML, edits its root element's id and writes it into aOut (cleared first) as XML,
// UTF-8, unindented. False, with aOut untouched, when the document is not XML.
bool EditSVGRootId(std::span<const uint8_t> aDocument, std::u16string_view aId, TSVGRootIdEdit aEdit,
                   TMemoryStream& aOut);

} // namespace qm
