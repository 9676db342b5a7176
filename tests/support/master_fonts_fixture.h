#pragma once
// Several static fonts of one family as the masters of one variable font, for the layer, compatibility
// and interpolation tests and benchmarks. Every font is dumped with fontTools (font_outline_dump.py);
// the fixture font has one "wght" axis, one master per font at the normalised location given for it
// (the font at 0 becomes the default master), and one glyph per glyph name of the default font, in its
// glyph order. A glyph gets one master layer per font that has a glyph of that name, in the order the
// fonts are given, with that font's outline and advance width; components are connected by name to the
// glyphs of the fixture font.

#include "fontdata/records/font_data_types.h"
#include "fontdata/records/var_tuples.h"
#include "support/font_outline_fixture.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <map>
#include <string>
#include <vector>

namespace qm::testing {

inline constexpr char kCantarellThinPath[] = "/usr/share/fonts/opentype/cantarell/Cantarell-Thin.otf";
inline constexpr char kCantarellRegularPath[] = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";
inline constexpr char kCantarellExtraBoldPath[] =
    "/usr/share/fonts/opentype/cantarell/Cantarell-ExtraBold.otf";

struct TMasterFontsFixture {
    std::vector<TFontOutlineDump> dumps; // in the order the fonts were given
    std::vector<TFontMaster*> masters;   // the master of each font, same order
    // Null when a dump failed (the running test has failed already).
    std::unique_ptr<TFontContainer> font;
};

// Raises std::runtime_error when no location is 0, when the counts differ, or a component names a glyph
// the default font lacks. The axis runs from aMinValue over aDefaultValue to aMaxValue in user units;
// the masters' tuples are the normalised locations as given.
inline TMasterFontsFixture BuildMasterFontsFixture(std::vector<TFontOutlineDump> aDumps,
                                                   const std::vector<double>& aLocations,
                                                   double aMinValue = 100, double aDefaultValue = 400,
                                                   double aMaxValue = 800) {
    if (aDumps.size() != aLocations.size() || aDumps.empty()) {
        throw std::runtime_error("master fonts fixture: one location per font is needed");
    }
    size_t defaultIndex = aLocations.size();
    for (size_t i = 0; i < aLocations.size(); ++i) {
        if (aLocations[i] == 0) {
            defaultIndex = i;
        }
    }
    if (defaultIndex == aLocations.size()) {
        throw std::runtime_error("master fonts fixture: no font sits at the default location 0");
    }
    TMasterFontsFixture fixture;
    fixture.dumps = std::move(aDumps);
    fixture.font = std::make_unique<TFontContainer>();
    TFontContainer& font = *fixture.font;
    TVariationAxis* axis = font.VariationAxes()->AddVariationAxis(-1);
    axis->AxisTag = TTag::FromBytes("wght");
    axis->minValue = aMinValue;
    axis->defaultValue = aDefaultValue;
    axis->maxValue = aMaxValue;
    font.VariationAxes()->RebuildIds();

    fixture.masters.resize(fixture.dumps.size());
    fixture.masters[defaultIndex] = font.FontMasters()->AddDefault();
    for (size_t i = 0; i < fixture.dumps.size(); ++i) {
        if (i != defaultIndex) {
            fixture.masters[i] = font.FontMasters()->AddMaster(TVarTuple{aLocations[i]});
        }
        fixture.masters[i]->MetricsEx()->fItalicAngle = fixture.dumps[i].italicAngle;
    }

    const TFontOutlineDump& base = fixture.dumps[defaultIndex];
    std::map<std::string, int32_t> indexOfName;
    for (const TFixtureGlyph& g : base.glyphs) {
        TGlyphContainer* glyph = font.AddGlyph(); // with its default-master layer
        glyph->fName = Utf8ToUtf16(g.name);
        indexOfName.emplace(g.name, font.Count() - 1);
        // The layers in the order the fonts are given: drop the default layer and add them all.
        glyph->Layers()->Clear();
    }
    auto memberOf = [&](const TFixtureComponent& c) {
        auto found = indexOfName.find(c.glyph);
        if (found == indexOfName.end()) {
            throw std::runtime_error("master fonts fixture: component glyph " + c.glyph +
                                     " not in the default font");
        }
        return font.Items(found->second);
    };
    for (size_t i = 0; i < fixture.dumps.size(); ++i) {
        const TFontOutlineDump& dump = fixture.dumps[i];
        const TBezierCurve curve = dump.cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF;
        for (const TFixtureGlyph& g : dump.glyphs) {
            auto found = indexOfName.find(g.name);
            if (found == indexOfName.end()) {
                continue;
            }
            TGlyphLayerMaster* layer = font.Items(found->second)->Layers()->AddMaster(fixture.masters[i]);
            TOutlineElements& elements = layer->Outline()->Elements();
            AddFixtureContours(elements, g, curve);
            AddFixtureComponents(elements, g, memberOf);
            layer->Metrics()->InitAW(g.advance);
        }
    }
    return fixture;
}

#ifdef QM_TEST_BINARY_DIR
// Dumps every font with fontTools now (no cache) and builds the fixture; a failed dump fails the
// running test and leaves font null.
inline TMasterFontsFixture LoadMasterFontsFixture(const std::vector<std::string>& aFontPaths,
                                                  const std::vector<double>& aLocations) {
    std::vector<TFontOutlineDump> dumps;
    for (const std::string& path : aFontPaths) {
        const TPythonRun run = RunPythonFileUnchecked(FontOutlineDumpScript(), {path}, {});
        if (!run.Failure.empty()) {
            ADD_FAILURE() << "font outline dump of " << path << ": " << run.Failure;
            return {};
        }
        dumps.push_back(ParseFontOutlineDump(run.Out));
    }
    return BuildMasterFontsFixture(std::move(dumps), aLocations);
}

// Cantarell Thin, Regular (the default) and ExtraBold at wght -1, 0 and 1.
inline TMasterFontsFixture LoadCantarellMastersFixture() {
    return LoadMasterFontsFixture({kCantarellThinPath, kCantarellRegularPath, kCantarellExtraBoldPath},
                                  {-1, 0, 1});
}
#endif

} // namespace qm::testing
