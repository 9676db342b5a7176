// otlfd lookup blocks judged by feaLib (fontTools 4.38): each case is written once in otlfd and once as
// the feature text that says the same. feaLib compiles the text into the generated fixture font; we compile
// the otlfd source through the compiler front into the imported fixture and write it back with the
// exporter; otl_roundtrip.py's judge then sanitizes our tables (ots), compares them with feaLib's in the
// canonical form and shapes random lines with both fonts (hb-shape).
#include "fea_fixture_oracle.h"
#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_set.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

const std::filesystem::path& kGenFolder = qm::testing::kFeaGenFolder;
const std::filesystem::path& kFixtureFont = qm::testing::kFeaFixtureFont;
const std::filesystem::path& kOracles = qm::testing::kLayoutOracles;
// Python source run through RunPythonScript. The test below passes it four paths in a fixed order:
// the generator folder, the fixture font, the feature text and the font to write.
constexpr const char* kFeaLibFont = qm::testing::kFeaLibFixtureBuild;
using qm::testing::ReadFileBytes;

// One rule set in two notations. The members point at string literals, so they stay valid for the
// whole run and gtest can copy a case freely.
struct TPairCase {
    // Serves as the gtest parameter name, so it must be unique within kCases and hold only
    // letters, digits and underscores. It is also the stem of the file names when the fonts are
    // kept.
    const char* Name;
    // Value records here are shorter than in feature text. One number is the horizontal advance,
    // two are the horizontal and vertical advance, and four put the placement first: <10 20> in
    // SingleValues matches <0 0 10 20> in its twin.
    const char* OTLFD;
    // The twin must define its lookups in the same order as the otlfd source, because lookups
    // apply in the order of the lookup list and not in the order a feature names them.
    const char* Fea;
};

// Header for cases with a single lookup, which must be named L. Both arguments have to be string
// literals, since the text is built by joining adjacent literals: QM_LATN("Liga", "liga") gives
// "script latn { feature Liga; }", a line break, then "feature Liga liga { lookup L; }". Cases
// with several lookups or features write this part out.
#define QM_LATN(feature, tag)                                                                                \
    "script latn { feature " feature "; }\nfeature " feature " " tag " { lookup L; }\n"
// Puts the twin's features under latn, as the otlfd script line does. With no languagesystem
// statement feaLib would register them under DFLT.
#define QM_FEA_LATN "languagesystem latn dflt;\n"

