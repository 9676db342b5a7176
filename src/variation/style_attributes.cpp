/*
 * Keeps the named axis values of a font's STAT data: records that give a name to one or more axis
 * positions, plus the fallback name used when the other names are elided. Calls run downwards from
 * the style attributes to the list of records, to one record and to its axis items, for copying,
 * streaming and subsetting alike. In memory an item points at its axis, but project and undo
 * streams store the axis as a position in the shared axis list. That list must therefore be
 * filled, in the order it had when saving, before anything is loaded. Name IDs take part only in
 * the naming calls, which match an incoming ID against the ones the records hold.
 */
#include "variation/style_attributes.h"

#include "fontdata/names/name_table.h"
#include "fontdata/records/combined_property.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "foundation/integer_list.h"
#include "foundation/stream_helpers.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "variation/panel_selection.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// A project-stream item: int32 axis position, double value.
constexpr int64_t kStatAxisItemStreamSize = 4 + 8;
// A STAT AxisValueRecord of format 4: uint16 axisIndex, Fixed value.
constexpr int64_t kStatAxisValueRecordSize = 2 + 4;
// The fewest bytes of a record in a project stream: the two flag bytes, format, the name count, both
// range values, the linked value and the item count.
constexpr int64_t kMinStatRecordStreamSize = 1 + 1 + 2 + 4 + 4 + 4 + 8 + 4;

// The axis at a position of the axis list; a position outside it raises the list's index error.
TVariationAxis* StatAxisAtPosition(TVariationAxes* aAxes, int32_t aPosition) {
    // A missing axis list is treated as an empty one, so callers get the same index error in both
    // cases and never a null dereference.
    if (aAxes == nullptr) {
        RaiseListIndexError(aPosition, 0);
    }
    return aAxes->Items(aPosition);
}

// The int32 count of a project-stream list, checked against the bytes left for items of at least
// aItemSize bytes; a negative count reads as 0.
int32_t ReadStatCheckedCount(TStream& aStream, int64_t aItemSize, const char16_t* aWhat) {
    const int32_t count = StreamReadInteger(aStream);
    // Zero and negative counts both leave before the size check, which is therefore only about
    // positive counts.
    if (count <= 0) {
        return 0;
    }
    const int64_t remaining = aStream.Remaining();
    // Dividing the bytes left avoids a product that could overflow. With 30 bytes left and 12-byte
    // items, 30 / 12 gives 2, so a count of 3 raises before any item is created.
    if (count > remaining / aItemSize) {
        throw EReadError(Format(u"Failed to read %s: count %d exceeds the %d bytes left in the stream",
                                {aWhat, count, remaining}));
    }
    return count;
}

// Big-endian fields of the little-endian record form, each named when the stream ends inside it.
uint16_t ReadStatUInt16BigEndian(TStream& aStream, const char16_t* aWhat) {
    if (aStream.Remaining() < 2) {
        throw EReadError(Format(u"Failed to read STAT axis value: %s", {aWhat}));
    }
    return ReadUInt16BE(aStream);
}

int32_t ReadStatInt32BigEndian(TStream& aStream, const char16_t* aWhat) {
    if (aStream.Remaining() < 4) {
        throw EReadError(Format(u"Failed to read STAT axis value: %s", {aWhat}));
    }
    return ReadInt32BE(aStream);
}

// Tests for null first, so callers may read the axis's location index once this has returned true.
bool StatItemAxisUsed(const TAxisItem& aItem) {
    return aItem.axis != nullptr && aItem.axis->axisUsed;
}

