/*
 * Works out which code pages a font covers, as two 32-bit words that can be joined into one 64-bit
 * value. MappedCodepoints reduces the character map to an ascending list of code points; Supported
 * then loads a page's table from the global resources and measures what share of it that list
 * contains. Parsed tables stay in one cache for the whole process. The first word also takes the
 * font's stored claims into account, and a symbol font skips the tables altogether.
 */
#include "fontcontainer/code_page_ranges.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/unicode/global_font_data.h"
#include "foundation/inline_resource_group.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

namespace {

// The characters of Windows code page 1252 above U+00FF, ascending.
constexpr std::array<int32_t, 27> kWindows1252Extras = {
    0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6,
    0x02DC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,
    0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122};

// What a code-page table may contribute: no control characters, surrogates or private use.
bool CountsForCodePage(int64_t aValue) {
    return (aValue >= 32 && aValue <= 126) || (aValue >= 160 && aValue <= 0xD7FF) ||
           (aValue >= 0xF900 && aValue <= 0x10FFFF);
}

// Hexadecimal digits as a number; 0 for anything else (and for values beyond the code-point range).
int64_t HexValue(std::string_view aDigits) {
    // Eight digits reach at most 0xFFFFFFFF, which fits the 64-bit value. For 20AC the loop goes
    // 0x2, 0x20, 0x20A, 0x20AC.
    if (aDigits.empty() || aDigits.size() > 8) {
        return 0;
    }
    int64_t value = 0;
    for (char c : aDigits) {
        const int digit = HexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0) {
            return 0;
        }
        value = value * 16 + digit;
    }
    return value;
}

// The bytes of the whole stream; none when it cannot be read.
std::vector<uint8_t> StreamBytes(TStream& aStream) {
    try {
        aStream.SetPosition(0);
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(aStream.Size(), 0)));
        if (!bytes.empty()) {
            aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        }
        return bytes;
    } catch (const Exception&) {
        return {};
    }
}

// Range word 1 of a code page when the font supports it.
struct TCodePageBit {
    const char16_t* Name;
    // A bit number from 0 to 31, not a mask; BitOf makes the mask.
    uint32_t Bit;
};

// Pages decided by their table alone. Bits 0, 5, 6 and 17 to 21 have rules of their own in
// CalculatedCodePageRange1.
constexpr std::array<TCodePageBit, 9> kRange1CodePages = {{{u"MSWC1250", 1},
                                                           {u"MSWC1251", 2},
                                                           {u"MSWC1253", 3},
                                                           {u"MSWC1254", 4},
                                                           {u"MSWC1257", 7},
                                                           {u"MSWC1258", 8},
                                                           {u"MSWC874", 16},
                                                           {u"MCROMAN", 29},
                                                           {u"OEM", 30}}};

// Bits are counted within the second word, so 16 here is bit 48 of the joined 64-bit value.
constexpr std::array<TCodePageBit, 16> kRange2CodePages = {{{u"MSWC869", 16},
                                                            {u"MSWC866", 17},
                                                            {u"MSWC865", 18},
                                                            {u"MSWC864", 19},
                                                            {u"MSWC863", 20},
                                                            {u"MSWC862", 21},
                                                            {u"MSWC861", 22},
                                                            {u"MSWC860", 23},
                                                            {u"MSWC857", 24},
                                                            {u"MSWC855", 25},
                                                            {u"MSWC852", 26},
                                                            {u"MSWC775", 27},
                                                            {u"MSWC737", 28},
                                                            {u"MSWC708", 29},
                                                            {u"MSWC850", 30},
                                                            {u"MSWC437", 31}}};

constexpr uint32_t BitOf(uint32_t aBit) {
    return 1u << aBit;
}

constexpr uint32_t kSymbolCharacterSet = BitOf(31);

// The code-page lists read so far, each with the bytes it was read from: every range calculation asks
// for the same tables, and a table is parsed again only when its bytes differ. Fonts on several
// threads share it.
class TParsedCodePageTables {
public:
    // The shared pointer lets a caller go on reading its list after the lock is released, even if
    // another thread replaces the entry meanwhile: a changed table gets a new vector and the old
    // one is not altered.
    std::shared_ptr<const std::vector<int32_t>> List(std::u16string_view aName, TMemoryStream& aTable) {
        const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(aTable.Memory()),
                                             static_cast<size_t>(aTable.Size()));
        const std::lock_guard<std::mutex> lock(fLock);
        TEntry& entry = fEntries[std::u16string(aName)];
        // A new entry has no list but also no bytes, which would compare equal to an empty table;
        // the pointer test makes sure it is parsed and null is not returned.
        if (!entry.List || !std::equal(bytes.begin(), bytes.end(), entry.Bytes.begin(), entry.Bytes.end())) {
            TCodePageList list;
            // Set before loading, since ParseLine reads it for each line. Without it the Latin
            // characters a table shares with code page 1252 would count towards the font's share.
            list.SetIgnoreLatin1(true);
            list.LoadFromStream(aTable);
            entry.Bytes.assign(bytes.begin(), bytes.end());
            entry.List = std::make_shared<const std::vector<int32_t>>(list.begin(), list.end());
        }
        return entry.List;
    }

