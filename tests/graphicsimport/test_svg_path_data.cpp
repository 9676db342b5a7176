// Path data into contours: the grammar with implicit repetition, relative and smooth commands, quadratic
// segments and arcs, judged point by point on a table of cases and against fontTools' svgLib parser on
// 1,000 seeded random path strings (arcs by area and bounds, since the two cut arcs their own ways).

#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/svg_converter.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

struct TPt {
    double X;
    double Y;
    bool On = true;
};

std::vector<std::vector<TPt>> ContoursOf(std::string_view aPathData) {
    TSVGConverter converter;
    converter.ParsePathData(aPathData);
    std::vector<std::vector<TPt>> contours;
    for (const TContour* contour : converter.Contours()) {
        std::vector<TPt>& points = contours.emplace_back();
        for (const TTrueTypePoint* point : *contour) {
            points.push_back({point->Coordinate.X, point->Coordinate.Y, point->OnCurve});
        }
    }
    return contours;
}

std::string Describe(const std::vector<std::vector<TPt>>& aContours) {
    std::ostringstream s;
    for (const auto& contour : aContours) {
        s << "[";
        for (const TPt& p : contour) {
            s << " (" << p.X << "," << p.Y << (p.On ? "" : " off") << ")";
        }
        s << " ]";
    }
    return s.str();
}

void ExpectContours(std::string_view aPathData, const std::vector<std::vector<TPt>>& aExpected,
                    double aTolerance = 1e-9) {
    const auto contours = ContoursOf(aPathData);
    ASSERT_EQ(contours.size(), aExpected.size()) << aPathData << ": " << Describe(contours);
    for (size_t c = 0; c < contours.size(); ++c) {
        ASSERT_EQ(contours[c].size(), aExpected[c].size()) << aPathData << ": " << Describe(contours);
        for (size_t i = 0; i < contours[c].size(); ++i) {
            EXPECT_NEAR(contours[c][i].X, aExpected[c][i].X, aTolerance) << aPathData << " point " << i;
            EXPECT_NEAR(contours[c][i].Y, aExpected[c][i].Y, aTolerance) << aPathData << " point " << i;
            EXPECT_EQ(contours[c][i].On, aExpected[c][i].On) << aPathData << " point " << i;
        }
    }
}

TEST(SVGPathData, CommandsRepeatAndReflect) {
    ExpectContours("M 0 0 10 0 10 10 z", {{{0, 0}, {10, 0}, {10, 10}}});
    ExpectContours("m 10 10 5 0 0 5", {{{10, 10}, {15, 10}, {15, 15}}});
    ExpectContours("M0,0L10-5", {{{0, 0}, {10, -5}}});
    ExpectContours("M1 0.5.5.5", {{{1, 0.5}, {0.5, 0.5}}});
    ExpectContours("M+1E1,-2e-1 l+1-1", {{{10, -0.2}, {11, -1.2}}});
    ExpectContours("M0 0 H10,20 V5 h-5 v-5", {{{0, 0}, {10, 0}, {20, 0}, {20, 5}, {15, 5}, {15, 0}}});
    ExpectContours(
        "M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0",
        {{{0, 0}, {0, 10, false}, {10, 10, false}, {10, 0}, {10, -10, false}, {20, -10, false}, {20, 0}}});
    ExpectContours(
        "M 0 0 S 10 10 20 0 30 -10 40 0",
        {{{0, 0}, {0, 0, false}, {10, 10, false}, {20, 0}, {30, -10, false}, {30, -10, false}, {40, 0}}});
    // T reflects the control point (10, 10) about (20, 0): the cubic of the quadratic through (30, -10).
    ExpectContours("M 0 0 Q 10 10 20 0 T 40 0", {{{0, 0},
                                                  {20.0 / 3, 20.0 / 3, false},
                                                  {40.0 / 3, 20.0 / 3, false},
                                                  {20, 0},
                                                  {80.0 / 3, -20.0 / 3, false},
                                                  {100.0 / 3, -20.0 / 3, false},
                                                  {40, 0}}});
    ExpectContours("M0 0 L10 0 L10 10 L0 0 Z m 5 5 l 1 0", {{{0, 0}, {10, 0}, {10, 10}}, {{5, 5}, {6, 5}}});
    // Drawing on after a close path starts a new contour at the closed one's start.
    ExpectContours("M1 1 L10 1 L10 10 z L 20 20", {{{1, 1}, {10, 1}, {10, 10}}, {{1, 1}, {20, 20}}});
    // Path data that starts with a number, or holds anything else, draws nothing from there on.
    ExpectContours("10 10 L 20 20", {});
    ExpectContours("M1 1 L2 2 # L3 3", {{{1, 1}, {2, 2}}});
    // The closing point of an open path equal to its start is dropped, at most twice.
    ExpectContours("M0 0 L5 0 L5 5 L0 0 L0 0 L0 0", {{{0, 0}, {5, 0}, {5, 5}, {0, 0}}});
    ExpectContours("L 3 4 l 1 1", {{{3, 4}, {4, 5}}});
}

