// The glyph outline: on its own (counts and classification, the status text, the box cache that is
// never recomputed without a layer, hinting data and its stream form, the missing-glyph box) and in a
// font (composite counts, boxes, decomposition and flattening, AddGlyphMember, the probes, and walks
// that end on a cycle and on a chain deeper than the walks go).

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/component_walk.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/validation_settings.h"
#include "outline_test_font.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "support/test_contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace qm;
using qm::testing::Make;
using qm::testing::Pt;
using qm::testing::TOutlineTestFont;

namespace QM_UNITY_ID {
namespace {

// The corners run up the left side first, so the contour is clockwise with y pointing up. That is
// the direction an outer quadratic contour needs; the opposite one is reported as wrong by
// CheckContourDirection further down.
std::unique_ptr<TContour> Square(double x, double y, double size) {
    return Make(TBezierCurve::bcQuadraticTTF,
                {{x, y, true}, {x, y + size, true}, {x + size, y + size, true}, {x + size, y, true}});
}

// Returns the whole content wherever the stream stands, by going back to the start before reading.
// The position is left at the end, so a caller that checks Position() must do so first.
std::vector<uint8_t> StreamBytes(TMemoryStream& s) {
    std::vector<uint8_t> bytes(static_cast<size_t>(s.Size()));
    s.SetPosition(0);
    // An empty vector may have a null data pointer, so the read is left out when there is nothing
    // to copy.
    if (!bytes.empty()) {
        s.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    return bytes;
}

// Compares with a small tolerance because skewed boxes go through a tangent, which need not come
// out as a whole number. Top holds the lower y here: a square standing on the baseline has Top 0
// and Bottom 100.
void ExpectBoxNear(const TDoubleRect& aBox, const TDoubleRect& aExpected) {
    EXPECT_NEAR(aBox.Left, aExpected.Left, 1e-9);
    EXPECT_NEAR(aBox.Top, aExpected.Top, 1e-9);
    EXPECT_NEAR(aBox.Right, aExpected.Right, 1e-9);
    EXPECT_NEAR(aBox.Bottom, aExpected.Bottom, 1e-9);
}

// Rewinds after writing, since the loaders under test read from the current position and would
// otherwise start at the end of the data.
void WriteBytes(TMemoryStream& s, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) {
        s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    s.SetPosition(0);
}

} // namespace

TEST(OutlineBase, AnEmptyOutlineCountsNothing) {
    // A null layer gives an outline that stands alone, outside any glyph or font.
    TOutlineBase outline(nullptr);
    EXPECT_EQ(outline.GlyphType(), TGlyphType::gtEmpty);
    EXPECT_TRUE(outline.IsEmpty());
    EXPECT_FALSE(outline.HasContours());
    EXPECT_FALSE(outline.HasComposites());
    EXPECT_EQ(outline.NumberOfContours(), 0);
    EXPECT_EQ(outline.NumberOfPoints(), 0);
    EXPECT_EQ(outline.NumberOfComponentsElements(), 0);
    EXPECT_EQ(outline.NumberOfCompositeContours(), 0);
    EXPECT_EQ(outline.NumberOfCompositePoints(), 0);
    EXPECT_EQ(outline.NumberOfComponentDepth(), 0);
    EXPECT_EQ(outline.SizeOfInstructions(), 0);
    EXPECT_FALSE(outline.HasOutlines());
    EXPECT_FALSE(outline.HasHintingData());
    EXPECT_EQ(outline.GetStatusGlyphInfoBasic(), u"Empty");
    EXPECT_EQ(outline.fHasOverlap2, THasOverlap::hoUnknown);
}

TEST(OutlineBase, StatusTextNamesComponentsContoursAndNodes) {
    struct Case {
        int32_t components;
        std::vector<int32_t> contourSizes;
        const char16_t* text;
    };
    // The rows cover singular and plural for each noun, and show that a count of zero is left out
    // of the text altogether: three components without contours give no contour or node part.
    const Case cases[] = {
        {0, {4}, u"1 contour, 4 nodes"},
        {0, {1}, u"1 contour, 1 node"},
        {0, {4, 3}, u"2 contours, 7 nodes"},
        {1, {}, u"1 component"},
        {3, {}, u"3 components"},
        {2, {4}, u"2 components, 1 contour, 4 nodes"},
    };
    for (const Case& c : cases) {
        TOutlineBase outline(nullptr);
        for (int32_t i = 0; i < c.components; ++i) {
            // The added component names no glyph. The status text counts the elements themselves,
            // so nothing has to be resolved.
            outline.Elements().AddComponent();
        }
        for (int32_t size : c.contourSizes) {
            auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
            for (int32_t k = 0; k < size; ++k) {
                // The points lie on a parabola, so no two coincide and no three are in line,
                // whatever the size of the contour.
                contour->AddNewPointDouble(k, k * k, true);
            }
            outline.Elements().AddPath(std::move(contour));
        }
        EXPECT_EQ(outline.GetStatusGlyphInfoBasic(), c.text);
        // Components decide first: 3 components and no contour make a composite, 2 components and
        // one contour a hybrid, and contours alone a simple glyph.
        const TGlyphType expected =
            c.components > 0 ? (c.contourSizes.empty() ? TGlyphType::gtComposite : TGlyphType::gtHybrid)
                             : TGlyphType::gtSimple;
        EXPECT_EQ(outline.GlyphType(), expected);
    }
}

TEST(OutlineBase, ChangesReachTheChangeEventAndOutdateTheBoxes) {
    TOutlineBase outline(nullptr);
    int32_t changes = 0;
    TObjectEx* sender = nullptr;
    // The handler counts the calls and keeps the sender, so the test can tell both that the event
    // fired and that the outline passed itself and not its element list.
    outline.fOnChange = [&](TObjectEx* s) {
        ++changes;
        sender = s;
    };
    outline.Elements().AddPath(Square(0, 0, 10));
    // Only a lower bound is checked, as adding one path may raise the event more than once.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(sender, &outline);
    // Without a layer the stored boxes stand: nothing is computed.
    EXPECT_EQ(outline.BoundingBox(), TDoubleRect{});
    // The square spans 0 to 10, yet the box stays all zero, which shows that the stored value was
    // returned without computing.
    EXPECT_EQ(outline.BoundingBoxInk(), TDoubleRect{});
    // A forced box is stored as given, even though it has no relation to the square in the
    // outline.
    outline.WOFF2ForceBoundingBox(10, -5, 500, 700);
    EXPECT_EQ(outline.BoundingBox(), (TDoubleRect{10, -5, 500, 700}));
}

TEST(OutlineBase, MissingGlyphBoxIsAnOuterContourWithAHole) {
    TOutlineBase outline(nullptr);
    // This small square must be gone afterwards: two contours are expected in total, both from the
    // missing-glyph shape, so the call replaces what the outline held.
    outline.Elements().AddPath(Square(0, 0, 3));
    outline.AddMissingGlyphOutlines(500, 700, 50);
    ASSERT_EQ(outline.NumberOfContours(), 2);
    // For width 500, height 700 and stroke 50 the outer box runs from x 256 to 256 + 500 = 756,
    // and the hole is inset by 50 on each side: 306 to 706 and 50 to 650. The outer contour goes
    // up first and the inner one goes right first, so their directions are opposite and the inner
    // one cuts a hole.
    const std::vector<std::vector<Pt>> expected = {
        {{256, 0, true}, {256, 700, true}, {756, 700, true}, {756, 0, true}},
        {{306, 50, true}, {706, 50, true}, {706, 650, true}, {306, 650, true}},
    };
    TOutlineContours& contours = outline.Elements().OutlineContours();
    for (int32_t c = 0; c < 2; ++c) {
        // The count is asserted before the loop, because Items(i) below relies on there being four
        // points.
        ASSERT_EQ(contours.Items(c)->Count(), 4);
        for (int32_t i = 0; i < 4; ++i) {
            const TTrueTypePoint* p = contours.Items(c)->Items(i);
            EXPECT_EQ(p->Coordinate.X, expected[c][i].x) << c << ' ' << i;
            EXPECT_EQ(p->Coordinate.Y, expected[c][i].y) << c << ' ' << i;
        }
    }
    EXPECT_EQ(outline.GetStatusGlyphInfoBasic(), u"2 contours, 8 nodes");
}

TEST(OutlineBase, HintingDataRoundTripsThroughItsStreamForm) {
    TOutlineBase outline(nullptr);
    TMemoryStream in;
    // The stream form is a four-byte count, high byte first, followed by that many instruction
    // bytes. Here the count is 3, and the last byte, 0xFF, lies beyond the data.
    WriteBytes(in, {0x00, 0x00, 0x00, 0x03, 0xB0, 0x01, 0x2C, 0xFF});
    outline.LoadHintingDataFromStream(in);
    // 4 count bytes plus 3 instruction bytes make 7. The loader stops there and leaves the eighth
    // byte for whoever reads the stream next.
    EXPECT_EQ(in.Position(), 7);
    EXPECT_TRUE(outline.HasHintingData());
    EXPECT_EQ(outline.SizeOfInstructions(), 3);
    EXPECT_EQ(StreamBytes(outline.InstructionStream()), (std::vector<uint8_t>{0xB0, 0x01, 0x2C}));

    TMemoryStream out;
    outline.SaveHintingDataToStream(out);
    // The output is the input without its trailing byte, so only counted bytes were stored.
    EXPECT_EQ(StreamBytes(out), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x03, 0xB0, 0x01, 0x2C}));

