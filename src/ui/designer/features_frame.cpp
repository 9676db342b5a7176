/*
 * Builds the panel around the feature tree: one set of actions, a toolbar and menus that mirror
 * them, and the commands that open the add, rename and tag dialogs. A click on a toolbar or menu
 * item triggers the shared action behind it, whose handler calls the tree or a dialog and then
 * refreshes the enabled states. Those states come from the tree's Can... queries, and the mirrored
 * items pick them up through the action's changed signal. Commands that edit the feature set from
 * here finish in a fixed order: change the model, rebuild the tree, then report the data change.
 */
#include "ui/designer/features_frame.h"

#include "foundation/exception_handler.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "ui/designer/change_tag_form.h"
#include "ui/designer/featuresettree/feature_tree_widget.h"
#include "ui/designer/item_add_form.h"
#include "ui/designer/rename_form.h"
#include "ui/shell/image_module.h"
#include "ui/shell/shell_modules.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <exception>
#include <utility>

namespace qm {

namespace {

// The icon of the program's 16-pixel list; none before the image module exists.
QIcon FeaturesFrameIcon(TIconIndex aIndex) {
    return dm != nullptr ? dm->ilIcons16.Icon(static_cast<int32_t>(aIndex)) : QIcon();
}

} // namespace

// ---- linked items

TActionLinkedItem::TActionLinkedItem(QAction* aAction, const QString& aCaption, QObject* aParent)
    : QAction(aParent), fAction(aAction), fOwnCaption(!aCaption.isEmpty()) {
    // An empty caption means that the item takes the action's text, now and at each later change.
    // A given caption is set once here and FollowAction leaves it alone.
    if (fOwnCaption) {
        setText(aCaption);
    }
    // The action is only listened to and this item only changes itself, so following cannot loop
    // back into the action.
    connect(fAction, &QAction::changed, this, &TActionLinkedItem::FollowAction);
    // The click is passed on to the shared action, so its handlers are connected once however many
    // menus and toolbars show it. With fAction as the context object, the connection ends if the
    // action is destroyed first.
    connect(this, &QAction::triggered, fAction, [this] { fAction->trigger(); });
    // The changed signal reports later changes only, so the action's present state has to be
    // copied once here.
    FollowAction();
}

// Keeps the item's own switch apart from the action's visibility. A switch set to false survives
// every later change of the action, which a plain setVisible on the item would not.
void TActionLinkedItem::SetItemVisible(bool aVisible) {
    fItemVisible = aVisible;
    FollowAction();
}

// Can only restrict: passing true does not enable the item while its action is disabled.
void TActionLinkedItem::SetItemEnabled(bool aEnabled) {
    fItemEnabled = aEnabled;
    FollowAction();
}

// Copies the action's look and merges its state with the item's own switches. The shortcut is
// deliberately not among the copied properties: a second QAction with the same key in the same
// window would make the key ambiguous in Qt, and neither would be triggered.
void TActionLinkedItem::FollowAction() {
    if (!fOwnCaption) {
        setText(fAction->text());
    }
    setIcon(fAction->icon());
    setToolTip(fAction->toolTip());
    setStatusTip(fAction->statusTip());
    // Both sides must agree. With fItemEnabled false and the action enabled, the item is grey;
    // with fItemEnabled true and the action disabled, it is grey too.
    setEnabled(fItemEnabled && fAction->isEnabled());
    setVisible(fItemVisible && fAction->isVisible());
}

// ---- the frame

TFeaturesFrame::TFeaturesFrame(QWidget* aOwner, TAppSettings* aSettings) : TZtBaseFrame(aOwner) {
    setObjectName(QStringLiteral("FeaturesFrame"));
    acNewItem = AddAction("acNewItem", QStringLiteral("&New Item"),
                          QStringLiteral("Add a new script, language, feature or lookup"));
    acDelete = AddAction("acDelete", QStringLiteral("&Delete"),
                         QStringLiteral("Delete the selected script, language, feature and/or lookup"));
    acRename = AddAction("acRename", QStringLiteral("Rename"), QStringLiteral("Rename the selected item"));
    acChangeTag = AddAction("acChangeTag", QStringLiteral("&Change Tag"),
                            QStringLiteral("Change the tag (type) of scripts, languages and features"));
    acMoveUp = AddAction("acMoveUp", QStringLiteral("Move &Up"), QStringLiteral("Move a lookup up"));
    acMoveDown = AddAction("acMoveDown", QStringLiteral("&Move Down"), QStringLiteral("Move a lookup down"));
    acAutoNaming = AddAction("acAutoNaming", QStringLiteral("Auto Naming (features and lookups)"),
                             QStringLiteral("Automatically create names for lookups and features"));
    acAutoKern =
        AddAction("acAutoKern", QStringLiteral("Auto Kern"), QStringLiteral("Generate kerning pair values"));
    acAutoClass = AddAction("acAutoClass", QStringLiteral("&Autoclass"),
                            QStringLiteral("Make classes based on glyphs used within this lookup"));
    acBreakClasses = AddAction("acBreakClasses", QStringLiteral("Break Classes"),
                               QStringLiteral("Break classes within selected lookup"));
    acAutoClassAll =
        AddAction("acAutoClassAll", QStringLiteral("Generate Classes (all lookups)"),
                  QStringLiteral("Make classes based on glyphs from pair and single adjustments"));
    acBreakClassesAll = AddAction("acBreakClassesAll", QStringLiteral("Break Classes (all lookups)"),
                                  QStringLiteral("Break all classes"));
    acCleanup = AddAction("acCleanup", QStringLiteral("Cleanup"),
                          QStringLiteral("Permanently deletes all unused lookups and features"));
    acClearLookup =
        AddAction("acClearLookup", QStringLiteral("&Clear"), QStringLiteral("Clear the selected lookup"));
    acTrim = AddAction("acTrim", QStringLiteral("Trim"),
                       QStringLiteral("Remove specific items from the selected lookup"));
    acExpand = AddAction("acExpand", QStringLiteral("&Expand"), QStringLiteral("Expand the selected item"));
    acCollapse =
        AddAction("acCollapse", QStringLiteral("Co&llapse"), QStringLiteral("Collapse the selected item"));
    acCodeEditor = AddAction("acCodeEditor", QStringLiteral("&Open in Code Editor..."),
                             QStringLiteral("Open the selected lookup in the code editor"));
    acRebuild = AddAction("acRebuild", QStringLiteral("Reb&uild"), QStringLiteral("Rebuild lookup"));
    acGenerateAndUpdate = AddAction("acGenerateAndUpdate", QStringLiteral("Generates and Update"),
                                    QStringLiteral("Generate and update OpenType layout features"));
    acProofing = AddAction("acProofing", QStringLiteral("Proofing"),
                           QStringLiteral("Proofing OpenType layout features"));
    acDuplicateLookup = AddAction("acDuplicateLookup", QStringLiteral("&Duplicate"),
                                  QStringLiteral("Duplicate the selected lookup"));
    acExplorer = AddAction("acExplorer", QStringLiteral("Explorer"),
                           QStringLiteral("Find and explore where glyphs and glyph classes are used"));
    acSettings = AddAction("acSettings", QStringLiteral("Settings"), QStringLiteral("Settings"));

    // The keys belong to the shared actions, which AddAction has added to the frame, and not to
    // the menu items that mirror them.
    acRename->setShortcut(QKeySequence(Qt::Key_F2));
    acCodeEditor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8));

    acNewItem->setIcon(FeaturesFrameIcon(TIconIndex::iiNew));
    acDelete->setIcon(FeaturesFrameIcon(TIconIndex::iiDelete));
    acGenerateAndUpdate->setIcon(FeaturesFrameIcon(TIconIndex::iiOpenType));
    acProofing->setIcon(FeaturesFrameIcon(TIconIndex::iiPreview));
    acExplorer->setIcon(FeaturesFrameIcon(TIconIndex::iiFind));
    acAutoKern->setIcon(FeaturesFrameIcon(TIconIndex::iiKerning));
    acSettings->setIcon(FeaturesFrameIcon(TIconIndex::iiOptions));
    acMoveUp->setIcon(QIcon::fromTheme(QStringLiteral("go-up")));
    acMoveDown->setIcon(QIcon::fromTheme(QStringLiteral("go-down")));

    // Tree() dereferences fTree, so the widget has to exist before anything below asks for the
    // tree, its model or its selection model.
    fTree = new TFeatureTreeWidget(aSettings, this);
    fTree->setObjectName(QStringLiteral("vstFeatures"));
    if (dm != nullptr) {
        fTree->SetImageList(&dm->ilIcons16);
    }

    // The lambdas call Tree() when the action is triggered, not now. Connect also refreshes the
    // action states after each of them, so the bodies need not do it themselves.
    Connect(acNewItem, [this] { NewItem(); });
    Connect(acDelete, [this] { Tree().DoDelete(); });
    Connect(acRename, [this] { RenameItem(); });
    Connect(acChangeTag, [this] { ChangeTag(); });
    Connect(acMoveUp, [this] { Tree().DoMoveUp(); });
    Connect(acMoveDown, [this] { Tree().DoMoveDown(); });
    Connect(acAutoNaming, [this] { AutoNaming(); });
    Connect(acAutoKern, [this] { Tree().DoAutoKern(); });
    Connect(acAutoClass, [this] { Tree().DoAutoClass(); });
    Connect(acBreakClasses, [this] { Tree().DoBreakClasses(); });
    Connect(acAutoClassAll, [this] { Tree().DoAutoClassAll(); });
    Connect(acBreakClassesAll, [this] { Tree().DoBreakClassAll(); });
    Connect(acCleanup, [this] { Cleanup(); });
    Connect(acClearLookup, [this] { Tree().DoClearLookup(); });
    Connect(acTrim, [this] { Tree().DoTrim(); });
    Connect(acExpand, [this] { Tree().DoExpand(); });
    Connect(acCollapse, [this] { Tree().DoCollapse(); });
    Connect(acCodeEditor, [this] { Tree().DoOpenInCodeEditor(); });
    Connect(acRebuild, [this] { Tree().DoRebuildLookup(); });
    Connect(acGenerateAndUpdate, [this] { Tree().DoGenerateAndUpdate(); });
    Connect(acProofing, [this] {
        // The handler is optional; without it the action does nothing, whereas calling an empty
        // std::function would throw.
        if (fOnToggleProofing) {
            fOnToggleProofing(this);
        }
    });
    Connect(acDuplicateLookup, [this] { Tree().DoDuplicateLookup(); });
    Connect(acExplorer, [this] {
        if (fOnToggleExplorer) {
            fOnToggleExplorer(this);
        }
    });

    // Both builders have to run before the layout and the first update below: they create
    // tbFeatures, pmAdvanced and miNewItem, which the rest of the constructor uses.
    BuildToolBar();
    BuildPopupMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbFeatures);
    layout->addWidget(fTree);

    // With this policy Qt emits customContextMenuRequested instead of handling the menu itself,
    // which gives the handler the chance to adjust the items first.
    fTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        RunReportingExceptions([&] {
            // Has to come before popup, as the items' visibility depends on what is selected at
            // this moment.
            PreparePopup();
            // A scroll area reports the position in the coordinates of its viewport, so the
            // viewport does the mapping; the tree widget itself would be off by its frame and
            // header.
            pmFeatures->popup(fTree->viewport()->mapToGlobal(aPos));
        });
    });
    // The states follow the selection, as the action list's update follows the application's idle time.
    const auto update = [this] { RunReportingExceptions([this] { FeaturesUpdateActions(); }); };
    // These connections hold for the selection model the view has now. If the view were given
    // another one, they would have to be made again, here and in the destructor's disconnects.
    connect(fTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    // The current item can move without the selection changing, for example with Ctrl and an arrow
    // key, so both signals are needed.
    connect(fTree->selectionModel(), &QItemSelectionModel::currentChanged, this, update);
    // When a model is reset, Qt clears the selection without emitting selectionChanged, so the
    // reset needs a connection of its own.
    connect(&fTree->Model(), &QAbstractItemModel::modelReset, this, update);
    connect(pmAdvanced, &QMenu::aboutToShow, this, update);
    // No signal has arrived yet, so the first states are set by hand.
    FeaturesUpdateActions();
}

