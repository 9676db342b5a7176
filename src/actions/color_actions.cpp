/*
 * Carries out colour changes one glyph at a time and reverses them. PerformGlyph first writes the
 * state it is about to replace to its stream and only then changes the glyph; UndoGlyph writes the
 * current state out before loading the stored one, so its output is the record for the opposite
 * direction. What is recorded depends on the action: colour data with the SVG document, the
 * outline layers alone, or the SVG document alone. Loads must match saves in kind and order.
 */
#include "actions/color_actions.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "outline/glyph_layers.h"
#include "rtl/streams.h"

namespace qm {

namespace {

void SaveColorState(const TGlyphContainer& aGlyph, TStream& aStream) {
    aGlyph.SaveColorDataToStream(aStream);
    aGlyph.ColorSVGDocumentToStreamEx(aStream);
}

// Reads the two blocks in the order SaveColorState wrote them; no offsets separate them, so
// changing one function means changing the other.
void LoadColorState(TGlyphContainer& aGlyph, TStream& aStream) {
    aGlyph.LoadColorDataFromStream(aStream);
    aGlyph.ColorSVGDocumentFromStreamEx(aStream);
    // The selection belonged to the colour layers that were just replaced.
    aGlyph.ColorGlyphs()->ColorGlyphSelection().Clear();
}

} // namespace

bool TActionGlyphColorize::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
    SaveColorState(*aGlyph, aStream);
    aGlyph->ClearColor();
    aGlyph->ColorGlyphs()->ColorGlyphSelection().Clear();
    // Added after ClearColor, so the new entry does not join the old layers.
    aGlyph->ColorGlyphs()->Add(aGlyph, fFontContainer->ColorPaletteEntryIndex());
    return true;
}

void TActionGlyphColorize::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
    SaveColorState(*aGlyph, aStreamOut);
    LoadColorState(*aGlyph, aStreamIn);
}

bool TActionGlyphDecolorize::IncludeGlyph(TGlyphContainer* aGlyph) {
    return aGlyph->HasColor();
}

// UndoGlyph is inherited from TActionGlyphColorize, so the record must keep the form
// SaveColorState gives it.
bool TActionGlyphDecolorize::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
    SaveColorState(*aGlyph, aStream);
    aGlyph->ClearColor();
    aGlyph->ColorGlyphs()->ColorGlyphSelection().Clear();
    return true;
}

bool TActionGlyphCOLRtoMono::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
    aGlyph->Layers()->SaveToStreamQM14(aStream);
    aGlyph->ConvertCOLRtoMono();
    return true;
}

void TActionGlyphCOLRtoMono::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
    aGlyph->Layers()->SaveToStreamQM14(aStreamOut);
    aGlyph->Layers()->LoadGlyphFromStreamQM14(aStreamIn, TGlyphLayers::kLayerRecordVersion);
}

bool TActionGlyphCOLRtoSVG::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
    aGlyph->ColorSVGDocumentToStreamEx(aStream);
    // The stroke width follows the em size: 2048 units per em give 64.
    aGlyph->ConvertCOLRtoSVG(false, fSingleLine, fFontContainer->GlobalMetrics()->fUnitsPerEm / 32,
                             fFontContainer->ColorPaletteIndex());
    return true;
}

void TActionGlyphCOLRtoSVG::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
    aGlyph->ColorSVGDocumentToStreamEx(aStreamOut);
    aGlyph->ColorSVGDocumentFromStreamEx(aStreamIn);
}

bool TActionGlyphColorSVGFromStream::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
    aGlyph->ColorSVGDocumentToStreamEx(aStream);
    if (fStream == nullptr) {
        // With no source stream a length of 0 is passed, so no bytes of the record in aStream are
        // meant as document data.
        aGlyph->ColorSVGDocumentFromStream(aStream, 0);
        return true;
    }
    // Rewound for each glyph, because reading the previous glyph's copy moved the position.
    fStream->SetPosition(0);
    aGlyph->ColorSVGDocumentFromStream(*fStream, fStream->Size());
    return true;
}

void TActionGlyphColorSVGFromStream::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn,
                                               TStream& aStreamOut) {
    aGlyph->ColorSVGDocumentToStreamEx(aStreamOut);
    aGlyph->ColorSVGDocumentFromStreamEx(aStreamIn);
}

std::unique_ptr<TActionBase> CreateGlyphColorAction(TFontContainer* aFontContainer, TActionType aActionType,
                                                    TSelectionTarget aTarget) {
    switch (aActionType) {
    case TActionType::atGlyphColorize:
        return std::make_unique<TActionGlyphColorize>(aFontContainer, aActionType, aTarget);
    case TActionType::atGlyphDecolorize:
        return std::make_unique<TActionGlyphDecolorize>(aFontContainer, aActionType, aTarget);
    case TActionType::atGlyphCOLRtoMono:
        return std::make_unique<TActionGlyphCOLRtoMono>(aFontContainer, aActionType, aTarget);
    case TActionType::atGlyphCOLRtoSVG:
        return std::make_unique<TActionGlyphCOLRtoSVG>(aFontContainer, aActionType, aTarget);
    case TActionType::atGlyphColorSVGFromStream:
        return std::make_unique<TActionGlyphColorSVGFromStream>(aFontContainer, aActionType, aTarget);
    // Callers must expect null for an action type that is not a glyph colour action.
    default:
        return nullptr;
    }
}

} // namespace qm
