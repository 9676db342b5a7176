// Mark attachment subtables: the class lists shared with cursive attachment, Anchor tables as read,
// MarkBasePosFormat1 / MarkMarkPosFormat1 / MarkLigPosFormat1 and their application to a glyph run.

#include "layout/lookups/gpos/gpos_lookups.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gpos/gpos_item_support.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_index.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_explorer.h"
#include "layout/model/layout_table_records.h"
#include "layout/model/mark_anchor_pairs.h"
#include "layout/shaping/run/script_segment.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "rtl/format.h"
#include "rtl/lists.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/item_variation_store.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_set>

namespace qm {

namespace {

// An Anchor table's fixed part, the part of format 1.
constexpr int64_t kAnchorTableBytes = kAnchorFormat1Layout.Size;
// Compared with what MarkLookupKind() returns, that is, with the parent lookup's GetLookupType().
// The kind decides how new classes are named, whether component counts are raised on reading, and
// which base ApplyToRun accepts.
constexpr uint8_t kKindMarkToBase = 3;
constexpr uint8_t kKindMarkToMark = 4;
constexpr uint8_t kKindMarkToLigature = 6;
// A project of a version below this one stores a list of int32 values after the class lists.
constexpr int32_t kMarkProjectVersionWithoutExtraList = 6;

// A non-zero anchor offset must leave a whole Anchor table inside the table: checked before anything is
// created from the subtable, so that a hostile offset leaves no half-read classes behind.
void CheckAnchorOffset(TOpenTypeFeatureFontStream& aStream, int64_t aBase, uint16_t aOffset,
                       const char16_t* aWhat) {
    // Offset 0 is the NULL offset and passes. With a fixed part of 6 bytes, aBase 100 and a stream
    // of 200 bytes, offset 94 is the last one accepted (194 + 6 = 200) and 95 throws. The size is
    // subtracted on the right so that the whole fixed part has to fit, not just its first byte.
    if (aOffset != 0 && aBase + aOffset > aStream.Size() - kAnchorTableBytes) {
        throw EOTLFTableReaderException(
            Format(u"Invalid GPOS table: %s anchor offset %d lies outside the table", {aWhat, aOffset}));
    }
}

// Takes 32 bits because a default coordinate plus a delta can leave the 16-bit range: 32760 + 20 =
// 32780 is logged and stored as 32767. Casting without the clamp would wrap it to a large negative
// coordinate.
int16_t ClampedAnchorCoord(int32_t aValue) {
    if (aValue < INT16_MIN || aValue > INT16_MAX) {
        LogFontWarningFmt(u"Anchor coordinate %d of a master does not fit 16 bits and is clamped", {aValue});
        return static_cast<int16_t>(std::clamp<int32_t>(aValue, INT16_MIN, INT16_MAX));
    }
    return static_cast<int16_t>(aValue);
}

// The two indices that address one row of deltas in the font's item variation store. ReadAnchor
// holds one for x and one for y, each optional.
struct TAnchorVariationIndex {
    uint16_t Outer = 0;
    uint16_t Inner = 0;
};

// aOffset counts from the start of the Anchor table, not from the subtable. The result is empty
// for a NULL offset, for a table that does not fit the stream and for another delta format;
// ReadAnchor then takes a delta of 0 for that axis. The stream position is left wherever the
// reading ended.
std::optional<TAnchorVariationIndex> ReadAnchorVariationIndex(TStream& aStream, int64_t aAnchorStart,
                                                              uint16_t aOffset) {
    // The bound leaves room for a complete record, so the read below cannot run past the end of
    // the stream.
    if (aOffset == 0 ||
        aAnchorStart + aOffset > aStream.Size() - static_cast<int64_t>(kVariationIndexTableLayout.Size)) {
        return std::nullopt;
    }
    aStream.SetPosition(aAnchorStart + aOffset);
    TVariationIndexTable table;
    kVariationIndexTableLayout.Read(aStream, table);
    // Device tables and VariationIndex tables are reached through the same offset field and have
    // the same size of head; the delta format alone tells them apart. A Device table holds pixel
    // corrections, whose first two fields must not be taken for store indices.
    if (table.deltaFormat != kVariationIndexDeltaFormat) {
        return std::nullopt;
    }
    return TAnchorVariationIndex{table.deltaSetOuterIndex, table.deltaSetInnerIndex};
}

// Walks from the end so that a deletion shifts only entries that have been looked at already.
void RemoveNilClassEntries(TGlyphClassReferenceList& aList) {
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        if (aList.Items(i) == nullptr) {
            aList.Delete(i);
        }
    }
}

// Every glyph of the classes, each once, by ascending glyph index.
void CollectSortedGlyphs(const TGlyphClassReferenceList& aList, TGlyphClass& aGlyphs) {
    // One membership set for the whole list: a subtable of a thousand one-glyph base classes (as a
    // feature file's rules make them) would otherwise rebuild it per class.
    std::unordered_set<const TGlyphContainer*> members(aGlyphs.Glyphs().begin(), aGlyphs.Glyphs().end());
    for (const TGlyphClass* glyphClass : aList) {
        if (glyphClass == nullptr) {
            continue;
        }
        for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
            // insert() reports true only for a glyph not met before. The set starts with the
            // glyphs aGlyphs already holds, so these are not added a second time either.
            if (glyph != nullptr && members.insert(glyph).second) {
                aGlyphs.AddGlyphByID(glyph->GlyphIndex());
            }
        }
    }
    // Coverage tables list glyphs in ascending order, and the base array is written in the order
    // of this class, so the sort keeps record n with covered glyph n.
    aGlyphs.SortByGlyphId();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TGPOSXXXLookupSub

bool TGPOSXXXLookupSub::SameClasses(const TGlyphClassReferenceList& a, const TGlyphClassReferenceList& b) {
    // Compares the class pointers position by position. Two lists with the same classes in another
    // order differ, and so do two distinct class objects that hold the same glyphs.
    if (a.Count() != b.Count()) {
        return false;
    }
    for (int32_t i = 0; i < a.Count(); ++i) {
        if (a.Items(i) != b.Items(i)) {
            return false;
        }
    }
    return true;
}

// Both lists are created here, and the methods below dereference them without a null check. Single
// entries of the lists can still be null until RemoveInvalidItems has run, which is why the loops
// test each class.
TGPOSXXXLookupSub::TGPOSXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
    : TAbstractGPOSLookupSub(aFeatureSet, aParent),
      fBases(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fMarks(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)) {}

TGPOSXXXLookupSub::~TGPOSXXXLookupSub() = default;

// An attachment needs both sides, so one empty list is enough. Classes are counted, not glyphs: a
// list with one class that has no glyphs does not count as empty.
bool TGPOSXXXLookupSub::Empty() const {
    return fBases->Count() == 0 || fMarks->Count() == 0;
}

// The number of base and mark combinations: 20 base glyphs and 5 mark glyphs give 100.
int32_t TGPOSXXXLookupSub::ItemCount() const {
    return fBases->GetTotalGlyphCount() * fMarks->GetTotalGlyphCount();
}

int32_t TGPOSXXXLookupSub::GetMaxContext() const {
    return 1;
}

void TGPOSXXXLookupSub::ReferenceClasses(bool aIncludeSingle) {
    fBases->ReferenceClasses(aIncludeSingle);
    fMarks->ReferenceClasses(aIncludeSingle);
}

// Copies into the existing lists, so pointers to fBases and fMarks stay valid after an assignment.
void TGPOSXXXLookupSub::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TAbstractGPOSLookupSub::AssignQM14(aSource);
    const auto* source = CheckedCast<TGPOSXXXLookupSub>(aSource);
    fBases->AssignQM14(source->fBases.get());
    fMarks->AssignQM14(source->fMarks.get());
}

