/*
 * Turns font data into property-list entries and writes them as indented XML lines. The list's Add
 * methods wrap each value in an entry object handed over to the list; Export then sorts the
 * entries by key and has each write its key line, followed by its value through a virtual call.
 * The line helpers work on the output list and indent held in the entry itself, so ExportKeyValue
 * has to set the output first. Some entries hold their values from the moment they are added,
 * while others keep a pointer to the font and read it during export, so the font must live until
 * then.
 */
#include "sources/ufo_fontinfo_writer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/table_list_items.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

namespace {

// XML 1.0 holds no control characters but tab, line feed and carriage return, no U+FFFE or U+FFFF and no
// lone surrogates: a font's names may, and a parser refuses the whole property list for one of them.
std::u16string XmlCharactersOnly(std::u16string_view aText) {
    std::u16string text;
    text.reserve(aText.size());
    for (size_t i = 0; i < aText.size(); ++i) {
        const char16_t c = aText[i];
        // A high surrogate directly followed by a low one is kept as a pair, and the inner
        // increment consumes the low half. An unpaired half fails this test and also falls outside
        // the ranges of the next branch, so it is dropped without a replacement: A, U+0001, B
        // comes out as "AB".
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < aText.size() && aText[i + 1] >= 0xDC00 &&
            aText[i + 1] <= 0xDFFF) {
            text += c;
            text += aText[++i];
        } else if ((c >= 0x20 && c < 0xD800) || (c > 0xDFFF && c < 0xFFFE) || c == 0x09 || c == 0x0A ||
                   c == 0x0D) {
            text += c;
        }
    }
    return text;
}

} // namespace

TUFOFontInfoBase::~TUFOFontInfoBase() = default;

// The enum value and the key text change together, since sorting and export go by the text alone.
// Passing kfi_unknown leaves the entry with an empty key.
void TUFOFontInfoBase::SetKeyFontInfo(TKeyFontInfo aValue) {
    fKeyFontInfo = aValue;
    fKey = GetKeyFontInfoName(aValue);
}

void TUFOFontInfoBase::ExportKeyValue(TStringList& aStrings) {
    // AddLine writes through this pointer, so it must be set before the key or the value is
    // written. The entry only borrows the list.
    fStrings = &aStrings;
    AddKey(fKey);
    ExportValue();
}

// Reached when a subclass has no override. Called through ExportKeyValue, it throws after the key
// line has already been appended.
void TUFOFontInfoBase::ExportValue() {
    throw EAbstractError(u"Implement me in ancestor: TUFOFontInfoBase.ExportValue");
}

void TUFOFontInfoBase::AddLine(std::u16string_view aLine) {
    // The clamp matters because a negative indent cast to size_t would ask for a huge string.
    std::u16string line(static_cast<size_t>(std::max(fIndent, 0)), u' ');
    line += aLine;
    fStrings->Add(line);
}

void TUFOFontInfoBase::AddKey(std::u16string_view aKey) {
    // Characters are filtered before markup is escaped. The text is passed as an argument rather
    // than built into the pattern, so a percent sign in it is not taken for a placeholder.
    AddLine(Format(u"<key>%s</key>", {EscapeXml(XmlCharactersOnly(aKey))}));
}

void TUFOFontInfoBase::AddString(std::u16string_view aText) {
    AddLine(Format(u"<string>%s</string>", {EscapeXml(XmlCharactersOnly(aText))}));
}

void TUFOFontInfoBase::AddInteger(int64_t aValue) {
    AddLine(Format(u"<integer>%d</integer>", {static_cast<int32_t>(aValue)}));
}

// Whole numbers held as doubles become integer elements: 12.00000001 differs from 12 by 1e-8 and
// is written as 12, while 0.5 is written as a real.
void TUFOFontInfoBase::AddNumber(double aValue) {
    const double rounded = std::nearbyint(aValue);
    if (std::fabs(aValue - rounded) < 1e-7) {
        AddInteger(static_cast<int64_t>(rounded));
    } else {
        // Invariant settings keep the decimal separator a point whatever the user's locale, as a
        // plist real requires.
        AddLine(Format(u"<real>%g</real>", {aValue}, InvariantFormatSettings()));
    }
}

