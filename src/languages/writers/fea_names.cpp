/*
 * Tests names against character tables built at compile time, and keywords by a scan through the
 * keyword texts. The two tests are independent: a keyword may pass as a valid name, so a caller
 * that must tell them apart needs both.
 */
#include "languages/writers/fea_names.h"

#include "languages/fea/fea_tokens.h"
#include "rtl/strings.h"

#include <array>
#include <cstdint>

namespace qm {

namespace {

// Membership of the code units 0 to 255 in a set of characters.
using TCharSet = std::array<bool, 256>;

constexpr TCharSet MakeSet(bool aFurther) {
    TCharSet set{};
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        set[c] = true;
        // Adds the lower-case partner 32 places on: A at 65 also sets a at 97.
        set[c + (u'a' - u'A')] = true;
    }
    set[u'.'] = true;
    set[u'_'] = true;
    if (aFurther) {
        for (char16_t c = u'0'; c <= u'9'; ++c) {
            set[c] = true;
        }
        for (char16_t c : std::u16string_view(u"*+-\\^|~")) {
            set[c] = true;
        }
    }
    return set;
}

constexpr TCharSet kFirstChars = MakeSet(false);
constexpr TCharSet kFurtherChars = MakeSet(true);
// The reader's set: the same characters as kFurtherChars.
constexpr TCharSet kFurtherCharsAlt = MakeSet(true);

bool InSet(const TCharSet& aSet, char16_t aChar) {
    // The size test comes first, so a code unit such as 321 is refused without indexing past the
    // 256 entries.
    return aChar < aSet.size() && aSet[aChar];
}

} // namespace

bool IsFeatureFileKeyword(std::u16string_view aName) {
    for (int32_t i = 0; i < kFEAKeywordCount; ++i) {
        if (SameText(aName, FEAKeywordText(static_cast<TFEAKeyword>(i)))) {
            return true;
        }
    }
    return false;
}

bool IsValidFeatureFileNameEx(std::u16string_view aName, bool aAlternateSet) {
    // The empty test must precede aName[0]. A name of 63 characters passes this length test, one
    // of 64 does not.
    if (aName.size() >= 64 || aName.empty() || !InSet(kFirstChars, aName[0])) {
        return false;
    }
    const TCharSet& further = aAlternateSet ? kFurtherCharsAlt : kFurtherChars;
    // For a name of one character the rest is empty, so a lone underscore is valid.
    for (char16_t c : aName.substr(1)) {
        if (!InSet(further, c)) {
            return false;
        }
    }
    return true;
}

bool IsValidFeatureFileName(std::u16string_view aName) {
    return IsValidFeatureFileNameEx(aName, false);
}

} // namespace qm
