// One fuzz input through a reader of the outline and layer streams, over a small font: a wght axis, two
// masters (Regular, the default, and Bold), the glyphs "a" (a square in both masters), "b" (a triangle),
// "acomp" (a component of a) and "target" (a path in both masters), which reads the input.
//
// Input: byte 0 modulo 5 chooses the reader, byte 1 its generation or paste flags, the rest is the stream:
//   0  TOutlineElements::LoadFromStreamEx                 (target's default-master elements)
//   1  TOutlineBase::PreciseLoadFromStreamEx              generation 1 + byte 1 modulo 10
//   2  TOutlineBase::LoadFromProjectStream (QM13)          generation 1 + byte 1 modulo 6, then the
//      members connected (InitCompositeConnections) as the QM13 reader does once every glyph is loaded
//   3  TGlyphLayers::LoadGlyphFromStreamQM14              glyph block version 1 + byte 1 modulo 10
//   4  TGlyphLayers::LoadFromUniversalStream              byte 1: bit 0 the same font, bits 1 to 6
//      gpNoteTagExport, gpOutline, gpOutlineDecomposed, gpMask, gpMetrics, gpExpressions; every metric
// The input is read through a stream that is not a memory stream, so that the general read path runs.
//
// What loads must save to bytes that load again to their end, in a second font, and save the same
// bytes. The project forms are saved in their current form and read back at the current generation. A
// universal record is a paste, not a restore: the metrics it carries are measures, applied through the
// setters in whole units (which clamp), and masters are found by location. So the record the first paste
// saves is pasted into a glyph without layers with every part but the metrics values (tag, outline,
// mask, expressions), saved, pasted the same way and saved again, and those two saves must agree.
// A finding is a crash, a broken round trip, a reader that leaves the stream, or an exception that is not
// one of the project's own (a hostile count that reaches an allocation shows as std::bad_alloc or
// length_error); the readers' errors are EReadError, FontException, the lists' index errors and
// "Unexpected element type".
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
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

