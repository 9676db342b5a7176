// Layers and the per-master metrics: what the layer bases answer, the metrics bound to a master's live
// location, and the interpolated metrics that keep their own copy of one.

#include "variation/base_layers.h"
#include "variation/variation_metrics.h"

#include "fontdata/var_tuples.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qm;

namespace {

class BaseLayersEnabledProbe : public TBaseLayer {
public:
    void EnabledChanged(bool aValue) override {
        ++fCalls;
        fSeen = aValue;
        fEnabledDuringCall = Enabled();
    }
    int fCalls = 0;
    bool fSeen = true;
    bool fEnabledDuringCall = true;
};

} // namespace

TEST(BaseLayers, BaseAnswersAbstractlyAndStartsEnabled) {
    TBaseLayer layer;
    EXPECT_TRUE(layer.Enabled());
    EXPECT_FALSE(layer.Locked());
    EXPECT_EQ(layer.ItemIndex(), 0);
    EXPECT_EQ(layer.Name(), u"");
    EXPECT_THROW(layer.Tuple(), EAbstractError);
    EXPECT_THROW(layer.LayerType(), EAbstractError);

    BaseLayersEnabledProbe probe;
    probe.SetEnabled(false);
    EXPECT_EQ(probe.fCalls, 1);
    EXPECT_FALSE(probe.fSeen);
    EXPECT_FALSE(probe.fEnabledDuringCall); // the value is stored before the notification
}

TEST(BaseLayers, MetricsStartValuesAndEnabledState) {
    TVariationMetrics metrics;
    // Only the caret slope rises start at 1.
    const int32_t TVariationMetrics::*const fields[] = {
        &TVariationMetrics::f_hasc, &TVariationMetrics::f_hdsc, &TVariationMetrics::f_hlgp,
        &TVariationMetrics::f_hcla, &TVariationMetrics::f_hcld, &TVariationMetrics::f_vasc,
        &TVariationMetrics::f_vdsc, &TVariationMetrics::f_vlgp, &TVariationMetrics::f_hcrs,
        &TVariationMetrics::f_hcrn, &TVariationMetrics::f_hcof, &TVariationMetrics::f_vcrs,
        &TVariationMetrics::f_vcrn, &TVariationMetrics::f_vcof, &TVariationMetrics::f_xhgt,
        &TVariationMetrics::f_cpht, &TVariationMetrics::f_sbxs, &TVariationMetrics::f_sbys,
        &TVariationMetrics::f_sbxo, &TVariationMetrics::f_sbyo, &TVariationMetrics::f_spxs,
        &TVariationMetrics::f_spys, &TVariationMetrics::f_spxo, &TVariationMetrics::f_spyo,
        &TVariationMetrics::f_strs, &TVariationMetrics::f_stro, &TVariationMetrics::f_unds,
        &TVariationMetrics::f_undo, &TVariationMetrics::f_gsp0, &TVariationMetrics::f_gsp1,
        &TVariationMetrics::f_gsp2, &TVariationMetrics::f_gsp3, &TVariationMetrics::f_gsp4,
        &TVariationMetrics::f_gsp5, &TVariationMetrics::f_gsp6, &TVariationMetrics::f_gsp7,
        &TVariationMetrics::f_gsp8, &TVariationMetrics::f_gsp9};
    static_assert(sizeof(fields) / sizeof(fields[0]) == 38);
    for (size_t i = 0; i < 38; ++i) {
        const bool isRise =
            fields[i] == &TVariationMetrics::f_hcrs || fields[i] == &TVariationMetrics::f_vcrs;
        EXPECT_EQ(metrics.*fields[i], isRise ? 1 : 0) << i;
    }
    // The table-tagged metrics skip the layer's constructor; the extended ones run it.
    EXPECT_FALSE(metrics.Enabled());
    EXPECT_THROW(metrics.Tuple(), EAbstractError);

    TMetricsExtended extended;
    EXPECT_TRUE(extended.Enabled());
    EXPECT_EQ(extended.fAscender, 0);
    EXPECT_EQ(extended.fDescender, 0);
    EXPECT_EQ(extended.fLineGap, 0);
    EXPECT_EQ(extended.fItalicAngle, 0.0);
    EXPECT_THROW(extended.LayerType(), EAbstractError);
}

TEST(BaseLayers, PrimaryMetricsAnswerTheMastersLiveTuple) {
    TFontMaster master(nullptr);
    EXPECT_EQ(master.Owner(), nullptr);
    EXPECT_EQ(master.LayerType(), TLayerType::ltPrimaryMaster);
    ASSERT_NE(master.Tuple(), nullptr);
    EXPECT_EQ(master.Tuple()->Count(), 0);

    TVariationMetrics* metrics = master.Metrics();
    TMetricsExtended* extended = master.MetricsEx();
    ASSERT_NE(dynamic_cast<TVariationMetricsPrimary*>(metrics), nullptr);
    ASSERT_NE(dynamic_cast<TVariationMetricsExPrimary*>(extended), nullptr);
    EXPECT_EQ(static_cast<TVariationMetricsPrimary*>(metrics)->fMaster, &master);
    EXPECT_EQ(metrics->Tuple(), master.Tuple());
    EXPECT_EQ(extended->Tuple(), master.Tuple());
    EXPECT_FALSE(metrics->Enabled());
    EXPECT_TRUE(extended->Enabled());
    EXPECT_EQ(metrics->f_hcrs, 1);

    // A change of the master's location is seen at once.
    master.Tuple()->Add(0.75);
    ASSERT_EQ(metrics->Tuple()->Count(), 1);
    EXPECT_EQ((*extended->Tuple())[0], 0.75);

    // The primary metrics answer ltPrimaryMaster whatever kind of master owns them.
    master.fLayerType = TLayerType::ltIntermediateMaster;
    EXPECT_EQ(master.LayerType(), TLayerType::ltIntermediateMaster);
    EXPECT_EQ(metrics->LayerType(), TLayerType::ltPrimaryMaster);
    EXPECT_EQ(extended->LayerType(), TLayerType::ltPrimaryMaster);

    // Unbound primary metrics have no location rather than a dangling one.
    TVariationMetricsPrimary unbound(nullptr);
    EXPECT_EQ(unbound.Tuple(), nullptr);
}

TEST(BaseLayers, InterpolatedMetricsKeepTheirOwnCopy) {
    TVarTuple location{0.25, -1};
    auto metrics = std::make_unique<TVariationMetricsInterpolated>(location);
    auto extended = std::make_unique<TVariationMetricsExInterpolated>(location);
    location.SetItems(0, 0.9);
    location.Add(0.5);
    for (TBaseLayer* layer :
         {static_cast<TBaseLayer*>(metrics.get()), static_cast<TBaseLayer*>(extended.get())}) {
        ASSERT_NE(layer->Tuple(), &location);
        EXPECT_EQ(layer->Tuple()->Vector(), (std::vector<double>{0.25, -1}));
        EXPECT_EQ(layer->LayerType(), TLayerType::ltInterpolated);
    }
    EXPECT_NE(metrics->Tuple(), extended->Tuple());
    EXPECT_FALSE(metrics->Enabled());
    EXPECT_TRUE(extended->Enabled());
    EXPECT_EQ(metrics->f_vcrs, 1);
    // Freeing them leaves the tuple they were made from alone.
    metrics.reset();
    extended.reset();
    EXPECT_EQ(location.Count(), 3);
}
