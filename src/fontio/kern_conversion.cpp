/*
 * Converts between a flat kern table of glyph pairs and GPOS pair adjustment lookups, in both
 * directions. Towards GPOS, each valid kern pair becomes a pair of single-glyph classes with an x
 * advance in the default master; the classes can also be made alone, without a lookup. Towards
 * kern, the subtables that hold nothing but first-glyph x advances are expanded from classes into
 * glyph pairs. Other masters play no part in either direction.
 */
#include "fontio/kern_conversion.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/kern_table.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/feature_array.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/gpos_values.h"
#include "variation/font_masters.h"

#include <memory>
#include <utility>

namespace qm {

namespace {

// The model's kind of a GPOS pair adjustment lookup.
constexpr uint8_t kPairAdjustmentLookupKind = 2;

// Keeps the class list in its fast glyph id mode for the length of a block and ends the mode even
// when an exception leaves the loop. Copying is deleted because a copy would end the mode a second
// time.
class TFastGlyphIdScope {
public:
    explicit TFastGlyphIdScope(TGlyphClassList* aClasses) : fClasses(aClasses) {
        fClasses->BeginFastGlyphId();
    }
    TFastGlyphIdScope(const TFastGlyphIdScope&) = delete;
    TFastGlyphIdScope& operator=(const TFastGlyphIdScope&) = delete;
    ~TFastGlyphIdScope() { fClasses->EndFastGlyphId(); }

private:
    TGlyphClassList* fClasses;
};

TFontMaster* DefaultMasterOf(TOpenTypeFeatureSet* aFeatureSet) {
    TFontContainer* font = aFeatureSet->FontContainer();
    return font != nullptr && font->FontMasters() != nullptr ? font->FontMasters()->DefaultMaster() : nullptr;
}

bool HasCodePointAboveZero(const TGlyphContainer* aGlyph) {
    // A glyph without code points, or with none but 0 or negative ones, counts as unencoded, and
    // GPOSToKern leaves its pairs out.
    for (int32_t codePoint : aGlyph->Codepoints()) {
        if (codePoint > 0) {
            return true;
        }
    }
    return false;
}

bool BothEncoded(const TGlyphContainer* aLeft, const TGlyphContainer* aRight) {
    return aLeft != nullptr && aRight != nullptr && HasCodePointAboveZero(aLeft) &&
           HasCodePointAboveZero(aRight);
}

// Only x advances on the first glyph are what a kern table can hold.
bool IsKernTableSubtable(const TGPOSPairLookupSub& aSub) {
    // Both formats are compared whole, not by testing a bit: a left format of 0x0005, x placement
    // plus x advance, fails, and so does any value on the second glyph.
    return ValueFormatsToWord(aSub.GetValueFormatsLeft()) == 0x0004 &&
           ValueFormatsToWord(aSub.GetValueFormatsRight()) == 0;
}

void AddPairsOfSubtable(const TGPOSPairLookupSub& aSub, TTableKern& aKernTable) {
    for (const TGPOSPair* pair : aSub.Items()) {
        const TGPOSValueLayerMasterPrimary* layer = pair->fLayersFirst->DefaultMaster();
        // A pair with no layer for the default master reads as 0 and is skipped like a real zero.
        const int32_t value = layer != nullptr ? layer->fValue->fXAdvance.Get() : 0;
        if (value == 0 || pair->ClassFirst() == nullptr || pair->ClassSecond() == nullptr) {
            continue;
        }
        // Every left glyph is combined with every right glyph at the same value: classes of 3 and
        // 4 encoded glyphs give 12 kern pairs.
        for (const TGlyphContainer* left : pair->ClassFirst()->Glyphs()) {
            for (const TGlyphContainer* right : pair->ClassSecond()->Glyphs()) {
                if (BothEncoded(left, right)) {
                    aKernTable.AddKerningPairNew(left->GlyphIndex(), right->GlyphIndex(), value);
                }
            }
        }
    }
}

// Whether both glyphs of the pair are in the font; a warning when not.
bool NamesFontGlyphs(const TFontContainer& aFont, const TKerningPairEx& aPair) {
    if (aFont.ValidGlyphId(aPair.Left) && aFont.ValidGlyphId(aPair.Right)) {
        return true;
    }
    TWarningCollector::AddFmt(
        u"kern pair (%d, %d) names a glyph the font does not have (%d glyphs); skipped.",
        {int32_t{aPair.Left}, int32_t{aPair.Right}, aFont.Count()});
    return false;
}

// The single-glyph classes of the pair's glyphs, made where there are none yet: the right glyph's
// first, so that new classes join the class list in the order the import has always added them.
std::pair<TGlyphClass*, TGlyphClass*> ForcePairClasses(TGlyphClassList& aClasses,
                                                       const TKerningPairEx& aPair) {
    // Separate statements fix the order of creation; calls placed in the returned braces would be
    // evaluated left to right and make the left class first.
    TGlyphClass* right = aClasses.ForceByGlyphId(aPair.Right);
    TGlyphClass* left = aClasses.ForceByGlyphId(aPair.Left);
    return {left, right};
}

} // namespace

TKerningConverter::TKerningConverter() = default;

TKerningConverter::~TKerningConverter() = default;

// Requires a font container as soon as the kern table holds a pair, since each pair is checked
// against its glyphs. A kern pair (36, 57) of -80 becomes a class holding glyph 36, a class
// holding glyph 57 and an x advance of -80 on the first.
TGPOSPairLookup* TKerningConverter::KernToGPOS(TOpenTypeFeatureSet* aFeatureSet, TTableKern* aKernTable) {
    auto* lookup = static_cast<TGPOSPairLookup*>(aFeatureSet->AddLookup(&TGPOSPairLookup::Create));
    lookup->SetName(kKernTableLookupName);
    auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    TFontContainer* font = aFeatureSet->FontContainer();
    TFontMaster* defaultMaster = DefaultMasterOf(aFeatureSet);
    TGlyphClassList* classes = aFeatureSet->GlyphClasses();
    const TFastGlyphIdScope fastGlyphIds(classes);
    // An upper bound: pairs skipped for missing glyphs leave some of the capacity unused.
    sub->Items().SetCapacity(aKernTable->Count());
    for (int32_t i = 0; i < aKernTable->Count(); ++i) {
        const TKerningPairEx* kernPair = aKernTable->Get(i);
        if (!NamesFontGlyphs(*font, *kernPair)) {
            continue;
        }
        const auto [left, right] = ForcePairClasses(*classes, *kernPair);
        auto pair = std::make_unique<TGPOSPair>(aFeatureSet, left, right);
        pair->fLayersFirst->ForceMaster(defaultMaster, false)->fValue->fXAdvance = kernPair->Value;
        // The second glyph gets a layer for the default master too, but no value is set on it.
        pair->fLayersSecond->ForceMaster(defaultMaster, false);
        sub->Items().Add(std::move(pair));
    }
    return lookup;
}

// Uses the same glyph check, warnings and class order as KernToGPOS, so both ask for the same
// classes in the same sequence.
void TKerningConverter::ForcePairClassesOnly(TOpenTypeFeatureSet* aFeatureSet, TTableKern* aKernTable) {
    const TFontContainer* font = aFeatureSet->FontContainer();
    TGlyphClassList* classes = aFeatureSet->GlyphClasses();
    const TFastGlyphIdScope fastGlyphIds(classes);
    for (int32_t i = 0; i < aKernTable->Count(); ++i) {
        const TKerningPairEx* kernPair = aKernTable->Get(i);
        if (NamesFontGlyphs(*font, *kernPair)) {
            ForcePairClasses(*classes, *kernPair);
        }
    }
}

void TKerningConverter::GPOSToKern(TOpenTypeFeatureSet* aFeatureSet, TTableKern* aKernTable) {
    // The old pairs are gone even when no lookup qualifies, in which case the table ends up empty.
    aKernTable->Clear();
    TOpenTypeFeatureArray entries(aFeatureSet);
    entries.RemoveGSUB();
    // Together with the GSUB removal this is what makes the cast to TGPOSPairLookupSub below
    // valid; a subtable of another kind must not reach it.
    entries.RemoveAllGPOSLookupsExcept(kPairAdjustmentLookupKind);
    // Several features can refer to one lookup, and its pairs would otherwise be expanded once per
    // reference.
    entries.RemoveDuplicateLookups();
    for (const TOpenTypeFeatureArrayEntry* entry : entries.Entries()) {
        for (const TAbstractFeatureSetLookupSub* lookupSub : entry->fLookup->SubTables()) {
            const auto* sub = static_cast<const TGPOSPairLookupSub*>(lookupSub);
            if (IsKernTableSubtable(*sub)) {
                AddPairsOfSubtable(*sub, *aKernTable);
            }
        }
    }
    // The same glyph pair can still arise from overlapping classes or from different subtables, so
    // the finished table is reduced once at the end.
    aKernTable->RemoveDuplicates();
}

} // namespace qm
