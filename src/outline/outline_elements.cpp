/*
 * Implements the two kinds of outline element: a path, which owns one contour, and a component,
 * which refers to another glyph through a composite member. An edit changes the contour or the
 * member and in most cases ends in Changed, which passes the notice up to the parent list. A
 * component has no contours of its own. To draw, hit-test or intersect, it decomposes the
 * referenced glyph into a temporary list, or reads the list cached between CreateDecomposed and
 * FreeDecomposed. TDecomposedCacheGuard opens and closes that cache around a block of work.
 */
#include "outline/outline_elements.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/garbage_collector.h"
#include "geometry/contour_conversion.h"
#include "geometry/contour_editing.h"
#include "geometry/contour_hits.h"
#include "geometry/contour_matching.h"
#include "geometry/contour_measures.h"
#include "geometry/contour_optimiser.h"
#include "geometry/coordinate_list.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/component_walk.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "platform/path_data.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"

#include <cmath>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// TOutlineElement

TOutlineElement::TOutlineElement(TOutlineElements* aParent) : fParent(aParent) {}

TOutlineElement::~TOutlineElement() = default;

// Returns null for an element of another kind, so callers can test and cast in one step. The
// static_cast is correct only while ElementType reports etPath for path objects alone.
TOutlinePath* TOutlineElement::AsPath() {
    return ElementType() == TElementType::etPath ? static_cast<TOutlinePath*>(this) : nullptr;
}

const TOutlinePath* TOutlineElement::AsPath() const {
    return ElementType() == TElementType::etPath ? static_cast<const TOutlinePath*>(this) : nullptr;
}

// The counterpart of AsPath for components, also null on a mismatch. CompatibleBasic and IsEqual
// rely on that null to answer false for elements of different kinds.
TOutlineComponent* TOutlineElement::AsComponent() {
    return ElementType() == TElementType::etComponent ? static_cast<TOutlineComponent*>(this) : nullptr;
}

const TOutlineComponent* TOutlineElement::AsComponent() const {
    return ElementType() == TElementType::etComponent ? static_cast<const TOutlineComponent*>(this) : nullptr;
}

// An element without a parent list has nobody to notify, so edits on it are still allowed and the
// call does nothing.
void TOutlineElement::Changed() {
    if (fParent != nullptr) {
        fParent->Changed();
    }
}

// Null without a parent. Components pass this layer on when they fetch the drawing of the glyph
// they refer to, so the parent decides which layer is decomposed.
TBaseLayer* TOutlineElement::GetBaseLayer() const {
    return fParent != nullptr ? fParent->GetBaseLayer() : nullptr;
}

// Goes through the virtual TransMatrix, so a path moves its points and a component moves its
// member. The override also sends the change notice, which is why none is sent here.
void TOutlineElement::MoveElement(double aX, double aY) {
    TCM matrix;
    InitTranslationMatrix(matrix, aX, aY);
    TransMatrix(matrix);
}

// The base versions from here on raise. Those with a result have no return statement, so they
// depend on AbstractError not returning.
TElementType TOutlineElement::ElementType() const {
    AbstractError();
}
// Does nothing instead of raising: an element without a cache can be put through the same open and
// close calls as a component.
void TOutlineElement::CreateDecomposed() {}
void TOutlineElement::FreeDecomposed() {}
void TOutlineElement::LoadFromStream(TStream&) {
    AbstractError();
}
void TOutlineElement::SaveToStream(TStream&) const {
    AbstractError();
}
void TOutlineElement::SaveToStreamUniversal(TStream&) const {
    AbstractError();
}
void TOutlineElement::ExportToUFO(TStringList&) const {
    AbstractError();
}
void TOutlineElement::CopyDecomposed(TOutlineElements&) const {
    AbstractError();
}
void TOutlineElement::CopyDecomposed(TOutlineContours&) const {
    AbstractError();
}
void TOutlineElement::AddFlattened(TOutlineElements&, const TCM&) const {
    AbstractError();
}
void TOutlineElement::TransMatrix(const TCM&) {
    AbstractError();
}
void TOutlineElement::TransMatrixEx(const TCM&) {
    AbstractError();
}
void TOutlineElement::SetBezierCurve(TBezierCurve, double) {
    AbstractError();
}
void TOutlineElement::OptimizeContour(double) {
    AbstractError();
}
void TOutlineElement::ChangeContourDirection() {
    AbstractError();
}
void TOutlineElement::RoundCoordinates() {
    AbstractError();
}
void TOutlineElement::RoundCoordinatesEx(int32_t) {
    AbstractError();
}
void TOutlineElement::ToggleOpenContour() {
    AbstractError();
}
void TOutlineElement::AddToPath(TPathData&, TPathData&, const TOutlineDrawOptions&, const TCM&) const {
    AbstractError();
}
bool TOutlineElement::ElementInContour(const TContour&) const {
    AbstractError();
}
TContour* TOutlineElement::PointInElement(const TCoordinatePoint&, double) const {
    AbstractError();
}
bool TOutlineElement::IntersectsWithContour(const TContour&, TCoordinateList&) const {
    AbstractError();
}
bool TOutlineElement::IntersectsWithElement(const TOutlineElement&, TCoordinateList&) const {
    AbstractError();
}
bool TOutlineElement::CompatibleBasic(const TOutlineElement&) const {
    AbstractError();
}
bool TOutlineElement::IsEmpty() const {
    AbstractError();
}
bool TOutlineElement::IsInvalid() const {
    AbstractError();
}
TDoubleRect TOutlineElement::VisualBoundingBox() const {
    AbstractError();
}
bool TOutlineElement::IsEqual(const TOutlineElement&) const {
    AbstractError();
}
bool TOutlineElement::OutOfBounds() const {
    AbstractError();
}

