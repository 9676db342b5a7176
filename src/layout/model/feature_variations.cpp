/*
 * Models the FeatureVariations table: an ordered list of records, each pairing a box of axis
 * conditions with the feature substitutions that hold inside it. A lookup walks the records in
 * order, turns each condition into normalised ends and stops at the first record that covers the
 * layer's location and carries the wanted lookup type, so list order is priority. Conditions store
 * user units, and ends that came from a font can also be kept in normalised form until the axis or
 * that end changes. Streams refer to axes and features by number, so the font's axis list and the
 * feature set's features have to be in place before conditions and substitutions are loaded or
 * copied across sets.
 */
#include "layout/model/feature_variations.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "foundation/stream_helpers.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <algorithm>

namespace qm {

namespace {

// Stream sizes of one entry, for checking a count against the bytes left before reading.
constexpr int64_t kProjectConditionEntrySize = 4 + 8 + 8;
// Position in the condition list, axis index, minimum and maximum, 24 bytes in all. It has to
// follow the fields SaveToUndoStreamAxis writes for one condition, or the check of the count
// accepts or refuses the wrong streams.
constexpr int64_t kUndoConditionEntrySize = 4 + 4 + 8 + 8;
// The list positions of the From and To features, in that order.
constexpr int64_t kProjectSubstitutionEntrySize = 4 + 4;
// A variation is at least its two counts.
constexpr int64_t kProjectVariationMinimumSize = 4 + 4;

// The feature set's own feature list, in which substitutions resolve their positions.
TOpenTypeFeatureList& FeatureListOfVariationSet(TOpenTypeFeatureSet* aFeatureSet) {
    // A null set and a set without features end in the same error. The dereference at the end
    // relies on RaiseError not returning.
    TOpenTypeFeatureList* features = aFeatureSet != nullptr ? aFeatureSet->Features() : nullptr;
    if (features == nullptr) {
        TVarFeatureSubstitution::StaticClass().RaiseError(
            u"Feature substitutions need the feature set's features");
    }
    return *features;
}

// Two null features count as the same; a null and a real feature never do.
bool SameOrMatchingFeatures(const TOpenTypeFeature* a, const TOpenTypeFeature* b) {
    return a == b || (a != nullptr && b != nullptr && a->Matches(b));
}

// A missing feature has no lookups of any type, so callers may pass either side of a substitution
// unchecked.
bool FeatureHasLookupsOf(const TOpenTypeFeature* aFeature, TLookupType aLookupType) {
    return aFeature != nullptr && aFeature->Lookups()->ContainsLookupType(aLookupType);
}

bool FeatureHasNoLookups(const TOpenTypeFeature* aFeature) {
    return aFeature == nullptr || aFeature->Empty();
}

// Two axes give the same user-to-normalised conversion, so normalised ends kept for one hold for the
// other.
bool AxesConvertAlike(const TVariationAxis* a, const TVariationAxis* b) {
    // Identity is tested before null, so two null axes convert alike while one null axis and a
    // real one do not.
    if (a == b) {
        return true;
    }
    // The limits are compared exactly, without a tolerance: kept normalised ends may only move to
    // an axis whose conversion gives the very same numbers.
    if (a == nullptr || b == nullptr || a->minValue != b->minValue || a->defaultValue != b->defaultValue ||
        a->maxValue != b->maxValue || a->AxisValueMaps.Count() != b->AxisValueMaps.Count()) {
        return false;
    }
    // The maps are compared position by position; the counts were found equal above, so the index
    // is valid in both axes.
    for (int32_t i = 0; i < a->AxisValueMaps.Count(); ++i) {
        if (!(a->AxisValueMaps.Maps(i) == b->AxisValueMaps.Maps(i))) {
            return false;
        }
    }
    return true;
}

// A copy of aSource's range on aAxis, keeping the normalised ends aSource holds from a font when aAxis
// converts as aSource's axis does.
void AddConditionCopy(TVarConditions& aConditions, const TVarCondition& aSource, TVariationAxis* aAxis) {
    // The user range goes in first, because SetMin and SetMax drop a kept end whenever they change
    // the value.
    TVarCondition* condition = aConditions.AddConditionUser(aAxis, aSource.Min(), aSource.Max());
    // One kept end is enough to fix both in the copy. The other is then the value converted from
    // the source's user end, which is what the copy would compute itself, since the axes convert
    // alike.
    if ((aSource.HasKeptNormalizedMin() || aSource.HasKeptNormalizedMax()) &&
        AxesConvertAlike(aSource.Axis(), aAxis)) {
        condition->KeepNormalizedRange(aSource.NormalizedMinValue(), aSource.NormalizedMaxValue());
    }
}

// The axis list conditions resolve their axis indexes in: the font's.
TVariationAxes& VariationAxesOfConditionSet(TOpenTypeFeatureSet* aFeatureSet) {
    TFontContainer* font = aFeatureSet != nullptr ? aFeatureSet->FontContainer() : nullptr;
    TVariationAxes* axes = font != nullptr ? font->VariationAxes() : nullptr;
    if (axes == nullptr) {
        TVarCondition::StaticClass().RaiseError(u"Variation conditions need the font's axis list");
    }
    return *axes;
}

// Returns its argument so that the check can stand inside an expression, as in
// RequireConditionAxis(axis)->ItemIndex().
TVariationAxis* RequireConditionAxis(TVariationAxis* aAxis) {
    if (aAxis == nullptr) {
        TVarCondition::StaticClass().RaiseError(u"A variation condition needs an axis");
    }
    return aAxis;
}

// A count read from a stream: below 0 is an error like one beyond the bytes left.
int32_t ReadCheckedVariationCount(TStream& aStream, int64_t aEntrySize, std::u16string_view aField) {
    // The product is formed in 64 bits: a count of 100,000,000 undo entries of 24 bytes needs
    // 2,400,000,000 bytes, which would overflow an int32_t and could slip past the check of the
    // remaining bytes.
    const int32_t count = StreamReadInteger(aStream);
    if (count < 0) {
        TVarCondition::StaticClass().RaiseError(u"Negative %s (%d)", {aField, count});
    }
    RequireRemainingDetailed(aStream, int64_t{count} * aEntrySize, aField);
    return count;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TVarCondition

TVarCondition::TVarCondition(TOpenTypeFeatureSet* aFeatureSet) : TAbstractFeatureSetObject(aFeatureSet) {}

TVarCondition::~TVarCondition() = default;

// Kept normalised ends belong to the conversion of the axis they were read with, so moving to
// another axis drops both. Setting the same axis again keeps them.
void TVarCondition::SetAxis(TVariationAxis* aValue) {
    if (aValue != fAxis) {
        fKeptNormalizedMin.reset();
        fKeptNormalizedMax.reset();
    }
    fAxis = aValue;
}

// Only a real change drops the kept end, and only the one on this side. SubSet relies on this: it
// sets both ends each time, and an end that was not clipped keeps its exact normalised value.
void TVarCondition::SetMin(double aValue) {
    if (aValue != fMin) {
        fKeptNormalizedMin.reset();
    }
    fMin = aValue;
}

void TVarCondition::SetMax(double aValue) {
    if (aValue != fMax) {
        fKeptNormalizedMax.reset();
    }
    fMax = aValue;
}

// The kept value wins over converting fMin, because fMin may have been rounded and would not
// convert back to the same number. An axis is needed only when nothing is kept.
double TVarCondition::NormalizedMinValue() const {
    if (fKeptNormalizedMin) {
        return *fKeptNormalizedMin;
    }
    return RequireConditionAxis(fAxis)->UserToNormalized(fMin);
}

double TVarCondition::NormalizedMaxValue() const {
    if (fKeptNormalizedMax) {
        return *fKeptNormalizedMax;
    }
    return RequireConditionAxis(fAxis)->UserToNormalized(fMax);
}

// Leaves the user range alone and does not check that the two agree. Call it after SetAxis, SetMin
// and SetMax, since each of them can discard what is stored here.
void TVarCondition::KeepNormalizedRange(double aMin, double aMax) {
    fKeptNormalizedMin = aMin;
    fKeptNormalizedMax = aMax;
}

// Compares the axis by identity and the user range within a tolerance; kept normalised ends play
// no part. Conditions on the corresponding axes of two fonts therefore do not match.
bool TVarCondition::Matches(const TVarCondition* aCondition) const {
    return aCondition != nullptr && aCondition->fAxis == fAxis && SameValueFine(fMin, aCondition->fMin) &&
           SameValueFine(fMax, aCondition->fMax);
}

// The coordinate is normalised, not in user units, and both ends belong to the range. Conditions
// 400 to 600 and 600 to 900 thus both hold at the location of 600, and the order of the records
// decides which one applies.
bool TVarCondition::MatchesT(double aCoordinate) const {
    return GreaterOrEqualF2Dot14(aCoordinate, NormalizedMinValue()) &&
           LessOrEqualF2Dot14(aCoordinate, NormalizedMaxValue());
}

// Looks at the user ranges alone; whether both conditions lie on one axis is for the caller to
// know. Touching ranges do not overlap: 400 to 600 against 600 to 900 gives false, 400 to 601
// against 600 to 900 gives true.
bool TVarCondition::Overlaps(const TVarCondition* aCondition) const {
    if (aCondition == nullptr) {
        return false;
    }
    return !(LessOrSame(fMax, aCondition->fMin) || LessOrSame(aCondition->fMax, fMin));
}

// ---------------------------------------------------------------------------------------------------
// TVarConditions

TVarConditions::TVarConditions(TOpenTypeFeatureSet* aFeatureSet)
    : TFeatureSetObjectList<TVarCondition>(aFeatureSet, true) {}

TVarConditions::~TVarConditions() = default;

// The axis is checked before anything is added, so a null axis raises the error and leaves the
// list as it was. The list owns the condition; the returned pointer is for adjusting it and dies
// with the entry.
TVarCondition* TVarConditions::AddConditionUser(TVariationAxis* aAxis, double aMin, double aMax) {
    auto condition = std::make_unique<TVarCondition>(FeatureSet());
    condition->SetAxis(RequireConditionAxis(aAxis));
    condition->SetMin(aMin);
    condition->SetMax(aMax);
    TVarCondition* result = condition.get();
    Add(std::move(condition));
    return result;
}

void TVarConditions::Assign(const TVarConditions& aSource) {
    // Without this test Clear would destroy the conditions about to be copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TVarCondition* source : aSource) {
        // The copies point at the source's own axes, so this suits two lists of the same font.
        // Copying to another font goes through TOpenTypeFeatureVariationList::Assign, which looks
        // up the corresponding axes.
        AddConditionCopy(*this, *source, source->Axis());
    }
}

// With several conditions on one axis the first in list order is returned, which need not carry
// the whole restriction: a location has to satisfy each of them.
TVarCondition* TVarConditions::FindByAxis(const TVariationAxis* aAxis) const {
    for (TVarCondition* condition : *this) {
        if (condition->Axis() == aAxis) {
            return condition;
        }
    }
    return nullptr;
}

// Pairs the conditions by position, so the same conditions in another order do not match: weight
// then width differs from width then weight. Two empty lists match.
bool TVarConditions::Matches(const TVarConditions* aConditions) const {
    if (aConditions == nullptr || aConditions->Count() != Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (!Items(i)->Matches(aConditions->Items(i))) {
            return false;
        }
    }
    return true;
}

// The axis is recognised by its current ItemIndex, so this has to run while the axis still exists
// and holds that index. Going backwards keeps the positions still to be visited valid after a
// Delete.
void TVarConditions::DeleteVariationAxis(int32_t aAxisIndex) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TVariationAxis* axis = Items(i)->Axis();
        if (axis != nullptr && axis->ItemIndex() == aAxisIndex) {
            Delete(i);
        }
    }
}

