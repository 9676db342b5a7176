#pragma once
// TDynamicIntegerArray: a rectangular grid of 32-bit integers addressed by row and column, the pixel store
// of the bitmap tracer.
//
// Every access is bounded: a read outside the grid answers OutOfBoundingValue and a write outside it is
// ignored, so the tracer can read a neighbourhood at the image edge without testing the bounds itself.
// The two switches name the out-of-grid reads the tracer relies on (the one-cell border, or anything
// outside); they are kept so that the tracer can copy them from one grid to the next.

#include <cstddef>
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

    // OutOfBoundingValue for a cell outside 0 <= Row < Rows, 0 <= Column < Columns. Inline: the tracer
    // reads every cell's neighbourhood in each of its passes.
    int32_t GetValue(int32_t Row, int32_t Column) const {
        // Every cell the two switches cover lies outside the grid, so the bounds test alone answers
        // them too.
        return InGrid(Row, Column) ? fMatrix[CellIndex(Row, Column)] : fOutOfBoundingValue;
    }
    // Ignored for a cell outside the grid.
    void SetValue(int32_t Row, int32_t Column, int32_t Value) {
        if (InGrid(Row, Column)) {
            fMatrix[CellIndex(Row, Column)] = Value;
        }
    }

    // The cells row by row, Columns() values each: for passes over the whole grid.
    int32_t* Cells() { return fMatrix.data(); }
    const int32_t* Cells() const { return fMatrix.data(); }

    bool AllowOneBorderAroundActualArray() const { return fAllowOneBorderAroundActualArray; }
    void SetAllowOneBorderAroundActualArray(bool value) { fAllowOneBorderAroundActualArray = value; }
    bool AllowOutOfBoundingBox() const { return fAllowOutOfBoundingBox; }
    void SetAllowOutOfBoundingBox(bool value) { fAllowOutOfBoundingBox = value; }
    int32_t OutOfBoundingValue() const { return fOutOfBoundingValue; }
    void SetOutOfBoundingValue(int32_t value) { fOutOfBoundingValue = value; }

private:
    bool InGrid(int32_t Row, int32_t Column) const {
        return static_cast<uint32_t>(Row) < static_cast<uint32_t>(fRows) &&
               static_cast<uint32_t>(Column) < static_cast<uint32_t>(fColumns);
    }
    size_t CellIndex(int32_t Row, int32_t Column) const {
        return static_cast<size_t>(Row) * static_cast<size_t>(fColumns) + static_cast<size_t>(Column);
    }

    // Row by row, fColumns values each.
    std::vector<int32_t> fMatrix;
    int32_t fRows = 0;
    int32_t fColumns = 0;
    bool fAllowOneBorderAroundActualArray = false;
    bool fAllowOutOfBoundingBox = false;
    int32_t fOutOfBoundingValue = 0;
};

} // namespace qm