// ---------------------------------------------------------------------------------------------------
// TOutlinePath

namespace {

// The project form of contours that element streams carry.
constexpr uint32_t kElementContourStreamVersion = 10;

// The sink a contour goes to, and whether it is closed there.
TPathData& PathTargetOfContour(const TContour& aContour, TPathData& aPathDataClosed, TPathData& aPathDataOpen,
                               const TOutlineDrawOptions& aOptions, bool& aClose) {
    // An open contour is closed too when the options ask for it, and then goes to the closed sink.
    // The caller needs aClose later, because ClosePath may only follow the contour's last command.
    aClose = aContour.Closed() || aOptions.OpenContourMode == TOpenContourMode::ocmClose;
    return aClose ? aPathDataClosed : aPathDataOpen;
}

// A quadratic contour in reverse point order: the implied on-curve point between two off-curve points
// is their midpoint.
void AddQuadraticContourCommands(const TContour& aContour, TPathData& aPath, const TCM& aMatrix) {
    // Must not be called with an empty contour, as point n - 1 is read at once. AddToPath returns
    // early for that case.
    const int32_t n = aContour.Count();
    auto point = [&](int32_t index) -> const TTrueTypePoint& { return *aContour.Items(index); };
    auto mapped = [&](const TCoordinatePoint& p) { return TransformPointToPointF(p, aMatrix); };
    int32_t i;
    TCoordinatePoint start;
    // The start has to be an on-curve position. With points 0 on, 1 off, 2 on, the walk starts at
    // 2, draws one curve through 1 to 0 and ends with i at -1; the edge from 0 back to 2 is left
    // to ClosePath.
    if (point(n - 1).OnCurve) {
        start = point(n - 1).Coordinate;
        i = n - 2;
    } else if (point(0).OnCurve) {
        // Point 0 is the last one the walk reaches, so starting there makes the commands end where
        // they began. The walk still takes in point n - 1, which is off the curve.
        start = point(0).Coordinate;
        i = n - 1;
    } else {
        // Neither end is on the curve, so the start is the implied point between them. With four
        // off-curve points, the four curves use 3, 2, 1 and 0 as control points, and the last one
        // ends at the midpoint of 0 and 3, the start again.
        start = MidPoint(point(0).Coordinate, point(n - 1).Coordinate);
        i = n - 1;
    }
    aPath.MoveTo(mapped(start));
    while (i >= 0) {
        const TTrueTypePoint& r = point(i);
        --i;
        if (r.OnCurve) {
            aPath.LineTo(mapped(r.Coordinate));
            continue;
        }
        // After point 0 the neighbour wraps round to point n - 1, which gives the last curve its
        // end point.
        const TTrueTypePoint& q = point(i >= 0 ? i : n - 1);
        if (q.OnCurve) {
            // An on-curve neighbour is used up as the end of this curve, so it is stepped over. An
            // off-curve neighbour is not: it has only lent its half of the midpoint and is the
            // control point of the next curve.
            --i;
            aPath.QuadCurveTo(mapped(r.Coordinate), mapped(q.Coordinate));
        } else {
            aPath.QuadCurveTo(mapped(r.Coordinate), mapped(MidPoint(r.Coordinate, q.Coordinate)));
        }
    }
}

// A cubic contour in stored order. The walk ends once the index passes the last point: a curve step
// jumps three points at a time, so it may pass n without ever equalling it.
void AddCubicContourCommands(const TContour& aContour, TPathData& aPath, const TCM& aMatrix) {
    // Needs at least two points, since point 1 is read when point 0 is off the curve. AddToPath
    // handles a single point itself.
    const int32_t n = aContour.Count();
    auto mapped = [&](int32_t index) {
        // The modulo lets a curve that begins near the end of the contour take its remaining
        // points from the beginning.
        return TransformPointToPointF(aContour.Items(index % n)->Coordinate, aMatrix);
    };
    int32_t i;
    // A curve takes two control points and an end point, so the walk must start just after an
    // on-curve point. That point is looked for at 0, then at 1; otherwise points 0 and 1 are taken
    // as the two control points that follow the last point.
    if (aContour.Items(0)->OnCurve) {
        aPath.MoveTo(mapped(0));
        i = 1;
    } else if (aContour.Items(1)->OnCurve) {
        aPath.MoveTo(mapped(1));
        i = 2;
    } else {
        // With off, off, on, the move goes to point 2 and one curve over 0, 1 and 2 returns to it.
        aPath.MoveTo(mapped(n - 1));
        i = 0;
    }
    while (i < n) {
        const int32_t index = i;
        ++i;
        if (aContour.Items(index % n)->OnCurve) {
            aPath.LineTo(mapped(index));
        } else {
            // Here i is already index + 1. With six points and the start at 1, the curve at index
            // 5 takes points 5, 0 and 1, and i becomes 8, past n, which ends the loop.
            aPath.CurveTo(mapped(index), mapped(i), mapped(i + 1));
            i += 2;
        }
    }
}

// GLIF point types.
constexpr std::u16string_view kGlifTypeMove = u" type=\"move\"";
constexpr std::u16string_view kGlifTypeLine = u" type=\"line\"";
constexpr std::u16string_view kGlifTypeCurve = u" type=\"curve\"";
constexpr std::u16string_view kGlifTypeQCurve = u" type=\"qcurve\"";

} // namespace

