/*
 * Carries single adjustments, a value applied to one glyph at a time, between font subtable,
 * project file, undo stream and shaped run. An item pairs a glyph class it points to with value
 * layers it owns, and a subtable holds a list of items. Before writing, classes are broken up and
 * items renumbered, sorted by glyph and freed of repeats, in that order: the sort marks a repeat
 * with item index -1 and the removal goes by that mark alone. Writing picks format 1 for one
 * common value, else format 2; shaping finds the item by glyph and hands its value to the segment.
 */
#include "layout/lookups/gpos/gpos_single.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gpos/gpos_item_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/kerning/kern_converter.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_index.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/layout_explorer.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

namespace qm {

namespace {

// A project record of an item is at least its class index and its layer count.
constexpr int64_t kSingleMinProjectBytes = 8;
// An undo entry adds the item's index.
constexpr int64_t kSingleMinUndoEntryBytes = 4 + kSingleMinProjectBytes;
// The project version the undo records are read as.
constexpr int32_t kSingleUndoProjectVersion = 12;

// The head of SinglePosFormat1; its ValueRecord follows.
void WriteSinglePosFormat1Head(TStream& aStream, TTableOptimizer* aOptimizer,
                               const TOpenTypeCoverageTable& aCoverage, uint16_t aValueFormat) {
    TSinglePosFormat1Head head;
    head.posFormat = 1;
    // The current position is passed as the start of the head, so this call has to come before any
    // byte of the head is written.
    head.coverageOffset = aOptimizer->OptStoreCoverageField(
        aStream, aStream.Position(), kSinglePosFormat1HeadLayout, u"coverageOffset", &aCoverage);
    head.valueFormat = aValueFormat;
    kSinglePosFormat1HeadLayout.Write(aStream, head);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TGPOSSingle

TGPOSSingle::TGPOSSingle(TOpenTypeFeatureSet* aFeatureSet, TGlyphClass* aGlyphClass)
    : TAbstractFeatureSetObject(aFeatureSet), fGlyphClass(aGlyphClass),
      fLayers(std::make_unique<TGPOSValueLayers>(aFeatureSet)) {}

TGPOSSingle::~TGPOSSingle() = default;

TOTGPOSValue* TGPOSSingle::ValueNoMoreUse() const {
    return fLayers->Count() > 0 ? fLayers->Items(0)->Value() : nullptr;
}

TValueFormats TGPOSSingle::GetValueFormats() const {
    return LayerValueFormats(*fLayers);
}

bool TGPOSSingle::Matches(const TGPOSSingle* aSingle) const {
    // An item without a class matches nothing, not even another item without one.
    return aSingle != nullptr && fGlyphClass != nullptr && aSingle->fGlyphClass != nullptr &&
           fGlyphClass->Matches(aSingle->fGlyphClass) && SameLayerValues(*fLayers, *aSingle->fLayers);
}

void TGPOSSingle::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignQM14(aSource);
    const auto* source = CheckedCast<TGPOSSingle>(aSource);
    // Going through SetGlyphClass also moves the layout edit stamp on. The item index is not taken
    // over; it is a list position and comes from RebuildIds.
    SetGlyphClass(FeatureSet()->GlyphClasses()->GetClass(source->fGlyphClass));
    fLayers->Assign(*source->fLayers);
}

bool TGPOSSingle::IsInvalid() const {
    return fGlyphClass == nullptr || fGlyphClass->GlyphCount() == 0;
}

void TGPOSSingle::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    SetGlyphClass(FeatureSet()->GlyphClasses()->GetItem(StreamReadInteger(aStream)));
    LoadLayersFromProjectStream(*fLayers, aStream, aVersion);
}

void TGPOSSingle::SaveToProjectStreamQM14(TStream& aStream) {
    // An item without a class is written with index -1, so the record keeps its four leading bytes
    // and the layers stay where the loader expects them.
    StreamWriteInteger(aStream, fGlyphClass != nullptr ? fGlyphClass->Id234() : -1);
    fLayers->SaveToStreamQM14(aStream);
}

// ---------------------------------------------------------------------------------------------------
// TGPOSSingleList

TGPOSSingleList::TGPOSSingleList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
    : TFeatureSetObjectList<TGPOSSingle>(aFeatureSet, aOwnsObjects) {}

TGPOSSingleList::~TGPOSSingleList() = default;

void TGPOSSingleList::AssignQM14(const TGPOSSingleList& aSource) {
    // The list is emptied before the source is read, so aSource must be another list than this
    // one.
    Clear();
    for (TGPOSSingle* source : aSource) {
        auto item = std::make_unique<TGPOSSingle>(fFeatureSet);
        item->AssignQM14(source);
        Add(std::move(item));
    }
}

// Compares by Matches, not by pointer as RemoveClass does, so an equal class held in another
// object is found too. aSingle is set in either case, to null when nothing is found.
bool TGPOSSingleList::FindSingle(const TGlyphClass* aGlyphClass, TGPOSSingle*& aSingle) const {
    for (TGPOSSingle* item : *this) {
        if (item->fGlyphClass != nullptr && item->fGlyphClass->Matches(aGlyphClass)) {
            aSingle = item;
            return true;
        }
    }
    aSingle = nullptr;
    return false;
}

void TGPOSSingleList::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SetId234(i);
        Items(i)->fItemIndex = i;
    }
}

