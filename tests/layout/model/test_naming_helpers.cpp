#include "layout/model/feature_set.h"
#include "layout/model/feature_set_object.h"
#include "layout/model/naming_helpers.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

int Sign(int32_t v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

struct LogicalCase {
    const char16_t* a;
    const char16_t* b;
    int expected; // sign of CompareStrLogical(a, b)
};

TEST(CompareStrLogical, OrdersDigitRunsByValueAndLettersWithoutCaseThenOrdinally) {
    const LogicalCase cases[] = {
        {u"Lookup2", u"Lookup10", -1}, // digit runs by value, not by their first digit
        {u"Lookup10", u"Lookup2", 1},
        {u"a9b", u"a10a", -1},   // the number decides before the following letters
        {u"x2y3", u"x2y12", -1}, // later runs count too
        {u"abc", u"ABD", -1},    // letters without regard to case
        {u"ABC", u"abd", -1},
        {u"Liga", u"liga", -1}, // case-blind equal: the ordinal order decides ('L' < 'l')
        {u"liga", u"Liga", 1},
        {u"same", u"same", 0},
        {u"", u"", 0},
        {u"", u"a", -1}, // a prefix comes first
        {u"kern", u"kern1", -1},
        {u"a1", u"a01", 1}, // equal values: ordinal, '1' > '0'
        {u"a01", u"a1", -1},
        {u"a99999999999999999999", u"a100000000000000000000", -1}, // beyond 64 bits, no overflow
        {u"a1b", u"a1B", 1},                                       // 'b' > 'B' ordinally
        {u"1", u"a", -1},                         // a digit against a letter: by the folded characters
        {u"Z", u"a", 1},                          // 'z' > 'a' once folded, though 'Z' < 'a' ordinally
        {u"\u00C9t\u00E9", u"\u00E9T\u00C9", -1}, // Latin-1 letters fold as well; ordinal tie-break
    };
    for (const LogicalCase& c : cases) {
        EXPECT_EQ(Sign(CompareStrLogical(c.a, c.b)), c.expected)
            << Utf16ToUtf8(c.a) << " vs " << Utf16ToUtf8(c.b);
        EXPECT_EQ(Sign(CompareStrLogical(c.b, c.a)), -c.expected)
            << Utf16ToUtf8(c.b) << " vs " << Utf16ToUtf8(c.a);
    }
}

TEST(CompareStrLogical, SortsAStringListNaturally) {
    TStringList list;
    for (const char16_t* s : {u"Subtable 10", u"subtable 2", u"Subtable 1", u"Subtable 2", u"Subtable 01"}) {
        list.Add(s);
    }
    list.CustomSort(CompareListItemsLogical);
    std::vector<std::u16string> got;
    for (int32_t i = 0; i < list.Count(); ++i) {
        got.push_back(list.Strings(i));
    }
    EXPECT_EQ(got, (std::vector<std::u16string>{u"Subtable 01", u"Subtable 1", u"Subtable 2", u"subtable 2",
                                                u"Subtable 10"}));
}

TEST(NamingCounters, CountPerTagAndPerKindInOrderOfFirstUse) {
    TFeatureNamingCounter features;
    EXPECT_EQ(features.GetCount(Tag("liga")), 0);
    EXPECT_EQ(features.Count(), 0); // asking adds nothing
    EXPECT_EQ(features.IncGetCount(Tag("liga")), 1);
    EXPECT_EQ(features.IncGetCount(Tag("liga")), 2);
    EXPECT_EQ(features.IncGetCount(Tag("kern")), 1);
    EXPECT_EQ(features.IncGetCount(Tag("liga")), 3);
    EXPECT_EQ(features.GetCount(Tag("liga")), 3);
    EXPECT_EQ(features.GetCount(Tag("smcp")), 0);
    ASSERT_EQ(features.Count(), 2);
    EXPECT_EQ(TagToString(features.Items(0)->Feature), u"liga");
    EXPECT_EQ(TagToString(features.Items(1)->Feature), u"kern");

    TLookupNamingCounter lookups;
    EXPECT_EQ(lookups.IncGetCount(11), 1);
    EXPECT_EQ(lookups.IncGetCount(2), 1);
    EXPECT_EQ(lookups.IncGetCount(11), 2);
    ASSERT_EQ(lookups.Count(), 2);
    EXPECT_EQ(lookups.Items(0)->LookupType, 11);
    EXPECT_EQ(lookups.Items(1)->LookupType, 2);
}

TEST(JoinSplitHelper, FindsByTargetSetAndSourceIdentity) {
    TOpenTypeFeatureSet source(nullptr);
    TOpenTypeFeatureSet gsub(nullptr);
    TOpenTypeFeatureSet gpos(nullptr);
    TAbstractFeatureSetObject original(&source);
    TAbstractFeatureSetObject twin(&source); // equal content, another object
    TAbstractFeatureSetObject copyInGsub(&gsub);
    TAbstractFeatureSetObject copyInGpos(&gpos);

    TJoinSplitHelper helper;
    helper.Add(&gsub, &original, &copyInGsub);
    helper.Add(&gpos, &original, &copyInGpos);

    TAbstractFeatureSetObject* found = nullptr;
    ASSERT_TRUE(helper.Find(&gsub, &original, found));
    EXPECT_EQ(found, &copyInGsub);
    ASSERT_TRUE(helper.Find(&gpos, &original, found));
    EXPECT_EQ(found, &copyInGpos);

    TAbstractFeatureSetObject* untouched = &twin;
    EXPECT_FALSE(helper.Find(&source, &original, untouched)); // right source, another target set
    EXPECT_FALSE(helper.Find(&gsub, &twin, untouched));       // identity, not content
    EXPECT_EQ(untouched, &twin);

    // A second entry for the same pair is kept; the first one added is found.
    TAbstractFeatureSetObject later(&gsub);
    helper.Add(&gsub, &original, &later);
    EXPECT_EQ(helper.Count(), 3);
    ASSERT_TRUE(helper.Find(&gsub, &original, found));
    EXPECT_EQ(found, &copyInGsub);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