// Qt deletes child widgets in the base class destructor, when the members of this class are
// already gone, yet connections to this object would still be alive. Each sender connected to the
// update handler is therefore cut off here. A new connection from a child to a handler that uses
// this frame's members needs the same treatment.
TFeaturesFrame::~TFeaturesFrame() {
    // The children go after this frame's part of the object: what the tree reports while it goes (its
    // view lets go of its model) must not reach the frame.
    QObject::disconnect(fTree, nullptr, this, nullptr);
    QObject::disconnect(fTree->selectionModel(), nullptr, this, nullptr);
    QObject::disconnect(&fTree->Model(), nullptr, this, nullptr);
    QObject::disconnect(pmAdvanced, nullptr, this, nullptr);
}

// Creates a shared action owned by the frame. The hint serves as both the tooltip and the status
// text, and the mirrored items copy both.
QAction* TFeaturesFrame::AddAction(const char* aName, const QString& aCaption, const QString& aHint) {
    auto* action = new QAction(aCaption, this);
    action->setObjectName(QString::fromLatin1(aName));
    action->setToolTip(aHint);
    action->setStatusTip(aHint);
    // The shortcuts work wherever the focus is inside the frame.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut limited to a widget and its children works only if the action has been added to
    // that widget; being its parent is not enough.
    addAction(action);
    return action;
}

