/*
 * Runs the OpenType designer window: the feature tree, the editor pages beside it, the preview
 * below and a row of buttons. A choice in the tree goes through LookupChanged, FillSubTableChooser
 * and LookupSubChanged to SelectEditorPage, which picks the page and hands the lookup and subtable
 * to six TActiveData objects. These steps share fActiveLookup and fActiveLookupSub and run inside
 * brackets of fBrackets, whose callback RefreshActivePage updates the preview. Commands pass
 * through Guarded, which reports exceptions, and dialogs that may free model parts run through
 * RunModalChild. Initialize must be called before the window is shown.
 */
#include "ui/designer/open_type_designer_form.h"

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontdata/kinds/lookup_kinds.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "foundation/application_settings.h"
#include "foundation/exception_handler.h"
#include "foundation/garbage_collector.h"
#include "languages/writers/source_writer_front.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/layout_explorer.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/otlf_debug_nodes.h"
#include "platform/file_dialogs.h"
#include "platform/snippets.h"
#include "rtl/exceptions.h"
#include "rtl/string_list.h"
#include "ui/designer/activedata/active_gpos_data.h"
#include "ui/designer/activedata/active_gsub_data.h"
#include "ui/designer/activedata/active_mark_data.h"
#include "ui/designer/codeeditor/code_editor_form.h"
#include "ui/designer/designer_preview.h"
#include "ui/designer/features_frame.h"
#include "ui/designer/featuresettree/feature_tree.h"
#include "ui/designer/list_managers.h"
#include "ui/designer/open_type_designer_search_form.h"
#include "ui/designer/proof/feature_set_location.h"
#include "ui/designer/proofing_form.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/wide_warning_form.h"
#include "ui/panels/variation_box.h"
#include "ui/shell/base_frame.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/window_placement.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"

#include <QtCore/QEvent>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <exception>
#include <utility>

namespace qm {

namespace {

constexpr std::u16string_view kDesignerPlacementKey = u"OTLD";
constexpr int32_t kDesignerHelpContext = 335;
constexpr int kDesignWidth = 1127;
constexpr int kDesignHeight = 604;
// In milliseconds: the wait between a drop and the opening of the dropped file.
constexpr int kOpenFilesInterval = 400;

constexpr TSnippetRec kConfirmCloseCaption{u"Dialogs.ConfirmCloseCaption", u"Confirm close"};
constexpr TSnippetRec kConfirmCloseMessage{
    u"Dialogs.ConfirmCloseMessage", u"Are you sure you want to close this dialog without saving changes?"};
constexpr std::u16string_view kChangesApplied = u"The changes have been applied.";
constexpr std::u16string_view kNoChanges = u"No changes have been found.";
constexpr std::u16string_view kClearQuestion =
    u"This will clear all your OpenType layout features. Do you also want to remove all anchor data?";
constexpr std::u16string_view kImportQuestion =
    u"This will overwrite all your existing scripts, languages, features, lookups, anchors, and classes. "
    u"Do you want to continue? ";
constexpr std::u16string_view kClearLookupQuestion = u"Are you sure you want to clear this lookup table?";
constexpr std::u16string_view kImportFilter =
    u"All script files (*.fea; *.otlfd; *.ot; *.vtp)|*.fea;*.otlfd;*.ot;*.vtp|AFDKO Feature file "
    u"(*.fea)|*.fea|"
    u"OpenType Layout Feature Definition (*.otlfd)|*.otlfd|OpenType Layout Script (*.ot)|*.ot|"
    u"VOLT Project file (*.vtp)|*.vtp|All files (*.*)|*.*";
constexpr std::u16string_view kExportFilter =
    u"AFDKO Feature file (*.fea)|*.fea|VOLT Project file (*.vtp)|*.vtp|"
    u"OpenType Layout Feature Definition (*.otlfd)|*.otlfd";

struct TZoomItem {
    const char* Text;
    double Zoom;
};
// Text is what the box shows and Zoom the factor handed to SetZoomFactor as item data, so the two
// must agree: "35%" goes with 0.35.
constexpr TZoomItem kZoomItems[] = {{"5%", 0.05},  {"10%", 0.1},  {"15%", 0.15}, {"20%", 0.2},
                                    {"25%", 0.25}, {"35%", 0.35}, {"50%", 0.5},  {"75%", 0.75},
                                    {"100%", 1.0}, {"200%", 2.0}, {"400%", 4.0}, {"1000%", 10.0}};

// The tool is a static inside a function, so it exists from the first use on, even when it is
// installed during static initialisation. It is shared by designer windows; while it is empty,
// SubTableManager falls back to the program's own dialog.
TDesignerLookupTool& SubTableManagerTool() {
    static TDesignerLookupTool tool;
    return tool;
}

TDesignerAutoKernStart& AutoKernStart() {
    static TDesignerAutoKernStart start;
    return start;
}

TDesignerLookupTool& RuleManagerTool() {
    static TDesignerLookupTool tool;
    return tool;
}

// The folder and the bare name of a path.
std::u16string ScriptFolderOf(const std::u16string& aPath) {
    // Both slash kinds count. "scripts/kern.fea" gives "scripts" here and "kern.fea" in
    // ScriptBareName; "kern.fea" alone gives an empty folder and itself as the name.
    const size_t slash = aPath.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : aPath.substr(0, slash);
}

std::u16string ScriptBareName(const std::u16string& aPath) {
    const size_t slash = aPath.find_last_of(u"/\\");
    return slash == std::u16string::npos ? aPath : aPath.substr(slash + 1);
}

// Gives the page a layout without margins, which later code relies on: layout()->addWidget is
// called on such pages without a null check. The page is only a child of aParent until addWidget
// makes it a page of the stack.
QWidget* NewPage(QWidget* aParent, const char* aName) {
    auto* page = new QWidget(aParent);
    page->setObjectName(QString::fromLatin1(aName));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

// Closing the question without an answer counts as no, since only mrYes returns true.
bool DesignerConfirm(std::u16string_view aText) {
    return ShowMessageDialog(aText, TMsgDlgType::mtConfirmation,
                             TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0) == mrYes;
}

} // namespace

void SetDesignerSubTableManager(TDesignerLookupTool aTool) {
    SubTableManagerTool() = std::move(aTool);
}

void SetDesignerRuleManager(TDesignerLookupTool aTool) {
    RuleManagerTool() = std::move(aTool);
}

void SetDesignerAutoKernStart(TDesignerAutoKernStart aStart) {
    AutoKernStart() = std::move(aStart);
}

// ---- creation

TOpenTypeDesignerForm::TOpenTypeDesignerForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager,
                                             TOpenTypeFeatureSet* aFeatureSet)
    : TZtBaseForm<QDialog>(aOwner), fFontManager(aFontManager), fFeatureSet(aFeatureSet),
      fBaseLayerInstance(std::make_unique<TBaseLayerInstance>()) {
    // The order in this constructor matters: the layer must be set before the data objects take
    // it, BuildControls creates pnlPreview for the preview pane and FeaturesFrame1 for
    // ConnectTree, and the proofing and search windows must exist before the pane is told of them.
    setObjectName(QStringLiteral("OpenTypeDesignerForm"));
    std::u16string caption = u"OpenType Designer - ";
    if (fFontManager->Project() != nullptr) {
        caption += fFontManager->Project()->Name();
    }
    setWindowTitle(ToQString(caption));
    setMinimumSize(600, 500);
    resize(kDesignWidth, kDesignHeight);
    // The brackets call back here when the pages need a refresh; RefreshActivePage skips the
    // preview while it does not exist yet or fReadyToRock is false.
    fBrackets.fOnRefresh = [this](bool aHasChanged) { RefreshActivePage(aHasChanged); };

    fBaseLayerInstance->SetLayer(Font()->FontMasters()->DefaultMaster());
    TBaseLayer* layer = fBaseLayerInstance->Layer();
    fActiveGPOSSingle = std::make_unique<TActiveGPOSSingleData>(layer);
    fActiveGPOSPair = std::make_unique<TActiveGPOSPairData>(layer);
    fActiveGPOSMark = std::make_unique<TActiveGPOSMarkData>(layer);
    fActiveChain = std::make_unique<TActiveChainedContextData>(layer);
    fActiveGSUBSimple = std::make_unique<TActiveGSUBSimpleData>(layer);
    fActiveReverse = std::make_unique<TActiveGSUBReverseData>(layer);

    BuildControls();
    ConnectTree();

    // The proofing and explorer windows live as long as the designer and are shown on request.
    fProofingForm = CreateZtForm<TOpenTypeDesignerProofingForm>(this, fFontManager, fBaseLayerInstance.get());
    fProofingForm->setWindowFlag(Qt::Window);
    std::u16string proofCaption = u"OpenType Layout Feature Proofing - ";
    if (fFontManager->Project() != nullptr) {
        proofCaption += fFontManager->Project()->Name();
    }
    fProofingForm->setWindowTitle(ToQString(proofCaption));
    fSearchForm = CreateZtForm<TOpenTypeDesignerSearchForm>(this, fFontManager, fFeatureSet);
    fSearchForm->setWindowFlag(Qt::Window);
    fPreviewFeatures = std::make_unique<TOpenTypeFeatureTagRecList>();
    fPreview =
        std::make_unique<TDesignerPreviewPane>(pnlPreview, fFontManager, &fFontManager->MutableAppSettings(),
                                               fBaseLayerInstance.get(), fPreviewFeatures.get());
    pnlPreview->layout()->addWidget(fPreview.get());
    fPreview->SetProofingForm(fProofingForm.get());
    fPreview->SetExplorerForm(fSearchForm.get());
    ConnectPreview();
    FeaturesFrame1->fOnToggleProofing = [this](TFeaturesFrame*) {
        Guarded([this] { ToggleToolWindow(fProofingForm.get()); });
    };
    FeaturesFrame1->fOnToggleExplorer = [this](TFeaturesFrame*) {
        Guarded([this] { ToggleToolWindow(fSearchForm.get()); });
    };

    tmrOpenFiles = new QTimer(this);
    tmrOpenFiles->setObjectName(QStringLiteral("tmrOpenFiles"));
    // Single shot, so one drop opens one editor; a further start before the time is up begins the
    // wait again.
    tmrOpenFiles->setSingleShot(true);
    tmrOpenFiles->setInterval(kOpenFilesInterval);
    connect(tmrOpenFiles, &QTimer::timeout, this, [this] { Guarded([this] { OpenDroppedFile(); }); });
    setAcceptDrops(true);

    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, [this] { close(); });
    auto* treeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(treeKey, &QShortcut::activated, this, [this] {
        // Ctrl+L folds the tree away or brings it back. The sum of both widths is kept: 300 and
        // 800 become 0 and 1100, and the next press takes the stored tree width, clamped, out of
        // the 1100.
        QList<int> sizes = splTop->sizes();
        if (sizes.size() == 2) {
            const int total = sizes[0] + sizes[1];
            sizes[0] =
                sizes[0] == 0
                    ? ClampDesignerTreeWidth(fFontManager->AppSettings().OpenTypeDesignerTreeWidth, width())
                    : 0;
            sizes[1] = total - sizes[0];
            splTop->setSizes(sizes);
        }
    });
    // Placement comes last, once the window's controls exist. The key is the one the destructor
    // stores under.
    RestoreWindowPlacement(this, kDesignerPlacementKey, true);
}

