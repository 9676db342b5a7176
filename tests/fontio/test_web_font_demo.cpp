// The web-font test page: the placeholders of the template, the JavaScript and HTML escapes, the data
// folders it reads, the files it writes and the address it opens; then the page of the program's data
// folder in headless Chromium, with web fonts made by fontTools, each face reported as loaded.

#include "fontio/web_font_demo.h"

#include "foundation/system_utils.h"
#include "layout/model/feature_tags.h"
#include "platform/shell_services.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::ReadWholeFile;

std::string U8(std::u16string_view text) {
    return Utf16ToUtf8(text);
}
// The path's bytes are taken as UTF-8, so the non-ASCII names used in these tests survive the
// conversion.
std::u16string U16(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.string());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    // Parent folders are made first because an ofstream cannot create them; a test can therefore
    // write straight into a data folder that does not exist yet.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends and byte-order marks as given. The stream is a temporary, so the
    // file is closed and complete when the statement ends, before the next call reads it.
    std::ofstream(path, std::ios::binary) << text;
}

TOpenTypeFeatureTagRecList Features(std::initializer_list<uint32_t> tags) {
    TOpenTypeFeatureTagRecList list;
    for (const uint32_t tag : tags) {
        list.AddFeature(TOpenTypeFeatureTagRec(tag));
    }
    return list;
}

// The page's text after its UTF-8 byte-order mark (which it must start with).
std::string PageText(const std::filesystem::path& path) {
    const std::string bytes = ReadWholeFile(path);
    // A mismatch is recorded without stopping, since the fatal ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << path;
    // substr(3) throws on a text of fewer than three bytes, so a short or empty file gives an
    // empty text and the caller's own checks fail instead.
    return bytes.size() < 3 ? std::string() : bytes.substr(3);
}

// Finds data files in one folder only (a missing folder finds nothing).
class TWebFontDemoInFolder : public TWebFontDemo {
public:
    explicit TWebFontDemoInFolder(std::filesystem::path folder) : fFolder(std::move(folder)) {}

protected:
    bool FindDataFile(const std::u16string& aFileName, std::u16string& aPath) const override {
        // The path is set even when the file is missing; only the returned value says whether it
        // can be used.
        aPath = U16(fFolder / U8(aFileName));
        return std::filesystem::exists(fFolder / U8(aFileName));
    }

private:
    std::filesystem::path fFolder;
};

// A fresh QM_HOME (the user's data folder lies under it), an xdg-open on PATH that notes what it is asked
// to open, and a recorder of message dialogs.
class WebFontDemo : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        // The base class goes first: everything below writes under its fRoot or depends on the
        // fresh home.
        TTempHomeFolderTest::SetUp();
        const char* path = std::getenv("PATH");
        // The value is copied because the pointer from getenv may no longer be valid after the
        // setenv below.
        fOldPath = path ? path : "";
        // The script appends one line per argument, so two launches, or one launch with two
        // arguments, would show up as two lines. It needs the execute bit set below, and its
        // folder goes to the front of PATH so that it is found before an installed xdg-open.
        WriteText(fRoot / "bin/xdg-open",
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + (fRoot / "opened").string() + "'\n");
        ::chmod((fRoot / "bin/xdg-open").c_str(), 0755);
        ::setenv("PATH", ((fRoot / "bin").string() + ":" + fOldPath).c_str(), 1);
        // Answering mrOk at once keeps a message from waiting for a user. The lambda holds this,
        // so TearDown has to remove the hook before the fixture object goes away.
        SetShowMessageDialogHook([this](std::u16string_view text, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fDialogs.emplace_back(text);
            return mrOk;
        });
    }
    void TearDown() override {
        // Launched scripts may still be appending under fRoot, so they are waited for before PATH
        // and the home folder are put back.
        EXPECT_TRUE(WaitForLaunchedChildren(30000));
        SetShowMessageDialogHook(nullptr);
        // Clears the locale hook that a test may have installed; left in place, it would make
        // later tests see a right-to-left locale.
        SetApplicationShellHooks({});
        ::setenv("PATH", fOldPath.c_str(), 1);
        TTempHomeFolderTest::TearDown();
    }

    std::filesystem::path UserDataFolder() const {
        // Worked out at each call from the current settings folder, so it follows the fresh home.
        // The folder is not created here; WriteText does that when a test puts a file in it.
        return std::filesystem::path(U8(TSystemUtils::GetSettingsFolder())) / "WOFFTest";
    }
    // The addresses xdg-open was given, once every launched program has ended.
    std::string Opened() {
        // The program is launched in the background, so reading earlier could miss its line. Tests
        // that expect no launch compare the result with an empty string, which relies on a missing
        // file reading as empty.
        EXPECT_TRUE(WaitForLaunchedChildren(30000));
        return ReadWholeFile(fRoot / "opened");
    }

    // PATH as it was before SetUp, put back in TearDown.
    std::string fOldPath;
    // The text of each message shown, in order; a test that expects none checks that this is
    // empty.
    std::vector<std::u16string> fDialogs;
};