std::u16string TVarConditions::GetDisplayName() const {
    std::u16string text;
    for (const TVarCondition* condition : *this) {
        const std::u16string tag =
            condition->Axis() != nullptr ? TagToString(condition->Axis()->AxisTag) : std::u16string();
        text += Format(u" (%s: %s to %s)", {tag, FloatToStrDisplay(condition->Min(), true),
                                            FloatToStrDisplay(condition->Max(), true)});
    }
    // Each condition puts a space before its parenthesis; trimming removes the one at the start. A
    // list without conditions gives an empty text.
    return Trim(text);
}

// Cuts the conditions down to the part of the design space that is kept, after converting the
// given limits to user units. With limits 400 to 600, a condition 300 to 700 becomes 400 to 600,
// while 700 to 900 makes the result false. On false, conditions visited earlier may already be
// narrowed, so the list is no longer usable as it was; the variation list deletes such a record.
bool TVarConditions::SubSet(const TVarCoordinates& aMinCoordinates, const TVarCoordinates& aMaxCoordinates) {
    for (TVarCondition* condition : *this) {
        const TVariationAxis* axis = RequireConditionAxis(condition->Axis());
        const int32_t location = axis->LocationIndex();
        // An axis without a place in the coordinates (unused) is not restricted by them.
        if (!aMinCoordinates.ValidIndex(location) || !aMaxCoordinates.ValidIndex(location)) {
            continue;
        }
        const double low = axis->DesignSpaceToUser(aMinCoordinates.Items(location));
        const double high = axis->DesignSpaceToUser(aMaxCoordinates.Items(location));
        // Only a range strictly outside fails. A range that touches the limit survives as a single
        // point: 600 to 900 within 400 to 600 becomes 600 to 600.
        if (LessNotSame(condition->Max(), low) || GreaterNotSame(condition->Min(), high)) {
            return false;
        }
        condition->SetMax(std::min(condition->Max(), high));
        condition->SetMin(std::max(condition->Min(), low));
    }
    return true;
}

