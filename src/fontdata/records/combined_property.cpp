/*
 * Merges the properties of several objects into one record that tells whether they agree and, if
 * so, on what value. Each Add moves a state forward: cpNone with nothing added, cpSingle after one
 * value, cpSame while further values are equal, and cpMultiple from the first difference on, which
 * only Init undoes. Callers run Init, then Add once per object, and then read the state or ask
 * Equals. Simple records share one template for these steps, while compound ones keep a state of
 * their own beside those of their parts, so a difference in one part leaves the others readable.
 */
#include "fontdata/records/combined_property.h"

#include "fontdata/kinds/color_tags.h"
#include "fontdata/names/localized_names.h"
#include "rtl/lists.h"

#include <algorithm>

namespace qm {

namespace {

using CombinedState = TCombinedProperty;

// True while fValue is meaningful: after one value (cpSingle) or several equal ones (cpSame). With
// cpNone and cpMultiple the field holds just a default, which must not be taken for a common
// value.
bool HoldsOneValue(CombinedState state) {
    return state == CombinedState::cpSingle || state == CombinedState::cpSame;
}

// The basic rule shared by the single-value records; same(a, b) decides equality.
template <class Record, class Value, class Same>
void AddToCombinedValue(Record& record, const Value& value, Same same) {
    // Adding 5, 5, 7, 5 to an integer record gives cpSingle with 5, cpSame with 5, cpMultiple with
    // 0, and then no further change.
    switch (record.fCombined) {
    case CombinedState::cpNone:
        record.fCombined = CombinedState::cpSingle;
        record.fValue = value;
        break;
    case CombinedState::cpSingle:
    case CombinedState::cpSame:
        record.fCombined = CombinedState::cpSame;
        if (!same(record.fValue, value)) {
            record.fCombined = CombinedState::cpMultiple;
            // Resetting the value makes any two cpMultiple records equal when compared by state
            // and value, whatever was added to them.
            record.fValue = {};
        }
        break;
    case CombinedState::cpMultiple:
        break;
    }
}

// For doubles this is plain ==, without tolerance; a NaN differs even from itself, so adding it
// twice gives cpMultiple.
template <class A, class B> bool ExactlyEqual(const A& a, const B& b) {
    return a == b;
}

// Adds a value to one axis, where each axis has a combined state of its own. A negative index
// raises before the casts below could turn it into a huge position.
void AddAxisValueAt(TAxesLocation& axes, int32_t index, double value) {
    if (index < 0) {
        RaiseListIndexError(index, static_cast<int64_t>(axes.size()));
    }
    // An object may have more axes than Init was told. With 2 axes and index 4 the list grows to
    // 5, and axes 2 and 3 stay without a value until one is added.
    if (axes.size() < static_cast<size_t>(index) + 1) {
        axes.resize(static_cast<size_t>(index) + 1);
    }
    axes[static_cast<size_t>(index)].Add(value);
}

// A negative axis count is treated as 0, as the cast would otherwise ask for an enormous list.
TAxesLocation AxesLocationOfSize(int32_t usedAxes) {
    return TAxesLocation(static_cast<size_t>(std::max(usedAxes, 0)));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Single values

void TCombinedString::Init() {
    *this = TCombinedString();
}

void TCombinedString::Add(std::u16string_view aValue) {
    AddToCombinedValue(*this, std::u16string(aValue), ExactlyEqual<std::u16string, std::u16string>);
}

// False for cpNone and cpMultiple even when aValue is empty, although fValue is empty then too.
bool TCombinedString::Equals(std::u16string_view aValue) const {
    return HoldsOneValue(fCombined) && fValue == aValue;
}

// Compares the state as well as the text: "A" added once (cpSingle) is not equal to "A" added
// twice (cpSame).
bool TCombinedString::Equals(const TCombinedString& aOther) const {
    return fCombined == aOther.fCombined && fValue == aOther.fValue;
}

// Tells whether writing aValue back would change nothing. Empty text over differing values counts
// as no edit, so the objects keep their own strings; over a common value "A" it is a real change
// and returns false.
bool TCombinedString::IgnoreUpdate(std::u16string_view aValue) const {
    return (fCombined == CombinedState::cpMultiple && aValue.empty()) || Equals(aValue);
}

void TCombinedInteger::Init() {
    *this = TCombinedInteger();
}

void TCombinedInteger::Add(int32_t aValue) {
    AddToCombinedValue(*this, aValue, ExactlyEqual<int32_t, int32_t>);
}

bool TCombinedInteger::Equals(int32_t aValue) const {
    return HoldsOneValue(fCombined) && fValue == aValue;
}

// As for strings, the state must agree too, so one 5 and two 5s are not equal.
bool TCombinedInteger::Equals(const TCombinedInteger& aOther) const {
    return fCombined == aOther.fCombined && fValue == aOther.fValue;
}

void TCombinedDouble::Init() {
    *this = TCombinedDouble();
}

void TCombinedDouble::Add(double aValue) {
    AddToCombinedValue(*this, aValue, ExactlyEqual<double, double>);
}

bool TCombinedDouble::Equals(double aValue) const {
    return HoldsOneValue(fCombined) && SameValueFine(fValue, aValue);
}

void TCombinedBoolean::Init() {
    *this = TCombinedBoolean();
}

void TCombinedBoolean::Add(bool aValue) {
    AddToCombinedValue(*this, aValue, ExactlyEqual<bool, bool>);
}

bool TCombinedBoolean::Equals(bool aValue) const {
    return HoldsOneValue(fCombined) && fValue == aValue;
}

void TCombinedFixed::Init() {
    *this = TCombinedFixed();
}

void TCombinedFixed::Add(const TFixedRec& aValue) {
    AddToCombinedValue(*this, aValue, ExactlyEqual<TFixedRec, TFixedRec>);
}

bool TCombinedFixed::Equals(const TFixedRec& aValue) const {
    return HoldsOneValue(fCombined) && fValue == aValue;
}

// ---------------------------------------------------------------------------------------------------
// Names and tags

void TCombinedName::Init() {
    *this = TCombinedName();
}

// Follows the steps of the shared template, written out because a name list is compared by three
// things: whether it has a default name, the default text, and the localised strings of the lists
// before it.
void TCombinedName::Add(const TSingleNameList& aNames) {
    bool hasDefault = aNames.ContainsDefault();
    std::u16string defaultName = aNames.DefaultName();
    switch (fCombined) {
    case CombinedState::cpNone:
        fCombined = CombinedState::cpSingle;
        // Kept apart from the text, so that a list with an empty default name differs from a list
        // with none.
        fHasDefault = hasDefault;
        fValue = std::move(defaultName);
        break;
    case CombinedState::cpSingle:
    case CombinedState::cpSame:
        fCombined = CombinedState::cpSame;
        // A localised string in an earlier list cannot be shown as one common value.
        if (hasDefault != fHasDefault || defaultName != fValue || fNonDefaultCount > 0) {
            fCombined = CombinedState::cpMultiple;
            fValue.clear();
        }
        break;
    case CombinedState::cpMultiple:
        break;
    }
    // Runs after the comparison, so a list's localised strings do not count against the list
    // itself. A first list with a German name is still cpSingle; the second one then gives
    // cpMultiple, even with the same default.
    fNonDefaultCount = std::max(fNonDefaultCount, aNames.NonDefaultCount());
}

bool TCombinedName::Equals(std::u16string_view aValue) const {
    return HoldsOneValue(fCombined) && fValue == aValue;
}

// The same rule as for TCombinedString: empty text over differing names is no edit.
bool TCombinedName::IgnoreUpdate(std::u16string_view aValue) const {
    return (fCombined == CombinedState::cpMultiple && aValue.empty()) || Equals(aValue);
}

void TCombinedTag::Init() {
    *this = TCombinedTag();
}

// Type, colour and index are compared together, so tags of the same type with different colours
// are already cpMultiple.
void TCombinedTag::Add(const TTagObject& aTag) {
    TTagType type = aTag.TagType();
    uint32_t color = aTag.TagColor();
    int32_t index = aTag.TagIndex();
    switch (fTag) {
    case CombinedState::cpNone:
        fTag = CombinedState::cpSingle;
        fTagType = type;
        fTagColor = color;
        fTagIndex = index;
        break;
    case CombinedState::cpSingle:
    case CombinedState::cpSame:
        fTag = CombinedState::cpSame;
        if (type != fTagType || color != fTagColor || index != fTagIndex) {
            fTag = CombinedState::cpMultiple;
            fTagType = TTagType::ttNone;
        }
        break;
    case CombinedState::cpMultiple:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Compound values

void TCombinedPanose::Init() {
    *this = TCombinedPanose();
}

// Keeps one state for the whole classification and one for each digit. Two fonts that differ in
// weight alone give cpMultiple for the whole and for fWeight, while the other nine digits still
// hold their common value.
void TCombinedPanose::Add(const TPanose& aPanose) {
    // cpSingle is not used for the whole: the first font leads straight to cpSame, the state
    // Equals asks for.
    if (fCombined == CombinedState::cpNone) {
        fCombined = CombinedState::cpSame;
    } else if (fCombined == CombinedState::cpSame && !Equals(aPanose)) {
        fCombined = CombinedState::cpMultiple;
    }
    // The digits are added after the comparison above. Added earlier, they would already include
    // the new font, and a difference would be judged against changed values.
    fFamilyType.Add(aPanose.FamilyType);
    fSerifStyle.Add(aPanose.SerifStyle);
    fWeight.Add(aPanose.Weight);
    fProportion.Add(aPanose.Proportion);
    fContrast.Add(aPanose.Contrast);
    fStrokeVariation.Add(aPanose.StrokeVariation);
    fArmStyle.Add(aPanose.ArmStyle);
    fLetterform.Add(aPanose.Letterform);
    fMidline.Add(aPanose.Midline);
    fXHeight.Add(aPanose.XHeight);
}

// Needs a common value in all ten digits; false before the first Add.
bool TCombinedPanose::Equals(const TPanose& aPanose) const {
    return fCombined == CombinedState::cpSame && fFamilyType.Equals(aPanose.FamilyType) &&
           fSerifStyle.Equals(aPanose.SerifStyle) && fWeight.Equals(aPanose.Weight) &&
           fProportion.Equals(aPanose.Proportion) && fContrast.Equals(aPanose.Contrast) &&
           fStrokeVariation.Equals(aPanose.StrokeVariation) && fArmStyle.Equals(aPanose.ArmStyle) &&
           fLetterform.Equals(aPanose.Letterform) && fMidline.Equals(aPanose.Midline) &&
           fXHeight.Equals(aPanose.XHeight);
}

bool TCombinedPanose::Equals(const TCombinedPanose& aOther) const {
    return fCombined == aOther.fCombined && fFamilyType.Equals(aOther.fFamilyType) &&
           fSerifStyle.Equals(aOther.fSerifStyle) && fWeight.Equals(aOther.fWeight) &&
           fProportion.Equals(aOther.fProportion) && fContrast.Equals(aOther.fContrast) &&
           fStrokeVariation.Equals(aOther.fStrokeVariation) && fArmStyle.Equals(aOther.fArmStyle) &&
           fLetterform.Equals(aOther.fLetterform) && fMidline.Equals(aOther.fMidline) &&
           fXHeight.Equals(aOther.fXHeight);
}

void TCombinedPair::Init() {
    *this = TCombinedPair();
}

// Adding (1, 2) and then (1, 3) makes the pair cpMultiple, yet fMain stays cpSame with 1; just
// fSub becomes cpMultiple.
void TCombinedPair::Add(int32_t aMain, int32_t aSub) {
    if (fCombined == CombinedState::cpNone) {
        fCombined = CombinedState::cpSingle;
    } else if (HoldsOneValue(fCombined)) {
        // Compares with the pairs added so far, so it must come before the halves take the new
        // values.
        fCombined = Equals(aMain, aSub) ? CombinedState::cpSame : CombinedState::cpMultiple;
    }
    // Both halves are updated even when the pair is already cpMultiple, because each may still
    // have a common value.
    fMain.Add(aMain);
    fSub.Add(aSub);
}

bool TCombinedPair::Equals(int32_t aMain, int32_t aSub) const {
    return HoldsOneValue(fCombined) && fMain.Equals(aMain) && fSub.Equals(aSub);
}

bool TCombinedPair::Equals(const TCombinedPair& aOther) const {
    return fCombined == CombinedState::cpSame && fMain.Equals(aOther.fMain) && fSub.Equals(aOther.fSub);
}

void TCombinedPairStringInteger::Init() {
    *this = TCombinedPairStringInteger();
}

// Works like TCombinedPair::Add, with the comparison before the two halves are updated.
void TCombinedPairStringInteger::Add(std::u16string_view aValStr, int32_t aValInt) {
    if (fCombined == CombinedState::cpNone) {
        fCombined = CombinedState::cpSingle;
    } else if (HoldsOneValue(fCombined)) {
        fCombined = Equals(aValStr, aValInt) ? CombinedState::cpSame : CombinedState::cpMultiple;
    }
    fValStr.Add(aValStr);
    fValInt.Add(aValInt);
}

// Looks at the string half alone, so it can be true while the pair as a whole is cpMultiple
// because the integers differ.
bool TCombinedPairStringInteger::Equals(std::u16string_view aValStr) const {
    return fValStr.Equals(aValStr);
}

bool TCombinedPairStringInteger::Equals(std::u16string_view aValStr, int32_t aValInt) const {
    return HoldsOneValue(fCombined) && fValStr.Equals(aValStr) && fValInt.Equals(aValInt);
}

bool TCombinedPairStringInteger::Equals(const TCombinedPairStringInteger& aOther) const {
    return fCombined == aOther.fCombined && fValStr.Equals(aOther.fValStr) && fValInt.Equals(aOther.fValInt);
}

// ---------------------------------------------------------------------------------------------------
// Property sets

void TCombinedGlyphProperties::Init() {
    *this = TCombinedGlyphProperties();
}

// Like the Panose record it goes from cpNone directly to cpSame, so one glyph and several equal
// glyphs cannot be told apart.
void TCombinedGlyphProperties::AddOTType(TGlyphOpenTypeType aType) {
    if (fCombinedOTType == CombinedState::cpNone) {
        fCombinedOTType = CombinedState::cpSame;
        fOTType = aType;
    } else if (fCombinedOTType == CombinedState::cpSame && fOTType != aType) {
        fCombinedOTType = CombinedState::cpMultiple;
        // gotUnassigned may also be a type that was added, so fCombinedOTType has to be read to
        // know whether the glyphs differ.
        fOTType = TGlyphOpenTypeType::gotUnassigned;
    }
}

void TCombinedMasterProperties::Init(int32_t aUsedAxes) {
    *this = TCombinedMasterProperties();
    // Must follow the reset, which replaces the axis list along with everything else.
    fAxesLocation = AxesLocationOfSize(aUsedAxes);
}

// aIndex is the zero-based axis position; one past the size given to Init extends the list.
void TCombinedMasterProperties::AddAxisValue(int32_t aIndex, double aValue) {
    AddAxisValueAt(fAxesLocation, aIndex, aValue);
}

void TCombinedInstanceProperties::Init(int32_t aUsedAxes) {
    *this = TCombinedInstanceProperties();
    // Creates one empty entry per axis, so an axis that never gets a value can still be read as
    // cpNone.
    fAxesLocation = AxesLocationOfSize(aUsedAxes);
}

void TCombinedInstanceProperties::AddAxisValue(int32_t aIndex, double aValue) {
    AddAxisValueAt(fAxesLocation, aIndex, aValue);
}

void TCombinedAxisProperties::Init() {
    *this = TCombinedAxisProperties();
}

void TCombinedAxisValueProperties::Init() {
    *this = TCombinedAxisValueProperties();
}

} // namespace qm
