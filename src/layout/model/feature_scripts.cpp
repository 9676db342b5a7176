/*
 * Finds, creates, copies, prunes, sorts and streams the scripts and language systems of a feature
 * set. Calls for the whole set enter at the script list, pass through each script, which handles
 * its default language system apart from its list, and end in the feature reference list of each
 * language system. Copying maps features by position, so the source must be numbered and this set
 * must already hold its own features. Empty language systems have to go before empty scripts,
 * because a script counts as empty only once it holds none. Loading reads the fields in the order
 * in which saving writes them.
 */
#include "layout/model/feature_scripts.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "rtl/streams.h"

namespace qm {

namespace {

// The fewest bytes a language record takes: name and comment lengths, tag, feature count.
constexpr int64_t kMinimumLanguageRecordSize = 4 + 4 + 4 + 4;
// The fewest bytes a script record takes: tag, flags, language count.
constexpr int64_t kMinimumScriptRecordSize = 4 + 4 + 4;

// The rank of a script in a feature file: DFLT first, then latn, then every other tag as a signed
// number read with the first character most significant.
int64_t FeatureFileScriptRank(uint32_t aScriptTag) {
    // The two fixed ranks are negative so that they come before a tag whose first character is
    // ASCII, as such a tag gives a number of zero or more.
    if (aScriptTag == ScriptTag("DFLT")) {
        return -2;
    }
    if (aScriptTag == ScriptTag("latn")) {
        return -1;
    }
    // For example "cyrl" gives 0x6379726C and "grek" gives 0x6772656B, so cyrl comes first. By
    // this number alone "latn", 0x6C61746E, would follow both, hence its own rank above.
    return static_cast<int32_t>(TagSortKey(aScriptTag));
}

// A language system that belongs to no script answers 0. SortByFea ranks that as 0, after latn and
// before tags that start with an ASCII character.
uint32_t ScriptTagOfLanguage(const TOpenTypeFeatureLanguage* aLanguage) {
    const TOpenTypeFeatureScript* script = aLanguage->Script();
    return script != nullptr ? script->Tag().Signature : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeatureLanguage

TOpenTypeFeatureLanguage::TOpenTypeFeatureLanguage(TOpenTypeFeatureSet* aFeatureSet,
                                                   TOpenTypeFeatureLanguageList* aParent,
                                                   TOpenTypeLanguageTag aTag)
    : TAbstractFeatureSetObject(aFeatureSet),
      fFeatures(std::make_unique<TOpenTypeFeatureReferenceList>(aFeatureSet)), fTag(aTag), fParent(aParent) {}

// Defined here, where TOpenTypeFeatureReferenceList is a complete type: the header
// forward-declares it, and unique_ptr needs the full type to delete its object.
TOpenTypeFeatureLanguage::~TOpenTypeFeatureLanguage() = default;

// Goes up through the parent list. This also works for the default language system, which has the
// script's list as its parent without being an item of it.
TOpenTypeFeatureScript* TOpenTypeFeatureLanguage::Script() const {
    return fParent != nullptr ? fParent->Parent() : nullptr;
}

// The tag alone decides, not the place where the language system is held, so code that moves one
// into or out of the default place must change the tag as well.
bool TOpenTypeFeatureLanguage::IsDefault() const {
    return fTag.IsSame(DefaultLanguageTag);
}

bool TOpenTypeFeatureLanguage::ContainsFeature(TOpenTypeFeatureTagRec aTag) const {
    return fFeatures->FindByTag(aTag) != nullptr;
}

void TOpenTypeFeatureLanguage::ReferenceFeatures() {
    fFeatures->ReferenceItems();
}

void TOpenTypeFeatureLanguage::ReferenceLookups(bool aIncludeRev) {
    fFeatures->ReferenceLookups(aIncludeRev);
}

void TOpenTypeFeatureLanguage::RemoveFeature(TOpenTypeFeature* aFeature) {
    fFeatures->RemoveAll(aFeature);
    // These pointers own nothing, so one left behind would dangle once the feature is destroyed.
    // Both slots are checked because the same feature may be named for either table.
    for (TOpenTypeFeature*& required : fRequiredFeatures) {
        if (required == aFeature) {
            required = nullptr;
        }
    }
}

void TOpenTypeFeatureLanguage::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    fFeatures->RemoveLookup(aLookup);
}

std::u16string TOpenTypeFeatureLanguage::DisplayName() const {
    if (IsDefault()) {
        return u"Default";
    }
    return GetLanguageDescription(fTag.Signature) + u" (" + LanguageTagToTrimmedString(fTag.Signature) + u")";
}

// Required features do not count: a language system that only has one of those pointers set, with
// nothing in the reference list, is empty and is destroyed by DeleteEmptyLanguages.
bool TOpenTypeFeatureLanguage::Empty() const {
    return fFeatures->Count() == 0;
}

void TOpenTypeFeatureLanguage::AssignContent(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignContent(aSource);
    auto* source = CheckedCast<TOpenTypeFeatureLanguage>(aSource);
    fTag = source->fTag;
    fFeatures->Assign(*source->fFeatures);
    // The copy must point at features of its own set, not at those of the source.
    TOpenTypeFeatureList* features = FeatureSet()->Features();
    for (size_t table = 0; table < 2; ++table) {
        TOpenTypeFeature* required = source->fRequiredFeatures[table];
        // The source feature's number serves as an index here: a required feature with Id234 5
        // becomes Items(5) of this set. Both sets therefore need the same features in the same
        // order, and the numbers must be up to date.
        fRequiredFeatures[table] = required == nullptr ? nullptr : features->Items(required->Id234());
    }
}

// Reads the base part, the tag and the feature references, in the order SaveToProjectStreamQM14
// writes them. The required features are left untouched, which for a newly created language system
// means none.
void TOpenTypeFeatureLanguage::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
    fTag = TOpenTypeLanguageTag(StreamReadLongWord(aStream));
    fFeatures->LoadFromProjectStream(aStream, aVersion);
}

void TOpenTypeFeatureLanguage::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
    StreamWriteLongWord(aStream, fTag.Signature);
    fFeatures->SaveToProjectStream(aStream);
}

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeatureLanguageList

