/*
 * Changes side bearings and advances of glyph layers and records the former state, so that an undo
 * can restore it and write the inverse record in the same pass. The font-wide actions choose
 * fGlyphProperty, which decides the metrics group that is recorded, and then go through
 * PerformRecordingRun, which calls their ChangeLayerMetrics for each layer it handles. UndoFont of
 * the shared base reads exactly the layout that run writes, so the two must be changed together.
 * For optical metrics, Perform has to fill the character metrics list before PerformFont applies
 * it. The per-layer action at the end stands apart: it saves and reloads a layer's metrics through
 * the universal stream.
 */
#include "actions/metrics_actions.h"

#include "autobuild/metrics/optical_metrics.h"
#include "autobuild/metrics/optical_metrics_thread.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/application_settings.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_metrics.h"
#include "platform/snippets.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "ui/dialogs/progress_thread.h"
#include "variation/base_layers.h"

#include <cmath>
#include <vector>

namespace qm {

namespace {

constexpr TSnippetRec kGeneratingKerning{u"Metrics.GeneratingKerning", u"Generating kerning"};

// The six metrics by group: the horizontal one (LSB, RSB, AW) or the vertical one (TSB, BSB, AH).
enum class TMetricsGroup : uint8_t { mgNone, mgHorizontal, mgVertical };

// Properties outside the six metrics give mgNone; a run with such a property still calls
// ChangeLayerMetrics but records no metrics, and the undo reads none.
TMetricsGroup GroupOf(TGlyphProperty aProperty) {
    switch (aProperty) {
    case TGlyphProperty::gpLSB:
    case TGlyphProperty::gpRSB:
    case TGlyphProperty::gpAW:
        return TMetricsGroup::mgHorizontal;
    case TGlyphProperty::gpTSB:
    case TGlyphProperty::gpBSB:
    case TGlyphProperty::gpAH:
        return TMetricsGroup::mgVertical;
    default:
        return TMetricsGroup::mgNone;
    }
}

// aLimit is the highest allowed value, not a count, so callers pass Count() - 1: glyph index 7 in
// a font of 5 glyphs reads "glyph index 7 is outside 0..4".
[[noreturn]] void RaiseMetricsRecordError(const char16_t* aField, int64_t aValue, int64_t aLimit) {
    throw EReadError(Format(u"Metrics action record: %s %d is outside 0..%d", {aField, aValue, aLimit}));
}

// One layer's metrics group as the record holds it.
struct TMetricsGroupRecord {
    // Both arrays run in the order of kHorizontal or kVertical: first bearing, second bearing,
    // advance.
    TExpressionTarget Target[3] = {TExpressionTarget::etValue, TExpressionTarget::etValue,
                                   TExpressionTarget::etValue};
    std::u16string Expression[3];
    // Only the first bearing (LSB or TSB) and the advance are kept as numbers. The second bearing
    // has no value of its own here, as it follows from these two and the outline.
    double First = 0;
    double Advance = 0;
};

// The order is part of the record format: a target and expression are stored by position without
// naming their destination, so reordering an array would restore them to the wrong metric.
constexpr TExpressionDestination kHorizontal[3] = {
    TExpressionDestination::edLSB, TExpressionDestination::edRSB, TExpressionDestination::edAW};
constexpr TExpressionDestination kVertical[3] = {TExpressionDestination::edTSB, TExpressionDestination::edBSB,
                                                 TExpressionDestination::edAH};

// Anything but the horizontal group yields the vertical three, mgNone included, so callers rule
// out mgNone first, as both the run and the undo do.
const TExpressionDestination* DestinationsOf(TMetricsGroup aGroup) {
    return aGroup == TMetricsGroup::mgHorizontal ? kHorizontal : kVertical;
}

TMetricsGroupRecord CurrentGroup(const TOutlineMetrics& aMetrics, TMetricsGroup aGroup) {
    TMetricsGroupRecord record;
    const TExpressionDestination* destinations = DestinationsOf(aGroup);
    for (int i = 0; i < 3; ++i) {
        record.Target[i] = aMetrics.Target(destinations[i]);
        record.Expression[i] = aMetrics.Expression(destinations[i]);
    }
    if (aGroup == TMetricsGroup::mgHorizontal) {
        record.First = aMetrics.ValueLSB();
        record.Advance = aMetrics.ValueAW();
    } else {
        record.First = aMetrics.ValueTSB();
        record.Advance = aMetrics.ValueAH();
    }
    return record;
}

// Layout: target and expression of the first bearing, its value, target and expression of the
// second bearing, target and expression of the advance, the advance's value. ReadGroup has to
// consume the fields in this same order.
void WriteGroup(TStream& aStream, const TMetricsGroupRecord& aRecord) {
    for (int i = 0; i < 3; ++i) {
        WriteLittleEndian<int32_t>(aStream, static_cast<int32_t>(aRecord.Target[i]));
        StreamWriteUnicodeString(aStream, aRecord.Expression[i]);
        if (i == 0) {
            StreamWriteDouble(aStream, aRecord.First);
        }
    }
    StreamWriteDouble(aStream, aRecord.Advance);
}

TMetricsGroupRecord ReadGroup(TStream& aStream) {
    TMetricsGroupRecord record;
    for (int i = 0; i < 3; ++i) {
        const int32_t target = ReadLittleEndian<int32_t>(aStream, u"metrics target");
        // The range is checked on the integer before the cast, so no TExpressionTarget outside
        // etValue's enumeration up to etReset enters a record.
        if (target < 0 || target > static_cast<int32_t>(TExpressionTarget::etReset)) {
            RaiseMetricsRecordError(u"metrics target", target,
                                    static_cast<int32_t>(TExpressionTarget::etReset));
        }
        record.Target[i] = static_cast<TExpressionTarget>(target);
        record.Expression[i] = StreamReadUnicodeString(aStream);
        if (i == 0) {
            record.First = StreamReadDouble(aStream);
        }
    }
    record.Advance = StreamReadDouble(aStream);
    // A damaged double can decode to NaN or infinity, which would spread through later metrics
    // arithmetic; it is refused here, while nothing has been changed yet.
    if (!std::isfinite(record.First) || !std::isfinite(record.Advance)) {
        throw EReadError(u"Metrics action record: a metrics value is not finite");
    }
    return record;
}

// Counterpart of CurrentGroup: all three targets and expressions go back first, then the first
// bearing and the advance are set together in one call.
void ApplyGroup(TOutlineMetrics& aMetrics, TMetricsGroup aGroup, const TMetricsGroupRecord& aRecord) {
    const TExpressionDestination* destinations = DestinationsOf(aGroup);
    for (int i = 0; i < 3; ++i) {
        aMetrics.SetTarget(destinations[i], aRecord.Target[i]);
        aMetrics.SetExpression(destinations[i], aRecord.Expression[i]);
    }
    if (aGroup == TMetricsGroup::mgHorizontal) {
        // The record holds the side bearing from the origin; InitMetrics takes the ink's left edge.
        aMetrics.InitMetrics(aRecord.First + aMetrics.HorizontalOffset(), aRecord.Advance, false);
    } else {
        aMetrics.InitVerticalMetrics(aRecord.First, aRecord.Advance);
    }
}

bool IsChanging(const TGlyphContainer* aGlyph) {
    return aGlyph->fStates.Contains(TGlyphContainerState::gsChanging);
}

// A glyph without layers yields the empty set: it waits for no other glyph and is handled in the
// first pass.
TGlyphContainerStates DependencyOf(const TGlyphContainer* aGlyph) {
    return aGlyph->Layers() != nullptr ? aGlyph->Layers()->HasChangingDependancy() : TGlyphContainerStates{};
}

// The index comes from the stream, so it is checked against the present glyph count before it is
// used; in an empty font each index is refused.
TGlyphContainer* RecordGlyph(TFontContainer* aFont, int32_t aGlyphIndex) {
    if (aGlyphIndex < 0 || aGlyphIndex >= aFont->Count()) {
        RaiseMetricsRecordError(u"glyph index", aGlyphIndex, aFont->Count() - 1);
    }
    return aFont->Items(aGlyphIndex);
}

int32_t LayerCount(const TGlyphContainer* aGlyph) {
    return aGlyph->Layers() != nullptr ? aGlyph->Layers()->Count() : 0;
}

} // namespace

// ---- the font-wide base

void TActionFontBaseMetrics::ChangeLayerMetrics(TBaseGlyphLayer*) {
    // Reached only when a subclass takes part in a recording run without overriding this method;
    // the error carries the class's name.
    RaiseError(u"Implement me in ancestor: %s.ChangeLayerMetrics", {std::u16string(ClassName())});
}

// Finds the glyph's own layer that belongs to the selected instance's layer. aIndex and the result
// agree: either a layer with its position, or null with -1, when there are no layers, no selected
// instance or no match. The position is what the record stores.
TGlyphLayerMaster* TActionFontBaseMetrics::ActiveLayerOf(TGlyphContainer* aGlyph, int32_t& aIndex) const {
    aIndex = -1;
    TGlyphLayers* layers = aGlyph->Layers();
    if (layers == nullptr || fSelectedLayerInstance == nullptr) {
        return nullptr;
    }
    TGlyphLayerMaster* layer = layers->FindByLayer(fSelectedLayerInstance->Layer());
    if (layer != nullptr) {
        aIndex = layers->IndexOf(layer);
    }
    return aIndex >= 0 ? layer : nullptr;
}

// Marks the same layers the run will change: all of them when editing across layers, otherwise
// just the active one, if the glyph has it.
void TActionFontBaseMetrics::PrepareGlyph(TGlyphContainer* aGlyph) {
    TGlyphLayers* layers = aGlyph->Layers();
    if (layers == nullptr) {
        return;
    }
    if (fEditAcrossLayers) {
        for (int32_t i = 0; i < layers->Count(); ++i) {
            MarkLayerRemoveHinting(layers->Items(i));
        }
        return;
    }
    int32_t index = -1;
    if (TGlyphLayerMaster* layer = ActiveLayerOf(aGlyph, index)) {
        MarkLayerRemoveHinting(layer);
    }
}

// Record layout: int32 property, one byte for the across-layers flag, then one entry per glyph. An
// entry is the glyph index, followed by one group per layer when editing across layers, or else by
// the layer index and one group, which is left out when that index is -1.
void TActionFontBaseMetrics::PerformRecordingRun(TStream& aStream) {
    WriteLittleEndian<int32_t>(aStream, static_cast<int32_t>(fGlyphProperty));
    WriteLittleEndian<uint8_t>(aStream, fEditAcrossLayers ? 1 : 0);
    TFontContainer* font = FontContainer();
    std::vector<TGlyphContainer*> glyphs;
    if (fSelectedGlyphList != nullptr) {
        for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
            const int32_t index = fSelectedGlyphList->Items(i);
            if (index >= 0 && index < font->Count()) {
                glyphs.push_back(font->Items(index));
            }
        }
    }
    // The selection is written by the runner before the data and restored from it on undo: every
    // selected glyph gets one entry, in the order it was changed.
    for (TGlyphContainer* glyph : glyphs) {
        // The whole selection is marked before the first glyph is handled, because the order below
        // is found by asking which dependencies are still changing.
        glyph->MarkChanging();
    }
    const TMetricsGroup group = GroupOf(fGlyphProperty);
    auto handle = [&](TGlyphContainer* aGlyph) {
        // Read before the glyph's layers are touched: it tells whether something this glyph
        // depends on has already been changed in this run.
        const bool outlineChanged = DependencyOf(aGlyph).Contains(TGlyphContainerState::gsChanged);
        auto layerStep = [&](TBaseGlyphLayer* aLayer) {
            if (group != TMetricsGroup::mgNone) {
                // The former group must be written before Changed and ChangeLayerMetrics,
                // otherwise the record would hold the new state and undo would restore nothing.
                WriteGroup(aStream, CurrentGroup(*aLayer->Metrics(), group));
            }
            if (outlineChanged) {
                aLayer->Outline()->Changed();
            }
            ChangeLayerMetrics(aLayer);
        };
        WriteLittleEndian<int32_t>(aStream, aGlyph->GlyphIndex());
        if (fEditAcrossLayers) {
            for (int32_t l = 0; l < LayerCount(aGlyph); ++l) {
                layerStep(aGlyph->Layers()->Items(l));
            }
        } else {
            int32_t index = -1;
            TGlyphLayerMaster* layer = ActiveLayerOf(aGlyph, index);
            // Written even when it is -1, so that the undo knows that no group follows for this
            // glyph.
            WriteLittleEndian<int32_t>(aStream, index);
            if (layer != nullptr) {
                layerStep(layer);
            }
        }
        // Ends the glyph's changing state, which lets the glyphs that depend on it be handled and
        // lets the loop below come to an end.
        aGlyph->MarkChanged();
    };
    bool handledAny = true;
    // Repeats passes over the selection until one handles nothing. Say a composite is selected
    // before its base glyph: in the first pass the composite waits, since the base is still
    // changing, and the base is handled; the second pass handles the composite, and the third
    // finds nothing left.
    while (handledAny) {
        handledAny = false;
        for (TGlyphContainer* glyph : glyphs) {
            if (IsChanging(glyph) && !DependencyOf(glyph).Contains(TGlyphContainerState::gsChanging)) {
                handle(glyph);
                handledAny = true;
            }
        }
    }
    // Glyphs left over here wait on each other in a circle, so no order suits them; they are
    // handled in selection order, and each still gets its entry in the record.
    for (TGlyphContainer* glyph : glyphs) {
        if (IsChanging(glyph)) {
            handle(glyph);
        }
    }
}

