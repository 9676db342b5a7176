// Collections judged by outside tools on a real collection (Noto Sans CJK, ten CFF members sharing
// their tables): the members and full names as fontTools' TTCollection lists them, and extracted
// members that pass ots-sanitize and equal fontTools' members table by table.

#include "fontio/font_collection.h"

#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const char* const kNotoCJKCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The script is looked up beside the test data folder, in its sibling support.
std::filesystem::path CollectionOracleScript() {
    return std::filesystem::path(QM_TEST_DATA).parent_path() / "support" / "collection_members_oracle.py";
}

TEST(FontCollectionOracleTest, MembersAndFullNamesAreTTCollections) {
    // A missing font fails the test instead of skipping it.
    ASSERT_TRUE(std::filesystem::exists(kNotoCJKCollection)) << "fonts-noto-cjk is not installed";
    // The script's first line is the member count; the full names follow, one per line in member
    // order.
    const std::vector<std::string> expected = testing::OracleOutputLines(
        testing::RunPythonFile(CollectionOracleScript(), {"names", kNotoCJKCollection}));
    // An assertion, because expected[0] is read below.
    ASSERT_FALSE(expected.empty());
    uint32_t numFonts = 0;
    ASSERT_TRUE(TTrueTypeCollection::IsValidTrueTypeCollection(Utf8ToUtf16(kNotoCJKCollection), numFonts));
    EXPECT_EQ(std::to_string(numFonts), expected[0]);
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromFile(Utf8ToUtf16(kNotoCJKCollection));
    // Built in the layout of the script's output, count first, so one comparison covers the
    // number, the names and their order.
    std::vector<std::string> ours = {std::to_string(collection.TheGeneralFontInfoList.Count())};
    std::u16string joined;
    for (int32_t i = 0; i < collection.TheGeneralFontInfoList.Count(); ++i) {
        const TGeneralFontInfoItem& item = *collection.TheGeneralFontInfoList.GetGeneralFontInfo(i);
        ours.push_back(Utf16ToUtf8(item.FullFontName()));
        EXPECT_EQ(item.FVFontType, TFontDataType::fdtTrueTypeCollectionCFF);
        // The separator goes before each name but the first, and the suffix is added once at the
        // end: names X, Y and Z would give X & Y & Z (TrueType).
        joined += (i > 0 ? u" & " : u"") + item.FullFontName();
    }
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(collection.TheGeneralFontInfoList.GetGeneralFontInfo(0)->FontNameForRegistry(),
              joined + u" (TrueType)");
}

class FontCollectionExtractionOracleTest : public testing::TTempFolderTest {};

TEST_F(FontCollectionExtractionOracleTest, ExtractedMembersPassOtsAndEqualTTCollectionsTables) {
    ASSERT_TRUE(std::filesystem::exists(kNotoCJKCollection)) << "fonts-noto-cjk is not installed";
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromFile(Utf8ToUtf16(kNotoCJKCollection));
    // An assertion, because index 9 is dereferenced below and needs ten members.
    ASSERT_EQ(collection.TheGeneralFontInfoList.Count(), 10);
    // A member of each family and the last one.
    const int32_t members[] = {0, 5, 9};
    for (const int32_t m : members) {
        // All three are marked first and extracted by a single call. The same indexes return in
        // the file names, so member 5 is looked for as cjk5.ttf.
        collection.TheGeneralFontInfoList.GetGeneralFontInfo(m)->Selected = true;
    }
    collection.SaveExtractedTrueTypeFontsToFileFromFile(Utf8ToUtf16(kNotoCJKCollection),
                                                        Utf8ToUtf16(fRoot.string()), u"cjk");
    for (const int32_t m : members) {
        const std::filesystem::path member = fRoot / ("cjk" + std::to_string(m) + ".ttf");
        ASSERT_TRUE(std::filesystem::exists(member)) << member;
        // The whole output is compared, line end included, so any other text from the script fails
        // the check as well.
        EXPECT_EQ(testing::RunPythonFile(CollectionOracleScript(),
                                         {"compare", kNotoCJKCollection, std::to_string(m), member.string()}),
                  "same\n")
            << "member " << m;
        // One log serves all members. The redirection truncates it, so a failure shows the text of
        // its own member.
        const std::filesystem::path log = fRoot / "ots.txt";
        // The paths are quoted for the shell. 2>&1 stands after the file redirection, since the
        // other way round the error output would not reach the log.
        const std::string ots = "ots-sanitize " + testing::ShellQuotedOracleWord(member.string()) + " " +
                                testing::ShellQuotedOracleWord((fRoot / "ots_out.ttf").string()) + " > " +
                                testing::ShellQuotedOracleWord(log.string()) + " 2>&1";
        // A nonzero status means a refused font or a tool the shell could not start. The log is
        // read only when the check fails.
        EXPECT_EQ(std::system(ots.c_str()), 0) << "member " << m << ": " << testing::ReadOracleFile(log);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
