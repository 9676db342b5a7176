#pragma once
// String lists as UTF-8 text files.

#include <string>

namespace qm {

class TStringList;

// Clears the list's text options (no byte-order mark, no line break after the last line, no strict
// delimiter) and saves the lines as UTF-8, separated by the list's line break.
void SaveToFileUTF8(TStringList& list, const std::u16string& fileName);
// Makes UTF-8 the list's default encoding and loads the file; a byte-order mark still selects its
// encoding.
void LoadFromFileUTF8(TStringList& list, const std::u16string& fileName);

} // namespace qm
