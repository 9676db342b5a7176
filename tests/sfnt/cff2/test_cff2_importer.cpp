// The CFF2 importer: a variable font built by fontTools from Cantarell masters, drawn at each master
// as fontTools draws it, and small tables made here for the header and INDEX checks, blends, hint
// masks, closing, subroutine nesting, the operand stack and the curve operators.

#include "sfnt/cff2/cff2_importer.h"

#include "sfnt/cff2/cff2_charstring.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/item_variation_store.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"
#include "variation/variation_regions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using TBytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------------------------------
// Building tables

void Append(TBytes& aTo, const TBytes& aBytes) {
    aTo.insert(aTo.end(), aBytes.begin(), aBytes.end());
}

void PutBE(TBytes& aTo, uint32_t aValue, int aSize) {
    for (int k = aSize - 1; k >= 0; --k) {
        aTo.push_back(static_cast<uint8_t>(aValue >> (8 * k)));
    }
}

// A charstring or DICT integer as the 16-bit form (byte 28).
TBytes N(int32_t aValue) {
    return {28, static_cast<uint8_t>(aValue >> 8), static_cast<uint8_t>(aValue)};
}

// A DICT integer as the 32-bit form (byte 29), so that offsets take a fixed room.
TBytes N32(uint32_t aValue) {
    TBytes b{29};
    PutBE(b, aValue, 4);
    return b;
}

// Operands followed by an operator (a code from 3072 is escaped).
TBytes Op(std::initializer_list<int32_t> aOperands, int32_t aOperator) {
    TBytes b;
    for (const int32_t v : aOperands) {
        Append(b, N(v));
    }
    if (aOperator >= cff2::kEscapedOperatorBase) {
        b.push_back(12);
        b.push_back(static_cast<uint8_t>(aOperator - cff2::kEscapedOperatorBase));
    } else {
        b.push_back(static_cast<uint8_t>(aOperator));
    }
    return b;
}

TBytes Cat(std::initializer_list<TBytes> aParts) {
    TBytes b;
    for (const TBytes& p : aParts) {
        Append(b, p);
    }
    return b;
}

TBytes IndexOf(const std::vector<TBytes>& aItems) {
    TBytes b;
    PutBE(b, static_cast<uint32_t>(aItems.size()), 4);
    if (aItems.empty()) {
        return b;
    }
    b.push_back(4);
    uint32_t offset = 1;
    PutBE(b, offset, 4);
    for (const TBytes& item : aItems) {
        offset += static_cast<uint32_t>(item.size());
        PutBE(b, offset, 4);
    }
    for (const TBytes& item : aItems) {
        Append(b, item);
    }
    return b;
}

// The parts of a CFF2 table; Build lays them out with the offsets filled in.
struct TCFF2Table {
    std::vector<TBytes> charStrings;
    std::vector<TBytes> globalSubrs;
    std::vector<TBytes> localSubrs; // of the first Private DICT
    TBytes privateExtra;            // more Private DICT operators, in front of Subrs
    TBytes store;                   // an item variation store; empty: none
    TBytes fdSelect;                // empty: none
    int32_t fontDICTs = 1;
    bool withFDArray = true;
    uint8_t major = 2;
    uint8_t headerSize = 5;

