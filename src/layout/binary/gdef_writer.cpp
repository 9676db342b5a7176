/*
 * Builds a GDEF table in memory and then puts its header and body into the target stream.
 * SaveToStream drives it: the caret list is made first, because its carets can add deltas to the
 * font's item variation store and the version depends on that store. The parts then join one body
 * stream, each offset being the header size plus the body bytes before the part. The caret list
 * goes through a table optimizer, while the mark glyph sets compute their own 32-bit offsets.
 */
#include "layout/binary/gdef_writer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/feature_set_writer.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/class_definition.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/gdef_records.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "rtl/streams.h"
#include "variation/item_variation_store.h"

#include <vector>

namespace qm {

namespace {

// The GlyphClassDef value of a glyph type; 0 for a glyph that gets no class.
uint8_t GlyphClassOfType(TGlyphOpenTypeType aType) {
    switch (aType) {
    case TGlyphOpenTypeType::gotBase:
        return 1;
    case TGlyphOpenTypeType::gotLigature:
        return 2;
    case TGlyphOpenTypeType::gotMark:
        return 3;
    case TGlyphOpenTypeType::gotComponent:
        return 4;
    default:
        return 0;
    }
}

} // namespace

TGDEFOpenTypeFeatureSetWriter::TGDEFOpenTypeFeatureSetWriter(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet) {}

TGDEFOpenTypeFeatureSetWriter::~TGDEFOpenTypeFeatureSetWriter() = default;

void TGDEFOpenTypeFeatureSetWriter::AddToClassDef(TOTClassDef& aClassDef, std::vector<uint8_t>& aClassOf,
                                                  int32_t aGlyphIndex, uint8_t aClass) const {
    if (aGlyphIndex < 0) {
        return;
    }
    // The caller sizes aClassOf by the font's glyph count. An index beyond that grows the vector:
    // index 7 with 5 slots makes it 8 long, the new slots holding 0.
    if (static_cast<size_t>(aGlyphIndex) >= aClassOf.size()) {
        aClassOf.resize(static_cast<size_t>(aGlyphIndex) + 1, 0);
    }
    const uint8_t current = aClassOf[static_cast<size_t>(aGlyphIndex)];
    // A mark stays a mark whatever class comes later, and a repeated class leaves the definition
    // alone, so that a glyph is not added twice.
    if (current == aClass || current == 3) {
        return;
    }
    if (current == 0) {
        aClassDef.AddSingle(aClass, aGlyphIndex);
    } else if (current == 1 || current == 2) {
        // MoveToClass is told the old class, which aClassOf supplies. A base that is then given
        // the mark class goes from 1 to 3 here.
        aClassDef.MoveToClass(aGlyphIndex, current, aClass);
    } else {
        // With the values of GlyphClassOfType, only a glyph in class 4 that is given another class
        // gets here.
        RaiseError(u"Cannot add glyphid \"%d\" to class \"%d\" because it is already defined in class \"%d\"",
                   {aGlyphIndex, static_cast<int32_t>(aClass), static_cast<int32_t>(current)});
    }
    aClassOf[static_cast<size_t>(aGlyphIndex)] = aClass;
}

// Leaves aStream empty when the font has no caret class or no glyph with a caret set; SaveToStream
// takes the empty stream as no list and keeps the offset 0. The stream has to start empty, since
// the optimizer counts its offsets from position 0.
void TGDEFOpenTypeFeatureSetWriter::WriteLigCaretList(TMemoryStream& aStream) {
    TAnchorClass* caret = fFeatureSet->AnchorClasses()->FindClass(u"caret");
    if (caret == nullptr) {
        return;
    }
    TFontContainer* font = fFeatureSet->FontContainer();
    TGlyphAnchors* anchors = fFeatureSet->Anchors();
    TOpenTypeCoverageTable coverage(fFeatureSet);
    std::vector<const TVarAnchorSet*> sets;
    for (int32_t i = 0; i < font->Count(); ++i) {
        const TGlyphContainer* glyph = font->Items(i);
        if (const TVarAnchorSet* set = anchors->FindAnchorSet(glyph, caret, false)) {
            // Both lists grow in the same step, because the LigGlyph offsets written below are
            // read by coverage index.
            coverage.Add(static_cast<uint16_t>(glyph->GlyphIndex()));
            sets.push_back(set);
        }
    }
    if (sets.empty()) {
        return;
    }
    TTableOptimizer optimizer(&aStream, 0);
    optimizer.SetCompressOTLF(fCompressOTLF);
    TGDEFCoveredListHead head;
    // The field is registered while the stream still stands at the head's start. The value
    // returned is a placeholder, which ProcessAll overwrites once the coverage has its place.
    head.coverageOffset = optimizer.OptStoreCoverageField(
        aStream, aStream.Position(), kLigCaretListHeadLayout, u"coverageOffset", &coverage);
    head.count = static_cast<uint16_t>(sets.size());
    kLigCaretListHeadLayout.Write(aStream, head);
    for (const TVarAnchorSet* set : sets) {
        // Position() is read before the two bytes are written, so it names the very slot that
        // ProcessAll patches.
        WriteUInt16BE(aStream, static_cast<uint16_t>(optimizer.OptStoreLigatureGlyph(
                                   aStream, aStream.Position(), TOffsetFormat::ofuint16, font, set)));
    }
    optimizer.ProcessAll(aStream, 0);
}

void TGDEFOpenTypeFeatureSetWriter::WriteMarkGlyphSetsDef(TStream& aStream) {
    const TGlyphClassReferenceList& sets = *fFeatureSet->FilterClasses();
    kMarkGlyphSetsHeadLayout.Write(aStream, TMarkGlyphSetsHead{1, static_cast<uint16_t>(sets.Count())});
    TMemoryStream coverages;
    const int64_t headSize = kMarkGlyphSetsHeadLayout.Size + 4 * static_cast<int64_t>(sets.Count());
    for (const TGlyphClass* set : sets) {
        // Offsets count from the start of this definition. With two sets the head takes 4 + 4 x 2
        // = 12 bytes, so the first coverage is at 12; if it is 10 bytes long, the second is at 22.
        StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(headSize + coverages.Size()));
        TOpenTypeCoverageTable coverage(fFeatureSet);
        // A null set still writes a coverage, because lookups name their filtering set by its
        // index in this list.
        if (set != nullptr) {
            set->BuildCoverageTable(coverage);
        }
        coverage.SaveToStream(coverages);
    }
    coverages.SaveToStream(aStream);
}

