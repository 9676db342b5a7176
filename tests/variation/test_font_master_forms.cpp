// A master inside its master list: the location forms it keeps through the list's axes, and its forms
// in the master list stream of every version.

#include "variation/base_layers.h"

#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_metrics.h"

#include "masters_test_support.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace qm;
using namespace qm::masters_testing;

namespace QM_UNITY_ID {
namespace {

std::vector<int32_t> AllMetricValues(const TVariationMetrics& aMetrics) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < TVariationMetrics::kMetricsCount; ++i) {
        values.push_back(aMetrics.ValueAt(i));
    }
    return values;
}

std::vector<int32_t> CountingMetricValues(int32_t aFirst) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < TVariationMetrics::kMetricsCount; ++i) {
        values.push_back(aFirst + i);
    }
    return values;
}

} // namespace

TEST(BaseLayers, LocationFormsFollowEachOtherThroughTheAxes) {
    TVariationAxes axes;
    FillTestAxes(axes, {{"wght", 100, 400, 900}, {"wdth", 50, 100, 200}});
    TFontMasters masters(&axes);
    TFontMaster master(&masters);
    master.SetTuple(TVarTuple{0.5, -1});
    EXPECT_EQ(master.Coordinates()->Vector(), (std::vector<float>{650, 50}));
    // Extrapolated beyond the axis ends.
    master.SetTuple(TVarTuple{1.2, 0});
    EXPECT_FLOAT_EQ((*master.Coordinates())[0], 1000);
    master.SetCoordinates(TVarCoordinates{250, 150});
    EXPECT_DOUBLE_EQ((*master.Tuple())[0], -0.5);
    EXPECT_DOUBLE_EQ((*master.Tuple())[1], 0.5);
    master.SetNameFromCoordinates();
    EXPECT_EQ(master.Name(), u"wght 250 wdth 150");

    TDSLocation empty;
    EXPECT_FALSE(master.MatchLocation(empty));
    master.SetCoordinates(TVarCoordinates{400, 100});
    EXPECT_TRUE(master.MatchLocation(empty));
    TDSLocation bold;
    bold.AddAxisValue(Tag("wght"), 700, TLocationUnit::luDesign, TPositionSpecifier::psNone);
    bold.AddAxisValue(Tag("XXXX"), 5, TLocationUnit::luDesign, TPositionSpecifier::psNone);
    EXPECT_FALSE(master.MatchLocation(bold));
    master.SetCoordinates(TVarCoordinates{700, 100});
    EXPECT_TRUE(master.MatchLocation(bold));
    master.SetCoordinates(TVarCoordinates{700, 100.001f});
    EXPECT_FALSE(master.MatchLocation(bold));
}

// ---------------------------------------------------------------------------------------------------
// The master forms of the master list stream

namespace {

struct MasterFormFixture {
    MasterFormFixture() : masters(&axes) { FillTestAxes(axes, {{"wght", 100, 400, 900}}); }
    TVariationAxes axes;
    TFontMasters masters;
};

} // namespace

TEST(BaseLayers, MasterProjectFormBytesOfTheNewestVersion) {
    MasterFormFixture f;
    TFontMaster* master = f.masters.AddDefault();
    master->SetName(u"Rg");
    master->SetVisible(true);
    master->SetColor(0xFF010203u);
    master->Metrics()->Clear();
    master->Metrics()->f_hasc = 750;
    master->MetricsEx()->fItalicAngle = 2.5;
    master->SetNote(u"n");
    TBytesStream out;
    master->SaveToProjectStream(out);

    std::vector<int32_t> metrics(38, 0);
    metrics[0] = 750;
    const std::vector<uint8_t> expected = StreamBytes()
                                              .Text(u"Rg")
                                              .U8(1) // primary
                                              .LE32(1)
                                              .Double(0) // tuple
                                              .LE32(1)
                                              .Single(400) // coordinates
                                              .U8(1)       // default
                                              .U8(1)       // visible
                                              .U8(0)       // locked
                                              .LE32(0xFF010203u)
                                              .Append(MetricsFormBytes(metrics))
                                              .LE32(0)
                                              .LE32(0)
                                              .LE32(0)
                                              .Double(2.5)
                                              .Text(u"n")
                                              .Bytes();
    EXPECT_EQ(out.Bytes(), expected);

    // An intermediate master writes no metrics and no note, and is never flagged default.
    TFontMaster* second = f.masters.AddMaster(TVarTuple{1});
    second->fLayerType = TLayerType::ltIntermediateMaster;
    TBytesStream intermediate;
    second->SaveToProjectStream(intermediate);
    EXPECT_EQ(intermediate.Bytes(), StreamBytes()
                                        .Text(u"")
                                        .U8(0)
                                        .LE32(1)
                                        .Double(1)
                                        .LE32(1)
                                        .Single(900)
                                        .U8(0)
                                        .U8(0)
                                        .U8(0)
                                        .LE32(0)
                                        .Bytes());
}

