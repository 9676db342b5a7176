/*
 * Turns a page description into contours by running its operators one after another. Run pulls
 * operators from a local TContentStack; PerformOperator pops their operands, maps them through
 * fTransform and grows the contour held in fOpen. CloseOrPaint hands a finished contour to the
 * caller's list, while Clip takes back the one just handed over or drops the open one;
 * fJustPainted tells these two cases apart. Points are transformed as they are read, so a later
 * matrix change leaves stored points as they were.
 */
#include "graphicsimport/content_conversion.h"

#include "geometry/contour_editing.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/content_stack.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace qm {

namespace {

// The state of one conversion. It keeps a reference to the caller's contour list, which must
// outlive it.
class TPathConversion {
public:
    TPathConversion(TOutlineContours& aContours) : fContours(aContours), fContoursBefore(aContours.Count()) {}

    void Run(const TMemoryStream& aStream, bool aRelativeCurve);

private:
    // Appends the open contour when it has at least 3 points, else drops it; no contour is open after.
    void FinishContour();
    void OpenContour(const TCoordinatePoint& aFirst);
    void AddCurve(const TCoordinatePoint& aControl1, const TCoordinatePoint& aControl2,
                  const TCoordinatePoint& aEnd);
    void Clip();
    void CloseOrPaint();
    void PerformOperator(TContentStack& aScanner);

