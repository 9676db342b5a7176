// The snap sources of the glyph window: the grid lines by spacing, zoom and slant; which sources offer
// candidates under Alt, Shift and the glyph modes; outline points, the mask, the dragged point, and the
// edges of a moved selection.

#include "document/project_settings_records.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/font_data_enums.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "support/test_contours.h"
#include "ui/glyphedit/drag_data.h"
#include "ui/glyphedit/glyph_snap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;

// A 800 x 600 window whose bottom-left pixel shows (0, -100) units at zoom 1.
constexpr double kWindowWidth = 800;
constexpr double kWindowHeight = 600;

class TSnapFixture {
public:
    TSnapFixture() : fSnapper(&fDrag) {
        fDrag.InitSnapDistance(6);
        SetZoom(1);
        fContext.Grid = &fGrid;
        fContext.GuideLines = &fGuides;
        fContext.Outline = &fOutline;
        fContext.Selection = &fSelection;
        fContext.IsMaster = true;
        fContext.Mask = &fMask;
        // A triangle with an off-curve point on its top edge.
        fOutline.Elements().AddPath(
            Make(TBezierCurve::bcQuadraticTTF,
                 {{100, 100, true}, {150, 180, false}, {200, 100, true}, {150, 0, true}}));
        fMask.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, {{500, 300, true}, {600, 300, true}}));
        fGuides.SetShowGuideLines(true);
    }

    void SetZoom(double aZoom) {
        fContext.Zoom = aZoom;
        fContext.VisibleUnits =
            DoubleRect(0, -100 / aZoom, kWindowWidth / aZoom, (kWindowHeight - 100) / aZoom);
        fContext.CenterUnits = {kWindowWidth / 2 / aZoom, (kWindowHeight / 2 - 100) / aZoom};
    }

    // A drag from aStart to aEnd with the keys, then the combination's candidates are offered.
    void Drag(const TCoordinatePoint& aStart, const TCoordinatePoint& aEnd, TShiftState aShift = {}) {
        fDrag.StartFrom(aStart);
        fDrag.UpdateShift(aShift);
        fDrag.MoveTo(aEnd);
        fSnapper.SetContext(fContext);
    }
    TCoordinatePoint SnapAll(const TCoordinatePoint& aStart, const TCoordinatePoint& aEnd,
                             TShiftState aShift = {}) {
        Drag(aStart, aEnd, aShift);
        fSnapper.SnapAll();
        return fDrag.PointEndUnits();
    }
    bool AnyCandidate() const {
        return fDrag.SnapDataPoint()->Available() || fDrag.SnapHorizontal()->Available() ||
               fDrag.SnapVertical()->Available() || fDrag.SnapDiagonal()->Available();
    }

    struct TGridLines {
        std::vector<int32_t> Horizontal;
        std::vector<int32_t> Vertical;
        std::vector<const TGuidelineDiagonal*> Diagonal;
    };
    TGridLines GridLines() {
        fSnapper.SetContext(fContext);
        fSnapper.BuildGridLines(fHorizontalLines, fVerticalLines, fDiagonalLines);
        TGridLines lines;
        for (int32_t i = 0; i < fHorizontalLines.Count(); ++i) {
            lines.Horizontal.push_back(
                static_cast<TGuidelineHorizontal*>(fHorizontalLines.Items(i))->YValue());
        }
        for (int32_t i = 0; i < fVerticalLines.Count(); ++i) {
            lines.Vertical.push_back(static_cast<TGuidelineVertical*>(fVerticalLines.Items(i))->XValue());
        }
        for (int32_t i = 0; i < fDiagonalLines.Count(); ++i) {
            lines.Diagonal.push_back(static_cast<TGuidelineDiagonal*>(fDiagonalLines.Items(i)));
        }
        return lines;
    }

    TGridSettings fGrid;
    TGuideLineSettings fGuides;
    TOutlineBase fOutline{nullptr};
    TOutlineBase fMask{nullptr};
    TPointSelection fSelection;
    TDragData fDrag;
    TGlyphSnapContext fContext;
    TGlyphSnapper fSnapper;
    TObjectList<TGuideline> fHorizontalLines;
    TObjectList<TGuideline> fVerticalLines;
    TObjectList<TGuideline> fDiagonalLines;
};

const TShiftState kShift{TShiftStateItem::ssShift};
const TShiftState kAlt{TShiftStateItem::ssAlt};

// ---- grid lines

