/*
 * Builds and runs the dialog that edits a list of variable fonts and the subsets of each font.
 * Initialize fills the form's own fVariableFonts from the font container; the selection in the
 * upper list then fills the lower list, and the selection there fills the axis and value fields.
 * Edits travel the other way: a field handler writes straight into the selected font or subset and
 * redraws its row. Row numbers in both trees must match the indexes in the data, so adding,
 * deleting and moving change both sides together. While code fills widgets, QSignalBlocker
 * silences the trees and fUpdating silences the field handlers, after which the selection handlers
 * are called by hand.
 */
#include "ui/dialogs/subsets_form.h"

#include "fontcontainer/font_container.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/system_font.h"
#include "ui/dialogs/variable_font_subset_rules.h"
#include "ui/shell/image_list.h"
#include "ui/shell/image_module.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/shell_modules.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <QtGui/QAction>
#include <QtGui/QWindow>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <vector>

namespace qm {

namespace {

constexpr int32_t kSubsetsHelpContext = 336;

// The toolbar creates and owns the action, so the returned pointer is for wiring and enabling and
// must not be deleted. The hint serves both as tooltip and as status text.
QAction* MakeAction(QToolBar* aToolBar, const char* aName, const QString& aCaption, const QString& aHint) {
    QAction* action = aToolBar->addAction(aCaption);
    action->setObjectName(QString::fromLatin1(aName));
    action->setToolTip(aHint);
    action->setStatusTip(aHint);
    return action;
}

// Multi-select, full-row select, columns of 30 and 225 pixels and a third filling the rest, no header.
QTreeWidget* MakeList(QWidget* aParent, const char* aName) {
    auto* tree = new QTreeWidget(aParent);
    tree->setObjectName(QString::fromLatin1(aName));
    tree->setColumnCount(3);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    // Several rows may be selected so that Delete can take them together; the single-item
    // functions go through SingleSelectedRow, which turns a multiple selection into none.
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setTextElideMode(Qt::ElideRight);
    tree->setUniformRowHeights(true);
    tree->header()->setStretchLastSection(true);
    // Column 0 stays without text: SetRowTexts fills columns 1 and 2.
    tree->setColumnWidth(0, 30);
    tree->setColumnWidth(1, 225);
    return tree;
}

QLineEdit* MakeEdit(QWidget* aParent, const char* aName, bool aRightAligned) {
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(QString::fromLatin1(aName));
    if (aRightAligned) {
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return edit;
}

// The rows of the selected items, ascending.
std::vector<int> SelectedRows(const QTreeWidget* aTree) {
    std::vector<int> rows;
    for (QTreeWidgetItem* item : aTree->selectedItems()) {
        rows.push_back(aTree->indexOfTopLevelItem(item));
    }
    // Qt gives the selected items in no promised order, while the delete methods walk this result
    // backwards and need it sorted.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The row when exactly one is selected, else -1.
int SingleSelectedRow(const QTreeWidget* aTree) {
    const QList<QTreeWidgetItem*> items = aTree->selectedItems();
    // Two selected rows give -1 just as an empty selection does, so the fields below go blank
    // instead of showing one of the two.
    return items.size() == 1 ? aTree->indexOfTopLevelItem(items.front()) : -1;
}

// A row that does not exist, such as 0 in an empty tree, leaves the tree with no selection. The
// change emits itemSelectionChanged, so callers block the tree's signals first and run the
// selection handler once themselves.
void SelectOnly(QTreeWidget* aTree, int aRow) {
    aTree->clearSelection();
    if (QTreeWidgetItem* item = aTree->topLevelItem(aRow)) {
        aTree->setCurrentItem(item);
        item->setSelected(true);
    }
}

void SetRowTexts(QTreeWidgetItem* aItem, const std::u16string& aName, const std::u16string& aDetail) {
    aItem->setText(1, ToQString(aName));
    aItem->setText(2, ToQString(aDetail));
}

} // namespace

// Creates the widgets, lays them out, connects them and then brings them into the state for an
// empty list. The order matters: the closing VariableFontSelectionChanged reaches the lists,
// fields and actions, so they must exist by then. The widgets are children of the form, and Qt
// deletes them with it.
TSubsetsForm::TSubsetsForm(QWidget* aParent)
    : TZtBaseForm<QDialog>(aParent), fVariableFonts(std::make_unique<TVFVariableFonts>()) {
    setObjectName(QStringLiteral("SubsetsForm"));
    setWindowTitle(QStringLiteral("Variable Font - Subsets"));
    ApplySystemFontAndColor(this, 0);

    auto* fontBar = new QToolBar(this);
    fontBar->setObjectName(QStringLiteral("tbVariableFonts"));
    acAddVariableFont = MakeAction(fontBar, "acAddVariableFont", QStringLiteral("Add..."),
                                   QStringLiteral("Add variable font"));
    acDeleteVariableFont = MakeAction(fontBar, "acDeleteVariableFont", QStringLiteral("Delete"),
                                      QStringLiteral("Delete the selected variable font"));
    acMoveUpVariableFont = MakeAction(fontBar, "acMoveUpVariableFont", QStringLiteral("Move &Up"),
                                      QStringLiteral("Move the selected variable font up"));
    acMoveDownVariableFont = MakeAction(fontBar, "acMoveDownVariableFont", QStringLiteral("Move &Down"),
                                        QStringLiteral("Move the selected variable font down"));
    vstVariableFonts = MakeList(this, "vstVariableFonts");

    auto* nameLabel = new QLabel(QStringLiteral("Name"), this);
    edName = MakeEdit(this, "edName", false);
    auto* fileNameLabel = new QLabel(QStringLiteral("File Name"), this);
    edFileName = MakeEdit(this, "edFileName", false);
    auto* fileNameHint = new QLabel(QStringLiteral("(optional)"), this);
    auto* names = new QGridLayout;
    names->addWidget(nameLabel, 0, 0);
    names->addWidget(edName, 0, 1);
    names->addWidget(fileNameLabel, 1, 0);
    names->addWidget(edFileName, 1, 1);
    names->addWidget(fileNameHint, 1, 2);

    auto* subsetBar = new QToolBar(this);
    subsetBar->setObjectName(QStringLiteral("tbSubsets"));
    acAddSubset =
        MakeAction(subsetBar, "acAddSubset", QStringLiteral("Add..."), QStringLiteral("Add subset"));
    acDeleteSubset = MakeAction(subsetBar, "acDeleteSubset", QStringLiteral("Delete"),
                                QStringLiteral("Delete the selected subset"));
    acMoveUpSubset = MakeAction(subsetBar, "acMoveUpSubset", QStringLiteral("Move &Up"),
                                QStringLiteral("Move the selected subset up"));
    acMoveDownSubset = MakeAction(subsetBar, "acMoveDownSubset", QStringLiteral("Move &Down"),
                                  QStringLiteral("Move the selected subset down"));
    vstSubsets = MakeList(this, "vstSubsets");

    auto* axisLabel = new QLabel(QStringLiteral("Axis"), this);
    cbAxis = new QComboBox(this);
    cbAxis->setObjectName(QStringLiteral("cbAxis"));
    // The box is editable because a subset's name need not be among the listed axes: AddSubset
    // starts with "New". NoInsert keeps typed names from being added to the list when Enter is
    // pressed.
    cbAxis->setEditable(true);
    cbAxis->setInsertPolicy(QComboBox::NoInsert);
    cbSingleValue = new QCheckBox(QStringLiteral("Single value (required with a discrete axis)"), this);
    cbSingleValue->setObjectName(QStringLiteral("cbSingleValue"));
    // This label and its hint are kept as members because LoadSubsetEditor replaces their texts to
    // suit the subset shown.
    lblDefault = new QLabel(QStringLiteral("Default Value"), this);
    lblDefault->setObjectName(QStringLiteral("lblDefault"));
    edDefault = MakeEdit(this, "edDefault", true);
    lblDefaultHint = new QLabel(QStringLiteral("(leave empty for axis\u2019s default)"), this);
    lblDefaultHint->setObjectName(QStringLiteral("lblDefaultHint"));
    auto* minimumLabel = new QLabel(QStringLiteral("Min Value"), this);
    edMinimum = MakeEdit(this, "edMinimum", true);
    auto* minimumHint = new QLabel(QStringLiteral("(leave empty for axis\u2019s minimum)"), this);
    auto* maximumLabel = new QLabel(QStringLiteral("Max Value"), this);
    edMaximum = MakeEdit(this, "edMaximum", true);
    auto* maximumHint = new QLabel(QStringLiteral("(leave empty for axis\u2019s maximum)"), this);
    auto* editor = new QGridLayout;
    editor->addWidget(axisLabel, 0, 0);
    editor->addWidget(cbAxis, 0, 1);
    editor->addWidget(cbSingleValue, 1, 1, 1, 2);
    editor->addWidget(lblDefault, 2, 0);
    editor->addWidget(edDefault, 2, 1);
    editor->addWidget(lblDefaultHint, 2, 2);
    editor->addWidget(minimumLabel, 3, 0);
    editor->addWidget(edMinimum, 3, 1);
    editor->addWidget(minimumHint, 3, 2);
    editor->addWidget(maximumLabel, 4, 0);
    editor->addWidget(edMaximum, 4, 1);
    editor->addWidget(maximumHint, 4, 2);

    const TDialogButtonRow buttonRow =
        MakeDialogButtonRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), kSubsetsHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fontBar);
    layout->addWidget(vstVariableFonts, 1);
    layout->addLayout(names);
    layout->addWidget(subsetBar);
    layout->addWidget(vstSubsets, 1);
    layout->addLayout(editor);
    layout->addLayout(buttonRow.Row);
    resize(560, 560);

