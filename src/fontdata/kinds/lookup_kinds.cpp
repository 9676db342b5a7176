#include "fontdata/kinds/lookup_kinds.h"

#include <string_view>

namespace qm {

namespace {

struct LookupKindRow {
    std::u16string_view Name;
    uint16_t LookupType; // OpenType lookupType in its own table; 0 for none
    uint8_t IconOffset;
};

// Kinds 9, 10 and every value not listed have no name, lookup type 0 and the unknown icon.
constexpr LookupKindRow kLookupKindUnnamed{u"", 0, 3};

LookupKindRow LookupKindRowOf(uint8_t kind) {
    switch (kind) {
    case 0:
        return {u"Unknown", 0, 3};
    case 1:
        return {u"SingleAdjustment", 1, 4};
    case 2:
        return {u"PairAdjustment", 2, 5};
    case 3:
        return {u"MarkToBase", 4, 6};
    case 4:
        return {u"MarkToMark", 6, 7};
    case 5:
        return {u"ChainedContextPositioning", 8, 10};
    case 6:
        return {u"MarkToLigature", 5, 8};
    case 7:
        return {u"CursiveAttachment", 3, 9};
    case 8:
        return {u"ContextPositioning", 7, 3};
    case 11:
        return {u"SingleSubstitution", 1, 11};
    case 12:
        return {u"MultipleSubstitution", 2, 12};
    case 13:
        return {u"Alternate", 3, 13};
    case 14:
        return {u"Ligature", 4, 14};
    case 15:
        return {u"ChainingContext", 6, 15};
    case 16:
        return {u"Context", 5, 3};
    case 17:
        return {u"ReverseChainingContext", 8, 3};
    case 255:
        return {u"Extension", 0, 3};
    default:
        return kLookupKindUnnamed;
    }
}

} // namespace

std::u16string LookupKindName(uint8_t kind) {
    return std::u16string(LookupKindRowOf(kind).Name);
}

bool IsPositioningLookupKind(uint8_t kind) {
    return kind >= 1 && kind <= 8;
}

bool IsSubstitutionLookupKind(uint8_t kind) {
    return kind >= 11 && kind <= 17;
}

bool IsUnknownLookupKind(uint8_t kind) {
    return kind == 0;
}

bool IsContextLookupKind(uint8_t kind) {
    return kind == 5 || kind == 8 || kind == 15 || kind == 16;
}

bool IsContextOrReverseLookupKind(uint8_t kind) {
    return IsContextLookupKind(kind) || kind == 17;
}

uint16_t PositioningLookupKindToType(uint8_t kind) {
    return IsPositioningLookupKind(kind) ? LookupKindRowOf(kind).LookupType : 0;
}

uint16_t SubstitutionLookupKindToType(uint8_t kind) {
    return IsSubstitutionLookupKind(kind) ? LookupKindRowOf(kind).LookupType : 0;
}

void LookupKindToTableAndType(uint8_t kind, int32_t& table, uint16_t& lookupType) {
    if (IsPositioningLookupKind(kind)) {
        table = 0;
        lookupType = PositioningLookupKindToType(kind);
    } else {
        table = 1;
        lookupType = SubstitutionLookupKindToType(kind);
    }
}

uint16_t LookupKindToLookupType(uint8_t kind) {
    return IsPositioningLookupKind(kind) ? PositioningLookupKindToType(kind)
                                         : SubstitutionLookupKindToType(kind);
}

int32_t LookupImageIndex(int32_t offset) {
    return 180 + static_cast<uint8_t>(offset);
}

int32_t LookupKindImageIndex(uint8_t kind) {
    return LookupImageIndex(LookupKindRowOf(kind).IconOffset);
}

} // namespace qm
