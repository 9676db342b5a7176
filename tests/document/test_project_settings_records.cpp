// The anchor, metric-line, grid and guideline settings records: notifications and Assign, every stream
// version each record reads, the guideline record's reads that take what the stream holds, the guideline
// lists' rounding, search, sorting and geometry, and round trips to equal bytes.
#include "document/project_settings_records.h"

#include "settings_test_bytes.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::test;

namespace QM_UNITY_ID {
namespace {

// ---------------------------------------------------------------------------------------------------
// Anchors, metrics, grid

TEST(AnchorSettings, DefaultsSettersAndAssign) {
    TAnchorSettings a;
    EXPECT_EQ(a.Color(), 128);
    EXPECT_FALSE(a.Locked());
    EXPECT_TRUE(a.Visible());
    int changes = 0;
    a.SetOnChange([&](TObjectEx* sender) {
        EXPECT_EQ(sender, &a);
        ++changes;
    });
    // Both values are the current ones, and a setter that changes nothing stays silent.
    a.SetColor(128);
    a.SetVisible(true);
    EXPECT_EQ(changes, 0);
    a.SetLocked(true);
    EXPECT_EQ(changes, 1);
    TAnchorSettings b;
    // Assign notifies once by itself. It does not compare first, as the repeated call below shows,
    // so a handler must not take the event as proof of a difference.
    a.Assign(b);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(a.Locked());
    a.Assign(b); // nothing differs: still one notification
    EXPECT_EQ(changes, 3);
}

TEST(AnchorSettings, StreamVersions) {
    TAnchorSettings a;
    a.SetColor(0x123456);
    a.SetLocked(true);
    a.SetVisible(false);
    // The record is ten bytes long: version and colour with four bytes each, then the locked flag
    // before the visible flag.
    TBytes expected;
    PutI32(expected, 1);
    PutI32(expected, 0x123456);
    expected.push_back(1);
    expected.push_back(0);
    EXPECT_EQ(SavedBytes(a), expected);

    TAnchorSettings b;
    int changes = 0;
    b.SetOnChange([&](TObjectEx*) { ++changes; });
    // LoadBytes returns how many bytes the record consumed. The count shows where a reader stops,
    // which the field values alone would not reveal.
    EXPECT_EQ(LoadBytes(b, expected), 10);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(SavedBytes(b), expected);

    // Another version: the version is read, nothing else.
    TBytes v2 = expected;
    v2[0] = 2;
    TAnchorSettings c;
    EXPECT_EQ(LoadBytes(c, v2), 4);
    EXPECT_EQ(c.Color(), 128);

    // Checked reads: a record cut short raises.
    TBytes cut(expected.begin(), expected.end() - 1);
    EXPECT_THROW(LoadBytes(c, cut), EReadError);
}

TEST(MetricsSettings, DefaultLinesAreAllButTheTypoLines) {
    TMetricsSettings m;
    // 4047 is 4095 - 48, so of the twelve low bits only 4 and 5 are clear, which are the two typo
    // lines.
    EXPECT_EQ(m.Lines().ToMask(), 4047u);
    EXPECT_FALSE(m.Lines().Contains(TMetricReferenceLine::mrlTypoAscender));
    EXPECT_FALSE(m.Lines().Contains(TMetricReferenceLine::mrlTypoDescender));
    EXPECT_TRUE(m.Lines().Contains(TMetricReferenceLine::mrlBottomSideBearing));
    EXPECT_EQ(m.LineColor(), 155871);
    EXPECT_EQ(m.LineStyle(), 1);
    EXPECT_TRUE(m.Visible());
    EXPECT_FALSE(m.Locked());
}

TEST(MetricsSettings, StreamVersions) {
    // Every field differs from its default, so what a version reads shows.
    const auto record = [](int32_t version, bool withLocked) {
        TBytes b;
        PutI32(b, version);
        b.push_back(0);        // Visible
        // The mask 0xF030 also sets bits 12 to 15. They must survive loading and saving unchanged,
        // since the test expects the full mask back.
        PutLE(b, 0xF030, 2);   // Lines, with bits above the last line
        PutI32(b, 0x00ABCDEF); // LineColor
        PutI32(b, 7);          // LineStyle
        if (withLocked) {
            b.push_back(1); // Locked
        }
        return b;
    };
    struct TCase {
        int32_t version;
        bool withLocked;
        bool readsFields;
        bool readsLocked;
        int64_t consumed;
    };
    // The fields add up to 4 + 1 + 2 + 4 + 4 = 15 bytes, and the locked flag makes 16. Only
    // version 2 reads that flag; version 3 is read like version 1 and leaves it in the stream.
    // Zero and negative versions stop after the version itself.
    const TCase cases[] = {
        {0, true, false, false, 4}, {-3, true, false, false, 4}, {1, true, true, false, 15},
        {2, true, true, true, 16},  {3, true, true, false, 15},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.version);
        TMetricsSettings m;
        int changes = 0;
        m.SetOnChange([&](TObjectEx*) { ++changes; });
        EXPECT_EQ(LoadBytes(m, record(c.version, c.withLocked)), c.consumed);
        // The record stores false and the default is true, so the expected value is the opposite
        // of whether the fields were read.
        EXPECT_EQ(m.Visible(), !c.readsFields);
        EXPECT_EQ(m.Lines().ToMask(), c.readsFields ? 0xF030u : 4047u);
        EXPECT_EQ(m.LineColor(), c.readsFields ? 0x00ABCDEF : 155871);
        EXPECT_EQ(m.LineStyle(), c.readsFields ? 7 : 1);
        EXPECT_EQ(m.Locked(), c.readsLocked);
        EXPECT_EQ(changes, 0);
    }
    TMetricsSettings m;
    LoadBytes(m, record(2, true));
    EXPECT_EQ(SavedBytes(m), record(2, true));
    // Version 2 promises the locked flag, but the record ends after 15 bytes, so the checked read
    // raises.
    EXPECT_THROW(LoadBytes(m, record(2, false)), EReadError);
}

TEST(MetricsSettings, AssignCopiesAndNotifiesOnce) {
    TMetricsSettings a;
    TMetricsSettings b;
    b.SetLines(TMetricReferenceLines{TMetricReferenceLine::mrlYAxis});
    b.SetLocked(true);
    b.SetLineStyle(3);
    int changes = 0;
    a.SetOnChange([&](TObjectEx*) { ++changes; });
    // Three fields differ between the two objects, yet they are reported as one change.
    a.Assign(b);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(SavedBytes(a), SavedBytes(b));
}

TEST(GridSettings, StreamVersions) {
    // The bytes are always laid out in full, whatever the version says. What an older version does
    // not read therefore stays in the stream and shows up in the consumed count.
    const auto record = [](int32_t version) {
        TBytes b;
        PutI32(b, version);
        b.push_back(1);      // Visible
        PutI32(b, 5);        // LineStyle
        PutI32(b, 0x010203); // LineColor
        PutI32(b, 50);       // MinGridUnits
        PutI32(b, 8);        // MinGridPixel
        b.push_back(1);      // SnapToGrid
        b.push_back(1);      // Slanted
        return b;
    };
    struct TCase {
        int32_t version;
        bool readsFields;
        bool readsSnap;
        bool readsSlanted;
        int64_t consumed;
    };
    // The version, the visible flag and four integers make 21 bytes, and versions 2 and 3 add one
    // flag each. Version 4 stops after the version number, whereas the metrics record still reads
    // its basic fields from a later version.
    const TCase cases[] = {{0, false, false, false, 4},
                           {1, true, false, false, 21},
                           {2, true, true, false, 22},
                           {3, true, true, true, 23},
                           {4, false, false, false, 4}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.version);
        TGridSettings g;
        EXPECT_EQ(LoadBytes(g, record(c.version)), c.consumed);
        EXPECT_EQ(g.Visible(), c.readsFields);
        EXPECT_EQ(g.LineStyle(), c.readsFields ? 5 : 0);
        EXPECT_EQ(g.LineColor(), c.readsFields ? 0x010203 : 16754342);
        EXPECT_EQ(g.MinGridUnits(), c.readsFields ? 50 : 100);
        EXPECT_EQ(g.MinGridPixel(), c.readsFields ? 8 : 16);
        EXPECT_EQ(g.SnapToGrid(), c.readsSnap);
        EXPECT_EQ(g.Slanted(), c.readsSlanted);
    }
    TGridSettings g;
    LoadBytes(g, record(3));
    EXPECT_EQ(SavedBytes(g), record(3));
    TBytes cut = record(3);
    // The dropped byte is the slanted flag, the last field of version 3.
    cut.pop_back();
    EXPECT_THROW(LoadBytes(g, cut), EReadError);
}

