// The CFF building blocks: operand encodings, the INDEX structure (and its refusal of hostile offsets),
// strings and SIDs, DICT reading (Top, Private, Font DICTs), charsets and FDSelect.

#include "sfnt/cff/cff_data_structures.h"
#include "sfnt/cff/cff_font.h"
#include "sfnt/cff/type2_charstrings.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::vector<uint8_t> Bytes(TMemoryStream& s) {
    return s.ToBytes();
}

// Catches the library's base exception, so the tests compare the text and not the type. The
// fallback text makes a missing exception fail the comparison visibly.
std::string MessageOf(const std::function<void()>& aCall) {
    try {
        aCall();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST(CFFOperands, DictIntegersUseTheShortestForm) {
    struct Case {
        int32_t value;
        std::vector<uint8_t> bytes;
    };
    // The cases sit on the borders between the forms. One byte holds value + 139, so 107 is 246
    // and -107 is 32. Two bytes reach 1131: (250 - 247) * 256 + 255 + 108. From 1132 on, prefix 28
    // with 16 bits takes over (4 * 256 + 108), and 40000 needs prefix 29 with 32 bits.
    const std::vector<Case> cases = {
        {107, {246}},        {-107, {32}},         {108, {247, 0}},        {1131, {250, 255}},
        {-1131, {254, 255}}, {1132, {28, 4, 108}}, {-32768, {28, 128, 0}}, {40000, {29, 0, 0, 156, 64}}};
    for (const Case& c : cases) {
        TMemoryStream s;
        TCFFObject::WriteDictInteger(s, c.value);
        EXPECT_EQ(Bytes(s), c.bytes) << c.value;
        // The first byte is read here and passed in, since it decides how many more bytes
        // ReadDictInteger takes from the stream.
        s.SetPosition(0);
        EXPECT_EQ(TCFFObject::ReadDictInteger(ReadUInt8(s), s), c.value);
    }
    TMemoryStream s;
    // A charstring has no 32-bit integer form, so a value that a DICT can hold is refused here.
    EXPECT_EQ(MessageOf([&] { TCFFObject::WriteCharStringInteger(s, 40000); }),
              "Can't store this value 40000");
    EXPECT_EQ(MessageOf([&] {
                  // The stream is empty, so the error has to come from the leading byte alone.
                  TMemoryStream t;
                  TCFFObject::ReadDictInteger(31, t);
              }),
              "Wrong DICT byte 31");
}

TEST(CFFOperands, DictRealsKeepTheirExponentWhenCut) {
    struct Case {
        double value;
        std::string text;
        std::vector<uint8_t> bytes; // empty: not checked
    };
    // After prefix 30 each half byte is a digit or a sign: A is the point, E the minus, F the end.
    // -12.5 is E 1 2 A 5 F, and -0.5 gets a second F to fill its last byte. The long values are
    // cut to 11 characters. Digits are dropped before the exponent, because losing "E-7" would
    // change the value ten million times.
    const std::vector<Case> cases = {
        {0.001, "0.001", {30, 0x0A, 0x00, 0x1F}}, {-0.5, "-0.5", {30, 0xE0, 0xA5, 0xFF}},
        {0.00048828125, "0.000488281", {}},       {1.2345678901e-7, "1.234567E-7", {}},
        {-12.5, "-12.5", {30, 0xE1, 0x2A, 0x5F}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(TCFFObject::DictRealText(c.value)), c.text);
        TMemoryStream s;
        TCFFObject::WriteDictReal(s, c.value);
        if (!c.bytes.empty()) {
            EXPECT_EQ(Bytes(s), c.bytes) << c.text;
        }
        // Skips the prefix byte, which ReadDictReal expects its caller to have consumed.
        s.SetPosition(1);
        // The tolerance is relative, since the cut text keeps about seven significant digits:
        // 1.234567 for 1.2345678901 is off by some 7e-7 of the value.
        EXPECT_NEAR(TCFFObject::ReadDictReal(s), c.value, std::fabs(c.value) * 1e-6) << c.text;
    }
}

// An INDEX of string items written from the given strings.
std::vector<uint8_t> StringIndexBytes(const std::vector<std::string>& aItems) {
    TCFFStringIndex index(nullptr, nullptr);
    for (const std::string& item : aItems) {
        index.fStrings.push_back(Utf8ToUtf16(item));
    }
    TMemoryStream s;
    index.SaveToStream(s);
    return Bytes(s);
}

TEST(CFFIndex, OffSizeGrowsWithTheData) {
    // An empty INDEX is its two-byte count and nothing else, without an offset size.
    EXPECT_EQ(StringIndexBytes({}), (std::vector<uint8_t>{0, 0}));
    // Byte 2 is the offset size. Offsets count from 1, so 200 characters end at offset 201, which
    // fits one byte, while 255 end at 256 and need two.
    EXPECT_EQ(StringIndexBytes({std::string(200, 'a')})[2], 1);
    EXPECT_EQ(StringIndexBytes({std::string(255, 'a')})[2], 2);
    const std::vector<uint8_t> bytes = StringIndexBytes({"ab", "", "cde"});
    // Count 3, offset size 1, then four offsets 1, 3, 3, 6 for three items. The repeated 3 is the
    // empty string, and the last offset marks the end of the data.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 3, 1, 1, 3, 3, 6, 'a', 'b', 'c', 'd', 'e'}));
    TBytesStream in(bytes);
    TCFFStringIndex back(nullptr, nullptr);
    back.LoadFromStream(in);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.GetString(2), u"cde");
    EXPECT_EQ(back.GetString(1), u"");
    // The stream must stop right behind the last item, because in a CFF font another structure can
    // follow directly.
    EXPECT_EQ(in.Position(), static_cast<int64_t>(bytes.size()));
}

TEST(CFFIndex, HostileIndexesRaiseBeforeReadingItems) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // Each case fails a different check. The fourth claims 65535 items with four-byte offsets,
    // 262144 bytes of offsets, but has only four bytes. In the sixth the offset 2 comes after 3.
    // In the last the offset 4 asks for three bytes of data where two are present.
    const std::vector<Case> cases = {
        {{0}, "Failed to read CFF INDEX: count"},
        {{0, 1, 0, 1, 1}, "Invalid CFF INDEX offSize 0"},
        {{0, 1, 5, 0, 0, 0, 0, 1}, "Invalid CFF INDEX offSize 5"},
        {{0xFF, 0xFF, 4, 0, 0, 0, 1}, "Failed to read CFF INDEX: offset array of 65535 items"},
        {{0, 1, 1, 2, 3, 'a'}, "Invalid CFF INDEX: first offset 2 is not 1"},
        {{0, 2, 1, 1, 3, 2, 'a', 'b'}, "Invalid CFF INDEX: offset 2 decreases"},
        {{0, 1, 1, 1, 4, 'a', 'b'}, "Invalid CFF INDEX: offset 4 beyond the end of the data"},
    };
    for (const Case& c : cases) {
        TBytesStream in(c.bytes);
        TCFFStringIndex index(nullptr, nullptr);
        EXPECT_EQ(MessageOf([&] { index.LoadFromStream(in); }), c.message);
        // A refused INDEX leaves no items behind.
        EXPECT_EQ(index.Count(), 0);
    }
}

