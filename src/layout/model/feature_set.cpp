#include "layout/model/feature_set.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/binary/feature_set_writer.h"
#include "layout/binary/gdef_writer.h"
#include "layout/lookups/lookup_classes.h"
#include "layout/model/context_lookups.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "variation/variation_axes.h"

#include <exception>
#include <map>
#include <mutex>
#include <unordered_map>

namespace qm {

namespace {

struct TLookupClassRegistry {
    std::mutex Lock;
    std::map<int32_t, TFeatureSetLookupClass> Classes;
};

// The concrete lookup classes live above the model; they are entered once, before the registry is first
// read or changed, so that a class registered later (a test's stand-in) replaces them.
TLookupClassRegistry& LookupClassRegistry() {
    static TLookupClassRegistry registry;
    static std::once_flag standardClassesRegistered;
    std::call_once(standardClassesRegistered, [] {
        for (const TStandardLookupClass& entry : StandardLookupClassesByKind()) {
            registry.Classes[entry.Kind] = entry.Class;
        }
    });
    return registry;
}

// The kinds a lookup can be created with: the GPOS kinds 1 to 7 and the GSUB kinds 11 to 15 and 17.
// The plain context kinds 8 and 16 are not among them (context lookups become chained context lookups
// when they are created by kind or cloned), nor are 0 (unknown) and 255 (extension), whose lookups only
// the font reader makes, by class.
bool IsKindCreatableByFeatureSet(int32_t aKind) {
    return (aKind >= 1 && aKind <= 7) || (aKind >= 11 && aKind <= 15) || aKind == 17;
}

// See MarkGlyphFlags: the passes allowed per glyph of the font.
constexpr int64_t kMarkGlyphFlagsPassesPerGlyph = 64;

} // namespace

TOpenTypeFeatureSet::TOpenTypeFeatureSet(TFontContainer* aFontContainer)
    : fAnchors(std::make_unique<TGlyphAnchors>(this)),
      fAnchorClasses(std::make_unique<TAnchorClassList>(true)),
      fGlyphClasses(std::make_unique<TGlyphClassList>(this, true)), fFontContainer(aFontContainer),
      fScripts(std::make_unique<TOpenTypeFeatureScriptList>(this, true)),
      fFeatures(std::make_unique<TOpenTypeFeatureList>(this, true)),
      fLookups(std::make_unique<TFeatureSetLookupList>(this, true)),
      fVarFeatures(std::make_unique<TOpenTypeFeatureList>(this, true)),
      fVariations(std::make_unique<TOpenTypeFeatureVariationList>(this)),
      fTempRevLookups(std::make_unique<TFeatureSetLookupList>(this, true)),
      fFeatureParams(std::make_unique<TFeatureParams>()),
      fAttachClasses(std::make_unique<TGlyphClassReferenceList>(this)),
      fFilterClasses(std::make_unique<TGlyphClassReferenceList>(this)) {}

TOpenTypeFeatureSet::~TOpenTypeFeatureSet() {
    // What refers goes before what it refers to: scripts and feature variations (they refer to
    // features), then the features (they refer to lookups), then the lookups (their subtables refer to
    // glyph classes, anchor classes and other lookups), then the GDEF reference lists and the anchors,
    // and the classes last.
    fScripts.reset();
    fVariations.reset();
    fFeatures.reset();
    fVarFeatures.reset();
    fTempRevLookups.reset();
    fLookups.reset();
    fLookupsKeptForSharingLists.clear();
    fAttachClasses.reset();
    fFilterClasses.reset();
    fAnchors.reset();
    fAnchorClasses.reset();
    fGlyphClasses.reset();
    fFeatureParams.reset();
}

TGlyphAnchors* TOpenTypeFeatureSet::Anchors() const {
    return fAnchors.get();
}

TAnchorClassList* TOpenTypeFeatureSet::AnchorClasses() const {
    return fAnchorClasses.get();
}

TOpenTypeFeatureVariationList* TOpenTypeFeatureSet::Variations() const {
    return fVariations.get();
}

TOpenTypeFeatureScriptList* TOpenTypeFeatureSet::Scripts() const {
    return fScripts.get();
}

TOpenTypeFeatureList* TOpenTypeFeatureSet::Features() const {
    return fFeatures.get();
}

TOpenTypeFeatureList* TOpenTypeFeatureSet::VarFeatures() const {
    return fVarFeatures.get();
}

TFeatureParams* TOpenTypeFeatureSet::FeatureParams() const {
    return fFeatureParams.get();
}

TFeatureSetLookupClass TOpenTypeFeatureSet::RegisterLookupClass(int32_t aKind,
                                                                TFeatureSetLookupClass aClass) {
    TLookupClassRegistry& registry = LookupClassRegistry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    TFeatureSetLookupClass previous = nullptr;
    auto it = registry.Classes.find(aKind);
    if (it != registry.Classes.end()) {
        previous = it->second;
    }
    if (aClass == nullptr) {
        if (it != registry.Classes.end()) {
            registry.Classes.erase(it);
        }
    } else {
        registry.Classes[aKind] = aClass;
    }
    return previous;
}

TFeatureSetLookupClass TOpenTypeFeatureSet::LookupClassOfKind(int32_t aKind) {
    TLookupClassRegistry& registry = LookupClassRegistry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    auto it = registry.Classes.find(aKind);
    return it == registry.Classes.end() ? nullptr : it->second;
}

TFeatureSetLookupClass TOpenTypeFeatureSet::GetGSUBLookupType(int32_t aType) {
    return GSUBLookupClassOfType(aType);
}

TFeatureSetLookupClass TOpenTypeFeatureSet::GetGPOSLookupType(int32_t aType) {
    return GPOSLookupClassOfType(aType);
}

void TOpenTypeFeatureSet::Clear(bool aFull) {
    CountDeletion();
    // Users before what they use, as in the destructor.
    fScripts->Clear();
    fVariations->Clear();
    fFeatures->Clear();
    fLookups->Clear();
    fFeatureParams->Clear();
    fAttachClasses->Clear();
    fFilterClasses->Clear();
    if (aFull) {
        fAnchors->Clear();
        fAnchorClasses->Clear();
    }
    fGlyphClasses->Clear();
}

bool TOpenTypeFeatureSet::IsEmpty() const {
    return fScripts->Count() == 0 && fFeatures->Count() == 0 && fLookups->Count() == 0 &&
           fGlyphClasses->Count() == 0 && fAttachClasses->Count() == 0 && fFilterClasses->Count() == 0 &&
           fAnchorClasses->Count() == 0;
}

void TOpenTypeFeatureSet::BeginUpdate() {
    ++fUpdateCount;
}

void TOpenTypeFeatureSet::EndUpdate() {
    if (fUpdateCount <= 0) {
        RaiseError(u"EndUpdate without a matching BeginUpdate");
    }
    --fUpdateCount;
    if (fUpdateCount == 0) {
        UpdateReferenceCounters();
    }
}

void TOpenTypeFeatureSet::RecountUnlessUpdating() {
    if (fUpdateCount == 0) {
        UpdateReferenceCounters();
    }
}

void TOpenTypeFeatureSet::ClearReferences() {
    fLookups->ClearReferences();
    fFeatures->ClearReferences();
    fGlyphClasses->ClearReferences();
}

void TOpenTypeFeatureSet::UpdateReferenceCounters() {
    fFeatures->ClearReferences();
    fLookups->ClearReferences();
    fGlyphClasses->ClearReferences();
    fAnchors->ClearReferences();
    fScripts->ReferenceFeatures();
    fScripts->ReferenceLookups();
    fVariations->ReferenceFeatures();
    fVariations->ReferenceLookups();
    fLookups->ReferenceAnchors();
}

void TOpenTypeFeatureSet::UpdateReferenceAnchorCounters() {
    fAnchors->ClearReferences();
    fLookups->ReferenceAnchors();
}

void TOpenTypeFeatureSet::RebuildIds() {
    fScripts->RebuildIds();
    fFeatures->RebuildIds();
    fLookups->RebuildIds();
    fGlyphClasses->RebuildIds();
    fAnchorClasses->RebuildIds();
    fVariations->RebuildIds();
    // The axes go last: conditions are streamed by axis position.
    if (fFontContainer != nullptr && fFontContainer->VariationAxes() != nullptr) {
        fFontContainer->VariationAxes()->RebuildIds();
    }
}

TOpenTypeFeatureScript* TOpenTypeFeatureSet::AddScript(TOpenTypeScriptTag aTag) {
    auto script = std::make_unique<TOpenTypeFeatureScript>(this, aTag);
    TOpenTypeFeatureScript* result = script.get();
    fScripts->Add(std::move(script));
    fScripts->SortByName();
    return result;
}

TOpenTypeFeatureLanguage* TOpenTypeFeatureSet::AddLanguage(TOpenTypeFeatureScript* aScript,
                                                           TOpenTypeLanguageTag aTag) {
    if (aScript == nullptr) {
        RaiseError(u"No script given");
    }
    return aScript->AddLanguage(aTag.Signature);
}

TOpenTypeFeature* TOpenTypeFeatureSet::AddFeature(TOpenTypeFeatureTagRec aTag, bool aAtStart) {
    auto feature = std::make_unique<TOpenTypeFeature>(this, aTag);
    TOpenTypeFeature* result = feature.get();
    if (aAtStart) {
        fFeatures->Insert(0, feature.release());
    } else {
        fFeatures->Add(std::move(feature));
    }
    return result;
}

TOpenTypeFeature* TOpenTypeFeatureSet::AddVarFeature(TOpenTypeFeatureTagRec aTag) {
    auto feature = std::make_unique<TOpenTypeFeature>(this, aTag);
    TOpenTypeFeature* result = feature.get();
    fVarFeatures->Add(std::move(feature));
    return result;
}

std::unique_ptr<TAbstractFeatureSetLookup> TOpenTypeFeatureSet::CreateLookup(int32_t aKind) {
    TFeatureSetLookupClass lookupClass =
        IsKindCreatableByFeatureSet(aKind) ? LookupClassOfKind(aKind) : nullptr;
    if (lookupClass == nullptr) {
        RaiseError(u"Unsupported Lookup type \"%d\"", {aKind});
    }
    return lookupClass(this);
}

std::unique_ptr<TAbstractFeatureSetLookup>
TOpenTypeFeatureSet::CreateLookupOfClass(TFeatureSetLookupClass aLookupClass) {
    if (aLookupClass == nullptr) {
        RaiseError(u"No lookup class given");
    }
    return aLookupClass(this);
}

TAbstractFeatureSetLookup*
TOpenTypeFeatureSet::PlaceCreatedLookup(TFeatureSetLookupList& aList,
                                        std::unique_ptr<TAbstractFeatureSetLookup> aLookup, int32_t aIndex) {
    TAbstractFeatureSetLookup* result = aLookup.get();
    if (aIndex < 0) {
        aList.Add(result);
    } else {
        aList.Insert(aIndex, result);
    }
    if (aList.OwnsObjects()) {
        aLookup.release();
    } else {
        fLookupsKeptForSharingLists.push_back(std::move(aLookup));
    }
    return result;
}

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::AddLookup(TFeatureSetLookupClass aLookupClass) {
    return PlaceCreatedLookup(*fLookups, CreateLookupOfClass(aLookupClass), -1);
}

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::AddLookup(int32_t aKind) {
    return PlaceCreatedLookup(*fLookups, CreateLookup(aKind), -1);
}

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::CloneLookup(TAbstractFeatureSetLookup* aLookup) {
    if (aLookup == nullptr) {
        RaiseError(u"No lookup to clone");
    }
    std::unique_ptr<TAbstractFeatureSetLookup> lookup = CreateLookup(aLookup->GetLookupType());
    // The copy is made before it joins the list, so that a failing copy leaves the set unchanged; the ids
    // it writes and resolves are those of the list as it stands.
    lookup->Clone(aLookup);
    TAbstractFeatureSetLookup* result =
        PlaceCreatedLookup(*fLookups, std::move(lookup), fLookups->IndexOf(aLookup) + 1);
    fLookups->ForceUniqueName(result, false);
    return result;
}

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::AddTempRevLookup(TFeatureSetLookupClass aLookupClass) {
    return PlaceCreatedLookup(*fTempRevLookups, CreateLookupOfClass(aLookupClass), -1);
}

void TOpenTypeFeatureSet::MoveRevToActualLookups() {
    while (fTempRevLookups->Count() > 0) {
        PlaceCreatedLookup(*fLookups, fTempRevLookups->ExtractItem(0), -1);
    }
}

void TOpenTypeFeatureSet::RemoveFeature(TOpenTypeFeature* aFeature) {
    fScripts->RemoveFeature(aFeature);
    RecountUnlessUpdating();
}

void TOpenTypeFeatureSet::DeleteFeature(TOpenTypeFeature* aFeature) {
    CountDeletion();
    if (aFeature == nullptr) {
        return;
    }
    fScripts->RemoveFeature(aFeature);
    fVariations->DeleteFeature(aFeature);
    fFeatures->Remove(aFeature);
    RecountUnlessUpdating();
}

void TOpenTypeFeatureSet::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    fFeatures->RemoveLookup(aLookup);
    fLookups->RemoveLookup(aLookup);
    RecountUnlessUpdating();
}

