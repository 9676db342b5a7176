// The naming sources of a glyph: suffixes given per lookup and the order of the preferred suffixes.
#include "fontcontainer/glyph_name_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

TEST(GlyphNameData, SuffixesReachTheNewSourcesAndOrderTheSources) {
    TGlyphNameData data(nullptr);
    EXPECT_TRUE(data.AddFromSingle()->Single);
    data.SetSuffix(u"zzzz");
    const std::vector<std::u16string> suffixes = {u"aalt", u"locl", u"kern", u"liga", u"abcd", u"salt"};
    for (const std::u16string& suffix : suffixes) {
        EXPECT_FALSE(data.AddFromLigature()->Single);
        data.SetSuffix(suffix);
    }
    // Two sources of one lookup share its suffix; a call without new sources changes nothing.
    data.AddFromSingle();
    data.AddFromSingle();
    data.SetSuffix(u"dnom");
    data.SetSuffix(u"none");
    data.SortByPreferredPrefix();
    std::vector<std::u16string> sorted;
    for (int32_t i = 0; i < data.Count(); ++i) {
        sorted.push_back(data.Sources(i)->Suffix);
    }
    // liga, dnom, salt and locl by their ranks (0, 16, 18, 23), every other tag at 100 in ordinal order,
    // aalt last.
    EXPECT_EQ(sorted, (std::vector<std::u16string>{u"liga", u"dnom", u"dnom", u"salt", u"locl", u"abcd",
                                                   u"kern", u"zzzz", u"aalt"}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
