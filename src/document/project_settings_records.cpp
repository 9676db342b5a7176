/*
 * Implements the anchor, metrics, grid and guideline settings with their stream formats, and the
 * guideline lists with their geometry. A guideline reports a change to its parent list, the list
 * to TGuideLineSettings, and that to its own OnChange; the list and the settings each hold
 * notifications back while their update count is above zero. The lists own their guidelines, so a
 * pointer from Add or Find is good until that line is deleted. The simple records check a version
 * and then read fixed fields, while the guideline record keeps whatever a short stream still
 * holds. The order of fields in each SaveToStream must match its LoadFromStream.
 */
#include "document/project_settings_records.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/plane_geometry.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace qm {

namespace {

// The guideline record's reads: as many bytes as asked, or false (the stream ended) and the value
// untouched.
bool TryReadBytes(TStream& aStream, void* aBuffer, int64_t aCount) {
    // The direct read is tried first; when it declines, the loop collects the bytes from as many
    // partial reads as it takes. A buffer of several bytes may be partly filled on failure, which
    // is why the callers below read those into a local array first.
    if (aStream.ReadDirect(aBuffer, aCount)) {
        return true;
    }
    auto* at = static_cast<uint8_t*>(aBuffer);
    int64_t done = 0;
    while (done < aCount) {
        const int64_t got = aStream.Read(at + done, aCount - done);
        if (got <= 0) {
            return false;
        }
        done += got;
    }
    return true;
}

bool TryReadByte(TStream& aStream, uint8_t& aValue) {
    return TryReadBytes(aStream, &aValue, 1);
}

// Any byte other than 0 counts as true. The local byte keeps aValue as it was when the stream has
// ended.
bool TryReadBool(TStream& aStream, bool& aValue) {
    uint8_t b = 0;
    if (!TryReadBytes(aStream, &b, 1)) {
        return false;
    }
    aValue = b != 0;
    return true;
}

bool TryReadInt32LE(TStream& aStream, int32_t& aValue) {
    uint8_t b[4];
    if (!TryReadBytes(aStream, b, 4)) {
        return false;
    }
    aValue = LoadLittleEndian<int32_t>(b);
    return true;
}

// A list's count: 0 when the stream holds no whole count any more.
uint16_t TryReadCountBE(TStream& aStream) {
    // List counts are big-endian, although the numbers in the list entries are little-endian
    // doubles: bytes 01 02 mean 258 entries.
    uint8_t b[2];
    return TryReadBytes(aStream, b, 2) ? LoadBigEndian<uint16_t>(b) : 0;
}

// A stored coordinate as the integer it holds (halves to even); false for a value that is not a number
// or lies outside the 32-bit range.
bool StoredCoordinate(double aValue, int32_t& aCoordinate) {
    // NaN and the infinities have to go first, since a comparison with NaN is false and would let
    // it pass the range check below.
    if (!std::isfinite(aValue)) {
        return false;
    }
    // Rounding comes before the range check, so the check sees the value that is cast. 2.5 gives 2
    // and 3.5 gives 4; 2147483647.4 still fits, while 2147483647.5 rounds to 2147483648 and is
    // refused. Both limits are exact as doubles.
    const double rounded = RoundHalfEvenToDouble(aValue);
    if (rounded < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    aCoordinate = static_cast<int32_t>(rounded);
    return true;
}

bool StreamAtEnd(TStream& aStream) {
    return aStream.Position() >= aStream.Size();
}

// cos or sin of an angle guideline, with the values a degree count leaves just off zero taken as zero.
double SnapNearZero(double aValue) {
    // The cosine of 90 degrees comes out near 6e-17, because pi is not exact in a double. Taken as
    // zero, it makes the guideline exactly vertical.
    return std::fabs(aValue) < 1e-5 ? 0.0 : aValue;
}

TCoordinatePoint ToCoordinate(TPoint aPoint) {
    return {static_cast<double>(aPoint.X), static_cast<double>(aPoint.Y)};
}

// Compares instead of subtracting, so distant 32-bit values cannot overflow. They are exact as
// doubles, so converting them loses nothing.
int CompareValues(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TAnchorSettings

void TAnchorSettings::Changed() {
    if (fOnChange) {
        fOnChange(this);
    }
}

// An equal value is ignored, here and in the other setters of the simple records, so setting a
// field to what it already holds sends no notification.
void TAnchorSettings::SetColor(TColor value) {
    if (fColor != value) {
        fColor = value;
        Changed();
    }
}

void TAnchorSettings::SetLocked(bool value) {
    if (fLocked != value) {
        fLocked = value;
        Changed();
    }
}

void TAnchorSettings::SetVisible(bool value) {
    if (fVisible != value) {
        fVisible = value;
        Changed();
    }
}

// Copies the fields directly and notifies once, even when nothing differs; going through the
// setters could notify up to three times. OnChange is not copied, so the target keeps its own
// listener.
void TAnchorSettings::Assign(const TAnchorSettings& aSettings) {
    fColor = aSettings.fColor;
    fLocked = aSettings.fLocked;
    fVisible = aSettings.fVisible;
    Changed();
}

void TAnchorSettings::LoadFromStream(TStream& aStream) {
    const int32_t version = StreamReadInteger(aStream);
    // Any other version leaves the current values in place. The rest of the record stays unread,
    // so the caller has to find what follows by the section length.
    if (version != 1) {
        LogError(u"Unsupported version \"%d\" for AnchorSettings detected", {version});
        return;
    }
    // The fields are set without Changed, so loading on its own does not tell the listener.
    fColor = StreamReadInteger(aStream);
    fLocked = StreamReadBoolean(aStream);
    fVisible = StreamReadBoolean(aStream);
}

void TAnchorSettings::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, 1);
    StreamWriteInteger(aStream, fColor);
    StreamWriteBoolean(aStream, fLocked);
    StreamWriteBoolean(aStream, fVisible);
}

// ---------------------------------------------------------------------------------------------------
// TMetricsSettings

TMetricsSettings::TMetricsSettings() : fLines(TMetricReferenceLines::FromMask(kDefaultLines)) {}

void TMetricsSettings::Changed() {
    if (fOnChange) {
        fOnChange(this);
    }
}

// TMetricReferenceLines is compared as a whole, so switching several lines at once gives one
// notification.
void TMetricsSettings::SetLines(TMetricReferenceLines value) {
    if (!(fLines == value)) {
        fLines = value;
        Changed();
    }
}

void TMetricsSettings::SetLineColor(TColor value) {
    if (fLineColor != value) {
        fLineColor = value;
        Changed();
    }
}

void TMetricsSettings::SetLineStyle(int32_t value) {
    if (fLineStyle != value) {
        fLineStyle = value;
        Changed();
    }
}

void TMetricsSettings::SetVisible(bool value) {
    if (fVisible != value) {
        fVisible = value;
        Changed();
    }
}

void TMetricsSettings::SetLocked(bool value) {
    if (fLocked != value) {
        fLocked = value;
        Changed();
    }
}

void TMetricsSettings::Assign(const TMetricsSettings& aSettings) {
    fLocked = aSettings.fLocked;
    fVisible = aSettings.fVisible;
    fLines = aSettings.fLines;
    fLineColor = aSettings.fLineColor;
    fLineStyle = aSettings.fLineStyle;
    Changed();
}

void TMetricsSettings::LoadFromStream(TStream& aStream) {
    const int32_t version = StreamReadInteger(aStream);
    // A zero or negative version leaves the settings as they are, without a log entry.
    if (version <= 0) {
        return;
    }
    fVisible = StreamReadBoolean(aStream);
    // The line set is stored as a 16-bit mask; ToMask and FromMask must keep giving each line the
    // same bit, or older projects show other lines.
    fLines = TMetricReferenceLines::FromMask(StreamReadWord(aStream));
    fLineColor = StreamReadInteger(aStream);
    fLineStyle = StreamReadInteger(aStream);
    // A version 1 record ends before the lock flag, so fLocked keeps the value it had.
    if (version == 2) {
        fLocked = StreamReadBoolean(aStream);
    }
}

void TMetricsSettings::SaveToStream(TStream& aStream) const {
    // The lock flag comes last because version 2 added it after the version 1 fields. Moving it
    // forward would shift every field behind it for the reader.
    StreamWriteInteger(aStream, 2);
    StreamWriteBoolean(aStream, fVisible);
    StreamWriteWord(aStream, static_cast<uint16_t>(fLines.ToMask()));
    StreamWriteInteger(aStream, fLineColor);
    StreamWriteInteger(aStream, fLineStyle);
    StreamWriteBoolean(aStream, fLocked);
}

// ---------------------------------------------------------------------------------------------------
// TGridSettings

void TGridSettings::Changed() {
    if (fOnChange) {
        fOnChange(this);
    }
}

void TGridSettings::SetLineColor(TColor value) {
    if (fLineColor != value) {
        fLineColor = value;
        Changed();
    }
}

void TGridSettings::SetLineStyle(int32_t value) {
    if (fLineStyle != value) {
        fLineStyle = value;
        Changed();
    }
}

void TGridSettings::SetSlanted(bool value) {
    if (fSlanted != value) {
        fSlanted = value;
        Changed();
    }
}

void TGridSettings::SetMinGridPixel(int32_t value) {
    if (fMinGridPixel != value) {
        fMinGridPixel = value;
        Changed();
    }
}

void TGridSettings::SetMinGridUnits(int32_t value) {
    if (fMinGridUnits != value) {
        fMinGridUnits = value;
        Changed();
    }
}

void TGridSettings::SetSnapToGrid(bool value) {
    if (fSnapToGrid != value) {
        fSnapToGrid = value;
        Changed();
    }
}

void TGridSettings::SetVisible(bool value) {
    if (fVisible != value) {
        fVisible = value;
        Changed();
    }
}

void TGridSettings::Assign(const TGridSettings& aSettings) {
    fLineColor = aSettings.fLineColor;
    fLineStyle = aSettings.fLineStyle;
    fSlanted = aSettings.fSlanted;
    fMinGridPixel = aSettings.fMinGridPixel;
    fMinGridUnits = aSettings.fMinGridUnits;
    fSnapToGrid = aSettings.fSnapToGrid;
    fVisible = aSettings.fVisible;
    Changed();
}

void TGridSettings::LoadFromStream(TStream& aStream) {
    const int32_t version = StreamReadInteger(aStream);
    // Versions 1 to 3 share the first five fields and each later version appends one flag. An
    // unsupported version changes nothing.
    if (version < 1 || version > 3) {
        LogError(u"Unsupported version \"%d\" for GridSettings detected", {version});
        return;
    }
    fVisible = StreamReadBoolean(aStream);
    // The style precedes the colour here, the reverse of the metrics record. Both are 32-bit
    // integers, so swapping them would go unnoticed by the reads.
    fLineStyle = StreamReadInteger(aStream);
    fLineColor = StreamReadInteger(aStream);
    fMinGridUnits = StreamReadInteger(aStream);
    fMinGridPixel = StreamReadInteger(aStream);
    // Version 2 added snapping and version 3 slanting. A version 1 record leaves both flags as
    // they were, a version 2 record leaves fSlanted.
    if (version >= 2) {
        fSnapToGrid = StreamReadBoolean(aStream);
    }
    if (version == 3) {
        fSlanted = StreamReadBoolean(aStream);
    }
}

void TGridSettings::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, 3);
    StreamWriteBoolean(aStream, fVisible);
    StreamWriteInteger(aStream, fLineStyle);
    StreamWriteInteger(aStream, fLineColor);
    StreamWriteInteger(aStream, fMinGridUnits);
    StreamWriteInteger(aStream, fMinGridPixel);
    StreamWriteBoolean(aStream, fSnapToGrid);
    StreamWriteBoolean(aStream, fSlanted);
}

