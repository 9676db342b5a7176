#pragma once
// The GPOS lookup classes and their subtable classes, as the feature set creates them by kind and the
// table reader by OpenType lookup type. They carry their kind and subtable class. The context subtables
// hold the rules of the context lookup base. Single and pair adjustment keep their items (gpos_single.h,
// gpos_pair.h); the mark attachment subtables are in gpos_mark_attachment.cpp, the cursive ones in
// gpos_cursive.cpp.
//
//   lookup class                 kind  GPOS type  subtable class
//   TGPOSSingleLookup             1     1         TGPOSSingleLookupSub
//   TGPOSPairLookup               2     2         TGPOSPairLookupSub
//   TGPOSCursiveLookup            7     3         TGPOSCursiveLookupSub
//   TGPOSMarkToXXXLookup          3     4         TGPOSMarkToXXXLookupSub (mark to base)
//   TGPOSMarkToLigatureLookup     6     5         TGPOSMarkToLigatureLookupSub
//   TGPOSMarkToMarkLookup         4     6         TGPOSMarkToXXXLookupSub
//   TGPOSContextLookup            5     7         TGPOSContextLookupSub (reports the chained kind)
//   TGPOSChainedContextLookup     5     8         TGPOSChainedContextLookupSub
//   TGPOSUnknownLookup            0     other     TGPOSUnknownLookupSub
// (TGPOSExtensionLookup, type 9, is in layout/model/extension_lookup.h.)

#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/chained_context_lookups.h"
#include "layout/model/context_lookups.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_subtable.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace qm {

class TAnchorClass;
class TAnchorClassList;
class TGlyphClassReferenceList;
class TGlyphItemIndex;
class TGPOSSingle;
class TGPOSSingleList;
class TMarkBaseSetAnchorPairList;
class TOpenTypeCoverageTable;
class TOTGPOSAnchor;
class TOTGPOSAnchorList;
class TGPOSValueInterpolator;
class TTableOptimizer;

// Bases of every positioning lookup and subtable. IsGPOS answers by class.
class TAbstractGPOSLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TAbstractGPOSLookup, TAbstractFeatureSetLookup)
public:
    explicit TAbstractGPOSLookup(TOpenTypeFeatureSet* aFeatureSet);
    bool IsGPOS() const override;
};

class TAbstractGPOSLookupSub : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TAbstractGPOSLookupSub, TAbstractFeatureSetLookupSub)
public:
    TAbstractGPOSLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);

    // The union of the items' value formats; empty here.
    virtual TValueFormats GetValueFormats() const;

    // ValueRecord writing (big-endian). The int16 fields of the bits 0x0001-0x0008 of aValueFormat.
    static void WriteValueRecordFields(TStream& aStream, uint16_t aValueFormat, const TOTGPOSValue& aValue);
    // The default master's fields, then for each of the bits 0x0010-0x0080 that is set the offset of
    // a VariationIndex table of that field's deltas between the masters (0 where it does not vary).
    // Device tables of ppem deltas are never written.
    void WriteValueRecord(TStream& aStream, uint16_t aValueFormat, TGPOSValueLayers& aLayers,
                          TTableOptimizer* aOptimizer);
    // The offset of a VariationIndex table for the field aField (vfXPlaDevice .. vfYAdvDevice), its
    // deltas merged into the font's item variation store; 0 when no master changes the field.
    uint16_t WriteVariationIndex(TStream& aStream, TValueFormat aField,
                                 const TGPOSValueInterpolator& aInterpolator, TTableOptimizer* aOptimizer);
    // One zero word for each of the eight bits that is set: the record of a missing value.
    static void WriteEmptyValueRecord(TStream& aStream, uint16_t aValueFormat);
};

// Single adjustment: the items of one-glyph or class values (gpos_single.h) in their list order.
// SinglePosFormat1 when every item has the same value in every master, else SinglePosFormat2, whose
// items PrepareForFontSave makes one glyph each, in glyph order and without repeats.
class TGPOSSingleLookupSub : public TAbstractGPOSLookupSub {
    QM_CLASS(TGPOSSingleLookupSub, TAbstractGPOSLookupSub)
public:
    TGPOSSingleLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TGPOSSingleLookupSub() override;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    TGPOSSingleList& Items() const { return *fItems; }
    // Moves the items from aIndex to the end, in their order, to the end of aTarget.
    void MoveItemsTo(int32_t aIndex, TGPOSSingleLookupSub& aTarget);
    bool ItemExists(TGlyphContainer* aGlyph) const;

