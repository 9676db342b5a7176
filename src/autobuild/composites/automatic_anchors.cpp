// The anchors of composites without member offsets: placed per master layer from the glyph outlines.
// Marks get a mark-side anchor of the class their canonical combining class calls for (and stacking
// marks a base-side one of the same class); base letters a "top" and a "bottom" anchor and one of the
// mark's class. Positions come from the slanted box, the x-height and cap height, the italic angle and
// outline probes at chosen heights, with rules for letters whose stems or bowls are off centre.

#include "autobuild/composites/glyph_composer.h"
#include "autobuild/composites/glyph_composer_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/glyph_metrics.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_base.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace qm {

namespace {

// The box in font coordinates, where y grows upwards: the rectangle's Top is the smaller y and
// becomes yMin, its Bottom becomes yMax.
struct TAnchorBox {
    double xMin, yMin, xMax, yMax;
    explicit TAnchorBox(const TDoubleRect& r) : xMin(r.Left), yMin(r.Top), xMax(r.Right), yMax(r.Bottom) {}
    double cx() const { return (xMin + xMax) / 2; }
    double cy() const { return (yMin + yMax) / 2; }
    double W() const { return xMax - xMin; }
};

// The outline probes of one layer; a failed probe leaves the value it would have set.
class TAnchorProbes {
public:
    // The outline is borrowed, not owned, so a probe object must not outlive its layer.
    explicit TAnchorProbes(TOutlineBase* aOutline) : fOutline(aOutline) {}
    bool L(double aY, TCoordinatePoint& aPoint) const {
        return fOutline->HasPointOnOutlineMostLeft(aY, aPoint);
    }
    bool R(double aY, TCoordinatePoint& aPoint) const {
        return fOutline->HasPointOnOutlineMostRight(aY, aPoint);
    }
    bool S(double aY, TCoordinatePoint& aPoint) const {
        return fOutline->HasPointOnCenterLeftStem(aY, aPoint);
    }
    bool V(double aX, TCoordinatePoint& aPoint) const {
        return fOutline->HasPointOnOutlineVertTopBot(aX, aPoint);
    }
    // Both outermost crossings at that height.
    bool LR(double aY, TCoordinatePoint& aLeft, TCoordinatePoint& aRight) const {
        // If the left probe hits and the right one misses, aLeft is already changed although the
        // result is false, so the points may be used only after true.
        return L(aY, aLeft) && R(aY, aRight);
    }

private:
    TOutlineBase* fOutline;
};

// The range test comes before the cast because char16_t would cut off higher code points: U+10041
// would become U+0041 and pass for "A".
bool IsLatinLetterOf(int32_t aCodePoint, std::u16string_view aLetters) {
    return aCodePoint >= 0 && aCodePoint < 0x10000 &&
           aLetters.find(static_cast<char16_t>(aCodePoint)) != std::u16string_view::npos;
}

} // namespace

// Sets the angle and its tangent, the shared state that Slant and the skewed boxes depend on, so
// it must run for a layer before its positions are computed. Both start at 0, so a layer without a
// location or metrics counts as upright instead of inheriting the previous layer's slant.
void TGlyphComposerManager::SetItalicFromLayer(TGlyphLayerMaster* aLayer) {
    fItalicAngle = 0;
    fItalicVector = 0;
    if (aLayer == nullptr || fFontContainer->FontMasters() == nullptr) {
        return;
    }
    const TBaseLayer* location = aLayer->BaseLayer();
    if (location == nullptr) {
        return;
    }
    const std::unique_ptr<TMetricsInstance> metrics = fFontContainer->FontMasters()->MetricsNeeded(location);
    if (metrics == nullptr || metrics->MetricsEx() == nullptr) {
        return;
    }
    const double degrees = metrics->MetricsEx()->fItalicAngle;
    // Tiny angles count as upright. Angles beyond 80 degrees are ignored too, as the tangent grows
    // without limit towards 90 and would throw anchors far off the glyph.
    if (std::abs(degrees) > 0.001 && std::abs(degrees) <= 80) {
        fItalicAngle = degrees * std::numbers::pi / 180;
        fItalicVector = std::tan(fItalicAngle);
    }
}