// ---------------------------------------------------------------------------------------------------
// TGuideline and its kinds

TGuideline::~TGuideline() = default;

// A guideline without a parent changes silently. With one, the list's Changed decides whether the
// notification goes out or waits for the end of an update.
void TGuideline::NotifyParent() {
    if (fParent != nullptr) {
        fParent->Changed();
    }
}

// The base class has no geometry of its own. Each kind overrides these methods, and
// NearestPointOnGuideline and CalcCrossPoint depend on GetLine, so a new kind that lacks it raises
// here.
TLineDouble TGuideline::GetLine() const {
    throw EAbstractError(std::u16string(u"Implement me in ancestor: TGuideline.GetLine"));
}

std::u16string TGuideline::ToString() const {
    throw EAbstractError(std::u16string(u"Implement me in ancestor: TGuideline.ToString"));
}

std::u16string TGuideline::LocationToStr() const {
    throw EAbstractError(std::u16string(u"Implement me in ancestor: TGuideline.LocationToStr"));
}

void TGuideline::Move(int32_t, int32_t) {
    throw EAbstractError(std::u16string(u"Implement me in ancestor: TGuideline.Move"));
}

std::u16string TGuideline::TypeToStr() const {
    switch (fGuideType) {
    case TGuideType::gtHorizontal:
        return u"Horizontal";
    case TGuideType::gtVertical:
        return u"Vertical";
    // Covers both diagonal kinds, by angle and by two points.
    default:
        return u"Diagonal";
    }
}

