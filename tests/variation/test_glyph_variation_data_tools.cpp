// A variable TrueType font that varLib builds from Cantarell Thin, Regular and ExtraBold made quadratic
// together (gvar_fixture_fonts.py): its gvar blocks read by us give, at 20 weights, the outlines and
// metrics of fontTools' instancer and hb-shape; and our blocks from the same masters, framed into a gvar
// table in place of its own, give both tools the same results as the font's and take at most 1.05 times
// the bytes of varLib's. Glyph "H" has a horizontal
// origin, a vertical origin and an advance height that vary between the masters, through gvar's phantom
// points alone (the font has no HVAR or VVAR).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/master_fonts_fixture.h"
#include "support/python_oracle.h"
#include "variation/glyph_layer_interpolator.h"
#include "variation/glyph_variation_headers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// Goes up from this source file's directory, so tests/variation leads to tests/support; the source
// tree must be in reach when the test runs.
std::filesystem::path FixtureScript() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "support" / "gvar_fixture_fonts.py";
}

// 20 weights from 100 to 800 in user units, as the tools take them.
std::vector<std::string> UserLocations() {
    std::vector<std::string> locations;
    for (int i = 0; i < 20; ++i) {
        char text[32];
        // The step is 700 / 19, about 36.8421, so the list runs 100.0000, 136.8421 and so on to
        // 800.0000, both ends included. The default weight 400 is not hit: the nearest are
        // 394.7368 and 431.5789. The reading test parses these same strings back, so both sides
        // work at the same rounded weight.
        std::snprintf(text, sizeof text, "%.4f", 100.0 + 700.0 * i / 19);
        locations.emplace_back(text);
    }
    return locations;
}

// The normalised location of a user weight on the fixture's axis (100, 400, 800).
double Normalised(double aWeight) {
    // Each side of the default has its own scale: 250 gives -150 / 300 = -0.5 and 600 gives 200 /
    // 400 = 0.5. Nothing is clamped, so a weight outside 100 to 800 would leave the range -1 to 1.
    return aWeight < 400 ? (aWeight - 400) / 300 : (aWeight - 400) / 400;
}

// Two digits make one byte, so 0aff gives 10 and 255. An odd last digit is dropped, an empty
// string gives no bytes, and std::stoi throws when a pair does not start with a number.
std::vector<uint8_t> BytesOfHex(const std::string& aHex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aHex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string HexOfBytes(const std::vector<uint8_t>& aBytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : aBytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Contours are joined end to end in their stored order. The test compares by index, so that order
// must agree with the order of points in the tools' output.
std::vector<TCoordinatePoint> PointsOf(TBaseGlyphLayer& aLayer) {
    std::vector<TCoordinatePoint> points;
    for (TContour* contour : aLayer.Outline()->Elements().OutlineContours()) {
        for (TTrueTypePoint* point : *contour) {
            points.push_back(point->Coordinate);
        }
    }
    return points;
}

// What the tools give for one glyph at one location.
struct ToolGlyph {
    double advance = 0;
    double verticalOrigin = 0;
    double advanceHeight = 0;
    std::vector<TCoordinatePoint> points;
    bool shaped = false;
    // The height runs downwards and is negative: a box from y 0 to 700 has y bearing 700 and
    // height -700.
    double hb[5] = {}; // x bearing, y bearing, width, height, x advance
    double hv[2] = {}; // y advance, y offset (top to bottom)
};

// Per location (in UserLocations' order), per glyph name.
using ToolResults = std::vector<std::map<std::string, ToolGlyph>>;

// A loc line opens a new location, and the lines after it add to that one by glyph name. The text
// must start with a loc line, since results.back() needs an element.
ToolResults ParseExpected(const std::string& aText) {
    ToolResults results;
    std::istringstream in(aText);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag, name;
        words >> tag;
        if (tag == "loc") {
            results.emplace_back();
            continue;
        }
        words >> name;
        // The entry is created at its first mention, so the g, hb and hv lines of a glyph may come
        // in any order and fill different fields of it.
        ToolGlyph& glyph = results.back()[name];
        if (tag == "g") {
            words >> glyph.advance >> glyph.verticalOrigin >> glyph.advanceHeight;
            double x = 0, y = 0;
            while (words >> x >> y) {
                glyph.points.push_back({x, y});
            }
        } else if (tag == "hb") {
            glyph.shaped = true;
            for (double& v : glyph.hb) {
                words >> v;
            }
        } else if (tag == "hv") {
            words >> glyph.hv[0] >> glyph.hv[1];
        }
    }
    return results;
}

// The fixture font built once for the suite, with our masters loaded from its sources.
class GlyphVariationDataTools : public ::testing::Test {
protected:
    // Problems are kept rather than reported here: a failed mkdtemp leaves fDir empty, and a
    // failed build leaves its text in fBuildFailure. SetUp then turns either into a failure of
    // each test.
    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "gvar_fixture_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        fDir = pattern;
        fBuildFailure = RunPythonFileUnchecked(FixtureScript(), {"build", fDir.string()}, {}).Failure;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
        fDir.clear();
    }

    // Runs before each test on a new fixture object, so the masters are loaded again each time.
    // The directory and the build result are checked before any built file is read.
    void SetUp() override {
        ASSERT_FALSE(fDir.empty());
        ASSERT_TRUE(fBuildFailure.empty()) << fBuildFailure;
        // The file order, the positions -1, 0, 1 and the master numbers in metrics.txt have to
        // agree, because the number read below indexes fFixture.masters directly.
        fFixture = LoadMasterFontsFixture({(fDir / "master-0.ttf").string(), (fDir / "master-1.ttf").string(),
                                           (fDir / "master-2.ttf").string()},
                                          {-1, 0, 1});
        ASSERT_NE(fFixture.font, nullptr);
        // The vertical metrics, which the outline dump leaves out.
        std::istringstream metrics(ReadOracleFile(fDir / "metrics.txt"));
        int master = 0;
        std::string name;
        double origin = 0, height = 0;
        while (metrics >> master >> name >> origin >> height) {
            TGlyphContainer* glyph = Glyph(name);
            ASSERT_NE(glyph, nullptr) << name;
            TGlyphLayerMaster* layer =
                glyph->Layers()->FindByLayer(fFixture.masters[static_cast<size_t>(master)]);
            ASSERT_NE(layer, nullptr) << name;
            // The values must be in the masters before a test calls GetInterpolator or
            // interpolates from the default layer, or the vertical phantom points would be worked
            // out without them.
            layer->Metrics()->SetVerticalOffset(origin);
            layer->Metrics()->InitAH(height);
        }
    }

    TGlyphContainer* Glyph(const std::string& aName) const {
        for (int32_t i = 0; i < fFixture.font->Count(); ++i) {
            if (Utf16ToUtf8(fFixture.font->Items(i)->fName) == aName) {
                return fFixture.font->Items(i);
            }
        }
        return nullptr;
    }

    // Uses EXPECT because ASSERT cannot return from a function with a result. When the script
    // fails, the caller still gets whatever its output parsed to, and has to compare the count of
    // locations before indexing.
    ToolResults Expected() const {
        std::vector<std::string> args = {"expect", fDir.string()};
        const std::vector<std::string> locations = UserLocations();
        args.insert(args.end(), locations.begin(), locations.end());
        const TPythonRun run = RunPythonFileUnchecked(FixtureScript(), args, {});
        EXPECT_TRUE(run.Failure.empty()) << run.Failure;
        return ParseExpected(run.Out);
    }

    static inline std::filesystem::path fDir;
    static inline std::string fBuildFailure;
    TMasterFontsFixture fFixture;
};

