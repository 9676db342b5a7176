// Designspace documents written from imported variable fonts, judged by designspaceLib, ufoLib2,
// fontTools' validating UFO reader and fontmake against the original fonts.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_import_test_support.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "sources/designspace_writer.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "variation/font_masters.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kDesignSpaceJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "designspace_export_judge.py";
const std::string kSmallVariableFont = std::string(QM_TEST_DATA) + "/gen/variation_export/wght_wdth.ttf";

class DesignSpaceExportOracle : public testing::TTempFolderTest,
                                public ::testing::WithParamInterface<std::string> {
protected:
    std::filesystem::path Export(const std::string& aFont) {
        auto imported = fontio_test::ImportFile(aFont);
        const std::filesystem::path document = fRoot / "font.designspace";
        TDesignSpaceExporter exporter;
        EXPECT_TRUE(exporter.ExportToFile(*imported->Font, Utf8ToUtf16(document.string())));
        return document;
    }
    void ExpectJudged(const std::vector<std::string>& aLines) {
        ASSERT_FALSE(aLines.empty());
        EXPECT_EQ(aLines[0], "ok");
        for (size_t i = 1; i < aLines.size(); ++i) {
            ADD_FAILURE() << aLines[i];
        }
    }
};

TEST_P(DesignSpaceExportOracle, DocumentAndPackagesMatchTheFont) {
    const std::string font = GetParam();
    if (!std::filesystem::exists(font)) {
        GTEST_SKIP() << "no " << font;
    }
    const std::filesystem::path document = Export(font);
    ExpectJudged(testing::OracleOutputLines(
        testing::RunPythonFile(kDesignSpaceJudge, {"document", document.string(), font})));
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, DesignSpaceExportOracle,
    ::testing::Values(kSmallVariableFont,
                      std::string("/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf")));

// fontmake builds the variable font again from the document and its masters; fontmake takes a while,
// so the small two-axis font stands for the others.
TEST_F(DesignSpaceExportOracle, FontmakeBuildsTheSameInstances) {
    const std::filesystem::path document = Export(kSmallVariableFont);
    ExpectJudged(testing::OracleOutputLines(testing::RunPythonFile(
        kDesignSpaceJudge, {"fontmake", document.string(), kSmallVariableFont, (fRoot / "built").string()})));
}

// What the model holds beyond a font's tables, as designspaceLib reads it back: a discrete axis, a label
// name with an ampersand, two variations with the same substitutions as one rule of two condition
// sets, the feature of the rules in the lib, and a glyph kept out of desktop fonts.
TEST_F(DesignSpaceExportOracle, ModelDetailsReadBackByDesignspaceLib) {
    auto imported = fontio_test::ImportFile(kSmallVariableFont);
    TFontContainer& font = *imported->Font;
    TVariationAxes& axes = *font.VariationAxes();
    ASSERT_EQ(axes.Used(), 2);
    axes.Axes(1)->axisDiscrete = true;
    TStatAxisValues& labels = font.StyleAttributes()->StatAxisValues;
    for (TStatAxisValue* label : labels) {
        if (label->ValueNames.DefaultName() == u"Thin") {
            label->ValueNames.SetDefaultName(u"Thin & Hair");
        }
    }
    font.Items(4)->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
    TOpenTypeFeatureVariationList& variations = *font.FeatureSet()->Variations();
    ASSERT_EQ(variations.Count(), 1);
    const TVarFeatureSubstitution* first = variations.Variations(0)->Substitutions()->Items(0);
    first->FeatureFrom()->SetTag(TOpenTypeFeatureTagRec(FeatureTag("calt")));
    TOpenTypeFeatureVariation* second = variations.AddVariation();
    second->Substitutions()->AddSubstitution(first->FeatureFrom(), first->FeatureTo());
    second->Conditions()->AddConditionUser(axes.Axes(1), 75, 90);

    const std::filesystem::path document = fRoot / "font.designspace";
    TDesignSpaceExporter exporter;
    ASSERT_TRUE(exporter.ExportToFile(font, Utf8ToUtf16(document.string())));
    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonScript(R"(
import sys
from fontTools.designspaceLib import DesignSpaceDocument
doc = DesignSpaceDocument.fromfile(sys.argv[1])
print("values", getattr(doc.axes[1], "values", None))
print("label", doc.axes[0].axisLabels[0].name)
print("rules", len(doc.rules), [len(r.conditionSets) for r in doc.rules], sorted(doc.rules[0].subs))
print("second", [sorted(c.items()) for c in doc.rules[0].conditionSets[1]])
print("last", doc.rulesProcessingLast)
print("tag", doc.lib.get("com.github.fonttools.varLib.featureVarsFeatureTag"))
print("skip", doc.lib.get("public.skipExportGlyphs"))
print("italic", doc.lib.get("org.statmake.additionalLocations"))
)",
                                                            {document.string()}));
    const std::vector<std::string> expected = {
        "values [75.0, 100.0]",
        "label Thin & Hair",
        "rules 1 [2] [('A', 'A.alt')]",
        "second [[('maximum', 90.0), ('minimum', None), ('name', 'Width')]]",
        "last False",
        "tag calt",
        "skip ['B']",
        "italic {'Italic': 0}",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
