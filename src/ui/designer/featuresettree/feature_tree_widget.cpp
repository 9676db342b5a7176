/*
 * Shows the node tree of TVirtualKerningFeatureTree in a QTreeView, through an item model whose
 * indexes carry node pointers instead of copied data. The user's focusing, selecting, expanding
 * and collapsing is written into the node tree, whose focus change then drives the designer's
 * events. In the other direction the tree calls the widget as its host, and a rebuild must run
 * BeforeClear, the change of nodes, then AfterRebuild. fResetting and fApplying mark the times
 * when the view's signals come from such a call and must not be taken for user input. Drops end in
 * DoDrop, which changes the feature set.
 */
#include "ui/designer/featuresettree/feature_tree_widget.h"

#include "rtl/strings.h"
#include "ui/designer/change_tag_form.h"
#include "ui/shell/image_list.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>

#include <exception>
#include <functional>

namespace qm {

namespace {

// The rows paint no focus rectangle: the selection shows the focused row.
class TNoFocusRectDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        QStyleOptionViewItem option(aOption);
        // The style draws the rectangle only when this state bit is set. It is cleared in a copy
        // because the option passed in is const.
        option.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(aPainter, option, aIndex);
    }
};

// Keeps exceptions of the tree and the designer's handlers from passing through Qt's event code,
// which does not support that. The failure is logged under aWhat and the rest of aCall is lost, so
// a result captured by reference keeps the value it had before the throw.
void SafeCall(const char* aWhat, const std::function<void()>& aCall) {
    try {
        aCall();
    } catch (const std::exception& e) {
        qWarning("feature tree %s: %s", aWhat, e.what());
    } catch (...) {
        qWarning("feature tree %s: unknown failure", aWhat);
    }
}

// The tree's address as decimal text, for example "4096" for address 0x1000. It is only compared
// with another such text and never turned back into a pointer.
QByteArray TreeId(const TVirtualKerningFeatureTree& aTree) {
    return QByteArray::number(static_cast<qulonglong>(reinterpret_cast<quintptr>(&aTree)));
}

} // namespace

// ---- the model

TFeatureTreeModel::TFeatureTreeModel(TVirtualKerningFeatureTree& aTree, QObject* aParent)
    : QAbstractItemModel(aParent), fTree(aTree) {}

// Qt names the invisible root by an invalid index. For other indexes the pointer is the one
// createIndex stored, so an index is usable only while its node lives; this is why the nodes may
// be freed only inside a model reset.
TFeatureTreeNode* TFeatureTreeModel::NodeOf(const QModelIndex& aIndex) const {
    if (!aIndex.isValid()) {
        return fTree.Nodes().Root();
    }
    return static_cast<TFeatureTreeNode*>(aIndex.internalPointer());
}

// The inverse of NodeOf: the root, the one node without a parent, becomes the invalid index again.
// The row is the node's present position among its siblings, so a change of order makes older
// indexes wrong.
QModelIndex TFeatureTreeModel::IndexOf(const TFeatureTreeNode* aNode) const {
    if (aNode == nullptr || aNode->Parent() == nullptr) {
        return {};
    }
    return createIndex(aNode->Index(), 0, const_cast<TFeatureTreeNode*>(aNode));
}

QModelIndex TFeatureTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
    TFeatureTreeNode* parent = NodeOf(aParent);
    TFeatureTreeNode* child = parent != nullptr && aColumn == 0 ? parent->Child(aRow) : nullptr;
    return child != nullptr ? createIndex(aRow, 0, child) : QModelIndex();
}

QModelIndex TFeatureTreeModel::parent(const QModelIndex& aChild) const {
    if (!aChild.isValid()) {
        return {};
    }
    return IndexOf(NodeOf(aChild)->Parent());
}

int TFeatureTreeModel::rowCount(const QModelIndex& aParent) const {
    // By Qt's convention only the first column has children.
    if (aParent.column() > 0) {
        return 0;
    }
    TFeatureTreeNode* node = NodeOf(aParent);
    return node != nullptr ? node->ChildCount() : 0;
}

int TFeatureTreeModel::columnCount(const QModelIndex& aParent) const {
    (void)aParent;
    return 1;
}

