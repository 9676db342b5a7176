#pragma once
// A glyph window: the dock panel (TDockPanelGlyph) that shows one glyph of an open font in its frame
// (TFrameGlyph, made through CreateZtFrame) as a document tab of the main window.
//
// The frame places the drawing surface (TZtcPaintBox) between the two rulers and the two scroll bars and
// owns the three objects that do the work: the edit controller, the painter and the selection helper. It
// hands every mouse and key event of the surface to the controller and is the controller's window
// (IControllerGlyphActions): the view transform over its scroll bars, the zoom, the repaint, the status,
// the tool panels and the cursor. The font container's events reach it only through the controller.
//
// No exception leaves an event handler of the frame: the surface's handlers report theirs, the frame's
// own report through the application's exception handler. While the font manager is busy (an export or a
// long operation on another thread), the surface shows its last picture and takes no presses or drops.

#include "fontdata/kinds/layer_kinds.h"
#include "fontdata/kinds/view_states.h"
#include "ui/glyphedit/controller_glyph.h"
#include "ui/glyphedit/glyph_view_transform.h"
#include "ui/shell/base_frame.h"

#include <QtCore/QPoint>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPainter;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QToolBar;
class QWheelEvent;

namespace qm {

class TFrameFont;
class TGlyphEditPainter;
class TGlyphSelectionHelper;
class TTrueTypeFontManager;
class TZtcPaintBox;

class TFrameGlyph : public TZtBaseFrame, public IControllerGlyphActions {
public:
    // The scroll bars' designed steps; the wheel moves a third of the large one per notch.
    static constexpr int32_t kLargeChange = 200;
    static constexpr int32_t kSmallChange = 10;
    // One notch of a mouse wheel, in Qt's angle units.
    static constexpr int32_t kWheelNotch = 120;

    TFrameGlyph(QWidget* aParent, TFrameFont* aFrameFont, TTrueTypeFontManager* aFontManager,
                IControllerFontActions* aControllerFontActions);
    TFrameGlyph(const TFrameGlyph&) = delete;
    TFrameGlyph& operator=(const TFrameGlyph&) = delete;
    // The controller stops first; the tab goes, fOnFrameGlyphDestroy fires, then the painter, the
    // selection helper and the controller are freed.
    ~TFrameGlyph() override;

    // The captions and hints are translated again in the new language.
    void LanguageChanged() override;

    // Once the glyph is set and the panel docked: the view fits the glyph, the selection mode follows the
    // glyph's colour format, the caption is made.
    void Initialize();

    TFrameFont* fFrameFont = nullptr;
    TTrueTypeFontManager* fFontManager = nullptr;
    // The document tab that shows the frame, as its index in the main window's tab bar.
    int32_t fChromeTab = -1;

    // ---- the glyph
    void SetGlyphContainer(TGlyphContainer* aGlyph);
    // Shows the glyph of that index (nothing for an index outside the font).
    bool SelectGlyph(int32_t aGlyphIndex) { return fControllerGlyph->JumpToGlyph(aGlyphIndex); }
    void PublicInvalidateGlyph() { RefreshGlyph(); }
    int32_t GetGlyphIndex() const;
    bool GetValidGlyph() const;
    bool GetValidLayer() const;
    TGlyphMode GetGlyphMode() const;
    void SetGlyphMode(TGlyphMode aMode);
    bool GetInColorEditMode() const;
    bool GetActiveLayerIsMaster() const;
    bool HasSelection() const;
    bool InNormalMode() const;
    // The glyph's window caption for the tab and the dock panel ("name - project"); the long one for the
    // panel's extended caption.
    QString Caption() const { return fShortCaption; }
    QString LongCaption() const { return fLongCaption; }

