// The layer streams of a glyph: the universal layer block byte by byte (tag offset 20, equal outline and
// decomposed offsets without components), the universal layer list record, the project record at the
// current version and at version 9 (no mask), the undo record of the layers of deleted masters, pasting
// by location with and without outlines, index tags pasted by colour, the outline and mask records, and
// the errors of bad master indexes and hostile offsets.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "support/stream_test_bytes.h"
#include "support/test_contours.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace qm;
using qm::testing::BytesOf;
using qm::testing::Hex;
using qm::testing::Join;
using qm::testing::Make;
using qm::testing::SetStreamBytes;
using qm::testing::TStreamBytes;

namespace QM_UNITY_ID {
namespace {

constexpr TBezierCurve kQuad = TBezierCurve::bcQuadraticTTF;
using enum TGlyphPropertyFlag;
using enum TMetricsPropertyFlag;

// Pasting with these flags lets the stream replace tag, outline, mask, metrics and expressions
// together. The tests that want a partial paste pass a smaller set instead.
const TGlyphPropertyFlags kPasteAll = {gpNoteTagExport, gpOutline, gpMask, gpMetrics, gpExpressions};
const TMetricsPropertyFlags kAllMetrics = {mpLSB, mpRSB, mpAW, mpTSB, mpBSB, mpAH};

// A font with a wght axis and three masters: Regular (default, 0), Bold (1) and Light (-1); glyph "a"
// is a square, "target" has a layer per master.
class TLayerStreamFont {
public:
    // The order of the AddMaster calls fixes the master indexes: Regular 0, Bold 1, Light 2.
    // Several tests write or expect these numbers in records, so a master added in between would
    // break them. The tuples hold normalised positions, so on this axis 0 stands for 400, 1 for
    // 900 and -1 for 100.
    TLayerStreamFont() {
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
        fFont.VariationAxes()->RebuildIds();
        fRegular = fFont.FontMasters()->AddDefault();
        fRegular->SetName(u"Regular");
        fBold = fFont.FontMasters()->AddMaster(TVarTuple{1.0});
        fBold->SetName(u"Bold");
        fLight = fFont.FontMasters()->AddMaster(TVarTuple{-1.0});
        fLight->SetName(u"Light");
        fA = AddGlyph(u"a");
        fA->Layers()->DefaultMaster()->Outline()->Elements().AddPath(
            Make(kQuad, {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}));
        // AddGlyph already supplies a layer for the default master, so two more calls give three
        // layers in the order Regular, Bold, Light.
        fTarget = AddGlyph(u"target");
        fTarget->Layers()->AddMaster(fBold);
        fTarget->Layers()->AddMaster(fLight);
    }
    TGlyphContainer* AddGlyph(const std::u16string& aName) {
        TGlyphContainer* glyph = fFont.AddGlyph();
        glyph->fName = aName;
        return glyph;
    }

