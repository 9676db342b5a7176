// Positioning lookups that feaLib builds, read into our feature set with the font's GDEF and GSUB, shape
// as hb-shape shapes the same font: pair glyph exceptions ahead of a class subtable, single adjustments
// that skip marks, marks on ligature components and on other marks there, cursive chains in both
// directions and cursive lookups that give one glyph different anchors; Arabic cursive chains and marks
// on joining forms, and the advances of marks GDEF classes as marks or leaves alone (Latin, Arabic,
// Thai), with and without a GDEF; and a variable font whose pairs and
// anchors move with the weight, at each of its masters, and written back (GPOS and a GDEF carrying our
// variation store) at masters and between them.

#include "shaping_oracle_checks.h"

#include "fontdata/records/var_tuples.h"
#include "layout/binary/feature_set_writer.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/model/glyph_class.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "support/stream_test_bytes.h"
#include "support/written_layout_tables.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

std::filesystem::path FontsScript() {
    // This file is in tests/layout/lookups/gpos/.
    const std::filesystem::path tests =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    return tests / "support" / "gpos_fealib_fonts.py";
}

std::string FontPath(const std::string& aName) {
    return (std::filesystem::path(QM_TEST_BINARY_DIR) / ("gpos_fealib_" + aName + ".ttf")).string();
}

struct TFeaCase {
    const char* Name;
    const char* Features;
    std::vector<std::u16string> Texts;
    // The font the lookups go into: DejaVu Sans, or "scripts" (with "nogdef": without any GDEF).
    std::vector<std::string> Font{"dejavu"};
};

void PrintTo(const TFeaCase& aCase, std::ostream* aStream) {
    *aStream << aCase.Name;
}

