// The font's undo snapshots and the copy of a whole font: the characters and variation sequences of
// deleted glyphs written in their byte form and restored, snapshots that do not fit the font refused
// before anything changes, the active layer of a copy, and the calculated classes taken over.
#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "rtl/streams.h"
#include "support/stream_test_bytes.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Hex;
using TByteVector = std::vector<uint8_t>;

// A font with a default master and the glyphs "g0" .. "g<n-1>", glyph i mapped to U+0041 + i.
std::unique_ptr<TFontContainer> MappedFont(int32_t aCount) {
    // The caller owns the font. Each glyph is added before its character, since AddCharacter
    // refers to it by index.
    auto font = std::make_unique<TFontContainer>();
    font->FontMasters()->AddDefault();
    font->BeginUpdate();
    for (int32_t i = 0; i < aCount; ++i) {
        // The name ends in a single character counted up from '0', so it is a digit only for the
        // first ten glyphs.
        font->AddGlyph()->fName = u"g" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        font->AddCharacter(0x41 + i, i);
    }
    font->EndUpdate(false);
    return font;
}

// Runs any save method on a fresh stream and returns the bytes, so the tests can compare state by
// its serialized form.
TByteVector Written(const std::function<void(TStream&)>& aSave) {
    TMemoryStream out;
    aSave(out);
    return out.ToBytes();
}

std::vector<std::u16string> Names(const TFontContainer& aFont) {
    std::vector<std::u16string> names;
    for (const TGlyphContainer* glyph : aFont) {
        names.push_back(glyph->Name());
    }
    return names;
}

TEST(FontUndoSnapshots, DeletingTwoGlyphsAndUndoingRestoresTheirCharactersAndSequences) {
    auto font = MappedFont(5);
    // Glyph 3 now has two code points, 0x44 and 0x61, and both must survive the round trip.
    font->AddCharacter(0x61, 3);
    font->UniVarSequences()->AddSequence(0x41, 0xFE00, font->Items(1));
    font->UniVarSequences()->AddSequence(0x42, 0xFE00, font->Items(2));
    font->UniVarSequences()->AddSequence(0x44, 0xFE01, font->Items(3));

    font->BeginUpdate();
    font->Items(1)->MarkForDeletion();
    font->Items(3)->MarkForDeletion();
    TMemoryStream characters;
    TMemoryStream sequences;
    // The snapshots have to be taken between marking and EndUpdate. EndUpdate removes the marked
    // glyphs along with their characters and sequences, and the saved indexes are those from
    // before the removal.
    font->SaveCharactersMarkedForDeletion(characters);
    font->SaveUVSMarkedForDeletion(sequences);
    font->EndUpdate(false);
    // The character list from its last entry to its first, the sequences in their order; counts and
    // values big-endian, the streams left at their ends.
    EXPECT_EQ(characters.ToBytes(), Hex("00000003 00000061 00000003 00000044 00000003 00000042 00000001"));
    EXPECT_EQ(characters.Position(), characters.Size());
    // A sequence is selected by the glyph it leads to, not by its base character. The one for 0x41
    // is saved because it points to glyph 1, although 0x41 itself maps to the surviving glyph 0.
    EXPECT_EQ(sequences.ToBytes(), Hex("00000002 00000041 0000fe00 00000001 00000044 0000fe01 00000003"));
    EXPECT_EQ(sequences.Position(), sequences.Size());
    ASSERT_EQ(font->Count(), 3);
    EXPECT_EQ(font->Characters()->Count(), 3);
    EXPECT_EQ(font->UniVarSequences()->Count(), 1);

    // The glyphs come back at their indexes (the glyph streams' work), then the snapshots are read.
    font->BeginUpdate();
    // Ascending order matters. The font holds g0, g2, g4; inserting at 1 and then at 3 gives g0 to
    // g4 again, while starting with 3 would put g3 behind g4.
    font->InsertGlyph(1)->fName = u"g1";
    font->InsertGlyph(3)->fName = u"g3";
    font->EndUpdate(false);
    // Saving left both streams at their ends, so they must be rewound before reading.
    characters.SetPosition(0);
    sequences.SetPosition(0);
    font->LoadChararactersUndo(characters);
    font->LoadUVSUndo(sequences);
    ASSERT_EQ(font->Characters()->Count(), 6);
    for (const auto& [codepoint, glyph] : std::vector<std::pair<int32_t, int32_t>>{
             {0x41, 0}, {0x42, 1}, {0x43, 2}, {0x44, 3}, {0x45, 4}, {0x61, 3}}) {
        EXPECT_EQ(font->GlyphIndexByCodepoint(codepoint), glyph) << codepoint;
    }
    ASSERT_EQ(font->UniVarSequences()->Count(), 3);
    TByteVector restored = Written([&](TStream& s) { font->UniVarSequences()->SaveToStream(s); });
    // Restored sequences are appended behind the one that stayed, so the order is now 0x42, 0x41,
    // 0x44 instead of the original one. The contents are the same.
    EXPECT_EQ(restored,
              Hex("00000003 00000042 0000fe00 00000002 00000041 0000fe00 00000001 00000044 0000fe01 "
                  "00000003"));
}

