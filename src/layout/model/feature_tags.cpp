/*
 * Reads two compiled-in tab-separated tables once, answers questions about OpenType feature and
 * language tags from them, and keeps a list of switched-on features. Table bytes become rows, and
 * rows get a sorted index of row numbers by tag; the known, deprecated, description and short-name
 * queries go through that index and fall back to a text built from the tag itself. The first query
 * triggers the reading, so callers need no set-up call, but a damaged table raises its exception
 * there. Text is converted to tags in one place, StringToTag, which the list's loading and its
 * adding by known-feature value both rely on.
 */
#include "layout/model/feature_tags.h"

#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <algorithm>
#include <span>
#include <vector>

namespace qm {

extern const std::span<const uint8_t> kBuiltinOpenTypeFeatures;
extern const std::span<const uint8_t> kBuiltinOpenTypeLanguages;

namespace {

constexpr bool IsTagDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The tag's bytes as the text of a four-character literal, for the table reader.
uint32_t TagValueOfBytes(std::string_view bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The cast to uint8_t matters where char is signed: a byte above 0x7F would otherwise be
        // sign-extended and set all the higher bytes of the value.
        const uint8_t byte = i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : static_cast<uint8_t>(' ');
        value |= static_cast<uint32_t>(byte) << (8 * i);
    }
    return value;
}

// The data lines of a compiled-in table: tab-separated fields, '#' lines and empty lines skipped. A line
// with another number of fields is a damaged resource.
std::vector<std::vector<std::string_view>>
ReadBuiltinTagTableLines(std::span<const uint8_t> data, std::u16string_view fileName, size_t fieldCount) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    std::vector<std::vector<std::string_view>> rows;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before comments and empty lines are skipped, so the number in the exception is
        // the line's real position in the file.
        ++lineNumber;
        // Files with CRLF line ends leave a carriage return here; it would end up in the last
        // field and make an empty line look like data.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string_view> fields;
        size_t fieldStart = 0;
        for (;;) {
            const size_t tab = line.find('\t', fieldStart);
            // With no further tab the length is npos, which takes the rest of the line. Empty
            // fields are kept: a line ending in a tab has an empty last field, and every line
            // yields at least one field, so fields[0] exists in the check below.
            fields.push_back(line.substr(fieldStart, tab == std::string_view::npos ? tab : tab - fieldStart));
            if (tab == std::string_view::npos) {
                break;
            }
            fieldStart = tab + 1;
        }
        if (fields.size() != fieldCount || fields[0].empty() || fields[0].size() > 4) {
            throw Exception(u"Damaged built-in table " + std::u16string(fileName) + u", line " +
                            IntToStr(static_cast<int64_t>(lineNumber)));
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::vector<TOpenTypeFeatureDesc> ReadKnownFeatureRows() {
    std::vector<TOpenTypeFeatureDesc> rows;
    for (const auto& fields : ReadBuiltinTagTableLines(kBuiltinOpenTypeFeatures, u"ot_features.tsv", 3)) {
        TOpenTypeFeatureDesc row;
        // Columns are tag, deprecation mark, description. Only the exact text "1" marks a row as
        // deprecated; any other text, the empty one included, does not.
        row.Deprecated = fields[1] == "1";
        row.Description = Utf8ToUtf16(fields[2]);
        row.ShortName = FeatureShortNameFromDescription(row.Description);
        row.Feature = static_cast<TOpenTypeKnownFeature>(TagValueOfBytes(fields[0]));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TOpenTypeLanguageDesc> ReadKnownLanguageRows() {
    std::vector<TOpenTypeLanguageDesc> rows;
    for (const auto& fields : ReadBuiltinTagTableLines(kBuiltinOpenTypeLanguages, u"ot_languages.tsv", 3)) {
        TOpenTypeLanguageDesc row;
        row.Description = Utf8ToUtf16(fields[1]);
        // Columns are tag, description, short name. The third may be empty but must be present, as
        // the field count is fixed; it overrides the derived name where one is given.
        row.ShortName =
            fields[2].empty() ? LanguageShortNameFromDescription(row.Description) : Utf8ToUtf16(fields[2]);
        row.Language = static_cast<TOpenTypeKnownLanguage>(TagValueOfBytes(fields[0]));
        rows.push_back(std::move(row));
    }
    return rows;
}

// A table's row numbers sorted by tag, the first row of a tag alone: the tables are fixed once read, and
// the trace asks them about every feature it stores.
using TTagRowIndex = std::vector<std::pair<uint32_t, uint32_t>>;

template <class TRow, class TTagOf>
TTagRowIndex MakeTagRowIndex(const std::vector<TRow>& aRows, TTagOf aTagOf) {
    TTagRowIndex index;
    index.reserve(aRows.size());
    for (size_t i = 0; i < aRows.size(); ++i) {
        index.emplace_back(aTagOf(aRows[i]), static_cast<uint32_t>(i));
    }
    // The sort has to be stable: equal tags then stay in table order, and unique, which keeps the
    // first of a run, keeps the earliest row. If rows 3 and 9 share a tag, the index holds only
    // row 3, the same answer as a front-to-back search.
    std::stable_sort(index.begin(), index.end(),
                     [](const auto& aLeft, const auto& aRight) { return aLeft.first < aRight.first; });
    index.erase(
        std::unique(index.begin(), index.end(),
                    [](const auto& aLeft, const auto& aRight) { return aLeft.first == aRight.first; }),
        index.end());
    return index;
}

// aIndex must have been made from this same aRows, since its second members are used as positions
// without a check. The result points into aRows, or is null when the tag has no row.
template <class TRow>
const TRow* FindTagRow(const std::vector<TRow>& aRows, const TTagRowIndex& aIndex, uint32_t aTag) {
    const auto found =
        std::lower_bound(aIndex.begin(), aIndex.end(), aTag,
                         [](const auto& aEntry, uint32_t aValue) { return aEntry.first < aValue; });
    return found != aIndex.end() && found->first == aTag ? &aRows[found->second] : nullptr;
}

const TOpenTypeFeatureDesc* FindKnownFeatureRow(uint32_t aTag) {
    // Built on the first call. It stores row numbers for a table that never changes, so it never
    // needs rebuilding, and the row pointers handed out stay valid as long as the static table
    // does.
    static const TTagRowIndex index =
        MakeTagRowIndex(KnownFeatureTable(),
                        [](const TOpenTypeFeatureDesc& aRow) { return static_cast<uint32_t>(aRow.Feature); });
    return FindTagRow(KnownFeatureTable(), index, aTag);
}

const TOpenTypeLanguageDesc* FindKnownLanguageRow(uint32_t aTag) {
    static const TTagRowIndex index =
        MakeTagRowIndex(KnownLanguageTable(), [](const TOpenTypeLanguageDesc& aRow) {
            return static_cast<uint32_t>(aRow.Language);
        });
    return FindTagRow(KnownLanguageTable(), index, aTag);
}

// Letters outside a-z, accented ones included, come back unchanged, so the short names do not
// depend on a locale.
constexpr char16_t AsciiUpperOfTagLetter(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Appends a settings-string item, quoted when a blank, a comma or a double quote would split or end it.
void AppendSettingsItem(std::u16string& out, std::u16string_view item) {
    if (item.find_first_of(u" ,\"") == std::u16string_view::npos) {
        out += item;
        return;
    }
    out += u'"';
    for (char16_t c : item) {
        // An inner quote is written twice, which SplitSettingsItems undoes: the item a"b is
        // written as "a""b".
        if (c == u'"') {
            out += u'"';
        }
        out += c;
    }
    out += u'"';
}

// Blanks and control characters separate unquoted items of a settings string.
constexpr bool IsSettingsBlank(char16_t c) {
    return c <= u' ';
}

// The items of a settings string: split at commas and, outside double quotes, at blanks and control
// characters; a quoted item is taken whole with doubled quotes undone (an unclosed quote runs to the
// end); an empty item between two commas, or after a last comma, is an empty text.
std::vector<std::u16string> SplitSettingsItems(std::u16string_view text) {
    std::vector<std::u16string> items;
    size_t p = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        while (p < n && IsSettingsBlank(text[p])) {
            ++p;
        }
    };
    skipBlanks();
    // Each pass starts on a non-blank character and consumes at least that one, so the loop ends.
    // When it is a comma, the unquoted branch takes nothing, an empty item is stored, and the
    // comma is consumed below.
    while (p < n) {
        std::u16string item;
        if (text[p] == u'"') {
            ++p;
            while (p < n) {
                if (text[p] == u'"') {
                    // Two quotes in a row stand for one quote in the item; a single one closes it.
                    // Text directly after the closing quote begins a new item, so "ab"cd gives ab
                    // and cd.
                    if (p + 1 < n && text[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            while (p < n && !IsSettingsBlank(text[p]) && text[p] != u',') {
                item += text[p++];
            }
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (p < n && text[p] == u',') {
            // A comma as the very last character has no further pass to store the empty item after
            // it, so it is added here.
            if (p + 1 == n) {
                items.emplace_back();
            }
            ++p;
            skipBlanks();
        }
    }
    return items;
}

} // namespace

// --- tag records ---

TFeatureParamGroup TOpenTypeFeatureTagRec::FeatureParamGroup() const {
    const std::array<char, 4> t = Tag();
    // Must come before the digit test, which would turn size away because z and e are not digits.
    if (Signature == FeatureTag("size")) {
        return TFeatureParamGroup::fpgOpticalSize;
    }
    if (!IsTagDecimalDigit(t[2]) || !IsTagDecimalDigit(t[3])) {
        return TFeatureParamGroup::fpgUndefined;
    }
    if (t[0] == 's' && t[1] == 's') {
        return TFeatureParamGroup::fpgStylisticSet;
    }
    if (t[0] == 'c' && t[1] == 'v') {
        return TFeatureParamGroup::fpgCharacterVariants;
    }
    return TFeatureParamGroup::fpgUndefined;
}

// Skips blanks, takes one optional sign, then requires digits up to the fourth character. "ss 7"
// gives 7 and "ss-7" gives -7, while "ss7 " gives -1 because a blank may not follow a digit.
int32_t TOpenTypeFeatureTagRec::TagIndex() const {
    const std::array<char, 4> t = Tag();
    size_t i = 2;
    while (i < 4 && t[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < 4 && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    // Only blanks, or a sign in the last place, leave no digit to read.
    if (i == 4) {
        return -1;
    }
    int32_t value = 0;
    for (; i < 4; ++i) {
        if (!IsTagDecimalDigit(t[i])) {
            return -1;
        }
        value = value * 10 + (t[i] - '0');
    }
    return negative ? -value : value;
}

std::string TOpenTypeFeatureTagRec::ToAnsiString() const {
    const std::array<char, 4> t = Tag();
    // The length is passed because the array has no terminating zero and a tag may itself contain
    // zero bytes.
    return std::string(t.data(), t.size());
}

std::u16string TOpenTypeFeatureTagRec::ToWideString() const {
    return AnsiToUnicode(ToAnsiString());
}

std::string TOpenTypeLanguageTag::ToAnsiString() const {
    // The value 0 would otherwise come out as four zero characters.
    return Signature == DefaultLanguageTag ? std::string("DFLT")
                                           : TOpenTypeFeatureTagRec(Signature).ToAnsiString();
}

std::u16string TOpenTypeLanguageTag::ToWideString() const {
    return AnsiToUnicode(ToAnsiString());
}

// --- tables ---

const std::vector<TOpenTypeFeatureDesc>& KnownFeatureTable() {
    // Read on the first call, once even with several threads. If reading throws, the static stays
    // uninitialised and the next call tries again.
    static const std::vector<TOpenTypeFeatureDesc> table = ReadKnownFeatureRows();
    return table;
}

const std::vector<TOpenTypeLanguageDesc>& KnownLanguageTable() {
    static const std::vector<TOpenTypeLanguageDesc> table = ReadKnownLanguageRows();
    return table;
}

// Drops the parenthesised parts first, then joins the pieces. "Small-caps from/to (all)" becomes
// "Small-caps from/to " and then SmallCapsFromTo.
std::u16string FeatureShortNameFromDescription(std::u16string_view aDescription) {
    std::u16string text;
    // Counts nesting, so an inner closing parenthesis does not end the outer part. A closing one
    // with none open is kept as text, and an unclosed opening one drops everything after it.
    int32_t depth = 0;
    for (char16_t c : aDescription) {
        if (c == u'(') {
            ++depth;
        } else if (c == u')' && depth > 0) {
            --depth;
        } else if (depth == 0) {
            text += c;
        }
    }
    std::u16string out;
    bool pieceStart = true;
    for (char16_t c : text) {
        if (c == u' ' || c == u'-' || c == u'/' || c == u'#') {
            pieceStart = true;
            continue;
        }
        out += pieceStart ? AsciiUpperOfTagLetter(c) : c;
        pieceStart = false;
    }
    return out;
}

std::u16string LanguageShortNameFromDescription(std::u16string_view aDescription) {
    std::u16string out;
    // Starts false, unlike in the feature form: the first letter keeps the case it has in the
    // description, so "aa bb" gives aaBb.
    bool upperNext = false;
    for (char16_t c : aDescription) {
        if (c == u' ' || c == u'-' || c == u',') {
            upperNext = true;
            continue;
        }
        out += upperNext ? AsciiUpperOfTagLetter(c) : c;
        upperNext = false;
    }
    return out;
}

const std::array<std::u16string_view, 15> LookupFlagNames = {
    u"RightToLeft", u"IgnoreBaseGlyphs", u"IgnoreLigatures", u"IgnoreMarks", u"UseMarkFilteringSet",
    u"Reserved",    u"Reserved",         u"Reserved",        u"Reserved",    u"Reserved",
    u"Reserved",    u"Reserved",         u"Reserved",        u"Reserved",    u"Reserved"};

// --- feature tags ---

std::u16string GetFeatureDescription(uint32_t aTag) {
    if (const TOpenTypeFeatureDesc* row = FindKnownFeatureRow(aTag)) {
        return row->Deprecated ? row->Description + u" (Deprecated)" : row->Description;
    }
    std::string safe;
    // Works byte by byte before the conversion to UTF-16, because SafeTagCharacter judges tag
    // bytes. Bytes 'a', 'b', 0x01, 'c' give Unknown_ab_c; blanks in the tag are kept, unlike in
    // the short name.
    for (char c : TOpenTypeFeatureTagRec(aTag).Tag()) {
        safe += static_cast<char>(SafeTagCharacter(static_cast<uint8_t>(c)));
    }
    return u"Unknown_" + AnsiToUnicode(safe);
}

std::u16string GetFeatureShortName(uint32_t aTag) {
    if (const TOpenTypeFeatureDesc* row = FindKnownFeatureRow(aTag)) {
        return row->Deprecated ? row->ShortName + u"_Deprecated" : row->ShortName;
    }
    return u"Unknown_" + FeatureTagToTrimmedString(aTag);
}

std::u16string FeatureTagToTrimmedString(uint32_t aTag) {
    return Trim(TOpenTypeFeatureTagRec(aTag).ToWideString());
}

bool IsFeatureDeprecated(uint32_t aTag) {
    const TOpenTypeFeatureDesc* row = FindKnownFeatureRow(aTag);
    return row != nullptr && row->Deprecated;
}

bool IsKnownFeature(uint32_t aTag) {
    return FindKnownFeatureRow(aTag) != nullptr;
}

bool StringToTag(std::u16string_view aText, uint32_t& aTag) {
    // Converting into a local keeps the caller's aTag untouched when the text is refused.
    TOpenTypeScriptTag tag;
    if (!TryStringToTagValue(aText, tag)) {
        return false;
    }
    aTag = tag.Signature;
    return true;
}

bool StringToFeatureTag(std::u16string_view aText, uint32_t& aTag) {
    return StringToTag(aText, aTag);
}

bool TryGetFeatureTagNumber(uint32_t aTag, int32_t& aNumber) {
    // aNumber is written even when the result is false, and is then negative. A signed tag such as
    // "ss-7" counts as having no number.
    aNumber = TOpenTypeFeatureTagRec(aTag).TagIndex();
    return aNumber >= 0;
}

uint8_t SafeTagCharacter(uint8_t aByte) {
    return (aByte >= 0x20 && aByte <= 0x7E) || aByte >= 0xA1 ? aByte : static_cast<uint8_t>('_');
}

bool IsDefaultFeatureTag(uint32_t aTag) {
    // The array size must match the number of entries: one too few would leave a zero element and
    // make tag 0 a default feature. The search is linear, so the alphabetical order is only for
    // reading.
    static constexpr std::array<uint32_t, 32> defaults = {
        FeatureTag("abvf"), FeatureTag("abvm"), FeatureTag("abvs"), FeatureTag("blwm"), FeatureTag("blws"),
        FeatureTag("calt"), FeatureTag("ccmp"), FeatureTag("clig"), FeatureTag("cpsp"), FeatureTag("curs"),
        FeatureTag("fin2"), FeatureTag("fin3"), FeatureTag("fina"), FeatureTag("haln"), FeatureTag("init"),
        FeatureTag("isol"), FeatureTag("kern"), FeatureTag("liga"), FeatureTag("ljmo"), FeatureTag("locl"),
        FeatureTag("mark"), FeatureTag("med2"), FeatureTag("medi"), FeatureTag("mkmk"), FeatureTag("opbd"),
        FeatureTag("palt"), FeatureTag("pres"), FeatureTag("psts"), FeatureTag("rlig"), FeatureTag("size"),
        FeatureTag("tjmo"), FeatureTag("vjmo")};
    return std::find(defaults.begin(), defaults.end(), aTag) != defaults.end();
}

bool IsNumberedFeatureTag(uint32_t aTag) {
    const std::array<char, 4> t = TOpenTypeFeatureTagRec(aTag).Tag();
    return t[0] == 'z' && (IsTagDecimalDigit(t[1]) || t[1] == 'z') && IsTagDecimalDigit(t[2]) &&
           IsTagDecimalDigit(t[3]);
}

// --- language tags ---

std::u16string GetLanguageDescription(uint32_t aTag) {
    if (const TOpenTypeLanguageDesc* row = FindKnownLanguageRow(aTag)) {
        return row->Description;
    }
    return aTag == DefaultLanguageTag ? u"Default" : u"Unknown";
}

std::u16string GetLanguageShortName(uint32_t aTag) {
    if (const TOpenTypeLanguageDesc* row = FindKnownLanguageRow(aTag)) {
        return row->ShortName;
    }
    // DefaultLanguageTag gets no special case here: without a table row of value 0 it yields
    // Unknown_DFLT.
    return u"Unknown_" + LanguageTagToTrimmedString(aTag);
}

std::u16string LanguageTagToTrimmedString(uint32_t aTag) {
    return Trim(TOpenTypeLanguageTag(aTag).ToWideString());
}

bool IsKnownLanguage(uint32_t aTag) {
    return FindKnownLanguageRow(aTag) != nullptr;
}

bool StringToLanguageTag(std::u16string_view aText, uint32_t& aTag) {
    return StringToTag(aText, aTag);
}

// Changes case in each byte's own place: "deu ", 0x20756564, becomes 0x20554544. A tag without
// small letters gives false even when it is a known language, so test IsKnownLanguage separately.
bool TryUpperCaseLanguageTag(uint32_t aTag, uint32_t& aUpper) {
    uint32_t upper = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t byte = (aTag >> (8 * i)) & 0xFF;
        if (byte >= 'a' && byte <= 'z') {
            byte -= 'a' - 'A';
        }
        upper |= byte << (8 * i);
    }
    aUpper = upper;
    if (upper == aTag) {
        return false;
    }
    const std::u16string text = LanguageTagToTrimmedString(upper);
    for (const TOpenTypeLanguageDesc& row : KnownLanguageTable()) {
        // Compares trimmed texts instead of values, so the index cannot be used and the whole
        // table may be walked.
        if (LanguageTagToTrimmedString(static_cast<uint32_t>(row.Language)) == text) {
            return true;
        }
    }
    return false;
}

// --- TOpenTypeFeatureTagRecList ---

TOpenTypeFeatureTagRecList::TOpenTypeFeatureTagRecList() = default;

TOpenTypeFeatureTagRecList::~TOpenTypeFeatureTagRecList() = default;

bool TOpenTypeFeatureTagRecList::AddFeature(TOpenTypeFeatureTagRec aFeatureTag) {
    if (IndexOf(aFeatureTag) >= 0) {
        return false;
    }
    Add(aFeatureTag);
    return true;
}

bool TOpenTypeFeatureTagRecList::AddFeature(TOpenTypeKnownFeature aFeature) {
    uint32_t tag = 0;
    // The trip through text is a validity check: bytes outside 0x20-0x7E, and so the value 0, are
    // refused here, whereas the other overload takes any value. False therefore means either
    // invalid or already in the list.
    if (!StringToFeatureTag(TOpenTypeFeatureTagRec(aFeature).ToWideString(), tag)) {
        return false;
    }
    return AddFeature(TOpenTypeFeatureTagRec(tag));
}

// Later equal entries stay: removing kern from a list loaded as kern,kern leaves one kern.
bool TOpenTypeFeatureTagRecList::RemoveFeature(TOpenTypeFeatureTagRec aFeatureTag) {
    const int32_t index = IndexOf(aFeatureTag);
    if (index < 0) {
        return false;
    }
    Delete(index);
    return true;
}

void TOpenTypeFeatureTagRecList::AddAllKnownFeatures() {
    for (const TOpenTypeFeatureDesc& row : KnownFeatureTable()) {
        AddFeature(row.Feature);
    }
}

void TOpenTypeFeatureTagRecList::AddDefaultFeatures() {
    // Walks the table, not the default tags, so the order is the table's and a default tag without
    // a row is not added. Entries already in the list keep their places.
    for (const TOpenTypeFeatureDesc& row : KnownFeatureTable()) {
        if (IsDefaultFeatureTag(static_cast<uint32_t>(row.Feature))) {
            AddFeature(row.Feature);
        }
    }
}

void TOpenTypeFeatureTagRecList::AddKernFeature() {
    AddFeature(static_cast<TOpenTypeKnownFeature>(FeatureTag("kern")));
    AddFeature(static_cast<TOpenTypeKnownFeature>(FeatureTag("palt")));
}

void TOpenTypeFeatureTagRecList::Assign(const TOpenTypeFeatureTagRecList& aSource) {
    // Without this test, Clear would empty the source as well and the list would be lost.
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TOpenTypeFeatureTagRec& tag : aSource) {
        // Uses Add, not AddFeature, because a copy must keep the duplicates.
        Add(tag);
    }
}

void TOpenTypeFeatureTagRecList::DoInclude(const TOpenTypeFeatureTagRecList& aSource) {
    // A snapshot first: including a list into itself must not walk a list that changes.
    const std::vector<TOpenTypeFeatureTagRec> source(aSource.begin(), aSource.end());
    for (const TOpenTypeFeatureTagRec& tag : source) {
        AddFeature(tag);
    }
}

void TOpenTypeFeatureTagRecList::DoExclude(const TOpenTypeFeatureTagRecList& aSource) {
    // Copied for the same reason as in DoInclude: excluding a list from itself deletes entries
    // while they are being walked. A tag that occurs twice in aSource removes up to two entries.
    const std::vector<TOpenTypeFeatureTagRec> source(aSource.begin(), aSource.end());
    for (const TOpenTypeFeatureTagRec& tag : source) {
        RemoveFeature(tag);
    }
}

std::u16string TOpenTypeFeatureTagRecList::SaveToString() const {
    std::u16string out;
    bool first = true;
    for (const TOpenTypeFeatureTagRec& tag : *this) {
        if (!first) {
            out += u',';
        }
        first = false;
        // A tag padded with blanks gets quoted, which keeps its padding: kern and "ab" with two
        // blanks are saved as kern,"ab  ".
        AppendSettingsItem(out, tag.ToWideString());
    }
    return out;
}

void TOpenTypeFeatureTagRecList::LoadFromString(std::u16string_view aString) {
    // The old entries go first, so a text without a valid tag leaves the list empty.
    Clear();
    for (const std::u16string& item : SplitSettingsItems(aString)) {
        uint32_t tag = 0;
        // Empty items fail here along with overlong ones: "kern,,toolong,kern" loads kern twice,
        // as Add does not look for duplicates.
        if (StringToFeatureTag(item, tag)) {
            Add(TOpenTypeFeatureTagRec(tag));
        }
    }
}

// Compares texts because Signature holds the first character in its lowest byte: by value liga
// (0x6167696C) would come before kern (0x6E72656B). Tags differing only in case, such as SS01 and
// ss01, count as equal and are not reordered.
void TOpenTypeFeatureTagRecList::SortByTag() {
    // Stable, so that equal texts (a list loaded with duplicates) keep the order they were given in and
    // every run gives the same list.
    StableSort([](const TOpenTypeFeatureTagRec& a, const TOpenTypeFeatureTagRec& b) {
        return CompareText(a.ToWideString(), b.ToWideString());
    });
}

} // namespace qm
