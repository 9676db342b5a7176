#pragma once
// Lays out the sub-tables of a layout table that are reached through offsets. A writer emits the head
// of its table at once and hands every sub-table to the optimizer, which stores its bytes and writes
// the value the caller puts into the offset field for now (a placeholder); ProcessAll then appends
// the sub-tables behind the data and patches every offset field with the real distance, checked
// against the field's width.
//
// Each stored sub-table is an entry. A plain entry holds its own bytes. A recursive entry writes its
// own bytes when it is laid out and points to further entries, its children (a rule set and its
// rules, a MarkArray and its anchors). Recursive entries are compared with those stored before them
// when they are stored, and one with the same content shares the earlier entry's bytes instead of being
// written again (its own children are dropped, or for the mark, base, ligature and feature kinds never
// built). The plain entries are appended in the order stored, or, with the setting that packs them,
// overlapped greedily with the entry placed before, which also stores identical ones once.
//
// Anchors come from the glyphs' anchors at the default master, with VariationIndex tables of the font's
// item variation store where a variable font's masters move them.

#include "fontcontainer/glyph_container_list.h"
#include "fontdata/records/table_records.h"
#include "foundation/base_object.h"
#include "geometry/point_blocks.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "rtl/exceptions.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

class TStream;
class TMemoryStream;
class TOpenTypeCoverageTable;
class TOTClassDef;
class TRuleList;
class TContextRule;
class TChainedContextFormat2Helper;
class TFontContainer;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphContainer;
class TMarkBaseSetAnchorPairList;
class TOpenTypeFeatureVariation;
class TVarAnchorLayers;
class TVarFeatureSubstitutions;
class TVarValueRecord;

// An offset that does not fit its field.
QM_DECLARE_EXCEPTION(TableOptimizerOffsetException, Exception)

class TTableOptimizerRecursive;

// One stored sub-table (an entry).
class TTableOptimizerBase : public TObjectEx {
    QM_CLASS(TTableOptimizerBase, TObjectEx)
public:
    TTableOptimizerBase();
    ~TTableOptimizerBase() override;
    // A large table stores thousands of entries: they take the point storage (geometry/point_blocks.h)
    // rather than one heap request each.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    // The entry's own bytes (empty for the kinds that write themselves).
    TMemoryStream& Stream() { return fStream; }
    const TMemoryStream& Stream() const { return fStream; }
    // The earlier entry whose bytes this one shares; it is then no longer laid out itself.
    void Use(TTableOptimizerBase* aEntry);
    // Both byte streams have the same size and the same bytes.
    virtual bool Matches(const TTableOptimizerBase& aEntry) const;
    // The entry as a recursive one; nullptr for a plain entry. A virtual call instead of a cast for
    // each of the thousands of entries a table stores.
    virtual TTableOptimizerRecursive* AsRecursive() { return nullptr; }
    // Patches the entry's offset field: the laid-out position (of the shared entry, when sharing) minus
    // fSubOffset, or minus aBaseOffset when fSubOffset is 0. In dummy mode the stream is only
    // positioned. A value out of the field's range raises TableOptimizerOffsetException.
    // Unless aCompressOTLF, the message advises switching the overlap packing on.
    void StoreOffset(TStream& aStream, int32_t aBaseOffset, bool aDummyMode,
                     bool aCompressOTLF = false) const;

    TOffsetFormat fOffsetFormat = TOffsetFormat::ofuint16;
    // The absolute position of the offset field that points to the entry.
    int64_t fPosition = 0;
    // The absolute position the offset counts from; 0: the optimizer's base offset.
    int64_t fSubOffset = 0;
    // The absolute position the entry was laid out at.
    int64_t fOffset = 0;
    TTableOptimizerBase* fUse = nullptr;
    // Still to be laid out.
    bool fRegularCandidate = true;

private:
    // Held in place: a large table stores thousands of entries.
    TMemoryStream fStream;
};

