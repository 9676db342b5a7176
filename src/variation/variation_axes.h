#pragma once
// The font's list of design axes: numbering, used axes, lookups, and whole locations converted between
// the user, design and normalised spaces.
//
// Numbering (RebuildIds): the axis at position i has ItemIndex i; used axes get LocationIndex 0, 1, 2 ...
// in list order, unused axes -1. Every tuple (TVarTuple) and coordinate list (TVarCoordinates) of the
// variation model holds one entry per used axis: entry k belongs to the used axis with LocationIndex k.
// The conversions read input entries at LocationIndex; a list shorter than Used raises the list's index
// error.
//
// Project stream (little-endian): int32 version (3 written; 1 to 3 read, a later one raises), int32
// axis count (checked against the bytes left), then each axis in its project form read with that
// version.

#include "rtl/lists.h"
#include "variation/variation_axis.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TStream;
class TNameList;
class TIntegerList;
class TVarTuple;
class TVarCoordinates;
class TBaseLayer;
struct TCombinedAxisProperties;

// The version of the axis list stream this code writes.
inline constexpr int32_t kVariationAxesStreamVersion = 3;

class TVariationAxes : public TObjectEx, public TObjectList<TVariationAxis> {
    QM_CLASS(TVariationAxes, TObjectEx)
public:
    TVariationAxes() = default;
    ~TVariationAxes() override;

    TVariationAxis* Axes(int32_t aIndex) const { return Items(aIndex); }

    // A new axis whose axisOrdering is the count before insertion, appended for aIndex < 0, else
    // inserted at aIndex; renumbers the list.
    TVariationAxis* AddVariationAxis(int32_t aIndex = -1);
    // Renumbers the source, then copies every axis in order.
    void Assign(const TVariationAxes& aSource);
    void RebuildIds();
    // Number of used axes.
    int32_t Used() const;
    bool ValidAxisId(int32_t aIndex) const;
    // Renumbers the orderings 0, 1, 2 ... in list order unless they already are a permutation of those.
    void FixOrder();
    bool HasValidOrdering() const;
    void Optimize();
    bool HasAxisValueMaps() const;
    void LoadFromProjectStream(TStream& aStream);
    void SaveToProjectStream(TStream& aStream) const;

    // Lookups scan in list order; the first match wins.
    int32_t IndexByTag(const TTag& aTag) const;
    TVariationAxis* FindByTag(const TTag& aTag) const;
    bool FindUsedByTag(const TTag& aTag, TVariationAxis*& aAxis) const;
    int32_t IndexByName(std::u16string_view aName) const;
    TVariationAxis* FindByName(std::u16string_view aName) const;
    int32_t IndexByInternalName(std::u16string_view aName) const;
    TVariationAxis* AxisByOrder(int32_t aOrder) const;
    TVariationAxis* FirstUsed() const;

    // Location conversions: output lists are cleared first and get Used entries.
    void ZeroCoordinates(TVarCoordinates& aCoordinates) const;
    void DefaultCoordinates(TVarCoordinates& aCoordinates) const;
    void SetDSMin(TVarCoordinates& aCoordinates) const;
    void SetDSMax(TVarCoordinates& aCoordinates) const;
    void SetUSMin(TVarCoordinates& aCoordinates) const;
    void SetUSMax(TVarCoordinates& aCoordinates) const;
    void DefaultTuple(TVarTuple& aTuple) const;
    // Design coordinates to a normalised tuple.
    void SetTuple(TVarTuple& aTuple, const TVarCoordinates& aCoordinates) const;
    // A normalised tuple to design coordinates.
    void SetCoordinates(TVarCoordinates& aCoordinates, const TVarTuple& aTuple,
                        bool aAllowExtrapolation) const;
    void UserToDesignSpace(const TVarCoordinates& aCoordinatesUser, TVarCoordinates& aCoordinatesDS) const;
    void DesignSpaceToUser(const TVarCoordinates& aCoordinatesDS, TVarCoordinates& aCoordinatesUser) const;
    // Renumbers; True when every used axis's design coordinate is its default (within 1e-4).
    bool IsDefault(const TVarCoordinates& aCoordinates);
    // In place: a side of an axis that has no range (its user minimum or maximum is the default) is 0.
    void NeutralizeTuple(TVarTuple& aTuple) const;
    // The layer's location in design values, one per used axis, named after the layer.
    void SetLocation(TDSLocation& aLocation, const TBaseLayer& aBaseLayer) const;

    // "wght 400 wdth 87.5": tag and value (two decimals, user format) per used axis.
    std::u16string DisplayName(const TVarCoordinates& aCoordinates) const;
    std::u16string DisplayName(const TVarTuple& aTuple) const;
    // A master's name, else the display name of the layer's tuple.
    std::u16string DisplayName(const TBaseLayer& aLayer) const;
    void AddToName(TNameList& aNameTable);
    // Offers the record to every axis; True when one took it.
    bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);
    // The folded properties of the selected axes.
    TCombinedAxisProperties CalcCombinedProperties() const;

    void ClearSelection();
    // aToList: the list becomes the ItemIndex of every selected axis; else the axes at the listed
    // indexes become the selection (an index outside the list raises the list's index error).
    void SyncSelection(TIntegerList& aSelection, bool aToList);

private:
    // The numbering lives on the axes, so a const list can be renumbered too (Assign's source).
    static void RenumberAxes(const TList<TVariationAxis*>& aAxes);
};

// A list of axes it does not own, for visiting them in axis ordering.
class TVariationAxesRef : public TList<TVariationAxis*> {
public:
    TVariationAxesRef() = default;

    // Ascending by axisOrdering, ties by LocationIndex.
    void SortByOrder();
    TVariationAxis* Axes(int32_t aIndex) const { return Items(aIndex); }
};

} // namespace qm
