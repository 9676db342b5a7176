// Positioning of the members of a composite glyph in every master: bases one after the other by their
// advance widths, cursive anchors and 'kern' pairs, marks on the anchors of the composite, and the
// composite's own anchors and advance width derived from its members.

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "outline/anchor_classes.h"
#include "outline/composite_member.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "outline/var_anchor_layers.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variable_font_subsets.h"

#include <exception>
#include <memory>
#include <vector>

namespace qm {

namespace {

// What one master layer has placed so far during one positioning run. All values in font units.
struct TPositionItem {
    explicit TPositionItem(TGlyphLayerMaster* aOutlineLayer) : OutlineLayer(aOutlineLayer) {}
    TGlyphLayerMaster* OutlineLayer;
    // The offset of the base component placed last.
    int32_t BaseOffsetX = 0;
    int32_t BaseOffsetY = 0;
    // The pen position: the total advance of the components placed so far.
    int32_t BaseWidth = 0;
    // How far the finished outline is shifted to the right for right-to-left text.
    int32_t RTLCorrection = 0;
};
using TPositionList = std::vector<TPositionItem>;

// The member of element aIndex of the layer's outline when that element is a component; nil otherwise.
TCompositeMember* MemberAt(TGlyphLayerMaster* aLayer, int32_t aIndex) {
    TOutlineBase* outline = aLayer->Outline();
    TOutlineComponent* component = nullptr;
    if (outline == nullptr || !outline->Elements().ElementAsComponent(aIndex, component)) {
        return nullptr;
    }
    return &component->CompositeMember();
}

// The first anchor of an anchor instance when it is a valid one.
TOTGPOSAnchor* ValidFirstAnchor(const std::unique_ptr<TVarAnchorLayerInstance>& aInstance) {
    TOTGPOSAnchor* anchor = nullptr;
    return aInstance->Anchors()->ValidAnchor(0, anchor) ? anchor : nullptr;
}

bool IsRightToLeftClass(TBidiClass aClass) {
    return aClass == TBidiClass::bcRightToLeft || aClass == TBidiClass::bcArabicLetter;
}

// The direction of the composite: the bidi class of the first component glyph whose preferred code
// point has a strong direction.
bool RightToLeftMembers(TOutlineBase& aOutline) {
    TBidiClass direction = TBidiClass::bcUnknown;
    for (TOutlineElement* element : aOutline.Elements()) {
        if (direction == TBidiClass::bcLeftToRight || IsRightToLeftClass(direction)) {
            break;
        }
        TOutlineComponent* component = element->AsComponent();
        TGlyphContainer* glyph = component != nullptr ? component->CompositeMember().fGlyph : nullptr;
        if (glyph == nullptr || GlobalUnicodeNames == nullptr) {
            continue;
        }
        const int32_t codePoint = glyph->PreferredCodePoint();
        if (const TUnicodeMapping* mapping =
                codePoint >= 0 ? GlobalUnicodeNames->GetUnicodeCodePointInfo(codePoint) : nullptr) {
            direction = mapping->BidiClass;
        }
    }
    return IsRightToLeftClass(direction);
}

// The 'kern' adjustment of the pair aFirst, aSecond at aMaster as the font's own layout gives it: the
// first glyph's advance and placement adjustments. Both stay 0 when the pair does not form one script
// segment of two glyphs, or when applying the feature fails: a failing lookup must not stop the
// positioning.
void KerningOfPair(TFontContainer* aFont, TGlyphContainer* aFirst, TGlyphContainer* aSecond,
                   TFontMaster* aMaster, int32_t& aAdvance, int32_t& aPlacement) {
    aAdvance = 0;
    aPlacement = 0;
    if (aFont == nullptr || aFont->FeatureSet() == nullptr) {
        return;
    }
    try {
        TGlyphRun run(aFont);
        run.AddGlyph(aFirst, aMaster);
        run.AddGlyph(aSecond, aMaster);
        if (run.Count() != 1) {
            return;
        }
        run.Prepare(2000);
        TOpenTypeFeatureTagRecList features;
        features.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern")));
        TScriptSegment* segment = run[0];
        aFont->FeatureSet()->ApplyToRun(segment, features, 0, false);
        if (segment->Count() == 2) {
            aAdvance = (*segment)[0]->XAdvance();
            aPlacement = (*segment)[0]->XPlacementVal();
        }
    } catch (const std::exception&) {
        aAdvance = 0;
        aPlacement = 0;
    }
}

// The rounded advance width of the glyph's drawing at the master.
int32_t AdvanceWidthAt(TGlyphContainer* aGlyph, TFontMaster* aMaster) {
    if (aGlyph->Layers() == nullptr) {
        return 0;
    }
    const std::unique_ptr<TLayerInstance> instance = aGlyph->Layers()->InstanceNeededEx(aMaster);
    const TOutlineMetrics* metrics = instance->Layer() != nullptr ? instance->Layer()->Metrics() : nullptr;
    return metrics != nullptr ? metrics->IntValueAW() : 0;
}

// One run over the components of the main outline, shared by all master layers.
class TMemberPositioning {
public:
    TMemberPositioning(TGlyphLayers& aLayers, TGlyphContainer* aGlyph, TGlyphAnchors& aAnchors)
        : fLayers(aLayers), fGlyph(aGlyph), fFont(aGlyph->FontContainer()), fAnchors(aAnchors) {}