    outline.RemoveHintingData();
    EXPECT_FALSE(outline.HasHintingData());
    // Without instructions the count is still written: a zero count in four bytes, not an empty
    // stream.
    TMemoryStream empty;
    outline.SaveHintingDataToStream(empty);
    EXPECT_EQ(StreamBytes(empty), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(OutlineBase, HintingCountBeyondTheStreamRaisesAndLeavesNoInstructions) {
    // The first row asks for 4 bytes and supplies 3, the second supplies a single byte for the
    // largest count four bytes can hold, and the third cannot even deliver its count.
    const std::vector<std::vector<uint8_t>> hostile = {
        {0x00, 0x00, 0x00, 0x04, 0xB0, 0x01, 0x2C}, // one byte short
        {0xFF, 0xFF, 0xFF, 0xFF, 0x00},             // a count of 4 GB
        {0x00, 0x00},                               // the count itself truncated
    };
    for (const auto& bytes : hostile) {
        TOutlineBase outline(nullptr);
        // One valid instruction is loaded first, so the final check proves that a failed load also
        // drops the instructions held before it, and not merely that none were added.
        TMemoryStream preset;
        WriteBytes(preset, {0x00, 0x00, 0x00, 0x01, 0x42});
        outline.LoadHintingDataFromStream(preset);
        TMemoryStream in;
        WriteBytes(in, bytes);
        try {
            outline.LoadHintingDataFromStream(in);
            // Reached only when the load did not raise. The failure is recorded without leaving
            // the loop, so the remaining inputs are still tried.
            ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
        } catch (const EReadError& e) {
            // Only inputs longer than 4 bytes contain a complete count, so only they can fail on
            // its value with the message that names it. For the two-byte input the exception type
            // alone is checked.
            if (bytes.size() > 4) {
                EXPECT_NE(std::string(e.what()).find("instruction byte count"), std::string::npos)
                    << e.what();
            }
        }
        EXPECT_FALSE(outline.HasHintingData());
    }
}

TEST(OutlineBase, HintingDataCopyFromCopiesOnlyAPositiveCount) {
    TOutlineBase outline(nullptr);
    TMemoryStream source;
    WriteBytes(source, {1, 2, 3, 4});
    // Zero and negative counts return 0 and store nothing, and the copy of two bytes that follows
    // still begins with the first byte of the source.
    EXPECT_EQ(outline.HintingDataCopyFrom(source, 0), 0);
    EXPECT_EQ(outline.HintingDataCopyFrom(source, -3), 0);
    EXPECT_FALSE(outline.HasHintingData());
    // The count limits the copy: two of the four bytes are taken, and the number copied is
    // returned.
    EXPECT_EQ(outline.HintingDataCopyFrom(source, 2), 2);
    EXPECT_EQ(StreamBytes(outline.InstructionStream()), (std::vector<uint8_t>{1, 2}));
}

TEST(OutlineBase, DecomposeWithAnEmptySelectionKeepsEverything) {
    TOutlineBase outline(nullptr);
    outline.Elements().AddPath(Square(0, 0, 10));
    TMemoryStream in;
    WriteBytes(in, {0x00, 0x00, 0x00, 0x01, 0x42});
    outline.LoadHintingDataFromStream(in);
    TElementSelection none;
    TElementSelection produced;
    // An empty selection changes nothing, so the instructions stay as well as the contour.
    outline.Decompose(none, produced);
    EXPECT_EQ(outline.NumberOfContours(), 1);
    EXPECT_TRUE(outline.HasHintingData());
    // Any selection drops the instructions, even one that names only a path.
    TElementSelection first;
    // Element 0 is the square itself, so there is no component to break up; the contour is kept
    // and reported back under its own index.
    first.AddSelection(0);
    outline.Decompose(first, produced);
    EXPECT_EQ(outline.NumberOfContours(), 1);
    EXPECT_FALSE(outline.HasHintingData());
    // The same result selection served the earlier call too; one entry here shows that the empty
    // selection had added none.
    ASSERT_EQ(produced.Count(), 1);
    EXPECT_EQ(produced.Items(0), 0);
}

TEST(OutlineBase, RemoveDuplicateElementsRemovesContoursBeforeComponents) {
    TOutlineBase outline(nullptr);
    outline.Elements().AddPath(Square(0, 0, 10));
    outline.Elements().AddPath(Square(0, 0, 10));
    // The result tells whether anything was removed. The first call drops one of the two equal
    // squares, and the second finds no pair left and returns false.
    EXPECT_TRUE(outline.RemoveDuplicateElements());
    EXPECT_EQ(outline.NumberOfContours(), 1);
    EXPECT_FALSE(outline.RemoveDuplicateElements());
}

TEST(OutlineBase, ConvertToSimpleTransformsAndReversesCopies) {
    TOutlineBase outline(nullptr);
    // Three points are enough to tell directions apart: three distinct points have just two cyclic
    // orders, so a contour that matches the backward order cannot match the forward one.
    outline.Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {0, 10, true}, {20, 10, true}}));
    // Starting from the identity leaves the other entries neutral. With the two set below, (20,
    // 10) becomes (20 * 2, 10 + 7) = (40, 17).
    TCM matrix = IdentityMatrix();
    matrix[0] = 2; // x scaled by 2
    matrix[5] = 7; // y moved by 7
    TOutlineContours contours;
    outline.ConvertToSimple(contours, matrix, true);
    ASSERT_EQ(contours.Count(), 1);
    const TContour& c = *contours.Items(0);
    ASSERT_EQ(c.Count(), 3);
    std::vector<std::pair<double, double>> points;
    for (int32_t i = 0; i < 3; ++i) {
        points.emplace_back(c.Items(i)->Coordinate.X, c.Items(i)->Coordinate.Y);
    }
    // Reversed, then transformed: the same three points in the opposite cyclic order.
    const std::vector<std::pair<double, double>> forward = {{0, 7}, {0, 17}, {40, 17}};
    bool reversed = false;
    // Tries each point as the start, because the test does not fix where a reversed contour
    // begins, only the order in which its points follow.
    for (int32_t start = 0; start < 3 && !reversed; ++start) {
        bool all = true;
        for (int32_t i = 0; i < 3; ++i) {
            // Walks backward from start while forward advances. The added 3 keeps the index from
            // going negative: start 0 and i 2 give (0 - 2 + 3) % 3 = 1.
            all = all && points[static_cast<size_t>((start - i + 3) % 3)] == forward[static_cast<size_t>(i)];
        }
        reversed = all;
    }
    EXPECT_TRUE(reversed);
    // The outline itself is untouched.
    EXPECT_EQ(outline.Elements().OutlineContours().Items(0)->Items(2)->Coordinate.X, 20);
}

