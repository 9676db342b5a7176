// The proof window's rules without a window (ui/designer/proof/): the rows a trace gets compact or not,
// the rows' backgrounds, stepping by kind from the breakpoint node, the filter against the involvement
// test, the picking geometry, the font size's limits, the output line, the hint, and the feature-set
// locations of trace and explorer items.

#include "ui/designer/proof/feature_set_location.h"
#include "ui/designer/proof/proof_preview.h"
#include "ui/designer/proof/proof_tree.h"

#include "ui/designer/proof_window_fixture.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/layout_explorer.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace proof_test;

// A trace built by hand on DejaVu Sans' layout, numbered as shaping would number it:
//   data 1: input 2 (plain), feature 3
//     lookup 4 (one subtable): subtable 5: action 6
//     lookup 7 (two subtables): subtable 8: info 9 (dmtInfo), rule 10: action 11, nested lookup 20:
//                                             subtable 21: action 22
//                               subtable 12: action 13
//   warning 14
class ProofRules : public qm::testing::TTempHomeFolderTest {
protected:
    // Builds the trace from the top down, since each item needs its parent when it is constructed.
    // The lookups and subtables are real ones from the font, because the row rules count the
    // subtables of the lookup behind an item.
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        fOwner = std::make_unique<TProofOwner>(kDejaVuSans, ScriptTag("latn"));
        ASSERT_TRUE(fOwner->Loaded());
        TOpenTypeFeatureSet& set = *fOwner->Font().FeatureSet();
        for (TAbstractFeatureSetLookup* lookup : *set.Lookups()) {
            const int32_t subs = lookup->SubTables().Count();
            // The first match of each kind is kept. A lookup without subtables fits neither case
            // and is passed over.
            if (subs == 1 && fOne == nullptr) {
                fOne = lookup;
            } else if (subs >= 2 && fTwo == nullptr) {
                fTwo = lookup;
            }
        }
        // Everything below dereferences both lookups, so a font lacking either kind has to stop
        // the setup here.
        ASSERT_NE(fOne, nullptr);
        ASSERT_NE(fTwo, nullptr);
        // The items are tied to this run and take their breakpoint state from it, which is why a
        // test moves the breakpoint with fRun->SetBreakPoint and does not touch the items.
        fRun = &fOwner->Breakpoint();
        fRoot = std::make_unique<TOTLFDebugRoot>(fRun);
        fData = fRoot->Append(std::make_unique<TOTLFDebugData>(fRun, fRoot.get()));
        fData->SetInternalIndex(1);
        fScript = set.Scripts()->FindByEnum(ScriptTag("latn"));
        fData->StoreScriptLanguage(fScript, fScript->DefaultLanguage(), fScript->Tag());
        Info(fData, 2, u"Input: /a", TOTLFDebugMessageType::dmtPlain);
        fFeature = fData->Append(std::make_unique<TOTLFDebugFeature>(fRun, fData, 3));
        fFeature->SetSourceFeature(set.Features()->Items(0));
        auto* lookupA = Lookup(fFeature, 4, fOne);
        auto* subA = Sub(lookupA, 5, fOne->SubTables().Items(0));
        Action(subA, 6);
        fLookupB = Lookup(fFeature, 7, fTwo);
        fSubB = Sub(fLookupB, 8, fTwo->SubTables().Items(0));
        Info(fSubB, 9, u"class match", TOTLFDebugMessageType::dmtInfo);
        auto* rule = fSubB->Append(std::make_unique<TOTLFDebugContextRule>(fRun, fSubB, 10, nullptr, false));
        fAction11 = Action(rule, 11);
        // Number 20 stands before subtable 12 in the tree, so tree order and number order differ
        // from here on. This lets the stepping test tell a walk over rows from a walk over
        // numbers.
        fNested = Lookup(rule, 20, fOne);
        fNestedSub = Sub(fNested, 21, fOne->SubTables().Items(0));
        fAction22 = Action(fNestedSub, 22);
        auto* subB2 = Sub(fLookupB, 12, fTwo->SubTables().Items(1));
        Action(subB2, 13);
        Info(fRoot.get(), 14, u"careful", TOTLFDebugMessageType::dmtWarning);
    }
    void TearDown() override {
        // The trace items point to a run that belongs to the owner, so the trace goes first.
        fRoot.reset();
        fOwner.reset();
        TTempHomeFolderTest::TearDown();
    }

    TOTLFDebugInfo* Info(TOTLFDebugActions* aParent, int32_t aIndex, const char16_t* aText,
                         TOTLFDebugMessageType aType) {
        // The parent takes ownership and hands back a plain pointer of the item's own type.
        // Pointers kept by the fixture are therefore valid only as long as fRoot lives.
        return aParent->Append(std::make_unique<TOTLFDebugInfo>(fRun, aParent, aIndex, aText, aType));
    }
    TOTLFDebugLookup* Lookup(TOTLFDebugActions* aParent, int32_t aIndex, TAbstractFeatureSetLookup* aLookup) {
        return aParent->Append(std::make_unique<TOTLFDebugLookup>(fRun, aParent, aIndex, aLookup, -1));
    }
    TOTLFDebugLookupSub* Sub(TOTLFDebugActions* aParent, int32_t aIndex, TAbstractFeatureSetLookupSub* aSub) {
        return aParent->Append(std::make_unique<TOTLFDebugLookupSub>(fRun, aParent, aIndex, aSub));
    }
    TOTLFDebugActionSingle* Action(TOTLFDebugActions* aParent, int32_t aIndex) {
        return aParent->Append(std::make_unique<TOTLFDebugActionSingle>(fRun, aParent, aIndex));
    }

    // The rows as "index@depth", in tree order.
    static std::vector<std::string> Rows(const TProofTree& aTree) {
        std::vector<std::string> rows;
        // The depth is the number of parents above a row, counted until the parent is negative.
        // Action 6 in the full tree has lookup 4, feature 3 and data 1 above it, which gives
        // "6@3".
        for (int32_t node = 0; node < aTree.Count(); ++node) {
            int32_t depth = 0;
            for (int32_t up = aTree.Node(node).Parent; up >= 0; up = aTree.Node(up).Parent) {
                ++depth;
            }
            rows.push_back(std::to_string(aTree.Item(node)->InternalIndex()) + "@" + std::to_string(depth));
        }
        return rows;
    }
    // Gives -1 for a node that does not exist, so the expected tables can write "no row" as an
    // index.
    static int32_t IndexAt(const TProofTree& aTree, int32_t aNode) {
        return aTree.Valid(aNode) ? aTree.Item(aNode)->InternalIndex() : -1;
    }

    // Declared before fRoot so that the trace is also destroyed first when the members go. The
    // plain pointers below own nothing; they refer to the font's layout, the run or the trace.
    std::unique_ptr<TProofOwner> fOwner;
    TAbstractFeatureSetLookup* fOne = nullptr;
    TAbstractFeatureSetLookup* fTwo = nullptr;
    TGlyphRun* fRun = nullptr;
    std::unique_ptr<TOTLFDebugRoot> fRoot;
    TOTLFDebugData* fData = nullptr;
    TOpenTypeFeatureScript* fScript = nullptr;
    TOTLFDebugFeature* fFeature = nullptr;
    TOTLFDebugLookup* fLookupB = nullptr;
    TOTLFDebugLookupSub* fSubB = nullptr;
    TOTLFDebugActionSingle* fAction11 = nullptr;
    TOTLFDebugLookup* fNested = nullptr;
    TOTLFDebugLookupSub* fNestedSub = nullptr;
    TOTLFDebugActionSingle* fAction22 = nullptr;
};