TEST(WebFontDemoText, JavaScriptStringsEscapeTheirQuoteBackslashesLineBreaksAndTagOpenings) {
    // Single is only the inside of a single-quoted literal, and the caller supplies the quotes;
    // Double is a whole literal with its double quotes. Each form escapes its own kind of quote
    // and leaves the other alone.
    struct TCase {
        std::u16string Text;
        std::u16string Single;
        std::u16string Double;
    };
    // In the third case the name ends in a backslash and an apostrophe. Single doubles the
    // backslash and then escapes the apostrophe, giving three backslashes before it; escaping only
    // the quote would let the name's backslash cancel the escape and end the literal early. In the
    // fifth, the less-than signs become \x3C, so the HTML parser sees no end of the script
    // element, while JavaScript still reads the same character.
    const TCase cases[] = {
        {u"Regular", u"Regular", u"\"Regular\""},
        {u"it's \"x\"", u"it\\'s \"x\"", u"\"it's \\\"x\\\"\""},
        // A backslash stays one character of the name, also before a quote.
        {u"C:\\fonts\\'", u"C:\\\\fonts\\\\\\'", u"\"C:\\\\fonts\\\\'\""},
        {u"a\r\nb", u"a\\r\\nb", u"\"a\\r\\nb\""},
        {u"</script><!--", u"\\x3C/script>\\x3C!--", u"\"\\x3C/script>\\x3C!--\""},
        {u"", u"", u"\"\""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TWebFontDemo::EscapeJavaScriptQuotes(c.Text), c.Single) << U8(c.Text);
        EXPECT_EQ(TWebFontDemo::QuoteJavaScriptString(c.Text), c.Double) << U8(c.Text);
    }
    // The ampersands of the entities must not be escaped again: the less-than sign gives &lt; and
    // not &amp;lt;.
    EXPECT_EQ(TWebFontDemo::HTMLEscape(u"A&B <i>\"x\" 'y'"), u"A&amp;B &lt;i&gt;&quot;x&quot; &apos;y&apos;");
    // With true the slashes stay as folder separators. Other characters go by their UTF-8 bytes,
    // so é becomes %C3%A9, and a percent sign already in the name becomes %25 rather than being
    // read as an escape.
    EXPECT_EQ(TWebFontDemo::URLEncodePath(u"/tmp/a b#?%é/Q.html", true), u"/tmp/a%20b%23%3F%25%C3%A9/Q.html");
    // With false the slash is encoded too. Encoding the apostrophe and parentheses matters because
    // the result is placed inside url('...') in the style sheet.
    EXPECT_EQ(TWebFontDemo::URLEncodePath(u"x/y'()", false), u"x%2Fy%27%28%29");
}

TEST(WebFontDemoText, FontSourceNamesTheFilesOfTheVersionsAsked) {
    // Version 0 asks for both files, 1 for WOFF only, 2 for WOFF2 only. WOFF2 is listed first
    // because a browser takes the first source it supports. Only the last source ends in a
    // semicolon, and no line break follows it.
    EXPECT_EQ(TWebFontDemo::FontSourceDeclaration(u"QM12345", 0),
              u"        src: url('QM12345.woff2') format('woff2'),\r\n"
              u"             url('QM12345.woff') format('woff');");
    EXPECT_EQ(TWebFontDemo::FontSourceDeclaration(u"QM12345", 1),
              u"        src: url('QM12345.woff') format('woff');");
    EXPECT_EQ(TWebFontDemo::FontSourceDeclaration(u"QM12345", 2),
              u"        src: url('QM12345.woff2') format('woff2');");
    // The URL is relative; a name that is no plain URL path is percent-encoded.
    EXPECT_EQ(TWebFontDemo::FontSourceDeclaration(u"My Font's #1", 1),
              u"        src: url('My%20Font%27s%20%231.woff') format('woff');");
}