// Lines run outwards from the centre's line until one lies past the edge, that one included: the
// list is the centre's run upwards (rightwards), then the run below it.
TEST(GlyphSnapGrid, LinesRunFromTheCentreOneSpacingApartUntilOnePastEachEdge) {
    TSnapFixture f;
    const auto lines = f.GridLines();
    EXPECT_EQ(lines.Vertical, (std::vector<int32_t>{400, 500, 600, 700, 800, 900, 300, 200, 100, 0, -100}));
    EXPECT_EQ(lines.Horizontal, (std::vector<int32_t>{200, 300, 400, 500, 600, 100, 0, -100, -200}));
    EXPECT_TRUE(lines.Diagonal.empty());
}

struct TSpacingCase {
    int32_t MinUnits;
    int32_t MinPixel;
    double Zoom;
    int32_t PixelsPerInch;
    int32_t Spacing;
};

TEST(GlyphSnapGrid, TheSpacingDoublesWhileItMeasuresFewerPixelsThanTheMinimum) {
    const std::vector<TSpacingCase> cases = {
        {100, 16, 1, 96, 100},
        {100, 16, 0.1, 96, 200},
        {10, 16, 1, 96, 20},
        {10, 16, 1, 192, 40},
        {10, 16, 1.6, 96, 10},
        {10, 16, 1.59999, 96, 20},
        {1, 16, 0.001, 96, 16384},
        // A stored minimum of 0 or below counts as 1 unit, a pixel minimum of 0 or below as 1 pixel: the
        // doubling ends, and a 1-unit grid far zoomed out stays a few hundred lines.
        {0, 16, 1, 96, 16},
        {-5, 16, 1, 96, 16},
        {1, 0, 0.001, 96, 1024},
        {1, -3, 0.001, 96, 1024},
    };
    for (const TSpacingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.MinUnits << " units, " << c.MinPixel << " px, zoom " << c.Zoom
                                          << ", " << c.PixelsPerInch << " ppi");
        TSnapFixture f;
        f.fGrid.SetMinGridUnits(c.MinUnits);
        f.fGrid.SetMinGridPixel(c.MinPixel);
        f.fContext.PixelsPerInch = c.PixelsPerInch;
        f.SetZoom(c.Zoom);
        auto lines = f.GridLines();
        std::sort(lines.Vertical.begin(), lines.Vertical.end());
        ASSERT_GE(lines.Vertical.size(), 2U);
        for (size_t i = 1; i < lines.Vertical.size(); ++i) {
            ASSERT_EQ(lines.Vertical[i] - lines.Vertical[i - 1], c.Spacing);
        }
        const TDoubleRect& visible = f.fContext.VisibleUnits;
        EXPECT_LT(lines.Vertical.front(), visible.Left);
        EXPECT_GT(lines.Vertical.back(), visible.Right);
        EXPECT_GE(lines.Vertical.front() + c.Spacing, visible.Left);
        EXPECT_LE(lines.Vertical.back() - c.Spacing, visible.Right);
        EXPECT_LE(lines.Vertical.size(), static_cast<size_t>(kWindowWidth / (c.Spacing * c.Zoom)) + 3);
    }
}

TEST(GlyphSnapGrid, ASlantedGridHasDiagonalLinesAtTheItalicAngleUntilOneMissesTheWindow) {
    TSnapFixture f;
    f.fGrid.SetSlanted(true);
    f.fContext.ItalicAngle = -12;
    const auto lines = f.GridLines();
    EXPECT_TRUE(lines.Vertical.empty());
    EXPECT_EQ(lines.Horizontal.size(), 9U);
    ASSERT_FALSE(lines.Diagonal.empty());
    const TDoubleRect& visible = f.fContext.VisibleUnits;
    const double shift = std::tan(12 * std::numbers::pi / 180);
    // The x of the line's visible segment at the bottom and the top edge.
    auto ends = [&](const TGuidelineDiagonal* g) {
        return std::pair{g->Point1().X + visible.Top * shift, g->Point1().X + visible.Bottom * shift};
    };
    std::vector<int32_t> xs;
    for (const TGuidelineDiagonal* g : lines.Diagonal) {
        EXPECT_EQ(g->GuideType(), TGuideType::gtDiagonalAngle);
        EXPECT_EQ(g->Point1().Y, 0);
        EXPECT_NEAR(g->Angle(), 78, 1e-9);
        xs.push_back(g->Point1().X);
    }
    // The right run ends at the first line whose whole segment lies right of the window, the left run
    // at the first one wholly left of it; every line between is there.
    const auto rightEnd = std::find(xs.begin(), xs.end(), 400 - 100);
    ASSERT_NE(rightEnd, xs.end());
    const TGuidelineDiagonal* lastRight = lines.Diagonal[static_cast<size_t>(rightEnd - xs.begin()) - 1];
    EXPECT_GT(ends(lastRight).first, visible.Right);
    EXPECT_LE(ends(lines.Diagonal[static_cast<size_t>(rightEnd - xs.begin()) - 2]).first, visible.Right);
    EXPECT_LT(ends(lines.Diagonal.back()).second, visible.Left);
    EXPECT_GE(ends(lines.Diagonal[lines.Diagonal.size() - 2]).second, visible.Left);
    std::sort(xs.begin(), xs.end());
    for (size_t i = 1; i < xs.size(); ++i) {
        EXPECT_EQ(xs[i] - xs[i - 1], 100);
    }
}

