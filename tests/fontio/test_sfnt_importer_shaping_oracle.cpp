// Real fonts imported and saved again by ExportToStream, shaped by hb-shape against the
// original: a sample per script of each font gives the same glyph ids, clusters and glyph origins.

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "rtl/streams.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

struct TShapingCase {
    const char* Font;
    std::vector<std::string> Texts;
};

std::filesystem::path ShapingOracle() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "support" / "sfnt_shaping_oracle.py";
}

class SfntImportShaping : public ::testing::TestWithParam<TShapingCase> {};

// Opened and saved again by ExportToStream, with the outlines read and every glyph kept.
TEST_P(SfntImportShaping, WrittenBackShapesAsTheOriginal) {
    const TShapingCase& c = GetParam();
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(qm::testing::ReadFileBytes(c.Font));
    importer.ImportFromStream(input, TImportContext::Normal);
    const std::vector<uint8_t> output = qm::testing::ExportImportedFont(importer, font);
    qm::testing::TScratchFolder folder;
    const std::filesystem::path written = folder.Path() / "written.font";
    qm::testing::WriteFileBytes(written, output);
    std::vector<std::string> args = {c.Font, written.string()};
    args.insert(args.end(), c.Texts.begin(), c.Texts.end());
    EXPECT_EQ(qm::testing::RunPythonFile(ShapingOracle(), args), "same\n");
}

const std::string kLatin = "Ta Vo AVAWAY fi ffl office Äpfel ŉ";
const std::string kGreek = "Καλημέρα κόσμε ἄλφα";
const std::string kCyrillic = "Съешь же ещё этих мягких булок";
// The i vowel sign after a space or alone (on a dotted circle) keeps its plain form: the class of those
// glyphs in the plain context lookup that picks the form has no rules of its own.
const std::vector<std::string> kGujarati = {"કિ ગુજરાતી ક્ષિતિજ પ્રિય મિત્ર", "િ", "ક િ", "ઇિ સ્ત્રી"};
const std::vector<std::string> kDevanagari = {"हिन्दी देवनागरी लिपि", "ि", "क ि", "स्त्रि क्षि ज्ञि", "ऽाि"};

INSTANTIATE_TEST_SUITE_P(
    RealFonts, SfntImportShaping,
    ::testing::Values(
        TShapingCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {kLatin, kGreek, kCyrillic, "שָׁלוֹם"}},
        TShapingCase{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                     {kLatin, kGreek, kCyrillic, "ạ̀ q̣́ x̌"}},
        TShapingCase{"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                     {"بِسْمِ اللّٰهِ الرَّحْمٰنِ الرَّحِيمِ", "لا إله ٣٤٥"}},
        TShapingCase{"/usr/share/fonts/truetype/noto/NotoSansGujarati-Regular.ttf", kGujarati},
        TShapingCase{"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", kDevanagari},
        TShapingCase{"/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
                     {kLatin, kGreek, kCyrillic}},
        TShapingCase{"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                     {kLatin, "Łódź Ærøskøbing"}}));

} // namespace
} // namespace QM_UNITY_ID