// Each font is DejaVu Sans with only these lookups (and GDEF classes: letters bases, fi / fl / ffl
// ligatures, combining marks marks), or the small Latin, Arabic and Thai font of gpos_fealib_fonts.py.
const std::vector<TFeaCase> kFeaCases = {
    // feaLib puts the glyph pairs (split by value formats) ahead of the class subtable. T is covered by
    // both: T o takes the glyph pair, T a falls through to the classes, and T Y (no class of the second
    // glyph) ends the lookup in the class subtable with class 0's zero values.
    {"pair",
     R"(languagesystem DFLT dflt;
languagesystem latn dflt;
@L = [T V W Y];
@R = [a e o];
feature kern {
  pos T <10 0 -120 0> o <5 20 0 0>;
  pos V a -30;
  pos @L @R -60;
  pos [x v] @R 15;
  subtable;
  pos T x -25;
  pos x x 40;
  pos o T -70;
} kern;)",
     {u"ToTaVaVeTxxxoTvo", u"TYWaxaWo YeTT", u"To Ta Tx xa xx oT"}},
    // Marks are skipped by the first lookup (not moved, and not in the way), the second moves them.
    {"single",
     R"(languagesystem DFLT dflt;
languagesystem latn dflt;
lookup MOVE {
  lookupflag IgnoreMarks;
  pos [x gravecomb] <30 40 50 0>;
  pos f -20;
  pos dotbelowcomb <0 -30 0 0>;
} MOVE;
lookup MARKSONLY {
  pos gravecomb <-15 10 0 0>;
} MARKSONLY;
feature kern { lookup MOVE; lookup MARKSONLY; } kern;)",
     {u"x\u0300f\u0323 x\u0323\u0300a", u"fxf\u0300x\u0300\u0300"}},
    // Ligatures made over marks: a mark between components stays on its component (the second of fl,
    // the second of ffl, where ffl has no anchor: the mark stays unattached), one after the ligature
    // goes on the last component, as on a ligature typed as one character; a mark on a mark of a
    // component attaches to it.
    {"ligature",
     R"(languagesystem DFLT dflt;
languagesystem latn dflt;
lookup LIGA {
  lookupflag IgnoreMarks;
  sub f f l by uniFB04;
  sub f l by fl;
} LIGA;
feature liga { lookup LIGA; } liga;
markClass [gravecomb] <anchor 0 600> @TOP;
markClass [dotbelowcomb] <anchor 10 -20> @BOTTOM;
feature mark {
  pos ligature fl <anchor 150 800> mark @TOP <anchor 160 -100> mark @BOTTOM
      ligComponent <anchor 450 900> mark @TOP <anchor 470 -120> mark @BOTTOM;
  pos ligature uniFB04 <anchor 100 700> mark @TOP
      ligComponent <anchor NULL>
      ligComponent <anchor 700 900> mark @TOP;
  pos base [x f l] <anchor 250 700> mark @TOP <anchor 260 -50> mark @BOTTOM;
} mark;
feature mkmk {
  pos mark gravecomb <anchor 5 950> mark @TOP;
} mkmk;)",
     {u"f\u0300l fl\u0300 f\u0323l\u0300 \uFB02\u0300", u"f\u0300\u0300l fl\u0300\u0300 f\u0300l\u0300\u0300",
      u"ff\u0300l ff\u0300l\u0300 f\u0300fl f\u0300f\u0300l\u0300", u"x\u0300\u0300 \uFB04\u0300\u0300"}},
    // The same chains left to right and, with RightToLeft (the other end stays on the baseline), the
    // other way round; w and y end them.
    {"cursive",
     R"(languagesystem DFLT dflt;
languagesystem latn dflt;
lookup LTR {
  pos cursive x <anchor 0 0> <anchor 600 100>;
  pos cursive v <anchor 20 50> <anchor 500 200>;
  pos cursive w <anchor 0 300> <anchor NULL>;
} LTR;
lookup RTL {
  lookupflag RightToLeft;
  pos cursive k <anchor 0 0> <anchor 600 100>;
  pos cursive z <anchor 20 50> <anchor 500 200>;
  pos cursive y <anchor 0 300> <anchor NULL>;
} RTL;
feature curs { lookup LTR; lookup RTL; } curs;)",
     {u"xvwxxvvw", u"kzykkzzy", u"xkvz wyxv"}},
    // Two cursive lookups that give x and v different anchors, and a third that agrees with the first:
    // each lookup joins by its own anchors.
    {"cursive_per_lookup",
     R"(languagesystem DFLT dflt;
languagesystem latn dflt;
lookup FIRST {
  pos cursive x <anchor 0 0> <anchor 600 100>;
  pos cursive v <anchor 20 50> <anchor 500 200>;
} FIRST;
lookup SECOND {
  pos cursive x <anchor 30 -40> <anchor 450 -120>;
  pos cursive v <anchor 0 250> <anchor NULL>;
  pos cursive w <anchor 10 10> <anchor 550 30>;
} SECOND;
lookup THIRD {
  pos cursive v <anchor 20 50> <anchor 500 200>;
  pos cursive k <anchor 0 80> <anchor 600 0>;
} THIRD;
feature curs { lookup FIRST; } curs;
feature kern { lookup SECOND; lookup THIRD; } kern;)",
     {u"xvxv", u"wxvwx", u"kvkxwv", u"xxvvkk"}},
    // Cursive chains in Hebrew, right to left, with and without RightToLeft; the glyphs without an
    // exit anchor end the chains.
    {"cursive_rtl",
     R"(languagesystem DFLT dflt;
languagesystem hebr dflt;
lookup PLAIN {
  pos cursive uni05D0 <anchor 0 0> <anchor 600 100>;
  pos cursive uni05D1 <anchor 520 50> <anchor 20 200>;
  pos cursive uni05D2 <anchor 400 300> <anchor NULL>;
} PLAIN;
lookup RTL {
  lookupflag RightToLeft;
  pos cursive uni05D3 <anchor 0 0> <anchor 600 100>;
  pos cursive uni05D4 <anchor 520 50> <anchor 20 200>;
  pos cursive uni05D5 <anchor 400 300> <anchor NULL>;
} RTL;
feature curs { lookup PLAIN; lookup RTL; } curs;)",
     {u"\u05D0\u05D1\u05D2\u05D0\u05D0\u05D1\u05D1\u05D2",
      u"\u05D3\u05D4\u05D5\u05D3\u05D3\u05D4\u05D4\u05D5",
      u"\u05D0\u05D3\u05D1\u05D4 \u05D2\u05D5\u05D0\u05D2", u"\u05D0\u05D1\u05D0\u05D1"}},
};

