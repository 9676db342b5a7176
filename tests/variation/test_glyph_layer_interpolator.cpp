// The glyph layer interpolators: headers built from a glyph's master layers, layers interpolated from
// them, and what an incompatible master, an ignored layer or a failing fill leaves behind.

#include "variation/glyph_layer_interpolator.h"

#include "../support/test_contours.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "variation/font_masters.h"
#include "variation/glyph_variation_headers.h"
#include "variation/layer_instances.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace qm;
using qm::testing::Make;
using qm::testing::Pt;

namespace QM_UNITY_ID {
namespace {

// Each value becomes one axis coordinate, in axis order. The fonts in these tests have one axis,
// so a tuple here holds a single normalised location such as 0.5.
TVarTuple TupleOf(std::initializer_list<double> aValues) {
    TVarTuple tuple;
    for (double v : aValues) {
        tuple.Add(v);
    }
    return tuple;
}

// A square of side aSide at (aX, 0), four on-curve points.
std::vector<Pt> Square(double aX, double aSide) {
    // The points run from the lower left corner round to the lower right, so point 2 is the corner
    // (aX + aSide, aSide). It shows a change of side in both coordinates, which is why the tests
    // look at it: Square(10, 60) puts it at (70, 60).
    return {{aX, 0, true}, {aX, aSide, true}, {aX + aSide, aSide, true}, {aX + aSide, 0, true}};
}

// One glyph's layers over one weight axis (100 / 400 / 900) whose masters are made by the tests; the
// default master sits at 0.
class GlyphFont {
public:
    // The axis gets its range and RebuildIds runs before the masters are made, since they are
    // built on the address of fAxes. Locations in the tests are normalised: -1 stands for 100, 0
    // for 400 and 1 for 900.
    GlyphFont() {
        TVariationAxis* axis = fAxes.AddVariationAxis();
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
        fAxes.RebuildIds();
        fMasters = std::make_unique<TFontMasters>(&fAxes);
        fDefault = fMasters->AddDefault();
        fLayers = std::make_unique<TGlyphLayers>(nullptr);
    }

    // fMasters holds the new master and the caller gets a plain pointer. A test that needs the
    // master again keeps that pointer rather than calling this a second time.
    TFontMaster* Master(double aLocation) { return fMasters->AddMaster(TupleOf({aLocation})); }

    // A layer for aMaster with one contour and an advance width.
    TGlyphLayerMaster* Layer(TFontMaster* aMaster, const std::vector<Pt>& aPoints, double aAdvanceWidth) {
        // fLayers holds the layer. The returned pointer lets a test set flags or add components
        // before Prepared() is called.
        TGlyphLayerMaster* layer = fLayers->AddMaster(aMaster);
        // An empty point list leaves the outline without any contour, so that a test can build a
        // layer from components alone.
        if (!aPoints.empty()) {
            layer->Outline()->Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, aPoints));
        }
        layer->Metrics()->InitAW(aAdvanceWidth);
        return layer;
    }

    // Call this after the layers are in place and their flags are set, because Prepare builds the
    // headers from what it finds then. The interpolator gets plain pointers to fAxes and fLayers,
    // so the GlyphFont has to outlive it; the tests declare the font first.
    std::unique_ptr<TGlyphLayerInterpolator> Prepared() {
        auto interpolator = std::make_unique<TGlyphLayerInterpolator>(&fAxes, fLayers.get());
        interpolator->Prepare();
        return interpolator;
    }

    // The layer starts out empty and knows just its location. Its outline and metrics appear when
    // Generate or InterpolateFromDeltas fills it.
    std::unique_ptr<TGlyphLayerInterpolated> At(double aLocation) {
        return std::make_unique<TGlyphLayerInterpolated>(fLayers.get(), TupleOf({aLocation}));
    }

    // Declared first and so destroyed last: the masters are given its address.
    TVariationAxes fAxes;
    std::unique_ptr<TFontMasters> fMasters;
    // Points into fMasters and is not owned here.
    TFontMaster* fDefault = nullptr;
    std::unique_ptr<TGlyphLayers> fLayers;
};

