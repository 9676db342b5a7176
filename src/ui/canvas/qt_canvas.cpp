/*
 * Draws the canvas operations through a QPainter, either one the canvas owns and opens on a paint
 * device or one lent by the caller. The outermost BeginScene opens or saves that painter, the
 * drawing methods work while Ready() holds, and the matching EndScene undoes the painter states
 * still saved before it ends or restores the painter. Recorded paths become QPainterPaths by one
 * of three routes: whole, thinned to what can reach the exact area, or cut into figures and filled
 * band by band. The last two replace distant segments with axis-parallel lines, so winding inside
 * the painted area stays the same. Strokes take the whole path.
 */
#include "ui/canvas/qt_canvas.h"

#include "ui/shell/qt_text.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// NaN and both infinities give 0, so an unusable opacity draws nothing; std::clamp alone would
// hand a NaN on to the painter.
float Clamped(float aOpacity) {
    return std::isfinite(aOpacity) ? std::clamp(aOpacity, 0.0f, 1.0f) : 0.0f;
}

// QRectF is built from a corner and a size, not from two corners.
QRectF ToQRectF(const TRectF& aRect) {
    return {aRect.Left, aRect.Top, aRect.Width(), aRect.Height()};
}

// Reads the value as 0xAARRGGBB with alpha not premultiplied: 0x80FF0000 is red at about half
// opacity. QColor's plain constructor from a QRgb would drop the alpha.
QColor ToQColor(uint32_t aColor) {
    return QColor::fromRgba(aColor);
}

// A figure with a non-finite point ends there, as the core's raster does.
bool AllPointsFinite(const TPathCommand& aCommand) {
    for (int32_t i = 0; i < aCommand.PointCount(); ++i) {
        if (!std::isfinite(aCommand.Points[i].X) || !std::isfinite(aCommand.Points[i].Y)) {
            return false;
        }
    }
    return true;
}

