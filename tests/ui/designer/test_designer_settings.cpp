// The designer's drawing settings and the code editor's appearance settings: what they read from the
// application settings, and the INI text the code editor's settings are kept in.

#include "ui/designer/codeeditor/code_editor_settings.h"
#include "ui/designer/designer_settings.h"

#include "foundation/application_settings.h"
#include "rtl/ini_store.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

TEST(DesignerSettings, LoadCopiesEachSettingIntoItsField) {
    TAppSettings settings;
    TDesignerSettings designer;
    designer.Load(settings);
    EXPECT_EQ(designer.fBackground, 0xFFFFFFFFu);
    EXPECT_EQ(designer.fBaseLineColor, 0xFFFF0000u);
    EXPECT_EQ(designer.fGridColor, 0xFFC0C0C0u);
    EXPECT_EQ(designer.fAnchorCloudColor, 0xFF80B0F0u);
    EXPECT_TRUE(designer.fBaseLineEnabled && designer.fBearingsEnabled);
    EXPECT_FALSE(designer.fGridEnabled || designer.fAnchorCloudEnabled);

    settings.KerningColorBackground = 0x01020304;
    settings.KerningColorBaseLine = 0x05060708;
    settings.KerningColorGridLines = 0x090A0B0C;
    settings.KerningColorAnchorCloud = 0x0D0E0F10;
    settings.KerningShowBaseLine = false;
    settings.KerningShowBearingLines = false;
    settings.KerningShowGridLines = true;
    settings.KerningShowAnchorCloud = true;
    designer.Load(settings);
    EXPECT_EQ(designer.fBackground, 0x01020304u);
    EXPECT_EQ(designer.fBaseLineColor, 0x05060708u);
    EXPECT_EQ(designer.fGridColor, 0x090A0B0Cu);
    EXPECT_EQ(designer.fAnchorCloudColor, 0x0D0E0F10u);
    EXPECT_FALSE(designer.fBaseLineEnabled || designer.fBearingsEnabled);
    EXPECT_TRUE(designer.fGridEnabled && designer.fAnchorCloudEnabled);
}

struct TColorsSeen {
    TColor EditorFore, EditorBack, LineFore, LineBack;
    bool operator==(const TColorsSeen&) const = default;
};
TColorsSeen ColorsOf(const TOpenTypeFeatureEditorSettings& aSettings) {
    return {aSettings.fEditorForeColor, aSettings.fEditorBackColor, aSettings.fLineForeColor,
            aSettings.fLineBackColor};
}
constexpr TColorsSeen kLight{0, 0xFFFFFF, 0x808080, 0xF4F4F4};
constexpr TColorsSeen kDark{0xC0C0C0, 0, 0, 0xC0C0C0};

