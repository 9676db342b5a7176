// The variation tables of a fontTools-built variable font (var_import_font.py) read into a font container
// as the OpenType importer reads them: fvar into an empty font, the default master and the glyphs'
// default outlines (from fontTools' dump of the same font), then gvar, avar, STAT and MVAR, the masters,
// and the HVAR and VVAR tables. fontTools judges axes, instances, master locations, the glyphs' points
// and advances at every master and the metric deltas. Hand-made tables cover the checks of record
// sizes, offsets and indexes.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/variation_import.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"
#include "support/stream_test_bytes.h"
#include "variation/font_masters.h"
#include "variation/glyph_variation_headers.h"
#include "variation/item_variation_store.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"
#include "variation/variation_metrics.h"
#include "variation/variation_records.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <stdlib.h>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// The generated font and what fontTools read of it, made once per test binary.
struct TVarFontOracle {
    // Set before the work starts, so a failed run is not tried again by the next test; its text
    // stays in failure instead.
    bool ran = false;
    // Empty means that data and dump are both filled, which is why the tests assert on it before
    // they use either.
    std::string failure;
    nlohmann::json data;
    TFontOutlineDump dump;
};

// Runs two Python scripts on the first call: the first builds the font and prints the expected
// values as JSON, the second dumps the outlines of the same font file. Later calls get the cached
// result.
const TVarFontOracle& VarFontOracle() {
    static TVarFontOracle oracle;
    // Stands before the cache check, so the use is recorded for each caller and not just for the
    // one that runs the scripts.
    RecordOracleUse();
    if (!oracle.ran) {
        oracle.ran = true;
        // mkdtemp overwrites the XXXXXX in place with the name it chose, so the path has to be a
        // mutable string; afterwards pattern names the real folder.
        std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "varfont_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            oracle.failure = "mkdtemp failed";
        } else {
            const std::filesystem::path folder(pattern);
            // Two parents up from tests/fontio/test_variation_import.cpp is tests, so the script
            // is found in tests/support from any working directory, provided __FILE__ resolves
            // there.
            const auto script = std::filesystem::path(__FILE__).parent_path().parent_path() / "support" /
                                "var_import_font.py";
            TPythonRun run = RunPythonFileUnchecked(script, {folder.string()}, {});
            if (run.Failure.empty()) {
                oracle.data = nlohmann::json::parse(run.Out);
                // The same run variable is used for both scripts, so its Failure ends up as that
                // of the script that stopped the sequence. The second one starts only after the
                // first has succeeded, as it needs the font file written into folder.
                run = RunPythonFileUnchecked(FontOutlineDumpScript(), {(folder / "var-import.ttf").string()},
                                             {});
                if (run.Failure.empty()) {
                    oracle.dump = ParseFontOutlineDump(run.Out);
                }
            }
            oracle.failure = run.Failure;
            // The overload with an error_code does not throw when the folder cannot be removed. By
            // now everything the tests need is in memory.
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }
    // Stands outside the first-run block, so each test that asks for the oracle is marked failed.
    // ADD_FAILURE does not leave the function, so the tests still have to stop themselves with
    // ASSERT_TRUE on failure.
    if (!oracle.failure.empty()) {
        ADD_FAILURE() << oracle.failure;
    }
    return oracle;
}

// The JSON carries each table as a string of hex digits. The key has to exist: operator[] on a
// const json object cannot insert a missing one.
TStreamBytes TableBytes(const TVarFontOracle& aOracle, const char* aKey) {
    return Hex(aOracle.data["tables"][aKey].get<std::string>());
}

// Each call builds its own stream over the bytes, so a test can load the same table twice, once
// for the exception type and once for its message.
void LoadTable(const TStreamBytes& aBytes, const std::function<void(TStream&)>& aLoad) {
    TBytesStream stream(aBytes);
    aLoad(stream);
}

// A font as the importer has it when gvar is read: fvar's axes and instances, the default master and
// instance, and the glyphs with their default outlines and advances.
std::unique_ptr<TFontContainer> FontWithOutlines(const TVarFontOracle& aOracle, TVarImporter*& aImporter,
                                                 std::unique_ptr<TVarImporter>& aOwner) {
    // The container lives on the heap because the importer keeps working on it through the raw
    // pointer it is given here; moving the unique_ptr out to the caller leaves that address
    // unchanged.
    auto font = std::make_unique<TFontContainer>();
    aOwner = std::make_unique<TVarImporter>(font.get());
    // A plain alias for the caller's convenience; aOwner keeps the ownership and must live as long
    // as aImporter is used.
    aImporter = aOwner.get();
    LoadTable(TableBytes(aOracle, "fvar"), [&](TStream& s) { aImporter->LoadFromStreamFvar(s); });
    // Follows fvar, so the axes are there when the default instance and its master are made, and
    // precedes the glyphs, whose outlines go into the layer of that default master.
    font->ForceDefaultInstance();
    // Glyphs are added in the order of the dump, so a glyph's index in the font equals its index
    // in the dump. The second loop and the component indexes rely on that.
    for (const TFixtureGlyph& g : aOracle.dump.glyphs) {
        TGlyphContainer* glyph = font->AddGlyph();
        glyph->fName = Utf8ToUtf16(g.name);
        TGlyphLayerMaster* layer = glyph->Layers()->DefaultMaster();
        AddFixtureContours(layer->Outline()->Elements(), g, TBezierCurve::bcQuadraticTTF);
        layer->Metrics()->InitAW(g.advance);
    }
    // Components are added in a second pass because a composite can refer to a glyph that comes
    // after it; by now each index resolves to an existing glyph.
    for (int32_t i = 0; i < font->Count(); ++i) {
        AddFixtureComponents(font->Items(i)->MainOutline()->Elements(),
                             aOracle.dump.glyphs[static_cast<size_t>(i)],
                             [&](const TFixtureComponent& c) { return font->Items(c.index); });
    }
    return font;
}

// The whole import of the variation tables of a TrueType font, in the importer's order.
struct TImportedVarFont {
    // Kept next to the font because tests go on using it after the import: they read its
    // fValueRecords and fGlyphVariations and load HVAR or VVAR through it.
    std::unique_ptr<TVarImporter> importer;
    // The importer works on this container by raw pointer, so the two have to be kept together.
    // Moving the struct is fine, since the container itself stays where it is.
    std::unique_ptr<TFontContainer> font;
};

// HVAR and VVAR are left out here: their tests load them afterwards, when the masters and layers
// whose metrics they change exist.
TImportedVarFont ImportVarFont(const TVarFontOracle& aOracle) {
    TImportedVarFont result;
    TVarImporter* importer = nullptr;
    result.font = FontWithOutlines(aOracle, importer, result.importer);
    LoadTable(TableBytes(aOracle, "gvar"), [&](TStream& s) { importer->LoadFromStreamGvar(s); });
    LoadTable(TableBytes(aOracle, "avar"), [&](TStream& s) { importer->LoadFromStreamAvar(s); });
    LoadTable(TableBytes(aOracle, "STAT"), [&](TStream& s) { importer->LoadFromStreamSTAT(s); });
    LoadTable(TableBytes(aOracle, "MVAR"), [&](TStream& s) { importer->LoadFromStreamMVAR(s); });
    // Comes after all the tables: the masters and glyph layers are made here from the regions that
    // gvar left in the importer, and tests look them up only after this call.
    importer->InstantiateMasters();
    return result;
}

// The values are taken in the order given, so a location has to list one coordinate per axis in
// the font's axis order to match a master's tuple.
TVarTuple TupleOf(const nlohmann::json& aLocation) {
    TVarTuple tuple;
    for (const auto& v : aLocation) {
        tuple.Add(v.get<double>());
    }
    return tuple;
}

// The placeholder text makes a missing exception show up as a readable mismatch against the
// expected message. An exception not derived from Exception passes through and fails the test in
// gtest.
std::string RaisedMessage(const std::function<void()>& aAction) {
    try {
        aAction();
    } catch (const Exception& e) {
        return Utf16ToUtf8(e.Message());
    }
    return "(nothing raised)";
}