TOpenTypeDesignerForm::~TOpenTypeDesignerForm() {
    // Set first, because signals can still arrive while the parts go down; Guarded and
    // SubTableChosen return at once from here on.
    fDestroying = true;
    try {
        TAppSettings& settings = fFontManager->MutableAppSettings();
        settings.OpenTypeDesignerZoomFactor = fActualZoomFactor;
        const QList<int> top = splTop->sizes();
        // A folded tree has width 0 and is not stored, so the last usable width stays in the
        // settings for Ctrl+L.
        if (!top.isEmpty() && top[0] > 0) {
            settings.OpenTypeDesignerTreeWidth = top[0];
        }
        const QList<int> content = splContent->sizes();
        if (content.size() == 2) {
            settings.OpenTypeDesignerPreviewHeight = content[1];
        }
        StoreWindowPlacement(this, kDesignerPlacementKey, true);
    } catch (...) {
        // Settings and placement are a convenience; a window that goes stores what it can.
    }
    // The pane goes first, as it was given plain pointers to the search and proofing windows. All
    // three go before the members they were handed, such as fBaseLayerInstance.
    fPreview.reset();
    fSearchForm.reset();
    fProofingForm.reset();
}

TFontContainer* TOpenTypeDesignerForm::Font() const {
    return fFontManager->FontContainer();
}

void TOpenTypeDesignerForm::BuildControls() {
    FeaturesFrame1 = CreateZtFrame<TFeaturesFrame>(this, &fFontManager->MutableAppSettings());
    FeaturesFrame1->setObjectName(QStringLiteral("FeaturesFrame1"));

    pcMain = new QStackedWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsMainNone = NewPage(pcMain, "tsMainNone");
    tsDesign = BuildDesignPage();
    tsFPSZ = NewPage(pcMain, "tsFPSZ");
    tsFPSS = NewPage(pcMain, "tsFPSS");
    tsFPCV = NewPage(pcMain, "tsFPCV");
    tsVariations = NewPage(pcMain, "tsVariations");
    // addWidget numbers the pages in this order, and the kMainPage constants are used as those
    // numbers, so a page moved here needs its constant changed too.
    for (QWidget* page : {tsMainNone, tsDesign, tsFPSZ, tsFPSS, tsFPCV, tsVariations}) {
        pcMain->addWidget(page);
    }
    pcMain->setCurrentIndex(kMainPageDesign);
    // Connected only after the pages are in and the first one is chosen. Adding a page to an empty
    // stack already changes the current index and would otherwise run SelectEditorPage in the
    // middle of the set-up.
    connect(pcMain, &QStackedWidget::currentChanged, this,
            [this](int) { Guarded([this] { SelectEditorPage(); }); });

    splTop = new QSplitter(Qt::Horizontal, this);
    splTop->setObjectName(QStringLiteral("splTop"));
    splTop->setChildrenCollapsible(true);
    splTop->addWidget(FeaturesFrame1);
    splTop->addWidget(pcMain);
    splTop->setStretchFactor(1, 1);

    pnlPreview = new QWidget(this);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->setLayout(new QVBoxLayout);
    pnlPreview->layout()->setContentsMargins(0, 0, 0, 0);

    splContent = new QSplitter(Qt::Vertical, this);
    splContent->setObjectName(QStringLiteral("splContent"));
    splContent->addWidget(splTop);
    splContent->addWidget(pnlPreview);
    splContent->setStretchFactor(0, 1);
    connect(splTop, &QSplitter::splitterMoved, this, [this](int, int) { SplitterMoved(); });
    connect(splContent, &QSplitter::splitterMoved, this, [this](int, int) { SplitterMoved(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splContent, 1);
    layout->addWidget(BuildButtonRow());
}

QWidget* TOpenTypeDesignerForm::BuildDesignPage() {
    QWidget* page = NewPage(pcMain, "tsDesign");
    auto* header = new QWidget(page);
    header->setObjectName(QStringLiteral("pnlLookupHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(2, 2, 2, 2);
    lblSubtables = new QLabel(QStringLiteral("Subtables:"), header);
    lblSubtables->setObjectName(QStringLiteral("lblSubtables"));
    cmbSubTable = new QComboBox(header);
    cmbSubTable->setObjectName(QStringLiteral("cmbSubTable"));
    cmbSubTable->setMinimumWidth(160);
    // Also fires when code fills the box; SubTableChosen tells such changes from the user's by
    // fSubTableFillCount.
    connect(cmbSubTable, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int aIndex) { SubTableChosen(aIndex); });
    btnClearSubtable = new QPushButton(QStringLiteral("Clear Subtable"), header);
    btnClearSubtable->setObjectName(QStringLiteral("btnClearSubtable"));
    btnClearSubtable->setAutoDefault(false);
    btnSubTableManager = new QPushButton(QStringLiteral("Subtables..."), header);
    btnSubTableManager->setObjectName(QStringLiteral("btnSubTableManager"));
    btnSubTableManager->setAutoDefault(false);
    connect(btnSubTableManager, &QPushButton::clicked, this,
            [this] { Guarded([this] { SubTableManager(); }); });
    btnRuleManager = new QPushButton(QStringLiteral("Rules..."), header);
    btnRuleManager->setObjectName(QStringLiteral("btnRuleManager"));
    btnRuleManager->setAutoDefault(false);
    connect(btnRuleManager, &QPushButton::clicked, this, [this] { Guarded([this] { RuleManager(); }); });
    headerLayout->addWidget(lblSubtables);
    headerLayout->addWidget(cmbSubTable);
    headerLayout->addWidget(btnClearSubtable);
    headerLayout->addWidget(btnSubTableManager);
    headerLayout->addWidget(btnRuleManager);
    headerLayout->addStretch(1);

    tbDesign = new QToolBar(header);
    tbDesign->setObjectName(QStringLiteral("tbDesign"));
    edZoomFactor = new QComboBox(tbDesign);
    edZoomFactor->setObjectName(QStringLiteral("edZoomFactor"));
    edZoomFactor->setEditable(true);
    edZoomFactor->setInsertPolicy(QComboBox::NoInsert);
    edZoomFactor->setToolTip(QStringLiteral("Current zooming factor"));
    for (const TZoomItem& item : kZoomItems) {
        edZoomFactor->addItem(QString::fromLatin1(item.Text), item.Zoom);
    }
    edZoomFactor->setEditText(QStringLiteral("100%"));
    // The filter sees Enter before the line edit does, so a typed factor can be applied and the
    // key swallowed in eventFilter.
    edZoomFactor->lineEdit()->installEventFilter(this);
    // activated comes only from a choice by the user, not from setEditText, so SetZoomFactor can
    // change the text without being called again.
    connect(edZoomFactor, QOverload<int>::of(&QComboBox::activated), this, [this](int aIndex) {
        Guarded([this, aIndex] { SetZoomFactor(edZoomFactor->itemData(aIndex).toDouble()); });
    });
    tbDesign->addWidget(edZoomFactor);
    const auto addAction = [this](const char* aName, const QString& aCaption, const QString& aHint) {
        QAction* action = tbDesign->addAction(aCaption);
        action->setObjectName(QString::fromLatin1(aName));
        if (!aHint.isEmpty()) {
            action->setToolTip(aHint);
        }
        return action;
    };
    acZoomReset =
        addAction("acZoomReset", QStringLiteral("Zoom Reset"), QStringLiteral("Reset zoom to default"));
    connect(acZoomReset, &QAction::triggered, this, [this] { Guarded([this] { SetZoomFactor(1.0); }); });
    acCenterAnchor =
        addAction("acCenterAnchor", QStringLiteral("Center"), QStringLiteral("Center to anchor"));
    acClassManager = addAction("acClassManager", QStringLiteral("&Class Manager"), QString());
    acCodeEditor = addAction("acCodeEditor", QStringLiteral("&Code Editor"), QString());
    connect(acCodeEditor, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (fOnOpenLookupInCodeEditor && fActiveLookup != nullptr) {
                // A copy, because fActiveLookup can change while the modal child runs.
                TAbstractFeatureSetLookup* lookup = fActiveLookup;
                RunModalChild([this, lookup] { fOnOpenLookupInCodeEditor(lookup); });
            }
        });
    });
    acAnchorCloud = addAction("acAnchorCloud", QStringLiteral("Anchor Cloud"), QString());
    acAnchorCloud->setCheckable(true);
    auto* spacer = new QWidget(tbDesign);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbDesign->addWidget(spacer);
    acSettings = addAction("acSettings", QStringLiteral("&Settings"), QString());
    acZoomToggle = new QAction(QStringLiteral("Zoom"), this);
    acZoomToggle->setObjectName(QStringLiteral("acZoomToggle"));
    acZoomToggle->setVisible(false);
    // The commands of the tools built beside the window stay off until those tools are installed.
    acCenterAnchor->setEnabled(false);
    acClassManager->setEnabled(false);
    acCodeEditor->setEnabled(false);
    acAnchorCloud->setEnabled(false);
    acSettings->setEnabled(false);

    pcEditor = new QStackedWidget(page);
    pcEditor->setObjectName(QStringLiteral("pcEditor"));
    tsNone = NewPage(pcEditor, "tsNone");
    tsSingle = NewPage(pcEditor, "tsSingle");
    tsPair = NewPage(pcEditor, "tsPair");
    tsMarkToBase = NewPage(pcEditor, "tsMarkToBase");
    tsChainedContext = NewPage(pcEditor, "tsChainedContext");
    tsSimple = NewPage(pcEditor, "tsSimple");
    tsRevChainContext = NewPage(pcEditor, "tsRevChainContext");
    // The order must match the kEditorPage constants: SelectEditorPage and ActiveData use them as
    // indexes into this stack.
    for (QWidget* editorPage :
         {tsNone, tsSingle, tsPair, tsMarkToBase, tsChainedContext, tsSimple, tsRevChainContext}) {
        pcEditor->addWidget(editorPage);
    }
    // One visual area serves four pages. It starts hidden on tsNone, and SelectEditorPage moves it
    // to the page that needs it.
    pnlVisual = new QWidget(tsNone);
    pnlVisual->setObjectName(QStringLiteral("pnlVisual"));
    pnlVisual->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pnlVisual->hide();

    page->layout()->addWidget(header);
    page->layout()->addWidget(tbDesign);
    page->layout()->addWidget(pcEditor);
    return page;
}

