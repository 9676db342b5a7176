/*
 * Shows a font's layout as a searchable tree in a tool window and reports the entry the user moves
 * to. The explorer objects hold the content. The model mirrors them in nodes of its own, and the
 * view shows those nodes. A new search text or a show rebuilds explorer and nodes together,
 * between BeginRebuild and EndRebuild, while the filter buttons only hide or reveal rows that
 * exist. Nodes point at explorer objects without owning them, so the model has to go before the
 * explorer does.
 */
#include "ui/designer/open_type_designer_search_form.h"

#include "document/font_manager.h"
#include "foundation/exception_handler.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/layout_explorer.h"
#include "rtl/exceptions.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/image_list.h"
#include "ui/shell/image_module.h"
#include "ui/shell/shell_modules.h"
#include "ui/shell/window_placement.h"

#include <QtGui/QWindow>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace qm {

namespace {

constexpr std::u16string_view kExplorerPlacementKey = u"OTLE";

} // namespace

// ---- the model

struct TExplorerTreeModel::TNode {
    // Not owned: it belongs to the explorer tree and is valid until that tree is next updated or
    // cleared.
    TOTLFExplorerBase* Object = nullptr;
    TNode* Parent = nullptr;
    // Position within Parent->Children, kept so that parent() can build an index without searching
    // the siblings.
    int Row = 0;
    // This flag and the three below are copied from the lookup during the rebuild, so filtering
    // reads the node alone and never follows the object pointer.
    bool IsLookup = false;
    bool IsGSUB = false;
    bool IsGPOS = false;
    bool IsChainedContext = false;
    std::vector<std::unique_ptr<TNode>> Children;
};

TExplorerTreeModel::TExplorerTreeModel(TOTLFExplorerRoot& aRoot, QObject* aParent)
    : QAbstractItemModel(aParent), fRoot(aRoot), fTop(std::make_unique<TNode>()) {}

TExplorerTreeModel::~TExplorerTreeModel() = default;

// Opens the model reset and drops the nodes first, because the explorer may replace its objects
// before EndRebuild. Each call needs its EndRebuild, on failure too, or the view stays in the
// middle of a reset.
void TExplorerTreeModel::BeginRebuild() {
    beginResetModel();
    fTop->Children.clear();
}

void TExplorerTreeModel::EndRebuild() {
    fTop->Object = &fRoot;
    AddChildren(*fTop);
    endResetModel();
}

// Copies the explorer objects below aNode recursively; an object that is not a group ends the
// branch as a leaf.
void TExplorerTreeModel::AddChildren(TNode& aNode) {
    auto* group = dynamic_cast<TOTLFExplorerGroup*>(aNode.Object);
    if (group == nullptr) {
        return;
    }
    for (TOTLFExplorerBase* object : group->fItems) {
        auto child = std::make_unique<TNode>();
        child->Object = object;
        child->Parent = &aNode;
        // Read before the push_back below, so the count so far is the child's own index: the third
        // child sees 2.
        child->Row = static_cast<int>(aNode.Children.size());
        if (auto* lookup = dynamic_cast<TOTLFExplorerLookup*>(object); lookup != nullptr) {
            child->IsLookup = true;
            child->IsGSUB = lookup->fLookup->IsGSUB();
            child->IsGPOS = lookup->fLookup->IsGPOS();
            child->IsChainedContext = lookup->fLookup->IsChainedContext();
        }
        AddChildren(*child);
        aNode.Children.push_back(std::move(child));
    }
}

// An invalid index stands for the invisible top node, as Qt uses it for the root. Callers that
// mean a real row must test isValid() first.
TExplorerTreeModel::TNode* TExplorerTreeModel::NodeOf(const QModelIndex& aIndex) const {
    return aIndex.isValid() ? static_cast<TNode*>(aIndex.internalPointer()) : fTop.get();
}

QModelIndex TExplorerTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
    const TNode* parent = NodeOf(aParent);
    if (aColumn != 0 || aRow < 0 || aRow >= static_cast<int>(parent->Children.size())) {
        return {};
    }
    return createIndex(aRow, 0, parent->Children[static_cast<size_t>(aRow)].get());
}

QModelIndex TExplorerTreeModel::parent(const QModelIndex& aChild) const {
    const TNode* node = aChild.isValid() ? NodeOf(aChild) : nullptr;
    // Rows of the first level hang on the top node, which has no index of its own, so their parent
    // is the invalid index.
    if (node == nullptr || node->Parent == fTop.get()) {
        return {};
    }
    return createIndex(node->Parent->Row, 0, node->Parent);
}