// True for E and for classes derived from it. No exception and an exception of another type both
// give false, so the tests pair this with RaisedMessage, whose text tells the two apart.
template <class E> bool Raises(const std::function<void()>& aAction) {
    try {
        aAction();
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Hand-made tables

void PutTag(TStreamBytes& aBytes, const char* aTag) {
    // Writes exactly four bytes without a terminator, so aTag must have at least four characters.
    for (int i = 0; i < 4; ++i) {
        aBytes.push_back(static_cast<uint8_t>(aTag[i]));
    }
}

// An fvar table of one axis ("wght" 100 .. 400 .. 900, hidden) and aInstanceCount instances at
// wght 300, 300 + 100, ... with the record sizes given; records are padded with zero bytes.
TStreamBytes FvarTable(uint16_t aAxisSize, uint16_t aInstanceSize, uint16_t aInstanceCount = 1,
                       uint16_t aMajorVersion = 1) {
    // The sizes go into the header just as given, even when they are too small, and each record is
    // then cut or padded to that size. Thus FvarTable(20, 10, 3) has 16 + 20 + 3 * 10 = 66 bytes,
    // its instances starting at offset 36.
    TStreamBytes bytes;
    AppendBigEndian<uint16_t>(bytes, aMajorVersion);
    AppendBigEndian<uint16_t>(bytes, 0);
    // The header is eight 16-bit fields, so the axis records begin right behind it at byte 16.
    AppendBigEndian<uint16_t>(bytes, 16); // axesArrayOffset
    AppendBigEndian<uint16_t>(bytes, 2);
    AppendBigEndian<uint16_t>(bytes, 1); // axisCount
    AppendBigEndian<uint16_t>(bytes, aAxisSize);
    AppendBigEndian<uint16_t>(bytes, aInstanceCount);
    AppendBigEndian<uint16_t>(bytes, aInstanceSize);
    TStreamBytes axis;
    PutTag(axis, "wght");
    // Axis values are 16.16 fixed-point numbers, so a whole number goes into the upper half by the
    // shift.
    AppendBigEndian<uint32_t>(axis, 100u << 16);
    AppendBigEndian<uint32_t>(axis, 400u << 16);
    AppendBigEndian<uint32_t>(axis, 900u << 16);
    AppendBigEndian<uint16_t>(axis, 1);   // hidden
    AppendBigEndian<uint16_t>(axis, 256); // axisNameID
    // A full axis record has 4 + 3 * 4 + 2 + 2 = 20 bytes. resize pads a longer record with zeros
    // and cuts a shorter one: with aAxisSize 19 the last byte of the name ID is gone.
    axis.resize(aAxisSize, 0);
    bytes.insert(bytes.end(), axis.begin(), axis.end());
    for (uint16_t i = 0; i < aInstanceCount; ++i) {
        TStreamBytes instance;
        AppendBigEndian<uint16_t>(instance, 257 + i);
        AppendBigEndian<uint16_t>(instance, 0);
        AppendBigEndian<uint32_t>(instance, (300u + 100u * i) << 16);
        AppendBigEndian<uint16_t>(instance, 300 + i); // postScriptNameID when the record has room for it
        // The fields above make 2 + 2 + 4 + 2 = 10 bytes. A size of 8 cuts the PostScript name ID
        // off again, 10 keeps it, and 12 keeps it with two zero bytes behind it.
        instance.resize(aInstanceSize, 0);
        bytes.insert(bytes.end(), instance.begin(), instance.end());
    }
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// fvar

TEST(VarImporterOracle, FvarAxesAndInstancesAreFontToolsOnes) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    TFontContainer font;
    TVarImporter importer(&font);
    LoadTable(TableBytes(oracle, "fvar"), [&](TStream& s) { importer.LoadFromStreamFvar(s); });

    const nlohmann::json& axes = oracle.data["axes"];
    TVariationAxes& ours = *font.VariationAxes();
    // Fatal, because the loop below indexes the JSON array by our own count.
    ASSERT_EQ(ours.Count(), static_cast<int32_t>(axes.size()));
    for (int32_t i = 0; i < ours.Count(); ++i) {
        const nlohmann::json& axis = axes[static_cast<size_t>(i)];
        const TVariationAxis& a = *ours.Axes(i);
        EXPECT_EQ(std::string(a.AxisTag.Bytes()), axis["tag"].get<std::string>());
        EXPECT_DOUBLE_EQ(a.minValue, axis["min"].get<double>());
        EXPECT_DOUBLE_EQ(a.defaultValue, axis["default"].get<double>());
        EXPECT_DOUBLE_EQ(a.maxValue, axis["max"].get<double>());
        // Bit 0 of the fvar axis flags is the hidden flag; the other bits are masked out.
        EXPECT_EQ(a.axisHidden, (axis["flags"].get<int>() & 1) != 0);
        EXPECT_EQ(a.axisNameID, axis["nameID"].get<int>());
        // Axes that come from fvar count as used. The STAT test below shows the opposite case, an
        // axis that STAT alone declares.
        EXPECT_TRUE(a.axisUsed);
        // After fvar the first axis is the selected one and no other, and each axis keeps its fvar
        // position as its LocationIndex.
        EXPECT_EQ(a.Selected(), i == 0);
        EXPECT_EQ(a.LocationIndex(), i);
    }
    const nlohmann::json& instances = oracle.data["instances"];
    TVarInstances& ourInstances = *font.VarInstances();
    ASSERT_EQ(ourInstances.Count(), static_cast<int32_t>(instances.size()));
    for (int32_t i = 0; i < ourInstances.Count(); ++i) {
        const nlohmann::json& instance = instances[static_cast<size_t>(i)];
        const TVarInstance& v = *ourInstances.Instances(i);
        EXPECT_TRUE(v.fInclude);
        EXPECT_EQ(v.SubfamilyNameID, instance["subfamilyNameID"].get<int>());
        EXPECT_EQ(v.PostScriptNameID, instance["postscriptNameID"].get<int>());
        EXPECT_EQ(v.flags, instance["flags"].get<int>());
        // Fatal for the same reason as the counts above: the coordinates are compared index by
        // index.
        ASSERT_EQ(v.fCoordinates.Count(), static_cast<int32_t>(instance["user"].size()));
        for (int32_t a = 0; a < v.fCoordinates.Count(); ++a) {
            // Only fvar has been read here, so the instances still hold user coordinates. After
            // the whole import the same fields hold the design coordinates that the avar test
            // checks.
            EXPECT_FLOAT_EQ(v.fCoordinates.Items(a), instance["user"][static_cast<size_t>(a)].get<float>());
        }
    }
}

TEST(VarImporter, FvarReadsOneAxisAndThePostScriptNameIDOnlyWhenTheRecordHoldsIt) {
    // With one axis an instance record has 4 + 4 * 1 = 8 bytes, or 10 with the PostScript name ID.
    struct Case {
        uint16_t instanceSize;
        int32_t postScriptNameID;
    };
    // The ID is taken at size 10 exactly. At size 12 the bytes of 300 are present too, yet the
    // result is -1: a record that is merely large enough does not count as holding the ID.
    for (const Case& c : {Case{8, -1}, Case{10, 300}, Case{12, -1}}) {
        TFontContainer font;
        TVarImporter importer(&font);
        // Two instances, so that the step from record to record is tested as well. With size 12
        // the second record starts at 36 + 12 = 48; a reader that stepped by 8 or 10 would miss
        // the 258 and the 400 expected below.
        LoadTable(FvarTable(20, c.instanceSize, 2), [&](TStream& s) { importer.LoadFromStreamFvar(s); });
        ASSERT_EQ(font.VariationAxes()->Count(), 1);
        const TVariationAxis& axis = *font.VariationAxes()->Axes(0);
        EXPECT_EQ(std::string(axis.AxisTag.Bytes()), "wght");
        EXPECT_TRUE(axis.axisHidden);
        EXPECT_EQ(axis.axisNameID, 256);
        ASSERT_EQ(font.VarInstances()->Count(), 2);
        const TVarInstance& second = *font.VarInstances()->Instances(1);
        EXPECT_EQ(second.SubfamilyNameID, 258);
        EXPECT_FLOAT_EQ(second.fCoordinates.Items(0), 400.0f);
        EXPECT_EQ(font.VarInstances()->Instances(0)->PostScriptNameID, c.postScriptNameID) << c.instanceSize;
    }
}

TEST(VarImporter, FvarWithoutInstancesNeedsNoInstanceRecordSize) {
    TFontContainer font;
    TVarImporter importer(&font);
    // An instance size of 0 is below the minimum of 8 but is accepted with an instance count of 0;
    // the next test shows that size 7 raises when there is an instance to read.
    LoadTable(FvarTable(20, 0, 0), [&](TStream& s) { importer.LoadFromStreamFvar(s); });
    EXPECT_EQ(font.VariationAxes()->Count(), 1);
    EXPECT_EQ(font.VarInstances()->Count(), 0);
}

TEST(VarImporter, FvarRecordSizesAndArraysAreCheckedBeforeReading) {
    struct Case {
        TStreamBytes table;
        const char* message;
    };
    // Three instances of 10 bytes from offset 36 end at 66. With one byte cut off the table has
    // 65, so only the last record is incomplete, yet the whole table is refused.
    TStreamBytes truncated = FvarTable(20, 10, 3);
    truncated.resize(truncated.size() - 1);
    const Case cases[] = {
        {FvarTable(19, 10), "Failed to read 'fvar': axisSize 19 is less than 20"},
        {FvarTable(20, 7), "Failed to read 'fvar': instanceSize 7 is less than 8 (4 + 4 * axisCount)"},
        {truncated,
         "Failed to read 'fvar': the instance records (30 bytes at offset 36) run past the end of the "
         "table (65 bytes)"},
        {FvarTable(20, 10, 1, 2), "Unknown fvar table version (2.0)"},
        {TStreamBytes{0, 1, 0, 0, 0, 16},
         "Failed to read 'fvar': the header (16 bytes at offset 0) run past the "
         "end of the table (6 bytes)"},
    };
    for (const Case& c : cases) {
        // Each case gets its own empty font, so nothing left over from one table can influence the
        // next.
        TFontContainer font;
        TVarImporter importer(&font);
        // The table is loaded twice into the same importer: here for the exception type, below for
        // the text. Both attempts have to raise in the same way.
        EXPECT_TRUE(Raises<FontException>(
            [&] { LoadTable(c.table, [&](TStream& s) { importer.LoadFromStreamFvar(s); }); }));
        EXPECT_EQ(
            RaisedMessage([&] { LoadTable(c.table, [&](TStream& s) { importer.LoadFromStreamFvar(s); }); }),
            c.message);
        // The checks come before the records are read, so even the table that lacks just its last
        // byte leaves no instance behind after two attempts.
        EXPECT_EQ(font.VarInstances()->Count(), 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// gvar, avar, STAT, MVAR and the masters

namespace {

// The points of a layer in element order: a contour's points, or a component's offset.
std::vector<TCoordinatePoint> LayerPoints(TGlyphLayerMaster& aLayer) {
    // Offsets of all components are collected first and the points of all contours after them. In
    // a glyph made of only one kind this is the plain order of its elements.
    std::vector<TCoordinatePoint> points;
    TOutlineElements& elements = aLayer.Outline()->Elements();
    for (int32_t e = 0; e < elements.Count(); ++e) {
        TOutlineElement* element = elements.Elements(e);
        // The element type is what makes the static_cast below valid; other elements are passed
        // over here, and contours are picked up in the second loop.
        if (element->ElementType() == TElementType::etComponent) {
            const TCompositeMember& member = static_cast<TOutlineComponent*>(element)->CompositeMember();
            points.push_back({member.offsetX, member.offsetY});
        }
    }
    for (TContour* contour : elements.OutlineContours()) {
        for (TTrueTypePoint* point : *contour) {
            points.push_back(point->Coordinate);
        }
    }
    return points;
}

// Gives nullptr when no master has this tuple, so callers check the result before they use it. The
// location has to be in the same coordinates as the tuples of the masters.
TFontMaster* MasterAt(TFontContainer& aFont, const nlohmann::json& aLocation) {
    TFontMaster* master = nullptr;
    aFont.FontMasters()->FindByTuple(TupleOf(aLocation), master);
    return master;
}

} // namespace

TEST(VarImporterOracle, MastersStandAtEveryLocationOfTheGlyphVariationData) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    TImportedVarFont imported = ImportVarFont(oracle);
    TFontContainer& font = *imported.font;
    const nlohmann::json& masters = oracle.data["masters"];
    // Equal counts together with a hit for each location below show that the import made no master
    // beyond the expected ones, as long as the oracle lists each location once.
    EXPECT_EQ(font.FontMasters()->Count(), static_cast<int32_t>(masters.size()));
    for (const nlohmann::json& location : masters) {
        TFontMaster* master = MasterAt(font, location);
        ASSERT_NE(master, nullptr) << location.dump();
        // On an axis a master is primary; off the axes intermediate, unless the metrics need it primary.
        if (TupleOf(location).OnAxis()) {
            EXPECT_TRUE(master->IsPrimary()) << location.dump();
        }
    }
    // The import adds masters around the default one; the default itself has to stay at the
    // default location of the axes.
    EXPECT_TRUE(font.FontMasters()->DefaultMaster()->Tuple()->IsDefault());
}

TEST(VarImporterOracle, GlyphLayersAtEveryMasterHaveFontToolsPointsAndAdvances) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    TImportedVarFont imported = ImportVarFont(oracle);
    TFontContainer& font = *imported.font;
    // Counts the layers that were compared, per glyph name. Without it the loop could skip every
    // layer by its continue and the test would still pass.
    std::map<std::string, int> layersChecked;
    for (int32_t g = 0; g < font.Count(); ++g) {
        TGlyphContainer* glyph = font.Items(g);
        // The oracle keys its glyphs by name and not by index, so the names set from the outline
        // dump have to agree with those of the first script.
        const nlohmann::json& perMaster = oracle.data["glyphs"][Utf16ToUtf8(glyph->fName)];
        for (const nlohmann::json& expected : perMaster) {
            TFontMaster* master = MasterAt(font, expected["location"]);
            ASSERT_NE(master, nullptr);
            // A glyph gets layers at the masters its own variation data names.
            TGlyphLayerMaster* layer = glyph->Layers()->FindByMaster(master);
            if (layer == nullptr) {
                continue;
            }
            ++layersChecked[Utf16ToUtf8(glyph->fName)];
            const std::vector<TCoordinatePoint> points = LayerPoints(*layer);
            const nlohmann::json& theirs = expected["points"];
            // Fatal, because the next loop indexes both lists by the same p.
            ASSERT_EQ(points.size(), theirs.size()) << Utf16ToUtf8(glyph->fName);
            for (size_t p = 0; p < points.size(); ++p) {
                const nlohmann::json& point = theirs[p];
                // An entry that begins with a string belongs to a component and has its offset at
                // indexes 2 and 3; the entry of a contour point has x and y at 0 and 1.
                const size_t x = point[0].is_string() ? 2 : 0;
                // Half a unit leaves room for coordinates that one side rounds to whole units and
                // the other does not, while a point that is off by a whole unit still fails.
                EXPECT_NEAR(points[p].X, point[x].get<double>(), 0.5)
                    << Utf16ToUtf8(glyph->fName) << " point " << p << " at " << expected["location"].dump();
                EXPECT_NEAR(points[p].Y, point[x + 1].get<double>(), 0.5)
                    << Utf16ToUtf8(glyph->fName) << " point " << p << " at " << expected["location"].dump();
            }
            EXPECT_NEAR(layer->Metrics()->IntValueAW(), expected["advance"].get<double>(), 0.5)
                << Utf16ToUtf8(glyph->fName) << " at " << expected["location"].dump();
        }
    }
    // The default and the masters at each region's peak, start and end.
    EXPECT_EQ(layersChecked["square"], 5);
    EXPECT_EQ(layersChecked["triangle"], 3);
    EXPECT_EQ(layersChecked["composite"], 2);
    // One layer is the default layer alone: this glyph gets none at the masters made for the
    // others.
    EXPECT_EQ(layersChecked[".notdef"], 1);
}

TEST(VarImporterOracle, NamedInstancesGoThroughTheAvarMapsToDesignCoordinates) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    // The whole import is needed here, as the instances get their user coordinates from fvar and
    // are then converted with the maps of avar.
    TImportedVarFont imported = ImportVarFont(oracle);
    const nlohmann::json& instances = oracle.data["instances"];
    TVarInstances& ours = *imported.font->VarInstances();
    // The fvar instances first; the default instance exists already among them.
    ASSERT_EQ(ours.Count(), static_cast<int32_t>(instances.size()));
    for (int32_t i = 0; i < ours.Count(); ++i) {
        // The expected values are the design ones; the fvar test compares the same instances with
        // "user", because it reads no avar.
        const nlohmann::json& design = instances[static_cast<size_t>(i)]["design"];
        for (int32_t a = 0; a < ours.Instances(i)->fCoordinates.Count(); ++a) {
            // An avar step is 1/16384 of the axis side: a hundredth of a unit is well inside it.
            EXPECT_NEAR(ours.Instances(i)->fCoordinates.Items(a),
                        design[static_cast<size_t>(a)].get<double>(), 0.05)
                << "instance " << i << " axis " << a;
        }
    }
}

TEST(VarImporterOracle, MvarDeltasReachThePrimaryMastersMetrics) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    TImportedVarFont imported = ImportVarFont(oracle);
    TFontContainer& font = *imported.font;
    const nlohmann::json& tags = oracle.data["mvarTags"];
    // Fatal, since a value record that was not read would make the metric comparison below
    // meaningless.
    ASSERT_EQ(imported.importer->fValueRecords->Count(), static_cast<int32_t>(tags.size()));
    const TVariationMetrics& base = *font.FontMasters()->DefaultMaster()->Metrics();
    for (const nlohmann::json& row : oracle.data["mvar"]) {
        TFontMaster* master = MasterAt(font, row["location"]);
        ASSERT_NE(master, nullptr);
        // Intermediate masters are left out, as the MVAR deltas are expected on primary masters
        // only. The default master is the base of the differences, so there is nothing to compare
        // on it.
        if (!master->IsPrimary() || master->IsDefault()) {
            continue;
        }
        for (size_t t = 0; t < tags.size(); ++t) {
            const std::string tag = tags[t].get<std::string>();
            // The delta is rounded to a whole number, halves away from zero: 12.5 becomes 13 and
            // -12.5 becomes -13.
            const int32_t delta = static_cast<int32_t>(std::lround(row["deltas"][t].get<double>()));
            const TVariationMetrics& m = *master->Metrics();
            // Any tag other than xhgt and cpht is compared as f_hasc, so a further MVAR tag in the
            // generated font needs its own branch here.
            const int32_t ours = tag == "xhgt"   ? m.f_xhgt - base.f_xhgt
                                 : tag == "cpht" ? m.f_cpht - base.f_cpht
                                                 : m.f_hasc - base.f_hasc;
            EXPECT_EQ(ours, delta) << tag << " at " << row["location"].dump();
        }
    }
}

TEST(VarImporterOracle, StatDesignAxesAndAxisValuesOfEveryFormat) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    TImportedVarFont imported = ImportVarFont(oracle);
    TFontContainer& font = *imported.font;
    TVariationAxes& axes = *font.VariationAxes();
    // Two axes come from fvar; the third, ital, is declared by STAT alone and is added to the same
    // list.
    ASSERT_EQ(axes.Count(), 3);
    EXPECT_EQ(axes.Used(), 2);
    // This axis shows what STAT adds by itself: an axis that is not used for variation but has a
    // name and an ordering.
    const TVariationAxis* ital = axes.FindByTag(Tag("ital"));
    ASSERT_NE(ital, nullptr);
    EXPECT_FALSE(ital->axisUsed);
    EXPECT_EQ(ital->axisOrdering, 2);
    EXPECT_GE(ital->axisNameID, 256);
    // The ordering is that of STAT and differs from the position in the list of axes: wdth comes
    // before wght.
    EXPECT_EQ(axes.FindByTag(Tag("wght"))->axisOrdering, 1);
    EXPECT_EQ(axes.FindByTag(Tag("wdth"))->axisOrdering, 0);
    EXPECT_EQ(axes.FindByTag(Tag("wght"))->axisNameID, 256); // fvar's name ID stays
    TStyleAttributes& style = *font.StyleAttributes();
    EXPECT_EQ(style.ElidedFallbackNameID, 2);
    // Counts the axis values by format, so that the checks inside the format branches cannot be
    // skipped unnoticed.
    std::map<int, int> formats;
    for (int32_t i = 0; i < style.StatAxisValues.Count(); ++i) {
        const TStatAxisValue& v = *style.StatAxisValues.StatAxisValues(i);
        ++formats[v.format];
        EXPECT_EQ(v.fSelected, i == 0);
        if (v.format == 2) {
            // Compared as raw 16.16 numbers, hence the shift, so the limits of the range have to
            // be exact.
            EXPECT_EQ(v.rangeMinValue.AsFixed(), 600 << 16);
            EXPECT_EQ(v.rangeMaxValue.AsFixed(), 700 << 16);
            // A format 2 value names a range; the single value kept with it is the nominal 650
            // inside 600 to 700.
            EXPECT_DOUBLE_EQ(v.axisCombinations.AxisItems(0)->value, 650);
        }
        // There are two format 3 values; this picks the one on the ital axis, whose linked value
        // is the 1 of the italic style.
        if (v.format == 3 && v.axisCombinations.AxisItems(0)->axis == ital) {
            EXPECT_DOUBLE_EQ(v.linkedValue, 1);
            // Bit 1 of the flags marks a name that may be left out of a composed style name.
            EXPECT_EQ(v.Flags(), 2);
        }
        if (v.format == 4) {
            // Format 4 gives one name to a combination of axes, so this value carries two axis
            // items where the other formats are read through their first one.
            ASSERT_EQ(v.axisCombinations.Count(), 2);
            EXPECT_DOUBLE_EQ(v.axisCombinations.AxisItems(0)->value, 250);
            EXPECT_DOUBLE_EQ(v.axisCombinations.AxisItems(1)->value, 75);
        }
    }
    EXPECT_EQ(formats[1], 2); // Thin, Normal
    EXPECT_EQ(formats[2], 1);
    EXPECT_EQ(formats[3], 2); // Regular, Upright
    EXPECT_EQ(formats[4], 1);
}