    TFontContainer fFont;
    TFontMaster* fRegular = nullptr;
    TFontMaster* fBold = nullptr;
    TFontMaster* fLight = nullptr;
    TGlyphContainer* fA = nullptr;
    TGlyphContainer* fTarget = nullptr;
};

// Gives the layer a path, a component of aMember, a mask path, an advance width and the tag index.
void FillLayer(TGlyphLayerMaster* aLayer, TGlyphContainer* aMember, double aShift, int32_t aTagIndex) {
    // The path has three points, the middle one off the curve. aShift moves it sideways, so that
    // the layers of one test can be told apart by their coordinates: with aShift 20 the first
    // point lies at x = 20.
    aLayer->Outline()->Elements().AddPath(
        Make(kQuad, {{aShift, 0, true}, {aShift, 50, false}, {aShift + 70, 10, true}}));
    // A null member leaves the outline with its path alone, which gives a layer of one element
    // instead of two.
    if (aMember != nullptr) {
        aLayer->Outline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(aMember);
    }
    aLayer->Mask()->Elements().AddPath(Make(kQuad, {{1, 1, true}, {2, 2, true}}));
    // The shift goes into the advance as well, so 10 gives 610 and 20 gives 620. The tests use
    // these numbers to see which layer's metrics arrived.
    aLayer->Metrics()->InitAW(600 + aShift);
    aLayer->Metrics()->SetExpression(TExpressionDestination::edRSB, u"a");
    aLayer->TagObject()->SetTagIndex(aTagIndex);
    const uint8_t code[] = {0x4B, 0x00};
    aLayer->Outline()->InstructionStream().WriteBuffer(code, 2);
}

// The block starts with five 32-bit offsets counted from its own start, which makes 20 bytes. The
// tag takes 2 + 4 bytes, so the outline begins at 26; outline and mask take 8 bytes each, so the
// mask begins at 34 and the metrics at 42. The metrics fill the last 78 of 120 bytes. Without
// contours the whole advance of 500 falls to the right side bearing.
TEST(GlyphLayerStreams, UniversalBlockOfAnEmptyLayer) {
    TLayerStreamFont font;
    TGlyphLayerMaster* layer = font.AddGlyph(u"space")->Layers()->DefaultMaster();
    layer->Metrics()->InitAW(500);
    layer->TagObject()->SetTagColor(0xFF112233);
    TMemoryStream s;
    layer->SaveToUniversalStream(s);
    // Offsets 20 (tag), 26 (outline, and the decomposed outline: no components), 34 (mask), 42 (metrics).
    const TStreamBytes expected =
        Hex("14000000 1A000000 1A000000 22000000 2A000000"
            "0100 332211FF"                                         // tag: custom colour
            "00000000 00000000"                                     // outline: no elements, no instructions
            "00000000 00000000"                                     // mask
            "0000000000000000"                                      // LSB 0
            "0000000000407F40"                                      // RSB 500
            "0000000000407F40"                                      // AW 500
            "0000000000000000 0000000000000000 0000000000000000"    // TSB, BSB, AH
            "00000000 00000000 00000000 00000000 00000000 00000000" // six empty expressions
            "020202020202");                                        // six targets etValue
    EXPECT_EQ(BytesOf(s), expected);
    // The position must end behind the block, since the next layer of a list would be written from
    // there.
    EXPECT_EQ(s.Position(), s.Size());

    TGlyphLayerMaster* read = font.fTarget->Layers()->FindByMaster(font.fBold);
    s.SetPosition(0);
    read->LoadFromUniversalStream(s, true, 1, kPasteAll, kAllMetrics);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(read->TagObject()->TagColor(), 0xFF112233u);
    EXPECT_EQ(read->Metrics()->ValueAW(), 500);
}

// The list begins with the count and one offset per layer, so the first layer starts at 4 + 4 * 1
// = 8. What stands there is the location of the layer, and its block follows directly behind.
TEST(GlyphLayerStreams, UniversalListOfOneLayerStartsWithEightBytesOfOffsets) {
    TLayerStreamFont font;
    TGlyphContainer* glyph = font.AddGlyph(u"b");
    FillLayer(glyph->Layers()->DefaultMaster(), font.fA, 0, 1);
    TMemoryStream s;
    glyph->Layers()->SaveToUniversalStream(s);
    const TStreamBytes bytes = BytesOf(s);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(TStreamBytes(bytes.begin(), bytes.begin() + 8), Hex("01000000 08000000"));
    s.SetPosition(8);
    TDSLocation location;
    location.LoadFromStream(s);
    EXPECT_EQ(location.Name(), u"Regular");
    ASSERT_EQ(location.Count(), 1);
    // The location stores the value on the axis scale, the default 400, and not the normalised 0
    // of the master's tuple.
    EXPECT_EQ(location[0]->Value, 400);
    // The offsets inside a block count from here, behind the location, and not from the start of
    // the stream or of the layer's entry. The seek to the decomposed outline adds this base for
    // that reason.
    const int64_t block = s.Position();
    const int32_t tagOffset = StreamReadInteger(s);
    const int32_t outlineOffset = StreamReadInteger(s);
    const int32_t decomposedOffset = StreamReadInteger(s);
    EXPECT_EQ(tagOffset, 20);
    // With a component the decomposed outline follows the outline and holds its contours and the
    // square of glyph a, as paths.
    EXPECT_GT(decomposedOffset, outlineOffset);
    s.SetPosition(block + decomposedOffset);
    TOutlineBase decomposed(nullptr);
    decomposed.LoadFromUniversalStream(s, 1);
    // One contour is the layer's own path and the other is the square that the component of glyph
    // a drew.
    EXPECT_EQ(decomposed.NumberOfContours(), 2);
    EXPECT_EQ(decomposed.NumberOfComponentsElements(), 0);
}

// The first half saves three layers and reads them into a glyph that had one, then saves again and
// compares bytes, which also covers fields that have no expectation of their own. The second half
// builds an older record by hand from the parts of the Bold layer.
TEST(GlyphLayerStreams, ProjectRecordRoundTripsAndVersion9HasNoMask) {
    TLayerStreamFont font;
    TGlyphLayers& layers = *font.fTarget->Layers();
    FillLayer(layers.FindByMaster(font.fBold), font.fA, 10, 2);
    FillLayer(layers.FindByMaster(font.fRegular), nullptr, 0, 0);
    TMemoryStream s;
    layers.SaveToStreamQM14(s);

    TGlyphContainer* copy = font.AddGlyph(u"copy");
    s.SetPosition(0);
    copy->Layers()->LoadGlyphFromStreamQM14(s, TGlyphLayers::kLayerRecordVersion);
    EXPECT_EQ(s.Position(), s.Size());
    ASSERT_EQ(copy->Layers()->Count(), 3);
    TGlyphLayerMaster* bold = copy->Layers()->Items(1);
    EXPECT_EQ(bold->fMaster, font.fBold);
    EXPECT_EQ(bold->Outline()->Elements().Count(), 2);
    EXPECT_EQ(bold->Outline()->Elements().Items(1)->AsComponent()->CompositeMember().fGlyph, font.fA);
    EXPECT_EQ(bold->Outline()->SizeOfInstructions(), 2);
    EXPECT_EQ(bold->Mask()->NumberOfContours(), 1);
    EXPECT_EQ(bold->Metrics()->ValueAW(), 610);
    EXPECT_EQ(bold->Metrics()->Expression(TExpressionDestination::edRSB), u"a");
    EXPECT_EQ(bold->TagObject()->TagIndex(), 2);
    TMemoryStream again;
    copy->Layers()->SaveToStreamQM14(again);
    EXPECT_EQ(BytesOf(again), BytesOf(s));

    // A version 9 record: master index, tag, outline, metrics; no mask.
    TMemoryStream v9;
    // The first integer is the number of layers, the second the index of Bold among the font's
    // masters.
    StreamWriteInteger(v9, 1);
    StreamWriteInteger(v9, 1);
    layers.FindByMaster(font.fBold)->TagObject()->SaveToStream(v9);
    layers.FindByMaster(font.fBold)->Outline()->PreciseSaveToStreamEx(v9);
    layers.FindByMaster(font.fBold)->Metrics()->SaveToStreamQM14(v9);
    v9.SetPosition(0);
    copy->Layers()->LoadGlyphFromStreamQM14(v9, 9);
    EXPECT_EQ(v9.Position(), v9.Size());
    ASSERT_EQ(copy->Layers()->Count(), 1);
    // The copy's Bold layer held a mask after the first load. An empty mask and a count of one
    // show that loading replaces the layers that were there instead of writing into them.
    EXPECT_EQ(copy->Layers()->Items(0)->Mask()->Elements().Count(), 0);
    EXPECT_EQ(copy->Layers()->Items(0)->Outline()->NumberOfContours(), 1);
    EXPECT_EQ(copy->Layers()->Items(0)->Metrics()->ValueAW(), 610);
}

TEST(GlyphLayerStreams, AMasterIndexOutsideTheFontRaisesAndKeepsTheLayersRead) {
    TLayerStreamFont font;
    TMemoryStream one;
    // The record of a single layer carries no master index; the list writes it in front. The same
    // bytes can therefore follow both index 0 and index 7 below.
    font.fA->Layers()->DefaultMaster()->SaveToStreamQM14(one);
    TMemoryStream s;
    StreamWriteInteger(s, 2);
    for (int32_t masterIndex : {0, 7}) {
        StreamWriteInteger(s, masterIndex);
        s.WriteBuffer(one.Memory(), one.Size());
    }
    s.SetPosition(0);
    // The font has masters 0 to 2. The first layer reads normally and index 7 raises at the
    // second, so the glyph is left with one layer: its three earlier layers are gone and nothing
    // is rolled back.
    EXPECT_THROW(font.fTarget->Layers()->LoadGlyphFromStreamQM14(s, 10), EArgumentOutOfRangeException);
    ASSERT_EQ(font.fTarget->Layers()->Count(), 1);
    EXPECT_EQ(font.fTarget->Layers()->Items(0)->Outline()->NumberOfContours(), 1);

    // A count the bytes cannot hold is refused before any layer is read.
    TMemoryStream hostile;
    // In little-endian order the count is 0x00FFFFFF, or 16777215 layers, while four bytes remain.
    // The position of 4 afterwards shows that the count alone was consumed.
    SetStreamBytes(hostile, Hex("FFFFFF00 00000000"));
    EXPECT_THROW(font.fTarget->Layers()->LoadGlyphFromStreamQM14(hostile, 10), EReadError);
    EXPECT_EQ(hostile.Position(), 4);
}

TEST(GlyphLayerStreams, UndoRecordPutsTheLayersOfDeletedMastersBack) {
    TLayerStreamFont font;
    TGlyphLayers& layers = *font.fTarget->Layers();
    FillLayer(layers.FindByMaster(font.fBold), font.fA, 5, 1);
    // The mark selects what the undo record holds. It must be set, and the record saved, while the
    // layer is still in the list, because DeleteMaster takes away the contents to be saved.
    font.fBold->MarkForDeletion();
    TMemoryStream s;
    layers.SaveToUndoStreamMasters(s);
    const TStreamBytes bytes = BytesOf(s);
    EXPECT_EQ(TStreamBytes(bytes.begin(), bytes.begin() + 12), Hex("01000000 01000000 01000000"));
    layers.DeleteMaster(font.fBold);
    ASSERT_EQ(layers.Count(), 2);

    s.SetPosition(0);
    layers.LoadFromUndoStreamMasters(s);
    EXPECT_EQ(s.Position(), s.Size());
    ASSERT_EQ(layers.Count(), 3);
    // The layer returns to its old position between Regular and Light and is not appended.
    EXPECT_EQ(layers.Items(1)->fMaster, font.fBold);
    EXPECT_EQ(layers.Items(1)->Outline()->NumberOfComponentsElements(), 1);
    EXPECT_EQ(layers.Items(1)->Mask()->NumberOfContours(), 1);

    // A position beyond the list is the list's index error.
    TStreamBytes bad = bytes;
    // Byte 4 is the low byte of the second integer, the position in the list. Position 9 in a list
    // of three raises, and the count stays at three.
    bad[4] = 9;
    SetStreamBytes(s, bad);
    EXPECT_THROW(layers.LoadFromUndoStreamMasters(s), EArgumentOutOfRangeException);
    EXPECT_EQ(layers.Count(), 3);
}

TEST(GlyphLayerStreams, PastingOutlinesLeavesExactlyThePastedMastersLayers) {
    TLayerStreamFont font;
    TGlyphContainer* source = font.AddGlyph(u"source");
    // Clearing removes the default layer that AddGlyph made, so the stream holds Bold alone.
    source->Layers()->Clear();
    FillLayer(source->Layers()->AddMaster(font.fBold), nullptr, 20, 0);
    TMemoryStream s;
    source->Layers()->SaveToUniversalStream(s);

    TGlyphLayers& layers = *font.fTarget->Layers();
    ASSERT_EQ(layers.Count(), 3);
    s.SetPosition(0);
    // Pasting with gpOutline makes the stream decide which layers exist: Regular and Light go
    // because the source has none for them. The location matches the existing Bold master, so the
    // font still has three masters afterwards.
    layers.LoadFromUniversalStream(s, true, 1, kPasteAll, kAllMetrics);
    ASSERT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.Items(0)->fMaster, font.fBold);
    EXPECT_TRUE(layers.Items(0)->fStates.Contains(TLayerState::lsCustom));
    EXPECT_EQ(layers.Items(0)->Outline()->NumberOfPoints(), 3);
    EXPECT_EQ(layers.Items(0)->Outline()->SizeOfInstructions(), 2);
    EXPECT_EQ(layers.Items(0)->Metrics()->ValueAW(), 620);
    EXPECT_EQ(font.fFont.FontMasters()->Count(), 3);

