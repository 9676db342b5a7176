/*
 * Checks how TFontCharacterMappings chooses an encoding record of a 'cmap' table and maps code
 * points through it. Format4 builds a subtable, CmapTable puts the header and records in front,
 * and Load writes the result to the mapping stream that the look-ups read, so a table must be
 * loaded before it is queried. For the installed DejaVu Sans the expected answers come from a
 * Python script using fontTools. The remaining tests load by family name or from small font files
 * in a temporary folder, where the return code and the content of the stream tell the outcome.
 */
#include "fontdata/unicode/font_character_mappings.h"

#include "fontdata/records/cmap_records.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using Bytes = std::vector<uint8_t>;

// Reads a big-endian value, so the bytes 12 34 give 0x1234. The at() calls throw on an offset
// outside the buffer, which makes a wrong offset in a test fail loudly.
uint32_t GetU16(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b.at(at) << 8 | b.at(at + 1));
}

// Both ends are inclusive, and a code maps to (code + delta) modulo 65536: {0x20, 0x7E, 3} maps
// 0x20 to glyph 0x23. Segments must be given in ascending order, as Format4 writes them in the
// order received.
struct Segment {
    uint16_t start, end, delta;
};

// A format-4 subtable of the segments (idRangeOffset 0) and the closing 0xFFFF segment.
Bytes Format4(std::vector<Segment> segments) {
    // The closing segment maps 0xFFFF with delta 1, which wraps to glyph 0, the missing glyph. The
    // vector is taken by value, so the caller's list stays as it was.
    segments.push_back({0xFFFF, 0xFFFF, 1});
    const auto segCountX2 = static_cast<uint16_t>(segments.size() * 2);
    Bytes b;
    TCmapFormat4Header header;
    header.format = 4;
    // Four arrays of segCountX2 bytes each follow the header, plus the two bytes of padding. One
    // segment becomes two with the closing one, so segCountX2 is 4 and the length is the header
    // size plus 18.
    header.length = static_cast<uint16_t>(kCmapFormat4HeaderLayout.Size + 2 + 4 * segCountX2);
    header.segCountX2 = segCountX2;
    kCmapFormat4HeaderLayout.Append(b, header);
    for (const Segment& s : segments) {
        AppendBigEndian<uint16_t>(b, s.end);
    }
    // The reserved padding word stands between the end codes and the start codes. Without it the
    // three arrays that follow would be read two bytes off.
    AppendBigEndian<uint16_t>(b, 0);
    for (const Segment& s : segments) {
        AppendBigEndian<uint16_t>(b, s.start);
    }
    for (const Segment& s : segments) {
        AppendBigEndian<uint16_t>(b, s.delta);
    }
    // A zero idRangeOffset means that the glyph comes from the delta alone, without a glyph array.
    for (size_t i = 0; i < segments.size(); ++i) {
        AppendBigEndian<uint16_t>(b, 0);
    }
    return b;
}

struct Record {
    uint16_t platform, encoding;
    Bytes subtable;
};

Bytes CmapTable(const std::vector<Record>& records) {
    Bytes b;
    kCmapHeaderLayout.Append(b, TCmapHeader{0, static_cast<uint16_t>(records.size())});
    // Subtable offsets count from the start of the table, so the first one is the size of the
    // header and all records. Each further offset adds the size of the subtable before it, which
    // requires the second loop to append the subtables in the same order.
    auto offset =
        static_cast<uint32_t>(kCmapHeaderLayout.Size + kCmapEncodingRecordLayout.Size * records.size());
    for (const Record& r : records) {
        kCmapEncodingRecordLayout.Append(b, TCmapEncodingRecord{r.platform, r.encoding, offset});
        offset += static_cast<uint32_t>(r.subtable.size());
    }
    for (const Record& r : records) {
        b.insert(b.end(), r.subtable.begin(), r.subtable.end());
    }
    return b;
}

// Replaces the loaded table. Clear comes first, so that nothing of an earlier, longer table is
// left in the stream.
void Load(TFontCharacterMappings& m, const Bytes& table) {
    m.Clear();
    m.TheMappingStream.WriteBuffer(table.data(), static_cast<int64_t>(table.size()));
}

