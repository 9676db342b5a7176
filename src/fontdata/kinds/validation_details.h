#pragma once
// The places a problem found by the outline validation concerns: a composite component, a contour, a
// point of a contour or a bare coordinate, each with the caption the problem report shows.

#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <string>

namespace qm {

class TValidationDetail : public TObjectEx {
    QM_CLASS(TValidationDetail, TObjectEx)
public:
    TValidationDetailTypes fDetailTypes;
    TCoordinatePoint fCoordinatePoint;
    // The component or contour.
    int32_t fElementIndex = 0;
    // The point within the contour.
    int32_t fPointIndex = 0;
    std::u16string TheCaption;

    void StoreComponent(int32_t aElementIndex);
    // A contour as a whole: no point of it.
    void StoreContour(int32_t aElementIndex);
    // A point of a contour: the contour alone is no longer the place.
    void StorePoint(int32_t aContourIndex, int32_t aPointIndex);
    void StoreCoordinate(const TCoordinatePoint& aCoordinatePoint);
};

// The details of one problem, owned: clearing or destroying the list frees them.
class TValidationDetails : public TObjectEx {
    QM_CLASS(TValidationDetails, TObjectEx)
public:
    TValidationDetails() = default;
    TValidationDetails(const TValidationDetails&) = delete;
    TValidationDetails& operator=(const TValidationDetails&) = delete;

    int32_t Count() const { return TheList.Count(); }
    // The list's index error (EArgumentOutOfRangeException) outside 0 ... Count() - 1.
    TValidationDetail* Get(int32_t Index) const { return TheList.Items(Index); }
    void Clear() { TheList.Clear(); }

    // Each appends a new detail; the returned one stays owned by the list.
    TValidationDetail* Add(const std::u16string& TheCaption);
    // "Component index %d".
    TValidationDetail* AddComponent(int32_t aElementIndex);
    TValidationDetail* AddContour(const std::u16string& TheCaption, int32_t TheContourIndex);
    // "(%4.1f, %4.1f)" of X and Y in the user's number format.
    void AddPoint(const TCoordinatePoint& TheCoordinatePoint);
    // "Contour index %d; point index %d".
    void AddPoint2(int32_t TheContourIndex, int32_t ThePointIndex);

private:
    TObjectList<TValidationDetail> TheList;
};

} // namespace qm
