// Real variable fonts through the STAT generators and the variable-font subset, judged by the fonts' own
// tables and by fontTools: the Inter fonts' named instances give their STAT values, their STAT gives
// their named instances, and a weight range cut out of Inter matches fontTools' instancer.

#include "sfnt_import_test_support.h"

#include "support/python_oracle.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::fontio_test;
using qm::testing::OracleOutputLines;

constexpr char kInterRoman[] = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";
constexpr char kInter[] = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

std::string Num(double aValue) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", aValue);
    return text;
}

std::vector<std::string> Sorted(std::vector<std::string> aLines) {
    std::sort(aLines.begin(), aLines.end());
    return aLines;
}

// "tag=value name" of every single-axis STAT record.
constexpr char kStatValues[] = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
stat = font["STAT"].table
tags = [a.AxisTag for a in stat.DesignAxisRecord.Axis]
for v in stat.AxisValueArray.AxisValue:
    if v.Format in (1, 2, 3):
        print("%s=%g %s" % (tags[v.AxisIndex], v.Value, font["name"].getDebugName(v.ValueNameID)))
)PY";

// "name tag=value ..." of every fvar instance (user values), of the font or of its instance cut to a
// weight range by fontTools' instancer; "axis tag min default max" of its axes. The axes and instances
// the instancer keeps come from fvar, avar and STAT alone: the outline and layout variations are dropped
// first, which spares the instancer nearly all of its three seconds.
constexpr char kFvarInstances[] = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
font = TTFont(sys.argv[1])
if len(sys.argv) > 2:
    for tag in ("gvar", "cvar", "HVAR", "VVAR", "MVAR", "GDEF", "GSUB", "GPOS"):
        if tag in font:
            del font[tag]
    font = instancer.instantiateVariableFont(font, {"wght": (float(sys.argv[2]), float(sys.argv[3]))})
    for a in font["fvar"].axes:
        print("axis %s %g %g %g" % (a.axisTag, a.minValue, a.defaultValue, a.maxValue))
for i in font["fvar"].instances:
    print(" ".join([font["name"].getDebugName(i.subfamilyNameID)] +
                   ["%s=%g" % (t, v) for t, v in i.coordinates.items()]))
)PY";

std::vector<std::string> OurInstances(const TFontContainer& aFont, const TVarInstances& aInstances,
                                      bool aIncludedOnly) {
    std::vector<std::string> lines;
    for (const TVarInstance* instance : aInstances) {
        if (aIncludedOnly && !instance->fInclude) {
            continue;
        }
        std::string line = Utf16ToUtf8(instance->fStyleName.DefaultName());
        for (const TVariationAxis* axis : *aFont.VariationAxes()) {
            if (axis->axisUsed && instance->fCoordinates.ValidIndex(axis->LocationIndex())) {
                line += " " + Utf16ToUtf8(TagToString(axis->AxisTag)) + "=" +
                        Num(axis->DesignSpaceToUser(instance->fCoordinates.Items(axis->LocationIndex())));
            }
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(VariableFontStatOracle, InterRomanInstancesGiveItsSTATValuesAndNames) {
    auto imported = ImportFile(kInterRoman);
    TFontContainer& font = *imported->Font;
    font.StyleAttributes()->StatAxisValues.Clear();
    font.GenerateAxisValuesFromInstances();
    std::vector<std::string> ours;
    for (const TStatAxisValue* record : font.StyleAttributes()->StatAxisValues) {
        ours.push_back(Utf16ToUtf8(TagToString(record->axisCombinations.AxisItems(0)->axis->AxisTag)) + "=" +
                       Num(record->axisCombinations.AxisItems(0)->value) + " " +
                       Utf16ToUtf8(record->ValueNames.DefaultName()));
    }
    const std::vector<std::string> expected =
        OracleOutputLines(qm::testing::RunPythonScript(kStatValues, {kInterRoman}));
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(Sorted(ours), Sorted(expected));
}

TEST(VariableFontStatOracle, InterSTATGivesItsEighteenNamedInstances) {
    auto imported = ImportFile(kInter);
    TFontContainer& font = *imported->Font;
    TVarInstances generated(font.VariationAxes());
    font.GenerateInstancesFromAxisValues(generated);
    const std::vector<std::string> expected =
        OracleOutputLines(qm::testing::RunPythonScript(kFvarInstances, {kInter}));
    ASSERT_EQ(expected.size(), 18u);
    EXPECT_EQ(Sorted(OurInstances(font, generated, false)), Sorted(expected));
}

TEST(VariableFontSubsetOracle, InterRomanCutToAWeightRangeAsFontToolsInstancerCutsIt) {
    auto imported = ImportFile(kInterRoman);
    TFontContainer& font = *imported->Font;
    TVariationAxis* weight = nullptr;
    ASSERT_TRUE(font.VariationAxes()->FindUsedByTag(Tag("wght"), weight));
    TVFVariableFont definition;
    definition.fName = u"Inter Text";
    TVFSubset* subset = definition.AddSubset();
    subset->fName = weight->Names.DefaultName();
    subset->SetUserMinimum(300);
    subset->SetUserMaximum(700);
    font.SubSet(definition);

    const std::vector<std::string> expected =
        OracleOutputLines(qm::testing::RunPythonScript(kFvarInstances, {kInterRoman, "300", "700"}));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected[0], "axis wght " + Num(weight->minValue) + " " + Num(weight->defaultValue) + " " +
                               Num(weight->maxValue));
    EXPECT_TRUE(weight->axisUsed);
    EXPECT_EQ(OurInstances(font, *font.VarInstances(), true),
              std::vector<std::string>(expected.begin() + 1, expected.end()));
    // Every master lies in the range, one of them at each end and the default at 400.
    for (const TFontMaster* master : *font.FontMasters()) {
        const double value = weight->DesignSpaceToUser(master->Coordinates()->Items(0));
        EXPECT_GE(value, 300 - 1e-4);
        EXPECT_LE(value, 700 + 1e-4);
    }
    EXPECT_NEAR(weight->DesignSpaceToUser(font.FontMasters()->DefaultMaster()->Coordinates()->Items(0)), 400,
                1e-4);
}

} // namespace
} // namespace QM_UNITY_ID
