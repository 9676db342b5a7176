/*
 * Places floating panels by arithmetic on the work areas it is given and keeps no state between
 * calls. The repair pass corrects a site's size before its position, because the position test
 * uses the centre of the corrected frame.
 */
#include "shell/dock_rects.h"

#include <cmath>

namespace qm {

namespace {

int32_t RoundHalfEven(double aValue) {
    return static_cast<int32_t>(std::nearbyint(aValue));
}

// Doubling the start in 64 bits avoids overflow. The division truncates toward zero: start 10 and
// size 5 give 12, start -10 and size 5 give -7.
int32_t Center(int32_t aStart, int32_t aSize) {
    return static_cast<int32_t>((int64_t(aStart) * 2 + aSize) / 2);
}

bool InWorkArea(const TMonitorArea& aMonitor, int32_t x, int32_t y) {
    return aMonitor.WorkArea.Contains(x, y);
}

} // namespace

TPlacementRect FirstShowFontPropertiesRect(const TPlacementRect& aWorkArea, int32_t aButtonLeft,
                                           int32_t aButtonWidth) {
    const int32_t top = aWorkArea.Height / 10;
    const int64_t bottom = int64_t(aWorkArea.Top) + aWorkArea.Height;
    TPlacementRect result;
    result.Left = aWorkArea.Width / 8;
    result.Top = top;
    result.Width = RoundHalfEven(aButtonLeft + 2.5 * aButtonWidth);
    // A work area 1040 high at top 0 gives top 104 and height 0.7 * 936 = 655.2, so 655.
    result.Height = RoundHalfEven(0.7 * static_cast<double>(bottom - top));
    return result;
}

TPlacementRect FirstShowFindRect(int32_t aPanelTop, int32_t aPanelWidth, int32_t aPanelHeight) {
    return {100, 200, aPanelWidth, aPanelTop + aPanelHeight};
}

void RepairFloatingDockSites(std::vector<TDockSiteRect>& aSites, const std::vector<TMonitorArea>& aMonitors) {
    for (size_t i = 0; i < aSites.size(); ++i) {
        TDockSiteRect& site = aSites[i];
        const int32_t width = site.Floating ? site.ClientWidth : site.Window.Width;
        const int32_t height = site.Floating ? site.ClientHeight : site.Window.Height;
        // One side over the limit resets both sides; exactly 20000 still passes.
        if (width > kMaxDockSiteSize || height > kMaxDockSiteSize) {
            // The old client size is subtracted before it is overwritten: a frame 30016 wide
            // around a 30000 client becomes 216 wide.
            if (site.Floating) {
                // The frame keeps its borders around the new client area.
                site.Window.Width = site.Window.Width - site.ClientWidth + kResetDockSiteSize;
                site.Window.Height = site.Window.Height - site.ClientHeight + kResetDockSiteSize;
                site.ClientWidth = kResetDockSiteSize;
                site.ClientHeight = kResetDockSiteSize;
            } else {
                site.Window.Width = kResetDockSiteSize;
                site.Window.Height = kResetDockSiteSize;
            }
        }
        if (!site.Floating) {
            continue;
        }
        const TPlacementRect& frame = site.Window;
        const int32_t x = Center(frame.Left, frame.Width);
        const int32_t centerY = Center(frame.Top, frame.Height);
        const TMonitorArea* monitor = MonitorNearest(aMonitors, x, centerY);
        if (monitor == nullptr) {
            continue;
        }
        if (InWorkArea(*monitor, x, frame.Top) && InWorkArea(*monitor, x, centerY)) {
            continue;
        }
        // The index counts docked and untouched sites too: site 3 on a work area 1920 wide lands
        // 96 * 3 = 288 pixels from its left edge.
        const int64_t step = static_cast<int64_t>(i);
        site.Window.Left =
            static_cast<int32_t>(monitor->WorkArea.Left + (monitor->WorkArea.Width / 20) * step);
        site.Window.Top =
            static_cast<int32_t>(monitor->WorkArea.Top + (monitor->WorkArea.Height / 20) * step);
    }
}

TPlacementRect KeepFloatingPanelOnScreen(const TPlacementRect& aWindow, const TPlacementRect& aWorkArea,
                                         int32_t aDpi) {
    // A dpi of 0 or less counts as 96; 144 gives a margin of 48.
    const int32_t m = static_cast<int32_t>(int64_t(kFloatingPanelMargin) * (aDpi > 0 ? aDpi : 96) / 96);
    const int64_t workRight = int64_t(aWorkArea.Left) + aWorkArea.Width;
    const int64_t workBottom = int64_t(aWorkArea.Top) + aWorkArea.Height;
    TPlacementRect result = aWindow;
    if (result.Top < aWorkArea.Top) {
        result.Top = aWorkArea.Top;
    } else if (result.Top > workBottom - m) {
        result.Top = static_cast<int32_t>(workBottom - m);
    }
    // Keeps the right edge at least 2 m inside the area: with left 0, m 32 and width 300 the limit
    // is -236.
    const int64_t leftmost = int64_t(aWorkArea.Left) + 2 * m - result.Width;
    if (result.Left < leftmost) {
        result.Left = static_cast<int32_t>(leftmost);
    } else if (result.Left > workRight - 2 * m) {
        result.Left = static_cast<int32_t>(workRight - 2 * m);
    }
    return result;
}

} // namespace qm