// ---------------------------------------------------------------------------------------------------
// Checks against hostile tables

namespace {

// OpenType numbers are big-endian: the bytes 01 02 give 258. The caller must keep aOffset + 1
// inside the table, as operator[] does not check. The result is 32 bits wide, so callers can add
// to it or shift it without losing bits.
uint32_t U16At(const TStreamBytes& aBytes, size_t aOffset) {
    return (uint32_t{aBytes[aOffset]} << 8) | aBytes[aOffset + 1];
}

// Joins two 16-bit halves, the upper one first: 00 01 00 02 gives 65536 + 2 = 65538.
uint32_t U32At(const TStreamBytes& aBytes, size_t aOffset) {
    return (U16At(aBytes, aOffset) << 16) | U16At(aBytes, aOffset + 2);
}

// Overwrites two bytes in place, so the table keeps its size and all other offsets stay valid.
// Just the low 16 bits of aValue are stored.
void SetU16At(TStreamBytes& aBytes, size_t aOffset, uint32_t aValue) {
    aBytes[aOffset] = static_cast<uint8_t>(aValue >> 8);
    aBytes[aOffset + 1] = static_cast<uint8_t>(aValue);
}

// The import of TImportVarFont with gvar replaced by aGvar; the warnings it collected.
TImportedVarFont ImportWithGvar(const TVarFontOracle& aOracle, const TStreamBytes& aGvar) {
    // avar, STAT and MVAR are not read here, so the warnings and layers that a test sees depend on
    // fvar, the outlines and the gvar it passed in.
    TImportedVarFont result;
    TVarImporter* importer = nullptr;
    result.font = FontWithOutlines(aOracle, importer, result.importer);
    LoadTable(aGvar, [&](TStream& s) { importer->LoadFromStreamGvar(s); });
    importer->InstantiateMasters();
    return result;
}

bool WarningsMention(const std::string& aText) {
    // The collector is shared by the whole program, so a test has to clear it just before the
    // import whose warnings it wants to see; otherwise an older message could match. aText needs
    // to be only a part of the warning.
    const TStringList warnings = TWarningCollector::Warnings();
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        if (Utf16ToUtf8(warnings.Strings(i)).find(aText) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int32_t LayerCount(TFontContainer& aFont, const char16_t* aName) {
    for (TGlyphContainer* glyph : aFont) {
        if (glyph->fName == aName) {
            return glyph->Layers()->Count();
        }
    }
    // No glyph of this name, which no expected layer count can be mistaken for.
    return -1;
}

} // namespace

TEST(VarImporterOracle, GvarAxisAndGlyphCountsMustMatchTheFont) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    struct Case {
        size_t offset;
        const char* message;
    };
    for (const Case& c :
         {Case{kGvarHeaderLayout.OffsetOf(u"axisCount"), "Unexpected value for AxisCount in gvar"},
          Case{kGvarHeaderLayout.OffsetOf(u"glyphCount"), "Unexpected value for GlyphCount in gvar"}}) {
        TStreamBytes gvar = TableBytes(oracle, "gvar");
        // Raises one count by one, axisCount from 2 to 3 or glyphCount from 5 to 6, and leaves the
        // rest of the table as it was, so only the comparison with the font can refuse it.
        SetU16At(gvar, c.offset, U16At(gvar, c.offset) + 1);
        TImportedVarFont imported;
        TVarImporter* importer = nullptr;
        imported.font = FontWithOutlines(oracle, importer, imported.importer);
        // Loaded twice with the same importer, here for the type and below for the message, so the
        // count has to be refused each time.
        EXPECT_TRUE(Raises<EVARException>(
            [&] { LoadTable(gvar, [&](TStream& s) { importer->LoadFromStreamGvar(s); }); }));
        EXPECT_EQ(
            RaisedMessage([&] { LoadTable(gvar, [&](TStream& s) { importer->LoadFromStreamGvar(s); }); }),
            c.message);
    }
}

TEST(VarImporterOracle, AGlyphWhoseVariationDataOverrunsItsShareStaysStatic) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    TStreamBytes gvar = TableBytes(oracle, "gvar");
    // Bit 0 of the flags selects 32-bit offsets. The edit below steps through the array by two
    // bytes and doubles the entry, which is right for short offsets alone.
    ASSERT_EQ(U16At(gvar, kGvarHeaderLayout.OffsetOf(u"flags")) & 1, 0u) << "the test edits short offsets";
    const size_t dataArray = U32At(gvar, kGvarHeaderLayout.OffsetOf(u"glyphVariationDataArrayOffset"));
    // Glyph 2, the triangle: its first header declares more serialised data than its share holds.
    const size_t triangle = dataArray + 2 * U16At(gvar, kGvarHeaderLayout.Size + 2 * 2);
    // The first tuple header follows the head of the glyph's data directly. Its data size becomes
    // 65535, far more than the bytes between this glyph's offset and the next one.
    SetU16At(gvar,
             triangle + kGlyphVariationDataHeadLayout.Size +
                 kTupleVariationHeaderHeadLayout.OffsetOf(u"variationDataSize"),
             0xFFFF);
    TWarningCollector::Clear();
    TImportedVarFont imported = ImportWithGvar(oracle, gvar);
    EXPECT_TRUE(WarningsMention("The variation data of glyph 2 (triangle) cannot be read within its"))
        << "warning";
    // The glyph keeps an entry without variations, so the entries behind it still match their
    // glyph indexes.
    EXPECT_EQ(imported.importer->fGlyphVariations.Items(2)->Count(), 0);
    EXPECT_EQ(LayerCount(*imported.font, u"triangle"), 1);
    // The glyphs around it keep their variations.
    EXPECT_EQ(LayerCount(*imported.font, u"square"), 5);
    EXPECT_EQ(LayerCount(*imported.font, u"composite"), 2);
}

