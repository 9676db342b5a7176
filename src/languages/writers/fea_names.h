#pragma once
// Two text tests of the feature-file language, shared by its reader and its writer: whether a word is
// one of the language's keywords (the writer prefixes such names with a backslash), and whether a
// string may stand as a glyph or class name: fewer than 64 characters, the first an ASCII letter, "_"
// or ".", every other one an ASCII letter, a digit or one of "*+-.\^_|~".

#include <string_view>

namespace qm {

// The word equals one of the 44 keyword texts, ignoring the case of the letters A to Z.
bool IsFeatureFileKeyword(std::u16string_view aName);
// aAlternateSet picks the second of two further-character sets that hold the same characters; it does
// not change the result.
bool IsValidFeatureFileNameEx(std::u16string_view aName, bool aAlternateSet);
bool IsValidFeatureFileName(std::u16string_view aName);

} // namespace qm
