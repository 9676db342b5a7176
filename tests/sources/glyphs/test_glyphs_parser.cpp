// The .glyphs parser: the grammar with its quirks, syntax errors with their places, the import driver's
// checkpoints and required keys, format versions, and the glyph files of a package.

#include "fontcontainer/font_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "languages/framework/parser_error_handler.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/glyphs/glyphs_parser.h"
#include "support/temp_folder.h"

#include "sources/glyphs/glyphs_test_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Runs the .glyphs parser at two depths: to the bare property tree and through the full import
// into a font. TreeOf and ParseErrorOf feed inline text to ParseTreeOnly and turn the tree or the
// raised error into one string that a table can hold. GlyphsReadFont calls ParseFont on variants
// of kSmallFont and hooks the progress and abort callbacks. GlyphsPackage writes a package to a
// temporary folder and reads it from disk, with fPath and fAsPackage set before the parse.
std::string TreeOf(const std::string& aText) {
    testing::TGlyphsTestSource source = testing::TGlyphsTestSource::FromUtf8(aText);
    source.Parser->ParseTreeOnly();
    return testing::DumpGlyphsTree(*source.Parser->Root());
}

// The class name and message of what parsing the tree raised.
std::string ParseErrorOf(const std::string& aText) {
    testing::TGlyphsTestSource source = testing::TGlyphsTestSource::FromUtf8(aText);
    try {
        source.Parser->ParseTreeOnly();
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.what();
    }
    return "no error";
}

TEST(GlyphsParser, GrammarWithItsQuirks) {
    struct TCase {
        const char* Text;
        const char* Tree;
    };
    // Each dump line is one leaf: its path from the root, with / before a key and [n] for a list
    // position from 0, then = and the value. The unmatched parenthesis among the trailing tokens
    // raises nothing, because reading ends at the root's closing brace.
    const std::vector<TCase> cases = {
        {"{a = 1; \"b c\" = \"x y\"; d = -2.5;}", "/a=1\n/b c=x y\n/d=-2.5\n"},
        // Lists: a trailing comma, same-kind elements without commas, nested dictionaries and lists.
        {"{a = (1, 2,); b = (x y); c = (\"p\" \"q\", r);}",
         "/a[0]=1\n/a[1]=2\n/b[0]=x\n/b[1]=y\n/c[0]=p\n/c[1]=q\n/c[2]=r\n"},
        {"{a = ({k = 1;} {k = 2;}, {k = 3;}); b = ((1) (2), (3));}",
         "/a[0]/k=1\n/a[1]/k=2\n/a[2]/k=3\n/b[0][0]=1\n/b[1][0]=2\n/b[2][0]=3\n"},
        // Binary data leaves no value; empty containers and texts are empty values.
        {"{a = <0aff>; b = <>; c = (); d = {}; e = \"\";}", "/a=\n/b=\n/c=\n/d=\n/e=\n"},
        // A nested dictionary's ";" may be missing without the next key or the closing brace being lost.
        {"{a = {b = 1;} c = 2; d = {e = {f = 3;}}}", "/a/b=1\n/c=2\n/d/e/f=3\n"},
        {"{a = {b = 1;}; c = 2;} trailing ( tokens", "/a/b=1\n/c=2\n"},
        // Escapes are decoded, raw CR LF kept (the dump shows a line break as \n).
        {"{a = \"x\\012y\\U00e9\r\nz\";}", "/a=x\\ny\xc3\xa9\\nz\n"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TreeOf(c.Text), c.Tree) << c.Text;
    }
}