TOpenTypeFeatureLanguageList::TOpenTypeFeatureLanguageList(TOpenTypeFeatureSet* aFeatureSet,
                                                           TOpenTypeFeatureScript* aParent, bool aOwnsObjects)
    : TFeatureSetObjectList<TOpenTypeFeatureLanguage>(aFeatureSet, aOwnsObjects), fParent(aParent) {}

TOpenTypeFeatureLanguageList::~TOpenTypeFeatureLanguageList() = default;

TOpenTypeFeatureLanguage* TOpenTypeFeatureLanguageList::FindByTag(TOpenTypeLanguageTag aTag) const {
    return FindByEnum(aTag.Signature);
}

TOpenTypeFeatureLanguage* TOpenTypeFeatureLanguageList::FindByEnum(uint32_t aTag) const {
    for (TOpenTypeFeatureLanguage* language : *this) {
        if (language->Tag().IsSame(aTag)) {
            return language;
        }
    }
    return nullptr;
}

// ForceLanguage settles the default tag itself and sends only other tags here, while this method
// sends only the default tag there, so the two never call each other in a circle. A list without a
// script treats the default tag like any other.
TOpenTypeFeatureLanguage* TOpenTypeFeatureLanguageList::ForceByEnum(uint32_t aTag) {
    if (aTag == DefaultLanguageTag && fParent != nullptr) {
        // A script keeps its default language system beside its list, never in it.
        return fParent->ForceLanguage(aTag);
    }
    if (TOpenTypeFeatureLanguage* found = FindByEnum(aTag)) {
        return found;
    }
    auto language =
        std::make_unique<TOpenTypeFeatureLanguage>(FeatureSet(), this, TOpenTypeLanguageTag(aTag));
    // Taken before the move, which leaves the unique_ptr empty.
    TOpenTypeFeatureLanguage* result = language.get();
    Add(std::move(language));
    return result;
}

TOpenTypeFeatureLanguage* TOpenTypeFeatureLanguageList::FindByDisplayName(std::u16string_view aName) const {
    for (TOpenTypeFeatureLanguage* language : *this) {
        // The name must match in full, including the tag in parentheses that DisplayName appends.
        if (language->DisplayName() == aName) {
            return language;
        }
    }
    return nullptr;
}

void TOpenTypeFeatureLanguageList::DeleteEmptyLanguages() {
    // Runs backwards because Delete shifts the later items down. With three items, deleting item 1
    // moves item 2 to place 1, and that one has already been checked.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->Empty()) {
            Delete(i);
        }
    }
}

void TOpenTypeFeatureLanguageList::ReferenceFeatures() {
    for (TOpenTypeFeatureLanguage* language : *this) {
        language->ReferenceFeatures();
    }
}

