// The subtable base of the single, multiple, alternate and ligature substitutions.

#include "fontcontainer/font_container.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_index.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_explorer.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

namespace qm {

namespace {

// The estimated bytes of one item in a binary subtable, and the total a subtable may reach before its
// remaining items move to a new one (below the 16-bit offset range, leaving room for the coverage).
constexpr int64_t kSplitSubTableBytes = 65000;
// The binary formats count glyphs in 16 bits.
constexpr int64_t kMaxExpandedItems = 65535;

// The const_cast is there because Contains takes a mutable pointer; neither list nor class is
// changed. The test is for the class as a reference in a position, not for its glyphs, which
// BuildExplorer looks up through ContainsGlyph instead.
bool RefersToClass(const TGSUBSimpleItem* aItem, const TGlyphClass* aClass) {
    return aItem->Input().Contains(const_cast<TGlyphClass*>(aClass)) ||
           aItem->Output().Contains(const_cast<TGlyphClass*>(aClass));
}

// The product of the class sizes, so classes of 10 and 20 glyphs count as 200 combinations. One
// missing or empty class makes the whole product 0, while a list without positions gives 1;
// CheckRanges therefore skips empty lists before calling.
int64_t ExpandedCount(const TGlyphClassReferenceList& aList) {
    int64_t product = 1;
    for (const TGlyphClass* glyphClass : aList) {
        product *= glyphClass != nullptr ? glyphClass->GlyphCount() : 0;
    }
    return product;
}

// The varying positions (classes of more than one glyph) of a list: how many and the last one.
struct TVaryingPositions {
    int32_t Count = 0;
    // Stays -1 when no class varies. BreakItem compares positions with it, and as no position
    // equals -1, each of them then takes its first glyph.
    int32_t Last = -1;
};

// The classes are dereferenced unchecked, so the list must hold no null entry. BreakItem makes
// sure of that with EveryClassHasGlyphs before it calls this.
TVaryingPositions VaryingPositions(const TGlyphClassReferenceList& aList) {
    TVaryingPositions result;
    for (int32_t p = 0; p < aList.Count(); ++p) {
        if (aList.Items(p)->GlyphCount() > 1) {
            ++result.Count;
            result.Last = p;
        }
    }
    return result;
}

// True for a list without positions, so an item with an empty side still passes this test.
bool EveryClassHasGlyphs(const TGlyphClassReferenceList& aList) {
    for (const TGlyphClass* glyphClass : aList) {
        if (glyphClass == nullptr || glyphClass->GlyphCount() == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

// The list is created as owner of its items. The first-glyph index starts out separate from it and
// is brought up to date when a query needs it.
TAbstractGSUBSimpleLookupSub::TAbstractGSUBSimpleLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                           TAbstractFeatureSetLookup* aParent)
    : TAbstractGSUBLookupSub(aFeatureSet, aParent),
      fItems(std::make_unique<TGSUBSimpleList>(aFeatureSet, true)),
      fFirstIndex(std::make_unique<TGlyphItemIndex>()) {}

TAbstractGSUBSimpleLookupSub::~TAbstractGSUBSimpleLookupSub() = default;

// Returns positions in fItems, not item pointers, so the result describes the list as it is now
// and must be used before items are added, moved or deleted.
std::span<const int32_t> TAbstractGSUBSimpleLookupSub::ItemsForGlyph(const TScriptSegment&,
                                                                     const TGlyphContainer* aGlyph) const {
    UpdateFirstIndex();
    return fFirstIndex->Candidates(aGlyph);
}

// Edits to fItems in this class do not touch the index, so each query has to come through here
// first. The callback hands over the class at an item's first input position, which is null for an
// item without input.
void TAbstractGSUBSimpleLookupSub::UpdateFirstIndex() const {
    fFirstIndex->Update(fItems->Count(), [this](int32_t i) { return fItems->begin()[i]->FirstInputClass(); });
}

// Works on the index as it stands, without updating it. Pass the span just returned by
// ItemsForGlyph: entry k of the result is the place of the glyph within the first input class of
// item aItems[k].
std::span<const int32_t> TAbstractGSUBSimpleLookupSub::GlyphRanks(std::span<const int32_t> aItems) const {
    return fFirstIndex->RanksOf(aItems);
}

bool TAbstractGSUBSimpleLookupSub::MayApplyToGlyph(const TScriptSegment& aScriptSegment,
                                                   const TGlyphContainer* aGlyph) {
    return !ItemsForGlyph(aScriptSegment, aGlyph).empty();
}

// The digest is taken from the first input classes, so the index is updated before it is read; a
// stale one would leave out glyphs of newly added items.
bool TAbstractGSUBSimpleLookupSub::AddToGlyphDigest(const TScriptSegment&, TGlyphDigest& aDigest) {
    UpdateFirstIndex();
    aDigest.Add(fFirstIndex->Digest());
    return true;
}

TGlyphClass* TAbstractGSUBSimpleLookupSub::SingleClass(TGlyphContainer* aGlyph) const {
    // The fast mode's index finds the class without a walk of the class list.
    TGlyphClassList& classes = *FeatureSet()->GlyphClasses();
    return classes.IsInFastGlyphId() ? classes.ForceByGlyphId(aGlyph->GlyphIndex())
                                     : classes.ForceByGlyph(aGlyph);
}

TGlyphClass* TAbstractGSUBSimpleLookupSub::SingleClassById(int32_t aGlyphId) const {
    return FeatureSet()->GlyphClasses()->ForceByGlyphId(aGlyphId);
}

// With no font container no id is valid, so the subtable readers then drop each mapping they meet.
bool TAbstractGSUBSimpleLookupSub::ValidGlyphId(int32_t aGlyphId) const {
    const TFontContainer* font = FeatureSet()->FontContainer();
    return font != nullptr && font->ValidGlyphId(aGlyphId);
}

bool TAbstractGSUBSimpleLookupSub::Empty() const {
    return fItems->Count() == 0;
}

void TAbstractGSUBSimpleLookupSub::Clear() {
    TAbstractGSUBLookupSub::Clear();
    fItems->Clear();
}

// A source that is not a simple substitution subtable still has its base part assigned, and the
// items here are left alone.
void TAbstractGSUBSimpleLookupSub::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TAbstractGSUBLookupSub::AssignQM14(aSource);
    if (const auto* source = dynamic_cast<const TAbstractGSUBSimpleLookupSub*>(aSource)) {
        fItems->Assign(source->Items());
    }
}

// The base part comes first and the items second, the same order in which SaveToProjectStreamQM14
// writes them. Changing one method without the other would shift all that is read afterwards.
void TAbstractGSUBSimpleLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractGSUBLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
    fItems->LoadFromProjectStream(aStream, aVersion);
}

void TAbstractGSUBSimpleLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractGSUBLookupSub::SaveToProjectStreamQM14(aStream);
    fItems->SaveToProjectStream(aStream);
}

// Holds the items' glyph-deletion record alone; the base part of the subtable is not in it.
// LoadFromUndoStream reads the same record, whose entries are addressed by item position.
void TAbstractGSUBSimpleLookupSub::SaveToUndoStream(TStream& aStream) {
    fItems->SaveToUndoStreamGlyphsDel(aStream);
}

void TAbstractGSUBSimpleLookupSub::LoadFromUndoStream(TStream& aStream) {
    fItems->LoadFromUndoStreamGlyphsDel(aStream);
}

// BreakItem may put several items in the place of one, so Count is read again on each pass. The
// new items after position i are visited too, which ends because an item of one-glyph classes
// breaks into a single item.
void TAbstractGSUBSimpleLookupSub::BreakClass(TGlyphClass* aClass) {
    for (int32_t i = 0; i < fItems->Count(); ++i) {
        if (RefersToClass(fItems->Items(i), aClass)) {
            BreakItem(i);
        }
    }
}

// Runs from the end because Delete shifts the later items down; a forward walk would step over the
// item that moves into the freed place.
void TAbstractGSUBSimpleLookupSub::RemoveClass(TGlyphClass* aClass) {
    for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
        if (RefersToClass(fItems->Items(i), aClass)) {
            fItems->Delete(i);
        }
    }
}

