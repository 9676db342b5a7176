// The element and element-list streams: the list form and the element form byte by byte, reading
// elements back in place, the type and index errors, hostile counts, and the universal form that names
// component glyphs (unknown and cyclic components skipped with the stream kept aligned).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline_test_font.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "support/stream_test_bytes.h"
#include "support/test_contours.h"

#include <gtest/gtest.h>

#include <string>

using namespace qm;
using qm::testing::BytesOf;
using qm::testing::Hex;
using qm::testing::Join;
using qm::testing::Make;
using qm::testing::SetStreamBytes;
using qm::testing::TOutlineTestFont;
using qm::testing::TStreamBytes;

namespace QM_UNITY_ID {
namespace {

constexpr TBezierCurve kQuad = TBezierCurve::bcQuadraticTTF;

// One closed quadratic path (0, 0) on, (50, 100) off, (100, 0) on, in the list form.
const TStreamBytes kOnePathList = Hex("01000000"                                 // element count
                                      "00"                                       // type: path
                                      "0000 01 00000003"                         // quadratic, closed, 3 (BE)
                                      "0001 0000000000000000 0000000000000000"   // on (0, 0)
                                      "0000 0000000000004940 0000000000005940"   // off (50, 100)
                                      "0001 0000000000005940 0000000000000000"); // on (100, 0)

// A component of glyph index 1 at (120, 500), OppositeDirection set, in the element form.
const TStreamBytes kComponentElement = Hex("01"                                // type: component
                                           "01000000"                          // glyph index
                                           "000000000000F03F 0000000000000000" // xScale 1, scale10 0
                                           "0000000000005E40"                  // offsetX 120
                                           "0000000000000000 000000000000F03F" // scale01 0, yScale 1
                                           "0000000000407F40"                  // offsetY 500
                                           "0000000000000000 0000000000000000" // row 2: 0, 0,
                                           "000000000000F03F"                  // 1
                                           "01");                              // OppositeDirection

// Every test gets a fresh fixture, so changes to the lists don't carry over from one test to the
// next. Glyphs a and b each start with one square path and target starts empty; the element counts
// expected below build on that.
class ElementStreams : public ::testing::Test {
protected:
    ElementStreams() {
        // The order of these calls fixes the glyph indexes: a is 0, b is 1, target is 2. The byte
        // fixture with glyph index 1 resolves to b only because of it, and index 7 is out of range
        // only while the font stays this small.
        fA = fFont.AddGlyph(u"a");
        fB = fFont.AddGlyph(u"b");
        fTarget = fFont.AddGlyph(u"target");
        TOutlineTestFont::AddSquare(fA, 0, 0, 100);
        TOutlineTestFont::AddSquare(fB, 0, 0, 50);
    }
    TOutlineElements& Elements(TGlyphContainer* aGlyph) {
        return TOutlineTestFont::Outline(aGlyph).Elements();
    }

