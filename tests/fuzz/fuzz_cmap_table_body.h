// One fuzz input as a glyph count (uint16, big-endian) followed by an OpenType 'cmap' table: read with
// the glyph check against that count, written, read again and written again.
//
// The table read again must hold the same records in the same order, each subtable in the same format
// with what that format keeps of the first reading (worked out here from the mappings): format 0 every
// code 0 to 255, with the glyph of its first mapping when that fits a byte, else glyph 0; format 6 every
// code of the span of the mapped 16-bit codes (at most 32,762), glyph 0 where none is mapped; format 4
// the first mapping of each character up to U+FFFE (when nothing was cut for the size); format 2 those
// up to U+FFFF to glyphs other than 0; formats 12 and 13 those up to U+10FFFF; format 14 each sequence
// once, by selector, defaults before the others, in base order. The code-page records go through the
// code page and back. The second write must give the same bytes as the first.
//
// A finding is a broken round trip or an exception other than the reader's FontException for a header
// that does not fit or a format 4 subtable of no segments, and the writer's for a format 2 subtable
// beyond 65,535 bytes.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/code_pages.h"
#include "sfnt/cmap/cmap_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qm::fuzz {

namespace cmap_table {

using TPairs = std::vector<std::pair<int32_t, int32_t>>;
using TSequences = std::vector<std::tuple<int32_t, int32_t, int32_t>>; // selector, base, glyph

inline int32_t CodePageOf(const TCmapEncodingTableEntry& e) {
    if (e.PlatFormID != 3) {
        return 0;
    }
    return e.PlatformSpecificEncodingID == 3   ? 936
           : e.PlatformSpecificEncodingID == 4 ? 950
           : e.PlatformSpecificEncodingID == 5 ? 949
                                               : 0;
}

// The first mapping of each character from lo to hi, by character.
inline TPairs FirstMappings(TPairs pairs, int64_t lo, int64_t hi) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TPairs result;
    for (const auto& [c, g] : pairs) {
        if (c >= lo && c <= hi && (result.empty() || result.back().first != c)) {
            result.emplace_back(c, g);
        }
    }
    return result;
}

inline TPairs Kept(const TCmapEncodingTableEntry& e, bool& exact) {
    const TCmapEncodingSubTable& s = *e.CmapEncodingSubTable;
    TPairs pairs;
    for (int32_t i = 0; i < s.Count(); ++i) {
        pairs.emplace_back(s.Get(i).Character, s.Get(i).GlyphIndex);
    }
    const int32_t codePage = CodePageOf(e);
    TCodePageConverter converter(codePage);
    if (codePage != 0) {
        TPairs coded;
        for (const auto& [c, g] : pairs) {
            if (const int32_t code = converter.UnicodeToChar(c); code >= 0) {
                coded.emplace_back(code, g);
            }
        }
        pairs = coded;
    }
    TPairs kept;
    switch (s.SubTableFormat()) {
    case 0: {
        const TPairs first = FirstMappings(pairs, 0, 255);
        for (int32_t code = 0; code < 256; ++code) {
            kept.emplace_back(code, 0);
        }
        for (const auto& [c, g] : first) {
            kept[static_cast<size_t>(c)].second = g <= 255 ? g : 0;
        }
        break;
    }
    case 6: {
        const TPairs first = FirstMappings(pairs, 0, 0xFFFF);
        const int32_t lo = first.empty() ? 0 : first.front().first;
        const int32_t hi = first.empty() ? 0 : std::min(first.back().first, lo + 32762 - 1);
        for (int32_t code = lo; code <= hi; ++code) {
            kept.emplace_back(code, 0);
        }
        for (const auto& [c, g] : first) {
            if (c <= hi) {
                kept[static_cast<size_t>(c - lo)].second = g;
            }
        }
        break;
    }
    case 4:
        kept = FirstMappings(pairs, 0, 0xFFFE);
        break;
    case 2:
        for (const auto& m : FirstMappings(pairs, 0, 0xFFFF)) {
            if (m.second != 0) {
                kept.push_back(m);
            }
        }
        break;
    case 12:
    case 13:
        kept = FirstMappings(pairs, 0, 0x10FFFF);
        break;
    default:
        break;
    }
    if (codePage != 0) {
        TPairs back;
        for (const auto& [code, g] : kept) {
            if (const int32_t c = converter.CharToUnicode(code); c >= 0) {
                back.emplace_back(c, g);
            }
        }
        kept = back;
    }
    exact =
        exact && !(s.SubTableFormat() == 4 && const_cast<TCmapEncodingSubTable&>(s).Format4CutCount() > 0);
    std::stable_sort(kept.begin(), kept.end());
    return kept;
}

inline TPairs Read(const TCmapEncodingTableEntry& e) {
    const TCmapEncodingSubTable& s = *e.CmapEncodingSubTable;
    TPairs pairs;
    for (int32_t i = 0; i < s.Count(); ++i) {
        pairs.emplace_back(s.Get(i).Character, s.Get(i).GlyphIndex);
    }
    std::stable_sort(pairs.begin(), pairs.end());
    return pairs;
}