// The item's value lies outside lo ... hi beyond the fine tolerance.
bool StatValueOutside(double aValue, double aLo, double aHi) {
    // A value that differs from a bound only by rounding noise still counts as inside, so a value
    // lying exactly on a new limit is not lost.
    return GreaterNotSame(aValue, aHi) || LessNotSame(aValue, aLo);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TAxisItem, TAxisCombinations

TAxisItem::~TAxisItem() = default;

// The axis list is only referred to, not owned. It is used again whenever items are copied or
// loaded, so it has to outlive this object.
TAxisCombinations::TAxisCombinations(TVariationAxes* aVariationAxes) : fVariationAxes(aVariationAxes) {}

TAxisCombinations::~TAxisCombinations() = default;

// Appends without looking for an item on the same axis. The list owns the item; the returned
// pointer is valid until the item is removed or the list is cleared.
TAxisItem* TAxisCombinations::AddAxisValue(TVariationAxis* aAxis, double aValue) {
    auto item = std::make_unique<TAxisItem>(aAxis, aValue);
    TAxisItem* result = item.get();
    Add(std::move(item));
    return result;
}

// Sets the value of the first item with the axis's tag and adds an item only when there is none,
// so repeated calls for one axis do not pile up duplicates. The axis must not be null.
void TAxisCombinations::ForceAxisValue(TVariationAxis* aAxis, double aValue) {
    if (TAxisItem* item = FindByTag(aAxis->AxisTag)) {
        item->value = aValue;
    } else {
        AddAxisValue(aAxis, aValue);
    }
}

// Compares tags, not pointers, so an axis object from another axis list finds its counterpart
// here. Items without an axis are skipped.
TAxisItem* TAxisCombinations::FindByTag(const TTag& aTag) const {
    for (TAxisItem* item : *this) {
        if (item->axis != nullptr && item->axis->AxisTag == aTag) {
            return item;
        }
    }
    return nullptr;
}

// Unlike the search by tag, this asks for the very same axis object. A null argument matches an
// item that has no axis.
bool TAxisCombinations::IncludesAxis(const TVariationAxis* aAxis) const {
    for (const TAxisItem* item : *this) {
        if (item->axis == aAxis) {
            return true;
        }
    }
    return false;
}

void TAxisCombinations::Assign(const TAxisCombinations& aSource) {
    // Without this check the clearing below would empty the source before it is copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TAxisItem* source : aSource) {
        // Axes are carried over by position, so the copy points into its own axis list: an item on
        // the source's axis 2 ends up on axis 2 of this list. Both lists need the same axis order.
        // An item without an axis gives -1, which raises the index error.
        const int32_t position = source->axis != nullptr ? source->axis->ItemIndex() : -1;
        AddAxisValue(StatAxisAtPosition(fVariationAxes, position), source->value);
    }
}

void TAxisCombinations::ClearSelection() {
    for (TAxisItem* item : *this) {
        item->fSelected = false;
    }
}

void TAxisCombinations::SyncSelection(TIntegerList& aSelection, bool aToList) {
    SyncPanelSelection(
        *this, aSelection, aToList, [](const TAxisItem& a) { return a.fSelected; },
        [](TAxisItem& a, bool v) { a.fSelected = v; });
}

void TAxisCombinations::LoadFromProjectStream(TStream& aStream) {
    Clear();
    // The count is checked before the loop, so a damaged stream fails here and not after a long
    // run of added items.
    const int32_t count = ReadStatCheckedCount(aStream, kStatAxisItemStreamSize, u"STAT axis value items");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t position = StreamReadInteger(aStream);
        const double value = StreamReadDouble(aStream);
        AddAxisValue(StatAxisAtPosition(fVariationAxes, position), value);
    }
}

void TAxisCombinations::SaveToProjectStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TAxisItem* item : *this) {
        // The position is what the loader looks up in its axis list, so it must be current when
        // saving. An item without an axis is written as -1.
        StreamWriteInteger(aStream, item->axis != nullptr ? item->axis->ItemIndex() : -1);
        StreamWriteDouble(aStream, item->value);
    }
}

