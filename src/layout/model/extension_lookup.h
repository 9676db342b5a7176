#pragma once
// Extension lookups (GSUB lookup type 7, GPOS lookup type 9): they exist only while a font's GSUB or
// GPOS table is read. Each extension subtable wraps one subtable of another lookup type behind a 32-bit
// offset; the model reads the wrapped subtables into a lookup of the real type (fTable), which the
// table reader takes over (TakeTable) before it frees the extension lookup. Neither is written back in
// its own form.
//
// The first extension subtable decides the wrapped lookup's class. A later subtable that declares
// another type is refused (EOTLFTableReaderException; the reader drops that subtable) rather than read
// as a subtable of the wrong format, and so is an offset that leaves the table or points back into the
// extension subtable itself, and an extension that wraps another extension. A wrapped subtable whose
// reading fails is taken out of fTable again before the error goes on to the reader.
//
// Extension subtable (big-endian): uint16 format (1, not checked), uint16 extensionLookupType,
// Offset32 extensionOffset from the start of the extension subtable.

#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"

#include "layout/model/lookup_subtable_records.h"

#include <cstdint>
#include <memory>

namespace qm {

class TOpenTypeFeatureFontStream;

// The size of an extension subtable (kExtensionFormat1Layout).
inline constexpr int32_t kExtensionSubTableSize = static_cast<int32_t>(kExtensionFormat1Layout.Size);

class TAbstractExtensionLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TAbstractExtensionLookup, TAbstractFeatureSetLookup)
public:
    explicit TAbstractExtensionLookup(TOpenTypeFeatureSet* aFeatureSet);
    ~TAbstractExtensionLookup() override;

    // 255, the kind "Extension".
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
    // The lookup class of an OpenType lookup type of this extension's table; nullptr here.
    virtual TFeatureSetLookupClass GetLookupClass(int32_t aType) const;

    // The wrapped lookup, nullptr until the first extension subtable has been read. It belongs to no
    // list while it is here.
    TAbstractFeatureSetLookup* Table() const { return fTable.get(); }
    // Hands the wrapped lookup to the table reader (nullptr when there is none).
    std::unique_ptr<TAbstractFeatureSetLookup> TakeTable();
    // The extensionLookupType of the subtable that created fTable; -1 before.
    int32_t TableLookupType() const { return fTableLookupType; }
    // The bytes the wrapped subtables' reading consumed, summed (the reader's trace).
    int32_t InfoOrgStreamSize() const { return fInfoOrgStreamSize; }

private:
    friend class TAbstractExtensionLookupSub;

    std::unique_ptr<TAbstractFeatureSetLookup> fTable;
    int32_t fTableLookupType = -1;
    int32_t fInfoOrgStreamSize = 0;
};

// One extension subtable: it reads the wrapped subtable into the parent's fTable and keeps nothing.
class TAbstractExtensionLookupSub : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TAbstractExtensionLookupSub, TAbstractFeatureSetLookupSub)
public:
    TAbstractExtensionLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TAbstractExtensionLookupSub() override;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);

    // With the stream at the start of the extension subtable.
    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    // Writes nothing: an extension is never written in its own form.
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;

    // It holds nothing: nothing to break, remove or show.
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;
};

// GPOS lookup type 9: the wrapped class is the feature set's GetGPOSLookupType.
class TGPOSExtensionLookup : public TAbstractExtensionLookup {
    QM_CLASS(TGPOSExtensionLookup, TAbstractExtensionLookup)
public:
    explicit TGPOSExtensionLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    TFeatureSetLookupClass GetLookupClass(int32_t aType) const override;
};

// GSUB lookup type 7: the wrapped class is the feature set's GetGSUBLookupType.
class TGSUBExtensionLookup : public TAbstractExtensionLookup {
    QM_CLASS(TGSUBExtensionLookup, TAbstractExtensionLookup)
public:
    explicit TGSUBExtensionLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    TFeatureSetLookupClass GetLookupClass(int32_t aType) const override;
};

} // namespace qm
