#pragma once
// TOpenTypeFeatureSet: the root of a font's OpenType layout model. It owns the scripts, features,
// lookups, glyph classes, feature variations, feature parameters, glyph anchors and anchor classes, and
// it is the only place where layout objects are deleted, so that every reference to an object is
// removed first and the reference counts are recomputed in one pass (UpdateReferenceCounters), or once
// at the end of a BeginUpdate ... EndUpdate batch (TFeatureSetUpdateGuard for C++ callers).
//
// Lookups are created through a registry of factories, one per lookup kind: the concrete lookup
// classes register themselves (RegisterLookupClass), and AddLookup by kind and CloneLookup create
// through it. Only the kinds 1 to 7, 11 to 15 and 17 are created by kind; any other kind, or one without
// a registered factory, raises "Unsupported Lookup type "%d"".
//
// Destruction and Clear free what refers before what is referred to (scripts and variations before
// features, features before lookups, lookups before glyph and anchor classes), so that no destructor of
// a reference list, subtable or rule can reach a target that is already gone.
//
// The project stream (version 12, or 13 with the cursive subtables' classes) is an offset table of eight
// int32 offsets, counted from the table's first byte (0: the block is absent), then the present blocks:
// anchor classes, anchors, glyph classes, lookups, features, scripts, feature parameters, variations. Owners
// come before what refers to them. Every offset and count read is checked against the bytes the stream holds.
//
// Every error the set raises through RaiseError is an EFeatureSetException.

#include "foundation/base_object.h"
#include "layout/model/feature_tags.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TAnchorClass;
class TAnchorClassList;
class TFeatureParams;
class TFeatureSetLookupList;
class TFontContainer;
class TFontMaster;
class TGlyphAnchors;
class TGlyphClass;
class TGlyphClassList;
class TGlyphClassReferenceList;
class TGlyphNameData;
class TLookupList;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureList;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureScriptList;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureVariation;
class TOpenTypeFeatureVariationList;
class TScriptSegment;
class TStream;

QM_DECLARE_EXCEPTION(EFeatureSetException, Exception)

// A lookup class: the virtual constructor of a concrete lookup (the same alias is declared beside the
// lookup base).
using TFeatureSetLookupClass = std::unique_ptr<TAbstractFeatureSetLookup> (*)(TOpenTypeFeatureSet*);

class TOpenTypeFeatureSet : public TObjectEx {
    QM_CLASS(TOpenTypeFeatureSet, TObjectEx, .Exception = &ExceptionClassOf<EFeatureSetException>)
public:
    // The version SaveToProjectStreamEx writes while the anchor classes hold no further cursive class.
    static constexpr int32_t ProjectStreamVersion = 12;
    // The same body, in which every cursive subtable also stores the id of its cursive class; written once
    // a font's cursive subtables needed more than the entry/exit class.
    static constexpr int32_t ProjectStreamVersionCursiveClasses = 13;
    // The number of blocks of the current body and of its offset table.
    static constexpr int32_t ProjectBlockCount = 8;

    explicit TOpenTypeFeatureSet(TFontContainer* aFontContainer);
    TOpenTypeFeatureSet(const TOpenTypeFeatureSet&) = delete;
    TOpenTypeFeatureSet& operator=(const TOpenTypeFeatureSet&) = delete;
    ~TOpenTypeFeatureSet() override;

    // The process-wide registry of lookup classes by kind (the lookup kind numbers of the layout model).
    // Registering nullptr removes a kind. Returns the factory registered before (nullptr when none), so
    // that a caller can put it back.
    static TFeatureSetLookupClass RegisterLookupClass(int32_t aKind, TFeatureSetLookupClass aClass);
    // The factory of a kind; nullptr when none is registered.
    static TFeatureSetLookupClass LookupClassOfKind(int32_t aKind);
    // The lookup class of an OpenType lookup type number of a GSUB or a GPOS table (the font reader and
    // the extension lookups create through these); a type without a class of its own gives the table's
    // unknown lookup class.
    static TFeatureSetLookupClass GetGSUBLookupType(int32_t aType);
    static TFeatureSetLookupClass GetGPOSLookupType(int32_t aType);

