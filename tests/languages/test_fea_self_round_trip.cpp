// The feature-file writer and compiler against each other on real fonts: the imported layout written as a
// feature file (T1), compiled by our compiler into the font and written by the exporter shapes as the
// original does; the compiled set written again (T2) compiles to a set whose text is T2 byte for byte.
// A variable font's text, with named locations, compiles to the masters' values of the import.

#include "languages/writers/fea_writer.h"

#include "sfnt/sfnt_test_fonts.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_set.h"
#include "rtl/datetime.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kOracle =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "otl_roundtrip.py";

// The feature-file text of aSet, with a fixed clock so that two writes of one set compare equal.
std::string FeatureText(TOpenTypeFeatureSet* aSet) {
    TFEADecompiler writer(aSet, u"", u"");
    writer.SetClock([] { return EncodeDateTime(2026, 1, 2, 3, 4, 5, 0); });
    return Utf16ToUtf8(writer.DecompileAll());
}

// aText compiled by our compiler for aFont's glyphs; the errors, "LINE:COL message", go to aErrors.
std::unique_ptr<TOpenTypeFeatureSet> Compile(TFontContainer& aFont, const std::string& aText,
                                             std::vector<std::string>& aErrors) {
    TOpenTypeCompiler front(aFont.FeatureSet());
    front.fFontContainer = &aFont;
    front.Output()->SetOnMessage([&aErrors](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                            int32_t aLine, int32_t aCol, const std::u16string&) {
        if (aLevel == TCompilerMessageLevel::cmlError && aErrors.size() < 20) {
            aErrors.push_back(std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                              Utf16ToUtf8(aMessage));
        }
    });
    std::unique_ptr<TOpenTypeFeatureSet> compiled;
    front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, Utf8ToUtf16(aText), compiled);
    if (front.CompileStatus() != TCompileStatus::csSucceeded) {
        compiled.reset();
    }
    return compiled;
}

// The first line where two texts differ, with its number, for a readable failure.
std::string FirstDifferentLine(const std::string& aA, const std::string& aB) {
    size_t at = 0;
    int32_t line = 1;
    while (at < aA.size() && at < aB.size()) {
        const size_t endA = aA.find("\r\n", at);
        const size_t endB = aB.find("\r\n", at);
        const std::string a = aA.substr(at, endA == std::string::npos ? std::string::npos : endA - at);
        const std::string b = aB.substr(at, endB == std::string::npos ? std::string::npos : endB - at);
        if (a != b || endA == std::string::npos || endB == std::string::npos) {
            return std::to_string(line) + ": " + a + " | " + b;
        }
        at = endA + 2;
        ++line;
    }
    return std::to_string(line) + ": one text ends";
}

// A mark class the compiler read keeps a glyph class of its name and marks: the text names it through
// its markClass lines alone, so that writing, compiling and writing again is a fixed point.
TEST(FeaMarkClassText, AMarkClassIsWrittenOnceUnderItsOwnName) {
    const std::filesystem::path fixture =
        std::filesystem::path(QM_TEST_DATA) / "gen" / "fea_fixture" / "gdef.ttf";
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(fixture.string()));
    std::vector<std::string> errors;
    std::unique_ptr<TOpenTypeFeatureSet> compiled =
        Compile(font,
                "markClass [acutecomb gravecomb] <anchor 0 500> @top;\n"
                "feature mark { pos base a <anchor 250 500> mark @top; } mark;\n"
                "feature calt { sub a' @top by a.sc; } calt;\n",
                errors);
    ASSERT_NE(compiled, nullptr) << ::testing::PrintToString(errors);
    const std::string text = FeatureText(compiled.get());
    EXPECT_NE(text.find("markClass acutecomb <anchor 0 500> @top;"), std::string::npos) << text;
    EXPECT_EQ(text.find("@top = ["), std::string::npos) << text;
    EXPECT_EQ(text.find("@top_1"), std::string::npos) << text;
    // The text's GDEF block defines the glyph-type classes, which the compiled set then holds: from the
    // second text on, writing and compiling is a fixed point, the mark class still under its own name.
    std::unique_ptr<TOpenTypeFeatureSet> again = Compile(font, text, errors);
    ASSERT_NE(again, nullptr) << ::testing::PrintToString(errors);
    const std::string second = FeatureText(again.get());
    EXPECT_NE(second.find("markClass acutecomb <anchor 0 500> @top;"), std::string::npos) << second;
    std::unique_ptr<TOpenTypeFeatureSet> third = Compile(font, second, errors);
    ASSERT_NE(third, nullptr) << ::testing::PrintToString(errors);
    const std::string written = FeatureText(third.get());
    EXPECT_TRUE(written == second) << FirstDifferentLine(second, written);
}

