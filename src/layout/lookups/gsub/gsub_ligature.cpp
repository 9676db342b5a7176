// Ligature substitution subtables (SubstFormat 1: a LigatureSet of Ligatures per first component).

#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_name_data.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_subtable_entries.h"
#include "layout/lookups/gsub/gsub_subtable_reading.h"
#include "layout/model/coverage_table.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_edit_stamp.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/lists.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace qm {

namespace {

// Multiplies the class sizes, so classes of 2, 1 and 3 glyphs give 6. A nil or empty class makes
// the product 0, while an empty list gives 1, which is why callers test InputCount separately.
int64_t CombinationCount(const TGlyphClassReferenceList& aClasses) {
    int64_t product = 1;
    for (const TGlyphClass* glyphClass : aClasses) {
        product *= glyphClass != nullptr ? glyphClass->GlyphCount() : 0;
    }
    return product;
}

// Whether a next component cannot join the ligature that starts at aFirst: components of two different
// earlier ligatures never combine.
bool ComponentMismatch(const TGlyphPositioning* aFirst, const TGlyphPositioning* aComponent) {
    // The first glyph is no component of an earlier ligature, so only a next glyph with both
    // indices set and another ligature index is refused. With first at 0/0 (ligature/component), a
    // next at 3/1 is refused and one at 0/0 may join.
    if (aFirst->LigatureIndex() < 1 || aFirst->ComponentIndex() < 1) {
        return aComponent->LigatureIndex() > 0 && aComponent->ComponentIndex() > 0 &&
               aComponent->LigatureIndex() != aFirst->LigatureIndex();
    }
    // The first glyph is itself a component, so the next one must carry the same pair. With first
    // at 3/1, both 3/2 and 0/0 are refused.
    return aComponent->LigatureIndex() != aFirst->LigatureIndex() ||
           aComponent->ComponentIndex() != aFirst->ComponentIndex();
}

// One ligature of the written subtable: the components of one combination and the ligature glyph.
struct TLigatureEntry {
    // The combination's first glyph, not owned: the key by which entries are sorted and grouped
    // into ligature sets.
    TGlyphContainer* Left;
    // Owned here because the sets handed to the optimizer hold only raw pointers to these lists;
    // the entries must outlive the storing of their set.
    std::unique_ptr<TGlyphClassReferenceList> Input;
    std::unique_ptr<TGlyphClassReferenceList> Output;
};

} // namespace

// Per item its number of input components and, where its second input class holds one glyph, that
// glyph (nil: the item has no second component, or its second class holds none or several). Worked
// out again whenever the layout was edited since; shaping threads share it as they share the items'
// first-glyph index: built under the lock, and replaced only by an edit of the model, which is never
// made while the model is being shaped.
struct TGSUBLigatureLookupSub::TItemKeys {
    struct TKey {
        const TGlyphContainer* Second = nullptr;
        int32_t Count = 0;
    };
    // Held while the keys are rebuilt; readers that find the stamp current do not take it.
    std::mutex Mutex;
    // The edit stamp the keys were built for. It is written last, so a thread that reads the
    // current stamp also sees finished keys.
    std::atomic<uint64_t> Stamp{0};
    // Parallel to the item list: entry i describes item i, so an item without inputs has an entry
    // too.
    std::vector<TKey> Keys;
};

TGSUBLigatureLookupSub::TGSUBLigatureLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                               TAbstractFeatureSetLookup* aParent)
    : TAbstractGSUBSimpleLookupSub(aFeatureSet, aParent), fItemKeys(std::make_unique<TItemKeys>()) {}

TGSUBLigatureLookupSub::~TGSUBLigatureLookupSub() = default;