// Arabic chains of joining forms that climb: beh's with RightToLeft (the final form stays on the
// baseline, the initial one ends highest) skip marks inside a chain; heh's, without RightToLeft (the
// initial form stays there) and without IgnoreMarks, break where a mark stands.
constexpr const char* kCursiveArabicFeatures = R"(languagesystem DFLT dflt;
languagesystem arab dflt;
table GDEF {
  GlyphClassDef [beh beh.init beh.medi beh.fina heh heh.init heh.medi heh.fina], , [fatha kasra], ;
} GDEF;
feature init { sub beh by beh.init; sub heh by heh.init; } init;
feature medi { sub beh by beh.medi; sub heh by heh.medi; } medi;
feature fina { sub beh by beh.fina; sub heh by heh.fina; } fina;
lookup RTL {
  lookupflag RightToLeft IgnoreMarks;
  pos cursive beh.init <anchor NULL> <anchor 0 -100>;
  pos cursive beh.medi <anchor 400 500> <anchor 0 -100>;
  pos cursive beh.fina <anchor 400 577> <anchor NULL>;
} RTL;
lookup PLAIN {
  pos cursive heh.init <anchor NULL> <anchor 0 -100>;
  pos cursive heh.medi <anchor 400 500> <anchor 0 -100>;
  pos cursive heh.fina <anchor 400 577> <anchor NULL>;
} PLAIN;
feature curs { lookup RTL; lookup PLAIN; } curs;)";

// Marks on joining forms after init, medi, fina and the lam-alef ligature: on final heh (from the
// second subtable of a lookup whose first has no top anchor for it), on each component of lam-alef, and
// on a mark there. With the GDEF feaLib infers from the lookups, and without one, where lam-alef is a
// base by its name and still takes the marks of its components.
constexpr const char* kMarksArabicFeatures = R"(languagesystem DFLT dflt;
languagesystem arab dflt;
feature init { sub beh by beh.init; sub heh by heh.init; sub lam by lam.init; } init;
feature medi { sub beh by beh.medi; sub heh by heh.medi; sub lam by lam.medi; } medi;
feature fina { sub beh by beh.fina; sub heh by heh.fina; sub alef by alef.fina; } fina;
feature rlig {
  lookupflag IgnoreMarks;
  sub lam.init alef.fina by lam_alef;
  sub lam.medi alef.fina by lam_alef.fina;
} rlig;
markClass [fatha shadda] <anchor 50 600> @TOP;
markClass [kasra] <anchor 40 -100> @BOTTOM;
feature mark {
  pos base heh <anchor 83 933> mark @TOP <anchor 90 -150> mark @BOTTOM;
  pos base [beh beh.init beh.medi beh.fina heh.init heh.medi] <anchor 200 700> mark @TOP
      <anchor 210 -120> mark @BOTTOM;
  pos ligature [lam_alef lam_alef.fina] <anchor 450 800> mark @TOP <anchor 440 -90> mark @BOTTOM
      ligComponent <anchor 120 900> mark @TOP <anchor 130 -80> mark @BOTTOM;
} mark;
lookup MARKS {
  pos base [heh.fina beh.fina] <anchor 90 -150> mark @BOTTOM;
  subtable;
  pos base [heh.fina beh.fina] <anchor 83 933> mark @TOP;
} MARKS;
feature mark { lookup MARKS; } mark;
feature mkmk { pos mark shadda <anchor 50 900> mark @TOP; } mkmk;)";

// Chains joined by a lookup with RightToLeft and one without, in either order along the text: the glyph
// that stays on the baseline is the root of the chain the last join hung its child from (in beh heh beh
// beh, joined from the end: the medial beh hangs from the final one, then from heh, and initial beh from
// heh, which stays on the baseline).
constexpr const char* kCursiveMixedFeatures = R"(languagesystem DFLT dflt;
languagesystem arab dflt;
feature init { sub beh by beh.init; sub heh by heh.init; } init;
feature medi { sub beh by beh.medi; sub heh by heh.medi; } medi;
feature fina { sub beh by beh.fina; sub heh by heh.fina; } fina;
lookup RTL {
  lookupflag RightToLeft;
  pos cursive beh.medi <anchor 400 500> <anchor 0 -100>;
  pos cursive beh.fina <anchor 400 577> <anchor NULL>;
} RTL;
lookup PLAIN {
  pos cursive heh.init <anchor NULL> <anchor 0 200>;
  pos cursive heh.medi <anchor 400 0> <anchor 0 -200>;
  pos cursive heh.fina <anchor 400 100> <anchor NULL>;
  pos cursive beh.medi <anchor 400 -100> <anchor NULL>;
} PLAIN;
lookup RTLINIT {
  lookupflag RightToLeft;
  pos cursive beh.init <anchor NULL> <anchor 0 -100>;
  pos cursive beh.medi <anchor 400 500> <anchor NULL>;
  pos cursive heh.medi <anchor 400 300> <anchor NULL>;
} RTLINIT;
feature curs { lookup RTL; lookup PLAIN; lookup RTLINIT; } curs;)";

