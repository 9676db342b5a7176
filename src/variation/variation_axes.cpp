/*
 * Keeps the axis list numbered and stored, finds axes, and converts whole locations between user,
 * design and normalized coordinates. Coordinate lists and tuples hold one entry per used axis, not
 * per axis, and an axis finds its entry through the location index that RenumberAxes assigns. The
 * conversions are const and trust that index, so RebuildIds must run after a change to the list or
 * to an axisUsed flag and before the next conversion. The arithmetic for a single axis is left to
 * TVariationAxis; the code here loops over the used axes and matches entries to them.
 */
#include "variation/variation_axes.h"

#include "fontdata/names/name_table.h"
#include "fontdata/records/combined_property.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "foundation/integer_list.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/panel_selection.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// The smallest project form of one axis: tag, empty names, ordering, used flag, three doubles, the
// hidden flag and an empty map (the discrete flag of version 3 is not counted).
constexpr int64_t kMinAxisProjectSize = 4 + 4 + 4 + 1 + 3 * 8 + 1 + 4;

// Goes by the layer type and not by the class, so an object other than a TFontMaster can count as
// a master; SetLocation allows for that.
bool LayerIsMasterForAxes(const TBaseLayer& aLayer) {
    const TLayerType type = aLayer.LayerType();
    return type == TLayerType::ltPrimaryMaster || type == TLayerType::ltIntermediateMaster;
}

} // namespace

// Gives each axis its list position and its position among the used axes. For used, unused, used
// the item indices are 0, 1, 2 and the location indices 0, -1, 1. The -1 must never be used as an
// index, which is why the loops over coordinates skip unused axes first.
void TVariationAxes::RenumberAxes(const TList<TVariationAxis*>& aAxes) {
    int32_t used = 0;
    for (int32_t i = 0; i < aAxes.Count(); ++i) {
        TVariationAxis* axis = aAxes[i];
        axis->fItemIndex = i;
        axis->fLocationIndex = axis->axisUsed ? used++ : -1;
    }
}

TVariationAxes::~TVariationAxes() = default;

TVariationAxis* TVariationAxes::AddVariationAxis(int32_t aIndex) {
    auto axis = std::make_unique<TVariationAxis>();
    // Taken before the axis is added: in a list of three the new axis gets ordering 3, last in
    // order even when it is inserted at position 0. The orderings of the other axes are not
    // shifted.
    axis->axisOrdering = static_cast<uint16_t>(Count());
    TVariationAxis* result = axis.get();
    if (aIndex < 0) {
        Add(std::move(axis));
    } else {
        // Ownership is released only after Insert has returned, so the unique_ptr still frees the
        // axis if Insert raises.
        Insert(aIndex, axis.get());
        axis.release();
    }
    RebuildIds();
    return result;
}

void TVariationAxes::Assign(const TVariationAxes& aSource) {
    // Clear would otherwise empty the source before it is copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    // Brings the source's own indices up to date before its axes are copied. The source is const,
    // but that covers the list and not the axes it points to, so this does write to them.
    RenumberAxes(aSource);
    for (const TVariationAxis* source : aSource) {
        AddVariationAxis(-1)->Assign(*source);
    }
}

void TVariationAxes::RebuildIds() {
    RenumberAxes(*this);
}

// Counts the flags themselves and so is right even while the location indices are out of date.
int32_t TVariationAxes::Used() const {
    int32_t used = 0;
    for (const TVariationAxis* axis : *this) {
        used += axis->axisUsed ? 1 : 0;
    }
    return used;
}

// Tests a location index, not a list position: with three axes of which one is unused, only 0 and
// 1 are valid.
bool TVariationAxes::ValidAxisId(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < Used();
}

void TVariationAxes::FixOrder() {
    // An ordering that is already a permutation is kept, such as 2, 0, 1. Anything else is
    // replaced as a whole by the list positions: 0, 2, 2 becomes 0, 1, 2.
    if (HasValidOrdering()) {
        return;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->axisOrdering = static_cast<uint16_t>(i);
    }
}

bool TVariationAxes::HasValidOrdering() const {
    std::vector<int32_t> orderings;
    orderings.reserve(static_cast<size_t>(Count()));
    for (const TVariationAxis* axis : *this) {
        orderings.push_back(axis->axisOrdering);
    }
    // Once sorted, valid orderings must read 0, 1, 2 and so on, so a single comparison finds both
    // gaps and duplicates: 0, 2, 2 fails at position 1. An empty list is valid.
    std::sort(orderings.begin(), orderings.end());
    for (size_t i = 0; i < orderings.size(); ++i) {
        if (orderings[i] != static_cast<int32_t>(i)) {
            return false;
        }
    }
    return true;
}

void TVariationAxes::Optimize() {
    for (TVariationAxis* axis : *this) {
        axis->AxisValueMaps.Optimize();
    }
}