    // OK has nothing to collect, since the edit handlers have already stored each change in
    // fVariableFonts.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(acAddVariableFont, &QAction::triggered, this, [this] { AddVariableFont(); });
    connect(acDeleteVariableFont, &QAction::triggered, this, [this] { DeleteVariableFonts(); });
    connect(acMoveUpVariableFont, &QAction::triggered, this, [this] { MoveVariableFont(-1); });
    connect(acMoveDownVariableFont, &QAction::triggered, this, [this] { MoveVariableFont(1); });
    connect(acAddSubset, &QAction::triggered, this, [this] { AddSubset(); });
    connect(acDeleteSubset, &QAction::triggered, this, [this] { DeleteSubsets(); });
    connect(acMoveUpSubset, &QAction::triggered, this, [this] { MoveSubset(-1); });
    connect(acMoveDownSubset, &QAction::triggered, this, [this] { MoveSubset(1); });
    // Unforced, so the subset list is rebuilt just when a different font becomes the selected one.
    connect(vstVariableFonts, &QTreeWidget::itemSelectionChanged, this,
            [this] { VariableFontSelectionChanged(false); });
    connect(vstSubsets, &QTreeWidget::itemSelectionChanged, this, [this] { SubsetSelectionChanged(); });
    // textChanged also fires when code calls setText, not just on typing; the same holds for
    // editTextChanged and toggled below. That is why these handlers test fUpdating before they
    // write.
    connect(edName, &QLineEdit::textChanged, this, [this] { NameEdited(); });
    connect(edFileName, &QLineEdit::textChanged, this, [this] { FileNameEdited(); });
    connect(cbAxis, &QComboBox::editTextChanged, this, [this](const QString& aText) { AxisEdited(aText); });
    connect(edDefault, &QLineEdit::textChanged, this, [this] { DefaultEdited(); });
    connect(edMinimum, &QLineEdit::textChanged, this, [this] { MinimumEdited(); });
    connect(edMaximum, &QLineEdit::textChanged, this, [this] { MaximumEdited(); });
    connect(cbSingleValue, &QCheckBox::toggled, this,
            [this](bool aChecked) { SingleValueToggled(aChecked); });