void TGPOSXXXLookupSub::Clear() {
    TAbstractGPOSLookupSub::Clear();
    fBases->Clear();
    fMarks->Clear();
}

// Reads the inherited part, then bases, then marks, the order in which SaveToProjectStreamQM14
// writes them. Neither list is tagged here, so swapping two calls on one side alone would exchange
// bases and marks.
void TGPOSXXXLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractGPOSLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
    fBases->LoadFromProjectStream(aStream, aVersion);
    fMarks->LoadFromProjectStream(aStream, aVersion);
}

void TGPOSXXXLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractGPOSLookupSub::SaveToProjectStreamQM14(aStream);
    fBases->SaveToProjectStream(aStream);
    fMarks->SaveToProjectStream(aStream);
}

// Unlike the project stream, this one starts directly with the class lists and takes nothing from
// the inherited class. LoadFromUndoStream has to stay its exact mirror.
void TGPOSXXXLookupSub::SaveToUndoStream(TStream& aStream) {
    fBases->SaveToUndoStream(aStream);
    fMarks->SaveToUndoStream(aStream);
}

void TGPOSXXXLookupSub::LoadFromUndoStream(TStream& aStream) {
    fBases->LoadFromUndoStream(aStream);
    fMarks->LoadFromUndoStream(aStream);
}

// Adds a node for each class that holds aGlyph and for each entry that is aGlyphClass itself,
// compared by identity. Either argument may be null and is then not searched for. If both are
// given and one class satisfies both, that class gets two nodes.
void TGPOSXXXLookupSub::BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                                      TGlyphClass* aGlyphClass) {
    if (aOTLFExplorerGroup == nullptr) {
        return;
    }
    // Bases come before marks, so the nodes of the group appear in that order. A glyph found on
    // both sides gets a node from each.
    for (const TGlyphClassReferenceList* list : {fBases.get(), fMarks.get()}) {
        for (TGlyphClass* glyphClass : *list) {
            if (glyphClass == nullptr) {
                continue;
            }
            if (aGlyph != nullptr && glyphClass->HasGlyph(aGlyph)) {
                auto* node = aOTLFExplorerGroup->AddNode<TOTLFExplorerGPOSXXX>();
                node->fGlyphClassFirst = glyphClass;
                node->fGlyphFirst = aGlyph;
            }
            if (aGlyphClass != nullptr && glyphClass == aGlyphClass) {
                aOTLFExplorerGroup->AddNode<TOTLFExplorerGPOSXXX>()->fGlyphClassFirst = glyphClass;
            }
        }
    }
}

// Expects the stream at the first byte of an Anchor table and leaves it at no defined place, so
// callers set the position before each call. The coordinates go to the default master first; in a
// variable font a format 3 anchor then gets one more anchor per master its deltas apply to. aMark
// picks the mark side or the base side; marks are read with component 0.
void TGPOSXXXLookupSub::ReadAnchor(TOpenTypeFeatureFontStream& aStream, TGlyphContainer* aGlyph,
                                   TAnchorClass* aAnchorClass, bool aMark, int32_t aComponentIndex) {
    const int64_t start = aStream.Position();
    // One read for the fixed part (a font has tens of thousands); a truncated table raises naming the
    // field that is missing.
    TAnchorTable table;
    // Formats 1, 2 and 3 all begin with the format and the two coordinates, so the format 1 layout
    // serves to read that part of each.
    ReadTableRecord(aStream, u"Anchor", kAnchorFormat1Layout, table);
    const uint16_t format = table.anchorFormat;
    const int16_t x = table.xCoordinate;
    const int16_t y = table.yCoordinate;
    TGlyphAnchors* anchors = FeatureSet()->Anchors();
    TFontContainer* font = FeatureSet()->FontContainer();
    TFontMasters* masters = font->FontMasters();
    // Stored before the format is examined, so an anchor of format 2 or of an unknown format still
    // keeps its x and y for the default master.
    TOTGPOSAnchor* anchor =
        anchors->ForceAnchor(aGlyph, aAnchorClass, aMark, aComponentIndex, masters->DefaultMaster());
    anchor->fXCoord = x;
    anchor->fYCoord = y;
    if (format == 2) {
        LogFontWarningFmt(u"Known, but only partly supported anchor table (Format 2 - provides an index to a "
                          u"glyph contour point; the AnchorPoint) found!",
                          {});
    } else if (format != 1 && format != 3) {
        LogFontWarningFmt(u"Unknown anchor table (Format %d) found!", {format});
    }
    // From here on there are only deltas to add. A format 3 table cut off after its fixed part
    // ends here without an exception and keeps the default coordinates, whereas a cut inside the
    // fixed part raises above. In a font that is not variable the device offsets are not followed.
    if (format != 3 || !font->IsVariable() ||
        start + static_cast<int64_t>(kAnchorFormat3Layout.Size) > aStream.Size()) {
        return;
    }
    // The format 3 layout starts at anchorFormat again, so the stream goes back to the start of
    // the table and the first three fields are read a second time.
    aStream.SetPosition(start);
    kAnchorFormat3Layout.Read(aStream, table);
    const std::optional<TAnchorVariationIndex> xIndex =
        ReadAnchorVariationIndex(aStream, start, table.xDeviceOffset);
    const std::optional<TAnchorVariationIndex> yIndex =
        ReadAnchorVariationIndex(aStream, start, table.yDeviceOffset);
    TItemVariationStore& store = *font->ItemVariationStore();
    TVarTupleRefs tuples;
    // Both axes feed one list of tuples, because each tuple below sets x and y of its master
    // together, even if only one axis varies there.
    for (const std::optional<TAnchorVariationIndex>& index : {xIndex, yIndex}) {
        if (index.has_value()) {
            store.ApplicableTuples(index->Outer, tuples);
        }
    }
    for (TVarTuple* tuple : tuples) {
        // GetDelta and ForceMaster work on this copy, so the tuple from the list stays as it is.
        TVarTuple location;
        location.Assign(*tuple);
        // An axis without an index keeps its default coordinate. With x = 250, y = 600 and a delta
        // of -30 for y only, this master gets (250, 570).
        const int32_t dx = xIndex.has_value() ? store.GetDelta(location, xIndex->Outer, xIndex->Inner) : 0;
        const int32_t dy = yIndex.has_value() ? store.GetDelta(location, yIndex->Outer, yIndex->Inner) : 0;
        TFontMaster* master = masters->ForceMaster(location, true);
        TOTGPOSAnchor* varAnchor = anchors->ForceAnchor(aGlyph, aAnchorClass, aMark, aComponentIndex, master);
        // The sum is formed in 32 bits and narrowed afterwards; the deltas count from the default
        // coordinates, not from those of another master.
        varAnchor->fXCoord = ClampedAnchorCoord(x + dx);
        varAnchor->fYCoord = ClampedAnchorCoord(y + dy);
    }
}

// Returns null for a glyph id the font does not have. A caller must skip that entry but go on
// counting it, because the records of a subtable are matched to the coverage table by position.
TGlyphContainer* TGPOSXXXLookupSub::CoveredGlyph(uint16_t aGlyphId, const char16_t* aWhat) const {
    TFontContainer* font = FeatureSet()->FontContainer();
    if (!font->ValidGlyphId(aGlyphId)) {
        LogFontWarningFmt(u"%s: glyph %d is not in the font; its record is skipped", {aWhat, aGlyphId});
        return nullptr;
    }
    return font->Items(aGlyphId);
}

