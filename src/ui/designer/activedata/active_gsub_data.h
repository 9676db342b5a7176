#pragma once
// The substitution and rule subtables under edit: the item of a single, multiple, alternate or ligature
// subtable with the glyphs shown for its input and output; the rules of a contextual or chained
// contextual subtable (of either table) with the selected entry of each list the page shows; the one
// rule of a reverse chaining single substitution subtable.
//
// A selection is an index into its list, -1 for none. Adding selects the new entry; deleting the
// selected entry keeps its index selected, or the new last one (-1 for an emptied list). A selection,
// move or delete that would reach outside its list does nothing: a negative index written clears the
// selection, one past the end changes nothing.
//
// Class lists are reference lists: taking a class out of a rule never frees it. Rules, items and
// substitution entries are owned by their lists and go with a delete.
//
// The backtrack is stored nearest glyph first, as OpenType stores it, and shown in reading order
// (nearest glyph last): SelectedBackTrackReversed converts, displayed = count - stored - 1.

#include "layout/lookups/gsub/gsub_simple_items.h"
#include "ui/designer/activedata/active_data.h"

#include <memory>

namespace qm {

class TAbstractContextBaseLookupSub;
class TAbstractGSUBSimpleLookupSub;
class TContextRule;
class TContextSubstTableList;
class TGSUBRevChainingContextLookupSub;
class TGSUBSimpleItem;
class TGlyphClassReferenceList;
class TGlyphContainer;

enum class TSubSingleDataChange : uint8_t {
    dcRepaintListBox,
    dcRebuildListBox,
    dcSelectedItem,
    dcRebuildPairCombos,
    dcGlyphInput,
    dcGlyphOutput
};
using TSubSingleDataChanges = TSet<TSubSingleDataChange, 8>;

class TActiveGSUBSimpleData : public TActiveData {
    QM_CLASS(TActiveGSUBSimpleData, TActiveData)
public:
    explicit TActiveGSUBSimpleData(TBaseLayer* aLayer);
    ~TActiveGSUBSimpleData() override;

    const TSubSingleDataChanges& RequiredAdditionalUpdatesUI() const { return fRequiredAdditionalUpdatesUI; }
    // The current subtable when it is a single, multiple, alternate or ligature one.
    TAbstractGSUBSimpleLookupSub* SubTable() const;
    // The glyph pairs of the current item of a single substitution, built when read after a change.
    const TFlatItemList& SingleSubsList();
    bool ValidSingleSubsList() const { return fValidSingleSubsList; }
    TGSUBSimpleItem* SelectedItem() const { return fSelectedItem; }
    // Nil, or an item of the subtable's items; another item changes nothing.
    void SetSelectedItem(TGSUBSimpleItem* aItem);
    TGlyphContainer* GlyphInput() const { return fGlyphInput; }
    TGlyphContainer* GlyphOutput() const { return fGlyphOutput; }
    // Store the glyph and ask for its refresh, also when it is the one shown.
    void SetGlyphInput(TGlyphContainer* aGlyph);
    void SetGlyphOutput(TGlyphContainer* aGlyph);

    // After the page changed the input (output) classes of the current item.
    void InputChanged();
    void OutputChanged();
    void ForceRebuildSelectedItem();
    // The subtable takes the item, sorts its items and selects it.
    void AddItem(std::unique_ptr<TGSUBSimpleItem> aItem);
    void DeleteSelectedItem();

    void SetFlags(uint32_t aValue) override;
    void ClearChanges() override;
    void Init() override;
    std::u16string SelectionToPreviewText() override;
    void SelectionDelete() override;

private:
    using TActiveData::AddChange;
    void AddChange(TSubSingleDataChange aChange) { fRequiredAdditionalUpdatesUI.Include(aChange); }
    void BuildSingleSubsList();

