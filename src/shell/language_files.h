#pragma once
// Language files and the language list.
//
// A language file ("lang." + a suffix, by convention the locale code) is a UTF-8 text of lines
// `key = "text";` (a byte-order mark picks another encoding). Comments begin with ";", "#", "/*" or
// "//"; any line that does not parse is skipped. A key's last segment may name a property of the
// element before it (Text, TextPrompt, Hint, Items[n], Columns[n], and Forms[n] of a number snippet).
// Keys beginning "_meta." carry the file's locale, display name and plural rule. Each file is read into
// one TTranslation; TTranslations holds them all, sorted by description, after a pseudo entry "auto".

#include "rtl/lists.h"
#include "rtl/sets.h"
#include "rtl/string_list.h"
#include "shell/name_eq_comp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

class TTranslationItem {
public:
    TTranslationItem() = default;
    explicit TTranslationItem(std::u16string aElement) : fElement(std::move(aElement)) {}
    virtual ~TTranslationItem() = default;

    const std::u16string& Element() const { return fElement; }
    const std::u16string& Text() const { return fText; }

    std::u16string fElement;
    std::u16string fText;
};

enum class TItemPropertyType : uint8_t { Size, WordWrap, Text, TextPrompt, Hint, Items, Columns };
using TItemPropertyTypes = TSet<TItemPropertyType>;

class TDetailedTranslationItem : public TTranslationItem {
public:
    using TTranslationItem::TTranslationItem;

    TItemPropertyTypes AvailableProperties() const { return fAvailableProperties; }
    const std::u16string& TextPrompt() const { return fTextPrompt; }
    const std::u16string& Hint() const { return fHint; }
    // List entries in file order; for number snippets the plural forms.
    const std::vector<std::u16string>& Items() const { return fItems; }
    const std::vector<std::u16string>& Columns() const { return fColumns; }

    void AddText(std::u16string aText);
    void AddTextPrompt(std::u16string aText);
    void AddHint(std::u16string aText);
    void AddItem(std::u16string aText);
    void AddColumn(std::u16string aText);
    void Clear();
    // Clear, then every property of aSrc as "[" + value + "]".
    void AssignWithBrackets(const TDetailedTranslationItem& aSrc);

private:
    TItemPropertyTypes fAvailableProperties;
    std::u16string fTextPrompt;
    std::u16string fHint;
    std::vector<std::u16string> fItems;
    std::vector<std::u16string> fColumns;
};

// The plural rule families of GNU gettext's "Plural-Forms" header.
enum class TPluralForms : uint8_t {
    Form1,
    Form2a,
    Form2b,
    Form3a,
    Form3b,
    Form3c,
    Form3d,
    Form3e,
    Form3f,
    Form3g,
    Form4,
    Form6
};

// The rule's name in files ("form2a"); the rule of a name, Form2a for an unknown one.
std::u16string_view PluralFormsName(TPluralForms aForms);
TPluralForms PluralFormsOfName(std::u16string_view aName);
// How many forms the rule has.
int32_t PluralFormsCount(TPluralForms aForms);
// The index of the form for the count under the rule; -1 for a negative count.
int32_t PluralFormIndex(TPluralForms aForms, int32_t aCount);

// One parsed line of a language file.
struct TSplit {
    bool Valid = false;
    std::u16string Name;
    std::u16string PropName;
    std::u16string Text;
};

// Parses one line; Valid false for comments and for lines that are no entry.
TSplit SplitTranslationLine(std::u16string_view aLine);
// The text between the quotes of a value, unescaped: \n gives CR LF, \t a tab, \\ and \" themselves,
// a backslash before anything else drops both; characters below U+0020 are dropped.
std::u16string UnescapeTranslationText(std::u16string_view aText);

class TTranslation : public TObjectList<TDetailedTranslationItem> {
public:
    TTranslation() = default;
    TTranslation(std::u16string aLocale, std::u16string aDescription);

    // Reads a language file; errors of the file system propagate.
    void LoadFromFile(const std::u16string& aFileName);
    // Reads the lines of a language file.
    void LoadFromLines(const TStringList& aLines);
    // Reads a whole language file's text.
    void LoadFromText(std::u16string_view aText);
    // Adds one parsed entry.
    void AddEntry(const TSplit& aSplit);
    void AddEntry(std::u16string_view aName, std::u16string_view aPropName, std::u16string aText);

    const TDetailedTranslationItem* FindTranslation(std::u16string_view aElement) const;
    // aBase + "." + aSource, else "Globals." + aSource.
    const TDetailedTranslationItem* FindTranslation(std::u16string_view aBase,
                                                    std::u16string_view aSource) const;
    int32_t GetPluralFormIndex(int32_t aCount) const { return PluralFormIndex(fPluralForms, aCount); }

    const std::u16string& Lang() const { return fLocale; }
    // The description (or the locale) and, except for "auto", " (" + locale + ")".
    std::u16string Description() const;
    TPluralForms PluralForms() const { return fPluralForms; }
    double Progress() const { return fTranslationProgress; }
    void SetProgress(double aValue) { fTranslationProgress = aValue; }

private:
    TDetailedTranslationItem& ForceItem(std::u16string_view aName);

    std::u16string fLocale;
    TPluralForms fPluralForms = TPluralForms::Form2a;
    std::u16string fDescription;
    // Keys are views of the items' own element names, compared exactly.
    std::unordered_map<std::u16string_view, TDetailedTranslationItem*, std::hash<std::u16string_view>,
                       TNameEqual>
        fDataByName;
    double fTranslationProgress = 0;
};

class TTranslations : public TObjectList<TTranslation> {
public:
    // None for a code of fewer than 3 characters; else the first translation of exactly that locale.
    TTranslation* FindByCountry(std::u16string_view aLang) const;
    // The first translation whose locale is the code's part before its first "-".
    TTranslation* FindByLanguage(std::u16string_view aLang) const;
    void SortByDescription();
    // Each translation's share of the English file's items (1 when that has none).
    void CalcProgress();
    // Builds the list from the "lang.*" files of the folder (may be empty); see the header comment.
    // aSystemLang is the system language code the "auto" entry names.
    void Load(const std::u16string& aPath, std::u16string_view aSystemLang);
};

} // namespace qm