// ---------------------------------------------------------------------------------------------------
// Outlines of glyphs in a font: components, their counts and the walks into them

namespace {

using TFont = TOutlineTestFont;

// A composite c of a (a square) and b (a composite of a, moved right by 200).
struct TNestedComposites {
    // Must stay the first member: the initializers below run in declaration order and each calls
    // font.AddGlyph.
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    TGlyphContainer* b = font.AddGlyph(u"b");
    TGlyphContainer* c = font.AddGlyph(u"c");
    // Has no elements, so it serves as a glyph that draws nothing and as a fresh target for
    // members and copies.
    TGlyphContainer* empty = font.AddGlyph(u"empty");

    // Offsets add up along the nesting. In c the direct a covers 0 to 100 both ways, and the a
    // inside b is moved by (200, 0) and then (0, 300), so it covers x 200 to 300 and y 300 to 400.
    // The whole box of c is therefore 0, 0, 300, 400, which many tests below rely on.
    TNestedComposites() {
        TFont::AddSquare(a, 0, 0, 100);
        TFont::AddMember(b, a, 200, 0);
        TFont::AddMember(c, a);
        TFont::AddMember(c, b, 0, 300);
    }
};

} // namespace

TEST(OutlineBase, CompositeCountsGoThroughTheMembersMainOutlines) {
    TNestedComposites g;
    struct Case {
        TGlyphContainer* glyph;
        TGlyphType type;
        // The plain counts cover what the outline holds itself, the composite counts only what
        // comes through members. So a has 1 contour but 0 composite contours, while c has none of
        // its own and reaches a twice: 2 contours, 8 points, depth 2.
        int32_t members, contours, points, compositeContours, compositePoints, depth;
        const char16_t* status;
    };
    const Case cases[] = {
        {g.a, TGlyphType::gtSimple, 0, 1, 4, 0, 0, 0, u"1 contour, 4 nodes"},
        {g.b, TGlyphType::gtComposite, 1, 0, 0, 1, 4, 1, u"1 component"},
        {g.c, TGlyphType::gtComposite, 2, 0, 0, 2, 8, 2, u"2 components"},
    };
    for (const Case& k : cases) {
        TOutlineBase& o = TFont::Outline(k.glyph);
        EXPECT_EQ(o.GlyphType(), k.type);
        EXPECT_EQ(o.NumberOfComponentsElements(), k.members);
        EXPECT_EQ(o.NumberOfContours(), k.contours);
        EXPECT_EQ(o.NumberOfPoints(), k.points);
        EXPECT_EQ(o.NumberOfCompositeContours(), k.compositeContours);
        EXPECT_EQ(o.NumberOfCompositePoints(), k.compositePoints);
        EXPECT_EQ(o.NumberOfComponentDepth(), k.depth);
        EXPECT_EQ(o.GetStatusGlyphInfoBasic(), k.status);
        EXPECT_TRUE(o.HasOutlines());
    }
    // A composite of an empty glyph draws nothing.
    TGlyphContainer* d = g.font.AddGlyph(u"d");
    // Depth counts levels of members, not of drawing, so it is 1 here although HasOutlines is
    // false.
    TFont::AddMember(d, g.empty);
    EXPECT_EQ(TFont::Outline(d).GlyphType(), TGlyphType::gtComposite);
    EXPECT_FALSE(TFont::Outline(d).HasOutlines());
    EXPECT_EQ(TFont::Outline(d).NumberOfComponentDepth(), 1);
}

