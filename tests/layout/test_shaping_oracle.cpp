// The shaping engine against hb-shape on real fonts: a font of the same glyphs, code points, advance
// widths and GDEF glyph classes as the font HarfBuzz shapes, with every letter-only feature switched off
// on HarfBuzz's side and no features in our feature set; the glyph names in logical order and their
// origins must agree.

#include "shaping_test_font.h"

#include "fontdata/global_metrics.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/glyph_positioning.h"
#include "layout/shaping/glyph_run.h"
#include "layout/shaping/script_segment.h"
#include "support/python_oracle.h"
#include "variation/base_layers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace {

// argv[1]: the font. Prints "font upem winAscent winDescent", one "glyph name advance class codes" line
// per glyph in glyph order, then for every JSON text line of stdin one "hb name x y" line per glyph of
// hb-shape's output (x the running sum of the advances plus dx) and "end".
constexpr const char* kShapingOracle = R"PY(
import json, subprocess, sys
from fontTools.ttLib import TTFont
path = sys.argv[1]
font = TTFont(path)
order = font.getGlyphOrder()
os2 = font['OS/2']
print("font", font['head'].unitsPerEm, os2.usWinAscent, os2.usWinDescent)
classes = {}
if 'GDEF' in font and font['GDEF'].table.GlyphClassDef is not None:
    classes = font['GDEF'].table.GlyphClassDef.classDefs
codes = {}
for code, name in font.getBestCmap().items():
    codes.setdefault(name, []).append(code)
hmtx = font['hmtx'].metrics
for name in order:
    print("glyph", name, hmtx[name][0], classes.get(name, 0), ",".join(str(c) for c in sorted(codes.get(name, []))) or "-")
tags = set()
for table in ('GSUB', 'GPOS'):
    if table in font and font[table].table.FeatureList is not None:
        tags.update(record.FeatureTag for record in font[table].table.FeatureList.FeatureRecord)
off = ",".join("-" + tag for tag in sorted(tags) if tag.isalpha())
for line in sys.stdin:
    text = json.loads(line)
    result = subprocess.run(["hb-shape", "--output-format=json", "--features=" + off, path, "--text=" + text],
                            capture_output=True, text=True, check=True)
    x = 0
    for glyph in json.loads(result.stdout):
        print("hb", glyph["g"], x + glyph["dx"], glyph["dy"])
        x += glyph["ax"]
    print("end")
)PY";

struct TPlacedGlyph {
    std::string Name;
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPlacedGlyph&) const = default;
};

void PrintTo(const TPlacedGlyph& aGlyph, std::ostream* aStream) {
    *aStream << aGlyph.Name << "@" << aGlyph.X << "," << aGlyph.Y;
}

std::string JsonString(const std::u16string& aText) {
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
    TOracleFont(const std::string& aFontPath, const std::vector<std::u16string>& aTexts, uint32_t aScript) {
        std::string input;
        for (const std::u16string& text : aTexts) {
            input += JsonString(text) + "\n";
        }
        const std::vector<std::string> lines =
            qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kShapingOracle, {aFontPath}, input));
        for (const std::string& line : lines) {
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
                                               kTypes[glyphClass >= 0 && glyphClass <= 4 ? glyphClass : 0]);
                for (size_t start = 0; codes != "-" && start < codes.size();) {
                    const size_t comma = std::min(codes.find(',', start), codes.size());
                    F.Font.AddCharacter(std::stoi(codes.substr(start, comma - start)), glyph->GlyphIndex());
                    start = comma + 1;
                }
            } else if (kind == "hb") {
                TPlacedGlyph placed;
                words >> placed.Name >> placed.X >> placed.Y;
                fPending.push_back(placed);
            } else if (kind == "end") {
                HarfBuzz.push_back(fPending);
                fPending.clear();
            }
        }
        TOpenTypeFeatureSet* set = F.Font.FeatureSet();
        for (uint32_t tag : {ScriptTag("DFLT"), aScript}) {
            set->AddScript(TOpenTypeScriptTag(tag))->ForceLanguage(DefaultLanguageTag);
        }
    }

    // Our glyphs in logical order with (Left, -Base) after shaping in layout mode and laying out.
    std::vector<TPlacedGlyph> Shape(const std::u16string& aText, bool& aLeftToRight) {
        TGlyphRun run(&F.Font);
        run.AddString(aText, nullptr);
        run.Prepare(2000);
        TOpenTypeFeatureTagRecList tags;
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

    TShapingTestFont F;
    TVariationMetrics Metrics;
    std::vector<std::vector<TPlacedGlyph>> HarfBuzz;

private:
    std::vector<TPlacedGlyph> fPending;
};

