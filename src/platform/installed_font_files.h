#pragma once
// The font files installed on the system, as fontconfig knows them: every file that one of its
// configured font folders holds and that it can read a face from (the same set `fc-list` prints).

#include <string>
#include <vector>

namespace qm {

// The full paths, each once, in fontconfig's order; empty when fontconfig cannot be set up. Safe to call
// from any thread.
std::vector<std::u16string> ListInstalledFontFiles();

} // namespace qm