void TActionFontBaseMetrics::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
    TFontContainer* font = FontContainer();
    // The header's values replace the action's own fields, so the restore works on the group and
    // layers that were recorded, whatever the fields held before.
    const int32_t property = ReadLittleEndian<int32_t>(aStreamIn, u"metrics group");
    const bool editAcrossLayers = ReadLittleEndian<uint8_t>(aStreamIn, u"edit across layers") != 0;
    fGlyphProperty = static_cast<TGlyphProperty>(property);
    fEditAcrossLayers = editAcrossLayers;
    const TMetricsGroup group = GroupOf(fGlyphProperty);
    // Read and checked whole first, so that a damaged record changes nothing.
    struct TEntry {
        TGlyphContainer* Glyph = nullptr;
        // -1 stands for a glyph that had no active layer in the run; such an entry has no groups.
        int32_t LayerIndex = -1;
        std::vector<TMetricsGroupRecord> Groups;
    };
    std::vector<TEntry> entries;
    // The record carries no entry count of its own: the restored selection says how many entries
    // to read.
    const int32_t count = fSelectedGlyphList != nullptr ? fSelectedGlyphList->Count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        TEntry entry;
        entry.Glyph = RecordGlyph(font, ReadLittleEndian<int32_t>(aStreamIn, u"glyph index"));
        const int32_t layers = LayerCount(entry.Glyph);
        int32_t steps = 0;
        if (editAcrossLayers) {
            steps = layers;
        } else {
            entry.LayerIndex = ReadLittleEndian<int32_t>(aStreamIn, u"layer index");
            // The layer is addressed by position, so the glyph must still have a layer at that
            // index.
            if (entry.LayerIndex >= layers) {
                RaiseMetricsRecordError(u"layer index", entry.LayerIndex, layers - 1);
            }
            steps = entry.LayerIndex >= 0 ? 1 : 0;
        }
        // With mgNone the run wrote no groups, so reading any here would eat into the next entry.
        if (group != TMetricsGroup::mgNone) {
            for (int32_t s = 0; s < steps; ++s) {
                entry.Groups.push_back(ReadGroup(aStreamIn));
            }
        }
        entries.push_back(std::move(entry));
    }
    // The inverse record starts with the same header, so this method can read it back in turn.
    WriteLittleEndian<int32_t>(aStreamOut, property);
    WriteLittleEndian<uint8_t>(aStreamOut, editAcrossLayers ? 1 : 0);
    for (const TEntry& entry : entries) {
        // As in the run, all glyphs are marked before the first is restored, so that the
        // dependency states read below are right from the start.
        entry.Glyph->MarkChanging();
    }
    // Last changed, first restored: a composite was recorded after the glyphs it draws had changed, so
    // it is restored while they still stand as the run left them. The inverse record lists the glyphs
    // in that order, which its own restore again walks backwards.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const TEntry& entry = *it;
        TGlyphContainer* glyph = entry.Glyph;
        const bool outlineChanged = DependencyOf(glyph).Contains(TGlyphContainerState::gsChanged);
        // aStep picks the group read for this layer: the layer's own index when editing across
        // layers, else 0. The present group goes to the inverse record before it is overwritten.
        auto restore = [&](TBaseGlyphLayer* aLayer, size_t aStep) {
            if (group == TMetricsGroup::mgNone) {
                return;
            }
            WriteGroup(aStreamOut, CurrentGroup(*aLayer->Metrics(), group));
            if (outlineChanged) {
                aLayer->Outline()->Changed();
            }
            ApplyGroup(*aLayer->Metrics(), group, entry.Groups[aStep]);
        };
        WriteLittleEndian<int32_t>(aStreamOut, glyph->GlyphIndex());
        if (editAcrossLayers) {
            for (int32_t l = 0; l < LayerCount(glyph); ++l) {
                restore(glyph->Layers()->Items(l), static_cast<size_t>(l));
            }
        } else {
            WriteLittleEndian<int32_t>(aStreamOut, entry.LayerIndex);
            if (entry.LayerIndex >= 0) {
                restore(glyph->Layers()->Items(entry.LayerIndex), 0);
            }
        }
        glyph->MarkChanged();
    }
}

