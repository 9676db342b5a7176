// The importer's outlines, glyph names and metrics: the TrueType path with its offset checks and the
// version it accepts, the side bearings that move outlines, and the default master's font-wide metrics.

#include "sfnt_import_test_support.h"

#include "fontcontainer/glyph_container.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::fontio_test;

// Imports small fixture fonts, some with damaged offsets or a version at odds with their tables,
// and checks outlines, warnings and metrics directly, with no outside judge. Most checks reach a
// glyph's main outline by index through OutlineOf, and LeftOf reduces an outline to its smallest x
// so that a shift shows up as one number. Damage to one glyph is expected to give a counted
// warning and an empty outline, not a failed import.
TOutlineBase& OutlineOf(TFontContainer& aFont, int32_t aIndex) {
    return *aFont.Items(aIndex)->Layers()->MainOutline();
}

TEST(SfntImporterOutlines, TrueTypeGlyphsGetOutlinesNamesAndAdvances) {
    auto imported =
        ImportFile(SfntFixturePath("base.ttf"), TImportContext::Normal, [](TOpenTypeImporter& aImporter) {
            aImporter.SetFixGlyphNames(TFixGlyphNames::fgnNever);
        });
    TFontContainer& font = *imported->Font;
    // Fatal on purpose: the loop below indexes four glyphs and must not run on a shorter font.
    ASSERT_EQ(font.Count(), 4);
    const char* names[] = {".notdef", "A", "B", "C"};
    const int advances[] = {500, 600, 600, 600};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Utf16ToUtf8(font.Items(i)->Name()), names[i]);
        EXPECT_EQ(font.Items(i)->Layers()->DefaultMaster()->Metrics()->IntValueAW(), advances[i]);
        EXPECT_FALSE(OutlineOf(font, i).IsEmpty());
    }
    EXPECT_EQ(imported->Importer->Version(), 0x00010000u);
    EXPECT_FALSE(imported->Importer->FontWasCFF());
    EXPECT_TRUE(imported->Importer->HasPostscriptNames());
}

TEST(SfntImporterOutlines, VersionTrueIsReadAsTrueTypeWithAWarning) {
    auto imported = ImportFile(SfntFixturePath("version_true.ttf"));
    // The version is shown as two decimal 16-bit halves. The tag 'true' is 0x74727565, so 0x7472
    // gives 29810 and 0x7565 gives 30053.
    EXPECT_EQ(CountOf(ImportWarnings(), "Unknown font format (version number 29810.30053)."), 1);
    // The high half becomes 1, as in an ordinary TrueType font, while the low half stays as read:
    // the result is 0x00017565.
    EXPECT_EQ(imported->Importer->Version(), 0x00010000u | 30053u);
    EXPECT_FALSE(OutlineOf(*imported->Font, 1).IsEmpty());
}

// The tables present decide where the outlines come from, whatever the sfnt version says: glyf and loca
// win over a CFF table beside them, and CFF outlines under version 1.0 are read as CFF with a warning.
TEST(SfntImporterOutlines, TheOutlinesComeFromTheTablesPresent) {
    struct TCase {
        const char* Fixture;
        // Tags are always four bytes, hence the trailing space in "CFF ".
        const char* OutlinesTag;
        bool WasCFF;
        // The version the importer reports after reading, not the one in the file: the last case
        // is stored as 1.0 but expects 0x4F54544F, the bytes of "OTTO".
        uint32_t Version;
        // Compared exactly, so 0 asserts that the first two fixtures give no such warning.
        int32_t VersionWarnings;
    };
    const TCase cases[] = {
        {"base.ttf", "glyf", false, 0x00010000u, 0},
        {"glyf_and_cff.ttf", "glyf", false, 0x00010000u, 0},
        {"cff_version_1.otf", "CFF ", true, 0x4F54544Fu, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fixture);
        auto imported = ImportFile(SfntFixturePath(c.Fixture));
        EXPECT_EQ(imported->Importer->OutlinesTag().Bytes(), c.OutlinesTag);
        EXPECT_EQ(imported->Importer->FontWasCFF(), c.WasCFF);
        EXPECT_EQ(imported->Importer->Version(), c.Version);
        EXPECT_EQ(
            CountOf(ImportWarnings(),
                    "The sfnt version 1.0 does not match the CFF outlines; the font is read as 'OTTO'."),
            c.VersionWarnings);
        // A wrong count here ends the whole test, so later fixtures are not tried.
        ASSERT_EQ(imported->Font->Count(), 4);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_FALSE(OutlineOf(*imported->Font, i).IsEmpty()) << i;
        }
    }
}

TEST(SfntImporterOutlines, FallingLocaOffsetsLeaveTheGlyphEmptyWithAWarning) {
    auto imported = ImportFile(SfntFixturePath("loca_100_40.ttf"));
    // The glyph would have a length of 40 - 100 = -60 bytes, so its record cannot be read.
    EXPECT_EQ(CountOf(ImportWarnings(),
                      "[fixed] Glyph index 1 offsets not correct: GlyphOffsetBegin 100 GlyphOffsetEnd 40"),
              1);
    EXPECT_TRUE(OutlineOf(*imported->Font, 1).IsEmpty());
    // In loca the end of one glyph is the start of the next, so the bad 40 also touches glyph 2.
    // Glyph 3 is past both and shows that the damage does not spread.
    EXPECT_FALSE(OutlineOf(*imported->Font, 3).IsEmpty());
}

TEST(SfntImporterOutlines, AnEndPastTheGlyfDataLeavesTheGlyphEmptyWithAWarning) {
    auto imported = ImportFile(SfntFixturePath("loca_past_glyf.ttf"));
    // Here the offsets rise as they should, 40 to 10000, so a check of their order alone would let
    // them through; the end has to be compared with the size of the glyf data too.
    EXPECT_EQ(CountOf(ImportWarnings(),
                      "[fixed] Glyph index 1 offsets not correct: GlyphOffsetBegin 40 GlyphOffsetEnd 10000"),
              1);
    EXPECT_TRUE(OutlineOf(*imported->Font, 1).IsEmpty());
}

// Takes the smallest x of all path points, control points off the curve included, and skips
// components. An outline without paths gives 1e9, which no expected bearing can match by chance.
double LeftOf(TOutlineBase& aOutline) {
    double left = 1e9;
    TOutlineElements& elements = aOutline.Elements();
    for (int32_t e = 0; e < elements.Count(); ++e) {
        if (TOutlinePath* path = elements.Items(e)->AsPath()) {
            for (int32_t k = 0; k < path->Contour().Count(); ++k) {
                left = std::min(left, path->Contour().Items(k)->Coordinate.X);
            }
        }
    }
    return left;
}

// head flags bit 1 is clear in the fixture: hmtx's side bearings place the outlines.
TEST(SfntImporterOutlines, TheLeftSideBearingMovesTheOutlineWhenHeadFlagBitOneIsClear) {
    auto imported = ImportFile(SfntFixturePath("base.ttf"));
    // A is drawn from x = 30 but hmtx says 50.
    EXPECT_EQ(LeftOf(OutlineOf(*imported->Font, 1)), 50);
    // B expects a different value from A, so a single constant position for all glyphs would fail
    // here.
    EXPECT_EQ(LeftOf(OutlineOf(*imported->Font, 2)), 60);
}

} // namespace
} // namespace QM_UNITY_ID