// Returns the keys for the model as it stands, rebuilding them at most once per edit stamp however
// many threads ask at the same time.
const TGSUBLigatureLookupSub::TItemKeys& TGSUBLigatureLookupSub::ItemKeys() const {
    TItemKeys& keys = *fItemKeys;
    const uint64_t stamp = LayoutEditStamp();
    // The acquire load pairs with the release store below, which makes the filled vector visible
    // without the lock.
    if (keys.Stamp.load(std::memory_order_acquire) == stamp) [[likely]] {
        return keys;
    }
    std::lock_guard<std::mutex> lock(keys.Mutex);
    // Tested again because another thread may have built the keys while this one waited. Relaxed
    // order is enough here, as the mutex already orders the two threads.
    if (keys.Stamp.load(std::memory_order_relaxed) != stamp) {
        keys.Keys.clear();
        keys.Keys.reserve(static_cast<size_t>(Items().Count()));
        for (const TGSUBSimpleItem* item : Items()) {
            TItemKeys::TKey key;
            key.Count = item->InputCount();
            const TGlyphClass* second = key.Count >= 2 ? item->Input().Items(1) : nullptr;
            // A second class that is nil or holds several glyphs leaves Second nil, and the
            // decision then falls to the full match in ApplyToRun.
            if (second != nullptr && second->GlyphCount() == 1) {
                key.Second = second->Glyphs().Items(0);
            }
            keys.Keys.push_back(key);
        }
        // Must stay after the loop: stored earlier, it would let other threads read a half-filled
        // vector.
        keys.Stamp.store(stamp, std::memory_order_release);
    }
    return keys;
}

std::unique_ptr<TAbstractFeatureSetLookupSub>
TGSUBLigatureLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGSUBLigatureLookupSub>(aFeatureSet, aParent);
}

// Turns the subtable into items: one ligature set per coverage glyph, and one item per ligature
// that ReadLigature accepts.
void TGSUBLigatureLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    // The ligature set offsets are counted from here, so the position is taken before anything is
    // read.
    const int64_t start = aStream.Position();
    if (PeekSubstFormat(aStream) != 1) {
        RaiseError(u"ReadSubTableLigature: Only SubstFormat 1 is supported!");
    }
    TOpenTypeCoverageTable coverage(FeatureSet());
    const TSubstSetTables sets =
        ReadSubstSetTables(aStream, start, coverage, kLigatureSubstFormat1HeadLayout, u"ligatureSetOffsets");
    // Coverage glyph i is the first component of set i. Unequal counts would break that pairing
    // and let the loop below index past the offsets.
    if (static_cast<size_t>(coverage.Count()) != sets.Offsets.size()) {
        RaiseError(u"Expecting coverage table to be the same size as number of Ligature Sets");
    }
    for (int32_t i = 0; i < coverage.Count(); ++i) {
        aStream.SeekOffset(start, sets.Offsets[static_cast<size_t>(i)], u"ligatureSetOffsets");
        // After the seek the current position is the start of the set, from which the set's own
        // ligature offsets are counted.
        ReadLigatureSets(aStream, aStream.Position(), coverage.Items(i));
    }
}

void TGSUBLigatureLookupSub::ReadLigatureSets(TOpenTypeFeatureFontStream& aStream, int64_t aSetStart,
                                              uint16_t aFirstGlyph) {
    TSubtableArrayHead ligatureSet;
    ReadSubstRecord(aStream, kLigatureSetHeadLayout, ligatureSet);
    // All offsets are read before the first seek, since reading a ligature moves the stream away
    // from the offset array.
    const std::vector<uint16_t> offsets = ReadSubstWords(aStream, ligatureSet.count, u"ligatureOffsets");
    for (const uint16_t offset : offsets) {
        aStream.SeekOffset(aSetStart, offset, u"ligatureOffsets");
        ReadLigature(aStream, aFirstGlyph);
    }
}

