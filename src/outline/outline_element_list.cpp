/*
 * Keeps the ordered paths and components of one outline and answers what needs the whole list:
 * copying, removal, lookups, decomposition, boxes, dependencies and hit tests. Adding or removing
 * an element reaches Notify, which keeps the component count and, through Changed, marks the
 * derived contour and component lists stale; they are rebuilt when next asked for. A component
 * draws another glyph, so box measuring goes from the member's glyph to its layer instance at this
 * list's base layer, and recursive descents are guarded by a component walk. Hit tests that
 * involve components work on decomposed copies, which a bracket creates first and frees
 * afterwards.
 */
#include "outline/outline_element_list.h"

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "foundation/garbage_collector.h"
#include "geometry/contour_hits.h"
#include "geometry/contour_measures.h"
#include "geometry/coordinate_list.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"
#include "outline/component_walk.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"

#include <cmath>
#include <memory>

namespace qm {

namespace {

// Inserts an owned element; the list takes it over only once the index is known to be good, so a bad
// index frees the element and raises the list's index error.
TOutlineElement* InsertOwnedElement(TOutlineElements& aList, int32_t aIndex,
                                    std::unique_ptr<TOutlineElement> aElement) {
    // An index equal to the count is good and appends: with 3 elements, 0 to 3 are accepted and 4
    // is not. That is why the error is given a count of one more than the list holds.
    if (aIndex < 0 || aIndex > aList.Count()) {
        RaiseListIndexError(aIndex, aList.Count() + 1);
    }
    // Read before release(), which leaves the unique_ptr empty.
    TOutlineElement* result = aElement.get();
    aList.Insert(aIndex, aElement.release());
    return result;
}

// The curve kind goes in through the constructor and Assign brings over the rest. The caller owns
// the result, so it can be changed or handed to a path without touching the source.
std::unique_ptr<TContour> CopyOfContour(const TContour& aSource) {
    auto copy = std::make_unique<TContour>(aSource.BezierCurve());
    copy->Assign(aSource);
    return copy;
}

// The drawing of aGlyph at aBaseLayer as a layer instance; nil when the glyph has no layers.
std::unique_ptr<TLayerInstance> GlyphInstanceAt(TGlyphContainer* aGlyph, TBaseLayer* aBaseLayer) {
    if (aGlyph == nullptr || aGlyph->Layers() == nullptr) {
        return nullptr;
    }
    return aGlyph->Layers()->InstanceNeededEx(aBaseLayer);
}

// The outline is borrowed from the instance's layer: callers hold the instance for as long as they
// use the outline. A null instance gives a null outline, so the result of GlyphInstanceAt can be
// passed on unchecked.
TOutlineBase* InstanceOutline(const TLayerInstance* aInstance) {
    return aInstance != nullptr ? GetLayerOutline(aInstance->Layer()) : nullptr;
}

// The boxes of a composite outline need each member contour only for as long as it is measured. So a
// member contour is transformed into one scratch contour per curve kind, whose points are kept for the
// next one, instead of into a decomposed copy of the whole outline: on a font of thousands of
// composites the copies' allocations, not the measuring, took most of the time.
class TDecomposedBoxScratch {
public:
    // Both contours borrow their points from fPoints. If they owned them, clearing a contour for
    // the next use would free points that the pool still holds.
    TDecomposedBoxScratch() {
        fQuadratic.SetOwnsObjects(false);
        fCubic.SetOwnsObjects(false);
    }

