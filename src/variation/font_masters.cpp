/*
 * Owns the ordered masters of a font and creates, finds, converts, removes and streams them.
 * Primary masters supply their own metrics, while other layers get theirs from two interpolators
 * that are built on first demand and cached. Methods that insert, remove or convert masters drop
 * that cache through InvalidateInstance, so the next request sees the new set. The default master
 * is a plain pointer to an entry of the list and is the condition for interpolating at all.
 * TMetricsInstance hides the difference from callers by lending a primary master's metrics or
 * owning interpolated ones.
 */
#include "variation/font_masters.h"

#include "fontdata/records/combined_property.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/integer_list.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/metrics_interpolators.h"
#include "variation/panel_selection.h"
#include "variation/variation_axes.h"
#include "variation/variation_metrics.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// The smallest master form of a master list stream of version aVersion: an empty name, the primary
// flag, an empty tuple, (from version 5) empty coordinates, the default, visible and locked flags and
// the colour. Intermediate masters stop there.
int64_t SmallestMasterFormSize(int32_t aVersion) {
    // Gives 20 bytes for version 5 and 16 for earlier ones. The loader divides the bytes left by
    // it to bound the master count.
    return 4 + 1 + 4 + (aVersion >= 5 ? 4 : 0) + 1 + 1 + 1 + 4;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TFontMasters: creating masters

TFontMasters::TFontMasters(TVariationAxes* aVariationAxes) : fVariationAxes(aVariationAxes) {}

TFontMasters::~TFontMasters() {
    // The interpolators refer to the masters: they go first.
    InvalidateInstance();
    // Forgotten before Clear frees the masters, so the field does not point at a freed one while
    // the list empties.
    fDefaultMaster = nullptr;
    Clear();
}

// The new master gets its location first, then its metrics, and enters the list last. The metrics
// are generated at the master's own tuple, so SetTuple must come before InterpolateMetrics; and
// since the master is not yet listed, its initial metrics cannot act as a source for their own
// interpolation.
TFontMaster* TFontMasters::InsertMasterEx(int32_t aIndex, const TVarTuple& aTuple, bool aInterpolate) {
    if (aIndex < 0 || aIndex > Count()) {
        // Inserting at Count() appends, so there is one more legal position than there are
        // masters: with 3 masters, 0 to 3 are accepted.
        RaiseListIndexError(aIndex, Count() + 1);
    }
    auto master = std::make_unique<TFontMaster>(this);
    master->SetTuple(aTuple);
    if (aInterpolate) {
        InterpolateMetrics(master->Metrics(), master->MetricsEx());
    }
    TFontMaster* result = master.get();
    Insert(aIndex, master.release());
    RebuildIds();
    // Interpolating above may have built the cache from the list without this master, so it is
    // dropped once the master is in.
    InvalidateInstance();
    return result;
}

TFontMaster* TFontMasters::AddMasterEx(const TVarTuple& aTuple, bool aInterpolate) {
    return InsertMasterEx(Count(), aTuple, aInterpolate);
}

// The location is the axes' default tuple, or an empty tuple when there are no axes. The metrics
// stay as the constructor set them, and the master becomes both default and selected.
TFontMaster* TFontMasters::AddDefault() {
    TVarTuple tuple;
    if (fVariationAxes != nullptr) {
        fVariationAxes->DefaultTuple(tuple);
    }
    TFontMaster* master = AddMasterEx(tuple, false);
    SetDefaultMaster(master);
    master->SetSelected(true);
    return master;
}

// Copies the default master's metrics rather than interpolating at aTuple. The copy comes after
// AddMasterEx dropped the interpolators and nothing here rebuilds them, so the next interpolation
// reads the copied values.
TFontMaster* TFontMasters::AddMaster(const TVarTuple& aTuple) {
    TFontMaster* master = AddMasterEx(aTuple, false);
    if (fDefaultMaster != nullptr) {
        master->Metrics()->Assign(*fDefaultMaster->Metrics());
        master->MetricsEx()->Assign(*fDefaultMaster->MetricsEx());
    }
    return master;
}

// The new master lands on the default master's location, so both share a tuple afterwards and
// FindByTuple answers whichever comes first in the list.
TFontMaster* TFontMasters::AddMaster() {
    TVarTuple tuple;
    if (fDefaultMaster != nullptr) {
        tuple.Assign(*fDefaultMaster->Tuple());
    } else if (fVariationAxes != nullptr) {
        fVariationAxes->DefaultTuple(tuple);
    }
    return AddMaster(tuple);
}

// Takes only the location from the default master; the metrics keep the constructor's values,
// whereas AddMaster copies them.
TFontMaster* TFontMasters::InsertMaster(int32_t aIndex) {
    TVarTuple tuple;
    if (fDefaultMaster != nullptr) {
        tuple.Assign(*fDefaultMaster->Tuple());
    } else if (fVariationAxes != nullptr) {
        fVariationAxes->DefaultTuple(tuple);
    }
    return InsertMasterEx(aIndex, tuple, false);
}

// Returns the master at aTuple, adding one with interpolated metrics if there is none. With
// aNeutralize the caller's tuple is changed in place, and both the search and the new master use
// the changed tuple.
TFontMaster* TFontMasters::ForceMaster(TVarTuple& aTuple, bool aNeutralize) {
    if (aNeutralize && fVariationAxes != nullptr) {
        fVariationAxes->NeutralizeTuple(aTuple);
    }
    TFontMaster* master = nullptr;
    if (FindByTuple(aTuple, master)) {
        return master;
    }
    master = AddMasterEx(aTuple, true);
    // The constructor makes every master primary, so the kind is settled here from the tuple.
    // AddMasterEx has already dropped the interpolators, and none is built before this line.
    master->fLayerType = aTuple.OnAxis() ? TLayerType::ltPrimaryMaster : TLayerType::ltIntermediateMaster;
    return master;
}

// Batch form of ForceMaster. New masters wait in a separate list until all metrics are generated,
// so each is interpolated from the masters that were there at the start and none from another new
// one; the interpolators are also built at most once for the batch.
void TFontMasters::ForceMasters(std::vector<TVarTuple>& aTuples, bool aNeutralize) {
    std::vector<std::unique_ptr<TFontMaster>> added;
    // The waiting masters are not in the list yet, so FindByTuple cannot see them. Without this
    // second check, two equal tuples in aTuples would add two masters at one location.
    const auto addedAt = [&added](const TVarTuple& aTuple) {
        return std::any_of(added.begin(), added.end(),
                           [&aTuple](const auto& master) { return master->Tuple()->Equals(&aTuple); });
    };
    for (TVarTuple& tuple : aTuples) {
        if (aNeutralize && fVariationAxes != nullptr) {
            fVariationAxes->NeutralizeTuple(tuple);
        }
        TFontMaster* found = nullptr;
        if (FindByTuple(tuple, found) || addedAt(tuple)) {
            continue;
        }
        auto master = std::make_unique<TFontMaster>(this);
        master->SetTuple(tuple);
        InterpolateMetrics(master->Metrics(), master->MetricsEx());
        added.push_back(std::move(master));
    }
    // Nothing was inserted, so cached interpolators still fit the list and are kept.
    if (added.empty()) {
        return;
    }
    for (std::unique_ptr<TFontMaster>& master : added) {
        TFontMaster* inserted = master.get();
        Insert(Count(), master.release());
        inserted->fLayerType =
            inserted->Tuple()->OnAxis() ? TLayerType::ltPrimaryMaster : TLayerType::ltIntermediateMaster;
    }
    RebuildIds();
    InvalidateInstance();
}

// Compares exactly, without tolerance, the italic angle included. Disabled and intermediate
// masters are passed over, so a font whose only enabled primary is the default answers True;
// without a default master the answer is False.
bool TFontMasters::MetricsSameAsDefault() const {
    if (fDefaultMaster == nullptr) {
        return false;
    }
    const TVariationMetrics& metrics = *fDefaultMaster->Metrics();
    const TMetricsExtended& metricsEx = *fDefaultMaster->MetricsEx();
    for (const TFontMaster* master : *this) {
        if (!master->Enabled() || !master->IsPrimary()) {
            continue;
        }
        for (int32_t k = 0; k < TVariationMetrics::kMetricsCount; ++k) {
            if (master->Metrics()->ValueAt(k) != metrics.ValueAt(k)) {
                return false;
            }
        }
        const TMetricsExtended& ex = *master->MetricsEx();
        if (ex.fAscender != metricsEx.fAscender || ex.fDescender != metricsEx.fDescender ||
            ex.fLineGap != metricsEx.fLineGap || ex.fItalicAngle != metricsEx.fItalicAngle) {
            return false;
        }
    }
    return true;
}

TFontMaster* TFontMasters::ForceByLocation(const TDSLocation& aLocation, bool aSameName) {
    if (TFontMaster* found = FindByLocation(aLocation, aSameName)) {
        return found;
    }
    return AdoptMaster(NewMasterByLocation(aLocation));
}

// Builds a master that is not yet in the list; the caller owns it until it is handed to
// AdoptMaster. It starts from the default master's location and metrics, so an axis that aLocation
// does not mention keeps the default master's coordinate, and a tag that matches no used axis is
// ignored.
std::unique_ptr<TFontMaster> TFontMasters::NewMasterByLocation(const TDSLocation& aLocation) {
    TVarTuple tuple;
    if (fDefaultMaster != nullptr) {
        tuple.Assign(*fDefaultMaster->Tuple());
    } else if (fVariationAxes != nullptr) {
        fVariationAxes->DefaultTuple(tuple);
    }
    auto master = std::make_unique<TFontMaster>(this);
    master->SetTuple(tuple);
    if (fDefaultMaster != nullptr) {
        master->Metrics()->Assign(*fDefaultMaster->Metrics());
        master->MetricsEx()->Assign(*fDefaultMaster->MetricsEx());
    }
    if (fVariationAxes != nullptr) {
        TVarCoordinates coordinates;
        coordinates.Assign(*master->Coordinates());
        for (int32_t i = 0; i < aLocation.Count(); ++i) {
            const TAxisValue& value = *aLocation[i];
            TVariationAxis* axis = nullptr;
            if (fVariationAxes->FindUsedByTag(value.Tag, axis)) {
                coordinates.SetItems(axis->LocationIndex(),
                                     static_cast<float>(axis->AxisValueToDesignSpace(value)));
            }
        }
        master->Coordinates()->Assign(coordinates);
    }
    // The coordinates were written directly, which leaves the tuple at the starting location. The
    // tuple has to be derived from them here, or the two forms would describe different places.
    master->RecalcTuple();
    master->SetName(aLocation.Name());
    return master;
}

// Takes a master out without freeing it and passes ownership to the caller. Null, the default
// master and a master that is not in this list yield null and leave the list alone.
std::unique_ptr<TFontMaster> TFontMasters::WithdrawMaster(TFontMaster* aMaster) {
    if (aMaster == nullptr || aMaster == fDefaultMaster || IndexOf(aMaster) < 0) {
        return nullptr;
    }
    std::unique_ptr<TFontMaster> result(Extract(aMaster));
    RebuildIds();
    InvalidateInstance();
    return result;
}

// Takes ownership and appends at the end, so a withdrawn master does not return to its old
// position by itself. aMaster must not be null, because RebuildIds calls into every entry.
TFontMaster* TFontMasters::AdoptMaster(std::unique_ptr<TFontMaster> aMaster) {
    TFontMaster* result = aMaster.get();
    Insert(Count(), aMaster.release());
    RebuildIds();
    InvalidateInstance();
    return result;
}

// Fills the grid spanned by the axis values in use. Each axis collects its minimum, default,
// maximum and the coordinates of the existing masters, and every combination without a master gets
// one. Axes with 3 and 2 distinct values give 3 * 2 = 6 combinations, so the count multiplies with
// each axis. At the end every intermediate master in the list is made primary, including those
// that existed before the call.
void TFontMasters::ForceIntersections(const TVarCoordinates& aMin, const TVarCoordinates& aDef,
                                      const TVarCoordinates& aMax) {
    const int32_t used = fVariationAxes != nullptr ? fVariationAxes->Used() : 0;
    if (used <= 0) {
        return;
    }
    TAxesValues values;
    for (int32_t k = 0; k < used; ++k) {
        values.Add(std::make_unique<TSingleList>());
    }
    for (int32_t k = 0; k < aDef.Count(); ++k) {
        values[k]->AddUnique(aMin[k]);
        values[k]->AddUnique(aDef[k]);
        values[k]->AddUnique(aMax[k]);
    }
    for (const TFontMaster* master : *this) {
        const TVarCoordinates& coordinates = *master->Coordinates();
        for (int32_t k = 0; k < coordinates.Count(); ++k) {
            values[k]->AddUnique(coordinates[k]);
        }
    }

    // Every combination of one value per set, the first axis varying slowest: an odometer whose last
    // digit turns fastest.
    TVarCoordinates combination;
    combination.Assign(aDef);
    std::vector<int32_t> digits(static_cast<size_t>(used), 0);
    for (int32_t k = 0; k < used; ++k) {
        if (values[k]->Count() == 0) {
            // An axis without values would leave the odometer no digit to read, so no combination
            // is formed at all.
            return;
        }
    }
    for (;;) {
        for (int32_t k = 0; k < used; ++k) {
            if (k < combination.Count()) {
                combination.SetItems(k, (*values[k])[digits[static_cast<size_t>(k)]]);
            } else {
                combination.Add((*values[k])[digits[static_cast<size_t>(k)]]);
            }
        }
        TFontMaster* existing = nullptr;
        // Masters added in earlier rounds are already in the list and are found here as well.
        if (!FindByCoordinates(combination, existing)) {
            auto master = std::make_unique<TFontMaster>(this);
            master->SetCoordinates(combination);
            // Must be intermediate at this point: the metrics are still the constructor's, and
            // ForcePrimary, which fills them in below, does nothing for a master that is already
            // primary.
            master->fLayerType = TLayerType::ltIntermediateMaster;
            Add(std::move(master));
        }
        // Advances the last digit and carries to the left. With 3 and 2 values the digits run 0,0
        // then 0,1 then 1,0 up to 2,1; the next step resets both, k reaches -1 and the loop ends.
        int32_t k = used - 1;
        while (k >= 0) {
            size_t digit = static_cast<size_t>(k);
            if (++digits[digit] < values[k]->Count()) {
                break;
            }
            digits[digit] = 0;
            --k;
        }
        if (k < 0) {
            break;
        }
    }

    RebuildIds();
    InvalidateInstance();
    // In list order: every conversion drops the interpolators, so a later master is interpolated from
    // the primaries that include the ones converted before it.
    for (int32_t i = 0; i < Count(); ++i) {
        ForcePrimary(Items(i));
    }
    RebuildIds();
    InvalidateInstance();
}

// ---------------------------------------------------------------------------------------------------
// Kinds and default

void TFontMasters::ForcePrimary(TFontMaster* aMaster) {
    if (aMaster == nullptr || aMaster->IsPrimary()) {
        return;
    }
    // Fetched while the master is still intermediate. For a primary one MetricsNeeded lends the
    // master's own metrics, so changing the kind first would copy them onto themselves and nothing
    // would be interpolated.
    std::unique_ptr<TMetricsInstance> instance = MetricsNeeded(aMaster);
    aMaster->fLayerType = TLayerType::ltPrimaryMaster;
    aMaster->Metrics()->Assign(*instance->Metrics());
    aMaster->MetricsEx()->Assign(*instance->MetricsEx());
    instance.reset();
    // The master is now a source itself, so interpolators prepared without it are out of date.
    InvalidateInstance();
}

void TFontMasters::ForceIntermediate(TFontMaster* aMaster) {
    if (aMaster == nullptr || aMaster->fLayerType == TLayerType::ltIntermediateMaster) {
        return;
    }
    // The stored metrics are left in the master but are no longer what MetricsNeeded answers for
    // it. A later ForcePrimary overwrites them with interpolated values.
    aMaster->fLayerType = TLayerType::ltIntermediateMaster;
    InvalidateInstance();
}

void TFontMasters::Reinterpolate(TFontMaster* aMaster) {
    if (aMaster == nullptr || !aMaster->IsPrimary()) {
        return;
    }
    // Passing through the intermediate kind takes the master out of the sources, so its new
    // metrics come from the other masters and its previous values are lost.
    ForceIntermediate(aMaster);
    ForcePrimary(aMaster);
}

void TFontMasters::SetDefaultMaster(TFontMaster* aMaster) {
    // Converts before the default changes, because InterpolateMetrics needs a default master and
    // the previous one is still set here. Null is accepted: nothing is converted and the font is
    // left without a default.
    ForcePrimary(aMaster);
    fDefaultMaster = aMaster;
    InvalidateInstance();
}

// ---------------------------------------------------------------------------------------------------
// Removing, renumbering, axis changes

void TFontMasters::DeleteMaster(int32_t aIndex) {
    TFontMaster* master = Items(aIndex);
    if (Count() == 1) {
        RaiseError(u"The only master of a font cannot be deleted");
    }
    const bool wasDefault = master == fDefaultMaster;
    // The interpolators refer to the master being freed.
    InvalidateInstance();
    // Cleared before the master is freed. The first remaining master then takes over as default
    // and is made primary if it was not.
    if (wasDefault) {
        fDefaultMaster = nullptr;
    }
    Delete(aIndex);
    if (wasDefault) {
        SetDefaultMaster(Items(0));
    }
    RebuildIds();
}

void TFontMasters::DeleteNonDefault() {
    InvalidateInstance();
    // Runs backwards so that a deletion does not shift entries still to be visited. When there is
    // no default master, no entry is spared and the list ends up empty.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i) != fDefaultMaster) {
            Delete(i);
        }
    }
    RebuildIds();
}

