// The name-driven feature generators judged by hb-shape: on a small generated font, through our export
// and through feaLib building our feature-file text into the original, each text shapes to the glyphs
// the feature should give; on NotoSans-Regular and DejaVuSans, whose own substitutions are deleted
// first, each generated feature shapes the texts as the font's own feature did. The sanitizer accepts
// every export.
#include "autobuild/features/feature_builder.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_data_suite.h"
#include "fontio/sfnt_import_test_support.h"
#include "languages/writers/fea_writer.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping_test_font.h"
#include "rtl/strings.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// One script with two modes: "table" compares shaped text with the expected glyphs of a manifest,
// "compare" sets two fonts against each other over the lines of a spec file.
const std::filesystem::path kJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "feature_generators_judge.py";

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before a Python script opens it. Binary mode and the explicit length keep font bytes, zeros
// included, as they are.
void WriteFile(const std::filesystem::path& aPath, const std::string& aText) {
    std::ofstream(aPath, std::ios::binary).write(aText.data(), static_cast<std::streamsize>(aText.size()));
}

// The upper-case pass of the capitals reads the program's glyph-name data.
class FeatureGeneratorsOracle : public testing::FontDataSuite {
protected:
    FeatureGeneratorsOracle() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the
        // directory's real name is in pattern only after the call. The fixture is built anew for
        // each test, so names such as ours.ttf and spec.txt in two tests do not collide.
        std::string pattern =
            (std::filesystem::path(QM_TEST_BINARY_DIR) / "feature_generators_XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    ~FeatureGeneratorsOracle() override {
        // The error_code overload reports failure through ec instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
    // The font imported, its substitution lookups deleted when asked, aBuild run on a builder, then
    // written to aOut (and, when given, its layout as a feature file to aFea).
    void Generate(const std::string& aSource, bool aWithoutGSUB,
                  const std::function<void(TOpenTypeFeatureBuilder&)>& aBuild,
                  const std::filesystem::path& aOut, const std::filesystem::path& aFea = {}) {
        // font is a reference into imported, and the export needs the importer as well, so
        // imported has to live to the end of this function.
        auto imported = fontio_test::ImportFile(aSource);
        TFontContainer& font = *imported->Font;
        TOpenTypeFeatureSet* set = font.FeatureSet();
        if (aWithoutGSUB) {
            // Walks from the last lookup to the first: a deletion moves only the items behind it,
            // so the indexes still to be visited stay valid. Positioning lookups are kept.
            for (int32_t i = set->Lookups()->Count() - 1; i >= 0; --i) {
                if (set->Lookups()->Items(i)->IsGSUB()) {
                    set->DeleteLookup(set->Lookups()->Items(i));
                }
            }
        }
        {
            // The inner scope destroys the builder before the counters are updated and the font is
            // exported, so whatever it still holds or finishes on destruction is settled by then.
            TOpenTypeFeatureBuilder builder(&font);
            aBuild(builder);
        }
        set->UpdateReferenceCounters();
        const std::vector<uint8_t> bytes = qm::testing::ExportImportedFont(*imported->Importer, font);
        WriteFile(aOut, std::string(bytes.begin(), bytes.end()));
        if (!aFea.empty()) {
            // The feature file is written from the same feature set that was just exported, so the
            // binary and the text describe one layout and can be held to the same expected glyphs.
            TFEADecompiler writer(set, u"", u"");
            WriteFile(aFea, Utf16ToUtf8(writer.DecompileAll()));
        }
    }
    std::filesystem::path fDir;
    layout_test::TShapingUnicodeScope fUnicode;
};

// One text to shape and its result. The fields become columns of a tab-separated line, so none may
// hold a tab or a line break. An empty Language asks for no particular language, and empty
// Features leaves the shaper's defaults on, which is how liga and locl are tested.
struct TShapeCase {
    const char* Text;
    const char* Script;
    const char* Language;
    const char* Features;
    // Glyph names separated by spaces; where positions matter, each name is followed by two
    // numbers, as in "A:15:630".
    const char* Expected;
};

// Build runs once on a fresh import of the source font, so no case sees the features of another.
// Name is also the stem of the output files and must be unique within the table.
struct TGeneratorCase {
    const char* Name;
    std::function<void(TOpenTypeFeatureBuilder&)> Build;
    std::vector<TShapeCase> Texts;
};

// Each case produces a font and a feature file, each text one manifest line, and the judge shapes
// them all in a single run.
TEST_F(FeatureGeneratorsOracle, GeneratedFontShapesAsTheFeaturesSay) {
    const std::filesystem::path source = fDir / "generators.ttf";
    testing::RunPythonFile(std::filesystem::path(QM_TEST_DATA) / "gen" / "feature_generator_fonts.py",
                           {"make", source.string()});
    // In the basic variant both slashes become fraction slashes and every figure after the first
    // slash is a denominator, so a date is turned into a fraction too.
    const char* const basicDate =
        "one.numr two.numr fraction three.dnom one.dnom fraction two.dnom zero.dnom "
        "two.dnom four.dnom";
    // The two frac cases share their texts to show where the variants part: the extended one
    // leaves the date 12/31/2024 untouched and narrows the space in "1 2". In cpsp, 630 is 600
    // plus 5 percent and 15 is half of the added 30; likewise 672 is 640 plus 32, with 16 as half.
    // The lower-case a gets nothing.
    const std::vector<TGeneratorCase> cases = {
        {"frac_basic",
         [](TOpenTypeFeatureBuilder& b) { b.AddFractions(false); },
         {{"1/2", "latn", "", "frac", "one.numr fraction two.dnom"},
          {"12/31/2024", "latn", "", "frac", basicDate},
          // Every figure is a numerator before the space could follow one.
          {"1 2", "latn", "", "frac", "one.numr space two.numr"}}},
        {"frac_math",
         [](TOpenTypeFeatureBuilder& b) { b.AddFractions(true); },
         {{"1/2", "latn", "", "frac", "one.numr fraction two.dnom"},
          {"12/31/2024", "latn", "", "frac", "one two slash three one slash two zero two four"},
          {"1 2", "latn", "", "frac", "one thinspace two"},
          {"3", "latn", "", "numr", "three.numr"}}},
        {"liga",
         [](TOpenTypeFeatureBuilder& b) { b.AddLigaturesLiga(true); },
         {{"fi ffi", "latn", "", "", "fi space f_f_i"}}},
        {"locl_custom",
         [](TOpenTypeFeatureBuilder& b) { b.AddLoclCustom(); },
         {{"i", "latn", "tr", "", "i.loclTRK"},
          {"i", "latn", "az", "", "i.loclTRK"},
          {"i", "latn", "tt", "", "i.loclTRK"},
          {"i", "latn", "", "", "i"}}},
        {"locl_common",
         [](TOpenTypeFeatureBuilder& b) { b.AddLoclCommon(); },
         {{"l\xC2\xB7l", "latn", "ca", "", "lmiddledot l"},
          {"L\xC2\xB7L", "latn", "ca", "", "Lmiddledot L"},
          {"l\xC2\xB7", "latn", "ca", "", "l periodcentered"},
          {"l\xC2\xB7l", "latn", "", "", "l periodcentered l"}}},
        {"capitals",
         [](TOpenTypeFeatureBuilder& b) {
             // Both features come from one builder and lead to the same small capitals: smcp from
             // "ab", c2sc from "AB".
             b.AddCapitals(FeatureTag("c2sc"));
             b.AddCapitals(FeatureTag("smcp"));
         },
         {{"ab", "latn", "", "smcp", "a.sc b.sc"}, {"AB", "latn", "", "c2sc", "a.sc b.sc"}}},
        {"cpsp",
         [](TOpenTypeFeatureBuilder& b) { b.AddCapitalSpacing(0, 0.05); },
         {{"ABa", "latn", "", "cpsp", "A:15:630 B:16:672 a:0:500"}}},
    };
    std::string manifest;
    for (const TGeneratorCase& c : cases) {
        const std::filesystem::path ours = fDir / (std::string(c.Name) + ".ttf");
        const std::filesystem::path fea = fDir / (std::string(c.Name) + ".fea");
        Generate(source.string(), false, c.Build, ours, fea);
        for (const TShapeCase& t : c.Texts) {
            // Nine columns: case name, original font, our font, feature file, text, script,
            // language, features, expected glyphs. An empty field keeps its tab, so the later
            // columns do not shift.
            manifest += std::string(c.Name) + "\t" + source.string() + "\t" + ours.string() + "\t" +
                        fea.string() + "\t" + t.Text + "\t" + t.Script + "\t" + t.Language + "\t" +
                        t.Features + "\t" + t.Expected + "\n";
        }
    }
    WriteFile(fDir / "manifest.txt", manifest);
    const std::vector<std::string> lines = testing::OracleOutputLines(
        testing::RunPythonFile(kJudge, {"table", (fDir / "manifest.txt").string()}));
    size_t judged = 0;
    for (const std::string& line : lines) {
        // Compares the last three characters with " ok". The size check keeps the unsigned
        // subtraction from wrapping: a line of two characters is compared whole and fails, as does
        // an empty one.
        EXPECT_EQ(line.substr(line.size() >= 3 ? line.size() - 3 : 0), " ok") << line;
        // Counts the verdicts on our own export, so that a judge that stops early or skips a text
        // cannot pass unnoticed.
        judged += line.find(" ours ") != std::string::npos ? 1 : 0;
    }
    // One verdict per text of the table: 3 + 4 + 1 + 4 + 4 + 2 + 1 = 19. Adding a text to a case
    // changes this number.
    EXPECT_EQ(judged, 19u);
}

// Each feature alone, the font's other substitutions off.
std::string FeatureAlone(const char* aFeature, const char* aOthersOff) {
    // The wanted feature comes last because the shaper lets a later setting override an earlier
    // one: with liga the result is "-ccmp,...,-liga,...,+liga", which leaves liga on.
    return std::string(aOthersOff) + ",+" + aFeature;
}

TEST_F(FeatureGeneratorsOracle, NotoSansFeaturesShapeAsTheFontsOwn) {
    const std::string source = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    // The font belongs to the system, not to the test data, so a machine without it skips the test
    // instead of failing.
    if (!std::filesystem::exists(source)) {
        GTEST_SKIP() << "no " << source;
    }
    Generate(
        source, true,
        [](TOpenTypeFeatureBuilder& b) {
            b.AddLigaturesLiga(true);
            // Also supplies numr and dnom, which is why five calls cover the seven features
            // compared below.
            b.AddFractions(false);
            b.AddCapitals(FeatureTag("c2sc"));
            b.AddCapitals(FeatureTag("smcp"));
            b.AddSalt();
        },
        fDir / "ours.ttf");
    const char* const off = "-ccmp,-locl,-rlig,-liga,-clig,-calt,-rclt";
    std::string spec;
    // The order of features and texts fixes the line numbers of the judge's output, on which the
    // exception below relies.
    for (const char* feature : {"c2sc", "smcp", "numr", "dnom", "frac", "liga", "salt"}) {
        for (const char* text : {"Hamburg", "HAMBURG", "1/2", "12/31/2024", "fi ffi ffl", "IJ \xC3\x8D"}) {
            // Three columns: feature settings, script, text.
            spec += FeatureAlone(feature, off) + "\tlatn\t" + text + "\n";
        }
    }
    WriteFile(fDir / "spec.txt", spec);
    const std::vector<std::string> lines = testing::OracleOutputLines(testing::RunPythonFile(
        kJudge, {"compare", source, (fDir / "ours.ttf").string(), (fDir / "spec.txt").string()}));
    // One line for the sanitizer and 7 features times 6 texts: 1 + 42 = 43. It is an ASSERT
    // because lines[0] is read next.
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], "ots ok");
    for (size_t i = 1; i < lines.size(); ++i) {
        // The one difference: i has superior and inferior forms, so it counts among the figures of frac
        // (every glyph with both forms does) and turns into its numerator; the font's own frac takes
        // only digits.
        const bool fracOfI = i == 1 + 4 * 6 + 4;
        EXPECT_EQ(lines[i].rfind(fracOfI ? "differ" : "same", 0), 0u) << lines[i];
    }
}

