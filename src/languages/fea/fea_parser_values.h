#pragma once
// The named definitions of a feature file: anchors (anchorDef), value records (valueRecordDef) and
// condition sets (conditionset). A name is global to the file from its definition on; a definition
// made inside a feature or lookup block is visible after the block too.

#include "layout/model/feature_set_object.h"
#include "layout/model/gpos_values.h"
#include "outline/var_anchor_layers.h"
#include "rtl/lists.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace qm {

class TVariationAxis;

// A named anchor: the anchor of each master.
class TAnchorDef : public TObjectExData {
    QM_CLASS(TAnchorDef, TObjectExData)
public:
    TAnchorDef(std::u16string aName, std::unique_ptr<TVarAnchorLayers> aAnchorsLayers);
    ~TAnchorDef() override;

    TVarAnchorLayers* AnchorsLayers() const { return fAnchorsLayers.get(); }
    // A redefinition: rules parsed before keep their own copies of the old anchor.
    void SetAnchorsLayers(std::unique_ptr<TVarAnchorLayers> aValue) { fAnchorsLayers = std::move(aValue); }

private:
    std::unique_ptr<TVarAnchorLayers> fAnchorsLayers;
};

// The named anchors in definition order.
class TAnchorDefs : public TObjectList<TAnchorDef> {
public:
    // Appends a definition; an earlier one of the same name stays (ByName keeps finding it).
    TAnchorDef* AddAnchor(const std::u16string& aName, std::unique_ptr<TVarAnchorLayers> aAnchorsLayers);
    // The first definition of that name (case-sensitive), or none.
    TAnchorDef* ByName(const std::u16string& aName) const;

private:
    std::unordered_map<std::u16string, TAnchorDef*> fByName;
};

// A named value record: the value of each master.
class TValueRecordDef : public TObjectExData {
    QM_CLASS(TValueRecordDef, TObjectExData)
public:
    TValueRecordDef(std::u16string aName, std::unique_ptr<TGPOSValueLayers> aValueLayers);
    ~TValueRecordDef() override;

    TGPOSValueLayers* ValueLayers() const { return fValueLayers.get(); }
    void SetValueLayers(std::unique_ptr<TGPOSValueLayers> aValue) { fValueLayers = std::move(aValue); }

private:
    std::unique_ptr<TGPOSValueLayers> fValueLayers;
};

class TValueRecordDefs : public TObjectList<TValueRecordDef> {
public:
    TValueRecordDef* AddValueRecord(const std::u16string& aName,
                                    std::unique_ptr<TGPOSValueLayers> aValueLayers);
    TValueRecordDef* ByName(const std::u16string& aName) const;

private:
    std::unordered_map<std::u16string, TValueRecordDef*> fByName;
};

// One axis range of a condition set.
class TCondition : public TObjectEx {
    QM_CLASS(TCondition, TObjectEx)
public:
    TVariationAxis* fAxis = nullptr;
    double fMin = 0;
    double fMax = 0;
};

// A named region of the design space: every condition holds.
class TConditionSet : public TObjectList<TCondition> {
public:
    std::u16string fName;
};

class TConditionSets : public TObjectList<TConditionSet> {
public:
    // The first condition set of that name (case-sensitive), or none.
    TConditionSet* FindByName(const std::u16string& aName) const;
};

} // namespace qm
