/*
 * Turns the XML glyph files of one layer into outlines, metrics, characters and anchors of a font
 * container. ReadGlifFile fills one prepared outline per file with contours and components and
 * stores the advances and separate anchors, so Init must have run and the outline must have its
 * glyph index. PreProcess then has to see the whole layer before ProcessOutlines runs, because
 * contours choose their path kind from its results. ProcessOutlines lays each outline into its
 * glyph once the outlines its components point to are done. The shared TUFOGlyphOutlines object
 * carries the font, the background flag, the preferred curve kind and the name index that the
 * parts consult.
 */
#include "sources/ufo_glif.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/composite_member.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "sources/ufo_importer.h"
#include "variation/font_masters.h"

#include <charconv>
#include <limits>

namespace qm {

namespace {

// A warning of the import: in the class's log and among the warnings the import leaves for the user.
void ImportWarning(const TObjectEx& aSender, std::u16string_view aFormat,
                   std::initializer_list<TVarRec> aArgs) {
    aSender.LogWarning(aFormat, aArgs);
    TWarningCollector::AddFmt(aFormat, aArgs);
}

// The font's default master gets a layer on demand, so callers can write metrics and outlines into
// a glyph that has none yet.
TGlyphLayerMaster* DefaultLayerOf(TGlyphContainer& aGlyph) {
    if (TGlyphLayerMaster* layer = aGlyph.DefaultMaster()) {
        return layer;
    }
    return aGlyph.Layers()->ForceMaster(aGlyph.FontContainer()->FontMasters()->DefaultMaster(), false);
}

// Null stands for "no font" as well as "no such glyph". Most callers then quietly do nothing;
// ReadGlifFile raises instead.
TGlyphContainer* FontGlyph(TFontContainer* aFont, int32_t aGlyphIndex) {
    if (aFont == nullptr || !aFont->ValidGlyphId(aGlyphIndex)) {
        return nullptr;
    }
    return aFont->Items(aGlyphIndex);
}

// A coordinate rounded (halves to even) into the 16-bit range of an anchor; clipped tells whether it was
// outside.
int16_t AnchorCoordinate(double aValue, bool& clipped) {
    const double rounded = RoundHalfEvenToDouble(aValue);
    // The negated comparison also catches NaN, which fails every comparison and must not reach the
    // cast below. The flag is only ever set, so one flag can serve both coordinates: 40000 gives
    // 32767 and sets it, 12.5 gives 12 and leaves it as it was.
    if (!(rounded >= std::numeric_limits<int16_t>::min())) {
        clipped = true;
        return std::numeric_limits<int16_t>::min();
    }
    if (rounded > std::numeric_limits<int16_t>::max()) {
        clipped = true;
        return std::numeric_limits<int16_t>::max();
    }
    return static_cast<int16_t>(rounded);
}

// ASCII digits only, and at least one: a sign, a space or empty text gives false.
bool AllDigits(std::u16string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// The default applies only when the attribute is absent; text that is present always goes through
// the reader's parser.
double NumberAttribute(const TBaseXML& aReader, const TXmlNode& aElement, const char* aName,
                       double aDefault) {
    const char* text = aElement.AttributeUtf8(aName);
    return text == nullptr ? aDefault : aReader.ParseNumber(aElement, text);
}

// A coordinate or advance (0 when absent): outlines hold them rounded to 32-bit integers, so a value
// beyond that range is refused where it stands.
double IntegralAttribute(const TBaseXML& aReader, const TXmlNode& aElement, const char* aName) {
    const double value = NumberAttribute(aReader, aElement, aName, 0);
    const double rounded = RoundHalfEvenToDouble(value);
    // The limits are tested on the rounded value, but the unrounded one is returned: contours and
    // advances round it later, while a lone move point passes it on to ApplyAnchor with its
    // fraction.
    if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max()) {
        throw EConvertError(
            Format(u"%s: Number out of range: %s=%s",
                   {aElement.Location(), std::string_view(aName), aElement.Attribute(aName)}));
    }
    return value;
}

} // namespace

// ---- points

void TUFOPoint::TypeFromString(std::string_view aText) {
    // The match is exact and case-sensitive. A point without the attribute never gets here and
    // keeps the field's default, off-curve.
    if (aText == "move") {
        tp = UFOPointType::ufo_pt_move;
    } else if (aText == "line") {
        tp = UFOPointType::ufo_pt_line;
    } else if (aText == "offcurve") {
        tp = UFOPointType::ufo_pt_offcurve;
    } else if (aText == "curve") {
        tp = UFOPointType::ufo_pt_curve;
    } else if (aText == "qcurve") {
        tp = UFOPointType::ufo_pt_qcurve;
    } else {
        RaiseError(u"Unknown point type: %s", {aText});
    }
}

void TUFOPoint::SmoothFromString(std::string_view aText) {
    if (aText == "yes") {
        smooth = true;
    } else if (aText == "no") {
        smooth = false;
    } else {
        RaiseError(u"Unknown point smooth: %s", {aText});
    }
}

int32_t TUFOPointList::OffCurveSequenceBefore(int32_t aIndex) const {
    const int32_t count = Count();
    int32_t result = 0;
    int32_t i = aIndex;
    // At most every other point: a contour of off-curve points around one curve point ends the walk.
    for (int32_t step = 1; step < count; ++step) {
        // Steps backwards and wraps from the first point to the last. With the points curve, off,
        // off and aIndex 0 it visits 2 and 1 and returns 2; the step limit then stops it before it
        // comes back to the curve point itself.
        i = (i == 0) ? count - 1 : i - 1;
        if (Items(i)->tp != UFOPointType::ufo_pt_offcurve) {
            break;
        }
        ++result;
    }
    return result;
}

// ---- parts

void TUFOGlyphPart::AddToGlyph(int32_t) {
    // The base versions only raise; contours and components override all four of these methods.
    throw EAbstractError(std::u16string(SAbstractError));
}
void TUFOGlyphPart::AddToContours(TOutlineElements&) {
    throw EAbstractError(std::u16string(SAbstractError));
}
void TUFOGlyphPart::PreProcess() {
    throw EAbstractError(std::u16string(SAbstractError));
}
bool TUFOGlyphPart::IsReady() {
    throw EAbstractError(std::u16string(SAbstractError));
}

// The layer's background flag alone picks mask or outline, so contours and components of one file
// end up in the same place.
TOutlineElements& TUFOGlyphPart::TargetElements(TGlyphContainer& aGlyph) const {
    TGlyphLayerMaster* layer = DefaultLayerOf(aGlyph);
    TOutlineBase* outline = Root->fIsBackground ? layer->Mask() : layer->Outline();
    return outline->Elements();
}

TUFOPoint* TUFOGlyphContour::AddPoint() {
    auto point = std::make_unique<TUFOPoint>();
    TUFOPoint* result = point.get();
    fPoints.Add(std::move(point));
    return result;
}

// Finds which curve kinds the contour uses, from the number of off-curve points before each curve
// point: one means quadratic, two mean cubic, and any other number adds nothing. A contour of
// lines alone leaves the set empty and later takes the layer's preferred kind. The set is cleared
// first, so a second call gives the same result.
void TUFOGlyphContour::PreProcess() {
    fBezierCurves = TBezierCurves();
    // An empty contour must not count as all off-curve, or it would be recorded as quadratic.
    bool allOffCurve = fPoints.Count() > 0;
    for (int32_t i = 0; i < fPoints.Count(); ++i) {
        const UFOPointType type = fPoints.Items(i)->tp;
        if (type != UFOPointType::ufo_pt_offcurve) {
            allOffCurve = false;
        }
        if (type == UFOPointType::ufo_pt_curve) {
            const int32_t offCurves = fPoints.OffCurveSequenceBefore(i);
            if (offCurves == 1) {
                fBezierCurves.Include(TBezierCurve::bcQuadraticTTF);
            } else if (offCurves == 2) {
                fBezierCurves.Include(TBezierCurve::bcCubicCFF);
            }
        } else if (type == UFOPointType::ufo_pt_qcurve) {
            // A qcurve point is quadratic however many off-curve points precede it, so they need
            // no counting.
            fBezierCurves.Include(TBezierCurve::bcQuadraticTTF);
        }
    }
    // A closed contour with no on-curve point at all is a quadratic form, with the on-curve points
    // implied between its off-curve ones.
    if (allOffCurve) {
        fBezierCurves.Include(TBezierCurve::bcQuadraticTTF);
    }
}

void TUFOGlyphContour::AddToGlyph(int32_t aGlyphIndex) {
    TGlyphContainer* glyph = FontGlyph(Root->fFontContainer, aGlyphIndex);
    if (glyph == nullptr) {
        return;
    }
    if (fPoints.Count() == 1 && fPoints.Items(0)->tp == UFOPointType::ufo_pt_move) {
        // A lone move point is how GLIF 1 writes an anchor.
        if (!Root->fIsBackground) {
            const TUFOPoint* point = fPoints.Items(0);
            Root->ApplyAnchor(*glyph, point->name, point->x, point->y);
        }
        // Reached in the background layer too, where the point is dropped altogether: it becomes
        // neither an anchor nor a one-point contour.
        return;
    }
    AddToContours(TargetElements(*glyph));
}

void TUFOGlyphContour::AddToContours(TOutlineElements& aElements) {
    if (fPoints.Count() == 0) {
        return;
    }
    const bool quadratic = fBezierCurves.Contains(TBezierCurve::bcQuadraticTTF);
    const bool cubic = fBezierCurves.Contains(TBezierCurve::bcCubicCFF);
    // A path has a single curve kind, so a contour where one curve point follows one off-curve
    // point and another follows two cannot be stored and ends in an error.
    if (quadratic && cubic) {
        RaiseError(u"Unsupported mixed curves in contour");
    }
    // Relies on PreProcess having filled fBezierCurves and the root's preferred kind; the
    // preferred kind matters only for a contour that showed no curve of its own.
    const TBezierCurve kind = quadratic ? TBezierCurve::bcQuadraticTTF
                              : cubic   ? TBezierCurve::bcCubicCFF
                                        : Root->fPreferredBezierCurve;
    TOutlinePath* path = aElements.AddPath(kind);
    TContour& contour = path->Contour();
    // In GLIF a contour that starts with a move point is open; any other first point means it is
    // closed.
    contour.SetClosed(fPoints.Items(0)->tp != UFOPointType::ufo_pt_move);
    for (int32_t i = 0; i < fPoints.Count(); ++i) {
        const TUFOPoint* point = fPoints.Items(i);
        // Only the position and the on-curve state are handed over here. Line, curve and qcurve
        // points all become on-curve, and the path's kind tells how the off-curve points between
        // them are meant.
        contour.AddNewPoint(RoundToInt(point->x), RoundToInt(point->y),
                            point->tp != UFOPointType::ufo_pt_offcurve);
    }
}

// The component has to wait until the outline it points to has been laid into its own glyph.
// TryProcessing asks this before it adds any part.
bool TUFOGlyphComponent::IsReady() {
    return GlyphOutline != nullptr && GlyphOutline->Processed;
}

void TUFOGlyphComponent::AddToGlyph(int32_t aGlyphIndex) {
    TGlyphContainer* glyph = FontGlyph(Root->fFontContainer, aGlyphIndex);
    if (glyph == nullptr) {
        return;
    }
    TOutlineElements& elements = TargetElements(*glyph);
    AddToContours(elements);
    if (Root->fIsBackground && elements.Count() > 0) {
        // Background outlines hold contours only.
        elements.DecomposeElement(elements.Count() - 1);
    }
}

// Adds a reference to the base glyph with its transformation, not a copy of its points. Without a
// base outline or a valid base glyph nothing is added.
void TUFOGlyphComponent::AddToContours(TOutlineElements& aElements) {
    TGlyphContainer* base =
        GlyphOutline == nullptr ? nullptr : FontGlyph(Root->fFontContainer, GlyphOutline->fGlyphIndex);
    if (base == nullptr) {
        return;
    }
    TOutlineComponent* component = aElements.AddComponent();
    TCompositeMember& member = component->CompositeMember();
    member.SetGlyphAndIndex(base);
    member.xScale = xScale;
    member.yScale = yScale;
    // The pairing of the two mixed factors matters. In GLIF xyScale is the share of x that goes
    // into the new y, and yxScale the share of y that goes into the new x: with xyScale 0.5 and
    // the other values at their defaults, (100, 0) becomes (100, 50).
    member.scale01 = xyScale;
    member.scale10 = yxScale;
    member.offsetX = xOffset;
    member.offsetY = yOffset;
}

// ---- outlines

TUFOGlyphContour* TUFOGlyphOutline::AddContour() {
    // The part receives Parent as its Root, which gives it the font and the layer settings. The
    // list takes over the part, and the returned pointer is only for filling it in.
    auto part = std::make_unique<TUFOGlyphContour>(Parent);
    TUFOGlyphContour* result = part.get();
    Add(std::move(part));
    return result;
}

TUFOGlyphComponent* TUFOGlyphOutline::AddComponent() {
    auto part = std::make_unique<TUFOGlyphComponent>(Parent);
    TUFOGlyphComponent* result = part.get();
    Add(std::move(part));
    return result;
}

// Unites the kinds of all parts. Components contribute nothing, as their own PreProcess is empty,
// so an outline made of components alone has no say in the preferred kind.
void TUFOGlyphOutline::PreProcess() {
    fBezierCurves = TBezierCurves();
    for (TUFOGlyphPart* part : *this) {
        part->PreProcess();
        fBezierCurves = fBezierCurves + part->fBezierCurves;
    }
}

// Readiness of all parts is checked before the first one is added, so a false result leaves the
// glyph untouched and the call can be repeated. After success it must not be repeated, as the
// parts would be added twice; ProcessOutlines tests Processed for that reason.
bool TUFOGlyphOutline::TryProcessing() {
    for (TUFOGlyphPart* part : *this) {
        if (!part->IsReady()) {
            return false;
        }
    }
    for (TUFOGlyphPart* part : *this) {
        part->AddToGlyph(fGlyphIndex);
    }
    if (!Parent->fIsBackground) {
        if (TGlyphContainer* glyph = FontGlyph(Parent->fFontContainer, fGlyphIndex)) {
            // Zero stands for "not given" here: the advance is then left as the glyph has it, and
            // so is a negative one.
            if (AdvanceWidth > 0) {
                DefaultLayerOf(*glyph)->Metrics()->InitAW(AdvanceWidth);
            }
            if (AdvanceHeight > 0) {
                DefaultLayerOf(*glyph)->Metrics()->InitAH(AdvanceHeight);
            }
        }
    }
    // Set last, and even when the outline has no valid glyph, so that components waiting on this
    // outline can go ahead.
    Processed = true;
    return true;
}

void TUFOGlyphOutline::AddToContours(TOutlineElements& aElements) {
    for (TUFOGlyphPart* part : *this) {
        part->AddToContours(aElements);
    }
}

// The fresh outlines have no glyph index yet; the name index is dropped so that the next search
// gathers names anew.
void TUFOGlyphOutlines::Init(int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) {
        Add(std::make_unique<TUFOGlyphOutline>(this));
    }
    fIndexOfNameValid = false;
}