const std::vector<std::u16string> kCursiveMixedTexts = {u"\u0628\u0628\u0647\u0647",
                                                        u"\u0647\u0647\u0628\u0628",
                                                        u"\u0628\u0628\u0647\u0647\u0628\u0628",
                                                        u"\u0647\u0647\u0628\u0628\u0647\u0647",
                                                        u"\u0628\u0628\u0628\u0647\u0647\u0647",
                                                        u"\u0628\u0647\u0628\u0628",
                                                        u"\u0628\u0647\u0628\u0628\u0628"};

const std::vector<std::u16string> kCursiveArabicTexts = {u"\u0628\u0628\u0628",
                                                         u"\u0628\u0628\u0628\u0628 \u0628\u0628",
                                                         u"\u0647\u0647\u0647",
                                                         u"\u0647\u0647\u0647\u0647 \u0647\u0647",
                                                         u"\u0628\u0628\u064E\u0628\u0628",
                                                         u"\u0628\u0647\u0647\u0628\u0628",
                                                         u"\u0647\u0647\u064E\u0647\u0647",
                                                         u"\u0628\u0650\u0628\u064E\u0628"};
const std::vector<std::u16string> kMarksArabicTexts = {
    u"\u0628\u0647\u064E \u0628",       u"\u0647\u0647\u064E \u0628",       u"\u0647\u064E \u0628",
    u"\u0628\u0647\u0650 \u0628",       u"\u0628\u0647\u064E\u0651 \u0628", u"\u0644\u0627\u064E \u0628",
    u"\u0628\u0644\u0627\u064E \u0628", u"\u0628\u0644\u0627\u0650 \u0628", u"\u0644\u064E\u0627 \u0628",
    u"\u0628\u0628\u064E\u0628 \u0628"};

// Marks that GDEF classes as marks and ones it leaves unclassed, in Latin, Arabic and Thai, attached or
// not, some of them drawn with an advance (dot below, shadda, the Thai above marks) and some given one by
// a single adjustment: only a GDEF mark loses its advance, after the lookups. Without a GDEF, the
// nonspacing characters are the marks.
constexpr const char* kMarkClassFeatures = R"(languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem arab dflt;
languagesystem thai dflt;
table GDEF {
  GlyphClassDef [a b x kokai popla beh beh.init beh.medi beh.fina heh heh.init heh.medi heh.fina], ,
      [acutecomb gravecomb maiek fatha], ;
} GDEF;
feature init { sub beh by beh.init; sub heh by heh.init; } init;
feature medi { sub beh by beh.medi; sub heh by heh.medi; } medi;
feature fina { sub beh by beh.fina; sub heh by heh.fina; } fina;
markClass [acutecomb dotbelowcomb maiek sarai fatha shadda] <anchor 100 700> @TOP;
feature mark {
  pos base [a x kokai beh.init heh.fina] <anchor 300 750> mark @TOP;
} mark;
feature kern {
  pos gravecomb <0 0 70 0>;
  pos maitho <0 0 50 0>;
  pos fatha <0 0 30 0>;
} kern;)";

const std::vector<std::u16string> kMarkClassTexts = {
    u"a\u0301b x\u0323b a\u0300b b\u0323\u0301x", u"\u0E01\u0E48\u0E01 \u0E01\u0E34\u0E01 \u0E1B\u0E49\u0E1B",
    u"\u0E1B\u0E34\u0E48\u0E01", u"\u0628\u064E\u0647 \u0628\u0651\u0647\u064E \u0647\u0651"};

// Each with the GDEF feaLib builds and without any GDEF.
const std::vector<TFeaCase> kScriptFontCases = {
    {"cursive_arabic", kCursiveArabicFeatures, kCursiveArabicTexts, {"scripts"}},
    {"cursive_arabic_without_gdef", kCursiveArabicFeatures, kCursiveArabicTexts, {"scripts", "nogdef"}},
    {"cursive_mixed", kCursiveMixedFeatures, kCursiveMixedTexts, {"scripts"}},
    {"marks_arabic", kMarksArabicFeatures, kMarksArabicTexts, {"scripts"}},
    {"marks_arabic_without_gdef", kMarksArabicFeatures, kMarksArabicTexts, {"scripts", "nogdef"}},
    {"mark_classes", kMarkClassFeatures, kMarkClassTexts, {"scripts"}},
    {"mark_classes_without_gdef", kMarkClassFeatures, kMarkClassTexts, {"scripts", "nogdef"}},
};

class GPOSFeaLibOracle : public ::testing::TestWithParam<TFeaCase> {};

