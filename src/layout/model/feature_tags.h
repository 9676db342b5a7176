#pragma once
// OpenType feature tags as the layout model keeps them: TOpenTypeFeatureTagRec, the four bytes of a
// feature tag, and TOpenTypeFeatureTagRecList, the ordered set of features switched on for text
// previews and the shaping engine.
//
// A tag is four bytes in file order; Signature reads them as a little-endian 32-bit value, so the tag
// kern is 0x6E72656B. Tags compare as 32-bit values.

#include "fontdata/script_tags.h"
#include "rtl/lists.h"

#include <array>
#include <cstdint>

namespace qm {

struct TOpenTypeFeatureTagRec {
    uint32_t Signature = 0;

    constexpr TOpenTypeFeatureTagRec() = default;
    constexpr explicit TOpenTypeFeatureTagRec(uint32_t signature) : Signature(signature) {}

    // The bytes in the order a font file holds them.
    constexpr std::array<char, 4> Tag() const {
        return {static_cast<char>(Signature & 0xFF), static_cast<char>((Signature >> 8) & 0xFF),
                static_cast<char>((Signature >> 16) & 0xFF), static_cast<char>((Signature >> 24) & 0xFF)};
    }

    friend constexpr bool operator==(const TOpenTypeFeatureTagRec&, const TOpenTypeFeatureTagRec&) = default;
};

// The feature tag of a four-character literal: FeatureTag("liga").
constexpr uint32_t FeatureTag(const char (&tag)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}

// A language-system tag: the same four bytes. The default language system of a script is stored under
// DefaultLanguageTag (0), whose text is "DFLT".
struct TOpenTypeLanguageTag {
    uint32_t Signature = 0;

    constexpr TOpenTypeLanguageTag() = default;
    constexpr explicit TOpenTypeLanguageTag(uint32_t signature) : Signature(signature) {}

    constexpr bool IsSame(uint32_t aTag) const { return Signature == aTag; }

    friend constexpr bool operator==(const TOpenTypeLanguageTag&, const TOpenTypeLanguageTag&) = default;
};

inline constexpr uint32_t DefaultLanguageTag = 0;

// The kind of FeatureParams a feature tag takes.
enum class TFeatureParamGroup : uint8_t { fpgUndefined, fpgOpticalSize, fpgStylisticSet, fpgCharacterVariants };

// Duplicates are not refused by the list itself.
class TOpenTypeFeatureTagRecList : public TList<TOpenTypeFeatureTagRec> {
public:
    TOpenTypeFeatureTagRecList();
    ~TOpenTypeFeatureTagRecList() override;

    // Appends the tag unless an equal one is in the list; true when it was appended.
    bool AddFeature(TOpenTypeFeatureTagRec aFeatureTag);
    // Removes the first entry equal to the tag; true when there was one.
    bool RemoveFeature(TOpenTypeFeatureTagRec aFeatureTag);
    // Adds each of aSource's tags in order with AddFeature.
    void DoInclude(const TOpenTypeFeatureTagRecList& aSource);
    // For each of aSource's tags in order, removes the first equal entry.
    void DoExclude(const TOpenTypeFeatureTagRecList& aSource);
};

} // namespace qm
