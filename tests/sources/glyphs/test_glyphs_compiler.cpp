// The .glyphs compiler and its worker thread: progress, the folder of includes, cancel, a missing file
// and a syntax error.

#include "fontcontainer/font_container.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/glyphs/glyphs_compiler.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// One master and one glyph, whose layer refers to the master by its ID. The glyph list has to stay
// the last key: the package test cuts the text off where it starts.
const char* const kFont =
    "{\n.formatVersion = 3;\nunitsPerEm = 1000;\nfamilyName = Sans;\nversionMajor = 1;\n"
    "versionMinor = 0;\nfontMaster = ({id = m01;});\nglyphs = ({glyphname = A; layers = ("
    "{layerId = m01; width = 500;});});\n}\n";

class GlyphsCompiler : public testing::TTempFolderTest {
protected:
    // This override replaces the base class's SetUp, which therefore has to be called by hand.
    void SetUp() override {
        testing::TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }
    // Creates the folders on the way, so "sub/Test.glyphs" works as a name. Binary mode keeps the
    // line ends as given. The stream is a temporary that closes at the end of its statement, so
    // the file is complete when its path is returned.
    std::u16string Write(const std::string& aName, const std::string& aText) {
        const std::filesystem::path path = fRoot / aName;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << aText;
        return Utf8ToUtf16(path.string());
    }
};

TEST_F(GlyphsCompiler, ProgressAndIncludeFolder) {
    TFontContainer font;
    TGlyphsCompiler compiler(&font);
    std::vector<int32_t> progress;
    compiler.fOnUpdateProgress = [&](TObjectEx*, const std::u16string&, int32_t aPercent) {
        progress.push_back(aPercent);
    };
    compiler.CompileFont(Write("sub/Test.glyphs", kFont));
    EXPECT_EQ(compiler.CompileStatus(), TCompileStatus::csSucceeded);
    // The whole sequence is compared: adding, dropping or reordering a progress step in the
    // compiler breaks this test even when the font is right.
    EXPECT_EQ(progress, (std::vector<int32_t>{4, 6, 10, 15, 20, 35, 40, 45, 55, 65, 75, 80, 85, 95, 99}));
    EXPECT_EQ(compiler.Path(), Utf8ToUtf16((fRoot / "sub").string()));
    EXPECT_EQ(font.Count(), 1);

    // A package's folder itself is the folder of includes.
    Write("P.glyphspackage/fontinfo.plist", std::string(kFont).erase(std::string(kFont).find("glyphs = (")));
    // Cutting from "glyphs = (" to the end also took the closing brace of the root dictionary,
    // which is put back here.
    std::ofstream(fRoot / "P.glyphspackage/fontinfo.plist", std::ios::app) << "}\n";
    Write("P.glyphspackage/order.plist", "(A)");
    // The order list names the glyph, A, while the file is called A_.glyph; glyphname inside the
    // file carries the real name.
    Write("P.glyphspackage/glyphs/A_.glyph", "{glyphname = A; layers = ({layerId = m01; width = 500;});}");
    TFontContainer packaged;
    TGlyphsCompiler package(&packaged);
    package.CompileFontPackage(Utf8ToUtf16((fRoot / "P.glyphspackage").string()));
    EXPECT_EQ(package.CompileStatus(), TCompileStatus::csSucceeded);
    EXPECT_EQ(package.Path(), Utf8ToUtf16((fRoot / "P.glyphspackage").string()));
    EXPECT_EQ(packaged.Count(), 1);
}

TEST_F(GlyphsCompiler, ThreadCancelMissingFileAndSyntaxError) {
    const std::u16string file = Write("Test.glyphs", kFont);
    {
        TFontContainer font;
        TGlyphsCompilerThread thread(&font);
        thread.fSource = file;
        std::vector<std::u16string> messages;
        thread.fOnMessage = [&](TCompilerMessageLevel, const std::u16string& aMessage, int32_t, int32_t,
                                const std::u16string&) { messages.push_back(aMessage); };
        // Aborts from inside the callback at the first report of 10 percent or more. The Aborted
        // check keeps later reports from asking again.
        thread.SetOnProgress([&](TObjectEx*, const std::u16string&, int32_t aPercent) {
            if (aPercent >= 10 && !thread.Aborted()) {
                thread.Abort();
            }
        });
        thread.ExecuteDirect();
        // A cancel is a state of its own and not an error: the finished text stays empty and the
        // last message says so.
        EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfAbortedByUser);
        EXPECT_EQ(thread.CompilerStatus(), TCompileStatus::csCancelled);
        EXPECT_EQ(thread.FinishedText(), u"");
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), u"Cancelled");
    }
    {
        TFontContainer font;
        TGlyphsCompilerThread thread(&font);
        thread.fSource = Utf8ToUtf16((fRoot / "missing.glyphs").string());
        thread.ExecuteDirect();
        EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfError);
        // The compiler's status is still the initial one, which sets a missing file apart from the
        // syntax error below, where the status is csFailed.
        EXPECT_EQ(thread.CompilerStatus(), TCompileStatus::csInit);
    }
    {
        TFontContainer font;
        TGlyphsCompilerThread thread(&font);
        thread.fSource = Write("Bad.glyphs", "{\nunitsPerEm = 1000;\nfamilyName = ;\n}\n");
        thread.ExecuteDirect();
        EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfError);
        EXPECT_EQ(thread.CompilerStatus(), TCompileStatus::csFailed);
        const std::string text = Utf16ToUtf8(thread.FinishedText());
        EXPECT_NE(text.find("Bad.glyphs"), std::string::npos) << text;
        // Positions count from 1: "familyName = " takes 13 characters, so the semicolon found in
        // place of a value is at 14.
        EXPECT_NE(text.find("line 3 at position 14"), std::string::npos) << text;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
