#pragma once
// Where a window goes: the stored placement text of a window ("visible,maximised,left,top,width,height")
// and the rules that put a window back onto a monitor that exists. Pure functions over the monitors'
// bounds and work areas, so that they hold whatever toolkit shows the window.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The key of the stored placements below HKEY_CURRENT_USER; a window's own key adds "\" and its name.
inline constexpr std::u16string_view kWindowPositionKey = u"Software\\Zantrel\\Quillmoor\\15.0\\Position";
inline constexpr std::u16string_view kWindowPositionValue = u"Position";

struct TPlacementRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool Contains(int32_t x, int32_t y) const {
        return x >= Left && y >= Top && int64_t(x) < int64_t(Left) + Width &&
               int64_t(y) < int64_t(Top) + Height;
    }
    bool operator==(const TPlacementRect&) const = default;
};

struct TMonitorArea {
    TPlacementRect Bounds;
    TPlacementRect WorkArea;
};

// The six fields of a stored placement; a field that is missing or not an integer is empty.
struct TStoredPlacement {
    std::optional<int32_t> Fields[6];
};

// "1,0,10,20,300,400": the fields as stored.
std::u16string FormatWindowPlacement(bool aVisible, bool aMaximized, const TPlacementRect& aBounds);
// Reads the fields one after another from the text: a text without a comma is the field whole and stays
// as it is; a text that begins with a comma gives a missing field and stays as it is; otherwise the part
// before the first comma is the field and is taken off with its comma.
TStoredPlacement ParseWindowPlacement(std::u16string_view aText);

// The monitor whose bounds hold the point; null when none does.
const TMonitorArea* MonitorAt(const std::vector<TMonitorArea>& aMonitors, int32_t x, int32_t y);
// The monitor nearest to the point (the one holding it, else the least distance to its bounds); null
// without monitors.
const TMonitorArea* MonitorNearest(const std::vector<TMonitorArea>& aMonitors, int32_t x, int32_t y);

// What a dialog's restore decides.
struct TDialogPlacement {
    // A stored placement was applied; otherwise the window is centred with its size.
    bool Restored = false;
    bool Maximized = false;
    TPlacementRect Bounds;
};

// The dialog's placement from the stored text (empty: none stored), its current bounds, the monitors and
// the work area of the monitor that holds the main window.
TDialogPlacement RestoreDialogPlacement(std::optional<std::u16string_view> aStored,
                                        const TPlacementRect& aCurrent, bool aMaximizeAllowed,
                                        const std::vector<TMonitorArea>& aMonitors,
                                        const TPlacementRect& aMainWorkArea);
// The window's size centred on the work area (never above or left of it).
TPlacementRect CenterOnWorkArea(const TPlacementRect& aCurrent, const TPlacementRect& aWorkArea);

// What the main window's restore decides.
struct TMainWindowPlacement {
    // False: PlaceWindowDefault.
    bool Restored = false;
    bool Maximized = false;
    // The normal (restored) bounds.
    TPlacementRect Bounds;
};

TMainWindowPlacement RestoreMainWindowPlacement(std::optional<std::u16string_view> aStored,
                                                bool aMaximizeAllowed, bool aApplyShowState,
                                                const std::vector<TMonitorArea>& aMonitors);
// 90 % of the work area of the monitor nearest to the top-left corner, with 5 % margins at the left and
// the top, each taken to the nearest integer (halves to even).
TPlacementRect DefaultWindowPlacement(int32_t aLeft, int32_t aTop,
                                      const std::vector<TMonitorArea>& aMonitors);

} // namespace qm
