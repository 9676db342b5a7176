#pragma once
// The window system's colours, named by the colour values whose top byte is 0xFF and whose low byte is
// the system colour index (clBtnFace = 0xFF00000F is index 15).
//
// The user interface installs a provider at start-up that answers from its style. Without one, the
// headless default answers from a fixed light palette: the usual values of a default desktop theme
// (window white, window text black, button face 240, 240, 240, highlight 0, 120, 215 and so on).

#include <cstdint>

namespace qm {

// System colour indices.
enum : int32_t {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
};

// The system colour values (as the window system's colour values, red in the low byte).
inline constexpr int32_t clSystemColor = static_cast<int32_t>(0xFF000000u);
inline constexpr int32_t clScrollBar = clSystemColor | COLOR_SCROLLBAR;
inline constexpr int32_t clBackground = clSystemColor | COLOR_BACKGROUND;
inline constexpr int32_t clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
inline constexpr int32_t clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
inline constexpr int32_t clMenu = clSystemColor | COLOR_MENU;
inline constexpr int32_t clWindow = clSystemColor | COLOR_WINDOW;
inline constexpr int32_t clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
inline constexpr int32_t clMenuText = clSystemColor | COLOR_MENUTEXT;
inline constexpr int32_t clWindowText = clSystemColor | COLOR_WINDOWTEXT;
inline constexpr int32_t clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
inline constexpr int32_t clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
inline constexpr int32_t clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
inline constexpr int32_t clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
inline constexpr int32_t clHighlight = clSystemColor | COLOR_HIGHLIGHT;
inline constexpr int32_t clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
inline constexpr int32_t clBtnFace = clSystemColor | COLOR_BTNFACE;
inline constexpr int32_t clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
inline constexpr int32_t clGrayText = clSystemColor | COLOR_GRAYTEXT;
inline constexpr int32_t clBtnText = clSystemColor | COLOR_BTNTEXT;
inline constexpr int32_t clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
inline constexpr int32_t clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
inline constexpr int32_t cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
inline constexpr int32_t cl3DLight = clSystemColor | COLOR_3DLIGHT;
inline constexpr int32_t clInfoText = clSystemColor | COLOR_INFOTEXT;
inline constexpr int32_t clInfoBk = clSystemColor | COLOR_INFOBK;
inline constexpr int32_t clHotLight = clSystemColor | COLOR_HOTLIGHT;
inline constexpr int32_t clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
inline constexpr int32_t clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;
inline constexpr int32_t clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
inline constexpr int32_t clMenuBar = clSystemColor | COLOR_MENUBAR;

// Answers the plain colour value (0x00BBGGRR) of a system colour index; 0 for an unknown index.
using TSystemColorProvider = uint32_t (*)(int32_t index);

// Installs the provider (nullptr restores the headless default). Safe to call from any thread.
void SetSystemColorProvider(TSystemColorProvider provider);
// The plain colour value of a system colour index from the installed provider.
uint32_t GetSystemColor(int32_t index);
// The headless default palette.
uint32_t DefaultSystemColor(int32_t index);

} // namespace qm