    AssignImageLists();
    // Forced, because with an empty list there is no change of font to detect, yet the fields and
    // actions must still be disabled.
    VariableFontSelectionChanged(true);
}

TSubsetsForm::~TSubsetsForm() {
    // The rows' signals reach nothing while the form goes.
    QObject::disconnect(vstVariableFonts, nullptr, this, nullptr);
    // The trees are deleted by the QWidget base destructor, after this class's members are gone. A
    // selection signal sent at that point would run a handler on a destroyed fVariableFonts.
    QObject::disconnect(vstSubsets, nullptr, this, nullptr);
}

// Loads the dialog from the container, whose address is kept, so the container must outlive the
// form's use of it. May be called again: the axis names, the font rows and the selection are
// rebuilt from the start.
void TSubsetsForm::Initialize(const TFontContainer& aFontContainer) {
    fFontContainer = &aFontContainer;
    fUpdating = true;
    cbAxis->clear();
    for (const TVariationAxis* axis : *aFontContainer.VariationAxes()) {
        cbAxis->addItem(ToQString(axis->Names.DefaultName()));
    }
    // Qt makes the first item added to an empty combo box current, which would show an axis name
    // with no subset chosen.
    cbAxis->setCurrentIndex(-1);
    cbAxis->clearEditText();
    fUpdating = false;
    fVariableFonts->Assign(*aFontContainer.VariableFonts());
    FillVariableFonts();
    // The old pointer belongs to the list as it was before Assign, so it is dropped before
    // anything can use it.
    fSelectedVariableFont = nullptr;
    {
        const QSignalBlocker block(vstVariableFonts);
        // Without fonts this selects nothing, and the forced call below then leaves the lower half
        // empty and disabled.
        SelectOnly(vstVariableFonts, 0);
    }
    VariableFontSelectionChanged(true);
}

void TSubsetsForm::Finalize() {}

// Escape and the window's close button arrive here, and so end with the same result as the Cancel
// button.
void TSubsetsForm::reject() {
    done(mrCancel);
}

void TSubsetsForm::showEvent(QShowEvent* aEvent) {
    TZtBaseForm<QDialog>::showEvent(aEvent);
    // The native window does not exist until the form is first shown, so the screen signal can't
    // be connected in the constructor. The flag keeps later shows from connecting it again.
    if (!fScreenFollowed && windowHandle() != nullptr) {
        fScreenFollowed = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { AssignImageLists(); });
    }
}

