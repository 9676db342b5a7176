#pragma once
// TActiveDocumentInfo (the active-form record; the error reports have a TActiveFormInfo of their own): which
// document the main window's commands act on (a font overview or a glyph
// window), with the font manager, glyph and selection that come with it.

#include "fontdata/kinds/view_states.h"

#include <cstdint>

namespace qm {

class TBaseGlyphLayer;
class TFrameFont;
class TFrameGlyph;
class TTrueTypeFontManager;

class TActiveDocumentInfo {
public:
    // The document becomes the active one; true when that changed anything. SameFont tells whether the
    // previous document showed the same font.
    bool Activate(TFrameFont* aFrameFont);
    bool Activate(TFrameGlyph* aFrameGlyph);
    // The frame is going: when it is the active document there is none any more.
    void Closed(const TFrameFont* aFrameFont);
    void Closed(const TFrameGlyph* aFrameGlyph);
    void Invalidate() { fValid = false; }
    // Recomputes the font manager and glyph from the active frame.
    void Update();
    void UpdateLayer(TBaseGlyphLayer* aLayer) { fLayer = aLayer; }

    bool IsAvailable() const;
    bool IsFont() const { return fActiveForm == TActiveForm::tafFont; }
    bool IsGlyph() const { return fActiveForm == TActiveForm::tafGlyph; }
    TActiveForm ActiveForm() const { return fActiveForm; }
    TFrameFont* FrameFont() const { return fFrameFont; }
    TFrameGlyph* FrameGlyph() const { return fFrameGlyph; }
    bool SameFont() const { return fSameFont; }
    TTrueTypeFontManager* FontManager() const { return fFontManager; }
    int32_t SelectedGlyph() const { return fSelectedGlyph; }

private:
    TActiveForm fActiveForm = TActiveForm::tafNone;
    TFrameFont* fFrameFont = nullptr;
    TFrameGlyph* fFrameGlyph = nullptr;
    TTrueTypeFontManager* fFontManager = nullptr;
    TBaseGlyphLayer* fLayer = nullptr;
    int32_t fSelectedGlyph = -1;
    bool fSameFont = false;
    bool fValid = false;
};

} // namespace qm