void TOpenTypeFeatureSet::DeleteLookup(TAbstractFeatureSetLookup* aLookup) {
    CountDeletion();
    RemoveLookup(aLookup);
    fLookups->Remove(aLookup);
}

void TOpenTypeFeatureSet::DeleteLookup(std::u16string_view aLookupName) {
    CountDeletion();
    if (TAbstractFeatureSetLookup* lookup = fLookups->FindByName(aLookupName)) {
        DeleteLookup(lookup);
    }
}

void TOpenTypeFeatureSet::DeleteScript(TOpenTypeFeatureScript* aScript) {
    CountDeletion();
    if (aScript != nullptr && fScripts->Remove(aScript) >= 0) {
        RecountUnlessUpdating();
    }
}

void TOpenTypeFeatureSet::DeleteVariation(TOpenTypeFeatureVariation* aVariation) {
    CountDeletion();
    if (aVariation != nullptr && fVariations->Remove(aVariation) >= 0) {
        RecountUnlessUpdating();
    }
}

void TOpenTypeFeatureSet::DeleteLanguage(TOpenTypeFeatureLanguage* aLanguage) {
    CountDeletion();
    if (aLanguage == nullptr) {
        return;
    }
    TOpenTypeFeatureScript* script = aLanguage->Script();
    TOpenTypeFeatureLanguageList* languages = aLanguage->Parent();
    if (languages != nullptr && languages->Remove(aLanguage) < 0 && script != nullptr &&
        script->DefaultLanguage() == aLanguage) {
        script->DeleteDefaultLanguage();
    }
    RecountUnlessUpdating();
}

