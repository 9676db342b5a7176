// The GDEF tables of six real fonts read as fontTools decompiles them: glyph classes, mark attachment
// classes, mark glyph sets and ligature carets.

#include "gdef_test_font.h"

#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::fontio_test;

// Prints the glyph count, the GDEF bytes in hex, then fontTools' content, one line per part: "gc" the
// glyph classes (id:class), "mac" the mark attachment classes, "mgs" one line per mark glyph set, "lc"
// the ligature carets (id:x,x,... with p for a contour-point caret).
constexpr const char* kGDEFOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
gdef = font['GDEF'].table
gid = font.getGlyphID
print(len(font.getGlyphOrder()))
print(font.getTableData('GDEF').hex())
def classes(cd):
    if cd is None:
        return ''
    return ' '.join('%d:%d' % (g, c) for g, c in sorted((gid(n), c) for n, c in cd.classDefs.items() if c))
print('gc', ' '.join(x for x in classes(gdef.GlyphClassDef).split() if 1 <= int(x.split(':')[1]) <= 4))
print('mac', classes(gdef.MarkAttachClassDef))
sets = getattr(gdef, 'MarkGlyphSetsDef', None)
for cov in (sets.Coverage if sets else []):
    print('mgs', ' '.join(str(gid(n)) for n in cov.glyphs))
carets = []
if gdef.LigCaretList:
    for name, lig in zip(gdef.LigCaretList.Coverage.glyphs, gdef.LigCaretList.LigGlyph):
        xs = ['p' if c.Format == 2 else str(c.Coordinate) for c in lig.CaretValue]
        while xs and xs[-1] == 'p':
            xs.pop()
        if xs:
            carets.append((gid(name), ','.join(xs)))
print('lc', ' '.join('%d:%s' % c for c in sorted(carets)))
)PY";

