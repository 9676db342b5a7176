// The glyph's conversions of its colour layers: into an SVG document (one path per layer, painted in
// the layer's palette entry) and into a plain composite of the layer glyphs.
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "rtl/format.h"
#include "rtl/lists.h"
#include "rtl/number_format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <string>
#include <vector>

namespace qm {

namespace {

// The root element and the group that flips the y axis: font units grow upwards, SVG units downwards.
constexpr char16_t kSvgDocumentStart[] =
    u"<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"scale(1,-1)\">";
constexpr char16_t kSvgDocumentEnd[] = u"</g></svg>";

// The colour of entry aEntry of palette aPaletteIndex of aFont; an index outside the palettes or the
// entries raises the list's error.
TAlphaColor LayerColor(const TFontContainer* aFont, int32_t aPaletteIndex, int32_t aEntry) {
    if (aFont == nullptr) {
        RaiseListIndexError(aPaletteIndex, 0);
    }
    const TFontPalette* palette = aFont->Palettes()->Items(aPaletteIndex);
    return palette->Items(aEntry)->Color();
}

// The colour attribute aName ("fill" or "stroke") of one layer, with its opacity when not opaque.
std::u16string LayerColorAttribute(const char16_t* aName, const TColorGlyph& aLayer, bool aIncludeCPAL,
                                   const TFontContainer* aFont, int32_t aPaletteIndex) {
    const int32_t entry = aLayer.PaletteEntryIndex();
    if (entry == kForegroundPaletteEntry) {
        return Format(u"%s=\"currentColor\"", {aName});
    }
    const TAlphaColor color = LayerColor(aFont, aPaletteIndex, entry);
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    SplitArgb(color, red, green, blue, alpha);
    std::u16string text =
        aIncludeCPAL ? Format(u"%s=\"var(--color%d, #%.2x%.2x%.2x)\"", {aName, entry, red, green, blue})
                     : Format(u"%s=\"#%.2x%.2x%.2x\"", {aName, red, green, blue});
    if (alpha != 255) {
        text += Format(u" %s-opacity=\"%.8f\"", {aName, alpha / 255.0}, InvariantFormatSettings());
    }
    return text;
}

} // namespace

void TGlyphContainer::ConvertCOLRtoSVG(bool aIncludeCPAL, bool aSingleLine, int32_t aStrokeWidth,
                                       int32_t aColorPaletteIndex) {
    // The text is made before the old document goes, so a palette index that raises keeps it.
    std::vector<std::u16string> lines;
    if (fColorGlyphs->Count() > 0) {
        lines.emplace_back(kSvgDocumentStart);
        for (const TColorGlyph* layer : fColorGlyphs->fColorGlyphs) {
            std::u16string attributes;
            if (aSingleLine) {
                attributes =
                    u"fill=\"none\" " +
                    LayerColorAttribute(u"stroke", *layer, aIncludeCPAL, fFontContainer, aColorPaletteIndex) +
                    Format(u" stroke-width=\"%d\" stroke-linecap=\"round\" stroke-linejoin=\"round\"",
                           {aStrokeWidth});
            } else {
                attributes =
                    LayerColorAttribute(u"fill", *layer, aIncludeCPAL, fFontContainer, aColorPaletteIndex);
            }
            TOutlineBase* outline = layer->Glyph() != nullptr ? layer->Glyph()->MainOutline() : nullptr;
            if (outline != nullptr) {
                lines.push_back(outline->ToPath(aSingleLine, attributes));
            }
        }
        lines.emplace_back(kSvgDocumentEnd);
    }
    ColorSVGDocument.Clear();
    std::u16string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += u"\r\n";
        }
        text += lines[i];
    }
    if (!text.empty()) {
        const std::string bytes = Utf16ToUtf8(text);
        ColorSVGDocument.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        ColorSVGDocument.SetPosition(0);
    }
    ColorChanged();
}

void TGlyphContainer::ConvertCOLRtoMono() {
    for (TGlyphLayerMaster* layer : *fLayers) {
        TOutlineBase* outline = layer->Outline();
        if (outline == nullptr) {
            continue;
        }
        outline->Clear();
        for (const TColorGlyph* colorLayer : fColorGlyphs->fColorGlyphs) {
            outline->AddGlyphMember(colorLayer->Glyph());
        }
    }
}

} // namespace qm
