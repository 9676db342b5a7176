#pragma once
// Runs a Python oracle (fontTools and friends, under Debian's /usr/bin/python3). A missing interpreter, a
// missing module or a script that fails is a failure of the test that asked, with the script's stderr:
// an oracle that cannot judge never lets a test pass or skip.
//
// Every run also leaves a note naming the test in <test binary dir>/oracle-uses/, so that
// scripts/check-oracles-fail-hidden finds every test that relies on an oracle without a list to keep.

#include "support/whole_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>

namespace qm::testing {

// The word quoted for sh: single quotes, an embedded quote closed, escaped and reopened.
inline std::string ShellQuotedOracleWord(std::string_view word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

// Notes that the running test relies on an oracle: a file per test in oracle-uses/, holding the test
// binary and the test's full name (a slash in a parameterised name becomes '%' in the file's name).
inline void RecordOracleUse() {
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    std::string name;
    if (const ::testing::TestInfo* info = unit->current_test_info()) {
        name = std::string(info->test_suite_name()) + "." + info->name();
    } else if (const ::testing::TestSuite* suite = unit->current_test_suite()) {
        name = std::string(suite->name()) + ".*";
    } else {
        return;
    }
    std::string fileName = name;
    for (char& c : fileName) {
        if (c == '/') {
            c = '%';
        }
    }
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(QM_TEST_BINARY_DIR) / "oracle-uses";
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::ofstream(dir / fileName) << exe.string() << '\n' << name << '\n';
}

inline std::string ReadOracleFile(const std::filesystem::path& path) {
    return ReadWholeFile(path);
}

// What one run of the interpreter gave: its stdout and, when it failed, why (with its stderr).
struct TPythonRun {
    std::string Out;
    std::string Failure;
};

// Runs the interpreter on the script file with the arguments and the input on stdin, in the caller's
// environment (PYTHONPATH included). A non-zero exit, a signal or an interpreter that cannot start is
// a failure, reported in the result and not to the running test.
inline TPythonRun RunPythonFileUnchecked(const std::filesystem::path& script,
                                         const std::vector<std::string>& args, std::string_view input) {
    RecordOracleUse();
    TPythonRun run;
    std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "oracle_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        run.Failure = "mkdtemp failed for " + pattern;
        return run;
    }
    const std::filesystem::path dir(pattern);
    std::ofstream(dir / "stdin.txt", std::ios::binary) << input;
    std::string command = ShellQuotedOracleWord(QM_PYTHON) + " " + ShellQuotedOracleWord(script.string());
    for (const std::string& arg : args) {
        command += " " + ShellQuotedOracleWord(arg);
    }
    const std::string shown = command;
    command += " < " + ShellQuotedOracleWord((dir / "stdin.txt").string());
    command += " > " + ShellQuotedOracleWord((dir / "stdout.txt").string());
    command += " 2> " + ShellQuotedOracleWord((dir / "stderr.txt").string());
    const int status = std::system(command.c_str());
    run.Out = ReadOracleFile(dir / "stdout.txt");
    const std::string err = ReadOracleFile(dir / "stderr.txt");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (status == -1) {
        run.Failure = "the Python oracle could not be started: " + shown;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.Failure =
            "the Python oracle failed (wait status " + std::to_string(status) + "): " + shown + "\n" + err;
    }
    return run;
}

// The same with the script's text, written to a file of its own for the run.
inline TPythonRun RunPythonScriptUnchecked(std::string_view script, const std::vector<std::string>& args,
                                           std::string_view input) {
    std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "oracle_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        RecordOracleUse();
        return {{}, "mkdtemp failed for " + pattern};
    }
    const std::filesystem::path dir(pattern);
    std::ofstream(dir / "oracle.py", std::ios::binary) << script;
    TPythonRun run = RunPythonFileUnchecked(dir / "oracle.py", args, input);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return run;
}

// Runs the script file (see RunPythonFileUnchecked) and returns its stdout; a failed run fails the
// running test with the command and the script's stderr.
inline std::string RunPythonFile(const std::filesystem::path& script,
                                 const std::vector<std::string>& args = {}, std::string_view input = {}) {
    TPythonRun run = RunPythonFileUnchecked(script, args, input);
    if (!run.Failure.empty()) {
        ADD_FAILURE() << run.Failure;
    }
    return std::move(run.Out);
}

// Runs the script's text and returns its stdout; a failed run fails the running test.
inline std::string RunPythonScript(std::string_view script, const std::vector<std::string>& args = {},
                                   std::string_view input = {}) {
    TPythonRun run = RunPythonScriptUnchecked(script, args, input);
    if (!run.Failure.empty()) {
        ADD_FAILURE() << run.Failure;
    }
    return std::move(run.Out);
}

// The lines of an oracle's output, without their line ends.
inline std::vector<std::string> OracleOutputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Runs the script over the input lines and returns its output lines, without failing the running
// test: the script gets two arguments, the input file and the output file it writes.
inline TPythonRun RunPythonOracleUnchecked(const char* script, const std::vector<std::string>& lines) {
    std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "oracle_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        RecordOracleUse();
        return {{}, "mkdtemp failed for " + pattern};
    }
    const std::filesystem::path dir(pattern);
    {
        std::ofstream in(dir / "in.txt");
        for (const std::string& line : lines) {
            in << line << '\n';
        }
    }
    TPythonRun run =
        RunPythonScriptUnchecked(script, {(dir / "in.txt").string(), (dir / "out.txt").string()}, {});
    run.Out = ReadOracleFile(dir / "out.txt");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return run;
}

// Runs the script over the input lines and returns its output lines; a failed run fails the test.
inline std::vector<std::string> RunPythonOracle(const char* script, const std::vector<std::string>& lines) {
    const TPythonRun run = RunPythonOracleUnchecked(script, lines);
    if (!run.Failure.empty()) {
        ADD_FAILURE() << run.Failure;
    }
    return OracleOutputLines(run.Out);
}

// An oracle run once per test binary over fixed input lines, for several tests that judge by the same
// output. Every test that asks for the lines is an oracle test: it is recorded as one, and it fails
// when the one run failed, whichever test made it.
class TCachedPythonOracle {
public:
    TCachedPythonOracle(const char* script, std::vector<std::string> lines)
        : fScript(script), fInput(std::move(lines)) {}

    const std::vector<std::string>& Lines() {
        RecordOracleUse();
        if (!fRan) {
            fRan = true;
            const TPythonRun run = RunPythonOracleUnchecked(fScript, fInput);
            fFailure = run.Failure;
            fOutput = OracleOutputLines(run.Out);
        }
        if (!fFailure.empty()) {
            ADD_FAILURE() << fFailure;
        }
        return fOutput;
    }

private:
    const char* fScript;
    std::vector<std::string> fInput;
    bool fRan = false;
    std::string fFailure;
    std::vector<std::string> fOutput;
};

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