// ---- the metrics fields

std::u16string TActionLayerPropertyChange::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    switch (fGlyphProperty) {
    case TGlyphProperty::gpLSB:
        return u"Set Left Side-bearing";
    case TGlyphProperty::gpRSB:
        return u"Set Right Side-bearing";
    case TGlyphProperty::gpAW:
        return u"Set Advance Width";
    case TGlyphProperty::gpTSB:
        return u"Set Top Side-bearing";
    case TGlyphProperty::gpBSB:
        return u"Set Bottom Side-bearing";
    case TGlyphProperty::gpAH:
        return u"Set Advance Height";
    default:
        return u"Set Layer Property";
    }
}

// Sorts the typed text into three cases: "#" resets the metric, an integer such as "120" sets that
// value, and any other text is taken as an expression. This has to happen before the run, since
// ChangeLayerMetrics reads the target and fValueInt for each layer.
void TActionLayerPropertyChange::PerformFont(TStream& aStream) {
    fValueInt = 0;
    if (fValueStr == u"#") {
        fExpressionTarget = TExpressionTarget::etReset;
    } else if (TryStrToInt(fValueStr, fValueInt)) {
        fExpressionTarget = TExpressionTarget::etValue;
    } else {
        // Clears whatever the failed conversion may have left behind, so that the number is 0
        // whenever the text is an expression.
        fValueInt = 0;
        fExpressionTarget = TExpressionTarget::etLayer;
    }
    PerformRecordingRun(aStream);
}

