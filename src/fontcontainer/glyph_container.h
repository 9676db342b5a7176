#pragma once
// TGlyphContainer: one glyph of the font document, with its name and the code points mapped to it.

#include "foundation/integer_list.h"
#include "foundation/base_object.h"

#include <cstdint>
#include <string>

namespace qm {

class TGlyphContainer : public TObjectEx {
    QM_CLASS(TGlyphContainer, TObjectEx)
public:
    TGlyphContainer() = default;
    explicit TGlyphContainer(std::u16string name) : fName(std::move(name)) {}

    // The code point that best stands for the glyph when text is made of it: the lowest one that is
    // neither a control character nor in the Private Use Area U+E000 .. U+F8FF. Failing that, the last
    // code point looked at, except that a control character after one of NUL, tab, line feed or
    // carriage return keeps that earlier one. -1 for an unmapped glyph. Sorts fCodepoints ascending,
    // and they stay sorted.
    int32_t PreferredCodePoint();

    std::u16string fName;
    TIntegerList fCodepoints;
};

} // namespace qm
