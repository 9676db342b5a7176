#pragma once
// Glyph layers: one drawing of a glyph. A master layer draws the glyph at one of the font's masters; an
// intermediate layer at any other location of the design space (the interpolated kind is what a layer
// instance makes where the glyph has no master layer, the temporary kind a short-lived working layer).
// Every layer owns its outline data (outline and metrics), its selection with the cached selection boxes,
// its outline issues and its colour tag, and reports changes of its outline to its layer list. A layer
// of the new kinds also owns a mask (background) outline and the results of its compatibility tests
// against the default master layer.
//
// The outline data routes the outline's change event to DoOutlineChange and the metrics' to
// DoMetricsChange, with the changed object as Sender.
//
// Which selection is in force (Selection): while the master layers of the glyph are compatible, every
// layer uses the default master layer's own selection, so selecting a point in one master selects it in
// all; an incompatible master layer uses its own; an intermediate layer always the default master's
// (its own when the glyph has no master layer to share with).
//
// A layer may be destroyed on the garbage collector's thread: its destructor unhooks every event first
// and calls nothing through its owner, its glyph or its font.

#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "foundation/settings_enums.h"
#include "geometry/point_blocks.h"
#include "rtl/sets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class TBaseLayer;
class TCanvas;
class TCanvasBitmap;
class TContour;
class TElementSelection;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TGlyphLayerNew;
class TGlyphLayerSelection;
class TGlyphLayers;
class TMemoryStream;
class TOutlineBase;
class TOutlineData;
class TOutlineIssues;
class TOutlineMetrics;
class TSelectionBoundingBoxes;
class TStream;
class TTagObject;
class TVarTuple;
struct TOutlineDrawOptions;
struct TOutlinePositionScaleTransformData;
struct TRect;
struct TColorGlyphArrangeOptions;
struct TElementArrangeOptions;
struct TOutlineSelectionInfo;
struct TPointSelectionOptions;
enum class TContourSelectionMode : uint8_t;
enum class TMSIOperation : uint8_t;
enum class TElementSelectionMode : uint8_t;
enum class TPointSelectionMode : uint8_t;

// Change flags of one layer, collected by the glyph. lsCustom is the visited mark of recursive walks and
// of stream readers; callers clear it before use.
enum class TLayerState : uint8_t {
    lsSelectionChanged,
    lsOutlineChanged,
    lsUndoRedo,
    lsCustom,
    lsRemoveHinting,
    lsHasMemberRemoveHinting,
    lsInterpolating
};
using TLayerStates = TSet<TLayerState>;

class TBaseGlyphLayer : public TObjectEx {
    QM_CLASS(TBaseGlyphLayer, TObjectEx)
public:
    // aOwner is the glyph's layer list (not owned); it may be null for a free-standing working layer.
    explicit TBaseGlyphLayer(TGlyphLayers* aOwner);
    TBaseGlyphLayer(const TBaseGlyphLayer&) = delete;
    TBaseGlyphLayer& operator=(const TBaseGlyphLayer&) = delete;
    // Unhooks the selection's, the boxes' and the tag's events, then frees the boxes, the selection, the
    // tag, the issues and the outline data, in that order.
    ~TBaseGlyphLayer() override;

    // A font has a layer per glyph and master: layers take the per-thread block storage of the points
    // (geometry/point_blocks.h) rather than one heap request each.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    // The location the layer draws the glyph at. Abstract here: raises EAbstractError.
    virtual TBaseLayer* BaseLayer() const;
    // Change handlers; abstract here (EAbstractError).
    virtual void DoOutlineChange(TObjectEx* Sender);
    virtual void DoMetricsChange(TObjectEx* Sender);
    virtual void DoSelectionChange(TObjectEx* Sender);
    // The selection in force (see the head of this file): the own selection of SelectionHolder.
    TGlyphLayerSelection* Selection() const;
    // The same, or null while that layer has made no selection yet (nothing is selected then).
    TGlyphLayerSelection* MadeSelection() const;
    // The layer whose own selection is in force. Abstract here: raises EAbstractError.
    virtual const TBaseGlyphLayer* SelectionHolder() const;
    // The layer's own selection (fSelection), made with its change hook when first asked for.
    TGlyphLayerSelection* OwnSelection() const;
    // Clears the layer's own selection as its Clear does (the glyph's colour-layer and anchor selections
    // with it), without making one where the layer has none.
    void ClearOwnSelection();

