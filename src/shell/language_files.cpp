#include "shell/language_files.h"

#include "foundation/utf8_string_lists.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

namespace qm {

namespace {

constexpr std::array<std::u16string_view, 12> kPluralFormsNames = {u"form1",  u"form2a", u"form2b", u"form3a",
                                                                   u"form3b", u"form3c", u"form3d", u"form3e",
                                                                   u"form3f", u"form3g", u"form4",  u"form6"};

constexpr std::u16string_view kMetaPrefix = u"_meta.";
constexpr std::u16string_view kSnippetsPrefix = u"Snippets.";
constexpr std::u16string_view kNumberSnippetsPrefix = u"NumberSnippets.";

bool StartsWith(std::u16string_view aText, std::u16string_view aPrefix) {
    return aText.substr(0, aPrefix.size()) == aPrefix;
}

// The trim of language files: every character up to U+0020 at both ends.
std::u16string_view TrimControls(std::u16string_view aText) {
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
    const std::u16string_view line = TrimControls(aLine);
    return StartsWith(line, u";") || StartsWith(line, u"#") || StartsWith(line, u"/*") ||
           StartsWith(line, u"//");
}

bool IsPropertyPart(std::u16string_view aKey, std::u16string_view aPart) {
    if (StartsWith(aKey, kNumberSnippetsPrefix)) {
        return StartsWith(aPart, u"Forms[");
    }
    if (StartsWith(aKey, kSnippetsPrefix)) {
        return false;
    }
    return aPart == u"Text" || aPart == u"TextPrompt" || aPart == u"Hint" || StartsWith(aPart, u"Items[") ||
           StartsWith(aPart, u"Columns[");
}

} // namespace

// --- Items ------------------------------------------------------------------------------------------

void TDetailedTranslationItem::AddText(std::u16string_view aText) {
    fText = aText;
    fAvailableProperties.Include(TItemPropertyType::Text);
}

void TDetailedTranslationItem::AddTextPrompt(std::u16string_view aText) {
    fTextPrompt = aText;
    fAvailableProperties.Include(TItemPropertyType::TextPrompt);
}

void TDetailedTranslationItem::AddHint(std::u16string_view aText) {
    fHint = aText;
    fAvailableProperties.Include(TItemPropertyType::Hint);
}

void TDetailedTranslationItem::AddItem(std::u16string_view aText) {
    fItems.Add(aText);
    fAvailableProperties.Include(TItemPropertyType::Items);
}

void TDetailedTranslationItem::AddColumn(std::u16string_view aText) {
    fColumns.Add(aText);
    fAvailableProperties.Include(TItemPropertyType::Columns);
}

void TDetailedTranslationItem::Clear() {
    fAvailableProperties = {};
    fText.clear();
    fTextPrompt.clear();
    fHint.clear();
    fItems.Clear();
    fColumns.Clear();
}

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
        for (int32_t i = 0; i < aSrc.Items().Count(); ++i) {
            AddItem(bracketed(aSrc.Items()[i]));
        }
    }
    if (available.Contains(TItemPropertyType::Columns)) {
        for (int32_t i = 0; i < aSrc.Columns().Count(); ++i) {
            AddColumn(bracketed(aSrc.Columns()[i]));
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
    default:
        return 3;
    }
}

int32_t PluralFormIndex(TPluralForms aForms, int32_t aCount) {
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
        return n10 == 1 && n100 != 11 ? 0 : n != 0 ? 1 : 2;
    case TPluralForms::Form3b:
        return n == 1 ? 0 : n == 2 ? 1 : 2;
    case TPluralForms::Form3c:
        return n == 1 ? 0 : (n == 0 || (n100 > 0 && n100 < 20)) ? 1 : 2;
    case TPluralForms::Form3d:
        return n10 == 1 && n100 != 11 ? 0 : n10 >= 2 && (n100 < 10 || n100 >= 20) ? 1 : 2;
    case TPluralForms::Form3e:
        return n10 == 1 && n100 != 11 ? 0 : n10 >= 2 && n10 <= 4 && (n100 < 10 || n100 >= 20) ? 1 : 2;
    case TPluralForms::Form3f:
        return n == 1 ? 0 : n >= 2 && n <= 4 ? 1 : 2;
    case TPluralForms::Form3g:
        return n == 1 ? 0 : n10 >= 2 && n10 <= 4 && (n100 < 10 || n100 >= 20) ? 1 : 2;
    case TPluralForms::Form4:
        return n100 == 1 ? 0 : n100 == 2 ? 1 : n100 == 3 || n100 == 4 ? 2 : 3;
    case TPluralForms::Form6:
        return n == 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : n100 >= 3 && n100 <= 10 ? 3 : n100 >= 11 ? 4 : 5;
    }
    return 0;
}

// --- Lines ------------------------------------------------------------------------------------------

std::u16string UnescapeTranslationText(std::u16string_view aText) {
    std::u16string text;
    text.reserve(aText.size());
    for (size_t i = 0; i < aText.size(); ++i) {
        const char16_t c = aText[i];
        if (c == u'\\') {
            if (++i >= aText.size()) {
                break;
            }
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
        } else if (c >= u' ') {
            text += c;
        }
    }
    return text;
}