    // The result is valid only until the next call, even one for the other curve kind, because
    // both contours draw on the same points. A caller must finish with one contour before it asks
    // for another.
    const TContour& Transformed(const TContour& aSource, const TCM& aMatrix) {
        TContour& target = aSource.BezierCurve() == TBezierCurve::bcCubicCFF ? fCubic : fQuadratic;
        target.ClearKeepingRoom();
        const int32_t count = aSource.Count();
        // The pool only grows: after a contour of 12 points, one of 5 reuses the first 5 and
        // allocates none.
        while (static_cast<int32_t>(fPoints.size()) < count) {
            fPoints.push_back(std::make_unique<TTrueTypePoint>());
        }
        for (int32_t i = 0; i < count; ++i) {
            TTrueTypePoint* point = fPoints[static_cast<size_t>(i)].get();
            // The point is copied first and the copy transformed, so the glyph's own outline stays
            // as it is.
            point->Assign(*aSource.Items(i));
            point->TransMatrix(aMatrix);
            target.Add(point);
        }
        // The contour is reused, so without this it would keep the closed state of the one before.
        target.SetClosed(aSource.Closed());
        return target;
    }

private:
    // Declared before the contours, which only borrow them, so that they outlive the contours.
    std::vector<std::unique_ptr<TTrueTypePoint>> fPoints;
    TContour fQuadratic{TBezierCurve::bcQuadraticTTF};
    TContour fCubic{TBezierCurve::bcCubicCFF};
};

// The visual box of one member's decomposition, measured while the composite's boxes are: the member's
// contours are transformed and walked for those boxes anyway.
struct TMemberBoxMeasure {
    // Paths are not counted: in a list of path, component, component, the last element is member
    // 1.
    int32_t Member = 0; // among the components
    // Stays false when the member is not reached, or when its box could differ from that of its
    // real decomposition. Box means nothing then.
    bool Measured = false;
    TDoubleRect Box{};
};

// -0.0 compares equal to 0, so only the sign bit tells the two zeros apart.
bool IsNegativeZero(double aValue) {
    return aValue == 0 && std::signbit(aValue);
}

// The decomposition of a member that GetSkewedBoundingBox measures is its glyph's contours transformed
// once by the member's matrix, as the boxes transform them, and then skewed. Measured on the boxes'
// contours, the box is the same only where that decomposition is: not through nested members (whose
// matrices the boxes multiply first) nor reversed ones (whose curves run the other way).
bool MemberMeasurableWithBoxes(const TCompositeMember& aMember, TOutlineBase& aOutline) {
    // The caller still adds a member refused here to the composite's boxes; only the separate box
    // for it is given up.
    if (aMember.OppositeDirection) {
        return false;
    }
    for (const TOutlineElement* element : aOutline.Elements()) {
        if (element->AsComponent() != nullptr) {
            return false;
        }
    }
    return true;
}

// The contours of a member's glyph (paths only) added to the boxes, the member's visual box merged from
// their visual boxes as the decomposition's contours would be (those of at least 2 points).
void AccumulateMemberBoxes(const TOutlineElements& aElements, const TCM& aMatrix,
                           TBoundingRectsAccumulator& aBoxes, TDecomposedBoxScratch& aScratch,
                           TMemberBoxMeasure& aMember) {
    // Cleared by a single negative zero anywhere in the member, but the loop goes on, because the
    // composite's boxes need every contour.
    bool measured = true;
    bool found = false;
    TDoubleRect box{};
    for (const TOutlineElement* element : aElements) {
        const TOutlinePath* path = element->AsPath();
        if (path == nullptr) {
            continue;
        }
        const TContour& contour = aScratch.Transformed(path->Contour(), aMatrix);
        // The skew at no angle adds zeros, which leave every coordinate as it is but a negative zero.
        for (const TTrueTypePoint* point : contour) {
            // Adding 0.0 to -0.0 gives +0.0, so the skewed decomposition would hold another bit
            // pattern than the contour measured here. The box is then declared unmeasured instead
            // of nearly equal.
            if (IsNegativeZero(point->Coordinate.X) || IsNegativeZero(point->Coordinate.Y)) {
                measured = false;
            }
        }
        // Adds the contour to the composite's boxes and gives back its own visual box, so one pass
        // serves both. It comes before the point count test, as that test concerns the member's
        // box alone.
        const TDoubleRect visual = aBoxes.AddGivingVisualBox(contour);
        if (contour.Count() >= 2) {
            // The first box is taken as it is. Merging it with the zero box would pull in the
            // origin: a contour from 100 to 200 would come out as 0 to 200.
            box = found ? TIntersecting::MergeBoundingBoxes(box, visual) : visual;
            found = true;
        }
    }
    // A member without any contour of 2 points counts as measured too, with an all-zero box.
    aMember.Measured = measured;
    aMember.Box = box;
}

// Adds the contours of the elements, every component decomposed at the list's location, to the boxes;
// aMatrix maps the elements into the outline being measured (none for its own elements). Members are
// entered through the component walk's guard, as every decomposition is. aMember, given with the
// outline's own elements, measures that member's box on the way.
void AccumulateDecomposedBoxes(const TOutlineElements& aElements, const TCM* aMatrix,
                               TBoundingRectsAccumulator& aBoxes, TDecomposedBoxScratch& aScratch,
                               TMemberBoxMeasure* aMember = nullptr) {
    // Starts at -1 because it is raised before use, so the first component is number 0.
    int32_t componentIndex = -1;
    for (const TOutlineElement* element : aElements) {
        if (const TOutlinePath* path = element->AsPath()) {
            const TContour& contour = path->Contour();
            // The outline's own contours are measured in place, without a copy; only those of
            // members go through the scratch contour, which is free again once Add returns.
            aBoxes.Add(aMatrix != nullptr ? aScratch.Transformed(contour, *aMatrix) : contour);
            continue;
        }
        const TOutlineComponent* component = element->AsComponent();
        if (component == nullptr) {
            continue;
        }
        // Counted before any of the checks below can skip the component, so one without a usable
        // glyph still takes up its number and the later members keep theirs.
        ++componentIndex;
        const TCompositeMember& member = component->CompositeMember();
        TGlyphContainer* glyph = GetMemberGlyph(&member);
        if (glyph == nullptr) {
            continue;
        }
        // Lives to the end of this pass of the loop and so covers the recursion below. A glyph
        // that is met again inside itself is not entered and adds nothing, which ends a cycle.
        TComponentWalk walk(glyph);
        if (!walk.Entered()) {
            continue;
        }
        // Held until the member has been measured, since the outline below is reached through it.
        // The base layer comes from the list being walked, so nested lists use the one of their
        // own parent.
        const std::unique_ptr<TLayerInstance> instance = GlyphInstanceAt(glyph, aElements.GetBaseLayer());
        TOutlineBase* outline = InstanceOutline(instance.get());
        if (outline == nullptr) {
            continue;
        }
        // The matrices are combined on the way down, so a contour several levels deep is
        // transformed once, from its original coordinates, straight into the outline being
        // measured.
        const TCM matrix = aMatrix != nullptr ? MultiplyMatrix(*aMatrix, member.Matrix()) : member.Matrix();
        if (aMember != nullptr && componentIndex == aMember->Member &&
            MemberMeasurableWithBoxes(member, *outline)) {
            AccumulateMemberBoxes(outline->Elements(), matrix, aBoxes, aScratch, *aMember);
            continue;
        }
        // aMember is left out here: deeper lists number their components from 0 again, and one of
        // them could otherwise be taken for the member asked for.
        AccumulateDecomposedBoxes(outline->Elements(), &matrix, aBoxes, aScratch);
    }
}

} // namespace

void TElementSelectionInfo::Init() {
    SelectedComponents = 0;
    SelectedContours = 0;
}

// ---------------------------------------------------------------------------------------------------
// Structure

TOutlineElements::TOutlineElements(TObjectEx* aParent)
    : TObjectList<TOutlineElement>(true), fParent(aParent), fOutlineContours(false) {}

TOutlineElements::~TOutlineElements() {
    // A list may be freed on the collector's thread after its parent is gone: nothing may call out.
    fOnChange = nullptr;
    // Clear below still reaches Notify for each element; this flag keeps Notify from calling
    // Changed while the list is going away.
    fDestroying = true;
    // The derived lists point into the elements, so they are emptied before Clear frees those.
    fOutlineContours.Clear();
    fOutlineComponents.Clear();
    Clear();
}

void TOutlineElements::Notify(TOutlineElement* const& item, TCollectionNotification action) {
    // Counted before the base frees a removed item.
    if (item != nullptr && item->ElementType() == TElementType::etComponent) {
        // Whatever is not an addition counts as a loss, so an element that is extracted and lives
        // on elsewhere lowers the count just as a freed one does.
        fComponentCount += action == TCollectionNotification::cnAdded ? 1 : -1;
    }
    TObjectList<TOutlineElement>::Notify(item, action);
    // ReplaceAllElements holds back the notice for each element and sends a single one at its end.
    if (!fDestroying && !fReplacingAll) {
        Changed();
    }
}

void TOutlineElements::Changed() {
    // Cleared before the callback, so a listener that asks for the contours or components gets
    // rebuilt lists and not the old ones.
    fListsValid = false;
    if (fOnChange) {
        fOnChange(this);
    }
}

// Rebuilds both derived lists in one pass, and only if something has changed since the last time.
// Changing an element's points needs no rebuild, as the lists hold pointers to the contours and
// members themselves.
void TOutlineElements::UpdateLists() {
    if (fListsValid) {
        return;
    }
    fOutlineContours.Clear();
    fOutlineComponents.Clear();
    for (TOutlineElement* element : *this) {
        if (TOutlinePath* path = element->AsPath()) {
            // Positions here are not element indexes: for path, component, path the contours are 0
            // and 1 while the elements are 0 and 2.
            fOutlineContours.Add(path->fContour.get());
        } else if (TOutlineComponent* component = element->AsComponent()) {
            fOutlineComponents.Add(component->fCompositeMember.get());
        }
    }
    fListsValid = true;
}

// The reference is to the list kept here, which does not own its contours. After elements have
// been removed its pointers may be dangling until this method is called again.
TOutlineContours& TOutlineElements::OutlineContours() {
    UpdateLists();
    return fOutlineContours;
}

TOutlineComponents& TOutlineElements::OutlineComponents() {
    UpdateLists();
    return fOutlineComponents;
}

// Null when the list has no parent or its parent is not an outline, as dynamic_cast gives null in
// both cases. GetGlyph follows the same rule, and GetFont gives null in turn.
TBaseLayer* TOutlineElements::GetBaseLayer() const {
    auto* outline = dynamic_cast<TOutlineBase*>(fParent);
    return outline != nullptr ? outline->GetBaseLayer() : nullptr;
}

TGlyphContainer* TOutlineElements::GetGlyph() const {
    auto* outline = dynamic_cast<TOutlineBase*>(fParent);
    return outline != nullptr ? outline->Glyph() : nullptr;
}

TFontContainer* TOutlineElements::GetFont() const {
    TGlyphContainer* glyph = GetGlyph();
    return glyph != nullptr ? glyph->FontContainer() : nullptr;
}

// Inserting and deleting leave the stored indexes of the other elements as they were. Methods that
// read fElementIndex, or hand out elements whose index may be read, therefore call this first.
void TOutlineElements::ForceValidIndexes() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->fElementIndex = i;
    }
}

