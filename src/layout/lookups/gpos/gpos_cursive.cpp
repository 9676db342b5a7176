// Cursive attachment: CursivePosFormat1 read and written, and the joining of a glyph to the glyph before
// it. Entry anchors are the mark side, exit anchors the base side of the font's entry/exit class.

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
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/shaping/run/script_segment.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/layer_instances.h"

namespace qm {

namespace {

constexpr uint8_t kKindCursive = 7;
// Bit 0 of the lookup flags: the last glyph of a cursive chain stays on the baseline.
constexpr uint16_t kLookupFlagRightToLeft = 0x0001;

const TOTGPOSAnchor* FirstValidAnchor(const TVarAnchorLayerInstance& aInstance) {
    const TOTGPOSAnchor* anchor =
        aInstance.Anchors() != nullptr ? aInstance.Anchors()->FindAnchor(0) : nullptr;
    return IsAnchorValid(anchor) ? anchor : nullptr;
}

} // namespace

TGPOSCursiveLookupSub::TGPOSCursiveLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                             TAbstractFeatureSetLookup* aParent)
    : TGPOSXXXLookupSub(aFeatureSet, aParent) {}

std::unique_ptr<TAbstractFeatureSetLookupSub>
TGPOSCursiveLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGPOSCursiveLookupSub>(aFeatureSet, aParent);
}

bool TGPOSCursiveLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
    if (aSubTable == this) {
        return false;
    }
    const auto* other = dynamic_cast<const TGPOSCursiveLookupSub*>(aSubTable);
    return other != nullptr && SameLookupKind(*this, *other) && SameClasses(*fBases, *other->fBases) &&
           SameClasses(*fMarks, *other->fMarks);
}

void TGPOSCursiveLookupSub::BreakClass(TGlyphClass* aClass) {
    BreakClassIn(*fBases, aClass);
    BreakClassIn(*fMarks, aClass);
}

void TGPOSCursiveLookupSub::RemoveClass(TGlyphClass* aClass) {
    while (fBases->Remove(aClass) >= 0) {
    }
    while (fMarks->Remove(aClass) >= 0) {
    }
}

void TGPOSCursiveLookupSub::DeleteMarkedItems() {
    fBases->DeleteMarkedGlyphs();
    fMarks->DeleteMarkedGlyphs();
}

void TGPOSCursiveLookupSub::ReferenceAnchors() {
    TGlyphAnchors* anchors = FeatureSet()->Anchors();
    TAnchorClass* entryExit = FeatureSet()->AnchorClasses()->EntryExitClass();
    for (const TGlyphClassReferenceList* list : {fBases.get(), fMarks.get()}) {
        for (const TGlyphClass* glyphClass : *list) {
            if (glyphClass == nullptr) {
                continue;
            }
            for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
                anchors->ReferenceAnchor(glyph, entryExit, list == fMarks.get(), 0);
            }
        }
    }
}

void TGPOSCursiveLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    const int64_t start = aStream.Position();
    TSubtableFormat posFormat;
    ReadTableRecord(aStream, u"CursivePos", kPosFormatLayout, posFormat);
    if (posFormat.format != 1) {
        return;
    }
    aStream.SetPosition(start);
    TCursivePosFormat1Head head;
    ReadTableRecord(aStream, u"CursivePos", kCursivePosFormat1HeadLayout, head);
    CheckTableBytes(aStream, int64_t{head.entryExitCount} * kEntryExitRecordLayout.Size, u"CursivePos",
                    u"entryExitRecords");
    TOpenTypeCoverageTable coverage(FeatureSet());
    aStream.SeekOffset(start, head.coverageOffset, u"coverageOffset");
    coverage.LoadFromStream(aStream);
    if (coverage.Count() != head.entryExitCount) {
        RaiseError(u"Expecting coverage table to be the same size as number of EntryExit records");
    }
    // Every anchor offset is checked before the first anchor or class is made.
    aStream.SetPosition(start + kCursivePosFormat1HeadLayout.Size);
    std::vector<std::pair<uint16_t, uint16_t>> records;
    for (int32_t i = 0; i < head.entryExitCount; ++i) {
        TEntryExitRecord record;
        kEntryExitRecordLayout.Read(aStream, record);
        const uint16_t entry = record.entryAnchorOffset;
        const uint16_t exit = record.exitAnchorOffset;
        for (const uint16_t offset : {entry, exit}) {
            if (offset != 0 &&
                start + offset > aStream.Size() - static_cast<int64_t>(kAnchorFormat1Layout.Size)) {
                throw EOTLFTableReaderException(
                    Format(u"Invalid GPOS table: EntryExitRecord %d anchor offset %d lies outside the table",
                           {i, offset}));
            }
        }
        records.emplace_back(entry, exit);
    }
    TAnchorClass* entryExit = FeatureSet()->AnchorClasses()->EntryExitClass();
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    for (int32_t i = 0; i < head.entryExitCount; ++i) {
        TGlyphContainer* glyph = CoveredGlyph(coverage.Items(i), u"Cursive attachment");
        if (glyph == nullptr) {
            continue;
        }
        const auto [entry, exit] = records[static_cast<size_t>(i)];
        if (entry != 0) {
            aStream.SetPosition(start + entry);
            ReadAnchor(aStream, glyph, entryExit, true, 0);
            fMarks->Add(classes->ForceByGlyph(glyph));
        }
        if (exit != 0) {
            aStream.SetPosition(start + exit);
            ReadAnchor(aStream, glyph, entryExit, false, 0);
            fBases->Add(classes->ForceByGlyph(glyph));
        }
    }
}

void TGPOSCursiveLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    if (aOptimizer == nullptr) {
        RaiseError(u"A cursive attachment subtable is written through a table optimizer");
    }
    TGlyphClass exits(FeatureSet(), TGlyphClassSource::gcsAuto);
    fBases->GetFlatClass(&exits, true);
    TGlyphClass entries(FeatureSet(), TGlyphClassSource::gcsAuto);
    fMarks->GetFlatClass(&entries, true);
    TGlyphClass covered(FeatureSet(), TGlyphClassSource::gcsAuto);
    covered.AddUniqueByClass(&exits);
    covered.AddUniqueByClass(&entries);
    covered.SortByGlyphId();
    if (covered.GlyphCount() > 0xFFFF) {
        RaiseError(u"A cursive attachment subtable has more glyphs than a subtable can hold");
    }
    TOpenTypeCoverageTable coverage(FeatureSet());
    covered.BuildCoverageTable(coverage);
    TCursivePosFormat1Head head;
    head.posFormat = 1;
    head.coverageOffset = aOptimizer->OptStoreCoverageField(
        aStream, aStream.Position(), kCursivePosFormat1HeadLayout, u"coverageOffset", &coverage);
    head.entryExitCount = static_cast<uint16_t>(covered.GlyphCount());
    kCursivePosFormat1HeadLayout.Write(aStream, head);
    TAnchorClass* entryExit = FeatureSet()->AnchorClasses()->EntryExitClass();
    for (TGlyphContainer* glyph : covered.Glyphs()) {
        // Cursive records, unlike mark records, may leave an anchor out with a NULL offset.
        const int64_t at = aStream.Position();
        auto anchorOffset = [&](bool aEntry, const char16_t* aField) {
            const bool listed = aEntry ? entries.HasGlyph(glyph) : exits.HasGlyph(glyph);
            return listed ? static_cast<uint16_t>(aOptimizer->OptStoreAnchorEx(
                                aStream, at + kEntryExitRecordLayout.OffsetOf(aField),
                                TOffsetFormat::ofuint16, glyph, entryExit, aEntry, 0, true))
                          : uint16_t{0};
        };
        TEntryExitRecord record;
        record.entryAnchorOffset = anchorOffset(true, u"entryAnchorOffset");
        record.exitAnchorOffset = anchorOffset(false, u"exitAnchorOffset");
        kEntryExitRecordLayout.Write(aStream, record);
    }
}

bool TGPOSCursiveLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex,
                                       int32_t aAlternateIndex) {
    (void)aAlternateIndex;
    if (aScriptSegment->AtBreakPoint() || aIndex <= 0 || !aScriptSegment->ValidIndex(aIndex)) {
        return false;
    }
    const TAbstractFeatureSetLookup* lookup = Parent();
    const uint16_t flags = lookup != nullptr ? lookup->Flags() : 0;
    const TGlyphClass* filterClass = lookup != nullptr ? lookup->FilterClass() : nullptr;
    // A glyph the lookup flags skip is not joined, as in every shaper and in the font.
    if (aScriptSegment->IgnoreGlyph(aIndex, flags, filterClass)) {
        return false;
    }
    const int32_t previous = aScriptSegment->GetPrecedingBaseGlyph(aIndex, flags, filterClass, kKindCursive);
    if (previous < 0) {
        return false;
    }
    TGlyphContainer* exitGlyph = aScriptSegment->Items(previous)->fGlyph;
    TGlyphContainer* entryGlyph = aScriptSegment->Items(aIndex)->fGlyph;
    TGlyphClass* exitClass = fBases->FindClassByGlyph(exitGlyph);
    TGlyphClass* entryClass = fMarks->FindClassByGlyph(entryGlyph);
    if (exitClass == nullptr || entryClass == nullptr) {
        return false;
    }
    TGlyphAnchors* anchors = FeatureSet()->Anchors();
    TBaseLayer* layer =
        aScriptSegment->LayerInstance() != nullptr ? aScriptSegment->LayerInstance()->Layer() : nullptr;
    const auto exitAnchors = anchors->InstanceNeededExit(exitGlyph, layer);
    const auto entryAnchors = anchors->InstanceNeededEntry(entryGlyph, layer);
    aScriptSegment->StoreMark(previous, aIndex, exitClass, entryClass, exitGlyph, entryGlyph, 0,
                              FirstValidAnchor(*exitAnchors), FirstValidAnchor(*entryAnchors), true,
                              (flags & kLookupFlagRightToLeft) != 0);
    return true;
}

} // namespace qm
