#pragma once
// The single and pair adjustment subtables under edit: the current item, the glyphs that stand for it
// (a class by its first glyph), the values at the layer shown and copies of them for "Reset", and the
// glyphs' outline layers there for drawing.
//
// Values are stored only on a master's own layer. At any other location the values shown are copies
// the value store interpolates: writing them changes nothing in the font. Values typed in are held to
// the 16-bit range of a value record.
//
// The pair's first and second glyphs are its logical order; left and right are the sides on screen,
// swapped while the lookup's right-to-left bit is set, which is read afresh at every call.

#include "ui/designer/activedata/active_data.h"

#include <memory>

namespace qm {

class TGPOSLayerInstance;
class TGPOSPair;
class TGPOSPairLookupSub;
class TGPOSSingle;
class TGPOSSingleLookupSub;
class TGPOSValueLayers;
class TGlyphContainer;
class TGlyphLayerNew;
class TLayerInstance;
class TOTGPOSValue;

enum class TSingleDataChange : uint8_t {
    sdcRebuildSingleListBox,
    sdcRebuildSingleCombo,
    sdcHideSettings,
    sdcGlyph,
    sdcValue
};
using TSingleDataChanges = TSet<TSingleDataChange, 8>;

class TActiveGPOSSingleData : public TActiveData {
    QM_CLASS(TActiveGPOSSingleData, TActiveData)
public:
    explicit TActiveGPOSSingleData(TBaseLayer* aLayer);
    ~TActiveGPOSSingleData() override;

    const TSingleDataChanges& RequiredAdditionalUpdatesUI() const { return fRequiredAdditionalUpdatesUI; }
    // The current subtable when it is a single adjustment one.
    TGPOSSingleLookupSub* SubTable() const;
    TGPOSSingle* Single() const { return fSingle; }
    void SetSingle(TGPOSSingle* aSingle);
    TGlyphClass* GlyphClass() const;
    TGlyphContainer* Glyph() const { return fGlyph; }
    void SetGlyph(TGlyphContainer* aGlyph);
    TGlyphLayerNew* Layer() const;
    // The value shown is a master's own.
    bool IsMaster() const;
    bool ValidSingle() const { return fSingle != nullptr && fGlyph != nullptr; }
    TOTGPOSValue* Value() const;

    void SetValueCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement, int32_t aYPlacement);
    void ClearValues() { SetValueCoord(0, 0, 0, 0); }
    void ResetValues();
    void ForceHideSettingsFlag() { AddChange(TSingleDataChange::sdcHideSettings); }
    // The subtable takes the item.
    void AddSingle(std::unique_ptr<TGPOSSingle> aSingle);
    void DeleteSingle();

    void SetFlags(uint32_t aValue) override;
    void ClearChanges() override;
    void Init() override;
    void UpdateTuple(TBaseLayer* aLayer) override;
    void AddLayer(TFontMaster* aMaster) override;
    void DeleteLayer(TFontMaster* aMaster) override;
    std::u16string SelectionToPreviewText() override;
    void SelectionDelete() override;

private:
    using TActiveData::AddChange;
    void AddChange(TSingleDataChange aChange) { fRequiredAdditionalUpdatesUI.Include(aChange); }
    // Drops the item and glyph and their instances before the item may go.
    void Forget();
    void UpdateLayerInstances();
    void UpdateResetValue();

    TSingleDataChanges fRequiredAdditionalUpdatesUI;
    TGPOSSingle* fSingle = nullptr;
    TGlyphContainer* fGlyph = nullptr;
    std::unique_ptr<TOTGPOSValue> fReset;
    std::unique_ptr<TLayerInstance> fLayerInstance;
    std::unique_ptr<TGPOSLayerInstance> fGPOSLayerInstance;
};

enum class TPairDataChange : uint8_t {
    pdcRebuildPairListBox,
    pdcRebuildPairCombos,
    pdcHideSettings,
    pdcGlyphLeft,
    pdcGlyphRight,
    pdcValueLeft,
    pdcValueRight
};
using TPairDataChanges = TSet<TPairDataChange, 8>;

class TActiveGPOSPairData : public TActiveData {
    QM_CLASS(TActiveGPOSPairData, TActiveData)
public:
    explicit TActiveGPOSPairData(TBaseLayer* aLayer);
    ~TActiveGPOSPairData() override;

