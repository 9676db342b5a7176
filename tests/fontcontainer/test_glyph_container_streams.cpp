// The binary forms of one glyph: the project glyph record (3 offsets) and the universal record (9
// offsets) byte for byte, the older record versions, the colour layers in both forms, the paste of code
// points, the readers of the older generation, and the damaged records that must end in FontException.
#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/datetime.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include "support/stream_test_bytes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using TByteVector = std::vector<uint8_t>;
using testing::BytesOf;
using testing::Hex;

// aGood with aBytes written over it from aAt on; a patch beyond its end fails the test (vector::at).
TByteVector Patched(const TByteVector& aGood, size_t aAt, std::initializer_list<uint8_t> aBytes) {
    // Works on a copy, so one good record can serve all the cases of a test. The bytes overwrite
    // and never insert, which keeps every offset behind the patch where it was.
    TByteVector bytes = aGood;
    size_t at = aAt;
    for (const uint8_t b : aBytes) {
        bytes.at(at++) = b;
    }
    return bytes;
}

// A font without masters (so its glyphs have no layers) holding glyphs named aNames.
std::unique_ptr<TFontContainer> FontWithGlyphs(const std::vector<std::u16string>& aNames) {
    auto font = std::make_unique<TFontContainer>();
    for (const std::u16string& name : aNames) {
        // The position of a name in aNames becomes the glyph's index, and the tests rely on that
        // when they ask for Items(0) or Items(1).
        font->AddGlyph()->fName = name;
    }
    return font;
}

// Glyph 1 of a font of glyphs "base" and "A": every field the project record carries set.
void FillGlyph(TFontContainer& aFont, TGlyphContainer& aGlyph) {
    // The date is stored as seconds since 1904 in 64 bits, low byte first: 35064 days * 86400 =
    // 3029529600 = 0xB492F400, which gives the bytes 00F492B400000000.
    aGlyph.fLastChange = EncodeDate(2000, 1, 1);
    aGlyph.fName = u"A";
    aGlyph.fGlyphNote = u"n";
    // The tag goes out as a 16-bit kind followed by a 32-bit value. The value here is the index 2;
    // a custom colour takes the same place in the universal record.
    aGlyph.TagObject()->SetTagIndex(2);
    aGlyph.SetOTType(TGlyphOpenTypeType::gotBase);
    // Three differs from the count of 2 that a glyph has by itself, so a reader or writer that
    // loses this field is noticed.
    aGlyph.SetLigaCompCount(3);
    // The options are a bit set in 16 bits; eoWeb alone gives 0x0008, written as 0800.
    aGlyph.SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
    aGlyph.SetAutoAttach(true);
    aGlyph.fExpressionLSB = u"=B";
    // This form names the layer's glyph by index, so glyph 0 must exist first. The foreground
    // entry is no index into a palette and is written as 0xFFFF in 32 bits.
    aGlyph.ColorGlyphs()->Add(aFont.Items(0), kForegroundPaletteEntry);
    // The length of the SVG data is written high byte first (00000003), unlike the counts and
    // offsets before it.
    aGlyph.SVGDocument().WriteBuffer("svg", 3);
}

// The project record of FillGlyph's glyph; the glyph has no layers.
const char kProjectRecordHex[] = R"(
    5C000000 45000000 49000000
    00F492B400000000
    0002 0041   0002 006E
    0200 02000000
    0100 0300 0800 01
    02000000 3D004200 00000000 00000000 00000000 00000000 00000000
    00000000
    01000000 00000000 FFFF0000
    00000003 737667)";

// The offsets follow from the sizes: a header of 12 bytes and 57 bytes of properties put the
// layers at 69 (0x45), their empty count of 4 bytes puts the colour layers at 73 (0x49), and 12
// bytes of colour data and 7 of SVG end the record at 92 (0x5C).
TEST(GlyphProjectRecord, IsWrittenFieldByFieldWithItsThreeOffsets) {
    auto font = FontWithGlyphs({u"base", u""});
    FillGlyph(*font, *font->Items(1));
    TMemoryStream out;
    font->Items(1)->SaveGlyphToStreamQM14(out);
    EXPECT_EQ(BytesOf(out), Hex(kProjectRecordHex));
}