QVariant TFeatureTreeModel::data(const QModelIndex& aIndex, int aRole) const {
    try {
        // An invalid index is mapped to nullptr here, not to the root. LiveData also gives nullptr
        // for ignored nodes, so a repaint during a deletion does not ask for the caption of an
        // object already freed.
        TAbstractNodeData* data =
            TVirtualKerningFeatureTree::LiveData(aIndex.isValid() ? NodeOf(aIndex) : nullptr);
        if (data == nullptr) {
            return {};
        }
        if (aRole == Qt::DisplayRole) {
            return QString::fromStdU16String(data->GetDisplayName());
        }
        if (aRole == Qt::DecorationRole && fImageList != nullptr) {
            const int32_t icon = data->GetIcon();
            // An icon number outside the list gives a row without an icon: with 5 images, 0 to 4
            // are used and -1 or 5 are not.
            if (icon >= 0 && icon < fImageList->Count()) {
                return fImageList->Icon(icon);
            }
        }
    } catch (const std::exception& e) {
        qWarning("feature tree text: %s", e.what());
    } catch (...) {
        qWarning("feature tree text: unknown failure");
    }
    return {};
}

Qt::ItemFlags TFeatureTreeModel::flags(const QModelIndex& aIndex) const {
    if (!aIndex.isValid()) {
        return Qt::NoItemFlags;
    }
    // Each row takes drops whatever it shows; DoDrop decides whether the target suits the lookup.
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (fTree.CanDrag(NodeOf(aIndex))) {
        result |= Qt::ItemIsDragEnabled;
    }
    return result;
}

Qt::DropActions TFeatureTreeModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions TFeatureTreeModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList TFeatureTreeModel::mimeTypes() const {
    return {QString::fromLatin1(kMimeType)};
}

QMimeData* TFeatureTreeModel::mimeData(const QModelIndexList& aIndexes) const {
    if (aIndexes.isEmpty()) {
        return nullptr;
    }
    // One node that cannot be dragged refuses the whole drag.
    for (const QModelIndex& index : aIndexes) {
        if (!fTree.CanDrag(NodeOf(index))) {
            return nullptr;
        }
    }
    auto* result = new QMimeData();
    // The data names only the tree, not the lookup. DoDrop takes the lookup from the first
    // selected node, so the selection must still be that of the drag's start when the drop
    // arrives.
    result->setData(QString::fromLatin1(kMimeType), TreeId(fTree));
    return result;
}

// A second feature tree uses the same format, so the format alone is not enough: the id must match
// too.
bool TFeatureTreeModel::CarriesThisTree(const QMimeData* aData) const {
    return aData != nullptr && aData->hasFormat(QString::fromLatin1(kMimeType)) &&
           aData->data(QString::fromLatin1(kMimeType)) == TreeId(fTree);
}

bool TFeatureTreeModel::canDropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                                        const QModelIndex& aParent) const {
    (void)aColumn;
    (void)aParent;
    // Qt passes row -1 for a drop onto an item. Only drops between rows are taken on this path.
    return aRow >= 0 && (aAction == Qt::CopyAction || aAction == Qt::MoveAction) && CarriesThisTree(aData);
}

bool TFeatureTreeModel::dropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                                     const QModelIndex& aParent) {
    if (!canDropMimeData(aData, aAction, aRow, aColumn, aParent)) {
        return false;
    }
    TFeatureTreeNode* parent = NodeOf(aParent);
    // Without children there is no node to stand for the gap, and row 0 would lead to Child(-1)
    // below. A row equal to the child count is valid: it is the gap after the last child.
    if (parent == nullptr || parent->ChildCount() == 0 || aRow > parent->ChildCount()) {
        return false;
    }
    // The row names the gap before the child of that number. With 3 children, rows 0 to 2 give
    // that child as the target, and row 3 gives child 2, the last one.
    TFeatureTreeNode* target = aRow < parent->ChildCount() ? parent->Child(aRow) : parent->Child(aRow - 1);
    return DropOnNode(aData, aAction, target);
}