// Runs the points of all contours together, in contour order, as copies that stay valid when the
// layer is generated again. Components are not followed, so a layer made of components gives an
// empty list.
std::vector<TCoordinatePoint> PointsOf(TBaseGlyphLayer& aLayer) {
    std::vector<TCoordinatePoint> points;
    for (TContour* contour : aLayer.Outline()->Elements().OutlineContours()) {
        for (TTrueTypePoint* point : *contour) {
            points.push_back(point->Coordinate);
        }
    }
    return points;
}

// Three identical drawings leave nothing to store, so no header remains. The glyph still counts as
// fully compatible, and an instance at 0.3 is the default drawing with point 2 at (110, 100) and
// the advance at 500.
TEST(GlyphLayerInterpolator, MastersEqualToTheDefaultGiveNoHeaders) {
    GlyphFont font;
    font.Layer(font.fDefault, Square(10, 100), 500);
    font.Layer(font.Master(-1), Square(10, 100), 500);
    font.Layer(font.Master(1), Square(10, 100), 500);
    auto interpolator = font.Prepared();
    EXPECT_EQ(interpolator->TupleVariationHeaders()->Count(), 0);
    EXPECT_TRUE(interpolator->TupleVariationHeaders()->FullyCompatible());
    auto layer = font.At(0.3);
    interpolator->Generate(layer.get());
    const std::vector<TCoordinatePoint> points = PointsOf(*layer);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_DOUBLE_EQ(points[2].X, 110);
    EXPECT_DOUBLE_EQ(points[2].Y, 100);
    EXPECT_EQ(layer->Metrics()->IntValueAW(), 500);
}