// The children of a recursive entry, in the order of their offset fields; an absent child (nullptr) is
// written as offset 0. Not owned: the optimizer owns every entry.
using TBaseRefs = std::vector<TTableOptimizerBase*>;

// An entry that writes its own bytes and points to children.
class TTableOptimizerRecursive : public TTableOptimizerBase {
    QM_CLASS(TTableOptimizerRecursive, TTableOptimizerBase)
public:
    ~TTableOptimizerRecursive() override;
    TTableOptimizerRecursive* AsRecursive() override { return this; }
    // Sets fOffset to the stream's position, writes the entry (DoSaveToStream) and ends its candidacy.
    void SaveToStream(TStream& aStream);
    // Writes the entry's bytes; a child's offset field gets the child's placeholder, its fPosition
    // that field's position and its fSubOffset this entry's fOffset.
    virtual void DoSaveToStream(TStream& aStream) = 0;
    // Whether this entry may share aEntry's bytes.
    virtual bool SameEx(const TTableOptimizerRecursive& aEntry) const = 0;
    // The list of the entry's children, for the kinds that hold them in one; nullptr for the others.
    virtual TBaseRefs* ChildRefs() { return nullptr; }

    // Laid out before the other recursive entries (the kinds that compare their own fields only).
    bool fComplex = false;
};

// Anchor format 3: uint16 3, int16 x, int16 y, 16-bit offsets to the x and y VariationIndex tables.
class TTableOptimizerAnchorFmt3 : public TTableOptimizerRecursive {
    QM_CLASS(TTableOptimizerAnchorFmt3, TTableOptimizerRecursive)
public:
    ~TTableOptimizerAnchorFmt3() override;
    void DoSaveToStream(TStream& aStream) override;
    // The same class, coordinates and byte-equal variation tables (absent in both or present in both).
    bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

    int16_t fXCoord = 0;
    int16_t fYCoord = 0;
    TTableOptimizerBase* fVariationX = nullptr;
    TTableOptimizerBase* fVariationY = nullptr;
};

// CaretValue format 3: uint16 3, int16 coordinate, a 16-bit offset to the VariationIndex table.
class TTableOptimizerCaretFmt3 : public TTableOptimizerRecursive {
    QM_CLASS(TTableOptimizerCaretFmt3, TTableOptimizerRecursive)
public:
    ~TTableOptimizerCaretFmt3() override;
    void DoSaveToStream(TStream& aStream) override;
    bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

    int16_t fCoord = 0;
    TTableOptimizerBase* fVariation = nullptr;
};

// A count of children and one offset per child, in the child's own width.
class TTableOptimizerRefs : public TTableOptimizerRecursive {
    QM_CLASS(TTableOptimizerRefs, TTableOptimizerRecursive)
public:
    ~TTableOptimizerRefs() override;
    void DoSaveToStream(TStream& aStream) override;
    // The same class exactly, the same number of children and the children pairwise byte-equal.
    bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

    TBaseRefs* ChildRefs() override { return &fBaseRefs; }

    TBaseRefs fBaseRefs;
};

// A ChainedSequenceRuleSet or ChainedClassSequenceRuleSet: the rule count and an offset per rule.
class TTableOptimizerRuleSet : public TTableOptimizerRefs {
    QM_CLASS(TTableOptimizerRuleSet, TTableOptimizerRefs)
public:
    ~TTableOptimizerRuleSet() override;
};

// A LigatureSet: the ligature count and an offset per Ligature table.
class TTableOptimizerLigatureSet : public TTableOptimizerRefs {
    QM_CLASS(TTableOptimizerLigatureSet, TTableOptimizerRefs)
public:
    ~TTableOptimizerLigatureSet() override;
};