QWidget* TOpenTypeDesignerForm::BuildButtonRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("pnlButtons"));
    const TDialogButtonRow buttons =
        MakeDialogButtonRow(row, QStringLiteral("&OK"), QStringLiteral("&Cancel"), kDesignerHelpContext);
    row->setLayout(buttons.Row);
    buttons.Row->setContentsMargins(0, 0, 0, 0);
    btnOK = buttons.OK;
    btnCancel = buttons.Cancel;
    btnHelp = buttons.Help;
    const auto addButton = [row](const char* aName, const QString& aCaption) {
        auto* button = new QPushButton(aCaption, row);
        button->setObjectName(QString::fromLatin1(aName));
        button->setAutoDefault(false);
        return button;
    };
    btnImport = addButton("btnImport", QStringLiteral("&Import..."));
    btnExport = addButton("btnExport", QStringLiteral("&Export"));
    btnClear = addButton("btnClear", QStringLiteral("Clear"));
    btnCodeEditor = addButton("btnCodeEditor", QStringLiteral("Co&de Editor..."));
    btnKernWizard = addButton("btnKernWizard", QStringLiteral("Kern Wizard..."));
    btnAnchorBased = addButton("btnAnchorBased", QStringLiteral("Anchor Based"));
    btnAnchorBased->hide();
    btnApply = addButton("btnApply", QStringLiteral("&Apply"));
    // Inserts in front of what the row already holds: the six buttons take places 0 to 5, the
    // stretch 6 and Apply 7, and the earlier content moves to the right of them.
    int at = 0;
    for (QPushButton* button :
         {btnImport, btnExport, btnClear, btnCodeEditor, btnKernWizard, btnAnchorBased}) {
        buttons.Row->insertWidget(at++, button);
    }
    buttons.Row->insertStretch(at++, 1);
    buttons.Row->insertWidget(at, btnApply);
    // Enter belongs to the page controls; the window closes only on a button.
    for (QPushButton* button : {btnOK, btnCancel, btnHelp}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    btnKernWizard->setEnabled(false);
    // accept and reject both end in done, which is where the question about unsaved changes is
    // asked.
    connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { Guarded([this] { ApplyChanges(); }); });
    connect(btnClear, &QPushButton::clicked, this, [this] { Guarded([this] { ClearAll(); }); });
    connect(btnImport, &QPushButton::clicked, this, [this] { Guarded([this] { ImportScript(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { Guarded([this] { ExportScript(); }); });
    // Opens the code editor through ImportFile without naming a file; an accepted result replaces
    // the feature set just as an import does.
    connect(btnCodeEditor, &QPushButton::clicked, this,
            [this] { Guarded([this] { ImportFile(std::u16string()); }); });
    return row;
}

void TOpenTypeDesignerForm::ConnectTree() {
    TVirtualKerningFeatureTree& tree = FeaturesFrame1->Tree();
    tree.OnLookupChange = [this](TVirtualKerningFeatureTree*, TAbstractFeatureSetLookup* aLookup) {
        // The inner block ends the lookup-change bracket before the tree's actions are updated, so
        // that they see the finished change.
        Guarded([this, aLookup] {
            {
                TDesignerBracketGuard change(fBrackets, TDesignerBracketGuard::TKind::bkLookupChange);
                LookupChanged(FeaturesFrame1, aLookup);
            }
            FeaturesFrame1->FeaturesUpdateActions();
        });
    };
    tree.OnFeatureChange = [this](TVirtualKerningFeatureTree*, TOpenTypeFeature* aFeature) {
        Guarded([this, aFeature] { FeatureChanged(FeaturesFrame1, aFeature); });
    };
    tree.OnVariationChange = [this](TVirtualKerningFeatureTree*, TOpenTypeFeatureVariation* aVariation) {
        Guarded([this, aVariation] { VariationChanged(FeaturesFrame1, aVariation); });
    };
    tree.OnDoAutoClass = [this](TAbstractFeatureSetLookup* aLookup) {
        Guarded([this, aLookup] {
            if (aLookup != nullptr) {
                aLookup->AutoClass();
            }
            ReinitializeAllPages();
        });
    };
    tree.OnDoBreakClasses = [this](TAbstractFeatureSetLookup* aLookup) {
        Guarded([this, aLookup] {
            if (aLookup != nullptr) {
                aLookup->BreakReferencedClasses();
            }
            ReinitializeAllPages();
        });
    };
    tree.OnDoClearLookup = [this](TAbstractFeatureSetLookup* aLookup) {
        Guarded([this, aLookup] {
            if (aLookup == nullptr || !DesignerConfirm(kClearLookupQuestion)) {
                return;
            }
            TDesignerBracketGuard change(fBrackets, TDesignerBracketGuard::TKind::bkLookupChange);
            aLookup->Clear();
            // A cleared lookup gets a new subtable at once, so there is again one to choose and
            // edit.
            aLookup->AddSubTable();
            // Only the lookup under edit is shown in the chooser. Refilling it also moves
            // fActiveLookupSub to the first subtable the lookup now has, which
            // ReinitializeAllPages alone would not do.
            if (aLookup == fActiveLookup) {
                FillSubTableChooser();
            }
            ReinitializeAllPages();
        });
    };
    tree.OnDoOpenInCodeEditor = [this](TAbstractFeatureSetLookup* aLookup) {
        Guarded([this, aLookup] {
            if (fOnOpenLookupInCodeEditor && aLookup != nullptr) {
                RunModalChild([this, aLookup] { fOnOpenLookupInCodeEditor(aLookup); });
            }
        });
    };
    tree.OnOpenTypeDataChange = [this](TVirtualKerningFeatureTree*) {
        Guarded([this] { ReinitializeAllPages(); });
    };
    // The preview's scripts, languages and features follow the tree, keeping the choices shown.
    tree.OnRebuildDone = [this](TVirtualKerningFeatureTree*) {
        Guarded([this] {
            // ConnectTree runs before the pane is created, so a rebuild reported that early finds
            // no pane.
            if (fPreview != nullptr) {
                fPreview->FillPreviewScripts(fFeatureSet, u"", u"");
            }
        });
    };
}

void TOpenTypeDesignerForm::ConnectPreview() {
    fPreview->fNavigateToDebugAction = [this](TOTLFDebugBase* aAction) {
        Guarded([this, aAction] { NavigateToDebugAction(aAction); });
    };
    fPreview->fOnLayerChanged = [this] {
        // The six objects are moved to the new layer together, including those whose page is not
        // shown; otherwise a later page change could bring up one that still stands on the old
        // layer.
        TBaseLayer* layer = fBaseLayerInstance->Layer();
        for (TActiveData* activeData : std::initializer_list<TActiveData*>{
                 fActiveGPOSSingle.get(), fActiveGPOSPair.get(), fActiveGPOSMark.get(), fActiveChain.get(),
                 fActiveGSUBSimple.get(), fActiveReverse.get()}) {
            activeData->UpdateTuple(layer);
        }
        pnlVisual->update();
    };
    fPreview->fOnShowLocation = [this](const TVarTuple& aTuple) { ShowLocation(aTuple); };
    fPreview->fSelectionToPreviewText = [this] {
        TActiveData* activeData = ActiveData();
        return activeData != nullptr ? activeData->SelectionToPreviewText() : std::u16string();
    };

    fVariationBox = new TVariationBox(fPreview->pnlSliders);
    fVariationBox->setObjectName(QStringLiteral("VariationBox"));
    fPreview->pnlSliders->layout()->addWidget(fVariationBox);
    fVariationBox->SetOnCoordinatesChanged([this](TVariationBox*, const TVarCoordinates& aCoordinates) {
        Guarded([this, &aCoordinates] { fPreview->SetVariationCoordinates(aCoordinates); });
    });
    if (const TVarTuple* tuple = fBaseLayerInstance->Layer()->Tuple(); tuple != nullptr) {
        ShowLocation(*tuple);
    } else {
        fVariationBox->HideData();
    }

    fProofingForm->fDebugDataOnSelectItem = [this](QObject*, TOTLFDebugBase* aItem) {
        Guarded([this, aItem] { NavigateToDebugAction(aItem); });
    };
    fProofingForm->fDebugDataOnSetBreakPoint = [this](QObject*, TOTLFDebugBase* aItem) {
        Guarded([this, aItem] { fPreview->SetBreakPoint(aItem != nullptr ? aItem->InternalIndex() : -1); });
    };
    fSearchForm->fExplorerDataOnSelectItem = [this](QObject*, TOTLFExplorerBase* aItem, int32_t) {
        Guarded([this, aItem] { NavigateToExplorerItem(aItem); });
    };
}

void TOpenTypeDesignerForm::ShowLocation(const TVarTuple& aTuple) {
    // The sliders need both axes and a variable font; in the other cases the box is hidden instead
    // of keeping an old location.
    TVariationAxes* axes = Font()->VariationAxes();
    if (axes != nullptr && Font()->IsVariable()) {
        fVariationBox->SetData(aTuple, axes);
    } else {
        fVariationBox->HideData();
    }
}

// A hidden window is shown, raised and activated; a visible one is hidden even if it lies behind
// another. Hiding does not destroy the window, so the same one comes back next time.
void TOpenTypeDesignerForm::ToggleToolWindow(QWidget* aWindow) {
    if (aWindow->isVisible()) {
        aWindow->hide();
        return;
    }
    aWindow->show();
    aWindow->raise();
    aWindow->activateWindow();
}

// aSub must belong to fActiveLookup; a subtable not found in it changes nothing. The count is
// raised so that setCurrentIndex does not reach LookupSubChanged through SubTableChosen. The
// direct call that follows also covers an index that was already current and so sends no signal.
void TOpenTypeDesignerForm::SelectSubTableUnderEdit(TAbstractFeatureSetLookupSub* aSub) {
    if (fActiveLookup == nullptr || aSub == nullptr) {
        return;
    }
    const TFeatureSetLookupSubList& subs = fActiveLookup->SubTables();
    for (int32_t i = 0; i < subs.Count(); ++i) {
        if (subs.Items(i) == aSub) {
            ++fSubTableFillCount;
            cmbSubTable->setCurrentIndex(i);
            --fSubTableFillCount;
            LookupSubChanged(fActiveLookup, aSub);
            return;
        }
    }
}

void TOpenTypeDesignerForm::NavigateToDebugAction(TOTLFDebugBase* aAction) {
    if (aAction == nullptr) {
        return;
    }
    TFeatureSetLocation location;
    LocateFeatureSetFromDebugNode(location, aAction);
    // Nothing under edit changes its data: the preview and the proof window keep their runs.
    TDesignerBracketGuard update(fBrackets, TDesignerBracketGuard::TKind::bkUpdate, false);
    TVirtualKerningFeatureTree& tree = FeaturesFrame1->Tree();
    const bool scriptKnown = location.Script != nullptr && location.Language != nullptr;
    const TOpenTypeScriptTag script =
        location.Script != nullptr ? location.Script->Tag() : TOpenTypeScriptTag();
    const TOpenTypeLanguageTag language =
        location.Language != nullptr ? location.Language->Tag() : TOpenTypeLanguageTag();
    // Picks the tree branch in order: a variation first, then the language if there is no feature,
    // then the feature if there is no lookup. With a known script, a feature and a lookup but no
    // variation, none of the three applies and SetActiveLookup further down does the work.
    if (location.Variation != nullptr) {
        tree.SetActiveVariation(location.Variation);
    } else if (scriptKnown && location.Feature == nullptr) {
        tree.SetActiveLanguage(script, language);
    } else if (scriptKnown && location.Lookup == nullptr) {
        tree.SetActiveFeature(script, language, location.Feature);
    }
    if (location.Lookup == nullptr) {
        return;
    }
    tree.SetActiveLookup(script, language, scriptKnown ? location.Feature : nullptr, location.Lookup);
    // Called directly so that the pages are on the lookup before the subtable is sought. The
    // checks that follow compare the active pointers with the location, so details are selected
    // only if the change took hold.
    LookupChanged(this, location.Lookup);
    if (location.LookupSub != nullptr && fActiveLookup == location.Lookup) {
        SelectSubTableUnderEdit(location.LookupSub);
        if (fActiveLookupSub == location.LookupSub) {
            SelectDebugActionDetails(aAction);
        }
    }
}

void TOpenTypeDesignerForm::SelectDebugActionDetails(TOTLFDebugBase* aAction) {
    // The trace names the working copy's own items, which the data objects take as they are.
    if (auto* single = dynamic_cast<TOTLFDebugActionSingle*>(aAction); single != nullptr) {
        fActiveGPOSSingle->SetSingle(
            const_cast<TGPOSSingle*>(static_cast<const TGPOSSingle*>(single->GPOSSingle)));
        fActiveGPOSSingle->SetGlyph(single->Glyph);
    } else if (auto* pair = dynamic_cast<TOTLFDebugActionPair*>(aAction); pair != nullptr) {
        fActiveGPOSPair->SetPair(const_cast<TGPOSPair*>(static_cast<const TGPOSPair*>(pair->GPOSPair)));
        fActiveGPOSPair->SetGlyphs(pair->GlyphFirst, pair->GlyphSecond);
    } else if (auto* substitution = dynamic_cast<TOTLFDebugActionSubstitution*>(aAction);
               substitution != nullptr) {
        fActiveGSUBSimple->SetSelectedItem(
            const_cast<TGSUBSimpleItem*>(static_cast<const TGSUBSimpleItem*>(substitution->GSUBSimpleItem)));
        // Either glyph may be missing in the trace; the selection made through the item is then
        // left as it is.
        if (substitution->GlyphInput != nullptr) {
            fActiveGSUBSimple->SetGlyphInput(substitution->GlyphInput);
        }
        if (substitution->GlyphOutput != nullptr) {
            fActiveGSUBSimple->SetGlyphOutput(substitution->GlyphOutput);
        }
    } else if (dynamic_cast<TOTLFDebugActionRuleMatch*>(aAction) != nullptr) {
        // The rule is taken from the nearest rule node above the match, and the climb stops there.
        // A rule that comes from a reverse lookup is not looked for in the chain data.
        for (TOTLFDebugBase* up = aAction->Parent(); up != nullptr; up = up->Parent()) {
            auto* rule = dynamic_cast<TOTLFDebugContextRule*>(up);
            if (rule == nullptr) {
                continue;
            }
            if (!rule->FromReverse()) {
                SelectChainRule(rule->ContextRule());
            }
            break;
        }
    }
}

void TOpenTypeDesignerForm::NavigateToExplorerItem(TOTLFExplorerBase* aItem) {
    if (aItem == nullptr) {
        return;
    }
    TFeatureSetLocation location;
    LocateFeatureSetFromExplorerNode(location, aItem);
    // An item that leads to no lookup leaves the tree and the pages alone. For the others the tree
    // goes to its lookups category, so no script, language or feature has to be known, unlike in
    // NavigateToDebugAction.
    if (location.Lookup == nullptr) {
        return;
    }
    TDesignerBracketGuard update(fBrackets, TDesignerBracketGuard::TKind::bkUpdate, false);
    FeaturesFrame1->Tree().SetActiveLookupInLookupsCategory(location.Lookup);
    LookupChanged(this, location.Lookup);
    if (location.LookupSub != nullptr && fActiveLookup == location.Lookup) {
        SelectSubTableUnderEdit(location.LookupSub);
        if (fActiveLookupSub == location.LookupSub) {
            SelectExplorerItemDetails(aItem);
        }
    }
}

void TOpenTypeDesignerForm::SelectExplorerItemDetails(TOTLFExplorerBase* aItem) {
    if (auto* rule = dynamic_cast<TOTLFExplorerContextRule*>(aItem); rule != nullptr) {
        SelectChainRule(rule->fContextRule);
    } else if (auto* single = dynamic_cast<TOTLFExplorerGPOSSingle*>(aItem); single != nullptr) {
        fActiveGPOSSingle->SetSingle(single->fGPOSSingle);
    } else if (auto* pair = dynamic_cast<TOTLFExplorerGPOSPair*>(aItem); pair != nullptr) {
        fActiveGPOSPair->SetPair(pair->fGPOSPair);
    } else if (auto* mark = dynamic_cast<TOTLFExplorerGPOSXXX*>(aItem); mark != nullptr) {
        fActiveGPOSMark->SetGroupLeft(mark->fGlyphClassFirst);
        fActiveGPOSMark->SetGlyphLeft(mark->fGlyphFirst);
        // The second class may be absent; the group on the right then keeps its selection. The
        // first class and glyph are passed on as they are.
        if (mark->fGlyphClassSecond != nullptr) {
            fActiveGPOSMark->SetGroupRight(mark->fGlyphClassSecond);
        }
    } else if (auto* simple = dynamic_cast<TOTLFExplorerGSUBSimple*>(aItem); simple != nullptr) {
        fActiveGSUBSimple->SetSelectedItem(simple->fGSUBSimple);
    }
}

void TOpenTypeDesignerForm::SelectChainRule(TContextRule* aRule) {
    if (fActiveChain->SubTable() == nullptr) {
        return;
    }
    // The data object wants a position, not a pointer. A rule that is not in the current subtable
    // gives a negative index, and the selection then stays.
    const int32_t index = fActiveChain->SubTable()->Rules().IndexOf(aRule);
    if (index >= 0) {
        fActiveChain->SetSelectedRuleIndex(index);
    }
}

// Exceptions must not pass through Qt's event handling, so slots and callbacks hand their work to
// this method. Anything thrown is reported here and goes no further; a command cut short is not
// rolled back.
void TOpenTypeDesignerForm::Guarded(const std::function<void()>& aCommand) {
    if (fDestroying) {
        return;
    }
    try {
        aCommand();
    } catch (const std::exception& e) {
        TExceptionHandler::HandleApplicationException(nullptr, e);
    } catch (...) {
        TExceptionHandler::HandleApplicationException(nullptr, Exception(u"Unknown error"));
    }
}

// ---- Initialize and showing

void TOpenTypeDesignerForm::Initialize() {
    // The guard lives to the end of the method, past the point where fReadyToRock is set, so a
    // refresh caused by ending the bracket can already update the preview.
    TDesignerBracketGuard update(fBrackets, TDesignerBracketGuard::TKind::bkUpdate, true);
    pcMain->setCurrentIndex(kMainPageDesign);
    // Must be read before LookupChanged, which replaces the title; later titles are built from
    // this text.
    fCaptionOrg = FromQString(windowTitle());
    fActiveGPOSMark->SetAnchorClasses(fFeatureSet->AnchorClasses());
    RebuildTree(false, true);
    fPreview->SetFeatureSet(fFeatureSet);
    fPreview->FillMasters();
    fPreview->FillPreviewScripts(fFeatureSet, u"", u"");
    fPreview->SetFeatureChoice(TPreviewFeatureChoice::pfcDefault);
    LookupChanged(this, nullptr);
    LookupSubChanged(nullptr, nullptr);
    pcEditor->setCurrentIndex(kEditorPageNone);

    fActualZoomFactor = 1.0;
    // A stored factor of 0 means fit to the editor page. That needs a laid-out window, so it waits
    // for showEvent; other factors apply now.
    fFitZoomPending = fFontManager->AppSettings().OpenTypeDesignerZoomFactor == 0;
    if (!fFitZoomPending) {
        ApplyInitialZoom();
    }
    fReadyToRock = true;
    fPreview->SetReadyToRock(true);
}

void TOpenTypeDesignerForm::showEvent(QShowEvent* aEvent) {
    TZtBaseForm<QDialog>::showEvent(aEvent);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. They and later shows must not reset sizes, selection and zoom, so the qmShown
    // property lets the rest run once.
    if (aEvent->spontaneous() || property("qmShown").toBool()) {
        return;
    }
    setProperty("qmShown", true);
    Guarded([this] {
        // A negative stored preview height leaves the sizes of both splitters as laid out, the
        // tree width included.
        if (fFontManager->AppSettings().OpenTypeDesignerPreviewHeight >= 0) {
            ApplyStoredSizes();
        }
        FeaturesFrame1->Tree().SelectFirstLookup();
        if (fFitZoomPending) {
            fFitZoomPending = false;
            ApplyInitialZoom();
        }
    });
    // The window's own message once it is on screen.
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { AfterShow(); }); }, Qt::QueuedConnection);
}

