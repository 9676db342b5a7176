// Validation details: captions (the coordinate caption in the user's number format), the kinds of place
// each store leaves, and the owning list.

#include "fontdata/kinds/validation_details.h"

#include "rtl/exceptions.h"
#include "rtl/number_format.h"

#include <gtest/gtest.h>

#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using VdTypes = TValidationDetailTypes;
// A contour and a component share the kind dtElement and the field fElementIndex, so the kind set
// alone doesn't tell them apart.
constexpr auto kVdElement = TValidationDetailType::dtElement;
constexpr auto kVdPoint = TValidationDetailType::dtPoint;
constexpr auto kVdCoordinate = TValidationDetailType::dtCoordinate;

// Sets the user number format for one test and restores the previous one.
class VdUserFormat {
public:
    // The settings in force are saved first and then copied, so only the two separators change and
    // the other fields stay as they were.
    VdUserFormat(char16_t decimal, char16_t thousands) : fSaved(UserFormatSettings()) {
        TFormatSettings s = fSaved;
        s.DecimalSeparator = decimal;
        s.ThousandSeparator = thousands;
        SetUserFormatSettings(s);
    }
    // Restoring in the destructor also covers a test that an ASSERT leaves early, so the changed
    // format can't leak into later tests.
    ~VdUserFormat() { SetUserFormatSettings(fSaved); }

private:
    TFormatSettings fSaved;
};

} // namespace

TEST(ValidationDetails, EveryAddCaptionsAndStoresItsPlace) {
    // The expected coordinate caption depends on the separators, so they are fixed here instead of
    // being taken from the machine.
    VdUserFormat format(u'.', u',');
    TValidationDetails details;
    TValidationDetail* plain = details.Add(u"Open contour");
    TValidationDetail* component = details.AddComponent(0);
    TValidationDetail* contour = details.AddContour(u"Wrong direction", 3);
    details.AddPoint(CoordinatePoint(2.5, -3));
    details.AddPoint2(1, 7);
    ASSERT_EQ(details.Count(), 5);

    EXPECT_EQ(details.Get(0), plain);
    EXPECT_EQ(plain->TheCaption, u"Open contour");
    // An empty kind set marks a detail that has a caption but no place.
    EXPECT_TRUE(plain->fDetailTypes.IsEmpty());

    EXPECT_EQ(details.Get(1), component);
    EXPECT_EQ(component->TheCaption, u"Component index 0");
    EXPECT_EQ(component->fDetailTypes, VdTypes{kVdElement});
    EXPECT_EQ(component->fElementIndex, 0);

    EXPECT_EQ(details.Get(2), contour);
    EXPECT_EQ(contour->TheCaption, u"Wrong direction");
    EXPECT_EQ(contour->fDetailTypes, VdTypes{kVdElement});
    EXPECT_EQ(contour->fElementIndex, 3);

    const TValidationDetail* point = details.Get(3);
    // Each number has one decimal and is padded on the left to four characters: 2.5 becomes "
    // 2.5", while "-3.0" already fills the width.
    EXPECT_EQ(point->TheCaption, u"( 2.5, -3.0)");
    EXPECT_EQ(point->fDetailTypes, VdTypes{kVdCoordinate});
    EXPECT_EQ(point->fCoordinatePoint, CoordinatePoint(2.5, -3));

    const TValidationDetail* contourPoint = details.Get(4);
    EXPECT_EQ(contourPoint->TheCaption, u"Contour index 1; point index 7");
    EXPECT_EQ(contourPoint->fDetailTypes, VdTypes{kVdPoint});
    EXPECT_EQ(contourPoint->fElementIndex, 1);
    EXPECT_EQ(contourPoint->fPointIndex, 7);
}

TEST(ValidationDetails, CoordinateCaptionFollowsTheUserNumberFormat) {
    struct Case {
        double x, y;
        char16_t decimal;
        const char16_t* caption;
    } cases[] = {
        {2.5, -3, u',', u"( 2,5, -3,0)"},
        {1234.56, 0.04, u'.', u"(1234.6,  0.0)"}, // wider values are not cut
        {-0.25, 99.95, u'.', u"(-0.3, 100.0)"},   // one decimal, rounded half away from zero
    };
    for (const auto& c : cases) {
        // The two separators must differ, so the thousands separator is the opposite of the
        // decimal one. It doesn't show up in the caption: 1234.56 gives "1234.6" without grouping.
        VdUserFormat format(c.decimal, c.decimal == u',' ? u'.' : u',');
        TValidationDetails details;
        details.AddPoint(CoordinatePoint(c.x, c.y));
        EXPECT_EQ(details.Get(0)->TheCaption, c.caption);
    }
}

TEST(ValidationDetails, LaterStoresReplaceOrJoinTheKindsOfPlace) {
    TValidationDetail pointThenContour;
    pointThenContour.StorePoint(2, 9);
    pointThenContour.StoreContour(4);
    // Storing a contour replaces the kind set, so dtPoint is gone, and the element index goes from
    // 2 to 4.
    EXPECT_EQ(pointThenContour.fDetailTypes, VdTypes{kVdElement});
    EXPECT_EQ(pointThenContour.fElementIndex, 4);

    TValidationDetail contourThenPoint;
    contourThenPoint.StoreContour(4);
    contourThenPoint.StorePoint(2, 9);
    EXPECT_EQ(contourThenPoint.fDetailTypes, VdTypes{kVdPoint});

    TValidationDetail componentThenCoordinate;
    componentThenCoordinate.StoreComponent(1);
    componentThenCoordinate.StoreCoordinate(CoordinatePoint(5, 6));
    // A coordinate is added to the kinds already stored, unlike a point or a contour, which
    // replace them.
    EXPECT_EQ(componentThenCoordinate.fDetailTypes, (VdTypes{kVdElement, kVdCoordinate}));
}

TEST(ValidationDetails, GetChecksTheIndexAndClearEmptiesTheList) {
    TValidationDetails details;
    EXPECT_THROW(details.Get(0), EArgumentOutOfRangeException);
    details.AddComponent(5);
    details.AddPoint2(0, 0);
    // With two entries the valid indexes are 0 and 1, so an index equal to Count() must raise too.
    EXPECT_THROW(details.Get(2), EArgumentOutOfRangeException);
    EXPECT_THROW(details.Get(-1), EArgumentOutOfRangeException);
    details.Clear();
    EXPECT_EQ(details.Count(), 0);
    // The list stays usable after Clear, and numbering starts again at 0.
    details.Add(u"again");
    EXPECT_EQ(details.Get(0)->TheCaption, u"again");
}

} // namespace QM_UNITY_ID
