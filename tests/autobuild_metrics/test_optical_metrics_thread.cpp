// The optical metrics run over a whole font, headless on the test's (main) thread: the order of its
// character sets seen through the progress bands, the digit option, the finishing rules, and a stop.
#include "autobuild/metrics/optical_metrics_thread.h"

#include "autobuild/metrics/optical_metrics.h"
#include "autobuild_metrics/metrics_test_font.h"
#include "rtl/threading.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using metrics_test::Rectangle;
using metrics_test::TMetricsTestFont;

constexpr char16_t kAGrave = 0xC0;
constexpr char16_t kEAcute = 0xE9;

void BuildFont(TMetricsTestFont& aFont) {
    for (const char16_t c : std::u16string(u"aonHO.") + kAGrave + kEAcute) {
        aFont.Add(std::u16string(1, c), c, {Rectangle(0, 0, 300, c < u'a' ? 700 : 500)}, 400);
    }
    aFont.Add(u"L", 'L', {{{0, 0}, {0, 700}, {100, 700}, {100, 100}, {400, 100}, {400, 0}}}, 450);
    aFont.Add(u"one", '1', {Rectangle(0, 0, 200, 700)}, 300);
    aFont.Add(u"seven", '7', {Rectangle(0, 0, 350, 700)}, 450);
}

struct TRunReport {
    std::u16string Title;
    int32_t Percent;
};

class OpticalMetricsThreadTest : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
        BuildFont(fFont);
        fEngine = std::make_unique<TOpticalMetrics>(fFont.Font.get(), nullptr);
        fEngine->SetFaultFactor1(7);
    }

    TProgressThreadState Run(int32_t aFigures, TOnCheckAbortEx aCheck = {}) {
        fEngine->fFigures = aFigures;
        TOpticalMetricsThread thread;
        thread.OpticalMetrics = fEngine.get();
        thread.vCharMetricsList = &fList;
        thread.SetOnCheckAbortEx(std::move(aCheck));
        thread.SetOnProgress([&](TObjectEx*, const std::u16string& aTitle, int32_t aPercent) {
            fReports.push_back({aTitle, aPercent});
        });
        thread.Init();
        thread.ExecuteDirect();
        return thread.FinishedState();
    }
    const TCharMetrics* Entry(int32_t aCodePoint) const { return fList.CharMetricsByCodePoint(aCodePoint); }

    TMetricsTestFont fFont;
    std::unique_ptr<TOpticalMetrics> fEngine;
    TCharMetricsObjectList fList;
    std::vector<TRunReport> fReports;
};

// The characters an outer loop may run over in the band holding aPercent.
std::u16string OuterCharacters(int32_t aPercent) {
    const std::u16string lower = u"abcdefghijklmnopqrstuvwxyz";
    const std::u16string upper = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::u16string symbols = u"!\"#$%&'()*+,-./:;<=>?@\u00A9\u20AC";
    if (aPercent < 30) {
        return lower;
    }
    if (aPercent < 50) {
        return upper;
    }
    if (aPercent < 65) {
        return u"0123456789";
    }
    if (aPercent < 70) {
        return lower + upper + symbols;
    }
    if (aPercent < 75) {
        return symbols;
    }
    return aPercent < 85 ? std::u16string(1, kAGrave) : std::u16string(1, kEAcute);
}

