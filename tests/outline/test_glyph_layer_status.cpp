// A glyph layer's reports on its selection and metrics, its boolean contour operations, its overlap
// removal and making a layer compatible with the default master's.
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/unicode/unicode_names.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;
using testing::Pt;

// A font of 1000 units per em with a default master (clipping lines 800 and -200) and a bold one.
struct TStatusTestFont {
    // The glyphs, layers and masters used by a test all come from this font. The two pointers
    // below refer to its masters and are never deleted here, so they are good only while the
    // fixture lives.
    TFontContainer font;
    TFontMaster* def = nullptr;
    TFontMaster* bold = nullptr;

    // The single axis is added and its ids rebuilt before the masters, because the bold master is
    // placed by a tuple with one coordinate, {1.0}, which needs one axis to refer to. The clipping
    // lines go to the default master only; the metric tests below measure their limits from them.
    TStatusTestFont() {
        font.GlobalMetrics()->fUnitsPerEm = 1000;
        font.VariationAxes()->AddVariationAxis()->InitByTag(Tag("wght"));
        font.VariationAxes()->RebuildIds();
        def = font.FontMasters()->AddDefault();
        bold = font.FontMasters()->AddMasterEx(TVarTuple{1.0}, false);
        def->Metrics()->f_hcla = 800;
        def->Metrics()->f_hcld = -200;
    }

    // Each call adds another glyph to the font, even for a name already used. Its layers are
    // cleared first, so the returned layer is the glyph's only one. Without aMaster it belongs to
    // the default master; a second layer for the same glyph must be added through the layer's
    // Owner().
    TGlyphLayerMaster* Layer(const std::u16string& aName, TFontMaster* aMaster = nullptr) {
        TGlyphContainer* glyph = font.AddGlyph();
        glyph->fName = aName;
        glyph->Layers()->Clear();
        return glyph->Layers()->AddMaster(aMaster != nullptr ? aMaster : def);
    }
};

// Clockwise for a quadratic rectangle, counter-clockwise for a cubic one: an outer contour of its kind.
void AddRect(TBaseGlyphLayer& aLayer, double aLeft, double aBottom, double aRight, double aTop,
             TBezierCurve aCurve = TBezierCurve::bcQuadraticTTF) {
    // The order fixes the point indexes that tests select by: 0 is bottom left, 1 top left, 2 top
    // right and 3 bottom right for a quadratic rectangle.
    std::vector<Pt> points = {
        {aLeft, aBottom, true}, {aLeft, aTop, true}, {aRight, aTop, true}, {aRight, aBottom, true}};
    if (aCurve == TBezierCurve::bcCubicCFF) {
        // Exchanging the second and fourth points reverses the direction but keeps the start: 0,0
        // to 0,100 to 100,100 to 100,0 becomes 0,0 to 100,0 to 100,100 to 0,100.
        std::swap(points[1], points[3]);
    }
    aLayer.Outline()->Elements().AddPath(Make(aCurve, points));
}

// Places aGlyph as a component shifted aX to the right and not at all vertically, so a member 10
// units wide added at 500 covers x from 500 to 510. The component is appended, which gives it the
// next element index.
TOutlineComponent* AddMember(TGlyphLayerMaster& aLayer, TGlyphContainer* aGlyph, double aX) {
    TOutlineComponent* component = aLayer.Outline()->Elements().AddComponent();
    component->CompositeMember().SetGlyphAndIndex(aGlyph);
    component->CompositeMember().Move(aX, 0);
    return component;
}

// Gives the selected indexes as a plain vector, so one expectation compares both the values and
// their order.
std::vector<int32_t> Items(const TElementSelection& aSelection) {
    return aSelection.Vector();
}

// ---- status texts

