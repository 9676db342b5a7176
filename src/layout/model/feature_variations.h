#pragma once
// Feature variations: features of a variable font that switch with the location text is set at. A
// variation holds conditions (one axis range each) and substitutions (a feature replaced by an alternate
// feature of the same feature set); when every condition holds, every substitution applies. The model
// mirrors the FeatureVariations table of GSUB and GPOS.
//
// Conditions keep their ranges in user units of the axis (weight 400, as the user sees it) and convert
// to normalised coordinates where a table or a location needs them. A condition read from a font
// (AddCondition) also keeps the normalised ends it was read with, so that the table is written back with
// the very F2Dot14 values it had even when the rounded user value does not normalise back to them (an
// axis value map can stretch a user step over several F2Dot14 steps); editing an end drops its kept
// value.
//
// Queries: a variation matches a location when every condition holds at F2Dot14 precision and one of
// its features has lookups of the table asked for; the list gives the first matching variation.
//
// Project streams (little-endian):
//   variation list   int32 count, count x variation; the reader empties the list first and numbers it
//   variation        conditions, then substitutions
//   conditions       int32 count, count x (int32 axis index in the font's axis list, float64 min,
//                    float64 max, user units); the reader appends
//   substitutions    int32 count, count x (int32 Id234 of the From feature, int32 Id234 of the To feature)
// Undo form of the conditions on axes marked for deletion (kept around the deletion of an axis): int32
// count (a placeholder patched after the entries; the stream is left at its end), count x (int32
// position in the condition list, int32 axis index, float64 min, float64 max).
// Every count is checked against the bytes left before anything is read or allocated; an axis or
// feature index outside its list raises the list's index error, and what was read before it stays.

#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_set_object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qm {

class TBaseLayer;
class TOpenTypeFeature;
class TStream;
class TVarCoordinates;
class TVariationAxes;
class TVariationAxis;
enum class TLookupType : uint8_t;

class TVarCondition : public TAbstractFeatureSetObject {
    QM_CLASS(TVarCondition, TAbstractFeatureSetObject)
public:
    explicit TVarCondition(TOpenTypeFeatureSet* aFeatureSet);
    ~TVarCondition() override;

    TVariationAxis* Axis() const { return fAxis; }
    // A new axis or end drops the normalised ends kept from a font.
    void SetAxis(TVariationAxis* aValue);
    double Min() const { return fMin; }
    void SetMin(double aValue);
    double Max() const { return fMax; }
    void SetMax(double aValue);

    // The ends in normalised coordinates: the value kept from the font when there is one, else the user
    // value through the axis's UserToNormalized.
    double NormalizedMinValue() const;
    double NormalizedMaxValue() const;
    // Keeps the normalised ends a font gave (AddCondition calls it after setting the user range).
    void KeepNormalizedRange(double aMin, double aMax);
    bool HasKeptNormalizedMin() const { return fKeptNormalizedMin.has_value(); }
    bool HasKeptNormalizedMax() const { return fKeptNormalizedMax.has_value(); }

    // The same axis object and both ends within 1e-7; false for nil.
    bool Matches(const TVarCondition* aCondition) const;
    // NormalizedMinValue <= aCoordinate <= NormalizedMaxValue, both compared as F2Dot14.
    bool MatchesT(double aCoordinate) const;
    // The ranges share more than an end (within 1e-7); the axes are not compared.
    bool Overlaps(const TVarCondition* aCondition) const;

protected:
    TVariationAxis* fAxis = nullptr;
    double fMin = 0;
    double fMax = 0;
    std::optional<double> fKeptNormalizedMin;
    std::optional<double> fKeptNormalizedMax;
};

class TVarConditions : public TFeatureSetObjectList<TVarCondition> {
public:
    explicit TVarConditions(TOpenTypeFeatureSet* aFeatureSet);
    ~TVarConditions() override;

    TVarCondition* Conditions(int32_t aIndex) const { return this->Items(aIndex); }

