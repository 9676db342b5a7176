/*
 * Collects the sub-tables that a layout table points to and lays them out behind it. A store call
 * makes an entry that knows where its offset field lies and returns a placeholder for that field;
 * ProcessAll then appends the entries to the stream and overwrites the placeholders with real
 * offsets. Recursive entries have children whose offset fields get their place only when the
 * parent is laid out, and equal recursive entries can share one copy. StreamSize runs the same
 * layout into a scratch stream, after which PrepareTakeOver and TakeEntries can move the measured
 * entries into another optimizer.
 */
#include "layout/binary/table_io/table_optimizer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/class_definition.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/gdef_records.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_table_records.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable_records.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/anchor_layer_interpolator.h"
#include "variation/base_layers.h"
#include "variation/item_variation_store.h"
#include "variation/variation_axis.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace qm {

namespace {

// Reserves the field in the width that StoreOffset will later fill; another width would shift what
// follows the field or overwrite it.
void WriteOffsetPlaceholder(TStream& aStream, TOffsetFormat aOffsetFormat) {
    if (aOffsetFormat == TOffsetFormat::ofuint16) {
        WriteUInt16BE(aStream, TTableOptimizer::kPlaceholder16);
    } else {
        StreamWriteULongBigEndian(aStream, TTableOptimizer::kPlaceholder32);
    }
}

constexpr int64_t kSmallEntryCapacity = 64;

uint32_t PlaceholderOf(TOffsetFormat aOffsetFormat) {
    return aOffsetFormat == TOffsetFormat::ofuint16 ? TTableOptimizer::kPlaceholder16
                                                    : TTableOptimizer::kPlaceholder32;
}

// TStream::Size is not const; a memory stream's size does not change by asking.
int64_t MemorySize(const TMemoryStream& aStream) {
    return const_cast<TMemoryStream&>(aStream).Size();
}

bool SameBytes(const TMemoryStream& a, const TMemoryStream& b) {
    const int64_t size = MemorySize(a);
    if (size != MemorySize(b)) {
        return false;
    }
    // Two empty streams are equal without a memcmp, which must not be given null pointers even for
    // a length of 0.
    return size == 0 || std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(size)) == 0;
}

// One rule of a ChainedSequenceRuleSet (glyphs) or a ChainedClassSequenceRuleSet (class values); both
// have this layout, all uint16: backtrackGlyphCount and the backtrack values (nearest first),
// inputGlyphCount (every input position) and the values from the second position on,
// lookaheadGlyphCount and the lookahead values, then the nested lookup records (seqLookupCount, then
// sequenceIndex and lookupListIndex each). aValue gives a position's value: 0 backtrack, 1 input,
// 2 lookahead, and the class there.
template <class Value> void WriteChainedRule(TStream& aStream, const TContextRule& aRule, Value aValue) {
    const TGlyphClassReferenceList* const sequences[] = {&aRule.BackTrack(), &aRule.Input(),
                                                         &aRule.LookAhead()};
    for (int kind = 0; kind < 3; ++kind) {
        const TGlyphClassReferenceList& sequence = *sequences[kind];
        WriteUInt16BE(aStream, static_cast<uint16_t>(sequence.Count()));
        // The first input position is left out because the coverage or the class set has already
        // matched it, though the count includes it. One backtrack, three input and no lookahead
        // positions give the counts 1, 3 and 0 with 1, 2 and 0 values: 12 bytes before the lookup
        // records.
        for (int32_t i = kind == 1 ? 1 : 0; i < sequence.Count(); ++i) {
            WriteUInt16BE(aStream, aValue(kind, sequence.Items(i)));
        }
    }
    WriteContextLookupRecords(aStream, aRule);
}

// A glyph position of a format 1 rule: the class's primary glyph (0 for a class without glyphs).
uint16_t PrimaryGlyphValue(const TGlyphClass* aClass) {
    const int32_t index = aClass != nullptr ? aClass->PrimaryGlyphIndex() : -1;
    return static_cast<uint16_t>(index >= 0 ? index : 0);
}

// The value of the offset field at aPosition, in a recursive entry laid out at aParentOffset, that points to
// aChild: the child's placeholder, the child then knowing the field; 0 for an absent child (a NULL offset
// that ProcessAll leaves as it is). For a field of a record layout, whose width the layout gives.
uint32_t ChildOffsetValue(TTableOptimizerBase* aChild, int64_t aPosition, int64_t aParentOffset) {
    if (aChild == nullptr) {
        return 0;
    }
    // Both fields are set anew each time the parent is laid out. With the parent at 100, its field
    // at 102 and the child later placed at 140, StoreOffset writes 40 at 102.
    aChild->fPosition = aPosition;
    aChild->fSubOffset = aParentOffset;
    return PlaceholderOf(aChild->fOffsetFormat);
}

// The child's placeholder in the child's own width, or a 16-bit 0 for an absent child.
void WriteChildOffset(TStream& aStream, TTableOptimizerBase* aChild, int64_t aParentOffset) {
    if (aChild == nullptr) {
        WriteUInt16BE(aStream, 0);
        return;
    }
    ChildOffsetValue(aChild, aStream.Position(), aParentOffset);
    WriteOffsetPlaceholder(aStream, aChild->fOffsetFormat);
}

// A null child still takes its two bytes, so that the children behind it keep their index in the
// offset array.
void WriteChildOffsets(TStream& aStream, const TBaseRefs& aChildren, int64_t aParentOffset) {
    for (TTableOptimizerBase* child : aChildren) {
        WriteChildOffset(aStream, child, aParentOffset);
    }
}

// Throws where a plain cast would wrap: 65535 passes, while 65536 would become 0 and hide the
// array behind the field. Several callers drop the result and use the call as a check before they
// store anything.
uint16_t CountField(size_t aCount, const char16_t* aWhat) {
    if (aCount > 0xFFFF) {
        throw Exception(Format(u"TTableOptimizer: %s %d does not fit its 16-bit field", {aWhat, aCount}));
    }
    return static_cast<uint16_t>(aCount);
}

// aOther as this entry's own class exactly (a derived kind is another kind), else nullptr.
template <class Entry> const Entry* OfSameClass(const Entry& aSelf, const TTableOptimizerRecursive& aOther) {
    return &aOther.ClassType() == &aSelf.ClassType() ? static_cast<const Entry*>(&aOther) : nullptr;
}

// Two optional entries (variation tables) are both absent or byte-equal.
bool SameOptionalBytes(const TTableOptimizerBase* a, const TTableOptimizerBase* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->Matches(*b);
}

// The valid default-master anchor of a set's slot; nullptr when there is none.
const TOTGPOSAnchor* DefaultAnchor(const TVarAnchorSet* aSet, int32_t aComponentIndex) {
    const TVarAnchorLayerPrimary* layer = aSet != nullptr ? aSet->AnchorsLayers()->DefaultMaster() : nullptr;
    if (layer == nullptr || aComponentIndex < 0) {
        return nullptr;
    }
    const TOTGPOSAnchor* anchor = layer->Anchors()->FindAnchor(aComponentIndex);
    return IsAnchorValid(anchor) ? anchor : nullptr;
}

TGlyphAnchors* AnchorsOfGlyph(const TGlyphContainer* aGlyph) {
    TFontContainer* font = aGlyph != nullptr ? aGlyph->FontContainer() : nullptr;
    TOpenTypeFeatureSet* featureSet = font != nullptr ? font->FeatureSet() : nullptr;
    return featureSet != nullptr ? featureSet->Anchors() : nullptr;
}

const TVarAnchorSet* FindGlyphAnchorSet(const TGlyphContainer* aGlyph, const TAnchorClass* aClass,
                                        bool aMark) {
    const TGlyphAnchors* anchors = AnchorsOfGlyph(aGlyph);
    return anchors != nullptr && aClass != nullptr ? anchors->FindAnchorSet(aGlyph, aClass, aMark) : nullptr;
}

// The X (aX) or Y deltas of a set's slot in the font's item variation store; null in a font that is not
// variable or when the coordinate does not vary.
std::unique_ptr<TVarValueRecord> StoreCoordinateVariation(TFontContainer* aFont,
                                                          const TVarAnchorLayers* aLayers,
                                                          int32_t aComponentIndex, bool aX,
                                                          TAnchorLayerInterpolator* aInterpolator) {
    if (aFont == nullptr || !aFont->IsVariable() || aFont->ItemVariationStore() == nullptr ||
        aLayers == nullptr || aInterpolator == nullptr) {
        return nullptr;
    }
    // Besides its result this can change the font: deltas go into the item variation store, and
    // the record returned gives their outer and inner index. A table that contains the store has
    // to be written after these calls.
    return aFont->ItemVariationStore()->StoreAnchorVar(*aInterpolator, aComponentIndex, aX);
}

// Gives null under the same font and layer conditions as StoreCoordinateVariation, so a null
// result passed on to it simply means no variation. Prepared once for an anchor, the interpolator
// serves both the X and the Y coordinate.
std::unique_ptr<TAnchorLayerInterpolator> PreparedInterpolator(TFontContainer* aFont,
                                                               const TVarAnchorLayers* aLayers) {
    if (aFont == nullptr || !aFont->IsVariable() || aFont->ItemVariationStore() == nullptr ||
        aLayers == nullptr) {
        return nullptr;
    }
    auto interpolator = std::make_unique<TAnchorLayerInterpolator>(aFont->VariationAxes(), aLayers);
    interpolator->Prepare();
    return interpolator;
}

