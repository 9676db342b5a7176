#pragma once
// The items of a pair adjustment subtable: a first and a second glyph class (one-glyph classes for glyph
// kerning) with a value record per side and master, and their lists.
//
// Project form of a pair: int32 first class index, int32 second class index (the classes' Id234), then
// the first and the second value layers; of a list: int32 count, then the pairs.

#include "geometry/point_blocks.h"
#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_set_object.h"
#include "layout/model/gpos_values.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TFontMasters;
class TGlyphClass;
class TGlyphClassReferenceList;
class TStream;

class TGPOSPair : public TAbstractFeatureSetObject {
    QM_CLASS(TGPOSPair, TAbstractFeatureSetObject)
public:
    // Two empty layer sets.
    explicit TGPOSPair(TOpenTypeFeatureSet* aFeatureSet, TGlyphClass* aLeft = nullptr,
                       TGlyphClass* aRight = nullptr);
    ~TGPOSPair() override;
    // A font's glyph kerning is thousands of pairs: from the per-thread block storage, as their values.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    TValueFormats GetValueFormatsFirst() const;
    TValueFormats GetValueFormatsSecond() const;
    // Both classes hold the same glyphs in the same order and both layer sets match master by master.
    bool Matches(const TGPOSPair* aPair) const;
    // Plain kerning: no second value, and in every master of the first no vertical part and, left to
    // right, no XPlacement, right to left, an XAdvance equal to the XPlacement.
    bool IsBasic(bool aRTL) const;
    bool AllEmpty() const;
    // A class missing or without glyphs.
    bool IsInvalid() const;
    TDeleteRange ContainsMasterMarkedForDeletion() const;
    // The classes at the source classes' indexes in this feature set, copies of both layer sets.
    void AssignQM14(TAbstractFeatureSetObject* aSource) override;
    // AssignQM14 with the masters of both feature sets already looked up (TGPOSValueLayers::Masters of
    // this pair's layers and of aSource's).
    void AssignQM14(TGPOSPair& aSource, TFontMasters* aMasters, TFontMasters* aSourceMasters);
    // The project record; no name or comment.
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    void SaveToStreamQM14(TStream& aStream) { SaveToProjectStreamQM14(aStream); }

    // The two classes; setting either is an edit of the model (the layout edit stamp moves on).
    TGlyphClass* ClassFirst() const { return fClassFirst; }
    TGlyphClass* ClassSecond() const { return fClassSecond; }
    void SetClassFirst(TGlyphClass* aValue);
    void SetClassSecond(TGlyphClass* aValue);

private:
    TGlyphClass* fClassFirst = nullptr;
    TGlyphClass* fClassSecond = nullptr;

public:
    // The position set by RebuildIds; -1 marks a pair that repeats an earlier one.
    int32_t fItemIndex = 0;
    // Made with the pair and never replaced.
    const std::unique_ptr<TGPOSValueLayers> fLayersFirst;
    const std::unique_ptr<TGPOSValueLayers> fLayersSecond;
};

class TGPOSPairList : public TFeatureSetObjectList<TGPOSPair> {
public:
    explicit TGPOSPairList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects = true);
    ~TGPOSPairList() override;

    // The first pair whose classes hold the glyphs of aFirst and aSecond in their order.
    bool FindPair(const TGlyphClass* aFirst, const TGlyphClass* aSecond, TGPOSPair*& aPair) const;
    TValueFormats GetValueFormatsLeft() const;
    TValueFormats GetValueFormatsRight() const;
    void AssignQM14(const TGPOSPairList& aSource);
    // Class 0, then the distinct first (second) classes in order of first appearance.
    void BuildClassLists(TGlyphClassReferenceList& aFirstClasses,
                         TGlyphClassReferenceList& aSecondClasses) const;
    // ItemIndex and Id234 := position.
    void RebuildIds() override;
    // Ascending by the primary glyphs of the first, then the second classes; of pairs with the same two
    // primary glyphs the earliest keeps its index and the ones behind it get -1.
    void SortByGlyphIndex();
    void RemoveDuplicates();
    void RemoveInvalidItems();
    void DeleteMarkedGlyphs();
    void ReferenceClasses(bool aAll);

    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    // int32 count (written last, at the start), then for every pair with a class marked for deletion
    // its int32 index and the pair.
    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;
};

// Pairs it does not own.
class TGPOSPairReferenceList : public TGPOSPairList {
public:
    explicit TGPOSPairReferenceList(TOpenTypeFeatureSet* aFeatureSet);
    ~TGPOSPairReferenceList() override;
    void AddUnique(TGPOSPair* aPair);
    // int32 count, then each pair's Id234.
    void SaveToProjectStream(TStream& aStream) override;
};

// How a pair subtable is written: PairPosFormat1 (glyph pairs) or PairPosFormat2 (class pairs).
enum class TPairLookupSaveFormat : uint8_t { plsfUndefined, plsfSingle, plsfClasses };

struct TOverlappingClasses {
    bool IsOverlapping = false;
    std::u16string Info;
};

} // namespace qm
