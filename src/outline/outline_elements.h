#pragma once
// The elements of a glyph outline. An outline is a list of elements (TOutlineElements); an element is
// either a path, which owns one contour, or a component, which owns one composite member and so refers
// to another glyph. Everything the outline does to its drawing is dispatched through TOutlineElement's
// virtual operations, which TOutlinePath and TOutlineComponent implement for their kind.
//
// A component never copies the referenced glyph's contours into itself: it decomposes them on demand,
// into a caller's list or into a short-lived cache (fDecomposed) that the hit and intersection tests
// read. The cache exists between CreateDecomposed and FreeDecomposed; TDecomposedCacheGuard pairs the
// two calls. A test that finds no cache decomposes into a temporary list of its own instead, except
// PointInElement, whose answer points into the cache: without one it finds nothing.
//
// Every descent into a referenced glyph goes through TComponentWalk: a member whose glyph is already on
// the walk's path, or lies deeper than the walk allows, is skipped (with a warning) instead of recursing
// without end.

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "geometry/point_blocks.h"
#include "rtl/sets.h"

#include <cstdint>
#include <memory>

namespace qm {

class TBaseGlyphLayer;
class TBaseLayer;
class TCompositeMember;
class TContour;
class TCoordinateList;
class TOutlineComponent;
class TOutlineContours;
class TOutlineElements;
class TOutlinePath;
class TPathData;
class TStream;
class TStringList;
struct TOutlineDrawOptions;

// Ordinals are stored: values are only ever appended.
enum class TElementType : uint8_t { etPath, etComponent };
// As a filter of list operations: [etPath] = 1, [etComponent] = 2, both = 3.
using TElementTypes = TSet<TElementType, 8>;

enum class TElementFlag : uint8_t { efSelected, efMarkedForDeletion };
using TElementFlags = TSet<TElementFlag, 8>;

class TOutlineElement : public TObjectEx {
    QM_CLASS(TOutlineElement, TObjectEx)
public:
    // aParent: the list that holds the element (may be nil while the element is being built).
    explicit TOutlineElement(TOutlineElements* aParent);
    TOutlineElement(const TOutlineElement&) = delete;
    TOutlineElement& operator=(const TOutlineElement&) = delete;
    ~TOutlineElement() override;

    // Paths and components are made by the thousand when a font is read: they take the per-thread
    // block storage of the points (geometry/point_blocks.h) rather than one heap request each.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    TOutlineElements* fParent = nullptr;
    TElementFlags Flags;
    // The element's position, valid after the list's ForceValidIndexes.
    int32_t fElementIndex = 0;
    // The position the element returns to when an element order is undone.
    int32_t fRevertIndex = 0;

    // The element as that class, or nil when it is the other kind.
    TOutlinePath* AsPath();
    const TOutlinePath* AsPath() const;
    TOutlineComponent* AsComponent();
    const TOutlineComponent* AsComponent() const;

    bool Selected() const { return Flags.Contains(TElementFlag::efSelected); }
    void MarkSelected() { Flags.Include(TElementFlag::efSelected); }
    void MarkForDeletion() { Flags.Include(TElementFlag::efMarkedForDeletion); }
    void ClearFlags() { Flags = {}; }

    // TransMatrix with a translation by (aX, aY).
    void MoveElement(double aX, double aY);
    // Forwards to the parent list's Changed; nothing without a parent.
    void Changed();
    // The design-space location of the outline that owns the parent list; nil when the element is not
    // in an outline's list (nil stands for the default master).
    TBaseLayer* GetBaseLayer() const;

