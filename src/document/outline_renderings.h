#pragma once
// The EPS (Illustrator 3) and SVG texts of a glyph layer's outline that a glyph or contour copy puts on
// the clipboard beside its own records, so that drawing programs can paste the outline.
//
// Both writers take the layer's elements (all of them, or its selected ones), decompose them into cubic
// contours and place them in the clipboard's vector space: s = pixels per em / units per em, x' = s*x +
// origin x; EPS y' = s*y - origin y, SVG y' = (top + bottom of the outline's bounds) + origin y - s*y,
// the SVG drawing then moved to start at 0,0. Every path coordinate is rounded to hundredths, halves to
// even, and printed with two decimals and "." whatever the locale; lines end with CR LF.

#include <cstdint>
#include <string>

namespace qm {

class TAppSettings;
class TContour;
class TGlyphLayerNew;
class TStream;

// The three settings of the clipboard's vector space.
struct TVectorImageSpace {
    double PixelsPerEm = 512;
    double OriginX = 100;
    double OriginY = 600;

    static TVectorImageSpace FromSettings(const TAppSettings& aSettings);
};

// Nothing is written when the layer has no contours, or, without aWholeLayer, no selected element.
// Both answer whether they wrote a text.
bool SaveOutlineAsEPSToStream(TStream& aStream, TGlyphLayerNew& aLayer, bool aWholeLayer,
                              const TVectorImageSpace& aSpace);
bool SaveOutlineAsSVGToStream(TStream& aStream, TGlyphLayerNew& aLayer, bool aWholeLayer,
                              const TVectorImageSpace& aSpace);
// Both texts at once, as a copy puts them on the clipboard, each as the writer of its own would write
// it; the layer's contours are collected and made cubic once. Both or neither are written.
bool SaveOutlineAsEPSAndSVGToStreams(TStream& aEPSStream, TStream& aSVGStream, TGlyphLayerNew& aLayer,
                                     bool aWholeLayer, const TVectorImageSpace& aSpace);

// Appends the path lines of one contour ("m", "l", "c", the closing "l" and "s"), each ended by CR LF;
// aFactor multiplies every coordinate before rounding. A contour without points adds nothing.
void AddContourToEPS(std::string& aLines, const TContour& aContour, double aFactor);
// The path-data attribute of one contour: d="M x,y L x,y C x,y x,y x,y z".
std::string ContourToSVGPathData(const TContour& aContour, double aFactor);

// The text of c rounded to hundredths (halves to even), with two decimals: 0.125 gives "0.12".
void AppendHundredths(std::string& aText, double aValue);
// The "%.2f" text of c as it stands (the exact value rounded to two decimals, "." whatever the locale),
// as the SVG text writes its clipboard box: 0.125 gives "0.12", -0.001 gives "-0.00".
void AppendTwoDecimals(std::string& aText, double aValue);
// c rounded to an integer, halves to even.
int64_t RoundHalfEven(double aValue);

} // namespace qm
