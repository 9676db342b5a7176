// Edit > Paste Special: the glyphs on the clipboard pasted into the overview's font as the paste-special
// dialog chooses (which parts, onto the selection, the glyphs of the same name or new glyphs). A glyph
// window has no Paste Special; the command is off while one is active.

#include "app/main_form.h"

#include "document/clipboard_utils.h"
#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "platform/clipboard.h"
#include "platform/snippets.h"
#include "ui/dialogs/paste_special_form.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/qt_text.h"

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace qm {

namespace {

constexpr TSnippetRec kMenuPasteSpecial{u"MainForm.MenuPasteSpecial", u"Paste &Special..."};

} // namespace

void TMainFormQuillmoor::BuildPasteSpecialCommand() {
    fDialogForms.push_back(
        std::make_unique<TQtDialogRegistration>(TPasteSpecialRequest::kDialogClass, ShowPasteSpecialForm));
    auto* edit = menuBar()->findChild<QMenu*>(QStringLiteral("miEdit"));
    QAction* pasteSpecial =
        AddAction(nullptr, "miEditPasteSpecial", ToQString(SnippetText(kMenuPasteSpecial)),
                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    pasteSpecial->setShortcutContext(Qt::WindowShortcut);
    if (edit != nullptr) {
        // Right after Paste.
        const QList<QAction*> items = edit->actions();
        const qsizetype paste = items.indexOf(Action(QStringLiteral("miEditPaste")));
        edit->insertAction(paste >= 0 && paste + 1 < items.size() ? items[paste + 1] : nullptr, pasteSpecial);
    }
    QObject::connect(pasteSpecial, &QAction::triggered, this, [this] {
        try {
            EditPasteSpecial();
        } catch (const std::exception& e) {
            ReportError(e);
        }
    });
}

void TMainFormQuillmoor::EditPasteSpecial() {
    TFrameFont* frame = fActiveFormInfo.IsFont() ? fActiveFormInfo.FrameFont() : nullptr;
    if (frame == nullptr || frame->fFontManager == nullptr || !ClipboardHasFormat(kClipGlyphData)) {
        return;
    }
    {
        TCommandBracket command(*this);
        frame->fFontManager->PasteSelectedGlyphs(true);
    }
    if (frame->fGlyphSelectionChanged) {
        frame->fGlyphSelectionChanged();
    }
    RefreshUserInterface({TModelChange::mcAny});
}

} // namespace qm
