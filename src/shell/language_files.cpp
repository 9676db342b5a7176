/*
 * Turns language files into searchable translations and builds the sorted language list. A file is
 * read whole, decoded by its byte-order mark and cut into lines; a line is split into views of
 * key, property and quoted text, and its entry goes to the item of its element, created on first
 * use. Lines that are no entries, and files of the folder that fail to load, are passed over.
 * Plural rules map a count to an index into an item's list of forms.
 */
#include "shell/language_files.h"

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// The index of a name is the numeric value of its TPluralForms member, so this order must match
// the enum: form3a stands at 3, as Form3a does. Both name functions cast between the two.
constexpr std::array<std::u16string_view, 12> kPluralFormsNames = {u"form1",  u"form2a", u"form2b", u"form3a",
                                                                   u"form3b", u"form3c", u"form3d", u"form3e",
                                                                   u"form3f", u"form3g", u"form4",  u"form6"};

constexpr std::u16string_view kMetaPrefix = u"_meta.";
constexpr std::u16string_view kSnippetsPrefix = u"Snippets.";
constexpr std::u16string_view kNumberSnippetsPrefix = u"NumberSnippets.";

bool KeyStartsWith(std::u16string_view aText, std::u16string_view aPrefix) {
    return aText.substr(0, aPrefix.size()) == aPrefix;
}

// The trim of language files: every character up to U+0020 at both ends.
std::u16string_view TrimLanguageFileControls(std::u16string_view aText) {
    size_t first = 0;
    while (first < aText.size() && aText[first] <= u' ') {
        ++first;
    }
    size_t last = aText.size();
    while (last > first && aText[last - 1] <= u' ') {
        --last;
    }
    return aText.substr(first, last - first);
}

bool IsCommentLine(std::u16string_view aLine) {
    const std::u16string_view line = TrimLanguageFileControls(aLine);
    return KeyStartsWith(line, u";") || KeyStartsWith(line, u"#") || KeyStartsWith(line, u"/*") ||
           KeyStartsWith(line, u"//");
}

bool IsPropertyPart(std::u16string_view aKey, std::u16string_view aPart) {
    // The last segment counts as a property only where the kind of key allows it. A number snippet
    // takes just Forms[n] and a plain snippet takes none, so Snippets.Hint stays one whole name
    // instead of becoming the hint of an element called Snippets.
    if (KeyStartsWith(aKey, kNumberSnippetsPrefix)) {
        return KeyStartsWith(aPart, u"Forms[");
    }
    if (KeyStartsWith(aKey, kSnippetsPrefix)) {
        return false;
    }
    return aPart == u"Text" || aPart == u"TextPrompt" || aPart == u"Hint" ||
           KeyStartsWith(aPart, u"Items[") || KeyStartsWith(aPart, u"Columns[");
}

bool ReadLanguageFileBytes(const std::string& aPath, std::string& aBytes, int& aError) {
    const int fd = ::open(aPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        aError = errno;
        return false;
    }
    struct stat info {};
    // The size only spares reallocations; the loop below reads to the end of the file whatever
    // fstat reports.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        aBytes.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got > 0) {
            aBytes.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            // errno is saved before close, which may overwrite it. An interrupted read (EINTR)
            // does not get here and is tried again.
            aError = errno;
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

} // namespace

// --- Items ------------------------------------------------------------------------------------------

void TDetailedTranslationItem::AddText(std::u16string aText) {
    fText = std::move(aText);
    // The flag, not the string, records that a property was given, so an empty text still counts
    // as available.
    fAvailableProperties.Include(TItemPropertyType::Text);
}

void TDetailedTranslationItem::AddTextPrompt(std::u16string aText) {
    fTextPrompt = std::move(aText);
    fAvailableProperties.Include(TItemPropertyType::TextPrompt);
}

void TDetailedTranslationItem::AddHint(std::u16string aText) {
    fHint = std::move(aText);
    fAvailableProperties.Include(TItemPropertyType::Hint);
}

void TDetailedTranslationItem::AddItem(std::u16string aText) {
    fItems.push_back(std::move(aText));
    fAvailableProperties.Include(TItemPropertyType::Items);
}

void TDetailedTranslationItem::AddColumn(std::u16string aText) {
    fColumns.push_back(std::move(aText));
    fAvailableProperties.Include(TItemPropertyType::Columns);
}

