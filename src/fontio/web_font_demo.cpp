/*
 * Builds the test page for an exported web font, writes it beside the font and opens it in the
 * browser. CreateDemo drives everything: it looks up the template and the optional preview text
 * through FindDataFile, has the static helpers turn the font's data into pieces of CSS, JavaScript
 * and HTML, and puts these in place of the template's placeholders. The helpers keep no state, so
 * each can be called alone; what matters is that every text passes the escape that suits its place
 * in the page. File errors leave as exceptions from the two file helpers, while a missing template
 * ends the work before anything is written.
 */
#include "fontio/web_font_demo.h"

#include "fontdata/records/font_vocabulary.h"
#include "foundation/stream_helpers.h"
#include "foundation/system_utils.h"
#include "layout/model/feature_tags.h"
#include "platform/shell_services.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

constexpr std::u16string_view kWebDemoDataFolder = u"WOFFTest";
constexpr std::u16string_view kWebDemoTemplateFile = u"wofftest.html";
// The script and style names serve twice: as the names looked up in the data folder and as the
// names of the copies beside the page.
constexpr std::u16string_view kWebDemoScriptFile = u"wofftest.js";
constexpr std::u16string_view kWebDemoStyleFile = u"wofftest.css";
constexpr std::u16string_view kWebDemoPreviewFile = u"preview.txt";
constexpr std::u16string_view kMissingTemplateText = u"Failed to find web template file wofftest.html.";

// The page's texts break lines as the template's string list does.
constexpr std::u16string_view kLineBreak = u"\r\n";
constexpr std::u16string_view kItemIndent = u"        ";

// The tags are compared as packed 32-bit values. The array's size is written out, so adding a tag
// means raising the 31; a number larger than the list would leave zero entries at the end without
// a compile error.
constexpr std::array<uint32_t, 31> kDefaultFeatures = {
    FeatureTag("abvf"), FeatureTag("abvm"), FeatureTag("abvs"), FeatureTag("blwm"), FeatureTag("blws"),
    FeatureTag("calt"), FeatureTag("ccmp"), FeatureTag("clig"), FeatureTag("cpsp"), FeatureTag("fin2"),
    FeatureTag("fin3"), FeatureTag("fina"), FeatureTag("haln"), FeatureTag("init"), FeatureTag("isol"),
    FeatureTag("kern"), FeatureTag("liga"), FeatureTag("ljmo"), FeatureTag("locl"), FeatureTag("mark"),
    FeatureTag("med2"), FeatureTag("medi"), FeatureTag("mkmk"), FeatureTag("opbd"), FeatureTag("palt"),
    FeatureTag("pres"), FeatureTag("psts"), FeatureTag("rlig"), FeatureTag("size"), FeatureTag("tjmo"),
    FeatureTag("vjmo")};

// The escapes of a JavaScript string literal in a page: the literal's own quote, the backslash and the
// line breaks, and "<", which could otherwise begin "</script>" or "<!--" inside the script element.
std::u16string EscapeJavaScriptText(std::u16string_view aText, char16_t aQuote) {
    std::u16string result;
    result.reserve(aText.size() + 8);
    for (const char16_t c : aText) {
        // Only the literal's own quote is escaped, so the other kind passes through unchanged.
        // With a double quote as aQuote, the text a"b<c becomes a\"b\x3Cc.
        if (c == u'\\' || c == aQuote) {
            result += u'\\';
            result += c;
        } else if (c == u'\r') {
            result += u"\\r";
        } else if (c == u'\n') {
            result += u"\\n";
        } else if (c == u'<') {
            result += u"\\x3C";
        } else {
            result += c;
        }
    }
    return result;
}

std::u16string FileNameOf(std::u16string_view aPath) {
    // A path without a slash is already a file name and comes back whole.
    const size_t slash = aPath.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? aPath : aPath.substr(slash + 1));
}

// The folder with its final "/", or empty for a bare file name.
std::u16string FolderOf(std::u16string_view aPath) {
    const size_t slash = aPath.rfind(u'/');
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(aPath.substr(0, slash + 1));
}

// Expects a bare file name, which is why CreateDemo calls FileNameOf first: in a full path the
// last dot could belong to a folder. Only the last extension goes, so "My.Font.otf" gives
// "My.Font".
std::u16string WithoutExtension(std::u16string_view aFileName) {
    const size_t dot = aFileName.rfind(u'.');
    return std::u16string(dot == std::u16string_view::npos ? aFileName : aFileName.substr(0, dot));
}

// The characters U+F021 to U+F080, a line break after each one whose code is a multiple of 16.
std::u16string SymbolPreviewLine() {
    std::u16string line;
    // The 96 characters fall into six rows of 16. The first row runs from U+F021 to U+F030, whose
    // code is the first multiple of 16, and the last character, U+F080, ends the text with a line
    // break.
    for (char16_t c = 0xF021; c <= 0xF080; ++c) {
        line += c;
        if (c % 16 == 0) {
            line += u"\r\n";
        }
    }
    return line;
}

