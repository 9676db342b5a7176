// A variable font cut down to one variable-font subset of its design space: every axis limited to a
// range or pinned at one value, the masters and instances outside removed, the glyph layers, feature
// variations and STAT values cut to the same range, and the default master chosen anew.
#include "fontcontainer/font_container.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "outline/glyph_layers.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <cmath>
#include <vector>

namespace qm {

namespace {

// Absolute difference allowed when a master's design coordinate is compared with the pinned value
// of a discrete axis.
constexpr double kFineTolerance = 1e-7;

} // namespace

// Removes one master by index. Callers walk the list from the end, since a removal shifts the
// indices after it, and must check for an empty list afterwards.
void TFontContainer::DropMaster(int32_t aIndex) {
    if (fFontMasters->Count() > 1) {
        DeleteMaster(aIndex);
        return;
    }
    // The last master: the master list keeps its only master, so the font lets go of it itself.
    TFontMaster* master = fFontMasters->Items(aIndex);
    // The glyph layers, the features and the active layer let go of the master by its pointer, so
    // these steps come before the list is emptied.
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->DeleteMaster(master);
    }
    fFeatureSet->DeleteMaster(master);
    // An active layer that still named this master would outlive it in the list, so the font moves
    // to an empty location instead.
    if (fLayerInstance->Layer() == master) {
        fLayerInstance->SetInstance(TVarTuple());
    }
    fFontMasters->ClearFull();
}

// Turns the subset into three user-space locations (lower, default, upper) and lets
// ApplySubsetRanges do the cutting. An axis the subset does not name collapses to its default
// value and so is pinned there.
void TFontContainer::SubSet(const TVFVariableFont& vVariableFont) {
    fVariationAxes->RebuildIds();
    TVarCoordinates lower;
    TVarCoordinates def;
    TVarCoordinates upper;
    // Starting from the default location gives the three tuples their entries, and axes skipped
    // below keep their default in all three.
    fVariationAxes->DefaultCoordinates(lower);
    fVariationAxes->DefaultCoordinates(def);
    fVariationAxes->DefaultCoordinates(upper);
    for (const TVariationAxis* axis : *fVariationAxes) {
        const int32_t i = axis->LocationIndex();
        if (!axis->axisUsed || !def.ValidIndex(i)) {
            continue;
        }
        const TVFSubset* subset = vVariableFont.FindSubset(axis->Names.DefaultName());
        double low = axis->defaultValue;
        double middle = axis->defaultValue;
        double high = axis->defaultValue;
        // A single user value wins over any minimum, default or maximum. A discrete axis takes
        // only such a value: given a range alone, it stays pinned at its default.
        if (subset != nullptr && subset->fIncludes.Contains(TVFSubsetInclude::siUserValue)) {
            low = middle = high = subset->fUserValue;
        } else if (subset != nullptr && !axis->axisDiscrete) {
            // Each limit the subset leaves out comes from the axis. With an axis of 100..900,
            // default 400, and a subset stating only a minimum of 300, the result is 300, 400,
            // 900.
            low = subset->fIncludes.Contains(TVFSubsetInclude::siUserMinimum) ? subset->fUserMinimum
                                                                              : axis->minValue;
            middle = subset->fIncludes.Contains(TVFSubsetInclude::siUserDefault) ? subset->fUserDefault
                                                                                 : axis->defaultValue;
            high = subset->fIncludes.Contains(TVFSubsetInclude::siUserMaximum) ? subset->fUserMaximum
                                                                               : axis->maxValue;
        }
        lower.SetItems(i, static_cast<float>(low));
        def.SetItems(i, static_cast<float>(middle));
        upper.SetItems(i, static_cast<float>(high));
    }
    ApplySubsetRanges(lower, def, upper);
    // ApplySubsetRanges returns quietly when no master is left; the error is raised here, where
    // the subset's name is known.
    if (fFontMasters->Count() == 0) {
        RaiseFontExceptionFmt(u"No masters found in subset %s", {vVariableFont.fName});
    }
    fVarInstances->fDummy->fStyleName.SetDefaultName(vVariableFont.fName);
}

