#pragma once
// Where the rules of a feature file land: the lookup-data slots that rules add their items to, and the
// provider that collects the lookups of a feature block per script and language and writes the feature
// into every language system when the block ends.
//
// Inside a feature block, lookups made before the first script statement belong to every declared
// language system; those after a script statement but before any language statement to that script's
// default language; every other language of the script inherits the default language's lookups unless
// it excludes them. A committed feature lists the script-independent lookups first, then the default
// language's, then the language's own, each in the order they were made.

#include "languages/fea/fea_token_walker.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/glyph_class.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TAbstractContextBaseLookupSub;
class TFEAParser;
class TFeatureParam;
class TGPOSCursiveLookupSub;
class TGPOSMarkToXXXLookupSub;
class TGPOSPairLookupSub;
class TGPOSSingleLookupSub;
class TGSUBRevChainingContextLookupSub;
class TAbstractGSUBSimpleLookupSub;
class TGlyphContainer;
class TLanguageSystems;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;

// How an entry fits the subtable it is about to join.
enum class TEntryFitValue : uint8_t { fvAllow, fvRefuse, fvDuplicate };

// What one language collects inside one feature block.
class TLanguageLookups {
public:
    explicit TLanguageLookups(TOpenTypeFeatureLanguage* aLanguage) : fLanguage(aLanguage) {}

    TOpenTypeFeatureLanguage* fLanguage;
    // The language statements that selected it in the block.
    int32_t fSpecifiedCount = 0;
    // Not owned, in the order they were registered (repeats included).
    std::vector<TAbstractFeatureSetLookup*> fLookups;
    bool fIncludeDefaults = true;
    // The pair (script, language) was declared by a languagesystem statement.
    bool fIsLanguageSystem = false;
};

// What one script collects inside one feature block.
class TScriptLookups {
public:
    explicit TScriptLookups(TOpenTypeFeatureScript* aScript) : fScript(aScript) {}

    TLanguageLookups* AddLanguageLookups(TOpenTypeFeatureLanguage* aLanguage);
    // The first entry whose language has the tag; none when there is none.
    TLanguageLookups* FindLanguageLookups(uint32_t aTag) const;

    TOpenTypeFeatureScript* fScript;
    // The script statements that selected it in the block.
    int32_t fSpecifiedCount = 0;
    std::vector<std::unique_ptr<TLanguageLookups>> fLanguagesLookups;
};

// Distributes the lookups of the feature block being parsed over its scripts and languages.
class TFeatureLookupProvider {
public:
    explicit TFeatureLookupProvider(TFEAParser* aParser) : fParser(aParser) {}

    // A new block: the collections start from the declared language systems.
    void FeatureStart(TFEAToken* aToken, uint32_t aFeatureTag);
    void FeatureReset();
    void AddLanguageSystems(const TLanguageSystems& aList);
    TScriptLookups* FindScriptLookups(uint32_t aTag) const;
    TScriptLookups* AddScriptLookups(TOpenTypeFeatureScript* aScript);
    void SetActiveScript(TFEAToken* aToken, uint32_t aScriptTag);
    // Needs an active script. Language tag 0 is the default language.
    void SetActiveLanguage(TFEAToken* aToken, uint32_t aLanguageTag, bool aIncludeDefaults);
    // The first script of the block becomes the active one.
    void ForceActiveScript();
    // Registers the lookup under the active script and language (with none active, for every declared
    // language system).
    void AddLookup(TAbstractFeatureSetLookup* aLookup);
    // Commits the feature (but for aalt) and leaves the block.
    void FeatureEnd();
    void CommitFeature();
    void AddLookupsToFeature(TOpenTypeFeature* aFeature,
                             const std::vector<TAbstractFeatureSetLookup*>& aLookups);

    bool InFeature() const { return fFeatureToken != nullptr; }