// The opening tag is written before the indent grows and the closing tag after it shrinks, so both
// stand in the same column: tags at 2, items at 4. Each Begin needs its matching End, or the later
// lines of the entry are shifted.
void TUFOFontInfoBase::BeginArray() {
    AddLine(u"<array>");
    fIndent += 2;
}

void TUFOFontInfoBase::EndArray() {
    fIndent -= 2;
    AddLine(u"</array>");
}

void TUFOFontInfoBase::BeginDict() {
    AddLine(u"<dict>");
    fIndent += 2;
}

void TUFOFontInfoBase::EndDict() {
    fIndent -= 2;
    AddLine(u"</dict>");
}

// The base advances by 32 for a zero word too, so the position of a word fixes its numbers. For
// the words 0x5 and 0x2 the array holds 0, 2 and 33. With no bit set, an empty array is written.
void TUFOFontInfoBase::AddBitNumbers(std::initializer_list<uint32_t> aWords) {
    BeginArray();
    int32_t base = 0;
    for (const uint32_t word : aWords) {
        for (int32_t bit = 0; bit < 32; ++bit) {
            if ((word & (1u << bit)) != 0) {
                AddInteger(base + bit);
            }
        }
        base += 32;
    }
    EndArray();
}

void TUFOFontInfoString::ExportValue() {
    AddString(Value);
}

void TUFOFontInfoInteger::ExportValue() {
    AddInteger(Value);
}

void TUFOFontInfoDouble::ExportValue() {
    AddNumber(Value);
}

// Words that the list's Add methods leave at zero contribute no numbers, so one class serves
// fields of 32, 64 and 128 bits.
void TUFOFontInfoBitNumbers::ExportValue() {
    AddBitNumbers({Value1, Value2, Value3, Value4});
}

// The ten digits carry no labels in the array, so their order is their meaning and must stay that
// of the PANOSE classification.
void TUFOFontInfoPanose::ExportValue() {
    BeginArray();
    for (const uint8_t digit :
         {Panose.FamilyType, Panose.SerifStyle, Panose.Weight, Panose.Proportion, Panose.Contrast,
          Panose.StrokeVariation, Panose.ArmStyle, Panose.Letterform, Panose.Midline, Panose.XHeight}) {
        AddInteger(digit);
    }
    EndArray();
}

// Splits the number into class and subclass, the high and the low byte: 0x0805 is 2053, which
// gives 8 and 5.
void TUFOFontInfoFamilyClass::ExportValue() {
    BeginArray();
    AddInteger(FamilyClass / 256);
    AddInteger(FamilyClass % 256);
    EndArray();
}

void TUFOFontInfoGaspRangeRecords::ExportValue() {
    BeginArray();
    for (const TGaspRange* range : fValue) {
        BeginDict();
        AddKey(u"rangeGaspBehavior");
        // The behavior flags are listed as bit numbers, not as a value: 0x000A becomes an array of
        // 1 and 3.
        AddBitNumbers({static_cast<uint32_t>(range->RangeGaspBehavior)});
        AddKey(u"rangeMaxPPEM");
        AddInteger(range->RangeMaxPPEM);
        EndDict();
    }
    EndArray();
}

void TUFOFontInfoNameRecords::ExportValue() {
    BeginArray();
    for (const TNameInfo* name : fNameInfoList) {
        BeginDict();
        AddKey(u"nameID");
        AddInteger(name->NameID);
        AddKey(u"platformID");
        // Platform 3 with encoding 1 is Windows with Unicode BMP in OpenType. The pair is the same
        // for every record; only the name ID, language and text vary.
        AddInteger(3);
        AddKey(u"encodingID");
        AddInteger(1);
        AddKey(u"languageID");
        AddInteger(name->LanguageID);
        AddKey(u"string");
        AddString(name->NameString);
        EndDict();
    }
    EndArray();
}

// Names are read from the font at export, in container order, so glyphs added or reordered after
// AddGlyphOrder still show up correctly.
void TUFOLibGlyphOrder::ExportValue() {
    BeginArray();
    for (int32_t i = 0; i < FontContainer->Count(); ++i) {
        AddString(FontContainer->Items(i)->Name());
    }
    EndArray();
}