TCoordinatePoint TGuideline::NearestPointOnGuideline(const TCoordinatePoint& aPoint) const {
    return TIntersecting::ClosestPointOnLine(GetLine(), aPoint);
}

// Treats both lines as unlimited in length. Parallel lines and lines that coincide have no single
// crossing, so they give false and leave aCrossPoint untouched.
bool TGuideline::CalcCrossPoint(const TLineDouble& aMoveLine, TCoordinatePoint& aCrossPoint) const {
    bool sameLine = false;
    TCoordinatePoint cross;
    if (!TIntersecting::IntersectingFullLines(GetLine(), aMoveLine, cross, sameLine) || sameLine) {
        return false;
    }
    aCrossPoint = cross;
    return true;
}

void TGuidelineHorizontal::SetYValue(int32_t value) {
    if (fYValue != value) {
        fYValue = value;
        NotifyParent();
    }
}

TLineDouble TGuidelineHorizontal::GetLine() const {
    // Two points one unit apart are enough, because the line stands for its full length: Y = 500
    // gives (0, 500) to (1, 500).
    return LineDouble(0, fYValue, 1, fYValue);
}

std::u16string TGuidelineHorizontal::ToString() const {
    return Format(u"Horizontal: Y = %d", {fYValue});
}

std::u16string TGuidelineHorizontal::LocationToStr() const {
    return Format(u"Y = %d", {fYValue});
}

// Ignores the X part, since a horizontal guideline has no X. The value changes without
// NotifyParent, unlike in SetYValue, so a move sends no notification from here.
void TGuidelineHorizontal::Move(int32_t, int32_t aDiffY) {
    fYValue += aDiffY;
}

void TGuidelineVertical::SetXValue(int32_t value) {
    if (fXValue != value) {
        fXValue = value;
        NotifyParent();
    }
}

TLineDouble TGuidelineVertical::GetLine() const {
    return LineDouble(fXValue, 0, fXValue, 1);
}

std::u16string TGuidelineVertical::ToString() const {
    return Format(u"Vertical: X = %d", {fXValue});
}

std::u16string TGuidelineVertical::LocationToStr() const {
    return Format(u"X = %d", {fXValue});
}

// The counterpart of the horizontal move: only the X part counts, and the parent is not told.
void TGuidelineVertical::Move(int32_t aDiffX, int32_t) {
    fXValue += aDiffX;
}