void TOpenTypeFeatureLanguageList::ReferenceLookups(bool aIncludeRev) {
    for (TOpenTypeFeatureLanguage* language : *this) {
        language->ReferenceLookups(aIncludeRev);
    }
}

void TOpenTypeFeatureLanguageList::RemoveFeature(TOpenTypeFeature* aFeature) {
    for (TOpenTypeFeatureLanguage* language : *this) {
        language->RemoveFeature(aFeature);
    }
}

void TOpenTypeFeatureLanguageList::SortByName() {
    StableSort([](TOpenTypeFeatureLanguage* const& a, TOpenTypeFeatureLanguage* const& b) {
        // Stored tags have their first character in the lowest byte, so comparing them directly
        // would weigh the last character most: "TRK " would come before "DEU " because K is less
        // than U. The sort keys put DEU first.
        return CompareTagSortKeys(a->Tag().Signature, b->Tag().Signature);
    });
}

void TOpenTypeFeatureLanguageList::Assign(const TOpenTypeFeatureLanguageList& aSource) {
    // Without this test, Clear would destroy the very items that are about to be copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    SetCapacity(aSource.Count());
    // Copies item by item without looking for equal tags, so duplicates in the source remain
    // duplicates here. The default language system of the source's script is not in that list;
    // TOpenTypeFeatureScript::Assign copies it separately.
    for (TOpenTypeFeatureLanguage* source : aSource) {
        auto language = std::make_unique<TOpenTypeFeatureLanguage>(FeatureSet(), this, source->Tag());
        TOpenTypeFeatureLanguage* created = language.get();
        Add(std::move(language));
        created->TAbstractFeatureSetObject::Assign(source);
    }
}

void TOpenTypeFeatureLanguageList::AssignByRef(const TOpenTypeFeatureLanguageList& aSource) {
    AssignReferences(aSource);
}

