/*
 * Keeps the tree of glyph and character categories, counts the members of each and fills result
 * sets from them. A category joins its parent's list on construction and is deleted with the
 * parent; TCategoryManager owns the root. Executable categories decide membership in IncludeGlyph
 * and IncludeCharacter, which serve both the counting and the rows of a result.
 * RecalculateCategories first prepares the tree in pre-order, then runs one shared walk over the
 * font for the categories that allow it, and finishes with their EndRecalculate. Property flags
 * decide what is counted when, what is shown and how the display name is looked up.
 */
#include "ui/overview/categories.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "foundation/performance_manager.h"
#include "platform/snippets.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/overview/result_set.h"

#include <vector>

namespace qm {

// ---- TCategoryList

bool TCategoryList::Visible() const {
    // One visible category is enough; an empty list counts as invisible.
    for (TAbstractCategory* category : Vector()) {
        if (category->Visible()) {
            return true;
        }
    }
    return false;
}

void TCategoryList::SortByDisplayName() {
    Sort([](TAbstractCategory* const& a, TAbstractCategory* const& b) {
        // Names compare by code unit, not by language rules, so "Z" sorts before "a". DisplayName
        // is built anew for both sides of each comparison.
        return a->DisplayName().compare(b->DisplayName());
    });
}

// ---- TAbstractCategory

TAbstractCategory::TAbstractCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : fParent(aParent), fManager(aManager) {
    // The parent's destructor deletes what is in this list, so a category with a parent has to be
    // created with new.
    if (fParent != nullptr) {
        fParent->fSubCategories.Add(this);
    }
}

TAbstractCategory::~TAbstractCategory() {
    // Leaving the parent's list first lets a single category be deleted on its own without the
    // parent deleting it again later.
    if (fParent != nullptr) {
        fParent->fSubCategories.Extract(this);
    }
    // Each child takes itself out of the list as it goes.
    while (fSubCategories.Count() > 0) {
        delete fSubCategories.Items(fSubCategories.Count() - 1);
    }
}

std::u16string TAbstractCategory::GetName() const {
    // This name is what FindByName matches and what DisplayName puts into its key, so changing it
    // affects both.
    return std::u16string(ClassName());
}

std::u16string TAbstractCategory::GetDisplayProgress() const {
    if (!fProperties.Contains(TCategoryFlag::cfExecutable)) {
        return {};
    }
    // Progress takes precedence over the plain count. Progress 12 of 40 gives "12/40", and with 3
    // undefined it gives "12(3!)/40".
    if (fProperties.Contains(TCategoryFlag::cfShowProgress)) {
        int32_t progress = 0;
        int32_t undefined = 0;
        int32_t max = 0;
        GetProgress(progress, undefined, max);
        if (undefined != 0) {
            return Format(u"%d(%d!)/%d", {progress, undefined, max});
        }
        return IntToStr(progress) + u"/" + IntToStr(max);
    }
    if (fProperties.Contains(TCategoryFlag::cfCounter)) {
        return IntToStr(Count());
    }
    return {};
}

void TAbstractCategory::DoExecute(TResultSet&, TFontContainer&) {}

void TAbstractCategory::DoRecalculate(TFontContainer&) {}

// Nothing is executed here: the manager's fOnChange is told about the category, and without a
// manager the call has no effect.
void TAbstractCategory::NeedExecute() {
    if (fManager != nullptr) {
        fManager->DoChange(this);
    }
}

void TAbstractCategory::GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const {
    aProgress = 0;
    aUndefined = 0;
    aMax = 0;
}

std::u16string TAbstractCategory::DisplayName() const {
    const std::u16string name = GetName();
    if (fProperties.Contains(TCategoryFlag::cfDoNotLocalize)) {
        return name;
    }
    // The ancestors below the root, outermost first; the root is the first one without a parent.
    std::vector<std::u16string> path;
    // The walk goes from the inside out, so the key below is put together in reverse. For a root
    // with child A, a virtual child V below it and B inside V, the key of B is
    // "FontCategories.A.B": the root, virtual ancestors and empty names are left out. Renaming or
    // moving a category therefore changes the keys of its descendants too.
    for (const TAbstractCategory* ancestor = fParent; ancestor != nullptr && ancestor->fParent != nullptr;
         ancestor = ancestor->fParent) {
        if (ancestor->fProperties.Contains(TCategoryFlag::cfVirtual)) {
            continue;
        }
        std::u16string ancestorName = ancestor->GetName();
        if (!ancestorName.empty()) {
            path.push_back(std::move(ancestorName));
        }
    }
    std::u16string key = u"FontCategories";
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        key += u".";
        key += *it;
    }
    key += u".";
    key += name;
    return SnippetText(TSnippetRec{key, name});
}