void TOpenTypeFeatureSet::DropGlyphClassFromClassLists(TGlyphClass* aClass) {
    fAttachClasses->RemoveAll(aClass);
    fFilterClasses->RemoveAll(aClass);
    // The classes a class was declared from are references too: a class about to be freed must not
    // stay in another class's nested list.
    for (TGlyphClass* glyphClass : *fGlyphClasses) {
        if (glyphClass != nullptr && glyphClass != aClass) {
            glyphClass->SubClasses()->RemoveAll(aClass);
        }
    }
}

void TOpenTypeFeatureSet::RemoveClass(TGlyphClass* aClass) {
    if (aClass == nullptr || aClass->IsSingleClass()) {
        return;
    }
    fLookups->RemoveClass(aClass);
    DropGlyphClassFromClassLists(aClass);
    fGlyphClasses->Remove(aClass);
}

void TOpenTypeFeatureSet::BreakClass(TGlyphClass* aClass) {
    if (aClass == nullptr || aClass->IsSingleClass()) {
        return;
    }
    fLookups->BreakClass(aClass);
}

void TOpenTypeFeatureSet::BreakReferencedClasses() {
    for (int32_t i = fGlyphClasses->Count() - 1; i >= 0; --i) {
        BreakClass(fGlyphClasses->Items(i));
    }
}