// Replaces each occurrence of aClass by the one-glyph classes of its glyphs, at the same place and
// in glyph order: [X, C, Y] with C holding a and b becomes [X, {a}, {b}, Y]. An empty class simply
// disappears. Keeping the place matters, since the first matching base class wins in ApplyToRun.
void TGPOSXXXLookupSub::BreakClassIn(TGlyphClassReferenceList& aList, const TGlyphClass* aClass) {
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    // The new classes go in at i and above, and the walk continues below i, so they are not
    // visited again. A forward walk could meet aClass once more if ForceByGlyph hands back that
    // very class for its one glyph.
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        if (aList.Items(i) != aClass) {
            continue;
        }
        aList.Delete(i);
        int32_t at = i;
        for (TGlyphContainer* glyph : aClass->Glyphs()) {
            aList.Insert(at++, classes->ForceByGlyph(glyph));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TGPOSMarkToXXXLookupSub

TGPOSMarkToXXXLookupSub::TGPOSMarkToXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                 TAbstractFeatureSetLookup* aParent)
    : TGPOSXXXLookupSub(aFeatureSet, aParent),
      fPairs(std::make_unique<TMarkBaseSetAnchorPairList>(aFeatureSet)),
      fBaseIndex(std::make_unique<TGlyphItemIndex>()), fMarkIndex(std::make_unique<TGlyphItemIndex>()) {}

TGPOSMarkToXXXLookupSub::~TGPOSMarkToXXXLookupSub() = default;

std::unique_ptr<TAbstractFeatureSetLookupSub>
TGPOSMarkToXXXLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGPOSMarkToXXXLookupSub>(aFeatureSet, aParent);
}

// A subtable without a parent lookup counts as mark-to-base.
uint8_t TGPOSMarkToXXXLookupSub::MarkLookupKind() const {
    return Parent() != nullptr ? Parent()->GetLookupType() : kKindMarkToBase;
}

// Gives each anchor class once, in the order of its first pair. SaveToFontStream keeps that order
// when it numbers the mark classes, so the order of the pairs decides the class numbers in the
// font.
void TGPOSMarkToXXXLookupSub::CollectAnchorClasses(TAnchorClassList& aAnchorClasses) const {
    for (const TMarkBaseSetAnchorPair* pair : *fPairs) {
        if (pair->AnchorClass() != nullptr && aAnchorClasses.IndexOf(pair->AnchorClass()) < 0) {
            aAnchorClasses.Add(pair->AnchorClass());
        }
    }
}

// aClass is moved away here, so callers must go on with the returned pointer and not with the
// class they built. A name is made only when ForceByClass returns true; any other class keeps the
// name it has.
TGlyphClass* TGPOSMarkToXXXLookupSub::ForceM2XClass(std::unique_ptr<TGlyphClass> aClass, bool aBase) {
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    TGlyphClass* found = nullptr;
    if (classes->ForceByClass(std::move(aClass), found)) {
        // The second argument tells mark-to-base from the rest: mark-to-mark and mark-to-ligature
        // classes are named with the same value, false.
        classes->CreateUniqueM2XClassName(found, MarkLookupKind() == kKindMarkToBase, aBase);
    }
    return found;
}

// The input of this lookup is the mark, not the base, so only the mark classes of the pairs are
// added. The position is ignored, and the result is true even if aClass is null.
bool TGPOSMarkToXXXLookupSub::AddInputGlyphs(int32_t aIndex, TGlyphClass* aClass) {
    (void)aIndex;
    for (const TMarkBaseSetAnchorPair* pair : *fPairs) {
        if (aClass != nullptr && pair->MarkClass() != nullptr) {
            aClass->AddByClass(pair->MarkClass());
        }
    }
    return true;
}

// Strict equality: same kind of lookup, same class objects in the same order and equal pairs at
// equal positions. The same pairs in another order do not match, and a subtable does not match
// itself.
bool TGPOSMarkToXXXLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
    if (aSubTable == this) {
        return false;
    }
    // The cast also lets a mark-to-ligature subtable through, since that type derives from this
    // one; SameLookupKind is the test that separates the kinds. A null argument ends here too.
    const auto* other = dynamic_cast<const TGPOSMarkToXXXLookupSub*>(aSubTable);
    if (other == nullptr || !SameLookupKind(*this, *other) || !SameClasses(*fBases, *other->fBases) ||
        !SameClasses(*fMarks, *other->fMarks) || fPairs->Count() != other->fPairs->Count()) {
        return false;
    }
    for (int32_t i = 0; i < fPairs->Count(); ++i) {
        if (!fPairs->Items(i)->Matches(other->fPairs->Items(i))) {
            return false;
        }
    }
    return true;
}

// Splits aClass into one-glyph classes on both sides. Bases need only the list changed; on the
// mark side the pair has to be split as well. A mark class with acute and grave under anchor class
// T becomes two classes, each with its own pair to T.
void TGPOSMarkToXXXLookupSub::BreakClass(TGlyphClass* aClass) {
    BreakClassIn(*fBases, aClass);
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    for (int32_t i = fMarks->Count() - 1; i >= 0; --i) {
        if (fMarks->Items(i) != aClass) {
            continue;
        }
        TAnchorClass* anchorClass = nullptr;
        // Takes out the pair and hands back its anchor class, which the one-glyph classes need
        // below. Without a pair there is no anchor class to pass on, so the mark class stays
        // whole.
        if (!fPairs->RemoveByMark(aClass, anchorClass)) {
            return;
        }
        fMarks->Delete(i);
        int32_t at = i;
        for (TGlyphContainer* glyph : aClass->Glyphs()) {
            TGlyphClass* single = classes->ForceByGlyph(glyph);
            fMarks->Insert(at++, single);
            // Every mark class needs a pair: ApplyToRun looks marks up through fPairs and not
            // through fMarks, so a class added to fMarks alone would never attach.
            fPairs->ForceAnchor(single, anchorClass);
        }
    }
}

// A class may stand in a list more than once, hence the loops; Remove returns a negative index
// when nothing is left to remove.
void TGPOSMarkToXXXLookupSub::RemoveClass(TGlyphClass* aClass) {
    while (fBases->Remove(aClass) >= 0) {
    }
    // Only receives what RemoveByMark reports; the value is not needed when the class goes away
    // for good.
    TAnchorClass* anchorClass = nullptr;
    while (fMarks->Remove(aClass) >= 0) {
        fPairs->RemoveByMark(aClass, anchorClass);
    }
}

// A mark class is attached through its anchor class, so it leaves fMarks together with the pair.
// The base classes stay, because they are not bound to one anchor class.
void TGPOSMarkToXXXLookupSub::RemoveAnchorClass(TAnchorClass* aClass) {
    for (int32_t i = fPairs->Count() - 1; i >= 0; --i) {
        TMarkBaseSetAnchorPair* pair = fPairs->Items(i);
        if (pair->AnchorClass() == aClass) {
            // Must come before the deletion, since the mark class is read from the pair.
            fMarks->Remove(pair->MarkClass());
            fPairs->Delete(i);
        }
    }
}

// Changes the pairs in place and leaves their order and the mark classes alone. If aNew was
// already in use, several pairs now share it and are not merged.
void TGPOSMarkToXXXLookupSub::ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) {
    for (TMarkBaseSetAnchorPair* pair : *fPairs) {
        if (pair->AnchorClass() == aOld) {
            pair->SetAnchorClass(aNew);
        }
    }
}

