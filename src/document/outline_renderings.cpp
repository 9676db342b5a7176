// The EPS and SVG texts of a layer's outline for the clipboard.
#include "document/outline_renderings.h"

#include "fontcontainer/font_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "geometry/contour_direction.h"
#include "geometry/contour_editing.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/datetime.h"
#include "rtl/streams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace qm {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Below 2^51 the sum with kRoundingShift has a spacing of 1, so that the sum is the value rounded.
constexpr double kExactRoundingLimit = 2251799813685248.0;
constexpr double kRoundingShift = 6755399441055744.0;

void AppendInteger(std::string& aText, int64_t aValue) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), aValue);
    aText.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

// The hundredths of aValue, halves to even, as RoundHalfEven(aValue * 100) gives them.
int64_t HundredthsOf(double aValue) {
    const double scaled = aValue * 100.0;
    if (std::fabs(scaled) < kExactRoundingLimit) {
        // Adding and taking away 1.5 * 2^52 rounds to an integer in the default rounding mode (halves to
        // even), as RoundHalfEven does, without the library call.
        return static_cast<int64_t>((scaled + kRoundingShift) - kRoundingShift);
    }
    return RoundHalfEven(scaled);
}

// The longest text PutHundredths writes: a sign, 17 digits, the point and two decimals.
constexpr size_t kHundredthsMaxLength = 24;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* PutDigitPair(char* p, uint64_t aPair) {
    p[0] = kDigitPairs[2 * aPair];
    p[1] = kDigitPairs[2 * aPair + 1];
    return p + 2;
}

// One or two digits of a value below 100.
inline char* PutSmall(char* p, uint64_t aValue) {
    if (aValue < 10) {
        *p = static_cast<char>('0' + aValue);
        return p + 1;
    }
    return PutDigitPair(p, aValue);
}

// The digits of a value of 10000 or more.
char* PutLongWhole(char* p, uint64_t aValue) {
    int digits = 5;
    for (uint64_t rest = aValue / 100000; rest != 0; rest /= 10) {
        ++digits;
    }
    // From the last digit back, two digits a step, into the room they take.
    char* const end = p + digits;
    char* d = end;
    while (aValue >= 100) {
        d -= 2;
        PutDigitPair(d, aValue % 100);
        aValue /= 100;
    }
    if (aValue >= 10) {
        PutDigitPair(d - 2, aValue);
    } else {
        d[-1] = static_cast<char>('0' + aValue);
    }
    return end;
}

// The digits of aValue. Coordinates seldom reach 10000 units: those take two steps at most, here.
inline char* PutWhole(char* p, uint64_t aValue) {
    if (aValue < 100) {
        return PutSmall(p, aValue);
    }
    if (aValue < 10000) {
        const uint32_t value = static_cast<uint32_t>(aValue);
        return PutDigitPair(PutSmall(p, value / 100u), value % 100u);
    }
    return PutLongWhole(p, aValue);
}

// Writes a count of hundredths with two decimals: the sign when aNegative, the whole units, the point
// and the hundredths.
inline char* PutHundredthsCount(char* p, uint64_t aMagnitude, bool aNegative) {
    if (aNegative) {
        *p++ = '-';
    }
    // Below 2^32 the division is done on 32 bits, which is quicker.
    if (aMagnitude <= UINT32_MAX) {
        const uint32_t magnitude = static_cast<uint32_t>(aMagnitude);
        p = PutWhole(p, magnitude / 100u);
        *p++ = '.';
        return PutDigitPair(p, magnitude % 100u);
    }
    p = PutWhole(p, aMagnitude / 100);
    *p++ = '.';
    return PutDigitPair(p, aMagnitude % 100);
}

// Writes the text of AppendHundredths at p; returns the end of what it wrote.
inline char* PutHundredths(char* p, double aValue) {
    const int64_t hundredths = HundredthsOf(aValue);
    const uint64_t magnitude =
        hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    return PutHundredthsCount(p, magnitude, hundredths < 0);
}

// The longest "%.2f" text of a double: a sign, 309 digits, the point and two decimals.
constexpr size_t kTwoDecimalsMaxLength = 320;
// Below 2^30 a product with 100 is within 2^-24 of the exact one.
constexpr double kQuickTwoDecimalsLimit = 1073741824.0;
// How near a half the rounded product may come and still round as the exact one would.
constexpr double kQuickTwoDecimalsMargin = 1e-6;

