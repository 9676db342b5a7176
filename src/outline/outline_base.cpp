/*
 * Keeps the drawing of one glyph layer as a front to its element list: contours and components
 * live in TOutlineElements and many calls pass straight to it, while the hinting instructions and
 * the stored bounding boxes are held here. Edits reach Changed, directly or through the list's
 * change handler, which marks the boxes outdated; the box getters measure again on the next read.
 * Walks into other glyphs' outlines share thread-wide state, in which a root scope names the
 * starting glyph and EnterMemberGlyph refuses cycles. Decomposing and flattening build the new
 * content completely before the old is given up.
 */
#include "outline/outline_base.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/content_serial.h"
#include "foundation/garbage_collector.h"
#include "geometry/contour_cleanup.h"
#include "geometry/contour_direction.h"
#include "geometry/contour_editing.h"
#include "geometry/coordinate_list.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "layout/model/feature_set.h"
#include "outline/component_walk.h"
#include "outline/composite_member.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/validation_settings.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qm {

namespace {

// The glyph whose outline started the calling thread's walk into components. The walk guard keeps the
// glyphs entered through members; the starting glyph is no member, so it is not on that path, but a
// member that leads back to it closes a cycle all the same.
thread_local const TGlyphContainer* tOutlineWalkRoot = nullptr;

// Names the start of a walk until the scope ends. Nested outlines open scopes of their own while
// they recurse; those find the root set and do nothing, so their fSet stays false and their
// destructors leave the root alone. In a walk from A over B to C, only the scope of A sets the
// root and clears it.
class TOutlineWalkRootScope {
public:
    explicit TOutlineWalkRootScope(const TGlyphContainer* aGlyph) {
        if (tOutlineWalkRoot == nullptr && TComponentWalk::Depth() == 0 && aGlyph != nullptr) {
            tOutlineWalkRoot = aGlyph;
            fSet = true;
        }
    }
    ~TOutlineWalkRootScope() {
        if (fSet) {
            tOutlineWalkRoot = nullptr;
        }
    }
    TOutlineWalkRootScope(const TOutlineWalkRootScope&) = delete;
    TOutlineWalkRootScope& operator=(const TOutlineWalkRootScope&) = delete;

private:
    bool fSet = false;
};

// Opens the walk guard for one member's glyph; false when the walk refuses it (the glyph is the one the
// walk started from, is on the path already, or lies too deep).
bool EnterMemberGlyph(std::optional<TComponentWalk>& aWalk, const TGlyphContainer* aGlyph) {
    // With A holding B and B holding A, the path contains B alone when A comes up again, so
    // without this test A would be entered once more and its content counted twice. At the depth
    // limit the test is passed over and the walk itself decides.
    if (aGlyph != nullptr && aGlyph == tOutlineWalkRoot &&
        TComponentWalk::Depth() < TComponentWalk::kMaxComponentDepth) {
        TWarningCollector::AddFmt(
            u"Component of glyph \"%s\" skipped: the glyph refers to itself through its components",
            {aGlyph->fName});
        return false;
    }
    // The walk stays open as long as the caller's optional lives. Callers declare it inside the
    // loop body, so the glyph leaves the path before the next member is tried, and one glyph used
    // twice side by side is not taken for a cycle.
    aWalk.emplace(aGlyph);
    return aWalk->Entered();
}

// The drawing of a layer; nil without a layer or an outline.
TOutlineBase* OutlineOfGlyphLayer(const TBaseGlyphLayer* aLayer) {
    return aLayer != nullptr && aLayer->fMain ? aLayer->fMain->fOutline.get() : nullptr;
}

TGlyphContainer* MemberGlyphOf(const TCompositeMember* aMember) {
    return aMember != nullptr ? aMember->fGlyph : nullptr;
}

// The default master layer's outline of a member's glyph, nil when it has none.
TOutlineBase* MemberMainOutline(const TCompositeMember* aMember) {
    TGlyphContainer* glyph = MemberGlyphOf(aMember);
    return glyph != nullptr ? glyph->MainOutline() : nullptr;
}

void CollectElementList(std::unique_ptr<TOutlineElements> aList) {
    if (aList) {
        // The handler holds a pointer to an outline. It is taken off before the list is handed
        // over, because the collector may keep the list longer than that outline lives.
        aList->fOnChange = nullptr;
        TGarbageCollector::Collect(std::move(aList));
    }
}

// A closed quadratic contour through the four corners, all on-curve.
std::unique_ptr<TContour> MakeProbeContour(std::initializer_list<TCoordinatePoint> aCorners) {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (const TCoordinatePoint& p : aCorners) {
        contour->AddNewPointDouble(p.X, p.Y, true);
    }
    contour->SetClosed(true);
    return contour;
}

// Adds, for each usable member, the own count of its main outline and that outline's nested count,
// which is the calling method again and so makes the recursion. If the glyph has a member B with 1
// contour, and B has a member C with 2, the sum is 1 + 2 = 3. The contours of aOutline itself are
// not included.
int32_t SumOverMainOutlines(TOutlineBase& aOutline, int32_t (TOutlineBase::*aOwnCount)(),
                            int32_t (TOutlineBase::*aNestedCount)()) {
    TOutlineWalkRootScope root(aOutline.Glyph());
    // Repeated members multiply from level to level, so the sum is kept in 64 bits and capped at
    // INT32_MAX on return instead of wrapping to a negative count.
    int64_t sum = 0;
    TOutlineComponents& members = aOutline.Elements().OutlineComponents();
    for (int32_t i = 0; i < members.Count(); ++i) {
        TCompositeMember* member = members.Items(i);
        TOutlineBase* outline = MemberMainOutline(member);
        if (outline == nullptr) {
            continue;
        }
        std::optional<TComponentWalk> walk;
        if (!EnterMemberGlyph(walk, MemberGlyphOf(member))) {
            continue;
        }
        sum += (outline->*aOwnCount)();
        sum += (outline->*aNestedCount)();
    }
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Construction

TOutlineBase::TOutlineBase(TBaseGlyphLayer* aParent) : fParent(aParent) {
    fElements = std::make_unique<TOutlineElements>(this);
    // The handler captures this, so the outline must stay at its address while the list carries
    // it. The destructor and ReplaceElements take it off again.
    fElements->fOnChange = [this](TObjectEx* Sender) { ElementsChanged(Sender); };
    fBoundingBoxesOutdated = false;
    fHasOverlap2 = THasOverlap::hoUnknown;
}

TOutlineBase::~TOutlineBase() {
    // Both handlers go before the list does, so that nothing reported while the list is torn down
    // runs ElementsChanged on an outline half destroyed.
    fOnChange = nullptr;
    if (fElements) {
        fElements->fOnChange = nullptr;
        fElements.reset();
    }
}

void TOutlineBase::ElementsChanged(TObjectEx* /*Sender*/) {
    Changed();
}

void TOutlineBase::Changed() {
    // Whoever read the boxes brought them up to date: the first change after that is an edit of what
    // they read (a read while the glyph loads is followed by the end of the loading, which counts too).
    if (!fBoundingBoxesOutdated) {
        // Three edits in a row with no box read between them make one call here and three calls of
        // fOnChange.
        GlyphDataChanged();
    }
    // Set before the listener is told, so that a listener that reads a box gets it measured anew
    // and not the one from before the edit.
    fBoundingBoxesOutdated = true;
    if (fOnChange) {
        fOnChange(this);
    }
}

// Takes over a list built elsewhere, which must not be null, and makes this outline its parent and
// listener. The boxes are not marked outdated here, so the caller has to call Changed afterwards,
// as FlattenComponents does.
void TOutlineBase::ReplaceElements(std::unique_ptr<TOutlineElements> aNewElements) {
    std::unique_ptr<TOutlineElements> old = std::move(fElements);
    old->fOnChange = nullptr;
    fElements = std::move(aNewElements);
    fElements->fParent = this;
    fElements->fOnChange = [this](TObjectEx* Sender) { ElementsChanged(Sender); };
    GlyphDataChanged();
    CollectElementList(std::move(old));
}

TGlyphContainer* TOutlineBase::Glyph() const {
    return fParent != nullptr ? fParent->Glyph() : nullptr;
}

TBaseLayer* TOutlineBase::GetBaseLayer() const {
    return fParent != nullptr ? fParent->BaseLayer() : nullptr;
}

void TOutlineBase::Clear() {
    fInstructionStream.Clear();
    fElements->Clear();
}

void TOutlineBase::Assign(TOutlineBase& aSource) {
    // Without this test the Clear below would empty the very stream that is copied next.
    if (&aSource == this) {
        return;
    }
    fElements->AssignUniversal(aSource.Elements());
    fInstructionStream.Clear();
    // The copy starts at the source's current position, so the source is rewound first. Its
    // position is therefore moved by an assignment, although its content is not.
    aSource.InstructionStream().SetPosition(0);
    fInstructionStream.CopyFrom(aSource.InstructionStream(), aSource.InstructionStream().Size());
}

void TOutlineBase::CopyFromEx(TOutlineBase& aSource) {
    if (&aSource == this) {
        return;
    }
    // The one difference from Assign: the elements go through the list's Assign here and through
    // AssignUniversal there.
    fElements->Assign(aSource.Elements());
    fInstructionStream.Clear();
    aSource.InstructionStream().SetPosition(0);
    fInstructionStream.CopyFrom(aSource.InstructionStream(), aSource.InstructionStream().Size());
}

// ---------------------------------------------------------------------------------------------------
// Counts

int32_t TOutlineBase::NumberOfContours() {
    return fElements->OutlineContours().Count();
}

int32_t TOutlineBase::NumberOfPoints() {
    int64_t sum = 0;
    TOutlineContours& contours = fElements->OutlineContours();
    for (int32_t i = 0; i < contours.Count(); ++i) {
        sum += contours.Items(i)->Count();
    }
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

int32_t TOutlineBase::NumberOfComponentsElements() {
    return fElements->OutlineComponents().Count();
}

int32_t TOutlineBase::NumberOfCompositeContours() {
    return SumOverMainOutlines(*this, &TOutlineBase::NumberOfContours,
                               &TOutlineBase::NumberOfCompositeContours);
}

int32_t TOutlineBase::NumberOfCompositePoints() {
    return SumOverMainOutlines(*this, &TOutlineBase::NumberOfPoints, &TOutlineBase::NumberOfCompositePoints);
}

// Gives the deepest branch, not a sum: 0 without usable members, 1 when the members have no
// members of their own, 2 when one of them does. A member without a main outline, or one refused
// by the walk, adds no level.
int32_t TOutlineBase::NumberOfComponentDepth() {
    TOutlineWalkRootScope root(Glyph());
    int32_t depth = 0;
    TOutlineComponents& members = fElements->OutlineComponents();
    for (int32_t i = 0; i < members.Count(); ++i) {
        TCompositeMember* member = members.Items(i);
        TOutlineBase* outline = MemberMainOutline(member);
        if (outline == nullptr) {
            continue;
        }
        std::optional<TComponentWalk> walk;
        if (!EnterMemberGlyph(walk, MemberGlyphOf(member))) {
            continue;
        }
        depth = std::max(depth, outline->NumberOfComponentDepth() + 1);
    }
    return depth;
}

int32_t TOutlineBase::SizeOfInstructions() {
    return static_cast<int32_t>(fInstructionStream.Size());
}

// ---------------------------------------------------------------------------------------------------
// Classification and tests

TGlyphType TOutlineBase::GlyphType() {
    const bool contours = fElements->OutlineContours().Count() > 0;
    const bool members = fElements->OutlineComponents().Count() > 0;
    if (contours && members) {
        return TGlyphType::gtHybrid;
    }
    if (contours) {
        return TGlyphType::gtSimple;
    }
    return members ? TGlyphType::gtComposite : TGlyphType::gtEmpty;
}

// Looks at the outline's own elements without following components. A hybrid answers true both
// here and in HasComposites.
bool TOutlineBase::HasContours() {
    const TGlyphType type = GlyphType();
    return type == TGlyphType::gtSimple || type == TGlyphType::gtHybrid;
}

bool TOutlineBase::HasComposites() {
    const TGlyphType type = GlyphType();
    return type == TGlyphType::gtComposite || type == TGlyphType::gtHybrid;
}

// A path element settles the answer at once, whatever it holds; a component counts only when its
// glyph leads to a path in the end. A composite of empty glyphs therefore answers false although
// HasComposites is true.
bool TOutlineBase::HasOutlines() {
    TOutlineWalkRootScope root(Glyph());
    for (int32_t i = 0; i < fElements->Count(); ++i) {
        TOutlineElement* element = fElements->Items(i);
        if (element->ElementType() == TElementType::etPath) {
            return true;
        }
        const TOutlineComponent* component = element->AsComponent();
        TGlyphContainer* glyph =
            component != nullptr ? MemberGlyphOf(&component->CompositeMember()) : nullptr;
        if (glyph == nullptr) {
            continue;
        }
        TOutlineBase* outline = nullptr;
        // The member is looked up on this outline's own layer first and on its main outline only
        // as a fallback. The counting methods above go to the main outline directly.
        if (glyph->Layers() != nullptr) {
            if (TBaseGlyphLayer* layer = glyph->Layers()->FindByLayer(GetBaseLayer())) {
                outline = OutlineOfGlyphLayer(layer);
            }
        }
        if (outline == nullptr) {
            outline = glyph->MainOutline();
        }
        if (outline == nullptr) {
            continue;
        }
        std::optional<TComponentWalk> walk;
        if (!EnterMemberGlyph(walk, glyph)) {
            continue;
        }
        if (outline->HasOutlines()) {
            return true;
        }
    }
    return false;
}

bool TOutlineBase::HasComponentsMarkedForDeletion() {
    TOutlineComponents& members = fElements->OutlineComponents();
    for (int32_t i = 0; i < members.Count(); ++i) {
        TGlyphContainer* glyph = MemberGlyphOf(members.Items(i));
        if (glyph != nullptr && glyph->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            return true;
        }
    }
    return false;
}

bool TOutlineBase::UsesGlyph(int32_t aGlyphIndex) {
    // A walk that comes back to this outline went round a cycle: that counts as use.
    if (fState.Contains(TOutlineState::osRecursiveCheck)) {
        return true;
    }
    fState.Include(TOutlineState::osRecursiveCheck);
    // Takes the mark off on every way out, also when the list throws. A mark left behind would
    // make later calls answer true for any glyph index.
    struct TClearRecursiveCheck {
        TOutlineStates& States;
        ~TClearRecursiveCheck() { States.Exclude(TOutlineState::osRecursiveCheck); }
    } clearMark{fState};
    TOutlineWalkRootScope root(Glyph());
    return fElements->UsesGlyph(aGlyphIndex);
}

TInterpolationIssues TOutlineBase::Compatible(TOutlineBase& aOutline) {
    return fElements->Compatible(aOutline.Elements());
}

TInterpolationIssuesExtended TOutlineBase::CompatibleEx(TOutlineBase& aOutline) {
    return fElements->CompatibleEx(aOutline.Elements());
}

TGlyphContainerStates TOutlineBase::HasChangingDependancy() {
    return fElements->HasChangingDependancy();
}

bool TOutlineBase::HasChangedDependancy() {
    return fElements->HasChangedDependancy();
}

// More than a query: a positive answer also calls Changed, which marks the boxes outdated and
// tells the listener.
bool TOutlineBase::HasMemberChanges() {
    if (!fElements->HasMemberChanges()) {
        return false;
    }
    Changed();
    return true;
}

void TOutlineBase::CollectMasters(TFontMasterReferenceList& aFontMasters) {
    fElements->CollectMasters(aFontMasters);
}

// Considers the members pending deletion, or every member that has a glyph when aAllMembers is
// set. A glyph without layers still makes the answer true. Masters are added to aMasters without
// clearing it and without duplicates, so one list can gather them over several outlines.
bool TOutlineBase::NeedsSimplification(TList<TFontMaster*>& aMasters, bool aAllMembers) {
    bool result = false;
    TOutlineComponents& members = fElements->OutlineComponents();
    for (int32_t i = 0; i < members.Count(); ++i) {
        TGlyphContainer* glyph = MemberGlyphOf(members.Items(i));
        if (glyph == nullptr) {
            continue;
        }
        if (!aAllMembers && !glyph->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            continue;
        }
        result = true;
        if (glyph->Layers() == nullptr) {
            continue;
        }
        TGlyphLayers& layers = *glyph->Layers();
        for (int32_t j = 0; j < layers.Count(); ++j) {
            TGlyphLayerMaster* master = layers.Items(j);
            if (master == nullptr || master->Master() == nullptr) {
                continue;
            }
            if (aMasters.IndexOf(master->Master()) < 0) {
                aMasters.Add(master->Master());
            }
        }
    }
    return result;
}

bool TOutlineBase::ContainsScaledComponent() {
    return fElements->ContainsScaledComponent();
}

void TOutlineBase::OptimizeContours(double aTolerance) {
    fElements->OptimizeContours(aTolerance);
}

bool TOutlineBase::AllowValidation() {
    // The settings are copied once, so the three limits come from the same state. Own and nested
    // counts are compared by the larger of the two and not by their sum: 300 own points and 500
    // through components are tested as 500. Components are counted on the first level only.
    const TValidationSettings settings = ValidationSettings();
    return std::max(NumberOfPoints(), NumberOfCompositePoints()) <= settings.ValidationMaxNumberOfPoints &&
           std::max(NumberOfContours(), NumberOfCompositeContours()) <=
               settings.ValidationMaxNumberOfContours &&
           NumberOfComponentsElements() <= settings.ValidationMaxNumberOfCompositeGlyphMembers;
}

// ---------------------------------------------------------------------------------------------------
// Bounding boxes

bool TOutlineBase::BoundingBoxesDue() {
    // Without a layer there is no font to take the slant from, and while the glyph loads the stored
    // boxes are those of the font file: both are returned as they stand.
    if (fParent == nullptr || !fBoundingBoxesOutdated) {
        return false;
    }
    TGlyphContainer* glyph = Glyph();
    // A layer without a glyph is still measured, with the angle 0 that BoundingBoxesAngle gives in
    // that case.
    return glyph == nullptr || !glyph->fStates.Contains(TGlyphContainerState::gsLoading);
}

void TOutlineBase::BringBoundingBoxesUpToDate() {
    if (!BoundingBoxesDue()) {
        return;
    }
    // The mark is cleared after the measuring, so an exception leaves the boxes due and the next
    // read tries again.
    CalcBoundingBoxes();
    fBoundingBoxesOutdated = false;
}

double TOutlineBase::BoundingBoxesAngle() {
    TGlyphContainer* glyph = Glyph();
    if (glyph != nullptr && glyph->FontContainer() != nullptr) {
        return glyph->FontContainer()->ItalicAngle(GetBaseLayer());
    }
    return 0;
}

void TOutlineBase::StoreBoundingBoxes(const TBoundingRects& aRects) {
    fBoundingBoxPoint = aRects.BoundingBoxPoint;
    fBoundingBoxInk = aRects.BoundingBoxInk;
    fBoundingBoxOn = aRects.BoundingBoxOn;
    fBoundingBoxRevSlanted = aRects.BoundingBoxRevSlanted;
}

void TOutlineBase::CalcBoundingBoxes() {
    // Stores the boxes but leaves the outdated mark alone; clearing it is up to the caller.
    StoreBoundingBoxes(fElements->CalcBoundings(BoundingBoxesAngle()));
}

TDoubleRect TOutlineBase::BoundingBox() {
    BringBoundingBoxesUpToDate();
    return fBoundingBoxPoint;
}

TDoubleRect TOutlineBase::BoundingBoxInk() {
    BringBoundingBoxesUpToDate();
    return fBoundingBoxInk;
}

TDoubleRect TOutlineBase::BoundingBoxOn() {
    BringBoundingBoxesUpToDate();
    return fBoundingBoxOn;
}

TDoubleRect TOutlineBase::BoundingBoxRevSlanted() {
    BringBoundingBoxesUpToDate();
    return fBoundingBoxRevSlanted;
}

namespace {

// The contours of the Index-th component element, decomposed at the outline's own location.
void DecomposeComponentAt(TOutlineBase& aOutline, int32_t aIndex, TOutlineContours& aContours) {
    // Raises the member list's index error for a bad index.
    aOutline.Elements().OutlineComponents().Items(aIndex);
    // aIndex counts components, while the element list mixes them with paths. In the order path,
    // component, path, component, index 1 means the element at position 3.
    int32_t seen = 0;
    for (int32_t i = 0; i < aOutline.Elements().Count(); ++i) {
        TOutlineElement* element = aOutline.Elements().Items(i);
        if (element->ElementType() != TElementType::etComponent) {
            continue;
        }
        if (seen == aIndex) {
            element->CopyDecomposed(aContours);
            return;
        }
        ++seen;
    }
}

} // namespace

TDoubleRect TOutlineBase::GlyphVisualBoundingBox(int32_t Index) {
    TOutlineContours contours;
    DecomposeComponentAt(*this, Index, contours);
    return contours.CalculateContourVisualBoundings();
}

TDoubleRect TOutlineBase::GetSkewedBoundingBox(int32_t TheMember, double TheAngle) {
    TOutlineContours contours;
    DecomposeComponentAt(*this, TheMember, contours);
    // The contours are slanted about the origin first and measured afterwards. Slanting a finished
    // upright box could give a wider result, because its corners need not lie on the curve.
    TSkewRecord skew;
    skew.PerformPoint = TCoordinatePoint{0, 0};
    skew.AngleX = TheAngle;
    skew.AngleY = 0;
    contours.TransMatrix(skew.Matrix());
    return contours.CalculateContourVisualBoundings();
}

namespace {

// The skew at no angle that GetSkewedBoundingBox applies is the identity but for the sign of a zero
// coordinate: its matrix holds ones and positive zeros only.
bool SkewAtNoAngleAddsZerosOnly() {
    static const bool addsZerosOnly = [] {
        TSkewRecord skew;
        skew.PerformPoint = TCoordinatePoint{0, 0};
        skew.AngleX = 0;
        skew.AngleY = 0;
        const TCM m = skew.Matrix();
        // -0.0 compares equal to 0, so the sign bit is asked as well. Adding +0 leaves a number as
        // it is, except that -0 becomes +0, while a negative zero in the matrix would not have
        // that effect.
        const auto positiveZero = [](double aValue) { return aValue == 0 && !std::signbit(aValue); };
        return m[0] == 1 && m[4] == 1 && positiveZero(m[1]) && positiveZero(m[2]) && positiveZero(m[3]) &&
               positiveZero(m[5]);
    }();
    return addsZerosOnly;
}

} // namespace

// Returns the member's box and also brings the outline's own boxes up to date if they are due. The
// single walk is taken only when they are due: otherwise it would replace boxes that have to
// stand, such as those kept while the glyph loads.
TDoubleRect TOutlineBase::GetSkewedBoundingBoxWithBoxes(int32_t TheMember, double TheAngle) {
    // A composite's bearing measured through its member reads the member's box and then the composite's
    // boxes, and both walk the same member contours: measured in one walk, they are walked once.
    if (TheAngle == 0 && SkewAtNoAngleAddsZerosOnly() && BoundingBoxesDue()) {
        TDoubleRect member{};
        bool measured = false;
        StoreBoundingBoxes(
            fElements->CalcBoundingsWithMember(BoundingBoxesAngle(), TheMember, member, measured));
        fBoundingBoxesOutdated = false;
        // If the walk did not measure the member, the outline's boxes are stored and marked
        // current all the same. The path below then measures the member alone, and its
        // BringBoundingBoxesUpToDate finds nothing left to do.
        if (measured) {
            return member;
        }
    }
    const TDoubleRect member = GetSkewedBoundingBox(TheMember, TheAngle);
    BringBoundingBoxesUpToDate();
    return member;
}

TDoubleRect TOutlineBase::VisualBoundingBoxSkewed(double aAngleX) {
    auto contours = std::make_unique<TOutlineContours>();
    // Measures contours with the components resolved into them, whereas
    // VisualBoundingBoxRangeSkewed looks at the outline's own contours alone.
    ConvertToSimple(*contours);
    TDoubleRect box;
    contours->VisualBoundingBoxRangeSkewed(box, 0, 0, aAngleX);
    TGarbageCollector::Collect(std::move(contours));
    return box;
}

bool TOutlineBase::VisualBoundingBoxRangeSkewed(TDoubleRect& aBoundingBox, int32_t aIndex, int32_t aCount,
                                                double aAngleX) {
    return fElements->OutlineContours().VisualBoundingBoxRangeSkewed(aBoundingBox, aIndex, aCount, aAngleX);
}

TDoubleRect TOutlineBase::ElementVisualBoundingBox(int32_t aIndex) {
    return fElements->Items(aIndex)->VisualBoundingBox();
}

// Marks the boxes current, so the getters return the given box until the next Changed. Top takes
// the smaller y, since y grows upwards here. GlyphDataChanged is called directly, because going
// through Changed would mark the box outdated and have it measured again.
void TOutlineBase::WOFF2ForceBoundingBox(int32_t axMin, int32_t ayMin, int32_t axMax, int32_t ayMax) {
    fBoundingBoxPoint.Left = axMin;
    fBoundingBoxPoint.Top = ayMin;
    fBoundingBoxPoint.Right = axMax;
    fBoundingBoxPoint.Bottom = ayMax;
    fBoundingBoxesOutdated = false;
    GlyphDataChanged();
}

// ---------------------------------------------------------------------------------------------------
// Checks and forwarders

bool TOutlineBase::CheckContourDirection(TElementSelection& aContoursWrongDirection,
                                         TElementSelection& aContoursOverlapping) {
    // Rounded to three decimals, so that the tests of nesting do not hang on noise; the outline itself
    // is not touched.
    auto copy = std::make_unique<TOutlineElements>(this);
    // The rounding happens on a copy that gets no change handler here, so the check neither
    // outdates the boxes nor tells the listener. The copy goes to the collector on both ways out,
    // and an exception travels on unchanged.
    copy->Assign(*fElements);
    copy->RoundCoordinatesEx(3);
    bool result = false;
    try {
        result = copy->CheckContourDirection(aContoursWrongDirection, aContoursOverlapping);
    } catch (...) {
        CollectElementList(std::move(copy));
        throw;
    }
    CollectElementList(std::move(copy));
    return result;
}

bool TOutlineBase::CheckDuplicateKnots(TPointSelection& aSelection) {
    return fElements->CheckDuplicateKnots(aSelection);
}

bool TOutlineBase::CheckIntersectingElements(TElementSelection& aIntersectingElements,
                                             TElementSelection& aIntersectingComponents,
                                             TCoordinateList& aContoursPoints,
                                             TCoordinateList& aComponentsPoints) {
    return fElements->CheckIntersectingElements(aIntersectingElements, aIntersectingComponents,
                                                aContoursPoints, aComponentsPoints);
}

bool TOutlineBase::CheckRedundantPoints(TPointSelection& aRedundantPoints, TPointSelection& aSuspiciousPoints,
                                        bool aAllowOnCurveDiagonals, bool aAllowOffCurveDiagonals,
                                        double aMaximumRedundantOnCurvePointDistance,
                                        double aMaximumRedundantOffCurvePointDistance) {
    return fElements->CheckRedundantPoints(aRedundantPoints, aSuspiciousPoints, aAllowOnCurveDiagonals,
                                           aAllowOffCurveDiagonals, aMaximumRedundantOnCurvePointDistance,
                                           aMaximumRedundantOffCurvePointDistance);
}

bool TOutlineBase::CheckDuplicateContours(TElementSelection& aSelection) {
    return fElements->CheckDuplicateContours(aSelection);
}

bool TOutlineBase::CheckDuplicateCompositeGlyphs(TElementSelection& aSelection) {
    return fElements->CheckDuplicateComponents(aSelection);
}

bool TOutlineBase::CheckEmptyComposites(TElementSelection& aSelection) {
    return fElements->CheckEmptyComposites(aSelection);
}

bool TOutlineBase::CheckScaledComponents(TElementSelection* aSelection) {
    return fElements->CheckScaledComponents(aSelection);
}

bool TOutlineBase::NeedsAddOnCurveExtremes(TCoordinateList& aOffCurveExtremePoints, bool aLocal) {
    const TDoubleRect reference = BoundingBoxOn();
    // Passes false and a list to collect in, where AddOnCurveExtremes passes true and no list: the
    // same search, once as a question and once as an edit.
    return fElements->InsertOnCurveExtremePoints(false, &aOffCurveExtremePoints, aLocal, false, reference);
}

bool TOutlineBase::NeedsRemoveContoursWithOneAndTwoPoints(TElementSelection& aOneAndTwoPointsContours) {
    return fElements->NeedsRemoveContoursWithOneAndTwoPoints(aOneAndTwoPointsContours);
}

bool TOutlineBase::IntersectsWithContour(TContour& aContour, TCoordinateList& aIntersectingPoints) {
    return fElements->IntersectsWithContour(aContour, aIntersectingPoints);
}

bool TOutlineBase::PointOnOutline(const TCoordinatePoint& aPos, double aMargin) {
    return fElements->PointOnOutline(aPos, aMargin);
}

bool TOutlineBase::PointsInRectangle(const TDoubleRect& aRect, TPointSelection& aSelection) {
    return fElements->PointsInRectangle(aRect, aSelection);
}

bool TOutlineBase::PointsInContour(TContour& aContour, TPointSelection& aSelection) {
    return fElements->PointsInContour(aContour, aSelection);
}

bool TOutlineBase::GlyphInContour(TContour& aContour) {
    // The same test as ElementsInContour, but with no selection to fill and with the last flag
    // set.
    return fElements->ElementsInContour(aContour, nullptr, true);
}

bool TOutlineBase::ElementsInContour(TContour& aContour, TElementSelection* aSelection) {
    return fElements->ElementsInContour(aContour, aSelection, false);
}

void TOutlineBase::ProcessElementsOutOfBounds() {
    fElements->ProcessElementsOutOfBounds();
}

void TOutlineBase::InitCompositeConnections() {
    fElements->InitCompositeConnections();
}

void TOutlineBase::FixAllNotAreXYValues() {
    fElements->FixAllNotAreXYValues();
}

bool TOutlineBase::FixDuplicateKnots() {
    return fElements->FixDuplicateKnots();
}

bool TOutlineBase::RemoveContoursWithOneAndTwoPoints() {
    return fElements->RemoveContoursWithOneAndTwoPoints();
}

bool TOutlineBase::RemoveDuplicateComponents() {
    return fElements->RemoveDuplicateComponents();
}

bool TOutlineBase::RemoveDuplicateContours() {
    return fElements->RemoveDuplicateContours();
}

bool TOutlineBase::RemoveEmptyComponents() {
    return fElements->RemoveEmptyComponents();
}

bool TOutlineBase::RemoveRedundantPoints(bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                                         double TheMaximumRedundantOnCurvePointDistance,
                                         double TheMaximumRedundantOffCurvePointDistance) {
    return fElements->RemoveRedundantPoints(AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                                            TheMaximumRedundantOnCurvePointDistance,
                                            TheMaximumRedundantOffCurvePointDistance);
}

void TOutlineBase::MoveGlyph(TGlyphContainer* aGlyph, double aDiffX, double aDiffY) {
    fElements->MoveGlyph(aGlyph, aDiffX, aDiffY);
}

bool TOutlineBase::CorrectContourDirections() {
    return fElements->CorrectContourDirections(0);
}

// ---------------------------------------------------------------------------------------------------
// Structure operations

bool TOutlineBase::AddGlyphMember(TGlyphContainer* aGlyph) {
    // Refuses a null glyph and the outline's own glyph before anything is touched. Without an own
    // glyph there is nothing a cycle could lead back to, so the search below is left out.
    TGlyphContainer* own = Glyph();
    if (aGlyph == nullptr || aGlyph == own) {
        return false;
    }
    if (own != nullptr && aGlyph->Layers() != nullptr) {
        // The layer is reached through the instance, so the instance is held until UsesGlyph has
        // run. If A already has B as a member, adding A to B asks the outline of A for the index
        // of B, gets true and is refused.
        std::unique_ptr<TLayerInstance> instance = aGlyph->Layers()->InstanceNeededEx(GetBaseLayer());
        TOutlineBase* outline =
            instance && instance->Layer() != nullptr ? OutlineOfGlyphLayer(instance->Layer()) : nullptr;
        // The new member would close a cycle.
        if (outline != nullptr && outline->UsesGlyph(own->GlyphIndex())) {
            return false;
        }
    }
    TOutlineComponent* component = fElements->AddComponent();
    component->CompositeMember().SetGlyphAndIndex(aGlyph);
    Changed();
    return true;
}

// Draws a frame from two rectangles. Width 1000, height 1400 and thickness 100 give an outer one
// from (256, 0) to (1256, 1400) and an inner one from (356, 100) to (1156, 1300). Their corners
// run in opposite directions, which keeps the inside empty under the non-zero winding rule, so the
// order of the points matters.
void TOutlineBase::AddMissingGlyphOutlines(int32_t TheWidth, int32_t TheHeight, int32_t Thickness) {
    Clear();
    const double w = static_cast<double>(TheWidth) + 256;
    const double h = TheHeight;
    const double t = Thickness;
    fElements->AddPath(MakeProbeContour({{256, 0}, {256, h}, {w, h}, {w, 0}}));
    fElements->AddPath(MakeProbeContour({{256 + t, t}, {w - t, t}, {w - t, h - t}, {256 + t, h - t}}));
}

bool TOutlineBase::AddOnCurveExtremes(bool Local) {
    // The reference box is read once before the loop, so all contours are compared with the same
    // box and points inserted on the way do not shift it. With Local set it is not read at all.
    TDoubleRect reference;
    if (!Local) {
        reference = BoundingBoxOn();
    }
    bool changed = false;
    TOutlineContours& contours = fElements->OutlineContours();
    for (int32_t i = 0; i < contours.Count(); ++i) {
        if (InsertOnCurveExtremePoints(*contours.Items(i), true, nullptr, Local, false, reference)) {
            changed = true;
        }
    }
    if (changed) {
        Changed();
    }
    return changed;
}

void TOutlineBase::ConvertToSimple(TOutlineContours& aOutlineContours) {
    ConvertToSimple(aOutlineContours, IdentityMatrix(), false);
}

void TOutlineBase::ConvertToSimple(TOutlineContours& aOutlineContours, const TCM& aMatrix,
                                   bool aOppositeDirection) {
    // Each element's contours are appended, in element order, straight into the caller's list and
    // then reversed and transformed there: the same contours as from a decomposed copy of the whole
    // outline, without copying every point twice.
    TOutlineWalkRootScope root(Glyph());
    for (const TOutlineElement* element : *fElements) {
        // Remembers where the new contours begin. The list is appended to and not cleared, and
        // contours the caller already had in it must be neither reversed nor transformed.
        const int32_t first = aOutlineContours.Count();
        element->CopyDecomposed(aOutlineContours);
        for (int32_t i = first; i < aOutlineContours.Count(); ++i) {
            TContour* contour = aOutlineContours.Items(i);
            if (aOppositeDirection) {
                ChangeDirection(*contour);
            }
            contour->TransMatrix(aMatrix);
        }
    }
}

void TOutlineBase::ConvertToSimple(TOutlineElements& aElements, const TElementSelection& aSelectionIn,
                                   TElementSelection& aSelectionOut) {
    // Builds a mixed list: selected elements are decomposed, the others are added as elements, and
    // aSelectionOut names the positions of the decomposed ones. With path, component, path and the
    // component selected, a component of two contours gives four elements and the output selection
    // 1 and 2.
    aSelectionOut.Clear();
    fElements->ForceValidIndexes();
    for (int32_t i = 0; i < fElements->Count(); ++i) {
        TOutlineElement* element = fElements->Items(i);
        if (aSelectionIn.IndexOf(i) < 0) {
            aElements.AddElement(element);
            continue;
        }
        const int32_t first = aElements.Count();
        element->CopyDecomposed(aElements);
        for (int32_t j = first; j < aElements.Count(); ++j) {
            aSelectionOut.AddSelection(j);
        }
    }
}

void TOutlineBase::Decompose(const TElementSelection& aSelectionIn, TElementSelection& aSelectionOut) {
    // With nothing selected the outline keeps its elements and instructions, and aSelectionOut is
    // not cleared either.
    if (aSelectionIn.Count() == 0) {
        return;
    }
    auto built = std::make_unique<TOutlineElements>(this);
    try {
        // The new list is complete before Clear removes the elements it is built from. If the
        // building throws, the outline still has its old content. Clear empties the instruction
        // stream too.
        ConvertToSimple(*built, aSelectionIn, aSelectionOut);
        Clear();
        fElements->Assign(*built);
    } catch (...) {
        CollectElementList(std::move(built));
        throw;
    }
    CollectElementList(std::move(built));
}

void TOutlineBase::Decompose() {
    TOutlineContours contours;
    // Components are resolved while the elements still exist; after Clear there would be nothing
    // left to read. The instructions go together with the old elements.
    ConvertToSimple(contours);
    Clear();
    fElements->AddContours(contours);
    Changed();
}

void TOutlineBase::DecomposeComponentsMarkedForDeletion() {
    TElementSelection selection;
    TElementSelection produced;
    // The positions are gathered first and decomposed in one go, because decomposing a component
    // into several contours shifts the elements behind it. With no such component the selection
    // stays empty and Decompose changes nothing.
    for (int32_t i = 0; i < fElements->Count(); ++i) {
        TOutlineComponent* component = fElements->Items(i)->AsComponent();
        if (component == nullptr) {
            continue;
        }
        TGlyphContainer* glyph = MemberGlyphOf(&component->CompositeMember());
        if (glyph != nullptr && glyph->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            selection.AddSelection(i);
        }
    }
    Decompose(selection, produced);
}

void TOutlineBase::DecomposeHybrids() {
    if (GlyphType() == TGlyphType::gtHybrid) {
        Decompose();
    }
}

void TOutlineBase::FlattenComponents() {
    // A depth of 1 means that the members have no members of their own, so there is nothing to
    // flatten. When A holds B and B holds C, the depth is 2 and the list is rebuilt.
    if (NumberOfComponentDepth() < 2) {
        return;
    }
    auto flattened = std::make_unique<TOutlineElements>(this);
    {
        // The scope closes before the lists are swapped, so the root is no longer set when the
        // listener hears of the change and perhaps starts a walk from another glyph.
        TOutlineWalkRootScope root(Glyph());
        fElements->AddFlattened(*flattened, IdentityMatrix());
    }
    ReplaceElements(std::move(flattened));
    // The members changed: the layer must hear of it like of any other change.
    Changed();
}

void TOutlineBase::ForceSupportedComponents() {
    if (fElements->ForceSupportedComponents()) {
        // Removing the instructions also calls Changed, so the altered components are reported
        // without a call of their own.
        RemoveHintingData();
    }
}

bool TOutlineBase::RemoveDuplicateElements() {
    if (RemoveDuplicateContours()) {
        return true;
    }
    return RemoveDuplicateComponents();
}

// ---------------------------------------------------------------------------------------------------
// Transformations

void TOutlineBase::TransMatrix(const TCM& aMatrix) {
    // MoveOutline and DoTransformScale come through here and take the anchors along.
    // DoTransformScalePerContour, ChangeThickness and ScaleOutline work on the element list
    // directly and do not touch the anchors from here.
    fElements->TransMatrix(aMatrix);
    // The glyph's anchors of this layer move with its outline.
    TGlyphContainer* glyph = Glyph();
    TFontContainer* font = glyph != nullptr ? glyph->FontContainer() : nullptr;
    if (font != nullptr && font->FeatureSet() != nullptr) {
        font->FeatureSet()->Anchors()->TransMatrix(glyph, GetBaseLayer(), aMatrix);
    }
    Changed();
}

void TOutlineBase::MoveOutline(double aDiffX, double aDiffY) {
    TCM matrix;
    InitTranslationMatrix(matrix, aDiffX, aDiffY);
    TransMatrix(matrix);
}

void TOutlineBase::DoTransformScale(double aScaleX, double aScaleY, const TCoordinatePoint& aPoint) {
    TResizeRecord resize;
    resize.ScaleX = aScaleX;
    resize.ScaleY = aScaleY;
    resize.V2PointOrgFrom = aPoint;
    TransMatrix(resize.Matrix());
    Changed();
}

void TOutlineBase::DoTransformScalePerContour(double aScaleX, double aScaleY, TCornerKind aCornerKind) {
    TCM scale = IdentityMatrix();
    ScaleMatrix(scale, aScaleX, aScaleY);
    fElements->TransMatrixSolo(scale, aCornerKind);
    Changed();
}

void TOutlineBase::ChangeThickness(int32_t SizeX, int32_t SizeY) {
    fElements->ChangeThickness(SizeX, SizeY);
    Changed();
}

void TOutlineBase::ScaleOutline(double aScale) {
    TCM matrix = IdentityMatrix();
    // Entries 0 and 4 scale x and y, and the rest stays as in the identity, so the matrix scales
    // about the origin: with 0.5 it maps (100, 50) to (50, 25).
    matrix[0] = aScale;
    matrix[4] = aScale;
    fElements->TransMatrixEx(matrix);
    Changed();
}

// ---------------------------------------------------------------------------------------------------
// Probes

namespace {

// How far the probe boxes extend. Their three far edges have to lie outside the drawing, so that
// crossings come from the edge at the asked position alone. Coordinates of 16 bits end at 32767
// and stay well within this.
constexpr double kProbeReach = 50000;

bool ProbeIntersections(TOutlineBase& aOutline, std::initializer_list<TCoordinatePoint> aCorners,
                        TCoordinateList& aPoints) {
    std::unique_ptr<TContour> probe = MakeProbeContour(aCorners);
    // The answer is taken from the number of points and not from the call's result, so the list
    // must come in empty. The callers below each pass a fresh one.
    aOutline.IntersectsWithContour(*probe, aPoints);
    return aPoints.Count() > 0;
}

// The crossings of the outline with a box whose bottom edge is the horizontal line at aYPos.
bool ProbeAlongHorizontal(TOutlineBase& aOutline, double aYPos, TCoordinateList& aPoints) {
    return ProbeIntersections(aOutline,
                              {{-kProbeReach, aYPos},
                               {kProbeReach, aYPos},
                               {kProbeReach, kProbeReach},
                               {-kProbeReach, kProbeReach}},
                              aPoints);
}

// The crossings of the outline with a box whose left edge is the vertical line at aXPos.
bool ProbeAlongVertical(TOutlineBase& aOutline, double aXPos, TCoordinateList& aPoints) {
    return ProbeIntersections(aOutline,
                              {{aXPos, -kProbeReach},
                               {aXPos, kProbeReach},
                               {kProbeReach, kProbeReach},
                               {kProbeReach, -kProbeReach}},
                              aPoints);
}

} // namespace

// aPoint is written only when a crossing was found; on false the caller's value stands. The four
// methods below keep the same rule and differ in the probe line and in the crossing they pick.
bool TOutlineBase::HasPointOnOutlineMostLeft(double aYPos, TCoordinatePoint& aPoint) {
    TCoordinateList points;
    if (!ProbeAlongHorizontal(*this, aYPos, points)) {
        return false;
    }
    aPoint = points.PointMostLeft();
    return true;
}

bool TOutlineBase::HasPointOnOutlineMostRight(double aYPos, TCoordinatePoint& aPoint) {
    TCoordinateList points;
    if (!ProbeAlongHorizontal(*this, aYPos, points)) {
        return false;
    }
    aPoint = points.PointMostRight();
    return true;
}

bool TOutlineBase::HasPointOnCenterLeftStem(double aYPos, TCoordinatePoint& aPoint) {
    TCoordinateList points;
    if (!ProbeAlongHorizontal(*this, aYPos, points)) {
        return false;
    }
    aPoint = points.PointCenterLeft();
    return true;
}

bool TOutlineBase::HasPointOnOutlineMostTop(double aXPos, TCoordinatePoint& aPoint) {
    TCoordinateList points;
    if (!ProbeAlongVertical(*this, aXPos, points)) {
        return false;
    }
    aPoint = points.PointMostTop();
    return true;
}

bool TOutlineBase::HasPointOnOutlineVertTopBot(double aXPos, TCoordinatePoint& aPoint) {
    TCoordinateList points;
    if (!ProbeAlongVertical(*this, aXPos, points)) {
        return false;
    }
    points.SortVertical();
    // Takes the second crossing in vertical order, the neighbour of the outermost one. At least
    // one crossing exists here, and a single one is returned itself.
    aPoint = points.Count() == 1 ? points.Items(0) : points.Items(1);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Hinting data

void TOutlineBase::RemoveHintingData() {
    fInstructionStream.Clear();
    Changed();
}

bool TOutlineBase::HasHintingData() {
    return fInstructionStream.Size() > 0;
}

int64_t TOutlineBase::HintingDataCopyFrom(TStream& Source, int64_t Count) {
    // Zero and negative counts end here and do not reach the stream. Otherwise the bytes are
    // written at the instruction stream's current position, without clearing what it holds.
    if (Count <= 0) {
        return 0;
    }
    return fInstructionStream.CopyFrom(Source, Count);
}

void TOutlineBase::LoadHintingDataFromStream(TStream& StreamData) {
    fInstructionStream.Clear();
    // Reads what SaveHintingDataToStream writes: a big-endian count of four bytes and then that
    // many bytes. A count of 10 with 6 bytes left throws before anything is copied, and the old
    // instructions are gone by then.
    const uint32_t count = StreamReadULongBigEndian(StreamData);
    // A hostile count would otherwise make the copy try to read (and allocate) gigabytes.
    if (static_cast<int64_t>(count) > StreamData.Remaining()) {
        throw EReadError(
            Format(u"Failed to read hinting data: instruction byte count %u exceeds the %d bytes left",
                   {count, StreamData.Remaining()}));
    }
    if (count > 0) {
        fInstructionStream.CopyFrom(StreamData, count);
    }
    Changed();
}

void TOutlineBase::SaveHintingDataToStream(TStream& StreamData) {
    const int64_t size = fInstructionStream.Size();
    StreamWriteULongBigEndian(StreamData, static_cast<uint32_t>(size));
    if (size > 0) {
        // Earlier loads and copies leave the position behind the data, so the stream is rewound
        // before it is written out. An empty stream is saved as the count 0 alone, which loads
        // back as no instructions.
        fInstructionStream.SetPosition(0);
        StreamData.CopyFrom(fInstructionStream, size);
    }
}

// ---------------------------------------------------------------------------------------------------
// Text

std::u16string TOutlineBase::ToPath(bool aSingleLine, const std::u16string& aFill) {
    TOutlineContours contours;
    // The conversion to cubics and the new order apply to these local contours, so the outline
    // keeps its components and its own curve type.
    ConvertToSimple(contours);
    // Raising quadratics to cubics is exact; the tolerance only bounds the opposite conversion.
    contours.SetAllBezierCurves(TBezierCurve::bcCubicCFF, 1.0);
    for (int32_t i = 0; i < contours.Count(); ++i) {
        UpdateDirection(*contours.Items(i));
    }
    contours.OrderBySVG();
    return contours.ToPath(aSingleLine, aFill);
}

std::u16string TOutlineBase::GetStatusGlyphInfoBasic() {
    // Joins the parts that exist: two components and one contour of four points give "2
    // components, 1 contour, 4 nodes". Nodes are named only together with contours, and points
    // that come from components are not counted, so a pure composite shows its number of
    // components alone.
    std::u16string text;
    const int32_t members = NumberOfComponentsElements();
    if (members == 1) {
        text = u"1 component";
    } else if (members > 1) {
        text = Format(u"%d components", {members});
    }
    const int32_t contours = NumberOfContours();
    if (contours > 0) {
        if (!text.empty()) {
            text += u", ";
        }
        text += contours == 1 ? std::u16string(u"1 contour") : Format(u"%d contours", {contours});
        text += u", ";
        const int32_t points = NumberOfPoints();
        text += points == 1 ? std::u16string(u"1 node") : Format(u"%d nodes", {points});
    }
    if (text.empty()) {
        text = u"Empty";
    }
    return text;
}

} // namespace qm
