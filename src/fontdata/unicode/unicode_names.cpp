/*
 * Reads semicolon-separated character data into entries sorted by code point and answers lookups,
 * descriptions and name searches from them. Each load parses the lines, sorts the entries if
 * needed, then derives the canonical decompositions and finally the composition flags; every step
 * relies on the one before. Lookups by code point are binary searches over the sorted entries, and
 * most other functions go through them. The free functions at the end use the same entries to
 * judge visibility and to put combining marks in order.
 */
#include "fontdata/unicode/unicode_names.h"

#include "fontdata/records/font_vocabulary.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "fontdata/unicode/content_serial.h"
#include "fontdata/unicode/global_font_data.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace qm {

TUnicodeNames* GlobalUnicodeNames = nullptr;

// Both directions, abbreviation to category and category to description, search this table row by
// row, so the row order is free. The array size must match the number of rows: a missing row would
// be value-initialised and its empty abbreviation would match an empty field.
const std::array<TGeneralCategoryInfo, 30> TheGeneralCategoryRecord = {{
    {u"Lu", TGeneralCategory::gcUppercaseLetter, u"an uppercase letter"},
    {u"Ll", TGeneralCategory::gcLowercaseLetter, u"a lowercase letter"},
    {u"Lt", TGeneralCategory::gcTitlecaseLetter, u"a digraphic character, with first part uppercase"},
    {u"Lm", TGeneralCategory::gcModifierLetter, u"a modifier letter"},
    {u"Lo", TGeneralCategory::gcOtherLetter, u"other letters, including syllables and ideographs"},
    {u"Mn", TGeneralCategory::gcNonspacingMark, u"a nonspacing combining mark (zero advance width)"},
    {u"Mc", TGeneralCategory::gcSpacingMark, u"a spacing combining mark (positive advance width)"},
    {u"Me", TGeneralCategory::gcEnclosingMark, u"an enclosing combining mark"},
    {u"Nd", TGeneralCategory::gcDecimalNumber, u"a decimal digit"},
    {u"Nl", TGeneralCategory::gcLetterNumber, u"a letterlike numeric character"},
    {u"No", TGeneralCategory::gcOtherNumber, u"a numeric character of other type"},
    {u"Pc", TGeneralCategory::gcConnectorPunctuation, u"a connecting punctuation mark, like a tie"},
    {u"Pd", TGeneralCategory::gcDashPunctuation, u"a dash or hyphen punctuation mark"},
    {u"Ps", TGeneralCategory::gcOpenPunctuation, u"an opening punctuation mark (of a pair)"},
    {u"Pe", TGeneralCategory::gcClosePunctuation, u"a closing punctuation mark (of a pair)"},
    {u"Pi", TGeneralCategory::gcInitialPunctuation, u"an initial quotation mark"},
    {u"Pf", TGeneralCategory::gcFinalPunctuation, u"a final quotation mark"},
    {u"Po", TGeneralCategory::gcOtherPunctuation, u"a punctuation mark of other type"},
    {u"Sm", TGeneralCategory::gcMathSymbol, u"a symbol of mathematical use"},
    {u"Sc", TGeneralCategory::gcCurrencySymbol, u"a currency sign"},
    {u"Sk", TGeneralCategory::gcModifierSymbol, u"a non-letterlike modifier symbol"},
    {u"So", TGeneralCategory::gcOtherSymbol, u"a symbol of other type"},
    {u"Zs", TGeneralCategory::gcSpaceSeparator, u"a space character (of various non-zero widths)"},
    {u"Zl", TGeneralCategory::gcLineSeparator, u"U+2028 LINE SEPARATOR only"},
    {u"Zp", TGeneralCategory::gcParagraphSeparator, u"U+2029 PARAGRAPH SEPARATOR only"},
    {u"Cc", TGeneralCategory::gcControl, u"a C0 or C1 control code"},
    {u"Cf", TGeneralCategory::gcFormat, u"a format control character"},
    {u"Cs", TGeneralCategory::gcSurrogate, u"a surrogate code point"},
    {u"Co", TGeneralCategory::gcPrivateUse, u"a private-use character"},
    {u"Cn", TGeneralCategory::gcUnassigned, u"a reserved unassigned code point or a noncharacter"},
}};

