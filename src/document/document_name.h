#pragma once
// The name a window shows for a font document.

#include <string>

namespace qm {

class TTrueTypeFontManager;

// The project's name; before the project has a file, the font file's name without its folder.
std::u16string DocumentDisplayName(const TTrueTypeFontManager& aManager);

} // namespace qm
