// The metrics actions through the font manager: a value, "#" or an expression typed for a metric of the
// selected glyphs, the fixed automatic metrics and the automatic side bearings of the layers; each is one
// undo step whose undo gives the font back byte for byte and whose redo sets the metrics again.

#include "actions/metrics_actions.h"
#include "autobuild/metrics/optical_metrics.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/six_glyph_font.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Runs the metrics actions on a small font and judges them by glyph metrics and by the saved
// project. SetUp gives each glyph known bearings, so the expected numbers can be worked out by
// hand. A test selects glyphs, takes the project bytes, performs an action, checks the metrics and
// then usually passes the earlier bytes to ExpectUndoRedoExact. That helper leaves the font
// undone, which lets the tests with case tables start each case from the state before the last
// action. The bytes must be taken right before the action, as a single undo step has to lead back
// to them.
class MetricsActions : public ::testing::Test {
protected:
    void SetUp() override {
        TFontMaster* master = testing::MakeSixGlyphFont(Font());
        fManager.SelectedLayerInstance()->SetLayer(master);
        fManager.SetAppSettings(&fSettings);
        for (int32_t i = 0; i < Font().Count(); ++i) {
            // Ink from 0 to 100 + i: LSB 0, RSB 50.
            Metrics(i).InitAW(150 + (i == 3 ? 2 : i));
        }
    }
    TFontContainer& Font() { return *fManager.FontContainer(); }
    TOutlineMetrics& Metrics(int32_t aGlyph) {
        return *Font().Items(aGlyph)->Layers()->DefaultMaster()->Metrics();
    }
    // Fills the list in the order of the arguments, which
    // ACompositeSelectedBeforeItsMemberIsChangedAfterIt relies on. An earlier selection is dropped
    // first.
    void Select(std::initializer_list<int32_t> aGlyphs) {
        fManager.SelectedGlyphList()->Clear();
        for (int32_t glyph : aGlyphs) {
            fManager.SelectedGlyphList()->fIntegerList.Add(glyph);
        }
    }
    std::vector<uint8_t> ProjectBytes() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    // Expects the action to be done already and aBefore to hold the bytes from before it. The
    // first check matters because an action that changed nothing would pass the undo checks as
    // well. The last undo shows that the redo left a step that can be taken back again.
    void ExpectUndoRedoExact(const std::vector<uint8_t>& aBefore) {
        const std::vector<uint8_t> after = ProjectBytes();
        EXPECT_NE(after, aBefore);
        fManager.PerformUndo(1);
        EXPECT_EQ(ProjectBytes(), aBefore) << "undo";
        fManager.PerformRedo(1);
        EXPECT_EQ(ProjectBytes(), after) << "redo";
        fManager.PerformUndo(1);
        EXPECT_EQ(ProjectBytes(), aBefore) << "undo after redo";
    }

    // Declared before the manager, which is handed its address, so that it is destroyed after it.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
};

