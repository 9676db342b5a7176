// The character map judged by fontTools and OTS: the cmap tables of real fonts read and written again
// decompile to the same subtables and the same best character map, and a font with ours spliced in
// passes ots-sanitize; subtables of the rarer formats made by fontTools come back equal.

#include "sfnt/cmap/cmap_table.h"

#include "sfnt/sfnt_test_fonts.h"
#include "support/python_oracle.h"

#include "fontdata/records/font_data_types.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// argv: the original font, our cmap's bytes, a path for the font with ours spliced in (or "-" for
// none). Prints "equal" or the first difference; with a path, writes the font with our table as raw
// bytes.
constexpr const char* kCompareCmaps = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import table__c_m_a_p
from fontTools.ttLib.tables.DefaultTable import DefaultTable

def subtables(table):
    out = []
    for s in table.tables:
        if s.format == 14:
            content = {sel: sorted(v, key=lambda x: x[0]) for sel, v in s.uvsDict.items()}
        else:
            content = sorted(s.cmap.items())
        out.append(((s.platformID, s.platEncID, s.format), content))
    return out

font = TTFont(sys.argv[1], recalcBBoxes=False, recalcTimestamp=False)
original = font['cmap']
data = open(sys.argv[2], 'rb').read()
ours = table__c_m_a_p()
ours.decompile(data, font)
a, b = subtables(original), subtables(ours)
if [k for k, _ in a] != [k for k, _ in b]:
    print('records differ:', [k for k, _ in a], [k for k, _ in b])
    sys.exit(0)
for (key, x), (_, y) in zip(a, b):
    if x != y:
        print('subtable', key, 'differs')
        sys.exit(0)
if original.getBestCmap() != ours.getBestCmap():
    print('best cmap differs')
    sys.exit(0)
if sys.argv[3] != '-':
    raw = DefaultTable('cmap')
    raw.data = data
    font['cmap'] = raw
    font.save(sys.argv[3])
print('equal')
)PY";

// One pass of raw table bytes through the reader and the writer, with a new table object for each
// call so that nothing carries over between passes. The tests use it twice: first on bytes made
// elsewhere, then on its own output, where a stable writer must give the same bytes again.
std::vector<uint8_t> ReadAndWriteCmap(const std::vector<uint8_t>& cmapBytes, uint16_t numGlyphs) {
    TTableCmap cmap(Tag("cmap"));
    // The glyph count goes in before the load because the read may check glyph indices against it:
    // a subtable loaded with a count of 0x50 drops its mapping to glyph 0x54 with a warning.
    cmap.InitializeNumGlyphs(numGlyphs);
    TBytesStream in(cmapBytes);
    cmap.LoadFromStream(in);
    TMemoryStream out;
    cmap.SaveToStream(out);
    return out.ToBytes();
}

// The parameter is the path of a font file; the fixture itself holds no state.
class CmapOfRealFont : public ::testing::TestWithParam<const char*> {};

TEST_P(CmapOfRealFont, WrittenAgainDecompilesEquallyAndPassesOts) {
    const std::vector<uint8_t> file = qm::testing::ReadFileBytes(GetParam());
    const std::vector<uint8_t> cmapBytes = qm::testing::FontTableBytes(file, "cmap");
    // An empty table ends the test here, naming the font, before the reader or the Python script
    // gets nothing to work on.
    ASSERT_FALSE(cmapBytes.empty()) << GetParam();
    // The count comes from the same file, so the limit on glyph indices is the font's own.
    const std::vector<uint8_t> ours = ReadAndWriteCmap(cmapBytes, qm::testing::FontNumGlyphs(file));
    qm::testing::TScratchFolder folder;
    qm::testing::WriteFileBytes(folder.Path() / "cmap.bin", ours);
    const std::filesystem::path spliced = folder.Path() / "spliced.ttf";
    // The script reports through its text, since it also exits with 0 when it finds a difference.
    // It saves the spliced font only after the records, the subtables and the best map have
    // compared equal, so after any difference there is no spliced.ttf and the ots-sanitize check
    // below fails as well. Look at this verdict first.
    const std::string verdict = qm::testing::RunPythonScript(
        kCompareCmaps, {GetParam(), (folder.Path() / "cmap.bin").string(), spliced.string()});
    EXPECT_EQ(verdict, "equal\n");
    // The single quotes keep a path with spaces one shell word. 2>&1 has to follow the redirection
    // to ots.txt, or the error output would not land in that file.
    const std::string ots = "ots-sanitize '" + spliced.string() + "' '" +
                            (folder.Path() / "out.ttf").string() + "' > '" +
                            (folder.Path() / "ots.txt").string() + "' 2>&1";
    // ots-sanitize exits with 0 when it accepts the font. The streamed text is evaluated only when
    // the expectation fails, so ots.txt is read just for the failure message.
    EXPECT_EQ(std::system(ots.c_str()), 0) << qm::testing::ReadOracleFile(folder.Path() / "ots.txt");
    // Read and written once more, the table keeps its bytes.
    EXPECT_EQ(ReadAndWriteCmap(ours, qm::testing::FontNumGlyphs(file)), ours);
}

