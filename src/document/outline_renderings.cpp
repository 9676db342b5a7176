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
    aText.append(buffer, result.ptr);
}

// The "%f" of the template: two decimals of the value as it stands, "." as separator.
void AppendFixed2(std::string& aText, double aValue) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), aValue, std::chars_format::fixed, 2);
    aText.append(buffer, result.ptr);
}

void AppendPoint(std::string& aText, const TCoordinatePoint& aPoint, double aFactor, char aSeparator) {
    AppendHundredths(aText, aPoint.X * aFactor);
    aText.push_back(aSeparator);
    AppendHundredths(aText, aPoint.Y * aFactor);
}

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

void AppendHundredths(std::string& aText, double aValue) {
    const double scaled = aValue * 100.0;
    int64_t hundredths = 0;
    if (std::fabs(scaled) < kExactRoundingLimit) {
        // Adding and taking away 1.5 * 2^52 rounds to an integer in the default rounding mode (halves to
        // even), as RoundHalfEven does, without the library call.
        hundredths = static_cast<int64_t>((scaled + kRoundingShift) - kRoundingShift);
    } else {
        hundredths = RoundHalfEven(scaled);
    }
    uint64_t magnitude =
        hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    // Written backwards into a buffer and appended at once: the writers call this for every coordinate.
    char buffer[32];
    char* const end = buffer + sizeof(buffer);
    char* p = end;
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (hundredths < 0) {
        *--p = '-';
    }
    aText.append(p, end);
}

void AddContourToEPS(std::string& aLines, const TContour& aContour, double aFactor) {
    if (aContour.Count() == 0) {
        return;
    }
    WalkContour(
        aContour,
        [&](int32_t aIndex, const TCoordinatePoint& aPoint) {
            AppendPoint(aLines, aPoint, aFactor, ' ');
            aLines.append(aIndex == 0 ? " m" : " l");
            aLines.append(kLineEnd);
        },
        [&](const TCoordinatePoint& aControl1, const TCoordinatePoint& aControl2,
            const TCoordinatePoint& aEnd) {
            AppendPoint(aLines, aControl1, aFactor, ' ');
            aLines.push_back(' ');
            AppendPoint(aLines, aControl2, aFactor, ' ');
            aLines.push_back(' ');
            AppendPoint(aLines, aEnd, aFactor, ' ');
            aLines.append(" c");
            aLines.append(kLineEnd);
        });
    AppendPoint(aLines, aContour.Items(0)->Coordinate, aFactor, ' ');
    aLines.append(" l");
    aLines.append(kLineEnd);
    AppendLine(aLines, "s");
}

std::string ContourToSVGPathData(const TContour& aContour, double aFactor) {
    std::string data = "d=\"";
    bool first = true;
    WalkContour(
        aContour,
        [&](int32_t, const TCoordinatePoint& aPoint) {
            data.append(first ? "M " : " L ");
            first = false;
            AppendPoint(data, aPoint, aFactor, ',');
        },
        [&](const TCoordinatePoint& aControl1, const TCoordinatePoint& aControl2,
            const TCoordinatePoint& aEnd) {
            data.append(" C ");
            AppendPoint(data, aControl1, aFactor, ',');
            data.push_back(' ');
            AppendPoint(data, aControl2, aFactor, ',');
            data.push_back(' ');
            AppendPoint(data, aEnd, aFactor, ',');
            first = false;
        });
    data.append(" z\"");
    return data;
}

