// The readers that map the property-list tree into the font container, one per subject; the driver
// ReadFont runs them in its order.
#include "fontcontainer/font_container.h"
#include "rtl/strings.h"
#include "sources/glyphs/glyphs_parser.h"

namespace qm {

void TGlyphsParser::InitMetricDefaults(int32_t aUnitsPerEm) {
    const double u = aUnitsPerEm;
    fCapHeight = RoundToInt(0.7 * u);
    fxHeight = RoundToInt(0.5 * u);
    fSubscriptXSize = RoundToInt(0.7 * u);
    fSuperscriptXSize = fSubscriptXSize;
    fSubscriptYSize = RoundToInt(0.65 * u);
    fSuperscriptYSize = fSubscriptYSize;
    fSubscriptXOffset = 0;
    fSuperscriptXOffset = 0;
    fSubscriptYOffset = RoundToInt(0.15 * u);
    fSuperscriptYOffset = RoundToInt(0.45 * u);
    fStrikeoutSize = RoundToInt(0.05 * u);
    fStrikeoutPosition = RoundToInt(0.25 * u);
    fUnderlineThickness = RoundToInt(0.025 * u);
    fUnderlinePosition = -RoundToInt(0.05 * u);
    fHheaAscender = 0;
    fHheaDescender = 0;
    fHheaLineGap = 0;
    fTypoAscender = 0;
    fTypoDescender = 0;
    fTypoLineGap = 0;
    fWinAscent = 0;
    fWinDescent = 0;
}

void TGlyphsParser::ReadAxes(TGlyphsItem* /*aItem*/) {}
void TGlyphsParser::ReadFontCustomParameters(TGlyphsItem* /*aItem*/) {}
void TGlyphsParser::ReadFontProperties(TGlyphsItem* /*aItem*/) {}
void TGlyphsParser::ReadMasters(TGlyphsItem* /*aItem*/) {}
void TGlyphsParser::ReadInstances(TGlyphsItem* /*aItem*/) {}
void TGlyphsParser::ReadElidedFallbackName() {}
void TGlyphsParser::ReadGlyphs(TGlyphsItem* /*aItem*/) {}
void TGlyphsParser::ReadGlyphLayers(TGlyphsItem* /*aItem*/) {}
void TGlyphsParser::ReadClasses(TGlyphsItem* /*aItem*/) {}
void TGlyphsParser::ReadFeaturePrefixes(TGlyphsItem* /*aItem*/) {}
void TGlyphsParser::ReadFeatures(TGlyphsItem* /*aItem*/) {}
void TGlyphsParser::CompileFeatureScript() {}
void TGlyphsParser::ReadKerning(TGlyphsItem* /*aItem*/, bool /*aRightToLeft*/) {}
void TGlyphsParser::BuildAnchorFeatures() {}

} // namespace qm
