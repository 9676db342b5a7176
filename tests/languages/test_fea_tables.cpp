// Table blocks: the glyph classes and ligature carets of GDEF, name records, the OS/2 fields and the
// number readers they are written with. Table edits reach the font only when the parser applies them.
#include "fea_parse_fixture.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "languages/fea/compiler_front.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/var_anchor_layers.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Compiles table blocks against the fixture's font and compares glyph types, ligature carets,
// names, metrics and messages with what the source asked for. Parsing collects the changes to
// glyph types and font records as edits in the parser, and Compile applies them when the parse
// succeeded; tests that need the state in between call Parse and ApplyTableEdits themselves.
// Ligature carets take another path: they are anchors in the feature set and can be read right
// after the parse. The last test repeats the rule one level up, where the compiler front decides
// whether the edits are applied, dropped or handed to the caller.
class FEATables : public qm::testing::TFEAParseFixture {
protected:
    FEATables() = default;
    // Passes the choice of a weight axis on to the base fixture; FEATablesVariable uses it for
    // values that differ per master.
    explicit FEATables(bool aWeightAxis) : TFEAParseFixture(aWeightAxis) {}

    // Parses with the font and applies the table edits of a parse that succeeded.
    bool Compile(const std::string& aSource) {
        // The second argument gives the parser the font; without it the name, OS/2, hhea and head
        // blocks are skipped with a warning. A failed parse returns here with its edits unapplied.
        if (!Parse(aSource, true)) {
            return false;
        }
        fParser->ApplyTableEdits();
        return true;
    }

    // One letter per glyph in the order of the names, so {a, f_i} as base and ligature reads "BL".
    // The letters are indexed by the numeric value of the type and must keep the order of that
    // enum.
    std::string Types(std::initializer_list<const char16_t*> aNames) {
        static const char* const kNames[] = {"U", "B", "L", "M", "C", "A"};
        std::string result;
        for (const char16_t* name : aNames) {
            result += kNames[static_cast<int>(Glyph(name)->OTType())];
        }
        return result;
    }

    // The caret x positions of the glyph, by component.
    std::vector<int32_t> Carets(const char16_t* aName) {
        std::vector<int32_t> result;
        // Carets are stored as anchors of a class named "caret", one component per caret: "f_f_i
        // 300 600" gives component 0 at 300 and component 1 at 600. A font without that class, or
        // a glyph without a set, yields an empty list.
        TAnchorClass* caret = fFont.FeatureSet()->AnchorClasses()->FindClass(u"caret");
        if (caret == nullptr) {
            return result;
        }
        const TVarAnchorSet* set = fFont.FeatureSet()->Anchors()->FindAnchorSet(Glyph(aName), caret, false);
        if (set == nullptr) {
            return result;
        }
        const TVarAnchorLayers& layers = *set->AnchorsLayers();
        for (int32_t c = 0; c < layers.MaxComponents(); ++c) {
            // Reads the default master's layer; values for other locations have to be looked up in
            // their own layers. A component without an anchor shows as -1, so a count that is too
            // high becomes visible.
            const TOTGPOSAnchor* anchor = layers.DefaultMaster()->Anchors()->FindAnchor(c);
            result.push_back(anchor != nullptr ? anchor->fXCoord : -1);
        }
        return result;
    }
};