    TBytes Build() const {
        const bool hasSubrs = !localSubrs.empty();
        const TBytes subrs = IndexOf(localSubrs);
        const uint32_t privateSize = static_cast<uint32_t>(privateExtra.size() + (hasSubrs ? 6 : 0));
        const uint32_t topSize =
            6 + (withFDArray ? 7 : 0) + (store.empty() ? 0 : 6) + (fdSelect.empty() ? 0 : 7);
        const TBytes gsubrs = IndexOf(globalSubrs);
        const TBytes chars = IndexOf(charStrings);
        const uint32_t charsAt = 5 + topSize + static_cast<uint32_t>(gsubrs.size());
        const uint32_t fdArrayAt = charsAt + static_cast<uint32_t>(chars.size());
        // Font DICTs: size and offset of the Private DICT, 11 bytes each.
        const uint32_t fdArraySize = 5 + 4 * (fontDICTs + 1) + 11 * fontDICTs;
        const uint32_t fdSelectAt = fdArrayAt + fdArraySize;
        const uint32_t privateAt = fdSelectAt + static_cast<uint32_t>(fdSelect.size());
        const uint32_t storeAt = privateAt + privateSize + static_cast<uint32_t>(hasSubrs ? subrs.size() : 0);

        TBytes top = Cat({N32(charsAt), {17}});
        if (withFDArray) {
            Append(top, Cat({N32(fdArrayAt), {12, 36}}));
        }
        if (!store.empty()) {
            Append(top, Cat({N32(storeAt), {24}}));
        }
        if (!fdSelect.empty()) {
            Append(top, Cat({N32(fdSelectAt), {12, 37}}));
        }
        TBytes b{major, 0, headerSize};
        PutBE(b, static_cast<uint32_t>(top.size()), 2);
        Append(b, top);
        Append(b, gsubrs);
        Append(b, chars);
        std::vector<TBytes> fonts(static_cast<size_t>(fontDICTs),
                                  Cat({N32(privateSize), N32(privateAt), {18}}));
        Append(b, IndexOf(fonts));
        Append(b, fdSelect);
        Append(b, privateExtra);
        if (hasSubrs) {
            Append(b, Cat({N32(privateSize), {19}}));
            Append(b, subrs);
        }
        if (!store.empty()) {
            PutBE(b, static_cast<uint32_t>(store.size()), 2);
            Append(b, store);
        }
        return b;
    }
};

// ---------------------------------------------------------------------------------------------------
// The font

// A font of aGlyphs glyphs with one "wght" axis (100, 400, 800) and its default master, inside an open
// update bracket.
class TCFF2Font {
public:
    explicit TCFF2Font(int32_t aGlyphs) {
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 800;
        fFont.VariationAxes()->RebuildIds();
        fFont.FontMasters()->AddDefault();
        fFont.BeginUpdate();
        fFont.SetGlyphCount(aGlyphs);
    }
    ~TCFF2Font() { fFont.EndUpdate(false); }

    TFontContainer& Font() { return fFont; }

    void Import(const TBytes& aTable) {
        TBytesStream stream(aTable);
        TCFF2Importer importer(&fFont);
        importer.LoadFromCFF2Table(stream);
    }

    TFontMaster* MasterAt(double aLocation) {
        for (TFontMaster* master : *fFont.FontMasters()) {
            if (std::fabs(master->Tuple()->Items(0) - aLocation) < 1e-6) {
                return master;
            }
        }
        return nullptr;
    }

    TOutlineElements& Elements(int32_t aGlyph, TFontMaster* aMaster) {
        TGlyphLayerMaster* layer = fFont.Items(aGlyph)->Layers()->FindByMaster(aMaster);
        if (layer == nullptr) {
            throw std::runtime_error("no layer for the master");
        }
        return layer->Outline()->Elements();
    }

private:
    TFontContainer fFont;
};

std::string PointText(double aX, double aY, bool aOnCurve) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g,%g%s", aX, aY, aOnCurve ? "" : "*");
    return buf;
}

// Points as text, "x,y" with "*" after an off-curve point, contours separated by " | ".
std::string PointsText(TOutlineElements& aElements) {
    std::string text;
    for (int32_t e = 0; e < aElements.Count(); ++e) {
        const TOutlinePath* path = aElements.Items(e)->AsPath();
        if (path == nullptr) {
            continue;
        }
        if (!text.empty()) {
            text += " | ";
        }
        std::string contour;
        for (const TTrueTypePoint* p : path->Contour()) {
            if (!contour.empty()) {
                contour += ' ';
            }
            contour += PointText(p->Coordinate.X, p->Coordinate.Y, p->OnCurve);
        }
        text += contour;
    }
    return text;
}