void TOpenTypeFeatureLanguageList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    // Checked before any memory is reserved, so a damaged count cannot ask for a huge capacity. A
    // count of 1000 needs at least 16000 bytes left. The product is formed in 64 bits because a
    // large count times 16 does not fit in an int32.
    RequireRemainingDetailed(aStream, int64_t{count} * kMinimumLanguageRecordSize, u"language count");
    SetCapacity(Count() + count);
    for (int32_t i = 0; i < count; ++i) {
        // In the list before it reads, so that a failing record is freed with the list.
        auto language =
            std::make_unique<TOpenTypeFeatureLanguage>(FeatureSet(), this, TOpenTypeLanguageTag());
        TOpenTypeFeatureLanguage* created = language.get();
        // Inserting at i puts the loaded records in stream order ahead of items already present:
        // loading A and B into a list that holds X gives A, B, X.
        Insert(i, language.release());
        created->LoadFromProjectStreamQM13(aStream, aVersion);
        // Can be tested only after the read, which replaces the tag given at construction. A list
        // without a script accepts such a record.
        if (created->IsDefault() && fParent != nullptr) {
            // Only the flags of the script record bring a default language system; one in the list
            // would be found neither as the default nor by its tag.
            TOpenTypeFeatureLanguage::StaticClass().RaiseError(
                u"The language list of script \"%s\" holds a default language system",
                {ScriptCodeToTagText(fParent->Tag().Signature)});
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeatureScript

TOpenTypeFeatureScript::TOpenTypeFeatureScript(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeScriptTag aTag)
    : TAbstractFeatureSetObject(aFeatureSet),
      fLanguages(std::make_unique<TOpenTypeFeatureLanguageList>(aFeatureSet, this, true)), fTag(aTag) {}

TOpenTypeFeatureScript::~TOpenTypeFeatureScript() = default;

TOpenTypeFeatureLanguage* TOpenTypeFeatureScript::AddLanguage(uint32_t aTag) {
    // The parent is the list in both cases, so Script() finds this script for the default language
    // system too.
    auto language = std::make_unique<TOpenTypeFeatureLanguage>(FeatureSet(), fLanguages.get(),
                                                               TOpenTypeLanguageTag(aTag));
    TOpenTypeFeatureLanguage* result = language.get();
    if (aTag == DefaultLanguageTag) {
        // The assignment destroys a default language system that is already there, and pointers to
        // it become invalid. ForceLanguage avoids this by returning the existing one.
        fDefaultLanguage = std::move(language);
    } else {
        fLanguages->Add(std::move(language));
    }
    return result;
}

TOpenTypeFeatureLanguage* TOpenTypeFeatureScript::ForceLanguage(uint32_t aTag) {
    if (aTag == DefaultLanguageTag) {
        return fDefaultLanguage != nullptr ? fDefaultLanguage.get() : AddLanguage(aTag);
    }
    return fLanguages->ForceByEnum(aTag);
}

bool TOpenTypeFeatureScript::ContainsLanguage(uint32_t aTag) const {
    if (aTag == DefaultLanguageTag) {
        return fDefaultLanguage != nullptr;
    }
    return fLanguages->FindByEnum(aTag) != nullptr;
}

bool TOpenTypeFeatureScript::ContainsFeature(const TOpenTypeFeature* aFeature) const {
    // Looks for the feature object itself; another feature with the same tag does not count,
    // unlike TOpenTypeFeatureLanguage::ContainsFeature, which goes by tag. The casts only fit the
    // pointer to the parameter type of Contains.
    if (fDefaultLanguage != nullptr &&
        fDefaultLanguage->Features()->Contains(const_cast<TOpenTypeFeature*>(aFeature))) {
        return true;
    }
    for (TOpenTypeFeatureLanguage* language : *fLanguages) {
        if (language->Features()->Contains(const_cast<TOpenTypeFeature*>(aFeature))) {
            return true;
        }
    }
    return false;
}

void TOpenTypeFeatureScript::DeleteDefaultLanguage() {
    fDefaultLanguage.reset();
}

void TOpenTypeFeatureScript::MakeDefaultLanguage(TOpenTypeFeatureLanguage* aLanguage) {
    if (fDefaultLanguage != nullptr || aLanguage == nullptr || !fLanguages->Contains(aLanguage)) {
        return;
    }
    // Extract gives up the item without destroying it, and the unique_ptr becomes its owner. The
    // parent stays the same list, so Script() gives the same answer as before.
    fDefaultLanguage.reset(fLanguages->Extract(aLanguage));
    // Needed for IsDefault, which looks only at the tag. The former tag, such as "TRK ", is lost.
    fDefaultLanguage->SetTag(TOpenTypeLanguageTag(DefaultLanguageTag));
}

// The counterpart of MakeDefaultLanguage: the same object changes place, so its features and
// pointers to it stay valid. Languages is not searched for aTag first; where the tag is already
// present, FindByEnum keeps returning the earlier item.
TOpenTypeFeatureLanguage* TOpenTypeFeatureScript::DemoteDefaultLanguage(uint32_t aTag) {
    if (fDefaultLanguage == nullptr || aTag == DefaultLanguageTag) {
        return nullptr;
    }
    TOpenTypeFeatureLanguage* language = fDefaultLanguage.get();
    language->SetTag(TOpenTypeLanguageTag(aTag));
    fLanguages->Add(std::move(fDefaultLanguage));
    return language;
}

// May leave the script without language systems, but the script itself stays until
// DeleteEmptyScripts is called on the script list.
void TOpenTypeFeatureScript::DeleteEmptyLanguages() {
    if (fDefaultLanguage != nullptr && fDefaultLanguage->Empty()) {
        fDefaultLanguage.reset();
    }
    fLanguages->DeleteEmptyLanguages();
}

// The default language system is not an item of fLanguages, so a pass over the list alone would
// miss it. The same holds for ReferenceLookups and RemoveFeature below.
void TOpenTypeFeatureScript::ReferenceFeatures() {
    if (fDefaultLanguage != nullptr) {
        fDefaultLanguage->ReferenceFeatures();
    }
    fLanguages->ReferenceFeatures();
}

void TOpenTypeFeatureScript::ReferenceLookups(bool aIncludeRev) {
    if (fDefaultLanguage != nullptr) {
        fDefaultLanguage->ReferenceLookups(aIncludeRev);
    }
    fLanguages->ReferenceLookups(aIncludeRev);
}

void TOpenTypeFeatureScript::RemoveFeature(TOpenTypeFeature* aFeature) {
    if (fDefaultLanguage != nullptr) {
        fDefaultLanguage->RemoveFeature(aFeature);
    }
    fLanguages->RemoveFeature(aFeature);
}

void TOpenTypeFeatureScript::Assign(TOpenTypeFeatureScript* aSource) {
    if (aSource == nullptr) {
        RaiseError(u"Cannot assign \"nil\" to \"%s\"", {ClassName()});
    }
    if (aSource == this) {
        return;
    }
    // Comes after the self-assignment test because it destroys the language systems; it also
    // guarantees that AddLanguage below finds no default one to replace.
    Clear();
    fTag = aSource->fTag;
    fLanguages->Assign(*aSource->fLanguages);
    if (aSource->fDefaultLanguage != nullptr) {
        // AddLanguage chooses the place by tag, so the copy becomes the default language system
        // because its source carries DefaultLanguageTag.
        AddLanguage(aSource->fDefaultLanguage->Tag().Signature)
            ->TAbstractFeatureSetObject::Assign(aSource->fDefaultLanguage.get());
    }
}

std::u16string TOpenTypeFeatureScript::DisplayName() const {
    return ScriptCodeToName(fTag.Signature) + u" (" + ScriptCodeToTagText(fTag.Signature) + u")";
}

// A default language system without features still makes the script non-empty. Such a script
// becomes empty only after DeleteEmptyLanguages has removed it.
bool TOpenTypeFeatureScript::Empty() const {
    return fLanguages->Count() == 0 && fDefaultLanguage == nullptr;
}

void TOpenTypeFeatureScript::AssignContent(TAbstractFeatureSetObject* aSource) {
    // The cast type selects the script's own Assign overload, not the inherited one that the class
    // also exposes.
    Assign(CheckedCast<TOpenTypeFeatureScript>(aSource));
}

void TOpenTypeFeatureScript::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    // A script record has no name or comment part.
    Clear();
    fTag = TOpenTypeScriptTag(StreamReadLongWord(aStream));
    const int32_t flags = StreamReadInteger(aStream);
    // Only bit 0 is looked at, so flags of 3 load just like flags of 1.
    if ((flags & 1) != 0) {
        AddLanguage(DefaultLanguageTag)->LoadFromProjectStreamQM13(aStream, aVersion);
        // The record carries its own tag; the default language system keeps the default one whatever
        // it says, or it would be neither default nor an item of Languages.
        fDefaultLanguage->SetTag(TOpenTypeLanguageTag(DefaultLanguageTag));
    }
    // The list follows whether or not there is a default record; a script without other language
    // systems still has a count of 0 here.
    fLanguages->LoadFromProjectStream(aStream, aVersion);
}

void TOpenTypeFeatureScript::SaveToProjectStreamQM14(TStream& aStream) {
    StreamWriteLongWord(aStream, fTag.Signature);
    StreamWriteInteger(aStream, fDefaultLanguage != nullptr ? 1 : 0);
    if (fDefaultLanguage != nullptr) {
        fDefaultLanguage->SaveToProjectStreamQM14(aStream);
    }
    fLanguages->SaveToProjectStream(aStream);
}

// The tag is kept; only the language systems go.
void TOpenTypeFeatureScript::Clear() {
    fLanguages->Clear();
    fDefaultLanguage.reset();
}

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeatureScriptList

TOpenTypeFeatureScriptList::TOpenTypeFeatureScriptList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
    : TFeatureSetObjectList<TOpenTypeFeatureScript>(aFeatureSet, aOwnsObjects) {}

TOpenTypeFeatureScriptList::~TOpenTypeFeatureScriptList() = default;

TOpenTypeFeatureScript* TOpenTypeFeatureScriptList::FindByTag(TOpenTypeScriptTag aTag) const {
    return FindByEnum(aTag.Signature);
}

TOpenTypeFeatureScript* TOpenTypeFeatureScriptList::FindByEnum(uint32_t aTag) const {
    // With duplicate tags the first script wins, so ForceByEnum also returns that one and adds
    // nothing.
    for (TOpenTypeFeatureScript* script : *this) {
        if (script->Tag().Signature == aTag) {
            return script;
        }
    }
    return nullptr;
}

TOpenTypeFeatureScript* TOpenTypeFeatureScriptList::ForceByEnum(uint32_t aTag) {
    if (TOpenTypeFeatureScript* found = FindByEnum(aTag)) {
        return found;
    }
    auto script = std::make_unique<TOpenTypeFeatureScript>(FeatureSet(), TOpenTypeScriptTag(aTag));
    TOpenTypeFeatureScript* result = script.get();
    Add(std::move(script));
    return result;
}

TOpenTypeFeatureScript* TOpenTypeFeatureScriptList::FindByDisplayName(std::u16string_view aName) const {
    for (TOpenTypeFeatureScript* script : *this) {
        if (script->DisplayName() == aName) {
            return script;
        }
    }
    return nullptr;
}

void TOpenTypeFeatureScriptList::DeleteEmptyLanguages() {
    for (TOpenTypeFeatureScript* script : *this) {
        script->DeleteEmptyLanguages();
    }
}

// Call DeleteEmptyLanguages first to remove scripts whose language systems have no features. A
// script whose only content is a featureless default language system survives this call alone.
void TOpenTypeFeatureScriptList::DeleteEmptyScripts() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->Empty()) {
            Delete(i);
        }
    }
}

