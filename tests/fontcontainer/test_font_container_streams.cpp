// The font's project stream (the FONT block): the 80-byte header of versions 20 and 18, the glyph block
// with its records padded to 4 at absolute positions, the characters and variation-sequence blocks, what
// loading settles afterwards, the readers of the older generation, the damaged streams that must end in
// FontException, and DejaVu Sans saved and loaded against fontTools' names, cmap and instructions.
#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/outline_contours.h"
#include "layout/model/feature_set.h"
#include "outline/composite_member.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/datetime.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/glyf_font_fixture.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include "support/stream_test_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using TByteVector = std::vector<uint8_t>;
using testing::BytesOf;
using testing::Hex;

// Reads little-endian: EF CD AB 00 gives 0x00ABCDEF. The top byte is widened to unsigned before
// the shift by 24, since it could reach the sign bit of an int. The index is not checked, so
// callers must make sure that aAt + 3 lies inside the vector.
int32_t Int32At(const TByteVector& aBytes, size_t aAt) {
    return static_cast<int32_t>(aBytes[aAt] | (aBytes[aAt + 1] << 8) | (aBytes[aAt + 2] << 16) |
                                (uint32_t(aBytes[aAt + 3]) << 24));
}

// Overwrites four bytes in place, lowest first, and never grows the vector. The value is made
// unsigned before shifting so that negative values give their two's complement bytes.
void PutInt32At(TByteVector& aBytes, size_t aAt, int32_t aValue) {
    for (int i = 0; i < 4; ++i) {
        aBytes[aAt + i] = static_cast<uint8_t>(static_cast<uint32_t>(aValue) >> (8 * i));
    }
}

// The font is written from position 0 of an empty stream, so the offsets in its header can be used
// directly as indexes into the returned vector.
TByteVector Saved(TFontContainer& aFont) {
    TMemoryStream out;
    aFont.SaveToProjectStreamEx(out);
    return out.ToBytes();
}

std::unique_ptr<TFontContainer> Loaded(const TByteVector& aBytes) {
    auto font = std::make_unique<TFontContainer>();
    TBytesStream in(aBytes);
    font->LoadFromProjectStreamEx(in);
    // Loading must consume the stream to its last byte. This also holds for tests that append a
    // block at the end and point a header slot at it. The check does not stop the test, so the
    // caller still gets its font.
    EXPECT_EQ(in.Position(), in.Size());
    return font;
}

// A font with a default master and glyphs of these names, each with a square contour and advance 500.
std::unique_ptr<TFontContainer> SmallFont(const std::vector<std::u16string>& aNames) {
    auto font = std::make_unique<TFontContainer>();
    font->FontMasters()->AddDefault();
    for (const std::u16string& name : aNames) {
        TGlyphContainer* glyph = font->AddGlyph();
        glyph->fName = name;
        // A fixed date keeps the saved bytes independent of the day the test runs, since the glyph
        // record stores it.
        glyph->fLastChange = EncodeDate(2020, 5, 17);
        auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
        contour->AddNewPointDouble(10, 0, true);
        contour->AddNewPointDouble(10, 700, true);
        // The last point passes false where the other two pass true, so both values of that flag
        // go through saving and loading.
        contour->AddNewPointDouble(400, 700, false);
        contour->SetClosed(true);
        // The outline takes ownership of the contour, so it must be complete by now: the local
        // pointer is empty afterwards.
        glyph->MainOutline()->Elements().AddPath(std::move(contour));
        glyph->DefaultMetrics()->InitAW(500);
    }
    return font;
}

// The bytes each block's own writer gives, in header order, for the header's check.
std::vector<TByteVector> BlockBytes(TFontContainer& aFont) {
    // The order must match kBlockSlots entry by entry, because the header test pairs writers and
    // slots by index. A new block needs an entry in both lists at the same place.
    std::vector<std::function<void(TStream&)>> writers = {
        [&](TStream& s) { aFont.VariationAxes()->SaveToProjectStream(s); },
        [&](TStream& s) { aFont.FontMasters()->SaveToProjectStream(s); },
        [&](TStream& s) { aFont.VarInstances()->SaveToProjectStream(s); },
        [&](TStream& s) { aFont.StyleAttributes()->SaveToProjectStream(s); },
        [&](TStream& s) { aFont.GlobalMetrics()->SaveToStream(s); },
        [&](TStream& s) { aFont.Palettes()->SaveToStream(s); },
        [&](TStream& s) { aFont.Tags()->SaveToStream(s); },
        [&](TStream& s) { aFont.SaveGlyphOutlinesToProjectStream(s); },
        [&](TStream& s) { aFont.SaveCharactersToStream(s); },
        [&](TStream& s) { aFont.FeatureSet()->SaveToProjectStreamEx(s); },
        [&](TStream& s) { aFont.UniVarSequences()->SaveToStream(s); },
        [&](TStream& s) { aFont.GaspRanges()->SaveToStream(s); },
        [&](TStream& s) { aFont.UnknownTables()->SaveToStream(s); },
        [&](TStream& s) { aFont.HintingTables()->SaveToStream(s); },
    };
    std::vector<TByteVector> blocks;
    for (const auto& write : writers) {
        // A fresh stream for each writer means that each block starts at position 0. That is
        // harmless for blocks whose bytes don't depend on their place; the glyph block's padding
        // does, so the header test doesn't use the copy made here for its comparison.
        TMemoryStream s;
        // The glyph block pads to absolute positions: give it the position it has in the font stream.
        write(s);
        blocks.push_back(s.ToBytes());
    }
    return blocks;
}