int TExplorerTreeModel::rowCount(const QModelIndex& aParent) const {
    // By Qt's convention only column 0 has children.
    return aParent.column() > 0 ? 0 : static_cast<int>(NodeOf(aParent)->Children.size());
}

int TExplorerTreeModel::columnCount(const QModelIndex& aParent) const {
    (void)aParent;
    return 1;
}

TOTLFExplorerBase* TExplorerTreeModel::ObjectOf(const QModelIndex& aIndex) const {
    // Once the root reports itself stale, the node's pointer is not handed out: rows then show no
    // text and selecting them reports nothing until the next rebuild.
    if (!aIndex.isValid() || fRoot.Stale()) {
        return nullptr;
    }
    return NodeOf(aIndex)->Object;
}

// True when a checked filter excludes the row's lookup. One match is enough: a chained context
// lookup in GPOS goes with either the GPOS or the context filter. Rows that are not lookups are
// never hidden themselves.
bool TExplorerTreeModel::IsHiddenBy(const QModelIndex& aIndex, bool aFilterGSUB, bool aFilterGPOS,
                                    bool aFilterContext) const {
    const TNode* node = aIndex.isValid() ? NodeOf(aIndex) : nullptr;
    return node != nullptr && node->IsLookup &&
           ((aFilterGSUB && node->IsGSUB) || (aFilterGPOS && node->IsGPOS) ||
            (aFilterContext && node->IsChainedContext));
}

// Qt calls this while painting, and an exception must not pass through its code, so failures are
// logged and the cell stays empty.
QVariant TExplorerTreeModel::data(const QModelIndex& aIndex, int aRole) const {
    try {
        const TOTLFExplorerBase* object = ObjectOf(aIndex);
        if (object == nullptr) {
            return {};
        }
        if (aRole == Qt::DisplayRole) {
            return QString::fromStdU16String(object->DisplayName());
        }
        if (aRole == Qt::DecorationRole && fImageList != nullptr) {
            const int32_t icon = object->GetIcon();
            // An icon number outside the list, negative ones included, leaves the row without an
            // icon.
            if (icon >= 0 && icon < fImageList->Count()) {
                return fImageList->Icon(icon);
            }
        }
    } catch (const std::exception& e) {
        qWarning("layout explorer text: %s", e.what());
    } catch (...) {
        qWarning("layout explorer text: unknown failure");
    }
    return {};
}

