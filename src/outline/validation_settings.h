#pragma once
// The process-wide inputs of outline validation. The application shell copies them from the user's
// settings at start-up and again when the options dialog closes; the outline model reads them when it
// decides whether an outline is small enough to validate and when it runs the issue checks. Until the
// shell copies them they are zero or false, so nothing is validated before the settings are known.
//
// The values are read on whichever thread validates a glyph while the main thread may copy new ones,
// so the whole record is set and read under a lock, as one value.

#include <cstdint>

namespace qm {

class TAppSettings;

struct TValidationSettings {
    int32_t ValidationMaxNumberOfPoints = 0;
    int32_t ValidationMaxNumberOfContours = 0;
    int32_t ValidationMaxNumberOfCompositeGlyphMembers = 0;
    bool LocalExtremeCoordinatesDetection = false;
    bool DiagonalRedundantOnCurvePointsDetection = false;
    bool DiagonalRedundantOffCurvePointsDetection = false;
    double MaximumRedundantOnCurvePointsDistance = 0;
    double MaximumRedundantOffCurvePointsDistance = 0;

    friend bool operator==(const TValidationSettings&, const TValidationSettings&) = default;
};

// A copy of the current values.
TValidationSettings ValidationSettings();
void SetValidationSettings(const TValidationSettings& aSettings);
// The eight values of the user's settings, as the shell copies them.
TValidationSettings ValidationSettingsFromAppSettings(const TAppSettings& aAppSettings);

} // namespace qm
