#pragma once
// TCharacterSelection: the code points a user types as one text wherever several characters are given
// at once (glyph properties, transform programs, the add-characters dialog, searches).
//
// Text form: numbers separated by "," or blanks; two numbers joined by "-" (no blanks around it) stand
// for every code point from the first to the second. A number is read in the code display mode
// (TextToCode): decimal, "$" or "0x" hexadecimal always, and without prefix as hexadecimal in the
// plain-hexadecimal mode. Every value must be a Unicode scalar value.

#include "foundation/integer_list.h"
#include "rtl/exceptions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

QM_DECLARE_EXCEPTION(ECharacterSelectionException, Exception)

class TCharacterSelection : public TIntegerList {
public:
    TCharacterSelection() = default;
    TCharacterSelection(std::initializer_list<int32_t> items) : TIntegerList(items) {}

    // Empties the list and parses the text into it. The first error raises
    // ECharacterSelectionException; the list then holds what was parsed before it.
    void AssignCharactersEx(std::u16string_view aText);
    // The same parse; False on an error (its text in ErrorText) instead of raising.
    bool TryAssignCharactersEx(std::u16string_view aText);
    // The message of the last parse's error; empty after a parse without one.
    const std::u16string& ErrorText() const { return fErrorText; }

    // The text form: runs of three or more consecutive values as ranges, in list order.
    std::u16string ToStringEx(bool aSort);
    void SortByValue();
    // Removes every later occurrence of a value, keeping the first and the order; the number removed.
    int32_t RemoveDuplicates();
    // Sorts ascending and removes equal neighbours; the number removed.
    int32_t SortAndRemoveDuplicates();
    // Sorts both lists ascending (both change) and compares them item by item.
    bool MatchesEx(TCharacterSelection& aSelection);

private:
    bool Parse(std::u16string_view aText);
    int32_t RemoveWhere(const std::function<bool(int32_t value, int32_t lastKept)>& remove);

    std::u16string fErrorText;
};

// The text that shows a code point's character. In symbol mode only U+F020 .. U+F07E show, as the
// character of the code point minus 0xF000; otherwise a negative code point shows as a blank.
std::u16string CodePointToDisplayText(int32_t aCodePoint, bool aSymbolMode);

} // namespace qm
