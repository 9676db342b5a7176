/*
 * Builds a grid by checking its size, filling one row-by-row vector and then recording the
 * dimensions that bound every later read and write.
 */
#include "geometry/integer_grid.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <limits>
#include <new>

namespace qm {

TDynamicIntegerArray::TDynamicIntegerArray(int32_t Rows, int32_t Columns, int32_t InitialValue) {
    // The product of two 32-bit values always fits into 64 bits.
    const int64_t cells = static_cast<int64_t>(Rows) * static_cast<int64_t>(Columns);
    // The signs need their own test, since -2 x -3 gives 6 cells and would pass the product limit.
    if (Rows < 0 || Columns < 0 || cells > std::numeric_limits<int32_t>::max()) {
        throw EArgumentOutOfRangeException(Format(u"Grid size %d x %d out of range", {Rows, Columns}));
    }
    try {
        fMatrix.assign(static_cast<size_t>(cells), InitialValue);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(Format(u"Out of memory for a grid of %d x %d", {Rows, Columns}));
    }
    fRows = Rows;
    fColumns = Columns;
}

} // namespace qm
