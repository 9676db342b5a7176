#include "fontcontainer/glyph_container.h"

namespace qm {

namespace {

bool IsControlCodePoint(int32_t cp) {
    return cp >= 0 && cp < 32;
}

bool IsNulTabOrLineBreak(int32_t cp) {
    return cp == 0 || cp == 9 || cp == 10 || cp == 13;
}

} // namespace

int32_t TGlyphContainer::PreferredCodePoint() {
    fCodepoints.Sort();
    int32_t result = -1;
    for (int32_t cp : fCodepoints) {
        if (cp >= 32 && (cp < 0xE000 || cp > 0xF8FF)) {
            return cp;
        }
        if (IsControlCodePoint(cp) && IsNulTabOrLineBreak(result)) {
            continue;
        }
        result = cp;
    }
    return result;
}

} // namespace qm
