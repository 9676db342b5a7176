#pragma once
// The script list of a feature set, the layout model's form of the OpenType ScriptList.
//
// - TOpenTypeFeatureScript: one per script tag; owns an optional default language system (the OpenType
//   DefaultLangSys, tag DefaultLanguageTag) and the list of its other language systems. The default
//   language system is never an item of Languages. A script has no name or comment of its own: neither
//   is streamed or copied.
// - TOpenTypeFeatureLanguage: one language system; refers to the features that apply to it, in LangSys
//   order. A LangSys's required feature is one of those features; the language system also names it,
//   once per table (GSUB, GPOS), as a non-owning pointer cleared when that feature is removed. It is not
//   part of the project stream (a project holds no binary table structure).
// - TOpenTypeFeatureScriptList / TOpenTypeFeatureLanguageList: the owning lists.
// - TScriptLanguageInfo: a chosen script and language system carried together.
// - TLanguageSystems: language systems gathered from several scripts, in feature-file order on demand.
//
// Project stream (little-endian): a script is its tag (4 bytes in character order), int32 flags (bit 0:
// a default language record follows), the default language record when present, then the language
// list (int32 count and the records). A language record is the base part (name, comment), the tag and
// the feature reference list (int32 count, int32 feature positions).
//
// Tags order with the first character most significant (as unsigned 32-bit numbers): upper-case before
// lower-case, a blank before any letter.

#include "fontdata/unicode/script_tags.h"
#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_tags.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TAbstractFeatureSetLookup;
class TFeatureSetLookupList;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguageList;
class TOpenTypeFeatureReferenceList;
class TOpenTypeFeatureScript;
class TScriptSegment;
class TStream;