// Makes a plain 6-byte entry that points into the item variation store by outer and inner index.
// It takes the place of a Device table, and the delta format in its third field tells a reader
// which of the two it is.
std::unique_ptr<TTableOptimizerBase> VariationIndexEntry(const TVarValueRecord& aRecord) {
    auto entry = std::make_unique<TTableOptimizerBase>();
    kVariationIndexTableLayout.Write(entry->Stream(),
                                     TVariationIndexTable{static_cast<uint16_t>(aRecord.deltaSetOuterIndex),
                                                          static_cast<uint16_t>(aRecord.deltaSetInnerIndex),
                                                          kVariationIndexDeltaFormat});
    return entry;
}

// The Feature table of an alternate feature: featureParamsOffset (4 + 2 x lookup count when the feature
// has FeatureParams bytes, which follow the lookup indexes; else 0), lookupIndexCount, the lookup ids.
void WriteFeatureTableBytes(TStream& aStream, const TOpenTypeFeature& aFeature) {
    const TFeatureSetLookupReferenceList& lookups = *aFeature.Lookups();
    const uint16_t count = CountField(static_cast<size_t>(lookups.Count()), u"lookupIndexCount");
    TMemoryStream* params = aFeature.FeatureParams();
    const int64_t paramsSize = params != nullptr ? params->Size() : 0;
    kFeatureTableHeadLayout.Write(
        aStream,
        TFeatureTableHead{
            static_cast<uint16_t>(paramsSize > 0 ? kFeatureTableHeadLayout.Size + 2 * count : 0), count});
    for (const TAbstractFeatureSetLookup* lookup : lookups) {
        WriteUInt16BE(aStream, static_cast<uint16_t>(lookup != nullptr ? lookup->Id234() : 0));
    }
    if (paramsSize > 0) {
        aStream.WriteBuffer(params->Memory(), paramsSize);
    }
}

// The greedy overlap packing over a byte trie of the candidates. In each pass the window is the entry
// placed last (the packed bytes end with it). A candidate overlaps at i when its first min(i, size)
// bytes equal the window from i before its end, and the largest such i counts; a candidate whose
// whole bytes lie in the window is placed there. Walking the trie along the window from each position
// finds both at once: the candidates whose path ends on the walk lie inside, and those passing below
// the node where the window ends overlap by the bytes walked. The winner of a pass is the candidate of
// the largest overlap, then the largest size, then the first stored; every node lists the candidates
// below it in that order, so its first one still waiting is the best there.
class TOverlapPacker {
public:
    explicit TOverlapPacker(const std::vector<TTableOptimizerBase*>& aCandidates) : fCandidates(aCandidates) {
        const int32_t count = static_cast<int32_t>(aCandidates.size());
        // Sorted once before the trie is filled, so that each node's lists come out in winning
        // order. The sort is stable and starts from 0, 1, 2, so candidates of equal size keep the
        // order in which they were stored.
        std::vector<int32_t> ranked(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) {
            ranked[static_cast<size_t>(k)] = k;
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [this](int32_t a, int32_t b) { return SizeOf(a) > SizeOf(b); });
        fNodes.emplace_back();
        for (const int32_t k : ranked) {
            const uint8_t* bytes = aCandidates[static_cast<size_t>(k)]->Stream().Memory();
            int32_t node = 0;
            for (int64_t d = 0; d < SizeOf(k); ++d) {
                // The candidate is entered at each node it passes before its last byte, and at the
                // last node it goes into Ends instead. The bytes 00 05 put it in Below of the root
                // and of node 00, and in Ends of node 00 05. A candidate without bytes ends at the
                // root.
                fNodes[static_cast<size_t>(node)].Below.push_back(k);
                node = ForceChild(node, bytes[d]);
            }
            fNodes[static_cast<size_t>(node)].Ends.push_back(k);
        }
        fPlaced.assign(static_cast<size_t>(count), false);
        fLeft = count;
    }

    // Lays every candidate out into aPacked (positions from 0).
    void Pack(TMemoryStream& aPacked) {
        int64_t window = 0;
        std::vector<int32_t> windowEnds;
        while (fLeft > 0) {
            const int64_t size = MemorySize(aPacked);
            const uint8_t* bytes = aPacked.Memory() + (size - window);
            windowEnds.assign(static_cast<size_t>(window), -1);
            // The whole window is walked before a winner is sought, so that candidates lying
            // inside it are placed first and cannot win a pass and add bytes. WalkFrom also gives,
            // for each start, the node that the rest of the window leads to.
            for (int64_t p = 0; p < window; ++p) {
                windowEnds[static_cast<size_t>(p)] = WalkFrom(bytes + p, window - p, size - window + p);
            }
            // The node where the window ends, from the first position on: the largest overlap first.
            int32_t winner = -1;
            int64_t overlap = 0;
            // The first hit wins, as a smaller p means a longer overlap. Example: the window 00 05
            // 00 07 and a waiting candidate 00 07 00 09 meet at p = 2, an overlap of 4 - 2 = 2
            // bytes.
            for (int64_t p = 0; p < window && winner < 0; ++p) {
                const int32_t node = windowEnds[static_cast<size_t>(p)];
                if (node >= 0) {
                    winner = FirstWaiting(fNodes[static_cast<size_t>(node)].Below,
                                          fNodes[static_cast<size_t>(node)].BelowCursor);
                    overlap = window - p;
                }
            }
            // Nothing overlaps, or this is the first pass with its empty window: the largest
            // waiting candidate starts anew at the end. The root's Below holds the candidates with
            // bytes, and only when they are used up do those without bytes follow from Ends.
            if (winner < 0) {
                Node& root = fNodes[0];
                winner = FirstWaiting(root.Below, root.BelowCursor);
                if (winner < 0) {
                    winner = FirstWaiting(root.Ends, root.EndsCursor);
                }
                overlap = 0;
            }
            if (winner < 0) {
                break;
            }
            // The overlapped bytes are written again with equal values. In the example above, 20
            // packed bytes give position 18, and the stream grows to 22.
            const int64_t at = size - overlap;
            Place(winner, at);
            aPacked.SetPosition(at);
            aPacked.WriteBuffer(fCandidates[static_cast<size_t>(winner)]->Stream().Memory(), SizeOf(winner));
            window = SizeOf(winner);
        }
    }

private:
    struct Node {
        std::vector<std::pair<uint8_t, int32_t>> Children;
        // The candidates passing below the node, and those ending at it, best first.
        std::vector<int32_t> Below;
        std::vector<int32_t> Ends;
        // The cursors only move forward, which works because a placed candidate never returns to
        // waiting. Each list is thus skipped through once over the whole packing.
        size_t BelowCursor = 0;
        size_t EndsCursor = 0;
    };

    int64_t SizeOf(int32_t k) const { return MemorySize(fCandidates[static_cast<size_t>(k)]->Stream()); }

    int32_t FindChild(int32_t aNode, uint8_t aByte) const {
        for (const auto& [byte, child] : fNodes[static_cast<size_t>(aNode)].Children) {
            if (byte == aByte) {
                return child;
            }
        }
        return -1;
    }

    int32_t ForceChild(int32_t aNode, uint8_t aByte) {
        const int32_t found = FindChild(aNode, aByte);
        if (found >= 0) {
            return found;
        }
        // The node is appended first and the parent is then looked up by index: a reference taken
        // before emplace_back could dangle, since the vector moves its nodes when it grows.
        const int32_t child = static_cast<int32_t>(fNodes.size());
        fNodes.emplace_back();
        fNodes[static_cast<size_t>(aNode)].Children.emplace_back(aByte, child);
        return child;
    }

    // The first candidate of the list still waiting; the cursor skips those placed for good.
    int32_t FirstWaiting(const std::vector<int32_t>& aList, size_t& aCursor) const {
        while (aCursor < aList.size() && fPlaced[static_cast<size_t>(aList[aCursor])]) {
            ++aCursor;
        }
        return aCursor < aList.size() ? aList[aCursor] : -1;
    }

    // The offset is relative to the packed bytes; PlacePlainEntries adds the position at which
    // they are appended. Clearing fRegularCandidate marks the entry as laid out.
    void Place(int32_t k, int64_t aAt) {
        TTableOptimizerBase& entry = *fCandidates[static_cast<size_t>(k)];
        entry.fOffset = aAt;
        entry.fRegularCandidate = false;
        fPlaced[static_cast<size_t>(k)] = true;
        --fLeft;
    }

    // Walks the window's aLength bytes from aBytes (at packed position aAt): places the candidates that
    // end on the way and answers the node reached with the whole window, -1 when the trie ends before.
    int32_t WalkFrom(const uint8_t* aBytes, int64_t aLength, int64_t aAt) {
        int32_t node = 0;
        PlaceEnds(node, aAt);
        for (int64_t d = 0; d < aLength; ++d) {
            node = FindChild(node, aBytes[d]);
            if (node < 0) {
                return -1;
            }
            // A candidate that ends on this node equals the window's bytes from aAt on, so it
            // needs no bytes of its own.
            PlaceEnds(node, aAt);
        }
        return node;
    }

    void PlaceEnds(int32_t aNode, int64_t aAt) {
        Node& node = fNodes[static_cast<size_t>(aNode)];
        // Goes on until no candidate waits at this node. Candidates with equal bytes end at the
        // same node, so they get one offset together, which is how equal plain sub-tables come to
        // share their bytes.
        for (int32_t k = FirstWaiting(node.Ends, node.EndsCursor); k >= 0;
             k = FirstWaiting(node.Ends, node.EndsCursor)) {
            Place(k, aAt);
        }
    }