TEST(OutlineBase, BoxesFollowChangesButNotWhileTheGlyphLoads) {
    TNestedComposites g;
    TOutlineBase& c = TFont::Outline(g.c);
    // All four boxes agree because the squares have only on-curve corners and straight sides.
    EXPECT_EQ(c.BoundingBox(), (TDoubleRect{0, 0, 300, 400}));
    EXPECT_EQ(c.BoundingBoxInk(), (TDoubleRect{0, 0, 300, 400}));
    EXPECT_EQ(c.BoundingBoxOn(), (TDoubleRect{0, 0, 300, 400}));
    EXPECT_EQ(c.BoundingBoxRevSlanted(), (TDoubleRect{0, 0, 300, 400}));
    // Index 1 is the second member, b, measured where c places it. Index 2 is one past the last
    // member and raises.
    EXPECT_EQ(c.GlyphVisualBoundingBox(1), (TDoubleRect{200, 300, 300, 400}));
    EXPECT_THROW(c.GlyphVisualBoundingBox(2), EArgumentOutOfRangeException);

    // While this state is set, BoundingBox keeps returning the stored value, so the move by 10
    // shows only once the state is taken away again.
    g.c->fStates.Include(TGlyphContainerState::gsLoading);
    c.MoveOutline(10, 0);
    EXPECT_EQ(c.BoundingBox(), (TDoubleRect{0, 0, 300, 400}));
    g.c->fStates.Exclude(TGlyphContainerState::gsLoading);
    EXPECT_EQ(c.BoundingBox(), (TDoubleRect{10, 0, 310, 400}));

    c.WOFF2ForceBoundingBox(10, -5, 500, 700);
    EXPECT_EQ(c.BoundingBox(), (TDoubleRect{10, -5, 500, 700}));
    // A move by zero still counts as a change. It ends the life of the forced box, and the next
    // request computes the real one, which still includes the earlier shift by 10.
    c.MoveOutline(0, 0);
    EXPECT_EQ(c.BoundingBox(), (TDoubleRect{10, 0, 310, 400}));
}

