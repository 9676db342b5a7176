#pragma once
// Writes one feature set as the bytes of a GSUB or a GPOS table. The writer owns the container
// structures: the header, the ScriptList with shared Script and LangSys tables, the FeatureList with the
// features' parameter bytes, the LookupList with its extension lookups, and the FeatureVariations. Each
// subtable writes its own bytes (SaveToFontStream) through a table optimizer; the lookup plan
// (lookup_order.h) measures them first and chooses the extension lookups.
//
// The LookupList is built from three streams so that every offset is known before the data is copied
// once: the Lookup tables, the subtable area (ordinary subtables, then their optimizer data shared by all
// ordinary lookups, plus the 8-byte extension subtables), and the extension area (the real subtables of
// extension lookups with their optimizer data). A lookup equal to an earlier one (Matches) points to the
// earlier Lookup table.
//
// Every 16-bit offset of the table is checked: one that does not fit raises
// TableOptimizerOffsetException rather than being cut, so a table that is too large never reaches a
// font with wrapped offsets. A subtable that lies beyond 65535 bytes from its Lookup table even after
// the plan raises "The font contains too many OpenType features. ...".
//
// A language system's required feature of this table is written as its requiredFeatureIndex and not
// again among its featureIndices. Lookups' filter classes are always written as mark filtering sets and
// join the filter classes of the feature set each lookup belongs to, which the GDEF writer then writes:
// GDEF must be written after GSUB and GPOS.

#include "foundation/base_object.h"
#include "layout/model/feature_scripts.h"

#include <cstdint>
#include <memory>

namespace qm {

class TLookup;
class TLookupObjectList;
class TMemoryStream;
class TOpenTypeFeatureSet;
class TStream;
class TTableOptimizer;

class TOpenTypeFeatureSetWriter : public TObjectEx {
    QM_CLASS(TOpenTypeFeatureSetWriter, TObjectEx)
public:
    // The table is GPOS when the set has a positioning lookup, else GSUB (a split half holds lookups
    // of one table only); that decides which required feature of a language system is written.
    explicit TOpenTypeFeatureSetWriter(TOpenTypeFeatureSet* aFeatureSet);
    TOpenTypeFeatureSetWriter(TOpenTypeFeatureSet* aFeatureSet, TLayoutTableKind aTable);
    ~TOpenTypeFeatureSetWriter() override;

    // The application setting FontExportCompressOTLF for every optimizer the writer makes.
    void SetCompressOTLF(bool aValue) { fCompressOTLF = aValue; }
    TLayoutTableKind Table() const { return fTable; }

    // Appends the whole table at the stream's position. Calls the set's PrepareForSave first and sorts
    // each script's language systems by tag. The stream holds partial data after a failure.
    void SaveToStream(TStream& aStream);

    // The plan of the last SaveToStream (nullptr before).
    const TLookupObjectList* Helper() const { return fHelper.get(); }

private:
    bool WritesFeatureVariations() const;
    void WriteFeatureVariations(TStream& aStream);
    void WriteLookupList(TStream& aStream);
    void WriteLookupTable(TLookup& aLookup, TTableOptimizer& aSubTableOptimizer);
    // Each subtable into the extension area: with aPerSubTable its sub-tables right behind it, else those
    // of the whole lookup behind its last subtable; with aShare identical sub-tables are stored once
    // whatever the storage setting says. When the whole lookup's attempt takes over what measuring
    // stored, aTaken receives its optimizer, so that a per-subtable retry places those entries again
    // instead of writing the subtables anew.
    void WriteExtensionSubTables(TLookup& aLookup, bool aPerSubTable, bool aShare,
                                 std::unique_ptr<TTableOptimizer>& aTaken);
    // The 16-bit offset from a Lookup table to the subtable or extension subtable written next into the
    // subtable area; beyond 65535 raises the too-many-features error.
    void WriteSubTableOffset(const TLookup& aLookup);
    void PatchExtensionSubTables();
    void WriteFeatureList(TStream& aStream);
    void WriteScriptList(TStream& aStream);

    TOpenTypeFeatureSet* fFeatureSet;
    TLayoutTableKind fTable;
    bool fCompressOTLF = false;
    std::unique_ptr<TLookupObjectList> fHelper;
    std::unique_ptr<TMemoryStream> fLookupStream;
    std::unique_ptr<TMemoryStream> fSubTableStream;
    std::unique_ptr<TMemoryStream> fExtensionStream;
    int64_t fLookupListSize = 0;
};

// The value of a 16-bit offset field, raising TableOptimizerOffsetException naming the field when it does
// not fit (a layout table never gets a wrapped offset); and the field written.
uint16_t CheckedOffset16(int64_t aValue, const char16_t* aField);
void WriteCheckedOffset16(TStream& aStream, int64_t aValue, const char16_t* aField);

} // namespace qm