struct TOracleRow {
    std::u16string Text;
    // Empty: ours equals hb-shape's. Else our glyph names, where hb-shape is known to differ.
    std::string OurNames;
    std::string HbNames;
};

struct TOracleFontRows {
    const char* Font;
    uint32_t Script;
    std::vector<TOracleRow> Rows;
};

std::string NamesOf(const std::vector<TPlacedGlyph>& aGlyphs) {
    std::string names;
    for (const TPlacedGlyph& glyph : aGlyphs) {
        names += (names.empty() ? "" : " ") + glyph.Name;
    }
    return names;
}

} // namespace

TEST(ShapingOracle, FeaturesOffAgreeWithHbShape) {
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    const TOracleFontRows fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         ScriptTag("latn"),
         {{u"AVAffi Wave", "", ""},
          {u"e\u0301", "", ""},
          {u"o\u031B\u0301", "", ""},
          {u"a\u0301\u0323", "", ""},
          // Composition stops at the first pair that does not compose; HarfBuzz composes past it.
          {u"a\u0316\u0301", "a uni0316 acutecomb", "aacute uni0316"}}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         ScriptTag("hebr"),
         {{u"(\u05D0) [\u05D1]", "", ""}}},
        {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
         ScriptTag("arab"),
         {{u"\u0628\u064A\u062A", "", ""},
          // Fatha and kasra on one base: our dotted circle before the kasra.
          {u"\u0628\u064E\u0650", "uni0628 uni064E uni25CC uni0650", "uni0628 uni064E uni0650"}}},
        {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
         ScriptTag("hebr"),
         {{u"\u05B7\u05D0", "uni25CC uni05B7 uni05D0", "uni05D0 uni05B7"}}},
        {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
         ScriptTag("thai"),
         {{u"\u0E01\u0E33", "", ""},
          // HarfBuzz moves the nikhahit before the tone mark.
          {u"\u0E01\u0E48\u0E33", "uni0E01 uni0E48 uni0E4D uni0E32", "uni0E01 uni0E4D uni0E48 uni0E32"}}},
        {"/usr/share/fonts/truetype/noto/NotoSansLao-Regular.ttf",
         ScriptTag("lao "),
         {{u"\u0E81\u0EC8\u0EB3", "", ""},
          // Without a mark before it, the AM stays whole; HarfBuzz decomposes it.
          {u"\u0E81\u0EB3", "koKai-lao amVowel-lao", "koKai-lao niggahita-lao aaVowel-lao"}}},
    };
    for (const TOracleFontRows& font : fonts) {
        std::vector<std::u16string> texts;
        for (const TOracleRow& row : font.Rows) {
            texts.push_back(row.Text);
        }
        TOracleFont oracle(font.Font, texts, font.Script);
        ASSERT_EQ(oracle.HarfBuzz.size(), texts.size()) << font.Font;
        for (size_t k = 0; k < texts.size(); ++k) {
            const TOracleRow& row = font.Rows[k];
            bool leftToRight = true;
            const std::vector<TPlacedGlyph> ours = oracle.Shape(row.Text, leftToRight);
            std::vector<TPlacedGlyph> expected = oracle.HarfBuzz[k];
            if (!leftToRight) {
                std::reverse(expected.begin(), expected.end());
            }
            if (row.OurNames.empty()) {
                EXPECT_EQ(ours, expected) << font.Font << " " << Utf8(row.Text);
            } else {
                EXPECT_EQ(NamesOf(ours), row.OurNames) << font.Font << " " << Utf8(row.Text);
                EXPECT_EQ(NamesOf(expected), row.HbNames) << font.Font << " " << Utf8(row.Text);
            }
        }
    }
}
