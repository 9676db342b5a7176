// The combiner run from several threads at once, one outline per call on each: every glyph of DejaVu
// Sans Bold (outlines from fontTools) combined on 8 threads gives, byte for byte, what it gives on one.
#include "overlap_oracle.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace QM_UNITY_ID {
namespace {

constexpr char kSansBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class CombinerThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::path(QM_TEST_BINARY_DIR) / "combiner_threads_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(fDir, ignored);
    }

    std::filesystem::path fDir;
};

TEST_F(CombinerThreadsTest, EveryGlyphOnEightThreadsAsOnOne) {
    const std::string input = (fDir / "input.txt").string();
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "overlap_oracle.py").string();
    qm::testing::RunPythonFile(script, {"dump", kSansBold, input});
    const std::vector<qm_oracle::TOracleGlyph> glyphs = qm_oracle::LoadOracleGlyphs(input);
    ASSERT_GT(glyphs.size(), 6000u);

    size_t doneAlone = 0;
    const std::vector<std::string> alone =
        qm_oracle::RunOracleCaseOnThreads(glyphs, qm_oracle::kUnionCase, 1, doneAlone);
    size_t doneShared = 0;
    const std::vector<std::string> shared =
        qm_oracle::RunOracleCaseOnThreads(glyphs, qm_oracle::kUnionCase, 8, doneShared);

    // Nearly every glyph is combined (the blank ones have nothing to combine), so the comparison below
    // compares outlines, not refusals.
    EXPECT_GT(doneAlone, glyphs.size() - 100);
    EXPECT_EQ(doneShared, doneAlone);
    ASSERT_EQ(shared.size(), alone.size());
    size_t differing = 0;
    for (size_t i = 0; i < alone.size(); ++i) {
        if (shared[i] != alone[i]) {
            if (++differing <= 5) {
                ADD_FAILURE() << "glyph " << glyphs[i].Name << " differs on 8 threads";
            }
        }
    }
    EXPECT_EQ(differing, 0u);
}

} // namespace
} // namespace QM_UNITY_ID