TEST_F(ProofRules, RowsCompactOrNot) {
    TProofTree tree;
    // Of the 17 items only subtables 5 and 21 get no row, and their children move up to the
    // nearest ancestor that has one: action 6 hangs directly under lookup 4, and action 22 under
    // lookup 20.
    tree.Fill(fRoot.get(), false);
    // A lookup of one subtable shows its actions directly; the nested lookup too.
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"1@0", "2@1", "3@1", "4@2", "6@3", "7@2", "8@3", "9@4",
                                                    "10@4", "11@5", "20@5", "22@6", "12@3", "13@4", "14@0"}));
    // Filling again replaces the earlier rows. Items 5, 8, 9, 10, 12 and 21 are left out now, so
    // action 11 moves up two levels, from depth 5 to depth 3, directly under lookup 7.
    tree.Fill(fRoot.get(), true);
    // Compact: no subtables, no context rules, no info messages.
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"1@0", "2@1", "3@1", "4@2", "6@3", "7@2", "11@3", "20@3",
                                                    "22@4", "13@3", "14@0"}));
    // Nodes are positions in the row list, not internal indices: the warning numbered 14 is node
    // 10, and action 11 is node 6. An item without a row gives -1.
    EXPECT_EQ(tree.TopNodes(), (std::vector<int32_t>{0, 10}));
    EXPECT_EQ(tree.NodeOf(fAction11), 6);
    EXPECT_EQ(tree.NodeOf(fSubB), -1);
    // A null root is accepted and leaves an empty tree.
    tree.Fill(nullptr, false);
    EXPECT_EQ(tree.Count(), 0);
}