double TGuidelineDiagonal::Angle() const {
    double result = 0;
    if (fGuideType == TGuideType::gtDiagonalAngle) {
        result = fAngle;
    } else if (fGuideType == TGuideType::gtDiagonalPoints) {
        // The difference is taken in doubles, because two 32-bit coordinates far apart can differ
        // by more than an int32_t holds.
        const double dx = static_cast<double>(fPoint2.X) - fPoint1.X;
        const double dy = static_cast<double>(fPoint2.Y) - fPoint1.Y;
        // Two equal points have no direction and are reported as 90 degrees. Otherwise atan2 gives
        // -180 to 180 degrees.
        result = dx == 0 && dy == 0 ? 90.0 : std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    }
    // Moves a negative angle up by one turn: from (0, 0) to (10, -10) atan2 gives -45, returned as
    // 315. A stored angle of -30 is returned as 330.
    if (result < 0) {
        result += 360;
    }
    return result;
}

// Setting a different angle also turns the guideline into the angle kind, after which fPoint2 no
// longer shapes the line. An equal angle leaves the kind alone, so a caller that needs a certain
// kind must set it afterwards.
void TGuidelineDiagonal::SetAngle(double value) {
    if (fAngle != value) {
        fAngle = value;
        fGuideType = TGuideType::gtDiagonalAngle;
        NotifyParent();
    }
}

// Notifies even when the point is the same, unlike the setters that compare first.
void TGuidelineDiagonal::SetPoint1(TPoint value) {
    fPoint1 = value;
    NotifyParent();
}

void TGuidelineDiagonal::SetPoint2(TPoint value) {
    fPoint2 = value;
    NotifyParent();
}

TLineDouble TGuidelineDiagonal::GetLine() const {
    const TCoordinatePoint p1 = ToCoordinate(fPoint1);
    if (fGuideType == TGuideType::gtDiagonalAngle) {
        const double a = fAngle * std::numbers::pi / 180.0;
        // The second point lies one unit from the first in the direction of the angle: (100, 0) at
        // 90 degrees gives (100, 0) to (100, 1).
        return LineDouble(p1.X, p1.Y, p1.X + SnapNearZero(std::cos(a)), p1.Y + SnapNearZero(std::sin(a)));
    }
    return LineDouble(p1, ToCoordinate(fPoint2));
}

std::u16string TGuidelineDiagonal::ToString() const {
    switch (fGuideType) {
    case TGuideType::gtDiagonalAngle:
        return Format(u"Diagonal: point(%d, %d) angle(%1.3f)", {fPoint1.X, fPoint1.Y, Angle()});
    case TGuideType::gtDiagonalPoints:
        return Format(u"Diagonal: point1(%d, %d) point2(%d, %d)",
                      {fPoint1.X, fPoint1.Y, fPoint2.X, fPoint2.Y});
    default:
        return u"Unknown guideline";
    }
}

std::u16string TGuidelineDiagonal::LocationToStr() const {
    switch (fGuideType) {
    case TGuideType::gtDiagonalAngle:
        return Format(u"Point(%d, %d) Angle(%1.3f)", {fPoint1.X, fPoint1.Y, Angle()});
    case TGuideType::gtDiagonalPoints:
        return Format(u"Point1(%d, %d) Point2(%d, %d)", {fPoint1.X, fPoint1.Y, fPoint2.X, fPoint2.Y});
    default:
        return {};
    }
}

// Both points move by the same amount, so the direction stays as it was; for the angle kind fAngle
// needs no change. The parent is not notified.
void TGuidelineDiagonal::Move(int32_t aDiffX, int32_t aDiffY) {
    fPoint1.X += aDiffX;
    fPoint1.Y += aDiffY;
    fPoint2.X += aDiffX;
    fPoint2.Y += aDiffY;
}

// Crosses the guideline with the vertical line at XCor, so it finds the guideline's Y for a given
// X. Through (0, 0) and (10, 5), an XCor of 4 gives (4, 2). A vertical guideline gives false.
bool TGuidelineDiagonal::HasNearestHorizontalOnGuideline(double XCor, TCoordinatePoint& TheCrossPoint) const {
    return CalcCrossPoint(LineDouble(XCor, 0, XCor, 1), TheCrossPoint);
}

// The reverse lookup, the guideline's X for a given Y: through (0, 0) and (10, 5), a YCor of 2
// gives (4, 2). A horizontal guideline gives false.
bool TGuidelineDiagonal::HasNearestVerticalOnGuideline(double YCor, TCoordinatePoint& TheCrossPoint) const {
    return CalcCrossPoint(LineDouble(0, YCor, 1, YCor), TheCrossPoint);
}

// ---------------------------------------------------------------------------------------------------
// The lists

TGuideLineList::~TGuideLineList() = default;

// Each BeginUpdate needs one end call on every path. A missed one leaves the count above zero and
// silences the list from then on.
void TGuideLineList::EndUpdate() {
    --fUpdateCount;
    if (fUpdateCount == 0) {
        Changed();
    }
}

void TGuideLineList::Changed() {
    if (fUpdateCount == 0 && fOnChange) {
        fOnChange(this);
    }
}