// A null contour is replaced by an empty quadratic one. The other methods dereference fContour
// without a test, so it must never be null.
TOutlinePath::TOutlinePath(TOutlineElements* aParent, std::unique_ptr<TContour> aContour)
    : TOutlineElement(aParent),
      fContour(aContour ? std::move(aContour) : std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF)) {}

TOutlinePath::TOutlinePath(TOutlineElements* aParent, TBezierCurve aBezierCurve)
    : TOutlineElement(aParent), fContour(std::make_unique<TContour>(aBezierCurve)) {}

TOutlinePath::~TOutlinePath() = default;

void TOutlinePath::LoadFromStream(TStream& aStream) {
    // Only the type byte precedes a contour in an element stream, and no version is read for it.
    // The constant must therefore stay in step with the form that SaveToProjectStream writes.
    fContour->LoadFromProjectStream(aStream, kElementContourStreamVersion);
    Changed();
}

void TOutlinePath::SaveToStream(TStream& aStream) const {
    fContour->SaveToProjectStream(aStream);
}

void TOutlinePath::SaveToStreamUniversal(TStream& aStream) const {
    // The type byte for a path, the same value as TStoredElementType::Path. In the project form
    // the list writes this byte; here the element does, so the two forms of a path have the same
    // bytes.
    const uint8_t kind = 0;
    aStream.WriteBuffer(&kind, 1);
    SaveToStream(aStream);
}

// Writes one contour element with integer coordinates. Closed contours are written whole; open
// ones are trimmed first, and the loss is reported as a warning.
void TOutlinePath::ExportToUFO(TStringList& aOutput) const {
    const TContour& contour = *fContour;
    const std::u16string_view curveWord =
        contour.BezierCurve() == TBezierCurve::bcCubicCFF ? kGlifTypeCurve : kGlifTypeQCurve;
    aOutput.Add(u"    <contour>");
    int32_t first = 0;
    int32_t last = contour.Count() - 1;
    if (!contour.Closed()) {
        // GLIF marks an open contour by a "move" on its first point; without one it reads the contour
        // as closed, and off-curve points after the last on-curve one are refused. Off-curve points at
        // either end of an open contour belong to no segment, so the contour is written from its first
        // to its last on-curve point.
        while (first <= last && !contour.Items(first)->OnCurve) {
            ++first;
        }
        while (last >= first && !contour.Items(last)->OnCurve) {
            --last;
        }
        // For off, on, off, on, off, first is 1 and last is 3, so 5 - 3 = 2 points are dropped. If
        // all five are off the curve, first is 5 and last is 4, all five count as dropped and the
        // contour element stays empty.
        const int32_t dropped = contour.Count() - (last - first + 1);
        if (dropped > 0) {
            TWarningCollector::AddFmt(u"GLIF outline: an open contour is written from its first to its last "
                                      u"on-curve point; %d off-curve points at its ends are left out",
                                      {dropped});
        }
    }
    for (int32_t i = first; i <= last; ++i) {
        const TTrueTypePoint& point = *contour.Items(i);
        std::u16string_view type;
        // Tested first, because the opening point of an open contour is a move whatever lies
        // before it. The trimming above has made sure that it is an on-curve point.
        if (i == first && !contour.Closed()) {
            type = kGlifTypeMove;
        } else if (!point.OnCurve) {
            // An off-curve point has no type attribute, so the empty text makes the placeholder
            // vanish from the output.
            type = {};
        } else if (contour.PointBefore(i)->OnCurve) {
            // The type of an on-curve point describes the segment that ends there: a line if the
            // point before it is on the curve, otherwise a curve of the contour's own kind.
            type = kGlifTypeLine;
        } else {
            type = curveWord;
        }
        const TPoint rounded = point.Coordinate.AsPoint();
        aOutput.Add(Format(u"      <point x=\"%d\" y=\"%d\"%s/>", {rounded.X, rounded.Y, type}));
    }
    aOutput.Add(u"    </contour>");
}