namespace {

// Bidi_Class values of UnicodeData.txt field 4, in the order of TBidiClass after bcUnknown.
constexpr std::array<std::u16string_view, 23> kBidiClassTexts = {
    u"L",  u"R",  u"AL",  u"EN",  u"ES",  u"ET",  u"AN",  u"CS",  u"NSM", u"BN",  u"B",  u"S",
    u"WS", u"ON", u"LRE", u"LRO", u"RLE", u"RLO", u"PDF", u"LRI", u"RLI", u"FSI", u"PDI"};

// Decomposition tags of field 5, in the order of TDecompositionType after dtCanonical.
constexpr std::array<std::u16string_view, 16> kDecompositionTagTexts = {
    u"<font>",   u"<noBreak>", u"<initial>",  u"<medial>",   u"<final>", u"<isolated>",
    u"<circle>", u"<super>",   u"<sub>",      u"<vertical>", u"<wide>",  u"<narrow>",
    u"<small>",  u"<square>",  u"<fraction>", u"<compat>"};

TBidiClass BidiClassFromText(std::u16string_view text) {
    for (size_t i = 0; i < kBidiClassTexts.size(); ++i) {
        if (kBidiClassTexts[i] == text) {
            // The shift by one skips bcUnknown: "L" at index 0 becomes enumerator 1. Inserting a
            // text or an enumerator on one side alone would shift all later classes.
            return static_cast<TBidiClass>(i + 1);
        }
    }
    return TBidiClass::bcUnknown;
}

TDecompositionType DecompositionTypeFromTag(std::u16string_view tag) {
    for (size_t i = 0; i < kDecompositionTagTexts.size(); ++i) {
        if (kDecompositionTagTexts[i] == tag) {
            // The shift by two skips dtNone and dtCanonical, which have no tag: "<font>" at index
            // 0 becomes 2 and "<compat>" at index 15 becomes 17.
            return static_cast<TDecompositionType>(i + 2);
        }
    }
    // An unknown tag counts as no decomposition, so ParseDecompositionField then ignores the code
    // points behind it.
    return TDecompositionType::dtNone;
}

// The text before the first separator, leaving the rest after it in text; the whole text (and an empty
// rest) when there is none.
std::u16string_view CutAtSeparator(std::u16string_view& text, char16_t separator) {
    // Called repeatedly, this walks the fields of a line: "A;;B" yields "A", an empty field, then
    // "B", and empty views from there on. Short lines therefore need no special handling. The
    // results are views into the caller's text and are valid just as long as it is.
    const size_t pos = text.find(separator);
    if (pos == std::u16string_view::npos) {
        const std::u16string_view all = text;
        text = {};
        return all;
    }
    const std::u16string_view before = text.substr(0, pos);
    text.remove_prefix(pos + 1);
    return before;
}

std::u16string_view TrimFieldBlanks(std::u16string_view text) {
    size_t b = 0;
    size_t e = text.size();
    // Everything up to U+0020 counts as blank, tabs and other control characters included. The
    // bound checks make an all-blank text come out empty.
    while (b < e && text[b] <= u' ') {
        ++b;
    }
    while (e > b && text[e - 1] <= u' ') {
        --e;
    }
    return text.substr(b, e - b);
}

// Hexadecimal field text as the runtime reads "$" + text; -1 when it is not a non-negative number.
int32_t HexFieldOrMinusOne(std::u16string_view text) {
    if (text.empty()) {
        return -1;
    }
    int32_t value = -1;
    // Field texts are short: the "$" form is built on the stack, longer texts take the general path.
    char16_t buffer[32];
    // The strict comparison leaves room for the "$": at most 31 characters of text plus the prefix
    // fill the 32 places.
    if (text.size() < std::size(buffer)) {
        buffer[0] = u'$';
        std::copy(text.begin(), text.end(), buffer + 1);
        // The sign test keeps -1 as the one negative result, so callers can test for "no value"
        // without mistaking a number for it.
        if (!TryStrToInt(std::u16string_view(buffer, text.size() + 1), value) || value < 0) {
            return -1;
        }
        return value;
    }
    if (!TryStrToInt(u"$" + std::u16string(text), value) || value < 0) {
        return -1;
    }
    return value;
}

// Types whose code points are kept in the entry. For the rest, such as "<super>" or "<font>",
// ParseDecompositionField records the type and leaves the mapping fields untouched.
bool StoresDecompositionMapping(TDecompositionType type) {
    switch (type) {
    case TDecompositionType::dtCanonical:
    case TDecompositionType::dtInitial:
    case TDecompositionType::dtMedial:
    case TDecompositionType::dtFinal:
    case TDecompositionType::dtIsolated:
    case TDecompositionType::dtCompatibility:
        return true;
    default:
        return false;
    }
}

void ParseDecompositionField(std::u16string_view field, TUnicodeMapping& entry) {
    field = TrimFieldBlanks(field);
    if (field.empty()) {
        entry.DecompositionType = TDecompositionType::dtNone;
        return;
    }
    // codes starts as the whole field; cutting the tag off below leaves the code points alone.
    // "0041 0300" has no tag and is canonical, while "<compat> 0020 0308" loses its tag first.
    std::u16string_view codes = field;
    if (field[0] == u'<') {
        entry.DecompositionType = DecompositionTypeFromTag(CutAtSeparator(codes, u' '));
    } else {
        entry.DecompositionType = TDecompositionType::dtCanonical;
    }
    if (!StoresDecompositionMapping(entry.DecompositionType)) {
        return;
    }
    int32_t mapping[4];
    for (int32_t& value : mapping) {
        // Missing or unreadable positions become -1, so "0041 0300" gives 0x41, 0x300, -1, -1.
        // Code points after the fourth are dropped.
        value = codes.empty() ? -1 : HexFieldOrMinusOne(CutAtSeparator(codes, u' '));
    }
    // A mapping without a usable first code point, or one that starts with the character itself,
    // is not stored; the decomposition type set above stays.
    if (mapping[0] > 0 && mapping[0] != entry.UnicodeValue) {
        entry.DecompositionMapping1 = mapping[0];
        entry.DecompositionMapping2 = mapping[1];
        entry.DecompositionMapping3 = mapping[2];
        entry.DecompositionMapping4 = mapping[3];
    }
}

// One line of UnicodeData.txt; nullptr for a comment, blank or malformed line.
std::unique_ptr<TUnicodeMapping> ParseUnicodeDataLine(std::u16string_view line) {
    // Every cut consumes one field, so the order of the calls below is the field layout and cannot
    // be rearranged. "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;" gives code 0x41, category
    // Lu, class 0, no decomposition, no uppercase mapping (-1) and lowercase 0x61.
    const std::u16string_view codeText = TrimFieldBlanks(CutAtSeparator(line, u';'));
    if (codeText.empty() || codeText[0] == u'#') {
        return nullptr;
    }
    const int32_t code = HexFieldOrMinusOne(codeText);
    if (code < 0) {
        return nullptr;
    }
    auto entry = std::make_unique<TUnicodeMapping>();
    entry->UnicodeValue = code;
    entry->UnicodeName = CutAtSeparator(line, u';');
    entry->GeneralCategory = GeneralCategoryFromAbbr(CutAtSeparator(line, u';'));
    // An unreadable class becomes -1, which differs from 0, the class of a starter, and stays
    // below the limit of 1 that marks a combining character.
    entry->CanonicalCombiningClass = StrToIntDef(CutAtSeparator(line, u';'), -1);
    entry->BidiClass = BidiClassFromText(CutAtSeparator(line, u';'));
    ParseDecompositionField(CutAtSeparator(line, u';'), *entry);
    // Fields 6 to 9, the numeric values and the mirrored flag, are cut merely to reach field 10.
    for (int field = 6; field <= 9; ++field) {
        CutAtSeparator(line, u';');
    }
    const std::u16string_view unicode1Name = CutAtSeparator(line, u';');
    // Control characters share the name "<control>"; the older name in field 10 tells them apart,
    // as in "<control> [NULL]".
    if (entry->UnicodeName == u"<control>" && !unicode1Name.empty()) {
        entry->UnicodeName = Format(u"%s [%s]", {entry->UnicodeName, std::u16string(unicode1Name)});
    }
    // Field 11 is skipped so that the next two cuts land on the uppercase and lowercase mappings.
    CutAtSeparator(line, u';');
    entry->UppercaseMapping = HexFieldOrMinusOne(CutAtSeparator(line, u';'));
    entry->LowercaseMapping = HexFieldOrMinusOne(CutAtSeparator(line, u';'));
    return entry;
}

// Only a to z change.
char16_t UpperAsciiText(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

int32_t CompareIntegers(int32_t a, int32_t b) {
    // Comparing rather than subtracting keeps the result right for values whose difference would
    // overflow.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A code point without an entry, or a missing name table, counts as class 0, the same as a
// starter.
int32_t CombiningClassOf(const TUnicodeNames* names, int32_t codePoint) {
    const TUnicodeMapping* entry = names ? names->GetUnicodeCodePointInfo(codePoint) : nullptr;
    return entry ? entry->CanonicalCombiningClass : 0;
}

} // namespace

bool TUnicodeMapping::RequiresPositiveAW() const {
    switch (GeneralCategory) {
    case TGeneralCategory::gcUppercaseLetter:
    case TGeneralCategory::gcLowercaseLetter:
    case TGeneralCategory::gcTitlecaseLetter:
    case TGeneralCategory::gcOtherLetter:
    case TGeneralCategory::gcSpacingMark:
    case TGeneralCategory::gcDecimalNumber:
    case TGeneralCategory::gcLetterNumber:
    case TGeneralCategory::gcOtherNumber:
    case TGeneralCategory::gcConnectorPunctuation:
    case TGeneralCategory::gcDashPunctuation:
    case TGeneralCategory::gcOpenPunctuation:
    case TGeneralCategory::gcClosePunctuation:
    case TGeneralCategory::gcInitialPunctuation:
    case TGeneralCategory::gcFinalPunctuation:
    case TGeneralCategory::gcMathSymbol:
    case TGeneralCategory::gcCurrencySymbol:
    case TGeneralCategory::gcOtherSymbol:
    case TGeneralCategory::gcSpaceSeparator:
        return true;
    // Besides nonspacing and enclosing marks, separators and controls, this also covers modifier
    // letters, modifier symbols and punctuation of category Po: for them a zero width is not ruled
    // out.
    default:
        return false;
    }
}

namespace {

uint64_t CanonicalPairKey(int32_t first, int32_t second) {
    // Going through uint32_t stops sign extension: a second value of -1 fills the low half with
    // ones without touching the first. The pair 0x41, 0x300 becomes 0x0000004100000300.
    return static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32 | static_cast<uint32_t>(second);
}

} // namespace

// The maps hold plain pointers to the list's items, so they have to be rebuilt after items are
// added, removed or replaced.
void TCanonicals::Reindex() {
    fByCodePoint.clear();
    fByPair.clear();
    fComposing.clear();
    // Inserting never replaces: the first entry of a code point or pair answers, as the walk finds it.
    for (const TCanonical* item : *this) {
        const uint64_t pair = CanonicalPairKey(item->fDecompositionMapping1, item->fDecompositionMapping2);
        fByCodePoint.emplace(item->fUnicodeValue, item);
        fByPair.emplace(pair, item);
        if (item->fComposes) {
            // Composing pairs have a map of their own because fByPair keeps the first entry of a
            // pair even when that one does not compose; a later composing entry would be hidden
            // there.
            fComposing.emplace(pair, item);
        }
    }
    // Records the state of the list that the maps were built from. First() is asked just for a
    // non-empty list.
    fIndexedCount = Count();
    fIndexedFirst = Count() > 0 ? First() : nullptr;
}

const TCanonical* TCanonicals::ByCodePoint(int32_t codePoint) const {
    if (Indexed()) {
        const auto it = fByCodePoint.find(codePoint);
        return it != fByCodePoint.end() ? it->second : nullptr;
    }
    // Without a current index the walk gives the same answer, the first match in list order, at
    // linear cost.
    for (const TCanonical* item : *this) {
        if (item->fUnicodeValue == codePoint) {
            return item;
        }
    }
    return nullptr;
}

// Finds the decomposition of a pair whether or not it may be composed again: 0915 093C finds
// U+0958, which Compose refuses because it is a composition exclusion.
const TCanonical* TCanonicals::Find(int32_t first, int32_t second) const {
    if (Indexed()) {
        const auto it = fByPair.find(CanonicalPairKey(first, second));
        return it != fByPair.end() ? it->second : nullptr;
    }
    for (const TCanonical* item : *this) {
        if (item->fDecompositionMapping1 == first && item->fDecompositionMapping2 == second) {
            return item;
        }
    }
    return nullptr;
}

// The composing direction: 0041 0300 gives U+00C0. Entries with fComposes unset are passed over,
// so excluded characters are not recreated from their parts.
const TCanonical* TCanonicals::Compose(int32_t first, int32_t second) const {
    if (Indexed()) {
        const auto it = fComposing.find(CanonicalPairKey(first, second));
        return it != fComposing.end() ? it->second : nullptr;
    }
    for (const TCanonical* item : *this) {
        if (item->fComposes && item->fDecompositionMapping1 == first &&
            item->fDecompositionMapping2 == second) {
            return item;
        }
    }
    return nullptr;
}

bool IsCompositionExclusion(int32_t codePoint) {
    // Read once from the built-in file: each line's first field is a code point ("0958    #  DEVANAGARI
    // LETTER QA"), '#' starts a comment.
    static const std::vector<int32_t> exclusions = [] {
        std::vector<int32_t> codes;
        const std::span<const uint8_t> bytes = kBuiltinCompositionExclusions;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = start;
            while (end < bytes.size() && bytes[end] != '\n') {
                ++end;
            }
            int32_t code = 0;
            size_t k = start;
            // Six digits suffice for the highest code point, 10FFFF. "0958" builds up as 0, 9,
            // 0x95, 0x958.
            for (; k < end && k - start < 6 && std::isxdigit(bytes[k]) != 0; ++k) {
                const int digit =
                    std::isdigit(bytes[k]) != 0 ? bytes[k] - '0' : (std::tolower(bytes[k]) - 'a' + 10);
                code = code * 16 + digit;
            }
            // No digit was read on a blank line or one that starts with '#', so it adds nothing.
            if (k > start) {
                codes.push_back(code);
            }
            start = end + 1;
        }
        // binary_search below requires ascending order, whatever order the lines come in.
        std::sort(codes.begin(), codes.end());
        return codes;
    }();
    return std::binary_search(exclusions.begin(), exclusions.end(), codePoint);
}

TUnicodeNames::TUnicodeNames() : fContentSerial(NextContentSerial()) {}
TUnicodeNames::~TUnicodeNames() = default;

void TUnicodeNames::LoadFromFile(const std::u16string& fileName) {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

void TUnicodeNames::LoadFromStream(TStream& stream) {
    // Shared by both reading paths below, so a line is treated alike whichever way it was
    // obtained; lines that parse to nullptr add no entry.
    auto addLine = [this](std::u16string_view line) {
        try {
            if (std::unique_ptr<TUnicodeMapping> entry = ParseUnicodeDataLine(line)) {
                fItems.Add(std::move(entry));
            }
        } catch (const Exception&) {
            // A line that does not convert is skipped on its own.
        }
    };
    const int64_t size = stream.Remaining();
    std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
    if (size > 0) {
        // The bytes are read in full before the old items are cleared, so a read that throws
        // leaves the earlier content and its serial as they were.
        stream.ReadBuffer(bytes.data(), size);
    }
    fItems.Clear();
    fContentSerial = NextContentSerial();
    // The Unicode Character Database is plain ASCII, which reads the same in every encoding the string
    // list would pick for a file without byte-order mark: its lines are taken straight from the bytes.
    // Anything else (a byte-order mark, other characters) goes through the string list's detection.
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; })) {
        const std::u16string text(bytes.begin(), bytes.end());
        const std::u16string_view view(text);
        // Line breaks as the string list knows them: CR LF, LF or CR.
        fItems.SetCapacity(static_cast<int32_t>(std::count(bytes.begin(), bytes.end(), uint8_t{'\n'})) + 1);
        // start is the beginning of the current line and i the character being examined; the break
        // itself belongs to no line.
        size_t start = 0;
        size_t i = 0;
        while (i < view.size()) {
            const char16_t c = view[i];
            if (c != u'\r' && c != u'\n') {
                ++i;
                continue;
            }
            addLine(view.substr(start, i - start));
            // CR LF counts as one break: in "a\r\nb" the break at 1 moves start to 3.
            i += (c == u'\r' && i + 1 < view.size() && view[i + 1] == u'\n') ? 2 : 1;
            start = i;
        }
        // Picks up a last line that has no line break after it.
        if (start < view.size()) {
            addLine(view.substr(start));
        }
    } else {
        TStringList lines;
        TBytesStream copy(std::move(bytes));
        lines.LoadFromStream(copy);
        fItems.SetCapacity(lines.Count());
        for (int32_t i = 0; i < lines.Count(); ++i) {
            addLine(lines[i]);
        }
    }
    // Sorted here, once, so that lookups from any thread are plain binary searches. The file lists its
    // code points in order, and a stable sort leaves sorted items as they are.
    const std::vector<TUnicodeMapping*>& loaded = fItems.Vector();
    // Checking first spares the usual ordered file a sort. Equal code points count as ordered, and
    // the stable sort keeps such duplicates in file order.
    const bool inOrder =
        std::is_sorted(loaded.begin(), loaded.end(), [](const TUnicodeMapping* a, const TUnicodeMapping* b) {
            return a->UnicodeValue < b->UnicodeValue;
        });
    if (!inOrder) {
        fItems.StableSort([](TUnicodeMapping* const& a, TUnicodeMapping* const& b) {
            return CompareIntegers(a->UnicodeValue, b->UnicodeValue);
        });
    }
    // These two run after sorting and in this order: the first looks entries up by binary search,
    // the second reads the canonicals the first has built.
    RebuildCanonicals();
    RebuildCompositionFlags();
}

