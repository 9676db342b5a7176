// The Edit menu's commands in the main window: a focused text box (line, text or editable combo box)
// takes cut, copy, paste, delete and select all; a focused tree selects all its rows; otherwise the
// command goes to the active document (Delete only when the document's view has the focus). Cut and
// paste change the font, so they run inside the command bracket.

#include "app/main_form.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeView>

namespace qm {

namespace {

// The focused text box, or null.
QWidget* FocusedTextBox() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return nullptr;
    }
    if (qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr ||
        qobject_cast<QTextEdit*>(focus) != nullptr) {
        return focus;
    }
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo != nullptr && combo->isEditable()) {
        return combo->lineEdit();
    }
    return nullptr;
}

template <class F> bool OnTextBox(F&& aAction) {
    QWidget* box = FocusedTextBox();
    if (box == nullptr) {
        return false;
    }
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        aAction(line);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        aAction(plain);
    } else if (auto* rich = qobject_cast<QTextEdit*>(box)) {
        aAction(rich);
    }
    return true;
}

} // namespace

void TMainFormQuillmoor::EditCut() {
    if (OnTextBox([](auto* aBox) { aBox->cut(); })) {
        return;
    }
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        TCommandBracket command(*this);
        fActiveFormInfo.FrameFont()->Cut();
        RefreshUserInterface({TModelChange::mcAny});
    }
}

void TMainFormQuillmoor::EditCopy() {
    if (OnTextBox([](auto* aBox) { aBox->copy(); })) {
        return;
    }
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        fActiveFormInfo.FrameFont()->Copy();
        RefreshUserInterface({TModelChange::mcMenu});
    }
}

void TMainFormQuillmoor::EditPaste() {
    if (OnTextBox([](auto* aBox) { aBox->paste(); })) {
        return;
    }
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        TCommandBracket command(*this);
        fActiveFormInfo.FrameFont()->Paste();
        RefreshUserInterface({TModelChange::mcAny});
    }
}

void TMainFormQuillmoor::EditDelete() {
    if (QWidget* box = FocusedTextBox()) {
        // The Delete key, as if pressed on the box.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(box, &release);
        return;
    }
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        TFrameFont* frame = fActiveFormInfo.FrameFont();
        // Only with the glyph list focused: a Delete meant for another control deletes no glyphs.
        if (frame->GlyphListView()->hasFocus()) {
            TCommandBracket command(*this);
            frame->Delete();
            RefreshUserInterface({TModelChange::mcAny});
        }
    }
}

void TMainFormQuillmoor::EditSelectAll() {
    if (OnTextBox([](auto* aBox) { aBox->selectAll(); })) {
        return;
    }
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

} // namespace qm