// Appends one item with a single-glyph class per component and one for the ligature. Items keep
// the order of reading, and ApplyToRun tries them in item order.
void TGSUBLigatureLookupSub::ReadLigature(TOpenTypeFeatureFontStream& aStream, uint16_t aFirstGlyph) {
    TLigatureTableHead ligature;
    ReadSubstRecord(aStream, kLigatureTableHeadLayout, ligature);
    const uint16_t ligatureGlyph = ligature.ligatureGlyph;
    const uint16_t componentCount = ligature.componentCount;
    if (componentCount == 0) {
        // A ligature of no components can never match; the model has no item for it.
        LogWarning(u"Ligature %d without components dropped", {ligatureGlyph});
        return;
    }
    // The component count includes the first glyph, which the record does not store because the
    // coverage gives it. A count of 3 reads two ids, and the insertion below restores the third at
    // the front. The early return above keeps a count of 0 from asking for -1 words.
    std::vector<uint16_t> components = ReadSubstWords(aStream, componentCount - 1, u"componentGlyphIDs");
    InsertIntoVector(components, 0, aFirstGlyph);
    // A glyph the font lacks would be read as glyph 0: the whole ligature is dropped.
    bool valid = ValidGlyphId(ligatureGlyph);
    // The list already holds the first glyph, so this checks the coverage glyph as well.
    for (const uint16_t component : components) {
        valid = valid && ValidGlyphId(component);
    }
    if (!valid) {
        LogWarning(u"Ligature %d of glyph %d dropped: glyph id not in the font",
                   {ligatureGlyph, aFirstGlyph});
        return;
    }
    // The item is added only once every id has passed, so a dropped ligature leaves no partial
    // item behind.
    TGSUBSimpleItem* item = Items().AddItem();
    item->Output().Add(SingleClassById(ligatureGlyph));
    for (const uint16_t component : components) {
        item->Input().Add(SingleClassById(component));
    }
}

// Expands the items into one entry per combination, sorts these by first glyph, then writes the
// coverage and one set per distinct first glyph. The items themselves stay unchanged, as each
// entry has its own lists.
void TGSUBLigatureLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    std::vector<TLigatureEntry> entries;
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* output = item->FirstOutputClass();
        // Skipped items have no first glyph to file them under or no ligature glyph to write.
        if (item->InputCount() == 0 || output == nullptr || output->GlyphCount() == 0) {
            continue;
        }
        // Combination n takes output glyph n when there is one per combination, as the preview does.
        const bool sameSize = CombinationCount(item->Input()) == output->GlyphCount();
        // Numbers the combinations in the order they are visited; it advances only when the output
        // class has a glyph for each.
        int32_t n = 0;
        ForEachGlyphCombination(item->Input(), [&](const std::vector<TGlyphContainer*>& aGlyphs) {
            TLigatureEntry entry{aGlyphs[0], std::make_unique<TGlyphClassReferenceList>(FeatureSet()),
                                 std::make_unique<TGlyphClassReferenceList>(FeatureSet())};
            for (TGlyphContainer* glyph : aGlyphs) {
                entry.Input->Add(SingleClass(glyph));
            }
            // Two classes of 2 glyphs make 4 combinations: with 4 output glyphs they take glyphs 0
            // to 3, with 3 output glyphs they all take glyph 0.
            entry.Output->Add(SingleClass(output->Glyphs().Items(sameSize ? n++ : 0)));
            entries.push_back(std::move(entry));
        });
    }
    // The sort must be stable: ligatures with the same first glyph are tried in the order they
    // stand in their set, so they have to keep the item order.
    std::stable_sort(entries.begin(), entries.end(), [](const TLigatureEntry& l, const TLigatureEntry& r) {
        return l.Left->GlyphIndex() < r.Left->GlyphIndex();
    });
    TOpenTypeCoverageTable coverage(FeatureSet());
    for (size_t i = 0; i < entries.size(); ++i) {
        // Equal first glyphs are now neighbours, so comparing with the previous entry adds each
        // glyph once and in ascending order. First glyphs 5, 5 and 9 give a coverage of 5 and 9.
        if (i == 0 || entries[i].Left != entries[i - 1].Left) {
            coverage.Add(static_cast<uint16_t>(entries[i].Left->GlyphIndex()));
        }
    }
    WriteSubstSetsHead(aStream, aOptimizer, kLigatureSubstFormat1HeadLayout, coverage);
    // The inner loop advances i across one group of equal first glyphs, so the sets come out in
    // coverage order and in the same number.
    for (size_t i = 0; i < entries.size();) {
        std::vector<TLigatureClasses> set;
        const TGlyphContainer* left = entries[i].Left;
        for (; i < entries.size() && entries[i].Left == left; ++i) {
            set.push_back({entries[i].Input.get(), entries[i].Output.get()});
        }
        // The position is read before the word is written, so the optimizer is given the place of
        // this set's offset word.
        WriteUInt16BE(aStream, static_cast<uint16_t>(aOptimizer->OptStoreLigatureSet(
                                   aStream, aStream.Position(), TOffsetFormat::ofuint16, set)));
    }
}

