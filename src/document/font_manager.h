#pragma once
// TTrueTypeFontManager: the controller of one open font document. It owns the font container, the undo
// history, the document's selections and its project object, and every change a view, panel or dialog
// makes to the font goes through it: either as an edit action handed to the action runner
// PerformSelectionAction, which records one undo item, or inside an undo group that an operation opens
// with UndoBeginUpdate, fills with its own items and closes with UndoEndUpdate.
//
// Undo items (font_manager_undo.cpp) are memory streams with a restore procedure of the manager. A
// replay first adds the inverse item to the group the history is building, then puts the stored state
// back, so undo and redo run through the same procedures. Integers are little-endian unless an item
// marks them big-endian; texts are a big-endian 16-bit byte length and UTF-16BE code units.
//
// Main thread only; nothing here takes a lock. A closed font's manager is freed on the garbage
// collector's thread, so the destructor frees what it owns and calls no hook and no main-thread queue.

#include "actions/action_base.h"
#include "actions/action_types.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "fontdata/kinds/selection_modes.h"
#include "fontdata/kinds/view_callbacks.h"
#include "fontdata/kinds/view_states.h"
#include "fontdata/records/combined_property.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/glyph_metrics.h"
#include "foundation/base_object.h"
#include "foundation/progress_results.h"
#include "geometry/contour_point_moves.h"
#include "rtl/format.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TAnchorClass;
class TAppSettings;
class TBaseLayer;
class TBaseGlyphLayer;
class TBaseLayer;
class TBaseLayerInstance;
class TBitmapToContours;
class TCanvasBitmap;
class TCharacterRange;
class TElementSelection;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TGlyphLayerMaster;
class TGlyphLayerNew;
class TIntegerList;
class TMemoryStream;
class TOpenTypeImporter;
class TOutlineContours;
class TPalettesList;
class TOutlineElements;
class TOpenTypeFeatureSet;
class TQuillmoorProject;
class TSelectedGlyphList;
class TSingleNameList;
class TStream;
class TStringList;
class TUnicodeBlock;
class TUndoRedoRepeatItem;
class TVarTuple;
class TVariationAxis;
class TVFVariableFonts;
class TztcUndoRedoRepeatStreamer;
struct TOutlineDrawOptions;
struct TPrintGlyphOptions;
struct TPrintOverviewOptions;
struct TPoint;
struct TTracingOptions;
enum class TBezierCurve : uint8_t;
enum class TPreferredBezierCurve : uint8_t;

QM_DECLARE_EXCEPTION(EFontManagerException, Exception)

class TTransformRecordingThread;

// What a clipboard record reader found.
enum class TClipboardRecordState : uint8_t { crsValid, crsUnsupportedVersion, crsInvalid };

class TTrueTypeFontManager : public TObjectEx {
    QM_CLASS(TTrueTypeFontManager, TObjectEx, .Exception = &ExceptionClassOf<EFontManagerException>)
public:
    // The font container, the history (no limits, no group merging), the selected layer instance, the
    // glyph and character selections and the project, in that order; fFontIndex -1.
    TTrueTypeFontManager();
    TTrueTypeFontManager(const TTrueTypeFontManager&) = delete;
    TTrueTypeFontManager& operator=(const TTrueTypeFontManager&) = delete;
    // Frees the project, the font container, the history, the selected layer instance and the two
    // selections, in that order; touches no hook.
    ~TTrueTypeFontManager() override;

    TQuillmoorProject* Project() const { return fProject.get(); }
    TFontContainer* FontContainer() const { return fFontContainer.get(); }
    const std::u16string& Filename() const { return fFileName; }
    // A different name is stored and UpdateFileName raised.
    void SetFilename(const std::u16string& Value);
    int32_t FontIndex() const { return fFontIndex; }
    void SetFontIndex(int32_t aValue) { fFontIndex = aValue; }
    const TUpdateFileName& UpdateFileName() const { return fUpdateFileName; }
    void SetUpdateFileName(TUpdateFileName aValue) { fUpdateFileName = std::move(aValue); }
    TztcUndoRedoRepeatStreamer* UndoRedoRepeat() const { return fUndoRedoRepeat.get(); }
    TBaseLayerInstance* SelectedLayerInstance() const { return fSelectedLayerInstance.get(); }
    TSelectedGlyphList* SelectedGlyphList() const { return fSelectedGlyphList.get(); }
    TCharacterRange* SelectedCharacterList() const { return fSelectedCharacterList.get(); }
    bool ValidInternalCopyState() const { return fValidInternalCopyState; }
    void SetValidInternalCopyState(bool aValue) { fValidInternalCopyState = aValue; }

    // The application settings the manager reads; the defaults until the editor hands its own.
    const TAppSettings& AppSettings() const;
    void SetAppSettings(TAppSettings* aAppSettings) { fAppSettings = aAppSettings; }
    // The same settings for the operations that change one (the desktop test's counter); a copy of the
    // defaults, kept for the manager's life, until the editor hands its own.
    TAppSettings& MutableAppSettings();

    // True while a worker thread changes the font (its load, save or export); the views read it from
    // the main thread and draw nothing of the font meanwhile.
    bool Busy() const { return fBusy.load(); }
    void SetBusy(bool aValue) { fBusy.store(aValue); }

    // Handler of the project's name-change event.
    void ProjectNameChanged(TObjectEx* Sender, const std::u16string& FileName);
    // The selected layer instance becomes a copy of the font's current one; only aGlyph is selected.
    void SetSelectedGlyph(TGlyphContainer* aGlyph);
    // The selected layer becomes the layer's master; only its glyph is selected.
    void SetSelectedGlyphLayer(TBaseGlyphLayer* aGlyphLayer);
    void TestItem(int32_t GlyphIndex);

    // ---- the action runner