TEST(CFFStrings, StandardStringsAndCustomSIDs) {
    TCFFFont font;
    EXPECT_EQ(font.SetStringBySID(u"florin"), 101);
    EXPECT_EQ(font.SetStringBySID(u".notdef"), 0);
    // The last of the standard strings, which take SIDs 0 to 390. The next new string therefore
    // starts at 391.
    EXPECT_EQ(font.SetStringBySID(u"Semibold"), 390);
    // The lookup respects letter case, so this isn't the standard "florin". Asking again below
    // returns the same 391 and adds nothing.
    EXPECT_EQ(font.SetStringBySID(u"Florin"), 391);
    EXPECT_EQ(font.SetStringBySID(u"uni0041.alt"), 392);
    EXPECT_EQ(font.SetStringBySID(u"Florin"), 391);
    // Glyph and font names lose what PostScript names may not hold; Top DICT strings keep it.
    EXPECT_EQ(font.SetStringBySID(u"a(b)"), 393);
    EXPECT_EQ(font.GetStringBySID(393), u"ab");
    EXPECT_EQ(font.SetStringBySID(u"DejaVu Sans", false), 394);
    EXPECT_EQ(font.GetStringBySID(394), u"DejaVu Sans");
    EXPECT_EQ(font.GetStringBySID(101), u"florin");
    // One past the last string added; unknown SIDs, negative ones too, give empty text and don't
    // raise.
    EXPECT_EQ(font.GetStringBySID(395), u"");
    EXPECT_EQ(font.GetStringBySID(-1), u"");
    EXPECT_EQ(CFFDictOperatorName(0), u"Version (0)");
    EXPECT_EQ(CFFDictOperatorName(1000), u"Out of bounds 1000");
}