void TOpenTypeFeatureSet::DeleteEmptyGlyphClasses() {
    CountDeletion();
    for (int32_t i = fGlyphClasses->Count() - 1; i >= 0; --i) {
        TGlyphClass* glyphClass = fGlyphClasses->Items(i);
        // An empty mark glyph set still filters: a lookup that uses it skips every mark. It keeps its
        // place among the sets, so that the lookups' markFilteringSet numbers stay as they were.
        if (glyphClass->Empty() && fFilterClasses->IndexOf(glyphClass) < 0) {
            fLookups->RemoveClass(glyphClass);
            DropGlyphClassFromClassLists(glyphClass);
            fGlyphClasses->Delete(i);
        }
    }
}

void TOpenTypeFeatureSet::ForceValidNames() {
    fFeatures->ForceValidNames();
    fLookups->ForceValidNames();
    fAnchorClasses->ForceValidNames();
    fGlyphClasses->ForceValidNames();
}

void TOpenTypeFeatureSet::CreatePrettyNamesEx(bool aForce, bool aSort) {
    if (aSort) {
        fScripts->SortByName();
        fScripts->SortScriptLanguagesByName();
        fFeatures->SortByNaturalName();
    }
    fFeatures->CreatePrettyNames(aForce);
    fLookups->CreatePrettyNames(aForce);
}