// The count field in the stream has 16 bits, so a longer list is cut to kMaxStoredGuidelines with
// a warning in the log and in the collector. The callers must write exactly as many entries as
// this returns, or the reader loses its place in what follows.
uint16_t TGuideLineList::StoredCount(int32_t aCount, std::u16string_view aListName) {
    if (aCount <= kMaxStoredGuidelines) {
        return static_cast<uint16_t>(aCount);
    }
    const std::u16string_view warning =
        u"The %s guidelines are %d; only the first %d are stored, as many as the list can count";
    const std::u16string name(aListName);
    TGuideLineSettings::StaticClass().LogWarning(warning, {name, aCount, kMaxStoredGuidelines});
    TWarningCollector::AddFmt(warning, {name, aCount, kMaxStoredGuidelines});
    return static_cast<uint16_t>(kMaxStoredGuidelines);
}

namespace {

// How the two straight kinds keep their one value.
int32_t StraightValue(const TGuidelineHorizontal& aLine) {
    // These overloads give the template below one way to read, set and name both kinds, whose
    // accessors differ.
    return aLine.YValue();
}
int32_t StraightValue(const TGuidelineVertical& aLine) {
    return aLine.XValue();
}
void SetStraightValue(TGuidelineHorizontal& aLine, int32_t aValue) {
    aLine.SetYValue(aValue);
}
void SetStraightValue(TGuidelineVertical& aLine, int32_t aValue) {
    aLine.SetXValue(aValue);
}
// The pointer's type alone selects the overload and it is not dereferenced, so a null pointer will
// do.
std::u16string_view StraightListName(const TGuidelineHorizontal*) {
    return u"horizontal";
}
std::u16string_view StraightListName(const TGuidelineVertical*) {
    return u"vertical";
}

} // namespace

template <class TLine> TLine* TGuidelinesStraight<TLine>::Add(double aValue) {
    // Rounded before the update opens, so an exception from the rounding could not leave the
    // update count raised.
    const int32_t value = RoundToInt(aValue);
    BeginUpdate();
    auto line = std::make_unique<TLine>(this);
    TLine* result = line.get();
    // The new line already has this list as its parent, so setting its value calls the list's
    // Changed. The open update absorbs that, and EndUpdate sends one notification for the whole
    // addition.
    SetStraightValue(*result, value);
    fGuideLineList.Add(std::move(line));
    EndUpdate();
    return result;
}

// Returns the first match in list order, or null when there is none. The comparison goes through
// SameValueFine, because aValue is a double while the line holds a whole number.
template <class TLine> TLine* TGuidelinesStraight<TLine>::Find(double aValue) const {
    for (int32_t i = 0; i < fGuideLineList.Count(); ++i) {
        TLine* line = fGuideLineList.Items(i);
        if (SameValueFine(StraightValue(*line), aValue)) {
            return line;
        }
    }
    return nullptr;
}

template <class TLine> TLine* TGuidelinesStraight<TLine>::Force(double aValue) {
    TLine* found = Find(aValue);
    return found != nullptr ? found : Add(aValue);
}

template <class TLine> void TGuidelinesStraight<TLine>::Delete(int32_t Index) {
    BeginUpdate();
    try {
        fGuideLineList.Delete(Index);
    } catch (...) {
        // Closes the update without a notification when the deletion fails, so the count stays
        // balanced and the listener does not hear of a deletion that did not happen.
        EndUpdateNoNotify();
        throw;
    }
    EndUpdate();
}

// Matches by address, not by value, so another line at the same coordinate stays. The list owns
// its lines: after a result of true, aGuideline must not be used again. The notification goes out
// even when nothing was found.
template <class TLine> bool TGuidelinesStraight<TLine>::Remove(TGuideline* aGuideline) {
    BeginUpdate();
    const int32_t index = fGuideLineList.IndexOf(dynamic_cast<TLine*>(aGuideline));
    if (index >= 0) {
        fGuideLineList.Delete(index);
    }
    EndUpdate();
    return index >= 0;
}

template <class TLine> void TGuidelinesStraight<TLine>::Clear() {
    BeginUpdate();
    fGuideLineList.Clear();
    EndUpdate();
}

template <class TLine>
int32_t TGuidelinesStraight<TLine>::PositionAtGuideLine(double aLow, double aHigh) const {
    int32_t result = -1;
    for (int32_t i = 0; i < fGuideLineList.Count(); ++i) {
        const double value = StraightValue(*fGuideLineList.Items(i));
        // Both ends are excluded and the last match wins. With lines at 10 and 20, the range 5 to
        // 25 gives index 1, while 10 to 20 gives -1.
        if (aLow < value && value < aHigh) {
            result = i;
        }
    }
    return result;
}

template <class TLine> void TGuidelinesStraight<TLine>::LoadFromStream(TStream& aStream) {
    BeginUpdate();
    try {
        // The old lines go before the count is read, so a stream that is already at its end leaves
        // an empty list. The nested update inside Clear does not reach zero here and stays silent.
        Clear();
        const uint16_t count = TryReadCountBE(aStream);
        // The count may promise more than the stream holds; reading stops at the end and the lines
        // read so far are kept.
        for (uint16_t i = 0; i < count && !StreamAtEnd(aStream); ++i) {
            uint8_t bytes[8];
            if (!TryReadBytes(aStream, bytes, 8)) {
                break;
            }
            int32_t value = 0;
            // A value that is no valid coordinate drops just this line. Its eight bytes are
            // already consumed, so the next one is read from the right place.
            if (StoredCoordinate(std::bit_cast<double>(LoadLittleEndian<uint64_t>(bytes)), value)) {
                Add(value);
            }
        }
    } catch (...) {
        EndUpdateNoNotify();
        throw;
    }
    EndUpdateNoNotify();
}