void TGPOSMarkToXXXLookupSub::RemoveInvalidItems() {
    TGPOSXXXLookupSub::RemoveInvalidItems();
    RemoveNilClassEntries(*fBases);
    RemoveNilClassEntries(*fMarks);
    for (int32_t i = fPairs->Count() - 1; i >= 0; --i) {
        // Only the mark class is judged here. A pair whose anchor class is null stays, and
        // CollectAnchorClasses passes over it.
        if (fPairs->Items(i)->MarkClass() == nullptr) {
            fPairs->Delete(i);
        }
    }
}

// The pairs hold mark classes of their own besides those in fMarks, so both places have to be
// cleaned.
void TGPOSMarkToXXXLookupSub::DeleteMarkedItems() {
    fBases->DeleteMarkedGlyphs();
    fMarks->DeleteMarkedGlyphs();
    fPairs->DeleteMarkedItems();
}

// Reports each anchor this subtable can use: for every pair, the anchors of all base glyphs for
// its anchor class, and those of the pair's own mark glyphs. The flag is false for the base side
// and true for the mark side. Component 0 is enough here; the ligature subclass overrides this to
// cover all components.
void TGPOSMarkToXXXLookupSub::ReferenceAnchors() {
    TGlyphAnchors* anchors = FeatureSet()->Anchors();
    for (const TMarkBaseSetAnchorPair* pair : *fPairs) {
        for (const TGlyphClass* glyphClass : *fBases) {
            if (glyphClass == nullptr) {
                continue;
            }
            for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
                anchors->ReferenceAnchor(glyph, pair->AnchorClass(), false, 0);
            }
        }
        if (pair->MarkClass() != nullptr) {
            for (const TGlyphContainer* glyph : pair->MarkClass()->Glyphs()) {
                anchors->ReferenceAnchor(glyph, pair->AnchorClass(), true, 0);
            }
        }
    }
}

// Both sides are flagged as used by GPOS, but only the marks get the calculated type of a mark. A
// base can be a plain letter, a ligature or, in mark-to-mark, a mark itself, so its type is left
// alone.
int32_t TGPOSMarkToXXXLookupSub::MarkGlyphFlags() {
    for (TGlyphClass* glyphClass : *fBases) {
        if (glyphClass != nullptr) {
            glyphClass->MarkGlyphFlagsAll(TGlyphContainerFlag::gfOTLFGPOS);
        }
    }
    for (TGlyphClass* glyphClass : *fMarks) {
        if (glyphClass != nullptr) {
            glyphClass->SetOTTypeCalc(TGlyphOpenTypeType::gotMark, 0);
            glyphClass->MarkGlyphFlagsAll(TGlyphContainerFlag::gfOTLFGPOS);
        }
    }
    return 0;
}

void TGPOSMarkToXXXLookupSub::AutoClass() {
    // Bases: the one-glyph classes become one automatic class, in their order.
    std::vector<TGlyphContainer*> baseGlyphs;
    // Walking backwards keeps the indices valid while entries are deleted, and inserting at the
    // front restores the order: {a}, {b}, {c} are met as c, b, a and collected as a, b, c.
    for (int32_t i = fBases->Count() - 1; i >= 0; --i) {
        TGlyphClass* glyphClass = fBases->Items(i);
        if (glyphClass != nullptr && glyphClass->GlyphCount() == 1) {
            InsertIntoVector(baseGlyphs, 0, glyphClass->Glyphs().Items(0));
            fBases->Delete(i);
        }
    }
    if (!baseGlyphs.empty()) {
        auto autoClass = std::make_unique<TGlyphClass>(FeatureSet(), TGlyphClassSource::gcsAuto);
        for (TGlyphContainer* glyph : baseGlyphs) {
            autoClass->AddGlyphByID(glyph->GlyphIndex());
        }
        // The joined class goes to the end of the list, after the classes of several glyphs that
        // stayed. As the first matching base class wins, a glyph that also stands in one of those
        // is now found there first.
        fBases->Add(ForceM2XClass(std::move(autoClass), true));
    }
    // Marks: the one-glyph classes of each anchor class become one automatic class with that anchor class.
    std::vector<std::pair<TAnchorClass*, std::vector<TGlyphContainer*>>> groups;
    // With marks m1 under T, m2 under B and m3 under T, the result is one class {m1, m3} paired
    // with T and one class {m2} paired with B.
    for (int32_t i = fMarks->Count() - 1; i >= 0; --i) {
        TGlyphClass* glyphClass = fMarks->Items(i);
        if (glyphClass == nullptr || glyphClass->GlyphCount() != 1) {
            continue;
        }
        TAnchorClass* anchorClass = nullptr;
        // A one-glyph class without a pair stays in fMarks as it is, as there is no anchor class
        // to group it under. The old pair is removed here, so that the glyph is not left with a
        // pair of its own beside that of the new class.
        if (!fPairs->RemoveByMark(glyphClass, anchorClass)) {
            continue;
        }
        // Drops the entry from the list; the class itself is still read a few steps below.
        fMarks->Delete(i);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [anchorClass](const auto& aGroup) { return aGroup.first == anchorClass; });
        // A new group is appended, so the iterator has to be set again: emplace_back may move the
        // vector's storage.
        if (group == groups.end()) {
            groups.emplace_back(anchorClass, std::vector<TGlyphContainer*>());
            group = groups.end() - 1;
        }
        InsertIntoVector(group->second, 0, glyphClass->Glyphs().Items(0));
    }
    for (auto& [anchorClass, glyphs] : groups) {
        auto autoClass = std::make_unique<TGlyphClass>(FeatureSet(), TGlyphClassSource::gcsAuto);
        for (TGlyphContainer* glyph : glyphs) {
            autoClass->AddGlyphByID(glyph->GlyphIndex());
        }
        TGlyphClass* markClass = ForceM2XClass(std::move(autoClass), false);
        // The pair and the list entry are made together, as in LoadFromFontStream and BreakClass,
        // so that the two stay in step.
        fPairs->ForceAnchor(markClass, anchorClass);
        fMarks->Add(markClass);
    }
}

void TGPOSMarkToXXXLookupSub::Clear() {
    TGPOSXXXLookupSub::Clear();
    fPairs->Clear();
}

void TGPOSMarkToXXXLookupSub::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TGPOSXXXLookupSub::AssignQM14(aSource);
    fPairs->AssignQM14(*CheckedCast<TGPOSMarkToXXXLookupSub>(aSource)->fPairs);
}

void TGPOSMarkToXXXLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TGPOSXXXLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
    // Older projects have a count and that many int32 values between the class lists and the
    // pairs. They are not used, but must be skipped: a count of 3 moves the stream on by 12 bytes,
    // and without this the pairs would be read from the middle of that list.
    if (aVersion < kMarkProjectVersionWithoutExtraList) {
        const int32_t count = ReadProjectCount(aStream, 4, u"mark attachment values");
        aStream.Seek(static_cast<int64_t>(count) * 4, TSeekOrigin::soCurrent);
    }
    fPairs->LoadFromProjectStream(aStream, aVersion);
}

// The pairs follow the class lists directly, with nothing in between, which is the form the loader
// expects from version 6 on.
void TGPOSMarkToXXXLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
    TGPOSXXXLookupSub::SaveToProjectStreamQM14(aStream);
    fPairs->SaveToProjectStream(aStream);
}

// Class lists first, then pairs; LoadFromUndoStream reads them in this order.
void TGPOSMarkToXXXLookupSub::SaveToUndoStream(TStream& aStream) {
    TGPOSXXXLookupSub::SaveToUndoStream(aStream);
    fPairs->SaveToUndoStream(aStream);
}

void TGPOSMarkToXXXLookupSub::LoadFromUndoStream(TStream& aStream) {
    TGPOSXXXLookupSub::LoadFromUndoStream(aStream);
    fPairs->LoadFromUndoStream(aStream);
}