void TOpenTypeFeatureScriptList::ReferenceFeatures() {
    for (TOpenTypeFeatureScript* script : *this) {
        script->ReferenceFeatures();
    }
}

void TOpenTypeFeatureScriptList::ReferenceLookups() {
    for (TOpenTypeFeatureScript* script : *this) {
        script->ReferenceLookups(true);
    }
}

void TOpenTypeFeatureScriptList::RemoveFeature(TOpenTypeFeature* aFeature) {
    for (TOpenTypeFeatureScript* script : *this) {
        script->RemoveFeature(aFeature);
    }
}

// Plain tag order, with no special place for DFLT or latn as in TLanguageSystems::SortByFea. DFLT
// still precedes "arab", but only because upper-case D is less than lower-case a.
void TOpenTypeFeatureScriptList::SortByName() {
    StableSort([](TOpenTypeFeatureScript* const& a, TOpenTypeFeatureScript* const& b) {
        return CompareTagSortKeys(a->Tag().Signature, b->Tag().Signature);
    });
}

void TOpenTypeFeatureScriptList::SortByTag() {
    SortByName();
}

void TOpenTypeFeatureScriptList::SortScriptLanguagesByName() {
    for (TOpenTypeFeatureScript* script : *this) {
        script->Languages()->SortByName();
    }
}

