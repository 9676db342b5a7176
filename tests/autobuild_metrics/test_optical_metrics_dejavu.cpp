// A sanity figure on a real font: the optical side bearings of DejaVu Sans's a-z, A-Z and 0-9 beside the
// font's own. Nothing outside measures optical spacing, so the figure is printed and asserted loosely.
#include "autobuild/metrics/optical_metrics.h"
#include "autobuild/metrics/optical_metrics_thread.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontio/sfnt_import_test_support.h"
#include "layout/shaping_test_font.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_metrics.h"
#include "rtl/threading.h"
#include "support/system_font_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

TEST(OpticalMetricsDejaVu, SideBearingsFollowTheFontsOwn) {
    if (!std::filesystem::exists(qm::testing::kDejaVuSansPath)) {
        GTEST_SKIP() << qm::testing::kDejaVuSansPath << " is missing";
    }
    TMainThreadQueue::InitMainThread();
    layout_test::TShapingUnicodeScope unicode;
    // Without the script data the run's last steps, which space the other Latin letters against these,
    // find no letters: a-z, A-Z and 0-9 come out as in a full run, in a fraction of its time.
    TUnicodeScripts* scripts = GlobalUnicodeScripts;
    GlobalUnicodeScripts = nullptr;
    auto imported = qm::fontio_test::ImportFile(qm::testing::kDejaVuSansPath);
    TFontContainer& font = *imported->Font;
    TOpticalMetrics engine(&font, nullptr);
    engine.SetFaultFactor1(25);
    engine.fFigures = 1;
    TCharMetricsObjectList list;
    TOpticalMetricsThread thread;
    thread.OpticalMetrics = &engine;
    thread.vCharMetricsList = &list;
    thread.ExecuteByPennorim();
    GlobalUnicodeScripts = scripts;

    std::vector<double> ours;
    std::vector<double> theirs;
    const std::u16string chars = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const char16_t c : chars) {
        TGlyphContainer* glyph = nullptr;
        ASSERT_TRUE(font.GlyphByCodepoint(c, glyph));
        const TCharMetrics* entry = list.CharMetricsByCodePoint(c);
        ASSERT_NE(entry, nullptr) << static_cast<char>(c);
        const TOutlineMetrics* metrics = glyph->Layers()->DefaultMaster()->Metrics();
        ours.push_back(entry->lsb);
        theirs.push_back(metrics->IntValueLSB());
        ours.push_back(entry->rsb);
        theirs.push_back(metrics->IntValueRSB());
    }
    const double n = static_cast<double>(ours.size());
    double meanOurs = 0;
    double meanTheirs = 0;
    double meanDelta = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        meanOurs += ours[i] / n;
        meanTheirs += theirs[i] / n;
        meanDelta += std::fabs(ours[i] - theirs[i]) / n;
    }
    double covariance = 0;
    double varianceOurs = 0;
    double varianceTheirs = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        covariance += (ours[i] - meanOurs) * (theirs[i] - meanTheirs);
        varianceOurs += (ours[i] - meanOurs) * (ours[i] - meanOurs);
        varianceTheirs += (theirs[i] - meanTheirs) * (theirs[i] - meanTheirs);
    }
    const double r = covariance / std::sqrt(varianceOurs * varianceTheirs);
    std::printf("DejaVu Sans a-z, A-Z, 0-9 side bearings: mean |delta| %.1f units (of 2048), Pearson r %.3f, "
                "means %.1f (ours) and %.1f (the font's)\n",
                meanDelta, r, meanOurs, meanTheirs);
    EXPECT_GE(r, 0.5);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