void TUFOLibSkipExportGlyphs::ExportValue() {
    BeginArray();
    for (const TGlyphContainer* glyph : fGlyphContainerList) {
        AddString(glyph->Name());
    }
    EndArray();
}

// For "en-Latn, ,fr" the pieces are "en-Latn", a blank that trims to nothing and is dropped, and
// "fr"; the last piece ends at the text's size, which moves start past it and ends the loop. An
// empty text takes one pass and gives no tags.
std::vector<std::u16string> SplitMetaLanguageTags(std::u16string_view aText) {
    std::vector<std::u16string> tags;
    size_t start = 0;
    while (start <= aText.size()) {
        size_t end = aText.find(u',', start);
        if (end == std::u16string_view::npos) {
            end = aText.size();
        }
        std::u16string tag = Trim(aText.substr(start, end - start));
        if (!tag.empty()) {
            tags.push_back(std::move(tag));
        }
        start = end + 1;
    }
    return tags;
}

void TUFOLibMeta::ExportValue() {
    // The meta table's dlng and slng hold comma-separated ScriptLangTags; public.openTypeMeta lists them.
    BeginDict();
    const TGlobalMetrics& metrics = *FontContainer->GlobalMetrics();
    for (const auto& [key, text] :
         {std::pair<std::u16string_view, const std::u16string*>{u"dlng", &metrics.fDataDlng},
          {u"slng", &metrics.fDataSlng}}) {
        const std::vector<std::u16string> tags = SplitMetaLanguageTags(*text);
        // A text without tags gets no key at all, rather than a key with an empty array.
        if (tags.empty()) {
            continue;
        }
        AddKey(key);
        BeginArray();
        for (const std::u16string& tag : tags) {
            AddString(tag);
        }
        EndArray();
    }
    EndDict();
}

// The sequences form a flat list but the plist nests them by selector, so the distinct selectors
// are collected and sorted first, then the whole list is scanned once per selector. Within a
// selector, the base characters keep the order of the list.
void TUFOLibUnicodeVariationSequences::ExportValue() {
    const TUniVarSequences& sequences = *FontContainer->UniVarSequences();
    std::vector<int32_t> selectors;
    for (const TUniVarSequence* sequence : sequences) {
        if (std::find(selectors.begin(), selectors.end(), sequence->Selector) == selectors.end()) {
            selectors.push_back(sequence->Selector);
        }
    }
    std::sort(selectors.begin(), selectors.end());
    BeginDict();
    for (const int32_t selector : selectors) {
        // Four is the minimum number of hex digits, not a limit: selector 0xE0100 takes five.
        AddKey(Format(u"%.4x", {selector}));
        BeginDict();
        for (const TUniVarSequence* sequence : sequences) {
            // A sequence without a glyph has no name to write and is skipped.
            if (sequence->Selector == selector && sequence->Glyph != nullptr) {
                AddKey(Format(u"%.4x", {sequence->Base}));
                AddString(sequence->Glyph->Name());
            }
        }
        EndDict();
    }
    EndDict();
}

void TUFOFontInfoList::AddPair(TKeyFontInfo aKey, const std::u16string& aValue) {
    if (!aValue.empty()) {
        AddPair(GetKeyFontInfoName(aKey), aValue);
        // This has to stay inside the condition: with an empty text nothing was added, and Last()
        // would be an earlier entry, whose key would be overwritten.
        Last()->SetKeyFontInfo(aKey);
    }
}

void TUFOFontInfoList::AddPair(TKeyFontInfo aKey, int64_t aValue) {
    Add(std::make_unique<TUFOFontInfoInteger>(GetKeyFontInfoName(aKey), aValue));
    // Add has taken over the new object, so it is reached through Last(), which must be called
    // before anything else is added.
    Last()->SetKeyFontInfo(aKey);
}

void TUFOFontInfoList::AddPair(TKeyFontInfo aKey, double aValue) {
    Add(std::make_unique<TUFOFontInfoDouble>(GetKeyFontInfoName(aKey), aValue));
    Last()->SetKeyFontInfo(aKey);
}

