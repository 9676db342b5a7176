#include "fontcontainer/glyph_container.h"

#include "outline/glyph_layers.h"
#include "rtl/strings.h"

namespace qm {

namespace {

bool IsControlCodePoint(int32_t cp) {
    return cp >= 0 && cp < 32;
}

bool IsNulTabOrLineBreak(int32_t cp) {
    return cp == 0 || cp == 9 || cp == 10 || cp == 13;
}

} // namespace

TGlyphContainer::TGlyphContainer() : TGlyphContainer(nullptr, true) {}

TGlyphContainer::TGlyphContainer(std::u16string name) : TGlyphContainer(nullptr, true) {
    fName = std::move(name);
}

TGlyphContainer::TGlyphContainer(TFontContainer* aFontContainerList, bool aTemp)
    : fLayers(std::make_unique<TGlyphLayers>(this)), fFontContainer(aFontContainerList) {
    if (!aTemp) {
        DoStateChange({TGlyphContainerState::gsNew}, {});
    }
}

// The layers go first: their outlines may still ask the glyph for its font while they are freed.
TGlyphContainer::~TGlyphContainer() {
    fLayers.reset();
}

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

int32_t TGlyphContainer::FirstCodePoint() const {
    int32_t result = -1;
    for (int32_t cp : fCodepoints) {
        if (result < 0 || cp < result) {
            result = cp;
        }
    }
    return result;
}

void TGlyphContainer::InitOTTypeCalc(bool aRecalcOTType) {
    (void)aRecalcOTType;
    fLigaCompCountCalc = 0;
}

void TGlyphContainer::DoStateChange(TGlyphContainerStates aEnter, TGlyphContainerStates aLeave) {
    fStates = (fStates + aEnter) - aLeave;
}

void TGlyphContainer::DoFlagChange(TGlyphContainerFlags aEnter, TGlyphContainerFlags aLeave) {
    fFlags = (fFlags + aEnter) - aLeave;
}

void TGlyphContainer::SetExpressionLSB(const std::u16string& aValue) {
    fExpressionLSB = Trim(aValue);
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::SetExpressionRSB(const std::u16string& aValue) {
    fExpressionRSB = Trim(aValue);
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::SetExpressionAW(const std::u16string& aValue) {
    fExpressionAW = Trim(aValue);
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::SetExpressionTSB(const std::u16string& aValue) {
    fExpressionTSB = Trim(aValue);
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::SetExpressionBSB(const std::u16string& aValue) {
    fExpressionBSB = Trim(aValue);
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::SetExpressionAH(const std::u16string& aValue) {
    fExpressionAH = Trim(aValue);
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::ClearExpressions() {
    SetExpressionLSB(u"");
    SetExpressionRSB(u"");
    SetExpressionAW(u"");
    SetExpressionTSB(u"");
    SetExpressionBSB(u"");
    SetExpressionAH(u"");
}

TOutlineBase* TGlyphContainer::MainOutline() const {
    return fLayers->MainOutline();
}

bool TGlyphContainer::UsesGlyph(int32_t aGlyphIndex) const {
    return aGlyphIndex == fGlyphIndex || fLayers->UsesGlyph(aGlyphIndex);
}

} // namespace qm
