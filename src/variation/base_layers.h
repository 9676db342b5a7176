#pragma once
// Layers: everything that sits at a location of the design space. TBaseLayer answers the location
// (Tuple), the kind (LayerType) and the name; TFontMaster is one master of the font, a location with its
// own font metrics; TVariationMetrics and TMetricsExtended are the metric values held for one layer,
// layers themselves so that the metrics interpolators treat them like any other location.
//
// Tuple and LayerType are abstract in the bases: calling them on a class that does not answer them
// raises EAbstractError. The concrete metrics classes are in variation_metrics.h.

#include "fontdata/kinds/layer_kinds.h"
#include "foundation/base_object.h"
#include "rtl/sets.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TVarTuple;
class TVarCoordinates;
class TFontMasters;
class TFontMaster;
class TDSLocation;
class TStream;
struct TTag;

class TBaseLayer : public TObjectEx {
    QM_CLASS(TBaseLayer, TObjectEx)
public:
    // Enabled on creation.
    TBaseLayer();
    ~TBaseLayer() override;

    // The layer's location: the live object of the layer (or of its master), never a copy.
    virtual TVarTuple* Tuple() const;
    virtual TLayerType LayerType() const;
    // Empty in the base.
    virtual std::u16string Name() const;
    // Runs after Enabled changed; does nothing here.
    virtual void EnabledChanged(bool aValue);

    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool aValue);
    bool Locked() const { return fLocked; }
    void SetLocked(bool aValue) { fLocked = aValue; }
    // Position in the owning list.
    int32_t ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int32_t aValue) { fItemIndex = aValue; }

    // A primary or an intermediate master by its kind (the metrics bound to a master count too).
    bool IsMaster() const;
    // Raises "Error TBaseLayer.GetAsMaster but no master!" when the layer is not a TFontMaster.
    TFontMaster* AsMaster();
    const TFontMaster* AsMaster() const;
    // A master that is its owner's default master; False for every other layer.
    bool IsDefault() const;
    // A master's Visible; False for every other layer.
    bool IsVisible() const;

    // Layers other than masters insert 0.0 into their tuple at aIndex (append for aIndex < 0), delete or
    // move an entry; masters are left to their master list.
    void AddVariationAxis(int32_t aIndex);
    void DeleteVariationAxis(int32_t aIndex);
    void MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo);

    // CompareVarTuples of the tuples, then the ordinal order of the names.
    int32_t Compare(const TBaseLayer& aBaseLayer) const;

    bool fEnabled = false;
    bool fLocked = false;
    int32_t fItemIndex = 0;

protected:
    // Leaves every field zero, fEnabled included: the constructor of the table-tagged metrics, which
    // does not run the layer's own constructor.
    struct TSkipLayerCreate {};
    explicit TBaseLayer(TSkipLayerCreate) {}
};

// The font-wide values that OpenType MVAR can vary, one int32 per MVAR value tag, in the order of the
// project stream; f_gsp0 ... f_gsp9 are the gasp range values.
class TVariationMetrics : public TBaseLayer {
    QM_CLASS(TVariationMetrics, TBaseLayer)
public:
    static constexpr int32_t kMetricsCount = 38;
    // Written as the count of the project form.
    static constexpr int32_t kMetricsStreamCount = 38;

    // The caret slope rises (hcrs, vcrs) are 1, everything else 0; Enabled stays False: the metrics
    // interpolators read the enabled state of the master, never of its metrics.
    TVariationMetrics();
    ~TVariationMetrics() override;

    // The MVAR tag of value aIndex (0 .. 37) in stream order; raises EArgumentOutOfRangeException
    // outside it.
    static TTag MetricTag(int32_t aIndex);
    // The value of aIndex in stream order (0 .. 37); 0 outside, and writes outside change nothing.
    int32_t ValueAt(int32_t aIndex) const;
    void SetValueAt(int32_t aIndex, int32_t aValue);

    // The value of the field whose MVAR tag is aTag; 0 for a tag outside the 38.
    int32_t Value(const TTag& aTag) const;
    // Adds aDelta to the field of aTag; other tags are ignored.
    void ProcessDelta(const TTag& aTag, int32_t aDelta);
    // gsp0 + aIndex for aIndex 0 .. 9; other indexes read 0 and write nothing.
    int32_t GetGasp(int32_t aIndex) const;
    void SetGasp(int32_t aIndex, int32_t aValue);
    // Copies the 38 values (not the location or the enabled state).
    void Assign(const TVariationMetrics& aFontMetrics);
    // All 38 values 0, the caret rises included.
    void Clear();

