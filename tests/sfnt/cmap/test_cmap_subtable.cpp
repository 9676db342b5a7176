// The character map's subtable formats: the writers' layouts, the readers' checks, and the subtable's
// editing operations.

#include "sfnt/cmap/cmap_subtable.h"

#include "support/stream_test_bytes.h"

#include "fontdata/records/cmap_records.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace qm;
using qm::testing::Hex;

namespace QM_UNITY_ID {
namespace {

using TPairs = std::vector<std::pair<int32_t, int32_t>>; // character, glyph

std::unique_ptr<TCmapEncodingSubTable> SubTable(uint16_t format, const TPairs& mappings) {
    auto s = std::make_unique<TCmapEncodingSubTable>();
    s->SetSubTableFormat(format);
    for (const auto& [c, g] : mappings) {
        s->AddCharacterToGlyphIndexMappings(g, c);
    }
    return s;
}

std::vector<uint8_t> Saved(TCmapEncodingSubTable& s) {
    TMemoryStream out;
    s.SaveToStream(out);
    return out.ToBytes();
}

std::unique_ptr<TCmapEncodingSubTable> Loaded(const std::vector<uint8_t>& bytes, uint32_t numGlyphs = 0) {
    auto s = std::make_unique<TCmapEncodingSubTable>();
    TBytesStream in(bytes);
    s->LoadFromStream(in, numGlyphs);
    return s;
}

TPairs PairsOf(const TCmapEncodingSubTable& s) {
    TPairs pairs;
    for (int32_t i = 0; i < s.Count(); ++i) {
        pairs.emplace_back(s.Get(i).Character, s.Get(i).GlyphIndex);
    }
    return pairs;
}

uint32_t At(const std::vector<uint8_t>& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        v = v << 8 | b.at(at + static_cast<size_t>(i));
    }
    return v;
}

template <class Record, class Layout>
Record RecordAt(const std::vector<uint8_t>& b, size_t at, const Layout& aLayout) {
    Record record;
    TBoundedReader(b).ReadRecord(static_cast<int64_t>(at), aLayout, record);
    return record;
}

// Stores a 16-bit field of the subtable's header.
template <class Layout>
void PutHeaderField(std::vector<uint8_t>& b, const Layout& aLayout, std::u16string_view aField,
                    uint16_t aValue, size_t aHeaderAt = 0) {
    StoreBigEndian(&b.at(aHeaderAt + aLayout.OffsetOf(aField)), aValue);
}

// The length field of formats 0 to 6.
uint32_t ShortLength(const std::vector<uint8_t>& b) {
    return RecordAt<TCmapByteHeader>(b, 0, kCmapByteHeaderLayout).length;
}

// Format 2's subHeaders follow the header and the 256 subHeaderKeys.
constexpr size_t kSubHeaderKeysAt = kCmapByteHeaderLayout.Size;
constexpr size_t kSubHeadersAt = kSubHeaderKeysAt + 2 * 256;

struct TSegment {
    uint32_t start, end, delta, rangeOffset;
    friend bool operator==(const TSegment&, const TSegment&) = default;
};

std::vector<TSegment> Format4Segments(const std::vector<uint8_t>& b) {
    const size_t n = RecordAt<TCmapFormat4Header>(b, 0, kCmapFormat4HeaderLayout).segCountX2 / 2;
    // endCode, reservedPad, startCode, idDelta, idRangeOffset.
    const size_t endCodes = kCmapFormat4HeaderLayout.Size;
    const size_t startCodes = endCodes + 2 * n + 2;
    std::vector<TSegment> segments;
    for (size_t i = 0; i < n; ++i) {
        segments.push_back({At(b, startCodes + 2 * i, 2), At(b, endCodes + 2 * i, 2),
                            At(b, startCodes + 2 * n + 2 * i, 2), At(b, startCodes + 4 * n + 2 * i, 2)});
    }
    return segments;
}

std::vector<std::u16string> Warnings() {
    const TStringList list = TWarningCollector::Warnings();
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < list.Count(); ++i) {
        lines.push_back(list[i]);
    }
    return lines;
}

class CmapSubtable : public ::testing::Test {
protected:
    void SetUp() override { TWarningCollector::Clear(); }
};

} // namespace

