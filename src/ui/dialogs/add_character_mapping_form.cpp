/*
 * Lets the user pick a Unicode block in the upper list and one of its characters in the lower one.
 * Initialize stores the font, the first show fills the block list, and from then on each change of
 * the current block rebuilds the character rows through FillCharacters. A row's position in the
 * block list is its index in GlobalUnicodeBlocks, and each character row carries its code point as
 * item data. SelectedCharacter goes in as the character to open on and is overwritten by Finalize,
 * which the caller runs after OK.
 */
#include "ui/dialogs/add_character_mapping_form.h"

#include "fontdata/unicode/unicode_blocks.h"
#include "fontdata/unicode/unicode_names.h"
#include "foundation/code_and_number_text.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "ui/dialogs/character_mapping_rows.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace qm {

namespace {

constexpr int32_t kSelectCharacterHelpContext = 323;

// aWidths is applied from column 0 onwards, so its order has to match aColumns: {64, 64, 340}
// gives the third column 340 pixels.
QTreeWidget* MakeReportList(QWidget* aParent, const char* aName, const QStringList& aColumns,
                            std::initializer_list<int> aWidths) {
    auto* list = new QTreeWidget(aParent);
    list->setObjectName(QString::fromLatin1(aName));
    list->setColumnCount(static_cast<int>(aColumns.size()));
    list->setHeaderLabels(aColumns);
    list->setRootIsDecorated(false);
    // Qt then measures one row and uses that height for the rest, which keeps long character lists
    // quick; it requires rows of equal height.
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int column = 0;
    for (const int width : aWidths) {
        list->setColumnWidth(column++, width);
    }
    return list;
}

void SelectAndCentre(QTreeWidget* aList, QTreeWidgetItem* aItem) {
    aList->setCurrentItem(aItem);
    aList->scrollToItem(aItem, QAbstractItemView::PositionAtCenter);
}

} // namespace