TEST(GridSettings, SettersNotifyOnChangeAndAssignOnce) {
    TGridSettings g;
    int changes = 0;
    g.SetOnChange([&](TObjectEx*) { ++changes; });
    // 16 and false are the defaults, so neither of these two calls counts as a change.
    g.SetMinGridPixel(16);
    g.SetVisible(false);
    EXPECT_EQ(changes, 0);
    g.SetSlanted(true);
    g.SetMinGridUnits(10);
    EXPECT_EQ(changes, 2);
    TGridSettings other;
    g.Assign(other);
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(g.Slanted());
    EXPECT_EQ(g.MinGridUnits(), 100);
}

// ---------------------------------------------------------------------------------------------------
// Guideline lists

TEST(GuidelineLists, AddRoundsHalvesToEven) {
    TGuidelinesHorizontal h;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding halves upward
    // would give 3 and 4. Other values go to the nearest integer, so -0.6 gives -1.
    const std::pair<double, int32_t> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {-0.6, -1}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(h.Add(value)->YValue(), expected) << value;
    }
    TGuidelinesVertical v;
    EXPECT_EQ(v.Add(0.5)->XValue(), 0);
    EXPECT_EQ(v.Add(1.5)->XValue(), 2);
}

TEST(GuidelineLists, FindWithinTolerancePositionStrict) {
    TGuidelinesHorizontal h;
    h.Add(50);
    TGuidelineHorizontal* at100 = h.Add(100);
    h.Add(200);
    // Find allows a small distance: an offset of 0.0000001 still matches the guideline at 100,
    // while 0.001 does not.
    EXPECT_EQ(h.Find(100.00000001), at100);
    EXPECT_EQ(h.Find(100.0000001), at100);
    EXPECT_EQ(h.Find(100.001), nullptr);
    // Force first searches like Find and adds a guideline only when nothing matches. Here the
    // count stays at 3; for 101 it rises to 4.
    EXPECT_EQ(h.Force(100.00000001), at100);
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.Force(101)->YValue(), 101);
    EXPECT_EQ(h.Count(), 4);

    // Both bounds are exclusive, so the guidelines at 100 and 200 do not count for this range. The
    // one at 101 was added last and therefore has index 3.
    EXPECT_EQ(h.PositionAtGuideLine(100, 200), 3); // 101 only
    h.Delete(3);
    EXPECT_EQ(h.PositionAtGuideLine(100, 200), -1);
    // With 50, 100 and 200 all inside the range, the highest index is returned, not the first
    // match.
    EXPECT_EQ(h.PositionAtGuideLine(0, 300), 2); // the last inside
    EXPECT_EQ(h.PositionAtGuideLine(99.5, 100.5), 1);
}

