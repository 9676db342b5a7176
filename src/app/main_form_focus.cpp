// The main window follows the focus: the document the focused control belongs to becomes the active
// one, and an edit typed into a tool panel is committed to the font when the focus leaves its box (Enter
// commits at once, Escape drops it and fills the panels again from the font).

#include "app/main_form.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>

namespace qm {

namespace {

// Focus changes come in through the application's focusChanged signal and pass through
// ActiveFormChange, when the surrounding document panel differs, and then ControlChange. Both call
// ProcessControlChange, which compares the recorded control with the focused one and runs the
// commit registered for the box that was left. The record in fActiveControlInfo holds the box
// whose edit may still be pending, and fActiveFormInfo holds the document that edit belongs to, so
// the commit has to run before another document is activated. Enter and Escape take a shorter way,
// from an event filter on the boxes to GenericKeyPress.
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;

// Hands Enter and Escape of the panel boxes to the main window's GenericKeyPress.
class TGenericKeyPressFilter : public QObject {
public:
    // The form is the filter's QObject parent and deletes it, so the reference kept here needs no
    // lifetime care of its own.
    explicit TGenericKeyPressFilter(TMainFormQuillmoor& aForm) : QObject(&aForm), fForm(aForm) {}

protected:
    // Returning true swallows the key press, so the box doesn't see an Enter or Escape that
    // GenericKeyPress has handled; false lets the box treat it as usual.
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
        if (aEvent->type() != QEvent::KeyPress) {
            return QObject::eventFilter(aWatched, aEvent);
        }
        const auto* key = static_cast<const QKeyEvent*>(aEvent);
        int code = 0;
        // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter; both
        // become 13.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            code = kKeyEnter;
        } else if (key->key() == Qt::Key_Escape) {
            code = kKeyEscape;
        }
        // Shift isn't tested, so Shift+Enter commits like Enter, while Ctrl+Enter and Alt+Enter go
        // on to the box and the shortcuts.
        if (code == 0 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
            return false;
        }
        return fForm.GenericKeyPress(code);
    }

private:
    TMainFormQuillmoor& fForm;
};

// A null widget gives false, since qobject_cast of null is null; ControlChange relies on this when
// the focused widget has no parent.
bool IsTextControl(const QWidget* aWidget) {
    return qobject_cast<const QLineEdit*>(aWidget) != nullptr ||
           qobject_cast<const QComboBox*>(aWidget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(aWidget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(aWidget) != nullptr ||
           qobject_cast<const QTextEdit*>(aWidget) != nullptr;
}

} // namespace

// The filter has to exist before SetAllGenericKeyPress installs it on any box, so this call comes
// first.
void TMainFormQuillmoor::ConnectFocusTracking() {
    fKeyPressFilter = new TGenericKeyPressFilter(*this);
    ConnectClipboardTracking();
    fFocusConnection =
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* aOld, QWidget* aNow) {
            // Only the controls of this window and its floating panels; a dialog's focus is its own.
            if (aNow != nullptr && aNow != this && !isAncestorOf(aNow)) {
                // Neither method runs for a focus outside this window, so an edit stays pending
                // while a dialog is open. A null aNow does get through, which lets an edit commit
                // when the application loses the focus.
                return;
            }
            try {
                // The document is looked for again when the focus enters another document or leaves one;
                // then the control change, which has the last word on the menus.
                if (aOld == nullptr || FindDockPanel(aOld) != FindDockPanel(aNow)) {
                    // Moving between two boxes of the same panel skips this call; ControlChange
                    // alone then commits the box that was left.
                    ActiveFormChange();
                }
                // After ActiveFormChange this doesn't commit a second time: the record already
                // names the new control.
                ControlChange();
            } catch (const std::exception& e) {
                ReportError(e);
            }
        });
}

void TMainFormQuillmoor::ConnectClipboardTracking() {
    // The paste commands follow what the clipboard holds.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        fClipboardConnection = QObject::connect(clipboard, &QClipboard::dataChanged, this, [this] {
            fCheckPasteFromClipboard = true;
            try {
                UpdateMenuItems();
            } catch (const std::exception& e) {
                ReportError(e);
            }
        });
    }
}