// ---------------------------------------------------------------------------------------------------
// Adding and inserting

void TOutlineElements::ReplaceAllElements(std::vector<std::unique_ptr<TOutlineElement>>& aElements) {
    // Worked out before the list is cleared. Replacing nothing with nothing notifies nobody.
    const bool changes = Count() > 0 || !aElements.empty();
    {
        fReplacingAll = true;
        // Resets the flag when the block is left, also by an exception; a flag left set would
        // silence Notify for good.
        struct TReplacingAllEnd {
            bool& fFlag;
            ~TReplacingAllEnd() { fFlag = false; }
        } end{fReplacingAll};
        Clear();
        SetCapacity(static_cast<int32_t>(aElements.size()));
        for (std::unique_ptr<TOutlineElement>& element : aElements) {
            // The elements may have been built for another list, and they reach their outline,
            // glyph and font through the parent.
            element->fParent = this;
            Add(std::move(element));
        }
        // The pointers were moved out one by one, so this drops empty entries and frees no
        // element.
        aElements.clear();
    }
    // Runs after the block, with the flag down again, so the listener hears of the replacement
    // once, when the list is complete.
    if (changes) {
        Changed();
    }
}

TOutlinePath* TOutlineElements::AddPath(TBezierCurve aBezierCurve) {
    auto path = std::make_unique<TOutlinePath>(this, aBezierCurve);
    // Taken before the move, after which path is empty. The list owns the element, and the pointer
    // returned is good until the element is removed.
    TOutlinePath* result = path.get();
    Add(std::move(path));
    return result;
}

TOutlinePath* TOutlineElements::AddPath(std::unique_ptr<TContour> aContour) {
    auto path = std::make_unique<TOutlinePath>(this, std::move(aContour));
    TOutlinePath* result = path.get();
    Add(std::move(path));
    return result;
}

TOutlinePath* TOutlineElements::InsertPath(int32_t aIndex, TBezierCurve aBezierCurve) {
    return InsertOwnedElement(*this, aIndex, std::make_unique<TOutlinePath>(this, aBezierCurve))->AsPath();
}

TOutlineComponent* TOutlineElements::AddComponent() {
    auto component = std::make_unique<TOutlineComponent>(this);
    TOutlineComponent* result = component.get();
    Add(std::move(component));
    return result;
}

TOutlineComponent* TOutlineElements::InsertComponent(int32_t aIndex) {
    return InsertOwnedElement(*this, aIndex, std::make_unique<TOutlineComponent>(this))->AsComponent();
}

void TOutlineElements::AddContours(const TOutlineContours& aOutlineContours) {
    // A list may be handed its own derived contours: copy the ones there at the start, once.
    const int32_t count = aOutlineContours.Count();
    for (int32_t i = 0; i < count; ++i) {
        // Copies go to the end, so even if a listener has the derived list rebuilt in the middle
        // of the loop, its first entries stay in place. A list of 3 contours given its own ends
        // with 6.
        AddPath(CopyOfContour(*aOutlineContours.Items(i)));
    }
}

