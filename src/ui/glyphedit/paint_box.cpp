/*
 * Passes Qt's widget events on to optional handler functions, each run through Guarded, which
 * turns an exception into an error dialog. Keys meet event first: it keeps the claimed ones from
 * shortcuts and focus movement and hands them to keyPressEvent. With no handler set, an event does
 * just what its override does by itself, such as taking the focus on a press. The accepted flag of
 * key and drag events is set before the handler runs, so the handler has the last word on it.
 */
#include "ui/glyphedit/paint_box.h"

#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <exception>
#include <string>

namespace qm {

TZtcPaintBox::TZtcPaintBox(QWidget* aParent) : QWidget(aParent) {
    setObjectName(QStringLiteral("PaintBox"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is down, and fOnMouseMove would
    // miss plain hovering.
    setMouseTracking(true);
    setAcceptDrops(true);
}

bool TZtcPaintBox::IsClaimedKey(int aKey) {
    switch (aKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// The dialog calls have their own try blocks because an exception leaving this noexcept function
// would end the program.
void TZtcPaintBox::Guarded(const std::function<void()>& aCall) noexcept {
    try {
        aCall();
    } catch (const Exception& e) {
        try {
            ShowMessageDialog(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
        } catch (...) {
            // Nothing is left to report with.
        }
    } catch (const std::exception& e) {
        try {
            ShowMessageDialog(Utf8ToUtf16(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
        } catch (...) {
            // Nothing is left to report with.
        }
    } catch (...) {
        try {
            ShowMessageDialog(u"Unknown error", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
        } catch (...) {
            // Nothing is left to report with.
        }
    }
}

bool TZtcPaintBox::event(QEvent* aEvent) {
    const QEvent::Type type = aEvent->type();
    // Qt sends ShortcutOverride ahead of the press; accepting it makes the key come back as a
    // KeyPress, which the second branch then delivers.
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        if (IsClaimedKey(key->key())) {
            if (type == QEvent::ShortcutOverride) {
                // No shortcut of the window takes the key from the surface.
                key->accept();
                return true;
            }
            // Before the focus chain sees Tab and Backtab.
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(aEvent);
}

void TZtcPaintBox::paintEvent(QPaintEvent* aEvent) {
    (void)aEvent;
    if (!fOnPaint) {
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    Guarded([&] { fOnPaint(*this, painter); });
}

void TZtcPaintBox::mousePressEvent(QMouseEvent* aEvent) {
    // The focus moves before the handler runs, so a handler that sets the focus elsewhere wins.
    if (!hasFocus() && isEnabled() && focusPolicy() != Qt::NoFocus) {
        setFocus(Qt::MouseFocusReason);
    }
    if (fOnMouseDown) {
        Guarded([&] { fOnMouseDown(*aEvent); });
    }
}

void TZtcPaintBox::mouseMoveEvent(QMouseEvent* aEvent) {
    if (fOnMouseMove) {
        Guarded([&] { fOnMouseMove(*aEvent); });
    }
}

void TZtcPaintBox::mouseReleaseEvent(QMouseEvent* aEvent) {
    if (fOnMouseUp) {
        Guarded([&] { fOnMouseUp(*aEvent); });
    }
}

void TZtcPaintBox::mouseDoubleClickEvent(QMouseEvent* aEvent) {
    // Qt sends this event in place of the second press, so the focus step is repeated here and
    // fOnMouseDown is not called for that press.
    if (!hasFocus() && isEnabled() && focusPolicy() != Qt::NoFocus) {
        setFocus(Qt::MouseFocusReason);
    }
    if (fOnDblClick) {
        Guarded([&] { fOnDblClick(*aEvent); });
    }
}

void TZtcPaintBox::wheelEvent(QWheelEvent* aEvent) {
    if (fOnMouseWheel) {
        Guarded([&] { fOnMouseWheel(*aEvent); });
    } else {
        QWidget::wheelEvent(aEvent);
    }
}

void TZtcPaintBox::keyPressEvent(QKeyEvent* aEvent) {
    // A handler that calls ignore() holds back fOnKeyPress below. Typing "a" calls fOnKeyDown,
    // then fOnKeyPress with "a"; an arrow key has no text and stops after fOnKeyDown.
    aEvent->accept();
    if (fOnKeyDown) {
        Guarded([&] { fOnKeyDown(*aEvent); });
    }
    const QString text = aEvent->text();
    if (fOnKeyPress && !text.isEmpty() && aEvent->isAccepted()) {
        Guarded([&] { fOnKeyPress(text); });
    }
}

void TZtcPaintBox::keyReleaseEvent(QKeyEvent* aEvent) {
    aEvent->accept();
    if (fOnKeyUp) {
        Guarded([&] { fOnKeyUp(*aEvent); });
    }
}

void TZtcPaintBox::dragEnterEvent(QDragEnterEvent* aEvent) {
    // Qt sends moves and the drop only after an accepted enter, so fOnDragOver answers both.
    dragMoveEvent(aEvent);
}

void TZtcPaintBox::dragMoveEvent(QDragMoveEvent* aEvent) {
    // The drag is refused unless the handler accepts it.
    aEvent->ignore();
    if (fOnDragOver) {
        Guarded([&] { fOnDragOver(*aEvent); });
    }
}

void TZtcPaintBox::dropEvent(QDropEvent* aEvent) {
    if (fOnDragDrop) {
        Guarded([&] { fOnDragDrop(*aEvent); });
    }
}

void TZtcPaintBox::focusOutEvent(QFocusEvent* aEvent) {
    QWidget::focusOutEvent(aEvent);
    if (fOnFocusOut) {
        Guarded([&] { fOnFocusOut(); });
    }
}

} // namespace qm