// Writes just the conditions whose axis is marked for deletion, each with its place in the list,
// so it has to run after the marking and before DeleteVariationAxis removes them.
void TVarConditions::SaveToUndoStreamAxis(TStream& aStream) const {
    const int64_t countPosition = aStream.Position();
    // The number of entries is not known yet; this zero holds its place and is overwritten once
    // the loop has counted them.
    StreamWriteInteger(aStream, 0);
    int32_t count = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const TVarCondition* condition = Items(i);
        const TVariationAxis* axis = condition->Axis();
        if (axis == nullptr || !axis->MarkedForDeletion()) {
            continue;
        }
        StreamWriteInteger(aStream, i);
        StreamWriteInteger(aStream, axis->ItemIndex());
        StreamWriteDouble(aStream, condition->Min());
        StreamWriteDouble(aStream, condition->Max());
        ++count;
    }
    aStream.Seek(countPosition, TSeekOrigin::soBeginning);
    StreamWriteInteger(aStream, count);
    // Back to the end, so that the next variation's block follows the entries instead of
    // overwriting them.
    aStream.Seek(0, TSeekOrigin::soEnd);
}

// Puts back what SaveToUndoStreamAxis recorded; the deleted axes must be in the font's list again
// at their old indexes. The entries are in ascending position, so each insertion finds the earlier
// ones already back: from A, B, C with A and C deleted, B remains, A goes in at 0 and C at 2.
void TVarConditions::LoadFromUndoStreamAxis(TStream& aStream) {
    const int32_t count =
        ReadCheckedVariationCount(aStream, kUndoConditionEntrySize, u"condition undo count");
    TVariationAxes& axes = VariationAxesOfConditionSet(FeatureSet());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t position = StreamReadInteger(aStream);
        const int32_t axisIndex = StreamReadInteger(aStream);
        const double minValue = StreamReadDouble(aStream);
        const double maxValue = StreamReadDouble(aStream);
        TVariationAxis* axis = axes.Items(axisIndex);
        // Count() itself is a valid position, meaning insertion at the end; the limit in the error
        // is therefore one more than the count.
        if (position < 0 || position > Count()) {
            RaiseListIndexError(position, Count() + 1);
        }
        auto condition = std::make_unique<TVarCondition>(FeatureSet());
        condition->SetAxis(axis);
        condition->SetMin(minValue);
        condition->SetMax(maxValue);
        Insert(position, condition.release());
    }
}