bool TFeatureTreeModel::DropOnNode(const QMimeData* aData, Qt::DropAction aAction,
                                   TFeatureTreeNode* aTarget) {
    if (aAction != Qt::CopyAction && aAction != Qt::MoveAction) {
        return false;
    }
    const TFeatureTreeDropEffect effect =
        aAction == Qt::CopyAction ? TFeatureTreeDropEffect::deCopy : TFeatureTreeDropEffect::deMove;
    bool dropped = false;
    // If DoDrop throws, dropped stays false and the drop counts as refused.
    SafeCall("drop", [&] { dropped = fTree.DoDrop(aTarget, effect, CarriesThisTree(aData)); });
    return dropped;
}

// ---- the view

TFeatureTreeWidget::TFeatureTreeWidget(TAppSettings* aSettings, QWidget* aParent)
    : QTreeView(aParent), fTree(std::make_unique<TVirtualKerningFeatureTree>(aSettings)) {
    // The model keeps a reference to the tree, so the tree must exist first. The host is set only
    // after the model, since the host calls use fModel.
    fModel = new TFeatureTreeModel(*fTree, this);
    setModel(fModel);
    fTree->SetHost(this);
    // A delete asks its questions through the designer's delete dialog and confirmations.
    fTree->fDeleteQuestions = FeatureTreeDeleteQuestions(this);
    setItemDelegate(new TNoFocusRectDelegate(this));
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The drop position is drawn here: above or below a row, by halves.
    setDropIndicatorShown(false);
    setAutoScroll(true);
    // In milliseconds: how long a drag must rest on a collapsed row before the row opens.
    setAutoExpandDelay(700);
    // Rows the view expands or collapses while the model is reset may be of nodes already gone.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& aIndex) {
        // fExpanded is what survives a model reset, as the view forgets its own state then;
        // AfterRebuild reads it back.
        if (TFeatureTreeNode* node = fResetting ? nullptr : fModel->NodeOf(aIndex)) {
            node->fExpanded = true;
        }
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& aIndex) {
        if (TFeatureTreeNode* node = fResetting ? nullptr : fModel->NodeOf(aIndex)) {
            node->fExpanded = false;
        }
    });
}

TFeatureTreeWidget::~TFeatureTreeWidget() {
    // Taking the model away moves the view's current row: nothing of that reaches the tree's handlers.
    fResetting = true;
    // The order matters. Without a host, the tree's destruction cannot call into a widget that is
    // being taken apart. The view then lets go of the model, and the model goes before the tree it
    // refers to. Left to QObject, the child model would be deleted only after the fTree member.
    fTree->SetHost(nullptr);
    setModel(nullptr);
    delete fModel;
    fModel = nullptr;
    fTree.reset();
}

void TFeatureTreeWidget::BeginTreeUpdate() {
    // Updates may nest, and only the outermost pair switches painting. For Begin, Begin, End, End
    // the count runs 1, 2, 1, 0, and painting returns with the last End.
    if (fUpdateCount++ == 0) {
        setUpdatesEnabled(false);
    }
}

void TFeatureTreeWidget::EndTreeUpdate() {
    // An End without a Begin is ignored, so the count cannot go below 0.
    if (fUpdateCount > 0 && --fUpdateCount == 0) {
        setUpdatesEnabled(true);
    }
}

void TFeatureTreeWidget::BeforeClear() {
    // Must run while the old nodes still live, since the view's indexes point to them. The flag
    // goes up first, so that signals sent during the reset are not followed to nodes.
    fResetting = true;
    fModel->BeginReset();
}

void TFeatureTreeWidget::AfterRebuild() {
    // The reset makes the view drop its expansion, current row and selection, so all three are set
    // again from the nodes. The flag is lowered only after EndReset, which keeps the view's own
    // clearing from being written into the new nodes.
    fModel->EndReset();
    fResetting = false;
    ApplyExpansionBelow(fTree->Nodes().Root());
    ApplyFocusAndSelection();
}

int32_t TFeatureTreeWidget::OffsetX() const {
    return horizontalScrollBar()->value();
}

int32_t TFeatureTreeWidget::OffsetY() const {
    return verticalScrollBar()->value();
}

void TFeatureTreeWidget::SetOffsets(int32_t aX, int32_t aY) {
    // The scroll ranges follow the rows laid out, which a reset only schedules.
    executeDelayedItemsLayout();
    horizontalScrollBar()->setValue(aX);
    verticalScrollBar()->setValue(aY);
}

