// Single substitution subtables: formats 1 (one delta) and 2 (a substitute per coverage glyph).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_name_data.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_subtable_reading.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/script_segment.h"

#include <algorithm>
#include <climits>
#include <span>
#include <unordered_set>

namespace qm {

namespace {

// Format 1 with this many coverage glyphs or more reads as one class item.
constexpr int32_t kSingleClassItemGlyphs = 3;
// AutoClassItems merges runs of at least this many glyph items.
constexpr int32_t kMinMergedRun = 3;

// The output glyph of input glyph r of a class item: pairwise for classes of the same size, else the
// first output glyph. The written font, the preview and breaking all map by this rule.
TGlyphContainer* SingleSubstitute(const TGlyphClass* aInput, const TGlyphClass* aOutput, int32_t r) {
    // The output must hold at least one glyph; callers test that first. With input [a b c] and
    // output [x y z], r = 1 gives y. With output [x y] the sizes differ, so a, b and c all become
    // x.
    const int32_t outputs = aOutput->GlyphCount();
    return outputs > 1 && outputs == aInput->GlyphCount() ? aOutput->Glyphs().Items(r)
                                                          : aOutput->Glyphs().Items(0);
}

// The difference is kept modulo 65536, as the 16-bit delta field stores it. Glyph 10 to glyph 5
// gives 65531, which is -5 when read as signed, and adding it to 10 in 16 bits gives 5 again.
uint16_t PairDelta(const TFlatListItem* aPair) {
    return static_cast<uint16_t>(aPair->Right->GlyphIndex() - aPair->Left->GlyphIndex());
}

// The first glyph ids of a one-to-one glyph item; false for any other item.
bool GlyphItemIds(const TGSUBSimpleItem* aItem, int32_t& aInput, int32_t& aOutput) {
    // aInput and aOutput are written on success only, so a caller's starting values survive for an
    // item that does not qualify. AutoClassItems relies on that.
    const TGlyphClass* input = aItem->FirstInputClass();
    const TGlyphClass* output = aItem->FirstOutputClass();
    if (aItem->InputCount() != 1 || aItem->OutputCount() != 1 || input == nullptr || output == nullptr ||
        input->GlyphCount() != 1 || output->GlyphCount() != 1) {
        return false;
    }
    aInput = input->PrimaryGlyphIndex();
    aOutput = output->PrimaryGlyphIndex();
    return true;
}

} // namespace

TGSUBSingleLookupSub::TGSUBSingleLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                           TAbstractFeatureSetLookup* aParent)
    : TAbstractGSUBSimpleLookupSub(aFeatureSet, aParent) {}

std::unique_ptr<TAbstractFeatureSetLookupSub>
TGSUBSingleLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGSUBSingleLookupSub>(aFeatureSet, aParent);
}

// Looks at the input side alone, so a glyph that is merely a substitute is not included.
bool TGSUBSingleLookupSub::IncludesGlyph(const TGlyphContainer* aGlyph) const {
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* input = item->FirstInputClass();
        if (input != nullptr && input->HasGlyph(aGlyph)) {
            return true;
        }
    }
    return false;
}

// Expands class items into glyph pairs for writing. AddUnique lets the earliest item decide for a
// glyph, the same choice ApplyToRun makes. Items lacking a class or a glyph on either side are
// passed over, so they do not block a later item for the same glyph.
void TGSUBSingleLookupSub::GetFlatList(TFlatItemList& aList) const {
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* input = item->FirstInputClass();
        const TGlyphClass* output = item->FirstOutputClass();
        if (input == nullptr || output == nullptr || input->GlyphCount() == 0 || output->GlyphCount() == 0) {
            continue;
        }
        for (int32_t i = 0; i < input->GlyphCount(); ++i) {
            aList.AddUnique(input->Glyphs().Items(i), SingleSubstitute(input, output, i));
        }
    }
    // The coverage and the substitute array are both filled from this order, which has to rise by
    // input glyph id.
    aList.SortByGlyphId();
}