// The message goes to a status label and not to a dialog, so reporting an error doesn't move the
// focus and start another round of focus handling.
void TMainFormQuillmoor::ReportError(const std::exception& aError) {
    fSbp1->setText(QString::fromUtf8(aError.what()));
    QApplication::beep();
}

bool TMainFormQuillmoor::event(QEvent* aEvent) {
    if (aEvent->type() == static_cast<QEvent::Type>(kActiveFormChangeEvent)) {
        try {
            ActiveFormChange();
        } catch (const std::exception& e) {
            ReportError(e);
        }
        return true;
    }
    return TZtBaseForm<QMainWindow>::event(aEvent);
}

// The event queue takes ownership of the new event. ActiveFormChange therefore runs from the event
// loop, after the code that called this has finished.
void TMainFormQuillmoor::PostActiveFormChange() {
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kActiveFormChangeEvent)));
}

// Climbs from the control itself through its parents. A control in a tool panel gives null,
// because only font and glyph panels count as documents.
QWidget* TMainFormQuillmoor::FindDockPanel(QWidget* aControl) {
    for (QWidget* widget = aControl; widget != nullptr; widget = widget->parentWidget()) {
        if (dynamic_cast<TDockPanelFont*>(widget) != nullptr ||
            dynamic_cast<TDockPanelGlyph*>(widget) != nullptr) {
            return widget;
        }
    }
    return nullptr;
}

// Each tab carries its page pointer as tab data, so the search still works after tabs are moved.
// The result is -1 for a page without a tab, an index that QTabBar ignores.
int32_t TMainFormQuillmoor::TabOfPage(const QWidget* aPage) const {
    for (int i = 0; i < fTabs->count(); ++i) {
        if (fTabs->tabData(i).value<QWidget*>() == aPage) {
            return i;
        }
    }
    return -1;
}

void TMainFormQuillmoor::ActiveFormChange() {
    if (!fAvailable || !fNotFirstShow || IgnoringControlChanges()) {
        return;
    }
    TModelChanges changes{TModelChange::mcMenu};
    // A pending edit is committed while its own font is still active. After Activate the font
    // managers could differ, and ProcessControlChange would then drop the typed text.
    ProcessControlChange(false);
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return;
    }
    // Stays true when the focus is in no document panel, so going to a tool panel keeps the active
    // document but still refreshes the menus.
    bool changed = true;
    QWidget* panel = FindDockPanel(focus);
    if (auto* font = dynamic_cast<TDockPanelFont*>(panel)) {
        changed = fActiveFormInfo.Activate(font->FrameFont());
    } else if (auto* glyph = dynamic_cast<TDockPanelGlyph*>(panel)) {
        changed = fActiveFormInfo.Activate(glyph->FrameGlyph());
    }
    if (panel != nullptr && changed) {
        // Another glyph of the same font needs only the glyph's own refresh; a different font
        // refreshes everything.
        changes = {fActiveFormInfo.SameFont() ? TModelChange::mcGlyph : TModelChange::mcAny};
        fTabs->setCurrentIndex(TabOfPage(panel));
    }
    // With nothing active the first font panel steps in. If there is none either, the full refresh
    // still runs, so the panels can follow the empty state.
    if (fActiveFormInfo.ActiveForm() == TActiveForm::tafNone) {
        changes = {TModelChange::mcAny};
        if (fFontPanels.Count() > 0) {
            TDockPanelFont* first = fFontPanels.Items(0);
            fActiveFormInfo.Activate(first->FrameFont());
            fTabs->setCurrentIndex(TabOfPage(first));
        }
    }
    if (!changed) {
        return;
    }
    RefreshUserInterface(changes);
}

