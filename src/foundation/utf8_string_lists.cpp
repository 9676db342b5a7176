/*
 * Writes and reads string lists as UTF-8 through options that stay changed on the caller's list.
 */
#include "foundation/utf8_string_lists.h"

#include "rtl/string_list.h"

namespace qm {

void SaveToFileUTF8(TStringList& list, const std::u16string& fileName) {
    list.SetWriteBOM(false);
    list.SetTrailingLineBreak(false);
    list.SetStrictDelimiter(false);
    list.SaveToFile(fileName, TEncoding::UTF8());
}

void LoadFromFileUTF8(TStringList& list, const std::u16string& fileName) {
    // Must precede the load, which is passed no encoding of its own.
    list.SetDefaultEncoding(TEncoding::UTF8());
    list.LoadFromFile(fileName);
}

} // namespace qm