// Reads the axis records of a format 4 value from font data. Each record names its axis by an
// index into the design axes, whose tag then finds the variation axis. The result is all or
// nothing: one unknown axis empties the list and returns false, since a combination with a part
// left out would describe a different style. A count of 0 gives an empty list and true.
bool TAxisCombinations::LoadFromStream(TStream& aStream, int32_t aCount, const TDesignAxes& aDesignAxes,
                                       TVariationAxes* aVariationAxes) {
    Clear();
    const int32_t count = std::max(aCount, 0);
    const int64_t remaining = aStream.Remaining();
    if (count > remaining / kStatAxisValueRecordSize) {
        throw EReadError(
            Format(u"Failed to read STAT AxisValue format 4: axisCount %d exceeds the %d bytes left",
                   {count, remaining}));
    }
    bool known = true;
    // Every item is read, known or not, so that the stream ends up after the record either way.
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t axisIndex = ReadUInt16BE(aStream);
        // The value is a signed 16.16 number: the bytes 00 01 80 00 read as 98304, and 98304 /
        // 65536 is 1.5. The cast to a signed type is what keeps negative axis values negative.
        const double value = FixedToDouble(static_cast<int32_t>(StreamReadULongBigEndian(aStream)));
        TVariationAxis* axis = nullptr;
        if (axisIndex < aDesignAxes.Count() && aVariationAxes != nullptr) {
            axis = aVariationAxes->FindByTag(aDesignAxes.Items(axisIndex));
        }
        if (axis == nullptr) {
            // Once this is false it stays false, so later items are still read but no longer
            // added.
            known = false;
        } else if (known) {
            AddAxisValue(axis, value);
        }
    }
    // Drops the items that were added before the unknown axis turned up.
    if (!known) {
        Clear();
    }
    return known;
}

// ---------------------------------------------------------------------------------------------------
// TStatAxisValue

TStatAxisValue::TStatAxisValue(TVariationAxes* aVariationAxes) : axisCombinations(aVariationAxes) {}

TStatAxisValue::~TStatAxisValue() = default;

// Packs the two marks into the flag word: 1 for older sibling, 2 for elidable, so a record with
// both gives 3.
uint16_t TStatAxisValue::Flags() const {
    return static_cast<uint16_t>((fOlderSiblingFont ? 1 : 0) | (fElidable ? 2 : 0));
}

// Keeps only the two lowest bits. A value of 6 sets elidable alone and reads back as 2.
void TStatAxisValue::SetFlags(uint16_t aValue) {
    fOlderSiblingFont = (aValue & 1) != 0;
    fElidable = (aValue & 2) != 0;
}

void TStatAxisValue::AddAxisValue(TVariationAxis* aAxis, double aValue) {
    axisCombinations.AddAxisValue(aAxis, aValue);
}

// Copies the record's content but not its name ID, selection mark or index, which belong to its
// place in this list and font. The items are looked up again by axis position, so the axis lists
// must correspond.
void TStatAxisValue::Assign(const TStatAxisValue& aSource) {
    if (&aSource == this) {
        return;
    }
    fOlderSiblingFont = aSource.fOlderSiblingFont;
    fElidable = aSource.fElidable;
    format = aSource.format;
    ValueNames.Assign(aSource.ValueNames);
    rangeMinValue = aSource.rangeMinValue;
    rangeMaxValue = aSource.rangeMaxValue;
    linkedValue = aSource.linkedValue;
    axisCombinations.Assign(aSource.axisCombinations);
}

// Compares the axis's current position in its list, so the answer is only right while the axes
// still have the numbering that the caller's index refers to.
bool TStatAxisValue::ContainsAxis(int32_t aIndex) const {
    for (const TAxisItem* item : axisCombinations) {
        if (item->axis != nullptr && item->axis->ItemIndex() == aIndex) {
            return true;
        }
    }
    return false;
}

bool TStatAxisValue::ContainsAxisMarkedForDeletion() const {
    for (const TAxisItem* item : axisCombinations) {
        if (item->axis != nullptr && item->axis->MarkedForDeletion()) {
            return true;
        }
    }
    return false;
}

std::u16string TStatAxisValue::FormatToString() const {
    switch (format) {
    case 1:
        return u"Value";
    case 2:
        return u"Range";
    case 3:
        return u"Linked";
    case 4:
        return u"Multiple";
    default:
        return u"Unknown";
    }
}

std::u16string TStatAxisValue::FlagsToString() const {
    if (fOlderSiblingFont && fElidable) {
        return u"Older sibling & Elided";
    }
    if (fOlderSiblingFont) {
        return u"Older sibling";
    }
    if (fElidable) {
        return u"Elided";
    }
    return {};
}