    const TPairDataChanges& RequiredAdditionalUpdatesUI() const { return fRequiredAdditionalUpdatesUI; }
    TGPOSPairLookupSub* SubTable() const;
    TGPOSPair* Pair() const { return fPair; }
    void SetPair(TGPOSPair* aPair);
    bool ValidPair() const { return fPair != nullptr && fGlyphFirst != nullptr && fGlyphSecond != nullptr; }
    TGlyphContainer* GlyphFirst() const { return fGlyphFirst; }
    TGlyphContainer* GlyphSecond() const { return fGlyphSecond; }
    void SetGlyphs(TGlyphContainer* aGlyphFirst, TGlyphContainer* aGlyphSecond);

    TGlyphClass* GroupLeft() const;
    TGlyphClass* GroupRight() const;
    TGlyphContainer* GlyphLeft() const { return IsRightToLeft() ? fGlyphSecond : fGlyphFirst; }
    TGlyphContainer* GlyphRight() const { return IsRightToLeft() ? fGlyphFirst : fGlyphSecond; }
    void SetGlyphLeft(TGlyphContainer* aGlyph);
    void SetGlyphRight(TGlyphContainer* aGlyph);
    TGlyphLayerNew* LayerLeft() const;
    TGlyphLayerNew* LayerRight() const;
    TOTGPOSValue* ValueLeft() const;
    TOTGPOSValue* ValueRight() const;
    TOTGPOSValue* ValueFirst() const;
    TOTGPOSValue* ValueSecond() const;
    bool IsMasterLeft() const { return CurrentLayerIsMaster(); }
    bool IsMasterRight() const { return CurrentLayerIsMaster(); }
    // Every pair of the subtable is plain kerning (an empty subtable is); worked out over the whole
    // subtable only when an edit may have changed the answer.
    bool IsBasic();
    void InvalidateIsBasic() { fRecalcIsBasic = true; }

    // Gives the side a layer of the current master when it has none (interpolated from the others);
    // does nothing at a location that is no master.
    void ForceMaster(bool aFirst);
    void ForceMasterLeft() { ForceMaster(!IsRightToLeft()); }
    void ForceMasterRight() { ForceMaster(IsRightToLeft()); }
    void SetValueLeftCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement, int32_t aYPlacement);
    void SetValueRightCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement, int32_t aYPlacement);
    void ClearValues();
    void ResetValues();
    void ForceHideSettingsFlag() { AddChange(TPairDataChange::pdcHideSettings); }
    void ForceRebuildPairListBox() { AddChange(TPairDataChange::pdcRebuildPairListBox); }
    // The subtable takes the pair.
    void AddPair(std::unique_ptr<TGPOSPair> aPair);
    void DeletePair();

    void SetFlags(uint32_t aValue) override;
    void ClearChanges() override;
    void Init() override;
    void UpdateTuple(TBaseLayer* aLayer) override;
    void AddLayer(TFontMaster* aMaster) override;
    void DeleteLayer(TFontMaster* aMaster) override;
    // "/first/second" in the pair's logical order, whatever the direction.
    std::u16string SelectionToPreviewText() override;
    void SelectionDelete() override;

private:
    using TActiveData::AddChange;
    void AddChange(TPairDataChange aChange) { fRequiredAdditionalUpdatesUI.Include(aChange); }
    void Forget();
    void UpdateLayerInstancesFirst();
    void UpdateLayerInstancesSecond();
    void UpdateLayerInstances(bool aFirst);
    void UpdateResetValues();
    void RecalcIsBasic();
    void UpdateIsBasic();
    // Writes one logical side after making sure it has the current master's layer.
    void SetSideCoord(bool aFirst, int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement,
                      int32_t aYPlacement);

    TPairDataChanges fRequiredAdditionalUpdatesUI;
    TGPOSPair* fPair = nullptr;
    TGlyphContainer* fGlyphFirst = nullptr;
    TGlyphContainer* fGlyphSecond = nullptr;
    std::unique_ptr<TOTGPOSValue> fResetFirst;
    std::unique_ptr<TOTGPOSValue> fResetSecond;
    bool fIsBasic = true;
    bool fRecalcIsBasic = true;
    std::unique_ptr<TLayerInstance> fLayerInstanceFirst;
    std::unique_ptr<TLayerInstance> fLayerInstanceSecond;
    std::unique_ptr<TGPOSLayerInstance> fGPOSLayerInstanceFirst;
    std::unique_ptr<TGPOSLayerInstance> fGPOSLayerInstanceSecond;
};

} // namespace qm