void TUnicodeNames::RebuildCanonicals() {
    fCanonicals.Clear();
    for (const TUnicodeMapping* entry : fItems) {
        if (entry->DecompositionType == TDecompositionType::dtCanonical) {
            // Full_Composition_Exclusion: the listed exclusions, singletons and non-starter decompositions.
            const TUnicodeMapping* first = GetUnicodeCodePointInfo(entry->DecompositionMapping1);
            // U+00C0 (0041 0300) passes every test. U+212B has a single code point, so its second
            // mapping is -1 and it fails; U+0344 fails because its own class is 230. A first code
            // point without an entry is treated as a starter.
            const bool composes = entry->DecompositionMapping2 >= 0 && entry->CanonicalCombiningClass == 0 &&
                                  (first == nullptr || first->CanonicalCombiningClass == 0) &&
                                  !IsCompositionExclusion(entry->UnicodeValue);
            fCanonicals.Add(std::make_unique<TCanonical>(entry->UnicodeValue, entry->DecompositionMapping1,
                                                         entry->DecompositionMapping2, composes));
        }
    }
    // Indexing waits until all items are in the list, since the maps and the recorded count
    // describe the finished list.
    fCanonicals.Reindex();
}

// Condenses what composition needs to know into flags per code point. For U+00C0 = 0041 0300,
// U+00C0 gets cfDecomposes, while U+0300 gets cfComposesSecond and, through its class of 230,
// cfCombining.
void TUnicodeNames::RebuildCompositionFlags() {
    fCompositionFlags.Clear();
    for (const TUnicodeMapping* entry : fItems) {
        if (entry->CanonicalCombiningClass >= 1) {
            fCompositionFlags.Include(static_cast<uint32_t>(entry->UnicodeValue), cfCombining);
        }
    }
    for (const TCanonical* canonical : fCanonicals) {
        fCompositionFlags.Include(static_cast<uint32_t>(canonical->fUnicodeValue), cfDecomposes);
        // A one-code-point decomposition has no second code point (-1).
        if (canonical->fDecompositionMapping2 >= 0) {
            // Set for every two-part decomposition, also one that does not compose, so the flag
            // means "may be a second part" and Compose has the final word.
            fCompositionFlags.Include(static_cast<uint32_t>(canonical->fDecompositionMapping2),
                                      cfComposesSecond);
        }
    }
}

