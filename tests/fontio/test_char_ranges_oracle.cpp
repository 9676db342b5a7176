// The OS/2 range words of imported real fonts, with the program's Unicode data and code-page tables:
// the Unicode range bits (a hundredth of a block) lie within those of fontTools' recalcUnicodeRanges
// (one character of a block), and the code-page words equal those of a script that applies the same
// rules to the lists of Python's codecs and fontTools' getBestCmap.

#include "sfnt_import_test_support.h"

#include "fontcontainer/font_data_suite.h"
#include "support/python_oracle.h"

#include "fontcontainer/code_page_ranges.h"
#include "fontcontainer/font_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/table_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::filesystem::path OracleScript() {
    return std::filesystem::path(QM_TEST_DATA).parent_path() / "support" / "char_ranges_oracle.py";
}

// The numbers after the word that starts the line.
std::vector<uint64_t> NumbersAfter(const std::vector<std::string>& aLines, const std::string& aWord) {
    std::vector<uint64_t> numbers;
    for (const std::string& line : aLines) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == aWord) {
            for (uint64_t n = 0; in >> n;) {
                numbers.push_back(n);
            }
        }
    }
    return numbers;
}

class CharRangesOracle : public qm::testing::FontDataSuite,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(CharRangesOracle, RangeBitsWithinFontToolsAndCodePagesAsTheCodecsSay) {
    const std::string path = GetParam();
    const std::vector<std::string> lines =
        qm::testing::OracleOutputLines(qm::testing::RunPythonFile(OracleScript(), {path}));
    const std::vector<uint64_t> theirBits = NumbersAfter(lines, "unicode");
    const std::vector<uint64_t> codePage1 = NumbersAfter(lines, "codepage1");
    const std::vector<uint64_t> codePage2 = NumbersAfter(lines, "codepage2");
    ASSERT_EQ(codePage1.size(), 1u);
    ASSERT_EQ(codePage2.size(), 1u);

    const auto imported = qm::fontio_test::ImportFile(path);
    TFontContainer& font = *imported->Font;
    const TUnicodeRanges ranges = font.CalculatedUnicodeRanges();
    const uint32_t words[4] = {ranges.Range1, ranges.Range2, ranges.Range3, ranges.Range4};
    const std::set<uint64_t> theirs(theirBits.begin(), theirBits.end());
    int32_t ours = 0;
    for (uint64_t bit = 0; bit < 128; ++bit) {
        if ((words[bit / 32] >> (bit % 32) & 1) != 0) {
            ++ours;
            EXPECT_TRUE(theirs.count(bit) != 0) << "bit " << bit << " is not in fontTools' set";
        }
    }
    // Basic Latin and the font's own script at least.
    EXPECT_GE(ours, 2);

    EXPECT_EQ(CodePages().CalculatedCodePageRange1(font, font.GlobalMetrics()->fCodePageRange1),
              codePage1[0]);
    EXPECT_EQ(CodePages().CalculatedCodePageRange2(font), codePage2[0]);
}

INSTANTIATE_TEST_SUITE_P(RealFonts, CharRangesOracle,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"));

} // namespace
} // namespace QM_UNITY_ID
