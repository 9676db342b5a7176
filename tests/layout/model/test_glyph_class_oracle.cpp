// Glyph classes over the real Coverage tables of fonts, judged by fontTools and Python's own sets and
// sorting: the members a class takes from a coverage, the coverage it builds back, the set tests between
// classes and the order of classes by glyph name.

#include "layout/model/coverage_table.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"

#include "glyph_class_test_font.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Per font: "N name" per glyph in glyph order; "C id ..." per Coverage of GSUB and GPOS in coverage
// order; "P contains overlaps" per two consecutive coverages (does the first hold every glyph of the
// second, do they share one); "S id ..." every glyph id ordered by (UTF-16 code units of the name, id).
constexpr const char* kGlyphClassCoverageOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables

font = TTFont(sys.argv[1])
order = font.getGlyphOrder()
ids = {name: i for i, name in enumerate(order)}
out = []
for name in order:
    out.append("N " + name)
coverages = []
def walk(obj, seen):
    if id(obj) in seen:
        return
    seen.add(id(obj))
    if isinstance(obj, otTables.Coverage):
        coverages.append([ids[g] for g in obj.glyphs])
    elif isinstance(obj, list):
        for item in obj:
            walk(item, seen)
    elif isinstance(obj, otTables.BaseTable):
        for value in vars(obj).values():
            walk(value, seen)
for tag in ("GSUB", "GPOS"):
    if tag in font:
        walk(font[tag].table, set())
for coverage in coverages:
    out.append("C " + " ".join(map(str, coverage)))
for first, second in zip(coverages, coverages[1:]):
    a, b = set(first), set(second)
    out.append("P %d %d" % (int(a >= b), int(bool(a & b))))
by_name = sorted(range(len(order)), key=lambda i: (order[i].encode("utf-16-be"), i))
out.append("S " + " ".join(map(str, by_name)))
print("\n".join(out))
)PY";

std::vector<int32_t> ParseIds(const std::string& aText) {
    std::vector<int32_t> ids;
    std::istringstream in(aText);
    for (int32_t id; in >> id;) {
        ids.push_back(id);
    }
    return ids;
}

std::vector<int32_t> MemberIds(const TGlyphClass& aClass) {
    std::vector<int32_t> ids;
    for (const TGlyphContainer* glyph : aClass.Glyphs()) {
        ids.push_back(glyph->GlyphIndex());
    }
    return ids;
}

class GlyphClassCoverageOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(GlyphClassCoverageOracle, ClassesFollowTheFontsCoverageTables) {
    const std::vector<std::string> lines =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kGlyphClassCoverageOracle, {GetParam()}));
    ASSERT_FALSE(lines.empty());

    qm::testing::TGlyphClassTestFont f({});
    std::vector<std::vector<int32_t>> coverages;
    std::vector<std::pair<bool, bool>> pairs;
    std::vector<int32_t> byName;
    for (const std::string& line : lines) {
        const std::string rest = line.substr(std::min<size_t>(2, line.size()));
        if (line.rfind("N ", 0) == 0) {
            f.Font.AddGlyph()->fName = std::u16string(rest.begin(), rest.end());
        } else if (line.rfind("C ", 0) == 0) {
            coverages.push_back(ParseIds(rest));
        } else if (line.rfind("P ", 0) == 0) {
            const std::vector<int32_t> flags = ParseIds(rest);
            ASSERT_EQ(flags.size(), 2u);
            pairs.emplace_back(flags[0] != 0, flags[1] != 0);
        } else if (line.rfind("S ", 0) == 0) {
            byName = ParseIds(rest);
        }
    }
    ASSERT_GT(f.Font.Count(), 0);
    ASSERT_GT(coverages.size(), 10u) << "the font has layout tables";
    ASSERT_EQ(pairs.size() + 1, coverages.size());

    std::vector<TGlyphClass*> classes;
    for (const std::vector<int32_t>& ids : coverages) {
        TOpenTypeCoverageTable coverage(f.FeatureSet.get());
        for (int32_t id : ids) {
            coverage.Add(static_cast<uint16_t>(id));
        }
        TGlyphClass* glyphClass = f.NewClass(u"C", {});
        glyphClass->BuildFromCoverageTable(coverage);
        ASSERT_EQ(MemberIds(*glyphClass), ids);
        for (int32_t id : ids) {
            ASSERT_TRUE(glyphClass->HasGlyph(f.Font.Items(id)));
        }

        TOpenTypeCoverageTable rebuilt(f.FeatureSet.get());
        glyphClass->BuildCoverageTable(rebuilt);
        std::vector<int32_t> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(std::vector<int32_t>(rebuilt.begin(), rebuilt.end()), sorted);
        classes.push_back(glyphClass);
    }
    for (size_t i = 0; i + 1 < classes.size(); ++i) {
        EXPECT_EQ(classes[i]->Contains(classes[i + 1]), pairs[i].first) << "coverages " << i << ", " << i + 1;
        EXPECT_EQ(classes[i]->OverlapsWith(classes[i + 1]), pairs[i].second)
            << "coverages " << i << ", " << i + 1;
    }

    // The single-glyph classes of every glyph, from the last glyph to the first, sorted by glyph name.
    TGlyphClassReferenceList singles(f.FeatureSet.get());
    for (int32_t id = f.Font.Count() - 1; id >= 0; --id) {
        TGlyphClass* single = f.NewClass(u"", {}, TGlyphClassSource::gcsSingle);
        single->AddGlyphByID(id);
        singles.Add(single);
    }
    singles.SortByGlyphName();
    std::vector<int32_t> sortedIds;
    for (const TGlyphClass* single : singles) {
        sortedIds.push_back(single->PrimaryGlyphIndex());
    }
    EXPECT_EQ(sortedIds, byName);
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphClassCoverageOracle,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"));

} // namespace
} // namespace QM_UNITY_ID
