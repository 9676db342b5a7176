/*
 * Shows the manager's categories as a Qt tree with counts, and passes focus changes, drops and
 * menu clicks on to callbacks and the selection helper. The model's nodes hold plain pointers to
 * categories that belong to the manager, so the model has to be emptied before the manager goes. A
 * font change comes in through RecalculateCategories, which recounts, hides or shows rows, finds a
 * new focus if the old one is hidden, and ends in SelectNode; the focused category leaves through
 * FocusChanged. Which nodes are collapsed is kept by display name in fCollapsed and the settings,
 * and fSkipStoreColCat stops the tree's own filling from overwriting it. Until Initialize has
 * built the nodes, announcements from the manager are ignored.
 */
#include "ui/overview/category_frame.h"

#include "document/font_manager.h"
#include "foundation/application_settings.h"
#include "foundation/performance_manager.h"
#include "ui/dialogs/dialog_scaling.h"
#include "ui/overview/categories.h"
#include "ui/overview/glyph_categories.h"
#include "ui/overview/glyph_list_view.h"
#include "ui/overview/overview_selection_helper.h"
#include "ui/shell/image_module.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/shell_modules.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace qm {

// ---- the stored collapsed names

TStringList NewCollapsedCategoryList() {
    // BuildTreeView looks names up with Find, which needs the sorted order. Two nodes may share a
    // display name; with dupIgnore the second Add is simply dropped.
    TStringList list;
    list.SetCaseSensitive(true);
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupIgnore);
    list.SetDelimiter(u'|');
    return list;
}

namespace {

// Slots catch every failure: it is logged and the event loop goes on.
void ReportCurrentException() {
    // The bare throw raises the exception being handled again so that it can be told apart by
    // type. Call this from inside a catch block: with no exception in flight, throw ends the
    // program.
    try {
        throw;
    } catch (const std::exception& e) {
        qWarning("category tree: %s", e.what());
    } catch (...) {
        qWarning("category tree: unknown failure");
    }
}

// The split of the delimited text runs a quoted name to the end of the text when its closing quote is
// missing; such a text is not the form the frame writes, so none of it is taken.
bool QuotesBalanced(std::u16string_view aText) {
    const size_t n = aText.size();
    size_t p = 0;
    while (p < n) {
        const char16_t c = aText[p];
        // A quote opens a quoted name just at the start of the text, after a delimiter, or after a
        // blank or control character. In A"B|"C|D" the first quote is part of a name, while the
        // second opens one that runs over the inner delimiter to the last quote, so the text is
        // balanced. A|"B is not.
        if (c == u'"' && (p == 0 || aText[p - 1] == u'|' || aText[p - 1] <= u' ')) {
            ++p;
            bool closed = false;
            while (p < n) {
                if (aText[p] == u'"') {
                    // A doubled quote inside a quoted name stands for one quote character and does
                    // not close it: "a""b" is one closed name, while "a"" is still open at the end
                    // of the text.
                    if (p + 1 < n && aText[p + 1] == u'"') {
                        p += 2;
                        continue;
                    }
                    closed = true;
                    ++p;
                    break;
                }
                ++p;
            }
            if (!closed) {
                return false;
            }
            continue;
        }
        ++p;
    }
    return true;
}

} // namespace

bool ReadCollapsedCategories(std::u16string_view aText, TStringList& aNames) {
    // The list is emptied before the check, so a refused text leaves no names behind and the tree
    // comes up fully expanded. Delimiter, quote character and strictness have to match
    // CollapsedCategoriesText, or names written there would be split differently here.
    aNames.Clear();
    aNames.SetDelimiter(u'|');
    aNames.SetQuoteChar(u'"');
    aNames.SetStrictDelimiter(false);
    if (!QuotesBalanced(aText)) {
        return false;
    }
    aNames.SetDelimitedText(aText);
    return true;
}

std::u16string CollapsedCategoriesText(const TStringList& aNames) {
    // The format settings are made on a copy, since they change the list and aNames is const.
    TStringList copy = aNames;
    copy.SetDelimiter(u'|');
    copy.SetQuoteChar(u'"');
    copy.SetStrictDelimiter(false);
    return copy.DelimitedText();
}

int32_t CategoryIconIndex(uint32_t aImageIndex) {
    // Zero has an icon of its own; other indexes count on from 159, so the base category's index 1
    // gives icon 160.
    return aImageIndex == 0 ? 199 : 159 + static_cast<int32_t>(aImageIndex);
}