TEST_F(OpticalMetricsThreadTest, StepsRunInTheirBandsAndTheFinishingRulesApply) {
    EXPECT_EQ(Run(0), TProgressThreadState::tfCompleted);
    ASSERT_GT(fReports.size(), 10u);
    int32_t last = 0;
    const std::u16string prefix = u"Analyzing character: ";
    for (const TRunReport& report : fReports) {
        ASSERT_TRUE(report.Title.starts_with(prefix)) << report.Percent;
        const char16_t c = report.Title[prefix.size()];
        // A percentage rounded up to a band's start may still come from the band before.
        const bool inBand = OuterCharacters(report.Percent).find(c) != std::u16string::npos ||
                            OuterCharacters(report.Percent - 1).find(c) != std::u16string::npos;
        EXPECT_TRUE(inBand) << report.Percent << " " << static_cast<int>(c);
        last = std::max(last, report.Percent);
    }
    EXPECT_GE(last, 90);

    for (const char16_t c : std::u16string(u"aonHOL17.") + kAGrave + kEAcute) {
        ASSERT_NE(Entry(c), nullptr) << static_cast<int>(c);
    }
    // Symmetric glyphs share their sides; the L keeps its own.
    for (const char16_t c : std::u16string(u"aonHO17") + kAGrave + kEAcute) {
        EXPECT_EQ(Entry(c)->lsb, Entry(c)->rsb) << static_cast<int>(c);
    }
    EXPECT_NE(Entry('L')->lsb, Entry('L')->rsb);
    // Tabular digits: one advance for both.
    // (Halving the sides of a symmetric digit may take one unit off an odd sum.)
    EXPECT_NEAR(200 + Entry('1')->lsb + Entry('1')->rsb, 350 + Entry('7')->lsb + Entry('7')->rsb, 1);
}

TEST_F(OpticalMetricsThreadTest, DigitsCanBeLeftAlone) {
    EXPECT_EQ(Run(2), TProgressThreadState::tfCompleted);
    EXPECT_EQ(Entry('1'), nullptr);
    EXPECT_EQ(Entry('7'), nullptr);
    EXPECT_NE(Entry('a'), nullptr);
}

TEST_F(OpticalMetricsThreadTest, StopInTheCapitalsKeepsWhatWasFinished) {
    // The lowercase steps, as the run makes them, on an engine of its own.
    TOpticalMetrics reference(fFont.Font.get(), nullptr);
    reference.SetFaultFactor1(7);
    TCharMetricsObjectList expected;
    TCharList lower;
    lower.NewRange('a', 'z');
    TCharList upper;
    upper.NewRange('A', 'Z');
    const int32_t avgR = reference.CalcAvgRSBByKernMetrics(expected, lower, lower, 0, 15);
    reference.CalcFreqLSB(expected, lower, lower, avgR, 15, 20);
    reference.CalcFreqRSB(expected, lower, lower, reference.CalcAvgLSB(expected, lower), 20, 30);

    // Steps 1 to 5 ask 4 x 26 x 26 + 26 x 52 times; the left side bearings of the capitals stop at J.
    const int32_t stopAt = 4 * 26 * 26 + 26 * 52 + 9 * 26 + 1;
    int32_t asked = 0;
    const TProgressThreadState state =
        Run(0, [&](TObjectEx*, bool& aAbort) { aAbort = aAbort || ++asked >= stopAt; });
    EXPECT_NE(state, TProgressThreadState::tfError);
    for (const char16_t c : u"aon") {
        if (c == 0) {
            continue;
        }
        ASSERT_NE(Entry(c), nullptr);
        EXPECT_EQ(Entry(c)->lsb, expected.CharMetricsByCodePoint(c)->lsb) << static_cast<int>(c);
        EXPECT_EQ(Entry(c)->rsb, expected.CharMetricsByCodePoint(c)->rsb) << static_cast<int>(c);
    }
    // The capitals have their right sides; H (before J) its left side too, L and O not yet.
    ASSERT_NE(Entry('H'), nullptr);
    EXPECT_NE(Entry('H')->lsb, 0);
    EXPECT_EQ(Entry('L')->lsb, 0);
    EXPECT_EQ(Entry('O')->lsb, 0);
    EXPECT_NE(Entry('O')->rsb, 0);
    for (const char16_t c : std::u16string(u"17.") + kAGrave + kEAcute) {
        EXPECT_EQ(Entry(c), nullptr) << static_cast<int>(c);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
