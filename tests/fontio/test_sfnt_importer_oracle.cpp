// Real fonts imported without automatic names, judged by fontTools: glyph order, the best character
// map, hmtx advances, every glyph's outline as RecordingPen draws it, and the GDEF glyph classes.

#include "sfnt_import_test_support.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::fontio_test;

// Turns imported fonts into plain text and lets fontTools decide whether the text is right. For
// single fonts, DumpImport writes names, advances, glyph classes, outlines and the character map
// to a temporary file, and the script receives the font and that file and answers "equal" or
// something else. The collection test instead builds its lines in memory and compares them with a
// script's output. Automatic naming is switched off in both, so names in the dump are not made up
// by the importer.
std::filesystem::path OracleScript() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "support" / "sfnt_import_oracle.py";
}

// The facts the oracle script reads (see its header).
void DumpImport(TFontContainer& aFont, std::ostream& aOut) {
    for (int32_t i = 0; i < aFont.Count(); ++i) {
        TGlyphContainer* glyph = aFont.Items(i);
        TGlyphLayerMaster* layer = glyph->Layers()->DefaultMaster();
        // Name and advance share one line, "g index name advance", as in "g 1 A 600".
        aOut << "g " << i << ' ' << Utf16ToUtf8(glyph->Name()) << ' ' << layer->Metrics()->IntValueAW()
             << '\n';
        const int type = static_cast<int>(glyph->OTType());
        // An automatic type is written as 0, the value GDEF uses for a glyph without a class.
        // Other types are written by their enum value, so renumbering the enum would change the
        // dump.
        aOut << "d " << i << ' ' << (glyph->OTType() == TGlyphOpenTypeType::gotAuto ? 0 : type) << '\n';
        TOutlineElements& elements = layer->Outline()->Elements();
        for (int32_t e = 0; e < elements.Count(); ++e) {
            TOutlineElement* element = elements.Items(e);
            if (TOutlinePath* path = element->AsPath()) {
                // The "-" line opens a new contour; without it the points of neighbouring contours
                // would run together. Each following line is x, y and 1 for on the curve or 0 for
                // off it.
                aOut << "c " << i << " -\n";
                for (int32_t k = 0; k < path->Contour().Count(); ++k) {
                    const TTrueTypePoint* p = path->Contour().Items(k);
                    aOut << "c " << i << ' ' << p->Coordinate.X << ' ' << p->Coordinate.Y << ' '
                         << (p->OnCurve ? 1 : 0) << '\n';
                }
            } else if (TOutlineComponent* component = element->AsComponent()) {
                // A component is written by the name of the glyph it refers to, followed by the
                // four matrix values and the offset. The dump runs after the whole import, so a
                // component may refer to a glyph with a higher index.
                const TCompositeMember& m = component->CompositeMember();
                aOut << "k " << i << ' ' << Utf16ToUtf8(aFont.Items(m.GlyphIndexOrg)->Name()) << ' '
                     << m.xScale << ' ' << m.scale01 << ' ' << m.scale10 << ' ' << m.yScale << ' '
                     << m.offsetX << ' ' << m.offsetY << '\n';
            }
        }
    }
    TCharacterList& characters = *aFont.Characters();
    for (int32_t i = 0; i < characters.Count(); ++i) {
        // Both numbers are decimal: U+0041 mapped to glyph 36 gives "u 65 36".
        aOut << "u " << characters.Items(i)->Codepoint() << ' ' << characters.Items(i)->Glyph()->GlyphIndex()
             << '\n';
    }
}

class SfntImportOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(SfntImportOracle, ImportedFontIsWhatFontToolsReads) {
    auto imported = ImportFile(GetParam(), TImportContext::Normal, [](TOpenTypeImporter& aImporter) {
        aImporter.SetFixGlyphNames(TFixGlyphNames::fgnNever);
    });
    std::string dump = std::filesystem::temp_directory_path().string();
    dump.append("/qm_sfnt_import_");
    // The process id keeps test processes running side by side from sharing a file. Fonts tested
    // within one process reuse the name, one after the other.
    dump.append(std::to_string(::getpid()));
    {
        // The inner block closes the stream, so the whole dump is on disk before Python opens it.
        std::ofstream out(dump);
        // 17 significant digits carry any double through text unchanged; the stream's default of 6
        // would round scales and coordinates.
        out.precision(17);
        DumpImport(*imported->Font, out);
    }
    const std::string verdict = qm::testing::RunPythonFile(OracleScript(), {GetParam(), dump});
    std::filesystem::remove(dump);
    EXPECT_EQ(verdict, "equal\n");
}

// argv: a collection. Member 0's family name, then every glyph's advance width as "index advance".
constexpr const char* kFirstMemberOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], fontNumber=0, lazy=True)
print(font['name'].getDebugName(1))
hmtx = font['hmtx']
for i, name in enumerate(font.getGlyphOrder()):
    print(i, hmtx[name][0])
)PY";

TEST(SfntImportCollection, ABareCollectionPathOpensMemberZeroAsFontToolsReadsIt) {
    constexpr const char* kCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    auto imported = ImportFile(kCollection, TImportContext::Normal, [](TOpenTypeImporter& aImporter) {
        aImporter.SetFixGlyphNames(TFixGlyphNames::fgnNever);
    });
    // Family name first, then one line per glyph, in the order the script prints them, since the
    // vectors are compared line by line.
    std::vector<std::string> ours;
    TSingleNameList family;
    // Name ID 1 is the family name, the same record the script asks for with getDebugName(1).
    imported->Importer->FontTableName()->FillSingleNameList(family, 1, false);
    ours.push_back(Utf16ToUtf8(family.DefaultName()));
    for (int32_t i = 0; i < imported->Font->Count(); ++i) {
        // A single space matches what Python's print puts between its two arguments, as in "0
        // 1000".
        ours.push_back(
            std::to_string(i) + ' ' +
            std::to_string(imported->Font->Items(i)->Layers()->DefaultMaster()->Metrics()->IntValueAW()));
    }
    // The largest number maxp's 16-bit glyph count can hold, so this font also tests the import at
    // that limit.
    EXPECT_EQ(imported->Font->Count(), 65535);
    EXPECT_EQ(ours, qm::testing::OracleOutputLines(
                        qm::testing::RunPythonScript(kFirstMemberOracle, {kCollection})));
    // Exactly one: the notice must neither be missing nor be repeated.
    EXPECT_EQ(
        CountOf(ImportWarnings(), "The file is a font collection of 10 fonts; its first font is opened."), 1);
}

// Each path serves twice, as the file to import and as the script's first argument.
INSTANTIATE_TEST_SUITE_P(Fonts, SfntImportOracle,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"));

} // namespace
} // namespace QM_UNITY_ID