// Relies on the ascending order set up by LoadFromStream. Ranges listed by their first and last
// entry are not expanded: U+4E01 has no entry of its own and gives nullptr. Among duplicates,
// whichever the search meets first is returned.
const TUnicodeMapping* TUnicodeNames::GetUnicodeCodePointInfo(int32_t codePoint) const {
    const std::vector<TUnicodeMapping*>& items = fItems.Vector();
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(items.size()) - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const TUnicodeMapping* entry = items[static_cast<size_t>(middle)];
        if (entry->UnicodeValue < codePoint) {
            low = middle + 1;
        } else if (entry->UnicodeValue > codePoint) {
            high = middle - 1;
        } else {
            return entry;
        }
    }
    return nullptr;
}

std::u16string TUnicodeNames::GetUnicode(int32_t codePoint) const {
    if (codePoint < 0) {
        return {};
    }
    const TUnicodeMapping* entry = GetUnicodeCodePointInfo(codePoint);
    return entry ? entry->UnicodeName : std::u16string();
}

std::u16string TUnicodeNames::GetCharacterDescription(int32_t codePoint, bool symbolMode) const {
    // Codes above 0xEFFF are translated to the Unicode character they stand for, so that the name
    // found is that of the character.
    if (symbolMode && codePoint > 0xEFFF) {
        codePoint = SymbolCodeToUnicode(codePoint);
    }
    std::u16string text = GetUnicode(codePoint);
    // The early return also protects the access to text[0] below.
    if (text.empty()) {
        return text;
    }
    text = LowerCase(text);
    static constexpr std::u16string_view kCapitalLetter = u"capital letter ";
    const size_t pos = text.find(kCapitalLetter);
    // "LATIN CAPITAL LETTER A" is lowered and then becomes "Latin capital letter A". One character
    // after the phrase is raised, so AE reads "Ae". The size check covers a name that ends with
    // the phrase.
    if (pos != std::u16string::npos && pos + kCapitalLetter.size() < text.size()) {
        char16_t& letter = text[pos + kCapitalLetter.size()];
        letter = UpperAsciiText(letter);
    }
    text[0] = UpperAsciiText(text[0]);
    return text;
}

