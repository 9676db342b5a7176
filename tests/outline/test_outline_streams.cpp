// The outline's program streams: the current project form and its round trip, the older generations
// (simple with and without cached boxes, composite, unknown kinds) with the contour data form written
// out, the oldest QM13 project form, the universal form with its scale tolerance, the outline data's
// universal form, and the errors of damaged and hostile records.

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline_test_font.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "support/stream_test_bytes.h"
#include "support/test_contours.h"

#include <gtest/gtest.h>

#include <functional>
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

// A box of four raw doubles: (-10, -20, 300, 400).
const TStreamBytes kBox = Hex("00000000000024C0 00000000000034C0 0000000000C07240 0000000000007940");
// A second box: (1, 2, 3, 4).
const TStreamBytes kSmallBox = Hex("000000000000F03F 0000000000000040 0000000000000840 0000000000001040");

// A closed quadratic contour in the data form: (10, 20) on, (30, 40) off.
const TStreamBytes kDataContour = Hex("0000 01 0002"                           // kind, closed, count (BE)
                                      "0000000000002440 0000000000003440 01"   // (10, 20) on
                                      "0000000000003E40 0000000000004440 00"); // (30, 40) off

// A member in the older 62-byte form: glyph index aIndex (BE), offsets (120, 0), identity scale.
TStreamBytes OlderMember(const char* aIndexBE) {
    return Join({Hex(aIndexBE),
                 Hex("01 0000 00 00"                     // AreXYValues, skipped, round, metrics
                     "000000000000F03F 000000000000F03F" // xScale, yScale
                     "0000000000000000 0000000000000000" // scale01, scale10
                     "0000000000005E40 0000000000000000" // offsetX 120, offsetY 0
                     "0000 0000 00 00 00")});            // Match1, Match2, three flags
}

template <class E> std::u16string MessageOf(const std::function<void()>& aRead) {
    try {
        aRead();
    } catch (const E& e) {
        return e.Message();
    }
    return u"(no exception)";
}

class OutlineStreams : public ::testing::Test {
protected:
    OutlineStreams() {
        fA = fFont.AddGlyph(u"a");
        fTarget = fFont.AddGlyph(u"target");
        fOther = fFont.AddGlyph(u"other");
        TOutlineTestFont::AddSquare(fA, 0, 0, 100);
    }
    TOutlineBase& Outline(TGlyphContainer* aGlyph) { return TOutlineTestFont::Outline(aGlyph); }

    // The outline reads the bytes with generation aVersion; the stream is returned for its position.
    void Read(TOutlineBase& aOutline, const TStreamBytes& aBytes, int32_t aVersion) {
        SetStreamBytes(fIn, aBytes);
        aOutline.PreciseLoadFromStreamEx(fIn, aVersion);
    }

    TOutlineTestFont fFont;
    TGlyphContainer* fA = nullptr;
    TGlyphContainer* fTarget = nullptr;
    TGlyphContainer* fOther = nullptr;
    TMemoryStream fIn;
};

TEST_F(OutlineStreams, CurrentFormRoundTripsElementsAndInstructionsExactly) {
    TOutlineBase& outline = Outline(fTarget);
    outline.Elements().AddPath(Make(kQuad, {{0.25, 0, true}, {50, 100.5, false}, {100, 0, true}}, false));
    TOutlineTestFont::AddMember(fTarget, fA, 12.5, -3);
    const uint8_t code[] = {0xB0, 0x01, 0x2C};
    outline.InstructionStream().WriteBuffer(code, 3);
    TMemoryStream s;
    outline.PreciseSaveToStreamEx(s);
    const TStreamBytes written = BytesOf(s);
    EXPECT_EQ(TStreamBytes(written.end() - 7, written.end()), Hex("00000003 B0012C"));

    TOutlineBase& read = Outline(fOther);
    s.SetPosition(0);
    read.PreciseLoadFromStreamEx(s, 10);
    EXPECT_EQ(s.Position(), s.Size());
    ASSERT_EQ(read.Elements().Count(), 2);
    EXPECT_FALSE(read.Elements().Items(0)->AsPath()->Contour().Closed());
    EXPECT_EQ(read.Elements().Items(0)->AsPath()->Contour().Items(1)->Coordinate.Y, 100.5);
    EXPECT_EQ(read.Elements().Items(1)->AsComponent()->CompositeMember().fGlyph, fA);
    EXPECT_EQ(read.SizeOfInstructions(), 3);
    TMemoryStream again;
    read.PreciseSaveToStreamEx(again);
    EXPECT_EQ(BytesOf(again), written);
}