std::string PointsText(const qm::testing::TFixtureGlyph& aGlyph) {
    std::string text;
    for (const qm::testing::TFixtureContour& c : aGlyph.contours) {
        if (!text.empty()) {
            text += " | ";
        }
        for (size_t k = 0; k < c.points.size(); ++k) {
            text += (k > 0 ? " " : "") + PointText(c.points[k].x, c.points[k].y, c.points[k].on);
        }
    }
    return text;
}

// One glyph drawn from aCharString at the default master (with local subroutines when given).
std::string Drawn(const TBytes& aCharString, const std::vector<TBytes>& aLocalSubrs = {},
                  const std::vector<TBytes>& aGlobalSubrs = {}) {
    TCFF2Table table;
    table.charStrings = {aCharString};
    table.localSubrs = aLocalSubrs;
    table.globalSubrs = aGlobalSubrs;
    TCFF2Font font(1);
    font.Import(table.Build());
    return PointsText(font.Elements(0, font.Font().FontMasters()->DefaultMaster()));
}

std::string ImportError(const TBytes& aTable, int32_t aGlyphs = 1) {
    TCFF2Font font(aGlyphs);
    try {
        font.Import(aTable);
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.what();
    }
    return "no error";
}

std::string DrawError(const TBytes& aCharString, const std::vector<TBytes>& aLocalSubrs = {}) {
    TCFF2Table table;
    table.charStrings = {aCharString};
    table.localSubrs = aLocalSubrs;
    return ImportError(table.Build());
}

// A store of one "wght" axis with the regions (start, peak, end) and one data subtable using them all.
TBytes StoreOf(TFontContainer& aFont, const std::vector<std::array<double, 3>>& aRegions) {
    TItemVariationStore store;
    TItemVariationDataSubtable* subtable = store.AddDataSubtable();
    for (const auto& r : aRegions) {
        const TVariationRegion region(TVarTuple{r[0]}, TVarTuple{r[1]}, TVarTuple{r[2]}, nullptr);
        subtable->RegionIndexes.Add(store.ForceRegion(region));
    }
    TMemoryStream out;
    store.SaveToStream(out, aFont.VariationAxes());
    return out.ToBytes();
}

constexpr int32_t kRMoveTo = 21, kHMoveTo = 22, kRLineTo = 5, kHLineTo = 6, kVLineTo = 7, kRRCurveTo = 8,
                  kCallSubr = 10, kCallGSubr = 29, kBlend = 16, kHStemHM = 18, kHintMask = 19,
                  kHHCurveTo = 27, kVVCurveTo = 26, kHVCurveTo = 31, kVHCurveTo = 30, kRCurveLine = 24,
                  kRLineCurve = 25, kVSIndex = 15;
constexpr int32_t kHFlex = 3072 + 34, kFlex = 3072 + 35, kHFlex1 = 3072 + 36, kFlex1 = 3072 + 37;

// ---------------------------------------------------------------------------------------------------
// The oracle: fontTools' own drawing of a variable font it built