    const std::vector<TTableOptimizerBase*>& fCandidates;
    std::vector<Node> fNodes;
    std::vector<bool> fPlaced;
    int32_t fLeft = 0;
};

} // namespace

// Entries.

TTableOptimizerBase::TTableOptimizerBase() {
    // Most sub-tables are a few dozen bytes; a memory stream would take a whole 4 KB block for the first
    // write, and a large table has thousands of entries.
    fStream.SetCapacity(kSmallEntryCapacity);
}

TTableOptimizerBase::~TTableOptimizerBase() = default;

// From now on this entry has no bytes of its own: it drops out of the layout, and StoreOffset
// writes the offset of aEntry into its field. aEntry must therefore live as long as this entry and
// be laid out in the same run.
void TTableOptimizerBase::Use(TTableOptimizerBase* aEntry) {
    fUse = aEntry;
    fRegularCandidate = false;
}

bool TTableOptimizerBase::Matches(const TTableOptimizerBase& aEntry) const {
    return SameBytes(fStream, aEntry.fStream);
}

void TTableOptimizerBase::StoreOffset(TStream& aStream, int32_t aBaseOffset, bool aDummyMode,
                                      bool aCompressOTLF) const {
    // Only one step is followed, so fUse must point to an entry that is laid out itself; FindSame
    // and PrepareTakeOver see to that.
    const int64_t laidOutAt = fUse != nullptr ? fUse->fOffset : fOffset;
    // The offset counts from fSubOffset when that is set, else from the optimizer's base. An entry
    // at 140 under a parent at 100 gives 40.
    const int64_t value = laidOutAt - (fSubOffset != 0 ? fSubOffset : aBaseOffset);
    aStream.SetPosition(fPosition);
    // Measuring stops before the range check, so that data too large for its offsets can still be
    // measured, as the plan of the LookupList needs.
    if (aDummyMode) {
        return;
    }
    const bool wide = fOffsetFormat == TOffsetFormat::ofuint32;
    // An unsigned field cannot point backwards, so a child placed before its parent fails here
    // just as one that lies too far behind it.
    if (value < 0 || value > (wide ? 0xFFFFFFFFll : 0xFFFFll)) {
        std::u16string message = Format(wide ? u"%s Offset out of ofuint32 bounds (%d)!"
                                             : u"%s Offset out of ofuint16 bounds (%d)!",
                                        {ClassName(), value});
        if (!aCompressOTLF) {
            message += u" Do consider enabling Optimize storage of OpenType layout features from the Options "
                       u"dialog, and then try again.";
        }
        throw TableOptimizerOffsetException(message);
    }
    if (wide) {
        StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(value));
    } else {
        WriteUInt16BE(aStream, static_cast<uint16_t>(value));
    }
}

TTableOptimizerRecursive::~TTableOptimizerRecursive() = default;

// The position is noted before the entry writes itself, because DoSaveToStream uses fOffset as the
// base of its children's offsets. Clearing the candidate flag keeps PlacePlainEntries from laying
// the entry out a second time.
void TTableOptimizerRecursive::SaveToStream(TStream& aStream) {
    fOffset = aStream.Position();
    DoSaveToStream(aStream);
    fRegularCandidate = false;
}

TTableOptimizerAnchorFmt3::~TTableOptimizerAnchorFmt3() = default;

void TTableOptimizerAnchorFmt3::DoSaveToStream(TStream& aStream) {
    // The VariationIndex tables are plain 16-bit entries.
    TAnchorTable table;
    table.anchorFormat = 3;
    table.xCoordinate = fXCoord;
    table.yCoordinate = fYCoord;
    // The place of each field is taken from the layout because the record is still unwritten. With
    // the anchor at 200, the X field lies at 206 and the Y field at 208; both offsets count from
    // 200, and a coordinate that does not vary keeps 0.
    table.xDeviceOffset = static_cast<uint16_t>(
        ChildOffsetValue(fVariationX, fOffset + kAnchorFormat3Layout.OffsetOf(u"xDeviceOffset"), fOffset));
    table.yDeviceOffset = static_cast<uint16_t>(
        ChildOffsetValue(fVariationY, fOffset + kAnchorFormat3Layout.OffsetOf(u"yDeviceOffset"), fOffset));
    kAnchorFormat3Layout.Write(aStream, table);
}

// Compares the coordinates and the bytes of the variation tables. The written form cannot serve,
// since it is made only when the entry is laid out and holds offsets that depend on the place.
bool TTableOptimizerAnchorFmt3::SameEx(const TTableOptimizerRecursive& aEntry) const {
    const auto* found = OfSameClass(*this, aEntry);
    if (found == nullptr) {
        return false;
    }
    const auto& other = *found;
    return other.fXCoord == fXCoord && other.fYCoord == fYCoord &&
           SameOptionalBytes(fVariationX, other.fVariationX) &&
           SameOptionalBytes(fVariationY, other.fVariationY);
}

TTableOptimizerCaretFmt3::~TTableOptimizerCaretFmt3() = default;

void TTableOptimizerCaretFmt3::DoSaveToStream(TStream& aStream) {
    // The VariationIndex table is a plain 16-bit entry.
    TCaretValue caret;
    caret.caretValueFormat = 3;
    caret.coordinate = fCoord;
    caret.deviceOffset = static_cast<uint16_t>(
        ChildOffsetValue(fVariation, fOffset + kCaretValueFormat3Layout.OffsetOf(u"deviceOffset"), fOffset));
    kCaretValueFormat3Layout.Write(aStream, caret);
}

bool TTableOptimizerCaretFmt3::SameEx(const TTableOptimizerRecursive& aEntry) const {
    const auto* found = OfSameClass(*this, aEntry);
    if (found == nullptr) {
        return false;
    }
    const auto& other = *found;
    return other.fCoord == fCoord && SameOptionalBytes(fVariation, other.fVariation);
}

TTableOptimizerRefs::~TTableOptimizerRefs() = default;

// The common form of rule sets, ligature sets and condition sets: a 16-bit count and an offset per
// child from the start of the set. The width comes from the child, so the 32-bit children of a
// condition set need no code of their own.
void TTableOptimizerRefs::DoSaveToStream(TStream& aStream) {
    WriteUInt16BE(aStream, CountField(fBaseRefs.size(), u"child count"));
    WriteChildOffsets(aStream, fBaseRefs, fOffset);
}

bool TTableOptimizerRefs::SameEx(const TTableOptimizerRecursive& aEntry) const {
    const auto* found = OfSameClass(*this, aEntry);
    if (found == nullptr) {
        return false;
    }
    const auto& other = *found;
    if (other.fBaseRefs.size() != fBaseRefs.size()) {
        return false;
    }
    for (size_t i = 0; i < fBaseRefs.size(); ++i) {
        // Children are compared in order, since the order of rules or ligatures decides which one
        // a shaper tries first. StoreRefs adds only children it was given, so none is null, and
        // FindSame passes over sharing entries, whose list was cleared.
        if (!fBaseRefs[i]->Matches(*other.fBaseRefs[i])) {
            return false;
        }
    }
    return true;
}

TTableOptimizerRuleSet::~TTableOptimizerRuleSet() = default;
TTableOptimizerLigatureSet::~TTableOptimizerLigatureSet() = default;
TTableOptimizerConditionSet::~TTableOptimizerConditionSet() = default;

TMarkRecord::~TMarkRecord() = default;

// Compared by identity: the same glyph and the same anchor class with the same class number. The
// anchor follows from glyph and class and needs no comparison.
bool TMarkRecord::SameEx(const TMarkRecord& aRecord) const {
    return aRecord.Glyph == Glyph && aRecord.AnchorClass == AnchorClass &&
           aRecord.AnchorClassId == AnchorClassId;
}

bool TMarkArrayList::SameEx(const TMarkArrayList& aList) const {
    if (aList.Count() != Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (!Items(i)->SameEx(*aList.Items(i))) {
            return false;
        }
    }
    return true;
}

// A complex entry can have children that are recursive themselves, here format 3 anchors. The flag
// makes ProcessAll lay it out in its first round, so that those children land behind it.
TTableOptimizerMarkArrayTable::TTableOptimizerMarkArrayTable() {
    fComplex = true;
}

TTableOptimizerMarkArrayTable::~TTableOptimizerMarkArrayTable() = default;

// Records and anchors run in step: fBaseRefs is filled in the order of fMarkArrayList. The class
// number in each record is the index of its anchor class in the subtable's class list.
void TTableOptimizerMarkArrayTable::DoSaveToStream(TStream& aStream) {
    kMarkArrayHeadLayout.Write(
        aStream, TSubtableArrayHead{CountField(static_cast<size_t>(fMarkArrayList.Count()), u"markCount")});
    // The anchors are plain 16-bit entries.
    for (int32_t i = 0; i < fMarkArrayList.Count(); ++i) {
        TTableOptimizerBase* anchor =
            static_cast<size_t>(i) < fBaseRefs.size() ? fBaseRefs[static_cast<size_t>(i)] : nullptr;
        TMarkRecordFields record;
        record.markClass = static_cast<uint16_t>(fMarkArrayList.Items(i)->AnchorClassId);
        record.markAnchorOffset = static_cast<uint16_t>(ChildOffsetValue(
            anchor, aStream.Position() + kMarkRecordLayout.OffsetOf(u"markAnchorOffset"), fOffset));
        kMarkRecordLayout.Write(aStream, record);
    }
}

