// Kerning classes read from their text format.

#include "layout/shaping_test_font.h"

#include "layout/lookups/kerning/kerning_classes.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

// The font holds just a, b, c and the comma, so a name such as z stands for a glyph the font
// lacks.
class KerningClasses : public ::testing::Test {
protected:
    KerningClasses() {
        for (char16_t c : std::u16string(u"abc,")) {
            F.Add(std::u16string(1, c), c, 500);
        }
    }
    // fStrict is set before the stream is read, as it decides whether a bad line raises or is
    // passed over.
    void Load(const std::string& aText, bool aStrict = false) {
        fClasses.fStrict = aStrict;
        TBytesStream stream(std::vector<uint8_t>(aText.begin(), aText.end()));
        fClasses.LoadFromStream(stream);
    }
    // Each class becomes name:direction:glyphs, then @name for each referenced class. Glyphs come
    // first whatever their order in the text: "@Ext,$0062" gives "b@Ext".
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const TFontKerningClass* c : fClasses) {
            std::string text = Utf8(c->fName) + ":" + std::to_string(static_cast<int>(c->fDirection)) + ":";
            for (const TGlyphContainer* glyph : c->fGlyphs) {
                text += Utf8(glyph->fName);
            }
            for (const TFontKerningClass* sub : *c->fSubClasses) {
                text += "@" + Utf8(sub->fName);
            }
            texts.push_back(text);
        }
        return texts;
    }

    TShapingTestFont F;
    // Declared after F because it takes the address of F.Font; members are built in this order and
    // destroyed in reverse.
    TFontKerningClasses fClasses{&F.Font};
};

TEST_F(KerningClasses, ReadsClassesByCharacterCodePointAndReference) {
    struct Case {
        const char* Text;
        std::vector<std::string> Classes;
    };
    // The direction column gives 1 for l, 2 for r in either case, and 0 when empty. A lone glyph
    // makes no class, though an empty member list does. Spaces separate members as commas do, a
    // quoted comma is a member, and a repeated glyph is kept once. An unknown reference in first
    // place ends the line, whereas the malformed $zz is just skipped.
    const std::vector<Case> cases = {
        {"Ext;l;a,b,c;x", {"Ext:1:abc"}},
        {"One;r;a;x", {}},
        {"Ext;L;a b c;x\nGrp;;@Ext,$0062;x", {"Ext:1:abc", "Grp:0:b@Ext"}},
        {"Three;l;a,b;x;y", {}},
        // A first member the font lacks ends the line; a later one is skipped alone.
        {"Miss;l;z,a,b;x\nLate;R;a,z,b;x", {"Late:2:ab"}},
        {"Quoted;r;\",\",a,a;x", {"Quoted:2:,a"}},
        {"# a comment\n\n  Empty;l;;x  ", {"Empty:1:"}},
        {"Bad;l;$zz,a,b;x\nRef;l;@None,a,b;x", {"Bad:1:ab"}},
    };
    for (const Case& c : cases) {
        // Without this, classes of the previous case would show up in Texts.
        fClasses.Clear();
        Load(c.Text);
        EXPECT_EQ(Texts(), c.Classes) << c.Text;
    }
}

TEST_F(KerningClasses, StrictModeRaisesTheFormatErrors) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    const std::vector<Case> cases = {
        {"# c\nThree;l;a;x;y", "Line 2 does not contain the right amount of columns (5 found 4 expected)"},
        {"E;l;a,,b;x", "Invalid fileformat! Empty item in members on line 1"},
        {"U;l;a,$12G;x", "Invalid unicode value \"$12G\" on line 1"},
    };
    for (const Case& c : cases) {
        try {
            Load(c.Text, true);
            ADD_FAILURE() << c.Text;
        } catch (const Exception& e) {
            EXPECT_EQ(Utf8(e.Message()), c.Message);
        }
    }
}

TEST_F(KerningClasses, FilesAndListsWithoutAFont) {
    // The inner block ends the life of the writing stream before LoadFromFile opens the same path.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "qm_kerning_classes.txt";
    {
        TFileStream file(Utf8ToUtf16(path.string()), TFileMode::fmCreate);
        const std::string text = "Ext;l;a,b;x\n";
        file.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    }
    fClasses.LoadFromFile(Utf8ToUtf16(path.string()));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Ext:1:ab"}));
    TFontKerningClass* found = nullptr;
    EXPECT_TRUE(fClasses.FindByName(u"Ext", found));
    // Names are matched with regard to case.
    EXPECT_FALSE(fClasses.FindByName(u"ext", found));
    fClasses.SaveToFile(Utf8ToUtf16(path.string()));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);
    // Without a font only references and empty classes can be read.
    TFontKerningClasses loose(nullptr);
    // The bytes spell the lines "A;l;;x" and "B;l;@A;x". A comes first, so that B can refer to it.
    TBytesStream stream(
        std::vector<uint8_t>{'A', ';', 'l', ';', ';', 'x', '\n', 'B', ';', 'l', ';', '@', 'A', ';', 'x'});
    loose.LoadFromStream(stream);
    ASSERT_EQ(loose.Count(), 2);
    EXPECT_FALSE(loose.OwnsObjects());
}

} // namespace
} // namespace QM_UNITY_ID
