// Overlap removal of glyph layers over a whole real font, judged from outside: every glyph of DejaVu Sans
// Bold without components has its overlaps removed by its layer, and remove_overlap_oracle.py compares
// each rewritten outline with booleanOperations' union of the glyph as fontTools reads it (area and
// contours), and checks that each outline left alone has no overlap its union would remove.
#include "support/python_oracle.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_importer.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

constexpr char kSansBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string OracleScript() {
    return (std::filesystem::path(QM_TEST_DATA).parent_path() / "outline" / "remove_overlap_oracle.py")
        .string();
}

// The outline's paths in the judge's form, and a fingerprint of them to tell whether they changed.
std::string ContourLines(TOutlineElements& aElements) {
    std::string text;
    char number[80];
    for (int32_t i = 0; i < aElements.Count(); ++i) {
        const TOutlinePath* path = aElements.Elements(i)->AsPath();
        if (path == nullptr) {
            continue;
        }
        const TContour& contour = path->Contour();
        text += contour.BezierCurve() == TBezierCurve::bcCubicCFF ? 'C' : 'Q';
        for (const TTrueTypePoint* p : contour) {
            std::snprintf(number, sizeof number, " %.17g %.17g %d", p->Coordinate.X, p->Coordinate.Y,
                          p->OnCurve ? 1 : 0);
            text += number;
        }
        text += '\n';
    }
    return text;
}

constexpr double kShiftX = 37.0;
constexpr double kShiftY = 23.0;

// Glyphs whose copy moved by (37, 23) overlaps them in every way: straight and curved strokes, holes,
// nested holes, thin joins, small features.
const std::vector<std::string> kMovedCopyGlyphs = {
    "A", "B", "O", "Q", "S", "W", "a", "e", "g", "s", "eight", "at", "AE", "ampersand", "percent", "dollar"};

bool FullSweep() {
    const char* value = std::getenv("QM_ORACLE_FULL");
    return value != nullptr && std::string(value) == "1";
}

// QM_ORACLE_GLYPHS="name ..." in the environment chooses the glyphs instead.
std::vector<std::string> ChosenGlyphs() {
    if (const char* chosen = std::getenv("QM_ORACLE_GLYPHS")) {
        std::vector<std::string> names;
        std::istringstream chosenNames(chosen);
        for (std::string name; chosenNames >> name;) {
            names.push_back(name);
        }
        return names;
    }
    return FullSweep() ? std::vector<std::string>{} : kMovedCopyGlyphs;
}

std::unique_ptr<TFontContainer> ImportSansBold() {
    auto font = std::make_unique<TFontContainer>();
    TOpenTypeImporter importer(font.get());
    TMemoryStream stream;
    stream.LoadFromFile(Utf8ToUtf16(kSansBold));
    stream.SetPosition(0);
    importer.ImportFromStream(stream);
    return font;
}

struct TSweep {
    int32_t Glyphs = 0;
    int32_t Changed = 0;
};

// Removes the overlaps of every chosen glyph without components (all with an empty aNames), with the
// moved copy of its contours added first when aMoved, writes the results for the judge and has it judge
// them; every FAIL line fails the test.
TSweep JudgeRemoveOverlap(TFontContainer& aFont, const std::vector<std::string>& aNames, bool aMoved) {
    const std::filesystem::path results =
        std::filesystem::path(QM_TEST_BINARY_DIR) / ("remove_overlap_" + std::to_string(::getpid()) + ".txt");
    TSweep sweep;
    {
        std::ofstream out(results);
        for (TGlyphContainer* glyph : aFont) {
            const std::string name = Utf16ToUtf8(glyph->fName);
            if (!aNames.empty() && std::find(aNames.begin(), aNames.end(), name) == aNames.end()) {
                continue;
            }
            TGlyphLayerMaster* layer = glyph->Layers()->DefaultMaster();
            if (layer == nullptr) {
                ADD_FAILURE() << name << " has no default master layer";
                continue;
            }
            TOutlineElements& elements = layer->Outline()->Elements();
            if (layer->Outline()->HasComposites() || elements.Count() == 0) {
                continue;
            }
            if (aMoved) {
                const int32_t count = elements.Count();
                for (int32_t i = 0; i < count; ++i) {
                    if (const TOutlinePath* path = elements.Elements(i)->AsPath()) {
                        TOutlinePath* copy = elements.AddPath(path->Contour().BezierCurve());
                        copy->Contour().Assign(path->Contour());
                        for (TTrueTypePoint* p : copy->Contour()) {
                            p->Coordinate.X += kShiftX;
                            p->Coordinate.Y += kShiftY;
                        }
                    }
                }
                elements.Changed();
            }
            ++sweep.Glyphs;
            const std::string before = ContourLines(elements);
            try {
                layer->RemoveOverlap();
            } catch (const Exception& e) {
                out << "X " << name << ' ' << Utf16ToUtf8(e.Message()) << '\n';
                continue;
            }
            const std::string after = ContourLines(elements);
            const bool changed = after != before;
            sweep.Changed += changed ? 1 : 0;
            out << "R " << name << ' ' << (changed ? 1 : 0) << ' ' << (aMoved ? 1 : 0) << '\n' << after;
        }
    }
    const std::string text = testing::RunPythonFile(OracleScript(), {kSansBold, results.string()});
    std::string summary;
    for (const std::string& line : testing::OracleOutputLines(text)) {
        if (line.rfind("FAIL ", 0) == 0) {
            ADD_FAILURE() << line;
        } else if (line.rfind("REFUSED ", 0) == 0 || line.rfind("PEERFAULT ", 0) == 0) {
            // A refusal costs the user only the removal; booleanOperations' own faults are no faults of ours.
            std::cout << line << '\n';
        } else if (line.rfind("SUMMARY ", 0) == 0) {
            summary = line;
        }
    }
    std::cout << summary << '\n';
    // Kept for a look when the judge found a fault.
    if (::testing::Test::HasFailure()) {
        std::cout << "results kept in " << results.string() << '\n';
    } else {
        std::error_code ignored;
        std::filesystem::remove(results, ignored);
    }
    EXPECT_NE(summary.find(" glyphs=" + std::to_string(sweep.Glyphs) + " "), std::string::npos) << summary;
    return sweep;
}

// The font's own glyphs: DejaVu Sans Bold keeps its contours apart, so the removal finds nothing to do,
// and the judge confirms that nothing was there to unite.
TEST(GlyphLayerOverlapOracle, EveryGlyphWithoutComponentsKeepsWhatItsUnionKeeps) {
    std::unique_ptr<TFontContainer> font = ImportSansBold();
    ASSERT_GT(font->Count(), 1000);
    const TSweep sweep = JudgeRemoveOverlap(*font, {}, false);
    EXPECT_GT(sweep.Glyphs, 3000);
}

// With a moved copy of its contours every glyph overlaps itself; QM_ORACLE_FULL=1 in the environment
// runs every glyph without components instead of the chosen ones (a minute, not a second).
TEST(GlyphLayerOverlapOracle, GlyphsWithTheirMovedCopyGiveBooleanOperationsUnion) {
    std::unique_ptr<TFontContainer> font = ImportSansBold();
    const TSweep sweep = JudgeRemoveOverlap(*font, ChosenGlyphs(), true);
    EXPECT_GT(sweep.Glyphs, 0);
    // The chosen glyphs are all united; over the whole font a few may be refused, never most.
    if (FullSweep()) {
        EXPECT_GT(sweep.Changed, sweep.Glyphs * 99 / 100);
    } else {
        EXPECT_EQ(sweep.Changed, sweep.Glyphs);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
