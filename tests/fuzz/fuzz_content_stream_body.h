// One fuzz input through the content-stream scanner and the conversion of page descriptions: the bytes
// as a page description, scanned operator by operator and then converted into contours, once with "C"
// absolute and once relative.
//
// Both raise nothing. A finding is any exception, an operand count outside 0 .. 48, a scan that does not
// move on, a contour of fewer than 3 points or of another curve kind, or a crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/content_stack.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

namespace content_stream {

inline std::string Judge(const uint8_t* data, size_t size) {
    TMemoryStream stream;
    FuzzFillMemoryStream(stream, data, size);
    TContentStack scanner;
    scanner.SetStream(stream);
    int64_t lastOffset = -1;
    while (scanner.GoToNextOperator()) {
        if (scanner.NumberOfItems < 0 || scanner.NumberOfItems > TContentStack::kMaxOperands) {
            return "operand count " + std::to_string(scanner.NumberOfItems);
        }
        if (scanner.Offset <= lastOffset || scanner.Offset > static_cast<int64_t>(size)) {
            return "the scan did not move on";
        }
        lastOffset = scanner.Offset;
    }
    for (bool relative : {false, true}) {
        TOutlineContours contours;
        ConvertContentStreamToContours(stream, contours, relative);
        for (int32_t i = 0; i < contours.Count(); ++i) {
            const TContour& contour = *contours.Items(i);
            if (contour.Count() < 3 || contour.BezierCurve() != TBezierCurve::bcCubicCFF) {
                return "contour " + std::to_string(i) + " of " + std::to_string(contour.Count()) + " points";
            }
        }
    }
    return {};
}

} // namespace content_stream

inline std::string FuzzContentStreamInput(const uint8_t* data, size_t size) {
    try {
        return content_stream::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
