// Script-specific shaping: positional forms, dotted circles, AM decomposition, composition, glyph-class
// warnings, cursive alignment and the canonical composition index.

#include "layout/shaping_test_font.h"

#include "fontdata/unicode/smart_text.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

class ScriptShaping : public ::testing::Test {
protected:
    ScriptShaping() : Run(&F.Font) {
        F.Add(u".notdef", -1, 500);
        F.Add(u"space", 0x20, 600);
        for (char16_t c = u'a'; c <= u'e'; ++c) {
            F.Add(std::u16string(1, c), c, 1000);
        }
        F.Add(u"eacute", 0xE9, 1000);
        F.Add(u"acute", 0x301, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"grave", 0x300, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"circle", 0x25CC, 800);
        F.Add(u"beh", 0x628, 900);
        F.Add(u"alef", 0x627, 300);
        F.Add(u"fatha", 0x64E, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"kasra", 0x650, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"shadda", 0x651, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"patah", 0x5B7, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"hiriq", 0x5B4, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"he", 0x5D4, 700);
        F.Add(u"ko", 0xE01, 600);
        F.Add(u"saraam", 0xE33, 500);
        F.Add(u"parenleft", 0x28, 400);
        F.Add(u"parenright", 0x29, 400);
    }

    TScriptSegment& Prepared(const std::u16string& aText) {
        Run.ClearAndInit(false);
        Run.AddString(aText, nullptr);
        Run.Prepare(2000);
        TScriptSegment& segment = *Run[0];
        segment.ScriptShapeOpenType();
        return segment;
    }
    static std::string Names(const TScriptSegment& aSegment) {
        std::string text;
        for (const TGlyphPositioning* record : aSegment) {
            text += (text.empty() ? "" : " ") + Utf8(record->GlyphName());
        }
        return text;
    }
    // The positional features each record takes, as "i", "n", "m", "f" or "-".
    static std::string Forms(const TScriptSegment& aSegment) {
        std::string forms;
        for (int32_t i = 0; i < aSegment.Count(); ++i) {
            char form = '-';
            const std::pair<uint32_t, char> tags[] = {{FeatureTag("isol"), 'i'},
                                                      {FeatureTag("init"), 'n'},
                                                      {FeatureTag("medi"), 'm'},
                                                      {FeatureTag("fina"), 'f'}};
            for (const auto& [tag, letter] : tags) {
                if (aSegment.DoProcess(tag, i)) {
                    form = form == '-' ? letter : '?';
                }
            }
            forms += form;
        }
        return forms;
    }
    static int32_t Warnings(const TScriptSegment& aSegment, const std::u16string& aText) {
        int32_t count = 0;
        for (const TOTLFDebugRecord& record : aSegment.DebugData()->Records()) {
            count += record.Kind == TOTLFDebugRecordKind::drkWarning && record.Text == aText ? 1 : 0;
        }
        return count;
    }

    TShapingTestFont F;
    TGlyphRun Run;
};

} // namespace

TEST_F(ScriptShaping, PositionalForms) {
    // Dual, right, dual: initial, final, isolated; marks are skipped when neighbours are sought.
    EXPECT_EQ(Forms(Prepared(u"\u0628\u0627\u0628")), "nfi");
    EXPECT_EQ(Forms(Prepared(u"\u0628\u064E\u0628\u0650\u0628")), "n-m-f");
    EXPECT_EQ(Forms(Prepared(u"\u0627\u0628")), "ii");
    // Latin words: one letter is isolated, the last letter is final also before a mark.
    EXPECT_EQ(Forms(Prepared(u"a bc\u0300 cde")), "i-nf--nmf");
    // Hebrew letters do not join.
    EXPECT_EQ(Forms(Prepared(u"\u05D4\u05D4")), "--");
    // Other features apply everywhere.
    EXPECT_TRUE(Prepared(u"ab").DoProcess(FeatureTag("liga"), 1));
}

