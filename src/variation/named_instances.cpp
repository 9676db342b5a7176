/*
 * Keeps the named instances of a variable font: locations on the axes together with their names,
 * classification values and flags. Coordinates are stored by axis position, so adding, deleting or
 * moving an axis has to be passed on to the list or the coordinates end up under the wrong axes.
 * Names are linked to the name table through IDs: AddToName stores the strings and records their
 * IDs, and ProcessNaming hands strings back to the instances whose IDs match. The project stream
 * is versioned, with reading able to follow older layouts and writing using the current one.
 */
#include "variation/named_instances.h"

#include "fontdata/names/name_table.h"
#include "fontdata/records/combined_property.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "foundation/integer_list.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/panel_selection.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

// The fewest bytes one instance takes in a project stream: flags, the coordinate count and the counts of
// the style and PostScript name lists.
constexpr int64_t kMinInstanceStreamSize = 2 + 4 + 4 + 4;

// The instance flags are big-endian inside the little-endian project stream.
uint16_t ReadInstanceFlagsBigEndian(TStream& aStream) {
    if (aStream.Remaining() < 2) {
        throw EReadError(u"Failed to read named instance: flags");
    }
    return ReadUInt16BE(aStream);
}

// The name lists from font family to WWS subfamily, in stream order.
template <class Instance> auto InstanceClassificationNameLists(Instance& aInstance) {
    // Assign, LoadFromProjectStream and SaveToProjectStream all walk this array, so its order is
    // part of the file format and a reordering would put stored names into the wrong lists. The
    // entries point into aInstance, so the array must not outlive it.
    return std::array{&aInstance.fNameFontFamily,
                      &aInstance.fNameFontSubfamily,
                      &aInstance.fNameUniqueFontID,
                      &aInstance.fNameFullFontName,
                      &aInstance.fNameVersion,
                      &aInstance.fNameCompatibleFull,
                      &aInstance.fNamePostScriptCIDFindfontName,
                      &aInstance.fNameWWSFamily,
                      &aInstance.fNameWWSSubfamily};
}

// True when the sorted pairs, repeated pairs removed, are a map: no input with two outputs, outputs
// rising with the inputs.
bool InstancePairsFormRisingMap(const TAxisValueMaps& aMaps) {
    // Only neighbours are compared, which is why the pairs must be sorted. 400→80, 700→120 passes;
    // 400→80, 400→90 fails on the equal input, and 400→80, 700→80 fails because the output does
    // not rise. An empty list or a single pair passes.
    for (int32_t i = 1; i < aMaps.Count(); ++i) {
        const TAxisValueMap& previous = aMaps.Items(i - 1);
        const TAxisValueMap& current = aMaps.Items(i);
        if (SameValueCoarse(previous.fromCoordinate, current.fromCoordinate) ||
            !GreaterNotSame(current.toCoordinate, previous.toCoordinate)) {
            return false;
        }
    }
    return true;
}

