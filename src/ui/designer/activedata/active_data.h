#pragma once
// What the designer's lookup pages edit: the lookup and subtable under edit, the layer shown, and the
// sets of change flags that tell the window what to refresh after an operation. The window performs an
// operation, reads the sets after its outermost update bracket, refreshes what they name and clears
// them; the data object never calls the window.

#include "foundation/base_object.h"
#include "rtl/lists.h"
#include "rtl/sets.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TAbstractFeatureSetObject;
class TBaseLayer;
class TBaseLayerInstance;
class TFontMaster;
class TGlyphClass;
class TGlyphContainer;

enum class TCommonDataChange : uint8_t {
    cdcRepaintEditArea,
    cdcRebuildSubTableList,
    cdcInvalidateTree,
    cdcFlags,
    cdcFilterClass,
    cdcRebuildFilterClass
};
using TCommonDataChanges = TSet<TCommonDataChange, 8>;

class TActiveData : public TObjectEx {
    QM_CLASS(TActiveData, TObjectEx)
public:
    // Shows aLayer (a master or a location; not owned, an interpolated one is copied).
    explicit TActiveData(TBaseLayer* aLayer);
    TActiveData(const TActiveData&) = delete;
    TActiveData& operator=(const TActiveData&) = delete;
    ~TActiveData() override;

    const TCommonDataChanges& RequiredUpdatesUI() const { return fRequiredUpdatesUI; }
    TAbstractFeatureSetLookup* Lookup() const { return fLookup; }
    TAbstractFeatureSetLookupSub* LookupSub() const { return fLookupSub; }
    // The items SelectionDelete removes; the list owns none of them.
    TList<TAbstractFeatureSetObject*>& Selection() { return fSelection; }
    bool Valid() const { return fLookup != nullptr; }
    // The lookup's flag word; 0 without a lookup.
    uint16_t Flags() const;
    // Only the low 16 bits count: a value whose low word equals the lookup's flags changes nothing.
    virtual void SetFlags(uint32_t aValue);
    TGlyphClass* FilterClass() const;
    void SetFilterClass(TGlyphClass* aValue);
    // The layer shown; null before any was given.
    TBaseLayer* CurrentLayer() const;
    // The current layer is one of the font's masters.
    bool CurrentLayerIsMaster() const;

    virtual void ClearChanges();
    // Back to the first item of the current subtable.
    virtual void Init();
    virtual void UpdateTuple(TBaseLayer* aLayer);
    virtual void AddLayer(TFontMaster* aMaster);
    virtual void DeleteLayer(TFontMaster* aMaster);
    // "/name" per glyph of the current item.
    virtual std::u16string SelectionToPreviewText();
    virtual void SelectionDelete();

    void SetLookup(TAbstractFeatureSetLookup* aLookup);
    // The lookup's first subtable (none without a lookup or subtables), then Init.
    void Invalidate();
    void SetLookupSub(TAbstractFeatureSetLookupSub* aLookupSub);
    void SetSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aLookupSub);
    // Empties the subtable, then Init.
    void ClearLookupSub();
    void ForceRepaint() { fRequiredUpdatesUI.Include(TCommonDataChange::cdcRepaintEditArea); }
    void ForceInvalidateTree() { fRequiredUpdatesUI.Include(TCommonDataChange::cdcInvalidateTree); }

protected:
    void AddChange(TCommonDataChange aChange) { fRequiredUpdatesUI.Include(aChange); }
    // The lookup's right-to-left bit, read at each call.
    bool IsRightToLeft() const;

    TCommonDataChanges fRequiredUpdatesUI;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    TAbstractFeatureSetLookupSub* fLookupSub = nullptr;
    std::unique_ptr<TBaseLayerInstance> fBaseLayerInstance;
    TList<TAbstractFeatureSetObject*> fSelection;
};

// The glyph that stands for a class: its first one; nullptr for no class or an empty one.
TGlyphContainer* PrimaryGlyphOf(const TGlyphClass* aClass);

// A value typed into a field, held to the 16-bit range of a value record.
int16_t ClampToInt16(int32_t aValue);

} // namespace qm
