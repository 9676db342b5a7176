// The designer's drawing settings: what they read from the application settings.

#include "ui/designer/designer_settings.h"

#include "foundation/application_settings.h"

#include <gtest/gtest.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Loads drawing settings from an application settings object twice into one designer object, first
// with the defaults and then with every value changed, so the second pass also shows that a
// repeated load replaces what the first one left.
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

    // Each colour gets its own four bytes and each switch the opposite of its default. A field
    // filled from the wrong setting, or a channel out of place, therefore fails: the background
    // must come back as 0x01020304, alpha byte included.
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

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
