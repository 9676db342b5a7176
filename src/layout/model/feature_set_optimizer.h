#pragma once
// TOpenTypeFeatureSetOptimizer: removes what a layout model no longer needs and merges what is
// duplicated, at five moments of a feature set's life. The feature set makes one for itself, runs one
// public pass and frees it; the optimiser keeps no state between passes.
//
//   pass                       run by                                  steps
//   OptimizeAfterFontLoad      PrepareAfterLoad                        DeleteNumberedTags,
//   DeleteEmptyLookups,
//                                                                      DeleteEmptyFeatures,
//                                                                      DeleteEmptyLanguages,
//                                                                      DeleteEmptyScripts,
//                                                                      OptimizeDuplicateFeatures,
//                                                                      PrepareVariations,
//                                                                      OptimizeAnchorClasses, then readable
//                                                                      names and unused classes
//   OptimizeAfterFontCompile   PrepareAfterCompile                     DeleteNumberedTags,
//   DeleteEmptyLookups,
//                                                                      DeleteEmptyFeatures,
//                                                                      OptimizeDuplicateFeatures,
//                                                                      PrepareVariations, CompactAnchors,
//                                                                      then the same
//   OptimizeBeforeSplit        PrepareBeforeSplit                      PrepareReverseLookups,
//                                                                      OptimizeDuplicateFeatures,
//                                                                      DeleteUnreferenced
//   OptimizeForSave            PrepareForSave, OptimizeAfterGenerate   DeleteEmptyFeatures,
//   DeleteUnusedFeatures,
//                                                                      OptimizeDuplicateFeatures
//   OptimizeGeneric            CleanUp                                 DeleteUnreferenced
//
// The first four passes run in one batch of the feature set (BeginUpdate ... EndUpdate); DeleteNumberedTags,
// DeleteEmptyFeatures and OptimizeDuplicateFeatures open a batch of their own wherever they run.
//
// The anchor-class steps decide from the glyph anchors: a class absorbs another when every glyph
// carrying both has them at the same default-master position and at least a tenth of the glyphs
// carrying it carry both (AnchorClassMergeAllowed); classes the marks of known combining characters
// carry are named after where those marks sit (FirstRuleAnchorClassName, SecondRuleAnchorClassName).

#include "foundation/base_object.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm {

class TAnchorClass;
class TAnchorContainer;
class TOpenTypeFeatureSet;

// What one glyph's anchors say about two anchor classes A and B on one side (base or mark).
struct TAnchorClassSidePair {
    bool HasA = false;
    bool HasB = false;
    // Both are there and their default-master anchors match.
    bool SameDefault = false;
};

// Both sides of one glyph.
struct TGlyphAnchorClassPair {
    TAnchorClassSidePair Base;
    TAnchorClassSidePair Mark;
};

// True when some glyph carries a class on its mark side, given the code point of a mark.
using TMarkAnchorTest = std::function<bool(int32_t aCodePoint)>;

class TOpenTypeFeatureSetOptimizer : public TObjectEx {
    QM_CLASS(TOpenTypeFeatureSetOptimizer, TObjectEx)
public:
    explicit TOpenTypeFeatureSetOptimizer(TOpenTypeFeatureSet* aFeatureSet);
    ~TOpenTypeFeatureSetOptimizer() override;

    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }

    // The passes.
    void OptimizeAfterFontLoad();
    void OptimizeAfterFontCompile();
    void OptimizeBeforeSplit();
    void OptimizeForSave();
    void OptimizeGeneric();

    // The steps.
    // Language systems and features whose tag is a numbered tag (z001, zz01) are removed.
    void DeleteNumberedTags();
    void DeleteEmptyLookups();
    void DeleteEmptySubTables();
    // Features without lookups are deleted, unless a feature variation uses them or they are the size
    // feature with optical-size parameters.
    void DeleteEmptyFeatures();
    void DeleteEmptyLanguages();
    void DeleteEmptyScripts();
    // After a recount, every feature nothing refers to is deleted.
    void DeleteUnusedFeatures();
    // Feature variations whose substitutions switch only features without lookups are removed.
    void DeleteUselessVariations();
    // Features, then lookups nothing refers to, then the emptied structures, then the glyph classes
    // nothing refers to.
    void DeleteUnreferenced();
    // Of two matching features the one nearer the start of the list stays and takes the other's place.
    void OptimizeDuplicateFeatures();
    // CompactAnchors, then merging of anchor classes, then the two naming rules.
    void OptimizeAnchorClasses();
    void PrepareVariations();
    // Every reverse chaining lookup prepares its subtables for writing.
    void PrepareReverseLookups();
    void CompactAnchors();
    // The feature set's Optimize.
    void OptimizeFeatureSet();

    // When the anchors allow class aA to go into aB (AnchorClassMergeAllowed over every glyph of the
    // anchors), the anchors move aA's anchors to aB and the result is true. Never for the same class or
    // the cursive class.
    bool CanMergeAnchorClasses(TAnchorClass* aA, TAnchorClass* aB);

    // The decisions of the anchor-class steps, apart from where their answers come from.
    // Over the glyphs, in order: false at the first glyph whose anchors of both classes differ on a
    // side; false when no glyph has both at the same place; else true when the glyphs with both make at
    // least a tenth of those with B, on the base side or on the mark side.
    static bool AnchorClassMergeAllowed(std::span<const TGlyphAnchorClassPair> aGlyphs);
    // The name the merged class B is given: "top" for the mark of U+0301, "bottom" for that of U+0323
    // (the later test wins); empty for neither.
    static std::u16string MergedAnchorClassName(const TMarkAnchorTest& aIsMarkAnchorOf);
    // "top" for the marks above (U+0301, U+030C, U+030F, U+0312), "bottom" for those below (U+0323,
    // U+0347, U+035F), the later test winning; empty for neither.
    static std::u16string FirstRuleAnchorClassName(const TMarkAnchorTest& aIsMarkAnchorOf);
    // The further names (horn, cedilla, ... top-yezi), each test replacing the name the one before gave.
    static std::u16string SecondRuleAnchorClassName(const TMarkAnchorTest& aIsMarkAnchorOf);

private:
    // For each anchor class, the anchor containers with a set of it, in the anchors' order.
    using TAnchorHolders = std::unordered_map<const TAnchorClass*, std::vector<const TAnchorContainer*>>;
    TAnchorHolders AnchorHoldersByClass() const;
    bool CanMergeAnchorClasses(TAnchorClass* aA, TAnchorClass* aB,
                               std::span<const TAnchorContainer* const> aHoldersOfB);
    // The marks' test for one class: the glyph the font maps to the code point has an anchor of the
    // class on its mark side.
    TMarkAnchorTest MarkAnchorTestOf(TAnchorClass* aClass) const;
    // The class takes aName when it is not empty and no class has that name yet.
    void TakeAnchorClassName(TAnchorClass* aClass, const std::u16string& aName) const;

    TOpenTypeFeatureSet* fFeatureSet;
};

} // namespace qm