TEST(GlyphSnapGrid, TheEndSnapsToTheCrossingOfTwoGridLinesOnlyWhenTheGridIsShownAndSnaps) {
    TSnapFixture f;
    f.fGrid.SetVisible(true);
    f.fGrid.SetSnapToGrid(true);
    EXPECT_EQ(f.SnapAll({0, 0}, {396, 203}), (TCoordinatePoint{400, 200}));
    EXPECT_EQ(f.fDrag.SnapSources().Count(), 2);
    EXPECT_EQ(f.SnapAll({0, 0}, {396, 203}, kAlt), (TCoordinatePoint{396, 203}));
    f.fGrid.SetSnapToGrid(false);
    EXPECT_EQ(f.SnapAll({0, 0}, {396, 203}), (TCoordinatePoint{396, 203}));
    f.fGrid.SetSnapToGrid(true);
    f.fGrid.SetVisible(false);
    EXPECT_EQ(f.SnapAll({0, 0}, {396, 203}), (TCoordinatePoint{396, 203}));
}

// ---- guidelines

TEST(GlyphSnapGuidelines, TheEndSnapsToTheNearestPointOfAGuideline) {
    TSnapFixture f;
    f.fGuides.GuidelinesHorizontal()->Add(250);
    f.fGuides.SetSnapGuideLines(true);
    EXPECT_EQ(f.SnapAll({0, 0}, {300, 247}), (TCoordinatePoint{300, 250}));
    EXPECT_EQ(f.fDrag.DiffUnits(), (TPoint{300, 250}));
    f.fGuides.SetShowGuideLines(false);
    EXPECT_EQ(f.SnapAll({0, 0}, {300, 247}), (TCoordinatePoint{300, 247}));
}

TEST(GlyphSnapGuidelines, WithShiftTheCandidateIsTheCrossingWithTheAxisThroughTheStart) {
    TSnapFixture f;
    f.fGuides.GuidelinesHorizontal()->Add(250);
    f.fGuides.SetSnapGuideLines(true);
    EXPECT_EQ(f.SnapAll({300, 100}, {302, 247}, kShift), (TCoordinatePoint{300, 250}));
    EXPECT_EQ(f.fDrag.DiffUnits(), (TPoint{0, 150}));
    // Both crossings of a diagonal: the one on the vertical through the start is nearer.
    TSnapFixture d;
    d.fGuides.GuidelinesDiagonal()->Add(TPoint{0, 0}, TPoint{1, 1}, 45, TGuideType::gtDiagonalAngle);
    d.fGuides.SetSnapGuideLines(true);
    d.Drag({300, 100}, {299, 297}, kShift);
    d.fSnapper.SnapToGuidelines();
    ASSERT_TRUE(d.fDrag.SnapDiagonal()->Available());
    EXPECT_EQ(d.fDrag.SnapDiagonal()->PointUnits().X, 300);
    EXPECT_NEAR(d.fDrag.SnapDiagonal()->PointUnits().Y, 300, 1e-9);
    EXPECT_NEAR(d.fDrag.SnapDiagonal()->Dist(), std::hypot(1, 3), 1e-9);
}

// The horizontal through the start is taken one unit along the axis from the start, not towards the
// end's x + 1, which is the start itself one unit left of it.
TEST(GlyphSnapGuidelines, WithShiftAnEndOneUnitLeftOfTheStartStillFindsTheCrossing) {
    TSnapFixture f;
    f.fGuides.GuidelinesVertical()->Add(297);
    f.fGuides.SetSnapGuideLines(true);
    EXPECT_EQ(f.SnapAll({300, 100}, {299, 101}, kShift), (TCoordinatePoint{297, 100}));
    EXPECT_EQ(f.fDrag.DiffUnits(), (TPoint{-3, 0}));
}

