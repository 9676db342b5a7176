// Multiple substitution subtables (SubstFormat 1: a Sequence per coverage glyph).

#include "fontcontainer/glyph_container.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_subtable_entries.h"
#include "layout/lookups/gsub/gsub_subtable_reading.h"
#include "layout/model/coverage_table.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/script_segment.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// The glyph an output class gives for input glyph r: its glyph r, or its first where it is shorter.
TGlyphContainer* SequenceGlyph(const TGlyphClass* aClass, int32_t r) {
    // An empty class has no first glyph to fall back on, so callers rule that out beforehand. With
    // r = 1, a class of three glyphs gives its second and a class of one gives its only glyph
    // again.
    return aClass->Glyphs().Items(r < aClass->GlyphCount() ? r : 0);
}

} // namespace

TGSUBMultipleLookupSub::TGSUBMultipleLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                               TAbstractFeatureSetLookup* aParent)
    : TAbstractGSUBSimpleLookupSub(aFeatureSet, aParent) {}

std::unique_ptr<TAbstractFeatureSetLookupSub>
TGSUBMultipleLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGSUBMultipleLookupSub>(aFeatureSet, aParent);
}

void TGSUBMultipleLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    // Sequence offsets count from the start of the subtable, so its position is kept before
    // anything is read.
    const int64_t start = aStream.Position();
    if (PeekSubstFormat(aStream) != 1) {
        RaiseError(u"ReadSubTableMultiple: Only SubstFormat 1 is supported!");
    }
    TOpenTypeCoverageTable coverage(FeatureSet());
    const TSubstSetTables sets =
        ReadSubstSetTables(aStream, start, coverage, kMultipleSubstFormat1HeadLayout, u"sequenceOffsets");
    // Sequence i belongs to coverage glyph i. The loop below indexes the offsets by coverage
    // position and relies on the two sizes being equal.
    if (static_cast<size_t>(coverage.Count()) != sets.Offsets.size()) {
        RaiseError(u"Expecting coverage table to be the same size as number of Sequences");
    }
    for (int32_t i = 0; i < coverage.Count(); ++i) {
        // Sequences may lie anywhere in the subtable, so each is reached through its own offset
        // and not by reading on from the previous one.
        aStream.SeekOffset(start, sets.Offsets[static_cast<size_t>(i)], u"sequenceOffsets");
        TSubtableArrayHead sequence;
        ReadSubstRecord(aStream, kSequenceHeadLayout, sequence, u"Sequence");
        const uint16_t glyphCount = sequence.count;
        const std::vector<uint16_t> substitutes = ReadSubstWords(aStream, glyphCount, u"substituteGlyphIDs");
        const uint16_t glyph = coverage.Items(i);
        // A glyph the font lacks would be read as glyph 0: the whole sequence is dropped.
        bool valid = ValidGlyphId(glyph);
        for (const uint16_t substitute : substitutes) {
            valid = valid && ValidGlyphId(substitute);
        }
        if (!valid) {
            LogWarning(u"Multiple substitution of glyph %d dropped: glyph id not in the font", {glyph});
            continue;
        }
        TGSUBSimpleItem* item = Items().AddItem();
        // Input and outputs are all one-glyph classes, one output class per position of the
        // sequence. A glyph replaced by three others becomes an item with one input class and
        // three output classes.
        item->Input().Add(SingleClassById(glyph));
        // An empty sequence is reported but its item stays, with no output class. ApplyToRun then
        // stores an empty glyph list for it.
        if (glyphCount == 0) {
            LogWarning(u"Invalid multiple substitution sequence found! GlyphCount = 0!");
        }
        for (const uint16_t substitute : substitutes) {
            item->Output().Add(SingleClassById(substitute));
        }
    }
}

// Splits the items first, then collects one entry per input glyph, and writes the coverage
// followed by one Sequence offset per entry. The splitting changes the item list itself, not a
// copy.
void TGSUBMultipleLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    // Runs from the last item to the first, because BreakItem puts several items in the place of
    // one: that shifts only the items already handled. It must also come before the entries are
    // collected, as they hold pointers to the items.
    for (int32_t i = Items().Count() - 1; i >= 0; --i) {
        BreakItem(i);
    }
    std::vector<TSubstEntry> entries;
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* input = item->InputCount() > 0 ? item->Input().Items(0) : nullptr;
        if (input == nullptr) {
            continue;
        }
        int32_t n = input->GlyphCount();
        // An item with no output classes keeps all its input glyphs and gets an empty sequence.
        // Otherwise the first output class limits the count, and a null or empty one leaves the
        // item out.
        if (item->OutputCount() > 0) {
            n = std::min(n, item->Output().Items(0) != nullptr ? item->Output().Items(0)->GlyphCount() : 0);
        }
        for (int32_t j = 0; j < n; ++j) {
            entries.push_back({input->Glyphs().Items(j), item});
        }
    }
    // Coverage glyphs must ascend, and the offsets below follow the same order, so the entries are
    // sorted before either is written.
    SortUniqueSubstEntries(entries);
    WriteSubstEntryCoverage(aStream, aOptimizer, FeatureSet(), kMultipleSubstFormat1HeadLayout, entries);
    for (const TSubstEntry& entry : entries) {
        WriteUInt16BE(aStream,
                      static_cast<uint16_t>(aOptimizer->OptStoreSequence(
                          aStream, aStream.Position(), TOffsetFormat::ofuint16, &entry.Item->Output())));
    }
}