// Moves an x from height aY0 to height aY1 along the italic slant. A font leaning right has a
// negative angle: at -12 degrees the tangent is about -0.2126, so going up 500 units turns x = 300
// into 406. Upright fonts get aX back unchanged.
double TGlyphComposerManager::Slant(double aX, double aY0, double aY1) const {
    return aX - RoundToInt(fItalicVector * (aY1 - aY0));
}

// Writes one anchor of a class, on the mark side or the base side. An existing anchor that is not
// null is kept unless aOverride is set, so by default anchors already placed survive.
void TGlyphComposerManager::SetAnchor(TGlyphLayerMaster* aLayer, TAnchorClass* aClass, bool aMark,
                                      bool aOverride, double aX, double aY) {
    TGlyphAnchors* anchors = FeatureSet->Anchors();
    TGlyphContainer* glyph = aLayer->Glyph();
    TOTGPOSAnchor* anchor = anchors->FindAnchor(glyph, aClass, aMark, 0, aLayer->BaseLayer());
    if (anchor != nullptr && !anchor->fIsNULL && !aOverride) {
        return;
    }
    // A null anchor counts as absent: it is forced into existence like a missing one and then
    // filled in, even without override.
    if (anchor == nullptr || anchor->fIsNULL) {
        anchor = anchors->ForceAnchor(aLayer, aClass, aMark, 0);
    }
    anchor->fIsNULL = false;
    anchor->fXCoord = RoundToAnchorCoord(aX);
    anchor->fYCoord = RoundToAnchorCoord(aY);
    // Reached only after a real change; the early return above leaves the glyph unnotified.
    glyph->AnchorsChanged();
}