    TGlyphLayers* Owner() const { return fOwner; }
    // The glyph and the font the layer belongs to, through its layer list; null without one.
    TGlyphContainer* Glyph() const;
    TFontContainer* Font() const;
    // fMain's outline and metrics, never null: the constructor makes fMain with both, only the destructor
    // frees it, and its outline is never freed alone (swapping with the mask trades one for another).
    TOutlineBase* Outline() const;
    TOutlineMetrics* Metrics() const;
    // The issues, the selection boxes and the tag are made on the first ask: a read font has a layer per
    // glyph and master, and few of them are ever checked, selected or tagged. A new one is what an
    // invalidated or untagged one is. Asking is not safe from two threads at once; a layer is only ever
    // used by one thread at a time (the collector's thread frees it and asks nothing).
    TOutlineIssues* Issues() const;
    TSelectionBoundingBoxes* SelectionBoundingBoxes() const;
    TTagObject* TagObject() const;
    // Invalidate the boxes and the issues; those not made yet have nothing to invalidate.
    void InvalidateSelectionBoxes();
    void InvalidateIssues();
    // The base layer's Name.
    std::u16string DisplayName() const;
    // The owning glyph's index in the font; -1 without a glyph.
    int32_t GlyphIndex() const;
    // The base layer is a primary or an intermediate master.
    bool IsMaster() const;

    // -----------------------------------------------------------------------------------------------
    // States

    // fStates := (fStates + aEnter) - aLeave; entering a state other than a walk's mark (lsCustom,
    // lsRemoveHinting, lsHasMemberRemoveHinting) notes the glyph as changed (NoteGlyphChange).
    void DoStateChange(TLayerStates aEnter, TLayerStates aLeave);
    void MarkForUndoRedo();
    // The layer's glyph goes on its font's list of changed glyphs (TGlyphContainer::NoteStateChange).
    void NoteGlyphChange();

    // -----------------------------------------------------------------------------------------------
    // Selection modes, read from and written to Selection.

    TElementSelectionMode SelectionMode() const;
    // Nothing when equal; else the selection's mode, then the contour mode csmResize for smElement, the
    // point mode psmMove for smPoint.
    void SetSelectionMode(TElementSelectionMode aValue);
    TContourSelectionMode ContourSelectionMode() const;
    // Nothing when equal; csmRotateAndSkew first has every layer's control point reset to the element
    // box.
    void SetContourSelectionMode(TContourSelectionMode aValue);
    TPointSelectionMode PointSelectionMode() const;
    void SetPointSelectionMode(TPointSelectionMode aValue);

    // -----------------------------------------------------------------------------------------------
    // Outline operations forwarded to the outline or its element list, same arguments and result.
    // Those that say so clear the element selection of Selection afterwards.

    bool AddOnCurveExtremes(bool aLocal);
    bool CorrectContourDirections();
    // All components; clears the element selection.
    void Decompose();
    // Clears the element selection.
    void Decompose(const TElementSelection& aSelectionIn, TElementSelection& aSelectionOut);
    // Clears the element selection.
    void DecomposeHybrids();
    // Clears the element selection.
    void ProcessElementsOutOfBounds();
    void ForceFirstOnCurve();
    void DeleteOpenContours();
    void DeleteSinglePointContours();
    void ResetComposites();
    void ForceSupportedComponents();
    void FlattenComponents();
    void InitCompositeConnections();
    bool FixDuplicateKnots();
    bool RemoveContoursWithOneAndTwoPoints();
    bool RemoveDuplicateComponents();
    bool RemoveDuplicateContours();
    bool RemoveEmptyComponents();
    bool RemoveDuplicateElements();
    bool RemoveRedundantPoints(bool aAllowOnCurveDiagonals, bool aAllowOffCurveDiagonals,
                               double aMaximumRedundantOnCurvePointDistance,
                               double aMaximumRedundantOffCurvePointDistance);
    bool GlyphInContour(TContour& aContour);

    // -----------------------------------------------------------------------------------------------
    // Other operations