inline char* PutPoint(char* p, const TCoordinatePoint& aPoint, double aFactor, char aSeparator) {
    p = PutHundredths(p, aPoint.X * aFactor);
    *p++ = aSeparator;
    return PutHundredths(p, aPoint.Y * aFactor);
}

char* PutText(char* p, std::string_view aText) {
    for (const char c : aText) {
        *p++ = c;
    }
    return p;
}

// Room for one path line of either writer: three points and a few letters.
constexpr size_t kPathLineRoom = 6 * kHundredthsMaxLength + 32;

// Writes path lines straight into the end of a text: before each line it makes sure of room for the
// longest one, taking more (twice as much) only when that is short. The text gets its true length back
// when the writer ends.
class TPathLineWriter {
public:
    explicit TPathLineWriter(std::string& aText) : fText(aText), fUsed(aText.size()) {}
    TPathLineWriter(const TPathLineWriter&) = delete;
    TPathLineWriter& operator=(const TPathLineWriter&) = delete;
    ~TPathLineWriter() { fText.resize(fUsed); }

    // Where the next line goes; room for kPathLineRoom characters.
    char* Line() {
        if (fText.size() - fUsed < kPathLineRoom) {
            fText.resize(std::max(2 * fText.size(), fUsed + kPathLineRoom));
        }
        return fText.data() + fUsed;
    }
    // The line written up to aEnd.
    void Done(const char* aEnd) { fUsed = static_cast<size_t>(aEnd - fText.data()); }
    // Plain text of at most kPathLineRoom characters.
    void Append(std::string_view aText) { Done(PutText(Line(), aText)); }

private:
    std::string& fText;
    size_t fUsed;
};

// The contours of the chosen elements of the layer, decomposed and cubic, or none.
bool CollectContours(TGlyphLayerNew& aLayer, bool aWholeLayer, TOutlineContours& aContours) {
    TOutlineBase* outline = aLayer.Outline();
    if (outline == nullptr || outline->NumberOfContours() == 0) {
        return false;
    }
    TOutlineElements& elements = outline->Elements();
    std::vector<int32_t> chosen;
    if (aWholeLayer) {
        chosen.reserve(static_cast<size_t>(elements.Count()));
        for (int32_t i = 0; i < elements.Count(); ++i) {
            chosen.push_back(i);
        }
    } else if (TGlyphLayerSelection* selection = aLayer.Selection(); selection != nullptr) {
        const TElementSelection& selected = *selection->ElementSelection();
        for (int32_t i = 0; i < selected.Count(); ++i) {
            chosen.push_back(selected.Items(i));
        }
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    }
    for (int32_t index : chosen) {
        // A selection naming an element the outline no longer has contributes nothing.
        if (index >= 0 && index < elements.Count()) {
            elements.Items(index)->CopyDecomposed(aContours);
        }
    }
    if (aContours.Count() == 0) {
        return false;
    }
    aContours.SetAllBezierCurves(TBezierCurve::bcCubicCFF, 1.0);
    return true;
}

double ScaleOf(TGlyphLayerNew& aLayer, const TVectorImageSpace& aSpace) {
    const TFontContainer* font = aLayer.Font();
    const int32_t upm = font != nullptr ? font->GlobalMetrics()->fUnitsPerEm : 0;
    return upm > 0 ? aSpace.PixelsPerEm / upm : 1.0;
}

template <class F> void ForEachPoint(TOutlineContours& aContours, F&& aMap) {
    for (TContour* contour : aContours) {
        for (TTrueTypePoint* point : *contour) {
            point->Coordinate = aMap(point->Coordinate);
        }
    }
}

void WriteText(TStream& aStream, const std::string& aText) {
    aStream.WriteBuffer(aText.data(), static_cast<int64_t>(aText.size()));
}

void AppendLine(std::string& aText, std::string_view aLine) {
    aText.append(aLine);
    aText.append(kLineEnd);
}

// "m/d/yyyy h:mm AM/PM" of the local time now.
std::string LocalDateText() {
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDateTime(Now(), year, month, day, hour, minute, second, msec);
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%u/%u/%04u %d:%02u %s", unsigned(month), unsigned(day),
                  unsigned(year), hour12, unsigned(minute), hour < 12 ? "AM" : "PM");
    return buffer;
}

