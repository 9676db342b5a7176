/*
 * Writes INI files to a temporary folder, opens them by path with TMemIniFile and checks what the
 * lookups return. One case covers the parsing rules, the other a path that yields no text.
 */
#include "rtl/ini_file.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qm {
namespace QM_UNITY_ID {
namespace {

class TIniFileTest : public qm::testing::TTempFolderTest {};

TEST_F(TIniFileTest, ReadsSectionsAndKeysIgnoringCase) {
    const std::filesystem::path path = fRoot / "options.ini";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. The first key follows the byte-order mark directly and is found only if the mark is
    // skipped.
    std::ofstream(path) << "\xEF\xBB\xBFtop=before any section\n"
                           "; a comment = not a key\n"
                           "[Autohinting]\r\n"
                           "  Latin-Fallback  =  true  \r\n"
                           "# another comment\n"
                           "limit=0x10\n"
                           "limit=99\n"
                           "empty=\n"
                           "no equals sign\n"
                           "[other]\n"
                           "limit=5\n";
    const TMemIniFile ini(path.u16string());
    EXPECT_TRUE(ini.SectionExists(u"AUTOHINTING"));
    EXPECT_FALSE(ini.SectionExists(u"missing"));
    EXPECT_EQ(ini.ReadString(u"", u"top", u"-"), u"before any section");
    EXPECT_EQ(ini.ReadString(u"autohinting", u"latin-fallback", u"-"), u"true");
    EXPECT_EQ(ini.ReadString(u"autohinting", u"a comment", u"-"), u"-");
    // The first of two equal keys wins, and 0x10 is read as hexadecimal 16.
    EXPECT_EQ(ini.ReadInteger(u"autohinting", u"limit", 1), 16);
    EXPECT_EQ(ini.ReadInteger(u"other", u"limit", 1), 5);
    EXPECT_TRUE(ini.ValueExists(u"autohinting", u"empty"));
    EXPECT_EQ(ini.ReadString(u"autohinting", u"empty", u"-"), u"");
    // An empty value exists as a string but is no number, so the default 7 comes back.
    EXPECT_EQ(ini.ReadInteger(u"autohinting", u"empty", 7), 7);
    EXPECT_FALSE(ini.ValueExists(u"autohinting", u"no equals sign"));
}

TEST_F(TIniFileTest, MissingOrUnreadableFileIsEmpty) {
    // fRoot is a folder: it exists but cannot be read as a file.
    for (const std::filesystem::path& path : {fRoot / "missing.ini", fRoot}) {
        const TMemIniFile ini(path.u16string());
        EXPECT_FALSE(ini.SectionExists(u"autohinting"));
        EXPECT_EQ(ini.ReadString(u"autohinting", u"key", u"default"), u"default");
        EXPECT_EQ(ini.ReadInteger(u"autohinting", u"key", 42), 42);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