    // Appends a condition in user units and returns it.
    TVarCondition* AddConditionUser(TVariationAxis* aAxis, double aMin, double aMax);
    // Replaces the list by conditions on the same axis objects with the same ends.
    void Assign(const TVarConditions& aSource);
    TVarCondition* FindByAxis(const TVariationAxis* aAxis) const;
    // The same length and, position by position, conditions that Matches.
    bool Matches(const TVarConditions* aConditions) const;
    // Removes every condition whose axis has that ItemIndex.
    void DeleteVariationAxis(int32_t aAxisIndex);
    // " (wght: 100 to 400)" per condition, trimmed.
    std::u16string GetDisplayName() const;
    // Clips the ranges to the design-space box given per used axis (LocationIndex); false, leaving the
    // later conditions as they are, at the first condition wholly outside it.
    bool SubSet(const TVarCoordinates& aMinCoordinates, const TVarCoordinates& aMaxCoordinates);

    void SaveToUndoStreamAxis(TStream& aStream) const;
    void LoadFromUndoStreamAxis(TStream& aStream);
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStream(TStream& aStream) override;
};

class TVarFeatureSubstitution : public TAbstractFeatureSetObject {
    QM_CLASS(TVarFeatureSubstitution, TAbstractFeatureSetObject)
public:
    explicit TVarFeatureSubstitution(TOpenTypeFeatureSet* aFeatureSet);
    ~TVarFeatureSubstitution() override;

    TOpenTypeFeature* FeatureFrom() const { return fFeatureFrom; }
    void SetFeatureFrom(TOpenTypeFeature* aValue) { fFeatureFrom = aValue; }
    TOpenTypeFeature* FeatureTo() const { return fFeatureTo; }
    void SetFeatureTo(TOpenTypeFeature* aValue) { fFeatureTo = aValue; }

    // Both From features and both To features match as features; false for nil.
    bool Matches(const TVarFeatureSubstitution* aSubstitution) const;

protected:
    TOpenTypeFeature* fFeatureFrom = nullptr;
    TOpenTypeFeature* fFeatureTo = nullptr;
};

class TVarFeatureSubstitutions : public TFeatureSetObjectList<TVarFeatureSubstitution> {
public:
    explicit TVarFeatureSubstitutions(TOpenTypeFeatureSet* aFeatureSet);
    ~TVarFeatureSubstitutions() override;

    TVarFeatureSubstitution* Substitutions(int32_t aIndex) const { return this->Items(aIndex); }

    TVarFeatureSubstitution* AddSubstitution(TOpenTypeFeature* aFrom, TOpenTypeFeature* aTo);
    // The same length and, position by position, substitutions that Matches.
    bool Matches(const TVarFeatureSubstitutions* aSubstitutions) const;
    // The From or the To feature of some substitution has a lookup of that table.
    bool ContainsLookupType(TLookupType aLookupType) const;
    // Removes, from the last to the first, every substitution whose two features have no lookups.
    void CleanUp();
    // Every substitution's features are Empty; an empty list is useless.
    bool Useless() const;
    // Numbers the feature set's features, orders the substitutions by the Id234 of their From feature
    // (equal From features keep their order) and keeps only the first substitution per From feature.
    void SortAndRemoveDupes();

    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStream(TStream& aStream) override;
};

class TOpenTypeFeatureVariation : public TAbstractFeatureSetObject {
    QM_CLASS(TOpenTypeFeatureVariation, TAbstractFeatureSetObject)
public:
    explicit TOpenTypeFeatureVariation(TOpenTypeFeatureSet* aFeatureSet);
    ~TOpenTypeFeatureVariation() override;

    TVarConditions* Conditions() const { return fConditions.get(); }
    TVarFeatureSubstitutions* Substitutions() const { return fSubstitutions.get(); }

    // "Variation " and the conditions' display name.
    std::u16string DisplayNameEx() const override;