template <class TLine> void TGuidelinesStraight<TLine>::SaveToStream(TStream& aStream) const {
    const uint16_t count =
        StoredCount(fGuideLineList.Count(), StraightListName(static_cast<TLine*>(nullptr)));
    WriteUInt16BE(aStream, count);
    for (int32_t i = 0; i < count; ++i) {
        // Coordinates are stored as doubles, which hold every 32-bit integer exactly, so saving
        // and loading returns the same value.
        StreamWriteDouble(aStream, StraightValue(*fGuideLineList.Items(i)));
    }
}

// The template's methods are defined in this source file, so other units can link only against the
// kinds instantiated here. A further straight kind needs its own line, and overloads of the
// helpers above.
template class TGuidelinesStraight<TGuidelineHorizontal>;
template class TGuidelinesStraight<TGuidelineVertical>;

void TGuidelinesHorizontal::SortByValue() {
    BeginUpdate();
    fGuideLineList.Sort([](TGuidelineHorizontal* const& a, TGuidelineHorizontal* const& b) {
        // The operands are swapped to sort from the highest Y down: 700, 0, -200.
        return CompareValues(b->YValue(), a->YValue());
    });
    EndUpdate();
}

void TGuidelinesVertical::SortByValue() {
    BeginUpdate();
    fGuideLineList.Sort([](TGuidelineVertical* const& a, TGuidelineVertical* const& b) {
        // Verticals sort the other way round, from the lowest X up: -50, 0, 600.
        return CompareValues(a->XValue(), b->XValue());
    });
    EndUpdate();
}

TGuidelineDiagonal* TGuidelinesDiagonal::Add(TPoint Point1, TPoint Point2, double Angle,
                                             TGuideType GuideType) {
    BeginUpdate();
    auto line = std::make_unique<TGuidelineDiagonal>(this, GuideType);
    TGuidelineDiagonal* result = line.get();
    fGuideLineList.Add(std::move(line));
    // The list's update is open: the guideline's own notifications wait for its end.
    result->SetPoint1(Point1);
    result->SetPoint2(Point2);
    // SetAngle may turn the line into the angle kind, so SetGuideType has to come last. A
    // two-point line added with 45 degrees is briefly an angle line here and gets its own kind
    // back on the next call.
    result->SetAngle(Angle);
    result->SetGuideType(GuideType);
    EndUpdate();
    return result;
}

// The values are read from the source before Add changes the list. Angle() is the normalised
// angle, so a source set to -30 gives a copy holding 330; for a two-point line it is derived from
// the points.
TGuidelineDiagonal* TGuidelinesDiagonal::Duplicate(int32_t Index) {
    const TGuidelineDiagonal* source = fGuideLineList.Items(Index);
    return Add(source->Point1(), source->Point2(), source->Angle(), source->GuideType());
}

void TGuidelinesDiagonal::Delete(int32_t Index) {
    BeginUpdate();
    try {
        fGuideLineList.Delete(Index);
    } catch (...) {
        EndUpdateNoNotify();
        throw;
    }
    EndUpdate();
}

// Works by address as in the straight lists and destroys the line it finds. The notification is
// sent in either case.
bool TGuidelinesDiagonal::Remove(TGuideline* aGuideline) {
    BeginUpdate();
    const int32_t index = fGuideLineList.IndexOf(dynamic_cast<TGuidelineDiagonal*>(aGuideline));
    if (index >= 0) {
        fGuideLineList.Delete(index);
    }
    EndUpdate();
    return index >= 0;
}

void TGuidelinesDiagonal::Clear() {
    BeginUpdate();
    fGuideLineList.Clear();
    EndUpdate();
}

bool TGuidelinesDiagonal::GuidelineAtPos(const TCoordinatePoint& aPoint, double aMaxDistance, int32_t& aIndex,
                                         TCoordinatePoint& aCrossPoint) const {
    aIndex = -1;
    // The limit shrinks with each hit, so the nearest line wins and the first one wins a tie. With
    // a limit of 5 and distances 4, 3 and 3 the result is index 1. A line exactly at the limit is
    // not hit, and without a hit aCrossPoint stays untouched.
    double best = aMaxDistance;
    for (int32_t i = 0; i < fGuideLineList.Count(); ++i) {
        const TCoordinatePoint foot = fGuideLineList.Items(i)->NearestPointOnGuideline(aPoint);
        const double distance = std::hypot(foot.X - aPoint.X, foot.Y - aPoint.Y);
        if (distance < best) {
            best = distance;
            aIndex = i;
            aCrossPoint = foot;
        }
    }
    return aIndex >= 0;
}

int32_t TGuidelinesDiagonal::PositionAtGuideLine(const TCoordinatePoint& aPoint, double aMaxDistance) const {
    int32_t index = -1;
    TCoordinatePoint cross;
    GuidelineAtPos(aPoint, aMaxDistance, index, cross);
    return index;
}