TEST_P(GPOSFeaLibOracle, OurPositionsAreHarfBuzzs) {
    const TFeaCase& c = GetParam();
    const std::string path = FontPath(c.Name);
    std::vector<std::string> args{c.Font.front(), path};
    args.insert(args.end(), c.Font.begin() + 1, c.Font.end());
    qm::testing::RunPythonFile(FontsScript(), args, c.Features);
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::unique_ptr<TOracleFont> font = ShapedByHarfBuzz(path, c.Texts, ScriptTag("latn"));
    ExpectSameAsHarfBuzz(*font, c.Texts);
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(DejaVuSans, GPOSFeaLibOracle, ::testing::ValuesIn(kFeaCases),
                         [](const ::testing::TestParamInfo<TFeaCase>& aInfo) { return aInfo.param.Name; });
INSTANTIATE_TEST_SUITE_P(ScriptsFont, GPOSFeaLibOracle, ::testing::ValuesIn(kScriptFontCases),
                         [](const ::testing::TestParamInfo<TFeaCase>& aInfo) { return aInfo.param.Name; });

// Pairs (glyph and class), a single adjustment, base, ligature and mark anchors and cursive anchors
// (Hebrew) that move with the weight, masters at 100, 400 (default) and 900.
constexpr const char* kVariableFeatures = R"(languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem hebr dflt;
markClass [acutecomb gravecomb] <anchor 0 (wght=100:500 wght=400:600 wght=900:700)> @TOP;
@L = [v w];
@R = [a o];
feature kern {
  pos a b (wght=100:-50 wght=400:-80 wght=900:-150);
  pos b <(wght=100:10 wght=400:20 wght=900:0) 0 (wght=100:-30 wght=400:-20 wght=900:-90) 0> a;
  pos @L @R (wght=100:-20 wght=400:-40 wght=900:-100);
  pos x (wght=100:15 wght=400:25 wght=900:60);
} kern;
feature mark {
  pos base [a b o] <anchor (wght=100:200 wght=400:250 wght=900:320) 700> mark @TOP;
  pos ligature f_i <anchor 200 700> mark @TOP
      ligComponent <anchor (wght=100:600 wght=400:650 wght=900:720) (wght=100:650 wght=400:700 wght=900:800)> mark @TOP;
} mark;
feature mkmk {
  pos mark acutecomb <anchor 0 (wght=100:900 wght=400:950 wght=900:1000)> mark @TOP;
} mkmk;
feature curs {
  pos cursive alef <anchor 0 0> <anchor 20 (wght=100:100 wght=400:150 wght=900:300)>;
  pos cursive bet <anchor (wght=100:500 wght=400:480 wght=900:440) 0> <anchor 50 0>;
} curs;)";

const std::vector<std::u16string> kVariableTexts = {u"abab va wo x", u"a\u0301\u0301 o\u0300 \uFB01\u0301",
                                                    u"xbaw", u"bo\u0301\u0300",
                                                    u"\u05D0\u05D1\u05D0\u05D1\u05D0"};

class GPOSFeaLibVariableOracle : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string built =
            qm::testing::RunPythonFile(FontsScript(), {"variable", fPath}, kVariableFeatures);
        ASSERT_NE(built.find("axis wght 100 400 900"), std::string::npos) << built;
    }
    void TearDown() override { std::filesystem::remove(fPath); }

    // A font of its own per test: ctest runs the tests side by side.
    const std::string fPath =
        FontPath(std::string("variable_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(GPOSFeaLibVariableOracle, ReadPerMasterEachMasterShapesAsHarfBuzzThere) {
    for (const float weight : {100.0f, 400.0f, 900.0f}) {
        SCOPED_TRACE(weight);
        std::unique_ptr<TOracleFont> font = ShapedByHarfBuzz(
            fPath, kVariableTexts, ScriptTag("latn"), "wght=" + std::to_string(static_cast<int>(weight)));
        TFontMaster* master = nullptr;
        ASSERT_TRUE(font->F.Font.FontMasters()->FindByCoordinates(TVarCoordinates{weight}, master));
        ExpectSameAsHarfBuzz(*font, kVariableTexts, master);
    }
}

TEST_F(GPOSFeaLibVariableOracle, WrittenBackWithItsVariationStoreShapesAsTheOriginalAtAndBetweenMasters) {
    std::unique_ptr<TOracleFont> font = ShapedByHarfBuzz(fPath, kVariableTexts, ScriptTag("latn"));
    const qm::testing::TWrittenLayoutTables tables =
        qm::testing::WriteLayoutHalves(*font->F.Font.FeatureSet());
    ASSERT_TRUE(tables.count("GPOS"));
    const std::vector<uint8_t>& gdef = tables.at("GDEF");
    ASSERT_GE(gdef.size(), 4u);
    EXPECT_EQ(gdef[3], 3) << "GDEF 1.3, for the variation store";
    std::string input;
    for (const auto& [tag, bytes] : tables) {
        input += "table " + tag + " " + qm::testing::HexText(bytes) + "\n";
    }
    for (const std::u16string& text : kVariableTexts) {
        input += "text " + JsonString(text) + "\n";
    }
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
        FontsScript(), {"judge", fPath, "wght=100", "wght=400", "wght=650", "wght=900"}, input));
    ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[0], "ots ok");
    EXPECT_EQ(verdict[1], "fonttools ok");
    EXPECT_EQ(verdict[2], "shape same " + std::to_string(4 * kVariableTexts.size()));
}