// A glyph never changed (date 0, before the long-date epoch) reads back unchanged, so its record is
// written again byte for byte.
TEST(GlyphProjectRecord, ANeverChangedGlyphKeepsItsDate) {
    auto font = FontWithGlyphs({u"base", u""});
    FillGlyph(*font, *font->Items(1));
    // Overrides the date that FillGlyph has set. The seconds become negative here, so the field
    // must be treated as signed in both directions.
    font->Items(1)->fLastChange = 0;
    TMemoryStream first;
    font->Items(1)->SaveGlyphToStreamQM14(first);
    TBytesStream in(BytesOf(first));
    // Loads into the same glyph that was saved. It holds a colour layer already, so the second
    // record can equal the first only if loading replaces the layers instead of adding to them.
    font->Items(1)->LoadGlyphFromStreamQM14(in, TFontContainer::kGlyphBlockVersion);
    EXPECT_EQ(font->Items(1)->fLastChange, 0);
    TMemoryStream second;
    font->Items(1)->SaveGlyphToStreamQM14(second);
    EXPECT_EQ(BytesOf(second), BytesOf(first));
}

TEST(GlyphProjectRecord, ReadsBackEveryField) {
    auto font = FontWithGlyphs({u"base", u""});
    // The target glyph starts with an empty name and default properties, so the values checked
    // below can come only from the record.
    TBytesStream in(Hex(kProjectRecordHex));
    TGlyphContainer& glyph = *font->Items(1);
    glyph.LoadGlyphFromStreamQM14(in, TFontContainer::kGlyphBlockVersion);
    // The reader must stop exactly behind the record, because in a longer stream the next data
    // would start there.
    EXPECT_EQ(in.Position(), in.Size());
    EXPECT_DOUBLE_EQ(glyph.fLastChange, EncodeDate(2000, 1, 1));
    EXPECT_EQ(glyph.Name(), u"A");
    EXPECT_EQ(glyph.GlyphNote(), u"n");
    EXPECT_EQ(glyph.TagObject()->TagIndex(), 2);
    EXPECT_EQ(glyph.OTType(), TGlyphOpenTypeType::gotBase);
    EXPECT_EQ(glyph.LigaCompCount(), 3);
    EXPECT_EQ(glyph.ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoWeb});
    EXPECT_TRUE(glyph.AutoAttach());
    EXPECT_EQ(glyph.ExpressionLSB(), u"=B");
    EXPECT_EQ(glyph.ExpressionAH(), u"");
    ASSERT_EQ(glyph.ColorGlyphs()->Count(), 1);
    // The stored index 0 is resolved in the font that owns the loading glyph, so the layer must
    // point to that font's own glyph object.
    EXPECT_EQ(glyph.ColorGlyphs()->Items(0)->Glyph(), font->Items(0));
    EXPECT_EQ(glyph.ColorGlyphs()->Items(0)->PaletteEntryIndex(), kForegroundPaletteEntry);
    EXPECT_EQ(glyph.SVGDocument().ToBytes(), (TByteVector{'s', 'v', 'g'}));
    TMemoryStream again;
    glyph.SaveGlyphToStreamQM14(again);
    EXPECT_EQ(BytesOf(again), Hex(kProjectRecordHex));
}