TEST_F(ProofRules, SkipRulesOneByOne) {
    // These items have no parent and belong to no tree, so the rule has to decide from the item
    // alone.
    const TOTLFDebugInfo plain(fRun, nullptr, 0, u"x", TOTLFDebugMessageType::dmtPlain);
    const TOTLFDebugInfo info(fRun, nullptr, 0, u"x", TOTLFDebugMessageType::dmtInfo);
    const TOTLFDebugInfo hint(fRun, nullptr, 0, u"x", TOTLFDebugMessageType::dmtHint);
    const TOTLFDebugLookupSub one(fRun, nullptr, 0, fOne->SubTables().Items(0));
    const TOTLFDebugLookupSub two(fRun, nullptr, 0, fTwo->SubTables().Items(0));
    const TOTLFDebugContextRule rule(fRun, nullptr, 0, nullptr, false);
    const TOTLFDebugLookup lookup(fRun, nullptr, 0, fOne, -1);
    const TOTLFDebugActionSingle action(fRun, nullptr, 0);
    struct TRow {
        const TOTLFDebugBase* Item;
        bool Compact;
        bool NotCompact;
    };
    // Only the subtable of a lookup with a single subtable is skipped in both modes. Further
    // subtables, context rules and info messages are skipped just in the compact one, while plain
    // and hint messages stay like lookups and actions.
    const TRow rows[] = {{&plain, false, false},  {&info, true, false},   {&hint, false, false},
                         {&one, true, true},      {&two, true, false},    {&rule, true, false},
                         {&lookup, false, false}, {&action, false, false}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(Utf16ToUtf8(row.Item->DisplayName()));
        EXPECT_EQ(ProofItemSkipped(*row.Item, true), row.Compact);
        EXPECT_EQ(ProofItemSkipped(*row.Item, false), row.NotCompact);
    }
    // A subtable without its lookup counts the lookup item above it.
    TOTLFDebugLookup above(fRun, nullptr, 0, fOne, -1);
    // The item has no subtable of its own to ask, so the answer comes from the lookup item above
    // it, and fOne has one subtable.
    const TOTLFDebugLookupSub orphan(fRun, &above, 0, nullptr);
    EXPECT_TRUE(ProofItemSkipped(orphan, false));
    // With neither a subtable nor a parent there is nothing to count, and the row is kept.
    const TOTLFDebugLookupSub alone(fRun, nullptr, 0, nullptr);
    EXPECT_FALSE(ProofItemSkipped(alone, false));
}

TEST_F(ProofRules, BackgroundByBreakpointState) {
    // The row at the breakpoint shares its background with the processed rows; only the ignored
    // ones get the window background.
    EXPECT_EQ(ProofRowBackground(TBreakPointState::bpsNone), TProofRowBackground::prbDefault);
    EXPECT_EQ(ProofRowBackground(TBreakPointState::bpsProcessed), TProofRowBackground::prbProcessed);
    EXPECT_EQ(ProofRowBackground(TBreakPointState::bpsAtBreakPoint), TProofRowBackground::prbProcessed);
    EXPECT_EQ(ProofRowBackground(TBreakPointState::bpsIgnored), TProofRowBackground::prbWindow);
    EXPECT_EQ(kProofProcessedColor, 0xFFA6CAF0u); // RGB(166, 202, 240)
}