    // Without gpOutline a glyph without the pasted master's layer gets none, and keeps the others.
    TGlyphContainer* regularOnly = font.AddGlyph(u"regular only");
    s.SetPosition(0);
    regularOnly->Layers()->LoadFromUniversalStream(s, true, 1, {gpMetrics}, kAllMetrics);
    ASSERT_EQ(regularOnly->Layers()->Count(), 1);
    EXPECT_EQ(regularOnly->Layers()->Items(0)->fMaster, font.fRegular);
    // The advance of 620 belongs to Bold and must not land on the Regular layer merely because
    // that is the one present.
    EXPECT_EQ(regularOnly->Layers()->Items(0)->Metrics()->ValueAW(), 0);
}

// A tag index means something only within the tag list of its font. Two fonts with different
// orders are used, so that keeping the number would give a wrong colour.
TEST(GlyphLayerStreams, AnIndexTagIsPastedByItsColour) {
    TLayerStreamFont sourceFont;
    TGlyphLayerMaster* sourceLayer = sourceFont.fA->Layers()->DefaultMaster();
    sourceLayer->TagObject()->SetTagIndex(2);
    const TAlphaColor colour = sourceLayer->TagObject()->TagColor();
    TMemoryStream s;
    sourceFont.fA->Layers()->SaveToUniversalStream(s);

    // The receiving font orders its tags the other way round.
    TLayerStreamFont receiving;
    TTagSettings& tags = *receiving.fFont.Tags();
    // The colour that had index 2 moves to index 0, so the pasted tag must come out as index 0.
    // The check below makes sure that the two entries differ; with equal colours the test would
    // prove nothing.
    tags.Exchange(0, 2);
    ASSERT_NE(tags.TagColor(2), colour);
    s.SetPosition(0);
    receiving.fTarget->Layers()->LoadFromUniversalStream(s, false, 1, {gpNoteTagExport}, {});
    const TTagObject& tag = *receiving.fTarget->Layers()->FindByMaster(receiving.fRegular)->TagObject();
    EXPECT_EQ(tag.TagType(), TTagType::ttIndex);
    EXPECT_EQ(tag.TagIndex(), 0);
    EXPECT_EQ(tag.TagColor(), colour);
}

TEST(GlyphLayerStreams, OffsetsOutsideTheRecordRaiseBeforeAnythingIsPasted) {
    TLayerStreamFont font;
    TMemoryStream good;
    font.fA->Layers()->SaveToUniversalStream(good);
    const TStreamBytes bytes = BytesOf(good);
    struct TCase {
        size_t at;
        uint8_t value;
        const char16_t* field;
    };
    // The layer offset inside the offset table and beyond the stream, the tag offset inside the block
    // header, the metrics offset beyond the stream, the count negative.
    const size_t block = 8 + 4 + 2 * 7 + 4 + 4 + 8 + 1; // table, location "Regular" with one value
    for (const TCase& c :
         {TCase{4, 4, u"layer offset"}, TCase{6, 0x7F, u"layer offset"}, TCase{block, 0x10, u"tag offset"},
          TCase{block + 17, 0x7F, u"metrics offset"}, TCase{3, 0x80, u"layer count"}}) {
        TStreamBytes damaged = bytes;
        damaged[c.at] = c.value;
        TMemoryStream s;
        SetStreamBytes(s, damaged);
        try {
            font.fTarget->Layers()->LoadFromUniversalStream(s, true, 1, kPasteAll, kAllMetrics);
            ADD_FAILURE() << "no exception at byte " << c.at;
        } catch (const FontException& e) {
            EXPECT_NE(e.Message().find(c.field), std::u16string::npos) << "at byte " << c.at;
        }
        // A paste that succeeded would leave one layer here. Three layers with an untouched
        // outline show that the checks come before any change, which also lets one font serve all
        // the cases.
        EXPECT_EQ(font.fTarget->Layers()->Count(), 3);
        EXPECT_EQ(font.fTarget->Layers()->Items(0)->Outline()->Elements().Count(), 0);
    }
}

TEST(GlyphLayerStreams, MetricsBeyondTheirFieldsStillWriteRecordsThatLoad) {
    // An advance no single holds (an outline far out in a damaged file gives such measures) is written
    // as the largest single, and in the universal record as the largest 32-bit value.
    TLayerStreamFont font;
    TGlyphLayerMaster* layer = font.fTarget->Layers()->FindByMaster(font.fBold);
    // The largest single is about 3.4e38. A plain conversion of 1e40 to float is undefined in C++,
    // so the writer has to limit the value first.
    layer->Metrics()->InitAW(1e40);
    TMemoryStream project;
    font.fTarget->Layers()->SaveToStreamQM14(project);
    TGlyphContainer* copy = font.AddGlyph(u"copy");
    project.SetPosition(0);
    copy->Layers()->LoadGlyphFromStreamQM14(project, TGlyphLayers::kLayerRecordVersion);
    EXPECT_EQ(copy->Layers()->Items(1)->Metrics()->ValueAW(), std::numeric_limits<float>::max());

    TMemoryStream universal;
    font.fTarget->Layers()->SaveToUniversalStream(universal);
    universal.SetPosition(0);
    copy->Layers()->LoadFromUniversalStream(universal, true, 1, kPasteAll, {mpAW});
    EXPECT_EQ(copy->Layers()->FindByMaster(font.fBold)->Metrics()->ValueAW(), 2147483647.0);
}

TEST(GlyphLayerStreams, OutlineAndMaskRecordsClearTheOwnSelection) {
    TLayerStreamFont font;
    TGlyphLayers& layers = *font.fTarget->Layers();
    for (int32_t i = 0; i < layers.Count(); ++i) {
        FillLayer(layers.Items(i), font.fA, 10 * i, 0);
    }
    TMemoryStream outlines;
    layers.OutlinesSaveToStream(outlines);
    TMemoryStream mask;
    layers.Items(2)->SaveMaskToStream(mask);

    TGlyphContainer* copy = font.AddGlyph(u"copy");
    // The copy gets the same masters in the same order as the target, so that Items(2) is Light in
    // both.
    copy->Layers()->AddMaster(font.fBold);
    copy->Layers()->AddMaster(font.fLight);
    TGlyphLayerMaster* light = copy->Layers()->Items(2);
    light->Outline()->Elements().AddPath(Make(kQuad, {{0, 0, true}}));
    // The selection refers to elements by index. Once the record replaces the elements, index 0
    // would select something the user did not pick, so loading has to empty it.
    light->OwnSelection()->AddElementSelection(0);
    outlines.SetPosition(0);
    copy->Layers()->OutlinesLoadFromStream(outlines);
    EXPECT_EQ(outlines.Position(), outlines.Size());
    EXPECT_EQ(light->OwnSelection()->ElementSelection()->Count(), 0);
    // The X of 20 comes from the shift 10 * 2 of the third layer and shows that the one-point path
    // at 0 was replaced.
    EXPECT_EQ(light->Outline()->Elements().Items(0)->AsPath()->Contour().Items(0)->Coordinate.X, 20);
    // FillLayer gave the source a mask as well, but the outline record does not carry it; the mask
    // has its own record, read next.
    EXPECT_EQ(light->Mask()->Elements().Count(), 0);
    mask.SetPosition(0);
    light->LoadMaskFromStream(mask);
    EXPECT_EQ(light->Mask()->NumberOfContours(), 1);
}

} // namespace
} // namespace QM_UNITY_ID