TEST_F(OutlineStreams, GenerationsAbove8ReadTheCurrentFormWhateverTheFirstByte) {
    // The element count 1 starts with the byte of the older simple kind.
    TMemoryStream s;
    Outline(fA).PreciseSaveToStreamEx(s);
    ASSERT_EQ(BytesOf(s)[0], 1);
    Read(Outline(fTarget), BytesOf(s), 9);
    EXPECT_EQ(Outline(fTarget).NumberOfContours(), 1);
    EXPECT_EQ(fIn.Position(), fIn.Size());
}

TEST_F(OutlineStreams, AnUnknownOlderKindReadsOneByteAndLeavesTheOutlineEmpty) {
    Outline(fTarget).Elements().AddPath(Make(kQuad, {{0, 0, true}}));
    Read(Outline(fTarget), Hex("03 FFFF"), 5);
    EXPECT_EQ(Outline(fTarget).Elements().Count(), 0);
    EXPECT_EQ(fIn.Position(), 1);
}

TEST_F(OutlineStreams, TheContourDataFormIsWrittenAsStored) {
    TMemoryStream s;
    Make(kQuad, {{10, 20, true}, {30, 40, false}})->SaveToStream(s);
    EXPECT_EQ(BytesOf(s), kDataContour);
    TContour read(TBezierCurve::bcCubicCFF);
    s.SetPosition(0);
    read.LoadFromStream(s);
    EXPECT_EQ(read.BezierCurve(), kQuad);
    EXPECT_TRUE(read.Closed());
    ASSERT_EQ(read.Count(), 2);
    EXPECT_FALSE(read.Items(1)->OnCurve);
}

TEST_F(OutlineStreams, OlderSimpleGenerationsReadTheContourDataForm) {
    // Generation 5: kind, contour count (BE), point box, contours, short instruction block.
    const TStreamBytes record = Join({Hex("01 0001"), kBox, kDataContour, Hex("0002 ABCD")});
    TOutlineBase outline(nullptr); // without a layer the stored box is never recomputed
    Read(outline, record, 5);
    EXPECT_EQ(fIn.Position(), fIn.Size());
    ASSERT_EQ(outline.Elements().Count(), 1);
    const TContour& contour = outline.Elements().Items(0)->AsPath()->Contour();
    EXPECT_TRUE(contour.Closed());
    ASSERT_EQ(contour.Count(), 2);
    EXPECT_EQ(contour.Items(0)->Coordinate.X, 10);
    EXPECT_EQ(contour.Items(1)->Coordinate.Y, 40);
    EXPECT_FALSE(contour.Items(1)->OnCurve);
    EXPECT_EQ(outline.BoundingBox().Left, -10);
    EXPECT_EQ(outline.BoundingBox().Bottom, 400);
    EXPECT_EQ(BytesOf(outline.InstructionStream()), Hex("ABCD"));

    for (const char* count : {"0000", "FFFD"}) {
        const TStreamBytes bad = Join({Hex("01"), Hex(count), kBox, kDataContour, Hex("0000")});
        const std::u16string expected = count[0] == '0' ? u"Simple Glyph with 0 number of contours"
                                                        : u"Simple Glyph with -3 number of contours";
        EXPECT_EQ(MessageOf<FontException>([&] { Read(outline, bad, 6); }), expected);
    }
}