// Copies an element that may come from another font, together with its Flags. Gives null, and adds
// nothing, when the component's glyph cannot be found by name in this list's font or would lead
// back to the owning glyph.
TOutlineElement* TOutlineElements::AddElement(const TOutlineElement* aElement) {
    if (aElement == nullptr) {
        return nullptr;
    }
    if (const TOutlinePath* path = aElement->AsPath()) {
        auto copy = std::make_unique<TOutlinePath>(this, CopyOfContour(path->Contour()));
        copy->Flags = path->Flags;
        TOutlinePath* result = copy.get();
        Add(std::move(copy));
        return result;
    }
    const TOutlineComponent* component = aElement->AsComponent();
    if (component == nullptr) {
        return nullptr;
    }
    TGlyphContainer* sourceGlyph = GetMemberGlyph(component->fCompositeMember.get());
    TFontContainer* font = GetFont();
    if (sourceGlyph == nullptr || font == nullptr) {
        return nullptr;
    }
    TGlyphContainer* glyph = nullptr;
    // A glyph index has meaning only within its own font, so the name is what links the two fonts.
    if (!font->GlyphByName(sourceGlyph->fName, glyph)) {
        return nullptr;
    }
    // The owning glyph itself, or a glyph that uses it, would close a cycle.
    if (TGlyphContainer* owner = GetGlyph(); owner != nullptr && glyph->UsesGlyph(owner->GlyphIndex())) {
        return nullptr;
    }
    auto copy = std::make_unique<TOutlineComponent>(this);
    copy->Flags = component->Flags;
    copy->CompositeMember().Assign(component->CompositeMember());
    copy->CompositeMember().AssignFlags(component->CompositeMember());
    // Comes after the assignments, so that the member ends up on the glyph found in this font,
    // whatever they brought along.
    copy->CompositeMember().SetGlyphAndIndex(glyph);
    TOutlineComponent* result = copy.get();
    Add(std::move(copy));
    return result;
}

void TOutlineElements::AddElements(const TOutlineElements& aElements) {
    // Appending to a list while looping over it would invalidate the loop, so a list is not added
    // to itself.
    if (&aElements == this) {
        return;
    }
    for (const TOutlineElement* element : aElements) {
        // The result is ignored: an element that cannot be taken over is left out and the rest
        // still follow.
        AddElement(element);
    }
}

void TOutlineElements::AddComponents(const TOutlineElements& aSrc) {
    if (&aSrc == this) {
        return;
    }
    for (const TOutlineElement* element : aSrc) {
        if (element->AsComponent() != nullptr) {
            AddElement(element);
        }
    }
}

void TOutlineElements::Assign(const TOutlineElements& aSource) {
    // Clearing first would empty the source as well.
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TOutlineElement* element : aSource) {
        AddCopy(*element);
    }
}

// Unlike AddElement it keeps the component's reference without looking up a name or checking for
// cycles, which suits a source in the same font. The element's own Flags are not copied, so marks
// on the source do not come along; only the member's flags do.
TOutlineElement* TOutlineElements::AddCopy(const TOutlineElement& aElement) {
    if (const TOutlinePath* path = aElement.AsPath()) {
        return AddPath(CopyOfContour(path->Contour()));
    }
    if (const TOutlineComponent* component = aElement.AsComponent()) {
        auto copy = std::make_unique<TOutlineComponent>(this);
        copy->CompositeMember().AssignEx(component->CompositeMember());
        copy->CompositeMember().AssignFlags(component->CompositeMember());
        TOutlineComponent* result = copy.get();
        Add(std::move(copy));
        return result;
    }
    return nullptr;
}

void TOutlineElements::AssignUniversal(const TOutlineElements& aSource) {
    if (&aSource == this) {
        return;
    }
    // Two lists that have no font at all compare equal as well and take the direct way. AddElement
    // would refuse all their components, as it needs a font to look names up in.
    if (aSource.GetFont() == GetFont()) {
        Assign(aSource);
        return;
    }
    Clear();
    for (const TOutlineElement* element : aSource) {
        AddElement(element);
    }
}

// ---------------------------------------------------------------------------------------------------
// Removing

void TOutlineElements::ClearPaths() {
    ClearElements(TElementType::etPath);
}

void TOutlineElements::ClearComponents() {
    ClearElements(TElementType::etComponent);
}

void TOutlineElements::ClearElements(TElementType aElementType) {
    // Runs backwards, because Delete moves the later elements down by one. Going forwards,
    // deleting 0 would bring the old 1 to position 0 while the loop went on to 1.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->ElementType() == aElementType) {
            Delete(i);
        }
    }
}

// Marks first and deletes afterwards, since the indexes hold only while nothing is removed: with 1
// and 2 selected, deleting 1 at once would turn 2 into the old 3. Each index must name an element
// of the list.
void TOutlineElements::DeleteElements(const TElementSelection& aSelection) {
    // A mark left from earlier would take an unselected element along.
    ClearMarks();
    for (int32_t index : aSelection) {
        Items(index)->MarkForDeletion();
    }
    DeleteMarkedElements();
}

void TOutlineElements::DeleteMarkedElements() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->Flags.Contains(TElementFlag::efMarkedForDeletion)) {
            Delete(i);
        }
    }
}

