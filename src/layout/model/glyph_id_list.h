#pragma once
// TGlyphIdList: an ordered list of 16-bit glyph ids, the form in which coverage tables and the classes of
// class definitions hold glyphs. Repeats are allowed.

#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TGlyphIdList : public TList<uint16_t> {
public:
    TGlyphIdList() = default;
    TGlyphIdList(std::initializer_list<uint16_t> ids) : TList<uint16_t>(ids) {}
    TGlyphIdList(const TGlyphIdList&) = default;
    TGlyphIdList& operator=(const TGlyphIdList&) = default;
    ~TGlyphIdList() override = default;
};

} // namespace qm