    // A new action of the type's class for this font (EActionException "Unknown action type" for a type
    // without one); the caller owns it.
    std::unique_ptr<TActionBase> CreateAction(TActionType aActionType, TSelectionTarget aTarget);
    // Runs an action the caller built and still owns. False only when the selected layer is no master
    // for an active-layer action (after a beep), or when some PerformGlyph returned false.
    bool PerformSelectionAction(TActionBase& aAction);
    // CreateAction, the caption as its name (empty: the default name), PerformSelectionAction.
    bool PerformActionByType(TActionType aActionType, TSelectionTarget aTarget,
                             const std::u16string& aCaption);
    // Type (UInt16), target (UInt8), edit across layers (Boolean), then the action's own header.
    void WriteActionHeader(TStream& aStream, TActionBase& aAction);
    std::unique_ptr<TActionBase> ReadActionHeader(TStream& aStream);

    // ---- undo groups (each opening paired with UndoEndUpdate in a finally block)

    // Opens the history group first (a refusal leaves no bracket open), then the container's bracket.
    // Runs aBody in the undo group just opened and closes the group after it, also when aBody raises.
    template <class F> void CloseUndoGroupAfter(F&& aBody) {
        try {
            aBody();
        } catch (...) {
            UndoEndUpdate();
            throw;
        }
        UndoEndUpdate();
    }
    void UndoBeginUpdate(const std::u16string& aCaption);
    void UndoEndUpdate();
    void UndoBeginUpdateAction(TActionBase& aAction);
    void UndoBeginUpdateAnchorLayer(TGlyphContainer* aGlyph, TFontMaster* aMaster,
                                    const std::u16string& aText);
    // UndoBeginUpdate, then the hinting of the layer and of its users goes (recorded).
    void UndoBeginUpdateGlyphLayer(TBaseGlyphLayer* aLayer, const std::u16string& aText);
    void BeginUpdate();
    void EndUpdate();
    // The undo caption of an action: its name; "Glyph %s (%s) - %s" or "Glyph %s - %s" for a glyph
    // action on exactly one glyph.
    std::u16string ActionCaption(TActionBase& aAction) const;
    std::u16string GetAnchorLayerCaption(TGlyphContainer* aGlyph, TFontMaster* aMaster) const;
    std::u16string GetGlyphLayerCaption(TBaseGlyphLayer* aLayer) const;

    // ---- undo, redo, repeat: n groups in one update bracket

    void PerformUndo(int32_t aCount = 1);
    void PerformRedo(int32_t aCount = 1);
    void PerformRepeat();

    // ---- document-wide operations

    // Records only the hinting removal; the Enabled flag of the layer's master is set unrecorded.
    void LayerState(TBaseGlyphLayer* aLayerMaster, bool aEnable);
    // A font to be made cubic at 1000 units per em: curves, outlines about (0, 0), the default master's
    // metrics, the export settings' outline format. Records nothing. Refuses a font without units per em.
    void ForceFont();
    TGlyphOutlineMode OutlineMode() const;
    TPreferredBezierCurve PreferredOutlineFormat() const;
    void InitOutlineDrawOptions(TOutlineDrawOptions& aOutlineDrawOptions, int32_t aCurrentPPI,
                                bool aInEditor) const;
    void ToggleAutoUpdateLinkedMetrics();
    void ToggleOpenContours();
    // The font's feature set differs in content from aFeatureSet.
    bool OpenTypeDesignerChanges(TOpenTypeFeatureSet* aFeatureSet) const;
    // A group "OpenType Designer Changes" that snapshots the feature set and takes aFeatureSet's content.
    bool ApplyChangesOpenTypeDesigner(TOpenTypeFeatureSet* aFeatureSet);
    void ConvertAllCurves(TBezierCurve aBezierCurve);

    // ---- font-wide operations (font_manager_font_ops.cpp)
    //
    // Each runs at most one action through the runner. The property changes do nothing when the new
    // value would change nothing (texts compare exactly, with case).

    void ActionFontPropertyChange(const TChangedFontData& aChangedFontData);
    // The list stays the caller's; it must outlive the run.
    void ActionFontSetSingleName(TUniversalFontProperty aFontProperty, TSingleNameList* aSingleNameList);
    void ActionFontGaspRangeAdd(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior);
    void ActionFontGaspRangeChange(int32_t aIndex, int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior);
    void ActionFontGaspRangeDelete();
    void ActionFontGaspRangesGenerate();
    void ActionFontGlyphNew(TInsertGlyphTarget aInsertGlyphTarget, int32_t aCount);
    void ActionFontFormulaNew(int32_t aStartIndex, const TStringList& aFormulas);
    void ActionFontGlyphsFromStream(const std::u16string& aName, TMemoryStream* aStreamData, bool aSameFont,
                                    double aScale, TPasteDestination aPasteDestination,
                                    TGlyphPropertyFlags aGlyphPropertyFlags,
                                    TMetricsPropertyFlags aMetricsPropertyFlags,
                                    TCharacterPropertyFlag aCharacterPropertyFlag);
    void ActionFontInstancesAdd(TBaseLayer* aLayer);
    void ActionFontInstancesDelete();
    void ActionFontInstancesGenerate();
    void ActionFontMastersAdd(TFontContainer* aFontContainer, TFontMaster* aFontMaster,
                              const TVarTuple& aTuple);
    void ActionFontMastersAddLayer(TFontMaster* aFontMaster);
    void ActionFontMastersCalc(TCalcProperty aCalcProperty);
    void ActionFontMastersDelete();
    void ActionFontMastersDeleteLayer();
    void ActionFontMastersInterpolate();
    void ActionFontMastersMakeCompatible();
    void ActionFontMastersSetAsDefault();
    void ActionFontAutoMetrics(bool aWholeFont, TSelectionTarget aApplyTo,
                               TAutoMetricsOption aAutoMetricsOption,
                               const TAutoMetricsData& aAutoMetricsData);
    // At most the first four characters of the tag.
    void ActionFontAxesAdd(const std::u16string& aAxisTag);
    void ActionFontAxesAddGlobal();
    void ActionFontAxesDelete();
    void ActionFontAxisMove(TOrderAction aOrderAction);
    void ActionFontAxisValuesAdd(int32_t aFormat);
    void ActionFontAxisValuesDelete();
    void ActionFontAxisValuesGenerate(bool aFromInstances);
    void ActionFontAxisValuesMultiAdd(int32_t aStatAxisValueIndex, TVariationAxis* aAxis, double aValue);
    void ActionFontAxisValuesMultiChange(int32_t aStatAxisValueIndex, TVariationAxis* aAxis, double aValue);
    void ActionFontAxisValuesMultiDelete(int32_t aStatAxisValueIndex);
    // Drops, from the last line up, the definitions without a glyph name and those of glyphs the font
    // has already.
    void RemoveExistingGlyphDefinitions(TStringList& aList);

