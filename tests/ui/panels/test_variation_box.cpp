// The variation box: its sliders' factor, range and steps per axis range, the row captions, and on screen
// the rows of the used axes, the coordinates a change reports (one report per change) and the rows kept
// but hidden for a font with fewer axes.

#include "ui/panels/variation_box.h"

#include "fontdata/records/var_tuples.h"
#include "rtl/number_format.h"
#include "ui/panels/variation_slider_rules.h"
#include "ui/shell/qt_test_application.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <QtTest/QTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

TEST(VariationSliderRange, FactorGivesAtLeast256StepsUpTo1000) {
    struct Case {
        double Min, Max, Value;
        TVariationSliderRange Range;
    };
    const Case cases[] = {
        {100, 900, 400, {1, 100, 900, 400, 8, 80}},
        {0, 1, 0.5, {1000, 0, 1000, 500, 10, 100}},
        {-0.5, 0.25, 0.1, {1000, -500, 250, 100, 7, 75}},
        {0, 25.6, 12.5, {10, 0, 256, 125, 2, 25}},
        {0, 25.5, 0.05, {100, 0, 2550, 5, 25, 255}},
        // Halves to even; a value beyond the range keeps its position; an empty range stays empty.
        {0, 1000, 2.5, {1, 0, 1000, 2, 10, 100}},
        {0, 1000, 3.5, {1, 0, 1000, 4, 10, 100}},
        {400, 400, 400, {1000, 400000, 400000, 400000, 0, 0}},
        {10, 5, 7, {1000, 10000, 10000, 7000, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Min << " " << c.Max << " " << c.Value);
        EXPECT_EQ(VariationSliderRange(c.Min, c.Max, c.Value), c.Range);
    }
}

TEST(VariationSliderRange, CaptionNamesRangeAndDefaultInTheUserFormat) {
    EXPECT_EQ(VariationRowCaption(u"Weight", 100, 400, 900), u"Weight [100 - 900] (400)");
    const TFormatSettings saved = UserFormatSettings();
    TFormatSettings comma = saved;
    comma.DecimalSeparator = u',';
    SetUserFormatSettings(comma);
    EXPECT_EQ(VariationRowCaption(u"Optical size", 6.5, 12.123456, 72),
              u"Optical size [6,5 - 72] (12,12346)");
    SetUserFormatSettings(saved);
}

class VariationBox : public ::testing::Test {
protected:
    VariationBox() {
        AddAxis(fAxes, "wght", u"Weight", 100, 400, 900);
        TVariationAxis* unused = AddAxis(fAxes, "XXXX", u"Unused", 0, 0, 10);
        unused->axisUsed = false;
        AddAxis(fAxes, "slnt", u"Slant", -0.5, 0, 0.25);
        fAxes.RebuildIds();
        fBox.resize(400, 300);
        fBox.SetOnCoordinatesChanged([this](TVariationBox* aSender, const TVarCoordinates& aCoordinates) {
            EXPECT_EQ(aSender, &fBox);
            fReports.emplace_back(aCoordinates.begin(), aCoordinates.end());
        });
    }
    static TVariationAxis* AddAxis(TVariationAxes& aAxes, const char* aTag, const char16_t* aName,
                                   double aMin, double aDefault, double aMax) {
        TVariationAxis* axis = aAxes.AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes(aTag);
        axis->Names.SetDefaultName(aName);
        axis->minValue = aMin;
        axis->defaultValue = aDefault;
        axis->maxValue = aMax;
        return axis;
    }

    // The application exists before the box.
    struct TApplicationFirst {
        TApplicationFirst() { testing::TestApplication(); }
    } fApplication;
    TVariationAxes fAxes;
    TVariationBox fBox;
    std::vector<std::vector<float>> fReports;
};

TEST_F(VariationBox, UsedAxesGetRowsAtTheirCoordinates) {
    fBox.SetData(TVarCoordinates{650, 0.1f}, &fAxes);
    fBox.show();
    ASSERT_EQ(fBox.PanelCount(), 2);
    EXPECT_EQ(fBox.Panel(0)->Label()->text(), QStringLiteral("Weight [100 - 900] (400)"));
    EXPECT_EQ(fBox.Panel(1)->Label()->text(), QStringLiteral("Slant [-0.5 - 0.25] (0)"));
    EXPECT_EQ(fBox.Panel(0)->Trackbar()->value(), 650);
    EXPECT_EQ(fBox.Panel(1)->Trackbar()->minimum(), -500);
    EXPECT_EQ(fBox.Panel(1)->Trackbar()->maximum(), 250);
    EXPECT_EQ(fBox.Panel(1)->Trackbar()->value(), 100);
    EXPECT_EQ(fBox.Panel(0)->Trackbar()->singleStep(), 8);
    EXPECT_EQ(fBox.Panel(0)->Trackbar()->pageStep(), 80);
    EXPECT_DOUBLE_EQ(fBox.Panel(0)->Edit()->value(), 650);
    EXPECT_EQ(fBox.Panel(0)->Edit()->decimals(), 4);
    EXPECT_EQ(fBox.MainPanel()->height(), 2 * 52 * fBox.logicalDpiY() / 96);
    // Filling the rows reports nothing.
    EXPECT_TRUE(fReports.empty());

    // The normalised location: wght halfway up from the default, slnt at its minimum.
    TVarTuple tuple;
    tuple.Add(0.5);
    tuple.Add(-1);
    fBox.SetData(tuple, &fAxes);
    EXPECT_EQ(fBox.Panel(0)->Trackbar()->value(), 650);
    EXPECT_EQ(fBox.Panel(1)->Trackbar()->value(), -500);
    EXPECT_TRUE(fReports.empty());
}

TEST_F(VariationBox, EveryChangeReportsTheWholeLocationOnce) {
    fBox.SetData(TVarCoordinates{400, 0}, &fAxes);
    fBox.show();
    // The slider: the number box follows, one report.
    fBox.Panel(1)->Trackbar()->setValue(-250);
    ASSERT_EQ(fReports.size(), 1u);
    EXPECT_EQ(fReports[0], (std::vector<float>{400, -0.25f}));
    EXPECT_DOUBLE_EQ(fBox.Panel(1)->Edit()->value(), -0.25);
    // A typed number: the slider follows without a second report.
    QDoubleSpinBox* edit = fBox.Panel(0)->Edit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("720"));
    ASSERT_FALSE(fReports.empty());
    EXPECT_EQ(fReports.back(), (std::vector<float>{720, -0.25f}));
    EXPECT_EQ(fBox.Panel(0)->Trackbar()->value(), 720);
    const size_t reports = fReports.size();
    // The slider moved back to where it stood before the typing is a change again.
    fBox.Panel(0)->Trackbar()->setValue(400);
    ASSERT_EQ(fReports.size(), reports + 1);
    EXPECT_EQ(fReports.back(), (std::vector<float>{400, -0.25f}));
    EXPECT_DOUBLE_EQ(edit->value(), 400);

    // A handler that sets the location again changes nothing while the change is reported.
    fBox.SetOnCoordinatesChanged([this](TVariationBox*, const TVarCoordinates&) {
        fBox.SetData(TVarCoordinates{100, 0}, &fAxes);
        fReports.push_back({});
    });
    fBox.Panel(0)->Trackbar()->setValue(500);
    EXPECT_EQ(fBox.Panel(0)->Trackbar()->value(), 500);
    EXPECT_EQ(fBox.UpdateStatus(), TUpdateStatus::usIdle);
}

