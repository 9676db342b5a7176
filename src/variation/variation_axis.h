#pragma once
// One design axis of a variable font, its value map, and locations in the design space.
//
// Three coordinate spaces meet here:
//   user        the fvar scale of the axis (100 ... 900 for weight): minValue, defaultValue, maxValue
//   design      a user value mapped through the axis value map, in the same units; master and instance
//               coordinates (singles)
//   normalised  -1, 0, +1 at the design minimum, default and maximum, piecewise linear in between;
//               tuples (doubles)
// The value map (TAxisValueMaps) holds (user, design) pairs and plays the role of the avar segment map;
// the font reader and writer convert it to and from the normalised F2DOT14 pairs of avar.
//
// Stream forms:
//   axis, project stream (little-endian)  tag (4 bytes), names (TSingleNameList form; the older form for
//       list versions below 2), int32 axisOrdering, byte axisUsed, double minValue, defaultValue,
//       maxValue, byte axisHidden, byte axisDiscrete (read from list version 3 on, always written),
//       int32 map count, count x (double from, double to)
//   avar segment map (big-endian)         uint16 positionMapCount, count x (F2DOT14 from, F2DOT14 to)
//   TDSLocation (little-endian)           text name, int32 count, count x (4-byte tag, double value,
//       byte unit); the position specifier is not stored
// Every reader checks its counts against the bytes left before it reads or allocates, and raises an
// EReadError naming the field.

#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TStream;
class TNameList;

// One pair of an axis value map: a user value and its design value, both in user units.
struct TAxisValueMap {
    double fromCoordinate = 0;
    double toCoordinate = 0;

    friend bool operator==(const TAxisValueMap&, const TAxisValueMap&) = default;
};

// The user-to-design map of an axis. Zero or one pair is the identity; after FixOrder the pairs ascend
// by fromCoordinate.
class TAxisValueMaps : public TList<TAxisValueMap> {
public:
    TAxisValueMaps() = default;

    // Appends, does not sort.
    void AddMap(double aInput, double aOutput);
    void Assign(const TAxisValueMaps& aSource);
    // User to design value; beyond the first or last input the end segment is extrapolated.
    double FromTo(double aValue) const;
    // Design to user value, the same lookup with the columns swapped.
    double ToFrom(double aValue) const;
    // Ascending by fromCoordinate, ties by toCoordinate.
    void FixOrder();
    // Drops a pair equal (within 1e-7 on both values) to the pair before it.
    void RemoveRepeatedPairs();
    // Some pair maps its input to a value more than 1e-4 away.
    bool NonLinear() const;
    // FixOrder, RemoveRepeatedPairs, and clears a linear map.
    void Optimize();
    // Fewer than four pairs map only the anchors: clears such a map.
    void ClearIfTrivial();

    // int32 count, count x (double, double); the reader appends.
    void LoadFromProjectStream(TStream& aStream);
    void SaveToProjectStream(TStream& aStream) const;

    TAxisValueMap& Maps(int32_t aIndex) { return Items(aIndex); }
    const TAxisValueMap& Maps(int32_t aIndex) const { return Items(aIndex); }
};

enum class TLocationUnit : uint8_t { luUser, luDesign, luNormalized };

// psPlus / psMinus: the point one F2DOT14 step (2^-14 normalised) above / below the value.
enum class TPositionSpecifier : uint8_t { psNone, psPlus, psMinus };

// One axis value of a designspace location.
class TAxisValue : public TObjectEx {
    QM_CLASS(TAxisValue, TObjectEx)
public:
    TAxisValue() = default;
    ~TAxisValue() override;

    TTag Tag;
    double Value = 0;
    TLocationUnit UnitType = TLocationUnit::luUser;
    TPositionSpecifier PositionSpecifier = TPositionSpecifier::psNone;
};

// A named list of axis values (owned): where a layer lies, as carried by clipboard streams and named
// in feature files.
class TDSLocation : public TObjectList<TAxisValue> {
public:
    TDSLocation() = default;

    // Creates, appends and returns the value.
    TAxisValue* AddAxisValue(const TTag& aTag, double aValue, TLocationUnit aUnitType,
                             TPositionSpecifier aPositionSpecifier);
    // The first value of that axis, or null.
    TAxisValue* FindAxis(const TTag& aTag) const;

    // Appends what it reads (callers pass an empty location); the specifier reads back as psNone.
    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;

    const std::u16string& Name() const { return fName; }
    void SetName(std::u16string_view aValue) { fName = aValue; }
    TAxisValue* AxisValues(int32_t aIndex) const { return Items(aIndex); }