// LocalDateText, worked out again only when the second has changed: the local time reads the time zone
// afresh each time, which costs more than writing a glyph's whole outline.
const std::string& CreationDate() {
    thread_local std::time_t second = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != second || text.empty()) {
        second = now;
        text = LocalDateText();
    }
    return text;
}

// Walks the points of a contour as the two writers do: an on-curve point alone, an off-curve point with
// the next two (wrapping) as one cubic segment.
template <class OnPoint, class OnCurve>
void WalkContour(const TContour& aContour, OnPoint&& aOn, OnCurve&& aCurve) {
    const int32_t count = aContour.Count();
    int32_t i = 0;
    while (i < count) {
        const TTrueTypePoint* point = aContour.Items(i);
        if (point->OnCurve) {
            aOn(i, point->Coordinate);
            ++i;
        } else {
            aCurve(point->Coordinate, aContour.PointNear(i, 1)->Coordinate,
                   aContour.PointNear(i, 2)->Coordinate);
            i += 3;
        }
    }
}

} // namespace

TVectorImageSpace TVectorImageSpace::FromSettings(const TAppSettings& aSettings) {
    return {aSettings.VectorImageEPSPixelsPerEm, aSettings.VectorImageEPSOriginX,
            aSettings.VectorImageEPSOriginY};
}

int64_t RoundHalfEven(double aValue) {
    // The default rounding mode rounds halves to even.
    const double rounded = std::nearbyint(aValue);
    if (!(std::fabs(rounded) < 9.0e18)) {
        return rounded < 0 ? INT64_MIN : (rounded > 0 ? INT64_MAX : 0);
    }
    return static_cast<int64_t>(rounded);
}

void AppendTwoDecimals(std::string& aText, double aValue) {
    char buffer[kTwoDecimalsMaxLength];
    const double scaled = aValue * 100.0;
    if (std::fabs(scaled) < kQuickTwoDecimalsLimit) {
        // The exact product lies within 2^-24 of the rounded one: away from a half, the nearest whole
        // number of hundredths is the same for both, and that is what the exact decimal rounds to.
        const double rounded = (scaled + kRoundingShift) - kRoundingShift;
        if (std::fabs(scaled - rounded) < 0.5 - kQuickTwoDecimalsMargin) {
            const double magnitude = std::fabs(rounded);
            // The sign as the library writes it: also for a value that rounds to zero, and for -0.
            char* end = PutHundredthsCount(buffer, static_cast<uint64_t>(magnitude), std::signbit(aValue));
            aText.append(buffer, static_cast<size_t>(end - buffer));
            return;
        }
    }
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), aValue, std::chars_format::fixed, 2);
    aText.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

void AppendHundredths(std::string& aText, double aValue) {
    char buffer[kHundredthsMaxLength];
    aText.append(buffer, static_cast<size_t>(PutHundredths(buffer, aValue) - buffer));
}

namespace {

// The path lines of AddContourToEPS.
void WriteEPSContour(TPathLineWriter& aLines, const TContour& aContour, double aFactor) {
    if (aContour.Count() == 0) {
        return;
    }
    WalkContour(
        aContour,
        [&](int32_t aIndex, const TCoordinatePoint& aPoint) {
            char* p = PutPoint(aLines.Line(), aPoint, aFactor, ' ');
            aLines.Done(PutText(p, aIndex == 0 ? " m\r\n" : " l\r\n"));
        },
        [&](const TCoordinatePoint& aControl1, const TCoordinatePoint& aControl2,
            const TCoordinatePoint& aEnd) {
            char* p = PutPoint(aLines.Line(), aControl1, aFactor, ' ');
            *p++ = ' ';
            p = PutPoint(p, aControl2, aFactor, ' ');
            *p++ = ' ';
            p = PutPoint(p, aEnd, aFactor, ' ');
            aLines.Done(PutText(p, " c\r\n"));
        });
    char* p = PutPoint(aLines.Line(), aContour.Items(0)->Coordinate, aFactor, ' ');
    aLines.Done(PutText(p, " l\r\ns\r\n"));
}

// The path data of ContourToSVGPathData.
void WriteSVGPathData(TPathLineWriter& aText, const TContour& aContour, double aFactor) {
    aText.Append("d=\"");
    bool first = true;
    WalkContour(
        aContour,
        [&](int32_t, const TCoordinatePoint& aPoint) {
            char* p = PutText(aText.Line(), first ? "M " : " L ");
            first = false;
            aText.Done(PutPoint(p, aPoint, aFactor, ','));
        },
        [&](const TCoordinatePoint& aControl1, const TCoordinatePoint& aControl2,
            const TCoordinatePoint& aEnd) {
            char* p = PutText(aText.Line(), " C ");
            p = PutPoint(p, aControl1, aFactor, ',');
            *p++ = ' ';
            p = PutPoint(p, aControl2, aFactor, ',');
            *p++ = ' ';
            aText.Done(PutPoint(p, aEnd, aFactor, ','));
            first = false;
        });
    aText.Append(" z\"");
}

} // namespace