inline TSequences KeptSequences(const TCmapEncodingSubTable& s) {
    TSequences sorted;
    for (const TVariationSequence& v : s.fUnicodeVariationSequences.fItems) {
        if (v.Base >= 0 && v.Base <= 0xFFFFFF && v.Selector >= 0 && v.Selector <= 0xFFFFFF &&
            v.GlyphIndex <= 0xFFFF) {
            sorted.emplace_back(v.Selector, v.Base, v.GlyphIndex);
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return std::make_pair(std::get<0>(a), std::get<1>(a)) <
               std::make_pair(std::get<0>(b), std::get<1>(b));
    });
    TSequences once;
    for (const auto& v : sorted) {
        if (once.empty() || std::get<0>(once.back()) != std::get<0>(v) ||
            std::get<1>(once.back()) != std::get<1>(v)) {
            once.push_back(v);
        }
    }
    // Read back: per selector, the defaults (glyph -base) and then the others.
    std::stable_sort(once.begin(), once.end(), [](const auto& a, const auto& b) {
        const bool da = std::get<2>(a) < 0;
        const bool db = std::get<2>(b) < 0;
        return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : da > db;
    });
    for (auto& v : once) {
        if (std::get<2>(v) < 0) {
            std::get<2>(v) = -std::get<1>(v);
        }
    }
    return once;
}

inline TSequences ReadSequences(const TCmapEncodingSubTable& s) {
    TSequences read;
    for (const TVariationSequence& v : s.fUnicodeVariationSequences.fItems) {
        read.emplace_back(v.Selector, v.Base, v.GlyphIndex);
    }
    return read;
}

inline std::vector<uint8_t> Saved(TTableCmap& cmap) {
    TMemoryStream stream;
    cmap.SaveToStream(stream);
    return stream.ToBytes();
}

inline bool BudgetReported() {
    const TStringList warnings = TWarningCollector::Warnings();
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        if (warnings[i].find(u"code points; the rest of the table is not read") != std::u16string::npos) {
            return true;
        }
    }
    return false;
}

inline std::string Compare(const TTableCmap& first, const TTableCmap& second) {
    if (first.NumberOfEncodingTables() != second.NumberOfEncodingTables()) {
        return "the records differ in number";
    }
    for (int32_t i = 0; i < first.NumberOfEncodingTables(); ++i) {
        const TCmapEncodingTableEntry& a = *first.GetCmapEncodingTableEntry(i);
        const TCmapEncodingTableEntry& b = *second.GetCmapEncodingTableEntry(i);
        const std::string record = "record " + std::to_string(i) + " (" + std::to_string(a.PlatFormID) + "," +
                                   std::to_string(a.PlatformSpecificEncodingID) + ")";
        if (a.PlatFormID != b.PlatFormID || a.PlatformSpecificEncodingID != b.PlatformSpecificEncodingID) {
            return record + " has another pair";
        }
        const TCmapEncodingSubTable& sa = *a.CmapEncodingSubTable;
        const TCmapEncodingSubTable& sb = *b.CmapEncodingSubTable;
        if (sa.SubTableFormat() != sb.SubTableFormat()) {
            return record + " has another format";
        }
        const uint32_t language =
            sa.SubTableFormat() <= 6 ? sa.FSubTableLanguage & 0xFFFF : sa.FSubTableLanguage;
        if (sa.SubTableFormat() != 14 && sb.FSubTableLanguage != language) {
            return record + " has another language";
        }
        bool exact = true;
        const TPairs kept = Kept(a, exact);
        const TPairs read = Read(b);
        if (exact ? kept != read : !std::includes(kept.begin(), kept.end(), read.begin(), read.end())) {
            return record + " (format " + std::to_string(sa.SubTableFormat()) + ") has other mappings";
        }
        if (KeptSequences(sa) != ReadSequences(sb)) {
            return record + " has other variation sequences";
        }
    }
    return {};
}

} // namespace cmap_table

inline std::string FuzzCmapTableInput(const uint8_t* data, size_t size) {
    using namespace cmap_table;
    TWarningCollector::Clear();
    if (size < 2) {
        return {};
    }
    const auto numGlyphs = static_cast<uint16_t>(data[0] << 8 | data[1]);
    TTableCmap first(Tag("cmap"));
    try {
        first.InitializeNumGlyphs(numGlyphs);
        TFuzzSpanStream in(data + 2, size - 2);
        first.LoadFromStream(in);
    } catch (const FontException& e) {
        const bool documented =
            FuzzIsExactly<FontException>(e) && (e.Message() == u"Cmap Format 4 NumberOfSegments=0 !" ||
                                                e.Message().starts_with(u"Failed to read 'cmap' header"));
        return documented ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    try {
        std::vector<uint8_t> bytes;
        try {
            bytes = Saved(first);
        } catch (const FontException& e) {
            if (FuzzIsExactly<FontException>(e) && e.Message().starts_with(u"Cmap Format 2 subtable of ")) {
                return {};
            }
            throw;
        }
        TWarningCollector::Clear();
        TTableCmap second(Tag("cmap"));
        TBytesStream again(bytes);
        second.LoadFromStream(again);
        if (BudgetReported()) {
            return {}; // what the writer spread out (format 6 gaps) may pass the budget the input kept to
        }
        if (std::string finding = Compare(first, second); !finding.empty()) {
            return finding;
        }
        return Saved(second) == bytes ? std::string() : "a second write differs from the first";
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
