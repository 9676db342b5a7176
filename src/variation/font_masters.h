#pragma once
// The font's list of masters. It decides which master is the default, creates masters at tuples, at
// designspace locations and at the intersections of the axis extremes, turns masters into primary or
// intermediate ones, keeps names unique, and keeps the two font-metrics interpolators that give the
// metrics of any location from the enabled primary masters. The interpolators are built on the first
// metrics request and dropped by every operation that changes the set of masters or their kinds.
//
// Stream forms (little-endian):
//   project  int32 version (5 written, 1 .. 5 read), int32 count, count master forms of that version
//   undo     per master in list order its tuple: int32 count, count doubles
//
// Tuples and coordinates hold one entry per used axis; entry k belongs to the used axis whose
// LocationIndex is k.

#include "fontdata/records/var_tuples.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"
#include "variation/base_layers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TIntegerList;
class TStream;
class TDSLocation;
class TVariationAxes;
class TFontMetricsInterpolator;
class TFontMetricsExInterpolator;
struct TCombinedMasterProperties;
class TMetricsInstance;

class TFontMasters : public TObjectEx, public TObjectList<TFontMaster> {
    QM_CLASS(TFontMasters, TObjectEx)
public:
    // The newest stream version written.
    static constexpr int32_t kFontMastersStreamVersion = 5;

    // aVariationAxes is not owned and must outlive the list.
    explicit TFontMasters(TVariationAxes* aVariationAxes);
    TFontMasters(const TFontMasters&) = delete;
    TFontMasters& operator=(const TFontMasters&) = delete;
    ~TFontMasters() override;

    TVariationAxes* VariationAxes() const { return fVariationAxes; }

    // Creating masters.
    // A primary master with an empty name at aTuple (coordinates follow, extrapolation allowed); when
    // aInterpolate its metrics are interpolated from the masters already in the list. Inserted at
    // aIndex; renumbers and drops the interpolators.
    TFontMaster* InsertMasterEx(int32_t aIndex, const TVarTuple& aTuple, bool aInterpolate);
    TFontMaster* AddMasterEx(const TVarTuple& aTuple, bool aInterpolate);
    // A master at the zero tuple, made default and selected.
    TFontMaster* AddDefault();
    // A master at aTuple with the default master's metrics.
    TFontMaster* AddMaster(const TVarTuple& aTuple);
    // A master at the default master's tuple with its metrics.
    TFontMaster* AddMaster();
    // A master at the default master's tuple with initial metrics.
    TFontMaster* InsertMaster(int32_t aIndex);
    // The master at aTuple, added when none is there (primary on an axis, intermediate off the axes).
    // When aNeutralize the axes neutralise aTuple in place first.
    TFontMaster* ForceMaster(TVarTuple& aTuple, bool aNeutralize);
    // ForceMaster for each tuple in order, except that the added masters take their metrics from the
    // masters the list held before the call: the interpolators are built once for all of them, not
    // again after each addition (that costs the cube of the masters per addition). Renumbers and drops
    // the interpolators once, when something was added.
    void ForceMasters(std::vector<TVarTuple>& aTuples, bool aNeutralize);
    // True when there is a default master and every enabled primary master carries its 38 metrics and
    // its extended ones exactly. The metrics interpolators then give the default's values everywhere,
    // and a master added with interpolated metrics keeps that so: ForceMasters gives the added masters
    // the metrics ForceMaster one tuple at a time would.
    bool MetricsSameAsDefault() const;
    // The master at the location, added at the default master's location moved to the location's axis
    // values and named after the location when none matches.
    TFontMaster* ForceByLocation(const TDSLocation& aLocation, bool aSameName);
    // The master ForceByLocation adds when none matches, made but not in the list: a caller that may
    // still drop it (a compile that fails) adds it with AdoptMaster once it is sure.
    std::unique_ptr<TFontMaster> NewMasterByLocation(const TDSLocation& aLocation);
    // Appends a master made for this list; renumbers and drops the interpolators.
    TFontMaster* AdoptMaster(std::unique_ptr<TFontMaster> aMaster);
    // Takes a master that is not the default out of the list without freeing it (none when it is not in
    // the list or is the default); renumbers and drops the interpolators.
    std::unique_ptr<TFontMaster> WithdrawMaster(TFontMaster* aMaster);
    // Adds an intermediate master at every combination of the axes' minimum, default, maximum and every
    // master coordinate, then makes every master primary in list order. Design coordinates, one entry
    // per used axis.
    void ForceIntersections(const TVarCoordinates& aMin, const TVarCoordinates& aDef,
                            const TVarCoordinates& aMax);

    // Kinds and default.
    // An intermediate master takes the metrics interpolated at its tuple and becomes primary.
    void ForcePrimary(TFontMaster* aMaster);
    void ForceIntermediate(TFontMaster* aMaster);
    // A primary master's metrics recomputed from the other masters.
    void Reinterpolate(TFontMaster* aMaster);
    TFontMaster* DefaultMaster() const { return fDefaultMaster; }
    // Makes the master primary first; drops the interpolators.
    void SetDefaultMaster(TFontMaster* aMaster);