void TVarConditions::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    (void)aVersion;
    const int32_t count = ReadCheckedVariationCount(aStream, kProjectConditionEntrySize, u"condition count");
    // Returning here lets a record without conditions load even when the font has no axis list,
    // which the next step would refuse.
    if (count == 0) {
        return;
    }
    TVariationAxes& axes = VariationAxesOfConditionSet(FeatureSet());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t axisIndex = StreamReadInteger(aStream);
        const double minValue = StreamReadDouble(aStream);
        const double maxValue = StreamReadDouble(aStream);
        AddConditionUser(axes.Items(axisIndex), minValue, maxValue);
    }
}

void TVarConditions::SaveToProjectStream(TStream& aStream) {
    StreamWriteInteger(aStream, Count());
    for (const TVarCondition* condition : *this) {
        // The axis is stored as its index in the font's axis list, the same index
        // LoadFromProjectStream resolves. The kept normalised ends are not part of the format.
        StreamWriteInteger(aStream, RequireConditionAxis(condition->Axis())->ItemIndex());
        StreamWriteDouble(aStream, condition->Min());
        StreamWriteDouble(aStream, condition->Max());
    }
}

// ---------------------------------------------------------------------------------------------------
// TVarFeatureSubstitution

TVarFeatureSubstitution::TVarFeatureSubstitution(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet) {}

TVarFeatureSubstitution::~TVarFeatureSubstitution() = default;

// The features may be different objects as long as they match in content, so substitutions of two
// feature sets can be compared. Null matches only null.
bool TVarFeatureSubstitution::Matches(const TVarFeatureSubstitution* aSubstitution) const {
    return aSubstitution != nullptr && SameOrMatchingFeatures(fFeatureFrom, aSubstitution->fFeatureFrom) &&
           SameOrMatchingFeatures(fFeatureTo, aSubstitution->fFeatureTo);
}

// ---------------------------------------------------------------------------------------------------
// TVarFeatureSubstitutions

TVarFeatureSubstitutions::TVarFeatureSubstitutions(TOpenTypeFeatureSet* aFeatureSet)
    : TFeatureSetObjectList<TVarFeatureSubstitution>(aFeatureSet, true) {}

TVarFeatureSubstitutions::~TVarFeatureSubstitutions() = default;

TVarFeatureSubstitution* TVarFeatureSubstitutions::AddSubstitution(TOpenTypeFeature* aFrom,
                                                                   TOpenTypeFeature* aTo) {
    auto substitution = std::make_unique<TVarFeatureSubstitution>(FeatureSet());
    substitution->SetFeatureFrom(aFrom);
    substitution->SetFeatureTo(aTo);
    TVarFeatureSubstitution* result = substitution.get();
    Add(std::move(substitution));
    return result;
}

bool TVarFeatureSubstitutions::Matches(const TVarFeatureSubstitutions* aSubstitutions) const {
    if (aSubstitutions == nullptr || aSubstitutions->Count() != Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (!Items(i)->Matches(aSubstitutions->Items(i))) {
            return false;
        }
    }
    return true;
}

