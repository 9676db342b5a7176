#pragma once
// TOutlineElements: the ordered, owning list of the elements (paths and components) of one glyph
// drawing at one layer. It keeps two derived lists, the contours of its paths and the members of its
// components, rebuilt on the first read after a change, and offers the operations on a drawing as a
// whole: building and copying element lists across glyphs and fonts, deleting by selection or mark,
// lookups, decomposition and flattening of components, component housekeeping, hit tests, drawing,
// the geometric and point edits with the undo records they leave (outline_element_edits.cpp,
// outline_element_edit_records.cpp) and the checks and repairs (outline_element_checks.cpp).
//
// Index errors (a selection naming an element that is not there) raise the list's
// EArgumentOutOfRangeException. A list handed to the garbage collector is destroyed on another thread:
// its destructor unhooks fOnChange first and never calls back into its parent.

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/kinds/state_flags.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "geometry/contour_point_moves.h"
#include "geometry/outline_contours_list.h"
#include "geometry/point_blocks.h"
#include "outline/composite_member.h"
#include "outline/outline_elements.h"
#include "rtl/lists.h"
#include "rtl/sets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TBaseLayer;
class TContour;
class TContourPairs;
class TCoordinateList;
class TElementSelection;
class TFontContainer;
class TFontMasterReferenceList;
class TGlyphContainer;
class TOutlineComponents;
class TPathData;
class TPointSelection;
class TStream;
class TTrueTypePoint;
struct TOutlineDrawOptions;
struct TPointSelectionItem;

// The contour-wide point operations of ProcessPathContours, by their codes.
enum class TPathContourOperation : uint8_t {
    ExtendCorners,
    PerformSingleStroke,
    PerformDoubleStroke,
    InitContourFlags
};

// The counts of a selection's valid entries by the kind of element they select.
struct TElementSelectionInfo {
    int32_t SelectedComponents = 0;
    int32_t SelectedContours = 0;

    void Init();
};

class TOutlineElements : public TObjectEx, public TObjectList<TOutlineElement> {
    QM_CLASS(TOutlineElements, TObjectEx)
public:
    // aParent is the outline the list belongs to (a TOutlineBase); temporary lists get the outline of
    // the element or list they are made for. It may be nil for a free-standing list.
    explicit TOutlineElements(TObjectEx* aParent);
    // Unhooks fOnChange, then frees the elements without notifying anyone.
    ~TOutlineElements() override;

    // One per outline: from the per-thread block storage of the points, as the elements.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    // -----------------------------------------------------------------------------------------------
    // Structure

    // Marks the derived lists outdated and raises fOnChange with the list as sender.
    void Changed();
    // Refills the derived lists in element order when a change outdated them.
    void UpdateLists();
    // The contours of the paths, in element order (references, valid until the next change).
    TOutlineContours& OutlineContours();
    // The members of the components, in element order (references, valid until the next change).
    TOutlineComponents& OutlineComponents();
    // Whether any element is a component: kept as elements come and go, so that the walks into the
    // members pass over a list of contours without looking at its elements.
    bool HasComponentElements() const { return fComponentCount > 0; }
    // The base layer of the owning outline (nil for the default master or without an owner).
    TBaseLayer* GetBaseLayer() const;
    // The glyph that owns the outline, nil when the list has no owning glyph.
    TGlyphContainer* GetGlyph() const;
    // That glyph's font, nil when there is none.
    TFontContainer* GetFont() const;

    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
    // Sets every element's fElementIndex to its position.
    void ForceValidIndexes();
    TOutlineElement* Elements(int32_t aIndex) const { return Items(aIndex); }

    // -----------------------------------------------------------------------------------------------
    // Adding and inserting (each returns the new element)

