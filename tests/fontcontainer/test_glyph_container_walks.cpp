// The glyph container's walks through its layers and members: generic marks through nested components
// (with cycles and deep chains), use-my-metrics and linked-metric expressions, linked metrics once per
// update, member flags, the masters of the layers, and a destructor that reaches nothing it does not own.
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/unicode_names.h"
#include "outline/component_walk.h"
#include "outline/composite_member.h"
#include "outline/glyph_layers.h"
#include "outline/metric_expressions.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/variable_font_subsets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using S = TGlyphContainerState;

// An evaluator of integer literals only, installed for one test (the font has none of its own).
class TIntegerLiteralExpression : public TBasicExpression {
public:
    using TBasicExpression::TBasicExpression;
    // Counts over all evaluators, since each one is made anew by the factory and a test has no
    // access to it. The factory scope sets it back to 0.
    static inline int32_t Evaluations = 0;
    bool Process(const std::u16string& aInput) override {
        ++Evaluations;
        const std::string text = Utf16ToUtf8(aInput);
        char* end = nullptr;
        fValue = static_cast<int32_t>(std::strtol(text.c_str(), &end, 10));
        // strtol leaves end at the first character it cannot use, so "12a" fails because end
        // points to the "a". An empty text leaves end at the terminator and would pass as 0, which
        // is why it is tested separately.
        fFailed = text.empty() || *end != '\0';
        return !fFailed;
    }
};

// Installs the evaluator for as long as the object lives. The factory is global, so putting the
// earlier one back in the destructor keeps later tests unaffected, also when a test ends early.
class TIntegerLiteralFactoryScope {
public:
    TIntegerLiteralFactoryScope() {
        TIntegerLiteralExpression::Evaluations = 0;
        // Setting a factory returns the one in use until now, which is the only copy this class
        // has for restoring it.
        fPrevious = SetBasicExpressionFactory(
            [](TBasicExpressionCallback aCallback, TExpressionDestination aDestination) {
                return std::make_unique<TIntegerLiteralExpression>(std::move(aCallback), aDestination);
            });
    }
    ~TIntegerLiteralFactoryScope() { SetBasicExpressionFactory(std::move(fPrevious)); }

private:
    TBasicExpressionFactory fPrevious;
};

// Gives each test its own font with one master. The master is added before any glyph, so a glyph
// made by Glyph() has a default layer with metrics and an outline.
class GlyphWalks : public ::testing::Test {
protected:
    GlyphWalks() { fMaster = fFont.FontMasters()->AddDefault(); }

    TGlyphContainer* Glyph(const std::u16string& aName, double aAdvance = 500) {
        TGlyphContainer* glyph = fFont.AddGlyph();
        glyph->fName = aName;
        glyph->DefaultMetrics()->InitAW(aAdvance);
        // Comes last, so that the states left by setting up the glyph are gone and a test sees
        // only those it causes itself.
        glyph->fStates = {};
        return glyph;
    }
    // The reference points into an element of aOwner's main outline. It is valid only while that
    // element lives, and aOwner must still have its layer when this is called.
    static TCompositeMember& AddMember(TGlyphContainer* aOwner, TGlyphContainer* aGlyph) {
        TCompositeMember& member = aOwner->MainOutline()->Elements().AddComponent()->CompositeMember();
        member.SetGlyphAndIndex(aGlyph);
        return member;
    }
    // The collector is shared by the whole process, so a test that counts warnings has to clear it
    // first, or it counts those of earlier tests as well.
    static int32_t WarningsContaining(const char16_t* aText) {
        const TStringList warnings = TWarningCollector::Warnings();
        int32_t n = 0;
        for (int32_t i = 0; i < warnings.Count(); ++i) {
            n += warnings[i].find(aText) != std::u16string::npos ? 1 : 0;
        }
        return n;
    }

    TFontContainer fFont;
    // Not owned: the master belongs to fFont and lives as long as it does.
    TFontMaster* fMaster = nullptr;
};

