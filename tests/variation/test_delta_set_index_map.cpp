// Delta-set index maps: trimming, the entry format, the bytes written, and fontTools' reading of them.

#include "variation/delta_set_index_map.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "variation/base_layers.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

struct MapFixture {
    explicit MapFixture(const std::vector<std::pair<int32_t, int32_t>>& aEntries) {
        for (const auto& [outer, inner] : aEntries) {
            auto record = std::make_unique<TVarValueRecord>();
            record->deltaSetOuterIndex = static_cast<uint16_t>(outer);
            record->deltaSetInnerIndex = static_cast<uint16_t>(inner);
            map.Add(record.get());
            records.push_back(std::move(record));
        }
    }
    std::vector<uint8_t> Save() {
        TBytesStream stream;
        map.SaveToStream(stream);
        return stream.Bytes();
    }
    std::vector<std::unique_ptr<TVarValueRecord>> records;
    TDeltaSetIndexMap map;
};

TEST(DeltaSetIndexMap, FormatsAndTrimming) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> entries;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {{}, {0, 0, 0, 0}},
        {{{0, 0}, {0, 1}, {0, 1}, {0, 1}}, {0, 0x00, 0, 2, 0x00, 0x01}},
        {{{2, 5}, {0, 0}}, {0, 0x02, 0, 2, 21, 0}},
        {{{1, 300}, {0, 1}}, {0, 0x18, 0, 2, 0x03, 0x2C, 0x00, 0x01}},
        {{{0xFFFF, 0xFFFF}, {0, 0}}, {0, 0x3F, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {{{3, 3}, {3, 3}, {3, 3}}, {0, 0x01, 0, 1, 0x0F}},
    };
    for (const Case& c : cases) {
        MapFixture fixture(c.entries);
        EXPECT_EQ(fixture.Save(), c.bytes);
    }
}

TEST(DeltaSetIndexMap, MoreThan65535EntriesRaise) {
    std::vector<std::pair<int32_t, int32_t>> entries;
    for (int32_t i = 0; i < 65536; ++i) {
        entries.push_back({i / 60000, i % 60000});
    }
    MapFixture fixture(entries);
    EXPECT_THROW(fixture.Save(), FontException);
}

TEST(DeltaSetIndexMapOracle, FontToolsReadsOurMaps) {
    std::mt19937 random(3);
    std::vector<std::string> lines;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> maps;
    const int32_t limits[][2] = {{1, 2}, {3, 200}, {20, 4000}, {300, 70}, {65535, 65535}};
    for (const auto& limit : limits) {
        std::vector<std::pair<int32_t, int32_t>> entries;
        for (int i = 0; i < 50; ++i) {
            entries.push_back({static_cast<int32_t>(random() % (limit[0] + 1)),
                               static_cast<int32_t>(random() % (limit[1] + 1))});
        }
        entries.push_back(entries.back());
        MapFixture fixture(entries);
        const std::vector<uint8_t> bytes = fixture.Save();
        std::ostringstream line;
        for (uint8_t b : bytes) {
            line << std::hex << (b >> 4) << (b & 15);
        }
        line << std::dec;
        for (const TVarValueRecord* r : fixture.map) {
            line << ' ' << ((static_cast<uint32_t>(r->deltaSetOuterIndex) << 16) | r->deltaSetInnerIndex);
        }
        line << " | " << static_cast<int32_t>(fixture.map.EntryFormat());
        lines.push_back(line.str());
        maps.push_back(entries);
    }
    const char* script = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables as ot
from fontTools.ttLib.tables.otBase import OTTableReader
font = TTFont()
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]).read().splitlines():
    head, fmt = line.split(' | ')
    parts = head.split()
    m = ot.DeltaSetIndexMap()
    m.decompile(OTTableReader(bytes.fromhex(parts[0])), font)
    expected = [int(v) for v in parts[1:]]
    ok = list(m.mapping) == expected and ot.DeltaSetIndexMap.getEntryFormat(m.mapping) == int(fmt)
    out.write('ok\n' if ok else 'bad %s %s %d\n' % (m.mapping[:5], expected[:5], ot.DeltaSetIndexMap.getEntryFormat(m.mapping)))
)";
    const std::vector<std::string> out = qm::testing::RunPythonOracle(script, lines);
    ASSERT_EQ(out.size(), lines.size());
    for (const std::string& verdict : out) {
        EXPECT_EQ(verdict, "ok");
    }
}

} // namespace
} // namespace QM_UNITY_ID
