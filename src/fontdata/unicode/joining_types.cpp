/*
 * Parses lines of semicolon-separated fields into entries that give a character its joining type,
 * and looks them up by code point. Both public loaders turn their input into lines for
 * LoadFromLines, which replaces the old entries and sorts the new ones once. Notify sees later
 * changes: an added entry clears the sorted flag, and look-ups then go through the list one by one
 * instead of halving it.
 */
#include "fontdata/unicode/joining_types.h"

#include "fontdata/records/font_vocabulary.h"
#include "rtl/files.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>

namespace qm {

namespace {

TOpenTypeJoiningTypes JoiningTypeFromLetter(std::u16string_view letter) {
    if (letter == u"R") {
        return TOpenTypeJoiningTypes::OTJTRightJoining;
    }
    if (letter == u"L") {
        return TOpenTypeJoiningTypes::OTJTLeftJoining;
    }
    if (letter == u"D") {
        return TOpenTypeJoiningTypes::OTJTDualJoining;
    }
    if (letter == u"C") {
        return TOpenTypeJoiningTypes::OTJTJoinCausing;
    }
    if (letter == u"U") {
        return TOpenTypeJoiningTypes::OTJTNonJoining;
    }
    if (letter == u"T") {
        return TOpenTypeJoiningTypes::OTJTTransparent;
    }
    return TOpenTypeJoiningTypes::OTJTUndefined;
}

} // namespace

void TUnicodeArabicShapingEntries::Notify(TZtUnicodeArabicShapingEntry* const& item,
                                          TCollectionNotification action) {
    // Removing an entry cannot disturb the order, so only an addition clears the flag. Additions
    // during a load are exempt because LoadFromLines sorts when it is done.
    if (action == TCollectionNotification::cnAdded && !fLoading) {
        fSortedByCodepoint = false;
    }
    fContentSerial = NextContentSerial();
    TObjectList<TZtUnicodeArabicShapingEntry>::Notify(item, action);
}

void TUnicodeArabicShapingEntries::LoadFromFile(const std::u16string& fileName) {
    TStringList lines;
    if (FileExists(fileName)) {
        lines.LoadFromFile(fileName);
    }
    LoadFromLines(lines);
}

void TUnicodeArabicShapingEntries::LoadFromStream(TStream& stream) {
    TStringList lines;
    lines.LoadFromStream(stream);
    LoadFromLines(lines);
}

void TUnicodeArabicShapingEntries::LoadFromLines(const TStringList& lines) {
    Clear();
    fLoading = true;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        std::u16string rest = lines[i];
        // Fields are cut off from the left: "0628; BEH; D; BEH" yields the code "0628", drops the
        // name and leaves "D" after trimming, which becomes OTJTDualJoining.
        std::u16string code = CutFirstToken(rest, u";");
        if (code.empty() || code[0] == u'#') {
            continue;
        }
        // The "$" prefix makes the text be read as hexadecimal. Text that is no number gives -1,
        // and the line adds no entry.
        int32_t codePoint = StrToIntDef(u"$" + code, -1);
        CutFirstToken(rest, u";"); // the character name
        std::u16string joiningType = Trim(CutFirstToken(rest, u";"));
        if (codePoint >= 0) {
            auto entry = std::make_unique<TZtUnicodeArabicShapingEntry>();
            entry->CodePoint = static_cast<uint32_t>(codePoint);
            entry->JoiningType = JoiningTypeFromLetter(joiningType);
            Add(std::move(entry));
        }
    }
    fLoading = false;
    // A stable sort keeps entries of the same code point in file order. Both kinds of look-up
    // answer the first match, so the earlier line wins.
    StableSort([](TZtUnicodeArabicShapingEntry* const& a, TZtUnicodeArabicShapingEntry* const& b) {
        return a->CodePoint < b->CodePoint ? -1 : (a->CodePoint > b->CodePoint ? 1 : 0);
    });
    fSortedByCodepoint = true;
    // Renewed here as well, so that a load that adds no entry still counts as a change.
    fContentSerial = NextContentSerial();
}

TOpenTypeJoiningTypes TUnicodeArabicShapingEntries::GetArabicShapingEntry(uint32_t codePoint) const {
    const TZtUnicodeArabicShapingEntry* found = nullptr;
    if (fSortedByCodepoint) {
        auto it = std::lower_bound(begin(), end(), codePoint,
                                   [](const TZtUnicodeArabicShapingEntry* entry, uint32_t value) {
                                       return entry->CodePoint < value;
                                   });
        // lower_bound stops at the first entry that is not smaller, which may be a different
        // character: with only 0627 and 0629 stored, 0628 arrives at 0629 and must be refused.
        if (it != end() && (*it)->CodePoint == codePoint) {
            found = *it;
        }
    } else {
        auto it = std::find_if(begin(), end(), [&](const TZtUnicodeArabicShapingEntry* entry) {
            return entry->CodePoint == codePoint;
        });
        if (it != end()) {
            found = *it;
        }
    }
    return found ? found->JoiningType : TOpenTypeJoiningTypes::OTJTUndefined;
}

} // namespace qm
