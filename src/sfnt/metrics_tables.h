#pragma once
// The per-glyph tables whose counts live in other tables: the horizontal and vertical metrics ('hmtx',
// 'vmtx') and the glyph locations ('loca'). The importer gives each its counts (from 'maxp', 'hhea',
// 'vhea' and 'head') before loading it; the exporter appends one entry per glyph in glyph order and
// lets the table choose its compact form.
//
// Byte forms (big-endian):
//   hmtx: numberOfHMetrics records of advanceWidth (uint16) and lsb (int16), then an lsb (int16) for
//         each further glyph, whose advance is the last record's.
//   vmtx: the same with advanceHeight and topSideBearing and NumOfLongVerMetrics records.
//   loca: NumGlyphs + 1 offsets into 'glyf': uint16 halves (format 0) or uint32 (format 1).
//
// Loading checks the counts against the table's bytes first: counts that need more bytes than the
// window holds raise FontException before anything is read or allocated.

#include "fontdata/records/table_base.h"
#include "fontdata/records/table_list_items.h"
#include "fontdata/streams/font_record_layout.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

class TStream;

// A glyph's advance and side bearing as 'hmtx' and 'vmtx' store them: a full record (longHorMetric,
// vertMetric), or the side bearing alone for the glyphs after the full records.
struct TLongMetricRecord {
    uint16_t advance = 0;
    int16_t sideBearing = 0;
};
constexpr TRecordLayout kLongHorMetricLayout{
    TRecordField{u"advanceWidth", &TLongMetricRecord::advance},
    TRecordField{u"lsb", &TLongMetricRecord::sideBearing},
};
static_assert(kLongHorMetricLayout.Size == 4);
constexpr TRecordLayout kLeftSideBearingLayout{
    TRecordField{u"leftSideBearings", &TLongMetricRecord::sideBearing}};
static_assert(kLeftSideBearingLayout.Size == 2);
constexpr TRecordLayout kVertMetricLayout{
    TRecordField{u"advanceHeight", &TLongMetricRecord::advance},
    TRecordField{u"topSideBearing", &TLongMetricRecord::sideBearing},
};
static_assert(kVertMetricLayout.Size == 4);
constexpr TRecordLayout kTopSideBearingLayout{
    TRecordField{u"topSideBearings", &TLongMetricRecord::sideBearing}};
static_assert(kTopSideBearingLayout.Size == 2);

class TTableHmtx : public TFontTable {
    QM_CLASS(TTableHmtx, TFontTable, .LogTagName = u"TTableHmtx")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("hmtx");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "hmtx".
    explicit TTableHmtx(const TTag& TheTableTag);
    ~TTableHmtx() override;

    // The glyph count the next LoadFromStream reads.
    void InitializeNumGlyphs(uint16_t aValue) { fNumGlyphs = aValue; }
    uint16_t numberOfHMetrics() const { return FnumberOfHMetrics; }
    // Keeps the low 16 bits.
    void SetNumberOfHMetrics(int32_t aValue) { FnumberOfHMetrics = static_cast<uint16_t>(aValue); }
    void SetAllowRepeatLastWidth(bool aValue) { fAllowRepeatLastWidth = aValue; }

    // Raises FontException "hmtx numberOfHMetrics is zero while numGlyphs>0 !!", and for counts the
    // table's bytes cannot hold; full records beyond the glyph count are ignored.
    void LoadFromStream(TStream& StreamData) override;
    // UpdateNumberOfHMetrics, then every record: the first numberOfHMetrics in full, the rest as side
    // bearings.
    void SaveToStream(TStream& StreamData) override;

    // Appends a record (the low 16 bits of each value).
    void AddHorizontalMetrics(int32_t LeftSideBearing, int32_t AdvanceWidth);
    // Takes ownership.
    void Add(std::unique_ptr<THmtxMetrics> HmtxMetrics);
    // A zero record at the index; the glyph count grows by one.
    void Insert(int32_t GlyphIndex);
    // The glyph count shrinks by one.
    void Delete(int32_t GlyphIndex);
    void Swap(int32_t Index1, int32_t Index2);
    void Clear();
    int32_t Count() const { return HmtxMetricsList.Count(); }

