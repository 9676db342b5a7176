#pragma once
// TOutlineBase: the drawing of one glyph layer. It owns the ordered list of outline elements (paths and
// components) and the TrueType instruction bytes of exactly this drawing, counts, measures and
// classifies itself, keeps four bounding boxes up to date on demand, runs the structural operations
// (decompose, flatten, remove duplicates, add extremes) and forwards the geometric edits and the checks
// to its element list. Every glyph layer owns one through its outline data; a layer's mask owns another.
//
// Walks into the glyphs of components (the composite counts, HasOutlines, UsesGlyph, decomposition,
// flattening) go through TComponentWalk, so a cycle read from a file or a very deep chain of
// components ends the walk with a warning instead of recursing for ever.

#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "fontdata/kinds/state_flags.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "geometry/point_blocks.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TBaseGlyphLayer;
class TBaseLayer;
class TCanvas;
class TContour;
class TCoordinateList;
class TElementSelection;
class TFontMaster;
class TFontMasterReferenceList;
class TGlyphContainer;
class TOutlineContours;
class TOutlineElements;
class TPointSelection;
class TStream;
struct TBoundingRects;
struct TOutlineDrawOptions;
struct TOutlinePositionScaleTransformData;

class TOutlineBase : public TObjectEx {
    QM_CLASS(TOutlineBase, TObjectEx, .LogTagName = u"TOutlineBase")
public:
    // aParent may be null: such an outline never recomputes its bounding boxes.
    explicit TOutlineBase(TBaseGlyphLayer* aParent);
    ~TOutlineBase() override;

    // One per layer: from the per-thread block storage of the points, as its elements.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }
    TOutlineBase(const TOutlineBase&) = delete;
    TOutlineBase& operator=(const TOutlineBase&) = delete;

    // -----------------------------------------------------------------------------------------------
    // Counts
    virtual int32_t NumberOfComponentDepth();
    virtual int32_t NumberOfComponentsElements();
    virtual int32_t NumberOfCompositeContours();
    virtual int32_t NumberOfCompositePoints();
    virtual int32_t NumberOfContours();
    virtual int32_t NumberOfPoints();
    virtual int32_t SizeOfInstructions();

    // True as soon as some element yields drawn contours (components asked through their glyphs).
    virtual bool HasOutlines();

    // Sets fBoundingBoxesOutdated and raises fOnChange.
    virtual void Changed();

    // -----------------------------------------------------------------------------------------------
    // Hinting data
    virtual void RemoveHintingData();
    virtual bool HasHintingData();
    // A big-endian 32-bit byte count, then that many bytes, into the emptied instruction stream. A count
    // beyond the bytes left raises EReadError naming the count; the instructions are then left empty.
    virtual void LoadHintingDataFromStream(TStream& StreamData);
    virtual void SaveHintingDataToStream(TStream& StreamData);
    // Copies Count bytes of Source into the instruction stream at its position; 0 for Count <= 0.
    int64_t HintingDataCopyFrom(TStream& Source, int64_t Count);

    // -----------------------------------------------------------------------------------------------
    // glyf records (glyf_records.cpp; the byte layout is in glyf_records.h)

    // Replaces the outline by the record that begins at StartPos; EndPos is where the next glyph's
    // record begins. The record's box becomes the point box (kept while the glyph loads); components
    // keep their glyph index in GlyphIndexOrg until the connections are made. Only the bytes before
    // EndPos and the stream's end are read: a record that needs more ends without elements (its
    // instructions kept when they were read) and with the warning "Invalid outline data, as it exceeds
    // boundary %d, %d". Other damage is warned about too and gives an empty outline; the only error is
    // FontException for a last end point of 65535. The stream is left after the bytes decoded.
    void LoadFromGlyfStream(TStream& StreamData, int32_t aGlyphId, int32_t StartPos, int32_t EndPos);
    // Writes the record at the stream's position, without padding: nothing for an empty outline, a
    // simple or a composite record, FontException for contours and components together. The box is
    // BoundingBox made integer outwards; aHasOverlap sets the overlap flag of the first point or member;
    // aIncludeHinting writes the instructions; aInternal has no effect. A value the record cannot hold
    // (more than 32767 contours, 65535 points or 65535 instruction bytes, a distance between points or a
    // component offset beyond int16) raises FontException naming the glyph before anything is written.
    virtual void SaveToStreamTTF(TStream& StreamData, bool aHasOverlap, bool aIncludeHinting, bool aInternal);
    // The component records alone, for the composite stream of a WOFF2 transformed glyf table: no
    // header, the last record flagged WE_HAVE_INSTRUCTIONS when there are instructions, which are not
    // written here (nor is their length).
    void SaveToStreamWoffComposite(TStream& StreamData);

