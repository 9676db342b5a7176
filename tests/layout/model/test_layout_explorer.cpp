// The layout explorer tree: what it finds for a glyph or a class, what it removes, its texts, and a
// tree that a deletion made stale.

#include "context_test_font.h"

#include "fontdata/kinds/lookup_kinds.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/gpos_values.h"
#include "layout/model/layout_explorer.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

namespace qm::layout_test {
namespace QM_UNITY_ID {
namespace {

std::vector<std::u16string> Names(TOTLFExplorerGroup& aGroup) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < aGroup.Count(); ++i) {
        names.push_back(aGroup.Child(i)->DisplayName());
    }
    return names;
}

// The child at aIndex must itself be a group, because the result of the cast is dereferenced at
// once. Callers therefore assert the count or the names of the parent first.
TOTLFExplorerGroup& GroupAt(TOTLFExplorerGroup& aGroup, int32_t aIndex) {
    return *dynamic_cast<TOTLFExplorerGroup*>(aGroup.Child(aIndex));
}

class LayoutExplorer : public ::testing::Test {
protected:
    // Each call replaces fRoot, so the reference from an earlier call, and every node reached
    // through it, is dead once Search runs again. The tree is built by Update, after the search
    // text is set.
    TOTLFExplorerRoot& Search(const std::u16string& aText) {
        fRoot = std::make_unique<TOTLFExplorerRoot>(&fFont.Font, fFont.Set.get());
        fRoot->SetSearchString(aText);
        fRoot->Update();
        return *fRoot;
    }