TEST_F(FeatureGeneratorsOracle, DejaVuSansPositionalFormsShapeAsTheFontsOwn) {
    const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(source)) {
        GTEST_SKIP() << "no " << source;
    }
    Generate(
        source, true,
        [](TOpenTypeFeatureBuilder& b) {
            // Each call makes one form. isol is not generated, and the settings below switch it
            // off in both fonts.
            b.AddIMF(FeatureTag("init"));
            b.AddIMF(FeatureTag("medi"));
            b.AddIMF(FeatureTag("fina"));
        },
        fDir / "ours.ttf");
    // The shaper applies the positional features to Arabic by default, so they are all switched
    // off here and FeatureAlone switches one back on.
    const char* const off = "-ccmp,-locl,-isol,-init,-medi,-fina,-rlig,-liga,-calt,-mset";
    // Joining letters at the start, in the middle and at the end of words.
    const char* const words[] = {
        "\xD8\xA8\xD9\x8A\xD8\xAA",         "\xD9\x83\xD8\xAA\xD8\xA8",
        "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF",
        "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A", "\xD9\x82\xD9\x84\xD9\x85",
        "\xD8\xB4\xD9\x85\xD8\xB3",         "\xD9\x86\xD8\xAC\xD9\x85",
        "\xD9\x84\xD8\xB9\xD8\xA8",         "\xD9\x81\xD9\x87\xD9\x85",
        "\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8", "\xDB\x8C\xDA\xAF\xD8\xA7\xD9\x86\xD9\x87"};
    std::string spec;
    for (const char* feature : {"init", "medi", "fina"}) {
        for (const char* word : words) {
            spec += FeatureAlone(feature, off) + "\tarab\t" + word + "\n";
        }
    }
    WriteFile(fDir / "spec.txt", spec);
    const std::vector<std::string> lines = testing::OracleOutputLines(testing::RunPythonFile(
        kJudge, {"compare", source, (fDir / "ours.ttf").string(), (fDir / "spec.txt").string()}));
    // The sanitizer line and 3 features times 12 words: 1 + 36 = 37.
    ASSERT_EQ(lines.size(), 37u);
    EXPECT_EQ(lines[0], "ots ok");
    for (size_t i = 1; i < lines.size(); ++i) {
        // No exception here: every word has to shape exactly as with the font's own feature.
        EXPECT_EQ(lines[i], "same");
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
