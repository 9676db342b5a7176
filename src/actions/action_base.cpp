/*
 * Supplies the do-nothing defaults that concrete undoable actions override, and the process-wide
 * table that turns an action type into an object. By default each glyph and layer is included, and
 * redo forwards to undo, so a derived action overrides only the steps it takes part in. Creation
 * runs through CreateActionByOrdinal, which prefers a registered factory and falls back on the
 * type table. TActionClassScope changes the same table through RegisterActionClass and undoes its
 * changes when it ends. One mutex guards the table; the actions themselves carry no lock.
 */
#include "actions/action_base.h"

#include "fontcontainer/glyph_container.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "rtl/format.h"

#include <array>
#include <mutex>

namespace qm {

TActionBase::TActionBase(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget)
    : fFontContainer(aFontContainer), fActionType(aActionType), fTarget(aTarget),
      fElementSelection(std::make_unique<TElementSelection>()),
      fPointSelection(std::make_unique<TPointSelection>()) {}

// Defined here because the header only forward-declares the two selection classes, and unique_ptr
// needs the complete types to delete them.
TActionBase::~TActionBase() = default;

std::u16string_view TActionBase::TargetText(TSelectionTarget aTarget) {
    switch (aTarget) {
    case TSelectionTarget::stFont:
        return u"Font";
    case TSelectionTarget::stFontGlyphs:
        return u"";
    case TSelectionTarget::stGlyphs:
        return u"Glyph";
    case TSelectionTarget::stActiveLayer:
        return u"Layer";
    case TSelectionTarget::stAllLayers:
        return u"All Layers";
    case TSelectionTarget::stVisibleLayers:
        return u"Visible Layers";
    }
    // Reached only for a value outside the enumerators above; the caption then gets an empty word.
    return u"";
}

// A caption "Move %s" with target stGlyphs becomes "Move Glyph". A caption without a placeholder
// is returned as it stands, without going through Format.
std::u16string TActionBase::GetName() const {
    if (!fName.empty()) {
        return fName;
    }
    std::u16string_view caption = ActionTypeCaption(fActionType);
    if (caption.empty()) {
        return std::u16string(ActionTypeClassName(fActionType));
    }
    if (caption.find(u"%s") == std::u16string_view::npos) {
        return std::u16string(caption);
    }
    return Format(caption, {TargetText(fTarget)});
}

bool TActionBase::GetAutoSelectAll() const {
    return false;
}

void TActionBase::LoadHeaderFromStream(TStream&) {}
void TActionBase::SaveHeaderToStream(TStream&) {}
void TActionBase::Prepare() {}
void TActionBase::PrepareGlyph(TGlyphContainer*) {}
void TActionBase::PrepareLayer(TGlyphLayerMaster*) {}

bool TActionBase::IncludeGlyph(TGlyphContainer*) {
    return true;
}

bool TActionBase::IncludeLayer(TGlyphLayerMaster*) {
    return true;
}

bool TActionBase::Perform() {
    return true;
}

void TActionBase::PerformFont(TStream&) {}

// An action that works glyph by glyph has to override this, since the default answer is the one
// that ends the run.
bool TActionBase::PerformGlyph(TGlyphContainer*, TStream&) {
    return false;
}

void TActionBase::PerformLayer(TGlyphLayerMaster*, TStream&) {}
void TActionBase::SkipLayer() {}
void TActionBase::UndoFont(TStream&, TStream&) {}

// The call is virtual, so an override of UndoFont serves redo as well. An action whose undo and
// redo records differ in form must override both; the same goes for the glyph and layer pairs
// below.
void TActionBase::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
    UndoFont(aStreamIn, aStreamOut);
}

void TActionBase::UndoGlyph(TGlyphContainer*, TStream&, TStream&) {}

void TActionBase::RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
    UndoGlyph(aGlyph, aStreamIn, aStreamOut);
}

void TActionBase::UndoLayer(TGlyphLayerMaster*, TStream&, TStream&) {}

void TActionBase::RedoLayer(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
    UndoLayer(aLayer, aStreamIn, aStreamOut);
}

