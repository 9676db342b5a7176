#pragma once
// What the subtable and rule managers do to the layout model, apart from their windows: the lists they
// edit (a lookup's subtables, a context subtable's rules) behind one small interface, the enabled states
// of their actions, and the lookups the lookup selection offers to a rule.
//
// Every operation changes the model at once; the managers never validate names and never confirm a
// deletion. A name that is blank after trimming is replaced by "Subtable %d" / "Rule %d" with its 1-based
// position after every add and rename.

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class TAbstractContextBaseLookupSub;
class TAbstractFeatureSetLookup;
class TFeatureSetLookupReferenceList;
class TOpenTypeFeatureSet;

// The named entries one manager edits, in the model's order.
class TManagedNameList {
public:
    TManagedNameList() = default;
    TManagedNameList(const TManagedNameList&) = delete;
    TManagedNameList& operator=(const TManagedNameList&) = delete;
    virtual ~TManagedNameList() = default;

    virtual int32_t Count() const = 0;
    // The entry's text in the list.
    virtual std::u16string DisplayName(int32_t aIndex) const = 0;
    virtual std::u16string Name(int32_t aIndex) const = 0;
    // The texts of the add input box: caption, prompt and the proposed name (the count plus one).
    virtual std::u16string AddCaption() const = 0;
    virtual std::u16string AddPrompt() const = 0;
    virtual std::u16string ProposedName() const = 0;

    // Appends a new empty entry named aName and returns its position.
    virtual int32_t Add(const std::u16string& aName) = 0;
    // Stores aName as typed (untrimmed, duplicates allowed).
    virtual void Rename(int32_t aIndex, const std::u16string& aName) = 0;
    // Deletes (frees) the entries at the positions, from the last position to the first; positions
    // outside the list and repeated ones are ignored.
    void Delete(std::vector<int32_t> aIndexes);
    // Moves the entry one place towards the start (aUp) or the end; returns its new position, which is
    // aIndex itself at the first or last position or outside the list.
    int32_t Move(int32_t aIndex, bool aUp);

protected:
    virtual void DeleteAt(int32_t aIndex) = 0;
    virtual void MoveEntry(int32_t aFrom, int32_t aTo) = 0;
};

// The subtables of one lookup.
class TSubTableNameList : public TManagedNameList {
public:
    explicit TSubTableNameList(TAbstractFeatureSetLookup& aLookup) : fLookup(aLookup) {}

    int32_t Count() const override;
    std::u16string DisplayName(int32_t aIndex) const override;
    std::u16string Name(int32_t aIndex) const override;
    std::u16string AddCaption() const override { return u"Enter subtable name"; }
    std::u16string AddPrompt() const override { return u"Subtable name"; }
    std::u16string ProposedName() const override;
    int32_t Add(const std::u16string& aName) override;
    void Rename(int32_t aIndex, const std::u16string& aName) override;

protected:
    void DeleteAt(int32_t aIndex) override;
    void MoveEntry(int32_t aFrom, int32_t aTo) override;

private:
    TAbstractFeatureSetLookup& fLookup;
};

// The rules of one contextual or chained contextual subtable.
class TRuleNameList : public TManagedNameList {
public:
    explicit TRuleNameList(TAbstractContextBaseLookupSub& aLookupSub) : fLookupSub(aLookupSub) {}

    int32_t Count() const override;
    std::u16string DisplayName(int32_t aIndex) const override;
    std::u16string Name(int32_t aIndex) const override;
    std::u16string AddCaption() const override { return u"Enter rule name"; }
    std::u16string AddPrompt() const override { return u"Rule name"; }
    std::u16string ProposedName() const override;
    int32_t Add(const std::u16string& aName) override;
    void Rename(int32_t aIndex, const std::u16string& aName) override;

protected:
    void DeleteAt(int32_t aIndex) override;
    void MoveEntry(int32_t aFrom, int32_t aTo) override;

private:
    TAbstractContextBaseLookupSub& fLookupSub;
};

// The enabled states of a manager's actions for the focused entry (-1: none), the entry count and the
// number of selected entries. Add and Select All are always enabled.
struct TListManagerActionStates {
    bool Rename = false;
    bool Delete = false;
    bool MoveUp = false;
    bool MoveDown = false;
    bool operator==(const TListManagerActionStates&) const = default;
};
TListManagerActionStates ListManagerActionStates(int32_t aFocused, int32_t aCount, int32_t aSelectedCount);

// The lookups the lookup selection offers, in the model's order: every lookup not in aExcludeList that is
// not of the contextual positioning kind (5).
std::vector<TAbstractFeatureSetLookup*>
SelectableRuleLookups(const TOpenTypeFeatureSet& aFeatureSet,
                      const TFeatureSetLookupReferenceList& aExcludeList);
// What a rule's callers exclude: the lookup being edited, every lookup of the other table (positioning
// lookups for a substitution lookup and the reverse) and every lookup of no known kind (0).
void AddRuleLookupExclusions(TFeatureSetLookupReferenceList& aExcludeList,
                             const TOpenTypeFeatureSet& aFeatureSet,
                             const TAbstractFeatureSetLookup& aEditedLookup);

} // namespace qm
