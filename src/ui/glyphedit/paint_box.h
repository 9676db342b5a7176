#pragma once
// TZtcPaintBox: the glyph window's drawing surface. A focusable widget that never erases its background
// (the painter covers every pixel), takes the focus on a press before the press reaches the window, and
// claims the keys a dialog or the focus chain would otherwise take (Tab, Backtab, Enter, Escape and the
// arrows) so that they arrive as its own key events. The window's floating tool panels are its children.
//
// The window handles the events through the fOn... functions; an exception out of one is reported and
// never crosses the event loop.

#include <QtWidgets/QWidget>

#include <functional>

class QPainter;

namespace qm {

class TZtcPaintBox : public QWidget {
public:
    explicit TZtcPaintBox(QWidget* aParent = nullptr);

    // Whether the surface claims the key for itself instead of the focus chain and the shortcuts.
    static bool IsClaimedKey(int aKey);

    std::function<void(TZtcPaintBox& aSender, QPainter& aPainter)> fOnPaint;
    std::function<void(QMouseEvent& aEvent)> fOnMouseDown;
    std::function<void(QMouseEvent& aEvent)> fOnMouseMove;
    std::function<void(QMouseEvent& aEvent)> fOnMouseUp;
    std::function<void(QMouseEvent& aEvent)> fOnDblClick;
    std::function<void(QWheelEvent& aEvent)> fOnMouseWheel;
    std::function<void(QKeyEvent& aEvent)> fOnKeyDown;
    std::function<void(QKeyEvent& aEvent)> fOnKeyUp;
    // The text a key press typed, when it typed any (after fOnKeyDown).
    std::function<void(const QString& aText)> fOnKeyPress;
    std::function<void(QDragMoveEvent& aEvent)> fOnDragOver;
    std::function<void(QDropEvent& aEvent)> fOnDragDrop;
    // The surface lost the focus (the window cancels a gesture in progress).
    std::function<void()> fOnFocusOut;

protected:
    bool event(QEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    void wheelEvent(QWheelEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void keyReleaseEvent(QKeyEvent* aEvent) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;

private:
    // Runs a handler; an exception is reported as an error message instead of leaving the event.
    void Guarded(const std::function<void()>& aCall) noexcept;
};

} // namespace qm
