// The glyph container: its layers, index, change states, usage flags and metric expressions.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using TExpressionGetter = const std::u16string& (TGlyphContainer::*)() const;
using TExpressionSetter = void (TGlyphContainer::*)(const std::u16string&);

// Pairs a getter and a setter as member pointers, so a loop can run the same checks on each metric
// expression. A call through them needs an object and the inner parentheses, as in
// (glyph.*e.Get)().
struct TExpressionAccess {
    const char* Name;
    TExpressionGetter Get;
    TExpressionSetter Set;
};

// Both expression tests loop over this table, so an expression without a row here is covered by
// neither. Each row needs its own getter, because the setter test tells the rows apart by
// comparing Get.
const TExpressionAccess kExpressions[] = {
    {"LSB", &TGlyphContainer::ExpressionLSB, &TGlyphContainer::SetExpressionLSB},
    {"RSB", &TGlyphContainer::ExpressionRSB, &TGlyphContainer::SetExpressionRSB},
    {"AW", &TGlyphContainer::ExpressionAW, &TGlyphContainer::SetExpressionAW},
    {"TSB", &TGlyphContainer::ExpressionTSB, &TGlyphContainer::SetExpressionTSB},
    {"BSB", &TGlyphContainer::ExpressionBSB, &TGlyphContainer::SetExpressionBSB},
    {"AH", &TGlyphContainer::ExpressionAH, &TGlyphContainer::SetExpressionAH},
};

TEST(GlyphContainer, ExpressionSettersTrimAndAlwaysMarkTheChange) {
    for (const TExpressionAccess& e : kExpressions) {
        SCOPED_TRACE(e.Name);
        TGlyphContainer glyph;
        (glyph.*e.Set)(u"  base() + 10\t");
        EXPECT_EQ((glyph.*e.Get)(), u"base() + 10");
        EXPECT_TRUE(glyph.fStates.Contains(TGlyphContainerState::gsPropertyChanged));
        // Drops the mark left by the first call. Otherwise the check after the second call would
        // pass even if that call marked nothing.
        glyph.fStates = {};
        (glyph.*e.Set)(u"base() + 10"); // the same value marks the change too
        EXPECT_TRUE(glyph.fStates.Contains(TGlyphContainerState::gsPropertyChanged));
        // Only this one expression is set.
        for (const TExpressionAccess& other : kExpressions) {
            // Compares the member pointers, not the texts, to skip the row just set. A setter that
            // wrote into a neighbour's field would show up here.
            if (other.Get != e.Get) {
                EXPECT_TRUE((glyph.*other.Get)().empty()) << other.Name;
            }
        }
    }
}

TEST(GlyphContainer, ClearExpressionsEmptiesAllSix) {
    TGlyphContainer glyph;
    for (const TExpressionAccess& e : kExpressions) {
        (glyph.*e.Set)(u"a");
    }
    // The six setters have already marked a change, so the states are emptied to let the last
    // check see only what ClearExpressions does.
    glyph.fStates = {};
    glyph.ClearExpressions();
    for (const TExpressionAccess& e : kExpressions) {
        EXPECT_TRUE((glyph.*e.Get)().empty()) << e.Name;
    }
    EXPECT_TRUE(glyph.fStates.Contains(TGlyphContainerState::gsPropertyChanged));
}

// The three ways to build a glyph differ in their states. With a font and false the set holds
// exactly gsNew, while with true, or with just a name, it stays empty.
TEST(GlyphContainer, ANewGlyphIsMarkedNewUnlessTemporary) {
    TFontContainer font;
    TGlyphContainer added(&font, false);
    TGlyphContainer temp(&font, true);
    TGlyphContainer plain(u"a");
    EXPECT_EQ(added.fStates, TGlyphContainerStates{TGlyphContainerState::gsNew});
    EXPECT_TRUE(temp.fStates.IsEmpty());
    EXPECT_TRUE(plain.fStates.IsEmpty());
    EXPECT_EQ(added.FontContainer(), &font);
    EXPECT_EQ(plain.FontContainer(), nullptr);
    EXPECT_EQ(plain.fName, u"a");
    ASSERT_NE(plain.Layers(), nullptr);
    // The layers object exists from the start and points back to its glyph, but it holds no layer.
    // That is why MainOutline() is null, and callers must expect this before a layer is added.
    EXPECT_EQ(plain.Layers()->Glyph(), &plain);
    EXPECT_EQ(plain.Layers()->Count(), 0);
    EXPECT_EQ(plain.MainOutline(), nullptr);
    // A glyph that belongs to no font has the index -1.
    EXPECT_EQ(plain.GlyphIndex(), -1);
}