std::u16string TUnicodeNames::GetCharacterGeneralCategory(int32_t codePoint, bool symbolMode) const {
    // Symbol codes get no category; unlike GetCharacterDescription, nothing is translated here.
    if (symbolMode) {
        return {};
    }
    const TUnicodeMapping* entry = GetUnicodeCodePointInfo(codePoint);
    return entry ? GeneralCategoryDescription(entry->GeneralCategory) : std::u16string();
}

int32_t TUnicodeNames::SearchPartOfName(std::u16string_view searchText, int32_t previousCodePoint,
                                        bool matchCase, bool wholeNameOnly, bool searchBackward) const {
    // The needle is converted once, each name as it is tested; with matchCase set both stay as
    // they are.
    const std::u16string needle = matchCase ? std::u16string(searchText) : AnsiUpperCase(searchText);
    auto matches = [&](const TUnicodeMapping& entry) {
        const std::u16string name = matchCase ? entry.UnicodeName : AnsiUpperCase(entry.UnicodeName);
        return wholeNameOnly ? name == needle : name.find(needle) != std::u16string::npos;
    };
    const int32_t count = Count();
    if (searchBackward) {
        for (int32_t i = count - 1; i >= 0; --i) {
            const TUnicodeMapping& entry = Items(i);
            // The comparison is strict in both directions, so passing the last result back in
            // continues with the next match. Forward, -1 starts at the beginning; backward, the
            // start value must lie above the last code point of interest.
            if (entry.UnicodeValue < previousCodePoint && matches(entry)) {
                return entry.UnicodeValue;
            }
        }
    } else {
        for (int32_t i = 0; i < count; ++i) {
            const TUnicodeMapping& entry = Items(i);
            if (entry.UnicodeValue > previousCodePoint && matches(entry)) {
                return entry.UnicodeValue;
            }
        }
    }
    return -1;
}