TCategoryCellLayout LayoutCategoryCell(const QRect& aContent, int32_t aCountTextWidth) {
    TCategoryCellLayout layout;
    // The name takes the whole cell unless a count is shown.
    layout.NameRect = aContent;
    // QRect's right() is the last pixel inside; the edge is the one after it.
    const int32_t rightEdge = aContent.x() + aContent.width();
    // The test is on the right edge, not the cell's width, so indentation does not matter and rows
    // ending at the same edge gain or lose their counts together. With x 0, width 200 and a count
    // 20 wide, the edge is 200: the count covers pixels 172 to 197 and the name ends at 171. At an
    // edge of 150 or less the name keeps the full cell.
    if (rightEdge > 150) {
        layout.ShowsCount = true;
        layout.CountRect = QRect(QPoint(rightEdge - aCountTextWidth - 8, aContent.top()),
                                 QPoint(rightEdge - 2 - 1, aContent.bottom()));
        // A count wider than the cell can push this edge left of the name's start; the delegate
        // clamps the negative width to 0 before it elides the name.
        layout.NameRect.setRight(rightEdge - aCountTextWidth - 8 - 1);
    }
    return layout;
}

bool AcceptsGlyphDrop(const TAbstractCategory* aCategory) {
    // These two types are the ones Drop has a branch for. A type added here without a branch there
    // would be accepted under the pointer and then do nothing. A null category gives false.
    return dynamic_cast<const TExportCategory*>(aCategory) != nullptr ||
           dynamic_cast<const ot_class::TGlyphTypeCategory*>(aCategory) != nullptr;
}

// ---- the model

TCategoryTreeModel::TCategoryTreeModel(QObject* aParent) : QAbstractItemModel(aParent) {}

TCategoryTreeModel::~TCategoryTreeModel() = default;

void TCategoryTreeModel::Build(TAbstractCategory* aRoot, TAbstractCategory*& aDefaultCategory) {
    // The reset makes the view forget its indexes, which point straight at the nodes freed here.
    // The default category is written only when one is found, so the caller clears its variable
    // first.
    beginResetModel();
    fRoot.Children.clear();
    fRoot.Category = aRoot;
    if (aRoot != nullptr) {
        AddNodes(aRoot, &fRoot, aDefaultCategory);
    }
    endResetModel();
}

void TCategoryTreeModel::Clear() {
    beginResetModel();
    fRoot.Children.clear();
    fRoot.Category = nullptr;
    endResetModel();
}

void TCategoryTreeModel::AddNodes(TAbstractCategory* aCategory, TNode* aNode,
                                  TAbstractCategory*& aDefaultCategory) {
    // The walk goes on after a match, so with several default categories the last one in tree
    // order wins.
    if (aCategory->IsDefaultCategory()) {
        aDefaultCategory = aCategory;
    }
    for (int32_t i = 0; i < aCategory->SubCategories().Count(); ++i) {
        TAbstractCategory* child = aCategory->SubCategories().Items(i);
        // The children of a virtual category are added to the same node, in its place. With A, a
        // virtual V holding B and C, and then D, the rows become A 0, B 1, C 2 and D 3.
        if (child->Properties().Contains(TCategoryFlag::cfVirtual)) {
            AddNodes(child, aNode, aDefaultCategory);
            continue;
        }
        auto node = std::make_unique<TNode>();
        node->Category = child;
        node->Parent = aNode;
        // The row is fixed when the node is appended. It stays right because nodes are never
        // inserted or removed one by one: the tree is rebuilt or cleared as a whole, and hiding a
        // row leaves the model alone.
        node->Row = static_cast<int32_t>(aNode->Children.size());
        // The address is taken before ownership moves into the list. It stays good while the list
        // grows, because the list moves its smart pointers and not the nodes; parent links and
        // model indexes rely on that.
        TNode* added = node.get();
        aNode->Children.push_back(std::move(node));
        AddNodes(child, added, aDefaultCategory);
    }
}

const TCategoryTreeModel::TNode* TCategoryTreeModel::NodeOf(const QModelIndex& aIndex) const {
    // An invalid index means the invisible root, which is how Qt asks for the top level.
    // CategoryOf answers null for the same index, since the root is not an item.
    if (!aIndex.isValid() || aIndex.model() != this) {
        return &fRoot;
    }
    return static_cast<const TNode*>(aIndex.internalPointer());
}

