/*
 * Builds the overview's category tree and answers, category by category, whether a glyph or
 * character belongs. A walk over the font calls the Include methods; a category that needs facts
 * about the whole font gathers them in BeginRecalculate, before the walk, and one that hides
 * itself when empty sets fVisible in EndRecalculate, after it. Most tests read only the glyph in
 * hand, but the outline-type categories share a one-glyph memory in their parent.
 * CreateCategoryTree fixes which parent each category gets and the order among siblings.
 */
#include "ui/overview/glyph_categories.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/font_vocabulary.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "rtl/strings.h"

namespace qm {

// ---- troubleshooting

TTroubleShootingSection::TTroubleShootingSection(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
    // The section has no members of its own, so it gives up the counter; its children keep theirs.
    fProperties.Exclude(TCategoryFlag::cfCounter).Include(TCategoryFlag::cfImplicitCalculateOutline);
}

bool TTroubleShootingSection::IncludeGlyph(TGlyphContainer*, bool& aStop) {
    // Ends the walk at the first glyph. The section's count therefore says nothing, and its
    // visibility has to come from the children.
    aStop = true;
    return false;
}

TTroubleShootingCategory::TTroubleShootingCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TDynamicChildCategory(aParent, aManager) {
    fProperties.Include(TCategoryFlag::cfImplicitCalculateOutline);
}

void TTroubleShootingCategory::EndRecalculate(TFontContainer& aFontContainer) {
    // The base finishes first, so fCount is read only after the base's own end step has had its
    // chance to change it. A count of 0 hides the category until a later recalculation finds
    // something.
    TDynamicChildCategory::EndRecalculate(aFontContainer);
    fVisible = fCount > 0;
}

// Decided per character, not per glyph: this category and the next override IncludeCharacter and
// leave IncludeGlyph to their base class.
bool TIncompleteCharsCategory::IncludeCharacter(TCharacterContainer* aChar, bool&) {
    return aChar->IsIncomplete();
}

bool TInvalidCharsCategory::IncludeCharacter(TCharacterContainer* aChar, bool&) {
    return aChar->IsInvalid();
}

bool TCompatibilityIssueCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    return !aGlyph->Layers()->CompatibleLayers();
}

bool TValidationIssueCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    // Reads a mark kept on the glyph and runs no validation here, so the category is only as
    // current as that mark.
    return aGlyph->fHasValidationIssues;
}

// ---- glyphs

void TShownWhenFoundCategory::EndRecalculate(TFontContainer& aFontContainer) {
    TExecutableCategory::EndRecalculate(aFontContainer);
    fVisible = fCount > 0;
}

TAllGlyphCategory::TAllGlyphCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
    // Marks the category the tree falls back to; CreateCategoryTree makes just one of this class.
    fIsDefaultCategory = true;
}

bool TAllGlyphCategory::IncludeGlyph(TGlyphContainer*, bool&) {
    return true;
}

namespace {

// A glyph without layers, or without a main outline, is empty.
TGlyphType MainOutlineTypeOfGlyph(TGlyphContainer* aGlyph) {
    TOutlineBase* outline = aGlyph->MainOutline();
    return outline != nullptr ? outline->GlyphType() : TGlyphType::gtEmpty;
}

} // namespace

TGlyphType TGlyphTypeVirtualCategory::GlyphTypeOf(TGlyphContainer* aGlyph) {
    // Compares the pointer only, so a change to the remembered glyph goes unnoticed until
    // ForgetGlyphType. When four categories ask in turn about one glyph, the first question reads
    // the outline and the other three get fLastType. Null stands for "nothing remembered", so
    // aGlyph must not be null.
    if (aGlyph != fLastGlyph) {
        fLastType = MainOutlineTypeOfGlyph(aGlyph);
        fLastGlyph = aGlyph;
    }
    return fLastType;
}

