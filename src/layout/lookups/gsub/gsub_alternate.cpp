// Alternate substitution subtables (SubstFormat 1: an AlternateSet per coverage glyph).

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
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"

#include <vector>

namespace qm {

namespace {

// A number from 0 to aCount - 1 drawn from the shaping engine's generator of this thread.
int32_t DrawAlternate(int32_t aCount) {
    // The generator's smallest value is 1, so it is subtracted to let the range begin at 0. A raw
    // draw of 8 with three alternates gives 7 % 3 = 1. aCount must not be 0, which ApplyToRun
    // rules out beforehand.
    const uint32_t value = ShapingRandomGenerator()() - std::minstd_rand::min();
    return static_cast<int32_t>(value % static_cast<uint32_t>(aCount));
}

// The alternate of input glyph r in output class aClass, nil when there is none.
TGlyphContainer* AlternateGlyph(const TGlyphClass* aClass, int32_t r) {
    if (aClass == nullptr || aClass->GlyphCount() == 0) {
        return nullptr;
    }
    // A class of one glyph serves every input glyph, whatever r is. A larger class is read in
    // parallel with the input class, so r = 2 takes its third glyph, and a class too short for r
    // gives nil.
    if (aClass->GlyphCount() == 1) {
        return aClass->Glyphs().Items(0);
    }
    return r < aClass->GlyphCount() ? aClass->Glyphs().Items(r) : nullptr;
}

} // namespace

TGSUBAlternateLookupSub::TGSUBAlternateLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                 TAbstractFeatureSetLookup* aParent)
    : TAbstractGSUBSimpleLookupSub(aFeatureSet, aParent) {}

std::unique_ptr<TAbstractFeatureSetLookupSub>
TGSUBAlternateLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGSUBAlternateLookupSub>(aFeatureSet, aParent);
}

void TGSUBAlternateLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    const int64_t start = aStream.Position();
    if (PeekSubstFormat(aStream) != 1) {
        RaiseError(u"ReadSubTableAlternate: Only SubstFormat 1 is supported!");
    }
    TOpenTypeCoverageTable coverage(FeatureSet());
    const TSubstSetTables sets = ReadSubstSetTables(aStream, start, coverage,
                                                    kAlternateSubstFormat1HeadLayout, u"alternateSetOffsets");
    // Set i belongs to covered glyph i, so differing counts leave no reliable pairing and loading
    // stops with an error.
    if (static_cast<size_t>(coverage.Count()) != sets.Offsets.size()) {
        RaiseError(u"Expecting coverage table to be the same size as number of Ligature Sets");
    }
    for (int32_t i = 0; i < coverage.Count(); ++i) {
        aStream.SeekOffset(start, sets.Offsets[static_cast<size_t>(i)], u"alternateSetOffsets");
        TSubtableArrayHead alternateSet;
        ReadSubstRecord(aStream, kAlternateSetHeadLayout, alternateSet, u"AlternateSet");
        const uint16_t glyphCount = alternateSet.count;
        const std::vector<uint16_t> alternates = ReadSubstWords(aStream, glyphCount, u"alternateGlyphIDs");
        const uint16_t glyph = coverage.Items(i);
        if (glyphCount == 0) {
            continue;
        }
        // A glyph the font lacks would be read as glyph 0: the whole set is dropped.
        bool valid = ValidGlyphId(glyph);
        // Alternates are chosen by their position in the set. Leaving out a single bad one would
        // shift those behind it to other numbers.
        for (const uint16_t alternate : alternates) {
            valid = valid && ValidGlyphId(alternate);
        }
        if (!valid) {
            LogWarning(u"Alternate substitution of glyph %d dropped: glyph id not in the font", {glyph});
            continue;
        }
        // One input class for the covered glyph and one output class per alternate, in file order.
        // Glyph 40 with alternates 91 and 95 becomes input {40} and outputs {91}, {95}, and
        // alternate index 1 then selects 95.
        TGSUBSimpleItem* item = Items().AddItem();
        item->Input().Add(SingleClassById(glyph));
        for (const uint16_t alternate : alternates) {
            item->Output().Add(SingleClassById(alternate));
        }
    }
}

void TGSUBAlternateLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    std::vector<TSubstEntry> entries;
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* input = item->InputCount() > 0 ? item->Input().Items(0) : nullptr;
        if (input == nullptr) {
            continue;
        }
        // Each glyph of the input class gets its own entry, all pointing to the same item, so they
        // all store that item's complete output list.
        for (TGlyphContainer* glyph : input->Glyphs()) {
            entries.push_back({glyph, item});
        }
    }
    SortUniqueSubstEntries(entries);
    WriteSubstEntryCoverage(aStream, aOptimizer, FeatureSet(), kAlternateSubstFormat1HeadLayout, entries);
    // The offsets follow in the order of the sorted entries, the same list the coverage was
    // written from, so offset i belongs to covered glyph i.
    for (const TSubstEntry& entry : entries) {
        WriteUInt16BE(aStream,
                      static_cast<uint16_t>(aOptimizer->OptStoreAlternateSet(
                          aStream, aStream.Position(), TOffsetFormat::ofuint16, &entry.Item->Output())));
    }
}