    // An index not below the count raises FontException "GetHorizontalMetricsWidth" or
    // "GetHorizontalMetricsLeftSide"; both setters raise the latter.
    uint16_t GetHorizontalMetricsWidth(int32_t Index) const;
    int16_t GetHorizontalMetricsLeftSide(int32_t Index) const;
    // A negative width is stored as 0; otherwise the low 16 bits.
    void SetHorizontalMetricsWidth(int32_t Index, int32_t Value);
    void SetHorizontalMetricsLeftSide(int32_t Index, int32_t Value);

    // The trailing run of records with the last record's advance is stored as side bearings, but for
    // its first record; record 0 is never compared, so two or more records give at least 2.
    void UpdateNumberOfHMetrics();
    // Sum of all advances div the count (0 for none).
    int32_t CalculatedAvgCharWidthVersion012() const;
    // Sum of all advances div the number of non-zero advances (0 for none).
    int32_t CalculatedAvgCharWidthVersion3() const;

    TObjectList<THmtxMetrics> HmtxMetricsList;

private:
    THmtxMetrics& Record(int32_t Index, const char16_t* aError) const;

    uint16_t FnumberOfHMetrics = 0;
    uint16_t fNumGlyphs = 0;
    bool fAllowRepeatLastWidth = true;
};

class TTableVmtx : public TFontTable {
    QM_CLASS(TTableVmtx, TFontTable, .LogTagName = u"TTableVmtx")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("vmtx");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "vmtx".
    explicit TTableVmtx(const TTag& TheTableTag);
    ~TTableVmtx() override;

    void InitializeNumGlyphs(uint16_t aValue) { fNumGlyphs = aValue; }
    uint16_t NumOfLongVerMetrics() const { return fNumOfLongVerMetrics; }
    void SetNumOfLongVerMetrics(uint16_t aValue) { fNumOfLongVerMetrics = aValue; }

    // Raises FontException "vmtx numOfLongVerMetrics is zero while numGlyphs>0 !!", and for counts the
    // table's bytes cannot hold.
    void LoadFromStream(TStream& StreamData) override;
    void SaveToStream(TStream& StreamData) override;

    void AddVerticalMetrics(int32_t TopSideBearing, int32_t AdvanceHeight);
    void Clear();
    int32_t Count() const { return VmtxMetricsList.Count(); }

    // Index errors: "GetHorizontalMetricsLeftSide" for the top side bearing getter and both setters,
    // "GetHorizontalMetricsWidth" for the height getter.
    int16_t GetVerticalMetricsTopSide(int32_t Index) const;
    uint16_t GetVerticalMetricsHeight(int32_t Index) const;
    void SetVerticalMetricsTopSide(int32_t Index, int32_t Value);
    // A negative height is stored as 0.
    void SetVerticalMetricsHeight(int32_t Index, int32_t Value);

    void UpdateNumberOfVMetrics();

    TObjectList<TVmtxMetrics> VmtxMetricsList;

private:
    TVmtxMetrics& Record(int32_t Index, const char16_t* aError) const;

    uint16_t fNumOfLongVerMetrics = 0;
    uint16_t fNumGlyphs = 0;
};

class TTableLoca : public TFontTable {
    QM_CLASS(TTableLoca, TFontTable, .LogTagName = u"TTableLoca")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("loca");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "loca".
    explicit TTableLoca(const TTag& TheTableTag);
    ~TTableLoca() override;

    void Clear();
    // NumGlyphs + 1 offsets in indexToLocFormat; another format raises FontException "Wrong
    // indexToLocFormat value %d", offsets the table cannot hold raise FontException. An offset that is
    // not a multiple of 4 is kept with a warning.
    void LoadFromStream(TStream& StreamData) override;
    // The first NumGlyphs + 1 offsets. Raises FontException "Can't save loca table to stream when
    // numglyphs is zero!", "Wrong indexToLocFormat value %d", and when the list holds fewer offsets.
    void SaveToStream(TStream& StreamData) override;

    void AddOffset(uint32_t Offset);
    TIndexToLocation* Get(int32_t Index) const { return IndexToLocationList.Items(Index); }
    TIndexToLocation* Items(int32_t Index) const { return Get(Index); }
    int32_t Count() const { return IndexToLocationList.Count(); }
    // Short (0) when every offset is even and below 0x20000, else long (1); 0 for no offsets.
    void UpdateIndexToLocFormat();

    TObjectList<TIndexToLocation> IndexToLocationList;
    int16_t indexToLocFormat = 0;
    uint16_t NumGlyphs = 0;
};

} // namespace qm
