#pragma once
// The per-project drawing and snapping settings of the glyph editor, each a small record with a change
// notification, a copy operation and a versioned stream form of its own: the anchors, the metric
// reference lines, the grid and the guidelines (horizontal, vertical and diagonal lines with their
// style, colour and show/snap/lock switches). The project settings block stores one of each.
//
// The anchor, metric and grid records read with checked reads: a record cut short raises EReadError.
// The guideline record takes what it gets: a fixed field the stream no longer holds keeps its value, a
// list stops at the end of the stream, and an entry whose point is not a number or lies outside the
// 32-bit range is skipped. Its lists count in 16 bits: a list of more than 65,535 guidelines stores its
// first 65,535, with a warning to the log and to TWarningCollector.

#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/line_double.h"
#include "foundation/base_object.h"
#include "foundation/colors.h"
#include "foundation/enum_ordinals.h"
#include "rtl/geometry_types.h"
#include "rtl/lists.h"
#include "rtl/sets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class TStream;

// ---------------------------------------------------------------------------------------------------
// Anchors

using TOnAnchorSettingsChanged = std::function<void(TObjectEx* Sender)>;

class TAnchorSettings : public TObjectEx {
    QM_CLASS(TAnchorSettings, TObjectEx, .LogTagName = u"AnchorSettings")
public:
    TAnchorSettings() = default;
    TAnchorSettings(const TAnchorSettings&) = delete;
    TAnchorSettings& operator=(const TAnchorSettings&) = delete;

    TColor Color() const { return fColor; }
    void SetColor(TColor value);
    bool Locked() const { return fLocked; }
    void SetLocked(bool value);
    bool Visible() const { return fVisible; }
    void SetVisible(bool value);
    const TOnAnchorSettingsChanged& OnChange() const { return fOnChange; }
    void SetOnChange(TOnAnchorSettingsChanged value) { fOnChange = std::move(value); }

    // Copies every value and notifies once, whether anything differed or not.
    void Assign(const TAnchorSettings& aSettings);
    // Version 1 only; another version is logged and nothing more is read. No notification.
    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;

private:
    void Changed();

    TColor fColor = 128;
    bool fLocked = false;
    TOnAnchorSettingsChanged fOnChange;
    bool fVisible = true;
};

// ---------------------------------------------------------------------------------------------------
// Metric reference lines

enum class TMetricReferenceLine : uint8_t {
    mrlBaseLine,
    mrlCapHeight,
    mrlLeftSideBearing,
    mrlRightSideBearing,
    mrlTypoAscender,
    mrlTypoDescender,
    mrlWinAscent,
    mrlWinDescent,
    mrlXHeight,
    mrlYAxis,
    mrlTopSideBearing,
    mrlBottomSideBearing
};
QM_ENUM_COUNT_FROM_LAST(TMetricReferenceLine, mrlBottomSideBearing)

// Stored in 16 bits, bit n for the line of ordinal n; the bits above the last line are kept as read.
using TMetricReferenceLines = TSet<TMetricReferenceLine, 16>;

using TOnMetricsSettingsChange = std::function<void(TObjectEx* Sender)>;

class TMetricsSettings : public TObjectEx {
    QM_CLASS(TMetricsSettings, TObjectEx, .LogTagName = u"MetricsSettings")
public:
    // Every line except the typographic ascender and descender.
    static constexpr uint16_t kDefaultLines = 4047;

    TMetricsSettings();
    TMetricsSettings(const TMetricsSettings&) = delete;
    TMetricsSettings& operator=(const TMetricsSettings&) = delete;

    TMetricReferenceLines Lines() const { return fLines; }
    void SetLines(TMetricReferenceLines value);
    TColor LineColor() const { return fLineColor; }
    void SetLineColor(TColor value);
    int32_t LineStyle() const { return fLineStyle; }
    void SetLineStyle(int32_t value);
    bool Visible() const { return fVisible; }
    void SetVisible(bool value);
    bool Locked() const { return fLocked; }
    void SetLocked(bool value);
    const TOnMetricsSettingsChange& OnChange() const { return fOnChange; }
    void SetOnChange(TOnMetricsSettingsChange value) { fOnChange = std::move(value); }

    void Assign(const TMetricsSettings& aSettings);
    // Written as version 2; version 1 has no Locked, a version of 0 or below nothing after it, and a
    // newer one is read as version 1.
    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;

private:
    void Changed();