void TOpenTypeFeatureScriptList::SortScriptLanguagesByTag() {
    SortScriptLanguagesByName();
}

void TOpenTypeFeatureScriptList::Assign(const TOpenTypeFeatureScriptList& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    SetCapacity(aSource.Count());
    for (TOpenTypeFeatureScript* source : aSource) {
        auto script = std::make_unique<TOpenTypeFeatureScript>(FeatureSet(), source->Tag());
        TOpenTypeFeatureScript* created = script.get();
        Add(std::move(script));
        // Copies the tag again along with the languages and the default language system. The
        // script is already in the list by then.
        created->Assign(source);
    }
    // Runs once after the loop, when the number and order of the scripts are final.
    RebuildIds();
}

void TOpenTypeFeatureScriptList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    // Comes before the count is read, so a count of zero or less leaves an empty list, whereas the
    // language list keeps its items in that case.
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    // A count of 100 needs at least 1200 bytes left; as for languages, the test precedes the
    // reservation.
    RequireRemainingDetailed(aStream, int64_t{count} * kMinimumScriptRecordSize, u"script count");
    SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        auto script = std::make_unique<TOpenTypeFeatureScript>(FeatureSet(), TOpenTypeScriptTag());
        TOpenTypeFeatureScript* created = script.get();
        // The list holds the script before its record is read, so a read that fails part-way does
        // not leave it without an owner.
        Insert(i, script.release());
        created->LoadFromProjectStreamQM13(aStream, aVersion);
    }
}

// ---------------------------------------------------------------------------------------------------
// TLanguageSystems

void TLanguageSystems::SortByFea() {
    // For example latn/TRK, cyrl/SRB, latn/DEU and a DFLT entry have script ranks -1, 0x6379726C,
    // -1 and -2, and end up as DFLT, latn/DEU, latn/TRK, cyrl/SRB.
    StableSort([](TOpenTypeFeatureLanguage* const& a, TOpenTypeFeatureLanguage* const& b) {
        const uint32_t scriptA = ScriptTagOfLanguage(a);
        const uint32_t scriptB = ScriptTagOfLanguage(b);
        // Compares tags, not script objects, so language systems of two scripts with the same tag
        // are sorted together as one group.
        if (scriptA == scriptB) {
            return CompareTagSortKeys(a->Tag().Signature, b->Tag().Signature);
        }
        const int64_t rankA = FeatureFileScriptRank(scriptA);
        const int64_t rankB = FeatureFileScriptRank(scriptB);
        // Compared instead of subtracted: the ranks are 64-bit, and their difference may not fit
        // in the int this comparison returns.
        return rankA < rankB ? -1 : (rankA > rankB ? 1 : 0);
    });
}

} // namespace qm