// A ConditionSet of a feature variation: the condition count and a 32-bit offset per condition.
class TTableOptimizerConditionSet : public TTableOptimizerRefs {
    QM_CLASS(TTableOptimizerConditionSet, TTableOptimizerRefs)
public:
    ~TTableOptimizerConditionSet() override;
};

// One mark of a MarkArray: the glyph, its anchor class and that class's index in the subtable's anchor
// class list (the record's markClass).
class TMarkRecord : public TObjectEx {
    QM_CLASS(TMarkRecord, TObjectEx)
public:
    ~TMarkRecord() override;
    // The same glyph and anchor class objects and the same index.
    bool SameEx(const TMarkRecord& aRecord) const;

    TGlyphContainer* Glyph = nullptr;
    TAnchorClass* AnchorClass = nullptr;
    int32_t AnchorClassId = -1;
};

class TMarkArrayList : public TObjectList<TMarkRecord> {
public:
    // The same count and every record pairwise the same.
    bool SameEx(const TMarkArrayList& aList) const;
};

// A MarkArray: uint16 markCount, then per mark uint16 markClass and a 16-bit anchor offset.
class TTableOptimizerMarkArrayTable : public TTableOptimizerRecursive {
    QM_CLASS(TTableOptimizerMarkArrayTable, TTableOptimizerRecursive)
public:
    TTableOptimizerMarkArrayTable();
    ~TTableOptimizerMarkArrayTable() override;
    void DoSaveToStream(TStream& aStream) override;
    bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

    TBaseRefs* ChildRefs() override { return &fBaseRefs; }

    TBaseRefs fBaseRefs;
    TMarkArrayList fMarkArrayList;
};

// A BaseArray (also a Mark2Array): uint16 baseCount, then per glyph and anchor class a 16-bit anchor
// offset, 0 where the glyph has no anchor of the class.
class TTableOptimizerBaseArrayTable : public TTableOptimizerRecursive {
    QM_CLASS(TTableOptimizerBaseArrayTable, TTableOptimizerRecursive)
public:
    TTableOptimizerBaseArrayTable();
    ~TTableOptimizerBaseArrayTable() override;
    void DoSaveToStream(TStream& aStream) override;
    // The same class, the same glyphs and the same anchor classes.
    bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

    TBaseRefs* ChildRefs() override { return &fBaseRefs; }

    TBaseRefs fBaseRefs;
    TGlyphContainerList fGlyphs;
    TAnchorClassReferenceList fRefAnchors;
};

// A LigatureAttach: uint16 componentCount, then per component and anchor class a 16-bit anchor offset,
// 0 where the component has no anchor of the class.
class TTableOptimizerLigatureAttach : public TTableOptimizerRecursive {
    QM_CLASS(TTableOptimizerLigatureAttach, TTableOptimizerRecursive)
public:
    TTableOptimizerLigatureAttach();
    ~TTableOptimizerLigatureAttach() override;
    void DoSaveToStream(TStream& aStream) override;
    // The same class, component count and anchor sets.
    bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

    TBaseRefs* ChildRefs() override { return &fBaseRefs; }

    TBaseRefs fBaseRefs;
    int32_t fComponentCount = 0;
    // The glyph's base-side anchor set per anchor class (nullptr where it has none).
    TVarAnchorSetRefList fInternalList;
};

// A LigGlyph of the ligature caret list: uint16 caretCount, then an offset per CaretValue.
class TTableOptimizerLigatureGlyph : public TTableOptimizerRecursive {
    QM_CLASS(TTableOptimizerLigatureGlyph, TTableOptimizerRecursive)
public:
    TTableOptimizerLigatureGlyph();
    ~TTableOptimizerLigatureGlyph() override;
    void DoSaveToStream(TStream& aStream) override;
    // The same class and anchor sets holding the same anchors.
    bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

    TBaseRefs* ChildRefs() override { return &fBaseRefs; }

    TBaseRefs fBaseRefs;
    const TVarAnchorSet* fVarAnchorSet = nullptr;
};

