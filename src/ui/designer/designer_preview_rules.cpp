/*
 * Turns the preview pane's inputs into numbers and item lists, and keeps no state between calls.
 * Size and resolution give the margins and the scale, the scale gives the line height, and that
 * gives the visible lines on which the scroll bar and the wheel steps depend. Feature choices and
 * check marks are written into the caller's tag list, while the layout mode travels separately as
 * a returned flag. Scripts, languages and features are handed out as borrowed pointers, and a
 * selection is resolved again from the box's index and text.
 */
#include "ui/designer/designer_preview_rules.h"

#include "fontdata/records/font_data_types.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "rtl/strings.h"
#include "ui/dialogs/dialog_scaling.h"

#include <algorithm>

namespace qm {

int32_t PreviewSizeOfBox(double aValue) {
    return std::clamp(RoundToInt(aValue), kPreviewMinSize, kPreviewMaxSize);
}

TPreviewMargins PreviewMargins(int32_t aSize, int32_t aPPI) {
    TPreviewMargins margins{ScaleFrom96DPI(4, aPPI), ScaleFrom96DPI(3, aPPI)};
    // The growth is added after the base margins were scaled and is not scaled itself. Size 32
    // gives round(2.67) = 3, so at 96 DPI the margins are 7 and 6.
    if (aSize > 12) {
        const int32_t growth = RoundToInt(aSize / 12.0);
        margins.Left += growth;
        margins.Top += growth;
    }
    return margins;
}

TRect PreviewDrawingRect(int32_t aWidth, int32_t aHeight, const TPreviewMargins& aMargins) {
    return TRect{aMargins.Left, 0, aWidth - aMargins.Left, aHeight - aMargins.Top};
}

double PreviewScale(int32_t aSize, int32_t aUnitsPerEm, int32_t aPPI) {
    // A scale of 0 makes the line height 0 as well, for which PreviewVisibleLines answers 1
    // instead of dividing by it. With 1000 units, size 32 at 96 DPI gives 3072 / 72000, about
    // 0.0427 pixels per unit.
    if (aUnitsPerEm <= 0) {
        return 0;
    }
    return ScaleFrom96DPIFloat(aSize * 96.0 / (aUnitsPerEm * 72.0), aPPI);
}

int32_t PreviewLineHeight(int32_t aSafeLineHeight, double aScale) {
    return RoundToInt(aSafeLineHeight * aScale);
}

int32_t PreviewVisibleLines(int32_t aHeight, int32_t aTopMargin, int32_t aLineHeight) {
    if (aLineHeight < 1) {
        return 1;
    }
    // Integer division drops a partly visible last line: height 300, top margin 6 and line height
    // 51 give 288 / 51 = 5.
    return (aHeight - 2 * aTopMargin) / aLineHeight;
}

int32_t TPreviewScrollBar::Clamp(int32_t aPosition) const {
    // std::clamp requires that the lower limit is not above the upper one; LastPosition() keeps to
    // this by never going below Min.
    return std::clamp(aPosition, Min, LastPosition());
}

TPreviewScrollBar PreviewScrollBar(int32_t aHeight, int32_t aLines, int32_t aVisibleLines,
                                   int32_t aLineHeight) {
    TPreviewScrollBar bar;
    if (aLines > aVisibleLines) {
        bar.Scrolls = true;
        bar.Min = 0;
        // Positions are pixels, not lines. Height 300 with 8 lines, 5 of them visible, at line
        // height 51 gives Max 452, so LastPosition() is 452 - 300 + 1 = 153, exactly the three
        // hidden lines.
        bar.Max = aHeight + (aLines - aVisibleLines) * aLineHeight - 1;
        bar.Page = aHeight;
        bar.SmallChange = aLineHeight;
        bar.LargeChange = aHeight;
    }
    return bar;
}

int32_t PreviewWheelPosition(const TPreviewScrollBar& aBar, int32_t aPosition, int32_t aTurns) {
    // The product is formed in 64 bits and limited before it is narrowed, so a large turn count
    // cannot wrap around. With a page step of 300 one turn is 100 pixels: from 120, one turn up
    // gives 20, one turn down gives 220, which a last position of 153 cuts to 153.
    const int64_t moved =
        static_cast<int64_t>(aPosition) - static_cast<int64_t>(aTurns) * (aBar.LargeChange / 3);
    return aBar.Clamp(static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX)));
}

bool ApplyPreviewFeatureChoice(TPreviewFeatureChoice aChoice, TOpenTypeFeatureTagRecList& aFeatureTags) {
    switch (aChoice) {
    case TPreviewFeatureChoice::pfcCustom:
        break;
    case TPreviewFeatureChoice::pfcDefault:
        // Each choice but Custom clears the list first, so that it replaces the earlier tags
        // instead of adding to them.
        aFeatureTags.Clear();
        aFeatureTags.AddDefaultFeatures();
        break;
    case TPreviewFeatureChoice::pfcKerning:
        aFeatureTags.Clear();
        aFeatureTags.AddKernFeature();
        break;
    case TPreviewFeatureChoice::pfcNone:
        aFeatureTags.Clear();
        break;
    case TPreviewFeatureChoice::pfcAllKnown:
        aFeatureTags.Clear();
        aFeatureTags.AddAllKnownFeatures();
        break;
    }
    return aChoice == TPreviewFeatureChoice::pfcDefault;
}

