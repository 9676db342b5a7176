#pragma once
// TOpenTypeFeatureEditorSettings: the layout code editor's appearance (font, colours, line numbers,
// wrapping), shared by the code editor and the designer's settings dialog. It is kept whole as an INI
// text in the application setting OTLFEditorSettings:
//
//   [options]            quickpick (the preset's ordinal, 1 when absent), editorfont ("name, size",
//                        "Courier New, 8" when absent), showlinenumbers, uselinewrapping (both true)
//   [colors.editor]      foreground, background   } written for the custom preset only; read with the
//   [colors.linenumbers] foreground, background   } light preset's colours as defaults
//
// Colours are window-system colour values (0x00BBGGRR).

#include "foundation/colors.h"

#include <cstdint>
#include <string>

namespace qm {

class TAppSettings;

enum class TQuickPickSetting : uint8_t { qpsCustom, qpsLight, qpsDark };

// The editor font as the settings keep it: a family name and a size in points.
struct TEditorFont {
    std::u16string Name = u"Courier New";
    int32_t Size = 8;
    bool operator==(const TEditorFont&) const = default;
};

class TOpenTypeFeatureEditorSettings {
public:
    // The light preset, "Courier New" at 8 points, line numbers and wrapping on.
    TOpenTypeFeatureEditorSettings();

    void Assign(const TOpenTypeFeatureEditorSettings& aSource);
    void LoadFromSettings(const TAppSettings& aSettings);
    // Replaces the application setting by the INI text of these settings.
    void SaveToSettings(TAppSettings& aSettings) const;
    // The INI text SaveToSettings stores, and the reading of such a text.
    std::u16string ToIniText() const;
    void FromIniText(std::u16string_view aText);

    TQuickPickSetting QuickPick() const { return fQuickPick; }
    // Stores the preset and loads its colours (the custom preset: the light ones).
    void SetQuickPick(TQuickPickSetting aValue);
    // Stores the preset without touching the colours: a colour picked by hand makes the preset custom.
    void ForceQuickPick(TQuickPickSetting aValue) { fQuickPick = aValue; }
    const TEditorFont& EditorFont() const { return fEditorFont; }
    void SetEditorFont(const TEditorFont& aValue) { fEditorFont = aValue; }
    // "name, size", as stored and as the settings dialog shows it.
    std::u16string EditorFontText() const;

    TQuickPickSetting fQuickPick = TQuickPickSetting::qpsLight;
    TEditorFont fEditorFont;
    TColor fEditorForeColor = 0;
    TColor fEditorBackColor = 0xFFFFFF;
    bool fShowLineNumbers = true;
    bool fUseLineWrapping = true;
    TColor fLineForeColor = 0x808080;
    TColor fLineBackColor = 0xF4F4F4;

private:
    void LoadQuickPick(TQuickPickSetting aValue);
};

// The stored ordinal as a preset: 0 custom, 2 dark, any other value light.
TQuickPickSetting QuickPickFromOrdinal(int32_t aValue);

} // namespace qm
