// The integer grid: row-by-row storage, the out-of-grid value for every read outside the grid, ignored
// writes outside it, and sizes that cannot be allocated.

#include "geometry/integer_grid.h"

#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Each test builds a TDynamicIntegerArray from rows, columns and a fill value, then writes with
// SetValue and reads back with GetValue. Cells inside the grid must keep the fill or the last
// value written, while cells outside must answer the value given to SetOutOfBoundingValue, which
// starts at 0. The two Allow switches start off and must not change those answers.
constexpr int32_t kGridMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kGridMax = std::numeric_limits<int32_t>::max();

} // namespace

TEST(IntegerGrid, CellsAreAddressedByRowThenColumn) {
    TDynamicIntegerArray grid(3, 4, 9);
    EXPECT_FALSE(grid.AllowOneBorderAroundActualArray());
    EXPECT_FALSE(grid.AllowOutOfBoundingBox());
    EXPECT_EQ(grid.OutOfBoundingValue(), 0);
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(grid.GetValue(r, c), 9);
            // With c below 4, r * 10 + c is unique: cell (1, 2) holds 12 and (2, 1) holds 21.
            grid.SetValue(r, c, r * 10 + c);
        }
    }
    // Distinct values per cell show that no two cells share storage (3 rows of 4, not 4 of 3).
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(grid.GetValue(r, c), r * 10 + c) << r << "," << c;
        }
    }
}

TEST(IntegerGrid, BorderCellsReadTheOutOfGridValueAndIgnoreWrites) {
    TDynamicIntegerArray grid(3, 4, 1);
    grid.SetAllowOneBorderAroundActualArray(true);
    grid.SetOutOfBoundingValue(255);
    EXPECT_EQ(grid.GetValue(-1, 0), 255);
    EXPECT_EQ(grid.GetValue(3, 2), 255);
    EXPECT_EQ(grid.GetValue(0, 4), 255);
    EXPECT_EQ(grid.GetValue(2, -1), 255);
    grid.SetValue(-1, -1, 7);
    grid.SetValue(3, 4, 7);
    // With 4 columns stored row by row, an unchecked (0, 4) would land on index 4, which is cell
    // (1, 0); the loop below would then find 7 there instead of 1.
    grid.SetValue(0, 4, 7);
    EXPECT_EQ(grid.GetValue(-1, -1), 255);
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(grid.GetValue(r, c), 1) << r << "," << c;
        }
    }
}

TEST(IntegerGrid, EveryCellOutsideTheGridIsBoundedWhateverTheSwitches) {
    const struct {
        int32_t row, column;
    } outside[] = {{-5, 100}, {-2, 0}, {0, 5}, {3, 0}, {kGridMin, 0}, {0, kGridMax}, {kGridMax, kGridMin}};
    // Bit 0 drives the border switch and bit 1 the bounding box switch, so 0 to 3 covers the four
    // combinations.
    for (int switches = 0; switches < 4; ++switches) {
        TDynamicIntegerArray grid(3, 4, 1);
        grid.SetAllowOneBorderAroundActualArray((switches & 1) != 0);
        grid.SetAllowOutOfBoundingBox((switches & 2) != 0);
        grid.SetOutOfBoundingValue(-3);
        for (const auto& cell : outside) {
            // Writing first means that a stored 42 would show up in the read that follows.
            grid.SetValue(cell.row, cell.column, 42);
            EXPECT_EQ(grid.GetValue(cell.row, cell.column), -3) << cell.row << "," << cell.column;
        }
        EXPECT_EQ(grid.GetValue(2, 3), 1);
    }
}

TEST(IntegerGrid, EmptyGridsAnswerTheOutOfGridValue) {
    // One huge dimension is legal when the other is 0, since the grid then has no cells.
    const struct { int32_t rows, columns; } sizes[] = {{0, 0}, {0, kGridMax}, {kGridMax, 0}};
    for (const auto& size : sizes) {
        TDynamicIntegerArray grid(size.rows, size.columns, 1);
        grid.SetAllowOutOfBoundingBox(true);
        grid.SetOutOfBoundingValue(8);
        grid.SetValue(0, 0, 5);
        EXPECT_EQ(grid.GetValue(0, 0), 8);
        EXPECT_EQ(grid.GetValue(-1, -1), 8);
    }
}

TEST(IntegerGrid, SizesThatCannotBeAllocatedRaise) {
    const struct {
        // 65536 x 32768 is 2^31, one more than int32_t holds. A product wrapped to 32 bits would
        // be 1 for kGridMax squared and 0 for kGridMin squared, both plausible sizes.
        int32_t rows, columns;
    } sizes[] = {{-1, 4}, {4, -1}, {kGridMin, kGridMin}, {kGridMax, 2}, {65536, 32768}, {kGridMax, kGridMax}};
    for (const auto& size : sizes) {
        EXPECT_THROW(TDynamicIntegerArray(size.rows, size.columns, 0), EArgumentOutOfRangeException)
            << size.rows << " x " << size.columns;
    }
}

} // namespace QM_UNITY_ID
