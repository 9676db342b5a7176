#pragma once
// Fonts with a legacy kern table, made by fontTools (tests/data/gen/kern_fonts.py) into a folder of the
// test's: DejaVu Sans without its GPOS, and a small font whose kern table holds a given number of pairs
// (20,000 overflow the subtable's 16-bit length). Each font comes with its kern table's raw bytes beside
// it (the font's path + ".kern"). A failed run fails the test that asked and gives an empty path.

#include "support/python_oracle.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qm::testing {

inline std::filesystem::path KernFontsScript() {
    return std::filesystem::path(QM_TEST_DATA) / "gen" / "kern_fonts.py";
}

inline std::filesystem::path MakeKernFixtureFont(const std::filesystem::path& aFolder,
                                                 const std::vector<std::string>& aCommand,
                                                 const std::string& aFileName) {
    const std::filesystem::path out = aFolder / aFileName;
    std::vector<std::string> args = aCommand;
    args.push_back(out.string());
    const TPythonRun run = RunPythonFileUnchecked(KernFontsScript(), args, {});
    if (!run.Failure.empty()) {
        ADD_FAILURE() << run.Failure;
        return {};
    }
    return out;
}

// DejaVu Sans without GPOS, its kern table (2,727 pairs) the only kerning.
inline std::filesystem::path MakeDejaVuKernOnlyFont(const std::filesystem::path& aFolder) {
    return MakeKernFixtureFont(aFolder, {"dejavu"}, "DejaVuSans-kern-only.ttf");
}

// A TrueType font of glyphs .notdef, g1 .. gK (mapped from U+4E00) whose kern table holds aPairs pairs.
inline std::filesystem::path MakeKernPairsFont(const std::filesystem::path& aFolder, int aPairs) {
    return MakeKernFixtureFont(aFolder, {"pairs", std::to_string(aPairs)},
                               "KernPairs-" + std::to_string(aPairs) + ".ttf");
}

// fontTools' reading of the font's kern table: "glyphs N", then "p LEFT RIGHT VALUE" per pair of
// kernTables[0].kernTable in table order.
inline std::vector<std::string> FontToolsKernPairs(const std::filesystem::path& aFont) {
    return OracleOutputLines(RunPythonFile(KernFontsScript(), {"dump", aFont.string()}));
}

} // namespace qm::testing