TEST(VarImporterOracle, GvarOffsetsThatFallOrLeaveTheTableLeaveTheGlyphStatic) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    const TStreamBytes original = TableBytes(oracle, "gvar");
    ASSERT_EQ(U16At(original, kGvarHeaderLayout.OffsetOf(u"flags")) & 1, 0u)
        << "the test edits short offsets";
    // The last glyph, space, has no data: its end offset (entry 5) is moved below its start, then past
    // the table's end.
    const size_t lastEntry = kGvarHeaderLayout.Size + 2 * 5;
    // Start and end of space are equal in the generated table, so one less puts the end before the
    // start. As a short offset 0xFFFF stands for byte 131070 behind the start of the data array.
    for (uint32_t end : {U16At(original, lastEntry) - 1, uint32_t{0xFFFF}}) {
        // Starts again from the unchanged table, so the two faults are tried separately.
        TStreamBytes gvar = original;
        SetU16At(gvar, lastEntry, end);
        TWarningCollector::Clear();
        TImportedVarFont imported = ImportWithGvar(oracle, gvar);
        EXPECT_TRUE(WarningsMention("The variation data of glyph 4 (space) lies outside the table")) << end;
        // The glyph that was refused still has its entry: one per glyph of the font.
        EXPECT_EQ(imported.importer->fGlyphVariations.Count(), 5);
        EXPECT_EQ(LayerCount(*imported.font, u"space"), 1);
        EXPECT_EQ(LayerCount(*imported.font, u"composite"), 2);
    }
}

