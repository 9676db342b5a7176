#pragma once
// feaLib's verdicts on feature-file sources, for the tests that judge the parser against it: each source
// is written to a file of a private folder, the script reads every file named on its command line and
// prints one line per file ("ok", "error LINE COLUMN" of its FeatureLibError, or another refusal).

#include "support/python_oracle.h"

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::testing {

inline std::vector<std::string> FeaLibVerdicts(const char* aScript,
                                               const std::vector<std::string>& aSources) {
    std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "fealib_verdicts_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder at " << pattern;
        return {};
    }
    const std::filesystem::path dir(pattern);
    std::vector<std::string> paths;
    for (size_t i = 0; i < aSources.size(); ++i) {
        paths.push_back((dir / ("case" + std::to_string(i) + ".fea")).string());
        std::ofstream(paths.back(), std::ios::binary) << aSources[i];
    }
    std::vector<std::string> verdicts = OracleOutputLines(RunPythonScript(aScript, paths));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return verdicts;
}

// "error LINE COLUMN " as the parser's first error starts when it blames feaLib's token; empty (with a
// test failure) for a verdict without a position.
inline std::string FeaLibErrorPrefix(const std::string& aVerdict) {
    int line = 0;
    int column = 0;
    if (std::sscanf(aVerdict.c_str(), "error %d %d", &line, &column) != 2) {
        ADD_FAILURE() << "feaLib gave no position: " << aVerdict;
        return {};
    }
    return "error " + std::to_string(line) + ":" + std::to_string(column) + " ";
}

} // namespace qm::testing