TEST_F(GlyphWalks, MarkGenericReachesNestedMembersOnly) {
    TGlyphContainer* base = Glyph(u"base");
    TGlyphContainer* accent = Glyph(u"accent");
    TGlyphContainer* composite = Glyph(u"composite");
    TGlyphContainer* outer = Glyph(u"outer");
    TGlyphContainer* other = Glyph(u"other");
    AddMember(composite, base);
    AddMember(composite, accent);
    AddMember(outer, composite);
    // The walk starts at outer, marks it, goes to composite and from there to base and accent. The
    // glyph "other" is a member of none of them and must stay unmarked.
    outer->MarkGeneric(nullptr);
    for (TGlyphContainer* g : {base, accent, composite, outer}) {
        EXPECT_TRUE(g->fStates.Contains(S::gsGeneric)) << Utf16ToUtf8(g->fName);
    }
    EXPECT_FALSE(other->fStates.Contains(S::gsGeneric));
    // A depth left above 0 would take levels away from the next walk, as the counter is shared and
    // not part of a glyph.
    EXPECT_EQ(TComponentWalk::Depth(), 0);
}

TEST_F(GlyphWalks, MarkGenericEndsOnACycleWithAWarning) {
    TWarningCollector::Clear();
    TGlyphContainer* a = Glyph(u"a");
    TGlyphContainer* b = Glyph(u"b");
    TGlyphContainer* c = Glyph(u"c");
    AddMember(a, b);
    AddMember(b, c);
    // With this link and the next one, c has two ways back to a glyph that is still being walked:
    // a, through a-b-c, and c itself. Each is cut where it closes and gives its own warning, hence
    // 2 in total.
    AddMember(c, a); // back to the start
    AddMember(c, c); // and to itself
    a->MarkGeneric(fMaster);
    for (TGlyphContainer* g : {a, b, c}) {
        EXPECT_TRUE(g->fStates.Contains(S::gsGeneric));
    }
    EXPECT_EQ(WarningsContaining(u"refers to itself"), 2);
    EXPECT_EQ(TComponentWalk::Depth(), 0);
}

// The start counts as depth 0. With a limit of 16 the glyphs g0 to g16 are marked, 17 in all, and
// g17 to g19 are not. The chain is cut at a single place, so there is one warning.
TEST_F(GlyphWalks, MarkGenericGoesAtMostSixteenMembersDeep) {
    TWarningCollector::Clear();
    std::vector<TGlyphContainer*> chain;
    for (int i = 0; i < 20; ++i) {
        chain.push_back(Glyph(u"g" + IntToStr(i)));
        if (i > 0) {
            AddMember(chain[i - 1], chain[i]);
        }
    }
    chain[0]->MarkGeneric(nullptr);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(chain[i]->fStates.Contains(S::gsGeneric), i <= TComponentWalk::kMaxComponentDepth) << i;
    }
    EXPECT_EQ(WarningsContaining(u"nested more than 16 deep"), 1);
}

TEST_F(GlyphWalks, MarkGenericPassesOverAMemberWithoutLayers) {
    TGlyphContainer* bare = Glyph(u"bare");
    TGlyphContainer* inner = Glyph(u"inner");
    AddMember(bare, inner);
    // The member has to be added before this, because it goes into the outline of the layer that
    // is removed here.
    bare->Layers()->Clear(); // its only layer goes; the member is unreachable now
    TGlyphContainer* composite = Glyph(u"composite");
    AddMember(composite, bare);
    composite->MarkGeneric(nullptr);
    // The member itself is marked although it has no layer. Only the walk through its own members
    // ends there.
    EXPECT_TRUE(bare->fStates.Contains(S::gsGeneric));
    EXPECT_FALSE(inner->fStates.Contains(S::gsGeneric));
}

