#pragma once
// TFontContainer: the in-memory font document. It is itself the owning list of the font's glyphs in
// glyph-index order (a glyph's list position is its glyph index), and owns the font's design axes and
// masters.
//
// Where an operation takes a layer that may be null, null stands for the font's default master.

#include "fontcontainer/glyph_container.h"
#include "fontdata/glyph_drawing.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TBaseLayer;
class TFontMasters;
class TVariationAxes;

class TFontContainer : public TObjectEx, public TObjectList<TGlyphContainer> {
    QM_CLASS(TFontContainer, TObjectEx)
public:
    // An empty document: no glyphs, no axes, no masters.
    TFontContainer();
    TFontContainer(const TFontContainer&) = delete;
    TFontContainer& operator=(const TFontContainer&) = delete;
    // Frees the glyphs first (their layers refer to the masters), then the masters, then the axes.
    ~TFontContainer() override;

    TFontMasters* FontMasters() const { return fFontMasters.get(); }
    TVariationAxes* VariationAxes() const { return fVariationAxes.get(); }

    // A new glyph of this font appended at the end, with a layer for the default master when there is
    // one; its glyph index is its position.
    TGlyphContainer* AddGlyph();
    // Glyph indexes equal to the list positions again.
    void UpdateGlyphIndexes();
    // 0 <= aGlyphIndex < Count.
    bool ValidGlyphId(int32_t aGlyphIndex) const;
    // The first glyph, from index 0 up, that is not aCurrentGlyph and whose name equals aName trimmed of
    // blanks and control characters at both ends (case-sensitive). An empty trimmed name finds nothing.
    bool GlyphByNameEx(const std::u16string& aName, const TGlyphContainer* aCurrentGlyph,
                       TGlyphContainer*& aGlyph) const;
    bool GlyphByName(const std::u16string& aName, TGlyphContainer*& aGlyph) const;
    // The found glyph's index, or -1.
    int32_t GlyphIndexByName(const std::u16string& aName) const;

    // The slant at aLayer: the caret offset and italic angle (degrees) of the master metrics there; a
    // used "slnt" axis overrides the angle with the location's user value on it. The angle is clamped to
    // -60 .. 60.
    TSlantData SlantData(const TBaseLayer* aLayer) const;
    // SlantData(aLayer).SlantAngle.
    double ItalicAngle(const TBaseLayer* aLayer) const;

    // In the default-master outline of every glyph, the components that refer to aMember are moved
    // horizontally by aDiffX, so the composites using aMember keep their look when its left side
    // bearing changes.
    void MoveCompositeMembers(const TGlyphContainer* aMember, double aDiffX);

    // Removes those usage flags from every glyph.
    void ClearFlags(TGlyphContainerFlags aFlags);
    // Prepares every glyph for the calculation of its OpenType class (TGlyphContainer::InitOTTypeCalc).
    void InitOTTypeCalc(bool aRecalcOTType);

    // The font may not be changed (automatic layout class names then become "RO").
    bool fIsReadOnly = false;
    std::unique_ptr<TVariationAxes> fVariationAxes;
    std::unique_ptr<TFontMasters> fFontMasters;
};

} // namespace qm