void TOutlinePath::CopyDecomposed(TOutlineElements& aDest) const {
    TOutlinePath* copy = aDest.AddPath(fContour->BezierCurve());
    copy->fContour->Assign(*fContour);
    copy->Changed();
}

void TOutlinePath::CopyDecomposed(TOutlineContours& aDest) const {
    aDest.AddDuplicateFrom(*fContour);
}

// The path is copied before it is transformed, so the source stays as it was. TransMatrix sends
// the notice for the copy.
void TOutlinePath::AddFlattened(TOutlineElements& aDest, const TCM& aMatrix) const {
    TOutlinePath* copy = aDest.AddPath(fContour->BezierCurve());
    copy->fContour->Assign(*fContour);
    copy->TransMatrix(aMatrix);
}

void TOutlinePath::TransMatrix(const TCM& aMatrix) {
    fContour->TransMatrixComplete(aMatrix);
    Changed();
}

void TOutlinePath::TransMatrixEx(const TCM& aMatrix) {
    TransMatrix(aMatrix);
}

void TOutlinePath::SetBezierCurve(TBezierCurve aBezierCurve, double aTolerance) {
    // The qm:: prefix is required: inside the class the plain name finds the member function,
    // which hides the free one. The same holds for the other qualified calls in this class.
    qm::SetBezierCurve(*fContour, aBezierCurve, aTolerance);
    Changed();
}

void TOutlinePath::OptimizeContour(double aTolerance) {
    qm::OptimizeContour(*fContour, aTolerance, true);
    Changed();
}

void TOutlinePath::ChangeContourDirection() {
    ChangeDirection(*fContour);
    Changed();
}

void TOutlinePath::RoundCoordinates() {
    fContour->RoundCoordinates();
    Changed();
}

void TOutlinePath::RoundCoordinatesEx(int32_t aDecimals) {
    fContour->RoundCoordinatesEx(aDecimals);
}

void TOutlinePath::ToggleOpenContour() {
    qm::ToggleOpenContour(*fContour);
}

void TOutlinePath::AddToPath(TPathData& aPathDataClosed, TPathData& aPathDataOpen,
                             const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const {
    const TContour& contour = *fContour;
    if (contour.Count() == 0) {
        return;
    }
    bool close = false;
    TPathData& path =
        PathTargetOfContour(contour, aPathDataClosed, aPathDataOpen, aOutlineDrawOptions, close);
    if (contour.Count() == 1) {
        // One point gives a line of zero length. Handling it here also keeps it away from
        // AddCubicContourCommands, which may read a second point.
        const TPointF point = TransformPointToPointF(contour.Items(0)->Coordinate, aMatrix);
        path.MoveTo(point);
        path.LineTo(point);
    } else if (contour.BezierCurve() == TBezierCurve::bcCubicCFF) {
        AddCubicContourCommands(contour, path, aMatrix);
    } else {
        AddQuadraticContourCommands(contour, path, aMatrix);
    }
    if (close) {
        path.ClosePath();
    }
}

bool TOutlinePath::ElementInContour(const TContour& aContour) const {
    return InContour(*fContour, aContour);
}

TContour* TOutlinePath::PointInElement(const TCoordinatePoint& aPoint, double aMargin) const {
    // The pointer refers to this path's own contour, not to a copy, so it is valid only as long as
    // the path keeps that contour.
    return PointInContour(*fContour, aPoint, aMargin) ? fContour.get() : nullptr;
}

bool TOutlinePath::IntersectsWithContour(const TContour& aContour,
                                         TCoordinateList& aIntersectingPoints) const {
    return OverlapsWithContourInternaly(*fContour, aContour, true, &aIntersectingPoints, nullptr);
}

bool TOutlinePath::IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList& aPoints) const {
    // Turns the question round: the other element is asked about this contour. A path then
    // compares two contours, while a component decomposes itself first, so neither side has to
    // know the other's kind.
    return aElement.IntersectsWithContour(*fContour, aPoints);
}