TEST(FontUndoSnapshots, ASequenceOfAGlyphNoLongerThereIsDropped) {
    auto font = MappedFont(2);
    // Two records: 0x41 leads to glyph 5, which a font of two glyphs does not have, and 0x42 leads
    // to glyph 1. The first is skipped without an exception and the second is still read.
    const TByteVector snapshot = Hex("00000002 00000041 0000fe00 00000005 00000042 0000fe00 00000001");
    TBytesStream in(snapshot);
    font->LoadUVSUndo(in);
    ASSERT_EQ(font->UniVarSequences()->Count(), 1);
    EXPECT_EQ(font->UniVarSequences()->Items(0)->Base, 0x42);
    EXPECT_EQ(font->UniVarSequences()->Items(0)->Glyph, font->Items(1));
}

TEST(FontUndoSnapshots, NamesOrderAndColourSnapshotsRestoreTheirPart) {
    auto font = MappedFont(3);
    font->AddDefaultPalette();
    // The arguments are the base glyph, the glyph drawn as a layer and the palette entry.
    font->AddColorLayer(0, 1, 2);
    font->AddColorLayer(0, 2, 0xFFFF);
    font->Items(2)->ColorSVGDocument.WriteBuffer("<svg/>", 6);
    const TByteVector names = Written([&](TStream& s) { font->SaveGlyphNamesToStream(s); });
    // Each name is a big-endian 16-bit length in bytes followed by big-endian UTF-16, so "g0"
    // takes 0004 and four bytes. No glyph count is stored.
    EXPECT_EQ(names, Hex("0004 00670030 0004 00670031 0004 00670032"));
    const TByteVector order = Written([&](TStream& s) { font->SaveGlyphOrderToStream(s); });
    // One little-endian 32-bit index per glyph, unlike the big-endian names.
    EXPECT_EQ(order, Hex("00000000 01000000 02000000"));
    const TByteVector colour = Written([&](TStream& s) { font->SaveGlyphColorToStream(s); });
    // Little-endian, per glyph a layer count and then glyph and palette entry pairs. Glyph 0 has 2
    // layers, (1, 2) and (2, 0xFFFF); glyphs 1 and 2 have a count of zero.
    EXPECT_EQ(colour, Hex("02000000 01000000 02000000 02000000 ffff0000 00000000 00000000"));
    const TByteVector svg = Written([&](TStream& s) { font->SaveGlyphColorSVGToStream(s); });
    // Big-endian lengths, each followed by the document's bytes: zero for glyphs 0 and 1, then 6
    // bytes for glyph 2.
    EXPECT_EQ(svg, Hex("00000000 00000000 00000006 3c7376672f3e"));

    font->BeginUpdate();
    // Names and colour are wiped first, so the comparisons below can succeed only if the loaders
    // really put them back.
    font->ClearGlyphNames();
    font->ClearColorGlyphs();
    font->Items(2)->ClearColor();
    TBytesStream namesIn(names);
    font->LoadGlyphNamesFromStream(namesIn);
    TBytesStream orderIn(order);
    font->RestoreGlyphOrderFromStream(orderIn);
    TBytesStream colourIn(colour);
    // The stream does not say how many glyphs it covers, so the caller passes the count.
    font->LoadGlyphColorFromStream(colourIn, 3);
    TBytesStream svgIn(svg);
    font->LoadGlyphColorSVGFromStream(svgIn, 3);
    font->EndUpdate(false);
    EXPECT_EQ(Names(*font), (std::vector<std::u16string>{u"g0", u"g1", u"g2"}));
    for (int32_t i = 0; i < 3; ++i) {
        // Restoring the order fills in the reorder index of each glyph. The saved order was the
        // identity, so the names checked above stay in sequence.
        EXPECT_EQ(font->Items(i)->fGlyphReorderIndex, i);
    }
    EXPECT_EQ(Written([&](TStream& s) { font->SaveGlyphColorToStream(s); }), colour);
    EXPECT_EQ(Written([&](TStream& s) { font->SaveGlyphColorSVGToStream(s); }), svg);
}