TEST(OutlineBase, AddGlyphMemberRefusesItselfAndGlyphsThatUseIt) {
    TNestedComposites g;
    // A refusal is a false result and not an exception, and it leaves the member list as it was,
    // as the count of 0 below confirms.
    EXPECT_FALSE(TFont::Outline(g.a).AddGlyphMember(g.a));
    EXPECT_FALSE(TFont::Outline(g.a).AddGlyphMember(g.b)); // b uses a
    EXPECT_FALSE(TFont::Outline(g.a).AddGlyphMember(g.c)); // c uses a through b
    EXPECT_EQ(TFont::Outline(g.a).NumberOfComponentsElements(), 0);
    // Accepted because c does not reach this glyph, so no cycle arises. The next lines need the
    // member, hence the assertion.
    ASSERT_TRUE(TFont::Outline(g.empty).AddGlyphMember(g.c));
    TOutlineBase& e = TFont::Outline(g.empty);
    ASSERT_EQ(e.NumberOfComponentsElements(), 1);
    TCompositeMember* member = e.Elements().OutlineComponents().Items(0);
    EXPECT_EQ(member->fGlyph, g.c);
    EXPECT_EQ(member->GlyphIndexOrg, g.c->GlyphIndex());
    // The search follows members through every level: this glyph holds only c, and a is found
    // inside c.
    EXPECT_TRUE(e.UsesGlyph(g.a->GlyphIndex()));
    EXPECT_FALSE(e.UsesGlyph(g.empty->GlyphIndex()));
}

