#pragma once
// The number syntax of SVG attribute values, shared by the path data, the transformation lists, the
// view box and the point lists: a cursor over the value's UTF-8 text and the readers of numbers and
// coordinate pairs that move it. A number is an optional sign, digits with at most one decimal point
// and an optional exponent ("e" or "E", with its own optional sign); "10-5" reads as 10 and -5, and
// "0.5.5" as 0.5 and .5.

#include "fontdata/records/font_data_types.h"
#include "graphicsimport/svg_converter.h"

#include <cstddef>
#include <string_view>

namespace qm {

// A position in an attribute value's UTF-8 text.
struct TSVGValueCursor {
    std::string_view Text;
    size_t Position = 0;

    bool AtEnd() const { return Position >= Text.size(); }
    char Current() const { return Position < Text.size() ? Text[Position] : '\0'; }
    // Steps over one character, never past the end.
    void SkipOne() {
        if (Position < Text.size()) {
            ++Position;
        }
    }
};

namespace svgnumbers {

// Blanks between the tokens of a value; an attribute's line breaks and tabs count as blanks.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

inline void SkipBlanks(TSVGValueCursor& aCursor) {
    while (aCursor.Position < aCursor.Text.size() && IsBlank(aCursor.Text[aCursor.Position])) {
        ++aCursor.Position;
    }
}

inline void SkipBlanksAndCommas(TSVGValueCursor& aCursor) {
    while (aCursor.Position < aCursor.Text.size() &&
           (IsBlank(aCursor.Text[aCursor.Position]) || aCursor.Text[aCursor.Position] == ',')) {
        ++aCursor.Position;
    }
}

// Blanks, at most one comma, blanks. True when anything was skipped.
inline bool SkipSeparator(TSVGValueCursor& aCursor) {
    const size_t start = aCursor.Position;
    SkipBlanks(aCursor);
    if (aCursor.Current() == ',') {
        ++aCursor.Position;
        SkipBlanks(aCursor);
    }
    return aCursor.Position != start;
}

inline bool NumberFollows(const TSVGValueCursor& aCursor) {
    const char c = aCursor.Current();
    return IsDigit(c) || c == '-' || c == '+' || c == '.';
}

// Skips blanks and returns the text of the number at the cursor (empty when none starts there); with
// aSkipAfter the blanks behind it are skipped too.
std::string_view ReadNumber(TSVGValueCursor& aCursor, bool aSkipAfter);

// The value of a number's text; false for an empty or malformed text and for a value beyond double.
bool TryNumberValue(std::string_view aText, double& aValue);

} // namespace svgnumbers

} // namespace qm