// Wraps a command so that exceptions are handled inside the slot instead of travelling through
// Qt's event loop. The body is moved into the connection and lives as long as it does. The states
// are refreshed after the body has returned; if it throws, the refresh is skipped.
void TFeaturesFrame::Connect(QAction* aAction, std::function<void()> aBody) {
    connect(aAction, &QAction::triggered, this, [this, body = std::move(aBody)] {
        RunReportingExceptions([&] {
            body();
            FeaturesUpdateActions();
        });
    });
}

// Fills the toolbar with mirrored items rather than the shared actions, so that an item can be
// hidden here and still be shown in the popup menu.
void TFeaturesFrame::BuildToolBar() {
    tbFeatures = new QToolBar(this);
    tbFeatures->setObjectName(QStringLiteral("tbFeatures"));
    tbFeatures->setIconSize(QSize(16, 16));
    tbFeatures->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto add = [this](QAction* aAction, bool aVisible = true) {
        auto* item = new TActionLinkedItem(aAction, {}, tbFeatures);
        item->SetItemVisible(aVisible);
        tbFeatures->addAction(item);
    };
    add(acGenerateAndUpdate);
    add(acProofing);
    add(acExplorer);
    tbFeatures->addSeparator();
    add(acNewItem);
    add(acDelete);
    tbFeatures->addSeparator();
    // Hidden in the toolbar only: the switch belongs to this item, so the shared action stays
    // visible, its F2 key keeps working and the popup menu can still offer it.
    add(acRename, false);
    add(acChangeTag, false);
    tbFeatures->addSeparator();
    add(acMoveUp);
    add(acMoveDown);
    tbFeatures->addSeparator();

    pmAdvanced = new QMenu(this);
    pmAdvanced->setObjectName(QStringLiteral("pmAdvanced"));
    pmAdvanced->addAction(new TActionLinkedItem(acAutoNaming, {}, pmAdvanced));
    // The fixed caption replaces the action's "Auto Kern" in this menu; the popup menu keeps the
    // action's own text.
    pmAdvanced->addAction(new TActionLinkedItem(acAutoKern, QStringLiteral("Generate Kerning"), pmAdvanced));
    pmAdvanced->addSeparator();
    pmAdvanced->addAction(new TActionLinkedItem(acAutoClassAll, {}, pmAdvanced));
    pmAdvanced->addAction(new TActionLinkedItem(acBreakClassesAll, {}, pmAdvanced));
    pmAdvanced->addAction(new TActionLinkedItem(acCleanup, {}, pmAdvanced));
    tbAdvanced = new QToolButton(tbFeatures);
    tbAdvanced->setObjectName(QStringLiteral("tbAdvanced"));
    tbAdvanced->setText(QStringLiteral("Advanced"));
    tbAdvanced->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button has no action of its own, so a press opens the menu at once. The menu's
    // aboutToShow then refreshes the states before the items are seen.
    tbAdvanced->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership; the menu stays a child of the frame.
    tbAdvanced->setMenu(pmAdvanced);
    tbFeatures->addWidget(tbAdvanced);
}

