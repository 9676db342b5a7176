// Table data order lists: the order files and the built-in lists.

#include "fontio/table_order.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using Tags = std::vector<std::u16string>;

// Returns the folder in UTF-16 for the call under test. Both conversions widen or narrow character
// by character, which is enough for ASCII paths only.
std::u16string WriteOrderFile(const std::string& aFolder, bool aAsCFF, const std::string& aText) {
    const std::u16string name = TableOffsetOrderFileName(aAsCFF);
    // Binary mode keeps the \r\n and the byte order mark of the test texts as given.
    std::ofstream(aFolder + "/" + std::string(name.begin(), name.end()), std::ios::binary) << aText;
    return std::u16string(aFolder.begin(), aFolder.end());
}

TEST(TableOrder, BuiltInListsPerOutlineKind) {
    const Tags trueType = BuiltinTableOffsetOrder(false);
    const Tags cff = BuiltinTableOffsetOrder(true);
    ASSERT_EQ(trueType.size(), 20u);
    ASSERT_EQ(cff.size(), 16u);
    EXPECT_EQ(trueType.front(), u"head");
    // Tags shorter than four letters carry their trailing space.
    EXPECT_EQ(trueType[11], u"cvt ");
    EXPECT_EQ(trueType.back(), u"DSIG");
    EXPECT_EQ(cff[7], u"CFF ");
    EXPECT_EQ(TableOffsetOrderFileName(false), u"TableOffsetOrder.txt");
    EXPECT_EQ(TableOffsetOrderFileName(true), u"TableOffsetOrderCFF.txt");
}

class TableOrderFiles : public qm::testing::TTempFolderTest {};

TEST_F(TableOrderFiles, TheFileWinsOverTheBuiltInListOnlyWhenItExists) {
    const std::string folder = fRoot.string();
    const std::u16string folder16(folder.begin(), folder.end());
    EXPECT_EQ(TableOffsetOrderFromFolder(folder16, false), BuiltinTableOffsetOrder(false));
    WriteOrderFile(folder, true, "");
    // An existing but empty file gives an empty list, not the built-in one, and the CFF file has
    // no effect on the TrueType order.
    EXPECT_EQ(TableOffsetOrderFromFolder(folder16, true), Tags{});
    EXPECT_EQ(TableOffsetOrderFromFolder(folder16, false), BuiltinTableOffsetOrder(false));
    WriteOrderFile(folder, false, "glyf\n");
    EXPECT_EQ(TableOffsetOrderFromFolder(folder16, false), Tags{u"glyf"});
}

TEST_F(TableOrderFiles, LinesArePaddedOrCutToFourCharactersAndCommentsDropped) {
    const std::string folder = fRoot.string();
    // The byte order mark and both comment lines vanish, "name;" is cut to "name", "cvt" gains a
    // space and the empty line becomes four spaces. The leading space of " glyf" counts, which
    // pushes out the f; "headx" is cut to "head" and the duplicate after it stays.
    const std::u16string folder16 = WriteOrderFile(
        folder, false,
        "\xEF\xBB\xBF; preferred order\r\nname;\r\ncvt\r\n; another comment\r\n\r\n glyf\nheadx\nhead\n");
    EXPECT_EQ(TableOffsetOrderFromFolder(folder16, false),
              (Tags{u"name", u"cvt ", u"    ", u" gly", u"head", u"head"}));
}

} // namespace
} // namespace QM_UNITY_ID