// The header slots (byte offsets) of the blocks BlockBytes gives, in the same order.
constexpr size_t kBlockSlots[] = {12, 16, 20, 24, 28, 36, 40, 44, 48, 52, 56, 60, 64, 68};

TEST(FontProjectStream, HeaderOfVersion20PointsAtEachBlockInOrder) {
    auto font = SmallFont({u".notdef", u"A"});
    font->SetFontId(0x01020304);
    font->fIsSymbol = true;
    font->SetIncludesVertical(false);
    const TByteVector bytes = Saved(*font);
    ASSERT_GE(bytes.size(), 80u);
    // The first four bytes are the version, 0x14 = 20, then the font id with its lowest byte
    // first. The next byte is the symbol flag, set here, and the one after it the flag for
    // vertical metrics, cleared here.
    EXPECT_EQ(TByteVector(bytes.begin(), bytes.begin() + 12), Hex("14000000 04030201 01 00 00 00"));
    // Font names, note and variable fonts are 0; the blocks follow the header without gaps, each the
    // bytes its writer gives. The glyph block's padding depends on its position, which is a multiple of
    // 4 here only by chance, so its bytes are compared through a save at the same position.
    EXPECT_EQ(Int32At(bytes, 32), 0);
    EXPECT_EQ(Int32At(bytes, 72), 0);
    EXPECT_EQ(Int32At(bytes, 76), 0);
    const std::vector<TByteVector> blocks = BlockBytes(*font);
    // The header is 12 fixed bytes plus 17 slots of 4 bytes, at 12 to 76, which makes 80. The
    // first block starts right there.
    size_t expected = 80;
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(kBlockSlots[i]);
        // A wrong offset ends the test at once, because the byte ranges below are cut from the
        // stream at the expected position.
        ASSERT_EQ(Int32At(bytes, kBlockSlots[i]), static_cast<int32_t>(expected));
        if (kBlockSlots[i] == 44) {
            TMemoryStream atPosition;
            // The real stream's bytes before the block are copied first, so the writer starts at
            // the same absolute position and pads the same way.
            atPosition.WriteBuffer(bytes.data(), static_cast<int64_t>(expected));
            font->SaveGlyphOutlinesToProjectStream(atPosition);
            const TByteVector glyphs = atPosition.ToBytes();
            EXPECT_EQ(TByteVector(bytes.begin() + expected, bytes.begin() + glyphs.size()),
                      TByteVector(glyphs.begin() + expected, glyphs.end()));
            // The copy includes the bytes before the block, so its size is already the absolute
            // end of the block. Adding it to the running offset, as is done for the other blocks,
            // would count the start twice.
            expected = glyphs.size();
            continue;
        }
        EXPECT_EQ(TByteVector(bytes.begin() + expected, bytes.begin() + expected + blocks[i].size()),
                  blocks[i]);
        expected += blocks[i].size();
    }
    EXPECT_EQ(bytes.size(), expected);

    auto loaded = Loaded(bytes);
    EXPECT_EQ(loaded->FontId(), 0x01020304u);
    EXPECT_TRUE(loaded->IsSymbol());
    EXPECT_FALSE(loaded->IncludesVertical());
    ASSERT_EQ(loaded->Count(), 2);
    EXPECT_EQ(loaded->Items(1)->Name(), u"A");
    // Saving the loaded font again must give identical bytes, which shows that nothing written was
    // lost or altered on the way in.
    EXPECT_EQ(Saved(*loaded), bytes);
}

// The header of a fresh font, written and read as version 20 and as version 18 (76 bytes, no
// variable-font slot). The blocks are those of a font without axes, masters, glyphs or characters.
TEST(FontProjectStream, HeaderFixturesOfVersions20And18) {
    TFontContainer font;
    font.SetFontId(0x00ABCDEF);
    const TByteVector bytes = Saved(font);
    const TByteVector header20 = Hex(R"(14000000 EFCDAB00 00 00 00 00
        50000000 58000000 60000000 68000000 74000000 00000000 19010000 1B010000 A1010000 AD010000
        B1010000 FD040000 01050000 09050000 11050000 00000000 00000000)");
    // The offsets show how small empty blocks are. The glyph block runs from 0x1A1 to 0x1AD, 12
    // bytes for its version and two counts, and the character block takes the next 4 bytes for its
    // count alone.
    ASSERT_EQ(bytes.size(), 0x519u);
    EXPECT_EQ(TByteVector(bytes.begin(), bytes.begin() + 80), header20);

    // Each offset in use is 4 lower than in version 20, as in 0x4C for 0x50, because the header is
    // one slot shorter. Zero still means that there is no block. The flag byte at 9 is 1 here, so
    // that reading it shows up as IncludesVertical.
    TByteVector stream18 = Hex(R"(12000000 EFCDAB00 00 01 00 00
        4C000000 54000000 5C000000 64000000 70000000 00000000 15010000 17010000 9D010000 A9010000
        AD010000 F9040000 FD040000 05050000 0D050000 00000000)");
    ASSERT_EQ(stream18.size(), 76u);
    // The blocks are taken over unchanged. Only their distance from the start of the stream
    // differs, and the slots above already allow for that.
    stream18.insert(stream18.end(), bytes.begin() + 80, bytes.end());
    auto loaded = Loaded(stream18);
    EXPECT_EQ(loaded->FontId(), 0x00ABCDEFu);
    EXPECT_TRUE(loaded->IncludesVertical());
    EXPECT_EQ(loaded->Count(), 0);
    EXPECT_EQ(loaded->Tags()->Count(), font.Tags()->Count());
    EXPECT_EQ(loaded->VariableFonts()->Count(), 0);
    TByteVector again = Saved(*loaded);
    // Saving writes version 20 even for a font read from version 18. The one expected difference
    // is the vertical flag, which was set in the older header, so it is cleared before the
    // comparison.
    again[9] = 0;
    EXPECT_EQ(again, bytes);
}