// Compares what the table is made from, not its anchors: StoreComplex looks for an equal table
// before the anchors have been created. Finding one saves creating them at all.
bool TTableOptimizerMarkArrayTable::SameEx(const TTableOptimizerRecursive& aEntry) const {
    return &aEntry.ClassType() == &ClassType() &&
           fMarkArrayList.SameEx(static_cast<const TTableOptimizerMarkArrayTable&>(aEntry).fMarkArrayList);
}

TTableOptimizerBaseArrayTable::TTableOptimizerBaseArrayTable() : fRefAnchors() {
    fComplex = true;
}

TTableOptimizerBaseArrayTable::~TTableOptimizerBaseArrayTable() = default;

// The offsets form a matrix, glyph by glyph with the anchor classes inside. With 3 classes, base 1
// and class 2 have the index 1 x 3 + 2 = 5 and lie at byte 2 + 2 x 5 = 12. The class count is not
// stored here; a reader takes it from the subtable.
void TTableOptimizerBaseArrayTable::DoSaveToStream(TStream& aStream) {
    kBaseArrayHeadLayout.Write(
        aStream, TSubtableArrayHead{CountField(static_cast<size_t>(fGlyphs.Count()), u"baseCount")});
    WriteChildOffsets(aStream, fBaseRefs, fOffset);
}

bool TTableOptimizerBaseArrayTable::SameEx(const TTableOptimizerRecursive& aEntry) const {
    const auto* found = OfSameClass(*this, aEntry);
    if (found == nullptr) {
        return false;
    }
    const auto& other = *found;
    return other.fGlyphs.Matches(fGlyphs) && other.fRefAnchors.Matches(fRefAnchors);
}

TTableOptimizerLigatureAttach::TTableOptimizerLigatureAttach() {
    fComplex = true;
}

TTableOptimizerLigatureAttach::~TTableOptimizerLigatureAttach() = default;

void TTableOptimizerLigatureAttach::DoSaveToStream(TStream& aStream) {
    kLigatureAttachHeadLayout.Write(
        aStream, TSubtableArrayHead{CountField(static_cast<size_t>(fComponentCount), u"componentCount")});
    WriteChildOffsets(aStream, fBaseRefs, fOffset);
}

bool TTableOptimizerLigatureAttach::SameEx(const TTableOptimizerRecursive& aEntry) const {
    const auto* found = OfSameClass(*this, aEntry);
    if (found == nullptr) {
        return false;
    }
    const auto& other = *found;
    // The list holds the anchor set found for each class, null included, so two glyphs share a
    // table only when these lists and the component counts agree.
    return other.fComponentCount == fComponentCount && other.fInternalList.SameEx(fInternalList);
}

TTableOptimizerLigatureGlyph::TTableOptimizerLigatureGlyph() {
    fComplex = true;
}

TTableOptimizerLigatureGlyph::~TTableOptimizerLigatureGlyph() = default;

void TTableOptimizerLigatureGlyph::DoSaveToStream(TStream& aStream) {
    kLigGlyphHeadLayout.Write(aStream, TLigGlyphHead{CountField(fBaseRefs.size(), u"caretCount")});
    WriteChildOffsets(aStream, fBaseRefs, fOffset);
}

bool TTableOptimizerLigatureGlyph::SameEx(const TTableOptimizerRecursive& aEntry) const {
    const auto* found = OfSameClass(*this, aEntry);
    if (found == nullptr) {
        return false;
    }
    const auto& other = *found;
    if (fVarAnchorSet == nullptr || other.fVarAnchorSet == nullptr) {
        return fVarAnchorSet == other.fVarAnchorSet;
    }
    return fVarAnchorSet->AnchorsLayers()->SameEx(*other.fVarAnchorSet->AnchorsLayers());
}

TTableOptimizerFeatureSubsts::TTableOptimizerFeatureSubsts() {
    fComplex = true;
}

TTableOptimizerFeatureSubsts::~TTableOptimizerFeatureSubsts() = default;

// Each record pairs the index of a replaced feature with a 32-bit offset to its alternate Feature
// table, counted from the start of this table. The children are in the order of the substitutions,
// one for one.
void TTableOptimizerFeatureSubsts::DoSaveToStream(TStream& aStream) {
    const int32_t count = fSubstitutions != nullptr ? fSubstitutions->Count() : 0;
    kFeatureTableSubstitutionHeadLayout.Write(
        aStream,
        TFeatureTableSubstitutionHead{1, 0, CountField(static_cast<size_t>(count), u"substitutionCount")});
    // Every substitution has its alternate Feature table, a 32-bit entry.
    for (int32_t i = 0; i < count; ++i) {
        const TOpenTypeFeature* from = fSubstitutions->Substitutions(i)->FeatureFrom();
        TTableOptimizerBase* alternate =
            static_cast<size_t>(i) < fBaseRefs.size() ? fBaseRefs[static_cast<size_t>(i)] : nullptr;
        TFeatureTableSubstitutionRecord record;
        record.featureIndex = static_cast<uint16_t>(from != nullptr ? from->Id234() : 0);
        record.alternateFeatureOffset = ChildOffsetValue(
            alternate,
            aStream.Position() + kFeatureTableSubstitutionRecordLayout.OffsetOf(u"alternateFeatureOffset"),
            fOffset);
        kFeatureTableSubstitutionRecordLayout.Write(aStream, record);
    }
}

bool TTableOptimizerFeatureSubsts::SameEx(const TTableOptimizerRecursive& aEntry) const {
    const auto* found = OfSameClass(*this, aEntry);
    if (found == nullptr) {
        return false;
    }
    const auto& other = *found;
    if (fSubstitutions == nullptr || other.fSubstitutions == nullptr) {
        return fSubstitutions == other.fSubstitutions;
    }
    return fSubstitutions->Matches(other.fSubstitutions);
}

TTableOptimizerFeatSubst::~TTableOptimizerFeatSubst() = default;

bool TRecursiveRefs::FindSame(const TTableOptimizerRecursive* aEntry,
                              TTableOptimizerRecursive*& aSame) const {
    for (TTableOptimizerRecursive* entry : *this) {
        // Skips the entry itself, for a call on one that is already in the list, and entries that
        // share another, so that the result is one with its own bytes. The first equal entry wins.
        if (entry != aEntry && entry->fUse == nullptr && aEntry->SameEx(*entry)) {
            aSame = entry;
            return true;
        }
    }
    aSame = nullptr;
    return false;
}

// The optimizer.

TTableOptimizer::TTableOptimizer() = default;

TTableOptimizer::TTableOptimizer(TStream* aStreamDest, int32_t aOffset)
    : fStreamDest(aStreamDest), fOffset(aOffset) {}

TTableOptimizer::~TTableOptimizer() = default;

// Positions are recorded for one stream; a field noted for another would be patched in the wrong
// place. Without a destination, as when a lookup is measured, any stream passes until ProcessAll
// sets one.
void TTableOptimizer::CheckStream(const TStream& aStream) const {
    if (fStreamDest != nullptr && fStreamDest != &aStream) {
        RaiseError(u"TTableOptimizer.CheckStream Mismatch!");
    }
}

// Takes over a plain entry whose bytes are complete. It is not compared with earlier entries here;
// equal ones fall together only in the packing. The caller has to write the returned placeholder
// at aPosition, in the width of aOffsetFormat.
uint32_t TTableOptimizer::StoreEntry(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                     std::unique_ptr<TTableOptimizerBase> aEntry) {
    CheckStream(aStream);
    aEntry->fOffsetFormat = aOffsetFormat;
    aEntry->fPosition = aPosition;
    aEntry->fSubOffset = fSubOffset;
    fEntries.push_back(std::move(aEntry));
    return PlaceholderOf(aOffsetFormat);
}

uint32_t TTableOptimizer::OptStoreCoverage(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                           const TOpenTypeCoverageTable* aCoverage) {
    if (aCoverage == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreCoverage: no coverage table");
    }
    CheckStream(aStream);
    auto entry = std::make_unique<TTableOptimizerBase>();
    // The bytes are taken now, so the coverage may be a local object of the caller, as in the
    // caret list of GDEF.
    aCoverage->SaveToStream(entry->Stream());
    return StoreEntry(aStream, aPosition, aOffsetFormat, std::move(entry));
}

uint32_t TTableOptimizer::OptStoreClassDefinition(TStream& aStream, int64_t aPosition,
                                                  TOffsetFormat aOffsetFormat, TOTClassDef* aClassDef) {
    if (aClassDef == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreClassDefinition: no class definition");
    }
    CheckStream(aStream);
    auto entry = std::make_unique<TTableOptimizerBase>();
    aClassDef->SaveToStream(entry->Stream());
    return StoreEntry(aStream, aPosition, aOffsetFormat, std::move(entry));
}

void TTableOptimizer::OptStoreInstantCoverage(TStream& aStream, const TOpenTypeCoverageTable* aCoverage) {
    // The entry is stored first, because Position() must still give the place of the field that
    // the next line fills.
    OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, aCoverage);
    WriteOffsetPlaceholder(aStream, TOffsetFormat::ofuint16);
}

void TTableOptimizer::OptStoreInstantClassDefinition(TStream& aStream, TOTClassDef* aClassDef) {
    OptStoreClassDefinition(aStream, aStream.Position(), TOffsetFormat::ofuint16, aClassDef);
    WriteOffsetPlaceholder(aStream, TOffsetFormat::ofuint16);
}

