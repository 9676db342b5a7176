#pragma once
// Style attributes: a font's STAT data, the axis value records and the elided fallback name.
//
// A TStatAxisValue is one STAT AxisValue record: format 1 (a named value), 2 (a named range), 3 (a value
// with a linked value) or 4 (a named combination of values on several axes). Its axis values are
// TAxisItems in its TAxisCombinations, one for formats 1 to 3; every value is a user value of its axis.
//
// Project stream of TStyleAttributes (little-endian unless noted; versions 1 and 2 are read, 2 is
// written):
//   int32 version, int32 record count, records, elided fallback names (name list; older form below 2)
// Record:
//   byte older sibling font, byte elidable, uint16 format big-endian, value names (name list),
//   int32 range minimum big-endian (raw 16.16), int32 range maximum big-endian, double linked value,
//   int32 item count, then per item int32 axis position in the axis list and double value
//
// STAT AxisValue records (big-endian) as the font writer builds them:
//   1: uint16 format, uint16 axisIndex, uint16 flags, uint16 valueNameID, Fixed value
//   2: as 1, then Fixed rangeMinValue, Fixed rangeMaxValue
//   3: as 1, then Fixed linkedValue
//   4: uint16 format, uint16 axisCount, uint16 flags, uint16 valueNameID, axisCount x (uint16 axisIndex,
//      Fixed value)
// An axisIndex is a position in the STAT design-axis records (TDesignAxes), mapped to an axis of the font
// through the axis tag.

#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TStream;
class TNameList;
class TIntegerList;
class TVariationAxis;
class TVariationAxes;
class TVarCoordinates;
struct TCombinedAxisValueProperties;

// The version TStyleAttributes::SaveToProjectStream writes and the newest its reader takes.
inline constexpr int32_t kStyleAttributesStreamVersion = 2;

// The STAT design-axis tags in record order: turns a STAT axis index into an axis of the font.
using TDesignAxes = TList<TTag>;

class TAxisItem : public TObjectEx {
    QM_CLASS(TAxisItem, TObjectEx)
public:
    TAxisItem() = default;
    TAxisItem(TVariationAxis* aAxis, double aValue) : axis(aAxis), value(aValue) {}
    ~TAxisItem() override;

    bool Selected() const { return fSelected; }
    void SetSelected(bool aValue) { fSelected = aValue; }

    bool fSelected = false;
    // Not owned.
    TVariationAxis* axis = nullptr;
    // A user value of the axis.
    double value = 0;
};

class TAxisCombinations : public TObjectEx, public TObjectList<TAxisItem> {
    QM_CLASS(TAxisCombinations, TObjectEx)
public:
    explicit TAxisCombinations(TVariationAxes* aVariationAxes);
    TAxisCombinations(const TAxisCombinations&) = delete;
    TAxisCombinations& operator=(const TAxisCombinations&) = delete;
    ~TAxisCombinations() override;

    TAxisItem* AxisItems(int32_t aIndex) const { return Items(aIndex); }

    TAxisItem* AddAxisValue(TVariationAxis* aAxis, double aValue);
    // Sets the value of the item on an axis with aAxis's tag, or appends an item.
    void ForceAxisValue(TVariationAxis* aAxis, double aValue);
    // The first item whose axis tag equals aTag exactly; null.
    TAxisItem* FindByTag(const TTag& aTag) const;
    // An item refers to this very axis object.
    bool IncludesAxis(const TVariationAxis* aAxis) const;
    // Copies the items, each on the axis of this list's axis list at the source axis's position; a
    // position beyond this axis list raises EArgumentOutOfRangeException.
    void Assign(const TAxisCombinations& aSource);
    void ClearSelection();
    void SyncSelection(TIntegerList& aSelection, bool aToList);

    // int32 count, then per item int32 axis position and double value. An axis position beyond the axis
    // list raises EArgumentOutOfRangeException; a count the stream cannot hold raises EReadError.
    void LoadFromProjectStream(TStream& aStream);
    void SaveToProjectStream(TStream& aStream) const;
    // The axis part of a STAT format 4 record: clears, then reads aCount items (big-endian uint16 axis
    // index, Fixed value). Each index is a position in aDesignAxes, whose tag finds the axis in
    // aVariationAxes, as for formats 1 to 3. False, with the list cleared, when an index lies beyond the
    // design axes or its tag names no axis of the font: the caller skips the record. Raises EReadError,
    // before reading an item, when the stream holds fewer than aCount items.
    bool LoadFromStream(TStream& aStream, int32_t aCount, const TDesignAxes& aDesignAxes,
                        TVariationAxes* aVariationAxes);

    TVariationAxes* fVariationAxes = nullptr;
};