// An empty list counts as equal: the loop does not run, so the first pair is never asked for.
bool TGSUBSingleLookupSub::AllDeltasEqual() const {
    TFlatItemList pairs;
    GetFlatList(pairs);
    for (const TFlatListItem* pair : pairs) {
        if (PairDelta(pair) != PairDelta(pairs.Items(0))) {
            return false;
        }
    }
    return true;
}

void TGSUBSingleLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    // Offsets in the subtable count from this position, so it is taken before anything is read.
    // The format is only peeked at, since the format readers read it again as the first field of
    // their record.
    const int64_t start = aStream.Position();
    const uint16_t format = PeekSubstFormat(aStream);
    if (format == 1) {
        ReadFormat1(aStream, start);
    } else if (format == 2) {
        ReadFormat2(aStream, start);
    } else {
        RaiseError(u"Unknown Single Substitution Table format");
    }
}

// Short coverages become one item per glyph, while three or more glyphs become a single item with
// an input and an output class. Both forms map the same glyphs.
void TGSUBSingleLookupSub::ReadFormat1(TOpenTypeFeatureFontStream& aStream, int64_t aStart) {
    TSingleSubstFormat1 head;
    ReadSubstRecord(aStream, kSingleSubstFormat1Layout, head);
    // The field is signed, but the sum with a glyph id has to wrap at 65536, so it is handled as
    // unsigned from here on.
    const auto delta = static_cast<uint16_t>(head.deltaGlyphID);
    TOpenTypeCoverageTable coverage(FeatureSet());
    ReadSubstCoverage(aStream, aStart, head.coverageOffset, coverage, u"coverageOffset");
    TGlyphClassList& classes = *FeatureSet()->GlyphClasses();
    // Decided by the coverage count before ids are checked, so a class item can end up with fewer
    // than three glyphs when mappings are dropped.
    const bool classItem = coverage.Count() >= kSingleClassItemGlyphs;
    std::unique_ptr<TGlyphClass> inputs;
    std::unique_ptr<TGlyphClass> outputs;
    if (classItem) {
        // Both classes belong to this function until ForceByClass takes them. If it returns early
        // they are freed with it.
        inputs = classes.AddGlyphClass(TGlyphClassSource::gcsFont, u"");
        outputs = classes.AddGlyphClass(TGlyphClassSource::gcsFont, u"");
    }
    for (const uint16_t glyph : coverage) {
        // Wraps on purpose: glyph 65530 with delta 10 gives 65540, which is glyph 4.
        const uint16_t substitute = static_cast<uint16_t>(glyph + delta);
        // A glyph the font lacks would be read as glyph 0: the mapping is dropped on both sides.
        if (!ValidGlyphId(glyph) || !ValidGlyphId(substitute)) {
            LogWarning(u"Single substitution of glyph %d by glyph %d dropped: glyph id not in the font",
                       {glyph, substitute});
            continue;
        }
        if (classItem) {
            // Both classes grow in the same step, so the glyph at place r of one belongs to place
            // r of the other, as SingleSubstitute expects. Skipping a glyph on one side alone
            // would shift all later pairs.
            inputs->AddGlyphByID(glyph);
            outputs->AddGlyphByID(substitute);
            continue;
        }
        TGSUBSimpleItem* item = Items().AddItem();
        item->Input().Add(SingleClassById(glyph));
        item->Output().Add(SingleClassById(substitute));
    }
    // When no mapping was valid, no item is added rather than one with empty classes.
    if (!classItem || inputs->GlyphCount() == 0) {
        return;
    }
    TGSUBSimpleItem* item = Items().AddItem();
    // The sides are walked by address, so the comparison with &inputs still tells them apart after
    // the pointer has been moved from.
    for (std::unique_ptr<TGlyphClass>* side : {&inputs, &outputs}) {
        TGlyphClass* found = nullptr;
        // The class is handed over here, and found is the one to refer to afterwards. A name is
        // made only when the call returns true.
        if (classes.ForceByClass(std::move(*side), found)) {
            classes.CreateUniqueAutoClassName(found, u"SubstClass");
        }
        (side == &inputs ? item->Input() : item->Output()).Add(found);
    }
}