TEST(GuidelineLists, NotificationsReachTheSettingsOnce) {
    TGuideLineSettings s;
    int listChanges = 0;
    int settingsChanges = 0;
    s.SetOnChange([&](TObjectEx* sender) {
        EXPECT_EQ(sender, &s);
        ++settingsChanges;
    });
    TGuidelinesHorizontal* h = s.GuidelinesHorizontal();
    // The list belongs to the settings, so adding to it is reported through the settings' own
    // handler.
    TGuidelineHorizontal* g = h->Add(10);
    EXPECT_EQ(settingsChanges, 1);
    g->SetYValue(10);
    EXPECT_EQ(settingsChanges, 1);
    g->SetYValue(11);
    EXPECT_EQ(settingsChanges, 2);
    // Move changes the value from 11 to 16 without an event, so whoever moves a guideline has to
    // announce the change separately.
    g->Move(0, 5); // no notification
    EXPECT_EQ(g->YValue(), 16);
    EXPECT_EQ(settingsChanges, 2);

    TGuidelineDiagonal* d = s.GuidelinesDiagonal()->Add({0, 0}, {10, 10}, 45, TGuideType::gtDiagonalAngle);
    EXPECT_EQ(settingsChanges, 3);
    // Changing a point of a diagonal guideline travels the same path from guideline to list to
    // settings.
    d->SetPoint1({1, 1});
    EXPECT_EQ(settingsChanges, 4);

    // Two properties and one list change inside the bracket, and the settings report them together
    // when it closes.
    s.BeginUpdate();
    s.SetShowGuideLines(false);
    s.SetGuideColor(0xFF);
    s.GuidelinesVertical()->Add(3);
    EXPECT_EQ(settingsChanges, 4);
    s.EndUpdate();
    EXPECT_EQ(settingsChanges, 5);

    // A list has one handler, and the settings use it to hear of changes. Setting another one here
    // cuts that link: Clear reaches the new handler, and the settings' count stays at 5.
    h->SetOnChange([&](TGuideLineList*) { ++listChanges; });
    h->Clear();
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(settingsChanges, 5);
}

TEST(GuidelineLists, RemoveByKindAndDuplicate) {
    TGuideLineSettings s;
    TGuidelineVertical* v = s.GuidelinesVertical()->Add(5);
    TGuidelineDiagonal* d = s.GuidelinesDiagonal()->Add({0, 0}, {0, 10}, 0, TGuideType::gtDiagonalPoints);
    // The copy keeps the kind and both points. Its angle of 90 is computed from the points, not
    // taken from the 0 passed to Add.
    TGuidelineDiagonal* copy = s.GuidelinesDiagonal()->Duplicate(0);
    EXPECT_EQ(copy->GuideType(), TGuideType::gtDiagonalPoints);
    EXPECT_EQ(copy->Point2(), (TPoint{0, 10}));
    EXPECT_DOUBLE_EQ(copy->Angle(), 90);
    // The settings accept a guideline of any kind and report whether it was found, while the
    // Remove of a single list, tried below, refuses one that is not its own.
    EXPECT_TRUE(s.RemoveGuideline(v));
    TGuidelineHorizontal* hz = s.GuidelinesHorizontal()->Add(1);
    EXPECT_FALSE(s.GuidelinesVertical()->Remove(hz)); // a guideline of another kind is not in the list
    EXPECT_FALSE(s.GuidelinesDiagonal()->Remove(hz));
    EXPECT_TRUE(s.RemoveGuideline(hz));
    EXPECT_TRUE(s.RemoveGuideline(d));
    EXPECT_EQ(s.GuidelinesVertical()->Count(), 0);
    // The original diagonal is gone and its duplicate remains, so the two are separate entries.
    EXPECT_EQ(s.GuidelinesDiagonal()->Count(), 1);
    TGuidelinesHorizontal other;
    TGuidelineHorizontal* foreign = other.Add(1);
    // This guideline belongs to a list outside the settings, so there is nothing to remove.
    EXPECT_FALSE(s.RemoveGuideline(foreign));
    s.Clear();
    EXPECT_EQ(s.GuidelinesDiagonal()->Count() + s.GuidelinesHorizontal()->Count(), 0);
}

