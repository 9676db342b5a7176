#pragma once
// A font for comparing the shaping engine with hb-shape: the glyphs, code points, advance widths and
// GDEF glyph classes of a real font as fontTools dumps them, with the scripts DFLT and the text's own
// whose default language systems hold no feature; and what hb-shape makes of texts with every
// letter-only feature of the font switched off.
//
//   lines = output of python3 -c kShapingOracle <font> with one JSON text per stdin line
//   TOracleFont font(lines, ScriptTag("arab"));   font.HarfBuzz[k]: hb-shape's glyphs of text k
//
// Dumped with "real", the font's feature set is the font's own GDEF, GSUB and GPOS instead
// (shaping_oracle_checks.h loads such a font and compares it with hb-shape).

#include "shaping_test_font.h"

#include "fontdata/records/global_metrics.h"
#include "fontio/gdef_reader.h"
#include "layout/binary/feature_set_reader.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "support/stream_test_bytes.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qm::layout_test {

// argv[1]: the font; argv[2]: "off" (the default: every letter-only feature off on hb-shape's side), "on"
// (hb-shape's default features) or "real" (as "on", and the font's own GDEF, GSUB and GPOS for ours);
// argv[3], if given, hb-shape's variation setting ("wght=900").
// Prints "font upem winAscent winDescent", one "axis tag min default max" line per fvar axis, one "glyph
// name advance class codes" line per glyph in glyph order (class -1 without a GlyphClassDef), with "real"
// one "table tag hex" line per layout table the font has, then for every JSON text line of stdin one "hb
// name x y advance cluster" line per glyph of hb-shape's output (x the running sum of the advances plus
// dx) and "end". A collection is read at its first member, as hb-shape reads it.
inline constexpr const char* kShapingOracle = R"PY(
import json, os, subprocess, sys, tempfile
from fontTools.ttLib import TTFont
path = sys.argv[1]
mode = sys.argv[2] if len(sys.argv) > 2 else "off"
font = TTFont(path, fontNumber=0)
order = font.getGlyphOrder()
os2 = font['OS/2']
print("font", font['head'].unitsPerEm, os2.usWinAscent, os2.usWinDescent)
for axis in (font['fvar'].axes if 'fvar' in font else []):
    print("axis", axis.axisTag, axis.minValue, axis.defaultValue, axis.maxValue)
# Without a GlyphClassDef every glyph's class is -1: left to what the glyph's character and name make it.
classes = None
if 'GDEF' in font and font['GDEF'].table.GlyphClassDef is not None:
    classes = font['GDEF'].table.GlyphClassDef.classDefs
codes = {}
for code, name in font.getBestCmap().items():
    codes.setdefault(name, []).append(code)
hmtx = font['hmtx'].metrics
for name in order:
    print("glyph", name, hmtx[name][0], classes.get(name, 0) if classes is not None else -1, ",".join(str(c) for c in sorted(codes.get(name, []))) or "-")
if mode == "real":
    for tag in ('GDEF', 'GSUB', 'GPOS'):
        if tag in font:
            print("table", tag, font.reader[tag].hex())
tags = set()
for table in ('GSUB', 'GPOS'):
    if table in font and font[table].table.FeatureList is not None:
        tags.update(record.FeatureTag for record in font[table].table.FeatureList.FeatureRecord)
off = ",".join("-" + tag for tag in sorted(tags) if tag.isalpha())
if mode != "off":
    off = ""
