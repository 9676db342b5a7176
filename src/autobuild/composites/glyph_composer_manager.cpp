/*
 * Works through requested glyphs depth first: a glyph's components are composed before the glyph
 * itself, so their outlines and anchors are in place when it is checked and built. ProcessGlyphs
 * sets the state one run shares (override flag, the caller's selection, narrow width) and hands
 * each request to ProcessGlyph, which asks a TGlyphComposer for the parts, recurses into them,
 * calls BuildComposite and ends with the glyph's own mark anchors. Glyphs whose anchors were
 * already processed are passed over. The italic angle also lives in a member, so
 * SetItalicFromLayer has to run for a layer before that layer is measured.
 */
#include "autobuild/composites/glyph_composer_manager.h"

#include "autobuild/composites/common_composites.h"
#include "autobuild/composites/glyph_composer.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/format.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// Composition runs nested deeper than this are cut off (a chain of composites of composites).
constexpr int32_t kMaxComposeDepth = 20;

// Null also when no Unicode data is loaded at all; callers take null as a reason to place no mark
// anchors.
const TUnicodeMapping* ManagerUnicodeInfo(int32_t aCodePoint) {
    return GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(aCodePoint) : nullptr;
}

// Sizes are stated for an em of 2048 units. In a font of 1000 units per em, 100 gives 48.8 and so
// 49, and 16 gives 7.8 and so 8. The product is formed in double, so nothing is cut off before the
// rounding.
int32_t ScaledComposerSize(int32_t aUnits, int32_t aUnitsPerEm) {
    return RoundToInt(aUnits * static_cast<double>(aUnitsPerEm) / 2048.0);
}

// The glyph's layers of primary and intermediate masters, in layer order.
std::vector<TGlyphLayerMaster*> GlyphMasterLayers(TGlyphContainer* aGlyph) {
    std::vector<TGlyphLayerMaster*> layers;
    for (TGlyphLayerMaster* layer : *aGlyph->Layers()) {
        if (layer->IsMaster()) {
            layers.push_back(layer);
        }
    }
    return layers;
}

// ProcessGlyph and AddMarkAnchorsForGlyph both stop at a glyph in this state.
bool AnchorsProcessed(const TGlyphContainer* aGlyph) {
    return aGlyph->fStates.Contains(TGlyphContainerState::gsProcessedAnchors);
}

} // namespace

