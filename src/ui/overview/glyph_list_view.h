#pragma once
// TGlyphListView: the grid of glyph cells of the font overview. It lays its cells out from the groups
// of its sorter (ui/overview/glyph_list_sorter.h), one header band per group and cells of one size in
// rows below it, and paints only the cells in view through its cell painter; there is no object per
// cell. The selection is a bit per cell with a focused cell and an anchor for range selection; both
// mouse buttons select. Zoom keys and Ctrl+wheel change the glyph and cell sizes; the tooltip of a
// cell shows six lines about its glyph; dragging cells offers their glyph indexes as kGlyphDragMimeType.

#include "fontdata/kinds/glyph_drawing.h"
#include "foundation/settings_enums.h"
#include "ui/overview/glyph_list_sorter.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMimeData;

namespace qm {

class TAppSettings;
class TBaseLayerInstance;
class TFontContainer;
class TGlyphListViewPainter;

enum class TZoomAction : uint8_t { zaZoomIn, zaZoomOut, zaZoomReset };

// The private MIME type of cells dragged out of a grid: the glyph indexes, each a little-endian int32.
inline constexpr char kGlyphDragMimeType[] = "application/x-quillmoor-glyph-indexes";

// The Windows virtual-key code the grid's key actions are stated in, of a Qt key (0 for others).
// aKeypad: the key came from the numeric pad.
int32_t VirtualKeyOfQtKey(int aKey, bool aKeypad);

// The six lines of a cell's hint: name, Unicode block, character description, "Index: n", the code
// points after "Code-point(s): " (cut to 512 characters), then a note of an undefined character or the
// general category.
std::array<std::u16string, 6> GlyphHintLines(const TRow& aRow, bool aSymbol);

// The hint window of a cell: its six lines, drawn one below the other; 200 to 800 pixels wide.
class TGlyphListViewHintWindow : public QWidget {
public:
    explicit TGlyphListViewHintWindow(QWidget* aParent);
    // Takes the lines and sizes the window to them.
    void SetLines(const std::array<std::u16string, 6>& aLines);
    const std::array<std::u16string, 6>& Lines() const { return fLines; }
    int32_t LineHeight() const { return fLineHeight; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    std::array<std::u16string, 6> fLines;
    int32_t fLineHeight = 0;
};

// A cell by its group and its position in the group.
struct TGlyphCellRef {
    int32_t Group = -1;
    int32_t Item = -1;
    bool Valid() const { return Group >= 0 && Item >= 0; }
};

class TGlyphListView : public QAbstractScrollArea {
public:
    explicit TGlyphListView(QWidget* aParent = nullptr);
    TGlyphListView(const TGlyphListView&) = delete;
    TGlyphListView& operator=(const TGlyphListView&) = delete;
    ~TGlyphListView() override;

    // The font shown (not owned; null: none); the grid takes a copy of its layer instance.
    void AssignFont(TFontContainer* aFontContainer);
    TFontContainer* FontContainer() const { return fFontContainer; }
    // The settings the cells are coloured by (not owned; null: the defaults).
    void SetAppSettings(const TAppSettings* aSettings) { fAppSettings = aSettings; }
    const TAppSettings* AppSettings() const { return fAppSettings; }

    // The rows shown, owned by the grid from now on; regroups and lays out. Selection, focus, anchor
    // and the hot cell start afresh: no cell outlives the rows it stood for.
    void SetResultSet(std::unique_ptr<TResultSet> aResultSet);
    TResultSet* ResultSet() const { return fResultSet.get(); }
    TGlyphListViewSorter& Sorter() { return *fSorter; }
    TGlyphListViewPainter& Painter() { return *fPainter; }
    TBaseLayerInstance& LayerInstance() { return *fLayerInstance; }