// Older versions: before 6 no expressions, before 8 the colour layers by name. A gap byte before the
// layers shows that the reader goes by the offsets, and a name no glyph has is dropped.
TEST(GlyphProjectRecord, OlderVersionsAreFoundThroughTheirOffsets) {
    // In version 5 the properties end at byte 38, the gap byte EE is byte 39 and the layers start
    // at 40 (0x28). Version 7 adds 26 bytes of expressions, which moves the gap to 65 and the
    // layers to 66 (0x42). A reader that simply went on after the properties would take EE as the
    // start of the layer count.
    const struct {
        int32_t Version;
        std::string Hex;
        std::u16string ExpressionLSB;
    } cases[] = {
        {5, R"(4A000000 28000000 2C000000
               00F492B400000000 0002 0041 0000 0000 00000000 0000 0200 0000 00
               EE
               00000000
               0002 0008 0062 0061 0073 0065 00000003 0004 0078 0079 00000001
               00000000)",
         u""},
        {7, R"(64000000 42000000 46000000
               00F492B400000000 0002 0041 0000 0000 00000000 0000 0200 0000 00
               01000000 4C00 00000000 00000000 00000000 00000000 00000000
               EE
               00000000
               0002 0008 0062 0061 0073 0065 00000003 0004 0078 0079 00000001
               00000000)",
         u"L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        auto font = FontWithGlyphs({u"base", u""});
        // The layers by name check their entry against the palette and turn one it lacks into 0.
        // The palette is added so that entry 3 is valid and comes through as 3.
        font->Palettes()->AddDefaultPalette();
        TBytesStream in(Hex(c.Hex));
        TGlyphContainer& glyph = *font->Items(1);
        glyph.LoadGlyphFromStreamQM14(in, c.Version);
        EXPECT_EQ(in.Position(), in.Size());
        EXPECT_EQ(glyph.Name(), u"A");
        EXPECT_EQ(glyph.ExpressionLSB(), c.ExpressionLSB);
        // The record names two layers, "base" with entry 3 and "xy" with entry 1. The font has no
        // glyph "xy", so one layer is left, and its entry must still be read from the right place.
        ASSERT_EQ(glyph.ColorGlyphs()->Count(), 1);
        EXPECT_EQ(glyph.ColorGlyphs()->Items(0)->Glyph(), font->Items(0));
        EXPECT_EQ(glyph.ColorGlyphs()->Items(0)->PaletteEntryIndex(), 3);
    }
}