TEST(CFF2Importer, EveryMasterOfCantarellDrawsAsFontToolsDrawsIt) {
    char pattern[] = "/tmp/qm_cff2_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string json =
        qm::testing::RunPythonFile(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                       "support" / "cff2_variable_font.py",
                                   {folder.string()});
    const nlohmann::json root = nlohmann::json::parse(json);
    const std::string hex = root.at("table").get<std::string>();
    TBytes table;
    for (size_t k = 0; k + 1 < hex.size(); k += 2) {
        table.push_back(static_cast<uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
    }
    const int32_t glyphs = static_cast<int32_t>(root.at("glyphs").size());
    ASSERT_GT(glyphs, 20);
    TCFF2Font font(glyphs);
    font.Import(table);
    // Regions peak at both ends of the axis: masters there, beside the default.
    ASSERT_EQ(font.Font().FontMasters()->Count(), 3);
    int32_t compared = 0;
    for (const auto& location : root.at("locations")) {
        const double weight = location.at("wght").get<double>();
        const double normalised = weight < 400 ? (weight - 400) / 300 : (weight - 400) / 400;
        TFontMaster* master = font.MasterAt(normalised);
        ASSERT_NE(master, nullptr) << weight;
        const qm::testing::TFontOutlineDump dump =
            qm::testing::ParseFontOutlineDump(location.at("dump").dump());
        ASSERT_EQ(static_cast<int32_t>(dump.glyphs.size()), glyphs);
        for (int32_t g = 0; g < glyphs; ++g) {
            const qm::testing::TFixtureGlyph& expected = dump.glyphs[static_cast<size_t>(g)];
            EXPECT_EQ(PointsText(font.Elements(g, master)), PointsText(expected))
                << expected.name << " at " << weight;
            compared += !expected.contours.empty();
        }
    }
    EXPECT_GT(compared, 60);
    std::filesystem::remove_all(folder);
}

// ---------------------------------------------------------------------------------------------------
// The table's structure

TEST(CFF2Importer, BrokenStructuresFailTheImport) {
    struct TCase {
        const char* name;
        TCFF2Table table;
        int32_t glyphs;
        const char* error;
    };
    TCFF2Table plain;
    plain.charStrings = {Op({10, 10}, kRMoveTo), Op({20, 20}, kRMoveTo)};
    std::vector<TCase> cases;
    auto add = [&](const char* name, auto change, int32_t glyphs, const char* error) {
        TCFF2Table t = plain;
        change(t);
        cases.push_back({name, t, glyphs, error});
    };
    add(
        "major version 1", [](TCFF2Table& t) { t.major = 1; }, 2, "Exception: Invalid CFF2 header");
    add(
        "header size 4", [](TCFF2Table& t) { t.headerSize = 4; }, 2, "Exception: Invalid CFF2 header");
    add(
        "one glyph more in the font", [](TCFF2Table&) {}, 3, "Exception: Glyph count mismatch");
    add(
        "no FDArray", [](TCFF2Table& t) { t.withFDArray = false; }, 2,
        "Exception: Invalid CharStringINDEXOffset");
    add(
        "FDSelect format 2",
        [](TCFF2Table& t) {
            t.fdSelect = {2, 0, 0};
        },
        2, "Exception: Invalid FontDICTSelect Format");
    add(
        "FDSelect 4 with more ranges than bytes",
        [](TCFF2Table& t) {
            t.fdSelect = {4, 0x7F, 0xFF, 0xFF, 0xFF};
        },
        2, "Exception: FontDICTSelect runs past the end of the table");
    add(
        "FDSelect 3 naming a missing Font DICT", [](TCFF2Table& t) { t.fdSelect = {3, 0, 1, 0, 0, 5, 0, 2}; },
        2, "FontException: CFF2 glyph 0 selects font DICT 5, but the font has 1");
    add(
        "FDSelect 3 ending before the last glyph",
        [](TCFF2Table& t) { t.fdSelect = {3, 0, 1, 0, 0, 0, 0, 1}; }, 2,
        "Exception: Glyph index 1 out of bounds");
    add(
        "a blend without a variation store",
        [](TCFF2Table& t) {
            t.charStrings[1] = Op({5, 1}, kBlend);
        },
        2, "FontException: CFF2 blend uses variation data 0, but the variation store holds 0");
    for (const TCase& c : cases) {
        EXPECT_EQ(ImportError(c.table.Build(), c.glyphs).substr(0, std::string(c.error).size()), c.error)
            << c.name;
    }
}

TEST(CFF2Importer, AHeaderCutShortFailsAsTheStreamReadsOfItsFieldsDo) {
    EXPECT_EQ(ImportError({2, 0}), "EReadError: Stream read error: uint8 needs 1 byte, 0 left");
    EXPECT_EQ(ImportError({2, 0, 5, 0}), "EReadError: Stream read error: uint16 needs 2 bytes, 1 left");
}

TEST(CFF2Importer, IndexesAreCheckedBeforeTheirItemsAreRead) {
    struct TCase {
        const char* name;
        TBytes index; // the CharStrings INDEX
        const char* error;
    };
    const std::vector<TCase> cases = {
        {"offset size 0", {0, 0, 0, 1, 0, 1, 1}, "Exception: Invalid INDEX OffsetSize"},
        {"offset size 5", {0, 0, 0, 1, 5, 0, 0, 0, 0, 1}, "Exception: Invalid INDEX OffsetSize"},
        {"a count past the table",
         {0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 1},
         "Exception: INDEX of 4294967295 items runs past the end of the table"},
        {"first offset 0", {0, 0, 0, 1, 1, 0, 1, 14}, "Exception: INDEX offset 0 of 0 is invalid"},
        {"decreasing offsets", {0, 0, 0, 2, 1, 1, 3, 2, 14, 14}, "Exception: INDEX offset 2 of 2 is invalid"},
        {"data past the table", {0, 0, 0, 1, 1, 1, 200, 14}, "Exception: INDEX offset 200 of 1 is invalid"},
    };
    for (const TCase& c : cases) {
        // A header and a Top DICT naming the CharStrings right after the empty global subroutines.
        TBytes table = {2, 0, 5, 0, 6};
        Append(table, Cat({N32(15), {17}}));
        Append(table, {0, 0, 0, 0});
        Append(table, c.index);
        EXPECT_EQ(ImportError(table), c.error) << c.name;
    }
}

TEST(CFF2Importer, DictValuesThatCannotBeUsedRaise) {
    // A Top DICT of its bytes, then an empty global subroutine INDEX.
    auto tableOf = [](const TBytes& aTopDICT) {
        TBytes table = {2, 0, 5, 0, static_cast<uint8_t>(aTopDICT.size())};
        Append(table, aTopDICT);
        Append(table, {0, 0, 0, 0});
        return table;
    };
    // A real of two points is no number.
    EXPECT_EQ(ImportError(tableOf({30, 0xAA, 0xFF})), "FontException: Invalid CFFReal ..");
    const TBytes one = {30, 0x1F};
    // FontMatrix 1 0 0 1 0 0 is accepted (the missing CharStrings fail next); a shear is not.
    EXPECT_EQ(ImportError(tableOf(Cat({one, N(0), N(0), one, N(0), N(0), {12, 7}}))),
              "Exception: Invalid CharStringINDEXOffset");
    EXPECT_EQ(ImportError(tableOf(Cat({one, N(1), N(0), one, N(0), N(0), {12, 7}}))),
              "Exception: Invalid matrix");
}

// ---------------------------------------------------------------------------------------------------
// Blends and masters

TEST(CFF2Importer, BlendsAddEachRegionsDeltaAtItsMastersAndMastersSitAtPeaksOnly) {
    TCFF2Font font(1);
    // Region 0 peaks at the axis end; region 1 rises from 0.25 to 0.5 and fades out at 0.75.
    TCFF2Table table;
    table.store = StoreOf(font.Font(), {{0, 1, 1}, {0.25, 0.5, 0.75}});
    // Two blended values: 100 (+40, +8) and 200 (-20, +6), then a line by (10, 0).
    table.charStrings = {
        Cat({N(100), N(200), N(40), N(8), N(-20), N(6), N(2), {kBlend}, {kRMoveTo}, Op({10, 0}, kRLineTo)})};
    font.Import(table.Build());
    ASSERT_EQ(font.Font().FontMasters()->Count(), 3);
    ASSERT_NE(font.MasterAt(0.5), nullptr);
    EXPECT_EQ(font.MasterAt(0.25), nullptr);
    EXPECT_EQ(font.MasterAt(0.75), nullptr);
    EXPECT_EQ(PointsText(font.Elements(0, font.MasterAt(0))), "100,200 110,200");
    // Scalars 1 and 0: the first delta of each value exactly.
    EXPECT_EQ(PointsText(font.Elements(0, font.MasterAt(1))), "140,180 150,180");
    // Scalars 0.5 and 1: 0.5 * 40 + 8 and 0.5 * -20 + 6.
    EXPECT_EQ(PointsText(font.Elements(0, font.MasterAt(0.5))), "128,196 138,196");
}

// Peaks at k / 1024 for k = 1 .. aCount, each region rising from 0 and falling to the axis end.
std::vector<std::array<double, 3>> RisingRegions(int32_t aCount) {
    std::vector<std::array<double, 3>> regions;
    for (int32_t k = 1; k <= aCount; ++k) {
        regions.push_back({0, k / 1024.0, 1});
    }
    return regions;
}

// 1,023 regions, the most one blend can take, make as many masters. Their metrics come from one build of
// the interpolators: built again for every new master, as before, the import took many minutes.
TEST(CFF2Importer, AStoreOfAsManyRegionsAsABlendCanTakeMakesAllItsMastersAtOnce) {
    TCFF2Font font(2);
    TFontMaster* defaultMaster = font.Font().FontMasters()->DefaultMaster();
    defaultMaster->Metrics()->f_hasc = 777;
    defaultMaster->MetricsEx()->fAscender = 900;
    TCFF2Table table;
    table.store = StoreOf(font.Font(), RisingRegions(1023));
    table.charStrings = {Op({10, 20}, kRMoveTo), {}};
    font.Import(table.Build());
    TFontMasters& masters = *font.Font().FontMasters();
    ASSERT_EQ(masters.Count(), 1024);
    for (int32_t i = 1; i < masters.Count(); ++i) {
        const TFontMaster* master = masters.Items(i);
        ASSERT_EQ(master->ItemIndex(), i);
        ASSERT_DOUBLE_EQ(master->Tuple()->Items(0), i / 1024.0);
        ASSERT_TRUE(master->IsPrimary());
        // Only the default master was there to interpolate from.
        ASSERT_EQ(master->Metrics()->f_hasc, 777) << i;
        ASSERT_EQ(master->MetricsEx()->fAscender, 900) << i;
        ASSERT_EQ(PointsText(font.Elements(0, masters.Items(i))), "10,20") << i;
        ASSERT_NE(font.Font().Items(1)->Layers()->FindByMaster(master), nullptr) << i;
    }
}

TEST(CFF2Importer, AStoreOfMoreRegionsThanABlendCanTakeFailsBeforeAnyMasterIsMade) {
    TCFF2Font font(1);
    TCFF2Table table;
    table.charStrings = {Op({10, 20}, kRMoveTo)};
    table.store = StoreOf(font.Font(), RisingRegions(1024));
    try {
        font.Import(table.Build());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.ClassName()) + ": " + e.what(),
                  "FontException: CFF2 variation store: regionCount 1024 is more than the 1023 regions one "
                  "blend can take");
    }
    EXPECT_EQ(font.Font().FontMasters()->Count(), 1);
}

