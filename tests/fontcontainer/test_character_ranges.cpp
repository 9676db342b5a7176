// Character ranges and the OS/2 range words on character maps made here, judged with the program's
// Unicode data and code-page tables: the coverage counts and their hundredth, the Unicode range bits, the
// code-page lists and their thresholds, the Chinese, Japanese and Korean bits, and the switch between
// Unicode and symbol encoding.
#include "font_data_suite.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/character_ranges.h"
#include "fontcontainer/code_page_ranges.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/table_records.h"
#include "fontdata/unicode/global_font_data.h"
#include "foundation/inline_resource_group.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// ".notdef" and glyph "g" with a layer each; characters map to "g" unless told otherwise.
struct TRangeFont {
    explicit TRangeFont(bool aSymbol = false) {
        font.FontMasters()->AddDefault();
        font.ForceDefaultInstance();
        font.fIsSymbol = aSymbol;
        font.BeginUpdate();
        font.AddGlyph()->SetName(u".notdef");
        font.AddGlyph()->SetName(u"g");
    }
    ~TRangeFont() { font.EndUpdate(false); }

    void Map(int32_t aCodepoint, int32_t aGlyph = 1) { font.AddCharacter(aCodepoint, aGlyph); }
    void MapRange(int32_t aFirst, int32_t aCount) {
        for (int32_t i = 0; i < aCount; ++i) {
            Map(aFirst + i);
        }
    }
    bool Bit(int32_t aBit) {
        const TUnicodeRanges r = font.CalculatedUnicodeRanges();
        const uint32_t words[4] = {r.Range1, r.Range2, r.Range3, r.Range4};
        return (words[aBit / 32] >> (aBit % 32) & 1) != 0;
    }

    TFontContainer font;
};

class CharacterRanges : public testing::FontDataSuite {};

TEST_F(CharacterRanges, CountsStartAtTheBlankAndTheThresholdTakesTheRangeAsGiven) {
    TRangeFont f;
    f.Map(0x10);
    f.Map(0x1F);
    f.Map(0x20);
    EXPECT_EQ(f.font.CharacterRangeCount(0x00, 0x1F), 0);
    EXPECT_EQ(f.font.CharacterRangeCount(0x10, 0x30), 1);
    // 33 code points need 0.33 characters: the blank is enough, the controls never count.
    EXPECT_TRUE(f.font.SupportsCharacterRange(0x10, 0x30));
    EXPECT_FALSE(f.font.SupportsCharacterRange(0x00, 0x1F));
}

