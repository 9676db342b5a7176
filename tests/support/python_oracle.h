#pragma once
// Runs a Python oracle (fontTools and friends, under Debian's /usr/bin/python3) over lines of input.
// The script gets three arguments: the input file, the output file, and nothing else it may rely on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace qm::testing {

// Runs the script over the input lines in a fresh folder and returns its output lines.
inline std::vector<std::string> RunPythonOracle(const char* script, const std::vector<std::string>& lines) {
    std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "oracle_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return {};
    }
    const std::filesystem::path dir(pattern);
    std::ofstream(dir / "oracle.py") << script;
    {
        std::ofstream in(dir / "in.txt");
        for (const std::string& line : lines) {
            in << line << '\n';
        }
    }
    std::string command = "'";
    command.append(QM_PYTHON).append("' '").append((dir / "oracle.py").string()).append("' '");
    command.append((dir / "in.txt").string()).append("' '").append((dir / "out.txt").string()).append("'");
    const int rc = std::system(command.c_str());
    std::vector<std::string> out;
    std::ifstream result(dir / "out.txt");
    for (std::string line; std::getline(result, line);) {
        out.push_back(line);
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(rc, 0) << command;
    return out;
}

// A line "kind v1 v2 ..." with every value at full precision.
inline std::string OracleLine(const char* kind, const std::vector<double>& values) {
    std::ostringstream s;
    s.precision(17);
    s << kind;
    for (double v : values) {
        s << ' ' << v;
    }
    return s.str();
}

// The numbers of a line of the oracle's output.
inline std::vector<double> OracleNumbers(const std::string& line) {
    std::istringstream s(line);
    std::vector<double> values;
    for (double v; s >> v;) {
        values.push_back(v);
    }
    return values;
}

// fontTools' signed area (AreaPen; negative for clockwise with y up) of each input line
// "q|c x y on x y on ...": a closed contour of quadratic (q) or cubic (c) pieces, drawn through a point
// pen so that implied on-curve points are fontTools' own reading. One number per line.
inline constexpr const char* kContourAreaOracle = R"PY(
import sys
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.pointPen import PointToSegmentPen
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]):
    f = line.split()
    kind, v = f[0], [float(x) for x in f[1:]]
    pts = [(v[i], v[i + 1], v[i + 2] > 0.5) for i in range(0, len(v), 3)]
    pen = AreaPen()
    pp = PointToSegmentPen(pen)
    pp.beginPath()
    for i, (x, y, on) in enumerate(pts):
        t = None
        if on:
            t = 'line' if pts[i - 1][2] else ('qcurve' if kind == 'q' else 'curve')
        pp.addPoint((x, y), t)
    pp.endPath()
    out.write('%.17g\n' % pen.value)
)PY";

// fontTools' two halves of a curve at t, for each input line "q x0 y0 x1 y1 x2 y2 t" or
// "c x0 y0 x1 y1 x2 y2 x3 y3 t": the points of both halves as "x y" pairs, the shared point once.
inline constexpr const char* kSplitCurveOracle = R"PY(
import sys
from fontTools.misc.bezierTools import splitQuadraticAtT, splitCubicAtT
out = []
for line in open(sys.argv[1]):
    f = line.split()
    v = [float(x) for x in f[1:]]
    if f[0] == "q":
        a, b = splitQuadraticAtT((v[0], v[1]), (v[2], v[3]), (v[4], v[5]), v[6])
    else:
        a, b = splitCubicAtT((v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7]), v[8])
    pts = list(a) + list(b[1:])
    out.append(" ".join("%r %r" % (p[0], p[1]) for p in pts))
with open(sys.argv[2], "w") as o:
    o.write("\n".join(out) + "\n")
)PY";

} // namespace qm::testing
