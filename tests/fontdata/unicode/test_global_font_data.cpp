// The global font-data module: what start-up loads from the data folders, the built-in fallbacks, the
// search order of the folders and the write-back of the preview texts.
#include "fontdata/names/font_vendors.h"
#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontdata/unicode/joining_types.h"
#include "fontdata/unicode/mirroring_pairs.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "fontdata/unicode/unicode_names.h"
#include "fontdata/unicode/unicode_planes.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/unicode_scripts.h"
#include "rtl/strings.h"

#include "support/whole_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace qm;
namespace fs = std::filesystem;

namespace QM_UNITY_ID {
namespace {

// Each test gets a temporary folder of its own, filled through Folder and Write and removed in
// TearDown. The modules are locals of the test bodies, so they are destroyed before their folders
// disappear.
class GlobalFontDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the six X characters, so the pattern must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/qm_gfd_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        fRoot = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown and failing
        // a test that passed.
        std::error_code ignored;
        fs::remove_all(fRoot, ignored);
    }

    // Creates the folder as well as naming it, so Folder("empty") hands the module a folder that
    // exists but holds no files.
    std::u16string Folder(const std::string& name) {
        fs::create_directories(fRoot / name);
        return Utf8ToUtf16((fRoot / name).string());
    }
    // Parent folders are created on the way, so the order of Write and Folder calls does not
    // matter. Binary mode puts the bytes on disk exactly as given.
    void Write(const std::string& relative, const std::string& text) {
        const fs::path path = fRoot / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Read(const std::string& relative) { return qm::testing::ReadWholeFile(fRoot / relative); }

    fs::path fRoot;
};

// The expected count comes from the built-in loader itself, so the tests hold when the vendor list
// grows. An equal count means that the module fell back to the built-in copy.
int32_t BuiltinVendorCount() {
    TFontVendors vendors;
    LoadBuiltinFontVendors(vendors);
    return vendors.Count();
}

} // namespace

// The program's own data folder of the build tree, with the settings folder moved to an empty one.
TEST_F(GlobalFontDataTest, LoadsProgramDataFolder) {
    const char* saved = std::getenv("QM_HOME");
    // The value is copied before setenv, which may invalidate the pointer that getenv returned.
    // Afterwards the pointer only tells whether the variable was set at all.
    const std::string savedHome = saved ? saved : "";
    ::setenv("QM_HOME", (fRoot / "home").c_str(), 1);
    {
        // The inner block destroys the module while QM_HOME still points to the temporary folder.
        // The variable is restored only after that.
        TdmGlobalNon module;
        module.InitFontData();
        EXPECT_GT(GlobalUnicodeNames->Count(), 30000);
        EXPECT_GT(GlobalUnicodeBlocks->Count(), 300);
        EXPECT_GT(GlobalUnicodePlanes->Count(), 0);
        EXPECT_GT(GlobalUnicodeScripts->Count(), 1000);
        EXPECT_GT(GlobalArabicShapingEntries->Count(), 500);
        EXPECT_EQ(GlobalMirroringPairs->Count(), 416);
        EXPECT_GT(GlobalFontVendors->Count(), 0);
        EXPECT_EQ(GlobalAdobeGlyphList->Count(), 586);
        EXPECT_EQ(GlobalLegacyGlyphNames->Count(), 98);
        EXPECT_GT(module.PreviewText().Count(), 0);
        // InitFontData leaves the feature tags empty.
        EXPECT_EQ(module.FeatureTags().Count(), 0);

        // Sorted once by the loading, so that look-ups from any thread are binary searches.
        // The Adobe list keeps file order, so that a look-up answers the file's first entry.
        EXPECT_FALSE(GlobalAdobeGlyphList->SortedByCodepoint());
        EXPECT_TRUE(GlobalGlyphNames->SortedByCodepoint());
        EXPECT_TRUE(GlobalMirroringPairs->fSortedByCodepoint);
        EXPECT_TRUE(GlobalArabicShapingEntries->fSortedByCodepoint);
        EXPECT_EQ(GlobalAdobeGlyphList->GetGlyphName(0x41), u"A");
        EXPECT_EQ(GlobalAdobeGlyphList->GetGlyphName(0x20AC), u"Euro");
        // Exists returns the partner through its second argument: the left parenthesis 0x28 gives
        // the right one, 0x29.
        uint32_t mirror = 0;
        ASSERT_TRUE(GlobalMirroringPairs->Exists(0x28, mirror));
        EXPECT_EQ(mirror, 0x29u);
        const TUnicodeScript* arabic = GlobalUnicodeScripts->GetScriptBlock(0x0627);
        ASSERT_NE(arabic, nullptr);
        EXPECT_EQ(arabic->Name, u"Arabic");
        // glyphnamesnew.dat of the program's data folder.
        EXPECT_EQ(GlobalGlyphNames->GetGlyphName(0xA0), u"nbspace");
    }
    if (saved) {
        ::setenv("QM_HOME", savedHome.c_str(), 1);
    } else {
        ::unsetenv("QM_HOME");
    }
}

