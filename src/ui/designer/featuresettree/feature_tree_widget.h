#pragma once
// The feature tree on screen: a QAbstractItemModel over the feature tree's node tree and the QTreeView
// that shows it. The view is the tree's host: a rebuild resets the model (before the old nodes go, after
// the new ones are sorted) and then puts the node tree's expansion, focus, selection and scroll offset
// onto the view; what the user expands, collapses, focuses and selects goes back into the node tree,
// where the feature tree decides on it.
//
// Drag and drop stays within the tree: only lookup rows are dragged, and a drop goes above the row
// under the pointer in the row's upper half and below it otherwise, never onto it.

#include "ui/designer/featuresettree/feature_tree.h"

#include <QtCore/QAbstractItemModel>
#include <QtWidgets/QTreeView>

#include <memory>

class QMimeData;

namespace qm {

class TAppSettings;
class TImageList;

class TFeatureTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The format of the rows a drag carries: the address of the tree they came from.
    static constexpr const char* kMimeType = "application/x-quillmoor-feature-tree-lookup";

    explicit TFeatureTreeModel(TVirtualKerningFeatureTree& aTree, QObject* aParent = nullptr);

    QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& aChild) const override;
    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    // A row's caption and icon; nothing for a row whose item was just deleted, and nothing when making
    // them fails.
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& aIndexes) const override;
    bool canDropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                         const QModelIndex& aParent) const override;
    // A drop at an insertion point: above the row aRow of aParent, or below its last row when aRow is
    // the row count; a drop onto a row (aRow -1) is refused.
    bool dropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                      const QModelIndex& aParent) override;

    // The drop of aData onto the node under the pointer.
    bool DropOnNode(const QMimeData* aData, Qt::DropAction aAction, TFeatureTreeNode* aTarget);
    TFeatureTreeNode* NodeOf(const QModelIndex& aIndex) const;
    QModelIndex IndexOf(const TFeatureTreeNode* aNode) const;
    void SetImageList(const TImageList* aImageList) { fImageList = aImageList; }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

private:
    bool CarriesThisTree(const QMimeData* aData) const;

    TVirtualKerningFeatureTree& fTree;
    const TImageList* fImageList = nullptr;
};

class TFeatureTreeWidget : public QTreeView, public IFeatureTreeHost {
    Q_OBJECT
public:
    explicit TFeatureTreeWidget(TAppSettings* aSettings, QWidget* aParent = nullptr);
    ~TFeatureTreeWidget() override;

    TVirtualKerningFeatureTree& Tree() { return *fTree; }
    TFeatureTreeModel& Model() { return *fModel; }
    void SetImageList(const TImageList* aImageList) { fModel->SetImageList(aImageList); }

    void BeginTreeUpdate() override;
    void EndTreeUpdate() override;
    void BeforeClear() override;
    void AfterRebuild() override;
    int32_t OffsetX() const override;
    int32_t OffsetY() const override;
    void SetOffsets(int32_t aX, int32_t aY) override;
    void ShowFocusedNode(bool aScroll, bool aCenter) override;
    void ApplyExpansion(TFeatureTreeNode* aNode) override;

protected:
    void currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) override;
    void selectionChanged(const QItemSelection& aSelected, const QItemSelection& aDeselected) override;
    void startDrag(Qt::DropActions aSupportedActions) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;

private:
    // The node tree's expansion below aNode, its focus and its selection onto the view.
    void ApplyExpansionBelow(TFeatureTreeNode* aNode);
    void ApplyFocusAndSelection();
    // The row under the pointer and where over it a drop goes; false where there is no row.
    bool DropTargetAt(const QPoint& aPos, QModelIndex& aIndex, TFeatureTreeDropMode& aMode) const;

    std::unique_ptr<TVirtualKerningFeatureTree> fTree;
    TFeatureTreeModel* fModel;
    int32_t fUpdateCount = 0;
    // Set while the view is given the node tree's state, so that it is not mirrored back.
    bool fApplying = false;
    bool fResetting = false;
    QRect fDropIndicator;
};

} // namespace qm