TEST(GuidelineLists, SortByValue) {
    TGuidelinesHorizontal h;
    for (double y : {5, -3, 40, 0}) {
        h.Add(y);
    }
    // Horizontal guidelines are sorted from the highest Y down, while vertical ones below run from
    // the lowest X up.
    h.SortByValue();
    std::vector<int32_t> ys;
    for (int32_t i = 0; i < h.Count(); ++i) {
        ys.push_back(h.Get(i)->YValue());
    }
    EXPECT_EQ(ys, (std::vector<int32_t>{40, 5, 0, -3}));

    TGuidelinesVertical v;
    for (double x : {5, -3, 40}) {
        v.Add(x);
    }
    v.SortByValue();
    EXPECT_EQ(v.Get(0)->XValue(), -3);
    EXPECT_EQ(v.Get(2)->XValue(), 40);

    TGuidelinesDiagonal d;
    d.Add({0, 0}, {1, 1}, 0, TGuideType::gtDiagonalPoints); // Point1 (0, 0)
    d.Add({0, 0}, {0, 0}, 120, TGuideType::gtDiagonalAngle);
    d.Add({0, 5}, {1, 1}, 0, TGuideType::gtDiagonalPoints); // same X, higher Y first
    d.Add({0, 0}, {0, 0}, 30, TGuideType::gtDiagonalAngle);
    d.Add({-1, 0}, {1, 1}, 0, TGuideType::gtDiagonalPoints);
    // Guidelines given by an angle come first, ordered by rising angle: 30, then 120. Those given
    // by two points follow by rising X of the first point, and at equal X the higher Y leads, so
    // (0, 5) precedes (0, 0).
    d.SortByValue();
    EXPECT_DOUBLE_EQ(d.Get(0)->Angle(), 30);
    EXPECT_DOUBLE_EQ(d.Get(1)->Angle(), 120);
    EXPECT_EQ(d.Get(2)->Point1(), (TPoint{-1, 0}));
    EXPECT_EQ(d.Get(3)->Point1(), (TPoint{0, 5}));
    EXPECT_EQ(d.Get(4)->Point1(), (TPoint{0, 0}));
}

// ---------------------------------------------------------------------------------------------------
// Guidelines: values, texts and geometry

TEST(Guidelines, AngleOfPointGuidelines) {
    TGuidelinesDiagonal d;
    // Angles computed from points run counterclockwise from the positive X axis and are not
    // negative: (10, -10) gives 315, not -45. Two equal points have no direction, and 90 is used
    // for them.
    const struct {
        TPoint p1, p2;
        double angle;
    } cases[] = {{{0, 0}, {0, 10}, 90},  {{0, 0}, {0, -10}, 270},  {{3, 3}, {3, 3}, 90},
                 {{0, 0}, {-5, 0}, 180}, {{0, 0}, {10, -10}, 315}, {{1, 1}, {2, 2}, 45}};
    for (const auto& c : cases) {
        EXPECT_NEAR(d.Add(c.p1, c.p2, 0, TGuideType::gtDiagonalPoints)->Angle(), c.angle, 1e-12);
    }
    TGuidelineDiagonal* g = d.Add({0, 0}, {0, 10}, 0, TGuideType::gtDiagonalPoints);
    // Setting an angle turns a guideline defined by points into one defined by an angle; otherwise
    // the getter would go on computing 90 from the points.
    g->SetAngle(30);
    EXPECT_EQ(g->GuideType(), TGuideType::gtDiagonalAngle);
    EXPECT_DOUBLE_EQ(g->Angle(), 30);
    // A negative angle is raised by 360 degrees, so -90 reads as 270.
    TGuidelineDiagonal* negative = d.Add({0, 0}, {0, 0}, -90, TGuideType::gtDiagonalAngle);
    EXPECT_DOUBLE_EQ(negative->Angle(), 270);
    // Once only: an angle below -360 degrees stays negative.
    EXPECT_DOUBLE_EQ(d.Add({0, 0}, {0, 0}, -400, TGuideType::gtDiagonalAngle)->Angle(), -40);
    // A kind that is neither of the diagonal ones yields the angle 0, and the 12 passed in is
    // ignored.
    TGuidelineDiagonal* other = d.Add({0, 0}, {0, 0}, 12, TGuideType::gtHorizontal);
    EXPECT_DOUBLE_EQ(other->Angle(), 0);
}

