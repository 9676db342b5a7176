#pragma once
// The options of the glyph commands: deleting ranges, inserting glyphs, metric expressions, character
// ranges, pasting (where glyphs go and which properties, metrics and character assignments go with them)
// and completing composites.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"
#include "rtl/sets.h"

#include <cstdint>

namespace qm {

// How much of a range is deleted.
enum class TDeleteRange : uint8_t { drNone, drSome, drAll };

// How new glyphs are specified, and where they are inserted.
enum class TInsertGlyphOperation : uint8_t { igoByName, igoByNumber, igoByUnicode };
enum class TInsertGlyphTarget : uint8_t { igtFirst, igtLast, igtBefore, igtAfter };

// What a metrics expression refers to.
enum class TExpressionTarget : uint8_t { etGlyph, etLayer, etValue, etReset };

// Edit of a character range.
enum class TRangeAction : uint8_t { raAdd, raDelete, raChange, raGenerate };

// Where pasted glyphs go.
enum class TPasteDestination : uint8_t {
    pdSelection,
    pdGlyphsSameName,
    pdGlyphsSameNameAndNonMatching,
    pdNewGlyphs,
    pdNewGlyphsAndIgnoreMatching
};

// Which glyph properties an operation copies.
enum class TGlyphPropertyFlag : uint8_t {
    gpAllLayers,
    gpActiveLayer,
    gpfName,
    gpNoteTagExport,
    gpType,
    gpOutline,
    gpOutlineDecomposed,
    gpMask,
    gpMetrics,
    gpExpressions,
    gpAnchors,
    gpOutlineColor,
    gpReservedLast
};
using TGlyphPropertyFlags = TSet<TGlyphPropertyFlag>;

// Which metrics an operation sets.
enum class TMetricsPropertyFlag : uint8_t { mpLSB, mpRSB, mpAW, mpTSB, mpBSB, mpAH, mpORG };
using TMetricsPropertyFlags = TSet<TMetricsPropertyFlag>;

// How character assignments are treated.
enum class TCharacterPropertyFlag : uint8_t { cpfNone, cpfKeep, cpfOverrule, cpfAdd };

// How composite glyphs are completed.
enum class TCompleteCompositesAction : uint8_t {
    ccAuto,
    ccAnchorBased,
    ccAnchorBasedReposition,
    ccCompositeData
};

QM_ENUM_COUNT_FROM_LAST(TDeleteRange, drAll)
QM_ENUM_COUNT_FROM_LAST(TInsertGlyphOperation, igoByUnicode)
QM_ENUM_COUNT_FROM_LAST(TInsertGlyphTarget, igtAfter)
QM_ENUM_COUNT_FROM_LAST(TExpressionTarget, etReset)
QM_ENUM_COUNT_FROM_LAST(TRangeAction, raGenerate)
QM_ENUM_COUNT_FROM_LAST(TPasteDestination, pdNewGlyphsAndIgnoreMatching)
QM_ENUM_COUNT_FROM_LAST(TGlyphPropertyFlag, gpReservedLast)
QM_ENUM_COUNT_FROM_LAST(TMetricsPropertyFlag, mpORG)
QM_ENUM_COUNT_FROM_LAST(TCharacterPropertyFlag, cpfAdd)
QM_ENUM_COUNT_FROM_LAST(TCompleteCompositesAction, ccCompositeData)

} // namespace qm