// Reading.

void TGPOSMarkToXXXLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    // All offsets in the head count from this position. The head is the same for mark-to-base,
    // mark-to-mark and mark-to-ligature; the difference lies behind baseArrayOffset, which the
    // virtual ReadBaseArray takes care of.
    const int64_t start = aStream.Position();
    TSubtableFormat posFormat;
    ReadTableRecord(aStream, u"MarkBasePos", kPosFormatLayout, posFormat);
    // The format is read alone first, so that another format is reported as such before its bytes
    // are taken for a format 1 head.
    if (posFormat.format != 1) {
        RaiseError(u"Unsupported Mark To Base format %d", {posFormat.format});
    }
    // The head layout includes the format field, so the reading starts over.
    aStream.SetPosition(start);
    TMarkAttachPosFormat1 head;
    ReadTableRecord(aStream, u"MarkBasePos", kMarkBasePosFormat1Layout, head);
    TOpenTypeCoverageTable markCoverage(FeatureSet());
    aStream.SeekOffset(start, head.markCoverageOffset, u"markCoverageOffset");
    markCoverage.LoadFromStream(aStream);
    TOpenTypeCoverageTable baseCoverage(FeatureSet());
    aStream.SeekOffset(start, head.baseCoverageOffset, u"baseCoverageOffset");
    baseCoverage.LoadFromStream(aStream);

    // Every count and offset is checked before the first anchor class or glyph class is made.
    aStream.SeekOffset(start, head.markArrayOffset, u"markArrayOffset");
    const int64_t markArrayStart = aStream.Position();
    TSubtableArrayHead markArray;
    ReadTableRecord(aStream, u"MarkArray", kMarkArrayHeadLayout, markArray);
    const uint16_t markCount = markArray.count;
    // Record n belongs to covered glyph n. With unequal counts this pairing would be meaningless,
    // and the loops below index the records by coverage position.
    if (markCount != markCoverage.Count()) {
        RaiseError(u"Invalid GPOS table: MarkCount does not match CoverageCount");
    }
    // Checks the whole array at once, so the loop can read its records without a test for each. At
    // 4 bytes a record, 300 marks need 1200 bytes. The product is formed in 64 bits.
    CheckTableBytes(aStream, int64_t{markCount} * kMarkRecordLayout.Size, u"MarkArray", u"markRecords");
    std::vector<std::pair<uint16_t, uint16_t>> markRecords;
    for (int32_t i = 0; i < markCount; ++i) {
        TMarkRecordFields record;
        kMarkRecordLayout.Read(aStream, record);
        const uint16_t markClass = record.markClass;
        const uint16_t anchorOffset = record.markAnchorOffset;
        // The class number later indexes markGroups and anchorClasses, which both have
        // markClassCount entries, so the highest valid number is markClassCount - 1.
        if (markClass >= head.markClassCount) {
            RaiseError(u"Invalid GPOS table: markClass %d of MarkRecord %d is not below markClassCount %d",
                       {markClass, i, head.markClassCount});
        }
        CheckAnchorOffset(aStream, markArrayStart, anchorOffset, u"mark");
        markRecords.emplace_back(markClass, anchorOffset);
    }
    aStream.SeekOffset(start, head.baseArrayOffset, u"baseArrayOffset");
    // The records keep raw offsets only. The anchors are read further down, once the anchor
    // classes exist.
    const std::vector<TBaseRecord> baseRecords = ReadBaseArray(aStream, baseCoverage, head.markClassCount);

    // One new anchor class per mark class, even for a class no mark uses, so that index c means
    // the same here as in the mark records and in the columns of the base records.
    std::vector<TAnchorClass*> anchorClasses;
    for (int32_t c = 0; c < head.markClassCount; ++c) {
        anchorClasses.push_back(FeatureSet()->AnchorClasses()->CreateUniqueClass());
    }
    std::vector<std::vector<TGlyphContainer*>> markGroups(head.markClassCount);
    for (int32_t i = 0; i < markCount; ++i) {
        // An unknown glyph is skipped, but i still counts it, so the following marks keep their
        // own records.
        TGlyphContainer* glyph = CoveredGlyph(markCoverage.Items(i), u"Mark attachment");
        if (glyph == nullptr) {
            continue;
        }
        const auto [markClass, anchorOffset] = markRecords[static_cast<size_t>(i)];
        markGroups[markClass].push_back(glyph);
        // A mark with a NULL offset still joins its class but gets no anchor. SaveToFontStream
        // leaves such a mark out unless it has been given one since.
        if (anchorOffset != 0) {
            aStream.SetPosition(markArrayStart + anchorOffset);
            ReadAnchor(aStream, glyph, anchorClasses[markClass], true, 0);
        }
    }
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    for (int32_t c = 0; c < head.markClassCount; ++c) {
        const std::vector<TGlyphContainer*>& group = markGroups[static_cast<size_t>(c)];
        // A single mark uses the shared one-glyph class instead of a new named one. For a class
        // without marks the inner loop does nothing, so neither a list entry nor a pair is made.
        if (group.size() < 2) {
            for (TGlyphContainer* glyph : group) {
                TGlyphClass* single = classes->ForceByGlyph(glyph);
                fMarks->Add(single);
                fPairs->ForceAnchor(single, anchorClasses[static_cast<size_t>(c)]);
            }
            continue;
        }
        auto markClass = std::make_unique<TGlyphClass>(FeatureSet(), TGlyphClassSource::gcsFont);
        for (TGlyphContainer* glyph : group) {
            markClass->AddGlyphByID(glyph->GlyphIndex());
        }
        // ForceM2XClass may return another class than the one built here, so both the list and the
        // pair take its result.
        TGlyphClass* found = ForceM2XClass(std::move(markClass), false);
        fMarks->Add(found);
        fPairs->ForceAnchor(found, anchorClasses[static_cast<size_t>(c)]);
    }

    // Keeps each usable glyph together with its record, since positions no longer agree with the
    // coverage table once an unknown glyph has been left out. The pointers stay valid because
    // baseRecords is const and outlives this vector.
    std::vector<std::pair<TGlyphContainer*, const TBaseRecord*>> bases;
    for (int32_t i = 0; i < baseCoverage.Count(); ++i) {
        if (TGlyphContainer* glyph = CoveredGlyph(baseCoverage.Items(i), u"Mark attachment")) {
            bases.emplace_back(glyph, &baseRecords[static_cast<size_t>(i)]);
        }
    }
    if (bases.size() < 2) {
        for (const auto& base : bases) {
            fBases->Add(classes->ForceByGlyph(base.first));
        }
    } else {
        // All bases go into one class, whichever anchors they have; what a single glyph lacks
        // shows only in its own anchors.
        auto baseClass = std::make_unique<TGlyphClass>(FeatureSet(), TGlyphClassSource::gcsFont);
        for (const auto& base : bases) {
            baseClass->AddGlyphByID(base.first->GlyphIndex());
        }
        fBases->Add(ForceM2XClass(std::move(baseClass), true));
    }
    for (const auto& [glyph, record] : bases) {
        // A ligature's component count is only ever raised: other subtables may know more components.
        if (MarkLookupKind() == kKindMarkToLigature && glyph->LigaCompCount() < record->ComponentCount) {
            // With 2 components known, a record of 3 raises the count to 3 and a record of 1
            // leaves it at 2.
            glyph->SetLigaCompCount(record->ComponentCount);
        }
        for (int32_t k = 0; k < record->ComponentCount; ++k) {
            for (int32_t c = 0; c < head.markClassCount; ++c) {
                // Offsets is a table stored row by row, one row per component and one column per
                // mark class: with 4 classes, component 1 and class 2 are at 1 * 4 + 2 = 6. A
                // record from a BaseArray has a single row.
                const uint16_t offset = record->Offsets[static_cast<size_t>(k * head.markClassCount + c)];
                if (offset != 0) {
                    // Start is what the anchor offsets of this record count from: the BaseArray
                    // for a base, the glyph's own LigatureAttach table for a ligature.
                    // ReadBaseArray fills it in accordingly.
                    aStream.SetPosition(record->Start + offset);
                    ReadAnchor(aStream, glyph, anchorClasses[static_cast<size_t>(c)], false, k);
                }
            }
        }
    }
}