// Derives an axis mapping from the instances: aInputOf gives the input side, the instance's
// coordinate on that axis the output side. Instances with fInclude off take part as well.
template <class InputOf>
void ForceInstanceAxisMapping(const TVarInstances& aInstances, TVariationAxes& aAxes, const TTag& aTag,
                              InputOf aInputOf) {
    TVariationAxis* axis = nullptr;
    // The lookup stands first because axis is null until it succeeds. A mapping that already has
    // entries is left alone.
    if (!aAxes.FindUsedByTag(aTag, axis) || !axis->AxisValueMaps.IsEmpty()) {
        return;
    }
    // Collected aside: the axis keeps its (empty) map when the instances do not give a usable one.
    TAxisValueMaps maps;
    for (const TVarInstance* instance : aInstances) {
        maps.AddMap(aInputOf(*instance), instance->fCoordinates.Items(axis->LocationIndex()));
    }
    // The rising test needs both steps, sorting first. An upright and an italic instance at the
    // same weight give the same pair twice, such as 400→80, and without the removal that repeated
    // input would reject the whole map.
    maps.FixOrder();
    maps.RemoveRepeatedPairs();
    if (!InstancePairsFormRisingMap(maps)) {
        return;
    }
    axis->AxisValueMaps.Assign(maps);
    axis->AxisValueMaps.Optimize();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TVarInstance

TVarInstance::TVarInstance() = default;

TVarInstance::~TVarInstance() = default;

// fItemIndex and fSelected are left out, since they describe the instance's place and state in its
// own list. The name IDs are copied as numbers and make sense only with the name table they were
// assigned from.
void TVarInstance::Assign(const TVarInstance& aSource) {
    if (&aSource == this) {
        return;
    }
    SubfamilyNameID = aSource.SubfamilyNameID;
    PostScriptNameID = aSource.PostScriptNameID;
    flags = aSource.flags;
    fInclude = aSource.fInclude;
    fCoordinates.Assign(aSource.fCoordinates);
    fStyleName.Assign(aSource.fStyleName);
    fNamePostScript.Assign(aSource.fNamePostScript);
    fNameTypographicFamily.Assign(aSource.fNameTypographicFamily);
    fNameTypographicSubfamily.Assign(aSource.fNameTypographicSubfamily);
    const auto targets = InstanceClassificationNameLists(*this);
    const auto sources = InstanceClassificationNameLists(aSource);
    for (size_t i = 0; i < targets.size(); ++i) {
        targets[i]->Assign(*sources[i]);
    }
    fWeightClass = aSource.fWeightClass;
    fWidthClass = aSource.fWidthClass;
    fFamilyClass = aSource.fFamilyClass;
    fPanose = aSource.fPanose;
    fSelection = aSource.fSelection;
}

void TVarInstance::AddToName(TNameList& aNameTable) {
    SubfamilyNameID = aNameTable.ForceNameString(fStyleName, TValidNameIds::vniSubfamily);
    // The default name alone decides. Without one, the ID is reset, so an ID from an earlier run
    // cannot keep pointing at a string that no longer belongs to the instance.
    if (!fNamePostScript.DefaultName().empty()) {
        PostScriptNameID = aNameTable.ForceNameString(fNamePostScript, TValidNameIds::vniPostScript);
    } else {
        PostScriptNameID = kNoPostScriptNameID;
    }
}

// The two tests are independent rather than alternatives: when both IDs are equal, one string
// fills both names.
bool TVarInstance::ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString) {
    bool matched = false;
    if (aNameID == SubfamilyNameID) {
        fStyleName.ForceName(aLanguageID, aNameString);
        matched = true;
    }
    if (aNameID == PostScriptNameID) {
        fNamePostScript.ForceName(aLanguageID, aNameString);
        matched = true;
    }
    return matched;
}

// Reads the fields in the order they were written, with the version deciding which ones are there.
// Fields absent from an older stream keep the values the instance already has.
void TVarInstance::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    const bool olderNames = aVersion < 2;
    flags = ReadInstanceFlagsBigEndian(aStream);
    fCoordinates.LoadFromStreamQM14(aStream);
    fStyleName.LoadFromStream(aStream, olderNames);
    fNamePostScript.LoadFromStream(aStream, olderNames);
    // Streams below version 3 end an instance here; reading on would consume the start of the next
    // one.
    if (aVersion < 3) {
        return;
    }
    // Version 3 has the classification lists but not these three fields, so this test cannot be
    // merged with the one above.
    if (aVersion >= 4) {
        fInclude = StreamReadBoolean(aStream);
        fNameTypographicFamily.LoadFromStream(aStream, false);
        fNameTypographicSubfamily.LoadFromStream(aStream, false);
    }
    for (TSingleNameList* names : InstanceClassificationNameLists(*this)) {
        names->LoadFromStream(aStream, false);
    }
    fWeightClass = StreamReadInteger(aStream);
    fWidthClass = StreamReadInteger(aStream);
    fPanose = StreamReadPanose(aStream);
    fFamilyClass = StreamReadInteger(aStream);
}

