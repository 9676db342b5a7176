// What a glyph layer reports about its selection and its metrics, and the boolean operations on its
// contours with the overlap removal built on them.
#include "outline/glyph_layer.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/unicode/unicode_names.h"
#include "geometry/boolean/combiner.h"
#include "geometry/contour_conversion.h"
#include "geometry/contour_measures.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "geometry/plane_geometry.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_issues.h"
#include "outline/outline_metrics.h"
#include "outline/selection_boxes.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>

namespace qm {

namespace {

// The outline's box may not leave the range of the glyf table's 16-bit coordinates.
constexpr double kLowestCoordinate = -16384;
// Both ends are allowed values, since the check compares with strict < and >: a box reaching
// exactly 16383 passes.
constexpr double kHighestCoordinate = 16383;
// Shares of the em beyond which a box edge or a side bearing is implausible.
constexpr double kFarBeyondEm = 0.9;
// An advance must exceed this share of the em before negative side bearings are judged; at 1000
// units per em that means more than 100 units.
constexpr double kSomeWidthEm = 0.1;
// Absolute tolerance in font units, used where a layer's metrics are compared with those of a
// colour glyph's layer.
constexpr double kSameMetric = 1e-4;
// The combiner's budget for uniting a whole outline: per element, and on top.
constexpr int32_t kOverlapTimeoutPerElement = 3000;
// With the share per element, an outline of 40 elements gets 3000 * 40 + 10000 = 130000.
constexpr int32_t kOverlapTimeoutBase = 10000;

bool SameValue(double a, double b) {
    return std::fabs(a - b) < kSameMetric;
}

// Answers 0 when there is no font or it has no global metrics, so callers need no null check of
// their own.
int32_t UnitsPerEmOf(TFontContainer* aFont) {
    return aFont != nullptr && aFont->GlobalMetrics() != nullptr ? aFont->GlobalMetrics()->fUnitsPerEm : 0;
}

// A character of the glyph needs an advance, and the glyph is not a mark that may go without one.
bool NeedsPositiveAdvance(TGlyphContainer* aGlyph) {
    // Without a glyph or the table of Unicode names nothing can be said about the characters, so
    // no advance is demanded.
    if (aGlyph == nullptr || GlobalUnicodeNames == nullptr ||
        aGlyph->OTTypeUsed() == TGlyphOpenTypeType::gotMark) {
        return false;
    }
    // One code point that needs an advance is enough, whatever the others say. A glyph without
    // code points falls through to false.
    for (int32_t codePoint : aGlyph->Codepoints()) {
        const TUnicodeMapping* mapping = GlobalUnicodeNames->GetUnicodeCodePointInfo(codePoint);
        if (mapping != nullptr && mapping->RequiresPositiveAW()) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Selection reports

void TBaseGlyphLayer::GetSelectedPointInfo(bool& SameX, bool& SameY, bool& SameCurveType, double& XValue,
                                           double& YValue, bool& OnCurve, TDoubleRect& aBoundingBox) {
    // In any other selection mode no output is written, so a caller has to initialise the
    // variables it passes.
    if (SelectionMode() != TElementSelectionMode::smPoint) {
        return;
    }
    aBoundingBox = SelectionBoundingBoxes()->Point();
    SameX = true;
    SameY = true;
    SameCurveType = true;
    const TPointSelection& points = *Selection()->PointSelection();
    // With nothing selected the three flags stay true, while XValue, YValue and OnCurve keep the
    // caller's values. The same holds below when the first point cannot be resolved.
    if (points.Count() == 0) {
        return;
    }
    const TOutlineElements& elements = Outline()->Elements();
    TTrueTypePoint* first = nullptr;
    if (!elements.GetNode(points[0], first)) {
        return;
    }
    XValue = first->Coordinate.X;
    YValue = first->Coordinate.Y;
    OnCurve = first->OnCurve;
    // Positions are compared as rounded integers, matching what the status text shows: 99.6 and
    // 100.4 both count as 100. XValue and YValue themselves stay unrounded.
    const int32_t firstX = RoundToInt(XValue);
    const int32_t firstY = RoundToInt(YValue);
    for (const TPointSelectionItem& item : points) {
        TTrueTypePoint* point = nullptr;
        // A selection item that no longer resolves to a point is passed over and does not affect
        // the flags.
        if (!elements.GetNode(item, point)) {
            continue;
        }
        SameX = SameX && RoundToInt(point->Coordinate.X) == firstX;
        SameY = SameY && RoundToInt(point->Coordinate.Y) == firstY;
        SameCurveType = SameCurveType && point->OnCurve == OnCurve;
    }
}

// Builds the status text for the selected points: a detailed line for one point, otherwise the
// count followed by whatever coordinates the points share. Three points on one vertical give "3
// points selected (100, *)".
std::u16string TBaseGlyphLayer::GetStatusGlyphInfoPoints() {
    const TPointSelection& points = *Selection()->PointSelection();
    const TOutlineElements& elements = Outline()->Elements();
    const int32_t count = points.Count();
    TTrueTypePoint* first = nullptr;
    // The count is tested first so that points[0] is never read from an empty selection.
    const bool firstExists = count > 0 && elements.GetNode(points[0], first);
    if (count == 1 && firstExists) {
        const TPointSelectionItem& item = points[0];
        std::u16string text =
            Format(u"%s [contour index: %d point index: %d] selected (%d, %d)",
                   {first->OnCurve ? u"Node" : u"Handle", item.ElementIndex, item.PointIndex,
                    RoundToInt(first->Coordinate.X), RoundToInt(first->Coordinate.Y)});
        TOutlinePath* path = nullptr;
        // The angle is shown for on-curve points only, and only if the element is a path, because
        // it is measured on that path's contour.
        if (first->OnCurve && elements.ElementAsPath(item.ElementIndex, path)) {
            text += Format(u" Angle (%.2f)", {AngleAtIndex(path->Contour(), item.PointIndex)});
        }
        return text;
    }
    // A count of 1 also gets here when its point could not be resolved; the text is then empty, as
    // for no selection.
    if (count <= 1) {
        return {};
    }
    std::u16string text = Format(u"%d points selected", {count});
    // These starting values matter: GetSelectedPointInfo leaves them untouched outside point
    // selection mode, and with both flags false no coordinates are appended.
    bool sameX = false, sameY = false, sameCurveType = false, onCurve = false;
    double x = 0, y = 0;
    TDoubleRect box;
    GetSelectedPointInfo(sameX, sameY, sameCurveType, x, y, onCurve, box);
    // Without the first point there are no coordinates to show, whatever the flags say.
    if (firstExists) {
        if (sameX && sameY) {
            text += Format(u" (%d, %d)", {RoundToInt(x), RoundToInt(y)});
        } else if (sameX) {
            text += Format(u" (%d, *)", {RoundToInt(x)});
        } else if (sameY) {
            text += Format(u" (*, %d)", {RoundToInt(y)});
        }
    }
    TTrueTypePoint* second = nullptr;
    // The distance uses the unrounded coordinates: points at (0, 0) and (30, 40) give "2 points
    // selected, distance between them (50.0000)".
    if (count == 2 && firstExists && elements.GetNode(points[1], second)) {
        text += Format(u", distance between them (%.4f)",
                       {TIntersecting::DistanceBetweenPoints(first->Coordinate, second->Coordinate)});
    }
    return text;
}

TOutlineSelectionInfo TBaseGlyphLayer::GetSelectionInfo() {
    TOutlineSelectionInfo info;
    info.Init();
    TGlyphLayerSelection& selection = *Selection();
    const TElementSelectionMode mode = SelectionMode();
    // In the colour modes only the number of colour glyphs is filled in; the other counts keep
    // what Init gave them.
    if (mode == TElementSelectionMode::smColorCOLR || mode == TElementSelectionMode::smColorSVG) {
        const TElementSelection* colors = selection.ColorGlyphSelection();
        info.NumberOfColorGlyphs = colors != nullptr ? colors->Count() : 0;
        return info;
    }
    const TElementSelectionInfo elements = Outline()->Elements().SelectionInfo(*selection.ElementSelection());
    info.NumberOfComponents = elements.SelectedComponents;
    info.NumberOfConctours = elements.SelectedContours;
    info.NumberOfPoints = selection.PointSelection()->Count();
    return info;
}

// ---------------------------------------------------------------------------------------------------
// Metric checks

bool TBaseGlyphLayer::HasOutlineMetricsIssues() {
    const double u = UnitsPerEmOf(Font());
    const TDoubleRect box = Outline()->BoundingBox();
    const TOutlineMetrics& metrics = *Metrics();
    const int32_t lsb = metrics.IntValueLSB();
    const int32_t rsb = metrics.IntValueRSB();
    const int32_t aw = metrics.IntValueAW();
    // Both stay 0 when the font has no masters or no metrics can be had for this base layer; the
    // vertical limits are then measured from the baseline.
    double hcla = 0, hcld = 0;
    TFontContainer* font = Font();
    if (font != nullptr && font->FontMasters() != nullptr) {
        // The instance is owned here and goes away with this block, so the two values are copied
        // out of it.
        std::unique_ptr<TMetricsInstance> master = font->FontMasters()->MetricsNeeded(BaseLayer());
        if (master != nullptr && master->Metrics() != nullptr) {
            hcla = master->Metrics()->f_hcla;
            hcld = master->Metrics()->f_hcld;
        }
    }
    bool result = false;
    // Y grows upwards while the box names follow the rectangle type: Top is the lowest y and
    // Bottom the highest.
    if (box.Left < kLowestCoordinate || box.Right > kHighestCoordinate || box.Top < kLowestCoordinate ||
        box.Bottom > kHighestCoordinate) {
        // With 1000 units per em, hcla 800 and hcld -200, a box reaching above 1700 or below -1100
        // is reported.
        result = true;
    } else if (box.Bottom > hcla + kFarBeyondEm * u || box.Top < hcld - kFarBeyondEm * u) {
        // Glyphs with little or no advance are exempt, since a large negative bearing can be
        // intended there, as in a combining mark drawn over the preceding letter.
        result = true;
    } else if (aw > kSomeWidthEm * u && (rsb < -kFarBeyondEm * u || lsb < -kFarBeyondEm * u)) {
        result = true;
    }
    // Tested apart from the chain above. The advance may exceed the drawing's width by at most one
    // em: at 1000 units per em, an advance of 1600 around a box 500 wide leaves 1100 and is
    // reported.
    if (aw - (box.Right - box.Left) > u) {
        result = true;
    }
    if (aw == 0 && NeedsPositiveAdvance(Glyph())) {
        result = true;
    }
    return result;
}

// Compares this layer's offset and advance with those of each colour glyph's layer at the same
// base layer; the first difference decides. Colour glyphs that have no glyph, no layers or no
// instance here are skipped.
bool TBaseGlyphLayer::HasColorMetricsIssues() {
    TGlyphContainer* glyph = Glyph();
    TColorGlyphs* colors = glyph != nullptr ? glyph->ColorGlyphs() : nullptr;
    if (colors == nullptr) {
        return false;
    }
    const TOutlineMetrics& own = *Metrics();
    for (int32_t i = 0; i < colors->Count(); ++i) {
        TGlyphContainer* colorGlyph = colors->Items(i)->Glyph();
        if (colorGlyph == nullptr || colorGlyph->Layers() == nullptr) {
            continue;
        }
        std::unique_ptr<TLayerInstance> instance = colorGlyph->Layers()->InstanceNeededEx(BaseLayer());
        if (instance == nullptr || instance->Layer() == nullptr) {
            continue;
        }
        // This reference points into the layer held by instance, so it must not be used beyond
        // this iteration.
        const TOutlineMetrics& drawn = *instance->Layer()->Metrics();
        if (!SameValue(drawn.HorizontalOffset(), own.HorizontalOffset()) ||
            !SameValue(drawn.IntValueAW(), own.IntValueAW())) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Contour operations

bool TBaseGlyphLayer::ContoursOperation(TElementSelection& aSelection, TMSIOperation aOperation,
                                        int32_t aTimeout) {
    TOutlineElements& elements = Outline()->Elements();
    TOutlineContours source;
    bool allCubic = true;
    for (int32_t index : aSelection) {
        // An index outside the outline raises here, before anything has changed.
        const TOutlinePath* path = elements.Elements(index)->AsPath();
        if (path == nullptr) {
            continue;
        }
        TContour* copy = source.AddDuplicateFrom(path->Contour());
        allCubic = allCubic && copy->BezierCurve() == TBezierCurve::bcCubicCFF;
    }
    // The combiner works on one curve type, so a single quadratic contour turns the whole set
    // quadratic. The conversion touches the copies only.
    const TBezierCurve curve = allCubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF;
    if (!allCubic) {
        for (TContour* contour : source) {
            SetBezierCurve(*contour, TBezierCurve::bcQuadraticTTF, 1.0);
        }
    }
    // A negative timeout becomes 0; cast directly, it would turn into an enormous unsigned value.
    TContourMSIManager manager(curve, aTimeout > 0 ? static_cast<uint64_t>(aTimeout) : 0);
    // A refusal (nothing to combine, a result the combiner cannot vouch for) must not cost the user the
    // selected elements: the outline and the selection stay as they are.
    if (!manager.OverlapAdd(source, aOperation)) {
        return false;
    }
    elements.DeleteElements(aSelection);
    aSelection.Clear();
    // Taken after the deletion, because removal shifts the indices. If elements 1 and 3 of five
    // are united into one contour, three remain and the new selection is index 3.
    const int32_t first = elements.Count();
    elements.AddContours(manager.OutlineContours);
    for (int32_t i = first; i < elements.Count(); ++i) {
        aSelection.AddSelection(i);
    }
    return true;
}

void TBaseGlyphLayer::RemoveOverlap() {
    // Without a reported overlap the layer is left entirely alone, its hinting data included.
    if (Issues()->ContoursOverlapping().Count() == 0) {
        return;
    }
    // Only the paths are united: a component's shape belongs to its glyph, and deleting the component
    // without its contours in the result would lose it.
    TOutlineElements& elements = Outline()->Elements();
    TElementSelection paths;
    for (int32_t i = 0; i < elements.Count(); ++i) {
        if (elements.Elements(i)->AsPath() != nullptr) {
            paths.AddSelection(i);
        }
    }
    // Computed in 64 bits because the product can exceed the int32_t range; from 715825 elements
    // on, the minimum below caps it at INT32_MAX.
    const int64_t timeout = int64_t{kOverlapTimeoutPerElement} * elements.Count() + kOverlapTimeoutBase;
    try {
        ContoursOperation(paths, TMSIOperation::opUnion,
                          static_cast<int32_t>(std::min<int64_t>(timeout, INT32_MAX)));
    } catch (const std::exception&) {
        // The outline keeps its overlaps; an export goes on without their removal.
    }
    // Reached after a union, a refusal and a caught exception alike.
    Outline()->RemoveHintingData();
}

void TGlyphLayers::RemoveOverlap() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->RemoveOverlap();
    }
    // Done once after the loop, since the outlines from which an instance is derived may have
    // changed in more than one layer.
    InvalidateInstance();
}

} // namespace qm