std::u16string GeneralCategoryDescription(TGeneralCategory category) {
    for (const TGeneralCategoryInfo& row : TheGeneralCategoryRecord) {
        if (row.Cat == category) {
            return std::u16string(row.Descr);
        }
    }
    return {};
}

TGeneralCategory GeneralCategoryFromAbbr(std::u16string_view text) {
    for (const TGeneralCategoryInfo& row : TheGeneralCategoryRecord) {
        if (row.Abbr == text) {
            return row.Cat;
        }
    }
    // Unknown and empty abbreviations land here too, so a damaged category field reads as
    // unassigned.
    return TGeneralCategory::gcUnassigned;
}

bool IsInvisibleCodePoint(int32_t codePoint, const TUnicodeNames* names) {
    const int32_t c = codePoint;
    // Negative values count as invisible as well. This test and the fixed lists below work without
    // a name table.
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || (c >= 0xFFF9 && c <= 0xFFFD)) {
        return true;
    }
    switch (c) {
    case 0x00AD:
    case 0x034F:
    case 0x115F:
    case 0x1160:
    case 0x1680:
    case 0x180E:
    case 0x2011:
    case 0x2800:
    case 0x2D7C:
    case 0x3000:
    case 0x3164:
    case 0xFEFF:
    case 0xFFA0:
        return true;
    default:
        break;
    }
    if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x2063) ||
        (c >= 0xFE00 && c <= 0xFE0F)) {
        return true;
    }
    const TUnicodeMapping* entry = names ? names->GetUnicodeCodePointInfo(c) : nullptr;
    // Adds controls and format characters beyond the fixed lists: U+2066 is recognised here, and
    // therefore just when names are available.
    return entry && (entry->GeneralCategory == TGeneralCategory::gcControl ||
                     entry->GeneralCategory == TGeneralCategory::gcFormat);
}