// The first item speaks for the whole subtable. An empty subtable has no answer and raises an
// error, so check Empty first.
int32_t TAbstractGSUBSimpleLookupSub::ContextInputCount() const {
    if (fItems->Count() == 0) {
        RaiseError(u"GetContextInputCount: No input items!");
    }
    return fItems->Items(0)->InputCount();
}

int32_t TAbstractGSUBSimpleLookupSub::ItemCount() const {
    return fItems->Count();
}

int32_t TAbstractGSUBSimpleLookupSub::FullItemCount() const {
    return fItems->Count();
}

int32_t TAbstractGSUBSimpleLookupSub::GetMaxContext() const {
    return 1;
}

// Items are compared position by position, so the same items in another order do not match. A
// subtable does not match itself, nor one without a parent, since the lookup types are read from
// the parents.
bool TAbstractGSUBSimpleLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
    const auto* other = dynamic_cast<const TAbstractGSUBSimpleLookupSub*>(aSubTable);
    if (other == nullptr || other == this || Parent() == nullptr || other->Parent() == nullptr) {
        return false;
    }
    if (Parent()->GetLookupType() != other->Parent()->GetLookupType() ||
        fItems->Count() != other->Items().Count()) {
        return false;
    }
    for (int32_t i = 0; i < fItems->Count(); ++i) {
        if (!fItems->Items(i)->Matches(other->Items().Items(i))) {
            return false;
        }
    }
    return true;
}

