// The glyph outline against fontTools over real fonts: every composite decomposed (ConvertToSimple)
// gives the points of Glyph.getCoordinates, and its counts those of getCompositeMaxpValues; every glyph's
// ink box is fontTools' BoundsPen, its point box ControlBoundsPen, and its box with the italic slant
// undone BoundsPen behind a TransformPen with the font's italic angle (DejaVuSans-Oblique: -11 degrees).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/outline_base.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The ink boxes count only contours that draw something: the outline's ink box leaves out contours of
// fewer than 2 points (DejaVu Sans keeps lone anchor points as contours, "u" one at y = 1147), its box
// with the slant undone those of fewer than 3. fontTools' glyph set would also move every TrueType glyph
// so that its xMin becomes the hmtx left side bearing, which is not the outline's geometry (DejaVu Sans
// Oblique's "lcommaaccent" has xMin 40, lsb 41): TrueType glyphs are drawn from their glyf records as
// stored.
constexpr const char* kOutlineBoxesAndCompositesOracle = R"PY(
import sys, math
from fontTools.ttLib import TTFont
from fontTools.pens.basePen import AbstractPen
from fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen
from fontTools.pens.transformPen import TransformPen

class RawGlyph:
    def __init__(self, glyf, name):
        self.glyf, self.name = glyf, name
    def draw(self, pen):
        self.glyf[self.name].draw(pen, self.glyf, 0)

class DrawnContoursPen(AbstractPen):
    # Passes on the contours of at least min_points points; components are decomposed through itself.
    def __init__(self, out, glyphs, min_points):
        self.out, self.glyphs, self.min_points, self.calls = out, glyphs, min_points, []
    def moveTo(self, pt):
        self.calls = [('moveTo', (pt,))]
    def lineTo(self, pt):
        self.calls.append(('lineTo', (pt,)))
    def curveTo(self, *pts):
        self.calls.append(('curveTo', pts))
    def qCurveTo(self, *pts):
        self.calls.append(('qCurveTo', pts))
    def _end(self, how):
        points = sum(len([p for p in args if p is not None]) for _, args in self.calls)
        if self.calls and self.calls[0][0] == 'moveTo' and self.calls[-1][0] != 'moveTo':
            last = self.calls[-1][1][-1]
            if last is not None and last == self.calls[0][1][0]:
                points -= 1  # the closing point repeats the start
        if points >= self.min_points:
            for name, args in self.calls:
                getattr(self.out, name)(*args)
            getattr(self.out, how)()
        self.calls = []
    def closePath(self):
        self._end('closePath')
    def endPath(self):
        self._end('endPath')
    def addComponent(self, name, transformation):
        self.glyphs[name].draw(TransformPen(self, transformation))

out = open(sys.argv[2], 'w')
def box(b):
    return 'none' if b is None else ' '.join(repr(float(v)) for v in b)
for line in open(sys.argv[1]):
    path = line.strip()
    if not path:
        continue
    font = TTFont(path)
    glyf = font['glyf'] if 'glyf' in font else None
    glyphs = {n: RawGlyph(glyf, n) for n in font.getGlyphOrder()} if glyf is not None else font.getGlyphSet()
    # x' = x + tan(angle) * y undoes a slant by the (negative, for a right-leaning face) italic angle.
    slant = math.tan(math.radians(font['post'].italicAngle))
    out.write('font %s %r\n' % (path, float(font['post'].italicAngle)))
    for name in font.getGlyphOrder():
        ink = BoundsPen(None); glyphs[name].draw(DrawnContoursPen(ink, glyphs, 2))
        ctl = ControlBoundsPen(glyphs); glyphs[name].draw(ctl)
        rev = BoundsPen(None); glyphs[name].draw(DrawnContoursPen(TransformPen(rev, (1, 0, slant, 1, 0, 0)), glyphs, 3))
        out.write('I %s %s\nC %s %s\nS %s %s\n' % (name, box(ink.bounds), name, box(ctl.bounds), name, box(rev.bounds)))
        if glyf is not None and glyf[name].isComposite():
            g = glyf[name]
            m = g.getCompositeMaxpValues(glyf)
            coords, ends, flags = g.getCoordinates(glyf)
            out.write('M %s %d %d %d\n' % (name, m.nPoints, m.nContours, m.maxComponentDepth))
            out.write('E %s %s\n' % (name, ' '.join(str(e) for e in ends)))
            out.write('P %s %s\n' % (name, ' '.join('%r %r' % (float(x), float(y)) for x, y in coords)))
)PY";

// Each path becomes one run of the test below. The file name up to its first dot must differ
// between entries, because the instance name is made from it.
const std::vector<std::string> kOracleFonts = {
    qm::testing::kDejaVuSansPath,
    qm::testing::kDejaVuSansObliquePath,
    qm::testing::kNotoSansPath,
    qm::testing::kCantarellPath,
};