// A lookup of the type on either side counts. A substitution whose alternate lacks such lookups
// still matters when the From feature has them, because it takes them away inside the box.
bool TVarFeatureSubstitutions::ContainsLookupType(TLookupType aLookupType) const {
    return std::any_of(begin(), end(), [aLookupType](const TVarFeatureSubstitution* substitution) {
        return FeatureHasLookupsOf(substitution->FeatureFrom(), aLookupType) ||
               FeatureHasLookupsOf(substitution->FeatureTo(), aLookupType);
    });
}

// Both sides must be without lookups for a substitution to go. One with an empty alternate for a
// filled feature stays, as it switches that feature's lookups off in its box.
void TVarFeatureSubstitutions::CleanUp() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TVarFeatureSubstitution* substitution = Items(i);
        if (FeatureHasNoLookups(substitution->FeatureFrom()) &&
            FeatureHasNoLookups(substitution->FeatureTo())) {
            Delete(i);
        }
    }
}

// The condition CleanUp applies to one substitution, asked of the whole list without changing it;
// an empty list is useless too.
bool TVarFeatureSubstitutions::Useless() const {
    return std::all_of(begin(), end(), [](const TVarFeatureSubstitution* substitution) {
        return FeatureHasNoLookups(substitution->FeatureFrom()) &&
               FeatureHasNoLookups(substitution->FeatureTo());
    });
}

void TVarFeatureSubstitutions::SortAndRemoveDupes() {
    // The sort reads Id234, so the numbers are brought up to date with the feature list first.
    FeatureListOfVariationSet(FeatureSet()).RebuildIds();
    auto fromId = [](const TVarFeatureSubstitution* substitution) {
        return substitution->FeatureFrom() != nullptr ? substitution->FeatureFrom()->Id234() : -1;
    };
    // Stable, so that the substitution kept for a From feature is the first one and every save writes
    // the same table.
    StableSort([&fromId](TVarFeatureSubstitution* const& a, TVarFeatureSubstitution* const& b) {
        const int32_t idA = fromId(a);
        const int32_t idB = fromId(b);
        return idA < idB ? -1 : (idA > idB ? 1 : 0);
    });
    // Sorting has put equal From features next to each other, so comparing neighbours finds every
    // duplicate, and deleting the later one keeps the first. From ids 3, 1, 3 become 1, 3, 3 and
    // then 1, 3, with the alternate of the original first entry.
    for (int32_t i = Count() - 1; i >= 1; --i) {
        if (Items(i)->FeatureFrom() == Items(i - 1)->FeatureFrom()) {
            Delete(i);
        }
    }
}

void TVarFeatureSubstitutions::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    (void)aVersion;
    const int32_t count =
        ReadCheckedVariationCount(aStream, kProjectSubstitutionEntrySize, u"feature substitution count");
    if (count == 0) {
        return;
    }
    // Substitutions are stored as positions in the feature list, so the features have to be loaded
    // before the variations.
    TOpenTypeFeatureList& features = FeatureListOfVariationSet(FeatureSet());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t fromIndex = StreamReadInteger(aStream);
        const int32_t toIndex = StreamReadInteger(aStream);
        TOpenTypeFeature* from = features.Items(fromIndex);
        TOpenTypeFeature* to = features.Items(toIndex);
        AddSubstitution(from, to);
    }
}

// What is written is Id234, while loading takes the number as a position in the feature list; the
// ids therefore have to agree with the positions when this runs.
void TVarFeatureSubstitutions::SaveToProjectStream(TStream& aStream) {
    StreamWriteInteger(aStream, Count());
    for (const TVarFeatureSubstitution* substitution : *this) {
        StreamWriteInteger(
            aStream, substitution->FeatureFrom() != nullptr ? substitution->FeatureFrom()->Id234() : -1);
        StreamWriteInteger(aStream,
                           substitution->FeatureTo() != nullptr ? substitution->FeatureTo()->Id234() : -1);
    }
}

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeatureVariation

TOpenTypeFeatureVariation::TOpenTypeFeatureVariation(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet), fConditions(std::make_unique<TVarConditions>(aFeatureSet)),
      fSubstitutions(std::make_unique<TVarFeatureSubstitutions>(aFeatureSet)) {}

TOpenTypeFeatureVariation::~TOpenTypeFeatureVariation() = default;

std::u16string TOpenTypeFeatureVariation::DisplayNameEx() const {
    return u"Variation " + fConditions->GetDisplayName();
}

// Takes normalised ends, unlike AddConditionUser. The user ends are rounded for display and
// editing, and the exact ones are kept beside them. On an axis with default 400, maximum 900 and
// no maps, 0.333 is 566.5; if that is rounded to 567 it converts back to 0.334, which would move
// the edge of the box.
TVarCondition* TOpenTypeFeatureVariation::AddCondition(TVariationAxis* aAxis, double aMin, double aMax) {
    RequireConditionAxis(aAxis);
    TVarCondition* condition = fConditions->AddConditionUser(aAxis, aAxis->NormalizedToUserRounded(aMin),
                                                             aAxis->NormalizedToUserRounded(aMax));
    condition->KeepNormalizedRange(aMin, aMax);
    return condition;
}