TEST(GlyphSnapGuidelines, ADiagonalGuidelineThroughTwoEqualPointsOffersNothing) {
    for (const TShiftState shift : {TShiftState{}, kShift}) {
        TSnapFixture f;
        f.fGuides.GuidelinesDiagonal()->Add(TPoint{300, 250}, TPoint{300, 250}, 0,
                                            TGuideType::gtDiagonalPoints);
        f.fGuides.SetSnapGuideLines(true);
        f.Drag({0, 0}, {301, 249}, shift);
        f.fSnapper.SnapToGuidelines();
        EXPECT_FALSE(f.AnyCandidate());
    }
}

// ---- outline points

TEST(GlyphSnapPoints, TheEndSnapsToAPointWithinTheRadiusAndAlignsWithOnCurvePoints) {
    TSnapFixture f;
    f.fContext.ElementsSnapTo = true;
    EXPECT_EQ(f.SnapAll({0, 0}, {104, 97}), (TCoordinatePoint{100, 100}));
    ASSERT_EQ(f.fDrag.SnapSources().Count(), 1);
    EXPECT_EQ(f.fDrag.SnapSources().Items(0)->fSnapElement, TSnapElement::sePoint);
    // The chessboard distance: 6 pixels on one axis is at the radius, 7 beyond it.
    EXPECT_EQ(f.SnapAll({0, 0}, {106, 94}), (TCoordinatePoint{100, 100}));
    EXPECT_EQ(f.SnapAll({0, 0}, {107, 107}), (TCoordinatePoint{107, 107}));
    // Far from every point, the end aligns with the on-curve points: x of (150, 0), y of (200, 100).
    EXPECT_EQ(f.SnapAll({0, 0}, {153, 96}), (TCoordinatePoint{150, 100}));
    ASSERT_EQ(f.fDrag.SnapSources().Count(), 2);
    // The off-curve point (150, 180) offers itself and no alignment.
    EXPECT_EQ(f.SnapAll({0, 0}, {40, 183}), (TCoordinatePoint{40, 183}));
    f.fContext.ElementsSnapTo = false;
    EXPECT_EQ(f.SnapAll({0, 0}, {104, 97}), (TCoordinatePoint{104, 97}));
    f.fContext.GlyphMode = TGlyphMode::GM_KnifeStarted;
    EXPECT_EQ(f.SnapAll({0, 0}, {104, 97}), (TCoordinatePoint{100, 100}));
}

TEST(GlyphSnapPoints, TheDraggedPointSnapsBackOtherSelectedPointsOfferNothing) {
    TSnapFixture f;
    f.fContext.ElementsSnapTo = true;
    f.fSelection.AddSelection(0, 0);
    f.fSelection.AddSelection(0, 2);
    TOutlinePath* path = nullptr;
    ASSERT_TRUE(f.fOutline.Elements().ElementAsPath(0, path));
    f.fDrag.StartFrom({100, 100});
    f.fDrag.SnapSelectedPoint(path->Contour().Items(0));
    f.fDrag.MoveTo({103, 98});
    f.fSnapper.SetContext(f.fContext);
    f.fSnapper.SnapAll();
    EXPECT_EQ(f.fDrag.PointEndUnits(), (TCoordinatePoint{100, 100}));
    EXPECT_EQ(f.fDrag.DiffUnits(), (TPoint{0, 0}));
    f.fDrag.MoveTo({203, 98});
    f.fSnapper.SnapAll();
    EXPECT_EQ(f.fDrag.PointEndUnits(), (TCoordinatePoint{203, 98}));
}

TEST(GlyphSnapPoints, TheMaskOffersItsPointsOnAMasterLayerWhenShownAndSnapping) {
    TSnapFixture f;
    f.fContext.ElementsSnapTo = true;
    f.fContext.MaskVisible = true;
    f.fContext.MaskSnapTo = true;
    EXPECT_EQ(f.SnapAll({0, 0}, {503, 302}), (TCoordinatePoint{500, 300}));
    f.fContext.IsMaster = false;
    EXPECT_EQ(f.SnapAll({0, 0}, {503, 302}), (TCoordinatePoint{503, 302}));
    f.fContext.IsMaster = true;
    f.fContext.MaskSnapTo = false;
    EXPECT_EQ(f.SnapAll({0, 0}, {503, 302}), (TCoordinatePoint{503, 302}));
    // A mask with a component beside its contour is no simple outline.
    f.fContext.MaskSnapTo = true;
    f.fMask.Elements().AddComponent();
    ASSERT_EQ(f.fMask.GlyphType(), TGlyphType::gtHybrid);
    EXPECT_EQ(f.SnapAll({0, 0}, {503, 302}), (TCoordinatePoint{503, 302}));
}