    TGlyphAnchors* Anchors() const;
    TAnchorClassList* AnchorClasses() const;
    TGlyphClassList* GlyphClasses() const { return fGlyphClasses.get(); }
    TFontContainer* FontContainer() const { return fFontContainer; }
    TOpenTypeFeatureScriptList* Scripts() const;
    TOpenTypeFeatureList* Features() const;
    TFeatureSetLookupList* Lookups() const { return fLookups.get(); }
    // Features that exist only as the alternate feature of a feature variation in a split copy; neither
    // streamed nor counted.
    TOpenTypeFeatureList* VarFeatures() const;
    TOpenTypeFeatureVariationList* Variations() const;
    // Auxiliary lookups made while a reverse chaining lookup is read from a font.
    TFeatureSetLookupList* TempRevLookups() const { return fTempRevLookups.get(); }
    TFeatureParams* FeatureParams() const;
    // The GDEF mark attachment classes and mark glyph sets: reference lists.
    TGlyphClassReferenceList* AttachClasses() const { return fAttachClasses.get(); }
    TGlyphClassReferenceList* FilterClasses() const { return fFilterClasses.get(); }
    int32_t UpdateCount() const { return fUpdateCount; }
    // Grows with every deletion of layout objects or glyphs; holders of plain pointers into the layout
    // (the explorer tree) compare it with the count they were filled at.
    int64_t DeletionCount() const { return fDeletionCount; }
    void CountDeletion() { ++fDeletionCount; }

    // Empties the scripts, the variations, the features, the lookups, the feature parameters, the
    // attachment and filter classes and the glyph classes; with aFull also the anchors and the anchor
    // classes. Variation features and temporary reverse lookups are left alone.
    void Clear(bool aFull);
    // True when scripts, features, lookups, glyph classes, attachment, filter and anchor classes are all
    // empty (anchors, variations and feature parameters are not looked at).
    bool IsEmpty() const;

    void BeginUpdate();
    // Ends one batch and recounts the references when the outermost batch ends. Without an open batch it
    // raises "EndUpdate without a matching BeginUpdate" and changes nothing: a count below 0 would stop
    // every later recount and leave objects in use counted as unused.
    void EndUpdate();

    // ClearReferences on the lookup list, the feature list and the glyph class list.
    void ClearReferences();
    // Clears the counts of features, lookups, glyph classes and anchors, then counts what the scripts
    // and the feature variations reach, and the anchors the lookups use.
    void UpdateReferenceCounters();
    // Clears the anchors' counts, then the lookups reference their anchors.
    void UpdateReferenceAnchorCounters();
    // Numbers the scripts, features, lookups, glyph classes, anchor classes, variations and then the
    // font's variation axes. Every stream writer and every cross-set copy calls it first.
    void RebuildIds();

    // A new script of this set with the tag, appended; the script list is then sorted by tag.
    TOpenTypeFeatureScript* AddScript(TOpenTypeScriptTag aTag);
    // The script's own AddLanguage.
    TOpenTypeFeatureLanguage* AddLanguage(TOpenTypeFeatureScript* aScript, TOpenTypeLanguageTag aTag);
    // A new feature with the tag, at position 0 (aAtStart) or appended; the caller names it.
    TOpenTypeFeature* AddFeature(TOpenTypeFeatureTagRec aTag, bool aAtStart = false);
    // A new feature with the tag in VarFeatures.
    TOpenTypeFeature* AddVarFeature(TOpenTypeFeatureTagRec aTag);