TEST(FontUndoSnapshots, SnapshotsThatDoNotFitTheFontRaiseAndChangeNothing) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::function<void(TFontContainer&, TStream&)> Load;
    };
    // Several snapshots start with usable data, so a loader that applied entries while reading
    // would be noticed: "0002 0078" would rename glyph 0 to "x" before running out of names.
    // Others declare too much: ffffff7f is the little-endian layer count 0x7fffffff, and the last
    // case announces two sequences but holds the 12 bytes of one.
    const std::vector<TCase> cases = {
        {"a name longer than the bytes left", "0004 00670030 0010 0067",
         [](TFontContainer& f, TStream& s) { f.LoadGlyphNamesFromStream(s); }},
        {"fewer names than glyphs", "0002 0078",
         [](TFontContainer& f, TStream& s) { f.LoadGlyphNamesFromStream(s); }},
        {"colour for more glyphs than the font has", "00000000 00000000 00000000 00000000",
         [](TFontContainer& f, TStream& s) { f.LoadGlyphColorFromStream(s, 4); }},
        {"a colour layer count the bytes cannot hold", "00000000 ffffff7f 01000000 00000000",
         [](TFontContainer& f, TStream& s) { f.LoadGlyphColorFromStream(s, 2); }},
        {"SVG documents for more glyphs than the font has", "00000000",
         [](TFontContainer& f, TStream& s) { f.LoadGlyphColorSVGFromStream(s, 9); }},
        {"an SVG length beyond the bytes left", "00000000 7fffffff 00",
         [](TFontContainer& f, TStream& s) { f.LoadGlyphColorSVGFromStream(s, 2); }},
        {"a glyph order shorter than the font", "00000000 01000000",
         [](TFontContainer& f, TStream& s) { f.RestoreGlyphOrderFromStream(s); }},
        {"a characters count beyond the bytes left", "7fffffff 00000041 00000000",
         [](TFontContainer& f, TStream& s) { f.LoadChararactersUndo(s); }},
        {"a sequences count beyond the bytes left", "00000002 00000041 0000fe00 00000000",
         [](TFontContainer& f, TStream& s) { f.LoadUVSUndo(s); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case gets its own font, so one failed load cannot influence the next.
        auto font = MappedFont(3);
        font->AddDefaultPalette();
        font->AddColorLayer(0, 1, 2);
        // The project stream serves as the picture of the font's state before the load and is
        // compared byte for byte afterwards.
        const TByteVector before = Written([&](TStream& s) { font->SaveToProjectStreamEx(s); });
        const TByteVector bytes = Hex(c.Bytes);
        TBytesStream in(bytes);
        font->BeginUpdate();
        // EXPECT_THROW catches the exception and lets the test go on, so the EndUpdate that
        // balances BeginUpdate still runs.
        EXPECT_THROW(c.Load(*font, in), FontException);
        font->EndUpdate(false);
        EXPECT_EQ(Written([&](TStream& s) { font->SaveToProjectStreamEx(s); }), before);
        // Covers the short glyph order in particular: its first value is 0, so a loader that
        // stored values before checking the length would leave 0 here instead of -1.
        EXPECT_EQ(font->Items(0)->fGlyphReorderIndex, -1);
    }
}

TEST(FontUndoSnapshots, PalettesAreReadInTheFormOfTheirVersionAndTheSelectionReset) {
    auto font = MappedFont(1);
    font->AddDefaultPalette();
    // Moves the selection away from its default, so a loader that took over this choice would be
    // told apart from one that resets it.
    font->SetColorPaletteEntryIndex(0);
    const TByteVector palettes = Written([&](TStream& s) { font->SavePalettesToStream(s); });
    auto other = MappedFont(1);
    TBytesStream in(palettes);
    // The second argument names the version whose layout the bytes have; 2 fits what
    // SavePalettesToStream writes, as the identical bytes below show. This font had no palette
    // added before, so what it saves comes from the stream.
    other->LoadPalettesFromStream(in, 2);
    EXPECT_EQ(Written([&](TStream& s) { other->SavePalettesToStream(s); }), palettes);
    // The selection is the palette's entry nearest to opaque blue again.
    font->ResetPaletteSelection();
    EXPECT_EQ(other->ColorPaletteEntryIndex(), font->ColorPaletteEntryIndex());
    // Index 0 was the selection at saving time, so a result other than 0 shows that the reset took
    // place.
    EXPECT_NE(other->ColorPaletteEntryIndex(), 0);
}

// A font with a "wght" axis, its default master "Regular" and a master "Bold" at 1.
std::unique_ptr<TFontContainer> TwoMasterFont() {
    // The axis is set up completely before Bold gets its tuple, which needs one coordinate per
    // axis. Tuples are normalized: 0 is the default 400 and 1 is the maximum 700. As minimum and
    // default are equal, there is no negative side.
    auto font = MappedFont(2);
    TVariationAxis* axis = font->VariationAxes()->AddVariationAxis();
    axis->InitByTag(Tag("wght"));
    axis->minValue = 400;
    axis->defaultValue = 400;
    axis->maxValue = 700;
    font->VariationAxes()->RebuildIds();
    font->FontMasters()->DefaultMaster()->SetName(u"Regular");
    font->FontMasters()->AddMaster(TVarTuple{1.0})->SetName(u"Bold");
    return font;
}

TEST(FontCopy, TheActiveLayerIsTheMasterOfTheSameNameOrALocationAtTheSameTuple) {
    auto font = TwoMasterFont();
    TFontMaster* bold = nullptr;
    ASSERT_TRUE(font->FontMasters()->FindByName(u"Bold", bold));
    font->LayerInstance()->SetLayer(bold);
    TFontContainer copy;
    // The active layer cannot be taken over as a pointer, because it would refer to a master of
    // the source font. The copy looks up its own master by name, which is why the two Bold
    // pointers must differ.
    copy.AssignQM14(*font);
    TFontMaster* copiedBold = nullptr;
    ASSERT_TRUE(copy.FontMasters()->FindByName(u"Bold", copiedBold));
    EXPECT_NE(copiedBold, bold);
    EXPECT_EQ(copy.LayerInstance()->Layer(), copiedBold);

    // Halfway between the masters there is no master to match by name, so the copy has to build an
    // interpolated layer at the same tuple. It owns that layer, whereas a master belongs to the
    // font's master list.
    font->LayerInstance()->SetInstance(TVarTuple{0.5});
    // Copies into a font that is already filled and whose active layer was Bold, so the earlier
    // choice must be replaced.
    copy.AssignQM14(*font);
    const TBaseLayer* active = copy.LayerInstance()->Layer();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->LayerType(), TLayerType::ltInterpolated);
    EXPECT_TRUE(copy.LayerInstance()->OwnsLayer());
    ASSERT_EQ(active->Tuple()->Count(), 1);
    EXPECT_EQ(active->Tuple()->Items(0), 0.5);
    // The assignment must close every update it opens, or the copy would stay in its updating
    // state.
    EXPECT_FALSE(copy.IsUpdating());
}

