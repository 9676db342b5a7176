// Cursive attachment: CursivePosFormat1 read and written, and the joining of a glyph to the glyph before
// it. Entry anchors are the mark side, exit anchors the base side of the subtable's cursive class.

#include "layout/lookups/gpos/gpos_lookups.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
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
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/layer_instances.h"

#include <utility>
#include <vector>

namespace qm {

namespace {

constexpr uint8_t kKindCursive = 7;
// Bit 0 of the lookup flags: the last glyph of a cursive chain stays on the baseline.
constexpr uint16_t kLookupFlagRightToLeft = 0x0001;

// Looks at component 0, the one under which this subtable reads and writes its anchors. Null when
// the instance has no anchors, none for that component, or one that IsAnchorValid rejects.
const TOTGPOSAnchor* FirstValidAnchor(const TVarAnchorLayerInstance& aInstance) {
    const TOTGPOSAnchor* anchor =
        aInstance.Anchors() != nullptr ? aInstance.Anchors()->FindAnchor(0) : nullptr;
    return IsAnchorValid(anchor) ? anchor : nullptr;
}

// The sets a cursive subtable's anchors are read into once, to be compared with the cursive classes,
// and then dropped: no set outlives the probe's class.
class TProbeAnchorSets {
public:
    explicit TProbeAnchorSets(TGlyphAnchors& aAnchors) : fAnchors(aAnchors) {}
    // The sets are recognised by the address of fClass, which a copy would not share.
    TProbeAnchorSets(const TProbeAnchorSets&) = delete;
    TProbeAnchorSets& operator=(const TProbeAnchorSets&) = delete;
    // Needs fAnchors to be alive still. A glyph touched for both its entry and its exit is visited
    // twice; the second visit finds no probe set left. The member fClass is destroyed after this
    // body, so the sets go before the class they refer to.
    ~TProbeAnchorSets() {
        for (const TGlyphContainer* glyph : fGlyphs) {
            TAnchorContainer* container = fAnchors.ByGlyph(glyph);
            TVarAnchorSetList* sets = container != nullptr ? container->AnchorSets() : nullptr;
            // Counts down, because a deletion moves the later items forward; a missing list starts
            // at -1 and skips the loop.
            for (int32_t i = sets != nullptr ? sets->Count() - 1 : -1; i >= 0; --i) {
                if (sets->Items(i)->AnchorClass() == &fClass) {
                    sets->Delete(i);
                }
            }
        }
    }

    TAnchorClass* Class() { return &fClass; }
    void Touch(const TGlyphContainer* aGlyph) { fGlyphs.push_back(aGlyph); }

private:
    TGlyphAnchors& fAnchors;
    // The id lies one below LowestCursiveClassId, which keeps it apart from the ids that start
    // there.
    TAnchorClassCursive fClass{TAnchorClassList::LowestCursiveClassId - 1};
    std::vector<const TGlyphContainer*> fGlyphs;
};

// aClass has no anchor for the glyph on that side, or the same one as the probe in every master.
bool AgreesWithProbe(const TGlyphAnchors& aAnchors, const TGlyphContainer* aGlyph, TAnchorClass* aClass,
                     TAnchorClass* aProbe, bool aEntry) {
    const TVarAnchorSet* held = aAnchors.FindAnchorSet(aGlyph, aClass, aEntry);
    // Nothing is held on this side, so the subtable's anchor can join the class without replacing
    // one that other subtables use.
    if (held == nullptr || !held->AnchorsLayers()->ContainsAnchor(0)) {
        return true;
    }
    const TVarAnchorSet* probe = aAnchors.FindAnchorSet(aGlyph, aProbe, aEntry);
    return probe != nullptr && probe->AnchorsLayers()->MatchesComponent(*held->AnchorsLayers(), 0);
}

} // namespace

TGPOSCursiveLookupSub::TGPOSCursiveLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                             TAbstractFeatureSetLookup* aParent)
    : TGPOSXXXLookupSub(aFeatureSet, aParent) {}

std::unique_ptr<TAbstractFeatureSetLookupSub>
TGPOSCursiveLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGPOSCursiveLookupSub>(aFeatureSet, aParent);
}

