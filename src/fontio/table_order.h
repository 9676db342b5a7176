#pragma once
// The order in which an exported font lays out its table data. Table records are always sorted by tag,
// but some environments load a font faster when head, hhea, maxp, OS/2 and the metrics come first, so the
// data follow a list of tags: "TableOffsetOrder.txt" (TrueType outlines) or "TableOffsetOrderCFF.txt"
// (CFF outlines) in the program's data folder, or, when that file does not exist, a built-in list.
//
// Order file: one tag per line; a line starting with ";" is a comment. A tag line is neither trimmed nor
// checked: it is padded with blanks and cut to four characters ("cvt" is "cvt ", "name;" is "name"), so
// an empty line is four blanks and matches no table. A tag may appear more than once.

#include <string>
#include <vector>

namespace qm {

// "TableOffsetOrderCFF.txt" for CFF outlines, else "TableOffsetOrder.txt".
std::u16string TableOffsetOrderFileName(bool aAsCFF);
// The built-in list for the outline kind (20 tags for TrueType, 16 for CFF).
std::vector<std::u16string> BuiltinTableOffsetOrder(bool aAsCFF);
// The tags of an order file, as far as it could be read (an unreadable file gives what was read before
// the failure, which may be nothing).
std::vector<std::u16string> LoadTableOffsetOrder(const std::u16string& aFileName);
// The order file for the outline kind in aFolder when it exists, else the built-in list.
std::vector<std::u16string> TableOffsetOrderFromFolder(const std::u16string& aFolder, bool aAsCFF);
// The program's data folder (resources/data) that holds the order files.
std::u16string TableOffsetOrderFolder();

} // namespace qm