TEST_F(GlyphWalks, UpdateUseMyMetricsPicksTheFirstIdentityMemberOfTheSameWidth) {
    struct Case {
        const char* What;
        std::vector<double> Advances;   // of the members
        std::vector<bool> Scaled;       // the member's matrix is not the identity
        std::vector<bool> WithoutLayer; // the member glyph has no default master layer
        int32_t Marked;                 // the member that gets the mark, -1 for none
    };
    // The composite is 600 wide. Widths are compared rounded, so 600.4 counts as 600, and the
    // first member that fits wins even if a later one fits too. A scaled member or one without a
    // layer is passed over, and -1 means that no member gets the mark.
    const Case cases[] = {
        {"first fits", {600, 600}, {false, false}, {false, false}, 0},
        {"width decides", {500, 600}, {false, false}, {false, false}, 1},
        {"rounded width", {500, 600.4}, {false, false}, {false, false}, 1},
        {"scaled passed over", {600, 600}, {true, false}, {false, false}, 1},
        {"no layer passed over", {600, 600}, {false, false}, {true, false}, 1},
        {"none fits", {500, 700}, {false, false}, {false, false}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TGlyphContainer* composite = Glyph(u"composite", 600);
        std::vector<TCompositeMember*> members;
        for (size_t i = 0; i < c.Advances.size(); ++i) {
            TGlyphContainer* glyph = Glyph(u"m", c.Advances[i]);
            TCompositeMember& member = AddMember(composite, glyph);
            // Starting with the mark on every member shows that the update also removes marks and
            // does not merely set one.
            member.UseMetrics = true; // every old mark goes
            if (c.Scaled[i]) {
                member.xScale = 0.5;
            }
            if (c.WithoutLayer[i]) {
                glyph->Layers()->Clear();
            }
            // The pointer is kept while more components are added to the same outline, so the test
            // depends on elements keeping their address.
            members.push_back(&member);
        }
        composite->UpdateUseMyMetrics();
        for (size_t i = 0; i < members.size(); ++i) {
            // The index is compared as a signed number, so a Marked of -1 equals no index and
            // requires every mark to be off.
            EXPECT_EQ(members[i]->UseMetrics, static_cast<int32_t>(i) == c.Marked) << i;
        }
    }
}

TEST_F(GlyphWalks, UpdateUseMyMetricsDoesNothingWithoutADefaultLayer) {
    TGlyphContainer* composite = Glyph(u"composite", 600);
    TCompositeMember& member = AddMember(composite, Glyph(u"m", 600));
    member.UseMetrics = false;
    // The returned layer must be held, because it owns the outline with the member; dropping it
    // would leave the reference above dangling. The member has the right width and no scaling, so
    // with the layer in place it would be marked.
    auto detached = composite->Layers()->ExtractItem(0); // the outline stays alive, the glyph has no layer
    composite->UpdateUseMyMetrics();
    EXPECT_FALSE(member.UseMetrics);
}

TEST_F(GlyphWalks, SetUseMetricsExpressions) {
    struct Case {
        const char* What;
        bool Mark;
        bool Scaled;
        int32_t MemberAdvance;
        bool MemberWithoutLayer;
        bool Applies;
    };
    // The first case meets every condition, and each of the others breaks exactly one: the mark,
    // the identity matrix, the equal width (601 against 600) or the member's layer.
    const Case cases[] = {
        {"applies", true, false, 600, false, true},
        {"no mark", false, false, 600, false, false},
        {"scaled", true, true, 600, false, false},
        {"other width", true, false, 601, false, false},
        {"member without layer", true, false, 600, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TGlyphContainer* composite = Glyph(u"composite", 600);
        TGlyphContainer* glyph = Glyph(u"m", c.MemberAdvance);
        TCompositeMember& member = AddMember(composite, glyph);
        member.UseMetrics = c.Mark;
        member.xScale = c.Scaled ? 2 : 1;
        if (c.MemberWithoutLayer) {
            glyph->Layers()->Clear();
        }
        // Clears the states left by the set-up, so that a gsPropertyChanged found below could come
        // only from the call under test. The expressions must be set without reporting a change.
        composite->fStates = {};
        composite->SetUseMetricsExpressions();
        TOutlineMetrics* metrics = composite->DefaultMetrics();
        EXPECT_EQ(composite->ExpressionLSB(), c.Applies ? u"base()" : u"");
        EXPECT_EQ(composite->ExpressionAW(), c.Applies ? u"base()" : u"");
        EXPECT_EQ(metrics->TargetLSB(), c.Applies ? TExpressionTarget::etGlyph : TExpressionTarget::etValue);
        EXPECT_EQ(metrics->TargetAW(), c.Applies ? TExpressionTarget::etGlyph : TExpressionTarget::etValue);
        EXPECT_FALSE(composite->fStates.Contains(S::gsPropertyChanged));
    }
}

TEST_F(GlyphWalks, UpdateLinkedMetricsRunsOncePerUpdate) {
    // Has to stand before the first expression is evaluated; its destructor takes the evaluator
    // away again at the end of the test.
    TIntegerLiteralFactoryScope evaluator;
    TGlyphContainer* glyph = Glyph(u"g", 500);
    glyph->MarkChanging();
    glyph->SetExpressionAW(u"321");
    // Without this target the advance would stay the plain value 500 and the expression would not
    // be used.
    glyph->DefaultMetrics()->SetTargetAW(TExpressionTarget::etGlyph);
    glyph->UpdateLinkedMetrics(false);
    EXPECT_EQ(glyph->DefaultMetrics()->IntValueAW(), 321);
    EXPECT_TRUE(glyph->fStates.Contains(S::gsProcessedLinkedMetrics));
    EXPECT_FALSE(glyph->fStates.Contains(S::gsChanging));

    glyph->SetExpressionAW(u"123");
    // The state gsProcessedLinkedMetrics from the first call ends this one at once, so "123" is
    // not evaluated, the advance stays 321 and the counter stays 1.
    glyph->UpdateLinkedMetrics(true);
    EXPECT_EQ(glyph->DefaultMetrics()->IntValueAW(), 321); // evaluated once in this update
    EXPECT_EQ(TIntegerLiteralExpression::Evaluations, 1);
    // Starts a new update by clearing the processed mark, after which the changed expression takes
    // effect and gives 123.
    glyph->ResetStates();
    glyph->UpdateLinkedMetrics(false);
    EXPECT_EQ(glyph->DefaultMetrics()->IntValueAW(), 123);
}

TEST_F(GlyphWalks, FormulaMemberFlagsAndMasters) {
    TGlyphContainer* a = Glyph(u"a");
    TGlyphContainer* acute = Glyph(u"acute");
    TGlyphContainer* layer = Glyph(u"layer");
    TGlyphContainer* aacute = Glyph(u"aacute");
    EXPECT_EQ(aacute->ToFormula(), u"");
    AddMember(aacute, a);
    AddMember(aacute, acute);
    EXPECT_EQ(aacute->ToFormula(), u"a+acute");
    aacute->ColorGlyphs()->Add(layer, 0);
    aacute->UpdateGlyphMemberFlags();
    // The flags go to the glyphs that are used, not to the one that uses them: components and
    // colour layers get different flags, and aacute itself stays without any.
    EXPECT_EQ(a->fFlags, TGlyphContainerFlags{TGlyphContainerFlag::gfIsCompositeGlyphMember});
    EXPECT_EQ(acute->fFlags, TGlyphContainerFlags{TGlyphContainerFlag::gfIsCompositeGlyphMember});
    EXPECT_EQ(layer->fFlags, TGlyphContainerFlags{TGlyphContainerFlag::gfIsColorGlyphMember});
    EXPECT_TRUE(aacute->fFlags.IsEmpty());

    EXPECT_FALSE(aacute->CanAutoAttach());
    aacute->SetAutoAttach(true);
    EXPECT_TRUE(aacute->CanAutoAttach());
    EXPECT_FALSE(a->ContainsMarkedComponent());
    // Flags the component directly. The answer for aacute is then found through its member, while
    // nothing in aacute has changed.
    acute->DoFlagChange({TGlyphContainerFlag::gfUsedBy}, {});
    EXPECT_TRUE(aacute->ContainsMarkedComponent());

    TFontMaster* bold = fFont.FontMasters()->AddMaster();
    aacute->Layers()->AddMaster(bold);
    // The same master is given to the glyph twice, yet the collected list must hold it once.
    aacute->Layers()->AddMaster(bold);
    TFontMasterReferenceList masters;
    aacute->CollectMasters(masters);
    // Both glyphs have a layer for the first master, so collecting into the same list again must
    // not repeat it: two masters remain, in the order in which they were met.
    a->CollectMasters(masters);
    ASSERT_EQ(masters.Count(), 2);
    EXPECT_EQ(masters.Items(0), fMaster);
    EXPECT_EQ(masters.Items(1), bold);
}

TEST_F(GlyphWalks, HasMemberChangesIsAskedOncePerUpdate) {
    TGlyphContainer* layer = Glyph(u"layer");
    TGlyphContainer* glyph = Glyph(u"g");
    glyph->ColorGlyphs()->Add(layer, 0);
    glyph->ResetStates();
    EXPECT_FALSE(glyph->HasMemberChanges());
    // The mark is set even when the answer is no. It stands for "already asked", and the next call
    // relies on it.
    EXPECT_TRUE(glyph->fStates.Contains(S::gsProcessedOutlineChanged));
    // The change is made after the question was asked. It is seen only once the glyph's states are
    // reset, as a changed member does not tell the glyphs that use it.
    layer->DoStateChange({S::gsOutlineChanged}, {});
    EXPECT_FALSE(glyph->HasMemberChanges()); // the answer of this update stands
    glyph->ResetStates();
    EXPECT_TRUE(glyph->HasMemberChanges());
    // The glyph takes over the change of its member as its own state, so a glyph that uses this
    // one can find it in turn.
    EXPECT_TRUE(glyph->fStates.Contains(S::gsOutlineChanged));
}

TEST_F(GlyphWalks, MaskAndOutlineOperationsReachEveryMasterLayer) {
    TGlyphContainer* member = Glyph(u"member");
    TGlyphContainer* glyph = Glyph(u"g");
    TFontMaster* bold = fFont.FontMasters()->AddMaster();
    glyph->Layers()->AddMaster(bold);
    // Every master layer gets one component. An operation that reached only the default layer
    // would leave the other one with the wrong count below.
    for (TGlyphLayerMaster* layer : *glyph->Layers()) {
        layer->Outline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(member);
    }
    EXPECT_EQ(glyph->BoundingBoxInk(nullptr), glyph->MainOutline()->BoundingBoxInk());

    // Each outline holds 1 element and each mask 0, so the swap gives 0 and 1. The second swap
    // brings the element back, and the copy then fills the mask anew with 1.
    glyph->SwapWithMask();
    EXPECT_FALSE(glyph->Layers()->HasInterpolator());
    for (TGlyphLayerMaster* layer : *glyph->Layers()) {
        EXPECT_EQ(layer->Outline()->Elements().Count(), 0);
        EXPECT_EQ(layer->Mask()->Elements().Count(), 1);
    }
    glyph->SwapWithMask();
    glyph->CopyToMask();
    for (TGlyphLayerMaster* layer : *glyph->Layers()) {
        EXPECT_EQ(layer->Mask()->Elements().Count(), 1);
    }
    glyph->ClearMask();
    glyph->RemoveAllOutlines();
    for (TGlyphLayerMaster* layer : *glyph->Layers()) {
        EXPECT_EQ(layer->Mask()->Elements().Count(), 0);
        EXPECT_EQ(layer->Outline()->Elements().Count(), 0);
    }
    EXPECT_EQ(glyph->MainSelection(), glyph->DefaultMaster()->Selection());
    // A container without a font has no layers, so the accessors must answer with null or an empty
    // rectangle instead of failing.
    TGlyphContainer bare;
    EXPECT_EQ(bare.MainSelection(), nullptr);
    EXPECT_EQ(bare.DefaultMetrics(), nullptr);
    EXPECT_EQ(bare.BoundingBoxInk(nullptr), (TDoubleRect{}));
}

TEST(GlyphContainerCategory, IsThatOfThePreferredCodePoint) {
    // Lines in the form of UnicodeData.txt: code point, name and general category are the first
    // three fields, separated by semicolons.
    const std::string data = "0009;<control>;Cc;0;S;;;;;N;CHARACTER TABULATION;;;;\n"
                             "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
                             "0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;NON-SPACING ACUTE;;;;\n";
    TBytesStream stream(std::vector<uint8_t>(data.begin(), data.end()));
    TUnicodeNames names;
    names.LoadFromStream(stream);
    TUnicodeNames* saved = GlobalUnicodeNames;
    GlobalUnicodeNames = &names;
    struct Case {
        std::vector<int32_t> CodePoints;
        TGeneralCategory Category;
    };
    // With several code points one is preferred, and its category counts. U+0301 goes before the
    // control U+0009 although the latter is smaller, and so does U+E000, even though the table has
    // no entry for it.
    const Case cases[] = {
        {{0x41}, TGeneralCategory::gcUppercaseLetter},
        {{0x301, 0x9}, TGeneralCategory::gcNonspacingMark},
        {{0x9, 0xE000}, TGeneralCategory::gcUnassigned}, // prefers U+E000, which has no data here
        {{0x9}, TGeneralCategory::gcControl},
        {{}, TGeneralCategory::gcUnassigned},
    };
    for (const Case& c : cases) {
        TGlyphContainer glyph;
        for (int32_t cp : c.CodePoints) {
            glyph.fCodepoints.Add(cp);
        }
        EXPECT_EQ(glyph.GeneralCategory(), c.Category) << c.CodePoints.size();
    }
    // Without a table the category must be gcUnassigned, also for a letter that was found before.
    GlobalUnicodeNames = nullptr;
    TGlyphContainer a;
    a.fCodepoints.Add(0x41);
    EXPECT_EQ(a.GeneralCategory(), TGeneralCategory::gcUnassigned);
    // The table is a local object, so the global pointer must not keep pointing to it after the
    // test.
    GlobalUnicodeNames = saved;
}

// A deleted glyph is freed on the collector's thread, perhaps after its font, its member glyphs and its
// colour-layer glyphs are gone: its destructor must reach none of them, nor raise an event. Sanitizer
// runs see any such access as a use after free.
TEST(GlyphContainerDestruction, ReachesNothingItDoesNotOwn) {
    auto font = std::make_unique<TFontContainer>();
    font->FontMasters()->AddDefault();
    TGlyphContainer* member = font->AddGlyph();
    // The test owns this glyph. It refers to the font but is not in its list, so it can be
    // destroyed at a moment the test chooses.
    auto glyph = std::make_unique<TGlyphContainer>(font.get(), false);
    glyph->Layers()->AddMaster(font->FontMasters()->DefaultMaster());
    glyph->MainOutline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(member);
    // The member is now referred to from a component and from a colour layer, so the destructor
    // has two ways to reach it.
    glyph->ColorGlyphs()->Add(member, 2);
    // The selections are filled so that the destructor has something to clear. Clearing them in
    // the usual way could raise the event counted below.
    glyph->ColorGlyphs()->ColorGlyphSelection().AddSelection(0);
    glyph->AnchorSelection()->AddSelection(0, false, 0);
    int32_t events = 0;
    glyph->ColorGlyphs()->SetOnSelectionChange([&](TObjectEx*) { ++events; });
    glyph->fStates = {};
    // The glyph's layer refers to a master of the font: the glyph goes before the font.
    std::unique_ptr<TGlyphContainer> owned = font->ExtractItem(member->GlyphIndex());
    // The member is destroyed first, which leaves the glyph's component and colour layer with
    // pointers to a freed object.
    owned.reset();
    glyph.reset();
    // The counter is still alive here, so an event raised during the destruction would show as a
    // number above 0.
    EXPECT_EQ(events, 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
