#pragma once
// TdmMedia, the media module: the first of the process-wide modules. Its creation asks whether to reset
// the settings when Ctrl is held, loads the settings and applies the look, then brings up the
// translations; it holds the program's logos and banner and the dock panels' style name.

#include <QtGui/QPixmap>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TAppSettings;

// The look's names, as the dock site and the settings know them.
inline constexpr std::u16string_view kStyleLight = u"Windows11 Impressive Light Zt";
inline constexpr std::u16string_view kStyleDark = u"Windows11 Polar Dark";
inline constexpr std::u16string_view kStyleClassic = u"Windows";
inline constexpr std::u16string_view kDockStyleLight = u"VS2012";
inline constexpr std::u16string_view kDockStyleDark = u"VS2012Dark";
inline constexpr std::u16string_view kDockStyleClassic = u"VCLStyle";

// What the media module asks of the desktop; each may be replaced (tests, the Ctrl-at-start check).
struct TMediaEnvironment {
    // Ctrl is held down now; by default the keyboard's state as the window system reports it.
    std::function<bool()> CtrlKeyDown;
    // The desktop prefers dark applications; by default GNOME's "color-scheme" setting.
    std::function<bool()> DesktopPrefersDark;
    // Loads the language files and switches to the settings' language (after the settings and the look).
    std::function<void(TAppSettings& aSettings)> LoadLanguages;
};

// The look a theme mode chooses: the style name and the dock panels' style name.
struct TThemeChoice {
    std::u16string Style;
    std::u16string DockStyle;
};
// ThemeMode 0 follows the desktop, 1 light, 2 dark, 3 classic (the platform's own style); anything else
// is light.
TThemeChoice ChooseTheme(int32_t aThemeMode, const std::function<bool()>& aDesktopPrefersDark);
// gsettings' answer for org.gnome.desktop.interface color-scheme means dark ("'prefer-dark'").
bool IsPreferDarkColorScheme(std::string_view aGsettingsOutput);
// Asks gsettings (no shell; a second at most); false when it cannot answer.
bool GnomePrefersDark();
// Ctrl as the window system reports the keyboard now.
bool QueryCtrlKeyDown();

// The question asked when Ctrl is held at start.
std::u16string ResetSettingsQuestion();

class TdmMedia {
public:
    // Runs the creation steps: the Ctrl question, the settings and the look, the translations.
    TdmMedia(TAppSettings& aSettings, TMediaEnvironment aEnvironment = {});
    TdmMedia(const TdmMedia&) = delete;
    TdmMedia& operator=(const TdmMedia&) = delete;
    ~TdmMedia();

    // Applies the look of the settings' ThemeMode: Fusion with a light or dark palette, or the platform's
    // own style for classic. A style that cannot be set leaves the one in force and says so.
    void HandleThemes();
    void DataModuleDestroy() {}

    // The logo at 200 x 44, 250 x 55, 300 x 66 and 400 x 86 pixels, on the window colour.
    std::vector<QPixmap> icLogo;
    // "wizardimage".
    QPixmap BannerWizardImage;
    std::u16string fDPStyle;
    // The style name the last HandleThemes chose.
    std::u16string fStyle;

private:
    void RenderLogos();

    TAppSettings& fSettings;
    TMediaEnvironment fEnvironment;
};

} // namespace qm