// Places the anchors of a mark glyph on one layer. Two boxes are in play: O is the layer's own
// slanted box, P the reference box passed in. The switch only collects class and position, and the
// anchors are written at the end; a class left null writes nothing.
void TGlyphComposerManager::AddMarkAnchors(TGlyphLayerMaster* aLayer, int32_t aMark,
                                           const TUnicodeMapping& aEntry, const TDoubleRect& aReference,
                                           bool aForceOverride) {
    if (aEntry.GeneralCategory == TGeneralCategory::gcNonspacingMark) {
        // A nonspacing mark must not advance the pen, so its advance width is set to 0 before
        // anything is measured.
        aLayer->Metrics()->InitAW(0);
    }
    SetItalicFromLayer(aLayer);
    const TGlyphMetrics metrics = fFontContainer->GetMetricsByGlyphNameEx(aLayer);
    const double xH = metrics.xHeight();
    const double cH = metrics.CapHeight();
    const TAnchorBox O(aLayer->Outline()->VisualBoundingBoxSkewed(fItalicAngle));
    const TAnchorBox P(aReference);
    const TAnchorProbes probes(aLayer->Outline());
    const bool override = fOverrideAnchors || aForceOverride;
    const double s16 = fSize16;

    // The cedilla also gets base-side anchors, so that a bottom mark or an ogonek can attach to
    // it. These two follow fOverrideAnchors alone, and the block is skipped when override is
    // forced.
    if (aMark == 0x0327 && !aForceOverride) {
        SetAnchor(aLayer, AnchorClassBottom(), false, fOverrideAnchors,
                  Slant(P.cx(), P.cy(), P.yMin - fSize100), P.yMin - fSize100);
        SetAnchor(aLayer, AnchorClassOgonek(), false, fOverrideAnchors,
                  Slant(P.xMin + P.W() * 0.4, P.cy(), P.yMin), P.yMin);
    }

    TAnchorClass* markClass = nullptr;
    double markX = 0;
    double markY = 0;
    TAnchorClass* stackClass = nullptr;
    double stackX = 0;
    double stackY = 0;
    TCoordinatePoint point;
    switch (aEntry.CanonicalCombiningClass) {
    case 1:
        markClass = AnchorClassOverlay();
        markX = P.cx();
        markY = P.cy();
        break;
    case 230: {
        // Marks drawn above the capitals attach at cap height, the others at x-height. With an
        // x-height of 500 and a cap height of 700, a mark starting at 720 gets 700 and one
        // starting at 550 gets 500.
        const double yM = O.yMin > cH ? cH : xH;
        double x0 = P.cx();
        // Grave forms attach right of their centre and acute forms left of it, towards the lower
        // end of the stroke. For a box from 100 to 250 that is x = 200 for a grave and 150 for an
        // acute, before the slant.
        if (aMark == 0x0300 || aMark == 0x030F) {
            x0 = P.xMin + P.W() * 2 / 3;
        } else if (aMark == 0x0301 || aMark == 0x030B) {
            x0 = P.xMin + P.W() * 1 / 3;
        }
        markClass = AnchorClassTop();
        markX = Slant(x0, P.cy(), yM);
        markY = yM;
        // A second mark attaches to this base-side anchor of the same class. It lies s16 below the
        // mark's top, on the same slanted line as the mark-side one.
        stackClass = AnchorClassTop();
        stackX = Slant(x0, P.cy(), O.yMax - s16);
        stackY = O.yMax - s16;
        break;
    }
    case 232:
        markClass = AnchorClassTopRight();
        // This mark uses the plain corner of its reference box; others of the class attach near
        // their left edge at x-height.
        if (aMark == 0x0315) {
            markX = P.xMin;
            markY = P.yMax;
        } else {
            markX = Slant(P.xMin + s16, P.cy(), xH);
            markY = xH;
        }
        break;
    case 216:
        markClass = AnchorClassHorn();
        markX = P.xMin + s16;
        markY = xH;
        if (aMark == 0x031B) {
            markX = Slant(P.xMin + s16, P.cy(), xH);
            // Starts from x-height and moves the anchor onto the outline found at that x; if the
            // probe misses, x-height stays.
            if (probes.V(markX, point)) {
                markY = point.Y;
            }
        }
        break;
    case 220:
        // markY is left at 0, so marks below attach at the baseline. The stacking anchor lies s16
        // above the mark's lowest point, where the next mark below joins.
        markClass = AnchorClassBottom();
        markX = Slant(P.cx(), P.cy(), 0);
        stackClass = AnchorClassBottom();
        stackX = Slant(O.cx(), O.cy(), O.yMin + s16);
        stackY = O.yMin + s16;
        break;
    case 202:
        if (aMark == 0x0327) {
            markClass = AnchorClassCedilla();
            markX = Slant(P.cx(), P.cy(), 0);
            // The centre of the stem at the baseline is preferred to the centre of the box,
            // because the hook makes a cedilla lopsided.
            if (probes.S(0, point)) {
                markX = point.X;
            }
            stackClass = AnchorClassCedilla();
            stackX = Slant(Slant(P.cx(), P.cy(), 0), 0, O.yMin + s16);
            stackY = O.yMin + s16;
        } else if (aMark == 0x0328) {
            markClass = AnchorClassOgonek();
            markX = P.xMin + P.W() * 0.2;
            // The fixed share of the width is a fallback; a hit near the top of the mark gives the
            // real edge of the stroke.
            if (probes.R(P.yMax - s16, point)) {
                markX = RoundToInt(point.X);
            }
            if (!aForceOverride) {
                stackClass = AnchorClassOgonek();
                stackX = O.xMin + P.W() * 0.8;
                if (probes.R(P.yMin - s16, point)) {
                    stackX = RoundToInt(point.X);
                }
                stackY = O.yMin - s16;
            }
        } else {
            // Other marks of this class are treated like ordinary marks below, but get no stacking
            // anchor.
            markClass = AnchorClassBottom();
            markX = Slant(P.cx(), P.cy(), 0);
        }
        break;
    // Marks of the remaining combining classes get no anchor here.
    default:
        break;
    }
    if (stackClass != nullptr) {
        SetAnchor(aLayer, stackClass, false, override, stackX, stackY);
    }
    if (markClass != nullptr) {
        SetAnchor(aLayer, markClass, true, override, markX, markY);
    }
}

