/*
 * Maps lookup numbers to the factory functions that create lookup objects. Two numberings are
 * served: a kind, which covers both tables in one list, and the OpenType lookup type, which needs
 * a separate array for GSUB and GPOS. By type, plain context lookups keep a class of their own.
 */
#include "layout/lookups/lookup_classes.h"

#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/extension_lookup.h"

#include <array>

namespace qm {

namespace {

// Contextual lookups of both tables are created as chained context lookups; 8, 16, 0 and 255 are not
// created by kind.
constexpr std::array<TStandardLookupClass, 13> kLookupClassesByKind{{
    {1, &TGPOSSingleLookup::Create},
    {2, &TGPOSPairLookup::Create},
    {3, &TGPOSMarkToXXXLookup::Create},
    {4, &TGPOSMarkToMarkLookup::Create},
    {5, &TGPOSChainedContextLookup::Create},
    {6, &TGPOSMarkToLigatureLookup::Create},
    {7, &TGPOSCursiveLookup::Create},
    {11, &TGSUBSingleLookup::Create},
    {12, &TGSUBMultipleLookup::Create},
    {13, &TGSUBAlternateLookup::Create},
    {14, &TGSUBLigatureLookup::Create},
    {15, &TGSUBChainedContextLookup::Create},
    {17, &TGSUBRevChainingContextLookup::Create},
}};

// Index: the OpenType lookup type, 1 to 9 (entry 0 unused).
constexpr std::array<TFeatureSetLookupClass, 10> kGSUBLookupClassesByType{{
    nullptr,
    &TGSUBSingleLookup::Create,
    &TGSUBMultipleLookup::Create,
    &TGSUBAlternateLookup::Create,
    &TGSUBLigatureLookup::Create,
    &TGSUBContextLookup::Create,
    &TGSUBChainedContextLookup::Create,
    &TGSUBExtensionLookup::Create,
    &TGSUBRevChainingContextLookup::Create,
    &TGSUBUnknownLookup::Create,
}};

// Positions follow the GPOS type numbers, which differ from the kinds above: cursive is type 3 but
// kind 7, so entries cannot be copied across in order.
constexpr std::array<TFeatureSetLookupClass, 10> kGPOSLookupClassesByType{{
    nullptr,
    &TGPOSSingleLookup::Create,
    &TGPOSPairLookup::Create,
    &TGPOSCursiveLookup::Create,
    &TGPOSMarkToXXXLookup::Create,
    &TGPOSMarkToLigatureLookup::Create,
    &TGPOSMarkToMarkLookup::Create,
    &TGPOSContextLookup::Create,
    &TGPOSChainedContextLookup::Create,
    &TGPOSExtensionLookup::Create,
}};

// Guards the array indexing below; 0 is excluded because its entry is null, so callers get a
// callable factory for any number.
bool IsTableLookupTypeWithClass(int32_t aType) {
    return aType >= 1 && aType <= 9;
}

} // namespace

// The span views a constant with static lifetime, so it stays valid after the call.
std::span<const TStandardLookupClass> StandardLookupClassesByKind() {
    return kLookupClassesByKind;
}

// Types such as 0, -1 or 10 fall back to the unknown lookup, which type 9 also gets from the
// array.
TFeatureSetLookupClass GSUBLookupClassOfType(int32_t aType) {
    return IsTableLookupTypeWithClass(aType) ? kGSUBLookupClassesByType[static_cast<size_t>(aType)]
                                             : &TGSUBUnknownLookup::Create;
}

// Unlike in GSUB, type 9 is the extension lookup here; 10 gives the unknown one.
TFeatureSetLookupClass GPOSLookupClassOfType(int32_t aType) {
    return IsTableLookupTypeWithClass(aType) ? kGPOSLookupClassesByType[static_cast<size_t>(aType)]
                                             : &TGPOSUnknownLookup::Create;
}

} // namespace qm