TSplit SplitTranslationLine(std::u16string_view aLine) {
    TSplit split;
    if (IsCommentLine(aLine)) {
        return split;
    }
    const size_t equals = aLine.find(u'=');
    if (equals == std::u16string_view::npos || equals == 0) {
        return split;
    }
    const std::u16string_view key = TrimControls(aLine.substr(0, equals));
    const std::u16string_view value = TrimControls(aLine.substr(equals + 1));
    if (key.empty() || value.size() <= 2 || value.front() != u'"' ||
        value.substr(value.size() - 2) != u"\";") {
        return split;
    }
    const size_t dot = key.rfind(u'.');
    if (dot != std::u16string_view::npos && dot > 0) {
        const std::u16string_view part = TrimControls(key.substr(dot + 1));
        if (IsPropertyPart(key, part)) {
            split.PropName = part;
            split.Name = TrimControls(key.substr(0, dot));
        }
    }
    if (split.PropName.empty()) {
        split.Name = key;
    }
    split.Text = UnescapeTranslationText(value.substr(1, value.size() - 3));
    split.Valid = true;
    return split;
}

// --- One translation --------------------------------------------------------------------------------

TTranslation::TTranslation(std::u16string aLocale, std::u16string aDescription)
    : fLocale(std::move(aLocale)), fDescription(std::move(aDescription)) {}

void TTranslation::LoadFromFile(const std::u16string& aFileName) {
    TStringList lines;
    LoadFromFileUTF8(lines, aFileName);
    LoadFromLines(lines);
}

void TTranslation::LoadFromLines(const TStringList& aLines) {
    for (int32_t i = 0; i < aLines.Count(); ++i) {
        const TSplit split = SplitTranslationLine(aLines[i]);
        if (split.Valid) {
            AddEntry(split);
        }
    }
}

TDetailedTranslationItem& TTranslation::ForceItem(const std::u16string& aName) {
    const auto found = fDataByName.find(aName);
    if (found != fDataByName.end()) {
        return *found->second;
    }
    auto item = std::make_unique<TDetailedTranslationItem>(aName);
    TDetailedTranslationItem* raw = item.get();
    Add(std::move(item));
    fDataByName.emplace(aName, raw);
    return *raw;
}

void TTranslation::AddEntry(const TSplit& aSplit) {
    if (StartsWith(aSplit.Name, kMetaPrefix)) {
        if (aSplit.Name == u"_meta.locale") {
            fLocale = aSplit.Text;
        } else if (aSplit.Name == u"_meta.language") {
            fDescription = aSplit.Text;
        } else if (aSplit.Name == u"_meta.pluralforms") {
            fPluralForms = PluralFormsOfName(aSplit.Text);
        }
        return;
    }
    TDetailedTranslationItem& item = ForceItem(aSplit.Name);
    const std::u16string_view prop = aSplit.PropName;
    if (prop.empty()) {
        item.AddText(aSplit.Text);
    } else if (prop == u"TextPrompt") {
        item.AddTextPrompt(aSplit.Text);
    } else if (prop == u"Hint") {
        item.AddHint(aSplit.Text);
    } else if (StartsWith(prop, u"Items[") || StartsWith(prop, u"Forms[")) {
        item.AddItem(aSplit.Text);
    } else if (StartsWith(prop, u"Columns[")) {
        item.AddColumn(aSplit.Text);
    }
}

const TDetailedTranslationItem* TTranslation::FindTranslation(std::u16string_view aElement) const {
    const auto found = fDataByName.find(aElement);
    return found == fDataByName.end() ? nullptr : found->second;
}

const TDetailedTranslationItem* TTranslation::FindTranslation(std::u16string_view aBase,
                                                              std::u16string_view aSource) const {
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
        translation->SetProgress(
            englishCount == 0 ? 1.0 : static_cast<double>(translation->Count()) / englishCount);
    }
}

void TTranslations::Load(const std::u16string& aPath, std::u16string_view aSystemLang) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder(Utf16ToUtf8(aPath));
    if (!aPath.empty() && fs::is_directory(folder, ec)) {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind("lang.", 0) != 0 || !it->is_regular_file(ec)) {
                continue;
            }
            auto translation = std::make_unique<TTranslation>();
            try {
                translation->LoadFromFile(Utf8ToUtf16(it->path().string()));
            } catch (const std::exception&) {
                // An unreadable or undecodable file is left out; the others still load.
                continue;
            }
            if (translation->Lang().empty() || FindByCountry(translation->Lang()) != nullptr) {
                continue;
            }
            Add(std::move(translation));
        }
    }
    if (Count() == 0) {
        Add(std::make_unique<TTranslation>(u"en", u"English"));
    }
    SortByDescription();
    CalcProgress();
    Insert(0, new TTranslation(u"auto", Format(u"System language (%s)", {aSystemLang})));
}

} // namespace qm