void TGDEFOpenTypeFeatureSetWriter::SaveToStream(TStream& aStream) {
    if (fFeatureSet == nullptr || fFeatureSet->FontContainer() == nullptr) {
        RaiseError(u"FeatureSet is not assigned!");
    }
    TFontContainer* font = fFeatureSet->FontContainer();
    fStartPos = aStream.Position();
    // The caret list may add deltas to the item variation store, which decides the version.
    TMemoryStream ligCaretList;
    WriteLigCaretList(ligCaretList);

    const TItemVariationStore* store = font->ItemVariationStore();
    const bool withStore = store != nullptr && !store->IsEmpty();
    const uint16_t minorVersion = withStore ? 3 : (fFeatureSet->FilterClasses()->Count() > 0 ? 2 : 0);
    const int64_t headerSize = minorVersion == 3   ? kGDEFHeaderV13Layout.Size
                               : minorVersion == 2 ? kGDEFHeaderV12Layout.Size
                                                   : kGDEFHeaderV10Layout.Size;

    TMemoryStream body;
    int64_t glyphClassDefOffset = 0;
    int64_t ligCaretListOffset = 0;
    int64_t markGlyphSetsDefOffset = 0;
    int64_t itemVarStoreOffset = 0;

    TOTClassDef classDef;
    std::vector<uint8_t> classOf(static_cast<size_t>(font->Count()), 0);
    for (int32_t i = 0; i < font->Count(); ++i) {
        const TGlyphContainer* glyph = font->Items(i);
        const uint8_t value = GlyphClassOfType(glyph->OTTypeUsed());
        if (value != 0) {
            AddToClassDef(classDef, classOf, glyph->GlyphIndex(), value);
        }
    }
    if (classDef.ClassCount() > 1) {
        // Example for version 1.0 with its 12-byte header: the class definition lands at 12, and
        // if it takes 20 bytes the caret list lands at 32.
        glyphClassDefOffset = headerSize + body.Size();
        classDef.SaveToStream(body);
    }
    if (ligCaretList.Size() > 0) {
        ligCaretListOffset = headerSize + body.Size();
        ligCaretList.SaveToStream(body);
    }
    // Version 1.3 carries this field too, so a font with a store but no filtering sets gets a
    // definition with count 0.
    if (minorVersion >= 2) {
        markGlyphSetsDefOffset = headerSize + body.Size();
        WriteMarkGlyphSetsDef(body);
    }
    if (minorVersion == 3) {
        // The store comes last because its offset is 32 bits wide: its size cannot push the parts
        // with 16-bit offsets out of range.
        itemVarStoreOffset = headerSize + body.Size();
        store->SaveToStream(body, font->VariationAxes());
    }

    fWroteContent = body.Size() > 0;
    // No AttachList or MarkAttachClassDef: their offsets stay 0.
    TGDEFHeader header;
    header.majorVersion = 1;
    header.minorVersion = minorVersion;
    // aStream has received nothing up to here, so an offset out of range raises before a partial
    // table is written.
    header.glyphClassDefOffset = CheckedOffset16(glyphClassDefOffset, u"glyphClassDefOffset");
    header.ligCaretListOffset = CheckedOffset16(ligCaretListOffset, u"ligCaretListOffset");
    if (minorVersion >= 2) {
        header.markGlyphSetsDefOffset = CheckedOffset16(markGlyphSetsDefOffset, u"markGlyphSetsDefOffset");
    }
    header.itemVarStoreOffset = static_cast<uint32_t>(itemVarStoreOffset);
    if (minorVersion == 3) {
        kGDEFHeaderV13Layout.Write(aStream, header);
    } else if (minorVersion == 2) {
        kGDEFHeaderV12Layout.Write(aStream, header);
    } else {
        kGDEFHeaderV10Layout.Write(aStream, header);
    }
    body.SaveToStream(aStream);
}

} // namespace qm
