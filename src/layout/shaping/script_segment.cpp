#include "layout/shaping/script_segment.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/font_data_enums.h"
#include "fontdata/unicode_names.h"
#include "layout/model/glyph_class.h"
#include "layout/shaping/otlf_debug_data.h"
#include "rtl/exceptions.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>

namespace qm {

namespace {

int64_t SegmentClockNowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The lookup flag bits that skip glyphs by their GDEF type.
constexpr uint16_t SkipFlagIgnoreBaseGlyphs = 0x0002;
constexpr uint16_t SkipFlagIgnoreLigatures = 0x0004;
constexpr uint16_t SkipFlagIgnoreMarks = 0x0008;

} // namespace

TScriptSegment::TScriptSegment()
    : fLayerInstance(std::make_unique<TBaseLayerInstance>()),
      fOwnedDebugData(std::make_unique<TOTLFDebugData>()), fDebugData(fOwnedDebugData.get()),
      fBidiClass(TBidiClass::bcUnknown) {}

TScriptSegment::TScriptSegment(TOpenTypeScriptTag script) : TScriptSegment() {
    Script = script;
}

TScriptSegment::~TScriptSegment() = default;

TGlyphPositioning* TScriptSegment::AddGlyph(TGlyphContainer* glyph, TSmartChar* smartChar) {
    auto positioning = std::make_unique<TGlyphPositioning>(this, glyph, smartChar);
    TGlyphPositioning* result = positioning.get();
    Add(std::move(positioning));
    return result;
}

bool TScriptSegment::OutOfTime() const {
    return fTimeout > 0 && SegmentClockNowMilliseconds() - fTimeLimitStart > fTimeout;
}

void TScriptSegment::SetTimeLimit(int32_t aTimeout) {
    fTimeout = aTimeout;
    fTimeLimitStart = SegmentClockNowMilliseconds();
}

bool TScriptSegment::AtBreakPoint() const {
    return false;
}

void TScriptSegment::ResetRunIndex() {
    fRunIndex = fRunModeIsReverse ? Count() - 1 : 0;
}

bool TScriptSegment::Running() const {
    // Both bounds in both modes: a pass that removed glyphs behind a reverse run index must end rather
    // than hand a subtable an index past the last glyph.
    return ValidIndex(fRunIndex);
}

void TScriptSegment::NextRunIndex() {
    fRunIndex += fRunModeIsReverse ? -1 : 1;
}

bool TScriptSegment::DoProcess(uint32_t /*aFeatureTag*/, int32_t aIndex) const {
    if (!ValidIndex(aIndex)) {
        RaiseListIndexError(aIndex, Count());
    }
    return true;
}

bool TScriptSegment::IgnoreGlyph(int32_t aIndex, uint16_t aFlags, const TGlyphClass* aFilterClass) const {
    const TGlyphContainer* glyph = Items(aIndex)->fGlyph;
    if (glyph == nullptr) {
        // A record without a glyph has no GDEF type to skip it by.
        return false;
    }
    switch (glyph->OTTypeUsed()) {
    case TGlyphOpenTypeType::gotBase:
        return (aFlags & SkipFlagIgnoreBaseGlyphs) != 0;
    case TGlyphOpenTypeType::gotLigature:
        return (aFlags & SkipFlagIgnoreLigatures) != 0;
    case TGlyphOpenTypeType::gotMark:
        if ((aFlags & SkipFlagIgnoreMarks) != 0) {
            return true;
        }
        return aFilterClass != nullptr && !aFilterClass->HasGlyph(glyph);
    default:
        return false;
    }
}

int32_t TScriptSegment::GetNextCompGlyph(int32_t aIndex, uint16_t aFlags,
                                         const TGlyphClass* aFilterClass) const {
    // Starting before the first glyph (aIndex -1) is a walk from the run's start; from the last glyph
    // or beyond there is nothing after (tested first, so that no index arithmetic can overflow).
    if (aIndex < -1 || aIndex >= Count() - 1) {
        return -1;
    }
    for (int32_t i = aIndex + 1; i < Count(); ++i) {
        if (!IgnoreGlyph(i, aFlags, aFilterClass)) {
            return i;
        }
    }
    return -1;
}

int32_t TScriptSegment::GetPrevCompGlyph(int32_t aIndex, uint16_t aFlags,
                                         const TGlyphClass* aFilterClass) const {
    // Starting after the last glyph (aIndex = Count) is a walk from the run's end; from the first glyph
    // or before it there is nothing before.
    if (aIndex > Count() || aIndex <= 0) {
        return -1;
    }
    for (int32_t i = aIndex - 1; i >= 0; --i) {
        if (!IgnoreGlyph(i, aFlags, aFilterClass)) {
            return i;
        }
    }
    return -1;
}

bool TScriptSegment::LTR() const {
    return fBidiClass != TBidiClass::bcRightToLeft && fBidiClass != TBidiClass::bcArabicLetter;
}

void TScriptSegment::SetBidiClass(TBidiClass aValue) {
    switch (aValue) {
    case TBidiClass::bcLeftToRight:
    case TBidiClass::bcRightToLeft:
    case TBidiClass::bcArabicLetter:
        fBidiClass = aValue;
        break;
    default:
        fBidiClass = TBidiClass::bcUnknown;
        break;
    }
}

void TScriptSegment::ResetSequence() {
    if (fSequenceMarks != nullptr) {
        fSequenceMarks->Reset();
        return;
    }
    for (TGlyphPositioning* positioning : *this) {
        positioning->InSequence = false;
    }
}

void TScriptSegment::InSequence(int32_t aIndex) {
    if (!ValidIndex(aIndex)) {
        RaiseListIndexError(aIndex, Count());
    }
    if (fSequenceMarks != nullptr) {
        fSequenceMarks->Mark(aIndex);
        return;
    }
    Items(aIndex)->InSequence = true;
}

int32_t TScriptSegment::SequenceIndex(int32_t aSequence) const {
    if (aSequence < 0) {
        return -1;
    }
    if (fSequenceMarks != nullptr) {
        // Nested lookups that removed many glyphs can leave a mark past the end, as HarfBuzz allows for.
        const int32_t position = fSequenceMarks->Position(aSequence);
        return position < Count() ? position : -1;
    }
    int32_t rank = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->InSequence) {
            if (rank == aSequence) {
                return i;
            }
            ++rank;
        }
    }
    return -1;
}