// True when the layer's location satisfies each condition and the record has lookups of the type.
// A record without conditions covers every location. A null layer, or one without a tuple, is
// taken as the default location.
bool TOpenTypeFeatureVariation::Matches(const TBaseLayer* aLayer, TLookupType aLookupType) const {
    const TVarTuple* tuple = aLayer != nullptr ? aLayer->Tuple() : nullptr;
    for (const TVarCondition* condition : *fConditions) {
        const int32_t location = RequireConditionAxis(condition->Axis())->LocationIndex();
        // A location has no entry for an axis it does not vary along (an unused axis, or a tuple made
        // before the axis was added): it lies at that axis's default.
        const bool hasEntry = tuple != nullptr && location >= 0 && location < tuple->Count();
        // 0.0 is the normalised default of an axis, so a condition from 0.2 to 1 fails for a
        // missing entry and one from -1 to 0.5 holds.
        if (!condition->MatchesT(hasEntry ? tuple->Items(location) : 0.0)) {
            return false;
        }
    }
    // A record that covers the location but lacks the type gives false, which lets FindReplacement
    // go on to later records.
    return fSubstitutions->ContainsLookupType(aLookupType);
}

bool TOpenTypeFeatureVariation::FeatureInUse(const TOpenTypeFeature* aFeature) const {
    return std::any_of(fSubstitutions->begin(), fSubstitutions->end(),
                       [aFeature](const TVarFeatureSubstitution* substitution) {
                           return substitution->FeatureFrom() == aFeature ||
                                  substitution->FeatureTo() == aFeature;
                       });
}

bool TOpenTypeFeatureVariation::FeatureInUseAsFrom(const TOpenTypeFeature* aFeature) const {
    return std::any_of(fSubstitutions->begin(), fSubstitutions->end(),
                       [aFeature](const TVarFeatureSubstitution* substitution) {
                           return substitution->FeatureFrom() == aFeature;
                       });
}

// Losing either side removes the whole substitution, so none is left pointing at the deleted
// feature. The loop runs backwards because Delete shifts the entries after it.
void TOpenTypeFeatureVariation::DeleteFeature(const TOpenTypeFeature* aFeature) {
    for (int32_t i = fSubstitutions->Count() - 1; i >= 0; --i) {
        const TVarFeatureSubstitution* substitution = fSubstitutions->Items(i);
        if (substitution->FeatureFrom() == aFeature || substitution->FeatureTo() == aFeature) {
            fSubstitutions->Delete(i);
        }
    }
}

// The two sides are tested independently, so a substitution naming the old feature on both is
// changed on both. No conflict is looked for here; CanReplaceFeature answers that and has to be
// asked beforehand.
void TOpenTypeFeatureVariation::ReplaceFeature(const TOpenTypeFeature* aOld, TOpenTypeFeature* aNew) {
    for (TVarFeatureSubstitution* substitution : *fSubstitutions) {
        if (substitution->FeatureFrom() == aOld) {
            substitution->SetFeatureFrom(aNew);
        }
        if (substitution->FeatureTo() == aOld) {
            substitution->SetFeatureTo(aNew);
        }
    }
}

// Replacing a feature can leave two substitutions with the same From feature, of which
// SortAndRemoveDupes keeps one. That loses nothing only if their alternates agree: with P to X and
// Q to Y, replacing P by Q is allowed when X and Y are the same or match. Records that do not
// substitute the old feature never object.
bool TOpenTypeFeatureVariation::CanReplaceFeature(const TOpenTypeFeature* aOld,
                                                  const TOpenTypeFeature* aNew) const {
    for (const TVarFeatureSubstitution* fromOld : *fSubstitutions) {
        if (fromOld->FeatureFrom() != aOld) {
            continue;
        }
        for (const TVarFeatureSubstitution* fromNew : *fSubstitutions) {
            if (fromNew->FeatureFrom() == aNew &&
                !SameOrMatchingFeatures(fromOld->FeatureTo(), fromNew->FeatureTo())) {
                return false;
            }
        }
    }
    return true;
}

// Only the alternates are referenced here; the From features are left untouched.
void TOpenTypeFeatureVariation::ReferenceFeatures() {
    for (TVarFeatureSubstitution* substitution : *fSubstitutions) {
        if (substitution->FeatureTo() != nullptr) {
            substitution->FeatureTo()->Reference();
        }
    }
}

void TOpenTypeFeatureVariation::ReferenceLookups() {
    for (TVarFeatureSubstitution* substitution : *fSubstitutions) {
        if (substitution->FeatureTo() != nullptr) {
            substitution->FeatureTo()->ReferenceLookups(true);
        }
    }
}