// The linked value has a meaning in format 3 only; the other formats show nothing even if the
// field holds a number.
std::u16string TStatAxisValue::LinkedToString() const {
    return format == 3 ? FloatToStrDisplay(linkedValue, true) : std::u16string();
}

std::u16string TStatAxisValue::ValuesToString() const {
    std::u16string text;
    for (const TAxisItem* item : axisCombinations) {
        if (item->axis != nullptr) {
            text += TagToString(item->axis->AxisTag);
        }
        text += u" ";
        text += FloatToStrDisplay(item->value, true);
        text += u" ";
    }
    if (format == 2) {
        text += u"[";
        text += rangeMinValue.ToStringUI();
        text += u" - ";
        text += rangeMaxValue.ToStringUI();
        text += u"]";
    }
    // Each item's text ends in a space, and an item without an axis starts with one, so the ends
    // are trimmed once here.
    return Trim(text);
}

// Tells whether a value on the record's single axis belongs to this record. Records with no item
// or with several are never in range, because one number cannot be matched against a combination.
// Format 4 is refused even with a single item.
bool TStatAxisValue::InRange(double aValue) const {
    if (axisCombinations.Count() != 1) {
        return false;
    }
    switch (format) {
    case 1:
    case 3:
        // The linked value plays no part here: a format 3 record matches at its own value, just as
        // format 1 does.
        return SameValueFine(axisCombinations.Items(0)->value, aValue);
    case 2: {
        // The smallest and largest fixed values stand for a range without a limit on that side, so
        // they must not be compared as ordinary numbers.
        const bool minOpen = FixedRecIsMin(rangeMinValue);
        const bool maxOpen = FixedRecIsMax(rangeMaxValue);
        const double min = FixedRecToDouble(rangeMinValue);
        const double max = FixedRecToDouble(rangeMaxValue);
        if (minOpen) {
            return maxOpen || aValue <= max;
        }
        if (maxOpen) {
            return aValue >= min;
        }
        // Both ends belong to the range, so a value on the border of two adjoining ranges is in
        // range for both.
        return min <= aValue && aValue <= max;
    }
    default:
        return false;
    }
}

// Fits the record to a reduced design space and returns false when nothing of it is left. For a
// range it also narrows the stored ends, and may do so before returning false, so a record that
// fails should be discarded and not used further.
bool TStatAxisValue::SubSet(const TVarCoordinates& aCoordinatesMin, const TVarCoordinates& aCoordinatesMax) {
    if (axisCombinations.Count() == 1) {
        const TAxisItem& item = *axisCombinations.Items(0);
        // An axis that is missing or not used gives no limits to test against, so the record
        // stays. This has to come before the location index is read from the axis.
        if (!StatItemAxisUsed(item)) {
            return true;
        }
        const double lo = aCoordinatesMin.Items(item.axis->LocationIndex());
        const double hi = aCoordinatesMax.Items(item.axis->LocationIndex());
        switch (format) {
        case 1:
        case 3:
            return !StatValueOutside(item.value, lo, hi);
        case 2: {
            // An open lower end stays open; clamping it would turn it into an ordinary number.
            // With limits 400 to 700, a range of 300 to 500 becomes 400 to 500 and is kept.
            if (!FixedRecIsMin(rangeMinValue)) {
                const double min = std::max(FixedRecToDouble(rangeMinValue), lo);
                DoubleToFixedRec(rangeMinValue, min);
                // The lower end was raised to at least the lower limit, so being above the upper
                // limit means that the whole range lies above the new space.
                if (GreaterNotSame(FixedRecToDouble(rangeMinValue), hi)) {
                    return false;
                }
            }
            if (FixedRecIsMax(rangeMaxValue)) {
                return true;
            }
            const double max = std::min(FixedRecToDouble(rangeMaxValue), hi);
            DoubleToFixedRec(rangeMaxValue, max);
            // Catches ranges below the new space. With limits 300 to 700, a range of 100 to 200
            // first gets the lower end 300, keeps the upper end 200, and is dropped because 200 is
            // less than 300.
            return !LessNotSame(FixedRecToDouble(rangeMaxValue), lo);
        }
        default:
            // A single-item format 4 names a style of the whole family: kept as written.
            return true;
        }
    }
    // Only format 4 combines several axes, so records of another format whose item count is not
    // one are kept untested.
    if (format != 4) {
        return true;
    }
    for (const TAxisItem* item : axisCombinations) {
        if (StatItemAxisUsed(*item)) {
            const int32_t index = item->axis->LocationIndex();
            // One used axis outside its limits is enough to drop a combination, since the style
            // can then no longer be reached.
            if (StatValueOutside(item->value, aCoordinatesMin.Items(index), aCoordinatesMax.Items(index))) {
                return false;
            }
        }
    }
    return true;
}