int32_t TUFOGlyphOutlines::IndexByName(std::u16string_view aName) const {
    if (!fIndexOfNameValid) {
        fIndexOfName.clear();
        for (int32_t i = 0; i < Count(); ++i) {
            if (const TGlyphContainer* glyph = FontGlyph(fFontContainer, Items(i)->fGlyphIndex)) {
                // Keeps the entry that is already there, so of two outlines with the same glyph
                // name the lower index wins. Outlines without a valid glyph are left out.
                fIndexOfName.emplace(glyph->Name(), i);
            }
        }
        fIndexOfNameValid = true;
    }
    const auto found = fIndexOfName.find(std::u16string(aName));
    return found == fIndexOfName.end() ? -1 : found->second;
}

void TUFOGlyphOutlines::NoteGlyphOf(int32_t aIndex) {
    // Nothing to add while the index is unbuilt: the first search will gather this outline along
    // with the others.
    if (!fIndexOfNameValid) {
        return;
    }
    // An outline that took its glyph after the names were gathered (a layer whose glyphs are found
    // while its files are read).
    if (const TGlyphContainer* glyph = FontGlyph(fFontContainer, Items(aIndex)->fGlyphIndex)) {
        fIndexOfName.emplace(glyph->Name(), aIndex);
    }
}