// Counts glyph-level ligatures, not items: an item with classes of 2 and 3 glyphs counts as 6.
int32_t TGSUBLigatureLookupSub::FullItemCount() const {
    int64_t result = 0;
    for (const TGSUBSimpleItem* item : Items()) {
        // Without this test an item with no inputs would count as 1, the product of an empty list.
        if (item->InputCount() == 0) {
            LogWarning(u"Single substitution with 0 glyphclasses in input??");
            continue;
        }
        result += CombinationCount(item->Input());
    }
    // The sum is kept in 64 bits and capped, so a total beyond the int32 range gives INT32_MAX and
    // not a wrapped number.
    return static_cast<int32_t>(std::min<int64_t>(result, INT32_MAX));
}

// The component count of the longest item, or 0 without items.
int32_t TGSUBLigatureLookupSub::GetMaxContext() const {
    int32_t result = 0;
    for (const TGSUBSimpleItem* item : Items()) {
        result = std::max(result, item->InputCount());
    }
    return result;
}

// Tries the items that start with the glyph at aIndex in item order; the first full match is
// stored and ends the search. Tests run from cheap to costly: length, second glyph, then every
// component. The alternate index has no part in this.
bool TGSUBLigatureLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
    if (aScriptSegment->AtBreakPoint()) {
        return false;
    }
    const uint16_t flags = Parent() != nullptr ? Parent()->Flags() : 0;
    const TGlyphClass* filter = Parent() != nullptr ? Parent()->FilterClass() : nullptr;
    TGlyphPositioning* first = aScriptSegment->Items(aIndex);
    // The records that can follow the first as components, walked once for all items: each item takes
    // the first of them it needs, and the walk goes on only as far as the longest item asks. It ends at
    // the segment's end or at a record that cannot join the ligature. The list is kept by the thread:
    // nothing this call makes applies another lookup before it is done with it.
    thread_local std::vector<TGlyphPositioning*> tWalk;
    std::vector<TGlyphPositioning*>& walk = tWalk;
    // Also clears what an earlier call on this thread left. With the first record at 0, walk[j] is
    // component j of whichever item is being tried.
    walk.assign(1, first);
    // The segment index of the last record accepted, from which the next search starts.
    int32_t walkIndex = aIndex;
    bool walkEnded = false;
    // The items come with the first glyph in their first input class, and where it stands there.
    const std::span<const int32_t> items = ItemsForGlyph(*aScriptSegment, first->fGlyph);
    const std::span<const int32_t> ranks = GlyphRanks(items);
    // Lengthens the walk to aLength records if it can. Once walkEnded is set it stays so for this
    // call, so later items do not repeat a search that has failed; callers must check the size
    // afterwards.
    const auto extendWalk = [&](int32_t aLength) {
        while (!walkEnded && static_cast<int32_t>(walk.size()) < aLength) {
            const int32_t next = aScriptSegment->GetNextCompGlyph(walkIndex, flags, filter);
            TGlyphPositioning* component = next >= 0 ? aScriptSegment->Items(next) : nullptr;
            if (component == nullptr || ComponentMismatch(first, component)) {
                walkEnded = true;
                break;
            }
            walk.push_back(component);
            walkIndex = next;
        }
    };
    // An item too long for the segment, or whose one second glyph is not the record that follows,
    // fails whatever else it holds: told apart without reading the item.
    const TItemKeys::TKey* keys = items.empty() ? nullptr : ItemKeys().Keys.data();
    // Counts the record at aIndex itself. With 10 records and aIndex 8, 2 are left, so an item of
    // three components is passed over.
    const int32_t left = aScriptSegment->Count() - aIndex;
    for (size_t k = 0; k < items.size(); ++k) {
        const TItemKeys::TKey& key = keys[items[k]];
        if (key.Count > left) {
            continue;
        }
        if (key.Second != nullptr) {
            if (walk.size() < 2) {
                extendWalk(2);
            }
            // The walk is still shorter than 2 when no following record can join, which rules the
            // item out just as a different glyph does.
            if (walk.size() < 2 || walk[1]->fGlyph != key.Second) {
                continue;
            }
        }
        const TGSUBSimpleItem* item = Items().Items(items[k]);
        const int32_t c = item->InputCount();
        const TGlyphClass* output = item->FirstOutputClass();
        // An empty output class must be ruled out here, since the choice of output below falls
        // back to its glyph 0.
        if (item->ItemIndex() == -1 || !aScriptSegment->ValidInputCount(c) || c <= 0 ||
            aIndex + c > aScriptSegment->Count() || output == nullptr || output->GlyphCount() == 0) {
            continue;
        }
        // An earlier, longer item may already have extended the walk past c records.
        if (static_cast<int32_t>(walk.size()) < c) {
            extendWalk(c);
        }
        if (static_cast<int32_t>(walk.size()) < c) {
            continue;
        }
        // x becomes the number of the matched combination, first component most significant, and p
        // the number of combinations. With classes of 2 and 3 glyphs matched at positions 1 and 2,
        // x goes 1, then 1 * 3 + 2 = 5, and p ends at 6.
        int64_t x = 0;
        int64_t p = 1;
        bool matched = true;
        bool allMarks = true;
        for (int32_t j = 0; j < c && matched; ++j) {
            const TGlyphClass* input = item->Input().Items(j);
            const TGlyphPositioning* component = walk[static_cast<size_t>(j)];
            // Component 0 needs no HasGlyph test, because the item was found through its first
            // class.
            matched =
                input != nullptr && component->IncludeGSUB && (j == 0 || input->HasGlyph(component->fGlyph));
            if (matched) {
                // The rank found with the item saves a search of the first class.
                x = x * input->GlyphCount() +
                    (j == 0 ? ranks[k] : input->Glyphs().IndexOf(component->fGlyph));
                p *= input->GlyphCount();
                allMarks = allMarks && component->ActsAsMark();
            }
        }
        if (!matched) {
            continue;
        }
        // A single output glyph serves every combination, so this case gives no warning.
        if (output->GlyphCount() == 1) {
            x = 0;
        } else if (p != output->GlyphCount()) {
            x = 0;
            if (aScriptSegment->DebugData() != nullptr) {
                aScriptSegment->DebugData()->StoreWarning(
                    u"Ligature number of input and output items mismatch; using first output glyph");
            }
        }
        // The matched records are the walk's first c.
        walk.resize(static_cast<size_t>(c));
        // x is in range for the output class: it is either 0, or below p, which then equals the
        // output's glyph count.
        aScriptSegment->StoreSubstitutionLigature(aIndex, item, walk, allMarks,
                                                  output->Glyphs().Items(static_cast<int32_t>(x)));
        return true;
    }
    return false;
}