// Takes over a name string if the ID is this record's, storing it under the given language. The
// result tells the caller whether the ID was recognised.
bool TStatAxisValue::ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString) {
    if (aNameID != valueNameID) {
        return false;
    }
    ValueNames.ForceName(aLanguageID, aNameString);
    return true;
}

// Reads the fields in exactly the order the save method writes them. The format and the range ends
// are big-endian, unlike the count that precedes the records.
void TStatAxisValue::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    fOlderSiblingFont = StreamReadBoolean(aStream);
    fElidable = StreamReadBoolean(aStream);
    format = ReadStatUInt16BigEndian(aStream, u"format");
    ValueNames.LoadFromStream(aStream, aVersion < 2);
    rangeMinValue = TFixedRec::FromFixed(ReadStatInt32BigEndian(aStream, u"rangeMinValue"));
    rangeMaxValue = TFixedRec::FromFixed(ReadStatInt32BigEndian(aStream, u"rangeMaxValue"));
    linkedValue = StreamReadDouble(aStream);
    axisCombinations.LoadFromProjectStream(aStream);
}

void TStatAxisValue::SaveToProjectStream(TStream& aStream) const {
    StreamWriteBoolean(aStream, fOlderSiblingFont);
    StreamWriteBoolean(aStream, fElidable);
    WriteUInt16BE(aStream, format);
    ValueNames.SaveToStream(aStream);
    // The range ends are stored as raw fixed numbers, not as doubles, so the values that mark an
    // open end come back unchanged.
    WriteInt32BE(aStream, rangeMinValue.AsFixed());
    WriteInt32BE(aStream, rangeMaxValue.AsFixed());
    StreamWriteDouble(aStream, linkedValue);
    axisCombinations.SaveToProjectStream(aStream);
}

// ---------------------------------------------------------------------------------------------------
// TStatAxisValues

TStatAxisValues::TStatAxisValues(TVariationAxes* aVariationAxes) : fVariationAxes(aVariationAxes) {}

TStatAxisValues::~TStatAxisValues() = default;

TStatAxisValue* TStatAxisValues::AddStatAxisValue() {
    auto value = std::make_unique<TStatAxisValue>(fVariationAxes);
    TStatAxisValue* result = value.get();
    Add(std::move(value));
    return result;
}

TStatAxisValue* TStatAxisValues::InsertStatAxisValue(int32_t aIndex) {
    auto value = std::make_unique<TStatAxisValue>(fVariationAxes);
    TStatAxisValue* result = value.get();
    // The smart pointer lets go only after the insertion has succeeded. If the index is refused
    // with an error, it still owns the record and frees it.
    Insert(aIndex, result);
    value.release();
    return result;
}

void TStatAxisValues::Assign(const TStatAxisValues& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TStatAxisValue* source : aSource) {
        AddStatAxisValue()->Assign(*source);
    }
}

void TStatAxisValues::DeleteVariationAxis(int32_t aIndex) {
    // Runs backwards so that a deletion does not shift the records still to be visited. The axis
    // must still exist with its old index, because each record asks its axes for their position.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->ContainsAxis(aIndex)) {
            Delete(i);
        }
    }
}

