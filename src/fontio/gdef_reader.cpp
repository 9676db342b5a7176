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
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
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
// A Device table's deltaFormat that makes it a VariationIndex table.
constexpr uint16_t kVariationIndexFormat = 0x8000;

// The bytes from the position to the end of the table (0 past it).
int64_t BytesLeft(TOpenTypeFeatureFontStream& aTable) {
    const int64_t left = aTable.Size() - aTable.Position();
    return left > 0 ? left : 0;
}

// True when aBytes bytes lie at aStart inside the table; the form cannot overflow.
bool FitsInTable(TOpenTypeFeatureFontStream& aTable, int64_t aStart, int64_t aBytes) {
    return aStart >= 0 && aBytes >= 0 && aStart <= aTable.Size() && aBytes <= aTable.Size() - aStart;
}

// Positions the table at aStart when aBytes bytes lie there; else warns that the field points outside
// and leaves the position alone.
bool SeekChecked(TOpenTypeFeatureFontStream& aTable, int64_t aStart, int64_t aBytes, const char16_t* aField) {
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
    if (aClass.GlyphCount() == 0) {
        return {};
    }
    if (aClass.GlyphCount() == 1) {
        return u"1:" + aClass.Glyphs().Items(0)->fName;
    }
    return u"n:" + TGlyphClassList::ClassNameLetterSuffix(aClass.Glyphs().Items(0));
}

} // namespace

TGDEFOpenTypeFeatureSetReader::TGDEFOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet) {}

TGDEFOpenTypeFeatureSetReader::~TGDEFOpenTypeFeatureSetReader() = default;

TFontContainer& TGDEFOpenTypeFeatureSetReader::Font() const {
    return *fFeatureSet->FontContainer();
}