    bool Empty() const override;
    void Clear() override;
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    // The items whose class is marked for deletion: int32 n, then n times int32 index and the item.
    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;
    // Reads SinglePosFormat1 or 2 at the stream position; another format leaves the subtable empty.
    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;

    TValueFormats GetValueFormats() const override;
    void ForceDefault(TFontMaster* aMaster) override;
    void ForceIntersections() override;
    void DeleteVarLayers() override;
    void DeleteMaster(TFontMaster* aFontMaster) override;
    void Reinterpolate(TFontMaster* aFontMaster) override;
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
    int32_t ItemCount() const override;
    int32_t FullItemCount() const override;
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
    int32_t GetMaxContext() const override;
    bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
    void AutoClass() override;
    void ClearValues() override;
    void DeleteMarkedItems() override;
    bool AddInputGlyphs(int32_t aIndex, TGlyphClass* aClass) override;
    void RemoveInvalidItems() override;
    void ReferenceClasses(bool aIncludeSingle) override;
    void RemoveDroppedItems() override;
    void SplitOversized() override;
    void PrepareForFontSave() override;
    void LoadFromUndoStreamMasters(TStream& aStream) override;
    void SaveToUndoStreamMasters(TStream& aStream) override;
    void SortItems() override;
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;

private:
    void ReadFormat1(TOpenTypeFeatureFontStream& aStream, int64_t aStart);
    void ReadFormat2(TOpenTypeFeatureFontStream& aStream, int64_t aStart);
    // The one-glyph class of a coverage glyph; null, with a warning, for a glyph the font lacks.
    TGlyphClass* CoveredGlyphClass(uint16_t aGlyphId) const;
    // The bytes the subtable takes when written, its VariationIndex and coverage tables included.
    int64_t MeasureFontSize();

    std::unique_ptr<TGPOSSingleList> fItems;
    // The items by the glyphs of their class.
    std::unique_ptr<TGlyphItemIndex> fIndex;
};

class TGPOSSingleLookup : public TAbstractGPOSLookup {
    QM_CLASS(TGPOSSingleLookup, TAbstractGPOSLookup)
public:
    explicit TGPOSSingleLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
    void RemoveInvalidItems() override;
    // The first item, subtable by subtable, whose class is named aName; null when none is.
    TGPOSSingle* FindItemByClassName(const std::u16string& aName) const;
    // Copies the values of another font's single lookup at its layer aLayer into master aMaster.
    void ImportMaster(TFontMaster* aMaster, TAbstractFeatureSetLookup* aSourceLookup,
                      TFontMaster* aLayer) override;
};

// Pair adjustment: the pairs (gpos_pair.h) in their list order. A pair of classes that are not all
// one-glyph classes is matched by class, as a PairPosFormat2 subtable is, when the subtable will be
// written in that format.
class TGPOSPairLookupSub : public TAbstractGPOSLookupSub {
    QM_CLASS(TGPOSPairLookupSub, TAbstractGPOSLookupSub)
public:
    TGPOSPairLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TGPOSPairLookupSub() override;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    TGPOSPairList& Items() const { return *fItems; }
    bool PairPosFormat1() const { return fPairPosFormat1; }
    void SetPairPosFormat1(bool aValue) { fPairPosFormat1 = aValue; }
    TPairLookupSaveFormat SaveFormat() const { return fSaveFormat; }
    void SetSaveFormat(TPairLookupSaveFormat aValue) { fSaveFormat = aValue; }

    // The pairs' left union; {vfXAdvance} for an empty union of both sides in a subtable that is not the
    // last of its lookup (it is written with zero XAdvance values).
    TValueFormats GetValueFormatsLeft() const;
    TValueFormats GetValueFormatsRight() const;
    TValueFormats GetValueFormats() const override;
    bool PairExists(const TGlyphClass* aLeft, const TGlyphClass* aRight) const;
    void RemoveDuplicatePairs();
    void BreakAllItems();
    // Replaces the pair at aIndex by its glyph pairs there, first glyph by first glyph, then second
    // glyph by second glyph; nothing when both classes are one-glyph classes.
    void BreakItem(TGPOSPair* aPair, int32_t aIndex);
    TOverlappingClasses OverlappingClasses() const;
    // Whether the classes stay classes when the subtable is written: not kept as glyph pairs, some class
    // of more than one glyph, and no two first (second) classes that overlap.
    bool KeepsClasses() const;
    // plsfSingle, or plsfClasses when some pair has a class that is not a one-glyph class (unless kept
    // as glyph pairs): the compilers' choice.
    void DetermineFormat();
    // The format the subtable is written in, from KeepsClasses; classes that overlap are broken first.
    void ChooseSaveFormat();
    // Reads PairPosFormat1 or 2 at the stream position; another format leaves the subtable empty.
    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    // PairPosFormat2 for plsfClasses, else PairPosFormat1.
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
    // Splits the subtable while its written form exceeds 16-bit offsets.
    void SplitOversized() override;

