// The Edit menu's commands in the main window: a focused text box (line, text or editable combo box)
// takes cut, copy, paste, delete and select all; a focused tree selects all its rows; otherwise the
// command goes to the active document (Delete only when the document's view has the focus). Cut and
// paste change the font, so they run inside the command bracket.

#include "app/main_form.h"

#include "document/font_manager.h"
#include "fontcontainer/glyph_lists.h"
#include "foundation/application_settings.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/glyphedit/paint_box.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

namespace qm {

namespace {

// The focused text box, or null.
QWidget* FocusedTextBox() {
    // Qt gives the widget with the keyboard focus in this application, or null when none of its
    // windows has it.
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return nullptr;
    }
    if (qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr ||
        qobject_cast<QTextEdit*>(focus) != nullptr) {
        return focus;
    }
    // An editable combo box is answered with its inner line edit, so callers handle it like any
    // other line box. A combo box that only offers a list has no line edit and counts as no text
    // box.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo != nullptr && combo->isEditable()) {
        return combo->lineEdit();
    }
    return nullptr;
}

// Runs aAction on the focused text box and tells whether there was one; the callers return at once
// on true. The action has to be a generic lambda: the three box classes all have cut, copy, paste
// and selectAll, but share no base class that declares them, so each branch compiles the lambda
// for its own type.
template <class F> bool OnTextBox(F&& aAction) {
    QWidget* box = FocusedTextBox();
    if (box == nullptr) {
        return false;
    }
    // These casts recover the concrete type that FocusedTextBox reduced to QWidget. Three branches
    // are enough because an editable combo box already arrives here as its line edit.
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        aAction(line);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        aAction(plain);
    } else if (auto* rich = qobject_cast<QTextEdit*>(box)) {
        aAction(rich);
    }
    // True even when the action changed nothing, for example a cut with no text selected. The
    // focused box has used up the command, so it must not go on to the font.
    return true;
}

} // namespace

// With no text box in focus, the font frame is tried first and then the glyph frame. If neither is
// there, the conditional in the second test yields null and the command does nothing.
void TMainFormQuillmoor::EditCut() {
    if (OnTextBox([](auto* aBox) { aBox->cut(); })) {
        return;
    }
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        // The bracket lasts until the end of this block, so the cut, the flag and the refresh all
        // happen while it is open.
        TCommandBracket command(*this);
        fActiveFormInfo.FrameFont()->Cut();
        // Cut and copy both raise this flag, since both put new content on the clipboard; paste
        // leaves it alone. It is set before the refresh so that the refresh already finds it
        // raised.
        fCheckPasteFromClipboard = true;
        RefreshUserInterface({TModelChange::mcAny});
    } else if (TFrameGlyph* glyph = fActiveFormInfo.IsGlyph() ? fActiveFormInfo.FrameGlyph() : nullptr) {
        TCommandBracket command(*this);
        glyph->CutSelection();
        fCheckPasteFromClipboard = true;
        RefreshUserInterface({TModelChange::mcAny});
    }
}

// Copying leaves the font as it is, so there is no command bracket, and the refresh is limited to
// the menu where cut and paste ask for mcAny.
void TMainFormQuillmoor::EditCopy() {
    if (OnTextBox([](auto* aBox) { aBox->copy(); })) {
        return;
    }
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        fActiveFormInfo.FrameFont()->Copy();
        fCheckPasteFromClipboard = true;
        RefreshUserInterface({TModelChange::mcMenu});
    } else if (TFrameGlyph* glyph = fActiveFormInfo.IsGlyph() ? fActiveFormInfo.FrameGlyph() : nullptr) {
        glyph->CopySelection();
        fCheckPasteFromClipboard = true;
        RefreshUserInterface({TModelChange::mcMenu});
    }
}

void TMainFormQuillmoor::EditPaste() {
    if (OnTextBox([](auto* aBox) { aBox->paste(); })) {
        return;
    }
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        // Opened only after the frame is known to exist, so a paste without a target opens no
        // bracket.
        TCommandBracket command(*this);
        fActiveFormInfo.FrameFont()->Paste();
        RefreshUserInterface({TModelChange::mcAny});
    } else if (TFrameGlyph* glyph = fActiveFormInfo.IsGlyph() ? fActiveFormInfo.FrameGlyph() : nullptr) {
        TCommandBracket command(*this);
        glyph->PasteSelection();
        RefreshUserInterface({TModelChange::mcAny});
    }
}