void TGDEFOpenTypeFeatureSetReader::LoadFromStream(TStream& aStream) {
    const int64_t left = aStream.Size() - aStream.Position();
    std::vector<uint8_t> bytes(static_cast<size_t>(left > 0 ? left : 0));
    if (!bytes.empty()) {
        aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    TOpenTypeFeatureFontStream table(bytes);
    if (table.Size() < 4) {
        TWarningCollector::AddFmt(u"[GDEF] The table of %d bytes has no version; it is ignored.",
                                  {table.Size()});
        return;
    }
    const uint16_t majorVersion = ReadUInt16BE(table);
    const uint16_t minorVersion = ReadUInt16BE(table);
    if (majorVersion != 1) {
        return;
    }
    const int64_t headerRest = minorVersion >= 3 ? 14 : (minorVersion == 2 ? 10 : 8);
    if (BytesLeft(table) < headerRest) {
        TWarningCollector::AddFmt(
            u"[GDEF] The header of version 1.%d needs %d bytes, the table has %d; it is "
            u"ignored.",
            {minorVersion, 4 + headerRest, table.Size()});
        return;
    }
    const uint16_t glyphClassDefOffset = ReadUInt16BE(table);
    ReadUInt16BE(table); // attachListOffset: attachment points are not kept
    const uint16_t ligCaretListOffset = ReadUInt16BE(table);
    const uint16_t markAttachClassDefOffset = ReadUInt16BE(table);
    const uint16_t markGlyphSetsDefOffset = minorVersion >= 2 ? ReadUInt16BE(table) : 0;
    const uint32_t itemVarStoreOffset = minorVersion >= 3 ? StreamReadULongBigEndian(table) : 0;

    // The store comes before the carets, whose variation indexes refer to it.
    if (glyphClassDefOffset != 0) {
        ReadGlyphClassDef(table, glyphClassDefOffset);
    }
    if (itemVarStoreOffset != 0) {
        ReadItemVariationStore(table, itemVarStoreOffset);
    }
    if (ligCaretListOffset != 0) {
        ReadLigCaretList(table, ligCaretListOffset);
    }
    if (markAttachClassDefOffset != 0) {
        ReadMarkAttachClassDef(table, markAttachClassDefOffset);
    }
    if (markGlyphSetsDefOffset != 0) {
        ReadMarkGlyphSets(table, markGlyphSetsDefOffset);
    }
}

void TGDEFOpenTypeFeatureSetReader::ReadGlyphClassDef(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset) {
    if (!SeekChecked(aTable, aOffset, 2, u"glyphClassDefOffset")) {
        return;
    }
    TOTClassDef classDef;
    classDef.LoadFromStream(aTable);
    TFontContainer& font = Font();
    std::vector<TGlyphOpenTypeType> types(static_cast<size_t>(font.Count()),
                                          TGlyphOpenTypeType::gotUnassigned);
    for (int32_t value = 1; value < classDef.ClassCount() && value <= kHighestGlyphClass; ++value) {
        for (const uint16_t id : classDef.GetClass(value)) {
            if (font.ValidGlyphId(id)) {
                types[id] = static_cast<TGlyphOpenTypeType>(value);
            }
        }
    }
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
    store->Clear();
    store->LoadFromStream(aTable, font.VariationAxes() != nullptr ? font.VariationAxes()->Used() : 0);
}

void TGDEFOpenTypeFeatureSetReader::ReadLigCaretList(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset) {
    if (!SeekChecked(aTable, aOffset, 4, u"ligCaretListOffset")) {
        return;
    }
    const uint16_t coverageOffset = ReadUInt16BE(aTable);
    const int32_t ligGlyphCount = ReadUInt16BE(aTable);
    if (2 * static_cast<int64_t>(ligGlyphCount) > BytesLeft(aTable)) {
        TWarningCollector::AddFmt(u"[GDEF] LigCaretList ligGlyphCount %d runs past the end of the table; the "
                                  u"ligature carets are skipped.",
                                  {ligGlyphCount});
        return;
    }
    std::vector<uint16_t> ligGlyphOffsets(static_cast<size_t>(ligGlyphCount));
    for (uint16_t& offset : ligGlyphOffsets) {
        offset = ReadUInt16BE(aTable);
    }
    if (!SeekChecked(aTable, static_cast<int64_t>(aOffset) + coverageOffset, 2,
                     u"LigCaretList coverageOffset")) {
        return;
    }
    TOpenTypeCoverageTable coverage(fFeatureSet);
    coverage.LoadFromStream(aTable);
    if (coverage.Count() != ligGlyphCount) {
        TWarningCollector::AddFmt(
            u"[GDEF] LigCaretList ligGlyphCount %d differs from its %d covered glyphs; the "
            u"ligature carets are skipped.",
            {ligGlyphCount, coverage.Count()});
        return;
    }
    for (int32_t i = 0; i < ligGlyphCount; ++i) {
        const int32_t glyphIndex = coverage.Items(i);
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

bool TGDEFOpenTypeFeatureSetReader::ReadLigGlyph(TOpenTypeFeatureFontStream& aTable, int64_t aStart,
                                                 int32_t aGlyphIndex) {
    if (!SeekChecked(aTable, aStart, 2, u"ligGlyphOffset")) {
        return false;
    }
    const int32_t caretCount = ReadUInt16BE(aTable);
    if (2 * static_cast<int64_t>(caretCount) > BytesLeft(aTable)) {
        TWarningCollector::AddFmt(
            u"[GDEF] LigGlyph caretCount %d of glyph %d runs past the end of the table; "
            u"the remaining ligature carets are skipped.",
            {caretCount, aGlyphIndex});
        return false;
    }
    std::vector<uint16_t> caretValueOffsets(static_cast<size_t>(caretCount));
    for (uint16_t& offset : caretValueOffsets) {
        offset = ReadUInt16BE(aTable);
    }
    TGlyphContainer* glyph = Font().Items(aGlyphIndex);
    TAnchorClass* caretClass = fFeatureSet->AnchorClasses()->ForceClass(u"caret");
    for (int32_t c = 0; c < caretCount; ++c) {
        const int64_t caretStart = aStart + caretValueOffsets[static_cast<size_t>(c)];
        if (!SeekChecked(aTable, caretStart, 2, u"caretValueOffset")) {
            return false;
        }
        const uint16_t format = ReadUInt16BE(aTable);
        if (format != 1 && format != 3) {
            continue;
        }
        if (BytesLeft(aTable) < (format == 3 ? 4 : 2)) {
            TWarningCollector::AddFmt(u"[GDEF] CaretValue format %d of glyph %d is cut off by the end of the "
                                      u"table; the remaining ligature carets are skipped.",
                                      {format, aGlyphIndex});
            return false;
        }
        const int16_t coordinate = ReadInt16BE(aTable);
        fFeatureSet->Anchors()->ForceAnchor(glyph, caretClass, false, c, nullptr)->fXCoord = coordinate;
        if (format == 3) {
            const uint16_t deviceOffset = ReadUInt16BE(aTable);
            if (deviceOffset != 0) {
                ReadCaretVariation(aTable, caretStart + deviceOffset, aGlyphIndex, c, coordinate);
            }
        }
    }
    return true;
}

void TGDEFOpenTypeFeatureSetReader::ReadCaretVariation(TOpenTypeFeatureFontStream& aTable,
                                                       int64_t aDeviceStart, int32_t aGlyphIndex,
                                                       int32_t aComponentIndex, int16_t aCoordinate) {
    if (!SeekChecked(aTable, aDeviceStart, 6, u"CaretValue deviceOffset")) {
        return;
    }
    const uint16_t outer = ReadUInt16BE(aTable);
    const uint16_t inner = ReadUInt16BE(aTable);
    if (ReadUInt16BE(aTable) != kVariationIndexFormat) {
        return; // a hinting Device table: no use without hinting at a size
    }
    TFontContainer& font = Font();
    TItemVariationStore* store = font.ItemVariationStore();
    TVarTupleRefs locations;
    store->ApplicableTuples(outer, locations);
    TGlyphContainer* glyph = font.Items(aGlyphIndex);
    TAnchorClass* caretClass = fFeatureSet->AnchorClasses()->ForceClass(u"caret");
    for (const TVarTuple* location : locations) {
        TVarTuple tuple;
        tuple.Assign(*location);
        TFontMaster* master = font.FontMasters()->ForceMaster(tuple, true);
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
    attachClasses->Add(classes->Class0());
    int32_t lastValue = classDef.ClassCount() - 1;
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
    for (int32_t value = 1; value <= lastValue; ++value) {
        std::unique_ptr<TGlyphClass> owned =
            classes->AddGlyphClass(TGlyphClassSource::gcsFont, std::u16string());
        TGlyphClass* glyphClass = owned.get();
        glyphClass->AddGlyphByIDs(classDef.GetClass(value));
        classes->Add(std::move(owned));
        classes->CreateUniqueAutoClassName(glyphClass, u"MarkAttachmentClass");
        attachClasses->Add(glyphClass);
    }
}

void TGDEFOpenTypeFeatureSetReader::ReadMarkGlyphSets(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset) {
    if (!SeekChecked(aTable, aOffset, 4, u"markGlyphSetsDefOffset")) {
        return;
    }
    ReadUInt16BE(aTable); // format: 1 is the only one
    const int32_t count = ReadUInt16BE(aTable);
    if (4 * static_cast<int64_t>(count) > BytesLeft(aTable)) {
        TWarningCollector::AddFmt(
            u"[GDEF] MarkGlyphSetsDef markGlyphSetCount %d runs past the end of the table; "
            u"the mark glyph sets are skipped.",
            {count});
        return;
    }
    std::vector<uint32_t> coverageOffsets(static_cast<size_t>(count));
    for (uint32_t& offset : coverageOffsets) {
        offset = StreamReadULongBigEndian(aTable);
    }
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    // A table may hold thousands of sets, and trying every number anew for each name would cost the
    // cube of their count. Names are only added meanwhile, so a name's numbers below the last one given
    // stay taken and its numbering resumes there: one counter per kind of name the sets can get.
    std::map<std::u16string, int32_t> counters;
    for (const uint32_t offset : coverageOffsets) {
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
        glyphClass->AddGlyphByIDs(coverage);
        classes->Add(std::move(owned));
        classes->CreateUniqueAutoClassName(glyphClass, u"MarkFilteringSet",
                                           &counters[NamingKey(*glyphClass)]);
        fFeatureSet->FilterClasses()->Add(glyphClass);
    }
}

} // namespace qm
