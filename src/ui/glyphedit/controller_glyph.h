#pragma once
// The glyph edit controller: the behaviour of a glyph window, which shows and edits one glyph of an
// open font at one design location. It keeps track of the glyph, its layer at that location and the
// font metrics there, converts between the window's pixels and font units through the window, zooms
// and navigates, and listens to the font container to learn when its glyph changed or went. Every edit
// it commits goes through the window's glyph selection helper or through the font manager.
//
// The window (IControllerGlyphActions) owns the controller together with the painter and the selection
// helper; the controller never creates or frees them. The font document window that holds the glyph
// window is IControllerFontActions. Both are held as plain pointers.
//
// Main thread only: the two timers fire there, the font container dispatches its events there.

#include "fontcontainer/font_container_events.h"
#include "fontdata/kinds/selection_modes.h"
#include "fontdata/kinds/view_callbacks.h"
#include "fontdata/kinds/view_states.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "foundation/colors.h"
#include "foundation/settings_enums.h"
#include "geometry/contour_point_moves.h"
#include "layout/model/feature_scripts.h"
#include "platform/shell_services.h"
#include "rtl/geometry_types.h"
#include "rtl/sets.h"
#include "ui/glyphedit/cursor_ids.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class TBaseLayer;
class TBaseLayerInstance;
class TCanvasBitmap;
class TContour;
class TDragData;
class TFontContainer;
class TFreeDrawLayer;
class TGlyphContainer;
class TGlyphEditPainterBase;
class TGlyphLayerMaster;
class TGlyphLayerNew;
class TGlyphSelectionHelper;
class TGlyphSnapper;
class TGuideline;
class TGuideLineSettings;
class TLayerInstance;
class TMetricsInstance;
class TSmartText;
class TTimer;
class TTrueTypeFontManager;
class TVariationMetrics;

// The glyph window, as the controller uses it.
class IControllerGlyphActions {
public:
    virtual ~IControllerGlyphActions() = default;

    // The painter's glyph run rebuilt, the window's controls and caption refreshed, the controller's
    // UpdateActiveLayer run, the surface repainted.
    virtual void RefreshGlyph() = 0;
    virtual void InvalidateCanvas() = 0;
    virtual void InvalidateCaret() = 0;
    virtual void UpdateStatus() = 0;
    virtual void SetStatusTexts(const std::u16string& aHint, const std::u16string& aHintInfo,
                                const std::u16string& aExtra) = 0;
    virtual void UpdateRulerMarkers(int32_t X, int32_t Y) = 0;
    virtual void AutoScroll() = 0;
    virtual int32_t GetCanvasWidth() = 0;
    virtual int32_t GetCanvasHeight() = 0;
    virtual void GlyphModeChanged(TGlyphMode aOldMode, TGlyphMode aNewMode) = 0;
    virtual void SetMeasureTexts(const std::u16string& aPosition, const std::u16string& aSize,
                                 const std::u16string& aDistance, const std::u16string& aAngle) = 0;
    virtual void PaintRulers() = 0;
    virtual void UpdateHintingIndicator() = 0;
    virtual void FreeDrawGlobalInc() = 0;
    virtual void FreeDrawGlobalDec() = 0;
    virtual void TextToolChanged() = 0;
    virtual void ResetToolBar() = 0;
    virtual void UpdateCaption() = 0;
    // aValue × the window's pixels per inch / 96.
    virtual int32_t ScaleToPPI(int32_t aValue) = 0;
    virtual void ModifyGuideline(TGuideLineSettings* aSettings, TGuideline* aGuideline) = 0;
    virtual TPointF CanvasPointToUnits(const TPointF& aPoint) = 0;
    virtual float CanvasToUnitsX(float x) = 0;
    virtual float CanvasToUnitsY(float y) = 0;
    virtual float UnitsToCanvasX(float x) = 0;
    virtual float UnitsToCanvasY(float y) = 0;
    virtual void ZoomAtPoint(double aZoomFactor, const TPointF& aCanvasPoint) = 0;
    // Clamped to 0.001 … 500 pixels per unit; with the flag the view stops following the glyph.
    virtual void SetActualZoomFactor(double aValue, bool aStopAutoCenterAndZoomGlyph) = 0;
    virtual void CenterCoordinate(const TPointF& aPointUnits) = 0;
    virtual double GetActualZoomFactor() = 0;
    virtual void ScrollByUnits(float dx, float dy) = 0;
    virtual void ScrollByPixels(int32_t dx, int32_t dy) = 0;
    virtual TCoordinatePoint GetScrollPosition() = 0;
    virtual void SetCanvasCursor(TCursor aCursor, bool aScreenOnly) = 0;
    virtual void RefreshCursor() = 0;
    virtual int32_t GetSelectedPaletteIndex() = 0;
};