TEST_F(FEATables, GlyphClassDefSetsEveryGlyphsTypeWhenApplied) {
    // z is a mark beforehand and is in none of the classes below, so its change to U shows that
    // the statement resets glyphs it does not name.
    Glyph(u"z")->SetOTType(TGlyphOpenTypeType::gotMark);
    // The four slots are base, ligature, mark and component, parted by commas, and a slot may be
    // empty. The glyph a stands in two of them: the first one keeps it and the second causes the
    // warning.
    ASSERT_TRUE(Parse("table GDEF { GlyphClassDef [a b], [f_i f_f_i], [acute a], ; } GDEF;"));
    // Nothing changes while the source is parsed.
    EXPECT_EQ(Types({u"a", u"f_i", u"acute", u"z"}), "AAAM");
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{
                  "warning 1:14 Can not assign Glyph \"a\" to Mark as it is already assigned to Base"}));
    fParser->ApplyTableEdits();
    EXPECT_EQ(Types({u"a", u"b", u"f_i", u"f_f_i", u"acute", u"z", u".notdef"}), "BBLLMUU");

    // Without GlyphClassDef the types stay; a later GlyphClassDef sets them all again.
    ASSERT_TRUE(Compile("table GDEF { LigatureCaretByPos f_i 300; } GDEF;"));
    EXPECT_EQ(Types({u"a", u"f_i", u"acute", u"z"}), "BLMU");
    ASSERT_TRUE(Compile("table GDEF { GlyphClassDef [a], , [acute], [z]; GlyphClassDef , , [b], ; } GDEF;"));
    // The second statement starts from nothing: acute, a mark by the first one, ends as U, and so
    // does the base a. Just b, in the third slot of the second statement, has a type.
    EXPECT_EQ(Types({u"a", u"b", u"f_i", u"acute", u"z"}), "UMUUU");
}

TEST_F(FEATables, LigatureCarets) {
    // The edits are not applied in this test, yet the carets are there, since they go into the
    // feature set during the parse.
    ASSERT_TRUE(
        Parse("table GDEF { GlyphClassDef [a], [f_i f_f_i], , ;\n"
              "LigatureCaretByPos f_f_i 300 600;\nLigatureCaretByPos [f_i a] 250;\n"
              "LigatureCaretByPos f_i 200 400 -10;\nLigatureCaretByIndex f_i 3;\nAttach a 1;\n} GDEF;"));
    EXPECT_EQ(Carets(u"f_f_i"), (std::vector<int32_t>{300, 600}));
    // A later statement replaces the glyph's carets.
    EXPECT_EQ(Carets(u"f_i"), (std::vector<int32_t>{200, 400, -10}));
    // a is a base glyph by the GlyphClassDef above, so its caret causes a warning, but the
    // position is kept all the same.
    EXPECT_EQ(Carets(u"a"), (std::vector<int32_t>{250}));
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"warning 3:1 Unexpected ligature caret for a",
                                                    "warning 5:1 Ignore unsupported LigatureCaretByIndex",
                                                    "warning 6:1 Ignore unsupported Attach"}));
}

class FEATablesVariable : public FEATables {
protected:
    FEATablesVariable() : FEATables(true) {}
};

TEST_F(FEATablesVariable, LigatureCaretsPerMaster) {
    // The master is in the font before the parse, so wght=900u finds it and no new one is needed
    // for the value 350.
    TFontMaster* heavy = fFont.FontMasters()->AddMaster(TVarTuple{1.0});
    ASSERT_TRUE(Parse("table GDEF { LigatureCaretByPos f_f_i (300 wght=900u:350) 600; } GDEF;", true))
        << FirstError();
    TAnchorClass* caret = fFont.FeatureSet()->AnchorClasses()->FindClass(u"caret");
    ASSERT_NE(caret, nullptr);
    const TVarAnchorLayers& layers =
        *fFont.FeatureSet()->Anchors()->FindAnchorSet(Glyph(u"f_f_i"), caret, false)->AnchorsLayers();
    // The default layer takes the bare 300 from the parentheses and the plain 600.
    EXPECT_EQ(Carets(u"f_f_i"), (std::vector<int32_t>{300, 600}));
    const TVarAnchorLayerPrimary* heavyLayer = layers.FindByLayer(heavy);
    ASSERT_NE(heavyLayer, nullptr);
    EXPECT_EQ(heavyLayer->Anchors()->FindAnchor(0)->fXCoord, 350);
    // A location without a master makes one, which the font takes once the edits are made.
    ASSERT_TRUE(Parse("table GDEF { LigatureCaretByPos f_i (300 wght=650u:320); } GDEF;", true))
        << FirstError();
    fParser->ApplyTableEdits();
    // The default master, the heavy one and the one made for wght 650, which was added last and so
    // has index 2.
    ASSERT_EQ(fFont.FontMasters()->Count(), 3);
    TFontMaster* middle = fFont.FontMasters()->Items(2);
    caret = fFont.FeatureSet()->AnchorClasses()->FindClass(u"caret");
    ASSERT_NE(caret, nullptr);
    // Looking the layer up by the font's own third master shows that the caret value and the new
    // master belong together; a layer tied to some other master object would not be found.
    const TVarAnchorLayerPrimary* middleLayer = fFont.FeatureSet()
                                                    ->Anchors()
                                                    ->FindAnchorSet(Glyph(u"f_i"), caret, false)
                                                    ->AnchorsLayers()
                                                    ->FindByLayer(middle);
    ASSERT_NE(middleLayer, nullptr);
    EXPECT_EQ(middleLayer->Anchors()->FindAnchor(0)->fXCoord, 320);
    // A list takes one value without a location, the default; the second one is an error at its
    // own column.
    EXPECT_FALSE(Parse("table GDEF { LigatureCaretByPos f_i (300 400); } GDEF;"));
    EXPECT_EQ(FirstError(), "error 1:42 Syntax error: \"Can not set value for default instance twice\" "
                            "expected but \"400\" found");
}

