#pragma once
// Where the main window's floating panels go: the first-show arrangement of Font Properties and Find,
// the repair of stored floating windows that lie off every monitor or grew absurdly large, and the rule
// that keeps a floating panel's title bar reachable before it is shown. Pure functions over the
// monitors' work areas, so that they hold whatever toolkit shows the panels.

#include "ui/shell/placement_rules.h"

#include <cstdint>
#include <vector>

namespace qm {

// A site wider or higher than this is taken for a damaged layout and reset to kResetDockSiteSize square.
inline constexpr int32_t kMaxDockSiteSize = 20000;
inline constexpr int32_t kResetDockSiteSize = 200;
// The margin (at 96 dpi) of a floating panel that stays on the work area.
inline constexpr int32_t kFloatingPanelMargin = 32;

// Font Properties floating on the first show: left W div 8, top H div 10 of the work area (screen
// coordinates), width round(L + 2.5 B) from the left position L and width B of the frame's
// preferred-family button, height round(0.7 (work-area bottom - H div 10)).
TPlacementRect FirstShowFontPropertiesRect(const TPlacementRect& aWorkArea, int32_t aButtonLeft,
                                           int32_t aButtonWidth);
// Find floating on the first show: at (100, 200), as wide as its panel, as high as the panel's bottom.
TPlacementRect FirstShowFindRect(int32_t aPanelTop, int32_t aPanelWidth, int32_t aPanelHeight);

// One dock site of a loaded layout.
struct TDockSiteRect {
    // The floating window holding the site, or the docked site itself.
    bool Floating = false;
    // For a floating site the window's frame; its client size is ClientWidth x ClientHeight.
    TPlacementRect Window;
    int32_t ClientWidth = 0;
    int32_t ClientHeight = 0;
};

// Resets sites grown beyond kMaxDockSiteSize to 200 x 200 (a floating window's client area, else the
// site), and moves each floating window whose top centre or centre lies outside the work area of the
// monitor nearest its centre onto that work area, staggered by a twentieth of it per site index.
void RepairFloatingDockSites(std::vector<TDockSiteRect>& aSites, const std::vector<TMonitorArea>& aMonitors);

// The floating panel's frame moved so that its top is within the work area and at least 2 m pixels of it
// stay on the work area horizontally (m = 32 px at the given dots per inch).
TPlacementRect KeepFloatingPanelOnScreen(const TPlacementRect& aWindow, const TPlacementRect& aWorkArea,
                                         int32_t aDpi);

} // namespace qm