// A null fAnchorClass stands for the feature set's EntryExitClass, so code that needs the class
// has to ask here and not read the field.
TAnchorClass* TGPOSCursiveLookupSub::AnchorClass() const {
    return fAnchorClass != nullptr ? fAnchorClass : FeatureSet()->AnchorClasses()->EntryExitClass();
}

// The default class is stored as null, whether the caller passes it explicitly or the field was
// never set.
void TGPOSCursiveLookupSub::SetAnchorClass(TAnchorClass* aAnchorClass) {
    fAnchorClass = aAnchorClass == FeatureSet()->AnchorClasses()->EntryExitClass() ? nullptr : aAnchorClass;
}

// The anchors themselves need no comparison: they are held per glyph, class and side, so the same
// anchor class and the same glyph classes lead to the same anchors. A null argument fails the cast
// and gives false.
bool TGPOSCursiveLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
    if (aSubTable == this) {
        return false;
    }
    const auto* other = dynamic_cast<const TGPOSCursiveLookupSub*>(aSubTable);
    return other != nullptr && SameLookupKind(*this, *other) && other->AnchorClass() == AnchorClass() &&
           SameClasses(*fBases, *other->fBases) && SameClasses(*fMarks, *other->fMarks);
}

void TGPOSCursiveLookupSub::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TGPOSXXXLookupSub::AssignQM14(aSource);
    const TAnchorClass* sourceClass = CheckedCast<TGPOSCursiveLookupSub>(aSource)->AnchorClass();
    // The class is carried over by its id, since the source may belong to another feature set,
    // whose class pointers mean nothing in this one.
    SetAnchorClass(FeatureSet()->AnchorClasses()->ForceCursiveClassById(sourceClass->Id(), u"CursivePos"));
}

void TGPOSCursiveLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TGPOSXXXLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
    // Streams before the version tested below hold no class id; for them the subtable stays on the
    // default class.
    fAnchorClass = nullptr;
    if (aVersion >= TOpenTypeFeatureSet::ProjectStreamVersionCursiveClasses) {
        RequireRemainingDetailed(aStream, 4, u"cursive subtable anchor class");
        SetAnchorClass(FeatureSet()->AnchorClasses()->ForceCursiveClassById(StreamReadInteger(aStream),
                                                                            u"cursive subtable"));
    }
}

void TGPOSCursiveLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
    TGPOSXXXLookupSub::SaveToProjectStreamQM14(aStream);
    // The id comes behind the base class's data and under the same version condition as in the
    // loader. If the two conditions differed, everything after this field would be read 4 bytes
    // out of step.
    if (FeatureSet()->ProjectStreamVersionToWrite() >=
        TOpenTypeFeatureSet::ProjectStreamVersionCursiveClasses) {
        StreamWriteInteger(aStream, AnchorClass()->Id());
    }
}

void TGPOSCursiveLookupSub::BreakClass(TGlyphClass* aClass) {
    BreakClassIn(*fBases, aClass);
    BreakClassIn(*fMarks, aClass);
}

void TGPOSCursiveLookupSub::RemoveClass(TGlyphClass* aClass) {
    // The list may refer to the class more than once, so Remove is repeated until a negative
    // result says that none is left.
    while (fBases->Remove(aClass) >= 0) {
    }
    while (fMarks->Remove(aClass) >= 0) {
    }
}

void TGPOSCursiveLookupSub::DeleteMarkedItems() {
    fBases->DeleteMarkedGlyphs();
    fMarks->DeleteMarkedGlyphs();
}

// References component 0 of each listed glyph: the exit anchor for glyphs in fBases, the entry
// anchor for those in fMarks. A glyph in both lists gets both referenced.
void TGPOSCursiveLookupSub::ReferenceAnchors() {
    TGlyphAnchors* anchors = FeatureSet()->Anchors();
    TAnchorClass* cursiveClass = AnchorClass();
    for (const TGlyphClassReferenceList* list : {fBases.get(), fMarks.get()}) {
        for (const TGlyphClass* glyphClass : *list) {
            if (glyphClass == nullptr) {
                continue;
            }
            for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
                anchors->ReferenceAnchor(glyph, cursiveClass, list == fMarks.get(), 0);
            }
        }
    }
}