TEST_F(FEATables, NameRecords) {
    // The first two records are for the same name and language, since a record without a platform
    // is Windows English (1033), and the later text wins. Ids can be decimal, octal or
    // hexadecimal: 010 is 8, the vendor, and 0x0B is 11, the vendor's URL. The backslash in the
    // source starts four hexadecimal digits, so \00E9 becomes one character.
    ASSERT_TRUE(Compile("table name {\n nameid 7 3 1 0x409 \"Mark\";\n nameid 7 \"Trade\\00E9\";\n"
                        " nameid 010 3 1 0x407 \"Firma\";\n nameid 3 \"Unique\";\n nameid 8 1 \"Mac\";\n"
                        " nameid 40000 \"High\";\n nameid 0x0B \"https://example.org\";\n} name;"));
    const TGlobalMetrics& metrics = *fFont.GlobalMetrics();
    EXPECT_EQ(metrics.NameTrademark().NameByLanguage(1033), u"Trade\u00E9");
    EXPECT_EQ(metrics.NameVendor().NameByLanguage(1031), u"Firma");
    EXPECT_EQ(metrics.NameVendorURL().NameByLanguage(1033), u"https://example.org");
    // These records are left out with a warning and the parse still succeeds. 40000 fits 16 bits
    // and is merely dropped, whereas 65536 is a syntax error, as the message cases further down
    // show.
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{
                  "warning 5:19 Name id 3 cannot be set from the feature file. Ignoring record.",
                  "warning 6:9 Ignoring obsolete name platform; only Windows platform (3) is used",
                  "warning 7:21 Name id out of range."}));
}

TEST_F(FEATables, MetricFieldsOfHheaVheaAndOS2) {
    ASSERT_TRUE(Compile("table hhea { CaretOffset 5; CaretSlopeRise 10; CaretSlopeRun 2; Ascender 900;\n"
                        " Descender -200; LineGap 50; } hhea;\n"
                        "table vhea { CaretOffset 6; VertTypoAscender 500; VertTypoDescender -500;\n"
                        " VertTypoLineGap 0; } vhea;\n"
                        "table OS/2 { TypoAscender 800; TypoDescender -200; winAscent 950; winDescent 250;\n"
                        " XHeight 480; CapHeight (700); StrikeoutSize 50; SuperscriptYOffset 350; } OS/2;"));
    const TFontMaster& master = *fFont.FontMasters()->DefaultMaster();
    const TVariationMetrics& m = *master.Metrics();
    // The ascender, descender and line gap of hhea are kept in MetricsEx, apart from the caret
    // fields and from TypoAscender and TypoDescender, so the 900 here and the 800 of OS/2 do not
    // overwrite each other.
    EXPECT_EQ((std::vector<int32_t>{m.f_hcof, m.f_hcrs, m.f_hcrn, master.MetricsEx()->fAscender,
                                    master.MetricsEx()->fDescender, master.MetricsEx()->fLineGap}),
              (std::vector<int32_t>{5, 10, 2, 900, -200, 50}));
    EXPECT_EQ((std::vector<int32_t>{m.f_vcof, m.f_vasc, m.f_vdsc, m.f_vlgp}),
              (std::vector<int32_t>{6, 500, -500, 0}));
    // winDescent is written as the distance below the baseline; the model keeps it negative.
    EXPECT_EQ((std::vector<int32_t>{m.f_hasc, m.f_hdsc, m.f_hcla, m.f_hcld, m.f_xhgt, m.f_cpht, m.f_strs,
                                    m.f_spyo}),
              (std::vector<int32_t>{800, -200, 950, -250, 480, 700, 50, 350}));
}