TEST(SVGPathData, ArcsBecomeQuarterTurnCubics) {
    // A half ellipse of two quarter segments; y grows downwards in SVG, so sweep 1 passes y = -10.
    const auto half = ContoursOf("M 0 0 A 10 10 0 0 1 20 0");
    ASSERT_EQ(half.size(), 1u);
    ASSERT_EQ(half[0].size(), 7u);
    EXPECT_NEAR(half[0][3].X, 10, 1e-4);
    EXPECT_NEAR(half[0][3].Y, -10, 1e-4);
    EXPECT_NEAR(half[0][6].X, 20, 1e-4);
    EXPECT_NEAR(half[0][6].Y, 0, 1e-4);
    EXPECT_NEAR(half[0][1].X, 0, 1e-4);
    EXPECT_NEAR(half[0][1].Y, -10 * 4.0 / 3 * std::tan(std::acos(-1.0) / 8), 1e-4);
    // The same start and end point draws nothing; a zero radius draws a line; a negative one counts
    // as positive; radii too small for the distance are scaled up, so the arc is a half circle again.
    ExpectContours("M 5 5 A 10 10 0 0 1 5 5", {{{5, 5}}});
    ExpectContours("M 0 0 A 0 10 0 0 1 20 0", {{{0, 0}, {20, 0}}});
    EXPECT_EQ(ContoursOf("M 0 0 A 10 -10 0 0 1 20 0")[0].size(), 7u);
    const auto scaled = ContoursOf("M 0 0 A 1 1 0 0 0 20 0");
    ASSERT_EQ(scaled[0].size(), 7u);
    EXPECT_NEAR(scaled[0][3].Y, 10, 1e-4);
    // Packed flags are single characters: flags 0 and 1, then the end point (10, 10).
    const auto packed = ContoursOf("M0 0 a10 10 0 0110 10");
    ASSERT_EQ(packed[0].size(), 4u);
    EXPECT_NEAR(packed[0][3].X, 10, 1e-4);
    EXPECT_NEAR(packed[0][3].Y, 10, 1e-4);
    // An arc ends exactly at its end point, so relative commands behind it do not drift.
    const auto relative = ContoursOf("M0 0 A24 9 59 1 1 -14 14.366 l1 0");
    EXPECT_EQ(relative[0].back().X, -13);
    EXPECT_EQ(relative[0].back().Y, 14.366);
    // A large arc of three quarters takes three segments.
    EXPECT_EQ(ContoursOf("M10 0 A10 10 0 1 1 0 -10")[0].size(), 10u);
}

// ---------------------------------------------------------------------------------------------------
// Against fontTools

// The random numbers are drawn from the engine's raw output, the same on every standard library.
class TPathGenerator {
public:
    explicit TPathGenerator(uint32_t aSeed) : fRandom(aSeed) {}

    uint32_t Below(uint32_t n) { return fRandom() % n; }