// The font's own blocks, read into headers of our glyphs and applied to the default outline.
TEST_F(GlyphVariationDataTools, TheFontsBlocksReadByUsGiveTheToolsOutlinesAndMetrics) {
    std::istringstream blocks(ReadOracleFile(fDir / "blocks.txt"));
    std::string line;
    ASSERT_TRUE(std::getline(blocks, line));
    TVarTuples shared;
    {
        // Skips the six letters of "shared"; the peaks follow, and their order must be kept, as
        // blocks refer to them by index.
        std::istringstream words(line.substr(6));
        double peak = 0;
        while (words >> peak) {
            shared.Add(std::make_unique<TVarTuple>(TVarTuple{peak}));
        }
    }
    std::map<std::string, std::unique_ptr<TTupleVariationHeaders>> read;
    while (std::getline(blocks, line)) {
        std::istringstream words(line);
        std::string name, hex;
        words >> name >> hex;
        TGlyphContainer* glyph = Glyph(name);
        ASSERT_NE(glyph, nullptr) << name;
        auto headers = std::make_unique<TTupleVariationHeaders>(glyph->Layers());
        TBytesStream stream(BytesOfHex(hex));
        // A glyph with an empty block has no second word on its line. Its headers stay unloaded,
        // but it is still compared with the tools at each weight.
        if (!hex.empty()) {
            headers->LoadFromStream(stream, shared, 1);
        }
        read.emplace(name, std::move(headers));
    }
    ASSERT_GE(read.size(), 30u);

    const ToolResults expected = Expected();
    const std::vector<std::string> locations = UserLocations();
    ASSERT_EQ(expected.size(), locations.size());
    int32_t shapedChecks = 0;
    for (size_t l = 0; l < locations.size(); ++l) {
        const double location = Normalised(std::stod(locations[l]));
        for (const auto& [name, headers] : read) {
            const std::string where = name + " at wght " + locations[l];
            const auto found = expected[l].find(name);
            ASSERT_NE(found, expected[l].end()) << where;
            const ToolGlyph& tool = found->second;
            // Glyph cannot give null here, as the names in read passed that check above.
            TGlyphLayerInterpolated layer(Glyph(name)->Layers(), TVarTuple{location});
            ASSERT_TRUE(headers->InterpolateFromDeltas(&layer, false)) << where;
            const std::vector<TCoordinatePoint> points = PointsOf(layer);
            ASSERT_EQ(points.size(), tool.points.size()) << where;
            // The first point replaces these limits. A glyph without points keeps them, so its box
            // means nothing and is of use only if the comparison below is skipped.
            double xMin = 1e9, yMin = 1e9, xMax = -1e9, yMax = -1e9;
            for (size_t i = 0; i < points.size(); ++i) {
                EXPECT_NEAR(points[i].X, tool.points[i].X, 1.0) << where << " point " << i;
                EXPECT_NEAR(points[i].Y, tool.points[i].Y, 1.0) << where << " point " << i;
                xMin = std::min(xMin, points[i].X);
                xMax = std::max(xMax, points[i].X);
                yMin = std::min(yMin, points[i].Y);
                yMax = std::max(yMax, points[i].Y);
            }
            const TOutlineMetrics& metrics = *layer.Metrics();
            EXPECT_NEAR(metrics.ValueAW(), tool.advance, 1.0) << where;
            EXPECT_NEAR(metrics.VerticalOffset(), tool.verticalOrigin, 1.0) << where;
            EXPECT_NEAR(metrics.ValueAH(), tool.advanceHeight, 1.0) << where;
            if (!tool.shaped) {
                continue;
            }
            ++shapedChecks;
            const double hb[5] = {xMin, yMax, xMax - xMin, yMin - yMax, metrics.ValueAW()};
            for (int k = 0; k < 5; ++k) {
                EXPECT_NEAR(hb[k], tool.hb[k], 1.0) << where << " hb-shape value " << k;
            }
            // The y axis points up in top-to-bottom text too, so moving down is negative: an
            // advance height of 1000 gives a y advance of -1000.
            EXPECT_NEAR(-metrics.ValueAH(), tool.hv[0], 1.0) << where << " hb-shape y advance";
            EXPECT_NEAR(-metrics.VerticalOffset(), tool.hv[1], 1.0) << where << " hb-shape y offset";
        }
    }
    // Guards the continue above, which would otherwise skip glyphs silently. The total allows for
    // one unshaped glyph per weight: with 31 glyphs read, 20 * 30 = 600 checks are due.
    EXPECT_EQ(shapedChecks, static_cast<int32_t>(20 * (read.size() - 1)));
}