// Masters at -1 (thin), 0 and 1 (bold): piecewise linear between neighbouring masters, and past the
// bold end the bold ramp goes on.
TEST(GlyphLayerInterpolator, InterpolatesPiecewiseLinearBetweenNeighbours) {
    GlyphFont font;
    font.Layer(font.fDefault, Square(10, 100), 500);
    font.Layer(font.Master(-1), Square(10, 60), 400);
    font.Layer(font.Master(1), Square(10, 200), 700);
    auto interpolator = font.Prepared();
    // Three layers but two headers: the default master is the base to which the deltas are added
    // and needs none of its own.
    ASSERT_EQ(interpolator->TupleVariationHeaders()->Count(), 2);
    EXPECT_EQ(interpolator->TupleVariationHeaders()->fDefault, font.fDefault);
    struct Case {
        double location;
        double side;
        int32_t advance;
    };
    // Each value is the default plus the scaled difference of the master on that side. At -0.5 the
    // side is 100 + 0.5 * (60 - 100) = 80 and the advance 500 - 50 = 450. At 1.5, past the bold
    // master, the factor is 1.5 as well: side 100 + 1.5 * 100 = 250, advance 500 + 300 = 800.
    const Case cases[] = {
        {-1, 60, 400}, {-0.5, 80, 450}, {0, 100, 500}, {0.25, 125, 550}, {1, 200, 700}, {1.5, 250, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        auto layer = font.At(c.location);
        interpolator->Generate(layer.get());
        const std::vector<TCoordinatePoint> points = PointsOf(*layer);
        ASSERT_EQ(points.size(), 4u);
        // The left edge stands at 10 in all three masters, so it must not move at any location.
        EXPECT_NEAR(points[0].X, 10, 1e-9);
        EXPECT_NEAR(points[2].X, 10 + c.side, 1e-9);
        EXPECT_NEAR(points[2].Y, c.side, 1e-9);
        EXPECT_EQ(layer->Metrics()->IntValueAW(), c.advance);
    }
}

// A master whose structure differs from the default's leaves an incompatible header: every instance is
// then empty with the default master's metrics, and the glyph has no complete variation data.
TEST(GlyphLayerInterpolator, IncompatibleMasterLeavesEmptyInstancesWithDefaultMetrics) {
    GlyphFont font;
    font.Layer(font.fDefault, Square(10, 100), 500);
    // Three points against the default's four: they cannot be paired off, so no deltas can be
    // formed.
    font.Layer(font.Master(1), {{0, 0, true}, {0, 50, true}, {50, 0, true}}, 700);
    auto interpolator = font.Prepared();
    TTupleVariationHeaders& headers = *interpolator->TupleVariationHeaders();
    ASSERT_EQ(headers.Count(), 1);
    // The header stays in the list without deltas. It keeps the region in which the glyph cannot
    // be interpolated, which dropping it would lose.
    EXPECT_TRUE(headers.Items(0)->fIncompatible);
    EXPECT_EQ(headers.Items(0)->fDeltas.Count(), 0);
    EXPECT_FALSE(headers.FullyCompatible());
    // Both locations lie inside the region of the bold master. A compatible master would give an
    // advance of 600 at 0.5; here it stays at the default's 500.
    for (double location : {0.5, 1.0}) {
        auto layer = font.At(location);
        interpolator->Generate(layer.get());
        EXPECT_TRUE(layer->Outline()->IsEmpty()) << location;
        EXPECT_EQ(layer->Metrics()->IntValueAW(), 500) << location;
    }
    // Where the incompatible header does not reach, the default drawing is the answer.
    auto layer = font.At(-0.5);
    // This calls the headers directly to see their result: true means that the layer was filled,
    // here with the four points of the default square.
    EXPECT_TRUE(headers.InterpolateFromDeltas(layer.get(), false));
    EXPECT_EQ(PointsOf(*layer).size(), 4u);
}

// Through the glyph's own layer list: a master recorded as incompatible (a component more) leaves an
// incompatible header, and the list's instances are empty with the default metrics.
TEST(GlyphLayerInterpolator, LayerListInstancesOfAnIncompatibleMasterAreEmpty) {
    TFontContainer font;
    TVariationAxis* axis = font.VariationAxes()->AddVariationAxis();
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    font.VariationAxes()->RebuildIds();
    TFontMaster* regular = font.FontMasters()->AddDefault();
    TFontMaster* bold = font.FontMasters()->AddMaster(TupleOf({1}));
    TGlyphContainer* a = font.AddGlyph();
    TGlyphContainer* b = font.AddGlyph();
    TGlyphContainer* composite = font.AddGlyph();
    TGlyphLayers& layers = *composite->Layers();
    // Starts from an empty list, so that the two masters added below are the only layers that
    // count.
    layers.Clear();
    const std::pair<TFontMaster*, TGlyphContainer*> members[] = {{regular, a}, {bold, b}};
    for (const auto& [master, glyph] : members) {
        TGlyphLayerMaster* layer = layers.AddMaster(master);
        TCompositeMember& member = layer->Outline()->Elements().AddComponent()->CompositeMember();
        member.SetGlyph(glyph);
        member.offsetX = master == bold ? 50 : 0;
        // The bold layer gets a second component, so the two lists have one and two entries and
        // cannot be paired off.
        if (master == bold) {
            layer->Outline()->Elements().AddComponent()->CompositeMember().SetGlyph(a);
        }
        layer->Metrics()->InitAW(master == bold ? 700 : 500);
    }
    // The list hands out its own interpolator with the headers already built, so there is no call
    // to Prepare here.
    TGlyphLayerInterpolator* interpolator = layers.GetInterpolator();
    ASSERT_NE(interpolator, nullptr);
    ASSERT_EQ(interpolator->TupleVariationHeaders()->Count(), 1);
    EXPECT_TRUE(interpolator->TupleVariationHeaders()->Items(0)->fIncompatible);
    TVarTuple half = TupleOf({0.5});
    TLayerInterpolated at(half);
    // The caller owns the instance, and its layer is read while the instance is still held. With
    // compatible masters the advance at 0.5 would be 600, halfway between 500 and 700.
    const std::unique_ptr<TLayerInstance> instance = layers.InstanceNeededEx(&at);
    EXPECT_TRUE(instance->Layer()->Outline()->IsEmpty());
    EXPECT_EQ(instance->Layer()->Metrics()->IntValueAW(), 500);
}

// There are two ways to leave a drawing out: a flag on the layer and a switch on the master. Both
// drawings differ from the default in side and advance, so either one would add a header if it
// were still used.
TEST(GlyphLayerInterpolator, IgnoredLayersAndDisabledMastersTakeNoPart) {
    GlyphFont font;
    font.Layer(font.fDefault, Square(10, 100), 500);
    TGlyphLayerMaster* ignored = font.Layer(font.Master(1), Square(10, 200), 700);
    // This has to be set before Prepared(), which collects the masters.
    ignored->fIgnore = true;
    TFontMaster* disabled = font.Master(-1);
    font.Layer(disabled, Square(10, 50), 300);
    disabled->SetEnabled(false);
    auto interpolator = font.Prepared();
    // The default master alone remains.
    EXPECT_EQ(interpolator->Masters()->Count(), 1);
    EXPECT_EQ(interpolator->TupleVariationHeaders()->Count(), 0);
}

// A component master that differs only in its scale gets no header (scales do not count for
// usefulness); one that also moves carries its scale change along.
TEST(GlyphLayerInterpolator, ComponentScalesTravelOnlyWithAUsefulHeader) {
    struct Case {
        double boldOffsetX;
        int32_t headers;
        double scaleAtHalf;
        double offsetAtHalf;
    };
    // With an offset of 0 the bold scale of 1.5 is the sole difference, no header is kept and the
    // scale stays 1 at 0.5. With an offset of 40 the header stays, and halfway the scale is 1 +
    // 0.5 * 0.5 = 1.25 and the offset 0.5 * 40 = 20.
    const Case cases[] = {{0, 0, 1.0, 0}, {40, 1, 1.25, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boldOffsetX);
        GlyphFont font;
        TGlyphLayerMaster* regular = font.Layer(font.fDefault, {}, 500);
        // The default component is left with its initial values, scale 1 and offset 0, which are
        // the base for both cases.
        regular->Outline()->Elements().AddComponent();
        TGlyphLayerMaster* bold = font.Layer(font.Master(1), {}, 500);
        TCompositeMember& member = bold->Outline()->Elements().AddComponent()->CompositeMember();
        member.xScale = 1.5;
        member.offsetX = c.boldOffsetX;
        auto interpolator = font.Prepared();
        EXPECT_EQ(interpolator->TupleVariationHeaders()->Count(), c.headers);
        auto layer = font.At(0.5);
        interpolator->Generate(layer.get());
        TOutlineComponents& components = layer->Outline()->Elements().OutlineComponents();
        ASSERT_EQ(components.Count(), 1);
        EXPECT_NEAR(components.Items(0)->xScale, c.scaleAtHalf, 1e-9);
        EXPECT_NEAR(components.Items(0)->offsetX, c.offsetAtHalf, 1e-9);
    }
}

// Records the layer's states while filling it, then fails or succeeds.
class StateRecordingInterpolator : public TGlyphLayerInterpolatorGen {
public:
    // The base gets neither axes nor layers. This class reads nothing but the layer handed to
    // InterpolateLayer.
    StateRecordingInterpolator(bool aRaise) : TGlyphLayerInterpolatorGen(nullptr, nullptr), fRaise(aRaise) {}

    // Prepare is not called on this class, so there are no deltas to gather.
    void AddMasterDeltas(TBaseLayer*, const TVarTuple&, const TVarTuple&) override {}
    void InterpolateLayer(TGlyphLayerNew* aLayer) override {
        // Recorded before the exception, so that the failing run reports the state too. After
        // Generate returns it can no longer be seen on the layer.
        fInterpolatingWhileFilling = aLayer->fStates.Contains(TLayerState::lsInterpolating);
        if (fRaise) {
            throw std::runtime_error("fill failed");
        }
    }

    bool fRaise;
    bool fInterpolatingWhileFilling = false;
};

// Generate has to take the interpolating state back on both ways out, the normal return and the
// exception. A layer that kept it after a failed fill would go on looking as if it were being
// filled.
TEST(GlyphLayerInterpolator, GenerateMarksTheLayerInterpolatingOnlyWhileFilling) {
    for (bool raise : {false, true}) {
        SCOPED_TRACE(raise);
        GlyphFont font;
        auto layer = font.At(0.5);
        // A state set beforehand shows that Generate removes its own mark and leaves the others
        // alone.
        layer->DoStateChange(TLayerStates{TLayerState::lsOutlineChanged}, {});
        StateRecordingInterpolator interpolator(raise);
        if (raise) {
            EXPECT_THROW(interpolator.Generate(layer.get()), std::runtime_error);
        } else {
            interpolator.Generate(layer.get());
        }
        EXPECT_TRUE(interpolator.fInterpolatingWhileFilling);
        EXPECT_FALSE(layer->fStates.Contains(TLayerState::lsInterpolating));
        EXPECT_TRUE(layer->fStates.Contains(TLayerState::lsOutlineChanged));
    }
}

// A layer generated again (a preview following a slider) keeps its elements when they pair off with the
// default's and is rebuilt when they do not; either way it ends as a fresh layer generated there.
TEST(GlyphLayerInterpolator, RegeneratedLayersEqualFreshOnes) {
    GlyphFont font;
    font.Layer(font.fDefault, Square(10, 100), 500);
    font.Layer(font.Master(1), Square(10, 200), 700);
    auto interpolator = font.Prepared();
    // The reference is generated once at 0.8: side 180 and advance 500 + 0.8 * 200 = 660.
    auto fresh = font.At(0.8);
    interpolator->Generate(fresh.get());
    for (bool extraContour : {false, true}) {
        SCOPED_TRACE(extraContour);
        auto layer = font.At(0.3);
        interpolator->Generate(layer.get());
        // This reference is held across the second Generate, so the list object itself has to stay
        // in place even when its elements are replaced.
        TOutlineElements& elements = layer->Outline()->Elements();
        // Two elements against the default's one cannot be paired off, which forces the rebuild.
        if (extraContour) {
            elements.AddPath(Make(TBezierCurve::bcQuadraticTTF, Square(500, 5)));
        }
        // A selection mark from the earlier use must not show through: a regenerated layer has to
        // end unselected, as a fresh one is.
        elements.Items(0)->MarkSelected();
        TOutlineElement* first = elements.Items(0);
        // Moves the existing layer from 0.3 to 0.8 in place, as a slider would, without making a
        // new layer.
        layer->BaseLayer()->Tuple()->Assign(TupleOf({0.8}));
        interpolator->Generate(layer.get());
        EXPECT_EQ(elements.Items(0) == first, !extraContour);
        EXPECT_EQ(elements.Count(), 1);
        EXPECT_FALSE(elements.Items(0)->Selected());
        const std::vector<TCoordinatePoint> got = PointsOf(*layer);
        const std::vector<TCoordinatePoint> want = PointsOf(*fresh);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].X, want[i].X);
            EXPECT_DOUBLE_EQ(got[i].Y, want[i].Y);
        }
        EXPECT_EQ(layer->Metrics()->IntValueAW(), fresh->Metrics()->IntValueAW());
    }
}