    bool Empty() const override;
    void Clear() override;
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;
    void ForceDefault(TFontMaster* aMaster) override;
    void ForceIntersections() override;
    void DeleteVarLayers() override;
    void DeleteMaster(TFontMaster* aFontMaster) override;
    void Reinterpolate(TFontMaster* aFontMaster) override;
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
    int32_t ContextInputCount() const override;
    int32_t ItemCount() const override;
    int32_t FullItemCount() const override;
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
    // Only a glyph some pair's first class holds.
    bool MayApplyToGlyph(const TScriptSegment& aScriptSegment, const TGlyphContainer* aGlyph) override;
    bool AddToGlyphDigest(const TScriptSegment& aScriptSegment, TGlyphDigest& aDigest) override;
    int32_t GetMaxContext() const override;
    bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
    // Glyph pairs of one value become class pairs (the pair converter of kern_converter.h), after the
    // subtable's classes are broken and its repeats removed.
    void AutoClass() override;
    void ClearValues() override;
    void DeleteMarkedItems() override;
    bool AddInputGlyphs(int32_t aIndex, TGlyphClass* aClass) override;
    void RemoveInvalidItems() override;
    void ReferenceClasses(bool aIncludeSingle) override;
    void RemoveDroppedItems() override;
    void PrepareForFontSave() override;
    void SaveInternalData(TStream& aStream) override;
    void LoadFromUndoStreamMasters(TStream& aStream) override;
    void SaveToUndoStreamMasters(TStream& aStream) override;
    void SortItems() override;
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;

private:
    void SortPairs();
    // KeepsClasses, answered once per run pass of the shaping engine and kept while neither pair index is
    // rebuilt; only for ApplyToRun, once it has brought the indexes up to date.
    bool MatchesByClass(const TScriptSegment& aScriptSegment) const;
    // Whether some pair has a value for its second glyph (the union of the second formats is not empty).
    bool HasSecondValues(const TScriptSegment& aScriptSegment) const;
    // Before aPair is stored at aIndex and aNext: aSecondValues, the answer StorePair takes, unless it
    // can be asked later (see TUnaskedSecondValues); false when the pair must not be stored, because an
    // earlier pair took the glyph at aIndex along.
    bool AskSecondValuesLater(TScriptSegment& aScriptSegment, int32_t aIndex, int32_t aNext,
                              const TGPOSPair& aPair, bool& aSecondValues) const;
    void ReadFormat1(TOpenTypeFeatureFontStream& aStream, int64_t aStart);
    void ReadFormat2(TOpenTypeFeatureFontStream& aStream, int64_t aStart);
    void WriteFormat1(TStream& aStream, TTableOptimizer* aOptimizer);
    void WriteFormat2(TStream& aStream, TTableOptimizer* aOptimizer);
    // The bytes the subtable takes when written, its coverage, class and variation tables included.
    int64_t MeasureFontSize();
    // Whether the subtable is certain to fit 16-bit offsets without being written: the largest size its
    // pairs, glyphs and value formats allow is within reach (without device tables). Brings the pairs
    // into the state writing them would (broken into glyph pairs, sorted, repeats removed) where they
    // are to be written one glyph pair at a time.
    bool FitsWithoutMeasuring();
    // One pass of splitting; false when no pair could be moved out.
    bool SplitIntoQuarters();
    // A subtable has one second value format for all its pairs: where some pairs have a second value
    // and others none, those without would take their second glyph along as well. The pairs of the
    // kind the first pair is not move to a subtable of their own right after this one; aByClasses
    // (written as classes) parts whole first classes only, and only where both parts stay classes.
    void SplitMixedSecondValues(bool aByClasses);

