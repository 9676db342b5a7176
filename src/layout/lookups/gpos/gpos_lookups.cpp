/*
 * Gives the GPOS lookup classes their factories, internal kind numbers and matching subtable
 * factories, and writes the ValueRecords of adjustment subtables. A lookup's Create makes the
 * lookup alone; the function pointer from GetSubTableClass then makes subtables, which take the
 * feature set and their parent lookup. WriteValueRecord puts out the default master's fields, then
 * one offset word per device bit, which WriteVariationIndex obtains by merging that field's deltas
 * into the font's item variation store. The stream must stand at the offset word when that method
 * runs, since it passes the current position on as the place of the offset.
 */
#include "layout/lookups/gpos/gpos_lookups.h"

#include "fontcontainer/font_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/feature_set.h"
#include "variation/item_variation_store.h"

namespace qm {
namespace {
// ValueFormat bits 0x0010-0x0080: the offsets of the four fields' device or VariationIndex tables.
constexpr uint16_t kValueFormatDeviceBits = 0x00F0;
} // namespace
} // namespace qm

namespace qm {

// The subtables hold no items yet: the operations every concrete subtable supplies have nothing to
// change or show.
#define QM_GPOS_SUBTABLE_FACTORY(Class)                                                                      \
    std::unique_ptr<TAbstractFeatureSetLookupSub> Class::Create(TOpenTypeFeatureSet* aFeatureSet,            \
                                                                TAbstractFeatureSetLookup* aParent) {        \
        return std::make_unique<Class>(aFeatureSet, aParent);                                                \
    }
#define QM_GPOS_LOOKUP_FACTORY(Class)                                                                        \
    std::unique_ptr<TAbstractFeatureSetLookup> Class::Create(TOpenTypeFeatureSet* aFeatureSet) {             \
        return std::make_unique<Class>(aFeatureSet);                                                         \
    }
// The macro bodies end in a closing brace, so their uses take no semicolon.
#define QM_GPOS_SHELL_CLASS_OPERATIONS(Class)                                                                \
    void Class::BreakClass(TGlyphClass*) {}                                                                  \
    void Class::RemoveClass(TGlyphClass*) {}
#define QM_GPOS_SHELL_EXPLORER(Class)                                                                        \
    void Class::BuildExplorer(TOTLFExplorerGroup*, TGlyphContainer*, TGlyphClass*) {}

TAbstractGPOSLookup::TAbstractGPOSLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetLookup(aFeatureSet) {}

// Covers the lookups derived from this class. The two context lookups descend from the context
// lookup bases instead and do not inherit this answer.
bool TAbstractGPOSLookup::IsGPOS() const {
    return true;
}

TAbstractGPOSLookupSub::TAbstractGPOSLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                               TAbstractFeatureSetLookup* aParent)
    : TAbstractFeatureSetLookupSub(aFeatureSet, aParent) {}

// Stays in force for subtables without value records, such as mark and cursive attachment; single
// and pair adjustment override it.
TValueFormats TAbstractGPOSLookupSub::GetValueFormats() const {
    return {};
}

void TAbstractGPOSLookupSub::WriteValueRecordFields(TStream& aStream, uint16_t aValueFormat,
                                                    const TOTGPOSValue& aValue) {
    // Fields go out in ascending bit order, since a reader finds a field only by counting the
    // lower bits that are set. The enumerator's number is its bit number.
    for (TValueFormat field : {TValueFormat::vfXPlacement, TValueFormat::vfYPlacement,
                               TValueFormat::vfXAdvance, TValueFormat::vfYAdvance}) {
        if ((aValueFormat & (1u << static_cast<unsigned>(field))) != 0) {
            // The cast keeps the two's complement bits of a negative value: -20 is written as
            // 0xFFEC.
            WriteUInt16BE(aStream, static_cast<uint16_t>(aValue.ValueByFormat(field)));
        }
    }
}

