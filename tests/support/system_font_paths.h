#pragma once

// Where the system fonts the tests read lie on a Debian machine (the packages install-deps.sh installs).

namespace qm::testing {

inline constexpr char kDejaVuSansPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr char kDejaVuSansObliquePath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
inline constexpr char kNotoSansPath[] = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
inline constexpr char kNotoSansArabicPath[] = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
inline constexpr char kGentiumPlusPath[] = "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf";
inline constexpr char kCantarellPath[] = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";

} // namespace qm::testing