TEST(GlyphLayerStatus, PointTexts) {
    TStatusTestFont f;
    TGlyphLayerMaster* layer = f.Layer(u"a");
    // The first two points differ but round to the same position: 10.4 and 9.6 both give 10, 20
    // and 20.2 both give 20. The distance comes from the unrounded values: the root of 0.8² + 0.2²
    // = 0.68 is 0.8246.
    layer->Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF,
             {{10.4, 20, true}, {9.6, 20.2, true}, {50, 80, false}, {100, 0, true}}));
    // This is contour 1. Its straight sides give pairs that share exactly one coordinate: points 0
    // and 1 have x = 0, points 1 and 2 have y = 100.
    AddRect(*layer, 0, 0, 100, 100);
    struct Case {
        const char* Name;
        TElementSelectionMode Mode;
        std::vector<TPointSelectionItem> Points;
        std::u16string Text;
    };
    using M = TElementSelectionMode;
    // A coordinate on which the selected points disagree is shown as *, and when both disagree the
    // brackets go altogether. The distance needs exactly two points that exist: with {7, 1} stale
    // the count is still 2, but the position is that of the first point and no distance follows. A
    // lone stale point gives no text. Element mode drops the position but keeps the distance.
    const Case cases[] = {
        {"nothing", M::smPoint, {}, u""},
        {"node",
         M::smPoint,
         {{1, 1}},
         u"Node [contour index: 1 point index: 1] selected (0, 100) Angle (90.00)"},
        {"handle", M::smPoint, {{0, 2}}, u"Handle [contour index: 0 point index: 2] selected (50, 80)"},
        {"stale", M::smPoint, {{5, 0}}, u""},
        {"rounded alike",
         M::smPoint,
         {{0, 0}, {0, 1}},
         u"2 points selected (10, 20), distance between them (0.8246)"},
        {"same x",
         M::smPoint,
         {{1, 0}, {1, 1}},
         u"2 points selected (0, *), distance between them (100.0000)"},
        {"same y",
         M::smPoint,
         {{1, 1}, {1, 2}},
         u"2 points selected (*, 100), distance between them (100.0000)"},
        {"none alike", M::smPoint, {{1, 1}, {1, 2}, {0, 0}}, u"3 points selected"},
        {"second stale", M::smPoint, {{0, 0}, {7, 1}}, u"2 points selected (10, 20)"},
        {"element mode",
         M::smElement,
         {{0, 0}, {0, 1}},
         u"2 points selected, distance between them (0.8246)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        layer->SetSelectionMode(c.Mode);
        // One layer serves all cases, so the points of the previous case must go first or they
        // would be counted in the next text.
        layer->Selection()->ClearPointSelection();
        for (const TPointSelectionItem& item : c.Points) {
            layer->Selection()->AddPointSelection(item.ElementIndex, item.PointIndex);
        }
        EXPECT_EQ(layer->GetStatusGlyphInfoPoints(), c.Text);
    }
}

// Outside point mode the call must leave its output arguments alone, even though a point is
// selected. In point mode it compares rounded coordinates but hands back the exact ones.
TEST(GlyphLayerStatus, SelectedPointInfoOnlyInPointMode) {
    TStatusTestFont f;
    TGlyphLayerMaster* layer = f.Layer(u"a");
    layer->Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{10.4, 20, true}, {9.6, 20.2, false}, {100, 0, true}}));
    layer->SetSelectionMode(TElementSelectionMode::smElement);
    layer->Selection()->AddPointSelection(0, 0);
    bool sameX = false, sameY = false, sameCurve = false, onCurve = false;
    // Neither -1 nor the box 1, 2, 3, 4 can come from this outline, so finding them again after
    // the call shows that nothing was written.
    double x = -1, y = -1;
    TDoubleRect box{1, 2, 3, 4};
    layer->GetSelectedPointInfo(sameX, sameY, sameCurve, x, y, onCurve, box);
    EXPECT_FALSE(sameX || sameY || sameCurve || onCurve);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(box, (TDoubleRect{1, 2, 3, 4}));

    layer->SetSelectionMode(TElementSelectionMode::smPoint);
    layer->Selection()->ClearPointSelection();
    layer->Selection()->AddPointSelection(0, 0);
    layer->Selection()->AddPointSelection(0, 1);
    // The points are (10.4, 20) on the curve and (9.6, 20.2) off it. Both round to (10, 20), so
    // sameX and sameY hold, while sameCurve does not. The values x, y and onCurve are those of the
    // first selected point.
    layer->GetSelectedPointInfo(sameX, sameY, sameCurve, x, y, onCurve, box);
    EXPECT_TRUE(sameX);
    EXPECT_TRUE(sameY);
    EXPECT_FALSE(sameCurve);
    EXPECT_EQ(x, 10.4);
    EXPECT_EQ(y, 20);
    EXPECT_TRUE(onCurve);
    EXPECT_DOUBLE_EQ(box.Left, 9.6);
    // Bottom is the larger y here, 20.2 rather than 20, while Left is the smaller x. Keep this in
    // mind when reading the other boxes, whose last value is the largest y.
    EXPECT_DOUBLE_EQ(box.Bottom, 20.2);
}

