#pragma once
// The font-wide action classes: the parameters the font manager's font operations set before the
// runner performs them. Each is created through the action registry for its type, so an undo record
// names the type alone and the class comes back from it. A name set with SetName always wins over the
// names the classes below give themselves.

#include "actions/action_base.h"
#include "actions/metrics_actions.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/glyph_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "foundation/integer_list.h"
#include "rtl/string_list.h"

#include <cstdint>
#include <string>

namespace qm {

class TFontMaster;
class TMemoryStream;
class TSingleNameList;

// The property-change action of one property range; its name is "Set " and the property's name.
class TActionFontPropertyChangeBase : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TChangedFontData fChangedFontData;
};

class TActionFontPropertyChange : public TActionFontPropertyChangeBase {
public:
    using TActionFontPropertyChangeBase::TActionFontPropertyChangeBase;
};
class TActionFontAxesPropertyChange : public TActionFontPropertyChangeBase {
public:
    using TActionFontPropertyChangeBase::TActionFontPropertyChangeBase;
};
class TActionFontAxisValuesPropertyChange : public TActionFontPropertyChangeBase {
public:
    using TActionFontPropertyChangeBase::TActionFontPropertyChangeBase;
};
class TActionFontMastersPropertyChange : public TActionFontPropertyChangeBase {
public:
    using TActionFontPropertyChangeBase::TActionFontPropertyChangeBase;
};
class TActionFontInstancesPropertyChange : public TActionFontPropertyChangeBase {
public:
    using TActionFontPropertyChangeBase::TActionFontPropertyChangeBase;
};

// Sets the whole localised name list of one property; the list stays the caller's.
class TActionFontSetSingleNameBase : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TUniversalFontProperty fFontProperty = TUniversalFontProperty::ufpUndefined;
    TSingleNameList* fSingleNameList = nullptr;
};

class TActionFontSetSingleName : public TActionFontSetSingleNameBase {
public:
    using TActionFontSetSingleNameBase::TActionFontSetSingleNameBase;
};
class TActionFontAxesSetSingleName : public TActionFontSetSingleNameBase {
public:
    using TActionFontSetSingleNameBase::TActionFontSetSingleNameBase;
};
class TActionFontAxisValuesSetSingleName : public TActionFontSetSingleNameBase {
public:
    using TActionFontSetSingleNameBase::TActionFontSetSingleNameBase;
};
class TActionFontMastersSetSingleName : public TActionFontSetSingleNameBase {
public:
    using TActionFontSetSingleNameBase::TActionFontSetSingleNameBase;
};
class TActionFontInstancesSetSingleName : public TActionFontSetSingleNameBase {
public:
    using TActionFontSetSingleNameBase::TActionFontSetSingleNameBase;
};

class TActionFontMastersGaspRange : public TActionBase {
public:
    using TActionBase::TActionBase;
    TRangeAction fRangeAction = TRangeAction::raAdd;
    int32_t fRangeIndex = 0;
    int32_t fRangeMaxPPEM = 0;
    int32_t fRangeGaspBehavior = 0;
};

class TActionFontGlyphNew : public TActionBase {
public:
    using TActionBase::TActionBase;
    TInsertGlyphTarget fInsertGlyphTarget = TInsertGlyphTarget::igtLast;
    int32_t fCount = 0;
};

class TActionFontFormulaNew : public TActionBase {
public:
    using TActionBase::TActionBase;
    int32_t fStartIndex = 0;
    TStringList fFormulas;
};

// Glyphs pasted from a glyph block (the glyph copy's clipboard record); the stream stays the caller's.
// Block (little-endian, positions from its start): int32 glyph count, int32 positions of the name list
// and of the four position lists (glyph data, instance data, layer data, anchor data); the name list
// (int32 count, per glyph an int32 length and UTF-16 code units); each position list an int32 count and
// the glyphs' positions.
// Prepare reads the header and the lists and adjusts the selection to the destination; a block whose
// lists are short or whose positions lie outside it raises the list's index error before anything
// changes. The record keeps the glyphs the paste changed (in their former state), the glyphs it
// appended, the character map when code points were pasted, and the masters, anchor classes and tags
// the load added, so that undo and redo rebuild the glyph list exactly.
class TActionFontGlyphsFromStream : public TActionBase {
public:
    TActionFontGlyphsFromStream(TFontContainer* aFontContainer, TActionType aActionType,
                                TSelectionTarget aTarget);
    ~TActionFontGlyphsFromStream() override;

