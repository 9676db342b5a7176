#pragma once
// The main window's document tab bar: a plain tab bar that also draws, under the tab of a glyph window
// whose glyph carries a colour tag, a bar of that colour.

#include <QtGui/QColor>
#include <QtWidgets/QTabBar>

#include <functional>

namespace qm {

class TDocumentTabBar : public QTabBar {
public:
    explicit TDocumentTabBar(QWidget* aParent) : QTabBar(aParent) {}
    // The colour of the bar under the tab, or an invalid colour for none.
    std::function<QColor(int aTab)> fTagColor;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
};

} // namespace qm
