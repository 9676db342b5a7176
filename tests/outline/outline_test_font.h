#pragma once
// A font of a few hand-made glyphs for the outline tests: one default master, one master layer per
// glyph, contours given as point tables and components added straight to the element list (so that a
// test can build the cycles that AddGlyphMember refuses).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <string>
#include <vector>

namespace qm::testing {

class TOutlineTestFont {
public:
    TOutlineTestFont() { fFont.FontMasters()->AddDefault(); }

    TFontContainer& Font() { return fFont; }

    TGlyphContainer* AddGlyph(const std::u16string& aName) {
        TGlyphContainer* glyph = fFont.AddGlyph();
        glyph->fName = aName;
        return glyph;
    }

    static TOutlineBase& Outline(TGlyphContainer* aGlyph) { return *aGlyph->MainOutline(); }
    static TBaseGlyphLayer* Layer(TGlyphContainer* aGlyph) { return aGlyph->Layers()->DefaultMaster(); }

    static void AddSquare(TGlyphContainer* aGlyph, double aX, double aY, double aSize) {
        Outline(aGlyph).Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, {{aX, aY, true},
                                                                               {aX, aY + aSize, true},
                                                                               {aX + aSize, aY + aSize, true},
                                                                               {aX + aSize, aY, true}}));
    }

    // A component of aMember moved by (aDx, aDy), added without the cycle test.
    static TOutlineComponent* AddMember(TGlyphContainer* aGlyph, TGlyphContainer* aMember, double aDx = 0,
                                        double aDy = 0) {
        TOutlineComponent* component = Outline(aGlyph).Elements().AddComponent();
        component->CompositeMember().SetGlyphAndIndex(aMember);
        if (aDx != 0 || aDy != 0) {
            component->MoveElement(aDx, aDy);
        }
        return component;
    }

private:
    TFontContainer fFont;
};

} // namespace qm::testing
