// The 32-bit formats of the character map: format 12 (groups of consecutive characters on consecutive
// glyphs), format 13 (groups of characters on one glyph) and format 14 (Unicode variation sequences).

#include "sfnt/cmap/cmap_format_io.h"
#include "sfnt/cmap/cmap_subtable.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"

#include <algorithm>
#include <memory>

namespace qm {

using cmap_io::TCmapMappingSink;

namespace {

// Positions in this code count from the start of the subtable. The fixed header comes first and
// records of one fixed size follow, so record i lies at the header size plus i times the record
// size.
constexpr int64_t kGroupsHeader = kCmapGroupsHeaderLayout.Size;
constexpr int64_t kGroupSize = kCmapMapGroupLayout.Size;
// Groups that reach past this last Unicode code point are skipped on reading, and mappings past it
// are left out on writing.
constexpr int64_t kMaxCodePoint = 0x10FFFF;
constexpr int64_t kSelectorRecords = kCmapFormat14HeaderLayout.Size;
constexpr int64_t kSelectorRecordSize = kCmapVariationSelectorLayout.Size;
// numUnicodeValueRanges and numUVSMappings, the counts the UVS tables start with.
constexpr int64_t kUVSCountSize = 4;

// Consecutive gives each further character of a group the next glyph; OneGlyph gives the whole
// group its start glyph. LoadGroups and SaveGroups serve both formats and differ only by this
// value.
enum class TGroupKind : uint8_t { Consecutive, OneGlyph };

} // namespace

// The format 14 writer's grouping: one record per selector, in order of first appearance, each with its
// default bases and its non-default mappings in the order they came.
class TDefaultUVSItem {
public:
    int32_t Base = 0;
};

// Bases have to be added in rising order, as SaveFormat14 does after its sort, because GetRecord
// finds a range by comparing neighbours only.
class TDefaultUVS {
public:
    void AddSequence(int32_t aBase) { fItems.push_back({aBase}); }
    bool Empty() const { return fItems.empty(); }
    // The range that starts at aIndex: its start and how many consecutive code points follow (at most
    // 255); aIndex moves past it.
    void GetRecord(size_t& aIndex, int32_t& vStartUnicodeValue, int32_t& vAdditionalCount) const {
        // aIndex must be below Count(), since this item is read without a check. Bases 5, 6, 7 and
        // 10 give start 5 with count 2 and leave aIndex at 3; the next call gives start 10 with
        // count 0.
        vStartUnicodeValue = fItems[aIndex].Base;
        vAdditionalCount = 0;
        ++aIndex;
        // The index is tested before the item is read, so a range may end with the list. The count
        // goes into a one-byte field, so 300 consecutive bases become one range with count 255 and
        // a second with count 43.
        while (aIndex < fItems.size() && fItems[aIndex].Base == vStartUnicodeValue + vAdditionalCount + 1 &&
               vAdditionalCount < 255) {
            ++vAdditionalCount;
            ++aIndex;
        }
    }
    size_t Count() const { return fItems.size(); }

private:
    std::vector<TDefaultUVSItem> fItems;
};

class TNonDefaultUVSItem {
public:
    int32_t Base = 0;
    int32_t GlyphIndex = 0;
};

class TNonDefaultUVS {
public:
    void AddSequence(int32_t aBase, int32_t aGlyphIndex) { fItems.push_back({aBase, aGlyphIndex}); }
    const std::vector<TNonDefaultUVSItem>& Items() const { return fItems; }

private:
    std::vector<TNonDefaultUVSItem> fItems;
};

class TExportSel {
public:
    explicit TExportSel(int32_t aSelector) : Selector(aSelector) {}
    void AddSequence(int32_t aBase, int32_t aGlyphIndex) {
        // The sign of the glyph index is the marker. A default sequence names no glyph of its own,
        // so only its base is kept; an index of 0 or more goes with its base into the mappings.
        if (aGlyphIndex < 0) {
            DefaultUVS.AddSequence(aBase);
        } else {
            NonDefaultUVS.AddSequence(aBase, aGlyphIndex);
        }
    }
    int32_t Selector;
    TDefaultUVS DefaultUVS;
    TNonDefaultUVS NonDefaultUVS;
};

// The records are held through pointers, so a TExportSel keeps its address when the vector grows
// and a pointer from GetExportSel stays usable.
class TExportUVS {
public:
    TExportSel* GetExportSel(int32_t aSelector) const {
        // The sequences come sorted by selector, so the record sought is the last one when it exists.
        if (!fSelectors.empty() && fSelectors.back()->Selector == aSelector) {
            return fSelectors.back().get();
        }
        // Reached for a new selector, where it finds nothing, and for unsorted input, where it
        // keeps a selector from getting a second record.
        for (const auto& sel : fSelectors) {
            if (sel->Selector == aSelector) {
                return sel.get();
            }
        }
        return nullptr;
    }
    void AddSequence(int32_t aBase, int32_t aSelector, int32_t aGlyphIndex) {
        TExportSel* sel = GetExportSel(aSelector);
        if (!sel) {
            fSelectors.push_back(std::make_unique<TExportSel>(aSelector));
            sel = fSelectors.back().get();
        }
        sel->AddSequence(aBase, aGlyphIndex);
    }
    const std::vector<std::unique_ptr<TExportSel>>& Selectors() const { return fSelectors; }

private:
    std::vector<std::unique_ptr<TExportSel>> fSelectors;
};

namespace {

// Walks the groups twice: first to add up how many characters they cover, which the sink is told
// before the first mapping, then to add the mappings.
void LoadGroups(const TBoundedReader& aWindow, TCmapMappingSink& aSink, uint32_t& aLanguage,
                TGroupKind aKind) {
    TCmapGroupsHeader header;
    const std::u16string_view cut =
        cmap_io::ReadCmapRecordThrough(aWindow, 0, kCmapGroupsHeaderLayout, header, u"language");
    // The language is stored before EndCmapRecordAt runs, so the subtable keeps it even if that
    // call ends the load.
    aLanguage = header.language;
    cmap_io::EndCmapRecordAt(0, kCmapGroupsHeaderLayout, cut);
    const uint32_t length = header.length;
    uint32_t numGroups = header.numGroups;
    // Whole groups that fit both the length field and the window. A length of 52 gives (52 - 16) /
    // 12 = 3. The arithmetic is signed, so a length of 0 gives -1 instead of wrapping, and the max
    // with 0 below turns that into no groups.
    const int64_t fit = (std::min<int64_t>(length, aWindow.Size()) - kGroupsHeader) / kGroupSize;
    if (numGroups > std::max<int64_t>(0, fit)) {
        TWarningCollector::AddFmt(
            u"[cmap encoding format %d] numGroups %d exceeds the %d groups its length holds.",
            {aSink.Format(), numGroups, std::max<int64_t>(0, fit)});
        numGroups = static_cast<uint32_t>(std::max<int64_t>(0, fit));
    }
    // numGroups is cut to the groups the window holds.
    int64_t expected = 0;
    for (int64_t i = 0; i < numGroups; ++i) {
        TCmapMapGroup group;
        cmap_io::LoadCheckedCmapRecord(aWindow, kGroupsHeader + kGroupSize * i, kCmapMapGroupLayout, group);
        const uint32_t start = group.startCharCode;
        const uint32_t end = group.endCharCode;
        // Uses the same range test as the second pass, so skipped groups add nothing. Characters
        // in overlapping groups are counted once per group, which makes the sum an upper bound.
        expected += end >= start && end <= kMaxCodePoint ? end - start + 1 : 0;
    }
    aSink.Expect(expected);
    for (int64_t i = 0; i < numGroups; ++i) {
        TCmapMapGroup group;
        cmap_io::LoadCheckedCmapRecord(aWindow, kGroupsHeader + kGroupSize * i, kCmapMapGroupLayout, group);
        const uint32_t start = group.startCharCode;
        const uint32_t end = group.endCharCode;
        const int64_t glyph = group.startGlyphID;
        // A bad group costs only itself; the groups after it are still read.
        if (start > kMaxCodePoint || end > kMaxCodePoint || end < start) {
            TWarningCollector::AddFmt(u"[cmap encoding format %d] invalid character range %d-%d.",
                                      {aSink.Format(), start, end});
            continue;
        }
        if (aKind == TGroupKind::Consecutive) {
            // The glyph comes from the distance to the group's start, not from a running counter,
            // so a code point the callback is not run for cannot shift the others. A group from 65
            // with start glyph 10 gives character 67 glyph 12 in any case.
            aSink.ForEachNewCodePoint(start, end, [&](int64_t c) { aSink.Add(c, glyph + (c - start)); });
        } else {
            aSink.ForEachNewCodePoint(start, end, [&](int64_t c) { aSink.Add(c, glyph); });
        }
    }
}

// Appends the header with zero length and count, then the groups, and at the end stores the header
// again with the real values. aSorted must be in character order, because a group grows only from
// one mapping to its neighbour.
void SaveGroups(std::vector<uint8_t>& aOut, const std::vector<TCharacterToGlyphIndexMapping>& aSorted,
                uint16_t aFormat, uint32_t aLanguage, TGroupKind aKind) {
    const size_t at = aOut.size();
    TCmapGroupsHeader header{aFormat, 0, 0, aLanguage, 0};
    kCmapGroupsHeaderLayout.Append(aOut, header);
    // Leaves one mapping per character, so the characters rise strictly. The view may point into a
    // copy that first owns, so first has to live as long as m.
    const cmap_io::TFirstMappings first = cmap_io::FirstMappings(aSorted, 0, kMaxCodePoint);
    const std::span<const TCharacterToGlyphIndexMapping> m = first.View();
    uint32_t groups = 0;
    size_t i = 0;
    while (i < m.size()) {
        const int64_t start = m[i].Character;
        const int64_t startGlyph = m[i].GlyphIndex;
        int64_t size = 1;
        // Extends the group while both character and glyph follow the rule. Characters 65, 66, 67
        // on glyphs 5, 6, 8 give the groups 65-66 from glyph 5 and 67 on glyph 8 in format 12; in
        // format 13 they give three groups, as no two share a glyph.
        while (i + static_cast<size_t>(size) < m.size()) {
            const TCharacterToGlyphIndexMapping& next = m[i + static_cast<size_t>(size)];
            const int64_t expectedGlyph = aKind == TGroupKind::Consecutive ? startGlyph + size : startGlyph;
            if (next.Character != start + size || next.GlyphIndex != expectedGlyph) {
                break;
            }
            ++size;
        }
        kCmapMapGroupLayout.Append(aOut, TCmapMapGroup{static_cast<uint32_t>(start),
                                                       static_cast<uint32_t>(start + size - 1),
                                                       static_cast<uint32_t>(startGlyph)});
        ++groups;
        i += static_cast<size_t>(size);
    }
    // Measured from at, because aOut may already hold bytes before this subtable.
    header.length = static_cast<uint32_t>(aOut.size() - at);
    header.numGroups = groups;
    cmap_io::StoreCmapRecordAt(aOut, at, kCmapGroupsHeaderLayout, header);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TCmapEncodingSubTable

void TCmapEncodingSubTable::LoadFormat12(const TBoundedReader& aWindow, TCmapMappingSink& aSink) {
    LoadGroups(aWindow, aSink, FSubTableLanguage, TGroupKind::Consecutive);
}

void TCmapEncodingSubTable::LoadFormat13(const TBoundedReader& aWindow, TCmapMappingSink& aSink) {
    LoadGroups(aWindow, aSink, FSubTableLanguage, TGroupKind::OneGlyph);
}

// Counts on SaveToStream having sorted the list before the call.
void TCmapEncodingSubTable::SaveFormat12(std::vector<uint8_t>& aOut) const {
    SaveGroups(aOut, CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList, FSubTableFormat,
               FSubTableLanguage, TGroupKind::Consecutive);
}

void TCmapEncodingSubTable::SaveFormat13(std::vector<uint8_t>& aOut) const {
    SaveGroups(aOut, CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList, FSubTableFormat,
               FSubTableLanguage, TGroupKind::OneGlyph);
}

// The result goes to fUnicodeVariationSequences, not to the character mappings; the sink serves
// only to charge the read budget.
void TCmapEncodingSubTable::LoadFormat14(const TBoundedReader& aWindow, TCmapMappingSink& aSink) {
    // Reading replaces the sequences a subtable held.
    fUnicodeVariationSequences.Clear();
    TCmapFormat14Header header;
    cmap_io::ReadCmapRecord(aWindow, 0, kCmapFormat14HeaderLayout, header);
    const uint32_t numRecords = header.numVarSelectorRecords;
    // Header and records take 10 and 11 bytes, so a window of 32 bytes holds (32 - 10) / 11 = 2
    // records. A larger count is reported here and cut to that number below.
    if (numRecords > (aWindow.Size() - kSelectorRecords) / kSelectorRecordSize) {
        TWarningCollector::AddFmt(
            u"[cmap encoding format 14] numVarSelectorRecords %d exceeds the %d records its "
            u"length holds.",
            {numRecords, (aWindow.Size() - kSelectorRecords) / kSelectorRecordSize});
    }
    const int64_t records =
        std::min<int64_t>(numRecords, (aWindow.Size() - kSelectorRecords) / kSelectorRecordSize);
    for (int64_t i = 0; i < records; ++i) {
        TCmapVariationSelector record;
        cmap_io::LoadCheckedCmapRecord(aWindow, kSelectorRecords + kSelectorRecordSize * i,
                                       kCmapVariationSelectorLayout, record);
        const auto selector = static_cast<int32_t>(record.varSelector.Value);
        const uint32_t defaultOffset = record.defaultUVSOffset;
        const uint32_t nonDefaultOffset = record.nonDefaultUVSOffset;
        // An offset of 0 means that the selector has no such table. Other offsets count from the
        // start of the subtable, which is also the start of the window.
        if (defaultOffset != 0) {
            const int64_t count = aWindow.Fits(defaultOffset, kUVSCountSize)
                                      ? aWindow.Read<uint32_t>(defaultOffset, u"numUnicodeValueRanges")
                                      : -1;
            // The sums are 64-bit, so an offset near 0xFFFFFFFF cannot wrap back into the window.
            // A table that does not fit is passed over, and reading goes on with the non-default
            // table and the next selectors.
            if (count < 0 ||
                !aWindow.Fits(defaultOffset + kUVSCountSize, kCmapUnicodeRangeLayout.Size * count)) {
                TWarningCollector::AddFmt(
                    u"[cmap encoding format 14] The default UVS table of selector %d at offset "
                    u"%d lies beyond the subtable.",
                    {selector, defaultOffset});
            } else {
                for (int64_t r = 0; r < count; ++r) {
                    TCmapUnicodeRange range;
                    cmap_io::LoadCheckedCmapRecord(
                        aWindow, defaultOffset + kUVSCountSize + kCmapUnicodeRangeLayout.Size * r,
                        kCmapUnicodeRangeLayout, range);
                    const auto start = static_cast<int32_t>(range.startUnicodeValue.Value);
                    const int32_t additional = range.additionalCount;
                    // Charged before the range is expanded, since its four bytes can stand for up
                    // to 256 sequences.
                    aSink.Spend(additional + 1);
                    for (int32_t c = start; c <= start + additional; ++c) {
                        // The negated code point takes the place of a glyph index: U+4E00 is
                        // stored with -19968. On saving, TExportSel sorts sequences by this sign.
                        fUnicodeVariationSequences.AddSequence(c, selector, -c);
                    }
                }
            }
        }
        if (nonDefaultOffset != 0) {
            const int64_t count = aWindow.Fits(nonDefaultOffset, kUVSCountSize)
                                      ? aWindow.Read<uint32_t>(nonDefaultOffset, u"numUVSMappings")
                                      : -1;
            if (count < 0 ||
                !aWindow.Fits(nonDefaultOffset + kUVSCountSize, kCmapUVSMappingLayout.Size * count)) {
                TWarningCollector::AddFmt(
                    u"[cmap encoding format 14] The non-default UVS table of selector %d at "
                    u"offset %d lies beyond the subtable.",
                    {selector, nonDefaultOffset});
            } else {
                // Charged only once the table is known to fit, so a count that is too large for
                // the window uses up no budget.
                aSink.Spend(count);
                for (int64_t k = 0; k < count; ++k) {
                    TCmapUVSMapping mapping;
                    cmap_io::LoadCheckedCmapRecord(
                        aWindow, nonDefaultOffset + kUVSCountSize + kCmapUVSMappingLayout.Size * k,
                        kCmapUVSMappingLayout, mapping);
                    fUnicodeVariationSequences.AddSequence(static_cast<int32_t>(mapping.unicodeValue.Value),
                                                           selector, mapping.glyphID);
                }
            }
        }
    }
}

// Writes the header, the selector records and then the UVS tables. Offsets and length become known
// on the way and are stored into the space kept for them. It is not const because the sort
// reorders the stored sequences.
void TCmapEncodingSubTable::SaveFormat14(std::vector<uint8_t>& aOut) {
    const size_t at = aOut.size();
    fUnicodeVariationSequences.SortForExport();
    TExportUVS grouping;
    const TVariationSequence* previous = nullptr;
    for (const TVariationSequence& seq : fUnicodeVariationSequences.fItems) {
        // Values beyond the 24-bit fields, glyphs beyond 16 bits and repeats of a sequence cannot be
        // written as they are: a sequence is written once, as it first came.
        const bool fits = seq.Base >= 0 && seq.Base <= 0xFFFFFF && seq.Selector >= 0 &&
                          seq.Selector <= 0xFFFFFF && seq.GlyphIndex <= 0xFFFF;
        // After the sort, repeats are neighbours with the earliest first. previous moves only when
        // a sequence is written, so if the first of two repeats has glyph 70000 and the second
        // glyph 12, the second is written.
        const bool repeat = previous && previous->Base == seq.Base && previous->Selector == seq.Selector;
        if (fits && !repeat) {
            grouping.AddSequence(seq.Base, seq.Selector, seq.GlyphIndex);
            previous = &seq;
        }
    }
    const auto& selectors = grouping.Selectors();
    TCmapFormat14Header header{FSubTableFormat, 0, static_cast<uint32_t>(selectors.size())};
    kCmapFormat14HeaderLayout.Append(aOut, header);
    const size_t recordsAt = aOut.size();
    // The records must stand together ahead of the tables, so their room is taken first. With two
    // selectors they fill bytes 10 to 31 and the first table starts at offset 32.
    aOut.resize(recordsAt + kSelectorRecordSize * selectors.size(), 0);
    for (size_t i = 0; i < selectors.size(); ++i) {
        const TExportSel& sel = *selectors[i];
        TCmapVariationSelector record{{static_cast<uint32_t>(sel.Selector)}, 0, 0};
        if (!sel.DefaultUVS.Empty()) {
            record.defaultUVSOffset = static_cast<uint32_t>(aOut.size() - at);
            const size_t countAt = aOut.size();
            // The number of ranges is known only after GetRecord has gone through the bases, so
            // the count is filled in afterwards.
            AppendBigEndian<uint32_t>(aOut, 0);
            uint32_t ranges = 0;
            size_t index = 0;
            while (index < sel.DefaultUVS.Count()) {
                int32_t start = 0;
                int32_t additional = 0;
                sel.DefaultUVS.GetRecord(index, start, additional);
                kCmapUnicodeRangeLayout.Append(aOut, TCmapUnicodeRange{{static_cast<uint32_t>(start)},
                                                                       static_cast<uint8_t>(additional)});
                ++ranges;
            }
            // The place is kept as an index and data() is asked for only now, because the appends
            // may have moved the buffer.
            StoreBigEndian(aOut.data() + countAt, ranges);
        }
        if (!sel.NonDefaultUVS.Items().empty()) {
            record.nonDefaultUVSOffset = static_cast<uint32_t>(aOut.size() - at);
            // Each mapping is its own record here, so the count can be written at once. The bases
            // are in rising order from the sort.
            AppendBigEndian(aOut, static_cast<uint32_t>(sel.NonDefaultUVS.Items().size()));
            for (const TNonDefaultUVSItem& item : sel.NonDefaultUVS.Items()) {
                kCmapUVSMappingLayout.Append(aOut, TCmapUVSMapping{{static_cast<uint32_t>(item.Base)},
                                                                   static_cast<uint16_t>(item.GlyphIndex)});
            }
        }
        cmap_io::StoreCmapRecordAt(aOut, recordsAt + kSelectorRecordSize * i, kCmapVariationSelectorLayout,
                                   record);
    }
    header.length = static_cast<uint32_t>(aOut.size() - at);
    cmap_io::StoreCmapRecordAt(aOut, at, kCmapFormat14HeaderLayout, header);
}

} // namespace qm