// The same stream as version 18: no variable-font slot, so every block lies 4 bytes earlier.
TByteVector AsVersion18(const TByteVector& aVersion20) {
    // Cuts out bytes 76 to 79, the variable-font slot. The input should have 0 there, as no slot
    // would be left to point at such a block.
    TByteVector bytes(aVersion20.begin(), aVersion20.begin() + 76);
    // Moving the blocks by 4 leaves their positions unchanged modulo 4, so the padding inside the
    // glyph block still fits. The end offsets in that block count from its own start and need no
    // change.
    bytes.insert(bytes.end(), aVersion20.begin() + 80, aVersion20.end());
    PutInt32At(bytes, 0, 18);
    for (size_t slot = 12; slot < 76; slot += 4) {
        // A slot of 0 means that the block is absent. Lowering it as well would turn it into an
        // offset of -4.
        if (Int32At(bytes, slot) > 0) {
            PutInt32At(bytes, slot, Int32At(bytes, slot) - 4);
        }
    }
    return bytes;
}

TEST(FontProjectStream, Version18IsReadWithoutTheLastHeaderSlot) {
    auto font = SmallFont({u".notdef", u"A", u"B"});
    font->SetIncludesVertical(true);
    const TByteVector bytes20 = Saved(*font);
    auto loaded = Loaded(AsVersion18(bytes20));
    EXPECT_TRUE(loaded->IncludesVertical());
    ASSERT_EQ(loaded->Count(), 3);
    EXPECT_EQ(loaded->Items(2)->Name(), u"B");
    EXPECT_EQ(loaded->VariableFonts()->Count(), 0);
    // The glyph block moved by 4 bytes, so its padding differs: compare through the glyphs.
    EXPECT_EQ(loaded->Items(1)->MainOutline()->Elements().Count(), 1);
}

TEST(FontProjectStream, VariableFontsAreWrittenOnlyWhenThereAreAny) {
    auto font = SmallFont({u".notdef"});
    const TByteVector without = Saved(*font);
    EXPECT_EQ(Int32At(without, 76), 0);
    TMemoryStream hinting;
    font->HintingTables()->SaveToStream(hinting);
    // With no variable fonts the hinting block is the last one, so its offset plus its size must
    // be the length of the whole stream: not even an empty count is added.
    EXPECT_EQ(static_cast<int64_t>(without.size()), Int32At(without, 68) + hinting.Size());

    font->VariableFonts()->Add(std::make_unique<TVFVariableFont>());
    TVFVariableFont* variable = font->VariableFonts()->Items(0);
    variable->fName = u"Sub";
    variable->AddSubset();
    const TByteVector with = Saved(*font);
    ASSERT_GT(Int32At(with, 76), 0);
    TMemoryStream block;
    font->VariableFonts()->SaveToStream(block);
    // The variable fonts come after all other blocks, so their bytes run from the offset in slot
    // 76 to the end.
    EXPECT_EQ(TByteVector(with.begin() + Int32At(with, 76), with.end()), block.ToBytes());
    auto loaded = Loaded(with);
    ASSERT_EQ(loaded->VariableFonts()->Count(), 1);
    EXPECT_EQ(loaded->VariableFonts()->Items(0)->fName, u"Sub");
}

// Two glyphs "a" and "bb" of a font without masters: records of 75 and 77 bytes.
const char kRecordA[] = R"(4B000000 3F000000 43000000 00F492B400000000 0002 0061 0000 0000 00000000
    0500 0200 0100 00 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000)";
// The record starts with its own length, 0x4D = 77 without padding, then the offsets of its layers
// and colour layers, counted from the start of the record. These three numbers are 2 higher than
// in kRecordA because the name is one UTF-16 unit longer. The name itself is preceded by its
// length in bytes, 4 for "bb".
const char kRecordBB[] = R"(4D000000 41000000 45000000 00F492B400000000 0004 0062 0062 0000 0000 00000000
    0500 0200 0100 00 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000)";

TEST(FontGlyphBlock, RecordsArePaddedToFourAtAbsolutePositions) {
    const struct {
        size_t Prefix;
        std::string Head;
        std::string PadA;
        std::string PadBB;
    } cases[] = {
        {0, "0A000000 02000000 02000000 60000000 B0000000", "00", "000000"},
        {1, "0A000000 02000000 02000000 5F000000 AF000000", "", "000000"},
    };
    // With no prefix, the 20-byte head and the 75 bytes of "a" end at 95, so one byte of padding
    // leads to 96 = 0x60. With a prefix of 1 the same record ends at absolute position 96 and
    // needs none, and its end offset is 0x5F because offsets count from the start of the block.
    // The 77 bytes of "bb" then end at 173 in both cases and need three bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Prefix);
        TFontContainer font;
        for (const char16_t* name : {u"a", u"bb"}) {
            TGlyphContainer* glyph = font.AddGlyph();
            glyph->fName = name;
            glyph->fLastChange = EncodeDate(2000, 1, 1);
        }
        TMemoryStream out;
        for (size_t i = 0; i < c.Prefix; ++i) {
            // The filler differs from the zero padding, so a writer that touched the bytes in
            // front of its block would be noticed.
            WriteUInt8(out, 0xEE);
        }
        font.SaveGlyphOutlinesToProjectStream(out);
        TByteVector expected(c.Prefix, 0xEE);
        for (const std::string& part :
             {c.Head, std::string(kRecordA), c.PadA, std::string(kRecordBB), c.PadBB}) {
            const TByteVector bytes = Hex(part);
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(out.ToBytes(), expected);
        EXPECT_EQ(out.Size() % 4, 0);

        TFontContainer loaded;
        // The reader has to start at the first byte of the block, after the prefix, because it
        // resolves the end offsets from there.
        out.SetPosition(static_cast<int64_t>(c.Prefix));
        loaded.LoadGlyphOutlinesFromStreamQM14(out);
        EXPECT_EQ(out.Position(), out.Size());
        ASSERT_EQ(loaded.Count(), 2);
        EXPECT_EQ(loaded.Items(0)->Name(), u"a");
        EXPECT_EQ(loaded.Items(1)->Name(), u"bb");
    }
}

