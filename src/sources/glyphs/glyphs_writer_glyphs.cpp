// The glyphs of a .glyphs document: the glyph's own keys, a layer per master layer, and in each layer its
// anchors and shapes (paths with their nodes, components with their placement).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/export_options.h"
#include "geometry/contour_measures.h"
#include "geometry/outline_contours.h"
#include "layout/model/feature_set.h"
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
#include "rtl/format.h"
#include "sources/glyphs/glyphs_writer.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <cmath>

namespace qm {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Picks the anchor name from the class, the side and the index. A cursive set ignores aIndex and
// aCount, so its anchors share one name. Otherwise a class "top" gives "top" on the base side and
// "_top" on the mark side. The class is dereferenced unchecked: AddAnchors must drop sets without
// one before it calls this.
std::u16string AnchorName(const TVarAnchorSet& aSet, int32_t aIndex, int32_t aCount) {
    const TAnchorClass& anchorClass = *aSet.AnchorClass();
    if (anchorClass.IsCursive()) {
        // The names by which the reader, glyphsLib and ufo2ft know cursive anchors.
        return aSet.AnchorType() == TAnchorType::atEntry ? u"entry" : u"exit";
    }
    std::u16string name = aSet.Mark() ? u"_" + anchorClass.Name() : anchorClass.Name();
    // The suffix counts from 1 while aIndex counts from 0: with three anchors of "top", index 0
    // becomes "top_1" and index 2 "top_3". A set with a single anchor keeps the bare name.
    if (aCount > 1) {
        name += Format(u"_%d", {aIndex + 1});
    }
    return name;
}

} // namespace

// Replaces whatever aNodes held, one text per point in contour order. For a quadratic contour with
// (0,0) on, (50,100) off and (100,0) on, the texts are "(0,0,l)", "(50,100,o)" and "(100,0,q)":
// the first point follows the last one, which is on the curve, so it ends a line. The last text
// ends in "qs" if GetPointInfo finds the point smooth.
void AssignNodeList(TNodeList& aNodes, const TContour& aContour) {
    aNodes.clear();
    aNodes.reserve(static_cast<size_t>(aContour.Count()));
    // One letter serves the whole contour, since the curve kind belongs to the contour and not to
    // its points.
    const char16_t curve = aContour.BezierCurve() == TBezierCurve::bcCubicCFF ? u'c' : u'q';
    std::u16string text;
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        const TTrueTypePoint& point = *aContour.Items(i);
        text.clear();
        text += u'(';
        AppendNumber(text, point.Coordinate.X);
        text += u',';
        AppendNumber(text, point.Coordinate.Y);
        text += u',';
        // Off-curve points are sorted out first, so the look at the predecessor below decides
        // between line and curve for on-curve points only.
        if (!point.OnCurve) {
            text += u'o';
        } else if (aContour.PointBefore(i)->OnCurve) {
            text += u'l';
        } else {
            text += curve;
            if (GetPointInfo(aContour, i).IsSmooth) {
                text += u's';
            }
        }
        text += u')';
        aNodes.push_back(text);
    }
}

// The matrix is read row by row: m[0], m[1], m[2] give x' and m[3], m[4], m[5] give y', with the
// translation last in each row. A quarter turn (0, -1 / 1, 0) comes out as 90 degrees with both
// scales 1.
TGlyphsComponentPlacement DecomposeGlyphsTransform(const TCompositeMember& aMember) {
    const TCM m = aMember.Matrix();
    const double a = m[0];
    const double b = m[1];
    const double c = m[3];
    const double d = m[4];
    TGlyphsComponentPlacement result;
    result.X = m[2];
    result.Y = m[5];
    // Rows: (a, b) = sx (cos t, -sin t) and (c, d) = sy (sin t, cos t). Of the two readings (sy positive
    // or negative) the one with the smaller angle is taken.
    const double rowY = std::hypot(c, d);
    double angle = 0;
    // With a second row of no length the angle cannot be taken from it and the division by sy
    // below would fail, so the first row supplies the angle and ScaleY is 0.
    if (rowY < 1e-12) {
        angle = std::atan2(-b, a);
        result.ScaleX = std::hypot(a, b);
        result.ScaleY = 0;
    } else {
        double best = 0;
        // The positive reading is tried first and always taken; the negative one replaces it only
        // when its angle is clearly smaller. For (1, 0 / 0, -1) the positive reading needs 180
        // degrees and the negative one 0, so the result is ScaleY -1 without rotation. At 90
        // against -90 degrees the margin keeps the positive reading.
        for (const double sy : {rowY, -rowY}) {
            const double t = std::atan2(c / sy, d / sy);
            if (sy == rowY || std::fabs(t) < std::fabs(best) - 1e-12) {
                best = t;
                result.ScaleY = sy;
            }
        }
        angle = best;
        // The first row is projected on its expected direction (cos, -sin), which keeps the sign:
        // a mirrored (-1, 0 / 0, 1) yields ScaleX -1. A part of the row across that direction is
        // dropped here and shows up in Skew.
        result.ScaleX = a * std::cos(angle) - b * std::sin(angle);
    }
    result.AngleDegrees = angle * kDegreesPerRadian;
    const double rowX = std::hypot(a, b);
    // For (1, 0.5 / 0, 1) this is 0.5 / (1.118 * 1), about 0.447. A row of no length has no
    // direction, so the guard gives 0 instead of dividing by zero.
    result.Skew = rowX > 1e-12 && rowY > 1e-12 ? std::fabs(a * c + b * d) / (rowX * rowY) : 0;
    return result;
}

