/*
 * Loads, edits, queries and writes one character map subtable, held as a list of character and
 * glyph pairs plus a separate list of variation sequences. LoadFromStream finds out how many bytes
 * to take and hands them to LoadFromBytes, which picks the format's loader and gives it a bounded
 * window and a sink for the mappings. Loaders signal an early end by exceptions, which
 * LoadFromBytes turns into warnings. The edits and lookups work straight on the list and do not
 * need it sorted; SaveToStream sorts it first, as the format writers and FirstMappings rely on
 * character order.
 */
#include "sfnt/cmap/cmap_subtable.h"

#include "sfnt/cmap/cmap_format_io.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <algorithm>

namespace qm {

using cmap_io::TCmapBudgetEnd;
using cmap_io::TCmapMappingSink;

namespace {

// Compares the character alone, so mappings of one character count as equal. A stable sort then
// keeps their order, and the search values in FirstMappings can carry any glyph.
bool ByCharacter(const TCharacterToGlyphIndexMapping& a, const TCharacterToGlyphIndexMapping& b) {
    return a.Character < b.Character;
}

// Formats 12 and 13.
constexpr int64_t kLargestSubtableHeader = kCmapGroupsHeaderLayout.Size;

// The fixed fields before a format's arrays, read whatever its length field says.
int64_t SubtableHeaderSize(uint16_t aFormat) {
    switch (aFormat) {
    case 4:
        return kCmapFormat4HeaderLayout.Size;
    case 6:
        return kCmapFormat6HeaderLayout.Size;
    case 14:
        return kCmapFormat14HeaderLayout.Size;
    case 12:
    case 13:
        return kLargestSubtableHeader;
    // LoadFromBytes has already returned for formats without a known length field, so only formats
    // 0 and 2 come here.
    default:
        return kCmapByteHeaderLayout.Size;
    }
}

// The length field of a subtable's format; -1 for a format this system does not read.
int64_t SubtableLengthField(const TBoundedReader& aWindow, uint16_t aFormat) {
    // The older formats have a 16-bit length and formats 12 to 14 a 32-bit one. A read past the
    // window raises EFontDataEnd, which both callers catch.
    switch (aFormat) {
    case 0:
    case 2:
    case 4:
    case 6:
        return aWindow.Read<uint16_t>(kCmapByteHeaderLayout.OffsetOf(u"length"), u"length");
    case 12:
    case 13:
        return aWindow.Read<uint32_t>(kCmapGroupsHeaderLayout.OffsetOf(u"length"), u"length");
    case 14:
        return aWindow.Read<uint32_t>(kCmapFormat14HeaderLayout.OffsetOf(u"length"), u"length");
    default:
        return -1;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The reading and writing helpers

namespace cmap_io {

// InvalidGlyph falls silent after its first warnings, and this adds one line for the rest.
// LoadFromBytes declares the sink outside its try block, so the line also comes when a load ends
// early.
TCmapMappingSink::~TCmapMappingSink() {
    if (fInvalidGlyphs > kWarningsPerKind) {
        TWarningCollector::AddFmt(
            u"[cmap encoding format %d] %d more characters map to invalid glyph indexes.",
            {fFormat, fInvalidGlyphs - kWarningsPerKind});
    }
}

// Keeps fCovered as a map from range start to range end in which no two ranges overlap or touch.
// aStart must not be above aEnd.
void TCmapMappingSink::AddCovered(int64_t aStart, int64_t aEnd) {
    // The usual case of rising input. As the ranges are sorted and apart, the last one has the
    // highest end. With 1-5 stored, 6-9 extends it to 1-9, while 12-15 becomes a range of its own.
    if (!fCovered.empty() && aStart > fCovered.rbegin()->second) {
        auto last = std::prev(fCovered.end());
        if (last->second + 1 == aStart) {
            last->second = aEnd;
        } else {
            fCovered.emplace_hint(fCovered.end(), aStart, aEnd);
        }
        return;
    }
    int64_t start = aStart;
    int64_t end = aEnd;
    auto it = fCovered.upper_bound(aStart);
    // The range before aStart may reach into the new one or end right in front of it, so it has to
    // take part in the merge too.
    if (it != fCovered.begin() && std::prev(it)->second + 1 >= aStart) {
        --it;
    }
    // Takes in each range that overlaps or touches. With 1-3, 7-9 and 20-25 stored, adding 4-8
    // first joins 1-3, then 7-9, stops at 20 and stores 1-9. end can grow on the way, so the test
    // uses its current value.
    while (it != fCovered.end() && it->first <= end + 1) {
        start = std::min(start, it->first);
        end = std::max(end, it->second);
        it = fCovered.erase(it);
    }
    fCovered.emplace(start, end);
}

void TCmapMappingSink::InvalidGlyph(int64_t aGlyph) {
    // Each invalid glyph is counted, including those that get no warning, because the destructor
    // reports the difference.
    if (++fInvalidGlyphs <= kWarningsPerKind) {
        TWarningCollector::AddFmt(u"[cmap encoding format %d] A character maps to an invalid glyphindex %d.",
                                  {fFormat, aGlyph});
    }
}

// Returns the mappings from aLow to aHigh, both included, with the first one for each character.
// aSorted must be sorted by character; without repeats the result is a view into it, valid only
// while that vector stays unchanged.
TFirstMappings FirstMappings(const std::vector<TCharacterToGlyphIndexMapping>& aSorted, int64_t aLow,
                             int64_t aHigh) {
    // The bounds are 64-bit and the characters 32-bit, so each bound is clamped before the cast,
    // which would otherwise change its value.
    const auto low = std::lower_bound(
        aSorted.begin(), aSorted.end(),
        TCharacterToGlyphIndexMapping{static_cast<int32_t>(std::max<int64_t>(aLow, INT32_MIN)), 0},
        ByCharacter);
    const auto high = std::upper_bound(
        low, aSorted.end(),
        TCharacterToGlyphIndexMapping{static_cast<int32_t>(std::min<int64_t>(aHigh, INT32_MAX)), 0},
        ByCharacter);
    TFirstMappings result;
    const auto repeat = std::adjacent_find(
        low, high, [](const auto& a, const auto& b) { return a.Character == b.Character; });
    // Equal characters are neighbours in sorted input, so one pass finds a repeat. The copy is
    // made only when there is one; an empty range also ends here, with an empty view.
    if (repeat == high) {
        result.fView = std::span<const TCharacterToGlyphIndexMapping>(std::to_address(low),
                                                                      static_cast<size_t>(high - low));
        return result;
    }
    result.fCopy.reserve(static_cast<size_t>(high - low));
    for (auto it = low; it != high; ++it) {
        // Characters 65, 65, 66 on glyphs 5, 9, 6 become 65 on 5 and 66 on 6.
        if (result.fCopy.empty() || result.fCopy.back().Character != it->Character) {
            result.fCopy.push_back(*it);
        }
    }
    result.fView = result.fCopy;
    return result;
}

} // namespace cmap_io

// ---------------------------------------------------------------------------------------------------
// TUnicodeVariationSequences

void TUnicodeVariationSequences::AddSequence(int32_t aBase, int32_t aSelector, int32_t aGlyphIndex) {
    // Neither order nor repeats are checked here; SaveFormat14 deals with both.
    fItems.push_back({aBase, aSelector, aGlyphIndex});
}

const TVariationSequence& TUnicodeVariationSequences::Get(int32_t Index) const {
    if (Index < 0 || Index >= Count()) {
        RaiseListIndexError(Index, Count());
    }
    return fItems[static_cast<size_t>(Index)];
}

void TUnicodeVariationSequences::SortForExport() {
    // SaveFormat14 needs this order: sequences of one selector stand together, their bases rise so
    // that ranges can be found, and the stable sort leaves the earliest of several repeats in
    // front.
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const TVariationSequence& a, const TVariationSequence& b) {
                         return a.Selector != b.Selector ? a.Selector < b.Selector : a.Base < b.Base;
                     });
}

// ---------------------------------------------------------------------------------------------------
// TCharacterToGlyphIndexMappings

void TCharacterToGlyphIndexMappings::Delete(int32_t Index) {
    if (Index < 0 || Index >= Count()) {
        RaiseListIndexError(Index, Count());
    }
    // The mappings behind Index move down by one, so a loop that deletes by index should run from
    // the end.
    CharacterToGlyphIndexMappingsList.erase(CharacterToGlyphIndexMappingsList.begin() + Index);
}

const TCharacterToGlyphIndexMapping& TCharacterToGlyphIndexMappings::Get(int32_t Index) const {
    if (Index < 0 || Index >= Count()) {
        RaiseListIndexError(Index, Count());
    }
    return CharacterToGlyphIndexMappingsList[static_cast<size_t>(Index)];
}

void TCharacterToGlyphIndexMappings::SortTheMappings() {
    auto& list = CharacterToGlyphIndexMappingsList;
    // An already sorted list, the usual case after a load in character order, costs one pass. The
    // sort must be stable because FirstMappings keeps the first mapping of a character.
    if (!std::is_sorted(list.begin(), list.end(), ByCharacter)) {
        std::stable_sort(list.begin(), list.end(), ByCharacter);
    }
}

// ---------------------------------------------------------------------------------------------------
// TCmapEncodingSubTable

TCmapEncodingSubTable::TCmapEncodingSubTable() = default;

TCmapEncodingSubTable::~TCmapEncodingSubTable() = default;

// Empties the mappings only. Format, language and variation sequences stay, and LoadFormat14
// clears the sequences itself.
void TCmapEncodingSubTable::Clear() {
    CharacterToGlyphIndexMappings.Clear();
}

void TCmapEncodingSubTable::LoadFromStream(TStream& aStream, uint32_t InitialNumGlyphs) {
    const int64_t start = aStream.Position();
    const int64_t left = std::max<int64_t>(0, aStream.Remaining());
    // The subtable's own length field bounds it; the header is read first to learn it.
    uint8_t header[8] = {};
    // Eight bytes reach past the length field of each format read here: it ends at byte 4 in
    // formats 0 to 6, at byte 6 in format 14 and at byte 8 in formats 12 and 13.
    const int64_t headerBytes = aStream.Read(header, std::min<int64_t>(left, sizeof(header)));
    const TBoundedReader headerWindow(
        std::span<const uint8_t>(header, static_cast<size_t>(std::max<int64_t>(0, headerBytes))));
    int64_t length = left;
    try {
        const uint16_t format = headerWindow.Read<uint16_t>(0, u"format");
        const int64_t field = SubtableLengthField(headerWindow, format);
        // For an unknown format the two format bytes are enough for LoadFromBytes to report it.
        // Otherwise at least the largest fixed header is taken: with 100 bytes left, a length of 0
        // takes 16 bytes and a length of 500 takes 100.
        length = field < 0 ? 2 : std::min(left, std::max<int64_t>(field, kLargestSubtableHeader));
    } catch (const EFontDataEnd&) {
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    aStream.SetPosition(start);
    const int64_t got = length > 0 ? aStream.Read(bytes.data(), length) : 0;
    bytes.resize(static_cast<size_t>(std::max<int64_t>(0, got)));
    TCmapReadBudget budget;
    LoadFromBytes(bytes, InitialNumGlyphs, budget);
}

// The budget belongs to the caller, so several subtables can draw on the same one. Input that ends
// early gives a warning and leaves the mappings added up to then.
void TCmapEncodingSubTable::LoadFromBytes(std::span<const uint8_t> aData, uint32_t InitialNumGlyphs,
                                          TCmapReadBudget& aBudget) {
    Clear();
    const TBoundedReader whole(aData);
    uint16_t format = 0;
    int64_t length = 0;
    try {
        format = whole.Read<uint16_t>(0, u"format");
        length = SubtableLengthField(whole, format);
    } catch (const EFontDataEnd& e) {
        // format is still 0 if not even the format could be read.
        FSubTableFormat = format;
        TWarningCollector::AddFmt(u"cmap. The subtable ends before its %s.", {e.Field()});
        return;
    }
    FSubTableFormat = format;
    if (length < 0) {
        TWarningCollector::AddFmt(u"Unsupported cmap encoding format: Format %d", {format});
        // The subtable ends up as an empty one of format 4, a format that SaveToStream accepts.
        FSubTableFormat = 4;
        return;
    }
    if (length > whole.Size()) {
        TWarningCollector::AddFmt(
            u"cmap. Subtable format %d has a length of %d bytes, %d are left in the table.",
            {format, length, whole.Size()});
        length = whole.Size();
    }
    // The window covers the fixed header even if the length field claims less, as far as there are
    // bytes. Format 12 with length 0 in 40 bytes of data gets a window of 16.
    const int64_t windowSize = std::min(whole.Size(), std::max(length, SubtableHeaderSize(format)));
    const TBoundedReader window(aData.first(static_cast<size_t>(windowSize)));
    auto& mappings = CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList;
    TCmapMappingSink sink(mappings, format, InitialNumGlyphs, aBudget);
    try {
        switch (format) {
        case 0:
            LoadFormat0(window, sink);
            break;
        case 2:
            LoadFormat2(window, sink);
            break;
        case 4:
            LoadFormat4(window, sink);
            break;
        case 6:
            LoadFormat6(window, sink);
            break;
        case 12:
            LoadFormat12(window, sink);
            break;
        case 13:
            LoadFormat13(window, sink);
            break;
        // Only format 14 is left, since formats without a known length field have returned above.
        default:
            LoadFormat14(window, sink);
            break;
        }
    } catch (const EFontDataEnd& e) {
        TWarningCollector::AddFmt(
            u"cmap. Subtable format %d ends early: %s at offset %d lies beyond its %d bytes.",
            {format, e.Field(), e.Offset(), length});
    } catch (const TCmapBudgetEnd&) {
        // The flag lives in the budget, so subtables that share it give this warning once between
        // them.
        if (!aBudget.Reported) {
            aBudget.Reported = true;
            TWarningCollector::AddFmt(
                u"cmap. The subtables cover more than %d code points; the rest of the table is not read.",
                {TCmapReadBudget::kDefaultCodePoints});
        }
    }
}

void TCmapEncodingSubTable::SortIfNeeded() {
    CharacterToGlyphIndexMappings.SortTheMappings();
}

void TCmapEncodingSubTable::SaveToStream(TStream& aStream) {
    // The writers take the list as sorted. This changes the stored order, which is why saving is
    // not const.
    SortIfNeeded();
    std::vector<uint8_t> out;
    switch (FSubTableFormat) {
    case 0:
        SaveFormat0(out);
        break;
    case 2:
        SaveFormat2(out);
        break;
    case 4:
        SaveFormat4(out);
        break;
    case 6:
        SaveFormat6(out);
        break;
    case 12:
        SaveFormat12(out);
        break;
    case 13:
        SaveFormat13(out);
        break;
    case 14:
        SaveFormat14(out);
        break;
    default:
        // The format number reaches the stream before the exception is raised.
        AppendBigEndian(out, FSubTableFormat);
        aStream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
        RaiseFontExceptionFmt(u"Unsupported cmap encoding format: Format %d Version %d",
                              {FSubTableFormat, FSubTableLanguage});
    }
    aStream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void TCmapEncodingSubTable::AddCharacterToGlyphIndexMappings(int32_t GlyphIndex, int32_t Character) {
    // The parameters come glyph first while the mapping holds the character first. Both are
    // integers, so swapped arguments would compile unnoticed.
    CharacterToGlyphIndexMappings.Add({Character, static_cast<uint16_t>(GlyphIndex)});
}

bool TCmapEncodingSubTable::SupportsSupplementaryPlanes() const {
    return FSubTableFormat == 12 || FSubTableFormat == 13;
}

// Scans the whole list because it may be unsorted. The first match wins, as it does in
// FirstMappings on saving. -1 means no mapping, whereas 0 means the character is mapped to glyph
// 0.
int32_t TCmapEncodingSubTable::GetGlyphIndex(int32_t Character) const {
    for (const TCharacterToGlyphIndexMapping& m :
         CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList) {
        if (m.Character == Character) {
            return m.GlyphIndex;
        }
    }
    return -1;
}

// First means first in list order, which is the lowest character only once the list is sorted.
int32_t TCmapEncodingSubTable::GlyphsFirstMapping(int32_t TheGlyphIndex) const {
    for (const TCharacterToGlyphIndexMapping& m :
         CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList) {
        if (m.GlyphIndex == TheGlyphIndex) {
            return m.Character;
        }
    }
    return -1;
}

bool TCmapEncodingSubTable::GlyphHasMappings(int32_t TheGlyphIndex) const {
    return std::any_of(CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList.begin(),
                       CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList.end(),
                       [&](const TCharacterToGlyphIndexMapping& m) { return m.GlyphIndex == TheGlyphIndex; });
}

bool TCmapEncodingSubTable::HasCharacterInUnicodeRange(uint32_t RangeStart, uint32_t RangeEnd) const {
    for (const TCharacterToGlyphIndexMapping& m :
         CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList) {
        const auto c = static_cast<uint32_t>(m.Character);
        // Both ends of the range count. A mapping to glyph 0 does not, since that glyph stands for
        // a missing character.
        if (m.GlyphIndex != 0 && c >= RangeStart && c <= RangeEnd) {
            return true;
        }
    }
    return false;
}

void TCmapEncodingSubTable::DeleteCharacterValue(int32_t GlyphIndex, int32_t Character) {
    std::erase_if(CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList,
                  [&](const TCharacterToGlyphIndexMapping& m) {
                      return m.Character == Character && m.GlyphIndex == GlyphIndex;
                  });
}

void TCmapEncodingSubTable::DeleteGlyphMappings(int32_t TheGlyphIndex) {
    // The glyph's own mappings have to go before the renumbering. On deleting glyph 5, glyph 6
    // becomes 5, and clearing afterwards would remove its mappings as well.
    ClearGlyphMappings(TheGlyphIndex);
    for (TCharacterToGlyphIndexMapping& m : CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList) {
        if (m.GlyphIndex > TheGlyphIndex) {
            --m.GlyphIndex;
        }
    }
}

void TCmapEncodingSubTable::ClearGlyphMappings(int32_t TheGlyphIndex) {
    std::erase_if(CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList,
                  [&](const TCharacterToGlyphIndexMapping& m) { return m.GlyphIndex == TheGlyphIndex; });
}

void TCmapEncodingSubTable::InsertGlyphMappings(int32_t TheGlyphIndex) {
    for (TCharacterToGlyphIndexMapping& m : CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList) {
        // Makes room for a new glyph at TheGlyphIndex: with 5, glyph 4 stays and the old glyph 5
        // becomes 6. No mapping to the new glyph is added.
        if (m.GlyphIndex >= TheGlyphIndex) {
            ++m.GlyphIndex;
        }
    }
}

void TCmapEncodingSubTable::Swap(int32_t Index1, int32_t Index2) {
    for (TCharacterToGlyphIndexMapping& m : CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList) {
        if (m.GlyphIndex == Index1) {
            m.GlyphIndex = static_cast<uint16_t>(Index2);
        } else if (m.GlyphIndex == Index2) {
            m.GlyphIndex = static_cast<uint16_t>(Index1);
        }
    }
}

void TCmapEncodingSubTable::RemoveAbove64K() {
    std::erase_if(CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList,
                  [](const TCharacterToGlyphIndexMapping& m) { return m.Character > 0xFFFF; });
}

bool TCmapEncodingSubTable::RemoveInvalidMappings(int32_t NumberOfGlyphs) {
    const size_t removed =
        std::erase_if(CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList,
                      [&](const TCharacterToGlyphIndexMapping& m) {
                          // Valid indexes end one below the count: with 100 glyphs, 99 stays and
                          // 100 is removed with a warning.
                          if (m.GlyphIndex < NumberOfGlyphs) {
                              return false;
                          }
                          TWarningCollector::AddFmt(
                              u"[fixed] TCmapEncodingSubTable with FSubTableFormat %d has illegal mapping "
                              u"from glyph index %d to character %d.",
                              {FSubTableFormat, m.GlyphIndex, m.Character});
                          return true;
                      });
    return removed > 0;
}

bool TCmapEncodingSubTable::IsEmpty() const {
    // A format 14 subtable loads sequences and no mappings, so both lists have to be looked at.
    return Count() == 0 && fUnicodeVariationSequences.Count() == 0;
}

// The parameters are read as well as written: an index of 0 or less counts as not yet set, so the
// caller must initialise them and can carry them through several subtables. Starting from 0,
// characters 65 on glyph 3 and 48 on glyph 7 give 48 with glyph 7 and 65 with glyph 3. Without a
// mapping to a glyph other than 0, nothing changes.
void TCmapEncodingSubTable::GetMinMaxIndexValues(int32_t& FirstIndex, int32_t& LastIndex,
                                                 int32_t& FirstCharIndexIndex,
                                                 int32_t& LastCharIndexIndex) const {
    for (const TCharacterToGlyphIndexMapping& m :
         CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList) {
        if (m.GlyphIndex == 0) {
            continue;
        }
        if (FirstIndex <= 0 || m.Character < FirstIndex) {
            FirstIndex = m.Character;
            FirstCharIndexIndex = m.GlyphIndex;
        }
        if (LastIndex <= 0 || m.Character > LastIndex) {
            LastIndex = m.Character;
            LastCharIndexIndex = m.GlyphIndex;
        }
    }
}

void TCmapEncodingSubTable::ConvertFromMacToMicrosoftUnicodeBMPOnly() {
    auto& list = CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList;
    std::vector<TCharacterToGlyphIndexMapping> kept;
    kept.reserve(list.size());
    for (const TCharacterToGlyphIndexMapping& m : list) {
        const int32_t unicode = MacRomanToUnicode(m.Character);
        // Drops characters without a positive Unicode value and mappings to glyph 0. The order can
        // break: Mac codes 0x80 and 0xA9 become 0xC4 and 0xA9, so the list is unsorted until the
        // next sort.
        if (unicode > 0 && m.GlyphIndex != 0) {
            kept.push_back({unicode, m.GlyphIndex});
        }
    }
    list = std::move(kept);
}

// Copies by writing Source and reading the bytes back, so the copy holds what Source's format can
// express. Source gets sorted on the way, and an unsupported format raises before this subtable is
// changed.
void TCmapEncodingSubTable::Assign(TCmapEncodingSubTable& Source) {
    TMemoryStream stream;
    Source.SaveToStream(stream);
    // LoadFromStream reads from the current position, which is at the end after writing.
    stream.SetPosition(0);
    LoadFromStream(stream, 0);
}

} // namespace qm