void TDetailedTranslationItem::Clear() {
    fAvailableProperties = {};
    fText.clear();
    fTextPrompt.clear();
    fHint.clear();
    fItems.clear();
    fColumns.clear();
}

// aSrc must be another object than this one, as Clear runs before its texts are read. The element
// name is not copied, and a property absent in aSrc stays absent here instead of showing as empty
// brackets.
void TDetailedTranslationItem::AssignWithBrackets(const TDetailedTranslationItem& aSrc) {
    Clear();
    const auto bracketed = [](std::u16string_view aText) { return u"[" + std::u16string(aText) + u"]"; };
    const TItemPropertyTypes available = aSrc.AvailableProperties();
    if (available.Contains(TItemPropertyType::Text)) {
        AddText(bracketed(aSrc.Text()));
    }
    if (available.Contains(TItemPropertyType::TextPrompt)) {
        AddTextPrompt(bracketed(aSrc.TextPrompt()));
    }
    if (available.Contains(TItemPropertyType::Hint)) {
        AddHint(bracketed(aSrc.Hint()));
    }
    if (available.Contains(TItemPropertyType::Items)) {
        for (const std::u16string& entry : aSrc.Items()) {
            AddItem(bracketed(entry));
        }
    }
    if (available.Contains(TItemPropertyType::Columns)) {
        for (const std::u16string& entry : aSrc.Columns()) {
            AddColumn(bracketed(entry));
        }
    }
}

// --- Plural rules -----------------------------------------------------------------------------------

std::u16string_view PluralFormsName(TPluralForms aForms) {
    return kPluralFormsNames[static_cast<size_t>(aForms)];
}

TPluralForms PluralFormsOfName(std::u16string_view aName) {
    for (size_t i = 0; i < kPluralFormsNames.size(); ++i) {
        if (kPluralFormsNames[i] == aName) {
            return static_cast<TPluralForms>(i);
        }
    }
    return TPluralForms::Form2a;
}

int32_t PluralFormsCount(TPluralForms aForms) {
    switch (aForms) {
    case TPluralForms::Form1:
        return 1;
    case TPluralForms::Form2a:
    case TPluralForms::Form2b:
        return 2;
    case TPluralForms::Form4:
        return 4;
    case TPluralForms::Form6:
        return 6;
    // The seven Form3 rules share this branch; a new rule with another number of forms needs its
    // own case.
    default:
        return 3;
    }
}

int32_t PluralFormIndex(TPluralForms aForms, int32_t aCount) {
    // Stopping here also keeps the remainders below from deciding anything for a negative count.
    if (aCount < 0) {
        return -1;
    }
    const int32_t n = aCount;
    const int32_t n10 = n % 10;
    const int32_t n100 = n % 100;
    switch (aForms) {
    case TPluralForms::Form1:
        return 0;
    case TPluralForms::Form2a:
        return n == 1 ? 0 : 1;
    case TPluralForms::Form2b:
        return n <= 1 ? 0 : 1;
    case TPluralForms::Form3a:
        // 21 gives 0, 11 gives 1 because of the n100 test, and only 0 itself gives 2.
        return n10 == 1 && n100 != 11 ? 0 : n != 0 ? 1 : 2;
    case TPluralForms::Form3b:
        return n == 1 ? 0 : n == 2 ? 1 : 2;
    case TPluralForms::Form3c:
        // 0 and 119 give 1, while 20 and 100 give 2: n100 must be above 0, so full hundreds are
        // not treated like zero.
        return n == 1 ? 0 : (n == 0 || (n100 > 0 && n100 < 20)) ? 1 : 2;
    case TPluralForms::Form3d:
        // 22 gives 1; 12 gives 2, as its n100 lies between 10 and 19, and so does 10, whose last
        // digit is 0.
        return n10 == 1 && n100 != 11 ? 0 : n10 >= 2 && (n100 < 10 || n100 >= 20) ? 1 : 2;
    case TPluralForms::Form3e:
        return n10 == 1 && n100 != 11 ? 0 : n10 >= 2 && n10 <= 4 && (n100 < 10 || n100 >= 20) ? 1 : 2;
    case TPluralForms::Form3f:
        return n == 1 ? 0 : n >= 2 && n <= 4 ? 1 : 2;
    case TPluralForms::Form3g:
        // Only 1 itself takes the first form here: 21 gives 2, where Form3e gives 0.
        return n == 1 ? 0 : n10 >= 2 && n10 <= 4 && (n100 < 10 || n100 >= 20) ? 1 : 2;
    case TPluralForms::Form4:
        return n100 == 1 ? 0 : n100 == 2 ? 1 : n100 == 3 || n100 == 4 ? 2 : 3;
    case TPluralForms::Form6:
        // 0, 1 and 2 are matched exactly, the rest by the last two digits: 103 gives 3, 111 gives
        // 4, and 100 and 102 both give 5.
        return n == 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : n100 >= 3 && n100 <= 10 ? 3 : n100 >= 11 ? 4 : 5;
    }
    return 0;
}