    // -----------------------------------------------------------------------------------------------
    // Program streams (outline_streams.cpp). Doubles are raw little-endian IEEE values; the counts of the
    // older forms and every instruction block's length are big-endian.
    //
    // Current project and undo form: the element list form, then the instruction block (uint32 BE
    // length, bytes).
    void PreciseSaveToStreamEx(TStream& aStream);
    // Clears the outline, then reads the form of generation aVersion: the current form above 8; below,
    // a kind byte (1 simple, 2 composite, anything else: nothing more) and the older simple (with cached
    // boxes from generation 7) or composite form. Raises FontException "Simple Glyph with %d number of
    // contours" or "Composite Glyph with %d number of contours" for a bad count; the outline keeps what
    // was read before.
    void PreciseLoadFromStreamEx(TStream& aStream, int32_t aVersion);
    // What PreciseLoadFromStreamEx of the current form reads back from aSource's PreciseSaveToStreamEx,
    // without the stream, for the copies of a whole font: the paths (AssignProjectRecord of their
    // contours), the components on the glyph of this outline's font at their glyph's index, the
    // instructions; the outline notifies its change once. False, with nothing changed, for a record the
    // stream would refuse (a coordinate that is not finite, a component without a glyph or with an index
    // this font has no glyph at) and for aSource itself: the caller streams those, and meets the error.
    bool AssignProjectRecord(TOutlineBase& aSource);
    // The oldest (QM13) project form of generation aVersion: a uint16 BE kind whose low byte is 1 or 2,
    // the point box, a BE count, the contours or members, the instruction block. Members are connected
    // later, by the caller.
    virtual void LoadFromProjectStream(TStream& aStream, uint32_t aVersion);
    // Clipboard form: the element list's universal form, then the instruction block. Loading scales the
    // elements by aScale unless it is 1 within 1e-4; the instructions stay as read.
    virtual void LoadFromUniversalStream(TStream& aStream, double aScale);
    virtual void SaveToUniversalStream(TStream& aStream);

    // -----------------------------------------------------------------------------------------------
    // Text
    // The outline as contours, all made cubic, ordered for SVG and written as SVG path text.
    virtual std::u16string ToPath(bool aSingleLine, const std::u16string& aFill);
    // "2 components, 3 contours, 40 nodes", or "Empty".
    std::u16string GetStatusGlyphInfoBasic();
    // All elements drawn on the canvas (outline/direct_drawing.h; glyph_layer_drawing.cpp).
    void DrawOnBitmap(TCanvas& aCanvas, const TOutlineDrawOptions& aOutlineDrawOptions,
                      const TOutlinePositionScaleTransformData& aOutlinePositionScaleTransformData);

    // -----------------------------------------------------------------------------------------------
    // Classification and tests
    virtual TGlyphType GlyphType();
    bool IsEmpty() { return GlyphType() == TGlyphType::gtEmpty; }
    bool HasContours();
    bool HasComposites();
    bool HasComponentsMarkedForDeletion();
    // A component refers, directly or through nested components, to the glyph with that index.
    virtual bool UsesGlyph(int32_t aGlyphIndex);
    virtual TInterpolationIssues Compatible(TOutlineBase& aOutline);
    virtual TInterpolationIssuesExtended CompatibleEx(TOutlineBase& aOutline);
    // The union of the states of the member glyphs and of what their layers report, at any depth.
    virtual TGlyphContainerStates HasChangingDependancy();
    // Some member glyph reports a changed dependency.
    virtual bool HasChangedDependancy();
    // Adds, without duplicates, the masters of the member glyphs that are pending deletion (or of all
    // member glyphs with aAllMembers); True when some member qualified.
    virtual bool NeedsSimplification(TList<TFontMaster*>& aMasters, bool aAllMembers);
    virtual bool ContainsScaledComponent();
    virtual void OptimizeContours(double aTolerance);
    // The element list's HasMemberChanges; when True the outline is marked changed (Changed) first.
    virtual bool HasMemberChanges();
    // Every member glyph adds the masters it has layers for (no duplicates).
    void CollectMasters(TFontMasterReferenceList& aFontMasters);
    // Within the validation limits on points, contours and members.
    bool AllowValidation();