    TOutlinePath* AddPath(TBezierCurve aBezierCurve);
    // A path that takes over aContour.
    TOutlinePath* AddPath(std::unique_ptr<TContour> aContour);
    TOutlinePath* InsertPath(int32_t aIndex, TBezierCurve aBezierCurve);
    // A component with an identity member and no glyph.
    TOutlineComponent* AddComponent();
    TOutlineComponent* InsertComponent(int32_t aIndex);
    // For each contour a new path holding a full copy.
    void AddContours(const TOutlineContours& aOutlineContours);
    // Copies an element from any outline, also of another font. A component is resolved by its glyph's
    // name in this list's font; nil (nothing added) when the name is unknown or when the glyph is the
    // owning glyph or uses it. A component's member keeps its glyf component flags (AssignFlags).
    TOutlineElement* AddElement(const TOutlineElement* aElement);
    // AddElement for each element in order; nothing when aElements is this list.
    void AddElements(const TOutlineElements& aElements);
    // AddElement for each component of aSrc.
    void AddComponents(const TOutlineElements& aSrc);
    // Same font: clears, then copies every element (components keep their glyph objects; Flags are
    // not copied).
    void Assign(const TOutlineElements& aSource);
    // Assign when both lists belong to the same font; otherwise clears and AddElement each element.
    void AssignUniversal(const TOutlineElements& aSource);
    // Appends a same-font copy of aElement: a path with a full contour copy, a component whose member
    // is AssignEx'ed (same glyph object) and keeps its glyf component flags (AssignFlags). The
    // element's Flags are not copied.
    TOutlineElement* AddCopy(const TOutlineElement& aElement);
    // Replaces every element by those of aElements (taken over, in order; aElements is left empty) and
    // notifies once, instead of once per element removed and added: a reader filling a whole outline.
    // Nothing notifies when the list was and stays empty.
    void ReplaceAllElements(std::vector<std::unique_ptr<TOutlineElement>>& aElements);

    // -----------------------------------------------------------------------------------------------
    // Removing

    void ClearPaths();
    void ClearComponents();
    // Deletes every element of that kind, from the last index down.
    void ClearElements(TElementType aElementType);
    // Marks each selected index for deletion (an index outside the list raises), then deletes them.
    void DeleteElements(const TElementSelection& aSelection);
    void DeleteMarkedElements();
    // Deletes paths without points and components without glyph.
    void DeleteInvalidElements();

    // -----------------------------------------------------------------------------------------------
    // Marks and selection

    void ClearMarks();
    void MarkAllSelected();
    // Clears aSelection and adds the index of every selected element.
    void UpdateSelection(TElementSelection& aSelection);
    TElementSelectionInfo SelectionInfo(const TElementSelection& aSelection) const;

    // -----------------------------------------------------------------------------------------------
    // Lookups

    bool ElementAsPath(int32_t aElementIndex, TOutlinePath*& aElement) const;
    bool ElementAsComponent(int32_t aElementIndex, TOutlineComponent*& aElement) const;
    // False, with aElement untouched, when there is no element of that kind.
    bool FindFirstPath(TOutlinePath*& aElement);
    bool FindFirstComponent(TOutlineComponent*& aElement);
    // Index of the first (last) component whose glyph is named exactly aGlyphName, else -1.
    int32_t FindFirst(const std::u16string& aGlyphName) const;
    int32_t FindLast(const std::u16string& aGlyphName) const;
    // A name for a glyph made of these components (naming a new composite): each member glyph's code
    // point name (its own name when the code point has none) joined as ligature components; empty
    // without components or when two of them have different scripts.
    std::u16string GenerateGlyphName() const;
    // The point aPointIndex of the path at aElementIndex; False and nil otherwise.
    bool GetNode(int32_t aElementIndex, int32_t aPointIndex, TTrueTypePoint*& aNode) const;
    bool GetNode(const TPointSelectionItem& aItem, TTrueTypePoint*& aNode) const;
    // The point at a running index over all points of all paths in element order, components skipped
    // (the numbering of TrueType matched points). False beyond the last point; a negative index raises
    // EArgumentOutOfRangeException.
    bool GetNode(int32_t aPointIndex, TTrueTypePoint*& aNode) const;

