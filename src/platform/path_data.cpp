/*
 * Stores drawing commands as values and plays them back into another TPathData. The recording
 * methods fill the point slots from index 0 in argument order and ReplayTo reads the same slots,
 * so both sides must change together.
 */
#include "platform/path_data.h"

namespace qm {

TPathData::~TPathData() = default;

void TRecordedPathData::MoveTo(const TPointF& aPoint) {
    fCommands.push_back({TPathCommandKind::pckMoveTo, {aPoint, {}, {}}});
}

void TRecordedPathData::LineTo(const TPointF& aPoint) {
    fCommands.push_back({TPathCommandKind::pckLineTo, {aPoint, {}, {}}});
}

// The end point goes to slot 1, not 2: the last slot is used by cubic curves alone.
void TRecordedPathData::QuadCurveTo(const TPointF& aControlPoint, const TPointF& aEndPoint) {
    fCommands.push_back({TPathCommandKind::pckQuadCurveTo, {aControlPoint, aEndPoint, {}}});
}

void TRecordedPathData::CurveTo(const TPointF& aControlPoint1, const TPointF& aControlPoint2,
                                const TPointF& aEndPoint) {
    fCommands.push_back({TPathCommandKind::pckCurveTo, {aControlPoint1, aControlPoint2, aEndPoint}});
}

void TRecordedPathData::ClosePath() {
    fCommands.push_back({TPathCommandKind::pckClosePath, {}});
}

// The target must be a different object: replaying into itself would append to fCommands while the
// loop walks it.
void TRecordedPathData::ReplayTo(TPathData& aTarget) const {
    for (const TPathCommand& command : fCommands) {
        switch (command.Kind) {
        case TPathCommandKind::pckMoveTo:
            aTarget.MoveTo(command.Points[0]);
            break;
        case TPathCommandKind::pckLineTo:
            aTarget.LineTo(command.Points[0]);
            break;
        case TPathCommandKind::pckQuadCurveTo:
            aTarget.QuadCurveTo(command.Points[0], command.Points[1]);
            break;
        case TPathCommandKind::pckCurveTo:
            aTarget.CurveTo(command.Points[0], command.Points[1], command.Points[2]);
            break;
        case TPathCommandKind::pckClosePath:
            aTarget.ClosePath();
            break;
        }
    }
}

} // namespace qm