TEST_F(ProofRules, SteppingByKindFromTheBreakpointNode) {
    TProofTree tree;
    // In this tree the lookups follow each other as 4, 7, 20 and the actions as 6, 11, 22, 13. The
    // expected steps below are neighbours in one of these two sequences, which is why the action
    // after 11 is 22 and not 13.
    tree.Fill(fRoot.get(), false);
    struct TRow {
        int32_t BreakPoint;
        TProofStepKind Kind;
        bool Forward;
        TProofTree::TStep::TAction Action;
        // The internal index of the item to stop at, or -1 where the step names no node.
        int32_t Index;
    };
    using S = TProofTree::TStep;
    const TProofStepKind L = TProofStepKind::pskLookup;
    const TProofStepKind I = TProofStepKind::pskAction;
    const TRow rows[] = {
        // No breakpoint: forward from the first node, backward from the last (neither counts itself).
        {-1, L, true, S::saBreakpointAt, 4},
        {-1, L, false, S::saBreakpointAt, 20},
        {-1, I, true, S::saBreakpointAt, 6},
        {-1, I, false, S::saBreakpointAt, 13},
        // From the breakpoint's node.
        {4, L, true, S::saBreakpointAt, 7},
        {7, L, true, S::saBreakpointAt, 20},
        {7, I, true, S::saBreakpointAt, 11},
        {11, I, true, S::saBreakpointAt, 22},
        {7, L, false, S::saBreakpointAt, 4},
        {11, I, false, S::saBreakpointAt, 6},
        // Past the last lookup the shaping runs to the end; before the first nothing happens.
        {20, L, true, S::saRunToEnd, -1},
        {13, I, true, S::saRunToEnd, -1},
        {4, L, false, S::saNone, -1},
        {6, I, false, S::saNone, -1},
        // A breakpoint on an item without a row (the subtable 5 of a lookup of one subtable): as without
        // one.
        {5, L, true, S::saBreakpointAt, 4},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.BreakPoint) + (row.Forward ? " next" : " previous") +
                     (row.Kind == L ? " lookup" : " item"));
        // The tree is filled once for the whole table. Step looks up the run's current breakpoint
        // when it is called, so moving it here is all the preparation a row needs.
        fRun->SetBreakPoint(row.BreakPoint);
        const TProofTree::TStep step = tree.Step(row.Kind, row.Forward);
        EXPECT_EQ(step.Action, row.Action);
        EXPECT_EQ(IndexAt(tree, step.Node), row.Index);
    }
    fRun->SetBreakPoint(7);
    EXPECT_EQ(IndexAt(tree, tree.BreakpointNode()), 7);
    // With the breakpoint at 7, items with higher numbers such as 8 and 11 are ignored, and
    // feature 3 with its lower number counts as processed.
    EXPECT_EQ(fAction11->BreakPointState(), TBreakPointState::bpsIgnored);
    EXPECT_EQ(fSubB->BreakPointState(), TBreakPointState::bpsIgnored);
    EXPECT_EQ(fFeature->BreakPointState(), TBreakPointState::bpsProcessed);
    fRun->SetBreakPoint(-1);
    EXPECT_EQ(tree.BreakpointNode(), -1);
    // Stepping passes over hidden rows.
    tree.ShowInvolved(TGlyphPositioningList());
    EXPECT_EQ(tree.Step(L, true).Action, S::saRunToEnd);
    EXPECT_EQ(tree.Step(L, false).Action, S::saNone);
    // Makes the rows visible again without filling the tree anew, and stepping finds its stops at
    // once.
    tree.ShowAll();
    EXPECT_EQ(tree.Step(L, true).Action, S::saBreakpointAt);
    // An empty tree: forward runs to the end.
    TProofTree empty;
    EXPECT_EQ(empty.Step(L, true).Action, S::saRunToEnd);
    EXPECT_EQ(empty.Step(L, false).Action, S::saNone);
}

