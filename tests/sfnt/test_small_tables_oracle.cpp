// The fixed-size and small tables of real fonts, read and written again, judged by their own bytes and
// by fontTools: our bytes equal the original's bar the differences the tables make on purpose (a head's
// fixed fields, maxp 0.5 held as 1.0, post 1.0 held as 2.0, a metrics
// table's count of full records), and fontTools decompiles ours to the original's fields.

#include "sfnt/font_header_tables.h"
#include "sfnt/gasp_table.h"
#include "sfnt/meta_table.h"
#include "sfnt/metrics_tables.h"
#include "sfnt/os2_table.h"
#include "sfnt/post_table.h"
#include "sfnt/signature_table.h"
#include "sfnt/volt_source_table.h"

#include "sfnt_test_fonts.h"
#include "support/python_oracle.h"
#include "table_test_support.h"

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::BigEndianAt;
using qm::testing::FontTableBytes;

namespace QM_UNITY_ID {
namespace {

// argv: the font, a path for the font with our tables spliced in as raw bytes, then per table its tag,
// the file of our bytes and the count of full metric records our table chose (-1 for tables without).
// Prints "<tag> equal" or the first field that differs.
constexpr const char* kCompareTables = R"PY(
import sys
from fontTools.ttLib import TTFont, getTableClass
from fontTools.ttLib.tables.DefaultTable import DefaultTable

font = TTFont(sys.argv[1], lazy=False)
order = font.getGlyphOrder()
skip = {'tableTag', 'extraNames', 'mapping', 'glyphOrder', 'data'}
spliced_path = sys.argv[2]
args = sys.argv[3:]
ours_raw = {}
counts = {}
for i in range(0, len(args), 3):
    tag, path, count = args[i], args[i + 1], int(args[i + 2])
    original = font[tag]
    if tag == 'hmtx' and count >= 0:
        font['hhea'].numberOfHMetrics = count
    if tag == 'vmtx' and count >= 0:
        font['vhea'].numberOfVMetrics = count
    ours = getTableClass(tag)(tag)
    ours_raw[tag] = bytearray(open(path, 'rb').read())
    ours.decompile(bytes(ours_raw[tag]), font)
    if count >= 0:
        counts[tag] = count
    differs = None
    for key, value in vars(original).items():
        if key in skip:
            continue
        # The versions our tables hold on purpose: maxp 1.0, post 2.0 for 1.0.
        if (tag, key) in (('maxp', 'tableVersion'), ('post', 'formatType')):
            continue
        theirs = getattr(ours, key, None)
        if key == 'panose':
            value, theirs = vars(value), vars(theirs)
        if theirs != value:
            differs = '%s %s: %r, ours %r' % (tag, key, value, theirs)
            break
    if differs is None and tag == 'post' and original.formatType in (1.0, 2.0):
        if ours.glyphOrder != order:
            differs = 'post names differ from getGlyphOrder()'
    print(differs if differs else tag + ' equal')

# The font with our tables: the metrics headers carry the counts our metrics tables chose.
spliced = TTFont(sys.argv[1], recalcBBoxes=False, recalcTimestamp=False)
headers = (('hhea', 'hmtx', 'numberOfHMetrics'), ('vhea', 'vmtx', 'numberOfVMetrics'))
for header, metrics, _ in headers:
    if header in ours_raw and metrics in counts:
        ours_raw[header][34:36] = counts[metrics].to_bytes(2, 'big')
for tag, data in ours_raw.items():
    raw = DefaultTable(tag)
    raw.data = bytes(data)
    spliced[tag] = raw
for header, metrics, field in headers:
    if header not in ours_raw and metrics in counts:
        setattr(spliced[header], field, counts[metrics])
spliced.save(spliced_path)
)PY";

// One table after its trip through our classes: the bytes we saved and, for hmtx and vmtx, the
// count of full records that goes with them. Neither metrics table stores that count, so its bytes
// alone could not be read back.
struct TRoundTrip {
    std::vector<uint8_t> Written;
    // Stays -1 for tables without metric records; kCompareTables patches hhea or vhea only for a
    // count of 0 or more.
    int32_t FullRecords = -1;
};

// The tag is an array of exactly five chars, four and the closing zero, so a literal of another
// length does not compile. Only the bytes are returned, which leaves FullRecords at -1. A table
// that needs values from other tables before it loads cannot go through here and is set up by hand
// in RoundTrip.
template <class T> TRoundTrip ReadAndWrite(const std::vector<uint8_t>& aTable, const char (&aTag)[5]) {
    T table(Tag(aTag));
    qm::testing::LoadTable(table, aTable);
    return {qm::testing::SavedTable(table)};
}

// Our table read from the font's bytes and written again.
TRoundTrip RoundTrip(const std::vector<uint8_t>& aFile, const std::string& aTag) {
    const auto bytes = [&](const char(&tag)[5]) { return FontTableBytes(aFile, tag); };
    if (aTag == "head") {
        return ReadAndWrite<TTableHead>(bytes("head"), "head");
    }
    if (aTag == "hhea") {
        return ReadAndWrite<TTableHhea>(bytes("hhea"), "hhea");
    }
    if (aTag == "vhea") {
        return ReadAndWrite<TTableVhea>(bytes("vhea"), "vhea");
    }
    if (aTag == "maxp") {
        return ReadAndWrite<TTableMaxp>(bytes("maxp"), "maxp");
    }
    if (aTag == "OS/2") {
        return ReadAndWrite<TTableOS_2>(bytes("OS/2"), "OS/2");
    }
    if (aTag == "post") {
        return ReadAndWrite<TTablePost>(bytes("post"), "post");
    }
    if (aTag == "gasp") {
        return ReadAndWrite<TTableGasp>(bytes("gasp"), "gasp");
    }
    if (aTag == "meta") {
        return ReadAndWrite<TTableMeta>(bytes("meta"), "meta");
    }
    if (aTag == "DSIG") {
        return ReadAndWrite<TTableDSIG>(bytes("DSIG"), "DSIG");
    }
    // The tables from here on do not describe themselves: their record counts or entry size stand
    // in other tables and must be set before LoadTable, or the bytes would be cut up wrongly.
    const uint16_t numGlyphs = qm::testing::FontNumGlyphs(aFile);
    if (aTag == "hmtx") {
        TTableHmtx hmtx(Tag("hmtx"));
        hmtx.InitializeNumGlyphs(numGlyphs);
        // Offset 34 holds numberOfHMetrics, the last two bytes of hhea. That many records carry an
        // advance and a bearing; the glyphs after them have a bearing only.
        hmtx.SetNumberOfHMetrics(static_cast<int32_t>(BigEndianAt(bytes("hhea"), 34, 2)));
        qm::testing::LoadTable(hmtx, bytes("hmtx"));
        std::vector<uint8_t> written = qm::testing::SavedTable(hmtx);
        // The count is our table's own choice and may differ from the one set above, so it is
        // taken from the table after saving and travels with the bytes.
        return {written, hmtx.numberOfHMetrics()};
    }
    if (aTag == "vmtx") {
        TTableVmtx vmtx(Tag("vmtx"));
        vmtx.InitializeNumGlyphs(numGlyphs);
        vmtx.SetNumOfLongVerMetrics(static_cast<uint16_t>(BigEndianAt(bytes("vhea"), 34, 2)));
        qm::testing::LoadTable(vmtx, bytes("vmtx"));
        std::vector<uint8_t> written = qm::testing::SavedTable(vmtx);
        return {written, vmtx.NumOfLongVerMetrics()};
    }
    if (aTag == "loca") {
        const std::vector<uint8_t> table = bytes("loca");
        TTableLoca loca(Tag("loca"));
        // The entry size comes from head: format 0 has two-byte offsets, otherwise they are read
        // as four bytes.
        loca.indexToLocFormat = static_cast<int16_t>(BigEndianAt(bytes("head"), 50, 2));
        // loca has one entry more than there are glyphs, since the last one marks the end of the
        // glyph data. A short table of 8 bytes has 4 entries and so 3 glyphs.
        loca.NumGlyphs = static_cast<uint16_t>(table.size() / (loca.indexToLocFormat == 0 ? 2 : 4) - 1);
        qm::testing::LoadTable(loca, table);
        return {qm::testing::SavedTable(loca)};
    }
    // A tag without a branch above fails the test but does not stop it; the caller goes on with
    // empty bytes.
    ADD_FAILURE() << "no table class for " << aTag;
    return {};
}

// Writes the low size bytes of value in big-endian order, from the last byte back to the first:
// 0x00010000 with size 4 becomes 00 01 00 00. The vector is not grown; at() throws when the field
// lies outside it.
void Put(std::vector<uint8_t>& b, size_t at, uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        b.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

// The table with that tag in the font file.
std::vector<uint8_t> TableOf(const std::vector<uint8_t>& aFile, const std::string& aTag) {
    // Shorter tags are padded with blanks to four characters, as the font's table directory has
    // them. copy() adds no terminator, so the zero must already stand in the fifth place.
    char tag[5] = {' ', ' ', ' ', ' ', 0};
    aTag.copy(tag, 4);
    return FontTableBytes(aFile, tag);
}

// The original's bytes with the differences our table makes on purpose.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& aFile, const std::string& aTag, int32_t aOurCount) {
    using THead = TTableHead::TFields;
    using TPost = TTablePost::TFields;
    using TMaxp = TTableMaxp::TFields;
    std::vector<uint8_t> original = TableOf(aFile, aTag);
    // Only these four fields are set to fixed values. All the others, the checksum adjustment
    // among them, stay as the font has them and must come back unchanged.
    if (aTag == "head") {
        Put(original, THead::Layout.OffsetOf(u"version"), 0x00010000, 4);
        Put(original, THead::Layout.OffsetOf(u"magicNumber"), TTableHead::kMagicNumber, 4);
        Put(original, THead::Layout.OffsetOf(u"fontDirectionHint"), 2, 2);
        Put(original, THead::Layout.OffsetOf(u"glyphDataFormat"), 0, 2);
    } else if (aTag == "hmtx" || aTag == "vmtx") {
        // A font may keep fewer full records than ours (a single one when all advances are equal):
        // the records ours adds repeat the last full advance.
        const uint32_t count =
            aTag == "hmtx"
                ? BigEndianAt(TableOf(aFile, "hhea"), kHheaLayout.OffsetOf(u"numberOfHMetrics"), 2)
                : BigEndianAt(TableOf(aFile, "vhea"), kVheaLayout.OffsetOf(u"numOfLongVerMetrics"), 2);
        // Never -1 in this branch, because RoundTrip gives the real count for both metrics tables;
        // as an unsigned number -1 would keep the loop below running almost without end.
        const uint32_t ours = aOurCount;
        // vmtx's records have the same form.
        const size_t advanceSize = kLongHorMetricLayout.OffsetOf(u"lsb");
        // Each pass turns one bare bearing into a full record by putting the last advance in front
        // of it. With count 1 and ours 3, the bytes A L0 L1 L2 become A L0 A L1 A L2: the
        // insertions go to offsets 4 and 8, each right after the records already complete. When
        // ours is not greater than count nothing changes, so a table that kept fewer records than
        // the font fails the comparison.
        for (uint32_t k = count; k < ours; ++k) {
            // Found anew in each pass, since the insertion below may move the vector's storage and
            // make older iterators invalid.
            const auto advance =
                original.begin() + static_cast<std::ptrdiff_t>(kLongHorMetricLayout.Size * (count - 1));
            // Copied out first, because a vector's own elements may not be given to its range
            // insert.
            const std::vector<uint8_t> repeated(advance, advance + static_cast<std::ptrdiff_t>(advanceSize));
            original.insert(original.begin() + static_cast<std::ptrdiff_t>(kLongHorMetricLayout.Size * k),
                            repeated.begin(), repeated.end());
        }
    } else if (aTag == "post" && BigEndianAt(original, TPost::Header.OffsetOf(u"version"), 4) == 0x00010000) {
        // The standard names by their indexes.
        Put(original, TPost::Header.OffsetOf(u"version"), 0x00020000, 4);
        // What follows the header in version 2.0 is the glyph count and one name index per glyph.
        // The loop writes 258 at i = 0 and then the indexes 0 to 257, so i = 258 gives 257, the
        // bytes 01 01. No name strings follow, as every index is a standard one. This holds only
        // for a font of exactly 258 glyphs in the standard order, which kBuildPostOneFont makes.
        original.resize(TPost::Header.Size);
        for (uint32_t i = 0; i <= 258; ++i) {
            original.push_back(static_cast<uint8_t>((i == 0 ? 258 : i - 1) >> 8));
            original.push_back(static_cast<uint8_t>(i == 0 ? 258 : i - 1));
        }
    } else if (aTag == "maxp" &&
               BigEndianAt(original, TMaxp::Version05.OffsetOf(u"version"), 4) == 0x00005000) {
        Put(original, TMaxp::Version05.OffsetOf(u"version"), 0x00010000, 4);
        // The glyph count keeps its place behind the version, and the fields that only version 1.0
        // has are expected as zeros.
        original.resize(TMaxp::Version05.Size + TMaxp::Version10Tail.Size, 0);
    }
    return original;
}

// Reads and writes each table of the font and judges our bytes by the original's and by fontTools.
void CheckTablesOfFont(const std::string& aPath, const std::vector<std::string>& aTags) {
    const std::vector<uint8_t> file = qm::testing::ReadFileBytes(aPath);
    // A font that cannot be read is a failure here, not a skipped test. ASSERT_ leaves only this
    // function, which must therefore return void.
    ASSERT_FALSE(file.empty()) << aPath;
    // The collector is shared by the whole program, so warnings of earlier tests would otherwise
    // count against this font below.
    TWarningCollector::Clear();
    qm::testing::TScratchFolder scratch;
    const std::filesystem::path splicedPath = scratch.Path() / "spliced.ttf";
    std::vector<std::string> args = {aPath, splicedPath.string()};
    for (const std::string& tag : aTags) {
        const TRoundTrip ours = RoundTrip(file, tag);
        EXPECT_EQ(ours.Written, Expected(file, tag, ours.FullRecords)) << tag;
        std::string name = tag;
        for (char& c : name) {
            // The tag OS/2 would name a file in a subfolder that does not exist, so its file is
            // called OS_2.
            c = c == '/' ? '_' : c;
        }
        const std::filesystem::path path = scratch.Path() / name;
        qm::testing::WriteFileBytes(path, ours.Written);
        // Three arguments per table in this order; the script walks its list in steps of three.
        args.insert(args.end(), {tag, path.string(), std::to_string(ours.FullRecords)});
    }
    // Glyph data aligned to two bytes only is common and reported.
    std::string warnings = qm::testing::CollectedWarnings();
    const std::string misaligned = "TheIndexToLocation.Offset mod 4 <> 0\n";
    // Just one such line, and only at the very start, is forgiven. A second one or any other
    // warning remains in the text and fails the check.
    if (warnings.starts_with(misaligned)) {
        warnings.erase(0, misaligned.size());
    }
    EXPECT_EQ(warnings, "");
    // The script prints one line per table in the order of its arguments, so one comparison covers
    // them all, and a difference shows up as the text naming the field.
    std::string expected;
    for (const std::string& tag : aTags) {
        expected += tag + " equal\n";
    }
    // Must run before the sanitizer, because this script also writes spliced.ttf.
    EXPECT_EQ(qm::testing::RunPythonScript(kCompareTables, args), expected);
    // The quotes keep paths with blanks whole. Standard output is redirected first and standard
    // error then joined to it, so both end up in ots.txt.
    const std::string ots = "ots-sanitize '" + splicedPath.string() + "' '" +
                            (scratch.Path() / "out.ttf").string() + "' > '" +
                            (scratch.Path() / "ots.txt").string() + "' 2>&1";
    // A status other than 0 means that the font was rejected or that the tool could not be run;
    // the report is read only in that case.
    EXPECT_EQ(std::system(ots.c_str()), 0) << qm::testing::ReadOracleFile(scratch.Path() / "ots.txt");
}

// A font of the 258 glyphs of the standard Macintosh order whose post table is version 1.0.
constexpr const char* kBuildPostOneFont = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder
order = list(standardGlyphOrder)
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(order)
fb.setupCharacterMap({0x41: 'A'})
fb.setupGlyf({g: TTGlyphPen(None).glyph() for g in order})
fb.setupHorizontalMetrics({g: (500, 0) for g in order})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'Post One', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
fb.font['post'].formatType = 1.0
meta = newTable('meta')
meta.data = {'dlng': 'Latn, Cyrl', 'slng': 'Latn, Cyrl, Grek'}
fb.font['meta'] = meta
tsiv = newTable('TSIV')
tsiv.data = b'DEF_GLYPH "A" ID 36 TYPE BASE END_GLYPH\r\nCOMMENT "caf\xe9"\r\nEND\r\n'
fb.font['TSIV'] = tsiv
fb.save(sys.argv[1])
text = TTFont(sys.argv[1])['TSIV'].data.decode('cp1252')
sys.stdout.buffer.write(''.join(line + '\n' for line in text.splitlines()).encode('utf-8'))
)PY";