TEST(Guidelines, Texts) {
    TGuidelinesHorizontal h;
    TGuidelinesVertical v;
    TGuidelinesDiagonal d;
    // The texts are requested through the base type, so each guideline must supply its own. The
    // last entry sits in a diagonal list but carries the vertical kind.
    const TGuideline* lines[] = {h.Add(700), v.Add(-20),
                                 d.Add({1, 2}, {0, 0}, 45, TGuideType::gtDiagonalAngle),
                                 d.Add({1, 2}, {3, 4}, 0, TGuideType::gtDiagonalPoints),
                                 d.Add({1, 2}, {3, 4}, 0, TGuideType::gtVertical)};
    // For that mismatched entry only the type text follows the stored kind; the full text falls
    // back to "Unknown guideline" and the location is empty. Angles are printed with three
    // decimals.
    const char16_t* texts[][3] = {
        {u"Horizontal: Y = 700", u"Y = 700", u"Horizontal"},
        {u"Vertical: X = -20", u"X = -20", u"Vertical"},
        {u"Diagonal: point(1, 2) angle(45.000)", u"Point(1, 2) Angle(45.000)", u"Diagonal"},
        {u"Diagonal: point1(1, 2) point2(3, 4)", u"Point1(1, 2) Point2(3, 4)", u"Diagonal"},
        {u"Unknown guideline", u"", u"Vertical"},
    };
    for (size_t i = 0; i < std::size(lines); ++i) {
        EXPECT_EQ(lines[i]->ToString(), texts[i][0]);
        EXPECT_EQ(lines[i]->LocationToStr(), texts[i][1]);
        EXPECT_EQ(lines[i]->TypeToStr(), texts[i][2]);
    }
}

TEST(Guidelines, LinesNearestPointsAndCrossings) {
    TGuidelinesHorizontal h;
    TGuidelinesVertical v;
    TGuidelinesDiagonal d;
    // GetLine returns two points that fix the line: for horizontal and vertical guidelines these
    // start on an axis and lie one unit apart.
    EXPECT_EQ(h.Add(7)->GetLine(), LineDouble(0, 7, 1, 7));
    EXPECT_EQ(v.Add(-3)->GetLine(), LineDouble(-3, 0, -3, 1));
    // cos 90 degrees is 6e-17: taken as 0, so the line is exactly vertical.
    TGuidelineDiagonal* up = d.Add({5, 5}, {0, 0}, 90, TGuideType::gtDiagonalAngle);
    EXPECT_EQ(up->GetLine(), LineDouble(5, 5, 5, 6));
    TGuidelineDiagonal* diag = d.Add({0, 0}, {10, 10}, 0, TGuideType::gtDiagonalPoints);
    EXPECT_EQ(diag->GetLine(), LineDouble(0, 0, 10, 10));

    // The nearest point is the foot of the perpendicular: from (10, 0) onto y = x it is (5, 5).
    const TCoordinatePoint foot = diag->NearestPointOnGuideline({10, 0});
    EXPECT_NEAR(foot.X, 5, 1e-12);
    EXPECT_NEAR(foot.Y, 5, 1e-12);
    const TCoordinatePoint onHorizontal = h.Get(0)->NearestPointOnGuideline({3, 100});
    EXPECT_DOUBLE_EQ(onHorizontal.Y, 7);
    EXPECT_DOUBLE_EQ(onHorizontal.X, 3);

    TCoordinatePoint cross{-1, -1};
    // The argument runs only from x = 0 to 1, but the crossing is found at x = 4, so its two
    // points stand for an endless line.
    EXPECT_TRUE(diag->CalcCrossPoint(LineDouble(0, 4, 1, 4), cross));
    EXPECT_NEAR(cross.X, 4, 1e-12);
    EXPECT_FALSE(diag->CalcCrossPoint(LineDouble(0, 1, 1, 2), cross)); // parallel
    EXPECT_FALSE(diag->CalcCrossPoint(LineDouble(2, 2, 3, 3), cross)); // the same line
    EXPECT_TRUE(diag->HasNearestHorizontalOnGuideline(3, cross));
    EXPECT_NEAR(cross.Y, 3, 1e-12);
    // The guideline was defined between (0, 0) and (10, 10). A result at -2 shows that it also
    // extends beyond its own points.
    EXPECT_TRUE(diag->HasNearestVerticalOnGuideline(-2, cross));
    EXPECT_NEAR(cross.X, -2, 1e-12);
    // This guideline stands at x = 5, so it has no point at x = 9 to return.
    EXPECT_FALSE(up->HasNearestHorizontalOnGuideline(9, cross));
}