void TOpenTypeFeatureSet::ReplaceFeature(TOpenTypeFeature* aOld, TOpenTypeFeature* aNew) {
    // A language system's required feature follows the replacement, or it would be lost with aOld.
    const auto replaceIn = [aOld, aNew](TOpenTypeFeatureLanguage* aLanguage) {
        aLanguage->Features()->ReplaceFirst(aOld, aNew);
        for (const TLayoutTableKind table : {TLayoutTableKind::ltkGSUB, TLayoutTableKind::ltkGPOS}) {
            if (aLanguage->RequiredFeature(table) == aOld) {
                aLanguage->SetRequiredFeature(table, aNew);
            }
        }
    };
    for (TOpenTypeFeatureScript* script : *fScripts) {
        if (TOpenTypeFeatureLanguage* defaultLanguage = script->DefaultLanguage()) {
            replaceIn(defaultLanguage);
        }
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            replaceIn(language);
        }
    }
    fVariations->ReplaceFeature(aOld, aNew);
}

void TOpenTypeFeatureSet::RemoveAnchorClass(TAnchorClass* aClass) {
    fLookups->RemoveAnchorClass(aClass);
}

void TOpenTypeFeatureSet::DeleteAnchorClass(TAnchorClass* aClass) {
    CountDeletion();
    if (aClass == nullptr) {
        return;
    }
    RemoveAnchorClass(aClass);
    fAnchors->DeleteClassReferences(aClass);
    fAnchorClasses->RemoveClass(aClass);
}

void TOpenTypeFeatureSet::ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) {
    fLookups->ReplaceAnchorClass(aOld, aNew);
}