TEST(CFF2Importer, VariationStoreIndexesComeFromThePrivateDictAndTheCharstring) {
    TCFF2Font font(2);
    TItemVariationStore store;
    const TVariationRegion full(TVarTuple{0}, TVarTuple{1}, TVarTuple{1}, nullptr);
    store.AddDataSubtable()->RegionIndexes.Add(store.ForceRegion(full));
    TItemVariationDataSubtable* second = store.AddDataSubtable();
    second->RegionIndexes.Add(store.ForceRegion(full));
    second->RegionIndexes.Add(store.ForceRegion(full));
    TMemoryStream out;
    store.SaveToStream(out, font.Font().VariationAxes());
    TCFF2Table table;
    table.store = out.ToBytes();
    table.privateExtra = Op({1}, 22); // vsindex 1 for every glyph of the Font DICT
    table.charStrings = {Cat({N(100), N(10), N(20), N(1), {kBlend}, Op({0}, kRMoveTo)}),
                         Cat({Op({0}, kVSIndex), N(100), N(10), N(1), {kBlend}, Op({0}, kRMoveTo)})};
    font.Import(table.Build());
    EXPECT_EQ(PointsText(font.Elements(0, font.MasterAt(1))), "130,0");
    EXPECT_EQ(PointsText(font.Elements(1, font.MasterAt(1))), "110,0");
}

