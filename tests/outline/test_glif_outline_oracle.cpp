// The GLIF outline text of paths against fontTools: glifLib reads our lines into the points of each
// contour, with the point types glifLib itself writes for the same contours drawn through a
// SegmentToPointPen (tests/oracles/glif_outline.py). Contours built here cover each kind of start and
// end; the outlines of a real TrueType and a real CFF font cover what fonts hold.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"
#include "support/test_contours.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::Pt;

namespace QM_UNITY_ID {
namespace {

// Compares what a Python script reads from the exported outline lines with what it works out from
// the contours' own points. AddGlyphInput writes each glyph as a text block, JudgeGlif sends all
// blocks to the script in one run and splits its answer into verdicts, and the tests compare the
// two halves of each verdict. Hand-built cases are matched to verdicts by position, so the script
// has to answer one line per block in input order.
const std::string kGlifOracle = std::string(QM_TEST_DATA) + "/../oracles/glif_outline.py";

// The oracle's input for one glyph of paths: the contours' points and our lines for them.
void AddGlyphInput(std::ostringstream& aInput, const std::string& aName,
                   const std::vector<const TOutlinePath*>& aPaths) {
    // A block is a glyph line, a contour line per path, then the exported lines and end. A closed
    // quadratic contour of (0, 0) on and (0, 100) off the curve gives "contour q 1 0,0,1 0,100,0".
    aInput << "glyph " << aName << '\n';
    TStringList lines;
    for (const TOutlinePath* path : aPaths) {
        const TContour& contour = path->Contour();
        aInput << "contour " << (contour.BezierCurve() == TBezierCurve::bcCubicCFF ? 'c' : 'q') << ' '
               << (contour.Closed() ? 1 : 0);
        for (int32_t i = 0; i < contour.Count(); ++i) {
            const TTrueTypePoint& point = *contour.Items(i);
            const TPoint rounded = point.Coordinate.AsPoint();
            aInput << ' ' << rounded.X << ',' << rounded.Y << ',' << (point.OnCurve ? 1 : 0);
        }
        aInput << '\n';
        path->ExportToUFO(lines);
    }
    for (int32_t i = 0; i < lines.Count(); ++i) {
        aInput << "glif " << Utf16ToUtf8(lines[i]) << '\n';
    }
    aInput << "end\n";
}

// One line of the script's answer: ours comes from reading the exported lines, theirs from the
// contour's points, and a correct export makes them equal.
struct TGlifVerdict {
    std::string name;
    std::string ours;
    std::string theirs;
};

std::vector<TGlifVerdict> JudgeGlif(const std::string& aInput) {
    std::vector<TGlifVerdict> verdicts;
    for (const std::string& line :
         qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kGlifOracle, {}, aInput))) {
        const size_t tab1 = line.find('\t');
        const size_t tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) {
            // A malformed line fails the test without ending it. It is left out of the result, so
            // a line that stood for a verdict also leaves the callers' size checks one short.
            ADD_FAILURE() << "unexpected oracle line: " << line;
            continue;
        }
        // With tabs at 1 and 3 the middle field is substr(2, 1). A field may be empty, as for a
        // contour that yields no points.
        verdicts.push_back(
            {line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
    }
    return verdicts;
}

struct TGlifContourCase {
    const char* name;
    TBezierCurve curve;
    bool closed;
    std::vector<Pt> points;
};

} // namespace