// WriteFileReplacing reports failure by a non-zero system error code; this turns it into an
// exception that carries the file name and the system's message, so callers need not check
// anything.
void WriteFileOrRaise(const std::u16string& aFileName, std::string_view aBytes) {
    const int error = WriteFileReplacing(NativePath(aFileName), aBytes);
    if (error != 0) {
        throw EFCreateError(Format(SFCreateError, {aFileName, SysErrorMessage(error)}));
    }
}

// The source is read completely before the target is written, so a source that cannot be read
// raises its error while the target is still untouched.
void CopyFileReplacing(const std::u16string& aSource, const std::u16string& aTarget) {
    TMemoryStream content;
    content.LoadFromFile(aSource);
    WriteFileOrRaise(aTarget, std::string_view(reinterpret_cast<const char*>(content.Memory()),
                                               static_cast<size_t>(content.Size())));
}

std::u16string BooleanText(bool aValue) {
    return aValue ? u"true" : u"false";
}

} // namespace

TWebFontDemo::~TWebFontDemo() = default;

std::u16string TWebFontDemo::EscapeJavaScriptQuotes(std::u16string_view aText) {
    return EscapeJavaScriptText(aText, u'\'');
}

// The surrounding quotes and the escaped quote have to be the same character, otherwise a quote in
// the text would end the literal early.
std::u16string TWebFontDemo::QuoteJavaScriptString(std::u16string_view aText) {
    return u"\"" + EscapeJavaScriptText(aText, u'"') + u"\"";
}

bool TWebFontDemo::IsDefaultFeature(uint32_t aTag) {
    return std::find(kDefaultFeatures.begin(), kDefaultFeatures.end(), aTag) != kDefaultFeatures.end();
}

bool TWebFontDemo::IsRightToLeftLocale() {
    return IsUserLocaleRightToLeft();
}

std::u16string TWebFontDemo::FontSourceDeclaration(std::u16string_view aFontBaseName, int32_t aWOFFVersions) {
    // Slashes are encoded too, since this is one file name and not a path. The encoding also turns
    // an apostrophe into %27, so the name cannot close the single-quoted url().
    const std::u16string name = URLEncodePath(aFontBaseName, false);
    const std::u16string woff2 = u"url('" + name + u".woff2') format('woff2')";
    const std::u16string woff = u"url('" + name + u".woff') format('woff')";
    switch (aWOFFVersions) {
    case 1:
        return u"        src: " + woff + u";";
    case 2:
        return u"        src: " + woff2 + u";";
    // Every value other than 1 and 2 declares both files. WOFF2 goes first because a browser takes
    // the first source whose format it supports, leaving WOFF as the fallback.
    default:
        return u"        src: " + woff2 + u"," + std::u16string(kLineBreak) + u"             " + woff + u";";
    }
}

std::u16string TWebFontDemo::PreviewItems(const std::vector<std::u16string>& aLines, bool aIsSymbolFont) {
    std::vector<std::u16string> lines;
    // The symbol line must be element 0, because the loop below recognises it by that index.
    if (aIsSymbolFont) {
        lines.push_back(SymbolPreviewLine());
    }
    lines.insert(lines.end(), aLines.begin(), aLines.end());

    std::u16string result(kLineBreak);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The symbol line ends in a line break of its own, which trimming would take.
        const std::u16string line = aIsSymbolFont && i == 0 ? lines[i] : Trim(lines[i]);
        // Blank lines and lines that begin with a semicolon are left out, so the preview file can
        // hold remarks. The test follows the trimming, so an indented semicolon counts as well.
        if (line.empty() || line.front() == u';') {
            continue;
        }
        result += kItemIndent;
        result += QuoteJavaScriptString(line);
        if (i + 1 < lines.size()) {
            result += u",";
        }
        result += kLineBreak;
    }
    return result;
}

// Makes one row per feature in the list's order, with the comma put before every row but the
// first. An empty list gives an empty text without any line break.
std::u16string TWebFontDemo::FeatureRows(const TOpenTypeFeatureTagRecList& aFeatures) {
    std::u16string result;
    for (int32_t i = 0; i < aFeatures.Count(); ++i) {
        const uint32_t tag = aFeatures.Items(i).Signature;
        if (i > 0) {
            result += u",";
        }
        result += kLineBreak;
        result += kItemIndent;
        // Tags shorter than four letters are padded with spaces at the end, which TrimRight takes
        // off for display. The description and the default flag are looked up with the untrimmed
        // tag.
        result += u"Array(" + QuoteJavaScriptString(TrimRight(TOpenTypeFeatureTagRec(tag).ToWideString())) +
                  u", " + QuoteJavaScriptString(GetFeatureDescription(tag)) + u", " +
                  BooleanText(IsDefaultFeature(tag)) + u")";
    }
    if (aFeatures.Count() > 0) {
        result += kLineBreak;
    }
    return result;
}

std::u16string TWebFontDemo::HTMLEscape(std::u16string_view aText) {
    // HTML5 knows XML's five entities.
    return EscapeXml(aText);
}