// The marks MoveModifierCombiningMarks may pull forward within their combining class.
bool IsModifierCombiningMark(int32_t codePoint) {
    switch (codePoint) {
    case 0x0654:
    case 0x0655:
    case 0x0658:
    case 0x06DC:
    case 0x06E3:
    case 0x06E7:
    case 0x06E8:
    case 0x08D3:
    case 0x08F3:
        return true;
    default:
        return false;
    }
}

// Orders by combining class and, within a class, by Index, which keeps the typed order of equal
// marks. U+0301 (230) followed by U+0323 (220) comes out as U+0323, U+0301. Class 0 sorts ahead of
// positive classes, so a list should hold one base with its marks; several bases would be gathered
// in front.
void SortCanonical(TStableIntegerList& list, const TUnicodeNames* names) {
    // This comparison is no strict weak ordering when a code point has no entry (it then falls back on
    // Index alone), so std::sort could misbehave; an insertion sort only needs it to decide each pair.
    auto compare = [names](const TStableInteger& a, const TStableInteger& b) {
        const TUnicodeMapping* ea = names ? names->GetUnicodeCodePointInfo(a.Value) : nullptr;
        const TUnicodeMapping* eb = names ? names->GetUnicodeCodePointInfo(b.Value) : nullptr;
        int32_t result = 0;
        if (ea && eb) {
            const int32_t ca = ea->CanonicalCombiningClass;
            const int32_t cb = eb->CanonicalCombiningClass;
            // Two starters compare equal here, which leaves the decision to Index.
            result = ca == 0 ? (cb != 0 ? -1 : 0) : CompareIntegers(ca, cb);
        }
        return result != 0 ? result : CompareIntegers(a.Index, b.Index);
    };
    const int32_t count = list.Count();
    for (int32_t i = 1; i < count; ++i) {
        const TStableInteger item = list[i];
        int32_t j = i - 1;
        // Larger items shift up one place until the slot for item is found. Stopping at the first
        // pair in order means that only direct comparisons with item count.
        while (j >= 0 && compare(list[j], item) > 0) {
            list[j + 1] = list[j];
            --j;
        }
        list[j + 1] = item;
    }
}

