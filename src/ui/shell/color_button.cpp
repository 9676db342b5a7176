/*
 * Keeps one colour and draws the button's icon from it. A click runs the modal dialog and, on OK,
 * goes through SetColor, so picked and assigned colours take the same path.
 */
#include "ui/shell/color_button.h"

#include "ui/shell/color_dialog.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace qm {

namespace {
constexpr int kSwatchSize = 16;
} // namespace

TColorButton::TColorButton(const QString& aCaption, QWidget* aParent) : QPushButton(aCaption, aParent) {
    setIconSize(QSize(kSwatchSize, kSwatchSize));
    UpdateSwatch();
    connect(this, &QPushButton::clicked, this, [this] { PickColor(); });
}

// OnChange runs even when the value equals the old one, so a handler must not call SetColor
// unconditionally or it would recurse.
void TColorButton::SetColor(TColor aValue) {
    fColor = aValue;
    UpdateSwatch();
    if (OnChange) {
        OnChange();
    }
}

void TColorButton::PickColor() {
    TColor color = fColor;
    if (ExecuteColorDialog(this, color)) {
        SetColor(color);
    }
}

void TColorButton::UpdateSwatch() {
    // A system colour is resolved for drawing only; fColor keeps the value as it was given.
    const TColor value = ColorToRGBValue(fColor);
    QPixmap swatch(kSwatchSize, kSwatchSize);
    swatch.fill(QColor(GetRedByte(value), GetGreenByte(value), GetBlueByte(value)));
    setIcon(QIcon(swatch));
}

} // namespace qm