bool TGPOSSingleList::AllValuesEqual() const {
    // The answer decides between format 1 and format 2 in SaveToFontStream and tells
    // SplitOversized that there is nothing to split. It is also true for an empty list, so a
    // caller that goes on to Items(0) has to rule that out first.
    for (int32_t i = 1; i < Count(); ++i) {
        if (!SameLayerValues(*Items(0)->fLayers, *Items(i)->fLayers)) {
            return false;
        }
    }
    return true;
}

TValueFormats TGPOSSingleList::GetValueFormats() const {
    // A subtable has a single value format for all its records, so the formats of the items are
    // combined into one that serves each of them.
    TValueFormats formats;
    for (const TGPOSSingle* item : *this) {
        formats = formats + item->GetValueFormats();
    }
    return formats;
}

// Glyphs go in by item order, unsorted, and items without a class add none. The coverage therefore
// lines up with the items one to one only when each item has a class of exactly one glyph.
void TGPOSSingleList::BuildCoverage(TOpenTypeCoverageTable& aCoverage) const {
    for (const TGPOSSingle* item : *this) {
        if (item->fGlyphClass == nullptr) {
            continue;
        }
        for (const TGlyphContainer* glyph : item->fGlyphClass->Glyphs()) {
            aCoverage.Add(static_cast<uint16_t>(glyph->GlyphIndex()));
        }
    }
}

void TGPOSSingleList::DeleteMarkedItems() {
    // Runs from the end because Delete moves the later items down; going forward, the item after a
    // deleted one would be skipped.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (ClassMarkedForDeletion(Items(i)->fGlyphClass)) {
            Delete(i);
        }
    }
}

void TGPOSSingleList::ReferenceClasses(bool aIncludeAll) {
    for (TGPOSSingle* item : *this) {
        ReferenceItemClass(item->fGlyphClass, aIncludeAll);
    }
}

void TGPOSSingleList::RemoveClass(const TGlyphClass* aClass) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        // Pointer comparison: an item whose class is a different object with the same glyphs
        // stays.
        if (Items(i)->fGlyphClass == aClass) {
            Delete(i);
        }
    }
}

// Finds no repeats itself. It drops what SortByGlyphIndex has marked with -1, so it does nothing
// useful unless that sort ran before.
void TGPOSSingleList::RemoveDuplicates() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->fItemIndex == -1) {
            Delete(i);
        }
    }
}

void TGPOSSingleList::RemoveInvalidItems() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->IsInvalid()) {
            Delete(i);
        }
    }
}

// The second part of the key is constant, so the primary glyph index alone decides. Two items
// whose classes share it count as repeats whatever other glyphs the classes hold.
void TGPOSSingleList::SortByGlyphIndex() {
    SortAndMarkRepeats(*this, [](const TGPOSSingle* aItem) {
        return TRepeatKey{PrimaryIndexOf(aItem->fGlyphClass), 0};
    });
}

void TGPOSSingleList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    Clear();
    const int32_t count = ReadProjectCount(aStream, kSingleMinProjectBytes, u"single adjustment items");
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<TGPOSSingle>(fFeatureSet);
        item->LoadFromProjectStreamQM13(aStream, aVersion);
        Add(std::move(item));
    }
}

void TGPOSSingleList::SaveToProjectStream(TStream& aStream) {
    TFeatureSetObjectList<TGPOSSingle>::SaveToProjectStream(aStream);
}

