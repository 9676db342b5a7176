#pragma once
// Variable-font definitions and the master reference list.
//
// A variable-font definition (TVFVariableFont) names one variable font to generate from the project's
// design space, with its output file name and a set of axis subsets (TVFSubset) that pin an axis at one
// user value or give it a new user minimum, default or maximum. TVFVariableFonts is the font's list of
// definitions, stored in the project.
//
// Project stream (little-endian; texts as an int32 count of UTF-16 code units, then the code units):
//   version int32 (1), font count int32,
//   per font: name, file name, subset count int32,
//   per subset: axis name, user value, minimum, maximum, default (doubles), includes int32 (the bits).
// A version above 1 raises EReadError: the rest of the block has an unknown form, and reading on would
// leave the project stream inside it. Counts are checked against the bytes left before anything is
// added.
//
// TFontMasterReferenceList collects masters (not owned) that take part in an interpolation.

#include "foundation/base_object.h"
#include "rtl/lists.h"
#include "rtl/sets.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TStream;
class TBaseLayer;
class TFontMaster;
class TVarTuple;

enum class TVFSubsetInclude : uint8_t { siUserValue, siUserMinimum, siUserMaximum, siUserDefault };
using TVFSubsetIncludes = TSet<TVFSubsetInclude>;

// The set as stored: siUserValue 1, siUserMinimum 2, siUserMaximum 4, siUserDefault 8.
int32_t VFSubsetIncludesToBits(const TVFSubsetIncludes& aIncludes);
// Bits above the four members are dropped.
TVFSubsetIncludes VFSubsetIncludesFromBits(int32_t aBits);

// One axis of a variable-font definition. With siUserValue the axis is pinned at fUserValue; otherwise
// every member present replaces the axis's own minimum, default or maximum.
class TVFSubset : public TObjectEx {
    QM_CLASS(TVFSubset, TObjectEx)
public:
    TVFSubset() = default;
    TVFSubset(const TVFSubset&) = delete;
    TVFSubset& operator=(const TVFSubset&) = delete;
    ~TVFSubset() override;

    // The name, the four values and the includes.
    void Assign(const TVFSubset& aSource);
    void SaveToStream(TStream& aStream) const;
    // Replaces every field with the subset's record.
    void LoadFromStream(TStream& aStream);

    // Writing a value stores it and adds its member to fIncludes; nothing removes a member.
    double UserValue() const { return fUserValue; }
    void SetUserValue(double aValue);
    double UserMinimum() const { return fUserMinimum; }
    void SetUserMinimum(double aValue);
    double UserMaximum() const { return fUserMaximum; }
    void SetUserMaximum(double aValue);
    double UserDefault() const { return fUserDefault; }
    void SetUserDefault(double aValue);

    // The axis the subset applies to, by the axis's default name.
    std::u16string fName;
    double fUserValue = 0;
    double fUserMinimum = 0;
    double fUserMaximum = 0;
    double fUserDefault = 0;
    TVFSubsetIncludes fIncludes;
};

// One variable font to generate: an owning list of axis subsets.
class TVFVariableFont : public TObjectEx, public TObjectList<TVFSubset> {
    QM_CLASS(TVFVariableFont, TObjectEx)
public:
    TVFVariableFont() = default;
    ~TVFVariableFont() override;

    // Appends a new, empty subset.
    TVFSubset* AddSubset();
    // The subset whose name equals aName exactly (case-sensitive); the last one when several do; null
    // when none does.
    TVFSubset* FindSubset(std::u16string_view aName) const;
    // Clears, copies both names and appends a copy of every subset.
    void Assign(const TVFVariableFont& aSource);
    void SaveToStream(TStream& aStream) const;
    // Reads both names and appends the subsets of the record.
    void LoadFromStream(TStream& aStream);

    std::u16string fName;
    std::u16string fFileName;
};

// The font's variable-font definitions.
class TVFVariableFonts : public TObjectEx, public TObjectList<TVFVariableFont> {
    QM_CLASS(TVFVariableFonts, TObjectEx)
public:
    static constexpr int32_t kStreamVersion = 1;

    TVFVariableFonts() = default;
    ~TVFVariableFonts() override;

    // Clears, then appends a copy of every definition.
    void Assign(const TVFVariableFonts& aSource);
    void SaveToStream(TStream& aStream) const;
    // Appends the definitions of the stream (the list is not cleared first).
    void LoadFromStream(TStream& aStream);
};

// Masters by reference (not owned).
class TFontMasterReferenceList : public TList<TFontMaster*> {
public:
    // Appends the master unless this very master is already held.
    void AddUnique(TFontMaster* aFontMaster);
    // The first master whose tuple equals aTuple (TVarTuple equality); null when none does.
    TFontMaster* FindByTuple(const TVarTuple& aTuple) const;
    // Ascending by the Euclidean distance of each master's tuple from aOrigin's tuple; masters at equal
    // distances keep their order.
    void SortByOrigin(const TBaseLayer& aOrigin);
};

} // namespace qm