    // A new lookup of the class registered for aKind, owned by this set but in no list yet; raises
    // "Unsupported Lookup type "%d"" when no class is registered for the kind.
    std::unique_ptr<TAbstractFeatureSetLookup> CreateLookup(int32_t aKind);
    // Creates a lookup through aLookupClass with this set as owner and appends it to Lookups; a nil class
    // raises "No lookup class given".
    TAbstractFeatureSetLookup* AddLookup(TFeatureSetLookupClass aLookupClass);
    // The same with the class registered for aKind; raises "Unsupported Lookup type "%d"" (the set is
    // unchanged) when no class is registered for it.
    TAbstractFeatureSetLookup* AddLookup(int32_t aKind);
    // A copy of aLookup (Clone) of the class of its kind, inserted right after it (at 0 when aLookup is
    // not in the list), with a name unique in the list. The copy is made before it joins the list, so a
    // failure leaves the set unchanged; a nil lookup raises "No lookup to clone".
    TAbstractFeatureSetLookup* CloneLookup(TAbstractFeatureSetLookup* aLookup);
    TAbstractFeatureSetLookup* AddTempRevLookup(TFeatureSetLookupClass aLookupClass);
    // Appends the temporary reverse lookups, in order, to Lookups and empties TempRevLookups.
    void MoveRevToActualLookups();

    // Remove takes references away; Delete also destroys. The operations that end in a recount do so
    // unless a batch is open.
    // Every language system drops its references to aFeature; recounts.
    void RemoveFeature(TOpenTypeFeature* aFeature);
    // Every language system and every feature variation drops aFeature, then it is destroyed (nothing
    // more when it is not in Features); recounts.
    void DeleteFeature(TOpenTypeFeature* aFeature);
    // Every feature and every lookup's context rules drop aLookup; recounts.
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
    // RemoveLookup, then the lookup is removed from Lookups and destroyed (nothing more when it is not
    // in the list).
    void DeleteLookup(TAbstractFeatureSetLookup* aLookup);
    // Deletes the lookup of that exact name; an unknown name does nothing.
    void DeleteLookup(std::u16string_view aLookupName);
    // Removed from the script list and destroyed; recounts only when it was there.
    void DeleteScript(TOpenTypeFeatureScript* aScript);
    // Removed from the variation list and destroyed; recounts only when it was there.
    void DeleteVariation(TOpenTypeFeatureVariation* aVariation);
    // Removed from its script's language list and destroyed, or, when it is the script's default
    // language system, that one is destroyed; recounts.
    void DeleteLanguage(TOpenTypeFeatureLanguage* aLanguage);

    // Nothing for a one-glyph class (or nil); otherwise every lookup drops the class, the attachment and
    // filter classes drop it, and it is destroyed.
    void RemoveClass(TGlyphClass* aClass);
    // Nothing for a one-glyph class (or nil); otherwise every lookup replaces the class by its glyphs.
    void BreakClass(TGlyphClass* aClass);
    // BreakClass on every glyph class, from the last to the first.
    void BreakReferencedClasses();
    // From the last class to the first: a class without glyphs is dropped by all lookups and by the
    // attachment and filter classes, and destroyed.
    void DeleteEmptyGlyphClasses();