// The order matters. RebuildIds numbers the items, SortByGlyphIndex uses those numbers and marks
// duplicates with -1, and RemoveDuplicates relies on the marks. AutoClassItems then sees one
// sorted item per substitution, which its search for runs needs. As merging changes the list, it
// is numbered and sorted once more at the end.
void TAbstractGSUBSimpleLookupSub::AutoClass() {
    BreakReferencedClasses();
    fItems->RebuildIds();
    fItems->SortByGlyphIndex();
    fItems->RemoveDuplicates();
    AutoClassItems();
    SortItems();
}

void TAbstractGSUBSimpleLookupSub::DeleteMarkedItems() {
    TAbstractGSUBLookupSub::DeleteMarkedItems();
    fItems->DeleteMarkedGlyphs();
}

// Collects the glyphs accepted at input position aIndex across the items, each glyph once. Items
// too short for that position, a negative index and positions without a class add nothing.
bool TAbstractGSUBSimpleLookupSub::AddInputGlyphs(int32_t aIndex, TGlyphClass* aClass) {
    for (const TGSUBSimpleItem* item : *fItems) {
        if (item->InputCount() <= aIndex || aIndex < 0) {
            continue;
        }
        if (const TGlyphClass* input = item->Input().Items(aIndex)) {
            for (TGlyphContainer* glyph : input->Glyphs()) {
                aClass->AddUniqueByGlyph(glyph);
            }
        }
    }
    return true;
}

void TAbstractGSUBSimpleLookupSub::CheckRanges() {
    if (fItems->Count() == 0) {
        return;
    }
    // Totals are kept in 64 bits since the products of class sizes can pass the 16-bit limit that
    // they are checked against. Input and output are totalled apart, and either one above 65535
    // throws.
    int64_t inTotal = 0;
    int64_t outTotal = 0;
    for (const TGSUBSimpleItem* item : *fItems) {
        if (item->InputCount() > 0) {
            inTotal += ExpandedCount(item->Input());
        }
        if (item->OutputCount() > 0) {
            outTotal += ExpandedCount(item->Output());
        }
    }
    const std::u16string lookupName = Parent() != nullptr ? Parent()->DisplayName() : std::u16string();
    for (const int64_t total : {inTotal, outTotal}) {
        if (total > kMaxExpandedItems) {
            throw Exception(Format(u"Lookup %s subtable %s has too many input items (%d)",
                                   {lookupName, DisplayName(), total}));
        }
    }
}

void TAbstractGSUBSimpleLookupSub::RemoveInvalidItems() {
    fItems->RemoveInvalidItems();
}

void TAbstractGSUBSimpleLookupSub::ReferenceClasses(bool aIncludeSingle) {
    TAbstractGSUBLookupSub::ReferenceClasses(aIncludeSingle);
    fItems->ReferenceClasses(aIncludeSingle);
}

void TAbstractGSUBSimpleLookupSub::RemoveDroppedItems() {
    fItems->RemoveDuplicates();
}

// Moves the tail of an overlong item list into a new subtable placed right after this one, so the
// moved items are still tried after those that stay.
void TAbstractGSUBSimpleLookupSub::SplitOversized() {
    if (fItems->Count() == 0 || Parent() == nullptr) {
        return;
    }
    int64_t total = 0;
    int32_t split = -1;
    for (int32_t i = 0; i < fItems->Count(); ++i) {
        const TGSUBSimpleItem* item = fItems->Items(i);
        // Two bytes for each input and output position plus two more words per item. A one-to-one
        // item counts (1 + 1 + 2) * 2 = 8 bytes, so 8125 items reach exactly 65000 and still fit,
        // and the item at index 8125 becomes the split point.
        total += (static_cast<int64_t>(item->InputCount()) + item->OutputCount() + 2) * 2;
        if (total > kSplitSubTableBytes) {
            split = i;
            break;
        }
    }
    if (split < 0) {
        return;
    }
    TFeatureSetLookupSubList& subTables = Parent()->SubTables();
    std::unique_ptr<TAbstractFeatureSetLookupSub> created = Parent()->CreateSubTable();
    auto* next = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(created.get());
    if (next == nullptr) {
        RaiseError(u"SplitOversized: the lookup's subtables hold no substitution items");
    }
    // The type is checked before release, so on an error the unique_ptr still frees the new
    // subtable. From here on the lookup's list holds it.
    subTables.Insert(subTables.IndexOf(this) + 1, created.release());
    // Taking from position split each time and appending keeps the moved items in their order.
    while (fItems->Count() > split) {
        next->Items().Add(fItems->ExtractAt(split));
    }
    next->PrepareForFontSave();
}

