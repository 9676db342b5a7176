/*
 * Takes over the eight drawing settings field by field, under the kerning names the application
 * settings use; later changes there stay unseen until Load runs again, which overwrites all eight.
 */
#include "ui/designer/designer_settings.h"

#include "foundation/application_settings.h"

namespace qm {

void TDesignerSettings::Load(const TAppSettings& aSettings) {
    fBackground = aSettings.KerningColorBackground;
    fBaseLineColor = aSettings.KerningColorBaseLine;
    fBaseLineEnabled = aSettings.KerningShowBaseLine;
    fBearingsEnabled = aSettings.KerningShowBearingLines;
    fGridColor = aSettings.KerningColorGridLines;
    fGridEnabled = aSettings.KerningShowGridLines;
    fAnchorCloudColor = aSettings.KerningColorAnchorCloud;
    fAnchorCloudEnabled = aSettings.KerningShowAnchorCloud;
}

} // namespace qm