// ---------------------------------------------------------------------------------------------------
// TGPOSSingleLookupSub

TGPOSSingleLookupSub::TGPOSSingleLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                           TAbstractFeatureSetLookup* aParent)
    : TAbstractGPOSLookupSub(aFeatureSet, aParent), fItems(std::make_unique<TGPOSSingleList>(aFeatureSet)),
      fIndex(std::make_unique<TGlyphItemIndex>()) {}

TGPOSSingleLookupSub::~TGPOSSingleLookupSub() = default;

std::unique_ptr<TAbstractFeatureSetLookupSub>
TGPOSSingleLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGPOSSingleLookupSub>(aFeatureSet, aParent);
}

// Hands the items from aIndex on to the end of aTarget, in their order. With five items and aIndex
// 3, items 3 and 4 are added to the target, then 4 and 3 are taken out here. ExtractAt is used
// instead of Delete because the target now holds the same objects.
void TGPOSSingleLookupSub::MoveItemsTo(int32_t aIndex, TGPOSSingleLookupSub& aTarget) {
    for (int32_t i = aIndex; i < fItems->Count(); ++i) {
        aTarget.fItems->Add(fItems->Items(i));
    }
    while (fItems->Count() > aIndex) {
        fItems->ExtractAt(fItems->Count() - 1);
    }
}

bool TGPOSSingleLookupSub::ItemExists(TGlyphContainer* aGlyph) const {
    // The question is put by class and not by membership: FindSingle compares the class that
    // ForceByGlyph gives for the glyph with the class of each item.
    TGlyphClass* glyphClass = FeatureSet()->GlyphClasses()->ForceByGlyph(aGlyph);
    TGPOSSingle* found = nullptr;
    return fItems->FindSingle(glyphClass, found);
}

bool TGPOSSingleLookupSub::Empty() const {
    return fItems->Count() == 0;
}

void TGPOSSingleLookupSub::Clear() {
    TAbstractGPOSLookupSub::Clear();
    fItems->Clear();
}

void TGPOSSingleLookupSub::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TAbstractGPOSLookupSub::AssignQM14(aSource);
    fItems->AssignQM14(*CheckedCast<TGPOSSingleLookupSub>(aSource)->fItems);
}

void TGPOSSingleLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    // The base part comes first and the items after it, the same order in which
    // SaveToProjectStreamQM14 writes them.
    TAbstractGPOSLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
    fItems->LoadFromProjectStream(aStream, aVersion);
}

void TGPOSSingleLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractGPOSLookupSub::SaveToProjectStreamQM14(aStream);
    fItems->SaveToProjectStream(aStream);
}

void TGPOSSingleLookupSub::SaveToUndoStream(TStream& aStream) {
    // The number of marked items is known only after the loop, so a zero is written here and
    // replaced by PatchCount.
    const int64_t countPosition = aStream.Position();
    StreamWriteInteger(aStream, 0);
    int32_t count = 0;
    for (int32_t i = 0; i < fItems->Count(); ++i) {
        TGPOSSingle* item = fItems->Items(i);
        if (ClassMarkedForDeletion(item->fGlyphClass)) {
            // The index is the position before anything is deleted, so this has to run ahead of
            // DeleteMarkedItems. Entries come out in ascending order, which LoadFromUndoStream
            // relies on.
            StreamWriteInteger(aStream, i);
            item->SaveToProjectStreamQM14(aStream);
            ++count;
        }
    }
    PatchCount(aStream, countPosition, count);
}

void TGPOSSingleLookupSub::LoadFromUndoStream(TStream& aStream) {
    const int32_t count =
        ReadProjectCount(aStream, kSingleMinUndoEntryBytes, u"single adjustment undo entries");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = StreamReadInteger(aStream);
        // An index equal to the count is valid and appends. With items 1 and 3 of five deleted,
        // three are left: inserting at 1 makes four, and inserting at 3 then restores the old
        // order. In descending order the positions would not fit.
        if (index < 0 || index > fItems->Count()) {
            RaiseError(u"Undo/Redo stream error: Single index out of bounds (%d)", {index});
        }
        auto item = std::make_unique<TGPOSSingle>(FeatureSet());
        // The undo entry is written by SaveToProjectStreamQM14 but read under a fixed version, so
        // a change to the record layout has to keep that writer and this version in step.
        item->LoadFromProjectStreamQM13(aStream, kSingleUndoProjectVersion);
        fItems->Insert(index, item.release());
    }
}