bool TOutlinePath::CompatibleBasic(const TOutlineElement& aElement) const {
    const TOutlinePath* other = aElement.AsPath();
    // Compares only the number of points. Two paths with 12 points each are compatible here even
    // if their shapes, curve kinds or on-curve flags differ.
    return other != nullptr && other->fContour->Count() == fContour->Count();
}

bool TOutlinePath::IsEmpty() const {
    return fContour->Count() == 0;
}

bool TOutlinePath::IsInvalid() const {
    return fContour->Count() == 0;
}

TDoubleRect TOutlinePath::VisualBoundingBox() const {
    return CalculateVisualBoundingBox(*fContour);
}

bool TOutlinePath::IsEqual(const TOutlineElement& aElement) const {
    const TOutlinePath* other = aElement.AsPath();
    return other != nullptr && qm::Equals(*fContour, *other->fContour);
}

bool TOutlinePath::OutOfBounds() const {
    return qm::OutOfBounds(*fContour);
}

// ---------------------------------------------------------------------------------------------------
// TOutlineComponent

namespace {

// The six attributes of a GLIF component in their fixed order: the matrix terms that are not the
// identity's (within 1e-7) and the offsets that do not round to 0.
std::u16string GlifComponentAttributes(const TCompositeMember& aMember) {
    // Numbers must have the same format whatever the user's regional settings are, as a decimal
    // comma would spoil the XML.
    const TFormatSettings& invariant = InvariantFormatSettings();
    std::u16string attributes;
    auto appendScale = [&](std::u16string_view aTemplate, double aValue, double aIdentity) {
        if (std::abs(aValue - aIdentity) > 1e-7) {
            // The text so far is fed back in as the first argument, so each call appends one
            // attribute. A member with xScale 0.5, yScale 1 and no other terms gives only
            // xScale="0.5".
            attributes = Format(aTemplate, {attributes, aValue}, invariant);
        }
    };
    auto appendOffset = [&](std::u16string_view aTemplate, double aValue) {
        // Rounded before the test, so an offset of 0.4 is left out and 10.6 is written as 11.
        const int32_t rounded = RoundToInt(aValue);
        if (rounded != 0) {
            attributes = Format(aTemplate, {attributes, rounded}, invariant);
        }
    };
    appendScale(u"%s xScale=\"%g\"", aMember.xScale, 1);
    appendScale(u"%s xyScale=\"%g\"", aMember.scale01, 0);
    appendScale(u"%s yxScale=\"%g\"", aMember.scale10, 0);
    appendScale(u"%s yScale=\"%g\"", aMember.yScale, 1);
    appendOffset(u"%s xOffset=\"%d\"", aMember.offsetX);
    appendOffset(u"%s yOffset=\"%d\"", aMember.offsetY);
    return attributes;
}

// The glyph's drawing at aBaseLayer; nil for a glyph without layers.
std::unique_ptr<TLayerInstance> LayerInstanceOfGlyph(TGlyphContainer& aGlyph, TBaseLayer* aBaseLayer) {
    // The caller owns the returned instance and must keep it in scope while it uses the outline
    // taken from it.
    TGlyphLayers* layers = aGlyph.Layers();
    return layers != nullptr ? layers->InstanceNeededEx(aBaseLayer) : nullptr;
}

// Null if there is no instance, no layer or no outline. The result is a borrowed pointer.
TOutlineBase* OutlineOfLayerInstance(const std::unique_ptr<TLayerInstance>& aInstance) {
    return aInstance && aInstance->fLayer != nullptr ? aInstance->fLayer->Outline() : nullptr;
}

// Temporary lists are freed by the garbage collector, never in place.
void CollectTemporaryElements(std::unique_ptr<TOutlineElements> aElements) {
    // The list is null when the caller worked on the open cache, and then there is nothing to
    // collect.
    if (aElements) {
        TGarbageCollector::Collect(std::move(aElements));
    }
}

} // namespace

TOutlineComponent::TOutlineComponent(TOutlineElements* aParent)
    : TOutlineElement(aParent), fCompositeMember(std::make_unique<TCompositeMember>()) {}

TOutlineComponent::~TOutlineComponent() {
    // A cache still open at this point goes to the collector, like every other decomposed list of
    // a component.
    if (fDecomposed) {
        TGarbageCollector::Collect(std::move(fDecomposed));
    }
}