// Picks icons for the form's current scale. Runs at construction and again when the window moves
// to another screen, where the scale may differ. Without the shared image module the controls keep
// what they have.
void TSubsetsForm::AssignImageLists() {
    if (dm == nullptr) {
        return;
    }
    const int32_t scale = ControlScalePercent(this);
    AssignImageListsToControls(this, dm->GetScaledIcons(scale, true), dm->GetScaledIcons(scale, false));
}

// ---- the lists

void TSubsetsForm::FillVariableFonts() {
    // Blocks the tree's own signals but not those of its model, so the view still repaints. The
    // selection is lost with the old rows; the caller must set a new one and run
    // VariableFontSelectionChanged.
    const QSignalBlocker block(vstVariableFonts);
    vstVariableFonts->clear();
    for (TVFVariableFont* font : *fVariableFonts) {
        // Constructing an item with the tree as parent appends it and gives the tree ownership, so
        // rows come out in data order.
        auto* item = new QTreeWidgetItem(vstVariableFonts);
        SetRowTexts(item, font->fName, font->fFileName);
    }
}

// Finds the row through the font's index. A font whose index has no row is passed over, because
// topLevelItem then returns null.
void TSubsetsForm::RedrawVariableFont(TVFVariableFont* aFont) {
    const int32_t row = fVariableFonts->IndexOf(aFont);
    if (QTreeWidgetItem* item = vstVariableFonts->topLevelItem(row)) {
        SetRowTexts(item, aFont->fName, aFont->fFileName);
    }
}

// Looks the subset up in the selected font, as the lower list shows no other font's subsets.
void TSubsetsForm::RedrawSubset(TVFSubset* aSubset) {
    if (fSelectedVariableFont == nullptr) {
        return;
    }
    const int32_t row = fSelectedVariableFont->IndexOf(aSubset);
    if (QTreeWidgetItem* item = vstSubsets->topLevelItem(row)) {
        SetRowTexts(item, aSubset->fName, VFSubsetText(*aSubset));
    }
}