    void Prepare() override;
    void PerformFont(TStream& aStream) override;
    void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
    void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

    TMemoryStream* fStreamGlyphData = nullptr;
    bool fSameFont = false;
    double fScale = 1;
    TPasteDestination fPasteDestination = TPasteDestination::pdSelection;
    TGlyphPropertyFlags fGlyphPropertyFlags;
    TMetricsPropertyFlags fMetricsPropertyFlags;
    TCharacterPropertyFlag fCharacterPropertyFlag = TCharacterPropertyFlag::cpfNone;

    // What Prepare read of the block, for one run.
    int32_t fGlyphCount = 0;
    int64_t fOffsetStart = 0;
    TStringList fGlyphNames;
    TIntegerList fOffsetGlyphs;
    TIntegerList fOffsetInstances;
    TIntegerList fOffsetLayers;
    TIntegerList fOffsetAnchors;

private:
    void SwapChangedGlyphs(TStream& aStreamIn, TStream& aStreamOut);
};

std::unique_ptr<TActionBase> CreateFontGlyphsFromStream(TFontContainer* aFontContainer,
                                                        TActionType aActionType, TSelectionTarget aTarget);

class TActionFontInstancesAdd : public TActionBase {
public:
    using TActionBase::TActionBase;
    TVarCoordinates fCoordinates;
};

// A master copied from a font (this one or another) at a tuple; font and master stay the caller's.
class TActionFontMastersAdd : public TActionBase {
public:
    using TActionBase::TActionBase;
    TFontContainer* fFontContainerSrc = nullptr;
    TFontMaster* fFontMasterSrc = nullptr;
    TVarTuple fTuple;
};

class TActionFontMastersAddLayer : public TActionBase {
public:
    using TActionBase::TActionBase;
    TFontMaster* fFontMaster = nullptr;
};

// "Calculate " and the metrics group's name.
class TActionFontMastersCalc : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TCalcProperty fCalcProperty = TCalcProperty::cpMetricsHorizontal;
};

// "Add Axis " and the tag, "Add Custom Axis" without a tag, "Add Global Axis" for a global axis.
class TActionFontAxesAdd : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    std::u16string fAxisTag;
    bool fIsGlobal = false;
};

// "Axis " and the order action's name.
class TActionFontAxisOrder : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TOrderAction fOrderAction = TOrderAction::oaBringToFront;
};

class TActionFontAxisValuesAdd : public TActionBase {
public:
    using TActionBase::TActionBase;
    int32_t fFormat = 1;
};

class TActionFontAxisValuesGenerate : public TActionBase {
public:
    using TActionBase::TActionBase;
    bool fFromInstances = false;
};

// Adds, changes or deletes one axis's value in a multi-axis style value.
class TActionFontAxisValuesMulti : public TActionBase {
public:
    using TActionBase::TActionBase;
    int32_t fStatAxisValueIndex = 0;
    int32_t fAxisIndex = 0;
    double fValue = 0;
};

class TActionFontAxisValuesMultiAdd : public TActionFontAxisValuesMulti {
public:
    using TActionFontAxisValuesMulti::TActionFontAxisValuesMulti;
};
class TActionFontAxisValuesMultiChange : public TActionFontAxisValuesMulti {
public:
    using TActionFontAxisValuesMulti::TActionFontAxisValuesMulti;
};
class TActionFontAxisValuesMultiDelete : public TActionFontAxisValuesMulti {
public:
    using TActionFontAxisValuesMulti::TActionFontAxisValuesMulti;
};

// Adds new glyphs for code points no glyph maps yet.
class TActionFontAddCharacters : public TActionBase {
public:
    using TActionBase::TActionBase;
    TIntegerList fCodePoints;
};

// Deletes the selected glyphs. The record keeps the selection, each deleted glyph in its project form, the
// glyphs whose components used a deleted glyph (in their former state: they are decomposed) and the
// characters, layout references and variation sequences of the deleted glyphs, so that undo puts every
// glyph back at its index and redo deletes the same glyphs again.
class TActionFontDeleteGlyphs : public TActionBase {
public:
    using TActionBase::TActionBase;
    void PerformFont(TStream& aStream) override;
    void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
    void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

std::unique_ptr<TActionBase> CreateFontDeleteGlyphs(TFontContainer* aFontContainer, TActionType aActionType,
                                                    TSelectionTarget aTarget);

} // namespace qm
