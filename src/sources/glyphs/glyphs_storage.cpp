/*
 * Builds a tree of keyed entries and renders it as .glyphs property-list text, then as UTF-8
 * bytes. Callers fill a dictionary through its Add methods, which wrap a value in an entry of the
 * matching kind and give the dictionary ownership; AddPairDict, AddList and AddNodes return a
 * reference through which the nested part is filled. Export on the root sorts its entries and lets
 * them append key and value to one shared string, recursing into nested dictionaries and lists.
 * GlyphsFileBytes comes last, on the finished text.
 */
#include "sources/glyphs/glyphs_storage.h"

#include "fontdata/kinds/color_tags.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/known_tags.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qm {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

// Widens char by char without decoding, so the text must be 7-bit ASCII; UTF-8 bytes passed here
// would turn into wrong code units.
void AppendAscii(std::u16string& aBuilder, std::string_view aText) {
    aBuilder.append(aText.begin(), aText.end());
}

void AppendInteger(std::u16string& aBuilder, int64_t aValue) {
    // The longest int64_t takes 20 characters with its sign, so the conversion cannot run out of
    // room and its error code needs no check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
    AppendAscii(aBuilder, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// Accented and other non-ASCII letters fall outside these ranges and so force quotes.
bool IsBareChar(char16_t aChar) {
    return (aChar >= u'A' && aChar <= u'Z') || (aChar >= u'a' && aChar <= u'z') ||
           (aChar >= u'0' && aChar <= u'9') || aChar == u'.' || aChar == u'_';
}

} // namespace

void AppendNumber(std::u16string& aBuilder, double aValue) {
    if (!std::isfinite(aValue)) {
        // Not a number the format can hold; the model never has one.
        aBuilder += u'0';
        return;
    }
    // The largest double has 309 integer digits; with sign, point and three decimals that makes
    // 314 characters, so the buffer holds every finite value.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::fixed, 3);
    char* end = result.ptr;
    // Fixed format with three decimals always prints a point, so this loop stops there at the
    // latest and never eats zeros of the integer part: 100 goes "100.000", "100.", "100", and 12.5
    // goes "12.500", "12.5".
    while (end > buffer && end[-1] == '0') {
        --end;
    }
    if (end > buffer && end[-1] == '.') {
        --end;
    }
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    // A small negative value rounds to zero but keeps its sign: -0.0004 prints as "-0.000" and is
    // trimmed to "-0".
    if (text == "-0") {
        text = "0";
    }
    AppendAscii(aBuilder, text);
}

std::u16string FormatNumber(double aValue) {
    std::u16string result;
    AppendNumber(result, aValue);
    return result;
}

std::u16string MasterID(int32_t aMasterIndex) {
    char buffer[24];
    // The precision is a minimum digit count, so indexes above 999 are not cut. The same index
    // must give the same text wherever a master is referred to.
    std::snprintf(buffer, sizeof buffer, "m%.3d", aMasterIndex);
    std::u16string result;
    AppendAscii(result, buffer);
    return result;
}

bool GlyphsTextIsBare(std::u16string_view aText) {
    // Empty text needs quotes to be visible at all, and a leading digit needs them too, so the
    // string "2x" is quoted. Integer and double entries do not pass through this test and are
    // written bare, even when negative.
    if (aText.empty() || (aText[0] >= u'0' && aText[0] <= u'9')) {
        return false;
    }
    return std::all_of(aText.begin(), aText.end(), IsBareChar);
}

// Only the double quote and the backslash are escaped. Line breaks inside the text go through raw,
// and GlyphsFileBytes later turns them into CR LF like those of the layout.
void AppendGlyphsText(std::u16string& aBuilder, std::u16string_view aText, bool aAlwaysQuote) {
    if (!aAlwaysQuote && GlyphsTextIsBare(aText)) {
        aBuilder += aText;
        return;
    }
    aBuilder += u'"';
    for (const char16_t c : aText) {
        if (c == u'"' || c == u'\\') {
            aBuilder += u'\\';
        }
        aBuilder += c;
    }
    aBuilder += u'"';
}

std::string GlyphsFileBytes(std::u16string_view aText) {
    std::string result;
    // A guess that leaves room for some multi-byte characters; the string still grows when the
    // text needs more.
    result.reserve(aText.size() + aText.size() / 8);
    const size_t n = aText.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = aText[i];
        if (c < 0x80) {
            if (c == u'\r') {
                result += "\r\n";
                // The LF of a CR LF pair is skipped here, otherwise the next round would write a
                // second line break for it.
                if (i + 1 < n && aText[i + 1] == u'\n') {
                    ++i;
                }
            } else if (c == u'\n') {
                result += "\r\n";
            } else {
                result += static_cast<char>(c);
            }
            continue;
        }
        uint32_t code = c;
        // A high surrogate counts as a pair only if a low one follows. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and the extra increment steps over the low half. A half
        // left alone falls to the next branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && aText[i + 1] >= 0xDC00 && aText[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) +
                   (static_cast<uint32_t>(aText[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            code = 0xFFFD;
        }
        // The lead byte tells the sequence length and the following bytes carry six bits each:
        // 0xE9 becomes C3 A9, and 0x1F600 becomes F0 9F 98 80. Values below 0x80 were handled
        // above.
        if (code < 0x800) {
            result += static_cast<char>(0xC0 | (code >> 6));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            result += static_cast<char>(0xE0 | (code >> 12));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (code >> 18));
            result += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return result;
}

// The default language is tested before the name lookup, so it gives "dflt" whatever that lookup
// would return. Callers must check for an empty result.
std::u16string GlyphsLanguageCode(int32_t aLanguageID) {
    if (aLanguageID == kDefaultNameLanguage) {
        return u"dflt";
    }
    return GlyphsLanguageName(aLanguageID);
}

// ---- entries

TGlyphsStorageBase::~TGlyphsStorageBase() = default;

// The key follows the same quoting rule as a text value, so a key with a space or hyphen comes out
// in quotes.
void TGlyphsStorageBase::ExportKeyValue(std::u16string& aBuilder) const {
    AppendGlyphsText(aBuilder, fKey);
    aBuilder += u" = ";
    ExportValue(aBuilder);
    aBuilder += u';';
    aBuilder += kLineBreak;
}

void TGlyphsStorageString::ExportValue(std::u16string& aBuilder) const {
    AppendGlyphsText(aBuilder, Value);
}

// Passes true for aAlwaysQuote, so even text that could stand bare, such as "abc", is quoted.
void TGlyphsStorageStringBackslash::ExportValue(std::u16string& aBuilder) const {
    AppendGlyphsText(aBuilder, Value, true);
}

void TGlyphsStorageInteger::ExportValue(std::u16string& aBuilder) const {
    AppendInteger(aBuilder, Value);
}

void TGlyphsStorageDouble::ExportValue(std::u16string& aBuilder) const {
    AppendNumber(aBuilder, Value);
}

namespace {

// Shared by the float and integer lists; aAppend writes one number. The values 1 and 2 give
// "(1,2)" as a tuple, else a line break after "(", after the comma and before ")".
template <class TValues, class TAppend>
void ExportNumberList(std::u16string& aBuilder, const TValues& aValues, bool aAsTuple, TAppend aAppend) {
    aBuilder += u'(';
    if (!aAsTuple) {
        aBuilder += kLineBreak;
    }
    for (int32_t i = 0; i < aValues.Count(); ++i) {
        if (i > 0) {
            aBuilder += u',';
            if (!aAsTuple) {
                aBuilder += kLineBreak;
            }
        }
        aAppend(aBuilder, aValues.Items(i));
    }
    // An empty list already has the break after "(", so a second one is left out; an empty tuple
    // is just "()".
    if (aValues.Count() > 0 && !aAsTuple) {
        aBuilder += kLineBreak;
    }
    aBuilder += u')';
}

} // namespace

void TGlyphsStorageDoubles::ExportValue(std::u16string& aBuilder) const {
    ExportNumberList(aBuilder, fValues, fAsTuple, [](std::u16string& aOut, float aValue) {
        AppendNumber(aOut, static_cast<double>(aValue));
    });
}

void TGlyphsStorageIntegers::ExportValue(std::u16string& aBuilder) const {
    ExportNumberList(aBuilder, fValues, fAsTuple,
                     [](std::u16string& aOut, int32_t aValue) { AppendInteger(aOut, aValue); });
}

TGlyphsStorageDict::TGlyphsStorageDict(std::u16string aKey)
    : TGlyphsStorageBase(std::move(aKey)), fDict(std::make_unique<TGlyphsDictionaryBase>()) {}

// Defined here because the header only forward-declares TGlyphsDictionaryBase before this class,
// and deleting through the unique_ptr needs the complete type.
TGlyphsStorageDict::~TGlyphsStorageDict() = default;

// Although this method is const, Export sorts the nested dictionary in place; the constness does
// not reach through the unique_ptr.
void TGlyphsStorageDict::ExportValue(std::u16string& aBuilder) const {
    fDict->Export(aBuilder);
}

TGlyphsDictionaries::TGlyphsDictionaries() = default;
TGlyphsDictionaries::~TGlyphsDictionaries() = default;

// The reference stays valid while the list grows, because the vector moves its pointers and not
// the dictionaries themselves.
TGlyphsDictionaryBase& TGlyphsDictionaries::Add(std::unique_ptr<TGlyphsDictionaryBase> aDict) {
    fItems.push_back(std::move(aDict));
    return *fItems.back();
}

// Dictionaries are written in the order they were added. The breaks after "(" and before ")" do
// not depend on the count, so an empty list still gets both.
void TGlyphsStorageList::ExportValue(std::u16string& aBuilder) const {
    aBuilder += u'(';
    aBuilder += kLineBreak;
    for (int32_t i = 0; i < fDicts.Count(); ++i) {
        if (i > 0) {
            aBuilder += u',';
            aBuilder += kLineBreak;
        }
        fDicts.Items(i).Export(aBuilder);
    }
    aBuilder += kLineBreak;
    aBuilder += u')';
}

TGlyphsDictionaryBase& TGlyphsStorageList::AddDict() {
    return fDicts.AddNew<TGlyphsDictionaryBase>();
}

void TGlyphsStorageList::AddDictValue(const std::u16string& aKey, const std::u16string& aValue) {
    if (aValue.empty()) {
        return;
    }
    TGlyphsDictionaryBase& dict = AddDict();
    dict.AddPair(u"key", aKey);
    dict.AddPair(u"value", aValue);
}

// The outer dictionary is added before the names are looked at, so when none of them has a
// language code it remains, with an empty "values" list.
void TGlyphsStorageList::AddDictValues(const std::u16string& aKey, const TSingleNameList& aNames) {
    if (aNames.Count() == 0) {
        return;
    }
    TGlyphsDictionaryBase& dict = AddDict();
    dict.AddPair(u"key", aKey);
    TGlyphsStorageList& values = dict.AddList(u"values");
    for (const TSingleName* name : aNames) {
        const std::u16string code = GlyphsLanguageCode(name->Language);
        if (code.empty()) {
            continue;
        }
        TGlyphsDictionaryBase& entry = values.AddDict();
        entry.AddPair(u"language", code);
        entry.AddPair(u"value", name->Value);
    }
}

// Node texts are appended exactly as stored, with no quoting or escaping, so the caller must
// supply them in their final form.
void TGlyphsStorageNodes::ExportValue(std::u16string& aBuilder) const {
    aBuilder += u'(';
    aBuilder += kLineBreak;
    for (size_t i = 0; i < fNodes.size(); ++i) {
        if (i > 0) {
            aBuilder += u',';
            aBuilder += kLineBreak;
        }
        aBuilder += fNodes[i];
    }
    aBuilder += kLineBreak;
    aBuilder += u')';
}

// ---- dictionaries

TGlyphsDictionaryBase::TGlyphsDictionaryBase() = default;
TGlyphsDictionaryBase::~TGlyphsDictionaryBase() = default;

// Linear search by exact key. Adding does not check for duplicates, so later entries with the same
// key stay hidden from this method but are still rendered.
TGlyphsStorageBase* TGlyphsDictionaryBase::Find(std::u16string_view aKey) const {
    for (const auto& entry : fItems) {
        if (entry->fKey == aKey) {
            return entry.get();
        }
    }
    return nullptr;
}

TGlyphsStorageBase& TGlyphsDictionaryBase::Add(std::unique_ptr<TGlyphsStorageBase> aEntry) {
    fItems.push_back(std::move(aEntry));
    return *fItems.back();
}

void TGlyphsDictionaryBase::AddPair(const std::u16string& aKey, const std::u16string& aValue) {
    Add(std::make_unique<TGlyphsStorageString>(aKey, aValue));
}

void TGlyphsDictionaryBase::AddPair(const std::u16string& aKey, int32_t aValue) {
    Add(std::make_unique<TGlyphsStorageInteger>(aKey, aValue));
}

// Stored as the integer 1 or 0. A string literal would also convert to bool ahead of
// std::u16string, which is why the header has a separate char16_t pointer overload that must stay.
void TGlyphsDictionaryBase::AddPair(const std::u16string& aKey, bool aValue) {
    Add(std::make_unique<TGlyphsStorageInteger>(aKey, aValue ? 1 : 0));
}

void TGlyphsDictionaryBase::AddPair(const std::u16string& aKey, double aValue) {
    Add(std::make_unique<TGlyphsStorageDouble>(aKey, aValue));
}

void TGlyphsDictionaryBase::AddPair(const std::u16string& aKey, const TTag& aValue) {
    Add(std::make_unique<TGlyphsStorageString>(aKey, TagToString(aValue)));
}

// Copies the numbers, so the caller's list may change or go away afterwards.
void TGlyphsDictionaryBase::AddPair(const std::u16string& aKey, const TIntegerList& aValue, bool aAsTuple) {
    auto entry = std::make_unique<TGlyphsStorageIntegers>(aKey);
    for (int32_t i = 0; i < aValue.Count(); ++i) {
        entry->fValues.Add(aValue.Items(i));
    }
    entry->fAsTuple = aAsTuple;
    Add(std::move(entry));
}

void TGlyphsDictionaryBase::AddPair(const std::u16string& aKey, const TTagObject& aValue) {
    if (aValue.TagType() == TTagType::ttNone) {
        return;
    }
    const TAlphaColor color = aValue.TagColor();
    int32_t index = -1;
    // A colour with a known index is written as that single number; the tuple below is the
    // fallback.
    if (FindGlyphsColorIndex(color, index)) {
        AddPair(aKey, index);
        return;
    }
    auto entry = std::make_unique<TGlyphsStorageIntegers>(aKey);
    // Alpha sits in the top byte of the colour but goes last in the tuple: 0x40FF8010 gives
    // (255,128,16,64).
    entry->fValues.Add(static_cast<int32_t>((color >> 16) & 0xFF));
    entry->fValues.Add(static_cast<int32_t>((color >> 8) & 0xFF));
    entry->fValues.Add(static_cast<int32_t>(color & 0xFF));
    entry->fValues.Add(static_cast<int32_t>(color >> 24));
    entry->fAsTuple = true;
    Add(std::move(entry));
}

void TGlyphsDictionaryBase::AddPairOptional(const std::u16string& aKey, bool aValue, bool aDefault) {
    if (aValue != aDefault) {
        AddPair(aKey, aValue);
    }
}

void TGlyphsDictionaryBase::AddPairOptional(const std::u16string& aKey, int32_t aValue, int32_t aDefault) {
    if (aValue != aDefault) {
        AddPair(aKey, aValue);
    }
}

// The comparison is exact and comes before rounding, so 100.0001 against a default of 100 is still
// written, as 100. NaN equals nothing and is therefore written too, as 0.
void TGlyphsDictionaryBase::AddPairOptional(const std::u16string& aKey, double aValue, double aDefault) {
    if (!(aValue == aDefault)) {
        AddPair(aKey, aValue);
    }
}

void TGlyphsDictionaryBase::AddPairOptional(const std::u16string& aKey, const std::u16string& aValue,
                                            const std::u16string& aDefault) {
    if (aValue != aDefault) {
        AddPair(aKey, aValue);
    }
}

// An empty list adds no entry at all, and a filled one keeps fAsTuple false, so its numbers stand
// one to a line.
void TGlyphsDictionaryBase::AddPairOptional(const std::u16string& aKey, const TSingleList& aValue) {
    if (aValue.Count() == 0) {
        return;
    }
    auto entry = std::make_unique<TGlyphsStorageDoubles>(aKey);
    for (int32_t i = 0; i < aValue.Count(); ++i) {
        entry->fValues.Add(aValue.Items(i));
    }
    Add(std::move(entry));
}

// The values are narrowed to float for storage. With three decimals the noise of small values
// disappears, so 0.1 still prints as 0.1, but a float holds only about seven significant digits.
void TGlyphsDictionaryBase::AddTuple2(const std::u16string& aKey, double aValue1, double aValue2) {
    auto entry = std::make_unique<TGlyphsStorageDoubles>(aKey);
    entry->fValues.Add(static_cast<float>(aValue1));
    entry->fValues.Add(static_cast<float>(aValue2));
    entry->fAsTuple = true;
    Add(std::move(entry));
}

void TGlyphsDictionaryBase::AddTuple2(const std::u16string& aKey, int32_t aValue1, int32_t aValue2) {
    auto entry = std::make_unique<TGlyphsStorageIntegers>(aKey);
    entry->fValues.Add(aValue1);
    entry->fValues.Add(aValue2);
    entry->fAsTuple = true;
    Add(std::move(entry));
}

void TGlyphsDictionaryBase::AddPairBackslash(const std::u16string& aKey, const std::u16string& aValue) {
    Add(std::make_unique<TGlyphsStorageStringBackslash>(aKey, aValue));
}

TGlyphsDictionaryBase& TGlyphsDictionaryBase::AddPairDict(const std::u16string& aKey) {
    auto entry = std::make_unique<TGlyphsStorageDict>(aKey);
    // Taken before the entry is moved away, since entry is null afterwards. The dictionary itself
    // stays at its address, so the caller can keep filling it through the reference.
    TGlyphsDictionaryBase& result = *entry->fDict;
    Add(std::move(entry));
    return result;
}

TGlyphsStorageList& TGlyphsDictionaryBase::AddList(const std::u16string& aKey) {
    auto entry = std::make_unique<TGlyphsStorageList>(aKey);
    TGlyphsStorageList& result = *entry;
    Add(std::move(entry));
    return result;
}

TGlyphsStorageNodes& TGlyphsDictionaryBase::AddNodes(const std::u16string& aKey) {
    auto entry = std::make_unique<TGlyphsStorageNodes>(aKey);
    TGlyphsStorageNodes& result = *entry;
    Add(std::move(entry));
    return result;
}

// Milliseconds are dropped, not rounded into the seconds. The text starts with a digit and holds a
// space, hyphens and colons, so it is rendered in quotes.
void TGlyphsDictionaryBase::AddDateTime(const std::u16string& aKey, TDateTime aValue) {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t msec = 0;
    DecodeDateTime(aValue, year, month, day, hour, minute, second, msec);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", static_cast<unsigned>(year),
                  static_cast<unsigned>(month), static_cast<unsigned>(day), static_cast<unsigned>(hour),
                  static_cast<unsigned>(minute), static_cast<unsigned>(second));
    std::u16string text;
    AppendAscii(text, buffer);
    AddPair(aKey, text);
}

void TGlyphsDictionaryBase::AddMasterID(const std::u16string& aKey, int32_t aMasterIndex) {
    AddPair(aKey, MasterID(aMasterIndex));
}

// Both pairs go into this dictionary itself, not a nested one, so use a fresh dictionary for each
// name; a second call would repeat the keys.
void TGlyphsDictionaryBase::AddNameValue(const std::u16string& aName, int32_t aValue) {
    AddPair(u"name", aName);
    AddPair(u"value", aValue);
}

void TGlyphsDictionaryBase::AddNameValue(const std::u16string& aName, const std::u16string& aValue) {
    AddPair(u"name", aName);
    AddPair(u"value", aValue);
}

// Bits 0 and 2 set (0x5) list 0 and 2. With no bit set the entry is still added, with an empty
// list.
void TGlyphsDictionaryBase::AddNameValueBits(const std::u16string& aName, uint32_t aBits) {
    AddPair(u"name", aName);
    auto entry = std::make_unique<TGlyphsStorageIntegers>(u"value");
    for (int32_t bit = 0; bit < 32; ++bit) {
        // The unsigned 1u keeps the shift well defined up to bit 31.
        if ((aBits & (1u << bit)) != 0) {
            entry->fValues.Add(bit);
        }
    }
    Add(std::move(entry));
}

// Sorting changes the stored order, so indexes used with Items before this call may name other
// entries after it. The sort is stable, which keeps entries with equal keys in the order they were
// added. Comparing code units puts capitals before small letters: "Z" comes before "a". No line
// break follows the closing brace, so a nested dictionary can be followed directly by ";" or ",".
void TGlyphsDictionaryBase::Export(std::u16string& aBuilder) {
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const std::unique_ptr<TGlyphsStorageBase>& a,
                        const std::unique_ptr<TGlyphsStorageBase>& b) { return a->fKey < b->fKey; });
    aBuilder += u'{';
    aBuilder += kLineBreak;
    for (const auto& entry : fItems) {
        entry->ExportKeyValue(aBuilder);
    }
    aBuilder += u'}';
}

} // namespace qm
