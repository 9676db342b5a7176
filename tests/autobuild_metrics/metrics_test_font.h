#pragma once
// A font of straight-edged glyphs for the optical metrics tests: rectangles and polygons whose rasters
// are known pixel by pixel (at 1000 units per em a raster has 0.2 pixels per unit, the baseline on row
// 300 of 400), mapped to code points, with the program's Unicode data installed while the font lives.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "geometry/outline_contours.h"
#include "layout/shaping_test_font.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm::metrics_test {

struct TPolygonPoint {
    double X;
    double Y;
};
using TPolygon = std::vector<TPolygonPoint>;

// A rectangle from (aLeft, aBottom) to (aRight, aTop), counter-clockwise as TrueType's outer contours.
inline TPolygon Rectangle(double aLeft, double aBottom, double aRight, double aTop) {
    return {{aLeft, aBottom}, {aLeft, aTop}, {aRight, aTop}, {aRight, aBottom}};
}

struct TMetricsTestFont {
    explicit TMetricsTestFont(int32_t aUnitsPerEm = 1000) {
        Font->FontMasters()->AddDefault();
        Font->GlobalMetrics()->fUnitsPerEm = aUnitsPerEm;
    }

    TGlyphContainer* Add(const std::u16string& aName, int32_t aCodePoint,
                         const std::vector<TPolygon>& aShapes, int32_t aAdvance = 0) {
        TGlyphContainer* glyph = Font->AddGlyph();
        glyph->fName = aName;
        if (aCodePoint >= 0) {
            Font->AddCharacter(aCodePoint, glyph->GlyphIndex());
        }
        TGlyphLayerMaster* layer = glyph->Layers()->DefaultMaster();
        for (const TPolygon& shape : aShapes) {
            auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
            for (const TPolygonPoint& p : shape) {
                contour->AddNewPointDouble(p.X, p.Y, true);
            }
            contour->SetClosed(true);
            layer->Outline()->Elements().AddPath(std::move(contour));
        }
        layer->Metrics()->InitAW(aAdvance);
        return glyph;
    }
    // A glyph of one component: aBase moved right by aOffsetX.
    TGlyphContainer* AddComposite(const std::u16string& aName, int32_t aCodePoint, TGlyphContainer* aBase,
                                  double aOffsetX) {
        TGlyphContainer* glyph = Add(aName, aCodePoint, {});
        TCompositeMember& member =
            glyph->Layers()->DefaultMaster()->Outline()->Elements().AddComponent()->CompositeMember();
        member.offsetX = aOffsetX;
        member.SetGlyphAndIndex(aBase);
        return glyph;
    }

    // The program's Unicode data (categories, scripts) while the font lives.
    layout_test::TShapingUnicodeScope Unicode;
    std::unique_ptr<TFontContainer> Font = std::make_unique<TFontContainer>();
};

} // namespace qm::metrics_test
