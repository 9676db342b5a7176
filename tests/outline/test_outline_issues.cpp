// The outline issues of a layer: computed once per invalidation, emptied by Invalidate, sorted as
// promised, fed with the process-wide validation settings, raising EInvalidCast for an owner that is
// no layer, and keeping what was found before a check that raises.

#include "foundation/application_settings.h"
#include "geometry/coordinate_list.h"
#include "outline/layer_selection.h"
#include "outline/outline_issues.h"
#include "outline/validation_settings.h"
#include "outline_test_font.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

using namespace qm;
using qm::testing::Make;
using qm::testing::TOutlineTestFont;

namespace QM_UNITY_ID {
namespace {

// The settings of a test, put back afterwards.
class TScopedValidationSettings {
public:
    explicit TScopedValidationSettings(const TValidationSettings& aSettings) : fSaved(ValidationSettings()) {
        SetValidationSettings(aSettings);
    }
    ~TScopedValidationSettings() { SetValidationSettings(fSaved); }

private:
    TValidationSettings fSaved;
};

template <class TList> int32_t ListCount(TList& aList) {
    return aList.Count();
}

int32_t TotalCount(TOutlineIssues& aIssues) {
    return ListCount(aIssues.IntersectingElements()) + ListCount(aIssues.IntersectingContoursPoints()) +
           ListCount(aIssues.IntersectingComponents()) + ListCount(aIssues.IntersectingComponentsPoints()) +
           ListCount(aIssues.DuplicateKnots()) + ListCount(aIssues.OffCurveExtremePoints()) +
           ListCount(aIssues.RedundantPoints()) + ListCount(aIssues.SuspiciousPoints()) +
           ListCount(aIssues.OneAndTwoPointsContours()) + ListCount(aIssues.ContoursWrongDirection()) +
           ListCount(aIssues.ContoursOverlapping()) + ListCount(aIssues.DuplicateGlyphs()) +
           ListCount(aIssues.EmptyComposites()) + ListCount(aIssues.ScaledComponents()) +
           ListCount(aIssues.DuplicateContours());
}

} // namespace

TEST(OutlineIssues, AnEmptyOutlineHasNoIssues) {
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    TOutlineIssues issues(TOutlineTestFont::Layer(a));
    EXPECT_FALSE(issues.FieldsCalculated());
    EXPECT_EQ(TotalCount(issues), 0);
    EXPECT_TRUE(issues.FieldsCalculated());
}

TEST(OutlineIssues, ListsAreComputedOnceAndEmptiedByInvalidate) {
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    // Two equal squares and a two-point contour.
    TOutlineTestFont::AddSquare(a, 0, 0, 100);
    TOutlineTestFont::AddSquare(a, 0, 0, 100);
    TOutlineTestFont::Outline(a).Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{300, 0, true}, {300, 50, true}}));
    TOutlineIssues issues(TOutlineTestFont::Layer(a));
    ASSERT_EQ(issues.DuplicateContours().Count(), 1);
    EXPECT_EQ(issues.DuplicateContours().Items(0), 1);
    ASSERT_EQ(issues.OneAndTwoPointsContours().Count(), 1);
    EXPECT_EQ(issues.OneAndTwoPointsContours().Items(0), 2);

    // A change without Invalidate is not seen: the checks ran once.
    TOutlineTestFont::Outline(a).Elements().Delete(1);
    EXPECT_EQ(issues.DuplicateContours().Count(), 1);

    TElementSelection& duplicates = issues.DuplicateContours();
    TElementSelection& small = issues.OneAndTwoPointsContours();
    issues.Invalidate();
    EXPECT_FALSE(issues.FieldsCalculated());
    // Emptied at once, before a read computes them again.
    EXPECT_EQ(duplicates.Count(), 0);
    EXPECT_EQ(small.Count(), 0);
    EXPECT_EQ(issues.DuplicateContours().Count(), 0);
    EXPECT_EQ(issues.OneAndTwoPointsContours().Count(), 1);
}

TEST(OutlineIssues, OwnerThatIsNoLayerRaisesInvalidCast) {
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    TOutlineIssues issues(a);
    EXPECT_THROW(issues.DuplicateKnots(), EInvalidCast);
    // Marked as computed before the cast: the lists stay empty until the next Invalidate.
    EXPECT_TRUE(issues.FieldsCalculated());
    EXPECT_EQ(issues.DuplicateKnots().Count(), 0);
}