// Builds the context menu once. PreparePopup later switches single items, so those it needs are
// kept in members, while the result of add is dropped for the others.
void TFeaturesFrame::BuildPopupMenu() {
    pmFeatures = new QMenu(this);
    pmFeatures->setObjectName(QStringLiteral("pmFeatures"));
    const auto add = [this](QAction* aAction, const QString& aCaption = {}) {
        auto* item = new TActionLinkedItem(aAction, aCaption, pmFeatures);
        pmFeatures->addAction(item);
        return item;
    };
    // Items of their own, kept hidden.
    const auto addHidden = [this](const QString& aCaption, const QString& aHint = {}) {
        QAction* item = pmFeatures->addAction(aCaption);
        item->setToolTip(aHint);
        item->setStatusTip(aHint);
        item->setVisible(false);
    };
    miNewItem = add(acNewItem);
    addHidden(QStringLiteral("Add &Language"));
    addHidden(QStringLiteral("Add &Feature"));
    addHidden(QStringLiteral("Add L&ookup"));
    pmFeatures->addSeparator();
    add(acCodeEditor);
    pmFeatures->addSeparator();
    add(acDuplicateLookup);
    add(acDelete);
    add(acClearLookup);
    // A caption of its own gives the item a mnemonic that suits this menu, but such an item no
    // longer follows the action's text.
    miRename = add(acRename, QStringLiteral("&Rename"));
    miChangeTag = add(acChangeTag, QStringLiteral("Change &Tag"));
    pmFeatures->addSeparator();
    miRebuild = add(acRebuild);
    miRebuild->SetItemVisible(false);
    miAutoKern = add(acAutoKern);
    add(acAutoClass);
    add(acBreakClasses, QStringLiteral("&Break Classes"));
    miTrim = add(acTrim, QStringLiteral("Tri&m..."));
    // Nothing in the designer answers trimming and rebuilding a lookup: neither is offered.
    miTrim->SetItemVisible(false);
    pmFeatures->addSeparator();
    add(acExpand);
    add(acCollapse);
    pmFeatures->addSeparator();
    add(acMoveUp);
    add(acMoveDown, QStringLiteral("Move Do&wn"));
    addHidden(QStringLiteral("Sort By Name"), QStringLiteral("Sort lookups by name, otherwise by type"));
}