TEST_F(VariationBox, FewerAxesHideTheSurplusRowsAndTheBoxShrinks) {
    fBox.SetData(TVarCoordinates{400, 0}, &fAxes);
    fBox.show();
    TVariationAxes one;
    AddAxis(one, "wdth", u"Width", 75, 100, 125);
    one.RebuildIds();
    fBox.SetData(TVarCoordinates{90}, &one);
    ASSERT_EQ(fBox.PanelCount(), 2);
    EXPECT_TRUE(fBox.Panel(0)->isVisible());
    EXPECT_FALSE(fBox.Panel(1)->isVisible());
    EXPECT_EQ(fBox.Panel(0)->Label()->text(), QStringLiteral("Width [75 - 125] (100)"));
    EXPECT_EQ(fBox.Panel(0)->Factor(), 10);
    EXPECT_EQ(fBox.Panel(0)->Trackbar()->value(), 900);
    EXPECT_EQ(fBox.MainPanel()->height(), 52 * fBox.logicalDpiY() / 96);
    fBox.Panel(0)->Trackbar()->setValue(1105);
    ASSERT_EQ(fReports.size(), 1u);
    EXPECT_EQ(fReports[0], (std::vector<float>{110.5f}));
    // Back to two axes: the kept row is shown again.
    fBox.SetData(TVarCoordinates{400, 0}, &fAxes);
    EXPECT_EQ(fBox.PanelCount(), 2);
    EXPECT_TRUE(fBox.Panel(1)->isVisible());
    fBox.HideData();
    EXPECT_EQ(fBox.MainPanel()->height(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