namespace outline_type {

TGlyphTypeCategory::TGlyphTypeCategory(TAbstractCategory* aParent, TCategoryManager* aManager,
                                       TGlyphType aGlyphType)
    : TExecutableCategory(aParent, aManager), fGlyphType(aGlyphType),
      fTypes(dynamic_cast<TGlyphTypeVirtualCategory*>(aParent)) {
    // Editing an outline can change its type, for example when a component is added to a simple
    // glyph, so outline-only recalculations must include this category.
    fProperties.Include(TCategoryFlag::cfImplicitCalculateOutline);
}

std::u16string TGlyphTypeCategory::GetName() const {
    return GlyphTypeName(fGlyphType);
}

void TGlyphTypeCategory::DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) {
    // Filling a result set is a walk of its own, apart from recalculation. Both entry points
    // forget the kept glyph, or its type from before an edit could be used again.
    if (fTypes != nullptr) {
        fTypes->ForgetGlyphType();
    }
    TExecutableCategory::DoExecute(aResultSet, aFontContainer);
}

void TGlyphTypeCategory::BeginRecalculate(TFontContainer& aFontContainer) {
    if (fTypes != nullptr) {
        fTypes->ForgetGlyphType();
    }
    TExecutableCategory::BeginRecalculate(aFontContainer);
}

bool TGlyphTypeCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    return (fTypes != nullptr ? fTypes->GlyphTypeOf(aGlyph) : MainOutlineTypeOfGlyph(aGlyph)) == fGlyphType;
}

} // namespace outline_type

TGlyphReferencedCategory::TGlyphReferencedCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
    // Membership depends on the components in other glyphs' outlines, so it too must follow
    // outline changes.
    fProperties.Include(TCategoryFlag::cfImplicitCalculateOutline);
}

bool TGlyphReferencedCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    return aGlyph->fFlags.Contains(TGlyphContainerFlag::gfIsCompositeGlyphMember);
}

bool TAutoAttachGlyphsCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    return aGlyph->AutoAttach() && aGlyph->CanAutoAttach();
}

void TUnusedGlyphsCategory::BeginRecalculate(TFontContainer& aFontContainer) {
    // The count is tested first because an empty font has no item 0. The answer is taken once per
    // recalculation and kept for the whole walk.
    fFirstIsNotdef = aFontContainer.Count() > 0 && aFontContainer.Items(0)->Name() == u".notdef";
    TShownWhenFoundCategory::BeginRecalculate(aFontContainer);
}

bool TUnusedGlyphsCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    if (aGlyph->IsUsed()) {
        return false;
    }
    return fFirstIsNotdef || aGlyph->Name() != u".notdef";
}

bool TUnmappedGlyphsCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    return !aGlyph->IsMapped();
}

bool TMultiMappedGlyphsCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    return aGlyph->MapCount() > 1;
}

bool TColorGlyphsCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    return aGlyph->HasColor();
}

bool TColorCOLRGlyphsCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    return aGlyph->ColorGlyphs()->Count() > 0;
}

void TColorGlyphMembersCategory::BeginRecalculate(TFontContainer& aFontContainer) {
    // Members are collected before the walk because a member may come earlier in the font than the
    // glyph whose layers name it. Layers without a glyph are skipped and repeats are kept once:
    // layers naming A, B, A give two members. The list stays as it is until the next
    // recalculation.
    fMembers.Clear();
    for (int32_t i = 0; i < aFontContainer.Count(); ++i) {
        const TColorGlyphs* layers = aFontContainer.Items(i)->ColorGlyphs();
        for (int32_t j = 0; j < layers->Count(); ++j) {
            if (TGlyphContainer* member = layers->Items(j)->fGlyph) {
                fMembers.AddUnique(member);
            }
        }
    }
    TExecutableCategory::BeginRecalculate(aFontContainer);
}