// Runs from the event loop, so an automatic kerning start begins over a window already shown. Both
// the caller's request and an installed start are needed.
void TOpenTypeDesignerForm::AfterShow() {
    if (fStartAutoKern && AutoKernStart()) {
        AutoKernStart()(this);
    }
}

void TOpenTypeDesignerForm::ApplyInitialZoom() {
    double zoom = fFontManager->AppSettings().OpenTypeDesignerZoomFactor;
    if (zoom == 0) {
        const int32_t unitsPerEm = Font()->GlobalMetrics()->fUnitsPerEm;
        // The visual area takes the height of the editor page it is moved into, which is laid out
        // before the area itself is (the area is moved and shown only when a lookup needs it).
        zoom = unitsPerEm > 0 ? pcEditor->height() * 0.5 / unitsPerEm : 1.0;
    }
    // Rounds to whole percent. With a stored 0, a page 400 high and 2048 units per em give 400 *
    // 0.5 / 2048 = 0.0977, which becomes 0.1; at 1000 units the result is 0.2, so one em takes
    // half the height.
    SetZoomFactor(std::nearbyint(zoom * 100) / 100);
}

void TOpenTypeDesignerForm::ApplyStoredSizes() {
    const TAppSettings& settings = fFontManager->AppSettings();
    QList<int> top = splTop->sizes();
    if (top.size() == 2) {
        const int total = top[0] + top[1];
        // The stored width is cut to what the two panes have together, so the other pane never
        // gets a negative size: 300 of 1100 leaves 800, and 1500 of 1100 gives 1100 and 0.
        top[0] = std::min(settings.OpenTypeDesignerTreeWidth, total);
        top[1] = total - top[0];
        splTop->setSizes(top);
    }
    QList<int> content = splContent->sizes();
    if (content.size() == 2) {
        const int total = content[0] + content[1];
        content[1] = std::min(settings.OpenTypeDesignerPreviewHeight, total);
        content[0] = total - content[1];
        splContent->setSizes(content);
    }
}