TEST(GlyphsParser, SyntaxErrorsNameFileLineAndColumn) {
    struct TCase {
        const char* Text;
        const char* Error;
    };
    // Lines and columns count from 1 and point at the token that was refused, not at the gap
    // before it: in the line a = 1} the missing semicolon is reported at the brace, column 6. An
    // early end lies one past the last character, column 9 for the 8 characters of {a = (1,. Only
    // elements of the same kind may stand without a comma, so (1 "x") fails at the quoted text.
    const std::vector<TCase> cases = {
        {"", "ETokenWalkerEOFException: test.glyphs: TGlyphsTokenWalker.Unexpected EOF at line 1, column 1"},
        {"  \n",
         "ETokenWalkerEOFException: test.glyphs: TGlyphsTokenWalker.Unexpected EOF at line 2, column 1"},
        {"a", "EParserException: test.glyphs: TParserErrorHandler.Syntax error line 1 at position 1 \"{\" "
              "expected "
              "but \"a\" found"},
        {"{\na = 1}",
         "EParserException: test.glyphs: TParserErrorHandler.Syntax error line 2 at position 6 \";\" "
         "expected but \"}\" found"},
        {"{a = (1 \"x\");}",
         "EParserException: test.glyphs: TParserErrorHandler.Syntax error line 1 at position 9 "
         "Unexpected \"\"x\"\""},
        {"{a = <x y>;}",
         "EParserException: test.glyphs: TParserErrorHandler.Syntax error line 1 at position 9 "
         "\">\" expected but \"y\" found"},
        {"{# note\na = 1;}",
         "EParserException: test.glyphs: TParserErrorHandler.Syntax error line 1 at position 2 "
         "Unexpected \"# note\""},
        {"{a = ;}", "EParserException: test.glyphs: TParserErrorHandler.Syntax error line 1 at position 6 "
                    "Unexpected \";\""},
        {"{a = (1,",
         "ETokenWalkerEOFException: test.glyphs: TGlyphsTokenWalker.Unexpected EOF at line 1, column 9"},
        {"{a = {b = 1;",
         "ETokenWalkerEOFException: test.glyphs: TGlyphsTokenWalker.Unexpected EOF at line 1, column 13"},
        {"{a = 1; = 2;}",
         "EParserException: test.glyphs: TParserErrorHandler.Syntax error line 1 at position 9 "
         "Unexpected \"=\""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ParseErrorOf(c.Text), c.Error) << c.Text;
    }
}

TEST(GlyphsParser, SyntaxErrorReachesTheOutput) {
    testing::TGlyphsTestSource source = testing::TGlyphsTestSource::FromUtf8("{a = 1}");
    std::vector<std::string> messages;
    // The output receives line and column as numbers of their own and a text without them, while
    // the exception carries them inside its text. The handler must be set before the parse, since
    // the message is sent while the parser fails.
    source.Output.SetOnMessage([&](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                   int32_t aLine, int32_t aCol, const std::u16string&) {
        messages.push_back(std::to_string(int(aLevel)) + " " + std::to_string(aLine) + ":" +
                           std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
    });
    EXPECT_THROW(source.Parser->ParseTreeOnly(), EParserException);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "3 1:7 Syntax error: \";\" expected but \"}\" found");
}

TEST(GlyphsParser, NestingIsLimited) {
    // The root's brace is the first level, so the parentheses make up the other aLevels - 1.
    const auto nested = [](int aLevels) {
        return "{a = " + std::string(aLevels - 1, '(') + std::string(aLevels - 1, ')') + ";}";
    };
    EXPECT_EQ(ParseErrorOf(nested(kMaxGlyphsNesting)), "no error");
    // Here 1000 parentheses follow the 5 characters before them, so the one that opens level 1001
    // stands in column 1005, and the error falls exactly on it.
    EXPECT_EQ(
        ParseErrorOf(nested(kMaxGlyphsNesting + 1)),
        "EParserException: test.glyphs: TParserErrorHandler.Syntax error line 1 at position 1005 Nesting "
        "deeper than 1000 levels");
    std::string dictionaries = "{";
    // These braces are never closed, so without the limit the parser would run to the end of the
    // text and raise the end-of-data error instead.
    for (int i = 0; i < 5000; ++i) {
        dictionaries += "a = {";
    }
    EXPECT_NE(ParseErrorOf(dictionaries).find("Nesting deeper than 1000 levels"), std::string::npos);
}