bool SaveOutlineAsEPSToStream(TStream& aStream, TGlyphLayerNew& aLayer, bool aWholeLayer,
                              const TVectorImageSpace& aSpace) {
    TOutlineContours contours;
    if (!CollectContours(aLayer, aWholeLayer, contours)) {
        return false;
    }
    const double s = ScaleOf(aLayer, aSpace);
    ForEachPoint(contours, [&](const TCoordinatePoint& p) {
        return TCoordinatePoint{s * p.X + aSpace.OriginX, s * p.Y - aSpace.OriginY};
    });
    const TDoubleRect box = contours.CalculateContourVisualBoundings();

    std::string text;
    text.reserve(1024 + static_cast<size_t>(contours.Count()) * 256);
    AppendLine(text, "%!PS-Adobe-3.0");
    AppendLine(text, "%%Creator: Quillmoor");
    AppendLine(text, "%%Title: Glyph outline");
    text.append("%%CreationDate: ");
    AppendLine(text, CreationDate());
    AppendLine(text, "%%Canvassize: 16383");
    text.append("%%BoundingBox: ");
    for (double side : {box.Left, box.Top, box.Right, box.Bottom}) {
        AppendInteger(text, RoundHalfEven(side));
        text.push_back(' ');
    }
    text.pop_back();
    text.append(kLineEnd);
    for (std::string_view line :
         {"%%DocumentNeededResources: procset Adobe_packedarray 2.0 0",
          "%%+ procset Adobe_IllustratorA_AI3 1.0 1", "%AI3_ColorUsage: Color",
          "%AI3_TemplateBox: 298 -421 298 -421", "%AI5_ArtSize: 595.28 841.89", "%%PageOrigin:0 0",
          "%%EndComments", "%%BeginProlog", "%%EndProlog", "%%BeginSetup", "%%EndSetup", "0 A", "u", "0 O",
          "1 1 0 0 k", "0 J 0 j 1 w 10 M []0 d"}) {
        AppendLine(text, line);
    }
    for (TContour* contour : contours) {
        StartWithON(*contour);
        AddContourToEPS(text, *contour, 1.0);
    }
    for (std::string_view line : {"U", "%%PageTrailer", "showpage", "%%Trailer", "%%EOF"}) {
        AppendLine(text, line);
    }
    WriteText(aStream, text);
    return true;
}

bool SaveOutlineAsSVGToStream(TStream& aStream, TGlyphLayerNew& aLayer, bool aWholeLayer,
                              const TVectorImageSpace& aSpace) {
    TOutlineContours contours;
    if (!CollectContours(aLayer, aWholeLayer, contours)) {
        return false;
    }
    contours.OrderBySVG();
    const TDoubleRect before = contours.CalculateContourVisualBoundings();
    const double s = ScaleOf(aLayer, aSpace);
    const double mirror = before.Top + before.Bottom + aSpace.OriginY;
    ForEachPoint(contours, [&](const TCoordinatePoint& p) {
        return TCoordinatePoint{s * p.X + aSpace.OriginX, mirror - s * p.Y};
    });
    const TDoubleRect box = contours.CalculateContourVisualBoundings();

    std::string text;
    text.reserve(1024 + static_cast<size_t>(contours.Count()) * 256);
    AppendLine(text, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    AppendLine(text, "<!-- Created with Quillmoor -->");
    text.append("<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
                "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"");
    AppendInteger(text, RoundHalfEven(box.Right - box.Left));
    text.append("\" height=\"");
    AppendInteger(text, RoundHalfEven(box.Bottom - box.Top));
    text.append("\">");
    text.append(kLineEnd);
    text.append("<inkscape:clipboard min=\"");
    AppendFixed2(text, box.Left);
    text.push_back(',');
    AppendFixed2(text, box.Top);
    text.append("\" max=\"");
    AppendFixed2(text, box.Right);
    text.push_back(',');
    AppendFixed2(text, box.Bottom);
    text.append("\" />");
    text.append(kLineEnd);
    ForEachPoint(contours, [&](const TCoordinatePoint& p) {
        return TCoordinatePoint{p.X - box.Left, p.Y - box.Top};
    });
    int32_t index = 0;
    for (TContour* contour : contours) {
        StartWithON(*contour);
        const bool clockwise = ContourDirection(*contour) == TContourDirection::cdClockwise;
        text.append("<path id=\"path");
        AppendInteger(text, index++);
        text.append(clockwise ? "\" fill=\"#000000\"" : "\" fill=\"#cccccc\"");
        text.append(" fill-rule=\"evenodd\" stroke=\"none\" ");
        text.append(ContourToSVGPathData(*contour, 1.0));
        text.append(" />");
        text.append(kLineEnd);
    }
    AppendLine(text, "</svg>");
    WriteText(aStream, text);
    return true;
}

} // namespace qm