// A font and how the judge's verdicts begin: "... same" where the round trip keeps what the font had,
// else the known first difference.
struct TSelfRoundTripCase {
    const char* Name;
    const char* Path;
    const char* Shape = "shape same";
    const char* Marks = "marks same";
    const char* Params = "params same";
    // A further argument of the judge.
    const char* Judge = "";
};

const TSelfRoundTripCase kSelfRoundTripCases[] = {
    // The compiler reads "language dflt required;" with a warning only: DejaVu's required feature of DFLT
    // and N'Ko is a plain feature of those language systems in the compiled set, judged so. The compiler
    // orders lookups by their first reference in a feature block, the text is written for the order of
    // their definitions: Arabic ccmp's right-to-left chaining lookup comes after the other one.
    {"DejaVuSans", qm::testing::kDejaVuSansPath, "shape same", "marks differs GSUB arab/dflt ccmp",
     "params same", "norequired"},
    {"NotoSans", qm::testing::kNotoSansPath},
    {"NotoSansArabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"},
    // The lookup order as for DejaVu: Vietnamese ccmp's ligature and single lookups come after the
    // chaining ones.
    {"GentiumPlus", "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf", "shape same",
     "marks differs GSUB DFLT/dflt ccmp"},
};

class FeaSelfRoundTrip : public qm::testing::TTempFolderTest,
                         public ::testing::WithParamInterface<TSelfRoundTripCase> {};

TEST_P(FeaSelfRoundTrip, OurTextCompilesToWhatTheFontHadAndWritesItselfAgain) {
    const TSelfRoundTripCase& c = GetParam();
    const std::string path = c.Path;
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing";
    }
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(path));
    const std::string t1 = FeatureText(font.FeatureSet());
    // QM_KEEP_FONTS names a folder for a look at the texts and the written font of a failing font.
    const char* keep = std::getenv("QM_KEEP_FONTS");
    const std::string stem =
        keep ? (std::filesystem::path(keep) / std::filesystem::path(path).stem()).string() : std::string();
    if (keep) {
        std::ofstream(stem + ".t1.fea", std::ios::binary) << t1;
    }

    std::vector<std::string> errors;
    std::unique_ptr<TOpenTypeFeatureSet> compiled = Compile(font, t1, errors);
    ASSERT_NE(compiled, nullptr) << ::testing::PrintToString(errors);
    font.FeatureSet()->AssignQM14(compiled.get());

    const std::vector<uint8_t> written = qm::testing::ExportImportedFont(importer, font);
    const std::filesystem::path ours = fRoot / ("ours" + std::filesystem::path(path).extension().string());
    std::ofstream(ours, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
    if (keep) {
        std::filesystem::copy_file(ours, stem + ".ours" + std::filesystem::path(path).extension().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::string tables;
    for (const std::string& line :
         qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kOracle, {"dump", ours.string()}))) {
        if (line.starts_with("table ")) {
            tables += line + "\n";
        }
    }
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kOracle, {"built", path, "3000", c.Judge}, tables));
    ASSERT_EQ(verdict.size(), 7u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[0], "ots ok");
    EXPECT_TRUE(verdict[1].starts_with(c.Shape)) << verdict[1];
    EXPECT_EQ(verdict[2], "aalt same");
    EXPECT_EQ(verdict[3], "classdefs same");
    EXPECT_TRUE(verdict[4].starts_with(c.Marks)) << verdict[4];
    EXPECT_EQ(verdict[5], "carets same");
    EXPECT_TRUE(verdict[6].starts_with(c.Params)) << verdict[6];

    const std::string t2 = FeatureText(font.FeatureSet());
    if (keep) {
        std::ofstream(stem + ".t2.fea", std::ios::binary) << t2;
    }
    std::unique_ptr<TOpenTypeFeatureSet> again = Compile(font, t2, errors);
    ASSERT_NE(again, nullptr) << ::testing::PrintToString(errors);
    const std::string t3 = FeatureText(again.get());
    EXPECT_TRUE(t3 == t2) << FirstDifferentLine(t2, t3);
    if (keep) {
        std::ofstream(stem + ".t3.fea", std::ios::binary) << t3;
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FeaSelfRoundTrip, ::testing::ValuesIn(kSelfRoundTripCases),
                         [](const ::testing::TestParamInfo<TSelfRoundTripCase>& aInfo) {
                             return aInfo.param.Name;
                         });