void TOutlineElements::DeleteInvalidElements() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->IsInvalid()) {
            Delete(i);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Marks and selection

void TOutlineElements::ClearMarks() {
    for (TOutlineElement* element : *this) {
        element->ClearFlags();
    }
}

void TOutlineElements::MarkAllSelected() {
    for (TOutlineElement* element : *this) {
        element->MarkSelected();
    }
}

// Rebuilds the index selection from the marks on the elements, so the marks are what counts and
// the former contents of aSelection are lost.
void TOutlineElements::UpdateSelection(TElementSelection& aSelection) {
    aSelection.Clear();
    ForceValidIndexes();
    for (const TOutlineElement* element : *this) {
        if (element->Selected()) {
            aSelection.AddSelection(element->fElementIndex);
        }
    }
}

TElementSelectionInfo TOutlineElements::SelectionInfo(const TElementSelection& aSelection) const {
    TElementSelectionInfo info;
    info.Init();
    for (int32_t index : aSelection) {
        // A selection may be older than the list, so indexes that no longer exist are passed over
        // and not counted.
        if (!ValidIndex(index)) {
            continue;
        }
        if (Items(index)->ElementType() == TElementType::etComponent) {
            ++info.SelectedComponents;
        } else {
            ++info.SelectedContours;
        }
    }
    return info;
}

// ---------------------------------------------------------------------------------------------------
// Lookups

bool TOutlineElements::ElementAsPath(int32_t aElementIndex, TOutlinePath*& aElement) const {
    // The out parameter is written in either case, null on failure, so a caller does not see an
    // old value. FindFirstPath and FindFirstComponent leave theirs untouched when they find
    // nothing.
    aElement = ValidIndex(aElementIndex) ? Items(aElementIndex)->AsPath() : nullptr;
    return aElement != nullptr;
}

bool TOutlineElements::ElementAsComponent(int32_t aElementIndex, TOutlineComponent*& aElement) const {
    aElement = ValidIndex(aElementIndex) ? Items(aElementIndex)->AsComponent() : nullptr;
    return aElement != nullptr;
}

bool TOutlineElements::FindFirstPath(TOutlinePath*& aElement) {
    // Lets the caller read a correct fElementIndex from the element it gets.
    ForceValidIndexes();
    for (TOutlineElement* element : *this) {
        if (TOutlinePath* path = element->AsPath()) {
            aElement = path;
            return true;
        }
    }
    return false;
}

bool TOutlineElements::FindFirstComponent(TOutlineComponent*& aElement) {
    ForceValidIndexes();
    for (TOutlineElement* element : *this) {
        if (TOutlineComponent* component = element->AsComponent()) {
            aElement = component;
            return true;
        }
    }
    return false;
}

namespace {

bool ComponentNamedExactly(const TOutlineElement* aElement, const std::u16string& aGlyphName) {
    const TOutlineComponent* component = aElement->AsComponent();
    if (component == nullptr) {
        return false;
    }
    const TGlyphContainer* glyph = GetMemberGlyph(component->fCompositeMember.get());
    // A component without a glyph matches no name, not even an empty one.
    return glyph != nullptr && glyph->fName == aGlyphName;
}

} // namespace

int32_t TOutlineElements::FindFirst(const std::u16string& aGlyphName) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (ComponentNamedExactly(Items(i), aGlyphName)) {
            return i;
        }
    }
    return -1;
}

// Searches from the end; gives the same index as FindFirst when one component alone uses the
// glyph, and -1 when none does.
int32_t TOutlineElements::FindLast(const std::u16string& aGlyphName) const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (ComponentNamedExactly(Items(i), aGlyphName)) {
            return i;
        }
    }
    return -1;
}

// Builds one name from the component glyphs in list order, passing over paths and components
// without a glyph. An empty result means either that there was no such component or that a part
// could not be added.
std::u16string TOutlineElements::GenerateGlyphName() const {
    std::unique_ptr<TComplexGlyphName> name;
    for (int32_t i = 0; i < Count(); ++i) {
        const TOutlineComponent* component = Items(i)->AsComponent();
        TGlyphContainer* glyph = component != nullptr ? component->CompositeMember().fGlyph : nullptr;
        if (glyph == nullptr) {
            continue;
        }
        const std::u16string part = GlyphNameForCodePointDef(glyph->PreferredCodePoint(), glyph->Name());
        if (name == nullptr) {
            name = std::make_unique<TComplexGlyphName>(part);
        } else if (!name->AddGlyph(part)) {
            // A name covering only some of the components would be misleading, so one refused part
            // gives up the whole name.
            return {};
        }
    }
    return name != nullptr ? name->GlyphName() : std::u16string();
}

bool TOutlineElements::GetNode(int32_t aElementIndex, int32_t aPointIndex, TTrueTypePoint*& aNode) const {
    aNode = nullptr;
    TOutlinePath* path = nullptr;
    if (!ElementAsPath(aElementIndex, path) || !path->Contour().ValidIndex(aPointIndex)) {
        return false;
    }
    aNode = path->Contour().Items(aPointIndex);
    return true;
}

bool TOutlineElements::GetNode(const TPointSelectionItem& aItem, TTrueTypePoint*& aNode) const {
    return GetNode(aItem.ElementIndex, aItem.PointIndex, aNode);
}

