#pragma once
// TOpenTypeDesignerForm: the modal window in which the designer edits a working copy of a font's
// OpenType layout: the features frame with the feature tree on the left, on the right the pages of the
// lookup under edit (one editor page per lookup kind), the feature-parameter and feature-variation pages,
// and the preview below. Nothing reaches the font until "&Apply" or "&OK" hands the copy to the font
// manager; closing otherwise drops it, after a question when the copy differs from the font.
//
// Every handler runs in the window's update bracket; operations that replace lookups run in its
// lookup-change bracket, which also holds the modal tools opened over the window, so that nothing is
// drawn from a lookup or subtable they may free, and the lookup is selected afresh when they return.
//
// Use: CreateZtForm on the font manager and the working copy (the caller keeps it), Initialize, exec();
// on OK, Finalize and the manager applies the copy.

#include "platform/shell_services.h"
#include "ui/designer/designer_rules.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolBar;
class QAction;

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TActiveChainedContextData;
class TActiveData;
class TActiveGPOSMarkData;
class TActiveGPOSPairData;
class TActiveGPOSSingleData;
class TActiveGSUBReverseData;
class TActiveGSUBSimpleData;
class TBaseLayerInstance;
class TContextRule;
class TDesignerPreviewPane;
class TFeaturesFrame;
class TFontContainer;
class TOTLFDebugBase;
class TOTLFExplorerBase;
class TOpenTypeDesignerProofingForm;
class TOpenTypeDesignerSearchForm;
class TOpenTypeFeature;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureTagRecList;
class TOpenTypeFeatureVariation;
class TTrueTypeFontManager;
class TVarTuple;
class TVariationBox;
class TVirtualKerningFeatureTree;
struct TDialogRequest;

// A modal tool opened over the designer on the lookup under edit (the subtable and rule managers are
// installed by their own module); true when it changed the lookup.
using TDesignerLookupTool = std::function<bool(QWidget* aOwner, TAbstractFeatureSetLookup* aLookup)>;
void SetDesignerSubTableManager(TDesignerLookupTool aTool);
void SetDesignerRuleManager(TDesignerLookupTool aTool);
// The kerning wizard for a new lookup, started once the window is shown when the font manager asked for
// automatic kerning (installed by the commands' module; without it nothing starts).
using TDesignerAutoKernStart = std::function<void(QWidget* aOwner)>;
void SetDesignerAutoKernStart(TDesignerAutoKernStart aStart);

