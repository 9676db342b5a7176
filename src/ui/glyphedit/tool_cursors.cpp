/*
 * Draws the editor's cursor pictures and hands them to the screen's cursor list.
 * RegisterToolCursors walks kToolCursors, and for each entry CursorPicture paints either a figure
 * of its own or an arrow or cross hairs with a small Badge beside it, while Outlined does the
 * stroking. The figures are laid out as offsets from the hot spot, so changing a hot spot in the
 * table shifts the whole drawing inside the 32-pixel square.
 */
#include "ui/glyphedit/tool_cursors.h"

#include "ui/shell/main_thread_check.h"
#include "ui/shell/screen_cursors.h"

#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

namespace qm {

namespace {

// Every figure is drawn black with a white rim, so that it shows on light and dark views alike.
void Outlined(QPainter& aPainter, const QPainterPath& aPath, bool aFilled) {
    // The painter is shared by successive calls and may still hold the black brush of a filled
    // figure, so the brush is cleared before the rim is stroked.
    aPainter.setBrush(Qt::NoBrush);
    aPainter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    aPainter.drawPath(aPath);
    if (aFilled) {
        aPainter.fillPath(aPath, Qt::white);
    }
    // The black line is 1 wide over a white one 3 wide, which leaves one pixel of white on either
    // side. Drawn the other way round, the white would cover the black.
    aPainter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    aPainter.setBrush(aFilled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    aPainter.drawPath(aPath);
}

// The arrow pointer with its tip at aTip, pointing up and left.
QPainterPath ArrowAt(QPointF aTip) {
    // The outline spans 10 units to the right of the tip and 15 below it, which is why the caller
    // puts the badge at an offset of (11, 13).
    QPainterPath arrow;
    arrow.moveTo(aTip);
    arrow.lineTo(aTip + QPointF(0, 13));
    arrow.lineTo(aTip + QPointF(3.5, 10));
    arrow.lineTo(aTip + QPointF(6, 15));
    arrow.lineTo(aTip + QPointF(8, 14));
    arrow.lineTo(aTip + QPointF(5.5, 9));
    arrow.lineTo(aTip + QPointF(10, 9));
    arrow.closeSubpath();
    return arrow;
}

// Cross hairs centred on aCentre, with a gap in the middle and the centre pixel set.
QPainterPath CrossAt(QPointF aCentre) {
    QPainterPath cross;
    // The arms run from 3 to 8 units off the centre. For a centre of 15.5 the right arm goes from
    // 18.5 to 23.5, and the centre square covers 15 to 16.
    for (const QPointF& direction : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
        cross.moveTo(aCentre + direction * 3);
        cross.lineTo(aCentre + direction * 8);
    }
    cross.addRect(QRectF(aCentre, QSizeF(1, 1)).translated(-0.5, -0.5));
    return cross;
}

// Builds the small mark that tells apart tools sharing the same pointer. aAt is the top left
// corner of its box, and a number without a case gives an empty path, which draws nothing.
QPainterPath Badge(int32_t aNumber, QPointF aAt) {
    QPainterPath badge;
    const QRectF box(aAt, QSizeF(8, 8));
    switch (aNumber) {
    case glyphcursor::ZtSELECTCONTOUR:
        badge.addRect(box);
        break;
    case glyphcursor::ZtSELECTPOINT:
    case glyphcursor::ZtMOVEPOINT:
        badge.addRect(QRectF(aAt + QPointF(2, 2), QSizeF(4, 4)));
        // Both point tools show the inner 4 x 4 square; the outer 8 x 8 box marks the moving one.
        if (aNumber == glyphcursor::ZtMOVEPOINT) {
            badge.addRect(box);
        }
        break;
    case glyphcursor::ZtMOVECONTOUR:
        badge.moveTo(box.center().x(), box.top());
        badge.lineTo(box.center().x(), box.bottom());
        badge.moveTo(box.left(), box.center().y());
        badge.lineTo(box.right(), box.center().y());
        break;
    case glyphcursor::ZtROTATE:
        // Angles run counter-clockwise from three o'clock, so the arc starts at the top, sweeps
        // 270 degrees and ends at the right, where a short stroke hints at an arrow head. Without
        // arcMoveTo, arcTo would first draw a line from the path's origin.
        badge.arcMoveTo(box, 90);
        badge.arcTo(box, 90, 270);
        badge.lineTo(box.right() - 3, box.center().y() - 2);
        break;
    case glyphcursor::ZtGUIDELINED:
        badge.moveTo(box.bottomLeft());
        badge.lineTo(box.topRight());
        break;
    case glyphcursor::ZtDUPLICATE:
        badge.moveTo(box.center().x(), box.top());
        badge.lineTo(box.center().x(), box.bottom());
        badge.moveTo(box.left(), box.center().y());
        badge.lineTo(box.right(), box.center().y());
        // The box is grown by one unit on each side, to 10 x 10, so that the plus sign does not
        // touch it.
        badge.addRect(box.adjusted(-1, -1, 1, 1));
        break;
    case glyphcursor::ZtFREEHAND:
        badge.moveTo(box.bottomLeft());
        // The two control points lie in opposite corners, which bends the line into an S.
        badge.cubicTo(box.topLeft(), box.bottomRight(), box.topRight());
        break;
    case glyphcursor::ZtMEASURE:
        badge.addRect(QRectF(aAt, QSizeF(10, 4)));
        badge.moveTo(aAt + QPointF(3, 0));
        badge.lineTo(aAt + QPointF(3, 2));
        badge.moveTo(aAt + QPointF(6, 0));
        badge.lineTo(aAt + QPointF(6, 2));
        break;
    case glyphcursor::ZtNEWRECTANGLE:
        badge.addRect(QRectF(aAt, QSizeF(10, 7)));
        break;
    case glyphcursor::ZtNEWELLIPSE:
        badge.addEllipse(QRectF(aAt, QSizeF(10, 7)));
        break;
    case glyphcursor::ZtFREEDRAW:
        badge.addEllipse(box);
        break;
    case glyphcursor::ZtSEGMENT:
        badge.moveTo(box.bottomLeft());
        badge.quadTo(box.topLeft(), box.topRight());
        break;
    default:
        break;
    }
    return badge;
}

QPixmap CursorPicture(const TToolCursorSpec& aSpec) {
    QImage image(kToolCursorSize, kToolCursorSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Pixel centres at half coordinates, so that one-pixel lines fill whole pixels.
    const QPointF hot = QPointF(aSpec.HotSpot) + QPointF(0.5, 0.5);
    switch (aSpec.Number) {
    case glyphcursor::ZtZOOMIN:
    case glyphcursor::ZtZOOMOUT: {
        QPainterPath glass;
        glass.addEllipse(hot, 7, 7);
        // The handle starts about 7.07 units from the centre, just at the rim of the lens of
        // radius 7. With the hot spot at 14 it ends at 26.5, inside the picture.
        glass.moveTo(hot + QPointF(5, 5));
        glass.lineTo(hot + QPointF(12, 12));
        Outlined(painter, glass, false);
        QPainterPath sign;
        sign.moveTo(hot + QPointF(-3, 0));
        sign.lineTo(hot + QPointF(3, 0));
        if (aSpec.Number == glyphcursor::ZtZOOMIN) {
            sign.moveTo(hot + QPointF(0, -3));
            sign.lineTo(hot + QPointF(0, 3));
        }
        sign.addRect(QRectF(hot, QSizeF(1, 1)).translated(-0.5, -0.5));
        Outlined(painter, sign, false);
        break;
    }
    case glyphcursor::ZtADDCONTOUR: {
        // A pen nib whose point is the hot spot.
        QPainterPath nib;
        nib.moveTo(hot);
        nib.lineTo(hot + QPointF(3, -9));
        // The nib reaches 19 units right and up; from the hot spot (11, 21) that is (30.5, 2.5),
        // still inside the picture. A larger nib needs a different hot spot.
        nib.lineTo(hot + QPointF(13, -19));
        nib.lineTo(hot + QPointF(19, -13));
        nib.lineTo(hot + QPointF(9, -3));
        nib.closeSubpath();
        Outlined(painter, nib, false);
        QPainterPath point;
        point.addRect(QRectF(hot, QSizeF(1, 1)).translated(-0.5, -0.5));
        Outlined(painter, point, true);
        break;
    }
    case glyphcursor::ZtKNIFE: {
        QPainterPath blade;
        blade.moveTo(hot);
        blade.lineTo(hot + QPointF(12, -14));
        blade.lineTo(hot + QPointF(15, -11));
        blade.closeSubpath();
        blade.moveTo(hot + QPointF(13, -13));
        blade.lineTo(hot + QPointF(20, -20));
        Outlined(painter, blade, true);
        break;
    }
    case glyphcursor::ZtPAINTBUCKET: {
        QPainterPath bucket;
        bucket.moveTo(hot + QPointF(4, -4));
        bucket.lineTo(hot + QPointF(12, -12));
        bucket.lineTo(hot + QPointF(19, -5));
        bucket.lineTo(hot + QPointF(11, 3));
        bucket.closeSubpath();
        Outlined(painter, bucket, false);
        // The drop that falls on the hot spot.
        QPainterPath drop;
        drop.moveTo(hot);
        drop.lineTo(hot + QPointF(0, -5));
        drop.lineTo(hot + QPointF(4, -4));
        drop.closeSubpath();
        Outlined(painter, drop, true);
        break;
    }
    case glyphcursor::ZtSELECTCONTOUR:
    case glyphcursor::ZtMOVECONTOUR:
    case glyphcursor::ZtROTATE:
    case glyphcursor::ZtGUIDELINED:
    case glyphcursor::ZtDUPLICATE:
    case glyphcursor::ZtSEGMENT:
        Outlined(painter, ArrowAt(hot), true);
        Outlined(painter, Badge(aSpec.Number, hot + QPointF(11, 13)), false);
        break;
    case glyphcursor::ZtFREEDRAWBUSY: {
        QPainterPath brush;
        brush.addEllipse(hot, 6, 6);
        // The disc goes first. The white rim of the cross then keeps the inner part of the arms, 3
        // to 6 units out, visible on the black.
        Outlined(painter, brush, true);
        Outlined(painter, CrossAt(hot), false);
        break;
    }
    default:
        Outlined(painter, CrossAt(hot), false);
        Outlined(painter, Badge(aSpec.Number, hot + QPointF(6, 6)), false);
        break;
    }
    // Drawing has to be finished before the image is converted to a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

void RegisterToolCursors() {
    static int32_t registered = 0;
    // The counter below is a plain static without a lock, so the thread check comes before it is
    // touched.
    AssertMainThread();
    if (registered++ > 0) {
        return;
    }
    TScreenCursors& cursors = ScreenCursors();
    for (const TToolCursorSpec& spec : kToolCursors) {
        // The hot spot is passed as the whole pixel from the table; the half-pixel shift is for
        // drawing alone.
        cursors.Register(spec.Number, QCursor(CursorPicture(spec), spec.HotSpot.x(), spec.HotSpot.y()));
    }
}

} // namespace qm