// A version 7 record without layers: its colour layers name their glyphs.
void WriteVersion7Record(TStream& aStream, const std::u16string& aName,
                         const std::vector<std::pair<std::u16string, uint32_t>>& aColorLayers) {
    const int64_t start = aStream.Position();
    // Room for the record's length and its two offsets, which are known only once the rest is
    // written and are then filled in at the end.
    for (int i = 0; i < 3; ++i) {
        StreamWriteInteger(aStream, 0);
    }
    StreamWriteInt64(aStream, 0);
    StreamWriteUnicodeStringBigEndian(aStream, aName);
    StreamWriteUnicodeStringBigEndian(aStream, u"");
    const TByteVector fixed = Hex("0000 00000000 0500 0200 0100 00");
    aStream.WriteBuffer(fixed.data(), static_cast<int64_t>(fixed.size()));
    for (int i = 0; i < 6; ++i) {
        StreamWriteUnicodeString(aStream, u"");
    }
    // Both offsets are relative to the start of the record, not to the stream, so a record can
    // stand anywhere in the block.
    const int64_t layers = aStream.Position() - start;
    StreamWriteInteger(aStream, 0);
    const int64_t color = aStream.Position() - start;
    // The count takes 16 bits and each colour layer follows as a glyph name and a palette entry.
    // The glyph is named, not indexed, so the reader must look it up.
    WriteUInt16BE(aStream, static_cast<uint16_t>(aColorLayers.size()));
    for (const auto& [name, entry] : aColorLayers) {
        StreamWriteUnicodeStringBigEndian(aStream, name);
        StreamWriteULongBigEndian(aStream, entry);
    }
    StreamWriteULongBigEndian(aStream, 0);
    // The end is noted before going back to fill in the header. Returning to it afterwards lets
    // the next record follow this one instead of overwriting its body.
    const int64_t end = aStream.Position();
    aStream.SetPosition(start);
    StreamWriteInteger(aStream, static_cast<int32_t>(end - start));
    StreamWriteInteger(aStream, static_cast<int32_t>(layers));
    StreamWriteInteger(aStream, static_cast<int32_t>(color));
    aStream.SetPosition(end);
}

TEST(FontGlyphBlock, Version7ColourLayersMayNameLaterGlyphs) {
    TMemoryStream block;
    // Block version 7, then the number of glyphs and the number of end offsets, which have to
    // agree. The three offsets are reserved as zeros and filled in once the records have been
    // written.
    StreamWriteInteger(block, 7);
    StreamWriteInteger(block, 3);
    StreamWriteInteger(block, 3);
    for (int i = 0; i < 3; ++i) {
        StreamWriteInteger(block, 0);
    }
    int32_t ends[3];
    WriteVersion7Record(block, u"heart", {{u"heart.layer", 0xFFFF}, {u"missing", 1}, {u".notdef", 2}});
    ends[0] = static_cast<int32_t>(block.Position());
    WriteVersion7Record(block, u".notdef", {});
    ends[1] = static_cast<int32_t>(block.Position());
    WriteVersion7Record(block, u"heart.layer", {});
    ends[2] = static_cast<int32_t>(block.Position());
    // 12 is the size of the three integers in front, so this is the place of the first end offset.
    // The block starts at position 0 of the stream, so stream positions can be stored as they are.
    block.SetPosition(12);
    for (int32_t end : ends) {
        StreamWriteInteger(block, end);
    }
    block.SetPosition(0);
    TFontContainer font;
    font.AddDefaultPalette();
    font.LoadGlyphOutlinesFromStreamQM14(block);
    ASSERT_EQ(font.Count(), 3);
    const TColorGlyphs& layers = *font.Items(0)->ColorGlyphs();
    // The glyph "heart" lists three layers. "heart.layer" is the third record and not yet read
    // when "heart" is, so names can be resolved only after all glyphs exist. "missing" matches no
    // glyph and its layer is dropped, which leaves two in their original order.
    ASSERT_EQ(layers.Count(), 2);
    EXPECT_EQ(layers.Items(0)->Glyph(), font.Items(2));
    // The stored entry 0xFFFF comes back as the foreground colour, while an ordinary entry such as
    // 2 keeps its number.
    EXPECT_EQ(layers.Items(0)->PaletteEntryIndex(), kForegroundPaletteEntry);
    EXPECT_EQ(layers.Items(1)->Glyph(), font.Items(1));
    EXPECT_EQ(layers.Items(1)->PaletteEntryIndex(), 2);
}

