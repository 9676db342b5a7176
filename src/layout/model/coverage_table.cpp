#include "layout/model/coverage_table.h"

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/layout_table_words.h"
#include "rtl/format.h"

#include <algorithm>

namespace qm {

namespace {

// A Coverage table can list every glyph id once: 65,536 ids. More can only come from hostile ranges
// (65,535 records of 0 to 65535 would list four billion).
constexpr int64_t kMostCoverageIds = 65536;
constexpr int64_t kMostCoverageCount = 65535;

[[noreturn]] void RaiseCoverageTooLarge(std::u16string_view aWhat) {
    throw EOTLFTableReaderException(Format(u"Coverage table: %s lists more than 65536 glyph ids", {aWhat}));
}

[[noreturn]] void RaiseCoverageNotWritable(int64_t aIds, int64_t aRuns) {
    throw Exception(Format(u"Cannot write a Coverage table of %d glyph ids in %d ranges: neither "
                           u"GlyphCount nor RangeCount and StartCoverageIndex fit 16 bits",
                           {aIds, aRuns}));
}

// The coverage index of the last run's first glyph: the highest StartCoverageIndex of format 2.
int64_t LastRunStartCoverageIndex(const std::vector<uint16_t>& aIds) {
    if (aIds.empty()) {
        return 0;
    }
    size_t i = aIds.size() - 1;
    while (i > 0 && aIds[i - 1] + 1 == aIds[i]) {
        --i;
    }
    return static_cast<int64_t>(i);
}

} // namespace

// Range lists ------------------------------------------------------------------------------------------

TAbstractGlyphRangeList::~TAbstractGlyphRangeList() = default;

void TAbstractGlyphRangeList::Assign(const TGlyphIdList& aIds) {
    const std::vector<uint16_t>& ids = aIds.Vector();
    if (ids.empty()) {
        return;
    }
    TGlyphRangeEntry run{ids[0], ids[0], 0};
    for (size_t i = 1; i < ids.size(); ++i) {
        const int32_t id = ids[i];
        if (id != run.EndGlyph + 1) {
            SetEntryData(run);
            Add(run);
            run = TGlyphRangeEntry{id, id, 0};
        } else {
            run.EndGlyph = id;
        }
    }
    SetEntryData(run);
    Add(run);
}

void TAbstractGlyphRangeList::SetEntryData(TGlyphRangeEntry& aEntry) {
    aEntry.Data = 0;
}

void TAbstractGlyphRangeList::SortByRange() {
    std::vector<TGlyphRangeEntry>& runs = RawItems();
    std::stable_sort(runs.begin(), runs.end(), [](const TGlyphRangeEntry& a, const TGlyphRangeEntry& b) {
        return a.StartGlyph < b.StartGlyph;
    });
}

void TClassRangeList::SetEntryData(TGlyphRangeEntry& aEntry) {
    aEntry.Data = fClassId;
}

void TCoverageRangeList::SetEntryData(TGlyphRangeEntry& aEntry) {
    aEntry.Data = fCoverageIndex;
    fCoverageIndex += aEntry.EndGlyph - aEntry.StartGlyph + 1;
}

void TCoverageRangeList::SortByRange() {
    TAbstractGlyphRangeList::SortByRange();
    RenumberCoverageIndexes();
}

void TCoverageRangeList::RenumberCoverageIndexes() {
    int32_t index = 0;
    for (TGlyphRangeEntry& run : RawItems()) {
        run.Data = index;
        index += run.EndGlyph - run.StartGlyph + 1;
    }
}

// Glyph-to-class pairs ---------------------------------------------------------------------------------

TGlyphClassEntryList::~TGlyphClassEntryList() = default;

void TGlyphClassEntryList::AddGlyphList(const TGlyphIdList& aIds, int32_t aClassId) {
    for (uint16_t id : aIds) {
        Add(TGlyphClassEntry{id, aClassId});
    }
}

int32_t TGlyphClassEntryList::GlyphClass(int32_t aGlyphId) const {
    for (const TGlyphClassEntry& entry : *this) {
        if (entry.GlyphId == aGlyphId) {
            return entry.ClassId;
        }
    }
    return 0;
}

void TGlyphClassEntryList::SortByGlyphId() {
    std::vector<TGlyphClassEntry>& entries = RawItems();
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const TGlyphClassEntry& a, const TGlyphClassEntry& b) { return a.GlyphId < b.GlyphId; });
}

