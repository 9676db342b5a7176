/*
 * Gives the GSUB lookup classes their kind numbers and ties each to the subtable class it works
 * with. A lookup is made through its static Create, and its GetSubTableClass then hands out the
 * address of the matching subtable's Create, through which subtables are made for that lookup as
 * parent. The context, chained context and unknown subtables get their Create from a macro here
 * and take their behaviour from their bases. Nothing here keeps state of its own beyond what the
 * base constructors receive.
 */
#include "layout/lookups/gsub/gsub_lookups.h"

namespace qm {

// The subtables hold no items yet: the operations every concrete subtable supplies have nothing to
// change or show.
#define QM_GSUB_SUBTABLE_FACTORY(Class)                                                                      \
    std::unique_ptr<TAbstractFeatureSetLookupSub> Class::Create(TOpenTypeFeatureSet* aFeatureSet,            \
                                                                TAbstractFeatureSetLookup* aParent) {        \
        return std::make_unique<Class>(aFeatureSet, aParent);                                                \
    }
// Lookups have no parent, so this factory takes the feature set alone, unlike the one for
// subtables. Both return the new object as its base type, owned by the caller.
#define QM_GSUB_LOOKUP_FACTORY(Class)                                                                        \
    std::unique_ptr<TAbstractFeatureSetLookup> Class::Create(TOpenTypeFeatureSet* aFeatureSet) {             \
        return std::make_unique<Class>(aFeatureSet);                                                         \
    }

TAbstractGSUBLookup::TAbstractGSUBLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetLookup(aFeatureSet) {}

// Holds for the lookups derived from this class. The context lookups have a different base, so
// this override does not reach them.
bool TAbstractGSUBLookup::IsGSUB() const {
    return true;
}

TAbstractGSUBLookupSub::TAbstractGSUBLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                               TAbstractFeatureSetLookup* aParent)
    : TAbstractFeatureSetLookupSub(aFeatureSet, aParent) {}

TAbstractGSUBSimpleLookup::TAbstractGSUBSimpleLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractGSUBLookup(aFeatureSet) {}

// Single substitution.

TGSUBSingleLookup::TGSUBSingleLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractGSUBSimpleLookup(aFeatureSet) {}
QM_GSUB_LOOKUP_FACTORY(TGSUBSingleLookup)
uint8_t TGSUBSingleLookup::GetLookupType() const {
    // For the four simple substitutions the kind is the GSUB type plus 10, so type 1 gives 11.
    return 11;
}
// Returns the function and makes nothing yet; whoever calls it supplies the feature set and the
// parent lookup.
TFeatureSetLookupSubClass TGSUBSingleLookup::GetSubTableClass() const {
    return &TGSUBSingleLookupSub::Create;
}

// Multiple substitution.

TGSUBMultipleLookup::TGSUBMultipleLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractGSUBSimpleLookup(aFeatureSet) {}
QM_GSUB_LOOKUP_FACTORY(TGSUBMultipleLookup)
uint8_t TGSUBMultipleLookup::GetLookupType() const {
    return 12;
}
TFeatureSetLookupSubClass TGSUBMultipleLookup::GetSubTableClass() const {
    return &TGSUBMultipleLookupSub::Create;
}

// Alternate substitution.

TGSUBAlternateLookup::TGSUBAlternateLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractGSUBSimpleLookup(aFeatureSet) {}
QM_GSUB_LOOKUP_FACTORY(TGSUBAlternateLookup)
uint8_t TGSUBAlternateLookup::GetLookupType() const {
    return 13;
}
TFeatureSetLookupSubClass TGSUBAlternateLookup::GetSubTableClass() const {
    return &TGSUBAlternateLookupSub::Create;
}

// Ligature substitution.

TGSUBLigatureLookup::TGSUBLigatureLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractGSUBSimpleLookup(aFeatureSet) {}
QM_GSUB_LOOKUP_FACTORY(TGSUBLigatureLookup)
uint8_t TGSUBLigatureLookup::GetLookupType() const {
    return 14;
}
// Subtables made this way start with their own empty item keys, which the ligature subtable's
// constructor allocates.
TFeatureSetLookupSubClass TGSUBLigatureLookup::GetSubTableClass() const {
    return &TGSUBLigatureLookupSub::Create;
}

// Context and chained context substitution.
TGSUBContextLookupSub::TGSUBContextLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                             TAbstractFeatureSetLookup* aParent)
    : TAbstractContextLookupSub(aFeatureSet, aParent) {}
// Create is all this class adds to its base besides the constructor.
QM_GSUB_SUBTABLE_FACTORY(TGSUBContextLookupSub)

TGSUBContextLookup::TGSUBContextLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractContextLookup(aFeatureSet) {}
QM_GSUB_LOOKUP_FACTORY(TGSUBContextLookup)
uint8_t TGSUBContextLookup::GetLookupType() const {
    // The chained context lookup makes the very same call, so the kind alone does not tell the two
    // apart; their subtable classes do.
    return ChainedContextLookupKind(TLookupType::ltGSUB);
}
TFeatureSetLookupSubClass TGSUBContextLookup::GetSubTableClass() const {
    return &TGSUBContextLookupSub::Create;
}

TGSUBChainedContextLookupSub::TGSUBChainedContextLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                           TAbstractFeatureSetLookup* aParent)
    : TAbstractChainedContextLookupSub(aFeatureSet, aParent) {}
QM_GSUB_SUBTABLE_FACTORY(TGSUBChainedContextLookupSub)

TGSUBChainedContextLookup::TGSUBChainedContextLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractChainedContextLookup(aFeatureSet) {}
QM_GSUB_LOOKUP_FACTORY(TGSUBChainedContextLookup)
uint8_t TGSUBChainedContextLookup::GetLookupType() const {
    // Has to stay the same call as in TGSUBContextLookup for both to report one kind.
    return ChainedContextLookupKind(TLookupType::ltGSUB);
}
TFeatureSetLookupSubClass TGSUBChainedContextLookup::GetSubTableClass() const {
    return &TGSUBChainedContextLookupSub::Create;
}

// Unknown lookup types.
TGSUBUnknownLookupSub::TGSUBUnknownLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                             TAbstractFeatureSetLookup* aParent)
    : TAbstractGSUBSimpleLookupSub(aFeatureSet, aParent) {}
// This subtable derives from the simple base, so it has an item list like the four simple types,
// though it adds no operations.
QM_GSUB_SUBTABLE_FACTORY(TGSUBUnknownLookupSub)

TGSUBUnknownLookup::TGSUBUnknownLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractGSUBSimpleLookup(aFeatureSet) {}
QM_GSUB_LOOKUP_FACTORY(TGSUBUnknownLookup)
uint8_t TGSUBUnknownLookup::GetLookupType() const {
    // Differs from the kinds 11 to 14 of the simple lookups, so an unknown lookup is not taken for
    // one of them.
    return 0;
}
// Even an unknown lookup names a real subtable class, so code that creates subtables through the
// pointer needs no special case for it.
TFeatureSetLookupSubClass TGSUBUnknownLookup::GetSubTableClass() const {
    return &TGSUBUnknownLookupSub::Create;
}

#undef QM_GSUB_SUBTABLE_FACTORY
#undef QM_GSUB_LOOKUP_FACTORY

} // namespace qm