TEST(GlyphProjectRecord, DamagedRecordsRaiseFontException) {
    // The places patched below are byte positions in this record: 0, 4 and 8 are the total length
    // and the two offsets, 34 is the glyph class and 0x49 is the count of colour layers. A change
    // to the record's layout has to move them too.
    const TByteVector good = Hex(kProjectRecordHex);
    auto patched = [&](size_t aAt, std::initializer_list<uint8_t> aBytes) {
        return Patched(good, aAt, aBytes);
    };
    const struct {
        const char* What;
        TByteVector Bytes;
    } cases[] = {
        {"total length beyond the stream", patched(0, {0x5D})},
        {"total length shorter than the header", patched(0, {0x0B, 0, 0, 0})},
        {"layers offset inside the header", patched(4, {0x08})},
        {"colour offset beyond the record", patched(8, {0x5D})},
        {"unknown glyph class", patched(34, {0x09})},
        {"colour layer count beyond the bytes left", patched(0x49, {0xFF, 0xFF, 0xFF, 0x0F})},
        {"record cut short", TByteVector(good.begin(), good.begin() + 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case gets a new font, so whatever a failed load leaves behind in a glyph cannot
        // reach the next case.
        auto font = FontWithGlyphs({u"base", u""});
        TBytesStream in(c.Bytes);
        // The bounds are tight: 0x5D is 93 in a record of 92 bytes, 0x0B is 11 for a header of 12,
        // and the colour count becomes 0x0FFFFFFF with only a few bytes left. The count has to be
        // checked against the stream before layers are made from it.
        EXPECT_THROW(font->Items(1)->LoadGlyphFromStreamQM14(in, TFontContainer::kGlyphBlockVersion),
                     FontException);
    }
}

TEST(GlyphProjectRecord, NamesLongerThanTheBigEndianFormAreCutAndTheRecordStaysReadable) {
    auto font = FontWithGlyphs({u"base", u""});
    TGlyphContainer& glyph = *font->Items(1);
    // The length in front of a string counts bytes in 16 bits. 40000 code units would need 80000
    // bytes, while 32767 units take 65534, the largest even number that fits.
    glyph.fName = std::u16string(40000, u'n');
    // A note whose cut at 32767 code units would fall inside the pair U+1F600.
    glyph.fGlyphNote.assign(32766, u'x');
    // The two surrogates stand at positions 32766 and 32767. A plain cut at 32767 units would keep
    // the first without the second, so the writer drops both and 32766 units remain.
    glyph.fGlyphNote.push_back(0xD83D);
    glyph.fGlyphNote.push_back(0xDE00);
    // This string is stored behind the two that are cut. It reads back correctly only if the
    // lengths written match the bytes that were really written.
    glyph.fExpressionAH = u"after";
    TMemoryStream out;
    glyph.SaveGlyphToStreamQM14(out);
    // The same stream is read from its start, so it has to be rewound after the save.
    out.SetPosition(0);
    auto other = FontWithGlyphs({u"base", u""});
    other->Items(1)->LoadGlyphFromStreamQM14(out, TFontContainer::kGlyphBlockVersion);
    EXPECT_EQ(other->Items(1)->Name(), std::u16string(32767, u'n'));
    EXPECT_EQ(other->Items(1)->GlyphNote(), std::u16string(32766, u'x'));
    EXPECT_EQ(other->Items(1)->ExpressionAH(), u"after");
}

// ---- colour layers

TEST(GlyphColorData, ProjectFormSkipsBadGlyphsAndPaletteEntries) {
    auto font = FontWithGlyphs({u"a", u"b", u"c"});
    font->Palettes()->AddDefaultPalette();
    // Five pairs of glyph index and palette entry follow the count. Glyph 1 with entry 2 and glyph
    // 0 with the foreground entry are kept. Index 3 is past the last glyph (2), index -1 is below
    // the first, and the pair with entry 0x13 = 19 is dropped as well.
    const TByteVector bytes = Hex(R"(05000000
        01000000 02000000
        03000000 00000000
        FFFFFFFF 00000000
        02000000 13000000
        00000000 FFFF0000)");
    TBytesStream in(bytes);
    TGlyphContainer& glyph = *font->Items(2);
    // A layer from before the load: the count of 2 below shows that it is replaced, not joined by
    // the new ones.
    glyph.ColorGlyphs()->Add(font->Items(0), 1);
    glyph.LoadColorDataFromStream(in);
    EXPECT_EQ(in.Position(), in.Size());
    ASSERT_EQ(glyph.ColorGlyphs()->Count(), 2);
    EXPECT_EQ(glyph.ColorGlyphs()->Items(0)->Glyph(), font->Items(1));
    EXPECT_EQ(glyph.ColorGlyphs()->Items(0)->PaletteEntryIndex(), 2);
    EXPECT_EQ(glyph.ColorGlyphs()->Items(1)->Glyph(), font->Items(0));
    EXPECT_EQ(glyph.ColorGlyphs()->Items(1)->PaletteEntryIndex(), kForegroundPaletteEntry);
}

TEST(GlyphColorData, NameFormDropsUnknownNamesAndGivesBadEntriesZero) {
    auto font = FontWithGlyphs({u"a", u"b", u"c"});
    font->Palettes()->AddDefaultPalette();
    TGlyphContainer& glyph = *font->Items(2);
    glyph.ColorGlyphs()->Add(font->Items(0), 5);
    // Entry 99 is written as it stands (0x63). It is the reader that compares entries with the
    // palette, not the writer.
    glyph.ColorGlyphs()->Add(font->Items(1), 99);
    glyph.ColorGlyphs()->Add(font->Items(0), kForegroundPaletteEntry);
    TMemoryStream out;
    glyph.SaveColorDataToStreamCB(out);
    // The count, the name lengths and the entries are all high byte first here, and a name length
    // counts bytes, so "a" has length 2.
    EXPECT_EQ(BytesOf(out), Hex("0003 0002 0061 00000005 0002 0062 00000063 0002 0061 0000FFFF"));

    // The glyphs stand in another order than in the saving font, "a" at 2 instead of 0 and "b" at
    // 0 instead of 1, so layers resolved by index would give the wrong glyphs.
    auto other = FontWithGlyphs({u"b", u"x", u"a"});
    other->Palettes()->AddDefaultPalette();
    out.SetPosition(0);
    other->Items(1)->LoadColorDataFromStreamCB(out);
    ASSERT_EQ(other->Items(1)->ColorGlyphs()->Count(), 3);
    EXPECT_EQ(other->Items(1)->ColorGlyphs()->Items(0)->Glyph(), other->Items(2));
    EXPECT_EQ(other->Items(1)->ColorGlyphs()->Items(0)->PaletteEntryIndex(), 5);
    EXPECT_EQ(other->Items(1)->ColorGlyphs()->Items(1)->Glyph(), other->Items(0));
    // The layer itself is kept and only its entry 99 becomes 0. The form by index treats such an
    // entry differently and drops the whole layer.
    EXPECT_EQ(other->Items(1)->ColorGlyphs()->Items(1)->PaletteEntryIndex(), 0);
    EXPECT_EQ(other->Items(1)->ColorGlyphs()->Items(2)->PaletteEntryIndex(), kForegroundPaletteEntry);
    // One layer for a name this font lacks. The three layers loaded before must go as well, so the
    // count ends at 0 even though nothing replaces them.
    TBytesStream unknownOnly(Hex("0001 0004 0078 0079 00000001"));
    other->Items(1)->LoadColorDataFromStreamCB(unknownOnly);
    EXPECT_EQ(other->Items(1)->ColorGlyphs()->Count(), 0);
}

// ---- universal record

// "A" with note "n", a custom tag 0xFF112233, class ligature, 2 ligature components, export {eoNone},
// auto-attach, AH expression "h", code points U+0041 and U+00C0, one colour layer "base" in entry 2, SVG "s".
const char kUniversalRecordHex[] = R"(
    77000000 24000000 2A000000 38000000 3B000000 3C000000 56000000 62000000 72000000
    01000000 4100
    01000000 6E00
    0100 332211FF
    0200
    02 0200
    01
    00000000 00000000 00000000 00000000 00000000 01000000 6800
    02000000 41000000 C0000000
    0001 0008 0062 0061 0073 0065 00000002
    00000001 73)";

// The glyph must already be in aFont, because the code points are added through its index. The
// ligature count is not set here and goes into the record with its default of 2.
void FillUniversalGlyph(TFontContainer& aFont, TGlyphContainer& aGlyph) {
    aGlyph.fName = u"A";
    aGlyph.fGlyphNote = u"n";
    // The colour is stored as a 32-bit number with the low byte first, so 0xFF112233 becomes
    // 332211FF behind the kind 0100.
    aGlyph.TagObject()->SetTagColor(0xFF112233);
    aGlyph.SetOTType(TGlyphOpenTypeType::gotLigature);
    aGlyph.SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
    aGlyph.SetAutoAttach(true);
    aGlyph.fExpressionAH = u"h";
    aFont.BeginUpdate();
    aFont.AddCharacter(0x41, aGlyph.GlyphIndex());
    aFont.AddCharacter(0xC0, aGlyph.GlyphIndex());
    aFont.EndUpdate();
    aGlyph.ColorGlyphs()->Add(aFont.Items(0), 2);
    aGlyph.SVGDocument().WriteBuffer("s", 1);
}

// Nine numbers of 4 bytes make a header of 36, so the name starts at 0x24. It takes 6 bytes and
// puts the note at 0x2A; note, tag and export options take 14 more and put the class at 0x38. The
// last offset, 0x72, is the SVG data, whose 5 bytes end the record at 0x77.
TEST(GlyphUniversalRecord, IsWrittenWithItsNineOffsets) {
    auto font = FontWithGlyphs({u"base", u""});
    font->Palettes()->AddDefaultPalette();
    FillUniversalGlyph(*font, *font->Items(1));
    TMemoryStream out;
    font->Items(1)->SaveGlyphDataToStream(out);
    const TByteVector expected = Hex(kUniversalRecordHex);
    EXPECT_EQ(BytesOf(out), expected);
}

TEST(GlyphUniversalRecord, ReadsOnlyWhatTheFlagsAskFor) {
    using F = TGlyphPropertyFlag;
    // This set covers the parts of the record apart from the code points. Those are ruled by the
    // separate character flag.
    const TGlyphPropertyFlags all{F::gpfName,     F::gpNoteTagExport, F::gpType,
                                  F::gpAllLayers, F::gpExpressions,   F::gpOutlineColor};
    for (const bool everything : {true, false}) {
        SCOPED_TRACE(everything);
        auto font = FontWithGlyphs({u"base", u"target"});
        font->Palettes()->AddDefaultPalette();
        TBytesStream in(Hex(kUniversalRecordHex));
        TGlyphContainer& glyph = *font->Items(1);
        font->BeginUpdate();
        glyph.LoadGlyphDataFromStream(in, everything ? all : TGlyphPropertyFlags{}, {},
                                      TCharacterPropertyFlag::cpfNone);
        font->EndUpdate();
        // The position must be the end of the record even when no flag is set, so parts that are
        // not asked for are passed over and not left in the stream.
        EXPECT_EQ(in.Position(), in.Size());
        EXPECT_EQ(glyph.Name(), everything ? u"A" : u"target");
        EXPECT_EQ(glyph.GlyphNote(), everything ? u"n" : u"");
        EXPECT_EQ(glyph.TagObject()->TagType(), everything ? TTagType::ttCustom : TTagType::ttNone);
        EXPECT_EQ(glyph.OTType(), everything ? TGlyphOpenTypeType::gotLigature : TGlyphOpenTypeType::gotAuto);
        EXPECT_EQ(glyph.ExportOptions(), everything ? TGlyphExportOptions{TGlyphExportOption::eoNone}
                                                    : TGlyphExportOptions{TGlyphExportOption::eoAll});
        EXPECT_EQ(glyph.AutoAttach(), everything);
        EXPECT_EQ(glyph.ExpressionAH(), everything ? u"h" : u"");
        EXPECT_EQ(glyph.ColorGlyphs()->Count(), everything ? 1 : 0);
        EXPECT_EQ(glyph.SVGDocument().Size(), everything ? 1 : 0);
        // The record carries two code points, but cpfNone keeps them out in both runs, whatever
        // the property flags say.
        EXPECT_EQ(glyph.MapCount(), 0);
    }
}

TEST(GlyphUniversalRecord, APastedNameTakenByAnotherGlyphGetsANumber) {
    auto font = FontWithGlyphs({u"A", u"target", u"A.001"});
    font->Palettes()->AddDefaultPalette();
    // Glyph 1 goes first: "A" belongs to glyph 0 and "A.001" to glyph 2, so the next free name is
    // "A.002". Glyph 0 then receives its own name, which must not count as taken.
    for (const int32_t target : {1, 0}) {
        TBytesStream in(Hex(kUniversalRecordHex));
        font->BeginUpdate();
        font->Items(target)->LoadGlyphDataFromStream(in, {TGlyphPropertyFlag::gpfName}, {},
                                                     TCharacterPropertyFlag::cpfNone);
        font->EndUpdate();
    }
    // The glyph that has the name already keeps it.
    EXPECT_EQ(font->Items(1)->Name(), u"A.002");
    EXPECT_EQ(font->Items(0)->Name(), u"A");
}

// The clipboard carries an index tag's colour; a font that orders its tags otherwise keeps the colour,
// not the index, and a font without that colour yet gains it.
TEST(GlyphUniversalRecord, AnIndexTagIsMappedByItsColour) {
    auto font = FontWithGlyphs({u"base", u"target"});
    font->Items(0)->TagObject()->SetTagIndex(3);
    const TAlphaColor colour = font->Items(0)->TagObject()->TagColor();
    TMemoryStream out;
    font->Items(0)->SaveGlyphDataToStream(out);
    // The same record is pasted into glyph 1 of either font, so the stream is rewound on each
    // call.
    auto paste = [&out](TFontContainer& aFont) {
        out.SetPosition(0);
        aFont.BeginUpdate();
        aFont.Items(1)->LoadGlyphDataFromStream(out, {TGlyphPropertyFlag::gpNoteTagExport}, {},
                                                TCharacterPropertyFlag::cpfNone);
        aFont.EndUpdate();
        return aFont.Items(1)->TagObject();
    };
    // Pasting into the font the tag came from must find the colour already present, so the number
    // of tags may not grow.
    const int32_t entries = font->Tags()->Count();
    EXPECT_EQ(paste(*font)->TagIndex(), 3);
    EXPECT_EQ(font->Tags()->Count(), entries);

    auto reordered = FontWithGlyphs({u"base", u"target"});
    // Moves the colour from entry 3 to entry 0 in the second font, so the index 3 in the source
    // has to become 0 there.
    reordered->Tags()->Exchange(0, 3);
    // Guards the test itself: were the two entries of the same colour, a plain copy of the index
    // would give the right colour too.
    ASSERT_NE(reordered->Tags()->TagColor(3), colour);
    const TTagObject* tag = paste(*reordered);
    EXPECT_EQ(tag->TagType(), TTagType::ttIndex);
    EXPECT_EQ(tag->TagIndex(), 0);
    EXPECT_EQ(tag->TagColor(), colour);
}

// The pasted record carries U+0041 and U+00C0; glyph 0 has U+0041 and the target U+0042.
TEST(GlyphUniversalRecord, PastedCodePointsFollowTheCharacterFlag) {
    // cpfNone adds nothing. cpfKeep leaves U+0041 with its owner and adds only the free U+00C0.
    // cpfAdd takes U+0041 from the owner and puts both behind the target's own U+0042. cpfOverrule
    // does the same but removes U+0042 first.
    const struct {
        TCharacterPropertyFlag Flag;
        std::vector<int32_t> Owner;
        std::vector<int32_t> Target;
    } cases[] = {
        {TCharacterPropertyFlag::cpfNone, {0x41}, {0x42}},
        {TCharacterPropertyFlag::cpfKeep, {0x41}, {0x42, 0xC0}},
        {TCharacterPropertyFlag::cpfAdd, {}, {0x42, 0x41, 0xC0}},
        {TCharacterPropertyFlag::cpfOverrule, {}, {0x41, 0xC0}},
    };
    auto source = FontWithGlyphs({u"base", u""});
    FillUniversalGlyph(*source, *source->Items(1));
    TMemoryStream record;
    source->Items(1)->SaveGlyphDataToStream(record);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Flag));
        auto font = FontWithGlyphs({u"owner", u"target"});
        font->BeginUpdate();
        font->AddCharacter(0x41, 0);
        font->AddCharacter(0x42, 1);
        font->EndUpdate();
        record.SetPosition(0);
        font->BeginUpdate();
        // No property flag is given, so the glyph keeps its name and the code points are the only
        // thing that can change.
        font->Items(1)->LoadGlyphDataFromStream(record, {}, {}, c.Flag);
        font->EndUpdate();
        EXPECT_EQ(
            std::vector<int32_t>(font->Items(0)->Codepoints().begin(), font->Items(0)->Codepoints().end()),
            c.Owner);
        EXPECT_EQ(
            std::vector<int32_t>(font->Items(1)->Codepoints().begin(), font->Items(1)->Codepoints().end()),
            c.Target);
        // Each code point has one entry in the font's character list. With cpfOverrule the count
        // is 0 + 2, so the replaced U+0042 must leave the list and not only the glyph.
        EXPECT_EQ(font->Characters()->Count(), static_cast<int32_t>(c.Owner.size() + c.Target.size()));
    }
}