const char* const kSmallFont = "{\n.formatVersion = 3;\nunitsPerEm = 1000;\nfamilyName = \"Small Test\";\n"
                               "versionMajor = 2;\nversionMinor = 5;\ndate = \"2019-01-01 00:00:00 +0000\";\n"
                               "copyright = \"Root copyright\";\nfontMaster = ();\nglyphs = ();\n}\n";

// fFont outlives the parser made inside Read, so a test can inspect the import afterwards. Further
// reads go into the same font, so results of one import are checked before the next.
class GlyphsReadFont : public ::testing::Test {
protected:
    void SetUp() override { TMainThreadQueue::InitMainThread(); }

    // The progress reported while reading the text; stops at the abort check numbered aAbortAt (from 1).
    std::vector<int32_t> Read(const std::string& aText, int aAbortAt = 0) {
        testing::TGlyphsTestSource source = testing::TGlyphsTestSource::FromUtf8(aText);
        std::vector<int32_t> progress;
        int checks = 0;
        source.Parser->fOnCheckAbort = [&]() {
            // The counter is raised before the comparison, so the default aAbortAt of 0 never
            // matches and the import runs to its end.
            if (++checks == aAbortAt) {
                throw EAbort(u"stop");
            }
        };
        source.Parser->fOnUpdateProgress = [&](TGlyphsParser* aSender, const std::u16string& aTitle,
                                               int32_t aPercent) {
            EXPECT_EQ(aSender, source.Parser.get());
            EXPECT_EQ(aTitle, u"Parsing");
            progress.push_back(aPercent);
        };
        fFormatVersion = 0;
        if (aAbortAt > 0) {
            EXPECT_THROW(source.Parser->ParseFont(&fFont), EAbort);
        } else {
            EXPECT_TRUE(source.Parser->ParseFont(&fFont));
            fFormatVersion = source.Parser->FormatVersion();
        }
        return progress;
    }

    TFontContainer fFont;
    int32_t fFormatVersion = 0;
};

TEST_F(GlyphsReadFont, CheckpointsAndRootKeys) {
    const std::vector<int32_t> all = {10, 15, 20, 35, 40, 45, 55, 65, 75, 80, 85, 95, 99};
    EXPECT_EQ(Read(kSmallFont), all);
    EXPECT_EQ(fFormatVersion, 3);
    const TGlobalMetrics& metrics = *fFont.GlobalMetrics();
    EXPECT_EQ(metrics.fUnitsPerEm, 1000);
    EXPECT_EQ(metrics.FontName().DefaultName(), u"Small Test");
    // The value is 16.16 fixed point with the minor version counted in thousandths: 2 and 5 give
    // 2.005, and 0.005 * 65536 = 327.68 rounds to 328 = 0x148.
    EXPECT_EQ(metrics.fFontRevision.AsFixed(), 0x00020148);
    // Seconds since the start of 1904, as in OpenType's date fields: 1546300800 in Unix time plus
    // the 2082844800 seconds from 1904 to 1970. The one date key sets both created and modified.
    EXPECT_EQ(metrics.fCreated, 3629145600);
    EXPECT_EQ(metrics.fModified, 3629145600);
    EXPECT_FALSE(metrics.fUseTypoMetrics);
    // Format 3 keeps the names in properties; the root's copyright is not read.
    EXPECT_EQ(metrics.NameCopyright().DefaultName(), u"");

    // Each abort check stops the import before its own progress is reported.
    for (int check = 1; check <= 11; ++check) {
        const std::vector<int32_t> progress = Read(kSmallFont, check);
        // An abort at check n leaves n - 1 percentages: none at check 1, and 10, 15, 20 at check
        // 4.
        EXPECT_EQ(progress, std::vector<int32_t>(all.begin(), all.begin() + check - 1)) << check;
    }
}

