// The universal instance record of a glyph (the drawing the clipboard carries per copied glyph): its two
// offsets and parts, the round trip into another font's glyph, and damaged offsets refused before
// anything changes.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;

// Copies four bytes in the host's byte order. memcpy is needed because aAt may be unaligned, as at
// offsets 1 and 5 below. There is no bounds check, so aAt + 4 must not exceed the size of aBytes.
int32_t Int32At(const std::vector<uint8_t>& aBytes, size_t aAt) {
    int32_t value = 0;
    std::memcpy(&value, aBytes.data() + aAt, 4);
    return value;
}

std::vector<uint8_t> LayerBytes(TGlyphLayerNew& aLayer) {
    TMemoryStream stream;
    aLayer.SaveToUniversalStream(stream);
    return stream.ToBytes();
}

// Glyph points at a glyph obtained from Font, so it must not be used after Font is gone, and a
// copied TFont would still point into the font it was copied from.
struct TFont {
    TFont() {
        Font.Init(false, 0);
        Glyph = Font.AddGlyph();
    }
    TGlyphLayerMaster* Layer() {
        return Glyph->Layers()->ForceMaster(Font.FontMasters()->DefaultMaster(), false);
    }
    TFontContainer Font;
    TGlyphContainer* Glyph = nullptr;
};

TEST(GlyphInstanceRecord, CarriesTheLayerAndTheAnchorsAtTheirOffsetsAndReadsBack) {
    TFont source;
    source.Layer()->Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {300, 0, true}, {150, 400, false}}));
    TMemoryStream out;
    WriteLittleEndian<uint8_t>(out, 0xAA); // the record need not start at the stream's start
    const std::vector<uint8_t> layer = LayerBytes(*source.Layer());
    source.Glyph->SaveInstanceToUniversalStream(out, source.Font.FontMasters()->DefaultMaster());
    EXPECT_EQ(out.Position(), out.Size());
    const std::vector<uint8_t> bytes = out.ToBytes();
    // 9 is the lead byte plus two 4-byte offsets, and the last 4 hold the anchor part's count. The
    // assertion is fatal because the reads below do not check bounds.
    ASSERT_GE(bytes.size(), 9 + layer.size() + 4);
    // Offsets count from the start of the record, not of the stream: 8 means right behind the two
    // offsets, which is index 9 here.
    EXPECT_EQ(Int32At(bytes, 1), 8);
    EXPECT_EQ(Int32At(bytes, 5), static_cast<int32_t>(8 + layer.size()));
    EXPECT_EQ(
        std::vector<uint8_t>(bytes.begin() + 9, bytes.begin() + 9 + static_cast<ptrdiff_t>(layer.size())),
        layer);
    EXPECT_EQ(Int32At(bytes, 9 + layer.size()), 0) << "no anchor sets";

    TFont target;
    // Skips the lead byte, since loading takes the current position as the start of the record.
    out.SetPosition(1);
    target.Glyph->LoadInstanceFromUniversalStream(
        out, target.Font.FontMasters()->DefaultMaster(), false, 1.0,
        {TGlyphPropertyFlag::gpOutline, TGlyphPropertyFlag::gpAnchors}, {});
    EXPECT_EQ(out.Position(), out.Size());
    EXPECT_EQ(target.Layer()->Outline()->Elements().Count(), 1);
    // Saving the loaded layer again compares everything its stream form holds, where the element
    // count alone would miss a changed point.
    EXPECT_EQ(LayerBytes(*target.Layer()), layer);
}

TEST(GlyphInstanceRecord, OffsetsOutsideTheRecordRaiseBeforeAnythingChanges) {
    TFont source;
    source.Layer()->Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {300, 0, true}, {150, 400, true}}));
    TMemoryStream out;
    source.Glyph->SaveInstanceToUniversalStream(out, nullptr);
    const std::vector<uint8_t> good = out.ToBytes();
    // The first number is where the damage goes: 0 for the layer's offset, 4 for the anchors'. The
    // values 4 and 7 point into the 8 bytes of the offsets themselves, 1 << 30 lies far behind the
    // end and -1 before the start.
    for (const auto& [at, value] :
         std::vector<std::pair<size_t, int32_t>>{{0, 4}, {0, 1 << 30}, {4, 7}, {4, -1}}) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + at, &value, 4);
        TFont target;
        // Starting from zero layers makes a layer created ahead of the offset check visible in the
        // count below.
        target.Glyph->Layers()->Clear();
        TBytesStream in(bad);
        EXPECT_THROW(
            target.Glyph->LoadInstanceFromUniversalStream(in, target.Font.FontMasters()->DefaultMaster(),
                                                          false, 1.0, {TGlyphPropertyFlag::gpOutline}, {}),
            FontException)
            << at << " " << value;
        EXPECT_EQ(target.Glyph->Layers()->Count(), 0) << "no layer made";
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
