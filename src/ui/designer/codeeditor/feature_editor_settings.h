#pragma once
// TOpenTypeFeatureEditorSettings: how the layout code editor looks (font, colours, line numbers,
// wrapping), shared with the designer's settings dialog. It is kept whole, as INI text, in the
// application setting OTLFEditorSettings:
//
//   [options]            quickpick (preset ordinal), editorfont ("name, size"), showlinenumbers,
//                        uselinewrapping
//   [colors.editor]      foreground, background   } written only for the custom preset
//   [colors.linenumbers] foreground, background   }
//
// Colours are 0x00BBGGRR values. The light preset stands for every stored preset other than 0 (custom)
// and 2 (dark).

#include "foundation/colors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TAppSettings;

enum class TQuickPickSetting : uint8_t { qpsCustom, qpsLight, qpsDark };

// The editor's font: a family name and a size in points. The platform finds the nearest installed face
// (fontconfig substitutes a monospaced one for "Courier New").
struct TEditorFont {
    std::u16string Name = u"Courier New";
    int32_t Size = 8;
    bool operator==(const TEditorFont&) const = default;
};

class TOpenTypeFeatureEditorSettings {
public:
    // The font text of an empty store.
    static constexpr std::u16string_view kDefaultEditorFont = u"Courier New, 8";

    TOpenTypeFeatureEditorSettings();

    // Copies the preset, the font, the four colours and the two options.
    void Assign(const TOpenTypeFeatureEditorSettings& aSource);

    // Reads OTLFEditorSettings; see LoadFromText.
    void LoadFromSettings(const TAppSettings& aSettings);
    // Replaces OTLFEditorSettings by SaveToText.
    void SaveToSettings(TAppSettings& aSettings) const;
    // The font text, the two options, then the stored preset's colours (LoadQuickPick).
    void LoadFromText(std::u16string_view aText);
    // A new INI text of the settings.
    std::u16string SaveToText() const;

    // The preset's colours; for custom the light ones first, then the stored colours of aText (the light
    // values where a colour is missing).
    void LoadQuickPick(TQuickPickSetting aValue, std::u16string_view aText = {});
    // Stores the preset and loads its colours (custom: the light ones).
    void SetQuickPick(TQuickPickSetting aValue);
    // Stores the preset without touching the colours (a colour picked by hand makes it custom).
    void ForceQuickPick(TQuickPickSetting aValue) { fQuickPick = aValue; }
    TQuickPickSetting QuickPick() const { return fQuickPick; }

    const TEditorFont& EditorFont() const { return fEditorFont; }
    void SetEditorFont(const TEditorFont& aValue) { fEditorFont = aValue; }
    // "name, size".
    std::u16string EditorFontText() const;
    // Split at commas, entries as they stand: the first is the name, the second (leading blanks dropped)
    // the size when it is a whole number; an empty text changes nothing.
    void SetEditorFontText(std::u16string_view aText);

    TQuickPickSetting fQuickPick = TQuickPickSetting::qpsLight;
    TEditorFont fEditorFont;
    TColor fEditorForeColor = 0;
    TColor fEditorBackColor = 0xFFFFFF;
    bool fShowLineNumbers = true;
    bool fUseLineWrapping = true;
    TColor fLineForeColor = 0x808080;
    TColor fLineBackColor = 0xF4F4F4;
};

// A stored preset ordinal: 0 and 2 as they are, every other value the light preset.
TQuickPickSetting QuickPickOfOrdinal(int32_t aOrdinal);

} // namespace qm
