#pragma once
// The grid-fitting and scan-conversion table ('gasp'): the rasteriser behaviour per size range, kept in
// ascending rangeMaxPPEM (equal sizes in the order added).
//
// Byte form (big-endian): version, numRanges (uint16), then per range rangeMaxPPEM and
// rangeGaspBehavior (uint16). Reading never raises: an unknown version reads no range, and ranges
// beyond the table's end are left out, each with a warning.

#include "fontdata/records/table_base.h"
#include "fontdata/records/table_list_items.h"
#include "fontdata/streams/font_record_layout.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

class TStream;
class TVariationMetrics;

struct TGaspHeader {
    uint16_t version = 0;
    uint16_t numRanges = 0;
};
constexpr TRecordLayout kGaspHeaderLayout{
    TRecordField{u"version", &TGaspHeader::version},
    TRecordField{u"numRanges", &TGaspHeader::numRanges},
};
static_assert(kGaspHeaderLayout.Size == 4);

struct TGaspRangeRecord {
    uint16_t rangeMaxPPEM = 0;
    uint16_t rangeGaspBehavior = 0;
};
constexpr TRecordLayout kGaspRangeRecordLayout{
    TRecordField{u"rangeMaxPPEM", &TGaspRangeRecord::rangeMaxPPEM},
    TRecordField{u"rangeGaspBehavior", &TGaspRangeRecord::rangeGaspBehavior},
};
static_assert(kGaspRangeRecordLayout.Size == 4);

class TTableGasp : public TFontTable {
    QM_CLASS(TTableGasp, TFontTable, .LogTagName = u"TTableGasp")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("gasp");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "gasp".
    explicit TTableGasp(const TTag& TheTableTag);
    ~TTableGasp() override;

    void Clear();
    TGaspRange* Get(int32_t Index) const { return FList.Items(Index); }
    TGaspRange* Items(int32_t Index) const { return Get(Index); }
    int32_t Count() const { return FList.Count(); }
    uint16_t Version() const { return FVersion; }

    // Before the first range with a greater size; takes ownership.
    void Add(std::unique_ptr<TGaspRange> Value);
    // A range of the low 16 bits of both values, added as Add does.
    void AddRange(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior);
    void Delete(int32_t Index);
    // Removes and frees the range.
    void Remove(TGaspRange* aGaspRange);
    // Version 0 and one range: 65535, grey-scale with symmetric smoothing (10).
    void SetSingleGrayRange();

    void LoadFromStream(TStream& StreamData) override;
    // A version 0 table with a behaviour above 3 (the symmetric flags) is written, and held, as 1.
    void SaveToStream(TStream& StreamData) override;

    // The sizes of ranges 0 to 9 from a master's gsp0 .. gsp9; not re-sorted.
    void MetricsExport(const TVariationMetrics& aVariationMetrics);
    void VariationMetricsImport(TVariationMetrics& aVariationMetrics) const;

private:
    TObjectList<TGaspRange> FList;
    uint16_t FVersion = 0;
};

} // namespace qm
