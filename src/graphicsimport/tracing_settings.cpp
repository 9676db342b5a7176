/*
 * Computes the limits, texts and checks behind the tracing dialog and carries its options between
 * the application settings, TTracingOptions and the tracer. ApplyTracingOptions does not limit the
 * scale itself, so Resize must already hold the result of UsedZoomFactor when it is called. The
 * only state kept here is the dialog hook, one function for the whole process, guarded by its own
 * mutex.
 */
#include "graphicsimport/tracing_settings.h"

#include "foundation/application_settings.h"
#include "graphicsimport/bitmap_tracer.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace qm {

namespace {

// Halves to even (the default rounding mode).
double RoundEven(double aValue) {
    // Follows the current floating-point rounding mode, so halves go to even only while that is
    // the default: 2.5 gives 2.
    return std::nearbyint(aValue);
}

std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

TShowTracingDialogHook& DialogHook() {
    static TShowTracingDialogHook hook;
    return hook;
}

} // namespace

double UsedZoomFactor(double aActualZoomFactor, int32_t aWidth, int32_t aHeight) {
    if (aWidth <= 0 || aHeight <= 0) {
        return aActualZoomFactor;
    }
    // Multiplied in double because 4 * w * h can exceed int32_t. For 4000 x 3000 it is 48000000,
    // the root below is about 2.19 and the limit becomes 2.2, so a requested 4.0 is cut to 2.2
    // while 1.5 stays.
    const double pixels = 4.0 * static_cast<double>(aWidth) * static_cast<double>(aHeight);
    const double limit = RoundEven(std::sqrt(230686720.0 / pixels) * 10.0) / 10.0;
    return std::min(aActualZoomFactor, limit);
}

std::u16string ZoomLimitText(double aActualZoomFactor, double aUsedZoomFactor) {
    // The negated less-than also gives the empty text when either factor is NaN.
    if (!(aUsedZoomFactor < aActualZoomFactor)) {
        return {};
    }
    return Format(u"Too large; using %d", {static_cast<int32_t>(RoundEven(aUsedZoomFactor * 100.0))}) + u"%";
}

std::u16string ZoomFactorText(double aZoomFactor, const TFormatSettings& aSettings) {
    const int decimals = aZoomFactor > 9.99 ? 0 : 2;
    return FloatToStrF(aZoomFactor * 100.0, TFloatFormat::ffFixed, 15, decimals, aSettings) + u"%";
}

bool ApplyZoomFactorText(std::u16string_view aText, double& aZoomFactor, const TFormatSettings& aSettings) {
    std::u16string text = Trim(aText);
    if (!text.empty() && text.back() == u'%') {
        text.pop_back();
    }
    double value = -1;
    // NaN must be caught here, since both comparisons of the range check are false for it. Bad
    // input falls back to -1, which that check rejects.
    if (!TryStrToFloat(text, value, aSettings) || !std::isfinite(value)) {
        value = -1;
    }
    if (value < 0 || value > 400) {
        return false;
    }
    aZoomFactor = value / 100.0;
    return true;
}

int32_t ErodeOfChoice(int32_t aChoice, int32_t aPasses) {
    switch (aChoice) {
    case 1:
        return -aPasses;
    case 2:
        return aPasses;
    default:
        return 0;
    }
}

// Reverses ErodeOfChoice: -3 gives choice 1 with 3 passes. A choice with 0 passes was stored as 0
// and comes back as choice 0.
void ChoiceOfErode(int32_t aErode, int32_t& aChoice, int32_t& aPasses) {
    if (aErode == 0) {
        aChoice = 0;
        aPasses = 0;
    } else if (aErode < 0) {
        aChoice = 1;
        // The most negative value has no positive counterpart; it stands for as many passes as fit.
        aPasses = aErode == INT32_MIN ? INT32_MAX : -aErode;
    } else {
        aChoice = 2;
        aPasses = aErode;
    }
}

TTracingOptions LoadTracingDefaults(const TAppSettings& aSettings) {
    TTracingOptions options;
    options.Resize = aSettings.ImportImageResize;
    options.Erode = aSettings.ImportImageErode;
    options.Threshold = aSettings.ImportImageThreshold;
    options.SmoothFilter = aSettings.ImportImageSmoothFilter;
    // Only mode 1 means pixel tracing. StoreTracingDefaults writes 0 or 1, so another mode value
    // becomes 0 after a load and store.
    options.PixelTrace = aSettings.ImportImageImportMode == 1;
    options.InvertBitmap = aSettings.ImportImageInvertBitmap;
    options.Multiplier = aSettings.ImportImageMultiplier;
    options.GlyphPosition = TPoint{aSettings.ImportImageGlyphPositionX, aSettings.ImportImageGlyphPositionY};
    options.BitmapPositionOrigin = aSettings.ImportImageBitmapPositionOrigin;
    options.BitmapPositionType = aSettings.ImportImageBitmapPositionType;
    return options;
}

