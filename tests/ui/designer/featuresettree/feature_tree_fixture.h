#pragma once
// A small layout model made in code for the feature tree's tests, and helpers that find the tree's nodes
// by the objects on their paths and record the tree's events.
//
// Scripts: DFLT (default language system) and latn (default, "DEU ", "TRK "). Lookups, in the global
// list: kern1 (pair adjustment), liga1 (ligature), ss01a (single), other (single, used by no script),
// kern2 (pair adjustment). Features: kern [kern1, kern2] in DFLT/default, latn/default and latn/DEU;
// liga [liga1] in DFLT/default and latn/default; ss01 [ss01a] in latn/TRK; ornm [other] in no language
// system. Two feature variations.

#include "fontcontainer/font_container.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "ui/designer/featuresettree/feature_tree.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::feature_tree_test {

struct TTreeSet {
    TTreeSet() : Set(std::make_unique<TOpenTypeFeatureSet>(&Font)) {
        Kern1 = AddLookup(2, u"kern1");
        Liga1 = AddLookup(14, u"liga1");
        Ss01a = AddLookup(11, u"ss01a");
        Other = AddLookup(11, u"other");
        Kern2 = AddLookup(2, u"kern2");
        Kern = AddFeature("kern", {Kern1, Kern2});
        Liga = AddFeature("liga", {Liga1});
        Ss01 = AddFeature("ss01", {Ss01a});
        Ornm = AddFeature("ornm", {Other});
        Dflt = Set->AddScript(TOpenTypeScriptTag(FeatureTag("DFLT")));
        Latn = Set->AddScript(TOpenTypeScriptTag(FeatureTag("latn")));
        DfltDefault = Set->AddLanguage(Dflt, TOpenTypeLanguageTag(DefaultLanguageTag));
        LatnDefault = Set->AddLanguage(Latn, TOpenTypeLanguageTag(DefaultLanguageTag));
        Deu = Set->AddLanguage(Latn, TOpenTypeLanguageTag(FeatureTag("DEU ")));
        Trk = Set->AddLanguage(Latn, TOpenTypeLanguageTag(FeatureTag("TRK ")));
        for (TOpenTypeFeatureLanguage* language : {DfltDefault, LatnDefault}) {
            language->Features()->Add(Kern);
            language->Features()->Add(Liga);
        }
        Deu->Features()->Add(Kern);
        Trk->Features()->Add(Ss01);
        Variation1 = Set->Variations()->AddVariation();
        Variation2 = Set->Variations()->AddVariation();
        Set->UpdateReferenceCounters();
    }

    TAbstractFeatureSetLookup* AddLookup(int32_t aKind, const std::u16string& aName) {
        TAbstractFeatureSetLookup* lookup = Set->AddLookup(aKind);
        lookup->SetName(aName);
        return lookup;
    }
    TOpenTypeFeature* AddFeature(const char (&aTag)[5],
                                 std::initializer_list<TAbstractFeatureSetLookup*> aLookups) {
        TOpenTypeFeature* feature = Set->AddFeature(TOpenTypeFeatureTagRec(FeatureTag(aTag)));
        feature->SetName(Utf8ToUtf16(aTag));
        for (TAbstractFeatureSetLookup* lookup : aLookups) {
            feature->Lookups()->Add(lookup);
        }
        return feature;
    }
    std::vector<TAbstractFeatureSetLookup*> LookupOrder() const {
        return {Set->Lookups()->begin(), Set->Lookups()->end()};
    }
    std::vector<TAbstractFeatureSetLookup*> LookupsOf(const TOpenTypeFeature* aFeature) const {
        return {aFeature->Lookups()->begin(), aFeature->Lookups()->end()};
    }

    TFontContainer Font;
    std::unique_ptr<TOpenTypeFeatureSet> Set;
    TAbstractFeatureSetLookup *Kern1, *Liga1, *Ss01a, *Other, *Kern2;
    TOpenTypeFeature *Kern, *Liga, *Ss01, *Ornm;
    TOpenTypeFeatureScript *Dflt, *Latn;
    TOpenTypeFeatureLanguage *DfltDefault, *LatnDefault, *Deu, *Trk;
    TOpenTypeFeatureVariation *Variation1, *Variation2;
};

// The objects on a node's path and the view it belongs to (0 Scripts ... 3 Variations).
struct TNodeKey {
    int View = -1;
    const void* Script = nullptr;
    const void* Language = nullptr;
    const void* Feature = nullptr;
    const void* Lookup = nullptr;
    const void* Variation = nullptr;
    bool operator==(const TNodeKey&) const = default;
};