TEST(WebFontDemoText, PreviewItemsSkipEmptyAndCommentLines) {
    struct TCase {
        std::vector<std::u16string> Lines;
        std::u16string Items;
    };
    const TCase cases[] = {
        {{}, u"\r\n"},
        {{u"  one  ", u"", u"; note", u"two"}, u"\r\n        \"one\",\r\n        \"two\"\r\n"},
        // Only the last line of the list goes without a comma, even when it is a comment.
        {{u"one", u"; last"}, u"\r\n        \"one\",\r\n"},
        {{u"say \"hi\" \\o/"}, u"\r\n        \"say \\\"hi\\\" \\\\o/\"\r\n"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TWebFontDemo::PreviewItems(c.Lines, false), c.Items);
    }

    // The expected first item for a symbol font: the private-use codes F021 to F080 in six rows of
    // 16.
    std::u16string symbol;
    for (char16_t ch = 0xF021; ch <= 0xF080; ++ch) {
        symbol += ch;
        // True for F030, F040 and so on to F080. What is added is the four-character escape text,
        // not a real line break, so the JavaScript literal stays on one source line.
        if (ch % 16 == 0) {
            symbol += u"\\r\\n";
        }
    }
    // 96 characters plus six breaks of four characters make 120.
    EXPECT_EQ(symbol.size(), 96u + 6u * 4u);
    // The symbol item comes before the preview lines. Alone it has no comma; with one line after
    // it, it gets one.
    EXPECT_EQ(TWebFontDemo::PreviewItems({}, true), u"\r\n        \"" + symbol + u"\"\r\n");
    EXPECT_EQ(TWebFontDemo::PreviewItems({u"x"}, true),
              u"\r\n        \"" + symbol + u"\",\r\n        \"x\"\r\n");
}

TEST(WebFontDemoText, FeatureRowsDescribeEachTagAndMarkTheDefaultOnes) {
    // No features give an empty text, without the line break that PreviewItems writes for an empty
    // list.
    EXPECT_EQ(TWebFontDemo::FeatureRows(Features({})), u"");
    // The first field is the trimmed tag, but the fallback description keeps all four characters,
    // hence the space after Unknown_cv1. The third field says whether the feature is on by
    // default.
    EXPECT_EQ(
        TWebFontDemo::FeatureRows(Features({FeatureTag("liga"), FeatureTag("smcp"), FeatureTag("cv1 ")})),
        u"\r\n        Array(\"liga\", \"Standard Ligatures\", true),"
        u"\r\n        Array(\"smcp\", \"Small Capitals\", false),"
        u"\r\n        Array(\"cv1\", \"Unknown_cv1 \", false)\r\n");
    // A tag's own quote or backslash stays inside its string.
    EXPECT_EQ(TWebFontDemo::FeatureRows(Features({FeatureTag("a\"\\b")})),
              u"\r\n        Array(\"a\\\"\\\\b\", \"Unknown_a\\\"\\\\b\", false)\r\n");

    // These tags must answer true; a feature row carries the same answer in its last field, as
    // liga does above.
    for (const uint32_t tag :
         {FeatureTag("abvf"), FeatureTag("abvm"), FeatureTag("abvs"), FeatureTag("blwm"), FeatureTag("blws"),
          FeatureTag("calt"), FeatureTag("ccmp"), FeatureTag("clig"), FeatureTag("cpsp"), FeatureTag("fin2"),
          FeatureTag("fin3"), FeatureTag("fina"), FeatureTag("haln"), FeatureTag("init"), FeatureTag("isol"),
          FeatureTag("kern"), FeatureTag("liga"), FeatureTag("ljmo"), FeatureTag("locl"), FeatureTag("mark"),
          FeatureTag("med2"), FeatureTag("medi"), FeatureTag("mkmk"), FeatureTag("opbd"), FeatureTag("palt"),
          FeatureTag("pres"), FeatureTag("psts"), FeatureTag("rlig"), FeatureTag("size"), FeatureTag("tjmo"),
          FeatureTag("vjmo")}) {
        EXPECT_TRUE(TWebFontDemo::IsDefaultFeature(tag)) << U8(FeatureTagToTrimmedString(tag));
    }
    // Tags are compared exactly, so LIGA in capitals is not the default feature liga.
    for (const uint32_t tag :
         {FeatureTag("curs"), FeatureTag("smcp"), FeatureTag("dlig"), FeatureTag("LIGA")}) {
        EXPECT_FALSE(TWebFontDemo::IsDefaultFeature(tag));
    }
}

