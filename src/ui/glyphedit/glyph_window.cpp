#include "ui/glyphedit/glyph_window.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "ui/shell/qt_text.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace qm {

TFrameGlyph::TFrameGlyph(QWidget* aParent, TFrameFont* aFrameFont, TTrueTypeFontManager* aFontManager,
                         int32_t aGlyphIndex)
    : TZtBaseFrame(aParent), fFrameFont(aFrameFont), fFontManager(aFontManager), fGlyphIndex(aGlyphIndex) {
    setObjectName(QStringLiteral("FrameGlyph"));
    auto* layout = new QVBoxLayout(this);
    fLabel = new QLabel(Caption(), this);
    fLabel->setObjectName(QStringLiteral("lblGlyph"));
    fLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(fLabel);
}

void TFrameGlyph::LanguageChanged() {
    TZtBaseFrame::LanguageChanged();
    PerformLocalization(*this);
}

bool TFrameGlyph::GetValidGlyph() const {
    const TFontContainer* font = fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;
    return font != nullptr && fGlyphIndex >= 0 && fGlyphIndex < font->Count();
}

QString TFrameGlyph::Caption() const {
    if (!GetValidGlyph()) {
        return QString();
    }
    return ToQString(fFontManager->FontContainer()->Items(fGlyphIndex)->Name());
}

TDockPanelGlyph::TDockPanelGlyph(QWidget* aOwner, TFrameFont* aFrameFont, TTrueTypeFontManager* aFontManager,
                                 int32_t aGlyphIndex)
    : QWidget(aOwner) {
    setObjectName(QStringLiteral("DockPanelGlyph"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fFrameGlyph = CreateZtFrame<TFrameGlyph>(this, aFrameFont, aFontManager, aGlyphIndex);
    layout->addWidget(fFrameGlyph);
}

} // namespace qm
