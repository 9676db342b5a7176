#pragma once
// The user's default locale name, as the environment gives it to programs.

#include <string>

namespace qm {

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, without its encoding and
// modifier ("de_DE.UTF-8" gives "de_DE", "sr_RS@latin" gives "sr_RS"); empty for none, "C" and "POSIX".
std::u16string UserLocaleName();

} // namespace qm