Bytes StreamBytes(TFontCharacterMappings& m) {
    return m.TheMappingStream.ToBytes();
}

// In each of these fields -1 stands for none. The label tells cases apart in the output, since a
// failure is reported at the lines below whatever the caller.
void ExpectInfo(const TCharacterMappingInfo& info, int32_t glyph, int32_t index, int64_t previous,
                int64_t next, const char* what) {
    EXPECT_EQ(info.GlyphIndex, glyph) << what;
    EXPECT_EQ(info.UnicodeMappingIndex, index) << what;
    EXPECT_EQ(info.PreviousCharacterValue, previous) << what;
    EXPECT_EQ(info.NextCharacterValue, next) << what;
}

// The code points the (3,1) and (3,10) subtables cover, each with its glyph by fontTools, ascending.
std::map<int, std::vector<std::pair<int64_t, int32_t>>> FontToolsCmaps(const char* fontFile) {
    // The key is the encoding ID, 1 or 10. For format 4 the script leaves out the last range,
    // which is the closing 0xFFFF segment and not a covered character.
    std::map<int, std::vector<std::pair<int64_t, int32_t>>> maps;
    // The covered code points come from the subtable's own ranges (fontTools leaves out the ones
    // mapped to glyph 0, which a subtable still covers); the glyphs from fontTools.
    const std::string output = qm::testing::RunPythonScript(R"PY(
import struct, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
raw = f.reader['cmap']
for i in range(struct.unpack('>H', raw[2:4])[0]):
    p, e, o = struct.unpack('>HHI', raw[4 + 8 * i:12 + 8 * i])
    if p != 3 or e not in (1, 10):
        continue
    if struct.unpack('>H', raw[o:o + 2])[0] == 4:
        s = struct.unpack('>H', raw[o + 6:o + 8])[0] // 2
        ends = struct.unpack('>%dH' % s, raw[o + 14:o + 14 + 2 * s])
        starts = struct.unpack('>%dH' % s, raw[o + 16 + 2 * s:o + 16 + 4 * s])
        ranges = list(zip(starts, ends))[:-1]
    else:
        n = struct.unpack('>I', raw[o + 12:o + 16])[0]
        ranges = [struct.unpack('>II', raw[o + 16 + 12 * j:o + 24 + 12 * j]) for j in range(n)]
    cmap = f['cmap'].getcmap(p, e).cmap
    for a, b in ranges:
        for c in range(a, b + 1):
            print(e, c, f.getGlyphID(cmap[c]) if c in cmap else 0)
)PY",
                                                            {fontFile});
    // Each output line holds three decimal numbers: encoding, code point and glyph. Reading ends
    // at the first thing that is no number, so a script without output gives an empty map, which
    // the caller has to check for.
    std::istringstream lines(output);
    int encoding;
    int64_t code;
    int32_t glyph;
    while (lines >> encoding >> code >> glyph) {
        maps[encoding].push_back({code, glyph});
    }
    // ExpectAgreesWithMap searches the codes by bisection and takes the place in the list as the
    // position, so the order must be ascending.
    for (auto& [mapEncoding, map] : maps) {
        std::sort(map.begin(), map.end());
    }
    return maps;
}