TEST_F(OutlineStreams, Generation7KeepsItsStoredBoxesUntilTheNextChange) {
    // Four boxes, overlap state hoNo, the outdated flag, count 2 (one of them an empty contour, which is
    // dropped), the contours, the instruction block.
    auto record = [&](const char* aOutdated) {
        return Join({kBox, kBox, kSmallBox, kBox, Hex("02"), Hex(aOutdated), Hex("0002"), kDataContour,
                     Hex("0000 00 0000"), Hex("00000001 5A")});
    };
    TOutlineBase& outline = Outline(fTarget);
    Read(outline, Join({Hex("01"), record("00")}), 7);
    EXPECT_EQ(fIn.Position(), fIn.Size());
    EXPECT_EQ(outline.Elements().Count(), 1);
    EXPECT_EQ(outline.fHasOverlap2, THasOverlap::hoNo);
    EXPECT_EQ(BytesOf(outline.InstructionStream()), Hex("5A"));
    EXPECT_EQ(outline.BoundingBox().Right, 300);
    EXPECT_EQ(outline.BoundingBoxOn().Bottom, 4);
    outline.MoveOutline(1, 0);
    EXPECT_EQ(outline.BoundingBox().Right, 31);

    Read(outline, Join({Hex("01"), record("01")}), 8);
    EXPECT_EQ(outline.BoundingBox().Right, 30);
    EXPECT_EQ(outline.BoundingBoxOn().Bottom, 20);
}

TEST_F(OutlineStreams, OlderCompositesConnectTheirMembersByIndex) {
    // Generation 8: -1, point box, member count (BE), members, short instruction block. The member of
    // glyph 9 (beyond the font) is dropped.
    const TStreamBytes record =
        Join({Hex("02 FFFF"), kBox, Hex("0002"), OlderMember("0000"), OlderMember("0009"), Hex("0000")});
    Read(Outline(fTarget), record, 8);
    EXPECT_EQ(fIn.Position(), fIn.Size());
    ASSERT_EQ(Outline(fTarget).Elements().Count(), 1);
    const TCompositeMember& member = Outline(fTarget).Elements().Items(0)->AsComponent()->CompositeMember();
    EXPECT_EQ(member.fGlyph, fA);
    EXPECT_EQ(member.offsetX, 120);

    const TStreamBytes zero = Join({Hex("02 0000"), kBox, Hex("0000 0000")});
    EXPECT_EQ(MessageOf<FontException>([&] { Read(Outline(fTarget), zero, 8); }),
              u"Composite Glyph with 0 number of contours");
}

TEST_F(OutlineStreams, HostileCountsAndLengthsRaiseReadErrorsNamingThem) {
    const TStreamBytes members = Join({Hex("02 FFFF"), kBox, Hex("FFFF"), OlderMember("0000")});
    EXPECT_NE(MessageOf<EReadError>([&] { Read(Outline(fTarget), members, 8); }).find(u"member count"),
              std::u16string::npos);
    const TStreamBytes contours = Join({Hex("01 7FFF"), kBox, kDataContour});
    EXPECT_NE(MessageOf<EReadError>([&] { Read(Outline(fTarget), contours, 3); }).find(u"contour count"),
              std::u16string::npos);
    const TStreamBytes instructions = Hex("00000000 7FFFFFFF 00");
    EXPECT_NE(MessageOf<EReadError>([&] { Read(Outline(fTarget), instructions, 10); }).find(u"instruction"),
              std::u16string::npos);
}