void TGSUBSingleLookupSub::ReadFormat2(TOpenTypeFeatureFontStream& aStream, int64_t aStart) {
    TSingleSubstFormat2Head head;
    ReadSubstRecord(aStream, kSingleSubstFormat2HeadLayout, head);
    const uint16_t glyphCount = head.glyphCount;
    // The substitutes follow the head directly in the stream, so they are read before the
    // coverage, which lies at an offset of its own.
    const std::vector<uint16_t> substitutes = ReadSubstWords(aStream, glyphCount, u"substituteGlyphIDs");
    TOpenTypeCoverageTable coverage(FeatureSet());
    ReadSubstCoverage(aStream, aStart, head.coverageOffset, coverage, u"coverageOffset");
    // Coverage glyphs beyond glyphCount have no substitute and are left out.
    const int32_t pairs = std::min<int32_t>(coverage.Count(), glyphCount);
    // Entry i of the coverage and entry i of the substitutes form a pair. A dropped pair does not
    // disturb the others, because both arrays are indexed by i rather than consumed.
    for (int32_t i = 0; i < pairs; ++i) {
        const uint16_t glyph = coverage.Items(i);
        const uint16_t substitute = substitutes[static_cast<size_t>(i)];
        if (!ValidGlyphId(glyph) || !ValidGlyphId(substitute)) {
            LogWarning(u"Single substitution of glyph %d by glyph %d dropped: glyph id not in the font",
                       {glyph, substitute});
            continue;
        }
        TGSUBSimpleItem* item = Items().AddItem();
        item->Input().Add(SingleClassById(glyph));
        item->Output().Add(SingleClassById(substitute));
    }
}

// Flattens the items and writes format 1 if one delta fits all pairs, else format 2. Pairs 10 to
// 20 and 11 to 21 share delta 10 and need no substitute array; 10 to 20 and 11 to 30 have deltas
// 10 and 19, so each substitute is written out.
void TGSUBSingleLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    TFlatItemList pairs;
    GetFlatList(pairs);
    TOpenTypeCoverageTable coverage(FeatureSet());
    bool sameDelta = true;
    for (const TFlatListItem* pair : pairs) {
        coverage.Add(static_cast<uint16_t>(pair->Left->GlyphIndex()));
        sameDelta = sameDelta && PairDelta(pair) == PairDelta(pairs.Items(0));
    }
    // The coverage offset is measured from here, so this must be the first byte of the subtable.
    const int64_t start = aStream.Position();
    // Also taken for an empty list, where sameDelta was never cleared. It gives an empty coverage
    // and delta 0, and the count test keeps the first pair from being read.
    if (sameDelta) {
        kSingleSubstFormat1Layout.Write(
            aStream,
            TSingleSubstFormat1{
                .substFormat = 1,
                .coverageOffset = aOptimizer->OptStoreCoverageField(aStream, start, kSingleSubstFormat1Layout,
                                                                    u"coverageOffset", &coverage),
                .deltaGlyphID = static_cast<int16_t>(pairs.Count() > 0 ? PairDelta(pairs.Items(0)) : 0)});
        return;
    }
    kSingleSubstFormat2HeadLayout.Write(
        aStream, TSingleSubstFormat2Head{
                     .substFormat = 2,
                     .coverageOffset = aOptimizer->OptStoreCoverageField(
                         aStream, start, kSingleSubstFormat2HeadLayout, u"coverageOffset", &coverage),
                     .glyphCount = static_cast<uint16_t>(coverage.Count())});
    // The substitutes go out in the order in which the coverage was filled, one for each of its
    // glyphs. Since a left glyph occurs once in the list, the glyph count in the head agrees with
    // the number of words written here.
    for (const TFlatListItem* pair : pairs) {
        WriteUInt16BE(aStream, static_cast<uint16_t>(pair->Right->GlyphIndex()));
    }
}

