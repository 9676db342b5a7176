// Coverage and ClassDef tables judged by fontTools: our bytes decode in fontTools to the content we
// wrote, and are never larger than fontTools' own tables; and every Coverage and ClassDef table of five
// real fonts reads to fontTools' content and is written again no larger than fontTools writes it.

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/class_definition.h"
#include "layout/model/coverage_table.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using Bytes = std::vector<uint8_t>;
using Ids = std::vector<uint16_t>;
using Classes = std::map<int32_t, Ids>;

// The script has three modes: "decode" turns table bytes into content, "build" gives the size of
// the table fontTools makes from a content, and "dump" lists the tables of a font file.
const std::string kOracle = std::string(QM_TEST_DATA) + "/../support/layout_tables_oracle.py";

std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Takes two digits at a time. The test on i + 1 drops an odd last digit and also avoids
// subtracting from the size of an empty string.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Splits at any run of white space, so no field is ever empty.
std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string f; in >> f;) {
        out.push_back(f);
    }
    return out;
}

// Gives an empty string when from is at or past the end. A dumped table without glyphs has no
// content fields, and this makes it equal to the empty text of IdText and ClassDefContent.
std::string Joined(const std::vector<std::string>& fields, size_t from) {
    std::string out;
    for (size_t i = from; i < fields.size(); ++i) {
        out += (out.empty() ? "" : " ") + fields[i];
    }
    return out;
}

// Keeps the order and the repeats of the list, so a comparison with this text also checks the
// order of the ids.
std::string IdText(const Ids& ids) {
    std::string out;
    for (uint16_t id : ids) {
        out += (out.empty() ? "" : " ") + std::to_string(id);
    }
    return out;
}

// The content of a ClassDef as fontTools gives it: every glyph listed by a class above 0, with the
// value of the lowest such class, ascending by glyph.
std::string ClassDefContent(const TOTClassDef& def) {
    std::map<uint16_t, int32_t> classOf;
    // Starts at 1 because class 0 is what unlisted glyphs have anyway. The counter is wider than
    // 16 bits, so it can step past class 65535 without wrapping.
    for (int32_t v = 1; v < def.ClassCount(); ++v) {
        for (uint16_t id : def.GetClass(v)) {
            // emplace does not replace an entry, and v ascends, so the lowest class wins. With
            // glyph 4 in classes 1 and 2 and glyph 9 in class 2 the text becomes "4:1 9:2".
            classOf.emplace(id, v);
        }
    }
    std::string out;
    for (const auto& [id, v] : classOf) {
        out += (out.empty() ? "" : " ") + std::to_string(id) + ":" + std::to_string(v);
    }
    return out;
}

TOpenTypeCoverageTable Coverage(const Ids& ids) {
    TOpenTypeCoverageTable table(nullptr);
    for (uint16_t id : ids) {
        table.Add(id);
    }
    return table;
}

Bytes CoverageBytes(const Ids& ids) {
    TMemoryStream s;
    Coverage(ids).SaveToStream(s);
    return s.ToBytes();
}

void Fill(TOTClassDef& def, const Classes& classes) {
    for (const auto& [value, ids] : classes) {
        // Runs even when the list of ids is empty, so a class without glyphs is asked for too.
        def.ForceClass(value);
        for (uint16_t id : ids) {
            def.AddSingle(value, id);
        }
    }
}

Bytes ClassDefBytes(TOTClassDef& def) {
    TMemoryStream s;
    def.SaveToStream(s);
    return s.ToBytes();
}