// Bare overrides AddMasterDeltas but not InterpolateLayer, so Generate reaches the base fill,
// which raises EAbstractError. The interpolating state must be gone after this exception too.
TEST(GlyphLayerInterpolator, BaseFillIsAbstract) {
    class Bare : public TGlyphLayerInterpolatorGen {
    public:
        Bare() : TGlyphLayerInterpolatorGen(nullptr, nullptr) {}
        void AddMasterDeltas(TBaseLayer*, const TVarTuple&, const TVarTuple&) override {}
    };
    GlyphFont font;
    auto layer = font.At(0.5);
    Bare bare;
    EXPECT_THROW(bare.Generate(layer.get()), EAbstractError);
    EXPECT_FALSE(layer->fStates.Contains(TLayerState::lsInterpolating));
}

TEST(GlyphLayerInterpolator, GenerateLayerAddsAMissingMasterLayerFromTheHeaders) {
    GlyphFont font;
    font.Layer(font.fDefault, Square(0, 100), 500);
    TFontMaster* bold = font.Master(1);
    font.Layer(bold, Square(0, 200), 700);
    auto interpolator = font.Prepared();
    // Added after Prepared(), so the headers know nothing of this master and it has no layer yet.
    TFontMaster* semibold = font.Master(0.5);
    TTupleVariationHeaders& headers = *interpolator->TupleVariationHeaders();
    headers.GenerateLayer(semibold);
    TGlyphLayerMaster* layer = font.fLayers->FindByMaster(semibold);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->fStates.Contains(TLayerState::lsInterpolating));
    // Halfway between the sides 100 and 200, and below halfway between the advances 500 and 700.
    EXPECT_NEAR(PointsOf(*layer)[2].X, 150, 1e-9);
    EXPECT_EQ(layer->Metrics()->IntValueAW(), 600);
    // An existing layer is left alone.
    headers.GenerateLayer(bold);
    // The default, the bold and the generated semibold layer: the call for the bold master added
    // nothing and did not redraw it.
    EXPECT_EQ(font.fLayers->Count(), 3);
    EXPECT_NEAR(PointsOf(*font.fLayers->FindByMaster(bold))[2].X, 200, 1e-9);
}