void TOpenTypeDesignerForm::SplitterMoved() {
    QList<int> top = splTop->sizes();
    if (top.size() == 2) {
        // Moves the excess to the neighbour so that the total stays the same. If 700 is clamped to
        // 500, the page beside it grows by 200. The sizes are written back only when the clamp
        // changed something.
        const int clamped = ClampDesignerTreeWidth(top[0], width());
        if (clamped != top[0]) {
            top[1] += top[0] - clamped;
            top[0] = clamped;
            splTop->setSizes(top);
        }
    }
    QList<int> content = splContent->sizes();
    if (content.size() == 2) {
        const int clamped = ClampDesignerPreviewHeight(logicalDpiY(), content[1], width());
        if (clamped != content[1]) {
            content[0] += content[1] - clamped;
            content[1] = clamped;
            splContent->setSizes(content);
        }
    }
}

// ---- brackets and pages

void TOpenTypeDesignerForm::RefreshActivePage(bool aHasChanged) {
    btnClearSubtable->setEnabled(cmbSubTable->currentIndex() >= 0);
    // Only a change of data recalculates the preview; navigation opens its brackets with false to
    // avoid that. Until Initialize is nearly done, fReadyToRock keeps the preview from running on
    // half-filled settings.
    if (aHasChanged && fPreview != nullptr && fReadyToRock) {
        fPreview->UpdatePreview(true, true);
    }
}