class TStatAxisValue : public TObjectEx {
    QM_CLASS(TStatAxisValue, TObjectEx)
public:
    explicit TStatAxisValue(TVariationAxes* aVariationAxes);
    TStatAxisValue(const TStatAxisValue&) = delete;
    TStatAxisValue& operator=(const TStatAxisValue&) = delete;
    ~TStatAxisValue() override;

    // Bit 0 older sibling font, bit 1 elidable; writing ignores the other bits.
    uint16_t Flags() const;
    void SetFlags(uint16_t aValue);

    void AddAxisValue(TVariationAxis* aAxis, double aValue);
    // Everything but valueNameID, fItemIndex and fSelected.
    void Assign(const TStatAxisValue& aSource);
    // An item's axis has the position aIndex in the axis list.
    bool ContainsAxis(int32_t aIndex) const;
    bool ContainsAxisMarkedForDeletion() const;
    std::u16string FormatToString() const;
    std::u16string FlagsToString() const;
    std::u16string LinkedToString() const;
    std::u16string ValuesToString() const;
    // The record names aValue: a single-item format 1 or 3 at it, a single-item format 2 around it.
    bool InRange(double aValue) const;
    // Whether the record is kept in the design space narrowed to aCoordinatesMin ... aCoordinatesMax
    // (user values, one per used axis at its location index); narrows a format 2 range to it.
    bool SubSet(const TVarCoordinates& aCoordinatesMin, const TVarCoordinates& aCoordinatesMax);
    bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);

    // aVersion is the style attributes' stream version.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion);
    void SaveToProjectStream(TStream& aStream) const;

    int32_t fItemIndex = 0;
    bool fOlderSiblingFont = false;
    bool fElidable = false;
    bool fSelected = false;
    uint16_t format = 0;
    uint16_t valueNameID = 0;
    TSingleNameList ValueNames;
    TFixedRec rangeMinValue;
    TFixedRec rangeMaxValue;
    double linkedValue = 0;
    TAxisCombinations axisCombinations;
};

class TStatAxisValues : public TObjectEx, public TObjectList<TStatAxisValue> {
    QM_CLASS(TStatAxisValues, TObjectEx)
public:
    explicit TStatAxisValues(TVariationAxes* aVariationAxes);
    TStatAxisValues(const TStatAxisValues&) = delete;
    TStatAxisValues& operator=(const TStatAxisValues&) = delete;
    ~TStatAxisValues() override;

    TStatAxisValue* StatAxisValues(int32_t aIndex) const { return Items(aIndex); }

    TStatAxisValue* AddStatAxisValue();
    TStatAxisValue* InsertStatAxisValue(int32_t aIndex);
    void Assign(const TStatAxisValues& aSource);
    // Deletes every record with an item on the axis at position aIndex.
    void DeleteVariationAxis(int32_t aIndex);
    // The single-item record on aAxis whose value is nearest aValue (the first of equally near ones).
    TStatAxisValue* GetBestValue(const TVariationAxis* aAxis, double aValue) const;
    // Deletes the records that TStatAxisValue::SubSet drops.
    void SubSet(const TVarCoordinates& aCoordinatesMin, const TVarCoordinates& aCoordinatesMax);
    TCombinedAxisValueProperties CalcCombinedProperties() const;

    void RebuildIds();
    void ClearSelection();
    void SyncSelection(TIntegerList& aSelection, bool aToList);

    // Clears, then reads an int32 count and the records; a count the stream cannot hold raises EReadError.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion);
    void SaveToProjectStream(TStream& aStream) const;
    // int32 n, then n x (int32 position, record) of the records on an axis marked for deletion.
    void LoadFromUndoStreamAxis(TStream& aStream);
    void SaveToUndoStreamAxis(TStream& aStream) const;

    TVariationAxes* fVariationAxes = nullptr;
};

class TStyleAttributes : public TObjectEx {
    QM_CLASS(TStyleAttributes, TObjectEx)
public:
    explicit TStyleAttributes(TVariationAxes* aVariationAxes);
    TStyleAttributes(const TStyleAttributes&) = delete;
    TStyleAttributes& operator=(const TStyleAttributes&) = delete;
    ~TStyleAttributes() override;

    // The records and the elided fallback names, not the name ID.
    void Assign(const TStyleAttributes& aSource);
    // Deletes every record.
    void Clear();
    // Names the elided fallback "Regular" when it has no default name, then gives it and every record
    // their name IDs (mode vniAll).
    void AddToName(TNameList& aNameTable);
    bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);

    // Raises EReadError for a version above kStyleAttributesStreamVersion.
    void LoadFromProjectStream(TStream& aStream);
    void SaveToProjectStream(TStream& aStream) const;

    TStatAxisValues StatAxisValues;
    int32_t ElidedFallbackNameID = -1;
    TSingleNameList ElidedFallbackNames;
};

} // namespace qm
