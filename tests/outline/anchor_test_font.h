/*
 * Builds a small variable font in memory and gives tests short ways to reach its glyphs, anchor
 * classes and anchors. The constructor sets up the axis, then the masters, then the requested
 * glyphs; Put afterwards places anchors on those glyphs by index.
 */
#pragma once
// A font for the anchor tests: one "wght" axis, the default master "Regular" and the master "Bold" at
// the axis maximum, and glyphs made on request, each with a layer of the default master.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <memory>
#include <string>

namespace qm::testing {

struct TAnchorTestFont {
    // The default equals the minimum, 400, so the axis varies only upwards. Without aBold, the
    // font has a single master.
    explicit TAnchorTestFont(int32_t aGlyphCount = 0, bool aBold = true) {
        TVariationAxis* axis = Font->VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        axis->minValue = 400;
        axis->defaultValue = 400;
        axis->maxValue = 700;
        Font->VariationAxes()->RebuildIds();
        Regular = Font->FontMasters()->AddDefault();
        Regular->SetName(u"Regular");
        if (aBold) {
            // Bold sits at 1 in the tuple and at 700, the axis maximum, in its coordinates.
            Bold = Font->FontMasters()->AddMaster(TVarTuple{1});
            Bold->SetName(u"Bold");
            Bold->SetCoordinates(TVarCoordinates{700});
        }
        for (int32_t i = 0; i < aGlyphCount; ++i) {
            // The last digit of the index is followed by one x per full ten, so names stay
            // distinct: 3 gives g3, 12 gives g2x and 20 gives g0xx.
            AddGlyph(u"g" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                     std::u16string(i / 10, u'x'));
        }
    }

    TGlyphContainer* AddGlyph(const std::u16string& aName) {
        TGlyphContainer* glyph = Font->AddGlyph();
        glyph->fName = aName;
        return glyph;
    }

    TGlyphContainer* Glyph(int32_t aIndex) const { return Font->Items(aIndex); }
    TGlyphAnchors& Anchors() const { return *Font->FeatureSet()->Anchors(); }
    TAnchorClassList& Classes() const { return *Font->FeatureSet()->AnchorClasses(); }
    TOpenTypeFeatureSet* FeatureSet() const { return Font->FeatureSet(); }

    // Sets the anchor of a glyph's slot at a master (nullptr: the default master).
    TOTGPOSAnchor* Put(int32_t aGlyph, const std::u16string& aClass, bool aMark, int32_t aSlot, int16_t aX,
                       int16_t aY, TFontMaster* aMaster = nullptr) {
        // The name "Cursive" selects the entry and exit class; other names go to ForceClass.
        TAnchorClass* anchorClass =
            aClass == u"Cursive" ? Classes().EntryExitClass() : Classes().ForceClass(aClass);
        TOTGPOSAnchor* anchor = Anchors().ForceAnchor(Glyph(aGlyph), anchorClass, aMark, aSlot, aMaster);
        anchor->fXCoord = aX;
        anchor->fYCoord = aY;
        return anchor;
    }

    std::unique_ptr<TFontContainer> Font = std::make_unique<TFontContainer>();
    // Both masters belong to Font. Bold stays null when not requested, and passing it to Put then
    // means the default master.
    TFontMaster* Regular = nullptr;
    TFontMaster* Bold = nullptr;
};

} // namespace qm::testing