// The order must match the path LoadFromProjectStream takes for the current version. A new field
// needs a higher stream version and a matching test in the reader. Name IDs are not stored;
// AddToName assigns them again.
void TVarInstance::SaveToProjectStream(TStream& aStream) const {
    WriteUInt16BE(aStream, flags);
    fCoordinates.SaveToStreamQM14(aStream);
    fStyleName.SaveToStream(aStream);
    fNamePostScript.SaveToStream(aStream);
    StreamWriteBoolean(aStream, fInclude);
    fNameTypographicFamily.SaveToStream(aStream);
    fNameTypographicSubfamily.SaveToStream(aStream);
    for (const TSingleNameList* names : InstanceClassificationNameLists(*this)) {
        names->SaveToStream(aStream);
    }
    StreamWriteInteger(aStream, fWeightClass);
    StreamWriteInteger(aStream, fWidthClass);
    StreamWritePanose(aStream, fPanose);
    StreamWriteInteger(aStream, fFamilyClass);
}

// ---------------------------------------------------------------------------------------------------
// TVarInstances

TVarInstances::TVarInstances(TVariationAxes* aVariationAxes)
    : fVariationAxes(aVariationAxes), fDummy(std::make_unique<TVarInstance>()) {}

TVarInstances::~TVarInstances() = default;

TVarInstance* TVarInstances::AddInstance() {
    auto instance = std::make_unique<TVarInstance>();
    // The pointer is taken before the move empties the unique_ptr. The list owns the instance, so
    // the returned pointer is good only until that entry is removed.
    TVarInstance* result = instance.get();
    Add(std::move(instance));
    return result;
}

void TVarInstances::DeleteInstance(int32_t aIndex) {
    Delete(aIndex);
}

// The self test matters because Clear would otherwise empty the source before it is copied. The
// axes pointer is not taken over; this list stays with its own axes.
void TVarInstances::Assign(const TVarInstances& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TVarInstance* source : aSource) {
        AddInstance()->Assign(*source);
    }
}

// With several instances at the same location the first one wins, and -1 means none.
int32_t TVarInstances::FindByCoordinates(const TVarCoordinates& aCoordinates) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->fCoordinates.Equals(&aCoordinates)) {
            return i;
        }
    }
    return -1;
}

bool TVarInstances::FindByCoordinates(const TVarCoordinates& aCoordinates,
                                      TVarInstance*& aVarInstance) const {
    const int32_t index = FindByCoordinates(aCoordinates);
    aVarInstance = index >= 0 ? Items(index) : nullptr;
    return aVarInstance != nullptr;
}

// A new instance gets nothing but its coordinates; names and classes are left for the caller. A
// second call with the same location returns the existing instance.
TVarInstance* TVarInstances::ForceInstance(const TVarCoordinates& aCoordinates) {
    TVarInstance* instance = nullptr;
    if (!FindByCoordinates(aCoordinates, instance)) {
        instance = AddInstance();
        instance->fCoordinates.Assign(aCoordinates);
    }
    return instance;
}

TVarInstance* TVarInstances::FindBySubfamilyName(std::u16string_view aName) const {
    for (TVarInstance* instance : *this) {
        if (instance->fStyleName.DefaultName() == aName) {
            return instance;
        }
    }
    return nullptr;
}

// Null stands for no selection as well as for two or more, so callers cannot tell these cases
// apart by the result.
TVarInstance* TVarInstances::SingleSelected() const {
    TVarInstance* found = nullptr;
    for (TVarInstance* instance : *this) {
        if (instance->fSelected) {
            if (found != nullptr) {
                return nullptr;
            }
            found = instance;
        }
    }
    return found;
}

void TVarInstances::SetFirst(const TVarCoordinates& aCoordinates) {
    const int32_t index = FindByCoordinates(aCoordinates);
    // Covers two cases at once: -1 when nothing matches and 0 when the instance is already in
    // front.
    if (index > 0) {
        Move(index, 0);
    }
}

int32_t TVarInstances::IncludesCount() const {
    int32_t n = 0;
    for (const TVarInstance* instance : *this) {
        n += instance->fInclude ? 1 : 0;
    }
    return n;
}