void TGPOSSingleLookupSub::SaveToUndoStreamMasters(TStream& aStream) {
    SaveItemsMasterUndo(*fItems, aStream);
}

void TGPOSSingleLookupSub::LoadFromUndoStreamMasters(TStream& aStream) {
    LoadItemsMasterUndo<TGPOSSingle>(*fItems, aStream, kSingleMinProjectBytes, kSingleUndoProjectVersion,
                                     u"Undo/Redo stream error: Single index out of bounds (%d)");
}

// Reading.

void TGPOSSingleLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    // Offsets inside the subtable count from this position, so it is kept and passed on to the
    // format readers. A format other than 1 or 2 adds no items and raises no error.
    const int64_t start = aStream.Position();
    TSubtableFormat posFormat;
    ReadTableRecord(aStream, u"SinglePos", kPosFormatLayout, posFormat);
    // Each format reads its header from posFormat on.
    aStream.SetPosition(start);
    if (posFormat.format == 1) {
        ReadFormat1(aStream, start);
    } else if (posFormat.format == 2) {
        ReadFormat2(aStream, start);
    }
}

// Gives null for a glyph id outside the font, after logging it. Both format readers test for that
// and leave the glyph out.
TGlyphClass* TGPOSSingleLookupSub::CoveredGlyphClass(uint16_t aGlyphId) const {
    if (!FeatureSet()->FontContainer()->ValidGlyphId(aGlyphId)) {
        LogFontWarningFmt(u"Single adjustment: glyph %d is not in the font; its value is skipped",
                          {aGlyphId});
        return nullptr;
    }
    return FeatureSet()->GlyphClasses()->ForceByGlyphId(aGlyphId);
}

void TGPOSSingleLookupSub::ReadFormat1(TOpenTypeFeatureFontStream& aStream, int64_t aStart) {
    TSinglePosFormat1Head head;
    ReadTableRecord(aStream, u"SinglePosFormat1", kSinglePosFormat1HeadLayout, head);
    CheckTableBytes(aStream, GetValueRecordSize(head.valueFormat), u"SinglePosFormat1", u"valueRecord");
    TGPOSValueLayers value(FeatureSet());
    // The record directly follows the head, so it is read before the stream moves off to the
    // coverage. aStart goes along because device offsets in a value record count from the start of
    // the subtable.
    value.ReadValueRecord(aStream, aStart, head.valueFormat);
    TOpenTypeCoverageTable coverage(FeatureSet());
    aStream.SeekOffset(aStart, head.coverageOffset, u"SinglePosFormat1 coverageOffset");
    coverage.LoadFromStream(aStream);
    for (int32_t i = 0; i < coverage.Count(); ++i) {
        TGlyphClass* glyphClass = CoveredGlyphClass(coverage.Items(i));
        if (glyphClass != nullptr) {
            auto item = std::make_unique<TGPOSSingle>(FeatureSet(), glyphClass);
            // Each item gets its own copy of the one value, so a later edit of one glyph leaves
            // the others alone. A coverage of three valid glyphs becomes three items.
            item->fLayers->Assign(value);
            fItems->Add(std::move(item));
        }
    }
}

void TGPOSSingleLookupSub::ReadFormat2(TOpenTypeFeatureFontStream& aStream, int64_t aStart) {
    TSinglePosFormat2Head head;
    ReadTableRecord(aStream, u"SinglePosFormat2", kSinglePosFormat2HeadLayout, head);
    CheckTableBytes(aStream, static_cast<int64_t>(head.valueCount) * GetValueRecordSize(head.valueFormat),
                    u"SinglePosFormat2", u"valueRecords");
    TOpenTypeCoverageTable coverage(FeatureSet());
    aStream.SeekOffset(aStart, head.coverageOffset, u"SinglePosFormat2 coverageOffset");
    coverage.LoadFromStream(aStream);
    // A mismatch is only logged. With five covered glyphs and three records, the first three
    // glyphs get items and the other two none.
    if (coverage.Count() != head.valueCount) {
        LogFontWarningFmt(u"Coverage count does not match valuecount!! Ignoring missing values!", {});
    }
    // Loading the coverage has moved the stream, so it goes back to the first record, right behind
    // the head.
    aStream.SetPosition(aStart + kSinglePosFormat2HeadLayout.Size);
    const int32_t count = std::min<int32_t>(coverage.Count(), head.valueCount);
    for (int32_t i = 0; i < count; ++i) {
        // The record is read even for a glyph the font lacks, so that the next one is found.
        auto item = std::make_unique<TGPOSSingle>(FeatureSet(), CoveredGlyphClass(coverage.Items(i)));
        item->fLayers->ReadValueRecord(aStream, aStart, head.valueFormat);
        // An item without a class is discarded here, after its record has been consumed.
        if (item->fGlyphClass != nullptr) {
            fItems->Add(std::move(item));
        }
    }
}