// A variable font: the writer names the masters' locations (locationDef) and gives each variable value
// per location ("(v @Loc:v)"). Our compiler reads the text back to the masters' values the import had;
// feaLib, once the named locations are spelled as its own variable scalars, builds the text, and its
// layout is shaped against the original at four weights.
class FeaVariableRoundTrip : public qm::testing::TTempFolderTest {};

TEST_F(FeaVariableRoundTrip, NamedLocationsCompileToTheMastersValues) {
    const std::string path = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing";
    }
    // The import's tables, from a font of its own (the exporter takes the importer's tables).
    std::vector<uint8_t> original;
    {
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        importer.ImportFromFile(Utf8ToUtf16(path));
        original = qm::testing::ExportImportedFont(importer, font);
    }
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(path));
    const std::string t1 = FeatureText(font.FeatureSet());
    EXPECT_NE(t1.find("\r\nlocationDef wght=400d @"), std::string::npos);
    EXPECT_NE(t1.find(" # Default\r\n"), std::string::npos);
    EXPECT_NE(t1.find(":"), std::string::npos);

    std::vector<std::string> errors;
    std::unique_ptr<TOpenTypeFeatureSet> compiled = Compile(font, t1, errors);
    ASSERT_NE(compiled, nullptr) << ::testing::PrintToString(errors);
    font.FeatureSet()->AssignQM14(compiled.get());
    const std::vector<uint8_t> written = qm::testing::ExportImportedFont(importer, font);
    const auto expectSameTable = [&](const char(&aTag)[5]) {
        EXPECT_TRUE(qm::testing::FontTableBytes(written, aTag) == qm::testing::FontTableBytes(original, aTag))
            << aTag;
    };
    // The master values are GPOS's: its bytes are the import's. GSUB differs in its lookup order only
    // (the compiler orders lookups by their first reference in a feature block, as for the fonts above).
    expectSameTable("GPOS");

    const std::string rewritten = qm::testing::RunPythonFile(
        std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "fea_var_rewrite.py", {path}, t1);
    EXPECT_EQ(rewritten.find("locationDef"), std::string::npos);
    if (std::getenv("QM_KEEP_FONTS") != nullptr) {
        std::ofstream(std::filesystem::path(std::getenv("QM_KEEP_FONTS")) / "inter.t1.fea", std::ios::binary)
            << t1;
        std::ofstream(std::filesystem::path(std::getenv("QM_KEEP_FONTS")) / "inter.fealib.fea",
                      std::ios::binary)
            << rewritten;
    }
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
        kOracle, {"fea", path, "1000", "wght=100", "wght=400", "wght=650", "wght=900"}, rewritten));
    ASSERT_GE(verdict.size(), 3u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[0], "fealib ok");
    EXPECT_EQ(verdict[1], "ots ok");
    // The text's GDEF block gives feaLib the marks no mark class names (Inter's U+0349 has no anchor):
    // without it, feaLib would class them from the mark classes alone, and a kerning pair that skips
    // marks would stop at such a mark.
    EXPECT_TRUE(verdict[2].starts_with("shape same")) << verdict[2];
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