    // A number of about -aRange/2 .. aRange/2 (0 .. aRange when positive, never zero).
    std::string Number(bool aPositive = false, int aRange = 200) {
        const int whole = int(Below(uint32_t(aRange))) - (aPositive ? 0 : aRange / 2);
        const uint32_t style = Below(10);
        char text[64];
        if (style < 4) {
            std::snprintf(text, sizeof text, "%d", aPositive ? whole + 1 : whole);
        } else if (style < 8) {
            std::snprintf(text, sizeof text, "%d.%03u", whole, Below(1000) + 1);
        } else if (style < 9) {
            std::snprintf(text, sizeof text, "%d.%de%d", whole / 10, int(Below(9) + 1), 1);
        } else {
            std::snprintf(text, sizeof text, "%s%d", whole >= 0 ? "+" : "", aPositive ? whole + 1 : whole);
        }
        std::string s = text;
        // ".5" for "0.5" now and then, and "-.5" for "-0.5".
        if (Below(3) == 0 && s.starts_with("0.")) {
            s.erase(0, 1);
        } else if (Below(3) == 0 && s.starts_with("-0.")) {
            s.erase(1, 1);
        }
        return s;
    }

    // A separator before aNext that the reader must find: a blank, a comma, both, or none where the next
    // number cannot run on into the previous one.
    std::string Separator(const std::string& aPrevious, const std::string& aNext) {
        const uint32_t style = Below(5);
        const bool prevHasPoint = aPrevious.find('.') != std::string::npos;
        const bool prevHasExponent = aPrevious.find_first_of("eE") != std::string::npos;
        const bool canPack =
            aNext[0] == '-' || aNext[0] == '+' || (aNext[0] == '.' && prevHasPoint && !prevHasExponent);
        if (style == 0 && canPack) {
            return "";
        }
        return style == 1 ? "," : style == 2 ? " , " : style == 3 ? ", " : " ";
    }

    void Append(std::string& aPath, const std::vector<std::string>& aNumbers) {
        std::string previous;
        for (const std::string& number : aNumbers) {
            if (previous.empty()) {
                aPath += Below(2) == 0 ? "" : " ";
            } else {
                aPath += Separator(previous, number);
            }
            aPath += number;
            previous = number;
        }
    }

    std::string Path(bool& aHasArc) {
        static constexpr char kCommands[] = "LlHhVvCcSsQqTtaaLlCcQq";
        std::string path;
        aHasArc = false;
        const int subpaths = int(Below(3)) + 1;
        for (int s = 0; s < subpaths; ++s) {
            path += Below(2) == 0 ? "M" : "m";
            Append(path, {Number(), Number()});
            const int segments = int(Below(8)) + 1;
            for (int i = 0; i < segments; ++i) {
                const char command = kCommands[Below(sizeof kCommands - 1)];
                path += Below(3) == 0 ? " " : "";
                path += command;
                // Now and then a second segment of the same command without its letter.
                const int repeats = Below(4) == 0 ? 2 : 1;
                for (int r = 0; r < repeats; ++r) {
                    if (r > 0) {
                        path += " ";
                    }
                    AppendOperands(path, command, aHasArc);
                }
            }
            if (Below(2) == 0) {
                path += Below(2) == 0 ? "z" : " Z";
            }
            path += Below(2) == 0 ? " " : "";
        }
        return path;
    }

private:
    void AppendOperands(std::string& aPath, char aCommand, bool& aHasArc) {
        switch (aCommand) {
        case 'H':
        case 'h':
        case 'V':
        case 'v':
            Append(aPath, {Number()});
            break;
        case 'C':
        case 'c':
            Append(aPath, {Number(), Number(), Number(), Number(), Number(), Number()});
            break;
        case 'S':
        case 's':
        case 'Q':
        case 'q':
            Append(aPath, {Number(), Number(), Number(), Number()});
            break;
        case 'A':
        case 'a': {
            // Radii and end points stay small: the two readers cut arcs into cubics their own ways, which
            // differ by up to 2.7e-4 of the radius.
            aHasArc = true;
            Append(aPath, {Number(true, 24), Number(true, 24), Number()});
            // Flags apart or packed, the end point right behind them or apart.
            const std::string flags = std::string(1, char('0' + Below(2))) + (Below(2) == 0 ? " " : "") +
                                      std::string(1, char('0' + Below(2)));
            aPath += " " + flags + (Below(2) == 0 ? " " : "");
            Append(aPath, {Number(false, 40), Number(false, 40)});
            break;
        }
        default:
            Append(aPath, {Number(), Number()});
            break;
        }
    }

