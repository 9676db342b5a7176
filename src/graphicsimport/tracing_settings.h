#pragma once
// The rules of the bitmap-tracing dialog that do not depend on its window: the scale actually used for a
// picture (a 32-bit bitmap of at most 220 MiB), the zoom text and its entry, the stored defaults in the
// application settings and how they reach the tracer, the small-image warning, and the hook that shows
// the dialog (headless: no dialog, nothing chosen).

#include "foundation/settings_enums.h"
#include "rtl/geometry_types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class TAppSettings;
class TBitmapToContours;
class TCanvasBitmap;
struct TFormatSettings;

// What the dialog's controls say, and the stored defaults.
struct TTracingOptions {
    double Resize = 1.0;
    // 0 no filter, positive erode passes, negative dilate passes.
    int32_t Erode = 0;
    int32_t Threshold = 192;
    int32_t SmoothFilter = 0;
    bool PixelTrace = false;
    bool InvertBitmap = false;
    double Multiplier = 4.0;
    TPoint GlyphPosition{0, 0};
    TBitmapPositionOrigin BitmapPositionOrigin = TBitmapPositionOrigin::bpoLeftBottom;
    TBitmapPositionType BitmapPositionType = TBitmapPositionType::bptContours;
};

// The largest scale a w x h picture may be traced at: R(sqrt(230686720 / (4 w h)) * 10) / 10, halves
// to even; the requested factor when it is smaller or the picture is empty.
double UsedZoomFactor(double aActualZoomFactor, int32_t aWidth, int32_t aHeight);
// "Too large; using %d%" with the used factor in percent (rounded), or empty when the factor was not
// limited.
std::u16string ZoomLimitText(double aActualZoomFactor, double aUsedZoomFactor);
// The factor in percent with two decimals (none above 9.99) and "%", in the given number format.
std::u16string ZoomFactorText(double aZoomFactor, const TFormatSettings& aSettings);
// Trims the text, drops one trailing "%" and reads the percentage; between 0 and 400 it sets aZoomFactor
// (percent / 100) and gives true, otherwise false and aZoomFactor stays.
bool ApplyZoomFactorText(std::u16string_view aText, double& aZoomFactor, const TFormatSettings& aSettings);

// The erode/dilate choice of the dialog (0 "No filter", 1 "Dilate", 2 "Erode") with its pass count, and
// the signed setting; the choice and count of a setting.
int32_t ErodeOfChoice(int32_t aChoice, int32_t aPasses);
void ChoiceOfErode(int32_t aErode, int32_t& aChoice, int32_t& aPasses);

TTracingOptions LoadTracingDefaults(const TAppSettings& aSettings);
void StoreTracingDefaults(TAppSettings& aSettings, const TTracingOptions& aOptions);
// The fixed options of a free-draw bitmap: only the multiplier and the position are its own.
TTracingOptions FreeDrawTracingOptions(double aMultiplier, const TPoint& aPosition);
// Copies the options into the tracer (the threshold clamped to 0..255).
void ApplyTracingOptions(TBitmapToContours& aTracer, const TTracingOptions& aOptions);

// The warning after a picture was loaded: not in pixel mode, a non-empty picture narrower or lower than
// 200 pixels, used at no more than 101 %, and the warning enabled.
bool ShouldWarnSmallImage(int32_t aWidth, int32_t aHeight, bool aPixelTrace, double aUsedZoomFactor,
                          bool aWarnImportSmallImage);
inline constexpr std::u16string_view kSmallImageTitle = u"Small image detected";
inline constexpr std::u16string_view kSmallImageText =
    u"Tracing imported bitmaps usually works better with a larger source image, but if you don't have a "
    u"larger source image, try the Resize option to increase the size of the bitmap used for tracing.";
// Files the dialog does not load (".svg", ".ai", ".pdf", ".eps", ".ps", any case), and what it says.
bool IsVectorImageFile(std::u16string_view aFileName);
inline constexpr std::u16string_view kVectorImageRefusal =
    u"You can't load vector based images here. If you want to import a vector based image, do select "
    u"Import from the Tools menu.";

// What the dialog gives back on OK: the options (Resize already the used factor) and the picture.
struct TTracingDialogResult {
    TTracingOptions Options;
    std::function<void(TCanvasBitmap& aBitmap)> CopyPicture;
};
using TShowTracingDialogHook =
    std::function<std::optional<TTracingDialogResult>(const std::u16string& aFile)>;
// Shows the tracing dialog for the file; none when cancelled. Headless: none.
std::optional<TTracingDialogResult> ShowTracingDialog(const std::u16string& aFile);
void SetShowTracingDialogHook(TShowTracingDialogHook aHook);

} // namespace qm