TEST(VarImporterOracle, StatAxisIndexBeyondTheDesignAxesRaises) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    const TStreamBytes original = TableBytes(oracle, "STAT");
    const size_t offsets = U32At(original, kStatHeaderLayout.OffsetOf(u"offsetToAxisValueOffsets"));
    const uint32_t valueCount = U16At(original, kStatHeaderLayout.OffsetOf(u"axisValueCount"));
    std::set<uint32_t> formatsTried;
    for (uint32_t v = 0; v < valueCount; ++v) {
        // The entries of the offset array count from the start of that array and not from the
        // start of the table.
        const size_t record = offsets + U16At(original, offsets + 2 * v);
        const uint32_t format = U16At(original, record);
        // insert reports false for a format seen before, so the first record of each format is the
        // one that gets changed.
        if (!formatsTried.insert(format).second) {
            continue;
        }
        // Formats 1 to 3 hold the index after the format, format 4 in its first axis value.
        TStreamBytes stat = original;
        // 7 lies beyond the three design axes, whose indexes are 0 to 2. The field sits at a
        // different place in format 4, hence the choice of layout.
        SetU16At(stat,
                 record + (format == 4 ? kStatAxisValueFormat4HeadLayout.Size +
                                             kStatAxisValueRecordLayout.OffsetOf(u"axisIndex")
                                       : kStatAxisValueFormat1Layout.OffsetOf(u"axisIndex")),
                 7);
        TFontContainer font;
        TVarImporter importer(&font);
        // Read first, as in the real order, so that STAT meets a font that already has the axes of
        // fvar.
        LoadTable(TableBytes(oracle, "fvar"), [&](TStream& s) { importer.LoadFromStreamFvar(s); });
        EXPECT_TRUE(Raises<EVARException>([&] {
            LoadTable(stat, [&](TStream& s) { importer.LoadFromStreamSTAT(s); });
        })) << "format "
            << format;
        EXPECT_EQ(
            RaisedMessage([&] { LoadTable(stat, [&](TStream& s) { importer.LoadFromStreamSTAT(s); }); }),
            "STAT axis value names design axis 7, but the table has 3 design axes")
            << "format " << format;
    }
    // Makes sure that the generated font holds all four formats; without this the loop would
    // silently test fewer.
    EXPECT_EQ(formatsTried, (std::set<uint32_t>{1, 2, 3, 4}));
}

TEST(VarImporterOracle, MvarValueRecordsAreCheckedBeforeReading) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    struct Case {
        size_t offset;
        uint32_t value;
        const char* message;
    };
    const TStreamBytes original = TableBytes(oracle, "MVAR");
    // Each case changes one header field. With a record count of 0x100 the records would need 256
    // * 8 = 2048 bytes from offset 12, in a table of 92 bytes.
    const Case cases[] = {
        {kMvarHeaderLayout.OffsetOf(u"valueRecordSize"), 6,
         "Failed to read 'MVAR': valueRecordSize 6 is less than 8"},
        {kMvarHeaderLayout.OffsetOf(u"valueRecordCount"), 0x100,
         "Failed to read 'MVAR': the value records (2048 bytes at offset 12) run past the end of the "
         "table (92 bytes)"},
        {kMvarHeaderLayout.OffsetOf(u"majorVersion"), 2, "Unknown MVAR table version (2.0)"},
    };
    for (const Case& c : cases) {
        TStreamBytes mvar = original;
        SetU16At(mvar, c.offset, c.value);
        // An empty font without axes is enough, because these tables are refused by their headers.
        TFontContainer font;
        TVarImporter importer(&font);
        EXPECT_TRUE(Raises<FontException>(
            [&] { LoadTable(mvar, [&](TStream& s) { importer.LoadFromStreamMVAR(s); }); }));
        EXPECT_EQ(
            RaisedMessage([&] { LoadTable(mvar, [&](TStream& s) { importer.LoadFromStreamMVAR(s); }); }),
            c.message);
        // Neither of the two attempts may leave a value record behind.
        EXPECT_EQ(importer.fValueRecords->Count(), 0);
    }
}

TEST(VarImporterOracle, AvarOfAnotherVersionIsIgnoredAndOneOfTooManyAxesRaises) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    TFontContainer font;
    TVarImporter importer(&font);
    // One importer serves all three avar tables of this test, which shows that a table that was
    // ignored or refused does not hinder the next one.
    LoadTable(TableBytes(oracle, "fvar"), [&](TStream& s) { importer.LoadFromStreamFvar(s); });
    TStreamBytes avar = TableBytes(oracle, "avar");
    SetU16At(avar, kAvarHeaderLayout.OffsetOf(u"majorVersion"), 2);
    TWarningCollector::Clear();
    LoadTable(avar, [&](TStream& s) { importer.LoadFromStreamAvar(s); });
    // An unknown version of avar gives a warning and not an exception, unlike fvar and MVAR, and
    // the axes keep no maps.
    EXPECT_TRUE(WarningsMention("Unknown avar table version (2.0)"));
    EXPECT_EQ(font.VariationAxes()->Axes(0)->AxisValueMaps.Count(), 0);
    // Taken afresh from the oracle: with the version still set to 2 the table would be ignored
    // before its axis count mattered.
    avar = TableBytes(oracle, "avar");
    SetU16At(avar, kAvarHeaderLayout.OffsetOf(u"axisCount"), 3);
    EXPECT_EQ(RaisedMessage([&] { LoadTable(avar, [&](TStream& s) { importer.LoadFromStreamAvar(s); }); }),
              "Failed to read 'avar': axisCount 3 exceeds the 2 axes of the font");
    // The unchanged table still loads after the exception, and now the first axis has its maps.
    LoadTable(TableBytes(oracle, "avar"), [&](TStream& s) { importer.LoadFromStreamAvar(s); });
    EXPECT_GT(font.VariationAxes()->Axes(0)->AxisValueMaps.Count(), 0);
}

// ---------------------------------------------------------------------------------------------------
// HVAR, VVAR and delta-set index maps