texts = [json.loads(line) for line in sys.stdin if line.strip()]
if texts:
    # One hb-shape for all texts: one output line per text line, a blank one for an empty text.
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as file:
        file.write("".join(text + "\n" for text in texts))
    try:
        features = ["--features=" + off] if off else []
        if len(sys.argv) > 3:
            features.append("--variations=" + sys.argv[3])
        result = subprocess.run(["hb-shape", "--output-format=json"] + features + [path, "--text-file=" + file.name],
                                capture_output=True, text=True, check=True)
    finally:
        os.unlink(file.name)
    outputs = result.stdout.split("\n")
    # A font without glyph names (CFF CID-keyed) has hb-shape name its glyphs "gid" and the glyph id.
    known = set(order)
    def named(glyph):
        if glyph not in known and glyph.startswith("gid") and glyph[3:].isdigit() and int(glyph[3:]) < len(order):
            return order[int(glyph[3:])]
        return glyph
    for k in range(len(texts)):
        x = 0
        for glyph in json.loads(outputs[k]) if outputs[k].strip() else []:
            print("hb", named(glyph["g"]), x + glyph["dx"], glyph["dy"], glyph["ax"], glyph["cl"])
            x += glyph["ax"]
        print("end")
)PY";
struct TPlacedGlyph {
    std::string Name;
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPlacedGlyph&) const = default;
};

inline void PrintTo(const TPlacedGlyph& aGlyph, std::ostream* aStream) {
    *aStream << aGlyph.Name << "@" << aGlyph.X << "," << aGlyph.Y;
}

inline std::string JsonString(const std::u16string& aText) {
    std::ostringstream out;
    out << '"';
    for (char16_t unit : aText) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(unit));
        out << buffer;
    }
    out << '"';
    return out.str();
}

