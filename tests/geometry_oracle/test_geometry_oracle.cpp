// The contour combiner judged from outside: fontTools dumps real glyph outlines, we combine them, and
// overlap_oracle.py checks the results on a lattice of points against the winding rule of the input and
// compares their areas with booleanOperations'. A fixed set of glyphs runs here; QM_ORACLE_FULL=1 in
// the environment runs every glyph of both fonts instead (minutes, not seconds), and
// QM_ORACLE_GLYPHS="name ..." the glyphs named (those a font lacks are skipped).
#include "overlap_oracle.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>

namespace QM_UNITY_ID {
namespace {

constexpr char kSansBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr char kSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Straight and curved strokes, holes, nested holes, components that overlap (the accented and ligature
// composites), thin joins and small features.
const std::vector<std::string> kSansBoldGlyphs = {
    "A",     "B",        "O",  "Q",         "S",        "W",          "a",       "e",      "g",
    "s",     "eight",    "at", "ampersand", "percent",  "dollar",     "Aring",   "Oslash", "Lslash",
    "aring", "ccedilla", "AE", "Euro",      "asterisk", "numbersign", "uni0416", "Ohorn",  "fi"};
const std::vector<std::string> kSerifGlyphs = {"A",      "B",         "O",       "g",      "k",        "w",
                                               "at",     "ampersand", "Aring",   "Oslash", "ccedilla", "Euro",
                                               "dollar", "Ohorn",     "uni0416", "fi"};

std::string OracleScript() {
    return (std::filesystem::path(__FILE__).parent_path() / "overlap_oracle.py").string();
}

// The cases of a run that may lack a peer area. booleanOperations can raise on an input (its curve
// fitting after the clipping goes wrong on some outlines); the judge then has the lattice alone, which
// misses a wrong area between its points. Debian 12's booleanOperations (0.9.0) raises on none of the
// fixed glyphs and on none of either font's glyphs in the full sweep, so any case without a peer area
// means that the area half of the judge went quiet (a changed booleanOperations, or outlines handed to
// it wrongly) while the lattice still passed the results: the test fails rather than judge less than it
// claims. A booleanOperations that fails on some glyphs for good gets them counted here, with why.
constexpr size_t kKnownNoPeerCases = 0;

bool FullSweep() {
    const char* value = std::getenv("QM_ORACLE_FULL");
    return value != nullptr && std::string(value) == "1";
}

class OverlapOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "overlap_oracle_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(fDir, ignored);
    }

    // Dumps the glyphs, runs the cases, has the script judge them; returns the judge's output lines.
    std::vector<std::string> Judge(const char* font, const std::vector<std::string>& names, bool withPairs,
                                   size_t& expectedCases) {
        const std::string input = (fDir / "input.txt").string();
        const std::string results = (fDir / "results.txt").string();
        std::vector<std::string> dumpArgs = {"dump", font, input};
        if (const char* chosen = std::getenv("QM_ORACLE_GLYPHS")) {
            std::istringstream chosenNames(chosen);
            for (std::string name; chosenNames >> name;) {
                dumpArgs.push_back(name);
            }
        } else if (!FullSweep()) {
            dumpArgs.insert(dumpArgs.end(), names.begin(), names.end());
        }
        qm::testing::RunPythonFile(OracleScript(), dumpArgs);
        const std::vector<qm_oracle::TOracleGlyph> glyphs = qm_oracle::LoadOracleGlyphs(input);
        EXPECT_FALSE(glyphs.empty());
        {
            std::ofstream out(results);
            for (const qm_oracle::TOracleGlyph& glyph : glyphs) {
                std::vector<qm_oracle::TOracleCase> cases = {qm_oracle::kUnionCase};
                if (withPairs) {
                    cases.insert(cases.end(), std::begin(qm_oracle::kPairCases),
                                 std::end(qm_oracle::kPairCases));
                }
                for (const qm_oracle::TOracleCase& c : cases) {
                    qm::TOutlineContours result;
                    const qm_oracle::TOracleOutcome outcome = qm_oracle::RunOracleCase(glyph, c, 0, result);
                    qm_oracle::WriteOracleResult(out, glyph, c, outcome, result);
                }
            }
        }
        expectedCases = glyphs.size() * (withPairs ? 4 : 1);
        const std::string text = qm::testing::RunPythonFile(OracleScript(), {"judge", input, results});
        std::vector<std::string> lines;
        std::istringstream s(text);
        for (std::string line; std::getline(s, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // No fault; refusals are listed (they cost the user nothing but the operation) and counted, and no
    // more cases than known lack a peer area.
    void ExpectSound(const std::vector<std::string>& lines, size_t expectedCases) {
        size_t refused = 0;
        std::string summary;
        for (const std::string& line : lines) {
            if (line.rfind("FAIL ", 0) == 0) {
                ADD_FAILURE() << line;
            } else if (line.rfind("REFUSED ", 0) == 0) {
                ++refused;
                std::cout << line << '\n';
            } else if (line.rfind("PEERFAULT ", 0) == 0) {
                // booleanOperations' curve fitting is off there; its own clipping agrees with us.
                std::cout << line << '\n';
            } else if (line.rfind("NOPEER ", 0) == 0) {
                // Judged by the lattice alone; the summary's peer_failed is bounded below.
                std::cout << line << '\n';
            } else if (line.rfind("SUMMARY ", 0) == 0) {
                summary = line;
            }
        }
        std::cout << summary << '\n';
        ASSERT_FALSE(summary.empty());
        EXPECT_NE(summary.find(" cases=" + std::to_string(expectedCases) + " "), std::string::npos)
            << summary;
        // A combiner that refuses everything is not sound either.
        EXPECT_LT(refused, expectedCases);
        constexpr std::string_view kPeerFailedKey = " peer_failed=";
        const size_t at = summary.find(kPeerFailedKey);
        ASSERT_NE(at, std::string::npos) << summary;
        EXPECT_LE(std::stoul(summary.substr(at + kPeerFailedKey.size())), kKnownNoPeerCases)
            << "booleanOperations gave no area for more cases than the known ones: " << summary;
    }

    std::filesystem::path fDir;
};

TEST_F(OverlapOracleTest, SansBoldAloneAndWithMovedCopy) {
    size_t expected = 0;
    const std::vector<std::string> lines = Judge(kSansBold, kSansBoldGlyphs, true, expected);
    ExpectSound(lines, expected);
}

TEST_F(OverlapOracleTest, SerifAlone) {
    size_t expected = 0;
    const std::vector<std::string> lines = Judge(kSerif, kSerifGlyphs, false, expected);
    ExpectSound(lines, expected);
}

} // namespace
} // namespace QM_UNITY_ID