// Every covered code point and a sample of the others: glyph, position and neighbours as the map says.
void ExpectAgreesWithMap(TFontCharacterMappings& m, const std::vector<std::pair<int64_t, int32_t>>& map,
                         int64_t limit) {
    std::vector<int64_t> codes;
    for (const auto& [code, glyph] : map) {
        codes.push_back(code);
    }
    int failures = 0;
    // Derives the expected answer from the sorted list. With the codes 0x20, 0x21 and 0x30, asking
    // for 0x21 gives position 1 with neighbours 0x20 and 0x30. Asking for 0x25 lands on 0x30
    // without a match, so glyph and position are -1, the previous code is 0x21 and the next is
    // 0x30 itself.
    auto check = [&](int64_t c) {
        auto it = std::lower_bound(codes.begin(), codes.end(), c);
        bool covered = it != codes.end() && *it == c;
        int32_t glyph = covered ? map[static_cast<size_t>(it - codes.begin())].second : -1;
        int32_t index = covered ? static_cast<int32_t>(it - codes.begin()) : -1;
        int64_t previous = it == codes.begin() ? -1 : *(it - 1);
        auto after = covered ? it + 1 : it;
        int64_t next = after == codes.end() ? -1 : *after;
        TCharacterMappingInfo info = m.GetGlyphIndexFromStream(static_cast<int32_t>(c));
        // The counter is only reached on a mismatch and stops the messages after ten, so a table
        // that is wrong throughout does not flood the log with thousands of lines.
        if ((info.GlyphIndex != glyph || info.UnicodeMappingIndex != index ||
             info.PreviousCharacterValue != previous || info.NextCharacterValue != next) &&
            failures++ < 10) {
            ADD_FAILURE() << "U+" << std::hex << c << ": glyph " << std::dec << info.GlyphIndex << "/"
                          << glyph << " index " << info.UnicodeMappingIndex << "/" << index << " previous "
                          << std::hex << info.PreviousCharacterValue << "/" << previous << " next "
                          << info.NextCharacterValue << "/" << next;
        }
    };
    for (int64_t code : codes) {
        check(code);
    }
    // The step of 5 also hits codes in the gaps and before the first or after the last covered
    // one, at a fraction of the cost of testing each code. The limit itself is excluded.
    for (int64_t c = 0; c < limit; c += 5) {
        check(c);
    }
}

// Owns a temporary folder for the length of a test. A constructor cannot use the fatal assertions
// of GoogleTest, so a failed mkdtemp leaves the path empty, Valid() reports it and the destructor
// then removes nothing. A test should assert Valid() before it writes.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/qm_cmap_files_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            fPath = pattern;
        }
    }
    ~TempDir() {
        if (!fPath.empty()) {
            std::filesystem::remove_all(fPath);
        }
    }
    std::u16string Write(const char* name, const Bytes& bytes) const {
        std::filesystem::path file = fPath / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The path is widened char by char, which is right for ASCII only. The folder pattern and
        // the file names used here keep to that.
        std::string s = file.string();
        return std::u16string(s.begin(), s.end());
    }
    bool Valid() const { return !fPath.empty(); }

private:
    std::filesystem::path fPath;
};

// An OpenType font whose table directory lists the tables at the given place in the file.
struct TableEntry {
    TTag tag;
    uint32_t offset;
    uint32_t length;
};
// Writes just the header and the records, and the caller appends the table data. The offsets count
// from the start of the whole file, also for a face inside a collection. Checksums and search
// fields stay zero, and the loader accepts that.
Bytes SfntDirectory(const std::vector<TableEntry>& tables) {
    Bytes b;
    kOffsetTableLayout.Append(b, TOffsetTable{0x00010000, static_cast<uint16_t>(tables.size()), 0, 0, 0});
    for (const TableEntry& t : tables) {
        kTableRecordLayout.Append(b, TTableRecord{t.tag, 0, t.offset, t.length});
    }
    return b;
}

constexpr TTag kCmapTag = Tag("cmap");

} // namespace