TEST_F(WebFontDemo, TemplatePlaceholdersAreReplacedInOrderAndThePageOpens) {
    const std::filesystem::path data = UserDataFolder();
    // Each group of placeholders has its own line, so the checks below can go by line number. The
    // template ends its lines with LF, while the page must have CRLF.
    WriteText(data / "wofftest.html", "S=%SYMBOLFONT% C=%COLORFONT% D=%INITIALDIR%\n"
                                      "N=%FONTNAME%\n"
                                      "F=%FONTSOURCE%\n"
                                      "P=[%PREVIEWTEXT%]\n"
                                      "O=[%OTFEATURES%]\n"
                                      "A=%AXES% I=%INSTANCES% V=%VERMAJOR%.%VERMINOR%\n"
                                      "T=%DATE%\n");
    // The byte-order mark has to be dropped, or the first line would not start with its semicolon
    // and would appear as preview text. The comment at the end makes "zwei" keep its comma.
    WriteText(data / "preview.txt", "\xEF\xBB\xBF"
                                    "; the test lines\n"
                                    "Grüße \"aus\" C:\\fonts\n"
                                    "\n"
                                    "  zwei  \n"
                                    "; the end\n");
    WriteText(data / "wofftest.js", "// user script\n");
    WriteText(data / "wofftest.css", "/* user style */\n");
    const std::filesystem::path out = fRoot / "out folder";
    std::filesystem::create_directories(out);
    // An older copy beside the font, which must be replaced by the user's script.
    WriteText(out / "wofftest.js", "// an older script\n");

    // Without a hook the locale counts as left-to-right; the hook set next turns the page's D
    // value into RTL.
    EXPECT_FALSE(TWebFontDemo::IsRightToLeftLocale());
    TApplicationShellHooks hooks;
    hooks.RightToLeftLocale = [] { return true; };
    SetApplicationShellHooks(hooks);
    EXPECT_TRUE(TWebFontDemo::IsRightToLeftLocale());

    int32_t major = 0, minor = 0, build = 0;
    TSystemUtils::AppVersion(major, minor, build);
    // The page's date is taken somewhere between before and after, so either stamp is accepted and
    // a clock tick during the call does no harm.
    const TDateTime before = Now();
    // A later placeholder in a replacement text is replaced in its turn.
    TWebFontDemo().CreateDemo(U16(out / "QM12345.woff"), u"Dé<mo> & \"Co\" %VERMAJOR%", 0, true,
                              u"{'wght': 1}", u"{}", Features({FeatureTag("kern"), FeatureTag("ss01")}),
                              false);
    const TDateTime after = Now();

    const std::string page = PageText(out / "QM12345.html");
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
        // Checked before back(), which is undefined on an empty string. getline splits at LF, so
        // each line must still end in the CR of its CRLF.
        ASSERT_FALSE(line.empty()) << page;
        ASSERT_EQ(line.back(), '\r') << page;
        lines.push_back(line.substr(0, line.size() - 1));
    }
    // Seven template lines become 15: the font source takes 2, the preview 5 (its brackets and
    // three items), the features 4, and the other four lines one each. This is fatal because the
    // checks below index into lines.
    ASSERT_EQ(lines.size(), 15u) << page;
    const std::string version = std::to_string(major);
    EXPECT_EQ(lines[0], "S=true C=false D=\"RTL\"");
    // The name's own %VERMAJOR% has become the version number, and its special characters are
    // escaped.
    EXPECT_EQ(lines[1], "N=Dé&lt;mo&gt; &amp; &quot;Co&quot; " + version);
    EXPECT_EQ(lines[2], "F=        src: url('QM12345.woff2') format('woff2'),");
    EXPECT_EQ(lines[3], "             url('QM12345.woff') format('woff');");
    EXPECT_EQ(lines[4], "P=[");
    // The symbol item, present because the font was passed as a symbol font. Only its indent,
    // quotes and comma are checked here; its characters are covered by the preview test above.
    EXPECT_EQ(lines[5].substr(0, 9), "        \"");
    EXPECT_EQ(lines[5].substr(lines[5].size() - 2), "\",");
    EXPECT_EQ(lines[6], "        \"Grüße \\\"aus\\\" C:\\\\fonts\",");
    EXPECT_EQ(lines[7], "        \"zwei\",");
    EXPECT_EQ(lines[8], "]");
    EXPECT_EQ(lines[9], "O=[");
    EXPECT_EQ(lines[10], "        Array(\"kern\", \"Kerning\", true),");
    EXPECT_EQ(lines[11], "        Array(\"ss01\", \"Stylistic Set 1\", false)");
    EXPECT_EQ(lines[12], "]");
    EXPECT_EQ(lines[13], "A={'wght': 1} I={} V=" + version + "." + std::to_string(minor));
    // Drops the leading "T=".
    const std::string stamp = lines[14].substr(2);
    EXPECT_TRUE(stamp == U8(FormatDateTime(u"c", before)) || stamp == U8(FormatDateTime(u"c", after)))
        << stamp;

    EXPECT_EQ(ReadWholeFile(out / "wofftest.js"), "// user script\n");
    EXPECT_EQ(ReadWholeFile(out / "wofftest.css"), "/* user style */\n");
    // The whole file is compared, so the page was opened exactly once. The expected address takes
    // fRoot unencoded, which holds as long as the temporary path has no characters that need
    // encoding.
    EXPECT_EQ(Opened(), "file://" + fRoot.string() + "/out%20folder/QM12345.html\n");
    EXPECT_TRUE(fDialogs.empty());
}