void TMainFormQuillmoor::EditDelete() {
    // The box gets key events instead of a call through OnTextBox, because the three classes have
    // no delete method in common. The key does what the user expects in each of them: it removes
    // the selection, or the character after the cursor when nothing is selected.
    if (QWidget* box = FocusedTextBox()) {
        // The Delete key, as if pressed on the box.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // sendEvent delivers the event before it returns and does not take ownership, which is why
        // both events can live on the stack.
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(box, &release);
        return;
    }
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        TFrameFont* frame = fActiveFormInfo.FrameFont();
        // Only with the glyph list focused: a Delete meant for another control deletes no glyphs.
        if (frame->GlyphListView()->hasFocus()) {
            // The bracket sits inside the focus test, so a Delete that is ignored opens none.
            TCommandBracket command(*this);
            frame->Delete();
            RefreshUserInterface({TModelChange::mcAny});
        }
    } else if (TFrameGlyph* glyph = fActiveFormInfo.IsGlyph() ? fActiveFormInfo.FrameGlyph() : nullptr) {
        // Only with the surface focused, as for the glyph list.
        if (glyph->PaintBox()->hasFocus()) {
            TCommandBracket command(*this);
            glyph->DeleteSelection();
            RefreshUserInterface({TModelChange::mcAny});
        }
    }
}

void TMainFormQuillmoor::EditSelectAll() {
    if (OnTextBox([](auto* aBox) { aBox->selectAll(); })) {
        return;
    }
    // Checked after the text boxes and before the document, so a focused tree keeps the command to
    // itself. QListView does not derive from QTreeView, so a focused list view passes this test
    // by.
    if (auto* tree = qobject_cast<QTreeView*>(QApplication::focusWidget())) {
        tree->selectAll();
        return;
    }
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        fActiveFormInfo.FrameFont()->SelectAll();
    }
}

void TMainFormQuillmoor::EditClearSelection() {
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        fActiveFormInfo.FrameFont()->DeselectSelection();
    }
}

void TMainFormQuillmoor::EditInvertSelection() {
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        fActiveFormInfo.FrameFont()->Invert();
    }
}

// Works in two steps: the manager marks the composites in its own selected-glyph list, then the
// indexes in that list are handed to the frame as rows to select.
void TMainFormQuillmoor::EditSelectComposites() {
    TFrameFont* frame = fActiveFormInfo.FrameFont();
    TTrueTypeFontManager* manager = fActiveFormInfo.FontManager();
    // Both pointers are fetched before this test, but neither is used until all three conditions
    // hold.
    if (!fActiveFormInfo.IsFont() || frame == nullptr || manager == nullptr) {
        return;
    }
    manager->SelectComposites();
    std::vector<int32_t> rows;
    // The list is held by reference, so the indexes are copied out first; SelectRows then works on
    // a vector that no change to the manager's list can disturb.
    const TSelectedGlyphList& selected = *manager->SelectedGlyphList();
    for (int32_t i = 0; i < selected.Count(); ++i) {
        rows.push_back(selected.Items(i));
    }
    frame->SelectRows(rows);
}

// The manager completes the glyphs in its selected list. For a font that list is used as it
// stands; for a glyph window it is first replaced by the one glyph shown.
void TMainFormQuillmoor::DoCompleteComposites(TCompleteCompositesAction aKind) {
    TTrueTypeFontManager* manager = fActiveFormInfo.FontManager();
    if (!fActiveFormInfo.IsAvailable() || manager == nullptr) {
        return;
    }
    TCommandBracket command(*this);
    if (fActiveFormInfo.IsGlyph()) {
        const TFrameGlyph* glyph = fActiveFormInfo.FrameGlyph();
        if (glyph == nullptr || !glyph->GetValidGlyph()) {
            return;
        }
        // Clearing comes first, otherwise glyphs selected earlier would be completed along with
        // the one in the window.
        manager->SelectedGlyphList()->Clear();
        manager->SelectedGlyphList()->SetSelected(glyph->GetGlyphIndex(), true);
    }
    manager->CompleteComposites(aKind);
    RefreshUserInterface({TModelChange::mcAny});
}