TEST_F(CharacterRanges, UndefinedCharactersAreCountedApartAndListed) {
    TRangeFont f;
    // Two C1 controls, a character of no block and a letter.
    for (int32_t cp : {0x0081, 0x0082, 0x2FE0, 0x00E9}) {
        f.Map(cp);
    }
    TCharacterRange list;
    TCharRangeInfo info = f.font.GetCharacterRangeEx(0x80, 0xFF, &list);
    EXPECT_EQ(info.CountUndefined, 2);
    EXPECT_EQ(info.CountDefined, 1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(2)->Codepoint(), 0x00E9);
    EXPECT_EQ(f.font.GetCharacterRange(0x2FD0, 0x2FEF, nullptr), 0);
    EXPECT_EQ(f.font.GetCharacterRangeEx(0x2FD0, 0x2FEF, nullptr).CountUndefined, 1);
    // A range after the last character leaves the list as it is.
    info = f.font.GetCharacterRangeEx(0x3000, 0x30FF, &list);
    EXPECT_EQ(info.CountDefined + info.CountUndefined, 0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(f.font.CharacterByCodepoint(0x00E9)->Codepoint(), 0x00E9);
    EXPECT_EQ(f.font.CharacterByCodepoint(0x00EA), nullptr);
}

TEST_F(CharacterRanges, EachBitNeedsAHundredthOfOneOfItsBlocks) {
    struct TCase {
        const char* what;
        int32_t first;
        int32_t count;
        int32_t bit;
        bool set;
    };
    const TCase cases[] = {
        {"111 Hangul syllables", 0xAC00, 111, 56, false},
        {"112 Hangul syllables", 0xAC00, 112, 56, true},
        {"one special", 0xFFFD, 1, 69, true},
        {"one emoji", 0x1F600, 1, 57, true},
        {"one private use character", 0xE000, 1, 60, true},
        {"one character of plane 16", 0x100000, 1, 90, true},
        {"one Basic Latin letter of 95", 0x41, 1, 0, true},
        {"one Cyrillic letter of 256", 0x0410, 1, 9, false},
        {"three Cyrillic letters", 0x0410, 3, 9, true},
        // A hundredth of the 48 code points of Cyrillic Supplement: the block alone decides.
        {"one Cyrillic Supplement letter", 0x0500, 1, 9, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TRangeFont f;
        f.MapRange(c.first, c.count);
        EXPECT_EQ(f.Bit(c.bit), c.set);
    }
}

TEST_F(CharacterRanges, MathematicalOperatorsNeedGreek) {
    TRangeFont f;
    f.MapRange(0x2200, 3);
    f.Map(0x03A9);
    EXPECT_FALSE(f.Bit(38));
    EXPECT_FALSE(f.Bit(7));
    f.Map(0x03C0);
    EXPECT_TRUE(f.Bit(7));
    EXPECT_TRUE(f.Bit(38));
}

TEST_F(CharacterRanges, ASymbolFontCoversNoRangeAndClaimsTheSymbolCharacterSet) {
    TRangeFont f(true);
    f.MapRange(0xF020, 0xE0);
    f.font.GlobalMetrics()->fCodePageRange1 = 0x1FF;
    f.font.AutoCalcCharRanges();
    const TGlobalMetrics& m = *f.font.GlobalMetrics();
    EXPECT_EQ(f.font.CharacterRangeCount(0, 0x10FFFF), 0);
    EXPECT_EQ(m.fUnicodeRange1 | m.fUnicodeRange2 | m.fUnicodeRange3 | m.fUnicodeRange4, 0u);
    EXPECT_EQ(m.fCodePageRange1, 0x80000000u);
    EXPECT_EQ(m.fCodePageRange2, 0u);
}

// ---- code-page lists

TEST(CodePageList, LinesGiveTheirUnicodeValueWhenItCounts) {
    const std::string text = "# Test\r\n# Index;Unicode\r\n"
                             "0041;0041\r\n"     // Latin 1: ignored
                             "00C3;0102\n"       // taken
                             "00C4;0102;extra\n" // a duplicate with a third field: taken
                             ";0103\n"           // no code
                             "#00;0104\n"        // a comment
                             "0001;0001\n"       // a control character
                             "0002;D800\n"       // a surrogate
                             "0003;E000\n"       // private use
                             "0004;zz\n"         // not hexadecimal: 0
                             "0005\n"            // no Unicode value
                             "0006;20AC\n"       // in code page 1252
                             "0007;1F600";       // the last line without a line end
    auto load = [&](bool aIgnoreLatin1) {
        TCodePageList list;
        list.SetIgnoreLatin1(aIgnoreLatin1);
        TBytesStream stream(std::vector<uint8_t>(text.begin(), text.end()));
        stream.SetPosition(stream.Size());
        list.LoadFromStream(stream);
        return std::vector<int32_t>(list.begin(), list.end());
    };
    EXPECT_EQ(load(true), (std::vector<int32_t>{0x0102, 0x0102, 0x1F600}));
    EXPECT_EQ(load(false), (std::vector<int32_t>{0x41, 0x0102, 0x0102, 0x20AC, 0x1F600}));
    TCodePageList list;
    list.LoadFromFile(u"/nonexistent/MSWC1250.dat");
    EXPECT_EQ(list.Count(), 0);
}

// The code-page tables of a data module made here, "TEST.dat" holding aCodepoints.
struct TCodePageModule {
    explicit TCodePageModule(const std::vector<int32_t>& aCodepoints) {
        std::string text = "# Test\n# Index;Unicode\n";
        for (size_t i = 0; i < aCodepoints.size(); ++i) {
            text += Utf16ToUtf8(IntToHex(i, 4) + u";" + IntToHex(static_cast<uint64_t>(aCodepoints[i]), 4)) +
                    "\n";
        }
        ZtcBuildResourceGroup(
            module->ztcrgiCodepages().Resource().MemoryStream(),
            {TztcResourceGroupEntry{u"TEST.dat", u"", std::vector<uint8_t>(text.begin(), text.end())},
             TztcResourceGroupEntry{u"EMPTY.dat", u"", {}}});
    }
    std::unique_ptr<TdmGlobalNon> module = std::make_unique<TdmGlobalNon>(std::vector<std::u16string>{});
};

TEST(CodePageSupport, SmallListsNeed82PercentLargeOnes14) {
    struct TCase {
        int32_t listed;
        int32_t mapped;
        bool supported;
    };
    for (const TCase& c : {TCase{200, 164, true}, TCase{200, 163, false}, TCase{1000, 140, true},
                           TCase{1000, 139, false}, TCase{999, 820, true}, TCase{999, 819, false}}) {
        SCOPED_TRACE(std::to_string(c.listed) + " listed, " + std::to_string(c.mapped) + " mapped");
        std::vector<int32_t> codepoints;
        for (int32_t i = 0; i < c.listed; ++i) {
            codepoints.push_back(0x4E00 + i);
        }
        TCodePageModule tables(codepoints);
        TRangeFont f;
        f.MapRange(0x4E00, c.mapped);
        // Characters of glyph 0 never count.
        f.Map(0x4E00 + c.mapped, 0);
        EXPECT_EQ(CodePages().CodePageSupported(f.font, u"TEST"), c.supported);
    }
}

TEST(CodePageSupport, WhatCannotBeJudgedCountsAsSupportedAnEmptyListDoesNot) {
    TRangeFont f;
    EXPECT_TRUE(CodePages().CodePageSupported(f.font, u"TEST")); // no tables at all
    TCodePageModule tables({0x4E00});
    EXPECT_TRUE(CodePages().CodePageSupported(f.font, u"MISSING"));
    EXPECT_FALSE(CodePages().CodePageSupported(f.font, u"EMPTY"));
    EXPECT_FALSE(CodePages().CodePageSupported(f.font, u"TEST")); // nothing mapped
}

class CodePageRanges : public testing::FontDataSuite {
protected:
    // The code points of one of the program's code-page tables, Latin 1 left out.
    static std::vector<int32_t> TableCodepoints(const std::u16string& aName) {
        TCodePageList list;
        TMemoryStream stream;
        GlobalCodePageResources->SaveResourceToStream(aName + u".dat", stream);
        list.LoadFromStream(stream);
        std::vector<int32_t> codepoints(list.begin(), list.end());
        std::sort(codepoints.begin(), codepoints.end());
        codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());
        return codepoints;
    }
};

TEST_F(CodePageRanges, TheProgramCarriesEveryTable) {
    for (const char16_t* name : {u"MCROMAN", u"MSWC708", u"MSWC874", u"MSWC932", u"MSWC1258", u"MSWC869"}) {
        EXPECT_FALSE(TableCodepoints(name).empty()) << Utf16ToUtf8(name);
    }
    EXPECT_TRUE(TableCodepoints(u"MSWC1361").empty());
    // The OEM set has the look-alikes of a DOS font: beta, not sharp s.
    const std::vector<int32_t> oem = TableCodepoints(u"OEM");
    EXPECT_TRUE(std::binary_search(oem.begin(), oem.end(), 0x03B2));
    EXPECT_TRUE(std::binary_search(oem.begin(), oem.end(), 0x2126));
    EXPECT_FALSE(std::binary_search(oem.begin(), oem.end(), 0x03A9));
}

TEST_F(CodePageRanges, Windows1252AloneIsLatin1Only) {
    TRangeFont f;
    for (int32_t cp = 0x20; cp <= 0xFF; ++cp) {
        if (TCodePageList::IsWindows1252Character(cp) && (cp < 0x7F || cp >= 0xA0)) {
            f.Map(cp);
        }
    }
    for (int32_t cp : {0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6,
                       0x02DC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,
                       0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122}) {
        f.Map(cp);
    }
    EXPECT_EQ(CodePages().CalculatedCodePageRange1(f.font, 0), 1u);
    EXPECT_EQ(CodePages().CalculatedCodePageRange2(f.font), 0u);
    // Two Hebrew letters are a hundredth of the Hebrew block: bit 5 without code page 1255.
    f.MapRange(0x05D0, 2);
    EXPECT_EQ(CodePages().CalculatedCodePageRange1(f.font, 0), 1u | 1u << 5);
}

TEST_F(CodePageRanges, ChineseAndKoreanAreOnlyConfirmedJapaneseOnlyWhenNoneIsClaimed) {
    const uint32_t kFarEast = 0x1Fu << 17; // bits 17 .. 21
    // A Japanese font maps the whole of code page 932 (a third of 936, more than a quarter of 949 and 950
    // come with it); a Korean one the Hangul syllables (two thirds of 949, nothing of the others).
    struct TCase {
        const char* what;
        bool korean;
        uint32_t stored;
        uint32_t expected;
    };
    const TCase cases[] = {
        {"Japanese, nothing claimed", false, 0, 1u << 17},
        {"Japanese, Simplified Chinese claimed", false, 1u << 18, 1u << 18},
        {"Japanese, Wansung and Traditional Chinese claimed", false, 1u << 19 | 1u << 20,
         1u << 19 | 1u << 20},
        {"Korean, nothing claimed", true, 0, 0},
        {"Korean, Wansung claimed", true, 1u << 19, 1u << 19},
        {"Korean, Johab and Japanese claimed", true, 1u << 21 | 1u << 17, 1u << 21 | 1u << 17},
        {"Korean, Traditional Chinese claimed", true, 1u << 20, 0},
    };
    const std::vector<int32_t> japanese = TableCodepoints(u"MSWC932");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TRangeFont f;
        if (c.korean) {
            f.MapRange(0xAC00, 11172);
        } else {
            for (int32_t cp : japanese) {
                f.Map(cp);
            }
        }
        EXPECT_EQ(CodePages().CalculatedCodePageRange1(f.font, c.stored) & kFarEast, c.expected);
    }
}