    // Every lookup drops the anchor class.
    void RemoveAnchorClass(TAnchorClass* aClass);
    // RemoveAnchorClass, then the anchors drop it, then it is removed from AnchorClasses and destroyed.
    void DeleteAnchorClass(TAnchorClass* aClass);
    // Every lookup replaces aOld by aNew.
    void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew);

    // In every language system, aOld gives way to aNew at its position (unless aNew is there already);
    // then the feature variations replace it. aOld stays in Features.
    void ReplaceFeature(TOpenTypeFeature* aOld, TOpenTypeFeature* aNew);
    // aNew takes aOld's place in every feature (and, with aRecursive, in every lookup's rules); with
    // aSwap the two exchange their places in Lookups. aOld is not destroyed. With aSwap both must be in
    // Lookups: otherwise the list index error is raised before anything changes.
    void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew, bool aRecursive,
                       bool aSwap);

    // ForceValidNames on the feature list, the lookup list, the anchor class list and the glyph class
    // list.
    void ForceValidNames();
    // With aSort the scripts, their languages and the features are sorted first; then the features and
    // the lookups get readable names (all of them with aForce).
    void CreatePrettyNamesEx(bool aForce, bool aSort);

    // In one batch: aSource's RebuildIds, then copies of its anchor classes, glyph classes, lookups,
    // features, scripts, feature parameters, variations and anchors, owners before users.
    virtual void AssignQM14(TOpenTypeFeatureSet* aSource);
    // AssignQM14, except that anchor classes and anchors are merged into this set's.
    void Merge(TOpenTypeFeatureSet* aSource);
    // Numbers both sets, then compares the project-stream blocks of anchor classes, anchors, glyph
    // classes, features, scripts, feature parameters, variations and lookups byte for byte, stopping at
    // the first difference.
    bool EqualContent(TOpenTypeFeatureSet* aSource);

    // DoLoadFromFontStream: the set itself reads no font tables (the binary reader fills it).
    void LoadFromFontStream(TStream& aStream);
    // Writes the set as a GSUB or GPOS table (by its lookups: a split half) at the stream's position,
    // through TOpenTypeFeatureSetWriter; aCompressOTLF is the application setting FontExportCompressOTLF.
    void SaveToFontStream(TStream& aStream, bool aCompressOTLF = false);
    // Writes the font's GDEF table through TGDEFOpenTypeFeatureSetWriter, after GSUB and GPOS.
    void SaveToFontGDEFStream(TStream& aStream, bool aCompressOTLF = false);
    virtual void DoLoadFromFontStream(TStream& aStream);

    // Project streams.
    // ProjectStreamVersion, or ProjectStreamVersionCursiveClasses when the anchor classes hold a further
    // cursive class.
    int32_t ProjectStreamVersionToWrite() const;
    // The int32 ProjectStreamVersionToWrite, then SaveToProjectStreamRecent.
    void SaveToProjectStreamEx(TStream& aStream);
    // RebuildIds, the offset table and the present blocks; the stream is left at its end.
    void SaveToProjectStreamRecent(TStream& aStream);
    // RebuildIds, then the eight blocks one after the other, empty ones included (the older body, which
    // EqualContent and the undo snapshots compare).
    void SaveToProjectStream(TStream& aStream);
    // Reads the version and the body of that generation: 2 to 10, 11, 12 and 13. Any other version raises
    // "Unsupported OpenType feature format %.8x" before anything is read.
    void LoadFromProjectStreamEx(TStream& aStream);
    // Glyph classes, lookups, features and scripts, and from version 9 the older feature parameters;
    // the set is not emptied first.
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion);
    // Clear (full), then the eight blocks one after the other.
    void LoadFromProjectStreamQM14(TStream& aStream, int32_t aVersion);
    // Clear (full), then the offset table and the present blocks. An offset that points outside the
    // stream or into the table raises a read error naming the block.
    void LoadFromProjectStreamRecent(TStream& aStream, int32_t aVersion);
    // The glyph-deletion undo record: PrepareForGlyphDeletion, then the glyph classes', every lookup's
    // and the anchors' undo records.
    void SaveToUndoStream(TStream& aStream);
    void LoadFromUndoStream(TStream& aStream);
    // The master-edit undo record: RebuildIds, every lookup's and then the anchors' master records.
    void SaveToUndoStreamMasters(TStream& aStream);
    void LoadFromUndoStreamMasters(TStream& aStream);

    // Glyph deletion and usage flags.
    // RebuildIds, then the glyph classes' and the lookups' deletion flags.
    void PrepareForGlyphDeletion();
    // Every lookup's DeleteMarkedItems, the glyph classes' CleanClasses ({gcfDeleteMarked}), the
    // anchors' DeleteMarkedGlyphs.
    void DeleteMarkedGlyphs();
    // Clears the glyphs' GSUB/GPOS flags and prepares the glyph-kind calculation; counts the lookups the
    // scripts and variations reach; then marks the glyphs until a pass changes nothing. The passes are
    // bounded (each useful pass sets at least one more flag of a glyph), so a lookup that keeps
    // reporting changes cannot hang the set.
    void MarkGlyphFlags(bool aRecalcOTType);

    // Shaping a run with the font's own layout.
    // The first script of the segment's script tag that has a default language system, with that one;
    // else the script DFLT (when there is one) with its default language system, which may be nil; then
    // ApplyToRunSL. Only default language systems are used here.
    void ApplyToRun(TScriptSegment* aScriptSegment, TOpenTypeFeatureTagRecList& aFeatureTags,
                    int32_t aAlternateIndex, bool aLayoutMode);
    // Shapes the segment with the script and language system (either may be nil): trace records, the
    // script-specific preparation (aLayoutMode, or the "normalize" marker among aFeatureTags), the glyph
    // kinds, and with both given the language system's features (staged order with aLayoutMode). An
    // Arabic segment shaped in layout mode under a script of another tag is left as it was, with an
    // error in its trace. aFeatureTags receives the segment's own feature settings.
    void ApplyToRunSL(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLang,
                      TScriptSegment* aScriptSegment, TOpenTypeFeatureTagRecList& aFeatureTags,
                      int32_t aAlternateIndex, bool aLayoutMode);

    // Queries.
    // A right-to-left script has a language system that uses this very feature.
    bool FeatureInRTL(const TOpenTypeFeature* aFeature) const;
    // The feature of that tag in the language system aLanguage (DefaultLanguageTag: the default one) of
    // the script aScript; nil when the script, the language system or the feature is missing. The
    // model is not changed.
    TOpenTypeFeature* FindFeature(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                                  TOpenTypeFeatureTagRec aFeatureTag) const;
    // The OS/2 usMaxContext of the lookups.
    int32_t GetMaxContext() const;
    // Every lookup that makes a name suggestion for the glyph gives it the suffix of the preferred tag
    // among the features that reach it (PreferredFeatureSuffix); then the suggestion's sources are
    // ordered. True when some lookup made a suggestion. The reference counts it uses as scratch are
    // recounted before it returns.
    bool GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData);
    // The same for every entry of the list, in one walk of the lookups: each entry gets the sources,
    // suffixes and order its own call would give it, and the counts are recounted once. Subtables that
    // list their suggestions (ListSuggestedGlyphNames) are walked once; the others are asked entry by
    // entry. The number of entries some lookup made a suggestion for.
    int32_t GetSuggestedGlyphNameInfos(std::span<TGlyphNameData* const> aGlyphNameData);
    // Of two trimmed feature tag texts, the one that comes first in the suffix order (liga, dlig, ...,
    // locl, ss00 ... ss99, cv01 ... cv99); aCurrent when neither is listed.
    static std::u16string PreferredFeatureSuffix(const std::u16string& aCurrent,
                                                 const std::u16string& aOther);

    // Masters of a variable font: the anchors and the lookups.
    // The anchors import aSrcMaster of aSrcFeatureSet's anchors; then every source lookup's namesake of
    // the same kind here imports the master from it.
    void ImportMaster(TFontMaster* aDstMaster, TOpenTypeFeatureSet* aSrcFeatureSet, TFontMaster* aSrcMaster);
    void Reinterpolate(TFontMaster* aFontMaster);
    void ForceDefault(TFontMaster* aMaster);
    void ForceIntersections();
    void DeleteMaster(TFontMaster* aFontMaster);
    // The anchors' and the lookups' master layers, and every feature variation.
    void DeleteVarLayers();

    // Whole-set passes. The optimiser passes each run on a TOpenTypeFeatureSetOptimizer of their own.
    // In a batch: features and scripts by tag, OptimizeForSave, the variations' PrepareForFontSave, the
    // glyph classes numbered, the lookups prepared and oversized subtables split; then RebuildIds.
    void PrepareForSave();
    // In a batch: features and scripts by tag, OptimizeForSave.
    void OptimizeAfterGenerate();
    // In a batch: OptimizeAfterFontLoad.
    void PrepareAfterLoad();
    // In a batch: OptimizeAfterFontCompile.
    void PrepareAfterCompile();
    // Before a table is split and written. In a batch: the plain context lookups (GSUB 5, GPOS 7), which
    // have no binary form of their own, are re-created as chained context lookups
    // (RecreatePlainContextLookups), then OptimizeBeforeSplit.
    void PrepareBeforeSplit();
    // Every plain context lookup is replaced by a chained context lookup of its kind holding copies of
    // its name, flags, filter class and subtables (rules and exclusion classes): the new lookup takes
    // the old one's place in Lookups, in every feature and in every nested lookup record (ReplaceLookup
    // with aRecursive and aSwap), and the old one is deleted. Recounts unless a batch is open.
    void RecreatePlainContextLookups();
    // OptimizeGeneric, without a batch of its own.
    void CleanUp();
    // Every lookup's RemoveInvalidItems; recounts unless a batch is open.
    void Optimize();
    // The lookups' empty subtables, then the empty lookups.
    void RemoveEmptyLookups();
    void CheckRanges();
    void AutoClass();
    void SortLookupItems();
    // Every feature's lookups in lookup-list order.
    void ForceFeatureLookupOrder();
    // Scripts and their languages sorted by tag, every feature's lookups in lookup-list order: the order
    // the layout editor shows and keeps. None of it changes what a shaper does with the tables.
    void ForceEditingOrder();
    // Binds the lookups' nested lookup records to the lookups of aLookupList (the font's LookupList order).
    void ResolveReferences(TLookupList* aLookupList);
    // Rewrites the feature variations so that no two records overlap: where condition boxes meet on every
    // axis, the overlap becomes a record of its own carrying the lookups of both, and what each covers
    // alone keeps its own (see feature_variation_splitting.cpp). References are left to the caller.
    void SplitOverlappingVariations();

    // Wiring lookups into features. Reference counts are left to the caller.
    // aLookup goes into feature aFeatureTag of every language system of the script aScriptTag (made
    // when missing); with aReplace each receiving feature drops its other lookups first. For latn an
    // existing DFLT script is wired as well.
    void AddLookupToFeature(TOpenTypeScriptTag aScriptTag, TOpenTypeFeatureTagRec aFeatureTag,
                            TAbstractFeatureSetLookup* aLookup, bool aReplace);
    // aLookup goes into feature aFeatureTag of every language system of every script that passes the
    // direction filter (0 left-to-right scripts, 1 right-to-left scripts, 2 all); language systems
    // without such a feature share one new feature.
    void AddLookupToFeature(TOpenTypeFeatureTagRec aFeatureTag, TAbstractFeatureSetLookup* aLookup,
                            int32_t aDirection);
    void AddLookupToFeature(TOpenTypeFeatureTagRec aFeatureTag, TAbstractFeatureSetLookup* aLookup);
    // Every language system (default ones included) without a feature of aFeature's tag gets aFeature.
    void AddFeatureToAll(TOpenTypeFeature* aFeature);

