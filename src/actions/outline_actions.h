#pragma once
// The outline action classes the font manager's outline operations create, with the parameters the
// caller sets before the runner prepares and performs them. The font manager creates each through the
// action registry for its type, so an undo record names the type alone and the class comes back from it.
//
// Classes whose name depends on their parameters give it here; a name set with SetName always wins.

#include "actions/action_base.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "fontdata/records/font_data_types.h"
#include "geometry/contour_point_moves.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TAppSettings;
class TOutlineElement;
class TOutlineElements;
class TStream;

// Elements as the outline actions' records hold them: the element's kind byte, then its own stream.
void WriteElementWithKind(TStream& aStream, const TOutlineElement& aElement);
// Reads one into a free-standing list, so that a damaged record changes nothing of a layer; an unknown
// kind raises EReadError naming the record (aRecord).
void ReadElementWithKind(TStream& aStream, TOutlineElements& aInto, std::u16string_view aRecord);
// aTo takes aFrom's data through its stream form.
void CopyElementData(const TOutlineElement& aFrom, TOutlineElement& aTo);

// The base of the actions that edit layer outlines. A glyph handed over whole (kind stGlyphs) is
// recorded as an Int32 list with one entry per layer, each the offset of that layer's data from the
// start of the glyph's record (0: the layer holds no data), followed by the layers' data. Every layer
// it touches loses its TrueType instructions when the runner records the action.
class TActionOutlineBase : public TActionBase {
public:
    using TActionBase::TActionBase;
    bool GetAutoSelectAll() const override;
    void PrepareGlyph(TGlyphContainer* aGlyph) override;
    void PrepareLayer(TGlyphLayerMaster* aLayer) override;
    // Visits the layers in order while the action is not aborted. When a layer raises, the layers
    // already changed are put back from the partial record before the exception goes on, so the
    // glyph is left as it was.
    bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
    // The layer list is checked against the glyph (count and every offset) before any layer changes.
    void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
    void RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;

private:
    void RestoreGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut, bool aRedo);
};

// The base of the hook-driven outline actions. A layer record starts with two Doubles, the left edge
// of the outline before and after the action; undo first moves the outline back to where the action
// left it (it may have been shifted since by side-bearing changes) and then runs the undo hook.
class TActionOutlineBaseEx : public TActionOutlineBase {
public:
    using TActionOutlineBase::TActionOutlineBase;
    void PerformLayer(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    void UndoLayer(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
    void RedoLayer(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

    // The hooks check every index they use against the layer before their first change.
    virtual void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) = 0;
    virtual void UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) = 0;
    virtual void RedoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut);

    // The left edge of the layer's own contours (its members' boxes follow other glyphs); false for a
    // layer without contour points.
    static bool LeftEdge(TGlyphLayerMaster* aLayer, double& aLeft);
};

// Applies fMatrix to the selected elements. An invertible matrix is undone through its inverse; for a
// singular one the elements themselves are recorded.
class TActionOutlineTransformElements : public TActionOutlineBaseEx {
public:
    using TActionOutlineBaseEx::TActionOutlineBaseEx;
    bool GetAutoSelectAll() const override;
    void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    void UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
    TCM fMatrix;
};

// Applies fMatrix to the selected points; a singular matrix records the whole outline.
class TActionOutlineTransformPoints : public TActionOutlineBaseEx {
public:
    using TActionOutlineBaseEx::TActionOutlineBaseEx;
    bool IncludeLayer(TGlyphLayerMaster* aLayer) override;
    void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    void UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
    TCM fMatrix;
};