Qt::ItemFlags TExplorerTreeModel::flags(const QModelIndex& aIndex) const {
    return aIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- the window

TOpenTypeDesignerSearchForm::TOpenTypeDesignerSearchForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager,
                                                         TOpenTypeFeatureSet* aFeatureSet)
    : TZtBaseForm<QWidget>(aOwner != nullptr ? aOwner->window() : nullptr), fFontManager(aFontManager),
      fFeatureSet(aFeatureSet),
      fOpenTypeExplorer(std::make_unique<TOTLFExplorerRoot>(
          aFontManager != nullptr ? aFontManager->FontContainer() : nullptr, aFeatureSet)) {
    setObjectName(QStringLiteral("OpenTypeDesignerSearchForm"));
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("OpenType Explorer"));
    resize(360, 480);

    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    edSearch = new QComboBox(tbMain);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setEditable(true);
    edSearch->setInsertPolicy(QComboBox::NoInsert);
    edSearch->setMinimumContentsLength(12);
    edSearch->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    tbMain->addWidget(edSearch);
    const auto addFilter = [this](const char* aName, const QString& aCaption, const QString& aHint) {
        QAction* action = tbMain->addAction(aCaption);
        action->setObjectName(QString::fromLatin1(aName));
        action->setToolTip(aHint);
        action->setStatusTip(aHint);
        action->setCheckable(true);
        // A filter changes only which rows are visible, so the tree is not rebuilt here.
        connect(action, &QAction::toggled, this,
                [this] { RunReportingExceptions([this] { ApplyFilters(); }); });
        return action;
    };
    acFilterGSUB =
        addFilter("acFilterGSUB", QStringLiteral("Filter GSUB"), QStringLiteral("Filter excluding GSUB"));
    acFilterGPOS =
        addFilter("acFilterGPOS", QStringLiteral("Filter GPOS"), QStringLiteral("Filter excluding GPOS"));
    acFilterContext = addFilter("acFilterContext", QStringLiteral("Filter Context"),
                                QStringLiteral("Filter excluding Contextual"));

    fModel = new TExplorerTreeModel(*fOpenTypeExplorer, this);
    vstExplorer = new QTreeView(this);
    vstExplorer->setObjectName(QStringLiteral("vstExplorer"));
    vstExplorer->setHeaderHidden(true);
    vstExplorer->setUniformRowHeights(true);
    vstExplorer->setSelectionMode(QAbstractItemView::SingleSelection);
    vstExplorer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstExplorer->setModel(fModel);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would stay on the old one.
    connect(vstExplorer->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& aCurrent) { RunReportingExceptions([&] { FocusChanged(aCurrent); }); });
    connect(edSearch, &QComboBox::editTextChanged, this,
            [this] { RunReportingExceptions([this] { UpdateExplorer(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbMain);
    layout->addWidget(vstExplorer);

    ApplySystemFontAndColor(this, 0);
    RestoreWindowPlacement(this, kExplorerPlacementKey, false);
    AssignImageLists();
}

TOpenTypeDesignerSearchForm::~TOpenTypeDesignerSearchForm() {
    try {
        StoreWindowPlacement(this, kExplorerPlacementKey, false);
    } catch (const std::exception& e) {
        qWarning("layout explorer placement: %s", e.what());
    }
    // Nothing the controls report while they go reaches the form; the rows go before the objects they
    // point at.
    QObject::disconnect(vstExplorer->selectionModel(), nullptr, this, nullptr);
    QObject::disconnect(edSearch, nullptr, this, nullptr);
    vstExplorer->setModel(nullptr);
    // Deleted here although the form is its parent: the parent would delete it only after the
    // form's members, the explorer among them, are gone.
    delete fModel;
    fModel = nullptr;
}

void TOpenTypeDesignerSearchForm::AssignImageLists() {
    if (dm == nullptr) {
        return;
    }
    const int32_t scale = ControlScalePercent(this);
    const TImageList& small = dm->GetScaledIcons(scale, true);
    fModel->SetImageList(&small);
    AssignImageListsToControls(this, small, dm->GetScaledIcons(scale, false));
}

void TOpenTypeDesignerSearchForm::showEvent(QShowEvent* aEvent) {
    TZtBaseForm<QWidget>::showEvent(aEvent);
    RunReportingExceptions([this] {
        // The native window may not exist before the first show. The flag keeps later shows from
        // connecting a second time.
        if (!fScreenFollowed && windowHandle() != nullptr) {
            fScreenFollowed = true;
            connect(windowHandle(), &QWindow::screenChanged, this,
                    [this] { RunReportingExceptions([this] { AssignImageLists(); }); });
        }
        // Catches up on search text changed while hidden, since UpdateExplorer does nothing then.
        UpdateExplorer();
    });
}

void TOpenTypeDesignerSearchForm::UpdateExplorer() {
    if (!isVisible() || fFeatureSet == nullptr || fOpenTypeExplorer->fFontContainer == nullptr) {
        return;
    }
    vstExplorer->setUpdatesEnabled(false);
    fModel->BeginRebuild();
    try {
        fOpenTypeExplorer->SetSearchString(edSearch->currentText().toStdU16String());
        fOpenTypeExplorer->Update();
    } catch (...) {
        // Leaves an empty but consistent tree: the reset is closed and painting is back on before
        // the error goes on to the caller.
        fOpenTypeExplorer->Clear();
        fModel->EndRebuild();
        vstExplorer->setUpdatesEnabled(true);
        throw;
    }
    fModel->EndRebuild();
    // The view forgets its hidden rows on a model reset, so the filters are applied again after
    // each rebuild.
    ApplyFilters();
    vstExplorer->expandAll();
    vstExplorer->setUpdatesEnabled(true);
}

// Visits every row with a stack of parents instead of recursion. Each row is set either way, so
// unchecking a filter brings its rows back.
void TOpenTypeDesignerSearchForm::ApplyFilters() {
    const bool gsub = acFilterGSUB->isChecked();
    const bool gpos = acFilterGPOS->isChecked();
    const bool context = acFilterContext->isChecked();
    std::vector<QModelIndex> pending = {QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < fModel->rowCount(parent); ++row) {
            const QModelIndex child = fModel->index(row, 0, parent);
            vstExplorer->setRowHidden(row, parent, fModel->IsHiddenBy(child, gsub, gpos, context));
            pending.push_back(child);
        }
    }
}

void TOpenTypeDesignerSearchForm::FocusChanged(const QModelIndex& aCurrent) {
    TOTLFExplorerBase* object = fModel->ObjectOf(aCurrent);
    // The object is null when no row is current or the explorer is stale; the handler is then not
    // called.
    if (object != nullptr && fExplorerDataOnSelectItem) {
        fExplorerDataOnSelectItem(this, object, aCurrent.column());
    }
}

} // namespace qm