TEST_F(CmapSubtable, Format4SegmentsFollowTheRunRules) {
    constexpr TSegment kFinal{0xFFFF, 0xFFFF, 1, 0};
    struct TCase {
        const char* name;
        TPairs mappings;
        std::vector<TSegment> segments;
    };
    TPairs sixteen{{0x20, 50}, {0x21, 7}};
    for (int32_t c = 0x22; c <= 0x2F; ++c) {
        sixteen.emplace_back(c, 100 + c - 0x22);
    }
    const TCase cases[] = {
        {"empty", {}, {kFinal}},
        {"one delta run", {{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x44, 4}}, {{0x41, 0x44, 0xFFC0, 0}, kFinal}},
        {"run of three then contiguous",
         {{0x20, 3}, {0x21, 4}, {0x22, 5}, {0x23, 10}, {0x24, 11}},
         {{0x20, 0x24, 0, 4}, kFinal}},
        {"run of three then a gap",
         {{0x20, 3}, {0x21, 4}, {0x22, 5}, {0x30, 6}},
         {{0x20, 0x22, 0xFFE3, 0}, {0x30, 0x30, 0xFFD6, 0}, kFinal}},
        {"long array cut before a long run", sixteen, {{0x20, 0x21, 0, 6}, {0x22, 0x2F, 66, 0}, kFinal}},
        // U+FFFF is never written, nor anything beyond the plane; a character's first mapping counts.
        {"U+FFFF and beyond",
         {{0xFFFE, 9}, {0xFFFF, 10}, {0x10041, 11}, {0x41, 5}, {0x41, 6}},
         {{0x41, 0x41, 0xFFC4, 0}, {0xFFFE, 0xFFFE, 0x000B, 0}, kFinal}},
    };
    for (const TCase& c : cases) {
        auto s = SubTable(4, c.mappings);
        const std::vector<uint8_t> bytes = Saved(*s);
        EXPECT_EQ(Format4Segments(bytes), c.segments) << c.name;
        EXPECT_EQ(ShortLength(bytes), bytes.size()) << c.name;
    }
    auto empty = SubTable(4, {});
    EXPECT_EQ(Saved(*empty), Hex("0004 0018 0000 0002 0002 0000 0000 FFFF 0000 FFFF 0001 0000"));
    // The glyph array of the contiguous segment holds its five glyphs.
    auto array = SubTable(4, {{0x20, 3}, {0x21, 4}, {0x22, 5}, {0x23, 10}, {0x24, 11}});
    const std::vector<uint8_t> bytes = Saved(*array);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 10, bytes.end()), Hex("0003 0004 0005 000A 000B"));
    EXPECT_EQ(PairsOf(*Loaded(bytes)), (TPairs{{0x20, 3}, {0x21, 4}, {0x22, 5}, {0x23, 10}, {0x24, 11}}));
}

TEST_F(CmapSubtable, Format4BeyondItsLengthIsCutWithAWarningTheQueryForesees) {
    TPairs scattered;
    for (int32_t c = 0; c < 0xFF00; ++c) {
        scattered.emplace_back(c, (c * 7919) % 5000 + 1); // no two neighbours step together
    }
    auto s = SubTable(4, scattered);
    const int32_t cut = s->Format4CutCount();
    EXPECT_GT(cut, 30000);
    const std::vector<uint8_t> bytes = Saved(*s);
    EXPECT_LE(bytes.size(), 65535u);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find(u"mappings from character"), std::u16string::npos);
    auto back = Loaded(bytes);
    EXPECT_EQ(back->Count() + cut, static_cast<int32_t>(scattered.size()));
    EXPECT_EQ(PairsOf(*back), TPairs(scattered.begin(), scattered.begin() + back->Count()));
    auto small = SubTable(4, {{0x41, 1}});
    EXPECT_EQ(small->Format4CutCount(), 0);
}