void TAbstractGPOSLookupSub::WriteValueRecord(TStream& aStream, uint16_t aValueFormat,
                                              TGPOSValueLayers& aLayers, TTableOptimizer* aOptimizer) {
    const TGPOSValueLayerMasterPrimary* defaultLayer = aLayers.DefaultMaster();
    // Without a default master a default-constructed value is written, so the record still has the
    // length its format promises.
    WriteValueRecordFields(aStream, aValueFormat,
                           defaultLayer != nullptr ? *defaultLayer->Value() : TOTGPOSValue());
    if ((aValueFormat & kValueFormatDeviceBits) == 0) {
        return;
    }
    // Stays null for a single master or without a font. The device words are then written as 0
    // rather than left out, because the format fixes the record's length.
    std::unique_ptr<TGPOSValueInterpolator> interpolator;
    TFontContainer* font = FeatureSet() != nullptr ? FeatureSet()->FontContainer() : nullptr;
    if (aLayers.Count() > 1 && font != nullptr) {
        interpolator = std::make_unique<TGPOSValueInterpolator>(font->VariationAxes(), &aLayers);
        // Prepared once here, then read for up to four fields through a const reference.
        interpolator->Prepare();
    }
    for (TValueFormat field : {TValueFormat::vfXPlaDevice, TValueFormat::vfYPlaDevice,
                               TValueFormat::vfXAdvDevice, TValueFormat::vfYAdvDevice}) {
        // With format 0x0044 the record is four bytes: the XAdvance value from bit 2, then the
        // XAdvDevice offset from bit 6.
        if ((aValueFormat & (1u << static_cast<unsigned>(field))) != 0) {
            // The argument is evaluated before the word is written, so WriteVariationIndex sees
            // the position this offset will occupy.
            WriteUInt16BE(aStream, interpolator != nullptr
                                       ? WriteVariationIndex(aStream, field, *interpolator, aOptimizer)
                                       : 0);
        }
    }
}

uint16_t TAbstractGPOSLookupSub::WriteVariationIndex(TStream& aStream, TValueFormat aField,
                                                     const TGPOSValueInterpolator& aInterpolator,
                                                     TTableOptimizer* aOptimizer) {
    // The feature set and font are not checked here; WriteValueRecord calls this only with an
    // interpolator, which it makes only when both exist.
    TItemVariationStore& store = *FeatureSet()->FontContainer()->ItemVariationStore();
    TItemVariationDataSubtable row;
    TDeltaSet* deltas = row.AddDeltaSet();
    // Region indexes and deltas are parallel lists, so both grow together or not at all. Deltas of
    // 0, 12 and -8 give a row of two regions holding 12 and -8, and no region is requested for the
    // zero.
    for (const TGPOSValueHeader* header : *aInterpolator.GPOSValueHeaders()) {
        const int32_t delta = header->GetSingleValue(aField);
        if (delta != 0) {
            row.RegionIndexes.Add(store.ForceRegion(*header));
            deltas->Add(delta);
        }
    }
    // Leaves before the merge, so a field that does not vary adds no row to the store and gets a
    // null offset.
    if (row.RegionIndexes.Count() == 0) {
        return 0;
    }
    TVarValueRecord record;
    // Fills record, which the optimizer needs for the VariationIndex table, so the merge has to
    // come first.
    store.MergeVariation(row, record);
    return static_cast<uint16_t>(
        aOptimizer->OptStoreVariationIndex(aStream, aStream.Position(), TOffsetFormat::ofuint16, record));
}

void TAbstractGPOSLookupSub::WriteEmptyValueRecord(TStream& aStream, uint16_t aValueFormat) {
    // Looks at the same eight low bits as WriteValueRecord, so empty and filled records of one
    // format are equally long: 0x0055 gives four words, eight bytes. Higher bits add nothing.
    for (int32_t bit = 0; bit < 8; ++bit) {
        if ((aValueFormat & (1u << bit)) != 0) {
            WriteUInt16BE(aStream, 0);
        }
    }
}

// Single adjustment (its subtable is in gpos_single.cpp).
TGPOSSingleLookup::TGPOSSingleLookup(TOpenTypeFeatureSet* aFeatureSet) : TAbstractGPOSLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSSingleLookup)
uint8_t TGPOSSingleLookup::GetLookupType() const {
    return 1;
}
TFeatureSetLookupSubClass TGPOSSingleLookup::GetSubTableClass() const {
    return &TGPOSSingleLookupSub::Create;
}

// Pair adjustment (its subtable is in gpos_pair.cpp, its binary forms in gpos_pair_font_stream.cpp and
// its application to a run in gpos_pair_shaping.cpp).
TGPOSPairLookup::TGPOSPairLookup(TOpenTypeFeatureSet* aFeatureSet) : TAbstractGPOSLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSPairLookup)
uint8_t TGPOSPairLookup::GetLookupType() const {
    return 2;
}
TFeatureSetLookupSubClass TGPOSPairLookup::GetSubTableClass() const {
    return &TGPOSPairLookupSub::Create;
}

// Mark and cursive attachment (their subtables are in gpos_mark_attachment.cpp and gpos_cursive.cpp).
TGPOSCursiveLookup::TGPOSCursiveLookup(TOpenTypeFeatureSet* aFeatureSet) : TAbstractGPOSLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSCursiveLookup)
uint8_t TGPOSCursiveLookup::GetLookupType() const {
    // Kinds are not OpenType lookup types: cursive is 7 here but type 3 in a font, while kind 3 is
    // mark to base. The two numberings must not be mixed.
    return 7;
}
TFeatureSetLookupSubClass TGPOSCursiveLookup::GetSubTableClass() const {
    return &TGPOSCursiveLookupSub::Create;
}