    std::mt19937 fRandom;
};

// Each path as fontTools reads it: per contour its points (quadratics as their cubics, the closing
// point equal to the start dropped), area (AreaPen), gross area and bounds (BoundsPen); then the same of
// our contours measured by the same pens. Input lines "P path", "O x y on ..." (one per contour of
// ours), "E".
constexpr const char* kPathDataOracle = R"PY(
import sys
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.svgLib.path import parse_path

def contours_of(pen):
    contours, current, start = [], None, None
    for op, args in pen.value:
        if op == 'moveTo':
            current = [(args[0][0], args[0][1], 1)]
            contours.append(current)
        elif op == 'lineTo':
            current.append((args[0][0], args[0][1], 1))
        elif op == 'curveTo':
            current += [(args[0][0], args[0][1], 0), (args[1][0], args[1][1], 0), (args[2][0], args[2][1], 1)]
        elif op == 'qCurveTo':
            s = current[-1]
            c, e = args
            current += [((2 * c[0] + s[0]) / 3, (2 * c[1] + s[1]) / 3, 0),
                        ((2 * c[0] + e[0]) / 3, (2 * c[1] + e[1]) / 3, 0), (e[0], e[1], 1)]
        elif op == 'closePath':
            if len(current) > 1 and current[-1][2] and current[-1][:2] == current[0][:2]:
                current.pop()
    return contours

def measure(points):
    area, bounds = AreaPen(), BoundsPen(None)
    for pen in (area, bounds):
        pen.moveTo(points[0][:2])
        i = 1
        while i < len(points):
            if points[i][2]:
                pen.lineTo(points[i][:2])
                i += 1
            else:
                pen.curveTo(points[i][:2], points[i + 1][:2], points[i + 2][:2])
                i += 3
        pen.closePath()
    b = bounds.bounds or (points[0][0], points[0][1], points[0][0], points[0][1])
    return [area.value, gross_area(points)] + list(b)

# The areas of the fan of pieces between the start point and each segment, summed without their signs:
# the net area for a contour that does not cross itself, more for one that does.
def gross_area(points):
    total, i, last = 0.0, 1, points[0][:2]
    closed = points + [points[0]]
    while i < len(closed):
        pen = AreaPen()
        pen.moveTo(points[0][:2])
        pen.lineTo(last)
        if closed[i][2]:
            pen.lineTo(closed[i][:2])
            last, i = closed[i][:2], i + 1
        else:
            pen.curveTo(closed[i][:2], closed[i + 1][:2], closed[i + 2][:2])
            last, i = closed[i + 2][:2], i + 3
        pen.closePath()
        total += abs(pen.value)
    return total

out = open(sys.argv[2], 'w')
ours = []
for line in open(sys.argv[1]):
    line = line.rstrip('\n')
    if line.startswith('P '):
        path, ours = line[2:], []
    elif line.startswith('O '):
        v = [float(x) for x in line[2:].split()]
        ours.append([(v[i], v[i + 1], int(v[i + 2])) for i in range(0, len(v), 3)])
    elif line == 'E':
        pen = RecordingPen()
        parse_path(path, pen)
        theirs = contours_of(pen)
        out.write('N %d\n' % len(theirs))
        for c in theirs:
            out.write('F ' + ' '.join(repr(x) for x in measure(c)) + ' ' +
                      ' '.join('%r %r %d' % p for p in c) + '\n')
        for c in ours:
            out.write('G ' + ' '.join(repr(x) for x in measure(c)) + '\n')
)PY";