// Both ends are included, and step must be above 0. The counter is wider than an id on purpose: a
// 16-bit one would wrap from 65535 to 0 and the loop up to 65535 would not end.
Ids Range(uint32_t first, uint32_t last, uint32_t step = 1) {
    Ids ids;
    for (uint32_t id = first; id <= last; id += step) {
        ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
}

Ids Concat(std::initializer_list<Ids> parts) {
    Ids out;
    for (const Ids& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A sorted set of runs and single ids of varying length and spacing.
Ids MixedRunsAndGaps() {
    Ids ids;
    uint32_t id = 3;
    for (uint32_t i = 0; i < 120; ++i) {
        // The lengths cycle through 1, 3, 5, 2, 4.
        const uint32_t length = 1 + (i * 7) % 5;
        for (uint32_t k = 0; k < length; ++k) {
            ids.push_back(static_cast<uint16_t>(id++));
        }
        // After the inner loop id is already one past the run, so adding at least 1 leaves a gap
        // and two runs never touch. The set begins 3, then 5 to 7, then 10 to 14.
        id += 1 + (i * 13) % 6;
    }
    return ids;
}

// SortedUnique decides only whether the size is compared with fontTools. The decoded content is
// checked for every set.
struct TIdSet {
    const char* Name;
    Ids Ids_;
    bool SortedUnique;
};

// A list of ids takes 4 bytes plus 2 per id, ranges take 4 plus 6 per run, and the sets lie on
// both sides of that choice. Runs 1-3 and 7-8 cost 14 bytes as a list and 16 as ranges; 10 to 12
// cost 10 either way. The set of every glyph has 65536 ids, one more than a 16-bit count can hold,
// so only ranges can store it.
std::vector<TIdSet> IdSets() {
    return {
        {"empty", {}, true},
        {"one id", {42}, true},
        {"glyph 0", {0}, true},
        {"glyph 65535", {65535}, true},
        {"0 and 65535", {0, 65535}, true},
        {"a run up to 65535", Range(65500, 65535), true},
        {"every glyph", Range(0, 65535), true},
        {"two runs", Concat({Range(10, 20), Range(30, 40)}), true},
        {"gaps", {1, 3, 5, 7, 9, 100, 1000, 40000}, true},
        {"every other glyph", Range(0, 2000, 2), true},
        {"runs, gaps and singles", MixedRunsAndGaps(), true},
        {"runs 1-3 and 7-8", {1, 2, 3, 7, 8}, true},
        {"three ids, one run", {10, 11, 12}, true},
        {"repeats", {5, 5, 6, 6, 6, 7}, false},
        {"a repeat", {5, 5}, false},
        {"unsorted", {9, 3, 4, 5, 1, 2}, false},
        {"unsorted runs", Concat({Range(500, 520), Range(1, 30)}), false},
    };
}

// Classes made from an id set: the ids in blocks of five, the blocks taking classes 1, 2 and 3 in turn.
Classes ClassesInBlocks(const Ids& ids) {
    Classes classes;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Goes by position in the list, not by glyph id: positions 0 to 4 get class 1, 5 to 9
        // class 2, 10 to 14 class 3, and 15 starts again at class 1. An empty list gives no
        // classes at all.
        classes[1 + static_cast<int32_t>((i / 5) % 3)].push_back(ids[i]);
    }
    return classes;
}

// fontTools' decoding of each table, one line per table.
std::vector<std::string> FontToolsDecoded(const std::vector<std::string>& tables) {
    // All tables go to one Python run, and answer i belongs to table i. An empty table must still
    // give its own, empty, line, or the answers after it would shift; the callers therefore assert
    // the count before they index.
    std::string input;
    for (const std::string& t : tables) {
        input += t + "\n";
    }
    return qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kOracle, {"decode"}, input));
}

// The requests hold content, as ids or as id:class pairs, not table bytes. Each answer is a byte
// count in decimal.
std::vector<std::string> FontToolsSizes(const std::vector<std::string>& requests) {
    std::string input;
    for (const std::string& r : requests) {
        input += r + "\n";
    }
    return qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kOracle, {"build"}, input));
}

TEST(LayoutTableOracle, CoverageBytesDecodeInFontToolsAndAreNoLarger) {
    const std::vector<TIdSet> sets = IdSets();
    std::vector<std::string> tables;
    std::vector<std::string> requests;
    for (const TIdSet& set : sets) {
        tables.push_back("cov " + Hex(CoverageBytes(set.Ids_)));
        if (set.SortedUnique) {
            requests.push_back(("cov " + IdText(set.Ids_)));
        }
    }
    const std::vector<std::string> decoded = FontToolsDecoded(tables);
    const std::vector<std::string> sizes = FontToolsSizes(requests);
    ASSERT_EQ(decoded.size(), sets.size());
    ASSERT_EQ(sizes.size(), requests.size());
    // Sizes exist only for the sorted sets, so they need an index of their own, advanced under the
    // same condition that added the request.
    size_t request = 0;
    for (size_t i = 0; i < sets.size(); ++i) {
        // The comparison is with the ids as given: 9, 3, 4, 5, 1, 2 must come back in that order,
        // and repeats must come back repeated.
        EXPECT_EQ(decoded[i], IdText(sets[i].Ids_)) << sets[i].Name;
        if (sets[i].SortedUnique) {
            EXPECT_LE(CoverageBytes(sets[i].Ids_).size(), std::stoul(sizes[request])) << sets[i].Name;
            ++request;
        }
    }
}