void AddContourToEPS(std::string& aLines, const TContour& aContour, double aFactor) {
    TPathLineWriter lines(aLines);
    WriteEPSContour(lines, aContour, aFactor);
}

std::string ContourToSVGPathData(const TContour& aContour, double aFactor) {
    std::string data;
    {
        TPathLineWriter text(data);
        WriteSVGPathData(text, aContour, aFactor);
    }
    return data;
}

namespace {

// The EPS text of contours collected for the clipboard; transforms and rotates them in place.
void WriteEPSText(TStream& aStream, TOutlineContours& aContours, double aScale,
                  const TVectorImageSpace& aSpace) {
    const double s = aScale;
    ForEachPoint(aContours, [&](const TCoordinatePoint& p) {
        return TCoordinatePoint{s * p.X + aSpace.OriginX, s * p.Y - aSpace.OriginY};
    });
    const TDoubleRect box = aContours.CalculateContourVisualBoundings();

    std::string text;
    text.reserve(1024 + static_cast<size_t>(aContours.Count()) * 256);
    text.append("%!PS-Adobe-3.0\r\n"
                "%%Creator: Quillmoor\r\n"
                "%%Title: Glyph outline\r\n"
                "%%CreationDate: ");
    AppendLine(text, CreationDate());
    text.append("%%Canvassize: 16383\r\n"
                "%%BoundingBox: ");
    for (double side : {box.Left, box.Top, box.Right, box.Bottom}) {
        AppendInteger(text, RoundHalfEven(side));
        text.push_back(' ');
    }
    text.pop_back();
    text.append(kLineEnd);
    text.append("%%DocumentNeededResources: procset Adobe_packedarray 2.0 0\r\n"
                "%%+ procset Adobe_IllustratorA_AI3 1.0 1\r\n"
                "%AI3_ColorUsage: Color\r\n"
                "%AI3_TemplateBox: 298 -421 298 -421\r\n"
                "%AI5_ArtSize: 595.28 841.89\r\n"
                "%%PageOrigin:0 0\r\n"
                "%%EndComments\r\n"
                "%%BeginProlog\r\n"
                "%%EndProlog\r\n"
                "%%BeginSetup\r\n"
                "%%EndSetup\r\n"
                "0 A\r\n"
                "u\r\n"
                "0 O\r\n"
                "1 1 0 0 k\r\n"
                "0 J 0 j 1 w 10 M []0 d\r\n");
    {
        TPathLineWriter lines(text);
        for (TContour* contour : aContours) {
            StartWithON(*contour);
            WriteEPSContour(lines, *contour, 1.0);
        }
    }
    text.append("U\r\n"
                "%%PageTrailer\r\n"
                "showpage\r\n"
                "%%Trailer\r\n"
                "%%EOF\r\n");
    WriteText(aStream, text);
}

// The SVG text of contours collected for the clipboard; orders, transforms and rotates them in place.
void WriteSVGText(TStream& aStream, TOutlineContours& aContours, double aScale,
                  const TVectorImageSpace& aSpace) {
    aContours.OrderBySVG();
    const TDoubleRect before = aContours.CalculateContourVisualBoundings();
    const double s = aScale;
    const double mirror = before.Top + before.Bottom + aSpace.OriginY;
    ForEachPoint(aContours, [&](const TCoordinatePoint& p) {
        return TCoordinatePoint{s * p.X + aSpace.OriginX, mirror - s * p.Y};
    });
    const TDoubleRect box = aContours.CalculateContourVisualBoundings();

    std::string text;
    text.reserve(1024 + static_cast<size_t>(aContours.Count()) * 256);
    text.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
                "<!-- Created with Quillmoor -->\r\n"
                "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
                "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"");
    AppendInteger(text, RoundHalfEven(box.Right - box.Left));
    text.append("\" height=\"");
    AppendInteger(text, RoundHalfEven(box.Bottom - box.Top));
    text.append("\">\r\n"
                "<inkscape:clipboard min=\"");
    AppendTwoDecimals(text, box.Left);
    text.push_back(',');
    AppendTwoDecimals(text, box.Top);
    text.append("\" max=\"");
    AppendTwoDecimals(text, box.Right);
    text.push_back(',');
    AppendTwoDecimals(text, box.Bottom);
    text.append("\" />\r\n");
    ForEachPoint(aContours, [&](const TCoordinatePoint& p) {
        return TCoordinatePoint{p.X - box.Left, p.Y - box.Top};
    });
    {
        TPathLineWriter lines(text);
        int32_t index = 0;
        for (TContour* contour : aContours) {
            StartWithON(*contour);
            const bool clockwise = ContourDirection(*contour) == TContourDirection::cdClockwise;
            lines.Append("<path id=\"path");
            char* const number = lines.Line();
            lines.Done(std::to_chars(number, number + kPathLineRoom, index++).ptr);
            lines.Append(clockwise ? "\" fill=\"#000000\" fill-rule=\"evenodd\" stroke=\"none\" "
                                   : "\" fill=\"#cccccc\" fill-rule=\"evenodd\" stroke=\"none\" ");
            WriteSVGPathData(lines, *contour, 1.0);
            lines.Append(" />\r\n");
        }
    }
    text.append("</svg>\r\n");
    WriteText(aStream, text);
}

} // namespace

