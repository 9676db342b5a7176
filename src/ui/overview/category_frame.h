#pragma once
// TFrameCategory: the panel at the left of the font overview, a tree of the font's categories with their
// count texts and icons. It owns the category manager and the whole tree; the nodes are made once, by
// Initialize, and afterwards only their visibility, selection and expansion change. Virtual categories
// have no node: their children stand in their place. The frame reports the focused category to its host
// (the font document frame), which executes it into its glyph grid, remembers the collapsed nodes in the
// OverviewColCat setting and takes drops of font files anywhere and of the grid's glyphs onto export and
// OpenType-class nodes.

#include "fontdata/kinds/view_callbacks.h"
#include "rtl/string_list.h"
#include "ui/shell/base_frame.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QRect>
#include <QtWidgets/QTreeView>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QMimeData;

namespace qm {

class TAbstractCategory;
class TAppSettings;
class TCategoryManager;
class TFontContainer;
class TFontOverViewFrmSelectionHelper;
class TFrameCategory;
class TGlyphListView;
class TTrueTypeFontManager;

enum class TCategoryPopupAction : uint8_t { cpaAddCharacters, cpaCompleteCategory };

using TOnCategoryChange = std::function<void(TFrameCategory* aSender, TAbstractCategory* aNewCat)>;
using TOnCategoryPopupInit = std::function<void(TFrameCategory* aSender, TAbstractCategory* aCat,
                                                TCategoryPopupAction aPopupAction, bool& aEnabled)>;
using TOnCategoryPopupClick =
    std::function<void(TFrameCategory* aSender, TAbstractCategory* aCat, TCategoryPopupAction aPopupAction)>;

// The list of collapsed display names: sorted, case-sensitive, duplicates ignored, delimiter "|".
TStringList NewCollapsedCategoryList();
// Reads the stored form of the collapsed names into aNames (cleared first). A text whose quoted name never
// closes cannot be read: aNames stays empty and the answer is false.
bool ReadCollapsedCategories(std::u16string_view aText, TStringList& aNames);
// The stored form: the names separated by "|", a name holding a blank, a "|" or a double quote enclosed
// in double quotes with its double quotes doubled.
std::u16string CollapsedCategoriesText(const TStringList& aNames);

// The index into the application's 16-pixel icon list of a category's image number.
int32_t CategoryIconIndex(uint32_t aImageIndex);

// Where a node's texts go in its content rectangle: the count text right-aligned when the rectangle's
// right edge lies beyond 150 pixels, the name in what is left.
struct TCategoryCellLayout {
    bool ShowsCount = false;
    QRect CountRect;
    QRect NameRect;
};
TCategoryCellLayout LayoutCategoryCell(const QRect& aContent, int32_t aCountTextWidth);

// Glyphs dragged from the grid may land on an export category, a tag category or an OpenType class.
bool AcceptsGlyphDrop(const TAbstractCategory* aCategory);

// The model of the tree view: one item per non-virtual category below the root, in the tree's order; the
// items are made once and never change. The count text is the item's tool-tip-free second text, read by
// the delegate through CountTextRole.
class TCategoryTreeModel : public QAbstractItemModel {
public:
    static constexpr int CountTextRole = Qt::UserRole + 1;
    static constexpr int CategoryRole = Qt::UserRole + 2;

    explicit TCategoryTreeModel(QObject* aParent = nullptr);
    ~TCategoryTreeModel() override;
    TCategoryTreeModel(const TCategoryTreeModel&) = delete;
    TCategoryTreeModel& operator=(const TCategoryTreeModel&) = delete;

    // Makes the items of aRoot's descendants; aDefaultCategory gets the category marked as default.
    void Build(TAbstractCategory* aRoot, TAbstractCategory*& aDefaultCategory);
    void Clear();
    TAbstractCategory* CategoryOf(const QModelIndex& aIndex) const;
    // The first index, in tree order, carrying aCategory; invalid when none does.
    QModelIndex IndexOf(const TAbstractCategory* aCategory) const;
    // Every index in tree order (pre-order).
    std::vector<QModelIndex> AllIndexes() const;
    // Tells the view that names and count texts may have changed.
    void Refresh();

    QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& aChild) const override;
    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
    Qt::DropActions supportedDropActions() const override;

private:
    struct TNode {
        TAbstractCategory* Category = nullptr;
        TNode* Parent = nullptr;
        int32_t Row = 0;
        std::vector<std::unique_ptr<TNode>> Children;
    };
    void AddNodes(TAbstractCategory* aCategory, TNode* aNode, TAbstractCategory*& aDefaultCategory);
    QModelIndex IndexOfNode(const TNode* aNode) const;
    const TNode* NodeOf(const QModelIndex& aIndex) const;

    TNode fRoot;
};

// The tree view of the frame: hands its drags and drops to the frame.
class TCategoryTreeView : public QTreeView {
public:
    TCategoryTreeView(TFrameCategory& aFrame, QWidget* aParent);

protected:
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;
    void contextMenuEvent(QContextMenuEvent* aEvent) override;

private:
    TFrameCategory& fFrame;
};

class TFrameCategory : public TZtBaseFrame {
public:
    explicit TFrameCategory(QWidget* aParent = nullptr);
    TFrameCategory(const TFrameCategory&) = delete;
    TFrameCategory& operator=(const TFrameCategory&) = delete;
    // Frees the manager and with it the categories.
    ~TFrameCategory() override;