// Lists the entry in fEntries, which owns it, and a recursive one also in fRecursiveRefs. Both
// lists get their entries in the same order, which TakeEntries relies on. The pointer returned
// stays good when fEntries grows, since only the unique_ptr moves.
TTableOptimizerBase* TTableOptimizer::AddEntry(std::unique_ptr<TTableOptimizerBase> aEntry) {
    aEntry->fSubOffset = fSubOffset;
    TTableOptimizerBase* result = aEntry.get();
    if (TTableOptimizerRecursive* recursive = result->AsRecursive()) {
        fRecursiveRefs.push_back(recursive);
    }
    fEntries.push_back(std::move(aEntry));
    return result;
}

template <class Entry>
uint32_t TTableOptimizer::StoreRefs(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                    std::unique_ptr<Entry> aEntry,
                                    std::vector<std::unique_ptr<TTableOptimizerBase>> aChildren,
                                    bool aMayShare) {
    CheckStream(aStream);
    aEntry->fOffsetFormat = aOffsetFormat;
    aEntry->fPosition = aPosition;
    for (const std::unique_ptr<TTableOptimizerBase>& child : aChildren) {
        aEntry->fBaseRefs.push_back(child.get());
    }
    TTableOptimizerRecursive* same = nullptr;
    if (aMayShare && fRecursiveRefs.FindSame(aEntry.get(), same)) {
        // The children are freed with the vector: the list must not keep their addresses.
        aEntry->Use(same);
        aEntry->fBaseRefs.clear();
        aChildren.clear();
    }
    // Children are listed before their parent, but in the layout they still come after it, as
    // their offsets have to point forward.
    for (std::unique_ptr<TTableOptimizerBase>& child : aChildren) {
        AddEntry(std::move(child));
    }
    AddEntry(std::move(aEntry));
    return PlaceholderOf(aOffsetFormat);
}

template <class RuleBytes>
uint32_t TTableOptimizer::StoreRuleSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                       const TRuleList* aRules, bool aMayShare, RuleBytes aRuleBytes) {
    if (aRules == nullptr) {
        RaiseError(u"TTableOptimizer: no rules for a rule set");
    }
    CheckStream(aStream);
    // The children first, so that the set can be compared with those stored before it; they join the
    // optimizer only once all are made, so that a rule that cannot be written leaves nothing behind.
    std::vector<std::unique_ptr<TTableOptimizerBase>> children;
    for (const TContextRule* rule : *aRules) {
        auto child = std::make_unique<TTableOptimizerBase>();
        aRuleBytes(child->Stream(), *rule);
        children.push_back(std::move(child));
    }
    return StoreRefs(aStream, aPosition, aOffsetFormat, std::make_unique<TTableOptimizerRuleSet>(),
                     std::move(children), aMayShare);
}

uint32_t TTableOptimizer::OptStoreChainedSequenceRuleSet(TStream& aStream, int64_t aPosition,
                                                         TOffsetFormat aOffsetFormat,
                                                         const TRuleList* aRules) {
    return StoreRuleSet(
        aStream, aPosition, aOffsetFormat, aRules, true, [](TStream& aBytes, const TContextRule& aRule) {
            WriteChainedRule(aBytes, aRule,
                             [](int, const TGlyphClass* aClass) { return PrimaryGlyphValue(aClass); });
        });
}

uint32_t TTableOptimizer::OptStoreFormat2ClassSet(TStream& aStream, int64_t aPosition,
                                                  TOffsetFormat aOffsetFormat,
                                                  const TChainedContextFormat2Helper* aHelper,
                                                  const TRuleList* aRules) {
    return StoreFormat2ClassSet(aStream, aPosition, aOffsetFormat, aHelper, aRules, true);
}

void TTableOptimizer::OptStoreInstantFormat2ClassSet(TStream& aStream,
                                                     const TChainedContextFormat2Helper* aHelper,
                                                     const TRuleList* aRules) {
    // This form does not look for an equal set (aMayShare is false): each call stores a set of its
    // own.
    StoreFormat2ClassSet(aStream, aStream.Position(), TOffsetFormat::ofuint16, aHelper, aRules, false);
    WriteOffsetPlaceholder(aStream, TOffsetFormat::ofuint16);
}

uint32_t TTableOptimizer::StoreFormat2ClassSet(TStream& aStream, int64_t aPosition,
                                               TOffsetFormat aOffsetFormat,
                                               const TChainedContextFormat2Helper* aHelper,
                                               const TRuleList* aRules, bool aMayShare) {
    if (aHelper == nullptr) {
        RaiseError(u"TTableOptimizer: no class lists for a class set");
    }
    // Indexed by the kind that WriteChainedRule passes, so the order has to match its own array.
    // The lambda refers to this local array, which works because the rules are written before the
    // call returns.
    const TGlyphClassReferenceList* const lists[] = {aHelper->fBackTrack.get(), aHelper->fInput.get(),
                                                     aHelper->fLookahead.get()};
    const TTableOptimizer* self = this;
    return StoreRuleSet(aStream, aPosition, aOffsetFormat, aRules, aMayShare,
                        [&lists, self](TStream& aBytes, const TContextRule& aRule) {
                            WriteChainedRule(
                                aBytes, aRule, [&lists, self](int aKind, const TGlyphClass* aClass) {
                                    // The place of the class in its list is the class value
                                    // written to the rule, so the matching ClassDef has to number
                                    // its classes from the same list.
                                    const int32_t value = lists[aKind]->FindEqualClass(aClass);
                                    if (value < 0) {
                                        // The helper was filled from these very rules; a class it lacks
                                        // would be written as some other class.
                                        self->RaiseError(u"TTableOptimizer: a rule class is not in the class "
                                                         u"set's ClassDef");
                                    }
                                    return static_cast<uint16_t>(value);
                                });
                        });
}

uint32_t TTableOptimizer::OptStoreSequence(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                           const TGlyphClassReferenceList* aOutput) {
    if (aOutput == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreSequence: no output classes");
    }
    auto entry = std::make_unique<TTableOptimizerBase>();
    kSequenceHeadLayout.Write(entry->Stream(), TSubtableArrayHead{CountField(
                                                   static_cast<size_t>(aOutput->Count()), u"glyphCount")});
    for (const TGlyphClass* glyphClass : *aOutput) {
        WriteUInt16BE(entry->Stream(), PrimaryGlyphValue(glyphClass));
    }
    return StoreEntry(aStream, aPosition, aOffsetFormat, std::move(entry));
}

uint32_t TTableOptimizer::OptStoreAlternateSet(TStream& aStream, int64_t aPosition,
                                               TOffsetFormat aOffsetFormat,
                                               const TGlyphClassReferenceList* aOutput) {
    if (aOutput == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreAlternateSet: no output classes");
    }
    auto entry = std::make_unique<TTableOptimizerBase>();
    // Here all glyphs of the classes are alternates, not only the primary ones: two classes of 2
    // and 3 glyphs give a count of 5. The count is written before the loop, so GetTotalGlyphCount
    // and the loop must cover the same glyphs.
    kAlternateSetHeadLayout.Write(
        entry->Stream(),
        TSubtableArrayHead{CountField(static_cast<size_t>(aOutput->GetTotalGlyphCount()), u"glyphCount")});
    for (const TGlyphClass* glyphClass : *aOutput) {
        if (glyphClass == nullptr) {
            continue;
        }
        for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
            WriteUInt16BE(entry->Stream(), static_cast<uint16_t>(glyph->GlyphIndex()));
        }
    }
    return StoreEntry(aStream, aPosition, aOffsetFormat, std::move(entry));
}

uint32_t TTableOptimizer::OptStoreLigatureSet(TStream& aStream, int64_t aPosition,
                                              TOffsetFormat aOffsetFormat,
                                              std::span<const TLigatureClasses> aLigatures) {
    CheckStream(aStream);
    std::vector<std::unique_ptr<TTableOptimizerBase>> children;
    for (const TLigatureClasses& ligature : aLigatures) {
        if (ligature.Input == nullptr || ligature.Output == nullptr) {
            RaiseError(u"TTableOptimizer.OptStoreLigatureSet: a ligature without input or output");
        }
        auto child = std::make_unique<TTableOptimizerBase>();
        TStream& bytes = child->Stream();
        TLigatureTableHead head;
        head.ligatureGlyph = ligature.Output->Count() > 0 ? PrimaryGlyphValue(ligature.Output->Items(0)) : 0;
        // componentCount includes the first component, while the loop below starts at the second,
        // because the coverage has matched the first. A ligature of three glyphs has count 3, two
        // glyph ids and 4 + 2 x 2 = 8 bytes.
        head.componentCount = CountField(static_cast<size_t>(ligature.Input->Count()), u"componentCount");
        kLigatureTableHeadLayout.Write(bytes, head);
        for (int32_t i = 1; i < ligature.Input->Count(); ++i) {
            WriteUInt16BE(bytes, PrimaryGlyphValue(ligature.Input->Items(i)));
        }
        children.push_back(std::move(child));
    }
    return StoreRefs(aStream, aPosition, aOffsetFormat, std::make_unique<TTableOptimizerLigatureSet>(),
                     std::move(children), true);
}