// Counts the points of all paths as one row, passing over components. With paths of 4 and 3
// points, index 5 leaves 1 after the first path and gives point 1 of the second; index 7 runs off
// the end and gives false. A negative index raises an error instead.
bool TOutlineElements::GetNode(int32_t aPointIndex, TTrueTypePoint*& aNode) const {
    aNode = nullptr;
    if (aPointIndex < 0) {
        RaiseListIndexError(aPointIndex, 0);
    }
    int32_t rest = aPointIndex;
    for (const TOutlineElement* element : *this) {
        const TOutlinePath* path = element->AsPath();
        if (path == nullptr) {
            continue;
        }
        const int32_t count = path->Contour().Count();
        if (rest < count) {
            aNode = path->Contour().Items(rest);
            return true;
        }
        rest -= count;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Decomposition and flattening

void TOutlineElements::Decompose(TOutlineElements& aDest) const {
    // Decomposing into itself appends each element's decomposition once.
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i) {
        Items(i)->CopyDecomposed(aDest);
    }
}

void TOutlineElements::DecomposeElement(int32_t aIndex) {
    // Taken out before it is decomposed, so the list no longer holds it while its parts are added.
    // The parts go to the end, not to aIndex: decomposing the first of A, B, C gives B, C and then
    // the parts of A.
    std::unique_ptr<TOutlineElement> element = ExtractItem(aIndex);
    element->CopyDecomposed(*this);
}

// Resolves the selected components by one level only: components inside a member's glyph arrive as
// components. New elements are appended and the old ones deleted at the very end, so the
// selection's indexes stay right throughout the loop.
void TOutlineElements::DecomposeSelectedComponents(const TElementSelection& aSelection) {
    ClearMarks();
    for (int32_t index : aSelection) {
        TOutlineComponent* component = Items(index)->AsComponent();
        if (component == nullptr) {
            continue;
        }
        // Marked before its outline is looked up, so a component that has none at this base layer
        // is removed without a replacement.
        component->MarkForDeletion();
        const TCompositeMember& member = component->CompositeMember();
        std::unique_ptr<TLayerInstance> instance = GlyphInstanceAt(GetMemberGlyph(&member), GetBaseLayer());
        TOutlineBase* outline = InstanceOutline(instance.get());
        if (outline == nullptr) {
            continue;
        }
        // Given the same parent, so the level finds the font and glyph of this list.
        auto level = std::make_unique<TOutlineElements>(fParent);
        // A copy, since the transform and the reversal below must not reach the outline of the
        // member's own glyph. Assign leaves the Flags behind, so no deletion mark comes along
        // either.
        level->Assign(outline->Elements());
        instance.reset();
        level->TransMatrix(member.Matrix());
        // Reversing the level also toggles the direction flag of the members it holds, so a reversed
        // member inside a reversed member ends up drawn the right way round.
        if (member.OppositeDirection) {
            level->ChangeContourDirections();
        }
        // AddElements copies the Flags, so the parts are selected in this list once the component
        // they replace is gone.
        level->MarkAllSelected();
        // Each component of the level passes through AddElement, with its name lookup and its
        // check for cycles.
        AddElements(*level);
        // Freeing the level is left to the collector, so its destructor may run on another thread.
        TGarbageCollector::Collect(std::move(level));
    }
    DeleteMarkedElements();
}

void TOutlineElements::AddFlattened(TOutlineElements& aDest, const TCM& aMatrix) const {
    // Read once, so if aDest is this very list, the elements being appended are not flattened
    // again.
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i) {
        Items(i)->AddFlattened(aDest, aMatrix);
    }
}

TBoundingRects TOutlineElements::CalcBoundings(double aAngle) {
    // Without components nothing has to be transformed, and the contours measure themselves.
    if (OutlineComponents().Count() == 0) {
        return OutlineContours().CalcBoundings(aAngle);
    }
    // One per thread, so threads can measure side by side without a lock, and the points it has
    // gathered serve later calls.
    thread_local TDecomposedBoxScratch scratch;
    TBoundingRectsAccumulator boxes(aAngle);
    AccumulateDecomposedBoxes(*this, nullptr, boxes, scratch);
    return boxes.Result();
}

// Gives the same boxes as CalcBoundings and, where possible, the visual box of component number
// aMember from the same pass. When aMemberMeasured comes back false, aMemberBox is left unwritten
// and the caller has to get that box another way.
TBoundingRects TOutlineElements::CalcBoundingsWithMember(double aAngle, int32_t aMember,
                                                         TDoubleRect& aMemberBox, bool& aMemberMeasured) {
    aMemberMeasured = false;
    if (OutlineComponents().Count() == 0) {
        return OutlineContours().CalcBoundings(aAngle);
    }
    thread_local TDecomposedBoxScratch scratch;
    TBoundingRectsAccumulator boxes(aAngle);
    TMemberBoxMeasure member;
    member.Member = aMember;
    AccumulateDecomposedBoxes(*this, nullptr, boxes, scratch, &member);
    if (member.Measured) {
        aMemberBox = member.Box;
        aMemberMeasured = true;
    }
    return boxes.Result();
}

void TOutlineElements::CreateDecomposedElements() {
    for (TOutlineElement* element : *this) {
        element->CreateDecomposed();
    }
}

void TOutlineElements::FreeDecomposedElements() {
    for (TOutlineElement* element : *this) {
        element->FreeDecomposed();
    }
}

