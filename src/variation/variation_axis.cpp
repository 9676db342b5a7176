/*
 * Converts the values of one axis between the user, design and normalised scales, and reads and
 * writes its value map in the font's avar form and in the project form. The map's (from, to) pairs
 * are user and design values; the design range is the user minimum, default and maximum sent
 * through it. A user value therefore passes through the map before it is normalised, and a
 * normalised value takes the same path backwards. The range has to be set before an avar map is
 * loaded, because the map's normalised pairs are scaled by it. Locations, the lists of tagged axis
 * values, have their own stream form here.
 */
#include "variation/variation_axis.h"

#include "fontdata/names/name_table.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/known_tags.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "foundation/stream_helpers.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/variation_records.h"

#include <cmath>
#include <vector>

namespace qm {

namespace {

// One F2DOT14 step in normalised units: where psPlus and psMinus move a location.
constexpr double kAxisPositionStep = 1.0 / 16384;
// Two outputs of an avar map that are equal would make the map not invertible: the later one is lifted.
constexpr double kAvarRepeatedOutputLift = 0.0002;
// F2DOT14 holds -1, 0 and 1 exactly and its neighbouring values lie about 6e-5 away, so this
// tolerance accepts the anchors themselves and nothing beside them.
constexpr double kAvarAnchorTolerance = 1e-12;

// The bytes of one (from, to) pair in the two stream forms.
constexpr int64_t kAvarPairSize = kAvarAxisValueMapLayout.Size;
// Two doubles of 8 bytes.
constexpr int64_t kProjectMapPairSize = 16;
// Tag, double value, unit byte.
constexpr int64_t kLocationAxisValueSize = 4 + 8 + 1;

// A count read from a stream, checked against the bytes left for count items of itemSize bytes.
void CheckAxisStreamCount(TStream& aStream, int64_t aCount, int64_t aItemSize, const char16_t* aField) {
    // Dividing the bytes left cannot overflow as multiplying the count could: with 40 bytes left
    // and 16-byte items, 2 entries pass and 3 raise. Callers run this before they reserve memory
    // or read items.
    const int64_t remaining = aStream.Remaining();
    if (aCount > remaining / aItemSize) {
        throw EReadError(qm::Format(u"Failed to read %s: %d entries of %d bytes exceed the %d bytes left",
                                    {aField, aCount, aItemSize, remaining}));
    }
}

// v on the -1 ... 0 ... +1 scale of lo, def, hi, not clamped. A side without extent borrows the whole
// range and continues from the far anchor, so values past it still order correctly.
double NormalizeOnAxisRange(double aValue, double aLo, double aDef, double aHi) {
    // A value at the default is 0 even on an axis without any extent, which also keeps the
    // divisions below from dividing by zero. With 100, 400, 900, the value 650 gives 0.5 and 250
    // gives -0.5.
    if ((SameValueCoarse(aLo, aDef) && SameValueCoarse(aDef, aHi)) || SameValueCoarse(aValue, aDef)) {
        return 0;
    }
    if (aValue > aDef) {
        // With lo 100 and def = hi = 400, the value 550 gives 150 / 300 + 1 = 1.5.
        if (SameValueCoarse(aHi, aDef)) {
            return (aValue - aDef) / (aHi - aLo) + 1;
        }
        return (aValue - aDef) / (aHi - aDef);
    }
    // With lo = def = 400 and hi 900, the value 300 gives -100 / 500 - 1 = -1.2.
    if (SameValueCoarse(aDef, aLo)) {
        return (aValue - aDef) / (aHi - aLo) - 1;
    }
    return (aValue - aDef) / (aDef - aLo);
}

// The map lookup of both directions: the key column to the result column, extrapolating the end
// segments.
template <class KeyOf, class ResultOf>
double LookupAxisMap(const TAxisValueMaps& aMaps, double aValue, KeyOf keyOf, ResultOf resultOf) {
    // One pair defines no segment, so with fewer than two the map is the identity.
    const int32_t count = aMaps.Count();
    if (count < 2) {
        return aValue;
    }
    // Finds the upper pair of the segment; the keys must ascend. Values past the last key keep the
    // last segment, and values below the first key get the first, as k starts at 1. With (100,
    // 20), (400, 80), (900, 180), the key 650 gives 80 + 250 / 500 * 100 = 130, the key 1000
    // extrapolates to 200 and the key 0 to 0.
    int32_t i = count - 1;
    for (int32_t k = 1; k < count; ++k) {
        if (aValue <= keyOf(aMaps[k])) {
            i = k;
            break;
        }
    }
    const TAxisValueMap& hi = aMaps[i];
    // A value on a pair returns the stored result, free of interpolation rounding.
    if (SameValueCoarse(keyOf(hi), aValue)) {
        return resultOf(hi);
    }
    const TAxisValueMap& lo = aMaps[i - 1];
    // Two equal keys would divide by zero, so the lower pair's result stands for the whole
    // segment.
    if (SameValueCoarse(keyOf(hi), keyOf(lo))) {
        return resultOf(lo);
    }
    return resultOf(lo) + (aValue - keyOf(lo)) / (keyOf(hi) - keyOf(lo)) * (resultOf(hi) - resultOf(lo));
}

int CompareDoublesBySign(double a, double b) {
    const double d = a - b;
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// The unpadded characters of a tag as text.
std::u16string AxisTagText(const TTag& aTag) {
    std::u16string text;
    for (uint8_t i = 0; i < aTag.Count(); ++i) {
        text.push_back(static_cast<char16_t>(aTag[i]));
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TAxisValueMaps

void TAxisValueMaps::AddMap(double aInput, double aOutput) {
    Add(TAxisValueMap{aInput, aOutput});
}

void TAxisValueMaps::Assign(const TAxisValueMaps& aSource) {
    // Without this test, Clear would empty the source before it is copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TAxisValueMap& m : aSource) {
        Add(m);
    }
}

double TAxisValueMaps::FromTo(double aValue) const {
    return LookupAxisMap(
        *this, aValue, [](const TAxisValueMap& m) { return m.fromCoordinate; },
        [](const TAxisValueMap& m) { return m.toCoordinate; });
}

// The inverse of FromTo. It searches the to column, so the design values must ascend along with
// the user values for the two to undo each other.
double TAxisValueMaps::ToFrom(double aValue) const {
    return LookupAxisMap(
        *this, aValue, [](const TAxisValueMap& m) { return m.toCoordinate; },
        [](const TAxisValueMap& m) { return m.fromCoordinate; });
}

// The lookups need ascending keys. Ties are ordered by the to value, which makes repeated pairs
// neighbours, as RemoveRepeatedPairs expects.
void TAxisValueMaps::FixOrder() {
    Sort([](const TAxisValueMap& a, const TAxisValueMap& b) {
        const int c = CompareDoublesBySign(a.fromCoordinate, b.fromCoordinate);
        return c != 0 ? c : CompareDoublesBySign(a.toCoordinate, b.toCoordinate);
    });
}

void TAxisValueMaps::RemoveRepeatedPairs() {
    // Runs backwards so that a deletion shifts only pairs already visited. Only neighbours are
    // compared, so the list has to be sorted first.
    for (int32_t i = Count() - 1; i >= 1; --i) {
        const TAxisValueMap& m = Items(i);
        const TAxisValueMap& before = Items(i - 1);
        if (SameValueFine(m.fromCoordinate, before.fromCoordinate) &&
            SameValueFine(m.toCoordinate, before.toCoordinate)) {
            Delete(i);
        }
    }
}

// True as soon as one pair changes its value. A straight but scaled map such as (100, 20), (900,
// 180) counts too, since dropping it would change the design values.
bool TAxisValueMaps::NonLinear() const {
    for (const TAxisValueMap& m : *this) {
        if (!SameValueCoarse(m.fromCoordinate, m.toCoordinate)) {
            return true;
        }
    }
    return false;
}

void TAxisValueMaps::Optimize() {
    FixOrder();
    RemoveRepeatedPairs();
    // Pairs that all map a value to itself say the same as an empty list, for which the lookups
    // return the value unchanged.
    if (!NonLinear()) {
        Clear();
    }
}

// Meant for a map read from avar: -1, 0 and 1 take three pairs, so below four there is no inner
// pair left to bend the scale.
void TAxisValueMaps::ClearIfTrivial() {
    if (Count() < 4) {
        Clear();
    }
}

// Pairs are appended to those already in the list and keep their stream order; a count of zero or
// less adds nothing.
void TAxisValueMaps::LoadFromProjectStream(TStream& aStream) {
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    CheckAxisStreamCount(aStream, count, kProjectMapPairSize, u"axis value map count");
    SetCapacity(Count() + count);
    for (int32_t i = 0; i < count; ++i) {
        const double from = StreamReadDouble(aStream);
        const double to = StreamReadDouble(aStream);
        AddMap(from, to);
    }
}

void TAxisValueMaps::SaveToProjectStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TAxisValueMap& m : *this) {
        StreamWriteDouble(aStream, m.fromCoordinate);
        StreamWriteDouble(aStream, m.toCoordinate);
    }
}

// ---------------------------------------------------------------------------------------------------
// TAxisValue, TDSLocation, TDSLocations

TAxisValue::~TAxisValue() = default;

TAxisValue* TDSLocation::AddAxisValue(const TTag& aTag, double aValue, TLocationUnit aUnitType,
                                      TPositionSpecifier aPositionSpecifier) {
    auto value = std::make_unique<TAxisValue>();
    value->Tag = aTag;
    value->Value = aValue;
    value->UnitType = aUnitType;
    value->PositionSpecifier = aPositionSpecifier;
    // The pointer is taken before the move empties value. The list owns the object, so the result
    // is valid only while the entry stays in the list.
    TAxisValue* result = value.get();
    Add(std::move(value));
    return result;
}

TAxisValue* TDSLocation::FindAxis(const TTag& aTag) const {
    for (TAxisValue* value : *this) {
        if (value->Tag == aTag) {
            return value;
        }
    }
    return nullptr;
}

// Replaces the name but appends the values to those already present.
void TDSLocation::LoadFromStream(TStream& aStream) {
    fName = StreamReadUnicodeString(aStream);
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    CheckAxisStreamCount(aStream, count, kLocationAxisValueSize, u"location axis value count");
    for (int32_t i = 0; i < count; ++i) {
        const TTag tag = StreamReadTag(aStream);
        const double value = StreamReadDouble(aStream);
        const uint8_t unit = ReadUInt8(aStream);
        // The byte is checked before the cast, so a unit beyond luNormalized raises instead of
        // becoming an enumerator that no switch handles.
        if (unit > static_cast<uint8_t>(TLocationUnit::luNormalized)) {
            throw EReadError(qm::Format(u"Failed to read location axis value %d: UnitType %d is unknown",
                                        {i, static_cast<int32_t>(unit)}));
        }
        // The stream has no position specifier, so loaded values get psNone.
        AddAxisValue(tag, value, static_cast<TLocationUnit>(unit), TPositionSpecifier::psNone);
    }
}

void TDSLocation::SaveToStream(TStream& aStream) const {
    StreamWriteUnicodeString(aStream, fName);
    StreamWriteInteger(aStream, Count());
    for (const TAxisValue* value : *this) {
        StreamWriteTag(aStream, value->Tag);
        StreamWriteDouble(aStream, value->Value);
        WriteUInt8(aStream, static_cast<uint8_t>(value->UnitType));
    }
}

// Compares names exactly; of two locations with the same name the earlier one is returned.
TDSLocation* TDSLocations::FindByName(std::u16string_view aName) const {
    for (TDSLocation* location : *this) {
        if (location->Name() == aName) {
            return location;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TVariationAxis

TVariationAxis::TVariationAxis() = default;

TVariationAxis::~TVariationAxis() = default;

// Copies the numbering as well, so the copy's indexes describe the source's list until its own
// list is renumbered. A field added to the class has to be added here too.
void TVariationAxis::Assign(const TVariationAxis& aSource) {
    if (&aSource == this) {
        return;
    }
    fItemIndex = aSource.fItemIndex;
    fLocationIndex = aSource.fLocationIndex;
    AxisTag = aSource.AxisTag;
    axisNameID = aSource.axisNameID;
    Names.Assign(aSource.Names);
    axisOrdering = aSource.axisOrdering;
    axisUsed = aSource.axisUsed;
    minValue = aSource.minValue;
    defaultValue = aSource.defaultValue;
    maxValue = aSource.maxValue;
    axisHidden = aSource.axisHidden;
    axisDiscrete = aSource.axisDiscrete;
    AxisValueMaps.Assign(aSource.AxisValueMaps);
}

void TVariationAxis::AddMap(double aInput, double aOutput) {
    AxisValueMaps.AddMap(aInput, aOutput);
}

// Decides whether an avar map is written. The conversions do not ask it: they use the map from two
// pairs on, whether or not one sits at the default.
bool TVariationAxis::HasAxisValueMaps() const {
    return AxisValueMaps.Count() >= 3 && DefaultMapIndex() != -1;
}

// Gives -1 for a map of two pairs or fewer even when one of them lies at the default.
int32_t TVariationAxis::DefaultMapIndex() const {
    if (AxisValueMaps.Count() <= 2) {
        return -1;
    }
    for (int32_t i = 0; i < AxisValueMaps.Count(); ++i) {
        if (SameValueCoarse(AxisValueMaps[i].fromCoordinate, defaultValue)) {
            return i;
        }
    }
    return -1;
}

double TVariationAxis::UserToDesignSpace(double aValue) const {
    return AxisValueMaps.FromTo(aValue);
}

double TVariationAxis::DesignSpaceToUser(double aValue) const {
    return AxisValueMaps.ToFrom(aValue);
}

// The design range is worked out from the user range at each call and not cached, so a change to
// the map or the range takes effect at once.
double TVariationAxis::DesignSpaceMin() const {
    return UserToDesignSpace(minValue);
}

double TVariationAxis::DesignSpaceDef() const {
    return UserToDesignSpace(defaultValue);
}

double TVariationAxis::DesignSpaceMax() const {
    return UserToDesignSpace(maxValue);
}

// With the map (100, 20), (400, 80), (900, 180) and the range 100, 400, 900, the design value 130
// gives (130 - 80) / (180 - 80) = 0.5.
double TVariationAxis::DesignSpaceToNormalized(double aValue) const {
    return NormalizeOnAxisRange(aValue, DesignSpaceMin(), DesignSpaceDef(), DesignSpaceMax());
}

// The inverse of DesignSpaceToNormalized. Without extrapolation the value is first clamped to -1
// ... 1, so the result stays within the design range.
double TVariationAxis::NormalizedToDesignSpace(double aValue, bool aAllowExtrapolation) const {
    const double dmin = DesignSpaceMin();
    const double ddef = DesignSpaceDef();
    const double dmax = DesignSpaceMax();
    double n = aValue;
    if (!aAllowExtrapolation) {
        n = n < -1 ? -1 : (n > 1 ? 1 : n);
    }
    if (SameValueFine(n, 0)) {
        return ddef;
    }
    if (n > 0) {
        // Undoes the borrowed range of NormalizeOnAxisRange: with dmin 100 and ddef = dmax = 400,
        // the value 1.5 gives 400 + 300 * 0.5 = 550.
        if (n > 1 && SameValueFine(dmax, ddef)) {
            return dmax + (dmax - dmin) * (n - 1);
        }
        return ddef + (dmax - ddef) * n;
    }
    // The mirror case: with dmin = ddef = 400 and dmax 900, the value -1.2 gives 400 + 500 * -0.2
    // = 300.
    if (n < -1 && SameValueFine(ddef, dmin)) {
        return dmin + (dmax - dmin) * (n + 1);
    }
    // n is negative here, so this moves down from the default: 400 with a minimum of 100 and n =
    // -0.5 gives 250.
    return ddef + (ddef - dmin) * n;
}

double TVariationAxis::UserToNormalized(double aValue) const {
    return DesignSpaceToNormalized(UserToDesignSpace(aValue));
}

// Clamps, so 1.5 gives the same user value as 1.
double TVariationAxis::NormalizedToUser(double aValue) const {
    return DesignSpaceToUser(NormalizedToDesignSpace(aValue, false));
}

double TVariationAxis::NormalizedToUserRounded(double aValue) const {
    return RoundToAxisPrecision(NormalizedToUser(aValue));
}

// Brings each unit to the normalised scale first, because the step for psPlus and psMinus is
// defined there.
double TVariationAxis::AxisValueToDesignSpace(const TAxisValue& aAxisValue) const {
    double n = aAxisValue.Value;
    switch (aAxisValue.UnitType) {
    case TLocationUnit::luUser:
        n = UserToNormalized(aAxisValue.Value);
        break;
    case TLocationUnit::luDesign:
        n = DesignSpaceToNormalized(aAxisValue.Value);
        break;
    case TLocationUnit::luNormalized:
        break;
    }
    if (aAxisValue.PositionSpecifier == TPositionSpecifier::psPlus) {
        n += kAxisPositionStep;
    } else if (aAxisValue.PositionSpecifier == TPositionSpecifier::psMinus) {
        n -= kAxisPositionStep;
    }
    // Extrapolation keeps a step past the end of the axis, which clamping would undo: psPlus at
    // the maximum of a design range 400 ... 900 with its default at 400 gives about 900.03.
    return NormalizedToDesignSpace(n, true);
}

// An unused axis accepts every value; on a used one both ends belong to the range.
bool TVariationAxis::InRange(double aValue) const {
    return !axisUsed || (minValue <= aValue && aValue <= maxValue);
}

// Bit 0 is the hidden flag of an fvar axis record; axisDiscrete is not reported here.
uint16_t TVariationAxis::Flags() const {
    return axisHidden ? 1 : 0;
}

// Pairs are joined as in "100 20 | 400 80", the form SetMappingsString parses.
std::u16string TVariationAxis::MappingsString() const {
    std::u16string text;
    for (int32_t i = 0; i < AxisValueMaps.Count(); ++i) {
        if (i > 0) {
            text += u" | ";
        }
        text += FloatToStrDisplay(AxisValueMaps[i].fromCoordinate, true);
        text += u' ';
        text += FloatToStrDisplay(AxisValueMaps[i].toCoordinate, true);
    }
    return text;
}

// Parses into a separate list, so malformed text leaves the current map as it was, while empty
// text clears it.
void TVariationAxis::SetMappingsString(std::u16string_view aValue) {
    if (aValue.empty()) {
        AxisValueMaps.Clear();
        return;
    }
    TAxisValueMaps parsed;
    size_t start = 0;
    // The <= lets a trailing bar produce one more, empty item, which has no blank and rejects the
    // whole text. After the last item start is size + 1, which ends the loop.
    while (start <= aValue.size()) {
        size_t bar = aValue.find(u'|', start);
        if (bar == std::u16string_view::npos) {
            bar = aValue.size();
        }
        const std::u16string item = Trim(aValue.substr(start, bar - start));
        // Splits at the first blank; the trims below absorb further blanks between the two
        // numbers.
        const size_t blank = item.find(u' ');
        if (blank == std::u16string::npos) {
            return;
        }
        double input = 0;
        double output = 0;
        if (!TryStrToFloatLocale(Trim(std::u16string_view(item).substr(0, blank)), input) ||
            !TryStrToFloatLocale(Trim(std::u16string_view(item).substr(blank + 1)), output)) {
            return;
        }
        parsed.AddMap(input, output);
        start = bar + 1;
    }
    AxisValueMaps.Assign(parsed);
}

void TVariationAxis::InitByTag(const TTag& aTag) {
    AxisTag = aTag;
    std::u16string name;
    // A tag without a known name serves as its own name.
    if (!TryGetKnownAxisName(aTag, name)) {
        name = AxisTagText(aTag);
    }
    Names.SetDefaultName(name);
}

// Stores the name ID it is given, the same ID that ProcessNaming matches records against.
void TVariationAxis::AddToName(TNameList& aNameTable) {
    axisNameID = aNameTable.ForceNameString(Names, TValidNameIds::vniAll);
}

// Records in several languages share one name ID, so this can take more than one record for the
// axis.
bool TVariationAxis::ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString) {
    if (aNameID != axisNameID) {
        return false;
    }
    Names.ForceName(aLanguageID, aNameString);
    return true;
}

// Turns normalised pairs into axis values, both columns scaled by the user range, so the design
// range comes to coincide with the user range. With 100, 400, 900 the pair (0.5, 0.25) becomes
// (650, 525).
void TVariationAxis::LoadValueMapsFromStream(TStream& aStream) {
    const int32_t count = ReadUInt16BE(aStream);
    CheckAxisStreamCount(aStream, count, kAvarPairSize, u"avar segment map: positionMapCount");
    bool seenMinus = false;
    bool seenZero = false;
    bool seenPlus = false;
    double previousFrom = 0;
    double previousTo = 0;
    for (int32_t i = 0; i < count; ++i) {
        TAvarAxisValueMap map;
        kAvarAxisValueMapLayout.ReadWhole(aStream, map);
        const double from = F2Dot14ToDouble(map.fromCoordinate);
        const double to = F2Dot14ToDouble(map.toCoordinate);
        // The first pair has to be (-1, -1), the last (1, 1), and one in between (0, 0). The flags
        // record which were met; if one is missing, the whole map is dropped at the end.
        const double anchor = i == 0 ? -1.0 : (i == count - 1 ? 1.0 : 0.0);
        if (std::fabs(from - anchor) <= kAvarAnchorTolerance &&
            std::fabs(to - anchor) <= kAvarAnchorTolerance) {
            (anchor < 0 ? seenMinus : (anchor > 0 ? seenPlus : seenZero)) = true;
        }
        const double input = NormalizedToAxisValue(from);
        double output = NormalizedToAxisValue(to);
        bool skipped = false;
        if (i > 0) {
            // Drops a pair whose input does not rise or whose output falls against the pair before
            // it in the stream, since the lookups need ascending columns.
            skipped = previousFrom >= from || previousTo > to;
            if (previousTo == to) {
                // The lift is in axis units: outputs of 0.25 and 0.25 on the range above become
                // 525 and 525.0002, so ToFrom can tell the two apart.
                output += kAvarRepeatedOutputLift;
            }
        }
        if (!skipped) {
            AddMap(input, output);
        }
        previousFrom = from;
        previousTo = to;
    }
    if (seenMinus && seenZero && seenPlus) {
        AxisValueMaps.ClearIfTrivial();
    } else {
        AxisValueMaps.Clear();
    }
}

void TVariationAxis::SaveValueMapsToStream(TStream& aStream) const {
    // A count of zero stands for no map. Past this test there is a pair at the default, so
    // defaultIndex is valid.
    if (!HasAxisValueMaps()) {
        WriteUInt16BE(aStream, 0);
        return;
    }
    // The count is filled in afterwards, as it can differ from the list's: three pairs with the
    // default at index 0 are written as four, since both end anchors are added.
    const int64_t countPosition = aStream.Position();
    WriteUInt16BE(aStream, 0);
    const int32_t defaultIndex = DefaultMapIndex();
    const int32_t lastIndex = AxisValueMaps.Count() - 1;
    uint16_t written = 0;
    auto writePair = [&](double from, double to) {
        kAvarAxisValueMapLayout.Write(aStream, {DoubleToF2Dot14(from), DoubleToF2Dot14(to)});
        ++written;
    };
    writePair(-1, -1);
    // An inner pair is written where the font must agree with this axis: its user value on the fvar
    // scale, its design value on the design scale. Normalising against the end pairs instead would
    // disagree with the axis whenever the map does not start or end at the range.
    for (int32_t i = 0; i <= lastIndex; ++i) {
        const TAxisValueMap& m = AxisValueMaps[i];
        if (i == defaultIndex) {
            // Written as an exact (0, 0), without rounding, because the loader looks for this
            // anchor.
            writePair(0, 0);
        } else if (i > 0 && i < lastIndex) {
            // On a user and design range of 100, 400, 900 the pair (650, 525) gives back 0.5 and
            // 0.25.
            writePair(NormalizeOnAxisRange(m.fromCoordinate, minValue, defaultValue, maxValue),
                      DesignSpaceToNormalized(m.toCoordinate));
        }
    }
    writePair(1, 1);
    uint8_t countBytes[2];
    StoreBigEndian(countBytes, written);
    WriteBufferAt(aStream, countBytes, 2, countPosition);
    // Filling in the count went back in the stream; later writes must continue after the pairs.
    aStream.Seek(0, TSeekOrigin::soEnd);
}

// Reads the fields in the order SaveToProjectStream writes them; the two must change together.
void TVariationAxis::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    AxisTag = StreamReadTag(aStream);
    Names.LoadFromStream(aStream, aVersion < 2);
    axisOrdering = static_cast<uint16_t>(StreamReadInteger(aStream));
    axisUsed = StreamReadBoolean(aStream);
    minValue = StreamReadDouble(aStream);
    defaultValue = StreamReadDouble(aStream);
    maxValue = StreamReadDouble(aStream);
    axisHidden = StreamReadBoolean(aStream);
    // Earlier versions have no byte for this, so reading one would shift everything after it;
    // axisDiscrete then keeps its current value.
    if (aVersion >= 3) {
        axisDiscrete = StreamReadBoolean(aStream);
    }
    AxisValueMaps.LoadFromProjectStream(aStream);
}

void TVariationAxis::SaveToProjectStream(TStream& aStream) const {
    StreamWriteTag(aStream, AxisTag);
    Names.SaveToStream(aStream);
    StreamWriteInteger(aStream, axisOrdering);
    StreamWriteBoolean(aStream, axisUsed);
    StreamWriteDouble(aStream, minValue);
    StreamWriteDouble(aStream, defaultValue);
    StreamWriteDouble(aStream, maxValue);
    StreamWriteBoolean(aStream, axisHidden);
    StreamWriteBoolean(aStream, axisDiscrete);
    AxisValueMaps.SaveToProjectStream(aStream);
}

// Cuts the map to a narrower range; the axis's own minimum, default and maximum are left to the
// caller. It expects ascending pairs and aMin <= aDef <= aMax, and returns False, changing
// nothing, when the range is a single point.
bool TVariationAxis::SubSet(double aMin, double aDef, double aMax) {
    if (SameValueCoarse(aMin, aDef) && SameValueCoarse(aDef, aMax)) {
        return false;
    }
    if (AxisValueMaps.IsEmpty()) {
        return true;
    }
    // Built separately because the new end and default pairs are looked up in the old map. For
    // 300, 500, 700, the map (100, 20), (400, 80), (600, 100), (900, 180) becomes (300, 60), (400,
    // 80), (500, 90), (600, 100), (700, 126.67).
    TAxisValueMaps subset;
    subset.AddMap(aMin, AxisValueMaps.FromTo(aMin));
    bool passedDefault = false;
    bool pastMaximum = false;
    for (const TAxisValueMap& m : AxisValueMaps) {
        // A pair at aMin is skipped too, as the lookup above has already added it.
        if (pastMaximum || LessOrSame(m.fromCoordinate, aMin)) {
            continue;
        }
        if (!passedDefault && GreaterOrSame(m.fromCoordinate, aDef)) {
            passedDefault = true;
            // Adds a pair for the new default just before the first old pair beyond it; an old
            // pair exactly at the default is kept instead.
            if (GreaterNotSame(m.fromCoordinate, aDef)) {
                subset.AddMap(aDef, AxisValueMaps.FromTo(aDef));
            }
        }
        // A pair at aMax is left out because the closing pair is added after the loop.
        if (passedDefault && GreaterOrSame(m.fromCoordinate, aMax)) {
            pastMaximum = true;
            continue;
        }
        subset.Add(m);
    }
    // False when the old map ends below the new default; the map is then cleared and user and
    // design values become equal.
    if (passedDefault) {
        subset.AddMap(aMax, AxisValueMaps.FromTo(aMax));
        AxisValueMaps.Assign(subset);
    } else {
        AxisValueMaps.Clear();
    }
    return true;
}

// Scales linearly on the user range and bypasses the map, which is still being filled when the
// avar loader calls this.
double TVariationAxis::NormalizedToAxisValue(double aValue) const {
    double value;
    if (SameValueCoarse(aValue, 0)) {
        value = defaultValue;
    } else if (aValue < 0) {
        value = defaultValue + (defaultValue - minValue) * aValue;
    } else {
        value = defaultValue + (maxValue - defaultValue) * aValue;
    }
    return RoundToAxisPrecision(value);
}

double TVariationAxis::RoundToAxisPrecision(double aValue) const {
    // Half an F2DOT14 step of the side the value lies on: a value rounded within it normalises back to
    // the same F2DOT14 value, so maps and conditions read from a font are written back unchanged.
    const double step = (aValue < defaultValue ? defaultValue - minValue : maxValue - defaultValue) / 32768;
    // Takes the fewest decimals that stay within the step, up to six. On 100, 400, 900 the step
    // above the default is about 0.0153: 650.01 becomes 650, while 650.02 is too far from 650 and
    // 650.0 and stays 650.02. On a side without extent the step is 0, the test never holds and six
    // decimals are kept.
    double k = 1;
    for (int decimals = 0; decimals < 6; ++decimals, k *= 10) {
        if (std::fabs(RoundHalfEvenToDouble(k * aValue) - k * aValue) < k * step) {
            break;
        }
    }
    return RoundHalfEvenToDouble(k * aValue) / k;
}

} // namespace qm
