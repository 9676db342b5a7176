#include "fontcontainer/font_container.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/font_data_types.h"
#include "fontdata/var_tuples.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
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

TGlyphContainer* TFontContainer::AddGlyph() {
    auto glyph = std::make_unique<TGlyphContainer>(this, false);
    if (TFontMaster* master = fFontMasters->DefaultMaster()) {
        glyph->Layers()->AddMaster(master);
    }
    glyph->SetGlyphIndex(Count());
    TGlyphContainer* result = glyph.get();
    Add(std::move(glyph));
    return result;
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

TSlantData TFontContainer::SlantData(const TBaseLayer* aLayer) const {
    TSlantData result;
    const TBaseLayer* layer = aLayer != nullptr ? aLayer : fFontMasters->DefaultMaster();
    if (layer == nullptr) {
        // A font without masters has no metrics to slant by.
        return result;
    }
    double angle = 0;
    {
        const std::unique_ptr<TMetricsInstance> metrics = fFontMasters->MetricsNeeded(layer);
        result.SlantOffset = metrics->Metrics()->f_hcof;
        angle = metrics->MetricsEx()->fItalicAngle;
    }
    TVariationAxis* slant = nullptr;
    const TVarTuple* tuple = layer->Tuple();
    if (fVariationAxes->FindUsedByTag(Tag("slnt"), slant) && tuple != nullptr &&
        slant->LocationIndex() >= 0 && slant->LocationIndex() < tuple->Count()) {
        angle = slant->NormalizedToUser(tuple->Items(slant->LocationIndex()));
    }
    result.SlantAngle = std::clamp(angle, -60.0, 60.0);
    return result;
}

double TFontContainer::ItalicAngle(const TBaseLayer* aLayer) const {
    return SlantData(aLayer).SlantAngle;
}

void TFontContainer::MoveCompositeMembers(const TGlyphContainer* aMember, double aDiffX) {
    for (TGlyphContainer* glyph : *this) {
        if (TOutlineBase* outline = glyph->MainOutline()) {
            outline->MoveGlyph(const_cast<TGlyphContainer*>(aMember), aDiffX, 0);
        }
    }
}

void TFontContainer::ClearFlags(TGlyphContainerFlags aFlags) {
    for (TGlyphContainer* glyph : *this) {
        glyph->DoFlagChange({}, aFlags);
    }
}

void TFontContainer::InitOTTypeCalc(bool aRecalcOTType) {
    for (TGlyphContainer* glyph : *this) {
        glyph->InitOTTypeCalc(aRecalcOTType);
    }
}

} // namespace qm
