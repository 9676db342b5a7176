#pragma once
// TOpenTypeDesignerSearchForm, the "OpenType Explorer": a floating tool window of the OpenType designer
// that shows where a glyph ("A") or a glyph class ("@name") is used in the layout model, as a tree of
// the classes holding the glyph and of the lookups, subtables and items that use it. Three filters hide
// substitution, positioning or contextual lookups with their subtrees. The focused entry goes to the
// designer, which shows the item on its pages.
//
// The result is the explorer model of the layout (TOTLFExplorerRoot), rebuilt only while the window is
// visible. The rows point at the model's objects, which a rebuild frees: the view's model is reset
// before the explorer recomputes, and a result that a deletion in the layout made stale shows and hands
// out nothing until the next rebuild.

#include "ui/shell/base_form.h"

#include <QtCore/QAbstractItemModel>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QToolBar;
class QTreeView;

namespace qm {

class TImageList;
class TOTLFExplorerBase;
class TOTLFExplorerRoot;
class TOpenTypeFeatureSet;
class TTrueTypeFontManager;

using TExplorerDataOnSelectItem =
    std::function<void(QObject* aSender, TOTLFExplorerBase* aObject, int32_t aColumn)>;

// The rows of the explorer: one per explorer object below the root, in the root's order.
class TExplorerTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TExplorerTreeModel(TOTLFExplorerRoot& aRoot, QObject* aParent = nullptr);
    ~TExplorerTreeModel() override;

    // Resets the model and drops its rows, before the root frees its objects.
    void BeginRebuild();
    // Rows for the root's objects, and the end of the reset.
    void EndRebuild();

    QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& aChild) const override;
    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    // The object's display name and icon; nothing for a stale result or when making them fails.
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;

    // The row's object; nullptr for no row and for a stale result.
    TOTLFExplorerBase* ObjectOf(const QModelIndex& aIndex) const;
    // Whether the row is a lookup entry the filters hide (read when the rows were made).
    bool IsHiddenBy(const QModelIndex& aIndex, bool aFilterGSUB, bool aFilterGPOS, bool aFilterContext) const;
    void SetImageList(const TImageList* aImageList) { fImageList = aImageList; }

private:
    struct TNode;
    void AddChildren(TNode& aNode);
    TNode* NodeOf(const QModelIndex& aIndex) const;

    TOTLFExplorerRoot& fRoot;
    std::unique_ptr<TNode> fTop;
    const TImageList* fImageList = nullptr;
};

class TOpenTypeDesignerSearchForm : public TZtBaseForm<QWidget> {
    Q_OBJECT
public:
    // With an owner the window is a tool window above the owner's window.
    TOpenTypeDesignerSearchForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager,
                                TOpenTypeFeatureSet* aFeatureSet);
    ~TOpenTypeDesignerSearchForm() override;

    // Rebuilds the result for the search text while the window is visible; nothing while it is hidden.
    void UpdateExplorer();
    // Shows or hides each lookup entry by the filters, without a new search.
    void ApplyFilters();

    TOTLFExplorerRoot& Explorer() const { return *fOpenTypeExplorer; }
    TExplorerTreeModel& Model() const { return *fModel; }

    TTrueTypeFontManager* fFontManager;
    TOpenTypeFeatureSet* fFeatureSet;
    TExplorerDataOnSelectItem fExplorerDataOnSelectItem;

    QToolBar* tbMain;
    QComboBox* edSearch;
    QAction* acFilterGSUB;
    QAction* acFilterGPOS;
    QAction* acFilterContext;
    QTreeView* vstExplorer;

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    void AssignImageLists();
    void FocusChanged(const QModelIndex& aCurrent);

    std::unique_ptr<TOTLFExplorerRoot> fOpenTypeExplorer;
    TExplorerTreeModel* fModel;
    bool fScreenFollowed = false;
};

} // namespace qm