// ---- encoding switch

TEST_F(CharacterRanges, SymbolEncodingKeepsWhatHasAnAnsiCode) {
    TRangeFont f;
    f.font.AddGlyph()->SetName(u"h");
    f.Map(0x41);
    f.Map(0xF041, 2); // already a symbol code, but without a code of its own
    f.Map(0x0416);    // Cyrillic: no Windows-1252 byte
    f.Map(0x20AC, 2); // the euro sign: byte 0x80
    f.font.SetIsSymbol(true);
    auto codepoints = [&] {
        std::vector<std::pair<int64_t, int32_t>> result;
        for (int32_t i = 0; i < f.font.Characters()->Count(); ++i) {
            const TCharacterContainer* c = f.font.Characters()->Items(i);
            result.emplace_back(c->Codepoint(), c->Glyph()->GlyphIndex());
        }
        return result;
    };
    using TPairs = std::vector<std::pair<int64_t, int32_t>>;
    EXPECT_TRUE(f.font.IsSymbol());
    EXPECT_EQ(codepoints(), (TPairs{{0xF041, 1}, {0xF080, 2}}));
    f.font.SetIsSymbol(true);
    EXPECT_EQ(codepoints(), (TPairs{{0xF041, 1}, {0xF080, 2}}));
    f.font.SetIsSymbol(false);
    EXPECT_EQ(codepoints(), (TPairs{{0x41, 1}, {0x20AC, 2}}));
}

