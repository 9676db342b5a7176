#pragma once
// A glyph window: the dock panel (TDockPanelGlyph) that shows one glyph of an open font in its frame
// (TFrameGlyph, made through CreateZtFrame) as a document tab of the main window. Here the window is its tab,
// its glyph and its activation; the editing surface grows in place.

#include "fontdata/kinds/view_states.h"
#include "ui/shell/base_frame.h"

#include <QtWidgets/QWidget>

#include <cstdint>

class QLabel;

namespace qm {

class TFrameFont;
class TTrueTypeFontManager;

class TFrameGlyph : public TZtBaseFrame {
public:
    TFrameGlyph(QWidget* aParent, TFrameFont* aFrameFont, TTrueTypeFontManager* aFontManager,
                int32_t aGlyphIndex);

    // The captions and hints are translated again in the new language.
    void LanguageChanged() override;

    TFrameFont* fFrameFont = nullptr;
    TTrueTypeFontManager* fFontManager = nullptr;
    // The document tab that shows the frame, as its index in the main window's tab bar.
    int32_t fChromeTab = -1;

    int32_t GetGlyphIndex() const { return fGlyphIndex; }
    bool GetValidGlyph() const;
    bool GetValidLayer() const { return GetValidGlyph(); }
    TGlyphMode GetGlyphMode() const { return fGlyphMode; }
    void SetGlyphMode(TGlyphMode aMode) { fGlyphMode = aMode; }
    bool GetInColorEditMode() const { return false; }
    bool GetActiveLayerIsMaster() const { return true; }
    bool HasSelection() const { return false; }
    // The glyph's name as the tab shows it.
    QString Caption() const;

private:
    int32_t fGlyphIndex = -1;
    TGlyphMode fGlyphMode = TGlyphMode::GM_None;
    QLabel* fLabel = nullptr;
};

class TDockPanelGlyph : public QWidget {
public:
    TDockPanelGlyph(QWidget* aOwner, TFrameFont* aFrameFont, TTrueTypeFontManager* aFontManager,
                    int32_t aGlyphIndex);
    TFrameGlyph* FrameGlyph() const { return fFrameGlyph; }

private:
    TFrameGlyph* fFrameGlyph = nullptr;
};

} // namespace qm
