// One fuzz input through the readers of gvar glyph variation data: the shared tuples, then one glyph's
// block read into headers for a default master outline of one contour, then, when it read, written
// again and read back.
//
// Input: byte 0: (b & 15) + 1 points in the contour, ((b >> 4) & 3) + 1 axes; byte 1: the shared tuple
// count (b & 7); then the shared tuples and the block, both read from one stream that is not a memory
// stream.
//
// A block may be refused with FontException, EReadError, the list-index error (a tuple index or point
// number outside its list) or the "No Point Numbers" error. A block that reads must write (a delta
// beyond 16 bits may refuse with FontException) and read back to the same deltas and regions. Anything
// else is a finding.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "variation/font_masters.h"
#include "variation/glyph_variation_headers.h"
#include "variation/variation_axes.h"

#include <cmath>
#include <memory>
#include <string>

namespace qm::fuzz {

namespace glyph_variation_data {

struct TFuzzGlyph {
    TFuzzGlyph(int32_t aPoints, int32_t aAxes) {
        for (int32_t i = 0; i < aAxes; ++i) {
            TVariationAxis* axis = Axes.AddVariationAxis();
            axis->minValue = 100;
            axis->defaultValue = 400;
            axis->maxValue = 900;
        }
        Axes.RebuildIds();
        Masters = std::make_unique<TFontMasters>(&Axes);
        Layers = std::make_unique<TGlyphLayers>(nullptr);
        TGlyphLayerMaster* layer = Layers->AddMaster(Masters->AddDefault());
        auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
        contour->SetClosed(true);
        for (int32_t i = 0; i < aPoints; ++i) {
            contour->AddNewPointDouble((i * 37) % 101, (i * 53) % 89, i % 3 != 0);
        }
        layer->Outline()->Elements().AddPath(std::move(contour));
    }
    TVariationAxes Axes;
    std::unique_ptr<TFontMasters> Masters;
    std::unique_ptr<TGlyphLayers> Layers;
};

inline bool Refusal(const Exception& e) {
    return FuzzIsExactly<FontException>(e) || FuzzIsExactly<EReadError>(e) ||
           FuzzIsExactly<EArgumentOutOfRangeException>(e) || e.Message() == u"No Point Numbers";
}

inline bool SameTuple(const TVarTuple& a, const TVarTuple& b) {
    if (a.Count() != b.Count()) {
        return false;
    }
    for (int32_t i = 0; i < a.Count(); ++i) {
        if (std::fabs(a[i] - b[i]) > 1.0001e-4) {
            return false;
        }
    }
    return true;
}

inline bool SameRegion(const TVariationRegion& a, const TVariationRegion& b) {
    return SameTuple(a.fStartTuple, b.fStartTuple) && SameTuple(a.fPeakTuple, b.fPeakTuple) &&
           SameTuple(a.fEndTuple, b.fEndTuple);
}

inline std::string Compare(const TTupleVariationHeaders& a, const TTupleVariationHeaders& b) {
    if (a.Count() != b.Count()) {
        return "the block read back with another header count";
    }
    for (int32_t h = 0; h < a.Count(); ++h) {
        const TTupleVariationHeader& x = *a.Items(h);
        const TTupleVariationHeader& y = *b.Items(h);
        // The writer takes a start or end within 1e-4 of the implicit region's for it.
        if (!SameRegion(x, y)) {
            return "header " + std::to_string(h) + " read back with another region";
        }
        for (int32_t i = 0; i < x.fDeltas.Count(); ++i) {
            if (x.fDeltas.Items(i)->delta.X != y.fDeltas.Items(i)->delta.X ||
                x.fDeltas.Items(i)->delta.Y != y.fDeltas.Items(i)->delta.Y) {
                return "header " + std::to_string(h) + " delta " + std::to_string(i) + " read back changed";
            }
        }
    }
    return {};
}

} // namespace glyph_variation_data

inline std::string FuzzGlyphVariationDataInput(const uint8_t* data, size_t size) {
    using namespace glyph_variation_data;
    if (size < 2) {
        return {};
    }
    const int32_t points = (data[0] & 15) + 1;
    const int32_t axes = ((data[0] >> 4) & 3) + 1;
    const int32_t tupleCount = data[1] & 7;
    TFuzzGlyph glyph(points, axes);
    TFuzzSpanStream stream(data + 2, size - 2);
    TVarTuples shared;
    TTupleVariationHeaders headers(glyph.Layers.get());
    try {
        shared.LoadFromStream(stream, tupleCount, axes);
        headers.LoadFromStream(stream, shared, axes);
    } catch (const Exception& e) {
        return Refusal(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    // Writing drops useless headers: compare with what is left of them.
    TTupleVariationHeaders kept(glyph.Layers.get());
    TMemoryStream written;
    try {
        TVarTuples tuples;
        headers.SaveToStream(written, tuples, 0);
        written.SetPosition(0);
        if (written.Size() > 0) {
            kept.LoadFromStream(written, tuples, axes);
        }
    } catch (const Exception& e) {
        return FuzzIsExactly<FontException>(e) ? std::string() : "writing back: " + FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return "writing back: " + FuzzUnexpected(e);
    }
    return Compare(headers, kept);
}

} // namespace qm::fuzz
