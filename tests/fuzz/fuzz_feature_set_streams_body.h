// One fuzz input through the versioned project stream of a whole feature set
// (TOpenTypeFeatureSet::LoadFromProjectStreamEx) over a font of 300 glyphs and one variation axis: the
// version word picks the generation (2 to 10, 11 or 12), the blocks follow (anchor classes, anchors,
// glyph classes, lookups, features, scripts, feature parameters, variations).
// The input is read through a stream that is not a memory stream, so that the general read path runs.
//
// A set that loads must save to bytes that load again to their end and save the same bytes. A finding is
// a crash, a broken round trip, a reader that leaves the stream, or an exception that is not one of the
// project's own (a hostile count that reaches an allocation shows as std::bad_alloc or length_error):
// every error the readers raise for damaged bytes is a project exception with a message that says what
// was wrong (EReadError, EFeatureSetException, the lists' index errors).
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/model/feature_set.h"
#include "rtl/strings.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qm::fuzz {

// A font of 300 named glyphs and a wght axis, with a feature set of its own.
class TFuzzFeatureSetFontFixture {
public:
    TFuzzFeatureSetFontFixture() {
        for (int i = 0; i < 300; ++i) {
            fFont.AddGlyph()->fName = u"g" + Utf8ToUtf16(std::to_string(i));
        }
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
        fFont.VariationAxes()->RebuildIds();
        fFeatureSet = std::make_unique<TOpenTypeFeatureSet>(&fFont);
    }
    TFontContainer& Font() { return fFont; }
    TOpenTypeFeatureSet& FeatureSet() { return *fFeatureSet; }

private:
    TFontContainer fFont;
    std::unique_ptr<TOpenTypeFeatureSet> fFeatureSet;
};

inline std::string FuzzFeatureSetStreamsInput(const uint8_t* data, size_t size) {
    TFuzzSpanStream in(data, size);
    TFuzzFeatureSetFontFixture fixture;
    try {
        fixture.FeatureSet().LoadFromProjectStreamEx(in);
    } catch (const Exception&) {
        return {};
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (in.Position() > in.Size()) {
        return "the reader left the stream";
    }
    try {
        TMemoryStream saved;
        fixture.FeatureSet().SaveToProjectStreamEx(saved);
        saved.SetPosition(0);
        TFuzzFeatureSetFontFixture second;
        second.FeatureSet().LoadFromProjectStreamEx(saved);
        if (saved.Position() != saved.Size()) {
            return "the saved feature set does not load to its end";
        }
        TMemoryStream savedAgain;
        second.FeatureSet().SaveToProjectStreamEx(savedAgain);
        if (saved.ToBytes() != savedAgain.ToBytes()) {
            return "a second save of the feature set differs from the first";
        }
    } catch (const std::exception& e) {
        return "saving and loading again: " + FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