    // ---- glyph operations (font_manager_glyph_ops.cpp)

    // Raises EFontManagerException "Unsupported Glyph Property" for a text value of a property other
    // than the note and the name.
    void ActionGlyphPropertyChange(TGlyphProperty aGlyphProperty, const std::u16string& aValue);
    void ActionGlyphPropertyChange(TGlyphProperty aGlyphProperty, int32_t aValue);
    void ActionLayerPropertyChange(TGlyphProperty aGlyphProperty, const std::u16string& aValue);
    void ActionGlyphType(TGlyphOpenTypeType aType);
    // One selected glyph gets the code points of the text; those mapped to other glyphs are taken from
    // them. A text with errors gives its valid code points, sorted and without duplicates.
    void ActionGlyphCodepointsChange(const std::u16string& aCodepointsText);
    void ActionGlyphTagIndex(int32_t aTag, bool aToggle, TSelectionTarget aTarget);
    void ActionGlyphTagCustom(uint32_t aTagColor, TSelectionTarget aTarget);
    void ActionGlyphCustomFormula(const std::u16string& aFormula);
    void ActionGlyphMakeEmpty(TSelectionTarget aTarget);
    void ActionGlyphDecompose(TSelectionTarget aTarget);
    // 0 all exports, 1 none, 2 desktop, 3 web; another value is recorded and changes nothing.
    void ActionGlyphExportChange(int32_t aTag);
    void DeleteSelectedGlyphs();
    void DeleteSelectedCharacters();
    void DeleteCodepoints(const TIntegerList& aCodepoints);
    void CompleteUnicodeBlock(const TUnicodeBlock& aBlock);
    void GenerateGlyphNames();
    void ClearGlyphNames();
    void SortGlyphs(TGlyphSortBy aSorting);
    // A ".plist" file (any case) gives its public.glyphOrder; any other file one glyph name a line.
    void PerformSortGlyphsFromFile(const std::u16string& aFilename);
    void AddAnchor(TGlyphContainer* aGlyph, TFontMaster* aFontMaster, TAnchorClass* aClass, bool aMark,
                   int32_t aComponentIndex, int32_t aX, int32_t aY);
    void ModifyAnchor(TGlyphContainer* aGlyph, TFontMaster* aFontMaster, int32_t aAnchorClassIndex,
                      bool aMark, int32_t aComponentIndex, int32_t aX, int32_t aY);
    // False when the user declines to delete referenced anchors.
    bool DeleteAnchors(TGlyphContainer* aGlyph, TFontMaster* aFontMaster);
    void InvertGlyphSelection();
    TCombinedGlyphProperties CalcCombinedGlyphProperties();
    // At most 255 entries: a glyph's first code point as a character, else "/" and its name.
    std::u16string GetSelectedGlyphsPreviewText();
    std::u16string SelectedGlyphsPreviewText() { return GetSelectedGlyphsPreviewText(); }
    // Steps of a transform script, which runs inside its own undo group: they record nothing
    // themselves. A new last glyph for every code point of the text that no glyph maps (a text with an
    // error raises ECharacterSelectionException).
    void TransformGlyphInsertCharacters(const std::u16string& aCharacterText);
    // The glyph definitions of the text (ranges expanded with aExpandRanges) whose glyphs the font lacks,
    // added at the end.
    void TransformGlyphInsertGlyphs(const std::u16string& aGlyphNameText, bool aExpandRanges);

    // ---- undo item headers and the hinting items

    // Glyph index and master index, Int32 each.
    void WriteHeaderGlyphLayer(TStream& aStream, TBaseGlyphLayer* aLayer);
    // The stored glyph's layer for the stored master, null when it has none; a glyph or master that no
    // longer exists raises a list-index error.
    TGlyphLayerMaster* ReadHeaderGlyphLayer(TStream& aStream);
    void WriteHeaderAnchorLayer(TStream& aStream, TGlyphContainer* aGlyph, TFontMaster* aMaster);
    void ReadHeaderAnchorLayer(TStream& aStream, TGlyphContainer*& aGlyph, TFontMaster*& aMaster);
    // One big-endian 16-bit word; a read past the end gives 0.
    void WriteHeaderFlags(TStream& aStream, uint16_t aFlags);
    uint16_t ReadHeaderFlags(TStream& aStream);
    // Inside an open group: records and removes the layer's instructions, when it has any.
    void RemoveLayerHinting(TBaseGlyphLayer* aLayer);
    // RemoveLayerHinting on the layer and on the same master's layer of every glyph that uses the
    // layer's glyph as a component at any depth.
    void RemoveLayerHintingWithUsers(TBaseGlyphLayer* aLayer);

    // ---- snapshot items, each inside an open group

    // The feature set as its project stream writes it.
    void AddFeatureSetSnapshot();
    // The Unicode variation sequences.
    void AddVariationSequencesSnapshot();
    // The glyphs' present names, to put back.
    void AddGlyphRenamesItem(const TSelectedGlyphList& aGlyphs);
    // The characters, global metrics and the instances' PANOSE and family class; a replay also flips
    // the font's symbol flag.
    void AddSymbolConversionItem();
    // Deletes the selected colour members of the glyph, recorded: sorted by member index, the item
    // written, then deleted from the highest position down.
    void DeleteColorMembersRecorded(TGlyphContainer* aGlyph);
    // The colour member moved from aFrom to aTo, recorded so that undo moves it back.
    void AddColorMemberOrderItem(TGlyphContainer* aGlyph, int32_t aFrom, int32_t aTo);

    // ---- glyph and contour clipboard (font_manager_clipboard.cpp)
    //
    // Each opens the clipboard once (with retries) and closes it on every exit; the formats one copy
    // writes replace the clipboard's content together. Pasted records are checked against their size
    // first: a damaged one tells the user and changes nothing.