    TCategoryManager& CategoryManager() const { return *fCatMgr; }
    // The settings the collapsed nodes are read from and stored in (not owned; null: none kept).
    void SetAppSettings(TAppSettings* aSettings) { fAppSettings = aSettings; }
    // The host's grid and selection helper, for glyph drops; its font manager, whose Busy refuses drops.
    void SetListView(TGlyphListView* aListView) { fListView = aListView; }
    void SetSelectionHelper(TFontOverViewFrmSelectionHelper* aHelper) { fSelectionHelper = aHelper; }
    void SetFontManager(TTrueTypeFontManager* aFontManager) { fFontManager = aFontManager; }

    // Builds the tree view; the host calls it once, after assigning the font.
    void Initialize();
    // Recalculates the categories, then keeps a sensible selection and announces it again.
    void RecalculateCategories(TFontContainer& aFontContainer, bool aFull);
    TAbstractCategory* GetSelectedCategory() const;
    // The first top-level "Glyphs" category; null when there is none.
    TAbstractCategory* GetGlyphsCategory() const;
    // The node height for a new pixel density: 16 scaled from 96 pixels per inch, plus 2.
    void ReinitDPIAwareness(int32_t aCurrentPPI);
    // The tree takes the style's window and window-text colours.
    void StyleChanged();
    QModelIndex FindNodeByCategory(const TAbstractCategory* aCategory) const;
    // The node that takes the selection from a node (invalid: none): its next visible sibling, else its
    // previous one, else the default category's node ("Glyphs").
    QModelIndex FindReplacementNode(const QModelIndex& aNode) const;

    const TOnCategoryChange& OnCategoryChange() const { return fOnCatChange; }
    void SetOnCategoryChange(TOnCategoryChange aValue) { fOnCatChange = std::move(aValue); }
    const TOnCategoryPopupInit& OnCategoryPopupInit() const { return fOnCategoryPopupInit; }
    void SetOnCategoryPopupInit(TOnCategoryPopupInit aValue) { fOnCategoryPopupInit = std::move(aValue); }
    const TOnCategoryPopupClick& OnCategoryPopupClick() const { return fOnCategoryPopupClick; }
    void SetOnCategoryPopupClick(TOnCategoryPopupClick aValue) { fOnCategoryPopupClick = std::move(aValue); }
    // The sender of the dropped-file event is null: the frame is no TObjectEx.
    const TDragFontFiles& DragFontFiles() const { return fDragFontFiles; }
    void SetDragFontFiles(TDragFontFiles aValue) { fDragFontFiles = std::move(aValue); }

    QTreeView* Tree() const { return fTree; }
    TCategoryTreeModel& Model() const { return *fModel; }
    const TStringList& Collapsed() const { return fCollapsed; }
    int32_t DefaultNodeHeight() const { return fDefaultNodeHeight; }
    QMenu* PopupMenu() const { return fPopup; }
    QAction* AddCharactersAction() const { return fAddCharacters; }
    QAction* CompleteCategoryAction() const { return fCompleteCategory; }

    // Drops: whether the data may land on the node (invalid: outside every node); aFromHostGrid: the host's
    // grid is dragging the glyphs. Drop applies it.
    bool CanDrop(const QMimeData& aData, bool aFromHostGrid, const QModelIndex& aNode) const;
    // A drag started by a control of this program other than the host's grid (aSource: the drag's source,
    // null for one from outside the program) lands nowhere.
    bool RefusesDragSource(const QObject* aSource) const;
    // Whether a drag entering the tree may land on some node.
    bool AcceptsDragEntry(const QMimeData& aData, bool aFromHostGrid) const;
    void Drop(const QMimeData& aData, bool aFromHostGrid, const QModelIndex& aNode);
    // Whether the host's grid is dragging glyphs now.
    bool HostGridDragging() const;
    // Enables the menu items for the selected category (the host decides); without one they stay as
    // they were.
    void PreparePopup();
    void PopupClick(TCategoryPopupAction aAction);

private:
    void BuildTreeView();
    void UpdateTreeVisibility();
    void StoreColCat();
    void CategoryManagerChange(TAbstractCategory* aCategory);
    void FocusChanged(const QModelIndex& aCurrent);
    // Selects and focuses the node; when it is focused already, announces its category again.
    void SelectNode(const QModelIndex& aNode);
    bool IsVisibleNode(const QModelIndex& aNode) const;
    void ApplyNodeHeight();

    std::unique_ptr<TCategoryManager> fCatMgr;
    TCategoryTreeModel* fModel = nullptr;
    TCategoryTreeView* fTree = nullptr;
    QMenu* fPopup = nullptr;
    QAction* fAddCharacters = nullptr;
    QAction* fCompleteCategory = nullptr;
    TAbstractCategory* fDefaultCategory = nullptr;
    TOnCategoryChange fOnCatChange;
    TOnCategoryPopupInit fOnCategoryPopupInit;
    TOnCategoryPopupClick fOnCategoryPopupClick;
    TDragFontFiles fDragFontFiles;
    TStringList fCollapsed;
    bool fSkipStoreColCat = true;
    bool fInitialized = false;
    int32_t fDefaultNodeHeight = 19;
    TAppSettings* fAppSettings = nullptr;
    TGlyphListView* fListView = nullptr;
    TFontOverViewFrmSelectionHelper* fSelectionHelper = nullptr;
    TTrueTypeFontManager* fFontManager = nullptr;
};

} // namespace qm