TEST(SVGPathData, ThousandRandomPathsReadAsFontToolsReadsThem) {
    TPathGenerator generator(20261229);
    std::vector<std::string> paths;
    std::vector<bool> hasArc;
    std::vector<std::vector<std::vector<TPt>>> ours;
    std::vector<std::string> lines;
    // The table of hand-made cases first, then the random ones.
    const char* const table[] = {"M10 10 L20 20 30 10 Z M40 40 h10 v10 h-10 z",
                                 "M0,0 C1,2 3,4 5,6 S7,8 9,10 s1-1 2-2 Q1 1 2 0 T4 0 t2 2 q1 1 2 0",
                                 "m1.5.5.5.5l-1e1-1E1 +2+2", "M0 0 A 25 25 -30 0 1 50 -25 L 50 10 Z",
                                 "M100 100 a30 20 45 1 0 40 40 a10 10 0 0110 10"};
    for (const char* path : table) {
        paths.push_back(path);
        hasArc.push_back(std::string_view(path).find_first_of("Aa") != std::string_view::npos);
    }
    for (int i = 0; i < 1000; ++i) {
        bool arc = false;
        paths.push_back(generator.Path(arc));
        hasArc.push_back(arc);
    }
    for (const std::string& path : paths) {
        ours.push_back(ContoursOf(path));
        lines.push_back("P " + path);
        for (const auto& contour : ours.back()) {
            std::vector<double> values;
            for (const TPt& p : contour) {
                values.insert(values.end(), {p.X, p.Y, p.On ? 1.0 : 0.0});
            }
            lines.push_back(qm::testing::OracleLine("O", values));
        }
        lines.push_back("E");
    }
    const std::vector<std::string> output = qm::testing::RunPythonOracle(kPathDataOracle, lines);
    size_t at = 0;
    int arcs = 0;
    for (size_t p = 0; p < paths.size(); ++p) {
        SCOPED_TRACE(paths[p]);
        ASSERT_LT(at, output.size());
        ASSERT_EQ(output[at].substr(0, 2), "N ");
        const size_t count = std::stoul(output[at].substr(2));
        ++at;
        ASSERT_EQ(ours[p].size(), count) << Describe(ours[p]);
        std::vector<std::vector<double>> theirs;
        for (size_t c = 0; c < count; ++c) {
            theirs.push_back(qm::testing::OracleNumbers(output[at++].substr(2)));
        }
        arcs += hasArc[p] ? 1 : 0;
        for (size_t c = 0; c < count; ++c) {
            const std::vector<double> mine = qm::testing::OracleNumbers(output[at++].substr(2));
            const std::vector<double>& their = theirs[c];
            if (hasArc[p]) {
                // Area within 0.1 % (of the gross area, which is the area of a contour that does not
                // cross itself) and bounds within 0.01 of fontTools' own arcs.
                EXPECT_NEAR(mine[0], their[0], 0.001 * their[1] + 1e-6) << "contour " << c;
                for (int b = 2; b <= 5; ++b) {
                    EXPECT_NEAR(mine[b], their[b], 0.01) << "contour " << c << " bound " << b;
                }
                continue;
            }
            ASSERT_EQ(their.size(), 6 + 3 * ours[p][c].size())
                << "contour " << c << ": " << Describe(ours[p]);
            for (size_t i = 0; i < ours[p][c].size(); ++i) {
                EXPECT_NEAR(ours[p][c][i].X, their[6 + 3 * i], 1e-3) << "contour " << c << " point " << i;
                EXPECT_NEAR(ours[p][c][i].Y, their[7 + 3 * i], 1e-3) << "contour " << c << " point " << i;
                EXPECT_EQ(ours[p][c][i].On, their[8 + 3 * i] == 1) << "contour " << c << " point " << i;
            }
        }
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_EQ(at, output.size());
    EXPECT_GT(arcs, 200);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