    TOutlineTestFont fFont;
    TGlyphContainer* fA = nullptr;
    TGlyphContainer* fB = nullptr;
    TGlyphContainer* fTarget = nullptr;
};

TEST_F(ElementStreams, EmptyListIsACountOfZero) {
    TMemoryStream s;
    Elements(fTarget).SaveToStreamEx(s);
    EXPECT_EQ(BytesOf(s), Hex("00000000"));
    s.SetPosition(0);
    // Loading goes into a, which already holds its square, so the count of 0 below shows that a
    // load replaces the old elements rather than appending to them.
    Elements(fA).LoadFromStreamEx(s);
    EXPECT_EQ(Elements(fA).Count(), 0);
    EXPECT_EQ(s.Position(), 4);
}

TEST_F(ElementStreams, OneClosedQuadraticPathIs66Bytes) {
    Elements(fTarget).AddPath(Make(kQuad, {{0, 0, true}, {50, 100, false}, {100, 0, true}}));
    TMemoryStream s;
    Elements(fTarget).SaveToStreamEx(s);
    // 4 bytes of element count, 1 type byte, 7 bytes of contour header and 3 points of 18 bytes
    // each (a 2-byte flag and two 8-byte doubles) give 66.
    ASSERT_EQ(kOnePathList.size(), 66u);
    EXPECT_EQ(BytesOf(s), kOnePathList);

    // The reader is fed the handwritten bytes, not the stream just saved, so a matching mistake in
    // writer and reader can't cancel out.
    TMemoryStream in;
    SetStreamBytes(in, kOnePathList);
    TOutlineElements& read = Elements(fA);
    read.LoadFromStreamEx(in);
    EXPECT_EQ(in.Position(), 66);
    ASSERT_EQ(read.Count(), 1);
    const TContour& contour = read.Items(0)->AsPath()->Contour();
    EXPECT_EQ(contour.BezierCurve(), kQuad);
    EXPECT_TRUE(contour.Closed());
    ASSERT_EQ(contour.Count(), 3);
    EXPECT_EQ(contour.Items(1)->Coordinate.X, 50);
    EXPECT_EQ(contour.Items(1)->Coordinate.Y, 100);
    // The middle point is the one checked because it is the only off-curve point and its X and Y
    // differ, which would expose swapped coordinates or a lost flag.
    EXPECT_FALSE(contour.Items(1)->OnCurve);
    TMemoryStream again;
    read.SaveToStreamEx(again);
    EXPECT_EQ(BytesOf(again), kOnePathList);
}

TEST_F(ElementStreams, ComponentIsATypeByteAnd77BytesAndReadsBackInPlace) {
    TOutlineComponent* component = TOutlineTestFont::AddMember(fTarget, fB, 120, 500);
    // This sets the last byte of the element form to 01; the rest of the matrix is expected to be
    // the identity, with only the offsets 120 and 500 filled in.
    component->CompositeMember().OppositeDirection = true;
    TMemoryStream s;
    Elements(fTarget).SaveElementToStream(s, 0);
    // The size constant leaves out the type byte: 4 for the index, 9 doubles of 8 and 1 flag byte
    // make 77, and the type byte brings it to 78.
    ASSERT_EQ(kComponentElement.size(), 1u + TCompositeMember::kElementFormSize);
    EXPECT_EQ(BytesOf(s), kComponentElement);

    // An undone deletion puts the element back at its own index.
    TOutlineElements& list = Elements(fA);
    // With the square from the fixture this makes two paths, so the insertion at index 0 has
    // elements to push back and the count below becomes 3.
    list.AddPath(Make(kQuad, {{0, 0, true}}));
    s.SetPosition(0);
    list.LoadElementFromStream(s, 0);
    ASSERT_EQ(list.Count(), 3);
    const TCompositeMember& member = list.Items(0)->AsComponent()->CompositeMember();
    EXPECT_EQ(member.fGlyph, fB);
    EXPECT_EQ(member.GlyphIndexOrg, 1);
    EXPECT_EQ(member.offsetX, 120);
    EXPECT_EQ(member.offsetY, 500);
    EXPECT_TRUE(member.OppositeDirection);
    // The element form has no byte for this flag, so its value comes from the reading side and not
    // from the stream.
    EXPECT_TRUE(member.AreXYValues);
    EXPECT_NE(list.Items(1)->AsPath(), nullptr);
}

TEST_F(ElementStreams, AnUnknownTypeByteRaisesAndKeepsWhatWasRead) {
    // Two elements announced: the path of the fixture, then a type byte 2.
    TStreamBytes bytes = kOnePathList;
    // The count is little-endian, so changing its lowest byte turns 1 into 2. The 2 appended next
    // is a different thing: the type byte of the second element, where 0 is a path and 1 a
    // component.
    bytes[0] = 2;
    bytes.push_back(2);
    TMemoryStream s;
    SetStreamBytes(s, bytes);
    try {
        Elements(fTarget).LoadFromStreamEx(s);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The handler would also accept a derived exception, so the class name is compared to pin
        // the exact type.
        EXPECT_STREQ(e.ClassName(), "Exception");
        EXPECT_EQ(e.Message(), u"Unexpected element type");
    }
    EXPECT_EQ(Elements(fTarget).Count(), 1);

    SetStreamBytes(s, Hex("01000000 02"));
    EXPECT_THROW(Elements(fTarget).LoadFromStreamUniversal(s), Exception);
    // The path kept from the failed load above is gone, so the universal load empties the list
    // before it meets the bad type byte.
    EXPECT_EQ(Elements(fTarget).Count(), 0);
}

TEST_F(ElementStreams, AComponentBeyondTheFontRaisesTheListErrorAndStaysWithoutGlyph) {
    TStreamBytes bytes = Join({Hex("01000000"), kComponentElement});
    // Offset 5 is the low byte of the little-endian glyph index, after 4 count bytes and 1 type
    // byte.
    bytes[5] = 7; // glyph index 7 of a font of three glyphs
    TMemoryStream s;
    SetStreamBytes(s, bytes);
    EXPECT_THROW(Elements(fTarget).LoadFromStreamEx(s), EArgumentOutOfRangeException);
    // The element is already in the list when its glyph lookup fails. Code that goes on using a
    // list after a failed load must therefore expect a component with a null glyph.
    ASSERT_EQ(Elements(fTarget).Count(), 1);
    EXPECT_EQ(Elements(fTarget).Items(0)->AsComponent()->CompositeMember().fGlyph, nullptr);
}

TEST_F(ElementStreams, HostileCountsRaiseBeforeAnythingIsRead) {
    // Read as little-endian these are 2147483647 and 16777216, while only 78 bytes follow the
    // count. The second value would be a harmless 1 if the count were read big-endian.
    for (const char* count : {"FFFFFF7F", "00000001"}) {
        TMemoryStream s;
        SetStreamBytes(s, Join({Hex(count), kComponentElement}));
        try {
            Elements(fTarget).LoadFromStreamEx(s);
            FAIL() << "no exception for count " << count;
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find(u"element count"), std::u16string::npos);
        }
        // Position 4 means that only the count was consumed; the valid component behind it was not
        // touched.
        EXPECT_EQ(s.Position(), 4);
        EXPECT_EQ(Elements(fTarget).Count(), 0);
    }
    // A negative count is an empty list.
    TMemoryStream negative;
    // All bits set is -1 as a signed 32-bit count. It takes neither the error path above nor reads
    // any element.
    SetStreamBytes(negative, Hex("FFFFFFFF"));
    Elements(fTarget).LoadFromStreamEx(negative);
    EXPECT_EQ(Elements(fTarget).Count(), 0);
}

TEST_F(ElementStreams, UniversalFormNamesTheGlyphAndSkipsUnknownAndCyclicComponents) {
    // Source font: [path, component acute, component a, component b, path].
    TOutlineTestFont source;
    // The glyph order differs from the receiving font: b is index 3 here and 1 there, and index 1
    // here is acute.
    TGlyphContainer* sourceA = source.AddGlyph(u"a");
    TGlyphContainer* acute = source.AddGlyph(u"acute");
    TGlyphContainer* sourceTarget = source.AddGlyph(u"target");
    TGlyphContainer* sourceB = source.AddGlyph(u"b");
    TOutlineTestFont::AddSquare(sourceA, 0, 0, 10);
    TOutlineTestFont::AddSquare(acute, 0, 0, 10);
    TOutlineElements& sourceList = TOutlineTestFont::Outline(sourceTarget).Elements();
    sourceList.AddPath(Make(kQuad, {{1, 2, true}, {3, 4, true}, {5, 6, false}}));
    TOutlineTestFont::AddMember(sourceTarget, acute, 7, 8);
    TOutlineTestFont::AddMember(sourceTarget, sourceA, 30, 40)->CompositeMember().OppositeDirection = true;
    TOutlineTestFont::AddMember(sourceTarget, sourceB, 50, 60);
    // This path follows a component that will be skipped. If the skip left bytes unread or took
    // too many, the next type byte would be misread and this path would not arrive intact.
    sourceList.AddPath(Make(kQuad, {{9, 9, true}}));
    TMemoryStream s;
    sourceList.SaveToStreamUniversal(s);

    // Receiving font: no acute; b uses the receiving glyph, so a component of b would close a cycle.
    TOutlineTestFont::AddMember(fB, fTarget);
    s.SetPosition(0);
    TOutlineElements& read = Elements(fTarget);
    read.LoadFromStreamUniversal(s);
    EXPECT_EQ(s.Position(), s.Size());
    // Of five elements written, the components of acute and b are dropped, leaving path, component
    // a, path in their original order.
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Items(0)->AsPath()->Contour().Count(), 3);
    const TCompositeMember& member = read.Items(1)->AsComponent()->CompositeMember();
    EXPECT_EQ(member.fGlyph, fA);
    EXPECT_EQ(member.GlyphIndexOrg, 0);
    EXPECT_EQ(member.offsetX, 30);
    EXPECT_EQ(member.offsetY, 40);
    EXPECT_TRUE(member.OppositeDirection);
    EXPECT_EQ(read.Items(2)->AsPath()->Contour().Items(0)->Coordinate.X, 9);

    // A single element the same way; the glyph itself is refused too.
    TMemoryStream single;
    Elements(fA).SaveElementToStreamUniversal(single, 0);
    TOutlineTestFont::AddMember(fA, fTarget);
    // Both elements go into one stream back to back, the square and then a component of target, so
    // the second load depends on the first stopping exactly at the element's end.
    Elements(fA).SaveElementToStreamUniversal(single, 1);
    single.SetPosition(0);
    Elements(fTarget).LoadElementFromStreamUniversal(single);
    Elements(fTarget).LoadElementFromStreamUniversal(single);
    EXPECT_EQ(single.Position(), single.Size());
    // The square is appended to the three elements already there; the component of target is read
    // to its end but not added to target itself, so 3 + 1 gives 4.
    EXPECT_EQ(Elements(fTarget).Count(), 4);
}

} // namespace
} // namespace QM_UNITY_ID