// A format other than 1 leaves the subtable as it was. For format 1 the coverage and all offsets
// are checked, then the anchor class is chosen, and only then are anchors read into the feature
// set. The choice has to come first because anchors are shared by all subtables that use the same
// class.
void TGPOSCursiveLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    const int64_t start = aStream.Position();
    TSubtableFormat posFormat;
    ReadTableRecord(aStream, u"CursivePos", kPosFormatLayout, posFormat);
    if (posFormat.format != 1) {
        return;
    }
    // The head record contains the format field again, so reading restarts at the subtable's first
    // byte.
    aStream.SetPosition(start);
    TCursivePosFormat1Head head;
    ReadTableRecord(aStream, u"CursivePos", kCursivePosFormat1HeadLayout, head);
    // Checked while the stream still stands right behind the head and before a vector is sized
    // from the count. A record is two 16-bit offsets, so 100 records need 400 bytes.
    CheckTableBytes(aStream, int64_t{head.entryExitCount} * kEntryExitRecordLayout.Size, u"CursivePos",
                    u"entryExitRecords");
    TOpenTypeCoverageTable coverage(FeatureSet());
    aStream.SeekOffset(start, head.coverageOffset, u"coverageOffset");
    coverage.LoadFromStream(aStream);
    // Record i belongs to coverage entry i, so with unequal counts some glyph or record would have
    // no partner.
    if (coverage.Count() != head.entryExitCount) {
        RaiseError(u"Expecting coverage table to be the same size as number of EntryExit records");
    }
    // Every anchor offset is checked before the first anchor or class is made.
    aStream.SetPosition(start + kCursivePosFormat1HeadLayout.Size);
    std::vector<TEntryExitRecord> records(head.entryExitCount);
    for (int32_t i = 0; i < head.entryExitCount; ++i) {
        TEntryExitRecord& record = records[static_cast<size_t>(i)];
        kEntryExitRecordLayout.Read(aStream, record);
        for (const uint16_t offset : {record.entryAnchorOffset, record.exitAnchorOffset}) {
            // Offset 0 means that the glyph has no such anchor. Any other must leave room for a
            // format 1 anchor, which takes 6 bytes: with start 1000 and a stream of 2000 bytes,
            // 994 is the largest offset accepted.
            if (offset != 0 &&
                start + offset > aStream.Size() - static_cast<int64_t>(kAnchorFormat1Layout.Size)) {
                throw EOTLFTableReaderException(
                    Format(u"Invalid GPOS table: EntryExitRecord %d anchor offset %d lies outside the table",
                           {i, offset}));
            }
        }
    }
    std::vector<TEntryExitRead> reads;
    reads.reserve(records.size());
    for (int32_t i = 0; i < head.entryExitCount; ++i) {
        TGlyphContainer* glyph = CoveredGlyph(coverage.Items(i), u"Cursive attachment");
        // A record whose glyph is not found is dropped. The glyph is kept beside its offsets,
        // because positions in reads then no longer equal coverage indices.
        if (glyph != nullptr) {
            const TEntryExitRecord& record = records[static_cast<size_t>(i)];
            reads.push_back({glyph, record.entryAnchorOffset, record.exitAnchorOffset});
        }
    }
    TAnchorClass* cursiveClass = ClassAgreeingWith(aStream, start, reads);
    SetAnchorClass(cursiveClass);
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    // A glyph with both offsets ends up in fMarks and fBases, one with neither in no list. Each
    // read is positioned from start, as the one before it has moved the stream.
    for (const TEntryExitRead& read : reads) {
        if (read.Entry != 0) {
            aStream.SetPosition(start + read.Entry);
            ReadAnchor(aStream, read.Glyph, cursiveClass, true, 0);
            fMarks->Add(classes->ForceByGlyph(read.Glyph));
        }
        if (read.Exit != 0) {
            aStream.SetPosition(start + read.Exit);
            ReadAnchor(aStream, read.Glyph, cursiveClass, false, 0);
            fBases->Add(classes->ForceByGlyph(read.Glyph));
        }
    }
}