TEST_F(GlobalFontDataTest, EmptyDataFolderUsesBuiltinCopies) {
    // The overrides lie in the second folder, so they are found only if the search goes on past
    // the empty first one. The comment line is no entry, which leaves two names, and 1F600 shows
    // that code points above 0xFFFF are accepted.
    Write("other/glyphnamesnew.dat", "#comment\n0041;Aalt\n1F600;smileface\n");
    TdmGlobalNon module({Folder("empty"), Folder("other")});
    module.InitFontData();
    // The character names, blocks, planes, scripts and shaping entries have no built-in copy and
    // stay empty. The mirroring pairs, vendors and the Adobe and legacy glyph names below do have
    // one.
    EXPECT_EQ(GlobalUnicodeNames->Count(), 0);
    EXPECT_EQ(GlobalUnicodeBlocks->Count(), 0);
    EXPECT_EQ(GlobalUnicodePlanes->Count(), 0);
    EXPECT_EQ(GlobalUnicodeScripts->Count(), 0);
    EXPECT_EQ(GlobalArabicShapingEntries->Count(), 0);
    EXPECT_EQ(GlobalMirroringPairs->Count(), 416);
    EXPECT_EQ(GlobalFontVendors->Count(), BuiltinVendorCount());
    EXPECT_EQ(GlobalAdobeGlyphList->Count(), 586);
    EXPECT_EQ(GlobalLegacyGlyphNames->Count(), 98);
    EXPECT_EQ(module.PreviewText().Count(), 0);
    // Only the overrides, as no character data gives derived names.
    ASSERT_EQ(GlobalGlyphNames->Count(), 2);
    EXPECT_EQ(GlobalGlyphNames->GetGlyphName(0x41), u"Aalt");
    EXPECT_EQ(GlobalGlyphNames->GetGlyphName(0x1F600), u"smileface");
}

TEST_F(GlobalFontDataTest, FirstFolderWinsAndReceivesSavedPreviewTexts) {
    // Both folders hold a preview file, but the count of two below shows that the files are not
    // merged: only the first one found is read. The second line needs no line end to count.
    Write("user/preview.txt", "user one\nuser two");
    Write("program/preview.txt", "program");
    Write("program/Unicode/Blocks.txt", "0000..007F; Basic Latin\n");
    Write("user/vendor.dat", "ZZZZ Our Own Foundry\n");
    TdmGlobalNon module({Folder("user"), Folder("program")});
    module.InitFontData();
    ASSERT_EQ(module.PreviewText().Count(), 2);
    EXPECT_EQ(module.PreviewText()[0], u"user one");
    EXPECT_EQ(GlobalUnicodeBlocks->Count(), 1); // found in the second folder
    EXPECT_GE(GlobalFontVendors->IndexOf(u"ZZZZ"), 0);

    // The added text has a character outside ASCII, U+00E9, so the saved file shows the encoding:
    // UTF-8 writes it as the two bytes C3 A9.
    module.PreviewText().Add(u"caf\u00e9");
    module.SaveSettings();
    // No byte-order mark; the lines end as the string list writes them.
    EXPECT_EQ(Read("user/preview.txt"), "user one\r\nuser two\r\ncaf\xc3\xa9");
    // Saving goes to the file in the first folder, and the one further down the search order keeps
    // its content.
    EXPECT_EQ(Read("program/preview.txt"), "program");
}