    // -----------------------------------------------------------------------------------------------
    // Decomposition and flattening

    // Appends to aDest every element decomposed: paths as copies, components as their contours.
    void Decompose(TOutlineElements& aDest) const;
    // Replaces the element at aIndex by its decomposition, appended at the end of the list.
    void DecomposeElement(int32_t aIndex);
    // Replaces each selected component by one level of its glyph's elements, appended and selected.
    void DecomposeSelectedComponents(const TElementSelection& aSelection);
    // Each element's AddFlattened into aDest: nested components become one level.
    void AddFlattened(TOutlineElements& aDest, const TCM& aMatrix) const;
    // The four boxes for the italic angle aAngle (degrees), components decomposed.
    TBoundingRects CalcBoundings(double aAngle);
    // As CalcBoundings; on the way, the visual box of the aMember-th component's decomposition, unslanted,
    // is measured into aMemberBox, bit for bit as TOutlineBase::GetSkewedBoundingBox(aMember, 0) gives
    // it. False when that member could not be measured so (then aMemberBox is left as it is).
    TBoundingRects CalcBoundingsWithMember(double aAngle, int32_t aMember, TDoubleRect& aMemberBox,
                                           bool& aMemberMeasured);
    // The decomposed caches of the components; use TDecomposedElementsBracket to pair them.
    void CreateDecomposedElements();
    void FreeDecomposedElements();

    // -----------------------------------------------------------------------------------------------
    // Component housekeeping

    // After loading: resolves every member whose GlyphIndexOrg is a valid glyph id, then deletes the
    // invalid elements.
    void InitCompositeConnections();
    void ResetComposites();
    // Every glyph referenced by a component whose members are positioned automatically positions them,
    // once per update; a glyph already on the way down, or past the component depth limit, is passed over.
    void ComponentsAutoAttach();
    // Moves each member by the pending horizontal shift of its glyph's default master metrics.
    void ProcessMemberHorDiff();
    // A component references the glyph with that index, directly or through nested components.
    bool UsesGlyph(int32_t aGlyphIndex) const;
    // A referenced glyph carries gfUsedBy.
    bool ContainsMarkedComponent() const;
    // Asks every referenced glyph (no early stop) whether its members changed; when one did, the list
    // notifies. The combined answer.
    bool HasMemberChanges();
    // True as soon as one referenced glyph reports a changed dependency.
    bool HasChangedDependancy() const;
    // The union, over all components, of the referenced glyph's states and of what its layers report.
    TGlyphContainerStates HasChangingDependancy() const;
    // Every referenced glyph adds the masters of its layers to aFontMasters (no duplicates).
    void CollectMasters(TFontMasterReferenceList& aFontMasters) const;

    // -----------------------------------------------------------------------------------------------
    // Hit tests