void TOpenTypeFeatureSet::ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew,
                                        bool aRecursive, bool aSwap) {
    if (aSwap) {
        // Both positions are found before anything moves, so a lookup outside the list raises the list
        // index error with the list untouched. Exchanging the two entries moves two pointers the list
        // owns: neither lookup is freed or owned twice on the way.
        const int32_t oldIndex = fLookups->IndexOf(aOld);
        const int32_t newIndex = fLookups->IndexOf(aNew);
        fLookups->Exchange(oldIndex, newIndex);
    }
    for (TOpenTypeFeature* feature : *fFeatures) {
        feature->Lookups()->ReplaceFirst(aOld, aNew);
    }
    if (aRecursive) {
        for (TAbstractFeatureSetLookup* lookup : *fLookups) {
            lookup->ReplaceLookup(aOld, aNew);
        }
    }
}

void TOpenTypeFeatureSet::RecreatePlainContextLookups() {
    TFeatureSetUpdateGuard batch(*this);
    for (int32_t i = 0; i < fLookups->Count(); ++i) {
        TAbstractFeatureSetLookup* plain = fLookups->Items(i);
        if (dynamic_cast<TAbstractContextLookup*>(plain) == nullptr) {
            continue;
        }
        // The copy translates classes and nested lookups by their numbers, and binds its records
        // while every lookup still stands where it was numbered.
        RebuildIds();
        TAbstractFeatureSetLookup* chained = AddLookup(plain->GetLookupType());
        chained->Assign(plain);
        chained->ResolveLookupReferences(nullptr);
        // The chained lookup takes position i; the plain one, now last, goes.
        ReplaceLookup(plain, chained, true, true);
        DeleteLookup(plain);
    }
}

void TOpenTypeFeatureSet::PrepareForGlyphDeletion() {
    RebuildIds();
    fGlyphClasses->CalculateClassDeletionFlags();
    fLookups->CalculateDeletionFlags();
}

void TOpenTypeFeatureSet::DeleteMarkedGlyphs() {
    CountDeletion();
    for (TAbstractFeatureSetLookup* lookup : *fLookups) {
        lookup->DeleteMarkedItems();
    }
    // CleanClasses frees the classes whose glyphs all go; the GDEF lists and the nested-class lists
    // only refer to them, so they let go first.
    for (TGlyphClass* glyphClass : *fGlyphClasses) {
        if (glyphClass != nullptr && glyphClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) {
            DropGlyphClassFromClassLists(glyphClass);
        }
    }
    fGlyphClasses->CleanClasses(TGlyphClassCleanFlags{TGlyphClassCleanFlag::gcfDeleteMarked});
    fAnchors->DeleteMarkedGlyphs();
}

void TOpenTypeFeatureSet::MarkGlyphFlags(bool aRecalcOTType) {
    int64_t glyphCount = 0;
    if (fFontContainer != nullptr) {
        fFontContainer->ClearFlags(
            TGlyphContainerFlags{TGlyphContainerFlag::gfOTLFGPOS, TGlyphContainerFlag::gfOTLFGSUB});
        fFontContainer->InitOTTypeCalc(aRecalcOTType);
        glyphCount = fFontContainer->Count();
    }
    fLookups->ClearReferences();
    fScripts->ReferenceLookups();
    fVariations->ReferenceLookups();
    // Marking only ever adds to a glyph's flags, its glyph kind and its ligature component count, so a
    // pass that changes something moves at least one glyph up a short ladder; the bound is far above
    // what a converging model needs and only stops a lookup that reports changes forever.
    const int64_t maxPasses = (glyphCount + 1) * kMarkGlyphFlagsPassesPerGlyph;
    for (int64_t pass = 0; pass < maxPasses; ++pass) {
        if (fLookups->MarkGlyphFlags() == 0) {
            break;
        }
    }
}