    // int32 count, then count (4-byte tag, int32 value) pairs. The reader clears first and adds every
    // pair through ProcessDelta: unknown tags are skipped, a repeated tag adds up.
    void LoadFromProjectStream(TStream& aStream);
    void SaveToProjectStream(TStream& aStream) const;

    int32_t f_hasc = 0; // TypoAscender
    int32_t f_hdsc = 0; // TypoDescender
    int32_t f_hlgp = 0; // TypoLineGap
    int32_t f_hcla = 0; // WinAscent
    int32_t f_hcld = 0; // WinDescent
    int32_t f_vasc = 0; // VertTypoAscender
    int32_t f_vdsc = 0; // VertTypoDescender
    int32_t f_vlgp = 0; // VertTypoLineGap
    int32_t f_hcrs = 0; // CaretSlopeRise
    int32_t f_hcrn = 0; // CaretSlopeRun
    int32_t f_hcof = 0; // CaretOffset
    int32_t f_vcrs = 0; // VertCaretSlopeRise
    int32_t f_vcrn = 0; // VertCaretSlopeRun
    int32_t f_vcof = 0; // VertCaretOffset
    int32_t f_xhgt = 0; // xHeight
    int32_t f_cpht = 0; // CapHeight
    int32_t f_sbxs = 0; // SubscriptXSize
    int32_t f_sbys = 0; // SubscriptYSize
    int32_t f_sbxo = 0; // SubscriptXOffset
    int32_t f_sbyo = 0; // SubscriptYOffset
    int32_t f_spxs = 0; // SuperscriptXSize
    int32_t f_spys = 0; // SuperscriptYSize
    int32_t f_spxo = 0; // SuperscriptXOffset
    int32_t f_spyo = 0; // SuperscriptYOffset
    int32_t f_strs = 0; // StrikeoutSize
    int32_t f_stro = 0; // StrikeoutPosition
    int32_t f_unds = 0; // UnderlineThickness
    int32_t f_undo = 0; // UnderlinePosition
    int32_t f_gsp0 = 0;
    int32_t f_gsp1 = 0;
    int32_t f_gsp2 = 0;
    int32_t f_gsp3 = 0;
    int32_t f_gsp4 = 0;
    int32_t f_gsp5 = 0;
    int32_t f_gsp6 = 0;
    int32_t f_gsp7 = 0;
    int32_t f_gsp8 = 0;
    int32_t f_gsp9 = 0;
};

// Ascender, descender, line gap and italic angle (degrees) of one layer. It has no constructor of its
// own: the layer's constructor runs, so it is enabled.
class TMetricsExtended : public TBaseLayer {
    QM_CLASS(TMetricsExtended, TBaseLayer)
public:
    TMetricsExtended() = default;
    ~TMetricsExtended() override;

    void Assign(const TMetricsExtended& aSource);
    // int32 Ascender, int32 Descender, int32 LineGap, double ItalicAngle.
    void LoadFromProjectStream(TStream& aStream);
    void SaveToProjectStream(TStream& aStream) const;

    int32_t fAscender = 0;
    int32_t fDescender = 0;
    int32_t fLineGap = 0;
    double fItalicAngle = 0;
};

enum class TMasterState : uint8_t { msProcessed };
using TMasterStates = TSet<TMasterState>;

// The reference of one varying value into an item variation store.
class TVarValueRecord : public TObjectEx {
    QM_CLASS(TVarValueRecord, TObjectEx)
public:
    void Assign(const TVarValueRecord& aSource);
    bool EqualIndexes(const TVarValueRecord& aOther) const;

    uint16_t deltaSetOuterIndex = 0;
    uint16_t deltaSetInnerIndex = 0;
};

// One master of the font: a location with its own font metrics. The metrics objects are bound to this
// master and answer its tuple; the master owns them, its tuple and its coordinates. Tuple and
// coordinates describe one location: setting one recomputes the other through the owner's axes.
class TFontMaster : public TBaseLayer {
    QM_CLASS(TFontMaster, TBaseLayer)
public:
    // The newest master form of the master list stream.
    static constexpr int32_t kMasterStreamVersion = 5;