// Opens only components that have no decomposed copy yet, so brackets can be nested: an inner one
// finds the copies of the outer one, records nothing and frees nothing. The components must stay
// in the list while the bracket lives, as it keeps plain pointers to them.
TDecomposedElementsBracket::TDecomposedElementsBracket(TOutlineElements& aElements) {
    try {
        for (TOutlineElement* element : aElements) {
            TOutlineComponent* component = element->AsComponent();
            if (component != nullptr && !component->fDecomposed) {
                // Recorded before the copy is made, so a component whose creation fails halfway is
                // closed as well.
                fOpened.push_back(component);
                component->CreateDecomposed();
            }
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the copies made
        // so far have to be freed here.
        CloseOpened();
        throw;
    }
}

TDecomposedElementsBracket::~TDecomposedElementsBracket() {
    CloseOpened();
}

void TDecomposedElementsBracket::CloseOpened() noexcept {
    for (TOutlineComponent* component : fOpened) {
        component->FreeDecomposed();
    }
    fOpened.clear();
}

// ---------------------------------------------------------------------------------------------------
// Component housekeeping

void TOutlineElements::InitCompositeConnections() {
    // Turns the stored glyph indexes into glyphs of this font. An index outside the font leaves
    // its member as it was. Invalid elements are deleted only afterwards, when each member has had
    // its chance to be connected.
    if (TFontContainer* font = GetFont()) {
        for (TOutlineElement* element : *this) {
            if (TOutlineComponent* component = element->AsComponent()) {
                TCompositeMember& member = component->CompositeMember();
                if (font->ValidGlyphId(member.GlyphIndexOrg)) {
                    member.SetGlyph(font->Items(member.GlyphIndexOrg));
                }
            }
        }
    }
    DeleteInvalidElements();
}

void TOutlineElements::ResetComposites() {
    for (TOutlineElement* element : *this) {
        if (TOutlineComponent* component = element->AsComponent()) {
            component->CompositeMember().Reset();
        }
    }
}

void TOutlineElements::ComponentsAutoAttach() {
    for (TOutlineElement* element : *this) {
        TOutlineComponent* component = element->AsComponent();
        TGlyphContainer* glyph = component != nullptr ? component->CompositeMember().fGlyph : nullptr;
        if (glyph == nullptr || !glyph->AutoAttach()) {
            continue;
        }
        // A member met on the way down or past the depth limit is passed over: a long chain of
        // composites would exhaust the stack.
        TComponentWalk walk(glyph);
        if (walk.Entered()) {
            glyph->DoPositionGlyphMembers();
        }
    }
}

// Moves each component against the HorDiff of its glyph's default master: a HorDiff of 12 moves
// the member by -12. The move is relative, so each call shifts the members again by whatever
// HorDiff then gives.
void TOutlineElements::ProcessMemberHorDiff() {
    for (TOutlineElement* element : *this) {
        TOutlineComponent* component = element->AsComponent();
        if (component == nullptr) {
            continue;
        }
        TGlyphContainer* glyph = GetMemberGlyph(component->fCompositeMember.get());
        if (glyph == nullptr || glyph->Layers() == nullptr) {
            continue;
        }
        TOutlineMetrics* metrics = GetLayerMetrics(glyph->Layers()->DefaultMaster());
        if (metrics == nullptr) {
            continue;
        }
        const double shift = metrics->HorDiff();
        // Smaller values count as zero, which saves a change notice for mere rounding noise.
        if (std::abs(shift) > 1e-4) {
            component->CompositeMember().Move(-shift, 0);
            // Moving a member does not add or remove an element, so Notify stays silent and the
            // change has to be reported here.
            Changed();
        }
    }
}

// True when a component here draws the glyph directly or through the main outline of its own
// glyph, at any depth the walk enters. AddElement relies on it to keep composites free of cycles.
bool TOutlineElements::UsesGlyph(int32_t aGlyphIndex) const {
    // The count kept by Notify answers at once for an outline made of paths alone.
    if (!HasComponentElements()) {
        return false;
    }
    bool result = false;
    for (const TOutlineElement* element : *this) {
        const TOutlineComponent* component = element->AsComponent();
        if (component == nullptr) {
            continue;
        }
        TGlyphContainer* glyph = GetMemberGlyph(component->fCompositeMember.get());
        if (glyph == nullptr) {
            continue;
        }
        if (glyph->GlyphIndex() == aGlyphIndex) {
            result = true;
        }
        if (result) {
            continue;
        }
        TComponentWalk walk(glyph);
        // A glyph already being walked is being examined further up, so passing over it here loses
        // no answer.
        if (!walk.Entered()) {
            continue;
        }
        if (TOutlineBase* main = glyph->MainOutline(); main != nullptr && main->UsesGlyph(aGlyphIndex)) {
            result = true;
        }
    }
    return result;
}

bool TOutlineElements::ContainsMarkedComponent() const {
    if (!HasComponentElements()) {
        return false;
    }
    for (const TOutlineElement* element : *this) {
        if (const TOutlineComponent* component = element->AsComponent()) {
            const TGlyphContainer* glyph = GetMemberGlyph(component->fCompositeMember.get());
            // Looks at the direct components only; the flag is read here and must have been set
            // beforehand.
            if (glyph != nullptr && glyph->fFlags.Contains(TGlyphContainerFlag::gfUsedBy)) {
                return true;
            }
        }
    }
    return false;
}

bool TOutlineElements::HasMemberChanges() {
    if (!HasComponentElements()) {
        return false;
    }
    bool result = false;
    for (int32_t i = 0; i < Count(); ++i) {
        const TOutlineComponent* component = Items(i)->AsComponent();
        TGlyphContainer* glyph =
            component != nullptr ? GetMemberGlyph(component->fCompositeMember.get()) : nullptr;
        if (glyph == nullptr) {
            continue;
        }
        TComponentWalk walk(glyph);
        // Every glyph is asked: the question also brings its memo states up to date.
        if (walk.Entered() && glyph->HasMemberChanges()) {
            result = true;
        }
    }
    if (result) {
        // A change in a member alters what this outline draws, though no element was added or
        // removed, so the listener is told once after the loop.
        Changed();
    }
    return result;
}

bool TOutlineElements::HasChangedDependancy() const {
    if (!HasComponentElements()) {
        return false;
    }
    for (const TOutlineElement* element : *this) {
        const TOutlineComponent* component = element->AsComponent();
        TGlyphContainer* glyph =
            component != nullptr ? GetMemberGlyph(component->fCompositeMember.get()) : nullptr;
        if (glyph == nullptr) {
            continue;
        }
        TComponentWalk walk(glyph);
        // Stops at the first glyph that reports a change and notifies nobody, unlike
        // HasMemberChanges, which asks them all.
        if (walk.Entered() && glyph->HasChangedDependancy()) {
            return true;
        }
    }
    return false;
}

TGlyphContainerStates TOutlineElements::HasChangingDependancy() const {
    TGlyphContainerStates result;
    if (!HasComponentElements()) {
        return result;
    }
    for (const TOutlineElement* element : *this) {
        const TOutlineComponent* component = element->AsComponent();
        TGlyphContainer* glyph =
            component != nullptr ? GetMemberGlyph(component->fCompositeMember.get()) : nullptr;
        if (glyph == nullptr) {
            continue;
        }
        // Added before the guard is checked, so a glyph that cannot be entered still contributes
        // its own states.
        result = result + glyph->fStates;
        TComponentWalk walk(glyph);
        TGlyphLayers* layers = glyph->Layers();
        if (!walk.Entered() || layers == nullptr) {
            continue;
        }
        // The states of the glyphs below, at any depth, through every layer of the member glyph.
        for (int32_t i = 0; i < layers->Count(); ++i) {
            if (TOutlineBase* outline = layers->Items(i)->Outline()) {
                result = result + outline->HasChangingDependancy();
            }
        }
    }
    return result;
}

void TOutlineElements::CollectMasters(TFontMasterReferenceList& aFontMasters) const {
    for (const TOutlineElement* element : *this) {
        const TOutlineComponent* component = element->AsComponent();
        TGlyphContainer* glyph =
            component != nullptr ? GetMemberGlyph(component->fCompositeMember.get()) : nullptr;
        if (glyph != nullptr) {
            glyph->CollectMasters(aFontMasters);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Hit tests

bool TOutlineElements::ElementsAtPos(const TCoordinatePoint& aPos, double aMargin,
                                     TElementSelection& aSelection, TElementTypes aElementTypes) {
    // The former selection is replaced. On return its first entry is the best hit, and the other
    // elements under the position follow.
    aSelection.Clear();
    // Components can be hit only through their decomposed contours, which must exist before the
    // loop and are freed on every way out.
    TDecomposedElementsBracket bracket(*this);
    TCoordinateList touching;
    TContour* best = nullptr;
    for (int32_t i = 0; i < Count(); ++i) {
        const TOutlineElement* element = Items(i);
        if (!aElementTypes.Contains(element->ElementType())) {
            continue;
        }
        TContour* hit = element->PointInElement(aPos, aMargin);
        if (hit == nullptr) {
            continue;
        }
        // Picks the contour a user most likely means. Where two contours overlap, the shorter
        // wins; otherwise the new one wins if it lies inside the best so far. For a ring whose
        // inner contour is also hit, the inner one comes first, whichever of the two stands
        // earlier in the list.
        bool isNewBest = false;
        if (best == nullptr) {
            isNewBest = true;
        } else {
            touching.Clear();
            if (OverlapsWithContourInternaly(*best, *hit, false, nullptr, &touching)) {
                isNewBest = CalcContourLength(*hit) < CalcContourLength(*best);
            } else {
                TCoordinatePoint inner;
                // One point decides, as contours that do not overlap lie wholly inside or outside
                // each other. It must not be a touching point, which lies on both contours and
                // proves neither. If there is no other point, the best stays.
                isNewBest =
                    GetPointNotInList(*hit, touching, inner) && PointInContourInternally(*best, inner);
            }
        }
        if (isNewBest) {
            best = hit;
            aSelection.AddFirstSelection(i);
        } else {
            aSelection.AddSelection(i);
        }
    }
    return aSelection.Count() > 0;
}

bool TOutlineElements::ElementsInContour(const TContour& aContour, TElementSelection* aSelection, bool aAll) {
    TDecomposedElementsBracket bracket(*this);
    int32_t count = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->ElementInContour(aContour)) {
            ++count;
            // The selection is optional and is added to, not cleared, so a caller can gather hits
            // from several contours.
            if (aSelection != nullptr) {
                aSelection->AddSelection(i);
            }
        }
    }
    // For an empty list, asking for all gives true, as 0 equals 0, while asking for any gives
    // false.
    return aAll ? count == Count() : count > 0;
}

bool TOutlineElements::PointsInContour(const TContour& aContour, TPointSelection& aSelection) {
    // The selection takes the index stored in the element, not a loop counter, so the stored
    // indexes must be right first.
    ForceValidIndexes();
    bool result = false;
    for (const TOutlineElement* element : *this) {
        const TOutlinePath* path = element->AsPath();
        if (path == nullptr) {
            continue;
        }
        const TContour& contour = path->Contour();
        for (int32_t p = 0; p < contour.Count(); ++p) {
            if (PointInContour(aContour, contour.Items(p)->Coordinate, 0)) {
                aSelection.AddSelection(element->fElementIndex, p);
                result = true;
            }
        }
    }
    return result;
}

bool TOutlineElements::PointsInRectangle(const TDoubleRect& aRect, TPointSelection& aSelection) {
    TDoubleRect rect = aRect;
    // A rectangle dragged from right to left has its edges swapped, and no point would lie within
    // it: left 300 and right 100 become 100 and 300. This is done on a copy, as the caller's
    // rectangle is const.
    rect.NormalizeRect();
    ForceValidIndexes();
    bool result = false;
    for (const TOutlineElement* element : *this) {
        const TOutlinePath* path = element->AsPath();
        if (path == nullptr) {
            continue;
        }
        const TContour& contour = path->Contour();
        for (int32_t p = 0; p < contour.Count(); ++p) {
            if (rect.Contains(contour.Items(p)->Coordinate)) {
                aSelection.AddSelection(element->fElementIndex, p);
                result = true;
            }
        }
    }
    return result;
}

bool TOutlineElements::PointOnOutline(const TCoordinatePoint& aPos, double aMargin) const {
    bool result = false;
    for (const TOutlineElement* element : *this) {
        if (const TOutlinePath* path = element->AsPath()) {
            // The qualifier is needed: inside this class the plain name finds the method itself
            // and hides the function for a single contour.
            result = qm::PointOnOutline(path->Contour(), aPos, aMargin) || result;
        }
    }
    return result;
}

bool TOutlineElements::IntersectsWithContour(const TContour& aContour, TCoordinateList& aPoints) {
    TDecomposedElementsBracket bracket(*this);
    bool result = false;
    for (const TOutlineElement* element : *this) {
        // The call stands before the ||, so it is made for every element even after a hit; the
        // other way round, aPoints would lack the crossings of all elements after the first one
        // hit.
        result = element->IntersectsWithContour(aContour, aPoints) || result;
    }
    return result;
}

bool TOutlineElements::IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList& aPoints) {
    // Opens the components of this list only; aElement is used in the state in which the caller
    // passes it.
    TDecomposedElementsBracket bracket(*this);
    bool result = false;
    for (const TOutlineElement* element : *this) {
        result = element->IntersectsWithElement(aElement, aPoints) || result;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void TOutlineElements::AddToPath(TPathData& aPathDataClosed, TPathData& aPathDataOpen,
                                 const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) {
    // Elements are added in list order, all with the same matrix. Unlike the hit tests, this opens
    // no bracket, so no decomposed copies are created here.
    for (const TOutlineElement* element : *this) {
        element->AddToPath(aPathDataClosed, aPathDataOpen, aOutlineDrawOptions, aMatrix);
    }
}

} // namespace qm