    // Removing, renumbering, axis changes.
    // Frees the master; a deleted default master hands over to the first remaining master. Deleting
    // the only master raises, before anything is freed.
    void DeleteMaster(int32_t aIndex);
    void DeleteNonDefault();
    // Frees all masters, forgets the default master, drops the interpolators.
    void ClearFull();
    void RebuildIds();
    void AddVariationAxis(int32_t aIndex);
    void DeleteVariationAxis(int32_t aIndex);
    void MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo);
    // A deep copy; the default master is the one at the source default master's position.
    void Assign(const TFontMasters& aSource);

    // Lookups, in list order; absence is False or nil.
    bool FindByTuple(const TVarTuple& aTuple, TFontMaster*& aMaster) const;
    bool FindByCoordinates(const TVarCoordinates& aCoordinates, TFontMaster*& aMaster) const;
    bool FindByName(const std::u16string& aName, TFontMaster*& aMaster) const;
    bool FindByID(const std::u16string& aID, TFontMaster*& aMaster) const;
    bool FindByLayer(const TBaseLayer* aLayer, TFontMaster*& aMaster) const;
    TFontMaster* FindByLocation(const TDSLocation& aLocation, bool aSameName) const;
    // The neighbour in list order, wrapping round; the first master when aLayer is not in the list. An
    // empty list raises the list's index error.
    TFontMaster* FindNextLayer(const TBaseLayer* aLayer) const;
    TFontMaster* FindPreviousLayer(const TBaseLayer* aLayer) const;
    TFontMaster* SingleSelected() const;

    // Names, colours, order, selection, metrics.
    // aName, or "aName (n)" with the smallest n that no other master has.
    void ForceUniqueName(TFontMaster* aMaster, const std::u16string& aName);
    // Every later master named like an earlier one becomes "name (n)".
    void ForceUniqueNames();
    void ForceColors();
    // By coordinates (CompareVarCoordinates), masters with equal coordinates in their list order;
    // renumbers.
    void SortByTags();
    void NormalizeCaret();
    void ClearSelection();
    void SyncSelection(TIntegerList& aSelection, bool aToList);
    bool HasVariableMetrics();
    // The metrics at the layer; the caller frees the instance.
    std::unique_ptr<TMetricsInstance> MetricsNeeded(const TBaseLayer* aLayer);
    // The combined properties of the selected masters.
    TCombinedMasterProperties CalcCombinedProperties();

    // Reads a version 1 .. 5 stream; a newer version raises, and so does a count of masters the bytes
    // left cannot hold. Afterwards a list with masters has a primary default master (a reader warning
    // says when the stored default flag did not decide it).
    void LoadFromProjectStream(TStream& aStream);
    void SaveToProjectStream(TStream& aStream) const;
    void SaveToUndoStreamAxis(TStream& aStream) const;
    void LoadFromUndoStreamAxis(TStream& aStream);

    // Interpolators.
    void ForceInterpolators();
    TFontMetricsInterpolator* GetInterpolator();
    TFontMetricsExInterpolator* GetInterpolatorEx();
    // Frees both interpolators; the next use rebuilds them.
    void InvalidateInstance();
    // Fills each object with the values at its own tuple.
    void InterpolateMetrics(TVariationMetrics* aMetrics, TMetricsExtended* aMetricsEx);

    TVariationAxes* fVariationAxes = nullptr;
    // One of the list's masters, not owned; the project reader stores it straight from the flag.
    TFontMaster* fDefaultMaster = nullptr;

private:
    // Settles the default master after the master forms are read.
    void SettleDefaultMasterAfterLoad();

    std::unique_ptr<TFontMetricsInterpolator> fInterpolator;
    std::unique_ptr<TFontMetricsExInterpolator> fInterpolatorEx;
};

// The font metrics at one layer: a primary master's own metrics (borrowed), or metrics interpolated at
// the layer's tuple (owned). A null layer stands for the default master; without masters there are no
// metrics (Metrics() null).
class TMetricsInstance : public TObjectEx {
    QM_CLASS(TMetricsInstance, TObjectEx)
public:
    TMetricsInstance(TFontMasters* aFontMasters, const TBaseLayer* aLayer);
    TMetricsInstance(const TMetricsInstance&) = delete;
    TMetricsInstance& operator=(const TMetricsInstance&) = delete;
    ~TMetricsInstance() override;

    TVariationMetrics* Metrics() const { return fMetrics; }
    TMetricsExtended* MetricsEx() const { return fMetricsEx; }
    bool OwnsLayer() const { return fOwnsLayer; }

private:
    bool fOwnsLayer = false;
    TVariationMetrics* fMetrics = nullptr;
    TMetricsExtended* fMetricsEx = nullptr;
};

// One value set per used axis (ForceIntersections).
class TAxesValues : public TObjectEx, public TObjectList<TSingleList> {
    QM_CLASS(TAxesValues, TObjectEx)
public:
    TAxesValues() = default;
    ~TAxesValues() override;
};

} // namespace qm
