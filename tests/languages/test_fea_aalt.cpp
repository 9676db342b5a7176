// The aalt feature: the single and alternate substitutions of the features its block names, merged per
// input glyph into its single lookup (one replacement) and alternate lookup (several).
#include "fea_parse_fixture.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Compiles short feature sources and compares the lookups built for aalt with expected strings. A
// test hands its source to the fixture's Parse, then AaltLookups walks the parsed font's feature
// set and turns each aalt lookup into one line of text, which is matched in full. Order therefore
// counts everywhere: lookups, glyphs within a lookup, and alternates of a glyph. Refused sources
// are checked through FirstError instead, with line and column. AaltLookups reads what the last
// Parse left in the font, so it has to be called after it.
class FEAAalt : public qm::testing::TFEAParseFixture {
protected:
    // Per lookup of the aalt feature, in its order (the alternate lookup first, the single lookup first in
    // the lookup list): "single: a>b c>d" or "alternate: a>x,y".
    std::vector<std::string> AaltLookups() {
        std::vector<std::string> result;
        // Lookups of every feature tagged aalt go into one list, with nothing to tell which
        // feature a line came from. The sources here have no languagesystem statement; with
        // several aalt features, a lookup they share would be listed once for each.
        for (TOpenTypeFeature* feature : *fFont.FeatureSet()->Features()) {
            if (feature->Tag().Signature != FeatureTag("aalt")) {
                continue;
            }
            TFeatureSetLookupReferenceList& lookups = *feature->Lookups();
            for (int32_t l = 0; l < lookups.Count(); ++l) {
                TAbstractFeatureSetLookup* lookup = lookups.Items(l);
                // Only the single lookup is tested for, and anything else is labelled alternate.
                std::string text =
                    dynamic_cast<TGSUBSingleLookup*>(lookup) != nullptr ? "single:" : "alternate:";
                // Items of all subtables run together in one line, so a split into subtables does
                // not show in the text.
                for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
                    const auto* sub =
                        dynamic_cast<const TAbstractGSUBSimpleLookupSub*>(lookup->SubTables().Items(s));
                    // A subtable of another kind leaves sub null and adds no items, but its lookup
                    // still yields a bare label, which fails the exact comparison.
                    for (int32_t i = 0; sub != nullptr && i < sub->Items().Count(); ++i) {
                        const TGSUBSimpleItem* item = sub->Items().Items(i);
                        // Only the first glyph of the input class is printed. The expected texts
                        // thus rely on one item per glyph: "sub [d e] by f" must come out as "d>f
                        // e>f", and a shared item for both glyphs would lose the e.
                        text += " " + Utf16ToUtf8(item->FirstInputClass()->Glyphs().Items(0)->fName) + ">";
                        // Each alternate is an output of its own, printed in stored order.
                        for (int32_t o = 0; o < item->Output().Count(); ++o) {
                            text += (o > 0 ? "," : "") +
                                    Utf16ToUtf8(item->Output().Items(o)->Glyphs().Items(0)->fName);
                        }
                    }
                }
                // A lookup without items is still pushed, so the empty list expected by
                // NothingCollected means that no lookup was made at all.
                result.push_back(text);
            }
        }
        return result;
    }
};

TEST_F(FEAAalt, CollectsTheNamedFeaturesSubstitutions) {
    struct TCase {
        const char* Name;
        const char* Source;
        std::vector<std::string> Lookups;
    };
    // In the first case a gets a.1 and a.2 from salt and a.swsh from swsh, three replacements, so
    // it goes to the alternate lookup; b and c have one each and go to the single lookup. The
    // ligature f_i and the multiple substitution of d leave no trace. In OwnRulesFirst the block's
    // own a.swsh leads, and the a.swsh that salt offers again is dropped.
    const TCase cases[] = {
        {"BeforeSaltAndSwsh",
         "feature aalt { feature salt; feature swsh; } aalt;\n"
         "feature salt { sub a from [a.1 a.2]; sub b by b.1; } salt;\n"
         "feature swsh { sub a by a.swsh; sub c by c.1; sub f i by f_i; sub d by d e; } swsh;",
         {"alternate: a>a.1,a.2,a.swsh", "single: b>b.1 c>c.1"}},
        // Collection follows the order lookups are made, not the order the aalt block names them.
        {"CollectionOrder",
         "feature aalt { feature swsh; feature salt; } aalt;\n"
         "feature salt { sub a from [a.1 a.2]; } salt;\nfeature swsh { sub a by a.swsh; } swsh;",
         {"alternate: a>a.1,a.2,a.swsh"}},
        {"FeaturesBeforeTheBlockAreNotCollected",
         "feature salt { sub a from [a.1 a.2]; } salt;\nfeature aalt { feature salt; sub b by b.1; } aalt;",
         {"single: b>b.1"}},
        {"OwnRulesFirst",
         "feature aalt { sub a by a.swsh; sub [b c] by [b.1 c.1]; sub [d e] by f; feature salt; } aalt;\n"
         "feature salt { sub a from [a.1 a.2 a.swsh]; } salt;",
         {"alternate: a>a.swsh,a.1,a.2", "single: b>b.1 c>c.1 d>f e>f"}},
        {"TagTwiceAndTheSameReplacementTwice",
         "feature aalt { feature salt; feature salt; feature ss01; } aalt;\n"
         "feature salt { sub a by a.1; } salt;\nfeature ss01 { sub a by a.1; sub b by b.1; } ss01;",
         {"single: a>a.1 b>b.1"}},
        {"ContextualInLineReplacements",
         "feature aalt { feature calt; } aalt;\nfeature calt { sub x a' by a.2; sub y [b c]' by [b.1 c.1]; } "
         "calt;",
         {"single: a>a.2 b>b.1 c>c.1"}},
        {"NothingCollected", "feature aalt { feature salt; } aalt;", {}},
        // A glyph only deletions reach has nothing to offer.
        {"DeletionsOffered",
         "feature aalt { feature salt; } aalt;\nfeature salt { sub a by NULL; sub b by c; } salt;",
         {"single: b>c"}},
        // A second aalt block adds to the first one's lookups.
        {"SecondBlock",
         "feature aalt { sub a by b; } aalt;\nfeature aalt { sub c by d; } aalt;",
         {"single: a>b c>d"}},
    };
    for (const TCase& c : cases) {
        // A source that fails to parse ends the whole test, while a wrong result below lets the
        // remaining cases run.
        ASSERT_TRUE(Parse(c.Source)) << c.Name << " " << FirstError();
        EXPECT_EQ(AaltLookups(), c.Lookups) << c.Name;
    }
}