TEST(GlyphUniversalRecord, DamagedRecordsRaiseFontException) {
    const TByteVector good = Hex(kUniversalRecordHex);
    auto patched = [&](size_t aAt, std::initializer_list<uint8_t> aBytes) {
        return Patched(good, aAt, aBytes);
    };
    // The limits again miss by little: 0x78 is 120 for a record of 119 bytes, and 0x20 is 32 in a
    // header of 36. The SVG offset is the ninth number, hence byte 32.
    const struct {
        const char* What;
        TByteVector Bytes;
    } cases[] = {
        {"total length beyond the stream", patched(0, {0x78})},
        {"name offset inside the header", patched(4, {0x20})},
        {"SVG offset beyond the record", patched(32, {0x78})},
        {"unknown glyph class", patched(0x38, {0x07})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto font = FontWithGlyphs({u"base", u""});
        TBytesStream in(c.Bytes);
        using F = TGlyphPropertyFlag;
        // The flags ask for name, class and colour data, so the reader cannot avoid a damaged part
        // by passing over it.
        EXPECT_THROW(font->Items(1)->LoadGlyphDataFromStream(in, {F::gpfName, F::gpType, F::gpOutlineColor},
                                                             {}, TCharacterPropertyFlag::cpfNone),
                     FontException);
    }
}

// ---- older generation

TEST(GlyphOlderProperties, EachVersionReadsItsFields) {
    // Name "A", tag 3 (index 2), class mark, 4 components, LSB 10, AW 500, TSB 20, AH 900, export
    // options {eoDesktop}, auto-attach, expressions "l", "", "w".
    const TByteVector bytes = Hex(R"(0002 0041 03000000
        03000000 04000000
        0000000A 000001F4 00000014 00000384
        0004
        01
        0002 006C 0000 0002 0077)");
    // Each length is the previous one plus the fields that version adds: 4 bytes of name and 4 of
    // tag make 8, class and components 16, four metrics 32, export options 34, auto-attach 35, and
    // three expressions of 4, 2 and 4 bytes 45.
    const struct {
        uint32_t Version;
        size_t Length;
    } cases[] = {{1, 8}, {2, 16}, {3, 32}, {4, 34}, {5, 35}, {6, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        auto font = std::make_unique<TFontContainer>();
        // The metrics of version 3 and later are read into the default layer, so the master has to
        // be there before the glyph is added.
        font->FontMasters()->AddDefault();
        TGlyphContainer& glyph = *font->AddGlyph();
        // The stream ends exactly where the version's fields end. Reading a field too many runs
        // out of bytes, and reading one too few shows in the position.
        TBytesStream in(TByteVector(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.Length)));
        glyph.LoadPropertiesFromStreamQM13(in, c.Version);
        EXPECT_EQ(in.Position(), in.Size());
        EXPECT_EQ(glyph.Name(), u"A");
        // This generation counts tags from 1, so the stored 3 becomes index 2.
        EXPECT_EQ(glyph.TagObject()->TagIndex(), 2);
        EXPECT_EQ(glyph.OTType(), c.Version > 1 ? TGlyphOpenTypeType::gotMark : TGlyphOpenTypeType::gotAuto);
        EXPECT_EQ(glyph.LigaCompCount(), c.Version > 1 ? 4 : 2);
        EXPECT_DOUBLE_EQ(glyph.DefaultMetrics()->ValueAW(), c.Version > 2 ? 500 : 0);
        EXPECT_EQ(glyph.ExportOptions(), c.Version > 3 ? TGlyphExportOptions{TGlyphExportOption::eoDesktop}
                                                       : TGlyphExportOptions{TGlyphExportOption::eoAll});
        EXPECT_EQ(glyph.AutoAttach(), c.Version > 4);
        EXPECT_EQ(glyph.ExpressionLSB(), c.Version > 5 ? u"l" : u"");
        EXPECT_EQ(glyph.ExpressionAW(), c.Version > 5 ? u"w" : u"");
        // An expression with text makes the glyph's expression the source of that metric. Without
        // text the metric stays a plain value, as the RSB does in every version.
        EXPECT_EQ(glyph.DefaultMetrics()->TargetLSB(),
                  c.Version > 5 ? TExpressionTarget::etGlyph : TExpressionTarget::etValue);
        EXPECT_EQ(glyph.DefaultMetrics()->TargetRSB(), TExpressionTarget::etValue);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