// Groups the lines by the ordinal of their kind. Angle lines then go by rising angle; two-point
// lines by first point, then second, each with X rising and Y falling. So a first point of (0, 50)
// comes before (0, 10), and both before (5, 90).
void TGuidelinesDiagonal::SortByValue() {
    BeginUpdate();
    fGuideLineList.Sort([](TGuidelineDiagonal* const& a, TGuidelineDiagonal* const& b) {
        if (a->GuideType() != b->GuideType()) {
            return CompareValues(static_cast<int>(a->GuideType()), static_cast<int>(b->GuideType()));
        }
        if (a->GuideType() == TGuideType::gtDiagonalAngle) {
            return CompareValues(a->Angle(), b->Angle());
        }
        if (int c = CompareValues(a->Point1().X, b->Point1().X); c != 0) {
            return c;
        }
        if (int c = CompareValues(b->Point1().Y, a->Point1().Y); c != 0) {
            return c;
        }
        if (int c = CompareValues(a->Point2().X, b->Point2().X); c != 0) {
            return c;
        }
        return CompareValues(b->Point2().Y, a->Point2().Y);
    });
    EndUpdate();
}

void TGuidelinesDiagonal::LoadFromStream(TStream& aStream) {
    // Four coordinates and the angle as doubles, then the kind as a big-endian 32-bit ordinal.
    constexpr int64_t kEntrySize = 5 * 8 + 4;
    BeginUpdate();
    try {
        Clear();
        const uint16_t count = TryReadCountBE(aStream);
        for (uint16_t i = 0; i < count && !StreamAtEnd(aStream); ++i) {
            uint8_t bytes[kEntrySize];
            // An entry is read whole before it is judged, so skipping a bad one below leaves the
            // stream at the start of the next.
            if (!TryReadBytes(aStream, bytes, kEntrySize)) {
                break;
            }
            // The doubles lie at bytes 0, 8, 16, 24 and 32, in the order X and Y of the first
            // point, X and Y of the second, angle. The kind follows at byte 40, big-endian unlike
            // the doubles.
            const auto doubleAt = [&](int n) {
                return std::bit_cast<double>(LoadLittleEndian<uint64_t>(bytes + 8 * n));
            };
            TPoint p1;
            TPoint p2;
            TGuideType guideType = TGuideType::gtDiagonalAngle;
            // An entry that cannot be a guideline (a point that is not a 32-bit number, a kind that does
            // not exist) is left out; the rest of the list still loads.
            if (!StoredCoordinate(doubleAt(0), p1.X) || !StoredCoordinate(doubleAt(1), p1.Y) ||
                !StoredCoordinate(doubleAt(2), p2.X) || !StoredCoordinate(doubleAt(3), p2.Y) ||
                !TryOrdinalToEnum(LoadBigEndian<uint32_t>(bytes + 40), guideType)) {
                continue;
            }
            Add(p1, p2, doubleAt(4), guideType);
        }
    } catch (...) {
        EndUpdateNoNotify();
        throw;
    }
    EndUpdateNoNotify();
}

void TGuidelinesDiagonal::SaveToStream(TStream& aStream) const {
    const uint16_t count = StoredCount(fGuideLineList.Count(), u"diagonal");
    WriteUInt16BE(aStream, count);
    for (int32_t i = 0; i < count; ++i) {
        const TGuidelineDiagonal* line = fGuideLineList.Items(i);
        StreamWriteDouble(aStream, line->Point1().X);
        StreamWriteDouble(aStream, line->Point1().Y);
        StreamWriteDouble(aStream, line->Point2().X);
        StreamWriteDouble(aStream, line->Point2().Y);
        // For a two-point line this is the angle derived from its points. The entry has the same
        // layout for both kinds, and the kind tells which fields shape the line.
        StreamWriteDouble(aStream, line->Angle());
        StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(line->GuideType()));
    }
}

// ---------------------------------------------------------------------------------------------------
// TGuideLineSettings

TGuideLineSettings::TGuideLineSettings()
    : fGuidelinesDiagonal(std::make_unique<TGuidelinesDiagonal>()),
      fGuidelinesHorizontal(std::make_unique<TGuidelinesHorizontal>()),
      fGuidelinesVertical(std::make_unique<TGuidelinesVertical>()) {
    // All three lists share this callback, so a change in any guideline ends up as a change of the
    // settings.
    const auto changed = [this](TGuideLineList*) { Changed(); };
    fGuidelinesDiagonal->SetOnChange(changed);
    fGuidelinesHorizontal->SetOnChange(changed);
    fGuidelinesVertical->SetOnChange(changed);
}

// The lists are destroyed after this body. Detached first, they cannot call back into settings
// that are half gone.
TGuideLineSettings::~TGuideLineSettings() {
    fGuidelinesDiagonal->SetOnChange(nullptr);
    fGuidelinesHorizontal->SetOnChange(nullptr);
    fGuidelinesVertical->SetOnChange(nullptr);
}

void TGuideLineSettings::DoChange() {
    if (fOnChange) {
        fOnChange(this);
    }
}

void TGuideLineSettings::BeginUpdate() {
    ++fUpdateCount;
}

void TGuideLineSettings::EndUpdate() {
    --fUpdateCount;
    if (fUpdateCount == 0) {
        Changed();
    }
}