    // The elements under aPos, innermost first.
    bool ElementsAtPos(const TCoordinatePoint& aPos, double aMargin, TElementSelection& aSelection,
                       TElementTypes aElementTypes);
    // aSelection may be nil.
    bool ElementsInContour(const TContour& aContour, TElementSelection* aSelection, bool aAll);
    bool PointsInContour(const TContour& aContour, TPointSelection& aSelection);
    bool PointsInRectangle(const TDoubleRect& aRect, TPointSelection& aSelection);
    bool PointOnOutline(const TCoordinatePoint& aPos, double aMargin) const;
    bool IntersectsWithContour(const TContour& aContour, TCoordinateList& aPoints);
    bool IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList& aPoints);

    // -----------------------------------------------------------------------------------------------
    // Drawing

    void AddToPath(TPathData& aPathDataClosed, TPathData& aPathDataOpen,
                   const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix);

    // -----------------------------------------------------------------------------------------------
    // Edits (outline_element_edits.cpp). Unless stated, an edit visits the elements in order and leaves
    // the notification to what it changes (a path that transforms its contour notifies, a member does
    // not).

    // Moves the element at CurIndex to NewIndex (the elements between shift by one), then notifies.
    void MoveEx(int32_t CurIndex, int32_t NewIndex);
    // Every component whose member references aGlyph moves by (aDiffX, aDiffY); the list notifies
    // once per moved component.
    void MoveGlyph(const TGlyphContainer* aGlyph, double aDiffX, double aDiffY);
    void TransMatrix(const TCM& aMatrix);
    // As TransMatrix, but the components keep their own scale.
    void TransMatrixEx(const TCM& aMatrix);
    // Transforms each element about the point of its own visual bounding box that aCornerKind names;
    // that point stays where it is.
    void TransMatrixSolo(const TCM& aMatrix, TCornerKind aCornerKind);
    void RoundCoordinates();
    void RoundCoordinatesEx(int32_t aDecimals);
    void SetAllBezierCurves(TBezierCurve aBezierCurve, double aTolerance);
    void OptimizeContours(double aTolerance);
    // OptimizeContour with tolerance 2 on each selected element.
    void OptimizeSelectedContours(const TElementSelection& aSelection);
    void ChangeContourDirections();
    // Every path's contour thicker by SizeX horizontally and SizeY vertically (thinner for negative
    // values); components are left alone and the list does not notify.
    void ChangeThickness(int32_t SizeX, int32_t SizeY);

    // The contour-wide point operations, run on every path in order; the list notifies afterwards when
    // it holds at least one path.
    void ProcessPathContours(TPathContourOperation aOperation);
    // Every point flagged ttpfExtendCorners becomes an extended corner (ttpfCornerStart, ttpfCornerEnd).
    void ExtendCorners();
    void PerformSingleStroke();
    void PerformDoubleStroke();
    // Resets the working flags of every point.
    void InitContourFlags();

    // The point edits' steps on every path, without notification.
    void TransformSelectedPointsPrepare(TPointActions aActions);
    void TransformSelectedPointsPerform(double aOffsetX, double aOffsetY, TPointActions aActions);
    void DeleteSelectedPointsPrepare();
    void DeleteSelectedPointsPerform(bool aSmart, double aMargin);
    // Each path stores its current direction.
    void UpdateContourDirections();

    // Moves the selected path points (items that name no path point are skipped) and the points the
    // contours move with them. With aUndoStream, the move record of their old positions is written
    // before they move.
    void DoMovePoints(const TPointSelection& aPointSelection, double aOffsetX, double aOffsetY,
                      TPointActions aActions, TStream* aUndoStream);
    // Deletes the selected path points; aSmart refits the curves around them within aMargin. With
    // aUndoStream, the deletion record is written first, and writing it removes the paths whose every
    // point goes; without one such paths stay, empty, until DeleteInvalidElements.
    void DoDeletePoints(const TPointSelection& aPointSelection, bool aSmart, double aMargin,
                        TStream* aUndoStream);
    // The first path with a segment under aPosStart bends it through aPosEnd and the list notifies;
    // False, and no notification, when no path has one.
    bool PerformSegmentMove(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd,
                            double aMargin);
    // Clears aPointSelection; the first path with a segment under aPos gets a new point there, which
    // aPointSelection then holds, and the list notifies. False when no path has such a segment.
    bool SplitContourSegmentAtPos(const TCoordinatePoint& aPos, double aMargin,
                                  TPointSelection& aPointSelection);

    // The corner starts to join next: A is the first point flagged ttpfCornerStart in element and point
    // order, and fixes the curve kind; B is the flagged point after it, in a path of that kind, nearest
    // to A (the first of equally near ones). -1 for the indexes of a point not found.
    void FindCornerStartPair(int32_t& aElement1, int32_t& aPoint1, int32_t& aElement2,
                             int32_t& aPoint2) const;
    // Joins contours at their corner starts, pair by pair, until no pair is left: B's contour, from
    // the point after B round to B, goes into A's contour right after A, and B's path is deleted. A
    // pair within one contour only loses its flags.
    void AddOverlap();
    // Turns every path into a pair: a copy grown by half the thickness in front of the source shrunk
    // by the other half (SizeX / 2 and SizeY / 2, truncated toward zero), of opposite directions.
    void MakeHollow(int32_t SizeX, int32_t SizeY);
    // Reorders, adds and removes elements so that the order matches aMainElements (another layer of the
    // same glyph): MatchComponentOrder, MatchContourOrder, then the list notifies.
    void PerformMakeCompatible(const TOutlineElements& aMainElements);
    // Components brought to the positions of the main list's components of the same glyph (new copies
    // where none is found), pairs of the same glyph swapped by their offsets, and components beyond
    // the main list's number of components deleted. Paths are not moved by the last step.
    void MatchComponentOrder(const TOutlineElements& aMainElements);
    // Per position, up to six rounds of exchanging the path there with a later one that matches the
    // main list's contour better; then the contour there takes the best match's start point and
    // direction.
    void MatchContourOrder(const TOutlineElements& aMainElements);

    // -----------------------------------------------------------------------------------------------
    // Edit records (outline_element_edit_records.cpp; layouts in outline/element_edit_records.h)

    // The element order record: each element's fElementIndex as it stands, in the list's order.
    void SaveIndexesToStream(TStream& aStream) const;
    // Reads one position per element and sorts the elements back into the order the positions give,
    // then notifies. A record shorter than the list, or one whose values are not a permutation of
    // 0 .. Count - 1, raises EReadError before anything is reordered.
    void RestoreIndexesFromStream(TStream& aStream);
    // Ascending fRevertIndex (distinct values).
    void SortByRevertIndex();
    // The point-deletion record of the points marked for deletion; paths whose every point is marked
    // are deleted once they are written. Clears the element flags first.
    void SaveDeleteUndoData(TStream& aStream);
    // The point-move record: every path point that is selected or moves with the selection.
    void SaveMoveUndoData(TStream& aStream) const;

    // -----------------------------------------------------------------------------------------------
    // Checks and repairs (outline_element_checks.cpp)

    // Closed paths of more than 2 points whose direction is wrong for their nesting depth; crossing
    // paths go to aContoursOverlapping. True when aContoursWrongDirection is not empty afterwards.
    bool CheckContourDirection(TElementSelection& aContoursWrongDirection,
                               TElementSelection& aContoursOverlapping);
    // The nesting and crossing relations of the paths, crossing pairs reported to aContoursOverlapping.
    void CalcContourPairs(TContourPairs& aContourPairs, TElementSelection& aContoursOverlapping);
    bool CheckDuplicateKnots(TPointSelection& aDuplicateKnots);
    bool CheckIntersectingElements(TElementSelection& aIntersectingElements,
                                   TElementSelection& aIntersectingComponents,
                                   TCoordinateList& aContoursPoints, TCoordinateList& aComponentsPoints);
    bool CheckRedundantPoints(TPointSelection& aRedundantPoints, TPointSelection& aSuspiciousPoints,
                              bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                              double TheMaximumRedundantOnCurvePointDistance,
                              double TheMaximumRedundantOffCurvePointDistance);
    bool CheckDuplicateElements(TElementSelection& aSelection, TElementTypes aElementTypes);
    bool CheckDuplicateContours(TElementSelection& aSelection);
    bool CheckDuplicateComponents(TElementSelection& aSelection);
    bool CheckEmptyComposites(TElementSelection& aSelection);
    // aSelection may be nil.
    bool CheckScaledComponents(TElementSelection* aSelection);
    bool ContainsScaledComponent();
    bool NeedsRemoveContoursWithOneAndTwoPoints(TElementSelection& aSelection);
    // Clears aSelection and adds every path of fewer than aCount points.
    bool SelectContoursWithFewPoints(TElementSelection& aSelection, int32_t aCount);

    bool CorrectContourDirections(int32_t aStartIndex);
    bool FixDuplicateKnots();
    bool RemoveRedundantPoints(bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                               double TheMaximumRedundantOnCurvePointDistance,
                               double TheMaximumRedundantOffCurvePointDistance);
    bool RemoveDuplicateContours();
    bool RemoveDuplicateComponents();
    bool RemoveEmptyComponents();
    bool RemoveContoursWithOneAndTwoPoints();
    bool DeleteSinglePointContours();
    bool DeleteOpenContours();
    bool DeleteContoursWithFewPoints(int32_t aCount);
    void ProcessElementsOutOfBounds();
    bool ForceSupportedComponents();
    void ForceFirstOnCurve();
    bool InsertOnCurveExtremePoints(bool aPerform, TCoordinateList* aIntersectingPoints, bool aLocal,
                                    bool aRound, const TDoubleRect& aBoundingBox);
    void FixAllNotAreXYValues();

    TInterpolationIssues Compatible(TOutlineElements& aElements);
    TInterpolationIssuesExtended CompatibleEx(TOutlineElements& aElements);

    // -----------------------------------------------------------------------------------------------
    // Streams (outline_element_streams.cpp), little-endian unless said otherwise
    //
    // Element form: a type byte (0 path, 1 component), then a path's contour in its project form or a
    // component's 77-byte member form (glyph index, matrix, OppositeDirection). List form: an Integer
    // count, then the elements in order. The universal forms name a component's glyph by its name.
    // A type byte other than 0 and 1 raises Exception "Unexpected element type"; a count the bytes left
    // cannot hold raises EReadError naming the count before anything is read for it.

    // The element at aIndex (the list's index error for a bad one).
    void SaveElementToStream(TStream& aStream, int32_t aIndex) const;
    // Inserts the element read at aIndex; a component takes the glyph at its index of the font's glyph
    // list (an index beyond it raises the list's index error, the component stays without glyph).
    void LoadElementFromStream(TStream& aStream, int32_t aIndex);
    void SaveToStreamEx(TStream& aStream) const;
    // Clears the list first; a negative count reads as none.
    void LoadFromStreamEx(TStream& aStream);
    void SaveElementToStreamUniversal(TStream& aStream, int32_t aIndex) const;
    // Appends what it reads. A component is always read whole; it is appended only when the font has a
    // glyph of its name that is neither the owning glyph nor uses it.
    void LoadElementFromStreamUniversal(TStream& aStream);
    void SaveToStreamUniversal(TStream& aStream) const;
    // Clears the list first.
    void LoadFromStreamUniversal(TStream& aStream);

    // -----------------------------------------------------------------------------------------------
    // Fields

    // Raised by Changed with the list as sender; the owning outline hooks it.
    TNotifyEvent fOnChange;
    // The owner: the outline the list belongs to.
    TObjectEx* fParent = nullptr;