// Deletes the selected elements; undo puts them back at their indexes.
class TActionOutlineDeleteElements : public TActionOutlineBaseEx {
public:
    using TActionOutlineBaseEx::TActionOutlineBaseEx;
    bool GetAutoSelectAll() const override;
    bool IncludeLayer(TGlyphLayerMaster* aLayer) override;
    void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    void UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
    void RedoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

// Deletes the selected points (fSmart refits the curves around them).
class TActionOutlineDeletePoints : public TActionOutlineBaseEx {
public:
    using TActionOutlineBaseEx::TActionOutlineBaseEx;
    bool IncludeLayer(TGlyphLayerMaster* aLayer) override;
    void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    void UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
    void RedoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
    bool fSmart = false;
};

// Moves the selected points by fOffset, each coordinate rounded to an integer, applying fActions.
class TActionOutlineMovePoints : public TActionOutlineBaseEx {
public:
    using TActionOutlineBaseEx::TActionOutlineBaseEx;
    // "Move Points"; "Smooth and Align Curves" for exactly {paForceAlign}, "Smooth Curves" for exactly
    // {paSetForceG1}; "On-Curve Points" / "Off-Curve Points" for a change of curve kind that sets no
    // position. The name set with SetName is not consulted.
    std::u16string GetName() const override;
    bool IncludeLayer(TGlyphLayerMaster* aLayer) override;
    void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    void UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
    TPointActions fActions;
    TCoordinatePoint fOffset;
};

// Adds points after the selected ones (atOutlineAddPoints) or extends the selected corners
// (atOutlineExtendCorner); the touched elements are recorded whole.
class TActionOutlineAddPointsGeneric : public TActionOutlineBaseEx {
public:
    using TActionOutlineBaseEx::TActionOutlineBaseEx;
    bool IncludeLayer(TGlyphLayerMaster* aLayer) override;
    void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    void UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

// The factories of the outline action classes above, for the action type table.
std::unique_ptr<TActionBase> CreateOutlineTransformElements(TFontContainer* aFontContainer,
                                                            TActionType aActionType,
                                                            TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateOutlineTransformPoints(TFontContainer* aFontContainer,
                                                          TActionType aActionType, TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateOutlineDeleteElements(TFontContainer* aFontContainer,
                                                         TActionType aActionType, TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateOutlineDeletePoints(TFontContainer* aFontContainer,
                                                       TActionType aActionType, TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateOutlineMovePoints(TFontContainer* aFontContainer, TActionType aActionType,
                                                     TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateOutlineAddPoints(TFontContainer* aFontContainer, TActionType aActionType,
                                                    TSelectionTarget aTarget);

class TActionOutlineContourSplitSegment : public TActionBase {
public:
    using TActionBase::TActionBase;
    TCoordinatePoint fPos;
    double fMargin = 0;
};

class TActionOutlineContourMoveSegment : public TActionBase {
public:
    using TActionBase::TActionBase;
    TCoordinatePoint fPosStart;
    TCoordinatePoint fPosEnd;
    double fMargin = 0;
};

class TActionOutlineContourKnifeOperation : public TActionBase {
public:
    using TActionBase::TActionBase;
    TCoordinatePoint fPosStart;
    TCoordinatePoint fPosEnd;
    // The knife cuts along its line exactly.
    double fMargin = 0;
};

class TActionOutlineContoursOperation : public TActionBase {
public:
    using TActionBase::TActionBase;
    TMSIOperation fOperation = TMSIOperation::opUnion;
};

// The base of the actions that append elements to a layer and select them. A layer's record (after the
// left edges of TActionOutlineBaseEx) is a UInt8 flag, 0 when nothing was added, else 1 followed by the
// selection of the added elements; undo writes the added elements after it, which redo puts back.
class TActionOutlineAddElementsBase : public TActionOutlineBaseEx {
public:
    using TActionOutlineBaseEx::TActionOutlineBaseEx;
    void UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
    void RedoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

    // Appends copies of aElements (nil or empty: nothing) and selects exactly them, writing the record.
    void AddElementsToLayer(TGlyphLayerMaster* aLayer, const TOutlineElements* aElements, TStream& aStream);
    // Maps contours of vector graphics into font units with the remembered scale and origin of the
    // settings (VectorImageEPS...); the first transform after VectorImageEPSReset fixes them from the
    // drawing, so that its height becomes the default master's cap height.
    void PerformExchangeTransform(TOutlineElements& aElements);
    // The settings the exchange transform and the tracing read (the defaults when none were given).
    TAppSettings& Settings();

    TPreferredBezierCurve fPreferredOutlineFormat = TPreferredBezierCurve::pbcAsIsQuadratic;
    bool fFixContourDirection = false;
    // The editor's settings, set by the font manager; not owned.
    TAppSettings* fAppSettings = nullptr;

private:
    std::unique_ptr<TAppSettings> fOwnSettings;
};

class TActionOutlineAddElements : public TActionOutlineAddElementsBase {
public:
    TActionOutlineAddElements(TFontContainer* aFontContainer, TActionType aActionType,
                              TSelectionTarget aTarget);
    ~TActionOutlineAddElements() override;
    // Converts a copy of the elements to the preferred curve kind and, when asked, through the exchange
    // transform; the caller's elements stay as they are.
    void Prepare() override;
    void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    // Copied into every target layer; the caller keeps them alive for the run.
    const TOutlineElements* fOutlineElements = nullptr;
    // Maps the elements from the clipboard's vector space into font units first.
    bool fPerformExchangeTransform = false;

private:
    std::unique_ptr<TOutlineElements> fPrepared;
};

// Reads the files (pictures traced through the tracing dialog or its stored defaults, GLIF, EPS/AI/PS,
// PDF, SVG) and adds their contours to the active layer, or one file to each layer. A file that cannot
// be read aborts the run for the remaining layers, after a message naming it.
class TActionOutlineImportFromFiles : public TActionOutlineAddElementsBase {
public:
    using TActionOutlineAddElementsBase::TActionOutlineAddElementsBase;
    void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    // The file meant for a skipped layer is passed over, so files and layers stay paired.
    void SkipLayer() override;
    // Appends the file's contours to aElements; false when the file fails the import.
    bool ImportFile(const std::u16string& aFileName, TGlyphLayerMaster* aLayer, TOutlineElements& aElements);
    int32_t fIndex = 0;
    std::vector<std::u16string> fFiles;
    bool fOnePerLayer = false;
    bool fShowUI = true;

private:
    bool ImportVectorFile(const std::u16string& aFileName, const std::u16string& aExtension,
                          TOutlineElements& aElements);
    bool ImportRasterFile(const std::u16string& aFileName, TOutlineElements& aElements);
};

// Appends copies of the selected elements moved by fOffset.
class TActionOutlineDuplicateElements : public TActionOutlineAddElementsBase {
public:
    using TActionOutlineAddElementsBase::TActionOutlineAddElementsBase;
    bool IncludeLayer(TGlyphLayerMaster* aLayer) override;
    void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    TCoordinatePoint fOffset;
};

std::unique_ptr<TActionBase> CreateOutlineAddElements(TFontContainer* aFontContainer, TActionType aActionType,
                                                      TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateOutlineImportFromFiles(TFontContainer* aFontContainer,
                                                          TActionType aActionType, TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateOutlineDuplicateElements(TFontContainer* aFontContainer,
                                                            TActionType aActionType,
                                                            TSelectionTarget aTarget);

class TActionOutlineAddComponents : public TActionBase {
public:
    using TActionBase::TActionBase;
    // The member glyphs to add; the caller keeps the list alive for the run.
    TSelectedGlyphList* fGlyphList = nullptr;
};

// Replaces the composite member at fElementIndex (-1: none chosen) by a member of glyph fGlyphIndex.
class TActionOutlineReplaceGlyphMember : public TActionBase {
public:
    using TActionBase::TActionBase;
    int32_t fElementIndex = -1;
    int32_t fGlyphIndex = -1;
};

class TActionOutlineElementsOrder : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TOrderAction fOrderAction = TOrderAction::oaBringToFront;
};

class TActionOutlineElementsAlign : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TAlignAction fAlignAction = TAlignAction::aaAlignLeft;
};

class TActionOutlinePointsAlign : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TAlignAction fAlignAction = TAlignAction::aaAlignLeft;
};

class TActionOutlineElementsDistribute : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TDistributeAction fDistributeAction = TDistributeAction::daHorizontally;
};

class TActionOutlinePointsDistribute : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TDistributeAction fDistributeAction = TDistributeAction::daHorizontally;
};

class TActionOutlineConvertCurves : public TActionBase {
public:
    using TActionBase::TActionBase;
    // "Curves to Quadratic", "Curves to Cubic".
    std::u16string GetName() const override;
    bool GetAutoSelectAll() const override;
    TBezierCurve fConvertTo = TBezierCurve::bcQuadraticTTF;
};

} // namespace qm