TEST_F(WebFontDemo, AnEmptyNameShowsTheFileNameAndTheProgramsTemplateServes) {
    const std::filesystem::path out = fRoot / "out";
    std::filesystem::create_directories(out);
    // No user data is written here, so the template, script and style come from the program's
    // folder. The last argument marks a colour font and the fourth a symbol font.
    TWebFontDemo().CreateDemo(U16(out / "QM777.woff2"), u"", 2, false, u"{}", u"{}", Features({}), true);

    const std::string page = PageText(out / "QM777.html");
    // With no font name the page shows the file name without its folder and extension.
    EXPECT_NE(page.find("<h1 id=\"fontname\">QM777</h1>"), std::string::npos) << page;
    EXPECT_NE(page.find("        src: url('QM777.woff2') format('woff2');"), std::string::npos) << page;
    EXPECT_NE(page.find("colorFont: true,"), std::string::npos);
    EXPECT_NE(page.find("initialDir: \"LTR\","), std::string::npos);
    // Catches a placeholder that the shipped template uses but CreateDemo does not fill.
    EXPECT_FALSE(std::regex_search(page, std::regex("%[A-Z]+%"))) << "a placeholder is left: " << page;
    const std::filesystem::path program =
        std::filesystem::path(U8(TSystemUtils::ProgramDataFolder())) / "data/WOFFTest";
    EXPECT_EQ(ReadWholeFile(out / "wofftest.js"), ReadWholeFile(program / "wofftest.js"));
    EXPECT_EQ(ReadWholeFile(out / "wofftest.css"), ReadWholeFile(program / "wofftest.css"));
    EXPECT_EQ(Opened(), "file://" + out.string() + "/QM777.html\n");
}

TEST_F(WebFontDemo, AMissingTemplateIsReportedAndNothingIsWritten) {
    const std::filesystem::path out = fRoot / "out";
    std::filesystem::create_directories(out);
    TWebFontDemoInFolder(fRoot / "no data")
        .CreateDemo(U16(out / "QM1.woff"), u"Font", 0, false, u"{}", u"{}", Features({}), false);
    // Exactly one message, naming the file that was looked for; no exception reaches the test.
    EXPECT_EQ(fDialogs, std::vector<std::u16string>{u"Failed to find web template file wofftest.html."});
    EXPECT_TRUE(testing::NamesInFolder(out).empty());
    EXPECT_EQ(Opened(), "");
}