// The tag value read with the first character most significant: the key of every ordering by tag.
constexpr uint32_t TagSortKey(uint32_t aSignature) {
    return (aSignature & 0xFFu) << 24 | (aSignature & 0xFF00u) << 8 | (aSignature >> 8 & 0xFF00u) |
           aSignature >> 24;
}
// -1, 0 or 1 as the tag a sorts before, with or after the tag b in that order.
constexpr int CompareTagSortKeys(uint32_t a, uint32_t b) {
    const uint32_t ka = TagSortKey(a);
    const uint32_t kb = TagSortKey(b);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// The two layout tables a LangSys record belongs to.
enum class TLayoutTableKind : uint8_t { ltkGSUB, ltkGPOS };

class TOpenTypeFeatureLanguage : public TAbstractFeatureSetObject {
    QM_CLASS(TOpenTypeFeatureLanguage, TAbstractFeatureSetObject)
public:
    // A language system with no features; aParent is the Languages list of its script (also for the
    // default language system, which is not an item there).
    TOpenTypeFeatureLanguage(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeatureLanguageList* aParent,
                             TOpenTypeLanguageTag aTag);
    ~TOpenTypeFeatureLanguage() override;

    // The referenced features (not owned), in LangSys order.
    TOpenTypeFeatureReferenceList* Features() const { return fFeatures.get(); }
    TOpenTypeLanguageTag Tag() const { return fTag; }
    void SetTag(TOpenTypeLanguageTag aValue) { fTag = aValue; }
    TOpenTypeFeatureLanguageList* Parent() const { return fParent; }
    void SetParent(TOpenTypeFeatureLanguageList* aValue) { fParent = aValue; }
    // The script whose Languages is the parent; nullptr without a parent.
    TOpenTypeFeatureScript* Script() const;

    // The LangSys requiredFeatureIndex of that table: a feature of this feature set (also listed in
    // Features), or nullptr for none. Not owned.
    TOpenTypeFeature* RequiredFeature(TLayoutTableKind aTable) const {
        return fRequiredFeatures[static_cast<size_t>(aTable)];
    }
    void SetRequiredFeature(TLayoutTableKind aTable, TOpenTypeFeature* aFeature) {
        fRequiredFeatures[static_cast<size_t>(aTable)] = aFeature;
    }

    // Tag is DefaultLanguageTag.
    bool IsDefault() const;
    // Some referenced feature has this tag.
    bool ContainsFeature(TOpenTypeFeatureTagRec aTag) const;
    // Each referenced feature's Reference, once per entry.
    void ReferenceFeatures();
    // ReferenceLookups of every referenced feature, once per entry.
    void ReferenceLookups(bool aIncludeRev);
    // Drops every entry that is this very feature, and clears it as a required feature.
    void RemoveFeature(TOpenTypeFeature* aFeature);
    // Removes the lookup from every feature this language system refers to.
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
    // Applies the lookups of aLookups (the feature set's lookup list) that the switched-on features of
    // this language system use to the segment: the plain OpenType order, or with aLayoutMode the staged
    // order with the feature variations of the segment's location (feature_application.h). aFeatureTags
    // first receives the segment's own feature settings; aAlternateIndex goes to every lookup.
    void ApplyFeatures(TFeatureSetLookupList* aLookups, TScriptSegment* aSegment,
                       TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex, bool aLayoutMode);

    // "Default" for the default language system; else the language's description and its trimmed tag
    // in parentheses.
    std::u16string DisplayName() const override;
    // No features.
    bool Empty() const override;
    // Name, Comment, Tag, and the features (and required features) translated by position into this
    // feature set (the source belongs to a numbered feature set).
    void AssignContent(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;

private:
    std::unique_ptr<TOpenTypeFeatureReferenceList> fFeatures;
    TOpenTypeLanguageTag fTag;
    TOpenTypeFeatureLanguageList* fParent;
    TOpenTypeFeature* fRequiredFeatures[2] = {nullptr, nullptr};
};

class TOpenTypeFeatureLanguageList : public TFeatureSetObjectList<TOpenTypeFeatureLanguage> {
public:
    TOpenTypeFeatureLanguageList(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeatureScript* aParent,
                                 bool aOwnsObjects);
    ~TOpenTypeFeatureLanguageList() override;

    TOpenTypeFeatureScript* Parent() const { return fParent; }
    void SetParent(TOpenTypeFeatureScript* aValue) { fParent = aValue; }

    // The first language system with this tag; nullptr when none.
    TOpenTypeFeatureLanguage* FindByTag(TOpenTypeLanguageTag aTag) const;
    TOpenTypeFeatureLanguage* FindByEnum(uint32_t aTag) const;
    // FindByEnum, else a new language system for aTag (parent this list) appended and returned.
    TOpenTypeFeatureLanguage* ForceByEnum(uint32_t aTag);
    // The first item whose DisplayName equals aName exactly; nullptr when none.
    TOpenTypeFeatureLanguage* FindByDisplayName(std::u16string_view aName) const;

    // From the last to the first, destroys every language system without features.
    void DeleteEmptyLanguages();
    void ReferenceFeatures();
    void ReferenceLookups(bool aIncludeRev);
    void RemoveFeature(TOpenTypeFeature* aFeature);
    // By tag, first character most significant; equal tags keep their order.
    void SortByName();

    // Empties the list, then a copy of each of aSource's language systems (of a numbered feature set)
    // in order, its features translated by position.
    void Assign(const TOpenTypeFeatureLanguageList& aSource);
    // Empties the list, stops owning, and shares aSource's very language systems in order.
    void AssignByRef(const TOpenTypeFeatureLanguageList& aSource);

    // int32 count, then the language records, inserted in order (the list is not emptied first). A count
    // beyond the bytes left raises an error naming it.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;

private:
    TOpenTypeFeatureScript* fParent;
};

class TOpenTypeFeatureScript : public TAbstractFeatureSetObject {
    QM_CLASS(TOpenTypeFeatureScript, TAbstractFeatureSetObject)
public:
    // A script with no language systems.
    TOpenTypeFeatureScript(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeScriptTag aTag);
    ~TOpenTypeFeatureScript() override;

    TOpenTypeFeatureLanguageList* Languages() const { return fLanguages.get(); }
    // The default language system; nullptr when the script has none.
    TOpenTypeFeatureLanguage* DefaultLanguage() const { return fDefaultLanguage.get(); }
    TOpenTypeScriptTag Tag() const { return fTag; }
    void SetTag(TOpenTypeScriptTag aValue) { fTag = aValue; }

    // A new language system whose parent is Languages. DefaultLanguageTag makes it DefaultLanguage
    // (replacing one that exists; callers ask only when there is none); any other tag is appended to
    // Languages without a duplicate check.
    TOpenTypeFeatureLanguage* AddLanguage(uint32_t aTag);
    // The existing language system of the tag, else AddLanguage.
    TOpenTypeFeatureLanguage* ForceLanguage(uint32_t aTag);
    bool ContainsLanguage(uint32_t aTag) const;
    // The default language system or one of Languages refers to this very feature.
    bool ContainsFeature(const TOpenTypeFeature* aFeature) const;
    // Destroys an empty default language system, then the empty ones of Languages.
    void DeleteEmptyLanguages();
    // Destroys the default language system, whatever it holds; the script is left without one.
    void DeleteDefaultLanguage();
    // aLanguage, one of Languages, leaves that list and becomes the default language system (the
    // script has none) under DefaultLanguageTag. Nothing happens for a language system not in Languages
    // or while there is a default one.
    void MakeDefaultLanguage(TOpenTypeFeatureLanguage* aLanguage);
    // The default language system takes aTag (not DefaultLanguageTag) and is appended to Languages; the
    // script is left without a default one. Nil when there is none.
    TOpenTypeFeatureLanguage* DemoteDefaultLanguage(uint32_t aTag);
    // The default language system first, then each of Languages.
    void ReferenceFeatures();
    void ReferenceLookups(bool aIncludeRev);
    void RemoveFeature(TOpenTypeFeature* aFeature);

    // Clear, then the tag, the languages and the default language system of aSource (a script of a
    // numbered feature set), features translated by position.
    void Assign(TOpenTypeFeatureScript* aSource);
    using TAbstractFeatureSetObject::Assign;

    // The script's name, then its trimmed tag text in parentheses.
    std::u16string DisplayName() const override;
    // No language systems and no default language system.
    bool Empty() const override;
    // The copy of Assign, without Name and Comment (a script has neither).
    void AssignContent(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    // Destroys every language system, the default one included.
    void Clear() override;

private:
    std::unique_ptr<TOpenTypeFeatureLanguageList> fLanguages;
    std::unique_ptr<TOpenTypeFeatureLanguage> fDefaultLanguage;
    TOpenTypeScriptTag fTag;
};

class TOpenTypeFeatureScriptList : public TFeatureSetObjectList<TOpenTypeFeatureScript> {
public:
    explicit TOpenTypeFeatureScriptList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects = true);
    ~TOpenTypeFeatureScriptList() override;

    TOpenTypeFeatureScript* FindByTag(TOpenTypeScriptTag aTag) const;
    TOpenTypeFeatureScript* FindByEnum(uint32_t aTag) const;
    // FindByEnum, else a new script for aTag appended and returned.
    TOpenTypeFeatureScript* ForceByEnum(uint32_t aTag);
    TOpenTypeFeatureScript* FindByDisplayName(std::u16string_view aName) const;

    // Each script's DeleteEmptyLanguages.
    void DeleteEmptyLanguages();
    // From the last to the first, destroys every script without language systems.
    void DeleteEmptyScripts();
    void ReferenceFeatures();
    // Every script's ReferenceLookups (true).
    void ReferenceLookups();
    void RemoveFeature(TOpenTypeFeature* aFeature);
    // By tag, first character most significant; equal tags keep their order. SortByTag is the same.
    void SortByName();
    void SortByTag();
    // SortByName of every script's Languages; default language systems stay where they are.
    void SortScriptLanguagesByName();
    void SortScriptLanguagesByTag();

    // Empties the list, then a copy of each of aSource's scripts (of a numbered feature set) in order;
    // then RebuildIds.
    void Assign(const TOpenTypeFeatureScriptList& aSource);

    // Empties the list; int32 count, then the script records. A count beyond the bytes left raises an
    // error naming it.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
};

// A chosen script and language system.
struct TScriptLanguageInfo {
    TOpenTypeFeatureScript* Script = nullptr;
    TOpenTypeFeatureLanguage* Language = nullptr;

    void Init() {
        Script = nullptr;
        Language = nullptr;
    }
    bool IsValid() const { return Script != nullptr && Language != nullptr; }
};

// Language systems of several scripts; owns none.
class TLanguageSystems : public TList<TOpenTypeFeatureLanguage*> {
public:
    // Feature-file order: by script (DFLT, then latn, then the other script tags as signed numbers read
    // with the first character most significant), within a script the default language system first,
    // then by language tag. Equal keys keep their order.
    void SortByFea();
};

} // namespace qm