// Places the top and bottom anchors of a base letter and then one for the class of aMark. The
// pattern throughout is a default taken from the box, replaced by a probed position when the
// outline is hit. Probed centres are slanted from the probe's height to the anchor's height.
void TGlyphComposerManager::AddBaseAnchors(TGlyphLayerMaster* aLayer, int32_t aBase,
                                           const TUnicodeMapping& aEntry, const TGlyphComposer& aComposer,
                                           int32_t aMark) {
    int32_t b = aBase;
    // A base drawn as a small capital has the shape of the capital, so "a" to "z" are mapped to
    // "A" to "Z" (0x61 - 32 = 0x41) and follow the capitals' rules.
    if (aComposer.BaseAsSmallCap() && b >= 0x0061 && b <= 0x007A) {
        b -= 32;
    }
    SetItalicFromLayer(aLayer);
    const TGlyphMetrics metrics = fFontContainer->GetMetricsByGlyphNameEx(aLayer);
    const double xH = metrics.xHeight();
    const double cH = metrics.CapHeight();
    const TAnchorBox B(aLayer->Outline()->VisualBoundingBoxSkewed(fItalicAngle));
    const TAnchorProbes probes(aLayer->Outline());
    const double s16 = fSize16;
    const double s100 = fSize100;
    TCoordinatePoint left;
    TCoordinatePoint right;

    // Top.
    double topY = 0;
    if (aComposer.BaseAsSmallCap() || aEntry.GeneralCategory == TGeneralCategory::gcUppercaseLetter) {
        topY = cH;
    } else if (aEntry.GeneralCategory == TGeneralCategory::gcLowercaseLetter) {
        topY = xH;
    }
    // The nominal height holds while the glyph ends close to it, so small overshoots do not make
    // anchors uneven. With s100 at 10 and an x-height of 500, a top of 508 keeps 500, while a top
    // of 530 moves the anchor to 530.
    if (std::abs(topY - B.yMax) > s100) {
        topY = B.yMax;
    }
    double topX = Slant(B.cx(), B.cy(), topY);
    // For these letters the centre of the box is not the centre of the top, so the middle of the
    // outline just below the top is used. If it is probed at 180 and 260, the anchor goes to 220
    // before the slant.
    if (IsLatinLetterOf(b, u"ACJLOQacefhijklt")) {
        const double y = B.yMax - s16;
        if (probes.LR(y, left, right)) {
            topX = Slant(RoundToInt((left.X + right.X) / 2), y, topY);
        }
    } else if (b == u'b') {
        // The mark belongs over the bowl, not over the ascender, so the anchor drops to x-height.
        // The probe halfway between x-height and cap height finds the right edge of the stem: an
        // edge at 120 and a box ending at 480 give 300.
        topY = xH;
        const double y = (xH + cH) / 2;
        if (probes.R(y, right)) {
            topX = Slant(RoundToInt((right.X + B.xMax) / 2), y, topY);
        }
    } else if (b == u'd') {
        // The mirror image of "b": the middle between the box's left side and the left edge of the
        // ascender. A side at 40 and an edge at 380 give 210.
        topY = xH;
        const double y = (xH + cH) / 2;
        if (probes.L(y, left)) {
            topX = Slant(RoundToInt((left.X + B.xMin) / 2), y, topY);
        }
    } else if (IsLatinLetterOf(b, u"BDR")) {
        const double y1 = B.yMax - s16;
        if (probes.LR(y1, left, right)) {
            topX = Slant(RoundToInt((left.X + right.X) / 2), y1, topY);
        }
        // The bowl curves away from the top, so the width right at the edge is too narrow. Two
        // lower probes are taken as well and the rightmost centre wins; a missed probe changes
        // nothing.
        for (const double y : {B.yMax - s100, B.yMax - 3 * s100}) {
            if (probes.LR(y, left, right)) {
                topX = std::max(topX, Slant(RoundToInt((left.X + right.X) / 2), y, topY));
            }
        }
    } else if (b == 0x00C6) {
        // The top of this letter is mostly the arm on the right, so the anchor sits at 30 % of the
        // width there: a top from 200 to 800 gives 380.
        const double y = B.yMax - s16;
        if (probes.LR(y, left, right)) {
            topX = Slant(RoundToInt(left.X + (right.X - left.X) * 0.3), y, topY);
        }
    }
    SetAnchor(aLayer, AnchorClassTop(), false, fOverrideAnchors, RoundToInt(topX), RoundToInt(topY));

    // Bottom.
    double botY = 0;
    // The baseline is kept unless the glyph ends more than s100 away from it, above or below, so a
    // round letter's small overshoot still gives 0.
    if (std::abs(B.yMin) > s100) {
        botY = B.yMin;
    }
    double botX = Slant(B.cx(), B.cy(), botY);
    if (IsLatinLetterOf(b, u"fgjlrt")) {
        const double y = B.yMin + s16;
        if (probes.LR(y, left, right)) {
            botX = RoundToInt((left.X + right.X) / 2);
        }
        botX = Slant(botX, y, botY);
    } else if (IsLatinLetterOf(b, u"BD")) {
        const double y1 = B.yMin + s16;
        if (probes.LR(y1, left, right)) {
            botX = Slant(RoundToInt((left.X + right.X) / 2), y1, botY);
        }
        // As at the top, the curve hides the bowl's width at the very edge, so the rightmost of up
        // to three centres is taken.
        for (const double y : {B.yMin + s100, B.yMin + 3 * s100}) {
            if (probes.LR(y, left, right)) {
                botX = std::max(botX, Slant(RoundToInt((left.X + right.X) / 2), y, botY));
            }
        }
    } else if (b == u'y') {
        // The descender is ignored: the anchor stays at the baseline, midway between the right
        // edge of the outline there and the right side of the box.
        botY = 0;
        if (probes.R(0, right)) {
            botX = RoundToInt((right.X + B.xMax) / 2);
        }
    }
    SetAnchor(aLayer, AnchorClassBottom(), false, fOverrideAnchors, RoundToInt(botX), RoundToInt(botY));

    // The anchor of the mark's own class.
    const TUnicodeMapping* markEntry =
        GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(aMark) : nullptr;
    // The top and bottom anchors are already set by now; an unknown mark only loses the anchor of
    // its own class.
    if (markEntry == nullptr) {
        return;
    }
    TAnchorClass* anchorClass = nullptr;
    double x = 0;
    double y = 0;
    TCoordinatePoint point;
    // The same test as for botY, repeated because botY is forced to 0 for "y", while a cedilla or
    // an ogonek has to go to the real lower end.
    const double lowY = std::abs(B.yMin) > s100 ? B.yMin : 0;
    // Classes 230 and 220 have no case here, because the anchors they use are the top and bottom
    // ones set above.
    switch (markEntry->CanonicalCombiningClass) {
    case 1:
        anchorClass = AnchorClassOverlay();
        x = B.cx();
        y = B.cy();
        // The short stroke crosses one stem rather than the middle of the letter, so x is measured
        // from a probed stem edge, fSize140 inwards. Where the probe misses, the centre of the box
        // remains.
        if (aMark == 0x0335) {
            if (IsLatinLetterOf(b, u"BDR")) {
                if (probes.L(B.cy(), point)) {
                    x = point.X + fSize140;
                }
            } else if (b == u'G') {
                // A quarter of the cap height aims at the right-hand stem in the lower half of the
                // letter.
                y = cH / 4;
                if (probes.R(y, point)) {
                    x = point.X - fSize140;
                }
            } else if (IsLatinLetterOf(b, u"HY")) {
                // The stroke goes a quarter of the way from x-height to cap height: heights of 500
                // and 700 give 550.
                y = xH + (cH - xH) * 0.25;
                x = Slant(B.cx(), B.cy(), y);
            } else if (b == u'd') {
                // Halfway between x-height and cap height the probe meets just the ascender, so
                // the bowl cannot disturb the edge. "b" and "h" below do the same from the left
                // side.
                y = (xH + cH) / 2;
                if (probes.R(y, point)) {
                    x = point.X - fSize140;
                }
            } else if (IsLatinLetterOf(b, u"bh")) {
                y = (xH + cH) / 2;
                if (probes.L(y, point)) {
                    x = point.X + fSize140;
                }
            } else if (IsLatinLetterOf(b, u"Jjr")) {
                if (probes.S(B.cy(), point)) {
                    x = point.X;
                }
            } else if (IsLatinLetterOf(b, u"gy")) {
                // The stroke crosses the descender, so y lies below the baseline by four times
                // s16.
                y = -4 * s16;
                x = Slant(B.cx(), B.cy(), y);
            }
        }
        break;
    case 202:
        if (aMark == 0x0327) {
            anchorClass = AnchorClassCedilla();
            y = lowY;
            x = Slant(botX, B.cy(), y);
            const double y1 = y + s16;
            if (probes.LR(y1, left, right)) {
                x = Slant(RoundToInt((left.X + right.X) / 2), y1, y);
            }
            // These letters stand on two legs, so the centre found above falls into the gap
            // between them: edges at 60 and 640 give 350. The centre of the left stem replaces it.
            if (IsLatinLetterOf(b, u"Hh") && probes.S(y1, point)) {
                x = Slant(point.X, y1, y);
            }
        } else if (aMark == 0x0328) {
            anchorClass = AnchorClassOgonek();
            y = lowY;
            // The ogonek hangs from the right end of the letter: first a point just inside the
            // box, then the outline's right edge a little above the lower end.
            x = Slant(B.xMax - s16, B.cy(), y);
            const double y1 = y + s16;
            if (probes.R(y1, point)) {
                x = Slant(RoundToInt(point.X), y1, y);
            }
        }
        break;
    case 216:
        anchorClass = AnchorClassHorn();
        y = B.yMax - s100;
        x = Slant(B.xMax - s16, B.cy(), y);
        if (probes.R(y, point)) {
            x = RoundToInt(point.X);
        }
        break;
    case 232:
        anchorClass = AnchorClassTopRight();
        y = b == u't' ? B.yMax + 2 * s100 : B.yMax;
        x = B.xMax - s16;
        if (probes.R(y, point)) {
            x = RoundToInt(point.X);
        }
        if (aMark == 0x0315) {
            // This mark stands clear of the letter: from the edge probed below the top it goes 30
            // % of the way to the box's right side plus 1.2 times s100. An edge at 200, a side at
            // 300 and an s100 of 10 give 242.
            const double y2 = B.yMax - s100;
            if (probes.R(y2, point)) {
                x = Slant(RoundToInt(point.X + (B.xMax - point.X) * 0.3 + s100 * 1.2), y2, y);
            }
        }
        break;
    default:
        break;
    }
    if (anchorClass != nullptr) {
        SetAnchor(aLayer, anchorClass, false, fOverrideAnchors, RoundToInt(x), RoundToInt(y));
    }
}