    // Adds a condition from normalised ends (as a font gives them): the user range is the ends through
    // the axis's NormalizedToUserRounded, and the ends themselves are kept for writing the font.
    TVarCondition* AddCondition(TVariationAxis* aAxis, double aMin, double aMax);
    // Every condition holds at the layer's location (a variation without conditions matches
    // everywhere), and some substitution's feature has lookups of that table.
    bool Matches(const TBaseLayer* aLayer, TLookupType aLookupType) const;
    bool FeatureInUse(const TOpenTypeFeature* aFeature) const;
    bool FeatureInUseAsFrom(const TOpenTypeFeature* aFeature) const;
    void DeleteFeature(const TOpenTypeFeature* aFeature);
    void ReplaceFeature(const TOpenTypeFeature* aOld, TOpenTypeFeature* aNew);
    // False when substitutions from aOld and from aNew lead to To features that do not match.
    bool CanReplaceFeature(const TOpenTypeFeature* aOld, const TOpenTypeFeature* aNew) const;
    // Reference on each To feature (the From features are counted by their language systems).
    void ReferenceFeatures();
    // ReferenceLookups (with the reverse lookups) of each To feature.
    void ReferenceLookups();
    // Copies the conditions and the first substitution, whose To feature is copied into a new feature
    // of this feature set (same tag, a unique name, the same lookups). A source without substitutions
    // copies the conditions and no substitution.
    void Assign(TOpenTypeFeatureVariation* aSource);

    void LoadFromProjectStream(TStream& aStream, int32_t aVersion);
    void SaveToProjectStream(TStream& aStream);

private:
    std::unique_ptr<TVarConditions> fConditions;
    std::unique_ptr<TVarFeatureSubstitutions> fSubstitutions;
};

class TOpenTypeFeatureVariationList : public TFeatureSetObjectList<TOpenTypeFeatureVariation> {
public:
    explicit TOpenTypeFeatureVariationList(TOpenTypeFeatureSet* aFeatureSet);
    ~TOpenTypeFeatureVariationList() override;

    TOpenTypeFeatureVariation* Variations(int32_t aIndex) const { return this->Items(aIndex); }

    // Appends an empty variation and returns it.
    TOpenTypeFeatureVariation* AddVariation();
    TOpenTypeFeatureVariation* FindByConditions(const TVarConditions* aConditions) const;
    // The first variation, in list order, that matches the layer's location for that table; nil when
    // none does.
    TOpenTypeFeatureVariation* FindReplacement(const TBaseLayer* aLayer, TLookupType aLookupType) const;
    bool FeatureInUse(const TOpenTypeFeature* aFeature) const;
    bool FeatureInUseAsFrom(const TOpenTypeFeature* aFeature) const;
    void DeleteFeature(const TOpenTypeFeature* aFeature);
    void ReplaceFeature(const TOpenTypeFeature* aOld, TOpenTypeFeature* aNew);
    bool CanReplaceFeature(const TOpenTypeFeature* aOld, const TOpenTypeFeature* aNew) const;
    void ReferenceFeatures();
    void ReferenceLookups();
    // CleanUp of every variation's substitutions; the variations stay.
    void CleanUp();
    void DeleteVariationAxis(int32_t aAxisIndex);
    // SortAndRemoveDupes of every variation's substitutions.
    void PrepareForFontSave();
    // From the last variation to the first, drops every variation whose conditions' SubSet fails.
    void SubSet(const TVarCoordinates& aMinCoordinates, const TVarCoordinates& aMaxCoordinates);
    // Copies a list of a feature set of the same structure: axes by ItemIndex in this font's axis list,
    // features by position in this set's feature list.
    void Assign(const TOpenTypeFeatureVariationList& aSource);

    void SaveToUndoStreamAxis(TStream& aStream) const;
    void LoadFromUndoStreamAxis(TStream& aStream);
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStream(TStream& aStream) override;
};

} // namespace qm
