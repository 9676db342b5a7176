// The free-draw layer's strokes: the Shift lock to the axis of the first clear move, the brush width
// limits, removing strokes and the change event.

#include "ui/glyphedit/free_draw_layer.h"

#include <gtest/gtest.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

const TShiftState kShift{TShiftStateItem::ssShift};

TEST(FreeDrawLayer, AShiftStrokeGoingDownLocksToItsStartXUntilShiftIsReleased) {
    TFreeDrawLayer layer;
    int32_t changes = 0;
    layer.SetOnChange([&](TFreeDrawLayer* sender) {
        EXPECT_EQ(sender, &layer);
        ++changes;
    });
    layer.Start(10, 10, 8, true);
    layer.Move(10.0005, 10.0005, kShift); // too small to decide
    EXPECT_EQ(layer.Stroke(0).ShapeDirection(), TShapeDirection::sdUnknown);
    // This move is about 2 across and 40 down from the last point, so the stroke locks vertically.
    // The X it keeps is 10.0005, that of the last point, not the 10 of Start.
    layer.Move(12, -30, kShift);
    layer.Move(40, -60, kShift);
    EXPECT_EQ(layer.Stroke(0).ShapeDirection(), TShapeDirection::sdVert);
    // Without Shift the point is stored unchanged and the lock ends. The next Shift move decides
    // afresh: 40 across against 1 down keeps Y at -70.
    layer.Move(50, -70, {});
    layer.Move(90, -71, kShift);
    const std::vector<TShapePoint> expected{{10, 10},       {10.0005, 10.0005}, {10.0005, -30},
                                            {10.0005, -60}, {50, -70},          {90, -70}};
    EXPECT_EQ(layer.Stroke(0).Points(), expected);
    EXPECT_EQ(layer.Stroke(0).ShapeDirection(), TShapeDirection::sdHor);
    EXPECT_EQ(changes, 6);
}

TEST(FreeDrawLayer, BrushWidthsStayWithinOneAndFiveHundredTwelveEachOnItsOwn) {
    TFreeDrawLayer layer;
    layer.SetBrushWidth(511);
    layer.Start(0, 0, 1, true);
    layer.Start(0, 0, 511, false);
    // Layer and strokes are clamped separately: the layer goes 511, 512, 512, the first stroke 1,
    // 2, 3 and the second 511, 512, 512.
    layer.GlobalInc();
    layer.GlobalInc();
    EXPECT_EQ(layer.BrushWidth(), 512);
    EXPECT_EQ(layer.Stroke(0).BrushWidth(), 3);
    EXPECT_EQ(layer.Stroke(1).BrushWidth(), 512);
    for (int32_t i = 0; i < 5; ++i) {
        layer.GlobalDec();
    }
    // Five steps down from 3 give 2, 1, 1, 1, 1, while 512 still has room and ends at 507.
    EXPECT_EQ(layer.Stroke(0).BrushWidth(), 1);
    EXPECT_EQ(layer.Stroke(1).BrushWidth(), 507);
    EXPECT_FALSE(layer.Stroke(1).Draw());
}

TEST(FreeDrawLayer, RemovingTheLastStrokeEndsTheCurrentOneAndDoesNothingWhenEmpty) {
    TFreeDrawLayer layer;
    int32_t changes = 0;
    layer.SetOnChange([&](TFreeDrawLayer*) { ++changes; });
    layer.RemoveLastStroke();
    EXPECT_EQ(changes, 0);
    layer.Start(1, 1, 4, true);
    layer.RemoveLastStroke();
    EXPECT_TRUE(layer.IsEmpty());
    EXPECT_FALSE(layer.HasCurrentStroke());
    // With no current stroke a move adds no point and raises no event, so the count stays at one
    // for Start and one for the removal.
    layer.Move(5, 5, {});
    EXPECT_TRUE(layer.IsEmpty());
    EXPECT_EQ(changes, 2);
    layer.Start(1, 1, 4, true);
    layer.Clear();
    EXPECT_TRUE(layer.IsEmpty());
    EXPECT_EQ(changes, 4);
}

} // namespace
} // namespace QM_UNITY_ID
