// The feature-file parser's positioning rules. The layouts are compiled by feaLib (fontTools 4.38) and by
// us through the compiler front on the same font imported; our tables in feaLib's font are judged by
// ots-sanitize, by their canonical form beside feaLib's and by hb-shape (tests/oracles/otl_roundtrip.py).
#include "fealib_verdicts.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/compiler_front.h"
#include "languages/fea/fea_parser.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/var_anchor_layers.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/stream_test_bytes.h"
#include "support/written_layout_tables.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// The fixture font and feaLib's fonts of the cases: "base GEN OUT" copies the feature-file fixture font
// (tests/data/gen/fea_fixture_font.py: a-z, small caps, f_i, f_f_i, four marks, a GDEF of their
// classes) to OUT; "fealib GEN BASE FEA..." writes
// each case's font beside its source (case.fea -> case.ttf, with the fixture's GDEF classes appended as
// a GDEF block when BASE is the fixture) and prints "ok" or "error LINE COLUMN" per case.
constexpr const char* kFixture = R"PY(
import shutil, sys
sys.path.insert(0, sys.argv[2])
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.feaLib.error import FeatureLibError
from fea_fixture_font import FEA_GLYPH_CLASSES, OUT
if sys.argv[1] == "base":
    shutil.copy(OUT + "/gdef.ttf", sys.argv[3])
else:
    for path in sys.argv[4:]:
        font = TTFont(sys.argv[3])
        gdef = FEA_GLYPH_CLASSES if "a.sc" in font.getGlyphOrder() else ""
        try:
            addOpenTypeFeaturesFromString(font, open(path).read() + "\n" + gdef, filename=path)
            font.save(path[:-4] + ".ttf")
            print("ok")
        except FeatureLibError as e:
            print(("error %d %d" % (e.location.line, e.location.column)) if e.location else "error")
        except Exception as e:
            print("refused " + type(e).__name__)
)PY";

class FEAPositioning : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "fea_positioning_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        sFolder = pattern;
        sBaseMade = false;
    }
    // The base font is made by the first test that runs, so that an oracle that cannot make it fails that
    // test (a failure while the suite is set up would only skip its tests).
    void SetUp() override {
        if (!sBaseMade) {
            qm::testing::RunPythonScript(kFixture,
                                         {"base", Generators().string(), (sFolder / "base.ttf").string()});
            sBaseMade = true;
        }
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(sFolder, ec);
    }

    static std::filesystem::path Oracles() { return std::filesystem::path(QM_TEST_DATA) / ".." / "oracles"; }
    static std::filesystem::path Generators() { return std::filesystem::path(QM_TEST_DATA) / "gen"; }

    // feaLib's verdict on each source; its fonts land beside the sources, named after aName.
    static std::vector<std::string> FeaLibFonts(const std::string& aName,
                                                const std::vector<std::string>& aSources,
                                                const std::string& aBase = "base.ttf") {
        std::vector<std::string> args{"fealib", Generators().string(), (sFolder / aBase).string()};
        for (size_t i = 0; i < aSources.size(); ++i) {
            args.push_back((sFolder / (aName + std::to_string(i) + ".fea")).string());
            std::ofstream(args.back(), std::ios::binary) << aSources[i];
        }
        return qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kFixture, args));
    }

    // Compiles the source through the front on the imported fixture font; the messages go to fMessages.
    std::unique_ptr<TOpenTypeFeatureSet> Compile(const std::string& aSource, bool aMissingIsWarning = false,
                                                 const std::string& aBase = "base.ttf") {
        fMessages.clear();
        fImporter.reset();
        fFont = std::make_unique<TFontContainer>();
        fImporter = std::make_unique<TOpenTypeImporter>(fFont.get());
        TBytesStream input(qm::testing::ReadFileBytes((sFolder / aBase).string()));
        fImporter->ImportFromStream(input, TImportContext::Normal);
        TOpenTypeCompiler front(fFont->FeatureSet());
        front.fFontContainer = fFont.get();
        if (aMissingIsWarning) {
            front.fOptions.Include(TOTLFCompilerOption::loMissingGlyphIsWarning);
        }
        front.Output()->SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                            int32_t aLine, int32_t aCol, const std::u16string&) {
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            if (aLevel == TCompilerMessageLevel::cmlInfo || aLevel == TCompilerMessageLevel::cmlStatus) {
                return;
            }
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
        std::unique_ptr<TOpenTypeFeatureSet> result;
        front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, Utf8ToUtf16(aSource), result);
        return result;
    }

    // The compiled set becomes the font's, the font is written as an imported font is exported, and its
    // layout tables, framed into feaLib's font, get the judge's three verdicts.
    std::vector<std::string> Judge(TOpenTypeFeatureSet& aSet, const std::filesystem::path& aFeaLibFont,
                                   int32_t aLines = 300) {
        fFont->FeatureSet()->AssignQM14(&aSet);
        const std::filesystem::path ours = sFolder / "ours.ttf";
        const std::vector<uint8_t> written = qm::testing::ExportImportedFont(*fImporter, *fFont);
        std::ofstream(ours, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()),
                   static_cast<std::streamsize>(written.size()));
        const std::string tables =
            qm::testing::RunPythonFile(Oracles() / "otl_roundtrip.py", {"dump", ours.string()});
        return qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
            Oracles() / "otl_roundtrip.py", {"judge", aFeaLibFont.string(), std::to_string(aLines)}, tables));
    }

    static inline std::filesystem::path sFolder;
    static inline bool sBaseMade = false;
    std::unique_ptr<TFontContainer> fFont;
    std::unique_ptr<TOpenTypeImporter> fImporter;
    std::vector<std::string> fMessages;
};

