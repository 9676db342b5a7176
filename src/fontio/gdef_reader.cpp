/*
 * Reads a GDEF table into the font and its feature set. LoadFromStream copies the table, checks
 * the header and calls one reader for each subtable present: glyph types, variation store,
 * ligature carets, mark attachment classes and mark glyph sets. The readers share one table stream
 * and move its position, so each seeks to its own start through SeekChecked. Bad data leads to a
 * warning and a skipped part, and what was stored before that point stays. Carets are kept as
 * anchors, and their variations become anchors of further masters.
 */
#include "fontio/gdef_reader.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/class_definition.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/gdef_records.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_table_records.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/item_variation_store.h"
#include "variation/variation_axes.h"
#include "variation/variation_regions.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qm {

namespace {

// The GlyphClassDef values and the glyph types they stand for.
constexpr int32_t kHighestGlyphClass = 4;

// The bytes from the position to the end of the table (0 past it).
int64_t BytesLeft(TOpenTypeFeatureFontStream& aTable) {
    // The position may lie past the end after a seek, which would make the difference negative.
    const int64_t left = aTable.Size() - aTable.Position();
    return left > 0 ? left : 0;
}

// True when aBytes bytes lie at aStart inside the table; the form cannot overflow.
bool FitsInTable(TOpenTypeFeatureFontStream& aTable, int64_t aStart, int64_t aBytes) {
    // In a table of 100 bytes, 2 bytes at 98 fit because 2 <= 100 - 98, while 2 bytes at 99 do
    // not. Zero bytes at 100 fit too.
    return aStart >= 0 && aBytes >= 0 && aStart <= aTable.Size() && aBytes <= aTable.Size() - aStart;
}

// Positions the table at aStart when aBytes bytes lie there; else warns that the field points outside
// and leaves the position alone.
bool SeekChecked(TOpenTypeFeatureFontStream& aTable, int64_t aStart, int64_t aBytes, const char16_t* aField) {
    // The check covers just the aBytes asked for, often no more than a format word; whatever
    // follows it needs a check of its own.
    if (!FitsInTable(aTable, aStart, aBytes)) {
        TWarningCollector::AddFmt(u"[GDEF] %s %d points outside the table (%d bytes); it is skipped.",
                                  {aField, aStart, aTable.Size()});
        return false;
    }
    aTable.SetPosition(aStart);
    return true;
}

// What decides the base of a generated class name: no member, the one member, or the letter of the
// first of several members.
std::u16string NamingKey(const TGlyphClass& aClass) {
    // The prefixes keep the two kinds of name apart: a class whose one glyph is called A gets the
    // key 1:A, a larger class with the letter suffix A gets n:A. An empty class has the empty key.
    if (aClass.GlyphCount() == 0) {
        return {};
    }
    if (aClass.GlyphCount() == 1) {
        return u"1:" + aClass.Glyphs().Items(0)->fName;
    }
    return u"n:" + TGlyphClassList::ClassNameLetterSuffix(aClass.Glyphs().Items(0));
}

} // namespace

// The feature set is not owned and must outlive the reader.
TGDEFOpenTypeFeatureSetReader::TGDEFOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet) {}

TGDEFOpenTypeFeatureSetReader::~TGDEFOpenTypeFeatureSetReader() = default;

TFontContainer& TGDEFOpenTypeFeatureSetReader::Font() const {
    return *fFeatureSet->FontContainer();
}