void TOpenTypeDesignerForm::RebuildTree(bool aStoreStates, bool aScrollIntoView) {
    FeaturesFrame1->Rebuild(fFeatureSet, aStoreStates, aScrollIntoView);
}

void TOpenTypeDesignerForm::LookupChanged(QObject* aSender, TAbstractFeatureSetLookup* aLookup) {
    (void)aSender;
    TDesignerBracketGuard update(fBrackets, TDesignerBracketGuard::TKind::bkUpdate, false);
    // FillSubTableChooser reads this and goes on to set fActiveLookupSub, so after the call the
    // subtable belongs to this lookup or is null.
    fActiveLookup = aLookup;
    if (aLookup == nullptr) {
        setWindowTitle(ToQString(fCaptionOrg));
    } else {
        setWindowTitle(ToQString(
            DesignerLookupCaption(fCaptionOrg, aLookup->Name(), LookupKindName(aLookup->GetLookupType()))));
    }
    FillSubTableChooser();
    btnSubTableManager->setEnabled(aLookup != nullptr);
}

// Clearing, filling and selecting can each report an index change; the raised count makes
// SubTableChosen ignore them, and the one real change is passed on at the end. It is a counter and
// not a flag so that fills can nest. A lookup without subtables, or no lookup, ends with a null
// subtable.
void TOpenTypeDesignerForm::FillSubTableChooser() {
    ++fSubTableFillCount;
    cmbSubTable->clear();
    TAbstractFeatureSetLookupSub* first = nullptr;
    if (fActiveLookup != nullptr) {
        const TFeatureSetLookupSubList& subs = fActiveLookup->SubTables();
        for (int32_t i = 0; i < subs.Count(); ++i) {
            cmbSubTable->addItem(ToQString(subs.Items(i)->Name()));
        }
        if (subs.Count() > 0) {
            first = subs.Items(0);
            cmbSubTable->setCurrentIndex(0);
        }
    }
    --fSubTableFillCount;
    LookupSubChanged(fActiveLookup, first);
}

// The index is -1 for an empty box. The subtables are read from the lookup at this moment, and an
// index outside the list gives a null subtable.
void TOpenTypeDesignerForm::SubTableChosen(int aIndex) {
    if (fDestroying || fSubTableFillCount > 0 || fActiveLookup == nullptr) {
        return;
    }
    Guarded([this, aIndex] {
        TDesignerBracketGuard update(fBrackets, TDesignerBracketGuard::TKind::bkUpdate, true);
        const TFeatureSetLookupSubList& subs = fActiveLookup->SubTables();
        LookupSubChanged(fActiveLookup, aIndex >= 0 && aIndex < subs.Count() ? subs.Items(aIndex) : nullptr);
    });
}

void TOpenTypeDesignerForm::LookupSubChanged(TAbstractFeatureSetLookup* aLookup,
                                             TAbstractFeatureSetLookupSub* aSub) {
    TDesignerBracketGuard update(fBrackets, TDesignerBracketGuard::TKind::bkUpdate, false);
    fActiveLookupSub = aSub;
    // Only a real lookup brings the design page forward. With null the page for a feature or a
    // variation stays open.
    if (aLookup != nullptr) {
        pcMain->setCurrentIndex(kMainPageDesign);
    }
    // Needed even after setCurrentIndex, which sends a signal only if the index changes: with the
    // design page already open, this is the sole call for a new subtable.
    SelectEditorPage();
}

void TOpenTypeDesignerForm::SelectEditorPage() {
    if (pcMain->currentIndex() == kMainPageDesign) {
        cmbSubTable->setEnabled(fActiveLookupSub != nullptr);
        TDesignerBracketGuard update(fBrackets, TDesignerBracketGuard::TKind::bkUpdate, true);
        TActiveData* all[] = {fActiveGPOSSingle.get(), fActiveGPOSPair.get(),   fActiveGPOSMark.get(),
                              fActiveChain.get(),      fActiveGSUBSimple.get(), fActiveReverse.get()};
        // Without a subtable the objects are told of the lookup, the empty page is shown and the
        // subtable is then cleared in all six. The page goes first so that no editor is on show
        // while its data is taken away.
        if (fActiveLookupSub == nullptr || fActiveLookup == nullptr) {
            for (TActiveData* activeData : all) {
                activeData->SetLookup(fActiveLookup);
            }
            pcEditor->setCurrentIndex(kEditorPageNone);
            for (TActiveData* activeData : all) {
                activeData->SetSubTable(fActiveLookup, nullptr);
            }
        } else {
            const uint8_t kind = fActiveLookup->GetLookupType();
            const int32_t page = EditorPageOfLookupKind(kind);
            QWidget* visualHost = nullptr;
            // Only these four pages host the shared visual area; the page number is also the
            // widget's index in pcEditor.
            switch (page) {
            case kEditorPageSingle:
            case kEditorPagePair:
            case kEditorPageMarkToBase:
            case kEditorPageSimple:
                visualHost = pcEditor->widget(page);
                break;
            default:
                break;
            }
            TMarkPageCaptions captions;
            // The mark page takes its captions from the lookup kind. They are kept as properties
            // on the page, and a kind without such captions leaves the earlier values alone.
            if (MarkPageCaptionsOfLookupKind(kind, captions)) {
                tsMarkToBase->setProperty("qmGroupCaptions", QStringList{ToQString(captions.GroupFirst),
                                                                         ToQString(captions.GroupSecond)});
                tsMarkToBase->setProperty("qmItemCaptions", QStringList{ToQString(captions.ItemFirst),
                                                                        ToQString(captions.ItemSecond)});
                tsMarkToBase->setProperty("qmComponentIndexVisible", captions.ComponentIndexVisible);
            }
            // Moved only when the host changes. setParent hides a widget, so setVisible must come
            // after the move.
            if (visualHost != nullptr && pnlVisual->parentWidget() != visualHost) {
                pnlVisual->setParent(visualHost);
                visualHost->layout()->addWidget(pnlVisual);
            }
            pnlVisual->setVisible(visualHost != nullptr);
            pcEditor->setCurrentIndex(page);
            if (page != kEditorPageNone) {
                pcMain->setCurrentIndex(kMainPageDesign);
            }
            // All six get the pair, not just the one whose page is shown, so that none is left on
            // the previous subtable.
            for (TActiveData* activeData : all) {
                activeData->SetSubTable(fActiveLookup, fActiveLookupSub);
            }
        }
        // Read back from the stack, so this holds for both branches: the button works only on the
        // chained context page.
        btnRuleManager->setEnabled(pcEditor->currentIndex() == kEditorPageChainedContext);
    }
    acCodeEditor->setEnabled(fActiveLookup != nullptr && fActiveLookup->SubTables().Count() > 0 &&
                             static_cast<bool>(fOnOpenLookupInCodeEditor));
}