    // The missing-glyph box drawing, then both side bearings set to aBearings.
    void AddMissingGlyphOutlines(int32_t aWidth, int32_t aHeight, int32_t aThickness, int32_t aBearings);
    // Clears the outline when it uses the layer's own glyph.
    void FixCompositeRecursion();
    // Moves the outline by the metrics' pending horizontal shift (when not 0 within 1e-4), then lets the
    // element list follow the shifts of the member glyphs.
    void ProcessHorDiff();
    // Outline and metrics from aSource, boxes invalidated, DoOutlineChange(this), then the owner's
    // instance and compatibility invalidated. A null source raises; the layer itself changes nothing.
    void CopyFrom(TBaseGlyphLayer* aSource);
    // Nothing for the layer itself. A source: its outline with the component connections, decomposed
    // completely with aDecomposeComposite, its metrics with aIncludeMetrics. Null: the outline cleared.
    // Both: boxes invalidated, DoOutlineChange(this).
    void Duplicate_C222(TBaseGlyphLayer* aSource, bool aDecomposeComposite, bool aIncludeMetrics);
    // Duplicate_C222(the owner's DefaultMaster, False, True).
    void DuplicateDefaultOutline_C111();
    // The display name of the outline's glyph type.
    std::u16string OutlineTypeString();
    // A path or a component of the outline lies at aPos (margin 0).
    bool OutlineAtPos(const TCoordinatePoint& aPos);
    // On the layer's own selection (not the one in force): a stale point clears the whole point
    // selection, a stale element index the whole element selection.
    void PreventSelectionOutOfBounds();
    // The box the glyph occupies in the drawing mode aMode: the ink box of the outline when it has
    // outlines in monochrome; else the box from 0 to the advance width between the master metrics'
    // descender and ascender of the layer's base layer.
    TDoubleRect BoundingBoxByMode(TGlyphDrawMode aMode);

    // -----------------------------------------------------------------------------------------------
    // Drawing (glyph_layer_drawing.cpp). The options are copied: callers' records never change.

    // By the glyph's normalised draw mode: the outline (monochrome), the colour layers in the palette
    // PaletteIndex (COLR; outlined too in gdmColorDev), the SVG document (SVG); other modes nothing.
    void DrawOnBitmap(TCanvas& aCanvas, const TOutlineDrawOptions& aOutlineDrawOptions,
                      const TOutlinePositionScaleTransformData& aTransformData);
    // DrawOnBitmap into a bitmap through a pooled canvas bitmap; unless FillBackground the bitmap's
    // picture is the background. Nothing for a bitmap without pixels.
    void DrawAlpha(TCanvasBitmap& aBitmap, const TOutlineDrawOptions& aOutlineDrawOptions,
                   const TOutlinePositionScaleTransformData& aTransformData);
    // DrawAlpha onto a bitmap of aDestRect's size (the origin moved by its top left), stretched back onto
    // aDestRect of the canvas; unless FillBackground the canvas's pixels there are the background.
    void DrawCanvas(TCanvas& aCanvas, const TRect& aDestRect, const TOutlineDrawOptions& aOutlineDrawOptions,
                    const TOutlinePositionScaleTransformData& aTransformData);

    // -----------------------------------------------------------------------------------------------
    // Streams (glyph_layer_streams.cpp)

    // The outline's current project form.
    void SaveOutlineToStream(TStream& aStream);
    // The outline read in the form of generation aVersion; then the layer's own selection (fSelection,
    // modes included) is cleared.
    void LoadOutlineFromStream(TStream& aStream, int32_t aVersion);
    // The plain universal form: tag, outline and metrics, one after the other, without offsets. Every
    // layer of the system is a TGlyphLayerNew, which writes the offset-headed block instead.
    virtual void SaveToUniversalStream(TStream& aStream);

    // -----------------------------------------------------------------------------------------------
    // Hit tests of the glyph's colour layers, each drawn at this layer's base layer. aGlyphs (may be
    // null) is cleared, then receives the index of every colour layer hit; True when one was.