class TOpenTypeDesignerForm : public TZtBaseForm<QDialog> {
public:
    TOpenTypeDesignerForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager,
                          TOpenTypeFeatureSet* aFeatureSet);
    // Stores the sizes, the zoom and the placement.
    ~TOpenTypeDesignerForm() override;

    void Initialize();
    void Finalize() {}

    // The brackets (see designer_rules.h).
    void BeginUpdate() { fBrackets.BeginUpdate(); }
    void EndUpdate(bool aHasChanged) { fBrackets.EndUpdate(aHasChanged); }
    void BeginLookupChange() { fBrackets.BeginLookupChange(); }
    void EndLookupChange() { fBrackets.EndLookupChange(); }
    void BeginUpdateFeature() { fBrackets.BeginUpdateFeature(); }
    void EndUpdateFeature() { fBrackets.EndUpdateFeature(); }
    const TDesignerBrackets& Brackets() const { return fBrackets; }

    // What the tree's selection does.
    void LookupChanged(QObject* aSender, TAbstractFeatureSetLookup* aLookup);
    void LookupSubChanged(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSub);
    void FeatureChanged(QObject* aSender, TOpenTypeFeature* aFeature);
    void VariationChanged(QObject* aSender, TOpenTypeFeatureVariation* aVariation);
    void RebuildTree(bool aStoreStates, bool aScrollIntoView);

    void RefreshActivePage(bool aHasChanged);
    void SelectEditorPage();
    void ReinitializeAllPages();
    void SetZoomFactor(double aZoom);
    double ZoomFactor() const { return fActualZoomFactor; }
    // Enter in the zoom box: true when the text was taken.
    bool ZoomFactorEntered();

    // The data object of the editor page shown; nullptr on page 0.
    TActiveData* ActiveData() const;
    TAbstractFeatureSetLookup* ActiveLookup() const { return fActiveLookup; }
    TAbstractFeatureSetLookupSub* ActiveLookupSub() const { return fActiveLookupSub; }
    // Whether the list painters may be given the object of a row now.
    bool ListObjectsAvailable() const;

    // A modal tool over the window: run inside a lookup-change bracket, then the tree's lookup is
    // selected afresh, so that no subtable the tool freed stays under edit.
    void RunModalChild(const std::function<void()>& aChild);

    // What a shaping trace item names (the proof window's focused row, the last action of a preview
    // glyph) or an explorer item names: selected in the tree, its lookup and subtable under edit.
    void NavigateToDebugAction(TOTLFDebugBase* aAction);
    void NavigateToExplorerItem(TOTLFExplorerBase* aItem);
    // "Proofing" and "Explorer" of the features frame: the window is hidden when it is shown, else shown
    // in front.
    void ToggleToolWindow(QWidget* aWindow);

    // The buttons' commands.
    void ApplyChanges();
    void ClearAll();
    void ImportScript();
    // Imports a layout source through the code editor; false when it was cancelled or failed.
    bool ImportFile(const std::u16string& aFileName);
    void ExportScript();
    // Writes the working copy as source in the language of the file's extension.
    void ExportToFile(const std::u16string& aFileName);
    void ShowHelp();
    void SubTableManager();
    void RuleManager();
    // A file dropped on the window: opened when the timer fires.
    void FileDropped(const std::u16string& aFileName);

    // Closing with any result but OK asks first when the copy differs and the setting wants it.
    void done(int aResult) override;
    // Whether a close would ask (the copy differs and the warning is on).
    bool CloseNeedsConfirmation() const;

    // Set by the font manager before showing: the kerning wizard starts once the window is shown.
    bool fStartAutoKern = false;
    // The layout code editor on one lookup (installed by the commands' module); without it the command
    // is disabled.
    std::function<void(TAbstractFeatureSetLookup* aLookup)> fOnOpenLookupInCodeEditor;

    std::u16string FileToBeOpened;
    bool fReadyToRock = false;
    std::u16string fCaptionOrg;
    std::u16string fExportFileName;

    // Controls.
    TFeaturesFrame* FeaturesFrame1 = nullptr;
    QSplitter* splTop = nullptr;
    QSplitter* splContent = nullptr;
    QStackedWidget* pcMain = nullptr;
    QWidget* tsMainNone = nullptr;
    QWidget* tsDesign = nullptr;
    QWidget* tsFPSZ = nullptr;
    QWidget* tsFPSS = nullptr;
    QWidget* tsFPCV = nullptr;
    QWidget* tsVariations = nullptr;
    QToolBar* tbDesign = nullptr;
    QComboBox* edZoomFactor = nullptr;
    QAction* acZoomReset = nullptr;
    QAction* acCenterAnchor = nullptr;
    QAction* acClassManager = nullptr;
    QAction* acCodeEditor = nullptr;
    QAction* acAnchorCloud = nullptr;
    QAction* acSettings = nullptr;
    QAction* acZoomToggle = nullptr;
    QLabel* lblSubtables = nullptr;
    QComboBox* cmbSubTable = nullptr;
    QPushButton* btnClearSubtable = nullptr;
    QPushButton* btnSubTableManager = nullptr;
    QPushButton* btnRuleManager = nullptr;
    QStackedWidget* pcEditor = nullptr;
    QWidget* tsNone = nullptr;
    QWidget* tsSingle = nullptr;
    QWidget* tsPair = nullptr;
    QWidget* tsMarkToBase = nullptr;
    QWidget* tsChainedContext = nullptr;
    QWidget* tsSimple = nullptr;
    QWidget* tsRevChainContext = nullptr;
    // The visual drawing area, moved into the page that needs it.
    QWidget* pnlVisual = nullptr;
    // The preview pane's place (the preview frame fills it).
    QWidget* pnlPreview = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnCodeEditor = nullptr;
    QPushButton* btnKernWizard = nullptr;
    QPushButton* btnAnchorBased = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QTimer* tmrOpenFiles = nullptr;

    TOpenTypeDesignerProofingForm* ProofingForm() const { return fProofingForm.get(); }
    TOpenTypeDesignerSearchForm* SearchForm() const { return fSearchForm.get(); }
    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    TDesignerPreviewPane* Preview() const { return fPreview.get(); }
    TBaseLayerInstance* BaseLayerInstance() const { return fBaseLayerInstance.get(); }
    // The axis sliders in the preview's slider panel.
    TVariationBox* VariationBox() const { return fVariationBox; }
    // The help topic "&Help" opens now.
    int32_t HelpTopic() const;

