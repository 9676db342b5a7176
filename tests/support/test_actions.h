#pragma once
// Small edit actions for the tests of the action runner and its undo records: a move of every point,
// a note change per glyph, a font-wide change, an action that fails on one glyph, and one that records
// what the runner calls. Each writes records that are their own inverse, as real actions do.

#include "actions/action_base.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/layer_instances.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

// Moves every point of the glyph (all layers) or of the layer by (fDX, fDY); marks the layers so that
// their instructions go.
class TTestMovePointsAction : public TActionBase {
public:
    using TActionBase::TActionBase;
    double fDX = 7;
    double fDY = -3;

    bool GetAutoSelectAll() const override { return true; }
    void PrepareGlyph(TGlyphContainer* aGlyph) override { PrepareGlyphLayers(aGlyph); }
    void PrepareLayer(TGlyphLayerMaster* aLayer) override { MarkLayerRemoveHinting(aLayer); }
    bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override {
        TGlyphLayers* layers = aGlyph->Layers();
        WriteLittleEndian<int32_t>(aStream, layers->Count());
        for (int32_t i = 0; i < layers->Count(); ++i) {
            PerformLayer(layers->Items(i), aStream);
        }
        return true;
    }
    void PerformLayer(TGlyphLayerMaster* aLayer, TStream& aStream) override {
        aLayer->SaveOutlineToStream(aStream);
        // The contours' points alone: the outline's own move takes the glyph's anchors along, and a
        // composite's anchors follow its members, neither of which the record holds.
        TCM matrix;
        InitTranslationMatrix(matrix, fDX, fDY);
        TOutlineElements& elements = aLayer->Outline()->Elements();
        for (int32_t i = 0; i < elements.Count(); ++i) {
            if (TOutlinePath* path = elements[i]->AsPath()) {
                path->TransMatrix(matrix);
            }
        }
        aLayer->Outline()->Changed();
    }
    void UndoGlyph(TGlyphContainer* aGlyph, TStream& aIn, TStream& aOut) override {
        const int32_t count = ReadLittleEndian<int32_t>(aIn, u"layer count");
        WriteLittleEndian<int32_t>(aOut, count);
        for (int32_t i = 0; i < count; ++i) {
            UndoLayer(aGlyph->Layers()->Items(i), aIn, aOut);
        }
    }
    void UndoLayer(TGlyphLayerMaster* aLayer, TStream& aIn, TStream& aOut) override {
        aLayer->SaveOutlineToStream(aOut);
        aLayer->LoadOutlineFromStream(aIn, TGlyphLayers::kLayerRecordVersion);
    }
};

// Sets the note of every included glyph.
class TTestSetNoteAction : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string fNote = u"noted";

    bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override {
        StreamWriteUnicodeString(aStream, aGlyph->GlyphNote());
        aGlyph->SetGlyphNote(fNote);
        return true;
    }
    void UndoGlyph(TGlyphContainer* aGlyph, TStream& aIn, TStream& aOut) override {
        StreamWriteUnicodeString(aOut, aGlyph->GlyphNote());
        aGlyph->SetGlyphNote(StreamReadUnicodeString(aIn));
    }
};

// A font-wide change: the smallest readable size of the global metrics moves by fDelta.
class TTestFontChangeAction : public TActionBase {
public:
    using TActionBase::TActionBase;
    int32_t fDelta = 5;

    void PerformFont(TStream& aStream) override {
        int32_t& value = FontContainer()->GlobalMetrics()->fLowestRecPPEM;
        WriteLittleEndian<int32_t>(aStream, value);
        value += fDelta;
    }
    void UndoFont(TStream& aIn, TStream& aOut) override {
        int32_t& value = FontContainer()->GlobalMetrics()->fLowestRecPPEM;
        WriteLittleEndian<int32_t>(aOut, value);
        value = ReadLittleEndian<int32_t>(aIn, u"value");
    }
};

// A move of every point that fails on the glyph at fFailGlyph: PerformGlyph returns false there
// (recording that no layer changed), or with fRaise writes a few bytes and raises without changing the
// glyph.
class TTestFailingAction : public TTestMovePointsAction {
public:
    using TTestMovePointsAction::TTestMovePointsAction;
    int32_t fFailGlyph = -1;
    bool fRaise = false;
    bool fRaiseInFont = false;

    bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override {
        if (aGlyph->GlyphIndex() == fFailGlyph) {
            if (!fRaise) {
                // Its record still reads back: no layer changed.
                WriteLittleEndian<int32_t>(aStream, 0);
                return false;
            }
            WriteLittleEndian<int32_t>(aStream, 0x7FFFFFFF);
            throw EAbort(u"failing on purpose");
        }
        return TTestMovePointsAction::PerformGlyph(aGlyph, aStream);
    }
    void PerformLayer(TGlyphLayerMaster* aLayer, TStream& aStream) override {
        if (aLayer->GlyphIndex() == fFailGlyph && fRaise) {
            WriteLittleEndian<int32_t>(aStream, 0x7FFFFFFF);
            throw EAbort(u"failing on purpose");
        }
        TTestMovePointsAction::PerformLayer(aLayer, aStream);
    }
};

