// The font document's side of its variation model: the default instance, dropping cached
// interpolations, the axes' ranges recomputed from what uses them, instance classes from their
// locations, and names for masters that have none.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/var_tuples.h"
#include "foundation/code_and_number_text.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "outline/glyph_layers.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <cmath>
#include <span>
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

// The stored coordinate of a used axis, when the list reaches it.
bool CoordinateOnAxis(const TVarCoordinates& aCoordinates, const TVariationAxis& aAxis, double& aValue) {
    const int32_t location = aAxis.LocationIndex();
    if (!aAxis.axisUsed || location < 0 || location >= aCoordinates.Count()) {
        return false;
    }
    aValue = aCoordinates.Items(location);
    return true;
}

struct TNamedAxisValue {
    double Value;
    const char16_t* Name;
};

constexpr TNamedAxisValue kWeightValueNames[] = {
    {100, u"Thin"},     {200, u"ExtraLight"}, {300, u"Light"},     {400, u""},      {500, u"Medium"},
    {600, u"SemiBold"}, {700, u"Bold"},       {800, u"ExtraBold"}, {900, u"Black"}, {1000, u"ExtraBlack"}};
constexpr TNamedAxisValue kWidthValueNames[] = {{50, u"UltraCondensed"},
                                                {62.5, u"ExtraCondensed"},
                                                {75, u"Condensed"},
                                                {87.5, u"SemiCondensed"},
                                                {100, u""},
                                                {112.5, u"SemiExpanded"},
                                                {125, u"Expanded"},
                                                {150, u"ExtraExpanded"},
                                                {200, u"UltraExpanded"}};
constexpr TNamedAxisValue kItalicValueNames[] = {{0, u""}, {1, u"Italic"}};

// A value of a registered axis by its style word ("Bold", empty for the regular value), else
// "tag=value" with the value in the user's number format.
std::u16string AxisValueName(const TVariationAxis& aAxis, double aValue) {
    std::span<const TNamedAxisValue> names;
    if (aAxis.AxisTag == Tag("wght")) {
        names = kWeightValueNames;
    } else if (aAxis.AxisTag == Tag("wdth")) {
        names = kWidthValueNames;
    } else if (aAxis.AxisTag == Tag("ital")) {
        names = kItalicValueNames;
    }
    for (const TNamedAxisValue& named : names) {
        if (std::fabs(named.Value - aValue) < 1e-7) {
            return named.Name;
        }
    }
    return Format(u"%s=%s", {TagToString(aAxis.AxisTag), FloatToStrDisplay(aValue)});
}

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

void TFontContainer::UpdateAxisValues(TVarInstance& aVarInstance) {
    for (const TVariationAxis* axis : *fVariationAxes) {
        double value = 0;
        if (!CoordinateOnAxis(aVarInstance.fCoordinates, *axis, value)) {
            continue;
        }
        if (axis->AxisTag == Tag("wght")) {
            aVarInstance.fWeightClass = RoundToInt(value);
        } else if (axis->AxisTag == Tag("wdth")) {
            aVarInstance.fWidthClass = WidthPercentToWidthClass(static_cast<float>(value));
        }
    }
    // The PANOSE weight digit means a weight only in the Latin text, hand-written and decorative kinds.
    const uint8_t familyType = aVarInstance.fPanose.FamilyType;
    if (familyType >= 2 && familyType <= 4) {
        aVarInstance.fPanose.Weight = static_cast<uint8_t>(WeightToWeightIndex(aVarInstance.fWeightClass));
    }
}

namespace {

// The master's name from the axes in axis order: each used axis by its STAT value (nothing for an
// elidable one) or, without a STAT value there, by its axis value; an unused axis by its STAT value at 0.
// aAllElided tells whether every axis was left out.
std::u16string NameFromAxisValues(TFontContainer& aFont, const TVariationAxesRef& aAxisOrder,
                                  const TVarCoordinates& aCoordinates, bool& aAllElided) {
    const TStatAxisValues& statValues = aFont.StyleAttributes()->StatAxisValues;
    std::u16string name;
    aAllElided = true;
    const auto append = [&](const std::u16string& aPart) {
        name += u' ';
        name += aPart;
        aAllElided = false;
    };
    for (const TVariationAxis* axis : aAxisOrder) {
        if (!axis->axisUsed) {
            const TStatAxisValue* best = statValues.GetBestValue(axis, 0);
            if (best != nullptr && !best->fElidable) {
                append(best->ValueNames.DefaultName());
            }
            continue;
        }
        double value = 0;
        if (!CoordinateOnAxis(aCoordinates, *axis, value)) {
            continue;
        }
        const TStatAxisValue* best = statValues.GetBestValue(axis, value);
        if (best != nullptr && best->InRange(value)) {
            if (!best->fElidable) {
                append(best->ValueNames.DefaultName());
            }
        } else {
            append(AxisValueName(*axis, value));
        }
    }
    return name;
}

// The name of a master without one: the style of the named instance at its location, else the name
// from its axis values; failing both, the default style (static font), the elided fallback name (every
// axis elided) or the axes' text of its location.
std::u16string NameForUnnamedMaster(TFontContainer& aFont, const TVariationAxesRef& aAxisOrder,
                                    const TFontMaster& aMaster) {
    const TVarCoordinates& coordinates = *aMaster.Coordinates();
    std::u16string name;
    bool allElided = true;
    TVarInstance* instance = nullptr;
    if (aFont.VarInstances()->FindByCoordinates(coordinates, instance)) {
        name = instance->fStyleName.DefaultName();
    } else {
        name = NameFromAxisValues(aFont, aAxisOrder, coordinates, allElided);
    }
    // Tested trimmed: the regular value of a registered axis contributes only a blank.
    name = Trim(name);
    if (name.empty()) {
        if (!aFont.IsVariable()) {
            name = aFont.GetDefaultVarInstance()->fStyleName.DefaultName();
        } else if (allElided) {
            name = aFont.StyleAttributes()->ElidedFallbackNames.DefaultName();
        } else {
            name = aFont.VariationAxes()->DisplayName(coordinates);
        }
    }
    return Trim(name);
}

} // namespace

void TFontContainer::ProcessFontMasters() {
    fVariationAxes->RebuildIds();
    TVariationAxesRef axisOrder;
    for (TVariationAxis* axis : *fVariationAxes) {
        axisOrder.Add(axis);
    }
    if (fVariationAxes->HasValidOrdering()) {
        axisOrder.SortByOrder();
    }
    for (TFontMaster* master : *fFontMasters) {
        if (master->Name().empty() && master->Coordinates() != nullptr) {
            master->SetName(NameForUnnamedMaster(*this, axisOrder, *master));
        }
    }
    fFontMasters->ForceUniqueNames();
    fFontMasters->ForceColors();
}

} // namespace qm
