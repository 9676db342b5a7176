// Font documents for the paste tests of the main window: glyph i is named "<prefix><letter>" and draws
// a triangle 100 + i + aWidthBase units wide, so that glyphs of two fonts tell apart by name and width.
#pragma once

#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/streams.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

inline std::unique_ptr<TTrueTypeFontManager>
MakeTriangleFont(const std::u16string& aFileName, char16_t aPrefix, int32_t aGlyphs, double aWidthBase) {
    auto manager = std::make_unique<TTrueTypeFontManager>();
    TFontContainer& font = *manager->FontContainer();
    font.Init(false, 0);
    while (font.Count() < aGlyphs) {
        font.AddGlyph();
    }
    TFontMaster* master = font.FontMasters()->DefaultMaster();
    for (int32_t i = 0; i < font.Count(); ++i) {
        TGlyphContainer* glyph = font.Items(i);
        glyph->SetName(std::u16string{aPrefix, char16_t(u'a' + i % 26)});
        TOutlineElements& elements = glyph->Layers()->ForceMaster(master, false)->Outline()->Elements();
        elements.Clear();
        elements.AddPath(Make(TBezierCurve::bcQuadraticTTF,
                              {{0, 0, true}, {100.0 + i + aWidthBase, 0, true}, {0, 100, true}}));
    }
    manager->SelectedLayerInstance()->SetLayer(master);
    manager->SetFilename(aFileName);
    manager->Project()->SetState(TQMProjectState::psProjectFromFont);
    return manager;
}

// The width of a glyph's triangle at the default master.
inline double TriangleWidth(TTrueTypeFontManager& aManager, int32_t aGlyph) {
    TOutlineBase& outline = *aManager.FontContainer()->Items(aGlyph)->Layers()->DefaultMaster()->Outline();
    return outline.Elements()[0]->AsPath()->Contour()[1]->Coordinate.X;
}

inline std::vector<uint8_t> ProjectBytes(TTrueTypeFontManager& aManager) {
    TMemoryStream stream;
    aManager.FontContainer()->SaveToProjectStreamEx(stream);
    return stream.ToBytes();
}

} // namespace qm::testing