bool TColorGlyphMembersCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool& aStop) {
    // Without colour layers nothing is a member: the walk need not ask the other glyphs.
    if (fMembers.Count() == 0) {
        aStop = true;
        return false;
    }
    return fMembers.ExistsEx(aGlyph);
}

bool TColorSVGGlyphsCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    return aGlyph->SVGDocument().Size() > 0;
}

// ---- export

bool TAllExportsCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    return !aGlyph->ExportOptions().Contains(TGlyphExportOption::eoNone);
}

TExportCategory::TExportCategory(TAbstractCategory* aParent, TCategoryManager* aManager,
                                 TGlyphExportOption aExportOption)
    : TExecutableCategory(aParent, aManager), fExportOption(aExportOption) {}

std::u16string TExportCategory::GetName() const {
    return fExportOption == TGlyphExportOption::eoWeb ? u"Web" : u"Desktop";
}

bool TExportCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    const TGlyphExportOptions options = aGlyph->ExportOptions();
    // A glyph set to eoAll is listed under both "Desktop" and "Web", so the two counts may add up
    // to more than the parent's; one set only to eoWeb is listed under "Web" alone.
    return options.Contains(TGlyphExportOption::eoAll) || options.Contains(fExportOption);
}

TGlyphExportOption TExportCategory::ExportTag() const {
    switch (fExportOption) {
    case TGlyphExportOption::eoAll:
    case TGlyphExportOption::eoNone:
    case TGlyphExportOption::eoDesktop:
    case TGlyphExportOption::eoWeb:
        return fExportOption;
    default:
        return TGlyphExportOption::eoAll;
    }
}

bool TExportNonCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    // The exact opposite of the parent's test: a glyph listed here is not among the glyphs of
    // "Export", although this category sits below it.
    return aGlyph->ExportOptions().Contains(TGlyphExportOption::eoNone);
}

// ---- OpenType classes

bool TAllGlyphTypesCategory::IncludeGlyph(TGlyphContainer*, bool&) {
    return true;
}

namespace ot_class {

TGlyphTypeCategory::TGlyphTypeCategory(TAbstractCategory* aParent, TCategoryManager* aManager,
                                       TGlyphOpenTypeType aGlyphType)
    : TExecutableCategory(aParent, aManager), fGlyphType(aGlyphType) {}

std::u16string TGlyphTypeCategory::GetName() const {
    // Indexed by the enum's numeric value, so the name table must keep the enum's order.
    return std::u16string(GlyphOpenTypeTypeNames[static_cast<size_t>(fGlyphType)]);
}

uint32_t TGlyphTypeCategory::GetImageIndex() const {
    switch (fGlyphType) {
    case TGlyphOpenTypeType::gotAuto:
        return 12;
    case TGlyphOpenTypeType::gotUnassigned:
        return 13;
    case TGlyphOpenTypeType::gotBase:
        return 14;
    case TGlyphOpenTypeType::gotLigature:
        return 15;
    case TGlyphOpenTypeType::gotMark:
        return 16;
    case TGlyphOpenTypeType::gotComponent:
        return 17;
    }
    // Reached only by a value outside the cases above.
    return 1;
}

bool TGlyphTypeCategory::GetVisible() const {
    return fGlyphType != TGlyphOpenTypeType::gotComponent || fCount > 0;
}

bool TGlyphTypeCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    // A glyph left on gotAuto and classified as a mark is listed under both "Automatic" and
    // "Mark"; one set to gotBase is listed under "Base" only, whatever OTTypeCalc answers. The
    // class counts can thus exceed the number of glyphs.
    return aGlyph->OTType() == fGlyphType ||
           (aGlyph->OTType() == TGlyphOpenTypeType::gotAuto && aGlyph->OTTypeCalc() == fGlyphType);
}

} // namespace ot_class

// ---- the composite-member selection's filter