protected:
    void Notify(TOutlineElement* const& item, TCollectionNotification action) override;

private:
    bool fListsValid = false;
    // The component elements in the list.
    int32_t fComponentCount = 0;
    // Set while the destructor frees the elements: nothing may notify then.
    bool fDestroying = false;
    // Set while ReplaceAllElements swaps the elements: it notifies once at the end.
    bool fReplacingAll = false;
    // The derived lists live here, not on the heap: every outline has them.
    TOutlineContours fOutlineContours;
    TOutlineComponents fOutlineComponents;
};

// Opens the decomposed caches of a list's components and closes them when it goes out of scope, also
// when an exception leaves the bracket. Caches already open when the bracket begins belong to an outer
// bracket and are left open, so brackets nest. No element may leave the list while the bracket is open.
class TDecomposedElementsBracket {
public:
    // A failure while opening closes the caches opened so far before it propagates.
    explicit TDecomposedElementsBracket(TOutlineElements& aElements);
    ~TDecomposedElementsBracket();
    TDecomposedElementsBracket(const TDecomposedElementsBracket&) = delete;
    TDecomposedElementsBracket& operator=(const TDecomposedElementsBracket&) = delete;

private:
    void CloseOpened() noexcept;

    std::vector<TOutlineComponent*> fOpened;
};

} // namespace qm