bool TVarInstances::IncludesPostScriptNames() const {
    for (const TVarInstance* instance : *this) {
        // ID 6 is the name table entry for the font's own PostScript name, so an instance that
        // refers to it does not count as having a separate one. The IDs are tested, not the names,
        // so a name entered after the last AddToName is not seen yet.
        if (instance->fInclude && instance->PostScriptNameID != 6 &&
            instance->PostScriptNameID != kNoPostScriptNameID) {
            return true;
        }
    }
    return false;
}

void TVarInstances::AddToName(TNameList& aNameTable) {
    for (TVarInstance* instance : *this) {
        // Excluded instances add no strings and keep the IDs they had.
        if (instance->fInclude) {
            instance->AddToName(aNameTable);
        }
    }
}

bool TVarInstances::ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString) {
    bool matched = false;
    for (TVarInstance* instance : *this) {
        // The call stands left of the || so that it runs for each instance; the other way round,
        // the first match would stop instances sharing the same name ID from getting the string.
        matched = instance->ProcessNaming(aLanguageID, aNameID, aNameString) || matched;
    }
    return matched;
}

void TVarInstances::AddVariationAxis(int32_t aIndex) {
    for (TVarInstance* instance : *this) {
        // A negative index appends. For coordinates 400, 100, index 0 gives 0, 400, 100 and index
        // -1 gives 400, 100, 0.
        if (aIndex < 0) {
            instance->fCoordinates.Add(0);
        } else {
            instance->fCoordinates.Insert(aIndex, 0);
        }
    }
}

void TVarInstances::DeleteVariationAxis(int32_t aIndex) {
    for (TVarInstance* instance : *this) {
        instance->fCoordinates.Delete(aIndex);
    }
}

void TVarInstances::MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo) {
    for (TVarInstance* instance : *this) {
        instance->fCoordinates.Move(aIndexFrom, aIndexTo);
    }
}

void TVarInstances::ForceAxisMappings() {
    if (fVariationAxes == nullptr) {
        return;
    }
    // The weight class already uses the scale of the weight axis and goes in as it is; the width
    // class is a step number and must first become a percentage.
    ForceInstanceAxisMapping(*this, *fVariationAxes, Tag("wght"),
                             [](const TVarInstance& aInstance) { return double(aInstance.fWeightClass); });
    ForceInstanceAxisMapping(*this, *fVariationAxes, Tag("wdth"), [](const TVarInstance& aInstance) {
        return WidthClassToPercent(aInstance.fWidthClass);
    });
}

void TVarInstances::SortByTags() {
    Sort([](TVarInstance* const& a, TVarInstance* const& b) {
        // Coordinate lists of one font have the same length; a shorter one compares on its own entries.
        const int32_t n = std::min(a->fCoordinates.Count(), b->fCoordinates.Count());
        for (int32_t i = 0; i < n; ++i) {
            // The first axis that differs decides: 400, 100 comes before 400, 125, and both before
            // 700, 75. The comparison is exact because a tolerance could make a equal b and b
            // equal c with a still unlike c, which a sort cannot handle.
            const float d = a->fCoordinates.Items(i) - b->fCoordinates.Items(i);
            if (d != 0) {
                return d < 0 ? -1 : 1;
            }
        }
        return 0;
    });
}