TEST(OutlineBase, FlattenComponentsLiftsNestedMembersToOneLevel) {
    TNestedComposites g;
    TOutlineBase& b = TFont::Outline(g.b);
    b.FlattenComponents(); // depth 1: nothing to do
    EXPECT_EQ(b.NumberOfComponentsElements(), 1);

    TOutlineBase& c = TFont::Outline(g.c);
    // Taken before flattening, to show below that the drawing does not move when the nesting goes
    // away.
    const TDoubleRect before = c.BoundingBoxInk();
    int32_t changes = 0;
    c.fOnChange = [&](TObjectEx*) { ++changes; };
    // The member b is replaced by the a inside it, with both offsets combined to (200, 300). The
    // number of members stays 2, but both now refer to a directly and the depth falls from 2 to 1.
    c.FlattenComponents();
    EXPECT_GT(changes, 0);
    EXPECT_EQ(c.NumberOfComponentDepth(), 1);
    ASSERT_EQ(c.NumberOfComponentsElements(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(c.Elements().OutlineComponents().Items(i)->fGlyph, g.a) << i;
    }
    EXPECT_EQ(c.BoundingBoxInk(), before);
    // The outline belongs to g, which outlives the counter, so the handler that refers to the
    // counter is removed before the counter goes out of scope.
    c.fOnChange = nullptr;
}

TEST(OutlineBase, DecomposeTurnsMembersIntoContours) {
    TNestedComposites g;
    TOutlineBase& c = TFont::Outline(g.c);
    // Without a selection all members are broken up, nested ones included. Only c changes: b still
    // has its own member, which the second half of the test depends on.
    c.Decompose();
    EXPECT_EQ(c.GlyphType(), TGlyphType::gtSimple);
    EXPECT_EQ(c.NumberOfContours(), 2);
    EXPECT_EQ(c.BoundingBox(), (TDoubleRect{0, 0, 300, 400}));

    // Only the selected member of a hybrid is decomposed; the new contour's index is reported.
    TFont::AddSquare(g.b, 500, 0, 10);
    TOutlineBase& b = TFont::Outline(g.b);
    TElementSelection selection;
    // Index 0 is the member a within b; the square just added is left out of the selection.
    selection.AddSelection(0);
    TElementSelection produced;
    b.Decompose(selection, produced);
    EXPECT_EQ(b.GlyphType(), TGlyphType::gtSimple);
    ASSERT_EQ(produced.Count(), 1);
    // The new contour takes index 0, ahead of the square at x 500. Its box, 200 to 300 by 0 to
    // 100, shows that the member's offset was applied to the points.
    EXPECT_EQ(produced.Items(0), 0);
    EXPECT_EQ(b.ElementVisualBoundingBox(0), (TDoubleRect{200, 0, 300, 100}));
}

TEST(OutlineBase, AllowValidationComparesWithTheLimits) {
    TNestedComposites g;
    // The settings are shared by the whole program, so they are saved here and put back at the
    // end. The checks in between are all of the kind that continues after a failure, so the
    // restoring line is reached.
    const TValidationSettings saved = ValidationSettings();
    TValidationSettings limits;
    // The limits equal the counts of c exactly: 8 points, 2 contours, 2 members. A count equal to
    // its limit is still allowed.
    limits.ValidationMaxNumberOfPoints = 8;
    limits.ValidationMaxNumberOfContours = 2;
    limits.ValidationMaxNumberOfCompositeGlyphMembers = 2;
    SetValidationSettings(limits);
    EXPECT_TRUE(TFont::Outline(g.c).AllowValidation());
    limits.ValidationMaxNumberOfPoints = 7; // c has 8 composite points
    SetValidationSettings(limits);
    EXPECT_FALSE(TFont::Outline(g.c).AllowValidation());
    EXPECT_TRUE(TFont::Outline(g.a).AllowValidation());
    SetValidationSettings(TValidationSettings{});
    // Until the shell copies the settings every limit is 0: nothing with a point is validated.
    EXPECT_FALSE(TFont::Outline(g.a).AllowValidation());
    // An outline without elements passes even when all limits are 0, since 0 does not exceed 0.
    EXPECT_TRUE(TFont::Outline(g.empty).AllowValidation());
    SetValidationSettings(saved);
}

TEST(OutlineBase, ProbesFindTheExtremeCrossings) {
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    // The two squares leave a gap from x 100 to 200. A horizontal line at y 50 crosses at 0, 100,
    // 200 and 300, so the extremes are 0 and 300.
    TFont::AddSquare(a, 0, 0, 100);
    TFont::AddSquare(a, 200, 0, 100);
    TOutlineBase& o = TFont::Outline(a);
    TCoordinatePoint p{-1, -1};
    ASSERT_TRUE(o.HasPointOnOutlineMostLeft(50, p));
    EXPECT_EQ(p, (TCoordinatePoint{0, 50}));
    ASSERT_TRUE(o.HasPointOnOutlineMostRight(50, p));
    EXPECT_EQ(p, (TCoordinatePoint{300, 50}));
    ASSERT_TRUE(o.HasPointOnOutlineMostTop(50, p));
    EXPECT_EQ(p, (TCoordinatePoint{50, 100}));
    ASSERT_TRUE(o.HasPointOnOutlineVertTopBot(250, p));
    EXPECT_EQ(p, (TCoordinatePoint{250, 100}));
    // Reset to a point on no outline, so that the last check can tell that a probe without a hit
    // leaves its argument alone. Height 500 is above both squares, and x 150 falls in the gap.
    p = TCoordinatePoint{-1, -1};
    EXPECT_FALSE(o.HasPointOnOutlineMostLeft(500, p));
    EXPECT_FALSE(o.HasPointOnOutlineMostTop(150, p));
    EXPECT_EQ(p, (TCoordinatePoint{-1, -1}));
}

TEST(OutlineBase, ContourDirectionIsCheckedOnARoundedCopy) {
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    TOutlineBase& o = TFont::Outline(a);
    // Counter-clockwise outer contour of a quadratic outline: wrong.
    o.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF,
                              {{0.0004, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}}));
    TElementSelection wrong;
    TElementSelection overlapping;
    EXPECT_TRUE(o.CheckContourDirection(wrong, overlapping));
    ASSERT_EQ(wrong.Count(), 1);
    EXPECT_EQ(wrong.Items(0), 0);
    // The odd coordinate would become 0 if the rounding were done in place, so finding it
    // unchanged shows that the check worked on a copy.
    EXPECT_EQ(o.Elements().OutlineContours().Items(0)->Items(0)->Coordinate.X, 0.0004);
}

// ---------------------------------------------------------------------------------------------------
// A cycle read from a file, and a chain deeper than the walks go

namespace {

// Every walk of an outline, each of which must come back.
void RunEveryWalk(TOutlineBase& aOutline, int32_t aGlyphIndex) {
    (void)aOutline.NumberOfCompositeContours();
    (void)aOutline.NumberOfCompositePoints();
    (void)aOutline.NumberOfComponentDepth();
    (void)aOutline.HasOutlines();
    (void)aOutline.UsesGlyph(aGlyphIndex);
    TOutlineContours contours;
    aOutline.ConvertToSimple(contours);
    // Moves nothing, but outdates the stored boxes, so the box calls that follow have to walk the
    // members and cannot answer from an earlier result.
    aOutline.MoveOutline(0, 0);
    (void)aOutline.BoundingBox();
    (void)aOutline.BoundingBoxInk();
    (void)aOutline.BoundingBoxRevSlanted();
    (void)aOutline.VisualBoundingBoxSkewed(0.2);
    (void)aOutline.AllowValidation();
    // Comes last because it rewrites the members; the walks above must meet the nesting as it was
    // built.
    aOutline.FlattenComponents();
}

} // namespace

