/*
 * Turns the code editor's appearance into one INI text and back, and supplies the colours that
 * belong to a preset. LoadFromSettings and SaveToSettings only move that text in and out of the
 * application setting; FromIniText and ToIniText do the work on a temporary in-memory store. The
 * light and dark presets are stored by ordinal alone, while custom also stores four colours, so
 * reading first loads the preset and then lays the stored colours over it.
 */
#include "ui/designer/codeeditor/code_editor_settings.h"

#include "foundation/application_settings.h"
#include "rtl/format.h"
#include "rtl/ini_store.h"
#include "rtl/strings.h"

namespace qm {

namespace {

constexpr std::u16string_view kOptions = u"options";
constexpr std::u16string_view kEditorColors = u"colors.editor";
constexpr std::u16string_view kLineNumberColors = u"colors.linenumbers";

struct TCodeColors {
    TColor EditorFore, EditorBack, LineFore, LineBack;
};

constexpr TCodeColors kLightColors{0, 0xFFFFFF, 0x808080, 0xF4F4F4};
constexpr TCodeColors kDarkColors{0xC0C0C0, 0, 0, 0xC0C0C0};

// The entry after the first comma, when it is a whole number (leading blanks ignored), is the size.
void ReadFontText(std::u16string_view aText, TEditorFont& aFont) {
    // Without a comma, substr(0, npos) takes the whole text as the name and the size keeps its
    // earlier value.
    const size_t comma = aText.find(u',');
    aFont.Name = std::u16string(aText.substr(0, comma));
    if (comma == std::u16string_view::npos) {
        return;
    }
    std::u16string_view sizeText = aText.substr(comma + 1);
    // A second comma ends the size: "Courier New, 10, x" leaves " 10" here, and 10 once the blank
    // is dropped.
    sizeText = sizeText.substr(0, sizeText.find(u','));
    while (!sizeText.empty() && sizeText.front() == u' ') {
        sizeText.remove_prefix(1);
    }
    int32_t size = 0;
    // A size that does not parse leaves aFont.Size as it was, though the name has already been
    // replaced.
    if (TryStrToInt(sizeText, size)) {
        aFont.Size = size;
    }
}

} // namespace

// A switch instead of a cast, so a stored number outside the enum cannot become an invalid preset.
TQuickPickSetting QuickPickFromOrdinal(int32_t aValue) {
    switch (aValue) {
    case 0:
        return TQuickPickSetting::qpsCustom;
    case 2:
        return TQuickPickSetting::qpsDark;
    default:
        return TQuickPickSetting::qpsLight;
    }
}

TOpenTypeFeatureEditorSettings::TOpenTypeFeatureEditorSettings() {
    LoadQuickPick(TQuickPickSetting::qpsLight);
}

void TOpenTypeFeatureEditorSettings::Assign(const TOpenTypeFeatureEditorSettings& aSource) {
    *this = aSource;
}

void TOpenTypeFeatureEditorSettings::SetQuickPick(TQuickPickSetting aValue) {
    fQuickPick = aValue;
    LoadQuickPick(aValue);
}

void TOpenTypeFeatureEditorSettings::LoadQuickPick(TQuickPickSetting aValue) {
    // Only dark is tested, so custom starts from the light colours too.
    const TCodeColors& colors = aValue == TQuickPickSetting::qpsDark ? kDarkColors : kLightColors;
    fEditorForeColor = colors.EditorFore;
    fEditorBackColor = colors.EditorBack;
    fLineForeColor = colors.LineFore;
    fLineBackColor = colors.LineBack;
}

std::u16string TOpenTypeFeatureEditorSettings::EditorFontText() const {
    return Format(u"%s, %d", {fEditorFont.Name, fEditorFont.Size});
}

void TOpenTypeFeatureEditorSettings::FromIniText(std::u16string_view aText) {
    TMemIniFile ini;
    ini.SetText(aText);
    const TQuickPickSetting quickPick = QuickPickFromOrdinal(ini.ReadInteger(kOptions, u"quickpick", 1));
    ReadFontText(ini.ReadString(kOptions, u"editorfont", u"Courier New, 8"), fEditorFont);
    fShowLineNumbers = ini.ReadBool(kOptions, u"showlinenumbers", true);
    fUseLineWrapping = ini.ReadBool(kOptions, u"uselinewrapping", true);
    // Overwrites all four colours, so it has to run before the custom colours are read.
    SetQuickPick(quickPick);
    if (quickPick == TQuickPickSetting::qpsCustom) {
        fEditorForeColor = ini.ReadInteger(kEditorColors, u"foreground", kLightColors.EditorFore);
        fEditorBackColor = ini.ReadInteger(kEditorColors, u"background", kLightColors.EditorBack);
        fLineForeColor = ini.ReadInteger(kLineNumberColors, u"foreground", kLightColors.LineFore);
        fLineBackColor = ini.ReadInteger(kLineNumberColors, u"background", kLightColors.LineBack);
    }
}

std::u16string TOpenTypeFeatureEditorSettings::ToIniText() const {
    TMemIniFile ini;
    // The enumerator's position is the stored value; reordering TQuickPickSetting would change the
    // meaning of saved texts and break the match with QuickPickFromOrdinal.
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

void TOpenTypeFeatureEditorSettings::LoadFromSettings(const TAppSettings& aSettings) {
    FromIniText(aSettings.OTLFEditorSettings);
}

void TOpenTypeFeatureEditorSettings::SaveToSettings(TAppSettings& aSettings) const {
    aSettings.OTLFEditorSettings = ToIniText();
}

} // namespace qm