// Counts input glyphs and not items, so an item with a larger input class weighs more in the
// result.
int32_t TGSUBMultipleLookupSub::FullItemCount() const {
    int32_t result = 0;
    for (const TGSUBSimpleItem* item : Items()) {
        if (item->InputCount() == 0) {
            LogWarning(u"Single substitution with 0 glyphclasses in input??");
            continue;
        }
        result += item->Input().GetTotalGlyphCount();
    }
    return result;
}

bool TGSUBMultipleLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
    if (aScriptSegment->AtBreakPoint()) {
        return false;
    }
    TGlyphPositioning* positioning = aScriptSegment->Items(aIndex);
    if (!positioning->IncludeGSUB) {
        return false;
    }
    // Taken before the substitution is stored, which is handed the glyph that stood here.
    TGlyphContainer* glyph = positioning->fGlyph;
    // The items come with the glyph in their input class, and where it stands there.
    const std::span<const int32_t> items = ItemsForGlyph(*aScriptSegment, glyph);
    const std::span<const int32_t> ranks = GlyphRanks(items);
    for (size_t k = 0; k < items.size(); ++k) {
        const TGSUBSimpleItem* item = Items().Items(items[k]);
        // An item with index -1 is passed over and the next candidate is tried. The first one left
        // is applied, and the rest are not looked at.
        if (item->ItemIndex() == -1) {
            continue;
        }
        const int32_t r = ranks[k];
        std::vector<TGlyphContainer*> outputs;
        // Each output class gives one glyph of the result. For a glyph at rank 2 of its input
        // class, the output classes [x y z] and [p] give z p.
        for (const TGlyphClass* output : item->Output()) {
            if (output != nullptr && output->GlyphCount() > 0) {
                outputs.push_back(SequenceGlyph(output, r));
            }
        }
        // An empty list is stored as well, and the lookup still counts as applied.
        aScriptSegment->StoreSubstitutionMultiple(aIndex, item, glyph, outputs);
        return true;
    }
    return false;
}

int32_t TGSUBMultipleLookupSub::MarkGlyphFlags() {
    int32_t result = 0;
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* input = item->InputCount() > 0 ? item->Input().Items(0) : nullptr;
        // The order of these tests matters: the first glyph can be asked for only once the class
        // is known to exist and to hold one.
        if (input == nullptr || input->GlyphCount() == 0 || !input->Glyphs().Items(0)->IsUsed()) {
            continue;
        }
        for (TGlyphClass* output : item->Output()) {
            if (output != nullptr && output->GlyphCount() > 0) {
                result += output->MarkGlyphFlags(TGlyphContainerFlag::gfOTLFGSUB, 1);
            }
        }
    }
    return result;
}

// Replaces an item whose input class has several glyphs by one item per glyph. Input [a b] with
// outputs [x y] and [p] becomes a to x p and b to y p. Items with several input classes, or with a
// single glyph, stay as they are.
void TGSUBMultipleLookupSub::BreakItem(int32_t aIndex) {
    const TGSUBSimpleItem* source = Items().Items(aIndex);
    const TGlyphClass* input = source->InputCount() == 1 ? source->Input().Items(0) : nullptr;
    if (input == nullptr || input->GlyphCount() < 2) {
        return;
    }
    // SequenceGlyph needs a glyph in every output class, so one null or empty class leaves the
    // whole item unsplit. This is checked before the item is taken out of the list.
    for (const TGlyphClass* output : source->Output()) {
        if (output == nullptr || output->GlyphCount() == 0) {
            return;
        }
    }
    // The extracted item is held until the end of the method, as its output classes are still read
    // while the new items are built.
    std::unique_ptr<TGSUBSimpleItem> item = Items().ExtractItem(aIndex);
    // Each new item goes in at the same index and pushes the earlier ones back, so counting down
    // leaves them in the order of the input class.
    for (int32_t j = input->GlyphCount() - 1; j >= 0; --j) {
        TGSUBSimpleItem* broken = Items().InsertItem(aIndex);
        broken->Input().Add(SingleClass(input->Glyphs().Items(j)));
        for (const TGlyphClass* output : item->Output()) {
            broken->Output().Add(SingleClass(SequenceGlyph(output, j)));
        }
    }
}

} // namespace qm
