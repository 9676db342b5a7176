/*
 * Draws the ordinary tabs first and then lays a translucent strip over the tabs for which
 * fTagColor returns a valid colour; without that callback the bar looks like a plain one.
 */
#include "app/document_tab_bar.h"

#include <QtGui/QPainter>

namespace qm {

void TDocumentTabBar::paintEvent(QPaintEvent* aEvent) {
    QTabBar::paintEvent(aEvent);
    if (!fTagColor) {
        return;
    }
    QPainter painter(this);
    // 2 px at 96 dpi, along the bottom edge of the tab.
    const int height = std::max(1, qRound(2.0 * logicalDpiY() / 96.0));
    for (int i = 0; i < count(); ++i) {
        QColor color = fTagColor(i);
        if (!color.isValid()) {
            continue;
        }
        color.setAlpha(160);
        const QRect tab = tabRect(i);
        // QRect::bottom() is the last row inside the tab, hence the + 1: with bottom 29 and a
        // height of 3, rows 27 to 29 are filled.
        painter.fillRect(QRect(tab.left(), tab.bottom() - height + 1, tab.width(), height), color);
    }
}

} // namespace qm