void TOpenTypeFeatureVariation::Assign(TOpenTypeFeatureVariation* aSource) {
    if (aSource == nullptr) {
        // The base refuses a nil source with its message.
        TAbstractFeatureSetObject::Assign(aSource);
        return;
    }
    if (aSource == this) {
        return;
    }
    fConditions->Assign(*aSource->Conditions());
    // A variation without substitutions copies none (rather than failing once the conditions are in).
    if (aSource->Substitutions()->IsEmpty()) {
        return;
    }
    const TVarFeatureSubstitution* first = aSource->Substitutions()->Items(0);
    const TOpenTypeFeature* alternate = first->FeatureTo();
    TOpenTypeFeature* copy = nullptr;
    if (alternate != nullptr) {
        TOpenTypeFeatureList& features = FeatureListOfVariationSet(FeatureSet());
        // The copy gets an alternate feature of its own in this set, with the same tag, instead of
        // sharing the source's. Each record then has its own list of lookups, and adding one to
        // the copy does not extend the source's list.
        copy = FeatureSet()->AddFeature(alternate->Tag());
        features.ForceUniqueName(copy);
        copy->Lookups()->AppendByRef(*alternate->Lookups());
    }
    fSubstitutions->AddSubstitution(first->FeatureFrom(), copy);
}

// Conditions come before substitutions, the order SaveToProjectStream writes them in. Both loaders
// append, so this expects a fresh record such as AddVariation returns.
void TOpenTypeFeatureVariation::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    fConditions->LoadFromProjectStream(aStream, aVersion);
    fSubstitutions->LoadFromProjectStream(aStream, aVersion);
}

void TOpenTypeFeatureVariation::SaveToProjectStream(TStream& aStream) {
    fConditions->SaveToProjectStream(aStream);
    fSubstitutions->SaveToProjectStream(aStream);
}

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeatureVariationList

TOpenTypeFeatureVariationList::TOpenTypeFeatureVariationList(TOpenTypeFeatureSet* aFeatureSet)
    : TFeatureSetObjectList<TOpenTypeFeatureVariation>(aFeatureSet, true) {}

TOpenTypeFeatureVariationList::~TOpenTypeFeatureVariationList() = default;

// The new record goes to the end, behind the existing ones in priority, and starts without
// conditions or substitutions. Until it gets conditions its box is the whole design space.
TOpenTypeFeatureVariation* TOpenTypeFeatureVariationList::AddVariation() {
    auto variation = std::make_unique<TOpenTypeFeatureVariation>(FeatureSet());
    TOpenTypeFeatureVariation* result = variation.get();
    Add(std::move(variation));
    return result;
}

// Uses TVarConditions::Matches, so the conditions must also be in the same order to be found. A
// null argument matches no record and gives null.
TOpenTypeFeatureVariation*
TOpenTypeFeatureVariationList::FindByConditions(const TVarConditions* aConditions) const {
    for (TOpenTypeFeatureVariation* variation : *this) {
        if (variation->Conditions()->Matches(aConditions)) {
            return variation;
        }
    }
    return nullptr;
}

// The first record that matches wins, so reordering the list changes the result wherever boxes
// overlap. Null means that no record applies and the default features stay in force.
TOpenTypeFeatureVariation* TOpenTypeFeatureVariationList::FindReplacement(const TBaseLayer* aLayer,
                                                                          TLookupType aLookupType) const {
    for (TOpenTypeFeatureVariation* variation : *this) {
        if (variation->Matches(aLayer, aLookupType)) {
            return variation;
        }
    }
    return nullptr;
}

bool TOpenTypeFeatureVariationList::FeatureInUse(const TOpenTypeFeature* aFeature) const {
    return std::any_of(begin(), end(), [aFeature](const TOpenTypeFeatureVariation* variation) {
        return variation->FeatureInUse(aFeature);
    });
}

bool TOpenTypeFeatureVariationList::FeatureInUseAsFrom(const TOpenTypeFeature* aFeature) const {
    return std::any_of(begin(), end(), [aFeature](const TOpenTypeFeatureVariation* variation) {
        return variation->FeatureInUseAsFrom(aFeature);
    });
}

// Records that lose their last substitution stay in the list with their conditions.
void TOpenTypeFeatureVariationList::DeleteFeature(const TOpenTypeFeature* aFeature) {
    for (TOpenTypeFeatureVariation* variation : *this) {
        variation->DeleteFeature(aFeature);
    }
}

void TOpenTypeFeatureVariationList::ReplaceFeature(const TOpenTypeFeature* aOld, TOpenTypeFeature* aNew) {
    for (TOpenTypeFeatureVariation* variation : *this) {
        variation->ReplaceFeature(aOld, aNew);
    }
}

// Each record must agree, because ReplaceFeature on the list changes all of them and does not stop
// at a conflict.
bool TOpenTypeFeatureVariationList::CanReplaceFeature(const TOpenTypeFeature* aOld,
                                                      const TOpenTypeFeature* aNew) const {
    return std::all_of(begin(), end(), [aOld, aNew](const TOpenTypeFeatureVariation* variation) {
        return variation->CanReplaceFeature(aOld, aNew);
    });
}

