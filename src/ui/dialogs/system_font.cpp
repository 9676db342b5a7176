#include "ui/dialogs/system_font.h"

#include "fontdata/records/font_data_types.h"
#include "ui/dialogs/dialog_scaling.h"
#include "ui/shell/image_list.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidget>

#include <cmath>

namespace qm {

int32_t ScreenPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 96;
    }
    const auto dpi = static_cast<int32_t>(std::lround(screen->logicalDotsPerInchY()));
    return dpi > 0 ? dpi : 96;
}

int32_t ScaleFromScreenDPI(int32_t aValue, int32_t aPixelsPerInch) {
    return MulDivRounded(aValue, aPixelsPerInch, ScreenPixelsPerInch());
}

int32_t ControlScalePercent(const QWidget* aControl) {
    if (aControl == nullptr) {
        return ScalePercentOf(1.0, ScreenPixelsPerInch());
    }
    return ScalePercentOf(aControl->devicePixelRatioF(), aControl->logicalDpiY());
}

void AssignSystemMessageFont(QFont& aFont) {
    aFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

void AssignScaledSystemMessageFont(QFont& aFont, QColor& aColor, int32_t aPixelsPerInch) {
    AssignSystemMessageFont(aFont);
    const int32_t screen = ScreenPixelsPerInch();
    if (aPixelsPerInch > 0 && aPixelsPerInch != screen) {
        if (aFont.pointSizeF() > 0) {
            aFont.setPointSizeF(aFont.pointSizeF() * aPixelsPerInch / screen);
        } else if (aFont.pixelSize() > 0) {
            aFont.setPixelSize(ScaleFromScreenDPI(aFont.pixelSize(), aPixelsPerInch));
        }
    }
    aColor = QApplication::palette().color(QPalette::WindowText);
}

void ApplySystemFontAndColor(QWidget* aForm, int32_t aDpi) {
    if (aForm == nullptr) {
        return;
    }
    QFont font;
    QColor textColor;
    AssignScaledSystemMessageFont(font, textColor, aDpi != 0 ? aDpi : aForm->logicalDpiY());
    aForm->setFont(font);
    QPalette palette = aForm->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    palette.setColor(QPalette::WindowText, textColor);
    aForm->setPalette(palette);
}

namespace {

bool IsSmallToolBar(const QToolBar* aToolBar) {
    return aToolBar->property("qmTag").toInt() == 1 || aToolBar->property("qmSmall").toBool();
}

} // namespace

void AssignImageListsToControls(QWidget* aForm, const TImageList& aSmall, const TImageList& aLarge) {
    if (aForm == nullptr) {
        return;
    }
    const double ratio = aForm->devicePixelRatioF();
    const int32_t smallSide = DeviceIndependentSize(aSmall.Size(), ratio);
    const int32_t largeSide = DeviceIndependentSize(aLarge.Size(), ratio);
    const QSize small(smallSide, smallSide);
    const QSize large(largeSide, largeSide);
    // findChildren walks the frames the form holds too.
    for (QToolBar* toolBar : aForm->findChildren<QToolBar*>()) {
        toolBar->setIconSize(IsSmallToolBar(toolBar) ? small : large);
    }
    for (QAbstractButton* button : aForm->findChildren<QAbstractButton*>()) {
        if (!button->icon().isNull() && qobject_cast<QToolBar*>(button->parentWidget()) == nullptr) {
            button->setIconSize(small);
        }
    }
    for (QTabBar* tabBar : aForm->findChildren<QTabBar*>()) {
        tabBar->setIconSize(small);
    }
    for (QAbstractItemView* view : aForm->findChildren<QAbstractItemView*>()) {
        view->setIconSize(small);
    }
}

} // namespace qm