TEST(GlyphLayerStatus, SelectionInfoCountsByKind) {
    TStatusTestFont f;
    TGlyphLayerMaster* member = f.Layer(u"member");
    AddRect(*member, 0, 0, 10, 10);
    TGlyphLayerMaster* layer = f.Layer(u"a");
    AddRect(*layer, 0, 0, 100, 100);
    AddMember(*layer, member->Glyph(), 200);
    AddRect(*layer, 300, 0, 400, 100);
    layer->SetSelectionMode(TElementSelectionMode::smElement);
    TGlyphLayerSelection& selection = *layer->Selection();
    // Elements 0 and 2 are contours and 1 is the component, which gives the counts 2 and 1. The
    // point selected below is counted too, although the layer is in element mode.
    selection.AddElementSelection(0);
    selection.AddElementSelection(1);
    selection.AddElementSelection(2);
    selection.AddElementSelection(9); // stale: not counted
    selection.AddPointSelection(0, 1);
    TOutlineSelectionInfo info = layer->GetSelectionInfo();
    EXPECT_EQ(info.NumberOfComponents, 1);
    EXPECT_EQ(info.NumberOfConctours, 2);
    EXPECT_EQ(info.NumberOfPoints, 1);
    EXPECT_EQ(info.NumberOfColorGlyphs, 0);

    TColorGlyphs& colors = *layer->Glyph()->ColorGlyphs();
    colors.Add(member->Glyph(), 0);
    colors.Add(member->Glyph(), 1);
    // In this mode only colour glyphs are counted. Two exist but only index 1 is selected, hence
    // 1, and the contours, components and points selected earlier no longer show up in the result.
    layer->SetSelectionMode(TElementSelectionMode::smColorCOLR);
    layer->Selection()->AddColorGlyphSelection(1);
    info = layer->GetSelectionInfo();
    EXPECT_EQ(info.NumberOfColorGlyphs, 1);
    EXPECT_EQ(info.NumberOfComponents, 0);
    EXPECT_EQ(info.NumberOfConctours, 0);
    EXPECT_EQ(info.NumberOfPoints, 0);
}

// ---- metric checks