// A FeatureTableSubstitution: version 1.0, the substitution count, then per substitution the index of
// the default feature and a 32-bit offset to the alternate Feature table.
class TTableOptimizerFeatureSubsts : public TTableOptimizerRecursive {
    QM_CLASS(TTableOptimizerFeatureSubsts, TTableOptimizerRecursive)
public:
    TTableOptimizerFeatureSubsts();
    ~TTableOptimizerFeatureSubsts() override;
    void DoSaveToStream(TStream& aStream) override;
    // The same class and matching substitution lists.
    bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

    TBaseRefs* ChildRefs() override { return &fBaseRefs; }

    TBaseRefs fBaseRefs;
    // The variation's substitutions, not owned.
    const TVarFeatureSubstitutions* fSubstitutions = nullptr;
};

// An alternate Feature table of a feature variation.
class TTableOptimizerFeatSubst : public TTableOptimizerBase {
    QM_CLASS(TTableOptimizerFeatSubst, TTableOptimizerBase)
public:
    ~TTableOptimizerFeatSubst() override;
};

// One ligature of a LigatureSet: its input classes (the first is the covered glyph) and its output.
struct TLigatureClasses {
    const TGlyphClassReferenceList* Input = nullptr;
    const TGlyphClassReferenceList* Output = nullptr;
};

// Every recursive entry in creation order, not owned.
class TRecursiveRefs : public std::vector<TTableOptimizerRecursive*> {
public:
    // The first entry other than aEntry that aEntry may share (SameEx); false when there is none. An entry
    // that shares another itself is passed over: it is never laid out, so its offset means nothing.
    bool FindSame(const TTableOptimizerRecursive* aEntry, TTableOptimizerRecursive*& aSame) const;
};

class TTableOptimizer : public TObjectEx {
    QM_CLASS(TTableOptimizer, TObjectEx)
public:
    // What a store operation returns for the caller to write until ProcessAll patches the field.
    static constexpr uint16_t kPlaceholder16 = 0x7337;
    static constexpr uint32_t kPlaceholder32 = 0x19730810;

    // Without a destination and with base 0: for measuring (StreamSize).
    TTableOptimizer();
    // Writing into aStreamDest (not owned); offsets count from aOffset unless a sub-offset is set.
    TTableOptimizer(TStream* aStreamDest, int32_t aOffset);
    ~TTableOptimizer() override;

    int32_t Offset() const { return fOffset; }
    // The absolute start of the table being written, from which the offsets of the sub-tables stored
    // next count; 0 means the optimizer's base offset.
    int32_t SubOffset() const { return fSubOffset; }
    void SetSubOffset(int32_t aSubOffset) { fSubOffset = aSubOffset; }
    // Every stored entry, children included.
    int32_t EntryCount() const { return static_cast<int32_t>(fEntries.size()); }

