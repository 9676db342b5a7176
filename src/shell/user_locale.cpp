/*
 * Tries the variables in order of precedence and stops at the first with a value, so "C" in LC_ALL
 * gives an empty name even when LANG names a locale.
 */
#include "shell/user_locale.h"

#include "rtl/strings.h"

#include <cstdlib>
#include <string_view>

namespace qm {

std::u16string UserLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0') {
            continue;
        }
        std::string_view name(value);
        name = name.substr(0, name.find_first_of(".@"));
        if (name == "C" || name == "POSIX") {
            return {};
        }
        return Utf8ToUtf16(name);
    }
    return {};
}

} // namespace qm