// ---------------------------------------------------------------------------------------------------
// Hints, closing and subroutines

TEST(CFF2Importer, HintMasksSkipOneByteForEachEightStems) {
    // 0x15 0x15: bytes that would draw moves when read as operators.
    const TBytes mask = {0x8B + 5, 0x15};
    // Seven horizontal stems, four implicit vertical stem operands: nine stems, two mask bytes.
    const TBytes stems = Op({0, 10, 20, 10, 40, 10, 60, 10, 80, 10, 100, 10, 120, 10}, kHStemHM);
    EXPECT_EQ(Drawn(Cat({stems,
                         N(0),
                         N(5),
                         N(30),
                         N(5),
                         {kHintMask},
                         mask,
                         Op({10, 20}, kRMoveTo),
                         Op({30, 0}, kRLineTo)})),
              "10,20 40,20");
    // Without stems a mask still takes one byte.
    EXPECT_EQ(Drawn(Cat({{kHintMask}, {0x15}, Op({10, 20}, kRMoveTo), Op({30, 0}, kRLineTo)})),
              "10,20 40,20");
}

TEST(CFF2Importer, ClosingDropsALastPointEqualToTheFirst) {
    const TBytes start = Op({10, 10}, kRMoveTo);
    // An implicit close: the last point comes from closing.
    EXPECT_EQ(Drawn(Cat({start, Op({100, 0, 0, 100}, kRLineTo)})), "10,10 110,10 110,110");
    // The last line returns to the start: its end is not kept twice.
    EXPECT_EQ(Drawn(Cat({start, Op({100, 0, 0, 100, -100, -100}, kRLineTo)})), "10,10 110,10 110,110");
    // So does a last curve: its end is the first point.
    EXPECT_EQ(Drawn(Cat({start, Op({100, 0}, kRLineTo), Op({0, 50, -50, 50, -50, -100}, kRRCurveTo)})),
              "10,10 110,10 110,60* 60,110*");
    // Each move closes the contour before it; a lone move keeps its point.
    EXPECT_EQ(Drawn(Cat({start, Op({5, 0, 0, 5}, kRLineTo), Op({50}, kHMoveTo)})),
              "10,10 15,10 15,15 | 65,15");
}