    // The virtual operations. On the base class every one but CreateDecomposed and FreeDecomposed
    // raises the abstract-method error. "Notifies" means the operation ends with Changed.
    virtual TElementType ElementType() const;
    virtual void CreateDecomposed();
    virtual void FreeDecomposed();
    virtual void LoadFromStream(TStream& aStream);
    virtual void SaveToStream(TStream& aStream) const;
    virtual void SaveToStreamUniversal(TStream& aStream) const;
    // Appends the element's GLIF outline lines.
    virtual void ExportToUFO(TStringList& aOutput) const;
    virtual void CopyDecomposed(TOutlineElements& aDest) const;
    virtual void CopyDecomposed(TOutlineContours& aDest) const;
    virtual void AddFlattened(TOutlineElements& aDest, const TCM& aMatrix) const;
    virtual void TransMatrix(const TCM& aMatrix);
    virtual void TransMatrixEx(const TCM& aMatrix);
    virtual void SetBezierCurve(TBezierCurve aBezierCurve, double aTolerance);
    virtual void OptimizeContour(double aTolerance);
    virtual void ChangeContourDirection();
    virtual void RoundCoordinates();
    virtual void RoundCoordinatesEx(int32_t aDecimals);
    virtual void ToggleOpenContour();
    // Adds the element as drawing commands, every point mapped by aMatrix: closed contours (and open
    // ones under ocmClose) to aPathDataClosed, each followed by ClosePath; open ones to aPathDataOpen.
    virtual void AddToPath(TPathData& aPathDataClosed, TPathData& aPathDataOpen,
                           const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const;
    virtual bool ElementInContour(const TContour& aContour) const;
    virtual TContour* PointInElement(const TCoordinatePoint& aPoint, double aMargin) const;
    virtual bool IntersectsWithContour(const TContour& aContour, TCoordinateList& aIntersectingPoints) const;
    virtual bool IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList& aPoints) const;
    virtual bool CompatibleBasic(const TOutlineElement& aElement) const;
    virtual bool IsEmpty() const;
    virtual bool IsInvalid() const;
    virtual TDoubleRect VisualBoundingBox() const;
    virtual bool IsEqual(const TOutlineElement& aElement) const;
    virtual bool OutOfBounds() const;
};

class TOutlinePath : public TOutlineElement {
    QM_CLASS(TOutlinePath, TOutlineElement)
public:
    // Wraps and takes over aContour (nil gives an empty closed quadratic contour).
    TOutlinePath(TOutlineElements* aParent, std::unique_ptr<TContour> aContour);
    // A new empty contour of that curve kind.
    TOutlinePath(TOutlineElements* aParent, TBezierCurve aBezierCurve);
    ~TOutlinePath() override;

    std::unique_ptr<TContour> fContour;

    TContour& Contour() const { return *fContour; }

    TElementType ElementType() const override { return TElementType::etPath; }
    void LoadFromStream(TStream& aStream) override;
    void SaveToStream(TStream& aStream) const override;
    void SaveToStreamUniversal(TStream& aStream) const override;
    void ExportToUFO(TStringList& aOutput) const override;
    void CopyDecomposed(TOutlineElements& aDest) const override;
    void CopyDecomposed(TOutlineContours& aDest) const override;
    void AddFlattened(TOutlineElements& aDest, const TCM& aMatrix) const override;
    void TransMatrix(const TCM& aMatrix) override;
    void TransMatrixEx(const TCM& aMatrix) override;
    void SetBezierCurve(TBezierCurve aBezierCurve, double aTolerance) override;
    void OptimizeContour(double aTolerance) override;
    void ChangeContourDirection() override;
    void RoundCoordinates() override;
    void RoundCoordinatesEx(int32_t aDecimals) override;
    void ToggleOpenContour() override;
    void AddToPath(TPathData& aPathDataClosed, TPathData& aPathDataOpen,
                   const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const override;
    bool ElementInContour(const TContour& aContour) const override;
    TContour* PointInElement(const TCoordinatePoint& aPoint, double aMargin) const override;
    bool IntersectsWithContour(const TContour& aContour, TCoordinateList& aIntersectingPoints) const override;
    bool IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList& aPoints) const override;
    bool CompatibleBasic(const TOutlineElement& aElement) const override;
    bool IsEmpty() const override;
    bool IsInvalid() const override;
    TDoubleRect VisualBoundingBox() const override;
    bool IsEqual(const TOutlineElement& aElement) const override;
    bool OutOfBounds() const override;
};

class TOutlineComponent : public TOutlineElement {
    QM_CLASS(TOutlineComponent, TOutlineElement)
public:
    // Makes a new member.
    explicit TOutlineComponent(TOutlineElements* aParent);
    // Hands a cache left open to the garbage collector.
    ~TOutlineComponent() override;