struct TFontCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* Name;
    const char* Path;
    std::vector<std::string> Tags;
};

class SmallTablesOfRealFont : public ::testing::TestWithParam<TFontCase> {};

TEST_P(SmallTablesOfRealFont, WrittenAgainGiveTheOriginalBytesAndFields) {
    CheckTablesOfFont(GetParam().Path, GetParam().Tags);
}

// Covers what no font of the list below is used for: the version 1.0 branch of Expected, the meta
// table and TSIV.
TEST(SmallTablesOfBuiltFont, PostVersionOneMetaAndVoltSource) {
    qm::testing::TScratchFolder scratch;
    const std::string path = (scratch.Path() / "PostOne.ttf").string();
    // The script saves the font and prints its VOLT source as UTF-8 lines, so it has to run before
    // anything reads the path.
    const std::string voltLines = qm::testing::RunPythonScript(kBuildPostOneFont, {path});
    // hhea is not among the tags, so kCompareTables sets the count of full records in the font's
    // own hhea instead of in bytes of ours. All advances are 500, the case in which a font can do
    // with a single full record.
    CheckTablesOfFont(path, {"post", "hmtx", "maxp", "meta"});

    // TSIV has no branch in RoundTrip and is only read here, not written again.
    TTableTSIV tsiv(Tag("TSIV"));
    qm::testing::LoadTable(tsiv, FontTableBytes(qm::testing::ReadFileBytes(path), "TSIV"));
    std::string ours;
    for (int32_t i = 0; i < tsiv.Data().Count(); ++i) {
        // The source has CR LF line ends and the single byte E9 in café. Equal text therefore
        // shows that the lines were split without leftovers and that the byte was read as é of
        // code page 1252.
        ours += Utf16ToUtf8(tsiv.Data()[i]) + "\n";
    }
    EXPECT_EQ(ours, voltLines);
}

