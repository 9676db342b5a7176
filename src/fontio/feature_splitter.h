#pragma once
// TOpenTypeFeatureSplitter: before a font is written, splits its layout model, which keeps substitution
// and positioning lookups together, into one virtual feature set for GSUB and one for GPOS. Lookups are
// not copied: both sets refer to the model's lookups (and glyph classes). Scripts, language systems,
// features and feature variations are made anew in each set, holding only what concerns that set's
// lookups, so a script, language system or feature appears in a set only when one of its lookups
// belongs there (a "size" feature with parameters always goes to GPOS). Every lookup reaches its set,
// also one no feature uses, in the model's order. A language system's required feature of a table
// stays its required feature in that table's set.
//
// Each set's glyph class list is made once, after the split: the model's classes that the set's lookups
// use. That leaves the reference counts of the model's glyph classes as the GPOS set's lookups counted
// them; the model is the export's working copy, which nothing reads afterwards.
//
// One splitter serves one export: made on the model after PrepareBeforeSplit, Split once, then the two
// sets are read and the splitter freed. The model must outlive the splitter.

#include "foundation/base_object.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace qm {

class TAbstractFeatureSetLookup;
class TMemoryStream;
class TJoinSplitHelper;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureVariation;
class TVarFeatureSubstitution;
class TVirtualOpenTypeFeatureSet;

// The context of one copy step: what CopyToSet puts into a set.
struct TSplitterStack {
    TOpenTypeFeatureScript* Script = nullptr;
    TOpenTypeFeatureLanguage* Language = nullptr;
    // Language is the script's default language system.
    bool DefLang = false;
    TOpenTypeFeature* Feature = nullptr;
    TAbstractFeatureSetLookup* Lookup = nullptr;
    TOpenTypeFeatureVariation* Variation = nullptr;
    // The feature substitution of Variation being copied.
    TVarFeatureSubstitution* VarSub = nullptr;
    // Feature is the substitute (the To feature) of VarSub.
    bool FeatureTo = false;
};

class TOpenTypeFeatureSplitter : public TObjectEx {
    QM_CLASS(TOpenTypeFeatureSplitter, TObjectEx)
public:
    explicit TOpenTypeFeatureSplitter(TOpenTypeFeatureSet* aFeatureSet);
    ~TOpenTypeFeatureSplitter() override;

    // Fills both sets: lookups, then scripts, then feature variations, then each set's glyph classes.
    void Split();

    TVirtualOpenTypeFeatureSet* GSUBSet() const { return fGSUBSet.get(); }
    TVirtualOpenTypeFeatureSet* GPOSSet() const { return fGPOSSet.get(); }

private:
    void CopyToSet(TVirtualOpenTypeFeatureSet* aSet);
    // The set's copy of the feature, made on first use (as a substitute-only feature with aAsSubstitute).
    TOpenTypeFeature* CopyFeature(TVirtualOpenTypeFeatureSet* aSet, TOpenTypeFeature* aFeature,
                                  bool aAsSubstitute);
    void SplitLookups();
    void SplitLookup(TAbstractFeatureSetLookup* aLookup);
    void SplitScripts();
    void SplitScript(TOpenTypeFeatureScript* aScript);
    void SplitLanguage(TOpenTypeFeatureLanguage* aLanguage, bool aDefault);
    void SplitFeature(TOpenTypeFeature* aFeature);
    void SplitVariations();
    void SplitVarSubstitution(TOpenTypeFeatureVariation* aVariation, TVarFeatureSubstitution* aSubstitution);
    // The F feature of a feature substitution goes into the language system of every set where F or
    // its substitute has lookups.
    void PlaceReplacedFeature(TOpenTypeFeature* aFrom, TOpenTypeFeature* aTo);
    void AssignGlyphClasses(TVirtualOpenTypeFeatureSet* aSet);
    // Adds aItem to aList unless it is listed there already.
    template <class TList, class TItem> void AddUnlessListed(TList& aList, TItem* aItem);

    struct TListedItems {
        int32_t Count = -1;
        std::unordered_set<const void*> Items;
    };
    std::unordered_map<const void*, TListedItems> fListed;
    TOpenTypeFeatureSet* fFeatureSet;
    TSplitterStack fStack;
    std::unique_ptr<TVirtualOpenTypeFeatureSet> fGPOSSet;
    std::unique_ptr<TVirtualOpenTypeFeatureSet> fGSUBSet;
    std::unique_ptr<TJoinSplitHelper> fSplitHelper;
};

// The longest glyph context the lookups of a written GSUB or GPOS table look at (OS/2 usMaxContext), read
// from its bytes so that it describes exactly what was written: 1 for single positioning and single,
// multiple and alternate substitution, 2 for pair positioning, the component count of ligatures, the
// input (plus lookahead for chained and reverse rules) of contextual rules; extension subtables count as
// what they wrap, and the attachment lookups (cursive and mark) not at all. An offset that leads outside
// the table adds nothing.
int32_t WrittenLayoutMaxContext(const TMemoryStream& aTable, bool aGPOS);
// Whether the bytes of a GSUB or GPOS table list a DFLT script; a table cut short lists none.
bool LayoutTableListsDefaultScript(const TMemoryStream& aTable);
// A DFLT script that the table read (its bytes; null: none was read) listed comes back in the split set,
// with a default language system of no features, when the split left it out for having none in this
// table: without it HarfBuzz shapes text of no script of the font (a mark alone, say) by another
// script's features.
void KeepDefaultScript(TOpenTypeFeatureSet& aSplit, const TMemoryStream* aRead);

} // namespace qm