    void Run(TOutlineBase& aMainOutline) {
        fRightToLeft = RightToLeftMembers(aMainOutline);
        for (TGlyphLayerMaster* layer : fLayers) {
            fItems.emplace_back(layer);
        }
        const int32_t count = aMainOutline.Elements().Count();
        for (int32_t j = 0; j < count; ++j) {
            TOutlineComponent* component = nullptr;
            if (!aMainOutline.Elements().ElementAsComponent(j, component) ||
                component->CompositeMember().fGlyph == nullptr) {
                continue;
            }
            TGlyphContainer* glyph = component->CompositeMember().fGlyph;
            if (glyph->OTTypeUsed() != TGlyphOpenTypeType::gotMark || j == 0) {
                PlaceBase(j, glyph);
            } else if (fBase != nullptr) {
                PlaceMark(j, glyph);
            } else {
                for (TPositionItem& item : fItems) {
                    if (TCompositeMember* member = MemberAt(item.OutlineLayer, j)) {
                        member->Reset();
                    }
                }
            }
        }
        for (TPositionItem& item : fItems) {
            if (fBase != nullptr) {
                fAnchors.AssignKnownCursiveExit(fBase, fGlyph, item.BaseOffsetX, item.BaseOffsetY,
                                                item.OutlineLayer->Master());
            }
        }
        for (TPositionItem& item : fItems) {
            if (TOutlineBase* outline = item.OutlineLayer->Outline()) {
                outline->MoveOutline(item.RTLCorrection, 0);
            }
            if (TOutlineMetrics* metrics = item.OutlineLayer->Metrics()) {
                metrics->InitAW(item.BaseWidth);
            }
        }
    }

private:
    void PlaceBase(int32_t aIndex, TGlyphContainer* aComponent) {
        fPrevious = fBase;
        fBase = aComponent;
        fLigatureComponent = fComponentCount - 1;
        for (TPositionItem& item : fItems) {
            TCompositeMember* member = MemberAt(item.OutlineLayer, aIndex);
            if (member == nullptr) {
                continue;
            }
            TFontMaster* master = item.OutlineLayer->Master();
            if (!AttachCursive(item, master)) {
                AdvancePen(item, master);
            }
            member->offsetX = item.BaseOffsetX;
            member->offsetY = item.BaseOffsetY;
            fAnchors.AssignKnownBaseMarks(fBase, fGlyph, fComponentCount, item.BaseOffsetX, item.BaseOffsetY,
                                          master);
            if (!fEntryTaken) {
                fEntryTaken = true;
                fAnchors.AssignKnownCursiveEntry(fBase, fGlyph, item.BaseOffsetX, item.BaseOffsetY, master);
            }
        }
        fComponentCount +=
            fBase->OTTypeUsed() == TGlyphOpenTypeType::gotLigature ? fBase->LigaCompCountUsed() : 1;
    }

