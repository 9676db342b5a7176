/*
 * Keeps the font's gasp ranges and its lists of tables held as raw streams, and reads and writes
 * both as counted blocks. A block starts with a version and a record count, and the save and load
 * methods must agree on the order of fields. Loading checks the count against the bytes left,
 * builds the records apart and changes the list only once the whole block has been read. The range
 * limits also travel by position between the range list and a master's metrics, so the order of
 * the ranges matters to both sides.
 */
#include "fontcontainer/font_tables.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qm {

namespace {

// A count read from a block must fit the bytes left, at aRecordSize bytes a record at least; else the
// read fails before anything is allocated for it, naming the block and the field.
void CheckBlockCountFits(TStream& aStream, uint32_t aCount, int64_t aRecordSize, const char16_t* aBlock,
                         const char16_t* aField) {
    const int64_t left = aStream.Remaining();
    // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 10 bytes
    // left and 4 bytes a record, 10 / 4 gives 2, so a count of 3 is refused.
    if (aCount > left / aRecordSize) {
        throw EReadError(Format(u"Failed to read the %s: %s %u exceeds the %d bytes left",
                                {aBlock, aField, aCount, left}));
    }
}

// The smallest project record of a table: its tag and its byte count.
constexpr int64_t kTableRecordMinSize = 4 + 4;
// A gasp range: two UInt16.
constexpr int64_t kGaspRecordSize = 2 + 2;

} // namespace

// ---------------------------------------------------------------------------------------------------
// TGaspRanges

TGaspRange* TGaspRanges::AddGaspRange(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior) {
    auto range = std::make_unique<TGaspRange>();
    range->RangeMaxPPEM = aRangeMaxPPEM;
    range->RangeGaspBehavior = aRangeGaspBehavior;
    // The plain pointer is taken before the move, which leaves the unique_ptr empty. The list owns
    // the range, so the caller must not free the result.
    TGaspRange* result = range.get();
    Add(std::move(range));
    return result;
}

void TGaspRanges::Assign(const TGaspRanges& aSource) {
    // Without this test, assigning a list to itself would clear the ranges before they are copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TGaspRange* range : aSource) {
        AddGaspRange(range->RangeMaxPPEM, range->RangeGaspBehavior);
    }
}

void TGaspRanges::ClearSelection() {
    for (TGaspRange* range : *this) {
        range->Selected = false;
    }
}

void TGaspRanges::Generate(int32_t aWeight) {
    // The lowest limit falls as the weight rises: 399 gives 9, 400 gives 8 and 700 gives 7. With
    // 8, the ranges end at 8, 17 and 65535, the last being the largest limit a 16-bit field can
    // store.
    const int32_t smallest = aWeight < 400 ? 9 : (aWeight < 700 ? 8 : 7);
    Clear();
    AddGaspRange(smallest, 10);
    AddGaspRange(17, 5);
    AddGaspRange(65535, 15);
}

void TGaspRanges::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->Index = i;
    }
}

void TGaspRanges::SortRangesByLimit() {
    // Index keeps the position from before the sort until RebuildIds runs again: limits 17 and 8
    // get Index 0 and 1, and afterwards the range with limit 8 comes first but still has Index 1.
    RebuildIds();
    // The positions break ties, so equal limits keep their order whatever the sort does with them.
    Sort([](TGaspRange* const& a, TGaspRange* const& b) {
        const int32_t byLimit = CompareInt64(a->RangeMaxPPEM, b->RangeMaxPPEM);
        return byLimit != 0 ? byLimit : CompareInt64(a->Index, b->Index);
    });
}

void TGaspRanges::ProcessMetrics(const TVariationMetrics& aMetrics) {
    // Only limits are copied, matched by position. Ranges past kMasterGaspCount keep their own
    // limit, and behaviours are not touched.
    const int32_t count = std::min(Count(), kMasterGaspCount);
    for (int32_t i = 0; i < count; ++i) {
        Items(i)->RangeMaxPPEM = aMetrics.GetGasp(i);
    }
}

void TGaspRanges::UpdateMetrics(TVariationMetrics& aMetrics) const {
    const int32_t count = std::min(Count(), kMasterGaspCount);
    for (int32_t i = 0; i < count; ++i) {
        aMetrics.SetGasp(i, Items(i)->RangeMaxPPEM);
    }
}