// One glyph's answers, gathered from several oracle lines. The three boxes are there for every
// glyph; the members after them are filled only for a composite and stay empty otherwise.
struct TOracleGlyph {
    // Kept as text because a pen that drew nothing has no numbers to give. The four numbers are
    // xMin yMin xMax yMax, so CompareBox matches Top with the smallest y and Bottom with the
    // largest.
    std::string Ink, Control, Slanted; // "none" or four numbers
    bool Composite = false;
    std::vector<double> Maxp; // points, contours, depth
    // Index of the last point of each contour, counted through the whole glyph: contours of 4 and
    // 3 points give 3 and 6.
    std::vector<double> Ends;
    // Point k sits at 2k and 2k + 1, numbered through all contours without a break.
    std::vector<double> Points; // x y x y ...
};

// Keyed by glyph name, so the map's size stands for the number of glyphs, which the test compares
// with the container's count.
struct TOracleFont {
    double ItalicAngle = 0;
    std::map<std::string, TOracleGlyph> Glyphs;
};

// fontTools' answers for one font; a failed run fails the running test.
TOracleFont RunOutlineOracle(const std::string& aPath) {
    TOracleFont font;
    for (const std::string& line : qm::testing::RunPythonOracle(kOutlineBoxesAndCompositesOracle, {aPath})) {
        std::istringstream s(line);
        std::string kind, name;
        // Every line starts with its kind and one word without blanks. On the "font" line that
        // word is the path, which is read past here so that the angle comes next.
        s >> kind >> name;
        if (kind == "font") {
            s >> font.ItalicAngle;
            continue;
        }
        // The remainder still starts with the separating blank. It has to go, or " none" would not
        // equal the "none" that CompareBox looks for.
        std::string rest;
        std::getline(s, rest);
        if (!rest.empty() && rest[0] == ' ') {
            rest.erase(0, 1);
        }
        // The first line of a glyph creates its record and the later kinds add to the same one, so
        // the order of the lines within a glyph does not matter.
        TOracleGlyph& g = font.Glyphs[name];
        if (kind == "I") {
            g.Ink = rest;
        } else if (kind == "C") {
            g.Control = rest;
        } else if (kind == "S") {
            g.Slanted = rest;
        } else if (kind == "M") {
            // The script writes an M line only for a composite, so its mere presence sets the
            // flag.
            g.Composite = true;
            g.Maxp = qm::testing::OracleNumbers(rest);
        } else if (kind == "E") {
            g.Ends = qm::testing::OracleNumbers(rest);
        } else if (kind == "P") {
            g.Points = qm::testing::OracleNumbers(rest);
        }
    }
    return font;
}

// Empty when the box agrees within aTolerance, else what differs.
std::string CompareBox(const std::string& aOracle, const TDoubleRect& aBox, double aTolerance) {
    if (aOracle == "none") {
        // No ink must give exactly the default rectangle; the tolerance plays no part here. Any
        // other box falls through to the message.
        if (aBox == TDoubleRect{}) {
            return {};
        }
    } else {
        const std::vector<double> v = qm::testing::OracleNumbers(aOracle);
        // The size is tested first, which keeps the four indexed reads in range. With a tolerance
        // of 0.01 an oracle xMin of 40 accepts a Left of 40.008 and refuses 40.02.
        if (v.size() == 4 && std::abs(v[0] - aBox.Left) <= aTolerance &&
            std::abs(v[1] - aBox.Top) <= aTolerance && std::abs(v[2] - aBox.Right) <= aTolerance &&
            std::abs(v[3] - aBox.Bottom) <= aTolerance) {
            return {};
        }
    }
    std::ostringstream s;
    // The default six digits would print 12345.67 as 12345.7 and hide a difference just above the
    // tolerance.
    s.precision(10);
    s << "fontTools " << aOracle << ", ours " << aBox.Left << ' ' << aBox.Top << ' ' << aBox.Right << ' '
      << aBox.Bottom;
    return s.str();
}

