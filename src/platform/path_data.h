#pragma once
// The drawing commands an outline sends to a canvas: a sink of move, line, quadratic and cubic curve
// and close commands on single-precision device points. Outlines add their closed contours to one sink
// and their open contours to another; the canvas decides how to fill or stroke each.
//
// TRecordedPathData keeps the commands in order, for canvases that replay them later and for tests.

#include "rtl/geometry_types.h"

#include <cstdint>
#include <vector>

namespace qm {

class TPathData {
public:
    TPathData() = default;
    TPathData(const TPathData&) = delete;
    TPathData& operator=(const TPathData&) = delete;
    virtual ~TPathData();

    virtual void MoveTo(const TPointF& aPoint) = 0;
    virtual void LineTo(const TPointF& aPoint) = 0;
    virtual void QuadCurveTo(const TPointF& aControlPoint, const TPointF& aEndPoint) = 0;
    virtual void CurveTo(const TPointF& aControlPoint1, const TPointF& aControlPoint2,
                         const TPointF& aEndPoint) = 0;
    virtual void ClosePath() = 0;
};

enum class TPathCommandKind : uint8_t { pckMoveTo, pckLineTo, pckQuadCurveTo, pckCurveTo, pckClosePath };

// One command with the points it takes (MoveTo/LineTo: one, QuadCurveTo: two, CurveTo: three,
// ClosePath: none); unused points stay at zero.
struct TPathCommand {
    TPathCommandKind Kind = TPathCommandKind::pckMoveTo;
    TPointF Points[3] = {};
    int32_t PointCount() const {
        switch (Kind) {
        case TPathCommandKind::pckMoveTo:
        case TPathCommandKind::pckLineTo:
            return 1;
        case TPathCommandKind::pckQuadCurveTo:
            return 2;
        case TPathCommandKind::pckCurveTo:
            return 3;
        case TPathCommandKind::pckClosePath:
            break;
        }
        return 0;
    }
    friend bool operator==(const TPathCommand&, const TPathCommand&) = default;
};

class TRecordedPathData : public TPathData {
public:
    void MoveTo(const TPointF& aPoint) override;
    void LineTo(const TPointF& aPoint) override;
    void QuadCurveTo(const TPointF& aControlPoint, const TPointF& aEndPoint) override;
    void CurveTo(const TPointF& aControlPoint1, const TPointF& aControlPoint2,
                 const TPointF& aEndPoint) override;
    void ClosePath() override;

    // Sends every recorded command, in order, to another sink.
    void ReplayTo(TPathData& aTarget) const;
    void Clear() { fCommands.clear(); }
    bool IsEmpty() const { return fCommands.empty(); }
    const std::vector<TPathCommand>& Commands() const { return fCommands; }

private:
    std::vector<TPathCommand> fCommands;
};

} // namespace qm
