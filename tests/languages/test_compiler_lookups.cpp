// The placeholder lookups of the layout parsers (the kind a simple-substitution placeholder settles on,
// moving its items into a real lookup, the context placeholder's table tests), the glyph-reference
// number readers and the feature comparer of the parameter dictionary.
#include "languages/framework/compiler_lookups.h"

#include "layout/gsub_test_font.h"
#include "layout/model/features.h"
#include "layout/model/lookup_subtable.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::gsub_test;
using enum TGSUBSimpleItemType;

// One subtable per inner list, one item of that kind per entry.
TCompilerLookup* PlaceholderWith(TGSUBTestFont& aFont,
                                 const std::vector<std::vector<TGSUBSimpleItemType>>& aSubs) {
    // The set creates the lookup through the Create function it is handed, so each caller keeps
    // aFont alive for as long as it uses the returned pointer.
    auto* lookup = static_cast<TCompilerLookup*>(aFont.Set->AddLookup(&TCompilerLookup::Create));
    for (const auto& kinds : aSubs) {
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        for (const TGSUBSimpleItemType kind : kinds) {
            switch (kind) {
            case sitSingle:
                aFont.AddItem(sub->Items(), {{u"a"}}, {{u"a.1"}});
                break;
            case sitMultiple:
                // Two output positions of one glyph each make a multiple. The alternate below has
                // a single output position that holds two glyphs.
                aFont.AddItem(sub->Items(), {{u"a"}}, {{u"b"}, {u"c"}});
                break;
            case sitAlternate: {
                TGSUBSimpleItem* item = aFont.AddItem(sub->Items(), {{u"a"}}, {{u"a.1", u"a.2"}});
                item->SetFlags(TGSUBSimpleItemFlags{TGSUBSimpleItemFlag::sifMarkedAsAlternate});
                break;
            }
            case sitLigature:
                aFont.AddItem(sub->Items(), {{u"f"}, {u"i"}}, {{u"f_i"}});
                break;
            case sitInvalid:
                // Two glyphs in and two out fit none of the four shapes above, which makes this an
                // item of no kind.
                aFont.AddItem(sub->Items(), {{u"f"}, {u"i"}}, {{u"f"}, {u"i"}});
                break;
            }
        }
    }
    return lookup;
}

// Singles give way to another kind, whatever the order and across subtables. A ligature next to a
// multiple or an alternate, or an item of no kind in whichever subtable, makes the whole lookup
// invalid. An empty subtable does not count against the others, so {{}, {sitLigature}} is a
// ligature. The two bare cases differ: one empty subtable gives sitSingle, no subtable at all
// gives sitInvalid.
TEST(CompilerLookup, DetermineItemType) {
    using Subs = std::vector<std::vector<TGSUBSimpleItemType>>;
    struct Case {
        const char* what;
        Subs subs;
        TGSUBSimpleItemType expected;
    };
    const Case cases[] = {
        {"singles and one ligature", {{sitSingle, sitSingle, sitLigature}}, sitLigature},
        {"a multiple and a ligature", {{sitMultiple, sitLigature}}, sitInvalid},
        {"singles and alternates", {{sitSingle, sitAlternate, sitSingle, sitAlternate}}, sitAlternate},
        {"an alternate then a single", {{sitAlternate, sitSingle}}, sitAlternate},
        {"one empty subtable", {{}}, sitSingle},
        {"no subtables", {}, sitInvalid},
        {"an empty subtable before ligatures", {{}, {sitLigature}}, sitLigature},
        {"multiples across subtables", {{sitMultiple}, {sitSingle}, {sitMultiple}}, sitMultiple},
        {"alternate and ligature subtables", {{sitAlternate}, {sitLigature}}, sitInvalid},
        {"an item of no kind", {{sitSingle, sitInvalid}}, sitInvalid},
        {"an item of no kind in a later subtable", {{sitSingle}, {sitInvalid, sitSingle}}, sitInvalid},
        {"singles only", {{sitSingle}, {sitSingle}}, sitSingle},
    };
    for (const Case& c : cases) {
        // A new font per case keeps the lookups of one case out of the next.
        TGSUBTestFont font;
        EXPECT_EQ(PlaceholderWith(font, c.subs)->DetermineItemType(), c.expected) << c.what;
    }
}