TEST_F(CharacterRanges, ConversionsSetTheClassificationOfEveryInstanceAndTheRanges) {
    TRangeFont f;
    f.font.VarInstances()->AddInstance();
    f.MapRange(0x41, 26);
    f.font.ConvertToSymbolEx();
    for (TVarInstance* instance : *f.font.VarInstances()) {
        EXPECT_EQ(instance->fPanose.FamilyType, 5);
        EXPECT_EQ(instance->fPanose.Weight, 1);
        EXPECT_EQ(instance->fPanose.Contrast, 1);
        EXPECT_EQ(instance->fFamilyClass, 0x0C00);
    }
    EXPECT_EQ(f.font.GlobalMetrics()->fUnicodeRange1, 0u);
    EXPECT_EQ(f.font.GlobalMetrics()->fCodePageRange1, 0x80000000u);
    f.font.ConvertToUnicodeEx();
    for (TVarInstance* instance : *f.font.VarInstances()) {
        EXPECT_EQ(instance->fPanose.FamilyType, 2);
        EXPECT_EQ(instance->fPanose.Weight, 0);
        EXPECT_EQ(instance->fFamilyClass, 0);
    }
    EXPECT_EQ(f.font.GlobalMetrics()->fUnicodeRange1, 1u);
    EXPECT_EQ(f.font.GlobalMetrics()->fCodePageRange1 & 1u, 1u);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