    // Cells: a flat index runs over the groups in order.
    int32_t ItemCount() const { return fItemCount; }
    int32_t GroupCount() const { return static_cast<int32_t>(fGroupStart.size()); }
    int32_t FlatIndex(TGlyphCellRef aCell) const;
    TGlyphCellRef CellOf(int32_t aFlatIndex) const;
    TRow* RowOf(int32_t aFlatIndex) const;
    // The flat index of the first cell showing that glyph; -1 when none does.
    int32_t FindGlyph(int32_t aGlyphIndex) const;
    // In viewport coordinates (the scroll offset applied); -1 / empty where there is no cell.
    int32_t ItemAt(QPoint aPoint) const;
    // As ItemAt; a point in a group but on no cell (its header) looks again one header height lower.
    int32_t ItemNear(QPoint aPoint) const;
    QRect ItemRect(int32_t aFlatIndex) const;
    // The flat indexes of the first and last cell that intersect the viewport; -1, -1 without.
    std::pair<int32_t, int32_t> VisibleRange() const;
    int32_t Columns() const { return fColumns; }
    int32_t CellWidth() const { return fCellWidth; }
    int32_t CellHeight() const { return fCellHeight; }
    int32_t GroupHeaderHeight() const { return fHeaderHeight; }
    // The header from a measured text height: 0 without headers; else that height + 2, at least 21.
    void UpdateGroupHeaderHeight();

    // Selection.
    bool IsSelected(int32_t aFlatIndex) const;
    int32_t SelectedCount() const { return fSelectedCount; }
    std::vector<int32_t> SelectedItems() const;
    int32_t FocusedItem() const { return fFocused; }
    int32_t AnchorItem() const { return fAnchor; }
    void SetSelected(int32_t aFlatIndex, bool aValue);
    void ClearSelection();
    // Selects the first cell, focuses it and makes it the anchor.
    void SelectFirst();
    void SetFocusedItem(int32_t aFlatIndex);
    // Plain: only that cell; aExtend: the range from the anchor; aToggle: flips it. Focus follows.
    void ClickItem(int32_t aFlatIndex, bool aExtend, bool aToggle);
    // Scrolls the cell into view; a cell of its group's first row brings the group's header along.
    void ScrollNodeIntoView(int32_t aFlatIndex);
    // Only the top placement is offered: a visible cell's top, plus aOffset, becomes the scroll offset.
    // Any other placement raises.
    enum class TViewPosition : uint8_t { vpTop, vpAuto, vpBottom, vpCenter };
    void ForceNodeIntoViewByPosition(int32_t aFlatIndex, TViewPosition aPosition, int32_t aOffset);
    // A valid group: an empty one does nothing; else its header goes to the top and its first cell is
    // selected, focused and anchored.
    void SetActiveGroupIndex(int32_t aIndex);

    // Selection notices inside an update are counted and given once at its end.
    void BeginUpdate();
    void EndUpdate();
    std::function<void()> fOnItemSelectionsChanged;
    std::function<void(TGlyphListView&)> fOnZoomChanged;
    // Keys the grid does not take itself (its zoom keys), with the virtual-key code.
    std::function<void(int32_t aVirtualKey, Qt::KeyboardModifiers)> fOnKeyAction;

    // Zoom.
    double GridZoomFactor() const { return fGridZoomFactor; }
    void SetGridZoomFactor(double aValue);
    int32_t FontZoomFactor() const { return fFontZoomFactor; }
    void SetFontZoomFactor(int32_t aValue);
    void ChangeFontZoomKeepingCell(int32_t aValue);
    void ZoomFont(TZoomAction aAction);
    void ZoomGrid(TZoomAction aAction);
    void ResetFontSize();
    bool ZoomEnabled() const { return fZoomEnabled; }
    void SetZoomEnabled(bool aValue) { fZoomEnabled = aValue; }

    // What the cells show.
    bool CaptionsVisible() const { return fCaptionsVisible; }
    void SetCaptionsVisible(bool aValue);
    bool ShowGroupHeaders() const { return fShowGroupHeaders; }
    void SetShowGroupHeaders(bool aValue);
    TGlyphCaptionType CaptionType() const { return fCaptionType; }
    void SetCaptionType(TGlyphCaptionType aValue);
    bool AutoCaption() const { return fAutoCaption; }
    void SetAutoCaption(bool aValue);
    // Samples are never drawn for a symbol font.
    bool ShowSamples() const;
    void SetShowSamples(bool aValue);
    bool FilledOutlines() const { return fFilledOutlines; }
    void SetFilledOutlines(bool aValue);
    TGlyphDrawMode GlyphDrawMode() const { return fGlyphDrawMode; }
    void SetGlyphDrawMode(TGlyphDrawMode aValue);
    TGlyphOutlineMode GlyphOutlineMode() const { return fGlyphOutlineMode; }
    void SetGlyphOutlineMode(TGlyphOutlineMode aValue);
    void SetOpenContours(TOpenContours aValue);
    void SetSampleFont(const std::u16string& aName);
    bool IsDragging() const { return fIsDragging; }

