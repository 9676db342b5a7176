// WOFF and WOFF2 written from real fonts and read back: every table comes back as the font held it;
// glyf and loca, stored transformed, come back as records whose transform is the source's.
#include "fontio/woff2_glyf_transform.h"
#include "fontio/woff_reader.h"
#include "fontio/woff_writer.h"

#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Puts a font's glyf and loca into WOFF2 transformed form, so two fonts whose records are laid out
// differently can still be compared. The font must hold head, maxp, glyf and loca, since none of
// the lookups is checked for null. A refused transform is reported as a failure here, but the
// function still returns whatever is in the buffer.
std::vector<uint8_t> TransformOf(TSimpleTrueTypeFont& aFont) {
    TTrueTypeTableInfoList& tables = aFont.Tables();
    TTrueTypeTableInfo* head = tables.GetTableByTag(u"head");
    TTrueTypeTableInfo* maxp = tables.GetTableByTag(u"maxp");
    std::vector<uint8_t> out;
    // The glyph count sits at byte 4 of maxp, after the version, and the loca format at byte 50 of
    // head, where 0 means 16-bit and 1 means 32-bit offsets.
    EXPECT_TRUE(TransformGlyfRecords(tables.GetTableByTag(u"glyf")->Bytes(),
                                     tables.GetTableByTag(u"loca")->Bytes(),
                                     LoadBigEndian<uint16_t>(maxp->Stream().Memory() + 4),
                                     LoadBigEndian<int16_t>(head->Stream().Memory() + 50), out));
    return out;
}

class WOFFRoundTripTest : public ::testing::TestWithParam<const char*> {};

// The source is loaded apart from the writer, so the expected bytes never pass through the code
// under test. One writer serves both versions, so the WOFF2 pass also shows that the WOFF save
// left the loaded font usable.
TEST_P(WOFFRoundTripTest, TablesComeBackAsTheFontHeldThem) {
    const std::u16string path = Utf8ToUtf16(GetParam());
    TSimpleTrueTypeFont source;
    source.LoadFromFile(path);
    TWOFFExporter writer;
    writer.LoadTTFFromFile(path);
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        TMemoryStream woff;
        if (version == 1) {
            writer.SaveWOFFToStreamWoff(woff);
        } else {
            writer.SaveWOFFToStreamWoff2(woff);
        }
        woff.SetPosition(0);
        TWOFFImporter reader;
        reader.LoadWOFFFromStream(woff);
        EXPECT_EQ(reader.WoffVersion(), version);
        TMemoryStream sfnt;
        reader.SaveTTFToStream(sfnt);
        sfnt.SetPosition(0);
        TSimpleTrueTypeFont back;
        back.LoadFromStream(sfnt);
        // With equal counts, finding each source tag in the loop below also rules out added
        // tables.
        ASSERT_EQ(back.Tables().Count(), source.Tables().Count());
        // A font without glyf has nothing skipped, so its tables are compared byte by byte in
        // WOFF2 too.
        const bool transformed = version == 2 && source.Tables().GetTableByTag(u"glyf") != nullptr;
        for (TTrueTypeTableInfo* table : source.Tables()) {
            const std::u16string tag = table->Tag();
            SCOPED_TRACE(Utf16ToUtf8(tag));
            TTrueTypeTableInfo* other = back.Tables().GetTableByTag(tag);
            ASSERT_NE(other, nullptr);
            if (transformed && (tag == u"glyf" || tag == u"loca")) {
                continue;
            }
            std::vector<uint8_t> expected = table->Stream().ToBytes();
            std::vector<uint8_t> actual = other->Stream().ToBytes();
            if (tag == u"head") {
                // checkSumAdjustment is the sfnt's own.
                std::fill_n(expected.begin() + 8, 4, 0);
                std::fill_n(actual.begin() + 8, 4, 0);
            }
            EXPECT_EQ(actual, expected);
            // A WOFF directory stores each table's original checksum, while a WOFF2 directory has
            // no such field, so there the reader has to work it out. For head it is compared in
            // version 1 only.
            if (version == 1 || tag != u"head") {
                EXPECT_EQ(other->Entry.CheckSum, table->Entry.CheckSum);
            }
        }
        // This covers the two tables skipped in the loop. Without the condition, a font lacking
        // glyf would dereference null in TransformOf.
        if (transformed) {
            EXPECT_EQ(TransformOf(back), TransformOf(source));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, WOFFRoundTripTest,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"));

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