    // Last to first: a colour layer whose outline lies at aPos.
    bool ColorGlyphAtPos(const TCoordinatePoint& aPos, TElementSelection* aGlyphs);
    // First to last: a colour layer whose outline lies inside aContour.
    bool ColorGlyphInContour(TContour& aContour, TElementSelection* aGlyphs);
    // First to last: a colour layer whose ink box lies inside the normalised aRect (edges included).
    bool ColorGlyphInRectangle(const TDoubleRect& aRect, TElementSelection* aGlyphs);

    // -----------------------------------------------------------------------------------------------
    // Status texts, metric checks and contour operations (glyph_layer_status.cpp), on Selection.

    // The status-bar text of the selected points (English, not translated); empty without one.
    std::u16string GetStatusGlyphInfoPoints();
    // Only in point mode: the point box, and whether every selected point that exists shares the first
    // one's rounded x, rounded y and on-curve flag (whose values are given).
    void GetSelectedPointInfo(bool& SameX, bool& SameY, bool& SameCurveType, double& XValue, double& YValue,
                              bool& OnCurve, TDoubleRect& aBoundingBox);
    TOutlineSelectionInfo GetSelectionInfo();
    // Implausible metrics: the box beyond the 16-bit range or far beyond the master's clipping lines,
    // a side bearing below -0.9 em on a glyph of some width, an advance more than an em wider than the
    // box, or no advance on a glyph of a character that needs one.
    bool HasOutlineMetricsIssues();
    // A colour layer's drawing at this layer's location has another origin or advance than this layer.
    bool HasColorMetricsIssues();
    // Combines the contours of the selected paths; on success every selected element (components too) is
    // replaced by the result paths, appended and selected in aSelection; True then. When the combiner
    // declines (no path selected, a result it cannot vouch for, ...) the outline and aSelection stay as
    // they were. The combiner's errors pass.
    bool ContoursOperation(TElementSelection& aSelection, TMSIOperation aOperation, int32_t aTimeout);
    // When the issues list overlapping contours: the union of every path (components stay as they are,
    // since their shapes live in other glyphs), errors swallowed, then the hinting removed.
    void RemoveOverlap();

    // -----------------------------------------------------------------------------------------------
    // Command flags of the glyph window, from the current Selection.

    // From the colour-glyph selection over the glyph's colour layers (all False without them).
    TColorGlyphArrangeOptions GetColorGlyphArrangeOptions();
    TElementArrangeOptions GetElementArrangeOptions();
    TPointSelectionOptions GetPointSelectionOptions();

    TGlyphLayers* fOwner = nullptr;
    std::unique_ptr<TOutlineData> fMain;
    // The layer's own selection, made on first use (OwnSelection): most layers of a large font are never
    // selected, and a selection is a few hundred bytes.
    mutable std::unique_ptr<TGlyphLayerSelection> fSelection;
    // Null until first asked for (see Issues); read them through their accessors.
    mutable std::unique_ptr<TSelectionBoundingBoxes> fSelectionBoundingBoxes;
    mutable std::unique_ptr<TOutlineIssues> fIssues;
    TLayerStates fStates;
    mutable std::unique_ptr<TTagObject> fTagObject;

protected:
    // The boxes of every master layer of the glyph (this layer's own when it has no list).
    void InvalidateMasterSelectionBoxes();
    // The element selection of the selection in force cleared.
    void ClearSelectedElements();
    // Walks the glyph's colour layers (from the last with aLastFirst), each drawn at this layer's base
    // layer as a layer instance freed after the test; every hit is added to aGlyphs.
    bool HitColorLayers(TElementSelection* aGlyphs, bool aLastFirst,
                        const std::function<bool(TGlyphLayerNew&)>& aHit);
};

class TGlyphLayerNew : public TBaseGlyphLayer {
    QM_CLASS(TGlyphLayerNew, TBaseGlyphLayer)
public:
    explicit TGlyphLayerNew(TGlyphLayers* aOwner);
    // Frees the mask first.
    ~TGlyphLayerNew() override;

    TOutlineBase* Mask() const;
    // The mask's outline and metrics, made when first asked for.
    TOutlineData& MaskData() const;

    // -----------------------------------------------------------------------------------------------
    // Compatibility with the default master layer