    bool fValidSingleSubsList = false;
    TSubSingleDataChanges fRequiredAdditionalUpdatesUI;
    TFlatItemList fSingleSubsList;
    TGSUBSimpleItem* fSelectedItem = nullptr;
    TGlyphContainer* fGlyphOutput = nullptr;
    TGlyphContainer* fGlyphInput = nullptr;
};

enum class TChainedContextDataChange : uint8_t { ccdcUpdateRefCounters, ccdcRebuildListBoxes };
using TChainedContextDataChanges = TSet<TChainedContextDataChange, 8>;

class TActiveChainedContextData : public TActiveData {
    QM_CLASS(TActiveChainedContextData, TActiveData)
public:
    explicit TActiveChainedContextData(TBaseLayer* aLayer);
    ~TActiveChainedContextData() override;

    const TChainedContextDataChanges& RequiredAdditionalUpdatesUI() const {
        return fRequiredAdditionalUpdatesUI;
    }
    // The current subtable when it is a contextual or chained contextual one, of GSUB or GPOS.
    TAbstractContextBaseLookupSub* SubTable() const;
    // The rule at SelectedRuleIndex; nil for none.
    TContextRule* SelectedRule() const;
    // The selected rule's lists; nil without a rule.
    TGlyphClassReferenceList* BackTrack() const;
    TGlyphClassReferenceList* Input() const;
    TGlyphClassReferenceList* LookAhead() const;
    TContextSubstTableList* SubstTables() const;
    // The subtable's exclusion lists, shared by its rules; nil without a subtable.
    TGlyphClassReferenceList* BackTrackExcl() const;
    TGlyphClassReferenceList* InputExcl() const;
    TGlyphClassReferenceList* LookAheadExcl() const;

    int32_t SelectedRuleIndex() const { return fSelectedRuleIndex; }
    // Selects the rule and the first entry of each of its non-empty lists (and of the subtable's
    // exclusion lists); -1 (any negative) selects none.
    void SetSelectedRuleIndex(int32_t aIndex);
    // Stored positions (the backtrack nearest glyph first).
    int32_t SelectedBackTrack() const { return fSelectedBackTrack; }
    int32_t SelectedBackTrackExcl() const { return fSelectedBackTrackExcl; }
    int32_t SelectedInput() const { return fSelectedInput; }
    int32_t SelectedInputExcl() const { return fSelectedInputExcl; }
    int32_t SelectedLookAhead() const { return fSelectedLookAhead; }
    int32_t SelectedLookAheadExcl() const { return fSelectedLookAheadExcl; }
    int32_t SelectedSubstTable() const { return fSelectedSubstTable; }
    void SetSelectedBackTrack(int32_t aIndex);
    void SetSelectedBackTrackExcl(int32_t aIndex);
    void SetSelectedInput(int32_t aIndex);
    void SetSelectedInputExcl(int32_t aIndex);
    void SetSelectedLookAhead(int32_t aIndex);
    void SetSelectedLookAheadExcl(int32_t aIndex);
    void SetSelectedSubstTable(int32_t aIndex);
    // The backtrack selection in reading order: -1 for none, else count - stored - 1.
    int32_t SelectedBackTrackReversed() const;
    void SetSelectedBackTrackReversed(int32_t aValue);
    // The sequence index of the selected substitution entry; -1 without one.
    int32_t Sequence() const;
    void SetSequence(int32_t aValue);

    // The backtrack takes the class at stored position 0 (nearest the input).
    void AddBackTrack(TGlyphClass* aClass);
    void AddInput(TGlyphClass* aClass);
    void AddLookAhead(TGlyphClass* aClass);
    void AddBackTrackExcl(TGlyphClass* aClass);
    void AddInputExcl(TGlyphClass* aClass);
    void AddLookAheadExcl(TGlyphClass* aClass);
    // An entry calling aSubstTable at sequence index 0.
    void AddSubstTable(TAbstractFeatureSetLookup* aSubstTable);
    void DeleteBackTrack();
    void DeleteInput();
    void DeleteLookAhead();
    void DeleteBackTrackExcl();
    void DeleteInputExcl();
    void DeleteLookAheadExcl();
    void DeleteSubstTable();
    // The entry at aIndex one place up (towards 0) or down, selected there.
    void MoveInput(int32_t aIndex, bool aMoveUp);
    void MoveLookahead(int32_t aIndex, bool aMoveUp);
    void MoveSubst(int32_t aIndex, bool aMoveUp);
    // Up on the reversed display is one stored position further from the input.
    void MoveSelectedBacktrack(bool aMoveUp);
    void SubstTablesChanged();
    void ForceRebuildListBoxes() { AddChange(TChainedContextDataChange::ccdcRebuildListBoxes); }

