#pragma once
// Lays out the sub-tables of a layout table that are reached through offsets. A writer emits the head
// of its table at once and hands every sub-table to the optimizer, which stores its bytes and writes
// the value the caller puts into the offset field for now (a placeholder); ProcessAll then appends
// the sub-tables behind the data and patches every offset field with the real distance, checked
// against the field's width.
//
// Each stored sub-table is an entry. A plain entry holds its own bytes. A recursive entry writes its
// own bytes when it is laid out and points to further entries, its children (a rule set and its
// rules). Recursive entries are compared with those stored before them when they are stored, and one
// with the same content shares the earlier entry's bytes instead of being written again (its own
// children are dropped).

#include "fontdata/table_records.h"
#include "foundation/base_object.h"
#include "rtl/exceptions.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TStream;
class TMemoryStream;
class TOpenTypeCoverageTable;
class TOTClassDef;
class TRuleList;
class TContextRule;
class TChainedContextFormat2Helper;

// An offset that does not fit its field.
QM_DECLARE_EXCEPTION(TableOptimizerOffsetException, Exception)

// One stored sub-table (an entry).
class TTableOptimizerBase : public TObjectEx {
    QM_CLASS(TTableOptimizerBase, TObjectEx)
public:
    TTableOptimizerBase();
    ~TTableOptimizerBase() override;

    // The entry's own bytes (empty for the kinds that write themselves).
    TMemoryStream& Stream() { return *fStream; }
    const TMemoryStream& Stream() const { return *fStream; }
    // The earlier entry whose bytes this one shares; it is then no longer laid out itself.
    void Use(TTableOptimizerBase* aEntry);
    // Both byte streams have the same size and the same bytes.
    virtual bool Matches(const TTableOptimizerBase& aEntry) const;
    // Patches the entry's offset field: the laid-out position (of the shared entry, when sharing) minus
    // fSubOffset, or minus aBaseOffset when fSubOffset is 0. In dummy mode the stream is only
    // positioned. A value out of the field's range raises TableOptimizerOffsetException.
    void StoreOffset(TStream& aStream, int32_t aBaseOffset, bool aDummyMode) const;

    TOffsetFormat fOffsetFormat = TOffsetFormat::ofuint16;
    // The absolute position of the offset field that points to the entry.
    int64_t fPosition = 0;
    // The absolute position the offset counts from; 0: the optimizer's base offset.
    int64_t fSubOffset = 0;
    // The absolute position the entry was laid out at.
    int64_t fOffset = 0;
    TTableOptimizerBase* fUse = nullptr;
    // Still to be laid out.
    bool fRegularCandidate = true;

private:
    std::unique_ptr<TMemoryStream> fStream;
};

// An entry that writes its own bytes and points to children.
class TTableOptimizerRecursive : public TTableOptimizerBase {
    QM_CLASS(TTableOptimizerRecursive, TTableOptimizerBase)
public:
    ~TTableOptimizerRecursive() override;
    // Sets fOffset to the stream's position, writes the entry (DoSaveToStream) and ends its candidacy.
    void SaveToStream(TStream& aStream);
    // Writes the entry's bytes; a child's offset field gets the child's placeholder, its fPosition
    // that field's position and its fSubOffset this entry's fOffset.
    virtual void DoSaveToStream(TStream& aStream) = 0;
    // Whether this entry may share aEntry's bytes.
    virtual bool SameEx(const TTableOptimizerRecursive& aEntry) const = 0;

    // Laid out before the other recursive entries (the kinds that compare their own fields only).
    bool fComplex = false;
};

// A count of children and one offset per child, in the child's own width.
class TTableOptimizerRefs : public TTableOptimizerRecursive {
    QM_CLASS(TTableOptimizerRefs, TTableOptimizerRecursive)
public:
    ~TTableOptimizerRefs() override;
    void DoSaveToStream(TStream& aStream) override;
    // The same class exactly, the same number of children and the children pairwise byte-equal.
    bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

    // Not owned: the optimizer owns every entry.
    std::vector<TTableOptimizerBase*> fBaseRefs;
};

// A ChainedSequenceRuleSet or ChainedClassSequenceRuleSet: the rule count and an offset per rule.
class TTableOptimizerRuleSet : public TTableOptimizerRefs {
    QM_CLASS(TTableOptimizerRuleSet, TTableOptimizerRefs)
public:
    ~TTableOptimizerRuleSet() override;
};