private:
    // A new lookup of the class; a nil class raises "No lookup class given".
    std::unique_ptr<TAbstractFeatureSetLookup> CreateLookupOfClass(TFeatureSetLookupClass aLookupClass);
    // Puts a lookup this set created into aList at aIndex (-1: appended). A list that does not own its
    // items (a virtual set's) gets the lookup by reference, and the set keeps it alive instead.
    TAbstractFeatureSetLookup* PlaceCreatedLookup(TFeatureSetLookupList& aList,
                                                  std::unique_ptr<TAbstractFeatureSetLookup> aLookup,
                                                  int32_t aIndex);
    // The eight project blocks by their place in the offset table (0 anchor classes ... 7 variations):
    // whether the current body writes one, and its writer and reader.
    bool HasProjectBlock(int32_t aBlock) const;
    void SaveProjectBlock(int32_t aBlock, TStream& aStream);
    void LoadProjectBlock(int32_t aBlock, TStream& aStream, int32_t aVersion);
    // Recounts unless a batch is open: the ending of the operations that remove references.
    void RecountUnlessUpdating();
    // The GDEF lists and the nested-class lists only refer to classes; a class about to be destroyed
    // leaves them first.
    void DropGlyphClassFromClassLists(TGlyphClass* aClass);
    // Copies aSource into this set, owners before users; aMergeAnchors merges the anchor classes and the
    // anchors instead of replacing them.
    void CopyFeatureSet(TOpenTypeFeatureSet* aSource, bool aMergeAnchors);
    // A new feature of the tag, appended to Features with a unique name (in no language system yet).
    TOpenTypeFeature* NewWiringFeature(TOpenTypeFeatureTagRec aFeatureTag);
    // Wires aLookup into every language system of aScript and returns the feature of its default
    // language system. When that one has no such feature it gets aShared (already holding the lookup)
    // or, without one, a new feature, which the other language systems lacking the feature share.
    TOpenTypeFeature* WireLookupIntoScript(TOpenTypeFeatureScript* aScript,
                                           TOpenTypeFeatureTagRec aFeatureTag,
                                           TAbstractFeatureSetLookup* aLookup, bool aReplace,
                                           TOpenTypeFeature* aShared);

    // Fields in the order of the model; destroyed by the destructor in its own order.
    std::unique_ptr<TGlyphAnchors> fAnchors;
    std::unique_ptr<TAnchorClassList> fAnchorClasses;
    std::unique_ptr<TGlyphClassList> fGlyphClasses;
    TFontContainer* fFontContainer;
    std::unique_ptr<TOpenTypeFeatureScriptList> fScripts;
    std::unique_ptr<TOpenTypeFeatureList> fFeatures;
    std::unique_ptr<TFeatureSetLookupList> fLookups;
    std::unique_ptr<TOpenTypeFeatureList> fVarFeatures;
    std::unique_ptr<TOpenTypeFeatureVariationList> fVariations;
    std::unique_ptr<TFeatureSetLookupList> fTempRevLookups;
    std::unique_ptr<TFeatureParams> fFeatureParams;
    std::unique_ptr<TGlyphClassReferenceList> fAttachClasses;
    std::unique_ptr<TGlyphClassReferenceList> fFilterClasses;
    int32_t fUpdateCount = 0;
    int64_t fDeletionCount = 0;
    // Lookups this set created into a list that does not own them (a virtual set's); freed with the set.
    std::vector<std::unique_ptr<TAbstractFeatureSetLookup>> fLookupsKeptForSharingLists;
};

// Opens a batch of edits on a feature set for its lifetime: BeginUpdate now, EndUpdate (and the recount
// of the outermost batch) when it goes out of scope, also when an exception leaves the scope. A recount
// that fails while another exception is already on its way is dropped, so that the first error is the
// one the caller sees.
class TFeatureSetUpdateGuard {
public:
    explicit TFeatureSetUpdateGuard(TOpenTypeFeatureSet& aFeatureSet);
    TFeatureSetUpdateGuard(const TFeatureSetUpdateGuard&) = delete;
    TFeatureSetUpdateGuard& operator=(const TFeatureSetUpdateGuard&) = delete;
    ~TFeatureSetUpdateGuard() noexcept(false);

private:
    TOpenTypeFeatureSet& fFeatureSet;
    int fExceptionsAtStart;
};

} // namespace qm