void TGaspRanges::LoadFromStream(TStream& aStream) {
    StreamReadLongWord(aStream); // the version; every version has this form
    const uint32_t count = StreamReadLongWord(aStream);
    CheckBlockCountFits(aStream, count, kGaspRecordSize, u"gasp ranges", u"range count");
    // The pairs are collected first, so a read that raises midway leaves the present ranges in
    // place.
    std::vector<std::pair<uint16_t, uint16_t>> ranges;
    ranges.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t maxPPEM = ReadUInt16BE(aStream);
        const uint16_t behavior = ReadUInt16BE(aStream);
        ranges.emplace_back(maxPPEM, behavior);
    }
    Clear();
    for (const auto& [maxPPEM, behavior] : ranges) {
        AddGaspRange(maxPPEM, behavior);
    }
}

void TGaspRanges::SaveToStream(TStream& aStream) const {
    StreamWriteLongWord(aStream, kStreamVersion);
    StreamWriteLongWord(aStream, static_cast<uint32_t>(Count()));
    for (const TGaspRange* range : *this) {
        // Both fields are wider in memory than in the record, so only values from 0 to 65535
        // survive a save and load.
        WriteUInt16BE(aStream, static_cast<uint16_t>(range->RangeMaxPPEM));
        WriteUInt16BE(aStream, static_cast<uint16_t>(range->RangeGaspBehavior));
    }
}

// ---------------------------------------------------------------------------------------------------
// TTableStreamList

template <class T> T* TTableStreamList<T>::AddTableCopy(TTableStream& aTable) {
    auto table = std::make_unique<T>(aTable.TableTag());
    // The qualified call runs the base class's copy, whatever T itself declares.
    table->TFontTable::Assign(aTable);
    T* result = table.get();
    this->Add(std::move(table));
    return result;
}

template <class T> void TTableStreamList<T>::Assign(const TTableStreamList& aSource) {
    if (&aSource == this) {
        return;
    }
    this->Clear();
    for (T* source : aSource) {
        AddTableCopy(*source);
    }
}

template <class T> void TTableStreamList<T>::LoadFromStream(TStream& aStream) {
    const uint32_t version = StreamReadLongWord(aStream);
    if (version == 1) {
        return; // the older block ends after its version
    }
    const uint32_t count = StreamReadLongWord(aStream);
    CheckBlockCountFits(aStream, count, kTableRecordMinSize, BlockName(), u"table count");
    std::vector<std::unique_ptr<T>> tables;
    tables.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The tag comes first because the table is constructed with it; SaveToStream writes it in
        // the same place, ahead of the content.
        auto table = std::make_unique<T>(StreamReadTag(aStream));
        table->LoadFromStreamEx(aStream);
        tables.push_back(std::move(table));
    }
    for (auto& table : tables) {
        this->Add(std::move(table));
    }
}

template <class T> void TTableStreamList<T>::SaveToStream(TStream& aStream) const {
    StreamWriteLongWord(aStream, kStreamVersion);
    StreamWriteLongWord(aStream, static_cast<uint32_t>(this->Count()));
    for (const T* table : *this) {
        StreamWriteTag(aStream, table->TableTag());
        table->SaveToStreamEx(aStream);
    }
}

// The member templates are defined in this source file, so other sources can link only against the
// types instantiated here; a further table type needs its own line.
template class TTableStreamList<TTableUnknown>;
template class TTableStreamList<TTableHinting>;

// ---------------------------------------------------------------------------------------------------
// TUnknownTables

void TUnknownTables::RemoveTable(const TTag& aTag) {
    // Going backwards keeps the indexes still to be visited valid after a deletion, so every table
    // with the tag goes, duplicates included.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (SameTag(Items(i)->TableTag(), aTag)) {
            Delete(i);
        }
    }
}

// With duplicate tags the first table in list order is returned. The list keeps ownership, and a
// tag that is absent gives nullptr.
TTableUnknown* TUnknownTables::TableByTag(const TTag& aTag) const {
    for (TTableUnknown* table : *this) {
        if (SameTag(table->TableTag(), aTag)) {
            return table;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TFontContainer

void TFontContainer::UpdateGasp() {
    // Existing ranges are left alone, so defaults are made only for a font without any.
    if (fGaspRanges->Count() > 0) {
        return;
    }
    fGaspRanges->Generate(400);
    for (TFontMaster* master : *fFontMasters) {
        // The new limits are copied into the primary masters only; other layer types keep the
        // values they have.
        if (master->LayerType() == TLayerType::ltPrimaryMaster) {
            fGaspRanges->UpdateMetrics(*master->Metrics());
        }
    }
}

} // namespace qm