TEST_F(GlyphsReadFont, VersionTwoOrAnyOther) {
    // Format 2 (also when the key is missing) reads the names at the root; any other value reads as format 3.
    struct TCase {
        const char* Line;
        int32_t Version;
        const char16_t* Copyright;
    };
    for (const TCase& c :
         {TCase{"", 2, u"Root copyright"}, TCase{".formatVersion = 2;", 2, u"Root copyright"},
          TCase{".formatVersion = 1;", 1, u""}, TCase{".formatVersion = 4;", 4, u""}}) {
        std::string text = kSmallFont;
        // 19 is the length of ".formatVersion = 3;", so exactly that statement is replaced; the
        // empty Line removes the key and leaves a blank line.
        text.replace(text.find(".formatVersion = 3;"), 19, c.Line);
        TFontContainer font;
        testing::TGlyphsTestSource source = testing::TGlyphsTestSource::FromUtf8(text);
        source.Parser->ParseFont(&font);
        EXPECT_EQ(source.Parser->FormatVersion(), c.Version) << c.Line;
        EXPECT_EQ(font.GlobalMetrics()->NameCopyright().DefaultName(), c.Copyright) << c.Line;
    }
}

TEST_F(GlyphsReadFont, RequiredRootKeys) {
    for (const char* key :
         {"unitsPerEm", "familyName", "versionMajor", "versionMinor", "fontMaster", "glyphs"}) {
        std::string text = kSmallFont;
        const size_t at = text.find(std::string("\n") + key + " = ");
        ASSERT_NE(at, std::string::npos) << key;
        // Erases from the key's first character through its line break. The rest stays
        // well-formed, so the missing key is the only thing that can fail.
        text.erase(at + 1, text.find('\n', at + 1) - at);
        testing::TGlyphsTestSource source = testing::TGlyphsTestSource::FromUtf8(text);
        try {
            source.Parser->ParseFont(&fFont);
            ADD_FAILURE() << key;
        } catch (const EInternalParserError& e) {
            EXPECT_EQ(e.what(), "Key " + std::string(key) + " not found. at test.glyphs, line 1, column 1");
        }
    }
    // The first 1000 in the text is the value of unitsPerEm. 1O00 has a capital letter O, so it is
    // still a valid word for the grammar and fails only when it is converted to a number.
    testing::TGlyphsTestSource source = testing::TGlyphsTestSource::FromUtf8(
        std::string(kSmallFont).replace(std::string(kSmallFont).find("1000"), 4, "1O00"));
    EXPECT_THROW(source.Parser->ParseFont(&fFont), EConvertError);
}

// Tests call Write for the files and then ReadNames. fWarnings and fProgress are appended to and
// not cleared, so the tests that compare them call ReadNames once.
class GlyphsPackage : public testing::TTempFolderTest {
protected:
    void Write(const std::string& aName, const std::string& aText) {
        const std::filesystem::path path = fRoot / "Test.glyphspackage" / aName;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the parser opens it. Writing a name again replaces the file.
        std::ofstream(path, std::ios::binary) << aText;
    }
    // The glyph names of the package's tree, in order, and the warnings given.
    std::string ReadNames() {
        const std::filesystem::path package = fRoot / "Test.glyphspackage";
        const std::u16string info = Utf8ToUtf16((package / "fontinfo.plist").string());
        testing::TGlyphsTestSource source(LoadGlyphsText(info), info);
        source.Parser->fPath = Utf8ToUtf16(package.string());
        source.Parser->fAsPackage = true;
        source.Output.SetOnMessage([&](TCompilerMessageLevel aLevel, const std::u16string& aMessage, int32_t,
                                       int32_t, const std::u16string&) {
            if (aLevel == TCompilerMessageLevel::cmlWarning) {
                fWarnings.push_back(Utf16ToUtf8(aMessage));
            }
        });
        source.Parser->fOnUpdateProgress = [&](TGlyphsParser*, const std::u16string&, int32_t aPercent) {
            fProgress.push_back(aPercent);
        };
        source.Parser->ParseTreeOnly();
        TGlyphsItem* glyphs = nullptr;
        EXPECT_TRUE(source.Parser->Root()->Children()->Find(u"glyphs", glyphs));
        // The list of glyphs from the glyph files has to be the root's last child, behind the keys
        // of fontinfo.plist.
        EXPECT_EQ(source.Parser->Root()->Children()->Items(source.Parser->Root()->Children()->Count() - 1),
                  glyphs);
        std::string names;
        for (const TGlyphsItem* glyph : *glyphs->Children()) {
            names += Utf16ToUtf8(glyph->Children()->ValueAsText(u"glyphname")) + " ";
        }
        return names;
    }

