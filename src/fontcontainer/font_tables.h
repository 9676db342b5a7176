#pragma once
// The font data that has no richer model: the ranges of the gasp table, the tables of an opened font
// the system does not interpret, and the TrueType hinting tables. The font readers fill them and the
// writers write them out again.

#include "fontdata/table_base.h"
#include "fontdata/table_list_items.h"
#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TGaspRanges : public TObjectList<TGaspRange> {
public:
    TGaspRanges() = default;
    // A new range (Index 0, not selected) appended.
    TGaspRange* AddGaspRange(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior);
};

// The tables the font reader hands over uninterpreted, under their tags.
class TUnknownTables : public TObjectList<TFontTable> {
public:
    TUnknownTables() = default;
};

// The TrueType hinting tables, kept as they were read.
class THintingTables : public TObjectList<TFontTable> {
public:
    THintingTables() = default;
};

} // namespace qm