    // ---- for the other windows (the main window, the panels, the font overview)
    // The location shown becomes aLayer (nothing when it already is).
    void UpdateLayer(TBaseLayer* aLayer);
    // Fire fOnLayerChange (only with a valid glyph).
    void LayerNext();
    void LayerPrevious();
    // Enables or disables the active master layer, recorded as "Layer State Change".
    void LayerState(bool aEnable);
    bool CanMakeSimple() const { return !GetInColorEditMode(); }
    bool ContainsElements() const;
    bool CanEditContours() const;
    bool CurrentGlyphIsColor() const { return fControllerGlyph->CurrentGlyphIsColor(); }
    // The larger of the active outline's own count and its count through its components.
    int32_t NumberOfPoints() const;
    int32_t NumberOfContours() const;

    // The context menu at a surface point ((-1, -1): asked for with the keyboard, at the mouse): none
    // during a left-button drag, a pen contour or free drawing, or without a glyph; another tool's
    // gesture in progress ends first. True when a menu is shown.
    bool ShowContextMenu(const QPoint& aSurfacePoint);
    // Where the last context menu was asked for, in font units.
    TCoordinatePoint PopupPositionInUnits;

    // ---- the parts
    TControllerGlyph* Controller() const { return fControllerGlyph.get(); }
    TGlyphEditPainter* Painter() const { return fGlyphEditPainter.get(); }
    TZtcPaintBox* PaintBox() const { return PaintBox1; }
    QScrollBar* ScrollBarWidth() const { return fScrollBarWidth; }
    QScrollBar* ScrollBarHeight() const { return fScrollBarHeight; }
    const TGlyphViewTransform& View() const { return fView; }

    // ---- view
    double ActualZoomFactor() const { return fView.Zoom(); }
    void ZoomByFactor(double aFactor);
    // The positions of the scroll bars in font units (the surface's top left corner).
    double ScrollBarWidthPosition() const { return fView.ScrollPositionX(); }
    double ScrollBarHeightPosition() const { return fView.ScrollPositionY(); }
    void SetScrollBarWidthPosition(double aValue);
    void SetScrollBarHeightPosition(double aValue);
    // Ruler panels as ShowRulers, scroll-bar panels as ShowScrollbars.
    void UpdateUI();
    // The distances of the data model and the controller's for the current pixels per inch.
    void ReinitDPIAwareness();
    // The mouse wheel over the surface: angle deltas are summed until a whole notch.
    void MouseWheel(QWheelEvent& aEvent);

    // ---- commands of the main window
    // Text in the text tool; else the first the clipboard holds of copied glyphs, copied contours, file
    // names and a picture or drawing.
    void PasteSelection();
    void CopySelection();
    void CutSelection();
    void DeleteSelection();
    // Whether the commands above have something to act on.
    bool CanCopySelection() const;
    bool CanDeleteSelection() const;
    bool CanPaste() const;
    // Files dropped or pasted: pictures and drawings are imported into the glyph; fonts are handed to
    // FDragFontFiles only when nothing was imported.
    void DropFiles(const std::vector<std::u16string>& aFileNames);
    // In the colour SVG mode the first file becomes the glyph's SVG document; else the selection helper
    // imports the files. True when something was imported.
    bool ImportDroppedFiles(const std::vector<std::u16string>& aFileNames);
    // Makes this window's glyph the font manager's selection.
    void SyncNeeded();

    // The find commands: aAction 0 finds the first glyph the query includes, 1 the last, 2 the next
    // after this window's glyph, 3 the previous one; the glyph found is shown. Without one, "next" and
    // "previous" offer to restart from the beginning or the end, and a search that stays without result
    // says so with aSearchText. The query is the search's prepared query (any test of a glyph will do).
    using TGlyphQuery = std::function<bool(const TGlyphContainer& aGlyph)>;
    bool Find(const std::u16string& aSearchText, const TGlyphQuery& aQuery, int32_t aAction);