    // -----------------------------------------------------------------------------------------------
    // Bounding boxes; every read first brings the cache up to date (never without a parent, never while
    // the glyph is loading).
    TDoubleRect BoundingBox();
    TDoubleRect BoundingBoxInk();
    TDoubleRect BoundingBoxOn();
    TDoubleRect BoundingBoxRevSlanted();
    TDoubleRect GlyphVisualBoundingBox(int32_t Index);
    TDoubleRect GetSkewedBoundingBox(int32_t TheMember, double TheAngle);
    // GetSkewedBoundingBox, and the boxes brought up to date: when they are due and TheAngle is 0, the
    // member's box is measured while they are computed, not from a decomposition of its own.
    TDoubleRect GetSkewedBoundingBoxWithBoxes(int32_t TheMember, double TheAngle);
    TDoubleRect VisualBoundingBoxSkewedMember(int32_t aMemberIndex, double aAngleX) {
        return GetSkewedBoundingBox(aMemberIndex, aAngleX);
    }
    virtual TDoubleRect VisualBoundingBoxSkewed(double aAngleX);
    bool VisualBoundingBoxRangeSkewed(TDoubleRect& aBoundingBox, int32_t aIndex, int32_t aCount,
                                      double aAngleX);
    TDoubleRect ElementVisualBoundingBox(int32_t aIndex);
    // The point box becomes exactly these values until the next change.
    void WOFF2ForceBoundingBox(int32_t axMin, int32_t ayMin, int32_t axMax, int32_t ayMax);

    // -----------------------------------------------------------------------------------------------
    // Checks (forwarded to the element list)
    virtual bool CheckContourDirection(TElementSelection& aContoursWrongDirection,
                                       TElementSelection& aContoursOverlapping);
    virtual bool CheckDuplicateKnots(TPointSelection& aSelection);
    virtual bool CheckIntersectingElements(TElementSelection& aIntersectingElements,
                                           TElementSelection& aIntersectingComponents,
                                           TCoordinateList& aContoursPoints,
                                           TCoordinateList& aComponentsPoints);
    virtual bool CheckRedundantPoints(TPointSelection& aRedundantPoints, TPointSelection& aSuspiciousPoints,
                                      bool aAllowOnCurveDiagonals, bool aAllowOffCurveDiagonals,
                                      double aMaximumRedundantOnCurvePointDistance,
                                      double aMaximumRedundantOffCurvePointDistance);
    virtual bool CheckDuplicateContours(TElementSelection& aSelection);
    virtual bool CheckDuplicateCompositeGlyphs(TElementSelection& aSelection);
    virtual bool CheckEmptyComposites(TElementSelection& aSelection);
    virtual bool CheckScaledComponents(TElementSelection* aSelection);
    virtual bool NeedsAddOnCurveExtremes(TCoordinateList& aOffCurveExtremePoints, bool aLocal);
    virtual bool NeedsRemoveContoursWithOneAndTwoPoints(TElementSelection& aOneAndTwoPointsContours);
    virtual bool IntersectsWithContour(TContour& aContour, TCoordinateList& aIntersectingPoints);

    // -----------------------------------------------------------------------------------------------
    // Other forwarders to the element list
    bool PointOnOutline(const TCoordinatePoint& aPos, double aMargin);
    bool PointsInRectangle(const TDoubleRect& aRect, TPointSelection& aSelection);
    bool PointsInContour(TContour& aContour, TPointSelection& aSelection);
    bool GlyphInContour(TContour& aContour);
    bool ElementsInContour(TContour& aContour, TElementSelection* aSelection);
    void ProcessElementsOutOfBounds();
    void InitCompositeConnections();
    void FixAllNotAreXYValues();
    bool FixDuplicateKnots();
    bool RemoveContoursWithOneAndTwoPoints();
    bool RemoveDuplicateComponents();
    bool RemoveDuplicateContours();
    bool RemoveEmptyComponents();
    bool RemoveRedundantPoints(bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                               double TheMaximumRedundantOnCurvePointDistance,
                               double TheMaximumRedundantOffCurvePointDistance);
    void MoveGlyph(TGlyphContainer* aGlyph, double aDiffX, double aDiffY);
    bool CorrectContourDirections();

    // -----------------------------------------------------------------------------------------------
    // Construction and copying
    void Clear();
    // The elements as a universal copy (components looked up by name in this font); the instructions.
    void Assign(TOutlineBase& aSource);
    // As Assign, keeping the component connections.
    void CopyFromEx(TOutlineBase& aSource);
    void AssignWithConnections(TOutlineBase& aSource) { CopyFromEx(aSource); }

