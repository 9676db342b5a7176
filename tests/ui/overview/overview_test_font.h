/*
 * Builds a font in memory whose glyph indices, names and character mappings are fixed, so tests
 * can address glyphs by enumerator. The fill function first creates all glyphs with a name, class
 * and width, then adds outlines, members and special properties, and finally maps characters and
 * updates the member flags. The two small helpers append to the outline of a glyph's default
 * master, so they need a glyph that still has its layers.
 */
#pragma once
// A small font with one glyph of each kind the overview's categories tell apart: empty, simple,
// composite and hybrid outlines, a glyph without layers, unmapped and multi-mapped glyphs, a colour glyph
// with its layer glyphs, an SVG glyph, export options, an OpenType class and a validation issue.

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "variation/font_masters.h"

#include <memory>
#include <string>

namespace qm::overview_test {

// Appends a closed right triangle with corners (aLeft, 0), (aLeft + 100, 0) and (aLeft, 100). The
// outline takes ownership of the contour.
inline void AddTriangle(TGlyphContainer* aGlyph, double aLeft = 0) {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    contour->AddNewPointDouble(aLeft, 0, true);
    contour->AddNewPointDouble(aLeft + 100, 0, true);
    contour->AddNewPointDouble(aLeft, 100, true);
    contour->SetClosed(true);
    aGlyph->DefaultMaster()->Outline()->Elements().AddPath(std::move(contour));
}

// Appends one component that refers to aMember. Each call adds another, so two calls give a
// composite of two members.
inline void AddMember(TGlyphContainer* aGlyph, TGlyphContainer* aMember) {
    aGlyph->DefaultMaster()->Outline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(
        aMember);
}

// The glyph order; aNotdefFirst names glyph 0 ".notdef" and glyph 14 "spare", else "first" and ".notdef".
enum TTestGlyph : int32_t {
    // Values start at 0 without gaps and double as glyph indices. A new entry also needs its name
    // at the same position in kNames.
    kFirst,
    kSpace,
    kA,
    kAacute,
    kAcute,
    kHybrid,
    kNoLayers,
    kColr,
    kColrLayer0,
    kColrLayer1,
    kSvg,
    kHidden,
    kDesktop,
    kMark,
    kLast,
    // Not a glyph but the number of them, 15, which bounds the creation loop.
    kGlyphCount
};

// Fills an empty font (a font manager's own, say) with the glyphs above.
inline void FillOverviewTestFont(TFontContainer& aFont, bool aNotdefFirst) {
    TFontContainer* font = &aFont;
    // The loop below uses each glyph's default master, so the master is added before the first
    // glyph.
    font->FontMasters()->AddDefault();
    // The first and last names stay blank here because they depend on aNotdefFirst.
    static const char16_t* const kNames[] = {u"",       u"space",    u"A",       u"Aacute",  u"acute",
                                             u"hybrid", u"nolayers", u"colr",    u"colr.l0", u"colr.l1",
                                             u"svg",    u"hidden",   u"desktop", u"mark",    u""};
    for (int32_t i = 0; i < kGlyphCount; ++i) {
        TGlyphContainer* glyph = font->AddGlyph();
        glyph->fName = kNames[i];
        glyph->SetOTTypeCalc(TGlyphOpenTypeType::gotBase);
        // Every glyph gets a different width: index 1 has 510 and index 14 has 640.
        glyph->DefaultMaster()->Metrics()->InitAW(500 + 10 * i);
    }
    font->Items(kFirst)->fName = aNotdefFirst ? u".notdef" : u"first";
    font->Items(kLast)->fName = aNotdefFirst ? u"spare" : u".notdef";
    for (int32_t i : {kFirst, kA, kAcute, kColrLayer0, kColrLayer1, kHidden, kDesktop, kMark}) {
        AddTriangle(font->Items(i));
    }
    AddMember(font->Items(kAacute), font->Items(kA));
    AddMember(font->Items(kAacute), font->Items(kAcute));
    font->Items(kAacute)->fAutoAttach = true;
    // A contour of its own plus a member makes this glyph a hybrid, whereas Aacute has members
    // only.
    AddTriangle(font->Items(kHybrid));
    AddMember(font->Items(kHybrid), font->Items(kAcute));
    // Cleared only after the loop has set the metrics through the default master.
    font->Items(kNoLayers)->Layers()->Clear();
    font->Items(kColr)->ColorGlyphs()->Add(font->Items(kColrLayer0), 0);
    font->Items(kColr)->ColorGlyphs()->Add(font->Items(kColrLayer1), 1);
    static const char kSvgText[] = "<svg/>";
    // The size of the array counts the terminating zero, so 6 of its 7 bytes are written.
    font->Items(kSvg)->SVGDocument().Write(kSvgText, sizeof kSvgText - 1);
    font->Items(kHidden)->fExportOptions = TGlyphExportOptions{TGlyphExportOption::eoNone};
    font->Items(kDesktop)->fExportOptions = TGlyphExportOptions{TGlyphExportOption::eoDesktop};
    font->Items(kMark)->fOTType = TGlyphOpenTypeType::gotMark;
    font->Items(kA)->fHasValidationIssues = true;

    font->AddCharacter(0x20, kSpace);
    font->AddCharacter(0x41, kA);
    font->AddCharacter(0xC1, kAacute);
    // Three characters share this glyph; 0xFDD0 is a Unicode noncharacter.
    font->AddCharacter(0x100, kHybrid);
    font->AddCharacter(0x101, kHybrid);
    font->AddCharacter(0xFDD0, kHybrid);
    font->AddCharacter(0x42, kNoLayers);
    font->AddCharacter(0x2600, kColr);
    // Runs after the last member is added, so the flags reflect the finished composites.
    font->UpdateGlyphMemberFlags();
}

// For tests that need a font of their own; the caller owns the result.
inline std::unique_ptr<TFontContainer> BuildOverviewTestFont(bool aNotdefFirst) {
    auto font = std::make_unique<TFontContainer>();
    FillOverviewTestFont(*font, aNotdefFirst);
    return font;
}

} // namespace qm::overview_test
