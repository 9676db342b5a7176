/*
 * Converts line breaks to CR LF, either from any mixture of breaks or from editor text with bare
 * LF, and tells whether a text would change by the first conversion.
 */
#include "ui/dialogs/line_break_rules.h"

namespace qm {

std::u16string AdjustLineBreaksCRLF(std::u16string_view aText) {
    std::u16string result;
    result.reserve(aText.size() + aText.size() / 8);
    for (size_t i = 0; i < aText.size(); ++i) {
        const char16_t ch = aText[i];
        if (ch != u'\r' && ch != u'\n') {
            result += ch;
            continue;
        }
        // A pair of the two (in either order) is one break.
        const char16_t partner = ch == u'\r' ? u'\n' : u'\r';
        // CR CR LF becomes two breaks: the first CR is not followed by its partner and stands
        // alone, the second takes the LF with it.
        if (i + 1 < aText.size() && aText[i + 1] == partner) {
            ++i;
        }
        result += u"\r\n";
    }
    return result;
}

bool NeedsLineBreakRepair(std::u16string_view aText) {
    return AdjustLineBreaksCRLF(aText) != aText;
}

std::u16string JoinEditorLines(std::u16string_view aEditorText, bool aCRLF) {
    if (!aCRLF) {
        return std::u16string(aEditorText);
    }
    std::u16string result;
    result.reserve(aEditorText.size() + aEditorText.size() / 8);
    for (const char16_t ch : aEditorText) {
        // Expects bare LF: a CR already in front of it is kept, so CR LF would become CR CR LF.
        if (ch == u'\n') {
            result += u'\r';
        }
        result += ch;
    }
    return result;
}

} // namespace qm