// Sets the target first and then the expression or the value that goes with it. For a reset
// neither is written: the target alone changes.
void TActionLayerPropertyChange::ChangeLayerMetrics(TBaseGlyphLayer* aLayer) {
    TOutlineMetrics& metrics = *aLayer->Metrics();
    const bool expression = fExpressionTarget == TExpressionTarget::etLayer;
    const bool value = fExpressionTarget == TExpressionTarget::etValue;
    switch (fGlyphProperty) {
    case TGlyphProperty::gpLSB:
        metrics.SetTargetLSB(fExpressionTarget);
        if (expression) {
            metrics.SetExpressionLSB(fValueStr);
        } else if (value) {
            metrics.SetLSBValueQM14(fValueInt);
        }
        break;
    case TGlyphProperty::gpRSB:
        metrics.SetTargetRSB(fExpressionTarget);
        // The right bearing and the advance both fix the right-hand side of the glyph, so only one
        // may be driven by an expression: setting the RSB turns the advance back into a plain
        // value.
        metrics.SetTargetAW(TExpressionTarget::etValue);
        if (expression) {
            metrics.SetExpressionRSB(fValueStr);
        } else if (value) {
            metrics.SetRSBValueQM14(fValueInt);
        }
        break;
    case TGlyphProperty::gpAW:
        // The reverse of the RSB case: the advance takes over and the right bearing becomes a
        // plain value.
        metrics.SetTargetRSB(TExpressionTarget::etValue);
        metrics.SetTargetAW(fExpressionTarget);
        if (expression) {
            metrics.SetExpressionAW(fValueStr);
        } else if (value) {
            metrics.InitAW(fValueInt);
        }
        break;
    case TGlyphProperty::gpTSB:
        metrics.SetTargetTSB(fExpressionTarget);
        if (expression) {
            metrics.SetExpressionTSB(fValueStr);
        } else if (value) {
            metrics.SetTSBValueQM14(fValueInt);
        }
        break;
    case TGlyphProperty::gpBSB:
        metrics.SetTargetBSB(fExpressionTarget);
        if (expression) {
            metrics.SetExpressionBSB(fValueStr);
        } else if (value) {
            metrics.SetBSBValueQM14(fValueInt);
        }
        break;
    case TGlyphProperty::gpAH:
        metrics.SetTargetAH(fExpressionTarget);
        if (expression) {
            metrics.SetExpressionAH(fValueStr);
        } else if (value) {
            metrics.InitAH(fValueInt);
        }
        break;
    default:
        break;
    }
}

