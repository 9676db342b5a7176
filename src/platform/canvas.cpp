#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

TCanvas::~TCanvas() = default;

void TCanvas::SetDash(std::vector<float> aPattern, float aOffset) {
    const bool usable = aPattern.size() % 2 == 0 &&
                        std::all_of(aPattern.begin(), aPattern.end(),
                                    [](float aLength) { return aLength > 0 && std::isfinite(aLength); });
    if (!usable) {
        aPattern.clear();
    }
    fDashPattern = std::move(aPattern);
    fDashOffset = std::isfinite(aOffset) && !fDashPattern.empty() ? aOffset : 0;
}

void TCanvas::SaveState() {
    fSavedStates.push_back({fFillRule, fStrokeCap, fStrokeJoin, fDashPattern, fDashOffset});
}

void TCanvas::RestoreState() {
    if (fSavedStates.empty()) {
        return;
    }
    TState& state = fSavedStates.back();
    fFillRule = state.FillRule;
    fStrokeCap = state.StrokeCap;
    fStrokeJoin = state.StrokeJoin;
    fDashPattern = std::move(state.DashPattern);
    fDashOffset = state.DashOffset;
    fSavedStates.pop_back();
}

void TCanvas::StrokeArc(const TPointF& aCenter, const TPointF& aRadius, float aStartAngle, float aSweepAngle,
                        uint32_t aColor, float aThickness, float aOpacity) {
    TRecordedPathData path;
    AddArcToPath(path, aCenter, aRadius, aStartAngle, aSweepAngle);
    StrokePath(path, aColor, aThickness, aOpacity);
}

void TCanvas::DrawBitmap(const TCanvasBitmap&, const TRectF&, float) {}

void AddArcToPath(TPathData& aPath, const TPointF& aCenter, const TPointF& aRadius, float aStartAngle,
                  float aSweepAngle) {
    if (!std::isfinite(aStartAngle) || !std::isfinite(aSweepAngle)) {
        return;
    }
    const double sweep = std::clamp(static_cast<double>(aSweepAngle), -360.0, 360.0);
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / 90.0 - 1e-9)));
    const double step = sweep / pieces * std::numbers::pi / 180;
    // The control distance of a cubic arc of that angle, along the tangents.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto at = [&](double aAngle, double aTangent) {
        const double c = std::cos(aAngle);
        const double s = std::sin(aAngle);
        return TPointF{static_cast<float>(aCenter.X + aRadius.X * (c - aTangent * s)),
                       static_cast<float>(aCenter.Y + aRadius.Y * (s + aTangent * c))};
    };
    double angle = aStartAngle * std::numbers::pi / 180;
    aPath.MoveTo(at(angle, 0));
    for (int i = 0; i < pieces; ++i) {
        const double next = angle + step;
        aPath.CurveTo(at(angle, k), at(next, -k), at(next, 0));
        angle = next;
    }
}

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