int32_t TGSUBAlternateLookupSub::FullItemCount() const {
    int32_t result = 0;
    for (const TGSUBSimpleItem* item : Items()) {
        // Only the first input class counts. An item without input classes is logged and adds
        // nothing.
        const TGlyphClass* input = item->InputCount() > 0 ? item->Input().Items(0) : nullptr;
        if (item->InputCount() == 0) {
            LogWarning(u"Alternate substitution with 0 glyphclasses in input??");
        } else if (input != nullptr) {
            result += input->GlyphCount();
        }
    }
    return result;
}

bool TGSUBAlternateLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex,
                                         int32_t aAlternateIndex) {
    if (aScriptSegment->AtBreakPoint()) {
        return false;
    }
    TGlyphPositioning* positioning = aScriptSegment->Items(aIndex);
    if (!positioning->IncludeGSUB) {
        return false;
    }
    TGlyphContainer* glyph = positioning->fGlyph;
    int32_t alternate = aAlternateIndex;
    // The first item for a glyph wins, as in the written font. The items come with the glyph in their
    // input class, and where it stands there.
    const std::span<const int32_t> items = ItemsForGlyph(*aScriptSegment, glyph);
    const std::span<const int32_t> ranks = GlyphRanks(items);
    for (size_t k = 0; k < items.size(); ++k) {
        const TGSUBSimpleItem* item = Items().Items(items[k]);
        // Repeats marked with -1 are passed over. The test for outputs has to come before the draw
        // below, which divides by their number.
        if (item->ItemIndex() == -1 || !aScriptSegment->ValidInputCountExact(item->InputCount()) ||
            item->OutputCount() == 0) {
            continue;
        }
        // An index of -1 asks for a random alternate. The number is drawn once; if this item
        // cannot use it, the next items are tried with the same number.
        if (alternate == -1) {
            alternate = DrawAlternate(item->OutputCount());
        }
        // Alternates count from 0. An index outside this item's outputs is not an error; the next
        // item that holds the glyph gets its turn.
        if (alternate < 0 || alternate >= item->OutputCount()) {
            continue;
        }
        // The rank is the glyph's place in the input class. For input {a, b, c} and an output
        // class of three glyphs, c has rank 2 and receives the third.
        TGlyphContainer* substitute = AlternateGlyph(item->Output().Items(alternate), ranks[k]);
        if (substitute == nullptr) {
            continue;
        }
        aScriptSegment->StoreSubstitutionSingle(aIndex, item, glyph, substitute);
        return true;
    }
    return false;
}

int32_t TGSUBAlternateLookupSub::MarkGlyphFlags() {
    int32_t result = 0;
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* input = item->InputCount() > 0 ? item->Input().Items(0) : nullptr;
        if (input == nullptr || input->GlyphCount() == 0 || !input->Glyphs().Items(0)->IsUsed()) {
            continue;
        }
        for (TGlyphClass* output : item->Output()) {
            if (output != nullptr) {
                // The result is the sum of what the output classes report, taken only from items
                // whose first input glyph is in use.
                result += output->MarkGlyphFlagsAll(TGlyphContainerFlag::gfOTLFGSUB);
            }
        }
    }
    return result;
}

void TGSUBAlternateLookupSub::BreakItem(int32_t aIndex) {
    const TGSUBSimpleItem* source = Items().Items(aIndex);
    // Decides whether the item maps glyph by glyph: a single input class of several glyphs, and
    // output classes that each hold either one glyph or as many as the input. A missing or empty
    // output class rules it out.
    const TGlyphClass* input = source->InputCount() == 1 ? source->Input().Items(0) : nullptr;
    bool perInputGlyph = input != nullptr && input->GlyphCount() > 1 && source->OutputCount() > 0;
    bool varying = false;
    for (const TGlyphClass* output : source->Output()) {
        const int32_t count = output != nullptr ? output->GlyphCount() : 0;
        perInputGlyph = perInputGlyph && count > 0 && (count == 1 || count == input->GlyphCount());
        varying = varying || count > 1;
    }
    // If no output class has more than one glyph, each input glyph has the same alternates, and
    // the general break of the base class is used.
    if (!perInputGlyph || !varying) {
        TAbstractGSUBSimpleLookupSub::BreakItem(aIndex);
        return;
    }
    // The item leaves the list but stays alive to the end of the method, because input and the
    // output classes are still read through it.
    std::unique_ptr<TGSUBSimpleItem> item = Items().ExtractItem(aIndex);
    // Inserting at the same index from the last glyph to the first leaves the new items in glyph
    // order. Input {a, b} with outputs {x, y} and {z} becomes a with x, z followed by b with y, z.
    for (int32_t j = input->GlyphCount() - 1; j >= 0; --j) {
        TGSUBSimpleItem* broken = Items().InsertItem(aIndex);
        broken->SetFlags(item->Flags());
        broken->Input().Add(SingleClass(input->Glyphs().Items(j)));
        for (const TGlyphClass* output : item->Output()) {
            // No nil can come back here, since the sizes checked above are 1 or the input's glyph
            // count and j stays below that count.
            broken->Output().Add(SingleClass(AlternateGlyph(output, j)));
        }
    }
}

} // namespace qm