private:
    struct TEntry {
        std::vector<uint8_t> Bytes;
        std::shared_ptr<const std::vector<int32_t>> List;
    };
    std::mutex fLock;
    std::map<std::u16string, TEntry, std::less<>> fEntries;
};

TParsedCodePageTables& ParsedTables() {
    static TParsedCodePageTables tables;
    return tables;
}

} // namespace

// ---- TCodePageList

bool TCodePageList::IsWindows1252Character(int32_t aCodepoint) {
    // 0x80 to 0x9F are left out: in Unicode they are control characters, while what code page 1252
    // prints for those bytes is among the extras, such as U+20AC for byte 0x80.
    if ((aCodepoint >= 0 && aCodepoint <= 0x7F) || (aCodepoint >= 0xA0 && aCodepoint <= 0xFF)) {
        return true;
    }
    return std::binary_search(kWindows1252Extras.begin(), kWindows1252Extras.end(), aCodepoint);
}

bool TCodePageList::HasUnicodeValue(int32_t TheUnicodeValue) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i) == TheUnicodeValue) {
            return true;
        }
    }
    return false;
}

// Reads the second semicolon-separated field as a hexadecimal code point; the first only has to be
// present and not start with #. C0;0410;A adds 0x0410. 80;20AC;EURO adds 0x20AC, or nothing when
// FIgnoreLatin1 is set, because code page 1252 has that character.
void TCodePageList::ParseLine(std::string_view aLine) {
    const size_t separator = aLine.find(';');
    const std::string_view first = aLine.substr(0, separator);
    if (first.empty() || first.front() == '#' || separator == std::string_view::npos) {
        return;
    }
    std::string_view second = aLine.substr(separator + 1);
    second = second.substr(0, second.find(';'));
    const int64_t value = HexValue(second);
    // The range test comes first because a value such as 0xFFFFFFFF would not survive the cast to
    // 32 bits.
    if (CountsForCodePage(value) && !(FIgnoreLatin1 && IsWindows1252Character(static_cast<int32_t>(value)))) {
        Add(static_cast<int32_t>(value));
    }
}

void TCodePageList::LoadFromStream(TStream& Stream) {
    Clear();
    const std::vector<uint8_t> bytes = StreamBytes(Stream);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        const size_t end = static_cast<size_t>(
            std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }) -
            text.begin());
        ParseLine(text.substr(0, end));
        text.remove_prefix(end);
        // CR LF, a lone CR and a lone LF each end one line. At least one character goes in each
        // pass, so the loop ends.
        if (text.substr(0, 2) == "\r\n") {
            text.remove_prefix(2);
        } else if (!text.empty()) {
            text.remove_prefix(1);
        }
    }
}

void TCodePageList::LoadFromFile(const std::u16string& TheFilename) {
    Clear();
    if (!FileExists(TheFilename)) {
        return;
    }
    try {
        TMemoryStream stream;
        stream.LoadFromFile(TheFilename);
        LoadFromStream(stream);
    } catch (const Exception&) {
        Clear();
    }
}

// ---- TCodePages

std::vector<int32_t> TCodePages::MappedCodepoints(TFontContainer& aFontContainerList) {
    // Glyph indexes are read below, so they are brought up to date first. Sorting then makes the
    // result ascending, as the binary search in Supported requires.
    aFontContainerList.UpdateIndexes();
    TCharacterList& characters = *aFontContainerList.Characters();
    characters.SortIfNeeded();
    std::vector<int32_t> mapped;
    mapped.reserve(static_cast<size_t>(characters.Count()));
    int64_t previous = -1;
    for (int32_t k = 0; k < characters.Count(); ++k) {
        const TCharacterContainer* character = characters.Items(k);
        const int64_t codepoint = character->Codepoint();
        // Looks one entry ahead: with 0x41, 0x41, 0x42 the first entry is settled by a search, the
        // second is skipped as equal to previous, and 0x42 uses its own glyph directly.
        const bool repeated = k + 1 < characters.Count() && characters.Items(k + 1)->Codepoint() == codepoint;
        if (codepoint < 0 || codepoint > 0x10FFFF || codepoint == previous) {
            continue;
        }
        previous = codepoint;
        // Of several entries of one code point, the one the character map's search finds decides.
        const int32_t glyphIndex = repeated ? aFontContainerList.GlyphIndexByCodepoint(codepoint)
                                   : character->Glyph() != nullptr ? character->Glyph()->GlyphIndex()
                                                                   : -1;
        // Glyph 0 is the missing-glyph shape, so a code point mapped to it counts as unmapped, as
        // does -1 for no glyph.
        if (glyphIndex > 0) {
            mapped.push_back(static_cast<int32_t>(codepoint));
        }
    }
    return mapped;
}

