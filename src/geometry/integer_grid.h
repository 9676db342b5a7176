#pragma once
// TDynamicIntegerArray: a rectangular grid of 32-bit integers addressed by row and column, the pixel store
// of the bitmap tracer.
//
// Every access is bounded: a read outside the grid answers OutOfBoundingValue and a write outside it is
// ignored, so the tracer can read a neighbourhood at the image edge without testing the bounds itself.
// The two switches name the out-of-grid reads the tracer relies on (the one-cell border, or anything
// outside); they are kept so that the tracer can copy them from one grid to the next.

#include <cstdint>
#include <vector>

namespace qm {

class TDynamicIntegerArray {
public:
    // Rows x Columns cells, all set to InitialValue; both switches off, OutOfBoundingValue 0. A negative
    // size, or sizes whose product leaves 32 bits, raise EArgumentOutOfRangeException before anything is
    // allocated; a grid that does not fit into memory raises EOutOfMemory.
    TDynamicIntegerArray(int32_t Rows, int32_t Columns, int32_t InitialValue);

    int32_t Rows() const { return fRows; }
    int32_t Columns() const { return fColumns; }

    // OutOfBoundingValue for a cell outside 0 <= Row < Rows, 0 <= Column < Columns.
    int32_t GetValue(int32_t Row, int32_t Column) const;
    // Ignored for a cell outside the grid.
    void SetValue(int32_t Row, int32_t Column, int32_t Value);

    bool AllowOneBorderAroundActualArray() const { return fAllowOneBorderAroundActualArray; }
    void SetAllowOneBorderAroundActualArray(bool value) { fAllowOneBorderAroundActualArray = value; }
    bool AllowOutOfBoundingBox() const { return fAllowOutOfBoundingBox; }
    void SetAllowOutOfBoundingBox(bool value) { fAllowOutOfBoundingBox = value; }
    int32_t OutOfBoundingValue() const { return fOutOfBoundingValue; }
    void SetOutOfBoundingValue(int32_t value) { fOutOfBoundingValue = value; }

private:
    bool InGrid(int32_t Row, int32_t Column) const;

    // Row by row, fColumns values each.
    std::vector<int32_t> fMatrix;
    int32_t fRows = 0;
    int32_t fColumns = 0;
    bool fAllowOneBorderAroundActualArray = false;
    bool fAllowOutOfBoundingBox = false;
    int32_t fOutOfBoundingValue = 0;
};

} // namespace qm