// Empty when the decomposition gives fontTools' contours and points, else what differs.
std::string CompareDecomposition(TOutlineBase& aOutline, const TOracleGlyph& aOracle) {
    TOutlineContours contours;
    aOutline.ConvertToSimple(contours);
    std::ostringstream s;
    // Comparing the contour counts first also keeps the later reads of Ends[c] in range.
    if (static_cast<size_t>(contours.Count()) != aOracle.Ends.size()) {
        s << contours.Count() << " contours, fontTools " << aOracle.Ends.size();
        return s.str();
    }
    // Runs on across contours and is never reset, since fontTools gives the points of a composite
    // as one flat list.
    size_t k = 0;
    for (int32_t c = 0; c < contours.Count(); ++c) {
        const TContour& contour = *contours.Items(c);
        for (int32_t i = 0; i < contour.Count(); ++i, ++k) {
            // Covers both reads below. With 3 oracle points, that is 6 numbers, k = 2 reads up to
            // index 5 and passes, while k = 3 would need index 7 and stops here.
            if (2 * k + 1 >= aOracle.Points.size()) {
                s << "more points than fontTools' " << aOracle.Points.size() / 2;
                return s.str();
            }
            const TCoordinatePoint p = contour.Items(i)->Coordinate;
            if (std::abs(p.X - aOracle.Points[2 * k]) > 1e-6 ||
                std::abs(p.Y - aOracle.Points[2 * k + 1]) > 1e-6) {
                s << "point " << k << " (" << p.X << ", " << p.Y << "), fontTools (" << aOracle.Points[2 * k]
                  << ", " << aOracle.Points[2 * k + 1] << ")";
                return s.str();
            }
        }
        // After the inner loop k is one past the contour's last point, hence k - 1. For contours
        // of 4 and 3 points k is 4 and then 7, giving the ends 3 and 6.
        if (static_cast<double>(k - 1) != aOracle.Ends[static_cast<size_t>(c)]) {
            s << "contour " << c << " ends at point " << k - 1 << ", fontTools "
              << aOracle.Ends[static_cast<size_t>(c)];
            return s.str();
        }
    }
    // The loop catches surplus points; this catches too few. When nothing differs the stream is
    // still empty, which is the sign of agreement.
    if (2 * k != aOracle.Points.size()) {
        s << k << " points, fontTools " << aOracle.Points.size() / 2;
    }
    return s.str();
}

// Collects the mismatches of one font and reports the first few with the total.
class TMismatches {
public:
    // An empty detail means agreement, so callers can pass the result of a comparison straight in
    // without testing it.
    void Add(const std::string& aGlyph, const char* aWhat, const std::string& aDetail) {
        if (aDetail.empty()) {
            return;
        }
        // The count goes up for every mismatch, but only the first 12 add text: 40 mismatches give
        // a Count of 40 and 12 lines, so one systematic error does not flood the log.
        if (fCount++ < 12) {
            fText << aGlyph << ' ' << aWhat << ": " << aDetail << '\n';
        }
    }
    int32_t Count() const { return fCount; }
    std::string Text() const { return fText.str(); }

private:
    int32_t fCount = 0;
    std::ostringstream fText;
};

class OutlineOracle : public ::testing::TestWithParam<std::string> {};

} // namespace