TVirtualKerningFeatureTree& TFeaturesFrame::Tree() const {
    return fTree->Tree();
}

TOpenTypeFeatureScript* TFeaturesFrame::GetActiveScript() const {
    return Tree().GetActiveScript();
}

TOpenTypeFeatureLanguage* TFeaturesFrame::GetActiveLanguage() const {
    return Tree().GetActiveLanguage();
}

TOpenTypeFeature* TFeaturesFrame::GetActiveFeature() const {
    return Tree().GetActiveFeature();
}

TAbstractFeatureSetLookup* TFeaturesFrame::GetActiveLookup() const {
    return Tree().GetActiveLookup();
}

// Refills the tree from the feature set and makes sure that something is selected where possible,
// since the action states and the active item depend on it. The commands of this frame call it
// after the model has changed and before the data change is reported.
void TFeaturesFrame::Rebuild(TOpenTypeFeatureSet* aFeatureSet, bool aStoreStates, bool aScrollIntoView) {
    TVirtualKerningFeatureTree& tree = Tree();
    tree.Rebuild(aFeatureSet, aStoreStates, aScrollIntoView);
    TFeatureTreeNodes& nodes = tree.Nodes();
    // A selection that the tree has restored is kept. Only without one is the first node selected,
    // and an empty tree, where GetFirst gives null, is left without a selection.
    if (nodes.SelectedCount() == 0) {
        if (TFeatureTreeNode* first = nodes.GetFirst()) {
            nodes.SetSelected(first, true);
            fTree->ShowFocusedNode(false, false);
        }
    }
    FeaturesUpdateActions();
}

