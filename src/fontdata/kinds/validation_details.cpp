/*
 * Records where a validation problem lies. The list's typed adders first append a captioned detail
 * through Add, then have that detail store its indices or coordinate and flag in fDetailTypes
 * which fields count.
 */
#include "fontdata/kinds/validation_details.h"

#include "rtl/format.h"
#include "rtl/number_format.h"

#include <memory>

namespace qm {

void TValidationDetail::StoreComponent(int32_t aElementIndex) {
    fDetailTypes.Include(TValidationDetailType::dtElement);
    fElementIndex = aElementIndex;
}

void TValidationDetail::StoreContour(int32_t aElementIndex) {
    // After an earlier StorePoint, fPointIndex keeps its old value; clearing this flag is what
    // marks it as stale.
    fDetailTypes.Exclude(TValidationDetailType::dtPoint);
    fDetailTypes.Include(TValidationDetailType::dtElement);
    fElementIndex = aElementIndex;
}

void TValidationDetail::StorePoint(int32_t aContourIndex, int32_t aPointIndex) {
    fDetailTypes.Exclude(TValidationDetailType::dtElement);
    fDetailTypes.Include(TValidationDetailType::dtPoint);
    // The contour index shares fElementIndex with whole elements, so dtPoint decides how it is
    // read.
    fElementIndex = aContourIndex;
    fPointIndex = aPointIndex;
}

void TValidationDetail::StoreCoordinate(const TCoordinatePoint& aCoordinatePoint) {
    // No other flag is cleared, so a coordinate can accompany an element or a point.
    fDetailTypes.Include(TValidationDetailType::dtCoordinate);
    fCoordinatePoint = aCoordinatePoint;
}

TValidationDetail* TValidationDetails::Add(const std::u16string& TheCaption) {
    auto detail = std::make_unique<TValidationDetail>();
    detail->TheCaption = TheCaption;
    // Taken before the move, which leaves detail null.
    TValidationDetail* result = detail.get();
    TheList.Add(std::move(detail));
    return result;
}

TValidationDetail* TValidationDetails::AddComponent(int32_t aElementIndex) {
    TValidationDetail* detail = Add(Format(u"Component index %d", {aElementIndex}));
    detail->StoreComponent(aElementIndex);
    return detail;
}

TValidationDetail* TValidationDetails::AddContour(const std::u16string& TheCaption, int32_t TheContourIndex) {
    TValidationDetail* detail = Add(TheCaption);
    detail->StoreContour(TheContourIndex);
    return detail;
}

void TValidationDetails::AddPoint(const TCoordinatePoint& TheCoordinatePoint) {
    // Width 4 pads short numbers: with a point as decimal separator, 5 and 120.5 give "( 5.0,
    // 120.5)".
    TValidationDetail* detail =
        Add(Format(u"(%4.1f, %4.1f)", {TheCoordinatePoint.X, TheCoordinatePoint.Y}, UserFormatSettings()));
    detail->StoreCoordinate(TheCoordinatePoint);
}

void TValidationDetails::AddPoint2(int32_t TheContourIndex, int32_t ThePointIndex) {
    TValidationDetail* detail =
        Add(Format(u"Contour index %d; point index %d", {TheContourIndex, ThePointIndex}));
    detail->StorePoint(TheContourIndex, ThePointIndex);
}

} // namespace qm
