#pragma once
// The categories of the font overview's tree and the manager that owns the tree. Every category counts
// its members when the tree is recalculated (after font changes) and only the selected one fills a
// result set for the grid when it is executed. Both walk the font the same way: its glyphs in glyph
// order through IncludeGlyph, then its characters in list order through IncludeCharacter, each walk
// ended early by the stop flag.

#include "foundation/base_object.h"
#include "rtl/lists.h"
#include "rtl/sets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class TCategoryManager;
class TCharacterContainer;
class TFontContainer;
class TGlyphContainer;
class TResultSet;

// Stored in 16 bits (bit i = member i): only ever append.
enum class TCategoryFlag : uint8_t {
    // No node of its own: its children stand in its place, and its name is left out of display-name keys.
    cfVirtual,
    // Selecting it fills the grid; the count text shows.
    cfExecutable,
    // Executing recalculates it first.
    cfExplicitCalculate,
    // Recalculated on every recalculation of the tree.
    cfImplicitCalculateOutline,
    // Recalculated on full recalculations only.
    cfImplicitCalculateFull,
    cfCanDisableGroups,
    // The count text is the count.
    cfCounter,
    // The count text is found against total (before cfCounter).
    cfShowProgress,
    cfDynamicParent,
    cfDynamicChild,
    // Visible only in symbol fonts, or only in the others (decided at recalculation).
    cfSymbolMode,
    cfUnicodeMode,
    // The display name is the name, untranslated.
    cfDoNotLocalize
};
using TCategoryFlags = TSet<TCategoryFlag, 16>;

class TAbstractCategory;

// The children of a category, in creation order; owns them.
class TCategoryList : public TObjectList<TAbstractCategory> {
public:
    // Any child is visible.
    bool Visible() const;
    // By ordinal comparison of the display names.
    void SortByDisplayName();
};

class TAbstractCategory : public TObjectEx {
    QM_CLASS(TAbstractCategory, TObjectEx)
public:
    // Appends itself to aParent's children when aParent is given (the parent then owns it); either may
    // be null for a category executed once on its own.
    TAbstractCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
    TAbstractCategory(const TAbstractCategory&) = delete;
    TAbstractCategory& operator=(const TAbstractCategory&) = delete;
    // Leaves the parent's list, then frees the children.
    ~TAbstractCategory() override;

    virtual int32_t GetCount() const { return 0; }
    // The class name; every category shown in the tree names itself.
    virtual std::u16string GetName() const;
    virtual std::u16string GetDisplayProgress() const;
    virtual uint32_t GetImageIndex() const { return 1; }
    virtual bool GetVisible() const { return fVisible; }
    virtual void DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer);
    virtual void DoRecalculate(TFontContainer& aFontContainer);
    // Asks the manager to announce this category; the tree then selects it.
    virtual void NeedExecute();
    virtual void GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const;

    int32_t Count() const { return GetCount(); }
    std::u16string Name() const { return GetName(); }
    std::u16string DisplayProgress() const { return GetDisplayProgress(); }
    uint32_t ImageIndex() const { return GetImageIndex(); }
    bool Visible() const { return GetVisible(); }
    // The translated snippet "FontCategories" + the non-virtual ancestors' names below the root + the
    // name, joined by periods, with the name as its English text; the name itself with cfDoNotLocalize.
    std::u16string DisplayName() const;
    std::u16string GetDisplayName() const { return DisplayName(); }

    // Writes the display name into the result set's caption, then DoExecute.
    void Execute(TResultSet& aResultSet, TFontContainer& aFontContainer);
    // DoRecalculate, timed under "TAbstractCategory.Recalculate " and the display name.
    void Recalculate(TFontContainer& aFontContainer);
    // Depth-first in list order: the first descendant whose name is aName exactly; null when none is.
    TAbstractCategory* FindByName(const std::u16string& aName) const;

    TAbstractCategory* Parent() const { return fParent; }
    TCategoryList& SubCategories() { return fSubCategories; }
    const TCategoryList& SubCategories() const { return fSubCategories; }
    TCategoryManager* Manager() const { return fManager; }
    TCategoryFlags Properties() const { return fProperties; }
    void SetProperties(TCategoryFlags aValue) { fProperties = aValue; }
    bool IsDefaultCategory() const { return fIsDefaultCategory; }

