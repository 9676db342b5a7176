#pragma once
// The designer's preview pane without a toolkit: the size, margins, drawing area and scale of the
// picture, its line height and scroll bar, the wheel, the feature choice and the feature check list with
// its columns, the script and language boxes' items and what they select.

#include "layout/model/feature_scripts.h"
#include "rtl/geometry_types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TOpenTypeFeature;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureTagRecList;

// The size box (points) and the alternate number box.
inline constexpr int32_t kPreviewMinSize = 4;
inline constexpr int32_t kPreviewMaxSize = 2000;
inline constexpr int32_t kPreviewDefaultSize = 32;
inline constexpr int32_t kPreviewMinAlternate = 1;
inline constexpr int32_t kPreviewMaxAlternate = 512;
// A column of the feature check list at 96 DPI.
inline constexpr int32_t kPreviewFeatureColumnWidth = 70;
// The check list's item of the shaping engine's own features.
inline constexpr std::u16string_view kPreviewShaperItem = u"_shaper";
// The first item of the script and language boxes.
inline constexpr std::u16string_view kPreviewAutoItem = u"Auto";
// The preparation time-out of the preview runs.
inline constexpr int32_t kPreviewPrepareTimeout = 5000;

// The size box's value rounded (ties to even) and kept within 4 .. 2000.
int32_t PreviewSizeOfBox(double aValue);

struct TPreviewMargins {
    int32_t Left = 0;
    int32_t Top = 0;
};
// Left 4 and top 3 scaled from 96 DPI; above 12 points each grows by round(size / 12).
TPreviewMargins PreviewMargins(int32_t aSize, int32_t aPPI);
// The client area with the left margin added on the left and taken off on the right, the top margin
// taken off at the bottom.
TRect PreviewDrawingRect(int32_t aWidth, int32_t aHeight, const TPreviewMargins& aMargins);
// Pixels per font unit: size × 96 / (units per em × 72), scaled from 96 DPI to aPPI; 0 without units.
double PreviewScale(int32_t aSize, int32_t aUnitsPerEm, int32_t aPPI);
// round(safe line height × scale).
int32_t PreviewLineHeight(int32_t aSafeLineHeight, double aScale);
// 1 below a line height of 1, else (height − 2 × top margin) / line height.
int32_t PreviewVisibleLines(int32_t aHeight, int32_t aTopMargin, int32_t aLineHeight);

// The scroll bar as the pane sets it: Min, Max and Page as a bar whose thumb covers Page of
// Max − Min + 1 positions, so that the last position is Max − Page + 1.
struct TPreviewScrollBar {
    bool Scrolls = false;
    int32_t Min = 0;
    int32_t Max = 1;
    int32_t Page = 1;
    int32_t SmallChange = 1;
    int32_t LargeChange = 1;

    int32_t LastPosition() const { return Max - Page + 1 > Min ? Max - Page + 1 : Min; }
    int32_t Clamp(int32_t aPosition) const;
    bool operator==(const TPreviewScrollBar&) const = default;
};
// With more lines than are visible: 0, height + (lines − visible) × line height − 1, page, line and
// page steps; otherwise 0, 1, 1, 1, 1.
TPreviewScrollBar PreviewScrollBar(int32_t aHeight, int32_t aLines, int32_t aVisibleLines,
                                   int32_t aLineHeight);
// Wheel turns (positive: away from the user) move the position up by a third of the page step each,
// kept within the bar's range.
int32_t PreviewWheelPosition(const TPreviewScrollBar& aBar, int32_t aPosition, int32_t aTurns);

// The items of the feature choice, in order: "Custom", "Default", "Kerning", "None", "All Known".
enum class TPreviewFeatureChoice : uint8_t { pfcCustom, pfcDefault, pfcKerning, pfcNone, pfcAllKnown };
// The preview features after a choice (Custom leaves them); the layout mode is returned: true exactly
// for Default.
bool ApplyPreviewFeatureChoice(TPreviewFeatureChoice aChoice, TOpenTypeFeatureTagRecList& aFeatureTags);

struct TPreviewFeatureItem {
    std::u16string Text;
    // Nil for "_shaper".
    TOpenTypeFeature* Feature = nullptr;
    bool Checked = false;
};
// "_shaper" (checked in the shaping engine's layout mode), then each feature's tag text once, checked
// when its tag is a preview feature; sorted as the list keeps its items (AnsiCompareText, equal texts in
// the order added).
std::vector<TPreviewFeatureItem> PreviewFeatureItems(const TOpenTypeFeatureSet* aFeatureSet,
                                                     const TOpenTypeFeatureTagRecList& aFeatureTags,
                                                     bool aLayoutMode);
// The list's width over 70 scaled from 96 DPI, at least 1.
int32_t PreviewFeatureColumns(int32_t aWidth, int32_t aPPI);
// After a check changed: the preview features become the checked features' tags in list order; the
// layout mode (returned) is whether "_shaper" is checked.
bool PreviewFeaturesFromItems(const std::vector<TPreviewFeatureItem>& aItems,
                              TOpenTypeFeatureTagRecList& aFeatureTags);

// The script box: "Auto", then each script's display name with the script.
struct TPreviewScriptItem {
    std::u16string Text;
    TOpenTypeFeatureScript* Script = nullptr;
};
std::vector<TPreviewScriptItem> PreviewScriptItems(const TOpenTypeFeatureSet* aFeatureSet);
// The language box for the script of the display name (index 0 of the script box: only "Auto"): the
// default language system first, then the languages, by display name.
struct TPreviewLanguageItem {
    std::u16string Text;
    TOpenTypeFeatureLanguage* Language = nullptr;
};
std::vector<TPreviewLanguageItem> PreviewLanguageItems(const TOpenTypeFeatureSet* aFeatureSet,
                                                       int32_t aScriptIndex, std::u16string_view aScriptText);
// The index of aWanted among the items' texts, else 0 (also for an empty list: -1).
template <class TItem>
int32_t PreviewItemIndex(const std::vector<TItem>& aItems, std::u16string_view aWanted) {
    for (size_t i = 0; i < aItems.size(); ++i) {
        if (aItems[i].Text == aWanted) {
            return static_cast<int32_t>(i);
        }
    }
    return aItems.empty() ? -1 : 0;
}
// Nothing for the script box at index 0 or none; else the script of the display name and, when the
// language box has a selection, its default language system when that one's display name is the text,
// else the language of that display name.
TScriptLanguageInfo GetSelectedScriptLanguage(const TOpenTypeFeatureSet* aFeatureSet, int32_t aScriptIndex,
                                              std::u16string_view aScriptText, int32_t aLanguageIndex,
                                              std::u16string_view aLanguageText);

} // namespace qm