std::u16string TWebFontDemo::URLEncodePath(std::u16string_view aPath, bool aKeepSlashes) {
    static constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
    std::u16string result;
    // Encoding works on UTF-8 bytes and not on UTF-16 units, as URLs require: a space becomes %20,
    // and "é" becomes the two escapes %C3%A9.
    for (const char byte : Utf16ToUtf8(aPath)) {
        // char may be signed; without this cast a byte above 0x7F could be negative and the shift
        // below would index outside the digit table.
        const auto b = static_cast<uint8_t>(byte);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~' || (aKeepSlashes && b == '/');
        if (unreserved) {
            result += static_cast<char16_t>(b);
        } else {
            result += u'%';
            result += kHexDigits[b >> 4];
            result += kHexDigits[b & 0x0F];
        }
    }
    return result;
}

bool TWebFontDemo::FindDataFile(const std::u16string& aFileName, std::u16string& aPath) const {
    const std::u16string settings = TSystemUtils::GetSettingsFolder();
    if (!settings.empty()) {
        // aPath is overwritten by this attempt even when the file does not exist, so callers may
        // use it only after a true result.
        aPath = settings + u"/" + std::u16string(kWebDemoDataFolder) + u"/" + aFileName;
        if (FileExists(aPath)) {
            return true;
        }
    }
    // The program's data files lie in the "data" folder of its resources.
    return TSystemUtils::GetBestSourceDataPath(u"data/" + std::u16string(kWebDemoDataFolder), aFileName,
                                               aPath);
}

void TWebFontDemo::CreateDemo(const std::u16string& aFontLocation, const std::u16string& aFontName,
                              int32_t aWOFFVersions, bool aIsSymbolFont, const std::u16string& aAxes,
                              const std::u16string& aNamedInstances,
                              const TOpenTypeFeatureTagRecList& aFeatures, bool aColorFont) {
    std::u16string templatePath;
    // This check comes before any output, so a missing template leaves the font's folder as it
    // was.
    if (!FindDataFile(std::u16string(kWebDemoTemplateFile), templatePath)) {
        ShowMessageDialog(kMissingTemplateText, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
        return;
    }

    const std::u16string features = FeatureRows(aFeatures);
    TStringList pageTemplate;
    LoadStringListUTF8(pageTemplate, templatePath);

    std::vector<std::u16string> previewLines;
    std::u16string previewPath;
    // The preview file is optional: without it the list stays empty, and only a symbol font still
    // gets its own preview line.
    if (FindDataFile(std::u16string(kWebDemoPreviewFile), previewPath)) {
        TStringList preview;
        LoadStringListUTF8(preview, previewPath);
        previewLines = preview.ToVector();
    }

    // Folder and base name both come from the font's location, so the page, the web-font URLs and
    // the copied files all refer to the same folder.
    const std::u16string fontFolder = FolderOf(aFontLocation);
    const std::u16string baseName = WithoutExtension(FileNameOf(aFontLocation));
    int32_t major = 0;
    int32_t minor = 0;
    // AppVersion fills all three numbers, but no placeholder shows the build.
    int32_t build = 0;
    TSystemUtils::AppVersion(major, minor, build);

    const std::pair<std::u16string_view, std::u16string> replacements[] = {
        {u"%SYMBOLFONT%", BooleanText(aIsSymbolFont)},
        {u"%COLORFONT%", BooleanText(aColorFont)},
        {u"%INITIALDIR%", IsRightToLeftLocale() ? u"\"RTL\"" : u"\"LTR\""},
        {u"%FONTNAME%", HTMLEscape(aFontName.empty() ? baseName : aFontName)},
        {u"%FONTSOURCE%", FontSourceDeclaration(baseName, aWOFFVersions)},
        {u"%PREVIEWTEXT%", PreviewItems(previewLines, aIsSymbolFont)},
        {u"%OTFEATURES%", features},
        {u"%AXES%", aAxes},
        {u"%INSTANCES%", aNamedInstances},
        {u"%VERMAJOR%", IntToStr(major)},
        {u"%VERMINOR%", IntToStr(minor)},
        {u"%DATE%", FormatDateTime(u"c", Now())},
    };
    std::u16string page = pageTemplate.Text();
    // The array's order is the order of replacement, so moving an entry can change the result when
    // an earlier text contains a later placeholder.
    for (const auto& [placeholder, text] : replacements) {
        page = StringReplaceAll(page, placeholder, text);
    }

    const std::u16string pagePath = fontFolder + baseName + u".html";
    // The leading three bytes are the UTF-8 byte order mark, which makes a browser read the page
    // as UTF-8.
    WriteFileOrRaise(pagePath, "\xEF\xBB\xBF" + Utf16ToUtf8(page));

    for (const std::u16string_view file : {kWebDemoScriptFile, kWebDemoStyleFile}) {
        std::u16string source;
        // A script or style file that is not found is passed over silently, and the page is still
        // opened.
        if (FindDataFile(std::u16string(file), source)) {
            CopyFileReplacing(source, fontFolder + std::u16string(file));
        }
    }

    TSystemUtils::LaunchFile(u"file://" + URLEncodePath(pagePath, true));
}

} // namespace qm
