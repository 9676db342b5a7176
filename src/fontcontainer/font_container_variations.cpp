// The font document's side of its variation model: the default instance, dropping cached
// interpolations, the axes' ranges recomputed from what uses them, instance classes from their
// locations, names for masters that have none, and the edits of axes, masters and instances.
#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <cmath>
#include <memory>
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

// ---- axis, master and instance edits

namespace qm {

TVariationAxis* TFontContainer::AddVariationAxis(int32_t aIndex, bool aIsGlobal) {
    TVariationAxis* axis = fVariationAxes->AddVariationAxis(aIndex);
    axis->axisUsed = !aIsGlobal;
    fVariationAxes->RebuildIds();
    if (axis->axisUsed) {
        // The used axes before it give the new coordinate's place; appended axes append it.
        const int32_t location = aIndex < 0 ? -1 : axis->LocationIndex();
        fFontMasters->AddVariationAxis(location);
        fVarInstances->AddVariationAxis(location);
        fLayerInstance->AddVariationAxis(location);
    }
    return axis;
}

void TFontContainer::DeleteVariationAxis(int32_t aIndex) {
    TVariationAxis* axis = fVariationAxes->Axes(aIndex);
    fStyleAttributes->StatAxisValues.DeleteVariationAxis(aIndex);
    const int32_t location = axis->LocationIndex();
    if (axis->axisUsed && location >= 0) {
        fFontMasters->DeleteVariationAxis(location);
        fVarInstances->DeleteVariationAxis(location);
        fLayerInstance->DeleteVariationAxis(location);
        fFeatureSet->Variations()->DeleteVariationAxis(axis->ItemIndex());
    }
    fVariationAxes->Delete(aIndex);
    fVariationAxes->RebuildIds();
}

void TFontContainer::MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo) {
    // Both places are checked before anything moves.
    fVariationAxes->Axes(aIndexFrom);
    fVariationAxes->Axes(aIndexTo);
    fVariationAxes->Move(aIndexFrom, aIndexTo);
    fVariationAxes->RebuildIds();
    const int32_t locationFrom = fVariationAxes->Axes(aIndexFrom)->LocationIndex();
    const int32_t locationTo = fVariationAxes->Axes(aIndexTo)->LocationIndex();
    // Passing an unused axis changes no order of the coordinates.
    if (locationFrom >= 0 && locationTo >= 0) {
        fFontMasters->MoveVariationAxis(locationFrom, locationTo);
        fVarInstances->MoveVariationAxis(locationFrom, locationTo);
        fLayerInstance->MoveVariationAxis(locationFrom, locationTo);
    }
    FontSettingsChanged();
}

void TFontContainer::ForceGlobalAxes() {
    for (TVariationAxis* axis : *fVariationAxes) {
        axis->axisUsed = false;
    }
}

void TFontContainer::DeleteMaster(int32_t aIndex) {
    TFontMaster* master = fFontMasters->Items(aIndex);
    if (fFontMasters->Count() == 1) {
        // Refused before the glyphs lose their layers of it.
        RaiseFontException(u"The only master of a font cannot be deleted");
    }
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->DeleteMaster(master);
    }
    fFeatureSet->DeleteMaster(master);
    const bool shown = fLayerInstance->Layer() == master;
    fFontMasters->DeleteMaster(aIndex);
    if (shown) {
        // The view must not keep the freed master.
        fLayerInstance->SetLayer(fFontMasters->DefaultMaster());
    }
}

void TFontContainer::ForceDefault(TFontMaster* aMaster) {
    fFeatureSet->ForceDefault(aMaster);
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->ForceMaster(aMaster, true);
    }
    fFontMasters->SetDefaultMaster(aMaster);
}

namespace {

// Closes an update bracket without dispatch, also when the work inside raises.
class TUndispatchedUpdate {
public:
    explicit TUndispatchedUpdate(TFontContainer& aFont) : fFont(aFont) { fFont.BeginUpdate(); }
    ~TUndispatchedUpdate() { fFont.EndUpdate(false); }
    TUndispatchedUpdate(const TUndispatchedUpdate&) = delete;
    TUndispatchedUpdate& operator=(const TUndispatchedUpdate&) = delete;

private:
    TFontContainer& fFont;
};

} // namespace

void TFontContainer::ImportMaster(TFontContainer& aSource, const TVarCoordinates& aCoordinates) {
    TFontMaster* master = nullptr;
    if (fFontMasters->Count() == 0) {
        master = fFontMasters->AddDefault();
        fLayerInstance->SetLayer(master);
    } else {
        master = fFontMasters->AddMaster();
        master->SetCoordinates(aCoordinates);
    }
    TUndispatchedUpdate update(*this);
    TFontMaster* sourceMaster = aSource.FontMasters()->DefaultMaster();
    if (sourceMaster != nullptr) {
        master->SetName(sourceMaster->Name());
        master->Metrics()->Assign(*sourceMaster->Metrics());
        master->MetricsEx()->Assign(*sourceMaster->MetricsEx());
        master->SetNote(sourceMaster->Note());
    }
    const TVarInstance* sourceInstance = aSource.GetDefaultVarInstance();
    TVarInstance* existing = nullptr;
    const bool include = fVarInstances->FindByCoordinates(aCoordinates, existing) ? existing->fInclude
                                                                                  : sourceInstance->fInclude;
    TVarInstance* instance = fVarInstances->ForceInstance(aCoordinates);
    instance->Assign(*sourceInstance);
    instance->fInclude = include;
    instance->fCoordinates.Assign(aCoordinates);

    if (Count() == 0 && fFontMasters->Count() == 1) {
        CopyFontContent(aSource);
    } else if (sourceMaster != nullptr) {
        ImportMasterData(master, aSource, sourceMaster);
    }
}

