#include "platform/system_colors.h"

#include <atomic>

namespace qm {

namespace {

constexpr uint32_t SysColRgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16;
}

// The light palette of a default desktop theme, by index; index 25 has no colour.
constexpr uint32_t kSysColDefaults[] = {
    SysColRgb(200, 200, 200), // scroll bar
    SysColRgb(0, 0, 0),       // desktop background
    SysColRgb(153, 180, 209), // active caption
    SysColRgb(191, 205, 219), // inactive caption
    SysColRgb(240, 240, 240), // menu
    SysColRgb(255, 255, 255), // window
    SysColRgb(100, 100, 100), // window frame
    SysColRgb(0, 0, 0),       // menu text
    SysColRgb(0, 0, 0),       // window text
    SysColRgb(0, 0, 0),       // caption text
    SysColRgb(180, 180, 180), // active border
    SysColRgb(244, 247, 252), // inactive border
    SysColRgb(171, 171, 171), // application work space
    SysColRgb(0, 120, 215),   // highlight
    SysColRgb(255, 255, 255), // highlight text
    SysColRgb(240, 240, 240), // button face
    SysColRgb(160, 160, 160), // button shadow
    SysColRgb(109, 109, 109), // grey text
    SysColRgb(0, 0, 0),       // button text
    SysColRgb(0, 0, 0),       // inactive caption text
    SysColRgb(255, 255, 255), // button highlight
    SysColRgb(105, 105, 105), // 3D dark shadow
    SysColRgb(227, 227, 227), // 3D light
    SysColRgb(0, 0, 0),       // tooltip text
    SysColRgb(255, 255, 225), // tooltip background
    0,                        // no colour
    SysColRgb(0, 102, 204),   // hot-tracked item
    SysColRgb(185, 209, 234), // active caption gradient
    SysColRgb(215, 228, 242), // inactive caption gradient
    SysColRgb(51, 153, 255),  // menu highlight
    SysColRgb(240, 240, 240), // menu bar
};

std::atomic<TSystemColorProvider> gSysColProvider{nullptr};

} // namespace

uint32_t DefaultSystemColor(int32_t index) {
    constexpr int32_t count = static_cast<int32_t>(sizeof(kSysColDefaults) / sizeof(kSysColDefaults[0]));
    return index >= 0 && index < count ? kSysColDefaults[index] : 0;
}

void SetSystemColorProvider(TSystemColorProvider provider) {
    gSysColProvider.store(provider, std::memory_order_release);
}

uint32_t GetSystemColor(int32_t index) {
    TSystemColorProvider provider = gSysColProvider.load(std::memory_order_acquire);
    return provider != nullptr ? provider(index) : DefaultSystemColor(index);
}

} // namespace qm