// Every rule form, as feaLib builds it.
TEST_F(FEAPositioning, RuleFormsJudgedAgainstFeaLib) {
    const std::vector<std::string> sources = {
        // Single adjustments, formats A and B, a class and named value records.
        "valueRecordDef <1 2 3 4> B;\nfeature kern { pos [a b c] -10; pos d <1 2 3 4>; pos e <B>; } kern;",
        // Pairs: glyph pairs, a class pair (a new subtable after glyph pairs), the form with two values.
        "feature kern { pos a b -50; pos c d <0 0 -20 0>; pos [e f] [g h] -30; pos i 10 j 20; pos k 5 l; }"
        " kern;",
        // Glyph pairs stand ahead of class pairs, wherever they are written; subtable splits class pairs.
        "@L = [a b c d];\n@R = [e f g h];\nfeature kern { pos @L @R -40; pos [i j] @R -10; subtable;\n"
        "pos [k l] [m n] -5; pos a e 20; pos k m 7; pos b f 0; } kern;",
        // Overlapping class pairs start a new subtable.
        "feature kern { pos [a b] [c d] -10; pos [b e] [c d] -20; pos [f g] [h i] -30; pos [f g] [i j] -40; }"
        " kern;",
        // Enumerated pairs are glyph pairs of every member.
        "feature kern { enum pos [a b] [c d] -15; pos [e f] g -5; enumerate position h [i j] 9; } kern;",
        // Vertical features adjust the vertical advance.
        "feature vkrn { pos a b -20; pos c 30; } vkrn;\nfeature kern { pos a b -20; } kern;",
        // Cursive attachment, NULL on either side.
        "feature curs { pos cursive a <anchor 10 20> <anchor 300 40>; pos cursive [b c] <anchor NULL> "
        "<anchor 5 6>;\npos cursive d <anchor 7 8> <anchor NULL>; } curs;",
        // Mark to base, ligature and mark, with named anchors and two mark classes.
        "anchorDef 250 600 TOP;\nmarkClass [acutecomb gravecomb] <anchor 100 500> @TOP;\n"
        "markClass dotbelowcomb <anchor 50 -10> @BOTTOM;\n"
        "feature mark { pos base [a e o] <anchor TOP> mark @TOP <anchor 250 -5> mark @BOTTOM;\n"
        "pos base b <anchor 200 700> mark @TOP;\n"
        "pos ligature f_i <anchor 150 600> mark @TOP ligComponent <anchor 400 600> mark @TOP <anchor 400 -5> "
        "mark @BOTTOM; } mark;\n"
        "feature mkmk { pos mark [acutecomb gravecomb] <anchor 100 800> mark @TOP; } mkmk;",
        // A bare NULL anchor: a ligature component that takes no marks.
        "markClass [acutecomb gravecomb] <anchor 100 500> @TOP;\n"
        "feature mark { pos ligature f_i <anchor NULL> ligComponent <anchor 400 600> mark @TOP; } mark;",
        // Lookup blocks, references and lookup flags. (feaLib lists lookups in the order they are
        // defined, we in the order features first use them: the texts keep the two the same.)
        "lookup KERN { lookupflag IgnoreMarks; pos a b -30; pos [c d] e -10; } KERN;\n"
        "markClass [acutecomb gravecomb] <anchor 100 500> @TOP;\n"
        "lookup TOPS { lookupflag UseMarkFilteringSet [acutecomb]; pos base [a e] <anchor 250 600> mark "
        "@TOP; }"
        " TOPS;\nfeature kern { lookup KERN; } kern;\nfeature mark { lookup TOPS; } mark;",
        // Contextual positioning: named lookups, in-line values, several marked glyphs, ignore rules.
        "lookup SHIFT { pos a 20; pos b <0 10 0 0>; } SHIFT;\n"
        "feature kern { pos x a' lookup SHIFT b; ignore pos c a' b; pos [y z] b' lookup SHIFT c d; } kern;\n"
        "feature dist { pos x a' 20 b; pos [y z] c' <5 0 10 0> d; pos e' 10 f' 20; pos g' 10 h; pos k' 10 h; "
        "}"
        " dist;",
        // Language systems: the kerning reaches the languages as feaLib distributes it.
        "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK ;\n"
        "feature kern { pos a b -10; script latn; language TRK; pos c d -20; } kern;",
    };
    const std::vector<std::string> verdicts = FeaLibFonts("forms", sources);
    ASSERT_EQ(verdicts.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i]);
        ASSERT_EQ(verdicts[i], "ok");
        std::unique_ptr<TOpenTypeFeatureSet> set = Compile(sources[i]);
        ASSERT_NE(set, nullptr) << ::testing::PrintToString(fMessages);
        const std::vector<std::string> verdict =
            Judge(*set, sFolder / ("forms" + std::to_string(i) + ".ttf"));
        ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
        EXPECT_EQ(verdict[0], "ots ok");
        EXPECT_EQ(verdict[1], "canonical same");
        EXPECT_EQ(verdict[2].rfind("shape same", 0), 0u) << verdict[2];
    }
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// argv: two fonts, then texts; per text "same" or "differs TEXT: FIRST | SECOND" of hb-shape's output.
constexpr const char* kShapeTexts = R"PY(
import subprocess, sys
def shape(path, text):
    return subprocess.run(["hb-shape", path, text], capture_output=True, text=True, check=True).stdout.strip()