    bool fLocked = false;
    bool fVisible = true;
    TMetricReferenceLines fLines;
    TColor fLineColor = 155871;
    int32_t fLineStyle = 1;
    TOnMetricsSettingsChange fOnChange;
};

// ---------------------------------------------------------------------------------------------------
// Grid

using TOnGridSettingsChanged = std::function<void(TObjectEx* Sender)>;

class TGridSettings : public TObjectEx {
    QM_CLASS(TGridSettings, TObjectEx, .LogTagName = u"GridSettings")
public:
    TGridSettings() = default;
    TGridSettings(const TGridSettings&) = delete;
    TGridSettings& operator=(const TGridSettings&) = delete;

    TColor LineColor() const { return fLineColor; }
    void SetLineColor(TColor value);
    int32_t LineStyle() const { return fLineStyle; }
    void SetLineStyle(int32_t value);
    bool Slanted() const { return fSlanted; }
    void SetSlanted(bool value);
    int32_t MinGridPixel() const { return fMinGridPixel; }
    void SetMinGridPixel(int32_t value);
    int32_t MinGridUnits() const { return fMinGridUnits; }
    void SetMinGridUnits(int32_t value);
    bool SnapToGrid() const { return fSnapToGrid; }
    void SetSnapToGrid(bool value);
    bool Visible() const { return fVisible; }
    void SetVisible(bool value);
    const TOnGridSettingsChanged& OnChange() const { return fOnChange; }
    void SetOnChange(TOnGridSettingsChanged value) { fOnChange = std::move(value); }

    void Assign(const TGridSettings& aSettings);
    // Written as version 3; versions 1 and 2 lack the later fields; another version is logged and
    // nothing more is read.
    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;

private:
    void Changed();

    TColor fLineColor = 16754342;
    int32_t fLineStyle = 0;
    bool fSlanted = false;
    int32_t fMinGridPixel = 16;
    int32_t fMinGridUnits = 100;
    bool fSnapToGrid = false;
    TOnGridSettingsChanged fOnChange;
    bool fVisible = false;
};

// ---------------------------------------------------------------------------------------------------
// Guidelines

class TGuideLineList;

// One guideline. Every guideline keeps the list that made it as its parent and tells that list when
// one of its values changes.
class TGuideline {
public:
    TGuideline(TGuideLineList* aParent, TGuideType aGuideType) : fParent(aParent), fGuideType(aGuideType) {}
    TGuideline(const TGuideline&) = delete;
    TGuideline& operator=(const TGuideline&) = delete;
    virtual ~TGuideline();

    TGuideType GuideType() const { return fGuideType; }
    TGuideLineList* Parent() const { return fParent; }

    // Two points on the guideline's infinite line.
    virtual TLineDouble GetLine() const;
    virtual std::u16string ToString() const;
    virtual std::u16string LocationToStr() const;
    // Shifts the guideline, without a notification.
    virtual void Move(int32_t aDiffX, int32_t aDiffY);

    // "Horizontal", "Vertical", or "Diagonal" for both diagonal kinds.
    std::u16string TypeToStr() const;
    // The foot of the perpendicular from aPoint; aPoint itself on a guideline whose points coincide.
    TCoordinatePoint NearestPointOnGuideline(const TCoordinatePoint& aPoint) const;
    // The crossing with aMoveLine, both taken as infinite lines; false when they are parallel or the
    // same line.
    bool CalcCrossPoint(const TLineDouble& aMoveLine, TCoordinatePoint& aCrossPoint) const;

protected:
    void NotifyParent();

    TGuideLineList* fParent;
    TGuideType fGuideType;
};

class TGuidelineHorizontal : public TGuideline {
public:
    explicit TGuidelineHorizontal(TGuideLineList* aParent) : TGuideline(aParent, TGuideType::gtHorizontal) {}
    int32_t YValue() const { return fYValue; }
    void SetYValue(int32_t value);

    TLineDouble GetLine() const override;
    std::u16string ToString() const override;
    std::u16string LocationToStr() const override;
    void Move(int32_t aDiffX, int32_t aDiffY) override;

private:
    int32_t fYValue = 0;
};

class TGuidelineVertical : public TGuideline {
public:
    explicit TGuidelineVertical(TGuideLineList* aParent) : TGuideline(aParent, TGuideType::gtVertical) {}
    int32_t XValue() const { return fXValue; }
    void SetXValue(int32_t value);