    // The owner's lazily computed interpolation issues brought up to date first, then this layer's
    // result against the owner's default master layer (the value the owner's refresh stores).
    TInterpolationIssues CompatibilityIssues() const;
    TInterpolationIssuesExtended CompatibilityIssuesExtended() const;
    // None of lciOutlines, lciOutlineContourFlavour, lciOutlineNodeType, lciOutlineGlyphMatrix.
    bool CompatibleOutlines() const;
    // Called by the owner against its default master layer aMain: {lciOutlines} for a null aMain, empty
    // for this layer itself, else the outline's Compatible(aMain's outline). Returns the new value.
    TInterpolationIssues CalcCompatibilityIssues(TGlyphLayerNew* aMain);
    // Empty for a null aMain, for this layer and while CompatibilityIssues holds lciOutlines; else the
    // outline's CompatibleEx(aMain's outline). Returns the new value.
    TInterpolationIssuesExtended CalcCompatibilityIssuesExtended(TGlyphLayerNew* aMain);
    // Reshapes the outline's structure after aMain's (null: the owner's default master layer); nothing
    // without such a layer or for this layer itself.
    void MakeCompatible(TGlyphLayerNew* aMain);

    // -----------------------------------------------------------------------------------------------
    // Hinting marks and mask

    // Adds lsHasMemberRemoveHinting when a member glyph's layer for this base layer holds
    // lsRemoveHinting or lsHasMemberRemoveHinting (asked first, recursively). lsCustom is the visited
    // mark; a member whose glyph is on the walk's path, or past 16 members deep, is skipped with a
    // warning.
    void SetHasMemberRemoveHinting();
    // The mask outline drawn when the glyph's normalised draw mode is monochrome (glyph_layer_drawing.cpp).
    void DrawMaskOnBitmap(TCanvas& aCanvas, const TOutlineDrawOptions& aOutlineDrawOptions,
                          const TOutlinePositionScaleTransformData& aTransformData);
    void ClearMask();
    // Unless aAdd the mask is cleared first; then every element (nothing selected in Selection) or each
    // selected element, in selection order, is copied into the mask.
    void CopyToMask(bool aAdd);
    // Exchanges the outline objects of the drawing and the mask (their events stay with the layer),
    // clears Selection, DoOutlineChange(this) and drops the owner's interpolator: the drawing changed.
    void SwapWithMask();
    // In the outline (then the element selection of fSelection cleared) and then in the mask.
    void DecomposeComponentsMarkedForDeletion();

    // -----------------------------------------------------------------------------------------------
    // Streams (glyph_layer_streams.cpp), little-endian
    //
    // Project record: the tag (uint16 type, uint32 data), the outline and the mask in their current
    // project form, the metrics in their QM14 form.
    void SaveToStreamQM14(TStream& aStream);
    // aVersion is the version of the glyph block that holds the record: the mask is there from version
    // 10 on (older records leave it empty).
    void LoadFromStreamQM14(TStream& aStream, int32_t aVersion);
    // For a layer just made in a copy of aSource's font: what LoadFromStreamQM14 of the current
    // generation reads back from aSource's SaveToStreamQM14. The outlines and the metrics are copied
    // directly, the tag through aScratch; an outline the direct copy refuses is streamed through
    // aScratch, so it raises what the reader raises.
    void AssignQM14(TGlyphLayerNew& aSource, TMemoryStream& aScratch);
    // Universal block: five Integer offsets from the block's first byte (tag, outline, decomposed
    // outline, mask, metrics; the tag's is always 20), then the tag in its universal form, the outline,
    // the outline with every component decomposed (only when it has components: otherwise its offset is
    // the outline's), the mask, all three in their universal form, and the universal metrics. The stream
    // is left at the block's end.
    void SaveToUniversalStream(TStream& aStream) override;
    // Reads the parts that aGlyphPropertyFlags ask for: the tag with gpNoteTagExport (an index tag found
    // by its colour in this font's tag list), the outline with gpOutline (the decomposed one with
    // gpOutlineDecomposed too; scaled by aScale; the instructions dropped unless aSameFont; the own
    // selection cleared), the mask with gpMask when the block has one; and always the metrics, as
    // aGlyphPropertyFlags and aMetricsPropertyFlags say. An offset outside the block's header or the
    // stream raises FontException naming it before anything is read.
    void LoadFromUniversalStream(TStream& aStream, bool aSameFont, double aScale,
                                 TGlyphPropertyFlags aGlyphPropertyFlags,
                                 TMetricsPropertyFlags aMetricsPropertyFlags);
    // The mask outline's current project form.
    void SaveMaskToStream(TStream& aStream);
    void LoadMaskFromStream(TStream& aStream);