// The font document window that holds the glyph window.
class IControllerFontActions {
public:
    virtual ~IControllerFontActions() = default;

    // Repaints every glyph window of the font (guidelines are project-wide).
    virtual void UpdateAllGlyphForms() = 0;
    virtual TScriptLanguageInfo GetScriptLanguageInfo() = 0;
    virtual int32_t AlternateIndex() = 0;
    virtual void ToggleShowMask() = 0;
};

// The mouse button of a press or release.
enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// The cursors the controller asks for: the screen's own (negative) and the glyph editor's tool cursors
// (positive, the numbers the window registers its pictures under).

class TGlyphLayerSelection;
class TQuillmoorProject;

// What one paint of the glyph window is given: the model as it stands plus the preview of the gesture
// in progress. The previews are temporary copies built for this paint alone; nothing here may be kept
// past the call.
struct TGlyphPaintInput {
    TQuillmoorProject* fQuillmoorProject = nullptr;
    TGlyphLayerNew* fLayer = nullptr;
    TVariationMetrics* fActiveMetrics = nullptr;
    TGlyphLayerNew* fActiveLayer = nullptr;
    // A copy of the active layer with the drag applied, or nullptr.
    TGlyphLayerNew* fMovingLayer = nullptr;
    TContour* fUserDefinedContour = nullptr;
    TContour* fContourNewObject = nullptr;
    TFreeDrawLayer* fFreeDrawLayer = nullptr;
    TContour* fFreehandContour = nullptr;
    // The selection the rubber band or lasso would give, or nullptr.
    TGlyphLayerSelection* fSelection = nullptr;
    TScriptLanguageInfo fScriptLanguageInfo;
    int32_t fAlternateIndex = 0;
    TSmartText* fSmartText = nullptr;
    TGlyphMode fGlyphMode = TGlyphMode::GM_None;
    double fScaleFactor = 1;
    TCoordinatePoint fScrollPos;
    TCoordinatePoint fCurrentOffsetUnits;
    TDragData* fDragData = nullptr;
    bool fShowAll = true;
    bool fCaretHide = true;
    bool fBackgroundVisible = false;
    double fBackgroundScale = 1;
    TCoordinatePoint fBackgroundPos;
};

// The painter, as the controller hands a paint to it.
using TGlyphPaintHandOff = std::function<void(const TGlyphPaintInput&)>;

enum class TGlyphInvalidateEvent : uint8_t { gieCaption, gieGlyph, gieGlyphDeleted };
using TGlyphInvalidateEvents = TSet<TGlyphInvalidateEvent>;

enum class TObjectType : uint8_t { Rectangle, Ellipse };
enum class TInitialZoomMode : uint8_t { IZM_None, IZM_ZoomIn, IZM_ZoomOut };
enum class TCanvasHideMode : uint8_t { hmNone, hmTemporary, hmPermanent };

// First and last pixel positions and the last shift state of the mouse.
struct TMouseMoveData {
    TPoint fPointFirst;
    TPoint fPointLast;
    TShiftState fShiftLast;

    void SetFirst(TShiftState aShift, int32_t X, int32_t Y);
    void SetLast(TShiftState aShift, int32_t X, int32_t Y);
    bool SameLast(TShiftState aShift, int32_t X, int32_t Y) const;
    // The integer midpoint of the two points.
    TPoint MidPointOfMove() const;
};

class TControllerGlyph : public TIObjectExNonRef, public IFontContainerEventListener {
    QM_CLASS(TControllerGlyph, TIObjectExNonRef)
public:
    static constexpr double kZoomStepIn = 1.25;
    static constexpr double kZoomStepOut = 0.8;
    static constexpr int32_t kCaretBlinkInterval = 650;
    static constexpr int32_t kAutoScrollInterval = 50;

    // Stores the references (none owned), makes the controller's own objects and timers, points the
    // selection helper at the controller's location and registers with the font container.
    TControllerGlyph(IControllerFontActions* aControllerFontActions,
                     IControllerGlyphActions* aControllerGlyphActions, TTrueTypeFontManager* aFontManager,
                     TGlyphSelectionHelper* aSelection, TGlyphEditPainterBase* aGlyphEditPainter);
    TControllerGlyph(const TControllerGlyph&) = delete;
    TControllerGlyph& operator=(const TControllerGlyph&) = delete;
    // Unregisters, then frees its own objects.
    ~TControllerGlyph() override;