TEST(FontCopy, GlyphsCopyTheirLayersAndColourByIndexAndTheFontItsCharacters) {
    auto font = TwoMasterFont();
    // Gives glyph 1 a layer for Bold next to its default one, hence the two layers expected in the
    // copy.
    font->Items(1)->Layers()->AddMaster(font->FontMasters()->Items(1));
    font->AddDefaultPalette();
    font->AddColorLayer(0, 1, 3);
    font->Items(0)->SetOTTypeCalc(TGlyphOpenTypeType::gotMark);
    TFontContainer copy;
    copy.AssignQM14(*font);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(1)->Layers()->Count(), 2);
    ASSERT_EQ(copy.Items(0)->ColorGlyphs()->Count(), 1);
    // A colour layer refers to another glyph. The copy has to resolve it by index to its own glyph
    // 1, not keep the pointer to the source's.
    EXPECT_EQ(copy.Items(0)->ColorGlyphs()->Items(0)->Glyph(), copy.Items(1));
    EXPECT_EQ(copy.Items(0)->ColorGlyphs()->Items(0)->PaletteEntryIndex(), 3);
    EXPECT_EQ(copy.Items(0)->OTTypeCalc(), TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(copy.GlyphIndexByCodepoint(0x42), 1);
    EXPECT_EQ(Written([&](TStream& s) { copy.SaveToProjectStreamEx(s); }),
              Written([&](TStream& s) { font->SaveToProjectStreamEx(s); }));

    // Both sides now differ: the copy has gotBase on glyph 0 and the source has gotLigature on
    // glyph 1. AssignOtherFields goes glyph by glyph and the source wins, so glyph 0 returns to
    // gotMark.
    copy.Items(0)->SetOTTypeCalc(TGlyphOpenTypeType::gotBase);
    font->Items(1)->SetOTTypeCalc(TGlyphOpenTypeType::gotLigature);
    copy.AssignOtherFields(*font);
    EXPECT_EQ(copy.Items(0)->OTTypeCalc(), TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(copy.Items(1)->OTTypeCalc(), TGlyphOpenTypeType::gotLigature);
}

TEST(FontCopy, ALayerWithoutMaskOrTagYetWritesWhatAnEmptyMaskAndNoTagWrite) {
    auto font = MappedFont(1);
    TGlyphLayers& layers = *font->Items(0)->Layers();
    const TByteVector before = Written([&](TStream& s) { layers.SaveToStreamQM14(s); });
    TGlyphLayerMaster* layer = layers.DefaultMaster();
    ASSERT_NE(layer, nullptr);
    // Called only for the side effect: mask and tag object are created on first access. Merely
    // looking at them must not alter the saved bytes, or reading a glyph would make it appear
    // changed.
    layer->Mask();
    layer->TagObject();
    EXPECT_EQ(Written([&](TStream& s) { layers.SaveToStreamQM14(s); }), before);

    // A mask with something in it, and a tag, still travel.
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    contour->AddNewPointDouble(10, 0, true);
    contour->AddNewPointDouble(10, 700, true);
    contour->AddNewPointDouble(400, 700, false);
    contour->SetClosed(true);
    // Ownership of the contour passes to the mask, so the local pointer must not be used after
    // this.
    layer->Mask()->Elements().AddPath(std::move(contour));
    layer->TagObject()->SetTagIndex(2);
    const TByteVector filled = Written([&](TStream& s) { layers.SaveToStreamQM14(s); });
    // Guards against the earlier equality holding merely because masks and tags are never written.
    EXPECT_NE(filled, before);
    auto other = MappedFont(1);
    TBytesStream in(filled);
    // Loads into a different font with the version constant that matches the layout just saved.
    // Saving again must give the same bytes, so mask and tag are read back as well as written.
    other->Items(0)->Layers()->LoadGlyphFromStreamQM14(in, TGlyphLayers::kLayerRecordVersion);
    EXPECT_EQ(Written([&](TStream& s) { other->Items(0)->Layers()->SaveToStreamQM14(s); }), filled);
}

TEST(FontCopy, NameValuesAreCopiedByNameIDAndAnIDWithoutListLeavesTheTarget) {
    auto font = MappedFont(1);
    // The default instance has to exist before its style name is set below.
    font->ForceDefaultInstance();
    TSingleNameList& designer = font->GlobalMetrics()->NameDesigner();
    designer.SetDefaultName(u"Ada");
    designer.ForceName(1031, u"Ada Gestalterin");
    font->GetDefaultVarInstance()->fStyleName.SetDefaultName(u"Bold");

    // Id 9 reads the designer list and id 17 the default instance's style name. Where a list
    // exists it replaces the target entirely, so the entry for 1036 is gone instead of being
    // merged.
    const struct {
        int32_t id;
        std::vector<std::pair<int32_t, std::u16string>> expected;
    } cases[] = {{9, {{kDefaultNameLanguage, u"Ada"}, {1031, u"Ada Gestalterin"}}},
                 {17, {{kDefaultNameLanguage, u"Bold"}}},
                 // No list for these: the target keeps what it had.
                 {15, {{1036, u"kept"}}},
                 {26, {{1036, u"kept"}}},
                 {-1, {{1036, u"kept"}}}};
    for (const auto& c : cases) {
        TSingleNameList target;
        // A marker entry that neither source list contains: if it is still there, the target was
        // left alone.
        target.ForceName(1036, u"kept");
        font->AssignNameValuesByID(target, c.id);
        std::vector<std::pair<int32_t, std::u16string>> got;
        for (const TSingleName* name : target) {
            got.emplace_back(name->Language, name->Value);
        }
        EXPECT_EQ(got, c.expected) << c.id;
    }
    // The font's own list handed in stays as it is.
    font->AssignNameValuesByID(designer, 9);
    EXPECT_EQ(designer.Count(), 2);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