TEST_F(ScriptShaping, DottedCirclesBeforeMarksThatCannotCombine) {
    struct Row {
        const char16_t* Text;
        const char* Names;
    };
    const Row rows[] = {
        {u"\u0628\u064E\u0650", "beh fatha circle kasra"},
        {u"\u0628\u0651\u0651", "beh shadda circle shadda"},
        // Valid, and in canonical order: shadda before the other harakat.
        {u"\u0628\u064E\u0651", "beh shadda fatha"},
        {u"\u05B7\u05B4\u05D4\u05B7", "circle patah circle hiriq he patah"},
        {u"\u05D4\u05B7\u05B7", "he patah circle patah"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Names(Prepared(row.Text)), row.Names) << Utf8(row.Text);
    }
    EXPECT_EQ(Prepared(u"\u05B7\u05D4")[0]->OriginalCodepoint(), 0x25CC);
}

TEST_F(ScriptShaping, ThaiAmDecomposesAndNikhahitGoesBeforeAboveMarks) {
    // The parts the font lacks show its first glyph.
    EXPECT_EQ(Names(Prepared(u"\u0E01\u0E33")), "ko .notdef .notdef");
    F.Add(u"nikhahit", 0xE4D, 0, TGlyphOpenTypeType::gotMark);
    F.Add(u"saraaa", 0xE32, 500);
    F.Add(u"maitho", 0xE49, 0, TGlyphOpenTypeType::gotMark);
    F.Add(u"saraii", 0xE35, 0, TGlyphOpenTypeType::gotMark);
    F.Add(u"sarau", 0xE38, 0, TGlyphOpenTypeType::gotMark);
    // Over the above-base marks, not over the below-base one.
    EXPECT_EQ(Names(Prepared(u"\u0E01\u0E38\u0E35\u0E49\u0E33")), "ko sarau nikhahit saraii maitho saraaa");
    TSmartText text;
    for (const int32_t code : {0xE01, 0xE33}) {
        text.Add(std::make_unique<TSmartChar>(TCharType::ctChar, code, u""));
    }
    // Past the end: no record is the one being edited, which the preparation would leave alone.
    text.SetCurrent(text.Count());
    Run.ClearAndInit(false);
    Run.AddSmartText(&text, nullptr);
    Run.Prepare(2000);
    TScriptSegment& segment = *Run[0];
    segment.ScriptShapeOpenType();
    EXPECT_EQ(Names(segment), "ko nikhahit saraaa");
    EXPECT_EQ(segment[1]->OriginalCodepoint(), 0xE4D);
    // The smart character follows the first record that replaced its own.
    EXPECT_EQ(text[1]->fDestination, segment[1]);
}

TEST_F(ScriptShaping, CompositionWhereTheFontHasTheComposite) {
    TScriptSegment& latin = Prepared(u"e\u0301d\u0301");
    EXPECT_EQ(Names(latin), "eacute d acute");
    EXPECT_EQ(latin[0]->OriginalCodepoint(), 0xE9);
    // Decomposed first: U+00E9 with grave composes no further and is left as it was.
    EXPECT_EQ(Names(Prepared(u"\u00E9\u0300")), "eacute grave");
    // Hebrew has no composed he with patah, and a record the user is editing stays.
    EXPECT_EQ(Names(Prepared(u"\u05D4\u05B7")), "he patah");
    Run.ClearAndInit(false);
    Run.AddGlyph(F.G(u"e"), nullptr, 0x65, false, nullptr);
    Run.AddString(u"\u0301", nullptr);
    Run.Prepare(2000);
    Run[0]->ScriptShapeOpenType();
    EXPECT_EQ(Names(*Run[0]), "e acute");
}

TEST_F(ScriptShaping, MirroringInRightToLeftText) {
    EXPECT_EQ(Names(Prepared(u"\u05D4(\u05D4)")), "he parenright he parenleft");
    EXPECT_EQ(Names(Prepared(u"a(b)")), "a parenleft b parenright");
}