// Builds the referenced glyph's elements, decomposed and placed by the member's matrix. Null means
// that there is no glyph or that the walk refused it; a glyph without an outline gives an empty
// list. The member's OppositeDirection is not applied here, so a caller that depends on direction
// must do that itself, as AddToPath does.
std::unique_ptr<TOutlineElements> TOutlineComponent::BuildDecomposedList() const {
    TGlyphContainer* glyph = GetMemberGlyph(fCompositeMember.get());
    if (glyph == nullptr) {
        return nullptr;
    }
    // The walk object has to live until the nested decomposing is done, so it is a local of the
    // whole function. When entry is refused, the glyph is not descended into.
    TComponentWalk walk(glyph);
    if (!walk.Entered()) {
        return nullptr;
    }
    // The instance is freed when this scope ends, also when decomposing raises.
    std::unique_ptr<TLayerInstance> instance = LayerInstanceOfGlyph(*glyph, GetBaseLayer());
    // The new list gets the same owner as the list that holds this component, or none when the
    // component has no parent.
    auto decomposed = std::make_unique<TOutlineElements>(fParent != nullptr ? fParent->fParent : nullptr);
    if (TOutlineBase* outline = OutlineOfLayerInstance(instance)) {
        outline->Elements().Decompose(*decomposed);
    }
    // Applied once to the finished list, so the placement covers everything the glyph contributed.
    decomposed->TransMatrix(fCompositeMember->Matrix());
    return decomposed;
}

void TOutlineComponent::CreateDecomposed() {
    // An older cache is given up before the new one is built, so pointers obtained from it through
    // PointInElement must no longer be used.
    if (fDecomposed) {
        TGarbageCollector::Collect(std::move(fDecomposed));
    }
    std::unique_ptr<TOutlineElements> decomposed = BuildDecomposedList();
    // A member that cannot be decomposed has an empty cache, so the readers of the bracket find one.
    fDecomposed = decomposed
                      ? std::move(decomposed)
                      : std::make_unique<TOutlineElements>(fParent != nullptr ? fParent->fParent : nullptr);
}

void TOutlineComponent::FreeDecomposed() {
    if (fDecomposed) {
        TGarbageCollector::Collect(std::move(fDecomposed));
    }
}

void TOutlineComponent::LoadFromStream(TStream& aStream) {
    fCompositeMember->LoadFromStreamEx(aStream);
    // Cleared first, so that without a parent or a font the member has no glyph, which IsInvalid
    // then reports. With a font, the stored index is resolved to the glyph.
    fCompositeMember->SetGlyph(nullptr);
    TFontContainer* font = fParent != nullptr ? fParent->GetFont() : nullptr;
    if (font != nullptr) {
        fCompositeMember->SetGlyph(font->Items(fCompositeMember->GlyphIndexOrg));
    }
}

void TOutlineComponent::SaveToStream(TStream& aStream) const {
    fCompositeMember->SaveToStreamEx(aStream);
}

void TOutlineComponent::SaveToStreamUniversal(TStream& aStream) const {
    // The type byte for a component, equal to TStoredElementType::Component. The loader reads it
    // before it picks the form to read.
    const uint8_t kind = 1;
    aStream.WriteBuffer(&kind, 1);
    fCompositeMember->SaveToStreamUniversal(aStream);
}

void TOutlineComponent::ExportToUFO(TStringList& aOutput) const {
    const TGlyphContainer* glyph = GetMemberGlyph(fCompositeMember.get());
    if (glyph == nullptr) {
        // GLIF has no component without a base glyph: the export leaves it out and says so.
        TWarningCollector::Add(u"A component without glyph is left out of the GLIF outline");
        return;
    }
    // The name is escaped because it stands inside an XML attribute, where a quote or an ampersand
    // would break the element.
    aOutput.Add(Format(u"  <component base=\"%s\"%s/>",
                       {EscapeXml(glyph->fName), GlifComponentAttributes(*fCompositeMember)}));
}

void TOutlineComponent::CopyDecomposed(TOutlineElements& aDest) const {
    // The member writes plain contours into a local list first, and each one then becomes a path
    // of aDest. Components therefore arrive as paths, not as references.
    TOutlineContours contours;
    CopyDecomposed(contours);
    for (int32_t i = 0; i < contours.Count(); ++i) {
        TOutlinePath* path = aDest.AddPath(TBezierCurve::bcQuadraticTTF);
        path->fContour->Assign(*contours.Items(i));
        path->Changed();
    }
}

void TOutlineComponent::CopyDecomposed(TOutlineContours& aDest) const {
    fCompositeMember->ConvertCompositeIndexToSimpleEx(aDest, GetBaseLayer());
}