    std::unique_ptr<TGPOSPairList> fItems;
    bool fPairPosFormat1 = false;
    TPairLookupSaveFormat fSaveFormat = TPairLookupSaveFormat::plsfUndefined;
    mutable uint64_t fKeepsClassesPass = 0;
    mutable bool fKeepsClassesInPass = false;
    mutable uint64_t fSecondValuesPass = 0;
    mutable bool fSecondValuesInPass = false;
    // The layout edit and GPOS value stamps fSecondValuesInPass holds for beyond its pass (0: none).
    mutable std::pair<uint64_t, uint64_t> fSecondValuesStamps{0, 0};
    // Brings fFirstIndex up to the pairs as they stand.
    void UpdateFirstIndex();
    // The pairs by the glyphs of their first and of their second class.
    std::unique_ptr<TGlyphItemIndex> fFirstIndex;
    std::unique_ptr<TGlyphItemIndex> fSecondIndex;
    // KeepsClasses as of the indexes' builds and the format flag in fKeepsClassesKey: the classes and
    // their members cannot change without a new build.
    mutable std::tuple<int32_t, int32_t, bool> fKeepsClassesKey{-1, -1, false};
    mutable bool fKeepsClassesIndexed = false;
};

class TGPOSPairLookup : public TAbstractGPOSLookup {
    QM_CLASS(TGPOSPairLookup, TAbstractGPOSLookup, .LogTagName = u"OTLF:GPOS.Pair:Analysis")
public:
    explicit TGPOSPairLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
    void RemoveInvalidItems() override;
    // The first pair, subtable by subtable, whose classes have these names; null when none has.
    TGPOSPair* FindPairByClassNames(const std::u16string& aFirstName,
                                    const std::u16string& aSecondName) const;
    // Copies the values of another font's pair lookup at its layer aSourceLayer into master aMaster.
    void ImportMaster(TFontMaster* aMaster, TAbstractFeatureSetLookup* aSourceLookup,
                      TFontMaster* aSourceLayer) override;
};

// The base of the mark and cursive attachment subtables. They hold glyph classes only: fBases (bases,
// mark2 glyphs, ligatures, or the glyphs with an exit anchor) and fMarks (marks, or the glyphs with an
// entry anchor); the anchor coordinates are the glyphs' own anchors per class, side, component and master.
class TGPOSXXXLookupSub : public TAbstractGPOSLookupSub {
    QM_CLASS(TGPOSXXXLookupSub, TAbstractGPOSLookupSub)
public:
    TGPOSXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TGPOSXXXLookupSub() override;
    TGlyphClassReferenceList& Bases() const { return *fBases; }
    TGlyphClassReferenceList& Marks() const { return *fMarks; }

    // True when either list is empty.
    bool Empty() const override;
    // The glyphs of fBases times the glyphs of fMarks.
    int32_t ItemCount() const override;
    int32_t GetMaxContext() const override;
    void ReferenceClasses(bool aIncludeSingle) override;
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;
    void Clear() override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    // The undo forms of fBases and fMarks.
    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;

    // Reads the Anchor table at the stream position into the glyph's anchor of that class, side and
    // component: x and y in the default master, and for format 3 in a variable font the masters its
    // VariationIndex tables move it in.
    void ReadAnchor(TOpenTypeFeatureFontStream& aStream, TGlyphContainer* aGlyph, TAnchorClass* aAnchorClass,
                    bool aMark, int32_t aComponentIndex);

protected:
    // The same class objects in the same order.
    static bool SameClasses(const TGlyphClassReferenceList& a, const TGlyphClassReferenceList& b);
    // The glyph of a coverage entry; nullptr, with a warning naming aWhat, for a glyph the font lacks.
    TGlyphContainer* CoveredGlyph(uint16_t aGlyphId, const char16_t* aWhat) const;
    // Each occurrence of aClass in aList is replaced, at its place, by the one-glyph classes of its
    // glyphs in glyph order.
    void BreakClassIn(TGlyphClassReferenceList& aList, const TGlyphClass* aClass);

    std::unique_ptr<TGlyphClassReferenceList> fBases;
    std::unique_ptr<TGlyphClassReferenceList> fMarks;
};