// Our blocks from the masters, in place of the font's gvar, give the tools the font's own results.
TEST_F(GlyphVariationDataTools, OurBlocksInTheFontGiveTheToolsTheFontsResults) {
    TVarTuples shared;
    std::vector<std::string> lines;
    int32_t written = 0;
    // No glyph is left out here, since the blocks replace the whole gvar: a glyph without an
    // interpolator gets a line with its name and no hex.
    for (int32_t i = 0; i < fFixture.font->Count(); ++i) {
        TGlyphContainer* glyph = fFixture.font->Items(i);
        TGlyphLayerInterpolator* interpolator = glyph->Layers()->GetInterpolator();
        TBytesStream stream;
        if (interpolator != nullptr) {
            interpolator->TupleVariationHeaders()->SaveToStream(stream, shared, i);
        }
        written += stream.Bytes().empty() ? 0 : 1;
        lines.push_back(Utf16ToUtf8(glyph->fName) + " " + HexOfBytes(stream.Bytes()));
    }
    ASSERT_GE(written, 30);
    const std::filesystem::path oursPath = fDir / "ours.txt";
    {
        std::ofstream out(oursPath);
        out << "shared";
        for (const TVarTuple* tuple : shared) {
            out << ' ' << (*tuple)[0];
        }
        out << '\n';
        for (const std::string& l : lines) {
            out << l << '\n';
        }
    }
    std::vector<std::string> args = {"ours", fDir.string(), oursPath.string()};
    const std::vector<std::string> locations = UserLocations();
    args.insert(args.end(), locations.begin(), locations.end());
    const TPythonRun run = RunPythonFileUnchecked(FixtureScript(), args, {});
    ASSERT_TRUE(run.Failure.empty()) << run.Failure;
    std::istringstream out(run.Out);
    std::string worstTag, checkedTag, bytesTag;
    // No difference can be negative, so a figure that was never read fails the lower bound below.
    double worst = -1;
    int64_t checked = 0;
    int64_t ours = 0;
    int64_t theirs = 0;
    out >> worstTag >> worst >> checkedTag >> checked >> bytesTag >> ours >> theirs;
    // A number that does not parse stops the stream and leaves this tag empty, so this one check
    // also covers the fields before it.
    ASSERT_EQ(bytesTag, "bytes") << run.Out;
    EXPECT_EQ(checked, 20 * fFixture.font->Count());
    EXPECT_LE(worst, 1.0);
    EXPECT_GE(worst, 0.0);
    // varLib built the font's gvar with its optimiser on.
    EXPECT_LE(static_cast<double>(ours), 1.05 * static_cast<double>(theirs)) << ours << " vs " << theirs;
    RecordProperty("worst_difference", std::to_string(worst));
    RecordProperty("our_bytes", std::to_string(ours));
    RecordProperty("varLib_bytes", std::to_string(theirs));
}

} // namespace
} // namespace QM_UNITY_ID