TEST(GlyphContainer, StateAndFlagChangesEnterThenLeave) {
    TGlyphContainer glyph;
    // The first set enters, then the second leaves, so a state named in both ends up cleared:
    // nothing plus {gsChanging, gsChanged} minus {gsChanging} gives {gsChanged}. DoFlagChange
    // follows the same order.
    glyph.DoStateChange({TGlyphContainerState::gsChanging, TGlyphContainerState::gsChanged},
                        {TGlyphContainerState::gsChanging});
    EXPECT_EQ(glyph.fStates, TGlyphContainerStates{TGlyphContainerState::gsChanged});

    glyph.DoFlagChange({TGlyphContainerFlag::gfUVS, TGlyphContainerFlag::gfMatch},
                       {TGlyphContainerFlag::gfMatch});
    EXPECT_EQ(glyph.fFlags, TGlyphContainerFlags{TGlyphContainerFlag::gfUVS});
    glyph.ClearFlags();
    EXPECT_TRUE(glyph.fFlags.IsEmpty());
}

// The mask of a flag is 1 shifted by its ordinal: gfUVS is the seventh enumerator, ordinal 6, so 1
// << 6 = 64. Inserting or reordering enumerators would change the meaning of stored masks. The
// count at the end fails when a flag is added without a row here.
TEST(GlyphContainer, FlagOrdinalsAreTheStoredBits) {
    struct Case {
        TGlyphContainerFlag Flag;
        uint64_t Mask;
    };
    const Case cases[] = {
        {TGlyphContainerFlag::gfOTLFGPOS, 1u},
        {TGlyphContainerFlag::gfOTLFGSUB, 2u},
        {TGlyphContainerFlag::gfIsCompositeGlyphMember, 4u},
        {TGlyphContainerFlag::gfIsColorGlyphMember, 8u},
        {TGlyphContainerFlag::gfUsedBy, 16u},
        {TGlyphContainerFlag::gfMatch, 32u},
        {TGlyphContainerFlag::gfUVS, 64u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TGlyphContainerFlags{c.Flag}.ToMask(), c.Mask);
    }
    EXPECT_EQ(TEnumTraits<TGlyphContainerFlag>::Count, 7);
}

TEST(GlyphContainer, UsesItsOwnIndex) {
    TFontContainer font;
    font.FontMasters()->AddDefault();
    // This glyph takes index 0, so the one under test gets index 1 and its own index can be told
    // from a zero default.
    font.AddGlyph();
    TGlyphContainer* glyph = font.AddGlyph();
    EXPECT_TRUE(glyph->UsesGlyph(1));
    EXPECT_FALSE(glyph->UsesGlyph(0));
    // An index of -1 means no glyph and must match nothing.
    EXPECT_FALSE(glyph->UsesGlyph(-1));
}

// a -> b -> a, and c -> a: the walks end, and a glyph used through the cycle counts as used.
TEST(GlyphContainer, UsesGlyphThroughComponentsEndsOnACycle) {
    TFontContainer font;
    font.FontMasters()->AddDefault();
    TGlyphContainer* a = font.AddGlyph();
    TGlyphContainer* b = font.AddGlyph();
    TGlyphContainer* c = font.AddGlyph();
    TGlyphContainer* unused = font.AddGlyph();
    // Adds one component to the owner's main outline. MainOutline() is dereferenced unchecked and
    // is null for a glyph without layers, so the font needs its default master before the glyphs
    // are added.
    auto addMember = [](TGlyphContainer* owner, TGlyphContainer* glyph) {
        owner->MainOutline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(glyph);
    };
    addMember(a, b);
    addMember(b, a);
    addMember(c, a);
    // c holds no component for b itself. The answer comes from following c to a and then a to b.
    EXPECT_TRUE(c->UsesGlyph(b->GlyphIndex()));
    EXPECT_TRUE(a->UsesGlyph(b->GlyphIndex()));
    EXPECT_TRUE(b->UsesGlyph(a->GlyphIndex()));
    // This glyph has no components, so nothing but its own index could count as used.
    EXPECT_FALSE(unused->UsesGlyph(a->GlyphIndex()));
}

// ---- metric checks