TEST(CompilerLookup, AssignToMovesTheItemsSubtableBySubtable) {
    TGSUBTestFont font;
    // The subtables are uneven, two items and then one, so an item that lands in the wrong
    // subtable shows up in the counts below.
    TCompilerLookup* placeholder = PlaceholderWith(font, {{sitLigature, sitSingle}, {sitLigature}});
    placeholder->SetFlags(lfIgnoreMarks | lfRightToLeft);
    // The pointers are collected before the move, because AssignTo leaves the placeholder's
    // subtables without items.
    std::vector<TGSUBSimpleItem*> items;
    for (int32_t s = 0; s < placeholder->SubTables().Count(); ++s) {
        for (TGSUBSimpleItem* item :
             static_cast<TAbstractGSUBSimpleLookupSub*>(placeholder->SubTables().Items(s))->Items()) {
            items.push_back(item);
        }
    }

    auto* target = static_cast<TGSUBLigatureLookup*>(font.Set->AddLookup(&TGSUBLigatureLookup::Create));
    // The target starts with a flag and a subtable of its own, to show that AssignTo replaces what
    // it finds instead of adding to it.
    target->SetFlags(lfIgnoreLigatures);
    font.AddItem(static_cast<TAbstractGSUBSimpleLookupSub*>(target->AddSubTable())->Items(), {{u"f"}, {u"f"}},
                 {{u"f_f"}});
    placeholder->AssignTo(target);

    EXPECT_EQ(target->Flags(), lfIgnoreMarks | lfRightToLeft);
    // Two and not three: the subtable with f_f is gone. The test has to stop here on a mismatch,
    // since the loop below reads subtables 0 and 1 by index.
    ASSERT_EQ(target->SubTables().Count(), 2);
    std::vector<TGSUBSimpleItem*> moved;
    for (int32_t s = 0; s < 2; ++s) {
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(target->SubTables().Items(s));
        EXPECT_EQ(sub->ClassName(), std::u16string_view(u"TGSUBLigatureLookupSub"));
        for (TGSUBSimpleItem* item : sub->Items()) {
            moved.push_back(item);
        }
        // The placeholder still has its subtables after the move, but they are empty.
        EXPECT_EQ(
            static_cast<TAbstractGSUBSimpleLookupSub*>(placeholder->SubTables().Items(s))->Items().Count(),
            0);
    }
    // Equal pointers in equal order mean that the very same item objects changed hands, with no
    // copies made and no f_f item left among them.
    EXPECT_EQ(moved, items);
    EXPECT_EQ(static_cast<TAbstractGSUBSimpleLookupSub*>(target->SubTables().Items(0))->Items().Count(), 2);
}

// Both placeholders report lookup type 0, and the context one goes on doing so after it has
// learned its table. Code that needs the table has to ask IsGPOS or IsGSUB, which are both false
// while the type is ctUnknown.
TEST(CompilerLookup, PlaceholdersReportKindZero) {
    TGSUBTestFont font;
    auto* simple = static_cast<TCompilerLookup*>(font.Set->AddLookup(&TCompilerLookup::Create));
    EXPECT_EQ(simple->GetLookupType(), 0);
    EXPECT_EQ(simple->CompilerLookupType(), TCompilerLookupType::cltEmpty);
    EXPECT_EQ(simple->AddSubTable()->ClassName(), std::u16string_view(u"TCompilerLookupSub"));

    auto* context =
        static_cast<TCompilerLookupContext*>(font.Set->AddLookup(&TCompilerLookupContext::Create));
    EXPECT_EQ(context->GetLookupType(), 0);
    EXPECT_EQ(context->LookupContextType(), TLookupContextType::ctUnknown);
    EXPECT_EQ(context->AddSubTable()->ClassName(), std::u16string_view(u"TAbstractContextBaseLookupSub"));
    EXPECT_FALSE(context->IsGPOS());
    EXPECT_FALSE(context->IsGSUB());
    context->SetLookupContextType(TLookupContextType::ctGPOS);
    EXPECT_TRUE(context->IsGPOS());
    EXPECT_FALSE(context->IsGSUB());
    context->SetLookupContextType(TLookupContextType::ctGSUB);
    EXPECT_FALSE(context->IsGPOS());
    EXPECT_TRUE(context->IsGSUB());
    EXPECT_EQ(context->GetLookupType(), 0);
}