    // Made on first use: most layers of a read font never get a mask.
    mutable std::unique_ptr<TOutlineData> fMask;
    TInterpolationIssues fCompatibilityIssues;
    TInterpolationIssuesExtended fCompatibilityIssuesExtended;
    // While True, DefaultMaster passes the layer over: set only while the layer itself is regenerated
    // by interpolation.
    bool fIgnore = false;

private:
    // SetHasMemberRemoveHinting of a walk that started in aRoot's layer.
    void MarkHasMemberRemoveHinting(const TGlyphContainer* aRoot);
    // The two tests against aMain, as the Calc operations store them.
    TInterpolationIssues IssuesAgainst(const TGlyphLayerNew* aMain) const;
    TInterpolationIssuesExtended ExtendedIssuesAgainst(const TGlyphLayerNew* aMain,
                                                       TInterpolationIssues aIssues) const;
};

class TGlyphLayerMaster : public TGlyphLayerNew {
    QM_CLASS(TGlyphLayerMaster, TGlyphLayerNew)
public:
    // aMaster is not owned and must outlive the layer.
    TGlyphLayerMaster(TGlyphLayers* aOwner, TFontMaster* aMaster);
    ~TGlyphLayerMaster() override;

    // fMaster.
    TBaseLayer* BaseLayer() const override;
    // A change of the main outline outside lsInterpolating drops the owner's interpolator; every change
    // invalidates the boxes and the issues, adds lsOutlineChanged and tells the layer list (Changed).
    void DoOutlineChange(TObjectEx* Sender) override;
    // Adds lsOutlineChanged.
    void DoMetricsChange(TObjectEx* Sender) override;
    // Invalidates this layer's boxes (incompatible) or those of every master layer (shared selection),
    // then adds lsSelectionChanged.
    void DoSelectionChange(TObjectEx* Sender) override;
    // The default master layer while the owner's CompatibleLayers holds, else this one.
    const TBaseGlyphLayer* SelectionHolder() const override;

    TFontMaster* Master() const { return fMaster; }

    TFontMaster* fMaster = nullptr;
};

// A layer at a location of its own: it owns an interpolated base layer at a copy of the tuple it is
// created with. Outline and metrics changes are not reported; an intermediate layer is a working copy.
class TGlyphLayerIntermediate : public TGlyphLayerNew {
    QM_CLASS(TGlyphLayerIntermediate, TGlyphLayerNew)
public:
    TGlyphLayerIntermediate(TGlyphLayers* aOwner, const TVarTuple& aTuple);
    ~TGlyphLayerIntermediate() override;

    // fLayer.
    TBaseLayer* BaseLayer() const override;
    // Do nothing.
    void DoOutlineChange(TObjectEx* Sender) override;
    void DoMetricsChange(TObjectEx* Sender) override;
    // Invalidates the boxes of every master layer of the glyph (not its own), adds lsSelectionChanged.
    void DoSelectionChange(TObjectEx* Sender) override;
    // The default master layer; this one when the glyph has no master layer.
    const TBaseGlyphLayer* SelectionHolder() const override;

    std::unique_ptr<TBaseLayer> fLayer;
};

// The kind a layer instance makes for a location where the glyph has no master layer.
class TGlyphLayerInterpolated : public TGlyphLayerIntermediate {
    QM_CLASS(TGlyphLayerInterpolated, TGlyphLayerIntermediate)
public:
    TGlyphLayerInterpolated(TGlyphLayers* aOwner, const TVarTuple& aTuple);
    ~TGlyphLayerInterpolated() override;
};

// The kind other subsystems make as a short-lived working layer at a location.
class TGlyphLayerTemp : public TGlyphLayerIntermediate {
    QM_CLASS(TGlyphLayerTemp, TGlyphLayerIntermediate)
public:
    TGlyphLayerTemp(TGlyphLayers* aOwner, const TVarTuple& aTuple);
    ~TGlyphLayerTemp() override;
};

} // namespace qm