// ---- glyphs

void TGlyphsDictionaryGlyph::Decompose(TFontContainer& aFont, TGlyphContainer& aGlyph) {
    AddPair(u"color", *aGlyph.TagObject());
    if (!GlyphExportsToDesktop(aGlyph.ExportOptions())) {
        AddPair(u"export", 0);
    }
    AddPair(u"glyphname", aGlyph.Name());
    if (aGlyph.Layers()->Count() > 0) {
        AddLayers(aFont, aGlyph);
    }
    AddPairOptional(u"metricBottom", aGlyph.ExpressionBSB(), std::u16string());
    AddPairOptional(u"metricLeft", aGlyph.ExpressionLSB(), std::u16string());
    AddPairOptional(u"metricRight", aGlyph.ExpressionRSB(), std::u16string());
    AddPairOptional(u"metricTop", aGlyph.ExpressionTSB(), std::u16string());
    AddPairOptional(u"metricVertWidth", aGlyph.ExpressionAH(), std::u16string());
    AddPairOptional(u"metricWidth", aGlyph.ExpressionAW(), std::u16string());
    const TCharacterSelection& codepoints = aGlyph.Codepoints();
    // A single code point is written as a plain number, several as a list: U+0041 alone gives 65,
    // U+0041 with U+0391 gives 65 and 913. A glyph without code points gets no key.
    if (codepoints.Count() == 1) {
        AddPair(u"unicode", static_cast<int32_t>(codepoints.Items(0)));
    } else if (codepoints.Count() > 1) {
        TIntegerList list;
        for (int32_t i = 0; i < codepoints.Count(); ++i) {
            list.Add(static_cast<int32_t>(codepoints.Items(i)));
        }
        AddPair(u"unicode", list, true);
    }
}

void TGlyphsDictionaryGlyph::AddLayers(TFontContainer& aFont, TGlyphContainer& aGlyph) {
    TGlyphsStorageList& list = AddList(u"layers");
    for (TGlyphLayerMaster* layer : *aGlyph.Layers()) {
        list.fDicts.AddNew<TGlyphsDictionaryLayer>().Decompose(aFont, aGlyph, *layer);
    }
}

void TGlyphsDictionaryLayer::Decompose(TFontContainer& aFont, TGlyphContainer& aGlyph,
                                       TGlyphLayerMaster& aLayer) {
    AddAnchors(aFont, aGlyph, aLayer);
    const TFontMaster& master = *aLayer.Master();
    // A primary master's layer is tied to its master by layerId alone. The layer of an
    // intermediate master also needs the ID of the master it hangs on and its own coordinates.
    // Without a default master the ID of index 0 is used.
    if (!master.IsPrimary()) {
        const TFontMaster* origin = aFont.FontMasters()->DefaultMaster();
        AddMasterID(u"associatedMasterId", origin != nullptr ? origin->ItemIndex() : 0);
        AddPairDict(u"attr").AddPairOptional(u"coordinates", *master.Coordinates());
        AddPairOptional(u"name", master.Name(), std::u16string());
    }
    AddMasterID(u"layerId", master.ItemIndex());
    const TOutlineMetrics& metrics = *aLayer.Metrics();
    const struct {
        const char16_t* Key;
        TExpressionTarget Target;
        const std::u16string& Expression;
    } expressions[] = {{u"metricBottom", metrics.TargetBSB(), metrics.ExpressionBSB()},
                       {u"metricLeft", metrics.TargetLSB(), metrics.ExpressionLSB()},
                       {u"metricRight", metrics.TargetRSB(), metrics.ExpressionRSB()},
                       {u"metricTop", metrics.TargetTSB(), metrics.ExpressionTSB()},
                       {u"metricVertWidth", metrics.TargetAH(), metrics.ExpressionAH()},
                       {u"metricWidth", metrics.TargetAW(), metrics.ExpressionAW()}};
    // Expressions with another target than the layer are passed over here; those kept on the glyph
    // are written by TGlyphsDictionaryGlyph::Decompose under the same keys.
    for (const auto& row : expressions) {
        if (row.Target == TExpressionTarget::etLayer && !row.Expression.empty()) {
            AddPair(row.Key, row.Expression);
        }
    }
    if (aLayer.Outline()->Elements().Count() > 0) {
        AddShapes(aGlyph, aLayer);
    }
    AddPairOptional(u"width", metrics.IntValueAW(), 0);
}