    // ---- IControllerGlyphActions
    void RefreshGlyph() override;
    void InvalidateCanvas() override;
    void InvalidateCaret() override;
    void UpdateStatus() override;
    void SetStatusTexts(const std::u16string& aHint, const std::u16string& aHintInfo,
                        const std::u16string& aExtra) override;
    void UpdateRulerMarkers(int32_t X, int32_t Y) override;
    void AutoScroll() override;
    int32_t GetCanvasWidth() override;
    int32_t GetCanvasHeight() override;
    void GlyphModeChanged(TGlyphMode aOldMode, TGlyphMode aNewMode) override;
    void SetMeasureTexts(const std::u16string& aPosition, const std::u16string& aSize,
                         const std::u16string& aDistance, const std::u16string& aAngle) override;
    void PaintRulers() override;
    void UpdateHintingIndicator() override;
    void FreeDrawGlobalInc() override;
    void FreeDrawGlobalDec() override;
    void TextToolChanged() override;
    void ResetToolBar() override;
    void UpdateCaption() override;
    int32_t ScaleToPPI(int32_t aValue) override;
    void ModifyGuideline(TGuideLineSettings* aSettings, TGuideline* aGuideline) override;
    TPointF CanvasPointToUnits(const TPointF& aPoint) override;
    float CanvasToUnitsX(float x) override;
    float CanvasToUnitsY(float y) override;
    float UnitsToCanvasX(float x) override;
    float UnitsToCanvasY(float y) override;
    void ZoomAtPoint(double aZoomFactor, const TPointF& aCanvasPoint) override;
    void SetActualZoomFactor(double aValue, bool aStopAutoCenterAndZoomGlyph) override;
    void CenterCoordinate(const TPointF& aPointUnits) override;
    double GetActualZoomFactor() override { return fView.Zoom(); }
    void ScrollByUnits(float dx, float dy) override;
    void ScrollByPixels(int32_t dx, int32_t dy) override;
    TCoordinatePoint GetScrollPosition() override;
    void SetCanvasCursor(TCursor aCursor, bool aScreenOnly) override;
    void RefreshCursor() override;
    int32_t GetSelectedPaletteIndex() override;

    // ---- events (each optional)
    std::function<void(TFrameGlyph& aSender)> fOnFrameGlyphDestroy;
    std::function<void(const std::u16string& aHint1, const std::u16string& aHintGlyphInfo,
                       const std::u16string& aHint2)>
        fUpdateStatusBar;
    std::function<void(double aActualZoomFactor)> fUpdateZoomFactor;
    std::function<void()> fResetToolBar;
    std::function<void()> fOnTextToolChange;
    std::function<void()> fUpdateAllGlyphs;
    std::function<void(const std::vector<std::u16string>& aFiles)> FDragFontFiles;
    // The short and long captions changed (the main window retitles the tab).
    std::function<void(TFrameGlyph& aSender)> fCaptionChanged;
    // A mouse button was released on the surface: an edit may have been committed after the font's
    // events went out, so the main window's commands (undo, redo, the selection commands) look again.
    std::function<void(TFrameGlyph& aSender)> fOnInputDone;
    std::function<void(TFrameGlyph& aSender, TLayerChange aLayerChange)> fOnLayerChange;

    // How often a paint failed, and how often that was reported (once per distinct message).
    int32_t PaintFailures() const { return fPaintFailures; }
    int32_t PaintReports() const { return fPaintReports; }
    // A hook for tests: runs inside every paint before the controller paints, so that a paint can fail.
    std::function<void()> fBeforePaint;

protected:
    // The surface's resizes: the view and the scroll ranges follow; a view that follows the glyph fits it
    // again.
    bool eventFilter(QObject* aObject, QEvent* aEvent) override;
    void contextMenuEvent(QContextMenuEvent* aEvent) override;

private:
    void BuildControls();
    void ConnectSurface();
    // The scroll bars shown as the view transform has them.
    void SyncScrollBars();
    void UpdateScrollBarRanges();
    void PaintSurface(QPainter& aPainter);
    void ReportPaintFailure(const std::u16string& aMessage);
    void UpdateToolPanels();
    // The shift state of a Qt event, the buttons held included.
    static TShiftState ShiftStateOf(Qt::KeyboardModifiers aModifiers, Qt::MouseButtons aButtons);
    // Whether the surface takes input: not while the font manager is busy.
    bool AcceptsInput() const;
    bool FindGlyph(const TGlyphQuery& aQuery, int32_t aAction);