    // ---- font-container listener
    void BeginDispatch(TFontContainerEventManager* aSender) override;
    void EndDispatch(TFontContainerEventManager* aSender) override;
    void FontChanged(TFontContainerEventManager* aSender, TFontChangeStates aFontChangeStates) override;
    void GlyphsInserted(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override;
    void GlyphsChanged(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override;
    void GlyphsDeleted(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override;
    void GlyphPropertiesChanged(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override;
    void GlyphOutlineSelectionChanged(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override;
    void GlyphSyncSelection(TFontContainerEventManager* aSender) override;

    // ---- the glyph and its layer
    void SetGlyphContainer(TGlyphContainer* aGlyph);
    // SetGlyphContainer, then the selection mode follows the glyph's colour format.
    void SelectGlyph(TGlyphContainer* aGlyph);
    void SelectGlyphLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer);
    // Rebuilds the layer and metrics instances at the controller's location (before every paint).
    // While the font manager is busy the last state stays.
    void UpdateActiveLayer();
    bool JumpToGlyph(int32_t aGlyphIndex);
    void GlyphNext();
    void GlyphPrevious();
    bool CanNavNext();
    bool CanNavPrevious();

    // ---- coordinates, zoom
    TCoordinatePoint CanvasToUnits(int32_t X, int32_t Y);
    TCoordinatePoint CanvasToUnitsCP(const TPoint& aPoint);
    TPoint UnitsToCanvas(const TCoordinatePoint& aPoint);
    // The unit rectangle covering the pixels within the selection margin around (X, Y).
    TDoubleRect MarginRectUnits(int32_t X, int32_t Y);
    // The view fits the glyph between the font's clipping ascent and descent.
    void CenterAndZoomGlyph();
    // The view fits the selection (or the layer's box), scaled by aScale.
    void ZoomToSelection(double aScale);
    // The plus and minus keys' steps.
    void ZoomStepIn();
    void ZoomStepOut();
    // aFactor is the window's pixels per inch / 96.
    void InitDistanceValues(double aFactor);
    // The window scrolled.
    void Scrolled();
    void SyncNeeded();
    // The snap sources' view of the window, the project's snap settings and the active layer, filled in
    // before a gesture snaps.
    void UpdateSnapContext();
    void SelectAndCenterContour(int32_t aIndex);
    void SelectAndCenterPoint(int32_t aContourIndex, int32_t aPointIndex);

    // ---- mouse gestures
    void MouseDown(TMouseButton aButton, TShiftState aShift, int32_t X, int32_t Y);
    void MouseMove(TShiftState aShift, int32_t X, int32_t Y);
    void MouseUp(TMouseButton aButton, TShiftState aShift, int32_t X, int32_t Y);
    void DblClick();
    // The window lost the focus or the mouse grab: the gesture in progress ends without committing
    // anything and its preview goes.
    void CancelGesture();
    TGlyphMode GetGlyphMode() const { return fGlyphMode; }
    void SetGlyphMode(TGlyphMode aMode);
    // The idle modes, in which selection and clipboard commands act.
    bool InNormalMode() const;
    bool LeftMouseButtonDown() const { return fLeftMouseButtonDown; }
    TWorkingPoint ActiveWorkingPoint() const { return fActiveWorkingPoint; }

    // ---- painting
    // Builds the preview of the gesture in progress and hands it, with the model, to the painter.
    void PaintTheGlyph();
    void SetPaintHandOff(TGlyphPaintHandOff aHandOff) { fPaintHandOff = std::move(aHandOff); }

    // ---- properties
    TGlyphContainer* GlyphContainer() const { return fGlyphContainer; }
    TGlyphLayerNew* ActiveLayer() const;
    TVariationMetrics* ActiveMetrics() const;
    bool ActiveLayerIsMaster() const { return fActiveLayerIsMaster; }
    TGlyphLayerMaster* ActiveLayerMaster() const { return fActiveLayerMaster; }
    // A master layer that is not locked, while the font manager is not busy: edits go only there.
    bool ActiveLayerEditable() const;
    TBaseLayerInstance* BaseLayerInstance() const { return fBaseLayerInstance.get(); }
    double ActualZoomFactor() const;
    int32_t GlyphIndex() const;
    bool ValidGlyph() const;
    bool ValidLayer() const { return fLayerInstance != nullptr; }
    bool Available() const { return fAvailable; }
    void SetAvailable(bool aValue) { fAvailable = aValue; }
    bool CurrentGlyphIsColor() const;
    bool InColorEditMode() const;
    TElementSelectionMode SelectionMode() const;
    // Changes the active layer's mode inside an update bracket and ends any gesture.
    void SetSelectionMode(TElementSelectionMode aValue);
    int32_t NumberOfSelectedPoints() const;
    int32_t NumberOfSelectedElements() const;
    double MetricsLeft() const;
    double MetricsRight() const;
    bool FreeDrawIsEmpty() const;
    TGlyphMode GlyphMode() const { return fGlyphMode; }
    TGlyphInvalidateEvents InvalidateEvents() const { return fInvalidateEvents; }
    TDragData* DragData() const { return fDragData.get(); }
    TGlyphSnapper* Snapper() const { return fSnapper.get(); }
    TFreeDrawLayer* FreeDrawLayer() const { return fFreeDrawLayer.get(); }
    TSmartText* SmartText() const { return fSmartText.get(); }
    TContour* NewTrueTypeContour() const { return fNewTrueTypeContour.get(); }
    TContour* FreehandContour() const { return fFreehandContour.get(); }
    TTimer* BlinkingCaretTimer() const { return tmrBlinkingCaret.get(); }
    TTimer* AutoScrollTimer() const { return tmrAutoScroll.get(); }
    bool CaretVisible() const { return fCaretVisible; }
    int32_t SelectionMargin() const { return fSelectionMargin; }
    int32_t DragDist() const { return fDragDist; }
    int32_t SnapDist() const { return fSnapDist; }
    int32_t WorkDist() const { return fWorkDist; }
    int32_t WorkingPointHalfSize() const { return fWorkingPointHalfSize; }
    int32_t WorkingPointSkewHalfSizeSmall() const { return fWorkingPointSkewHalfSizeSmall; }
    int32_t WorkingPointSkewHalfSizeLarge() const { return fWorkingPointSkewHalfSizeLarge; }
    TAlphaColor BackgroundMonoColor() const { return fBackgroundMonoColor; }
    double BackgroundScale() const { return fBackgroundScale; }

    // The view follows the centre-and-zoom fit until the user zooms otherwise.
    bool AutoCenterAndZoomGlyph = false;
    TInitialZoomMode FInitialZoomMode = TInitialZoomMode::IZM_None;
    TCanvasHideMode CanvasHideMode = TCanvasHideMode::hmNone;
    TObjectType ObjectType = TObjectType::Rectangle;
    TMouseMoveData MouseMoveData;
    TCoordinatePoint CursorPositionInUnits;
    TPoint StartPointObsolete;
    TPoint EndPointObsolete;
    TCoordinatePoint EndPointUnitsObsolete;
    double RotateAngleStart = 0;
    double RotateAngleEnd = 0;
    int32_t TheHorizontalGuidelineIndex = -1;
    int32_t TheVerticalGuidelineIndex = -1;
    int32_t TheDiagonalGuidelineIndex = -1;
    TCoordinatePoint TheDiagonalCrossPoint;
    bool CompositeDoubleClick = false;
    bool GuidelineDoubleClick = false;

    TNotifyEvent fGlyphChanged;
    TNotifyEvent fOnAppliedUserAction;
    TGetPrevNextGlyph fGetPrevGlyph;
    TGetPrevNextGlyph fGetNextGlyph;
    TSetPreviewText FSetPreviewText;

private:
    TFontContainer* Font() const;
    // Every change of selections or modes runs inside the font container's update bracket, closed
    // also when an exception passes.
    void BeginUpdate();
    void EndUpdate();
    template <class F> void InsideUpdate(F&& aBody) {
        BeginUpdate();
        try {
            aBody();
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    }
    // Ends any gesture: the mode becomes GM_None.
    void EndGesture();
    bool OwnGlyphIn(TGlyphListEx* aGlyphs) const;
    // ---- gestures
    bool DragStarted(int32_t aKind);
    void HitTestAtPress(TMouseButton aButton, TShiftState aShift, int32_t X, int32_t Y);
    bool HitAnchor(TShiftState aShift, int32_t X, int32_t Y);
    bool HitPoint(TShiftState aShift, int32_t X, int32_t Y);
    bool HitElement(TShiftState aShift, int32_t X, int32_t Y);
    bool HitBearing(int32_t X, int32_t Y);
    bool HitMetricLine(const TCoordinatePoint& aPoint, int32_t aLine);
    bool HitGuideline(TShiftState aShift, int32_t X, int32_t Y);
    bool FindGuidelineAt(int32_t X, int32_t Y);
    // The working point of the selection under (X, Y); none until the working points are built.
    TWorkingPoint HitWorkingPoint(int32_t X, int32_t Y);
    TCursor HoverCursor(TShiftState aShift, int32_t X, int32_t Y);
    void ReleaseLeft(TShiftState aShift, int32_t X, int32_t Y);
    void ClearAllSelections();
    bool PointInCanvas(int32_t X, int32_t Y);
    void StartPanning();
    void EndPanning();
    void SelectInPolygon(TGlyphLayerNew* aLayer, TGlyphLayerSelection* aSelection);
    void SelectInRectangle(TGlyphLayerNew* aLayer, TGlyphLayerSelection* aSelection);
    TPointActions GetMovePointActions();
    void MovePoints(double dX, double dY, TPointActions aActions);
    // Project guidelines are edited outside the undo history; the project is marked modified so that
    // closing it asks to save.
    void GuidelinesEdited();
    void SetCursor(TCursor aCursor);
    // ---- previews
    void PreviewMovePoints(TGlyphLayerNew* aLayer);
    void PreviewMoveElements(TGlyphLayerNew* aLayer);

    void ApplyZoomFit(const TDoubleRect& aRect, double aWidth, double aHeight, double aScale, double aEmpty,
                      bool aStopAutoCenter);

    IControllerFontActions* fControllerFontActions = nullptr;
    IControllerGlyphActions* fControllerGlyphActions = nullptr;
    TGlyphSelectionHelper* fSelection = nullptr;
    TGlyphEditPainterBase* fGlyphEditPainter = nullptr;
    TTrueTypeFontManager* fFontManager = nullptr;
    TGlyphContainer* fGlyphContainer = nullptr;
    std::unique_ptr<TBaseLayerInstance> fBaseLayerInstance;
    std::unique_ptr<TLayerInstance> fLayerInstance;
    std::unique_ptr<TMetricsInstance> fMetricsInstance;
    bool fActiveLayerIsMaster = false;
    TGlyphLayerMaster* fActiveLayerMaster = nullptr;
    bool fAvailable = false;
    TGlyphMode fGlyphMode = TGlyphMode::GM_None;
    int32_t fNoneCount = 0;
    std::unique_ptr<TDragData> fDragData;
    std::unique_ptr<TGlyphSnapper> fSnapper;
    bool fLeftMouseButtonDown = false;
    TGlyphPaintHandOff fPaintHandOff;
    TWorkingPoint fActiveWorkingPoint = TWorkingPoint::wpNone;
    TResizeRecord fResizeRecord;
    TRotateRecord fRotateRecord;
    TSkewRecord fSkewRecord;
    std::unique_ptr<TContour> fNewTrueTypeContour;
    std::unique_ptr<TContour> fFreehandContour;
    std::unique_ptr<TFreeDrawLayer> fFreeDrawLayer;
    std::unique_ptr<TSmartText> fSmartText;
    TCoordinatePoint fCurrentOffsetUnits;
    bool fCaretVisible = false;
    std::unique_ptr<TTimer> tmrBlinkingCaret;
    std::unique_ptr<TTimer> tmrAutoScroll;
    std::unique_ptr<TCanvasBitmap> fBackgroundBitmapOrg;
    std::u16string fBackgroundFilename;
    bool fBackgroundMono = true;
    TAlphaColor fBackgroundMonoColor = 0;
    double fBackgroundScale = 1;
    double fBackgroundXPos = 0;
    double fBackgroundYPos = 0;
    bool fBackgroundVisible = false;
    int32_t fSelectionMargin = 4;
    int32_t fDragDist = 3;
    int32_t fSnapDist = 6;
    int32_t fWorkDist = 20;
    int32_t fWorkingPointHalfSize = 4;
    int32_t fWorkingPointSkewHalfSizeSmall = 2;
    int32_t fWorkingPointSkewHalfSizeLarge = 3;
    TGlyphInvalidateEvents fInvalidateEvents;
    TShiftState fKeyDownShiftState;
    uint16_t fPreviousKey = 0;
    uint16_t fLastKey = 0;
    bool KeyAlreadyDown_A = false;
    bool KeyAlreadyDown_F = false;
    bool KeyAlreadyDown_G = false;
    bool KeyAlreadyDown_D = false;
    bool KeyAlreadyDown_N = false;
    bool KeyAlreadyDown_Q = false;
    bool KeyAlreadyDown_S = false;
    bool KeyAlreadyDown_W = false;
    bool KeyAlreadyDown_Spacebar = false;
};

} // namespace qm