TEST_F(FEATables, FontRevision) {
    ASSERT_TRUE(Compile("table head { FontRevision 2.5; } head;\ntable head { FontRevision 1.001; } head;"));
    // The later block wins over 2.5. The revision is a 16.16 number, which cannot hold 1.001
    // exactly (1.001 * 65536 is 65601.536), hence a tolerance of one unit.
    EXPECT_NEAR(FixedRecToDouble(fFont.GlobalMetrics()->fFontRevision), 1.001, 1.0 / 65536);
    ASSERT_TRUE(Compile("table head { FontRevision -2.25; } head;"));
    // -2.25 is a whole number of 65536ths (-147456), so it can be compared exactly, sign included.
    EXPECT_EQ(FixedRecToDouble(fFont.GlobalMetrics()->fFontRevision), -2.25);
}

TEST_F(FEATables, OS2Fields) {
    ASSERT_TRUE(Compile("table OS/2 {\n FSType 4;\n Panose 2 11 6 3 5 4 2 2 2 4;\n UnicodeRange 0 1 127;\n"
                        " CodePageRange 0 63 1;\n WeightClass 700;\n WidthClass 3;\n FamilyClass 0x0801;\n"
                        " Vendor \"AB\";\n} OS/2;"));
    const TGlobalMetrics& metrics = *fFont.GlobalMetrics();
    EXPECT_EQ(metrics.fFontEmbedding, 4);
    // The numbers are bit positions spread over 32-bit words: bits 0 and 1 give 1 + 2 = 3 in the
    // first word, and 127 = 3 * 32 + 31 is the top bit of the fourth. Code page bit 63 = 32 + 31
    // is likewise the top bit of the second word, and the bits may come in any order.
    EXPECT_EQ(metrics.fUnicodeRange1, 3u);
    EXPECT_EQ(metrics.fUnicodeRange2, 0u);
    EXPECT_EQ(metrics.fUnicodeRange4, 0x80000000u);
    EXPECT_EQ(metrics.fCodePageRange1, 3u);
    EXPECT_EQ(metrics.fCodePageRange2, 0x80000000u);
    EXPECT_EQ(std::string(metrics.fVendID.Bytes()), "AB");
    // Weight, width, family class and Panose belong to the default instance and not to the global
    // metrics.
    const TVarInstance& instance = *fFont.GetDefaultVarInstance();
    EXPECT_EQ(instance.fWeightClass, 700);
    EXPECT_EQ(instance.fWidthClass, 3);
    EXPECT_EQ(instance.fFamilyClass, 0x0801);
    EXPECT_EQ(instance.fPanose.FamilyType, 2);
    EXPECT_EQ(instance.fPanose.SerifStyle, 11);
    // The tenth and last Panose number; with the first two checked above, a shift in the sequence
    // would show.
    EXPECT_EQ(instance.fPanose.XHeight, 4);

    // A second block replaces the whole range set.
    ASSERT_TRUE(Compile("table OS/2 { UnicodeRange 33; } OS/2;"));
    EXPECT_EQ(metrics.fUnicodeRange1, 0u);
    // 33 = 32 + 1, so bit 1 of the second word, which is 2.
    EXPECT_EQ(metrics.fUnicodeRange2, 2u);
}

