#pragma once
// The font data that has no richer model: the ranges of the gasp table, the tables of an opened font
// the system does not interpret, and the TrueType hinting tables. The font readers fill them, the
// writers write them out again and the font's project stream keeps them.
//
// Project forms:
//   TGaspRanges     version: UInt32 LE (1; ignored when read), count: UInt32 LE, then per range the
//                   maximum ppem and the behaviour as UInt16 big-endian (the low 16 bits of each).
//   table lists     version: UInt32 LE (2; a block of version 1 holds nothing more), count: UInt32 LE,
//                   then per table its 4-byte tag and its TTableStream project form.
// A count beyond what the bytes left can hold raises EReadError naming it before anything is allocated,
// and a block that fails to load leaves the list as it was.

#include "fontcontainer/table_stream.h"
#include "fontdata/records/table_list_items.h"
#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TStream;
class TVariationMetrics;

class TGaspRanges : public TObjectList<TGaspRange> {
public:
    static constexpr uint32_t kStreamVersion = 1;
    // The ranges a master's metrics hold (gsp0 ... gsp9).
    static constexpr int32_t kMasterGaspCount = 10;

    TGaspRanges() = default;

    // A new range (Index 0, not selected) appended.
    TGaspRange* AddGaspRange(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior);
    // Clears, then appends a copy of each source range's limit and behaviour, in order.
    void Assign(const TGaspRanges& aSource);
    void ClearSelection();
    // Clears and adds (L, 10), (17, 5), (65535, 15): L is 9 below weight class 400, 8 from 400 to 699
    // and 7 from 700 on.
    void Generate(int32_t aWeight);
    // Each range's Index becomes its position.
    void RebuildIds();
    // RebuildIds, then by limit ascending; ranges of equal limits keep their order.
    void SortRangesByLimit();
    // Range i's limit becomes the master's gasp value i, and the reverse, for the first ten ranges.
    void ProcessMetrics(const TVariationMetrics& aMetrics);
    void UpdateMetrics(TVariationMetrics& aMetrics) const;

    // Replaces the ranges (values zero-extended).
    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;
};

// The table lists' common part, over their item class T (a TTableStream).
template <class T> class TTableStreamList : public TObjectList<T> {
public:
    static constexpr uint32_t kStreamVersion = 2;

    // Appends a new table of T with aTable's tag and a copy of its bytes.
    T* AddTableCopy(TTableStream& aTable);
    // Clears, then appends a copy (AddTableCopy) of each source table.
    void Assign(const TTableStreamList& aSource);
    // Appends the block's tables to those in the list.
    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;

protected:
    // The block's name in read errors.
    virtual const char16_t* BlockName() const = 0;
};

// The tables the font reader hands over uninterpreted, under their tags.
class TUnknownTables : public TTableStreamList<TTableUnknown> {
public:
    TUnknownTables() = default;

    // Removes every table of that tag (tags compare padded to four characters), last to first.
    void RemoveTable(const TTag& aTag);
    // The first table of that tag; null when none.
    TTableUnknown* TableByTag(const TTag& aTag) const;

protected:
    const char16_t* BlockName() const override { return u"unknown tables"; }
};

// The TrueType hinting tables, kept as they were read.
class THintingTables : public TTableStreamList<TTableHinting> {
public:
    THintingTables() = default;

protected:
    const char16_t* BlockName() const override { return u"hinting tables"; }
};

extern template class TTableStreamList<TTableUnknown>;
extern template class TTableStreamList<TTableHinting>;

} // namespace qm