// Writing.

void TGPOSSingleLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    if (aOptimizer == nullptr) {
        RaiseError(u"A single adjustment subtable is written through a table optimizer");
    }
    if (fItems->Count() == 0) {
        // A subtable emptied by editing is still written, as one that covers no glyph: format 1 with an
        // empty coverage and no value fields, which every reader accepts and which adjusts nothing.
        const TOpenTypeCoverageTable coverage(FeatureSet());
        WriteSinglePosFormat1Head(aStream, aOptimizer, coverage, 0);
        return;
    }
    const bool format1 = fItems->AllValuesEqual();
    // One format for all records: a field that only some items use is written for the others as
    // well, which keeps the records equally long.
    const uint16_t valueFormat = ValueFormatsToWord(GetValueFormats());
    TOpenTypeCoverageTable coverage(FeatureSet());
    fItems->BuildCoverage(coverage);
    if (format1) {
        // One value for all: the coverage may be put in order whatever the item order is.
        SortCoverageUnique(coverage);
        WriteSinglePosFormat1Head(aStream, aOptimizer, coverage, valueFormat);
        WriteValueRecord(aStream, valueFormat, *fItems->Items(0)->fLayers, aOptimizer);
        return;
    }
    // Record i belongs to covered glyph i, and readers expect the coverage in ascending order. The
    // items must therefore already have one glyph each, sorted and without repeats, as
    // PrepareForFontSave leaves them; no sorting is done on this path.
    TSinglePosFormat2Head head;
    head.posFormat = 2;
    head.coverageOffset = aOptimizer->OptStoreCoverageField(
        aStream, aStream.Position(), kSinglePosFormat2HeadLayout, u"coverageOffset", &coverage);
    head.valueFormat = valueFormat;
    // Fits the 16-bit field after SplitOversized, which keeps at most 65515 / 2 = 32757 items in a
    // format 2 subtable.
    head.valueCount = static_cast<uint16_t>(fItems->Count());
    kSinglePosFormat2HeadLayout.Write(aStream, head);
    for (TGPOSSingle* item : *fItems) {
        WriteValueRecord(aStream, valueFormat, *item->fLayers, aOptimizer);
    }
}

// Does a complete write into memory and adds what the optimizer collected, such as the coverage.
// The optimizer is a fresh one, so nothing stored for other subtables lowers the figure, and each
// call costs a full write.
int64_t TGPOSSingleLookupSub::MeasureFontSize() {
    TMemoryStream stream;
    TTableOptimizer optimizer;
    SaveToFontStream(stream, &optimizer);
    return stream.Size() + optimizer.StreamSize();
}

// The subtable operations.

TValueFormats TGPOSSingleLookupSub::GetValueFormats() const {
    return fItems->GetValueFormats();
}

void TGPOSSingleLookupSub::ForceDefault(TFontMaster* aMaster) {
    for (TGPOSSingle* item : *fItems) {
        item->fLayers->ForceDefault(aMaster);
    }
}

void TGPOSSingleLookupSub::ForceIntersections() {
    for (TGPOSSingle* item : *fItems) {
        item->fLayers->ForceIntersections();
    }
}

void TGPOSSingleLookupSub::DeleteVarLayers() {
    for (TGPOSSingle* item : *fItems) {
        item->fLayers->DeleteVarLayers();
    }
}

void TGPOSSingleLookupSub::DeleteMaster(TFontMaster* aFontMaster) {
    for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
        TGPOSValueLayers& layers = *fItems->Items(i)->fLayers;
        layers.DeleteMaster(aFontMaster);
        // An item whose last layer went with the master has no value left and is deleted too.
        if (layers.Count() == 0) {
            fItems->Delete(i);
        }
    }
}