TEST(OutlineIssues, LocalExtremeDetectionIsPassedThrough) {
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    // The bottom edge bulges up to y = 10 between its ends: an extreme inside the on-curve box, so
    // only the local detection reports it.
    TOutlineTestFont::Outline(a).Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF,
             {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}, {50, 20, false}}));
    TOutlineBase& outline = TOutlineTestFont::Outline(a);
    for (bool local : {false, true}) {
        TValidationSettings settings;
        settings.LocalExtremeCoordinatesDetection = local;
        TScopedValidationSettings scoped(settings);
        TOutlineIssues issues(TOutlineTestFont::Layer(a));
        TCoordinateList expected;
        outline.NeedsAddOnCurveExtremes(expected, local);
        expected.SortHorizontal();
        TCoordinateList& found = issues.OffCurveExtremePoints();
        ASSERT_EQ(found.Count(), expected.Count()) << local;
        for (int32_t i = 0; i < found.Count(); ++i) {
            EXPECT_EQ(found.Items(i), expected.Items(i));
        }
        EXPECT_EQ(found.Count() > 0, local);
    }
}

TEST(OutlineIssues, ACheckThatRaisesLeavesTheListsFoundSoFar) {
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    TOutlineBase& outline = TOutlineTestFont::Outline(a);
    // A duplicate knot (found by the second check), a coordinate that the redundant-point check, the
    // fourth, cannot take, and a two-point contour that the fifth would find.
    outline.Elements().AddPath(Make(
        TBezierCurve::bcQuadraticTTF,
        {{0, 0, true}, {0, 50, false}, {0, 50, false}, {0, 100, true}, {100, 100, true}, {100, 0, true}}));
    outline.Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {0, 1e300, true}, {100, 100, true}}));
    outline.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, {{300, 0, true}, {300, 50, true}}));
    TOutlineIssues issues(TOutlineTestFont::Layer(a));
    EXPECT_ANY_THROW(issues.DuplicateKnots());
    EXPECT_TRUE(issues.FieldsCalculated());
    // No second run: the lists are as the failed run left them.
    EXPECT_NO_THROW(issues.DuplicateKnots());
    EXPECT_EQ(issues.DuplicateKnots().Count(), 1);
    EXPECT_EQ(issues.OneAndTwoPointsContours().Count(), 0);
    // Invalidate recovers once the outline is sound.
    outline.Elements().Delete(1);
    issues.Invalidate();
    EXPECT_EQ(issues.DuplicateKnots().Count(), 1);
    ASSERT_EQ(issues.OneAndTwoPointsContours().Count(), 1);
    EXPECT_EQ(issues.OneAndTwoPointsContours().Items(0), 1);
}

TEST(OutlineIssues, SortsTheSortedLists) {
    TOutlineTestFont font;
    TGlyphContainer* a = font.AddGlyph(u"a");
    TOutlineBase& outline = TOutlineTestFont::Outline(a);
    // Two crossing squares: their crossings come sorted by x then y.
    TOutlineTestFont::AddSquare(a, 0, 0, 100);
    TOutlineTestFont::AddSquare(a, 50, 50, 100);
    TOutlineIssues issues(TOutlineTestFont::Layer(a));
    TCoordinateList& points = issues.IntersectingContoursPoints();
    ASSERT_GE(points.Count(), 2);
    for (int32_t i = 1; i < points.Count(); ++i) {
        const TCoordinatePoint p = points.Items(i - 1);
        const TCoordinatePoint q = points.Items(i);
        EXPECT_TRUE(p.X < q.X || (p.X == q.X && p.Y <= q.Y)) << i;
    }
    EXPECT_EQ(issues.IntersectingElements().Count(), 2);
    (void)outline;
}

TEST(ValidationSettings, AreSetAsOneRecordAndCopiedFromTheUserSettings) {
    const TValidationSettings saved = ValidationSettings();
    TAppSettings app;
    app.ValidationMaxNumberOfPoints = 1234;
    app.DiagonalRedundantOffCurvePointsDetection = true;
    app.MaximumRedundantOffCurvePointsDistance = 0.25;
    const TValidationSettings copied = ValidationSettingsFromAppSettings(app);
    const TValidationSettings expected{1234, 100, 25, true, false, true, 0.8, 0.25};
    EXPECT_EQ(copied, expected);
    SetValidationSettings(copied);
    EXPECT_EQ(ValidationSettings(), expected);
    SetValidationSettings(saved);
}

} // namespace QM_UNITY_ID