TEST(CFFOperandStack, LimitsAndOrder) {
    TCFFOperandStack stack;
    for (int i = 0; i < 48; ++i) {
        stack.Push(i);
    }
    // The refused operand isn't stored: the Pop below still finds 47 on top.
    EXPECT_EQ(MessageOf([&] { stack.Push(48); }), "Stack overflow");
    // Shift takes the oldest operand and Pop the newest, so operators can read their operands in
    // the order in which they were written.
    EXPECT_EQ(stack.Shift(), 0);
    EXPECT_EQ(stack.Pop(), 47);
    stack.Push(100); // room made by Shift
    EXPECT_EQ(stack.Count, 47);
    // 48 operands less two taken plus one pushed leaves 47.
    EXPECT_EQ(MessageOf([&] { stack.CheckEmpty(true); }), "Expected empty stack but still 47 items left");
    stack.Clear();
    EXPECT_EQ(MessageOf([&] { stack.Shift(); }), "Stack underflow");
    EXPECT_EQ(MessageOf([&] { stack.Pop(); }), "Stack underflow");
}

// A DICT of the given bytes read into a fresh entry of a font set.
struct TDictFixture {
    TCFFFont font;
    // Members are initialised in the order of their declaration, so font has to stay above entry.
    TCFFFontEntry* entry = font.AddEntry();
};

TEST(CFFDict, PrivateDictReadsWidthsAndStopsAtFortyEightOperands) {
    TDictFixture f;
    // 139 + n is the one-byte form of n, followed by its operator: 20 sets the default width, 21
    // the nominal width, and the pair 12 14 is ForceBold.
    std::vector<uint8_t> dict = {139 + 20, 20, 139 + 7, 21, 139 + 1, 12, 14};
    TBytesStream data(dict);
    TCFFPrivateDICT privateDict(&f.font, f.entry);
    privateDict.LoadFromStream(data, data);
    EXPECT_EQ(f.entry->fDefaultWidthX, 20);
    EXPECT_EQ(f.entry->fNominalWidthX, 7);
    EXPECT_TRUE(f.entry->fForceBold);

    // Forty-eight operands of 1, then the operator 12 12, then a default width of 50. The width
    // remains 0 and nothing is raised, so what follows the full set of operands isn't applied.
    std::vector<uint8_t> full(52, 139 + 1);
    full[48] = 12;
    full[49] = 12;
    full[50] = 139 + 50;
    full[51] = 20;
    TBytesStream fullData(full);
    // A fresh entry, because the first one already has a default width of 20.
    TDictFixture g;
    TCFFPrivateDICT second(&g.font, g.entry);
    second.LoadFromStream(fullData, fullData);
    EXPECT_EQ(g.entry->fDefaultWidthX, 0);

    // An escaped operator that isn't known is reported with both of its bytes.
    TBytesStream wrong(std::vector<uint8_t>{139, 12, 16});
    EXPECT_EQ(MessageOf([&] { second.LoadFromStream(wrong, wrong); }), "Wrong DICT bytes 12 16");
}