// Looks up the anchor sets that refer to the glyph, takes each set's anchors for the master of
// this layer and writes a name and position for each valid one. A glyph without sets gets no
// "anchors" key.
void TGlyphsDictionaryLayer::AddAnchors(TFontContainer& aFont, TGlyphContainer& aGlyph,
                                        TGlyphLayerMaster& aLayer) {
    TVarAnchorSetList* sets = nullptr;
    if (!aFont.FeatureSet()->Anchors()->FindByGlyph(&aGlyph, sets) || sets == nullptr) {
        return;
    }
    TGlyphsStorageList& list = AddList(u"anchors");
    for (const TVarAnchorSet* set : *sets) {
        if (set->AnchorClass() == nullptr) {
            continue;
        }
        // The instance is owned by this pointer and anchorList is borrowed from it, so it has to
        // live until the inner loop is done.
        const std::unique_ptr<TVarAnchorLayerInstance> anchors =
            set->AnchorsLayers()->InstanceNeededEx(aLayer.Master());
        TOTGPOSAnchorList* anchorList = anchors != nullptr ? anchors->Anchors() : nullptr;
        if (anchorList == nullptr) {
            continue;
        }
        const int32_t count = set->UsedAnchorCount();
        for (int32_t i = 0; i < count; ++i) {
            TOTGPOSAnchor* anchor = nullptr;
            // An invalid anchor is skipped without renumbering the rest: if the second of three is
            // invalid, "top_1" and "top_3" are written.
            if (!anchorList->ValidAnchor(i, anchor)) {
                continue;
            }
            TGlyphsDictionaryBase& dict = list.AddDict();
            dict.AddPair(u"name", AnchorName(*set, i, count));
            dict.AddTuple2(u"pos", static_cast<int32_t>(anchor->fXCoord),
                           static_cast<int32_t>(anchor->fYCoord));
        }
    }
}

void TGlyphsDictionaryLayer::AddShapes(TGlyphContainer& aGlyph, TGlyphLayerMaster& aLayer) {
    TGlyphsStorageList& list = AddList(u"shapes");
    for (const TOutlineElement* element : aLayer.Outline()->Elements()) {
        if (element->ElementType() == TElementType::etPath) {
            list.fDicts.AddNew<TGlyphsDictionaryShape>().AddPath(
                static_cast<const TOutlinePath*>(element)->Contour());
        } else if (element->ElementType() == TElementType::etComponent) {
            const TCompositeMember& member =
                static_cast<const TOutlineComponent*>(element)->CompositeMember();
            // This test has to come before AddNew, so that no empty dictionary is left in the
            // list, and before AddComponent, which dereferences the glyph to write "ref".
            if (GetMemberGlyph(&member) == nullptr) {
                TWarningCollector::AddFmt(
                    u".glyphs export: a component without glyph is left out of the glyph %s",
                    {aGlyph.Name()});
                continue;
            }
            list.fDicts.AddNew<TGlyphsDictionaryShape>().AddComponent(aGlyph, member);
        }
    }
}

void TGlyphsDictionaryShape::AddPath(const TContour& aContour) {
    if (aContour.Closed()) {
        AddPair(u"closed", 1);
    }
    AssignNodeList(AddNodes(u"nodes").fNodes, aContour);
}

void TGlyphsDictionaryShape::AddComponent(const TGlyphContainer& aGlyph, const TCompositeMember& aMember) {
    const TGlyphsComponentPlacement placement = DecomposeGlyphsTransform(aMember);
    // Skew brings a warning only; the component is still written with the nearest scale and
    // rotation found.
    if (placement.Skew > 1e-7) {
        TWarningCollector::AddFmt(
            u".glyphs export: a component of the glyph %s is skewed; the skew is not written",
            {aGlyph.Name()});
    }
    if (placement.AngleDegrees != 0) {
        AddPair(u"angle", placement.AngleDegrees);
    }
    // Offsets are rounded to whole units before the test, so a shift of (0.3, -0.2) counts as none
    // and leaves the key out.
    const int32_t x = RoundToInt(placement.X);
    const int32_t y = RoundToInt(placement.Y);
    if (x != 0 || y != 0) {
        AddTuple2(u"pos", x, y);
    }
    AddPair(u"ref", GetMemberGlyph(&aMember)->Name());
    // Within 1e-7 of 1, with room for the rounding of a value such as 1.0000001.
    constexpr double kScaleTolerance = 1e-7 + 1e-12;
    // One factor off 1 is enough to write both, as the tuple has no place for a single one: a
    // mirrored component gets (-1, 1).
    if (std::fabs(placement.ScaleX - 1) > kScaleTolerance ||
        std::fabs(placement.ScaleY - 1) > kScaleTolerance) {
        AddTuple2(u"scale", placement.ScaleX, placement.ScaleY);
    }
}

} // namespace qm