// Deltas laid out for another outline are refused rather than read past their end.
TEST(GlyphLayerInterpolator, DeltasOfAnotherLayoutAreNotApplied) {
    GlyphFont font;
    font.Layer(font.fDefault, Square(0, 100), 500);
    TTupleVariationHeaders headers(font.fLayers.get());
    auto header = std::make_unique<TTupleVariationHeader>(font.fLayers.get(), TupleOf({0}), TupleOf({1}),
                                                          TupleOf({1}), &font.fAxes);
    // A square needs eight entries, four points and four phantom entries. Three are too few,
    // whatever their values are.
    for (int i = 0; i < 3; ++i) {
        header->fDeltas.AddDelta(10, 10);
    }
    headers.Add(std::move(header));
    // Location 1 is the peak of the header, so it would apply in full if its layout matched.
    auto layer = font.At(1);
    EXPECT_FALSE(headers.InterpolateFromDeltas(layer.get(), false));
    EXPECT_TRUE(layer->Outline()->IsEmpty());
    EXPECT_EQ(layer->Metrics()->IntValueAW(), 500);
}

TEST(GlyphLayerInterpolator, WithoutADefaultLayerInstancesAreEmpty) {
    GlyphFont font;
    auto interpolator = font.Prepared();
    auto layer = font.At(0.5);
    // The layer starts with a contour, so an empty outline afterwards proves that Generate cleared
    // it. The font has a default master here, but no layer for it.
    layer->Outline()->Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, Square(0, 10)));
    interpolator->Generate(layer.get());
    EXPECT_TRUE(layer->Outline()->IsEmpty());
}