namespace {

// Every master layer of every glyph against base + the oracle's delta for that glyph at the layer's
// master; aValue reads the layer's metric.
void ExpectMetricDeltas(TFontContainer& aFont, const nlohmann::json& aRows, int32_t aBase,
                        const std::function<int32_t(TGlyphLayerMaster&)>& aValue, const char* aWhat) {
    // Counts the comparisons, as glyphs without a layer at a master are skipped and an empty run
    // would look like success.
    int32_t checked = 0;
    for (const nlohmann::json& row : aRows) {
        TFontMaster* master = MasterAt(aFont, row["location"]);
        // A fatal failure leaves this helper but not the test that called it; the helper returns
        // void because gtest requires that of a function with ASSERT macros.
        ASSERT_NE(master, nullptr);
        for (int32_t g = 0; g < aFont.Count(); ++g) {
            // A master can come from the region of another glyph, in which case this glyph has no
            // layer there and nothing to compare.
            TGlyphLayerMaster* layer = aFont.Items(g)->Layers()->FindByMaster(master);
            if (layer == nullptr) {
                continue;
            }
            // The default master is the base itself, so its delta is taken as 0 without asking the
            // oracle. The deltas of a row are indexed by glyph.
            const int32_t delta =
                master->IsDefault() ? 0 : static_cast<int32_t>(std::lround(row["deltas"][g].get<double>()));
            // aBase is one number for the whole font, so the glyphs must share the same default
            // value of this metric.
            EXPECT_EQ(aValue(*layer), aBase + delta)
                << aWhat << " glyph " << g << " at " << row["location"].dump();
            ++checked;
        }
    }
    // The generated font has 5 + 3 + 2 + 1 + 1 = 12 layers over its five glyphs, so more than 10
    // means that nearly all were compared.
    EXPECT_GT(checked, 10) << aWhat;
}

} // namespace

TEST(VarImporterOracle, HvarAdvanceDeltasWithAndWithoutAMap) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    for (const char* key : {"HVAR", "HVARimplicit"}) {
        // Each table gets a new import, so the second one does not meet layers whose advances the
        // first has already set.
        TImportedVarFont imported = ImportVarFont(oracle);
        // Loaded after the import, because the deltas go to layers that have to exist at the
        // masters. The second table has no index map, so the glyph index itself selects the delta
        // set.
        LoadTable(TableBytes(oracle, key), [&](TStream& s) { imported.importer->LoadFromStreamHVAR(s); });
        ExpectMetricDeltas(
            *imported.font, oracle.data[std::string(key) == "HVAR" ? "hvar" : "hvarImplicit"], 600,
            [](TGlyphLayerMaster& l) { return l.Metrics()->IntValueAW(); }, key);
    }
}

TEST(VarImporterOracle, VvarAdvanceHeightAndVerticalOriginDeltas) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    TImportedVarFont imported = ImportVarFont(oracle);
    // The outline dump supplies just advance widths, so the vertical values are set by hand.
    // Writing them on the default layers before VVAR is read makes them the base to which the
    // deltas of the other layers are added.
    for (TGlyphContainer* glyph : *imported.font) {
        glyph->Layers()->DefaultMaster()->Metrics()->InitAH(1000);
        glyph->Layers()->DefaultMaster()->Metrics()->SetVerticalOffset(880);
    }
    LoadTable(TableBytes(oracle, "VVAR"), [&](TStream& s) { imported.importer->LoadFromStreamVVAR(s); });
    ExpectMetricDeltas(
        *imported.font, oracle.data["vvarAdvance"], 1000,
        [](TGlyphLayerMaster& l) { return l.Metrics()->IntValueAH(); }, "advance height");
    // The same table is checked a second time for the vertical origin, which is kept as a
    // fractional number and therefore rounded before the comparison.
    ExpectMetricDeltas(
        *imported.font, oracle.data["vvarOrigin"], 880,
        [](TGlyphLayerMaster& l) { return static_cast<int32_t>(std::lround(l.Metrics()->VerticalOffset())); },
        "vertical origin");
}

TEST(VarImporterOracle, HvarOfAnotherVersionChangesNothing) {
    const TVarFontOracle& oracle = VarFontOracle();
    ASSERT_TRUE(oracle.failure.empty());
    TImportedVarFont imported = ImportVarFont(oracle);
    TStreamBytes hvar = TableBytes(oracle, "HVAR");
    SetU16At(hvar, kHvarHeaderLayout.OffsetOf(u"majorVersion"), 2);
    // Watches the second layer of the glyph, since the deltas of the default master are 0 and its
    // layer would show no change in any case.
    const int32_t before = imported.font->Items(1)->Layers()->Items(1)->Metrics()->IntValueAW();
    LoadTable(hvar, [&](TStream& s) { imported.importer->LoadFromStreamHVAR(s); });
    EXPECT_EQ(imported.font->Items(1)->Layers()->Items(1)->Metrics()->IntValueAW(), before);
}