    void ClearChanges() override;
    void Init() override;
    // The backtrack in reading order, the input, the lookahead: "/name" of each class's first glyph.
    std::u16string SelectionToPreviewText() override;

private:
    using TActiveData::AddChange;
    void AddChange(TChainedContextDataChange aChange) { fRequiredAdditionalUpdatesUI.Include(aChange); }
    void AddClass(TGlyphClassReferenceList* aList, TGlyphClass* aClass, int32_t& aSelection);
    void DeleteSelectedClass(TGlyphClassReferenceList* aList, int32_t& aSelection);

    TChainedContextDataChanges fRequiredAdditionalUpdatesUI;
    int32_t fSelectedRuleIndex = -1;
    int32_t fSelectedBackTrack = -1;
    int32_t fSelectedBackTrackExcl = -1;
    int32_t fSelectedInput = -1;
    int32_t fSelectedInputExcl = -1;
    int32_t fSelectedLookAhead = -1;
    int32_t fSelectedLookAheadExcl = -1;
    int32_t fSelectedSubstTable = -1;
};

enum class TRevChainedContextDataChange : uint8_t { rccdcRebuildListBoxes, rccdcUpdateRefCounters };
using TRevChainedContextDataChanges = TSet<TRevChainedContextDataChange, 8>;

class TActiveGSUBReverseData : public TActiveData {
    QM_CLASS(TActiveGSUBReverseData, TActiveData)
public:
    explicit TActiveGSUBReverseData(TBaseLayer* aLayer);
    ~TActiveGSUBReverseData() override;

    const TRevChainedContextDataChanges& RequiredAdditionalUpdatesUI() const {
        return fRequiredAdditionalUpdatesUI;
    }
    TGSUBRevChainingContextLookupSub* SubTable() const;
    // The lists of the subtable's one rule; nil without a subtable.
    TGlyphClassReferenceList* BackTrack() const;
    TGlyphClassReferenceList* LookAhead() const;
    TContextSubstTableList* SubstTables() const;

    // The stored position (nearest glyph first).
    int32_t SelectedBackTrack() const { return fSelectedBackTrack; }
    int32_t SelectedBackTrackReversed() const;
    void SetSelectedBackTrackReversed(int32_t aValue);
    int32_t SelectedLookAhead() const { return fSelectedLookAhead; }
    void SetSelectedLookAhead(int32_t aIndex);
    int32_t SelectedSubstTable() const { return fSelectedSubstTable; }
    void SetSelectedSubstTable(int32_t aIndex);

    void AddBackTrack(TGlyphClass* aClass);
    void AddLookAhead(TGlyphClass* aClass);
    void AddSubstTable(TAbstractFeatureSetLookup* aSubstTable);
    void DeleteBackTrack();
    void DeleteLookAhead();
    void DeleteSubstTable();
    void MoveSelectedBacktrack(bool aMoveUp);
    void MoveLookahead(int32_t aIndex, bool aMoveUp);
    void MoveSubst(int32_t aIndex, bool aMoveUp);
    void SubstTablesChanged();
    void ForceRebuildListBoxes() { AddChange(TRevChainedContextDataChange::rccdcRebuildListBoxes); }

    void ClearChanges() override;
    void Init() override;
    // The backtrack in reading order, one input glyph (from the first entry's single substitution),
    // the lookahead.
    std::u16string SelectionToPreviewText() override;

private:
    using TActiveData::AddChange;
    void AddChange(TRevChainedContextDataChange aChange) { fRequiredAdditionalUpdatesUI.Include(aChange); }

    TRevChainedContextDataChanges fRequiredAdditionalUpdatesUI;
    int32_t fSelectedBackTrack = -1;
    int32_t fSelectedLookAhead = -1;
    int32_t fSelectedSubstTable = -1;
};

} // namespace qm