QModelIndex TCategoryTreeModel::IndexOfNode(const TNode* aNode) const {
    // The root has no index, so the parent of a top-level node comes out invalid, as Qt expects.
    if (aNode == nullptr || aNode == &fRoot) {
        return {};
    }
    return createIndex(aNode->Row, 0, const_cast<TNode*>(aNode));
}

TAbstractCategory* TCategoryTreeModel::CategoryOf(const QModelIndex& aIndex) const {
    if (!aIndex.isValid() || aIndex.model() != this) {
        return nullptr;
    }
    return NodeOf(aIndex)->Category;
}

QModelIndex TCategoryTreeModel::IndexOf(const TAbstractCategory* aCategory) const {
    if (aCategory == nullptr) {
        return {};
    }
    // A linear search over the nodes. Null, the root and virtual categories have no node and give
    // an invalid index.
    for (const QModelIndex& index : AllIndexes()) {
        if (CategoryOf(index) == aCategory) {
            return index;
        }
    }
    return {};
}

std::vector<QModelIndex> TCategoryTreeModel::AllIndexes() const {
    std::vector<QModelIndex> result;
    std::vector<const TNode*> stack;
    // A stack gives pre-order without recursion. Children are pushed last to first so that the
    // first is popped first: for A with B and C, followed by D, the order is A, B, C, D. Hidden
    // rows are included.
    for (auto it = fRoot.Children.rbegin(); it != fRoot.Children.rend(); ++it) {
        stack.push_back(it->get());
    }
    while (!stack.empty()) {
        const TNode* node = stack.back();
        stack.pop_back();
        result.push_back(IndexOfNode(node));
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    return result;
}

void TCategoryTreeModel::Refresh() {
    // Only the contents are reported as changed, not the structure, so expansion, focus and
    // selection survive a recount.
    for (const QModelIndex& index : AllIndexes()) {
        emit dataChanged(index, index, {Qt::DisplayRole, CountTextRole, Qt::DecorationRole});
    }
}

QModelIndex TCategoryTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
    const TNode* node = NodeOf(aParent);
    // A row or column out of range gives an invalid index, which also covers nodes without
    // children.
    if (aColumn != 0 || aRow < 0 || static_cast<size_t>(aRow) >= node->Children.size()) {
        return {};
    }
    return createIndex(aRow, 0, node->Children[static_cast<size_t>(aRow)].get());
}

QModelIndex TCategoryTreeModel::parent(const QModelIndex& aChild) const {
    if (!aChild.isValid()) {
        return {};
    }
    return IndexOfNode(NodeOf(aChild)->Parent);
}

int TCategoryTreeModel::rowCount(const QModelIndex& aParent) const {
    // Qt's convention for trees is that children hang under column 0 only.
    if (aParent.isValid() && aParent.column() != 0) {
        return 0;
    }
    return static_cast<int>(NodeOf(aParent)->Children.size());
}

int TCategoryTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TCategoryTreeModel::data(const QModelIndex& aIndex, int aRole) const {
    TAbstractCategory* category = CategoryOf(aIndex);
    if (category == nullptr) {
        return {};
    }
    switch (aRole) {
    case Qt::DisplayRole:
        return ToQString(category->DisplayName());
    case CountTextRole:
        return ToQString(category->DisplayProgress());
    case Qt::DecorationRole:
        if (dm != nullptr) {
            return dm->ilIcons16.Icon(CategoryIconIndex(category->ImageIndex()));
        }
        return {};
    case CategoryRole:
        // The pointer travels untyped, so a reader has to convert it back from void* to the
        // category.
        return QVariant::fromValue(static_cast<void*>(category));
    default:
        return {};
    }
}