TEST(GlyphLayerInterpolatorAdvanceWidth, InterpolatesTheAdvanceWidthAlone) {
    GlyphFont font;
    font.Layer(font.fDefault, Square(0, 100), 500);
    font.Layer(font.Master(-1), Square(0, 50), 400);
    // The triangle cannot be paired with the default square. That does not matter here: the
    // advance is a single number, so this master still gets a header with its delta of 300.
    font.Layer(font.Master(1), {{0, 0, true}, {0, 50, true}, {50, 0, true}}, 800);
    TGlyphLayerInterpolatorAdvanceWidth interpolator(&font.fAxes, font.fLayers.get());
    interpolator.Prepare();
    TTupleVariationHeadersAdvanceWidth& headers = *interpolator.TupleVariationHeaders();
    ASSERT_EQ(headers.Count(), 2);
    EXPECT_EQ(headers.fDefault, font.fDefault);
    // The default advance is 500 and the deltas are -100 and 300, so 0.5 gives 500 + 150 = 650 and
    // -0.5 gives 500 - 50 = 450.
    const std::pair<double, int32_t> cases[] = {{-1, 400}, {-0.5, 450}, {0.5, 650}, {1, 800}};
    for (const auto& [location, advance] : cases) {
        auto layer = font.At(location);
        headers.InterpolateFromDeltas(layer.get(), false);
        // Just the metrics are filled; no contours are drawn.
        EXPECT_TRUE(layer->Outline()->IsEmpty()) << location;
        EXPECT_EQ(layer->Metrics()->IntValueAW(), advance) << location;
    }
}

TEST(GlyphLayerInterpolatorAdvanceWidth, DeviationComparesTheScaledDelta) {
    TTupleVariationHeadersAdvanceWidth headers(nullptr, nullptr);
    for (int32_t delta : {30, 20}) {
        auto header = std::make_unique<TTupleVariationHeaderAdvanceWidth>(TupleOf({0}), TupleOf({1}),
                                                                          TupleOf({1}), nullptr);
        header->fDeltaAdvanceWidth = delta;
        headers.Add(std::move(header));
    }
    // The scale applies to the header named second: |30 - 1.5 * 20| = 0. The next call swaps the
    // two: |20 - 1.0 * 30| = 10.
    EXPECT_DOUBLE_EQ(headers.Deviation(0, 1, 1.5), 0);
    EXPECT_DOUBLE_EQ(headers.Deviation(1, 0, 1.0), 10);
}