    std::vector<std::string> fWarnings;
    std::vector<int32_t> fProgress;
};

TEST_F(GlyphsPackage, ListedGlyphsInOrderThenTheOthers) {
    Write("fontinfo.plist", "{\n.formatVersion = 3;\nunitsPerEm = 1000;\n}\n");
    Write("order.plist", "(\nb,\n\"A\",\n)\n");
    Write("glyphs/A_.glyph", "{\nglyphname = A;\n}\n");
    Write("glyphs/b.glyph", "{\nglyphname = b;\n}\n");
    Write("glyphs/z.glyph", "{\nglyphname = z;\n}\n");
    Write("glyphs/c.glyph", "{\nglyphname = c;\n}\n");
    Write("glyphs/notes.txt", "not a glyph");
    // The listed name A is found in A_.glyph, with an underscore after the capital letter. The
    // unlisted c and z come last, sorted by name although z was written first, and notes.txt is
    // skipped without a warning.
    EXPECT_EQ(ReadNames(), "b A c z ");
    EXPECT_EQ(fWarnings,
              (std::vector<std::string>{
                  "Glyph file c.glyph is not listed in order.plist; read after the listed glyphs",
                  "Glyph file z.glyph is not listed in order.plist; read after the listed glyphs"}));
    // Four files share the span from 20 to 35, two neighbouring checkpoints of the full import: 15
    // / 4 = 3.75 a file gives 23.75, 27.5, 31.25 and 35, reported rounded.
    EXPECT_EQ(fProgress, (std::vector<int32_t>{24, 28, 31, 35}));
}

TEST_F(GlyphsPackage, OrderThatIsNoListReadsEveryFileInNameOrder) {
    Write("fontinfo.plist", "{\nunitsPerEm = 1000;\n}\n");
    Write("order.plist", "{}");
    Write("glyphs/b.glyph", "{\nglyphname = b;\n}\n");
    Write("glyphs/a.glyph", "{\nglyphname = a;\n}\n");
    // An empty dictionary is valid syntax but names no glyph, so both files count as unlisted and
    // each brings one warning.
    EXPECT_EQ(ReadNames(), "a b ");
    EXPECT_EQ(fWarnings.size(), 2u);
}