bool TAlmostAllGlyphCategory::IncludeGlyph(TGlyphContainer* aGlyph, bool&) {
    // The conditions are joined by "and", and the first that fails rejects the glyph. With their
    // default values the tests below let any glyph through, leaving only the hidden list to
    // decide.
    if (fHiddenGlyphs.ExistsEx(aGlyph)) {
        return false;
    }
    // Index 0 is a real tag to match; only negative values switch the test off.
    if (fTagIndex >= 0 && aGlyph->TagObject()->TagIndex() != fTagIndex) {
        return false;
    }
    if (!fFilter.empty() && !AnsiContainsText(aGlyph->Name(), fFilter)) {
        return false;
    }
    if (fAnchorClassInfo.fClass != nullptr) {
        TFontContainer* font = aGlyph->FontContainer();
        // Anchors are looked up through the glyph's own font, so once a class is set, a glyph
        // without a font, or without an anchor set for that class and mark side, is rejected.
        const TGlyphAnchors* anchors = font != nullptr ? font->FeatureSet()->Anchors() : nullptr;
        if (anchors == nullptr ||
            anchors->FindAnchorSet(aGlyph, fAnchorClassInfo.fClass, fAnchorClassInfo.fMark) == nullptr) {
            return false;
        }
    }
    return true;
}

// ---- the tree

std::unique_ptr<TCategoryManager> CreateCategoryTree() {
    auto manager = std::make_unique<TCategoryManager>();
    TCategoryManager* m = manager.get();
    TAbstractCategory* root = m->RootItem();

    // The nodes are created with plain new and most pointers are dropped, because the tree belongs
    // to the manager; nothing here may delete them. Siblings appear in the order they are created,
    // so moving a line moves the entry.
    auto* troubleShooting = new TTroubleShootingSection(root, m);
    new TIncompleteCharsCategory(troubleShooting, m);
    new TInvalidCharsCategory(troubleShooting, m);
    new TGlyphConflictsCategory(troubleShooting, m);
    new TCompatibilityIssueCategory(troubleShooting, m);
    new TValidationIssueCategory(troubleShooting, m);

    auto* glyphs = new TAllGlyphCategory(root, m);
    // The outline-type categories must have this node as their parent to share its memory of the
    // last glyph.
    auto* glyphTypes = new TGlyphTypeVirtualCategory(glyphs, m);
    for (TGlyphType type :
         {TGlyphType::gtEmpty, TGlyphType::gtSimple, TGlyphType::gtComposite, TGlyphType::gtHybrid}) {
        auto* category = new outline_type::TGlyphTypeCategory(glyphTypes, m, type);
        if (type == TGlyphType::gtComposite) {
            new TGlyphReferencedCategory(category, m);
        }
    }
    new TAutoAttachGlyphsCategory(glyphs, m);
    new TUnusedGlyphsCategory(glyphs, m);
    new TUnmappedGlyphsCategory(glyphs, m);
    new TMultiMappedGlyphsCategory(glyphs, m);
    auto* color = new TColorGlyphsCategory(glyphs, m);
    auto* colr = new TColorCOLRGlyphsCategory(color, m);
    new TColorGlyphMembersCategory(colr, m);
    new TColorSVGGlyphsCategory(color, m);

    auto* exports = new TAllExportsCategory(glyphs, m);
    new TExportCategory(exports, m, TGlyphExportOption::eoDesktop);
    new TExportCategory(exports, m, TGlyphExportOption::eoWeb);
    new TExportNonCategory(exports, m);

    auto* otClasses = new TAllGlyphTypesCategory(glyphs, m);
    for (TGlyphOpenTypeType type :
         {TGlyphOpenTypeType::gotAuto, TGlyphOpenTypeType::gotUnassigned, TGlyphOpenTypeType::gotBase,
          TGlyphOpenTypeType::gotLigature, TGlyphOpenTypeType::gotMark, TGlyphOpenTypeType::gotComponent}) {
        new ot_class::TGlyphTypeCategory(otClasses, m, type);
    }
    return manager;
}

} // namespace qm
