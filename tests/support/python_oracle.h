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

} // namespace qm::testing
