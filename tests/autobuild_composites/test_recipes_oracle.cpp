// The decomposition set judged by a Python reading of the same UnicodeData.txt and Scripts.txt (the files
// the program loads; not Python's own unicodedata): recursive decomposition into a letter and marks of
// U+0300-U+036F, the dotless and comma-mark substitutions, Latin and Cyrillic bases only, in set order.

#include "autobuild/composites/common_composites.h"

#include "composer_test_font.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The script prints "code point;name;members", with the base first among the members. Tags such as
// <compat> are dropped and their code points kept. Members come from recursion: U+01D7 is U+00DC
// U+0301, and U+00DC is U+0055 U+0308, which gives "471;;0055 0308 0301". The dotless and
// comma-mark substitutions look only at the innermost mark, the one directly on the base letter.
// Recipes with a code point come first in ascending order; the named ones follow, sorted by suffix
// and then by base name, so "idotaccent" precedes "ibar.dotless".
constexpr const char* kRecipesOracle = R"PY(
import sys

decompositions = {}
combining = {}
order = []
for line in open(sys.argv[1], encoding="utf-8"):
    fields = line.rstrip("\n").split(";")
    if len(fields) < 6 or fields[1].endswith(", Last>"):
        continue
    cp = int(fields[0], 16)
    order.append(cp)
    combining[cp] = int(fields[3]) if fields[3].isdigit() else -1
    parts = fields[5].split()
    if parts and parts[0].startswith("<"):
        parts = parts[1:]
    if parts:
        decompositions[cp] = [int(p, 16) for p in parts]

scripts = []
for line in open(sys.argv[2], encoding="utf-8"):
    line = line.split("#")[0].strip()
    if not line:
        continue
    codes, name = [s.strip() for s in line.split(";")]
    first, _, last = codes.partition("..")
    scripts.append((int(first, 16), int(last or first, 16), name))

def script(cp):
    for first, last, name in scripts:
        if first <= cp <= last:
            return name
    return "Unknown"

def letter_and_mark(cp):
    d = decompositions.get(cp)
    return d is not None and len(d) >= 2 and d[0] != 0x20 and 0x300 <= d[1] <= 0x36F

def members(base, mark, out):
    if letter_and_mark(base):
        members(decompositions[base][0], decompositions[base][1], out)
    else:
        if combining.get(mark) == 230:
            base = {0x69: 0x131, 0x6A: 0x237, 0x456: 0x131}.get(base, base)
        if base in (0x4C, 0x64, 0x6C, 0x74) and mark == 0x30C:
            mark = 0x315
        if base in (0x47, 0x4B, 0x4C, 0x4E, 0x6B, 0x6C, 0x6E) and mark == 0x327:
            mark = 0x326
        if base == 0x67 and mark == 0x327:
            mark = 0x312
        if base in (0x52, 0x72) and mark == 0x327:
            mark = 0x326
        out.append(base)
    out.append(mark)
    return out

recipes = []
for cp in reversed(order):
    if cp >= 0x2000 or not letter_and_mark(cp):
        continue
    m = members(decompositions[cp][0], decompositions[cp][1], [])
    if script(m[0]) in ("Latin", "Cyrillic"):
        recipes.append((cp, "", m))
for cp, name, base, mark in [(0x1E9A, "", 0x61, 0x357), (0xD8, "", 0x4F, 0x338), (0xF8, "", 0x6F, 0x338),
                             (-1, "iogonek.dotless", 0x131, 0x328), (-1, "ibar.dotless", 0x131, 0x335),
                             (-1, "itildebelow.dotless", 0x131, 0x330), (-1, "idotbelow.dotless", 0x131, 0x323),
                             (-1, "jbar.dotless", 0x237, 0x335), (-1, "idotaccent", 0x131, 0x307),
                             (-1, "jdotaccent", 0x237, 0x307)]:
    recipes.append((cp, name, members(base, mark, [])))

def key(recipe):
    cp, name, _ = recipe
    if cp >= 0:
        return (0, cp, "", "")
    base, _, suffix = name.partition(".")
    return (1, 0, suffix, base.strip())

for cp, name, m in sorted(recipes, key=key):
    print("%d;%s;%s" % (cp, name, " ".join("%04X" % c for c in m)))
)PY";

std::string UnicodeFile(const char* aName) {
    return (std::filesystem::path(QM_TEST_DATA) / "../../resources/data/Unicode" / aName).string();
}

TEST(RecipesOracleTest, DecompositionSetEqualsThePythonReadingOfTheUnicodeData) {
    // Both scopes are declared ahead of the set, so they are in place when it is built and are
    // destroyed after it.
    layout_test::TShapingUnicodeScope unicode;
    composer_test::TGlyphNamesScope names;
    // The order of the arguments matters: the script reads the decompositions from the first file
    // and the script ranges from the second.
    const std::vector<std::string> expected = testing::OracleOutputLines(testing::RunPythonScript(
        kRecipesOracle, {UnicodeFile("UnicodeData.txt"), UnicodeFile("Scripts.txt")}));
    TCommonCompositesInstance2 set;
    std::vector<std::string> ours;
    // The set is walked in its own order and not sorted here, because the order is part of what is
    // compared.
    for (int32_t i = 0; i < set.Count(); ++i) {
        const TCommonComposite* recipe = set.Get(i);
        // The code point is decimal and the members are hexadecimal, as in the script's output. A
        // recipe without a code point starts with -1, for example "-1;idotaccent;0131 0307".
        std::string line = std::to_string(recipe->CodePoint()) + ";" + Utf16ToUtf8(recipe->GlyphName()) + ";";
        for (int32_t k = 0; k < recipe->Count(); ++k) {
            char code[16];
            // Sixteen bytes are enough: a space, at most eight hexadecimal digits and the
            // terminator. The padding to four digits has to match the script's "%04X", or equal
            // recipes would compare as different.
            std::snprintf(code, sizeof code, "%s%04X", k > 0 ? " " : "", recipe->Get(k)->FirstCodePoint());
            line += code;
        }
        ours.push_back(line);
    }
    // Two empty lists would be equal, so this keeps a script that printed nothing from passing the
    // test.
    EXPECT_GT(expected.size(), 500u);
    // Comparing whole lists catches a missing, extra or misplaced recipe as well as a wrong
    // member.
    EXPECT_EQ(ours, expected);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