Qt::ItemFlags TCategoryTreeModel::flags(const QModelIndex& aIndex) const {
    if (!aIndex.isValid()) {
        // The empty area below the nodes takes drops too, because a list of files may land
        // anywhere in the tree.
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

Qt::DropActions TCategoryTreeModel::supportedDropActions() const {
    return Qt::CopyAction;
}

// ---- the delegate

namespace {

class TCategoryItemDelegate : public QStyledItemDelegate {
public:
    TCategoryItemDelegate(TFrameCategory& aFrame, QObject* aParent)
        : QStyledItemDelegate(aParent), fFrame(aFrame) {}

    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        QStyleOptionViewItem option = aOption;
        initStyleOption(&option, aIndex);
        // The name is taken out of the option before the style draws, otherwise the style would
        // paint it as well, across the space kept for the count.
        const QString name = option.text;
        const QString count = aIndex.data(TCategoryTreeModel::CountTextRole).toString();
        option.text.clear();
        // The background, selection and icon as the style draws them; the texts ourselves.
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, widget);

        QRect content = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        content.adjust(3, 0, -3, 0);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const bool focused = widget != nullptr && widget->hasFocus();
        QColor color = option.palette.color(QPalette::Text);
        if (selected) {
            // The selected text colour follows the view's keyboard focus.
            color = option.palette.color(focused ? QPalette::Active : QPalette::Inactive,
                                         QPalette::HighlightedText);
        }
        // The painter is shared by the rows, so pen and font are put back afterwards.
        aPainter->save();
        aPainter->setPen(color);
        aPainter->setFont(option.font);
        const QFontMetrics metrics(option.font);
        const int32_t countWidth = metrics.horizontalAdvance(count);
        const TCategoryCellLayout layout = LayoutCategoryCell(content, countWidth);
        if (layout.ShowsCount) {
            aPainter->drawText(layout.CountRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                               metrics.elidedText(count, Qt::ElideRight, layout.CountRect.width()));
        }
        aPainter->drawText(layout.NameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           metrics.elidedText(name, Qt::ElideRight, std::max(0, layout.NameRect.width())));
        aPainter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
        QSize size = QStyledItemDelegate::sizeHint(aOption, aIndex);
        // The frame sets one height for every row, which setUniformRowHeights relies on: the view
        // measures one row and applies the result to the rest.
        size.setHeight(fFrame.DefaultNodeHeight());
        return size;
    }

private:
    TFrameCategory& fFrame;
};

bool HasFileList(const QMimeData& aData) {
    if (!aData.hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = aData.urls();
    // One local file is enough, so a mixed list is accepted and Drop leaves out the entries that
    // are not local.
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace

// ---- the view

TCategoryTreeView::TCategoryTreeView(TFrameCategory& aFrame, QWidget* aParent)
    : QTreeView(aParent), fFrame(aFrame) {}

void TCategoryTreeView::dragEnterEvent(QDragEnterEvent* aEvent) {
    try {
        // The entry is taken for what may land on some node; each move then decides by the node under it.
        if (!fFrame.RefusesDragSource(aEvent->source()) &&
            fFrame.AcceptsDragEntry(*aEvent->mimeData(), fFrame.HostGridDragging())) {
            // The base handler is not called here, so the answer and the dragging state are both
            // set by hand.
            aEvent->setDropAction(Qt::CopyAction);
            aEvent->accept();
            // Hovering over a collapsed node opens it, and the edges scroll.
            setState(DraggingState);
        } else {
            aEvent->ignore();
        }
    } catch (...) {
        aEvent->ignore();
        ReportCurrentException();
    }
}

void TCategoryTreeView::dragMoveEvent(QDragMoveEvent* aEvent) {
    try {
        // The view's own handling runs the opening of hovered nodes and the scrolling at the edges; the
        // answer is ours.
        QTreeView::dragMoveEvent(aEvent);
        const QModelIndex node = indexAt(aEvent->position().toPoint());
        if (!fFrame.RefusesDragSource(aEvent->source()) &&
            fFrame.CanDrop(*aEvent->mimeData(), fFrame.HostGridDragging(), node)) {
            aEvent->setDropAction(Qt::CopyAction);
            // The rectangle tells Qt that the answer holds while the pointer stays on this row.
            // Over empty space it is an empty one.
            aEvent->accept(visualRect(node));
        } else {
            aEvent->ignore(visualRect(node));
        }
    } catch (...) {
        aEvent->ignore();
        ReportCurrentException();
    }
}

void TCategoryTreeView::dropEvent(QDropEvent* aEvent) {
    // The base handler, which would end the drag, is not called, so the scroll timer and the
    // dragging state are cleared here, before anything can throw.
    stopAutoScroll();
    setState(NoState);
    try {
        const QModelIndex node = indexAt(aEvent->position().toPoint());
        // Read once, so that the check and the drop itself work from the same answer.
        const bool fromGrid = fFrame.HostGridDragging();
        if (!fFrame.RefusesDragSource(aEvent->source()) &&
            fFrame.CanDrop(*aEvent->mimeData(), fromGrid, node)) {
            aEvent->setDropAction(Qt::CopyAction);
            aEvent->accept();
            fFrame.Drop(*aEvent->mimeData(), fromGrid, node);
        } else {
            aEvent->ignore();
        }
    } catch (...) {
        aEvent->ignore();
        ReportCurrentException();
    }
}

void TCategoryTreeView::contextMenuEvent(QContextMenuEvent* aEvent) {
    try {
        // Right-click selects: the node under the pointer becomes the focused one first.
        const QModelIndex node = indexAt(aEvent->pos());
        if (node.isValid()) {
            // The focus change runs through FocusChanged at once, so the category is already
            // announced and selected when PreparePopup reads it. A click on empty space leaves the
            // selection alone, and the menu then applies to that.
            setCurrentIndex(node);
        }
        fFrame.PreparePopup();
        fFrame.PopupMenu()->popup(aEvent->globalPos());
    } catch (...) {
        ReportCurrentException();
    }
}

// ---- the frame

TFrameCategory::TFrameCategory(QWidget* aParent)
    : TZtBaseFrame(aParent), fCollapsed(NewCollapsedCategoryList()) {
    setObjectName(QStringLiteral("FrameCategory"));
    // Storing stays off until BuildTreeView has applied the saved state; before that, the list of
    // collapsed names would be empty and would overwrite the setting.
    fSkipStoreColCat = true;
    fCatMgr = CreateCategoryTree();
    fCatMgr->SetOnChange(
        [this](TCategoryManager*, TAbstractCategory* aCategory) { CategoryManagerChange(aCategory); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fModel = new TCategoryTreeModel(this);
    fTree = new TCategoryTreeView(*this, this);
    fTree->setObjectName(QStringLiteral("vstTree"));
    fTree->setFrameShape(QFrame::NoFrame);
    fTree->setHeaderHidden(true);
    fTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fTree->setIndentation(18);
    fTree->setRootIsDecorated(true);
    fTree->setUniformRowHeights(true);
    fTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    fTree->setSelectionMode(QAbstractItemView::SingleSelection);
    fTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fTree->setIconSize(QSize(16, 16));
    fTree->setAcceptDrops(true);
    fTree->viewport()->setAcceptDrops(true);
    fTree->setDropIndicatorShown(false);
    fTree->setDragDropMode(QAbstractItemView::DropOnly);
    fTree->setAutoExpandDelay(700);
    fTree->setContextMenuPolicy(Qt::DefaultContextMenu);
    fTree->setItemDelegate(new TCategoryItemDelegate(*this, fTree));
    // The model has to be set before the connection below, because setModel gives the view a new
    // selection model and a connection to the earlier one would not hear its changes.
    fTree->setModel(fModel);
    layout->addWidget(fTree);

    connect(fTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& aCurrent, const QModelIndex&) {
                try {
                    FocusChanged(aCurrent);
                } catch (...) {
                    ReportCurrentException();
                }
            });
    // The index is not used: each expansion or collapse writes the whole list anew.
    auto storeGuarded = [this](const QModelIndex&) {
        try {
            StoreColCat();
        } catch (...) {
            ReportCurrentException();
        }
    };
    connect(fTree, &QTreeView::expanded, this, storeGuarded);
    connect(fTree, &QTreeView::collapsed, this, storeGuarded);

    fPopup = new QMenu(this);
    fPopup->setObjectName(QStringLiteral("TBpmCategory"));
    fAddCharacters = fPopup->addAction(QStringLiteral("&Add Character(s)..."));
    fAddCharacters->setObjectName(QStringLiteral("miAddCharacters"));
    fCompleteCategory = fPopup->addAction(QStringLiteral("&Complete Category"));
    fCompleteCategory->setObjectName(QStringLiteral("miCompleteCategory"));
    connect(fAddCharacters, &QAction::triggered, this, [this] {
        try {
            PopupClick(TCategoryPopupAction::cpaAddCharacters);
        } catch (...) {
            ReportCurrentException();
        }
    });
    connect(fCompleteCategory, &QAction::triggered, this, [this] {
        try {
            PopupClick(TCategoryPopupAction::cpaCompleteCategory);
        } catch (...) {
            ReportCurrentException();
        }
    });
    ApplyNodeHeight();
}

TFrameCategory::~TFrameCategory() {
    // The view lets go of the items before the categories they point at go.
    fTree->setModel(nullptr);
    // The tree and model are children of the frame and are deleted by the base class, after the
    // frame's own members are gone. They would otherwise still point at categories that no longer
    // exist.
    fModel->Clear();
    fCatMgr->SetOnChange(nullptr);
}

void TFrameCategory::Initialize() {
    // The nodes come first: the flag lets CategoryManagerChange through, and that looks for a node
    // to select.
    BuildTreeView();
    fInitialized = true;
}

void TFrameCategory::BuildTreeView() {
    ReadCollapsedCategories(fAppSettings != nullptr ? fAppSettings->OverviewColCat : std::u16string(),
                            fCollapsed);
    // Each setExpanded below can signal a change, and StoreColCat would then clear fCollapsed
    // while this loop is still looking names up in it. The flag is lowered on both ways out, so a
    // failure does not switch storing off for good.
    fSkipStoreColCat = true;
    try {
        {
            const TPerformanceTimerScope timer(u"CatToTreeview");
            fDefaultCategory = nullptr;
            fModel->Build(fCatMgr->RootItem(), fDefaultCategory);
        }
        UpdateTreeVisibility();
        for (const QModelIndex& index : fModel->AllIndexes()) {
            if (fModel->rowCount(index) == 0) {
                continue;
            }
            int32_t at = 0;
            // Just the found or not found answer counts; the position is ignored. A name that is
            // not in the list means expanded, so a new category starts open.
            const bool collapsed = fCollapsed.Find(fModel->CategoryOf(index)->DisplayName(), at);
            fTree->setExpanded(index, !collapsed);
        }
    } catch (...) {
        fSkipStoreColCat = false;
        throw;
    }
    fSkipStoreColCat = false;
}

void TFrameCategory::UpdateTreeVisibility() {
    const TPerformanceTimerScope timer(u"UpdateTreeVisibility");
    fTree->setUpdatesEnabled(false);
    for (const QModelIndex& index : fModel->AllIndexes()) {
        const bool hidden = !fModel->CategoryOf(index)->Visible();
        // Rows already in the right state are left alone, which spares the view needless layout
        // work. Painting is held back until the counts are refreshed as well.
        if (fTree->isRowHidden(index.row(), index.parent()) != hidden) {
            fTree->setRowHidden(index.row(), index.parent(), hidden);
        }
    }
    fModel->Refresh();
    fTree->setUpdatesEnabled(true);
}

void TFrameCategory::StoreColCat() {
    if (fSkipStoreColCat) {
        return;
    }
    fCollapsed.Clear();
    for (const QModelIndex& index : fModel->AllIndexes()) {
        // Nodes without children are skipped, as they report themselves not expanded and would
        // otherwise be stored as collapsed.
        if (fModel->rowCount(index) > 0 && !fTree->isExpanded(index)) {
            fCollapsed.Add(fModel->CategoryOf(index)->DisplayName());
        }
    }
    if (fAppSettings != nullptr) {
        fAppSettings->OverviewColCat = CollapsedCategoriesText(fCollapsed);
    }
}

bool TFrameCategory::IsVisibleNode(const QModelIndex& aNode) const {
    // A row can be shown in its own right and still sit under a hidden ancestor, so the whole
    // chain up to the top is checked. An invalid node is not visible.
    for (QModelIndex index = aNode; index.isValid(); index = index.parent()) {
        if (fTree->isRowHidden(index.row(), index.parent())) {
            return false;
        }
    }
    return aNode.isValid();
}

QModelIndex TFrameCategory::FindReplacementNode(const QModelIndex& aNode) const {
    const QModelIndex start = aNode.isValid() ? aNode : fModel->index(0, 0);
    if (start.isValid()) {
        const QModelIndex parent = start.parent();
        const int rows = fModel->rowCount(parent);
        // The nearest visible sibling below is preferred, then the nearest above: from row 2 of 5
        // the order is 3, 4, 1, 0. If none is visible the default category is used, and without
        // one the result is invalid, which SelectNode ignores.
        for (int row = start.row() + 1; row < rows; ++row) {
            const QModelIndex sibling = fModel->index(row, 0, parent);
            if (IsVisibleNode(sibling)) {
                return sibling;
            }
        }
        for (int row = start.row() - 1; row >= 0; --row) {
            const QModelIndex sibling = fModel->index(row, 0, parent);
            if (IsVisibleNode(sibling)) {
                return sibling;
            }
        }
    }
    return fModel->IndexOf(fDefaultCategory);
}

void TFrameCategory::RecalculateCategories(TFontContainer& aFontContainer, bool aFull) {
    {
        const TPerformanceTimerScope timer(u"RecalculateCategories");
        fCatMgr->RecalculateCategories(aFontContainer, aFull);
    }
    const QModelIndex focused = fTree->currentIndex();
    UpdateTreeVisibility();
    QModelIndex node = focused;
    if (!focused.isValid()) {
        node = FindReplacementNode(QModelIndex());
    } else if (!IsVisibleNode(focused)) {
        // Deselected by hand, because a hidden row stays selected and GetSelectedCategory would go
        // on returning it if no replacement is found.
        fTree->selectionModel()->select(focused, QItemSelectionModel::Deselect);
        node = FindReplacementNode(focused);
    }
    // This runs even when the focus has not moved: the category is then announced again, so the
    // listener can fill the grid from the changed font.
    SelectNode(node);
}

void TFrameCategory::SelectNode(const QModelIndex& aNode) {
    if (!aNode.isValid()) {
        return;
    }
    // Qt sends currentChanged only when the index really changes, so for the same node the
    // announcement is made directly. In the other branch the signal makes it, and calling
    // FocusChanged there too would announce twice. A failure in the direct call reaches the
    // caller, while one behind the signal is logged by the slot.
    if (aNode == fTree->currentIndex()) {
        fTree->selectionModel()->select(aNode, QItemSelectionModel::ClearAndSelect);
        FocusChanged(aNode);
    } else {
        fTree->selectionModel()->setCurrentIndex(aNode, QItemSelectionModel::ClearAndSelect);
    }
}

void TFrameCategory::CategoryManagerChange(TAbstractCategory* aCategory) {
    if (!fInitialized) {
        return;
    }
    // Visibility is brought up to date first, even for a category without a node, where nothing is
    // selected afterwards.
    UpdateTreeVisibility();
    const QModelIndex node = fModel->IndexOf(aCategory);
    if (!node.isValid()) {
        return;
    }
    SelectNode(node);
}

void TFrameCategory::FocusChanged(const QModelIndex& aCurrent) {
    // An index that is no longer the current one is dropped, so a focus that has already moved on
    // is not announced late.
    if (!aCurrent.isValid() || aCurrent != fTree->currentIndex()) {
        return;
    }
    if (fOnCatChange) {
        const TPerformanceTimerScope timer(u"vstTreeFocusChanged");
        fOnCatChange(this, fModel->CategoryOf(aCurrent));
    }
}

TAbstractCategory* TFrameCategory::GetSelectedCategory() const {
    // This reads the selection, not the focused index, so it gives null when a node has been
    // deselected while still current.
    const QModelIndexList selected = fTree->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return nullptr;
    }
    // The first selected in tree order.
    QModelIndex first = selected.front();
    for (const QModelIndex& index : fModel->AllIndexes()) {
        if (selected.contains(index)) {
            first = index;
            break;
        }
    }
    return fModel->CategoryOf(first);
}

TAbstractCategory* TFrameCategory::GetGlyphsCategory() const {
    const TCategoryList& top = fCatMgr->RootItem()->SubCategories();
    for (int32_t i = 0; i < top.Count(); ++i) {
        // The category is found by type, so neither its name nor its position matters, but only
        // direct children of the root are looked at.
        if (dynamic_cast<TAllGlyphCategory*>(top.Items(i)) != nullptr) {
            return top.Items(i);
        }
    }
    return nullptr;
}

QModelIndex TFrameCategory::FindNodeByCategory(const TAbstractCategory* aCategory) const {
    return fModel->IndexOf(aCategory);
}

void TFrameCategory::ApplyNodeHeight() {
    // The delegate answers the height; the view asks again after a layout change.
    fTree->doItemsLayout();
}

void TFrameCategory::ReinitDPIAwareness(int32_t aCurrentPPI) {
    fTree->setUpdatesEnabled(false);
    // The 2 extra pixels are added after scaling, so they stay the same at every DPI.
    fDefaultNodeHeight = ScaleFrom96DPI(16, aCurrentPPI) + 2;
    ApplyNodeHeight();
    fTree->setUpdatesEnabled(true);
}

void TFrameCategory::StyleChanged() {
    QPalette palette = fTree->palette();
    const QPalette appPalette = QApplication::palette();
    // Four roles are copied from the application's palette; the selection colours are left as the
    // tree has them.
    palette.setColor(QPalette::Base, appPalette.color(QPalette::Base));
    palette.setColor(QPalette::Window, appPalette.color(QPalette::Window));
    palette.setColor(QPalette::Text, appPalette.color(QPalette::Text));
    palette.setColor(QPalette::WindowText, appPalette.color(QPalette::WindowText));
    fTree->setPalette(palette);
}

bool TFrameCategory::HostGridDragging() const {
    return fListView != nullptr && fListView->IsDragging();
}

bool TFrameCategory::RefusesDragSource(const QObject* aSource) const {
    // No source widget means the drag comes from another application, which is allowed. From
    // inside this one, just the frame's own list view or its viewport will do, and with no list
    // view set every inner source is refused.
    if (aSource == nullptr) {
        return false;
    }
    return fListView == nullptr || (aSource != fListView && aSource != fListView->viewport());
}

bool TFrameCategory::AcceptsDragEntry(const QMimeData& aData, bool aFromHostGrid) const {
    if (fFontManager != nullptr && fFontManager->Busy()) {
        return false;
    }
    // This is looser than CanDrop: no node is asked for, as the pointer may enter over a row that
    // takes nothing and move on to one that does.
    return HasFileList(aData) || (aFromHostGrid && fSelectionHelper != nullptr &&
                                  aData.hasFormat(QString::fromLatin1(kGlyphDragMimeType)));
}

bool TFrameCategory::CanDrop(const QMimeData& aData, bool aFromHostGrid, const QModelIndex& aNode) const {
    if (fFontManager != nullptr && fFontManager->Busy()) {
        return false;
    }
    // Files are tested first and need no node. Glyphs need the host grid as their source, a
    // selection helper and a node whose category takes them.
    if (HasFileList(aData)) {
        return true;
    }
    return aFromHostGrid && fSelectionHelper != nullptr &&
           aData.hasFormat(QString::fromLatin1(kGlyphDragMimeType)) && aNode.isValid() &&
           AcceptsGlyphDrop(fModel->CategoryOf(aNode));
}

void TFrameCategory::Drop(const QMimeData& aData, bool aFromHostGrid, const QModelIndex& aNode) {
    // Repeating the check here also guarantees, for the glyph branch below, that the helper and
    // the node's category are there.
    if (!CanDrop(aData, aFromHostGrid, aNode)) {
        return;
    }
    if (HasFileList(aData)) {
        TStringList files;
        for (const QUrl& url : aData.urls()) {
            if (url.isLocalFile()) {
                files.Add(FromQString(url.toLocalFile()));
            }
        }
        if (fDragFontFiles) {
            fDragFontFiles(nullptr, files);
        }
        // A drag carrying both files and glyphs is handled as files alone.
        return;
    }
    TAbstractCategory* category = fModel->CategoryOf(aNode);
    if (auto* exportCategory = dynamic_cast<TExportCategory*>(category)) {
        fSelectionHelper->IncludeExports(exportCategory->ExportTag());
    } else if (auto* typeCategory = dynamic_cast<ot_class::TGlyphTypeCategory*>(category)) {
        fSelectionHelper->SetType(typeCategory->GlyphType());
    }
}

void TFrameCategory::PreparePopup() {
    TAbstractCategory* category = GetSelectedCategory();
    if (category == nullptr) {
        // With nothing selected the actions keep their last state; a click then has no effect,
        // because PopupClick looks at the selection again.
        return;
    }
    // Without a handler both actions are enabled. With one, it is asked once and its single answer
    // is applied to both.
    bool enabled = true;
    if (fOnCategoryPopupInit) {
        fOnCategoryPopupInit(this, category, TCategoryPopupAction::cpaCompleteCategory, enabled);
    }
    fAddCharacters->setEnabled(enabled);
    fCompleteCategory->setEnabled(enabled);
}

void TFrameCategory::PopupClick(TCategoryPopupAction aAction) {
    // The category is read when the action is clicked, not when the menu opened, so a selection
    // changed in between is the one that counts.
    TAbstractCategory* category = GetSelectedCategory();
    if (category != nullptr && fOnCategoryPopupClick) {
        fOnCategoryPopupClick(this, category, aAction);
    }
}

} // namespace qm