// A font with a "wght" axis and the masters "Regular" (default) and "Bold": the glyphs "space" (U+0020),
// "nbspace" (U+00A0) and "x" (U+0078), each 600 wide in both masters, and "extra" without code points.
class TMetricsCheckFont {
public:
    // The axis must have its range and ids before Bold is placed on it. Bold's coordinate is
    // normalised: 1.0 is the axis maximum, (700 - 400) / (700 - 400), and Regular sits at the
    // default, 400.
    TMetricsCheckFont() {
        Regular = Font.FontMasters()->AddDefault();
        TVariationAxis* axis = Font.VariationAxes()->AddVariationAxis();
        axis->InitByTag(Tag("wght"));
        axis->minValue = 400;
        axis->defaultValue = 400;
        axis->maxValue = 700;
        Font.VariationAxes()->RebuildIds();
        Bold = Font.FontMasters()->AddMaster(TVarTuple{1.0});
        // The widths in the checks are measured against this value: 1000 still fits the em, 1001
        // does not.
        Font.GlobalMetrics()->fUnitsPerEm = 1000;
        for (TFontMaster* master : {Regular, Bold}) {
            master->Metrics()->f_hcla = 800;
            master->Metrics()->f_hcld = -200;
        }
        Font.BeginUpdate();
        // Only the first entry spells out its type. The bare braces after it give the compiler
        // nothing to deduce from and are converted to that type.
        for (const auto& [name, codepoint] : {std::pair<std::u16string, int32_t>{u"space", 0x20},
                                              {u"nbspace", 0xA0},
                                              {u"x", 0x78},
                                              {u"extra", -1}}) {
            TGlyphContainer* glyph = Font.AddGlyph();
            glyph->fName = name;
            // A negative value stands for no code point, so "extra" stays unmapped and is not a
            // used glyph.
            if (codepoint >= 0) {
                Font.AddCharacter(codepoint, glyph->GlyphIndex());
            }
            SetWidth(glyph, Regular, 600);
            SetWidth(glyph, Bold, 600);
        }
        Font.EndUpdate(false);
    }
    // An unknown name is recorded as a failure but does not stop the test, so the caller goes on
    // with whatever pointer comes back.
    TGlyphContainer* Glyph(const std::u16string& aName) {
        TGlyphContainer* glyph = nullptr;
        EXPECT_TRUE(Font.GlyphByName(aName, glyph)) << Utf16ToUtf8(aName);
        return glyph;
    }
    // Sets the advance width on the layer of one master, leaving the other masters alone. The
    // tests use this to make Regular and Bold differ.
    static void SetWidth(TGlyphContainer* aGlyph, TFontMaster* aMaster, double aWidth) {
        aGlyph->Layers()->ForceMaster(aMaster, false)->Metrics()->InitAW(aWidth);
    }

    TFontContainer Font;
    // Both masters come from the master list of Font, so these pointers are usable only as long as
    // Font lives.
    TFontMaster* Regular = nullptr;
    TFontMaster* Bold = nullptr;
};

// Two rules meet in this table. The no-break space must match the space in the default master
// after rounding: 600.4 becomes 600 and passes, 601 does not. Besides that, a layer wider than the
// em is an issue in whichever master it occurs, but only for a used glyph, so 1001 counts for "x"
// and not for "extra".
TEST(GlyphContainerChecks, OutlineMetricsIssuesOfTheLayersAndOfTheNoBreakSpace) {
    struct Case {
        const char* Name;
        const char16_t* Glyph;
        double RegularWidth, BoldWidth; // an empty layer wider than an em is an issue of its own
        bool WithoutSpace;
        bool Issue;
    };
    const Case cases[] = {
        {"as wide as the space", u"nbspace", 600, 600, false, false},
        {"one unit wider than the space", u"nbspace", 601, 600, false, true},
        {"wider, but the same when rounded", u"nbspace", 600.4, 600, false, false},
        {"another width in Bold alone", u"nbspace", 600, 700, false, false},
        {"wider, and the font has no space", u"nbspace", 601, 600, true, false},
        {"another glyph may be wider than the space", u"x", 601, 600, false, false},
        {"a layer issue in a master that is not the default", u"x", 600, 1001, false, true},
        {"a layer issue of a glyph that is not used", u"extra", 600, 1001, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row gets a new font, since changed widths and a deleted space would otherwise carry
        // over into the next row.
        TMetricsCheckFont f;
        TGlyphContainer* glyph = f.Glyph(c.Glyph);
        TMetricsCheckFont::SetWidth(glyph, f.Regular, c.RegularWidth);
        TMetricsCheckFont::SetWidth(glyph, f.Bold, c.BoldWidth);
        if (c.WithoutSpace) {
            f.Font.BeginUpdate();
            // The glyph under test was looked up before this deletion and is still used after it,
            // which works because only the space is removed.
            f.Font.DeleteByGlyph(f.Glyph(u"space"));
            f.Font.EndUpdate(false);
        }
        EXPECT_EQ(glyph->HasOutlineMetricsIssues(), c.Issue);
    }
}

TEST(GlyphContainerChecks, ColorMetricsIssuesOfAnyMasterLayer) {
    TMetricsCheckFont f;
    TGlyphContainer* x = f.Glyph(u"x");
    f.Font.AddDefaultPalette();
    // Makes "extra" a colour layer of "x". Both are 600 wide in both masters at this point, so
    // there is no issue yet.
    f.Font.AddColorLayer(x->GlyphIndex(), f.Glyph(u"extra")->GlyphIndex(), 0);
    EXPECT_FALSE(x->HasColorMetricsIssues());
    // The colour layer's glyph is wider than the glyph in the second master only.
    TMetricsCheckFont::SetWidth(f.Glyph(u"extra"), f.Bold, 650);
    // Regular still has 600 against 600, and only Bold has 650 against 600. A comparison limited
    // to the default master would miss it.
    EXPECT_TRUE(x->HasColorMetricsIssues());
    EXPECT_FALSE(f.Glyph(u"space")->HasColorMetricsIssues());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