uint32_t TTableOptimizer::OptStoreVariationIndex(TStream& aStream, int64_t aPosition,
                                                 TOffsetFormat aOffsetFormat,
                                                 const TVarValueRecord& aValueRecord) {
    return StoreEntry(aStream, aPosition, aOffsetFormat, VariationIndexEntry(aValueRecord));
}

// Stores an anchor or caret with variation tables. The search for an equal entry comes first,
// while the new children are still outside the optimizer, so a match leaves only the sharing entry
// behind, without children.
TTableOptimizerBase*
TTableOptimizer::StoreFormat3(std::unique_ptr<TTableOptimizerRecursive> aEntry,
                              std::vector<std::unique_ptr<TTableOptimizerBase>> aChildren) {
    TTableOptimizerRecursive* same = nullptr;
    if (fRecursiveRefs.FindSame(aEntry.get(), same)) {
        // The earlier entry holds equal variation tables; this one's are freed with the vector.
        aEntry->Use(same);
        // The entry outlives its children here, so its pointers to them are cleared before the
        // vector frees them.
        if (auto* anchor = dynamic_cast<TTableOptimizerAnchorFmt3*>(aEntry.get())) {
            anchor->fVariationX = nullptr;
            anchor->fVariationY = nullptr;
        } else if (auto* caret = dynamic_cast<TTableOptimizerCaretFmt3*>(aEntry.get())) {
            caret->fVariation = nullptr;
        }
        aChildren.clear();
    }
    for (std::unique_ptr<TTableOptimizerBase>& child : aChildren) {
        AddEntry(std::move(child));
    }
    return AddEntry(std::move(aEntry));
}

// Picks the anchor format: none at all when the glyph has no valid anchor and aAllowNull is set,
// format 1 when neither coordinate varies, else format 3 with a VariationIndex table per varying
// coordinate. The result has no field position yet; the parent's layout or OptStoreAnchorEx
// supplies it.
TTableOptimizerBase* TTableOptimizer::StoreAnchor(TGlyphContainer* aGlyph, TAnchorClass* aAnchorClass,
                                                  bool aMark, int32_t aComponentIndex, bool aAllowNull) {
    const TVarAnchorSet* set = FindGlyphAnchorSet(aGlyph, aAnchorClass, aMark);
    const TOTGPOSAnchor* anchor = DefaultAnchor(set, aComponentIndex);
    if (anchor == nullptr && aAllowNull) {
        return nullptr;
    }
    // Without aAllowNull a missing anchor is stored at (0, 0), so that the caller still gets an
    // entry.
    const int16_t x = anchor != nullptr ? anchor->fXCoord : 0;
    const int16_t y = anchor != nullptr ? anchor->fYCoord : 0;
    std::unique_ptr<TVarValueRecord> recordX;
    std::unique_ptr<TVarValueRecord> recordY;
    if (anchor != nullptr) {
        TFontContainer* font = aGlyph->FontContainer();
        const auto interpolator = PreparedInterpolator(font, set->AnchorsLayers());
        recordX =
            StoreCoordinateVariation(font, set->AnchorsLayers(), aComponentIndex, true, interpolator.get());
        recordY =
            StoreCoordinateVariation(font, set->AnchorsLayers(), aComponentIndex, false, interpolator.get());
    }
    if (recordX == nullptr && recordY == nullptr) {
        TAnchorTable table;
        table.anchorFormat = 1;
        table.xCoordinate = x;
        table.yCoordinate = y;
        auto entry = std::make_unique<TTableOptimizerBase>();
        kAnchorFormat1Layout.Write(entry->Stream(), table);
        return AddEntry(std::move(entry));
    }
    auto entry = std::make_unique<TTableOptimizerAnchorFmt3>();
    entry->fXCoord = x;
    entry->fYCoord = y;
    std::vector<std::unique_ptr<TTableOptimizerBase>> children;
    // The address of recordX selects the X field and anything else the Y field. This also works
    // when one record is null, as the case of two nulls has returned above: with only Y varying,
    // the first round picks the X field and stores nothing.
    for (const TVarValueRecord* record : {recordX.get(), recordY.get()}) {
        TTableOptimizerBase*& field = record == recordX.get() ? entry->fVariationX : entry->fVariationY;
        if (record != nullptr) {
            children.push_back(VariationIndexEntry(*record));
            field = children.back().get();
        }
    }
    return StoreFormat3(std::move(entry), std::move(children));
}

// A caret uses the X coordinate only. An invalid or missing anchor still yields a format 1 caret
// at 0, so that there is a caret for each index and caretCount holds.
TTableOptimizerBase* TTableOptimizer::StoreCaret(TFontContainer* aFontContainer,
                                                 const TVarAnchorLayers* aLayers, int32_t aIndex) {
    const TVarAnchorLayerPrimary* layer = aLayers != nullptr ? aLayers->DefaultMaster() : nullptr;
    const TOTGPOSAnchor* anchor = layer != nullptr ? layer->Anchors()->FindAnchor(aIndex) : nullptr;
    std::unique_ptr<TVarValueRecord> record;
    int16_t coordinate = 0;
    if (IsAnchorValid(anchor)) {
        coordinate = anchor->fXCoord;
        const auto interpolator = PreparedInterpolator(aFontContainer, aLayers);
        record = StoreCoordinateVariation(aFontContainer, aLayers, aIndex, true, interpolator.get());
    }
    if (record == nullptr) {
        TCaretValue caret;
        caret.caretValueFormat = 1;
        caret.coordinate = coordinate;
        auto entry = std::make_unique<TTableOptimizerBase>();
        kCaretValueFormat1Layout.Write(entry->Stream(), caret);
        return AddEntry(std::move(entry));
    }
    auto entry = std::make_unique<TTableOptimizerCaretFmt3>();
    entry->fCoord = coordinate;
    std::vector<std::unique_ptr<TTableOptimizerBase>> children;
    children.push_back(VariationIndexEntry(*record));
    entry->fVariation = children.back().get();
    return StoreFormat3(std::move(entry), std::move(children));
}

// A return of 0 is the NULL offset, and no entry then exists to patch the field. Otherwise the
// field's width and place are added after StoreAnchor, which does not know them.
uint32_t TTableOptimizer::OptStoreAnchorEx(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                           TGlyphContainer* aGlyph, TAnchorClass* aAnchorClass, bool aMark,
                                           int32_t aComponentIndex, bool aAllowNull) {
    CheckStream(aStream);
    TTableOptimizerBase* anchor = StoreAnchor(aGlyph, aAnchorClass, aMark, aComponentIndex, aAllowNull);
    if (anchor == nullptr) {
        return 0;
    }
    anchor->fOffsetFormat = aOffsetFormat;
    anchor->fPosition = aPosition;
    return PlaceholderOf(aOffsetFormat);
}

// Stores the entry before its children exist. False means that the entry is new and the caller
// must now fill its fBaseRefs; true means that it shares an earlier table and stays without
// children. The optimizer owns the entry from here on, so callers keep a raw pointer, taken before
// the move.
bool TTableOptimizer::StoreComplex(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                   std::unique_ptr<TTableOptimizerRecursive> aEntry) {
    CheckStream(aStream);
    aEntry->fOffsetFormat = aOffsetFormat;
    aEntry->fPosition = aPosition;
    TTableOptimizerRecursive* same = nullptr;
    const bool shared = fRecursiveRefs.FindSame(aEntry.get(), same);
    if (shared) {
        aEntry->Use(same);
    }
    AddEntry(std::move(aEntry));
    return shared;
}

// A mark qualifies when it has an anchor class in aPairs, that class belongs to the subtable, and
// the glyph has a valid default-master mark anchor in slot 0.
bool TTableOptimizer::IsStorableMark(const TMarkBaseSetAnchorPairList* aPairs, const TGlyphContainer* aGlyph,
                                     const TAnchorClassList* aRefAnchors) {
    TAnchorClass* anchorClass = aPairs != nullptr ? aPairs->AnchorClassByGlyph(aGlyph) : nullptr;
    if (anchorClass == nullptr || aRefAnchors == nullptr || aRefAnchors->IndexOf(anchorClass) < 0) {
        return false;
    }
    return DefaultAnchor(FindGlyphAnchorSet(aGlyph, anchorClass, true), 0) != nullptr;
}

// Applies the very test that OptStoreMarkArray raises on, so a subtable that takes its marks from
// aMarks does not run into that error.
void TTableOptimizer::CollectStorableMarks(const TMarkBaseSetAnchorPairList* aPairs,
                                           const TGlyphClass* aGlyphClass,
                                           const TAnchorClassList* aRefAnchors, TGlyphClass* aMarks) {
    if (aGlyphClass == nullptr || aMarks == nullptr) {
        return;
    }
    for (TGlyphContainer* glyph : aGlyphClass->Glyphs()) {
        if (IsStorableMark(aPairs, glyph, aRefAnchors)) {
            aMarks->AddUniqueByGlyph(glyph);
        }
    }
}