TEST(CFF2Importer, SubroutinesNestTenDeep) {
    // Local subroutine k (numbers biased by -107) calls k + 1; the last draws a line.
    auto chain = [](int32_t aDepth) {
        std::vector<TBytes> subrs;
        for (int32_t k = 0; k + 1 < aDepth; ++k) {
            subrs.push_back(Op({k + 1 - 107}, kCallSubr));
        }
        subrs.push_back(Op({7, 0}, kRLineTo));
        return subrs;
    };
    const TBytes glyph = Cat({Op({1, 1}, kRMoveTo), Op({-107}, kCallSubr)});
    EXPECT_EQ(Drawn(glyph, chain(10)), "1,1 8,1");
    EXPECT_EQ(DrawError(glyph, chain(11)), "Exception: Subroutine stack limit exceeded 10");
    // Global subroutines, and operands left for the caller: a subroutine may push the line's arguments.
    EXPECT_EQ(Drawn(Cat({Op({1, 1}, kRMoveTo), Op({-107}, kCallGSubr), {kRLineTo}}), {}, {Cat({N(3), N(4)})}),
              "1,1 4,5");
    EXPECT_EQ(DrawError(glyph), "Exception: No subroutine for callsubr");
    // A number past the subroutines, or any number while the INDEX is empty, is damaged font data.
    EXPECT_EQ(DrawError(Cat({Op({1, 1}, kRMoveTo), Op({-106}, kCallSubr)}), chain(1)),
              "FontException: CFF2 callsubr -106 names subroutine 1, but the INDEX holds 1");
    EXPECT_EQ(DrawError(Cat({Op({1, 1}, kRMoveTo), Op({73}, kCallGSubr)})),
              "FontException: CFF2 callgsubr 73 names subroutine 180, but the INDEX holds 0");
}

TEST(CFF2Importer, FanningSubroutinesStopAtTheWorkLimit) {
    // Each level calls the next one eight times: 8^9 calls if nothing stopped them.
    std::vector<TBytes> subrs;
    for (int32_t k = 0; k < 9; ++k) {
        TBytes body;
        for (int i = 0; i < 8; ++i) {
            Append(body, Op({k + 1 - 107}, kCallSubr));
        }
        subrs.push_back(body);
    }
    subrs.push_back(Op({1, 0}, kRLineTo));
    EXPECT_EQ(DrawError(Cat({Op({1, 1}, kRMoveTo), Op({-107}, kCallSubr)}), subrs),
              "Exception: Charstring executes more than 1048576 bytes");
}