// --- Lines ------------------------------------------------------------------------------------------

std::u16string UnescapeTranslationText(std::u16string_view aText) {
    std::u16string text;
    text.reserve(aText.size());
    // Start of the plain characters not copied yet. For the four characters a\nb the run a is
    // copied, the escape adds CR LF, runStart becomes 3, and the final append brings b.
    size_t runStart = 0;
    for (size_t i = 0; i < aText.size(); ++i) {
        const char16_t c = aText[i];
        if (c != u'\\' && c >= u' ') {
            continue;
        }
        // The plain run before it goes as it is; a control character is dropped.
        text.append(aText.substr(runStart, i - runStart));
        // The increment steps onto the character after the backslash, so an escape is consumed as
        // a pair and the second of two backslashes cannot start a new one. A control character
        // leaves i where it is.
        if (c == u'\\' && ++i < aText.size()) {
            switch (aText[i]) {
            case u'n':
                text += u"\r\n";
                break;
            case u't':
                text += u'\t';
                break;
            case u'\\':
                text += u'\\';
                break;
            case u'"':
                text += u'"';
                break;
            default:
                break;
            }
        }
        runStart = i + 1;
    }
    // A lone backslash at the end leaves runStart one past the size, where substr would throw;
    // this test prevents that.
    if (runStart < aText.size()) {
        text.append(aText.substr(runStart));
    }
    return text;
}

namespace {

// One entry line as views into it; the value still quoted and escaped.
struct TSplitView {
    std::u16string_view Name;
    std::u16string_view PropName;
    std::u16string_view Quoted;
};

bool SplitLineView(std::u16string_view aLine, TSplitView& aSplit) {
    if (IsCommentLine(aLine)) {
        return false;
    }
    // The first equals sign splits the line, so a text may contain more of them but a key cannot.
    const size_t equals = aLine.find(u'=');
    if (equals == std::u16string_view::npos || equals == 0) {
        return false;
    }
    const std::u16string_view key = TrimLanguageFileControls(aLine.substr(0, equals));
    const std::u16string_view value = TrimLanguageFileControls(aLine.substr(equals + 1));
    // The shortest value accepted has three characters: two quotes and the semicolon, an empty
    // text.
    if (key.empty() || value.size() <= 2 || value.front() != u'"' ||
        value.substr(value.size() - 2) != u"\";") {
        return false;
    }
    // The opening quote and the last two characters are cut off: "Yes"; has 6 characters, and the
    // 3 from index 1 are Yes. The whole key is the name unless a property is recognised below.
    aSplit = TSplitView{key, {}, value.substr(1, value.size() - 3)};
    const size_t dot = key.rfind(u'.');
    if (dot != std::u16string_view::npos && dot > 0) {
        // Main.Open.Hint becomes the name Main.Open with the property Hint; Main.Open stays whole,
        // since Open is no property.
        const std::u16string_view part = TrimLanguageFileControls(key.substr(dot + 1));
        if (IsPropertyPart(key, part)) {
            aSplit.PropName = part;
            aSplit.Name = TrimLanguageFileControls(key.substr(0, dot));
        }
    }
    return true;
}

} // namespace

TSplit SplitTranslationLine(std::u16string_view aLine) {
    TSplit split;
    TSplitView view;
    if (SplitLineView(aLine, view)) {
        split.Valid = true;
        split.Name = view.Name;
        split.PropName = view.PropName;
        split.Text = UnescapeTranslationText(view.Quoted);
    }
    return split;
}

// --- One translation --------------------------------------------------------------------------------

TTranslation::TTranslation(std::u16string aLocale, std::u16string aDescription)
    : fLocale(std::move(aLocale)), fDescription(std::move(aDescription)) {}