class TFuzzOutlineStreamsFont {
public:
    TFuzzOutlineStreamsFont() {
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
        fFont.VariationAxes()->RebuildIds();
        TFontMaster* regular = fFont.FontMasters()->AddDefault();
        regular->SetName(u"Regular");
        TFontMaster* bold = fFont.FontMasters()->AddMaster(TVarTuple{1.0});
        bold->SetName(u"Bold");

        TGlyphContainer* a = AddGlyph(u"a", bold);
        for (TGlyphLayerMaster* layer : *a->Layers()) {
            AddContour(layer, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
            layer->Metrics()->InitAW(200);
        }
        AddContour(AddGlyph(u"b", nullptr)->Layers()->Items(0), {{0, 0}, {50, 80}, {100, 0}});
        TGlyphContainer* acomp = AddGlyph(u"acomp", nullptr);
        acomp->Layers()->Items(0)->Outline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(
            a);
        fTarget = AddGlyph(u"target", bold);
        for (TGlyphLayerMaster* layer : *fTarget->Layers()) {
            AddContour(layer, {{10, 10}, {10, 20}, {20, 20}});
        }
    }

    TFontContainer& Font() { return fFont; }
    TGlyphContainer& Target() { return *fTarget; }
    TGlyphLayers& TargetLayers() { return *fTarget->Layers(); }
    TOutlineBase& TargetOutline() { return *fTarget->Layers()->DefaultMaster()->Outline(); }

private:
    struct TXY {
        double x;
        double y;
    };
    TGlyphContainer* AddGlyph(const std::u16string& aName, TFontMaster* aSecondMaster) {
        TGlyphContainer* glyph = fFont.AddGlyph();
        glyph->fName = aName;
        if (aSecondMaster != nullptr) {
            glyph->Layers()->AddMaster(aSecondMaster);
        }
        return glyph;
    }
    static void AddContour(TGlyphLayerMaster* aLayer, std::initializer_list<TXY> aPoints) {
        auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
        for (const TXY& p : aPoints) {
            contour->AddNewPointDouble(p.x, p.y, true);
        }
        aLayer->Outline()->Elements().AddPath(std::move(contour));
    }

    TFontContainer fFont;
    TGlyphContainer* fTarget = nullptr;
};

using TFuzzOutlineSave = std::function<void(TFuzzOutlineStreamsFont&, TStream&)>;
using TFuzzOutlineLoad = std::function<void(TFuzzOutlineStreamsFont&, TStream&)>;

// aSaved read by aLoad into a new font, to its end, and saved again by aSave: the same bytes.
inline std::string FuzzOutlineRoundTrip(TMemoryStream& aSaved, const TFuzzOutlineLoad& aLoad,
                                        const TFuzzOutlineSave& aSave) {
    try {
        aSaved.SetPosition(0);
        TFuzzOutlineStreamsFont second;
        aLoad(second, aSaved);
        if (aSaved.Position() != aSaved.Size()) {
            return "the saved record does not load to its end";
        }
        TMemoryStream again;
        aSave(second, again);
        if (aSaved.ToBytes() != again.ToBytes()) {
            return "a second save differs from the first";
        }
    } catch (const std::exception& e) {
        return "saving and loading again: " + FuzzUnexpected(e);
    }
    return {};
}

inline std::string FuzzOutlineStreamsInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return {};
    }
    const uint8_t reader = data[0] % 5;
    const uint8_t parameter = data[1];
    TFuzzSpanStream in(data + 2, size - 2);
    TWarningCollector::Clear();

    TFuzzOutlineSave saveElements = [](TFuzzOutlineStreamsFont& f, TStream& s) {
        f.TargetOutline().Elements().SaveToStreamEx(s);
    };
    TFuzzOutlineSave saveOutline = [](TFuzzOutlineStreamsFont& f, TStream& s) {
        f.TargetOutline().PreciseSaveToStreamEx(s);
    };
    TFuzzOutlineSave saveLayers = [](TFuzzOutlineStreamsFont& f, TStream& s) {
        f.TargetLayers().SaveToStreamQM14(s);
    };
    TFuzzOutlineSave saveUniversal = [](TFuzzOutlineStreamsFont& f, TStream& s) {
        f.TargetLayers().SaveToUniversalStream(s);
    };
    TFuzzOutlineLoad loadElements = [](TFuzzOutlineStreamsFont& f, TStream& s) {
        f.TargetOutline().Elements().LoadFromStreamEx(s);
    };
    TFuzzOutlineLoad loadOutline = [](TFuzzOutlineStreamsFont& f, TStream& s) {
        f.TargetOutline().PreciseLoadFromStreamEx(s, TGlyphLayers::kLayerRecordVersion);
    };
    TFuzzOutlineLoad loadLayers = [](TFuzzOutlineStreamsFont& f, TStream& s) {
        f.TargetLayers().LoadGlyphFromStreamQM14(s, TGlyphLayers::kLayerRecordVersion);
    };
    using enum TGlyphPropertyFlag;
    using enum TMetricsPropertyFlag;
    const TMetricsPropertyFlags allMetrics = {mpLSB, mpRSB, mpAW, mpTSB, mpBSB, mpAH};
    TFuzzOutlineLoad pasteExact = [allMetrics](TFuzzOutlineStreamsFont& f, TStream& s) {
        f.TargetLayers().Clear();
        f.TargetLayers().LoadFromUniversalStream(
            s, true, 1, {gpNoteTagExport, gpOutline, gpMask, gpExpressions}, allMetrics);
    };

    TFuzzOutlineStreamsFont font;
    TFuzzOutlineSave save;
    TFuzzOutlineLoad load;
    try {
        switch (reader) {
        case 0:
            font.TargetOutline().Elements().LoadFromStreamEx(in);
            save = saveElements;
            load = loadElements;
            break;
        case 1:
            font.TargetOutline().PreciseLoadFromStreamEx(in, 1 + parameter % 10);
            save = saveOutline;
            load = loadOutline;
            break;
        case 2:
            font.TargetOutline().LoadFromProjectStream(in, 1 + parameter % 6);
            // The QM13 reader connects the members once every glyph is loaded, as here.
            font.TargetOutline().InitCompositeConnections();
            save = saveOutline;
            load = loadOutline;
            break;
        case 3:
            font.TargetLayers().LoadGlyphFromStreamQM14(in, 1 + parameter % 10);
            save = saveLayers;
            load = loadLayers;
            break;
        default: {
            TGlyphPropertyFlags flags;
            const TGlyphPropertyFlag flagOfBit[6] = {gpNoteTagExport, gpOutline, gpOutlineDecomposed,
                                                     gpMask,          gpMetrics, gpExpressions};
            for (int bit = 0; bit < 6; ++bit) {
                if ((parameter >> (bit + 1)) & 1) {
                    flags.Include(flagOfBit[bit]);
                }
            }
            font.TargetLayers().LoadFromUniversalStream(in, (parameter & 1) != 0, 1, flags, allMetrics);
            save = saveUniversal;
            load = pasteExact;
            break;
        }
        }
    } catch (const Exception&) {
        return {};
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (in.Position() > in.Size()) {
        return "the reader left the stream";
    }
    TMemoryStream saved;
    try {
        save(font, saved);
    } catch (const std::exception& e) {
        return "saving what loaded: " + FuzzUnexpected(e);
    }
    if (reader != 4) {
        return FuzzOutlineRoundTrip(saved, load, save);
    }
    // A paste: the first paste's record pasted once more normalises it; from there it must be stable.
    try {
        saved.SetPosition(0);
        TFuzzOutlineStreamsFont second;
        pasteExact(second, saved);
        TMemoryStream normalised;
        save(second, normalised);
        return FuzzOutlineRoundTrip(normalised, load, save);
    } catch (const std::exception& e) {
        return "pasting what was saved: " + FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