    // The caption of a cell's row by the caption type, or with AutoCaption by the grouping or sorting key.
    std::u16string GetCellCaption(const TRow& aRow) const;
    // The tooltip text of the cell under the mouse, set as the mouse moves over the cells.
    const std::u16string& HotHint() const { return fHotHint; }
    int32_t HotItem() const { return fHotItem; }
    // The hint window of the last hint shown; null before the first.
    TGlyphListViewHintWindow* HintWindow() const { return fHintWindow; }
    // The glyph indexes of the selected cells as a drag payload.
    QByteArray DragPayload() const;
    // The mime data a drag of the selected cells carries.
    std::unique_ptr<QMimeData> CreateDragMimeData() const;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void wheelEvent(QWheelEvent* aEvent) override;
    bool viewportEvent(QEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;
    void focusInEvent(QFocusEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;

private:
    void UpdateCellSize();
    void Relayout();
    void SorterChanged();
    void DoZoomChanged();
    void SelectionChanged();
    void MoveFocus(int32_t aTarget, bool aExtend);
    void StartDrag();
    // The top of the group's header and of its first row, in content coordinates.
    int32_t GroupTop(int32_t aGroup) const { return fGroupTop[static_cast<size_t>(aGroup)]; }
    int32_t GroupRows(int32_t aGroup) const;
    int32_t GroupItemCount(int32_t aGroup) const;
    int32_t PixelsPerInch() const;

    bool fAutoCaption = false;
    double fGridZoomFactor = 1.0;
    double fLastGridZoomFactor = 0;
    int32_t fFontZoomFactor = 48;
    bool fFilledOutlines = true;
    TGlyphDrawMode fGlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    TFontContainer* fFontContainer = nullptr;
    const TAppSettings* fAppSettings = nullptr;
    bool fShowSamples = false;
    TGlyphCaptionType fCaptionType = TGlyphCaptionType::gctGlyphName;
    bool fCaptionsVisible = true;
    bool fShowGroupHeaders = true;
    bool fZoomEnabled = true;
    bool fIsDragging = false;
    TGlyphOutlineMode fGlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
    int32_t fUpdateCount = 0;
    int32_t fSelUpdateCount = 0;

    std::unique_ptr<TResultSet> fResultSet;
    std::unique_ptr<TGlyphListViewSorter> fSorter;
    std::unique_ptr<TGlyphListViewPainter> fPainter;
    std::unique_ptr<TBaseLayerInstance> fLayerInstance;

    // Layout: cell size, columns, the flat index each group starts at and the content top of each group.
    double fCellWidthF = 0;
    double fCellHeightF = 0;
    int32_t fCellWidth = 0;
    int32_t fCellHeight = 0;
    int32_t fHeaderHeight = 21;
    int32_t fColumns = 1;
    int32_t fItemCount = 0;
    int32_t fContentHeight = 0;
    std::vector<int32_t> fGroupStart;
    std::vector<int32_t> fGroupTop;
    // The rows in layout order; compared, never read, when the order changes.
    std::vector<TRow*> fLayoutRows;

    std::vector<bool> fSelected;
    int32_t fSelectedCount = 0;
    int32_t fFocused = -1;
    int32_t fAnchor = -1;
    int32_t fHotItem = -1;
    std::u16string fHotHint;
    TGlyphListViewHintWindow* fHintWindow = nullptr;
    QPoint fPressPos;
    bool fDragArmed = false;

public:
    // The anchor of range selection (-1: none); the overview's selection helper restores it with the focus.
    void SetAnchorItem(int32_t aFlatIndex) {
        fAnchor = aFlatIndex >= -1 && aFlatIndex < fItemCount ? aFlatIndex : -1;
    }

    // A double click on a cell, with its flat index.
    std::function<void(int32_t aFlatIndex)> fOnItemDblClick;
    // While it answers true (a thread works on the font) the grid shows the picture it painted last and
    // takes no clicks, keys, zooms or drags: nothing of the font is read.
    std::function<bool()> fIsBusy;
    bool Busy() const { return fIsBusy && fIsBusy(); }

protected:
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;

private:
    void PaintCells(QPainter& aPainter);
    // The last picture of the viewport, shown again while busy.
    QImage fLastFrame;
};

} // namespace qm