void TUFOGlyphOutlines::PreProcess() {
    for (TUFOGlyphOutline* outline : *this) {
        outline->PreProcess();
    }
    // The analysis above is needed even when the caller has fixed the kind, because each contour
    // still reads its own set.
    if (fBezierCurveIsKnown) {
        return;
    }
    fPreferredBezierCurve = TBezierCurve::bcCubicCFF;
    for (TUFOGlyphOutline* outline : *this) {
        // The first outline with any curve decides for the whole layer, and quadratic wins if that
        // outline has both kinds. If the first glyph has only lines and the second has cubic
        // curves, the result is cubic; with no curves anywhere the cubic default stays.
        if (!outline->fBezierCurves.IsEmpty()) {
            fPreferredBezierCurve = outline->fBezierCurves.Contains(TBezierCurve::bcQuadraticTTF)
                                        ? TBezierCurve::bcQuadraticTTF
                                        : TBezierCurve::bcCubicCFF;
            break;
        }
    }
}

void TUFOGlyphOutlines::CheckRecursion() {}

// Decodes the name in steps: a leading underscore marks a mark anchor, entry and exit are cursive,
// and a numeric ending may select a ligature component. What remains names the anchor class. So
// "_top" is the mark side of class "top", and "top_2" belongs to the same class on the second
// component.
void TUFOGlyphOutlines::ApplyAnchor(TGlyphContainer& aGlyph, std::u16string_view aName, double x,
                                    double y) const {
    TOpenTypeFeatureSet* featureSet = fFontContainer->FeatureSet();
    TFontMaster* master = fFontContainer->FontMasters()->DefaultMaster();
    bool mark = false;
    int32_t componentIndex = 0;
    std::u16string name(aName);
    if (name.empty()) {
        name = u"noname";
    } else if (name == u"_") {
        name = u"noname";
        mark = true;
    } else if (name[0] == u'_') {
        name.erase(0, 1);
        mark = true;
    }
    TOTGPOSAnchor* anchor = nullptr;
    // Only the plain names are cursive. "_entry" has already lost its underscore and goes on as a
    // mark of the class "entry".
    if (!mark && (name == u"entry" || name == u"exit")) {
        // Cursive attachment points, as ufo2ft names them.
        anchor = name == u"entry" ? featureSet->Anchors()->ForceEntry(&aGlyph, master)
                                  : featureSet->Anchors()->ForceExit(&aGlyph, master);
    } else {
        std::vector<std::u16string> parts = SplitString(name, u'_');
        int32_t ligatureComponent = 0;
        size_t dropped = 0;
        // The explicit form needs a class name in front of it and works for marks too:
        // "top_ligComponent_2" gives class "top" and component 2, with two pieces dropped.
        if (parts.size() > 2 && parts[parts.size() - 2] == u"ligComponent") {
            ligatureComponent = StrToIntDef(parts.back(), 0);
            dropped = 2;
        } else if (!mark && parts.size() >= 2 && !parts[parts.size() - 2].empty() &&
                   AllDigits(parts.back())) {
            // ufo2ft's ligature anchors: "top_1" is the first component's top.
            ligatureComponent = StrToIntDef(parts.back(), 0);
            dropped = 1;
        }
        // Component numbers in names count from 1, the stored index from 0. For "top_0", or a
        // number that does not parse, this block is skipped and the whole name stays the class
        // name, with index 0.
        if (ligatureComponent > 0) {
            componentIndex = ligatureComponent - 1;
            // Joins the remaining pieces again, so a class name may itself contain underscores:
            // "a_b_3" gives "a_b" and index 2.
            parts.resize(parts.size() - dropped);
            name.clear();
            for (size_t i = 0; i < parts.size(); ++i) {
                if (i > 0) {
                    name += u'_';
                }
                name += parts[i];
            }
            // A first component alone does not prove a ligature, so the glyph's type changes only
            // from the second on. The component count is raised when needed and never lowered,
            // which makes the order of the anchors irrelevant.
            if (ligatureComponent > 1) {
                aGlyph.SetOTType(TGlyphOpenTypeType::gotLigature);
                if (aGlyph.LigaCompCount() < ligatureComponent) {
                    aGlyph.SetLigaCompCount(ligatureComponent);
                }
            }
        }
        TAnchorClass* anchorClass = featureSet->AnchorClasses()->ForceClass(name);
        anchor = featureSet->Anchors()->ForceAnchor(&aGlyph, anchorClass, mark, componentIndex, master);
    }
    bool clipped = false;
    anchor->fXCoord = AnchorCoordinate(x, clipped);
    anchor->fYCoord = AnchorCoordinate(y, clipped);
    anchor->fIsNULL = false;
    // The anchor is kept at the clamped position; the warning shows the name and coordinates as
    // they were passed in.
    if (clipped) {
        ImportWarning(*this,
                      u"Anchor '%s' of glyph '%s' at (%g, %g) lies outside the 16-bit range and was clamped",
                      {std::u16string(aName), aGlyph.Name(), x, y});
    }
}