    TLineDouble GetLine() const override;
    std::u16string ToString() const override;
    std::u16string LocationToStr() const override;
    void Move(int32_t aDiffX, int32_t aDiffY) override;

private:
    int32_t fXValue = 0;
};

// A guideline through Point1 at Angle degrees (gtDiagonalAngle) or through Point1 and Point2
// (gtDiagonalPoints).
class TGuidelineDiagonal : public TGuideline {
public:
    TGuidelineDiagonal(TGuideLineList* aParent, TGuideType aGuideType) : TGuideline(aParent, aGuideType) {}

    // gtDiagonalAngle: the stored angle. gtDiagonalPoints: the direction from Point1 to Point2 in degrees
    // counter-clockwise from +x (90 when the points coincide). 0 for another type. A negative result
    // has 360 added once.
    double Angle() const;
    // A different value is stored, makes the guideline gtDiagonalAngle and notifies.
    void SetAngle(double value);
    TPoint Point1() const { return fPoint1; }
    void SetPoint1(TPoint value);
    TPoint Point2() const { return fPoint2; }
    void SetPoint2(TPoint value);
    // Only the list sets the kind a guideline is created with.
    void SetGuideType(TGuideType value) { fGuideType = value; }

    TLineDouble GetLine() const override;
    std::u16string ToString() const override;
    std::u16string LocationToStr() const override;
    void Move(int32_t aDiffX, int32_t aDiffY) override;

    // The crossing with the vertical line x = XCor.
    bool HasNearestHorizontalOnGuideline(double XCor, TCoordinatePoint& TheCrossPoint) const;
    // The crossing with the horizontal line y = YCor.
    bool HasNearestVerticalOnGuideline(double YCor, TCoordinatePoint& TheCrossPoint) const;

private:
    double fAngle = 0;
    TPoint fPoint1;
    TPoint fPoint2;
};

using TOnGuideLineChanged = std::function<void(TGuideLineList* Sender)>;

// The change notification shared by the three guideline lists: edits run inside BeginUpdate/EndUpdate,
// and the EndUpdate that brings the count back to 0 notifies.
class TGuideLineList {
public:
    // The most guidelines a list stores: its count is 16 bits.
    static constexpr int32_t kMaxStoredGuidelines = 65535;

    TGuideLineList() = default;
    TGuideLineList(const TGuideLineList&) = delete;
    TGuideLineList& operator=(const TGuideLineList&) = delete;
    virtual ~TGuideLineList();

    const TOnGuideLineChanged& OnChange() const { return fOnChange; }
    void SetOnChange(TOnGuideLineChanged value) { fOnChange = std::move(value); }

    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate();
    // Back to the previous count without a notification.
    void EndUpdateNoNotify() { --fUpdateCount; }
    // Notifies unless an update is open.
    void Changed();

protected:
    // The stored count of a list of aCount guidelines, warning when the 16 bits cannot hold it.
    static uint16_t StoredCount(int32_t aCount, std::u16string_view aListName);

private:
    TOnGuideLineChanged fOnChange;
    int32_t fUpdateCount = 0;
};

// The horizontal and vertical lists: one integer value per guideline (Y, respectively X), stored as a
// big-endian 16-bit count and one little-endian double per guideline.
template <class TLine> class TGuidelinesStraight : public TGuideLineList {
public:
    TGuidelinesStraight() = default;

    int32_t Count() const { return fGuideLineList.Count(); }
    TLine* Get(int32_t Index) const { return fGuideLineList.Items(Index); }
    // A guideline at aValue rounded to the nearest integer (halves to even), appended.
    TLine* Add(double aValue);
    // The first guideline within 1e-7 of aValue, else nullptr.
    TLine* Find(double aValue) const;
    TLine* Force(double aValue);
    void Delete(int32_t Index);
    bool Remove(TGuideline* aGuideline);
    void Clear();
    // The index of the last guideline strictly between aLow and aHigh, or -1.
    int32_t PositionAtGuideLine(double aLow, double aHigh) const;

    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;

protected:
    TObjectList<TLine> fGuideLineList;
};

class TGuidelinesHorizontal : public TGuidelinesStraight<TGuidelineHorizontal> {
public:
    // By descending Y.
    void SortByValue();
};