void TFeatureTreeWidget::ShowFocusedNode(bool aScroll, bool aCenter) {
    // Between BeforeClear and AfterRebuild there are no usable indexes. Nothing is lost by
    // returning, because AfterRebuild applies the focus and selection itself.
    if (fResetting) {
        return;
    }
    ApplyFocusAndSelection();
    if (aScroll) {
        const QModelIndex index = fModel->IndexOf(fTree->Nodes().FocusedNode());
        if (index.isValid()) {
            scrollTo(index, aCenter ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
        }
    }
}

void TFeatureTreeWidget::ApplyExpansion(TFeatureTreeNode* aNode) {
    if (!fResetting) {
        ApplyExpansionBelow(aNode);
    }
}

void TFeatureTreeWidget::ApplyExpansionBelow(TFeatureTreeNode* aNode) {
    fApplying = true;
    const TFeatureTreeNodes& nodes = fTree->Nodes();
    // The walk in tree order stops at the first node outside the subtree. For A with children A1
    // and A2, followed by B, the end is B and the walk visits A, A1 and A2. The root is not a row,
    // so from there the walk starts at the first node and runs until there are no more.
    TFeatureTreeNode* end = aNode == nodes.Root() ? nullptr : nodes.GetNextSkippingChildren(aNode);
    TFeatureTreeNode* first = aNode == nodes.Root() ? nodes.GetFirst() : aNode;
    for (TFeatureTreeNode* node = first; node != nullptr && node != end; node = nodes.GetNext(node)) {
        if (node->ChildCount() > 0) {
            const QModelIndex index = fModel->IndexOf(node);
            if (isExpanded(index) != node->fExpanded) {
                // setExpanded sends signals whose handlers write fExpanded. The wanted value is
                // read before the call and put back after it, so the node's flag holds whatever
                // the view signals.
                const bool expanded = node->fExpanded;
                setExpanded(index, expanded);
                node->fExpanded = expanded;
            }
        }
    }
    fApplying = false;
}

void TFeatureTreeWidget::ApplyFocusAndSelection() {
    // The node tree is the source here. Without the flag, currentChanged and selectionChanged
    // would write the half-applied state back and raise the designer's change events again.
    fApplying = true;
    const TFeatureTreeNodes& nodes = fTree->Nodes();
    QItemSelection selection;
    if (nodes.SelectedCount() > 0) {
        for (TFeatureTreeNode* node = nodes.GetFirst(); node != nullptr; node = nodes.GetNext(node)) {
            if (node->fSelected) {
                const QModelIndex index = fModel->IndexOf(node);
                selection.select(index, index);
            }
        }
    }
    // NoUpdate moves the current row without touching the selection, which the next call replaces
    // as a whole. An empty selection therefore clears the view's.
    selectionModel()->setCurrentIndex(fModel->IndexOf(nodes.FocusedNode()), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    fApplying = false;
}

void TFeatureTreeWidget::currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) {
    // The base class runs even when the change is not passed on, as the view needs it for its own
    // state.
    QTreeView::currentChanged(aCurrent, aPrevious);
    if (fApplying || fResetting) {
        return;
    }
    SafeCall("focus", [&] {
        TFeatureTreeNode* node = aCurrent.isValid() ? fModel->NodeOf(aCurrent) : nullptr;
        TFeatureTreeNodes& nodes = fTree->Nodes();
        // The selection follows first, as a click selects the row it focuses: the handlers of the
        // focus change read the selection.
        if (node != nullptr && selectionMode() != QAbstractItemView::NoSelection) {
            nodes.SelectOnly(node);
        }
        nodes.SetFocusedNode(node);
    });
}

void TFeatureTreeWidget::selectionChanged(const QItemSelection& aSelected,
                                          const QItemSelection& aDeselected) {
    QTreeView::selectionChanged(aSelected, aDeselected);
    if (fApplying || fResetting) {
        return;
    }
    TFeatureTreeNodes& nodes = fTree->Nodes();
    // Deselected rows go first. When the selection moves from one row to another, the node tree
    // then does not hold two selected nodes in between, for which queries such as GetActiveLookup
    // return nullptr.
    for (const QModelIndex& index : aDeselected.indexes()) {
        nodes.SetSelected(fModel->NodeOf(index), false);
    }
    for (const QModelIndex& index : aSelected.indexes()) {
        nodes.SetSelected(fModel->NodeOf(index), true);
    }
}

void TFeatureTreeWidget::startDrag(Qt::DropActions aSupportedActions) {
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !fTree->CanDrag(fModel->NodeOf(index))) {
        return;
    }
    QMimeData* dragged = fModel->mimeData({index});
    if (dragged == nullptr) {
        return;
    }
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, so it is not deleted here.
    drag->setMimeData(dragged);
    // The model has done everything by the time the drag ends; no rows are taken out afterwards.
    drag->exec(aSupportedActions & (Qt::CopyAction | Qt::MoveAction), Qt::MoveAction);
}