// Takes user-space limits. Masters, instances and feature variations are cut by the design-space
// copies, STAT values and the axes by the user values. Discrete axes are settled first, then
// ranges, and axes are removed last because the earlier steps still need their coordinates.
void TFontContainer::ApplySubsetRanges(const TVarCoordinates& aLower, const TVarCoordinates& aDefault,
                                       const TVarCoordinates& aUpper) {
    fVariationAxes->RebuildIds();
    TVarCoordinates lowerD;
    TVarCoordinates defaultD;
    TVarCoordinates upperD;
    fVariationAxes->UserToDesignSpace(aLower, lowerD);
    fVariationAxes->UserToDesignSpace(aDefault, defaultD);
    fVariationAxes->UserToDesignSpace(aUpper, upperD);

    TVarCoordinates location;
    // Becomes the place of the new default master: the old default's coordinates with each
    // discrete axis replaced by its pinned value.
    if (const TFontMaster* master = fFontMasters->DefaultMaster(); master != nullptr) {
        location.Assign(*master->Coordinates());
    }
    bool anyDiscrete = false;
    for (const TVariationAxis* axis : *fVariationAxes) {
        const int32_t i = axis->LocationIndex();
        if (!axis->axisUsed || !axis->axisDiscrete || !defaultD.ValidIndex(i)) {
            continue;
        }
        anyDiscrete = true;
        const double pinned = defaultD.Items(i);
        if (axis->AxisTag == Tag("ital") && pinned != 0) {
            fStyleAttributes->ElidedFallbackNames.Clear();
            fStyleAttributes->ElidedFallbackNames.SetDefaultName(u"Italic");
        }
        if (location.ValidIndex(i)) {
            location.SetItems(i, static_cast<float>(pinned));
        }
        // Keeps only masters at the pinned value. Pinned at 1 with masters at 0, 1, 0, it drops
        // index 2, then index 0, and the middle one stays.
        for (int32_t m = fFontMasters->Count() - 1; m >= 0; --m) {
            const TVarCoordinates& coordinates = *fFontMasters->Items(m)->Coordinates();
            if (!coordinates.ValidIndex(i) || std::fabs(coordinates.Items(i) - pinned) > kFineTolerance) {
                DropMaster(m);
            }
        }
    }
    if (anyDiscrete) {
        TFontMaster* master = nullptr;
        // The old default may just have been dropped. With a default at (400, 0) and the second
        // axis pinned at 1, a master at (400, 1) must exist to take over.
        if (!fFontMasters->FindByCoordinates(location, master)) {
            throw Exception(Format(u"No default master defined at location (%s) for variable font with "
                                   u"discrete axis.",
                                   {fVariationAxes->DisplayName(location)}));
        }
        fFontMasters->SetDefaultMaster(master);
    }
    if (fFontMasters->Count() == 0) {
        return;
    }

    // Must run before the loop that drops the outer masters, while their layers and feature data
    // still exist. The masters go first, then the glyphs and features.
    fFontMasters->ForceIntersections(lowerD, defaultD, upperD);
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->ForceIntersections();
    }
    fFeatureSet->ForceIntersections();
    TFontMaster* atDefault = nullptr;
    // Without a master exactly at the new default, the current default master is kept.
    if (fFontMasters->FindByCoordinates(defaultD, atDefault)) {
        fFontMasters->SetDefaultMaster(atDefault);
    }
    for (int32_t m = fFontMasters->Count() - 1; m >= 0; --m) {
        const TVarCoordinates& coordinates = *fFontMasters->Items(m)->Coordinates();
        if (coordinates.Less(lowerD) || coordinates.More(upperD)) {
            DropMaster(m);
        }
    }
    for (int32_t n = fVarInstances->Count() - 1; n >= 0; --n) {
        const TVarCoordinates& coordinates = fVarInstances->Instances(n)->fCoordinates;
        if (coordinates.Less(lowerD) || coordinates.More(upperD)) {
            DeleteInstance(n);
        }
    }
    // Stops before the default master is dereferenced; the axes are still unchanged at this point.
    if (fFontMasters->Count() == 0) {
        return;
    }
    const TFontMaster* defaultMaster = fFontMasters->DefaultMaster();
    if (fVarInstances->FindByCoordinates(*defaultMaster->Coordinates()) < 0) {
        fVarInstances->fDummy->fCoordinates.Assign(aDefault);
        UpdateAxisValues(*fVarInstances->fDummy);
    }
    fFeatureSet->Variations()->SubSet(lowerD, upperD);
    fStyleAttributes->StatAxisValues.SubSet(aLower, aUpper);

    // From the last used axis to the first, so that the places of the axes still to come stay valid.
    for (int32_t a = fVariationAxes->Count() - 1; a >= 0; --a) {
        TVariationAxis* axis = fVariationAxes->Axes(a);
        const int32_t i = axis->LocationIndex();
        if (!axis->axisUsed || !aDefault.ValidIndex(i)) {
            continue;
        }
        const double low = aLower.Items(i);
        const double middle = aDefault.Items(i);
        const double high = aUpper.Items(i);
        // The axis survives with its new limits only if SubSet reports true. Discrete axes skip
        // that call and are removed, being pinned already.
        if (!axis->axisDiscrete && axis->SubSet(low, middle, high)) {
            axis->minValue = low;
            axis->defaultValue = middle;
            axis->maxValue = high;
            continue;
        }
        // An axis with nothing left to vary has no coordinate any more in the locations.
        axis->axisUsed = false;
        // Masters, instances, the active location and the dummy instance lose the same entry, so
        // their coordinates stay aligned. The limits passed in keep theirs, so i remains valid for
        // reading them.
        fFontMasters->DeleteVariationAxis(i);
        fVarInstances->DeleteVariationAxis(i);
        fLayerInstance->DeleteVariationAxis(i);
        if (fVarInstances->fDummy->fCoordinates.ValidIndex(i)) {
            fVarInstances->fDummy->fCoordinates.Delete(i);
        }
    }
    // Renumbering waits until the loop is done, because the loop reads the limits by the old
    // indices.
    fVariationAxes->RebuildIds();
    MastersChanged();
}

} // namespace qm
