#pragma once
// A font for the composer tests: glyphs made by name, code point, box outline and advance width on one
// default master, with the program's Unicode data and the Adobe glyph list (as the glyph-name list)
// installed while a test runs.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/records/global_metrics.h"
#include "layout/model/feature_set.h"
#include "layout/shaping_test_font.h"
#include "outline/anchor_classes.h"
#include "outline/composite_member.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <optional>
#include <string>
#include <utility>

namespace qm::composer_test {

// The Adobe glyph list as the glyph-name list, once per test program.
inline TGlyphNames& TestGlyphNames() {
    static TGlyphNames* names = [] {
        auto* list = new TGlyphNames();
        LoadBuiltinAdobeGlyphList(*list);
        list->SortByCodepoint();
        return list;
    }();
    return *names;
}

class TGlyphNamesScope {
public:
    TGlyphNamesScope() : fSaved(GlobalGlyphNames) { GlobalGlyphNames = &TestGlyphNames(); }
    TGlyphNamesScope(const TGlyphNamesScope&) = delete;
    TGlyphNamesScope& operator=(const TGlyphNamesScope&) = delete;
    ~TGlyphNamesScope() { GlobalGlyphNames = fSaved; }

private:
    TGlyphNames* fSaved;
};

struct TComposerTestFont {
    explicit TComposerTestFont(int32_t aUnitsPerEm = 1000, double aXHeight = 500, double aCapHeight = 700) {
        Default = Font.FontMasters()->AddDefault();
        Font.GlobalMetrics()->fUnitsPerEm = aUnitsPerEm;
        Default->Metrics()->f_xhgt = static_cast<int32_t>(aXHeight);
        Default->Metrics()->f_cpht = static_cast<int32_t>(aCapHeight);
    }

    // A glyph with a default-master layer of that width; a box outline when aTop > aBottom.
    TGlyphContainer* Add(const std::u16string& aName, int32_t aCodePoint, double aWidth, double aLeft = 0,
                         double aBottom = 0, double aRight = 0, double aTop = 0) {
        TGlyphContainer* glyph = Font.AddGlyph();
        glyph->fName = aName;
        glyph->Layers()->Clear();
        TGlyphLayerMaster* layer = glyph->Layers()->AddMaster(Default);
        layer->Metrics()->InitAW(aWidth);
        if (aTop > aBottom) {
            layout_test::TShapingTestFont::AddBox(glyph, aLeft, aBottom, aRight, aTop);
        }
        if (aCodePoint >= 0) {
            Font.AddCharacter(aCodePoint, glyph->GlyphIndex());
        }
        return glyph;
    }
    TGlyphContainer* G(const std::u16string& aName) {
        TGlyphContainer* glyph = nullptr;
        Font.GlyphByName(aName, glyph);
        return glyph;
    }
    // The anchor of that class and side at the master (the default master when null); nullopt when
    // missing or NULL.
    std::optional<std::pair<int, int>> Anchor(const std::u16string& aGlyph, const std::u16string& aClass,
                                              bool aMark, TFontMaster* aMaster = nullptr) {
        TAnchorClass* anchorClass = Font.FeatureSet()->AnchorClasses()->FindClass(aClass);
        if (anchorClass == nullptr) {
            return std::nullopt;
        }
        TOTGPOSAnchor* anchor = Font.FeatureSet()->Anchors()->FindAnchor(
            G(aGlyph), anchorClass, aMark, 0, aMaster != nullptr ? aMaster : Default);
        if (anchor == nullptr || anchor->fIsNULL) {
            return std::nullopt;
        }
        return std::make_pair(static_cast<int>(anchor->fXCoord), static_cast<int>(anchor->fYCoord));
    }
    // The glyph names of the components of the glyph's outline at that master.
    std::vector<std::string> Components(const std::u16string& aGlyph, TFontMaster* aMaster = nullptr) {
        std::vector<std::string> names;
        TGlyphLayerMaster* layer = G(aGlyph)->Layers()->FindByMaster(aMaster != nullptr ? aMaster : Default);
        if (layer == nullptr) {
            return names;
        }
        TOutlineElements& elements = layer->Outline()->Elements();
        for (int32_t i = 0; i < elements.Count(); ++i) {
            if (const TOutlineComponent* component = elements.Items(i)->AsComponent()) {
                names.push_back(Utf16ToUtf8(component->CompositeMember().fGlyph->Name()));
            }
        }
        return names;
    }

    layout_test::TShapingUnicodeScope Unicode;
    TGlyphNamesScope Names;
    TFontContainer Font;
    TFontMaster* Default = nullptr;
};

} // namespace qm::composer_test