// The entries each step writes to the trace, as their texts read, and none while it does not record.
TEST_F(ScriptShaping, TraceEntriesOfEachStep) {
    F.Add(u"nikhahit", 0xE4D, 0, TGlyphOpenTypeType::gotMark);
    F.Add(u"saraaa", 0xE32, 500);
    F.Add(u"kolao", 0xE81, 600);
    F.Add(u"maiek", 0xEC8, 0, TGlyphOpenTypeType::gotMark);
    F.Add(u"amlao", 0xEB3, 500);
    F.Add(u"niggahita", 0xECD, 0, TGlyphOpenTypeType::gotMark);
    F.Add(u"aalao", 0xEB2, 500);
    struct Row {
        const char16_t* Text;
        std::vector<std::u16string> Entries;
    };
    const Row rows[] = {
        {u"\u05D4(\u05D4)", {u"Index: 1 - parenleft -> parenright", u"Index: 3 - parenright -> parenleft"}},
        {u"e\u0301d\u0301", {u"Index 0 : e acute -> eacute"}},
        {u"\u0628\u064E\u0650\u0628\u0651\u0651",
         {u"Inserted dotted circle at index 2 because of invalid combining marks",
          u"Inserted dotted circle at index 6 because of invalid combining marks"}},
        {u"\u0E01\u0E33", {u"Analyze characters; index 1 :saraam-thai -> nikhahitcomb-thai and saraaa-thai"}},
        {u"\u0E81\u0EC8\u0EB3",
         {u"Analyze characters; index 2 : vowelsignam-lao -> niggahitacomb-lao and vowelsignaa-lao"}},
    };
    for (const Row& row : rows) {
        for (const bool recording : {true, false}) {
            Run.ClearAndInit(false);
            Run.AddString(row.Text, nullptr);
            Run.Prepare(2000);
            TScriptSegment& segment = *Run[0];
            segment.DebugData()->SetRecordsEnabled(recording);
            const size_t before = segment.DebugData()->Records().size();
            segment.ScriptShapeOpenType();
            const std::vector<TOTLFDebugRecord>& records = segment.DebugData()->Records();
            std::vector<std::u16string> entries;
            for (size_t k = before; k < records.size(); ++k) {
                entries.push_back(records[k].Text);
            }
            EXPECT_EQ(entries, recording ? row.Entries : std::vector<std::u16string>()) << Utf8(row.Text);
        }
    }
}

// The steps pass over characters by indexes the Unicode tables keep of themselves: what they compose
// and mirror follows each load of the tables in place, and a mirroring pair added to them.
TEST_F(ScriptShaping, PreparationFollowsTheTablesAsLoadedLast) {
    TUnicodeNames* const savedNames = GlobalUnicodeNames;
    TUnicodeOMPL* const savedPairs = GlobalMirroringPairs;
    TUnicodeNames names;
    TUnicodeOMPL pairs;
    const auto load = [](auto& aTable, const std::string& aText) {
        TBytesStream stream(std::vector<uint8_t>(aText.begin(), aText.end()));
        aTable.LoadFromStream(stream);
    };
    GlobalUnicodeNames = &names;
    // Only a mark composes with the character before it.
    for (const auto& [acuteClass, expected] : {std::pair{"Lo;0", "e acute"}, std::pair{"Mn;230", "eacute"}}) {
        load(names, std::string("0065;LATIN SMALL LETTER E;Ll;0;L;;;;;N;;;0045;;0045\n"
                                "00E9;LATIN SMALL LETTER E WITH ACUTE;Ll;0;L;0065 0301;;;;N;;;00C9;;00C9\n"
                                "0301;COMBINING ACUTE ACCENT;") +
                        acuteClass + ";NSM;;;;;N;;;;;\n");
        EXPECT_EQ(Names(Prepared(u"e\u0301")), expected) << acuteClass;
    }
    GlobalUnicodeNames = savedNames;
    GlobalMirroringPairs = &pairs;
    load(pairs, "005B; 005D # LEFT SQUARE BRACKET\n");
    EXPECT_EQ(Names(Prepared(u"\u05D4(\u05D4)")), "he parenleft he parenright");
    load(pairs, "0028; 0029 # LEFT PARENTHESIS\n0029; 0028 # RIGHT PARENTHESIS\n");
    EXPECT_EQ(Names(Prepared(u"\u05D4(\u05D4)")), "he parenright he parenleft");
    load(pairs, "005B; 005D # LEFT SQUARE BRACKET\n");
    for (const auto& [code, mirror] : {std::pair{0x28u, 0x29u}, std::pair{0x29u, 0x28u}}) {
        auto pair = std::make_unique<TOMPLPair>();
        pair->UnicodeValue = code;
        pair->Mirror = mirror;
        pairs.Add(std::move(pair));
    }
    EXPECT_EQ(Names(Prepared(u"\u05D4(\u05D4)")), "he parenright he parenleft");
    GlobalMirroringPairs = savedPairs;
}