// A new case needs both texts and nothing else, as the suite takes its parameters from this array.
// Some twins say the same thing in different words: a deletion is "<delete>" here and NULL there,
// PairPosFormat1 over two classes of three glyphs matches an enum pos that spells out nine glyph
// pairs, and K2 in LookupFlags pairs MarkAttachmentType @D with UseMarkFilteringSet @D, which the
// judge is expected to find equal in its canonical form.
const TPairCase kCases[] = {
    {"Single",
     QM_LATN("Liga", "liga") "class @lc [c d e];\nclass @sc [c.sc d.sc e.sc];\n"
                             "lookup L { sub a -> a.sc; sub b -> b.sc; sub @lc -> @sc; }\n",
     QM_FEA_LATN "lookup L { sub a by a.sc; sub b by b.sc; sub [c d e] by [c.sc d.sc e.sc]; } L;\n"
                 "feature liga { lookup L; } liga;\n"},
    {"Multiple", QM_LATN("Ccmp", "ccmp") "lookup L { sub f_i -> f i; sub f_f_i -> f f i; }\n",
     QM_FEA_LATN "lookup L { sub f_i by f i; sub f_f_i by f f i; } L;\nfeature ccmp { lookup L; } ccmp;\n"},
    {"Alternate", QM_LATN("Salt", "salt") "lookup L { sub a -> [a.sc b]; sub c -> [c.sc]; }\n",
     QM_FEA_LATN
     "lookup L { sub a from [a.sc b]; sub c from [c.sc]; } L;\nfeature salt { lookup L; } salt;\n"},
    {"Ligature", QM_LATN("Liga", "liga") "lookup L { sub f f i -> f_f_i; sub f i -> f_i; }\n",
     QM_FEA_LATN "lookup L { sub f f i by f_f_i; sub f i by f_i; } L;\nfeature liga { lookup L; } liga;\n"},
    {"Deletion", QM_LATN("Ccmp", "ccmp") "lookup L { sub macroncomb -> \"<delete>\"; }\n",
     QM_FEA_LATN "lookup L { sub macroncomb by NULL; } L;\nfeature ccmp { lookup L; } ccmp;\n"},
    {"SingleValues", QM_LATN("Kern", "kern") "lookup L { pos a <10>; pos b <10 20>; pos c <1 -2 30 4>; }\n",
     QM_FEA_LATN "lookup L { pos a 10; pos b <0 0 10 20>; pos c <1 -2 30 4>; } L;\n"
                 "feature kern { lookup L; } kern;\n"},
    // Pairs with a second value record stay in a lookup of their own: a subtable that mixes them with
    // pairs of none is written with one value format for the second glyph, which then consumes it in
    // every pair (feaLib splits such pairs into subtables by their formats).
    {"PairValues",
     "script latn { feature Kern; }\nfeature Kern kern { lookup L; lookup R; }\n"
     "lookup L { pos a b <-50>; pos a c <-10 5>; }\n"
     "lookup R { pos c d <1 2 3 4> <5 6 7 8>; pos e f <0 0 3 0> <-4>; }\n",
     QM_FEA_LATN "lookup L { pos a b -50; pos a c <0 0 -10 5>; } L;\n"
                 "lookup R { pos c <1 2 3 4> d <5 6 7 8>; pos e <0 0 3 0> f <0 0 -4 0>; } R;\n"
                 "feature kern { lookup L; lookup R; } kern;\n"},
    {"ClassPairsAndFormat1",
     "script latn { feature Kern; }\nfeature Kern kern { lookup L; lookup E; }\n"
     "class @lc [a b c];\nclass @rc [x y];\n"
     "lookup L { pos @lc @rc <-20>; pos d @rc <-30>; }\n"
     "lookup E { option PairPosFormat1; pos @lc @lc <7>; }\n",
     QM_FEA_LATN "@lc = [a b c];\n@rc = [x y];\n"
                 "lookup L { pos @lc @rc -20; pos d @rc -30; } L;\n"
                 "lookup E { enum pos @lc @lc 7; } E;\n"
                 "feature kern { lookup L; lookup E; } kern;\n"},
    {"PairSections",
     QM_LATN(
         "Kern",
         "kern") "lookup L { subtable One { pos a b <-50>; } subtable { pos a b <-10>; pos a c <-5>; } }\n",
     QM_FEA_LATN "lookup L { pos a b -50; subtable; pos a b -10; pos a c -5; } L;\n"
                 "feature kern { lookup L; } kern;\n"},
    {"MarkToBase",
     QM_LATN("Marks", "mark") "lookup L {\n"
                              "  anchor top; mark acutecomb 100 500; mark gravecomb 110 510;\n"
                              "  pos a mark 250 600; pos b mark 260 610;\n"
                              "  anchor bottom; mark dotbelowcomb 50 -20;\n"
                              "  pos a mark 250 -10; pos b mark 240 -10;\n"
                              "}\n",
     QM_FEA_LATN "markClass acutecomb <anchor 100 500> @top;\nmarkClass gravecomb <anchor 110 510> @top;\n"
                 "markClass dotbelowcomb <anchor 50 -20> @bottom;\n"
                 "lookup L { pos base a <anchor 250 600> mark @top <anchor 250 -10> mark @bottom;\n"
                 "  pos base b <anchor 260 610> mark @top <anchor 240 -10> mark @bottom; } L;\n"
                 "feature mark { lookup L; } mark;\n"},
    {"MarkToMark",
     QM_LATN("Mkmk", "mkmk") "lookup L { anchor mtop; mark gravecomb 0 800; pos mark acutecomb mark 10 900; "
                             "pos mark macroncomb mark 20 950; }\n",
     QM_FEA_LATN
     "markClass gravecomb <anchor 0 800> @mtop;\n"
     "lookup L { pos mark acutecomb <anchor 10 900> mark @mtop; pos mark macroncomb <anchor 20 950> "
     "mark @mtop; } L;\n"
     "feature mkmk { lookup L; } mkmk;\n"},
    {"MarkToLigature",
     QM_LATN("Marks", "mark") "lookup L { anchor top; mark acutecomb 100 500;\n"
                              "  pos f_f_i index 1 mark 100 700; pos f_f_i index 2 mark NULL; "
                              "pos f_f_i index 3 mark 800 700;\n"
                              "  pos f_i index 1 mark 120 700; pos f_i index 2 mark 500 700; }\n",
     QM_FEA_LATN
     "markClass acutecomb <anchor 100 500> @top;\n"
     "lookup L { pos ligature f_f_i <anchor 100 700> mark @top ligComponent <anchor NULL> "
     "ligComponent <anchor 800 700> mark @top;\n"
     "  pos ligature f_i <anchor 120 700> mark @top ligComponent <anchor 500 700> mark @top; } L;\n"
     "feature mark { lookup L; } mark;\n"},
    {"Cursive",
     QM_LATN("Curs",
             "curs") "lookup L { cursive a entry 0 300; cursive a exit 500 300; cursive b entry 10 300; "
                     "cursive c exit 480 290; }\n",
     QM_FEA_LATN "lookup L { pos cursive a <anchor 0 300> <anchor 500 300>; pos cursive b <anchor 10 300> "
                 "<anchor NULL>; pos cursive c <anchor NULL> <anchor 480 290>; } L;\n"
                 "feature curs { lookup L; } curs;\n"},
    {"LookupFlags",
     "script latn { feature Liga; feature Mkmk; feature Curs; feature Kern; }\n"
     "feature Liga liga { lookup Lig; }\nfeature Mkmk mkmk { lookup MkMk; }\n"
     "feature Curs curs { lookup Join; }\nfeature Kern kern { lookup K1; lookup K2; lookup K3; }\n"
     "class @M [acutecomb gravecomb];\nclass @D [dotbelowcomb];\n"
     "lookup Lig { lookupflags IgnoreMarks; sub f i -> f_i; }\n"
     "lookup MkMk { lookupflags UseMarkFilteringSet @M; anchor mtop; mark gravecomb 0 800; "
     "pos mark acutecomb mark 10 900; }\n"
     "lookup Join { lookupflags RightToLeft IgnoreMarks; cursive a entry 0 300; cursive a exit 500 300; }\n"
     "lookup K1 { lookupflags IgnoreBaseGlyphs; pos acutecomb gravecomb <-40>; }\n"
     "lookup K2 { lookupflags IgnoreLigatures MarkAttachmentType @D; pos a b <-20>; }\n"
     "lookup K3 { lookupflags IgnoreMarks; pos c d <-15>; }\n",
     QM_FEA_LATN
     "@M = [acutecomb gravecomb];\n@D = [dotbelowcomb];\n"
     "lookup Lig { lookupflag IgnoreMarks; sub f i by f_i; } Lig;\n"
     "markClass gravecomb <anchor 0 800> @mtop;\n"
     "lookup MkMk { lookupflag UseMarkFilteringSet @M; pos mark acutecomb <anchor 10 900> mark @mtop; } "
     "MkMk;\n"
     "lookup Join { lookupflag RightToLeft IgnoreMarks; pos cursive a <anchor 0 300> <anchor 500 300>; } "
     "Join;\n"
     "lookup K1 { lookupflag IgnoreBaseGlyphs; pos acutecomb gravecomb -40; } K1;\n"
     "lookup K2 { lookupflag IgnoreLigatures UseMarkFilteringSet @D; pos a b -20; } K2;\n"
     "lookup K3 { lookupflag IgnoreMarks; pos c d -15; } K3;\n"
     "feature liga { lookup Lig; } liga;\nfeature mkmk { lookup MkMk; } mkmk;\n"
     "feature curs { lookup Join; } curs;\nfeature kern { lookup K1; lookup K2; lookup K3; } kern;\n"},
};