TEST_F(MetricsActions, EachMetricsFieldSetsItsValueUnderItsCaption) {
    struct Case {
        TGlyphProperty Property;
        // A bearing moves the advance and an advance moves the right bearing, with the ink fixed
        // at 101 wide: 30 + 101 + 50 = 181, 0 + 101 - 10 = 91 and 400 - 0 - 101 = 299.
        const char16_t* Value;
        const char16_t* Caption;
        int32_t LSB;
        int32_t RSB;
        int32_t AW;
    };
    // Glyph 1: ink 0..101, LSB 0, RSB 50, AW 151.
    const Case cases[] = {
        {TGlyphProperty::gpLSB, u"30", u"Set Left Side-bearing", 30, 50, 181},
        {TGlyphProperty::gpRSB, u"-10", u"Set Right Side-bearing", 0, -10, 91},
        {TGlyphProperty::gpAW, u"400", u"Set Advance Width", 0, 299, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Caption));
        Select({1, 4});
        const std::vector<uint8_t> before = ProjectBytes();
        fManager.ActionLayerPropertyChange(c.Property, c.Value);
        EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), c.Caption);
        EXPECT_EQ(Metrics(1).IntValueLSB(), c.LSB);
        EXPECT_EQ(Metrics(1).IntValueRSB(), c.RSB);
        EXPECT_EQ(Metrics(1).IntValueAW(), c.AW);
        EXPECT_EQ(Metrics(1).TargetLSB(), TExpressionTarget::etValue);
        EXPECT_EQ(Metrics(0).IntValueAW(), 150) << "an unselected glyph keeps its metrics";
        // Glyph 4 has ink 104 wide, 3 more than glyph 1. With equal bearings its advance is 3
        // larger, for example 184 against 181; a typed advance makes both the same.
        EXPECT_EQ(Metrics(4).IntValueAW() - Metrics(1).IntValueAW(),
                  c.Property == TGlyphProperty::gpAW ? 0 : 3);
        ExpectUndoRedoExact(before);
    }
}

TEST_F(MetricsActions, AHashResetsTheLinkAndOtherTextBecomesTheLayersExpression) {
    Select({1});
    fManager.ActionLayerPropertyChange(TGlyphProperty::gpLSB, u"g0");
    EXPECT_EQ(Metrics(1).TargetLSB(), TExpressionTarget::etLayer);
    EXPECT_EQ(Metrics(1).ExpressionLSB(), u"g0");
    const std::vector<uint8_t> linked = ProjectBytes();

    // Read while the link is still set, since the reset must keep the value that the link produced
    // and not go back to the one before it.
    const int32_t aw = Metrics(1).IntValueAW();
    fManager.ActionLayerPropertyChange(TGlyphProperty::gpLSB, u"#");
    EXPECT_EQ(Metrics(1).TargetLSB(), TExpressionTarget::etValue);
    EXPECT_EQ(Metrics(1).IntValueAW(), aw) << "the value stays";
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Set Left Side-bearing");
    // Link and reset are two steps: one undo takes back the reset alone, so the expression is
    // there again.
    fManager.PerformUndo(1);
    EXPECT_EQ(ProjectBytes(), linked);
    EXPECT_EQ(Metrics(1).TargetLSB(), TExpressionTarget::etLayer);
}

TEST_F(MetricsActions, FixedWidthCentresTheOutlineWithTruncatedHalving) {
    struct Case {
        int32_t AW;
        int32_t NewAW;
        int32_t LSB;
    };
    // Glyph 0: ink 0..100 moved to LSB 50.
    const Case cases[] = {{500, 600, 100}, {501, 600, 99}, {501, 400, 0}};
    for (const Case& c : cases) {
        Metrics(0).InitMetrics(50, c.AW, false);
        Select({0});
        const std::vector<uint8_t> before = ProjectBytes();
        TAutoMetricsData data;
        data.AdvanceWidth = c.NewAW;
        fManager.ActionFontAutoMetrics(false, TSelectionTarget::stGlyphs, TAutoMetricsOption::amoFixedWidth,
                                       data);
        EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Auto Metrics");
        EXPECT_EQ(Metrics(0).IntValueAW(), c.NewAW) << c.AW;
        EXPECT_EQ(Metrics(0).IntValueLSB(), c.LSB) << c.AW << " to " << c.NewAW;
        ExpectUndoRedoExact(before);
    }
}

TEST_F(MetricsActions, FixedBearingsOnTheWholeFont) {
    Select({2});
    TAutoMetricsData data;
    data.LeftSideBearing = 15;
    data.RightSideBearing = 25;
    const std::vector<uint8_t> before = ProjectBytes();
    fManager.ActionFontAutoMetrics(true, TSelectionTarget::stGlyphs, TAutoMetricsOption::amoFixedBearings,
                                   data);
    for (int32_t i : {0, 1, 2, 3, 4, 5}) {
        EXPECT_EQ(Metrics(i).IntValueLSB(), 15) << i;
        EXPECT_EQ(Metrics(i).IntValueRSB(), 25) << i;
    }
    // The whole-font flag overrides the selection of glyph 2 and leaves all glyphs selected.
    EXPECT_EQ(fManager.SelectedGlyphList()->Count(), Font().Count());
    ExpectUndoRedoExact(before);
}

