#pragma once
// The data object every node of the feature tree carries: the views' own top-level nodes carry the view
// (a TRootCategoryNodeData, which the tree does not own); every other node carries one object of these
// classes, owned by its node, that names the layout object the node stands for. A node's data never owns
// the layout object: the feature set does.
//
// fIgnore marks the data of a node whose layout object has just been taken out of the model, or freed:
// nothing reads such a node's object again (captions, guards, the views' state walks skip it).

#include "foundation/base_object.h"

#include <cstdint>
#include <string>

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureVariation;

class TAbstractNodeData : public TObjectEx {
    QM_CLASS(TAbstractNodeData, TObjectEx)
public:
    TAbstractNodeData() = default;
    TAbstractNodeData(const TAbstractNodeData&) = delete;
    TAbstractNodeData& operator=(const TAbstractNodeData&) = delete;
    ~TAbstractNodeData() override;

    // Index in the layout image list; -1 for none.
    virtual int32_t GetIcon() const = 0;
    virtual std::u16string GetDisplayName() const = 0;
    virtual bool GetShowBold() const { return false; }

    bool fIgnore = false;
};

class TCategoryNodeData : public TAbstractNodeData {
    QM_CLASS(TCategoryNodeData, TAbstractNodeData)
public:
    explicit TCategoryNodeData(std::u16string aName) : fName(std::move(aName)) {}

    int32_t GetIcon() const override { return -1; }
    std::u16string GetDisplayName() const override { return fName; }

    std::u16string fName;
};

// The data of the views' top-level nodes; the tree never frees it with a node.
class TRootCategoryNodeData : public TCategoryNodeData {
    QM_CLASS(TRootCategoryNodeData, TCategoryNodeData)
public:
    using TCategoryNodeData::TCategoryNodeData;
};

// The data of a node that stands for a layout object.
class TFeatureSetNode : public TAbstractNodeData {
    QM_CLASS(TFeatureSetNode, TAbstractNodeData)
};

class TScriptNodeData : public TFeatureSetNode {
    QM_CLASS(TScriptNodeData, TFeatureSetNode)
public:
    explicit TScriptNodeData(TOpenTypeFeatureScript* aScript) : fScript(aScript) {}

    int32_t GetIcon() const override;
    std::u16string GetDisplayName() const override;

    TOpenTypeFeatureScript* fScript;
};

class TLanguageNodeData : public TFeatureSetNode {
    QM_CLASS(TLanguageNodeData, TFeatureSetNode)
public:
    explicit TLanguageNodeData(TOpenTypeFeatureLanguage* aLanguage) : fLanguage(aLanguage) {}

    int32_t GetIcon() const override;
    std::u16string GetDisplayName() const override;
    // The default language system; the tree's painting does not use it.
    bool GetShowBold() const override;

    TOpenTypeFeatureLanguage* fLanguage;
};

class TFeatureNodeData : public TFeatureSetNode {
    QM_CLASS(TFeatureNodeData, TFeatureSetNode)
public:
    // aLanguage: the language system the node hangs under; nullptr in the Features view.
    TFeatureNodeData(TOpenTypeFeature* aFeature, TOpenTypeFeatureLanguage* aLanguage)
        : fFeature(aFeature), fLanguage(aLanguage) {}

    int32_t GetIcon() const override;
    std::u16string GetDisplayName() const override;

    TOpenTypeFeature* fFeature;
    TOpenTypeFeatureLanguage* fLanguage;
};

class TLookupNodeData : public TFeatureSetNode {
    QM_CLASS(TLookupNodeData, TFeatureSetNode)
public:
    // aFeatureSet: set by the Lookups view only; aFeature: the feature the node hangs under (nullptr in
    // the Lookups view).
    TLookupNodeData(TAbstractFeatureSetLookup* aLookup, TOpenTypeFeatureSet* aFeatureSet,
                    TOpenTypeFeature* aFeature)
        : fLookup(aLookup), fFeatureSet(aFeatureSet), fFeature(aFeature) {}

    int32_t GetIcon() const override;
    std::u16string GetDisplayName() const override;
    void ReplaceLookup(TAbstractFeatureSetLookup* aLookupNew) { fLookup = aLookupNew; }

    TAbstractFeatureSetLookup* fLookup;
    TOpenTypeFeatureSet* fFeatureSet;
    TOpenTypeFeature* fFeature;
};

class TVariationNodeData : public TFeatureSetNode {
    QM_CLASS(TVariationNodeData, TFeatureSetNode)
public:
    explicit TVariationNodeData(TOpenTypeFeatureVariation* aVariation) : fVariation(aVariation) {}

    int32_t GetIcon() const override;
    std::u16string GetDisplayName() const override;

    TOpenTypeFeatureVariation* fVariation;
};

} // namespace qm
