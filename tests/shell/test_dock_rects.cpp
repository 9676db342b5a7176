/*
 * Checks the arithmetic that places dock windows and floating panels, on plain rectangles and
 * without real windows or monitors. Rectangles are given as left, top, width and height.
 */
#include "shell/dock_rects.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The whole monitor and then its work area, with the taskbar at the lower edge.
TMonitorArea Monitor(int32_t left, int32_t top, int32_t width, int32_t height, int32_t taskbar) {
    return {{left, top, width, height}, {left, top, width, height - taskbar}};
}

TEST(DockRects, FirstShowFloatsFontPropertiesAndFindFromTheWorkArea) {
    const TPlacementRect work{0, 0, 1600, 960};
    EXPECT_EQ(FirstShowFontPropertiesRect(work, 120, 100), (TPlacementRect{200, 96, 370, 605}));
    EXPECT_EQ(FirstShowFindRect(4, 300, 80), (TPlacementRect{100, 200, 300, 84}));
}

TEST(DockRects, StrayFloatingWindowsComeBackStaggeredAndHugeSitesShrink) {
    const std::vector<TMonitorArea> monitors = {Monitor(0, 0, 1600, 1000, 40),
                                                Monitor(1600, 0, 1920, 1080, 0)};
    std::vector<TDockSiteRect> sites(4);
    // 0: docked, stored 30000 px wide.
    sites[0].Window = {0, 0, 30000, 300};
    // 1: floating on a monitor that is gone (far right of the second one).
    sites[1] = {true, {9000, 100, 300, 200}, 290, 180};
    // 2: floating, fully on the first monitor: stays.
    sites[2] = {true, {100, 100, 300, 200}, 290, 180};
    // 3: floating with a 30000 px client area, its title bar above the screen.
    sites[3] = {true, {10, -500, 30010, 410}, 30000, 400};
    // The sites are changed in place. A stray window goes to a monitor's work area, moved in by 5
    // percent of its size times the site's index: 1 x 96 and 1 x 54 for site 1, 3 x 80 and 3 x 48
    // for site 3. An oversized client area becomes 200 x 200, and site 3 keeps its 10 px of frame.
    RepairFloatingDockSites(sites, monitors);
    EXPECT_EQ(sites[0].Window, (TPlacementRect{0, 0, 200, 200}));
    EXPECT_EQ(sites[1].Window, (TPlacementRect{1600 + 96, 54, 300, 200}));
    EXPECT_EQ(sites[2].Window, (TPlacementRect{100, 100, 300, 200}));
    EXPECT_EQ(sites[3].ClientWidth, 200);
    EXPECT_EQ(sites[3].ClientHeight, 200);
    EXPECT_EQ(sites[3].Window, (TPlacementRect{0 + 80 * 3, 0 + 48 * 3, 210, 210}));
}

TEST(DockRects, AFloatingPanelKeepsItsTitleBarReachable) {
    const TPlacementRect work{0, 0, 1600, 960};
    struct Case {
        TPlacementRect window;
        int32_t dpi;
        TPlacementRect expected;
    };
    // At 96 dpi, 64 px of the width and 32 px of the height stay within reach: 64 - 300 = -236,
    // 1600 - 64 = 1536 and 960 - 32 = 928. At 192 dpi both margins double. The size never changes.
    for (const Case& c : {Case{{100, 100, 300, 200}, 96, {100, 100, 300, 200}},
                          Case{{-1000, -50, 300, 200}, 96, {-236, 0, 300, 200}},
                          Case{{1590, 2000, 300, 200}, 96, {1536, 928, 300, 200}},
                          Case{{1590, 2000, 300, 200}, 192, {1472, 896, 300, 200}}}) {
        EXPECT_EQ(KeepFloatingPanelOnScreen(c.window, work, c.dpi), c.expected);
    }
}

} // namespace
} // namespace QM_UNITY_ID