TEST(Guidelines, GuidelineAtPosPicksTheNearestEarlierOnTies) {
    TGuidelinesDiagonal d;
    d.Add({0, 10}, {10, 10}, 0, TGuideType::gtDiagonalPoints);   // y = 10
    d.Add({0, -10}, {10, -10}, 0, TGuideType::gtDiagonalPoints); // y = -10
    d.Add({0, 4}, {10, 4}, 0, TGuideType::gtDiagonalPoints);     // y = 4
    // The odd starting value makes it visible that the call writes the index on success and sets
    // it to -1 on a miss.
    int32_t index = 7;
    TCoordinatePoint cross;
    // From (3, 0) the distances are 10, 10 and 4, so the third guideline wins although the other
    // two are also within 20.
    EXPECT_TRUE(d.GuidelineAtPos({3, 0}, 20, index, cross));
    EXPECT_EQ(index, 2);
    EXPECT_DOUBLE_EQ(cross.Y, 4);
    EXPECT_DOUBLE_EQ(cross.X, 3);
    EXPECT_FALSE(d.GuidelineAtPos({3, 0}, 4, index, cross)); // distance 4 is not below 4
    EXPECT_EQ(index, -1);
    // The limit of 4.5 lies above the distance of 4, so the same guideline is found again.
    EXPECT_EQ(d.PositionAtGuideLine({3, 0}, 4.5), 2);
    d.Delete(2);
    EXPECT_EQ(d.PositionAtGuideLine({3, 0}, 20), 0); // equally far from both: the earlier
}

// ---------------------------------------------------------------------------------------------------
// Guideline settings stream

// The layout of a record with the given lists, written by hand.
TBytes GuidelineRecord(const std::vector<double>& ys, const std::vector<double>& xs, int diagonals) {
    // These five bytes are the version, the show, snap and lock flags, and the style, where 3 is
    // glsDash. With the four colour bytes they make the nine fixed bytes that the offsets in later
    // tests rely on.
    TBytes b = {1, 0, 1, 1, 3};
    PutI32(b, 0x00FF8000);
    // The byte orders are mixed: list counts are two bytes with the high byte first, while the
    // colour and the doubles are stored low byte first.
    PutBE(b, ys.size(), 2);
    for (double y : ys) {
        PutDouble(b, y);
    }
    PutBE(b, xs.size(), 2);
    for (double x : xs) {
        PutDouble(b, x);
    }
    PutBE(b, static_cast<uint64_t>(diagonals), 2);
    for (int i = 0; i < diagonals; ++i) {
        // A diagonal entry takes 44 bytes: five doubles for two points and the angle, then a
        // four-byte kind, where 2 is gtDiagonalAngle.
        for (double v : {0.0, 0.0, 1.0, 1.0, 45.0}) {
            PutDouble(b, v);
        }
        PutBE(b, 2, 4);
    }
    return b;
}