std::vector<TPreviewFeatureItem> PreviewFeatureItems(const TOpenTypeFeatureSet* aFeatureSet,
                                                     const TOpenTypeFeatureTagRecList& aFeatureTags,
                                                     bool aLayoutMode) {
    std::vector<TPreviewFeatureItem> items;
    items.push_back({std::u16string(kPreviewShaperItem), nullptr, aLayoutMode});
    if (aFeatureSet != nullptr && aFeatureSet->Features() != nullptr) {
        const TOpenTypeFeatureList& features = *aFeatureSet->Features();
        for (int32_t i = 0; i < features.Count(); ++i) {
            TOpenTypeFeature* feature = features.Items(i);
            std::u16string text = feature->Tag().ToWideString();
            // Several features can carry the same tag. The first one stands for them all, which is
            // enough because PreviewFeaturesFromItems reads nothing but its tag.
            const bool listed =
                std::any_of(items.begin(), items.end(),
                            [&](const TPreviewFeatureItem& aItem) { return aItem.Text == text; });
            if (!listed) {
                items.push_back({std::move(text), feature, aFeatureTags.IndexOf(feature->Tag()) >= 0});
            }
        }
    }
    // Sorting can move the "_shaper" item away from the front, so later code has to find it by its
    // null feature and its text, not by index 0.
    std::stable_sort(items.begin(), items.end(),
                     [](const TPreviewFeatureItem& a, const TPreviewFeatureItem& b) {
                         return AnsiCompareText(a.Text, b.Text) < 0;
                     });
    return items;
}

int32_t PreviewFeatureColumns(int32_t aWidth, int32_t aPPI) {
    const int32_t column = ScaleFrom96DPI(kPreviewFeatureColumnWidth, aPPI);
    // Guards the division against a column scaled down to 0. At 96 DPI a width of 250 gives 3
    // columns, and 50 gives 1 instead of 0.
    return column > 0 ? std::max(1, aWidth / column) : 1;
}

bool PreviewFeaturesFromItems(const std::vector<TPreviewFeatureItem>& aItems,
                              TOpenTypeFeatureTagRecList& aFeatureTags) {
    // The list is rebuilt from the items alone, so a tag that was set before but has no item is
    // dropped here.
    aFeatureTags.Clear();
    bool layoutMode = false;
    for (const TPreviewFeatureItem& item : aItems) {
        if (!item.Checked) {
            continue;
        }
        if (item.Feature != nullptr) {
            aFeatureTags.Add(item.Feature->Tag());
        } else if (item.Text == kPreviewShaperItem) {
            layoutMode = true;
        }
    }
    return layoutMode;
}

std::vector<TPreviewScriptItem> PreviewScriptItems(const TOpenTypeFeatureSet* aFeatureSet) {
    std::vector<TPreviewScriptItem> items;
    items.push_back({std::u16string(kPreviewAutoItem), nullptr});
    if (aFeatureSet != nullptr && aFeatureSet->Scripts() != nullptr) {
        const TOpenTypeFeatureScriptList& scripts = *aFeatureSet->Scripts();
        for (int32_t i = 0; i < scripts.Count(); ++i) {
            items.push_back({scripts.Items(i)->DisplayName(), scripts.Items(i)});
        }
    }
    return items;
}

namespace {

TOpenTypeFeatureScript* PreviewScriptOf(const TOpenTypeFeatureSet* aFeatureSet, int32_t aScriptIndex,
                                        std::u16string_view aScriptText) {
    // The index merely separates a real script from "Auto" (0) and no selection (negative); the
    // script itself is found by its text.
    if (aScriptIndex <= 0 || aFeatureSet == nullptr || aFeatureSet->Scripts() == nullptr) {
        return nullptr;
    }
    return aFeatureSet->Scripts()->FindByDisplayName(aScriptText);
}

} // namespace

std::vector<TPreviewLanguageItem> PreviewLanguageItems(const TOpenTypeFeatureSet* aFeatureSet,
                                                       int32_t aScriptIndex,
                                                       std::u16string_view aScriptText) {
    std::vector<TPreviewLanguageItem> items;
    if (aScriptIndex == 0) {
        items.push_back({std::u16string(kPreviewAutoItem), nullptr});
        return items;
    }
    TOpenTypeFeatureScript* script = PreviewScriptOf(aFeatureSet, aScriptIndex, aScriptText);
    // Also reached with a negative script index. The list then stays empty, for which
    // PreviewItemIndex answers -1.
    if (script == nullptr) {
        return items;
    }
    if (script->DefaultLanguage() != nullptr) {
        items.push_back({script->DefaultLanguage()->DisplayName(), script->DefaultLanguage()});
    }
    const TOpenTypeFeatureLanguageList& languages = *script->Languages();
    for (int32_t i = 0; i < languages.Count(); ++i) {
        items.push_back({languages.Items(i)->DisplayName(), languages.Items(i)});
    }
    return items;
}

TScriptLanguageInfo GetSelectedScriptLanguage(const TOpenTypeFeatureSet* aFeatureSet, int32_t aScriptIndex,
                                              std::u16string_view aScriptText, int32_t aLanguageIndex,
                                              std::u16string_view aLanguageText) {
    TScriptLanguageInfo info;
    info.Script = PreviewScriptOf(aFeatureSet, aScriptIndex, aScriptText);
    if (info.Script == nullptr || aLanguageIndex < 0) {
        return info;
    }
    TOpenTypeFeatureLanguage* defaultLanguage = info.Script->DefaultLanguage();
    // The default language system is tried first, matching its place in the language box, so it
    // wins if a listed language has the same display name.
    if (defaultLanguage != nullptr && defaultLanguage->DisplayName() == aLanguageText) {
        info.Language = defaultLanguage;
    } else {
        info.Language = info.Script->Languages()->FindByDisplayName(aLanguageText);
    }
    return info;
}

} // namespace qm