TEST(CFFDict, PrivateDictWritesItsDefaultsAway) {
    TDictFixture f;
    f.entry->fDefaultWidthX = 200;
    f.entry->fNominalWidthX = 0;
    TMemoryStream s;
    TCFFPrivateDICT(&f.font, f.entry).SaveToStream(s);
    // 247 92 is 200, as 0 * 256 + 92 + 108, and 20 is its operator. The nominal width of 0 equals
    // the format's default and is left out. The first three bytes are -15 0 for BlueValues, which
    // is written although the test sets nothing for it.
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{124, 139, 6, 247, 92, 20}));
}

TEST(CFFDict, FDSelectWithoutROSRaises) {
    TDictFixture f;
    // Operand 10 with operator 12 37, FDSelect, and no ROS operator before it. The offset 10 lies
    // beyond these three bytes, but the missing ROS is what gets reported.
    TBytesStream data(std::vector<uint8_t>{139 + 10, 12, 37});
    TCFFTopDICT dict(&f.font, f.entry);
    EXPECT_EQ(MessageOf([&] { dict.LoadFromStream(data, data); }),
              "CFF font not marked containing CID data, yet an FDSelect operator exists");
}

TEST(CFFDict, PredefinedCharsetsLoadNoNames) {
    // For the charset operator 15 the operands 0, 1 and 2 name predefined charsets and aren't
    // positions in the data. No names are loaded, and asking for one gives empty text.
    for (uint8_t offset : {0, 1, 2}) {
        TDictFixture f;
        TBytesStream data(std::vector<uint8_t>{static_cast<uint8_t>(139 + offset), 15});
        TCFFTopDICT dict(&f.font, f.entry);
        dict.LoadFromStream(data, data);
        EXPECT_EQ(f.entry->fCharSet->Count(), 0);
        EXPECT_EQ(f.entry->fCharSet->GetGlyphName(0), u"");
    }
}

TEST(CFFDict, FontDictsTakeOnlyTheirPrivateDict) {
    // A Font DICT whose FDArray operator points back at the FDArray itself would read it for ever.
    // Layout: FDArray INDEX at 0 with one Font DICT "0 FDArray 0 CharStrings 2 20 Private"; the Private
    // DICT at 20 sets defaultWidthX 5.
    std::vector<uint8_t> data(22, 0);
    // One item with offsets 1 and 9, so the Font DICT is the eight bytes that start at the first
    // 139.
    const uint8_t head[] = {0, 1, 1, 1, 9, 139, 12, 36, 139, 17, 139 + 2, 139 + 20, 18};
    std::copy(std::begin(head), std::end(head), data.begin());
    data[20] = 139 + 5;
    data[21] = 20;
    TDictFixture f;
    // Set by hand, because no Top DICT with an ROS operator is read here.
    f.entry->fIsCID = true;
    // The collector is shared by the whole program; without this, warnings from other tests would
    // be counted below.
    TWarningCollector::Clear();
    TBytesStream in(data);
    f.entry->fFDArray->LoadFromStream(in);
    ASSERT_EQ(f.entry->fFDArray->Count(), 1);
    EXPECT_EQ(f.entry->fFDArray->GetItem(0)->fDefaultWidthX, 5);
    // The nested array stays empty, which shows that the operator pointing back wasn't followed.
    EXPECT_EQ(f.entry->fFDArray->GetItem(0)->fFDArray->Count(), 0);
    // Two warnings match the two operators, FDArray and CharStrings, that come before Private in
    // the Font DICT.
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 2);
}

// A CharStrings INDEX of n empty charstrings for the charset and FDSelect readers.
void GiveGlyphs(TCFFFontEntry& aEntry, int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) {
        aEntry.fCharStrings->AddItem();
    }
}