    std::u16string fName;
};

class TDSLocations : public TObjectList<TDSLocation> {
public:
    TDSLocations() = default;

    // The first location whose name equals aName exactly, or null.
    TDSLocation* FindByName(std::u16string_view aName) const;
    TDSLocation* Locations(int32_t aIndex) const { return Items(aIndex); }
};

class TVariationAxis : public TObjectEx {
    QM_CLASS(TVariationAxis, TObjectEx)
    friend class TVariationAxes;

public:
    // Empty maps and names, axisUsed True, everything else zero, empty or False.
    TVariationAxis();
    TVariationAxis(const TVariationAxis&) = delete;
    TVariationAxis& operator=(const TVariationAxis&) = delete;
    ~TVariationAxis() override;

    // Copies the numbering, tag, name ID, names, ordering, flags, range and maps; not the internal
    // name, the selection or the deletion mark.
    void Assign(const TVariationAxis& aSource);
    void AddMap(double aInput, double aOutput);
    // At least three pairs, one of them at the default.
    bool HasAxisValueMaps() const;
    // The first pair whose input is the default (within 1e-4); -1 for none or a map of two pairs or less.
    int32_t DefaultMapIndex() const;

    double UserToDesignSpace(double aValue) const;
    double DesignSpaceToUser(double aValue) const;
    // Not clamped: beyond the design range the result leaves -1 ... 1.
    double DesignSpaceToNormalized(double aValue) const;
    // Without extrapolation aValue is clamped to -1 ... 1 first.
    double NormalizedToDesignSpace(double aValue, bool aAllowExtrapolation) const;
    double UserToNormalized(double aValue) const;
    double NormalizedToUser(double aValue) const;
    double NormalizedToUserRounded(double aValue) const;
    // The value in design units, its unit and position specifier applied.
    double AxisValueToDesignSpace(const TAxisValue& aAxisValue) const;
    // True for an unused axis; else minValue <= aValue <= maxValue exactly.
    bool InRange(double aValue) const;

    double DesignSpaceMin() const;
    double DesignSpaceDef() const;
    double DesignSpaceMax() const;
    // fvar axis flags: bit 0 for a hidden axis.
    uint16_t Flags() const;
    // "from to | from to ..." at five decimals in the user's number format.
    std::u16string MappingsString() const;
    // Replaces the map when every item parses, else leaves it; an empty text clears it.
    void SetMappingsString(std::u16string_view aValue);

    // Sets the tag and the default name (the registered axis name, else the tag); values stay.
    void InitByTag(const TTag& aTag);
    // Stores the names in the naming table (reusing an ID with the same strings) as axisNameID.
    void AddToName(TNameList& aNameTable);
    // Takes the string when aNameID is axisNameID.
    bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);
    void MarkForDeletion() { fMarkedForDeletion = true; }

    // The avar segment map of this axis; the reader appends to an empty map.
    void LoadValueMapsFromStream(TStream& aStream);
    void SaveValueMapsToStream(TStream& aStream) const;
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion);
    void SaveToProjectStream(TStream& aStream) const;

    // Restricts the map to a narrower user range; False (axis unchanged) when the three coincide. The
    // range itself is the caller's to set.
    bool SubSet(double aMin, double aDef, double aMax);

    // A normalised avar value in user units, rounded to the axis precision.
    double NormalizedToAxisValue(double aValue) const;
    // The shortest decimal (at most six decimals) within half an F2DOT14 step of the axis side.
    double RoundToAxisPrecision(double aValue) const;

    int32_t ItemIndex() const { return fItemIndex; }
    int32_t LocationIndex() const { return fLocationIndex; }
    const std::u16string& InternalName() const { return fInternalName; }
    void SetInternalName(std::u16string_view aValue) { fInternalName = aValue; }
    bool Selected() const { return fSelected; }
    void SetSelected(bool aValue) { fSelected = aValue; }
    bool MarkedForDeletion() const { return fMarkedForDeletion; }

    TTag AxisTag;
    uint16_t axisNameID = 0;
    TSingleNameList Names;
    uint16_t axisOrdering = 0;
    bool axisUsed = true;
    double minValue = 0;
    double defaultValue = 0;
    double maxValue = 0;
    bool axisHidden = false;
    bool axisDiscrete = false;
    TAxisValueMaps AxisValueMaps;

private:
    int32_t fItemIndex = 0;
    int32_t fLocationIndex = 0;
    std::u16string fInternalName;
    bool fSelected = false;
    bool fMarkedForDeletion = false;
};

} // namespace qm