// ---- the glyph lib

void TDictGlyphLib::ProcessKey(const TXmlNode& key, const TXmlNode& value) {
    // Keys other than these two are ignored.
    const std::string name = key.TextUtf8();
    if (name == "public.markColor") {
        const uint32_t color = ReadColor(value);
        const int32_t tagIndex = fGlyph->FontContainer()->Tags()->ForceColor(color);
        // A negative index means there is no tag for the colour, and the glyph's tag is left
        // alone.
        if (tagIndex >= 0) {
            fGlyph->TagObject()->SetTagIndex(tagIndex);
        }
    } else if (name == "public.verticalOrigin") {
        DefaultLayerOf(*fGlyph)->Metrics()->SetVerticalOffset(ReadNumber(value));
    }
}

// ---- the importer's glyph files

void TUFOImporter::ReadGlifFile(int32_t aOutlineIndex, const std::u16string& aPath) {
    // Reads one file into its outline without touching the glyph's contours. The outline part is
    // read in every mode; the remaining elements count only in a full import.
    TXmlDocument document;
    bool found = false;
    try {
        found = document.LoadFromFileIfExists(aPath);
    } catch (const EXmlDocumentError& e) {
        RaiseError(u"Failed to import UFO " + aPath + u" (" + e.Message() + u")");
    }
    if (!found) {
        RaiseError(u"Required file is missing: " + aPath);
    }
    const TXmlNode root = document.DocumentElement();
    CheckNodeName(root, "glyph");
    TUFOGlyphOutline* outline = fGlyphOutlines->Items(aOutlineIndex);
    // Must come before the components are read, so that the glyph's own name can be found and a
    // reference to itself recognised below.
    fGlyphOutlines->NoteGlyphOf(aOutlineIndex);
    TGlyphContainer* glyph = FontGlyph(fFontContainer, outline->fGlyphIndex);
    if (glyph == nullptr) {
        RaiseAt(root, u"No glyph for the glyph file %s", {aPath});
    }
    const char* format = RequiredAttributeUtf8(root, "format");
    if (std::string_view(format) != "1" && std::string_view(format) != "2") {
        RaiseAt(root, u"Unsupported Glyph Interchange Format: %s", {std::string_view(format)});
    }
    const bool background = fGlyphOutlines->fIsBackground;
    int32_t advanceWidth = 0;
    int32_t advanceHeight = 0;
    for (TXmlNode child = root.FirstChild(); child; child = child.NextSibling()) {
        if (child.NameIs("outline")) {
            for (TXmlNode item = child.FirstChild(); item; item = item.NextSibling()) {
                if (item.NameIs("component")) {
                    const std::u16string base = RequiredAttribute(item, "base");
                    const int32_t j = fGlyphOutlines->IndexByName(base);
                    if (j < 0) {
                        ImportWarning(*this,
                                      u"Component '%s' referenced in glyph '%s' does not exist in the font",
                                      {base, glyph->Name()});
                        continue;
                    }
                    // Such a component could never become ready and would hold back the rest of
                    // the glyph, so it alone is dropped. Longer cycles show up only in
                    // ProcessOutlines.
                    if (j == aOutlineIndex) {
                        ImportWarning(*this, u"Component '%s' references itself", {base});
                        continue;
                    }
                    TUFOGlyphComponent* component = outline->AddComponent();
                    // Only the outline object is linked, and it exists since Init, so the base's
                    // file may be read later than this one.
                    component->GlyphOutline = fGlyphOutlines->Items(j);
                    // The current field value serves as the default, so absent attributes leave
                    // the identity transformation: scales 1, mixed factors and offsets 0.
                    component->xScale = NumberAttribute(*this, item, "xScale", component->xScale);
                    component->xyScale = NumberAttribute(*this, item, "xyScale", component->xyScale);
                    component->yxScale = NumberAttribute(*this, item, "yxScale", component->yxScale);
                    component->yScale = NumberAttribute(*this, item, "yScale", component->yScale);
                    component->xOffset = NumberAttribute(*this, item, "xOffset", component->xOffset);
                    component->yOffset = NumberAttribute(*this, item, "yOffset", component->yOffset);
                } else if (item.NameIs("contour")) {
                    TUFOGlyphContour* contour = outline->AddContour();
                    for (TXmlNode pointNode = item.FirstChild(); pointNode;
                         pointNode = pointNode.NextSibling()) {
                        CheckNodeName(pointNode, "point");
                        TUFOPoint* point = contour->AddPoint();
                        point->x = IntegralAttribute(*this, pointNode, "x");
                        point->y = IntegralAttribute(*this, pointNode, "y");
                        try {
                            if (const char* type = pointNode.AttributeUtf8("type")) {
                                point->TypeFromString(type);
                            }
                            if (const char* smooth = pointNode.AttributeUtf8("smooth")) {
                                point->SmoothFromString(smooth);
                            }
                        } catch (const Exception& e) {
                            // The point itself does not know its place in the file, so its error
                            // is raised again with the XML node.
                            RaiseAt(pointNode, u"%s", {e.Message()});
                        }
                        if (const char* pointName = pointNode.AttributeUtf8("name")) {
                            point->name = Utf8ToUtf16(pointName);
                        }
                    }
                }
            }
        } else if (!fFullImport) {
            continue;
        } else if (child.NameIs("advance")) {
            advanceWidth = RoundToInt(IntegralAttribute(*this, child, "width"));
            advanceHeight = RoundToInt(IntegralAttribute(*this, child, "height"));
        } else if (child.NameIs("unicode")) {
            const int32_t codePoint = ParseHex(child, RequiredAttribute(child, "hex"));
            int32_t position = 0;
            // A code point that is already mapped keeps its earlier glyph; a later file cannot
            // take it over.
            if (!fFontContainer->Characters()->Find(codePoint, position)) {
                fFontContainer->AddCharacter(codePoint, outline->fGlyphIndex);
            }
        } else if (child.NameIs("note")) {
            glyph->SetGlyphNote(child.Text());
        } else if (child.NameIs("anchor")) {
            if (!background) {
                // Collected here and applied by ApplyGlyphAnchors. The coordinates are not held to
                // the 32-bit check of contour points, since ApplyAnchor clamps them.
                auto anchor = std::make_unique<TUFOGlyphAnchor>();
                anchor->GlyphIndex = outline->fGlyphIndex;
                anchor->x = NumberAttribute(*this, child, "x", 0);
                anchor->y = NumberAttribute(*this, child, "y", 0);
                anchor->name = child.Attribute("name");
                fGlyphAnchors->Add(std::move(anchor));
            }
        } else if (child.NameIs("lib")) {
            TDictGlyphLib lib(this, glyph);
            lib.Process(RequiredChild(child, "dict"));
        }
    }
    // Without a full import the advance elements were skipped, and the zeros here would say
    // nothing about the file.
    if (fFullImport) {
        outline->AdvanceWidth = advanceWidth;
        outline->AdvanceHeight = advanceHeight;
    }
}

