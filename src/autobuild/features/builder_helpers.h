#pragma once
// Small pieces the feature builds share: category tests on glyphs, the numbered tags of the stylistic
// sets and character variants, and the making of context rules.

#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class_reference_list.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace qm::feature_build {

// The glyph's category is one of the mask's bits (bit n for category n); a glyph without code point
// or Unicode data fails.
inline bool CategoryInMask(TGlyphContainer* aGlyph, uint32_t aMask) {
    if (aGlyph == nullptr || aGlyph->PreferredCodePoint() < 0) {
        return false;
    }
    const TGeneralCategory category = aGlyph->GeneralCategory();
    if (category == TGeneralCategory::gcUnassigned) {
        return false;
    }
    const auto bit = static_cast<uint32_t>(category);
    return bit < 32 && (aMask & (uint32_t{1} << bit)) != 0;
}

inline bool HasCategory(TGlyphContainer* aGlyph, TGeneralCategory aCategory) {
    return aGlyph != nullptr && aGlyph->PreferredCodePoint() >= 0 &&
           aGlyph->GeneralCategory() != TGeneralCategory::gcUnassigned &&
           aGlyph->GeneralCategory() == aCategory;
}

inline bool IsLetter(TGlyphContainer* aGlyph) {
    return HasCategory(aGlyph, TGeneralCategory::gcUppercaseLetter) ||
           HasCategory(aGlyph, TGeneralCategory::gcLowercaseLetter);
}

// The Unicode data of the glyph's preferred code point; nil without one.
inline const TUnicodeMapping* UnicodeInfo(TGlyphContainer* aGlyph) {
    if (aGlyph == nullptr || GlobalUnicodeNames == nullptr) {
        return nullptr;
    }
    const int32_t codePoint = aGlyph->PreferredCodePoint();
    return codePoint < 0 ? nullptr : GlobalUnicodeNames->GetUnicodeCodePointInfo(codePoint);
}

// "ss07", "cv42": a prefix and two digits.
inline std::u16string NumberedTagText(std::u16string_view aPrefix, int32_t aNumber) {
    std::u16string text(aPrefix);
    text += static_cast<char16_t>(u'0' + aNumber / 10);
    text += static_cast<char16_t>(u'0' + aNumber % 10);
    return text;
}

// The feature tag of a text such as "swsh"; 0 when it is no valid tag.
inline uint32_t TagOfText(std::u16string_view aText) {
    uint32_t tag = 0;
    return StringToFeatureTag(aText, tag) ? tag : 0;
}

// A rule of backtrack (in reading order: the farthest glyph first), input and lookahead classes; with
// a lookup, that lookup applied at input position aSequence. Backtracks are stored closest glyph first.
inline TContextRule* AddRule(TAbstractContextBaseLookupSub* aSubTable,
                             std::initializer_list<TGlyphClass*> aBacktrackReadingOrder,
                             std::initializer_list<TGlyphClass*> aInput,
                             std::initializer_list<TGlyphClass*> aLookahead,
                             TAbstractFeatureSetLookup* aLookup, int32_t aSequence = 0) {
    auto rule = std::make_unique<TContextRule>(aSubTable->FeatureSet());
    for (auto it = std::rbegin(aBacktrackReadingOrder); it != std::rend(aBacktrackReadingOrder); ++it) {
        rule->BackTrack().Add(*it);
    }
    for (TGlyphClass* glyphClass : aInput) {
        rule->Input().Add(glyphClass);
    }
    for (TGlyphClass* glyphClass : aLookahead) {
        rule->LookAhead().Add(glyphClass);
    }
    if (aLookup != nullptr) {
        rule->SubstTables().Add(aLookup, aSequence);
    }
    TContextRule* added = rule.get();
    aSubTable->Rules().Add(std::move(rule));
    return added;
}

} // namespace qm::feature_build
