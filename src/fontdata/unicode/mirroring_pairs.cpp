/*
 * Finds the mirror character of a code point in a list of pairs read from UTF-8 text.
 * LoadFromStream replaces the pairs, sorts them and rebuilds fCodePoints, the set of code points
 * that have a pair. A pair added later enters that set through Notify and makes Exists search
 * linearly.
 */
#include "fontdata/unicode/mirroring_pairs.h"

#include "fontdata/records/font_vocabulary.h"

#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>

namespace qm {

void TUnicodeOMPL::Notify(TOMPLPair* const& item, TCollectionNotification action) {
    // During a load both the flag and the set are left to LoadFromStream. A removed pair keeps its
    // code point in the set; the search in Exists then decides.
    if (action == TCollectionNotification::cnAdded && !fLoading) {
        fSortedByCodepoint = false;
        if (item != nullptr) {
            fCodePoints.Include(item->UnicodeValue, 1);
        }
    }
    TObjectList<TOMPLPair>::Notify(item, action);
}

void TUnicodeOMPL::LoadFromStream(TStream& stream) {
    Clear();
    TStringList lines;
    lines.LoadFromStream(stream, TEncoding::UTF8());
    fLoading = true;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        std::u16string rest = lines[i];
        std::u16string first = CutFirstToken(rest, u";");
        if (first.empty()) {
            continue;
        }
        int32_t code = StrToIntDef(u"$" + first, -1);
        // "0028; 0029 # LEFT PARENTHESIS" gives 0x28 and, from the text before "#", 0x29. A line
        // where either number cannot be read adds no pair.
        int32_t mirror = StrToIntDef(u"$" + Trim(CutFirstToken(rest, u"#")), -1);
        if (code >= 0 && mirror >= 0) {
            auto pair = std::make_unique<TOMPLPair>();
            pair->UnicodeValue = static_cast<uint32_t>(code);
            pair->Mirror = static_cast<uint32_t>(mirror);
            Add(std::move(pair));
        }
    }
    fLoading = false;
    StableSort([](TOMPLPair* const& a, TOMPLPair* const& b) {
        return a->UnicodeValue < b->UnicodeValue ? -1 : (a->UnicodeValue > b->UnicodeValue ? 1 : 0);
    });
    fSortedByCodepoint = true;
    // Refilled from the list, since Notify skipped the pairs added while loading and the set may
    // still hold earlier code points.
    fCodePoints.Clear();
    for (const TOMPLPair* pair : *this) {
        fCodePoints.Include(pair->UnicodeValue, 1);
    }
}

bool TUnicodeOMPL::Exists(uint32_t codePoint, uint32_t& mirror) const {
    if (!MayExist(codePoint)) {
        return false;
    }
    const TOMPLPair* found = nullptr;
    if (fSortedByCodepoint) {
        auto it = std::lower_bound(begin(), end(), codePoint, [](const TOMPLPair* pair, uint32_t value) {
            return pair->UnicodeValue < value;
        });
        if (it != end() && (*it)->UnicodeValue == codePoint) {
            found = *it;
        }
    } else {
        auto it = std::find_if(begin(), end(),
                               [&](const TOMPLPair* pair) { return pair->UnicodeValue == codePoint; });
        if (it != end()) {
            found = *it;
        }
    }
    if (!found) {
        return false;
    }
    // Written only on success; on false the caller's variable keeps its value.
    mirror = found->Mirror;
    return true;
}

} // namespace qm
