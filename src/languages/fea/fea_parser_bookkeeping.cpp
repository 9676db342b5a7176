/*
 * Files each lookup made while a feature block is parsed under the script and language in force,
 * and turns these lists into features when the block ends. FeatureStart has to come first, as it
 * empties the lists and enters the declared language systems; script and language statements then
 * move the active entry, PrepareLookup creates lookups and passes them to AddLookup, and
 * FeatureEnd commits the result. The active and helper lookup slots hold the lookup and subtable
 * being filled. Their conflict tests compare a new entry with that subtable's contents, using an
 * index from first input glyph to item positions.
 */
#include "languages/fea/fea_parser.h"

#include "languages/framework/compiler_lookups.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"

#include <unordered_set>

namespace qm {

// ---- the collections of a feature block

TLanguageLookups* TScriptLookups::AddLanguageLookups(TOpenTypeFeatureLanguage* aLanguage) {
    // Entries are held by unique_ptr, so the returned pointer, which the provider keeps as its
    // active language, survives later additions to the list.
    fLanguagesLookups.push_back(std::make_unique<TLanguageLookups>(aLanguage));
    return fLanguagesLookups.back().get();
}

TLanguageLookups* TScriptLookups::FindLanguageLookups(uint32_t aTag) const {
    for (const auto& entry : fLanguagesLookups) {
        if (entry->fLanguage->Tag().Signature == aTag) {
            return entry.get();
        }
    }
    return nullptr;
}

void TFeatureLookupProvider::FeatureStart(TFEAToken* aToken, uint32_t aFeatureTag) {
    // The reset has to come before the language systems are entered, since it clears the very list
    // they go into. Entering them up front lets a block without any script statement still reach
    // every declared language.
    FeatureReset();
    AddLanguageSystems(fParser->fLanguageSystems);
    fFeatureToken = aToken;
    fFeatureTag = aFeatureTag;
}

void TFeatureLookupProvider::FeatureReset() {
    // This destroys the entries that the active script and language point to, so both pointers are
    // nulled with them.
    fScriptsLookups.clear();
    fLookups.clear();
    fActiveScript = nullptr;
    fActiveLanguage = nullptr;
    fFeatureParam = nullptr;
}

void TFeatureLookupProvider::AddLanguageSystems(const TLanguageSystems& aList) {
    for (TOpenTypeFeatureLanguage* language : aList) {
        TOpenTypeFeatureScript* script = language->Script();
        // The flat list is regrouped by script: latn with its default language, latn with TRK and
        // cyrl with its default language become two script entries, the first holding two
        // languages. A repeated pair finds its entry and adds nothing.
        TScriptLookups* scriptLookups = FindScriptLookups(script->Tag().Signature);
        if (scriptLookups == nullptr) {
            scriptLookups = AddScriptLookups(script);
        }
        TLanguageLookups* languageLookups = scriptLookups->FindLanguageLookups(language->Tag().Signature);
        if (languageLookups == nullptr) {
            languageLookups = scriptLookups->AddLanguageLookups(language);
        }
        // The flag sets declared languages apart from those that only a statement inside the block
        // brings in; CommitFeature uses it to decide who gets the lookups written before the first
        // script statement.
        languageLookups->fIsLanguageSystem = true;
    }
}

TScriptLookups* TFeatureLookupProvider::FindScriptLookups(uint32_t aTag) const {
    for (const auto& entry : fScriptsLookups) {
        if (entry->fScript->Tag().Signature == aTag) {
            return entry.get();
        }
    }
    return nullptr;
}

TScriptLookups* TFeatureLookupProvider::AddScriptLookups(TOpenTypeFeatureScript* aScript) {
    fScriptsLookups.push_back(std::make_unique<TScriptLookups>(aScript));
    return fScriptsLookups.back().get();
}

void TFeatureLookupProvider::SetActiveScript(TFEAToken* aToken, uint32_t aScriptTag) {
    // A script statement ends the previous language. Until a language statement follows, AddLookup
    // falls back to the new script's default language.
    fActiveLanguage = nullptr;
    fActiveScript = FindScriptLookups(aScriptTag);
    if (fActiveScript == nullptr) {
        TOpenTypeFeatureSet* featureSet = fParser->FeatureSet();
        TOpenTypeFeatureScript* script = featureSet->Scripts()->FindByEnum(aScriptTag);
        if (script == nullptr) {
            script = featureSet->AddScript(TOpenTypeScriptTag(aScriptTag));
        }
        fActiveScript = AddScriptLookups(script);
    } else if (fActiveScript->fSpecifiedCount > 0) {
        // The count records script statements, not the existence of the entry. A script entered
        // from the language systems has had none, so its first statement in the block gives no
        // warning.
        fParser->Errors()->RaiseWarning(aToken, u"script \"%s\" behavior already specified",
                                        {FeatureTagToTrimmedString(aScriptTag)});
    }
    ++fActiveScript->fSpecifiedCount;
}

void TFeatureLookupProvider::SetActiveLanguage(TFEAToken* aToken, uint32_t aLanguageTag,
                                               bool aIncludeDefaults) {
    // A script has to be active already, through SetActiveScript or ForceActiveScript, because the
    // pointer is used without a test.
    fActiveLanguage = fActiveScript->FindLanguageLookups(aLanguageTag);
    if (fActiveLanguage == nullptr) {
        TOpenTypeFeatureScript* script = fActiveScript->fScript;
        // A script keeps its default language apart from its list of languages, so the default tag
        // is not searched for in that list.
        TOpenTypeFeatureLanguage* language = aLanguageTag == DefaultLanguageTag
                                                 ? script->DefaultLanguage()
                                                 : script->Languages()->FindByEnum(aLanguageTag);
        if (language == nullptr) {
            language = fParser->FeatureSet()->AddLanguage(script, TOpenTypeLanguageTag(aLanguageTag));
            fParser->AttachDeclaration(language, aToken);
        }
        fActiveLanguage = fActiveScript->AddLanguageLookups(language);
    } else if (fActiveLanguage->fSpecifiedCount > 0) {
        fParser->Errors()->RaiseWarning(aToken, u"language \"%s\" behavior already specified",
                                        {LanguageTagToTrimmedString(aLanguageTag)});
    }
    if (aLanguageTag == DefaultLanguageTag && !aIncludeDefaults) {
        fParser->Errors()->RaiseSyntaxError(aToken, u"exclude not allowed on default language system");
    }
    // When a language is specified twice, the last statement decides for all its lookups, since
    // the flag is read only at commit.
    fActiveLanguage->fIncludeDefaults = aIncludeDefaults;
    ++fActiveLanguage->fSpecifiedCount;
}

void TFeatureLookupProvider::ForceActiveScript() {
    // FeatureStart enters the language systems in order, so the front entry is the script of the
    // first declared one. Without any entry no script is active and lookups go to the common list.
    fActiveScript = fScriptsLookups.empty() ? nullptr : fScriptsLookups.front().get();
}

void TFeatureLookupProvider::AddLookup(TAbstractFeatureSetLookup* aLookup) {
    // Lookups made before any script statement belong to no single language; CommitFeature hands
    // them out to those entitled to them.
    if (fActiveScript == nullptr) {
        fLookups.push_back(aLookup);
        return;
    }
    if (fActiveLanguage == nullptr) {
        // The default language chosen here stays active, so the following lookups go straight to
        // the same entry until another statement changes it.
        fActiveLanguage = fActiveScript->FindLanguageLookups(DefaultLanguageTag);
        if (fActiveLanguage == nullptr) {
            TOpenTypeFeatureScript* script = fActiveScript->fScript;
            TOpenTypeFeatureLanguage* language = script->DefaultLanguage();
            if (language == nullptr) {
                language =
                    fParser->FeatureSet()->AddLanguage(script, TOpenTypeLanguageTag(DefaultLanguageTag));
                // No language statement exists to point at, so the feature's own token serves as
                // the place of declaration.
                fParser->AttachDeclaration(language, fFeatureToken);
            }
            fActiveLanguage = fActiveScript->AddLanguageLookups(language);
        }
    }
    fActiveLanguage->fLookups.push_back(aLookup);
}

void TFeatureLookupProvider::FeatureEnd() {
    // PrepareAaltFeature has already created the aalt feature and linked it to its languages;
    // committing here as well would register it by a second route.
    if (fFeatureTag != FeatureTag("aalt")) {
        CommitFeature();
    }
    // Cleared only after the commit, which uses the token for its warnings, declarations and
    // references.
    fFeatureToken = nullptr;
}

void TFeatureLookupProvider::CommitFeature() {
    TOpenTypeFeatureSet* featureSet = fParser->FeatureSet();
    const TOpenTypeFeatureTagRec tag(fFeatureTag);
    bool firstDuplicate = true;
    // Every language entry is tied to a feature of its own. Take lookup A before any script
    // statement, B after script latn and C after language TRK, with latn's default language
    // declared: TRK gets A, B and C if it includes the defaults, and only C if it excludes them.
    for (const auto& scriptLookups : fScriptsLookups) {
        const TLanguageLookups* defaultEntry = scriptLookups->FindLanguageLookups(DefaultLanguageTag);
        for (const auto& entry : scriptLookups->fLanguagesLookups) {
            TOpenTypeFeatureLanguage* language = entry->fLanguage;
            // A feature of this tag left by an earlier block is reused, so the new lookups are
            // added behind its own. The warning comes once for a block, however many languages are
            // affected.
            TOpenTypeFeature* feature = language->Features()->FindByTag(tag);
            if (feature != nullptr) {
                if (firstDuplicate) {
                    fParser->Errors()->RaiseWarning(
                        fFeatureToken, u"Feature with same feature tag \"%s\" found", {tag.ToWideString()});
                }
                firstDuplicate = false;
            } else {
                feature = featureSet->AddFeature(tag, false);
                NameNewFeature(feature);
                fParser->AttachDeclaration(feature, fFeatureToken);
                language->Features()->Add(feature);
            }
            // The language system refers to the feature: it is not an unreferenced one.
            TCompilerData<TFEAToken>* data = fParser->EnsureCompilerData(feature);
            // An earlier block may have set the reference already, and then its token is kept.
            if (data->fRefToken == nullptr) {
                data->fRefToken = fFeatureToken;
            }
            // The parameters are stored by feature, so each language's feature gets an entry
            // pointing to the same ones, and a later block with parameters replaces those of an
            // earlier block.
            if (fFeatureParam != nullptr) {
                fParser->FeatureFeatureParamDictionary()[feature] = fFeatureParam;
            }
            if (entry->fIncludeDefaults) {
                // The lookups before the first script statement reach a declared language system, and
                // a language that takes the defaults of a script whose default language is declared.
                const bool defaultDeclared =
                    defaultEntry != nullptr && defaultEntry != entry.get() && defaultEntry->fIsLanguageSystem;
                if (entry->fIsLanguageSystem || defaultDeclared) {
                    AddLookupsToFeature(feature, fLookups);
                }
                // The script's default lookups go in before the language's own, and the default
                // entry skips this step so that its list is not added twice.
                if (defaultEntry != nullptr && defaultEntry != entry.get()) {
                    AddLookupsToFeature(feature, defaultEntry->fLookups);
                }
            }
            AddLookupsToFeature(feature, entry->fLookups);
        }
    }
}

void TFeatureLookupProvider::NameNewFeature(TOpenTypeFeature* aFeature) {
    const TOpenTypeFeatureList& features = *fParser->FeatureSet()->Features();
    // The name index grows with the feature list. Fewer features than were indexed means that some
    // were deleted and their names may be free again, so it is rebuilt from the start.
    if (fIndexedFeatures > features.Count()) {
        fFeatureNames.clear();
        fFeatureNumbers.clear();
        fIndexedFeatures = 0;
    }
    // Every feature but the new one, the last of the list.
    for (; fIndexedFeatures < features.Count() - 1; ++fIndexedFeatures) {
        fFeatureNames.insert(AnsiLowerCase(features.Items(fIndexedFeatures)->Name()));
    }
    // The first feature of a tag is named after it, and later ones get a number: smcp, smcp1,
    // smcp2. A tag ending in a digit gets an underscore first, so the second ss01 becomes ss01_1
    // and not ss011. Names are compared without regard to case.
    std::u16string name = FeatureTagToTrimmedString(aFeature->Tag().Signature);
    if (name.empty() || fFeatureNames.contains(AnsiLowerCase(name))) {
        std::u16string base = name;
        if (!base.empty() && base.back() >= u'0' && base.back() <= u'9') {
            base += u'_';
        }
        // The last number used is remembered for each base, so a further feature of the same tag
        // does not try the taken numbers again. The loop still skips a number whose name is in use
        // for another reason.
        int32_t& n = fFeatureNumbers[base];
        do {
            ++n;
            name = Format(u"%s%d", {base, n});
        } while (fFeatureNames.contains(AnsiLowerCase(name)));
    }
    aFeature->SetName(name);
    fFeatureNames.insert(AnsiLowerCase(name));
    // The new feature's name was inserted just above, so it counts as indexed and the next call
    // starts behind it.
    ++fIndexedFeatures;
}

void TFeatureLookupProvider::AddLookupsToFeature(TOpenTypeFeature* aFeature,
                                                 const std::vector<TAbstractFeatureSetLookup*>& aLookups) {
    if (aLookups.empty()) {
        return;
    }
    TFeatureSetLookupReferenceList& listed = *aFeature->Lookups();
    // A long feature is asked through a set of what it lists.
    std::unordered_set<const TAbstractFeatureSetLookup*> present(listed.begin(), listed.end());
    for (TAbstractFeatureSetLookup* lookup : aLookups) {
        TCompilerData<TFEAToken>* data = fParser->EnsureCompilerData(lookup);
        // Set before the duplicate test, so a lookup counts as referenced by this feature even
        // when it is already listed.
        data->fRefToken = fFeatureToken;
        // The set takes in lookups as they are added, so a repeat within aLookups is caught just
        // like one the feature listed before.
        if (!present.insert(lookup).second) {
            fParser->Errors()->RaiseWarning(
                data->fDeclToken, u"Lookup \"%s\" already used in feature \"%s\".",
                {TFEAParser::DisplayName(lookup->Name()), FeatureTagToTrimmedString(fFeatureTag)});
            continue;
        }
        listed.Add(lookup);
    }
}

// ---- lookup-data slots

void TActiveLookupData::Clear() {
    // PrepareLookup takes a set token to mean a labelled lookup, so a token left behind would give
    // the next unnamed lookup the old label.
    fLookupToken = nullptr;
    fLookupLabel.clear();
    fLastSubtableToken = nullptr;
    fLookup = nullptr;
    fLookupSub = nullptr;
    fLookupItemType = TGSUBSimpleItemType::sitInvalid;
}

TAbstractContextBaseLookupSub* TActiveLookupData::LookupContext() const {
    // The result is null both when no subtable is open and when it is of another kind, so callers
    // can test the kind and fetch the subtable in one step. The other casts below work the same
    // way.
    return dynamic_cast<TAbstractContextBaseLookupSub*>(fLookupSub);
}

TGPOSCursiveLookupSub* TActiveLookupData::LookupCursive() const {
    return dynamic_cast<TGPOSCursiveLookupSub*>(fLookupSub);
}

TGPOSMarkToXXXLookupSub* TActiveLookupData::LookupMarkTo() const {
    if (dynamic_cast<TGPOSMarkToXXXLookup*>(fLookup) == nullptr) {
        return nullptr;
    }
    return dynamic_cast<TGPOSMarkToXXXLookupSub*>(fLookupSub);
}

namespace {

// The three mark attachment kinds share one subtable class, so the kind has to be read from the
// lookup that owns the subtable.
TGPOSMarkToXXXLookupSub* MarkSubOfType(TAbstractFeatureSetLookup* aLookup, TGPOSMarkToXXXLookupSub* aSub,
                                       TMarkType aType) {
    auto* lookup = dynamic_cast<TGPOSMarkToXXXLookup*>(aLookup);
    return aSub != nullptr && lookup != nullptr && lookup->MarkType() == aType ? aSub : nullptr;
}

} // namespace

TGPOSMarkToXXXLookupSub* TActiveLookupData::LookupMarkToBase() const {
    return MarkSubOfType(fLookup, LookupMarkTo(), TMarkType::mtMarkToBase);
}

TGPOSMarkToXXXLookupSub* TActiveLookupData::LookupMarkToMark() const {
    return MarkSubOfType(fLookup, LookupMarkTo(), TMarkType::mtMarkToMark);
}

TGPOSMarkToXXXLookupSub* TActiveLookupData::LookupMarkToLigature() const {
    return MarkSubOfType(fLookup, LookupMarkTo(), TMarkType::mtMarkToLigature);
}

TGPOSPairLookupSub* TActiveLookupData::LookupPair() const {
    return dynamic_cast<TGPOSPairLookupSub*>(fLookupSub);
}

TGSUBRevChainingContextLookupSub* TActiveLookupData::LookupReverseContext() const {
    return dynamic_cast<TGSUBRevChainingContextLookupSub*>(fLookupSub);
}

TAbstractGSUBSimpleLookupSub* TActiveLookupData::LookupSimple() const {
    return dynamic_cast<TAbstractGSUBSimpleLookupSub*>(fLookupSub);
}

TGPOSSingleLookupSub* TActiveLookupData::LookupSingle() const {
    return dynamic_cast<TGPOSSingleLookupSub*>(fLookupSub);
}

bool TActiveLookupData::IsLookupContextGPOS() const {
    // A lookup that is not contextual gives false here and in IsLookupContextGSUB, so false from
    // one does not imply true from the other.
    const auto* lookup = dynamic_cast<const TCompilerLookupContext*>(fLookup);
    return lookup != nullptr && lookup->IsGPOS();
}

bool TActiveLookupData::IsLookupContextGSUB() const {
    const auto* lookup = dynamic_cast<const TCompilerLookupContext*>(fLookup);
    return lookup != nullptr && lookup->IsGSUB();
}

TEntryFitValue TActiveLookupData::HasMarkToConflict(const TGlyphClass* aMark) const {
    // With [acute grave] present, the same class again is a duplicate, [grave tilde] is refused
    // because it shares grave, and [tilde] is allowed. The first class that matches or overlaps
    // decides.
    const TGPOSMarkToXXXLookupSub* sub = LookupMarkTo();
    if (sub == nullptr) {
        return TEntryFitValue::fvAllow;
    }
    for (const TGlyphClass* mark : sub->Marks()) {
        if (mark == nullptr) {
            continue;
        }
        // Equality has to be tested first, because equal classes overlap as well and would
        // otherwise be refused.
        if (mark->Matches(aMark)) {
            return TEntryFitValue::fvDuplicate;
        }
        if (mark->OverlapsWith(aMark)) {
            return TEntryFitValue::fvRefuse;
        }
    }
    return TEntryFitValue::fvAllow;
}

bool TActiveLookupData::ItemDecides(const TGSUBSimpleItem* aItem, const TGSUBSimpleItem* aEntry,
                                    TEntryFitValue& aFit) {
    // False means that the item has no bearing on the entry: aFit is left alone and the caller
    // goes on to the next item. An item with more input positions than the entry, or one that does
    // not cover its first position, is such a case.
    const TGlyphClassReferenceList& input = aItem->Input();
    const TGlyphClassReferenceList& entryInput = aEntry->Input();
    const int32_t positions = input.Count();
    if (positions > entryInput.Count()) {
        return false;
    }
    int32_t covered = 0;
    // Counts the leading positions whose class holds the entry's class entirely. A missing class
    // on either side ends the count.
    while (covered < positions) {
        const TGlyphClass* own = input.Items(covered);
        const TGlyphClass* wanted = entryInput.Items(covered);
        if (own == nullptr || wanted == nullptr || !own->Contains(wanted)) {
            break;
        }
        ++covered;
    }
    if (covered == 0) {
        return false;
    }
    // Part of the input is covered: an item for f f against an entry for f i covers one position
    // of two, and the entry is refused.
    if (covered < positions) {
        aFit = TEntryFitValue::fvRefuse;
        return true;
    }
    // The item's whole input is covered, so the outputs decide: after a by x, another a by x is a
    // duplicate and a by y is refused.
    aFit =
        aItem->Output().Matches(&aEntry->Output()) ? TEntryFitValue::fvDuplicate : TEntryFitValue::fvRefuse;
    return true;
}

void TActiveLookupData::UpdateInputIndex(const TAbstractGSUBSimpleLookupSub* aSub) {
    const TGSUBSimpleList& items = aSub->Items();
    // The index is brought up to date on demand rather than by whoever adds items. With five items
    // indexed and seven present, only positions 5 and 6 are read.
    const auto known = static_cast<int32_t>(fIndexedItems.size());
    bool fresh = aSub != fIndexedSub || items.Count() < known;
    if (!fresh && known > 0) {
        // Another item at the last indexed position shows that the list was changed and not merely
        // extended, so the stored positions no longer hold.
        fresh = items.Items(known - 1) != fIndexedItems.back();
    }
    if (fresh) {
        fIndexedSub = aSub;
        fIndexedItems.clear();
        fInputIndex.clear();
    }
    for (auto i = static_cast<int32_t>(fIndexedItems.size()); i < items.Count(); ++i) {
        const TGSUBSimpleItem* item = items.Items(i);
        // Pushed before the test for a missing class, so that the number of indexed items always
        // equals the next position to read.
        fIndexedItems.push_back(item);
        const TGlyphClass* first = item->Input().Count() > 0 ? item->Input().Items(0) : nullptr;
        if (first == nullptr) {
            continue;
        }
        for (const TGlyphContainer* glyph : first->Glyphs()) {
            std::vector<int32_t>& positions = fInputIndex[glyph];
            // A glyph may occur twice in one class. Positions are added in rising order, so
            // looking at the last one is enough to keep each position once.
            if (positions.empty() || positions.back() != i) {
                positions.push_back(i);
            }
        }
    }
}

TEntryFitValue TActiveLookupData::HasSimpleInputConflict(const TGSUBSimpleItem* aEntry) {
    const TAbstractGSUBSimpleLookupSub* sub = LookupSimple();
    if (sub == nullptr) {
        return TEntryFitValue::fvAllow;
    }
    const TGSUBSimpleList& items = sub->Items();
    TEntryFitValue fit = TEntryFitValue::fvAllow;
    const TGlyphClass* first = aEntry->Input().Count() > 0 ? aEntry->Input().Items(0) : nullptr;
    TGlyphContainer* glyph = nullptr;
    if (first == nullptr || !first->TryGetPrimaryGlyph(glyph)) {
        // An entry without a first input glyph is covered by any item: every item is asked.
        for (const TGSUBSimpleItem* item : items) {
            if (ItemDecides(item, aEntry, fit)) {
                return fit;
            }
        }
        return TEntryFitValue::fvAllow;
    }
    // Only an item whose first input class holds the entry's first glyph can cover the entry.
    UpdateInputIndex(sub);
    const auto found = fInputIndex.find(glyph);
    if (found == fInputIndex.end()) {
        return TEntryFitValue::fvAllow;
    }
    // Positions are stored in rising order, so the first item to decide is the same one that a
    // walk through the whole list would find.
    for (const int32_t position : found->second) {
        if (ItemDecides(items.Items(position), aEntry, fit)) {
            return fit;
        }
    }
    return TEntryFitValue::fvAllow;
}

bool TActiveLookupData::InputExists(const TGSUBSimpleItem* aEntry) {
    // Unlike HasSimpleInputConflict, this asks whether an item's input matches and leaves the
    // outputs out of it. Without a simple subtable open, nothing can match.
    const TAbstractGSUBSimpleLookupSub* sub = LookupSimple();
    if (sub == nullptr) {
        return false;
    }
    const TGlyphClass* first = aEntry->Input().Count() > 0 ? aEntry->Input().Items(0) : nullptr;
    if (first == nullptr || first->GlyphCount() == 0) {
        // An empty or missing first class matches no item's input but by a walk of them all.
        return sub->Items().InputExists(aEntry);
    }
    // An item with the same input has the same first class, so it holds the entry's first glyph.
    UpdateInputIndex(sub);
    // The class was found above to have at least one glyph, so there is a first one to look up.
    const auto found = fInputIndex.find(first->Glyphs().First());
    if (found == fInputIndex.end()) {
        return false;
    }
    const TGSUBSimpleList& items = sub->Items();
    for (const int32_t position : found->second) {
        if (items.Items(position)->MatchesInput(aEntry)) {
            return true;
        }
    }
    return false;
}

void TActiveLookupData::DeleteLastSub() {
    // Available has to be asked first, since the second test goes through fLookup.
    if (!Available() || fLookup->SubTables().Count() == 0) {
        return;
    }
    TFeatureSetLookupSubList& subTables = fLookup->SubTables();
    subTables.Delete(subTables.Count() - 1);
    // The count is read again after the deletion: with three subtables, index 2 is removed and
    // index 1 becomes the current one. Without this step the slot would go on pointing to the
    // removed subtable.
    fLookupSub = subTables.Count() > 0 ? subTables.Items(subTables.Count() - 1) : nullptr;
}

// ---- lookups of the parser

void TFEAParser::ClearLookupData() {
    fActiveLookup.Clear();
    fHelperLookup.Clear();
}

void TFEAParser::ResetLookupFlags() {
    // PrepareLookup copies the flags and the filter class into a lookup as it creates it, so the
    // reset acts on later lookups and leaves earlier ones as they are.
    fActiveFlags = 0;
    fActiveAttachClass = nullptr;
    fActiveFilterClass = nullptr;
}

void TFEAParser::StartSubTable(TActiveLookupData& aData, TFEAToken* aHintToken) {
    TFEAToken* pivot = fWalker->Pivot();
    // The slot's lookup has to be set before this call, as the new subtable is added to it.
    aData.fLookupSub = aData.fLookup->AddSubTable();
    // Kept so that CloseSubTable can point its warning at the place where the subtable began.
    aData.fLastSubtableToken = pivot;
    AttachDeclaration(aData.fLookupSub, pivot);
    // The source of the pair classes is settled anew for each subtable, so the previous subtable's
    // choice must not carry over.
    aData.LookupPairSource = TGlyphClassSource::gcsUndefined;
    if (aHintToken != nullptr) {
        fErrors->RaiseHint(aHintToken, u"A new subtable has been started");
    }
}

void TFEAParser::CloseSubTable(TActiveLookupData& aData) {
    // An empty slot is accepted, which lets PrepareLookup call this before the first lookup. An
    // empty subtable is only reported: it stays in the lookup and just the slot lets go of it.
    if (aData.fLookup != nullptr && aData.fLookupSub != nullptr && aData.fLookupSub->Empty()) {
        fErrors->RaiseWarning(aData.fLastSubtableToken, u"Useless subtable statement");
    }
    aData.fLookupSub = nullptr;
}

void TFEAParser::AddToLookupOrder(TAbstractFeatureSetLookup* aLookup) {
    // The order is kept by name, so the lookup must have its final name before it comes here. A
    // name already listed keeps its earlier place.
    if (fLookupOrderNames.insert(aLookup->Name()).second) {
        fLookupOrderList.Add(aLookup->Name());
    }
}

void TFEAParser::PrepareLookup(TFEAToken* aToken, TFeatureSetLookupClass aLookupClass,
                               TActiveLookupData& aData) {
    // The previous subtable is closed while the slot still refers to its lookup; the next lines
    // replace that lookup.
    CloseSubTable(aData);
    TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(aLookupClass);
    aData.fLookup = lookup;
    lookup->SetFlags(fActiveFlags);
    lookup->SetFilterClass(fActiveFilterClass);
    if (aData.fLookupToken != nullptr) {
        lookup->SetName(aData.fLookupLabel);
        // The provider's token is null once a feature has ended, so a labelled lookup made after
        // that starts without a reference and gets one when AddLookupsToFeature lists it in a
        // feature.
        AttachDeclaration(lookup, aData.fLookupToken)->fRefToken = fProvider.fFeatureToken;
    } else {
        // The new lookup is already counted, so the seventh lookup of the set ends in
        // InlineLookup7.
        lookup->SetName(Format(u"%sInlineLookup%d",
                               {std::u16string(kTempLookupPrefix), fFeatureSet->Lookups()->Count()}));
        AttachDeclaration(lookup, aToken)->fRefToken = fWalker->Pivot();
    }
    StartSubTable(aData, nullptr);
    // A lookup made for a contextual rule is reached through that rule, so the feature does not
    // list it. Inside a feature it still gets its place in the lookup order and is offered to aalt
    // below.
    if (!aData.fInContext) {
        fProvider.AddLookup(lookup);
    }
    if (fProvider.InFeature()) {
        AddToLookupOrder(lookup);
        AddAaltLookup(fProvider.fFeatureTag, lookup);
    }
}

} // namespace qm
