/*
 * Turns drawn glyphs into plain values that a test can compare. TCharstringFixture puts raw
 * charstring bytes into a font entry, draws glyph 0 into a layer of its TLayerFont and hands the
 * layer to PlainOutline, which copies the outline out. The layers belong to the font inside
 * TLayerFont, so pointers to them are good only while that object lives, whereas a TPlainOutline
 * stands on its own.
 */
#pragma once
// What the CFF tests share: glyph layers to draw into, charstrings run through a font entry, the
// outline of a layer as plain numbers, and the fixture fonts that cff_fixture_fonts.py builds.

#include "sfnt/cff/cff_font.h"
#include "sfnt/cff/type2_charstrings.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

// Compared exactly, without a tolerance, so expected coordinates must be values that drawing
// reproduces to the last bit.
struct TPlainPoint {
    double x = 0;
    double y = 0;
    bool on = true;
    friend bool operator==(const TPlainPoint&, const TPlainPoint&) = default;
};

struct TPlainComponent {
    int32_t glyph = 0;
    double dx = 0;
    double dy = 0;
    friend bool operator==(const TPlainComponent&, const TPlainComponent&) = default;
};

// Contours and components are kept apart, each in outline order; how the two kinds were
// interleaved is lost. There is no comparison for the whole, so tests compare the two lists.
struct TPlainOutline {
    std::vector<std::vector<TPlainPoint>> contours;
    std::vector<TPlainComponent> components;
};

inline TPlainOutline PlainOutline(TBaseGlyphLayer& aLayer) {
    TPlainOutline out;
    TOutlineElements& elements = aLayer.Outline()->Elements();
    for (int32_t i = 0; i < elements.Count(); ++i) {
        // The As... calls give null for an element of the other kind, which makes them the type
        // test. An element that is neither is skipped.
        TOutlineElement* element = elements.Items(i);
        if (TOutlinePath* path = element->AsPath()) {
            std::vector<TPlainPoint> points;
            for (int32_t k = 0; k < path->Contour().Count(); ++k) {
                const TTrueTypePoint* p = path->Contour().Items(k);
                points.push_back({p->Coordinate.X, p->Coordinate.Y, p->OnCurve});
            }
            out.contours.push_back(std::move(points));
        } else if (TOutlineComponent* component = element->AsComponent()) {
            const TCompositeMember& m = component->CompositeMember();
            out.components.push_back({m.GlyphIndexOrg, m.offsetX, m.offsetY});
        }
    }
    return out;
}

// A font of aCount empty glyphs with a default master: layers to draw into and to encode.
struct TLayerFont {
    // The default master added here is what Layer() later asks a glyph for. With a count of zero
    // there is no glyph to ask.
    explicit TLayerFont(int32_t aCount = 1) {
        font->FontMasters()->AddDefault();
        for (int32_t i = 0; i < aCount; ++i) {
            font->AddGlyph();
        }
    }
    TGlyphLayerMaster* Layer(int32_t aIndex = 0) const {
        return font->Items(aIndex)->Layers()->DefaultMaster();
    }

    // Initialised before the constructor's body runs, which is why the body can already use it.
    std::unique_ptr<TFontContainer> font = std::make_unique<TFontContainer>();
};

// A font set of one entry whose glyph 0 is the given charstring, with local subroutines.
struct TCharstringFixture {
    explicit TCharstringFixture(const std::vector<uint8_t>& aCharstring,
                                const std::vector<std::vector<uint8_t>>& aLocalSubrs = {}) {
        entry = set.AddEntry();
        // An empty charstring still gets its item: AddItem runs first, and only the write is
        // skipped.
        Append(*entry->fCharStrings->AddItem(), aCharstring);
        for (const auto& subr : aLocalSubrs) {
            Append(*entry->fSubr->AddItem(), subr);
        }
        // Type 2 subroutine numbers are biased by an amount that depends on how many there are, so
        // this must follow the loop. With fewer than 1240 the bias is 107, and a charstring calls
        // subroutine 0 with -107.
        entry->fSubr->CalculateBias(2);
    }
    static void Append(TMemoryStream& aStream, const std::vector<uint8_t>& aBytes) {
        if (!aBytes.empty()) {
            aStream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
        }
    }
    TPlainOutline Draw() {
        entry->GetGlyphOutline(0, nullptr, layers.Layer());
        return PlainOutline(*layers.Layer());
    }

    TCFFFont set;
    // Points to the entry added to set and is filled in by the constructor.
    TCFFFontEntry* entry = nullptr;
    TLayerFont layers;
};

// cff_fixture_fonts.py, beside this header.
inline std::filesystem::path CFFFixtureScript() {
    // __FILE__ is the path given to the compiler, so the source tree must still be there when the
    // tests run.
    return std::filesystem::path(__FILE__).parent_path() / "cff_fixture_fonts.py";
}

// An installed system font, which a given machine may not have.
inline constexpr const char* kCantarellRegularPath =
    "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";

} // namespace qm::testing