// The filter keeps the rows of the items a picked record's actions involve (TOTLFDebugActionList::Involve),
// with their parents, on a real trace.
TEST_F(ProofRules, FilterKeepsTheInvolvedRowsAndTheirParents) {
    fOwner->Form->show();
    fOwner->SetText(u"AVAT office");
    const TProofTree& tree = fOwner->Form->Tree();
    // Ends the test early if shaping left hardly any trace, since the comparison below would then
    // prove little.
    ASSERT_GT(tree.Count(), 5);
    TScriptSegment& segment = *fOwner->Breakpoint()[0];
    // Adds up the visible rows over all picks. Without this count the comparison would also pass
    // if the filter hid everything and nothing were involved.
    int32_t shown = 0;
    for (int32_t index = 0; index < segment.Count(); ++index) {
        TGlyphPositioningList picked;
        picked.Add(segment[index]);
        // A fresh tree for each record keeps the filter of one pick from leaking into the next.
        TProofTree filtered;
        filtered.Fill(fOwner->Complete().DebugRoot(), false);
        filtered.ShowInvolved(picked);
        for (int32_t node = 0; node < filtered.Count(); ++node) {
            bool involved = false;
            // Works out the expected visibility independently of the filter: a row should show if
            // it or some row beneath it is involved. Rows beneath come later in the list than
            // their parent, so the scan can start at the node itself.
            for (int32_t below = node; below < filtered.Count() && !involved; ++below) {
                bool under = false;
                // Climbs from the lower row towards the root and stops when it meets the node.
                // Starting at the row itself makes a node count as lying under itself, so an
                // involved item keeps its own row.
                for (int32_t up = below; up >= 0 && !under; up = filtered.Node(up).Parent) {
                    under = up == node;
                }
                involved = under && segment[index]->Actions().Involve(filtered.Item(below));
            }
            shown += filtered.Visible(node) ? 1 : 0;
            EXPECT_EQ(filtered.Visible(node), involved) << Utf16ToUtf8(segment[index]->GlyphName()) << " "
                                                        << Utf16ToUtf8(filtered.Item(node)->DisplayName());
        }
    }
    // A, V, A, T and the ligature keep rows of their actions; the space and o none.
    EXPECT_GT(shown, 5 * 4);
}

TEST_F(ProofRules, PickingGeometryAndFontSize) {
    struct TDrag {
        TPoint From;
        TPoint To;
        bool Started;
    };
    // The cases fix the threshold at 4 and show that each axis is judged alone. A move of 3 starts
    // nothing and a move of 4 does, in either direction. From 10,10 to 13,13 is more than 4 along
    // the diagonal but only 3 on each axis, so it is no drag yet.
    const int32_t d = kProofDragDistance;
    for (const TDrag& row : std::vector<TDrag>{{{10, 10}, {13, 10}, false},
                                               {{10, 10}, {14, 10}, true},
                                               {{10, 10}, {10, 7}, false},
                                               {{10, 10}, {10, 6}, true},
                                               {{10, 10}, {13, 13}, false},
                                               {{10, 10}, {6, 13}, true}}) {
        EXPECT_EQ(ProofDragStarted(row.From, row.To, d), row.Started) << row.To.X << "," << row.To.Y;
    }
    // The corners may come in any order. Each axis is sorted by itself, so 20 and 4 become left 4
    // and right 20 while top 5 and bottom 30 stay as they are.
    EXPECT_EQ(ProofNormalizedRect({20, 5}, {4, 30}), (TRect{4, 5, 20, 30}));
    EXPECT_EQ(ProofNormalizedRect({4, 30}, {20, 5}), (TRect{4, 5, 20, 30}));
    // The margin of 10 is taken off the left, top and right, giving 300 - 10 = 290, but the bottom
    // stays at the full height of 120.
    EXPECT_EQ(ProofDrawingArea(300, 120, 10), (TRect{10, 10, 290, 120}));
    // A size of 72 points at 96 dpi is 96 pixels, and 96 / 1000 gives 0.096 pixels per font unit.
    // In the next case 24 points at 144 dpi are 48 pixels over 2048 units.
    EXPECT_DOUBLE_EQ(ProofPreviewScale(72, 1000, 96), 0.096);
    EXPECT_DOUBLE_EQ(ProofPreviewScale(24, 2048, 144), 24.0 * 96 / (72.0 * 2048) * 144 / 96);
    // Zero font units give a scale of 0 instead of a division by zero.
    EXPECT_EQ(ProofPreviewScale(24, 0, 96), 0);
    // Ctrl + wheel within 4 .. 512, from the spin's value taken to the nearest integer.
    EXPECT_EQ(ProofFontSizeAfterWheel(4, -1), 4);
    EXPECT_EQ(ProofFontSizeAfterWheel(4, 1), 5);
    EXPECT_EQ(ProofFontSizeAfterWheel(512, 1), 512);
    // The value is rounded before the step is added: 24.4 becomes 24 and then 25, while 23.6
    // becomes 24 and then 23. The half in 24.5 goes to 24.
    EXPECT_EQ(ProofFontSizeAfterWheel(24.4, 1), 25);
    EXPECT_EQ(ProofFontSizeAfterWheel(23.6, -1), 23);
    EXPECT_EQ(ProofFontSizeAfterWheel(24.5, 0), 24);
    // The limits hold even without a step, so a value of 2 is raised to 4.
    EXPECT_EQ(ProofFontSizeAfterWheel(2, 0), 4);
}