// The first base supplies the temporary folder fRoot, the second GetParam(); TEST_P needs both a
// test class and the parameter interface.
class OTLFDLookupsJudged : public qm::testing::TTempFolderTest,
                           public ::testing::WithParamInterface<TPairCase> {};

// Builds two fonts from one fixture, feaLib's first and ours second, and leaves the comparison to
// the judge script. Steps whose result is needed further down use ASSERT, the others EXPECT, so
// one run reports as much as it can.
TEST_P(OTLFDLookupsJudged, OurTablesShapeAsFeaLibsOfTheSameRules) {
    const TPairCase& c = GetParam();
    const std::filesystem::path text = fRoot / "case.fea";
    const std::filesystem::path feaLibFont = fRoot / "fealib.ttf";
    const std::filesystem::path ourFont = fRoot / "ours.ttf";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the script opens the file. Binary mode keeps the line breaks as written.
    std::ofstream(text, std::ios::binary) << c.Fea;
    qm::testing::RunPythonScript(
        kFeaLibFont, {kGenFolder.string(), kFixtureFont.string(), text.string(), feaLibFont.string()});

    // The font is declared before the importer that points to it, so it is destroyed after it.
    // Both have to live until the export, which takes the two together.
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(ReadFileBytes(kFixtureFont));
    // The import must come before the compile, because the compiler is set up on this font's
    // feature set and container.
    importer.ImportFromStream(input, TImportContext::Normal);
    TOpenTypeCompiler front(font.FeatureSet());
    front.fFontContainer = &font;
    std::vector<std::string> errors;
    // The handler keeps a reference to errors, so the vector has to exist for as long as the
    // compile can report messages.
    front.Output()->SetOnMessage([&errors](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                           int32_t aLine, int32_t aCol, const std::u16string&) {
        // The null anchor of the ligature case warns; nothing else may.
        if (aLevel == TCompilerMessageLevel::cmlError ||
            (aLevel == TCompilerMessageLevel::cmlWarning && !aMessage.starts_with(u"No anchor defined"))) {
            // An entry reads like "3:14 message", with line and column first. An error is recorded
            // whatever its text; the prefix test excuses warnings only.
            errors.push_back(std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                             Utf16ToUtf8(aMessage));
        }
    });
    // The compile fills a set of its own; the font's set changes only at the assignment further
    // down.
    std::unique_ptr<TOpenTypeFeatureSet> compiled;
    front.CompileFeatureSet(TOpenTypeCompilerType::dcOTLFD, Utf8ToUtf16(c.OTLFD), compiled);
    ASSERT_EQ(front.CompileStatus(), TCompileStatus::csSucceeded) << ::testing::PrintToString(errors);
    // A stray warning fails the case but does not end it, so the tables are still written and
    // judged.
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    ASSERT_NE(compiled, nullptr);
    // The exporter is not given the compiled set, so the rules reach the written font only through
    // this assignment.
    font.FeatureSet()->AssignQM14(compiled.get());

    const std::vector<uint8_t> written = qm::testing::ExportImportedFont(importer, font);
    std::ofstream(ourFont, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
    // When the variable names an existing folder, both fonts are copied there, for example as
    // Cursive.ours.ttf and Cursive.fealib.ttf, replacing those of an earlier run. This happens
    // before the judge runs, so the fonts are there to look at when the verdict is bad. If the
    // folder does not exist, copy_file throws and the test fails.
    if (const char* keep = std::getenv("QM_KEEP_FONTS")) {
        std::filesystem::copy_file(ourFont, std::filesystem::path(keep) / (std::string(c.Name) + ".ours.ttf"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(feaLibFont,
                                   std::filesystem::path(keep) / (std::string(c.Name) + ".fealib.ttf"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The judge receives our layout as text, not as a font path. Only the dump's "table " lines go
    // in, each with its line break put back, since the output arrives split into lines.
    std::string tables;
    for (const std::string& line : qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
             (kOracles / "otl_roundtrip.py").string(), {"dump", ourFont.string()}))) {
        if (line.starts_with("table ")) {
            tables += line + "\n";
        }
    }
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
        (kOracles / "otl_roundtrip.py").string(), {"judge", feaLibFont.string(), "300"}, tables));
    // The checks below index three lines, so a shorter answer must stop here; printing it shows
    // what the script said instead.
    ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[0], "ots ok");
    EXPECT_EQ(verdict[1], "canonical same");
    // Only the start is compared, so the judge may add details after it, and the whole line is
    // printed on a mismatch.
    EXPECT_TRUE(verdict[2].starts_with("shape same")) << verdict[2];
}

INSTANTIATE_TEST_SUITE_P(Pairs, OTLFDLookupsJudged, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TPairCase>& aInfo) { return aInfo.param.Name; });

} // namespace
} // namespace QM_UNITY_ID
