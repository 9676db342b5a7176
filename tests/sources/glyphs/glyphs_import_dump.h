/*
 * Turns an imported font into one JSON text by appending to a single string. DumpGlyphsImport
 * writes the font-wide parts once, then walks the masters and passes each primary one that has an
 * ID, together with that string, to the glyph and kerning dumps; the glyph dump in turn calls the
 * anchor dump. The three dump helpers end without a trailing comma, so their callers place the
 * separators. No state is kept between calls apart from the font and the string, and the keys
 * appear in the order in which the code writes them.
 */
#pragma once
// The imported font as JSON for the judges of tests/oracles/glyphs_dump.py: family, axes, instances and,
// per primary master, its location, metrics, glyph order, glyphs (code points, advance, contours,
// components, anchors) and flattened kerning.

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "geometry/outline_contours.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/composite_member.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "outline/var_anchor_layers.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace qm::testing {

// Escaping works on the UTF-8 bytes. This cannot split a character, since the bytes of a
// multi-byte character are all 0x80 or above and never equal a quote or a backslash. Only those
// two are escaped, so a name a"b comes out as "a\"b"; empty text gives a pair of quotes, which is
// still a JSON string.
inline std::string GlyphsJsonText(const std::u16string& aText) {
    std::string out = "\"";
    for (char c : Utf16ToUtf8(aText)) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Ten significant digits in the stream's default format, which drops trailing zeros: 500.0 gives
// 500 and 12.5 gives 12.5. A float widened to double shows its own rounding, so 0.1f gives
// 0.1000000015, and a judge has to compare such values with a tolerance.
inline std::string GlyphsJsonNumber(double aValue) {
    std::ostringstream out;
    out.precision(10);
    out << aValue;
    return out.str();
}

// Each anchor becomes [class, mark, index, x, y]. A glyph without anchor sets still gets an empty
// array, so the key is present for every glyph dumped.
inline void DumpGlyphsAnchors(TFontContainer& aFont, TGlyphContainer& aGlyph, TFontMaster* aMaster,
                              std::string& aOut) {
    aOut += "\"anchors\": [";
    TVarAnchorSetList* sets = nullptr;
    bool first = true;
    if (aFont.FeatureSet()->Anchors()->FindByGlyph(&aGlyph, sets) && sets != nullptr) {
        for (const TVarAnchorSet* set : *sets) {
            if (set->AnchorClass() == nullptr) {
                continue;
            }
            // The unique_ptr owns the instance for this turn of the loop. The list and the anchors
            // below are reached through it, so it has to live until the inner loop ends.
            const std::unique_ptr<TVarAnchorLayerInstance> anchors =
                set->AnchorsLayers()->InstanceNeededEx(aMaster);
            // A missing instance and an instance without a list both end as null here, and one
            // test skips the set.
            TOTGPOSAnchorList* list = anchors != nullptr ? anchors->Anchors() : nullptr;
            if (list == nullptr) {
                continue;
            }
            const bool cursive = set->AnchorClass()->IsCursive();
            // The class name cannot tell the two ends of a cursive pair apart, so they get fixed
            // names. A cursive type other than atEntry is written as #exit.
            const std::u16string name = !cursive ? set->AnchorClass()->Name()
                                        : set->AnchorType() == TAnchorType::atEntry ? u"#entry"
                                                                                    : u"#exit";
            // k is the anchor's index in the list and is written out as it is. Slots that are not
            // valid are skipped without renumbering: if 0 and 2 are valid, the output holds 0 and
            // 2, so a ligature's component number survives.
            for (int32_t k = 0; k < set->UsedAnchorCount(); ++k) {
                TOTGPOSAnchor* anchor = nullptr;
                if (!list->ValidAnchor(k, anchor)) {
                    continue;
                }
                // The mark flag is false for cursive anchors whatever the set says, as #entry and
                // #exit already name the side.
                aOut += std::string(first ? "" : ", ") + "[" + GlyphsJsonText(name) + ", " +
                        (set->Mark() && !cursive ? "true" : "false") + ", " + std::to_string(k) + ", " +
                        std::to_string(anchor->fXCoord) + ", " + std::to_string(anchor->fYCoord) + "]";
                // Kept across the sets, not reset for each, because the anchors of all sets share
                // one array.
                first = false;
            }
        }
    }
    aOut += "]";
}

inline void DumpGlyphsGlyph(TFontContainer& aFont, TGlyphContainer& aGlyph, TFontMaster* aMaster,
                            std::string& aOut) {
    // Null when the glyph has no layer in this master; the code below then writes advance 0 and
    // empty contours and components. DumpGlyphsImport filters such glyphs out before calling.
    TGlyphLayerMaster* layer = aGlyph.Layers()->FindByLayer(aMaster);
    aOut += GlyphsJsonText(aGlyph.Name()) + ": {\"unicodes\": [";
    const TCharacterSelection& codepoints = aGlyph.Codepoints();
    for (int32_t i = 0; i < codepoints.Count(); ++i) {
        aOut += (i > 0 ? ", " : "") + std::to_string(codepoints.Items(i));
    }
    aOut += "], \"advance\": " + GlyphsJsonNumber(layer != nullptr ? layer->Metrics()->ValueAW() : 0);
    aOut += ", \"contours\": [";
    // Paths and components share one element list but go into two arrays. Components are gathered
    // here while the contours are written straight to aOut, and are appended once the contour
    // array is closed.
    std::string components;
    if (layer != nullptr) {
        TOutlineElements& elements = layer->Outline()->Elements();
        // A flag and not e > 0, since components use up positions too: with a component at 0 and a
        // path at 1, the path is still the first contour.
        bool first = true;
        for (int32_t e = 0; e < elements.Count(); ++e) {
            TOutlineElement* element = elements.Elements(e);
            if (element->ElementType() == TElementType::etComponent) {
                // The element type checked above is what makes this cast valid; whatever is not a
                // component is cast to a path below.
                const TCompositeMember& member = static_cast<TOutlineComponent*>(element)->CompositeMember();
                const TCM m = member.Matrix();
                // The matrix has two rows of three with the offsets at 2 and 5. Reading it as 0,
                // 3, 1, 4, 2, 5 goes column by column and puts the offsets last, as in a .glyphs
                // transform string such as {-1, 0, 0, 1, 100, 200}. A member without a base glyph
                // gets an empty name.
                components += std::string(components.empty() ? "" : ", ") + "[" +
                              GlyphsJsonText(member.fGlyph != nullptr ? member.fGlyph->Name() : u"") + ", " +
                              GlyphsJsonNumber(m[0]) + ", " + GlyphsJsonNumber(m[3]) + ", " +
                              GlyphsJsonNumber(m[1]) + ", " + GlyphsJsonNumber(m[4]) + ", " +
                              GlyphsJsonNumber(m[2]) + ", " + GlyphsJsonNumber(m[5]) + "]";
                continue;
            }
            const TContour& contour = static_cast<TOutlinePath*>(element)->Contour();
            aOut += std::string(first ? "" : ", ") + "{\"closed\": " + (contour.Closed() ? "true" : "false") +
                    ", \"points\": [";
            for (int32_t p = 0; p < contour.Count(); ++p) {
                const auto* point = contour.Items(p);
                // On-curve and off-curve points stay in contour order in one list, so the flag is
                // the only thing that tells them apart.
                aOut += std::string(p > 0 ? ", " : "") + "[" + GlyphsJsonNumber(point->Coordinate.X) + ", " +
                        GlyphsJsonNumber(point->Coordinate.Y) + ", " + (point->OnCurve ? "true" : "false") +
                        "]";
            }
            aOut += "]}";
            first = false;
        }
    }
    aOut += "], \"components\": [" + components + "], ";
    DumpGlyphsAnchors(aFont, aGlyph, aMaster, aOut);
    aOut += "}";
}

// Glyph pairs first, then class pairs; the first value of a pair of glyphs counts.
inline void DumpGlyphsKerning(TFontContainer& aFont, TFontMaster* aMaster, std::string& aOut) {
    // Keyed by the two names, so the output is sorted by name and does not depend on the order of
    // the lookups.
    std::map<std::pair<std::u16string, std::u16string>, int32_t> pairs;
    TFeatureSetLookupList& lookups = *aFont.FeatureSet()->Lookups();
    for (int32_t l = 0; l < lookups.Count(); ++l) {
        // Gives null for lookups of other kinds, which are skipped. The subtables of a pair lookup
        // are then cast without a further check.
        auto* lookup = dynamic_cast<TGPOSPairLookup*>(lookups.Items(l));
        if (lookup == nullptr) {
            continue;
        }
        for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
            auto* subtable = static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(s));
            for (int32_t i = 0; i < subtable->Items().Count(); ++i) {
                TGPOSPair* pair = subtable->Items().Items(i);
                TGPOSValueLayerMasterPrimary* value = pair->fLayersFirst->ForceMaster(aMaster, false);
                // Only the advance of the first glyph's value is read; a placement, which
                // right-to-left kerning also sets, does not show in the dump.
                const int32_t amount = value->Value()->fXAdvance.Get();
                // Classes are expanded to glyph pairs: 3 glyphs against 2 make 6 entries with the
                // same amount.
                for (int32_t a = 0; a < pair->ClassFirst()->GlyphCount(); ++a) {
                    for (int32_t b = 0; b < pair->ClassSecond()->GlyphCount(); ++b) {
                        // emplace leaves an existing key alone, so the order of the walk decides.
                        // If an earlier subtable gives A V 14 and a later class pair covers A V
                        // with 12, 14 stays.
                        pairs.emplace(std::make_pair(pair->ClassFirst()->Glyphs().Items(a)->Name(),
                                                     pair->ClassSecond()->Glyphs().Items(b)->Name()),
                                      amount);
                    }
                }
            }
        }
    }
    aOut += "\"kerning\": {";
    bool first = true;
    for (const auto& [key, value] : pairs) {
        // Zeros are dropped only now, after the walk. An earlier A V of 0 has to stay in the map
        // to block a later class value of -40; filtering it on entry would report -40 for a pair
        // that is not kerned.
        if (value == 0) {
            continue;
        }
        aOut += std::string(first ? "" : ", ") + GlyphsJsonText(key.first + u" " + key.second) + ": " +
                std::to_string(value);
        first = false;
    }
    aOut += "}";
}