void TAbstractCategory::Execute(TResultSet& aResultSet, TFontContainer& aFontContainer) {
    // The caption is set first, so a category that finds nothing still gives a titled result.
    aResultSet.SetCaption(DisplayName());
    DoExecute(aResultSet, aFontContainer);
}

void TAbstractCategory::Recalculate(TFontContainer& aFontContainer) {
    const TPerformanceTimerScope timer(u"TAbstractCategory.Recalculate %s", {DisplayName()});
    DoRecalculate(aFontContainer);
}

// Searches depth first: a child is tested before its own subtree, and that subtree before the next
// sibling. The first match wins, this category itself is not tested, and no match gives nullptr.
TAbstractCategory* TAbstractCategory::FindByName(const std::u16string& aName) const {
    for (TAbstractCategory* child : fSubCategories.Vector()) {
        if (child->GetName() == aName) {
            return child;
        }
        if (TAbstractCategory* found = child->FindByName(aName)) {
            return found;
        }
    }
    return nullptr;
}

// ---- the base classes

TVirtualCategory::TVirtualCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TAbstractCategory(aParent, aManager) {
    // The flag keeps this category's name out of the keys its descendants build in DisplayName.
    fProperties.Include(TCategoryFlag::cfVirtual);
}

TExecutableCategory::TExecutableCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TAbstractCategory(aParent, aManager) {
    // By default the category is counted in a full recalculation only, and its count is shown as
    // its progress text.
    fProperties.Include(TCategoryFlag::cfExecutable)
        .Include(TCategoryFlag::cfImplicitCalculateFull)
        .Include(TCategoryFlag::cfCounter);
}

// The default refuses the first glyph and ends the glyph scan at once, so a category for
// characters alone need not override it. An override that wants to see further glyphs leaves aStop
// false.
bool TExecutableCategory::IncludeGlyph(TGlyphContainer*, bool& aStop) {
    aStop = true;
    return false;
}

bool TExecutableCategory::IncludeCharacter(TCharacterContainer*, bool& aStop) {
    aStop = true;
    return false;
}

void TExecutableCategory::ScanMembers(TFontContainer& aFontContainer,
                                      const std::function<void(TGlyphContainer*)>& aGlyphFound,
                                      const std::function<void(TCharacterContainer*)>& aCharFound) {
    bool stop = false;
    for (int32_t i = 0; i < aFontContainer.Count() && !stop; ++i) {
        TGlyphContainer* glyph = aFontContainer.Items(i);
        // The answer is used before the loop tests stop, so a member that is accepted and also
        // sets the flag is still reported.
        if (IncludeGlyph(glyph, stop)) {
            aGlyphFound(glyph);
        }
    }
    // Ending the glyph scan early must not keep the characters from being scanned.
    stop = false;
    TCharacterList* characters = aFontContainer.Characters();
    for (int32_t i = 0; i < characters->Count() && !stop; ++i) {
        TCharacterContainer* character = characters->Items(i);
        if (IncludeCharacter(character, stop)) {
            aCharFound(character);
        }
    }
}

void TExecutableCategory::BeginRecalculate(TFontContainer& aFontContainer) {
    // The scans only add to fCount, so without this reset a second recalculation would add to the
    // first. With neither mode flag set, fVisible keeps its value.
    fCount = 0;
    if (fProperties.Contains(TCategoryFlag::cfSymbolMode)) {
        fVisible = aFontContainer.IsSymbol();
    }
    if (fProperties.Contains(TCategoryFlag::cfUnicodeMode)) {
        fVisible = !aFontContainer.IsSymbol();
    }
}

void TExecutableCategory::EndRecalculate(TFontContainer&) {}

// The shared walk in RecalculateCategories performs these three steps without calling this method.
// An override therefore takes effect there only if CountsInSharedWalk returns false.
void TExecutableCategory::DoRecalculate(TFontContainer& aFontContainer) {
    BeginRecalculate(aFontContainer);
    ScanMembers(
        aFontContainer, [this](TGlyphContainer*) { ++fCount; }, [this](TCharacterContainer*) { ++fCount; });
    EndRecalculate(aFontContainer);
}

void TExecutableCategory::DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) {
    // Such a category is counted at the moment it is executed, so the count is renewed before the
    // rows are gathered.
    if (fProperties.Contains(TCategoryFlag::cfExplicitCalculate)) {
        Recalculate(aFontContainer);
    }
    ScanMembers(
        aFontContainer, [&aResultSet](TGlyphContainer* glyph) { TRow::Create(aResultSet, glyph); },
        [&aResultSet](TCharacterContainer* character) { TRow::Create(aResultSet, character); });
}

TDynamicParentCategory::TDynamicParentCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
    fProperties.Include(TCategoryFlag::cfDynamicParent);
}