TEST_F(GlyphsPackage, ErrorsNameTheGlyphFile) {
    Write("fontinfo.plist", "{\nunitsPerEm = 1000;\n}\n");
    Write("order.plist", "(a, b)");
    Write("glyphs/a.glyph", "{\nglyphname = a;\n}\n");
    Write("glyphs/b.glyph", "{\nglyphname = b\n}\n");
    const std::string glyphFile = (fRoot / "Test.glyphspackage" / "glyphs" / "b.glyph").string();
    try {
        ReadNames();
        FAIL() << "no error";
    } catch (const EParserException& e) {
        EXPECT_EQ(e.what(), glyphFile +
                                ": TParserErrorHandler.Syntax error line 3 at position 1 \";\" expected but "
                                "\"}\" found");
    }
    // A listed name without its file fails.
    Write("order.plist", "(a, missing)");
    // b.glyph is still malformed but no longer listed. Listed files are read first, so the missing
    // one fails before b.glyph could raise its syntax error.
    try {
        ReadNames();
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.glyph"), std::string::npos) << e.what();
    }
    // A listed name never reaches outside the glyphs folder.
    Write("order.plist", "(\"../../fontinfo\")");
    try {
        ReadNames();
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        const std::string message = e.what();
        // The leading dot and both slashes become underscores, which turns ../../fontinfo into
        // _._.._fontinfo, a plain file name inside the glyphs folder. No such file was written, so
        // opening it fails.
        EXPECT_NE(message.find((fRoot / "Test.glyphspackage" / "glyphs" / "_._.._fontinfo.glyph").string()),
                  std::string::npos)
            << message;
    }
    // So does a package without order.plist.
    std::filesystem::remove(fRoot / "Test.glyphspackage" / "order.plist");
    EXPECT_THROW(ReadNames(), EFOpenError);
}

TEST_F(GlyphsPackage, CancelHoldsForTheGlyphFiles) {
    Write("fontinfo.plist", "{\nunitsPerEm = 1000;\n}\n");
    Write("order.plist", "(a, b)");
    Write("glyphs/a.glyph", "{\nglyphname = a;\n}\n");
    Write("glyphs/b.glyph", "{\nglyphname = b;\n}\n");
    const std::filesystem::path package = fRoot / "Test.glyphspackage";
    const std::u16string info = Utf8ToUtf16((package / "fontinfo.plist").string());
    testing::TGlyphsTestSource source(LoadGlyphsText(info), info);
    source.Parser->fPath = Utf8ToUtf16(package.string());
    source.Parser->fAsPackage = true;
    source.Parser->fOnUpdateProgress = [&](TGlyphsParser* aSender, const std::u16string&, int32_t aPercent) {
        // Two files take 7.5 each of the span from 20 to 35 and report 28 and 35, so the threshold
        // of 30 lets the first report pass and cancels at the second.
        if (aPercent > 30) {
            aSender->Walker()->Cancel();
        }
    };
    EXPECT_THROW(source.Parser->ParseTreeOnly(), ETokenWalkerCancelled);
    EXPECT_TRUE(source.Parser->Walker()->Cancelled());
}

TEST_F(GlyphsPackage, GlyphFileKeysNameTheirFile) {
    Write("fontinfo.plist", "{\nunitsPerEm = 1000;\n}\n");
    Write("order.plist", "(a)");
    Write("glyphs/a.glyph", "{\nlayers = (\n{\nwidth = wide;\n}\n);\nglyphname = a;\n}\n");
    ReadNames();
    // The tree is gone with the parser; read again and convert the width.
    const std::filesystem::path package = fRoot / "Test.glyphspackage";
    const std::u16string info = Utf8ToUtf16((package / "fontinfo.plist").string());
    testing::TGlyphsTestSource source(LoadGlyphsText(info), info);
    source.Parser->fPath = Utf8ToUtf16(package.string());
    source.Parser->fAsPackage = true;
    source.Parser->ParseTreeOnly();
    // Items(0) steps into list elements, which have no key; they are the empty names in the path
    // of the expected message.
    TGlyphsItem* layer = source.Parser->Root()
                             ->Children()
                             ->Needed(u"glyphs")
                             ->Children()
                             ->Items(0)
                             ->Children()
                             ->Needed(u"layers")
                             ->Children()
                             ->Items(0);
    try {
        layer->Children()->ValueAsInteger(u"width");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The tree keeps the width as text and converts it only here, after the parse has
        // returned, so the item itself must remember its file and place. In a.glyph the width
        // stands on the fourth line.
        EXPECT_EQ(e.what(), "'wide' is not a valid integer value (glyphs ->  -> layers ->  -> width) at " +
                                (package / "glyphs" / "a.glyph").string() + ", line 4, column 1");
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