// Repeats passes over the layer until one achieves nothing. If A uses B, B uses C and they stand
// in that order, the first pass lays C, the second B, the third A, and a fourth ends the loop. It
// must end, because each further pass requires at least one outline newly marked as processed.
void TUFOImporter::ProcessOutlines() {
    bool progress = true;
    while (progress) {
        progress = false;
        for (TUFOGlyphOutline* outline : *fGlyphOutlines) {
            if (!outline->Processed && outline->TryProcessing()) {
                progress = true;
            }
        }
    }
    // Outlines still waiting take part in a component cycle (or wait on one): their glyphs stay empty.
    std::u16string waiting;
    for (TUFOGlyphOutline* outline : *fGlyphOutlines) {
        if (!outline->Processed) {
            if (TGlyphContainer* glyph = FontGlyph(fFontContainer, outline->fGlyphIndex)) {
                if (!waiting.empty()) {
                    waiting += u", ";
                }
                waiting += glyph->Name();
            }
        }
    }
    if (!waiting.empty()) {
        ImportWarning(*this, u"Components form a cycle; these glyphs were left without outlines: %s",
                      {waiting});
    }
    // Follows the preferred kind, so a layer without any curves counts as CFF unless the caller
    // fixed the kind as quadratic.
    fFontWasCFF = fGlyphOutlines->fPreferredBezierCurve == TBezierCurve::bcCubicCFF;
}

// Needs no background test, because ReadGlifFile collects no anchors from a background layer.
void TUFOImporter::ApplyGlyphAnchors() {
    for (const TUFOGlyphAnchor* anchor : *fGlyphAnchors) {
        if (TGlyphContainer* glyph = FontGlyph(fFontContainer, anchor->GlyphIndex)) {
            fGlyphOutlines->ApplyAnchor(*glyph, anchor->name, anchor->x, anchor->y);
        }
    }
}

} // namespace qm