TEST_F(FEATables, TableBlockMessages) {
    struct TCase {
        const char* Source;
        // The first error, else the first warning.
        const char* Message;
    };
    // Table tags and field names are matched with their case: "gdef" is an unsupported table and
    // "fsType" an unexpected word. An unsupported table is skipped with its content, so the
    // meaningless "x;" inside ABCD raises no error. Bit numbers end at 127 for UnicodeRange and at
    // 63 for CodePageRange. Panose with nine numbers fails at the semicolon, where the tenth
    // should stand.
    const TCase cases[] = {
        {"table BASE { HorizAxis.BaseTagList ideo romn; } BASE;", "warning 1:1 Table \"BASE\" not supported"},
        {"table vmtx { VertAdvanceY a 1000; } vmtx;", "warning 1:1 Table \"vmtx\" not supported"},
        {"table ABCD { x; } ABCD;", "warning 1:1 Table \"ABCD\" not supported"},
        {"table gdef { } gdef;", "warning 1:1 Table \"gdef\" not supported"},
        {"table GDEFX { } GDEFX;",
         "error 1:7 Syntax error: \"\"GDEFX\" is not a valid table tag\" expected but \"GDEFX\" found"},
        {"table GDEF { } name;", "error 1:16 Syntax error: Table tag mismatch \"GDEF\" \"name\""},
        {"table GDEF { GlyphClassDef [a], [b], [c]; } GDEF;",
         "error 1:41 Syntax error: \",\" expected but \";\" found"},
        {"table GDEF { Glyphclassdef [a], , , ; } GDEF;",
         "error 1:14 Syntax error: Unexpected \"Glyphclassdef\""},
        {"table GDEF { sub a by b; } GDEF;", "error 1:14 Syntax error: Unexpected keyword \"sub\""},
        {"table name { nameid 1 \"Family\"; } name;",
         "warning 1:31 Name id 1 cannot be set from the feature file. Ignoring record."},
        {"table name { name 7 \"x\"; } name;", "error 1:14 Syntax error: Unexpected \"name\""},
        // Octal after a leading 0, hexadecimal after 0x.
        {"table name { nameid 08 \"x\"; } name;", "error 1:21 Syntax error: Unexpected \"08\""},
        {"table name { nameid 0x \"x\"; } name;", "error 1:21 Syntax error: Unexpected \"0x\""},
        {"table name { nameid 0x10000 \"x\"; } name;",
         "error 1:21 Syntax error: Value out of bounds (0..65535)"},
        {"table name { nameid 65536 \"x\"; } name;",
         "error 1:21 Syntax error: Value out of bounds (0..65535)"},
        {"table name { nameid 7 \"x\"; }",
         "error 1:29 Syntax error: Declaration expected but end of file found"},
        {"table OS/2 { UnicodeRange 0 128; } OS/2;", "error 1:29 Syntax error: Bit number out of range: 128"},
        {"table OS/2 { CodePageRange 64; } OS/2;", "error 1:28 Syntax error: Bit number out of range: 64"},
        {"table OS/2 { Vendor \"ABCDE\"; } OS/2;",
         "error 1:21 Syntax error: \"\"ABCDE\" is not a valid vendor ID\" expected but \"\"ABCDE\"\" found"},
        {"table OS/2 { Panose 1 2 3 4 5 6 7 8 9; } OS/2;", "error 1:38 Syntax error: Unexpected \";\""},
        {"table OS/2 { FSType x; } OS/2;", "error 1:21 Syntax error: Unexpected \"x\""},
        {"table OS/2 { fsType 0; } OS/2;", "error 1:14 Syntax error: Unexpected \"fsType\""},
        {"table head { FontRevision 1.5.1; } head;", "error 1:27 Syntax error: Unexpected \"1.5.1\""},
        {"table head { FontRevision 40000; } head;",
         "error 1:27 Syntax error: Value out of bounds (-32768..32767)"},
        {"table hhea { Ascent 1; } hhea;", "error 1:14 Syntax error: Unexpected \"Ascent\""},
        {"table vhea { Ascender 1; } vhea;", "error 1:14 Syntax error: Unexpected \"Ascender\""},
        {"table hhea { LineGap 1 } hhea;", "error 1:24 Syntax error: \";\" expected but \"}\" found"},
        {"table head { fontRevision 1; } head;", "error 1:14 Syntax error: Unexpected \"fontRevision\""},
    };
    for (const TCase& c : cases) {
        // The result is not looked at, because the list mixes sources that fail with sources that
        // merely warn; the message tells them apart.
        Compile(c.Source);
        std::string message = FirstError();
        if (message.empty()) {
            const std::vector<std::string> warnings = Warnings();
            message = warnings.empty() ? std::string() : warnings.front();
        }
        EXPECT_EQ(message, c.Message) << c.Source;
    }
}