TEST(LayoutTableOracle, ClassDefBytesDecodeInFontToolsAndAreNoLarger) {
    // Overlapping leaves out the size comparison only. It is set for a glyph in two classes and
    // also for every case made from an unsorted or repeating id set.
    struct Case {
        std::string Name;
        Classes Classes_;
        bool Overlapping;
    };
    std::vector<Case> cases;
    for (const TIdSet& set : IdSets()) {
        cases.push_back({std::string(set.Name) + " in one class", {{1, set.Ids_}}, !set.SortedUnique});
        cases.push_back({std::string(set.Name) + " in blocks", ClassesInBlocks(set.Ids_), !set.SortedUnique});
    }
    // The edge cases of the format choice.
    cases.push_back({"5-7 class 1, 8 class 2", {{1, {5, 6, 7}}, {2, {8}}}, false});
    // An array takes 6 bytes plus 2 per glyph from the first to the last, ranges take 4 plus 6
    // each. Glyphs 10 and 500 would need 988 bytes as an array against 16 as ranges, while the
    // four glyphs 5 to 8 in two classes need 14 against 16.
    cases.push_back({"10 and 500", {{1, {10, 500}}}, false});
    // One range wins here, with 10 bytes against 12 for the array.
    cases.push_back({"3-5", {{1, {3, 4, 5}}}, false});
    // The expected content is empty, since class 0 is not listed.
    cases.push_back({"only class 0", {{0, {1, 2}}}, false});
    cases.push_back({"glyph 4 in classes 1 and 2", {{1, {4}}, {2, {4, 9}}}, true});
    cases.push_back({"7, 6, 5", {{1, {7, 6, 5}}}, false});
    cases.push_back({"high class values", {{300, {20, 21}}, {65535, {22}}}, false});

    std::vector<std::string> tables;
    std::vector<std::string> expected;
    std::vector<std::string> requests;
    std::vector<size_t> ourSizes;
    for (Case& c : cases) {
        TOTClassDef def;
        Fill(def, c.Classes_);
        const Bytes bytes = ClassDefBytes(def);
        tables.push_back("cd " + Hex(bytes));
        // Taken from the filled object rather than from the input map, so both the decoded table
        // and the size request are measured against what the object itself holds.
        expected.push_back(ClassDefContent(def));
        if (!c.Overlapping) {
            requests.push_back("cd " + expected.back());
            // Grows together with requests, so one index serves both lists. The 34 cases from the
            // id sets include 8 without a request, so the first edge case, number 34, finds its
            // size at 26.
            ourSizes.push_back(bytes.size());
        }
    }
    const std::vector<std::string> decoded = FontToolsDecoded(tables);
    const std::vector<std::string> sizes = FontToolsSizes(requests);
    ASSERT_EQ(decoded.size(), cases.size());
    ASSERT_EQ(sizes.size(), requests.size());
    size_t request = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(decoded[i], expected[i]) << cases[i].Name;
        if (!cases[i].Overlapping) {
            EXPECT_LE(ourSizes[request], std::stoul(sizes[request])) << cases[i].Name;
            ++request;
        }
    }
}

class RealFontLayoutTables : public ::testing::TestWithParam<const char*> {};

TEST_P(RealFontLayoutTables, ReadAsFontToolsReadsAndRewriteNoLarger) {
    const std::vector<std::string> dumped =
        qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kOracle, {"dump", GetParam()}));
    // Without this an empty dump would skip the loop.
    ASSERT_FALSE(dumped.empty()) << "no Coverage or ClassDef table found in " << GetParam();
    std::vector<std::string> rewrites;
    std::vector<std::string> contents;
    int coverages = 0;
    for (const std::string& line : dumped) {
        const std::vector<std::string> f = Fields(line);
        // Three and not four: kind, bytes and size are required, but a table without glyphs has no
        // content after them.
        ASSERT_GE(f.size(), 3u) << line;
        const Bytes original = FromHex(f[1]);
        // The limit for our rewrite is the size fontTools reaches for this table, not the length
        // of the table in the font.
        const size_t fontToolsSize = std::stoul(f[2]);
        const std::string content = Joined(f, 3);
        TOpenTypeFeatureFontStream s(original);
        TMemoryStream rewritten;
        std::string ours;
        if (f[0] == "cov") {
            ++coverages;
            TOpenTypeCoverageTable table(nullptr);
            table.LoadFromStream(s);
            ours = IdText(table.Vector());
            table.SaveToStream(rewritten);
        } else {
            TOTClassDef def;
            def.LoadFromStream(s);
            ours = ClassDefContent(def);
            def.SaveToStream(rewritten);
        }
        EXPECT_EQ(ours, content) << f[0] << " " << f[1].substr(0, 40);
        // A reader that took a wrong count could still produce plausible glyphs; ending exactly at
        // the last byte shows that the count and the record size were right.
        EXPECT_EQ(s.Position(), s.Size()) << "the whole table is read: " << f[1].substr(0, 40);
        EXPECT_LE(rewritten.Size(), static_cast<int64_t>(fontToolsSize)) << f[1].substr(0, 40);
        // The kind goes in front again because the decode mode needs it to tell the two table
        // types apart.
        rewrites.push_back(f[0] + " " + Hex(rewritten.ToBytes()));
        contents.push_back(content);
    }
    // Makes sure that the Coverage branch ran at all; a dump of ClassDef tables alone would fail
    // here.
    EXPECT_GT(coverages, 0);
    // Our rewrites decode in fontTools to the same content.
    const std::vector<std::string> decoded = FontToolsDecoded(rewrites);
    ASSERT_EQ(decoded.size(), rewrites.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        // The check inside the loop covers our reading; this one covers our writing, with
        // fontTools as the reader.
        EXPECT_EQ(decoded[i], contents[i]) << rewrites[i].substr(0, 40);
    }
}

// These are paths of installed system fonts, and the test has no skip for a font that is absent.
INSTANTIATE_TEST_SUITE_P(FiveFonts, RealFontLayoutTables,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"));

} // namespace
} // namespace QM_UNITY_ID
