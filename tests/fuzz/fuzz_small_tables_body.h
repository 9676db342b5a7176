// One fuzz input as a selector byte, two uint16 counts (big-endian) and the bytes of one of the small
// sfnt tables: the selector (mod 13) picks head, hhea, vhea, maxp, OS/2, post, hmtx, vmtx, loca, gasp,
// meta, DSIG or TSIV; the counts are the glyph count and the count of full metric records that hmtx
// and vmtx are given (loca takes the glyph count and the low bit of the second count as its format).
// The table is read, written, read again and written again.
//
// A finding is an exception other than the documented FontExceptions of counts the table's bytes
// cannot hold (hmtx, vmtx, loca, post), of a zero count of full records and of a wrong loca format, or
// a second write that differs from the first.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/string_list.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/gasp_table.h"
#include "sfnt/meta_table.h"
#include "sfnt/metrics_tables.h"
#include "sfnt/os2_table.h"
#include "sfnt/post_table.h"
#include "sfnt/signature_table.h"
#include "sfnt/volt_source_table.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace small_tables {

inline bool DocumentedReadError(const FontException& e) {
    const std::u16string& m = e.Message();
    return FuzzIsExactly<FontException>(e) &&
           (m.find(u"table of ") != std::u16string::npos || m.starts_with(u"'post' table cannot hold") ||
            m == u"hmtx numberOfHMetrics is zero while numGlyphs>0 !!" ||
            m == u"vmtx numOfLongVerMetrics is zero while numGlyphs>0 !!" ||
            m.starts_with(u"Wrong indexToLocFormat value"));
}

// A table of the selected kind, given the counts it needs before reading.
inline std::unique_ptr<TFontTable> MakeTable(int32_t kind, uint16_t numGlyphs, uint16_t second) {
    switch (kind) {
    case 0:
        return std::make_unique<TTableHead>(Tag("head"));
    case 1:
        return std::make_unique<TTableHhea>(Tag("hhea"));
    case 2:
        return std::make_unique<TTableVhea>(Tag("vhea"));
    case 3:
        return std::make_unique<TTableMaxp>(Tag("maxp"));
    case 4:
        return std::make_unique<TTableOS_2>(Tag("OS/2"));
    case 5:
        return std::make_unique<TTablePost>(Tag("post"));
    case 6: {
        auto hmtx = std::make_unique<TTableHmtx>(Tag("hmtx"));
        hmtx->InitializeNumGlyphs(numGlyphs);
        hmtx->SetNumberOfHMetrics(second);
        return hmtx;
    }
    case 7: {
        auto vmtx = std::make_unique<TTableVmtx>(Tag("vmtx"));
        vmtx->InitializeNumGlyphs(numGlyphs);
        vmtx->SetNumOfLongVerMetrics(second);
        return vmtx;
    }
    case 8: {
        auto loca = std::make_unique<TTableLoca>(Tag("loca"));
        loca->NumGlyphs = numGlyphs;
        loca->indexToLocFormat = static_cast<int16_t>(second & 1);
        return loca;
    }
    case 9:
        return std::make_unique<TTableGasp>(Tag("gasp"));
    case 10:
        return std::make_unique<TTableMeta>(Tag("meta"));
    case 11:
        return std::make_unique<TTableDSIG>(Tag("DSIG"));
    default:
        return std::make_unique<TTableTSIV>(Tag("TSIV"));
    }
}

// The table that reads what the first one wrote: the counts are what that one holds now.
inline std::unique_ptr<TFontTable> MakeSecond(int32_t kind, TFontTable& first) {
    if (auto* hmtx = dynamic_cast<TTableHmtx*>(&first)) {
        return MakeTable(kind, static_cast<uint16_t>(hmtx->Count()), hmtx->numberOfHMetrics());
    }
    if (auto* vmtx = dynamic_cast<TTableVmtx*>(&first)) {
        return MakeTable(kind, static_cast<uint16_t>(vmtx->Count()), vmtx->NumOfLongVerMetrics());
    }
    if (auto* loca = dynamic_cast<TTableLoca*>(&first)) {
        return MakeTable(kind, loca->NumGlyphs, static_cast<uint16_t>(loca->indexToLocFormat));
    }
    return MakeTable(kind, 0, 0);
}

} // namespace small_tables

inline std::string FuzzSmallTablesInput(const uint8_t* data, size_t size) {
    using namespace small_tables;
    TWarningCollector::Clear();
    if (size < 5) {
        return {};
    }
    const int32_t kind = data[0] % 13;
    const auto numGlyphs = static_cast<uint16_t>(data[1] << 8 | data[2]);
    const auto second = static_cast<uint16_t>(data[3] << 8 | data[4]);
    std::unique_ptr<TFontTable> first = MakeTable(kind, numGlyphs, second);
    try {
        TFuzzSpanStream in(data + 5, size - 5);
        first->LoadFromStream(in);
    } catch (const FontException& e) {
        return DocumentedReadError(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    try {
        if (auto* loca = dynamic_cast<TTableLoca*>(first.get()); loca && loca->NumGlyphs == 0) {
            return {}; // a loca table of no glyphs cannot be written, as documented
        }
        const std::vector<uint8_t> bytes = FuzzSavedTable(*first);
        std::unique_ptr<TFontTable> again = MakeSecond(kind, *first);
        TBytesStream in(bytes);
        again->LoadFromStream(in);
        return FuzzSavedTable(*again) == bytes ? std::string() : "a second write differs from the first";
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