TGPOSMarkToXXXLookup::TGPOSMarkToXXXLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractGPOSLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSMarkToXXXLookup)
uint8_t TGPOSMarkToXXXLookup::GetLookupType() const {
    // Derived mark lookups inherit this method and differ only in the fMarkType their constructors
    // set, so a TGPOSMarkToLigatureLookup answers 6.
    switch (fMarkType) {
    case TMarkType::mtMarkToBase:
        return 3;
    case TMarkType::mtMarkToMark:
        return 4;
    case TMarkType::mtMarkToLigature:
        return 6;
    }
    // Reached only when fMarkType holds none of the three enumerators.
    RaiseError(u"Unknown lookup type");
}
// The subtable class follows the lookup's class, not fMarkType: SetMarkType changes the kind
// reported but not the subtables created.
TFeatureSetLookupSubClass TGPOSMarkToXXXLookup::GetSubTableClass() const {
    return &TGPOSMarkToXXXLookupSub::Create;
}

TGPOSMarkToMarkLookup::TGPOSMarkToMarkLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TGPOSMarkToXXXLookup(aFeatureSet) {
    // Set in the body because the member belongs to the base, which has already initialised it to
    // mark to base.
    fMarkType = TMarkType::mtMarkToMark;
}
// A factory of its own is needed: the inherited Create would build a mark-to-base lookup.
QM_GPOS_LOOKUP_FACTORY(TGPOSMarkToMarkLookup)

TGPOSMarkToLigatureLookup::TGPOSMarkToLigatureLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TGPOSMarkToXXXLookup(aFeatureSet) {
    fMarkType = TMarkType::mtMarkToLigature;
}
QM_GPOS_LOOKUP_FACTORY(TGPOSMarkToLigatureLookup)
TFeatureSetLookupSubClass TGPOSMarkToLigatureLookup::GetSubTableClass() const {
    // Ligature subtables read and write one anchor set per component, so the inherited
    // mark-to-base factory would not do.
    return &TGPOSMarkToLigatureLookupSub::Create;
}

// Context and chained context positioning.
TGPOSContextLookupSub::TGPOSContextLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                             TAbstractFeatureSetLookup* aParent)
    : TAbstractContextLookupSub(aFeatureSet, aParent) {}
QM_GPOS_SUBTABLE_FACTORY(TGPOSContextLookupSub)

TGPOSContextLookup::TGPOSContextLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractContextLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSContextLookup)
uint8_t TGPOSContextLookup::GetLookupType() const {
    return ChainedContextLookupKind(TLookupType::ltGPOS);
}
TFeatureSetLookupSubClass TGPOSContextLookup::GetSubTableClass() const {
    // Both context lookups report the same kind, so the kind alone cannot tell which subtable
    // class belongs to a lookup; this method can.
    return &TGPOSContextLookupSub::Create;
}

TGPOSChainedContextLookupSub::TGPOSChainedContextLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                           TAbstractFeatureSetLookup* aParent)
    : TAbstractChainedContextLookupSub(aFeatureSet, aParent) {}
QM_GPOS_SUBTABLE_FACTORY(TGPOSChainedContextLookupSub)

TGPOSChainedContextLookup::TGPOSChainedContextLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractChainedContextLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSChainedContextLookup)
uint8_t TGPOSChainedContextLookup::GetLookupType() const {
    return ChainedContextLookupKind(TLookupType::ltGPOS);
}
TFeatureSetLookupSubClass TGPOSChainedContextLookup::GetSubTableClass() const {
    return &TGPOSChainedContextLookupSub::Create;
}

// Unknown lookup types.
TGPOSUnknownLookupSub::TGPOSUnknownLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                             TAbstractFeatureSetLookup* aParent)
    : TAbstractGPOSLookupSub(aFeatureSet, aParent) {}
QM_GPOS_SUBTABLE_FACTORY(TGPOSUnknownLookupSub)
QM_GPOS_SHELL_CLASS_OPERATIONS(TGPOSUnknownLookupSub)
QM_GPOS_SHELL_EXPLORER(TGPOSUnknownLookupSub)

TGPOSUnknownLookup::TGPOSUnknownLookup(TOpenTypeFeatureSet* aFeatureSet) : TAbstractGPOSLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSUnknownLookup)
uint8_t TGPOSUnknownLookup::GetLookupType() const {
    return 0;
}
TFeatureSetLookupSubClass TGPOSUnknownLookup::GetSubTableClass() const {
    return &TGPOSUnknownLookupSub::Create;
}

#undef QM_GPOS_SUBTABLE_FACTORY
#undef QM_GPOS_LOOKUP_FACTORY
#undef QM_GPOS_SHELL_CLASS_OPERATIONS
#undef QM_GPOS_SHELL_EXPLORER

} // namespace qm