void TFontMasters::ClearFull() {
    InvalidateInstance();
    fDefaultMaster = nullptr;
    Clear();
}

// Keeps ItemIndex equal to the position in the list. It has to run after inserting, removing or
// sorting, since ForceColor picks its palette entry from it. The text ID of a master is not
// touched.
void TFontMasters::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SetItemIndex(i);
    }
}

void TFontMasters::AddVariationAxis(int32_t aIndex) {
    // Coordinates and tuple change together so that entry k of both belongs to the same axis. A
    // negative aIndex appends, and the new entries are 0 in both forms without conversion through
    // the axes.
    for (TFontMaster* master : *this) {
        if (aIndex < 0) {
            master->Coordinates()->Add(0.0f);
            master->Tuple()->Add(0.0);
        } else {
            master->Coordinates()->Insert(aIndex, 0.0f);
            master->Tuple()->Insert(aIndex, 0.0);
        }
    }
}

void TFontMasters::DeleteVariationAxis(int32_t aIndex) {
    for (TFontMaster* master : *this) {
        master->Coordinates()->Delete(aIndex);
        master->Tuple()->Delete(aIndex);
    }
}

void TFontMasters::MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo) {
    for (TFontMaster* master : *this) {
        master->Coordinates()->Move(aIndexFrom, aIndexTo);
        master->Tuple()->Move(aIndexFrom, aIndexTo);
    }
}