// Asks the tree what the present selection allows and sets the shared actions; the mirrored items
// follow by signal. Actions not mentioned here, such as acExpand and acCleanup, keep the state
// they have. It runs often, on selection changes and after each command, so it should stay cheap
// and must not alter the selection, which would call it again.
void TFeaturesFrame::FeaturesUpdateActions() {
    const TVirtualKerningFeatureTree& tree = Tree();
    acNewItem->setEnabled(true);
    acDelete->setEnabled(tree.CanDelete());
    acRename->setEnabled(tree.CanRename());
    acMoveUp->setEnabled(tree.CanMoveUp());
    acMoveDown->setEnabled(tree.CanMoveDown());
    acChangeTag->setEnabled(tree.CanChangeTag());
    acRebuild->setEnabled(tree.CanRebuildLookup());
    acAutoKern->setEnabled(tree.CanAutoKern());
    acAutoClass->setEnabled(tree.CanAutoClass());
    acBreakClasses->setEnabled(tree.CanBreakClass());
    acClearLookup->setEnabled(tree.CanClearLookup());
    // Duplicating shares its condition with clearing, so a change to CanClearLookup affects both
    // actions.
    acDuplicateLookup->setEnabled(tree.CanClearLookup());
    acCodeEditor->setEnabled(tree.CanOpenInCodeEditor());
    acAutoNaming->setEnabled(tree.CanAutoName());
    // Lifts the restriction that PreparePopup may have put on this item when the menu was last
    // opened.
    miNewItem->SetItemEnabled(true);
}

// Adds what holds for the context menu alone. Renaming, tag changes and kerning disappear when
// they do not apply, whereas the toolbar and the other menu items only turn grey.
void TFeaturesFrame::PreparePopup() {
    const TVirtualKerningFeatureTree& tree = Tree();
    // Must come first: it sets miNewItem to enabled again and would undo the next line if the two
    // were swapped.
    FeaturesUpdateActions();
    // Restricts the menu item and not acNewItem, so the toolbar button remains usable even when
    // CanAddItem is false.
    miNewItem->SetItemEnabled(tree.CanAddItem());
    miRename->SetItemVisible(tree.CanRename());
    miChangeTag->SetItemVisible(tree.CanChangeTag());
    miAutoKern->SetItemVisible(tree.CanAutoKern());
}

// Tells the listener of the tree about changes made by this frame, through the tree's own callback
// and with the tree as the sender. Nothing happens when no callback is set.
void TFeaturesFrame::RaiseDataChange() {
    TVirtualKerningFeatureTree& tree = Tree();
    if (tree.OnOpenTypeDataChange) {
        tree.OnOpenTypeDataChange(&tree);
    }
}

