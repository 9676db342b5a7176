// The conversion of a font's names, metrics and glyphs into a CFF font entry, judged by fontTools' cffLib
// reading the written table: FontMatrix by units per em, the full name cut to 26 characters, ForceBold,
// underline values, the bounding box, and widths against the default and nominal widths.

#include "cff_test_support.h"
#include "sfnt/cff/cff_table.h"
#include "sfnt/cff/true_type_to_cff_converter.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/python_oracle.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/global_metrics.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// argv: a CFF table. Prints the Top and Private DICT values and the glyphs' names and widths.
constexpr const char* kReadCFF = R"PY(
import sys
from fontTools.cffLib import CFFFontSet
from fontTools.pens.recordingPen import RecordingPen
cff = CFFFontSet()
cff.decompile(open(sys.argv[1], 'rb'), None)
top = cff.topDictIndex[0]
print('name', cff.fontNames[0])
for key in ('FullName', 'FamilyName', 'Weight', 'version', 'Copyright', 'ItalicAngle', 'UnderlinePosition',
            'UnderlineThickness', 'isFixedPitch'):
    print(key, getattr(top, key, None))
print('FontMatrix', ' '.join('%.9g' % v for v in top.FontMatrix))
print('FontBBox', top.FontBBox)
print('Private', top.Private.defaultWidthX, top.Private.nominalWidthX, getattr(top.Private, 'ForceBold', 0),
      top.Private.BlueValues)
for name in top.charset:
    cs = top.CharStrings[name]
    pen = RecordingPen()
    cs.draw(pen)
    print('glyph', name, cs.width, len(pen.value))
)PY";

// Converts a three-glyph font made in memory and compares, as text, what cffLib reads from the
// written table. ConvertAndRead sets names, metrics and outlines, runs the converter, saves the
// table to a scratch file and returns the script's output. A case varies only the units per em,
// the weight class and the selection bits, and carries the two output lines that depend on them.
// The expected text is joined in the order in which the script prints, so the two must change
// together.
struct TConverterCase {
    int32_t unitsPerEm;
    int32_t weightClass;
    uint32_t selection;
    const char* fontMatrix;
    // The text after "Private": default width, nominal width, ForceBold and BlueValues.
    const char* privateDict;
};

std::string ConvertAndRead(const TConverterCase& aCase) {
    TLayerFont layers(3);
    TFontContainer& font = *layers.font;
    font.GlobalMetrics()->fUnitsPerEm = aCase.unitsPerEm;
    // The fraction comes first: 0x8000 / 65536 = 0.5, plus 2, is read back as version 2.500.
    font.GlobalMetrics()->fFontRevision = TFixedRec{0x8000, 2};
    font.GlobalMetrics()->NameCopyright().SetDefaultName(u"(c) Someone");
    TVarInstance& instance = *font.GetDefaultVarInstance();
    instance.fNamePostScript.SetDefaultName(u"Quill-Regular");
    // Thirty characters, so the cut at 26 falls inside the last word and leaves "Quillmoor Sans
    // Extra Conde".
    instance.fNameFullFontName.SetDefaultName(u"Quillmoor Sans Extra Condensed");
    instance.fNameFontFamily.SetDefaultName(u"Quillmoor Sans");
    instance.fNameFontSubfamily.SetDefaultName(u"Regular");
    instance.fWeightClass = aCase.weightClass;
    instance.fSelection = aCase.selection;
    TFontMaster* master = font.FontMasters()->DefaultMaster();
    master->Metrics()->f_unds = 51;
    master->Metrics()->f_undo = -75;
    master->MetricsEx()->fItalicAngle = -12.5;
    const char16_t* names[] = {u".notdef", u"A", u"B"};
    // The expected default width is 200 and the nominal width is 350, the AvgCharWidth set below.
    // A charstring stores its width as a difference from the nominal one: 600 is 250 and 300 is
    // -50.
    const int32_t widths[] = {200, 600, 300};
    for (int32_t g = 0; g < 3; ++g) {
        font.Items(g)->fName = names[g];
        layers.Layer(g)->Metrics()->InitAW(widths[g]);
        auto contour = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
        contour->AddNewPointDouble(10, 0, true);
        // The apex rises by one unit per glyph, so no two outlines are the same.
        contour->AddNewPointDouble(100, 700 + g, true);
        contour->AddNewPointDouble(190, 0, true);
        layers.Layer(g)->Outline()->Elements().AddPath(std::move(contour));
    }
    TCalculatedProperties properties;
    properties.AvgCharWidth = 350;
    // The box is read back as [10, 0, 190, 702]. The value 702.5 is there for the tie: it goes to
    // the even 702, not to 703.
    properties.BoundingBoxInfo.BoundingBox = TDoubleRect{9.6, -0.4, 190.2, 702.5};
    TTableCFF table(Tag("CFF "));
    {
        // The inner block destroys the converter before the table is saved, so the table must not
        // depend on it by then.
        TTrueTypeToCFFConverter converter(&font, master, properties, &table);
        converter.Convert();
    }
    TMemoryStream out;
    table.SaveToStream(out);
    TScratchFolder folder;
    WriteFileBytes(folder.Path() / "cff.bin", out.ToBytes());
    return RunPythonScript(kReadCFF, {(folder.Path() / "cff.bin").string()});
}

TEST(TrueTypeToCFFConverter, NamesMetricsAndWidthsAsCffLibReadsThem) {
    // -75 - 51 div 2 is the default -100, so only the thickness is written.
    const std::string common =
        "name Quill-Regular\nFullName Quillmoor Sans Extra Conde\nFamilyName Quillmoor Sans\n"
        "Weight Regular\nversion 2.500\nCopyright (c) Someone\nItalicAngle -12.5\n"
        "UnderlinePosition -100\nUnderlineThickness 51\nisFixedPitch 0\n";
    // Each glyph draws four pen operations: a move, two lines and a close. The line back to the
    // start is implied by the close.
    const std::string glyphs = "glyph .notdef 200 4\nglyph A 600 4\nglyph B 300 4\n";
    // BlueValues are written as the operands -15 0, which are deltas: one zone from -15 to -15.
    const TConverterCase cases[] = {
        {2048, 550, 32, "0.000488281 0 0 0.000488281 0 0", "200 350 1 [-15, -15]"},
        {1000, 600, 0, "0.001 0 0 0.001 0 0", "200 350 1 [-15, -15]"},
        {1000, 500, 0, "0.001 0 0 0.001 0 0", "200 350 0 [-15, -15]"},
    };
    // 1 / 2048 prints as 0.000488281. For ForceBold, weight 600 is enough without selection bits
    // and 500 is not, while 550 has it together with selection 32, the bold bit.
    for (const TConverterCase& c : cases) {
        const std::string expected = common + "FontMatrix " + c.fontMatrix +
                                     "\nFontBBox [10, 0, 190, 702]\nPrivate " + c.privateDict + "\n" + glyphs;
        EXPECT_EQ(ConvertAndRead(c), expected) << c.unitsPerEm << " " << c.weightClass;
    }
}

} // namespace
} // namespace QM_UNITY_ID
