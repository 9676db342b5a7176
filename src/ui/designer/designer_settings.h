#pragma once
// TDesignerSettings: the designer window's copy of the colours and switches its visual editing area
// draws with, loaded from the application settings when the window initialises and again after the
// settings dialog closed with OK. Colours are the settings' ARGB values.

#include "foundation/base_object.h"
#include "foundation/colors.h"

namespace qm {

class TAppSettings;

class TDesignerSettings : public TObjectEx {
    QM_CLASS(TDesignerSettings, TObjectEx)
public:
    TDesignerSettings() = default;

    // Copies the eight settings below from aSettings.
    void Load(const TAppSettings& aSettings);

    TAlphaColor fBackground = 0xFFFFFFFF;
    TAlphaColor fBaseLineColor = 0xFFFF0000;
    bool fBaseLineEnabled = true;
    bool fBearingsEnabled = true;
    TAlphaColor fGridColor = 0xFFC0C0C0;
    bool fGridEnabled = false;
    TAlphaColor fAnchorCloudColor = 0xFF80B0F0;
    bool fAnchorCloudEnabled = false;
};

} // namespace qm