TEST(CodeEditorSettings, StoredTextGivesPresetFontAndOptions) {
    struct Case {
        const char16_t* Text;
        TQuickPickSetting QuickPick;
        TColorsSeen Colors;
        const char16_t* FontName;
        int32_t FontSize;
        bool LineNumbers, Wrapping;
    };
    const Case cases[] = {
        {u"", TQuickPickSetting::qpsLight, kLight, u"Courier New", 8, true, true},
        {u"[options]\nquickpick=2\nshowlinenumbers=0\nuselinewrapping=0\n", TQuickPickSetting::qpsDark, kDark,
         u"Courier New", 8, false, false},
        // Colours count for the custom preset only; missing ones are the light preset's.
        {u"[options]\nquickpick=0\n[colors.editor]\nforeground=255\n[colors.linenumbers]\nbackground=65280\n",
         TQuickPickSetting::qpsCustom,
         {255, 0xFFFFFF, 0x808080, 65280},
         u"Courier New",
         8,
         true,
         true},
        {u"[options]\nquickpick=1\n[colors.editor]\nforeground=255\n", TQuickPickSetting::qpsLight, kLight,
         u"Courier New", 8, true, true},
        // Any other preset number is the light one.
        {u"[options]\nquickpick=7\n", TQuickPickSetting::qpsLight, kLight, u"Courier New", 8, true, true},
        {u"[options]\neditorfont=DejaVu Sans Mono, 12\n", TQuickPickSetting::qpsLight, kLight,
         u"DejaVu Sans Mono", 12, true, true},
        // The name as it stands; no size, or one that is no whole number, keeps the size.
        {u"[options]\neditorfont=Fira Code\n", TQuickPickSetting::qpsLight, kLight, u"Fira Code", 8, true,
         true},
        {u"[options]\neditorfont=Fira Code ,9\n", TQuickPickSetting::qpsLight, kLight, u"Fira Code ", 9, true,
         true},
        {u"[options]\neditorfont=Mono,big\n", TQuickPickSetting::qpsLight, kLight, u"Mono", 8, true, true},
        {u"[options]\neditorfont=Mono,   14,bold\n", TQuickPickSetting::qpsLight, kLight, u"Mono", 14, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Text));
        TAppSettings app;
        app.OTLFEditorSettings = c.Text;
        TOpenTypeFeatureEditorSettings settings;
        settings.LoadFromSettings(app);
        EXPECT_EQ(settings.QuickPick(), c.QuickPick);
        EXPECT_EQ(ColorsOf(settings), c.Colors);
        EXPECT_EQ(settings.EditorFont().Name, c.FontName);
        EXPECT_EQ(settings.EditorFont().Size, c.FontSize);
        EXPECT_EQ(settings.fShowLineNumbers, c.LineNumbers);
        EXPECT_EQ(settings.fUseLineWrapping, c.Wrapping);
    }
}

TEST(CodeEditorSettings, SavingWritesTheColoursOfTheCustomPresetOnly) {
    TOpenTypeFeatureEditorSettings settings;
    settings.SetEditorFont({u"DejaVu Sans Mono", 11});
    settings.fUseLineWrapping = false;
    settings.SetQuickPick(TQuickPickSetting::qpsDark);
    TAppSettings app;
    settings.SaveToSettings(app);
    EXPECT_EQ(app.OTLFEditorSettings, u"[options]\r\nquickpick=2\r\neditorfont=DejaVu Sans Mono, 11\r\n"
                                      u"showlinenumbers=1\r\nuselinewrapping=0\r\n\r\n");
    // A colour picked by hand: custom, the colours as they are, and all four written.
    settings.ForceQuickPick(TQuickPickSetting::qpsCustom);
    settings.fLineForeColor = 0x123456;
    EXPECT_EQ(ColorsOf(settings), (TColorsSeen{0xC0C0C0, 0, 0x123456, 0xC0C0C0}));
    settings.SaveToSettings(app);
    TMemIniFile ini;
    ini.SetText(app.OTLFEditorSettings);
    EXPECT_EQ(ini.ReadInteger(u"options", u"quickpick", -1), 0);
    EXPECT_EQ(ini.ReadInteger(u"colors.editor", u"foreground", -1), 0xC0C0C0);
    EXPECT_EQ(ini.ReadInteger(u"colors.editor", u"background", -1), 0);
    EXPECT_EQ(ini.ReadInteger(u"colors.linenumbers", u"foreground", -1), 0x123456);
    EXPECT_EQ(ini.ReadInteger(u"colors.linenumbers", u"background", -1), 0xC0C0C0);

    TOpenTypeFeatureEditorSettings loaded;
    loaded.LoadFromSettings(app);
    EXPECT_EQ(loaded.QuickPick(), TQuickPickSetting::qpsCustom);
    EXPECT_EQ(ColorsOf(loaded), ColorsOf(settings));
    EXPECT_EQ(loaded.EditorFont(), settings.EditorFont());
    EXPECT_FALSE(loaded.fUseLineWrapping);
    // Choosing a preset replaces the hand-picked colours.
    loaded.SetQuickPick(TQuickPickSetting::qpsLight);
    EXPECT_EQ(ColorsOf(loaded), kLight);
    TOpenTypeFeatureEditorSettings copy;
    copy.Assign(settings);
    EXPECT_EQ(ColorsOf(copy), ColorsOf(settings));
    EXPECT_EQ(copy.QuickPick(), TQuickPickSetting::qpsCustom);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