// Picks the class the subtable's anchors are loaded into. A class holds one entry and one exit
// anchor per glyph, so two subtables that place the exit of the same glyph differently need two
// classes. If CursiveClass(0) has that exit at x 500 and this subtable has it at 480, that class
// is refused, and the next one that has either no exit for the glyph or the same one can be taken.
// The stream is left wherever the last read ended.
TAnchorClass* TGPOSCursiveLookupSub::ClassAgreeingWith(TOpenTypeFeatureFontStream& aStream, int64_t aStart,
                                                       const std::vector<TEntryExitRead>& aRecords) {
    TAnchorClassList* anchorClasses = FeatureSet()->AnchorClasses();
    TGlyphAnchors* anchors = FeatureSet()->Anchors();
    // Only anchors some cursive class already holds can disagree with it.
    auto heldByAnyClass = [&](const TGlyphContainer* aGlyph, bool aEntry) {
        // The bound is inclusive: with 2 further classes the indices are 0, 1 and 2.
        for (int32_t c = 0; c <= anchorClasses->FurtherCursiveClassCount(); ++c) {
            if (anchors->FindAnchorSet(aGlyph, anchorClasses->CursiveClass(c), aEntry) != nullptr) {
                return true;
            }
        }
        return false;
    };
    TProbeAnchorSets probe(*anchors);
    std::vector<std::pair<const TGlyphContainer*, bool>> probed;
    for (const TEntryExitRead& read : aRecords) {
        for (const bool entry : {true, false}) {
            const uint16_t offset = entry ? read.Entry : read.Exit;
            if (offset == 0 || !heldByAnyClass(read.Glyph, entry)) {
                continue;
            }
            // Noted before the read, so that the probe's destructor also finds a set left by a
            // ReadAnchor that throws.
            probe.Touch(read.Glyph);
            aStream.SetPosition(aStart + offset);
            ReadAnchor(aStream, read.Glyph, probe.Class(), entry, 0);
            probed.emplace_back(read.Glyph, entry);
        }
    }
    // The lowest index that agrees wins. With nothing probed the inner loop does not run, and
    // CursiveClass(0) is taken at once.
    for (int32_t c = 0; c <= anchorClasses->FurtherCursiveClassCount(); ++c) {
        TAnchorClass* candidate = anchorClasses->CursiveClass(c);
        bool agrees = true;
        for (const auto& [glyph, entry] : probed) {
            if (!AgreesWithProbe(*anchors, glyph, candidate, probe.Class(), entry)) {
                agrees = false;
                break;
            }
        }
        if (agrees) {
            return candidate;
        }
    }
    // Each existing class contradicts at least one probed anchor.
    return anchorClasses->CreateCursiveClass();
}