// For changes made to the model behind the pages. The active pointers stay as they are, so a
// caller whose change freed the active subtable must have replaced fActiveLookupSub beforehand.
void TOpenTypeDesignerForm::ReinitializeAllPages() {
    TDesignerBracketGuard update(fBrackets, TDesignerBracketGuard::TKind::bkUpdate, true);
    fActiveGPOSSingle->Init();
    fActiveGPOSPair->Init();
    fActiveGPOSMark->Init();
    fActiveChain->Init();
    fActiveReverse->Init();
    fActiveGSUBSimple->Init();
    if (fActiveLookup != nullptr) {
        const int index = cmbSubTable->currentIndex();
        const TFeatureSetLookupSubList& subs = fActiveLookup->SubTables();
        ++fSubTableFillCount;
        cmbSubTable->clear();
        for (int32_t i = 0; i < subs.Count(); ++i) {
            cmbSubTable->addItem(ToQString(subs.Items(i)->Name()));
        }
        // Keeps the chosen position if it still exists. With index 3 and two subtables left, 3 is
        // not below 2 and position 1 is taken; an empty box gives -1.
        cmbSubTable->setCurrentIndex(index < cmbSubTable->count() ? index : cmbSubTable->count() - 1);
        --fSubTableFillCount;
    }
    FeaturesFrame1->update();
}

// Three groups of features have a parameter page of their own; any other feature, or none, leads
// back to the design page. A change of page runs SelectEditorPage through currentChanged.
void TOpenTypeDesignerForm::FeatureChanged(QObject* aSender, TOpenTypeFeature* aFeature) {
    (void)aSender;
    int32_t page = kMainPageDesign;
    if (aFeature != nullptr) {
        switch (aFeature->Tag().FeatureParamGroup()) {
        case TFeatureParamGroup::fpgOpticalSize:
            page = kMainPageFPSZ;
            break;
        case TFeatureParamGroup::fpgStylisticSet:
            page = kMainPageFPSS;
            break;
        case TFeatureParamGroup::fpgCharacterVariants:
            page = kMainPageFPCV;
            break;
        default:
            break;
        }
    }
    pcMain->setCurrentIndex(page);
    FeaturesFrame1->FeaturesUpdateActions();
}

void TOpenTypeDesignerForm::VariationChanged(QObject* aSender, TOpenTypeFeatureVariation* aVariation) {
    (void)aSender;
    // Set before the page changes, so that code run by currentChanged already finds the new
    // variation. Null leads back to the design page.
    fActiveVariation = aVariation;
    pcMain->setCurrentIndex(aVariation != nullptr ? kMainPageVariations : kMainPageDesign);
    FeaturesFrame1->FeaturesUpdateActions();
}

// Decided by the editor page and not by the lookup kind, so it is null on the empty page, and a
// lookup without an editor has no data object here.
TActiveData* TOpenTypeDesignerForm::ActiveData() const {
    switch (pcEditor->currentIndex()) {
    case kEditorPageSingle:
        return fActiveGPOSSingle.get();
    case kEditorPagePair:
        return fActiveGPOSPair.get();
    case kEditorPageMarkToBase:
        return fActiveGPOSMark.get();
    case kEditorPageChainedContext:
        return fActiveChain.get();
    case kEditorPageSimple:
        return fActiveGSUBSimple.get();
    case kEditorPageRevChainContext:
        return fActiveReverse.get();
    default:
        return nullptr;
    }
}

// False also while a lookup change is under way, when the two pointers can be set but the model
// behind them is being altered.
bool TOpenTypeDesignerForm::ListObjectsAvailable() const {
    return fActiveLookup != nullptr && fActiveLookupSub != nullptr && !fBrackets.IsLookupChanging();
}

// For dialogs that may alter or free the lookup under edit. Whether the child returns or throws,
// LookupChanged takes the active lookup from the tree again and so replaces pointers to freed
// subtables; an exception then goes on to the caller. The bracket stays open until that is done.
void TOpenTypeDesignerForm::RunModalChild(const std::function<void()>& aChild) {
    TDesignerBracketGuard change(fBrackets, TDesignerBracketGuard::TKind::bkLookupChange);
    // The tool may free what the preview's traces name while the proof window still paints.
    fPreview->RunsOutdated();
    try {
        aChild();
    } catch (...) {
        LookupChanged(this, FeaturesFrame1->GetActiveLookup());
        throw;
    }
    LookupChanged(this, FeaturesFrame1->GetActiveLookup());
}

void TOpenTypeDesignerForm::SubTableManager() {
    if (fActiveLookup == nullptr) {
        return;
    }
    TAbstractFeatureSetLookup* lookup = fActiveLookup;
    if (SubTableManagerTool()) {
        RunModalChild([this, lookup] { SubTableManagerTool()(this, lookup); });
        return;
    }
    // The program's subtable manager over the page's data; a lookup of a kind no page edits gets data of
    // its own for the dialog's run.
    RunModalChild([this, lookup] {
        // The page's data must be used when it is on this lookup, since ExecuteSubTableManager
        // suspends the object it is given, and the page would otherwise go on drawing from parts
        // being freed.
        if (TActiveData* pageData = ActiveData(); pageData != nullptr && pageData->Lookup() == lookup) {
            ExecuteSubTableManager(this, *pageData);
            return;
        }
        TActiveData ownData(fBaseLayerInstance->Layer());
        ownData.SetLookup(lookup);
        ExecuteSubTableManager(this, ownData);
    });
}

void TOpenTypeDesignerForm::RuleManager() {
    if (fActiveLookup == nullptr) {
        return;
    }
    TAbstractFeatureSetLookup* lookup = fActiveLookup;
    if (RuleManagerTool()) {
        RunModalChild([this, lookup] { RuleManagerTool()(this, lookup); });
        return;
    }
    // Unlike the subtable manager, this has no fallback data: it needs the chained context page
    // with a subtable. The check comes before RunModalChild so that a click without effect leaves
    // the preview's runs alone.
    auto* chainData = dynamic_cast<TActiveChainedContextData*>(ActiveData());
    if (chainData == nullptr || chainData->LookupSub() == nullptr) {
        return;
    }
    RunModalChild([this, chainData] { ExecuteRuleManager(this, *chainData); });
}

// ---- zoom

void TOpenTypeDesignerForm::SetZoomFactor(double aZoom) {
    // Comparing first keeps an unchanged factor from opening a bracket that reports a change. The
    // factor compared is the one asked for; the one stored is clamped.
    if (aZoom == fActualZoomFactor) {
        return;
    }
    TDesignerBracketGuard update(fBrackets, TDesignerBracketGuard::TKind::bkUpdate, true);
    fActualZoomFactor = ClampZoomFactor(aZoom);
    edZoomFactor->setEditText(ToQString(ZoomFactorText(fActualZoomFactor)));
    pnlVisual->update();
}

// Text that cannot be read is replaced by the text of the current factor, and the zoom stays. True
// means that a factor was read, not that the zoom changed.
bool TOpenTypeDesignerForm::ZoomFactorEntered() {
    double zoom = 0;
    if (!ReadZoomFactorText(FromQString(edZoomFactor->currentText()), zoom)) {
        edZoomFactor->setEditText(ToQString(ZoomFactorRestoreText(fActualZoomFactor)));
        return false;
    }
    SetZoomFactor(zoom);
    return true;
}

bool TOpenTypeDesignerForm::eventFilter(QObject* aObject, QEvent* aEvent) {
    if (aObject == edZoomFactor->lineEdit() && aEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(aEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is consumed after this, so neither the combo box nor the dialog acts on it.
            Guarded([this] { ZoomFactorEntered(); });
            return true;
        }
    }
    return TZtBaseForm<QDialog>::eventFilter(aObject, aEvent);
}

// ---- apply and closing