void TGuideLineSettings::Changed() {
    if (fUpdateCount == 0) {
        DoChange();
    }
}

void TGuideLineSettings::SetGuideLineStyle(TGuideLineStyle value) {
    if (fGuideLineStyle != value) {
        fGuideLineStyle = value;
        Changed();
    }
}

void TGuideLineSettings::SetGuideColor(TColor value) {
    if (fGuideColor != value) {
        fGuideColor = value;
        Changed();
    }
}

void TGuideLineSettings::SetLockGuideLines(bool value) {
    if (fLockGuideLines != value) {
        fLockGuideLines = value;
        Changed();
    }
}

void TGuideLineSettings::SetShowGuideLines(bool value) {
    if (fShowGuidelines != value) {
        fShowGuidelines = value;
        Changed();
    }
}

void TGuideLineSettings::SetSnapGuideLines(bool value) {
    if (fSnapGuideLines != value) {
        fSnapGuideLines = value;
        Changed();
    }
}

// Copies through a memory stream, so the lines are built anew and belong to this object's lists;
// none is shared with the source. A field added to the class is copied only once SaveToStream and
// LoadFromStream handle it.
void TGuideLineSettings::Assign(const TGuideLineSettings& aSettings) {
    BeginUpdate();
    try {
        TMemoryStream stream;
        aSettings.SaveToStream(stream);
        stream.SetPosition(0);
        LoadFromStream(stream);
    } catch (...) {
        // The load may have replaced some of the lists before it failed, so the listener is told
        // here as well.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Each list notifies on its own, which makes three notifications unless the caller opens an update
// around the call. Colour, style and the flags stay.
void TGuideLineSettings::Clear() {
    fGuidelinesDiagonal->Clear();
    fGuidelinesHorizontal->Clear();
    fGuidelinesVertical->Clear();
}

// The line's actual class picks the list. Null fails all three casts and gives false, as does a
// line its list does not hold.
bool TGuideLineSettings::RemoveGuideline(TGuideline* aGuideline) {
    if (dynamic_cast<TGuidelineHorizontal*>(aGuideline) != nullptr) {
        return fGuidelinesHorizontal->Remove(aGuideline);
    }
    if (dynamic_cast<TGuidelineVertical*>(aGuideline) != nullptr) {
        return fGuidelinesVertical->Remove(aGuideline);
    }
    if (dynamic_cast<TGuidelineDiagonal*>(aGuideline) != nullptr) {
        return fGuidelinesDiagonal->Remove(aGuideline);
    }
    return false;
}

void TGuideLineSettings::LoadFromStream(TStream& aStreamData) {
    // The fixed fields one after the other, each kept when the stream no longer holds it; the version
    // byte is read and not checked.
    uint8_t version = 0;
    uint8_t style = 0;
    // The chain stops at the first field the stream no longer holds, and the fields after it keep
    // their values. The order of the calls is therefore the order in the stream.
    if (TryReadByte(aStreamData, version) && TryReadBool(aStreamData, fShowGuidelines) &&
        TryReadBool(aStreamData, fSnapGuideLines) && TryReadBool(aStreamData, fLockGuideLines) &&
        TryReadByte(aStreamData, style)) {
        // A style this system does not have keeps the one there is.
        TryOrdinalToEnum(style, fGuideLineStyle);
        TryReadInt32LE(aStreamData, fGuideColor);
    }
    // The lists are read even when the fixed fields were cut short. Each then finds no count and
    // ends up empty, so a short stream still replaces the old guidelines.
    fGuidelinesHorizontal->LoadFromStream(aStreamData);
    fGuidelinesVertical->LoadFromStream(aStreamData);
    fGuidelinesDiagonal->LoadFromStream(aStreamData);
}

void TGuideLineSettings::SaveToStream(TStream& aStreamData) const {
    WriteUInt8(aStreamData, 1);
    StreamWriteBoolean(aStreamData, fShowGuidelines);
    StreamWriteBoolean(aStreamData, fSnapGuideLines);
    StreamWriteBoolean(aStreamData, fLockGuideLines);
    WriteUInt8(aStreamData, static_cast<uint8_t>(fGuideLineStyle));
    StreamWriteInteger(aStreamData, fGuideColor);
    // The lists carry no tag and no byte length. Their order and exact counts are all the reader
    // has to tell them apart.
    fGuidelinesHorizontal->SaveToStream(aStreamData);
    fGuidelinesVertical->SaveToStream(aStreamData);
    fGuidelinesDiagonal->SaveToStream(aStreamData);
}

void TGuideLineSettings::LoadFromFile(const std::u16string& aFilename) {
    TFileStream file(aFilename, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

void TGuideLineSettings::SaveToFile(const std::u16string& aFilename) const {
    // The record is built in memory first, so a failure while writing it out leaves the file
    // untouched.
    TMemoryStream stream;
    SaveToStream(stream);
    // A view into the stream's memory, not a copy, so the stream must outlive the write.
    const std::string_view bytes(reinterpret_cast<const char*>(stream.Memory()),
                                 static_cast<size_t>(stream.Size()));
    const int error = WriteFileReplacing(NativePath(aFilename), bytes);
    if (error != 0) {
        throw EFCreateError(Format(SFCreateError, {aFilename, SysErrorMessage(error)}));
    }
}

} // namespace qm