    // Store a sub-table for the offset field at aPosition (absolute, in aStream) of the given width and
    // return the placeholder for that width, which the caller writes at aPosition.
    uint32_t OptStoreCoverage(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                              const TOpenTypeCoverageTable* aCoverage);
    uint32_t OptStoreClassDefinition(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                     TOTClassDef* aClassDef);
    // A ChainedSequenceRuleSet of the rules: per rule the backtrack, input (from the second position)
    // and lookahead glyphs, each the primary glyph index of the class at that position, and the nested
    // lookup records (sequence index, lookup Id234). A rule set with the same rules stored before is
    // shared.
    uint32_t OptStoreChainedSequenceRuleSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                            const TRuleList* aRules);
    // A ChainedClassSequenceRuleSet: the same layout with class values, each the position of the first
    // class of aHelper's list of that kind with the same content. Shared like the rule set.
    uint32_t OptStoreFormat2ClassSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                     const TChainedContextFormat2Helper* aHelper, const TRuleList* aRules);
    // A Sequence: the output count, then the primary glyph of each output class (0 for an empty class).
    uint32_t OptStoreSequence(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                              const TGlyphClassReferenceList* aOutput);
    // An AlternateSet: the total glyph count of the output classes, then every glyph of every class.
    uint32_t OptStoreAlternateSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                  const TGlyphClassReferenceList* aOutput);
    // A LigatureSet with a Ligature table per ligature: the primary glyph of the first output class, the
    // input count and the primary glyph of each input class from the second on. Shared like rule sets,
    // but never with a rule set of the same bytes.
    uint32_t OptStoreLigatureSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                 std::span<const TLigatureClasses> aLigatures);
    // A VariationIndex table of the record (deltaFormat 0x8000).
    uint32_t OptStoreVariationIndex(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                    const TVarValueRecord& aValueRecord);
    // The Anchor table of the glyph's anchor of that class, side and component at the default master
    // (format 3 with VariationIndex tables where a variable font's masters move it). A glyph without
    // such an anchor gets a format 1 anchor at (0, 0), or with aAllowNull no table: the return value is
    // then 0 (a NULL offset) and nothing is stored.
    uint32_t OptStoreAnchorEx(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                              TGlyphContainer* aGlyph, TAnchorClass* aAnchorClass, bool aMark,
                              int32_t aComponentIndex, bool aAllowNull);
    // Whether a mark can be written into a MarkArray: the pairs give it an anchor class, that class is
    // in aRefAnchors and the mark has a valid mark anchor of it. A MarkArray record has no NULL anchor
    // and no "no class" markClass, so the other marks stay out of the subtable.
    static bool IsStorableMark(const TMarkBaseSetAnchorPairList* aPairs, const TGlyphContainer* aGlyph,
                               const TAnchorClassList* aRefAnchors);
    // Appends (unique) every glyph of aGlyphClass that IsStorableMark, in class order, to aMarks.
    static void CollectStorableMarks(const TMarkBaseSetAnchorPairList* aPairs, const TGlyphClass* aGlyphClass,
                                     const TAnchorClassList* aRefAnchors, TGlyphClass* aMarks);
    // A MarkArray of the glyphs of aGlyphClass in class order: each mark's anchor class from the pairs,
    // its index in aRefAnchors as markClass, its mark anchor. A glyph that is not IsStorableMark raises.
    // Shared with an earlier MarkArray of the same marks.
    uint32_t OptStoreMarkArray(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                               const TMarkBaseSetAnchorPairList* aPairs, const TGlyphClass* aGlyphClass,
                               const TAnchorClassList* aRefAnchors);
    // A BaseArray of the glyphs of aGlyphClass, per glyph the base anchor of each class of aRefAnchors
    // (offset 0 where the glyph has none). Shared with an earlier BaseArray of the same glyphs and classes.
    uint32_t OptStoreBaseArray(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                               const TGlyphClass* aGlyphClass, const TAnchorClassList* aRefAnchors);
    // A LigatureAttach of the glyph: per component the base anchor of each class (offset 0 where the
    // component has none). The component count is the glyph's ligature component count in use, or more
    // when the glyph has anchors on further components.
    uint32_t OptStoreLigatureAttach(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                    TGlyphContainer* aGlyph, const TAnchorClassList* aAnchorClasses);
    // A LigGlyph with a CaretValue per anchor of the set's default master (format 3 where a variable
    // font's masters move it); no carets when the set has no default master.
    uint32_t OptStoreLigatureGlyph(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                   TFontContainer* aFontContainer, const TVarAnchorSet* aVarAnchorSet);
    // The ConditionSet of a feature variation (32-bit offset): a format 1 condition per condition, the
    // axis's location index and the normalised range as F2Dot14.
    uint32_t OptStoreFeatVarConditionSet(TStream& aStream, int64_t aPosition,
                                         TOpenTypeFeatureVariation* aVariation);
    // The FeatureTableSubstitution of a feature variation (32-bit offset), after sorting its
    // substitutions and dropping duplicates; an alternate Feature table per substitution.
    uint32_t OptStoreFeatVarFeatureSubst(TStream& aStream, int64_t aPosition,
                                         TOpenTypeFeatureVariation* aVariation);

    // OptStoreCoverage and OptStoreClassDefinition for the Offset16 field aField of a record of aLayout
    // (layout/model/lookup_subtable_records.h) that is written at aRecordAt: the placeholder the record's
    // field gets.
    template <class Layout>
    uint16_t OptStoreCoverageField(TStream& aStream, int64_t aRecordAt, const Layout& aLayout,
                                   std::u16string_view aField, const TOpenTypeCoverageTable* aCoverage) {
        return static_cast<uint16_t>(
            OptStoreCoverage(aStream, aRecordAt + static_cast<int64_t>(aLayout.OffsetOf(aField)),
                             TOffsetFormat::ofuint16, aCoverage));
    }
    template <class Layout>
    uint16_t OptStoreClassDefinitionField(TStream& aStream, int64_t aRecordAt, const Layout& aLayout,
                                          std::u16string_view aField, TOTClassDef* aClassDef) {
        return static_cast<uint16_t>(
            OptStoreClassDefinition(aStream, aRecordAt + static_cast<int64_t>(aLayout.OffsetOf(aField)),
                                    TOffsetFormat::ofuint16, aClassDef));
    }

    // The same for a 16-bit offset field at the stream's position, which they write themselves. The
    // instant class set is never shared.
    void OptStoreInstantCoverage(TStream& aStream, const TOpenTypeCoverageTable* aCoverage);
    void OptStoreInstantClassDefinition(TStream& aStream, TOTClassDef* aClassDef);
    void OptStoreInstantFormat2ClassSet(TStream& aStream, const TChainedContextFormat2Helper* aHelper,
                                        const TRuleList* aRules);

    // Lays every stored entry out behind the data in aStreamDest (recursive entries first, then the
    // plain ones, each group in the order stored) and patches the offset fields; aOffset is not used
    // (offsets count from the sub-offsets or the base offset). The stream is positioned at its end
    // afterwards. An offset out of its field's range raises TableOptimizerOffsetException.
    void ProcessAll(TStream& aStreamDest, int32_t aOffset);
    // Removes every stored entry.
    void ClearFull();
    // The application setting FontExportCompressOTLF ("Optimize storage of OpenType layout features"),
    // given by the writer that creates the optimizer: plain sub-tables are then packed by overlapping
    // their bytes with the sub-table laid out before, and identical ones are stored once.
    bool CompressOTLF() const { return fCompressOTLF; }
    void SetCompressOTLF(bool aValue) { fCompressOTLF = aValue; }
    // The bytes the stored entries take when laid out; they count as laid out afterwards.
    int64_t StreamSize();

    // Taking over what a measuring optimizer stored. A lookup's subtables are measured with an
    // optimizer of their own, each subtable written at position 0 of a stream of its own; the writer
    // then writes the same bytes for each subtable at its place in the shared stream. Storing its
    // sub-tables here anew would make the same entries again, in the same order, and share them the
    // same way, unless one of them equals one stored here before: SharesNothingWith tells that this
    // cannot happen, and TakeEntries then moves the entries here instead of making them again.
    //
    // Readies aMeasured's entries to be taken over: an entry it keeps that equals a recursive entry
    // stored here shares that one instead, as storing it here would have found, and its children are
    // dropped, as they would not have been made; the entries that shared it locally share the same one.
    // False, with nothing changed, when such an entry has children that are recursive themselves (they
    // could be shared in turn): the subtables are then to be stored anew.
    bool PrepareTakeOver(TTableOptimizer& aMeasured) const;
    // Moves the entries aMeasured stored next, up to its entry aEnd (an EntryCount it had), here: those
    // of a subtable measured at position 0 whose bytes are now at aStart in this optimizer's stream.
    // Their offset fields and the positions they count from move by aStart, and they are to be laid out
    // again.
    void TakeEntries(TTableOptimizer& aMeasured, int32_t aEnd, int64_t aStart);
    // Whether every entry that shares another shares one of the same part, the entries being parted at
    // the ascending EntryCounts aEnds: each part's entries are then what storing that part alone, in an
    // optimizer of its own, would make. An optimizer that took a lookup's entries over holds them at the
    // same counts as the measuring one.
    bool SharesWithinParts(std::span<const int32_t> aEnds) const;