INSTANTIATE_TEST_SUITE_P(Fonts, CmapOfRealFont,
                         ::testing::Values(qm::testing::kDejaVuSansPath, qm::testing::kNotoSansPath),
                         [](const ::testing::TestParamInfo<const char*>& aInfo) {
                             // Test names must be unique and may not hold the slashes of a path,
                             // so they are chosen by position: index 0 is the first path in
                             // Values, and any other index gets the second name. A further font
                             // needs a name of its own here.
                             return aInfo.index == 0 ? std::string("DejaVuSans") : std::string("NotoSans");
                         });

// argv: "make" and a path: writes a cmap table of fontTools-made subtables of every format (glyph
// order glyph0 ... glyph999); "compare", that path and ours: prints "equal" or the first difference.
constexpr const char* kMadeSubtables = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import table__c_m_a_p, CmapSubtable

font = TTFont()
font.setGlyphOrder(['glyph%d' % i for i in range(1000)])
g = lambda i: 'glyph%d' % i

def sub(fmt, pid, eid, cmap=None, uvs=None):
    s = CmapSubtable.newSubtable(fmt)
    s.platformID, s.platEncID, s.language = pid, eid, 0
    if uvs is not None:
        s.cmap, s.uvsDict = {}, uvs
    else:
        s.cmap = cmap
    return s

def make():
    t = table__c_m_a_p()
    t.tableVersion = 0
    # GBK: ASCII, two lead bytes whose trail runs differ by a constant (one window shared), a third of its own.
    gbk = {c: g(c) for c in range(0x20, 0x7F)}
    for k, trail in enumerate(range(0xA1, 0xFF)):
        gbk[0xB0 << 8 | trail] = g(300 + k)
        gbk[0xB1 << 8 | trail] = g(400 + k)
        if k % 3 == 0:
            gbk[0xC4 << 8 | trail] = g(700 + k // 3)
    mac = {c: g(c) for c in range(0, 256) if c % 7 != 3}
    trimmed = {c: g(c - 0x100 + 1) for c in range(0x120, 0x1A0) if c % 5}
    bmp = {c: g(1 + (c * 7) % 990) for c in list(range(0x20, 0x7F)) + list(range(0x400, 0x460)) + [0xFFFD]}
    full = dict(bmp)
    full.update({c: g(500 + c % 300) for c in range(0x1F600, 0x1F650)})
    last_resort = {}
    for start, end, glyph in ((0x0, 0x7F, 1), (0x80, 0xFFFF, 2), (0x10000, 0x10FFFF, 3)):
        for c in range(start, min(end, start + 5000) + 1):
            last_resort[c] = g(glyph)
    uvs = {0xFE00: [(0x4E00, None), (0x4E01, None), (0x4E02, None), (0x4E05, 'glyph5'), (0x8FBA, 'glyph9')],
           0xFE0F: [(0x2764, None)],
           0xE0100: [(0x845B, 'glyph17'), (0x845C, 'glyph18')]}
    t.tables = [sub(4, 0, 3, dict(bmp)), sub(14, 0, 5, uvs=uvs), sub(0, 1, 0, mac), sub(6, 1, 1, trimmed),
                sub(4, 3, 1, dict(bmp)), sub(2, 3, 3, gbk), sub(12, 3, 10, full), sub(13, 3, 6, last_resort)]
    open(sys.argv[2], 'wb').write(t.compile(font))

def content(s):
    if s.format == 14:
        return {sel: sorted(v, key=lambda x: x[0]) for sel, v in s.uvsDict.items()}
    return sorted(s.cmap.items())

def compare():
    a, b = table__c_m_a_p(), table__c_m_a_p()
    a.decompile(open(sys.argv[2], 'rb').read(), font)
    b.decompile(open(sys.argv[3], 'rb').read(), font)
    ka = [(s.platformID, s.platEncID, s.format) for s in a.tables]
    kb = [(s.platformID, s.platEncID, s.format) for s in b.tables]
    if ka != kb:
        print('records differ:', ka, kb)
        return
    for s, t in zip(a.tables, b.tables):
        if content(s) != content(t):
            print('subtable', (s.platformID, s.platEncID, s.format), 'differs')
            return
    print('equal')

make() if sys.argv[1] == 'make' else compare()
)PY";

TEST(CmapMadeByFontTools, EveryFormatRoundTripsEqual) {
    qm::testing::TScratchFolder folder;
    const std::filesystem::path made = folder.Path() / "made.bin";
    const std::filesystem::path ours = folder.Path() / "ours.bin";
    // The output of this run is not looked at; the check on the file's bytes below shows whether a
    // table was made.
    qm::testing::RunPythonScript(kMadeSubtables, {"make", made.string()});
    const std::vector<uint8_t> madeBytes = qm::testing::ReadFileBytes(made.string());
    ASSERT_FALSE(madeBytes.empty());
    // 1000 matches the script's glyph order, glyph0 to glyph999. The highest index its formulas
    // can give is 1 + 989 = 990, so no mapping is lost to the glyph limit.
    const std::vector<uint8_t> written = ReadAndWriteCmap(madeBytes, 1000);
    qm::testing::WriteFileBytes(ours, written);
    EXPECT_EQ(qm::testing::RunPythonScript(kMadeSubtables, {"compare", made.string(), ours.string()}),
              "equal\n");
    // The second pass is held against our first output, not against madeBytes, whose layout is
    // that of fontTools.
    EXPECT_EQ(ReadAndWriteCmap(written, 1000), written);
}

} // namespace
} // namespace QM_UNITY_ID