TEST(BaseLayers, MasterProjectFormsOfEveryVersionRead) {
    // Versions 1 to 3 store the tuple as big-endian F2Dot14 values: 0x6000 is 1.5, beyond the axis end,
    // and the coordinates derived from it are extrapolated (400 + 1.5 x 500).
    const std::vector<int32_t> metricValues = CountingMetricValues(10);
    const auto formOf = [&](int32_t version, bool primary) {
        StreamBytes b;
        b.Text(u"M").U8(primary ? 1 : 0);
        if (version >= 4) {
            b.LE32(1).Double(1.5);
        } else {
            b.LE32(1).BE16(0x6000);
        }
        if (version >= 5) {
            b.LE32(1).Single(1234);
        }
        b.U8(0).U8(1).U8(0).LE32(0xFFAABBCCu);
        if (primary) {
            b.Append(MetricsFormBytes(metricValues));
            if (version >= 3) {
                b.LE32(811).LE32(static_cast<uint32_t>(-211)).LE32(11).Double(-7);
            }
            if (version >= 2) {
                b.Text(u"old note");
            }
        }
        return b.Bytes();
    };
    for (int32_t version = 1; version <= 5; ++version) {
        for (bool primary : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "version " << version << (primary ? " primary" : " intermediate"));
            MasterFormFixture f;
            TFontMaster master(&f.masters);
            TBytesStream in(formOf(version, primary));
            master.LoadFromProjectStream(in, version);
            EXPECT_EQ(in.Position(), in.Size());
            EXPECT_EQ(master.Name(), u"M");
            EXPECT_EQ(master.IsPrimary(), primary);
            EXPECT_EQ(master.Tuple()->Vector(), (std::vector<double>{1.5}));
            EXPECT_EQ(master.Coordinates()->Vector(), (std::vector<float>{version >= 5 ? 1234.0f : 1150.0f}));
            EXPECT_TRUE(master.Visible());
            EXPECT_FALSE(master.Locked());
            EXPECT_EQ(master.Color(), 0xFFAABBCCu);
            EXPECT_EQ(f.masters.DefaultMaster(), nullptr);
            if (primary) {
                EXPECT_EQ(AllMetricValues(*master.Metrics()), metricValues);
            } else {
                // Intermediate masters carry no metrics: they keep their initial values.
                EXPECT_EQ(master.Metrics()->f_hasc, 0);
                EXPECT_EQ(master.Metrics()->f_hcrs, 1);
            }
            const bool hasExtended = primary && version >= 3;
            EXPECT_EQ(master.MetricsEx()->fAscender, hasExtended ? 811 : 0);
            EXPECT_EQ(master.MetricsEx()->fItalicAngle, hasExtended ? -7.0 : 0.0);
            EXPECT_EQ(master.Note(), primary && version >= 2 ? u"old note" : u"");
        }
    }
}

TEST(BaseLayers, OldMasterFormsReadSignedBigEndianF2Dot14) {
    // 0xE000 is -0.5 and 0x0001 one F2Dot14 step; a little-endian reading would give other values.
    MasterFormFixture f;
    for (auto [word, tuple, coordinate] : {std::tuple{uint16_t(0xE000), -0.5, 250.0f},
                                           std::tuple{uint16_t(0x0001), 1.0 / 16384, 400.030518f}}) {
        TFontMaster master(&f.masters);
        TBytesStream in(StreamBytes().Text(u"").U8(0).LE32(1).BE16(word).U8(0).U8(0).U8(0).LE32(0).Bytes());
        master.LoadFromProjectStream(in, 1);
        EXPECT_EQ(master.Tuple()->Vector(), (std::vector<double>{tuple}));
        EXPECT_FLOAT_EQ((*master.Coordinates())[0], coordinate);
    }
}

TEST(BaseLayers, MasterDefaultFlagGoesStraightToTheOwner) {
    MasterFormFixture f;
    TFontMaster master(&f.masters);
    TBytesStream in(StreamBytes().Text(u"").U8(0).LE32(0).LE32(0).U8(1).U8(0).U8(0).LE32(0).Bytes());
    master.LoadFromProjectStream(in, 5);
    // No conversion: the owner's reader settles an intermediate default afterwards.
    EXPECT_EQ(f.masters.fDefaultMaster, &master);
    EXPECT_FALSE(master.IsPrimary());
    f.masters.fDefaultMaster = nullptr;
}

} // namespace QM_UNITY_ID
