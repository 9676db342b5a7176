/*
 * Holds the size ranges of a gasp table and converts them between the list, the byte form and a
 * master's metrics. Ranges read from a stream or built from numbers pass through Add, which finds
 * their sorted place. Saving may raise the held version to suit the behaviours in the list. The
 * exchange with the metrics goes by position and covers the first ten ranges.
 */
#include "sfnt/gasp_table.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "sfnt/table_fields.h"
#include "variation/base_layers.h"

#include <array>
#include <span>
#include <vector>

namespace qm {

namespace {

// The gasp sizes a master's metrics hold, in range order.
constexpr std::array<int32_t TVariationMetrics::*, 10> kMasterGaspSizes = {
    &TVariationMetrics::f_gsp0, &TVariationMetrics::f_gsp1, &TVariationMetrics::f_gsp2,
    &TVariationMetrics::f_gsp3, &TVariationMetrics::f_gsp4, &TVariationMetrics::f_gsp5,
    &TVariationMetrics::f_gsp6, &TVariationMetrics::f_gsp7, &TVariationMetrics::f_gsp8,
    &TVariationMetrics::f_gsp9};

// Behaviours of version 0 are the grid-fitting and grey-scale flags; symmetric smoothing needs 1.
constexpr int32_t kVersion0Behaviours = 3;

} // namespace

TTableGasp::TTableGasp(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableGasp::~TTableGasp() = default;

void TTableGasp::Clear() {
    FList.Clear();
}

void TTableGasp::Add(std::unique_ptr<TGaspRange> Value) {
    // The strict comparison places a new range after those of equal size: adding 16 to 8, 16,
    // 65535 inserts at index 2.
    int32_t at = FList.Count();
    for (int32_t i = 0; i < FList.Count(); ++i) {
        if (FList.Items(i)->RangeMaxPPEM > Value->RangeMaxPPEM) {
            at = i;
            break;
        }
    }
    // The list gets the pointer first and the unique_ptr lets go afterwards, so the range is still
    // freed if Insert raises.
    FList.Insert(at, Value.get());
    Value.release();
}

void TTableGasp::AddRange(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior) {
    auto range = std::make_unique<TGaspRange>();
    // The size is narrowed before Add compares it, so 65536 becomes 0 and sorts to the front,
    // while -1 becomes 65535.
    range->RangeMaxPPEM = static_cast<uint16_t>(aRangeMaxPPEM);
    range->RangeGaspBehavior = static_cast<uint16_t>(aRangeGaspBehavior);
    Add(std::move(range));
}

void TTableGasp::Delete(int32_t Index) {
    FList.Delete(Index);
}

void TTableGasp::Remove(TGaspRange* aGaspRange) {
    FList.Remove(aGaspRange);
}

void TTableGasp::SetSingleGrayRange() {
    Clear();
    // Behaviour 10 is above kVersion0Behaviours, so Version() gives 0 only until SaveToStream
    // raises it to 1.
    FVersion = 0;
    AddRange(65535, 10);
}

void TTableGasp::LoadFromStream(TStream& StreamData) {
    Clear();
    TGaspHeader header;
    TTableFieldReader(StreamData, u"gasp").Read(kGaspHeaderLayout, header);
    // An unknown version is still stored, with the list left empty.
    FVersion = header.version;
    const uint16_t numRanges = header.numRanges;
    if (FVersion > 1) {
        LogFontWarningFmt(u"Unknown gasp table version (%d)", {static_cast<int32_t>(FVersion)});
        return;
    }
    // Counts whole records only. With 10 bytes left and 3 ranges declared, 10 / 4 gives 2, so two
    // ranges are read and the warning is logged.
    const int64_t fitting = (StreamData.Size() - StreamData.Position()) / kGaspRangeRecordLayout.Size;
    const int32_t count = fitting < numRanges ? static_cast<int32_t>(fitting) : numRanges;
    if (count < numRanges) {
        LogFontWarningFmt(u"'gasp' table holds %d of its %d ranges",
                          {count, static_cast<int32_t>(numRanges)});
    }
    std::vector<uint8_t> bytes(kGaspRangeRecordLayout.Size * static_cast<size_t>(count));
    if (count > 0) {
        StreamData.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    for (int32_t i = 0; i < count; ++i) {
        TGaspRangeRecord range;
        kGaspRangeRecordLayout.Load(
            std::span<const uint8_t>(bytes).subspan(kGaspRangeRecordLayout.Size * static_cast<size_t>(i)),
            range);
        // Going through AddRange sorts the ranges even if the stream holds them in another order.
        AddRange(range.rangeMaxPPEM, range.rangeGaspBehavior);
    }
}

void TTableGasp::SaveToStream(TStream& StreamData) {
    // The version is only ever raised: a version 1 table stays 1 even when its behaviours would
    // all fit version 0. This has to happen before the header is built from FVersion.
    if (FVersion == 0) {
        for (const TGaspRange* range : FList) {
            if (range->RangeGaspBehavior > kVersion0Behaviours) {
                FVersion = 1;
                break;
            }
        }
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(kGaspHeaderLayout.Size + kGaspRangeRecordLayout.Size * static_cast<size_t>(FList.Count()));
    kGaspHeaderLayout.Append(bytes, TGaspHeader{FVersion, static_cast<uint16_t>(FList.Count())});
    for (const TGaspRange* range : FList) {
        kGaspRangeRecordLayout.Append(bytes,
                                      TGaspRangeRecord{static_cast<uint16_t>(range->RangeMaxPPEM),
                                                       static_cast<uint16_t>(range->RangeGaspBehavior)});
    }
    StreamData.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TTableGasp::MetricsExport(const TVariationMetrics& aVariationMetrics) {
    // Ranges from the eleventh on keep their own sizes, and with fewer than ten ranges the
    // remaining gsp values are ignored.
    for (int32_t i = 0; i < FList.Count() && i < static_cast<int32_t>(kMasterGaspSizes.size()); ++i) {
        FList.Items(i)->RangeMaxPPEM = aVariationMetrics.*kMasterGaspSizes[static_cast<size_t>(i)];
    }
}

void TTableGasp::VariationMetricsImport(TVariationMetrics& aVariationMetrics) const {
    // Only the fields that have a range are written: with three ranges, f_gsp3 to f_gsp9 keep what
    // they held.
    for (int32_t i = 0; i < FList.Count() && i < static_cast<int32_t>(kMasterGaspSizes.size()); ++i) {
        aVariationMetrics.*kMasterGaspSizes[static_cast<size_t>(i)] = FList.Items(i)->RangeMaxPPEM;
    }
}

} // namespace qm
