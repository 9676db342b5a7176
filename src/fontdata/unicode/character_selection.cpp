/*
 * Turns typed text into a list of code points and back. Parse eats the text from the left, one
 * number or range at a time, adding values as it goes, and stops at the first error, which it
 * leaves in fErrorText; the two assigning methods differ only in how they report it. Both ways of
 * removing duplicates run through one compacting pass that notifies after the list has its final
 * length.
 */
#include "fontdata/unicode/character_selection.h"

#include "fontdata/unicode/code_points_and_encodings.h"
#include "foundation/code_and_number_text.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <functional>
#include <unordered_set>
#include <vector>

namespace qm {

namespace {

constexpr size_t kErrorContextLength = 16;

bool IsCodePointNumberChar(char16_t c) {
    return c == u'$' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Takes the number at the start of text (after leading blanks) out of it; -1 for none or no valid
// number. An "x" belongs to the number only directly after a single leading "0" (0x1F).
int32_t TakeLeadingCodePointNumber(std::u16string& text) {
    text = TrimLeft(text);
    // For "0x1F-0x2A" the scan takes "0", then "x" because n is 1 and the text starts with "0",
    // then "1F", and stops at "-"; the caller finds "-0x2A" left in text.
    size_t n = 0;
    while (n < text.size() &&
           (IsCodePointNumberChar(text[n]) || (n == 1 && text[0] == u'0' && text[1] == u'x'))) {
        ++n;
    }
    const std::u16string number = text.substr(0, n);
    text.erase(0, n);
    return number.empty() ? -1 : TextToCode(number);
}

// A value of 0 or more was read as a number but is no scalar value, such as $D800. With -1, rest
// is what follows the failed number, and its first character is the one reported.
std::u16string SelectionErrorMessage(int32_t value, const std::u16string& rest,
                                     const std::u16string& context) {
    if (value >= 0) {
        return Format(u"Invalid code-point [%s].", {context});
    }
    if (!rest.empty()) {
        return Format(u"Unexpected character [%s] near [%s].", {rest.substr(0, 1), context});
    }
    return Format(u"Unexpected content [%s].", {context});
}

} // namespace

bool TCharacterSelection::Parse(std::u16string_view aText) {
    Clear();
    // The loop runs only while this is empty, so an old message would end the parse before its
    // first number.
    fErrorText.clear();
    std::u16string text = Trim(aText);
    while (!text.empty() && fErrorText.empty()) {
        // Copied before the number is taken out of text, so that messages can quote it.
        const std::u16string context = text.substr(0, kErrorContextLength);
        const int32_t first = TakeLeadingCodePointNumber(text);
        if (!IsUnicodeScalarValue(first)) {
            fErrorText = SelectionErrorMessage(first, text, context);
            break;
        }
        if (text.empty()) {
            Add(first);
            break;
        }
        const char16_t next = text[0];
        if (next == u' ') {
            Add(first);
            text = TrimLeft(text);
        } else if (next == u',') {
            Add(first);
            text = TrimLeft(std::u16string_view(text).substr(1));
            // A comma promises another number: "65," adds 65 and then fails.
            if (text.empty()) {
                fErrorText = Format(u"Unexpected end of content [%s].", {context});
            }
        } else if (next == u'-') {
            text.erase(0, 1);
            const int32_t last = TakeLeadingCodePointNumber(text);
            if (!IsUnicodeScalarValue(last)) {
                fErrorText = SelectionErrorMessage(last, text, context);
            } else if (last < first) {
                fErrorText = Format(u"Invalid end of range [%s].", {context});
            } else {
                // Surrogate code points are no characters: a range across them takes only its scalar values.
                for (int32_t cp = first; cp <= last; ++cp) {
                    // The range $D7FE-$E001 adds $D7FE, $D7FF, $E000 and $E001.
                    if (IsUnicodeScalarValue(cp)) {
                        Add(cp);
                    }
                }
                // After a range the comma is optional. Without one, text stays as it is and the
                // next pass skips the blanks or reports what it finds.
                const std::u16string rest = TrimLeft(text);
                if (!rest.empty() && rest[0] == u',') {
                    text = TrimLeft(std::u16string_view(rest).substr(1));
                    if (text.empty()) {
                        fErrorText = Format(u"Unexpected end of content [%s].", {context});
                    }
                }
            }
        } else {
            fErrorText = Format(u"Unexpected character [%s] near [%s].", {std::u16string(1, next), context});
        }
    }
    return fErrorText.empty();
}

void TCharacterSelection::AssignCharactersEx(std::u16string_view aText) {
    if (!Parse(aText)) {
        throw ECharacterSelectionException(fErrorText);
    }
}

bool TCharacterSelection::TryAssignCharactersEx(std::u16string_view aText) {
    return Parse(aText);
}

std::u16string TCharacterSelection::ToStringEx(bool aSort) {
    if (aSort) {
        SortByValue();
    }
    const std::vector<int32_t>& items = Vector();
    std::u16string result;
    size_t i = 0;
    while (i < items.size()) {
        // Held in 64 bits because the list may contain INT32_MAX, where adding 1 would overflow.
        const int64_t a = items[i];
        size_t followers = 0;
        while (i + followers + 1 < items.size() &&
               static_cast<int64_t>(items[i + followers + 1]) == a + static_cast<int64_t>(followers) + 1) {
            ++followers;
        }
        if (!result.empty()) {
            result += u", ";
        }
        const int32_t first = items[i];
        // The values 65, 66, 67, 70, 71 give followers = 2 and a range, then followers = 1 and two
        // separate numbers.
        if (followers == 0) {
            result += CodeToText(first);
        } else if (followers == 1) {
            result += CodeToText(first) + u", " + CodeToText(items[i + 1]);
        } else {
            result += CodeRangeToText(first, items[i + followers]);
        }
        i += followers + 1;
    }
    return result;
}

void TCharacterSelection::SortByValue() {
    Sort();
}

int32_t TCharacterSelection::RemoveDuplicates() {
    if (Count() < 2) {
        return 0;
    }
    std::unordered_set<int32_t> seen;
    // The test records each value it sees, so it depends on RemoveWhere calling it once per item
    // in list order, the first included. For 5, 7, 5 only the last insert fails, and 1 is
    // returned.
    return RemoveWhere([&seen](int32_t value, int32_t) { return !seen.insert(value).second; });
}

int32_t TCharacterSelection::SortAndRemoveDuplicates() {
    if (Count() < 2) {
        return 0;
    }
    SortByValue();
    // Comparing with the last kept value is enough only because equal values are neighbours after
    // the sort.
    return RemoveWhere([](int32_t value, int32_t lastKept) { return value == lastKept; });
}

// One pass that keeps the order, so that long lists with many repeats stay linear; each removed item
// is notified as Delete would. The first item is always kept, but the test still sees it.
int32_t TCharacterSelection::RemoveWhere(const std::function<bool(int32_t value, int32_t lastKept)>& remove) {
    std::vector<int32_t>& items = RawItems();
    std::vector<int32_t> removedItems;
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // The first item is compared with itself, which the neighbour test answers with true; the
        // check of kept below is what keeps it.
        const bool drop = remove(items[i], kept > 0 ? items[kept - 1] : items[i]);
        if (drop && kept > 0) {
            removedItems.push_back(items[i]);
        } else {
            // kept never exceeds i, so the write cannot destroy an item not yet read.
            items[kept++] = items[i];
        }
    }
    items.resize(kept);
    for (int32_t value : removedItems) {
        Notify(value, TCollectionNotification::cnRemoved);
    }
    return static_cast<int32_t>(removedItems.size());
}

bool TCharacterSelection::MatchesEx(TCharacterSelection& aSelection) {
    SortByValue();
    aSelection.SortByValue();
    return Matches(aSelection);
}

std::u16string CodePointToDisplayText(int32_t aCodePoint, bool aSymbolMode) {
    if (aSymbolMode) {
        if (aCodePoint >= 0xF020 && aCodePoint <= 0xF07E) {
            // U+F041 shows as "A": 0xF041 - 0xF000 = 0x41. The limits map to 0x20 and 0x7E, the
            // printable ASCII characters.
            return std::u16string(1, static_cast<char16_t>(aCodePoint - 0xF000));
        }
        return std::u16string();
    }
    if (aCodePoint < 0) {
        return u" ";
    }
    if (aCodePoint < 0x10000) {
        return std::u16string(1, static_cast<char16_t>(aCodePoint));
    }
    return CodePointToString(static_cast<char32_t>(aCodePoint));
}

} // namespace qm
