#pragma once
// State flags of glyph containers, outlines, anchors and the glyph grid.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"
#include "rtl/sets.h"

#include <cstdint>

namespace qm {

// State flags of a glyph container.
enum class TGlyphContainerState : uint8_t {
    gsLoading,
    gsDeletePending,
    gsStoreDataForUndo,
    gsNew,
    gsOutlineChanged,
    gsProcessedOutlineChanged,
    gsPropertyChanged,
    gsTagChanged,
    gsAnchorSelectionChanged,
    gsAnchorChanged,
    gsProcessedAnchors,
    gsAutoAttachProcessed,
    gsProcessedLinkedMetrics,
    gsChanging,
    gsChanged,
    gsProcessedChanged,
    gsCalcOTClass,
    gsGeneric
};
using TGlyphContainerStates = TSet<TGlyphContainerState>;

// State flags of an outline.
enum class TOutlineState : uint8_t { osRecursiveCheck };
using TOutlineStates = TSet<TOutlineState>;

// Flags of an anchor.
enum class TAnchorFlag : uint8_t { afLocked, afUsedBy, afInherited, afWasInherited };
using TAnchorFlags = TSet<TAnchorFlag>;

// State flags of the glyph grid.
enum class TGlyphGridState : uint8_t { gsOpenEditWindows };
using TGlyphGridStates = TSet<TGlyphGridState>;

QM_ENUM_COUNT_FROM_LAST(TGlyphContainerState, gsGeneric)
QM_ENUM_COUNT_FROM_LAST(TAnchorFlag, afWasInherited)
QM_ENUM_COUNT_FROM_LAST(TGlyphGridState, gsOpenEditWindows)
QM_ENUM_COUNT_FROM_LAST(TOutlineState, osRecursiveCheck)

} // namespace qm