class TGuidelinesVertical : public TGuidelinesStraight<TGuidelineVertical> {
public:
    // By ascending X.
    void SortByValue();
};

class TGuidelinesDiagonal : public TGuideLineList {
public:
    int32_t Count() const { return fGuideLineList.Count(); }
    TGuidelineDiagonal* Get(int32_t Index) const { return fGuideLineList.Items(Index); }
    TGuidelineDiagonal* Add(TPoint Point1, TPoint Point2, double Angle, TGuideType GuideType);
    // A copy of the guideline at Index (its points, Angle as the property gives it, and its type).
    TGuidelineDiagonal* Duplicate(int32_t Index);
    void Delete(int32_t Index);
    bool Remove(TGuideline* aGuideline);
    void Clear();

    // The guideline whose infinite line passes nearest to aPoint, closer than aMaxDistance (the earlier
    // one on a tie), with the foot of the perpendicular from aPoint; aIndex is -1 when there is none.
    bool GuidelineAtPos(const TCoordinatePoint& aPoint, double aMaxDistance, int32_t& aIndex,
                        TCoordinatePoint& aCrossPoint) const;
    int32_t PositionAtGuideLine(const TCoordinatePoint& aPoint, double aMaxDistance) const;
    // By type; angle guidelines by ascending Angle, the others by Point1.X ascending, Point1.Y
    // descending, Point2.X ascending, Point2.Y descending.
    void SortByValue();

    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;

private:
    TObjectList<TGuidelineDiagonal> fGuideLineList;
};

using TGuideLineSettingChanged = std::function<void(TObjectEx* Sender)>;

class TGuideLineSettings : public TObjectEx {
    QM_CLASS(TGuideLineSettings, TObjectEx, .LogTagName = u"GuideLineSettings")
public:
    TGuideLineSettings();
    TGuideLineSettings(const TGuideLineSettings&) = delete;
    TGuideLineSettings& operator=(const TGuideLineSettings&) = delete;
    ~TGuideLineSettings() override;

    TGuideLineStyle GuideLineStyle() const { return fGuideLineStyle; }
    void SetGuideLineStyle(TGuideLineStyle value);
    TColor GuideColor() const { return fGuideColor; }
    void SetGuideColor(TColor value);
    TGuidelinesDiagonal* GuidelinesDiagonal() const { return fGuidelinesDiagonal.get(); }
    TGuidelinesHorizontal* GuidelinesHorizontal() const { return fGuidelinesHorizontal.get(); }
    TGuidelinesVertical* GuidelinesVertical() const { return fGuidelinesVertical.get(); }
    bool LockGuideLines() const { return fLockGuideLines; }
    void SetLockGuideLines(bool value);
    bool ShowGuideLines() const { return fShowGuidelines; }
    void SetShowGuideLines(bool value);
    bool SnapGuideLines() const { return fSnapGuideLines; }
    void SetSnapGuideLines(bool value);
    const TGuideLineSettingChanged& OnChange() const { return fOnChange; }
    void SetOnChange(TGuideLineSettingChanged value) { fOnChange = std::move(value); }

    virtual void DoChange();
    virtual void BeginUpdate();
    virtual void EndUpdate();

    // A copy through the stream form, with one notification at the end.
    void Assign(const TGuideLineSettings& aSettings);
    // The diagonal, horizontal and vertical lists emptied.
    void Clear();
    // Removes the guideline from the list of its kind; true when it was there.
    bool RemoveGuideline(TGuideline* aGuideline);

    void LoadFromStream(TStream& aStreamData);
    void SaveToStream(TStream& aStreamData) const;
    void LoadFromFile(const std::u16string& aFilename);
    void SaveToFile(const std::u16string& aFilename) const;

private:
    void Changed();

    std::unique_ptr<TGuidelinesDiagonal> fGuidelinesDiagonal;
    std::unique_ptr<TGuidelinesHorizontal> fGuidelinesHorizontal;
    std::unique_ptr<TGuidelinesVertical> fGuidelinesVertical;
    bool fShowGuidelines = true;
    bool fSnapGuideLines = false;
    bool fLockGuideLines = false;
    TGuideLineStyle fGuideLineStyle = TGuideLineStyle::glsLine;
    TColor fGuideColor = 0;
    TGuideLineSettingChanged fOnChange;
    int32_t fUpdateCount = 0;
};

} // namespace qm