void TOpenTypeDesignerForm::ApplyChanges() {
    const bool applied = fFontManager->ApplyChangesOpenTypeDesigner(fFeatureSet);
    ShowMessageDialog(applied ? kChangesApplied : kNoChanges, TMsgDlgType::mtInformation,
                      TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

// The setting is tested first; when the warning is off, the feature set is not checked for
// changes.
bool TOpenTypeDesignerForm::CloseNeedsConfirmation() const {
    return fFontManager->AppSettings().WarnBeforeCloseOpenTypeDesigner &&
           fFontManager->OpenTypeDesignerChanges(fFeatureSet);
}

// Cancel, Escape, Ctrl+W and the window's close button arrive here through reject. Returning
// without the base call keeps the window open. OK passes without a question.
void TOpenTypeDesignerForm::done(int aResult) {
    if (aResult != QDialog::Accepted && !fConfirmingClose) {
        bool ask = false;
        try {
            // If the check fails with a standard exception, it is reported and ask stays false, so
            // a failing check does not keep the window from closing.
            ask = CloseNeedsConfirmation();
        } catch (const std::exception& e) {
            TExceptionHandler::HandleApplicationException(nullptr, e);
        }
        if (ask) {
            // Stops a second warning from opening if done is called again while the first is on
            // screen.
            fConfirmingClose = true;
            const TWideWarningAnswer answer = ShowWideWarning(this, SnippetText(kConfirmCloseCaption),
                                                              SnippetText(kConfirmCloseMessage), true);
            fConfirmingClose = false;
            if (answer.Result != mrYes) {
                return;
            }
            // Saved only after Yes; an answer that keeps the window open leaves the setting alone.
            fFontManager->MutableAppSettings().WarnBeforeCloseOpenTypeDesigner = answer.ShowAgain;
        }
    }
    TZtBaseForm<QDialog>::done(aResult);
}

// ---- clear, import, export

void TOpenTypeDesignerForm::ClearAll() {
    const TModalResult answer =
        ShowMessageDialog(kClearQuestion, TMsgDlgType::mtConfirmation,
                          TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, 0);
    // Yes clears the anchor data as well, No clears only the layout, and Cancel or closing the
    // question changes nothing.
    if (answer != mrYes && answer != mrNo) {
        return;
    }
    TDesignerBracketGuard change(fBrackets, TDesignerBracketGuard::TKind::bkLookupChange);
    fFeatureSet->Clear(answer == mrYes);
    RebuildTree(false, true);
    // The lookup under edit belonged to the content just cleared, so the pages must let go of it
    // before the bracket closes.
    LookupChanged(this, nullptr);
}

void TOpenTypeDesignerForm::ImportScript() {
    // An empty feature set has nothing to overwrite, so no question is asked.
    if (!fFeatureSet->IsEmpty() && !DesignerConfirm(kImportQuestion)) {
        return;
    }
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdkOpen;
    request.Title = u"Import Script";
    request.Filter = std::u16string(kImportFilter);
    request.DefaultExtension = u"fea";
    request.FileMustExist = true;
    request.InitialFolder = fFontManager->AppSettings().OpenDialogInitialDirOpenTypeScripts;
    const std::optional<std::u16string> chosen = ShowFileDialog(request);
    if (!chosen) {
        return;
    }
    // Stored before the import, so the folder is remembered even if the editor is cancelled. The
    // bare name later becomes the suggestion in the export dialog.
    fFontManager->MutableAppSettings().OpenDialogInitialDirOpenTypeScripts = ScriptFolderOf(*chosen);
    ImportFile(*chosen);
    fExportFileName = ScriptBareName(*chosen);
}

// Returns true only if the feature set was replaced. The editor hands over its result as a
// separate set, null if there is nothing to take over, and the copy into the designer's set is
// made only after the editor was accepted.
bool TOpenTypeDesignerForm::ImportFile(const std::u16string& aFileName) {
    auto editor = CreateZtForm<TCodeEditorForm>(this, fFontManager, fFeatureSet);
    editor->fFilename = aFileName;
    bool replaced = false;
    RunModalChild([&] {
        editor->Initialize();
        if (editor->exec() != QDialog::Accepted) {
            return;
        }
        editor->Finalize();
        std::unique_ptr<TOpenTypeFeatureSet> output = editor->TakeFeatureSetOutput();
        if (output == nullptr) {
            return;
        }
        for (const auto& edit : editor->TakeFontEditsOutput()) {
            edit();
        }
        // The output is handed to the collector on both paths, so it is given up properly whether
        // or not the copy succeeds.
        try {
            fFeatureSet->AssignQM14(output.get());
        } catch (...) {
            TGarbageCollector::Collect(std::move(output));
            throw;
        }
        TGarbageCollector::Collect(std::move(output));
        // Done inside the child, so that RunModalChild afterwards asks a tree that is already
        // rebuilt for its active lookup, and not one that still names lookups of the old content.
        RebuildTree(false, true);
        replaced = true;
    });
    if (replaced) {
        TDesignerBracketGuard change(fBrackets, TDesignerBracketGuard::TKind::bkLookupChange);
        LookupChanged(this, nullptr);
    }
    return replaced;
}

void TOpenTypeDesignerForm::dragEnterEvent(QDragEnterEvent* aEvent) {
    // Only checks that there are links; whether one of them is a local file is settled at the
    // drop.
    if (aEvent->mimeData() != nullptr && aEvent->mimeData()->hasUrls()) {
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    }
}

void TOpenTypeDesignerForm::dropEvent(QDropEvent* aEvent) {
    Guarded([this, aEvent] {
        const QMimeData* mime = aEvent->mimeData();
        if (mime == nullptr) {
            return;
        }
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile()) {
                aEvent->setDropAction(Qt::CopyAction);
                aEvent->accept();
                // Takes the first local file and ignores the rest.
                FileDropped(FromQString(url.toLocalFile()));
                return;
            }
        }
    });
}

// Only notes the name and starts the timer, so the drop is over before the modal editor opens. A
// second drop within the interval replaces the name and restarts the wait.
void TOpenTypeDesignerForm::FileDropped(const std::u16string& aFileName) {
    FileToBeOpened = aFileName;
    tmrOpenFiles->start();
}

void TOpenTypeDesignerForm::OpenDroppedFile() {
    tmrOpenFiles->stop();
    // Taken out of the member before the editor runs, so a drop made meanwhile is kept. A
    // moved-from string has no promised content, hence the clear.
    const std::u16string fileName = std::move(FileToBeOpened);
    FileToBeOpened.clear();
    if (!fileName.empty()) {
        ImportFile(fileName);
    }
}

void TOpenTypeDesignerForm::ExportScript() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdkSave;
    request.Title = u"Export Script";
    request.Filter = std::u16string(kExportFilter);
    request.DefaultExtension = u"fea";
    request.OverwritePrompt = true;
    request.InitialFolder = fFontManager->AppSettings().OpenDialogInitialDirOpenTypeScripts;
    request.FileName = fExportFileName;
    const std::optional<std::u16string> chosen = ShowFileDialog(request);
    if (!chosen) {
        return;
    }
    // Written before the folder and name are stored: an export that throws skips the two
    // assignments and leaves the suggestions as they were.
    ExportToFile(*chosen);
    fFontManager->MutableAppSettings().OpenDialogInitialDirOpenTypeScripts = ScriptFolderOf(*chosen);
    fExportFileName = ScriptBareName(*chosen);
}

void TOpenTypeDesignerForm::ExportToFile(const std::u16string& aFileName) {
    // The file name decides the writer, the encoding and whether a byte order mark is written.
    const TDesignerExportKind kind = DesignerExportKindOfFileName(aFileName);
    // The VOLT writer prepares the set it writes (names, classes); an export must not change the copy
    // under edit, so the writer gets a copy of its own.
    TOpenTypeFeatureSet source(Font());
    source.AssignQM14(fFeatureSet);
    TOpenTypeDecompiler decompiler;
    const std::u16string text =
        decompiler.DecompileFeatureSet(kind.CompilerType, &source, Font()->DisplayName(),
                                       Font()->GlobalMetrics()->NameCopyright().DefaultName());
    TStringList lines;
    lines.SetText(text);
    lines.SetWriteBOM(kind.WriteBOM);
    lines.SaveToFile(aFileName, kind.Encoding);
}

// ---- help

int32_t TOpenTypeDesignerForm::HelpTopic() const {
    const int page = pcMain->currentIndex();
    // The three pages for feature parameters are reported separately from the lookup kind. Without
    // a lookup, kind 0 is passed.
    const bool featureParameters = page == kMainPageFPSZ || page == kMainPageFPSS || page == kMainPageFPCV;
    return DesignerHelpTopic(fActiveLookup != nullptr ? fActiveLookup->GetLookupType() : 0,
                             featureParameters);
}

void TOpenTypeDesignerForm::ShowHelp() {
    btnHelp->setProperty("qmHelpContext", HelpTopic());
}

// ---- the font manager's request

TModalResult ShowOpenTypeDesignerForm(TDialogRequest& aRequest, QWidget* aParent) {
    // The cast is not checked, so this must only be called with a TOpenTypeDesignerRequest. The
    // two pointers are tested before the form is built, because its constructor uses them.
    auto& request = static_cast<TOpenTypeDesignerRequest&>(aRequest);
    if (request.FontManager == nullptr || request.FeatureSet == nullptr) {
        return mrCancel;
    }
    auto form = CreateZtForm<TOpenTypeDesignerForm>(aParent, request.FontManager, request.FeatureSet);
    // Must be set before exec, as AfterShow reads it once the window is up.
    form->fStartAutoKern = request.StartAutoKern;
    form->Initialize();
    const int result = form->exec();
    if (result != QDialog::Accepted) {
        return mrCancel;
    }
    // Reached only when the window was accepted.
    form->Finalize();
    return mrOk;
}

} // namespace qm