// The entry for a base glyph: checks the letter and then handles its master layers. A glyph whose
// state says its anchors are processed is left alone; this method reads that state but does not
// set it.
void TGlyphComposerManager::AddBaseAnchorsForMark(TGlyphContainer* aBaseGlyph,
                                                  const TGlyphComposer& aComposer, int32_t aBase,
                                                  int32_t aMark) {
    if (aBaseGlyph == nullptr || aBaseGlyph->fStates.Contains(TGlyphContainerState::gsProcessedAnchors)) {
        return;
    }
    int32_t b = aBase;
    // The dotless i and j take the rules of "i" and "j", which are found by code point in the
    // letter lists.
    if (b == 0x0131) {
        b = 0x0069;
    } else if (b == 0x0237) {
        b = 0x006A;
    }
    const TUnicodeMapping* entry =
        GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(b) : nullptr;
    // Only upper and lower case letters are handled, because AddBaseAnchors has a nominal top
    // height for just these two categories.
    if (entry == nullptr || (entry->GeneralCategory != TGeneralCategory::gcUppercaseLetter &&
                             entry->GeneralCategory != TGeneralCategory::gcLowercaseLetter)) {
        return;
    }
    for (TGlyphLayerMaster* layer : *aBaseGlyph->Layers()) {
        // Layers that are not masters are skipped. The italic state is set anew inside the call,
        // so masters with different angles do not affect one another.
        if (layer->IsMaster()) {
            AddBaseAnchors(layer, b, *entry, aComposer, aMark);
        }
    }
}

} // namespace qm