TEST(GlyphLayerStatus, OutlineMetricsIssues) {
    struct Case {
        const char* Name;
        double Left, Bottom, Right, Top; // no rectangle when Left == Right
        double AW;
        int32_t hcla;
        bool Issue;
    };
    // Most limits lie 0.9 em, here 900 units, beyond a reference line. Above the ascender 800 +
    // 900 = 1700 still passes and 1701 does not; below the descender the line is -200 - 900 =
    // -1100, so -1101 fails. The right bearing 101 - 1002 = -901 is an issue, yet -902 is not when
    // the advance is only 100. The rows for the upper coordinate limit set hcla to 20000, so the
    // ascender check cannot answer in place of the limit of 16383.
    const Case cases[] = {
        {"plain", 0, 0, 100, 100, 200, 800, false},
        {"at the upper limit", 0, 16283, 100, 16383, 200, 20000, false},
        {"beyond the upper limit", 0, 16284, 100, 16384, 200, 20000, true},
        {"beyond the lower limit", 0, -16385, 100, 0, 200, 20000, true},
        {"0.9 em above the ascender", 0, 0, 100, 1700, 200, 800, false},
        {"further above the ascender", 0, 0, 100, 1701, 200, 800, true},
        {"below the descender", 0, -1101, 100, 0, 200, 800, true},
        {"right bearing far left, some width", 0, 0, 1002, 100, 101, 800, true},
        {"right bearing far left, narrow", 0, 0, 1002, 100, 100, 800, false},
        {"left bearing far left", -950, 0, -850, 100, 200, 800, true},
        {"empty, an em wide", 0, 0, 0, 0, 1000, 800, false},
        {"empty, wider than an em", 0, 0, 0, 0, 1001, 800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case gets its own font, so neither the changed ascender nor the outline reaches
        // the next one.
        TStatusTestFont f;
        f.def->Metrics()->f_hcla = c.hcla;
        TGlyphLayerMaster* layer = f.Layer(u"a");
        if (c.Left != c.Right) {
            AddRect(*layer, c.Left, c.Bottom, c.Right, c.Top);
        }
        layer->Metrics()->InitAW(c.AW);
        EXPECT_EQ(layer->HasOutlineMetricsIssues(), c.Issue);
    }
}

TEST(GlyphLayerStatus, ALetterWithoutAdvanceIsAnIssueUnlessAMark) {
    // Two records in the UnicodeData.txt format, whose third field is the general category: Lu
    // makes 0041 a letter, Mn makes 0301 a nonspacing mark.
    const std::string data = "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
                             "0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;NON-SPACING ACUTE;;;;\n";
    TBytesStream stream(std::vector<uint8_t>(data.begin(), data.end()));
    TUnicodeNames names;
    names.LoadFromStream(stream);
    // The global points to the local names during the loop and has to be put back before they are
    // destroyed. Use EXPECT rather than ASSERT in the loop: a failed ASSERT returns at once, skips
    // the restore and leaves later tests with a dangling pointer.
    TUnicodeNames* saved = GlobalUnicodeNames;
    GlobalUnicodeNames = &names;
    struct Case {
        int32_t CodePoint;
        TGlyphOpenTypeType Type;
        bool Issue;
    };
    // All four have an outline and no advance. Only the letter with a base type is an issue; a
    // mark type, a mark's category or having no code point (-1) each clears it.
    const Case cases[] = {{0x41, TGlyphOpenTypeType::gotBase, true},
                          {0x41, TGlyphOpenTypeType::gotMark, false},
                          {0x301, TGlyphOpenTypeType::gotBase, false},
                          {-1, TGlyphOpenTypeType::gotBase, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CodePoint);
        TStatusTestFont f;
        TGlyphLayerMaster* layer = f.Layer(u"a");
        AddRect(*layer, 0, 0, 100, 100);
        if (c.CodePoint >= 0) {
            layer->Glyph()->Codepoints().Add(c.CodePoint);
        }
        layer->Glyph()->SetOTType(c.Type);
        layer->Metrics()->InitAW(0);
        EXPECT_EQ(layer->HasOutlineMetricsIssues(), c.Issue);
    }
    GlobalUnicodeNames = saved;
}

// The layer's advance of 500 is compared with that of each colour glyph. No colour glyphs, or one
// of 500, is no issue; adding one of 600 makes it one, although the first still agrees.
TEST(GlyphLayerStatus, ColorMetricsIssuesCompareEachColourLayersAdvance) {
    TStatusTestFont f;
    TGlyphLayerMaster* same = f.Layer(u"same");
    AddRect(*same, 0, 0, 100, 100);
    same->Metrics()->InitAW(500);
    TGlyphLayerMaster* other = f.Layer(u"other");
    AddRect(*other, 0, 0, 100, 100);
    other->Metrics()->InitAW(600);
    TGlyphLayerMaster* layer = f.Layer(u"a");
    layer->Metrics()->InitAW(500);
    EXPECT_FALSE(layer->HasColorMetricsIssues());
    TColorGlyphs& colors = *layer->Glyph()->ColorGlyphs();
    colors.Add(same->Glyph(), 0);
    EXPECT_FALSE(layer->HasColorMetricsIssues());
    colors.Add(other->Glyph(), 1);
    EXPECT_TRUE(layer->HasColorMetricsIssues());
}

// ---- contour operations

TEST(GlyphLayerContours, UnionOfTwoSquaresIsOneSelectedContourAtTheEnd) {
    TStatusTestFont f;
    TGlyphLayerMaster* member = f.Layer(u"member");
    AddRect(*member, 0, 0, 10, 10);
    TGlyphLayerMaster* layer = f.Layer(u"a");
    TOutlineElements& elements = layer->Outline()->Elements();
    AddMember(*layer, member->Glyph(), 500); // not selected: stays
    AddRect(*layer, 0, 0, 100, 100);
    AddMember(*layer, member->Glyph(), 700); // selected: goes with the paths
    AddRect(*layer, 50, 50, 150, 150);
    // This is the layer's own selection, held by reference, and the operation rewrites it to name
    // the result. The indexes are added in descending order. Elements 1, 2 and 3 go, the component
    // at 0 stays, and the united contour is appended as element 1.
    TElementSelection& selection = *layer->Selection()->ElementSelection();
    selection.AddSelection(3);
    selection.AddSelection(2);
    selection.AddSelection(1);
    ASSERT_TRUE(layer->ContoursOperation(selection, TMSIOperation::opUnion, 1000));
    ASSERT_EQ(elements.Count(), 2);
    EXPECT_NE(elements.Elements(0)->AsComponent(), nullptr);
    const TOutlinePath* united = elements.Elements(1)->AsPath();
    ASSERT_NE(united, nullptr);
    EXPECT_EQ(Items(selection), (std::vector<int32_t>{1}));
    EXPECT_EQ(united->Contour().BezierCurve(), TBezierCurve::bcQuadraticTTF);
    const TDoubleRect box = layer->Outline()->BoundingBox();
    EXPECT_EQ(box, (TDoubleRect{0, 0, 510, 150})); // the kept component reaches 510
}

TEST(GlyphLayerContours, OperationsByKind) {
    using C = TBezierCurve;
    struct Case {
        const char* Name;
        TMSIOperation Operation;
        C First, Second;
        double SecondLeft; // the second square's left and bottom; both squares are 100 wide
        bool Done;
        int32_t Contours;
        C Result;
    };
    // Squares from 0 to 100 and from 50 to 150 unite into one contour, intersect in one square
    // from 50 to 100, and leave two contours under exclusion. A cubic contour combined with a
    // quadratic one gives a quadratic result. Squares that do not meet have an empty intersection,
    // which still counts as done: the call returns true and both contours are gone.
    const Case cases[] = {
        {"cubic union", TMSIOperation::opUnion, C::bcCubicCFF, C::bcCubicCFF, 50, true, 1, C::bcCubicCFF},
        {"mixed union", TMSIOperation::opUnion, C::bcCubicCFF, C::bcQuadraticTTF, 50, true, 1,
         C::bcQuadraticTTF},
        {"intersection", TMSIOperation::opIntersection, C::bcQuadraticTTF, C::bcQuadraticTTF, 50, true, 1,
         C::bcQuadraticTTF},
        {"exclusion", TMSIOperation::opExclusion, C::bcQuadraticTTF, C::bcQuadraticTTF, 50, true, 2,
         C::bcQuadraticTTF},
        {"intersection of apart squares", TMSIOperation::opIntersection, C::bcQuadraticTTF, C::bcQuadraticTTF,
         500, true, 0, C::bcQuadraticTTF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TStatusTestFont f;
        TGlyphLayerMaster* layer = f.Layer(u"a");
        AddRect(*layer, 0, 0, 100, 100, c.First);
        AddRect(*layer, c.SecondLeft, c.SecondLeft, c.SecondLeft + 100, c.SecondLeft + 100, c.Second);
        // A selection apart from the layer's own works as well; it too ends up holding one index
        // for each resulting contour, or none when the result is empty.
        TElementSelection selection;
        selection.AddSelection(0);
        selection.AddSelection(1);
        EXPECT_EQ(layer->ContoursOperation(selection, c.Operation, 1000), c.Done);
        TOutlineElements& elements = layer->Outline()->Elements();
        ASSERT_EQ(elements.Count(), c.Contours);
        EXPECT_EQ(selection.Count(), c.Contours);
        for (int32_t i = 0; i < elements.Count(); ++i) {
            EXPECT_EQ(elements.Elements(i)->AsPath()->Contour().BezierCurve(), c.Result);
        }
    }
}

TEST(GlyphLayerContours, ARefusalOrAStaleIndexChangesNothing) {
    TStatusTestFont f;
    TGlyphLayerMaster* member = f.Layer(u"member");
    AddRect(*member, 0, 0, 10, 10);
    TGlyphLayerMaster* layer = f.Layer(u"a");
    AddRect(*layer, 0, 0, 100, 100);
    AddMember(*layer, member->Glyph(), 500);
    TOutlineElements& elements = layer->Outline()->Elements();

    // Only a component: nothing to combine, so nothing is deleted.
    TElementSelection components;
    components.AddSelection(1);
    EXPECT_FALSE(layer->ContoursOperation(components, TMSIOperation::opUnion, 1000));
    EXPECT_EQ(elements.Count(), 2);
    EXPECT_EQ(Items(components), (std::vector<int32_t>{1}));

    // Index 0 is valid and 4 is not, as there are only two elements. The throw must come before
    // any deletion, so the valid contour and the selection itself are both expected unchanged.
    TElementSelection stale;
    stale.AddSelection(0);
    stale.AddSelection(4);
    EXPECT_THROW(layer->ContoursOperation(stale, TMSIOperation::opUnion, 1000), EArgumentOutOfRangeException);
    EXPECT_EQ(elements.Count(), 2);
    EXPECT_EQ(Items(stale), (std::vector<int32_t>{0, 4}));
}

// ---- overlap removal

void AddHinting(TOutlineBase& aOutline) {
    TMemoryStream in;
    const uint8_t bytes[] = {0x00, 0x00, 0x00, 0x01, 0xB0};
    in.WriteBuffer(bytes, sizeof bytes);
    // Writing leaves the position after the last byte; without going back to the start the load
    // would find nothing to read.
    in.SetPosition(0);
    aOutline.LoadHintingDataFromStream(in);
}

// The two overlapping squares become one path and the distant one remains a path, so with the
// component three elements are left. The component moves from index 1 to 0 but stays the same
// object with the same glyph. Hinting data is dropped because instructions refer to points by
// number, and the points have changed.
TEST(GlyphLayerContours, RemoveOverlapUnitesThePathsAndKeepsTheComponents) {
    TStatusTestFont f;
    TGlyphLayerMaster* member = f.Layer(u"member");
    AddRect(*member, 0, 0, 10, 10);
    TGlyphLayerMaster* layer = f.Layer(u"a");
    TOutlineElements& elements = layer->Outline()->Elements();
    AddRect(*layer, 0, 0, 100, 100);
    TOutlineComponent* component = AddMember(*layer, member->Glyph(), 50);
    AddRect(*layer, 50, 50, 150, 150);
    AddRect(*layer, 300, 0, 400, 100);
    AddHinting(*layer->Outline());
    layer->RemoveOverlap();
    ASSERT_EQ(elements.Count(), 3);
    EXPECT_EQ(elements.Elements(0), component);
    EXPECT_EQ(GetMemberGlyph(&component->CompositeMember()), member->Glyph());
    EXPECT_NE(elements.Elements(1)->AsPath(), nullptr);
    EXPECT_NE(elements.Elements(2)->AsPath(), nullptr);
    EXPECT_EQ(layer->Outline()->BoundingBox(), (TDoubleRect{0, 0, 400, 150}));
    EXPECT_FALSE(layer->Outline()->HasHintingData());
}

TEST(GlyphLayerContours, RemoveOverlapWithoutOverlapsChangesNothing) {
    TStatusTestFont f;
    TGlyphLayerMaster* layer = f.Layer(u"a");
    AddRect(*layer, 0, 0, 100, 100);
    AddRect(*layer, 20, 20, 80, 80); // a hole, not an overlap
    AddHinting(*layer->Outline());
    TOutlineElements& elements = layer->Outline()->Elements();
    // The count alone would not reveal an outline rebuilt with equal contours, so the test also
    // checks that the first element is the same object and that the hinting data survives.
    const TOutlineElement* first = elements.Elements(0);
    layer->RemoveOverlap();
    ASSERT_EQ(elements.Count(), 2);
    EXPECT_EQ(elements.Elements(0), first);
    EXPECT_TRUE(layer->Outline()->HasHintingData());
}

TEST(GlyphLayerContours, RemoveOverlapOfAGlyphActsOnEveryLayer) {
    TStatusTestFont f;
    TGlyphLayerMaster* def = f.Layer(u"a");
    // Added through the owner of the first layer, so both layers belong to one glyph and the
    // single call on the owner below has to reach both.
    TGlyphLayerMaster* bold = def->Owner()->AddMaster(f.bold);
    for (TGlyphLayerMaster* layer : {def, bold}) {
        AddRect(*layer, 0, 0, 100, 100);
        AddRect(*layer, 50, 50, 150, 150);
    }
    def->Owner()->RemoveOverlap();
    EXPECT_EQ(def->Outline()->Elements().Count(), 1);
    EXPECT_EQ(bold->Outline()->Elements().Count(), 1);
}

// ---- compatibility

TEST(GlyphLayerCompatibility, MakeCompatibleFollowsTheDefaultMaster) {
    TStatusTestFont f;
    TGlyphLayerMaster* member = f.Layer(u"member");
    AddRect(*member, 0, 0, 10, 10);
    TGlyphLayerMaster* def = f.Layer(u"a");
    TGlyphLayers& layers = *def->Owner();
    TGlyphLayerMaster* bold = layers.AddMaster(f.bold);
    // The default layer has its members at 300 and then 0, the bold one at 0 and then 300. Both
    // refer to the same glyph, so only the offsets can tell which member corresponds to which.
    AddMember(*def, member->Glyph(), 300);
    AddMember(*def, member->Glyph(), 0);
    TOutlineComponent* atZero = AddMember(*bold, member->Glyph(), 0);
    AddMember(*bold, member->Glyph(), 300);
    // MakeCompatible takes its order from the default master's layer, so the test first makes sure
    // which layer that is.
    ASSERT_EQ(layers.DefaultMaster(), def);

    def->MakeCompatible(nullptr); // the default master itself: nothing
    EXPECT_EQ(def->Outline()->Elements().Elements(0)->AsComponent()->CompositeMember().offsetX, 300);
    bold->MakeCompatible(nullptr);
    // The bold members are reordered to 300, 0. The one at 0 moves from index 0 to 1 as the same
    // object, not as a new copy.
    EXPECT_EQ(bold->Outline()->Elements().Elements(1), atZero);

    // A layer of a glyph without a default master has nothing to follow.
    TGlyphLayerTemp free(nullptr, TVarTuple{0.5});
    AddRect(free, 0, 0, 10, 10);
    free.MakeCompatible(nullptr);
    EXPECT_EQ(free.Outline()->Elements().Count(), 1);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