// Coverage table ---------------------------------------------------------------------------------------

TOpenTypeCoverageTable::TOpenTypeCoverageTable(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

TOpenTypeCoverageTable::~TOpenTypeCoverageTable() = default;

std::unique_ptr<TOpenTypeCoverageTable> TOpenTypeCoverageTable::Create(TOpenTypeFeatureSet* aFeatureSet) {
    return std::make_unique<TOpenTypeCoverageTable>(aFeatureSet);
}

void TOpenTypeCoverageTable::AddUnique(uint16_t aGlyphIndex) {
    if (!Contains(aGlyphIndex)) {
        Add(aGlyphIndex);
    }
}

void TOpenTypeCoverageTable::SortByGlyphIndex() {
    // Equal ids cannot be told apart, so the order of equal keys is of no matter here.
    std::vector<uint16_t>& ids = RawItems();
    if (!std::is_sorted(ids.begin(), ids.end())) {
        std::sort(ids.begin(), ids.end());
    }
}

void TOpenTypeCoverageTable::LoadFromStream(TStream& aStream) {
    Clear();
    const int64_t start = aStream.Position();
    TLayoutTableBodyReader body(aStream);
    uint16_t format = 0;
    if (!body.TakeWord(format)) {
        throw EOTLFTableReaderException(u"Failed to read Coverage table: CoverageFormat");
    }
    if (format != 1 && format != 2) {
        throw EOTLFTableReaderException(u"Unsupported Coverage table format");
    }
    // The format's head is read whole; one cut short covers nothing.
    aStream.SetPosition(start);
    TCoverageHead head;
    if (!body.TakeRecord(format == 1 ? kCoverageFormat1HeadLayout : kCoverageFormat2HeadLayout, head)) {
        return;
    }
    if (format == 1) {
        LoadGlyphArray(body, head.count);
        return;
    }
    try {
        LoadRangeRecords(body, head.count);
    } catch (...) {
        Clear();
        throw;
    }
}

void TOpenTypeCoverageTable::LoadFromStreamFormat1(TStream& aStream, bool aStartWithSecondGlyph) {
    TLayoutTableBodyReader body(aStream);
    uint16_t storedCount = 0;
    if (!body.TakeWord(storedCount)) {
        return;
    }
    size_t count = storedCount;
    if (aStartWithSecondGlyph && count > 0) {
        --count;
    }
    LoadGlyphArray(body, count);
}

void TOpenTypeCoverageTable::LoadFromStreamFormat2(TStream& aStream) {
    TLayoutTableBodyReader body(aStream);
    uint16_t rangeCount = 0;
    if (body.TakeWord(rangeCount)) {
        LoadRangeRecords(body, rangeCount);
    }
}

void TOpenTypeCoverageTable::LoadGlyphArray(TLayoutTableBodyReader& aBody, size_t aCount) {
    TBoundedReader glyphs;
    if (!aBody.Take(2 * static_cast<int64_t>(aCount), glyphs) || aCount == 0) {
        return;
    }
    // Appended in one piece: the list holds plain ids and notifies nobody.
    std::vector<uint16_t>& ids = RawItems();
    const size_t first = ids.size();
    ids.resize(first + aCount);
    for (size_t i = 0; i < aCount; ++i) {
        ids[first + i] = glyphs.ReadUnchecked<uint16_t>(2 * static_cast<int64_t>(i));
    }
}

void TOpenTypeCoverageTable::LoadRangeRecords(TLayoutTableBodyReader& aBody, uint16_t aRangeCount) {
    const TLayoutRangeRecords records = TakeLayoutRangeRecords(aBody, aRangeCount);
    const int64_t total = records.IdCount();
    if (total > kMostCoverageIds) {
        RaiseCoverageTooLarge(u"RangeRecord");
    }
    std::vector<uint16_t>& ids = RawItems();
    ids.reserve(ids.size() + static_cast<size_t>(total));
    for (size_t r = 0; r < records.Count(); ++r) {
        const int32_t start = records.Start(r);
        const int32_t end = records.End(r);
        for (int32_t id = start; id <= end; ++id) {
            ids.push_back(static_cast<uint16_t>(id));
        }
    }
}

int32_t TOpenTypeCoverageTable::RunCount() const {
    const std::vector<uint16_t>& ids = Vector();
    if (ids.empty()) {
        return 0;
    }
    int32_t runs = 1;
    for (size_t i = 1; i < ids.size(); ++i) {
        if (ids[i] != ids[i - 1] + 1) {
            ++runs;
        }
    }
    return runs;
}

int64_t TOpenTypeCoverageTable::Format1Size() const {
    return kCoverageFormat1HeadLayout.Size + 2 * static_cast<int64_t>(Count());
}

int64_t TOpenTypeCoverageTable::Format2Size() const {
    return kCoverageFormat2HeadLayout.Size + kRangeRecordLayout.Size * static_cast<int64_t>(RunCount());
}

void TOpenTypeCoverageTable::SaveToStream(TStream& aStream) const {
    const int64_t ids = Count();
    const int64_t runs = RunCount();
    const bool format1Fits = ids <= kMostCoverageCount;
    const bool format2Fits = runs <= kMostCoverageCount && LastRunStartCoverageIndex(Vector()) <= 0xFFFF;
    if (format1Fits && (!format2Fits || 2 * ids < 6 * runs)) {
        SaveToStreamFormat1(aStream);
    } else if (format2Fits) {
        SaveToStreamFormat2(aStream);
    } else {
        RaiseCoverageNotWritable(ids, runs);
    }
}

void TOpenTypeCoverageTable::SaveToStreamFormat1(TStream& aStream) const {
    const std::vector<uint16_t>& ids = Vector();
    if (static_cast<int64_t>(ids.size()) > kMostCoverageCount) {
        throw Exception(Format(u"Cannot write Coverage format 1: GlyphCount %d does not fit 16 bits",
                               {static_cast<int64_t>(ids.size())}));
    }
    TLayoutTableWordWriter out(aStream);
    out.WriteRecord(kCoverageFormat1HeadLayout, TCoverageHead{1, static_cast<uint16_t>(ids.size())});
    for (uint16_t id : ids) {
        out.Word(id);
    }
    out.Flush();
}

void TOpenTypeCoverageTable::SaveToStreamFormat2(TStream& aStream) const {
    const std::vector<uint16_t>& ids = Vector();
    const int64_t runs = RunCount();
    if (runs > kMostCoverageCount) {
        throw Exception(
            Format(u"Cannot write Coverage format 2: RangeCount %d does not fit 16 bits", {runs}));
    }
    if (LastRunStartCoverageIndex(ids) > 0xFFFF) {
        throw Exception(Format(u"Cannot write Coverage format 2: StartCoverageIndex %d does not fit 16 bits",
                               {LastRunStartCoverageIndex(ids)}));
    }
    TLayoutTableWordWriter out(aStream);
    out.WriteRecord(kCoverageFormat2HeadLayout, TCoverageHead{2, static_cast<uint16_t>(runs)});
    // The runs of a TCoverageRangeList built from the ids, made on the fly.
    size_t runStart = 0;
    for (size_t i = 1; i <= ids.size(); ++i) {
        if (i == ids.size() || ids[i] != ids[i - 1] + 1) {
            out.WriteRecord(kRangeRecordLayout,
                            TGlyphRangeRecord{ids[runStart], ids[i - 1], static_cast<uint16_t>(runStart)});
            runStart = i;
        }
    }
    out.Flush();
}

} // namespace qm
