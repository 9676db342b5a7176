// The font document's side of its variation model: the default instance, dropping cached
// interpolations, and the axes' ranges recomputed from what uses them.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/var_tuples.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "outline/glyph_layers.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// The range of one axis as it is widened value by value; the first value sets both ends.
struct TAxisRangeWidening {
    TVariationAxis* Axis = nullptr;
    bool Started = false;

    void Widen(double aValue) {
        if (!Started) {
            Axis->minValue = aValue;
            Axis->maxValue = aValue;
            Started = true;
            return;
        }
        Axis->minValue = std::min(Axis->minValue, aValue);
        Axis->maxValue = std::max(Axis->maxValue, aValue);
    }
};

} // namespace

void TFontContainer::ForceDefaultInstance() {
    // The masters' AddDefault always adds one: a font that has its default master keeps it.
    TFontMaster* master = fFontMasters->DefaultMaster();
    if (master == nullptr) {
        master = fFontMasters->AddDefault();
    }
    TVarInstance* instance = nullptr;
    if (!fVarInstances->FindByCoordinates(*master->Coordinates(), instance)) {
        instance = fVarInstances->AddInstance();
        instance->fInclude = fVariationAxes->Used() == 0;
        instance->SubfamilyNameID = 17;
        instance->PostScriptNameID = 6;
        fVariationAxes->DefaultCoordinates(instance->fCoordinates);
    }
    instance->fSelected = true;
    fLayerInstance->SetLayer(master);
}

void TFontContainer::InvalidateVariations() {
    fFontMasters->InvalidateInstance();
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->InvalidateInstance();
        glyph->Layers()->InvalidateCompatibility();
    }
}

std::u16string TFontContainer::GetLayerName(const TBaseLayer& aLayer) const {
    if (aLayer.IsMaster()) {
        return aLayer.Name();
    }
    const TVarTuple* tuple = aLayer.Tuple();
    if (tuple == nullptr) {
        return aLayer.Name();
    }
    TVarCoordinates coordinates;
    fVariationAxes->SetCoordinates(coordinates, *tuple, true);
    std::u16string name;
    TVarInstance* instance = nullptr;
    if (fVarInstances->FindByCoordinates(coordinates, instance)) {
        name = instance->fStyleName.DefaultName();
    }
    if (name.empty()) {
        TFontMaster* master = nullptr;
        name =
            fFontMasters->FindByTuple(*tuple, master) ? master->Name() : fVariationAxes->DisplayName(*tuple);
    }
    return name;
}

void TFontContainer::UpdateAxesValues() {
    fVariationAxes->RebuildIds();
    std::vector<TAxisRangeWidening> ranges;
    ranges.reserve(static_cast<size_t>(fVariationAxes->Count()));
    for (TVariationAxis* axis : *fVariationAxes) {
        ranges.push_back({axis, false});
    }
    for (TAxisRangeWidening& range : ranges) {
        TVariationAxis* axis = range.Axis;
        if (!axis->axisUsed) {
            continue;
        }
        if (axis->AxisValueMaps.Count() > 0) {
            range.Widen(axis->AxisValueMaps.Maps(0).fromCoordinate);
            range.Widen(axis->AxisValueMaps.Maps(axis->AxisValueMaps.Count() - 1).fromCoordinate);
        }
        const int32_t location = axis->LocationIndex();
        for (TFontMaster* master : *fFontMasters) {
            const TVarCoordinates* coordinates = master->Coordinates();
            // A master read with fewer coordinates than used axes has no say on the others.
            if (coordinates == nullptr || location < 0 || location >= coordinates->Count()) {
                continue;
            }
            const double value = axis->DesignSpaceToUser(coordinates->Items(location));
            if (master == fFontMasters->DefaultMaster()) {
                axis->defaultValue = value;
            }
            range.Widen(value);
        }
    }
    TOpenTypeFeatureVariationList* variations = fFeatureSet->Variations();
    for (int32_t v = 0; v < variations->Count(); ++v) {
        TVarConditions* conditions = variations->Variations(v)->Conditions();
        for (int32_t c = 0; c < conditions->Count(); ++c) {
            const TVarCondition* condition = conditions->Items(c);
            TVariationAxis* axis = condition->Axis();
            if (axis == nullptr || !axis->axisUsed) {
                continue;
            }
            // A condition only ever widens, also a range that nothing else set.
            axis->minValue = std::min({axis->minValue, condition->Min(), condition->Max()});
            axis->maxValue = std::max({axis->maxValue, condition->Min(), condition->Max()});
        }
    }
    for (TFontMaster* master : *fFontMasters) {
        master->RecalcTuple();
    }
}

} // namespace qm