// ---- automatic metrics

namespace {

// The entry of the layer's glyph's preferred code point sets both side bearings, its links cleared;
// without an entry the layer stays as it is.
void ApplyCharMetrics(TBaseGlyphLayer* aLayer, const TCharMetricsObjectList* aList) {
    TGlyphContainer* glyph = aLayer->Glyph();
    const TCharMetrics* entry = glyph != nullptr && aList != nullptr
                                    ? aList->CharMetricsByCodePoint(glyph->PreferredCodePoint())
                                    : nullptr;
    // Expressions are cleared before the numbers are set, so that no link left on the layer
    // competes with the bearings from the list.
    if (entry != nullptr) {
        aLayer->Metrics()->ClearExpressions();
        aLayer->Metrics()->InitSB(entry->lsb, entry->rsb);
    }
}

// Clears first, so the selection ends up holding each glyph index once, in ascending order. That
// order is also the one in which the recording run goes over the glyphs.
void SelectWholeFont(TSelectedGlyphList* aSelection, TFontContainer* aFont) {
    if (aSelection == nullptr) {
        return;
    }
    aSelection->Clear();
    for (int32_t i = 0; i < aFont->Count(); ++i) {
        aSelection->SetSelected(i, true);
    }
}

} // namespace

// The list is created empty with the action and belongs to it; Perform lets the optical engine
// fill it, and ChangeLayerMetrics looks the glyphs up in it.
TActionFontAutoMetrics::TActionFontAutoMetrics(TFontContainer* aFontContainer, TActionType aActionType,
                                               TSelectionTarget aTarget)
    : TActionFontBaseMetrics(aFontContainer, aActionType, aTarget),
      fCharMetricsList(std::make_unique<TCharMetricsObjectList>()) {}

