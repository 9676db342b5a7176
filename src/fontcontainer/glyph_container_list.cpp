/*
 * Fills, compares, counts and sorts lists that hold plain pointers to a font's glyphs. Two lists
 * are tested for a shared glyph in three steps: ClearReferences on the first, ReferenceGlyphs on
 * the second, IsReferenced on the first. The counters live in the glyphs and not in the list, so
 * one such test has to end before the next begins. The sort keys for names live there too, and
 * InitSortNames must have filled them before names are compared.
 */
#include "fontcontainer/glyph_container_list.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"

namespace qm {

namespace {

// Compares instead of subtracting, because a - b can overflow: -2147483648 against 1 has to give
// -1.
int CompareInt32(int32_t a, int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A default-master metric of the glyph; 0 for a glyph without a default master layer, so a sort over
// glyphs that are still being built never reads through a missing layer.
int32_t DefaultMasterMetricOrZero(const TGlyphContainer* aGlyph,
                                  int32_t (TOutlineMetrics::*aMetric)() const) {
    const TOutlineMetrics* metrics = aGlyph->DefaultMetrics();
    return metrics != nullptr ? (metrics->*aMetric)() : 0;
}

// The member pointer picks the metric, so three sorts share one comparison. The glyph index
// settles ties: two glyphs of width 500 with indexes 7 and 3 end up as 3, 7.
void SortGlyphsByDefaultMetric(TGlyphContainerList& aList, int32_t (TOutlineMetrics::*aMetric)() const) {
    aList.Sort([aMetric](TGlyphContainer* const& a, TGlyphContainer* const& b) {
        const int result =
            CompareInt32(DefaultMasterMetricOrZero(a, aMetric), DefaultMasterMetricOrZero(b, aMetric));
        return result != 0 ? result : CompareInt32(a->GlyphIndex(), b->GlyphIndex());
    });
}

} // namespace

TGlyphContainerList::~TGlyphContainerList() = default;

void TGlyphContainerList::ClearReferences() {
    for (TGlyphContainer* glyph : *this) {
        glyph->ClearReferences();
    }
}

void TGlyphContainerList::ReferenceGlyphs() {
    for (TGlyphContainer* glyph : *this) {
        glyph->Reference();
    }
}

bool TGlyphContainerList::IsReferenced() const {
    for (const TGlyphContainer* glyph : *this) {
        if (glyph->fReferenceCounter > 0) {
            return true;
        }
    }
    return false;
}

void TGlyphContainerList::Assign(const TGlyphContainerList& aList) {
    // Without this test Clear would empty the source as well, and nothing would be left to copy.
    if (&aList == this) {
        return;
    }
    Clear();
    SetCapacity(aList.Count());
    for (TGlyphContainer* glyph : aList) {
        Add(glyph);
    }
}

bool TGlyphContainerList::Matches(const TGlyphContainerList& aOther) const {
    return Vector() == aOther.Vector();
}

void TGlyphContainerList::AddUnique(TGlyphContainer* aGlyph) {
    if (!Contains(aGlyph)) {
        Add(aGlyph);
    }
}

// Duplicates within aGlyphs collapse too, since each search sees the glyphs added just before.
void TGlyphContainerList::AddUniqueRange(const TGlyphContainerList& aGlyphs) {
    for (TGlyphContainer* glyph : aGlyphs) {
        AddUnique(glyph);
    }
}

// Null entries are skipped here. GetScriptEnum may compute and store a glyph's script, so the
// glyphs can change although the list is const.
int32_t TGlyphContainerList::ByScript(uint32_t aScript) const {
    int32_t count = 0;
    for (TGlyphContainer* glyph : *this) {
        if (glyph != nullptr && static_cast<uint32_t>(glyph->GetScriptEnum()) == aScript) {
            ++count;
        }
    }
    return count;
}

void TGlyphContainerList::SortByGlyphId() {
    Sort([](TGlyphContainer* const& a, TGlyphContainer* const& b) {
        return CompareInt32(a->GlyphIndex(), b->GlyphIndex());
    });
}

void TGlyphContainerList::SortByCodePoint() {
    Sort([](TGlyphContainer* const& a, TGlyphContainer* const& b) {
        int result = CompareInt32(a->FirstCodePoint(), b->FirstCodePoint());
        return result != 0 ? result : CompareInt32(a->GlyphIndex(), b->GlyphIndex());
    });
}

void TGlyphContainerList::SortByAdvanceWidth() {
    SortGlyphsByDefaultMetric(*this, &TOutlineMetrics::IntValueAW);
}

void TGlyphContainerList::SortByLSB() {
    SortGlyphsByDefaultMetric(*this, &TOutlineMetrics::IntValueLSB);
}

void TGlyphContainerList::SortByRSB() {
    SortGlyphsByDefaultMetric(*this, &TOutlineMetrics::IntValueRSB);
}

void TGlyphContainerList::InitSortNames(TFontContainer& aFontContainer) {
    aFontContainer.UpdateIndexes();
    TFastGlyphNameSearchScope fastNames(aFontContainer);
    // Clears the whole font and not just this list, so keys from an earlier sort of another list
    // do not linger.
    for (TGlyphContainer* glyph : aFontContainer) {
        glyph->fSortName.clear();
    }
    for (TGlyphContainer* glyph : *this) {
        glyph->fSortName =
            aFontContainer.GlyphSortKey(glyph) + u"-1-" + TFontContainer::GlyphSortSuffix(glyph);
    }
}

// The keys are built once per glyph beforehand, so a comparison only reads two finished strings.
void TGlyphContainerList::SortByGlyphName(TFontContainer& aFontContainer) {
    InitSortNames(aFontContainer);
    Sort([](TGlyphContainer* const& a, TGlyphContainer* const& b) {
        const int result = CompareStr(a->fSortName, b->fSortName);
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    });
}

} // namespace qm