TEST_F(WebFontDemo, WithoutScriptAndStyleOnlyThePageIsWritten) {
    WriteText(fRoot / "data/wofftest.html", "<p>%FONTNAME%</p>\n");
    const std::filesystem::path out = fRoot / "out";
    std::filesystem::create_directories(out);
    TWebFontDemoInFolder(fRoot / "data")
        .CreateDemo(U16(out / "QM1.woff"), u"Font", 0, false, u"{}", u"{}", Features({}), false);
    // The template alone is required: a missing script or style sheet is passed over without a
    // message, as the empty dialog list confirms.
    EXPECT_EQ(testing::NamesInFolder(out), std::set<std::string>{"QM1.html"});
    EXPECT_EQ(PageText(out / "QM1.html"), "<p>Font</p>\r\n");
    EXPECT_TRUE(fDialogs.empty());
}

TEST_F(WebFontDemo, AFolderThatCannotTakeThePageRaisesTheFileErrorAndOpensNothing) {
    const std::u16string location = U16(fRoot / "missing folder" / "QM1.woff");
    try {
        // The template is found in the program's folder, so the failure comes from creating the
        // page in a folder that does not exist; CreateDemo does not make it.
        TWebFontDemo().CreateDemo(location, u"Font", 0, false, u"{}", u"{}", Features({}), false);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        // The message must name the page that could not be created, not the font file that was
        // passed in.
        EXPECT_NE(e.Message().find(U16(fRoot / "missing folder" / "QM1.html")), std::u16string::npos)
            << U8(e.Message());
    }
    EXPECT_EQ(Opened(), "");
}

// --- In the browser -----------------------------------------------------------------------------------

std::string FindChromium() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // Folders are the outer loop, so an earlier PATH folder wins over the preferred name in a
        // later one.
        for (const char* name : {"chromium", "chromium-browser"}) {
            const std::string candidate = dir + "/" + name;
            // An empty PATH entry is skipped; it would otherwise turn into a look in the root
            // folder.
            if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
    }
    // An empty result means not found, and the browser test is then skipped.
    return {};
}

// Small web fonts of DejaVu Sans (its Latin, Greek and Cyrillic), as <base>.woff and <base>.woff2.
constexpr const char* kMakeWebFonts = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools import subset
font = TTFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
options = subset.Options()
options.layout_features = ["*"]
options.name_IDs = ["*"]
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=list(range(0x20, 0x250)) + list(range(0x370, 0x530)) + [0x2014])
subsetter.subset(font)
for flavor in ("woff", "woff2"):
    font.flavor = flavor
    font.save(sys.argv[1] + "." + flavor)
)PY";

// The page at the address, as headless Chromium leaves its document once the page's script has run.
constexpr const char* kDumpDom = R"PY(
import subprocess, sys
chromium, profile, address = sys.argv[1:4]
run = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                      "--user-data-dir=" + profile, "--virtual-time-budget=10000", "--dump-dom", address],
                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
if run.returncode != 0:
    sys.exit("chromium failed: " + run.stderr.decode("utf-8", "replace"))
sys.stdout.write(run.stdout.decode("utf-8"))
)PY";

// The element that starts with the opening text, to its closing tag (none nested of the same name).
std::string ElementText(const std::string& dom, const std::string& opening, const std::string& closing) {
    const size_t start = dom.find(opening);
    if (start == std::string::npos) {
        // Naming the missing element makes the failed comparison explain itself.
        return "(no " + opening + ")";
    }
    const size_t end = dom.find(closing, start);
    // The opening text may be just the start of a tag, with further attributes after it. The
    // length runs from start to the end of the closing tag; without a closing tag the rest of the
    // document is returned.
    return end == std::string::npos ? dom.substr(start) : dom.substr(start, end + closing.size() - start);
}