// Each case lists the tables to be checked, not all that the font has. NotoSansMongolian is the
// only one here that covers vhea, vmtx, gasp and DSIG; the .otf cases go without loca.
INSTANTIATE_TEST_SUITE_P(
    Fonts, SmallTablesOfRealFont,
    ::testing::Values(
        TFontCase{"DejaVuSans",
                  qm::testing::kDejaVuSansPath,
                  {"head", "hhea", "maxp", "hmtx", "loca", "OS/2", "post"}},
        TFontCase{
            "NotoSans", qm::testing::kNotoSansPath, {"head", "hhea", "maxp", "hmtx", "loca", "OS/2", "post"}},
        TFontCase{"NotoSansMongolian",
                  "/usr/share/fonts/truetype/noto/NotoSansMongolian-Regular.ttf",
                  {"head", "hhea", "vhea", "maxp", "hmtx", "vmtx", "loca", "OS/2", "post", "gasp", "DSIG"}},
        TFontCase{"Cantarell",
                  "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                  {"head", "hhea", "maxp", "hmtx", "OS/2", "post"}},
        TFontCase{"CantarellThin",
                  "/usr/share/fonts/opentype/cantarell/Cantarell-Thin.otf",
                  {"head", "hhea", "maxp", "hmtx", "OS/2", "post"}},
        TFontCase{"CantarellExtraBold",
                  "/usr/share/fonts/opentype/cantarell/Cantarell-ExtraBold.otf",
                  {"head", "hhea", "maxp", "hmtx", "OS/2", "post"}}),
    [](const ::testing::TestParamInfo<TFontCase>& aInfo) { return std::string(aInfo.param.Name); });

} // namespace
} // namespace QM_UNITY_ID