// Every recursive entry in creation order, not owned.
class TRecursiveRefs : public std::vector<TTableOptimizerRecursive*> {
public:
    // The first entry other than aEntry that aEntry may share (SameEx); false when there is none.
    bool FindSame(const TTableOptimizerRecursive* aEntry, TTableOptimizerRecursive*& aSame) const;
};

class TTableOptimizer : public TObjectEx {
    QM_CLASS(TTableOptimizer, TObjectEx)
public:
    // What a store operation returns for the caller to write until ProcessAll patches the field.
    static constexpr uint16_t kPlaceholder16 = 0x7337;
    static constexpr uint32_t kPlaceholder32 = 0x19730810;

    // Without a destination and with base 0: for measuring (StreamSize).
    TTableOptimizer();
    // Writing into aStreamDest (not owned); offsets count from aOffset unless a sub-offset is set.
    TTableOptimizer(TStream* aStreamDest, int32_t aOffset);
    ~TTableOptimizer() override;

    int32_t Offset() const { return fOffset; }
    // The absolute start of the table being written, from which the offsets of the sub-tables stored
    // next count; 0 means the optimizer's base offset.
    int32_t SubOffset() const { return fSubOffset; }
    void SetSubOffset(int32_t aSubOffset) { fSubOffset = aSubOffset; }
    // Every stored entry, children included.
    int32_t EntryCount() const { return static_cast<int32_t>(fEntries.size()); }

    // Store a sub-table for the offset field at aPosition (absolute, in aStream) of the given width and
    // return the placeholder for that width, which the caller writes at aPosition.
    uint32_t OptStoreCoverage(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                              const TOpenTypeCoverageTable* aCoverage);
    uint32_t OptStoreClassDefinition(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                     TOTClassDef* aClassDef);
    // A ChainedSequenceRuleSet of the rules: per rule the backtrack, input (from the second position)
    // and lookahead glyphs, each the primary glyph index of the class at that position, and the nested
    // lookup records (sequence index, lookup Id234). A rule set with the same rules stored before is
    // shared.
    uint32_t OptStoreChainedSequenceRuleSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                            const TRuleList* aRules);
    // A ChainedClassSequenceRuleSet: the same layout with class values, each the position of the first
    // class of aHelper's list of that kind with the same content. Shared like the rule set.
    uint32_t OptStoreFormat2ClassSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                     const TChainedContextFormat2Helper* aHelper, const TRuleList* aRules);
    // The same for a 16-bit offset field at the stream's position, which they write themselves. The
    // instant class set is never shared.
    void OptStoreInstantCoverage(TStream& aStream, const TOpenTypeCoverageTable* aCoverage);
    void OptStoreInstantClassDefinition(TStream& aStream, TOTClassDef* aClassDef);
    void OptStoreInstantFormat2ClassSet(TStream& aStream, const TChainedContextFormat2Helper* aHelper,
                                        const TRuleList* aRules);

    // Lays every stored entry out behind the data in aStreamDest (recursive entries first, then the
    // plain ones, each group in the order stored) and patches the offset fields; aOffset is not used
    // (offsets count from the sub-offsets or the base offset). The stream is positioned at its end
    // afterwards. An offset out of its field's range raises TableOptimizerOffsetException.
    void ProcessAll(TStream& aStreamDest, int32_t aOffset);
    // Removes every stored entry.
    void ClearFull();
    // The bytes the stored entries take when laid out; they count as laid out afterwards.
    int64_t StreamSize();

private:
    void CheckStream(const TStream& aStream) const;
    uint32_t StoreEntry(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                        std::unique_ptr<TTableOptimizerBase> aEntry);
    // A rule set entry with one plain child per rule, whose bytes aRuleBytes writes; with aMayShare an
    // earlier rule set of the same content is used instead.
    template <class RuleBytes>
    uint32_t StoreRuleSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                          const TRuleList* aRules, bool aMayShare, RuleBytes aRuleBytes);
    uint32_t StoreFormat2ClassSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                  const TChainedContextFormat2Helper* aHelper, const TRuleList* aRules,
                                  bool aMayShare);

    TStream* fStreamDest = nullptr;
    int32_t fOffset = 0;
    int32_t fSubOffset = 0;
    bool fDummyMode = false;
    std::vector<std::unique_ptr<TTableOptimizerBase>> fEntries;
    TRecursiveRefs fRecursiveRefs;
};

} // namespace qm