TActionFontAutoMetrics::~TActionFontAutoMetrics() = default;

// Without fWholeFont the selection stays as the caller made it.
void TActionFontAutoMetrics::Prepare() {
    if (fWholeFont) {
        SelectWholeFont(fSelectedGlyphList, FontContainer());
    }
}

// Does the computing part, which only the optical option needs; the fixed options return true at
// once, as their numbers are already in fAutoMetricsData. No layer is changed here.
bool TActionFontAutoMetrics::Perform() {
    if (fAutoMetricsOption != TAutoMetricsOption::amoOpticalMetrics) {
        return true;
    }
    // Stands in when the caller gave no settings; being static, it is built once and outlives the
    // reference taken to it.
    static const TAppSettings kDefaults;
    const TAppSettings& settings = fAppSettings != nullptr ? *fAppSettings : kDefaults;
    TOpticalMetrics engine(FontContainer(),
                           fSelectedLayerInstance != nullptr ? fSelectedLayerInstance->Layer() : nullptr);
    // The setting is a percentage and the engine takes a fraction here: 50 becomes 0.5. The next
    // call passes the same setting undivided.
    engine.SetUpemPerc(settings.AutoMetricsOpticalFactor / 100.0);
    engine.SetFaultFactor1(settings.AutoMetricsOpticalFactor);
    engine.fFigures = settings.AutoMetricsOpticalFigures;
    TOpticalMetricsThread thread;
    // The thread gets plain pointers to the local engine and to the action's list, so both have to
    // stay alive until the run with the progress dialog has returned.
    thread.OpticalMetrics = &engine;
    thread.vCharMetricsList = fCharMetricsList.get();
    const TActionStatus status = RunWithProgressDialog(nullptr, thread, SnippetText(kGeneratingKerning));
    // Any result other than arSucceeded makes Perform return false.
    return status.fResult == TActionResult::arSucceeded;
}