private:
    void CheckStream(const TStream& aStream) const;
    uint32_t StoreEntry(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                        std::unique_ptr<TTableOptimizerBase> aEntry);
    // A rule set entry with one plain child per rule, whose bytes aRuleBytes writes; with aMayShare an
    // earlier rule set of the same content is used instead.
    template <class RuleBytes>
    uint32_t StoreRuleSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                          const TRuleList* aRules, bool aMayShare, RuleBytes aRuleBytes);
    uint32_t StoreFormat2ClassSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                  const TChainedContextFormat2Helper* aHelper, const TRuleList* aRules,
                                  bool aMayShare);

    // An entry of the anchor (nullptr with aAllowNull when the glyph has no such anchor), joined to the
    // optimizer; its offset field is set by the caller or by the parent that writes it.
    TTableOptimizerBase* StoreAnchor(TGlyphContainer* aGlyph, TAnchorClass* aAnchorClass, bool aMark,
                                     int32_t aComponentIndex, bool aAllowNull);
    TTableOptimizerBase* StoreCaret(TFontContainer* aFontContainer, const TVarAnchorLayers* aLayers,
                                    int32_t aIndex);
    // A format 3 entry (anchor or caret) with its VariationIndex children, or the earlier entry it
    // shares (its children are then dropped).
    TTableOptimizerBase* StoreFormat3(std::unique_ptr<TTableOptimizerRecursive> aEntry,
                                      std::vector<std::unique_ptr<TTableOptimizerBase>> aChildren);
    TTableOptimizerBase* AddEntry(std::unique_ptr<TTableOptimizerBase> aEntry);
    // Joins a complex entry: shared with an earlier same entry (true: build no children), else kept.
    bool StoreComplex(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                      std::unique_ptr<TTableOptimizerRecursive> aEntry);
    template <class Entry>
    uint32_t StoreRefs(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                       std::unique_ptr<Entry> aEntry,
                       std::vector<std::unique_ptr<TTableOptimizerBase>> aChildren, bool aMayShare);
    // Places the plain entries still to be laid out: packed by overlapping, or appended in order.
    void PlacePlainEntries(TStream& aStreamDest);
    // Greedy overlapping of the candidates into aPacked, at positions from 0: each pass places the
    // candidates found wholly inside the last placed entry there and appends the one with the largest
    // overlap with it (the larger entry on a tie, the first stored among equals) over its last bytes.
    void PackPlainEntries(TMemoryStream& aPacked, std::vector<TTableOptimizerBase*> aCandidates);

    TStream* fStreamDest = nullptr;
    bool fCompressOTLF = false;
    int32_t fOffset = 0;
    int32_t fSubOffset = 0;
    bool fDummyMode = false;
    std::vector<std::unique_ptr<TTableOptimizerBase>> fEntries;
    TRecursiveRefs fRecursiveRefs;
    // How many of fEntries and of fRecursiveRefs another optimizer has taken over (TakeEntries).
    size_t fEntriesTaken = 0;
    size_t fRecursiveTaken = 0;
    // Entries that PrepareTakeOver dropped: TakeEntries frees them instead of taking them.
    std::unordered_set<const TTableOptimizerBase*> fDropped;
};

} // namespace qm