TEST_F(WebFontDemo, ChromiumLoadsEveryFaceOfThePageAndShowsTheTextsAsGiven) {
    const std::string chromium = FindChromium();
    if (chromium.empty()) {
        GTEST_SKIP() << "chromium is not installed";
    }
    const std::filesystem::path out = fRoot / "web fonts";
    std::filesystem::create_directories(out);
    // The space and the # must be encoded in both the page address and the style sheet's URLs; a
    // bare # would start a fragment and cut the name short. The Python script adds the extensions.
    const std::filesystem::path font = out / "Demo #1";
    testing::RunPythonScript(kMakeWebFonts, {font.string()});
    // WOFF2 is saved last, so its presence means the WOFF file was saved too.
    ASSERT_TRUE(std::filesystem::exists(out / "Demo #1.woff2"));

    WriteText(UserDataFolder() / "preview.txt", "C:\\fonts \"x\" </script> 'y'\nЛюбя, съешь — ξ\n");
    // An apostrophe, a backslash and a closing script tag in one name. CreateDemo inserts the axes
    // and instances as given, so whoever builds those texts must escape the names, as done below.
    const std::u16string axisName = u"We'ight\\</script>";
    const std::u16string axes = u"{\r\n        'wght': {name: '" +
                                TWebFontDemo::EscapeJavaScriptQuotes(axisName) +
                                u"', value: 400, min: 100, max: 900}\r\n      }";
    const std::u16string instances = u"{\r\n        '" + TWebFontDemo::EscapeJavaScriptQuotes(u"Bo'ld") +
                                     u"': {\r\n          'wght': 700\r\n        }\r\n      }";
    const std::u16string name = u"Dé<mo> & \"Co\"";
    // Compared as a whole, so the list must be marked done and hold exactly one face, with the
    // status loaded.
    const std::string loaded =
        "<ul id=\"fontstatus\" data-done=\"true\"><li class=\"loaded\" data-status=\"loaded\">"
        "QuillmoorTestFont: loaded</li></ul>";

    const auto dumpPage = [&](int32_t versions) {
        // xdg-open's file is appended to, so the address of an earlier run must go first.
        std::filesystem::remove(fRoot / "opened");
        TWebFontDemo().CreateDemo(U16(out / "Demo #1.woff"), name, versions, false, axes, instances,
                                  Features({FeatureTag("liga"), FeatureTag("smcp")}), false);
        std::string address = Opened();
        EXPECT_EQ(address, "file://" + fRoot.string() + "/web%20fonts/Demo%20%231.html\n");
        if (!address.empty()) {
            // Removes the line feed that the script writes after the address; pop_back on an empty
            // string is undefined, hence the test before it.
            address.pop_back();
        }
        // The browser profile lies under fRoot, which keeps the run away from the user's own
        // profile.
        return testing::RunPythonScript(kDumpDom, {chromium, (fRoot / "profile").string(), address});
    };

    // Each file on its own (WOFF only, WOFF2 only), then both.
    for (const int32_t versions : {1, 2, 0}) {
        SCOPED_TRACE(versions);
        const std::string dom = dumpPage(versions);
        EXPECT_EQ(ElementText(dom, "<ul id=\"fontstatus\"", "</ul>"), loaded) << dom;
        // The browser writes its document out anew: in text the angle brackets and ampersand stay
        // entities but quotes are plain, while inside the attributes checked next quotes appear as
        // &quot;.
        EXPECT_NE(dom.find("<h1 id=\"fontname\">Dé&lt;mo&gt; &amp; \"Co\"</h1>"), std::string::npos) << dom;
        // liga is on by default and stands without a value, which means on in CSS; smcp is not and
        // gets 0. The weight is the axis's own value of 400, not the instance's 700.
        EXPECT_NE(
            dom.find(
                "<p dir=\"ltr\" style=\"font-feature-settings: &quot;liga&quot;, &quot;smcp&quot; 0; "
                "font-variation-settings: &quot;wght&quot; 400;\">C:\\fonts \"x\" &lt;/script&gt; 'y'</p>"),
            std::string::npos)
            << dom;
        EXPECT_NE(dom.find(">Любя, съешь — ξ</p>"), std::string::npos) << dom;
        // The name reads as it did before escaping, with one apostrophe and one backslash, so the
        // script undid the escapes exactly once.
        EXPECT_NE(dom.find("<span>We'ight\\&lt;/script&gt; (wght)</span>"), std::string::npos) << dom;
        EXPECT_NE(dom.find("<option value=\"Bo'ld\">Bo'ld</option>"), std::string::npos) << dom;
        EXPECT_NE(dom.find("<span class=\"tag\">smcp</span> Small Capitals</label>"), std::string::npos)
            << dom;
    }

    // A file the browser cannot decode is reported as such.
    WriteText(out / "Demo #1.woff2", "wOF2 but no font");
    // Version 2 names only the damaged file. With version 0 the browser could fall back to the
    // intact WOFF and still report the face as loaded.
    const std::string dom = dumpPage(2);
    EXPECT_EQ(ElementText(dom, "<ul id=\"fontstatus\"", "</ul>"),
              "<ul id=\"fontstatus\" data-done=\"true\"><li class=\"error\" data-status=\"error\">"
              "QuillmoorTestFont: error</li></ul>")
        << dom;
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
