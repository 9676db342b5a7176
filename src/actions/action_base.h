#pragma once
// TActionBase: the base of every undoable edit of a font, and the registry that creates an action class
// from its TActionType.
//
// The font manager creates an action for one type and one selection target, lets the caller set its
// parameters, and runs it: the action is prepared per glyph and layer, performs its change while it
// writes into the undo record what restoring needs, and is freed. Undo and redo create a fresh action
// of the stored type and let it restore from the record alone, writing the inverse record as they go.
//
// The virtual operations below are the whole protocol between the runner and an action, in the order
// the runner relies on. In the Undo and Redo operations aStreamIn is the record being restored,
// positioned at this font's, glyph's or layer's data, and aStreamOut the inverse record being written:
// an operation writes the current state to aStreamOut first and then restores from aStreamIn. Redo
// defaults to Undo, so most actions write records that are their own inverse.

#include "actions/action_types.h"
#include "fontdata/kinds/selection_modes.h"
#include "foundation/base_object.h"
#include "rtl/exceptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TBaseGlyphLayer;
class TBaseLayerInstance;
class TElementSelection;
class TFontContainer;
class TGlyphContainer;
class TGlyphLayerMaster;
class TPointSelection;
class TSelectedGlyphList;
class TStream;

// An action type the registry cannot create: an ordinal of no action, or a class not registered.
QM_DECLARE_EXCEPTION(EActionException, Exception)

class TActionBase : public TObjectEx {
    QM_CLASS(TActionBase, TObjectEx, .Exception = &ExceptionClassOf<EActionException>)
public:
    TActionBase(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget);
    TActionBase(const TActionBase&) = delete;
    TActionBase& operator=(const TActionBase&) = delete;
    ~TActionBase() override;

    // The caption (the undo group's name): the name set, else the type's caption with the target's word
    // as its argument, else the name of the type's class.
    virtual std::u16string GetName() const;
    virtual bool GetAutoSelectAll() const;
    virtual void LoadHeaderFromStream(TStream& aStream);
    virtual void SaveHeaderToStream(TStream& aStream);
    virtual void Prepare();
    virtual void PrepareGlyph(TGlyphContainer* aGlyph);
    virtual void PrepareLayer(TGlyphLayerMaster* aLayer);
    virtual bool IncludeGlyph(TGlyphContainer* aGlyph);
    virtual bool IncludeLayer(TGlyphLayerMaster* aLayer);
    // False cancels the run before anything is recorded.
    virtual bool Perform();
    virtual void PerformFont(TStream& aStream);
    // False stops the run: the later glyphs are recorded as not included.
    virtual bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream);
    virtual void PerformLayer(TGlyphLayerMaster* aLayer, TStream& aStream);
    virtual void SkipLayer();
    virtual void UndoFont(TStream& aStreamIn, TStream& aStreamOut);
    virtual void RedoFont(TStream& aStreamIn, TStream& aStreamOut);
    virtual void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut);
    virtual void RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut);
    virtual void UndoLayer(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut);
    virtual void RedoLayer(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut);

    std::u16string Name() const { return GetName(); }
    void SetName(const std::u16string& aValue) { fName = aValue; }
    bool AutoSelectAll() const { return GetAutoSelectAll(); }
    TActionType ActionType() const { return fActionType; }
    TSelectionTarget Target() const { return fTarget; }
    TFontContainer* FontContainer() const { return fFontContainer; }
    bool EditAcrossLayers() const { return fEditAcrossLayers; }
    void SetEditAcrossLayers(bool aValue) { fEditAcrossLayers = aValue; }
    TSelectedGlyphList* SelectedGlyphList() const { return fSelectedGlyphList; }
    void SetSelectedGlyphList(TSelectedGlyphList* aValue) { fSelectedGlyphList = aValue; }
    TBaseLayerInstance* SelectedLayerInstance() const { return fSelectedLayerInstance; }
    void SetSelectedLayerInstance(TBaseLayerInstance* aValue) { fSelectedLayerInstance = aValue; }
    TElementSelection& ElementSelection() const { return *fElementSelection; }
    TPointSelection& PointSelection() const { return *fPointSelection; }

    // Selects all of the layer's elements first when its element selection is empty and AutoSelectAll
    // holds, or always with fAlwaysSelectAll; then copies the layer's element and point selections.
    void AssignSelections(TGlyphLayerMaster* aLayer);
    // Marks the layer: its TrueType instructions go when the runner records the action.
    static void MarkLayerRemoveHinting(TBaseGlyphLayer* aLayer);
    // PrepareLayer for every layer of the glyph, in layer order.
    void PrepareGlyphLayers(TGlyphContainer* aGlyph);

    // The word a target gives a caption: "Font", "" (font glyphs), "Glyph", "Layer", "All Layers",
    // "Visible Layers".
    static std::u16string_view TargetText(TSelectionTarget aTarget);

    TFontContainer* fFontContainer = nullptr;
    TActionType fActionType;
    TSelectionTarget fTarget;
    std::u16string fName;
    bool fAborted = false;
    TSelectedGlyphList* fSelectedGlyphList = nullptr;
    TBaseLayerInstance* fSelectedLayerInstance = nullptr;
    std::unique_ptr<TElementSelection> fElementSelection;
    std::unique_ptr<TPointSelection> fPointSelection;
    bool fEditAcrossLayers = false;
    bool fAlwaysSelectAll = false;
};

// ---- the registry of action classes

using TActionFactory =
    std::function<std::unique_ptr<TActionBase>(TFontContainer* aFontContainer, TSelectionTarget aTarget)>;

// Registers (or replaces) the class an action type creates, over the class of the type table; an empty
// factory removes it, and the table's class serves again. Returns the factory it replaces. Any thread may
// call it; the registry is process-wide.
TActionFactory RegisterActionClass(TActionType aActionType, TActionFactory aFactory);

// A new action of the type's class for the font and target (the registered one, else the type table's).
// An ordinal outside the action types, or a type without a class, raises EActionException "Unknown action
// type".
std::unique_ptr<TActionBase> CreateAction(TFontContainer* aFontContainer, TActionType aActionType,
                                          TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateActionByOrdinal(TFontContainer* aFontContainer, int32_t aOrdinal,
                                                   TSelectionTarget aTarget);

// Registers classes for the lifetime of the object and puts the previous ones back when it goes (tests,
// and a module that lends its classes for one run).
class TActionClassScope {
public:
    TActionClassScope() = default;
    TActionClassScope(const TActionClassScope&) = delete;
    TActionClassScope& operator=(const TActionClassScope&) = delete;
    ~TActionClassScope();
    void Register(TActionType aActionType, TActionFactory aFactory);

private:
    struct TSaved {
        TActionType Type;
        TActionFactory Factory;
    };
    std::vector<TSaved> fSaved;
};

} // namespace qm