// Finds the single-axis record whose value is nearest, or null if the axis has none. With records
// at 400 and 700, asking for 500 compares the distances 100 and 200 and returns the first.
TStatAxisValue* TStatAxisValues::GetBestValue(const TVariationAxis* aAxis, double aValue) const {
    TStatAxisValue* best = nullptr;
    double bestDistance = 0;
    for (TStatAxisValue* record : *this) {
        if (record->axisCombinations.Count() != 1 || record->axisCombinations.Items(0)->axis != aAxis) {
            continue;
        }
        const double distance = std::fabs(record->axisCombinations.Items(0)->value - aValue);
        // The strict comparison keeps the earlier record on a tie: 550 lies 150 away from both 400
        // and 700, and whichever comes first in the list wins.
        if (best == nullptr || distance < bestDistance) {
            best = record;
            bestDistance = distance;
        }
    }
    return best;
}

void TStatAxisValues::SubSet(const TVarCoordinates& aCoordinatesMin, const TVarCoordinates& aCoordinatesMax) {
    // Goes from the end because records that no longer fit are deleted on the way; the ones that
    // stay may have had their ranges narrowed.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (!Items(i)->SubSet(aCoordinatesMin, aCoordinatesMax)) {
            Delete(i);
        }
    }
}

// Feeds the selected records into one combined property per field. With nothing selected the
// properties stay as initialised.
TCombinedAxisValueProperties TStatAxisValues::CalcCombinedProperties() const {
    TCombinedAxisValueProperties result;
    result.Init();
    for (const TStatAxisValue* record : *this) {
        if (!record->fSelected) {
            continue;
        }
        result.fFormat.Add(record->format);
        result.fName.Add(record->ValueNames);
        // A record without items adds nothing to the axis and value properties, so these can have
        // seen fewer records than the others. For a combination only the first item counts.
        if (record->axisCombinations.Count() > 0) {
            const TAxisItem* first = record->axisCombinations.Items(0);
            result.fAxisIndex.Add(first->axis != nullptr ? first->axis->ItemIndex() : -1);
            result.fValueDefault.Add(first->value);
        }
        result.fValueMin.Add(record->rangeMinValue);
        result.fValueMax.Add(record->rangeMaxValue);
        result.fValueLinked.Add(record->linkedValue);
        result.fElidable.Add(record->fElidable);
        result.fOlderSiblingFont.Add(record->fOlderSiblingFont);
    }
    return result;
}

// Makes each record's index equal to its row, which a panel relies on when it maps its selection
// back to records. It needs to be called again after records are inserted, deleted or moved.
void TStatAxisValues::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->fItemIndex = i;
    }
}

void TStatAxisValues::ClearSelection() {
    for (TStatAxisValue* record : *this) {
        record->fSelected = false;
    }
}

void TStatAxisValues::SyncSelection(TIntegerList& aSelection, bool aToList) {
    SyncPanelSelection(
        *this, aSelection, aToList, [](const TStatAxisValue& a) { return a.fSelected; },
        [](TStatAxisValue& a, bool v) { a.fSelected = v; });
}

void TStatAxisValues::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    Clear();
    const int32_t count = ReadStatCheckedCount(aStream, kMinStatRecordStreamSize, u"STAT axis values");
    for (int32_t i = 0; i < count; ++i) {
        AddStatAxisValue()->LoadFromProjectStream(aStream, aVersion);
    }
    RebuildIds();
}

void TStatAxisValues::SaveToProjectStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TStatAxisValue* record : *this) {
        record->SaveToProjectStream(aStream);
    }
}

// Puts back records at their saved positions, without clearing the list. The deleted axes must
// already be back in the axis list, since the items look them up by position.
void TStatAxisValues::LoadFromUndoStreamAxis(TStream& aStream) {
    const int32_t count =
        ReadStatCheckedCount(aStream, 4 + kMinStatRecordStreamSize, u"STAT axis values of the undo stream");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = StreamReadInteger(aStream);
        // Positions were saved in ascending order, so each insertion finds the earlier ones
        // already in place. If B and D were removed from A B C D, the list A C becomes A B C with
        // index 1 and A B C D with index 3. The stream has no version number, so the current
        // layout is assumed.
        InsertStatAxisValue(index)->LoadFromProjectStream(aStream, kStyleAttributesStreamVersion);
    }
}