inline TNodeKey KeyOf(const TVirtualKerningFeatureTree& aTree, const TFeatureTreeNode* aNode) {
    TNodeKey key;
    for (const TFeatureTreeNode* node = aNode; node != nullptr && node->Parent() != nullptr;
         node = node->Parent()) {
        TAbstractNodeData* data = node->Data();
        if (auto* script = dynamic_cast<TScriptNodeData*>(data)) {
            key.Script = script->fScript;
        } else if (auto* language = dynamic_cast<TLanguageNodeData*>(data)) {
            key.Language = language->fLanguage;
        } else if (auto* feature = dynamic_cast<TFeatureNodeData*>(data)) {
            key.Feature = feature->fFeature;
        } else if (auto* lookup = dynamic_cast<TLookupNodeData*>(data)) {
            key.Lookup = lookup->fLookup;
        } else if (auto* variation = dynamic_cast<TVariationNodeData*>(data)) {
            key.Variation = variation->fVariation;
        } else {
            const TFeatureSetTreeView* views[] = {&aTree.ScriptLangFeatLookView(), &aTree.FeatureView(),
                                                  &aTree.LookupView(), &aTree.VariationsView()};
            for (int i = 0; i < 4; ++i) {
                if (data == views[i]) {
                    key.View = i;
                }
            }
        }
    }
    return key;
}

inline TNodeKey ScriptsKey(const void* aScript = nullptr, const void* aLanguage = nullptr,
                           const void* aFeature = nullptr, const void* aLookup = nullptr) {
    return {0, aScript, aLanguage, aFeature, aLookup, nullptr};
}
inline TNodeKey FeaturesKey(const void* aFeature = nullptr, const void* aLookup = nullptr) {
    return {1, nullptr, nullptr, aFeature, aLookup, nullptr};
}
inline TNodeKey LookupsKey(const void* aLookup = nullptr) {
    return {2, nullptr, nullptr, nullptr, aLookup, nullptr};
}
inline TNodeKey VariationsKey(const void* aVariation = nullptr) {
    return {3, nullptr, nullptr, nullptr, nullptr, aVariation};
}

inline TFeatureTreeNode* FindNode(TVirtualKerningFeatureTree& aTree, const TNodeKey& aKey) {
    TFeatureTreeNodes& nodes = aTree.Nodes();
    for (TFeatureTreeNode* node = nodes.GetFirst(); node != nullptr; node = nodes.GetNext(node)) {
        if (KeyOf(aTree, node) == aKey) {
            return node;
        }
    }
    return nullptr;
}

// Selects and focuses the node as a click does.
inline void Click(TVirtualKerningFeatureTree& aTree, TFeatureTreeNode* aNode) {
    aTree.Nodes().SelectOnly(aNode);
    aTree.Nodes().SetFocusedNode(aNode);
}

// The tree's events in order, each with whether it came while a deletion moved the focus.
struct TTreeEvents {
    explicit TTreeEvents(TVirtualKerningFeatureTree& aTree) {
        aTree.OnLookupChange = [this](TVirtualKerningFeatureTree* aSender,
                                      TAbstractFeatureSetLookup* aLookup) {
            Record(aSender, aLookup != nullptr ? u"lookup " + aLookup->Name() : u"lookup nil");
        };
        aTree.OnFeatureChange = [this](TVirtualKerningFeatureTree* aSender, TOpenTypeFeature* aFeature) {
            Record(aSender, aFeature != nullptr ? u"feature " + aFeature->Name() : u"feature nil");
        };
        aTree.OnVariationChange = [this](TVirtualKerningFeatureTree* aSender,
                                         TOpenTypeFeatureVariation* aVariation) {
            Record(aSender, aVariation != nullptr ? u"variation" : u"variation nil");
        };
        aTree.OnOpenTypeDataChange = [this](TVirtualKerningFeatureTree* aSender) {
            Record(aSender, u"data");
        };
    }
    void Record(TVirtualKerningFeatureTree* aSender, const std::u16string& aWhat) {
        Events.push_back(Utf16ToUtf8(aWhat));
        DuringDelete = DuringDelete || aSender->InDelete();
    }
    int Count(const std::string& aWhat) const {
        int count = 0;
        for (const std::string& event : Events) {
            count += event == aWhat ? 1 : 0;
        }
        return count;
    }

    std::vector<std::string> Events;
    bool DuringDelete = false;
};

} // namespace qm::feature_tree_test
