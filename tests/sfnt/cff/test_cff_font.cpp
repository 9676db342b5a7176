// The whole CFF table: header and Name INDEX checks, the layout of a written table (charset SIDs, String
// INDEX, reserved offsets with zeros before the charset, Top DICT strings), and the "CFF " table object.

#include "cff_test_support.h"
#include "sfnt/cff/cff_table.h"

#include "fontdata/records/font_data_types.h"
#include "outline/outline_metrics.h"
#include "rtl/bounded_streams.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// Feeds hand-built byte arrays to the CFF reader and checks the bytes the writer produces. Concat
// joins header and INDEX fragments into one stream, and MessageOf turns a raised Exception into
// its text, so that success and failure compare as strings. TWrittenFont builds and saves a small
// font in its constructor, so the writing tests find its bytes and the entry's offsets ready. They
// then read the bytes directly or load them into a second table.
std::string MessageOf(const std::function<void()>& aCall) {
    try {
        aCall();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> aParts) {
    std::vector<uint8_t> out;
    for (const auto& part : aParts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// An INDEX with a two-byte count of 0 ends there; no offset size, offsets or data follow.
const std::vector<uint8_t> kEmptyIndex = {0, 0};

TEST(CFFFontReading, HeaderChecks) {
    struct Case {
        std::vector<uint8_t> header;
        std::string message;
    };
    // The header bytes are major version, minor version, header size and offset size. In the
    // second case the size is 5, so the byte 99 must be skipped to find the Name INDEX. The last
    // case is not a short stream: the empty INDEXes supply zeros, so its header size reads as 0.
    const std::vector<Case> cases = {
        {{1, 0, 4, 2}, "(nothing raised)"},      {{1, 0, 5, 4, 99}, "(nothing raised)"},
        {{2, 0, 5, 4, 0}, "Invalid CFF header"}, {{1, 0, 3, 4}, "Invalid CFF header"},
        {{1, 0, 4, 5}, "Invalid CFF header"},    {{1, 0}, "Invalid CFF header"}};
    for (const Case& c : cases) {
        TBytesStream in(Concat({c.header, kEmptyIndex, kEmptyIndex, kEmptyIndex, kEmptyIndex}));
        TCFFFont font;
        EXPECT_EQ(MessageOf([&] { font.LoadFromStream(in); }), c.message);
        EXPECT_EQ(font.Count(), 0);
    }
}

TEST(CFFFontReading, OnlyTheFirstFontOfASetIsRead) {
    // Two names "A" and "B", two Top DICTs giving the version SIDs 391 and 392 ("v1", "v2").
    const std::vector<uint8_t> names = {0, 2, 1, 1, 2, 3, 'A', 'B'};
    // Byte 28 introduces a two-byte integer: 1 * 256 + 135 = 391, the first SID after the 391
    // standard strings, and operator 0 is version. The offsets 1, 5, 9 count from 1 and give each
    // DICT four bytes.
    const std::vector<uint8_t> dicts = {0, 2, 1, 1, 5, 9, 28, 1, 135, 0, 28, 1, 136, 0};
    const std::vector<uint8_t> strings = {0, 2, 1, 1, 3, 5, 'v', '1', 'v', '2'};
    TBytesStream in(Concat({{1, 0, 4, 1}, names, dicts, strings, kEmptyIndex}));
    TCFFFont font;
    font.LoadFromStream(in);
    ASSERT_EQ(font.Count(), 1);
    EXPECT_EQ(font.GetItem(0)->fFontName, u"A");
    EXPECT_EQ(font.GetItem(0)->fVersion, u"v1");
    // The empty Global Subr INDEX still gets a bias: Type 2 charstrings use 107 for fewer than
    // 1240 subroutines.
    EXPECT_EQ(font.fSubrsGlobal->fBias, 107);

    TBytesStream mismatch(Concat({{1, 0, 4, 1}, names, kEmptyIndex, kEmptyIndex, kEmptyIndex}));
    TCFFFont other;
    EXPECT_EQ(MessageOf([&] { other.LoadFromStream(mismatch); }),
              "Invalid CFF data, name index count does not match top dictionary count");
}

// A font of three glyphs, ".notdef", "A" and a name that is no standard string, written as a table.
struct TWrittenFont {
    explicit TWrittenFont(std::u16string aFamilyName = u"") {
        entry->fFontName = u"Test Font(1)";
        entry->fFamilyName = aFamilyName;
        entry->fFontContainer = layers.font.get();
        // The thousandth scale, as for 1000 units per em: no FontMatrix is written.
        ScaleMatrix(entry->Matrix2, 0.001, 0.001);
        for (const char16_t* name : {u".notdef", u"A", u"A.ss01"}) {
            entry->fCharSet->Add(name);
        }
        auto contour = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
        contour->AddNewPointDouble(10, 0, true);
        contour->AddNewPointDouble(300, 700, true);
        contour->AddNewPointDouble(590, 0, true);
        // Only glyph 1 gets an outline and a width; glyphs 0 and 2 stay empty.
        layers.Layer(1)->Outline()->Elements().AddPath(std::move(contour));
        layers.Layer(1)->Metrics()->InitAW(600);
        // Saving comes last, since it needs the finished entry and the tests use fOffsetCharset as
        // it stands afterwards.
        table.SaveToStream(data);
        bytes = data.ToBytes();
    }

    TLayerFont layers{3};
    TTableCFF table{Tag("CFF ")};
    // Initialised from table, so it must stay declared below it.
    TCFFFontEntry* entry = table.CFFFont().AddEntry();
    TMemoryStream data;
    std::vector<uint8_t> bytes;
};

TEST(CFFFontWriting, CharsetSIDsAndTheStringIndex) {
    TWrittenFont f;
    // The offset counts from the start of the table, which was written at position 0, so it
    // indexes bytes directly.
    const int32_t charset = f.entry->fOffsetCharset;
    ASSERT_LT(static_cast<size_t>(charset + 5), f.bytes.size());
    // Format 0, then one two-byte SID per glyph except .notdef: "A" is standard string 34, and
    // "A.ss01" is 1 * 256 + 135 = 391, the first entry of the String INDEX.
    EXPECT_EQ(std::vector<uint8_t>(f.bytes.begin() + charset, f.bytes.begin() + charset + 5),
              (std::vector<uint8_t>{0, 0, 34, 1, 135}));
    EXPECT_EQ(f.table.CFFFont().fNonStdStrings->GetString(0), u"A.ss01");

    TTableCFF back(Tag("CFF "));
    f.data.SetPosition(0);
    back.LoadFromStream(f.data);
    ASSERT_EQ(back.GlyphCount(), 3);
    EXPECT_EQ(back.GetGlyphName(2), u"A.ss01");
    // An index equal to the glyph count gives an empty name instead of raising.
    EXPECT_EQ(back.GetGlyphName(3), u"");
    EXPECT_EQ(back.fFirstFont->fFontName, u"TestFont1");
    TLayerFont drawn;
    back.GetGlyphOutlines(1, nullptr, drawn.Layer());
    EXPECT_EQ(PlainOutline(*drawn.Layer()).contours,
              (std::vector<std::vector<TPlainPoint>>{{{10, 0, true}, {300, 700, true}, {590, 0, true}}}));
}

TEST(CFFFontWriting, TheGapBeforeTheCharsetIsZeroAndEmptyStringsAreLeftOut) {
    TWrittenFont f;
    // Walk the header and the four INDEXes to the end of the Global Subr INDEX.
    TBytesStream in(f.bytes);
    // Position 4 is just past the header, and each load leaves the stream behind the INDEX it
    // read.
    in.SetPosition(4);
    TCFFStringIndex skip(nullptr, nullptr);
    for (int k = 0; k < 4; ++k) {
        skip.LoadFromStream(in);
    }
    const int64_t end = in.Position();
    ASSERT_LE(end, f.entry->fOffsetCharset);
    EXPECT_EQ(std::vector<uint8_t>(f.bytes.begin() + end, f.bytes.begin() + f.entry->fOffsetCharset),
              std::vector<uint8_t>(static_cast<size_t>(f.entry->fOffsetCharset - end), 0));
    // A family name adds its SID (two bytes) and the operator.
    TWrittenFont named(u"Family");
    // The Top DICT grows by 3 bytes; the String INDEX grows by 7, six letters of "Family" and one
    // more one-byte offset.
    EXPECT_EQ(named.entry->fOffsetCharset - f.entry->fOffsetCharset, 3 + 7);
}

TEST(CFFFontWriting, OnlyOneFontIsWritten) {
    TCFFFont font;
    TMemoryStream out;
    EXPECT_EQ(MessageOf([&] { font.SaveToStream(out); }),
              "OpenType fonts with CFF based outlines require exactly one font!");
    TDevNullStream null;
    const uint8_t b[5] = {1, 2, 3, 4, 5};
    // The stream keeps no data to compare, but its size and position must advance as in a real
    // one.
    null.WriteBuffer(b, 5);
    EXPECT_EQ(null.Size(), 5);
    EXPECT_EQ(null.Position(), 5);
}

TEST(CFFTable, TagsEmptyNameIndexAndStreamPosition) {
    EXPECT_EQ(MessageOf([] { TTableCFF table(Tag("CFF2")); }), "Creating Fonttable TTableCFF with tag CFF2");
    TTableCFF shortTag(Tag("CFF"));
    EXPECT_EQ(TagToString(shortTag.TableTag()), u"CFF ");

    TTableCFF empty(Tag("CFF "));
    TBytesStream in(Concat({{1, 0, 4, 1}, kEmptyIndex, kEmptyIndex, kEmptyIndex, kEmptyIndex}));
    empty.LoadFromStream(in);
    // With no font in the Name INDEX, the count and name queries must still answer.
    EXPECT_EQ(empty.GlyphCount(), 0);
    EXPECT_EQ(empty.GetGlyphName(0), u"");

    TWrittenFont f;
    TMemoryStream shifted;
    const uint8_t before[7] = {9, 9, 9, 9, 9, 9, 9};
    shifted.WriteBuffer(before, 7);
    f.table.SaveToStream(shifted);
    // Offsets in the table are relative to its own start, so seven bytes in front must not change
    // any of them. This is also the second save of the same table, so saving must be repeatable.
    EXPECT_EQ(std::vector<uint8_t>(shifted.Memory() + 7, shifted.Memory() + shifted.Size()), f.bytes);
}

} // namespace
} // namespace QM_UNITY_ID