// Counts glyph mappings instead of items, so one item with a three-glyph input class adds 3. An
// input glyph that occurs in two items is counted twice. An item without input is logged and adds
// nothing, as does one whose class is null.
int32_t TGSUBSingleLookupSub::FullItemCount() const {
    int32_t result = 0;
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* input = item->FirstInputClass();
        if (item->InputCount() == 0) {
            LogWarning(u"Single substitution with 0 glyphclasses in input??");
        } else if (input != nullptr) {
            result += input->GlyphCount();
        }
    }
    return result;
}

// Returns true only when a substitution was stored. At most one is made per call, so the new glyph
// is not fed through the items again here.
bool TGSUBSingleLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
    if (aScriptSegment->AtBreakPoint()) {
        return false;
    }
    TGlyphPositioning* positioning = aScriptSegment->Items(aIndex);
    if (!positioning->IncludeGSUB) {
        return false;
    }
    TGlyphContainer* glyph = positioning->fGlyph;
    // The first item for a glyph wins, as in the written font; marked duplicates are not written. The
    // items come with the glyph in their input class, and where it stands there.
    const std::span<const int32_t> items = ItemsForGlyph(*aScriptSegment, glyph);
    // Must follow ItemsForGlyph, which updates the index that the ranks come from. ranks[k]
    // belongs to items[k].
    const std::span<const int32_t> ranks = GlyphRanks(items);
    for (size_t k = 0; k < items.size(); ++k) {
        const TGSUBSimpleItem* item = Items().Items(items[k]);
        const TGlyphClass* input = item->FirstInputClass();
        const TGlyphClass* output = item->FirstOutputClass();
        // Such an item is passed over instead of ending the search, so a later item for the glyph
        // can still apply. GetFlatList likewise skips items with an empty output.
        if (item->ItemIndex() == -1 || output == nullptr || output->GlyphCount() == 0) {
            continue;
        }
        aScriptSegment->StoreSubstitutionSingle(aIndex, item, glyph,
                                                SingleSubstitute(input, output, ranks[k]));
        return true;
    }
    return false;
}

bool TGSUBSingleLookupSub::GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) {
    bool result = false;
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* input = item->FirstInputClass();
        const TGlyphClass* output = item->FirstOutputClass();
        if (input == nullptr || output == nullptr) {
            continue;
        }
        const int32_t r = output->Glyphs().IndexOf(aGlyphNameData->Glyph());
        // An output class longer than the input has places without a partner: for input [a] and
        // output [x y], y gets no suggestion from this item.
        if (r >= 0 && r < input->GlyphCount()) {
            result = true;
            aGlyphNameData->AddFromSingle()->Glyphs.Add(input->Glyphs().Items(r));
        }
    }
    return result;
}

// Reports in one pass what GetSuggestedGlyphNameInfo finds glyph by glyph, so the two must keep
// the same pairing by place.
bool TGSUBSingleLookupSub::ListSuggestedGlyphNames(const TSuggestedGlyphNameSink& aAdd) const {
    // A glyph listed twice in an output class is named from its first place only, as IndexOf finds it.
    std::unordered_set<const TGlyphContainer*> named;
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* input = item->FirstInputClass();
        const TGlyphClass* output = item->FirstOutputClass();
        if (input == nullptr || output == nullptr) {
            continue;
        }
        const int32_t n = std::min(input->GlyphCount(), output->Glyphs().Count());
        // Cleared for each item, because a glyph may be named once from every item that produces
        // it; only repeats inside one output class are left out.
        named.clear();
        for (int32_t r = 0; r < n; ++r) {
            const TGlyphContainer* glyph = output->Glyphs().Items(r);
            if (n == 1 || named.insert(glyph).second) {
                TGlyphContainer* const source = input->Glyphs().Items(r);
                // The span points at the local variable source and is valid only during this call,
                // so a receiver that keeps the glyph has to copy it.
                aAdd(glyph, true, std::span<TGlyphContainer* const>(&source, 1));
            }
        }
    }
    return true;
}