    TGlyphViewTransform fView;
    std::unique_ptr<TGlyphEditPainter> fGlyphEditPainter;
    std::unique_ptr<TGlyphSelectionHelper> fSelection;
    std::unique_ptr<TControllerGlyph> fControllerGlyph;
    bool fDestroying = false;
    bool fSyncingBars = false;
    QPainter* fPaintingOn = nullptr;
    QPoint fLastMouse{-1, -1};
    int32_t fWheelDelta = 0;
    int32_t fCurrentPPI = 96;
    QString fShortCaption;
    QString fLongCaption;
    std::u16string fLastPaintError;
    int32_t fPaintFailures = 0;
    int32_t fPaintReports = 0;

    // The distances of the data model, for the current pixels per inch.
    int32_t fSelectionMargin = 4;
    int32_t fDragDist = 3;
    int32_t fSnapDist = 6;
    int32_t fWorkDist = 20;
    int32_t fWorkingPointHalfSize = 4;
    int32_t fWorkingPointSkewHalfSizeSmall = 2;
    int32_t fWorkingPointSkewHalfSizeLarge = 3;

    QWidget* pnlRulerTop = nullptr;
    QLabel* pnlHinting = nullptr;
    QWidget* ImageGridWidth = nullptr;
    QWidget* pnlRulerLeft = nullptr;
    QWidget* ImageGridHeight = nullptr;
    QWidget* pnlScrollbarRight = nullptr;
    QWidget* pnlScrollbarBottom = nullptr;
    QScrollBar* fScrollBarWidth = nullptr;
    QScrollBar* fScrollBarHeight = nullptr;
    QWidget* Panel9 = nullptr;
    TZtcPaintBox* PaintBox1 = nullptr;
    QWidget* pnlMeasure = nullptr;
    QLabel* lblMeasureXY = nullptr;
    QLabel* lblMeasureWH = nullptr;
    QLabel* lblMeasureD = nullptr;
    QLabel* lblMeasureA = nullptr;
    QWidget* pnlFreeDraw = nullptr;
    QSpinBox* seBrushWidth = nullptr;
    QPushButton* btnFreeDrawDeleteLastStroke = nullptr;
    QPushButton* btnFreeDrawDone = nullptr;
    QToolBar* tbNewContour = nullptr;
    QAction* btnNewContourApply = nullptr;
    QAction* btnNewContourBack = nullptr;
    QAction* btnNewContourCancel = nullptr;
};

class TDockPanelGlyph : public QWidget {
public:
    // aControllerFontActions (not owned; may be null): the overview's answers to the window's controller.
    TDockPanelGlyph(QWidget* aOwner, TFrameFont* aFrameFont, TTrueTypeFontManager* aFontManager,
                    int32_t aGlyphIndex, IControllerFontActions* aControllerFontActions = nullptr);
    TDockPanelGlyph(const TDockPanelGlyph&) = delete;
    TDockPanelGlyph& operator=(const TDockPanelGlyph&) = delete;
    // Fires fOnDestroy first.
    ~TDockPanelGlyph() override;
    TFrameGlyph* FrameGlyph() const { return fFrameGlyph; }

    std::function<void(TDockPanelGlyph& aSender)> fOnDestroy;

private:
    TFrameGlyph* fFrameGlyph = nullptr;
    QMetaObject::Connection fFocusConnection;
};

} // namespace qm