// Adds an item in one of two ways, a variation directly or anything else through the wizard, and
// shares the closing steps. A cancelled wizard leaves added false, so the tree is not rebuilt and
// no change is reported.
void TFeaturesFrame::NewItem() {
    TVirtualKerningFeatureTree& tree = Tree();
    TOpenTypeFeatureSet* featureSet = tree.FeatureSet();
    if (featureSet == nullptr) {
        return;
    }
    bool added = false;
    if (tree.CanAddVariation()) {
        TOpenTypeFeatureVariation* variation = featureSet->Variations()->AddVariation();
        // The focus is suggested before the rebuild at the end, because the new item has no node
        // in the tree yet.
        tree.SuggestFocus(nullptr, nullptr, nullptr, nullptr, variation);
        added = true;
    } else {
        auto wizard = CreateZtForm<TOpenTypeItemAddFrm>(this);
        // The wizard starts from the active items, and these fields have to be set before
        // Initialize is called.
        wizard->fScript = GetActiveScript();
        wizard->fLanguage = GetActiveLanguage();
        wizard->fFeature = GetActiveFeature();
        wizard->fLookup = GetActiveLookup();
        wizard->fAddingUnlinkedFeature = tree.CanAddUnlinkedFeature();
        wizard->fCanAddUnlinkedLookup = tree.CanAddUnlinkedLookup();
        wizard->Initialize(featureSet);
        if (wizard->exec() == mrOk) {
            // The fields are read again after the dialog has closed, so the focus goes to what the
            // wizard left in them rather than to the items active before.
            tree.SuggestFocus(wizard->fScript, wizard->fLanguage, wizard->fFeature, wizard->fLookup, nullptr);
            added = true;
        }
    }
    if (added) {
        // Brought up to date before the rebuild and the report, so that both work with counters
        // that include the new item.
        featureSet->UpdateReferenceCounters();
        // The last argument asks for scrolling to the new item; renaming and tag changes pass
        // false, as their item was already in the tree.
        Rebuild(featureSet, true, true);
        RaiseDataChange();
    }
}

// Renames the active lookup or, without one, the active feature. Scripts and languages have no
// name to edit here, so a selection of only those ends at the check below.
void TFeaturesFrame::RenameItem() {
    TOpenTypeFeatureSet* featureSet = Tree().FeatureSet();
    TAbstractFeatureSetLookup* lookup = GetActiveLookup();
    // A lookup under a feature makes both active. The feature is then left null so that the form
    // gets exactly one target.
    TOpenTypeFeature* feature = lookup == nullptr ? GetActiveFeature() : nullptr;
    if (featureSet == nullptr || (lookup == nullptr && feature == nullptr)) {
        return;
    }
    TOTLFRenameForm form(this);
    form.fFeatureSet = featureSet;
    form.fLookup = lookup;
    form.fFeature = feature;
    form.Initialize();
    if (form.exec() == mrOk) {
        // Called after OK only, and before the rebuild, since a new feature name can change the
        // order of the features that the tree shows.
        form.Finalize();
        Rebuild(featureSet, true, false);
        RaiseDataChange();
    }
}

// Passes the most specific taggable item to the dialog: the feature if there is one, else the
// language along with its script. The script is needed with a language because the tag is changed
// within that script's languages.
void TFeaturesFrame::ChangeTag() {
    TOpenTypeFeatureSet* featureSet = Tree().FeatureSet();
    if (featureSet == nullptr) {
        return;
    }
    auto form = CreateZtForm<TChangeTagForm>(this);
    form->fFeatureSet = featureSet;
    form->fFeature = GetActiveFeature();
    if (form->fFeature == nullptr) {
        form->fLanguage = GetActiveLanguage();
        form->fScript = GetActiveScript();
        // With neither of them there is nothing to retag, so the form is dropped before it is
        // initialized or shown.
        if (form->fLanguage == nullptr && form->fScript == nullptr) {
            return;
        }
    }
    form->Initialize();
    if (form->exec() == mrOk) {
        form->Finalize();
        Rebuild(featureSet, true, false);
        RaiseDataChange();
    }
}

// Runs without a question or a dialog. The names change in the model only, so the tree has to be
// rebuilt to show them.
void TFeaturesFrame::AutoNaming() {
    TOpenTypeFeatureSet* featureSet = Tree().FeatureSet();
    if (featureSet == nullptr) {
        return;
    }
    featureSet->CreatePrettyNamesEx(true, true);
    Rebuild(featureSet, true, false);
    RaiseDataChange();
}

// Asks before anything is deleted. Any answer other than Yes, closing the dialog included, leaves
// the model untouched.
void TFeaturesFrame::Cleanup() {
    const TModalResult answer = ShowMessageDialog(
        u"Are you sure you want to delete all unused lookups, features, languages and scripts?",
        TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0);
    if (answer == mrYes) {
        Tree().DoCleanup();
    }
}

} // namespace qm
