// The 16-bit formats of the character map: format 0 (a byte per code), format 4 (segments of the Basic
// Multilingual Plane) and format 6 (a trimmed array).

#include "sfnt/cmap/cmap_format_io.h"
#include "sfnt/cmap/cmap_subtable.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"

#include <algorithm>

namespace qm {

using cmap_io::TCmapMappingSink;

namespace {

using TMappings = std::span<const TCharacterToGlyphIndexMapping>;

// 6 bytes: the format, length and language words. The glyph bytes follow, so a full subtable is 6
// + 256 = 262 bytes long.
constexpr int64_t kFormat0Header = kCmapByteHeaderLayout.Size;
// The header and the reservedPad after endCode.
constexpr int64_t kFormat4Header = kCmapFormat4HeaderLayout.Size + 2;
constexpr int64_t kFormat6Header = kCmapFormat6HeaderLayout.Size;
// The length field of these formats is 16 bits wide, so formats 4 and 6 plan their content against
// this limit before writing it.
constexpr int64_t kMaxSubtableLength16 = 0xFFFF;

// One segment of a format 4 subtable being written: the mappings First .. First + (EndCode - StartCode).
struct TFormat4Segment {
    // The defaults describe the final segment: U+FFFF alone, by delta. Both codes are inclusive,
    // so a segment holds EndCode - StartCode + 1 codes.
    int32_t StartCode = 0xFFFF;
    int32_t EndCode = 0xFFFF;
    // True when idDelta alone gives the glyphs and the segment takes no glyphIdArray entries. The
    // final segment counts as one, which makes its cost 8 bytes.
    bool Delta = true;
    bool Final = true;
    // Index into the sorted mappings, not a character. The codes of a segment are contiguous, so
    // code StartCode + k belongs to mapping First + k.
    size_t First = 0;
};

// The last index of the run from s on whose characters and glyphs both step by one.
size_t DeltaRunEnd(const TMappings& m, size_t s) {
    size_t e = s;
    // Both differences are taken from s as int, so a glyph step from 65535 to 0 is -65535 and ends
    // the run instead of wrapping to 1.
    while (e + 1 < m.size() && m[e + 1].Character - m[s].Character == static_cast<int64_t>(e + 1 - s) &&
           m[e + 1].GlyphIndex - m[s].GlyphIndex == static_cast<int64_t>(e + 1 - s)) {
        ++e;
    }
    return e;
}

// The last index of the run from s on whose characters step by one.
size_t ContiguousEnd(const TMappings& m, size_t s) {
    size_t e = s;
    while (e + 1 < m.size() && m[e + 1].Character - m[s].Character == static_cast<int64_t>(e + 1 - s)) {
        ++e;
    }
    return e;
}

// The segment that covers the mappings from s on (m sorted, one per character, none of U+FFFF): a run
// of four or more mappings stepping together, or one that cannot grow, maps by delta; otherwise the
// contiguous characters map through the glyph array, cut before the first delta run of nine or more
// inside a span of ten or more. Past the last mapping comes the final 0xFFFF segment.
TFormat4Segment NextFormat4Segment(const TMappings& m, size_t& s) {
    TFormat4Segment seg;
    const size_t n = m.size();
    // s stays put here, and the default segment tells the caller that the mappings are used up.
    if (s >= n) {
        return seg;
    }
    seg.Final = false;
    seg.First = s;
    size_t e = DeltaRunEnd(m, s);
    // The order of the tests matters: e == n - 1 must be ruled out before m[e + 1] is read. When
    // all three fail, the next character is contiguous but its glyph breaks the step. Four array
    // entries take 8 bytes, as much as a whole segment record.
    const bool delta =
        e - s >= 3 || e == n - 1 || m[e + 1].Character - m[s].Character != static_cast<int64_t>(e + 1 - s);
    if (!delta) {
        e = ContiguousEnd(m, s);
        // Looks for a long delta run inside the span. For 15 contiguous characters with glyphs 5,
        // 9, 20 .. 32, the run of 13 starts at s + 2, so this segment ends at s + 1 and the next
        // call maps the run by delta: 8 + 4 + 8 = 20 bytes instead of 8 + 30 = 38.
        if (e - s >= 9) {
            size_t r = s;
            for (;;) {
                const size_t f = DeltaRunEnd(m, r);
                // Nine entries take 18 bytes, more than the 16 of two extra segment records, one
                // for the run and one for what follows it. The run at s itself is shorter than
                // four here, so r is above s at the cut and the segment keeps at least one
                // mapping.
                if (f - r + 1 >= 9) {
                    e = r - 1;
                    break;
                }
                // Hops to the next delta run while the characters stay contiguous. When they stop,
                // or one mapping is left, no long run was found and e remains the end of the
                // contiguous span.
                if (f != n - 1 && m[f + 1].Character == m[f].Character + 1) {
                    r = f + 1;
                    if (r == n - 1) {
                        break;
                    }
                    continue;
                }
                break;
            }
        }
    }
    seg.Delta = delta;
    seg.StartCode = m[s].Character;
    seg.EndCode = m[e].Character;
    // The next call continues behind this segment, so successive calls cover each mapping once and
    // in order.
    s = e + 1;
    return seg;
}

// The segments of a format 4 subtable that fits 65,535 bytes, the last being the final one; aCut gets the
// number of mappings left out for the size. The segments that fit are kept; of a glyph-array segment that
// does not, the first mappings that still fit beside the final segment are written.
std::vector<TFormat4Segment> PlanFormat4(const TMappings& m, size_t& aCut) {
    std::vector<TFormat4Segment> segments;
    int64_t total = kFormat4Header;
    size_t s = 0;
    aCut = 0;
    for (;;) {
        const size_t first = s;
        const TFormat4Segment seg = NextFormat4Segment(m, s);
        // 8 bytes are the segment's words in endCode, startCode, idDelta and idRangeOffset; a
        // glyph-array segment adds 2 bytes per code.
        const int64_t cost = 8 + (seg.Delta ? 0 : 2 * int64_t{seg.EndCode - seg.StartCode + 1});
        if (total + cost <= kMaxSubtableLength16) {
            segments.push_back(seg);
            total += cost;
            if (seg.Final) {
                return segments;
            }
            continue;
        }
        // Room for the final segment first, giving up segments that fit when it has none.
        size_t kept = first;
        // segments cannot run empty here: the header alone leaves room for the final segment, so a
        // total this high includes at least one earlier segment. Each one given up moves kept back
        // to its first mapping, so what is left out is one unbroken tail of m.
        while (total + 8 > kMaxSubtableLength16) {
            const TFormat4Segment& last = segments.back();
            total -= 8 + (last.Delta ? 0 : 2 * int64_t{last.EndCode - last.StartCode + 1});
            kept = last.First;
            segments.pop_back();
        }
        // Only when no segment was given up: otherwise the part would follow a hole and kept would
        // no longer mark where the tail starts.
        if (kept == first && !seg.Delta) {
            // The two 8s are the records of the part and of the final segment. With total 65000,
            // fits is (65535 - 65000 - 16) / 2 = 259, and the subtable ends at 65000 + 8 + 518 + 8
            // = 65534 bytes. fits is below the segment's own count, since the whole segment did
            // not fit.
            const int64_t fits = (kMaxSubtableLength16 - total - 8 - 8) / 2;
            if (fits >= 1) {
                TFormat4Segment part = seg;
                part.EndCode = seg.StartCode + static_cast<int32_t>(fits) - 1;
                segments.push_back(part);
                kept = first + static_cast<size_t>(fits);
            }
        }
        segments.push_back(TFormat4Segment{});
        aCut = m.size() - kept;
        return segments;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Format 0

void TCmapEncodingSubTable::LoadFormat0(const TBoundedReader& aWindow, TCmapMappingSink& aSink) {
    TCmapByteHeader header;
    cmap_io::ReadCmapRecord(aWindow, 0, kCmapByteHeaderLayout, header);
    // Taken before the length is looked at, so an empty subtable still keeps its language.
    FSubTableLanguage = header.language;
    const uint16_t length = header.length;
    if (length <= kFormat0Header) {
        TWarningCollector::AddFmt(u"Cmap Format 0 seems to be empty as the length value is %d bytes",
                                  {length});
        return;
    }
    int64_t n = length - kFormat0Header;
    if (n > 256) {
        n = 256;
        TWarningCollector::AddFmt(
            u"Length Cmap Format 0 is limited to 256 glyphs, while this table has a length value of %d bytes",
            {length});
    }
    // The budget is charged for the whole array before the first read; when it is short,
    // TCmapBudgetEnd leaves this method with no code added.
    aSink.Spend(n);
    for (int64_t code = 0; code < n; ++code) {
        // A byte of 0 passes the sink's glyph check too and is kept as a mapping to glyph 0.
        aSink.Add(code, aWindow.Read<uint8_t>(kFormat0Header + code, u"glyphIdArray"));
    }
}

// Writes 256 glyph bytes whatever the mappings are. The list must already be sorted by character,
// since a const method cannot sort it. The header goes out first with length 0 and is stored again
// at the end.
void TCmapEncodingSubTable::SaveFormat0(std::vector<uint8_t>& aOut) const {
    const size_t at = aOut.size();
    TCmapByteHeader header{FSubTableFormat, 0, static_cast<uint16_t>(FSubTableLanguage & 0xFFFF)};
    kCmapByteHeaderLayout.Append(aOut, header);
    uint8_t glyphs[256] = {};
    const cmap_io::TFirstMappings first =
        cmap_io::FirstMappings(CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList, 0, 255);
    for (const TCharacterToGlyphIndexMapping& m : first.View()) {
        // A glyph above 255 has no one-byte form; its code keeps the 0 of the cleared array.
        if (m.GlyphIndex <= 255) {
            glyphs[m.Character] = static_cast<uint8_t>(m.GlyphIndex);
        }
    }
    aOut.insert(aOut.end(), std::begin(glyphs), std::end(glyphs));
    header.length = static_cast<uint16_t>(aOut.size() - at);
    cmap_io::StoreCmapRecordAt(aOut, at, kCmapByteHeaderLayout, header);
}

// ---------------------------------------------------------------------------------------------------
// Format 6

void TCmapEncodingSubTable::LoadFormat6(const TBoundedReader& aWindow, TCmapMappingSink& aSink) {
    TCmapFormat6Header header;
    const std::u16string_view cut =
        cmap_io::ReadCmapRecordThrough(aWindow, 0, kCmapFormat6HeaderLayout, header, u"language");
    FSubTableLanguage = header.language;
    // A length of 0 ends the reading before the later header fields are required; with any other
    // length, a header cut off after the language raises EFontDataEnd on the next step.
    if (header.length == 0) {
        return;
    }
    cmap_io::EndCmapRecordAt(0, kCmapFormat6HeaderLayout, cut);
    // entryCount, not the length, decides how many glyphs are read and charged.
    aSink.Spend(header.entryCount);
    for (int64_t k = 0; k < header.entryCount; ++k) {
        aSink.Add(header.firstCode + k, aWindow.Read<uint16_t>(kFormat6Header + 2 * k, u"glyphIdArray"));
    }
}

// Writes one glyph word for each code from the first mapped character to the last, so the size
// depends on the span and not on the number of mappings. The list must already be sorted by
// character.
void TCmapEncodingSubTable::SaveFormat6(std::vector<uint8_t>& aOut) const {
    const size_t at = aOut.size();
    TCmapFormat6Header header{FSubTableFormat, 0, static_cast<uint16_t>(FSubTableLanguage & 0xFFFF), 0, 0};
    // Kept in a named object because the view may point into the copy it owns.
    const cmap_io::TFirstMappings firstMappings =
        cmap_io::FirstMappings(CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList, 0, 0xFFFF);
    const TMappings m = firstMappings.View();
    if (m.empty()) {
        // One entry of glyph 0 at code 0.
        header.entryCount = 1;
        kCmapFormat6HeaderLayout.Append(aOut, header);
        AppendBigEndian<uint16_t>(aOut, 0);
    } else {
        const int64_t first = m.front().Character;
        int64_t last = m.back().Character;
        // The 16-bit length holds at most this many entries.
        constexpr int64_t kMaxEntries = (kMaxSubtableLength16 - kFormat6Header) / 2;
        // (65535 - 10) / 2 is 32762 entries. With a first character of 32, the last one written is
        // 32 + 32762 - 1 = 32793. last is lowered before the count, because the lambda reads it by
        // reference.
        if (last - first + 1 > kMaxEntries) {
            last = first + kMaxEntries - 1;
            const auto dropped =
                std::count_if(m.begin(), m.end(),
                              [&](const TCharacterToGlyphIndexMapping& x) { return x.Character > last; });
            TWarningCollector::AddFmt(u"cmap. A format 6 subtable cannot span more than %d codes; %d "
                                      u"mappings from code %d on were left out.",
                                      {kMaxEntries, static_cast<int64_t>(dropped), last + 1});
        }
        header.firstCode = static_cast<uint16_t>(first);
        header.entryCount = static_cast<uint16_t>(last - first + 1);
        kCmapFormat6HeaderLayout.Append(aOut, header);
        const size_t arrayAt = aOut.size();
        // The zero fill gives glyph 0 to the codes in the span that have no mapping; the loop then
        // overwrites the mapped ones.
        aOut.resize(arrayAt + 2 * static_cast<size_t>(last - first + 1), 0);
        for (const TCharacterToGlyphIndexMapping& x : m) {
            if (x.Character <= last) {
                StoreBigEndian(aOut.data() + arrayAt + 2 * static_cast<size_t>(x.Character - first),
                               x.GlyphIndex);
            }
        }
    }
    header.length = static_cast<uint16_t>(aOut.size() - at);
    cmap_io::StoreCmapRecordAt(aOut, at, kCmapFormat6HeaderLayout, header);
}

// ---------------------------------------------------------------------------------------------------
// Format 4

void TCmapEncodingSubTable::LoadFormat4(const TBoundedReader& aWindow, TCmapMappingSink& aSink) {
    TCmapFormat4Header header;
    const std::u16string_view cut =
        cmap_io::ReadCmapRecordThrough(aWindow, 0, kCmapFormat4HeaderLayout, header, u"language");
    FSubTableLanguage = header.language;
    cmap_io::EndCmapRecordAt(0, kCmapFormat4HeaderLayout, cut);
    // The binary search fields checked next only cause warnings; the segments are read one after
    // another without them. Five segments call for searchRange 8, entrySelector 2 and rangeShift
    // 2.
    const int64_t segCount = header.segCountX2 / 2;
    const TBinarySearchHeader expected = CalcBinarySearchHeader(static_cast<int32_t>(segCount), 2);
    const uint16_t searchRange = header.searchRange;
    const uint16_t entrySelector = header.entrySelector;
    const uint16_t rangeShift = header.rangeShift;
    if (searchRange != expected.searchRange) {
        TWarningCollector::AddFmt(
            u"Integrity: Cmap SubtableFormat4 SearchRange not correct (%d should be %d).",
            {searchRange, expected.searchRange});
    }
    if (entrySelector != expected.entrySelector) {
        TWarningCollector::AddFmt(
            u"Integrity: Cmap SubtableFormat4 EntrySelector not correct (%d should be %d).",
            {entrySelector, expected.entrySelector});
    }
    if (rangeShift != expected.rangeShift) {
        TWarningCollector::AddFmt(
            u"Integrity: Cmap SubtableFormat4 RangeShift not correct (%d should be %d).",
            {rangeShift, expected.rangeShift});
    }
    if (segCount == 0) {
        RaiseFontException(u"Cmap Format 4 NumberOfSegments=0 !");
    }
    constexpr int64_t endCodes = kCmapFormat4HeaderLayout.Size;
    // The extra 2 skips reservedPad. With 5 segments, endCodes is 14, startCodes 26, idDeltas 36
    // and idRangeOffsets 46, and the arrays end at 56.
    const int64_t startCodes = endCodes + 2 * segCount + 2;
    const int64_t idDeltas = startCodes + 2 * segCount;
    const int64_t idRangeOffsets = idDeltas + 2 * segCount;
    // This one check spans all four arrays and the pad, and the ReadUnchecked calls below rely on
    // it.
    aWindow.Require(endCodes, idRangeOffsets + 2 * segCount - endCodes, u"segment arrays");
    const uint16_t reservedPad = aWindow.ReadUnchecked<uint16_t>(endCodes + 2 * segCount);
    if (reservedPad != 0) {
        TWarningCollector::AddFmt(u"[cmap encoding format 4] ReservedPad in cmap should be 0 but is %d",
                                  {reservedPad});
    }
    // An estimate for the reservation only: overlapping segments count twice, and a segment whose
    // end lies before its start counts as 0 or less, cut to 0.
    int64_t codes = 0;
    for (int64_t s = 0; s < segCount; ++s) {
        codes += std::max(0, aWindow.ReadUnchecked<uint16_t>(endCodes + 2 * s) -
                                 aWindow.ReadUnchecked<uint16_t>(startCodes + 2 * s) + 1);
    }
    aSink.Expect(codes);
    for (int64_t s = 0; s < segCount; ++s) {
        const uint16_t endCode = aWindow.ReadUnchecked<uint16_t>(endCodes + 2 * s);
        const uint16_t startCode = aWindow.ReadUnchecked<uint16_t>(startCodes + 2 * s);
        const uint16_t idDelta = aWindow.ReadUnchecked<uint16_t>(idDeltas + 2 * s);
        const int64_t rangeOffsetAt = idRangeOffsets + 2 * s;
        const uint16_t idRangeOffset = aWindow.ReadUnchecked<uint16_t>(rangeOffsetAt);
        // Only the final segment, of U+FFFF alone, is no mapping; a last segment of other codes is read.
        if (s == segCount - 1 && startCode == 0xFFFF) {
            break;
        }
        if (idRangeOffset == 0) {
            // Where segments overlap, the first one to cover a code decides its glyph. The sum
            // wraps at 16 bits: idDelta 65507 acts as -29 and takes code 65 to glyph 36.
            aSink.ForEachNewCodePoint(startCode, endCode,
                                      [&](int64_t c) { aSink.Add(c, (c + idDelta) & 0xFFFF); });
        } else {
            // Offset by startCode so that the lambda can index by the code itself. With
            // rangeOffsetAt 46, idRangeOffset 10 and startCode 65, entries is -74, and code 65
            // reads at -74 + 130 = 56. The value may be negative, so it has to stay signed.
            const int64_t entries = rangeOffsetAt + idRangeOffset - 2 * int64_t{startCode};
            aSink.ForEachNewCodePoint(startCode, endCode, [&](int64_t c) {
                // A checked read, unlike those above: the position comes from idRangeOffset and
                // may lie outside the arrays that were required.
                const uint16_t entry = aWindow.Read<uint16_t>(entries + 2 * c, u"glyphIdArray");
                // idDelta is not applied to an entry of 0, which stays glyph 0 instead of turning
                // into glyph idDelta.
                aSink.Add(c, entry == 0 ? 0 : (entry + idDelta) & 0xFFFF);
            });
        }
    }
}

// A dry run of the plan SaveFormat4 makes, over the same characters 0 .. 0xFFFE, so both arrive at
// the same number for the same mappings. It sorts first because the plan needs character order;
// characters outside that range are not counted.
int32_t TCmapEncodingSubTable::Format4CutCount() {
    SortIfNeeded();
    size_t cut = 0;
    PlanFormat4(
        cmap_io::FirstMappings(CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList, 0, 0xFFFE)
            .View(),
        cut);
    return static_cast<int32_t>(cut);
}

// Plans the segments first, then writes the header and the four parallel arrays at their full
// size, and appends the glyph array while filling them in. The list must already be sorted by
// character.
void TCmapEncodingSubTable::SaveFormat4(std::vector<uint8_t>& aOut) const {
    const size_t at = aOut.size();
    // U+FFFF is the final segment's; the characters beyond the plane need format 12.
    const cmap_io::TFirstMappings first =
        cmap_io::FirstMappings(CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList, 0, 0xFFFE);
    const TMappings m = first.View();
    size_t cut = 0;
    const std::vector<TFormat4Segment> segments = PlanFormat4(m, cut);
    // The plan drops mappings from the end only, so the first one left out sits cut places before
    // the end of m.
    if (cut > 0) {
        TWarningCollector::AddFmt(u"cmap. A format 4 subtable cannot exceed 65535 bytes; %d mappings from "
                                  u"character %d on were left out.",
                                  {static_cast<int64_t>(cut), m[m.size() - cut].Character});
    }
    const auto segCount = static_cast<int32_t>(segments.size());
    const TBinarySearchHeader search = CalcBinarySearchHeader(segCount, 2);
    TCmapFormat4Header header{FSubTableFormat,
                              0,
                              static_cast<uint16_t>(FSubTableLanguage & 0xFFFF),
                              static_cast<uint16_t>(2 * segCount),
                              search.searchRange,
                              search.entrySelector,
                              search.rangeShift};
    kCmapFormat4HeaderLayout.Append(aOut, header);
    // These are positions in aOut, not in the subtable, because aOut may already hold other bytes
    // before at.
    const size_t endCodes = aOut.size();
    const size_t startCodes = endCodes + 2 * static_cast<size_t>(segCount) + 2;
    const size_t idDeltas = startCodes + 2 * static_cast<size_t>(segCount);
    const size_t idRangeOffsets = idDeltas + 2 * static_cast<size_t>(segCount);
    // The zeros stand for what the loop does not store: reservedPad, the idRangeOffset of delta
    // segments and the idDelta of glyph-array segments, whose entries are therefore the glyph
    // indices themselves.
    aOut.resize(idRangeOffsets + 2 * static_cast<size_t>(segCount), 0);
    int64_t written = 0; // glyphIdArray entries so far
    for (int32_t i = 0; i < segCount; ++i) {
        const TFormat4Segment& seg = segments[static_cast<size_t>(i)];
        // aOut.data() is fetched anew for each store, since the appends to the glyph array below
        // can move the buffer.
        StoreBigEndian(aOut.data() + endCodes + 2 * i, static_cast<uint16_t>(seg.EndCode));
        StoreBigEndian(aOut.data() + startCodes + 2 * i, static_cast<uint16_t>(seg.StartCode));
        if (seg.Final) {
            // 0xFFFF + 1 wraps to 0, so U+FFFF reads as glyph 0.
            StoreBigEndian<uint16_t>(aOut.data() + idDeltas + 2 * i, 1);
        } else if (seg.Delta) {
            // Wraps at 16 bits and is undone by the reader's masked sum: glyph 36 at code 65 is
            // stored as 65507. The first mapping is enough, as the others in the run step along
            // with it.
            StoreBigEndian(aOut.data() + idDeltas + 2 * i,
                           static_cast<uint16_t>(m[seg.First].GlyphIndex - seg.StartCode));
        } else {
            // idRangeOffset counts from its own place to the segment's first glyphIdArray entry.
            StoreBigEndian(aOut.data() + idRangeOffsets + 2 * i,
                           static_cast<uint16_t>(2 * (segCount - i + written)));
            const int64_t count = seg.EndCode - seg.StartCode + 1;
            for (int64_t k = 0; k < count; ++k) {
                AppendBigEndian(aOut, m[seg.First + static_cast<size_t>(k)].GlyphIndex);
            }
            written += count;
        }
    }
    // Known only now that the glyph array is appended; the plan has kept it within 65535.
    header.length = static_cast<uint16_t>(aOut.size() - at);
    cmap_io::StoreCmapRecordAt(aOut, at, kCmapFormat4HeaderLayout, header);
}

} // namespace qm
