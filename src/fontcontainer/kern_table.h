#pragma once
// The legacy kerning table ('kern', version 0): horizontal glyph-pair kerning held as one flat list of
// pairs. The font reader loads it and the kerning converter turns it into a GPOS pair lookup (and back);
// the font writer saves it.
//
// Byte form (big-endian): version, nTables, then subtables of version, length and coverage (uint16 each),
// the format in coverage's high byte. A format 0 subtable holds nPairs, searchRange, entrySelector,
// rangeShift, then nPairs records of left, right (uint16) and value (int16); a format 2 subtable holds
// a two-dimensional array of values indexed through a left and a right class table.
//
// Every horizontal subtable of version 0 and format 0 or 2 that is neither cross-stream nor of minimum
// values is read: a shaper applies them one after the other, adding the value each gives a pair, and a
// subtable with the override bit replaces what the ones before it gave (as the format defines it and
// FreeType does; HarfBuzz adds those values too). The list holds that sum for
// every pair that some subtable kerns (a format 2 subtable gives a pair for every two glyphs of its
// class tables with a value other than 0). Other subtables are left out with a warning.
//
// Writing gives the pairs sorted by left, then right glyph, in as many format 0 subtables of at most
// kMaxPairsPerSubtable pairs as they need (none when there are no pairs), so that each subtable's 16-bit
// length holds: the pairs of one glyph pair are in one subtable only, so their sum is the pair's value.
// Reading takes the last subtable's pairs from nPairs and the table's end rather than its length, which
// other writers keep to its low 16 bits when their one subtable needs more; any other subtable ends
// where its length says, as the next one begins there.
//
// Reading never raises: odd subtables, wrong search values and repeated pairs are warnings in
// TWarningCollector, and a table that ends early keeps what it holds, with a warning.

#include "fontdata/records/table_base.h"
#include "fontdata/records/table_list_items.h"
#include "fontdata/streams/font_record_layout.h"
#include "rtl/lists.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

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

// What a format 2 subtable has after its subtable header; each offset counts from the subtable's start.
struct TKernFormat2Header {
    uint16_t rowWidth = 0;
    uint16_t leftClassTable = 0;
    uint16_t rightClassTable = 0;
    uint16_t array = 0;
};
constexpr TRecordLayout kKernFormat2HeaderLayout{
    TRecordField{u"rowWidth", &TKernFormat2Header::rowWidth},
    TRecordField{u"leftClassTable", &TKernFormat2Header::leftClassTable},
    TRecordField{u"rightClassTable", &TKernFormat2Header::rightClassTable},
    TRecordField{u"array", &TKernFormat2Header::array},
};
static_assert(kKernFormat2HeaderLayout.Size == 8);

// A format 2 class table: nGlyphs uint16 class values follow, for the glyphs from firstGlyph on. A left
// value is the byte offset of the glyph's row from the subtable's start, a right value the byte offset
// of its column in a row; a pair's value is the int16 at the sum of the two.
struct TKernClassTableHeader {
    uint16_t firstGlyph = 0;
    uint16_t nGlyphs = 0;
};
constexpr TRecordLayout kKernClassTableHeaderLayout{
    TRecordField{u"firstGlyph", &TKernClassTableHeader::firstGlyph},
    TRecordField{u"nGlyphs", &TKernClassTableHeader::nGlyphs},
};
static_assert(kKernClassTableHeaderLayout.Size == 4);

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
    // The most pairs whose format 0 subtable length (14 + 6 per pair) fits its 16 bits.
    static constexpr int32_t kMaxPairsPerSubtable = 10920;
    // Coverage bits of a subtable.
    static constexpr uint16_t kCoverageHorizontal = 0x0001;
    static constexpr uint16_t kCoverageMinimum = 0x0002;
    static constexpr uint16_t kCoverageCrossStream = 0x0004;
    static constexpr uint16_t kCoverageOverride = 0x0008;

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
    // Sorts the pairs first; one subtable per kMaxPairsPerSubtable pairs.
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
    // The pairs of one subtable, as read.
    using TSubtablePairs = std::vector<TKernPairRecord>;
    // The pairs of the list by (left << 16 | right), while subtables are merged into it.
    using TPairIndex = std::unordered_map<uint32_t, TKerningPairEx*>;

    // aEnd: where the subtable's pairs may reach.
    void LoadFormat0Body(TStream& StreamData, int64_t aEnd, TSubtablePairs& aPairs);
    // aSubtable: the subtable's bytes from its header on, up to where its values may lie.
    void LoadFormat2Body(std::span<const uint8_t> aSubtable, int32_t aIndex, TSubtablePairs& aPairs);
    // Adds the subtable's pairs to the list: the value to a pair held, or in its place when aOverride.
    void MergeSubtablePairs(TSubtablePairs& aPairs, bool aOverride, TPairIndex& aIndex);
    // Reads aCount pair records, which the caller has checked the stream holds.
    void ReadPairRecords(TStream& StreamData, int32_t aCount, TSubtablePairs& aPairs);
    void AddKerningPairRecords(TStream& StreamData, int32_t aCount);
};

} // namespace qm
