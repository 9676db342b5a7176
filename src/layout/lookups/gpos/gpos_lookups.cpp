#include "layout/lookups/gpos/gpos_lookups.h"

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
#define QM_GPOS_SHELL_CLASS_OPERATIONS(Class)                                                                \
    void Class::BreakClass(TGlyphClass*) {}                                                                  \
    void Class::RemoveClass(TGlyphClass*) {}
#define QM_GPOS_SHELL_EXPLORER(Class)                                                                        \
    void Class::BuildExplorer(TOTLFExplorerGroup*, TGlyphContainer*, TGlyphClass*) {}

TAbstractGPOSLookup::TAbstractGPOSLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetLookup(aFeatureSet) {}

bool TAbstractGPOSLookup::IsGPOS() const {
    return true;
}

TAbstractGPOSLookupSub::TAbstractGPOSLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                               TAbstractFeatureSetLookup* aParent)
    : TAbstractFeatureSetLookupSub(aFeatureSet, aParent) {}

// Single adjustment.
TGPOSSingleLookupSub::TGPOSSingleLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                           TAbstractFeatureSetLookup* aParent)
    : TAbstractGPOSLookupSub(aFeatureSet, aParent) {}
QM_GPOS_SUBTABLE_FACTORY(TGPOSSingleLookupSub)
QM_GPOS_SHELL_CLASS_OPERATIONS(TGPOSSingleLookupSub)
QM_GPOS_SHELL_EXPLORER(TGPOSSingleLookupSub)

TGPOSSingleLookup::TGPOSSingleLookup(TOpenTypeFeatureSet* aFeatureSet) : TAbstractGPOSLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSSingleLookup)
uint8_t TGPOSSingleLookup::GetLookupType() const {
    return 1;
}
TFeatureSetLookupSubClass TGPOSSingleLookup::GetSubTableClass() const {
    return &TGPOSSingleLookupSub::Create;
}

// Pair adjustment.
TGPOSPairLookupSub::TGPOSPairLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
    : TAbstractGPOSLookupSub(aFeatureSet, aParent) {}
QM_GPOS_SUBTABLE_FACTORY(TGPOSPairLookupSub)
QM_GPOS_SHELL_CLASS_OPERATIONS(TGPOSPairLookupSub)
QM_GPOS_SHELL_EXPLORER(TGPOSPairLookupSub)

TGPOSPairLookup::TGPOSPairLookup(TOpenTypeFeatureSet* aFeatureSet) : TAbstractGPOSLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSPairLookup)
uint8_t TGPOSPairLookup::GetLookupType() const {
    return 2;
}
TFeatureSetLookupSubClass TGPOSPairLookup::GetSubTableClass() const {
    return &TGPOSPairLookupSub::Create;
}

// Mark and cursive attachment.
TGPOSXXXLookupSub::TGPOSXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
    : TAbstractGPOSLookupSub(aFeatureSet, aParent) {}
QM_GPOS_SHELL_EXPLORER(TGPOSXXXLookupSub)

TGPOSCursiveLookupSub::TGPOSCursiveLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                             TAbstractFeatureSetLookup* aParent)
    : TGPOSXXXLookupSub(aFeatureSet, aParent) {}
QM_GPOS_SUBTABLE_FACTORY(TGPOSCursiveLookupSub)
QM_GPOS_SHELL_CLASS_OPERATIONS(TGPOSCursiveLookupSub)

TGPOSCursiveLookup::TGPOSCursiveLookup(TOpenTypeFeatureSet* aFeatureSet) : TAbstractGPOSLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSCursiveLookup)
uint8_t TGPOSCursiveLookup::GetLookupType() const {
    return 7;
}
TFeatureSetLookupSubClass TGPOSCursiveLookup::GetSubTableClass() const {
    return &TGPOSCursiveLookupSub::Create;
}

TGPOSMarkToXXXLookupSub::TGPOSMarkToXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                 TAbstractFeatureSetLookup* aParent)
    : TGPOSXXXLookupSub(aFeatureSet, aParent) {}
QM_GPOS_SUBTABLE_FACTORY(TGPOSMarkToXXXLookupSub)
QM_GPOS_SHELL_CLASS_OPERATIONS(TGPOSMarkToXXXLookupSub)

TGPOSMarkToLigatureLookupSub::TGPOSMarkToLigatureLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                           TAbstractFeatureSetLookup* aParent)
    : TGPOSMarkToXXXLookupSub(aFeatureSet, aParent) {}
QM_GPOS_SUBTABLE_FACTORY(TGPOSMarkToLigatureLookupSub)

TGPOSMarkToXXXLookup::TGPOSMarkToXXXLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractGPOSLookup(aFeatureSet) {}
QM_GPOS_LOOKUP_FACTORY(TGPOSMarkToXXXLookup)
uint8_t TGPOSMarkToXXXLookup::GetLookupType() const {
    switch (fMarkType) {
    case TMarkType::mtMarkToBase:
        return 3;
    case TMarkType::mtMarkToMark:
        return 4;
    case TMarkType::mtMarkToLigature:
        return 6;
    }
    RaiseError(u"Unknown lookup type");
}
TFeatureSetLookupSubClass TGPOSMarkToXXXLookup::GetSubTableClass() const {
    return &TGPOSMarkToXXXLookupSub::Create;
}

TGPOSMarkToMarkLookup::TGPOSMarkToMarkLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TGPOSMarkToXXXLookup(aFeatureSet) {
    fMarkType = TMarkType::mtMarkToMark;
}
QM_GPOS_LOOKUP_FACTORY(TGPOSMarkToMarkLookup)

TGPOSMarkToLigatureLookup::TGPOSMarkToLigatureLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TGPOSMarkToXXXLookup(aFeatureSet) {
    fMarkType = TMarkType::mtMarkToLigature;
}
QM_GPOS_LOOKUP_FACTORY(TGPOSMarkToLigatureLookup)
TFeatureSetLookupSubClass TGPOSMarkToLigatureLookup::GetSubTableClass() const {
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
