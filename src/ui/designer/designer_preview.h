#pragma once
// TDesignerPreviewPane, the bottom pane of the OpenType designer: the preview text shaped with the
// working copy of the feature set, its script, language, feature and size controls, the feature check
// list, the output line of glyph names, and the master and location selector.
//
// Every change asks for a new picture (UpdatePreview); the requests of one turn of the event loop are
// gathered by a zero-time timer into one reshape, which shapes the runs, positions and draws the
// complete run into a cached image at the screen's device pixel ratio and tells the proof window (its
// run is about to change first) and the explorer. A paint of the picture only copies that image.
//
// The window owns the layer holder and the list of preview features and hands them in; it answers the
// pane through the callbacks below. The axis sliders are the window's: it puts them into pnlSliders (a
// vertical layout waits there), passes their design-space coordinates to SetVariationCoordinates and
// shows a location the pane asks for through fOnShowLocation. The layer actions of the mark page go
// into tbMasters.

#include "ui/designer/designer_preview_rules.h"

#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QScrollBar;
class QSpinBox;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace qm {

class TAppSettings;
class TBaseLayerInstance;
class TFontMaster;
class TGlyphRun;
class TOTLFDebugBase;
class TOpenTypeDesignerProofingForm;
class TOpenTypeDesignerSearchForm;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureTagRecList;
class TTrueTypeFontManager;
class TVarCoordinates;
class TVarTuple;
class TDesignerPreviewBox;

// The "V" marks of a master's row: the item under edit has data on the master.
struct TPreviewMasterMarks {
    bool First = false;
    bool Second = false;
};

class TDesignerPreviewPane : public QWidget {
    Q_OBJECT
public:
    // None of the pointers is owned; all must outlive the pane. aSettings: OpenTypeDesignerLayoutMode and
    // ForceLightGlyphBackground.
    TDesignerPreviewPane(QWidget* aParent, TTrueTypeFontManager* aFontManager, TAppSettings* aSettings,
                         TBaseLayerInstance* aBaseLayerInstance,
                         TOpenTypeFeatureTagRecList* aPreviewFeatures);
    ~TDesignerPreviewPane() override;

    // The working copy under edit.
    void SetFeatureSet(TOpenTypeFeatureSet* aFeatureSet);
    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    // Nothing is shaped before the window's Initialize has finished.
    void SetReadyToRock(bool aValue);
    // The proof window gets both runs after every reshape and is told before either changes; it must
    // outlive the pane or be taken back (nil) before it goes. The explorer is refreshed after a reshape.
    void SetProofingForm(TOpenTypeDesignerProofingForm* aForm) { fProofingForm = aForm; }
    void SetExplorerForm(TOpenTypeDesignerSearchForm* aForm) { fExplorerForm = aForm; }

    std::u16string PreviewText() const;
    void SetPreviewText(const std::u16string& aText);
    // The program's preview texts, offered by the text box.
    void SetPreviewTexts(const std::vector<std::u16string>& aTexts);
    int32_t PreviewSize() const;
    void SetPreviewSize(int32_t aSize);

    // Asks for a new picture (aComplete) and/or breakpoint run; the requests until the event loop turns
    // are done together, once.
    void UpdatePreview(bool aComplete, bool aBreakpoint);
    // Does an asked-for reshape at once.
    void FlushPreview();
    // The working copy changes, or may change, under the runs: the proof window lets go of them (its rows
    // name the copy's objects) and a click on the picture does nothing until the next reshape.
    void RunsOutdated();
    void FillPreviewScripts(TOpenTypeFeatureSet* aFeatureSet, const std::u16string& aScript,
                            const std::u16string& aLanguage);
    void FillPreviewLanguages(TOpenTypeFeatureSet* aFeatureSet, const std::u16string& aLanguage);
    void FillPreviewFeatures(TOpenTypeFeatureSet* aFeatureSet);
    TScriptLanguageInfo GetSelectedScriptLanguage() const;
    void SetFeatureChoice(TPreviewFeatureChoice aChoice);
    // Both runs get the index (-1: none); only the breakpoint run is shaped again.
    void SetBreakPoint(int32_t aIndex);

    // One row per master of the font, in master order; the default master's row selected without a
    // switch. The variation panel is hidden when the font is not variable.
    void FillMasters();
    // Repaints the rows (their "V" marks).
    void RefreshMasters();
    // The sliders moved: the location of these design-space coordinates becomes the current layer (a
    // master sitting exactly there is chosen as its row would be).
    void SetVariationCoordinates(const TVarCoordinates& aCoordinates);