// Converts the whole path. A segment that arrives with no figure open only moves to its own end
// point: after MoveTo (0,0) and a LineTo with a NaN, LineTo (10,0) and LineTo (10,10) give a move
// to (10,0) and one line.
QPainterPath ToQPainterPath(const TRecordedPathData& aPath, TFillRule aRule) {
    QPainterPath path;
    path.setFillRule(aRule == TFillRule::frEvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    bool open = false;
    for (const TPathCommand& command : aPath.Commands()) {
        const TPointF* p = command.Points;
        const bool finite = AllPointsFinite(command);
        if (!finite) {
            open = false;
            continue;
        }
        switch (command.Kind) {
        case TPathCommandKind::pckMoveTo:
            path.moveTo(p[0].X, p[0].Y);
            open = true;
            break;
        case TPathCommandKind::pckLineTo:
            if (!open) {
                path.moveTo(p[0].X, p[0].Y);
                open = true;
            } else {
                path.lineTo(p[0].X, p[0].Y);
            }
            break;
        case TPathCommandKind::pckQuadCurveTo:
            if (!open) {
                path.moveTo(p[1].X, p[1].Y);
                open = true;
            } else {
                path.quadTo(p[0].X, p[0].Y, p[1].X, p[1].Y);
            }
            break;
        case TPathCommandKind::pckCurveTo:
            if (!open) {
                path.moveTo(p[2].X, p[2].Y);
                open = true;
            } else {
                path.cubicTo(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y);
            }
            break;
        case TPathCommandKind::pckClosePath:
            if (open) {
                path.closeSubpath();
            }
            // A segment right after a close therefore starts a new figure at its end, rather than
            // being drawn from the closed figure's start, where Qt would continue.
            open = false;
            break;
        }
    }
    return path;
}

// aPath with what cannot reach an area left out (aReaches tells for a box whether it meets the area),
// for a fill whose pixels in the area stay what the whole path's fill makes them. A run of segments whose box
// keeps clear of the area becomes a horizontal and a vertical line between its ends, inside that box: on a
// row of the area's, a run to its left adds to the pixels to its right the winding of a path between the same
// ends, whichever, and rows and columns away from the area add nothing to it. Axis-parallel lines cost the
// rasterizer one cell a row, where a long slanting chord or a curve costs one a pixel.
QPainterPath ToQPainterPathNear(const TRecordedPathData& aPath, TFillRule aRule,
                                const std::function<bool(const QRectF&)>& aReaches) {
    QPainterPath path;
    path.setFillRule(aRule == TFillRule::frEvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    struct TBox {
        float Left, Top, Right, Bottom;
        // Grows the box to take in a point; the box must already hold a real one, as zeros would
        // pull it to the origin.
        void Add(const TPointF& p) {
            Left = std::min(Left, p.X);
            Top = std::min(Top, p.Y);
            Right = std::max(Right, p.X);
            Bottom = std::max(Bottom, p.Y);
        }
    };
    // Two pixels more: a segment's anti-aliased edge reaches the pixel next to it.
    const auto reaches = [&aReaches](const TBox& b) {
        return aReaches(QRectF(QPointF(b.Left - 2, b.Top - 2), QPointF(b.Right + 2, b.Bottom + 2)));
    };
    bool open = false;
    // The end of the last segment read. The path's own position cannot serve, because it lags
    // behind while a run is pending.
    TPointF current;
    bool inRun = false;
    TPointF runStart;
    TPointF runEnd;
    TBox runBox{};
    // Writes the pending run, if there is one. A run from (0,0) to (8,5) becomes lines to (8,0)
    // and (8,5); the corner takes its coordinates from the run's two ends, so it stays inside the
    // run's box.
    const auto endRun = [&] {
        if (inRun) {
            path.lineTo(runEnd.X, runStart.Y);
            path.lineTo(runEnd.X, runEnd.Y);
            inRun = false;
        }
    };
    for (const TPathCommand& command : aPath.Commands()) {
        const TPointF* p = command.Points;
        const int32_t count = command.PointCount();
        const bool finite = AllPointsFinite(command);
        if (!finite) {
            // The run has to be written before its figure ends, or the figure would stop at the
            // run's start and be closed by the fill along another line.
            endRun();
            open = false;
            continue;
        }
        if (command.Kind == TPathCommandKind::pckClosePath) {
            endRun();
            if (open) {
                // The closing line is not tested against the area; it is kept as it is.
                path.closeSubpath();
            }
            open = false;
            continue;
        }
        const TPointF end = p[count - 1];
        if (command.Kind == TPathCommandKind::pckMoveTo || !open) {
            endRun();
            path.moveTo(end.X, end.Y);
            current = end;
            open = true;
            continue;
        }
        // The box starts at the current point, where the segment begins, and takes in the control
        // points too. A Bézier curve lies within the hull of its points, so the box may be too
        // large but never too small.
        TBox box{current.X, current.Y, current.X, current.Y};
        for (int32_t i = 0; i < count; ++i) {
            box.Add(p[i]);
        }
        if (reaches(box)) {
            endRun();
            switch (command.Kind) {
            case TPathCommandKind::pckLineTo:
                path.lineTo(p[0].X, p[0].Y);
                break;
            case TPathCommandKind::pckQuadCurveTo:
                path.quadTo(p[0].X, p[0].Y, p[1].X, p[1].Y);
                break;
            default:
                path.cubicTo(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y);
                break;
            }
        } else {
            // Two segments that each miss the area can have a common box that meets it. With an
            // area of 0 to 10 both ways, a line from (-20,5) to (-10,-10) passes on the left and
            // one on to (5,-20) passes above, but together they span -20 to 5 both ways. The run
            // then ends at (-10,-10) and a new one begins.
            TBox joined = runBox;
            joined.Add({box.Left, box.Top});
            joined.Add({box.Right, box.Bottom});
            if (inRun && reaches(joined)) {
                endRun();
            }
            if (!inRun) {
                inRun = true;
                runStart = current;
                // With no run open, runBox is left over from an earlier run or still zero, so what
                // was joined to it is dropped for the segment's own box.
                joined = box;
            }
            runBox = joined;
            runEnd = end;
        }
        current = end;
    }
    // A path may end in a run without a close; its end point still has to be written.
    endRun();
    return path;
}

// A figure of a path to be filled: where it starts and its segments, the line back to its start
// included (a fill closes every figure).
struct TFillSegment {
    // Kind tells how many of Points count: one for a line, two for a quadratic and three for a
    // cubic curve, the last of them being the segment's end.
    TPathCommandKind Kind;
    TPointF From;
    TPointF Points[3];
    // The box around From and the points in use, control points included. It is worked out once
    // here because every band tests it again.
    float Left;
    float Top;
    float Right;
    float Bottom;
};
struct TFillFigure {
    std::vector<TFillSegment> Segments;
};

// Splits the path into closed figures. MoveTo (0,0), LineTo (10,0), LineTo (10,10) and a close
// give one figure of three segments, the last from (10,10) back to (0,0). A lone move leaves a
// figure without segments.
std::vector<TFillFigure> FillFigures(const TRecordedPathData& aPath) {
    std::vector<TFillFigure> figures;
    bool open = false;
    TPointF start;
    TPointF current;
    const auto closeFigure = [&] {
        // A figure already back at its start gets no line of zero length. An open figure has been
        // appended to the list, so back() refers to it.
        if (open && !(current == start)) {
            figures.back().Segments.push_back({TPathCommandKind::pckLineTo,
                                               current,
                                               {start, {}, {}},
                                               std::min(current.X, start.X),
                                               std::min(current.Y, start.Y),
                                               std::max(current.X, start.X),
                                               std::max(current.Y, start.Y)});
        }
        open = false;
    };
    for (const TPathCommand& command : aPath.Commands()) {
        const TPointF* p = command.Points;
        const int32_t count = command.PointCount();
        const bool finite = AllPointsFinite(command);
        // A non-finite point ends the figure just as a close does: the line back to the start is
        // added from the last good point.
        if (!finite || command.Kind == TPathCommandKind::pckClosePath) {
            closeFigure();
            continue;
        }
        const TPointF end = p[count - 1];
        if (command.Kind == TPathCommandKind::pckMoveTo || !open) {
            closeFigure();
            figures.emplace_back();
            // For a segment without an open figure this is its end point, the same rule the path
            // conversions follow.
            start = current = end;
            open = true;
            continue;
        }
        TFillSegment segment{
            command.Kind, current,   {p[0], count > 1 ? p[1] : TPointF{}, count > 2 ? p[2] : TPointF{}},
            current.X,    current.Y, current.X,
            current.Y};
        for (int32_t i = 0; i < count; ++i) {
            segment.Left = std::min(segment.Left, p[i].X);
            segment.Top = std::min(segment.Top, p[i].Y);
            segment.Right = std::max(segment.Right, p[i].X);
            segment.Bottom = std::max(segment.Bottom, p[i].Y);
        }
        figures.back().Segments.push_back(segment);
        current = end;
    }
    closeFigure();
    return figures;
}

// The default covers lines, among them the closing lines added by FillFigures.
TPointF SegmentEnd(const TFillSegment& aSegment) {
    switch (aSegment.Kind) {
    case TPathCommandKind::pckQuadCurveTo:
        return aSegment.Points[1];
    case TPathCommandKind::pckCurveTo:
        return aSegment.Points[2];
    default:
        return aSegment.Points[0];
    }
}

// The figures cut to what reaches the rows aTop to aBottom of a canvas aWidth wide, for a fill whose
// pixels in those rows stay the whole path's: each figure starts at its first segment that reaches
// them, the runs between such segments (each wholly above, below, left or right of them) become a
// horizontal and a vertical line between their ends, and a figure wholly above or below is left out.
// Filling adds cover along the figure's segments in any order; a run above, below or right adds none
// to the rows, one on the left the same as any path between its ends that stays there. A figure that
// reaches them nowhere may still go round them: it is kept, as runs.
QPainterPath FiguresInRows(const std::vector<TFillFigure>& aFigures, TFillRule aRule, float aWidth,
                           float aTop, float aBottom) {
    QPainterPath path;
    path.setFillRule(aRule == TFillRule::frEvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    // Two pixels more: a segment's anti-aliased edge reaches the pixel next to it.
    const auto inRows = [aTop, aBottom](float aTopOf, float aBottomOf) {
        // Both limits are included: for rows from 0 to 64 a segment whose lowest point is at -2
        // still counts, one at -3 does not.
        return aBottomOf >= aTop - 2 && aTopOf <= aBottom + 2;
    };
    const auto reaches = [&inRows, aWidth](float aLeft, float aTopOf, float aRight, float aBottomOf) {
        return inRows(aTopOf, aBottomOf) && aRight >= -2 && aLeft <= aWidth + 2;
    };
    const auto segmentReaches = [&reaches](const TFillSegment& aSegment) {
        return reaches(aSegment.Left, aSegment.Top, aSegment.Right, aSegment.Bottom);
    };
    for (const TFillFigure& figure : aFigures) {
        const std::vector<TFillSegment>& segments = figure.Segments;
        size_t first = 0;
        // The figure is closed, so it can be walked from any of its segments. Starting at one that
        // reaches the rows keeps a run from being split across the start and end of the walk.
        while (first < segments.size() && !segmentReaches(segments[first])) {
            ++first;
        }
        // Nothing touches the visible rows, yet the figure may enclose them: a rectangle from
        // (-100,-100) to (1000,1000) round a canvas 200 wide has sides that pass the rows at x =
        // -100 and x = 1000. Its winding fills the band, so it is kept when any segment shares the
        // rows.
        if (first == segments.size()) {
            bool anyInRows = false;
            for (const TFillSegment& segment : segments) {
                anyInRows = anyInRows || inRows(segment.Top, segment.Bottom);
            }
            if (!anyInRows || segments.empty()) {
                continue;
            }
            first = 0;
        }
        path.moveTo(segments[first].From.X, segments[first].From.Y);
        bool inRun = false;
        TPointF runStart;
        TPointF runEnd;
        const auto endRun = [&] {
            if (inRun) {
                path.lineTo(runEnd.X, runStart.Y);
                path.lineTo(runEnd.X, runEnd.Y);
                inRun = false;
            }
        };
        float runLeft = 0;
        float runTop = 0;
        float runRight = 0;
        float runBottom = 0;
        for (size_t k = 0; k < segments.size(); ++k) {
            // Goes once round the figure: with five segments and first at 2 the order is 2, 3, 4,
            // 0, 1.
            const TFillSegment& segment = segments[(first + k) % segments.size()];
            if (!segmentReaches(segment)) {
                // A run keeps to one side of the rows: one that would reach them as a whole ends first.
                const float left = std::min(runLeft, segment.Left);
                const float top = std::min(runTop, segment.Top);
                const float right = std::max(runRight, segment.Right);
                const float bottom = std::max(runBottom, segment.Bottom);
                // The four limits above mean something only while a run is open; otherwise they
                // are stale, and the other branch starts afresh from the segment's own box.
                if (inRun && !reaches(left, top, right, bottom)) {
                    runLeft = left;
                    runTop = top;
                    runRight = right;
                    runBottom = bottom;
                } else {
                    endRun();
                    inRun = true;
                    runStart = segment.From;
                    runLeft = segment.Left;
                    runTop = segment.Top;
                    runRight = segment.Right;
                    runBottom = segment.Bottom;
                }
                runEnd = SegmentEnd(segment);
                continue;
            }
            endRun();
            const TPointF* p = segment.Points;
            switch (segment.Kind) {
            case TPathCommandKind::pckQuadCurveTo:
                path.quadTo(p[0].X, p[0].Y, p[1].X, p[1].Y);
                break;
            case TPathCommandKind::pckCurveTo:
                path.cubicTo(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y);
                break;
            default:
                path.lineTo(p[0].X, p[0].Y);
                break;
            }
        }
        endRun();
        // The walk has come back to where it started, so closing adds no visible line.
        path.closeSubpath();
    }
    return path;
}

// Leading means left across and top down, trailing right and bottom; centre across with trailing
// down gives AlignHCenter and AlignBottom.
Qt::Alignment AlignmentOf(const TTextSettings& aSettings) {
    Qt::Alignment alignment;
    switch (aSettings.HorzAlign) {
    case TTextAlign::taLeading:
        alignment |= Qt::AlignLeft;
        break;
    case TTextAlign::taCenter:
        alignment |= Qt::AlignHCenter;
        break;
    case TTextAlign::taTrailing:
        alignment |= Qt::AlignRight;
        break;
    }
    switch (aSettings.VertAlign) {
    case TTextAlign::taLeading:
        alignment |= Qt::AlignTop;
        break;
    case TTextAlign::taCenter:
        alignment |= Qt::AlignVCenter;
        break;
    case TTextAlign::taTrailing:
        alignment |= Qt::AlignBottom;
        break;
    }
    return alignment;
}

} // namespace

// The image is a view of the bitmap's pixels, not a copy: the bitmap must outlive it and keep its
// storage meanwhile. Rows follow each other without padding, so a bitmap 100 wide has 400 bytes a
// row. An empty bitmap gives a null image.
QImage BitmapImage(const TCanvasBitmap& aBitmap) {
    if (aBitmap.IsEmpty()) {
        return {};
    }
    return QImage(reinterpret_cast<const uchar*>(aBitmap.Pixels().data()), aBitmap.Width(), aBitmap.Height(),
                  static_cast<qsizetype>(aBitmap.Width()) * 4, QImage::Format_ARGB32_Premultiplied);
}

// The painter is only created here; BeginScene opens it on the device. fImage is set just for a
// QImage, which is what lets CopyToBitmap read pixels back.
TQtCanvas::TQtCanvas(QPaintDevice& aDevice)
    : fDevice(&aDevice), fOwnPainter(std::make_unique<QPainter>()), fPainter(fOwnPainter.get()),
      fWidth(aDevice.width()), fHeight(aDevice.height()) {
    if (aDevice.devType() == QInternal::Image) {
        fImage = static_cast<QImage*>(&aDevice);
    }
}

// Without fOwnPainter the scene methods treat the painter as lent: it must be active when a scene
// begins and must outlive the canvas. A negative size counts as 0.
TQtCanvas::TQtCanvas(QPainter& aPainter, int32_t aWidth, int32_t aHeight)
    : fPainter(&aPainter), fWidth(std::max(0, aWidth)), fHeight(std::max(0, aHeight)) {
    if (aPainter.device() != nullptr && aPainter.device()->devType() == QInternal::Image) {
        fImage = static_cast<QImage*>(aPainter.device());
    }
}

// Scenes left open are ended, so a lent painter gets its state back and an owned one is ended
// before it is destroyed.
TQtCanvas::~TQtCanvas() {
    while (fSceneDepth > 0) {
        EndScene();
    }
}

// Limits Clear and FillPath to an area; an empty one brings back whole painting, and aReaches is
// then not asked. The default test rounds the box outwards to whole pixels and looks at fExactArea
// when called, so it belongs to this canvas object.
void TQtCanvas::SetExactArea(const QRegion& aArea, std::function<bool(const QRectF&)> aReaches) {
    fExactArea = aArea;
    fReaches = aReaches ? std::move(aReaches)
                        : [this](const QRectF& aBox) { return fExactArea.intersects(aBox.toAlignedRect()); };
}

// Scenes nest, and only the outermost touches the painter. False leaves the depth unchanged, so a
// failed call must not be paired with EndScene.
bool TQtCanvas::BeginScene() {
    if (fSceneDepth == 0) {
        if (fOwnPainter != nullptr) {
            if (fDevice->width() <= 0 || fDevice->height() <= 0 || !fOwnPainter->begin(fDevice)) {
                return false;
            }
            // The device may have been resized since the canvas was made, so its size is taken
            // anew for each outermost scene.
            fWidth = fDevice->width();
            fHeight = fDevice->height();
        } else if (!fPainter->isActive()) {
            return false;
        } else {
            // The painter's own state comes back at the end of the scene.
            fPainter->save();
        }
        fPainter->setRenderHint(QPainter::Antialiasing, true);
        fPainter->setRenderHint(QPainter::TextAntialiasing, true);
        fPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
    ++fSceneDepth;
    return true;
}

void TQtCanvas::EndScene() {
    if (fSceneDepth == 0) {
        return;
    }
    if (--fSceneDepth > 0) {
        return;
    }
    // States saved but not restored in the scene go first. After BeginScene and one SaveState a
    // lent painter holds two saved states: this loop takes back the second, and the restore below
    // the one from BeginScene.
    for (; fSavedCount > 0; --fSavedCount) {
        fPainter->restore();
    }
    if (fOwnPainter != nullptr) {
        fOwnPainter->end();
    } else {
        fPainter->restore();
    }
}

// Sets both values for each drawing call, as a lent painter may arrive with others. The opacity
// multiplies the colour's own alpha.
void TQtCanvas::Prepare(float aOpacity) {
    fPainter->setOpacity(Clamped(aOpacity));
    fPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// aThickness must be above 0, since dash lengths are divided by it; the stroke methods check this
// before they call.
QPen TQtCanvas::Pen(uint32_t aColor, float aThickness) const {
    QPen pen(ToQColor(aColor));
    pen.setWidthF(aThickness);
    pen.setCapStyle(StrokeCap() == TStrokeCap::scRound ? Qt::RoundCap : Qt::FlatCap);
    switch (StrokeJoin()) {
    case TStrokeJoin::sjMiter:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    case TStrokeJoin::sjRound:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    case TStrokeJoin::sjBevel:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    }
    const std::vector<float>& dashes = DashPattern();
    if (!dashes.empty()) {
        // Qt measures dashes in pen widths, the canvas in pixels.
        QList<qreal> pattern;
        for (const float length : dashes) {
            // A dash of 6 pixels with a pen 2 wide becomes 3; the offset is converted the same
            // way.
            pattern.append(length / aThickness);
        }
        pen.setDashPattern(pattern);
        pen.setDashOffset(DashOffset() / aThickness);
    }
    return pen;
}

void TQtCanvas::Clear(uint32_t aColor) {
    if (!Ready()) {
        return;
    }
    fPainter->save();
    fPainter->setOpacity(1);
    // Source mode replaces the pixels, alpha included, so clearing to a transparent colour erases
    // instead of leaving the old picture.
    fPainter->setCompositionMode(QPainter::CompositionMode_Source);
    if (fExactArea.isEmpty()) {
        fPainter->fillRect(QRect(0, 0, fWidth, fHeight), ToQColor(aColor));
    } else {
        // A pixel more: where the device has more pixels than the canvas units, those the area's edges
        // cut are cleared whole.
        for (const QRect& rect : fExactArea) {
            fPainter->fillRect(rect.adjusted(-1, -1, 1, 1), ToQColor(aColor));
        }
    }
    fPainter->restore();
}

void TQtCanvas::FillRect(const TRectF& aRect, uint32_t aColor, float aOpacity) {
    if (!Ready()) {
        return;
    }
    Prepare(aOpacity);
    fPainter->fillRect(ToQRectF(aRect), ToQColor(aColor));
}

void TQtCanvas::FillPath(const TRecordedPathData& aPath, uint32_t aColor, float aOpacity) {
    if (!Ready()) {
        return;
    }
    Prepare(aOpacity);
    // Banding serves only whole painting; with an exact area the path is thinned by
    // ToQPainterPathNear instead.
    if (fExactArea.isEmpty() && fFillBand > 0 && aPath.Commands().size() >= kBandedFillCommands) {
        // The rasterizer's work on a long outline grows faster than the outline: band by band, each
        // with what reaches its rows, is less.
        const std::vector<TFillFigure> figures = FillFigures(aPath);
        // A band of 64 on a canvas 150 high gives rows 0 to 64, 64 to 128 and 128 to 150. The
        // clips meet without overlapping, so a translucent colour is not laid on twice.
        for (int32_t top = 0; top < fHeight; top += fFillBand) {
            const int32_t bottom = std::min(top + fFillBand, fHeight);
            // Each band's clip has to be undone before the next: clips intersect, and two
            // different bands have no rows in common.
            fPainter->save();
            fPainter->setClipRect(QRect(0, top, fWidth, bottom - top), Qt::IntersectClip);
            fPainter->fillPath(FiguresInRows(figures, FillRule(), static_cast<float>(fWidth),
                                             static_cast<float>(top), static_cast<float>(bottom)),
                               ToQColor(aColor));
            fPainter->restore();
        }
        return;
    }
    fPainter->fillPath(fExactArea.isEmpty() ? ToQPainterPath(aPath, FillRule())
                                            : ToQPainterPathNear(aPath, FillRule(), fReaches),
                       ToQColor(aColor));
}

void TQtCanvas::StrokePath(const TRecordedPathData& aPath, uint32_t aColor, float aThickness,
                           float aOpacity) {
    // The negated comparison also turns away NaN, for which a plain test for 0 or less would be
    // false.
    if (!Ready() || !(aThickness > 0) || !std::isfinite(aThickness)) {
        return;
    }
    Prepare(aOpacity);
    fPainter->strokePath(ToQPainterPath(aPath, FillRule()), Pen(aColor, aThickness));
}

void TQtCanvas::FillEllipse(const TRectF& aRect, uint32_t aColor, float aOpacity) {
    if (!Ready()) {
        return;
    }
    Prepare(aOpacity);
    QPainterPath path;
    path.addEllipse(ToQRectF(aRect));
    fPainter->fillPath(path, ToQColor(aColor));
}

void TQtCanvas::StrokeEllipse(const TRectF& aRect, uint32_t aColor, float aThickness, float aOpacity) {
    if (!Ready() || !(aThickness > 0) || !std::isfinite(aThickness)) {
        return;
    }
    Prepare(aOpacity);
    QPainterPath path;
    path.addEllipse(ToQRectF(aRect));
    fPainter->strokePath(path, Pen(aColor, aThickness));
}

void TQtCanvas::StrokeLine(const TPointF& aFrom, const TPointF& aTo, uint32_t aColor, float aThickness,
                           float aOpacity) {
    if (!Ready() || !(aThickness > 0) || !std::isfinite(aThickness)) {
        return;
    }
    Prepare(aOpacity);
    QPainterPath path;
    path.moveTo(aFrom.X, aFrom.Y);
    path.lineTo(aTo.X, aTo.Y);
    fPainter->strokePath(path, Pen(aColor, aThickness));
}

// Reads back from the image painted on and returns False for any other device. It does not ask for
// an open scene.
bool TQtCanvas::CopyToBitmap(const TRect& aSource, TCanvasBitmap& aTarget) {
    if (fImage == nullptr) {
        return false;
    }
    const int32_t width = std::max(0, aSource.Width());
    const int32_t height = std::max(0, aSource.Height());
    aTarget.SetSize(width, height);
    const QImage source = fImage->format() == QImage::Format_ARGB32_Premultiplied
                              ? *fImage
                              : fImage->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only the part inside the image is copied, at its own place in the target: with aSource.Left
    // at -5, image column 0 lands in target column 5, and with Top at -3, row 0 lands in target
    // row 3. Nothing here writes the remaining target pixels.
    const int32_t left = std::max(aSource.Left, 0);
    const int32_t right = std::min(aSource.Right, source.width());
    for (int32_t y = std::max(aSource.Top, 0); y < std::min(aSource.Bottom, source.height()); ++y) {
        if (left < right) {
            const auto* row = reinterpret_cast<const TBitmapPixel*>(source.constScanLine(y));
            std::copy(row + left, row + right, aTarget.ScanLine(y - aSource.Top) + (left - aSource.Left));
        }
    }
    return true;
}

// Replaces the target pixels, alpha included, and scales without smoothing, so enlarged pixels
// keep hard edges.
void TQtCanvas::StretchBitmap(const TCanvasBitmap& aBitmap, const TRect& aDest) {
    if (!Ready() || aBitmap.IsEmpty() || aDest.Width() <= 0 || aDest.Height() <= 0) {
        return;
    }
    fPainter->save();
    fPainter->setOpacity(1);
    fPainter->setCompositionMode(QPainter::CompositionMode_Source);
    fPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    fPainter->drawImage(QRect(aDest.Left, aDest.Top, aDest.Width(), aDest.Height()), BitmapImage(aBitmap));
    fPainter->restore();
}

// The view made by BitmapImage is needed only during this call, while aBitmap is alive.
void TQtCanvas::DrawBitmap(const TCanvasBitmap& aBitmap, const TRectF& aDest, float aOpacity) {
    DrawImage(BitmapImage(aBitmap), aDest, aOpacity);
}

// The image is stretched to aDest without keeping its proportions, smoothed by the hint set in
// BeginScene.
void TQtCanvas::DrawImage(const QImage& aImage, const TRectF& aDest, float aOpacity) {
    if (!Ready() || aImage.isNull() || !(aDest.Width() > 0) || !(aDest.Height() > 0)) {
        return;
    }
    Prepare(aOpacity);
    fPainter->drawImage(ToQRectF(aDest), aImage);
}

void TQtCanvas::DrawPixmap(const QPixmap& aPixmap, const TRectF& aDest, float aOpacity) {
    if (!Ready() || aPixmap.isNull() || !(aDest.Width() > 0) || !(aDest.Height() > 0)) {
        return;
    }
    Prepare(aOpacity);
    fPainter->drawPixmap(ToQRectF(aDest), aPixmap, QRectF(aPixmap.rect()));
}

// Starts from the active painter's font, otherwise from the default one, so measuring without a
// family inside and outside a scene can use different fonts.
QFont TQtCanvas::FontOf(const TTextSettings& aSettings) const {
    QFont font = fPainter != nullptr && fPainter->isActive() ? fPainter->font() : QFont();
    if (!aSettings.FontFamily.empty()) {
        font.setFamilies({ToQString(aSettings.FontFamily)});
    }
    // The size is capped before rounding so it fits an int, and is at least 1 because Qt rejects a
    // pixel size of 0: 12.5 becomes 13 and 0.3 becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::min(aSettings.FontSize, 1.0e6f)))));
    return font;
}

void TQtCanvas::FillText(const TRectF& aRect, std::u16string_view aText, const TTextSettings& aSettings,
                         float aOpacity) {
    if (!Ready() || aText.empty() || !(aSettings.FontSize > 0) || !std::isfinite(aSettings.FontSize)) {
        return;
    }
    fPainter->save();
    Prepare(aOpacity);
    fPainter->setFont(FontOf(aSettings));
    fPainter->setPen(ToQColor(aSettings.Color));
    const QRectF rect = ToQRectF(aRect);
    // Text larger than the rectangle is cut off at its edges; the save above keeps this clip, the
    // font and the pen from later drawing.
    fPainter->setClipRect(rect, Qt::IntersectClip);
    fPainter->drawText(rect, static_cast<int>(AlignmentOf(aSettings)), ToQString(aText));
    fPainter->restore();
}

TPointF TQtCanvas::MeasureText(std::u16string_view aText, const TTextSettings& aSettings) {
    if (!(aSettings.FontSize > 0) || !std::isfinite(aSettings.FontSize)) {
        return {};
    }
    const QFontMetricsF metrics(FontOf(aSettings));
    // The huge rectangle leaves the text unconstrained, so the result is its natural size; line
    // breaks in the text still start new lines.
    const QRectF box =
        metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, ToQString(aText));
    return {static_cast<float>(box.width()), static_cast<float>(box.height())};
}

bool TQtCanvas::DrawSVGDocument(std::span<const uint8_t> aDocument, const TPointF& aOrigin, double aScale) {
    if (!Ready() || aDocument.empty() || !(aScale > 0) || !std::isfinite(aScale) ||
        !std::isfinite(aOrigin.X) || !std::isfinite(aOrigin.Y)) {
        return false;
    }
    // The bytes are copied into the QByteArray and parsed anew at each call.
    QSvgRenderer renderer(QByteArray(reinterpret_cast<const char*>(aDocument.data()),
                                     static_cast<qsizetype>(aDocument.size())));
    if (!renderer.isValid()) {
        return false;
    }
    fPainter->save();
    Prepare(1);
    // Moving before scaling keeps aOrigin in canvas units: with origin (100,50) and scale 2, the
    // document's point (10,20) lands at (120,90).
    fPainter->translate(aOrigin.X, aOrigin.Y);
    fPainter->scale(aScale, aScale);
    // The view box onto itself: user units stay user units under the transform above.
    renderer.render(fPainter, renderer.viewBoxF());
    fPainter->restore();
    return true;
}

// The base class state is saved in any case, the painter's only when Ready() holds; fSavedCount
// counts the latter for RestoreState and EndScene.
void TQtCanvas::SaveState() {
    TCanvas::SaveState();
    if (Ready()) {
        fPainter->save();
        ++fSavedCount;
    }
}

void TQtCanvas::RestoreState() {
    TCanvas::RestoreState();
    // Without the count, a restore too many would take back the state BeginScene saved on a lent
    // painter.
    if (Ready() && fSavedCount > 0) {
        fPainter->restore();
        --fSavedCount;
    }
}

} // namespace qm
