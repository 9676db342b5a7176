#pragma once
// What the two write-back oracle tests share: the fonts they write back, the judge script (ots-sanitize,
// then fontTools with every checksum checked and every table decompiled without a warning) and reading
// a font file whole.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qm::testing {

inline const std::string kWriteBackOracle =
    std::string(QM_TEST_DATA) + "/../support/sfnt_write_back_oracle.py";

inline const char* const kWriteBackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
    "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
    "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
};

// Saved again from an import only: these fonts store usMaxContext 0 in OS/2, which a raw rewrite keeps
// and the judge refuses, while the export writes the value its layout needs.
inline const char* const kImportWriteBackFonts[] = {
    "/usr/share/fonts/truetype/noto/NotoSansGujarati-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
};

inline std::vector<uint8_t> ReadFontBytes(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace qm::testing