TEST(FontGlyphBlock, ReportsProgressBeforeEachGlyph) {
    auto font = SmallFont({u"a", u"b", u"c"});
    std::vector<std::pair<std::u16string, int32_t>> reports;
    font->fOnProgress = [&](TObjectEx*, const std::u16string& aActivity, int32_t aPercentage, bool) {
        reports.emplace_back(aActivity, aPercentage);
    };
    TMemoryStream out;
    font->SaveGlyphOutlinesToProjectStream(out);
    // The percentage is the share of glyphs already done, rounded: 0/3, 1/3 = 33 and 2/3 = 67. As
    // the report comes before the glyph, 100 is not reached here.
    const std::vector<std::pair<std::u16string, int32_t>> expected = {{u"Processing glyph outlines", 0},
                                                                      {u"Processing glyph outlines", 33},
                                                                      {u"Processing glyph outlines", 67}};
    EXPECT_EQ(reports, expected);
}

TEST(FontCharacters, BlockIsBigEndianAndBadEntriesAreSkipped) {
    TFontContainer font;
    font.AddGlyph();
    font.AddGlyph();
    font.BeginUpdate();
    font.AddCharacter(0x20, 1);
    font.AddCharacter(0xA0, 1);
    font.AddCharacter(0x10FFFF, 0);
    font.EndUpdate();
    TMemoryStream out;
    font.SaveCharactersToStream(out);
    // The count comes first, then a code point and a glyph index of 4 bytes each per character.
    EXPECT_EQ(out.ToBytes(), Hex("00000003 00000020 00000001 000000A0 00000001 0010FFFF 00000000"));

    // Of the four entries only 0x41 for glyph 1 is usable. 0x42 names glyph 2 in a font of two
    // glyphs, the third has a code point of -1 and the last a glyph index of -1. Skipped entries
    // are still read in full, so the stream ends at its last byte.
    TBytesStream in(Hex("00000004 00000041 00000001 00000042 00000002 FFFFFFFF 00000000 00000043 FFFFFFFF"));
    font.BeginUpdate();
    font.LoadChararactersFromStream(in);
    font.EndUpdate();
    EXPECT_EQ(in.Position(), in.Size());
    ASSERT_EQ(font.Characters()->Count(), 1);
    EXPECT_EQ(font.Characters()->Items(0)->Codepoint(), 0x41);
    EXPECT_EQ(font.Items(1)->MapCount(), 1);
    // Glyph 0 was mapped to 0x10FFFF before loading. Its count of 0 shows that loading replaces
    // the old characters and also removes them from their glyphs.
    EXPECT_EQ(font.Items(0)->MapCount(), 0);
}

// The list puts an added code point before an equal one: entries sharing a code point or out of order
// must still come back in the order they were saved in.
TEST(FontCharacters, SharedAndUnorderedCodePointsKeepTheirOrder) {
    TFontContainer font;
    font.SetGlyphCount(3);
    // 0xC1 appears three times with glyphs 2, 1 and 0, and 0x41 stands between them. Both sorting
    // by code point and reversing equal ones would change the bytes saved below.
    const TByteVector block =
        Hex("00000004 000000C1 00000002 000000C1 00000001 00000041 00000000 000000C1 00000000");
    TBytesStream in(block);
    font.BeginUpdate();
    font.LoadChararactersFromStream(in);
    font.EndUpdate();
    TMemoryStream out;
    font.SaveCharactersToStream(out);
    EXPECT_EQ(out.ToBytes(), block);
    int32_t index = -1;
    // The lookup must find 0x41 even though the block lists it after entries with a larger code
    // point.
    EXPECT_TRUE(font.Characters()->Find(0x41, index));
    EXPECT_EQ(index, 0);
}

TEST(FontVariationSequences, AGlyphIndexOutsideTheFontIsDropped) {
    TFontContainer font;
    font.SetGlyphCount(500);
    // Each entry is a base, a selector and a glyph index, 4 bytes each. The second index, 0x11170
    // = 70000, is far beyond the 500 glyphs. Its entry is read to the end and then dropped, while
    // index 5 is turned into a pointer to that glyph.
    TBytesStream in(Hex("00000002 0000845B 0000FE00 00000005 0000845B 0000FE01 00011170"));
    font.LoadUVSFromStream(in);
    EXPECT_EQ(in.Position(), in.Size());
    ASSERT_EQ(font.UniVarSequences()->Count(), 1);
    EXPECT_EQ(font.UniVarSequences()->Items(0)->Base, 0x845B);
    EXPECT_EQ(font.UniVarSequences()->Items(0)->Selector, 0xFE00);
    EXPECT_EQ(font.UniVarSequences()->Items(0)->Glyph, font.Items(5));
}

// A wght axis, the default master at 400 and named instances at the given weights.
std::unique_ptr<TFontContainer> FontWithInstances(const std::vector<float>& aWeights) {
    auto font = std::make_unique<TFontContainer>();
    TVariationAxis* axis = font->VariationAxes()->AddVariationAxis(-1);
    axis->AxisTag = TTag::FromBytes("wght");
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    font->VariationAxes()->RebuildIds();
    font->FontMasters()->AddDefault();
    for (float weight : aWeights) {
        TVarInstance* instance = font->VarInstances()->AddInstance();
        instance->fCoordinates = TVarCoordinates{weight};
        // All instances are saved as selected, so a single selected one after loading must be the
        // result of the loader's choice and not of the stored flags.
        instance->fSelected = true;
    }
    return font;
}

