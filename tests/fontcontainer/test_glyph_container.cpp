// The glyph container: its layers, index, change states, usage flags and metric expressions.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "outline/composite_member.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using TExpressionGetter = const std::u16string& (TGlyphContainer::*)() const;
using TExpressionSetter = void (TGlyphContainer::*)(const std::u16string&);

struct TExpressionAccess {
    const char* Name;
    TExpressionGetter Get;
    TExpressionSetter Set;
};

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
        glyph.fStates = {};
        (glyph.*e.Set)(u"base() + 10"); // the same value marks the change too
        EXPECT_TRUE(glyph.fStates.Contains(TGlyphContainerState::gsPropertyChanged));
        // Only this one expression is set.
        for (const TExpressionAccess& other : kExpressions) {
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
    glyph.fStates = {};
    glyph.ClearExpressions();
    for (const TExpressionAccess& e : kExpressions) {
        EXPECT_TRUE((glyph.*e.Get)().empty()) << e.Name;
    }
    EXPECT_TRUE(glyph.fStates.Contains(TGlyphContainerState::gsPropertyChanged));
}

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
    EXPECT_EQ(plain.Layers()->Glyph(), &plain);
    EXPECT_EQ(plain.Layers()->Count(), 0);
    EXPECT_EQ(plain.MainOutline(), nullptr);
    EXPECT_EQ(plain.GlyphIndex(), -1);
}

TEST(GlyphContainer, StateAndFlagChangesEnterThenLeave) {
    TGlyphContainer glyph;
    glyph.DoStateChange({TGlyphContainerState::gsChanging, TGlyphContainerState::gsChanged},
                        {TGlyphContainerState::gsChanging});
    EXPECT_EQ(glyph.fStates, TGlyphContainerStates{TGlyphContainerState::gsChanged});

    glyph.DoFlagChange({TGlyphContainerFlag::gfUVS, TGlyphContainerFlag::gfMatch},
                       {TGlyphContainerFlag::gfMatch});
    EXPECT_EQ(glyph.fFlags, TGlyphContainerFlags{TGlyphContainerFlag::gfUVS});
    glyph.ClearFlags();
    EXPECT_TRUE(glyph.fFlags.IsEmpty());
}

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
    font.AddGlyph();
    TGlyphContainer* glyph = font.AddGlyph();
    EXPECT_TRUE(glyph->UsesGlyph(1));
    EXPECT_FALSE(glyph->UsesGlyph(0));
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
    auto addMember = [](TGlyphContainer* owner, TGlyphContainer* glyph) {
        owner->MainOutline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(glyph);
    };
    addMember(a, b);
    addMember(b, a);
    addMember(c, a);
    EXPECT_TRUE(c->UsesGlyph(b->GlyphIndex()));
    EXPECT_TRUE(a->UsesGlyph(b->GlyphIndex()));
    EXPECT_TRUE(b->UsesGlyph(a->GlyphIndex()));
    EXPECT_FALSE(unused->UsesGlyph(a->GlyphIndex()));
}

} // namespace
} // namespace qm