inline std::string DumpGlyphsImport(TFontContainer& aFont) {
    std::string out = "{\"family\": " + GlyphsJsonText(aFont.GlobalMetrics()->FontName().DefaultName());
    out += ", \"axes\": [";
    const TVariationAxes& axes = *aFont.VariationAxes();
    for (int32_t a = 0; a < axes.Count(); ++a) {
        const TVariationAxis& axis = *axes.Axes(a);
        out += std::string(a > 0 ? ", " : "") + "{\"tag\": " + GlyphsJsonText(TagToString(axis.AxisTag)) +
               ", \"name\": " + GlyphsJsonText(axis.Names.DefaultName()) + ", \"map\": [";
        // Pairs of user and design coordinate, in that order. An axis without a mapping gets an
        // empty array.
        for (int32_t m = 0; m < axis.AxisValueMaps.Count(); ++m) {
            out += std::string(m > 0 ? ", " : "") + "[" +
                   GlyphsJsonNumber(axis.AxisValueMaps.Items(m).fromCoordinate) + ", " +
                   GlyphsJsonNumber(axis.AxisValueMaps.Items(m).toCoordinate) + "]";
        }
        out += "]}";
    }
    out += "], \"instances\": [";
    const TVarInstances& instances = *aFont.VarInstances();
    // Instances that are switched off for export are listed as well; fInclude is not looked at.
    for (int32_t i = 0; i < instances.Count(); ++i) {
        const TVarInstance& instance = *instances.Instances(i);
        out += std::string(i > 0 ? ", " : "") +
               "{\"name\": " + GlyphsJsonText(instance.fStyleName.DefaultName()) + ", \"location\": [";
        for (int32_t c = 0; c < instance.fCoordinates.Count(); ++c) {
            out += std::string(c > 0 ? ", " : "") + GlyphsJsonNumber(instance.fCoordinates.Items(c));
        }
        out += "]}";
    }
    out += "], \"masters\": [";
    // Masters can be skipped, so m > 0 would put a comma before the first one written.
    bool firstMaster = true;
    TFontMasters& masters = *aFont.FontMasters();
    for (int32_t m = 0; m < masters.Count(); ++m) {
        TFontMaster* master = masters.Items(m);
        // Leaves out the intermediate masters that the import adds for single glyph layers, and
        // masters without an ID to be matched by.
        if (!master->IsPrimary() || master->ID().empty()) {
            continue;
        }
        out += std::string(firstMaster ? "" : ", ") + "{\"id\": " + GlyphsJsonText(master->ID()) +
               ", \"location\": [";
        firstMaster = false;
        for (int32_t c = 0; c < master->Coordinates()->Count(); ++c) {
            out += std::string(c > 0 ? ", " : "") + GlyphsJsonNumber(master->Coordinates()->Items(c));
        }
        const TVariationMetrics& metrics = *master->Metrics();
        const TMetricsExtended& extended = *master->MetricsEx();
        // Only winDescent changes its sign: the import keeps it as a negative number, so -250 is
        // written as 250, while the typo and hhea descenders keep theirs.
        out += "], \"metrics\": {\"typoAscender\": " + std::to_string(metrics.f_hasc) +
               ", \"typoDescender\": " + std::to_string(metrics.f_hdsc) +
               ", \"hheaAscender\": " + std::to_string(extended.fAscender) +
               ", \"hheaDescender\": " + std::to_string(extended.fDescender) +
               ", \"winAscent\": " + std::to_string(metrics.f_hcla) +
               ", \"winDescent\": " + std::to_string(-metrics.f_hcld) +
               ", \"capHeight\": " + std::to_string(metrics.f_cpht) +
               ", \"xHeight\": " + std::to_string(metrics.f_xhgt) + "}, \"glyphOrder\": [";
        // Taken from the font, so the order is the same under each master and also names glyphs
        // that have no layer there.
        for (int32_t g = 0; g < aFont.Count(); ++g) {
            out += std::string(g > 0 ? ", " : "") + GlyphsJsonText(aFont.Items(g)->Name());
        }
        out += "], \"glyphs\": {";
        bool firstGlyph = true;
        for (int32_t g = 0; g < aFont.Count(); ++g) {
            TGlyphContainer& glyph = *aFont.Items(g);
            // A glyph without a layer in this master is missing from "glyphs" though "glyphOrder"
            // names it. This is how a reader tells "no layer" from "an empty layer".
            if (glyph.Layers()->FindByLayer(master) == nullptr) {
                continue;
            }
            // The comma comes after the layer check, so a skipped glyph leaves none behind.
            out += firstGlyph ? "" : ", ";
            firstGlyph = false;
            DumpGlyphsGlyph(aFont, glyph, master, out);
        }
        out += "}, ";
        DumpGlyphsKerning(aFont, master, out);
        out += "}";
    }
    return out + "]}\n";
}

} // namespace qm::testing