// The order of the records matters: (3,0) before (3,1) gives 3, the reverse gives 1. With a (3,10)
// record the answer is 2 in either order, and without any record of platform 3 it is 0. The
// platform and encoding IDs are those of the last record, whichever is preferred: {(3,10), (3,1)}
// answers 2 but reports encoding 1.
TEST(InstalledCmap, PreferredEncoding) {
    struct Case {
        std::vector<std::pair<uint16_t, uint16_t>> records;
        int32_t preferred;
    };
    const Case cases[] = {
        {{{3, 0}, {3, 1}}, 3}, {{{3, 1}, {3, 0}}, 1}, {{{3, 1}, {3, 10}}, 2}, {{{3, 10}, {3, 1}}, 2},
        {{{0, 3}, {1, 0}}, 0}, {{{3, 2}}, 4},         {{{3, 6}, {3, 3}}, 8},  {{{3, 4}, {3, 5}}, 6},
    };
    TFontCharacterMappings m;
    for (const Case& c : cases) {
        std::vector<Record> records;
        for (auto [platform, encoding] : c.records) {
            // The subtables are all alike, so that the answers can differ only through the list of
            // records.
            records.push_back({platform, encoding, Format4({{0x41, 0x41, 1}})});
        }
        Load(m, CmapTable(records));
        EXPECT_EQ(m.GetPreferredMappingFromStream(), c.preferred);
        EXPECT_EQ(m.PrefPlatformID(), c.records.back().first);
        EXPECT_EQ(m.PrefPlatformSpecificEncodingID(), c.records.back().second);
    }
    // After Clear the IDs of the last table must be gone too, and -1 says that no record was read.
    m.Clear();
    EXPECT_EQ(m.GetPreferredMappingFromStream(), 0);
    EXPECT_EQ(m.PrefPlatformID(), -1);
}

// The first segment covers 0x7E - 0x20 + 1 = 95 codes at positions 0 to 94, so 0xA0 has position
// 95 and 0xFF has 190. The delta 0xFFFF works as -1 modulo 65536, which maps 0xA0 to 0x9F.
// Neighbours reach across the gap between segments, and the closing 0xFFFF segment never counts as
// one.
TEST(InstalledCmap, Format4PositionsAndNeighbours) {
    TFontCharacterMappings m;
    Load(m, CmapTable({{3, 1, Format4({{0x20, 0x7E, 3}, {0xA0, 0xFF, 0xFFFF}})}}));
    ExpectInfo(m.GetGlyphIndexFromStream(0x80), -1, -1, 0x7E, 0xA0, "gap");
    ExpectInfo(m.GetGlyphIndexFromStream(0xA0), 0x9F, 95, 0x7E, 0xA1, "start of a segment");
    ExpectInfo(m.GetGlyphIndexFromStream(0x20), 0x23, 0, -1, 0x21, "first");
    ExpectInfo(m.GetGlyphIndexFromStream(0xFF), 0xFE, 190, 0xFE, -1, "last");
    ExpectInfo(m.GetGlyphIndexFromStream(0x10), -1, -1, -1, 0x20, "before all");
    ExpectInfo(m.GetGlyphIndexFromStream(0x1F600), -1, -1, 0xFF, -1, "beyond the BMP");
}

// In a (3,0) table the look-up adds 0xF000 to the code: 0x41 is found as 0xF041, at position
// 0xF041 - 0xF020 = 0x21. The delta then wraps past 65536, giving glyph 0x41. Callers pass the
// plain code, as 0xF041 itself is not found.
TEST(InstalledCmap, SymbolFontsUseTheF000Area) {
    TFontCharacterMappings m;
    Load(m, CmapTable({{3, 0, Format4({{0xF020, 0xF0FF, 0x1000}})}}));
    TCharacterMappingInfo info = m.GetGlyphIndexFromStream(0x41);
    EXPECT_EQ(info.GlyphIndex, (0xF041 + 0x1000) % 65536);
    EXPECT_EQ(info.UnicodeMappingIndex, 0x21);
    EXPECT_EQ(m.GetGlyphIndexFromStream(0xF041).GlyphIndex, -1);
}

// Without a table the position is the code point itself while the glyph is -1. A table that is
// present but unusable is different: there the position is -1 as well.
TEST(InstalledCmap, EmptyStreamAnswersTheCodePoint) {
    TFontCharacterMappings m;
    ExpectInfo(m.GetGlyphIndexFromStream(0x263A), -1, 0x263A, -1, -1, "no table");
}

