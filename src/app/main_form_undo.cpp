// The drop-downs of the toolbar's Undo and Redo buttons: the names of the last twenty groups of the
// active document's history; hovering a step highlights it and every step before it, the last line says
// how many actions a click undoes (or "Cancel"), and a click undoes (redoes) that many at once.

#include "app/main_form.h"

#include "document/font_manager.h"
#include "foundation/undo_history.h"
#include "platform/snippets.h"
#include "ui/shell/qt_text.h"

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidgetAction>

#include <algorithm>

namespace qm {

namespace {

// This also caps what one click can do: with 35 groups in the history the list shows 20 rows, so
// the last row performs 20 steps.
constexpr int32_t kUndoRedoListSize = 20;
constexpr TSnippetRec kCancel{u"GlobalMsgDlgCancel", u"Cancel"};
constexpr TNumberSnippetRec kUndoNumber{u"GlobalText.UndoNumber", u"Undo %d action", u"Undo %d actions"};
constexpr TNumberSnippetRec kRedoNumber{u"GlobalText.RedoNumber", u"Redo %d action", u"Redo %d actions"};

// The object name is the link between the methods: CreateUndoRedoList sets it, and the fill and
// highlight steps find the widget again through findChild. A name changed in one place alone would
// make those lookups return null and the methods return silently.
QString ListName(bool aRedo) {
    return aRedo ? QStringLiteral("lbRedoList") : QStringLiteral("lbUndoList");
}

QString SummaryName(bool aRedo) {
    return aRedo ? QStringLiteral("lblRedoSummary") : QStringLiteral("lblUndoSummary");
}

} // namespace

// Builds one drop-down and wires its signals. The toolbar, the action and the action's button must
// already exist, otherwise nothing is built. The widgets are parented in a chain under the button,
// so Qt deletes them along with it.
void TMainFormQuillmoor::CreateUndoRedoList(bool aRedo) {
    QToolBar* bar = Toolbar(QStringLiteral("tbStandard"));
    QAction* command = Action(aRedo ? QStringLiteral("miEditRedo") : QStringLiteral("miEditUndo"));
    auto* button = bar != nullptr && command != nullptr
                       ? qobject_cast<QToolButton*>(bar->widgetForAction(command))
                       : nullptr;
    if (button == nullptr) {
        return;
    }
    button->setObjectName(aRedo ? QStringLiteral("btnRedo") : QStringLiteral("btnUndo"));
    auto* menu = new QMenu(button);
    menu->setObjectName(aRedo ? QStringLiteral("pmRedo") : QStringLiteral("pmUndo"));
    auto* content = new QWidget(menu);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* list = new QListWidget(content);
    list->setObjectName(ListName(aRedo));
    // QListWidget emits itemEntered only with mouse tracking on; without it, hovering would
    // highlight nothing.
    list->setMouseTracking(true);
    // The highlight covers a run of rows painted through item colours, so the list's own selection
    // is switched off and cannot mix with it.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* summary = new QLabel(ToQString(SnippetText(kCancel)), content);
    summary->setObjectName(SummaryName(aRedo));
    summary->setMinimumSize(300, 24);
    // A line along its top edge parts it from the steps; the text sits 2 px lower.
    summary->setStyleSheet(
        QStringLiteral("QLabel { border-top: 1px solid palette(dark); padding: 2px 4px 0 4px; }"));
    layout->addWidget(list);
    layout->addWidget(summary);
    // A QMenu holds actions, not widgets, so the list and the summary are wrapped in a
    // QWidgetAction, which takes ownership of the content widget.
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(content);
    menu->addAction(holder);
    button->setMenu(menu);
    // In this mode the arrow part opens the menu, while the button's main part still triggers its
    // action.
    button->setPopupMode(QToolButton::MenuButtonPopup);

    // The list is filled at each opening because the history may have changed since the last one.
    // Exceptions are caught inside the slot, since they must not travel through Qt's event
    // dispatch.
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, aRedo] {
        try {
            FillUndoRedoList(aRedo);
        } catch (const std::exception& e) {
            ReportError(e);
        }
    });
    // Rows count from 0 and steps from 1: hovering row 2 highlights three steps.
    QObject::connect(list, &QListWidget::itemEntered, this, [this, aRedo, list](QListWidgetItem* aItem) {
        HighlightUndoRedoSteps(aRedo, list->row(aItem) + 1);
    });
    QObject::connect(list, &QListWidget::itemClicked, this,
                     [this, aRedo, list, menu](QListWidgetItem* aItem) {
                         // The row is read while the item is still in the list; a later fill
                         // clears the list and deletes its items.
                         const int32_t steps = list->row(aItem) + 1;
                         menu->close();
                         try {
                             PerformUndoRedoSteps(aRedo, steps);
                         } catch (const std::exception& e) {
                             ReportError(e);
                         }
                     });
}