bool TVariationAxes::HasAxisValueMaps() const {
    return std::any_of(begin(), end(), [](const TVariationAxis* axis) { return axis->HasAxisValueMaps(); });
}

void TVariationAxes::LoadFromProjectStream(TStream& aStream) {
    const int32_t version = StreamReadInteger(aStream);
    // Rejected before any axis is read, because the version decides the form of the axis records
    // that follow.
    if (version < 1 || version > kVariationAxesStreamVersion) {
        throw EReadError(qm::Format(u"Failed to read the axis list: version %d is not one of 1 to %d",
                                    {version, kVariationAxesStreamVersion}));
    }
    const int32_t count = StreamReadInteger(aStream);
    // A zero or negative count skips this check and the loop below, so no axis is read.
    if (count > 0) {
        const int64_t remaining = aStream.Remaining();
        // Stops an absurd count before any axis is created. The smallest axis takes 42 bytes, so
        // 100 bytes left allow at most 100 / 42 = 2 axes, and a count of 3 raises.
        if (count > remaining / kMinAxisProjectSize) {
            throw EReadError(
                qm::Format(u"Failed to read the axis list: count %d exceeds what the %d bytes left can hold",
                           {count, remaining}));
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        auto axis = std::make_unique<TVariationAxis>();
        axis->LoadFromProjectStream(aStream, version);
        // Appends to what the list already holds; a caller that wants only the stored axes has to
        // clear the list first.
        Add(std::move(axis));
    }
    // Done once after the loop, since a location index depends on all the axes before it.
    RebuildIds();
}

void TVariationAxes::SaveToProjectStream(TStream& aStream) const {
    StreamWriteInteger(aStream, kVariationAxesStreamVersion);
    StreamWriteInteger(aStream, Count());
    for (const TVariationAxis* axis : *this) {
        axis->SaveToProjectStream(aStream);
    }
}

// ---------------------------------------------------------------------------------------------------
// Lookups

int32_t TVariationAxes::IndexByTag(const TTag& aTag) const {
    // Returns a list position, which differs from the location index as soon as an unused axis
    // comes earlier.
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->AxisTag == aTag) {
            return i;
        }
    }
    return -1;
}

TVariationAxis* TVariationAxes::FindByTag(const TTag& aTag) const {
    const int32_t i = IndexByTag(aTag);
    return i < 0 ? nullptr : Items(i);
}

// Sets aAxis in every case, to null when the result is false. Only the first axis with the tag is
// considered: if it is unused, the search does not go on.
bool TVariationAxes::FindUsedByTag(const TTag& aTag, TVariationAxis*& aAxis) const {
    aAxis = FindByTag(aTag);
    if (aAxis != nullptr && !aAxis->axisUsed) {
        aAxis = nullptr;
    }
    return aAxis != nullptr;
}

int32_t TVariationAxes::IndexByName(std::u16string_view aName) const {
    for (int32_t i = 0; i < Count(); ++i) {
        // An exact comparison with the default name only; names in other languages do not match.
        if (Items(i)->Names.DefaultName() == aName) {
            return i;
        }
    }
    return -1;
}

TVariationAxis* TVariationAxes::FindByName(std::u16string_view aName) const {
    const int32_t i = IndexByName(aName);
    return i < 0 ? nullptr : Items(i);
}

int32_t TVariationAxes::IndexByInternalName(std::u16string_view aName) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->InternalName() == aName) {
            return i;
        }
    }
    return -1;
}

// Null when no axis has this ordering. After FixOrder, every value from 0 to Count() - 1 finds
// exactly one axis.
TVariationAxis* TVariationAxes::AxisByOrder(int32_t aOrder) const {
    for (TVariationAxis* axis : *this) {
        if (axis->axisOrdering == aOrder) {
            return axis;
        }
    }
    return nullptr;
}

