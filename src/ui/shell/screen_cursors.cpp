/*
 * Looks up registered cursors and keeps at most one entry of its own on Qt's override cursor
 * stack, with fOverride telling whether it is there.
 */
#include "ui/shell/screen_cursors.h"

#include "ui/shell/main_thread_check.h"

#include <QtGui/QGuiApplication>

namespace qm {

QCursor TScreenCursors::Cursor(int32_t aNumber) const {
    const auto it = fCursors.find(aNumber);
    return it != fCursors.end() ? it->second : QCursor(Qt::ArrowCursor);
}

void TScreenCursors::SetScreenCursor(const QCursor& aCursor) {
    AssertMainThread();
    if (aCursor.shape() == Qt::ArrowCursor) {
        RestoreScreenCursor();
        return;
    }
    // setOverrideCursor pushes onto Qt's stack, so a second cursor replaces the first and a single
    // restore is enough.
    if (fOverride) {
        QGuiApplication::changeOverrideCursor(aCursor);
    } else {
        QGuiApplication::setOverrideCursor(aCursor);
        fOverride = true;
    }
}

void TScreenCursors::RestoreScreenCursor() {
    AssertMainThread();
    if (fOverride) {
        QGuiApplication::restoreOverrideCursor();
        fOverride = false;
    }
}

TScreenCursors& ScreenCursors() {
    static TScreenCursors cursors;
    return cursors;
}

} // namespace qm