// Merges the values of the selected instances for joint editing. With nothing selected, the result
// is as Init left it.
TCombinedInstanceProperties TVarInstances::CalcCombinedProperties() const {
    TCombinedInstanceProperties result;
    const int32_t usedAxes = fVariationAxes != nullptr ? fVariationAxes->Used() : 0;
    result.Init(usedAxes);
    for (const TVarInstance* instance : *this) {
        if (!instance->fSelected) {
            continue;
        }
        // Each selected instance needs at least as many coordinates as there are used axes.
        // Without an axes object the count is 0 and no coordinate is read.
        for (int32_t i = 0; i < usedAxes; ++i) {
            result.AddAxisValue(i, instance->fCoordinates.Items(i));
        }
        result.fInclude.Add(instance->fInclude);
        result.fName.Add(instance->fStyleName);
        result.fNamePostscript.Add(instance->fNamePostScript);
        result.fNameTypographicFamily.Add(instance->fNameTypographicFamily);
        result.fNameTypographicSubfamily.Add(instance->fNameTypographicSubfamily);
        result.fNameFontFamily.Add(instance->fNameFontFamily);
        result.fNameFontSubfamily.Add(instance->fNameFontSubfamily);
        result.fNameUniqueFontID.Add(instance->fNameUniqueFontID);
        result.fNameFullFontName.Add(instance->fNameFullFontName);
        result.fNameVersion.Add(instance->fNameVersion);
        result.fNameWWSFamily.Add(instance->fNameWWSFamily);
        result.fNameWWSSubfamily.Add(instance->fNameWWSSubfamily);
        result.fNamePostScriptCIDFindfontName.Add(instance->fNamePostScriptCIDFindfontName);
        result.fNameCompatibleFull.Add(instance->fNameCompatibleFull);
        result.fWeightClass.Add(instance->fWeightClass);
        result.fWidthClass.Add(instance->fWidthClass);
        result.fPanose.Add(instance->fPanose);
        // The family class packs the class in the high byte and the subclass in the low byte: 2050
        // gives 8 and 2.
        result.fFamilyClass.Add(instance->fFamilyClass / 256, instance->fFamilyClass % 256);
    }
    return result;
}

void TVarInstances::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->fItemIndex = i;
    }
}

void TVarInstances::ClearSelection() {
    for (TVarInstance* instance : *this) {
        instance->fSelected = false;
    }
}

void TVarInstances::SyncSelection(TIntegerList& aSelection, bool aToList) {
    // Refreshed first, so that fItemIndex equals the list position whatever was sorted, moved or
    // deleted before.
    RebuildIds();
    SyncPanelSelection(
        *this, aSelection, aToList, [](const TVarInstance& a) { return a.fSelected; },
        [](TVarInstance& a, bool v) { a.fSelected = v; });
}

void TVarInstances::LoadFromProjectStream(TStream& aStream) {
    // The old content goes before anything is checked, so a load that raises leaves the list empty
    // or partly filled, not as it was.
    Clear();
    const int32_t version = StreamReadInteger(aStream);
    if (version > kVarInstancesStreamVersion) {
        throw EReadError(Format(u"Failed to read named instances: version %d is newer than %d",
                                {version, kVarInstancesStreamVersion}));
    }
    const int32_t count = StreamReadInteger(aStream);
    const int64_t remaining = aStream.Remaining();
    // A damaged count is caught before instances are created for it: with 100 bytes left, 100 / 14
    // allows at most 7. The minimum is that of the oldest layout, so newer streams can still run
    // short later and fail in the reads themselves. A negative count loads nothing.
    if (count > 0 && count > remaining / kMinInstanceStreamSize) {
        throw EReadError(Format(u"Failed to read named instances: count %d exceeds the %d bytes left",
                                {count, remaining}));
    }
    for (int32_t i = 0; i < count; ++i) {
        AddInstance()->LoadFromProjectStream(aStream, version);
    }
    RebuildIds();
}

void TVarInstances::SaveToProjectStream(TStream& aStream) const {
    StreamWriteInteger(aStream, kVarInstancesStreamVersion);
    StreamWriteInteger(aStream, Count());
    for (const TVarInstance* instance : *this) {
        instance->SaveToProjectStream(aStream);
    }
}

// The undo data holds neither a count nor any identification, so the list must have the same
// instances in the same order as when SaveToUndoStreamAxis ran. Names and classes are not touched.
void TVarInstances::LoadFromUndoStreamAxis(TStream& aStream) {
    for (TVarInstance* instance : *this) {
        instance->fCoordinates.LoadFromStreamQM14(aStream);
    }
}

void TVarInstances::SaveToUndoStreamAxis(TStream& aStream) const {
    for (const TVarInstance* instance : *this) {
        instance->fCoordinates.SaveToStreamQM14(aStream);
    }
}

} // namespace qm
