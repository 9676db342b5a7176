#include "fontcontainer/font_container.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/var_tuples.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"

#include <algorithm>

namespace qm {

TFontContainer::TFontContainer()
    : fVariationAxes(std::make_unique<TVariationAxes>()),
      fFontMasters(std::make_unique<TFontMasters>(fVariationAxes.get())) {}

TFontContainer::~TFontContainer() {
    Clear();
}

bool TFontContainer::ValidGlyphId(int32_t aGlyphIndex) const {
    return aGlyphIndex >= 0 && aGlyphIndex < Count();
}

void TFontContainer::UpdateGlyphIndexes() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SetGlyphIndex(i);
    }
}

bool TFontContainer::GlyphByNameEx(const std::u16string& aName, const TGlyphContainer* aCurrentGlyph,
                                   TGlyphContainer*& aGlyph) const {
    aGlyph = nullptr;
    const std::u16string name = Trim(aName);
    if (name.empty()) {
        return false;
    }
    for (TGlyphContainer* glyph : *this) {
        if (glyph != aCurrentGlyph && glyph->fName == name) {
            aGlyph = glyph;
            return true;
        }
    }
    return false;
}

bool TFontContainer::GlyphByName(const std::u16string& aName, TGlyphContainer*& aGlyph) const {
    return GlyphByNameEx(aName, nullptr, aGlyph);
}

int32_t TFontContainer::GlyphIndexByName(const std::u16string& aName) const {
    TGlyphContainer* glyph = nullptr;
    return GlyphByName(aName, glyph) ? glyph->GlyphIndex() : -1;
}

} // namespace qm