std::vector<TGPOSMarkToXXXLookupSub::TBaseRecord>
TGPOSMarkToXXXLookupSub::ReadBaseArray(TOpenTypeFeatureFontStream& aStream,
                                       const TOpenTypeCoverageTable& aCoverage, uint16_t aMarkClassCount) {
    // Expects the stream at the BaseArray. The result has one record per coverage entry, in
    // coverage order, which LoadFromFontStream relies on when it indexes the records.
    const int64_t start = aStream.Position();
    TSubtableArrayHead baseArray;
    ReadTableRecord(aStream, u"BaseArray", kBaseArrayHeadLayout, baseArray);
    const uint16_t baseCount = baseArray.count;
    if (baseCount != aCoverage.Count()) {
        RaiseError(u"Invalid GPOS table: BaseCount does not match CoverageCount");
    }
    // The array is a full matrix, NULL offsets included: 40 bases and 3 mark classes take 40 * 3 *
    // 2 = 240 bytes.
    CheckTableBytes(aStream, int64_t{baseCount} * aMarkClassCount * 2, u"BaseArray", u"baseRecords");
    std::vector<TBaseRecord> records(baseCount);
    for (TBaseRecord& record : records) {
        // All bases share one start, since their offsets count from the BaseArray. A base is
        // handled as a ligature of one component, so the caller needs no second path.
        record.Start = start;
        record.ComponentCount = 1;
        record.Offsets.reserve(aMarkClassCount);
        for (int32_t c = 0; c < aMarkClassCount; ++c) {
            const uint16_t offset = ReadBigEndian<uint16_t>(aStream, u"baseRecords");
            // Looks at the stream's size only and does not move it, so the offsets can be read and
            // checked in one pass.
            CheckAnchorOffset(aStream, start, offset, u"base");
            record.Offsets.push_back(offset);
        }
    }
    return records;
}

// Writing.

void TGPOSMarkToXXXLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    // Coverage tables, the mark array and anchors are all stored through the optimizer, which also
    // yields their offsets, so nothing can be written without one.
    if (aOptimizer == nullptr) {
        RaiseError(u"A mark attachment subtable is written through a table optimizer");
    }
    TAnchorClassList anchorClasses(false);
    CollectAnchorClasses(anchorClasses);
    // A MarkRecord can hold neither a NULL anchor nor "no class": such marks stay out of the subtable.
    TGlyphClass marks(FeatureSet(), TGlyphClassSource::gcsAuto);
    for (const TGlyphClass* glyphClass : *fMarks) {
        if (glyphClass == nullptr) {
            continue;
        }
        for (TGlyphContainer* glyph : glyphClass->Glyphs()) {
            // A glyph may stand in several mark classes and must get one record only. The warning
            // is held back for a glyph that is already among the marks to be written.
            if (TTableOptimizer::IsStorableMark(fPairs.get(), glyph, &anchorClasses)) {
                marks.AddUniqueByGlyph(glyph);
            } else if (!marks.HasGlyph(glyph)) {
                LogFontWarningFmt(u"Mark attachment: mark glyph %s has no anchor class or no mark anchor and "
                                  u"is left out of the subtable",
                                  {glyph->fName});
            }
        }
    }
    // Has to come before the coverage table and the mark array are made from this class, as both
    // must list the marks in the same ascending order.
    marks.SortByGlyphId();
    // A class none of the written marks belongs to would only be a column of the base records that
    // nothing reads, and a reader drops it: only the classes of written marks are counted.
    TAnchorClassList writtenClasses(false);
    // Keeps the order of the pairs and closes the gaps: if T, M and B are in use and no written
    // mark has M, T becomes class 0 and B class 1. The break adds a class once, however many marks
    // it has.
    for (TAnchorClass* anchorClass : anchorClasses) {
        for (const TGlyphContainer* glyph : marks.Glyphs()) {
            if (fPairs->AnchorClassByGlyph(glyph) == anchorClass) {
                writtenClasses.Add(anchorClass);
                break;
            }
        }
    }
    TGlyphClass bases(FeatureSet(), TGlyphClassSource::gcsAuto);
    CollectSortedGlyphs(*fBases, bases);
    // Both numbers are cast to 16 bits when written; a larger one would be cut off without notice
    // and no longer agree with the data that follows.
    if (bases.GlyphCount() > 0xFFFF || writtenClasses.Count() > 0xFFFF) {
        RaiseError(u"A mark attachment subtable has more bases or mark classes than a subtable can hold");
    }
    // Built from the sorted glyph classes, so coverage index n is row n of the matching array.
    TOpenTypeCoverageTable markCoverage(FeatureSet());
    marks.BuildCoverageTable(markCoverage);
    TOpenTypeCoverageTable baseCoverage(FeatureSet());
    bases.BuildCoverageTable(baseCoverage);

    // The base array follows the head right away.
    const int64_t start = aStream.Position();
    // The head is filled in completely before it is written in one go; each store call is told
    // where its offset field will stand, and returns the value for it.
    TMarkAttachPosFormat1 head;
    head.posFormat = 1;
    head.markCoverageOffset = aOptimizer->OptStoreCoverageField(aStream, start, kMarkBasePosFormat1Layout,
                                                                u"markCoverageOffset", &markCoverage);
    head.baseCoverageOffset = aOptimizer->OptStoreCoverageField(aStream, start, kMarkBasePosFormat1Layout,
                                                                u"baseCoverageOffset", &baseCoverage);
    head.markClassCount = static_cast<uint16_t>(writtenClasses.Count());
    // Gets the classes in their final order, because the index in writtenClasses is the class
    // number a mark record carries. It must be the same list WriteBaseArray takes its columns
    // from.
    head.markArrayOffset = static_cast<uint16_t>(
        aOptimizer->OptStoreMarkArray(aStream, start + kMarkBasePosFormat1Layout.OffsetOf(u"markArrayOffset"),
                                      TOffsetFormat::ofuint16, fPairs.get(), &marks, &writtenClasses));
    // Six 16-bit fields make the head 12 bytes long, so the base array starts at offset 12. This
    // holds only as long as nothing is written between the head and WriteBaseArray.
    head.baseArrayOffset = static_cast<uint16_t>(kMarkBasePosFormat1Layout.Size);
    kMarkBasePosFormat1Layout.Write(aStream, head);
    // Anchor offsets in the base array count from that array and not from the subtable, so the
    // optimizer's origin is moved to the current position while the array is written. It is put
    // back afterwards for whatever the caller stores next.
    const int32_t subOffset = aOptimizer->SubOffset();
    aOptimizer->SetSubOffset(static_cast<int32_t>(aStream.Position()));
    // A virtual call: a ligature subtable writes its LigatureArray at this place, behind the same
    // head.
    WriteBaseArray(aStream, bases, writtenClasses, aOptimizer);
    aOptimizer->SetSubOffset(subOffset);
}