bool SaveOutlineAsEPSToStream(TStream& aStream, TGlyphLayerNew& aLayer, bool aWholeLayer,
                              const TVectorImageSpace& aSpace) {
    TOutlineContours contours;
    if (!CollectContours(aLayer, aWholeLayer, contours)) {
        return false;
    }
    WriteEPSText(aStream, contours, ScaleOf(aLayer, aSpace), aSpace);
    return true;
}

bool SaveOutlineAsSVGToStream(TStream& aStream, TGlyphLayerNew& aLayer, bool aWholeLayer,
                              const TVectorImageSpace& aSpace) {
    TOutlineContours contours;
    if (!CollectContours(aLayer, aWholeLayer, contours)) {
        return false;
    }
    WriteSVGText(aStream, contours, ScaleOf(aLayer, aSpace), aSpace);
    return true;
}

bool SaveOutlineAsEPSAndSVGToStreams(TStream& aEPSStream, TStream& aSVGStream, TGlyphLayerNew& aLayer,
                                     bool aWholeLayer, const TVectorImageSpace& aSpace) {
    TOutlineContours contours;
    if (!CollectContours(aLayer, aWholeLayer, contours)) {
        return false;
    }
    // The EPS text moves the points and turns a contour that starts off the curve to start on it; the
    // SVG text then takes the contours back as they were collected, the points' coordinates and each
    // contour's first point put back, instead of a copy of every point.
    std::vector<TCoordinatePoint> collected;
    std::vector<TTrueTypePoint*> firsts;
    size_t points = 0;
    for (const TContour* contour : contours) {
        points += static_cast<size_t>(contour->Count());
    }
    collected.reserve(points);
    firsts.reserve(static_cast<size_t>(contours.Count()));
    for (TContour* contour : contours) {
        firsts.push_back(contour->Count() > 0 ? contour->Items(0) : nullptr);
        for (const TTrueTypePoint* point : *contour) {
            collected.push_back(point->Coordinate);
        }
    }
    const double scale = ScaleOf(aLayer, aSpace);
    WriteEPSText(aEPSStream, contours, scale, aSpace);
    size_t next = 0;
    for (int32_t c = 0; c < contours.Count(); ++c) {
        TContour& contour = *contours.Items(c);
        if (TTrueTypePoint* first = firsts[static_cast<size_t>(c)]; first != nullptr) {
            contour.SetFirstPoint(contour.IndexOf(first));
        }
        for (TTrueTypePoint* point : contour) {
            point->Coordinate = collected[next++];
        }
    }
    WriteSVGText(aSVGStream, contours, scale, aSpace);
    return true;
}

} // namespace qm
