#pragma once
// TOpenTypeJoiningTypes: the Arabic joining type of a character.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// Arabic joining type of a character.
enum class TOpenTypeJoiningTypes : uint8_t {
    OTJTUndefined,
    OTJTRightJoining,
    OTJTLeftJoining,
    OTJTDualJoining,
    OTJTJoinCausing,
    OTJTNonJoining,
    OTJTTransparent
};

QM_ENUM_COUNT_FROM_LAST(TOpenTypeJoiningTypes, OTJTTransparent)

} // namespace qm