// Passes properties of the input on to the output glyphs. The first input glyph stands for its
// whole class, both for being accessible and for its type.
int32_t TGSUBSingleLookupSub::MarkGlyphFlags() {
    int32_t result = 0;
    for (const TGSUBSimpleItem* item : Items()) {
        TGlyphClass* input = item->FirstInputClass();
        TGlyphClass* output = item->FirstOutputClass();
        if (input == nullptr || output == nullptr || input->GlyphCount() == 0 || output->GlyphCount() == 0) {
            continue;
        }
        TGlyphContainer* i0 = input->Glyphs().Items(0);
        const TGlyphContainer* o0 = output->Glyphs().Items(0);
        // A single class on either side limits the marking to one output glyph; otherwise as many
        // are marked as have a partner by place, for example 2 for classes of 2 and 5 glyphs.
        const int32_t n = input->IsSingleClass() || output->IsSingleClass()
                              ? 1
                              : std::min(input->GlyphCount(), output->GlyphCount());
        if (i0->IsAccessible()) {
            result += output->MarkGlyphFlags(TGlyphContainerFlag::gfOTLFGSUB, n);
        }
        if (o0->OTTypeUsed() != TGlyphOpenTypeType::gotLigature &&
            i0->OTTypeCalc() == TGlyphOpenTypeType::gotBase) {
            output->SetOTTypeCalc(TGlyphOpenTypeType::gotBase, 0);
        }
        // Comes after the base case, so if both conditions hold the ligature type is the last one
        // set. The component count goes with it, so that the substitute is divided like the
        // ligature it replaces.
        if (i0->OTTypeUsed() == TGlyphOpenTypeType::gotLigature) {
            output->SetOTTypeCalc(TGlyphOpenTypeType::gotLigature, i0->LigaCompCountUsed());
        }
    }
    return result;
}

// Takes the code points off the input glyphs and gives them to their substitutes, so the
// characters then lead straight to the substituted forms. This changes the font's glyphs, not the
// items.
void TGSUBSingleLookupSub::MoveCodepoints() {
    TFontContainer* font = FeatureSet()->FontContainer();
    if (font == nullptr) {
        return;
    }
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* input = item->FirstInputClass();
        const TGlyphClass* output = item->FirstOutputClass();
        if (input == nullptr || output == nullptr || output->GlyphCount() == 0) {
            continue;
        }
        for (int32_t i = 0; i < input->GlyphCount(); ++i) {
            TGlyphContainer* source = input->Glyphs().Items(i);
            const TGlyphContainer* target =
                output->GlyphCount() > i ? output->Glyphs().Items(i) : output->Glyphs().Items(0);
            // A copy, not a reference: the next line empties the source's own list. Clearing
            // before AddCharacters keeps a code point from belonging to both glyphs at once.
            const TIntegerList codepoints = source->Codepoints();
            source->Codepoints().Clear();
            font->AddCharacters(codepoints, target->GlyphIndex());
        }
    }
}

// Finds runs where input and output ids both rise by one, and merges each run of three or more.
// For 10 to 20, 11 to 21, 12 to 22 and 13 to 40, the last item stays and the first three become
// one class item. The items must be sorted by input glyph and free of duplicates, which AutoClass
// sees to.
void TGSUBSingleLookupSub::AutoClassItems() {
    TGSUBSimpleList& items = Items();
    if (items.Count() < kMinMergedRun) {
        return;
    }
    // An item that is not one glyph to one glyph never continues a run.
    constexpr int32_t kNoRun = INT_MIN / 2;
    int32_t runEnd = items.Count() - 1;
    int32_t expectedIn = kNoRun;
    int32_t expectedOut = kNoRun;
    if (!GlyphItemIds(items.Items(runEnd), expectedIn, expectedOut)) {
        expectedIn = expectedOut = kNoRun;
    }
    // Walking down means that MergeRun, which shortens the list above i, leaves the positions
    // still to be visited unchanged.
    for (int32_t i = items.Count() - 1; i >= 0; --i) {
        int32_t in = kNoRun;
        int32_t out = kNoRun;
        const bool glyphItem = GlyphItemIds(items.Items(i), in, out);
        if (!glyphItem || in != expectedIn || out != expectedOut) {
            // Item i does not belong to the run, which covers i + 1 to runEnd and so has runEnd -
            // i items. Item i then opens a new run.
            if (runEnd - i >= kMinMergedRun) {
                MergeRun(i + 1, runEnd);
            }
            runEnd = i;
            expectedIn = glyphItem ? in : kNoRun;
            expectedOut = glyphItem ? out : kNoRun;
        }
        // The next item down has to be exactly one lower on both sides to continue the run.
        --expectedIn;
        --expectedOut;
    }
    // The loop closes a run only when it meets an item that breaks it, so the run reaching down to
    // item 0 is left for here.
    if (runEnd + 1 >= kMinMergedRun) {
        MergeRun(0, runEnd);
    }
}

