/*
 * Writes a window's state as one comma-separated text, reads it back, and decides whether the
 * stored bounds still suit the monitors present now. Both restore functions parse the text, take
 * the centre of the bounds and accept them only when that centre lies in a monitor's work area.
 * Otherwise the dialog's restore answers with a centred window, and the main window's with
 * Restored false and zero bounds. No state is kept here: the caller passes the monitor list, and
 * the monitor pointers returned point into it.
 */
#include "ui/shell/placement_rules.h"

#include "fontdata/records/font_data_types.h"
#include "rtl/strings.h"

#include <algorithm>
#include <limits>

namespace qm {

// The order must match the indexes the restore functions use: 0 visible, 1 maximised, 2 to 5 left,
// top, width and height.
std::u16string FormatWindowPlacement(bool aVisible, bool aMaximized, const TPlacementRect& aBounds) {
    return IntToStr(aVisible ? 1 : 0) + u"," + IntToStr(aMaximized ? 1 : 0) + u"," + IntToStr(aBounds.Left) +
           u"," + IntToStr(aBounds.Top) + u"," + IntToStr(aBounds.Width) + u"," + IntToStr(aBounds.Height);
}

namespace {

// Shortens the caller's view as it reads. The last field is not taken off, so "1,0,10" read six
// times gives 1, 0, 10, 10, 10, 10; a leading comma stays too, so "1,,5" gives 1 and then five
// empty fields.
std::optional<int32_t> TakePlacementField(std::u16string_view& aText) {
    std::u16string_view field;
    const size_t comma = aText.find(u',');
    if (comma == std::u16string_view::npos) {
        field = aText;
    } else if (comma == 0) {
        return std::nullopt;
    } else {
        field = aText.substr(0, comma);
        aText.remove_prefix(comma + 1);
    }
    int32_t value = 0;
    if (!TryStrToInt(field, value)) {
        return std::nullopt;
    }
    return value;
}

bool FitsInt32(int64_t aValue) {
    return aValue >= std::numeric_limits<int32_t>::min() && aValue <= std::numeric_limits<int32_t>::max();
}

bool CenterInWorkArea(const std::vector<TMonitorArea>& aMonitors, int32_t x, int32_t y) {
    const TMonitorArea* monitor = MonitorAt(aMonitors, x, y);
    return monitor != nullptr && monitor->WorkArea.Contains(x, y);
}

// Squared distance, enough for comparing; 0 inside. The last column inside is Left + Width - 1, so
// with Left 0 and Width 1920, x = 1919 gives dx 0 and x = 1920 gives 1.
int64_t DistanceToRect(const TPlacementRect& r, int32_t x, int32_t y) {
    const int64_t dx =
        x < r.Left ? int64_t(r.Left) - x : (x >= r.Left + r.Width ? int64_t(x) - (r.Left + r.Width - 1) : 0);
    const int64_t dy =
        y < r.Top ? int64_t(r.Top) - y : (y >= r.Top + r.Height ? int64_t(y) - (r.Top + r.Height - 1) : 0);
    return dx * dx + dy * dy;
}

} // namespace

TStoredPlacement ParseWindowPlacement(std::u16string_view aText) {
    TStoredPlacement result;
    for (auto& field : result.Fields) {
        field = TakePlacementField(aText);
    }
    return result;
}

const TMonitorArea* MonitorAt(const std::vector<TMonitorArea>& aMonitors, int32_t x, int32_t y) {
    for (const TMonitorArea& monitor : aMonitors) {
        if (monitor.Bounds.Contains(x, y)) {
            return &monitor;
        }
    }
    return nullptr;
}

const TMonitorArea* MonitorNearest(const std::vector<TMonitorArea>& aMonitors, int32_t x, int32_t y) {
    const TMonitorArea* nearest = nullptr;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const TMonitorArea& monitor : aMonitors) {
        const int64_t distance = DistanceToRect(monitor.Bounds, x, y);
        // Strictly less, so of two monitors equally far away the earlier in the list wins.
        if (distance < best) {
            best = distance;
            nearest = &monitor;
        }
    }
    return nearest;
}

TPlacementRect CenterOnWorkArea(const TPlacementRect& aCurrent, const TPlacementRect& aWorkArea) {
    TPlacementRect result = aCurrent;
    // A width of 800 on a 1920 wide area at 0 gives Left 560; a window wider than the area starts
    // at the area's left edge.
    result.Left = aWorkArea.Left + std::max(0, (aWorkArea.Width - aCurrent.Width) / 2);
    result.Top = aWorkArea.Top + std::max(0, (aWorkArea.Height - aCurrent.Height) / 2);
    return result;
}

