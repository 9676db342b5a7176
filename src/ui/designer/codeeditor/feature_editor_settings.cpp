/*
 * Keeps the editor's appearance as an INI text in an application setting and rebuilds it from
 * there. LoadFromText reads the font, the two options and the preset, then passes the same text on
 * to LoadQuickPick, which parses it again only for the custom preset. SaveToText writes the
 * matching keys, with colours for custom alone. Font text takes one path in each direction,
 * EditorFontText out and SetEditorFontText in.
 */
#include "ui/designer/codeeditor/feature_editor_settings.h"

#include "document/project_meta.h"
#include "foundation/application_settings.h"
#include "rtl/format.h"
#include "rtl/strings.h"

namespace qm {

namespace {

constexpr std::u16string_view kOptions = u"options";
constexpr std::u16string_view kEditorColors = u"colors.editor";
constexpr std::u16string_view kLineNumberColors = u"colors.linenumbers";

// The light colours serve twice: as the preset itself and as the fallback for a custom colour that
// the text lacks.
constexpr TColor kLightEditorFore = 0;
constexpr TColor kLightEditorBack = 0xFFFFFF;
constexpr TColor kLightLineFore = 0x808080;
constexpr TColor kLightLineBack = 0xF4F4F4;
constexpr TColor kSilver = 0xC0C0C0;

} // namespace

TQuickPickSetting QuickPickOfOrdinal(int32_t aOrdinal) {
    switch (aOrdinal) {
    case 0:
        return TQuickPickSetting::qpsCustom;
    case 2:
        return TQuickPickSetting::qpsDark;
    default:
        return TQuickPickSetting::qpsLight;
    }
}

TOpenTypeFeatureEditorSettings::TOpenTypeFeatureEditorSettings() = default;

// Copies field by field, so a field added to the class has to be added here as well or it is lost
// on assignment.
void TOpenTypeFeatureEditorSettings::Assign(const TOpenTypeFeatureEditorSettings& aSource) {
    fQuickPick = aSource.fQuickPick;
    fEditorFont = aSource.fEditorFont;
    fEditorForeColor = aSource.fEditorForeColor;
    fEditorBackColor = aSource.fEditorBackColor;
    fLineForeColor = aSource.fLineForeColor;
    fLineBackColor = aSource.fLineBackColor;
    fShowLineNumbers = aSource.fShowLineNumbers;
    fUseLineWrapping = aSource.fUseLineWrapping;
}

void TOpenTypeFeatureEditorSettings::LoadFromSettings(const TAppSettings& aSettings) {
    LoadFromText(aSettings.OTLFEditorSettings);
}

void TOpenTypeFeatureEditorSettings::SaveToSettings(TAppSettings& aSettings) const {
    aSettings.OTLFEditorSettings = SaveToText();
}

void TOpenTypeFeatureEditorSettings::LoadFromText(std::u16string_view aText) {
    TMemIniFileEx store;
    store.SetText(aText);
    // The export-settings readers of the store hide the plain ones.
    const TMemIniFile& ini = store;
    // An empty font text makes SetEditorFontText return at once, which keeps the font the object
    // already had.
    SetEditorFontText(ini.ReadString(kOptions, u"editorfont", kDefaultEditorFont));
    fShowLineNumbers = ini.ReadBool(kOptions, u"showlinenumbers", true);
    fUseLineWrapping = ini.ReadBool(kOptions, u"uselinewrapping", true);
    fQuickPick = QuickPickOfOrdinal(ini.ReadInteger(kOptions, u"quickpick", 1));
    // Comes last because it needs the preset just read, and takes the whole text because custom
    // finds its colours there.
    LoadQuickPick(fQuickPick, aText);
}

std::u16string TOpenTypeFeatureEditorSettings::SaveToText() const {
    TMemIniFileEx ini;
    ini.WriteInteger(kOptions, u"quickpick", static_cast<int32_t>(fQuickPick));
    ini.WriteString(kOptions, u"editorfont", EditorFontText());
    ini.WriteBool(kOptions, u"showlinenumbers", fShowLineNumbers);
    ini.WriteBool(kOptions, u"uselinewrapping", fUseLineWrapping);
    if (fQuickPick == TQuickPickSetting::qpsCustom) {
        ini.WriteInteger(kEditorColors, u"foreground", fEditorForeColor);
        ini.WriteInteger(kEditorColors, u"background", fEditorBackColor);
        ini.WriteInteger(kLineNumberColors, u"foreground", fLineForeColor);
        ini.WriteInteger(kLineNumberColors, u"background", fLineBackColor);
    }
    return ini.GetText();
}

void TOpenTypeFeatureEditorSettings::LoadQuickPick(TQuickPickSetting aValue, std::u16string_view aText) {
    // Light goes in first for any preset, so the light case below has nothing left to do and a
    // value outside the enum still gets usable colours.
    fEditorForeColor = kLightEditorFore;
    fEditorBackColor = kLightEditorBack;
    fLineForeColor = kLightLineFore;
    fLineBackColor = kLightLineBack;
    switch (aValue) {
    case TQuickPickSetting::qpsDark:
        fEditorForeColor = kSilver;
        fEditorBackColor = 0;
        fLineForeColor = 0;
        fLineBackColor = kSilver;
        break;
    case TQuickPickSetting::qpsCustom: {
        // Only the text is handed over, not the caller's store, so it is parsed a second time.
        // When SetQuickPick calls without a text, the reads fall back to the light defaults.
        TMemIniFileEx store;
        store.SetText(aText);
        const TMemIniFile& ini = store;
        fEditorForeColor = ini.ReadInteger(kEditorColors, u"foreground", kLightEditorFore);
        fEditorBackColor = ini.ReadInteger(kEditorColors, u"background", kLightEditorBack);
        fLineForeColor = ini.ReadInteger(kLineNumberColors, u"foreground", kLightLineFore);
        fLineBackColor = ini.ReadInteger(kLineNumberColors, u"background", kLightLineBack);
        break;
    }
    case TQuickPickSetting::qpsLight:
        break;
    }
}

void TOpenTypeFeatureEditorSettings::SetQuickPick(TQuickPickSetting aValue) {
    // No text is passed on, so choosing custom here gives the light colours and not any stored
    // ones.
    fQuickPick = aValue;
    LoadQuickPick(aValue);
}

std::u16string TOpenTypeFeatureEditorSettings::EditorFontText() const {
    return Format(u"%s, %d", {fEditorFont.Name, fEditorFont.Size});
}

void TOpenTypeFeatureEditorSettings::SetEditorFontText(std::u16string_view aText) {
    if (aText.empty()) {
        return;
    }
    // "Courier New, 10" splits into "Courier New" and " 10"; the blank after the comma, which
    // EditorFontText writes, is why the size goes through TrimLeft.
    const std::vector<std::u16string> entries = SplitString(aText, u',');
    if (entries.empty()) {
        return;
    }
    fEditorFont.Name = entries[0];
    int32_t size = 0;
    // With no second entry, or one that is not a whole number, the name changes and the size
    // stays.
    if (entries.size() > 1 && TryStrToInt(TrimLeft(entries[1]), size)) {
        fEditorFont.Size = size;
    }
}

} // namespace qm
