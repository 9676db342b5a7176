// One fuzz input through the contour combiner (union, intersection, exclusion) and, where it is built,
// cutting along a line. Coordinates stay within +-4096 units, each operation gets a budget of 100 ms.
// Shared by the libFuzzer target (fuzz_boolean.cpp) and the replay test of the normal build
// (tests/geometry_fuzz/), so that both judge an input the same way.
//
// A finding is an exception other than the combiner's own messages, or a result that is not a set of
// closed contours of at least 3 finite points. (Crashes and sanitizer reports speak for themselves.)
//
// Input: byte 0 = operation (bits 0-1: union, intersection, exclusion, cut; bit 2: cubic contours);
// byte 1 = contour count - 1 (mod 4); per contour one byte of point count, then 5 bytes a point
// (x, y as little-endian int16 divided by 8, and a flag byte: bit 0 on-curve, bits 1-3 an eighth of
// a unit added to x). Cubic contours take the on/off pattern of a valid cubic contour instead of bit 0.
// A cut takes its line from 8 more bytes.
#pragma once

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "fontdata/records/line_double.h"
#include "geometry/boolean/combiner.h"
#include "geometry/boolean/working_contours.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "rtl/exceptions.h"

#if __has_include("geometry/boolean/knife_cut.h")
#include "geometry/boolean/knife_cut.h"
#define QM_FUZZ_HAS_CUTTING 1
#endif

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qm::fuzz {

inline constexpr uint64_t kFuzzBudgetMs = 100;

class TFuzzReader {
public:
    TFuzzReader(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    bool Has(size_t n) const { return n <= fSize - fPos; }
    uint8_t Byte() { return Has(1) ? fData[fPos++] : 0; }
    double Coordinate() {
        const uint16_t low = Byte();
        const uint16_t high = Byte();
        return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8))) / 8.0;
    }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fPos = 0;
};

inline bool FuzzKnownMessage(std::u16string_view message) {
    return message == SMSITooManyRegions || message == SMSIAmbiguousTurn || message == SMSITraceTooLong ||
           message == SMSITimeout || message == SMSICubicWithQuadratic || message == SMSIWrongBezierType;
}

// Empty when every contour of aList is closed, of at least 3 points, all finite and near the input
// (aRequireThree: only the combiner's results promise 3 points; a cut may leave the source as it was).
inline std::string FuzzCheckContours(const TOutlineContours& aList, bool aRequireThree) {
    for (const TContour* contour : aList) {
        if (aRequireThree && contour->Count() < 3) {
            return "a result contour of fewer than 3 points";
        }
        for (const TTrueTypePoint* p : *contour) {
            if (!std::isfinite(p->Coordinate.X) || !std::isfinite(p->Coordinate.Y) ||
                std::abs(p->Coordinate.X) > 1e6 || std::abs(p->Coordinate.Y) > 1e6) {
                return "a result point not finite or far outside the input";
            }
        }
    }
    return {};
}

// Runs one input. Returns an empty string when all is well, else what was found.
inline std::string FuzzBooleanInput(const uint8_t* data, size_t size) {
    TFuzzReader in(data, size);
    const uint8_t head = in.Byte();
    const int operation = head & 3;
    const bool cubic = (head & 4) != 0;
    const TBezierCurve kind = cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF;
    const int contours = 1 + in.Byte() % 4;

    TOutlineContours source;
    for (int c = 0; c < contours && in.Has(1); ++c) {
        int points = 3 + in.Byte() % 30;
        if (cubic) {
            points -= points % 3;
        }
        auto* contour = new TContour(kind);
        source.Add(contour);
        for (int i = 0; i < points && in.Has(5); ++i) {
            const double x = in.Coordinate();
            const double y = in.Coordinate();
            const uint8_t flags = in.Byte();
            const bool onCurve = cubic ? i % 3 == 0 : (flags & 1) != 0;
            contour->AddNewPointDouble(x + ((flags >> 1) & 7) / 8.0, y, onCurve);
        }
    }

    try {
        TContourMSIManager manager(kind, kFuzzBudgetMs);
        if (operation < 3) {
            const TMSIOperation op = static_cast<TMSIOperation>(operation);
            if (manager.OverlapAdd(source, op)) {
                return FuzzCheckContours(manager.OutlineContours, true);
            }
            if (manager.OutlineContours.Count() != 0) {
                return "a False result that left contours behind";
            }
        } else {
#ifdef QM_FUZZ_HAS_CUTTING
            const double x1 = in.Coordinate();
            const double y1 = in.Coordinate();
            const double x2 = in.Coordinate();
            const double y2 = in.Coordinate();
            manager.CutThroughContours(source, LineDouble(x1, y1, x2, y2));
            for (const TOutlineContours* list : {&source, &manager.OutlineContours}) {
                std::string finding = FuzzCheckContours(*list, false);
                if (!finding.empty()) {
                    return "a cut: " + finding;
                }
            }
#endif
        }
    } catch (const Exception& e) {
        if (!FuzzKnownMessage(e.Message())) {
            return std::string("unexpected ") + e.ClassName() + ": " + e.what();
        }
    } catch (const std::exception& e) {
        return std::string("unexpected std::exception: ") + e.what();
    }
    return {};
}

} // namespace qm::fuzz