void TGDEFOpenTypeFeatureSetReader::LoadFromStream(TStream& aStream) {
    // The table is taken to run from the current position to the end of the stream, so the caller
    // must pass a stream that ends with the table. In the copy, position 0 is the start of the
    // table, which is what the header's offsets count from.
    const int64_t left = aStream.Size() - aStream.Position();
    std::vector<uint8_t> bytes(static_cast<size_t>(left > 0 ? left : 0));
    if (!bytes.empty()) {
        aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    TOpenTypeFeatureFontStream table(bytes);
    // The two version fields take 4 bytes; without them no header layout can be chosen.
    if (table.Size() < 4) {
        TWarningCollector::AddFmt(u"[GDEF] The table of %d bytes has no version; it is ignored.",
                                  {table.Size()});
        return;
    }
    // The version decides how much of the header there is; attachListOffset is read and not followed:
    // attachment points are not kept.
    TGDEFHeader header;
    // This first read serves to learn the version. Its result is not looked at, because the size
    // check below catches a header that is cut short.
    kGDEFHeaderV10Layout.Read(table, header);
    if (header.majorVersion != 1) {
        return;
    }
    // Minor versions 0 and 1 share the short header, 2 adds the mark glyph sets and 3 the
    // variation store. A higher minor version is read as 1.3, since minor versions only append
    // fields.
    const int64_t headerSize = header.minorVersion >= 3   ? kGDEFHeaderV13Layout.Size
                               : header.minorVersion == 2 ? kGDEFHeaderV12Layout.Size
                                                          : kGDEFHeaderV10Layout.Size;
    if (table.Size() < headerSize) {
        TWarningCollector::AddFmt(
            u"[GDEF] The header of version 1.%d needs %d bytes, the table has %d; it is "
            u"ignored.",
            {header.minorVersion, headerSize, table.Size()});
        return;
    }
    // The header is read again from its start, now with the layout that fits its version.
    table.SetPosition(0);
    if (header.minorVersion >= 3) {
        kGDEFHeaderV13Layout.Read(table, header);
    } else if (header.minorVersion == 2) {
        kGDEFHeaderV12Layout.Read(table, header);
    } else {
        kGDEFHeaderV10Layout.Read(table, header);
    }

    // The store comes before the carets, whose variation indexes refer to it.
    if (header.glyphClassDefOffset != 0) {
        // An offset of 0 means that the subtable is absent, here and for the four below.
        ReadGlyphClassDef(table, header.glyphClassDefOffset);
    }
    if (header.itemVarStoreOffset != 0) {
        ReadItemVariationStore(table, header.itemVarStoreOffset);
    }
    if (header.ligCaretListOffset != 0) {
        ReadLigCaretList(table, header.ligCaretListOffset);
    }
    if (header.markAttachClassDefOffset != 0) {
        ReadMarkAttachClassDef(table, header.markAttachClassDefOffset);
    }
    if (header.markGlyphSetsDefOffset != 0) {
        ReadMarkGlyphSets(table, header.markGlyphSetsDefOffset);
    }
}

void TGDEFOpenTypeFeatureSetReader::ReadGlyphClassDef(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset) {
    // With a bad offset the method ends before any glyph is touched, so the glyphs keep the types
    // they had.
    if (!SeekChecked(aTable, aOffset, 2, u"glyphClassDefOffset")) {
        return;
    }
    TOTClassDef classDef;
    classDef.LoadFromStream(aTable);
    TFontContainer& font = Font();
    // The types are collected first and assigned to all glyphs at the end, so a glyph that the
    // table does not list is reset to gotUnassigned.
    std::vector<TGlyphOpenTypeType> types(static_cast<size_t>(font.Count()),
                                          TGlyphOpenTypeType::gotUnassigned);
    // ClassCount includes class 0: a count of 4 stands for the classes 0 to 3, and the loop
    // handles 1 to 3. The cast needs the first enumerators of TGlyphOpenTypeType to keep the
    // numeric values of GlyphClassDef. Glyph ids beyond the font are passed over.
    for (int32_t value = 1; value < classDef.ClassCount() && value <= kHighestGlyphClass; ++value) {
        for (const uint16_t id : classDef.GetClass(value)) {
            if (font.ValidGlyphId(id)) {
                types[id] = static_cast<TGlyphOpenTypeType>(value);
            }
        }
    }
    // Counts the glyph ids in the classes from 5 upwards for one common warning instead of one per
    // glyph.
    int32_t unknown = 0;
    for (int32_t value = kHighestGlyphClass + 1; value < classDef.ClassCount(); ++value) {
        unknown += classDef.GetClass(value).Count();
    }
    if (unknown > 0) {
        TWarningCollector::AddFmt(
            u"[GDEF] GlyphClassDef gives %d glyphs a class value above 4; they are left "
            u"unclassed.",
            {unknown});
    }
    for (int32_t i = 0; i < font.Count(); ++i) {
        font.Items(i)->SetOTType(types[static_cast<size_t>(i)]);
    }
}

void TGDEFOpenTypeFeatureSetReader::ReadItemVariationStore(TOpenTypeFeatureFontStream& aTable,
                                                           uint32_t aOffset) {
    if (!SeekChecked(aTable, aOffset, 2, u"itemVarStoreOffset")) {
        return;
    }
    TFontContainer& font = Font();
    TItemVariationStore* store = font.ItemVariationStore();
    // Cleared after the offset check, so a bad offset leaves the present store as it is. A font
    // without variation axes passes an axis count of 0.
    store->Clear();
    store->LoadFromStream(aTable, font.VariationAxes() != nullptr ? font.VariationAxes()->Used() : 0);
}

void TGDEFOpenTypeFeatureSetReader::ReadLigCaretList(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset) {
    if (!SeekChecked(aTable, aOffset, kLigCaretListHeadLayout.Size, u"ligCaretListOffset")) {
        return;
    }
    TGDEFCoveredListHead head;
    kLigCaretListHeadLayout.Read(aTable, head);
    const int32_t ligGlyphCount = head.count;
    // Checked before the vector is allocated, so a false count cannot cause a needless allocation:
    // 300 ligatures need 600 bytes of offsets.
    if (2 * static_cast<int64_t>(ligGlyphCount) > BytesLeft(aTable)) {
        TWarningCollector::AddFmt(u"[GDEF] LigCaretList ligGlyphCount %d runs past the end of the table; the "
                                  u"ligature carets are skipped.",
                                  {ligGlyphCount});
        return;
    }
    // The offsets follow the head directly and must be read now, because loading the coverage
    // table moves the position.
    std::vector<uint16_t> ligGlyphOffsets(static_cast<size_t>(ligGlyphCount));
    for (uint16_t& offset : ligGlyphOffsets) {
        offset = ReadBigEndian<uint16_t>(aTable, u"ligGlyphOffsets");
    }
    // Offsets inside the list count from the start of the list, not of the table: a list at 100
    // with a coverageOffset of 20 has its coverage at 120.
    if (!SeekChecked(aTable, static_cast<int64_t>(aOffset) + head.coverageOffset, 2,
                     u"LigCaretList coverageOffset")) {
        return;
    }
    TOpenTypeCoverageTable coverage(fFeatureSet);
    coverage.LoadFromStream(aTable);
    // Offset i belongs to covered glyph i. With differing counts this pairing cannot be relied on,
    // so no caret is read at all.
    if (coverage.Count() != ligGlyphCount) {
        TWarningCollector::AddFmt(
            u"[GDEF] LigCaretList ligGlyphCount %d differs from its %d covered glyphs; the "
            u"ligature carets are skipped.",
            {ligGlyphCount, coverage.Count()});
        return;
    }
    for (int32_t i = 0; i < ligGlyphCount; ++i) {
        const int32_t glyphIndex = coverage.Items(i);
        // Unlike the glyph classes, an unknown glyph id ends the reading here; the carets of the
        // ligatures before it stay.
        if (!Font().ValidGlyphId(glyphIndex)) {
            TWarningCollector::AddFmt(
                u"[GDEF] LigCaretList covers glyph %d, which the font does not have; the "
                u"remaining ligature carets are skipped.",
                {glyphIndex});
            return;
        }
        if (!ReadLigGlyph(aTable, static_cast<int64_t>(aOffset) + ligGlyphOffsets[static_cast<size_t>(i)],
                          glyphIndex)) {
            return;
        }
    }
}

// Returns false when the data is damaged, which makes ReadLigCaretList drop the remaining
// ligatures. Carets of an unsupported format do not count as damage, and the carets stored before
// a failure stay.
bool TGDEFOpenTypeFeatureSetReader::ReadLigGlyph(TOpenTypeFeatureFontStream& aTable, int64_t aStart,
                                                 int32_t aGlyphIndex) {
    if (!SeekChecked(aTable, aStart, kLigGlyphHeadLayout.Size, u"ligGlyphOffset")) {
        return false;
    }
    TLigGlyphHead head;
    kLigGlyphHeadLayout.Read(aTable, head);
    if (2 * static_cast<int64_t>(head.caretCount) > BytesLeft(aTable)) {
        TWarningCollector::AddFmt(
            u"[GDEF] LigGlyph caretCount %d of glyph %d runs past the end of the table; "
            u"the remaining ligature carets are skipped.",
            {head.caretCount, aGlyphIndex});
        return false;
    }
    // Collected before the loop, which moves the position from caret to caret.
    std::vector<uint16_t> caretValueOffsets(static_cast<size_t>(head.caretCount));
    for (uint16_t& offset : caretValueOffsets) {
        offset = ReadBigEndian<uint16_t>(aTable, u"caretValueOffsets");
    }
    TGlyphContainer* glyph = Font().Items(aGlyphIndex);
    // A caret is stored as an anchor of the class named caret, with the caret's number as
    // component index and its coordinate as x.
    TAnchorClass* caretClass = fFeatureSet->AnchorClasses()->ForceClass(u"caret");
    for (int32_t c = 0; c < head.caretCount; ++c) {
        const int64_t caretStart = aStart + caretValueOffsets[static_cast<size_t>(c)];
        // The format decides the record; contour-point carets (format 2) have no coordinate.
        if (!SeekChecked(aTable, caretStart, 2, u"caretValueOffset")) {
            return false;
        }
        TCaretValue caret;
        caret.caretValueFormat = ReadBigEndian<uint16_t>(aTable, u"caretValueFormat");
        const uint16_t format = caret.caretValueFormat;
        // The skipped caret still uses up its number c: with the formats 1, 2 and 1 the anchors
        // get the component indexes 0 and 2.
        if (format != 1 && format != 3) {
            continue;
        }
        // The layouts begin with the format field, which has already been read, so the position
        // goes back to the start of the record.
        aTable.SetPosition(caretStart);
        // SeekChecked has vouched for the 2 bytes of the format alone. Read returns the name of a
        // field that it could not get, and an empty name means that the record is complete.
        const std::u16string_view missing = format == 3 ? kCaretValueFormat3Layout.Read(aTable, caret)
                                                        : kCaretValueFormat1Layout.Read(aTable, caret);
        if (!missing.empty()) {
            TWarningCollector::AddFmt(u"[GDEF] CaretValue format %d of glyph %d is cut off by the end of the "
                                      u"table; the remaining ligature carets are skipped.",
                                      {format, aGlyphIndex});
            return false;
        }
        const int16_t coordinate = caret.coordinate;
        // The null master stands for the default coordinate; ReadCaretVariation adds anchors for
        // the same caret with real masters.
        fFeatureSet->Anchors()->ForceAnchor(glyph, caretClass, false, c, nullptr)->fXCoord = coordinate;
        // The offset counts from the start of this CaretValue, and 0 means that the caret does not
        // vary.
        if (format == 3 && caret.deviceOffset != 0) {
            ReadCaretVariation(aTable, caretStart + caret.deviceOffset, aGlyphIndex, c, coordinate);
        }
    }
    return true;
}

// Turns the deltas of one caret into absolute coordinates, one anchor for each location that the
// store lists for the outer index. When it returns early, the caret keeps its default coordinate
// and simply does not vary.
void TGDEFOpenTypeFeatureSetReader::ReadCaretVariation(TOpenTypeFeatureFontStream& aTable,
                                                       int64_t aDeviceStart, int32_t aGlyphIndex,
                                                       int32_t aComponentIndex, int16_t aCoordinate) {
    if (!SeekChecked(aTable, aDeviceStart, kVariationIndexTableLayout.Size, u"CaretValue deviceOffset")) {
        return;
    }
    TVariationIndexTable variationIndex;
    kVariationIndexTableLayout.Read(aTable, variationIndex);
    if (variationIndex.deltaFormat != kVariationIndexDeltaFormat) {
        return; // a hinting Device table: no use without hinting at a size
    }
    const uint16_t outer = variationIndex.deltaSetOuterIndex;
    const uint16_t inner = variationIndex.deltaSetInnerIndex;
    TFontContainer& font = Font();
    TItemVariationStore* store = font.ItemVariationStore();
    TVarTupleRefs locations;
    // The store must have been loaded by now, since the outer and inner index have a meaning only
    // inside it. Without locations the loop adds nothing.
    store->ApplicableTuples(outer, locations);
    TGlyphContainer* glyph = font.Items(aGlyphIndex);
    TAnchorClass* caretClass = fFeatureSet->AnchorClasses()->ForceClass(u"caret");
    for (const TVarTuple* location : locations) {
        TVarTuple tuple;
        tuple.Assign(*location);
        TFontMaster* master = font.FontMasters()->ForceMaster(tuple, true);
        // A default of 500 with a delta of -20 gives 480 at this master. The sum is formed in 32
        // bits and clamped before it is narrowed: 32760 + 20 becomes 32767 instead of wrapping to
        // a negative value.
        const int32_t x = aCoordinate + store->GetDelta(*location, outer, inner);
        fFeatureSet->Anchors()->ForceAnchor(glyph, caretClass, false, aComponentIndex, master)->fXCoord =
            static_cast<int16_t>(std::clamp(x, -32768, 32767));
    }
}

void TGDEFOpenTypeFeatureSetReader::ReadMarkAttachClassDef(TOpenTypeFeatureFontStream& aTable,
                                                           uint32_t aOffset) {
    if (!SeekChecked(aTable, aOffset, 2, u"markAttachClassDefOffset")) {
        return;
    }
    TOTClassDef classDef;
    classDef.LoadFromStream(aTable);
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    TGlyphClassReferenceList* attachClasses = fFeatureSet->AttachClasses();
    // Class 0 goes in first, so that in a list that was empty the position of a class equals its
    // class value.
    attachClasses->Add(classes->Class0());
    int32_t lastValue = classDef.ClassCount() - 1;
    // A lookup names the mark attachment class in one byte of its flags, which limits the usable
    // values. A table without classes gives a lastValue of -1 or 0, and the loop below does not
    // run.
    if (lastValue > kMaxMarkAttachClass) {
        int32_t dropped = 0;
        for (int32_t value = kMaxMarkAttachClass + 1; value <= lastValue; ++value) {
            dropped += classDef.GetClass(value).Count();
        }
        TWarningCollector::AddFmt(
            u"[GDEF] MarkAttachClassDef gives %d glyphs a class value above %d, which no "
            u"lookup can name; they are ignored.",
            {dropped, kMaxMarkAttachClass});
        lastValue = kMaxMarkAttachClass;
    }
    // A value without glyphs still gets a class: if just 1 and 3 are used, an empty class is added
    // for 2, since otherwise 3 would move to position 2.
    for (int32_t value = 1; value <= lastValue; ++value) {
        std::unique_ptr<TGlyphClass> owned =
            classes->AddGlyphClass(TGlyphClassSource::gcsFont, std::u16string());
        // The raw pointer is taken before the move, because the class is still named and listed
        // afterwards. The glyph class list becomes the owner, and attachClasses receives a plain
        // pointer.
        TGlyphClass* glyphClass = owned.get();
        glyphClass->AddGlyphByIDs(classDef.GetClass(value));
        classes->Add(std::move(owned));
        classes->CreateUniqueAutoClassName(glyphClass, u"MarkAttachmentClass");
        attachClasses->Add(glyphClass);
    }
}

void TGDEFOpenTypeFeatureSetReader::ReadMarkGlyphSets(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset) {
    if (!SeekChecked(aTable, aOffset, kMarkGlyphSetsHeadLayout.Size, u"markGlyphSetsDefOffset")) {
        return;
    }
    // The format is not checked: 1 is the only one.
    TMarkGlyphSetsHead head;
    kMarkGlyphSetsHeadLayout.Read(aTable, head);
    const int32_t count = head.markGlyphSetCount;
    // Each offset takes 4 bytes here, not 2 as in the caret list; the product is formed in 64
    // bits.
    if (4 * static_cast<int64_t>(count) > BytesLeft(aTable)) {
        TWarningCollector::AddFmt(
            u"[GDEF] MarkGlyphSetsDef markGlyphSetCount %d runs past the end of the table; "
            u"the mark glyph sets are skipped.",
            {count});
        return;
    }
    std::vector<uint32_t> coverageOffsets(static_cast<size_t>(count));
    for (uint32_t& offset : coverageOffsets) {
        offset = ReadBigEndian<uint32_t>(aTable, u"coverageOffsets");
    }
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    // A table may hold thousands of sets, and trying every number anew for each name would cost the
    // cube of their count. Names are only added meanwhile, so a name's numbers below the last one given
    // stay taken and its numbering resumes there: one counter per kind of name the sets can get.
    std::map<std::u16string, int32_t> counters;
    for (const uint32_t offset : coverageOffsets) {
        // The offset has 32 bits and counts from the start of the MarkGlyphSetsDef, so the sum is
        // formed in 64 bits to keep it from wrapping. A bad offset ends the loop instead of
        // skipping one set, because lookups refer to a set by its index and the later sets would
        // move down.
        if (!SeekChecked(aTable, static_cast<int64_t>(aOffset) + offset, 2,
                         u"MarkGlyphSetsDef coverageOffset")) {
            TWarningCollector::Add(u"[GDEF] The remaining mark glyph sets are skipped.");
            return;
        }
        TOpenTypeCoverageTable coverage(fFeatureSet);
        coverage.LoadFromStream(aTable);
        std::unique_ptr<TGlyphClass> owned =
            classes->AddGlyphClass(TGlyphClassSource::gcsGDEF, std::u16string());
        TGlyphClass* glyphClass = owned.get();
        // The glyphs must be in the class before it is named, since NamingKey looks at the
        // members.
        glyphClass->AddGlyphByIDs(coverage);
        classes->Add(std::move(owned));
        // A key seen for the first time starts its counter at 0. Two sets that both hold just the
        // glyph acute share the key 1:acute, so the second resumes the numbering where the first
        // stopped.
        classes->CreateUniqueAutoClassName(glyphClass, u"MarkFilteringSet",
                                           &counters[NamingKey(*glyphClass)]);
        // Sets without glyphs are added too, which keeps the order of the filter classes equal to
        // the order of the sets in the table.
        fFeatureSet->FilterClasses()->Add(glyphClass);
    }
}

} // namespace qm