// Makes the singly selected font current, or none when zero or several rows are selected, and
// rebuilds what depends on it. aForce is for callers that changed the data while the pointer may
// compare equal, such as null before and after a deletion.
void TSubsetsForm::VariableFontSelectionChanged(bool aForce) {
    const int row = SingleSelectedRow(vstVariableFonts);
    TVFVariableFont* font = row >= 0 && row < fVariableFonts->Count() ? fVariableFonts->Items(row) : nullptr;
    if (font != fSelectedVariableFont || aForce) {
        fSelectedVariableFont = font;
        // Loading a name into its field would otherwise count as an edit and be written back to
        // the font.
        fUpdating = true;
        {
            const QSignalBlocker block(vstSubsets);
            vstSubsets->clear();
            if (font != nullptr) {
                for (TVFSubset* subset : *font) {
                    auto* item = new QTreeWidgetItem(vstSubsets);
                    SetRowTexts(item, subset->fName, VFSubsetText(*subset));
                }
            }
            SelectOnly(vstSubsets, 0);
        }
        edName->setEnabled(font != nullptr);
        edFileName->setEnabled(font != nullptr);
        edName->setText(font != nullptr ? ToQString(font->fName) : QString());
        edFileName->setText(font != nullptr ? ToQString(font->fFileName) : QString());
        fUpdating = false;
        // The subset tree was silent during the rebuild, and until this call fSelectedSubset still
        // belongs to the previous selection. It comes after fUpdating is cleared because
        // LoadSubsetEditor sets and clears the same plain flag, which does not nest.
        SubsetSelectionChanged();
    }
    // Runs even when the font is unchanged: going from no selected row to two keeps the font null,
    // yet Delete must become enabled.
    UpdateVariableFontActions();
}

// Delete needs at least one selected row, while moving and adding a subset need exactly one. With
// three fonts, index 0 allows only down and index 2 only up, since 2 < 3 - 1 is false. The null
// test on moving down matters, because a negative index would pass the comparison.
void TSubsetsForm::UpdateVariableFontActions() {
    const int32_t index = fVariableFonts->IndexOf(fSelectedVariableFont);
    acAddSubset->setEnabled(fSelectedVariableFont != nullptr);
    acDeleteVariableFont->setEnabled(!vstVariableFonts->selectedItems().isEmpty());
    acMoveUpVariableFont->setEnabled(fSelectedVariableFont != nullptr && index > 0);
    acMoveDownVariableFont->setEnabled(fSelectedVariableFont != nullptr &&
                                       index < fVariableFonts->Count() - 1);
}

// Sets fSelectedSubset first, since both calls below read it. Unlike the font handler it reloads
// without comparing, so it suits any change to the rows and needs no force flag.
void TSubsetsForm::SubsetSelectionChanged() {
    const int row = SingleSelectedRow(vstSubsets);
    fSelectedSubset = fSelectedVariableFont != nullptr && row >= 0 && row < fSelectedVariableFont->Count()
                          ? fSelectedVariableFont->Items(row)
                          : nullptr;
    LoadSubsetEditor();
    UpdateSubsetActions();
}

// Shows the selected subset in the fields, or blanks and disables them when there is none.
// fUpdating is held throughout and must be cleared on both ways out; left set, it would make the
// handlers ignore typing.
void TSubsetsForm::LoadSubsetEditor() {
    fUpdating = true;
    const bool hasSubset = fSelectedSubset != nullptr;
    cbAxis->setEnabled(hasSubset);
    cbSingleValue->setEnabled(hasSubset);
    edDefault->setEnabled(hasSubset);
    if (!hasSubset) {
        cbAxis->setCurrentIndex(-1);
        cbAxis->clearEditText();
        cbSingleValue->setChecked(false);
        edDefault->clear();
        edMinimum->setEnabled(false);
        edMinimum->clear();
        edMaximum->setEnabled(false);
        edMaximum->clear();
        fUpdating = false;
        return;
    }
    const QString axis = ToQString(fSelectedSubset->fName);
    const int axisIndex = cbAxis->findText(axis);
    // A name that is not a listed axis gives -1 here, which clears the text. The edit text is
    // therefore set afterwards, so such a name still shows.
    cbAxis->setCurrentIndex(axisIndex);
    cbAxis->setEditText(axis);
    const TVFSubsetEditorState state = VFSubsetEditorState(*fSelectedSubset);
    cbSingleValue->setChecked(state.SingleValue);
    lblDefault->setText(ToQString(state.DefaultLabel));
    lblDefaultHint->setText(ToQString(state.DefaultHint));
    edDefault->setText(ToQString(state.DefaultText));
    // One flag governs both limit fields; the rules function decides it from the subset, so the
    // form holds no copy of that logic.
    edMinimum->setEnabled(state.LimitsEnabled);
    edMinimum->setText(ToQString(state.MinimumText));
    edMaximum->setEnabled(state.LimitsEnabled);
    edMaximum->setText(ToQString(state.MaximumText));
    fUpdating = false;
}

