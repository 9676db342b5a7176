#pragma once
// Glyph names derived from Unicode character names. At start-up the global font-data module gives every
// character of the Unicode data a preferred glyph name with PreferredGlyphName and stores it in
// GlobalGlyphNames.
//
// The names follow the Adobe Glyph List For New Fonts where it has an entry for Basic Latin, Latin-1 and
// General Punctuation, a small table of fixed names, and otherwise are built from the words of the
// character name: the script name becomes a suffix ("Omega-grek"), descriptive words move behind the
// letter ("aturned"), case is carried by the first letter ("Amacron"), positional forms get the
// OpenType feature tag as an extension ("beh-arab.init").
//
// The tables are passed in: the script ranges (the loaded Scripts.txt), the character data (for the case
// of a decomposition's code points) and the Adobe list. Everything is only read, so derivations may run
// on any thread once the tables are loaded.

#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/unicode/unicode_names.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TUnicodeScripts;

// The name the editor gives a glyph for the entry's character; empty when the character gets none.
// Without a script table (nullptr) every character is taken as one without a script block.
std::u16string PreferredGlyphName(const TUnicodeMapping& entry, const TUnicodeScripts* scripts,
                                  const TUnicodeNames* names = GlobalUnicodeNames,
                                  const TGlyphNames* adobeGlyphList = GlobalAdobeGlyphList);
// The fixed name of a few characters whose customary name cannot be derived; empty for any other.
std::u16string SpecialGlyphName(int32_t codePoint);
// The name built from the words of the character name; empty for control characters and range names.
std::u16string DeriveGlyphName(const TUnicodeMapping& entry, const TUnicodeScripts* scripts,
                               const TUnicodeNames* names = GlobalUnicodeNames);
// The customary "bar" and "slash" forms of the stroked letters ("hbar", "lslash", "Dcroat").
std::u16string ApplyStrokeNames(std::u16string_view name, const TUnicodeMapping& entry);
// The first character turned to upper case when it is a to z.
std::u16string CapitalizeFirst(std::u16string_view text);

} // namespace qm
