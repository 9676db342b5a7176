#pragma once
// The generated fixture font (tests/data/gen/fea_fixture) and feaLib's build of a text into it, for the
// tests that judge a compile of ours against feaLib's of the same rules.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace qm::testing {

inline const std::filesystem::path kFeaGenFolder = std::filesystem::path(QM_TEST_DATA) / "gen";
inline const std::filesystem::path kFeaFixtureFont = kFeaGenFolder / "fea_fixture" / "gdef.ttf";
inline const std::filesystem::path kLayoutOracles = std::filesystem::path(QM_TEST_DATA) / ".." / "oracles";

// argv: gen folder, fixture font, text file, output font. feaLib writes GDEF from the text alone, so the
// text gets the fixture's glyph classes.
inline constexpr const char* kFeaLibFixtureBuild = R"PY(
import sys
sys.path.insert(0, sys.argv[1])
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fea_fixture_font import FEA_GLYPH_CLASSES
font = TTFont(sys.argv[2])
addOpenTypeFeaturesFromString(font, FEA_GLYPH_CLASSES + open(sys.argv[3]).read(), filename=sys.argv[3])
font.save(sys.argv[4])
)PY";

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace qm::testing