// Writes the head and one record per covered glyph; the coverage table and the anchors go to the
// optimizer, and the offset fields get the values it returns for now. Offsets in this format count
// from the subtable's start, and nothing here sets the optimizer's sub-offset, so the caller has
// to have it right beforehand.
void TGPOSCursiveLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    if (aOptimizer == nullptr) {
        RaiseError(u"A cursive attachment subtable is written through a table optimizer");
    }
    TGlyphClass exits(FeatureSet(), TGlyphClassSource::gcsAuto);
    fBases->GetFlatClass(&exits, true);
    TGlyphClass entries(FeatureSet(), TGlyphClassSource::gcsAuto);
    fMarks->GetFlatClass(&entries, true);
    TGlyphClass covered(FeatureSet(), TGlyphClassSource::gcsAuto);
    // The union holds each glyph once: exits A, B and entries B, C give three records, with both
    // anchors in B's.
    covered.AddUniqueByClass(&exits);
    covered.AddUniqueByClass(&entries);
    // Coverage tables list glyphs by ascending id, and record i belongs to covered glyph i. The
    // sort therefore has to precede both the coverage and the loop over the records.
    covered.SortByGlyphId();
    // The count field has 16 bits; 65536 glyphs would be written as 0.
    if (covered.GlyphCount() > 0xFFFF) {
        RaiseError(u"A cursive attachment subtable has more glyphs than a subtable can hold");
    }
    TOpenTypeCoverageTable coverage(FeatureSet());
    covered.BuildCoverageTable(coverage);
    TCursivePosFormat1Head head;
    head.posFormat = 1;
    // Called before the head is written, while the stream's position is still the subtable's
    // start, from which the position of the offset field is derived.
    head.coverageOffset = aOptimizer->OptStoreCoverageField(
        aStream, aStream.Position(), kCursivePosFormat1HeadLayout, u"coverageOffset", &coverage);
    head.entryExitCount = static_cast<uint16_t>(covered.GlyphCount());
    kCursivePosFormat1HeadLayout.Write(aStream, head);
    TAnchorClass* cursiveClass = AnchorClass();
    for (TGlyphContainer* glyph : covered.Glyphs()) {
        // Cursive records, unlike mark records, may leave an anchor out with a NULL offset.
        const int64_t at = aStream.Position();
        // Both offsets are fetched before the record is written, with the field's absolute
        // position computed from the record's start: entry at +0, exit at +2. A glyph covered only
        // for its other side gets 0 and stores no anchor.
        auto anchorOffset = [&](bool aEntry, const char16_t* aField) {
            const bool listed = aEntry ? entries.HasGlyph(glyph) : exits.HasGlyph(glyph);
            return listed ? static_cast<uint16_t>(aOptimizer->OptStoreAnchorEx(
                                aStream, at + kEntryExitRecordLayout.OffsetOf(aField),
                                TOffsetFormat::ofuint16, glyph, cursiveClass, aEntry, 0, true))
                          : uint16_t{0};
        };
        TEntryExitRecord record;
        record.entryAnchorOffset = anchorOffset(true, u"entryAnchorOffset");
        record.exitAnchorOffset = anchorOffset(false, u"exitAnchorOffset");
        kEntryExitRecordLayout.Write(aStream, record);
    }
}

// Joins the glyph at aIndex, by its entry, to an earlier glyph, by its exit. True means that the
// pair was handed to StoreMark. A missing or invalid anchor does not prevent this: that side is
// passed as null.
bool TGPOSCursiveLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex,
                                       int32_t aAlternateIndex) {
    (void)aAlternateIndex;
    // The first glyph of a run has nothing before it to join.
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
    // The search uses the same flags and filter class as the check above, so glyphs that the
    // lookup skips may stand between the two joined ones.
    const int32_t previous = aScriptSegment->GetPrecedingBaseGlyph(aIndex, flags, filterClass, kKindCursive);
    if (previous < 0) {
        return false;
    }
    TGlyphContainer* exitGlyph = aScriptSegment->Items(previous)->fGlyph;
    TGlyphContainer* entryGlyph = aScriptSegment->Items(aIndex)->fGlyph;
    TGlyphClass* exitClass = fBases->FindClassByGlyph(exitGlyph);
    TGlyphClass* entryClass = fMarks->FindClassByGlyph(entryGlyph);
    // The order in the run fixes the roles: the earlier glyph has to be in fBases and the later
    // one in fMarks, and not the other way round.
    if (exitClass == nullptr || entryClass == nullptr) {
        return false;
    }
    TGlyphAnchors* anchors = FeatureSet()->Anchors();
    TBaseLayer* layer =
        aScriptSegment->LayerInstance() != nullptr ? aScriptSegment->LayerInstance()->Layer() : nullptr;
    TAnchorClass* cursiveClass = AnchorClass();
    // FirstValidAnchor returns pointers into these instances, so they have to stay alive until
    // StoreMark has returned.
    const auto exitAnchors = anchors->InstanceNeededEx(exitGlyph, cursiveClass, false, layer);
    const auto entryAnchors = anchors->InstanceNeededEx(entryGlyph, cursiveClass, true, layer);
    aScriptSegment->StoreMark(previous, aIndex, exitClass, entryClass, exitGlyph, entryGlyph, 0,
                              FirstValidAnchor(*exitAnchors), FirstValidAnchor(*entryAnchors), true,
                              (flags & kLookupFlagRightToLeft) != 0);
    return true;
}

} // namespace qm
