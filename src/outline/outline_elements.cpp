#include "outline/outline_elements.h"

#include "rtl/exceptions.h"

namespace qm {

// ---------------------------------------------------------------------------------------------------
// TOutlineElement

TOutlineElement::TOutlineElement(TOutlineElements* aParent) : fParent(aParent) {}

TOutlineElement::~TOutlineElement() = default;

TOutlinePath* TOutlineElement::AsPath() {
    return ElementType() == TElementType::etPath ? static_cast<TOutlinePath*>(this) : nullptr;
}

const TOutlinePath* TOutlineElement::AsPath() const {
    return ElementType() == TElementType::etPath ? static_cast<const TOutlinePath*>(this) : nullptr;
}

TOutlineComponent* TOutlineElement::AsComponent() {
    return ElementType() == TElementType::etComponent ? static_cast<TOutlineComponent*>(this) : nullptr;
}

const TOutlineComponent* TOutlineElement::AsComponent() const {
    return ElementType() == TElementType::etComponent ? static_cast<const TOutlineComponent*>(this)
                                                       : nullptr;
}

void TOutlineElement::MoveElement(double aX, double aY) {
    TCM matrix;
    InitTranslationMatrix(matrix, aX, aY);
    TransMatrix(matrix);
}

TElementType TOutlineElement::ElementType() const { AbstractError(); }
void TOutlineElement::CreateDecomposed() {}
void TOutlineElement::FreeDecomposed() {}
void TOutlineElement::LoadFromStream(TStream&) { AbstractError(); }
void TOutlineElement::SaveToStream(TStream&) const { AbstractError(); }
void TOutlineElement::SaveToStreamUniversal(TStream&) const { AbstractError(); }
void TOutlineElement::ExportToUFO(TStringList&) const { AbstractError(); }
void TOutlineElement::CopyDecomposed(TOutlineElements&) const { AbstractError(); }
void TOutlineElement::CopyDecomposed(TOutlineContours&) const { AbstractError(); }
void TOutlineElement::AddFlattened(TOutlineElements&, const TCM&) const { AbstractError(); }
void TOutlineElement::TransMatrix(const TCM&) { AbstractError(); }
void TOutlineElement::TransMatrixEx(const TCM&) { AbstractError(); }
void TOutlineElement::SetBezierCurve(TBezierCurve, double) { AbstractError(); }
void TOutlineElement::OptimizeContour(double) { AbstractError(); }
void TOutlineElement::ChangeContourDirection() { AbstractError(); }
void TOutlineElement::RoundCoordinates() { AbstractError(); }
void TOutlineElement::RoundCoordinatesEx(int32_t) { AbstractError(); }
void TOutlineElement::ToggleOpenContour() { AbstractError(); }
void TOutlineElement::AddToPath(TPathData&, TPathData&, const TOutlineDrawOptions&, const TCM&) const {
    AbstractError();
}
bool TOutlineElement::ElementInContour(const TContour&) const { AbstractError(); }
TContour* TOutlineElement::PointInElement(const TCoordinatePoint&, double) const { AbstractError(); }
bool TOutlineElement::IntersectsWithContour(const TContour&, TCoordinateList&) const { AbstractError(); }
bool TOutlineElement::IntersectsWithElement(const TOutlineElement&, TCoordinateList&) const {
    AbstractError();
}
bool TOutlineElement::CompatibleBasic(const TOutlineElement&) const { AbstractError(); }
bool TOutlineElement::IsEmpty() const { AbstractError(); }
bool TOutlineElement::IsInvalid() const { AbstractError(); }
TDoubleRect TOutlineElement::VisualBoundingBox() const { AbstractError(); }
bool TOutlineElement::IsEqual(const TOutlineElement&) const { AbstractError(); }
bool TOutlineElement::OutOfBounds() const { AbstractError(); }

// ---------------------------------------------------------------------------------------------------
// Drawing support

TCM TOutlinePositionScaleTransformData::Matrix() const {
    TCM matrix = IdentityMatrix();
    TranslateMatrix(matrix, Origin.X, Origin.Y);
    ScaleMatrix(matrix, Scale, -Scale);
    return matrix;
}

TPointF TransformPointToPointF(const TCoordinatePoint& aPoint, const TCM& aMatrix) {
    const TCoordinatePoint mapped = TransformCoordinatePoint(aMatrix, aPoint);
    return {static_cast<float>(mapped.X), static_cast<float>(mapped.Y)};
}

} // namespace qm