    // What a glyph paste hands the paste action; the paste-special dialog may change it.
    struct TPasteRequest {
        std::u16string Caption = u"Paste";
        bool SameFont = false;
        double Scale = 1.0;
        bool SourceVariable = false;
        TPasteDestination Destination = TPasteDestination::pdSelection;
        TGlyphPropertyFlags GlyphOptions;
        TMetricsPropertyFlags MetricsOptions;
        TCharacterPropertyFlag CharacterOption = TCharacterPropertyFlag::cpfNone;
    };
    // Replaces the paste-special dialog (TPasteSpecialRequest): false when cancelled.
    std::function<bool(TPasteRequest& aRequest)> fOnPasteSpecial;

    void CopySelectedGlyphs();
    // Gives every glyph a unique name for the copy and puts the old names back afterwards.
    void CopyGlyphsToClipboard();
    void PasteSelectedGlyphs(bool aPasteSpecial);
    // Refused when a selected glyph is a colour member of a glyph outside the selection.
    void CutSelectedGlyphs();
    // The copied glyphs (by selection in the same font, by name from another) as composite members of
    // the selected glyphs, or as colour members of the one selected glyph.
    void PasteSelectedGlyphsToGlyph(bool aAsColorMembers);
    // Only with exactly one glyph selected.
    void CopySelectedContours();
    void CutSelectedContours();
    void PasteSelectedContours();
    bool PasteSelectedContoursToGlyphLayer(TSelectionTarget aTarget);
    // The glyph's colour SVG document as SVG; an empty one places nothing.
    void CopyGlyphAsColor(int32_t aGlyphIndex);
    // The only selected glyph (null unless exactly one is), and its layer for the selected master.
    TGlyphContainer* SingleSelectedGlyph() const;
    TGlyphLayerMaster* SelectedGlyphLayer() const;
    // The records.
    void SaveFontIdentificationToStream(TStream& aStream) const;
    void SaveGlyphSelectionToStream(TStream& aStream) const;
    // False (after telling the user) for a version other than 7 or indexes outside the font.
    bool LoadGlyphSelectionFromStream(TMemoryStream& aStream, TSelectedGlyphList& aList) const;
    void SaveGlyphDataRecordToStream(TStream& aStream);
    void SaveGlyphContoursToStream(TStream& aStream, TBaseGlyphLayer* aLayer);
    void SaveSelectedContoursToStream(TStream& aStream, TBaseGlyphLayer* aLayer);
    // Reads a contour data record's elements into aElements (appended; none when the record is damaged).
    TClipboardRecordState ReadContourDataRecord(TMemoryStream& aStream, TOutlineElements& aElements) const;
    // Adds the record's elements to the target's layers; false when nothing was added.
    bool LoadSelectedContoursFromStream(TMemoryStream& aStream, TSelectionTarget aTarget);
    // The EPS and SVG texts of the layer (or its selected elements) under their clipboard names.
    void PutVectorRenderings(TGlyphLayerNew& aLayer, bool aWholeLayer);

    // ---- import of vector data and images (font_manager_import.cpp)
    //
    // Vector data from the clipboard is mapped from its vector space into font units; traced pictures
    // keep the tracer's placement. The new contours are appended to the active layer and selected; each
    // answers whether contours were added (a message tells the user why not).

    // The first kind the clipboard holds: SVG, EPS, PDF, then a picture.
    bool ImportGlyphOutlineFromClipBoard();
    bool ImportSVGFromClipBoard();
    bool ImportEPSFromClipBoard();
    bool ImportPDFFromClipBoard();
    // Traces the clipboard picture with the stored tracing defaults.
    bool ImportImageFromClipBoard();
    bool ImportSVGFromStream(TMemoryStream& aStream);
    bool ImportEPSFromStream(TMemoryStream& aStream);
    bool ImportContentStream(TMemoryStream& aContentStream, bool aRelativeCurve);
    bool TraceImportImage(const TCanvasBitmap& aBitmap);
    // The free-draw tool's bitmap, traced with fixed options at the given size and place.
    bool ImportFromFreeDraw(const TCanvasBitmap& aBitmap, double aMultiplier, const TPoint& aPosition,
                            const std::u16string& aCaption);
    bool ActionOutlineImportFromFiles(const std::vector<std::u16string>& aFiles, bool aOnePerLayer,
                                      bool aShowUI);
    // A file dialog for a picture or drawing, then ActionOutlineImportFromFiles with it.
    bool ImportImage();
    // The clipboard's SVG as the glyph's colour SVG document ("Paste SVG", undoable); nothing without SVG.
    bool ImportGlyphColorFromClipBoard(int32_t aGlyphIndex);
    bool ImportSVGAsColorFromClipBoard(int32_t aGlyphIndex);

    // ---- seams of the dialogs the manager's operations ask

    // Whether an anchor may be deleted; without it the warning dialog asks.
    std::function<bool(TGlyphContainer* aGlyph)> fOnConfirmDeleteAnchor;
    // Fills the glyph list with glyphs the user picks as members of aLayer's glyph; headless: none
    // (false).
    std::function<bool(TBaseGlyphLayer* aLayer, TSelectedGlyphList& aGlyphs)> fOnSelectGlyphMembers;
    // The hook when installed, else the warning of ConfirmDeleteAnchor().
    bool ConfirmDeleteAnchor(TGlyphContainer* aGlyph);
    bool SelectGlyphMembers(TBaseGlyphLayer* aLayer, TSelectedGlyphList& aGlyphs) const;

    // ---- outline editing operations (font_manager_outline_ops.cpp)
    //
    // Each creates its action class for its type and target through the action registry, sets the
    // action's parameters and runs it; the result is the runner's. An empty caption leaves the action's
    // own name.