// Removes nesting but keeps references: a glyph that itself holds components is descended into,
// while one without them is added as a single component. A member whose glyph is missing, or
// refused by the walk, adds nothing.
void TOutlineComponent::AddFlattened(TOutlineElements& aDest, const TCM& aMatrix) const {
    TGlyphContainer* glyph = GetMemberGlyph(fCompositeMember.get());
    if (glyph == nullptr) {
        return;
    }
    // The matrix from the outer levels is combined with this member's own and passed down, so
    // whatever is added at the bottom carries the whole chain of placements.
    const TCM matrix = MultiplyMatrix(aMatrix, fCompositeMember->Matrix());
    TComponentWalk walk(glyph);
    if (!walk.Entered()) {
        return;
    }
    std::unique_ptr<TLayerInstance> instance = LayerInstanceOfGlyph(*glyph, GetBaseLayer());
    TOutlineBase* outline = OutlineOfLayerInstance(instance);
    if (outline != nullptr && outline->HasComposites()) {
        // Marks where this member's elements begin, since aDest may already hold others. With 3
        // elements before and 5 after, only those at 3 and 4 are reversed. If one of them is a
        // component whose flag is already set, the second reversal clears it again.
        const int32_t firstArrived = aDest.Count();
        outline->Elements().AddFlattened(aDest, matrix);
        // The reversal this member asks for applies to everything that arrived through it: paths are
        // reversed, members toggle their own flag, so the flags combine down the chain.
        if (fCompositeMember->OppositeDirection) {
            for (int32_t i = firstArrived; i < aDest.Count(); ++i) {
                aDest.Items(i)->ChangeContourDirection();
            }
        }
        return;
    }
    TOutlineComponent* component = aDest.AddComponent();
    component->fCompositeMember->SetMatrix(matrix);
    component->fCompositeMember->SetGlyphAndIndex(glyph);
    component->fCompositeMember->OppositeDirection = fCompositeMember->OppositeDirection;
    // The member's fields were set directly, so the notice is sent by hand, once everything is in
    // place.
    component->Changed();
}

void TOutlineComponent::TransMatrix(const TCM& aMatrix) {
    fCompositeMember->TransMatrix(aMatrix);
    Changed();
}

void TOutlineComponent::TransMatrixEx(const TCM& aMatrix) {
    fCompositeMember->TransMatrixEx(aMatrix);
    Changed();
}

// Changing a component's contours means changing the referenced glyph: these leave it untouched.
void TOutlineComponent::SetBezierCurve(TBezierCurve, double) {}
void TOutlineComponent::OptimizeContour(double) {}
void TOutlineComponent::ToggleOpenContour() {}

void TOutlineComponent::ChangeContourDirection() {
    // Only the flag changes, as the contours belong to the referenced glyph. Two calls cancel each
    // other.
    fCompositeMember->OppositeDirection = !fCompositeMember->OppositeDirection;
    Changed();
}

void TOutlineComponent::RoundCoordinates() {
    fCompositeMember->RoundOffset();
    Changed();
}

void TOutlineComponent::RoundCoordinatesEx(int32_t aDecimals) {
    fCompositeMember->RoundOffsetEx(aDecimals);
}