namespace {

// One row describes a kind twice, for the Edit menu and for the toolbar's drop-down. Each has its
// own object name and caption, and both run the same Kind.
struct TCompositeKind {
    const char* MenuItem;
    const char16_t* MenuCaption;
    const char* ToolbarItem;
    const char16_t* ToolbarCaption;
    TCompleteCompositesAction Kind;
};
// The order is part of the stored setting: a row's position plus one is the number saved, so the
// rows stand for 1, 2, 3 and 4. Moving or inserting a row means changing StoredCompositeKind as
// well, or the button would repeat another kind than the one chosen.
const TCompositeKind kCompositeKinds[] = {
    {"miEditCompositesNewAuto", u"&Auto (recommended)", "btnCompositesNewAuto", u"&Auto",
     TCompleteCompositesAction::ccAuto},
    {"miEditCompositesNewAnchor", u"Anchor &Based", "btnCompositesNewAnchor", u"Anchor &Based",
     TCompleteCompositesAction::ccAnchorBased},
    {"miEditCompositesNewAnchorEx", u"Anchor Based &Reposition", "btnCompositesNewAnchorEx",
     u"Anchor Based &Reposition", TCompleteCompositesAction::ccAnchorBasedReposition},
    {"miEditCompositesNewCC", u"&Composite Data", "btnCompositesNewCC", u"&Composite Data",
     TCompleteCompositesAction::ccCompositeData},
};

// The kind the toolbar button repeats: the setting 2, 3 or 4, else automatic.
TCompleteCompositesAction StoredCompositeKind(int32_t aSetting) {
    // 1 has no case of its own: it reaches the default together with 0, negative numbers and
    // values such as 7, so an unknown setting still gives a usable kind.
    switch (aSetting) {
    case 2:
        return TCompleteCompositesAction::ccAnchorBased;
    case 3:
        return TCompleteCompositesAction::ccAnchorBasedReposition;
    case 4:
        return TCompleteCompositesAction::ccCompositeData;
    default:
        return TCompleteCompositesAction::ccAuto;
    }
}

} // namespace

void TMainFormQuillmoor::BuildCompositeCommands() {
    // Wraps a command for use as a slot. Qt does not support exceptions that escape from a slot,
    // so they are reported here. The command is captured by value because the connection outlives
    // this method.
    auto guarded = [this](auto aCommand) {
        return [this, aCommand] {
            try {
                aCommand();
            } catch (const std::exception& e) {
                ReportError(e);
            }
        };
    };
    QMenu* edit = menuBar()->findChild<QMenu*>(QStringLiteral("miEdit"));
    QAction* selectComposites =
        AddAction(edit, "miEditSelectComposites", QStringLiteral("Select C&omposites"), QKeySequence());
    QObject::connect(selectComposites, &QAction::triggered, this,
                     guarded([this] { EditSelectComposites(); }));
    // Without an Edit menu this stays null, and the drop-down and its button are still built.
    QMenu* complete = edit != nullptr ? edit->addMenu(QStringLiteral("Complete Compos&ites")) : nullptr;
    if (complete != nullptr) {
        complete->setObjectName(QStringLiteral("miEditCompositesNew"));
    }
    // The menu runs its kind; the toolbar's drop-down also remembers it for the button.
    auto* dropDown = new QMenu(this);
    dropDown->setObjectName(QStringLiteral("pmCompositesNew"));
    // Counts along with the table; the third row, for example, saves 3, which StoredCompositeKind
    // turns back into ccAnchorBasedReposition.
    int32_t setting = 1;
    for (const TCompositeKind& kind : kCompositeKinds) {
        const TCompleteCompositesAction value = kind.Kind;
        QAction* item =
            AddAction(complete, kind.MenuItem, QString::fromUtf16(kind.MenuCaption), QKeySequence());
        QObject::connect(item, &QAction::triggered, this,
                         guarded([this, value] { DoCompleteComposites(value); }));
        QAction* tool =
            AddAction(dropDown, kind.ToolbarItem, QString::fromUtf16(kind.ToolbarCaption), QKeySequence());
        // The kind the button repeats carries the check mark.
        tool->setCheckable(true);
        // The number is captured by value, so each action keeps its own although the variable goes
        // on counting.
        QObject::connect(tool, &QAction::triggered, this, guarded([this, value, setting] {
                             // Saved before the command runs, so the choice is kept even if
                             // completing fails or no document is active.
                             fSettings.CompleteCompositesAction = setting;
                             DoCompleteComposites(value);
                         }));
        ++setting;
    }
    QAction* button =
        AddAction(nullptr, "btnCompositesNew", QStringLiteral("Complete Composites"), QKeySequence());
    // The setting is read at each click, so the button follows the latest choice without being
    // connected again.
    QObject::connect(button, &QAction::triggered, this, guarded([this] {
                         DoCompleteComposites(StoredCompositeKind(fSettings.CompleteCompositesAction));
                     }));
    button->setMenu(dropDown);
    if (QToolBar* overview = Toolbar(QStringLiteral("tbOverview"))) {
        overview->addSeparator();
        overview->addAction(button);
        // The toolbar creates the tool button when the action is added, so this lookup has to come
        // afterwards. MenuButtonPopup splits the button: its face runs the stored kind, its arrow
        // opens the drop-down.
        if (auto* tool = qobject_cast<QToolButton*>(overview->widgetForAction(button))) {
            tool->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

} // namespace qm