    bool ActionOutlineTransformElements(const std::u16string& aCaption, const TCM& aMatrix);
    bool GlyphTransformSelectedElements(const std::u16string& aCaption, const TCM& aMatrix);
    bool GlyphMoveSelectedElements(double dx, double dy);
    bool ActionOutlineTransformPoints(const std::u16string& aCaption, const TCM& aMatrix);
    bool GlyphTransformSelectedPoints(const std::u16string& aCaption, const TCM& aMatrix);
    // The active layer only, also with edits across layers.
    bool GlyphMoveSelectedPoints(double dx, double dy, TPointActions aActions);
    // Sets the selected points' position (only the coordinates asked for) and, with aUpdateCurve, their
    // curve kind.
    bool ApplyPointPosition(bool aUpdateX, bool aUpdateY, bool aUpdateCurve, double x, double y,
                            bool aOnCurve);
    // Every compatible layer with edits across layers.
    bool GlyphSelectedPointsChangeCurveKind(bool aOnCurve);
    bool DeleteSelectedPoints(bool aSmart);
    bool AddSelectedPoints();
    bool ExtendCorner();
    bool AddOverlap();
    bool DeleteSelectedElements();
    bool GlyphDuplicateSelectedElements(double dx, double dy);
    // With aSelectAll every element of each layer taking part is selected first.
    bool ContoursOperation(TMSIOperation aOperation, TSelectionTarget aTarget, bool aSelectAll);
    bool KnifeOperation(const TCoordinatePoint& aStart, const TCoordinatePoint& aEnd);
    bool SegmentMove(const TCoordinatePoint& aStart, const TCoordinatePoint& aEnd, double aMargin);
    bool SplitContourSegmentAtPos(const TCoordinatePoint& aPos, double aMargin);
    bool JoinContours();
    bool SplitContours();
    bool SplitSelfIntersectingContours();
    bool ActionOutlineContoursDirection();
    bool SetFirstPoint();
    bool OptimizeContours();
    bool ActionOutlineAddOnCurveExtremes();
    bool ActionOutlineFixDuplicateKnots();
    bool ActionOutlineRemoveRedundantPoints();
    bool ActionOutlineRemoveDuplicateElements();
    bool ActionOutlineCorrectContourDirections();
    bool ActionOutlineRemoveMarginalElements();
    bool ActionOutlineClearMask(TSelectionTarget aTarget);
    bool ActionOutlineAddToMask(TSelectionTarget aTarget);
    bool ActionOutlineSetAsMask(TSelectionTarget aTarget);
    bool ActionOutlineSwapWithMask(TSelectionTarget aTarget);
    bool ActionConvertCurves(TBezierCurve aBezierCurve, TSelectionTarget aTarget);
    bool ActionOutlineAutoSideBearings();
    bool ActionTurnIntoComponent(const std::u16string& aGlyphName);
    bool ActionDecomposeComponents();
    bool ActionOutlineElementsOrder(TOrderAction aOrderAction);
    bool ActionOutlineElementsAlign(TAlignAction aAlignAction);
    bool ActionOutlinePointsAlign(TAlignAction aAlignAction);
    bool ActionOutlineElementsDistribute(TDistributeAction aDistributeAction);
    bool ActionOutlinePointsDistribute(TDistributeAction aDistributeAction);
    bool CompleteComposites(TCompleteCompositesAction aAction);
    bool CompositesAutoAttach(bool aActivate);
    bool ActionOutlineAddGlyphMembers(TSelectedGlyphList* aGlyphList, const std::u16string& aCaption);
    // Nothing (false) for no elements.
    bool ActionOutlineAddElements(const std::u16string& aCaption, const TOutlineElements* aElements,
                                  bool aFixContourDirection, TSelectionTarget aTarget);
    // The contours as paths of a temporary glyph's default-master layer, added as elements; with
    // aExchangeTransform mapped from the clipboard's vector space. Nothing (false) for no contours.
    bool ActionOutlineAddContours(const std::u16string& aCaption, const TOutlineContours& aContours,
                                  bool aExchangeTransform, bool aFixContourDirection,
                                  TSelectionTarget aTarget);
    // The source layer's elements added to the active layer; nothing (false) without a source.
    bool AddContoursToGlyphEx(TBaseGlyphLayer* aSourceLayer, const std::u16string& aCaption);
    // One group: the hinting of the layer and its users goes, the layer's outline is recorded and
    // becomes a copy of the source layer's drawing (decomposed, with its metrics). Nothing without both
    // layers; the layer must belong to a master.
    void ReplaceContoursInGlyph(TBaseGlyphLayer* aLayer, TBaseGlyphLayer* aSourceLayer,
                                const std::u16string& aCaption);
    // Inside an open group: the outlines of the master layers, which undo swaps back in.
    void AddGenericOutlineItem(const std::vector<TBaseGlyphLayer*>& aLayers);
    // True (after telling the user) when the glyph attaches its members itself, so its members cannot
    // be moved by hand.
    bool CheckAutoAttach(TGlyphContainer* aGlyph) const;
    // Exactly the glyphs whose main outline is composite are selected. Records nothing.
    void SelectComposites();
    TOpenContours OpenContours() const;
    // Clears aResult and lets the user pick glyphs for aLayer in the member-selection dialog. With
    // aGlyphIndex 0 or more every glyph that uses that glyph (itself included) is not offered, so no
    // glyph becomes a member of itself; otherwise aHide's glyphs (when given) are not offered. On OK
    // the picked glyphs are in aResult.
    bool SelectCompositeGlyphMembers(TBaseLayerInstance* aLayer, TSelectedGlyphList& aResult,
                                     TGlyphMemberFormStyle aStyle, int32_t aGlyphIndex,
                                     const TSelectedGlyphList* aHide);

    // What the member-selection dialog is set up with.
    struct TGlyphMemberFormSetup {
        TBaseLayerInstance* Layer = nullptr;
        TFontContainer* FontContainer = nullptr;
        TOpenContours OpenContours{};
        TGlyphMemberFormStyle Style{};
        // The glyphs the dialog does not offer.
        std::vector<int32_t> HiddenGlyphs;
    };
    // Shows the member-selection dialog and fills aSelection with the glyphs picked; false when
    // cancelled. Headless: cancelled.
    std::function<bool(const TGlyphMemberFormSetup& aSetup, TSelectedGlyphList& aSelection)>
        fOnSelectCompositeGlyphMembers;

    // ---- dialog launchers (font_manager_dialogs.cpp)
    //
    // Each shows its dialog (document/dialog_requests.h) and turns an accepted result into one undo
    // group or one action; a cancelled dialog changes and records nothing.