// Cursive attachment: fBases the glyphs with an exit anchor, fMarks those with an entry anchor, both
// anchors of the subtable's cursive class (exit on the base side, entry on the mark side): the font's
// entry/exit class, unless reading the font found this subtable's anchors at odds with it (see
// anchor_classes.h). From project version 13 the project form ends with the class's id.
class TGPOSCursiveLookupSub : public TGPOSXXXLookupSub {
    QM_CLASS(TGPOSCursiveLookupSub, TGPOSXXXLookupSub)
public:
    TGPOSCursiveLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    // The cursive class the subtable's anchors are kept in.
    TAnchorClass* AnchorClass() const;
    // A cursive class of the feature set's class list; nullptr for the entry/exit class.
    void SetAnchorClass(TAnchorClass* aAnchorClass);
    bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
    void DeleteMarkedItems() override;
    void ReferenceAnchors() override;
    // CursivePosFormat1; another format leaves the subtable empty.
    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;

private:
    struct TEntryExitRead {
        TGlyphContainer* Glyph;
        uint16_t Entry;
        uint16_t Exit;
    };
    // The first cursive class whose anchors agree with every anchor the records give (the entry/exit
    // class when nothing contradicts it), else a new further cursive class.
    TAnchorClass* ClassAgreeingWith(TOpenTypeFeatureFontStream& aStream, int64_t aStart,
                                    const std::vector<TEntryExitRead>& aRecords);

    TAnchorClass* fAnchorClass = nullptr;
};

class TGPOSCursiveLookup : public TAbstractGPOSLookup {
    QM_CLASS(TGPOSCursiveLookup, TAbstractGPOSLookup)
public:
    explicit TGPOSCursiveLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// Mark to base, and through the mark type of its lookup also mark to mark and mark to ligature: fPairs
// gives every mark class of fMarks its anchor class (layout/model/mark_anchor_pairs.h).
class TGPOSMarkToXXXLookupSub : public TGPOSXXXLookupSub {
    QM_CLASS(TGPOSMarkToXXXLookupSub, TGPOSXXXLookupSub)
public:
    TGPOSMarkToXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    ~TGPOSMarkToXXXLookupSub() override;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    TMarkBaseSetAnchorPairList& Pairs() const { return *fPairs; }
    // The anchor classes of the pairs in pair order, each once: position c is markClass c.
    void CollectAnchorClasses(TAnchorClassList& aAnchorClasses) const;

    bool AddInputGlyphs(int32_t aIndex, TGlyphClass* aClass) override;
    bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
    void RemoveAnchorClass(TAnchorClass* aClass) override;
    void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) override;
    void RemoveInvalidItems() override;
    void DeleteMarkedItems() override;
    void ReferenceAnchors() override;
    // Flags the glyphs of both lists as positioned and calculates the marks' GDEF type as mark; 0.
    int32_t MarkGlyphFlags() override;
    void AutoClass() override;
    void Clear() override;
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;
    // MarkBasePosFormat1 (MarkMarkPosFormat1, MarkLigPosFormat1: the same head and MarkArray).
    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override;
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
    bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
    // Only a glyph some pair's mark class holds.
    bool MayApplyToGlyph(const TScriptSegment& aScriptSegment, const TGlyphContainer* aGlyph) override;
    bool AddToGlyphDigest(const TScriptSegment& aScriptSegment, TGlyphDigest& aDigest) override;

protected:
    // The anchor offsets of one BaseRecord or LigatureAttach, checked against the table: per component,
    // per mark class, relative to Start.
    struct TBaseRecord {
        int64_t Start = 0;
        int32_t ComponentCount = 1;
        std::vector<uint16_t> Offsets;
    };

    // The lookup's kind: 3 mark to base, 4 mark to mark, 6 mark to ligature.
    uint8_t MarkLookupKind() const;
    // aClass made a font class (an equal listed class instead), named as a read or automatic base or
    // mark class of this kind when new.
    TGlyphClass* ForceM2XClass(std::unique_ptr<TGlyphClass> aClass, bool aBase);
    // The BaseArray (Mark2Array) at the stream position, for the base coverage: every count and offset
    // checked, nothing created yet.
    virtual std::vector<TBaseRecord> ReadBaseArray(TOpenTypeFeatureFontStream& aStream,
                                                   const TOpenTypeCoverageTable& aCoverage,
                                                   uint16_t aMarkClassCount);
    // The BaseArray at the stream position for the base glyphs in coverage order.
    virtual void WriteBaseArray(TStream& aStream, const TGlyphClass& aBaseGlyphs,
                                const TAnchorClassList& aAnchorClasses, TTableOptimizer* aOptimizer);
    // The base-side anchor of the base at aBaseIndex that a mark of the pair's class takes.
    virtual const TOTGPOSAnchor* BaseAnchorFor(const TScriptSegment& aScriptSegment, int32_t aBaseIndex,
                                               int32_t aMarkIndex, const TOTGPOSAnchorList& aBaseAnchors,
                                               int32_t& aComponentIndex) const;

