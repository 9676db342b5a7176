#pragma once
// The std::function types of the view events: progress, file name, status bar, zoom, preview text,
// glyph stepping, font changes, dropped files and layer steps.

#include "fontdata/kinds/layer_kinds.h"
#include "fontdata/kinds/model_changes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

class TObjectEx;
class TStringList;

// Callbacks by which views report to their owners; the first parameter is the sender.
using TOnExtendedProgress = std::function<void(TObjectEx* aSender, const std::u16string& aActivity,
                                               int32_t aPercentage, bool aForced)>;
using TUpdateFileName = std::function<void(TObjectEx* Sender, const std::u16string& FileName)>;
using TUpdateStatusBar =
    std::function<void(TObjectEx* Sender, const std::u16string& Hint1, const std::u16string& HintGlyphInfo,
                       const std::u16string& Hint2)>;
using TUpdateZoomFactor = std::function<void(TObjectEx* Sender, double ActualZoomFactor)>;
using TSetPreviewText = std::function<void(TObjectEx* Sender, const std::u16string& aPreviewText, bool aAdd)>;
using TUpdateAllOverviewForms = std::function<void()>;
// The callee sets aNewIndex.
using TGetPrevNextGlyph = std::function<void(TObjectEx* Sender, int32_t aIndex, int32_t& aNewIndex)>;
using TFontChanged = std::function<void(TObjectEx* Sender, const TModelChanges& aModelChanges)>;
using TDragFontFiles = std::function<void(TObjectEx* aSender, const TStringList& aFiles)>;
using TLayerChangeEvent = std::function<void(TObjectEx* Sender, TLayerChange aLayerChange)>;

} // namespace qm
