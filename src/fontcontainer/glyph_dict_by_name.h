#pragma once
// A dictionary from the exact glyph name (case-sensitive, compared by UTF-16 code unit) to the glyph,
// filled by the font only while a fast glyph-name lookup period is open.

#include <string>
#include <unordered_map>

namespace qm {

class TGlyphContainer;

class TGlyphDictByName : public std::unordered_map<std::u16string, TGlyphContainer*> {
public:
    TGlyphDictByName() = default;
};

} // namespace qm
