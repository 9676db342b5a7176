#include "outline/glyph_anchors.h"

#include "fontdata/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

namespace qm {

// TAnchorContainer

TAnchorContainer::TAnchorContainer(TGlyphContainer* aGlyph) : fGlyph(aGlyph) {}

TAnchorContainer::~TAnchorContainer() = default;

TVarAnchorSet* TAnchorContainer::FindAnchorSet(TAnchorClass* aClass, bool aMark) const {
    (void)aClass;
    (void)aMark;
    return nullptr;
}

bool TAnchorContainer::DefaultAnchorsMatch(TAnchorClass* aClassA, TAnchorClass* aClassB, bool aMark) const {
    // Without anchor sets there is nothing to compare.
    (void)aClassA;
    (void)aClassB;
    (void)aMark;
    return false;
}

// TGlyphAnchors

TGlyphAnchors::TGlyphAnchors(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

TGlyphAnchors::~TGlyphAnchors() = default;

TAnchorContainer* TGlyphAnchors::ByGlyph(TGlyphContainer* aGlyph) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->Glyph() == aGlyph) {
            return Items(i);
        }
    }
    return nullptr;
}

TVarAnchorSet* TGlyphAnchors::FindAnchorSet(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark) const {
    TAnchorContainer* container = ByGlyph(aGlyph);
    return container != nullptr ? container->FindAnchorSet(aClass, aMark) : nullptr;
}

bool TGlyphAnchors::FindAnchor(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark) const {
    return FindAnchorSet(aGlyph, aClass, aMark) != nullptr;
}

bool TGlyphAnchors::GlyphHasMarkAnchors(TGlyphContainer* aGlyph) const {
    // The store holds no anchor sets yet, so no glyph has any on the mark side.
    (void)aGlyph;
    return false;
}

// The store holds no glyph entries yet, so the whole-store operations have nothing to visit: copying
// leaves an empty store, and the per-glyph and per-master passes find nothing.

void TGlyphAnchors::Assign(const TGlyphAnchors& aSource) {
    (void)aSource;
    Clear();
}

void TGlyphAnchors::Merge(const TGlyphAnchors& aSource) {
    (void)aSource;
}

void TGlyphAnchors::ClearReferences() {}

void TGlyphAnchors::DeleteClassReferences(TAnchorClass* aClass) {
    (void)aClass;
    CompactAll();
}

void TGlyphAnchors::ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) {
    (void)aOld;
    (void)aNew;
}

void TGlyphAnchors::CompactAll() {
    // A container without anchor sets has nothing left to keep.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->AnchorSets() == nullptr) {
            Delete(i);
        }
    }
}

void TGlyphAnchors::DeleteMarkedGlyphs() {}

void TGlyphAnchors::DeleteMaster(TFontMaster* aFontMaster) {
    (void)aFontMaster;
    CompactAll();
}

void TGlyphAnchors::DeleteVarLayers() {}

void TGlyphAnchors::ForceDefault(TFontMaster* aMaster) {
    (void)aMaster;
}

void TGlyphAnchors::ForceIntersections() {}

void TGlyphAnchors::ImportMaster(TFontMaster* aDstMaster, const TGlyphAnchors& aSource,
                                 TFontMaster* aSrcMaster) {
    (void)aDstMaster;
    (void)aSource;
    (void)aSrcMaster;
}

void TGlyphAnchors::Reinterpolate(TFontMaster* aFontMaster) {
    (void)aFontMaster;
}

// Streams: the int32 glyph-entry count of every form, 0 while there are no entries.

void TGlyphAnchors::ReadEmptyGlyphEntryCount(TStream& aStream, const char16_t* aWhat) {
    const int32_t count = StreamReadInteger(aStream);
    if (count < 0) {
        throw EReadError(Format(u"Failed to read %s: glyph count %d is negative", {aWhat, count}));
    }
    if (count > 0) {
        throw EReadError(Format(u"Failed to read %s: %d glyph entries, but glyph anchors cannot be read yet",
                                {aWhat, count}));
    }
}

void TGlyphAnchors::SaveToProjectStream(TStream& aStream) const {
    StreamWriteInteger(aStream, 0);
}

void TGlyphAnchors::LoadFromStreamQM14(TStream& aStream) {
    Clear();
    ReadEmptyGlyphEntryCount(aStream, u"glyph anchors");
}

void TGlyphAnchors::SaveToUndoStream(TStream& aStream) const {
    StreamWriteInteger(aStream, 0);
}

void TGlyphAnchors::LoadFromUndoStream(TStream& aStream) {
    ReadEmptyGlyphEntryCount(aStream, u"glyph anchors undo record");
}

void TGlyphAnchors::SaveToUndoStreamMasters(TStream& aStream) const {
    StreamWriteInteger(aStream, 0);
}

void TGlyphAnchors::LoadFromUndoStreamMasters(TStream& aStream) {
    ReadEmptyGlyphEntryCount(aStream, u"glyph anchors master undo record");
}

} // namespace qm