TEST(FontProjectStream, LoadingShowsTheDefaultMasterAndSelectsOneInstance) {
    const struct {
        std::vector<float> Weights;
        int32_t Selected;
    } cases[] = {{{700, 400, 400}, 1}, {{700, 900}, 0}, {{}, -1}};
    // The first instance at the default weight of 400 wins, so {700, 400, 400} selects index 1 and
    // not 2. If none lies at the default, the first in the list is taken, and an empty list
    // selects nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Selected);
        auto font = FontWithInstances(c.Weights);
        auto loaded = Loaded(Saved(*font));
        TFontMaster* master = loaded->FontMasters()->DefaultMaster();
        ASSERT_NE(master, nullptr);
        EXPECT_TRUE(master->Selected());
        EXPECT_EQ(loaded->LayerInstance()->Layer(), master);
        ASSERT_EQ(loaded->VarInstances()->Count(), static_cast<int32_t>(c.Weights.size()));
        for (int32_t i = 0; i < loaded->VarInstances()->Count(); ++i) {
            EXPECT_EQ(loaded->VarInstances()->Items(i)->fSelected, i == c.Selected) << i;
        }
    }
}

TEST(FontProjectStream, ANoteOffsetFillsTheDefaultMastersNoteAndTheOlderNamingBlockIsRead) {
    auto font = SmallFont({u".notdef"});
    TByteVector bytes = Saved(*font);
    const int32_t noteOffset = static_cast<int32_t>(bytes.size());
    // The note is a length of 2 UTF-16 units followed by "N" and "o", lowest byte first. It is
    // appended behind the last block, so the offsets of the other blocks stay valid and only slot
    // 72 has to be set.
    const TByteVector note = Hex("02000000 4E006F00");
    bytes.insert(bytes.end(), note.begin(), note.end());
    PutInt32At(bytes, 72, noteOffset);
    auto loaded = Loaded(bytes);
    EXPECT_EQ(loaded->FontMasters()->DefaultMaster()->Note(), u"No");

    // The older naming block (version 2: three strings, then nineteen) fills the names, which are then
    // repaired: the family moves to the font name.
    TByteVector named = Saved(*font);
    const int32_t namesOffset = static_cast<int32_t>(named.size());
    TMemoryStream names;
    StreamWriteInteger(names, 2);
    for (int32_t i = 0; i < 22; ++i) {
        StreamWriteUnicodeString(names, i == 1 ? u"Old Family" : i == 2 ? u"(c) Old" : u"");
    }
    const TByteVector namesBytes = names.ToBytes();
    named.insert(named.end(), namesBytes.begin(), namesBytes.end());
    PutInt32At(named, 32, namesOffset);
    auto withNames = Loaded(named);
    EXPECT_EQ(withNames->GlobalMetrics()->FontName().DefaultName(), u"Old Family");
    EXPECT_EQ(withNames->GlobalMetrics()->NameCopyright().DefaultName(), u"(c) Old");
    // The family name has been moved, not copied: the default instance no longer has one of its
    // own.
    EXPECT_EQ(withNames->GetDefaultVarInstance()->fNameFontFamily.Count(), 0);

    // The note's bytes read as a naming block: its first string is cut short.
    PutInt32At(bytes, 32, noteOffset);
    TBytesStream in(bytes);
    TFontContainer other;
    EXPECT_THROW(other.LoadFromProjectStreamEx(in), Exception);
}

TEST(FontProjectStream, DamagedStreamsRaiseFontException) {
    auto font = SmallFont({u".notdef", u"A"});
    const TByteVector good = Saved(*font);
    const int32_t glyphs = Int32At(good, 44);
    // Each case starts from a new copy of the good stream with one integer changed, so a failure
    // can be put down to that single value. Offsets from the glyph block's start are: 4 for the
    // glyph count, 8 for the offset count, 12 and 16 for the two end offsets.
    auto patched = [&](size_t aAt, int32_t aValue) {
        TByteVector bytes = good;
        PutInt32At(bytes, aAt, aValue);
        return bytes;
    };
    const struct {
        const char* What;
        TByteVector Bytes;
    } cases[] = {
        {"shorter than the header", TByteVector(good.begin(), good.begin() + 60)},
        {"a version above 20", patched(0, 21)},
        {"a block offset beyond the stream", patched(28, static_cast<int32_t>(good.size()) + 1)},
        {"a block offset inside the header", patched(16, 40)},
        {"glyph count and offset count differ", patched(glyphs + 4, 3)},
        {"an offset count the block cannot hold", patched(glyphs + 8, 0x10000000)},
        {"end offsets that do not rise", patched(glyphs + 16, Int32At(good, glyphs + 12))},
        {"a record longer than its slot", patched(glyphs + 12, Int32At(good, glyphs + 12) - 8)},
        {"an unknown glyph block version", patched(glyphs, 11)},
    };
    // The second end offset is made equal to the first, which leaves an empty slot for a glyph.
    // The first end is lowered by 8 because padding takes up to 3 bytes: a smaller cut might
    // remove only padding and leave the record whole. An offset count of 0x10000000 would mean 1
    // GiB of offsets, so it has to be refused before such a list is read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TBytesStream in(c.Bytes);
        // Loading starts from a new font each time, so nothing left behind by one failed load can
        // affect the next case.
        TFontContainer loaded;
        EXPECT_THROW(loaded.LoadFromProjectStreamEx(in), FontException);
    }
}

// ---- older generation