    TGlyphRun* GlyphRunComplete() const { return fGlyphRunComplete.get(); }
    TGlyphRun* GlyphRunBreakpoint() const { return fGlyphRunBreakpoint.get(); }
    // The cached picture (null before the first reshape).
    const QImage& Picture() const { return fPicture; }
    int32_t ReshapeCount() const { return fReshapeCount; }
    int32_t PaintCount() const { return fPaintCount; }
    const TPreviewScrollBar& ScrollBarRange() const { return fScrollBar; }

    // A glyph a lookup changed was clicked: the trace action that changed it last.
    std::function<void(TOTLFDebugBase* aAction)> fNavigateToDebugAction;
    // The current layer changed (a master row or the sliders): the data objects follow it.
    std::function<void()> fOnLayerChanged;
    // The sliders are to show this location.
    std::function<void(const TVarTuple& aTuple)> fOnShowLocation;
    // The marks of a master's row; none without.
    std::function<TPreviewMasterMarks(TFontMaster* aMaster)> fMasterMarks;
    // The text of the shown page's current item ("+"); empty when no editor page is shown.
    std::function<std::u16string()> fSelectionToPreviewText;

    QWidget* pnlHeader;
    QComboBox* cbOTLFScripts;
    QComboBox* cbOTLFLanguages;
    QComboBox* cbFeatures;
    QSpinBox* seAlternates;
    QSpinBox* sePreviewSize;
    QComboBox* edPreviewText;
    QToolButton* btnAddSelectionToPreview;
    QSplitter* splPreview;
    QWidget* pnlVariations;
    QTreeWidget* vstMasters;
    QToolBar* tbMasters;
    QWidget* pnlSliders;
    QWidget* pnlFeatures;
    QListWidget* clbFeatures;
    QWidget* pnlPreviewBox;
    QWidget* pbPreview;
    QScrollBar* sbPreview;
    QLineEdit* edPreviewOutput;
    QMenu* pmPreview;
    QAction* acCopyInputAsText;
    QAction* acLayoutBasic;
    QAction* acLayoutShapingEngine;
    QAction* acLayoutNone;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    friend class TDesignerPreviewBox;
    void CreateControls();
    void ConnectControls();
    bool LayoutMode() const;
    void SetLayoutMode(bool aValue);
    void Reshape();
    void PaintPreview(bool aComplete, bool aBreakpoint);
    void ShapeRun(TGlyphRun& aRun, bool aBreakpoints, const TScriptLanguageInfo& aInfo);
    void DrawComplete(const TScriptLanguageInfo& aInfo);
    void FeatureItemChanged(QListWidgetItem* aItem);
    void UpdateFeatureColumns();
    void MasterSelectionChanged();
    void SelectMaster(TFontMaster* aMaster);
    void AddSelectionToPreview();
    void CopyInputAsText();
    void PreviewMousePress(QPoint aPoint, Qt::MouseButton aButton);
    void PreviewMouseMove(QPoint aPoint);
    void PreviewWheel(int32_t aTurns, bool aCtrl);
    double PixelRatio() const;

    TTrueTypeFontManager* fFontManager;
    TAppSettings* fSettings;
    TBaseLayerInstance* fBaseLayerInstance;
    TOpenTypeFeatureTagRecList* fPreviewFeatures;
    TOpenTypeFeatureSet* fFeatureSet = nullptr;
    TOpenTypeDesignerProofingForm* fProofingForm = nullptr;
    TOpenTypeDesignerSearchForm* fExplorerForm = nullptr;
    std::unique_ptr<TGlyphRun> fGlyphRunComplete;
    std::unique_ptr<TGlyphRun> fGlyphRunBreakpoint;
    bool fReadyToRock = false;
    int32_t fMastersUpdateCount = 0;
    int32_t fFeaturesUpdateCount = 0;
    std::vector<TPreviewFeatureItem> fFeatureItems;
    std::vector<TFontMaster*> fMasterRows;
    QTimer fReshapeTimer;
    bool fPendingComplete = false;
    bool fPendingBreakpoint = false;
    // Since RunsOutdated, until the complete run is shaped again.
    bool fRunsOutdated = false;
    QImage fPicture;
    TPreviewScrollBar fScrollBar;
    int32_t fReshapeCount = 0;
    int32_t fPaintCount = 0;
};

} // namespace qm