void TMainFormQuillmoor::ControlChange() {
    if (!fAvailable || IgnoringControlChanges()) {
        return;
    }
    ProcessControlChange(false);
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return;
    }
    // The parent is tested too, because a composite box may give the focus to a widget inside it.
    if (IsTextControl(focus) || IsTextControl(focus->parentWidget())) {
        // The Delete key edits the text.
        if (QAction* remove = Action(QStringLiteral("miEditDelete"))) {
            remove->setEnabled(false);
        }
    } else {
        RefreshUserInterface({TModelChange::mcMenu});
    }
}

// Records the focused control and commits the one recorded before. With aForce the commit runs
// even though the focus hasn't moved, as BeginCommand needs.
void TMainFormQuillmoor::ProcessControlChange(bool aForce) {
    if (IgnoringControlChanges()) {
        return;
    }
    // The copy is taken and the new control recorded before the commit runs, so a nested, unforced
    // call compares against the new state and doesn't commit the old box twice.
    const TActiveControlInfo old = fActiveControlInfo;
    fActiveControlInfo.FontManager = fActiveFormInfo.FontManager();
    fActiveControlInfo.Control = QApplication::focusWidget();
    // Text typed for font A is not written into font B: when the manager differs from the recorded
    // one, only the record is updated.
    if (fActiveControlInfo.FontManager == nullptr || fActiveControlInfo.FontManager != old.FontManager) {
        return;
    }
    QWidget* control = old.Control.data();
    if (control == nullptr || (control == fActiveControlInfo.Control && !aForce) || fUpdatingPanels) {
        return;
    }
    const auto it = fControlCommits.find(control);
    if (it != fControlCommits.end() && it->second) {
        // A copy: the commit may refresh the panels, which may register their boxes again.
        const std::function<void()> commit = it->second;
        commit();
    }
}

// Only the outermost command commits: at a count of 0 the pending edit goes into the font first,
// while a nested call just raises 1 to 2. If the commit throws, the count has not been raised.
void TMainFormQuillmoor::BeginCommand() {
    if (fIgnoreControlChangeCount == 0) {
        ProcessControlChange(true);
    }
    ++fIgnoreControlChangeCount;
}

// Taking the focus to the window itself counts as leaving the box, so a pending edit is committed
// on the way. A focus in another window is left alone.
void TMainFormQuillmoor::ClearActiveControl() {
    if (QWidget* focus = QApplication::focusWidget();
        focus != nullptr && (focus == this || isAncestorOf(focus))) {
        setFocus(Qt::OtherFocusReason);
    }
}

// The result tells the filter whether the key is used up. Escape without an open font returns
// false and stays with the box; an error counts as handled.
bool TMainFormQuillmoor::GenericKeyPress(int aKey) {
    try {
        if (aKey == kKeyEnter) {
            ForceProcessControl();
            return true;
        }
        if (aKey == kKeyEscape && fActiveFormInfo.FontManager() != nullptr) {
            // The typed text is dropped: the box leaves without a commit and shows the font's value again.
            fActiveControlInfo.Control = nullptr;
            // The record is cleared before these two calls because the focus change in the second
            // leads back to ProcessControlChange, which finds no old control and commits nothing.
            NotifyModelChange({TModelChange::mcFontProperties});
            ClearActiveControl();
            return true;
        }
    } catch (const std::exception& e) {
        ReportError(e);
        return true;
    }
    return false;
}

// Reaches boxes at any depth below aComponent, but not aComponent itself. Multi-line editors are
// left out, so Enter still starts a new line there. Calling it again is harmless, as Qt doesn't
// install the same filter twice.
void TMainFormQuillmoor::SetAllGenericKeyPress(QWidget* aComponent) {
    if (aComponent == nullptr) {
        return;
    }
    const QList<QWidget*> children = aComponent->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (qobject_cast<QLineEdit*>(child) != nullptr || qobject_cast<QComboBox*>(child) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(child) != nullptr) {
            child->installEventFilter(fKeyPressFilter);
        }
    }
}

