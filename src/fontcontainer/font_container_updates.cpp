// The update brackets of the font document: change notifications, the outermost EndUpdate with its
// change dispatch, automatic member positions and linked metrics, and deferred glyph deletion.
#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "foundation/garbage_collector.h"
#include "foundation/performance_manager.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

using S = TGlyphContainerState;

// Raises the update count for its lifetime, so that nothing inside dispatches on its own.
class TRaisedUpdateCount {
public:
    explicit TRaisedUpdateCount(uint32_t& aCount) : fCount(aCount) { ++fCount; }
    ~TRaisedUpdateCount() { --fCount; }
    TRaisedUpdateCount(const TRaisedUpdateCount&) = delete;
    TRaisedUpdateCount& operator=(const TRaisedUpdateCount&) = delete;

private:
    uint32_t& fCount;
};

// aDispatch inside the event manager's dispatch bracket, which is closed also when a listener raises.
template <class F> void DispatchInBracket(TFontContainerEventManager& aEvents, const F& aDispatch) {
    aEvents.BeginDispatch();
    try {
        aDispatch();
    } catch (...) {
        aEvents.EndDispatch();
        throw;
    }
    aEvents.EndDispatch();
}

// Every glyph's layers asked whether a member changed, for the memo states the question leaves.
void AskChangedDependancies(TFontContainer& aFont) {
    for (TGlyphContainer* glyph : aFont) {
        glyph->Layers()->HasChangedDependancy();
    }
}

// A glyph is a composite (colour) member exactly while some glyph uses it as one.
void ApplyMemberUses(TGlyphContainer& aGlyph, const TFontContainer::TMemberUses& aUses) {
    using F = TGlyphContainerFlag;
    const auto flag = [&aGlyph](F aFlag, bool aSet) {
        aGlyph.DoFlagChange(aSet ? TGlyphContainerFlags{aFlag} : TGlyphContainerFlags{},
                            aSet ? TGlyphContainerFlags{} : TGlyphContainerFlags{aFlag});
    };
    flag(F::gfIsCompositeGlyphMember, aUses.Composite > 0);
    flag(F::gfIsColorGlyphMember, aUses.Color > 0);
}

bool AnyGlyphMarkedForDeletion(const TFontContainer& aFont) {
    return std::any_of(aFont.begin(), aFont.end(), [](const TGlyphContainer* glyph) {
        return glyph->fStates.Contains(S::gsDeletePending);
    });
}

} // namespace

// ---- brackets

void TFontContainer::BeginUpdate() {
    if (fUpdateCount == 0) {
        fDeletedGlyphList = std::make_unique<TDeletedGlyphList>(true);
        fDeletedCharacters = std::make_unique<TCharacterList>(this);
    }
    ++fUpdateCount;
    fIsUpdating = true;
}