TEST_F(ProofRules, PickOutputAndHintOnARun) {
    fOwner->Form->show();
    fOwner->SetText(u"office");
    TGlyphRun& run = fOwner->Breakpoint();
    // The ligature of three characters is one entry.
    EXPECT_EQ(ProofOutputText(run), u"/o/uniFB03/c/e");
    TScriptSegment& segment = *run[0];
    // Six characters leave four records: o, the ligature, c and e. The fixed indices below depend
    // on that count, so a different one has to stop the test.
    ASSERT_EQ(segment.Count(), 4);
    const TDoubleRect o = segment[0]->OutlineBoundingBox();
    const TDoubleRect ffi = segment[1]->OutlineBoundingBox();
    // Aims at the middle of the outline's box. For an o that point lies in the empty counter, so
    // the picks and hints below must not depend on hitting ink.
    const TPoint inO{static_cast<int32_t>((o.Left + o.Right) / 2),
                     static_cast<int32_t>((o.Top + o.Bottom) / 2)};
    const TPoint inFfi{static_cast<int32_t>((ffi.Left + ffi.Right) / 2),
                       static_cast<int32_t>((ffi.Top + ffi.Bottom) / 2)};
    TGlyphPositioningList filter;
    // A click passes the same point twice, with false as the second argument. The area pick
    // further down passes true and two opposite corners.
    ProofPick(run, false, inO, inO, false, filter);
    ASSERT_EQ(filter.Count(), 1);
    EXPECT_EQ(filter[0], segment[0]);
    // Shift adds; a glyph picked again with Shift leaves the list.
    ProofPick(run, false, inFfi, inFfi, true, filter);
    EXPECT_EQ(filter.Count(), 2);
    // Picking o again takes it out, and the ligature moves up to the first place in the list.
    ProofPick(run, false, inO, inO, true, filter);
    ASSERT_EQ(filter.Count(), 1);
    EXPECT_EQ(filter[0], segment[1]);
    // Without Shift the pick replaces the list; on empty space it empties it.
    ProofPick(run, true, {0, 0}, {10000, 10000}, false, filter);
    EXPECT_EQ(filter.Count(), 4);
    // No glyph lies at this point, as the empty hint for the same point confirms further down.
    ProofPick(run, false, {2, 2}, {2, 2}, false, filter);
    EXPECT_EQ(filter.Count(), 0);
    // The hint: the glyph's name, the hand over a glyph a lookup changed.
    EXPECT_EQ(GlyphRunHintAt(&run, inFfi.X, inFfi.Y).Text, u"uniFB03");
    EXPECT_TRUE(GlyphRunHintAt(&run, inFfi.X, inFfi.Y).HandPoint);
    EXPECT_EQ(GlyphRunHintAt(&run, inO.X, inO.Y).Text, u"o");
    EXPECT_FALSE(GlyphRunHintAt(&run, inO.X, inO.Y).HandPoint);
    EXPECT_EQ(GlyphRunHintAt(&run, 2, 2).Text, u"");
    // A null run is accepted and gives an empty hint.
    EXPECT_EQ(GlyphRunHintAt(nullptr, 2, 2).Text, u"");
}

