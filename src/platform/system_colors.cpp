#include "platform/system_colors.h"

#include <atomic>

namespace qm {

namespace {

constexpr uint32_t SystemColorRgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16;
}

// The light palette of a default desktop theme, by index; index 25 has no colour.
constexpr uint32_t kDefaultSystemColors[] = {
    SystemColorRgb(200, 200, 200), // scroll bar
    SystemColorRgb(0, 0, 0),       // desktop background
    SystemColorRgb(153, 180, 209), // active caption
    SystemColorRgb(191, 205, 219), // inactive caption
    SystemColorRgb(240, 240, 240), // menu
    SystemColorRgb(255, 255, 255), // window
    SystemColorRgb(100, 100, 100), // window frame
    SystemColorRgb(0, 0, 0),       // menu text
    SystemColorRgb(0, 0, 0),       // window text
    SystemColorRgb(0, 0, 0),       // caption text
    SystemColorRgb(180, 180, 180), // active border
    SystemColorRgb(244, 247, 252), // inactive border
    SystemColorRgb(171, 171, 171), // application work space
    SystemColorRgb(0, 120, 215),   // highlight
    SystemColorRgb(255, 255, 255), // highlight text
    SystemColorRgb(240, 240, 240), // button face
    SystemColorRgb(160, 160, 160), // button shadow
    SystemColorRgb(109, 109, 109), // grey text
    SystemColorRgb(0, 0, 0),       // button text
    SystemColorRgb(0, 0, 0),       // inactive caption text
    SystemColorRgb(255, 255, 255), // button highlight
    SystemColorRgb(105, 105, 105), // 3D dark shadow
    SystemColorRgb(227, 227, 227), // 3D light
    SystemColorRgb(0, 0, 0),       // tooltip text
    SystemColorRgb(255, 255, 225), // tooltip background
    0,                             // no colour
    SystemColorRgb(0, 102, 204),   // hot-tracked item
    SystemColorRgb(185, 209, 234), // active caption gradient
    SystemColorRgb(215, 228, 242), // inactive caption gradient
    SystemColorRgb(51, 153, 255),  // menu highlight
    SystemColorRgb(240, 240, 240), // menu bar
};

std::atomic<TSystemColorProvider> gSystemColorProvider{nullptr};

} // namespace

uint32_t DefaultSystemColor(int32_t index) {
    constexpr int32_t count =
        static_cast<int32_t>(sizeof(kDefaultSystemColors) / sizeof(kDefaultSystemColors[0]));
    return index >= 0 && index < count ? kDefaultSystemColors[index] : 0;
}

void SetSystemColorProvider(TSystemColorProvider provider) {
    gSystemColorProvider.store(provider, std::memory_order_release);
}

uint32_t GetSystemColor(int32_t index) {
    TSystemColorProvider provider = gSystemColorProvider.load(std::memory_order_acquire);
    return provider != nullptr ? provider(index) : DefaultSystemColor(index);
}

} // namespace qm
