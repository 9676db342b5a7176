// fontTools judges the counts of the outline-type, member and mapping categories over installed fonts,
// and of the colour ones over a font its colorLib builds.

#include "ui/overview/glyph_categories.h"

#include "fontio/sfnt_import_test_support.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The script is found relative to the test data folder's parent: with a data folder "tests/data"
// this gives "tests/ui/overview/category_counts_oracle.py". A trailing slash in QM_TEST_DATA would
// break it, as parent_path() would then strip only the slash.
const std::filesystem::path kCountsOracle =
    std::filesystem::path(QM_TEST_DATA).parent_path() / "ui" / "overview" / "category_counts_oracle.py";

// Splits each line at its last blank, so a name may hold blanks itself: "Multi Mapped 9" gives the
// key "Multi Mapped" and 9. A line without a blank is skipped, a repeated name keeps its last
// number, and std::stoi throws when no number follows the blank.
std::map<std::string, int32_t> ParseCounts(const std::string& aText) {
    std::map<std::string, int32_t> counts;
    for (const std::string& line : testing::OracleOutputLines(aText)) {
        const size_t blank = line.rfind(' ');
        if (blank != std::string::npos) {
            counts[line.substr(0, blank)] = std::stoi(line.substr(blank + 1));
        }
    }
    return counts;
}

// The counts of the categories at these paths, after a full recalculation over the font.
std::map<std::string, int32_t> OverviewCounts(TFontContainer& aFont,
                                              const std::vector<std::vector<std::u16string>>& aPaths) {
    std::unique_ptr<TCategoryManager> manager = CreateCategoryTree();
    manager->RecalculateCategories(aFont, true);
    std::map<std::string, int32_t> counts;
    for (const std::vector<std::u16string>& path : aPaths) {
        TAbstractCategory* category = manager->RootItem();
        for (const std::u16string& name : path) {
            // Two categories are called "Member", so the search goes down the path step by step
            // instead of asking the root for the last name.
            category = category->FindByName(name);
            if (category == nullptr) {
                ADD_FAILURE() << "no category " << Utf16ToUtf8(name);
                return counts;
            }
        }
        // Keyed by the last name alone, so paths passed in one call must end in different names or
        // the later count replaces the earlier.
        counts[Utf16ToUtf8(path.back())] = category->Count();
    }
    return counts;
}

class CategoryCountsOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(CategoryCountsOracle, OutlineTypeMemberAndMappingCountsAgreeWithFontTools) {
    const std::string path = GetParam();
    const std::map<std::string, int32_t> expected =
        ParseCounts(testing::RunPythonFile(kCountsOracle, {"count", path}, {}));
    // One entry for each path listed below. A script that printed too little stops the test here,
    // before the font is imported.
    ASSERT_EQ(expected.size(), 7u);
    auto imported = fontio_test::ImportFile(path);
    const std::map<std::string, int32_t> counts =
        OverviewCounts(*imported->Font, {{u"Glyphs"},
                                         {u"Glyphs", u"Empty"},
                                         {u"Glyphs", u"Simple"},
                                         {u"Glyphs", u"Composite"},
                                         {u"Glyphs", u"Composite", u"Member"},
                                         {u"Glyphs", u"Unmapped"},
                                         {u"Glyphs", u"Multi Mapped"}});
    // Comparing whole maps checks the names too, so the script has to print the categories' own
    // names.
    EXPECT_EQ(counts, expected);
}

INSTANTIATE_TEST_SUITE_P(InstalledFonts, CategoryCountsOracle,
                         ::testing::Values(testing::kDejaVuSansPath,
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"));

class ColourCountsOracle : public testing::TTempFolderTest {};

TEST_F(ColourCountsOracle, ColourLayerAndMemberCountsAgreeWithFontTools) {
    const std::string path = (fRoot / "colr.ttf").string();
    // The script has to run before the import, because it writes the font that ImportFile then
    // reads from the same path.
    const std::map<std::string, int32_t> expected =
        ParseCounts(testing::RunPythonFile(kCountsOracle, {"colr", path}, {}));
    ASSERT_EQ(expected.size(), 2u);
    auto imported = fontio_test::ImportFile(path);
    EXPECT_EQ(OverviewCounts(*imported->Font,
                             {{u"Glyphs", u"Color", u"COLR"}, {u"Glyphs", u"Color", u"COLR", u"Member"}}),
              expected);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
