#include "platform/canvas.h"

namespace qm {

TCanvas::~TCanvas() = default;

bool TCanvas::DrawSVGDocument(std::span<const uint8_t>, const TPointF&, double) {
    return false;
}

} // namespace qm