void TOpenTypeFeatureVariationList::ReferenceFeatures() {
    for (TOpenTypeFeatureVariation* variation : *this) {
        variation->ReferenceFeatures();
    }
}

void TOpenTypeFeatureVariationList::ReferenceLookups() {
    for (TOpenTypeFeatureVariation* variation : *this) {
        variation->ReferenceLookups();
    }
}

void TOpenTypeFeatureVariationList::CleanUp() {
    for (TOpenTypeFeatureVariation* variation : *this) {
        variation->Substitutions()->CleanUp();
    }
}

// Dropping a condition widens the record: it now applies along the whole of that axis, and a
// record whose last condition goes applies everywhere.
void TOpenTypeFeatureVariationList::DeleteVariationAxis(int32_t aAxisIndex) {
    for (TOpenTypeFeatureVariation* variation : *this) {
        variation->Conditions()->DeleteVariationAxis(aAxisIndex);
    }
}

// Changes the model itself and not a copy: after this each record holds at most one substitution
// for a From feature, ordered by feature id.
void TOpenTypeFeatureVariationList::PrepareForFontSave() {
    for (TOpenTypeFeatureVariation* variation : *this) {
        variation->Substitutions()->SortAndRemoveDupes();
    }
}

// A record outside the limits on one axis can never apply in the subset, so it is deleted whole.
// The order of the remaining records, and with it their priority, is unchanged.
void TOpenTypeFeatureVariationList::SubSet(const TVarCoordinates& aMinCoordinates,
                                           const TVarCoordinates& aMaxCoordinates) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (!Items(i)->Conditions()->SubSet(aMinCoordinates, aMaxCoordinates)) {
            Delete(i);
        }
    }
}

// Copies from the list of another feature set, translating references by position: a condition on
// the source's axis 1 goes to this font's axis 1, and the source's feature at position 4 becomes
// this set's feature at position 4. The axes and features must therefore already have been copied
// in the same order. No features are created here.
void TOpenTypeFeatureVariationList::Assign(const TOpenTypeFeatureVariationList& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    TVariationAxes& axes = VariationAxesOfConditionSet(FeatureSet());
    TOpenTypeFeatureList& sourceFeatures = FeatureListOfVariationSet(aSource.FeatureSet());
    TOpenTypeFeatureList& features = FeatureListOfVariationSet(FeatureSet());
    for (const TOpenTypeFeatureVariation* source : aSource) {
        TOpenTypeFeatureVariation* variation = AddVariation();
        for (const TVarCondition* condition : *source->Conditions()) {
            TVariationAxis* axis = axes.Items(RequireConditionAxis(condition->Axis())->ItemIndex());
            // Here the axis differs from the source's, so the kept normalised ends come along only
            // if both axes have the same limits and maps.
            AddConditionCopy(*variation->Conditions(), *condition, axis);
        }
        for (const TVarFeatureSubstitution* substitution : *source->Substitutions()) {
            TOpenTypeFeature* from = features.Items(sourceFeatures.IndexOf(substitution->FeatureFrom()));
            TOpenTypeFeature* to = features.Items(sourceFeatures.IndexOf(substitution->FeatureTo()));
            variation->Substitutions()->AddSubstitution(from, to);
        }
    }
    RebuildIds();
}

// One block per record, without a count of records, and a record with nothing to save still writes
// its zero. Loading pairs blocks with records by order alone, so the list must hold the same
// records in the same order as when it was saved.
void TOpenTypeFeatureVariationList::SaveToUndoStreamAxis(TStream& aStream) const {
    for (const TOpenTypeFeatureVariation* variation : *this) {
        variation->Conditions()->SaveToUndoStreamAxis(aStream);
    }
}

void TOpenTypeFeatureVariationList::LoadFromUndoStreamAxis(TStream& aStream) {
    for (TOpenTypeFeatureVariation* variation : *this) {
        variation->Conditions()->LoadFromUndoStreamAxis(aStream);
    }
}

void TOpenTypeFeatureVariationList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    Clear();
    // The least a record can take is its two counts, 8 bytes, so with 80 bytes left a count above
    // 10 is refused before a record is created. The counts inside each record are checked again
    // against what then remains.
    const int32_t count =
        ReadCheckedVariationCount(aStream, kProjectVariationMinimumSize, u"variation count");
    for (int32_t i = 0; i < count; ++i) {
        AddVariation()->LoadFromProjectStream(aStream, aVersion);
    }
    RebuildIds();
}

void TOpenTypeFeatureVariationList::SaveToProjectStream(TStream& aStream) {
    StreamWriteInteger(aStream, Count());
    for (TOpenTypeFeatureVariation* variation : *this) {
        variation->SaveToProjectStream(aStream);
    }
}

} // namespace qm