TEST_F(OutlineStreams, TheOldestProjectFormReadsContoursOfItsGeneration) {
    // Generation 4: kind word, box, count (BE 32), contours in the project form with closed flag, the
    // instruction block and one spare byte.
    const TStreamBytes simple =
        Join({Hex("0001"), kBox, Hex("00000001"),
              Hex("0000 00 00000001 0001 0000000000002440 0000000000003440"), Hex("00000000"), Hex("EE")});
    SetStreamBytes(fIn, simple);
    TOutlineBase outline(nullptr);
    outline.LoadFromProjectStream(fIn, 4);
    EXPECT_EQ(fIn.Position(), fIn.Size());
    ASSERT_EQ(outline.Elements().Count(), 1);
    EXPECT_FALSE(outline.Elements().Items(0)->AsPath()->Contour().Closed());
    EXPECT_EQ(outline.BoundingBox().Top, -20);

    // Generation 2 has no closed flag and no spare byte; the high byte of the kind word is ignored.
    const TStreamBytes older =
        Join({Hex("FF01"), kBox, Hex("00000001"), Hex("0000 00000001 0001 0000000000002440 0000000000003440"),
              Hex("00000000")});
    SetStreamBytes(fIn, older);
    outline.LoadFromProjectStream(fIn, 2);
    EXPECT_EQ(fIn.Position(), fIn.Size());
    EXPECT_EQ(outline.NumberOfPoints(), 1);

    // Composite: members are left for the caller to connect.
    SetStreamBytes(fIn, Join({Hex("0002"), kBox, Hex("00000001"), OlderMember("0000"), Hex("00000000")}));
    Outline(fTarget).LoadFromProjectStream(fIn, 5);
    EXPECT_EQ(fIn.Position(), fIn.Size());
    ASSERT_EQ(Outline(fTarget).Elements().Count(), 1);
    EXPECT_EQ(Outline(fTarget).Elements().Items(0)->AsComponent()->CompositeMember().fGlyph, nullptr);

    SetStreamBytes(fIn, Join({Hex("0001"), kBox, Hex("00000000")}));
    EXPECT_EQ(MessageOf<FontException>([&] { outline.LoadFromProjectStream(fIn, 4); }),
              u"Simple Glyph with 0 number of contours");
}

TEST_F(OutlineStreams, UniversalFormScalesOnlyBeyondTheCoarseTolerance) {
    TOutlineBase& source = Outline(fTarget);
    source.Elements().AddPath(Make(kQuad, {{100, 0, true}, {100, 200, true}}));
    TOutlineTestFont::AddMember(fTarget, fA, 1000, 0);
    source.InstructionStream().WriteBuffer("\x01\x02", 2);
    TMemoryStream s;
    source.SaveToUniversalStream(s);

    struct TCase {
        double scale;
        double x;
        double memberOffset;
    };
    for (const TCase& c : {TCase{1.00005, 100, 1000}, TCase{1.001, 100.1, 1001}}) {
        s.SetPosition(0);
        TOutlineBase& read = Outline(fOther);
        read.LoadFromUniversalStream(s, c.scale);
        EXPECT_EQ(s.Position(), s.Size());
        ASSERT_EQ(read.Elements().Count(), 2);
        EXPECT_DOUBLE_EQ(read.Elements().Items(0)->AsPath()->Contour().Items(0)->Coordinate.X, c.x);
        const TCompositeMember& member = read.Elements().Items(1)->AsComponent()->CompositeMember();
        EXPECT_DOUBLE_EQ(member.offsetX, c.memberOffset);
        EXPECT_EQ(member.xScale, 1); // the member keeps its own size
        EXPECT_EQ(read.SizeOfInstructions(), 2);
    }
}

TEST_F(OutlineStreams, OutlineDataDropsTheInstructionsOfAnotherFont) {
    Outline(fA).InstructionStream().WriteBuffer("\x01", 1);
    TOutlineData& data = *TOutlineTestFont::Layer(fA)->fMain;
    TMemoryStream s;
    data.SaveToUniversalStream(s);
    for (bool sameFont : {true, false}) {
        s.SetPosition(0);
        TOutlineData& target = *TOutlineTestFont::Layer(fTarget)->fMain;
        target.LoadFromUniversalStream(s, sameFont, 1);
        EXPECT_EQ(Outline(fTarget).NumberOfContours(), 1);
        EXPECT_EQ(Outline(fTarget).HasHintingData(), sameFont);
    }
}

} // namespace
} // namespace QM_UNITY_ID