// Records each call with its argument and the fields the runner set; changes nothing, writes one
// byte per glyph or layer so that the records have data to replay. TBase is the action class whose
// parameters a caller fills in.
template <class TBase> class TTestRecordingActionOf : public TBase {
public:
    using TBase::TBase;
    std::vector<std::string>* fLog = nullptr;
    bool fPerformResult = true;
    bool fAutoSelectAll = false;

    void Log(const std::string& aText) const {
        if (fLog != nullptr) {
            fLog->push_back(aText);
        }
    }
    bool GetAutoSelectAll() const override { return fAutoSelectAll; }
    void Prepare() override {
        Log("Prepare edit=" + std::to_string(this->EditAcrossLayers()) +
            " list=" + std::to_string(this->SelectedGlyphList() != nullptr) +
            " layer=" + std::to_string(this->SelectedLayerInstance() != nullptr));
    }
    void PrepareGlyph(TGlyphContainer* aGlyph) override {
        Log("PrepareGlyph " + std::to_string(aGlyph->GlyphIndex()));
    }
    void PrepareLayer(TGlyphLayerMaster* aLayer) override {
        Log("PrepareLayer " + std::to_string(aLayer->GlyphIndex()));
    }
    bool Perform() override {
        Log("Perform");
        return fPerformResult;
    }
    void PerformFont(TStream& aStream) override {
        Log("PerformFont");
        WriteLittleEndian<uint8_t>(aStream, 1);
    }
    bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override {
        Log("PerformGlyph " + std::to_string(aGlyph->GlyphIndex()) +
            " elements=" + std::to_string(this->ElementSelection().Count()));
        WriteLittleEndian<uint8_t>(aStream, 1);
        return true;
    }
    void PerformLayer(TGlyphLayerMaster* aLayer, TStream& aStream) override {
        Log("PerformLayer " + std::to_string(aLayer->GlyphIndex()));
        WriteLittleEndian<uint8_t>(aStream, 1);
    }
    void SkipLayer() override { Log("SkipLayer"); }
    void UndoFont(TStream& aIn, TStream& aOut) override {
        Log("UndoFont");
        WriteLittleEndian<uint8_t>(aOut, ReadLittleEndian<uint8_t>(aIn, u"byte"));
    }
    void RedoFont(TStream& aIn, TStream& aOut) override {
        Log("RedoFont");
        WriteLittleEndian<uint8_t>(aOut, ReadLittleEndian<uint8_t>(aIn, u"byte"));
    }
    void UndoGlyph(TGlyphContainer* aGlyph, TStream& aIn, TStream& aOut) override {
        Log("UndoGlyph " + std::to_string(aGlyph->GlyphIndex()));
        WriteLittleEndian<uint8_t>(aOut, ReadLittleEndian<uint8_t>(aIn, u"byte"));
    }
    void RedoGlyph(TGlyphContainer* aGlyph, TStream& aIn, TStream& aOut) override {
        Log("RedoGlyph " + std::to_string(aGlyph->GlyphIndex()));
        WriteLittleEndian<uint8_t>(aOut, ReadLittleEndian<uint8_t>(aIn, u"byte"));
    }
    void UndoLayer(TGlyphLayerMaster* aLayer, TStream& aIn, TStream& aOut) override {
        Log("UndoLayer " + std::to_string(aLayer->GlyphIndex()));
        WriteLittleEndian<uint8_t>(aOut, ReadLittleEndian<uint8_t>(aIn, u"byte"));
    }
    void RedoLayer(TGlyphLayerMaster* aLayer, TStream& aIn, TStream& aOut) override {
        Log("RedoLayer " + std::to_string(aLayer->GlyphIndex()));
        WriteLittleEndian<uint8_t>(aOut, ReadLittleEndian<uint8_t>(aIn, u"byte"));
    }
};

using TTestRecordingAction = TTestRecordingActionOf<TActionBase>;

// An action of class T whose fields aHook reads when the runner frees it (after the run), so a test
// sees what an operation handed the action.
template <class T> class TCapturedAction : public T {
public:
    TCapturedAction(TFontContainer* aFont, TActionType aType, TSelectionTarget aTarget,
                    std::function<void(TActionBase&)> aHook)
        : T(aFont, aType, aTarget), fHook(std::move(aHook)) {}
    ~TCapturedAction() override {
        if (fHook) {
            fHook(*this);
        }
    }
    std::function<void(TActionBase&)> fHook;
};

// Registers a factory for one type that makes T and lets aSetup set its fields.
template <class T>
inline TActionFactory TestActionFactory(TActionType aType, std::function<void(T&)> aSetup = {}) {
    return [aType, aSetup](TFontContainer* aFont, TSelectionTarget aTarget) -> std::unique_ptr<TActionBase> {
        auto action = std::make_unique<T>(aFont, aType, aTarget);
        if (aSetup) {
            aSetup(*action);
        }
        return action;
    };
}

} // namespace qm::testing