// A font of the dumped glyphs, with the scripts DFLT and the text's own, whose default language
// systems hold no feature.
class TOracleFont {
public:
    // aLines: what kShapingOracle printed.
    TOracleFont(const std::vector<std::string>& aLines, uint32_t aScript) {
        for (const std::string& line : aLines) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "font") {
                int32_t upem = 0;
                int32_t ascent = 0;
                int32_t descent = 0;
                words >> upem >> ascent >> descent;
                F.Font.GlobalMetrics()->fUnitsPerEm = upem;
                Metrics.f_hcla = ascent;
                Metrics.f_hcld = -descent;
            } else if (kind == "axis") {
                std::string tag;
                TVariationAxis* axis = F.Font.VariationAxes()->AddVariationAxis(-1);
                words >> tag >> axis->minValue >> axis->defaultValue >> axis->maxValue;
                axis->AxisTag = TTag::FromBytes(tag);
                F.Font.VariationAxes()->RebuildIds();
                // The default master was made before the axes: it takes the new axis at its default.
                F.Font.FontMasters()->AddVariationAxis(-1);
                F.Default->RecalcCoordinates();
            } else if (kind == "glyph") {
                std::string name;
                std::string codes;
                double advance = 0;
                int32_t glyphClass = 0;
                words >> name >> advance >> glyphClass >> codes;
                static const TGlyphOpenTypeType kTypes[] = {
                    TGlyphOpenTypeType::gotUnassigned, TGlyphOpenTypeType::gotBase,
                    TGlyphOpenTypeType::gotLigature, TGlyphOpenTypeType::gotMark,
                    TGlyphOpenTypeType::gotComponent};
                TGlyphContainer* glyph = F.Add(Utf8ToUtf16(name), -1, advance,
                                               glyphClass < 0 ? TGlyphOpenTypeType::gotAuto
                                                              : kTypes[glyphClass <= 4 ? glyphClass : 0]);
                for (size_t start = 0; codes != "-" && start < codes.size();) {
                    const size_t comma = std::min(codes.find(',', start), codes.size());
                    F.Font.AddCharacter(std::stoi(codes.substr(start, comma - start)), glyph->GlyphIndex());
                    start = comma + 1;
                }
            } else if (kind == "table") {
                std::string tag;
                std::string hex;
                words >> tag >> hex;
                fTables.emplace_back(tag, qm::testing::Hex(hex));
            } else if (kind == "hb") {
                TPlacedGlyph placed;
                words >> placed.Name >> placed.X >> placed.Y;
                fPending.push_back(placed);
            } else if (kind == "end") {
                HarfBuzz.push_back(fPending);
                fPending.clear();
            }
        }
        // The classes a glyph left unclassed takes from its character or name, in glyph order, as an
        // imported font's do.
        F.Font.InitOTTypeCalc(true);
        TOpenTypeFeatureSet* set = F.Font.FeatureSet();
        if (!fTables.empty()) {
            ReadLayoutTables(*set);
            return;
        }
        for (uint32_t tag : {ScriptTag("DFLT"), aScript}) {
            if (set->Scripts()->FindByEnum(tag) == nullptr) {
                set->AddScript(TOpenTypeScriptTag(tag))->ForceLanguage(DefaultLanguageTag);
            }
        }
    }

    // Our glyphs in logical order with (Left, -Base) after shaping in layout mode (the features of Tags
    // asked for) and laying out, at aLayer (a master; nil: the default).
    std::vector<TPlacedGlyph> Shape(const std::u16string& aText, bool& aLeftToRight,
                                    TBaseLayer* aLayer = nullptr) {
        TGlyphRun run(&F.Font);
        run.AddString(aText, aLayer);
        run.Prepare(2000);
        TOpenTypeFeatureTagRecList tags;
        tags.Assign(Tags);
        for (TScriptSegment* segment : run) {
            F.Font.FeatureSet()->ApplyToRun(segment, tags, 0, true);
        }
        run.CalcPositions({0, 0, 1000000, 1000000}, 1.0, {0, 0}, true, false, TWritingMode::wmHorizontalTB,
                          Metrics, false, true, TGlyphDrawMode::gdmMonochrome);
        std::vector<TPlacedGlyph> glyphs;
        aLeftToRight = run.Count() == 0 || run[0]->LTR();
        for (const TScriptSegment* segment : run) {
            for (const TGlyphPositioning* record : *segment) {
                glyphs.push_back(
                    {Utf8(record->GlyphName()), RoundToInt(record->Left()), RoundToInt(-record->Base())});
            }
        }
        return glyphs;
    }

    // The calling order of every caller: fill, prepare, every segment with one tag list, lay out (one
    // line from (0, 0) at scale 1, left-justified), with the trace recording or not.
    void ShapeInto(TGlyphRun& aRun, const std::u16string& aText, bool aTrace = true) {
        aRun.ClearAndInit(false);
        aRun.AddString(aText, nullptr);
        aRun.Prepare(2000);
        TOpenTypeFeatureTagRecList tags;
        tags.Assign(Tags);
        for (TScriptSegment* segment : aRun) {
            segment->DebugData()->SetRecordsEnabled(aTrace);
            F.Font.FeatureSet()->ApplyToRun(segment, tags, 0, true);
        }
        aRun.CalcPositions({0, 0, 1000000, 1000000}, 1.0, {0, 0}, true, false, TWritingMode::wmHorizontalTB,
                           Metrics, false, true, TGlyphDrawMode::gdmMonochrome);
    }

    TShapingTestFont F;
    TVariationMetrics Metrics;
    // The features asked for (none: every feature off).
    TOpenTypeFeatureTagRecList Tags;
    std::vector<std::vector<TPlacedGlyph>> HarfBuzz;

private:
    // GDEF first (the glyph classes and mark sets the lookups name), then GSUB and GPOS, as the importer
    // reads them.
    void ReadLayoutTables(TOpenTypeFeatureSet& aSet) {
        for (const char* wanted : {"GDEF", "GSUB", "GPOS"}) {
            for (const auto& [tag, bytes] : fTables) {
                if (tag != wanted) {
                    continue;
                }
                TOpenTypeFeatureFontStream stream(bytes);
                if (tag == "GDEF") {
                    TGDEFOpenTypeFeatureSetReader(&aSet).LoadFromStream(stream);
                } else if (tag == "GSUB") {
                    TGSUBOpenTypeFeatureSetReader(&aSet).LoadFromStream(stream);
                } else {
                    TGPOSOpenTypeFeatureSetReader(&aSet).LoadFromStream(stream);
                }
            }
        }
    }

    std::vector<TPlacedGlyph> fPending;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> fTables;
};

// The texts as kShapingOracle reads them on stdin: one JSON string a line.
inline std::string JsonLines(const std::vector<std::u16string>& aTexts) {
    std::string input;
    for (const std::u16string& text : aTexts) {
        input += JsonString(text) + "\n";
    }
    return input;
}

} // namespace qm::layout_test
