#pragma once
// TOpenTypeDesignerProofingForm, the shaping proof window of the OpenType designer: a tree
// of the shaping trace of the designer's preview text (the complete run), a picture of the same text
// shaped up to the breakpoint (the breakpoint run) with its glyph names, actions that move the
// breakpoint from item to item or lookup to lookup, and a filter that keeps the rows of the glyphs picked
// in the picture. The focused row's item and every breakpoint move go to the designer through two
// events; the designer shapes the runs (ShapeDesignerRun) and hands them back.
//
// Neither run is owned. The designer shapes them again in place, and ClearAndInit hands the old trace
// and records to the collector: the rows point at the complete run's trace and the filter list at the
// breakpoint run's records, so the designer calls RunAboutToChange with the run first, which drops the
// rows or the filter list (and the run) until the run comes back through UpdateGlyphRunComplete or
// UpdateGlyphRunBreakPoint.
//
// The Qt-free rules (rows, skipping, stepping, filter, picking, output) are in ui/designer/proof/.

#include "layout/shaping/run/glyph_positioning.h"
#include "ui/designer/proof/proof_tree.h"
#include "ui/shell/base_form.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QPoint>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QSpinBox;
class QSplitter;
class QToolBar;
class QTreeView;

namespace qm {

class TAppSettings;
class TBaseLayerInstance;
class TGlyphRun;
class TImageList;
class TOTLFDebugBase;
class TTrueTypeFontManager;

using TDebugDataOnSelectItem = std::function<void(QObject* aSender, TOTLFDebugBase* aDebugItem)>;
// aDebugItem nil: run to the end.
using TDebugDataOnSetBreakPoint = std::function<void(QObject* aSender, TOTLFDebugBase* aDebugItem)>;

// The hint and cursor of a control that shows a glyph run, at a point of the control: the glyph's name
// (empty over no glyph) and the hand cursor over a glyph the shaping engine changed. The cursor is set
// only when it changes; a new text cancels the hint shown and replaces the control's.
void ShowGlyphRunHint(QWidget* aControl, int32_t aX, int32_t aY, const TGlyphRun* aRun);

// The rows of a TProofTree: one column, the item's text, icon and breakpoint background.
class TProofTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TProofTreeModel(TProofTree& aTree, QObject* aParent = nullptr);

    // Resets the model around a change of the tree's nodes.
    void BeginChange();
    void EndChange();

    QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& aChild) const override;
    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;

    // The tree's node of a row (-1 for none) and the row of a node.
    int32_t NodeOf(const QModelIndex& aIndex) const;
    QModelIndex IndexOf(int32_t aNode) const;
    void SetImageList(const TImageList* aImageList) { fImageList = aImageList; }
    // The colour of ignored items' rows.
    void SetWindowColor(const QColor& aColor) { fWindowColor = aColor; }

private:
    TProofTree& fTree;
    const TImageList* fImageList = nullptr;
    QColor fWindowColor;
};

class TOpenTypeDesignerProofingForm : public TZtBaseForm<QWidget> {
    Q_OBJECT
public:
    // With an owner the window is a tool window above the owner's window.
    TOpenTypeDesignerProofingForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager,
                                  TBaseLayerInstance* aBaseLayerInstance);
    ~TOpenTypeDesignerProofingForm() override;

    // The run and the rows of its trace (FillProofing).
    void UpdateGlyphRunComplete(TGlyphRun* aGlyphRunComplete);
    // The run, the filter list emptied, the picture redrawn (UpdatePreview).
    void UpdateGlyphRunBreakPoint(TGlyphRun* aGlyphRunBreakpoint);
    // The designer's preview size.
    void UpdatePreviewSettings(int32_t aFontSize) { fFontSize = aFontSize; }
    // The designer is about to shape aRun again: the complete run's rows, or the breakpoint run's filter
    // list and picking, are dropped with the run. Any other run: nothing.
    void RunAboutToChange(TGlyphRun* aRun);

    // Only while the window is visible.
    void FillProofing();
    void UpdatePreview();
    // Applies "Filter" to the rows, then redraws the picture.
    void DoFilter();
    // The filter list emptied; the designer told (nil: run to the end); every row shown again.
    void DoSetBreakPointAt(TOTLFDebugBase* aItem);
    void TreeNext(TProofStepKind aKind);
    void TreePrevious(TProofStepKind aKind);

    TGlyphRun* GlyphRunComplete() const { return fGlyphRunComplete; }
    TGlyphRun* GlyphRunBreakpoint() const { return fGlyphRunBreakpoint; }
    const TProofTree& Tree() const { return fTree; }
    TProofTreeModel& Model() const { return *fModel; }
    const TGlyphPositioningList& FilterList() const { return fFilterList; }
    // The last picture drawn (null before the first).
    const QImage& Picture() const { return fPicture; }
    int32_t DragDistance() const { return fDragDist; }
    // The row of a node is shown (not hidden by the filter, nor any row above it).
    bool RowShown(int32_t aNode) const;

    TTrueTypeFontManager* fFontManager;
    TBaseLayerInstance* fBaseLayerInstance;
    TDebugDataOnSelectItem fDebugDataOnSelectItem;
    TDebugDataOnSetBreakPoint fDebugDataOnSetBreakPoint;

    QToolBar* tbMain;
    QAction* acBreakpoint;
    QAction* acRestart;
    QAction* acPreviousLookup;
    QAction* acPreviousMatch;
    QAction* acNextMatch;
    QAction* acNextLookup;
    QAction* acComplete;
    QAction* acFilter;
    QAction* acCompact;
    QTreeView* vstProofing;
    QSplitter* splContent;
    QWidget* pnlPreview;
    QToolBar* tbPreview;
    QSpinBox* seFontSize;
    QAction* acSpecialFill;
    QWidget* imPreview;
    QLineEdit* edPreviewOutput;

protected:
    void showEvent(QShowEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    friend class TProofPreviewBox;
    TAppSettings& Settings();
    void ReinitDPIAwareness();
    void ApplyRowVisibility();
    void SelectNode(int32_t aNode);
    void BreakpointAtSelected();
    void FocusChanged(const QModelIndex& aCurrent);
    void PaintPicture(QPainter& aPainter);
    void PreviewMousePress(QMouseEvent* aEvent);
    void PreviewMouseMove(QMouseEvent* aEvent);
    void PreviewMouseRelease(QMouseEvent* aEvent);
    bool PreviewCollapsed() const;

    TGlyphRun* fGlyphRunBreakpoint = nullptr;
    TGlyphRun* fGlyphRunComplete = nullptr;
    int32_t fFontSize = 0;
    TGlyphPositioningList fFilterList;
    bool fPreviewRectStart = false;
    bool fPreviewRectStarted = false;
    QPoint fFilterPosStart;
    QPoint fFilterPosEnd;
    int32_t fDragDist = 3;

    TProofTree fTree;
    TProofTreeModel* fModel;
    // The nodes whose rows the view hides now.
    std::vector<int32_t> fHiddenNodes;
    QImage fPicture;
    std::unique_ptr<TAppSettings> fOwnSettings;
    bool fCreated = false;
    bool fScreenFollowed = false;
};

} // namespace qm