// Whole-font checks come first and mostly stop the test, because comparing glyph by glyph means
// nothing without them. Differences in single glyphs are collected instead, so one run shows how
// widely a font disagrees.
TEST_P(OutlineOracle, BoxesAndCompositesMatchFontTools) {
    const std::string path = GetParam();
    const TOracleFont oracleFont = RunOutlineOracle(path);
    const TOracleFont* oracle = &oracleFont;
    ASSERT_FALSE(oracle->Glyphs.empty()) << "the oracle gave nothing for " << path;
    qm::testing::TFontOutlineFixture fixture = qm::testing::LoadFontOutlineFixture(path);
    ASSERT_NE(fixture.font, nullptr);
    TFontContainer& font = *fixture.font;
    // The loop below only walks the container's glyphs. Equal counts are what reveal a glyph that
    // fontTools has and the container lacks.
    ASSERT_EQ(static_cast<size_t>(font.Count()), oracle->Glyphs.size());
    // The slanted boxes rest on this angle: at -11 degrees a point at y = 1000 moves by tan(-11°)
    // * 1000, about -194 units in x. A wrong angle would therefore show up again in most of those
    // comparisons.
    EXPECT_NEAR(font.ItalicAngle(nullptr), oracle->ItalicAngle, 1e-9);

    TMismatches mismatches;
    int32_t composites = 0;
    for (int32_t i = 0; i < font.Count(); ++i) {
        TGlyphContainer* glyph = font.Items(i);
        const std::string name = Utf16ToUtf8(glyph->fName);
        // A lookup that adds nothing: an unknown name is reported as a mismatch, and its outline
        // is then skipped because there is nothing to hold it against.
        auto it = oracle->Glyphs.find(name);
        if (it == oracle->Glyphs.end()) {
            mismatches.Add(name, "glyph", "not in fontTools' glyph order");
            continue;
        }
        const TOracleGlyph& expected = it->second;
        TOutlineBase& outline = *glyph->MainOutline();
        // The ink box follows the curve itself, the point box its control points too. A quadratic
        // from (0, 0) over (50, 100) to (100, 0) has its ink top at 50 and its point box top at
        // 100.
        mismatches.Add(name, "BoundingBoxInk", CompareBox(expected.Ink, outline.BoundingBoxInk(), 0.01));
        mismatches.Add(name, "BoundingBox", CompareBox(expected.Control, outline.BoundingBox(), 0.01));
        mismatches.Add(name, "BoundingBoxRevSlanted",
                       CompareBox(expected.Slanted, outline.BoundingBoxRevSlanted(), 0.01));
        // The oracle has counts, ends and points for composites only, so other glyphs are finished
        // after their three boxes.
        if (!expected.Composite) {
            continue;
        }
        ++composites;
        // The cached boxes of a composite are measured member contour by member contour; they must be
        // those of its decomposed copy, the on-curve box (which no pen gives) included.
        {
            TOutlineContours decomposed;
            outline.ConvertToSimple(decomposed);
            // The angle is handed over explicitly and must be the font's own, or the copy's
            // slant-free box would differ from the cached one for that reason alone.
            const TBoundingRects copy = decomposed.CalcBoundings(font.ItalicAngle(nullptr));
            const auto sameBox = [](const TDoubleRect& a, const TDoubleRect& b) -> std::string {
                // Far tighter than the 0.01 used against fontTools, as both boxes here come from
                // the same outline code and only rounding may separate them.
                const bool same = std::abs(a.Left - b.Left) <= 1e-9 && std::abs(a.Top - b.Top) <= 1e-9 &&
                                  std::abs(a.Right - b.Right) <= 1e-9 &&
                                  std::abs(a.Bottom - b.Bottom) <= 1e-9;
                if (same) {
                    return {};
                }
                std::ostringstream s;
                // 17 significant digits tell any two doubles apart, so even a difference near 1e-9
                // can be seen in the message.
                s.precision(17);
                s << "copy " << a.Left << ' ' << a.Top << ' ' << a.Right << ' ' << a.Bottom << ", cached "
                  << b.Left << ' ' << b.Top << ' ' << b.Right << ' ' << b.Bottom;
                return s.str();
            };
            mismatches.Add(name, "BoundingBoxOn of the copy",
                           sameBox(copy.BoundingBoxOn, outline.BoundingBoxOn()));
            mismatches.Add(name, "BoundingBoxInk of the copy",
                           sameBox(copy.BoundingBoxInk, outline.BoundingBoxInk()));
            mismatches.Add(name, "BoundingBox of the copy",
                           sameBox(copy.BoundingBoxPoint, outline.BoundingBox()));
            mismatches.Add(name, "BoundingBoxRevSlanted of the copy",
                           sameBox(copy.BoundingBoxRevSlanted, outline.BoundingBoxRevSlanted()));
        }
        // The order must be that of the M line: points, contours, depth. The values are small
        // whole numbers, which doubles hold exactly, so the vectors can be compared without a
        // tolerance.
        const std::vector<double> counts = {static_cast<double>(outline.NumberOfCompositePoints()),
                                            static_cast<double>(outline.NumberOfCompositeContours()),
                                            static_cast<double>(outline.NumberOfComponentDepth())};
        if (counts != expected.Maxp) {
            std::ostringstream s;
            // The three reads of Maxp rely on the Composite flag, which is set only together with
            // an M line, and the script writes three numbers there.
            s << "ours " << counts[0] << ' ' << counts[1] << ' ' << counts[2] << ", fontTools "
              << expected.Maxp[0] << ' ' << expected.Maxp[1] << ' ' << expected.Maxp[2];
            mismatches.Add(name, "composite counts", s.str());
        }
        mismatches.Add(name, "ConvertToSimple", CompareDecomposition(outline, expected));
    }
    EXPECT_EQ(mismatches.Count(), 0) << path << ":\n" << mismatches.Text();
    // Without this floor the test could pass with no composite compared at all, for instance if no
    // M line were recognised. Fonts with another extension are not held to it.
    if (path.find(".ttf") != std::string::npos) {
        EXPECT_GT(composites, 100) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, OutlineOracle, ::testing::ValuesIn(kOracleFonts),
                         [](const ::testing::TestParamInfo<std::string>& aInfo) {
                             // "/fonts/DejaVuSans-Oblique.ttf" is cut after the last slash and
                             // before the first dot, and ends as "DejaVuSans_Oblique". Without a
                             // slash rfind gives npos, and npos + 1 wraps to 0, which keeps the
                             // whole string.
                             std::string name = aInfo.param.substr(aInfo.param.rfind('/') + 1);
                             name = name.substr(0, name.find('.'));
                             for (char& c : name) {
                                 // GoogleTest accepts only letters, digits and underscores in
                                 // these names, so a font whose file name holds another character
                                 // needs its own replacement here.
                                 if (c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

} // namespace QM_UNITY_ID