// Adds one ligature source for each item whose first output glyph is the asked one, so a glyph
// made in several ways gets several sources. Returns whether there was any.
bool TGSUBLigatureLookupSub::GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) {
    bool result = false;
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* output = item->FirstOutputClass();
        if (item->InputCount() == 0 || output == nullptr || output->GlyphCount() == 0 ||
            output->Glyphs().Items(0) != aGlyphNameData->Glyph()) {
            continue;
        }
        result = true;
        TGNDSubst* source = aGlyphNameData->AddFromLigature();
        for (const TGlyphClass* input : item->Input()) {
            // Each class is represented by its first glyph; nil and empty classes are left out, so
            // a source can be shorter than the item's input.
            if (input != nullptr && input->GlyphCount() > 0) {
                source->Glyphs.Add(input->Glyphs().Items(0));
            }
        }
    }
    return result;
}

// Offers the same sources as GetSuggestedGlyphNameInfo, but for every item's first output glyph in
// a single pass.
bool TGSUBLigatureLookupSub::ListSuggestedGlyphNames(const TSuggestedGlyphNameSink& aAdd) const {
    std::vector<TGlyphContainer*> components;
    for (const TGSUBSimpleItem* item : Items()) {
        const TGlyphClass* output = item->FirstOutputClass();
        if (item->InputCount() == 0 || output == nullptr || output->GlyphCount() == 0) {
            continue;
        }
        // The vector is shared by all items, so the previous item's components must go first.
        components.clear();
        for (const TGlyphClass* input : item->Input()) {
            if (input != nullptr && input->GlyphCount() > 0) {
                components.push_back(input->Glyphs().Items(0));
            }
        }
        aAdd(output->Glyphs().Items(0), false, components);
    }
    return true;
}