TEST_F(GlobalFontDataTest, SaveSettingsWithoutPreviewFileWritesNothing) {
    TdmGlobalNon module({Folder("user")});
    module.InitFontData();
    // The text is added so that there is something to save. Saving still creates no file, as the
    // write-back needs a preview file that is already there.
    module.PreviewText().Add(u"text");
    module.SaveSettings();
    EXPECT_FALSE(fs::exists(fRoot / "user" / "preview.txt"));
}

// A damaged file costs only its own data: every other step still loads.
TEST_F(GlobalFontDataTest, DamagedFilesCostOnlyTheirOwnData) {
    static const char kBytes[] = "\xff\xfe\x00\x01;;;\n\x00\x00..;\r\r\n#\n";
    // The length is passed explicitly because the bytes include zeros: a string built from the
    // bare pointer would end at the first one, after two bytes. The subtraction drops the
    // literal's closing zero.
    const std::string garbage(kBytes, sizeof(kBytes) - 1);
    Write("data/Unicode/UnicodeData.txt", garbage);
    Write("data/Unicode/Blocks.txt", garbage);
    // One good line stands before the damage, so the count of 1 below shows that what was read
    // before the bad bytes is kept and the rest is skipped.
    Write("data/Unicode/Scripts.txt", "0041..005A ; Latin # Lu\n" + garbage);
    Write("data/glyphlist.dat", garbage);
    fs::create_directories(fRoot / "data" / "vendor.dat"); // a folder of the file's name is no file
    TdmGlobalNon module({Folder("data")});
    module.InitFontData();
    EXPECT_EQ(GlobalUnicodeNames->Count(), 0);
    EXPECT_EQ(GlobalUnicodeScripts->Count(), 1);
    EXPECT_EQ(GlobalFontVendors->Count(), BuiltinVendorCount());
    EXPECT_EQ(GlobalLegacyGlyphNames->Count(), 98);
    EXPECT_EQ(GlobalMirroringPairs->Count(), 416);
}

TEST_F(GlobalFontDataTest, OwnsAndFreesTheGlobalLists) {
    {
        // The constructor alone creates the lists and sets the global pointers, so code may hold
        // them before InitFontData, but finds them empty. The destructor must set each pointer
        // back to null, or it would dangle after the block.
        TdmGlobalNon module({Folder("none")});
        EXPECT_EQ(dmGlobalNon, &module);
        EXPECT_NE(GlobalUnicodeNames, nullptr);
        EXPECT_EQ(GlobalGlyphNames->Count(), 0); // empty until InitFontData
        EXPECT_EQ(GlobalAdobeGlyphList->Count(), 0);
    }
    EXPECT_EQ(dmGlobalNon, nullptr);
    EXPECT_EQ(GlobalMirroringPairs, nullptr);
    EXPECT_EQ(GlobalArabicShapingEntries, nullptr);
    EXPECT_EQ(GlobalUnicodeScripts, nullptr);
    EXPECT_EQ(GlobalUnicodeNames, nullptr);
    EXPECT_EQ(GlobalUnicodeBlocks, nullptr);
    EXPECT_EQ(GlobalUnicodePlanes, nullptr);
    EXPECT_EQ(GlobalFontVendors, nullptr);
    EXPECT_EQ(GlobalAdobeGlyphList, nullptr);
    EXPECT_EQ(GlobalLegacyGlyphNames, nullptr);
    EXPECT_EQ(GlobalGlyphNames, nullptr);
}

} // namespace QM_UNITY_ID
