#pragma once
// The plan the GSUB/GPOS writer follows for the LookupList. Before anything is written every lookup is
// measured: its Lookup table, its subtables and the sub-tables they store through the table optimizer.
// From these sizes the plan knows which lookups repeat an earlier one (they reuse its Lookup table), which
// must become extension lookups so that every 16-bit offset from a Lookup table to its subtables stays in
// range, and how large each area of the LookupList will be, so that the writer computes every offset
// before it writes and can verify it afterwards. The lookups stay in the feature set's order; the ranking
// by size only chooses the extension lookups, largest savings first.
//
// Measuring relies on a subtable writing exactly the same bytes when it is written again later into
// another stream with another optimizer. The measured bytes and what the measuring optimizer stored are
// kept, so that the writer can take them over instead of writing the subtables again.

#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TMemoryStream;
class TOpenTypeFeatureSet;
class TTableOptimizer;

// One measured subtable.
class TLookupSub : public TObjectEx {
    QM_CLASS(TLookupSub, TObjectEx)
public:
    explicit TLookupSub(TAbstractFeatureSetLookupSub* aLookupSub);
    ~TLookupSub() override;

    // The subtable's bytes as measured (its optimizer data apart).
    TMemoryStream& Stream() { return *fStream; }
    int64_t Size() const;

    TAbstractFeatureSetLookupSub* fLookupSub;
    // For a subtable of an extension lookup, set by the writer: where its 8-byte extension subtable lies
    // in the subtable area, and where the real subtable lies in the extension area.
    int64_t fLookupOffset = 0;
    int64_t fExtensionOffset = 0;
    // The lookup's measuring optimizer held this many entries once the subtable was measured.
    int32_t fEntryEnd = 0;

private:
    std::unique_ptr<TMemoryStream> fStream;
};

// One lookup of the plan, with a TLookupSub per subtable in subtable order.
class TLookup : public TObjectList<TLookupSub> {
public:
    explicit TLookup(TAbstractFeatureSetLookup* aLookup);
    ~TLookup() override;

    TAbstractFeatureSetLookup* fLookup;
    // The measured subtable bytes, summed.
    int64_t fSize = 0;
    // The optimizer data of all the lookup's subtables, measured together.
    int64_t fOptiSize = 0;
    bool fExtended = false;
    // Where the writer put the Lookup table in its lookup stream.
    int64_t fOffset = 0;
    // An earlier lookup whose Lookup table this one reuses; nullptr when it is written itself.
    TLookup* fDupe = nullptr;
    // What the subtables stored while they were measured (nullptr for a duplicate), for the writer to
    // take over.
    std::unique_ptr<TTableOptimizer> fOptimizer;

    // What the subtable area shrinks by when the lookup becomes an extension lookup.
    int64_t ExtensionSavings() const;
    // The bytes the lookup takes in the subtable area: 8 per subtable when extended, else its subtables.
    int64_t SubTableAreaSize() const;
};

// The ranked lookups, not owned.
class TLookupRefList : public TList<TLookup*> {
public:
    // Ascending by ExtensionSavings. The sort is stable: lookups that save as much keep the feature set's
    // order, so that the same feature set always gets the same extension lookups.
    void SortByStreamSize();
};

// The plan: a TLookup per lookup of the feature set, in its lookup order.
class TLookupObjectList : public TObjectList<TLookup> {
public:
    TLookupObjectList();
    ~TLookupObjectList() override;

    // Measures every lookup of the feature set (after its PrepareForSave) into this empty list. The
    // measuring optimizers pack their sub-tables as the writer's will (aCompressOTLF).
    void Build(TOpenTypeFeatureSet* aFeatureSet, bool aCompressOTLF = false);

    // The Lookup tables that will be written, duplicates excluded.
    int64_t fLookupHeaderSize = 0;
    // How far the Lookup tables alone exceed 65535 bytes, in steps of 5 percent (0 or less when they fit).
    int32_t fOverrunPercentage = 0;
    // What the subtable area holds before the ordinary subtables' optimizer data.
    int64_t fOptimizerOffset = 0;
};

} // namespace qm