    // The designer works on a copy of the feature set while the glyphs carry unique basic names; the
    // font's own names come back afterwards, whatever the designer did.
    void ShowOpenTypeDesigner(bool aStartAutoKern);
    void ShowAutoKern();
    void ShowAnchorManager();
    void ShowUVS();
    void ShowTagsForm();
    // The export settings dialog's "Subsets..." accepted: the font's variable-font definitions become
    // aEdited as one undo group, so that the document counts as changed (and is saved with them) and
    // Undo brings the old list back. An equal list changes and records nothing.
    void ReplaceVariableFonts(const TVFVariableFonts& aEdited);
    // The glyph the dialog asks to select; -1 unless accepted.
    int32_t ShowProperties();
    void ShowAutoMetrics();
    int32_t ShowUsedBy(const TSelectedGlyphList* aGlyphList);
    void ShowProblemReport();
    // Whether the dialog was accepted; code points the font maps already are not added again.
    bool ShowAddCharacter(int32_t aCodePoint);
    bool ActionFontAddCharacters(const TIntegerList& aCodePoints, const std::u16string& aCaption);
    void CustomFormula();
    void ShowInsertGlyphs();
    // The names (glyph definitions) the font lacks, inserted at the place the target gives.
    void InsertGlyphsByName(TInsertGlyphTarget aTarget, const TStringList& aNames);
    void ChangeGlyphNames(bool aFreeEdit);
    void SortGlyphsFromFile();
    // Only for a master layer.
    void ShowAddAnchor(TGlyphContainer* aGlyph, TBaseLayer* aLayer, const TCoordinatePoint& aPosition);
    void EditAnchor(TGlyphContainer* aGlyph, TFontMaster* aMaster, int32_t aAnchorClassIndex, bool aMark,
                    int32_t aComponentIndex, int32_t aX, int32_t aY);
    // The warning before referenced anchors go, unless the settings turned it off.
    bool ConfirmDeleteAnchor();
    void ShowAddCompositeGlyphMember();
    // The picked glyphs become colour members of glyph aGlyphIndex (one undo group).
    void ShowAddColorGlyphMember(TBaseLayerInstance* aLayer, int32_t aGlyphIndex);
    void ShowReplaceCompositeGlyphMember();
    bool ActionOutlineReplaceGlyphMember(int32_t aElementIndex, int32_t aGlyphIndex);

    // ---- printing (font_manager_printing.cpp)

    void PrintFont();
    void PrintGlyph(TBaseGlyphLayer* aLayer);
    void PrintFontOverview(const TPrintOverviewOptions& aOptions);
    // The calculated properties of the default master as text lines, one job "Font Properties - %s".
    void PrintFontProperties();
    std::vector<std::u16string> FontPropertiesReport();
    void PrintGlyphPage(TBaseGlyphLayer* aLayer, const TPrintGlyphOptions& aOptions);

    // ---- palettes and colour glyphs (font_manager_colors.cpp)
    //
    // Palette and colour-member edits are one undo group each, filled with the manager's own items
    // (palette, colour and glyph numbers big-endian); indexes are checked before the group opens, and
    // an edit that would change nothing opens none.

    // "Glyph %s - " with the glyph index, empty text for a negative one.
    static std::u16string GlyphCaptionPrefix(int32_t aGlyphIndex);
    // A copy of the active palette, added at the end and made active.
    void AddNewPalette();
    // Nothing with fewer than two palettes.
    void DeleteActivePalette();
    // Opaque white at the end of every palette; the new colour's index.
    int32_t AddNewPaletteColor();
    // Nothing with one colour or none; a colour some member uses is refused with a message.
    void DeletePaletteColor(int32_t aColorIndex);
    void SetPaletteColor(int32_t aPaletteIndex, int32_t aColorIndex, uint32_t aColor);
    void SetPaletteBackgroundColor(int32_t aPaletteIndex, uint32_t aColor);
    void SetPaletteForegroundColor(int32_t aPaletteIndex, uint32_t aColor);
    // aPaletteEntryIndex -1 is the foreground colour (stored as 0xFFFF).
    void ApplyColorPaletteIndex(int32_t aGlyphIndex, int32_t aMemberPosition, int32_t aPaletteEntryIndex);
    void DeleteSelectedColorGlyphs(int32_t aGlyphIndex);
    // Moves the one selected colour member; nothing with none or several selected, or past either end.
    void ColorGlyphOrder(int32_t aGlyphIndex, TOrderAction aOrderAction);
    // The glyphs appended as colour members in list order, each in its best palette entry; exactly the
    // new positions end up selected. A font without palettes first gets the default one (recorded).
    void AddColorGlyphMembers(int32_t aGlyphIndex, const TSelectedGlyphList& aGlyphs,
                              const std::u16string& aCaption);
    // True (after telling the user) when glyphs other than the listed ones use listed glyphs as colour
    // members.
    bool CheckGlyphsUsedAsColorMembers(const TSelectedGlyphList& aGlyphs);
    void ActionGlyphColorize();
    void ActionGlyphDecolorize();
    void ActionGlyphCOLRtoMono();
    void ActionGlyphCOLRtoSVG();
    // The glyph, alone selected, gets every byte of the stream as its SVG document (an action with the
    // caption).
    bool ColorSVGFromStream(const std::u16string& aCaption, int32_t aGlyphIndex, TStream& aStream);
    // "Import SVG" of a file the user picks.
    bool ColorSVGLoadFromFile(int32_t aGlyphIndex);
    bool ColorSVGLoadFromFilePerform(int32_t aGlyphIndex, const std::u16string& aFileName);
    // "Edit SVG": the glyph window's edited text.
    bool ColorSVGLoadFromStream(int32_t aGlyphIndex, TStream& aStream);
    // The glyph's SVG document to a file the user picks (written to a temporary file, then renamed).
    bool ColorSVGSaveToFile(int32_t aGlyphIndex);
    void ColorSVGSaveToFilePerform(int32_t aGlyphIndex, const std::u16string& aFileName);

