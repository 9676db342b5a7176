// The fontinfo key table: names and keys both ways, judged against ufoLib's own list of fontinfo keys.
#include "sources/ufo_fontinfo.h"

#include "rtl/strings.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

TEST(UFOFontInfoKeys, EveryNameFindsItsKeyAndBack) {
    std::set<std::u16string> names;
    for (size_t i = 0; i < KeyDescFontInfos.size(); ++i) {
        const TKeyDescFontInfo& desc = KeyDescFontInfos[i];
        EXPECT_EQ(static_cast<size_t>(desc.Key), i + 1);
        EXPECT_EQ(FindKeyFontInfoByName(desc.KeyValue), desc.Key);
        EXPECT_EQ(GetKeyFontInfoName(desc.Key), desc.KeyValue);
        names.insert(std::u16string(desc.KeyValue));
    }
    EXPECT_EQ(names.size(), 97u);
    EXPECT_EQ(GetKeyFontInfoName(TKeyFontInfo::kfi_unknown), u"");
}

TEST(UFOFontInfoKeys, LookupIsExactAndCaseSensitive) {
    EXPECT_EQ(FindKeyFontInfoByName(u"familyName"), TKeyFontInfo::kfi_familyName);
    EXPECT_EQ(FindKeyFontInfoByName(u"guidelines"), TKeyFontInfo::kfi_guidelines);
    EXPECT_EQ(FindKeyFontInfoByName(u"FamilyName"), TKeyFontInfo::kfi_unknown);
    EXPECT_EQ(FindKeyFontInfoByName(u"familyName "), TKeyFontInfo::kfi_unknown);
    EXPECT_EQ(FindKeyFontInfoByName(u"woffMajorVersion"), TKeyFontInfo::kfi_unknown);
    EXPECT_EQ(FindKeyFontInfoByName(u""), TKeyFontInfo::kfi_unknown);
}

// The table is ufoLib's list of UFO 3 fontinfo attributes less the WOFF metadata keys: none misspelt,
// none left out.
TEST(UFOFontInfoKeys, EveryKeyIsAUFO3FontInfoKey) {
    std::string ours;
    for (const TKeyDescFontInfo& desc : KeyDescFontInfos) {
        ours += Utf16ToUtf8(std::u16string(desc.KeyValue)) + "\n";
    }
    const std::string out = testing::RunPythonScript(R"PY(
import sys
from fontTools.ufoLib import fontInfoAttributesVersion3
ours = sys.stdin.read().split()
for key in ours:
    if key not in fontInfoAttributesVersion3:
        print("unknown", key)
for key in sorted(fontInfoAttributesVersion3 - set(ours)):
    if not key.startswith("woff"):
        print("missing", key)
)PY",
                                                     {}, ours);
    EXPECT_EQ(out, "");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
