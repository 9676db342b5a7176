/*
 * Lets the glyph controller run in a test without a real window. MakeSmallGlyphFont draws outlines
 * whose extents can be worked out by hand, and TFakeGlyphWindow implements both action interfaces
 * the controller calls. Control goes round in a circle: the controller asks for an action, the
 * window counts it or passes it to the view transform, and a refresh or an accepted zoom comes
 * back to the controller as UpdateActiveLayer. The counters run on from construction, so a test
 * notes a value first and compares later. The font manager has to outlive the window, which hands
 * its address to the helper and the controller.
 */
#pragma once
// A small font for the glyph editor's tests (glyphs g0 … g11, one triangle each, g3 a composite of g2,
// g4 two triangles) and a glyph window of 800 × 600 pixels made of the view transform: it owns the
// window's selection helper and edit controller as the real window does, counts what the controller
// asked of it and refreshes the controller's layer on RefreshGlyph.

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/test_contours.h"
#include "ui/glyphedit/controller_glyph.h"
#include "ui/glyphedit/glyph_selection_helper.h"
#include "ui/glyphedit/glyph_view_transform.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

inline void MakeSmallGlyphFont(TFontContainer& aFont, int32_t aGlyphCount = 12) {
    aFont.Init(false, 0);
    TFontMaster* master = aFont.FontMasters()->DefaultMaster();
    // All glyphs are added before any outline is made, so that g3 can refer to g2 by pointer. The
    // loop tests Count(), so glyphs already present after Init count towards the total.
    while (aFont.Count() < aGlyphCount) {
        aFont.AddGlyph();
    }
    for (int32_t i = 0; i < aFont.Count(); ++i) {
        TGlyphContainer* glyph = aFont.Items(i);
        glyph->SetName(u"g" + IntToStr(i));
        TGlyphLayerMaster* layer = glyph->Layers()->ForceMaster(master, false);
        if (i == 3) {
            layer->Outline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(aFont.Items(2));
        } else {
            // The base grows with the index, which lets a test tell the glyphs apart by width: g1
            // reaches x = 101, g4 reaches 104.
            layer->Outline()->Elements().AddPath(
                Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100.0 + i, 0, true}, {0, 100, true}}));
        }
        if (i == 4) {
            layer->Outline()->Elements().AddPath(
                Make(TBezierCurve::bcQuadraticTTF, {{10, 10, true}, {50, 10, true}, {10, 50, true}}));
        }
    }
}

class TFakeGlyphWindow : public IControllerGlyphActions, public IControllerFontActions {
public:
    // The surface gets its size before the controller is built, so a question about the canvas
    // during construction already gets the real width and height. The same object is passed twice,
    // once for each interface.
    explicit TFakeGlyphWindow(TTrueTypeFontManager& aManager, int32_t aWidth = 800, int32_t aHeight = 600)
        : fSelection(&aManager) {
        fView.SetSurfaceSize(aWidth, aHeight);
        fController = std::make_unique<TControllerGlyph>(this, this, &aManager, &fSelection, nullptr);
    }
    // The controller goes first: it unregisters from the font and lets go of its objects.
    ~TFakeGlyphWindow() override { fController.reset(); }

    TControllerGlyph& Controller() { return *fController; }