    std::unique_ptr<TMarkBaseSetAnchorPairList> fPairs;
    // Brings fMarkIndex up to the pairs as they stand.
    void UpdateMarkIndex();
    // The classes of fBases by their glyphs, and the pairs of fPairs by the glyphs of their mark class.
    std::unique_ptr<TGlyphItemIndex> fBaseIndex;
    std::unique_ptr<TGlyphItemIndex> fMarkIndex;
};

// Mark to ligature: fBases holds the ligature classes, with one base anchor per component.
class TGPOSMarkToLigatureLookupSub : public TGPOSMarkToXXXLookupSub {
    QM_CLASS(TGPOSMarkToLigatureLookupSub, TGPOSMarkToXXXLookupSub)
public:
    TGPOSMarkToLigatureLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    void ReferenceAnchors() override;

protected:
    // The LigatureArray.
    std::vector<TBaseRecord> ReadBaseArray(TOpenTypeFeatureFontStream& aStream,
                                           const TOpenTypeCoverageTable& aCoverage,
                                           uint16_t aMarkClassCount) override;
    void WriteBaseArray(TStream& aStream, const TGlyphClass& aBaseGlyphs,
                        const TAnchorClassList& aAnchorClasses, TTableOptimizer* aOptimizer) override;
    // The mark's component when it follows this ligature (clamped to the ligature's components), else
    // the last component, as HarfBuzz attaches.
    const TOTGPOSAnchor* BaseAnchorFor(const TScriptSegment& aScriptSegment, int32_t aBaseIndex,
                                       int32_t aMarkIndex, const TOTGPOSAnchorList& aBaseAnchors,
                                       int32_t& aComponentIndex) const override;
};

enum class TMarkType : uint8_t { mtMarkToBase, mtMarkToMark, mtMarkToLigature };

// The mark-to-base lookup; its kind follows the mark type (3, 4 or 6).
class TGPOSMarkToXXXLookup : public TAbstractGPOSLookup {
    QM_CLASS(TGPOSMarkToXXXLookup, TAbstractGPOSLookup)
public:
    explicit TGPOSMarkToXXXLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    TMarkType MarkType() const { return fMarkType; }
    void SetMarkType(TMarkType aValue) { fMarkType = aValue; }
    // 3 for mark to base, 4 for mark to mark, 6 for mark to ligature.
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;

protected:
    TMarkType fMarkType = TMarkType::mtMarkToBase;
};

class TGPOSMarkToMarkLookup : public TGPOSMarkToXXXLookup {
    QM_CLASS(TGPOSMarkToMarkLookup, TGPOSMarkToXXXLookup)
public:
    explicit TGPOSMarkToMarkLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
};

class TGPOSMarkToLigatureLookup : public TGPOSMarkToXXXLookup {
    QM_CLASS(TGPOSMarkToLigatureLookup, TGPOSMarkToXXXLookup)
public:
    explicit TGPOSMarkToLigatureLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// Context and chained context positioning; both report the chained kind 5. The
// rules, matching and the binary reading they share are the context lookup base's.
class TGPOSContextLookupSub : public TAbstractContextLookupSub {
    QM_CLASS(TGPOSContextLookupSub, TAbstractContextLookupSub)
public:
    TGPOSContextLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
};

class TGPOSContextLookup : public TAbstractContextLookup {
    QM_CLASS(TGPOSContextLookup, TAbstractContextLookup)
public:
    explicit TGPOSContextLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

class TGPOSChainedContextLookupSub : public TAbstractChainedContextLookupSub {
    QM_CLASS(TGPOSChainedContextLookupSub, TAbstractChainedContextLookupSub)
public:
    TGPOSChainedContextLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
};

class TGPOSChainedContextLookup : public TAbstractChainedContextLookup {
    QM_CLASS(TGPOSChainedContextLookup, TAbstractChainedContextLookup)
public:
    explicit TGPOSChainedContextLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// A GPOS lookup of a type the model does not know: kind 0; the table reader reads no subtables for it.
class TGPOSUnknownLookupSub : public TAbstractGPOSLookupSub {
    QM_CLASS(TGPOSUnknownLookupSub, TAbstractGPOSLookupSub)
public:
    TGPOSUnknownLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    // It holds nothing; a whole-set pass over it must not fail.
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;
};

class TGPOSUnknownLookup : public TAbstractGPOSLookup {
    QM_CLASS(TGPOSUnknownLookup, TAbstractGPOSLookup)
public:
    explicit TGPOSUnknownLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

} // namespace qm