    TOutlineContours& fContours;
    // The caller's contours before this conversion: a clip never removes one of them.
    const int32_t fContoursBefore;
    TTransformStack fTransform;
    // Already in drawing space: the matrix was applied when the point was read.
    TCoordinatePoint fCurrentPoint;
    // Null before the first move or rectangle and whenever FinishContour or a clip has dropped it;
    // lines and curves then just move fCurrentPoint.
    std::unique_ptr<TContour> fOpen;
    // Set by a close or paint operator, cleared by a move, a rectangle or the clip that uses it
    // up.
    bool fJustPainted = false;
};

void TPathConversion::FinishContour() {
    if (fOpen != nullptr && fOpen->Count() >= 3) {
        fContours.Add(std::move(fOpen));
    }
    fOpen.reset();
}

void TPathConversion::OpenContour(const TCoordinatePoint& aFirst) {
    fOpen = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
    fOpen->AddNewCoordinatePoint(aFirst, true, {});
}

void TPathConversion::AddCurve(const TCoordinatePoint& aControl1, const TCoordinatePoint& aControl2,
                               const TCoordinatePoint& aEnd) {
    if (fOpen != nullptr) {
        TBezierCubic cubic;
        cubic.PointA = fCurrentPoint;
        cubic.PointB = aControl1;
        cubic.PointC = aControl2;
        cubic.PointD = aEnd;
        AddCubic(*fOpen, cubic);
    }
    // This assignment has to come last: otCurveV passes fCurrentPoint itself by reference as
    // aControl1, so an earlier write would change the control point.
    fCurrentPoint = aEnd;
}

void TPathConversion::Clip() {
    if (fJustPainted) {
        // A path closed (or painted) just before the clip was the clipping path.
        if (fContours.Count() > fContoursBefore) {
            // In "m l l h W" the h has already appended the path, so it is the last contour in the
            // list.
            fContours.Delete(fContours.Count() - 1);
        }
        fJustPainted = false;
    } else {
        // In "re W n" the rectangle is still open here and was not appended, so dropping it is
        // enough.
        fOpen.reset();
    }
}

void TPathConversion::CloseOrPaint() {
    if (fOpen != nullptr) {
        // The contours are closed without a repeated first point: (0,0) (10,0) (10,10) (0,0)
        // shrinks to three points. The second call catches a path that returns to its start and
        // then draws one more line to the same place.
        DeleteLastPointIfEqualToFirst(*fOpen);
        DeleteLastPointIfEqualToFirst(*fOpen);
        FinishContour();
        // Lets drawing go on from the current point without a new move. In "h f" the f finds no
        // more than this one point, which FinishContour drops, so the path is not added twice.
        OpenContour(fCurrentPoint);
    }
    fJustPainted = true;
}

void TPathConversion::PerformOperator(TContentStack& aScanner) {
    using enum TOperatorType;
    switch (aScanner.TheOperatorType) {
    case otClip:
        Clip();
        break;
    case otGraphicsStateSave:
        fTransform.PushMatrix();
        break;
    case otGraphicsStateRestore:
        fTransform.PopMatrix();
        break;
    case otTranslate: {
        // Operands come off in reverse: the last one written, ty, is popped first. The cases below
        // rely on the same order.
        const double ty = aScanner.Pop();
        const double tx = aScanner.Pop();
        fTransform.ConcatMatrix(TCM{{1, 0, tx, 0, 1, ty, 0, 0, 1}});
        break;
    }
    case otScale: {
        const double sy = aScanner.Pop();
        const double sx = aScanner.Pop();
        fTransform.ConcatMatrix(TCM{{sx, 0, 0, 0, sy, 0, 0, 0, 1}});
        break;
    }
    case otRotate: {
        // Degrees, counter-clockwise in the drawing's y-up space.
        const double angle = aScanner.Pop() * std::numbers::pi / 180.0;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        fTransform.ConcatMatrix(TCM{{c, -s, 0, s, c, 0, 0, 0, 1}});
        break;
    }
    case otConcat: {
        const double f = aScanner.Pop();
        const double e = aScanner.Pop();
        const double d = aScanner.Pop();
        const double c = aScanner.Pop();
        const double b = aScanner.Pop();
        const double a = aScanner.Pop();
        // The operands a b c d e f fill the matrix column by column, hence the rows a c e and b d
        // f. "1 0 0 1 50 20 cm" moves a point by (50, 20).
        fTransform.ConcatMatrix(TCM{{a, c, e, b, d, f, 0, 0, 1}});
        break;
    }
    case otRectangle: {
        const double h = aScanner.Pop();
        const double w = aScanner.Pop();
        const double y = aScanner.Pop();
        const double x = aScanner.Pop();
        // A rectangle is a contour of its own, so the one before it is finished first. The four
        // corners are transformed one by one, which keeps the shape right under a rotated matrix.
        FinishContour();
        OpenContour(fTransform.TransformXY(x, y));
        fOpen->AddNewCoordinatePoint(fTransform.TransformXY(x + w, y), true, {});
        fOpen->AddNewCoordinatePoint(fTransform.TransformXY(x + w, y + h), true, {});
        fOpen->AddNewCoordinatePoint(fTransform.TransformXY(x, y + h), true, {});
        fJustPainted = false;
        break;
    }
    case otMove: {
        const double y = aScanner.Pop();
        const double x = aScanner.Pop();
        FinishContour();
        fCurrentPoint = fTransform.TransformXY(x, y);
        OpenContour(fCurrentPoint);
        fJustPainted = false;
        break;
    }
    case otLine: {
        const double y = aScanner.Pop();
        const double x = aScanner.Pop();
        fCurrentPoint = fTransform.TransformXY(x, y);
        if (fOpen != nullptr) {
            fOpen->AddNewCoordinatePoint(fCurrentPoint, true, {});
        }
        break;
    }
    case otCurve: {
        const double y3 = aScanner.Pop();
        const double x3 = aScanner.Pop();
        const double y2 = aScanner.Pop();
        const double x2 = aScanner.Pop();
        const double y1 = aScanner.Pop();
        const double x1 = aScanner.Pop();
        AddCurve(fTransform.TransformXY(x1, y1), fTransform.TransformXY(x2, y2),
                 fTransform.TransformXY(x3, y3));
        break;
    }
    case otRCurve: {
        const double dy3 = aScanner.Pop();
        const double dx3 = aScanner.Pop();
        const double dy2 = aScanner.Pop();
        const double dx2 = aScanner.Pop();
        const double dy1 = aScanner.Pop();
        const double dx1 = aScanner.Pop();
        const TCoordinatePoint start = fCurrentPoint;
        // The three displacements are measured from the start of the curve, not from one another.
        // From (10, 10) under the identity matrix, "0 5 5 10 10 10" ends at (20, 20).
        AddCurve(TCoordinatePoint::Add(start, fTransform.TransformDisplacement(dx1, dy1)),
                 TCoordinatePoint::Add(start, fTransform.TransformDisplacement(dx2, dy2)),
                 TCoordinatePoint::Add(start, fTransform.TransformDisplacement(dx3, dy3)));
        break;
    }
    case otCurveV: {
        const double y3 = aScanner.Pop();
        const double x3 = aScanner.Pop();
        const double y2 = aScanner.Pop();
        const double x2 = aScanner.Pop();
        AddCurve(fCurrentPoint, fTransform.TransformXY(x2, y2), fTransform.TransformXY(x3, y3));
        break;
    }
    case otCurveY: {
        const double y3 = aScanner.Pop();
        const double x3 = aScanner.Pop();
        const double y1 = aScanner.Pop();
        const double x1 = aScanner.Pop();
        const TCoordinatePoint end = fTransform.TransformXY(x3, y3);
        AddCurve(fTransform.TransformXY(x1, y1), end, end);
        break;
    }
    case otClosePath:
    case otFillPath:
        CloseOrPaint();
        break;
    case otPathPaintingOther:
        FinishContour();
        break;
    default:
        break;
    }
}

void TPathConversion::Run(const TMemoryStream& aStream, bool aRelativeCurve) {
    TContentStack scanner;
    scanner.ProcessRelativeCurve = aRelativeCurve;
    scanner.SetStream(aStream);
    while (scanner.GoToNextOperator()) {
        // Matrix changes and state saves between the two text marks are skipped too. If the end
        // mark is lacking, the inner loop runs to the end of the data and the outer loop then
        // stops as well.
        if (scanner.TheOperatorType == TOperatorType::otBeginTextObject) {
            // Nothing inside a text object is drawn.
            while (scanner.GoToNextOperator() && scanner.TheOperatorType != TOperatorType::otEndTextObject) {
            }
            continue;
        }
        PerformOperator(scanner);
    }
    // A path never closed or painted is lost, as is the one-point contour a paint leaves behind.
    fOpen.reset();
}

} // namespace

void ConvertContentStreamToContours(const TMemoryStream& TheStream, TOutlineContours& Contours,
                                    bool ProcessRelativeCurve) {
    TPathConversion conversion(Contours);
    conversion.Run(TheStream, ProcessRelativeCurve);
}

} // namespace qm