TEST(GlyphReferenceNumbers, TryStrToUInt16) {
    struct Case {
        std::u16string text;
        bool ok;
        int32_t value;
    };
    // Only plain digits within 0 to 65535 pass, and leading zeros are allowed. 65536 is the first
    // value too large, and 99999999999 would not even fit in 32 bits.
    const Case cases[] = {
        {u"0", true, 0},   {u"007", true, 7},          {u"65535", true, 65535},   {u"65536", false, 0},
        {u"-1", false, 0}, {u"12a", false, 0},         {u"", false, 0},           {u"+1", false, 0},
        {u" 1", false, 0}, {u"99999999999", false, 0}, {u"2147483647", false, 0},
    };
    for (const Case& c : cases) {
        // The start value -5 matches no expected value, so a reader that reports success without
        // storing a number fails the check.
        int32_t value = -5;
        EXPECT_EQ(TryStrToUInt16(c.text, value), c.ok) << Utf16ToUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(value, c.value) << Utf16ToUtf8(c.text);
        }
    }
}

TEST(GlyphReferenceNumbers, TryUniNameToCode) {
    struct Case {
        std::u16string text;
        bool ok;
        int32_t value;
    };
    // The prefix matches in either case, and the rest is read as hexadecimal of no fixed length:
    // uni41 gives 4 * 16 + 1 = 65. 7FFFFFFF is the largest value a signed 32-bit integer holds, so
    // FFFFFFFF is refused.
    const Case cases[] = {
        {u"uni0041", true, 65},       {u"UNI0041", true, 65}, {u"Uni0041", true, 65},
        {u"uni1F600", true, 128512},  {u"uni41", true, 65},   {u"uni7FFFFFFF", true, 0x7FFFFFFF},
        {u"uni", false, -1},          {u"uniXYZ", false, -1}, {u"uniFFFFFFFF", false, -1},
        {u"uni123456789", false, -1}, {u"uni 41", false, -1},
    };
    for (const Case& c : cases) {
        int32_t value = -5;
        EXPECT_EQ(TryUniNameToCode(c.text, value), c.ok) << Utf16ToUtf8(c.text);
        // The value is checked on failure too: once the prefix has matched, a bad number stores -1
        // over the -5.
        EXPECT_EQ(value, c.value) << Utf16ToUtf8(c.text);
    }
    // Without the full prefix the caller's variable keeps its old value, unlike the -1 above.
    int32_t untouched = 12;
    EXPECT_FALSE(TryUniNameToCode(u"u0041", untouched));
    EXPECT_EQ(untouched, 12);
    EXPECT_FALSE(TryUniNameToCode(u"un", untouched));
    EXPECT_EQ(untouched, 12);
}

TEST(FeatureEqualityComparer, FeaturesAreKeysByIdentity) {
    TGSUBTestFont font;
    const TOpenTypeFeatureTagRec kern(0x6E72656B);
    // Two features with the same tag are still two keys, because the comparer looks at the
    // pointers and not at the tags.
    TOpenTypeFeature* first = font.Set->AddFeature(kern);
    TOpenTypeFeature* second = font.Set->AddFeature(kern);
    EXPECT_TRUE(TTOpenTypeFeatureEqualityComparer::Equals(first, first));
    EXPECT_FALSE(TTOpenTypeFeatureEqualityComparer::Equals(first, second));
    // The hash is the address cut to 32 bits. Where pointers are wider, two features can share a
    // hash, and Equals then keeps them apart.
    EXPECT_EQ(TTOpenTypeFeatureEqualityComparer::GetHashCode(first),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(first)));

    // The comparer is passed twice because it serves as both the hash and the equality of the map.
    std::unordered_map<const TOpenTypeFeature*, int, TTOpenTypeFeatureEqualityComparer,
                       TTOpenTypeFeatureEqualityComparer>
        params;
    params[first] = 1;
    params[second] = 2;
    // This finds the entry made above, 1 + 10 = 11, and adds no third one.
    params[first] += 10;
    EXPECT_EQ(params.size(), 2u);
    EXPECT_EQ(params[first], 11);
    EXPECT_EQ(params[second], 2);
}

} // namespace
} // namespace QM_UNITY_ID