// With current indices this is the axis at location index 0.
TVariationAxis* TVariationAxes::FirstUsed() const {
    for (TVariationAxis* axis : *this) {
        if (axis->axisUsed) {
            return axis;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Location conversions

namespace {

// One single per used axis, in list order.
template <class ValueOf>
void FillAxisCoordinates(const TVariationAxes& aAxes, TVarCoordinates& aCoordinates, ValueOf valueOf) {
    // Emptied before valueOf runs, so the conversions below that read a coordinate list need a
    // different object for their output than for their input. Values are added in list order,
    // which puts each one at its axis's location index. They are rounded to single precision on
    // the way.
    aCoordinates.Clear();
    for (const TVariationAxis* axis : aAxes) {
        if (axis->axisUsed) {
            aCoordinates.Add(static_cast<float>(valueOf(*axis)));
        }
    }
}

} // namespace

void TVariationAxes::ZeroCoordinates(TVarCoordinates& aCoordinates) const {
    FillAxisCoordinates(*this, aCoordinates, [](const TVariationAxis&) { return 0.0; });
}

void TVariationAxes::DefaultCoordinates(TVarCoordinates& aCoordinates) const {
    FillAxisCoordinates(*this, aCoordinates, [](const TVariationAxis& a) { return a.DesignSpaceDef(); });
}

void TVariationAxes::SetDSMin(TVarCoordinates& aCoordinates) const {
    FillAxisCoordinates(*this, aCoordinates, [](const TVariationAxis& a) { return a.DesignSpaceMin(); });
}

void TVariationAxes::SetDSMax(TVarCoordinates& aCoordinates) const {
    FillAxisCoordinates(*this, aCoordinates, [](const TVariationAxis& a) { return a.DesignSpaceMax(); });
}

void TVariationAxes::SetUSMin(TVarCoordinates& aCoordinates) const {
    // User values as stored in the axis, whereas SetDSMin gives the same end of the range in
    // design coordinates.
    FillAxisCoordinates(*this, aCoordinates, [](const TVariationAxis& a) { return a.minValue; });
}

void TVariationAxes::SetUSMax(TVarCoordinates& aCoordinates) const {
    FillAxisCoordinates(*this, aCoordinates, [](const TVariationAxis& a) { return a.maxValue; });
}

void TVariationAxes::DefaultTuple(TVarTuple& aTuple) const {
    aTuple.Clear();
    // The default lies at 0 on each axis in normalized coordinates, so only the number of used
    // axes matters.
    for (int32_t i = Used(); i > 0; --i) {
        aTuple.Add(0.0);
    }
}

void TVariationAxes::SetTuple(TVarTuple& aTuple, const TVarCoordinates& aCoordinates) const {
    aTuple.Clear();
    for (const TVariationAxis* axis : *this) {
        if (axis->axisUsed) {
            // Expects design coordinates; user coordinates have to go through UserToDesignSpace
            // first. aCoordinates needs an entry for every used axis.
            aTuple.Add(axis->DesignSpaceToNormalized(aCoordinates[axis->LocationIndex()]));
        }
    }
}

void TVariationAxes::SetCoordinates(TVarCoordinates& aCoordinates, const TVarTuple& aTuple,
                                    bool aAllowExtrapolation) const {
    // Inverse direction of SetTuple. Whether values outside the axis range may be extrapolated is
    // passed on to each axis.
    FillAxisCoordinates(*this, aCoordinates, [&](const TVariationAxis& a) {
        return a.NormalizedToDesignSpace(aTuple[a.LocationIndex()], aAllowExtrapolation);
    });
}

void TVariationAxes::UserToDesignSpace(const TVarCoordinates& aCoordinatesUser,
                                       TVarCoordinates& aCoordinatesDS) const {
    FillAxisCoordinates(*this, aCoordinatesDS, [&](const TVariationAxis& a) {
        return a.UserToDesignSpace(aCoordinatesUser[a.LocationIndex()]);
    });
}

void TVariationAxes::DesignSpaceToUser(const TVarCoordinates& aCoordinatesDS,
                                       TVarCoordinates& aCoordinatesUser) const {
    FillAxisCoordinates(*this, aCoordinatesUser, [&](const TVariationAxis& a) {
        return a.DesignSpaceToUser(aCoordinatesDS[a.LocationIndex()]);
    });
}

bool TVariationAxes::IsDefault(const TVarCoordinates& aCoordinates) {
    // Refreshes the location indices before they are used to read aCoordinates, which is why this
    // query is not const.
    RebuildIds();
    for (const TVariationAxis* axis : *this) {
        if (axis->axisUsed && !SameValueCoarse(aCoordinates[axis->LocationIndex()], axis->DesignSpaceDef())) {
            return false;
        }
    }
    return true;
}

void TVariationAxes::NeutralizeTuple(TVarTuple& aTuple) const {
    for (const TVariationAxis* axis : *this) {
        if (!axis->axisUsed) {
            continue;
        }
        double& value = aTuple[axis->LocationIndex()];
        // A side of the default on which the axis has no extent cannot hold a location. With
        // minimum and default at 400 and maximum at 700, a value of -0.5 becomes 0 while 0.5
        // stays.
        if ((value < 0 && SameValueFine(axis->minValue, axis->defaultValue)) ||
            (value > 0 && SameValueFine(axis->defaultValue, axis->maxValue))) {
            value = 0;
        }
    }
}

void TVariationAxes::SetLocation(TDSLocation& aLocation, const TBaseLayer& aBaseLayer) const {
    aLocation.Clear();
    const bool isMaster = LayerIsMasterForAxes(aBaseLayer);
    // Only masters pass on their name; for other layers the location is described by its axis
    // values alone.
    aLocation.SetName(isMaster ? aBaseLayer.Name() : std::u16string());
    // A master's own design coordinates; the metrics bound to a master count as masters but hold only
    // its tuple.
    const auto* master = isMaster ? dynamic_cast<const TFontMaster*>(&aBaseLayer) : nullptr;
    const TVarTuple* tuple = aBaseLayer.Tuple();
    for (const TVariationAxis* axis : *this) {
        if (!axis->axisUsed) {
            continue;
        }
        const int32_t k = axis->LocationIndex();
        // A master's own coordinates are preferred, which avoids a detour through normalized
        // values. Everything else, including a master without coordinates, is converted from its
        // tuple without extrapolation, so in that case the tuple must exist and cover every used
        // axis.
        const double value = master != nullptr && master->Coordinates() != nullptr
                                 ? (*master->Coordinates())[k]
                                 : axis->NormalizedToDesignSpace((*tuple)[k], false);
        aLocation.AddAxisValue(axis->AxisTag, value, TLocationUnit::luDesign, TPositionSpecifier::psNone);
    }
}

// ---------------------------------------------------------------------------------------------------
// Naming and display

std::u16string TVariationAxes::DisplayName(const TVarCoordinates& aCoordinates) const {
    // Builds tag and value pairs with single spaces between them, in list order and not by
    // axisOrdering. With no used axis the text is empty.
    std::u16string text;
    for (const TVariationAxis* axis : *this) {
        if (!axis->axisUsed) {
            continue;
        }
        if (!text.empty()) {
            text += u' ';
        }
        text += TagToString(axis->AxisTag);
        text += u' ';
        text += FloatToStrDisplay(aCoordinates[axis->LocationIndex()], false);
    }
    return Trim(text);
}

std::u16string TVariationAxes::DisplayName(const TVarTuple& aTuple) const {
    TVarCoordinates coordinates;
    // Extrapolation is allowed here, unlike in SetLocation, so the text can show a place beyond
    // the range of an axis.
    SetCoordinates(coordinates, aTuple, true);
    return DisplayName(coordinates);
}

std::u16string TVariationAxes::DisplayName(const TBaseLayer& aLayer) const {
    // A master is shown under its own name; any other layer is described by where its tuple lies.
    if (LayerIsMasterForAxes(aLayer)) {
        return aLayer.Name();
    }
    return DisplayName(*aLayer.Tuple());
}

void TVariationAxes::AddToName(TNameList& aNameTable) {
    for (TVariationAxis* axis : *this) {
        axis->AddToName(aNameTable);
    }
}

bool TVariationAxes::ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString) {
    bool taken = false;
    for (TVariationAxis* axis : *this) {
        // The call stands before the || on purpose: the other way round, the first axis to take
        // the name would keep the later axes from seeing it.
        taken = axis->ProcessNaming(aLanguageID, aNameID, aNameString) || taken;
    }
    return taken;
}

TCombinedAxisProperties TVariationAxes::CalcCombinedProperties() const {
    TCombinedAxisProperties result;
    // Must come before the first Add, and is also the whole result when no axis is selected.
    result.Init();
    for (const TVariationAxis* axis : *this) {
        if (!axis->Selected()) {
            continue;
        }
        result.fTag.Add(TagToString(axis->AxisTag));
        result.fName.Add(axis->Names);
        result.fOrdering.Add(axis->axisOrdering);
        result.fAxisUse.Add(axis->axisUsed);
        result.fAxisHidden.Add(axis->axisHidden);
        result.fAxisDiscrete.Add(axis->axisDiscrete);
        result.fAxisMappings.Add(axis->MappingsString());
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Selection

void TVariationAxes::ClearSelection() {
    for (TVariationAxis* axis : *this) {
        axis->SetSelected(false);
    }
}

void TVariationAxes::SyncSelection(TIntegerList& aSelection, bool aToList) {
    // Brings the item indices in line with the list positions before the selection is exchanged.
    RebuildIds();
    SyncPanelSelection(
        *this, aSelection, aToList, [](const TVariationAxis& a) { return a.Selected(); },
        [](TVariationAxis& a, bool v) { a.SetSelected(v); });
}

// ---------------------------------------------------------------------------------------------------
// TVariationAxesRef

void TVariationAxesRef::SortByOrder() {
    Sort([](TVariationAxis* const& a, TVariationAxis* const& b) {
        if (a->axisOrdering != b->axisOrdering) {
            return a->axisOrdering < b->axisOrdering ? -1 : 1;
        }
        // Equal orderings fall back to the location index, so it must be current. Axes with
        // orderings 1, 0, 1 and location indices 0, 1, 2 end up with location indices 1, 0, 2. Two
        // unused axes of the same ordering both have -1 and compare as equal.
        return a->LocationIndex() < b->LocationIndex() ? -1
                                                       : (a->LocationIndex() > b->LocationIndex() ? 1 : 0);
    });
}

} // namespace qm
