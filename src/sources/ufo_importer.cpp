/*
 * Sets up the importer around a font container it holds by plain pointer, and forwards the
 * preferred curve kind to the glyph outlines object.
 */
#include "sources/ufo_importer.h"

#include "fontcontainer/font_container.h"
#include "sources/ufo_glif.h"

namespace qm {

TUFOImporter::TUFOImporter(TFontContainer* aFontContainer, std::u16string aFolder)
    : fFontContainer(aFontContainer), fGlobalMetrics(aFontContainer->GlobalMetrics()),
      fGlyphOutlines(std::make_unique<TUFOGlyphOutlines>(aFontContainer)),
      fGlyphAnchors(std::make_unique<TUFOGlyphAnchors>()), fFolder(std::move(aFolder)) {}

// Defined here because destroying the unique_ptr members needs the complete outline and anchor
// types.
TUFOImporter::~TUFOImporter() = default;

TBezierCurve TUFOImporter::PreferredBezierCurve() const {
    return fGlyphOutlines->fPreferredBezierCurve;
}

void TUFOImporter::SetPreferredBezierCurve(TBezierCurve aValue) {
    fGlyphOutlines->fPreferredBezierCurve = aValue;
    fGlyphOutlines->fBezierCurveIsKnown = true;
}

} // namespace qm
