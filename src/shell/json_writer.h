#pragma once
// A compact JSON object writer for the error-report upload: members in the order they are added, no
// whitespace between tokens, and a pure ASCII text. In strings the quotation mark and the backslash are
// escaped, backspace, tab, line feed, form feed and carriage return are \b, \t, \n, \f and \r, and every
// other code unit below 32 or above 127 is \u and four upper-case hexadecimal digits.

#include <string>
#include <string_view>

namespace qm {

class TJsonObjectWriter {
public:
    void AddString(std::string_view aName, std::u16string_view aValue);
    void AddBoolean(std::string_view aName, bool aValue);
    // The object's text: "{...}".
    std::string Text() const { return "{" + fMembers + "}"; }

private:
    void AddName(std::string_view aName);
    std::string fMembers;
};

// The JSON string literal of the text, quotes included, escaped as above.
std::string JsonStringLiteral(std::u16string_view aText);

} // namespace qm