// With two subsets, index 1 allows moving up but not down, since 1 < 2 - 1 is false. Without a
// selected font the index is -1 and the count 0, which disables both moves.
void TSubsetsForm::UpdateSubsetActions() {
    const int32_t index =
        fSelectedVariableFont != nullptr ? fSelectedVariableFont->IndexOf(fSelectedSubset) : -1;
    const int32_t count = fSelectedVariableFont != nullptr ? fSelectedVariableFont->Count() : 0;
    acDeleteSubset->setEnabled(!vstSubsets->selectedItems().isEmpty());
    acMoveUpSubset->setEnabled(fSelectedSubset != nullptr && index > 0);
    acMoveDownSubset->setEnabled(fSelectedSubset != nullptr && index >= 0 && index < count - 1);
}

// ---- adding, deleting, moving

void TSubsetsForm::AddVariableFont() {
    auto font = std::make_unique<TVFVariableFont>();
    font->fName = u"New";
    // Ownership moves into the list, so font is empty from here on. The new row goes to the end of
    // the tree, which relies on Add placing the font last as well.
    fVariableFonts->Add(std::move(font));
    {
        const QSignalBlocker block(vstVariableFonts);
        auto* item = new QTreeWidgetItem(vstVariableFonts);
        SetRowTexts(item, u"New", u"");
        SelectOnly(vstVariableFonts, vstVariableFonts->topLevelItemCount() - 1);
    }
    // The new font differs from the one selected before, so no force is needed to clear the subset
    // list.
    VariableFontSelectionChanged(false);
}

void TSubsetsForm::DeleteVariableFonts() {
    const std::vector<int> rows = SelectedRows(vstVariableFonts);
    {
        const QSignalBlocker block(vstVariableFonts);
        // Goes from the highest row down so that the remaining numbers stay valid. For rows 1 and
        // 3, deleting 3 first leaves row 1 in place; deleting 1 first would shift the old row 3 to
        // 2.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if (*row >= 0 && *row < fVariableFonts->Count()) {
                fVariableFonts->Delete(*row);
                // takeTopLevelItem only detaches the item and hands it to the caller, so it must
                // be deleted here.
                delete vstVariableFonts->takeTopLevelItem(*row);
            }
        }
        // Removing the current row can make Qt pick a neighbour; clearing the selection leaves the
        // dialog with no font chosen after a deletion.
        vstVariableFonts->clearSelection();
    }
    // The selected font may be among those deleted. Once the pointer is null it equals the new
    // selection, so the refresh has to be forced.
    fSelectedVariableFont = nullptr;
    VariableFontSelectionChanged(true);
}

// Moves the selected font by one place and does nothing at either end of the list. aDelta must be
// -1 or 1: the data swaps two entries while the tree takes out and reinserts one, and these agree
// only for neighbours. Moving C up by 1 in A, B, C gives A, C, B on both sides; by 2 the data
// would read C, B, A and the tree C, A, B.
void TSubsetsForm::MoveVariableFont(int aDelta) {
    const int32_t index = fVariableFonts->IndexOf(fSelectedVariableFont);
    const int32_t target = index + aDelta;
    if (index < 0 || target < 0 || target >= fVariableFonts->Count()) {
        return;
    }
    fVariableFonts->Exchange(index, target);
    {
        const QSignalBlocker block(vstVariableFonts);
        QTreeWidgetItem* item = vstVariableFonts->takeTopLevelItem(index);
        vstVariableFonts->insertTopLevelItem(target, item);
        // The row loses its selection when it is taken out of the tree, so it is selected again at
        // its new place.
        SelectOnly(vstVariableFonts, target);
    }
    // The font is still the same one, so the subset list and its selection stay as they are and
    // just the actions are refreshed.
    VariableFontSelectionChanged(false);
}

void TSubsetsForm::AddSubset() {
    if (fSelectedVariableFont == nullptr) {
        return;
    }
    // The font creates and keeps the subset; the pointer is used here just to name it and fill its
    // row.
    TVFSubset* subset = fSelectedVariableFont->AddSubset();
    subset->fName = u"New";
    {
        const QSignalBlocker block(vstSubsets);
        auto* item = new QTreeWidgetItem(vstSubsets);
        SetRowTexts(item, subset->fName, VFSubsetText(*subset));
        SelectOnly(vstSubsets, vstSubsets->topLevelItemCount() - 1);
    }
    SubsetSelectionChanged();
}