TEST_F(CmapSubtable, Format4ReaderChecksSegmentsAndReadsEachCodePointOnce) {
    // Segments: 0x41-0x43 delta 0 (glyphs 0x41..), 0x42-0x44 overlapping, then a last segment that is no
    // sentinel: 0x60-0x61 through the glyph array (2, 0).
    const std::vector<uint8_t> bytes = Hex("0004 002C 0000 0006 0004 0001 0002"
                                           "0043 0044 0061 0000"
                                           "0041 0042 0060"
                                           "0000 0010 0000"
                                           "0000 0000 0002"
                                           "0002 0000");
    auto s = Loaded(bytes);
    EXPECT_EQ(PairsOf(*s),
              (TPairs{{0x41, 0x41}, {0x42, 0x42}, {0x43, 0x43}, {0x44, 0x54}, {0x60, 2}, {0x61, 0}}));
    EXPECT_TRUE(Warnings().empty());
    // The same with a glyph count of 0x50: the glyphs from 0x50 on are dropped with a warning.
    auto checked = Loaded(bytes, 0x50);
    EXPECT_EQ(PairsOf(*checked), (TPairs{{0x41, 0x41}, {0x42, 0x42}, {0x43, 0x43}, {0x60, 2}, {0x61, 0}}));
    EXPECT_EQ(Warnings(), std::vector<std::u16string>{
                              u"[cmap encoding format 4] A character maps to an invalid glyphindex 84."});
    // A glyph array entry beyond the subtable ends it with a warning, keeping what was read.
    TWarningCollector::Clear();
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 2);
    PutHeaderField(truncated, kCmapFormat4HeaderLayout, u"length", static_cast<uint16_t>(truncated.size()));
    EXPECT_EQ(PairsOf(*Loaded(truncated)),
              (TPairs{{0x41, 0x41}, {0x42, 0x42}, {0x43, 0x43}, {0x44, 0x54}, {0x60, 2}}));
    EXPECT_EQ(Warnings().size(), 1u);
    // No segments at all is an error of the table.
    EXPECT_THROW(Loaded(Hex("0004 000E 0000 0000 0000 0000 0000")), FontException);
}

TEST_F(CmapSubtable, Formats0And6) {
    // Format 0 of length 100 gives codes 0 to 93; of length 300, 256 codes and a warning.
    std::vector<uint8_t> format0 = Hex("0000 0064 0000");
    for (int i = 0; i < 294; ++i) {
        format0.push_back(static_cast<uint8_t>(i % 10));
    }
    EXPECT_EQ(Loaded(format0)->Count(), 94);
    PutHeaderField(format0, kCmapByteHeaderLayout, u"length", 300);
    EXPECT_EQ(Loaded(format0)->Count(), 256);
    EXPECT_EQ(Warnings().size(), 1u);
    // The writer keeps a code's first mapping and leaves out what a byte cannot hold.
    auto mac = SubTable(0, {{65, 300}, {66, 7}, {66, 8}, {300, 3}, {-1, 4}});
    const std::vector<uint8_t> bytes = Saved(*mac);
    ASSERT_EQ(bytes.size(), 262u);
    const size_t glyphIdArray = kCmapByteHeaderLayout.Size;
    EXPECT_EQ(bytes[glyphIdArray + 65], 0);
    EXPECT_EQ(bytes[glyphIdArray + 66], 7);
    auto copy = std::make_unique<TCmapEncodingSubTable>();
    copy->Assign(*mac);
    EXPECT_EQ(copy->GetGlyphIndex(65), 0);
    // Format 6: the span of the mapped codes, 16-bit.
    auto trimmed = SubTable(6, {{255, 9}});
    EXPECT_EQ(Saved(*trimmed), Hex("0006 000C 0000 00FF 0001 0009"));
    auto wide = SubTable(6, {{0x300, 1}, {0x302, 3}});
    EXPECT_EQ(Saved(*wide), Hex("0006 0010 0000 0300 0003 0001 0000 0003"));
    EXPECT_EQ(PairsOf(*Loaded(Saved(*wide))), (TPairs{{0x300, 1}, {0x301, 0}, {0x302, 3}}));
}

