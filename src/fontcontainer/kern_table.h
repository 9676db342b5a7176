#pragma once
// The legacy kerning table ('kern', version 0): horizontal glyph-pair kerning held as one flat list of
// pairs. The font reader loads it and the kerning converter turns it into a GPOS pair lookup (and back);
// the font writer saves it.
//
// Byte form (big-endian): version, nTables, then subtables of version, length and coverage (uint16 each),
// the format in coverage's high byte. Only the first format 0 subtable of subtable version 0 is read:
// nPairs, searchRange, entrySelector, rangeShift, then nPairs records of left, right (uint16) and value
// (int16). Writing gives one such subtable (none when there are no pairs), pairs sorted by left, then
// right glyph. The subtable's 16-bit length keeps its low bits when the pairs need more, as other
// writers and readers of the format do; readers therefore take the pairs from nPairs and the table's end.
//
// Reading never raises: odd subtables, wrong search values and repeated pairs are warnings in
// TWarningCollector, and a table that ends early keeps what it holds, with a warning.

#include "fontdata/records/table_base.h"
#include "fontdata/records/table_list_items.h"
#include "fontdata/streams/font_record_layout.h"
#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TSelectedGlyphList;
class TStream;

struct TKernHeader {
    uint16_t version = 0;
    uint16_t nTables = 0;
};
constexpr TRecordLayout kKernHeaderLayout{
    TRecordField{u"version", &TKernHeader::version},
    TRecordField{u"nTables", &TKernHeader::nTables},
};
static_assert(kKernHeaderLayout.Size == 4);

struct TKernSubtableHeader {
    uint16_t version = 0;
    uint16_t length = 0;
    uint16_t coverage = 0;
};
constexpr TRecordLayout kKernSubtableHeaderLayout{
    TRecordField{u"version", &TKernSubtableHeader::version},
    TRecordField{u"length", &TKernSubtableHeader::length},
    TRecordField{u"coverage", &TKernSubtableHeader::coverage},
};
static_assert(kKernSubtableHeaderLayout.Size == 6);

// What a format 0 subtable has after its subtable header; nPairs pair records follow.
struct TKernFormat0Header {
    uint16_t nPairs = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
};
constexpr TRecordLayout kKernFormat0HeaderLayout{
    TRecordField{u"nPairs", &TKernFormat0Header::nPairs},
    TRecordField{u"searchRange", &TKernFormat0Header::searchRange},
    TRecordField{u"entrySelector", &TKernFormat0Header::entrySelector},
    TRecordField{u"rangeShift", &TKernFormat0Header::rangeShift},
};
static_assert(kKernFormat0HeaderLayout.Size == 8);

// Also the record of the pair snapshots of LoadKerningPairsFromStream and SaveKerningPairsToStream.
struct TKernPairRecord {
    uint16_t left = 0;
    uint16_t right = 0;
    int16_t value = 0;
};
constexpr TRecordLayout kKernPairRecordLayout{
    TRecordField{u"left", &TKernPairRecord::left},
    TRecordField{u"right", &TKernPairRecord::right},
    TRecordField{u"value", &TKernPairRecord::value},
};
static_assert(kKernPairRecordLayout.Size == 6);

// Owns its pairs.
class TKerningPairListNew : public TObjectList<TKerningPairEx> {};

class TTableKern : public TFontTable {
    QM_CLASS(TTableKern, TFontTable, .LogTagName = u"TTableKern")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("kern");
    // The format's pair count is 16 bits wide.
    static constexpr int32_t kMaxKerningPairs = 65535;

    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "kern".
    explicit TTableKern(const TTag& TheTableTag);
    ~TTableKern() override;

    // Frees every pair; the sorted flag stays as it is.
    void Clear();
    // Nothing once the table holds kMaxKerningPairs pairs; otherwise appends the pair, each value kept to
    // its low 16 bits (the value signed).
    void AddKerningPairNew(int32_t aGlyphLeft, int32_t aGlyphRight, int32_t aKernValue);
    // EArgumentOutOfRangeException outside the list.
    TKerningPairEx* Get(int32_t Index) const { return fKerningPairListNew.Items(Index); }
    int32_t Count() const { return fKerningPairListNew.Count(); }
    bool IsEmpty() override { return Count() == 0; }

    // By Left, then Right, unsigned; equal pairs in no particular order. Nothing when known sorted.
    void SortPairs();
    // Removes and frees the pair.
    void Remove(TKerningPairEx* TheKerningPair);
    // Sorts, then keeps one pair of each (Left, Right); each surplus copy is a warning.
    void RemoveDuplicates();
    // The first pair of the two glyphs in list order; -1 when none.
    int32_t KerningPairIndex(int32_t KerningLeft, int32_t KerningRight) const;

    void LoadFromStream(TStream& StreamData) override;
    // Sorts the pairs first.
    void SaveToStream(TStream& StreamData) override;

    // A snapshot of the pairs touching some glyphs: a uint16 count, then left, right, value records
    // (big-endian). Loading adds the pairs to those held; a count beyond the stream's bytes raises
    // EReadError before any pair is added.
    void LoadKerningPairsFromStream(TStream& StreamData);
    // Every pair whose left or right glyph is selected, from the last pair to the first, each once.
    void SaveKerningPairsToStream(TStream& StreamData, TSelectedGlyphList& TheSelectedGlyphList) const;

    // The table version as read, written back as it is (0 for a new table).
    uint16_t Version = 0;
    TKerningPairListNew fKerningPairListNew;
    bool fPairsAreSorted = false;

private:
    void LoadFormat0Body(TStream& StreamData);
    // Reads aCount pair records, which the caller has checked the stream holds.
    void AddKerningPairRecords(TStream& StreamData, int32_t aCount);
};

} // namespace qm