    // The previous base's exit anchor joins the base's entry anchor.
    bool AttachCursive(TPositionItem& aItem, TFontMaster* aMaster) {
        if (fPrevious == nullptr) {
            return false;
        }
        const auto exitInstance = fAnchors.InstanceNeededExit(fPrevious, aMaster);
        const auto entryInstance = fAnchors.InstanceNeededEntry(fBase, aMaster);
        const TOTGPOSAnchor* exitAnchor = ValidFirstAnchor(exitInstance);
        const TOTGPOSAnchor* entryAnchor = ValidFirstAnchor(entryInstance);
        if (exitAnchor == nullptr || entryAnchor == nullptr) {
            return false;
        }
        const TPoint diff = exitAnchor->Diff(*entryAnchor);
        aItem.BaseOffsetX += diff.X;
        aItem.BaseOffsetY += diff.Y;
        aItem.BaseWidth -= diff.X;
        aItem.RTLCorrection -= diff.X;
        return true;
    }

    void AdvancePen(TPositionItem& aItem, TFontMaster* aMaster) {
        int32_t kernAdvance = 0;
        int32_t kernPlacement = 0;
        if (fPrevious != nullptr) {
            KerningOfPair(fFont, fPrevious, fBase, aMaster, kernAdvance, kernPlacement);
        }
        const int32_t width = AdvanceWidthAt(fBase, aMaster);
        if (fRightToLeft) {
            aItem.BaseOffsetX -= kernPlacement + width;
            aItem.RTLCorrection += width + kernPlacement;
        } else {
            aItem.BaseOffsetX = aItem.BaseWidth + kernAdvance;
        }
        aItem.BaseWidth += kernAdvance + width;
    }

    // The code point of the glyph named like the mark's ligature parts without suffix; -1 when none.
    int32_t LigatureCodePoint(TGlyphContainer* aMark) const {
        const TComplexGlyphName name(aMark->Name());
        TGlyphContainer* glyph = nullptr;
        if (fFont == nullptr || name.Ligatures().Count() == 0 ||
            !fFont->GlyphByName(name.GlyphNameWithoutSuffix(), glyph) || glyph == nullptr) {
            return -1;
        }
        return glyph->PreferredCodePoint();
    }

    void PlaceMark(int32_t aIndex, TGlyphContainer* aMark) {
        const int32_t codePoint = LigatureCodePoint(aMark);
        if (fLigatureComponent < fComponentCount - 1) {
            ++fLigatureComponent;
        }
        if (fLigatureComponent < 0) {
            fLigatureComponent = 0;
        }
        TAnchorClass* anchorClass = fAnchors.GetBestMarkAnchorClass(codePoint, fBase, aMark);
        if (anchorClass == nullptr) {
            return;
        }
        TFontMaster* defaultMaster = DefaultMaster();
        const bool ownAnchor =
            ValidFirstAnchor(fAnchors.InstanceNeededEx(fGlyph, anchorClass, false, defaultMaster)) != nullptr;
        for (TPositionItem& item : fItems) {
            TCompositeMember* member = MemberAt(item.OutlineLayer, aIndex);
            if (member == nullptr) {
                continue;
            }
            TFontMaster* master = item.OutlineLayer->Master();
            member->offsetX = item.BaseWidth - item.RTLCorrection;
            const auto markInstance = fAnchors.InstanceNeededEx(aMark, anchorClass, true, master);
            const TOTGPOSAnchor* markAnchor = ValidFirstAnchor(markInstance);
            if (ownAnchor) {
                const TOTGPOSAnchor* baseAnchor =
                    fAnchors.FindAnchor(fGlyph, anchorClass, false, fLigatureComponent, master);
                if (baseAnchor != nullptr && markAnchor != nullptr) {
                    const TPoint diff = baseAnchor->Diff(*markAnchor);
                    member->offsetX = diff.X;
                    member->offsetY = diff.Y;
                }
                continue;
            }
            // The composite has no anchor of the class: the mark's anchors become its own, and the
            // following marks stack on this one.
            if (markAnchor != nullptr) {
                fAnchors.ForceAnchor(fGlyph, anchorClass, true, 0, master)->Assign(*markAnchor);
                fBase = aMark;
            }
            const auto stackInstance = fAnchors.InstanceNeededEx(aMark, anchorClass, false, defaultMaster);
            if (const TOTGPOSAnchor* stackAnchor = ValidFirstAnchor(stackInstance)) {
                fAnchors.ForceAnchor(fGlyph, anchorClass, false, 0, master)->Assign(*stackAnchor);
            }
        }
        if (ownAnchor) {
            fAnchors.AssignKnownMarkMarksCool(aMark, fGlyph, anchorClass, fLigatureComponent);
        }
    }