// Single adjustment subtables emptied by editing (one beside a subtable that keeps its items, one the
// only subtable of its lookup) can still be written, as subtables that cover no glyph: the GPOS passes
// OTS and fontTools, and read back it shapes in our model as in hb-shape, which now leaves the glyphs of
// the emptied subtables in place.
TEST(GPOSFeaLibEmptySubtable, EmptiedSingleAdjustmentSubtablesAreWrittenAndAdjustNothing) {
    const std::string path = FontPath("single_empty");
    const std::string written = FontPath("single_empty_written");
    // feaLib makes one subtable per value format: x's and v's.
    qm::testing::RunPythonFile(FontsScript(), {"dejavu", path}, R"(languagesystem DFLT dflt;
languagesystem latn dflt;
lookup TWO { pos x <0 0 40 0>; pos v <10 20 0 0>; } TWO;
lookup ONE { pos o <0 0 -30 0>; } ONE;
feature kern { lookup TWO; lookup ONE; } kern;)");
    ASSERT_FALSE(::testing::Test::HasFailure());
    const std::vector<std::u16string> texts = {u"xvo", u"ovx xx"};
    std::unique_ptr<TOracleFont> font = ShapedByHarfBuzz(path, texts, ScriptTag("latn"));
    int32_t emptied = 0;
    for (TAbstractFeatureSetLookup* lookup : *font->F.Font.FeatureSet()->Lookups()) {
        for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
            auto* single = dynamic_cast<TGPOSSingleLookupSub*>(sub);
            ASSERT_NE(single, nullptr);
            const TGlyphClass* first =
                single->Items().Count() > 0 ? single->Items().Items(0)->fGlyphClass : nullptr;
            if (first != nullptr && (first->HasGlyph(font->F.G(u"x")) || first->HasGlyph(font->F.G(u"o")))) {
                single->Clear();
                ++emptied;
            }
        }
    }
    ASSERT_EQ(emptied, 2);
    // Written straight, without the exporter's pass that drops empty subtables beforehand.
    TOpenTypeFeatureSet* set = font->F.Font.FeatureSet();
    TMemoryStream gpos;
    TOpenTypeFeatureSetWriter(set, TLayoutTableKind::ltkGPOS).SaveToStream(gpos);
    TMemoryStream gdef;
    set->SaveToFontGDEFStream(gdef);
    const std::string input = "table GPOS " + qm::testing::HexText(gpos.ToBytes()) + "\ntable GDEF " +
                              qm::testing::HexText(gdef.ToBytes()) + "\n";
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(FontsScript(), {"frame", path, written}, input));
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "fonttools ok"}));
    std::unique_ptr<TOracleFont> back = ShapedByHarfBuzz(written, texts, ScriptTag("latn"));
    ExpectSameAsHarfBuzz(*back, texts);
    // The edited model shapes as hb-shape shapes what it wrote, where x and o no longer move and v does.
    ASSERT_EQ(back->HarfBuzz.size(), texts.size());
    EXPECT_NE(font->HarfBuzz[0], back->HarfBuzz[0]);
    font->HarfBuzz = back->HarfBuzz;
    ExpectSameAsHarfBuzz(*font, texts);
    ASSERT_EQ(back->HarfBuzz[0].size(), 3u);
    EXPECT_EQ(back->HarfBuzz[0][1].Y, 20);
    std::filesystem::remove(path);
    std::filesystem::remove(written);
}

} // namespace
} // namespace QM_UNITY_ID