TEST(GlifOutlineOracle, ContoursReadBackAsFontToolsWritesThem) {
    constexpr auto Q = TBezierCurve::bcQuadraticTTF;
    constexpr auto C = TBezierCurve::bcCubicCFF;
    // The checks at the end address cases 11, 13 and 14 by position, so a new case belongs after
    // those.
    const std::vector<TGlifContourCase> cases = {
        {"closed-quadratic", Q, true, {{0, 0, true}, {0, 100, false}, {100, 100, true}}},
        {"closed-quadratic-implied-points",
         Q,
         true,
         {{0, 0, true}, {0, 100, false}, {100, 200, false}, {200, 100, false}, {200, 0, true}}},
        {"closed-quadratic-starting-off-curve",
         Q,
         true,
         {{0, 100, false}, {100, 100, true}, {100, 0, true}, {0, 0, true}}},
        {"closed-quadratic-off-curve-only",
         Q,
         true,
         {{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}}},
        {"closed-cubic", C, true, {{0, 0, true}, {0, 50, false}, {50, 100, false}, {100, 100, true}}},
        {"closed-cubic-starting-off-curve",
         C,
         true,
         {{40, 60, false}, {50, 100, false}, {0, 0, true}, {10, 50, true}}},
        {"closed-lines", Q, true, {{10, 10, true}, {-20, 30, true}, {40, -50, true}}},
        {"closed-single-point", Q, true, {{7, 8, true}}},
        {"open-cubic", C, false, {{0, 0, true}, {10, 50, false}, {40, 60, false}, {50, 100, true}}},
        {"open-lines", Q, false, {{0, 0, true}, {50, 50, true}, {100, 0, true}}},
        {"open-single-point", Q, false, {{3, 4, true}}},
        {"open-quadratic-starting-off-curve", Q, false, {{0, 0, false}, {50, 50, true}, {100, 0, true}}},
        {"open-cubic-ending-off-curve",
         C,
         false,
         {{0, 0, true}, {10, 50, false}, {40, 60, false}, {50, 100, true}, {60, 90, false}}},
        {"open-quadratic-off-curve-at-both-ends",
         Q,
         false,
         {{-5, -5, false}, {0, 0, false}, {50, 50, true}, {80, 90, false}, {100, 0, true}, {120, 10, false}}},
        {"open-off-curve-only", Q, false, {{0, 0, false}, {50, 50, false}}},
    };
    std::ostringstream input;
    std::vector<std::unique_ptr<TOutlinePath>> paths;
    for (const TGlifContourCase& test : cases) {
        paths.push_back(
            std::make_unique<TOutlinePath>(nullptr, qm::testing::Make(test.curve, test.points, test.closed)));
        AddGlyphInput(input, test.name, {paths.back().get()});
    }
    // The collector outlives the test, so warnings the unusual contours may have raised are
    // dropped before other tests can see them.
    TWarningCollector::Clear();
    const std::vector<TGlifVerdict> verdicts = JudgeGlif(input.str());
    TWarningCollector::Clear();
    // This has to be an ASSERT: the lines below index verdicts by case number and would read past
    // the end of a shorter list.
    ASSERT_EQ(verdicts.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(verdicts[i].name, cases[i].name);
        EXPECT_EQ(verdicts[i].ours, verdicts[i].theirs) << cases[i].name;
    }
    // An open contour starts with its first on-curve point, as a "move".
    EXPECT_EQ(verdicts[11].ours, "50 50 move;100 0 line");
    // Of the six points, the two before the first on-curve point and the one after the last are
    // dropped. The off-curve point between stays and makes the closing point a qcurve.
    EXPECT_EQ(verdicts[13].ours, "50 50 move;80 90 offcurve;100 0 qcurve");
    EXPECT_EQ(verdicts[14].ours, "");
}

namespace {

// Each form of contour of the font once (curve kind, closed or open, the on-curve flags in order): the
// point types depend on nothing else, and the coordinates pass through as they are.
void ExpectFontContoursReadBackAsFontToolsWritesThem(const char* fontPath) {
    {
        const qm::testing::TFontOutlineFixture fixture = qm::testing::LoadFontOutlineFixture(fontPath);
        ASSERT_NE(fixture.font, nullptr) << fontPath;
        std::ostringstream input;
        std::set<std::string> forms;
        int32_t contours = 0;
        for (int32_t g = 0; g < fixture.font->Count(); ++g) {
            TGlyphContainer* glyph = fixture.font->Items(g);
            TOutlineElements& elements = glyph->MainOutline()->Elements();
            for (int32_t e = 0; e < elements.Count(); ++e) {
                const TOutlinePath* path = elements.Elements(e)->AsPath();
                // Elements that are not paths are passed over, but e still counts them, so the
                // number in a verdict's name is the element's index.
                if (path == nullptr) {
                    continue;
                }
                ++contours;
                const TContour& contour = path->Contour();
                // The key for a closed quadratic contour of an on-curve, an off-curve and an
                // on-curve point is "q1101".
                std::string form = contour.BezierCurve() == TBezierCurve::bcCubicCFF ? "c" : "q";
                form += contour.Closed() ? '1' : '0';
                for (int32_t i = 0; i < contour.Count(); ++i) {
                    form += contour.Items(i)->OnCurve ? '1' : '0';
                }
                // insert reports true for a form not met before, so there are as many blocks as
                // forms, which the size check below relies on.
                if (forms.insert(form).second) {
                    AddGlyphInput(input, Utf16ToUtf8(glyph->fName) + "#" + std::to_string(e), {path});
                }
            }
        }
        const std::vector<TGlifVerdict> verdicts = JudgeGlif(input.str());
        ASSERT_EQ(verdicts.size(), forms.size()) << fontPath;
        int32_t differing = 0;
        for (const TGlifVerdict& verdict : verdicts) {
            // The count rises only when the strings differ, as && skips the increment otherwise.
            // With eight differences five are printed and the check below still reports 8.
            if (verdict.ours != verdict.theirs && ++differing <= 5) {
                ADD_FAILURE() << fontPath << " contour " << verdict.name << ":\n  ours   " << verdict.ours
                              << "\n  theirs " << verdict.theirs;
            }
        }
        EXPECT_EQ(differing, 0) << fontPath;
        // This counts every path, repeated forms included, so a font that loads with few outlines
        // does not pass unnoticed.
        EXPECT_GT(contours, 200) << fontPath;
    }
}

} // namespace

TEST(GlifOutlineOracle, TrueTypeFontContoursReadBackAsFontToolsWritesThem) {
    ExpectFontContoursReadBackAsFontToolsWritesThem(
        "/usr/share/fonts/truetype/noto/NotoSansGeorgian-Regular.ttf");
}

// A CFF font supplies cubic contours, with off-curve points in pairs between on-curve ones.
TEST(GlifOutlineOracle, CffFontContoursReadBackAsFontToolsWritesThem) {
    ExpectFontContoursReadBackAsFontToolsWritesThem(qm::testing::kCantarellPath);
}

} // namespace QM_UNITY_ID
