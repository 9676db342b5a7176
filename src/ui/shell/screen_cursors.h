#pragma once
// The screen's cursor list: the program's own cursors registered under fixed numbers (the glyph editor's
// tool cursors at start-up), looked up by number, and the screen cursor, shown over every window as
// one override cursor.

#include <QtGui/QCursor>

#include <cstdint>
#include <map>

namespace qm {

class TScreenCursors {
public:
    // A later registration under the same number replaces the earlier one.
    void Register(int32_t aNumber, const QCursor& aCursor) { fCursors[aNumber] = aCursor; }
    bool Contains(int32_t aNumber) const { return fCursors.count(aNumber) != 0; }
    // The cursor of the number; the arrow for a number never registered.
    QCursor Cursor(int32_t aNumber) const;
    int32_t Count() const { return static_cast<int32_t>(fCursors.size()); }

    // The screen cursor: while set (not Qt::ArrowCursor's default), one override cursor stands over the
    // application; setting the default takes it away. Never stacks more than one.
    void SetScreenCursor(const QCursor& aCursor);
    void RestoreScreenCursor();
    bool HasScreenCursor() const { return fOverride; }

private:
    std::map<int32_t, QCursor> fCursors;
    bool fOverride = false;
};

// The process-wide list (main thread only).
TScreenCursors& ScreenCursors();

} // namespace qm