    // Palette files (font_manager_palette_files.cpp): tag "cpal", version, entry count (big-endian
    // UInt16 each), then the palette list's stream form.
    bool SavePalettesToFile();
    void SavePalettesToFilePerform(const std::u16string& aFileName);
    bool LoadPalettesFromFile();
    // Replaces the font's palettes with the file's in one group "Load Palettes"; false (after an error
    // box with the reason) when the file is refused, the font unchanged and no group left.
    bool LoadPalettesFromFilePerform(const std::u16string& aFileName);
    // Reads a palette file's bytes into aLoaded (cleared when refused); false with the refusal's message
    // when the file cannot replace palettes of aCurrentEntryCount colours. Raises nothing for bad bytes.
    static bool ReadPaletteFile(TStream& aStream, int32_t aCurrentEntryCount, TPalettesList& aLoaded,
                                std::u16string& aMessage);

    // Inside an open group: the palettes as they are, which undo puts back.
    void AddPalettesSnapshot();
    // ---- opening fonts (font_manager_open.cpp)
    //
    // Each fills the freshly created manager from one source and tells how it went; anything but
    // arSucceeded leaves the manager to be freed. The readers run under the progress dialog.

    // Identifies the source by its name and content and loads it. Raises FontExceptionComplete for a
    // font without masters or default master, and lets the readers' exceptions through.
    TActionStatus LoadFontFromFile(const std::u16string& aFileName);
    // LoadFontFromFile with every exception turned into an error status with a message.
    TActionStatus LoadFontFromFileEx(const std::u16string& aFileName);
    TActionStatus LoadFontFromCollection(const std::u16string& aFileName, int32_t aIndex);
    // The header, the member count and the member's offset are checked against the data; a stream that
    // is no collection (or has no such member's offset inside it) leaves the status at arInit.
    TActionStatus LoadFontFromCollectionStream(TStream& aStream, int32_t aIndex);
    // The sfnt font at the stream's position, on a font-load thread.
    TActionStatus LoadFontFromStreamEx(TStream& aStream);
    // A built-in template, on the calling thread; aConvertTo 1 makes it a 1000-unit cubic font, 0 asks
    // for automatic hinting at export. Raises on failure.
    void LoadFontFromStream(TStream& aStream, int32_t aConvertTo, bool aIncludeOutlines);
    // The project file the project names.
    TActionStatus LoadFontFromProject();
    TActionStatus ImportFontFromUfo(const std::u16string& aFolder);
    TActionStatus ImportFontFromDesignSpace(const std::u16string& aFileName);
    TActionStatus ImportFontFromGlyphs(const std::u16string& aFileName);
    TActionStatus ImportFontFromGlyphsPackage(const std::u16string& aFolder);
    TActionStatus ImportFontFromWoff(const std::u16string& aFileName);
    // After a successful compile the import's warnings are shown once, in one message dialog.
    TActionStatus ImportFontFromGlyphsGeneric(const std::u16string& aCaption, bool aPackage,
                                              const std::u16string& aSource);
    // aFontSubfamily: 1 Regular, 2 Italic, 3 Bold, 4 Bold Italic.
    void InitializeNewProjectProperties(const std::u16string& aDefaultName, int32_t aFontSubfamily);
    // ".qmp" or ".bck", in any case.
    static bool IsProjectFileName(const std::u16string& aFileName);
    // "autometrics" on when the default master has neither subscript nor superscript x size.
    void CheckAutoMetricsAfterImport();

    // ---- saving, exporting and testing (font_manager_save.cpp)

    // With aCreateBackup the project file is first copied to ".bck"; a failed save leaves both files.
    bool SaveFontToProject(bool aCreateBackup);
    // The default master as a UFO package, the font as a designspace with its master packages, or as a
    // .glyphs file. A failed or cancelled write leaves the files that were there.
    bool SaveFontToUFO(const std::u16string& aFolder);
    bool SaveFontToDesignspace(const std::u16string& aFileName);
    bool SaveFontToGlyphs(const std::u16string& aFileName);
    bool ExportFontDesktop();
    bool ExportFontWoff();
    // Exports a temporary desktop font under a test family name, registers it as a font resource for
    // the font test window, then unregisters and deletes it.
    void TestFontDesktop();
    // Exports temporary web fonts into a private folder of their own and opens their test page.
    void TestFontWOFF();
    void InstallFont();
    void ConvertToSymbol();
    void ConvertToUnicode();
    void ShowFontTestForm(const std::u16string& aCaption, const std::u16string& aFontName,
                          bool aColorWarning);
    // Adds the file (only when it exists) or removes it; true when the platform did.
    bool RegisterFontResource(const std::u16string& aFileName, bool aAdd);
    // The texts the web test page gets for the font's axes and named instances: JavaScript object
    // literals, every tag and name a single-quoted string escaped for a script element.
    static std::u16string WebTestAxesText(TFontContainer& aFont);
    static std::u16string WebTestInstancesText(TFontContainer& aFont);
    // The name the web test page shows for the font.
    std::u16string WebTestDisplayName() const;
    // The folder of the temporary test fonts, made once per run (mode 0700); tests may set another.
    static std::u16string TestFontFolder();
    static void SetTestFontFolder(const std::u16string& aFolder);

    // ---- transformation runs (font_manager_transform.cpp)

