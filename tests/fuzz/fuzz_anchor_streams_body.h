// One fuzz input through a reader of the anchor streams.
//
// Input: byte 0 modulo 4 chooses the reader, the rest is the stream:
//   0  TOTGPOSAnchorList::LoadFromStreamQM14   one anchor list (QM14 slots)
//   1  TAnchorManager::LoadFromStream          the anchor block of older projects (QM13 classes and entries)
//   2  TGlyphAnchors::LoadFromStreamQM14       the font's anchor store (project form)
//   3  TGlyphAnchors::LoadFromUniversalStream  one glyph's anchors (universal form)
// The store readers work on a font of four glyphs, two masters and two anchor classes. The input is
// read through a stream that is not a memory stream, so that the general read path runs.
//
// What loads must save to bytes that load again and save the same bytes (the older block is only read).
// A finding is a broken round trip or an exception other than EReadError (a stream that ends early),
// FontException (a count or record that cannot be, an unknown block version) and
// EArgumentOutOfRangeException (a glyph, master or class beyond its list, as the readers are specified).
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_manager.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm::fuzz {

// Four glyphs, the default master and one more on a "wght" axis, the anchor classes "top" and "bottom".
inline std::unique_ptr<TFontContainer> FuzzAnchorFont() {
    auto font = std::make_unique<TFontContainer>();
    TVariationAxis* axis = font->VariationAxes()->AddVariationAxis(-1);
    axis->AxisTag = TTag::FromBytes("wght");
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    font->VariationAxes()->RebuildIds();
    font->FontMasters()->AddDefault()->SetName(u"Regular");
    TFontMaster* bold = font->FontMasters()->AddMaster(TVarTuple{1});
    bold->SetName(u"Bold");
    bold->SetCoordinates(TVarCoordinates{900});
    for (int32_t i = 0; i < 4; ++i) {
        font->AddGlyph()->fName = u"g" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    }
    font->FeatureSet()->AnchorClasses()->CreateClass(u"top");
    font->FeatureSet()->AnchorClasses()->CreateClass(u"bottom");
    return font;
}

inline bool FuzzAnchorErrorAllowed(const Exception& e) {
    return FuzzIsExactly<EReadError>(e) || FuzzIsExactly<FontException>(e) ||
           FuzzIsExactly<EArgumentOutOfRangeException>(e);
}

// Loads the input with aLoad, then saves with aSave, loads that and saves again: the two saves agree.
inline std::string FuzzAnchorRoundTrip(const uint8_t* data, size_t size,
                                       const std::function<void(TStream&, int32_t)>& aLoad,
                                       const std::function<void(TStream&, int32_t)>& aSave) {
    TFuzzSpanStream in(data, size);
    try {
        aLoad(in, 0);
    } catch (const Exception& e) {
        return FuzzAnchorErrorAllowed(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    try {
        TMemoryStream saved;
        aSave(saved, 0);
        saved.SetPosition(0);
        aLoad(saved, 1);
        if (saved.Position() != saved.Size()) {
            return "the saved record does not load to its end";
        }
        TMemoryStream savedAgain;
        aSave(savedAgain, 1);
        return saved.ToBytes() == savedAgain.ToBytes() ? std::string() : std::string("a second save differs");
    } catch (const std::exception& e) {
        return "saving and loading again: " + FuzzUnexpected(e);
    }
}

inline std::string FuzzAnchorStreamsInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    const uint8_t* stream = data + 1;
    const size_t streamSize = size - 1;
    // Non-finite singles are read as 0 with a warning; keep the collection small.
    TWarningCollector::Clear();
    switch (data[0] % 4) {
    case 0: {
        TOTGPOSAnchorList lists[2];
        return FuzzAnchorRoundTrip(
            stream, streamSize, [&](TStream& s, int32_t i) { lists[i].LoadFromStreamQM14(s); },
            [&](TStream& s, int32_t i) { lists[i].SaveToStreamQM14(s); });
    }
    case 1: {
        const auto font = FuzzAnchorFont();
        TFuzzSpanStream in(stream, streamSize);
        try {
            TAnchorManager(font.get()).LoadFromStream(in);
        } catch (const Exception& e) {
            return FuzzAnchorErrorAllowed(e) ? std::string() : FuzzUnexpected(e);
        } catch (const std::exception& e) {
            return FuzzUnexpected(e);
        }
        return {};
    }
    case 2: {
        const auto font = FuzzAnchorFont();
        TGlyphAnchors* anchors = font->FeatureSet()->Anchors();
        return FuzzAnchorRoundTrip(
            stream, streamSize, [&](TStream& s, int32_t) { anchors->LoadFromStreamQM14(s); },
            [&](TStream& s, int32_t) { anchors->SaveToProjectStream(s); });
    }
    default: {
        const auto font = FuzzAnchorFont();
        TGlyphAnchors* anchors = font->FeatureSet()->Anchors();
        return FuzzAnchorRoundTrip(
            stream, streamSize,
            [&](TStream& s, int32_t i) { anchors->LoadFromUniversalStream(s, font->Items(i), 1); },
            [&](TStream& s, int32_t i) { anchors->SaveToUniversalStream(s, font->Items(i)); });
    }
    }
}

} // namespace qm::fuzz