// An empty function removes the registration; a second one for the same control replaces the
// first.
void TMainFormQuillmoor::SetControlCommit(QWidget* aControl, std::function<void()> aCommit) {
    if (aControl == nullptr) {
        return;
    }
    if (!aCommit) {
        fControlCommits.erase(aControl);
        return;
    }
    // Connected only when the control has no entry yet, so refilling a panel doesn't pile up
    // connections. The handler uses the pointer merely as a key; without it a new widget at the
    // same address could inherit an old commit.
    if (fControlCommits.find(aControl) == fControlCommits.end()) {
        QObject::connect(aControl, &QObject::destroyed, this,
                         [this, aControl] { fControlCommits.erase(aControl); });
    }
    fControlCommits[aControl] = std::move(aCommit);
}

void TMainFormQuillmoor::AddPanelFiller(std::function<void(const TModelChanges&)> aFiller) {
    if (aFiller) {
        fPanelFillers.push_back(std::move(aFiller));
    }
}

void TMainFormQuillmoor::UpdatePanelCaption(QDockWidget* aPanel, const QString& aCaption) {
    if (aPanel == nullptr) {
        return;
    }
    QString caption = aCaption;
    const TTrueTypeFontManager* manager = fActiveFormInfo.FontManager();
    const int32_t glyph = fActiveFormInfo.SelectedGlyph();
    // The index must lie in 0 to Count - 1. The caption is built anew from aCaption each time, so
    // "Transform" becomes "Transform (A)" and the suffix never accumulates.
    if (manager != nullptr && manager->FontContainer() != nullptr && glyph >= 0 &&
        glyph < manager->FontContainer()->Count()) {
        caption +=
            QStringLiteral(" (%1)").arg(ToQString(manager->FontContainer()->Items(glyph)->DisplayName()));
    }
    aPanel->setWindowTitle(caption);
}

void TMainFormQuillmoor::UpdatePanelCaptionProject(QDockWidget* aPanel, const QString& aCaption) {
    if (aPanel == nullptr) {
        return;
    }
    QString caption = aCaption;
    if (const TTrueTypeFontManager* manager = fActiveFormInfo.FontManager();
        manager != nullptr && manager->Project() != nullptr && !manager->Project()->Name().empty()) {
        caption += QStringLiteral(" - %1").arg(ToQString(manager->Project()->Name()));
    }
    aPanel->setWindowTitle(caption);
}

// The option belongs to the project, so the views of all its open glyphs are repainted and the
// menus refreshed to match.
void TMainFormQuillmoor::ToggleCompatibility(TCompatibilityOption aOption) {
    TTrueTypeFontManager* manager = fActiveFormInfo.FontManager();
    if (!fActiveFormInfo.IsAvailable() || manager == nullptr || manager->Project() == nullptr) {
        return;
    }
    TQuillmoorProject& project = *manager->Project();
    project.SetShowCompatibility(ToggleCompatibilityOption(project.ShowCompatibility(), aOption));
    UpdateActiveGlyphForms();
    RefreshUserInterface({TModelChange::mcMenu});
}

void TMainFormQuillmoor::UpdateActiveGlyphForms() {
    if (!fActiveFormInfo.IsAvailable()) {
        return;
    }
    const TFrameFont* font = fActiveFormInfo.FrameFont();
    // Several panels may show glyphs of one font; comparing the font frame picks them out.
    // update() only schedules a repaint, so repeated calls merge.
    for (TDockPanelGlyph* panel : fGlyphPanels) {
        if (panel->FrameGlyph() != nullptr && panel->FrameGlyph()->fFrameFont == font) {
            panel->FrameGlyph()->update();
        }
    }
}

void TMainFormQuillmoor::InvalidateActiveFont() {
    if (TFrameFont* font = fActiveFormInfo.FrameFont()) {
        font->update();
        if (font->GlyphListView() != nullptr) {
            // An item view paints on its viewport, so that is the widget to update.
            font->GlyphListView()->viewport()->update();
        }
    }
    UpdateActiveGlyphForms();
    RefreshUserInterface({TModelChange::mcAny});
}

} // namespace qm