void TTranslation::LoadFromFile(const std::u16string& aFileName) {
    std::string bytes;
    int error = 0;
    if (!ReadLanguageFileBytes(NativePath(aFileName), bytes, error)) {
        throw EFOpenError(
            Format(u"Cannot open file \"%s\". %s", {aFileName, Utf8ToUtf16(std::strerror(error))}));
    }
    // The byte-order mark decides the encoding; without one the file is UTF-8.
    if (bytes.rfind("\xFF\xFE", 0) == 0) {
        // The two bytes of the mark are skipped. The last argument follows the byte order: false
        // for FF FE, little-endian, and true for FE FF, big-endian.
        LoadFromText(
            BytesToUtf16(reinterpret_cast<const uint8_t*>(bytes.data()) + 2, bytes.size() - 2, false));
    } else if (bytes.rfind("\xFE\xFF", 0) == 0) {
        LoadFromText(
            BytesToUtf16(reinterpret_cast<const uint8_t*>(bytes.data()) + 2, bytes.size() - 2, true));
    } else if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        LoadFromText(Utf8ToUtf16(std::string_view(bytes).substr(3)));
    } else {
        LoadFromText(Utf8ToUtf16(bytes));
    }
}

void TTranslation::LoadFromText(std::u16string_view aText) {
    fDataByName.reserve(fDataByName.size() + aText.size() / 48);
    size_t start = 0;
    while (start < aText.size()) {
        // With a, CR, LF, b the first line ends at 1 and the next starts at 3. On the last line
        // start moves past the size, which ends the outer loop.
        size_t end = start;
        while (end < aText.size() && aText[end] != u'\n' && aText[end] != u'\r') {
            ++end;
        }
        TSplitView split;
        if (SplitLineView(aText.substr(start, end - start), split)) {
            AddEntry(split.Name, split.PropName, UnescapeTranslationText(split.Quoted));
        }
        // CR LF, LF and CR each end a line.
        start = end + (end + 1 < aText.size() && aText[end] == u'\r' && aText[end + 1] == u'\n' ? 2 : 1);
    }
}

void TTranslation::LoadFromLines(const TStringList& aLines) {
    for (int32_t i = 0; i < aLines.Count(); ++i) {
        TSplitView split;
        if (SplitLineView(aLines[i], split)) {
            AddEntry(split.Name, split.PropName, UnescapeTranslationText(split.Quoted));
        }
    }
}

TDetailedTranslationItem& TTranslation::ForceItem(std::u16string_view aName) {
    const auto found = fDataByName.find(aName);
    if (found != fDataByName.end()) {
        return *found->second;
    }
    auto item = std::make_unique<TDetailedTranslationItem>(std::u16string(aName));
    TDetailedTranslationItem* raw = item.get();
    Add(std::move(item));
    // The key must view the item's own name, because aName may point into the text being loaded,
    // which need not outlive the call. The item is a separate heap object, so its name stays put
    // while the list grows; it must not be renamed or freed while the map refers to it.
    fDataByName.emplace(raw->Element(), raw);
    return *raw;
}

void TTranslation::AddEntry(const TSplit& aSplit) {
    AddEntry(aSplit.Name, aSplit.PropName, aSplit.Text);
}

void TTranslation::AddEntry(std::u16string_view aName, std::u16string_view aPropName, std::u16string aText) {
    // Meta keys set fields of the translation and make no item, so they do not count towards
    // progress. An unknown one is ignored.
    if (KeyStartsWith(aName, kMetaPrefix)) {
        if (aName == u"_meta.locale") {
            fLocale = std::move(aText);
        } else if (aName == u"_meta.language") {
            fDescription = std::move(aText);
        } else if (aName == u"_meta.pluralforms") {
            fPluralForms = PluralFormsOfName(aText);
        }
        return;
    }
    TDetailedTranslationItem& item = ForceItem(aName);
    if (aPropName.empty()) {
        item.AddText(std::move(aText));
    } else if (aPropName == u"TextPrompt") {
        item.AddTextPrompt(std::move(aText));
    } else if (aPropName == u"Hint") {
        item.AddHint(std::move(aText));
    } else if (KeyStartsWith(aPropName, u"Items[") || KeyStartsWith(aPropName, u"Forms[")) {
        // The number in the brackets is not read: entries are stored in the order of their lines,
        // so Forms[0] must come first in the file to be form 0.
        item.AddItem(std::move(aText));
    } else if (KeyStartsWith(aPropName, u"Columns[")) {
        item.AddColumn(std::move(aText));
    }
}

