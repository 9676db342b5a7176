#pragma once
// The PostScript table ('post'): the italic angle, the underline, the fixed-pitch flag and, in version
// 2.0, one PostScript name per glyph. Versions 1.0, 2.0 and 3.0 are read (1.0 as the 258 standard
// names, held as 2.0); 2.5 and 4.0 are refused with a warning and held as 2.0 without names. Only 2.0
// (with names) and 3.0 (without) are written.
//
// Byte form (big-endian): version, italicAngle (Fixed), underlinePosition, underlineThickness (FWORD),
// isFixedPitch and the four memory fields (uint32), 32 bytes; version 2.0 then has numGlyphs (uint16),
// a glyphNameIndex (uint16) per glyph and the stored names, each a length byte and its characters.
// Index 0 .. 257 is a name of the standard Macintosh order as StandardMacGlyphName gives it (172
// "nonbreakingspace", 210 "apple", 250 "Idotaccent", as other tools read them); 258 + k is the k-th
// stored name. Every name that is not standard is stored once per glyph, never shared.
//
// Reading: a header that ends early reads its missing fields as 0, with a warning; a glyph count
// beyond the table's bytes raises FontException; a stored name beyond the table's end reads as empty.
// Writing: past the 65,278th stored name the index is 0 (".notdef"), with a warning.

#include "fontdata/records/font_data_types.h"
#include "fontdata/records/table_base.h"
#include "fontdata/streams/font_record_layout.h"
#include "geometry/point_blocks.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TStream;
class TVariationMetrics;
class TMetricsExtended;
class TVarInstance;

// One glyph's name, in the single-byte code page (Windows-1252), at most 255 characters.
class TPostScriptNameEntry {
public:
    // One per glyph: the entries take the point storage (geometry/point_blocks.h) rather than one heap
    // request each.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    std::string PostScriptGlyphName;
};

class TTablePost : public TFontTable {
    QM_CLASS(TTablePost, TFontTable, .LogTagName = u"TTablePost")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("post");
    // The first index of a stored name, and the largest index a glyph can have.
    static constexpr int32_t kFirstStoredNameIndex = 258;
    static constexpr int32_t kMaxNameIndex = 65535;

    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "post". Version 3.0,
    // underline position -217 and thickness 150.
    explicit TTablePost(const TTag& aTableTag);
    ~TTablePost() override;

    void LoadFromStream(TStream& aStream) override;
    // Version 2.0 when there are names and the names of no standard Macintosh glyph fit the 65,278
    // stored names an index can reach; else 3.0, without names (with a warning when there were names).
    void SaveToStream(TStream& aStream) override;
    // The names that version 2.0 has to store (every name of no standard Macintosh glyph, once per
    // glyph), and whether they fit.
    int32_t StoredNameCount() const;
    bool StoredNamesFit() const { return StoredNameCount() <= kMaxNameIndex - kFirstStoredNameIndex + 1; }

    // Empty when Index is not below the number of names.
    std::u16string GetPostScriptName(int32_t Index) const;
    // Raises FontException "SetPostScriptName Index %d, Value %s, while count is %d" past the end.
    void SetPostScriptName(int32_t Index, std::u16string_view Value);
    void AddPostScriptName(std::u16string_view Value);
    uint16_t NumberOfEntries() const { return static_cast<uint16_t>(PostScriptNameEntries.Count()); }

    // Italic angle from the extended metrics, the underline from the variation metrics (saturated to
    // 16 bits with a warning), fixed pitch when the PANOSE family kind is 2 and its proportion 9.
    void ExportData(const TVariationMetrics& aVariationMetrics, const TMetricsExtended& aMetricsExtended,
                    const TVarInstance& aVarInstance);
    void GlobalMetricsImport(TMetricsExtended& aMetricsExtended) const;
    void VariationMetricsImport(TVariationMetrics& aVariationMetrics) const;

    const TFixedRec& FormatType() const { return fFormatType; }
    const TFixedRec& ItalicAngle() const { return fItalicAngle; }
    int16_t UnderlinePosition() const { return fUnderlinePosition; }
    int16_t UnderlineThickness() const { return fUnderlineThickness; }
    uint32_t IsFixedPitch() const { return fIsFixedPitch; }

    TObjectList<TPostScriptNameEntry> PostScriptNameEntries;

    // The table's byte layout (below the class).
    struct TFields;

private:
    void ReadVersion2Names(TStream& aStream);
    void WriteVersion2Names(TStream& aStream) const;

    TFixedRec fFormatType;
    TFixedRec fItalicAngle;
    int16_t fUnderlinePosition = -217;
    int16_t fUnderlineThickness = 150;
    uint32_t fIsFixedPitch = 0;
    uint32_t fMinMemType42 = 0;
    uint32_t fMaxMemType42 = 0;
    uint32_t fMinMemType1 = 0;
    uint32_t fMaxMemType1 = 0;
};

// What version 2.0 adds after the header: numGlyphs, then as many glyphNameIndex values (uint16) and the
// stored names.
struct TPostVersion2Header {
    uint16_t numGlyphs = 0;
};

struct TTablePost::TFields {
    // The memory fields are read and written as 0.
    static constexpr TRecordLayout Header{
        TRecordField{u"version", &TTablePost::fFormatType},
        TRecordField{u"italicAngle", &TTablePost::fItalicAngle},
        TRecordField{u"underlinePosition", &TTablePost::fUnderlinePosition},
        TRecordField{u"underlineThickness", &TTablePost::fUnderlineThickness},
        TRecordField{u"isFixedPitch", &TTablePost::fIsFixedPitch},
        TRecordField{u"minMemType42", &TTablePost::fMinMemType42},
        TRecordField{u"maxMemType42", &TTablePost::fMaxMemType42},
        TRecordField{u"minMemType1", &TTablePost::fMinMemType1},
        TRecordField{u"maxMemType1", &TTablePost::fMaxMemType1},
    };
    static_assert(Header.Size == 32);
    static constexpr TRecordLayout Version2{TRecordField{u"numGlyphs", &TPostVersion2Header::numGlyphs}};
    static_assert(Version2.Size == 2);
};

} // namespace qm