void TFontContainer::CopyFontContent(TFontContainer& aSource) {
    fIsSymbol = aSource.fIsSymbol;
    fTags->Assign(*aSource.fTags);
    fGlobalMetrics->Assign(*aSource.fGlobalMetrics);
    CopyGlyphsOfDefaultMaster(aSource);
    AssignGlyphDependents(aSource);
}

void TFontContainer::CopyGlyphsOfDefaultMaster(TFontContainer& aSource) {
    aSource.UpdateIndexes();
    SetGlyphCount(aSource.Count());
    TFontMaster* master = fFontMasters->DefaultMaster();
    TFontMaster* sourceMaster = aSource.FontMasters()->DefaultMaster();
    TMemoryStream layers;
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->AssignMasterQM14(*aSource.Items(i), sourceMaster, master, &layers);
    }
    // The layer records name their member glyphs by index, connected once every glyph is there.
    InitCompositeConnections();
}

void TFontContainer::ImportMasterData(TFontMaster* aDstMaster, TFontContainer& aSrcContainer,
                                      TFontMaster* aSrcMaster) {
    for (TGlyphContainer* source : aSrcContainer) {
        TGlyphContainer* target = nullptr;
        const int32_t codepoint = source->PreferredCodePoint();
        if (codepoint < 0 || !GlyphByCodepoint(codepoint, target)) {
            if (!GlyphByName(source->Name(), target)) {
                continue;
            }
        }
        TGlyphLayerMaster* layer = target->Layers()->ForceMaster(aDstMaster, false);
        // Drawings already made for the master are never overwritten.
        if (!layer->Outline()->IsEmpty()) {
            continue;
        }
        std::unique_ptr<TLayerInstance> sourceLayer = source->Layers()->InstanceNeededEx(aSrcMaster);
        layer->CopyFrom(sourceLayer->Layer());
        // The two fonts' tags index tag lists of their own: only the colours compare.
        const TTagObject* sourceTag = source->TagObject();
        if (sourceTag->Available() && sourceTag->TagColor() != target->TagObject()->TagColor()) {
            layer->TagObject()->SetTagIndex(fTags->ForceColor(sourceTag->TagColor()));
        }
    }
    fFeatureSet->ImportMaster(aDstMaster, aSrcContainer.fFeatureSet.get(), aSrcMaster);
}

TVarInstance* TFontContainer::AddVarInstance() {
    TVarInstance* instance = fVarInstances->AddInstance();
    fVariationAxes->DefaultCoordinates(instance->fCoordinates);
    return instance;
}

void TFontContainer::DeleteInstance(int32_t aIndex) {
    fVarInstances->DeleteInstance(aIndex);
}

void TFontContainer::ForceSingleInstance() {
    fFeatureSet->DeleteVarLayers();
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->DeleteVarLayers();
    }
}

void TFontContainer::RemoveVar() {
    // The layers of the masters about to go are dropped first: a caller that did not reduce the glyphs
    // and the layout model to the default master (ForceSingleInstance) must not keep layers whose
    // master is freed.
    ForceSingleInstance();
    fFontMasters->DeleteNonDefault();
    TFontMaster* master = fFontMasters->DefaultMaster();
    if (master != nullptr) {
        fLayerInstance->SetLayer(master);
    }
    const int32_t kept = master != nullptr && master->Coordinates() != nullptr
                             ? fVarInstances->FindByCoordinates(*master->Coordinates())
                             : -1;
    for (int32_t i = fVarInstances->Count() - 1; i >= 0; --i) {
        if (i != kept) {
            fVarInstances->DeleteInstance(i);
        }
    }
    if (master != nullptr && master->Coordinates() != nullptr) {
        TVarCoordinates user;
        fVariationAxes->DesignSpaceToUser(*master->Coordinates(), user);
        fStyleAttributes->StatAxisValues.SubSet(user, user);
    }
    ForceGlobalAxes();
}

void TFontContainer::TruncateVariableFont() {
    TVarCoordinates designMin;
    TVarCoordinates designMax;
    TVarCoordinates userMin;
    TVarCoordinates userMax;
    fVariationAxes->SetDSMin(designMin);
    fVariationAxes->SetDSMax(designMax);
    fVariationAxes->SetUSMin(userMin);
    fVariationAxes->SetUSMax(userMax);
    for (int32_t i = fVarInstances->Count() - 1; i >= 0; --i) {
        const TVarCoordinates& coordinates = fVarInstances->Instances(i)->fCoordinates;
        if (coordinates.Less(designMin) || coordinates.More(designMax)) {
            fVarInstances->DeleteInstance(i);
        }
    }
    fFeatureSet->Variations()->SubSet(designMin, designMax);
    fStyleAttributes->StatAxisValues.SubSet(userMin, userMax);
}

void TFontContainer::ApplyVariations(TBaseLayer* aLayer) {
    const TOpenTypeFeatureVariation* variation =
        fFeatureSet->Variations()->FindReplacement(aLayer, TLookupType::ltGSUB);
    if (variation == nullptr) {
        return;
    }
    TVarFeatureSubstitutions* substitutions = variation->Substitutions();
    for (int32_t i = 0; i < substitutions->Count(); ++i) {
        const TOpenTypeFeature* feature = substitutions->Substitutions(i)->FeatureTo();
        if (feature == nullptr) {
            continue;
        }
        for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
            lookup->MoveCodepoints();
        }
    }
}

} // namespace qm