// Saves the records that are about to go because one of their axes is marked for deletion, each
// preceded by its position. It must run before those records are deleted, while marks and
// positions still hold.
void TStatAxisValues::SaveToUndoStreamAxis(TStream& aStream) const {
    const int64_t countPosition = aStream.Position();
    // A placeholder that holds the count's place, because the number of affected records is known
    // only after the loop.
    StreamWriteInteger(aStream, 0);
    int32_t count = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->ContainsAxisMarkedForDeletion()) {
            StreamWriteInteger(aStream, i);
            Items(i)->SaveToProjectStream(aStream);
            ++count;
        }
    }
    uint8_t countBytes[4];
    StoreLittleEndian(countBytes, count);
    // Overwrites the placeholder with the real count, in the little-endian form that the loader
    // reads.
    WriteBufferAt(aStream, countBytes, 4, countPosition);
}

// ---------------------------------------------------------------------------------------------------
// TStyleAttributes

TStyleAttributes::TStyleAttributes(TVariationAxes* aVariationAxes) : StatAxisValues(aVariationAxes) {}

TStyleAttributes::~TStyleAttributes() = default;

void TStyleAttributes::Assign(const TStyleAttributes& aSource) {
    if (&aSource == this) {
        return;
    }
    StatAxisValues.Assign(aSource.StatAxisValues);
    ElidedFallbackNames.Assign(aSource.ElidedFallbackNames);
}

void TStyleAttributes::Clear() {
    StatAxisValues.Clear();
}

// Enters all names into the name table and keeps the IDs they get. Those IDs are what the record
// and fallback names are later matched by, so they are valid only for the table passed in last.
void TStyleAttributes::AddToName(TNameList& aNameTable) {
    // The fallback name must not be empty, so a default is stored in the object itself and also
    // appears when it is saved later.
    if (ElidedFallbackNames.DefaultName().empty()) {
        ElidedFallbackNames.SetDefaultName(u"Regular");
    }
    ElidedFallbackNameID = aNameTable.ForceNameString(ElidedFallbackNames, TValidNameIds::vniAll);
    for (TStatAxisValue* record : StatAxisValues) {
        record->valueNameID = aNameTable.ForceNameString(record->ValueNames, TValidNameIds::vniAll);
    }
}

bool TStyleAttributes::ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString) {
    bool matched = false;
    if (aNameID == ElidedFallbackNameID) {
        ElidedFallbackNames.ForceName(kDefaultNameLanguage, aNameString);
        matched = true;
    }
    for (TStatAxisValue* record : StatAxisValues) {
        // The record is called before the earlier result is looked at. With the operands swapped,
        // the first match would skip all later records, although several can share one name ID.
        matched = record->ProcessNaming(aLanguageID, aNameID, aNameString) || matched;
    }
    return matched;
}

void TStyleAttributes::LoadFromProjectStream(TStream& aStream) {
    const int32_t version = StreamReadInteger(aStream);
    // Newer streams are refused before anything is read into the object, so the existing data
    // survives that error. Older versions are accepted, and the version is passed on because it
    // affects how names are read.
    if (version > kStyleAttributesStreamVersion) {
        throw EReadError(Format(u"Failed to read STAT axis values: version %d is newer than %d",
                                {version, kStyleAttributesStreamVersion}));
    }
    StatAxisValues.LoadFromProjectStream(aStream, version);
    ElidedFallbackNames.LoadFromStream(aStream, version < 2);
}

void TStyleAttributes::SaveToProjectStream(TStream& aStream) const {
    // The version comes first because the loader needs it to read the names, both inside the
    // records and in the fallback names at the end.
    StreamWriteInteger(aStream, kStyleAttributesStreamVersion);
    StatAxisValues.SaveToProjectStream(aStream);
    ElidedFallbackNames.SaveToStream(aStream);
}

} // namespace qm