TDialogPlacement RestoreDialogPlacement(std::optional<std::u16string_view> aStored,
                                        const TPlacementRect& aCurrent, bool aMaximizeAllowed,
                                        const std::vector<TMonitorArea>& aMonitors,
                                        const TPlacementRect& aMainWorkArea) {
    TDialogPlacement notRestored;
    notRestored.Bounds = CenterOnWorkArea(aCurrent, aMainWorkArea);
    if (!aStored) {
        return notRestored;
    }
    const TStoredPlacement stored = ParseWindowPlacement(*aStored);
    // The first field must be present, but its value does not affect the result.
    if (!stored.Fields[0]) {
        return notRestored;
    }
    TDialogPlacement result;
    result.Bounds = aCurrent;
    // Without the second field the position fields are ignored too; a single missing one of those
    // keeps its current value.
    if (stored.Fields[1]) {
        result.Maximized = *stored.Fields[1] != 0 && aMaximizeAllowed;
        int32_t* targets[4] = {&result.Bounds.Left, &result.Bounds.Top, &result.Bounds.Width,
                               &result.Bounds.Height};
        for (int i = 0; i < 4; ++i) {
            if (stored.Fields[i + 2]) {
                *targets[i] = *stored.Fields[i + 2];
            }
        }
    }
    // In 64 bits: a hand-edited value may hold any 32-bit numbers.
    const int64_t centerX = int64_t(result.Bounds.Left) + result.Bounds.Width / 2;
    const int64_t centerY = int64_t(result.Bounds.Top) + result.Bounds.Height / 2;
    // Checked before the casts below, which would otherwise change the value.
    if (!FitsInt32(centerX) || !FitsInt32(centerY)) {
        return notRestored;
    }
    const TMonitorArea* monitor =
        MonitorAt(aMonitors, static_cast<int32_t>(centerX), static_cast<int32_t>(centerY));
    // A centre within the bounds but outside the work area, such as under a taskbar, also counts
    // as not restored.
    if (monitor == nullptr ||
        !monitor->WorkArea.Contains(static_cast<int32_t>(centerX), static_cast<int32_t>(centerY))) {
        return notRestored;
    }
    // Only the top is corrected, which keeps the title bar reachable: with a work area from 0, a
    // stored top of -20 becomes 0 and the height stays.
    result.Bounds.Top = std::max(result.Bounds.Top, monitor->WorkArea.Top);
    result.Restored = true;
    return result;
}

TMainWindowPlacement RestoreMainWindowPlacement(std::optional<std::u16string_view> aStored,
                                                bool aMaximizeAllowed, bool aApplyShowState,
                                                const std::vector<TMonitorArea>& aMonitors) {
    TMainWindowPlacement result;
    if (!aStored) {
        return result;
    }
    const TStoredPlacement stored = ParseWindowPlacement(*aStored);
    // Stricter than the dialog's restore: one unreadable field rejects the whole text.
    for (const auto& field : stored.Fields) {
        if (!field) {
            return result;
        }
    }
    const int32_t left = *stored.Fields[2];
    const int32_t top = *stored.Fields[3];
    const int32_t width = *stored.Fields[4];
    const int32_t height = *stored.Fields[5];
    const int64_t centerX = (2 * int64_t(left) + width) / 2;
    const int64_t centerY = (2 * int64_t(top) + height) / 2;
    if (!FitsInt32(centerX) || !FitsInt32(centerY) ||
        !CenterInWorkArea(aMonitors, static_cast<int32_t>(centerX), static_cast<int32_t>(centerY))) {
        return result;
    }
    result.Restored = true;
    // The stored visible flag is not consulted, and the bounds are passed on as stored, without
    // the dialog's correction of the top.
    result.Maximized = aApplyShowState && aMaximizeAllowed && *stored.Fields[1] != 0;
    result.Bounds = {left, top, width, height};
    return result;
}

TPlacementRect DefaultWindowPlacement(int32_t aLeft, int32_t aTop,
                                      const std::vector<TMonitorArea>& aMonitors) {
    const TMonitorArea* monitor = MonitorNearest(aMonitors, aLeft, aTop);
    // Without monitors the given corner comes back with zero width and height.
    if (monitor == nullptr) {
        return {aLeft, aTop, 0, 0};
    }
    // A 1920 x 1040 work area at 0, 0 gives left 96, top 52, width 1728 and height 936.
    const TPlacementRect& area = monitor->WorkArea;
    return {area.Left + RoundToInt(0.05 * area.Width), area.Top + RoundToInt(0.05 * area.Height),
            RoundToInt(0.9 * area.Width), RoundToInt(0.9 * area.Height)};
}

} // namespace qm