bool TCodePages::Supported(const std::vector<int32_t>& aMapped, std::u16string_view aResourceName) {
    TztcResourceGroupInline* resources = GlobalCodePageResources;
    if (resources == nullptr) {
        // Without resources each tested page counts as supported, so the range words receive all
        // bits that depend on a table alone.
        return true;
    }
    try {
        TMemoryStream stream;
        resources->SaveResourceToStream(std::u16string(aResourceName) + u".dat", stream);
        const std::shared_ptr<const std::vector<int32_t>> list = ParsedTables().List(aResourceName, stream);
        const auto count = static_cast<int64_t>(list->size());
        if (count == 0) {
            return false;
        }
        int64_t mapped = 0;
        for (int32_t codepoint : *list) {
            mapped += std::binary_search(aMapped.begin(), aMapped.end(), codepoint) ? 1 : 0;
        }
        // Compared by cross-multiplying, so no rounding enters. Of 100 listed characters 82 must
        // be mapped, of 999 it takes 820; from 1000 on the lower share applies, so 140 are enough
        // there.
        const int64_t percentage = count < 1000 ? 82 : 14;
        return mapped > 0 && mapped * 100 >= count * percentage;
    } catch (const Exception&) {
        // A code page that cannot be judged is not held against the font.
        return true;
    }
}

bool TCodePages::CodePageSupported(TFontContainer& aFontContainerList,
                                   std::u16string_view aResourceName) const {
    return Supported(MappedCodepoints(aFontContainerList), aResourceName);
}

uint32_t TCodePages::CalculatedCodePageRange1(TFontContainer& aFontContainerList,
                                              uint32_t aCurrenTCodePageRange) const {
    if (aFontContainerList.IsSymbol()) {
        return kSymbolCharacterSet;
    }
    const std::vector<int32_t> mapped = MappedCodepoints(aFontContainerList);
    // Bit 0 goes to each font that is not a symbol font, without a test.
    uint32_t result = BitOf(0);
    for (const TCodePageBit& page : kRange1CodePages) {
        if (Supported(mapped, page.Name)) {
            result |= BitOf(page.Bit);
        }
    }
    if (aFontContainerList.SupportsCharacterRange(0x0590, 0x05FF) || Supported(mapped, u"MSWC1255")) {
        result |= BitOf(5);
    }
    if (aFontContainerList.SupportsCharacterRange(0x0600, 0x06FF) || Supported(mapped, u"MSWC1256")) {
        result |= BitOf(6);
    }
    const uint32_t current = aCurrenTCodePageRange;
    const bool claimsChineseOrKorean = (current & (BitOf(18) | BitOf(19) | BitOf(20))) != 0;
    // A stored claim to bit 17 is kept untested. Otherwise the table decides, but only when none
    // of bits 18 to 20 is claimed: these code pages share ideographs, so a font made for another
    // of them could pass this table too.
    if ((current & BitOf(17)) != 0 || (!claimsChineseOrKorean && Supported(mapped, u"MSWC932"))) {
        result |= BitOf(17);
    }
    // Bits 18 to 20 need both the stored claim and a passing table. They can be lost here but not
    // gained, so feeding the result back never restores one.
    if ((current & BitOf(18)) != 0 && Supported(mapped, u"MSWC936")) {
        result |= BitOf(18);
    }
    if ((current & BitOf(19)) != 0 && Supported(mapped, u"MSWC949")) {
        result |= BitOf(19);
    }
    if ((current & BitOf(20)) != 0 && Supported(mapped, u"MSWC950")) {
        result |= BitOf(20);
    }
    // Johab has no table to judge by: the stored claim stands.
    result |= current & BitOf(21);
    return result;
}

uint32_t TCodePages::CalculatedCodePageRange2(TFontContainer& aFontContainerList) const {
    if (aFontContainerList.IsSymbol()) {
        return 0;
    }
    const std::vector<int32_t> mapped = MappedCodepoints(aFontContainerList);
    uint32_t result = 0;
    for (const TCodePageBit& page : kRange2CodePages) {
        if (Supported(mapped, page.Name)) {
            result |= BitOf(page.Bit);
        }
    }
    return result;
}

uint64_t TCodePages::CalculatedCodePageRanges(TFontContainer& aFontContainerList) const {
    const uint32_t range1 =
        CalculatedCodePageRange1(aFontContainerList, aFontContainerList.GlobalMetrics()->fCodePageRange1);
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined. Bit 31 of the
    // second word lands at bit 63.
    return static_cast<uint64_t>(range1) | static_cast<uint64_t>(CalculatedCodePageRange2(aFontContainerList))
                                               << 32;
}

TCodePages& CodePages() {
    static TCodePages codePages;
    return codePages;
}

} // namespace qm