void TActionFontAutoMetrics::PerformFont(TStream& aStream) {
    // The property serves only to choose the recorded group: the fixed height touches the vertical
    // metrics, while the other options touch the horizontal ones. A new option must name the group
    // it changes, or undo would restore the wrong one.
    fGlyphProperty = fAutoMetricsOption == TAutoMetricsOption::amoFixedHeight ? TGlyphProperty::gpAH
                                                                              : TGlyphProperty::gpLSB;
    PerformRecordingRun(aStream);
}

void TActionFontAutoMetrics::ChangeLayerMetrics(TBaseGlyphLayer* aLayer) {
    TOutlineMetrics& metrics = *aLayer->Metrics();
    switch (fAutoMetricsOption) {
    case TAutoMetricsOption::amoOpticalMetrics:
        // Glyphs whose preferred code point has no entry keep their metrics, yet still get their
        // entry in the record.
        ApplyCharMetrics(aLayer, fCharMetricsList.get());
        break;
    case TAutoMetricsOption::amoFixedBearings:
        // All three horizontal targets become plain values first, so that no expression stays in
        // force over the fixed numbers.
        metrics.SetTargetLSB(TExpressionTarget::etValue);
        metrics.SetTargetRSB(TExpressionTarget::etValue);
        metrics.SetTargetAW(TExpressionTarget::etValue);
        metrics.InitSB(fAutoMetricsData.LeftSideBearing, fAutoMetricsData.RightSideBearing);
        break;
    // Half of the change in width goes to the left bearing, which keeps the ink's place within the
    // width. From LSB 50 and width 500 to width 600 the LSB becomes 50 + 100 / 2 = 100; to width
    // 495 it becomes 50 + (-5 / 2) = 48.
    case TAutoMetricsOption::amoFixedWidth: {
        metrics.SetTargetLSB(TExpressionTarget::etValue);
        metrics.SetTargetRSB(TExpressionTarget::etValue);
        metrics.SetTargetAW(TExpressionTarget::etValue);
        // Integer halving truncates toward zero.
        const int32_t lsb =
            metrics.IntValueLSB() + (fAutoMetricsData.AdvanceWidth - metrics.IntValueAW()) / 2;
        // The new bearing is counted from the origin, so the horizontal offset is added to get the
        // ink's left edge that InitMetrics takes.
        metrics.InitMetrics(lsb + metrics.HorizontalOffset(), fAutoMetricsData.AdvanceWidth, false);
        break;
    }
    case TAutoMetricsOption::amoFixedHeight:
        metrics.SetTargetTSB(TExpressionTarget::etValue);
        metrics.SetTargetBSB(TExpressionTarget::etValue);
        metrics.SetTargetAH(TExpressionTarget::etValue);
        metrics.InitVerticalMetricsOffset(fAutoMetricsData.VerticalOffset, fAutoMetricsData.AdvanceHeight);
        break;
    }
}

// ---- optical metrics from a list

void TActionFontOpticalMetrics::Prepare() {
    // Takes the whole font unconditionally, replacing any selection made before; the list then
    // decides which glyphs really change.
    SelectWholeFont(fSelectedGlyphList, FontContainer());
}

void TActionFontOpticalMetrics::PerformFont(TStream& aStream) {
    // The list sets both side bearings; naming the LSB is enough, since the record covers the
    // whole horizontal group.
    fGlyphProperty = TGlyphProperty::gpLSB;
    PerformRecordingRun(aStream);
}