uint32_t TTableOptimizer::OptStoreMarkArray(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                            const TMarkBaseSetAnchorPairList* aPairs,
                                            const TGlyphClass* aGlyphClass,
                                            const TAnchorClassList* aRefAnchors) {
    if (aPairs == nullptr || aGlyphClass == nullptr || aRefAnchors == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreMarkArray: no marks");
    }
    auto entry = std::make_unique<TTableOptimizerMarkArrayTable>();
    for (TGlyphContainer* glyph : aGlyphClass->Glyphs()) {
        // A record needs a markClass below the class count and an anchor: OTS rejects a NULL mark anchor
        // and HarfBuzz reads it as (0, 0), so such a mark must stay out of the subtable.
        if (!IsStorableMark(aPairs, glyph, aRefAnchors)) {
            RaiseError(u"TTableOptimizer.OptStoreMarkArray: mark glyph %s has no anchor class of the "
                       u"subtable or no mark anchor",
                       {glyph->fName});
        }
        auto record = std::make_unique<TMarkRecord>();
        record->Glyph = glyph;
        record->AnchorClass = aPairs->AnchorClassByGlyph(glyph);
        // IsStorableMark has shown that the class is in the list, so the index is 0 or more and
        // below the number of classes.
        record->AnchorClassId = aRefAnchors->IndexOf(record->AnchorClass);
        entry->fMarkArrayList.Add(std::move(record));
    }
    // Called for its check alone: too many marks throw here, before the entry joins the optimizer.
    CountField(static_cast<size_t>(entry->fMarkArrayList.Count()), u"markCount");
    TTableOptimizerMarkArrayTable* table = entry.get();
    if (!StoreComplex(aStream, aPosition, aOffsetFormat, std::move(entry))) {
        for (const TMarkRecord* record : table->fMarkArrayList) {
            table->fBaseRefs.push_back(StoreAnchor(record->Glyph, record->AnchorClass, true, 0, false));
        }
    }
    return PlaceholderOf(aOffsetFormat);
}

uint32_t TTableOptimizer::OptStoreBaseArray(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                            const TGlyphClass* aGlyphClass,
                                            const TAnchorClassList* aRefAnchors) {
    if (aGlyphClass == nullptr || aRefAnchors == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreBaseArray: no base glyphs");
    }
    auto entry = std::make_unique<TTableOptimizerBaseArrayTable>();
    // The entry keeps its own lists, since later tables are compared with this one when the
    // caller's lists may be gone.
    entry->fGlyphs.Assign(aGlyphClass->Glyphs());
    entry->fRefAnchors.Assign(*aRefAnchors);
    CountField(static_cast<size_t>(entry->fGlyphs.Count()), u"baseCount");
    TTableOptimizerBaseArrayTable* table = entry.get();
    if (!StoreComplex(aStream, aPosition, aOffsetFormat, std::move(entry))) {
        // A base without an anchor of a class gets a NULL offset: a (0, 0) anchor would move the marks
        // in every shaper while the preview leaves them where they are.
        for (TGlyphContainer* glyph : table->fGlyphs) {
            // Glyphs outside, classes inside: DoSaveToStream writes fBaseRefs as it is, so this
            // nesting is the order in the file.
            for (TAnchorClass* anchorClass : table->fRefAnchors) {
                table->fBaseRefs.push_back(StoreAnchor(glyph, anchorClass, false, 0, true));
            }
        }
    }
    return PlaceholderOf(aOffsetFormat);
}

uint32_t TTableOptimizer::OptStoreLigatureAttach(TStream& aStream, int64_t aPosition,
                                                 TOffsetFormat aOffsetFormat, TGlyphContainer* aGlyph,
                                                 const TAnchorClassList* aAnchorClasses) {
    if (aGlyph == nullptr || aAnchorClasses == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreLigatureAttach: no ligature glyph");
    }
    auto entry = std::make_unique<TTableOptimizerLigatureAttach>();
    // The component count covers every component that has an anchor, also where the glyph's GDEF type
    // gives fewer: the anchors of later components would be lost.
    int32_t componentCount = std::max(aGlyph->LigaCompCountUsed(), 1);
    for (TAnchorClass* anchorClass : *aAnchorClasses) {
        TVarAnchorSet* set = AnchorsOfGlyph(aGlyph) != nullptr
                                 ? AnchorsOfGlyph(aGlyph)->FindAnchorSet(aGlyph, anchorClass, false)
                                 : nullptr;
        // Null is added as well, so that a place in the list stands for the same anchor class when
        // two tables are compared.
        entry->fInternalList.Add(set);
        const TVarAnchorLayerPrimary* layer =
            set != nullptr ? set->AnchorsLayers()->DefaultMaster() : nullptr;
        if (layer == nullptr) {
            continue;
        }
        // Searches from the last anchor down to the present count. With 2 components and a valid
        // anchor in slot 3, the count becomes 4; the next classes can only raise it further.
        for (int32_t i = layer->Anchors()->Count() - 1; i >= componentCount; --i) {
            if (layer->Anchors()->ValidAnchor(i)) {
                componentCount = i + 1;
                break;
            }
        }
    }
    entry->fComponentCount = componentCount;
    CountField(static_cast<size_t>(componentCount), u"componentCount");
    TTableOptimizerLigatureAttach* table = entry.get();
    if (!StoreComplex(aStream, aPosition, aOffsetFormat, std::move(entry))) {
        for (int32_t component = 0; component < componentCount; ++component) {
            for (TAnchorClass* anchorClass : *aAnchorClasses) {
                table->fBaseRefs.push_back(StoreAnchor(aGlyph, anchorClass, false, component, true));
            }
        }
    }
    return PlaceholderOf(aOffsetFormat);
}

// The entry keeps aVarAnchorSet to compare later glyphs with it, so the set has to live as long as
// the optimizer stores entries. Its default master gives one caret per anchor slot, in slot order.
uint32_t TTableOptimizer::OptStoreLigatureGlyph(TStream& aStream, int64_t aPosition,
                                                TOffsetFormat aOffsetFormat, TFontContainer* aFontContainer,
                                                const TVarAnchorSet* aVarAnchorSet) {
    auto entry = std::make_unique<TTableOptimizerLigatureGlyph>();
    entry->fVarAnchorSet = aVarAnchorSet;
    TTableOptimizerLigatureGlyph* table = entry.get();
    if (!StoreComplex(aStream, aPosition, aOffsetFormat, std::move(entry)) && aVarAnchorSet != nullptr) {
        const TVarAnchorLayers* layers = aVarAnchorSet->AnchorsLayers();
        const TVarAnchorLayerPrimary* layer = layers->DefaultMaster();
        const int32_t count = layer != nullptr ? layer->Anchors()->Count() : 0;
        CountField(static_cast<size_t>(count), u"caretCount");
        for (int32_t i = 0; i < count; ++i) {
            table->fBaseRefs.push_back(StoreCaret(aFontContainer, layers, i));
        }
    }
    return PlaceholderOf(aOffsetFormat);
}

uint32_t TTableOptimizer::OptStoreFeatVarConditionSet(TStream& aStream, int64_t aPosition,
                                                      TOpenTypeFeatureVariation* aVariation) {
    if (aVariation == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreFeatVarConditionSet: no feature variation");
    }
    std::vector<std::unique_ptr<TTableOptimizerBase>> children;
    for (const TVarCondition* condition : *aVariation->Conditions()) {
        if (condition->Axis() == nullptr) {
            RaiseError(u"TTableOptimizer.OptStoreFeatVarConditionSet: a condition without an axis");
        }
        auto child = std::make_unique<TTableOptimizerBase>();
        child->fOffsetFormat = TOffsetFormat::ofuint32;
        TConditionFormat1 record;
        record.format = 1;
        record.axisIndex = static_cast<uint16_t>(condition->Axis()->LocationIndex());
        // F2Dot14 holds normalized axis values in 16 bits with 16384 as 1.0, so 0.5 is stored as
        // 8192.
        record.filterRangeMinValue = DoubleToF2Dot14(condition->NormalizedMinValue());
        record.filterRangeMaxValue = DoubleToF2Dot14(condition->NormalizedMaxValue());
        kConditionFormat1Layout.Write(child->Stream(), record);
        children.push_back(std::move(child));
    }
    CountField(children.size(), u"conditionCount");
    return StoreRefs(aStream, aPosition, TOffsetFormat::ofuint32,
                     std::make_unique<TTableOptimizerConditionSet>(), std::move(children), true);
}

uint32_t TTableOptimizer::OptStoreFeatVarFeatureSubst(TStream& aStream, int64_t aPosition,
                                                      TOpenTypeFeatureVariation* aVariation) {
    if (aVariation == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreFeatVarFeatureSubst: no feature variation");
    }
    TVarFeatureSubstitutions* substitutions = aVariation->Substitutions();
    // Sorted and freed of duplicates before anything else, because both the comparison with
    // earlier tables and the record order go by this list. It changes the variation's own list.
    substitutions->SortAndRemoveDupes();
    for (const TVarFeatureSubstitution* substitution : *substitutions) {
        if (substitution->FeatureFrom() == nullptr || substitution->FeatureTo() == nullptr) {
            RaiseError(u"TTableOptimizer.OptStoreFeatVarFeatureSubst: a substitution without its features");
        }
    }
    CountField(static_cast<size_t>(substitutions->Count()), u"substitutionCount");
    auto entry = std::make_unique<TTableOptimizerFeatureSubsts>();
    entry->fSubstitutions = substitutions;
    TTableOptimizerFeatureSubsts* table = entry.get();
    if (!StoreComplex(aStream, aPosition, TOffsetFormat::ofuint32, std::move(entry))) {
        for (const TVarFeatureSubstitution* substitution : *substitutions) {
            auto child = std::make_unique<TTableOptimizerFeatSubst>();
            child->fOffsetFormat = TOffsetFormat::ofuint32;
            WriteFeatureTableBytes(child->Stream(), *substitution->FeatureTo());
            table->fBaseRefs.push_back(AddEntry(std::move(child)));
        }
    }
    return PlaceholderOf(TOffsetFormat::ofuint32);
}