TEST_F(ProofRules, LocationOfATraceItem) {
    TOpenTypeFeatureSet& set = *fOwner->Font().FeatureSet();
    TFeatureSetLocation location;
    // Starts with a lookup that is not the expected one, to show that the call overwrites what the
    // location held before.
    location.Lookup = fOne;
    // The way up from action 11 passes rule 10, subtable 8, lookup 7, feature 3 and data 1. Each
    // field of the location comes from an item on that path, and the script and language from what
    // the data item stored.
    LocateFeatureSetFromDebugNode(location, fAction11);
    EXPECT_EQ(location.Script, fScript);
    EXPECT_EQ(location.Language, fScript->DefaultLanguage());
    EXPECT_EQ(location.Feature, set.Features()->Items(0));
    EXPECT_EQ(location.Lookup, fTwo);
    EXPECT_EQ(location.LookupSub, fTwo->SubTables().Items(0));
    EXPECT_EQ(location.Variation, nullptr);
    // The innermost lookup and subtable win.
    LocateFeatureSetFromDebugNode(location, fAction22);
    EXPECT_EQ(location.Lookup, fOne);
    EXPECT_EQ(location.LookupSub, fOne->SubTables().Items(0));
    EXPECT_EQ(location.Feature, set.Features()->Items(0));
    // A lookup item itself: no subtable below it is met.
    LocateFeatureSetFromDebugNode(location, fLookupB);
    EXPECT_EQ(location.Lookup, fTwo);
    EXPECT_EQ(location.LookupSub, nullptr);
    // The target feature before the source feature; a variation above.
    fFeature->SetTargetFeature(set.Features()->Items(1));
    LocateFeatureSetFromDebugNode(location, fAction11);
    EXPECT_EQ(location.Feature, set.Features()->Items(1));
    TOpenTypeFeatureVariation* variation = set.Variations()->AddVariation();
    // These two items stand outside the fixture's trace. Nothing lies above the variation, so the
    // script left over from the previous call must come back as null.
    TOTLFDebugVariation above(fRun, nullptr, 0, variation);
    TOTLFDebugLookup inside(fRun, &above, 0, fOne, -1);
    LocateFeatureSetFromDebugNode(location, &inside);
    EXPECT_EQ(location.Variation, variation);
    EXPECT_EQ(location.Lookup, fOne);
    EXPECT_EQ(location.Script, nullptr);
    // A null item is accepted and clears the location.
    LocateFeatureSetFromDebugNode(location, nullptr);
    EXPECT_EQ(location.Lookup, nullptr);
    EXPECT_EQ(location.Variation, nullptr);
}

TEST_F(ProofRules, LocationOfAnExplorerItem) {
    TOpenTypeFeatureSet& set = *fOwner->Font().FeatureSet();
    TOTLFExplorerRoot root(&fOwner->Font(), &set);
    // The explorer tree is built directly, without a window or model. Setting the search text
    // comes first, because Update produces the result from it.
    root.SetSearchString(u"A");
    root.Update();
    // The first action below a subtable below a lookup.
    TOTLFExplorerBase* action = nullptr;
    // A depth-first walk with its own stack instead of recursion. It ends at the first action
    // found or when no node is left.
    std::vector<TOTLFExplorerBase*> pending{&root};
    while (!pending.empty() && action == nullptr) {
        TOTLFExplorerBase* node = pending.back();
        pending.pop_back();
        // The parent's type is checked as well, because the test needs a subtable directly above
        // the action to compare with.
        if (dynamic_cast<TOTLFExplorerAction*>(node) != nullptr &&
            dynamic_cast<TOTLFExplorerLookupSub*>(node->fParent) != nullptr) {
            action = node;
        } else if (auto* group = dynamic_cast<TOTLFExplorerGroup*>(node)) {
            // Children are pushed last to first, so the first child is popped next and the walk
            // keeps the order of the tree.
            for (int32_t i = group->Count() - 1; i >= 0; --i) {
                pending.push_back(group->Child(i));
            }
        }
    }
    ASSERT_NE(action, nullptr);
    // The loop has already checked the type of this parent, so a static cast will do. The item
    // above the subtable was not checked, hence the dynamic cast and the assertion.
    auto* sub = static_cast<TOTLFExplorerLookupSub*>(action->fParent);
    auto* lookup = dynamic_cast<TOTLFExplorerLookup*>(sub->fParent);
    ASSERT_NE(lookup, nullptr);
    TFeatureSetLocation location;
    // Set beforehand to show that locating an explorer item also clears fields it does not fill.
    location.Feature = set.Features()->Items(0);
    LocateFeatureSetFromExplorerNode(location, action);
    EXPECT_EQ(location.Lookup, lookup->fLookup);
    EXPECT_EQ(location.LookupSub, sub->fLookupSub);
    EXPECT_EQ(location.Feature, nullptr);
    // Starting from the lookup, no subtable is passed on the way up, and the one found before is
    // cleared.
    LocateFeatureSetFromExplorerNode(location, lookup);
    EXPECT_EQ(location.Lookup, lookup->fLookup);
    EXPECT_EQ(location.LookupSub, nullptr);
    // The root has no lookup above it or of its own, so the field falls back to null.
    LocateFeatureSetFromExplorerNode(location, &root);
    EXPECT_EQ(location.Lookup, nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