void TGPOSMarkToXXXLookupSub::WriteBaseArray(TStream& aStream, const TGlyphClass& aBaseGlyphs,
                                             const TAnchorClassList& aAnchorClasses,
                                             TTableOptimizer* aOptimizer) {
    // The count is followed by one row per base with one offset per anchor class: 2 bases and 3
    // classes give 6 offsets. The rows must follow the base coverage and the columns the class
    // numbers of the mark array, as a reader finds an offset by position alone.
    kBaseArrayHeadLayout.Write(aStream, TSubtableArrayHead{static_cast<uint16_t>(aBaseGlyphs.GlyphCount())});
    for (TGlyphContainer* glyph : aBaseGlyphs.Glyphs()) {
        for (TAnchorClass* anchorClass : aAnchorClasses) {
            // A base without the anchor gets a NULL offset: an anchor at (0, 0) would move the marks in
            // every shaper while the preview leaves them in place.
            WriteUInt16BE(aStream, static_cast<uint16_t>(aOptimizer->OptStoreAnchorEx(
                                       aStream, aStream.Position(), TOffsetFormat::ofuint16, glyph,
                                       anchorClass, false, 0, true)));
        }
    }
}

// Application.

const TOTGPOSAnchor* TGPOSMarkToXXXLookupSub::BaseAnchorFor(const TScriptSegment& aScriptSegment,
                                                            int32_t aBaseIndex, int32_t aMarkIndex,
                                                            const TOTGPOSAnchorList& aBaseAnchors,
                                                            int32_t& aComponentIndex) const {
    (void)aScriptSegment;
    (void)aBaseIndex;
    (void)aMarkIndex;
    // A base, or the mark below in mark-to-mark, has just one set of anchors, so the positions in
    // the run do not matter. The ligature subclass overrides this to choose a component.
    aComponentIndex = 0;
    return aBaseAnchors.FindAnchor(0);
}

// Tries to attach the mark at aIndex to a glyph before it and returns true once an attachment has
// been stored. The tests go from cheap to costly: position, mark index, ignored glyphs, search for
// the base, and last the class of the base.
bool TGPOSMarkToXXXLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex,
                                         int32_t aAlternateIndex) {
    (void)aAlternateIndex;
    // The glyph at index 0 has nothing before it to attach to.
    if (aScriptSegment->AtBreakPoint() || aIndex <= 0 || !aScriptSegment->ValidIndex(aIndex)) {
        return false;
    }
    const TAbstractFeatureSetLookup* lookup = Parent();
    // Without a parent lookup no glyph is filtered: flags are 0 and there is no filter class.
    const uint16_t flags = lookup != nullptr ? lookup->Flags() : 0;
    const TGlyphClass* filterClass = lookup != nullptr ? lookup->FilterClass() : nullptr;
    // Only the pairs whose mark class holds the glyph can match: most glyphs are in none, and that is
    // the cheapest test, before the walk back to the base.
    UpdateMarkIndex();
    const TGlyphPositioning* markRecord = aScriptSegment->Items(aIndex);
    TGlyphContainer* markGlyph = markRecord->fGlyph;
    // A view into fMarkIndex that holds positions in fPairs. It is used until the end of this
    // method, so the mark index must not be updated again in between; the update of fBaseIndex
    // does not touch it.
    const std::span<const int32_t> markPairs = fMarkIndex->Candidates(markGlyph);
    if (markPairs.empty() || aScriptSegment->IgnoreGlyph(aIndex, flags, filterClass)) {
        return false;
    }
    const uint8_t kind = MarkLookupKind();
    // Steps back over the glyphs the lookup ignores. The kind is passed along because mark-to-mark
    // looks for another mark where the other kinds look for a base or ligature. A negative result
    // means there is none.
    const int32_t baseIndex = aScriptSegment->GetPrecedingBaseGlyph(aIndex, flags, filterClass, kind);
    if (baseIndex < 0) {
        return false;
    }
    const TGlyphPositioning* baseRecord = aScriptSegment->Items(baseIndex);
    if (kind == kKindMarkToMark) {
        const int32_t baseL = baseRecord->LigatureIndex();
        const int32_t baseC = baseRecord->ComponentIndex();
        const int32_t markL = markRecord->LigatureIndex();
        const int32_t markC = markRecord->ComponentIndex();
        // Two marks stack only if they belong to the same component. On one ligature, components 1
        // and 1 pass, while 1 and 2 fail. With different ligature indices, component 0 is required
        // on both and at least one index above 0: indices 3 and 0 pass at component 0, 3 and 4 at
        // component 1 fail.
        if (!((baseL == markL || (baseL > 0 && markC == 0) || (markL > 0 && markC == 0)) && baseC == markC)) {
            return false;
        }
    }
    TGlyphContainer* baseGlyph = baseRecord->fGlyph;
    TGlyphAnchors* anchors = FeatureSet()->Anchors();
    // Null when the run is not tied to a layer; MakeInstance gets it as it is.
    TBaseLayer* layer =
        aScriptSegment->LayerInstance() != nullptr ? aScriptSegment->LayerInstance()->Layer() : nullptr;
    // Only the base classes holding the base glyph can match, in list order, with the mark's pairs: the
    // first base class with a matching pair wins, as in a walk over all.
    fBaseIndex->Update(fBases->Count(), [this](int32_t i) { return fBases->begin()[i]; });
    for (const int32_t b : fBaseIndex->Candidates(baseGlyph)) {
        const TGlyphClass* baseClass = fBases->Items(b);
        // The body returns in its first round, so the first base class with the glyph and the
        // first pair of the mark decide, and later ones are not tried. The order of fBases and
        // fPairs therefore matters.
        for (const int32_t m : markPairs) {
            const TMarkBaseSetAnchorPair* pair = fPairs->Items(m);
            std::optional<TVarAnchorLayerInstance> baseAnchors;
            std::optional<TVarAnchorLayerInstance> markAnchors;
            anchors->MakeInstance(baseAnchors, baseGlyph, pair->AnchorClass(), false, layer);
            anchors->MakeInstance(markAnchors, markGlyph, pair->AnchorClass(), true, layer);
            int32_t component = 0;
            const TOTGPOSAnchor* first = nullptr;
            // first and second can both remain null when a glyph has no anchors for this class.
            // StoreMark is called all the same, and the lookup counts as applied.
            if (baseAnchors->Anchors() != nullptr) {
                first = BaseAnchorFor(*aScriptSegment, baseIndex, aIndex, *baseAnchors->Anchors(), component);
            }
            // The mark side is looked up at component 0, also for ligatures, which is where
            // ReadAnchor puts mark anchors.
            const TOTGPOSAnchor* second =
                markAnchors->Anchors() != nullptr ? markAnchors->Anchors()->FindAnchor(0) : nullptr;
            aScriptSegment->StoreMark(baseIndex, aIndex, baseClass, pair, baseGlyph, markGlyph, component,
                                      first, second, false, false);
            return true;
        }
    }
    return false;
}

// Uses the same index as ApplyToRun, so a glyph rejected here could not have been attached there
// either. A true result promises nothing, since the base is not looked at.
bool TGPOSMarkToXXXLookupSub::MayApplyToGlyph(const TScriptSegment&, const TGlyphContainer* aGlyph) {
    UpdateMarkIndex();
    return !fMarkIndex->Candidates(aGlyph).empty();
}

// Adds the mark glyphs only, as no other glyph can start this lookup. The index is updated first
// so that the digest covers the current pairs.
bool TGPOSMarkToXXXLookupSub::AddToGlyphDigest(const TScriptSegment&, TGlyphDigest& aDigest) {
    UpdateMarkIndex();
    aDigest.Add(fMarkIndex->Digest());
    return true;
}

