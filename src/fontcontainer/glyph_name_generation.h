#pragma once
// The rules glyph names are generated and repaired by: the longest glyph name, the hexadecimal form of a
// code point in generated names, the unique-name list every renaming run hands its names out through,
// and the case information of a name. The font-wide operations (basic, composite and release names,
// ForceBasicUniqueGlyphNames, ForceValidNames, ForceValidPostScriptNames, ...) are members of
// TFontContainer and TGlyphContainer.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

// Glyph names are at most this long.
inline constexpr size_t kMaxGlyphNameLength = 63;

// U+E000 .. U+F8FF, the Private Use Area of the BMP, whose code points say nothing about a name.
inline bool IsPrivateUseCodePoint(int32_t aCodePoint) {
    return aCodePoint >= 0xE000 && aCodePoint <= 0xF8FF;
}

// The code point in upper-case hexadecimal with at least four digits (00E9, 1F600).
std::u16string CodePointHex(int32_t aCodePoint);
void AppendCodePointHex(std::u16string& aText, int32_t aCodePoint);

// aBase followed by aSuffix, the base cut so that the whole stays within kMaxGlyphNameLength.
std::u16string JoinWithinGlyphNameLength(std::u16string_view aBase, std::u16string_view aSuffix);

// Every name handed out so far, each with the last number appended to it to make a later request
// unique (0 for a name added unchanged). Case-sensitive.
class TUniqueNameList {
public:
    TUniqueNameList() = default;

    // aName when it is not handed out yet; else aName with the next free ".n" (the base cut so that
    // the result stays within kMaxGlyphNameLength). The result is added.
    std::u16string ForceUniqueName(const std::u16string& aName);
    bool Contains(const std::u16string& aName) const { return fNames.count(aName) > 0; }
    int32_t Count() const { return static_cast<int32_t>(fNames.size()); }

private:
    std::unordered_map<std::u16string, int32_t> fNames;
};

enum class TGNCase : uint8_t { gncUndefined, gncUpper, gncLower, gncMixed };

struct TGlyphNameExtendedInfo {
    std::u16string GlyphName;
    TGNCase GNCase = TGNCase::gncUndefined;
    // The name with every component replaced by the name of its other-case glyph.
    std::u16string GNOtherCase;
    // The "_"-separated components of the part before the first ".".
    int32_t Members = 0;
};

} // namespace qm