// Two hex digits make one byte, so "0001000c" gives 00 01 00 0C. Comparing i + 1 with the size
// keeps an empty string from entering the loop and leaves out a last digit without a partner.
std::vector<uint8_t> FromHex(const std::string& aHex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(aHex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// The space goes in front of a part only once something has been collected. An empty part after
// the tag therefore still leaves its separator: {"gc", ""} gives "gc ", which is what Python's
// print('gc', '') writes for a font without classes.
std::string Joined(const std::vector<std::string>& aParts) {
    std::string out;
    for (const std::string& p : aParts) {
        out += (out.empty() ? "" : " ") + p;
    }
    return out;
}

// Our content in the oracle's form.
std::vector<std::string> OurContent(TGDEFTestFont& aFont) {
    TFontContainer& font = aFont.Font();
    TOpenTypeFeatureSet& set = aFont.Set();
    std::vector<std::string> lines;
    std::vector<std::string> parts;
    // Walking the glyphs by index gives the order of the oracle, which sorts its pairs by glyph
    // id.
    for (int32_t g = 0; g < font.Count(); ++g) {
        // The enumerator is printed as a number, so the comparison holds only while base,
        // ligature, mark and component are numbered 1 to 4 as in the GDEF class values. Any other
        // type, such as unassigned, prints nothing, just as the oracle drops values outside 1 to
        // 4.
        const int type = static_cast<int>(font.Items(g)->OTType());
        if (type >= 1 && type <= 4) {
            parts.push_back(std::to_string(g) + ":" + std::to_string(type));
        }
    }
    lines.push_back(Joined({"gc", Joined(parts)}));
    // The classes are walked one after the other, but the oracle lists by glyph id, and the map
    // restores that order: with glyph 9 in class 1 and glyph 4 in class 2 the line reads "4:2
    // 9:1".
    std::map<int32_t, int32_t> attach;
    // Entry 0 stands for class 0, which the oracle leaves out too. With an empty list the loop
    // does not run and the "mac" line is still written, without pairs.
    for (int32_t n = 1; n < set.AttachClasses()->Count(); ++n) {
        for (TGlyphContainer* glyph : set.AttachClasses()->Items(n)->Glyphs()) {
            attach.emplace(glyph->GlyphIndex(), n);
        }
    }
    parts.clear();
    for (const auto& [g, n] : attach) {
        parts.push_back(std::to_string(g) + ":" + std::to_string(n));
    }
    lines.push_back(Joined({"mac", Joined(parts)}));
    // Each set gets a line of its own, even an empty one, and a font without sets gets none. The
    // glyphs are not sorted here, so they have to be stored in coverage order to match.
    for (TGlyphClass* markSet : *set.FilterClasses()) {
        parts.clear();
        for (TGlyphContainer* glyph : markSet->Glyphs()) {
            parts.push_back(std::to_string(glyph->GlyphIndex()));
        }
        lines.push_back(Joined({"mgs", Joined(parts)}));
    }
    parts.clear();
    // A null class means that no caret was made. The loop condition then ends the loop at once,
    // and the "lc" line is still added.
    TAnchorClass* caret = set.AnchorClasses()->FindClass(u"caret");
    for (int32_t g = 0; caret != nullptr && g < font.Count(); ++g) {
        const TOTGPOSAnchorList* anchors = set.Anchors()->FindBaseAnchors(font.Items(g), caret, nullptr);
        // A ligature without caret anchors is left out, as the oracle leaves out one whose list is
        // empty.
        if (anchors == nullptr || anchors->Count() == 0) {
            continue;
        }
        std::string xs;
        // A NULL anchor holds the place of a contour-point caret, so carets at 400, at a point and
        // at 700 give "400,p,700". The oracle strips every p at the end of its list, so the lines
        // agree only if no NULL anchor follows the last caret with a coordinate.
        for (const TOTGPOSAnchor* anchor : *anchors) {
            xs += (xs.empty() ? "" : ",") +
                  (anchor->fIsNULL ? std::string("p") : std::to_string(anchor->fXCoord));
        }
        parts.push_back(std::to_string(g) + ":" + xs);
    }
    lines.push_back(Joined({"lc", Joined(parts)}));
    return lines;
}

// The parameter is the path of the font, handed to the script as its first argument.
class RealFontGDEF : public ::testing::TestWithParam<const char*> {};

TEST_P(RealFontGDEF, ReadsAsFontToolsDecompiles) {
    const std::vector<std::string> oracle =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kGDEFOracle, {GetParam()}));
    // Glyph count, GDEF bytes, "gc", "mac" and "lc" are present for every font; mark glyph sets
    // add lines between the last two. The lines are indexed below, so a shorter output has to end
    // the test here.
    ASSERT_GE(oracle.size(), 5u);
    // The test font gets as many glyphs as the real one, so that every glyph id in the table finds
    // its glyph.
    TGDEFTestFont font(std::stoi(oracle[0]));
    EXPECT_EQ(font.Read(FromHex(oracle[1])), "");
    const std::vector<std::string> expected(oracle.begin() + 2, oracle.end());
    const std::vector<std::string> ours = OurContent(font);
    // A missing or extra mark glyph set shifts the lines after it, and the loop below indexes both
    // lists by the same number.
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i], expected[i]) << GetParam();
    }
}