protected:
    void showEvent(QShowEvent* aEvent) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;
    bool eventFilter(QObject* aObject, QEvent* aEvent) override;

private:
    void BuildControls();
    QWidget* BuildDesignPage();
    QWidget* BuildButtonRow();
    void ConnectTree();
    // The preview's requests, the axis sliders and the proof and explorer windows' events.
    void ConnectPreview();
    void FillSubTableChooser();
    void SubTableChosen(int aIndex);
    // The message the window posts itself once shown.
    void AfterShow();
    void OpenDroppedFile();
    void ApplyStoredSizes();
    void SplitterMoved();
    // The zoom of the stored setting, or, when it is 0, the fit of the visual area's height: half of it
    // per em, which needs the window laid out (the first show).
    void ApplyInitialZoom();
    // The sliders show the location (a font without axes: no rows).
    void ShowLocation(const TVarTuple& aTuple);
    // aSub of the lookup under edit becomes the subtable under edit, as choosing it in the chooser does.
    void SelectSubTableUnderEdit(TAbstractFeatureSetLookupSub* aSub);
    // A trace action's item and glyphs (or rule) chosen on the data object of its lookup's page.
    void SelectDebugActionDetails(TOTLFDebugBase* aAction);
    // The same for an explorer entry: its rule, item, or mark groups with the first glyph.
    void SelectExplorerItemDetails(TOTLFExplorerBase* aItem);
    // The rule of the chain page's subtable, when it is one of its rules.
    void SelectChainRule(TContextRule* aRule);
    // Runs a command; an error goes to the application's handler and the window stays open.
    void Guarded(const std::function<void()>& aCommand);
    TFontContainer* Font() const;

    TTrueTypeFontManager* fFontManager;
    TOpenTypeFeatureSet* fFeatureSet;
    TDesignerBrackets fBrackets;
    std::unique_ptr<TBaseLayerInstance> fBaseLayerInstance;
    std::unique_ptr<TActiveGPOSSingleData> fActiveGPOSSingle;
    std::unique_ptr<TActiveGPOSPairData> fActiveGPOSPair;
    std::unique_ptr<TActiveGPOSMarkData> fActiveGPOSMark;
    std::unique_ptr<TActiveChainedContextData> fActiveChain;
    std::unique_ptr<TActiveGSUBSimpleData> fActiveGSUBSimple;
    std::unique_ptr<TActiveGSUBReverseData> fActiveReverse;
    std::unique_ptr<TOpenTypeDesignerProofingForm> fProofingForm;
    std::unique_ptr<TOpenTypeDesignerSearchForm> fSearchForm;
    // The preview's feature choice, and the preview pane in pnlPreview (freed before what it shows).
    std::unique_ptr<TOpenTypeFeatureTagRecList> fPreviewFeatures;
    std::unique_ptr<TDesignerPreviewPane> fPreview;
    TAbstractFeatureSetLookup* fActiveLookup = nullptr;
    TAbstractFeatureSetLookupSub* fActiveLookupSub = nullptr;
    TOpenTypeFeatureVariation* fActiveVariation = nullptr;
    double fActualZoomFactor = 1.0;
    // No zoom was stored: the fit zoom is worked out at the first show.
    bool fFitZoomPending = false;
    // Owned by the preview's slider panel.
    TVariationBox* fVariationBox = nullptr;
    int32_t fMastersUpdateCount = 0;
    int32_t fUpdatingViewCount = 0;
    int32_t fSubTableFillCount = 0;
    // Set while done() asks, so that a second close request does not ask again.
    bool fConfirmingClose = false;
    // From the start of the destructor: the controls' and the tree's signals, raised while the child
    // widgets go, reach no handler.
    bool fDestroying = false;
};

// The dialog of TOpenTypeDesignerRequest: the window on the request's copy, modal over aParent.
TModalResult ShowOpenTypeDesignerForm(TDialogRequest& aRequest, QWidget* aParent);

} // namespace qm
