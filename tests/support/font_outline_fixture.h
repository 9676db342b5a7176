#pragma once
// The glyph outlines of a real font, for the outline tests and benchmarks, until the glyf reader lands.
// font_outline_dump.py (beside this header) dumps a font with fontTools as JSON: per glyph its name, its
// advance width, its TrueType contours as stored (points with their on-curve flags) or its CFF contours
// as cubic pieces from a pen, its components (glyph name and index, the 2x2, the offsets or the
// match points, the flags) and its TrueType instructions; and the post table's italic angle.
//
// BuildFontFromOutlineDump makes of it a TFontContainer with one default master (carrying the italic
// angle), one master layer per glyph with its outline elements and advance width, and every component
// connected to its glyph. LoadFontOutlineFixture (tests only) runs the script through the Python oracle
// runner each time: nothing is cached between runs, so a missing fontTools fails the test that asked.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef QM_TEST_BINARY_DIR
#include "support/python_oracle.h"
#endif
#include "support/system_font_paths.h"

namespace qm::testing {

struct TFixturePoint {
    double x = 0;
    double y = 0;
    bool on = true;
};

struct TFixtureContour {
    bool closed = true;
    std::vector<TFixturePoint> points;
};

// A component as the font stores it: transform is fontTools' [[xx, xy], [yx, yy]] row by row, so xy
// (transform[0][1]) is x's share of y.
struct TFixtureComponent {
    std::string glyph;
    int32_t index = 0;
    uint16_t flags = 0; // round, use-my-metrics, overlap, scaled and unscaled offset bits
    double xx = 1, xy = 0, yx = 0, yy = 1;
    double dx = 0, dy = 0;
    bool matched = false; // placed by match points, not by offsets
    int32_t match1 = 0, match2 = 0;
};

struct TFixtureGlyph {
    std::string name;
    int32_t advance = 0;
    std::vector<TFixtureContour> contours;
    std::vector<TFixtureComponent> components;
    // Written with an initializer, so that the tests' brace-built glyphs may leave it out.
    std::vector<uint8_t> instructions = {};
};

struct TFontOutlineDump {
    bool cubic = false;
    int32_t unitsPerEm = 0;
    double italicAngle = 0;
    std::vector<TFixtureGlyph> glyphs;
};

// The TrueType component flags. fontTools keeps only the last five in a component's flags (it drops
// ARGS_ARE_XY_VALUES), so the fixture tells offsets from match points by the match points' presence.
inline constexpr uint16_t kFixtureArgsAreXYValues = 0x0002;
inline constexpr uint16_t kFixtureRoundXYToGrid = 0x0004;
inline constexpr uint16_t kFixtureUseMyMetrics = 0x0200;
inline constexpr uint16_t kFixtureOverlapCompound = 0x0400;
inline constexpr uint16_t kFixtureScaledComponentOffset = 0x0800;
inline constexpr uint16_t kFixtureUnscaledComponentOffset = 0x1000;

// The script beside this header.
inline std::filesystem::path FontOutlineDumpScript() {
    return std::filesystem::path(__FILE__).parent_path() / "font_outline_dump.py";
}

// Raises std::runtime_error naming what is missing or malformed.
inline TFontOutlineDump ParseFontOutlineDump(const std::string& aJson) {
    TFontOutlineDump dump;
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(aJson);
        dump.cubic = root.at("cubic").get<bool>();
        dump.unitsPerEm = root.at("unitsPerEm").get<int32_t>();
        dump.italicAngle = root.at("italicAngle").get<double>();
        for (const auto& g : root.at("glyphs")) {
            TFixtureGlyph glyph;
            glyph.name = g.at("name").get<std::string>();
            glyph.advance = g.at("advance").get<int32_t>();
            for (const auto& c : g.at("contours")) {
                TFixtureContour contour;
                contour.closed = c.at("closed").get<bool>();
                for (const auto& p : c.at("points")) {
                    contour.points.push_back(
                        {p.at(0).get<double>(), p.at(1).get<double>(), p.at(2).get<int>() != 0});
                }
                glyph.contours.push_back(std::move(contour));
            }
            for (const auto& c : g.at("components")) {
                TFixtureComponent component;
                component.glyph = c.at("glyph").get<std::string>();
                component.index = c.at("index").get<int32_t>();
                component.flags = c.at("flags").get<uint16_t>();
                const auto& t = c.at("transform");
                component.xx = t.at(0).get<double>();
                component.xy = t.at(1).get<double>();
                component.yx = t.at(2).get<double>();
                component.yy = t.at(3).get<double>();
                component.dx = c.at("offset").at(0).get<double>();
                component.dy = c.at("offset").at(1).get<double>();
                if (c.contains("match")) {
                    component.matched = true;
                    component.match1 = c.at("match").at(0).get<int32_t>();
                    component.match2 = c.at("match").at(1).get<int32_t>();
                }
                glyph.components.push_back(std::move(component));
            }
            if (g.contains("instructions")) {
                const std::string hex = g.at("instructions").get<std::string>();
                for (size_t k = 0; k + 1 < hex.size(); k += 2) {
                    glyph.instructions.push_back(
                        static_cast<uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
                }
            }
            dump.glyphs.push_back(std::move(glyph));
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("font outline dump: ") + e.what());
    }
    return dump;
}

// The contours of a dumped glyph appended to an outline's elements.
inline void AddFixtureContours(TOutlineElements& aElements, const TFixtureGlyph& aGlyph,
                               TBezierCurve aCurve) {
    for (const TFixtureContour& c : aGlyph.contours) {
        auto contour = std::make_unique<TContour>(aCurve);
        for (const TFixturePoint& p : c.points) {
            contour->AddNewPointDouble(p.x, p.y, p.on);
        }
        contour->SetClosed(c.closed);
        aElements.AddPath(std::move(contour));
    }
}

// The components of a dumped glyph appended to an outline's elements, each connected to aMemberOf(c).
template <class MemberOf>
inline void AddFixtureComponents(TOutlineElements& aElements, const TFixtureGlyph& aGlyph,
                                 MemberOf&& aMemberOf) {
    for (const TFixtureComponent& c : aGlyph.components) {
        TGlyphContainer* memberGlyph = aMemberOf(c);
        TCompositeMember& member = aElements.AddComponent()->CompositeMember();
        member.xScale = c.xx;
        member.scale01 = c.xy;
        member.scale10 = c.yx;
        member.yScale = c.yy;
        member.offsetX = c.dx;
        member.offsetY = c.dy;
        member.AreXYValues = !c.matched;
        member.Match1 = c.matched ? c.match1 : 0;
        member.Match2 = c.matched ? c.match2 : 0;
        member.UseRound = (c.flags & kFixtureRoundXYToGrid) != 0;
        member.UseMetrics = (c.flags & kFixtureUseMyMetrics) != 0;
        member.OverlapCompound = (c.flags & kFixtureOverlapCompound) != 0;
        member.ScaledComponentOffset = (c.flags & kFixtureScaledComponentOffset) != 0;
        member.UnscaledComponentOffset = (c.flags & kFixtureUnscaledComponentOffset) != 0;
        member.SetGlyphAndIndex(memberGlyph);
    }
}

// The members are connected in a second pass, once every glyph exists; the instructions go with the
// outline.
inline std::unique_ptr<TFontContainer> BuildFontFromOutlineDump(const TFontOutlineDump& aDump) {
    auto font = std::make_unique<TFontContainer>();
    TFontMaster* master = font->FontMasters()->AddDefault();
    master->MetricsEx()->fItalicAngle = aDump.italicAngle;
    const TBezierCurve curve = aDump.cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF;
    for (const TFixtureGlyph& g : aDump.glyphs) {
        TGlyphContainer* glyph = font->AddGlyph();
        glyph->fName = Utf8ToUtf16(g.name);
        TGlyphLayerMaster* layer = glyph->Layers()->DefaultMaster();
        AddFixtureContours(layer->Outline()->Elements(), g, curve);
        if (!g.instructions.empty()) {
            layer->Outline()->InstructionStream().WriteBuffer(g.instructions.data(),
                                                              static_cast<int64_t>(g.instructions.size()));
        }
        layer->Metrics()->InitAW(g.advance);
    }
    for (int32_t i = 0; i < static_cast<int32_t>(aDump.glyphs.size()); ++i) {
        const TFixtureGlyph& g = aDump.glyphs[i];
        AddFixtureComponents(font->Items(i)->MainOutline()->Elements(), g, [&](const TFixtureComponent& c) {
            if (!font->ValidGlyphId(c.index)) {
                throw std::runtime_error("font outline dump: glyph " + g.name + ": component index " +
                                         std::to_string(c.index) + " out of range");
            }
            return font->Items(c.index);
        });
    }
    return font;
}

struct TFontOutlineFixture {
    TFontOutlineDump dump;
    // Null when the dump failed (the running test has failed already).
    std::unique_ptr<TFontContainer> font;
};

#ifdef QM_TEST_BINARY_DIR
// Dumps the font with fontTools now (no cache) and builds it; a failed dump fails the running test.
inline TFontOutlineFixture LoadFontOutlineFixture(const std::string& aFontPath) {
    TFontOutlineFixture fixture;
    const TPythonRun run = RunPythonFileUnchecked(FontOutlineDumpScript(), {aFontPath}, {});
    if (!run.Failure.empty()) {
        ADD_FAILURE() << "font outline dump of " << aFontPath << ": " << run.Failure;
        return fixture;
    }
    fixture.dump = ParseFontOutlineDump(run.Out);
    fixture.font = BuildFontFromOutlineDump(fixture.dump);
    return fixture;
}
#endif

} // namespace qm::testing
