/*
 * Picks the project's name, or the last part of the manager's filename when that name is empty.
 */
#include "document/document_name.h"

#include "document/font_manager.h"
#include "document/project.h"

namespace qm {

std::u16string DocumentDisplayName(const TTrueTypeFontManager& aManager) {
    const TQuillmoorProject* project = aManager.Project();
    std::u16string name = project != nullptr ? project->Name() : std::u16string();
    if (name.empty()) {
        name = aManager.Filename();
        const size_t slash = name.find_last_of(u"/\\");
        if (slash != std::u16string::npos) {
            // For "a\b/c.ttf" the last separator is at 3, which leaves "c.ttf".
            name.erase(0, slash + 1);
        }
    }
    return name;
}

} // namespace qm