// Sorting has to come before RemoveDuplicates, because it is the sort that gives duplicates the -1
// mark.
void TAbstractGSUBSimpleLookupSub::PrepareForFontSave() {
    TAbstractGSUBLookupSub::PrepareForFontSave();
    BreakReferencedClasses();
    fItems->SortByGlyphIndex();
    fItems->RemoveDuplicates();
}

void TAbstractGSUBSimpleLookupSub::SortItems() {
    fItems->RebuildIds();
    fItems->SortByGlyphIndex();
}

// aGlyph and aGlyphClass are separate queries and either may be null. A glyph matches through any
// class that holds it, a class only where an item refers to it.
void TAbstractGSUBSimpleLookupSub::BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup,
                                                 TGlyphContainer* aGlyph, TGlyphClass* aGlyphClass) {
    if (aOTLFExplorerGroup == nullptr) {
        return;
    }
    for (TGSUBSimpleItem* item : *fItems) {
        if (aGlyph != nullptr &&
            (item->Input().ContainsGlyph(aGlyph) || item->Output().ContainsGlyph(aGlyph))) {
            aOTLFExplorerGroup->AddNode<TOTLFExplorerGSUBSimple>(item);
        }
        if (aGlyphClass != nullptr && RefersToClass(item, aGlyphClass)) {
            aOTLFExplorerGroup->AddNode<TOTLFExplorerGSUBSimple>(item);
        }
    }
}

void TAbstractGSUBSimpleLookupSub::BreakItem(int32_t aIndex) {
    const TGSUBSimpleItem* source = fItems->Items(aIndex);
    // Positions without a class or without glyphs cannot be broken into glyphs: the item stays.
    if (!EveryClassHasGlyphs(source->Input()) || !EveryClassHasGlyphs(source->Output())) {
        return;
    }
    // The item leaves the list but stays alive in this pointer, as its classes are read while the
    // replacements are inserted.
    std::unique_ptr<TGSUBSimpleItem> item = fItems->ExtractItem(aIndex);
    const TVaryingPositions in = VaryingPositions(item->Input());
    const TVaryingPositions out = VaryingPositions(item->Output());
    int32_t m = 1;
    if (in.Count <= 1 && out.Count <= 1) {
        // With one varying position on a side, its glyphs are stepped through. Input [f g] i with
        // output x gives m = 2, the items f i to x and g i to x. When both sides vary, the shorter
        // class sets the count, so that l is a valid place in both.
        if (in.Count == 0 && out.Count == 1) {
            m = item->Output().Items(out.Last)->GlyphCount();
        } else if (in.Count == 1 && out.Count == 0) {
            m = item->Input().Items(in.Last)->GlyphCount();
        } else if (in.Count == 1 && out.Count == 1) {
            m = std::min(item->Input().Items(in.Last)->GlyphCount(),
                         item->Output().Items(out.Last)->GlyphCount());
        }
    }
    for (int32_t l = 0; l < m; ++l) {
        TGSUBSimpleItem* broken = fItems->InsertItem(aIndex);
        for (int32_t p = 0; p < item->InputCount(); ++p) {
            const TGlyphClass* glyphClass = item->Input().Items(p);
            // Only the varying position follows l; the other positions take their first glyph,
            // which EveryClassHasGlyphs has shown to exist.
            broken->Input().Add(SingleClass(glyphClass->Glyphs().Items(p == in.Last ? l : 0)));
        }
        for (int32_t p = 0; p < item->OutputCount(); ++p) {
            const TGlyphClass* glyphClass = item->Output().Items(p);
            broken->Output().Add(SingleClass(glyphClass->Glyphs().Items(p == out.Last ? l : 0)));
        }
    }
}

// Does nothing here. AutoClass calls it on sorted items free of duplicates, and the single
// substitution subtable overrides it to merge runs into class items.
void TAbstractGSUBSimpleLookupSub::AutoClassItems() {}

} // namespace qm
