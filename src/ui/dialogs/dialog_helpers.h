#pragma once
// The small routines every dialog of the editor shares over its Qt controls: reading a spin box's typed
// text, showing or hiding a page control's tabs, sorting a tree by a click on its header, centring a
// control, the icon size of a form's buttons, enabling every toolbar item of a form and the row of a form's
// OK, Cancel and Help buttons.

#include <QtCore/Qt>

#include <cstdint>

class QDoubleSpinBox;
class QHBoxLayout;
class QPushButton;
class QString;
class QSpinBox;
class QTabWidget;
class QTreeView;
class QWidget;

namespace qm {

class TImageList;

// The number typed into the box (its text without prefix and suffix, in the user's number format), or
// its current value when the text is no number. The box takes the number unless it lies above a maximum
// or below a minimum that is not 0 (the box itself then keeps to its range); the number is returned in
// either case.
double GetSpinEditValue(QDoubleSpinBox* aSpinEdit);
double GetSpinEditValue(QSpinBox* aSpinEdit);

// Shows or hides the tabs of the page control; wizards hide them and switch the pages themselves.
void ShowPageControlTabs(QTabWidget* aPageControl, bool aVisible);

// A click on a header section sorts the tree by that column, ascending; a second click on the sorted
// column reverses the direction. Double clicks and other buttons than the left one are ignored.
void SortTreeByHeaderClick(QTreeView* aTree, int aColumn, Qt::MouseButton aButton, bool aDoubleClick);
// Lets the tree's header sort it that way on every click of a section.
void EnableSortByHeaderClick(QTreeView* aTree);

// The control's left edge := aWidth / 2 - its width / 2 (integer halves).
void CenterControlHorizontally(QWidget* aControl, int32_t aWidth);

// Every button of the form that shows an icon takes the icon size of the list.
void AssignButtonImages(QWidget* aForm, const TImageList& aImageList);

// Every action of every toolbar of the form is enabled.
void EnableAllToolbarItems(QWidget* aForm);

// The OK (default), Cancel and Help buttons of a form, named "btnOK", "btnCancel" and "btnHelp", at the
// right of one row; the Help button carries its help topic. The captions differ between forms ("OK" or
// "&OK"). A form puts buttons of its own at the row's left with `Row->insertWidget`.
struct TDialogButtonRow {
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;
    QHBoxLayout* Row = nullptr;
};
TDialogButtonRow MakeDialogButtonRow(QWidget* aForm, const QString& aOKCaption, const QString& aCancelCaption,
                                     int32_t aHelpContext);

} // namespace qm