namespace {

void MoveShaddaToFront(TStableIntegerList& list, const TUnicodeNames* names) {
    // A stable partition: the shaddas first, in their order, then every other mark in its order.
    std::stable_partition(list.begin(), list.end(), [names](const TStableInteger& item) {
        // 33 is the canonical combining class of the Arabic shadda.
        return CombiningClassOf(names, item.Value) == 33;
    });
}

// Moves the modifier marks that lead a run of the given class to the front of the list, in their
// order. Marks of one class must be adjacent, as after SortCanonical. The first mark of the class
// that is no modifier ends the moving for that run: in U+0653 U+0654, both of class 230, U+0654
// stays.
void MoveModifierCombiningMarks(TStableIntegerList& list, int32_t combiningClass,
                                const TUnicodeNames* names) {
    int32_t target = 0;
    bool stopped = false;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TStableInteger item = list[i];
        if (CombiningClassOf(names, item.Value) != combiningClass) {
            // Another class ends the run, so a later run of the wanted class starts afresh at the
            // front.
            stopped = false;
            target = 0;
        } else if (!stopped) {
            if (IsModifierCombiningMark(item.Value)) {
                // target never exceeds i, so the move shifts just items already visited and the
                // loop can go on at i + 1. Advancing target keeps several moved marks in their
                // original order.
                list.Move(i, target);
                ++target;
            } else {
                stopped = true;
            }
        }
    }
}

} // namespace

// Expects a non-empty list with the base first and its marks in canonical order. The base is taken
// out meanwhile, so that position 0 means "right after the base" in the helpers.
void ReorderArabicMarks(TStableIntegerList& list, const TUnicodeNames* names) {
    const int32_t base = list.Items(0).Value;
    list.Delete(0);
    MoveShaddaToFront(list, names);
    // The class 220 pass comes last and so ends up in front. Marks 0651 064B 0654 0655 become 0654
    // 0651 064B 0655 after the 230 pass and 0655 0654 0651 064B after the 220 pass.
    MoveModifierCombiningMarks(list, 230, names);
    MoveModifierCombiningMarks(list, 220, names);
    // The base returns with Index -1 in place of its earlier one, below the index of any mark
    // numbered from 0.
    list.Insert(0, TStableInteger::Create(base, -1));
}

} // namespace qm
