#pragma once
// What the positioning rules of a feature file look up while they fill their subtables: which single
// or pair is already there for a class (or two), and which earlier item's class shares a glyph with a
// new one. A large kerning source adds tens of thousands of pairs to one subtable; these indexes answer
// what a walk over the subtable's items would, in the time of the new item's glyphs.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TGlyphClass;
class TGlyphContainer;
class TGPOSPair;
class TGPOSPairLookupSub;
class TGPOSSingle;
class TGPOSSingleLookupSub;

// The distinct contents (glyphs in their order) of one side's classes, each with the position of the
// first item that has it, and per glyph the contents that hold it.
class TClassContentIndex {
public:
    // The glyphs of the class as a key: equal keys are classes that Matches calls equal.
    static std::u16string KeyOf(const TGlyphClass* aClass);

    // The first item with that content; -1 when none has.
    int32_t FirstWith(const std::u16string& aKey) const;
    // The first item whose class shares a glyph with aClass (of key aKey) without being equal to it;
    // -1 when none does.
    int32_t FirstOverlapping(const TGlyphClass* aClass, const std::u16string& aKey) const;
    void Add(const TGlyphClass* aClass, const std::u16string& aKey, int32_t aPosition);
    void Clear();

private:
    std::unordered_map<std::u16string, int32_t> fContents;
    // Per content id: the first item's position.
    std::vector<int32_t> fFirstPositions;
    std::vector<std::u16string> fKeys;
    std::unordered_map<const TGlyphContainer*, std::vector<int32_t>> fByGlyph;
};

// The items of one single subtable, kept up to date with the items appended since the last question.
class TSingleSubIndex {
public:
    // The item of an equal class, or none.
    TGPOSSingle* FindSingle(TGPOSSingleLookupSub* aSub, const TGlyphClass* aClass);
    // The first item whose class differs but shares a glyph, or none.
    TGPOSSingle* FirstOverlap(TGPOSSingleLookupSub* aSub, const TGlyphClass* aClass);

private:
    void Update(TGPOSSingleLookupSub* aSub);

    const TGPOSSingle* fFirstItem = nullptr;
    int32_t fIndexed = 0;
    TClassContentIndex fClasses;
};

// The pairs of one pair subtable, kept up to date as TSingleSubIndex.
class TPairSubIndex {
public:
    // The first pair of equal classes, or none.
    TGPOSPair* FindPair(TGPOSPairLookupSub* aSub, const TGlyphClass* aFirst, const TGlyphClass* aSecond);
    // The first pair whose first (or second) class differs from the new pair's but shares a glyph with
    // it: its position, and through aFirstSide which side overlaps (the first wins a tie, as a walk
    // that asks about the first class before the second finds it). -1 when none does.
    int32_t FirstOverlap(TGPOSPairLookupSub* aSub, const TGlyphClass* aFirst, const TGlyphClass* aSecond,
                         bool& aFirstSide);

private:
    void Update(TGPOSPairLookupSub* aSub);

    const TGPOSPair* fFirstItem = nullptr;
    int32_t fIndexed = 0;
    std::unordered_map<std::u16string, int32_t> fPairs;
    TClassContentIndex fFirstClasses;
    TClassContentIndex fSecondClasses;
};

// The indexes of every subtable the parse adds positioning items to, and per pair lookup the subtable
// its glyph pairs go to.
class TFEAPositionIndexes {
public:
    TSingleSubIndex& Single(const TAbstractFeatureSetLookupSub* aSub) { return fSingles[aSub]; }
    TPairSubIndex& Pair(const TAbstractFeatureSetLookupSub* aSub) { return fPairs[aSub]; }
    // The base classes a mark attachment subtable lists.
    std::unordered_set<const TGlyphClass*>& Bases(const TAbstractFeatureSetLookupSub* aSub) {
        return fBases[aSub];
    }

    std::unordered_map<const TAbstractFeatureSetLookup*, TGPOSPairLookupSub*> fGlyphPairSubs;

private:
    std::unordered_map<const TAbstractFeatureSetLookupSub*, TSingleSubIndex> fSingles;
    std::unordered_map<const TAbstractFeatureSetLookupSub*, TPairSubIndex> fPairs;
    std::unordered_map<const TAbstractFeatureSetLookupSub*, std::unordered_set<const TGlyphClass*>> fBases;
};

} // namespace qm