void TFontMasters::Assign(const TFontMasters& aSource) {
    // ClearFull would otherwise empty the source before it is read.
    if (&aSource == this) {
        return;
    }
    ClearFull();
    for (const TFontMaster* source : aSource) {
        auto master = std::make_unique<TFontMaster>(this);
        // Brings the ItemIndex along with the other copied fields, so the positions are right
        // without RebuildIds.
        master->Assign(*source);
        Add(std::move(master));
    }
    // By position: two masters may share a name, and the copy must not move the default to the first.
    const int32_t defaultIndex =
        aSource.fDefaultMaster != nullptr ? aSource.IndexOf(aSource.fDefaultMaster) : -1;
    // Set directly and not through SetDefaultMaster, which could convert the master and replace
    // the metrics just copied. A default at position 2 of the source gives position 2 here.
    fDefaultMaster = defaultIndex >= 0 ? Items(defaultIndex) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Lookups

bool TFontMasters::FindByTuple(const TVarTuple& aTuple, TFontMaster*& aMaster) const {
    // The first match in list order wins. On a miss aMaster is set to null, so a value the caller
    // held there before the call is overwritten either way; the other lookups with an out
    // parameter behave alike.
    for (TFontMaster* master : *this) {
        if (master->Tuple()->Equals(&aTuple)) {
            aMaster = master;
            return true;
        }
    }
    aMaster = nullptr;
    return false;
}

bool TFontMasters::FindByCoordinates(const TVarCoordinates& aCoordinates, TFontMaster*& aMaster) const {
    for (TFontMaster* master : *this) {
        if (master->Coordinates()->Equals(&aCoordinates)) {
            aMaster = master;
            return true;
        }
    }
    aMaster = nullptr;
    return false;
}

bool TFontMasters::FindByName(const std::u16string& aName, TFontMaster*& aMaster) const {
    for (TFontMaster* master : *this) {
        if (master->fName == aName) {
            aMaster = master;
            return true;
        }
    }
    aMaster = nullptr;
    return false;
}

bool TFontMasters::FindByID(const std::u16string& aID, TFontMaster*& aMaster) const {
    for (TFontMaster* master : *this) {
        if (master->ID() == aID) {
            aMaster = master;
            return true;
        }
    }
    aMaster = nullptr;
    return false;
}

bool TFontMasters::FindByLayer(const TBaseLayer* aLayer, TFontMaster*& aMaster) const {
    for (TFontMaster* master : *this) {
        // Compares identity, not location. The metrics object of a master shares its tuple but is
        // a different layer, so it is not found.
        if (master == aLayer) {
            aMaster = master;
            return true;
        }
    }
    aMaster = nullptr;
    return false;
}

// Prefers a master that matches in both location and name, and only then settles for the location
// alone. With "Bold" and "Bold Alt" at one place, a location named "Bold Alt" gets the second; one
// named "Heavy" gets the first, or null when aSameName is set.
TFontMaster* TFontMasters::FindByLocation(const TDSLocation& aLocation, bool aSameName) const {
    for (TFontMaster* master : *this) {
        if (master->MatchLocation(aLocation) && master->fName == aLocation.Name()) {
            return master;
        }
    }
    if (!aSameName) {
        for (TFontMaster* master : *this) {
            if (master->MatchLocation(aLocation)) {
                return master;
            }
        }
    }
    return nullptr;
}

TFontMaster* TFontMasters::FindNextLayer(const TBaseLayer* aLayer) const {
    // A null layer or one that is not a master casts to null, is not found and leads to the first
    // master. After the last master the search wraps: position 2 of 3 gives (2 + 1) % 3 = 0. The
    // list must hold at least one master.
    const int32_t index = IndexOf(const_cast<TFontMaster*>(dynamic_cast<const TFontMaster*>(aLayer)));
    if (index < 0) {
        return Items(0);
    }
    return Items((index + 1) % Count());
}

TFontMaster* TFontMasters::FindPreviousLayer(const TBaseLayer* aLayer) const {
    const int32_t index = IndexOf(const_cast<TFontMaster*>(dynamic_cast<const TFontMaster*>(aLayer)));
    if (index < 0) {
        return Items(0);
    }
    // Adding Count() keeps the dividend from going negative: position 0 of 3 gives (0 + 3 - 1) % 3
    // = 2.
    return Items((index + Count() - 1) % Count());
}

TFontMaster* TFontMasters::SingleSelected() const {
    TFontMaster* selected = nullptr;
    for (TFontMaster* master : *this) {
        if (master->Selected()) {
            if (selected != nullptr) {
                // A second selected master makes the answer null, the same as no selection.
                return nullptr;
            }
            selected = master;
        }
    }
    return selected;
}

// ---------------------------------------------------------------------------------------------------
// Names, colours, order, selection, metrics

void TFontMasters::ForceUniqueName(TFontMaster* aMaster, const std::u16string& aName) {
    aMaster->SetName(aName);
    const auto nameTakenByAnother = [&] {
        for (const TFontMaster* other : *this) {
            if (other != aMaster && other->fName == aMaster->fName) {
                return true;
            }
        }
        return false;
    };
    int32_t n = 0;
    while (nameTakenByAnother()) {
        ++n;
        // Numbers the requested name, not the previous attempt: if "Bold" and "Bold (1)" are
        // taken, the result is "Bold (2)".
        aMaster->SetName(Format(u"%s (%d)", {aName, n}));
    }
}

void TFontMasters::ForceUniqueNames() {
    for (int32_t i = 0; i < Count(); ++i) {
        const std::u16string name = Items(i)->fName;
        int32_t n = 0;
        for (int32_t j = i + 1; j < Count(); ++j) {
            TFontMaster* later = Items(j);
            while (later->fName == name) {
                ++n;
                later->SetName(Format(u"%s (%d)", {name, n}));
            }
        }
    }
}

void TFontMasters::ForceColors() {
    // ForceColor uses ItemIndex mod 12, so the indexes must match the positions first; the master
    // at position 12 repeats the colour of position 0.
    RebuildIds();
    for (TFontMaster* master : *this) {
        master->ForceColor();
    }
}

void TFontMasters::SortByTags() {
    // Orders by coordinates; the stable sort leaves masters at equal coordinates in their present
    // order. The default master is held by pointer and so survives the move.
    StableSort([](TFontMaster* const& a, TFontMaster* const& b) {
        return CompareVarCoordinates(*a->Coordinates(), *b->Coordinates());
    });
    RebuildIds();
}

void TFontMasters::NormalizeCaret() {
    for (TFontMaster* master : *this) {
        master->NormalizeCaret();
    }
}

void TFontMasters::ClearSelection() {
    RebuildIds();
    for (TFontMaster* master : *this) {
        master->SetSelected(false);
    }
}

void TFontMasters::SyncSelection(TIntegerList& aSelection, bool aToList) {
    RebuildIds();
    SyncPanelSelection(
        *this, aSelection, aToList, [](const TFontMaster& a) { return a.Selected(); },
        [](TFontMaster& a, bool v) { a.SetSelected(v); });
}

bool TFontMasters::HasVariableMetrics() {
    // Answers before any interpolator is built; otherwise this query may build and cache both.
    if (fDefaultMaster == nullptr) {
        return false;
    }
    return GetInterpolator()->HasVariableMetrics();
}

std::unique_ptr<TMetricsInstance> TFontMasters::MetricsNeeded(const TBaseLayer* aLayer) {
    // For a primary master the result only borrows its metrics, so it must not be used after that
    // master is freed.
    return std::make_unique<TMetricsInstance>(this, aLayer);
}

// Adds the values of each selected master to one combined record per property. Intermediate
// masters contribute interpolated metrics, primary ones their own. With nothing selected the
// result is as Init left it.
TCombinedMasterProperties TFontMasters::CalcCombinedProperties() {
    TCombinedMasterProperties result;
    result.Init(fVariationAxes != nullptr ? fVariationAxes->Used() : 0);
    for (int32_t i = 0; i < Count(); ++i) {
        TFontMaster* master = Items(i);
        if (!master->Selected()) {
            continue;
        }
        result.fName.Add(master->fName);
        if (fVariationAxes != nullptr) {
            for (int32_t a = 0; a < fVariationAxes->Count(); ++a) {
                const TVariationAxis& axis = *fVariationAxes->Axes(a);
                const int32_t k = axis.LocationIndex();
                // LocationIndex is the axis's place in the coordinates, which need not equal its
                // place in the axis list. The range check passes over axes for which this master
                // holds no coordinate.
                if (axis.axisUsed && k >= 0 && k < master->Coordinates()->Count()) {
                    result.AddAxisValue(k, (*master->Coordinates())[k]);
                }
            }
        }
        result.fIncludeMetrics.Add(master->IsPrimary());

        // Declared outside the branch because metrics and metricsEx may point into it until the
        // end of this round.
        std::unique_ptr<TMetricsInstance> interpolated;
        const TVariationMetrics* metrics = master->Metrics();
        const TMetricsExtended* metricsEx = master->MetricsEx();
        if (master->IsPrimary()) {
            result.fInterpolated.Add(false);
            result.fNote.Add(master->Note());
        } else {
            result.fInterpolated.Add(true);
            interpolated = MetricsNeeded(master);
            metrics = interpolated->Metrics();
            metricsEx = interpolated->MetricsEx();
        }
        const TVariationMetrics& m = *metrics;
        result.fTypoAscender.Add(m.f_hasc);
        result.fTypoDescender.Add(m.f_hdsc);
        result.fTypoLineGap.Add(m.f_hlgp);
        result.fWinAscent.Add(m.f_hcla);
        result.fWinDescent.Add(m.f_hcld);
        result.fVertTypoAscender.Add(m.f_vasc);
        result.fVertTypoDescender.Add(m.f_vdsc);
        result.fVertTypoLineGap.Add(m.f_vlgp);
        result.fCaretSlope.Add(CaretSlopeToItalicAngle(m.f_hcrs, m.f_hcrn));
        result.fCaretOffset.Add(m.f_hcof);
        result.fVertCaretSlope.Add(CaretSlopeToItalicAngle(m.f_vcrs, m.f_vcrn));
        result.fVertCaretOffset.Add(m.f_vcof);
        result.fxHeight.Add(m.f_xhgt);
        result.fCapHeight.Add(m.f_cpht);
        // The order must follow the stream order of the metrics, as the loop below pairs the
        // entries by position alone. The first is value 38 - 22 = 16, f_sbxs; entry 12 is value
        // 28, f_gsp0.
        TCombinedInteger* const lastTwentyTwo[] = {
            &result.fSubscriptXSize,     &result.fSubscriptYSize,     &result.fSubscriptXOffset,
            &result.fSubscriptYOffset,   &result.fSuperscriptXSize,   &result.fSuperscriptYSize,
            &result.fSuperscriptXOffset, &result.fSuperscriptYOffset, &result.fStrikeoutSize,
            &result.fStrikeoutPosition,  &result.fUnderlineThickness, &result.fUnderlinePosition,
            &result.fGaspRange0,         &result.fGaspRange1,         &result.fGaspRange2,
            &result.fGaspRange3,         &result.fGaspRange4,         &result.fGaspRange5,
            &result.fGaspRange6,         &result.fGaspRange7,         &result.fGaspRange8,
            &result.fGaspRange9};
        constexpr int32_t kFirstOfLastTwentyTwo = TVariationMetrics::kMetricsCount - 22;
        for (int32_t v = 0; v < 22; ++v) {
            lastTwentyTwo[v]->Add(m.ValueAt(kFirstOfLastTwentyTwo + v));
        }
        result.fAscender.Add(metricsEx->fAscender);
        result.fDescender.Add(metricsEx->fDescender);
        result.fLineGap.Add(metricsEx->fLineGap);
        result.fItalicAngle.Add(metricsEx->fItalicAngle);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Streams

void TFontMasters::LoadFromProjectStream(TStream& aStream) {
    const int32_t version = StreamReadInteger(aStream);
    if (version < 1 || version > kFontMastersStreamVersion) {
        throw EReadError(Format(u"Master list: stream version %d is not one of 1 to %d",
                                {version, kFontMastersStreamVersion}));
    }
    const int32_t count = StreamReadInteger(aStream);
    // Dividing the bytes left avoids a product that could overflow. With 100 bytes left in version
    // 5 at most 100 / 20 = 5 masters are accepted. Version and count are both checked before
    // ClearFull, so a bad header leaves the present list intact.
    if (count < 0 || count > (aStream.Size() - aStream.Position()) / SmallestMasterFormSize(version)) {
        throw EReadError(Format(u"Master list: a master count of %d does not fit the data left", {count}));
    }
    ClearFull();
    try {
        for (int32_t i = 0; i < count; ++i) {
            auto master = std::make_unique<TFontMaster>(this);
            TFontMaster* current = master.get();
            // Listed before it is read, because reading may store this master as the owner's
            // default. If the read then fails, that pointer still refers to a master the list
            // owns.
            Add(std::move(master));
            current->LoadFromProjectStream(aStream, version);
        }
    } catch (...) {
        // What was read stays, but never with an intermediate or missing default master.
        RebuildIds();
        SettleDefaultMasterAfterLoad();
        throw;
    }
    RebuildIds();
    SettleDefaultMasterAfterLoad();
}

void TFontMasters::SettleDefaultMasterAfterLoad() {
    InvalidateInstance();
    if (Count() == 0) {
        fDefaultMaster = nullptr;
        return;
    }
    // A primary master flagged in the stream is taken as it is, wherever it sits in the design
    // space.
    if (fDefaultMaster != nullptr && fDefaultMaster->IsPrimary()) {
        return;
    }
    const std::u16string why =
        fDefaultMaster == nullptr
            ? std::u16string(u"no master is flagged as the default")
            : Format(u"the default master \"%s\" is intermediate", {fDefaultMaster->fName});
    TFontMaster* chosen = nullptr;
    // The replacement is sought in steps: the first primary master at the default location, then
    // the first primary one anywhere, and last the first master of the list.
    for (TFontMaster* master : *this) {
        if (master->IsPrimary() && master->Tuple()->IsDefault()) {
            chosen = master;
            break;
        }
    }
    if (chosen == nullptr) {
        for (TFontMaster* master : *this) {
            if (master->IsPrimary()) {
                chosen = master;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        // No primary master at all: the first one becomes primary, with the metrics it was read with.
        chosen = Items(0);
        fDefaultMaster = nullptr;
        // The kind is set directly, since ForcePrimary would replace the metrics that were read.
        chosen->fLayerType = TLayerType::ltPrimaryMaster;
        TWarningCollector::AddFmt(
            u"Master list: %s and no master is primary; \"%s\" is made primary and default",
            {why, chosen->fName});
    } else {
        TWarningCollector::AddFmt(u"Master list: %s; \"%s\" is the default master", {why, chosen->fName});
    }
    fDefaultMaster = chosen;
}

void TFontMasters::SaveToProjectStream(TStream& aStream) const {
    StreamWriteInteger(aStream, kFontMastersStreamVersion);
    StreamWriteInteger(aStream, Count());
    for (const TFontMaster* master : *this) {
        master->SaveToProjectStream(aStream);
    }
}

void TFontMasters::SaveToUndoStreamAxis(TStream& aStream) const {
    // Writes the tuples alone, with no count or version. Reading them back therefore needs the
    // same number of masters in the same order.
    for (const TFontMaster* master : *this) {
        master->Tuple()->SaveToStreamEx2(aStream);
    }
}

void TFontMasters::LoadFromUndoStreamAxis(TStream& aStream) {
    for (TFontMaster* master : *this) {
        master->Tuple()->LoadFromStreamEx2(aStream);
        if (fVariationAxes != nullptr) {
            // Only the tuple was stored, so the coordinates are derived again to describe the same
            // location.
            fVariationAxes->SetCoordinates(*master->Coordinates(), *master->Tuple(), false);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Interpolators

void TFontMasters::ForceInterpolators() {
    if (fInterpolator == nullptr) {
        auto interpolator = std::make_unique<TFontMetricsInterpolator>(fVariationAxes, this);
        // Prepared before it is stored, so a failure in Prepare leaves no half-ready interpolator
        // in the cache.
        interpolator->Prepare();
        fInterpolator = std::move(interpolator);
    }
    if (fInterpolatorEx == nullptr) {
        auto interpolator = std::make_unique<TFontMetricsExInterpolator>(fVariationAxes, this);
        interpolator->Prepare();
        fInterpolatorEx = std::move(interpolator);
    }
}

TFontMetricsInterpolator* TFontMasters::GetInterpolator() {
    ForceInterpolators();
    // Valid only until the next InvalidateInstance, which frees it; callers should not keep the
    // pointer across a change to the masters.
    return fInterpolator.get();
}

TFontMetricsExInterpolator* TFontMasters::GetInterpolatorEx() {
    ForceInterpolators();
    return fInterpolatorEx.get();
}

void TFontMasters::InvalidateInstance() {
    fInterpolator.reset();
    fInterpolatorEx.reset();
}

void TFontMasters::InterpolateMetrics(TVariationMetrics* aMetrics, TMetricsExtended* aMetricsEx) {
    // Without a default master there is nothing to interpolate from: the metrics keep their values.
    if (fDefaultMaster == nullptr) {
        return;
    }
    if (aMetrics != nullptr) {
        GetInterpolator()->Generate(*aMetrics);
    }
    if (aMetricsEx != nullptr) {
        GetInterpolatorEx()->Generate(*aMetricsEx);
    }
}

// ---------------------------------------------------------------------------------------------------
// TMetricsInstance, TAxesValues

TMetricsInstance::TMetricsInstance(TFontMasters* aFontMasters, const TBaseLayer* aLayer) {
    if (aLayer == nullptr) {
        // No layer stands for the font's default master, as it does for a glyph's layers.
        aLayer = aFontMasters->DefaultMaster();
        if (aLayer == nullptr) {
            return;
        }
    }
    TFontMaster* master = nullptr;
    // Only a primary master of this list lends its metrics. An intermediate master or another kind
    // of layer gets metrics generated at its tuple.
    if (aFontMasters->FindByLayer(aLayer, master) && master->IsPrimary()) {
        fMetrics = master->Metrics();
        fMetricsEx = master->MetricsEx();
        return;
    }
    auto metrics = std::make_unique<TVariationMetricsInterpolated>(*aLayer->Tuple());
    auto metricsEx = std::make_unique<TVariationMetricsExInterpolated>(*aLayer->Tuple());
    aFontMasters->InterpolateMetrics(metrics.get(), metricsEx.get());
    // The unique pointers keep both objects until interpolation has succeeded. If it throws, this
    // destructor does not run, and they free the objects instead.
    fOwnsLayer = true;
    fMetrics = metrics.release();
    fMetricsEx = metricsEx.release();
}

TMetricsInstance::~TMetricsInstance() {
    // Borrowed metrics belong to their master and must not be freed here.
    if (fOwnsLayer) {
        delete fMetrics;
        delete fMetricsEx;
    }
}

TAxesValues::~TAxesValues() = default;

} // namespace qm