TEST(OutlineBase, EveryWalkEndsOnACycle) {
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    TGlyphContainer* b = font.AddGlyph(u"b");
    TFont::AddSquare(a, 0, 0, 100);
    TFont::AddSquare(b, 500, 0, 100);
    TFont::AddMember(a, b);
    TFont::AddMember(b, a);
    // The collector is shared, so it is emptied after the setup. Warnings found later then come
    // from the walks and not from building the cycle.
    TWarningCollector::Clear();
    TOutlineBase& o = TFont::Outline(a);
    // a meets b, whose member leads back to a: refused there.
    EXPECT_EQ(o.NumberOfCompositeContours(), 1);
    // Only the 4 points of b's square are counted: a's own square is not a composite point, and
    // the way back into a is cut off.
    EXPECT_EQ(o.NumberOfCompositePoints(), 4);
    EXPECT_EQ(o.NumberOfComponentDepth(), 1);
    EXPECT_TRUE(o.HasOutlines());
    EXPECT_TRUE(o.UsesGlyph(a->GlyphIndex())); // a cycle counts as use
    // The marker set during a walk must be gone when it ends, otherwise a later walk of the same
    // outline would take it for a cycle.
    EXPECT_FALSE(o.fState.Contains(TOutlineState::osRecursiveCheck));
    EXPECT_GT(TWarningCollector::Warnings().Count(), 0);
    EXPECT_NE(TWarningCollector::Warnings()[0].find(u"refers to itself"), std::u16string::npos);
    RunEveryWalk(TFont::Outline(a), b->GlyphIndex());
    RunEveryWalk(TFont::Outline(b), a->GlyphIndex());
    // Each entry into a component has to be matched by an exit, even where the walk was refused,
    // so the depth returns to 0.
    EXPECT_EQ(TComponentWalk::Depth(), 0);
}

TEST(OutlineBase, EveryWalkEndsOnAChainDeeperThanSixteen) {
    TOutlineTestFont font;
    // g0 -> g1 -> ... -> g17, g17 a square: 17 members deep.
    std::vector<TGlyphContainer*> chain;
    // Builds 18 glyphs, index 0 to 17, each named with its own letter so that the names stay
    // distinct.
    for (int32_t i = 0; i <= 17; ++i) {
        chain.push_back(font.AddGlyph(u"g" + std::u16string(1, static_cast<char16_t>(u'a' + i))));
    }
    TFont::AddSquare(chain.back(), 0, 0, 100);
    // The bound leaves out the last glyph, which holds the square and has no successor, so 17
    // links join the 18 glyphs.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        TFont::AddMember(chain[i], chain[i + 1], 1, 0);
    }
    TWarningCollector::Clear();
    TOutlineBase& top = TFont::Outline(chain[0]);
    // The seventeenth member is refused: the walk stops at g16, which has no contour of its own.
    EXPECT_EQ(top.NumberOfComponentDepth(), TComponentWalk::kMaxComponentDepth);
    // The only contour lies in the glyph that was not entered, so a chain cut short counts as
    // drawing nothing.
    EXPECT_EQ(top.NumberOfCompositeContours(), 0);
    EXPECT_FALSE(top.HasOutlines());
    EXPECT_GT(TWarningCollector::Warnings().Count(), 0);
    // One level down the chain is within reach.
    TOutlineBase& second = TFont::Outline(chain[1]);
    // Starting one glyph later leaves 17 - 1 = 16 members, exactly the limit. The square is
    // reached and counted, so the limit itself is still allowed.
    EXPECT_EQ(second.NumberOfComponentDepth(), 16);
    EXPECT_EQ(second.NumberOfCompositeContours(), 1);
    EXPECT_TRUE(second.HasOutlines());
    for (size_t i = 0; i < chain.size(); ++i) {
        RunEveryWalk(TFont::Outline(chain[i]), chain.back()->GlyphIndex());
    }
    EXPECT_EQ(TComponentWalk::Depth(), 0);
}

TEST(OutlineBase, ScalePerContourKeepsEachReferencePoint) {
    struct Case {
        TCornerKind corner;
        TDoubleRect first, second;
    };
    // Each square doubles about its own reference point. For the middle, the second square keeps
    // its centre at x 250 and grows to 150 to 350; for the left bottom corner it keeps x 200 and
    // grows to 400. Scaling both about one common origin would have put it at 400 to 600.
    const Case cases[] = {
        {TCornerKind::ckMiddle, {-50, -50, 150, 150}, {150, -50, 350, 150}},
        {TCornerKind::ckLeftBottom, {0, 0, 200, 200}, {200, 0, 400, 200}},
    };
    for (const Case& c : cases) {
        TOutlineBase outline(nullptr);
        outline.Elements().AddPath(Square(0, 0, 100));
        outline.Elements().AddPath(Square(200, 0, 100));
        outline.DoTransformScalePerContour(2, 2, c.corner);
        // The box of a single element is worked out even without a layer, unlike BoundingBox,
        // which then only returns what is stored.
        EXPECT_EQ(outline.ElementVisualBoundingBox(0), c.first) << static_cast<int>(c.corner);
        EXPECT_EQ(outline.ElementVisualBoundingBox(1), c.second) << static_cast<int>(c.corner);
    }
    TOutlineBase outline(nullptr);
    // Index 0 is already out of range for an outline without elements.
    EXPECT_THROW(outline.ElementVisualBoundingBox(0), EArgumentOutOfRangeException);
}