TEST_F(CmapSubtable, Format2SharesGlyphWindowsThatReadBackUnchanged) {
    // Single-byte codes only: one subheader, all keys 0, idRangeOffset 2.
    auto single = SubTable(2, {{0x41, 5}, {0x43, 6}});
    const std::vector<uint8_t> one = Saved(*single);
    EXPECT_EQ(ShortLength(one), one.size());
    EXPECT_EQ(std::vector<uint8_t>(one.begin() + kSubHeadersAt, one.end()),
              Hex("0041 0003 0000 0002 0005 0000 0006"));
    // Lead bytes 0x81 and 0x82 whose runs differ by 100: 0x82 reads 0x81's window with idDelta 100.
    TPairs pairs;
    for (int32_t t = 0x40; t < 0x50; ++t) {
        pairs.emplace_back(0x8100 | t, t);
        pairs.emplace_back(0x8200 | t, t + 100);
    }
    auto shared = SubTable(2, pairs);
    const std::vector<uint8_t> bytes = Saved(*shared);
    // Keys hold subHeader index * 8: 0x82's is the third subHeader, after those of 0 and 0x81.
    EXPECT_EQ(At(bytes, kSubHeaderKeysAt + 2 * 0x82, 2), 2 * kCmapSubHeaderLayout.Size);
    const TCmapSubHeader sub82 =
        RecordAt<TCmapSubHeader>(bytes, kSubHeadersAt + 2 * kCmapSubHeaderLayout.Size, kCmapSubHeaderLayout);
    EXPECT_EQ(sub82.idDelta, 100);
    EXPECT_EQ(bytes.size(), kSubHeadersAt + 3 * kCmapSubHeaderLayout.Size + 2 * 16);
    EXPECT_EQ(PairsOf(*Loaded(bytes)), [&] {
        TPairs sorted = pairs;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }());
    // A window whose entry plus the delta would be 0 is no match: that would read as a mapping to glyph 0.
    auto wraps = SubTable(2, {{0x8140, 1}, {0x8141, 0xFFFF}, {0x8240, 2}});
    auto wrapsBack = Loaded(Saved(*wraps));
    EXPECT_EQ(PairsOf(*wrapsBack), (TPairs{{0x8140, 1}, {0x8141, 0xFFFF}, {0x8240, 2}}));
    // A mapping to glyph 0, as a read entry + idDelta may give, is written as none and makes its high
    // byte no lead byte: the table read back writes the same bytes.
    auto notdef = SubTable(2, {{0x41, 5}, {0x0600, 0}, {0x8140, 1}});
    const std::vector<uint8_t> withNotdef = Saved(*notdef);
    EXPECT_EQ(At(withNotdef, kSubHeaderKeysAt + 2 * 0x06, 2), 0u);
    EXPECT_EQ(withNotdef, Saved(*SubTable(2, {{0x41, 5}, {0x8140, 1}})));
    EXPECT_EQ(Saved(*Loaded(withNotdef)), withNotdef);
    // A subheader running past code 255 is read up to 255, with a warning.
    std::vector<uint8_t> past = Saved(*single);
    PutHeaderField(past, kCmapSubHeaderLayout, u"entryCount", 0x0103, kSubHeadersAt); // from firstCode 0x41
    past.resize(kSubHeadersAt + kCmapSubHeaderLayout.Size + 2 * 0xBF, 0);
    PutHeaderField(past, kCmapByteHeaderLayout, u"length", static_cast<uint16_t>(past.size()));
    EXPECT_EQ(PairsOf(*Loaded(past)), (TPairs{{0x41, 5}, {0x43, 6}}));
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(CmapSubtable, Formats12And13Groups) {
    auto f12 = SubTable(12, {{0x44, 5}, {0x41, 3}, {0x42, 4}, {0x110000, 1}});
    EXPECT_EQ(Saved(*f12), Hex("000C 0000 00000028 00000000 00000002 00000041 00000042 00000003 "
                               "00000044 00000044 00000005"));
    auto f13 = SubTable(13, {{0x41, 7}, {0x42, 7}, {0x43, 8}});
    EXPECT_EQ(Saved(*f13), Hex("000D 0000 00000028 00000000 00000002 00000041 00000042 00000007 "
                               "00000043 00000043 00000008"));
    // Groups: an invalid range, an overlapping one, glyphs beyond 16 bits, and a count beyond the length.
    const std::vector<uint8_t> groups = Hex("000C 0000 00000040 00000000 00000007"
                                            "00110000 00110001 00000001"
                                            "00000050 00000052 00000001"
                                            "00000051 00000054 00000010"
                                            "00000060 00000061 0000FFFF");
    auto s = Loaded(groups);
    EXPECT_EQ(PairsOf(*s),
              (TPairs{{0x50, 1}, {0x51, 2}, {0x52, 3}, {0x53, 0x12}, {0x54, 0x13}, {0x60, 0xFFFF}}));
    EXPECT_EQ(Warnings(),
              (std::vector<std::u16string>{
                  u"[cmap encoding format 12] numGroups 7 exceeds the 4 groups its length holds.",
                  u"[cmap encoding format 12] invalid character range 1114112-1114113.",
                  u"[cmap encoding format 12] A character maps to an invalid glyphindex 65536."}));
}

TEST_F(CmapSubtable, Format14SequencesByRangesAndSelectors) {
    auto s = SubTable(14, {});
    for (int32_t base = 0x4E00; base < 0x4E00 + 300; ++base) {
        s->fUnicodeVariationSequences.AddSequence(base, 0xFE01, -base);
    }
    s->fUnicodeVariationSequences.AddSequence(0x845B, 0xFE00, 17);
    s->fUnicodeVariationSequences.AddSequence(0x845B, 0xFE00, 18); // a repeat: the first counts
    s->fUnicodeVariationSequences.AddSequence(0x2764, 0xFE0F, -0x2764);
    const std::vector<uint8_t> bytes = Saved(*s);
    const auto header = RecordAt<TCmapFormat14Header>(bytes, 0, kCmapFormat14HeaderLayout);
    EXPECT_EQ(header.length, bytes.size());
    EXPECT_EQ(header.numVarSelectorRecords, 3u);
    const auto selector = [&](size_t i) {
        return RecordAt<TCmapVariationSelector>(
            bytes, kCmapFormat14HeaderLayout.Size + kCmapVariationSelectorLayout.Size * i,
            kCmapVariationSelectorLayout);
    };
    // FE00: non-default only; FE01: two default ranges, 256 and 44 code points; FE0F: default only.
    EXPECT_EQ(selector(0).varSelector.Value, 0xFE00u);
    EXPECT_EQ(selector(0).defaultUVSOffset, 0u);
    const uint32_t nonDefault = selector(0).nonDefaultUVSOffset;
    EXPECT_EQ(At(bytes, nonDefault, 4), 1u);
    const auto mapping = RecordAt<TCmapUVSMapping>(bytes, nonDefault + 4, kCmapUVSMappingLayout);
    EXPECT_EQ(mapping.unicodeValue.Value, 0x845Bu);
    EXPECT_EQ(mapping.glyphID, 17u);
    EXPECT_EQ(selector(1).varSelector.Value, 0xFE01u);
    const uint32_t ranges = selector(1).defaultUVSOffset;
    EXPECT_EQ(selector(1).nonDefaultUVSOffset, 0u);
    EXPECT_EQ(At(bytes, ranges, 4), 2u);
    const auto range = [&](size_t i) {
        return RecordAt<TCmapUnicodeRange>(bytes, ranges + 4 + kCmapUnicodeRangeLayout.Size * i,
                                           kCmapUnicodeRangeLayout);
    };
    EXPECT_EQ(range(0).startUnicodeValue.Value, 0x4E00u);
    EXPECT_EQ(range(0).additionalCount, 255u);
    EXPECT_EQ(range(1).startUnicodeValue.Value, 0x4F00u);
    EXPECT_EQ(range(1).additionalCount, 43u);
    EXPECT_EQ(selector(2).varSelector.Value, 0xFE0Fu);
    EXPECT_EQ(selector(2).nonDefaultUVSOffset, 0u);
    auto back = Loaded(bytes);
    EXPECT_EQ(back->fUnicodeVariationSequences.Count(), 302);
    EXPECT_FALSE(back->IsEmpty());
    EXPECT_EQ(Saved(*back), bytes);
    // A table offset beyond the subtable ends that list with a warning; the others are read.
    std::vector<uint8_t> bad = bytes;
    TCmapVariationSelector beyond = selector(1);
    beyond.defaultUVSOffset |= 0x7F000000;
    kCmapVariationSelectorLayout.Store(
        std::span<uint8_t>(bad).subspan(kCmapFormat14HeaderLayout.Size + kCmapVariationSelectorLayout.Size),
        beyond);
    EXPECT_EQ(Loaded(bad)->fUnicodeVariationSequences.Count(), 2);
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(CmapSubtable, UnknownFormatsAndShortSubtables) {
    auto format8 = Loaded(Hex("0008 0000 00000010 00000000"));
    EXPECT_EQ(format8->SubTableFormat(), 4);
    EXPECT_TRUE(format8->IsEmpty());
    EXPECT_EQ(Warnings(), std::vector<std::u16string>{u"Unsupported cmap encoding format: Format 8"});
    auto five = SubTable(5, {{1, 1}});
    TMemoryStream out;
    EXPECT_THROW(five->SaveToStream(out), FontException);
    EXPECT_EQ(out.ToBytes(), Hex("0005"));
    // A length beyond the bytes there are is cut to them, with a warning.
    TWarningCollector::Clear();
    auto cut = Loaded(Hex("0006 0100 0000 0041 0003 0001 0002"));
    EXPECT_EQ(PairsOf(*cut), (TPairs{{0x41, 1}, {0x42, 2}}));
    EXPECT_EQ(Warnings().size(), 2u);
}

TEST_F(CmapSubtable, AShortHeaderEndsTheSubtableAtTheFieldItLacksAfterTakingTheLanguage) {
    std::vector<uint8_t> format2 = Hex("0002 0209 0000");
    format2.resize(kSubHeadersAt + 3, 0); // subHeader 0 ends inside entryCount
    struct TCase {
        std::vector<uint8_t> Bytes;
        uint32_t Language;
        std::vector<std::u16string> Warnings;
    };
    const TCase cases[] = {
        {Hex("0004 0008 0005 0004"),
         5,
         {u"cmap. Subtable format 4 ends early: searchRange at offset 8 lies beyond its 8 bytes."}},
        // An empty format 6 subtable ends before its missing fields are looked at.
        {Hex("0006 0000 0007"), 7, {}},
        {format2,
         0,
         {u"cmap. Subtable format 2 ends early: entryCount at offset 520 lies beyond its 521 bytes."}},
        {Hex("000C 0000 0000000E 00000003 0000"),
         3,
         {u"cmap. Subtable format 12 ends early: numGroups at offset 12 lies beyond its 14 bytes."}},
    };
    for (const TCase& c : cases) {
        TWarningCollector::Clear();
        auto s = Loaded(c.Bytes);
        EXPECT_EQ(s->FSubTableLanguage, c.Language) << c.Bytes.size();
        EXPECT_EQ(Warnings(), c.Warnings) << c.Bytes.size();
        EXPECT_EQ(s->Count(), 0);
    }
}

TEST_F(CmapSubtable, EditingOperations) {
    auto s = SubTable(4, {{0x41, 4}, {0x42, 5}, {0x43, 6}, {0x20, 0}});
    s->DeleteGlyphMappings(5);
    EXPECT_EQ(PairsOf(*s), (TPairs{{0x41, 4}, {0x43, 5}, {0x20, 0}}));
    s->InsertGlyphMappings(5);
    EXPECT_EQ(PairsOf(*s), (TPairs{{0x41, 4}, {0x43, 6}, {0x20, 0}}));
    s->Swap(4, 6);
    EXPECT_EQ(PairsOf(*s), (TPairs{{0x41, 6}, {0x43, 4}, {0x20, 0}}));
    int32_t first = 0, last = 0, firstGlyph = -1, lastGlyph = -1;
    s->GetMinMaxIndexValues(first, last, firstGlyph, lastGlyph);
    EXPECT_EQ((std::vector<int32_t>{first, last, firstGlyph, lastGlyph}),
              (std::vector<int32_t>{0x41, 0x43, 6, 4}));
    EXPECT_TRUE(s->RemoveInvalidMappings(5));
    EXPECT_EQ(PairsOf(*s), (TPairs{{0x43, 4}, {0x20, 0}}));
    EXPECT_FALSE(s->RemoveInvalidMappings(5));
    EXPECT_FALSE(s->HasCharacterInUnicodeRange(0x20, 0x42));
    EXPECT_TRUE(s->HasCharacterInUnicodeRange(0x43, 0x43));
}

} // namespace QM_UNITY_ID