void TGPOSSingleLookupSub::Reinterpolate(TFontMaster* aFontMaster) {
    for (TGPOSSingle* item : *fItems) {
        item->fLayers->Reinterpolate(aFontMaster);
    }
}

void TGPOSSingleLookupSub::BreakClass(TGlyphClass* aClass) {
    TGlyphClassList* classes = FeatureSet()->GlyphClasses();
    // Replaces an item of aClass by one item per glyph, at the same place and with the same
    // values. A class of three glyphs at position 4 gives items at 4, 5 and 6. Going backward, the
    // loop does not meet the inserted items again, which matters if a new item has aClass itself
    // as its class. A class without glyphs just loses its item.
    for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
        if (fItems->Items(i)->fGlyphClass != aClass) {
            continue;
        }
        // Extracted and not deleted, since its layers are the source of the copies below.
        std::unique_ptr<TGPOSSingle> old = fItems->ExtractItem(i);
        int32_t at = i;
        for (TGlyphContainer* glyph : aClass->Glyphs()) {
            auto item = std::make_unique<TGPOSSingle>(FeatureSet(), classes->ForceByGlyph(glyph));
            item->fLayers->Assign(*old->fLayers);
            fItems->Insert(at++, item.release());
        }
    }
}

void TGPOSSingleLookupSub::RemoveClass(TGlyphClass* aClass) {
    fItems->RemoveClass(aClass);
}

int32_t TGPOSSingleLookupSub::ItemCount() const {
    return fItems->Count();
}

// Counts glyphs where ItemCount counts items: classes of three and five glyphs give 8 here and 2
// there. A glyph in two classes counts twice.
int32_t TGPOSSingleLookupSub::FullItemCount() const {
    int32_t count = 0;
    for (const TGPOSSingle* item : *fItems) {
        count += item->fGlyphClass != nullptr ? item->fGlyphClass->GlyphCount() : 0;
    }
    return count;
}

bool TGPOSSingleLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex,
                                      int32_t aAlternateIndex) {
    (void)aAlternateIndex;
    // The index is checked before Items(aIndex) is used further down.
    if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex)) {
        return false;
    }
    // A glyph the lookup flags skip is not adjusted, as every shaper does.
    const TAbstractFeatureSetLookup* lookup = Parent();
    if (lookup != nullptr && aScriptSegment->IgnoreGlyph(aIndex, lookup->Flags(), lookup->FilterClass())) {
        return false;
    }
    TGlyphContainer* glyph = aScriptSegment->Items(aIndex)->fGlyph;
    // The items whose class holds the glyph, in item order: the first of them wins.
    fIndex->Update(fItems->Count(), [this](int32_t i) { return fItems->begin()[i]->fGlyphClass; });
    const std::span<const int32_t> items = fIndex->Candidates(glyph);
    if (items.empty()) {
        return false;
    }
    TGPOSSingle* item = fItems->Items(items.front());
    // The item keeps its values per master; the one for the layer the run is shaped at is worked
    // out here and passed along with the item.
    const TOTGPOSValue value = ValueAtLayer(*item->fLayers, aScriptSegment->LayerInstance()->Layer());
    aScriptSegment->StoreSingle(aIndex, item, glyph, value);
    // A covered glyph counts as handled even when its value moves nothing.
    return true;
}

int32_t TGPOSSingleLookupSub::GetMaxContext() const {
    return 1;
}

bool TGPOSSingleLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
    const auto* other = dynamic_cast<const TGPOSSingleLookupSub*>(aSubTable);
    // A subtable does not match itself, so a search through a list that contains this subtable
    // finds only others.
    return other != nullptr && other != this && SameLookupKind(*this, *other) &&
           ItemListsMatch(*fItems, *other->fItems);
}

void TGPOSSingleLookupSub::AutoClass() {
    // Repeats have to be gone before the converter sees the items. RebuildIds comes ahead of the
    // sort to wipe old -1 marks, which would otherwise make RemoveDuplicates drop items that
    // repeat nothing.
    BreakReferencedClasses();
    fItems->RebuildIds();
    fItems->SortByGlyphIndex();
    fItems->RemoveDuplicates();
    TAdvancedSingleToClassKernConverter converter(FeatureSet());
    converter.ConvertSingleLookupSub(this);
    // Repeats found by this second sort are marked -1 but stay in the list until
    // RemoveDroppedItems runs.
    fItems->SortByGlyphIndex();
}