for text in sys.argv[3:]:
    a, b = shape(sys.argv[1], text), shape(sys.argv[2], text)
    print("same" if a == b else "differs %s: %s | %s" % (text, a, b))
)PY";

// Pairs without a second value beside pairs with one: a pair without takes only its first glyph, so in
// "a b c" both a b and b c are kerned, as in feaLib's font. feaLib parts glyph pairs so by itself; its
// class pairs of the two kinds are parted by a subtable statement.
TEST_F(FEAPositioning, PairsWithAndWithoutSecondValuesKernInARow) {
    const std::vector<std::string> sources = {
        "feature kern { pos a b 10; pos b <0 0 0 0> c <5 0 0 0>; } kern;",
        "feature kern { pos b <0 0 0 0> c <5 0 0 0>; pos c d -20; pos a b 10; pos d 3 e 4; } kern;",
        "feature kern { pos [a b] [c d] 10; pos [c d] <0 0 0 0> [e f] <5 0 0 0>; } kern;",
        // A first class with pairs of both kinds keeps its subtable whole, as feaLib writes it.
        "feature kern { pos [a b] [c d] 10; pos [a b] <0 0 0 0> [e f] <5 0 0 0>; } kern;",
    };
    std::vector<std::string> feaLibSources = sources;
    feaLibSources[2] =
        "feature kern { pos [a b] [c d] 10; subtable; pos [c d] <0 0 0 0> [e f] <5 0 0 0>; } kern;";
    const std::vector<std::string> verdicts = FeaLibFonts("mixed", feaLibSources);
    ASSERT_EQ(verdicts.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i]);
        ASSERT_EQ(verdicts[i], "ok");
        std::unique_ptr<TOpenTypeFeatureSet> set = Compile(sources[i]);
        ASSERT_NE(set, nullptr) << ::testing::PrintToString(fMessages);
        const std::filesystem::path feaLibFont = sFolder / ("mixed" + std::to_string(i) + ".ttf");
        const std::vector<std::string> verdict = Judge(*set, feaLibFont);
        ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
        EXPECT_EQ(verdict[0], "ots ok");
        EXPECT_EQ(verdict[1], "canonical same");
        EXPECT_EQ(verdict[2].rfind("shape same", 0), 0u) << verdict[2];
        for (const std::string& line : qm::testing::OracleOutputLines(qm::testing::RunPythonScript(
                 kShapeTexts, {feaLibFont.string(), (sFolder / "ours.ttf").string(), "abc", "abcdef", "cde",
                               "bcd", "abab", "ace", "bdf"}))) {
            EXPECT_EQ(line, "same");
        }
    }
}