    TFontMaster* DefaultMaster() const {
        return fFont != nullptr && fFont->FontMasters() != nullptr ? fFont->FontMasters()->DefaultMaster()
                                                                   : nullptr;
    }

    TGlyphLayers& fLayers;
    TGlyphContainer* fGlyph;
    TFontContainer* fFont;
    TGlyphAnchors& fAnchors;
    TPositionList fItems;
    bool fRightToLeft = false;
    // The base placed before the current one, and the current one.
    TGlyphContainer* fPrevious = nullptr;
    TGlyphContainer* fBase = nullptr;
    // Ligature components counted so far, and the one the next mark attaches to.
    int32_t fComponentCount = 0;
    int32_t fLigatureComponent = -1;
    // The composite's cursive entry is taken once, from its first base in the first master layer.
    bool fEntryTaken = false;
};

TGlyphAnchors* GlyphAnchorsOf(const TGlyphContainer* aGlyph) {
    TFontContainer* font = aGlyph != nullptr ? aGlyph->FontContainer() : nullptr;
    TOpenTypeFeatureSet* featureSet = font != nullptr ? font->FeatureSet() : nullptr;
    return featureSet != nullptr ? featureSet->Anchors() : nullptr;
}

} // namespace

void TGlyphLayers::PrepareAutoAttach() {
    TOutlineBase* mainOutline = MainOutline();
    if (mainOutline == nullptr) {
        return;
    }
    mainOutline->Elements().ResetComposites();
    TFontMasterReferenceList masters;
    mainOutline->CollectMasters(masters);
    if (const TGlyphAnchors* anchors = GlyphAnchorsOf(fGlyph)) {
        anchors->CollectMasters(fGlyph, masters);
    }
    TGlyphLayerMaster* mainLayer = DefaultMaster();
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TGlyphLayerMaster* layer = Items(i);
        if (layer != mainLayer && masters.IndexOf(layer->fMaster) < 0) {
            Delete(i);
        }
    }
    for (TFontMaster* master : masters) {
        if (master == nullptr || master->IsDefault() || master == mainLayer->fMaster) {
            continue;
        }
        TGlyphLayerMaster* layer = ForceMaster(master, false);
        TOutlineBase* outline = layer->Outline();
        if (layer == mainLayer || outline == nullptr) {
            continue;
        }
        outline->Elements().Clear();
        outline->Elements().AddComponents(mainOutline->Elements());
    }
}

void TGlyphLayers::DoPositionGlyphMembers() {
    TOutlineBase* mainOutline = MainOutline();
    if (mainOutline == nullptr || mainOutline->GlyphType() != TGlyphType::gtComposite || fGlyph == nullptr) {
        return;
    }
    TGlyphAnchors* anchors = GlyphAnchorsOf(fGlyph);
    if (anchors == nullptr) {
        return;
    }
    PrepareAutoAttach();
    mainOutline->Elements().ComponentsAutoAttach();
    mainOutline->Changed();
    TMemberPositioning(*this, fGlyph, *anchors).Run(*mainOutline);
}

} // namespace qm
