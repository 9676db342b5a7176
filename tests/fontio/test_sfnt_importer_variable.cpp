// Variable fonts through the whole import: a TrueType variable font opened as a font and as the font
// image of a project (which carries its own variation data), and a CFF2 variable font.

#include "sfnt_import_test_support.h"

#include "fontcontainer/glyph_container.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::fontio_test;

// Each test has a Python script write a font into a scratch folder, imports that file, then checks
// the container and the importer that come back together. Scripts are located from __FILE__, two
// directories up and into "support", so the source path compiled in must still resolve when the
// tests run.
std::filesystem::path SupportScript(const char* aName) {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "support" / aName;
}

TEST(SfntImporterVariable, AProjectFontImageComesInWithoutAxesAndOneMaster) {
    qm::testing::TScratchFolder folder;
    qm::testing::RunPythonFile(SupportScript("var_import_font.py"), {folder.Path().string()});
    const std::string path = (folder.Path() / "var-import.ttf").string();

    auto opened = ImportFile(path);
    // fvar's two axes, and the unused one STAT adds.
    EXPECT_EQ(opened->Font->VariationAxes()->Count(), 3);
    EXPECT_TRUE(opened->Font->IsVariable());
    EXPECT_GT(opened->Font->FontMasters()->Count(), 1);
    EXPECT_EQ(opened->Font->VarInstances()->Count(), 4);

    // The same file is imported again with only the context changed, so any difference from the
    // first result comes from FromProject.
    auto fromProject = ImportFile(path, TImportContext::FromProject);
    EXPECT_EQ(fromProject->Font->VariationAxes()->Count(), 0);
    EXPECT_FALSE(fromProject->Font->IsVariable());
    EXPECT_EQ(fromProject->Font->FontMasters()->Count(), 1);
    EXPECT_EQ(fromProject->Font->VarInstances()->Count(), 1);
    // The table must be missing from the importer's own list too, not just unused in the
    // container.
    EXPECT_EQ(fromProject->Importer->FontTableByTag(Tag("gvar")), nullptr);
    // Dropping the variation data must not cost any glyphs; the first import serves as the
    // reference count.
    EXPECT_EQ(fromProject->Font->Count(), opened->Font->Count());
}

TEST(SfntImporterVariable, ACFF2FontGetsItsOutlinesMastersAndPostNames) {
    qm::testing::TScratchFolder folder;
    qm::testing::RunPythonFile(SupportScript("cff2_variable_font.py"), {folder.Path().string()});
    // Name fixing is switched off so that the glyph name checked at the end isn't one the importer
    // substituted.
    auto imported = ImportFile(
        (folder.Path() / "cantarell-vf.otf").string(), TImportContext::Normal,
        [](TOpenTypeImporter& aImporter) { aImporter.SetFixGlyphNames(TFixGlyphNames::fgnNever); });
    EXPECT_TRUE(imported->Importer->FontWasCFF());
    TFontContainer& font = *imported->Font;
    EXPECT_GT(font.FontMasters()->Count(), 1);
    int withOutline = 0;
    for (int32_t i = 0; i < font.Count(); ++i) {
        withOutline += font.Items(i)->Layers()->MainOutline()->IsEmpty() ? 0 : 1;
    }
    // Some glyphs, such as a space, are rightly empty, so a majority is enough: with 5 glyphs, 5 /
    // 2 is 2 and at least 3 need outlines. A font with no glyphs fails as well, since 0 is not
    // greater than 0.
    EXPECT_GT(withOutline, font.Count() / 2);
    EXPECT_EQ(font.Items(0)->Name(), u".notdef");
}

} // namespace
} // namespace QM_UNITY_ID