TEST_F(MetricsActions, ACompositeSelectedBeforeItsMemberIsChangedAfterIt) {
    // g3 draws g2: changed first, its bearings would move again with g2.
    Select({3, 2});
    TAutoMetricsData data;
    data.LeftSideBearing = 15;
    data.RightSideBearing = 25;
    const std::vector<uint8_t> before = ProjectBytes();
    fManager.ActionFontAutoMetrics(false, TSelectionTarget::stGlyphs, TAutoMetricsOption::amoFixedBearings,
                                   data);
    // Moving g2 from 0 to 15 carries its ink inside g3 along, so both glyphs end at 15 only if g2
    // is done before g3.
    for (int32_t i : {2, 3}) {
        EXPECT_EQ(Metrics(i).IntValueLSB(), 15) << i;
        EXPECT_EQ(Metrics(i).IntValueRSB(), 25) << i;
    }
    ExpectUndoRedoExact(before);
}

TEST_F(MetricsActions, AListOfOpticalMetricsSetsTheGlyphsItNames) {
    // Gives glyph 4 a code point that the list below has no entry for, so it can show that such a
    // glyph stays as it is. The assertion makes sure glyph 1 is not found under the same code
    // point.
    Font().AddCharacter(0x41, 4);
    const int32_t codePoint = Font().Items(1)->PreferredCodePoint();
    ASSERT_NE(codePoint, 0x41);
    TCharMetricsObjectList list;
    list.SetLSB(codePoint, 33);
    list.SetRSB(codePoint, 44);
    Metrics(1).SetExpressionRSB(u"g0");
    Select({1});
    const int32_t lsb4 = Metrics(4).IntValueLSB();
    const std::vector<uint8_t> before = ProjectBytes();
    auto action = CreateAction(&Font(), TActionType::atFontOpticalMetrics, TSelectionTarget::stFontGlyphs);
    // The action gets only a pointer to the list. The list is declared first and so outlives the
    // action, including the undo and redo at the end.
    static_cast<TActionFontOpticalMetrics&>(*action).fCharMetricsList = &list;
    ASSERT_TRUE(fManager.PerformSelectionAction(*action));
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Optical Metrics");
    EXPECT_EQ(Metrics(1).IntValueLSB(), 33);
    EXPECT_EQ(Metrics(1).IntValueRSB(), 44);
    EXPECT_EQ(Metrics(1).ExpressionRSB(), u"") << "the links go";
    EXPECT_EQ(Metrics(4).IntValueLSB(), lsb4) << "a code point without an entry";
    EXPECT_EQ(fManager.SelectedGlyphList()->Count(), Font().Count()) << "the whole font";
    ExpectUndoRedoExact(before);
}

TEST_F(MetricsActions, AutoSideBearingsOfTheLayers) {
    ASSERT_EQ(Font().GlobalMetrics()->fUnitsPerEm, 2048);
    Select({1});
    const std::vector<uint8_t> before = ProjectBytes();
    // The rounding comes before the multiplication: 4 times 10 is 40, whereas 4 times 10.24 is
    // 40.96 and would round to 41.
    ASSERT_TRUE(fManager.ActionOutlineAutoSideBearings());
    // 2048 units per em: 10.24 rounds to 10, four times that.
    EXPECT_EQ(Metrics(1).IntValueLSB(), 40);
    EXPECT_EQ(Metrics(1).IntValueRSB(), 40);
    ExpectUndoRedoExact(before);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