bool TFeatureTreeWidget::DropTargetAt(const QPoint& aPos, QModelIndex& aIndex,
                                      TFeatureTreeDropMode& aMode) const {
    // Over the empty space below the rows there is no target: the result is false and aMode keeps
    // the caller's value.
    aIndex = indexAt(aPos);
    if (!aIndex.isValid()) {
        return false;
    }
    const QRect rect = visualRect(aIndex);
    aMode = FeatureTreeDropModeAt(rect.top(), rect.height(), aPos.y());
    return true;
}

void TFeatureTreeWidget::dragEnterEvent(QDragEnterEvent* aEvent) {
    // The source check refuses drags from other widgets, another feature tree included, although
    // their data may have the same format.
    if (aEvent->source() == this &&
        aEvent->mimeData()->hasFormat(QString::fromLatin1(TFeatureTreeModel::kMimeType))) {
        aEvent->acceptProposedAction();
    } else {
        aEvent->ignore();
    }
}

void TFeatureTreeWidget::dragMoveEvent(QDragMoveEvent* aEvent) {
    // Every drag-over is taken; the indicator shows where the drop goes.
    QTreeView::dragMoveEvent(aEvent);
    QModelIndex index;
    TFeatureTreeDropMode mode = TFeatureTreeDropMode::dmAbove;
    const QRect old = fDropIndicator;
    fDropIndicator = QRect();
    if (DropTargetAt(aEvent->position().toPoint(), index, mode)) {
        const QRect rect = visualRect(index);
        // QRect's bottom is the last pixel row inside. For a row at top 40 with height 20, y is 40
        // or 59, and the line of 2 pixels covers 39 and 40, or 58 and 59.
        const int y = mode == TFeatureTreeDropMode::dmAbove ? rect.top() : rect.bottom();
        fDropIndicator = QRect(rect.left(), y - 1, viewport()->width() - rect.left(), 2);
    }
    // Drag moves arrive for each small pointer step; repainting only when the line has moved
    // avoids needless work.
    if (old != fDropIndicator) {
        viewport()->update();
    }
    aEvent->acceptProposedAction();
}

void TFeatureTreeWidget::dragLeaveEvent(QDragLeaveEvent* aEvent) {
    QTreeView::dragLeaveEvent(aEvent);
    fDropIndicator = QRect();
    viewport()->update();
}

void TFeatureTreeWidget::dropEvent(QDropEvent* aEvent) {
    // A drop ends the drag without a leave event, so the line must be removed here too, before any
    // early return.
    fDropIndicator = QRect();
    viewport()->update();
    QModelIndex index;
    TFeatureTreeDropMode mode = TFeatureTreeDropMode::dmAbove;
    if (aEvent->source() != this || !DropTargetAt(aEvent->position().toPoint(), index, mode)) {
        aEvent->ignore();
        return;
    }
    // The base class is not called, so the view's own row computation and dropMimeData are
    // bypassed: the target is the row under the pointer itself.
    if (fModel->DropOnNode(aEvent->mimeData(), aEvent->dropAction(), fModel->NodeOf(index))) {
        aEvent->acceptProposedAction();
    } else {
        aEvent->ignore();
    }
}

void TFeatureTreeWidget::paintEvent(QPaintEvent* aEvent) {
    // The rows are painted first, so that the line lies on top of them.
    QTreeView::paintEvent(aEvent);
    // A default QRect is null, which stands for no drop position.
    if (!fDropIndicator.isNull()) {
        QPainter painter(viewport());
        painter.fillRect(fDropIndicator, palette().color(QPalette::Highlight));
    }
}

} // namespace qm