TEST(CFF2Importer, TheOperandStackHoldsExactly1025Operands) {
    auto operands = [](int32_t aCount) {
        TBytes b;
        for (int32_t i = 0; i < aCount; ++i) {
            b.push_back(0x8B + 1);
        }
        return b;
    };
    // 1025 ones as hlineto deltas: 1025 points after the start.
    const std::string drawn = Drawn(Cat({Op({0, 0}, kRMoveTo), operands(1025), {kHLineTo}}));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), ' '), 1025);
    EXPECT_EQ(DrawError(Cat({operands(1026), {kHLineTo}})), "Exception: Stack index out of bounds (1025)");
    EXPECT_EQ(DrawError({kRMoveTo}), "Exception: Stack index out of bounds (-1)");
    // A 16.16 number where an integer is needed.
    EXPECT_EQ(DrawError({255, 0, 1, 0, 0, kCallSubr}), "Exception: Stack contains float, expect Integer");
    EXPECT_EQ(DrawError({28, 1}), "EReadError: Stream read error");
}

// ---------------------------------------------------------------------------------------------------
// The curve operators

TEST(CFF2Importer, CurveOperatorsPlaceTheirPointsAsTheFormatSays) {
    struct TCase {
        const char* name;
        TBytes operators;
        std::string points; // from the start point 0,0 to the current point the operator leaves
    };
    const std::vector<TCase> cases = {
        {"hhcurveto with a first dy", Op({5, 10, 20, 30, 40}, kHHCurveTo), "0,0 10,5* 30,35* 70,35"},
        {"vvcurveto with a first dx", Op({5, 10, 20, 30, 40}, kVVCurveTo), "0,0 5,10* 25,40* 25,80"},
        {"hvcurveto ending with dy", Op({10, 20, 30, 40, 50, 60, 70, 80, 9}, kHVCurveTo),
         "0,0 10,0* 30,30* 30,70 30,120* 90,190* 170,199"},
        {"vhcurveto", Op({10, 20, 30, 40}, kVHCurveTo), "0,0 0,10* 20,40* 60,40"},
        {"rcurveline", Op({1, 2, 3, 4, 5, 6, 7, 8}, kRCurveLine), "0,0 1,2* 4,6* 9,12 16,20"},
        {"rlinecurve", Op({1, 2, 3, 4, 5, 6, 7, 8}, kRLineCurve), "0,0 1,2 4,6* 9,12* 16,20"},
        {"flex", Op({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 50}, kFlex),
         "0,0 1,2* 4,6* 9,12 16,20* 25,30* 36,42"},
        {"hflex", Op({1, 2, 3, 4, 5, 6, 7}, kHFlex), "0,0 1,0* 3,3* 7,3 12,3* 18,0* 25,0"},
        {"hflex1", Op({1, 2, 3, 4, 5, 6, 7, 8, 9}, kHFlex1), "0,0 1,2* 4,6* 9,6 15,6* 22,14* 31,0"},
        {"flex1 ending horizontally", Op({10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10}, kFlex1),
         "0,0 10,1* 20,2* 30,3 40,4* 50,5* 60,0"},
        {"flex1 ending vertically", Op({1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 10}, kFlex1),
         "0,0 1,10* 2,20* 3,30 4,40* 5,50* 0,60"},
    };
    for (const TCase& c : cases) {
        // A second move starts a contour where the operator left the current point.
        const std::string drawn = Drawn(Cat({Op({0, 0}, kRMoveTo), c.operators, Op({0, 0}, kRMoveTo)}));
        EXPECT_EQ(drawn, c.points + " | " + c.points.substr(c.points.rfind(' ') + 1)) << c.name;
    }
}

} // namespace
} // namespace QM_UNITY_ID
