#pragma once
// TOpenTypeFeatureSet: the root of a font's OpenType layout model. It owns the lookups and the glyph
// classes (scripts, features, feature variations, anchors and feature parameters join it with the
// issues that build them), and it is the only place where layout objects are deleted, so that every
// reference to an object is removed first and the reference counts are recomputed in one pass.
//
// Lookups are created through a registry of factories, one per lookup kind: the concrete lookup
// classes register themselves (RegisterLookupClass), and AddLookup by kind and CloneLookup create
// through it. Only the kinds 1 to 7, 11 to 15 and 17 are created by kind; any other kind, or one without
// a registered factory, raises "Unsupported Lookup type "%d"".
//
// Every error the set raises through RaiseError is an EFeatureSetException.

#include "foundation/base_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TAbstractFeatureSetLookup;
class TFeatureSetLookupList;
class TFontContainer;
class TGlyphClass;
class TGlyphClassList;
class TGlyphClassReferenceList;
class TOpenTypeFeatureSet;

QM_DECLARE_EXCEPTION(EFeatureSetException, Exception)

// A lookup class: the virtual constructor of a concrete lookup (the same alias is declared beside the
// lookup base).
using TFeatureSetLookupClass = std::unique_ptr<TAbstractFeatureSetLookup> (*)(TOpenTypeFeatureSet*);

class TOpenTypeFeatureSet : public TObjectEx {
    QM_CLASS(TOpenTypeFeatureSet, TObjectEx, .Exception = &ExceptionClassOf<EFeatureSetException>)
public:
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

    TFontContainer* FontContainer() const { return fFontContainer; }
    TFeatureSetLookupList* Lookups() const { return fLookups.get(); }
    // Auxiliary lookups made while a reverse chaining lookup is read from a font.
    TFeatureSetLookupList* TempRevLookups() const { return fTempRevLookups.get(); }
    TGlyphClassList* GlyphClasses() const { return fGlyphClasses.get(); }
    // The GDEF mark attachment classes and mark glyph sets: reference lists.
    TGlyphClassReferenceList* AttachClasses() const { return fAttachClasses.get(); }
    TGlyphClassReferenceList* FilterClasses() const { return fFilterClasses.get(); }
    int32_t UpdateCount() const { return fUpdateCount; }

    // Empties the lookups, then the glyph classes, the attachment and the filter classes. aFull is for
    // the anchors, which join the set later.
    void Clear(bool aFull);
    // True when the lookups, the glyph classes, the attachment and the filter classes are all empty.
    bool IsEmpty() const;

    void BeginUpdate();
    // Recounts the references when the outermost batch ends. Does not guard against going below 0.
    void EndUpdate();

    // ClearReferences on the lookup list and the glyph class list.
    void ClearReferences();
    // Clears the counts of the lookups and the glyph classes. The walk from scripts and feature
    // variations downwards joins with those lists; until then nothing refers to a lookup.
    void UpdateReferenceCounters();
    // Numbers the lookups and then the glyph classes (positions in their lists). Scripts, features,
    // anchor classes, variations and variation axes are numbered here once they belong to the set.
    void RebuildIds();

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

    // Removes every reference to aLookup (from the lookups' context rules; features join later), then
    // recounts unless a batch is open.
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
    // RemoveLookup, then the lookup is removed from Lookups and destroyed (nothing more when it is not
    // in the list).
    void DeleteLookup(TAbstractFeatureSetLookup* aLookup);
    // Deletes the lookup of that exact name; an unknown name does nothing.
    void DeleteLookup(std::u16string_view aLookupName);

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

    // ForceValidNames on the lookup list and the glyph class list.
    void ForceValidNames();
    // The lookup list's CreatePrettyNames (aForce); the sorting of scripts and features (aSort) joins
    // with them.
    void CreatePrettyNamesEx(bool aForce, bool aSort);

private:
    // A new lookup of the class; a nil class raises "No lookup class given".
    std::unique_ptr<TAbstractFeatureSetLookup> CreateLookupOfClass(TFeatureSetLookupClass aLookupClass);
    // Recounts unless a batch is open: the ending of the operations that remove references.
    void RecountUnlessUpdating();
    // The GDEF lists and the nested-class lists only refer to classes; a class about to be destroyed
    // leaves them first.
    void DropGlyphClassFromClassLists(TGlyphClass* aClass);

    TFontContainer* fFontContainer;
    std::unique_ptr<TFeatureSetLookupList> fLookups;
    std::unique_ptr<TFeatureSetLookupList> fTempRevLookups;
    std::unique_ptr<TGlyphClassList> fGlyphClasses;
    std::unique_ptr<TGlyphClassReferenceList> fAttachClasses;
    std::unique_ptr<TGlyphClassReferenceList> fFilterClasses;
    int32_t fUpdateCount = 0;
};

} // namespace qm