protected:
    TAbstractCategory* fParent;
    TCategoryList fSubCategories;
    TCategoryManager* fManager;
    TCategoryFlags fProperties;
    bool fIsDefaultCategory = false;
    bool fVisible = true;
};

// The invisible root of the tree.
class TRootCategory : public TAbstractCategory {
    QM_CLASS(TRootCategory, TAbstractCategory)
public:
    using TAbstractCategory::TAbstractCategory;
};

class TVirtualCategory : public TAbstractCategory {
    QM_CLASS(TVirtualCategory, TAbstractCategory)
public:
    TVirtualCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
};

class TExecutableCategory : public TAbstractCategory {
    QM_CLASS(TExecutableCategory, TAbstractCategory)
public:
    TExecutableCategory(TAbstractCategory* aParent, TCategoryManager* aManager);

    int32_t GetCount() const override { return fCount; }
    void DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) override;
    // BeginRecalculate, the member walk counting, EndRecalculate.
    void DoRecalculate(TFontContainer& aFontContainer) override;
    // The base includes nothing and stops the walk at once.
    virtual bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop);
    virtual bool IncludeCharacter(TCharacterContainer* aChar, bool& aStop);

    // The steps around the member walk of a recalculation. Begin: fCount 0 and the visibility of the
    // symbol and Unicode modes; a subclass prepares what its tests read. End: nothing here.
    virtual void BeginRecalculate(TFontContainer& aFontContainer);
    virtual void EndRecalculate(TFontContainer& aFontContainer);
    // The recalculation is DoRecalculate's three steps, so the manager may count the category in one walk
    // of the font together with the others: a glyph is then asked of every category in turn while it is
    // at hand, rather than the font walked once per category. A class that overrides DoRecalculate
    // answers false.
    virtual bool CountsInSharedWalk() const { return true; }

protected:
    friend class TCategoryManager;

    // The member walk of recalculation and execution: aFound for every member.
    void ScanMembers(TFontContainer& aFontContainer, const std::function<void(TGlyphContainer*)>& aGlyphFound,
                     const std::function<void(TCharacterContainer*)>& aCharFound);

    int32_t fCount = 0;
};

class TDynamicParentCategory : public TExecutableCategory {
    QM_CLASS(TDynamicParentCategory, TExecutableCategory)
public:
    TDynamicParentCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
};

// Recalculated by its parent or by its own outline flag, not on every full recalculation.
class TDynamicChildCategory : public TExecutableCategory {
    QM_CLASS(TDynamicChildCategory, TExecutableCategory)
public:
    TDynamicChildCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
};

using TCategoryChanged = std::function<void(TCategoryManager* aSender, TAbstractCategory* aCategory)>;

class TCategoryManager : public TObjectEx {
    QM_CLASS(TCategoryManager, TObjectEx)
public:
    TCategoryManager();
    TCategoryManager(const TCategoryManager&) = delete;
    TCategoryManager& operator=(const TCategoryManager&) = delete;
    ~TCategoryManager() override;

    TAbstractCategory* RootItem() const { return fRootItem.get(); }
    // Pre-order from the root (parents before their children, children in list order): every category
    // with cfImplicitCalculateOutline, and with aFull every one with cfImplicitCalculateFull.
    void RecalculateCategories(TFontContainer& aFontContainer, bool aFull);
    void DoChange(TAbstractCategory* aCategory);

    const TCategoryChanged& OnChange() const { return fOnChange; }
    void SetOnChange(TCategoryChanged aValue) { fOnChange = std::move(aValue); }

private:
    std::unique_ptr<TRootCategory> fRootItem;
    TCategoryChanged fOnChange;
};

// A new owning result set for the grid: aCategory executed into it when it is executable, else empty
// with the category's display name (no category: no caption). The overview replaces its result set by
// this after every change of the font, so no row outlives the glyphs a change deleted.
std::unique_ptr<TResultSet> ExecuteCategory(TAbstractCategory* aCategory, TFontContainer& aFontContainer);

} // namespace qm
