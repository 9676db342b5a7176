#pragma once
// Line breaks of the long naming texts (copyright notice, licence): the name table keeps them as CR LF,
// while texts pasted or loaded from elsewhere often carry bare line feeds or carriage returns.

#include <string>
#include <string_view>

namespace qm {

// Every line break made CR LF: a bare CR, a bare LF and an LF CR pair each become one CR LF; CR LF
// stays.
std::u16string AdjustLineBreaksCRLF(std::u16string_view aText);
// The text differs from its CR LF form.
bool NeedsLineBreakRepair(std::u16string_view aText);
// The lines of an editor that separates them by LF alone, joined again by CR LF (aCRLF) or LF.
std::u16string JoinEditorLines(std::u16string_view aEditorText, bool aCRLF);

} // namespace qm