TEST(GuideLineSettingsStream, LayoutAndRoundTrip) {
    TGuideLineSettings s;
    s.SetShowGuideLines(false);
    s.SetSnapGuideLines(true);
    s.SetLockGuideLines(true);
    s.SetGuideLineStyle(TGuideLineStyle::glsDash);
    s.SetGuideColor(0x00FF8000);
    s.GuidelinesHorizontal()->Add(700);
    s.GuidelinesVertical()->Add(-20);
    s.GuidelinesDiagonal()->Add({0, 0}, {1, 1}, 45, TGuideType::gtDiagonalAngle);
    const TBytes bytes = SavedBytes(s);
    // Comparing with bytes laid out by hand fixes the format itself; a round trip alone would also
    // pass if writer and reader changed together.
    EXPECT_EQ(bytes, GuidelineRecord({700}, {-20}, 1));

    TGuideLineSettings t;
    int changes = 0;
    t.SetOnChange([&](TObjectEx*) { ++changes; });
    EXPECT_EQ(LoadBytes(t, bytes), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(t.ShowGuideLines());
    EXPECT_EQ(t.GuideLineStyle(), TGuideLineStyle::glsDash);
    EXPECT_EQ(t.GuidelinesHorizontal()->Get(0)->YValue(), 700);
    EXPECT_EQ(t.GuidelinesVertical()->Get(0)->XValue(), -20);
    EXPECT_EQ(t.GuidelinesDiagonal()->Get(0)->GuideType(), TGuideType::gtDiagonalAngle);
    EXPECT_DOUBLE_EQ(t.GuidelinesDiagonal()->Get(0)->Angle(), 45);
    EXPECT_EQ(SavedBytes(t), bytes);

    // A points guideline stores the angle the property computes, and its kind as a big-endian ordinal.
    TGuideLineSettings p;
    p.GuidelinesDiagonal()->Add({0, 0}, {0, 10}, 0, TGuideType::gtDiagonalPoints);
    const TBytes pb = SavedBytes(p);
    ASSERT_EQ(pb.size(), 9u + 2 + 2 + 2 + 44);
    // Offset 15 is the nine fixed bytes plus three counts of two bytes, and 32 more skip the four
    // coordinates, which leads to the angle. It holds 90 although 0 was passed to Add.
    EXPECT_EQ(std::bit_cast<double>(LoadLittleEndian<uint64_t>(pb.data() + 15 + 32)), 90.0);
    EXPECT_EQ((TBytes(pb.end() - 4, pb.end())), (TBytes{0, 0, 0, 3}));
}

TEST(GuideLineSettingsStream, ListsTakeWhatTheStreamHolds) {
    // Count 3 with two values: two guidelines; the other lists read count 0 at the end.
    TBytes b = {1, 1, 0, 0, 0};
    PutI32(b, 0);
    PutBE(b, 3, 2);
    PutDouble(b, 10);
    PutDouble(b, 2.5);
    TGuideLineSettings s;
    // This guideline must disappear: a list whose count is missing from the stream ends up empty
    // and does not keep its earlier content.
    s.GuidelinesVertical()->Add(99);
    EXPECT_NO_THROW(LoadBytes(s, b));
    ASSERT_EQ(s.GuidelinesHorizontal()->Count(), 2);
    // A loaded value is rounded like an added one, so 2.5 becomes 2.
    EXPECT_EQ(s.GuidelinesHorizontal()->Get(1)->YValue(), 2);
    EXPECT_EQ(s.GuidelinesVertical()->Count(), 0);

    // A value cut inside, or a single byte of a count, ends the list without an error.
    TBytes cut = b;
    // Three bytes are missing from the second double, so only the first guideline, at 10, is kept.
    cut.resize(cut.size() - 3);
    LoadBytes(s, cut);
    EXPECT_EQ(s.GuidelinesHorizontal()->Count(), 1);
    // Ten bytes are the nine fixed ones and half of the first count.
    TBytes halfCount(b.begin(), b.begin() + 10);
    LoadBytes(s, halfCount);
    EXPECT_EQ(s.GuidelinesHorizontal()->Count(), 0);

    // A diagonal entry cut short is left out.
    TBytes diag = GuidelineRecord({}, {}, 2);
    // The missing byte belongs to the kind of the second entry. All its coordinates are present,
    // but the entry is taken only when it is whole.
    diag.resize(diag.size() - 1);
    LoadBytes(s, diag);
    EXPECT_EQ(s.GuidelinesDiagonal()->Count(), 1);
}

TEST(GuideLineSettingsStream, MissingFixedFieldsKeepTheirValues) {
    const TBytes full = GuidelineRecord({}, {}, 0);
    // Every length up to the end of the fixed fields is tried: byte 1 is the version, 2 to 4 the
    // flags, 5 the style and 6 to 9 the colour.
    for (size_t size = 0; size <= 9; ++size) {
        SCOPED_TRACE(size);
        TGuideLineSettings s; // show true, snap false, lock false, glsLine, colour 0
        s.GuidelinesHorizontal()->Add(1);
        LoadBytes(s, TBytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_EQ(s.ShowGuideLines(), size < 2);
        EXPECT_EQ(s.SnapGuideLines(), size >= 3);
        EXPECT_EQ(s.LockGuideLines(), size >= 4);
        EXPECT_EQ(s.GuideLineStyle(), size >= 5 ? TGuideLineStyle::glsDash : TGuideLineStyle::glsLine);
        // The colour needs all four of its bytes. Sizes 6 to 8 hold only part of it and leave it
        // at 0.
        EXPECT_EQ(s.GuideColor(), size >= 9 ? 0x00FF8000 : 0);
        // The lists are emptied even when the stream holds nothing at all, while the fixed fields
        // keep their values.
        EXPECT_EQ(s.GuidelinesHorizontal()->Count(), 0);
    }
}

TEST(GuideLineSettingsStream, EntriesThatCannotBeGuidelinesAreSkipped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TGuideLineSettings s;
    // NaN, infinity and 3e9 have no 32-bit integer and are passed over without ending the list.
    // The range is tested after rounding: 2147483647.4 becomes the largest value and stays, while
    // 2147483647.5 rounds to 2147483648 and is dropped. Three of seven remain.
    LoadBytes(s,
              GuidelineRecord({nan, 5, 3e9, inf, -2147483648.0, 2147483647.4, 2147483647.5}, {-inf, 1}, 0));
    ASSERT_EQ(s.GuidelinesHorizontal()->Count(), 3);
    EXPECT_EQ(s.GuidelinesHorizontal()->Get(0)->YValue(), 5);
    EXPECT_EQ(s.GuidelinesHorizontal()->Get(1)->YValue(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(s.GuidelinesHorizontal()->Get(2)->YValue(), std::numeric_limits<int32_t>::max());
    ASSERT_EQ(s.GuidelinesVertical()->Count(), 1);

    // Diagonal entries: a bad coordinate or a kind beyond the last one skips only that entry.
    TBytes b = GuidelineRecord({}, {}, 0);
    // The record ends with the diagonal count of 0. These two bytes are cut off so that a count of
    // 3 can take their place.
    b.resize(b.size() - 2);
    PutBE(b, 3, 2);
    const auto entry = [&](double x1, uint32_t type) {
        for (double v : {x1, 0.0, 1.0, 1.0, 30.0}) {
            PutDouble(b, v);
        }
        PutBE(b, type, 4);
    };
    // One entry has a coordinate that is no number, one has the unknown kind 7, and the last is
    // valid. A skipped entry must still be consumed with all its 44 bytes, or the valid one would
    // be read from the wrong offset.
    entry(nan, 2);
    entry(4, 7);
    entry(6, 3);
    LoadBytes(s, b);
    ASSERT_EQ(s.GuidelinesDiagonal()->Count(), 1);
    EXPECT_EQ(s.GuidelinesDiagonal()->Get(0)->Point1().X, 6);
    EXPECT_EQ(s.GuidelinesDiagonal()->Get(0)->GuideType(), TGuideType::gtDiagonalPoints);
}

TEST(GuideLineSettingsStream, UnknownStyleKeepsTheStyle) {
    TBytes b = GuidelineRecord({}, {}, 0);
    // Offset 4 is the style byte, and 7 names no known style.
    b[4] = 7;
    TGuideLineSettings s;
    s.SetGuideLineStyle(TGuideLineStyle::glsDots);
    LoadBytes(s, b);
    EXPECT_EQ(s.GuideLineStyle(), TGuideLineStyle::glsDots);
    // The colour follows the style in the stream, so reading it correctly shows that the unknown
    // style was consumed and did not stop the load.
    EXPECT_EQ(s.GuideColor(), 0x00FF8000);
}

TEST(GuideLineSettingsStream, ListsBeyondSixteenBitsStoreTheFirst65535) {
    TWarningCollector::Clear();
    TGuideLineSettings s;
    // A two-byte count reaches 65535 at most, so this list has two guidelines too many.
    for (int32_t i = 0; i < 65537; ++i) {
        s.GuidelinesVertical()->Add(i);
    }
    const TBytes bytes = SavedBytes(s);
    // The vertical list is the only filled one; the other two add just their counts. Its own count
    // stands at offsets 11 and 12, behind the fixed bytes and the empty horizontal list.
    EXPECT_EQ(bytes.size(), 9u + 2 + (2 + 65535 * 8) + 2);
    EXPECT_EQ(bytes[11], 0xFF);
    EXPECT_EQ(bytes[12], 0xFF);
    const auto warnings = CollectedWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    // The warning names the real length of the list, not the number of guidelines written.
    EXPECT_NE(warnings[0].find(u"65537"), std::u16string::npos);
    TGuideLineSettings t;
    LoadBytes(t, bytes);
    EXPECT_EQ(t.GuidelinesVertical()->Count(), 65535);
    // The values equal their indexes, so 65534 in the last place shows that the first guidelines
    // were kept and the surplus was cut from the end.
    EXPECT_EQ(t.GuidelinesVertical()->Get(65534)->XValue(), 65534);
    TWarningCollector::Clear();
}

TEST(GuideLineSettingsStream, AssignNotifiesOnceAndCopies) {
    TGuideLineSettings source;
    source.GuidelinesHorizontal()->Add(1);
    source.GuidelinesHorizontal()->Add(2);
    source.GuidelinesDiagonal()->Add({1, 2}, {3, 4}, 0, TGuideType::gtDiagonalPoints);
    source.SetGuideColor(77);
    TGuideLineSettings target;
    // The source has no vertical guidelines, so this one must be gone after Assign; equal bytes
    // would fail if the lists were merged.
    target.GuidelinesVertical()->Add(5);
    int changes = 0;
    target.SetOnChange([&](TObjectEx*) { ++changes; });
    target.Assign(source);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(SavedBytes(target), SavedBytes(source));
    // A second Assign of equal content still notifies once, as with the other records.
    target.Assign(source);
    EXPECT_EQ(changes, 2);
}

TEST(GuideLineSettingsStream, FileRoundTrip) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qm_guidelines_file_test";
    std::filesystem::create_directories(dir);
    const std::u16string file = Utf8ToUtf16((dir / "guides.bin").string());
    TGuideLineSettings s;
    s.GuidelinesHorizontal()->Add(-5);
    s.SetSnapGuideLines(true);
    s.SaveToFile(file);
    TGuideLineSettings t;
    t.LoadFromFile(file);
    EXPECT_EQ(SavedBytes(t), SavedBytes(s));
    // A missing file is reported by an exception, not treated like an empty stream, which
    // LoadFromStream would accept.
    EXPECT_THROW(t.LoadFromFile(file + u".missing"), EFOpenError);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace QM_UNITY_ID