TEST(VarDelta, DeltasAreAvailableOnceProcessed) {
    TVarDelta delta;
    EXPECT_FALSE(delta.available);
    EXPECT_FALSE(delta.Active());
    // Processed deltas add up: (1, 2) and (1, 0) make (2, 2).
    delta.ProcessDelta(1, 2);
    delta.ProcessDelta(1, 0);
    EXPECT_TRUE(delta.available);
    EXPECT_DOUBLE_EQ(delta.delta.X, 2);
    EXPECT_DOUBLE_EQ(delta.delta.Y, 2);
    // An inferred delta replaces the sum instead of adding to it, since (2, 2) would still be
    // active. The entry remains available: a known delta of zero is not the same as a missing one.
    delta.ProcessInferredDelta(0, 0);
    EXPECT_TRUE(delta.available);
    EXPECT_FALSE(delta.Active());
}

TEST(DeltaList, CountsAndComparesRanges) {
    TDeltaList list;
    // Init makes entries that are counted but not yet available. Init(0) then empties the list
    // again.
    list.Init(2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.Items(0)->available);
    list.Init(0);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {5, 5}, {5, 5 + 5e-8}, {0, 1}}) {
        list.AddDelta(x, y);
    }
    struct Case {
        int32_t index;
        int32_t count;
        int32_t active;
        bool same;
    };
    // Active counts the deltas that are not zero, three of the four. Entries 1 and 2 differ by
    // 5e-8 and still count as the same, while entry 3 differs plainly. A count of 0 or below is an
    // empty range: nothing active, all the same.
    const Case cases[] = {{0, 4, 3, false}, {1, 2, 2, true}, {1, 3, 3, false},
                          {0, 1, 0, true},  {2, 0, 0, true}, {3, -1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index * 10 + c.count);
        EXPECT_EQ(list.Active(c.index, c.count), c.active);
        EXPECT_EQ(list.Same(c.index, c.count), c.same);
    }
    // Entries 2 to 4 would run one past the end of a list of four.
    EXPECT_THROW(list.Active(2, 3), EArgumentOutOfRangeException);
    EXPECT_THROW(list.Same(-1, 2), EArgumentOutOfRangeException);

    TDeltaList other;
    for (const TVarDelta& item : list) {
        // A shift of 5e-8 on each entry stays within the tolerance; one more entry, even a zero
        // one, makes the lists differ.
        other.AddDelta(item.delta.X, item.delta.Y + 5e-8);
    }
    EXPECT_TRUE(list.Same(other));
    other.AddDelta(0, 0);
    EXPECT_FALSE(list.Same(other));
}

TEST(TupleVariationHeader, UselessAndDeviationLookAtEveryDelta) {
    TTupleVariationHeaders headers(nullptr);
    auto source = std::make_unique<TTupleVariationHeader>(nullptr);
    // Deltas below half a unit round to nothing, so the header is useless. The transform of fives
    // does not change that.
    source->fDeltas.AddDelta(0.49, -0.49);
    source->fTransform.push_back({5, 5, 5, 5});
    EXPECT_TRUE(source->Useless());
    // One delta that counts is enough: the 2 makes the header useful.
    source->fDeltas.AddDelta(2, -0.5);
    EXPECT_FALSE(source->Useless());
    auto target = std::make_unique<TTupleVariationHeader>(nullptr);
    target->fDeltas.AddDelta(1, -1);
    headers.Add(std::move(source));
    headers.Add(std::move(target));
    // |0.49 - 0.5|, |-0.49 + 0.5|, then the target's missing second delta counts as (0, 0): |2|, |-0.5|.
    EXPECT_DOUBLE_EQ(headers.Deviation(0, 1, 0.5), 2);
}

} // namespace
} // namespace QM_UNITY_ID