TEST(InstalledCmap, HostileTablesGiveNoMapping) {
    TFontCharacterMappings m;
    // The probes are the lowest code, one that the intact table would cover, the last before
    // 0xFFFF, the highest code point and a negative value.
    auto expectNone = [&](const Bytes& table, const char* what) {
        Load(m, table);
        for (int32_t c : {0x00, 0x41, 0xFFFE, 0x10FFFF, -1}) {
            ExpectInfo(m.GetGlyphIndexFromStream(c), -1, -1, -1, -1, what);
        }
    };
    // The subtable has two segments, but the changed field claims 0x7FFF of them. The arrays after
    // the end codes are located by that count and would lie outside the table.
    Bytes huge = Format4({{0x41, 0x5A, 1}});
    StoreBigEndian<uint16_t>(&huge[kCmapFormat4HeaderLayout.OffsetOf(u"segCountX2")], 0xFFFE); // far beyond
    expectNone(CmapTable({{3, 1, huge}}), "segCountX2");
    Bytes format12;
    // The count claims over four billion groups where a single one follows. Even the code 0x41,
    // which that group covers, is then not mapped.
    kCmapGroupsHeaderLayout.Append(format12, TCmapGroupsHeader{12, 0, 28, 0, 0xFFFFFFFF}); // numGroups
    kCmapMapGroupLayout.Append(format12, TCmapMapGroup{0x41, 0x5A, 1});
    expectNone(CmapTable({{3, 10, format12}}), "numGroups");
    // The offset is big-endian, so changing its first byte to 0x7F moves it by about two
    // gigabytes.
    Bytes badOffset = CmapTable({{3, 1, Format4({{0x41, 0x5A, 1}})}});
    // The record's offset points far past the table.
    badOffset[kCmapHeaderLayout.Size + kCmapEncodingRecordLayout.OffsetOf(u"subtableOffset")] = 0x7F;
    expectNone(badOffset, "offset");
    // An overstated number of records is treated more mildly than an overstated number of
    // segments: 0x42 still maps to 0x43 through the one record that exists.
    Bytes manyRecords = CmapTable({{3, 1, Format4({{0x41, 0x5A, 1}})}});
    kCmapHeaderLayout.Store(manyRecords, TCmapHeader{0, 0xFFFF});
    Load(m, manyRecords);
    EXPECT_EQ(m.GetGlyphIndexFromStream(0x42).GlyphIndex, 0x43); // the records that exist still count
    // Three bytes cannot hold the table's version and record count, which take four.
    Bytes tiny = {0, 0, 0};
    Load(m, tiny);
    EXPECT_EQ(m.GetPreferredMappingFromStream(), 0);
    expectNone(tiny, "three bytes");

    // idRangeOffset pointing outside the table maps to the missing glyph.
    Bytes ranged = Format4({{0x41, 0x5A, 0}});
    // With the closing segment there are two, so segCountX2 is 4 and the idRangeOffset array
    // starts 2 + 3 * 4 = 14 bytes after the header. The byte changed below is the high one of the
    // first segment's offset.
    const size_t segCountX2 = GetU16(ranged, kCmapFormat4HeaderLayout.OffsetOf(u"segCountX2"));
    // After endCode, reservedPad, startCode and idDelta.
    size_t idRangeOffsets = kCmapFormat4HeaderLayout.Size + 2 + 3 * segCountX2;
    ranged[idRangeOffsets] = 0x7F;
    Load(m, CmapTable({{3, 1, ranged}}));
    // The glyph is 0 and not -1, because the code is still covered by its segment. Its position,
    // 0x43 - 0x41 = 2, and both neighbours are therefore reported as usual.
    ExpectInfo(m.GetGlyphIndexFromStream(0x43), 0, 2, 0x42, 0x44, "idRangeOffset");
}