    // Declared before fRoot so that it is destroyed after it: the root holds pointers to this font
    // and its feature set.
    TContextTestFont fFont;
    std::unique_ptr<TOTLFExplorerRoot> fRoot;
};

TEST_F(LayoutExplorer, NothingToShow) {
    EXPECT_EQ(Search(u"").Count(), 0);
    EXPECT_EQ(Search(u" \t ").Count(), 0);
    // Blanks around the text are trimmed, and SearchString gives back the trimmed form. Text of
    // blanks alone counts as no search and leaves the tree without even an info node.
    EXPECT_EQ(Names(Search(u"  a\n")), std::vector<std::u16string>{u"Info: Glyph not used"});
    EXPECT_EQ(fRoot->SearchString(), u"a");
    EXPECT_EQ(Names(Search(u"@nosuch")), std::vector<std::u16string>{u"Info: Search string not found"});
    // The class must exist by now: before this line an @ search could only end in "not found",
    // while a known class that no lookup uses gets its own text.
    fFont.Class(u"vowels", {u"a", u"i"});
    EXPECT_EQ(Names(Search(u"@vowels")), std::vector<std::u16string>{u"Info: Glyph class not used"});
    EXPECT_EQ(Names(Search(u"nosuch")), std::vector<std::u16string>{u"Info: Search string not found"});
}

TEST_F(LayoutExplorer, FindsClassesAndTheOneSubtableThatUsesTheGlyph) {
    TGlyphClass* vowels = fFont.Class(u"vowels", {u"a", u"i"});
    fFont.Class(u"others", {u"x"});
    TGSUBChainedContextLookup* unused = fFont.AddChained();
    fFont.AddRule(TContextTestFont::Sub(unused), {}, fFont.Singles({u"x"}), {}, {});
    TGSUBChainedContextLookup* lookup = fFont.AddChained();
    // Two more subtables after the one that AddChained supplies, giving indexes 0 to 2. Only
    // subtable 1 has a rule that reaches glyph a, through the class in its lookahead, so 0 and 2
    // must stay out of the tree.
    lookup->AddSubTable();
    lookup->AddSubTable();
    fFont.AddRule(TContextTestFont::Sub(lookup, 0), {}, fFont.Singles({u"b"}), {}, {});
    TContextRule* lookahead =
        fFont.AddRule(TContextTestFont::Sub(lookup, 1), {}, fFont.Singles({u"b"}), {vowels}, {});
    // This rule stands in the same subtable as the match but names only class 0, which does not
    // count as a use of glyph a. That is why the subtable node below has one child, not two.
    fFont.AddRule(TContextTestFont::Sub(lookup, 1), {}, {fFont.Class0()}, {}, {});
    fFont.AddRule(TContextTestFont::Sub(lookup, 2), {}, fFont.Singles({u"c"}), {}, {});

    TOTLFExplorerRoot& root = Search(u"a");
    EXPECT_EQ(Names(root), (std::vector<std::u16string>{u"Glyph Classes", u"Lookups"}));
    EXPECT_EQ(Names(GroupAt(root, 0)), std::vector<std::u16string>{vowels->DisplayName()});
    TOTLFExplorerGroup& lookups = GroupAt(root, 1);
    ASSERT_EQ(lookups.Count(), 1);
    auto* lookupNode = dynamic_cast<TOTLFExplorerLookup*>(lookups.Child(0));
    ASSERT_NE(lookupNode, nullptr);
    EXPECT_EQ(lookupNode->fLookup, lookup);
    EXPECT_EQ(lookupNode->GetIcon(), LookupKindImageIndex(lookup->GetLookupType()));
    ASSERT_EQ(lookupNode->Count(), 1);
    auto* subNode = dynamic_cast<TOTLFExplorerLookupSub*>(lookupNode->Child(0));
    EXPECT_EQ(subNode->fLookupSub, lookup->SubTables().Items(1));
    EXPECT_EQ(subNode->GetIcon(), -1);
    ASSERT_EQ(subNode->Count(), 1);
    auto* ruleNode = dynamic_cast<TOTLFExplorerContextRule*>(subNode->Child(0));
    ASSERT_NE(ruleNode, nullptr);
    EXPECT_EQ(ruleNode->fContextRule, lookahead);
    // The empty backtrack still prints its label, which leaves two blanks before "Input:".
    EXPECT_EQ(ruleNode->DisplayName(), lookahead->DisplayName() + u" -> Backtrack:  Input: " +
                                           lookahead->Input().Description() + u" Lookahead: " +
                                           vowels->DisplayName());
    // By class: the rule that names the class object.
    TOTLFExplorerRoot& byClass = Search(u"@vowels");
    ASSERT_EQ(byClass.Count(), 1);
    // The steps go down from the Lookups group to the lookup node and then to its subtable node,
    // whose only child is the rule. No Glyph Classes group comes first here, unlike in the search
    // by glyph.
    EXPECT_EQ(GroupAt(GroupAt(GroupAt(byClass, 0), 0), 0).Count(), 1);
}

TEST_F(LayoutExplorer, ItemTexts) {
    fFont.Font.VariationAxes();
    TFontMaster* master = fFont.Font.FontMasters()->AddDefault();
    TGlyphClass* first = fFont.Class(u"left", {u"a"});
    TGlyphClass* second = fFont.Class(u"right", {u"b"});
    TGPOSPair pair(fFont.Set.get());
    pair.SetClassFirst(first);
    pair.SetClassSecond(second);
    // Only the advance is set, so this side reads "wh (-50, 0)" with no placement part. The record
    // of the second glyph gets a master but no value and reads "no change".
    pair.fLayersFirst->AddMaster(master)->fValue->fXAdvance = -50;
    pair.fLayersSecond->AddMaster(master);
    TOTLFExplorerGPOSPair pairNode(nullptr, &pair);
    EXPECT_EQ(pairNode.DisplayName(),
              first->DisplayName() + u" " + second->DisplayName() + u" - wh (-50, 0) no change");
    TGPOSSingle single(fFont.Set.get());
    single.fGlyphClass = first;
    single.fLayers->AddMaster(master)->fValue->fXPlacement = 5;
    EXPECT_EQ(TOTLFExplorerGPOSSingle(nullptr, &single).DisplayName(),
              first->DisplayName() + u" - xy (5, 0)");
    TGSUBSimpleItem simple(fFont.Set.get());
    simple.fInput->Add(first);
    simple.fOutput->Add(second);
    EXPECT_EQ(TOTLFExplorerGSUBSimple(nullptr, &simple).DisplayName(),
              first->DisplayName() + u" -> " + second->DisplayName());
    TOTLFExplorerGPOSXXX mark(nullptr);
    EXPECT_EQ(mark.DisplayName(), u"");
    // With neither class the text is empty. The second class takes precedence: once it is set the
    // text shows it alone, although the first is still there.
    mark.fGlyphClassFirst = first;
    EXPECT_EQ(mark.DisplayName(), first->DisplayName() + u" - ...");
    mark.fGlyphClassSecond = second;
    EXPECT_EQ(mark.DisplayName(), u"... - " + second->DisplayName());
    EXPECT_EQ(TOTLFExplorerInfo(nullptr, u"x").DisplayName(), u"Info: x");
}

TEST_F(LayoutExplorer, ATreeOlderThanADeletionIsClearedBeforeItHandsOutNodes) {
    TGSUBChainedContextLookup* lookup = fFont.AddChained();
    fFont.AddRule(TContextTestFont::Sub(lookup), {}, fFont.Singles({u"a"}), {}, {});
    TGSUBChainedContextLookup* other = fFont.AddChained();
    TOTLFExplorerRoot& root = Search(u"a");
    ASSERT_EQ(root.Count(), 1);
    TOTLFExplorerGroup& lookups = GroupAt(root, 0);
    // The deleted lookup has no node in this tree, yet its deletion makes the whole tree stale.
    fFont.Set->DeleteLookup(other);
    // Must come before the call of Count: the deletion itself leaves the nodes alive, and it is
    // Count that notices the change and clears them. After that the lookups reference may not be
    // used.
    EXPECT_EQ(lookups.fParent, &root);
    EXPECT_EQ(root.Count(), 0);
    // Update builds the tree anew from the lookups that remain, with the search text kept from
    // before.
    root.Update();
    EXPECT_EQ(root.Count(), 1);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm::layout_test