// Entries added by text keep kfi_unknown as their enum key.
void TUFOFontInfoList::AddPair(std::u16string_view aKey, const std::u16string& aValue) {
    Add(std::make_unique<TUFOFontInfoString>(std::u16string(aKey), aValue));
}

void TUFOFontInfoList::AddPair(std::u16string_view aKey, int32_t aValue) {
    Add(std::make_unique<TUFOFontInfoInteger>(std::u16string(aKey), aValue));
}

void TUFOFontInfoList::AddBitNumbers(TKeyFontInfo aKey, uint32_t aValue) {
    auto entry = std::make_unique<TUFOFontInfoBitNumbers>(GetKeyFontInfoName(aKey));
    entry->Value1 = aValue;
    Add(std::move(entry));
    Last()->SetKeyFontInfo(aKey);
}

// The second word continues the numbering of the first, so bit 0 of fCodePageRange2 is written as
// 32.
void TUFOFontInfoList::AddCodePageRanges(TKeyFontInfo aKey, const TGlobalMetrics& aGlobalMetrics) {
    auto entry = std::make_unique<TUFOFontInfoBitNumbers>(GetKeyFontInfoName(aKey));
    entry->Value1 = aGlobalMetrics.fCodePageRange1;
    entry->Value2 = aGlobalMetrics.fCodePageRange2;
    Add(std::move(entry));
    Last()->SetKeyFontInfo(aKey);
}

// The four words cover numbers 0 to 127 in order; bit 0 of fUnicodeRange4 is written as 96.
void TUFOFontInfoList::AddUnicodeRanges(TKeyFontInfo aKey, const TGlobalMetrics& aGlobalMetrics) {
    auto entry = std::make_unique<TUFOFontInfoBitNumbers>(GetKeyFontInfoName(aKey));
    entry->Value1 = aGlobalMetrics.fUnicodeRange1;
    entry->Value2 = aGlobalMetrics.fUnicodeRange2;
    entry->Value3 = aGlobalMetrics.fUnicodeRange3;
    entry->Value4 = aGlobalMetrics.fUnicodeRange4;
    Add(std::move(entry));
    Last()->SetKeyFontInfo(aKey);
}

void TUFOFontInfoList::AddDateTime(TKeyFontInfo aKey, TDateTime aDateTime) {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t msec = 0;
    DecodeDateTime(aDateTime, year, month, day, hour, minute, second, msec);
    // Fields are zero-padded, so five past nine gives "09:05:00". Milliseconds are dropped, not
    // rounded, and the time is written as it comes, with no zone conversion.
    AddPair(aKey, Format(u"%.4d/%.2d/%.2d %.2d:%.2d:%.2d", {year, month, day, hour, minute, second}));
}

void TUFOFontInfoList::AddFamilyClass(TKeyFontInfo aKey, int32_t aFamilyClass) {
    Add(std::make_unique<TUFOFontInfoFamilyClass>(GetKeyFontInfoName(aKey),
                                                  static_cast<int16_t>(aFamilyClass)));
    Last()->SetKeyFontInfo(aKey);
}

void TUFOFontInfoList::AddPanose(TKeyFontInfo aKey, const TPanose& aPanose) {
    Add(std::make_unique<TUFOFontInfoPanose>(GetKeyFontInfoName(aKey), aPanose));
    Last()->SetKeyFontInfo(aKey);
}

void TUFOFontInfoList::AddGaspRangeRecords(TKeyFontInfo aKey, const TGaspRanges& aGaspRanges,
                                           const TVariationMetrics& aMetrics) {
    if (aGaspRanges.Count() == 0) {
        return;
    }
    auto entry = std::make_unique<TUFOFontInfoGaspRangeRecords>(GetKeyFontInfoName(aKey));
    entry->fValue.Assign(aGaspRanges);
    // Only sizes are replaced, and the bound respects both the list's length and the number of
    // gasp values in the metrics. With 12 ranges and a kMasterGaspCount of 10, the last two keep
    // the sizes they had.
    for (int32_t i = 0; i < std::min(entry->fValue.Count(), TGaspRanges::kMasterGaspCount); ++i) {
        entry->fValue.Items(i)->RangeMaxPPEM = aMetrics.GetGasp(i);
    }
    Add(std::move(entry));
    Last()->SetKeyFontInfo(aKey);
}