// Judges each item by the first glyph of its classes. The result adds up what marking the outputs
// returns, while the glyph types are worked out for unused ligatures too.
int32_t TGSUBLigatureLookupSub::MarkGlyphFlags() {
    int32_t result = 0;
    for (const TGSUBSimpleItem* item : Items()) {
        if (item->InputCount() == 0) {
            continue;
        }
        bool used = true;
        int32_t k = 0;
        for (const TGlyphClass* input : item->Input()) {
            if (input == nullptr || input->GlyphCount() == 0) {
                continue;
            }
            const TGlyphContainer* glyph = input->Glyphs().Items(0);
            // One unused component is enough to keep the ligature from being marked.
            used = used && glyph->IsUsed();
            const TGlyphOpenTypeType type = glyph->OTTypeUsed();
            // k counts the components that are bases or ligatures; marks add nothing.
            k += type == TGlyphOpenTypeType::gotBase || type == TGlyphOpenTypeType::gotLigature ? 1 : 0;
        }
        TGlyphClass* output = item->OutputCount() > 0 ? item->Output().Items(0) : nullptr;
        if (output == nullptr || output->GlyphCount() == 0) {
            continue;
        }
        if (used) {
            result += output->MarkGlyphFlags(TGlyphContainerFlag::gfOTLFGSUB, 1);
        }
        const TGlyphClass* first = item->Input().Items(0);
        if (first == nullptr || first->GlyphCount() == 0) {
            continue;
        }
        // The first component decides the type. Base plus mark gives k = 1 and stays a base, while
        // base plus base gives k = 2 and becomes a ligature of 2 components. A first component of
        // another type leaves the output's type alone.
        switch (first->Glyphs().Items(0)->OTTypeUsed()) {
        case TGlyphOpenTypeType::gotBase:
            if (k < 2) {
                output->SetOTTypeCalc(TGlyphOpenTypeType::gotBase, 0);
            } else {
                output->SetOTTypeCalc(TGlyphOpenTypeType::gotLigature, k);
            }
            break;
        case TGlyphOpenTypeType::gotLigature:
            // The first component has counted itself, so a ligature followed by a base passes 2.
            output->SetOTTypeCalc(TGlyphOpenTypeType::gotLigature, k);
            break;
        case TGlyphOpenTypeType::gotMark:
            output->SetOTTypeCalc(TGlyphOpenTypeType::gotMark, 0);
            break;
        default:
            break;
        }
    }
    return result;
}

void TGSUBLigatureLookupSub::PrepareForFontSave() {
    // Runs from the end because BreakItem puts several items in the place of one: positions above
    // i shift, those still to be visited do not.
    for (int32_t i = Items().Count() - 1; i >= 0; --i) {
        BreakItem(i);
    }
    Items().PrepareForFontSave();
}

void TGSUBLigatureLookupSub::BreakItem(int32_t aIndex) {
    const TGSUBSimpleItem* source = Items().Items(aIndex);
    const TGlyphClass* output = source->FirstOutputClass();
    const int64_t p = CombinationCount(source->Input());
    // p below 2 covers both an item that is already a single combination and one with a nil or
    // empty class, which has none. Such items stay as they are.
    if (source->InputCount() == 0 || p < 2 || output == nullptr || output->GlyphCount() == 0) {
        return;
    }
    // The item leaves the list but lives on in this local, so its input classes can still be read
    // while its replacements are inserted.
    std::unique_ptr<TGSUBSimpleItem> item = Items().ExtractItem(aIndex);
    const bool sameSize = p == output->GlyphCount();
    int32_t n = 0;
    ForEachGlyphCombination(item->Input(), [&](const std::vector<TGlyphContainer*>& aGlyphs) {
        // Each new item goes in at the same position and pushes the earlier ones back, so
        // combinations 0, 1, 2 end up as 2, 1, 0.
        TGSUBSimpleItem* broken = Items().InsertItem(aIndex);
        for (TGlyphContainer* glyph : aGlyphs) {
            broken->Input().Add(SingleClass(glyph));
        }
        broken->Output().Add(SingleClass(output->Glyphs().Items(sameSize ? n++ : 0)));
    });
}

} // namespace qm