// Selecting all changes the layer's own selection, not just the copy kept here, and must come
// before the copying. With three elements selected those three are kept, even if GetAutoSelectAll
// holds; only fAlwaysSelectAll widens them to all.
void TActionBase::AssignSelections(TGlyphLayerMaster* aLayer) {
    TGlyphLayerSelection* selection = aLayer->Selection();
    if ((selection->ElementSelection()->Count() == 0 && GetAutoSelectAll()) || fAlwaysSelectAll) {
        selection->SelectAllElements();
    }
    fElementSelection->Assign(*selection->ElementSelection());
    fPointSelection->Assign(*selection->PointSelection());
}

void TActionBase::MarkLayerRemoveHinting(TBaseGlyphLayer* aLayer) {
    aLayer->fStates.Include(TLayerState::lsRemoveHinting);
}

void TActionBase::PrepareGlyphLayers(TGlyphContainer* aGlyph) {
    TGlyphLayers* layers = aGlyph->Layers();
    if (layers == nullptr) {
        return;
    }
    for (int32_t i = 0; i < layers->Count(); ++i) {
        PrepareLayer(layers->Items(i));
    }
}

// ---- registry

namespace {

// One slot per action type, indexed by its ordinal. An empty slot means that nothing is registered
// and the type table decides.
struct TActionRegistry {
    std::mutex Lock;
    std::array<TActionFactory, kActionTypeCount> Factories;
};

TActionRegistry& Registry() {
    // Built on first use, so a registration made during static initialisation of another source
    // file already finds it ready.
    static TActionRegistry registry;
    return registry;
}

[[noreturn]] void RaiseUnknownActionType() {
    throw EActionException(u"Unknown action type");
}

} // namespace

// The type is used as an index without a check, so it must be a real action type. The old factory
// is handed out rather than destroyed here, which lets a caller put it back later.
TActionFactory RegisterActionClass(TActionType aActionType, TActionFactory aFactory) {
    TActionRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    TActionFactory& slot = registry.Factories[static_cast<size_t>(aActionType)];
    TActionFactory previous = std::move(slot);
    slot = std::move(aFactory);
    return previous;
}

std::unique_ptr<TActionBase> CreateActionByOrdinal(TFontContainer* aFontContainer, int32_t aOrdinal,
                                                   TSelectionTarget aTarget) {
    // Checked before the ordinal is used as an index or cast to the enum; kActionTypeCount itself
    // is already out of range.
    if (aOrdinal < 0 || aOrdinal >= kActionTypeCount) {
        RaiseUnknownActionType();
    }
    // The factory is copied under the lock but called after its release. A factory may therefore
    // create or register actions itself without deadlocking on the non-recursive mutex, and a
    // replacement from another thread cannot destroy it during the call.
    TActionFactory factory;
    {
        TActionRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.Lock);
        factory = registry.Factories[static_cast<size_t>(aOrdinal)];
    }
    std::unique_ptr<TActionBase> action;
    if (factory) {
        action = factory(aFontContainer, aTarget);
    } else if (TActionCreateFunction create = ActionTypeCreateFunction(static_cast<TActionType>(aOrdinal))) {
        action = create(aFontContainer, static_cast<TActionType>(aOrdinal), aTarget);
    }
    // Covers a type with neither factory nor table function, and also a factory that returned
    // null: the table is not tried after a registered factory.
    if (action == nullptr) {
        RaiseUnknownActionType();
    }
    return action;
}

std::unique_ptr<TActionBase> CreateAction(TFontContainer* aFontContainer, TActionType aActionType,
                                          TSelectionTarget aTarget) {
    return CreateActionByOrdinal(aFontContainer, static_cast<int32_t>(aActionType), aTarget);
}

TActionClassScope::~TActionClassScope() {
    // Newest first, so that a type registered twice ends where it began. If A and then B were
    // registered over an empty slot, the saved list is empty, A; going backwards restores A and
    // then the empty slot, while going forwards would leave A in place.
    for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
        RegisterActionClass(it->Type, std::move(it->Factory));
    }
}

void TActionClassScope::Register(TActionType aActionType, TActionFactory aFactory) {
    fSaved.push_back({aActionType, RegisterActionClass(aActionType, std::move(aFactory))});
}

} // namespace qm