TEST(InstalledCmap, DejaVuSansAgreesWithFontTools) {
    ASSERT_TRUE(std::filesystem::exists(kDejaVuSans))
        << "fonts-dejavu-core is not installed (scripts/install-deps.sh)";
    auto maps = FontToolsCmaps(kDejaVuSans);
    // Empty maps would make the comparisons below pass without testing a covered code.
    ASSERT_FALSE(maps[1].empty());
    ASSERT_FALSE(maps[10].empty());
    std::string file = kDejaVuSans;
    TFontCharacterMappings m;
    ASSERT_EQ(m.GetFontDataMappingsFromFontFile(std::u16string(file.begin(), file.end()), 0), 0);
    ASSERT_EQ(m.GetPreferredMappingFromStream(), 2);
    ExpectAgreesWithMap(m, maps[10], 0x20000); // format 12

    // The format-4 subtable of (3,1) alone.
    Bytes table = StreamBytes(m);
    // The format-12 subtable wins as long as both are in the table, so the format-4 one is cut out
    // and loaded as the only record. The copy of the table is taken first, since Load replaces the
    // stream.
    Bytes format4;
    const TBoundedReader reader(table);
    TCmapHeader header;
    reader.ReadRecord(0, kCmapHeaderLayout, header);
    for (int64_t i = 0; i < header.numTables; ++i) {
        TCmapEncodingRecord record;
        reader.ReadRecord(kCmapHeaderLayout.Size + kCmapEncodingRecordLayout.Size * i,
                          kCmapEncodingRecordLayout, record);
        if (record.platformID == 3 && record.encodingID == 1) {
            TCmapFormat4Header format4Header;
            reader.ReadRecord(record.subtableOffset, kCmapFormat4HeaderLayout, format4Header);
            // The length used for the cut is read through the format-4 header, so it means
            // something only if the subtable has that format.
            ASSERT_EQ(format4Header.format, 4u);
            format4.assign(table.begin() + record.subtableOffset,
                           table.begin() + record.subtableOffset + format4Header.length);
        }
    }
    ASSERT_FALSE(format4.empty());
    Load(m, CmapTable({{3, 1, format4}}));
    // The limit is the end of the 16-bit range, which is all that format 4 can cover. The
    // format-12 run above goes on through the next plane.
    ExpectAgreesWithMap(m, maps[1], 0x10000);
}

TEST(InstalledCmap, InstalledFontsByFamily) {
    ASSERT_TRUE(std::filesystem::exists(kDejaVuSans))
        << "fonts-dejavu-core is not installed (scripts/install-deps.sh)";
    std::string file = kDejaVuSans;
    TFontCharacterMappings fromFile;
    ASSERT_EQ(fromFile.GetFontDataMappingsFromFontFile(std::u16string(file.begin(), file.end()), 0), 0);

    TFontCharacterMappings m;
    ASSERT_EQ(m.GetFontDataMappings(u"DejaVu Sans", false, false), 0);
    // Equal bytes show that the family name led to the same 'cmap' as the file path. The call
    // after it uses lower case and both flags, and only has to succeed and map the letter A.
    EXPECT_EQ(StreamBytes(m), StreamBytes(fromFile));
    EXPECT_EQ(m.GetFontDataMappings(u"dejavu sans", true, true), 0);
    EXPECT_GT(m.GetGlyphIndexFromStream(0x41).GlyphIndex, 0);

    // fontconfig would substitute another family for these; the answer is that there is no such font.
    const std::u16string_view withNul(u"DejaVu Sans\u0000X", 13);
    // The third name has an explicit length of 13: eleven characters, a zero and an X. Cut at the
    // zero it would be the name of an installed family, so it must be refused as a whole.
    for (std::u16string_view name :
         {std::u16string_view(u"Qm No Such Family 7f3a"), std::u16string_view(), withNul}) {
        EXPECT_EQ(m.GetFontDataMappings(name, false, false), -4);
        // The stream held a table from the successful calls above. A failed look-up has to empty
        // it, or the old font would go on answering, and the code point returned as position
        // confirms that it is empty.
        EXPECT_EQ(m.TheMappingStream.Size(), 0);
        EXPECT_EQ(m.GetGlyphIndexFromStream(0x41).UnicodeMappingIndex, 0x41);
    }
}

