#pragma once
// The category tree of the font overview as it is built for every open font, and the categories that
// test fixed properties of glyphs: the troubleshooting section, "Glyphs" with its outline-type, usage,
// mapping and colour children, the export and OpenType-class groups; and the filter of the
// composite-member selection. Categories keep the framework's behaviour unless they say otherwise:
// executable ones count their members when the tree is recalculated and show their count.

#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/font_data_enums.h"
#include "ui/overview/categories.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TAnchorClass;

// The tree in display order; the caller owns the manager, which owns the tree.
std::unique_ptr<TCategoryManager> CreateCategoryTree();

// ---- troubleshooting

// Shown while any of its children is; lists nothing itself.
class TTroubleShootingSection : public TExecutableCategory {
    QM_CLASS(TTroubleShootingSection, TExecutableCategory)
public:
    TTroubleShootingSection(TAbstractCategory* aParent, TCategoryManager* aManager);
    std::u16string GetName() const override { return u"Troubleshooting"; }
    uint32_t GetImageIndex() const override { return 3; }
    bool GetVisible() const override { return fSubCategories.Visible(); }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

// Recalculated on every recalculation of the tree, outline-only ones included; shown while it finds
// something.
class TTroubleShootingCategory : public TDynamicChildCategory {
    QM_CLASS(TTroubleShootingCategory, TDynamicChildCategory)
public:
    TTroubleShootingCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
    uint32_t GetImageIndex() const override { return 3; }
    void EndRecalculate(TFontContainer& aFontContainer) override;
};

class TIncompleteCharsCategory : public TTroubleShootingCategory {
    QM_CLASS(TIncompleteCharsCategory, TTroubleShootingCategory)
public:
    using TTroubleShootingCategory::TTroubleShootingCategory;
    std::u16string GetName() const override { return u"Incomplete Characters"; }
    bool IncludeCharacter(TCharacterContainer* aChar, bool& aStop) override;
};

class TInvalidCharsCategory : public TTroubleShootingCategory {
    QM_CLASS(TInvalidCharsCategory, TTroubleShootingCategory)
public:
    using TTroubleShootingCategory::TTroubleShootingCategory;
    std::u16string GetName() const override { return u"Invalid Characters"; }
    bool IncludeCharacter(TCharacterContainer* aChar, bool& aStop) override;
};

// Counted (always 0) and never shown: no rule says yet what a conflict is.
class TGlyphConflictsCategory : public TTroubleShootingCategory {
    QM_CLASS(TGlyphConflictsCategory, TTroubleShootingCategory)
public:
    using TTroubleShootingCategory::TTroubleShootingCategory;
    std::u16string GetName() const override { return u"Glyph Conflicts"; }
    bool GetVisible() const override { return false; }
};

// The glyph's layers are not all compatible for interpolation.
class TCompatibilityIssueCategory : public TTroubleShootingCategory {
    QM_CLASS(TCompatibilityIssueCategory, TTroubleShootingCategory)
public:
    using TTroubleShootingCategory::TTroubleShootingCategory;
    std::u16string GetName() const override { return u"Compatibility Issues"; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

// The last validation found issues in the glyph.
class TValidationIssueCategory : public TTroubleShootingCategory {
    QM_CLASS(TValidationIssueCategory, TTroubleShootingCategory)
public:
    using TTroubleShootingCategory::TTroubleShootingCategory;
    std::u16string GetName() const override { return u"Validation Issues"; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

// ---- glyphs

// A category shown only while its last recalculation found something.
class TShownWhenFoundCategory : public TExecutableCategory {
    QM_CLASS(TShownWhenFoundCategory, TExecutableCategory)
public:
    using TExecutableCategory::TExecutableCategory;
    void EndRecalculate(TFontContainer& aFontContainer) override;
};

// Every glyph; the tree's fallback selection.
class TAllGlyphCategory : public TExecutableCategory {
    QM_CLASS(TAllGlyphCategory, TExecutableCategory)
public:
    TAllGlyphCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
    std::u16string GetName() const override { return u"Glyphs"; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

// Holds the outline-type categories in the place of "Glyphs"' own children.
class TGlyphTypeVirtualCategory : public TVirtualCategory {
    QM_CLASS(TGlyphTypeVirtualCategory, TVirtualCategory)
public:
    using TVirtualCategory::TVirtualCategory;

    // The outline type of the glyph's main outline (gtEmpty without one), kept for the glyph asked last:
    // in the tree's walk the four outline-type categories ask in turn about the same glyph. Each walk
    // forgets it first, since an edit between two walks may change the glyph kept.
    TGlyphType GlyphTypeOf(TGlyphContainer* aGlyph);
    void ForgetGlyphType() { fLastGlyph = nullptr; }

private:
    TGlyphContainer* fLastGlyph = nullptr;
    TGlyphType fLastType = TGlyphType::gtEmpty;
};

namespace outline_type {

// The glyphs whose main outline is of one kind; a glyph without layers counts as empty.
class TGlyphTypeCategory : public TExecutableCategory {
    QM_CLASS(TGlyphTypeCategory, TExecutableCategory)
public:
    TGlyphTypeCategory(TAbstractCategory* aParent, TCategoryManager* aManager, TGlyphType aGlyphType);
    std::u16string GetName() const override;
    void DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) override;
    void BeginRecalculate(TFontContainer& aFontContainer) override;
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
    TGlyphType GlyphType() const { return fGlyphType; }

private:
    TGlyphType fGlyphType;
    // The parent that keeps the type of the glyph in hand; null under another parent.
    TGlyphTypeVirtualCategory* fTypes = nullptr;
};

} // namespace outline_type

// The glyphs used as a component of another glyph.
class TGlyphReferencedCategory : public TExecutableCategory {
    QM_CLASS(TGlyphReferencedCategory, TExecutableCategory)
public:
    TGlyphReferencedCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
    std::u16string GetName() const override { return u"Member"; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

class TAutoAttachGlyphsCategory : public TShownWhenFoundCategory {
    QM_CLASS(TAutoAttachGlyphsCategory, TShownWhenFoundCategory)
public:
    using TShownWhenFoundCategory::TShownWhenFoundCategory;
    std::u16string GetName() const override { return u"Auto Attach"; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

// The glyphs nothing uses; a glyph named ".notdef" counts as used only as the font's first glyph.
class TUnusedGlyphsCategory : public TShownWhenFoundCategory {
    QM_CLASS(TUnusedGlyphsCategory, TShownWhenFoundCategory)
public:
    using TShownWhenFoundCategory::TShownWhenFoundCategory;
    std::u16string GetName() const override { return u"Unused"; }
    void BeginRecalculate(TFontContainer& aFontContainer) override;
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;

private:
    bool fFirstIsNotdef = false;
};

class TUnmappedGlyphsCategory : public TExecutableCategory {
    QM_CLASS(TUnmappedGlyphsCategory, TExecutableCategory)
public:
    using TExecutableCategory::TExecutableCategory;
    std::u16string GetName() const override { return u"Unmapped"; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

class TMultiMappedGlyphsCategory : public TExecutableCategory {
    QM_CLASS(TMultiMappedGlyphsCategory, TExecutableCategory)
public:
    using TExecutableCategory::TExecutableCategory;
    std::u16string GetName() const override { return u"Multi Mapped"; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

// COLR layers or an SVG document.
class TColorGlyphsCategory : public TExecutableCategory {
    QM_CLASS(TColorGlyphsCategory, TExecutableCategory)
public:
    using TExecutableCategory::TExecutableCategory;
    std::u16string GetName() const override { return u"Color"; }
    uint32_t GetImageIndex() const override { return 18; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

class TColorCOLRGlyphsCategory : public TExecutableCategory {
    QM_CLASS(TColorCOLRGlyphsCategory, TExecutableCategory)
public:
    using TExecutableCategory::TExecutableCategory;
    std::u16string GetName() const override { return u"COLR"; }
    uint32_t GetImageIndex() const override { return 18; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

// The glyphs of the font's COLR layers, as the last recalculation found them.
class TColorGlyphMembersCategory : public TExecutableCategory {
    QM_CLASS(TColorGlyphMembersCategory, TExecutableCategory)
public:
    using TExecutableCategory::TExecutableCategory;
    std::u16string GetName() const override { return u"Member"; }
    uint32_t GetImageIndex() const override { return 19; }
    void BeginRecalculate(TFontContainer& aFontContainer) override;
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;

private:
    TGlyphListEx fMembers{false};
};

class TColorSVGGlyphsCategory : public TExecutableCategory {
    QM_CLASS(TColorSVGGlyphsCategory, TExecutableCategory)
public:
    using TExecutableCategory::TExecutableCategory;
    std::u16string GetName() const override { return u"SVG"; }
    uint32_t GetImageIndex() const override { return 18; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

// ---- export

// The glyphs that are exported at all.
class TAllExportsCategory : public TDynamicParentCategory {
    QM_CLASS(TAllExportsCategory, TDynamicParentCategory)
public:
    using TDynamicParentCategory::TDynamicParentCategory;
    std::u16string GetName() const override { return u"Export"; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

// The glyphs exported everywhere or to the category's target.
class TExportCategory : public TExecutableCategory {
    QM_CLASS(TExportCategory, TExecutableCategory)
public:
    TExportCategory(TAbstractCategory* aParent, TCategoryManager* aManager, TGlyphExportOption aExportOption);
    std::u16string GetName() const override;
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
    // The option when it is eoAll, eoNone, eoDesktop or eoWeb, else eoAll.
    TGlyphExportOption ExportTag() const;

private:
    TGlyphExportOption fExportOption;
};

class TExportNonCategory : public TShownWhenFoundCategory {
    QM_CLASS(TExportNonCategory, TShownWhenFoundCategory)
public:
    using TShownWhenFoundCategory::TShownWhenFoundCategory;
    std::u16string GetName() const override { return u"None"; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

// ---- OpenType classes

class TAllGlyphTypesCategory : public TExecutableCategory {
    QM_CLASS(TAllGlyphTypesCategory, TExecutableCategory)
public:
    using TExecutableCategory::TExecutableCategory;
    std::u16string GetName() const override { return u"OT Class"; }
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
};

namespace ot_class {

// The glyphs set to the class, and those left to automatic classification that it classifies so;
// "Automatic" lists the glyphs left to it. "Component" shows only while it finds something.
class TGlyphTypeCategory : public TExecutableCategory {
    QM_CLASS(TGlyphTypeCategory, TExecutableCategory)
public:
    TGlyphTypeCategory(TAbstractCategory* aParent, TCategoryManager* aManager, TGlyphOpenTypeType aGlyphType);
    std::u16string GetName() const override;
    uint32_t GetImageIndex() const override;
    bool GetVisible() const override;
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;
    TGlyphOpenTypeType GlyphType() const { return fGlyphType; }

private:
    TGlyphOpenTypeType fGlyphType;
};

} // namespace ot_class

// ---- the composite-member selection's filter (not part of the tree)

struct TAnchorClassInfo {
    TAnchorClass* fClass = nullptr;
    bool fMark = false;
};

// Every glyph not hidden whose tag, name and anchors pass the filter; never stops the walk.
class TAlmostAllGlyphCategory : public TExecutableCategory {
    QM_CLASS(TAlmostAllGlyphCategory, TExecutableCategory)
public:
    using TExecutableCategory::TExecutableCategory;
    bool IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) override;

    // Text the glyph name contains, letter case aside; empty: any name.
    std::u16string fFilter;
    TAnchorClassInfo fAnchorClassInfo;
    // Negative: any tag.
    int32_t fTagIndex = -1;
    TGlyphListEx fHiddenGlyphs{false};
};

} // namespace qm