TEST_F(ScriptShaping, GlyphClassWarnings) {
    F.G(u"acute")->SetOTType(TGlyphOpenTypeType::gotBase);
    TGlyphContainer* wide = F.Add(u"widemark", 0x302, 250, TGlyphOpenTypeType::gotMark);
    (void)wide;
    // Each glyph warns once per pass, however often it stands in the segment and however long it is.
    std::u16string longer;
    for (int32_t i = 0; i < 6; ++i) {
        longer += u"a\u0301\u0302b\u0302";
    }
    for (const std::u16string& text : {std::u16string(u"a\u0301\u0302\u0302"), longer}) {
        TScriptSegment& segment = Prepared(text);
        for (int32_t pass = 1; pass <= 3; ++pass) {
            segment.ValidateGlyphType();
            EXPECT_EQ(
                Warnings(segment, u"Character acute is known as a nonspacing mark, but is defined as base."),
                pass);
            EXPECT_EQ(
                Warnings(
                    segment,
                    u"Glyph widemark is marked as nonspacing mark, but has a non-zero advance width: 250."),
                pass);
        }
    }
}

// What the checks learn of a glyph's code points is kept from segment to segment: a code point mapped to
// the glyph since counts at once, whether the checks take the glyphs from the input names or not.
TEST_F(ScriptShaping, GlyphClassWarningsFollowTheCharacterMap) {
    struct Case {
        const char* Name;
        const char16_t* Glyph;
        int32_t Mapped;
        std::u16string Text;
        int32_t Before;
        int32_t After;
    };
    F.G(u"acute")->SetOTType(TGlyphOpenTypeType::gotBase);
    const std::vector<Case> cases = {
        {"a letter below the mark", u"acute", 0x41, u"a\u0301\u0301", 1, 0},
        {"a mark below the symbol", u"circle", 0x302, u"\u25CCb", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::u16string warning = u"Character " + std::u16string(c.Glyph) +
                                       u" is known as a nonspacing mark, but is defined as base.";
        const auto warnings = [&] {
            std::vector<int32_t> counts;
            for (const bool named : {false, true}) {
                TScriptSegment& segment = Prepared(c.Text);
                if (named) {
                    segment.StoreGlyphNames(u"Input", true);
                }
                segment.ValidateGlyphType();
                counts.push_back(Warnings(segment, warning));
            }
            return counts;
        };
        EXPECT_EQ(warnings(), std::vector<int32_t>(2, c.Before));
        F.Font.AddCharacter(c.Mapped, F.G(c.Glyph)->GlyphIndex());
        EXPECT_EQ(warnings(), std::vector<int32_t>(2, c.After));
    }
}

// The checks take every glyph of the records, also where records were given other glyphs since the input
// names.
TEST_F(ScriptShaping, GlyphClassWarningsAfterTheGlyphsChange) {
    F.G(u"acute")->SetOTType(TGlyphOpenTypeType::gotBase);
    TScriptSegment& segment = Prepared(u"ab");
    segment.StoreGlyphNames(u"Input", true);
    segment.StoreSubstitutionSingle(1, nullptr, segment[1]->fGlyph, F.G(u"acute"));
    segment.ValidateGlyphType();
    EXPECT_EQ(Warnings(segment, u"Character acute is known as a nonspacing mark, but is defined as base."),
              1);
}

// A mark's width is kept from segment to segment too: a width given to its layer since counts at once.
TEST_F(ScriptShaping, MarkWidthWarningsFollowTheLayer) {
    TGlyphContainer* wide = F.Add(u"widemark", 0x302, 250, TGlyphOpenTypeType::gotMark);
    const auto warning = [](int32_t aWidth) {
        return u"Glyph widemark is marked as nonspacing mark, but has a non-zero advance width: " +
               IntToStr(aWidth) + u".";
    };
    for (const int32_t width : {250, 0, 300}) {
        SCOPED_TRACE(width);
        GetLayerMetrics(wide->DefaultMaster())->InitAW(width);
        for (const int32_t shown : {250, 300}) {
            TScriptSegment& segment = Prepared(u"a\u0302b\u0302");
            segment.ValidateGlyphType();
            EXPECT_EQ(Warnings(segment, warning(shown)), shown == width ? 1 : 0);
        }
    }
}

TEST_F(ScriptShaping, CursiveChainsEndOnTheBaseline) {
    TScriptSegment& segment = Prepared(u"abcd");
    segment[1]->SetLayoutPosMark(segment[0], 0, 100, true, true);
    segment[2]->SetLayoutPosMark(segment[1], 0, 50, true, true);
    segment[3]->SetLayoutPosMark(segment[2], 0, 30, true, false);
    segment.AlignCursive();
    // The last record asking for it (c) sits on the baseline: a takes minus b's and c's offsets.
    EXPECT_EQ(segment[0]->YPlacement(), -150);
    EXPECT_FALSE(segment[0]->NeedsCursAlignment);
    // A loop in the chain ends the walk.
    segment[0]->SetLayoutPosMark(segment[3], 0, 0, true, false);
    segment[0]->NeedsCursAlignment = true;
    segment.AlignCursive();
    SUCCEED();
}

TEST(CanonicalIndex, AnswersAsTheWalk) {
    TShapingUnicodeScope unicode;
    const TCanonicals& indexed = GlobalUnicodeNames->Canonicals();
    TCanonicals walked;
    for (const TCanonical* item : indexed) {
        walked.Add(std::make_unique<TCanonical>(item->fUnicodeValue, item->fDecompositionMapping1,
                                                item->fDecompositionMapping2));
    }
    ASSERT_GT(indexed.Count(), 1000);
    for (const TCanonical* item : indexed) {
        const TCanonical* byPair = indexed.Find(item->fDecompositionMapping1, item->fDecompositionMapping2);
        const TCanonical* walkedPair =
            walked.Find(item->fDecompositionMapping1, item->fDecompositionMapping2);
        ASSERT_NE(byPair, nullptr);
        EXPECT_EQ(byPair->fUnicodeValue, walkedPair->fUnicodeValue);
        EXPECT_EQ(indexed.ByCodePoint(item->fUnicodeValue), item);
    }
    EXPECT_EQ(indexed.Find(0x61, 0x316), nullptr);
    EXPECT_EQ(indexed.Find(0x65, 0x301)->fUnicodeValue, 0xE9);
    // Composition forms primary composites only: no exclusion of CompositionExclusions.txt (U+0958,
    // U+FB2A), no decomposition of a mark (U+0344); walked and indexed alike.
    EXPECT_EQ(indexed.Compose(0x65, 0x301)->fUnicodeValue, 0xE9);
    EXPECT_EQ(indexed.Compose(0x627, 0x653)->fUnicodeValue, 0x622);
    for (const auto& [first, second] :
         {std::pair{0x915, 0x93C}, std::pair{0x5E9, 0x5C1}, std::pair{0x308, 0x301}}) {
        EXPECT_NE(indexed.Find(first, second), nullptr);
        EXPECT_EQ(indexed.Compose(first, second), nullptr);
    }
    TCanonicals walkedComposing;
    walkedComposing.Add(std::make_unique<TCanonical>(0xE9, 0x65, 0x301, true));
    walkedComposing.Add(std::make_unique<TCanonical>(0x958, 0x915, 0x93C, false));
    EXPECT_EQ(walkedComposing.Compose(0x65, 0x301)->fUnicodeValue, 0xE9);
    EXPECT_EQ(walkedComposing.Compose(0x915, 0x93C), nullptr);
}

} // namespace QM_UNITY_ID