// Works in three steps: recursive entries are appended, then the plain ones, then each offset
// field is filled. The offsets wait for the end because a field can only be filled once its
// target, or the entry that the target shares, has a place. The table that holds the first fields
// must already be in the stream.
void TTableOptimizer::ProcessAll(TStream& aStreamDest, int32_t aOffset) {
    (void)aOffset;
    fStreamDest = &aStreamDest;
    if (fEntries.empty()) {
        return;
    }
    // The complex recursive entries first, then the other recursive ones, each in creation order:
    // laying a recursive entry out gives its children their offset fields.
    for (const bool complex : {true, false}) {
        for (TTableOptimizerRecursive* entry : fRecursiveRefs) {
            if (entry->fRegularCandidate && entry->fComplex == complex) {
                aStreamDest.Seek(0, TSeekOrigin::soEnd);
                entry->SaveToStream(aStreamDest);
            }
        }
    }
    aStreamDest.Seek(0, TSeekOrigin::soEnd);
    PlacePlainEntries(aStreamDest);
    for (const std::unique_ptr<TTableOptimizerBase>& entry : fEntries) {
        // Sharing entries take part here as well: they have a field of their own, which gets the
        // offset of the entry they use.
        entry->StoreOffset(aStreamDest, fOffset, fDummyMode, fCompressOTLF);
    }
    aStreamDest.Seek(0, TSeekOrigin::soEnd);
}

void TTableOptimizer::PlacePlainEntries(TStream& aStreamDest) {
    // Without packing, each waiting entry is written in creation order, and equal plain ones are
    // repeated.
    if (!fCompressOTLF) {
        for (const std::unique_ptr<TTableOptimizerBase>& entry : fEntries) {
            if (entry->fRegularCandidate) {
                entry->fOffset = aStreamDest.Position();
                entry->Stream().SaveToStream(aStreamDest);
                entry->fRegularCandidate = false;
            }
        }
        return;
    }
    // The packing overlaps only what it placed itself (its first window is empty), so it builds the
    // packed bytes apart, at positions from 0, and appends them.
    std::vector<TTableOptimizerBase*> candidates;
    for (const std::unique_ptr<TTableOptimizerBase>& entry : fEntries) {
        if (entry->fRegularCandidate) {
            candidates.push_back(entry.get());
        }
    }
    TMemoryStream packed;
    PackPlainEntries(packed, candidates);
    // Taken before the bytes are appended, this turns packed positions into stream positions: 6 in
    // the packed bytes becomes 206 when the stream ended at 200.
    const int64_t base = aStreamDest.Position();
    for (TTableOptimizerBase* entry : candidates) {
        entry->fOffset += base;
    }
    if (packed.Size() > 0) {
        aStreamDest.WriteBuffer(packed.Memory(), packed.Size());
    }
}

void TTableOptimizer::PackPlainEntries(TMemoryStream& aPacked,
                                       std::vector<TTableOptimizerBase*> aCandidates) {
    TOverlapPacker packer(aCandidates);
    packer.Pack(aPacked);
}

// fRecursiveRefs goes first, because it points to entries that fEntries owns. The take-over
// counters go back to 0 with the lists they index.
void TTableOptimizer::ClearFull() {
    fRecursiveRefs.clear();
    fEntries.clear();
    fEntriesTaken = 0;
    fRecursiveTaken = 0;
    fDropped.clear();
}

// Lets entries of a measured optimizer share entries that are already here, as they would if they
// were stored directly. Returns false when an equal entry has a recursive child or gives no child
// list; aMeasured is then unchanged, because the matches are collected before one is applied.
bool TTableOptimizer::PrepareTakeOver(TTableOptimizer& aMeasured) const {
    // An entry that shares an earlier one of aMeasured equals it, so only the others are looked for;
    // here they would find the first equal entry stored before, as they do among each other.
    std::vector<std::pair<TTableOptimizerRecursive*, TTableOptimizerRecursive*>> shared;
    TTableOptimizerRecursive* same = nullptr;
    for (TTableOptimizerRecursive* entry : aMeasured.fRecursiveRefs) {
        if (entry->fUse != nullptr || !fRecursiveRefs.FindSame(entry, same)) {
            continue;
        }
        const TBaseRefs* children = entry->ChildRefs();
        if (children == nullptr) {
            return false;
        }
        for (TTableOptimizerBase* child : *children) {
            // A recursive child stands in fRecursiveRefs too and may itself be used by other
            // entries, so it cannot just be dropped.
            if (child != nullptr && child->AsRecursive() != nullptr) {
                return false;
            }
        }
        shared.emplace_back(entry, same);
    }
    if (shared.empty()) {
        return true;
    }
    for (const auto& [entry, earlier] : shared) {
        TBaseRefs& children = *entry->ChildRefs();
        for (const TTableOptimizerBase* child : children) {
            if (child != nullptr) {
                // With their parent sharing another table, these children would be laid out for
                // nobody. They are only noted here; TakeEntries frees them.
                aMeasured.fDropped.insert(child);
            }
        }
        children.clear();
        entry->Use(earlier);
    }
    // The entry an entry shares shares no other here, so one step reaches the entry that is laid out.
    for (const std::unique_ptr<TTableOptimizerBase>& entry : aMeasured.fEntries) {
        // If C shares B and B now shares an entry A from here, C is turned to A, since StoreOffset
        // follows a single step.
        if (entry->fUse != nullptr && entry->fUse->fUse != nullptr) {
            entry->fUse = entry->fUse->fUse;
        }
    }
    return true;
}

// Moves the entries of one measured subtable, from the first not yet taken up to aEnd, into this
// optimizer. Calls go in subtable order with rising ends: with the ends 3 and 5, the second call
// takes entries 3 and 4. aStart is where the subtable begins in the new stream.
void TTableOptimizer::TakeEntries(TTableOptimizer& aMeasured, int32_t aEnd, int64_t aStart) {
    const size_t end = std::min(static_cast<size_t>(std::max(aEnd, 0)), aMeasured.fEntries.size());
    std::vector<TTableOptimizerRecursive*>& recursive = aMeasured.fRecursiveRefs;
    for (size_t i = aMeasured.fEntriesTaken; i < end; ++i) {
        std::unique_ptr<TTableOptimizerBase>& entry = aMeasured.fEntries[i];
        if (!aMeasured.fDropped.empty() && aMeasured.fDropped.count(entry.get()) > 0) {
            // A plain child, never a recursive entry.
            entry.reset();
            continue;
        }
        // Measuring laid the entry out; the offset fields of children are set again when their parent
        // is laid out here.
        entry->fPosition += aStart;
        entry->fSubOffset += aStart;
        // Puts the entry back to its state before the dry run, so that ProcessAll lays it out
        // again; a sharing entry stays out of the layout.
        entry->fOffset = 0;
        entry->fRegularCandidate = entry->fUse == nullptr;
        // The recursive list is followed with a second counter, as both lists have the same order.
        // The test has to come before the entry is moved away.
        if (aMeasured.fRecursiveTaken < recursive.size() &&
            recursive[aMeasured.fRecursiveTaken] == entry.get()) {
            fRecursiveRefs.push_back(recursive[aMeasured.fRecursiveTaken++]);
        }
        fEntries.push_back(std::move(entry));
    }
    // Never goes back, so a smaller aEnd cannot hand out an entry twice.
    aMeasured.fEntriesTaken = std::max(aMeasured.fEntriesTaken, end);
}

// Tells whether each sharing entry uses one from its own part, the parts being cut by the rising
// ends in aEnds. With the ends 3 and 5, entry 4 sharing entry 1 gives false: a part laid out alone
// would lack the bytes of entry 1.
bool TTableOptimizer::SharesWithinParts(std::span<const int32_t> aEnds) const {
    std::unordered_map<const TTableOptimizerBase*, size_t> indexOf;
    indexOf.reserve(fEntries.size());
    for (size_t i = 0; i < fEntries.size(); ++i) {
        indexOf.emplace(fEntries[i].get(), i);
    }
    size_t begin = 0;
    for (const int32_t end : aEnds) {
        const size_t last = std::min(static_cast<size_t>(std::max(end, 0)), fEntries.size());
        for (size_t i = begin; i < last; ++i) {
            const TTableOptimizerBase* entry = fEntries[i].get();
            if (entry == nullptr || entry->fUse == nullptr) {
                continue;
            }
            const auto shared = indexOf.find(entry->fUse);
            // A target missing from the map is not held by this optimizer and so lies outside the
            // part as well.
            if (shared == indexOf.end() || shared->second < begin || shared->second >= last) {
                return false;
            }
        }
        begin = std::max(begin, last);
    }
    return true;
}

// Lays everything out into a scratch stream and returns the bytes this took. In dummy mode the
// offset fields are neither checked nor written. The destination is put back afterwards, as
// ProcessAll replaces it. The entries themselves keep the marks of a finished layout, which
// TakeEntries resets when it moves them.
int64_t TTableOptimizer::StreamSize() {
    TMemoryStream measured;
    TStream* const destination = fStreamDest;
    fDummyMode = true;
    try {
        ProcessAll(measured, fOffset);
    } catch (...) {
        // An exception must not leave the optimizer in dummy mode or pointed at the scratch
        // stream, which is about to be freed.
        fDummyMode = false;
        fStreamDest = destination;
        throw;
    }
    fDummyMode = false;
    fStreamDest = destination;
    return measured.Size();
}

} // namespace qm