TEST(CFFCharset, FormatsZeroToTwoAndCIDNames) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool cid;
        std::vector<std::u16string> names;
    };
    // Glyph 0 isn't stored and is .notdef by definition. Format 0 lists an SID per glyph. Formats
    // 1 and 2 store a first SID and how many more follow it, in one byte and in two: 34 with 1
    // more gives "A" and "B". In a CID font the same numbers are CIDs and turn into names such as
    // "cid7".
    const std::vector<Case> cases = {
        {{0, 0, 34, 0, 101}, false, {u".notdef", u"A", u"florin"}},
        {{1, 0, 34, 1}, false, {u".notdef", u"A", u"B"}},
        {{2, 0, 66, 0, 1}, false, {u".notdef", u"a", u"b"}},
        {{2, 0, 7, 0, 0, 0, 9, 0, 0}, true, {u".notdef", u"cid7", u"cid9"}},
    };
    for (const Case& c : cases) {
        TDictFixture f;
        f.entry->fIsCID = c.cid;
        // Has to come before loading: a charset doesn't store its length, so the reader goes on
        // until the glyphs of the CharStrings INDEX are covered.
        GiveGlyphs(*f.entry, 3);
        TBytesStream in(c.bytes);
        f.entry->fCharSet->LoadFromStream(in);
        EXPECT_EQ(f.entry->fCharSet->fGlyphNames, c.names);
    }
    TDictFixture f;
    GiveGlyphs(*f.entry, 40000);
    // 39999 SIDs of two bytes would be needed, and one is there.
    TBytesStream shortData(std::vector<uint8_t>{0, 0, 34});
    EXPECT_EQ(MessageOf([&] { f.entry->fCharSet->LoadFromStream(shortData); }),
              "Failed to read CFF charset: 39999 glyph names");
    // The range covers glyphs 1 to 4, the first and 3 more, so the next one is missing at glyph 5.
    TBytesStream shortRange(std::vector<uint8_t>{1, 0, 34, 3});
    EXPECT_EQ(MessageOf([&] { f.entry->fCharSet->LoadFromStream(shortRange); }),
              "Failed to read CFF charset: range at glyph 5");
}

TEST(CFFFDSelect, FormatsZeroAndThreeAreCheckedAgainstTheFDArray) {
    TDictFixture f;
    GiveGlyphs(*f.entry, 4);
    // Two Font DICTs, so 0 and 1 are the only numbers that FDSelect data may name.
    f.entry->fFDArray->fEntries.Add(std::make_unique<TCFFFontEntry>(&f.font));
    f.entry->fFDArray->fEntries.Add(std::make_unique<TCFFFontEntry>(&f.font));
    TCFFFDSelect& select = *f.entry->fFDSelect;
    // Two ranges: Font DICT 0 from glyph 0, Font DICT 1 from glyph 1. The closing 4 is the end of
    // the last range and must agree with the glyph count.
    TBytesStream format3(std::vector<uint8_t>{3, 0, 2, 0, 0, 0, 0, 1, 1, 0, 4});
    select.LoadFromStream(format3);
    EXPECT_EQ(select.fEntries.Vector(), (std::vector<int32_t>{0, 1, 1, 1}));
    // One byte per glyph after the format byte. Loading it replaces the entries of format 3.
    TBytesStream format0(std::vector<uint8_t>{0, 1, 0, 1, 0});
    select.LoadFromStream(format0);
    EXPECT_EQ(select.GetItem(3), 0);
    EXPECT_EQ(MessageOf([&] { select.GetItem(4); }), "CFF FDSelect has no Font DICT for glyph 4");
    TBytesStream badFD(std::vector<uint8_t>{0, 1, 2, 1, 0});
    EXPECT_EQ(MessageOf([&] { select.LoadFromStream(badFD); }), "CFF FDSelect names Font DICT 2 of 2");
    // The single range ends at 9, but there are only four glyphs.
    TBytesStream badRange(std::vector<uint8_t>{3, 0, 1, 0, 0, 0, 0, 9});
    EXPECT_EQ(MessageOf([&] { select.LoadFromStream(badRange); }), "Invalid CFF FDSelect range 0");
    // Claims 65535 ranges of three bytes with two bytes left, and is refused as a whole instead of
    // range by range.
    TBytesStream manyRanges(std::vector<uint8_t>{3, 0xFF, 0xFF, 0, 0});
    EXPECT_EQ(MessageOf([&] { select.LoadFromStream(manyRanges); }),
              "Failed to read CFF FDSelect: 65535 ranges");
    TBytesStream format1(std::vector<uint8_t>{1});
    EXPECT_EQ(MessageOf([&] { select.LoadFromStream(format1); }), "Unsupported FDSelect format!");
}

} // namespace
} // namespace QM_UNITY_ID