TGlyphComposerManager::TGlyphComposerManager(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fProcessedGlyphs(std::make_unique<TSelectedGlyphList>()),
      FeatureSet(aFontContainer->FeatureSet()) {
    const int32_t unitsPerEm = aFontContainer->GlobalMetrics()->fUnitsPerEm;
    fSize16 = ScaledComposerSize(16, unitsPerEm);
    fSize100 = ScaledComposerSize(100, unitsPerEm);
    fSize140 = ScaledComposerSize(140, unitsPerEm);
    fOverrideAnchors = true;
}

// Defined here because the header only declares TSelectedGlyphList, and deleting it through the
// unique_ptr needs the complete type.
TGlyphComposerManager::~TGlyphComposerManager() = default;

// The class is requested at its first use and then kept in the field passed by reference, so a run
// without horn marks does not request "horn". The kept pointer is not refreshed, so the anchor
// class has to outlive this manager.
TAnchorClass* TGlyphComposerManager::ForceClass(TAnchorClass*& aClass, const char16_t* aName) {
    if (aClass == nullptr) {
        aClass = FeatureSet->AnchorClasses()->ForceClass(aName);
    }
    return aClass;
}

TAnchorClass* TGlyphComposerManager::AnchorClassTop() {
    return ForceClass(fAnchorClassTop, u"top");
}
TAnchorClass* TGlyphComposerManager::AnchorClassTopRight() {
    return ForceClass(fAnchorClassTopRight, u"topright");
}
TAnchorClass* TGlyphComposerManager::AnchorClassBottom() {
    return ForceClass(fAnchorClassBottom, u"bottom");
}
TAnchorClass* TGlyphComposerManager::AnchorClassCedilla() {
    return ForceClass(fAnchorClassCedilla, u"cedilla");
}
TAnchorClass* TGlyphComposerManager::AnchorClassOgonek() {
    return ForceClass(fAnchorClassOgonek, u"ogonek");
}
TAnchorClass* TGlyphComposerManager::AnchorClassHorn() {
    return ForceClass(fAnchorClassHorn, u"horn");
}
// The class is named "center" in the font, while the other accessors use names that match their
// own.
TAnchorClass* TGlyphComposerManager::AnchorClassOverlay() {
    return ForceClass(fAnchorClassOverlay, u"center");
}

void TGlyphComposerManager::ProcessGlyphs(TSelectedGlyphList& aGlyphList, bool aOverrideAnchors) {
    fOverrideAnchors = aOverrideAnchors;
    fSelectedGlyphs = &aGlyphList;
    // Has to come before the loop, because every composer is constructed with this width.
    ComputeNarrowWidth();
    // Asking the list whether a glyph is selected sorts it: the request order is taken first.
    std::vector<int32_t> requested;
    requested.reserve(static_cast<size_t>(aGlyphList.Count()));
    for (int32_t i = 0; i < aGlyphList.Count(); ++i) {
        requested.push_back(aGlyphList.GetItems(i));
    }
    for (int32_t index : requested) {
        // Indices that are out of range or point to an empty slot are skipped, so a stale request
        // does no harm to the rest.
        if (fFontContainer->ValidGlyphId(index) && fFontContainer->Items(index) != nullptr) {
            ProcessGlyph(index, 0);
        }
    }
    // The list belongs to the caller and is not kept past the run; BuildComposite treats null as
    // nothing selected.
    fSelectedGlyphs = nullptr;
}

// Finds the widest ink among nonspacing marks that have a ".narrow" variant. It is the plain mark
// that is measured, the variant only has to exist: plain marks 300 and 420 units wide give 420.
// Without such a mark the width is -1, and it is reset first because a manager can run more than
// once.
void TGlyphComposerManager::ComputeNarrowWidth() {
    fNarrowWidth = -1;
    int32_t widest = 0;
    for (TGlyphContainer* glyph : *fFontContainer) {
        if (glyph == nullptr || !IsNonspacingMarkCodePoint(glyph->FirstCodePoint())) {
            continue;
        }
        TGlyphNameBaseSuffix name;
        name.FromGlyphName(glyph->Name());
        TGlyphContainer* narrow = nullptr;
        if (!fFontContainer->GlyphByName(name.GlyphNameWithAdditionalSuffix(u"narrow"), narrow) ||
            glyph->MainOutline() == nullptr) {
            continue;
        }
        widest = std::max(widest, RoundToInt(DoubleRectWidth(glyph->MainOutline()->BoundingBoxInk())));
    }
    if (widest > 0) {
        fNarrowWidth = widest;
    }
}

void TGlyphComposerManager::ProcessGlyph(int32_t aIndex, int32_t aDepth) {
    TGlyphContainer* glyph = fFontContainer->Items(aIndex);
    // Depths 0 to 19 are worked and a call with depth 20 returns (20 + 1 > 20), so recipes that
    // lead back to one another cannot recurse without end.
    if (glyph == nullptr || AnchorsProcessed(glyph) || aDepth + 1 > kMaxComposeDepth) {
        return;
    }
    ++aDepth;
    TGlyphComposer composer(fFontContainer, fNarrowWidth);
    composer.ComposeByGlyph(aIndex);
    // A recipe takes precedence; the name is read as joined marks only when there is none.
    if (composer.CommonComposite() != nullptr) {
        composer.ComposeByComposite();
    } else {
        composer.ComposeByLigatureName(aIndex);
    }
    if (composer.IsValid()) {
        // Visiting the components can itself give them outlines and anchors, so this loop has to
        // finish before the outline tests below.
        for (const TGlyphComponent* component : composer.Composition()) {
            if (component->Glyph != nullptr && component->Glyph != glyph) {
                ProcessGlyph(component->Glyph->GlyphIndex(), aDepth);
            }
        }
        // One unusable component drops the whole composition: a missing glyph, an empty outline,
        // the glyph itself, or a component that already uses this glyph, which would make the
        // reference circular.
        bool ok = true;
        for (const TGlyphComponent* component : composer.Composition()) {
            TGlyphContainer* member = component->Glyph;
            if (member == nullptr || member->MainOutline() == nullptr ||
                !member->MainOutline()->HasOutlines() || member == glyph ||
                member->Layers()->UsesGlyph(aIndex)) {
                ok = false;
                break;
            }
        }
        if (ok) {
            BuildComposite(aIndex, composer);
        }
    }
    // Also reached when no composition was found, so a plainly drawn mark gets its anchors too. It
    // comes after the build because it measures the outline as it is then.
    AddMarkAnchorsForGlyph(glyph, composer);
}

void TGlyphComposerManager::AddMarkAnchorsForGlyph(TGlyphContainer* aGlyph, const TGlyphComposer& aComposer) {
    if (AnchorsProcessed(aGlyph)) {
        return;
    }
    const TUnicodeMapping* entry = ManagerUnicodeInfo(aComposer.MasterCodepoint());
    // Letters, spacing marks and glyphs without Unicode data end here, before their type is
    // touched.
    if (entry == nullptr || entry->GeneralCategory != TGeneralCategory::gcNonspacingMark) {
        return;
    }
    aGlyph->SetOTType(TGlyphOpenTypeType::gotMark);
    aGlyph->MarkAnchors();
    for (TGlyphLayerMaster* layer : GlyphMasterLayers(aGlyph)) {
        // The box is slanted by this layer's own italic angle, as everything AddMarkAnchors measures.
        SetItalicFromLayer(layer);
        const TDoubleRect reference = layer->Outline()->VisualBoundingBoxSkewed(fItalicAngle);
        AddMarkAnchors(layer, aComposer.MasterCodepoint(), *entry, reference, false);
    }
}

void TGlyphComposerManager::BuildComposite(int32_t aIndex, TGlyphComposer& aComposer) {
    TGlyphContainer* glyph = fFontContainer->Items(aIndex);
    TComposition& composition = aComposer.Composition();

    // Pairs each mark with the nearest non-mark before it. For a base followed by two marks, the
    // base is visited twice, once per mark; marks ahead of any base are passed over. This happens
    // before the selection test, so bases also get anchors when the glyph itself is not rebuilt.
    const TGlyphComponent* base = nullptr;
    for (const TGlyphComponent* component : composition) {
        if (!component->IsMark) {
            base = component;
        } else if (base != nullptr) {
            AddBaseAnchorsForMark(base->Glyph, aComposer, base->MasterCodePoint, component->MasterCodePoint);
        }
    }

    TFontMaster* defaultMaster = fFontContainer->FontMasters()->DefaultMaster();
    if (defaultMaster == nullptr) {
        return;
    }
    TGlyphLayerMaster* mainLayer = glyph->Layers()->ForceMaster(defaultMaster, true);
    // IsMark is true for an empty composition as well, so the count has to be tested before item 0
    // is read.
    if (mainLayer->Outline()->HasOutlines() && aComposer.IsMark() && composition.Count() > 0) {
        // A drawn stacked mark keeps its drawing; only its mark anchors follow the part of it that
        // stands for its first mark.
        const int32_t first = composition.Items(0)->MasterCodePoint;
        const TUnicodeMapping* entry = ManagerUnicodeInfo(first);
        if (entry == nullptr) {
            return;
        }
        TGlyphContainer* firstGlyph = nullptr;
        const bool hasFirst = first >= 0 && fFontContainer->GlyphByCodepoint(first, firstGlyph);
        for (TGlyphLayerMaster* layer : GlyphMasterLayers(glyph)) {
            SetItalicFromLayer(layer);
            TOutlineBase* outline = layer->Outline();
            TDoubleRect reference = outline->VisualBoundingBoxSkewed(fItalicAngle);
            // Takes the leading contours of the drawing as the first mark, as many as that mark's
            // own glyph has. If the mark has 2 contours and the stack 3, the first 2 give the
            // reference box. This relies on the first mark being drawn first. A mark without
            // composite contours is counted by its own contours.
            if (!outline->HasComposites() && hasFirst && firstGlyph->MainOutline() != nullptr) {
                int32_t n = firstGlyph->MainOutline()->NumberOfCompositeContours();
                if (n == 0) {
                    n = firstGlyph->MainOutline()->NumberOfContours();
                }
                // The drawing may have fewer contours than the mark's glyph, so the range is kept
                // inside it.
                n = std::min(n, outline->NumberOfContours());
                if (n > 0) {
                    outline->VisualBoundingBoxRangeSkewed(reference, 0, n, fItalicAngle);
                }
            }
            // With components the first one is the first mark, and its box replaces the box of the
            // whole.
            if (outline->HasComposites()) {
                reference = outline->VisualBoundingBoxSkewedMember(0, fItalicAngle);
            }
            AddMarkAnchors(layer, first, *entry, reference, true);
        }
        return;
    }
    // Components reached by recursion stop here unless the caller selected them too: their
    // outlines stay as they are.
    if (fSelectedGlyphs == nullptr || !fSelectedGlyphs->GetSelected(aIndex)) {
        return;
    }
    glyph->SetOTType(TGlyphOpenTypeType::gotBase);
    // Old expressions go first; the ones set further down would be lost if this came later.
    glyph->ClearExpressions();
    // Every master layer holds the same components, so that the masters stay compatible; the automatic
    // attachment places them per master.
    std::vector<TGlyphLayerMaster*> layers = GlyphMasterLayers(glyph);
    // The default master's layer is filled in any case, because its metrics are set below.
    if (std::find(layers.begin(), layers.end(), mainLayer) == layers.end()) {
        layers.insert(layers.begin(), mainLayer);
    }
    for (TGlyphLayerMaster* layer : layers) {
        // Discards the existing drawing of the layer. The components then follow in composition
        // order, base first.
        layer->Outline()->Clear();
        for (const TGlyphComponent* component : composition) {
            TOutlineComponent* element = layer->Outline()->Elements().AddComponent();
            element->CompositeMember().SetGlyphAndIndex(component->Glyph);
        }
    }
    glyph->SetExpressionLSB(u"base()");
    glyph->SetExpressionAW(u"base()");
    if (TOutlineMetrics* metrics = mainLayer->Metrics()) {
        metrics->SetTargetLSB(TExpressionTarget::etGlyph);
        metrics->SetTargetAW(TExpressionTarget::etGlyph);
    }
    // For d and l with caron the mark stands to the right of the letter, so the right side bearing
    // is taken from the second component, for example "rsb(caron.alt)" when that is its name. The
    // small capital form is left out, as its caron sits above.
    const int32_t master = aComposer.MasterCodepoint();
    if (composition.Count() > 1 && (master == 0x010F || master == 0x013E) && !aComposer.BaseAsSmallCap()) {
        glyph->SetExpressionRSB(Format(u"rsb(%s)", {composition.Items(1)->Glyph->Name()}));
    }
    glyph->SetAutoAttach(true);
    glyph->MarkAnchors();
    // The selection was made on the outline that has just been replaced.
    if (TGlyphLayerSelection* selection = glyph->MainSelection()) {
        selection->Clear();
    }
    // Set only on this path, so drawn stacked marks and unselected glyphs do not show up in
    // ProcessedGlyphs.
    fProcessedGlyphs->SetSelected(aIndex, true);
}

} // namespace qm
