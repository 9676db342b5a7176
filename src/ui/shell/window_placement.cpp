/*
 * Saves a window's bounds and show state as one text value and applies them again later. Storing
 * formats the state and writes it; restoring reads the text, lets the placement rules judge it
 * against the present monitors, and moves the widget to the result. No settings folder and no
 * stored value both reach the rules as an empty optional. The plain pair sets whatever bounds the
 * rules return, while the Ex pair falls back to PlaceWindowDefault when nothing could be restored.
 */
#include "ui/shell/window_placement.h"

#include "foundation/system_utils.h"
#include "platform/registry_store.h"
#include "rtl/exceptions.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <optional>

namespace qm {

namespace {

TPlacementRect ToPlacementRect(const QRect& aRect) {
    // Width and height are passed, not right and bottom: QRect::right() is left + width - 1, so a
    // rectangle 1920 wide at 0 has its right edge at 1919.
    return {aRect.left(), aRect.top(), aRect.width(), aRect.height()};
}

QRect ToQRect(const TPlacementRect& aRect) {
    return {aRect.Left, aRect.Top, aRect.Width, aRect.Height};
}

std::u16string PlacementKey(std::u16string_view aKey) {
    std::u16string key;
    key.reserve(kWindowPositionKey.size() + 1 + aKey.size());
    key.append(kWindowPositionKey).append(1, u'\\').append(aKey);
    return key;
}

std::optional<std::u16string> ReadStoredPlacement(std::u16string_view aKey) {
    const std::u16string fileName = WindowPlacementStoreFileName();
    if (fileName.empty()) {
        return std::nullopt;
    }
    const TRegistryStore store(fileName);
    std::u16string text;
    if (!store.ReadString(TRegistryRoot::rrCurrentUser, PlacementKey(aKey), kWindowPositionValue, text)) {
        return std::nullopt;
    }
    return text;
}

// A store that cannot be written leaves the placement as it was: positions are a convenience.
void WriteStoredPlacement(std::u16string_view aKey, const std::u16string& aText) {
    const std::u16string fileName = WindowPlacementStoreFileName();
    if (fileName.empty()) {
        return;
    }
    try {
        // Opening the store is inside the try as well, so an Exception from either step is dropped
        // and closing a window goes on.
        TRegistryStore store(fileName);
        store.WriteString(TRegistryRoot::rrCurrentUser, PlacementKey(aKey), kWindowPositionValue, aText);
    } catch (const Exception&) {
    }
}

TPlacementRect NormalBounds(const QWidget* aForm) {
    // Qt returns an empty rectangle here for a child widget, for one; the current geometry then
    // stands in.
    const QRect normal = aForm->normalGeometry();
    return ToPlacementRect(normal.isValid() ? normal : aForm->geometry());
}

// The work area of the monitor that shows the application's main window (the form's own, else the
// primary monitor).
TPlacementRect MainWorkArea(const QWidget* aForm) {
    // The form's own window is the starting choice, replaced by the first top-level widget whose
    // qmMainWindow property is true. A widget without that property yields an invalid QVariant,
    // which reads as false.
    const QWidget* main = aForm->window();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->property("qmMainWindow").toBool()) {
            main = widget;
            break;
        }
    }
    const QScreen* screen = main != nullptr ? main->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return ToPlacementRect(aForm->geometry());
    }
    return ToPlacementRect(screen->availableGeometry());
}

} // namespace

std::vector<TMonitorArea> DesktopMonitors() {
    std::vector<TMonitorArea> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        monitors.push_back(
            {ToPlacementRect(screen->geometry()), ToPlacementRect(screen->availableGeometry())});
    }
    return monitors;
}

std::u16string WindowPlacementStoreFileName() {
    const std::u16string folder = TSystemUtils::GetSettingsFolder();
    if (folder.empty()) {
        return {};
    }
    // Joins with exactly one slash, whether or not the folder already ends in one.
    return folder.back() == u'/' ? folder + std::u16string(kRegistryStoreFileName)
                                 : folder + u"/" + std::u16string(kRegistryStoreFileName);
}

void StoreWindowPlacement(QWidget* aForm, std::u16string_view aKey, bool aMaximizeAllowed) {
    const bool maximized = aMaximizeAllowed && aForm->isMaximized();
    // For a maximized form geometry() is the maximized size, so the normal bounds are stored
    // instead; otherwise leaving the maximized state after a restore would have no smaller size to
    // return to. With aMaximizeAllowed false the form is stored as not maximized, with its current
    // geometry.
    const TPlacementRect bounds = maximized ? NormalBounds(aForm) : ToPlacementRect(aForm->geometry());
    WriteStoredPlacement(aKey, FormatWindowPlacement(aForm->isVisible(), maximized, bounds));
}

bool RestoreWindowPlacement(QWidget* aForm, std::u16string_view aKey, bool aMaximizeAllowed) {
    const std::optional<std::u16string> stored = ReadStoredPlacement(aKey);
    // The view passed on points into stored, which therefore has to live through this call.
    const TDialogPlacement placement = RestoreDialogPlacement(
        stored ? std::optional<std::u16string_view>(*stored) : std::nullopt,
        ToPlacementRect(aForm->geometry()), aMaximizeAllowed, DesktopMonitors(), MainWorkArea(aForm));
    if (placement.Restored) {
        // The maximized and minimized flags go first so that the bounds are set on a normal
        // window; maximizing follows setGeometry, which leaves those bounds as the size to return
        // to. When nothing was restored, the flags stay as they are.
        aForm->setWindowState(aForm->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    }
    aForm->setGeometry(ToQRect(placement.Bounds));
    if (placement.Maximized) {
        aForm->setWindowState(aForm->windowState() | Qt::WindowMaximized);
    }
    return placement.Restored;
}

void StoreWindowPlacementEx(QWidget* aForm, std::u16string_view aKey, bool aMaximizeAllowed) {
    const bool maximized = aMaximizeAllowed && aForm->isMaximized();
    WriteStoredPlacement(aKey, FormatWindowPlacement(aForm->isVisible(), maximized, NormalBounds(aForm)));
}

bool RestoreWindowPlacementEx(QWidget* aForm, std::u16string_view aKey, bool aMaximizeAllowed,
                              bool aApplyShowState) {
    const std::optional<std::u16string> stored = ReadStoredPlacement(aKey);
    const TMainWindowPlacement placement =
        RestoreMainWindowPlacement(stored ? std::optional<std::u16string_view>(*stored) : std::nullopt,
                                   aMaximizeAllowed, aApplyShowState, DesktopMonitors());
    if (!placement.Restored) {
        PlaceWindowDefault(aForm);
        return false;
    }
    aForm->setGeometry(ToQRect(placement.Bounds));
    if (aApplyShowState) {
        // Only the maximized flag is changed; the other state flags, such as minimized, are kept.
        // With aApplyShowState false the window gets its bounds and no state change.
        aForm->setWindowState(placement.Maximized ? (aForm->windowState() | Qt::WindowMaximized)
                                                  : (aForm->windowState() & ~Qt::WindowMaximized));
    }
    return true;
}

void PlaceWindowDefault(QWidget* aForm) {
    const QRect current = aForm->geometry();
    const std::vector<TMonitorArea> monitors = DesktopMonitors();
    // Without a monitor there is nothing to place against, so the form stays where it is.
    if (monitors.empty()) {
        return;
    }
    // Only the form's present top-left corner enters the rule; its present size is not passed and
    // is replaced by the size of the result.
    aForm->setGeometry(ToQRect(DefaultWindowPlacement(current.left(), current.top(), monitors)));
}

} // namespace qm