TEST(VarImporter, DeltaSetIndexMapsOfBothFormatsRepeatTheirLastEntry) {
    struct Case {
        const char* bytes;
        std::vector<std::pair<uint32_t, uint32_t>> expected; // outer, inner per glyph of five
    };
    const Case cases[] = {
        // Format 0, 1-byte entries with 1 inner bit, mapCount 3: the third entry serves glyphs 3 and 4.
        {"00 00 0003 03 02 01", {{1, 1}, {1, 0}, {0, 1}, {0, 1}, {0, 1}}},
        // Format 0, 2-byte entries with 16 inner bits.
        {"00 1f 0002 0005 0102", {{0, 5}, {0, 0x102}, {0, 0x102}, {0, 0x102}, {0, 0x102}}},
        // Format 1: a 32-bit mapCount; 4-byte entries with 4 inner bits.
        {"01 33 00000002 00000123 00010004", {{0x12, 3}, {0x1000, 4}, {0x1000, 4}, {0x1000, 4}, {0x1000, 4}}},
        // An empty map: outer 0, inner 0 for every glyph.
        {"00 00 0000", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        TBytesStream stream(Hex(c.bytes));
        // Static and independent of any font: it needs just the stream and the number of glyphs,
        // and returns one outer and inner pair per glyph, however many entries the map holds.
        const std::vector<TDeltaSetIndex> map = TVarImporter::ReadDeltaSetIndexMap(stream, 5);
        ASSERT_EQ(map.size(), 5u) << c.bytes;
        // An entry is split at the number of inner bits: 0x123 with 4 inner bits gives inner 3 and
        // outer 0x12. Glyphs past the last entry repeat it, so five results are compared for each
        // map.
        for (size_t g = 0; g < map.size(); ++g) {
            EXPECT_EQ(map[g].outer, c.expected[g].first) << c.bytes << " glyph " << g;
            EXPECT_EQ(map[g].inner, c.expected[g].second) << c.bytes << " glyph " << g;
        }
    }
    // Both maps declare more entries than bytes follow. Reading has to raise and not repeat the
    // last entry it found, which is allowed only behind a complete map.
    for (const char* truncated : {"00 00 0004 01 02 03", "01 10 00010000 0001"}) {
        TBytesStream stream(Hex(truncated));
        EXPECT_TRUE(Raises<FontException>([&] { TVarImporter::ReadDeltaSetIndexMap(stream, 5); }))
            << truncated;
    }
}

TEST(VarImporter, AStaticFontKeepsItsOneMasterAndLayer) {
    TFontContainer font;
    // No fvar has been read, so the font has a default instance and master but no axes.
    font.ForceDefaultInstance();
    font.AddGlyph()->Layers()->DefaultMaster()->Metrics()->InitAW(500);
    TVarImporter importer(&font);
    // Runs without any gvar in the importer, so there is no region to make a master from.
    importer.InstantiateMasters();
    EXPECT_EQ(font.FontMasters()->Count(), 1);
    EXPECT_EQ(font.Items(0)->Layers()->Count(), 1);
    EXPECT_EQ(font.Items(0)->Layers()->DefaultMaster()->Metrics()->IntValueAW(), 500);
}

// ---------------------------------------------------------------------------------------------------
// Many regions

namespace {

// One glyph variation header: its region, peak, start and end, one value per axis.
struct TRegion {
    // The values are normalized coordinates in axis order, -1 to 1, and on each axis start <= peak
    // <= end. All three vectors must be as long as the font has axes.
    std::vector<double> peak, start, end;
};

// An fvar of aAxes axes ("wght", "wdth", "opsz": 0 .. 100 .. 200), no instances.
TStreamBytes FvarOfAxes(int32_t aAxes) {
    // Three tags are available, so aAxes may be at most 3.
    static const char* const kTags[] = {"wght", "wdth", "opsz"};
    TStreamBytes bytes;
    // The header in the field order of FvarTable: version 1.0, axes at 16, the fixed 2, the axis
    // count, 20 bytes per axis record, then no instances and an instance size of 0.
    for (uint32_t v : {1u, 0u, 16u, 2u, static_cast<uint32_t>(aAxes), 20u, 0u, 0u}) {
        AppendBigEndian<uint16_t>(bytes, v);
    }
    for (int32_t a = 0; a < aAxes; ++a) {
        PutTag(bytes, kTags[a]);
        // Minimum 0, default 100 and maximum 200 give each axis room on both sides of the default,
        // so regions with negative and with positive peaks are both possible.
        AppendBigEndian<uint32_t>(bytes, 0);
        AppendBigEndian<uint32_t>(bytes, 100u << 16);
        AppendBigEndian<uint32_t>(bytes, 200u << 16);
        AppendBigEndian<uint16_t>(bytes, 0);
        AppendBigEndian<uint16_t>(bytes, 256);
    }
    return bytes;
}

void PutF2Dot14(TStreamBytes& aBytes, double aValue) {
    // 2.14 fixed point: 0.5 becomes 8192 and -1 becomes -16384, stored as 0xC000. The cast to a
    // signed 16-bit number comes first, so negative values get their two's complement bits.
    AppendBigEndian<uint16_t>(aBytes,
                              static_cast<uint16_t>(static_cast<int16_t>(std::lround(aValue * 16384))));
}

// A gvar of aRegions.size() glyphs of four points (eight with the phantom points): glyph g has one
// header per region of aRegions[g], an embedded peak and an intermediate region each, whose deltas move
// every point by x = its index in the glyph's list modulo 7.
TStreamBytes GvarOfRegions(int32_t aAxes, const std::vector<std::vector<TRegion>>& aRegions) {
    const auto glyphs = static_cast<uint32_t>(aRegions.size());
    std::vector<TStreamBytes> blocks;
    for (const std::vector<TRegion>& regions : aRegions) {
        TStreamBytes block;
        // A glyph without regions gets an empty block, so its start and end offsets are equal,
        // which is how gvar marks a glyph that does not vary.
        if (!regions.empty()) {
            // The high bit says that one list of point numbers serves all headers; the low 12 bits
            // are the number of headers, so a glyph may have at most 4095 regions here.
            AppendBigEndian<uint16_t>(block,
                                      0x8000 | static_cast<uint32_t>(regions.size())); // shared point numbers
            // Offset of the data behind the headers: 4 bytes for this head, then per region 4
            // bytes and three tuples of 2 bytes per axis. Two regions on one axis give 4 + 2 * (4
            // + 6) = 24.
            AppendBigEndian<uint16_t>(block, static_cast<uint32_t>(4 + regions.size() * (4 + 6 * aAxes)));
            for (const TRegion& region : regions) {
                AppendBigEndian<uint16_t>(block, 10);     // the data: x 1 + 8 bytes, y 1 byte
                AppendBigEndian<uint16_t>(block, 0xC000); // embedded peak, intermediate region
                // The format fixes this order: the embedded peak first, then the start and the end
                // of the intermediate region.
                for (const std::vector<double>* tuple : {&region.peak, &region.start, &region.end}) {
                    for (double v : *tuple) {
                        PutF2Dot14(block, v);
                    }
                }
            }
            block.push_back(0); // all points
            for (size_t k = 0; k < regions.size(); ++k) {
                // A run of byte deltas, its length stored less one: 7 stands for the eight points.
                block.push_back(0x07);
                for (int p = 0; p < 8; ++p) {
                    block.push_back(static_cast<uint8_t>(k % 7));
                }
                // The high bit marks a run of zeros without data bytes, so the whole y part takes
                // this one byte. With 1 + 8 for x that makes the 10 bytes declared in the header.
                block.push_back(0x87); // eight zero y deltas
            }
        }
        blocks.push_back(std::move(block));
    }
    TStreamBytes bytes;
    // The 20 bytes of the header and one 4-byte offset more than there are glyphs: two glyphs give
    // 20 + 4 * 3 = 32.
    const uint32_t dataArray = 20 + 4 * (glyphs + 1);
    AppendBigEndian<uint16_t>(bytes, 1);
    AppendBigEndian<uint16_t>(bytes, 0);
    AppendBigEndian<uint16_t>(bytes, static_cast<uint32_t>(aAxes));
    // No shared tuples, as each header embeds its own peak; their offset then simply points at the
    // start of the data, where the empty array would be.
    AppendBigEndian<uint16_t>(bytes, 0);
    AppendBigEndian<uint32_t>(bytes, dataArray);
    AppendBigEndian<uint16_t>(bytes, glyphs);
    // Long offsets are plain byte distances, so the blocks can have odd lengths. Short offsets are
    // halved and would need padding to even sizes.
    AppendBigEndian<uint16_t>(bytes, 1); // long offsets
    AppendBigEndian<uint32_t>(bytes, dataArray);
    uint32_t offset = 0;
    for (const TStreamBytes& block : blocks) {
        AppendBigEndian<uint32_t>(bytes, offset);
        offset += static_cast<uint32_t>(block.size());
    }
    // The extra entry closes the last glyph.
    AppendBigEndian<uint32_t>(bytes, offset);
    for (const TStreamBytes& block : blocks) {
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

// A font as the importer has it when gvar is read: aAxes axes, the default master (typo ascender 800,
// hhea ascender 900) and aGlyphs squares. With aVaried a primary master at the first axis' maximum has
// ascenders of 103 more.
std::unique_ptr<TFontContainer> SquaresFont(int32_t aAxes, int32_t aGlyphs, bool aVaried) {
    auto font = std::make_unique<TFontContainer>();
    // Needed for fvar alone and gone when the function returns; callers that read a gvar make
    // their own importer for the font.
    TVarImporter importer(font.get());
    LoadTable(FvarOfAxes(aAxes), [&](TStream& s) { importer.LoadFromStreamFvar(s); });
    font->ForceDefaultInstance();
    TFontMasters& masters = *font->FontMasters();
    masters.DefaultMaster()->Metrics()->f_hasc = 800;
    masters.DefaultMaster()->MetricsEx()->fAscender = 900;
    if (aVaried) {
        // One coordinate per axis: the maximum of the first axis and the default of the others,
        // for example (1, 0, 0) with three axes.
        TVarTuple heavy;
        heavy.Add(1);
        for (int32_t a = 1; a < aAxes; ++a) {
            heavy.Add(0);
        }
        TFontMaster* master = masters.ForceMaster(heavy, true);
        // Set explicitly after the master is made, 800 + 103 and 900 + 103. The odd difference
        // matters: halfway to this master the ascender is 851.5, so the result depends on the
        // rounding.
        master->Metrics()->f_hasc = 903;
        master->MetricsEx()->fAscender = 1003;
    }
    const TFixtureGlyph square{"square", 600, {{true, {{100, 0}, {100, 700}, {500, 700}, {500, 0}}}}, {}};
    // Each glyph starts with its default layer only. Its four points and the four phantom points
    // are the eight that GvarOfRegions writes deltas for.
    for (int32_t g = 0; g < aGlyphs; ++g) {
        TGlyphContainer* glyph = font->AddGlyph();
        TGlyphLayerMaster* layer = glyph->Layers()->DefaultMaster();
        AddFixtureContours(layer->Outline()->Elements(), square, TBezierCurve::bcQuadraticTTF);
        layer->Metrics()->InitAW(square.advance);
    }
    return font;
}

// Every master: index, kind, tuple, typo and hhea ascenders.
std::string MastersText(TFontMasters& aMasters) {
    // As one text the order, index, kind, location and metrics of all masters are compared at
    // once, and gtest shows the lines that differ. to_string writes a negative zero as -0.000000,
    // so the sign of a zero counts too.
    std::string text;
    for (int32_t i = 0; i < aMasters.Count(); ++i) {
        const TFontMaster* master = aMasters.Items(i);
        text += std::to_string(master->ItemIndex()) + (master->IsPrimary() ? " P" : " I");
        for (double v : master->Tuple()->Vector()) {
            text += " " + std::to_string(v);
        }
        text += " " + std::to_string(master->Metrics()->f_hasc) + " " +
                std::to_string(master->MetricsEx()->fAscender) + "\n";
    }
    return text;
}

// A zero is read from gvar as +0.
TVarTuple TupleOfValues(const std::vector<double>& aValues) {
    TVarTuple tuple;
    for (double v : aValues) {
        // Adding +0.0 turns -0.0 into +0.0 and changes no other value. ManyRegions produces -0.0
        // as the end of a region on the negative side, and its sign would show in MastersText.
        tuple.Add(v + 0.0);
    }
    return tuple;
}

// The masters of the font after InstantiateMasters on aRegions.
std::string ImportedMasters(int32_t aAxes, const std::vector<std::vector<TRegion>>& aRegions, bool aVaried) {
    // One glyph per list of regions, since the glyph count of the gvar has to equal that of the
    // font.
    auto font = SquaresFont(aAxes, static_cast<int32_t>(aRegions.size()), aVaried);
    TVarImporter importer(font.get());
    LoadTable(GvarOfRegions(aAxes, aRegions), [&](TStream& s) { importer.LoadFromStreamGvar(s); });
    importer.InstantiateMasters();
    return MastersText(*font->FontMasters());
}

// The masters made by ForceMaster one tuple at a time (peak, start, end of each header in glyph order),
// or by one ForceMasters of them all.
std::string ForcedMasters(int32_t aAxes, const std::vector<std::vector<TRegion>>& aRegions, bool aVaried,
                          bool aAtOnce) {
    auto font = SquaresFont(aAxes, static_cast<int32_t>(aRegions.size()), aVaried);
    TFontMasters& masters = *font->FontMasters();
    // Collected in the order in which the gvar lists them. Repeated tuples, such as the
    // all-default one, are left in.
    std::vector<TVarTuple> tuples;
    for (const std::vector<TRegion>& regions : aRegions) {
        for (const TRegion& region : regions) {
            for (const std::vector<double>* values : {&region.peak, &region.start, &region.end}) {
                tuples.push_back(TupleOfValues(*values));
            }
        }
    }
    if (aAtOnce) {
        masters.ForceMasters(tuples, true);
    } else {
        // The order matters when the font is varied: each new master is interpolated from those
        // that exist by then, rounded metrics included.
        for (TVarTuple& tuple : tuples) {
            masters.ForceMaster(tuple, true);
        }
    }
    return MastersText(masters);
}

// aCount regions over aAxes axes: peaks at multiples of 1/64, each on one to all axes, reaching from 0
// or half the peak to the axis end or twice the peak, spread over aGlyphs glyphs.
std::vector<std::vector<TRegion>> ManyRegions(int32_t aAxes, int32_t aGlyphs, int32_t aCount) {
    std::vector<std::vector<TRegion>> regions(static_cast<size_t>(aGlyphs));
    // A fixed seed and a generator of our own give the same regions on each call and platform. The
    // cases below count on that: whether one step differs is known only for these very regions.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t aRange) {
        // The unsigned arithmetic wraps around modulo 2^32 by definition. The upper half is used
        // because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % aRange;
    };
    for (int32_t k = 0; k < aCount; ++k) {
        TRegion region;
        // At least this many leading axes take part in the region, 1 to aAxes.
        const uint32_t used = 1 + next(static_cast<uint32_t>(aAxes));
        for (int32_t a = 0; a < aAxes; ++a) {
            double peak = 0, start = 0, end = 0;
            // An axis beyond the first ones joins in about half the cases. The draw happens only
            // for those axes, so changing this condition or the order of the draws below changes
            // all later regions. An axis that does not join keeps 0 for all three values.
            if (static_cast<uint32_t>(a) < used || next(2) == 0) {
                const double magnitude = (1 + next(63)) / 64.0;
                // 1/64 to 63/64, so the peak is never at the default or at the end of an axis.
                // Multiples of 1/64 and their halves are exact in 2.14 fixed point, so the tuples
                // read from gvar can be compared exactly.
                const double sign = next(2) == 0 ? 1 : -1;
                const double inner = next(2) == 0 ? 0 : magnitude / 2;
                // For a magnitude of 0.25 the region starts at 0 or 0.125 and ends at 1 or 0.5.
                // The minimum keeps doubled magnitudes such as 2 * 0.75 from passing the end of
                // the axis.
                const double outer = next(2) == 0 ? 1 : std::min(1.0, 2 * magnitude);
                peak = sign * magnitude;
                // On the negative side the region is mirrored, so the larger magnitude becomes the
                // start: a peak of -0.25 may have start -0.5 and end -0.125. This keeps start <=
                // peak <= end.
                start = sign > 0 ? inner : -outer;
                end = sign > 0 ? outer : -inner;
            }
            region.peak.push_back(peak);
            region.start.push_back(start);
            region.end.push_back(end);
        }
        // Dealt out in turn: 24 regions over 3 glyphs give each glyph eight.
        regions[static_cast<size_t>(k % aGlyphs)].push_back(std::move(region));
    }
    return regions;
}

} // namespace

// The masters at the regions' tuples are made in one step when the masters so far all carry the default
// master's metrics (as when a font is read): the same masters, in the same order and with the same
// metrics, as one at a time. When a master's metrics differ, the masters are made one at a time, each
// interpolated from all the masters before it, where the masters of one step would differ.
TEST(VarImporter, MastersAtTheRegionsAreTheOnesForceMasterMakesOneTupleAtATime) {
    struct Case {
        int32_t axes;
        bool varied;
        std::vector<std::vector<TRegion>> regions;
        // One step would give some master other metrics (rounded from other masters).
        bool oneStepDiffers;
    };
    // The master at 0.75 lies between those at 0.5 (851.5 rounded up) and 1, or 103 * 0.75 rounded.
    const std::vector<std::vector<TRegion>> rounding = {
        {{{0.5}, {0}, {1}}, {{0.75}, {0.5}, {1}}},
        {{{0.75}, {0}, {1}}, {{-0.5}, {-1}, {0}}},
    };
    for (const Case& c :
         {Case{1, false, rounding, false}, Case{1, true, rounding, true},
          Case{2, false, ManyRegions(2, 3, 24), false}, Case{2, true, ManyRegions(2, 3, 24), true},
          Case{3, true, ManyRegions(3, 4, 30), false}}) {
        // The reference: masters forced singly, with no gvar and no importer beyond the one that
        // reads fvar.
        const std::string oneByOne = ForcedMasters(c.axes, c.regions, c.varied, false);
        // The importer must give this result in each case, varied or not, whichever way it makes
        // the masters.
        EXPECT_EQ(ImportedMasters(c.axes, c.regions, c.varied), oneByOne) << c.axes << " " << c.varied;
        // Checks the cases themselves: where the flag is set, one step really gives another text,
        // so an importer that took one step there would fail the line above.
        EXPECT_EQ(ForcedMasters(c.axes, c.regions, c.varied, true) != oneByOne, c.oneStepDiffers)
            << c.axes << " " << c.varied;
    }
}

// 1,200 distinct regions over three axes make about 2,200 masters, each with the default's metrics and
// every glyph a layer at the masters its regions name. One master at a time the interpolators were built
// again after every new master: the import took many seconds.
TEST(VarImporter, ManyDistinctRegionsMakeTheirMastersInOneStep) {
    // Dealt out over 40 glyphs, this gives 30 regions to each.
    const std::vector<std::vector<TRegion>> regions = ManyRegions(3, 40, 1200);
    auto font = SquaresFont(3, 40, false);
    TVarImporter importer(font.get());
    LoadTable(GvarOfRegions(3, regions), [&](TStream& s) { importer.LoadFromStreamGvar(s); });
    importer.InstantiateMasters();
    TFontMasters& masters = *font->FontMasters();
    // More masters than regions shows that the regions are largely distinct; with many repeated
    // tuples the test would not exercise the large number of masters it is meant for.
    ASSERT_GT(masters.Count(), 1200);
    for (int32_t i = 0; i < masters.Count(); ++i) {
        const TFontMaster* master = masters.Items(i);
        // The indexes stay consecutive and equal to the positions in the list, also after many
        // masters are added together.
        ASSERT_EQ(master->ItemIndex(), i);
        // Exactly the masters on an axis are primary; the ones off the axes are intermediate.
        ASSERT_EQ(master->IsPrimary(), master->Tuple()->OnAxis()) << i;
        // All masters before the step had the metrics of the default one, so interpolation gives
        // 800 and 900 at each location.
        ASSERT_EQ(master->Metrics()->f_hasc, 800) << i;
        ASSERT_EQ(master->MetricsEx()->fAscender, 900) << i;
    }
    for (int32_t g = 0; g < font->Count(); ++g) {
        for (const TRegion& region : regions[static_cast<size_t>(g)]) {
            for (const std::vector<double>* values : {&region.peak, &region.start, &region.end}) {
                TVarTuple tuple = TupleOfValues(*values);
                font->VariationAxes()->NeutralizeTuple(tuple);
                TFontMaster* master = nullptr;
                // The lookup must succeed for all three tuples of each region and not just for the
                // peak. Start or end can be the default location, where the default master is
                // found.
                ASSERT_TRUE(masters.FindByTuple(tuple, master)) << g;
                // A layer is required on the glyph that owns the region; other glyphs need none at
                // this master.
                ASSERT_NE(font->Items(g)->Layers()->FindByMaster(master), nullptr) << g;
            }
        }
    }
}

} // namespace QM_UNITY_ID