TEST_F(FEATables, WithoutAFontOnlyGlyphClassesAreKept) {
    ASSERT_TRUE(Parse("table name { nameid 7 \"Trade\"; } name;\ntable OS/2 { FSType 4; } OS/2;\n"
                      "table hhea { Ascender 5; } hhea;\ntable head { FontRevision 3; } head;\n"
                      "table GDEF { GlyphClassDef [a], , , ; } GDEF;"));
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{"warning 1:1 [Only supported on loading UFO] table name",
                                        "warning 2:1 [Only supported on loading UFO] table OS/2",
                                        "warning 3:1 [Only supported on loading UFO] table hhea",
                                        "warning 4:1 [Only supported on loading UFO] table head"}));
    // The glyph classes are the one edit left; the four blocks skipped above added none.
    ASSERT_EQ(fParser->PendingTableEdits().size(), 1u);
    fParser->ApplyTableEdits();
    EXPECT_EQ(Types({u"a", u"b"}), "BU");
    EXPECT_TRUE(fFont.GlobalMetrics()->NameTrademark().NameByLanguage(1033).empty());
    // 8 is the value the fixture's font begins with, so the FSType 4 of the source did not reach
    // it.
    EXPECT_EQ(fFont.GlobalMetrics()->fFontEmbedding, 8);
}

TEST_F(FEATables, TheFrontMakesTableEditsOnlyAfterACompileThatSucceeded) {
    const std::u16string source =
        u"table OS/2 { FSType 4; } OS/2;\ntable GDEF { GlyphClassDef [a], , , ; } GDEF;\n";
    TOpenTypeCompiler front(fFont.FeatureSet());
    front.fFontContainer = &fFont;
    // Looks at one value of each block, OS/2 and GDEF, so that an edit made halfway is noticed
    // too.
    auto unchanged = [this]() {
        return fFont.GlobalMetrics()->fFontEmbedding == 8 && Types({u"a", u"b"}) == "AA";
    };

    // A syntax check succeeds on the same source without making any edit.
    front.SyntaxCheckFeatureSet(TOpenTypeCompilerType::dcFEA, source);
    EXPECT_EQ(front.CompileStatus(), TCompileStatus::csSucceeded);
    EXPECT_TRUE(unchanged());

    std::unique_ptr<TOpenTypeFeatureSet> compiled;
    // The error comes after both table blocks, at a point where their edits are already collected;
    // the failed compile has to drop them.
    front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, source + u"feature liga { sub a by ; } liga;",
                            compiled);
    EXPECT_EQ(front.CompileStatus(), TCompileStatus::csFailed);
    EXPECT_TRUE(unchanged());

    // Deferred: the edits wait for the font's owner.
    front.fDeferFontEdits = true;
    front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, source, compiled);
    ASSERT_EQ(front.CompileStatus(), TCompileStatus::csSucceeded);
    EXPECT_TRUE(unchanged());
    // Both table blocks arrive as a single function, so one call makes the OS/2 and the GDEF
    // change together.
    std::vector<TOpenTypeCompiler::TLanguageCompiler::TFontEdit> edits = front.TakePendingFontEdits();
    ASSERT_EQ(edits.size(), 1u);
    // The first parentheses fetch the function, the second pair runs it.
    edits.front()();
    EXPECT_EQ(fFont.GlobalMetrics()->fFontEmbedding, 4);
    EXPECT_EQ(Types({u"a", u"b"}), "BU");

    // With deferring off again, the compile makes the edits itself before it returns, and there is
    // nothing for the caller to run.
    front.fDeferFontEdits = false;
    front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, u"table OS/2 { FSType 2; } OS/2;", compiled);
    ASSERT_EQ(front.CompileStatus(), TCompileStatus::csSucceeded);
    EXPECT_EQ(fFont.GlobalMetrics()->fFontEmbedding, 2);
}

} // namespace
} // namespace QM_UNITY_ID