void TGPOSMarkToXXXLookupSub::UpdateMarkIndex() {
    // Indexes the mark classes of the pairs, so the candidates are positions in fPairs and not in
    // fMarks. Each reader of the index calls this first, so changes to the pairs are picked up
    // without a notice from the methods that make them.
    fMarkIndex->Update(fPairs->Count(), [this](int32_t i) { return fPairs->begin()[i]->MarkClass(); });
}

// ---------------------------------------------------------------------------------------------------
// TGPOSMarkToLigatureLookupSub

TGPOSMarkToLigatureLookupSub::TGPOSMarkToLigatureLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                           TAbstractFeatureSetLookup* aParent)
    : TGPOSMarkToXXXLookupSub(aFeatureSet, aParent) {}

std::unique_ptr<TAbstractFeatureSetLookupSub>
TGPOSMarkToLigatureLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGPOSMarkToLigatureLookupSub>(aFeatureSet, aParent);
}

// Differs from the inherited version in the bases alone: a ligature has anchors for each
// component, so one with 3 components in use references 0, 1 and 2 per pair. Marks still have
// component 0 only.
void TGPOSMarkToLigatureLookupSub::ReferenceAnchors() {
    TGlyphAnchors* anchors = FeatureSet()->Anchors();
    for (const TMarkBaseSetAnchorPair* pair : *fPairs) {
        for (const TGlyphClass* glyphClass : *fBases) {
            if (glyphClass == nullptr) {
                continue;
            }
            for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
                for (int32_t k = 0; k < glyph->LigaCompCountUsed(); ++k) {
                    anchors->ReferenceAnchor(glyph, pair->AnchorClass(), false, k);
                }
            }
        }
        if (pair->MarkClass() != nullptr) {
            for (const TGlyphContainer* glyph : pair->MarkClass()->Glyphs()) {
                anchors->ReferenceAnchor(glyph, pair->AnchorClass(), true, 0);
            }
        }
    }
}

std::vector<TGPOSMarkToXXXLookupSub::TBaseRecord> TGPOSMarkToLigatureLookupSub::ReadBaseArray(
    TOpenTypeFeatureFontStream& aStream, const TOpenTypeCoverageTable& aCoverage, uint16_t aMarkClassCount) {
    // Goes one level deeper than a BaseArray: the LigatureArray holds one offset per ligature,
    // each leading to a LigatureAttach table with a row of anchor offsets per component. The
    // result has the same shape, so LoadFromFontStream handles both alike.
    const int64_t start = aStream.Position();
    TSubtableArrayHead ligatureArray;
    ReadTableRecord(aStream, u"LigatureArray", kLigatureArrayHeadLayout, ligatureArray);
    const uint16_t ligatureCount = ligatureArray.count;
    if (ligatureCount != aCoverage.Count()) {
        RaiseError(u"Invalid GPOS table: LigatureCount does not match CoverageCount");
    }
    CheckTableBytes(aStream, int64_t{ligatureCount} * 2, u"LigatureArray", u"ligatureAttachOffsets");
    // All offsets are read before the first is followed, because the loop below moves the stream
    // to each LigatureAttach table in turn.
    std::vector<uint16_t> attachOffsets;
    for (int32_t i = 0; i < ligatureCount; ++i) {
        attachOffsets.push_back(ReadBigEndian<uint16_t>(aStream, u"ligatureAttachOffsets"));
    }
    std::vector<TBaseRecord> records(ligatureCount);
    for (int32_t i = 0; i < ligatureCount; ++i) {
        TBaseRecord& record = records[static_cast<size_t>(i)];
        // This offset counts from the LigatureArray, while the anchor offsets inside the table
        // count from the table itself; hence Start is taken anew for each ligature.
        aStream.SeekOffset(start, attachOffsets[static_cast<size_t>(i)], u"ligatureAttachOffset");
        record.Start = aStream.Position();
        TSubtableArrayHead ligatureAttach;
        ReadTableRecord(aStream, u"LigatureAttach", kLigatureAttachHeadLayout, ligatureAttach);
        // The count may differ from ligature to ligature. With 0 there are no offsets to read, and
        // the glyph becomes a base without anchors from this subtable.
        record.ComponentCount = ligatureAttach.count;
        // With 3 components and 2 mark classes, 3 * 2 * 2 = 12 bytes must follow the head. Checked
        // before the memory is reserved.
        CheckTableBytes(aStream, int64_t{record.ComponentCount} * aMarkClassCount * 2, u"LigatureAttach",
                        u"componentRecords");
        record.Offsets.reserve(static_cast<size_t>(record.ComponentCount) * aMarkClassCount);
        // One flat loop over components and classes, the class running fastest, which is the order
        // LoadFromFontStream assumes when it computes k * markClassCount + c.
        for (int32_t k = 0; k < record.ComponentCount * aMarkClassCount; ++k) {
            const uint16_t offset = ReadBigEndian<uint16_t>(aStream, u"componentRecords");
            CheckAnchorOffset(aStream, record.Start, offset, u"ligature");
            record.Offsets.push_back(offset);
        }
    }
    return records;
}

void TGPOSMarkToLigatureLookupSub::WriteBaseArray(TStream& aStream, const TGlyphClass& aBaseGlyphs,
                                                  const TAnchorClassList& aAnchorClasses,
                                                  TTableOptimizer* aOptimizer) {
    kLigatureArrayHeadLayout.Write(aStream,
                                   TSubtableArrayHead{static_cast<uint16_t>(aBaseGlyphs.GlyphCount())});
    // Only the offsets stand in this array; the optimizer stores each glyph's LigatureAttach table
    // and returns where it is. Ligatures follow the order of the base coverage, and the anchor
    // classes give the columns in each table.
    for (TGlyphContainer* glyph : aBaseGlyphs.Glyphs()) {
        WriteUInt16BE(aStream,
                      static_cast<uint16_t>(aOptimizer->OptStoreLigatureAttach(
                          aStream, aStream.Position(), TOffsetFormat::ofuint16, glyph, &aAnchorClasses)));
    }
}

const TOTGPOSAnchor* TGPOSMarkToLigatureLookupSub::BaseAnchorFor(const TScriptSegment& aScriptSegment,
                                                                 int32_t aBaseIndex, int32_t aMarkIndex,
                                                                 const TOTGPOSAnchorList& aBaseAnchors,
                                                                 int32_t& aComponentIndex) const {
    // The component count below is at least 1, so the last component always has a valid index,
    // even for a glyph with neither components nor anchors.
    const TGlyphPositioning* ligature = aScriptSegment.Items(aBaseIndex);
    const TGlyphPositioning* mark = aScriptSegment.Items(aMarkIndex);
    // As written, a LigatureAttach has the glyph's components in use, or more where anchors stand on
    // further components.
    const int32_t componentCount =
        std::max({ligature->fGlyph->LigaCompCountUsed(), aBaseAnchors.Count(), int32_t{1}});
    // Index 0 is excluded, as otherwise two glyphs that belong to no ligature would compare equal.
    // With 3 components, a mark of this ligature at component 1 gets 1, one at component 5 is held
    // to 2, and a mark that is unrelated or trails the ligature gets 2.
    const bool followsLigature =
        ligature->LigatureIndex() > 0 && mark->LigatureIndex() == ligature->LigatureIndex();
    // A mark between the components attaches to the one before it; one that only follows the ligature,
    // to its last component.
    aComponentIndex = followsLigature && !mark->TrailsLigature()
                          ? std::min(mark->ComponentIndex(), componentCount - 1)
                          : componentCount - 1;
    // The chosen component also goes back to ApplyToRun, which passes it to StoreMark together
    // with the anchor.
    return aBaseAnchors.FindAnchor(aComponentIndex);
}

} // namespace qm