TAddCharacterToGlyphIndexMappingForm::TAddCharacterToGlyphIndexMappingForm(QWidget* aParent)
    : TZtBaseForm<QDialog>(aParent) {
    setObjectName(QStringLiteral("AddCharacterToGlyphIndexMappingForm"));
    setWindowTitle(QStringLiteral("Select Character"));
    ApplySystemFontAndColor(this, 0);
    auto* blocksLabel = new QLabel(QStringLiteral("Unicode &Blocks"), this);
    lvBlocks = MakeReportList(this, "lvBlocks",
                              {QStringLiteral("Start"), QStringLiteral("Stop"), QStringLiteral("Name")},
                              {64, 64, 340});
    // The buddy makes the label's mnemonic work: Alt+B moves the focus to the block list.
    blocksLabel->setBuddy(lvBlocks);
    auto* charactersLabel = new QLabel(QStringLiteral("&Characters"), this);
    lvCharacters = MakeReportList(this, "lvCharacters",
                                  {QStringLiteral("Value"), QStringLiteral("Glyph"), QStringLiteral("Name")},
                                  {64, 64, 340});
    charactersLabel->setBuddy(lvCharacters);
    const TDialogButtonRow buttonRow = MakeDialogButtonRow(
        this, QStringLiteral("OK"), QStringLiteral("Cancel"), kSelectCharacterHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;
    QHBoxLayout* buttons = buttonRow.Row;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(blocksLabel);
    layout->addWidget(lvBlocks, 1);
    layout->addWidget(charactersLabel);
    layout->addWidget(lvCharacters, 2);
    layout->addLayout(buttons);
    resize(520, 560);

    // FillCharacters finds the new block through currentItem, so the signal's arguments are not
    // needed. The handler catches exceptions itself, since none may pass through Qt's signal
    // delivery.
    connect(lvBlocks, &QTreeWidget::currentItemChanged, this, [this] {
        try {
            FillCharacters();
        } catch (const std::exception& e) {
            ShowMessageDialog(Utf8ToUtf16(e.what()), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK},
                              0);
        }
    });
    connect(lvCharacters, &QTreeWidget::itemDoubleClicked, this, [this] { CharacterDoubleClicked(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Stores the pointer and fills nothing. FillCharacters reads it when the form is first shown, so
// call this before showing the form, or the first rows are built with the earlier pointer.
void TAddCharacterToGlyphIndexMappingForm::Initialize(TFontContainer* aFontContainer) {
    fFontContainer = aFontContainer;
}

void TAddCharacterToGlyphIndexMappingForm::showEvent(QShowEvent* aEvent) {
    TZtBaseForm<QDialog>::showEvent(aEvent);
    // Qt sends a show event each time a hidden dialog is shown again. The flag keeps later ones
    // from rebuilding the lists and losing the selection; it is set before FormShow, so a failed
    // fill is not repeated either.
    if (fShown) {
        return;
    }
    fShown = true;
    try {
        FormShow();
    } catch (const std::exception& e) {
        ShowMessageDialog(Utf8ToUtf16(e.what()), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    }
}

void TAddCharacterToGlyphIndexMappingForm::FormShow() {
    lvBlocks->clear();
    lvCharacters->clear();
    const TUnicodeBlocks* blocks = GlobalUnicodeBlocks;
    // Without block data both lists stay empty, and Finalize then yields -1.
    if (blocks == nullptr || blocks->Count() == 0) {
        return;
    }
    QList<QTreeWidgetItem*> rows;
    rows.reserve(blocks->Count());
    // Rows are added in block order with none left out. FillCharacters and the selection below
    // both use the row number as the block index, so sorting or filtering this list would show the
    // wrong characters.
    for (int32_t i = 0; i < blocks->Count(); ++i) {
        const TUnicodeBlock& block = blocks->Items(i);
        rows.append(new QTreeWidgetItem(QStringList{ToQString(CodeToText(block.StartCode)),
                                                    ToQString(CodeToText(block.EndCode)),
                                                    ToQString(block.BlockName)}));
    }
    {
        // The first block's characters are filled once, below.
        const QSignalBlocker blocker(lvBlocks);
        lvBlocks->addTopLevelItems(rows);
        lvBlocks->setFocus();
        lvBlocks->setCurrentItem(lvBlocks->topLevelItem(0));
    }
    // The blocker has swallowed the signal for the first row, so the characters have to be filled
    // by a direct call.
    FillCharacters();
    // A negative index means no block was found for the code point; the form then stays on the
    // first block with no character selected by this method.
    const int32_t blockIndex = BlockIndexOfCodePoint(*blocks, SelectedCharacter);
    if (blockIndex < 0) {
        return;
    }
    // Signals are live again. If blockIndex is 3, the current row changes from 0 to 3 and the
    // handler refills lvCharacters before this call returns, so the loop below searches the new
    // block's rows. If it is 0, nothing changes, no signal comes, and the rows filled above are
    // the right ones.
    SelectAndCentre(lvBlocks, lvBlocks->topLevelItem(blockIndex));
    for (int i = 0; i < lvCharacters->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvCharacters->topLevelItem(i);
        if (row->data(0, Qt::UserRole).toInt() == SelectedCharacter) {
            SelectAndCentre(lvCharacters, row);
            break;
        }
    }
}

void TAddCharacterToGlyphIndexMappingForm::FillCharacters() {
    lvCharacters->clear();
    const TUnicodeBlocks* blocks = GlobalUnicodeBlocks;
    const TUnicodeNames* names = GlobalUnicodeNames;
    // indexOfTopLevelItem gives -1 when there is no current item, which the test below turns into
    // an empty character list.
    const int blockRow = lvBlocks->indexOfTopLevelItem(lvBlocks->currentItem());
    if (blocks == nullptr || names == nullptr || blockRow < 0 || blockRow >= blocks->Count()) {
        return;
    }
    QList<QTreeWidgetItem*> rows;
    for (const TCharacterMappingRow& character :
         CharacterMappingRows(*names, blocks->Items(blockRow), fFontContainer)) {
        auto* row = new QTreeWidgetItem(
            QStringList{ToQString(character.Value), ToQString(character.Glyph), ToQString(character.Name)});
        // The number is kept beside the displayed text so that FormShow can compare it and
        // Finalize can return it without parsing the Value column.
        row->setData(0, Qt::UserRole, character.CodePoint);
        rows.append(row);
    }
    lvCharacters->addTopLevelItems(rows);
}

void TAddCharacterToGlyphIndexMappingForm::CharacterDoubleClicked() {
    // Closes as OK does, provided a row is selected; single selection limits the count to 0 or 1.
    // Finalize later reads the same selection.
    if (lvCharacters->selectedItems().size() == 1) {
        done(mrOk);
    }
}

void TAddCharacterToGlyphIndexMappingForm::Finalize() {
    const QList<QTreeWidgetItem*> selected = lvCharacters->selectedItems();
    // Replaces the code point the form was opened on: a selected row holding 65 gives 65, and no
    // selection gives -1 even if a character was preset. Calling this after Cancel would therefore
    // lose the caller's value.
    SelectedCharacter = selected.isEmpty() ? -1 : selected.front()->data(0, Qt::UserRole).toInt();
}

// QDialog's own reject would end with QDialog::Rejected; this gives Esc and the window's close
// button the same result code as the Cancel button.
void TAddCharacterToGlyphIndexMappingForm::reject() {
    done(mrCancel);
}

} // namespace qm