TDynamicChildCategory::TDynamicChildCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
    // Without the full flag, RecalculateCategories passes over this category unless
    // cfImplicitCalculateOutline is added.
    fProperties.Exclude(TCategoryFlag::cfImplicitCalculateFull).Include(TCategoryFlag::cfDynamicChild);
}

// ---- TCategoryManager

TCategoryManager::TCategoryManager() : fRootItem(std::make_unique<TRootCategory>(nullptr, this)) {}

// Destroying the root deletes the whole tree, since a category deletes its children.
TCategoryManager::~TCategoryManager() = default;

namespace {

// Pre-order: a category that counts in the shared walk begins here and joins aShared; any other one is
// recalculated whole in its place.
void RecalculateInPreOrder(TAbstractCategory& aCategory, TFontContainer& aFontContainer, bool aFull,
                           std::vector<TExecutableCategory*>& aShared) {
    const TCategoryFlags flags = aCategory.Properties();
    // Outline categories are counted on each call, the full ones only when aFull is set. A
    // category that fails this test is skipped, but its children are still visited.
    if (flags.Contains(TCategoryFlag::cfImplicitCalculateOutline) ||
        (aFull && flags.Contains(TCategoryFlag::cfImplicitCalculateFull))) {
        auto* executable = dynamic_cast<TExecutableCategory*>(&aCategory);
        if (executable != nullptr && executable->CountsInSharedWalk()) {
            const TPerformanceTimerScope timer(u"TAbstractCategory.Recalculate %s",
                                               {aCategory.DisplayName()});
            executable->BeginRecalculate(aFontContainer);
            aShared.push_back(executable);
        } else {
            aCategory.Recalculate(aFontContainer);
        }
    }
    // The children are read after their parent was handled, so those it added in BeginRecalculate
    // or Recalculate are visited as well. While the loop runs, a child must not change this list.
    for (TAbstractCategory* child : aCategory.SubCategories().Vector()) {
        RecalculateInPreOrder(*child, aFontContainer, aFull, aShared);
    }
}

} // namespace

void TCategoryManager::RecalculateCategories(TFontContainer& aFontContainer, bool aFull) {
    // These are bare pointers, so a category in the list has to stay alive until its
    // EndRecalculate below.
    std::vector<TExecutableCategory*> shared;
    RecalculateInPreOrder(*fRootItem, aFontContainer, aFull, shared);
    {
        const TPerformanceTimerScope timer(u"TCategoryManager.RecalculateCategories");
        // Each category leaves the walk when it sets its stop flag, after its answer for that member.
        std::vector<TExecutableCategory*> walking = shared;
        for (int32_t i = 0; i < aFontContainer.Count() && !walking.empty(); ++i) {
            TGlyphContainer* glyph = aFontContainer.Items(i);
            size_t kept = 0;
            for (TExecutableCategory* category : walking) {
                bool stop = false;
                if (category->IncludeGlyph(glyph, stop)) {
                    ++category->fCount;
                }
                if (!stop) {
                    // Categories that go on are moved to the front in place. With A, B and C
                    // walking and B stopping, A stays at 0, C moves to 1 and the list is cut to 2.
                    // The write position never passes the read position, so nothing unread is
                    // overwritten.
                    walking[kept++] = category;
                }
            }
            walking.resize(kept);
        }
        // A category that stopped during the glyphs rejoins here for the characters.
        walking = shared;
        TCharacterList* characters = aFontContainer.Characters();
        for (int32_t i = 0; i < characters->Count() && !walking.empty(); ++i) {
            TCharacterContainer* character = characters->Items(i);
            size_t kept = 0;
            for (TExecutableCategory* category : walking) {
                bool stop = false;
                if (category->IncludeCharacter(character, stop)) {
                    ++category->fCount;
                }
                if (!stop) {
                    walking[kept++] = category;
                }
            }
            walking.resize(kept);
        }
    }
    // The shared counts are complete only from here on, so a category recalculated in its place
    // during the pre-order pass cannot rely on them. Those that stopped early get the call too.
    for (TExecutableCategory* category : shared) {
        category->EndRecalculate(aFontContainer);
    }
}

void TCategoryManager::DoChange(TAbstractCategory* aCategory) {
    if (fOnChange) {
        fOnChange(this, aCategory);
    }
}

// The caller owns the result and gets one in each case: without a caption for a null category,
// with just the caption for one that is not executable.
std::unique_ptr<TResultSet> ExecuteCategory(TAbstractCategory* aCategory, TFontContainer& aFontContainer) {
    auto resultSet = std::make_unique<TResultSet>(true);
    if (aCategory == nullptr) {
        return resultSet;
    }
    if (aCategory->Properties().Contains(TCategoryFlag::cfExecutable)) {
        aCategory->Execute(*resultSet, aFontContainer);
    } else {
        resultSet->SetCaption(aCategory->DisplayName());
    }
    return resultSet;
}

} // namespace qm