void TOpenTypeFeatureSet::CopyFeatureSet(TOpenTypeFeatureSet* aSource, bool aMergeAnchors) {
    if (aSource == nullptr || aSource == this) {
        return;
    }
    // The lists take copies: every object they held goes.
    CountDeletion();
    TFeatureSetUpdateGuard batch(*this);
    aSource->RebuildIds();
    // Each list translates references through the source's numbers into lists copied before it.
    if (aMergeAnchors) {
        fAnchorClasses->Merge(*aSource->AnchorClasses());
    } else {
        fAnchorClasses->Assign(*aSource->AnchorClasses());
    }
    // The GDEF lists refer to classes of the list about to be replaced: they take the source's lists,
    // in the copied classes, instead of keeping pointers to freed classes.
    fAttachClasses->Clear();
    fFilterClasses->Clear();
    fGlyphClasses->Assign(*aSource->GlyphClasses());
    std::unordered_map<const TGlyphClass*, TGlyphClass*> copies;
    int32_t copied = 0;
    for (const TGlyphClass* source : *aSource->GlyphClasses()) {
        if (source != nullptr && copied < fGlyphClasses->Count()) {
            copies[source] = fGlyphClasses->Items(copied++);
        }
    }
    const auto translate = [&copies](const TGlyphClassReferenceList& aFrom, TGlyphClassReferenceList& aTo) {
        for (TGlyphClass* source : aFrom) {
            const auto found = copies.find(source);
            aTo.Add(found != copies.end() ? found->second : nullptr);
        }
    };
    translate(*aSource->AttachClasses(), *fAttachClasses);
    translate(*aSource->FilterClasses(), *fFilterClasses);
    fLookups->Assign(*aSource->Lookups());
    fFeatures->Assign(*aSource->Features());
    fScripts->Assign(*aSource->Scripts());
    fFeatureParams->Assign(*aSource->FeatureParams());
    fVariations->Assign(*aSource->Variations());
    if (aMergeAnchors) {
        fAnchors->Merge(*aSource->Anchors());
    } else {
        fAnchors->Assign(*aSource->Anchors());
    }
}

void TOpenTypeFeatureSet::AssignQM14(TOpenTypeFeatureSet* aSource) {
    CopyFeatureSet(aSource, false);
}

void TOpenTypeFeatureSet::Merge(TOpenTypeFeatureSet* aSource) {
    CopyFeatureSet(aSource, true);
}

void TOpenTypeFeatureSet::LoadFromFontStream(TStream& aStream) {
    DoLoadFromFontStream(aStream);
}

void TOpenTypeFeatureSet::DoLoadFromFontStream(TStream& aStream) {
    (void)aStream;
    CheckCondition(false, u"DoLoadFromFontStream not implemented in \"%s\"", {ClassName()});
}

void TOpenTypeFeatureSet::SaveToFontStream(TStream& aStream, bool aCompressOTLF) {
    TOpenTypeFeatureSetWriter writer(this);
    writer.SetCompressOTLF(aCompressOTLF);
    writer.SaveToStream(aStream);
}

void TOpenTypeFeatureSet::SaveToFontGDEFStream(TStream& aStream, bool aCompressOTLF) {
    TGDEFOpenTypeFeatureSetWriter writer(this);
    writer.SetCompressOTLF(aCompressOTLF);
    writer.SaveToStream(aStream);
}

// ---------------------------------------------------------------------------------------------------
// TFeatureSetUpdateGuard

TFeatureSetUpdateGuard::TFeatureSetUpdateGuard(TOpenTypeFeatureSet& aFeatureSet)
    : fFeatureSet(aFeatureSet), fExceptionsAtStart(std::uncaught_exceptions()) {
    fFeatureSet.BeginUpdate();
}

TFeatureSetUpdateGuard::~TFeatureSetUpdateGuard() noexcept(false) {
    if (std::uncaught_exceptions() > fExceptionsAtStart) {
        try {
            fFeatureSet.EndUpdate();
        } catch (...) {
            // The error that is unwinding this scope is the one the caller must see.
        }
        return;
    }
    fFeatureSet.EndUpdate();
}

} // namespace qm
