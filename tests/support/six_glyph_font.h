// A small font for tests of glyph operations: six glyphs g0 … g5 at the default master, each a triangle
// 100 + i units wide, but g3, which uses g2 as a component.
#pragma once

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <string>

namespace qm::testing {

// Fills aFont (made anew) with the six glyphs; returns the default master.
inline TFontMaster* MakeSixGlyphFont(TFontContainer& aFont) {
    aFont.Init(false, 0);
    TFontMaster* master = aFont.FontMasters()->DefaultMaster();
    while (aFont.Count() < 6) {
        aFont.AddGlyph();
    }
    for (int32_t i = 0; i < aFont.Count(); ++i) {
        TGlyphContainer* glyph = aFont.Items(i);
        glyph->SetName(u"g" + std::u16string(1, char16_t(u'0' + i)));
        TGlyphLayerMaster* layer = glyph->Layers()->ForceMaster(master, false);
        if (i == 3) {
            layer->Outline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(aFont.Items(2));
        } else {
            layer->Outline()->Elements().AddPath(
                Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100.0 + i, 0, true}, {0, 100, true}}));
        }
    }
    return master;
}

} // namespace qm::testing