void TFontContainer::EndUpdate(bool aDispatch) {
    if (fUpdateCount > 0) {
        --fUpdateCount;
        if (fUpdateCount > 0) {
            return;
        }
    }
    if (!fDeletedGlyphList || !fDeletedCharacters) {
        // An end without a bracket: nothing was collected.
        fIsUpdating = false;
        return;
    }
    // The states are reset, the lists handed over and the update closed also when the dispatch fails
    // (a listener raising): otherwise the font would stay in an update no one closes, its glyphs would
    // keep reporting old changes, and the deleted glyphs would linger.
    bool resetAll = true;
    auto finish = [this, &resetAll] {
        ResetChangedGlyphStates(resetAll || fDirtyGlyphIndexes);
        std::unique_ptr<TDeletedGlyphList> glyphs = std::move(fDeletedGlyphList);
        std::unique_ptr<TCharacterList> characters = std::move(fDeletedCharacters);
        TGarbageCollector::Collect(std::move(glyphs));
        TGarbageCollector::Collect(std::move(characters));
        fIsUpdating = false;
    };
    try {
        TDeletedGlyphList& deleted = *fDeletedGlyphList;
        ProcessDeletedGlyphs(deleted);
        UpdateIndexes();
        if (aDispatch) {
            const bool incremental = IncrementalDispatch(deleted);
            DispatchInBracket(*fEvents, [&] { DispatchChangesOf(deleted, incremental); });
            resetAll = !incremental;
        } else {
            // What changed is not looked at: the next dispatch that needs usage flags marks them all.
            InvalidateUsageFlags();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TFontContainer::ProcessDeletedGlyphs(TDeletedGlyphList& aDeleted) {
    if (!AnyGlyphMarkedForDeletion(*this)) {
        return;
    }
    // The deleted glyphs are freed on the collector's thread: no character entry, layout reference or
    // variation sequence may keep pointing at them. A deleting action has removed them already
    // (DataForUndoStored); for one that only marked its glyphs this does it, and finds nothing to do
    // otherwise.
    PrepareForGlyphDeletion();
    DeleteMarkedGlyphs();
    std::vector<TGlyphContainer*>& items = RawItems();
    std::vector<TGlyphContainer*> kept;
    std::vector<TGlyphContainer*> removed;
    kept.reserve(items.size());
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        ((*it)->fStates.Contains(S::gsDeletePending) ? removed : kept).push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    aDeleted.SetCapacity(aDeleted.Count() + static_cast<int32_t>(removed.size()));
    // Nothing below can fail: the glyphs leave the font and join the list in one step.
    items.swap(kept);
    for (TGlyphContainer* glyph : removed) {
        aDeleted.Add(glyph);
    }
    fDirtyGlyphIndexes = true;
}

void TFontContainer::ResetGlyphStates() {
    for (TGlyphContainer* glyph : *this) {
        glyph->ResetStates();
    }
}

// ---- the changed glyphs

void TFontContainer::NoteChangedGlyph(TGlyphContainer* aGlyph) {
    if (aGlyph->ChangedListPosition() >= 0) {
        return;
    }
    aGlyph->SetChangedListPosition(static_cast<int32_t>(fChangedGlyphs.size()));
    fChangedGlyphs.push_back(aGlyph);
}

void TFontContainer::ForgetChangedGlyph(TGlyphContainer* aGlyph) {
    const int32_t position = aGlyph->ChangedListPosition();
    if (position < 0 || position >= static_cast<int32_t>(fChangedGlyphs.size()) ||
        fChangedGlyphs[static_cast<size_t>(position)] != aGlyph) {
        return;
    }
    TGlyphContainer* last = fChangedGlyphs.back();
    fChangedGlyphs[static_cast<size_t>(position)] = last;
    last->SetChangedListPosition(position);
    fChangedGlyphs.pop_back();
    aGlyph->SetChangedListPosition(-1);
}

namespace {

void SortByGlyphIndex(std::vector<TGlyphContainer*>& aGlyphs) {
    std::sort(aGlyphs.begin(), aGlyphs.end(), [](const TGlyphContainer* a, const TGlyphContainer* b) {
        return a->GlyphIndex() < b->GlyphIndex();
    });
}

} // namespace

std::vector<TGlyphContainer*> TFontContainer::ChangedGlyphsInFont() const {
    std::vector<TGlyphContainer*> result;
    result.reserve(fChangedGlyphs.size());
    const int32_t count = Count();
    for (TGlyphContainer* glyph : fChangedGlyphs) {
        // A glyph taken out of the font or made apart from it (a temporary one) is no glyph of it.
        const int32_t index = glyph->GlyphIndex();
        if (index >= 0 && index < count && Items(index) == glyph) {
            result.push_back(glyph);
        }
    }
    SortByGlyphIndex(result);
    return result;
}

std::vector<TGlyphContainer*> TFontContainer::WithUsers(std::vector<TGlyphContainer*> aGlyphs) const {
    std::unordered_set<const TGlyphContainer*> seen(aGlyphs.begin(), aGlyphs.end());
    for (size_t i = 0; i < aGlyphs.size(); ++i) {
        const auto it = fMemberUses.find(aGlyphs[i]);
        if (it == fMemberUses.end()) {
            continue;
        }
        for (TGlyphContainer* user : it->second.Users) {
            if (seen.insert(user).second) {
                aGlyphs.push_back(user);
            }
        }
    }
    SortByGlyphIndex(aGlyphs);
    return aGlyphs;
}

std::vector<TGlyphContainer*> TFontContainer::WithComponents(std::vector<TGlyphContainer*> aGlyphs) const {
    std::unordered_set<const TGlyphContainer*> seen(aGlyphs.begin(), aGlyphs.end());
    for (size_t i = 0; i < aGlyphs.size(); ++i) {
        const auto it = fMembersOfGlyph.find(aGlyphs[i]);
        if (it == fMembersOfGlyph.end()) {
            continue;
        }
        for (TGlyphContainer* member : it->second.Used) {
            if (seen.insert(member).second) {
                aGlyphs.push_back(member);
            }
        }
    }
    SortByGlyphIndex(aGlyphs);
    return aGlyphs;
}

void TFontContainer::NoteLinkedGlyph(TGlyphContainer* aGlyph) {
    if (fLinkedGlyphSet.count(aGlyph) == 0 && aGlyph->HasLinkedMetricsOrAutoAttach()) {
        fLinkedGlyphSet.insert(aGlyph);
        fLinkedGlyphs.push_back(aGlyph);
    }
}

void TFontContainer::ResetChangedGlyphStates(bool aAll) {
    if (aAll) {
        ResetGlyphStates();
    } else {
        for (TGlyphContainer* glyph : ChangedGlyphsInFont()) {
            glyph->ResetStates();
        }
    }
    for (TGlyphContainer* glyph : fChangedGlyphs) {
        glyph->SetChangedListPosition(-1);
    }
    fChangedGlyphs.clear();
}

bool TFontContainer::IncrementalDispatch(const TDeletedGlyphList& aDeleted) const {
    // The member and linked-glyph lists of the last count stand only while no glyph came or went and
    // nothing the layout flags are made of changed.
    // With a good part of the font changed, walking the glyph list costs less than finding the glyphs.
    return fIncrementalUpdates && fUsageFlagsUpToDate && aDeleted.Count() == 0 && !fHaveEncodingChanged &&
           !fHaveValidationChanged && !fHaveOpenTypeFeaturesChanged && !fHaveMastersChanged &&
           !fHaveAxesChanged && fChangedGlyphs.size() * 4 <= static_cast<size_t>(Count());
}

// ---- the dispatch

void TFontContainer::DispatchChanges(TDeletedGlyphList& aDeleted) {
    DispatchChangesOf(aDeleted, IncrementalDispatch(aDeleted));
}

void TFontContainer::DispatchChangesOf(TDeletedGlyphList& aDeleted, bool aIncremental) {
    if (aDeleted.Count() > 0) {
        fEvents->DispatchGlyphsDeleted(&aDeleted);
    }
    TGlyphListEx selectionChanged(false);
    TGlyphListEx inserted(false);
    TGlyphListEx changed(false);
    TGlyphListEx propertiesChanged(false);

    bool needUsage = aDeleted.Count() > 0 || fHaveEncodingChanged || fHaveValidationChanged ||
                     fHaveOpenTypeFeaturesChanged;
    bool needAutoAttach = aDeleted.Count() > 0 || fHaveOpenTypeFeaturesChanged;
    bool recalcOTType = false;
    // Whether anything but outlines changed what the usage flags are made of.
    bool usageInputsChanged = needUsage || fHaveMastersChanged || fHaveAxesChanged;
    std::vector<TGlyphContainer*> outlineChanged;
    // The glyphs without a state have nothing to report or to recount: a glyph with no state of its own
    // changes only through the glyphs it uses, which the passes below reach from the changed ones.
    const std::vector<TGlyphContainer*> changedGlyphs =
        aIncremental ? ChangedGlyphsInFont() : std::vector<TGlyphContainer*>(begin(), end());
    for (TGlyphContainer* glyph : changedGlyphs) {
        const TLayerStates combined = glyph->Layers()->CalcCombinedStates();
        if (glyph->fStates.Contains(S::gsNew)) {
            needUsage = recalcOTType = usageInputsChanged = true;
        }
        if (glyph->fStates.Contains(S::gsPropertyChanged) || glyph->fStates.Contains(S::gsAnchorChanged)) {
            needUsage = needAutoAttach = recalcOTType = usageInputsChanged = true;
        }
        if (combined.Contains(TLayerState::lsOutlineChanged)) {
            needUsage = needAutoAttach = true;
            outlineChanged.push_back(glyph);
        }
    }
    if (needUsage) {
        if (fUsageFlagsUpToDate && !usageInputsChanged) {
            // The layout flags are made of the layout, the encoding and the glyphs' kinds, none of
            // which changed; of the member flags only those of the edited glyphs' members can have.
            UpdateGlyphMemberFlagsOf(outlineChanged);
        } else {
            UpdateUsageFlags(recalcOTType);
        }
        // Only the memo states of the glyphs used as components are wanted here: asking brings their
        // gsChanged and gsProcessedChanged up to date. They are asked in the walk that marks the glyphs
        // changing when the members are positioned: the marks are other states, which asking never reads.
        if (needAutoAttach) {
            TRaisedUpdateCount raised(fUpdateCount);
            if (aIncremental) {
                // The changed glyphs, the glyphs whose members changed, the glyphs that position
                // their members or have linked metrics, and the components all those wait for.
                std::vector<TGlyphContainer*> scope = WithUsers(changedGlyphs);
                scope.insert(scope.end(), fLinkedGlyphs.begin(), fLinkedGlyphs.end());
                ProcessAutoAttachOf(WithComponents(std::move(scope)), true);
            } else {
                ProcessAutoAttach(true);
            }
        } else if (aIncremental) {
            for (TGlyphContainer* glyph : changedGlyphs) {
                glyph->Layers()->HasChangedDependancy();
            }
        } else {
            AskChangedDependancies(*this);
        }
    }

    // Every glyph that entered a state so far, and the glyphs using one of them, whose members may
    // have changed.
    const bool reported = aIncremental && fUsageFlagsUpToDate;
    const std::vector<TGlyphContainer*> reportedGlyphs =
        reported ? WithUsers(ChangedGlyphsInFont()) : std::vector<TGlyphContainer*>(begin(), end());
    for (TGlyphContainer* glyph : reportedGlyphs) {
        const TLayerStates combined = glyph->Layers()->CalcCombinedStates();
        // Both are asked, every layer too: asking marks the outlines whose members changed.
        const bool colorMembers = glyph->ColorGlyphs()->HasMemberChanges();
        const bool layerMembers = glyph->Layers()->HasMemberChanges();
        const bool memberChanged = colorMembers || layerMembers;
        if (glyph->fStates.Contains(S::gsNew)) {
            inserted.Add(glyph);
        } else {
            if (memberChanged || combined.Contains(TLayerState::lsOutlineChanged)) {
                glyph->Layers()->InvalidateInstance();
                changed.Add(glyph);
            } else if (glyph->fStates.Contains(S::gsAnchorChanged)) {
                changed.Add(glyph);
            }
            if (glyph->fStates.Contains(S::gsPropertyChanged) || glyph->fStates.Contains(S::gsTagChanged)) {
                propertiesChanged.Add(glyph);
            }
        }
        if (combined.Contains(TLayerState::lsSelectionChanged) ||
            glyph->fStates.Contains(S::gsAnchorSelectionChanged)) {
            selectionChanged.Add(glyph);
        }
        // A glyph given linked metrics or member positions has to be looked at by the later updates.
        if (fUsageFlagsUpToDate && (glyph->LinkedMetricsChanged() || glyph->fStates.Contains(S::gsNew))) {
            NoteLinkedGlyph(glyph);
        }
    }

    TFontChangeStates changes;
    auto translate = [&changes](bool aFlag, std::initializer_list<TFontChangeState> aStates) {
        if (aFlag) {
            for (TFontChangeState state : aStates) {
                changes.Include(state);
            }
        }
    };
    translate(fHaveOptionsChanged, {TFontChangeState::fsOptions});
    translate(fHaveSettingsChanged, {TFontChangeState::fsSettings});
    translate(fHaveGlyphIndexesChanged, {TFontChangeState::fsIndexes});
    translate(fHaveEncodingChanged, {TFontChangeState::fsEncoding});
    translate(fHaveOpenTypeFeaturesChanged, {TFontChangeState::fsOpenTypeFeatures});
    translate(fHaveValidationChanged, {TFontChangeState::fsValidation});
    translate(fHaveMastersChanged, {TFontChangeState::fsMasters, TFontChangeState::fsSettings});
    translate(fHaveAxesChanged, {TFontChangeState::fsAxes, TFontChangeState::fsSettings});
    if (!changes.IsEmpty()) {
        fEvents->DispatchFontChanged(changes);
    }
    fHaveOptionsChanged = fHaveSettingsChanged = fHaveGlyphIndexesChanged = fHaveEncodingChanged = false;
    fHaveOpenTypeFeaturesChanged = fHaveMastersChanged = fHaveAxesChanged = fHaveValidationChanged = false;

    if (inserted.Count() > 0) {
        fEvents->DispatchGlyphsInserted(&inserted);
    }
    if (changed.Count() > 0) {
        fEvents->DispatchGlyphsChanged(&changed);
    }
    if (propertiesChanged.Count() > 0) {
        fEvents->DispatchGlyphPropertiesChanged(&propertiesChanged);
    }
    if (selectionChanged.Count() > 0) {
        fEvents->DispatchGlyphOutlineSelectionChanged(&selectionChanged);
    }
    if (fHaveGlyphSelectionChanged) {
        fEvents->DispatchGlyphSyncSelection();
        fHaveGlyphSelectionChanged = false;
    }
}

// ---- change notifications

void TFontContainer::AnchorsChanged() {
    fHaveOpenTypeFeaturesChanged = true;
}

void TFontContainer::AxesChanged() {
    fHaveAxesChanged = true;
    InvalidateVariations();
    UpdateAxesValues();
}

void TFontContainer::EncodingChanged() {
    fHaveEncodingChanged = true;
}

void TFontContainer::FontOptionsChanged() {
    fHaveOptionsChanged = true;
}

void TFontContainer::FontSettingsChanged() {
    fHaveSettingsChanged = true;
}

void TFontContainer::ForceSyncSelection() {
    fHaveGlyphSelectionChanged = true;
}

void TFontContainer::MastersChanged() {
    fHaveMastersChanged = true;
    if (TFontMaster* master = fFontMasters->DefaultMaster()) {
        fLayerInstance->SetLayer(master);
    } else {
        // No master to show: the location of no axes, so that no freed master stays borrowed.
        fLayerInstance->SetInstance(TVarTuple());
    }
    InvalidateVariations();
    UpdateAxesValues();
}

void TFontContainer::MastersLocationChanged() {
    InvalidateVariations();
    UpdateAxesValues();
}

void TFontContainer::OpenTypeFeaturesChanged() {
    fHaveOpenTypeFeaturesChanged = true;
    AxesChanged();
}

void TFontContainer::ClearValidationIssues() {
    fHaveValidationChanged = true;
    for (TGlyphContainer* glyph : *this) {
        glyph->fHasValidationIssues = false;
    }
}

void TFontContainer::SetDirtyGlyphIndexes() {
    fDirtyGlyphIndexes = true;
    fHaveGlyphIndexesChanged = true;
    if (fUpdateCount == 0) {
        UpdateIndexes();
        TGlyphListEx noDeletedGlyphs(false);
        DispatchInBracket(*fEvents, [&] { DispatchChanges(noDeletedGlyphs); });
    }
}

void TFontContainer::UpdateIndexes() {
    if (fDirtyGlyphIndexes) {
        fDirtyGlyphIndexes = false;
        UpdateGlyphIndexes();
    }
}

// ---- derived data

void TFontContainer::UpdateUsageFlags(bool aRecalcOTType) {
    fUsageFlagsUpToDate = false;
    fFeatureSet->MarkGlyphFlags(aRecalcOTType);
    UpdateGlyphMemberFlags();
    fUsageFlagsUpToDate = true;
}

TFontContainer::TGlyphMembers TFontContainer::MembersOf(TGlyphContainer& aGlyph) {
    TGlyphMembers result;
    aGlyph.CollectMemberGlyphs(result.Composite, result.Color);
    aGlyph.CollectUsedGlyphs(result.Used);
    return result;
}

void TFontContainer::CountMemberUses(TGlyphContainer* aUser, const TGlyphMembers& aMembers, int32_t aDelta) {
    for (TGlyphContainer* glyph : aMembers.Composite) {
        fMemberUses[glyph].Composite += aDelta;
    }
    for (TGlyphContainer* glyph : aMembers.Color) {
        fMemberUses[glyph].Color += aDelta;
    }
    for (TGlyphContainer* glyph : aMembers.Used) {
        std::vector<TGlyphContainer*>& users = fMemberUses[glyph].Users;
        if (aDelta > 0) {
            users.push_back(aUser);
        } else if (const auto it = std::find(users.begin(), users.end(), aUser); it != users.end()) {
            users.erase(it);
        }
    }
}

void TFontContainer::UpdateGlyphMemberFlags() {
    using F = TGlyphContainerFlag;
    ClearFlags({F::gfIsCompositeGlyphMember, F::gfIsColorGlyphMember, F::gfUVS});
    fMembersOfGlyph.clear();
    fMemberUses.clear();
    fLinkedGlyphs.clear();
    fLinkedGlyphSet.clear();
    for (TGlyphContainer* glyph : *this) {
        TGlyphMembers members = MembersOf(*glyph);
        if (!members.Composite.empty() || !members.Color.empty() || !members.Used.empty()) {
            CountMemberUses(glyph, members, 1);
            fMembersOfGlyph.emplace(glyph, std::move(members));
        }
        NoteLinkedGlyph(glyph);
    }
    for (const auto& [glyph, uses] : fMemberUses) {
        ApplyMemberUses(*glyph, uses);
    }
    for (const TUniVarSequence* sequence : *fUniVarSequences) {
        if (sequence->Glyph != nullptr) {
            sequence->Glyph->DoFlagChange({TGlyphContainerFlag::gfUVS}, {});
        }
    }
}

void TFontContainer::UpdateGlyphMemberFlagsOf(const std::vector<TGlyphContainer*>& aChanged) {
    std::vector<TGlyphContainer*> touched;
    auto note = [&touched](const TGlyphMembers& aMembers) {
        touched.insert(touched.end(), aMembers.Composite.begin(), aMembers.Composite.end());
        touched.insert(touched.end(), aMembers.Color.begin(), aMembers.Color.end());
    };
    for (TGlyphContainer* glyph : aChanged) {
        if (auto it = fMembersOfGlyph.find(glyph); it != fMembersOfGlyph.end()) {
            CountMemberUses(glyph, it->second, -1);
            note(it->second);
            fMembersOfGlyph.erase(it);
        }
        TGlyphMembers members = MembersOf(*glyph);
        if (!members.Composite.empty() || !members.Color.empty() || !members.Used.empty()) {
            CountMemberUses(glyph, members, 1);
            note(members);
            fMembersOfGlyph.emplace(glyph, std::move(members));
        }
    }
    for (TGlyphContainer* glyph : touched) {
        const auto it = fMemberUses.find(glyph);
        static const TMemberUses kNoUses;
        const TMemberUses& uses = it != fMemberUses.end() ? it->second : kNoUses;
        ApplyMemberUses(*glyph, uses);
        if (it != fMemberUses.end() && uses.Composite == 0 && uses.Color == 0 && uses.Users.empty()) {
            fMemberUses.erase(it);
        }
    }
}

void TFontContainer::ClearFlags(TGlyphContainerFlags aFlags) {
    InvalidateUsageFlags();
    for (TGlyphContainer* glyph : *this) {
        if (aFlags.IsEmpty()) {
            glyph->ClearFlags();
        } else {
            glyph->DoFlagChange({}, aFlags);
        }
    }
}

void TFontContainer::CalcCombinedStates() {
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->CalcCombinedStates();
    }
}

void TFontContainer::ProcessAutoAttach(bool aAskChangedDependancies) {
    ProcessAutoAttachOf(std::vector<TGlyphContainer*>(begin(), end()), aAskChangedDependancies);
}

void TFontContainer::ProcessAutoAttachOf(const std::vector<TGlyphContainer*>& aGlyphs,
                                         bool aAskChangedDependancies) {
    if (fIsReadOnly) {
        if (aAskChangedDependancies) {
            for (TGlyphContainer* glyph : aGlyphs) {
                glyph->Layers()->HasChangedDependancy();
            }
        }
        return;
    }
    // Inherited anchors are marked, locks and used-by marks go: the pass below rebuilds them.
    if (fFeatureSet != nullptr) {
        fFeatureSet->Anchors()->ClearInternalFlags();
    }
    // The first glyph that positions its members is found in the same walk.
    auto first = aGlyphs.end();
    for (auto it = aGlyphs.begin(); it != aGlyphs.end(); ++it) {
        if (aAskChangedDependancies) {
            (*it)->Layers()->HasChangedDependancy();
        }
        (*it)->DoStateChange({S::gsChanging}, {S::gsAutoAttachProcessed, S::gsProcessedLinkedMetrics});
        if (first == aGlyphs.end() && (*it)->fAutoAttach) {
            first = it;
        }
    }
    {
        static constexpr char16_t kPositionTimer[] =
            u"TFontContainerList.ProcessAutoAttach DoPositionGlyphMembers";
        const TPerformanceTimerScope timer(kPositionTimer);
        // The names are gathered for the lookups only when some glyph positions its members.
        if (first != aGlyphs.end()) {
            TFastGlyphNameSearchScope fastNames(*this);
            for (auto it = first; it != aGlyphs.end(); ++it) {
                if ((*it)->fAutoAttach) {
                    (*it)->DoPositionGlyphMembers();
                }
            }
        }
    }
    if (fAutoUpdateLinkedMetrics) {
        UpdateLinkedMetricsOf(aGlyphs);
    }
}

void TFontContainer::UpdateLinkedMetricsOfChangingGlyphs() {
    UpdateLinkedMetricsOf(std::vector<TGlyphContainer*>(begin(), end()));
}

void TFontContainer::UpdateLinkedMetricsOf(const std::vector<TGlyphContainer*>& aGlyphs) {
    static constexpr char16_t kDependancyTimer[] =
        u"TFontContainerList.ProcessAutoAttach HasChangingDependancy";
    static constexpr char16_t kMembersTimer[] = u"TFontContainerList.ProcessAutoAttach HasMemberChanges";
    static constexpr char16_t kMetricsTimer[] = u"TFontContainerList.ProcessAutoAttach UpdateLinkedMetrics";
    // Each sweep that processes a glyph takes it out of gsChanging, so the sweeps end; the walks into
    // the components are guarded against cycles and deep nesting. Nothing here puts a glyph back into
    // gsChanging: a sweep in which no glyph waited has processed them all, and another would find none.
    for (;;) {
        int32_t processed = 0;
        int32_t waited = 0;
        for (TGlyphContainer* glyph : aGlyphs) {
            if (!glyph->fStates.Contains(S::gsChanging)) {
                continue;
            }
            bool waiting = false;
            {
                const TPerformanceTimerScope timer(kDependancyTimer);
                waiting = glyph->Layers()->HasChangingDependancy().Contains(S::gsChanging);
            }
            if (waiting) {
                ++waited;
                continue;
            }
            bool memberChanges = false;
            {
                const TPerformanceTimerScope timer(kMembersTimer);
                memberChanges = glyph->HasMemberChanges();
            }
            {
                const TPerformanceTimerScope timer(kMetricsTimer);
                glyph->UpdateLinkedMetrics(memberChanges);
            }
            glyph->MarkChanged();
            ++processed;
        }
        if (processed == 0 || waited == 0) {
            break;
        }
    }
}

// ---- deferred deletion

// The marked glyphs go to the tail in reverse of their order, as moving each one to the very end from
// the last index down leaves them, in one pass instead of one list move per glyph.
void TFontContainer::MoveMarkedGlyphsToTheEnd(bool aStored) {
    std::vector<TGlyphContainer*>& items = RawItems();
    std::vector<TGlyphContainer*> order;
    order.reserve(items.size());
    std::vector<TGlyphContainer*> marked;
    bool moved = false;
    for (size_t i = items.size(); i-- > 0;) {
        TGlyphContainer* glyph = items[i];
        if (aStored) {
            glyph->DoStateChange({}, {S::gsStoreDataForUndo});
        }
        if (glyph->fStates.Contains(S::gsDeletePending)) {
            // A marked glyph already at the very end does not move.
            moved = moved || i + 1 != items.size() || !marked.empty();
            marked.push_back(glyph);
        }
    }
    if (marked.empty()) {
        return;
    }
    for (TGlyphContainer* glyph : items) {
        if (!glyph->fStates.Contains(S::gsDeletePending)) {
            order.push_back(glyph);
        }
    }
    order.insert(order.end(), marked.begin(), marked.end());
    items.swap(order);
    if (moved) {
        fDirtyGlyphIndexes = true;
    }
}

void TFontContainer::MoveGlyphsMarkedForDeletion() {
    MoveMarkedGlyphsToTheEnd(false);
}

void TFontContainer::DataForUndoStored() {
    MoveMarkedGlyphsToTheEnd(true);
    DeleteMarkedGlyphs();
    UpdateIndexes();
}

void TFontContainer::DeleteMarkedGlyphs() {
    fCharacters->DeleteMarkedGlyphs();
    fFeatureSet->DeleteMarkedGlyphs();
    fUniVarSequences->DeleteMarkedGlyphs();
}

void TFontContainer::PrepareForGlyphDeletion() {
    fFeatureSet->PrepareForGlyphDeletion();
}

void TFontContainer::RemoveGlyphsWithoutLayer(TBaseLayer* aLayer) {
    TBaseLayer* layer = aLayer != nullptr ? aLayer : fFontMasters->DefaultMaster();
    BeginUpdate();
    try {
        for (TGlyphContainer* glyph : *this) {
            if (layer != nullptr && glyph->Layers()->FindByLayer(layer) != nullptr) {
                glyph->MarkGeneric(layer);
            }
        }
        for (TGlyphContainer* glyph : *this) {
            if (!glyph->fStates.Contains(S::gsGeneric)) {
                glyph->MarkForDeletion();
            }
        }
        for (TGlyphContainer* glyph : *this) {
            glyph->RemoveDeletedGlyphsFromColor();
        }
        PrepareForGlyphDeletion();
        DataForUndoStored();
    } catch (...) {
        EndUpdate(false);
        throw;
    }
    EndUpdate(false);
}

} // namespace qm