void TGPOSSingleLookupSub::ClearValues() {
    for (TGPOSSingle* item : *fItems) {
        item->fLayers->ClearValues();
    }
}

void TGPOSSingleLookupSub::DeleteMarkedItems() {
    TAbstractGPOSLookupSub::DeleteMarkedItems();
    fItems->DeleteMarkedItems();
}

// There is one input position, so aIndex plays no part. The glyphs are added to what aClass
// already holds, and the result is true even without items.
bool TGPOSSingleLookupSub::AddInputGlyphs(int32_t aIndex, TGlyphClass* aClass) {
    (void)aIndex;
    for (const TGPOSSingle* item : *fItems) {
        if (item->fGlyphClass != nullptr) {
            aClass->AddUniqueByClass(item->fGlyphClass);
        }
    }
    return true;
}

void TGPOSSingleLookupSub::RemoveInvalidItems() {
    TAbstractGPOSLookupSub::RemoveInvalidItems();
    fItems->RemoveInvalidItems();
}

void TGPOSSingleLookupSub::ReferenceClasses(bool aIncludeSingle) {
    fItems->ReferenceClasses(aIncludeSingle);
}

void TGPOSSingleLookupSub::RemoveDroppedItems() {
    fItems->RemoveDuplicates();
}

void TGPOSSingleLookupSub::SplitOversized() {
    // Equal values are written as format 1 with a single record, whose size does not grow with the
    // number of items. Without a parent there is no list to put a second subtable into.
    if (fItems->AllValuesEqual() || Parent() == nullptr) {
        return;
    }
    const uint16_t valueFormat = ValueFormatsToWord(GetValueFormats());
    // 20 bytes of the 16-bit offset range stay for the head and the coverage offset's reach.
    const int32_t recordSize = std::max<int32_t>(GetValueRecordSize(valueFormat & 0x00FF), 2);
    // Each format bit takes two bytes. Format 0x0055 has four bits set, so a record has 8 bytes
    // and 65515 / 8 = 8189 items fit. The lower bound of 2 above avoids a division by zero when no
    // value field is used.
    int32_t maxItems = 65515 / recordSize;
    if (fItems->Count() <= maxItems && (valueFormat & 0x00F0) == 0) {
        return;
    }
    // With device bits the VariationIndex tables come behind the records: the whole subtable is
    // measured, and the part kept shrinks until it fits.
    if ((valueFormat & 0x00F0) != 0) {
        maxItems = std::min(maxItems, fItems->Count());
        while (maxItems > 1) {
            TGPOSSingleLookupSub probe(FeatureSet(), Parent());
            for (int32_t i = 0; i < maxItems; ++i) {
                probe.fItems->Add(fItems->Items(i));
            }
            // The probe only borrows the items. Ownership has to be off before it goes out of
            // scope at the end of the round, or it would delete items that still belong to this
            // subtable.
            probe.fItems->SetOwnsObjects(false);
            const int64_t size = probe.MeasureFontSize();
            if (size <= 0xFFFF) {
                break;
            }
            // Scales the number by how far the size overshoots: 1000 items measuring 80000 bytes
            // become 1000 * 65520 / 80000 = 819. As size is above 0xFFFF here, the number drops in
            // every round and the loop ends, at 1 at the latest.
            maxItems = static_cast<int32_t>(std::max<int64_t>(1, maxItems * 0xFFF0LL / size));
        }
        if (fItems->Count() <= maxItems) {
            return;
        }
    }
    TFeatureSetLookupSubList& subTables = Parent()->SubTables();
    std::unique_ptr<TAbstractFeatureSetLookupSub> created = Parent()->CreateSubTable();
    auto* next = CheckedCast<TGPOSSingleLookupSub>(created.get());
    // The new subtable goes directly behind this one, so the order in which the subtables are
    // tried stays the same. The list takes the object over, and next remains usable as a plain
    // pointer to it.
    subTables.Insert(subTables.IndexOf(this) + 1, created.release());
    MoveItemsTo(maxItems, *next);
    // The moved items still carry their old positions, so they are renumbered from 0. One call
    // makes one cut; the size of the new subtable is not measured here.
    next->PrepareForFontSave();
}

