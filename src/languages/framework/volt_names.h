#pragma once
// The names the layout languages accept as labels and tags: fewer than 64 characters, the first an
// ASCII letter, "_" or ".", every other one an ASCII letter, a digit or one of "*+-.\^_|~".

#include <string_view>

namespace qm {

bool IsValidVOLTName(std::u16string_view aName);

} // namespace qm
