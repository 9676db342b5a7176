/*
 * Keeps one settings record for the whole process and hands it over only as a complete copy under
 * the store's mutex. ValidationSettingsFromAppSettings does not touch that store: its result takes
 * effect only when passed to SetValidationSettings.
 */
#include "outline/validation_settings.h"

#include "foundation/application_settings.h"

#include <mutex>

namespace qm {

namespace {

struct TValidationSettingsStore {
    std::mutex Lock;
    TValidationSettings Values;
};

TValidationSettingsStore& ValidationSettingsStore() {
    // Constructed on the first call, which the language makes thread-safe, so it is ready even for
    // callers that run during static initialisation.
    static TValidationSettingsStore store;
    return store;
}

} // namespace

TValidationSettings ValidationSettings() {
    auto& store = ValidationSettingsStore();
    std::lock_guard<std::mutex> lock(store.Lock);
    // The copy is made before the lock is released, so a reader cannot see half of an update.
    return store.Values;
}

void SetValidationSettings(const TValidationSettings& aSettings) {
    auto& store = ValidationSettingsStore();
    std::lock_guard<std::mutex> lock(store.Lock);
    store.Values = aSettings;
}

TValidationSettings ValidationSettingsFromAppSettings(const TAppSettings& aAppSettings) {
    // Copied field by field: a field added to the record but not here would keep its default
    // value.
    TValidationSettings result;
    result.ValidationMaxNumberOfPoints = aAppSettings.ValidationMaxNumberOfPoints;
    result.ValidationMaxNumberOfContours = aAppSettings.ValidationMaxNumberOfContours;
    result.ValidationMaxNumberOfCompositeGlyphMembers =
        aAppSettings.ValidationMaxNumberOfCompositeGlyphMembers;
    result.LocalExtremeCoordinatesDetection = aAppSettings.LocalExtremeCoordinatesDetection;
    result.DiagonalRedundantOnCurvePointsDetection = aAppSettings.DiagonalRedundantOnCurvePointsDetection;
    result.DiagonalRedundantOffCurvePointsDetection = aAppSettings.DiagonalRedundantOffCurvePointsDetection;
    result.MaximumRedundantOnCurvePointsDistance = aAppSettings.MaximumRedundantOnCurvePointsDistance;
    result.MaximumRedundantOffCurvePointsDistance = aAppSettings.MaximumRedundantOffCurvePointsDistance;
    return result;
}

} // namespace qm