void TUFOFontInfoList::AddNameRecords(TKeyFontInfo aKey, TFontContainer& aFontContainer) {
    auto entry = std::make_unique<TUFOFontInfoNameRecords>(GetKeyFontInfoName(aKey));
    // The localized names, and the legacy family, subfamily and full names (IDs 1, 2 and 4) where the
    // font keeps its own: fontinfo has no key that holds them as they stand.
    for (int32_t nameID = 0; nameID <= 25; ++nameID) {
        const bool kept = nameID == 1 || nameID == 2 || nameID == 4;
        if (const TSingleNameList* names = aFontContainer.GetSingleNameListByNameID(nameID)) {
            for (const TSingleName* name : *names) {
                // A localized name is taken whatever its ID, a default-language one only for IDs
                // 1, 2 and 4 and only with text. So a default name of ID 1 becomes a record, while
                // one of ID 5 does not.
                if (!name->IsDefault() || (kept && !name->Value.empty())) {
                    entry->fNameInfoList.Add(
                        std::make_unique<TNameInfo>(name->Language, nameID, name->Value));
                }
            }
        }
    }
    // Without records the entry is freed here and the key does not appear in the output.
    if (entry->fNameInfoList.Count() > 0) {
        Add(std::move(entry));
        Last()->SetKeyFontInfo(aKey);
    }
}

void TUFOFontInfoList::AddGlyphOrder(TFontContainer& aFontContainer) {
    Add(std::make_unique<TUFOLibGlyphOrder>(u"public.glyphOrder", &aFontContainer));
}

void TUFOFontInfoList::AddMeta(TFontContainer& aFontContainer) {
    const TGlobalMetrics& metrics = *aFontContainer.GlobalMetrics();
    // Uses the same split as the export, so a text such as " , " counts as empty and no entry with
    // an empty dict is added.
    if (SplitMetaLanguageTags(metrics.fDataDlng).empty() &&
        SplitMetaLanguageTags(metrics.fDataSlng).empty()) {
        return;
    }
    Add(std::make_unique<TUFOLibMeta>(u"public.openTypeMeta", &aFontContainer));
}

void TUFOFontInfoList::AddSkipExportGlyphs(TFontContainer& aFontContainer) {
    auto entry = std::make_unique<TUFOLibSkipExportGlyphs>(u"public.skipExportGlyphs");
    for (int32_t i = 0; i < aFontContainer.Count(); ++i) {
        TGlyphContainer* glyph = aFontContainer.Items(i);
        const TGlyphExportOptions options = glyph->ExportOptions();
        // Either option is enough to keep a glyph off the list. The choice is made now, but the
        // glyph names are read at export.
        if (!options.Contains(TGlyphExportOption::eoAll) &&
            !options.Contains(TGlyphExportOption::eoDesktop)) {
            entry->fGlyphContainerList.Add(glyph);
        }
    }
    if (entry->fGlyphContainerList.Count() > 0) {
        Add(std::move(entry));
    }
}

void TUFOFontInfoList::AddUnicodeVariationSequences(TFontContainer& aFontContainer) {
    if (aFontContainer.UniVarSequences()->Count() == 0) {
        return;
    }
    Add(std::make_unique<TUFOLibUnicodeVariationSequences>(u"public.unicodeVariationSequences",
                                                           &aFontContainer));
}

// Sorts the list in place, so afterwards Last() is the entry with the greatest key, not the one
// added last.
void TUFOFontInfoList::SortForExport() {
    // Keys are unique, so the order is total.
    StableSort(
        [](TUFOFontInfoBase* const& a, TUFOFontInfoBase* const& b) { return a->Key().compare(b->Key()); });
}

// The entries stay in the list, and lines are appended to whatever aStrings already holds, so a
// second call would write them again.
void TUFOFontInfoList::Export(TStringList& aStrings) {
    SortForExport();
    for (TUFOFontInfoBase* entry : *this) {
        entry->ExportKeyValue(aStrings);
    }
}

} // namespace qm