TEST(InstalledCmap, FontFilesAndCollections) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    Bytes cmapA = CmapTable({{3, 1, Format4({{0x41, 0x41, 1}})}});
    Bytes cmapB = CmapTable({{3, 1, Format4({{0x42, 0x43, 7}})}});

    // A collection of two faces, each with a directory of one 'cmap'.
    Bytes ttc;
    // The file is laid out as collection header, two offsets, directory A, directory B, cmap A,
    // cmap B. The appends below must keep this order, because all offsets are computed from it
    // beforehand.
    kCollectionHeaderLayout.Append(ttc, TCollectionHeader{Tag("ttcf"), 1, 0, 2});
    // The two table directory offsets, then the directories of one record each.
    constexpr uint32_t kFaceA = kCollectionHeaderLayout.Size + 2 * 4;
    constexpr uint32_t kDirectorySize = kOffsetTableLayout.Size + kTableRecordLayout.Size;
    AppendBigEndian(ttc, kFaceA);
    AppendBigEndian(ttc, kFaceA + kDirectorySize);
    // Table offsets count from the start of the file and not from the face's directory, so the
    // second table lies at dataStart plus the size of the first.
    uint32_t dataStart = kFaceA + 2 * kDirectorySize;
    Bytes faceA = SfntDirectory({{kCmapTag, dataStart, static_cast<uint32_t>(cmapA.size())}});
    Bytes faceB = SfntDirectory(
        {{kCmapTag, dataStart + static_cast<uint32_t>(cmapA.size()), static_cast<uint32_t>(cmapB.size())}});
    ttc.insert(ttc.end(), faceA.begin(), faceA.end());
    ttc.insert(ttc.end(), faceB.begin(), faceB.end());
    ttc.insert(ttc.end(), cmapA.begin(), cmapA.end());
    ttc.insert(ttc.end(), cmapB.begin(), cmapB.end());
    std::u16string collection = dir.Write("two.ttc", ttc);

    TFontCharacterMappings m;
    // The second face is loaded first, so a loader that ignored the index would fail at once. The
    // two tables differ in content, which makes the comparison telling.
    ASSERT_EQ(m.GetFontDataMappingsFromFontFile(collection, 1), 0);
    EXPECT_EQ(StreamBytes(m), cmapB);
    ASSERT_EQ(m.GetFontDataMappingsFromFontFile(collection, 0), 0);
    EXPECT_EQ(StreamBytes(m), cmapA);
    // The collection has faces 0 and 1, so index 2 finds no font, and the table loaded just before
    // is dropped.
    EXPECT_EQ(m.GetFontDataMappingsFromFontFile(collection, 2), -4);
    EXPECT_EQ(m.TheMappingStream.Size(), 0);

    // The codes tell the failures apart: -2 when no usable 'cmap' record is found, -3 when the
    // record points past the end of the file, and -4 when there is no readable font at all.
    Bytes noCmap = SfntDirectory({{Tag("head"), kDirectorySize, 0}});
    EXPECT_EQ(m.GetFontDataMappingsFromFontFile(dir.Write("nocmap.ttf", noCmap), 0), -2);
    Bytes pastEnd = SfntDirectory({{kCmapTag, kDirectorySize, 0x7FFFFFF0}});
    EXPECT_EQ(m.GetFontDataMappingsFromFontFile(dir.Write("pastend.ttf", pastEnd), 0), -3);
    // The cut keeps the record's tag and checksum but neither offset nor length. The tag alone
    // does not count, so the answer is -2, as if there were no such table.
    Bytes truncated = SfntDirectory({{kCmapTag, kDirectorySize, 4}});
    truncated.resize(kOffsetTableLayout.Size +
                     kTableRecordLayout.OffsetOf(u"offset")); // the directory itself is cut
    EXPECT_EQ(m.GetFontDataMappingsFromFontFile(dir.Write("cut.ttf", truncated), 0), -2);
    EXPECT_EQ(m.GetFontDataMappingsFromFontFile(dir.Write("text.ttf", {'h', 'e', 'l', 'l', 'o'}), 0), -4);
    EXPECT_EQ(m.GetFontDataMappingsFromFontFile(dir.Write("empty.ttf", {}), 0), -4);
    EXPECT_EQ(m.GetFontDataMappingsFromFontFile(u"/nonexistent/qm/font.ttf", 0), -4);
    EXPECT_EQ(m.TheMappingStream.Size(), 0);
}

} // namespace QM_UNITY_ID