// Per lookup "TYPE:n,n" (the items of each subtable: pairs, singles, or marks/bases of attachments).
std::string Structure(const TOpenTypeFeatureSet& aSet) {
    std::string result;
    for (const TAbstractFeatureSetLookup* lookup : *aSet.Lookups()) {
        if (!result.empty()) {
            result += " ";
        }
        result += std::to_string(lookup->GetLookupType()) + ":";
        bool first = true;
        for (const TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
            result += first ? "" : ",";
            first = false;
            if (const auto* pair = dynamic_cast<const TGPOSPairLookupSub*>(sub)) {
                result += std::to_string(pair->Items().Count());
            } else if (const auto* single = dynamic_cast<const TGPOSSingleLookupSub*>(sub)) {
                result += std::to_string(single->Items().Count());
            } else if (const auto* marks = dynamic_cast<const TGPOSXXXLookupSub*>(sub)) {
                result +=
                    std::to_string(marks->Marks().Count()) + "/" + std::to_string(marks->Bases().Count());
            }
        }
    }
    return result;
}

TEST_F(FEAPositioning, SubtablesAndMessages) {
    struct TCase {
        const char* Source;
        const char* Structure;
        std::vector<std::string> Messages;
    };
    const TCase cases[] = {
        {"feature kern { pos a b -10; pos a b -20; } kern;",
         "2:1",
         {"warning 1:29 Ignore duplicate pair \"a\", \"b\""}},
        // Enumerated pairs are never duplicates.
        {"feature kern { enum pos a b -10; enum pos a b -20; } kern;", "2:2", {}},
        // A class pair after glyph pairs (enumerated or not) starts a subtable; a glyph pair after it
        // joins the glyph pairs.
        {"feature kern { enum pos a [b c] -10; pos d e -5; pos [f g] h -20; pos i j 3; } kern;",
         "2:3,1",
         {"hint 1:50 A new subtable has been started"}},
        {"feature kern { pos [a b] c -10; pos [b d] c -20; pos [e f] g -5; pos [e f] [g h] -5; } kern;",
         "2:1,2,1",
         {"warning 1:33 Class overlap detected in first of pair \"@CG__b\", \"@CG__a\"",
          "hint 1:33 A new subtable has been started",
          "warning 1:66 Class overlap detected in second of pair \"@CG__g\", \"g\"",
          "hint 1:66 A new subtable has been started",
          // The later subtables' pairs that the earlier ones take first.
          "warning 1:33 One or more glyphs unreachable in pair \"@CG__b\", \"c\"",
          "warning 1:66 One or more glyphs unreachable in pair \"@CG__e\", \"@CG__g\""}},
        // subtable splits the class pairs; the glyph pairs stay in the first subtable.
        {"feature kern { pos a b -1; pos [c d] e -2; subtable; pos f g -3; pos [h i] j -4; } kern;",
         "2:2,1,1",
         {"hint 1:28 A new subtable has been started"}},
        {"feature kern { pos a 0; pos b 10; pos b 20; pos [c d] 5; pos [d e] 6; } kern;",
         "1:4",
         {"warning 1:16 Empty single \"a\"", "warning 1:35 Ignore duplicate single \"b\"",
          "warning 1:58 Class overlap detected in single \"@CG__d\", \"@CG__c\""}},
        {"feature kern { pos a 10 b; } kern;", "2:1", {"warning 1:16 Missing second valuerecord"}},
        // A mark class overlapping one of the subtable's starts a new subtable; the same class again
        // does not.
        {"markClass [acutecomb] <anchor 1 2> @TOP;\nmarkClass [gravecomb] <anchor 3 4> @TOP;\n"
         "markClass [acutecomb dotbelowcomb] <anchor 5 6> @ALL;\n"
         "feature mark { pos base a <anchor 1 1> mark @TOP; pos base b <anchor 2 2> mark @TOP;\n"
         "pos base c <anchor 3 3> mark @ALL; pos base a <anchor 9 9> mark @TOP; } mark;",
         "3:1/2,1/1,1/1",
         {"hint 5:10 A new subtable has been started",
          "warning 5:66 overriding anchor point \"TOP\" for glyph \"a\"",
          "hint 5:45 A new subtable has been started"}},
        {"markClass [acutecomb] <anchor 1 2> @TOP;\nmarkClass [dotbelowcomb] <anchor 3 4> @BOTTOM;\n"
         "feature mark { pos ligature f_i ligComponent <anchor 1 1> mark @TOP;\n"
         "pos ligature [f_i f_i] <anchor 1 1> mark @TOP <anchor 2 2> mark @BOTTOM ligComponent\n"
         "<anchor 3 3> mark @TOP; } mark;",
         "6:2/1",
         {"warning 3:33 Missing anchor points on the first component glyph",
          "warning 4:14 Class does not contain unique glyphs, duplicates are not allowed: f_i"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        std::unique_ptr<TOpenTypeFeatureSet> set = Compile(c.Source);
        ASSERT_NE(set, nullptr) << ::testing::PrintToString(fMessages);
        EXPECT_EQ(Structure(*set), c.Structure);
        EXPECT_EQ(fMessages, c.Messages);
    }
}

// With missing glyphs as warnings, a rule that lost an element is dropped whole: no pair becomes a
// single, no rule stands on the glyphs left.
TEST_F(FEAPositioning, RulesThatLoseAnElementAreDropped) {
    struct TCase {
        const char* Source;
        const char* Structure;
        std::vector<std::string> Messages;
    };
    const TCase cases[] = {
        {"feature kern { pos a zz -10; pos b 5; } kern;",
         "1:1",
         {"warning 1:22 Glyph \"zz\" not found",
          "warning 1:16 Rule dropped: one of its glyphs or classes was not found"}},
        {"feature kern { pos zz 10 b 20; pos c d 1; } kern;",
         "2:1",
         {"warning 1:20 Glyph \"zz\" not found",
          "warning 1:16 Rule dropped: one of its glyphs or classes was not found"}},
        {"feature kern { pos a 10 NULL 20; pos c d 1; } kern;",
         "2:1",
         {"warning 1:16 Rule dropped: one of its glyphs or classes was not found"}},
        {"feature curs { pos cursive zz <anchor 1 2> <anchor 3 4>; pos cursive a <anchor 1 2> <anchor 3 4>; "
         "} curs;",
         "7:1/1",
         {"warning 1:28 Glyph \"zz\" not found",
          "warning 1:20 Rule dropped: one of its glyphs or classes was not found"}},
        {"markClass [acutecomb] <anchor 1 2> @TOP;\nfeature mark { pos base zz <anchor 1 1> mark @TOP; pos "
         "base a <anchor 1 1> mark @TOP; } mark;",
         "3:1/1",
         {"warning 2:25 Glyph \"zz\" not found",
          "warning 2:20 Rule dropped: one of its glyphs or classes was not found"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        std::unique_ptr<TOpenTypeFeatureSet> set = Compile(c.Source, true);
        ASSERT_NE(set, nullptr) << ::testing::PrintToString(fMessages);
        EXPECT_EQ(Structure(*set), c.Structure);
        EXPECT_EQ(fMessages, c.Messages);
    }
}

// Texts both refuse; where both blame one token, our error stands at feaLib's line and column.
TEST_F(FEAPositioning, FeaLibRefusesAlike) {
    struct TCase {
        const char* Source;
        bool SamePosition;
    };
    const TCase cases[] = {
        {"feature kern {\n  pos a b c -10; } kern;", false},
        {"feature kern {\n  pos a; } kern;", false},
        {"feature kern {\n  pos a <1 2 3>; } kern;", true},
        {"feature kern {\n  pos a b <V>; } kern;", true},
        // feaLib blames an unknown class at its "@", we at its name.
        {"feature mark {\n  pos base a <anchor 1 2> mark @TOP; } mark;", false},
        {"markClass acutecomb <anchor 1 2> @TOP;\nfeature mark {\n  pos base a <anchor 1 2> @TOP; } mark;",
         true},
        {"feature curs {\n  pos cursive a <anchor 1 2>; } curs;", true},
        {"feature curs {\n  pos cursive a <anchor 1 2> <anchor A>; } curs;", true},
        {"feature kern {\n  enum sub a by b; } kern;", false},
        {"feature kern {\n  pos a zz -10; } kern;", false},
        // feaLib blames the rule for a lookup of the other table, we the lookup's name.
        {"lookup S { sub a by b; } S;\nfeature kern {\n  pos x a' lookup S b; } kern;", false},
        {"feature kern {\n  pos x a' lookup NONE b; } kern;", true},
        {"pos a b -10;", false},
        {"feature kern {\n  pos a b -10 } kern;", false},
    };
    std::vector<std::string> sources;
    for (const TCase& c : cases) {
        sources.push_back(c.Source);
    }
    const std::vector<std::string> verdicts = FeaLibFonts("refused", sources);
    ASSERT_EQ(verdicts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Source);
        EXPECT_NE(verdicts[i], "ok");
        EXPECT_EQ(Compile(c.Source), nullptr);
        std::string error;
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ")) {
                error = message;
                break;
            }
        }
        if (c.SamePosition) {
            const std::string prefix = qm::testing::FeaLibErrorPrefix(verdicts[i]);
            EXPECT_TRUE(!prefix.empty() && error.starts_with(prefix)) << error << " / feaLib " << verdicts[i];
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// Large kerning texts (tests/data/gen/kern_pair_texts.py) compiled by both and judged alike: 20,000 glyph
// pairs; 20,000 class pairs whose blocks overlap, with subtable statements; class pairs, then glyph
// pairs that override them.
TEST_F(FEAPositioning, KernTextsJudgedAgainstFeaLib) {
    const std::filesystem::path script = std::filesystem::path(QM_TEST_DATA) / "gen" / "kern_pair_texts.py";
    qm::testing::RunPythonFile(script, {"font", (sFolder / "kern.ttf").string()});
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"glyphs", "20000"}, {"classes", "20000"}, {"exceptions", "3000"}};
    std::vector<std::string> sources;
    for (const auto& [kind, count] : texts) {
        const std::filesystem::path text = sFolder / (kind + ".fea");
        qm::testing::RunPythonFile(script, {kind, count, text.string()});
        std::ifstream in(text, std::ios::binary);
        sources.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::vector<std::string> verdicts = FeaLibFonts("kern", sources, "kern.ttf");
    ASSERT_EQ(verdicts.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(texts[i].first);
        ASSERT_EQ(verdicts[i], "ok");
        std::unique_ptr<TOpenTypeFeatureSet> set = Compile(sources[i], false, "kern.ttf");
        ASSERT_NE(set, nullptr) << ::testing::PrintToString(fMessages);
        const std::vector<std::string> verdict = Judge(*set, sFolder / ("kern" + std::to_string(i) + ".ttf"));
        ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
        EXPECT_EQ(verdict[0], "ots ok");
        EXPECT_EQ(verdict[1], "canonical same");
        EXPECT_EQ(verdict[2].rfind("shape same", 0), 0u) << verdict[2];
    }
}

// A contextual positioning rule must call something: one without a lookup or value fails (feaLib makes
// a rule that does nothing of it).
TEST_F(FEAPositioning, ContextualRuleWithoutLookupsFails) {
    EXPECT_EQ(Compile("feature kern {\n  pos x a' b; } kern;"), nullptr);
    ASSERT_FALSE(fMessages.empty());
    EXPECT_EQ(fMessages.front(), "error 2:13 Syntax error: Missing contextual statements");
    EXPECT_EQ(Compile("lookup S { sub a by b; } S;\nfeature kern {\n  pos x a' lookup S b; } kern;"),
              nullptr);
    ASSERT_FALSE(fMessages.empty());
    EXPECT_EQ(fMessages.front(), "error 3:19 Syntax error: lookup \"S\" is not GPOS based");
}

// argv: the dumper, a real font, the folder. Writes the font without GSUB and kern as stripped.ttf, its
// GPOS as text (gpos.fea, tests/data/gen/gpos_fea_from_font.py) with its glyph classes as a table GDEF
// block, and feaLib's font of the text as fealib.ttf.
constexpr const char* kRealLayout = R"PY(
import os, subprocess, sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
dumper, source, folder = sys.argv[1:4]
stripped = os.path.join(folder, "stripped.ttf")
font = TTFont(source)
for tag in ("GSUB", "kern"):
    if tag in font:
        del font[tag]
font.save(stripped)
fea, gdef = os.path.join(folder, "gpos.fea"), os.path.join(folder, "gdef.fea")
run = subprocess.run([sys.executable, dumper, stripped, fea, gdef], capture_output=True, text=True, check=True)
print(run.stderr, end="")
font = TTFont(stripped)
addOpenTypeFeaturesFromString(font, open(gdef).read() + open(fea).read(), filename=fea, tables=["GPOS", "GDEF"])
font.save(os.path.join(folder, "fealib.ttf"))
)PY";

class FEARealPositioning : public FEAPositioning, public ::testing::WithParamInterface<const char*> {};

// The GPOS of a real font as feature text, compiled by feaLib and by us on the imported font: the same
// canonical layout, shaped alike on 3,000 random lines per script and language.
TEST_P(FEARealPositioning, TheGPOSTextCompilesAsFeaLibCompilesIt) {
    const std::filesystem::path folder = sFolder / std::filesystem::path(GetParam()).stem();
    std::filesystem::create_directories(folder);
    qm::testing::RunPythonScript(
        kRealLayout, {(Generators() / "gpos_fea_from_font.py").string(), GetParam(), folder.string()});
    std::ifstream in(folder / "gpos.fea", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::copy_file(folder / "stripped.ttf", sFolder / "stripped.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<TOpenTypeFeatureSet> set = Compile(text, false, "stripped.ttf");
    std::vector<std::string> errors;
    for (const std::string& message : fMessages) {
        if (message.starts_with("error ")) {
            errors.push_back(message);
        }
    }
    ASSERT_NE(set, nullptr) << ::testing::PrintToString(errors);
    const std::vector<std::string> verdict = Judge(*set, folder / "fealib.ttf", 3000);
    ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[0], "ots ok");
    EXPECT_EQ(verdict[1], "canonical same");
    EXPECT_TRUE(verdict[2].starts_with("shape same")) << verdict[2];
}

INSTANTIATE_TEST_SUITE_P(Fonts, FEARealPositioning,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"));

} // namespace
} // namespace QM_UNITY_ID