void TScriptSegment::UpdateRunIndex(int32_t aIndex) {
    if (aIndex < fRunIndex) {
        if (fDebugData != nullptr) {
            fDebugData->StoreWarning(u"Illegal run index update!");
        }
    } else {
        fRunIndex = aIndex;
    }
}

void TScriptSegment::BeginRunPass() {
    // Shaping runs on several threads (each on its own font), so the numbers come from one atomic counter.
    static std::atomic<uint64_t> lastSerial{0};
    if (fRunPassLevel++ == 0) {
        fRunPassSerial = ++lastSerial;
        ResetNestedLookupBudget();
    }
}

void TScriptSegment::ResetNestedLookupBudget() {
    fNestedLookupsLeft = std::max<int64_t>(16384, int64_t{64} * Count());
    fNestedLookupsWarned = false;
}

bool TScriptSegment::SpendNestedLookup() {
    if (fNestedLookupsLeft > 0) {
        --fNestedLookupsLeft;
        return true;
    }
    if (!fNestedLookupsWarned) {
        fNestedLookupsWarned = true;
        fDebugData->StoreWarning(u"Too many nested lookups in this run; the others are not applied");
    }
    return false;
}

void TScriptSegment::EndRunPass() {
    if (fRunPassLevel == 0) {
        return;
    }
    if (--fRunPassLevel == 0) {
        fRunPassSerial = 0;
        fRunPassItems.clear();
    }
}

TRunPassCacheItem* TScriptSegment::KeepForRunPass(std::unique_ptr<TRunPassCacheItem> aItem) {
    if (fRunPassLevel == 0) {
        throw EArgumentOutOfRangeException(u"Run pass data kept outside a run pass");
    }
    fRunPassItems.push_back(std::move(aItem));
    return fRunPassItems.back().get();
}

// ---------------------------------------------------------------------------------------------------
// TContextSequenceMarks

void TContextSequenceMarks::Reserve(int32_t aCount) {
    const int32_t capacity = fHeap.empty() ? kInlineMarks : static_cast<int32_t>(fHeap.size());
    if (aCount <= capacity) {
        return;
    }
    std::vector<int32_t> grown(static_cast<size_t>(std::max(aCount, 2 * capacity)));
    std::copy(Data(), Data() + fCount, grown.begin());
    fHeap.swap(grown);
}

void TContextSequenceMarks::Mark(int32_t aIndex) {
    Reserve(fCount + 1);
    Data()[fCount++] = aIndex;
}

void TContextSequenceMarks::AdjustAfterNestedLookup(int32_t aSequence, int32_t aDelta, int32_t& aEnd) {
    if (aSequence < 0 || aSequence >= fCount || aDelta == 0) {
        return;
    }
    int32_t* marks = Data();
    aEnd += aDelta;
    if (aEnd < marks[aSequence]) {
        // More glyphs went than the input had after this mark; the end never goes back before it.
        aDelta += marks[aSequence] - aEnd;
        aEnd = marks[aSequence];
    }
    int32_t next = aSequence + 1;
    if (aDelta > 0) {
        Reserve(fCount + aDelta);
        marks = Data();
    } else {
        aDelta = std::max(aDelta, next - fCount);
        next -= aDelta;
    }
    std::memmove(marks + next + aDelta, marks + next, static_cast<size_t>(fCount - next) * sizeof(int32_t));
    next += aDelta;
    fCount += aDelta;
    for (int32_t j = aSequence + 1; j < next; ++j) {
        marks[j] = marks[j - 1] + 1;
    }
    for (; next < fCount; ++next) {
        marks[next] += aDelta;
    }
}

void TScriptSegment::OverrideFeatureSettings(TOpenTypeFeatureTagRecList& aFeatureTags) const {
    if (fClearCurrentFeatureTags) {
        aFeatureTags.Clear();
    }
    aFeatureTags.DoInclude(fFeatureTagsInclude);
    aFeatureTags.DoExclude(fFeatureTagsExclude);
}

} // namespace qm
