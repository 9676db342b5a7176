/*
 * Helper routines that dialogs call on their Qt controls. The spin box readers, the centring and
 * the icon sizing take values from the controls, leave the arithmetic to the toolkit-free
 * functions of dialog_scaling and write the result back. Header sorting keeps its state in dynamic
 * properties of the tree itself, so no object has to live beside it. A null control or form is
 * ignored, except by the button row, which makes its buttons with the parent it is given.
 */
#include "ui/dialogs/dialog_helpers.h"

#include "ui/dialogs/dialog_scaling.h"
#include "ui/shell/image_list.h"
#include "ui/shell/qt_text.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>

#include <cmath>

namespace qm {

// The result is the number as read, even where the box shows another: the box rounds to its
// decimals and clamps to its range. A null box reads as 0.
double GetSpinEditValue(QDoubleSpinBox* aSpinEdit) {
    if (aSpinEdit == nullptr) {
        return 0;
    }
    const TSpinEditReading reading = ReadSpinEditText(FromQString(aSpinEdit->cleanText()), aSpinEdit->value(),
                                                      aSpinEdit->minimum(), aSpinEdit->maximum());
    if (reading.Store) {
        aSpinEdit->setValue(reading.Value);
    }
    return reading.Value;
}

double GetSpinEditValue(QSpinBox* aSpinEdit) {
    if (aSpinEdit == nullptr) {
        return 0;
    }
    const TSpinEditReading reading = ReadSpinEditText(FromQString(aSpinEdit->cleanText()), aSpinEdit->value(),
                                                      aSpinEdit->minimum(), aSpinEdit->maximum());
    // An integer box holds the nearest integer it can (it clamps to its range itself).
    if (reading.Store && std::isfinite(reading.Value) && std::fabs(reading.Value) < 2147483647.0) {
        aSpinEdit->setValue(static_cast<int>(std::lround(reading.Value)));
    }
    return reading.Value;
}

void ShowPageControlTabs(QTabWidget* aPageControl, bool aVisible) {
    if (aPageControl != nullptr) {
        aPageControl->tabBar()->setVisible(aVisible);
    }
}

void SortTreeByHeaderClick(QTreeView* aTree, int aColumn, Qt::MouseButton aButton, bool aDoubleClick) {
    if (aTree == nullptr || aButton != Qt::LeftButton || aDoubleClick || aColumn < 0) {
        return;
    }
    // The tree keeps the column and the direction it is sorted by: the header flips its own indicator
    // before it reports the click, and by a rule of its own.
    const QVariant sortedColumn = aTree->property("qmSortColumn");
    // Ascending unless this column is already sorted ascending. Clicks on columns 2, 2, 2, 3 give
    // ascending, descending, ascending, ascending. On a tree not yet sorted here the property is
    // invalid, which also gives ascending.
    Qt::SortOrder order = Qt::AscendingOrder;
    if (sortedColumn.isValid() && sortedColumn.toInt() == aColumn &&
        aTree->property("qmSortOrder").toInt() == Qt::AscendingOrder) {
        order = Qt::DescendingOrder;
    }
    aTree->setProperty("qmSortColumn", aColumn);
    aTree->setProperty("qmSortOrder", static_cast<int>(order));
    QHeaderView* header = aTree->header();
    header->setSortIndicatorShown(true);
    aTree->sortByColumn(aColumn, order);
    // Sets the arrow to the direction chosen here, in place of the one the header flipped to on
    // the click.
    header->setSortIndicator(aColumn, order);
}

// Call it once per tree: a second call adds a second connection, and each click would then sort
// twice. The tree is the connection's context, so the connection ends with it.
void EnableSortByHeaderClick(QTreeView* aTree) {
    if (aTree == nullptr) {
        return;
    }
    QHeaderView* header = aTree->header();
    header->setSectionsClickable(true);
    // The header reports left-button single clicks only.
    QObject::connect(header, &QHeaderView::sectionClicked, aTree, [aTree](int aSection) {
        SortTreeByHeaderClick(aTree, aSection, Qt::LeftButton, false);
    });
}

void CenterControlHorizontally(QWidget* aControl, int32_t aWidth) {
    if (aControl != nullptr) {
        aControl->move(CenteredLeft(aWidth, aControl->width()), aControl->y());
    }
}

void AssignButtonImages(QWidget* aForm, const TImageList& aImageList) {
    if (aForm == nullptr) {
        return;
    }
    // The list's size is in device pixels while Qt takes icon sizes in device-independent ones: 24
    // pixels at a ratio of 1.5 become 16.
    const int32_t side = DeviceIndependentSize(aImageList.Size(), aForm->devicePixelRatioF());
    const QSize size(side, side);
    for (QAbstractButton* button : aForm->findChildren<QAbstractButton*>()) {
        if (!button->icon().isNull()) {
            button->setIconSize(size);
        }
    }
}

void EnableAllToolbarItems(QWidget* aForm) {
    if (aForm == nullptr) {
        return;
    }
    for (QToolBar* toolBar : aForm->findChildren<QToolBar*>()) {
        for (QAction* action : toolBar->actions()) {
            action->setEnabled(true);
        }
    }
}

// The buttons belong to aForm, but the layout has no parent until the caller adds it to one. No
// click is connected here; that too is left to the caller.
TDialogButtonRow MakeDialogButtonRow(QWidget* aForm, const QString& aOKCaption, const QString& aCancelCaption,
                                     int32_t aHelpContext) {
    TDialogButtonRow row;
    row.OK = new QPushButton(aOKCaption, aForm);
    row.OK->setObjectName(QStringLiteral("btnOK"));
    row.OK->setDefault(true);
    row.Cancel = new QPushButton(aCancelCaption, aForm);
    row.Cancel->setObjectName(QStringLiteral("btnCancel"));
    row.Help = new QPushButton(QStringLiteral("&Help"), aForm);
    row.Help->setObjectName(QStringLiteral("btnHelp"));
    row.Help->setProperty("qmHelpContext", aHelpContext);
    row.Row = new QHBoxLayout;
    // The stretch is item 0 and pushes the three buttons to the right, so a widget inserted at
    // index 0 lands at the far left.
    row.Row->addStretch(1);
    row.Row->addWidget(row.OK);
    row.Row->addWidget(row.Cancel);
    row.Row->addWidget(row.Help);
    return row;
}

} // namespace qm