TEST(GlyphSnapPoints, AltSwitchesOffEverySourceButGuidelineCreationStillSnapsToOnCurvePoints) {
    TSnapFixture f;
    f.fContext.ElementsSnapTo = true;
    f.fGrid.SetVisible(true);
    f.fGrid.SetSnapToGrid(true);
    f.fGuides.GuidelinesHorizontal()->Add(98);
    f.fGuides.SetSnapGuideLines(true);
    EXPECT_EQ(f.SnapAll({0, 0}, {102, 99}, kAlt), (TCoordinatePoint{102, 99}));
    EXPECT_FALSE(f.AnyCandidate());
    f.Drag({0, 0}, {102, 99}, kAlt);
    f.fSnapper.SnapMovedElements(DoubleRect(-10, -10, 10, 10));
    EXPECT_FALSE(f.AnyCandidate());

    f.fContext.GlyphMode = TGlyphMode::GM_GuidelineHorizontalStarted;
    f.Drag({0, 0}, {30, 102.4}, kAlt);
    f.fSnapper.SnapMovedGuideline();
    EXPECT_EQ(f.fDrag.PointEndUnits().Y, 100);
    ASSERT_EQ(f.fDrag.SnapSources().Count(), 1);
    EXPECT_EQ(f.fDrag.SnapSources().Items(0)->fSnapElement, TSnapElement::sePoint);
    // A vertical guideline measures only x.
    f.fContext.GlyphMode = TGlyphMode::GM_MoveGuidelineVerticalStarted;
    f.Drag({0, 0}, {152, -300});
    f.fSnapper.SnapMovedGuideline();
    EXPECT_EQ(f.fDrag.PointEndUnits(), (TCoordinatePoint{150, 0}));
}

// ---- moved selections, end point

TEST(GlyphSnapEdges, AnEdgeOfTheMovedSelectionSnapsOntoAGuidelineOrAGridLine) {
    TSnapFixture f;
    f.fGuides.GuidelinesHorizontal()->Add(305);
    f.fGuides.GuidelinesVertical()->Add(95);
    f.fGuides.SetSnapGuideLines(true);
    const TDoubleRect box = DoubleRect(100, 0, 200, 300);
    f.Drag({150, 150}, {153, 152});
    f.fSnapper.SnapMovedElements(box);
    // The bottom edge (the larger y, 300) onto 305; the left edge would need 8 pixels.
    EXPECT_EQ(f.fDrag.PointEndUnits(), (TCoordinatePoint{153, 155}));
    EXPECT_EQ(f.fDrag.DiffUnits(), (TPoint{3, 5}));
    // The left edge onto the grid line at x 200, the bottom edge onto y 300.
    TSnapFixture g;
    g.fGrid.SetVisible(true);
    g.fGrid.SetSnapToGrid(true);
    g.Drag({150, 150}, {248, 153});
    g.fSnapper.SnapMovedElements(box);
    EXPECT_EQ(g.fDrag.PointEndUnits(), (TCoordinatePoint{250, 150}));
}

TEST(GlyphSnapEnd, ShiftConstrainsToAnAxisExceptWhenANewObjectIsDrawn) {
    TSnapFixture f;
    f.Drag({0, 0}, {10, 12}, kShift);
    f.fSnapper.CalcEndPoint();
    EXPECT_EQ(f.fDrag.PointEndUnits(), (TCoordinatePoint{0, 12}));
    f.fContext.GlyphMode = TGlyphMode::GM_NewObjectStarted;
    f.Drag({0, 0}, {10, 12}, kShift);
    f.fSnapper.CalcEndPoint();
    EXPECT_EQ(f.fDrag.PointEndUnits(), (TCoordinatePoint{10, 12}));
}

TEST(GlyphSnapEnd, SnappingTheStartPointMovesTheStartOntoTheSnappedPosition) {
    TSnapFixture f;
    f.fContext.ElementsSnapTo = true;
    f.Drag({0, 0}, {0, 0});
    f.fSnapper.SnapStartPoint({198, 103});
    EXPECT_EQ(f.fDrag.PointStartUnits(), (TCoordinatePoint{200, 100}));
    EXPECT_EQ(f.fDrag.PointEndUnits(), (TCoordinatePoint{200, 100}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