TEST_F(FEAAalt, ReferencedLookupsAndNestedCalls) {
    // A lookup a named feature only refers to is collected, and the lookups contextual rules call.
    ASSERT_TRUE(Parse("lookup L { sub c by c.1; } L;\nlookup S { sub a by a.2; } S;\n"
                      "lookup C { sub x a' lookup S; } C;\n"
                      "feature aalt { feature ss01; } aalt;\nfeature ss01 { lookup L; lookup C; } ss01;"))
        << FirstError();
    // S is reached only through the contextual rule in C. Its a stands before c although L is
    // defined and referenced first, so items do not follow the order of collection.
    EXPECT_EQ(AaltLookups(), (std::vector<std::string>{"single: a>a.2 c>c.1"}));
}

TEST_F(FEAAalt, AaltBlockErrors) {
    struct TCase {
        const char* Source;
        const char* Error;
    };
    // Columns count from 1. A rule of a refused kind is blamed at its sub keyword, column 16, but
    // a contextual one at the quote mark, column 21. NULL is refused here as a multiple
    // substitution, whereas a deletion in a named feature is just left out. At the end of the file
    // the column is one past the last character.
    const TCase cases[] = {
        {"feature aalt { feature aalt; } aalt;", "error 1:24 Syntax error: Can not include aalt feature to "
                                                 "itself; all single and alternate substitutions "
                                                 "will be added"},
        {"feature aalt { sub f i by f_i; } aalt;",
         "error 1:16 Syntax error: Ligature substitution not allowed in aalt"},
        {"feature aalt { sub a by a.1 a.2; } aalt;",
         "error 1:16 Syntax error: Multiple substitution not allowed in aalt"},
        {"feature aalt { sub a' by a.1; } aalt;",
         "error 1:21 Syntax error: Contextual substitution not allowed in aalt"},
        {"feature aalt { sub a b.1; } aalt;",
         "error 1:16 Syntax error: Ligature substitution not allowed in aalt"},
        {"feature aalt { sub a by NULL; } aalt;",
         "error 1:16 Syntax error: Multiple substitution not allowed in aalt"},
        {"feature aalt { sub a ; } aalt;", "error 1:22 Syntax error: Unexpected \";\""},
        {"feature aalt { pos a 10; } aalt;", "error 1:16 Syntax error: Unexpected keyword \"pos\""},
        {"feature aalt { lookup L { sub a by b; } L; } aalt;",
         "error 1:16 Syntax error: Unexpected keyword \"lookup\""},
        {"feature aalt { feature salt }", "error 1:29 Syntax error: \";\" expected but \"}\" found"},
        {"feature aalt { feature salt;",
         "error 1:29 Syntax error: Declaration expected but end of file found"},
    };
    for (const TCase& c : cases) {
        EXPECT_FALSE(Parse(c.Source)) << c.Source;
        EXPECT_EQ(FirstError(), c.Error) << c.Source;
    }
    // Words are passed over; named definitions are allowed with a word of warning.
    ASSERT_TRUE(Parse("feature aalt { passed over anchorDef 1 2 A; @C = [a b]; sub @C by c; } aalt;"))
        << FirstError();
    // The full list is compared, so the words passed over must give no warning of their own.
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{"warning 1:28 Suspicious place to define a named anchor"}));
    // The class defined inside the block is usable by the next rule and is split into its glyphs.
    EXPECT_EQ(AaltLookups(), (std::vector<std::string>{"single: a>c b>c"}));
}

TEST_F(FEAAalt, SelfCallingContextIsFollowedToALimit) {
    // A lookup reaching itself through its rules is read at most ten levels deep, without a hang.
    std::string source =
        "lookup S { sub a by a.1; } S;\nfeature aalt { feature calt; } aalt;\nfeature calt {\n";
    // The call to S gives the collection something to find, and the second rule names C while C is
    // still being defined.
    source += " lookup C { sub y a' lookup S; sub x a' lookup C; } C;\n} calt;";
    ASSERT_TRUE(Parse(source)) << FirstError();
    // Every further level offers a.1 for a again. Repeats are merged, so a stays in the single
    // lookup and the depth reached does not show in the result.
    EXPECT_EQ(AaltLookups(), (std::vector<std::string>{"single: a>a.1"}));
}

} // namespace
} // namespace QM_UNITY_ID