void TActionFontOpticalMetrics::ChangeLayerMetrics(TBaseGlyphLayer* aLayer) {
    // With no list set, ApplyCharMetrics leaves each layer as it is.
    ApplyCharMetrics(aLayer, fCharMetricsList);
}

// ---- automatic side bearings of the layers

bool TActionLayerAutoMetrics::GetAutoSelectAll() const {
    return false;
}

// Derives the bearings from the em size alone. With 1000 units v is 5, and both bearings become 5
// * 4 = 20; with 2048 units v is 10.24, rounded to 10, which gives 40.
void TActionLayerAutoMetrics::PerformLayer(TGlyphLayerMaster* aLayer, TStream& aStream) {
    TOutlineMetrics& metrics = *aLayer->Metrics();
    // The complete metrics are saved before the first change; this is the state UndoLayer loads
    // again.
    metrics.SaveToUniversalStream(aStream);
    metrics.ClearExpressions();
    TFontContainer* font = aLayer->Font();
    // A layer without a font is treated as having 1000 units per em.
    const int32_t unitsPerEm = font != nullptr ? font->GlobalMetrics()->fUnitsPerEm : 1000;
    double v = unitsPerEm / 200.0;
    // Small values keep their fraction: 500 units give 2.5, which times 4 makes 10, whereas
    // rounding first would shift the result.
    if (v > 5) {
        v = RoundToInt(v);
    }
    TGlyphContainer* glyph = aLayer->Glyph();
    if (glyph != nullptr && glyph->IsMarkEx()) {
        // A mark gets a zero advance and sits wholly left of the origin. With 1000 units v becomes
        // 50; for ink 200 wide the left bearing is -200 - 50 = -250, so the ink ends 50 units
        // before the origin.
        v = v * 10;
        const TDoubleRect ink = aLayer->Outline()->BoundingBoxInk();
        metrics.InitMetrics(-(ink.Right - ink.Left) - v + metrics.HorizontalOffset(), 0, false);
    } else {
        v = v * 4;
        metrics.InitSB(RoundToInt(v), RoundToInt(v));
    }
}

void TActionLayerAutoMetrics::UndoLayer(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
    TOutlineMetrics& metrics = *aLayer->Metrics();
    TMemoryStream current;
    // The present state is captured in a buffer first, because the load below overwrites it; it
    // goes to the output stream only after the load has finished, as the record for the opposite
    // step.
    metrics.SaveToUniversalStream(current);
    // The action changes the horizontal metrics and the expressions only.
    metrics.LoadFromUniversalStream(
        aStreamIn, 1, TGlyphPropertyFlags{TGlyphPropertyFlag::gpMetrics, TGlyphPropertyFlag::gpExpressions},
        TMetricsPropertyFlags{TMetricsPropertyFlag::mpLSB, TMetricsPropertyFlag::mpAW});
    aStreamOut.WriteBuffer(current.Memory(), current.Size());
}

// ---- factories

std::unique_ptr<TActionBase> CreateLayerPropertyChange(TFontContainer* aFontContainer,
                                                       TActionType aActionType, TSelectionTarget aTarget) {
    // The four factories share one signature and return the action as its base class. The action
    // starts with default parameters, so the caller sets the concrete class's fields before it is
    // performed.
    return std::make_unique<TActionLayerPropertyChange>(aFontContainer, aActionType, aTarget);
}

std::unique_ptr<TActionBase> CreateFontAutoMetrics(TFontContainer* aFontContainer, TActionType aActionType,
                                                   TSelectionTarget aTarget) {
    return std::make_unique<TActionFontAutoMetrics>(aFontContainer, aActionType, aTarget);
}

std::unique_ptr<TActionBase> CreateFontOpticalMetrics(TFontContainer* aFontContainer, TActionType aActionType,
                                                      TSelectionTarget aTarget) {
    return std::make_unique<TActionFontOpticalMetrics>(aFontContainer, aActionType, aTarget);
}

std::unique_ptr<TActionBase> CreateLayerAutoMetrics(TFontContainer* aFontContainer, TActionType aActionType,
                                                    TSelectionTarget aTarget) {
    return std::make_unique<TActionLayerAutoMetrics>(aFontContainer, aActionType, aTarget);
}

} // namespace qm