    // An empty tuple, a primary master, metrics bound to this master. aOwner is the master list (not
    // owned), may be null.
    explicit TFontMaster(TFontMasters* aOwner);
    TFontMaster(const TFontMaster&) = delete;
    TFontMaster& operator=(const TFontMaster&) = delete;
    ~TFontMaster() override;

    TVarTuple* Tuple() const override;
    TLayerType LayerType() const override { return fLayerType; }
    std::u16string Name() const override { return fName; }

    TFontMasters* Owner() const { return fOwner; }
    TVariationMetrics* Metrics() const { return fMetrics.get(); }
    TMetricsExtended* MetricsEx() const { return fMetricsEx.get(); }
    TVarCoordinates* Coordinates() const { return fCoordinates.get(); }

    // Copies ItemIndex, Enabled (through its setter), the kind and the name; the metrics when the copied
    // kind is primary; then note, tuple, coordinates, Visible, Locked and Color. Not ID, Selected,
    // States, MarkedForDeletion or the owner.
    void Assign(const TFontMaster& aSource);
    using TBaseLayer::Compare;
    // CompareVarCoordinates of the coordinates, then the ordinal order of the names.
    int32_t Compare(const TFontMaster& aMaster) const;
    bool IsPrimary() const { return fLayerType == TLayerType::ltPrimaryMaster; }

    void SetName(const std::u16string& aName) { fName = aName; }
    // The owner axes' display name of the coordinates.
    void SetNameFromCoordinates();
    // Copies the location, then recomputes the other form of it.
    void SetTuple(const TVarTuple& aTuple);
    void SetCoordinates(const TVarCoordinates& aCoordinates);
    // Coordinates from the tuple (extrapolation allowed) / tuple from the coordinates.
    void RecalcCoordinates();
    void RecalcTuple();
    // Every used axis's design value expected by the location (its default when the location has no
    // value for the axis tag) equals the master's coordinate within 1e-4.
    bool MatchLocation(const TDSLocation& aLocation) const;
    // Color := the master palette's entry (ItemIndex mod 12), opaque.
    void ForceColor();
    // Primary masters: a vertical caret (run 0, rise 1) has no offset.
    void NormalizeCaret();
    void MarkForDeletion() { fMarkedForDeletion = true; }
    void MarkProcessed() { fStates.Include(TMasterState::msProcessed); }
    void ResetStates() { fStates = TMasterStates(); }

    // The master form of a master list stream of version aVersion (1 .. 5). The default flag is stored
    // straight into the owner's default-master field; the owner's reader settles it afterwards.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion);
    void SaveToProjectStream(TStream& aStream) const;
    // Name, metrics, extended metrics.
    void LoadFromUndoStream(TStream& aStream);
    void SaveToUndoStream(TStream& aStream) const;

    const std::u16string& ID() const { return fID; }
    void SetID(const std::u16string& aValue) { fID = aValue; }
    bool Visible() const { return fVisible; }
    void SetVisible(bool aValue) { fVisible = aValue; }
    uint32_t Color() const { return fColor; }
    void SetColor(uint32_t aValue) { fColor = aValue; }
    bool Selected() const { return fSelected; }
    void SetSelected(bool aValue) { fSelected = aValue; }
    const std::u16string& Note() const { return fNote; }
    void SetNote(const std::u16string& aValue) { fNote = aValue; }
    TMasterStates States() const { return fStates; }
    bool MarkedForDeletion() const { return fMarkedForDeletion; }

    TFontMasters* fOwner = nullptr;
    TLayerType fLayerType = TLayerType::ltPrimaryMaster;
    std::u16string fID;
    std::u16string fName;
    bool fVisible = false;
    // TAlphaColor (ARGB).
    uint32_t fColor = 0;
    bool fSelected = false;
    std::u16string fNote;
    TMasterStates fStates;
    bool fMarkedForDeletion = false;

private:
    // Declared before the metrics, so that the metrics go first when the master is freed.
    std::unique_ptr<TVarTuple> fTuple;
    std::unique_ptr<TVarCoordinates> fCoordinates;
    std::unique_ptr<TVariationMetrics> fMetrics;
    std::unique_ptr<TMetricsExtended> fMetricsEx;
};

} // namespace qm
