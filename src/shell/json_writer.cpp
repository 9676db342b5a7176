/*
 * Builds the text of one JSON object: AddString and AddBoolean append a name and then its value to
 * one shared member string, and the braces are added only when the text is asked for. Names arrive
 * as UTF-8 and string values as UTF-16, and both go through the same literal function.
 */
#include "shell/json_writer.h"

#include "rtl/strings.h"

namespace qm {

std::string JsonStringLiteral(std::u16string_view aText) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(aText.size() + 2);
    text += '"';
    for (const char16_t c : aText) {
        switch (c) {
        case u'"':
            text += "\\\"";
            break;
        case u'\\':
            text += "\\\\";
            break;
        case u'\b':
            text += "\\b";
            break;
        case u'\t':
            text += "\\t";
            break;
        case u'\n':
            text += "\\n";
            break;
        case u'\f':
            text += "\\f";
            break;
        case u'\r':
            text += "\\r";
            break;
        default:
            if (c < 32 || c > 127) {
                text += "\\u";
                text += kHex[(c >> 12) & 0xF];
                text += kHex[(c >> 8) & 0xF];
                text += kHex[(c >> 4) & 0xF];
                text += kHex[c & 0xF];
            } else {
                text += static_cast<char>(c);
            }
        }
    }
    text += '"';
    return text;
}

void TJsonObjectWriter::AddName(std::string_view aName) {
    // Empty means no member yet, so no comma leads the list.
    if (!fMembers.empty()) {
        fMembers += ',';
    }
    fMembers += JsonStringLiteral(Utf8ToUtf16(aName));
    fMembers += ':';
}

void TJsonObjectWriter::AddString(std::string_view aName, std::u16string_view aValue) {
    AddName(aName);
    fMembers += JsonStringLiteral(aValue);
}

void TJsonObjectWriter::AddBoolean(std::string_view aName, bool aValue) {
    AddName(aName);
    fMembers += aValue ? "true" : "false";
}

} // namespace qm
