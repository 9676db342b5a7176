// One fuzz input through a project-stream reader of the variation model.
//
// Input: byte 0 modulo 8 chooses the reader, the rest is the stream:
//   0  TVariationAxes::LoadFromProjectStream
//   1  TVariationAxis::LoadValueMapsFromStream (avar segment map) on an axis 100 / 400 / 900
//   2  TDSLocation::LoadFromStream
//   3  TFontMasters::LoadFromProjectStream      over two used axes (wght 100 / 400 / 900, wdth 75 / 100 /
//   125) 4  TVarInstances::LoadFromProjectStream     over the same axes 5
//   TStyleAttributes::LoadFromProjectStream  over the same axes 6  TStatAxisValues::LoadFromProjectStream
//   (current version) over the same axes 7  TVFVariableFonts::LoadFromStream
// The input is read through a stream that is not a memory stream, so that the general read path runs.
//
// A record that loads must save to bytes that load again to their end and save the same bytes. A
// finding is a broken round trip, a reader that leaves the stream, or an exception other than EReadError
// (and, for the STAT records, EArgumentOutOfRangeException: an item's axis position outside the axis
// list raises the list's index error, as the readers are specified to).
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/streams/warning_collector.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qm::fuzz {

// The axis list the readers of masters, instances and STAT records are bound to: two used axes.
class TFuzzVariationAxesFixture {
public:
    TFuzzVariationAxesFixture() {
        AddAxis("wght", 100, 400, 900);
        AddAxis("wdth", 75, 100, 125);
        fAxes.RebuildIds();
    }
    TVariationAxes* Axes() { return &fAxes; }

private:
    void AddAxis(const char* aTag, double aMin, double aDefault, double aMax) {
        TVariationAxis* axis = fAxes.AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes(aTag);
        axis->minValue = aMin;
        axis->defaultValue = aDefault;
        axis->maxValue = aMax;
    }

    TVariationAxes fAxes;
};

inline void FuzzSetValueMapAxisRange(TVariationAxis& aAxis) {
    aAxis.minValue = 100;
    aAxis.defaultValue = 400;
    aAxis.maxValue = 900;
}

// Loads the input into a new object, then saves, loads and saves again. aMake creates an empty object,
// aLoad and aSave run its reader and writer. aLossy: the first load may normalise what it reads in a
// way the bytes it saves do not come back from (the avar reader rounds F2DOT14 values to the axis
// precision, lifts repeated outputs and drops falling pairs), so the second and third saves must agree
// instead of the first and second. aArgumentRangeAllowed: the reader raises the list's index error for
// a position outside the axis list.
template <class Make, class Load, class Save>
std::string FuzzVariationRoundTrip(const uint8_t* data, size_t size, Make aMake, Load aLoad, Save aSave,
                                   bool aLossy, bool aArgumentRangeAllowed) {
    TFuzzSpanStream in(data, size);
    auto loaded = aMake();
    try {
        aLoad(*loaded, in);
    } catch (const Exception& e) {
        if (FuzzIsExactly<EReadError>(e) ||
            (aArgumentRangeAllowed && FuzzIsExactly<EArgumentOutOfRangeException>(e))) {
            return {};
        }
        return FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (in.Position() > in.Size()) {
        return "the reader left the stream";
    }

    try {
        TMemoryStream saved;
        aSave(*loaded, saved);
        saved.SetPosition(0);
        auto reloaded = aMake();
        aLoad(*reloaded, saved);
        if (saved.Position() != saved.Size()) {
            return "the saved record does not load to its end";
        }
        TMemoryStream savedAgain;
        aSave(*reloaded, savedAgain);
        if (!aLossy) {
            return saved.ToBytes() == savedAgain.ToBytes()
                       ? std::string()
                       : std::string("a second save differs from the first");
        }
        savedAgain.SetPosition(0);
        auto reloadedAgain = aMake();
        aLoad(*reloadedAgain, savedAgain);
        if (savedAgain.Position() != savedAgain.Size()) {
            return "the record saved a second time does not load to its end";
        }
        TMemoryStream savedThird;
        aSave(*reloadedAgain, savedThird);
        if (savedAgain.ToBytes() != savedThird.ToBytes()) {
            return "a third save differs from the second";
        }
    } catch (const std::exception& e) {
        return "saving and loading again: " + FuzzUnexpected(e);
    }
    return {};
}

inline std::string FuzzVariationStreamsInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    const uint8_t* stream = data + 1;
    const size_t streamSize = size - 1;
    // The master reader reports a default it had to choose as a warning; keep the collection small.
    TWarningCollector::Clear();
    TFuzzVariationAxesFixture fixture;
    TVariationAxes* axes = fixture.Axes();
    switch (data[0] % 8) {
    case 0:
        return FuzzVariationRoundTrip(
            stream, streamSize, [] { return std::make_unique<TVariationAxes>(); },
            [](TVariationAxes& o, TStream& s) { o.LoadFromProjectStream(s); },
            [](const TVariationAxes& o, TStream& s) { o.SaveToProjectStream(s); }, false, false);
    case 1:
        return FuzzVariationRoundTrip(
            stream, streamSize,
            [] {
                auto axis = std::make_unique<TVariationAxis>();
                FuzzSetValueMapAxisRange(*axis);
                return axis;
            },
            [](TVariationAxis& o, TStream& s) { o.LoadValueMapsFromStream(s); },
            [](const TVariationAxis& o, TStream& s) { o.SaveValueMapsToStream(s); }, true, false);
    case 2:
        return FuzzVariationRoundTrip(
            stream, streamSize, [] { return std::make_unique<TDSLocation>(); },
            [](TDSLocation& o, TStream& s) { o.LoadFromStream(s); },
            [](const TDSLocation& o, TStream& s) { o.SaveToStream(s); }, false, false);
    case 3:
        return FuzzVariationRoundTrip(
            stream, streamSize, [axes] { return std::make_unique<TFontMasters>(axes); },
            [](TFontMasters& o, TStream& s) { o.LoadFromProjectStream(s); },
            [](const TFontMasters& o, TStream& s) { o.SaveToProjectStream(s); }, false, false);
    case 4:
        return FuzzVariationRoundTrip(
            stream, streamSize, [axes] { return std::make_unique<TVarInstances>(axes); },
            [](TVarInstances& o, TStream& s) { o.LoadFromProjectStream(s); },
            [](const TVarInstances& o, TStream& s) { o.SaveToProjectStream(s); }, false, false);
    case 5:
        return FuzzVariationRoundTrip(
            stream, streamSize, [axes] { return std::make_unique<TStyleAttributes>(axes); },
            [](TStyleAttributes& o, TStream& s) { o.LoadFromProjectStream(s); },
            [](const TStyleAttributes& o, TStream& s) { o.SaveToProjectStream(s); }, false, true);
    case 6:
        return FuzzVariationRoundTrip(
            stream, streamSize, [axes] { return std::make_unique<TStatAxisValues>(axes); },
            [](TStatAxisValues& o, TStream& s) { o.LoadFromProjectStream(s, kStyleAttributesStreamVersion); },
            [](const TStatAxisValues& o, TStream& s) { o.SaveToProjectStream(s); }, false, true);
    default:
        return FuzzVariationRoundTrip(
            stream, streamSize, [] { return std::make_unique<TVFVariableFonts>(); },
            [](TVFVariableFonts& o, TStream& s) { o.LoadFromStream(s); },
            [](const TVFVariableFonts& o, TStream& s) { o.SaveToStream(s); }, false, false);
    }
}

} // namespace qm::fuzz