TEST(FontOlderGeneration, OutlineBlockReadsEachListedGlyph) {
    auto font = SmallFont({u"a", u"b", u"c"});
    TMemoryStream block;
    StreamWriteULongBigEndian(block, 1);
    WriteInt32BE(block, 2);
    // The end offsets are written as zeros first and filled in after the glyphs, whose sizes are
    // not known yet. Unlike the later glyph block, this one stores its integers with the highest
    // byte first.
    const int64_t list = block.Position();
    WriteInt32BE(block, 0);
    WriteInt32BE(block, 0);
    std::vector<int32_t> ends;
    for (int32_t i = 0; i < 2; ++i) {
        WriteUInt16BE(block, 1);
        for (double v : {0.0, 0.0, 300.0, 600.0}) {
            StreamWriteDouble(block, v);
        }
        WriteInt32BE(block, 1);
        // A contour of the first generation: its kind and points, no closed flag.
        WriteUInt16BE(block, static_cast<uint16_t>(TBezierCurve::bcQuadraticTTF));
        WriteInt32BE(block, 3);
        for (const TCoordinatePoint& p :
             {TCoordinatePoint{0, 0}, TCoordinatePoint{300, 600.0 + i}, TCoordinatePoint{300, 0}}) {
            TTrueTypePoint(p, true).SaveToProjectStream(block);
        }
        StreamWriteULongBigEndian(block, 0);
        WriteInt32BE(block, 20 + i);
        // The last value of a glyph is the one that comes back as its advance width, replacing the
        // 500 that SmallFont had set.
        WriteInt32BE(block, 640);
        ends.push_back(static_cast<int32_t>(block.Position()));
    }
    block.SetPosition(list);
    WriteInt32BE(block, ends[0]);
    WriteInt32BE(block, ends[1]);
    block.SetPosition(0);
    font->LoadGlyphOutlinesFromStreamQM13(block, true);
    EXPECT_EQ(block.Position(), block.Size());
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TGlyphContainer* glyph = font->Items(i);
        // The glyphs already had one contour before loading. A count of 1 and not 2 shows that the
        // stored outline replaces the old one instead of being added to it.
        ASSERT_EQ(glyph->MainOutline()->Elements().Count(), 1);
        EXPECT_DOUBLE_EQ(glyph->DefaultMetrics()->ValueAW(), 640);
        // The loading state has to be cleared once the block is read, or the glyph would go on
        // counting as being loaded.
        EXPECT_FALSE(glyph->fStates.Contains(TGlyphContainerState::gsLoading));
    }
    // The block lists two glyphs of the three in the font. The third is not touched and keeps the
    // contour it had.
    EXPECT_EQ(font->Items(2)->MainOutline()->Elements().Count(), 1);

    TMemoryStream tooMany;
    StreamWriteULongBigEndian(tooMany, 1);
    WriteInt32BE(tooMany, 4);
    for (int32_t i = 0; i < 4; ++i) {
        // The head takes 4 + 4 + 4 * 4 = 24 bytes, so the end offsets start right behind it and
        // rise. What remains to be refused is the count: four glyphs for a font of three.
        WriteInt32BE(tooMany, 24 + i);
    }
    tooMany.SetPosition(0);
    EXPECT_THROW(font->LoadGlyphOutlinesFromStreamQM13(tooMany, true), FontException);
}

TEST(FontOlderGeneration, PropertyBlockOfVersion0LeavesThePropertiesAlone) {
    auto font = SmallFont({u"a", u"b"});
    // A block of version 0 holds nothing but its version, so the reader must return without
    // looking for properties of the two glyphs, and the names stay as they were.
    TBytesStream none(Hex("00000000"));
    font->LoadGlyphPropsFromStreamQM13(none, 2);
    EXPECT_EQ(font->Items(0)->Name(), u"a");

    // Version 1 does carry properties, and the names in it replace those of the existing glyphs by
    // index: "a" becomes "x" and "b" becomes "y".
    TBytesStream two(Hex("01000000 00000000 0002 0078 00000000 0002 0079 01000000"));
    font->LoadGlyphPropsFromStreamQM13(two, 2);
    EXPECT_EQ(two.Position(), two.Size());
    EXPECT_EQ(font->Items(0)->Name(), u"x");
    EXPECT_EQ(font->Items(1)->Name(), u"y");
    EXPECT_EQ(font->Items(1)->TagObject()->TagIndex(), 0);
}

// ---- a real font

// What fontTools reads of a font: the raw glyf table with its loca offsets, the glyph order, the
// advance widths, getBestCmap and every glyph's instruction bytes.
struct TFontOracleData {
    TByteVector Glyf;
    // One entry more than there are glyphs: the data of glyph i runs from entry i up to entry i +
    // 1, and two equal entries mean an empty glyph.
    std::vector<int64_t> Loca;
    std::vector<std::string> Names;
    std::vector<int32_t> Advances;
    // From code point to glyph index. Several code points may lead to the same glyph, so the
    // reverse direction has to be collected by a search.
    std::map<int32_t, int32_t> Cmap;
    std::vector<TByteVector> Instructions;
};

