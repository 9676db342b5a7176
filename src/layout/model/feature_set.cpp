#include "layout/model/feature_set.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/lookups/lookup_classes.h"

#include <map>
#include <mutex>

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

} // namespace

TOpenTypeFeatureSet::TOpenTypeFeatureSet(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fLookups(std::make_unique<TFeatureSetLookupList>(this, true)),
      fTempRevLookups(std::make_unique<TFeatureSetLookupList>(this, true)),
      fGlyphClasses(std::make_unique<TGlyphClassList>(this, true)),
      fAttachClasses(std::make_unique<TGlyphClassReferenceList>(this)),
      fFilterClasses(std::make_unique<TGlyphClassReferenceList>(this)) {}

TOpenTypeFeatureSet::~TOpenTypeFeatureSet() {
    // The reference lists first, then what refers to glyph classes (the lookups), then the classes.
    fAttachClasses.reset();
    fFilterClasses.reset();
    fTempRevLookups.reset();
    fLookups.reset();
    fGlyphClasses.reset();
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
    (void)aFull;
    fLookups->Clear();
    fGlyphClasses->Clear();
    fAttachClasses->Clear();
    fFilterClasses->Clear();
}

bool TOpenTypeFeatureSet::IsEmpty() const {
    return fLookups->Count() == 0 && fGlyphClasses->Count() == 0 && fAttachClasses->Count() == 0 &&
           fFilterClasses->Count() == 0;
}

void TOpenTypeFeatureSet::BeginUpdate() {
    ++fUpdateCount;
}

void TOpenTypeFeatureSet::EndUpdate() {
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
    fGlyphClasses->ClearReferences();
}

void TOpenTypeFeatureSet::UpdateReferenceCounters() {
    fLookups->ClearReferences();
    fGlyphClasses->ClearReferences();
    fLookups->ReferenceAnchors();
}

void TOpenTypeFeatureSet::RebuildIds() {
    fLookups->RebuildIds();
    fGlyphClasses->RebuildIds();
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

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::AddLookup(TFeatureSetLookupClass aLookupClass) {
    std::unique_ptr<TAbstractFeatureSetLookup> lookup = CreateLookupOfClass(aLookupClass);
    TAbstractFeatureSetLookup* result = lookup.get();
    fLookups->Add(std::move(lookup));
    return result;
}

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::AddLookup(int32_t aKind) {
    std::unique_ptr<TAbstractFeatureSetLookup> lookup = CreateLookup(aKind);
    TAbstractFeatureSetLookup* result = lookup.get();
    fLookups->Add(std::move(lookup));
    return result;
}

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::CloneLookup(TAbstractFeatureSetLookup* aLookup) {
    if (aLookup == nullptr) {
        RaiseError(u"No lookup to clone");
    }
    std::unique_ptr<TAbstractFeatureSetLookup> lookup = CreateLookup(aLookup->GetLookupType());
    // The copy is made before it joins the list, so that a failing copy leaves the set unchanged; the ids
    // it writes and resolves are those of the list as it stands.
    lookup->Clone(aLookup);
    TAbstractFeatureSetLookup* result = lookup.get();
    fLookups->Insert(fLookups->IndexOf(aLookup) + 1, lookup.release());
    fLookups->ForceUniqueName(result, false);
    return result;
}

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::AddTempRevLookup(TFeatureSetLookupClass aLookupClass) {
    std::unique_ptr<TAbstractFeatureSetLookup> lookup = CreateLookupOfClass(aLookupClass);
    TAbstractFeatureSetLookup* result = lookup.get();
    fTempRevLookups->Add(std::move(lookup));
    return result;
}

void TOpenTypeFeatureSet::MoveRevToActualLookups() {
    while (fTempRevLookups->Count() > 0) {
        fLookups->Add(fTempRevLookups->ExtractItem(0));
    }
}

void TOpenTypeFeatureSet::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    fLookups->RemoveLookup(aLookup);
    RecountUnlessUpdating();
}

void TOpenTypeFeatureSet::DeleteLookup(TAbstractFeatureSetLookup* aLookup) {
    RemoveLookup(aLookup);
    fLookups->Remove(aLookup);
}

void TOpenTypeFeatureSet::DeleteLookup(std::u16string_view aLookupName) {
    if (TAbstractFeatureSetLookup* lookup = fLookups->FindByName(aLookupName)) {
        DeleteLookup(lookup);
    }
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
    for (int32_t i = fGlyphClasses->Count() - 1; i >= 0; --i) {
        TGlyphClass* glyphClass = fGlyphClasses->Items(i);
        if (glyphClass->Empty()) {
            fLookups->RemoveClass(glyphClass);
            DropGlyphClassFromClassLists(glyphClass);
            fGlyphClasses->Delete(i);
        }
    }
}

void TOpenTypeFeatureSet::ForceValidNames() {
    fLookups->ForceValidNames();
    fGlyphClasses->ForceValidNames();
}

void TOpenTypeFeatureSet::CreatePrettyNamesEx(bool aForce, bool aSort) {
    (void)aSort;
    fLookups->CreatePrettyNames(aForce);
}

} // namespace qm