// Mirrors LoadTracingDefaults field by field; a new option has to be added to both, or it is lost
// between sessions of the dialog.
void StoreTracingDefaults(TAppSettings& aSettings, const TTracingOptions& aOptions) {
    aSettings.ImportImageResize = aOptions.Resize;
    aSettings.ImportImageErode = aOptions.Erode;
    aSettings.ImportImageThreshold = aOptions.Threshold;
    aSettings.ImportImageSmoothFilter = aOptions.SmoothFilter;
    aSettings.ImportImageImportMode = aOptions.PixelTrace ? 1 : 0;
    aSettings.ImportImageInvertBitmap = aOptions.InvertBitmap;
    aSettings.ImportImageMultiplier = aOptions.Multiplier;
    aSettings.ImportImageGlyphPositionX = aOptions.GlyphPosition.X;
    aSettings.ImportImageGlyphPositionY = aOptions.GlyphPosition.Y;
    aSettings.ImportImageBitmapPositionOrigin = aOptions.BitmapPositionOrigin;
    aSettings.ImportImageBitmapPositionType = aOptions.BitmapPositionType;
}

TTracingOptions FreeDrawTracingOptions(double aMultiplier, const TPoint& aPosition) {
    TTracingOptions options;
    options.Multiplier = aMultiplier;
    options.GlyphPosition = aPosition;
    options.BitmapPositionType = TBitmapPositionType::bptImage;
    return options;
}

void ApplyTracingOptions(TBitmapToContours& aTracer, const TTracingOptions& aOptions) {
    aTracer.SetResize(aOptions.Resize);
    aTracer.SetErode(aOptions.Erode);
    // Clamped before the cast, which would otherwise wrap: 300 would become 44 instead of 255.
    aTracer.SetThreshold(static_cast<uint8_t>(std::clamp(aOptions.Threshold, 0, 255)));
    aTracer.SetSmoothFilter(aOptions.SmoothFilter);
    aTracer.SetPixelTrace(aOptions.PixelTrace);
    aTracer.SetInvertBitmap(aOptions.InvertBitmap);
    aTracer.SetMultiplier(aOptions.Multiplier);
    aTracer.SetGlyphPosition(aOptions.GlyphPosition);
    aTracer.SetBitmapPositionOrigin(aOptions.BitmapPositionOrigin);
    aTracer.SetBitmapPositionType(aOptions.BitmapPositionType);
}

bool ShouldWarnSmallImage(int32_t aWidth, int32_t aHeight, bool aPixelTrace, double aUsedZoomFactor,
                          bool aWarnImportSmallImage) {
    return !aPixelTrace && aWidth > 0 && aHeight > 0 && (aWidth < 200 || aHeight < 200) &&
           aUsedZoomFactor <= 1.01 && aWarnImportSmallImage;
}

bool IsVectorImageFile(std::u16string_view aFileName) {
    const size_t dot = aFileName.rfind(u'.');
    const size_t slash = aFileName.find_last_of(u"/\\");
    // A dot before the last separator belongs to a folder, so "art.svg/photo" has no extension.
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) {
        return false;
    }
    const std::u16string ext = LowerCase(aFileName.substr(dot));
    return ext == u".svg" || ext == u".ai" || ext == u".pdf" || ext == u".eps" || ext == u".ps";
}

std::optional<TTracingDialogResult> ShowTracingDialog(const std::u16string& aFile) {
    TShowTracingDialogHook hook;
    {
        // The hook is copied under the lock and called after its release, so an open dialog does
        // not block SetShowTracingDialogHook, and a hook that calls that function does not
        // deadlock on the non-recursive mutex.
        const std::lock_guard<std::mutex> guard(HookMutex());
        hook = DialogHook();
    }
    if (!hook) {
        return std::nullopt;
    }
    return hook(aFile);
}

void SetShowTracingDialogHook(TShowTracingDialogHook aHook) {
    const std::lock_guard<std::mutex> guard(HookMutex());
    DialogHook() = std::move(aHook);
}

} // namespace qm