TEST(OutlineBase, MembersPendingDeletionAreFoundAndDecomposed) {
    TNestedComposites g;
    TOutlineBase& c = TFont::Outline(g.c);
    TList<TFontMaster*> masters;
    EXPECT_FALSE(c.HasComponentsMarkedForDeletion());
    // With false as the second argument only members waiting for deletion matter. There are none
    // yet, so the answer is false and the list of masters stays empty.
    EXPECT_FALSE(c.NeedsSimplification(masters, false));
    EXPECT_EQ(masters.Count(), 0);
    // With true, having members is enough, although none of them waits for deletion.
    EXPECT_TRUE(c.NeedsSimplification(masters, true));
    ASSERT_EQ(masters.Count(), 1); // both members have the default master only, added once
    EXPECT_EQ(masters.Items(0), g.font.Font().FontMasters()->Items(0));

    // The state is set on the glyph that is used, not on c; c finds it by looking at its members.
    g.b->fStates.Include(TGlyphContainerState::gsDeletePending);
    EXPECT_TRUE(c.HasComponentsMarkedForDeletion());
    // A fresh list, because the earlier one already holds the master and would hide whether this
    // call adds it.
    TList<TFontMaster*> pending;
    EXPECT_TRUE(c.NeedsSimplification(pending, false));
    EXPECT_EQ(pending.Count(), 1);
    // The marked member is turned into a contour at its place in c, x 200 to 300 and y 300 to 400.
    // This is why the box below is the same as before.
    c.DecomposeComponentsMarkedForDeletion();
    // a stays a member; b's square is now a contour of c.
    EXPECT_EQ(c.GlyphType(), TGlyphType::gtHybrid);
    EXPECT_EQ(c.NumberOfComponentsElements(), 1);
    EXPECT_EQ(c.Elements().OutlineComponents().Items(0)->fGlyph, g.a);
    EXPECT_EQ(c.BoundingBox(), (TDoubleRect{0, 0, 300, 400}));
    EXPECT_FALSE(c.HasComponentsMarkedForDeletion());
}

// The layers answer for their masks as well; a layer without a mask is answered for without being given
// one (a font of thousands of glyphs would otherwise get as many empty masks).
TEST(OutlineBase, LayersFindMembersPendingDeletionInMasksWithoutMakingMasks) {
    TNestedComposites g;
    g.b->fStates.Include(TGlyphContainerState::gsDeletePending);
    TGlyphLayers& layers = *g.empty->Layers();
    ASSERT_GT(layers.Count(), 0);
    EXPECT_FALSE(layers.HasComponentsMarkedForDeletion());
    // Reads the field directly, since calling Mask() would create the mask whose absence is being
    // checked.
    EXPECT_EQ(layers.Items(0)->fMask, nullptr);
    // The member goes into the mask alone and the layer's main outline stays empty, so the
    // positive answer below can only come from the mask.
    layers.Items(0)->Mask()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(g.b);
    EXPECT_TRUE(layers.HasComponentsMarkedForDeletion());
}

TEST(OutlineBase, SkewedBoxesOfMembersAndOfTheWholeOutline) {
    TNestedComposites g;
    TOutlineBase& c = TFont::Outline(g.c);
    const double angle = std::atan(1.0); // x' = x + y
    // The left edge comes from the lower left corner, 0 + 0, and the right edge from the upper
    // right one, 100 + 100 = 200. Heights do not change.
    ExpectBoxNear(c.GetSkewedBoundingBox(0, angle), {0, 0, 200, 100});
    // Member 1 covers x 200 to 300 and y 300 to 400 before the skew, which gives 200 + 300 = 500
    // on the left and 300 + 400 = 700 on the right.
    ExpectBoxNear(c.VisualBoundingBoxSkewedMember(1, angle), {500, 300, 700, 400});
    EXPECT_THROW(c.GetSkewedBoundingBox(2, angle), EArgumentOutOfRangeException);
    TOutlineContours contours;
    // Gets the expected box by a second route: the members are first turned into plain contours,
    // and the skewed box is then taken from those.
    c.ConvertToSimple(contours);
    TDoubleRect expected;
    ASSERT_TRUE(contours.VisualBoundingBoxRangeSkewed(expected, 0, 0, angle));
    EXPECT_EQ(c.VisualBoundingBoxSkewed(angle), expected);
}

TEST(OutlineBase, CopiesTakeElementsAndInstructions) {
    TNestedComposites g;
    TOutlineBase& c = TFont::Outline(g.c);
    TMemoryStream in;
    WriteBytes(in, {0x00, 0x00, 0x00, 0x02, 0xB0, 0x01});
    c.LoadHintingDataFromStream(in);
    // Both ways of copying must give the same members, instructions and box.
    for (bool withConnections : {false, true}) {
        TOutlineBase& target = TFont::Outline(g.empty);
        // Empties the target between the passes, so the second copy cannot succeed on what the
        // first one left there.
        target.Clear();
        if (withConnections) {
            target.CopyFromEx(c);
        } else {
            target.Assign(c);
        }
        ASSERT_EQ(target.NumberOfComponentsElements(), 2) << withConnections;
        // The copied member refers to the same glyph b and keeps its place in the order; the
        // glyphs themselves are not duplicated.
        EXPECT_EQ(target.Elements().OutlineComponents().Items(1)->fGlyph, g.b);
        EXPECT_EQ(StreamBytes(target.InstructionStream()), (std::vector<uint8_t>{0xB0, 0x01}));
        EXPECT_EQ(target.BoundingBoxInk(), c.BoundingBoxInk());
    }
    // The path text of a composite is that of its decomposition.
    const std::u16string path = c.ToPath(true, u"");
    EXPECT_FALSE(path.empty());
    c.Decompose();
    EXPECT_EQ(c.ToPath(true, u""), path);
}

} // namespace QM_UNITY_ID
