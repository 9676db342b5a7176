#pragma once
// The lookup kind: one byte by which every lookup of the layout model reports what it is, across
// GSUB and GPOS. 1 to 8 are the GPOS kinds, 11 to 17 the GSUB kinds, 0 unknown and 255 an extension
// lookup. The numbering is the model's own; these functions translate it to the OpenType lookupType
// of the binary tables, to names and to icons.

#include <cstdint>
#include <string>

namespace qm {

// Empty for a kind without a name (9, 10 and every value not in use).
std::u16string LookupKindName(uint8_t kind);

bool IsPositioningLookupKind(uint8_t kind);
bool IsSubstitutionLookupKind(uint8_t kind);
bool IsUnknownLookupKind(uint8_t kind);
// Contextual and chained contextual lookups of both tables.
bool IsContextLookupKind(uint8_t kind);
// As IsContextLookupKind, and also the reverse chaining contextual single substitution.
bool IsContextOrReverseLookupKind(uint8_t kind);

// The GPOS lookupType of a positioning kind, else 0.
uint16_t PositioningLookupKindToType(uint8_t kind);
// The GSUB lookupType of a substitution kind, else 0.
uint16_t SubstitutionLookupKindToType(uint8_t kind);
// table 0 (GPOS) with its GPOS type for a positioning kind; table 1 (GSUB) with its GSUB type (0 when
// it has none) for every other kind.
void LookupKindToTableAndType(uint8_t kind, int32_t& table, uint16_t& lookupType);
uint16_t LookupKindToLookupType(uint8_t kind);

// The index in the layout image list of an icon offset (taken as a byte).
int32_t LookupImageIndex(int32_t offset);
int32_t LookupKindImageIndex(uint8_t kind);

} // namespace qm