// Builds its own list even when a cache is open, because the reversal below works in place and
// would otherwise turn the cached contours round.
void TOutlineComponent::AddToPath(TPathData& aPathDataClosed, TPathData& aPathDataOpen,
                                  const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const {
    std::unique_ptr<TOutlineElements> decomposed = BuildDecomposedList();
    if (!decomposed) {
        return;
    }
    if (fCompositeMember->OppositeDirection) {
        decomposed->ChangeContourDirections();
    }
    decomposed->AddToPath(aPathDataClosed, aPathDataOpen, aOutlineDrawOptions, aMatrix);
    TGarbageCollector::Collect(std::move(decomposed));
}

// Returns the open cache as a borrowed pointer and leaves aTemporary empty, or builds a list that
// aTemporary owns. The result may be null, so callers test it, and they hand aTemporary to the
// collector when they are done.
TOutlineElements*
TOutlineComponent::DecomposedOrTemporary(std::unique_ptr<TOutlineElements>& aTemporary) const {
    if (fDecomposed) {
        return fDecomposed.get();
    }
    aTemporary = BuildDecomposedList();
    return aTemporary.get();
}

bool TOutlineComponent::ElementInContour(const TContour& aContour) const {
    std::unique_ptr<TOutlineElements> temporary;
    TOutlineElements* decomposed = DecomposedOrTemporary(temporary);
    // A component that cannot be decomposed counts as not inside.
    const bool inside = decomposed != nullptr && decomposed->ElementsInContour(aContour, nullptr, true);
    CollectTemporaryElements(std::move(temporary));
    return inside;
}

TContour* TOutlineComponent::PointInElement(const TCoordinatePoint& aPoint, double aMargin) const {
    // The contour returned lives in the cache: without an open cache there is nothing to point into.
    if (!fDecomposed) {
        return nullptr;
    }
    // The hits are indexes into the cached list, not into the parent's. The first hit that is a
    // path supplies the contour, and the caller may use it only until the cache is freed or
    // rebuilt.
    TElementSelection hits;
    if (!fDecomposed->ElementsAtPos(aPoint, aMargin, hits,
                                    TElementTypes{TElementType::etPath, TElementType::etComponent})) {
        return nullptr;
    }
    for (int32_t i = 0; i < hits.Count(); ++i) {
        TOutlinePath* path = nullptr;
        if (fDecomposed->ElementAsPath(hits.Items(i), path)) {
            return path->fContour.get();
        }
    }
    return nullptr;
}

bool TOutlineComponent::IntersectsWithContour(const TContour& aContour,
                                              TCoordinateList& aIntersectingPoints) const {
    std::unique_ptr<TOutlineElements> temporary;
    TOutlineElements* decomposed = DecomposedOrTemporary(temporary);
    const bool intersects =
        decomposed != nullptr && decomposed->IntersectsWithContour(aContour, aIntersectingPoints);
    CollectTemporaryElements(std::move(temporary));
    return intersects;
}

bool TOutlineComponent::IntersectsWithElement(const TOutlineElement& aElement,
                                              TCoordinateList& aPoints) const {
    std::unique_ptr<TOutlineElements> temporary;
    TOutlineElements* decomposed = DecomposedOrTemporary(temporary);
    const bool intersects = decomposed != nullptr && decomposed->IntersectsWithElement(aElement, aPoints);
    CollectTemporaryElements(std::move(temporary));
    return intersects;
}

bool TOutlineComponent::CompatibleBasic(const TOutlineElement& aElement) const {
    const TOutlineComponent* other = aElement.AsComponent();
    // The glyphs are compared by identity; matrices and direction play no part. Two components
    // without a glyph match as well, as both sides are null.
    return other != nullptr &&
           GetMemberGlyph(other->fCompositeMember.get()) == GetMemberGlyph(fCompositeMember.get());
}

bool TOutlineComponent::IsEmpty() const {
    // A missing glyph makes a component invalid, not empty, so the answer here is false. The
    // glyph's main outline decides, whatever base layer the parent works on.
    TGlyphContainer* glyph = GetMemberGlyph(fCompositeMember.get());
    if (glyph == nullptr) {
        return false;
    }
    TOutlineBase* outline = glyph->MainOutline();
    return outline != nullptr && outline->GlyphType() == TGlyphType::gtEmpty;
}

bool TOutlineComponent::IsInvalid() const {
    return GetMemberGlyph(fCompositeMember.get()) == nullptr;
}

TDoubleRect TOutlineComponent::VisualBoundingBox() const {
    // Measured on freshly decomposed contours, so the result does not depend on whether a cache is
    // open.
    TOutlineContours contours;
    CopyDecomposed(contours);
    return contours.CalculateContourVisualBoundings();
}

bool TOutlineComponent::IsEqual(const TOutlineElement& aElement) const {
    const TOutlineComponent* other = aElement.AsComponent();
    // Compares the members themselves, not the contours they lead to.
    return other != nullptr && fCompositeMember->Equals(*other->fCompositeMember);
}

bool TOutlineComponent::OutOfBounds() const {
    return fCompositeMember->OutOfBounds();
}

// ---------------------------------------------------------------------------------------------------
// TDecomposedCacheGuard

TDecomposedCacheGuard::TDecomposedCacheGuard(TOutlineElement& aElement) : fElement(aElement) {
    // Opens the cache only if the element is a component and none is open yet. With nested guards
    // on one element, the inner one leaves fOpened unset and the outer one keeps the cache until
    // its own scope ends.
    TOutlineComponent* component = aElement.AsComponent();
    if (component != nullptr && !component->fDecomposed) {
        component->CreateDecomposed();
        fOpened = true;
    }
}

TDecomposedCacheGuard::~TDecomposedCacheGuard() {
    // Frees only what this guard opened, so contours taken from a cache opened elsewhere stay
    // valid. The element must outlive the guard, which holds a reference to it.
    if (fOpened) {
        fElement.FreeDecomposed();
    }
}

// ---------------------------------------------------------------------------------------------------
// Drawing support

TCM TOutlinePositionScaleTransformData::Matrix() const {
    // Y is scaled by the negative factor, which turns the picture upside down relative to the
    // outline's own axis: at scale 2, moving a point up by 10 units moves its image by -20.
    TCM matrix = IdentityMatrix();
    TranslateMatrix(matrix, Origin.X, Origin.Y);
    ScaleMatrix(matrix, Scale, -Scale);
    return matrix;
}

TPointF TransformPointToPointF(const TCoordinatePoint& aPoint, const TCM& aMatrix) {
    // The matrix is applied before the result is narrowed to float, so precision is lost only
    // once, at the very end.
    const TCoordinatePoint mapped = TransformCoordinatePoint(aMatrix, aPoint);
    return {static_cast<float>(mapped.X), static_cast<float>(mapped.Y)};
}

} // namespace qm