    // The transformation dialog, then the run of its program over the font as one undo group
    // "Glyph Transformer"; a cancelled or failed run is rolled back from its record.
    void Transform();
    // Runs a worker the caller made and set up; its record becomes the undo item or rolls the font back.
    // The status of the run; a record that cannot be applied makes it an error naming the fault.
    TActionStatus RunTransformation(TTransformRecordingThread& aThread);
    // Applies a transformation undo record at aRecord's position and writes its inverse into aInverse
    // (empty). The whole record is checked first; a bad one raises EFontManagerException and changes
    // nothing.
    void ApplyTransformUndoRecord(TStream& aRecord, TStream& aInverse);
    void RevertTransformation(TStream& aRecord);

private:
    void RestoreTransform(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    // Writes the export-settings keys that an sfnt source implies.
    void RecordSfntExportSettings(const TOpenTypeImporter& aImporter);
    // The kind of source and the name the document takes from it.
    TActionStatus LoadIdentifiedFont(const std::u16string& aFileName, std::u16string& aSourceName);

    // The restore procedures.
    void RestoreTags(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreVariableFonts(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreDeletedTable(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RedoTableDelete(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    // The restore procedures.
    void RepeatDeletePalette(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreDeletedPalette(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RepeatDeletePaletteColor(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreDeletedPaletteColor(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestorePaletteValue(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestorePalettesSnapshot(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreColorMembersPaletteIndex(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void UndoAddColorMembers(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    // The recorded steps of the palette operations, each inside an open group.
    void AppendPaletteRecorded();
    void DeletePaletteRecorded(int32_t aPaletteIndex);
    void AppendPaletteColorRecorded();
    void DeletePaletteColorRecorded(int32_t aColorIndex);
    // aKind 0 foreground, 1 background, 2 the colour at aColorIndex.
    void SetPaletteValueRecorded(int32_t aKind, int32_t aPaletteIndex, int32_t aColorIndex, uint32_t aValue);
    void SetColorMembersPaletteIndex(TGlyphContainer* aGlyph, const TElementSelection& aSelection,
                                     int32_t aPaletteEntryIndex);
    void RestorePerformSelectionAction(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void UndoRemoveLayerHinting(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RedoRemoveLayerHinting(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreFeatureSet(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreVariationSequences(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreGlyphRenames(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreSymbolConversion(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void UndoDeleteColorMembers(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RedoDeleteColorMembers(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreColorMemberOrder(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreLayerSnapshot(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestorePerformGenericOutlineOperation(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void UndoCodepointsRemoved(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RedoCodepointsRemoved(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreExportOptions(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreGlyphNames(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreGlyphOrder(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void UndoAnchorAdded(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RedoAnchorRemoved(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RestoreAnchorMoved(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void UndoAnchorsDeleted(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    void RedoAnchorsDeleted(TUndoRedoRepeatItem& aItem, TMemoryStream& aStream);
    // The code-points-removed item of the code points, each with the glyph it maps to now; then they go.
    void RemoveCodepointsRecorded(const TIntegerList& aCodepoints);
    // The glyph-order item of a sort the caller has just made: each glyph's index before it.
    void WriteGlyphOrderItem();

    // Traces the bitmap under the progress dialog and adds the contours with the caption; the tracer is
    // left to the caller.
    bool TraceBitmap(const TCanvasBitmap& aBitmap, const TTracingOptions& aOptions,
                     const std::u16string& aCaption, std::unique_ptr<TBitmapToContours>& aTracer);
    // A history item whose restore procedure is one of the member functions above.
    TMemoryStream* AddItem(void (TTrueTypeFontManager::*aProcedure)(TUndoRedoRepeatItem&, TMemoryStream&));
    TSelectionTarget EffectiveTarget(const TActionBase& aAction, TGlyphContainer* aGlyph) const;
    // The layer of a glyph for the selected layer instance; null when none.
    TGlyphLayerMaster* SelectedLayerOf(TGlyphContainer* aGlyph) const;
    // Steps 8 to 13 of a run: everything recorded into the item.
    bool RecordSelectionAction(TActionBase& aAction, bool aContinue);
    // Glyph and master by stored index, each a list-index error when gone.
    TGlyphContainer* StoredGlyph(int32_t aGlyphIndex) const;
    // The master index an active-layer record names for aLayer: its own, or that of the master at its
    // location; -1 when it is none.
    int32_t RecordedMasterIndex(const TBaseLayer* aLayer) const;
    TFontMaster* StoredMaster(int32_t aMasterIndex) const;
    // Checks, before a replay changes anything, that every glyph and master an action item names still
    // exists.
    void CheckActionItem(TMemoryStream& aStream);
    // Replays an action item into aInverse. aCompletedEnd follows the inverse's end after each whole
    // glyph (-1 until data is restored); on failure the inverse holds what completed, its positions set,
    // so that replaying it puts back what was restored.
    void ReplayActionItem(TMemoryStream& aStream, TMemoryStream& aInverse, int64_t& aCompletedEnd);

    std::unique_ptr<TQuillmoorProject> fProject;
    std::unique_ptr<TFontContainer> fFontContainer;
    std::u16string fFileName;
    int32_t fFontIndex = -1;
    TUpdateFileName fUpdateFileName;
    bool fValidInternalCopyState = false;
    std::unique_ptr<TztcUndoRedoRepeatStreamer> fUndoRedoRepeat;
    std::unique_ptr<TBaseLayerInstance> fSelectedLayerInstance;
    std::unique_ptr<TSelectedGlyphList> fSelectedGlyphList;
    std::unique_ptr<TCharacterRange> fSelectedCharacterList;
    TAppSettings* fAppSettings = nullptr;
    std::unique_ptr<TAppSettings> fOwnAppSettings;
    std::atomic<bool> fBusy{false};
};

// The action aManager's CreateAction makes for aType, which must be (or derive from) T; a registered class
// of another kind raises EActionException.
template <class T>
std::unique_ptr<T> CreateActionOf(TTrueTypeFontManager& aManager, TActionType aType,
                                  TSelectionTarget aTarget) {
    std::unique_ptr<TActionBase> action = aManager.CreateAction(aType, aTarget);
    T* typed = dynamic_cast<T*>(action.get());
    if (typed == nullptr) {
        throw EActionException(Format(u"Action type %s does not create a %s",
                                      {ActionTypeName(aType), ActionTypeClassName(aType)}));
    }
    action.release();
    return std::unique_ptr<T>(typed);
}

// The manager is busy while the scope lives: a worker thread's run over its font is wrapped in one, so
// the flag clears also when the run raises.
class TFontManagerBusyScope {
public:
    explicit TFontManagerBusyScope(TTrueTypeFontManager& aManager) : fManager(aManager) {
        fManager.SetBusy(true);
    }
    TFontManagerBusyScope(const TFontManagerBusyScope&) = delete;
    TFontManagerBusyScope& operator=(const TFontManagerBusyScope&) = delete;
    ~TFontManagerBusyScope() { fManager.SetBusy(false); }

private:
    TTrueTypeFontManager& fManager;
};

} // namespace qm