    // The layer is updated within the call, so a test sees the new one as soon as the action
    // returns.
    void RefreshGlyph() override {
        ++fRefreshes;
        fController->UpdateActiveLayer();
    }
    void InvalidateCanvas() override { ++fInvalidations; }
    void InvalidateCaret() override { ++fCaretInvalidations; }
    void UpdateStatus() override {}
    void SetStatusTexts(const std::u16string& aHint, const std::u16string&, const std::u16string&) override {
        fStatusHint = aHint;
    }
    void UpdateRulerMarkers(int32_t, int32_t) override {}
    void AutoScroll() override { ++fAutoScrolls; }
    int32_t GetCanvasWidth() override { return fView.Width(); }
    int32_t GetCanvasHeight() override { return fView.Height(); }
    void GlyphModeChanged(TGlyphMode, TGlyphMode) override { ++fModeChanges; }
    void SetMeasureTexts(const std::u16string&, const std::u16string&, const std::u16string&,
                         const std::u16string&) override {}
    void PaintRulers() override {}
    void UpdateHintingIndicator() override {}
    void FreeDrawGlobalInc() override {}
    void FreeDrawGlobalDec() override {}
    void TextToolChanged() override { ++fTextToolChanges; }
    void ResetToolBar() override {}
    void UpdateCaption() override { ++fCaptions; }
    // No scaling, so a pixel distance here is the same at any screen resolution.
    int32_t ScaleToPPI(int32_t aValue) override { return aValue; }
    void ModifyGuideline(TGuideLineSettings*, TGuideline* aGuideline) override {
        fModifiedGuideline = aGuideline;
    }
    TPointF CanvasPointToUnits(const TPointF& aPoint) override { return fView.CanvasPointToUnits(aPoint); }
    float CanvasToUnitsX(float x) override { return fView.CanvasToUnitsX(x); }
    float CanvasToUnitsY(float y) override { return fView.CanvasToUnitsY(y); }
    float UnitsToCanvasX(float x) override { return fView.UnitsToCanvasX(x); }
    float UnitsToCanvasY(float y) override { return fView.UnitsToCanvasY(y); }
    // The first call repeats the current factor and gives the view the point; the new factor goes
    // through SetActualZoomFactor, so it is counted, refreshes the layer and ends the automatic
    // centring like any other zoom.
    void ZoomAtPoint(double aZoomFactor, const TPointF& aCanvasPoint) override {
        fView.ZoomAtPoint(fView.Zoom(), aCanvasPoint);
        SetActualZoomFactor(aZoomFactor, true);
    }
    // The automatic centring is switched off first and even when the factor turns out not to
    // change. The counter and the refresh depend on the view's answer, so fZoomChanges counts
    // accepted changes and not calls.
    void SetActualZoomFactor(double aValue, bool aStopAutoCenterAndZoomGlyph) override {
        if (aStopAutoCenterAndZoomGlyph) {
            fController->AutoCenterAndZoomGlyph = false;
        }
        if (fView.SetActualZoomFactor(aValue)) {
            ++fZoomChanges;
            RefreshGlyph();
        }
    }
    void CenterCoordinate(const TPointF& aPointUnits) override { fView.CenterCoordinate(aPointUnits); }
    double GetActualZoomFactor() override { return fView.Zoom(); }
    void ScrollByUnits(float dx, float dy) override { fView.ScrollByUnits(dx, dy); }
    void ScrollByPixels(int32_t dx, int32_t dy) override { fView.ScrollByPixels(dx, dy); }
    TCoordinatePoint GetScrollPosition() override {
        return {fView.ScrollPositionX(), fView.ScrollPositionY()};
    }
    void SetCanvasCursor(TCursor aCursor, bool) override { fCursor = aCursor; }
    void RefreshCursor() override {}
    int32_t GetSelectedPaletteIndex() override { return 0; }

    void UpdateAllGlyphForms() override {}
    TScriptLanguageInfo GetScriptLanguageInfo() override { return {}; }
    int32_t AlternateIndex() override { return 0; }
    void ToggleShowMask() override {}

    // Public so that tests can ask the transform directly, for example which unit lies at canvas x
    // = 400, the middle of an 800 pixel surface.
    TGlyphViewTransform fView;
    TGlyphSelectionHelper fSelection;
    int32_t fRefreshes = 0;
    int32_t fInvalidations = 0;
    int32_t fCaretInvalidations = 0;
    int32_t fAutoScrolls = 0;
    int32_t fModeChanges = 0;
    int32_t fTextToolChanges = 0;
    int32_t fCaptions = 0;
    int32_t fZoomChanges = 0;
    std::u16string fStatusHint;
    TCursor fCursor = 0;
    // The guideline of the latest request, or null before the first; the window does not own it.
    TGuideline* fModifiedGuideline = nullptr;

private:
    // Declared last, after the view and the helper: it stays empty until the constructor body,
    // when the members its callbacks use are ready.
    std::unique_ptr<TControllerGlyph> fController;
};

} // namespace qm::testing