void TMainFormQuillmoor::FillUndoRedoList(bool aRedo) {
    auto* list = findChild<QListWidget*>(ListName(aRedo));
    if (list == nullptr) {
        return;
    }
    list->clear();
    // Without a font manager or a history the list stays empty, but the code below still runs, so
    // the menu shows just the "Cancel" line.
    TTrueTypeFontManager* manager = fActiveFormInfo.FontManager();
    const TztcUndoRedoRepeatStreamer* history = manager != nullptr ? manager->UndoRedoRepeat() : nullptr;
    if (history != nullptr) {
        const int32_t count =
            std::min(aRedo ? history->RedoCount() : history->UndoCount(), kUndoRedoListSize);
        for (int32_t i = 0; i < count; ++i) {
            list->addItem(ToQString(aRedo ? history->GetRedoName(i) : history->GetUndoName(i)));
        }
    }
    // The height fits the rows exactly, which is why the scroll bars can be off: 3 rows of 18 px
    // with a 1 px frame give 56 px. An empty list has no row to measure and shrinks to its frame.
    const int rowHeight = list->count() > 0 ? list->sizeHintForRow(0) : 0;
    list->setFixedHeight(rowHeight * list->count() + 2 * list->frameWidth());
    HighlightUndoRedoSteps(aRedo, 0);
}

// Repaints the rows and the summary for a number of steps. Both drop-downs share
// fUndoRedoSelectedIndex, so it describes the list that was filled or hovered last.
void TMainFormQuillmoor::HighlightUndoRedoSteps(bool aRedo, int32_t aSteps) {
    auto* list = findChild<QListWidget*>(ListName(aRedo));
    auto* summary = findChild<QLabel*>(SummaryName(aRedo));
    if (list == nullptr || summary == nullptr) {
        return;
    }
    fUndoRedoSelectedIndex = std::clamp(aSteps, 0, list->count());
    const QPalette colors = list->palette();
    for (int i = 0; i < list->count(); ++i) {
        // Rows at or beyond the count get the normal colours back, so moving from row 4 up to row
        // 1 clears rows 2 to 4.
        const bool highlighted = i < fUndoRedoSelectedIndex;
        list->item(i)->setBackground(highlighted ? colors.highlight() : colors.base());
        list->item(i)->setForeground(highlighted ? colors.highlightedText() : colors.text());
    }
    summary->setText(fUndoRedoSelectedIndex > 0
                         ? ToQString(FormatNumberSnippet(aRedo ? kRedoNumber : kUndoNumber,
                                                         fUndoRedoSelectedIndex, {fUndoRedoSelectedIndex}))
                         : ToQString(SnippetText(kCancel)));
}

// Passes the whole count to the frame in one call. A count of zero or less, no available document
// or no frame leaves everything as it is.
void TMainFormQuillmoor::PerformUndoRedoSteps(bool aRedo, int32_t aSteps) {
    TFrameFont* frame = fActiveFormInfo.FrameFont();
    if (aSteps <= 0 || !fActiveFormInfo.IsAvailable() || frame == nullptr) {
        return;
    }
    // The bracket lives until the method returns, so the refresh of the user interface also runs
    // inside it.
    TCommandBracket command(*this);
    if (aRedo) {
        frame->PerformRedo(aSteps);
    } else {
        frame->PerformUndo(aSteps);
    }
    RefreshUserInterface({TModelChange::mcAny});
}

} // namespace qm
