#pragma once
// Enumerations shared by the font model, its views and panels. Ordinals matter: streams, undo entries
// and the property panels address these values by number, so values are only ever appended in the
// declared order, never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// Glyph class of the layout model; the display names are GlyphOpenTypeTypeNames.
enum class TGlyphOpenTypeType : uint8_t {
    gotUnassigned,
    gotBase,
    gotLigature,
    gotMark,
    gotComponent,
    gotAuto
};

// Which composite glyphs an export or a font-wide action decomposes.
enum class TComponentAction : uint8_t {
    comNoChange,
    comDecomposeOverlapping,
    comDecomposeScaled,
    comDecomposeOverScal,
    comDecomposeAll
};

// Groups of calculated metrics.
enum class TCalcProperty : uint8_t { cpMetricsHorizontal, cpMetricsCapx, cpMetricsAdditional };

// Arrange order, alignment and distribution of outline elements.
enum class TOrderAction : uint8_t {
    oaBringToFront,
    oaSendToBack,
    oaBringForward,
    oaSendBackward,
    oaUp,
    oaDown
};
enum class TAlignAction : uint8_t {
    aaAlignLeft,
    aaAlignCenter,
    aaAlignRight,
    aaAlignTop,
    aaAlignMiddle,
    aaAlignBottom
};
enum class TDistributeAction : uint8_t { daHorizontally, daVertically };

// Outline kind of a glyph.
enum class TGlyphType : uint8_t { gtEmpty, gtSimple, gtComposite, gtHybrid };

// Every font, axis, axis-value, master and instance property that the panels edit and undo entries
// name. The values ending in First and Last bracket the groups and are never properties themselves.
enum class TUniversalFontProperty : uint8_t {
    ufpUndefined,
    // font
    ufpFontFirst,
    ufpFontName,
    ufpFontUnitsPerEm,
    ufpFontRevision,
    ufpFontCreated,
    ufpFontModified,
    ufpFontCopyright,
    ufpFontTrademark,
    ufpFontDescription,
    ufpFontLicense,
    ufpFontLicenseURL,
    ufpFontEmbedding,
    ufpFontVendorID,
    ufpFontVendor,
    ufpFontVendorURL,
    ufpFontDesigner,
    ufpFontDesignerURL,
    ufpFontSample,
    ufpFontVarPostScriptPrefix,
    ufpFontUnicodeCharacterRanges,
    ufpFontCodePageRanges,
    ufpFontLastResort,
    ufpFontDesignLanguages,
    ufpFontSupportedLanguages,
    ufpFontElidedFallbackName,
    ufpFontUseTypoMetrics,
    ufpFontLast,
    // axis
    ufpAxisFirst,
    ufpAxisTag,
    ufpAxisName,
    ufpAxisOrdering,
    ufpAxisHidden,
    ufpAxisDiscrete,
    ufpAxisMapping,
    ufpAxisLast,
    // axis value
    ufpAxisValueFirst,
    ufpAxisValueFormat,
    ufpAxisValueName,
    ufpAxisValueAxis,
    ufpAxisValueMin,
    ufpAxisValueDefault,
    ufpAxisValueMax,
    ufpAxisValueLinked,
    ufpAxisValueElidable,
    ufpAxisValueOlderSiblingFont,
    ufpAxisValueLast,
    // master
    ufpMasterFirst,
    ufpMasterName,
    ufpMasterIncludeMetrics,
    ufpMasterLocation,
    ufpMasterTypoAscender,
    ufpMasterTypoDescender,
    ufpMasterTypoLineGap,
    ufpMasterWinAscent,
    ufpMasterWinDescent,
    ufpMasterAscender,
    ufpMasterDescender,
    ufpMasterLineGap,
    ufpMasterCapHeight,
    ufpMasterxHeight,
    ufpMasterItalicAngle,
    ufpMasterCaretSlope,
    ufpMasterCaretOffset,
    ufpMasterVertTypoAscender,
    ufpMasterVertTypoDescender,
    ufpMasterVertTypoLineGap,
    ufpMasterVertCaretSlope,
    ufpMasterVertCaretOffset,
    ufpMasterSubscriptXSize,
    ufpMasterSubscriptYSize,
    ufpMasterSubscriptXOffset,
    ufpMasterSubscriptYOffset,
    ufpMasterSuperscriptXSize,
    ufpMasterSuperscriptYSize,
    ufpMasterSuperscriptXOffset,
    ufpMasterSuperscriptYOffset,
    ufpMasterStrikeoutPosition,
    ufpMasterStrikeoutSize,
    ufpMasterUnderlinePosition,
    ufpMasterUnderlineThickness,
    ufpMasterHinting,
    ufpMasterNote,
    ufpMasterLast,
    // instance
    ufpInstanceFirst,
    ufpInstanceInclude,
    ufpInstanceName,
    ufpInstanceLocation,
    ufpInstanceWeightClass,
    ufpInstanceWidthClass,
    ufpInstanceTypographicFamily,
    ufpInstanceTypographicSubfamily,
    ufpInstanceFontFamily,
    ufpInstanceFontSubfamily,
    ufpInstanceFullFontName,
    ufpInstanceVersion,
    ufpInstanceUniqueFontID,
    ufpInstancePostScript,
    ufpInstanceWWSFamily,
    ufpInstanceWWSSubfamily,
    ufpInstancePostScriptCIDFindfontName,
    ufpInstanceCompatibleFull,
    ufpInstancePanose,
    ufpInstancePanoseField,
    ufpInstanceFamilyClassification,
    ufpInstanceLast,
};

// The group brackets sit at fixed ordinals; stored property edits depend on them.
static_assert(static_cast<int>(TUniversalFontProperty::ufpFontLast) == 27);
static_assert(static_cast<int>(TUniversalFontProperty::ufpAxisLast) == 35);
static_assert(static_cast<int>(TUniversalFontProperty::ufpAxisValueLast) == 46);
static_assert(static_cast<int>(TUniversalFontProperty::ufpMasterLast) == 83);
static_assert(static_cast<int>(TUniversalFontProperty::ufpInstanceLast) == 105);

QM_ENUM_COUNT_FROM_LAST(TGlyphOpenTypeType, gotAuto)
QM_ENUM_COUNT_FROM_LAST(TCalcProperty, cpMetricsAdditional)
QM_ENUM_COUNT_FROM_LAST(TComponentAction, comDecomposeAll)
QM_ENUM_COUNT_FROM_LAST(TOrderAction, oaDown)
QM_ENUM_COUNT_FROM_LAST(TAlignAction, aaAlignBottom)
QM_ENUM_COUNT_FROM_LAST(TDistributeAction, daVertically)
QM_ENUM_COUNT_FROM_LAST(TGlyphType, gtHybrid)
QM_ENUM_COUNT_FROM_LAST(TUniversalFontProperty, ufpInstanceLast)

} // namespace qm