void TSubsetsForm::DeleteSubsets() {
    if (fSelectedVariableFont == nullptr) {
        return;
    }
    const std::vector<int> rows = SelectedRows(vstSubsets);
    {
        const QSignalBlocker block(vstSubsets);
        // Highest row first, for the same reason as in DeleteVariableFonts: each removal shifts
        // the rows after it.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if (*row >= 0 && *row < fSelectedVariableFont->Count()) {
                fSelectedVariableFont->Delete(*row);
                delete vstSubsets->takeTopLevelItem(*row);
            }
        }
        vstSubsets->clearSelection();
    }
    // Reads the cleared selection, so fSelectedSubset becomes null before anything can use a
    // deleted subset.
    SubsetSelectionChanged();
}

// The same swap of neighbours as in MoveVariableFont, with the same limit on aDelta, within the
// selected font.
void TSubsetsForm::MoveSubset(int aDelta) {
    if (fSelectedVariableFont == nullptr) {
        return;
    }
    const int32_t index = fSelectedVariableFont->IndexOf(fSelectedSubset);
    const int32_t target = index + aDelta;
    if (index < 0 || target < 0 || target >= fSelectedVariableFont->Count()) {
        return;
    }
    fSelectedVariableFont->Exchange(index, target);
    {
        const QSignalBlocker block(vstSubsets);
        QTreeWidgetItem* item = vstSubsets->takeTopLevelItem(index);
        vstSubsets->insertTopLevelItem(target, item);
        SelectOnly(vstSubsets, target);
    }
    SubsetSelectionChanged();
}

// ---- editing

void TSubsetsForm::NameEdited() {
    // Ignores text set by the form itself and text that has no font to go to.
    if (fUpdating || fSelectedVariableFont == nullptr) {
        return;
    }
    fSelectedVariableFont->fName = FromQString(edName->text());
    RedrawVariableFont(fSelectedVariableFont);
}

void TSubsetsForm::FileNameEdited() {
    if (fUpdating || fSelectedVariableFont == nullptr) {
        return;
    }
    fSelectedVariableFont->fFileName = FromQString(edFileName->text());
    RedrawVariableFont(fSelectedVariableFont);
}

// Runs both for typing and for picking from the list, as either changes the edit text. The text is
// stored as it stands, without a check against the axes.
void TSubsetsForm::AxisEdited(const QString& aText) {
    if (fUpdating || fSelectedSubset == nullptr) {
        return;
    }
    fSelectedSubset->fName = FromQString(aText);
    RedrawSubset(fSelectedSubset);
}

// Redraws the row but does not reload the fields: setting the text again while the user types
// would move the cursor to the end. The limit handlers below do the same.
void TSubsetsForm::DefaultEdited() {
    if (fUpdating || fSelectedSubset == nullptr) {
        return;
    }
    // The box's state goes along because this one field serves both modes; the limits are set
    // without it.
    SetVFSubsetDefaultText(*fSelectedSubset, FromQString(edDefault->text()), cbSingleValue->isChecked());
    RedrawSubset(fSelectedSubset);
}

void TSubsetsForm::MinimumEdited() {
    if (fUpdating || fSelectedSubset == nullptr) {
        return;
    }
    SetVFSubsetMinimumText(*fSelectedSubset, FromQString(edMinimum->text()));
    RedrawSubset(fSelectedSubset);
}

void TSubsetsForm::MaximumEdited() {
    if (fUpdating || fSelectedSubset == nullptr) {
        return;
    }
    SetVFSubsetMaximumText(*fSelectedSubset, FromQString(edMaximum->text()));
    RedrawSubset(fSelectedSubset);
}

// Switching the mode can change labels, texts and which fields are enabled, so here the editor is
// reloaded, after the subset has changed. The reload sets the check box too, but under fUpdating,
// so this handler does not act a second time.
void TSubsetsForm::SingleValueToggled(bool aChecked) {
    if (fUpdating || fSelectedSubset == nullptr) {
        return;
    }
    SetVFSubsetSingleValue(*fSelectedSubset, aChecked);
    LoadSubsetEditor();
    RedrawSubset(fSelectedSubset);
}

} // namespace qm