const TDetailedTranslationItem* TTranslation::FindTranslation(std::u16string_view aElement) const {
    const auto found = fDataByName.find(aElement);
    return found == fDataByName.end() ? nullptr : found->second;
}

const TDetailedTranslationItem* TTranslation::FindTranslation(std::u16string_view aBase,
                                                              std::u16string_view aSource) const {
    // An empty base goes straight to Globals, without a search for a key that starts with a dot.
    if (!aBase.empty()) {
        std::u16string key(aBase);
        key += u'.';
        key += aSource;
        if (const TDetailedTranslationItem* item = FindTranslation(key)) {
            return item;
        }
    }
    return FindTranslation(u"Globals." + std::u16string(aSource));
}

std::u16string TTranslation::Description() const {
    std::u16string description = fDescription.empty() ? fLocale : fDescription;
    // The locale de with the description German gives German (de). The auto entry already carries
    // the system code in its description.
    if (fLocale != u"auto") {
        description += u" (" + fLocale + u")";
    }
    return description;
}

// --- The list ---------------------------------------------------------------------------------------

TTranslation* TTranslations::FindByCountry(std::u16string_view aLang) const {
    if (aLang.size() < 3) {
        return nullptr;
    }
    for (TTranslation* translation : *this) {
        if (translation->Lang() == aLang) {
            return translation;
        }
    }
    return nullptr;
}

TTranslation* TTranslations::FindByLanguage(std::u16string_view aLang) const {
    // Without a hyphen find gives npos and substr keeps the code whole: pt-BR looks for pt, and en
    // for en.
    const std::u16string_view language = aLang.substr(0, aLang.find(u'-'));
    for (TTranslation* translation : *this) {
        if (translation->Lang() == language) {
            return translation;
        }
    }
    return nullptr;
}

void TTranslations::SortByDescription() {
    Sort([](TTranslation* const& a, TTranslation* const& b) {
        return CompareStr(a->Description(), b->Description());
    });
}

void TTranslations::CalcProgress() {
    const TTranslation* english = FindByLanguage(u"en");
    if (english == nullptr) {
        return;
    }
    const int32_t englishCount = english->Count();
    for (TTranslation* translation : *this) {
        // 150 items against 200 English ones give 0.75. The share is not capped, so a translation
        // with more items than English goes above 1.
        translation->SetProgress(
            englishCount == 0 ? 1.0 : static_cast<double>(translation->Count()) / englishCount);
    }
}

void TTranslations::Load(const std::u16string& aPath, std::u16string_view aSystemLang) {
    namespace fs = std::filesystem;
    // Errors while listing the folder are put here instead of being thrown; they end the listing,
    // and the files found so far are still loaded.
    std::error_code ec;
    const fs::path folder(Utf16ToUtf8(aPath));
    if (!aPath.empty() && fs::is_directory(folder, ec)) {
        // In name order, so that which of two files of one country is kept does not depend on the
        // file system.
        std::vector<fs::path> files;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename().string().rfind("lang.", 0) == 0 && it->is_regular_file(ec)) {
                files.push_back(it->path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            auto translation = std::make_unique<TTranslation>();
            try {
                translation->LoadFromFile(Utf8ToUtf16(file.string()));
            } catch (const std::exception&) {
                // An unreadable or undecodable file is left out; the others still load.
                continue;
            }
            // A file that sets no _meta.locale has no code to be found by and is dropped.
            if (translation->Lang().empty() || FindByCountry(translation->Lang()) != nullptr) {
                continue;
            }
            Add(std::move(translation));
        }
    }
    // With no file loaded an English entry without items stands in, so CalcProgress still finds
    // its English.
    if (Count() == 0) {
        Add(std::make_unique<TTranslation>(u"en", u"English"));
    }
    SortByDescription();
    CalcProgress();
    // The pseudo entry goes in last: put in earlier, it would be sorted among the others and
    // measured by CalcProgress.
    Insert(0, new TTranslation(u"auto", Format(u"System language (%s)", {aSystemLang})));
}

} // namespace qm