// The script opens these absolute paths, so the fonts have to be installed there on the machine
// that runs the test.
INSTANTIATE_TEST_SUITE_P(SixFonts, RealFontGDEF,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"));

// A two-master font built by varLib whose ligature caret moves with the weight: GDEF 1.3 with a format 3
// caret and an item variation store. Prints the glyph count, the GDEF bytes, the version, the caret's
// format and default coordinate, then the caret of fontTools' instance at the heaviest weight.
constexpr const char* kVariableCaretOracle = R"PY(
import sys, os, tempfile
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.designspaceLib import DesignSpaceDocument, AxisDescriptor, SourceDescriptor
from fontTools import varLib

def master(caret):
    fb = FontBuilder(1000, isTTF=True)
    names = ['.notdef', 'f', 'i', 'f_i']
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({ord('f'): 'f', ord('i'): 'i'})
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((500, 500)); pen.closePath()
    glyph = pen.glyph()
    fb.setupGlyf({n: glyph for n in names})
    fb.setupHorizontalMetrics({n: (600, 0) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({'familyName': 'VarCaret', 'styleName': 'Regular'})
    fb.setupOS2(); fb.setupPost()
    addOpenTypeFeaturesFromString(fb.font, 'table GDEF { GlyphClassDef [f i], [f_i], , ; LigatureCaretByPos f_i %d; } GDEF;' % caret)
    return fb.font

tmp = tempfile.mkdtemp()
doc = DesignSpaceDocument()
axis = AxisDescriptor(); axis.tag = 'wght'; axis.name = 'Weight'; axis.minimum = 400; axis.default = 400; axis.maximum = 900
doc.addAxis(axis)
for weight, caret in ((400, 300), (900, 350)):
    path = os.path.join(tmp, 'm%d.ttf' % weight)
    master(caret).save(path)
    s = SourceDescriptor(); s.path = path; s.location = {'Weight': weight}
    doc.addSource(s)
vf, _, _ = varLib.build(doc)
g = vf['GDEF'].table
print(len(vf.getGlyphOrder()))
print(vf.getTableData('GDEF').hex())
cv = g.LigCaretList.LigGlyph[0].CaretValue[0]
print(hex(g.Version), cv.Format, cv.Coordinate)
from fontTools.varLib import instancer
from fontTools.ttLib import TTFont
import io
buf = io.BytesIO(); vf.save(buf); buf.seek(0); vf = TTFont(buf)
at_max = instancer.instantiateVariableFont(vf, {"wght": 900})
print(at_max['GDEF'].table.LigCaretList.LigGlyph[0].CaretValue[0].Coordinate)
)PY";

TEST(VariableFontGDEF, VaryingCaretReadsAsFontToolsInstancesIt) {
    const std::vector<std::string> oracle =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kVariableCaretOracle));
    ASSERT_EQ(oracle.size(), 4u);
    // This checks the premise: version 1.3 and a format 3 caret at 300. Had varLib written a caret
    // that does not vary, the comparison at the heaviest weight would say nothing about the
    // variation store.
    EXPECT_EQ(oracle[2], "0x10003 3 300");
    TGDEFTestFont font(std::stoi(oracle[0]), true);
    EXPECT_EQ(font.Read(FromHex(oracle[1])), "");
    TAnchorClass* caret = font.Set().AnchorClasses()->FindClass(u"caret");
    ASSERT_NE(caret, nullptr);
    // Glyph 3 is f_i, the last in the script's glyph order of .notdef, f, i, f_i.
    TGlyphContainer* ligature = font.Font().Items(3);
    EXPECT_EQ(ligature->OTType(), TGlyphOpenTypeType::gotLigature);
    const TOTGPOSAnchor* atDefault = font.Set().Anchors()->FindAnchor(ligature, caret, false, 0, nullptr);
    ASSERT_NE(atDefault, nullptr);
    EXPECT_EQ(atDefault->fXCoord, 300);
    TFontMaster* heaviest = nullptr;
    // Masters are looked up by normalised coordinates. The axis runs from 400, its default, to
    // 900, so weight 900 becomes (900 - 400) / (900 - 400) = 1.0.
    ASSERT_TRUE(font.Font().FontMasters()->FindByTuple(TVarTuple{1.0}, heaviest));
    const TOTGPOSAnchor* atMax = font.Set().Anchors()->FindAnchor(ligature, caret, false, 0, heaviest);
    ASSERT_NE(atMax, nullptr);
    // The oracle's value is text, so the coordinate is turned into text as well; this needs an
    // integer coordinate, as to_string would add decimals to a floating-point one. The source
    // fonts put the caret at 300 and 350, a delta of 50 at full weight.
    EXPECT_EQ(std::to_string(atMax->fXCoord), oracle[3]);
}

} // namespace
} // namespace QM_UNITY_ID
