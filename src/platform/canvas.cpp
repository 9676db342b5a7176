#include "platform/canvas.h"

#include <algorithm>

namespace qm {

TCanvas::~TCanvas() = default;

bool TCanvas::DrawSVGDocument(std::span<const uint8_t>, const TPointF&, double) {
    return false;
}

void TCanvas::FillText(const TRectF&, std::u16string_view, const TTextSettings&, float) {}

TPointF TCanvas::MeasureText(std::u16string_view aText, const TTextSettings& aSettings) {
    size_t lines = 1;
    size_t longest = 0;
    size_t current = 0;
    for (const char16_t c : aText) {
        if (c == u'\n') {
            ++lines;
            current = 0;
            continue;
        }
        if (c != u'\r') {
            longest = std::max(longest, ++current);
        }
    }
    return {static_cast<float>(longest) * 0.6f * aSettings.FontSize,
            static_cast<float>(lines) * 1.2f * aSettings.FontSize};
}

} // namespace qm