// Replaces items aFirst to aLast by one class item. Each must be one glyph to one glyph, with ids
// rising together, as AutoClassItems has checked.
void TGSUBSingleLookupSub::MergeRun(int32_t aFirst, int32_t aLast) {
    TGlyphClassList& classes = *FeatureSet()->GlyphClasses();
    std::unique_ptr<TGlyphClass> inputs = classes.AddGlyphClass(TGlyphClassSource::gcsAuto, u"");
    std::unique_ptr<TGlyphClass> outputs = classes.AddGlyphClass(TGlyphClassSource::gcsAuto, u"");
    // Goes downwards so that Delete does not move the items still to be read. The ids are taken
    // first, since the item is gone after Delete.
    for (int32_t i = aLast; i >= aFirst; --i) {
        const TGSUBSimpleItem* item = Items().Items(i);
        inputs->AddGlyphByID(item->FirstInputClass()->PrimaryGlyphIndex());
        outputs->AddGlyphByID(item->FirstOutputClass()->PrimaryGlyphIndex());
        Items().Delete(i);
    }
    // The glyphs were collected from the highest down. Sorting the two classes separately keeps
    // the pairs together only because input and output rise in step within a run; for other items
    // it would mix them up.
    inputs->SortByGlyphId();
    outputs->SortByGlyphId();
    TGSUBSimpleItem* item = Items().InsertItem(aFirst);
    for (std::unique_ptr<TGlyphClass>* side : {&inputs, &outputs}) {
        TGlyphClass* found = nullptr;
        if (classes.ForceByClass(std::move(*side), found)) {
            classes.CreateUniqueAutoClassName(found, u"SingleClass");
        }
        (side == &inputs ? item->Input() : item->Output()).Add(found);
    }
}

// Breaks a class item by SingleSubstitute, so the resulting glyph items map just as the class item
// did. Input [a b c] with output [x y] gives a, b and c each to x, where the base method would
// stop at two items. Other shapes, and inputs of fewer than two glyphs, are left to the base.
void TGSUBSingleLookupSub::BreakItem(int32_t aIndex) {
    const TGSUBSimpleItem* source = Items().Items(aIndex);
    const TGlyphClass* input = source->FirstInputClass();
    const TGlyphClass* output = source->FirstOutputClass();
    if (source->InputCount() != 1 || source->OutputCount() != 1 || input == nullptr || output == nullptr ||
        input->GlyphCount() < 2 || output->GlyphCount() == 0) {
        TAbstractGSUBSimpleLookupSub::BreakItem(aIndex);
        return;
    }
    // Held to the end of the method, while the classes it refers to are read for the new items.
    std::unique_ptr<TGSUBSimpleItem> item = Items().ExtractItem(aIndex);
    for (int32_t i = 0; i < input->GlyphCount(); ++i) {
        // Inserting at aIndex + i keeps the new items in class order at the place of the old one,
        // ahead of the items that followed it.
        TGSUBSimpleItem* broken = Items().InsertItem(aIndex + i);
        broken->Input().Add(SingleClass(input->Glyphs().Items(i)));
        broken->Output().Add(SingleClass(SingleSubstitute(input, output, i)));
    }
}

} // namespace qm