// The order matters: broken classes yield new items, these need fresh indexes, the sort marks
// repeats on top of those indexes, and only then can the marked ones be dropped.
void TGPOSSingleLookupSub::PrepareForFontSave() {
    BreakReferencedClasses();
    fItems->RebuildIds();
    fItems->SortByGlyphIndex();
    fItems->RemoveDuplicates();
}

// Unlike PrepareForFontSave this keeps classes whole and leaves repeats in the list, marked with
// -1.
void TGPOSSingleLookupSub::SortItems() {
    fItems->RebuildIds();
    fItems->SortByGlyphIndex();
}

void TGPOSSingleLookupSub::BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                                         TGlyphClass* aGlyphClass) {
    if (aOTLFExplorerGroup == nullptr) {
        return;
    }
    for (TGPOSSingle* item : *fItems) {
        // A glyph is looked for inside the classes, a class by pointer. The two tests are
        // independent, so an item that meets both gets two nodes.
        if (aGlyph != nullptr && item->fGlyphClass != nullptr && item->fGlyphClass->HasGlyph(aGlyph)) {
            aOTLFExplorerGroup->AddNode<TOTLFExplorerGPOSSingle>(item);
        }
        if (aGlyphClass != nullptr && item->fGlyphClass == aGlyphClass) {
            aOTLFExplorerGroup->AddNode<TOTLFExplorerGPOSSingle>(item);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TGPOSSingleLookup

void TGPOSSingleLookup::RemoveInvalidItems() {
    TAbstractGPOSLookup::RemoveInvalidItems();
    for (TAbstractFeatureSetLookupSub* subTable : SubTables()) {
        CheckedCast<TGPOSSingleLookupSub>(subTable)->Items().RemoveInvalidItems();
    }
}

// Searches the subtables in order and returns the first hit; the name has to be exactly equal.
TGPOSSingle* TGPOSSingleLookup::FindItemByClassName(const std::u16string& aName) const {
    for (const TAbstractFeatureSetLookupSub* subTable : SubTables()) {
        for (TGPOSSingle* item : CheckedCast<TGPOSSingleLookupSub>(subTable)->Items()) {
            if (item->fGlyphClass != nullptr && item->fGlyphClass->Name() == aName) {
                return item;
            }
        }
    }
    return nullptr;
}

void TGPOSSingleLookup::ImportMaster(TFontMaster* aMaster, TAbstractFeatureSetLookup* aSourceLookup,
                                     TFontMaster* aLayer) {
    if (SubTables().Count() == 0 || aSourceLookup == nullptr) {
        return;
    }
    const TFeatureSetLookupSubList& sources = aSourceLookup->SubTables();
    for (int32_t i = 0; i < sources.Count(); ++i) {
        // Source subtables are paired with those here by position, and surplus ones go to the
        // last. With three in the source and two here, the third source subtable adds to the
        // second one here.
        auto* target =
            CheckedCast<TGPOSSingleLookupSub>(SubTables().Items(std::min(i, SubTables().Count() - 1)));
        for (TGPOSSingle* source : CheckedCast<TGPOSSingleLookupSub>(sources.Items(i))->Items()) {
            if (source->fGlyphClass == nullptr) {
                continue;
            }
            // The whole lookup is searched, not just target, so a class that already has an item
            // elsewhere is updated there and not added a second time.
            TGPOSSingle* item = FindItemByClassName(source->fGlyphClass->Name());
            if (item == nullptr) {
                TGlyphClass* glyphClass = ImportedClass(*FeatureSet(), *source->fGlyphClass);
                if (glyphClass == nullptr) {
                    continue;
                }
                // With the name carried over, a later source item or import finds this item by
                // name again.
                glyphClass->SetName(source->fGlyphClass->Name());
                auto created = std::make_unique<TGPOSSingle>(FeatureSet(), glyphClass);
                // The new item gets a layer for every master before the one being imported
                // receives its value.
                ForceEveryMaster(*created->fLayers);
                // The pointer is taken before the move; afterwards the list owns the item and
                // created is empty.
                item = created.get();
                target->Items().Add(std::move(created));
            }
            // Only the layer of aMaster is overwritten, with the source value at aLayer; the
            // layers of other masters keep theirs.
            item->fLayers->ForceMaster(aMaster, false)
                ->fValue->Assign(ValueAtLayer(*source->fLayers, aLayer));
        }
    }
}

} // namespace qm
