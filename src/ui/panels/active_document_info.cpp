/*
 * Keeps a record of which document is active: a font overview, a glyph window or none. Activate
 * switches the record and has Update derive the font manager and glyph from the new frame, while
 * Closed resets it to its defaults once the recorded frame goes.
 */
#include "ui/panels/active_document_info.h"

#include "ui/glyphedit/glyph_window.h"
#include "ui/overview/font_overview.h"

namespace qm {

bool TActiveDocumentInfo::Activate(TFrameFont* aFrameFont) {
    if (aFrameFont == nullptr || (fActiveForm == TActiveForm::tafFont && fFrameFont == aFrameFont)) {
        return false;
    }
    // Must precede Update, which replaces fFontManager; afterwards the new font would be compared
    // with itself. Without a previous font manager the result is false.
    fSameFont = fFontManager != nullptr && fFontManager == aFrameFont->fFontManager;
    fActiveForm = TActiveForm::tafFont;
    fFrameFont = aFrameFont;
    fFrameGlyph = nullptr;
    Update();
    return true;
}

bool TActiveDocumentInfo::Activate(TFrameGlyph* aFrameGlyph) {
    if (aFrameGlyph == nullptr || (fActiveForm == TActiveForm::tafGlyph && fFrameGlyph == aFrameGlyph)) {
        return false;
    }
    fSameFont = fFontManager != nullptr && fFontManager == aFrameGlyph->fFontManager;
    fActiveForm = TActiveForm::tafGlyph;
    fFrameGlyph = aFrameGlyph;
    // The glyph window's overview is recorded too, so closing that overview also clears the
    // record.
    fFrameFont = aFrameGlyph->fFrameFont;
    Update();
    return true;
}

void TActiveDocumentInfo::Closed(const TFrameFont* aFrameFont) {
    if (aFrameFont != nullptr && fFrameFont == aFrameFont) {
        *this = TActiveDocumentInfo();
    }
}

void TActiveDocumentInfo::Closed(const TFrameGlyph* aFrameGlyph) {
    if (aFrameGlyph != nullptr && fFrameGlyph == aFrameGlyph) {
        *this = TActiveDocumentInfo();
    }
}

void TActiveDocumentInfo::Update() {
    // Each recomputation drops the layer, so UpdateLayer has to come after Activate or Update.
    fLayer = nullptr;
    fSelectedGlyph = -1;
    fFontManager = nullptr;
    if (fActiveForm == TActiveForm::tafGlyph && fFrameGlyph != nullptr) {
        fFontManager = fFrameGlyph->fFontManager;
        fSelectedGlyph = fFrameGlyph->GetGlyphIndex();
    } else if (fActiveForm == TActiveForm::tafFont && fFrameFont != nullptr) {
        fFontManager = fFrameFont->fFontManager;
    }
    fValid = true;
}

bool TActiveDocumentInfo::IsAvailable() const {
    if (fActiveForm == TActiveForm::tafNone || fFontManager == nullptr) {
        return false;
    }
    return fFrameFont == nullptr || fFrameFont->fAvailable;
}

} // namespace qm
