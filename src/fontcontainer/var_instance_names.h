#pragma once
// The named instances' style names while STAT records are made from them: per instance the part of its
// style name not used up yet, and per axis the instances grouped by their value on it with the words
// they share. Used by TFontContainer::GenerateAxisValuesFromInstances only.

#include "foundation/base_object.h"
#include "rtl/lists.h"
#include "rtl/string_list.h"

#include <memory>
#include <string>

namespace qm {

class TVarInstance;
class TVariationAxis;
class TVarAxisValueGroups;

class TVarInstanceName : public TObjectEx {
    QM_CLASS(TVarInstanceName, TObjectEx)
public:
    TVarInstanceName() = default;
    ~TVarInstanceName() override;

    // Not owned.
    TVarInstance* fVarInstance = nullptr;
    // The instance lies at the default location.
    bool fIsDefault = false;
    // The words of the style name not used up by an axis yet.
    std::u16string fName;
};

// The entries of one value group, not owned.
class TVarInstanceNamesRef : public TList<TVarInstanceName*> {
public:
    // The entries of the default instance go to the end.
    void SortDefaultLast();
};

class TVarAxisValueGroup : public TObjectEx {
    QM_CLASS(TVarAxisValueGroup, TObjectEx)
public:
    TVarAxisValueGroup();
    ~TVarAxisValueGroup() override;

    // The leading words all entries share (a default entry without words is passed over), in
    // fMatchingWords and fMatchCount; true when there is at least one.
    bool FindMatching();
    // The first fMatchCount matching words become the group's name and leave the entries that start
    // with them; every entry's rest is joined with single blanks.
    void SplitMatching();

    std::unique_ptr<TVarInstanceNamesRef> fVarInstanceNamesRef;
    // A user value of the axis.
    double fValue = 0;
    // The words found for this value.
    std::u16string fName;
    std::unique_ptr<TStringList> fMatchingWords;
    int32_t fMatchCount = 0;

private:
    // The number of leading positions at which both lists hold the same word.
    static int32_t CountCommonWords(const TStringList& aWords, const TStringList& aOther);
};

class TVarAxisValueGroups : public TObjectList<TVarAxisValueGroup> {
public:
    // The group of aValue (within 1e-4) gets the entry; a new group is appended when there is none.
    void AddByValue(double aValue, TVarInstanceName* aVarInstanceName);
    // Ascending values.
    void SortByValue();
    void SplitMatching();
};

class TVarInstanceNames : public TObjectList<TVarInstanceName> {
public:
    TVarInstanceNames();
    ~TVarInstanceNames() override;

    // An entry whose name is the instance's default style name.
    void AddInstance(TVarInstance* aVarInstance, bool aIsDefault);
    // Groups the entries by their value on the axis; when all groups but at most one share leading
    // words, the shared words (less those trailing words every group has) become the groups' names and
    // leave the entries: true. False leaves the entries as they were.
    bool ProcessAxis(TVariationAxis* aVariationAxis);

    std::unique_ptr<TVarAxisValueGroups> fVarAxisValueGroups;
};

// The words of a name: runs of blanks and control characters separate them.
TStringList NameWords(const std::u16string& aName);

} // namespace qm