    // -----------------------------------------------------------------------------------------------
    // Structure operations
    // Appends a component of aGlyph unless it is this outline's glyph or uses it.
    bool AddGlyphMember(TGlyphContainer* aGlyph);
    // The box drawing of a missing glyph.
    void AddMissingGlyphOutlines(int32_t TheWidth, int32_t TheHeight, int32_t Thickness);
    bool AddOnCurveExtremes(bool Local);
    // Appends the fully decomposed contours, transformed by aMatrix, reversed with aOppositeDirection.
    void ConvertToSimple(TOutlineContours& aOutlineContours);
    void ConvertToSimple(TOutlineContours& aOutlineContours, const TCM& aMatrix, bool aOppositeDirection);
    // Copies of the unselected elements and the decomposition of the selected ones; aSelectionOut gets
    // the indexes of the elements the decomposition produced.
    void ConvertToSimple(TOutlineElements& aElements, const TElementSelection& aSelectionIn,
                         TElementSelection& aSelectionOut);
    void Decompose(const TElementSelection& aSelectionIn, TElementSelection& aSelectionOut);
    void Decompose();
    void DecomposeComponentsMarkedForDeletion();
    void DecomposeHybrids();
    void FlattenComponents();
    void ForceSupportedComponents();
    bool RemoveDuplicateElements();

    // -----------------------------------------------------------------------------------------------
    // Transformations
    void TransMatrix(const TCM& aMatrix);
    void MoveOutline(double aDiffX, double aDiffY);
    void DoTransformScale(double aScaleX, double aScaleY, const TCoordinatePoint& aPoint);
    // Each element scaled by itself, about the point of its own visual box named by aCornerKind.
    void DoTransformScalePerContour(double aScaleX, double aScaleY, TCornerKind aCornerKind);
    void ScaleOutline(double aScale);
    // Every path's contour made thicker (positive) or thinner (negative); components stay.
    void ChangeThickness(int32_t SizeX, int32_t SizeY);

    // -----------------------------------------------------------------------------------------------
    // Probes: intersections with a long horizontal or vertical band; False leaves aPoint untouched.
    bool HasPointOnOutlineMostLeft(double aYPos, TCoordinatePoint& aPoint);
    bool HasPointOnOutlineMostRight(double aYPos, TCoordinatePoint& aPoint);
    bool HasPointOnCenterLeftStem(double aYPos, TCoordinatePoint& aPoint);
    bool HasPointOnOutlineMostTop(double aXPos, TCoordinatePoint& aPoint);
    bool HasPointOnOutlineVertTopBot(double aXPos, TCoordinatePoint& aPoint);

    // -----------------------------------------------------------------------------------------------
    // Access
    TOutlineElements& Elements() { return *fElements; }
    TMemoryStream& InstructionStream() { return fInstructionStream; }
    TBaseGlyphLayer* Parent() const { return fParent; }
    // The glyph of the owning layer; null without a parent.
    TGlyphContainer* Glyph() const;
    // The owning layer's place in the design space; null (the default master) without a parent.
    TBaseLayer* GetBaseLayer() const;

    TNotifyEvent fOnChange;
    THasOverlap fHasOverlap2 = THasOverlap::hoUnknown;
    TOutlineStates fState;

protected:
    // Recomputes the four cached boxes for the font's italic angle at this layer.
    virtual void CalcBoundingBoxes();

private:
    void ElementsChanged(TObjectEx* Sender);
    void BringBoundingBoxesUpToDate();
    // Without a parent or while the glyph loads, the boxes stay as they stand.
    bool BoundingBoxesDue();
    double BoundingBoxesAngle();
    void StoreBoundingBoxes(const TBoundingRects& aRects);
    // Replaces the elements by aNewElements, hooking its change event.
    void ReplaceElements(std::unique_ptr<TOutlineElements> aNewElements);

    // Held here: every outline has one, and most read outlines have no instructions.
    TMemoryStream fInstructionStream;
    std::unique_ptr<TOutlineElements> fElements;
    TBaseGlyphLayer* fParent = nullptr;
    TDoubleRect fBoundingBoxPoint;
    TDoubleRect fBoundingBoxInk;
    TDoubleRect fBoundingBoxOn;
    TDoubleRect fBoundingBoxRevSlanted;
    bool fBoundingBoxesOutdated = false;
};

} // namespace qm