TFontOracleData DumpFontForProjectStream(const std::string& aFontPath) {
    // Output is one line per item, marked by its first letter, with fields separated by blanks. A
    // glyph without instructions prints "-", since an empty field would vanish when the line is
    // split. The glyph data is the table's raw bytes, and each glyph is expanded before its
    // program is asked for because fontTools unpacks glyphs only on demand.
    static constexpr char kScript[] = R"(import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
order = font.getGlyphOrder()
loca = font["loca"]
print("L", " ".join(str(loca[i]) for i in range(len(order) + 1)))
print("G", font.reader["glyf"].hex())
glyf = font["glyf"]
hmtx = font["hmtx"]
for name in order:
    g = glyf[name]
    g.expand(glyf)
    program = g.program.getBytecode() if hasattr(g, "program") else b""
    print("N", name, hmtx[name][0], program.hex() or "-")
for cp, name in sorted(font.getBestCmap().items()):
    print("C", cp, font.getGlyphID(name))
)";
    TFontOracleData data;
    for (const std::string& line :
         testing::OracleOutputLines(testing::RunPythonScript(kScript, {aFontPath}))) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "L") {
            // The loop ends when no further number can be read, so the count of offsets need not
            // be known beforehand.
            for (int64_t offset = 0; in >> offset;) {
                data.Loca.push_back(offset);
            }
        } else if (kind == "G") {
            std::string hex;
            in >> hex;
            data.Glyf = Hex(hex);
        } else if (kind == "N") {
            std::string name, hex;
            int32_t advance = 0;
            in >> name >> advance >> hex;
            // Glyphs are printed in glyph order, so position i in these three lists belongs to
            // glyph index i.
            data.Names.push_back(name);
            data.Advances.push_back(advance);
            data.Instructions.push_back(hex == "-" ? TByteVector{} : Hex(hex));
        } else if (kind == "C") {
            int32_t cp = 0, gid = 0;
            in >> cp >> gid;
            data.Cmap[cp] = gid;
        }
    }
    return data;
}

// The elements of an outline in their project form: every point with its flags, every member's glyph
// and matrix.
TByteVector ElementBytes(TOutlineBase& aOutline) {
    TMemoryStream out;
    aOutline.Elements().SaveToStreamEx(out);
    return out.ToBytes();
}

TEST(FontProjectStreamOracle, DejaVuSansSavesLoadsAndSavesTheSameBytes) {
    const TFontOracleData oracle =
        DumpFontForProjectStream("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // These checks guard against a script that ran but gave little or nothing: the loops below
    // would then compare nothing and still pass.
    ASSERT_GT(oracle.Names.size(), 1000u);
    ASSERT_EQ(oracle.Loca.size(), oracle.Names.size() + 1);
    testing::TGlyfFontFixture fixture(oracle.Glyf, oracle.Loca);
    // The font is held by reference inside the fixture, which must therefore live until the last
    // comparison.
    TFontContainer& font = fixture.Font();
    for (int32_t i = 0; i < font.Count(); ++i) {
        TGlyphContainer* glyph = font.Items(i);
        glyph->fName = Utf8ToUtf16(oracle.Names[static_cast<size_t>(i)]);
        glyph->DefaultMetrics()->InitAW(oracle.Advances[static_cast<size_t>(i)]);
        // A stored project's glyphs were changed at some time after 1904, the earliest the record holds.
        glyph->fLastChange = EncodeDateTime(2024, 3, 1, 12, 0, 0, 0);
    }
    fixture.Finish();
    for (const auto& [cp, gid] : oracle.Cmap) {
        font.AddCharacter(cp, gid);
    }

    const TByteVector saved = Saved(font);
    auto loaded = Loaded(saved);
    // The glyph counts have to agree before the loop, which reads both fonts with the same index.
    ASSERT_EQ(loaded->Count(), font.Count());
    int32_t components = 0;
    for (int32_t i = 0; i < font.Count(); ++i) {
        SCOPED_TRACE(oracle.Names[static_cast<size_t>(i)]);
        TGlyphContainer& glyph = *loaded->Items(i);
        EXPECT_EQ(Utf16ToUtf8(glyph.Name()), oracle.Names[static_cast<size_t>(i)]);
        EXPECT_EQ(glyph.MainOutline()->InstructionStream().ToBytes(),
                  oracle.Instructions[static_cast<size_t>(i)]);
        EXPECT_EQ(ElementBytes(*glyph.MainOutline()), ElementBytes(*font.Items(i)->MainOutline()));
        const TOutlineElements& elements = glyph.MainOutline()->Elements();
        for (int32_t e = 0; e < elements.Count(); ++e) {
            if (const TOutlineComponent* member = elements.Items(e)->AsComponent()) {
                ++components;
                // A composite member refers to its glyph by pointer, which has to be set again
                // after loading. It is checked for null before its name is read.
                ASSERT_NE(member->CompositeMember().fGlyph, nullptr);
                // The two fonts hold separate glyph objects, so members are compared by the name
                // of the glyph they refer to and not by pointer.
                EXPECT_EQ(member->CompositeMember().fGlyph->fName, font.Items(i)
                                                                       ->MainOutline()
                                                                       ->Elements()
                                                                       .Items(e)
                                                                       ->AsComponent()
                                                                       ->CompositeMember()
                                                                       .fGlyph->fName);
            }
        }
        std::vector<int32_t> codepoints(glyph.Codepoints().begin(), glyph.Codepoints().end());
        // The comparison is about which code points a glyph has, not about their order in the
        // glyph. The expected list comes out of a std::map and is already in rising order.
        std::sort(codepoints.begin(), codepoints.end());
        std::vector<int32_t> expected;
        for (const auto& [cp, gid] : oracle.Cmap) {
            if (gid == i) {
                expected.push_back(cp);
            }
        }
        EXPECT_EQ(codepoints, expected);
    }
    // Makes sure that the loop really met composite glyphs, as the checks on members would
    // otherwise pass without having run.
    EXPECT_GT(components, 100);
    EXPECT_EQ(loaded->Characters()->Count(), static_cast<int32_t>(oracle.Cmap.size()));
    EXPECT_EQ(Saved(*loaded), saved);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