    std::unique_ptr<TCompositeMember> fCompositeMember;
    // The decomposed cache: nil outside a CreateDecomposed/FreeDecomposed bracket.
    std::unique_ptr<TOutlineElements> fDecomposed;

    TCompositeMember& CompositeMember() const { return *fCompositeMember; }

    TElementType ElementType() const override { return TElementType::etComponent; }
    // Builds the cache: the referenced glyph at the element's location, decomposed and transformed by
    // the member's matrix (not reversed by OppositeDirection). A cache already open is replaced.
    void CreateDecomposed() override;
    void FreeDecomposed() override;
    // The element member form; the glyph is then resolved from the owning font's glyph list (an index
    // outside the list raises the list's index error and leaves the component without glyph).
    void LoadFromStream(TStream& aStream) override;
    void SaveToStream(TStream& aStream) const override;
    void SaveToStreamUniversal(TStream& aStream) const override;
    void ExportToUFO(TStringList& aOutput) const override;
    void CopyDecomposed(TOutlineElements& aDest) const override;
    void CopyDecomposed(TOutlineContours& aDest) const override;
    // Flattens nested components into aDest: paths arrive transformed by aMatrix x member matrix, and
    // the member's OppositeDirection is combined down the chain (paths that arrive through a reversed
    // member are reversed; new members carry the combined flag).
    void AddFlattened(TOutlineElements& aDest, const TCM& aMatrix) const override;
    void TransMatrix(const TCM& aMatrix) override;
    void TransMatrixEx(const TCM& aMatrix) override;
    void SetBezierCurve(TBezierCurve aBezierCurve, double aTolerance) override;
    void OptimizeContour(double aTolerance) override;
    void ChangeContourDirection() override;
    void RoundCoordinates() override;
    void RoundCoordinatesEx(int32_t aDecimals) override;
    void ToggleOpenContour() override;
    void AddToPath(TPathData& aPathDataClosed, TPathData& aPathDataOpen,
                   const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const override;
    bool ElementInContour(const TContour& aContour) const override;
    TContour* PointInElement(const TCoordinatePoint& aPoint, double aMargin) const override;
    bool IntersectsWithContour(const TContour& aContour, TCoordinateList& aIntersectingPoints) const override;
    bool IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList& aPoints) const override;
    bool CompatibleBasic(const TOutlineElement& aElement) const override;
    bool IsEmpty() const override;
    bool IsInvalid() const override;
    TDoubleRect VisualBoundingBox() const override;
    bool IsEqual(const TOutlineElement& aElement) const override;
    bool OutOfBounds() const override;

private:
    // The referenced glyph decomposed at the element's location and transformed by the member matrix,
    // into a new list whose parent is the outline owning this element's list; nil when the member has
    // no glyph or the walk refuses it.
    std::unique_ptr<TOutlineElements> BuildDecomposedList() const;
    // The open cache, else a decomposition made into aTemporary for one test.
    TOutlineElements* DecomposedOrTemporary(std::unique_ptr<TOutlineElements>& aTemporary) const;
};

// Opens the decomposed cache of one element for the guard's lifetime and closes it again, also when an
// exception leaves the scope. A cache that was already open is left to the bracket that opened it.
class TDecomposedCacheGuard {
public:
    explicit TDecomposedCacheGuard(TOutlineElement& aElement);
    ~TDecomposedCacheGuard();
    TDecomposedCacheGuard(const TDecomposedCacheGuard&) = delete;
    TDecomposedCacheGuard& operator=(const TDecomposedCacheGuard&) = delete;

private:
    TOutlineElement& fElement;
    bool fOpened = false;
};

// Where and how big an outline is drawn on a canvas.
struct TOutlinePositionScaleTransformData {
    TBaseGlyphLayer* Layer = nullptr; // the glyph layer being drawn (reference)
    TPointF Origin;                   // where the outline's origin lands on the canvas
    double Scale = 1;                 // device units per font unit

    // (x, y) -> (Scale * x + Origin.X, -Scale * y + Origin.Y): the y axis points down on the canvas.
    TCM Matrix() const;
};

// The point mapped by the matrix, in single precision.
TPointF TransformPointToPointF(const TCoordinatePoint& aPoint, const TCM& aMatrix);

} // namespace qm
