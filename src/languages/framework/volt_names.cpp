/*
 * Checks a name in one pass, the first character against a narrower set than the rest.
 */
#include "languages/framework/volt_names.h"

namespace qm {

namespace {

bool IsAsciiLetter(char16_t aChar) {
    return (aChar >= u'A' && aChar <= u'Z') || (aChar >= u'a' && aChar <= u'z');
}

} // namespace

bool IsValidVOLTName(std::u16string_view aName) {
    // A name of 63 characters passes and one of 64 fails; the empty test also guards aName[0]
    // below.
    if (aName.empty() || aName.size() >= 64) {
        return false;
    }
    const char16_t first = aName[0];
    // A digit cannot lead: "a1" passes, "1a" fails.
    if (!IsAsciiLetter(first) && first != u'_' && first != u'.') {
        return false;
    }
    for (char16_t c : aName.substr(1)) {
        if (IsAsciiLetter(c) || (c >= u'0' && c <= u'9')) {
            continue;
        }
        switch (c) {
        case u'*':
        case u'+':
        case u'-':
        case u'.':
        case u'\\':
        case u'^':
        case u'_':
        case u'|':
        case u'~':
            continue;
        default:
            return false;
        }
    }
    return true;
}

} // namespace qm