    TFEAParser* fParser;
    // Registered while no script was active in the block.
    std::vector<TAbstractFeatureSetLookup*> fLookups;
    std::vector<std::unique_ptr<TScriptLookups>> fScriptsLookups;
    TLanguageLookups* fActiveLanguage = nullptr;
    TScriptLookups* fActiveScript = nullptr;
    // The tag token of the feature block being parsed; none outside feature blocks.
    TFEAToken* fFeatureToken = nullptr;
    uint32_t fFeatureTag = 0;
    // The parameters declared in the block, or none.
    TFeatureParam* fFeatureParam = nullptr;

private:
    // Names a new feature of the set as the feature list's ForceUniqueName would (the tag text, else
    // the tag text numbered), from an index of the names taken.
    void NameNewFeature(TOpenTypeFeature* aFeature);

    // The features' names, in AnsiLowerCase, of the first fIndexedFeatures features of the set.
    std::unordered_set<std::u16string> fFeatureNames;
    int32_t fIndexedFeatures = 0;
    // Per numbered base, the numbers up to this one are taken.
    std::unordered_map<std::u16string, int32_t> fFeatureNumbers;
};

// The lookup and subtable that rules are currently added to.
class TActiveLookupData {
public:
    explicit TActiveLookupData(bool aInContext) : fInContext(aInContext) {}

    void Clear();
    bool Available() const { return fLookup != nullptr; }

    // The current subtable when it is of that kind, else none.
    TAbstractContextBaseLookupSub* LookupContext() const;
    TGPOSCursiveLookupSub* LookupCursive() const;
    TGPOSMarkToXXXLookupSub* LookupMarkTo() const;
    TGPOSMarkToXXXLookupSub* LookupMarkToBase() const;
    TGPOSMarkToXXXLookupSub* LookupMarkToMark() const;
    TGPOSMarkToXXXLookupSub* LookupMarkToLigature() const;
    TGPOSPairLookupSub* LookupPair() const;
    TGSUBRevChainingContextLookupSub* LookupReverseContext() const;
    TAbstractGSUBSimpleLookupSub* LookupSimple() const;
    TGPOSSingleLookupSub* LookupSingle() const;

    // The lookup is a contextual placeholder whose table is that one.
    bool IsLookupContextGPOS() const;
    bool IsLookupContextGSUB() const;

    // Whether a mark class may join the current mark-attachment subtable: an equal class is there
    // already (fvDuplicate), one sharing a glyph (fvRefuse), or neither.
    TEntryFitValue HasMarkToConflict(const TGlyphClass* aMark) const;
    // Whether a substitution may join the current simple-substitution subtable: the first item whose
    // leading inputs cover the entry's decides (the same outputs fvDuplicate, else fvRefuse; an item
    // covered only in part fvRefuse). Items are found through an index by the glyphs of their first
    // input class, brought up to date with the items appended since the last question (the parser only
    // appends items to a subtable while it fills it).
    TEntryFitValue HasSimpleInputConflict(const TGSUBSimpleItem* aEntry);
    // Whether an item of the current simple-substitution subtable has the entry's input, asked of the
    // same index.
    bool InputExists(const TGSUBSimpleItem* aEntry);
    // Deletes the lookup's last subtable; the one before becomes current.
    void DeleteLastSub();

    // The keyword token of the open lookup block; none for rules outside one.
    TFEAToken* fLookupToken = nullptr;
    std::u16string fLookupLabel;
    TFEAToken* fLastSubtableToken = nullptr;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    TAbstractFeatureSetLookupSub* fLookupSub = nullptr;
    TGSUBSimpleItemType fLookupItemType = TGSUBSimpleItemType::sitInvalid;
    TGlyphClassSource LookupPairSource = TGlyphClassSource::gcsUndefined;
    const bool fInContext;

private:
    // True when the item decides for the entry; aFit is then its answer.
    static bool ItemDecides(const TGSUBSimpleItem* aItem, const TGSUBSimpleItem* aEntry,
                            TEntryFitValue& aFit);
    void UpdateInputIndex(const TAbstractGSUBSimpleLookupSub* aSub);

    // Items of the indexed subtable by the glyphs of their first input class: positions, ascending.
    const TAbstractGSUBSimpleLookupSub* fIndexedSub = nullptr;
    std::vector<const TGSUBSimpleItem*> fIndexedItems;
    std::unordered_map<const TGlyphContainer*, std::vector<int32_t>> fInputIndex;
};

} // namespace qm
