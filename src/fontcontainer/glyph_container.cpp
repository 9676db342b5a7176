/*
 * Holds one glyph of a font: its change states, usage flags, code points, name, OpenType class,
 * metric expressions and colour data, with the drawings kept in its layers. Setters and the hooks
 * of owned objects end in DoStateChange, which puts the glyph on its font's list of changed
 * glyphs. States also serve as "already processed" marks that end recursion through member glyphs,
 * and they hold until ResetStates. Questions about other glyphs go through the font container,
 * which may be null for a glyph made on its own. The later part orders glyphs and copies them
 * between fonts, where member and colour references depend on matching glyph indices.
 */
#include "fontcontainer/glyph_container.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/content_serial.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_set.h"
#include "outline/component_walk.h"
#include "outline/composite_member.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/variable_font_subsets.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace qm {

namespace {

bool IsControlCodePoint(int32_t cp) {
    return cp >= 0 && cp < 32;
}

bool IsNulTabOrLineBreak(int32_t cp) {
    return cp == 0 || cp == 9 || cp == 10 || cp == 13;
}

// The default master layer's advance width, rounded; false for a glyph without one.
bool DefaultMasterRoundedAdvanceWidth(const TGlyphContainer* aGlyph, int32_t& aWidth) {
    // A null glyph is accepted because callers pass a member's fGlyph straight in, and a member
    // may have none. On false aWidth is left untouched, so callers must test the result before
    // they compare widths.
    const TOutlineMetrics* metrics = aGlyph != nullptr ? aGlyph->DefaultMetrics() : nullptr;
    if (metrics == nullptr) {
        return false;
    }
    // Rounding is what makes widths comparable: advances of 599.6 and 600.4 both become 600 and
    // count as equal.
    aWidth = RoundToInt(metrics->ValueAW());
    return true;
}

// The composite members of an outline, in element order.
template <class F> void ForEachOutlineMember(TOutlineBase* aOutline, const F& aVisit) {
    if (aOutline == nullptr) {
        return;
    }
    // Asking HasComponentElements first spares outlines of plain contours the loop over their
    // elements. Elements whose AsComponent gives null are passed over, so the visitor sees
    // composite members alone, though a member's fGlyph may still be null.
    TOutlineElements& elements = aOutline->Elements();
    if (!elements.HasComponentElements()) {
        return;
    }
    for (int32_t i = 0; i < elements.Count(); ++i) {
        TOutlineComponent* component = elements.Items(i)->AsComponent();
        if (component != nullptr) {
            aVisit(component->CompositeMember());
        }
    }
}

} // namespace

// A glyph made without a font is temporary: it does not enter gsNew, and the steps below that need
// a font test for null first.
TGlyphContainer::TGlyphContainer() : TGlyphContainer(nullptr, true) {}

TGlyphContainer::TGlyphContainer(std::u16string name) : TGlyphContainer(nullptr, true) {
    fName = std::move(name);
}

TGlyphContainer::TGlyphContainer(TFontContainer* aFontContainerList, bool aTemp)
    : fLayers(std::make_unique<TGlyphLayers>(this)), fColorGlyphs(std::make_unique<TColorGlyphs>()),
      fFontContainer(aFontContainerList) {
    // Fonts are read on several threads at once; only the count needs to be shared.
    static std::atomic<uint32_t> made{0};
    // Relaxed order is enough, since the counter guards no other data; fetch_add alone gives two
    // threads different numbers. The first glyph gets 0, and the count would start over after 2^32
    // glyphs.
    fSerialNumber = made.fetch_add(1, std::memory_order_relaxed);
    // Both hooks capture this, so the destructor has to take them off before the layers and colour
    // glyphs are freed.
    fColorGlyphs->SetOnChange([this](TObjectEx*) { ColorChanged(); });
    fColorGlyphs->SetOnSelectionChange([this](TObjectEx*) { fLayers->ColorSelectionChanged(); });
    if (!aTemp) {
        DoStateChange({TGlyphContainerState::gsNew}, {});
    }
}

// Runs on the collector's thread for deleted glyphs: the hooks go first, so that nothing freed below
// calls back into this glyph; then only what the glyph owns is freed. The layers go first: their outlines
// may still ask the glyph for its layers while they are freed.
TGlyphContainer::~TGlyphContainer() {
    // The font's list refers to this glyph, so the entry goes while the glyph is still whole. A
    // negative position means that it is not on the list.
    if (fChangedListPosition >= 0 && fFontContainer != nullptr) {
        fFontContainer->ForgetChangedGlyph(this);
    }
    if (fAnchorSelection != nullptr) {
        fAnchorSelection->fOnItemChange = nullptr;
    }
    fColorGlyphs->SetOnChange({});
    fColorGlyphs->SetOnSelectionChange({});
    if (fTagObject != nullptr) {
        fTagObject->fOnChange = nullptr;
    }
    // After this line fLayers is null, and fColorGlyphs follows. The selection hook set in the
    // constructor uses fLayers, which is why it had to be removed before this point.
    fLayers.reset();
    fColorGlyphs.reset();
}

TAnchorSelection* TGlyphContainer::AnchorSelection() const {
    // Made on first use, even through a const glyph, so that glyphs nobody selects anchors in
    // carry no selection object. The hook is attached once, here, and the glyph remains the owner.
    if (fAnchorSelection == nullptr) {
        auto* self = const_cast<TGlyphContainer*>(this);
        fAnchorSelection = std::make_unique<TAnchorSelection>();
        fAnchorSelection->fOnItemChange = [self] { self->AnchorSelectionChanged(); };
    }
    return fAnchorSelection.get();
}

TTagObject* TGlyphContainer::TagObject() const {
    if (fTagObject == nullptr) {
        // The glyph's font and the font's tag list never change: the list found now is the one the
        // glyph was made in.
        auto* self = const_cast<TGlyphContainer*>(this);
        fTagObject =
            std::make_unique<TTagObject>(fFontContainer != nullptr ? fFontContainer->Tags() : nullptr);
        fTagObject->fOnChange = [self](TObjectEx*) { self->TagPropertyChanged(); };
    }
    return fTagObject.get();
}

// ---- change states

void TGlyphContainer::DoStateChange(TGlyphContainerStates aEnter, TGlyphContainerStates aLeave) {
    // The boxes of a loading glyph's outlines are those stored in the file until it has loaded.
    if (aLeave.Contains(TGlyphContainerState::gsLoading) &&
        fStates.Contains(TGlyphContainerState::gsLoading)) {
        // Runs while gsLoading is still set, because fStates is rewritten only below. The test on
        // fStates keeps this to a real end of loading: leaving gsLoading when it was not set does
        // nothing here.
        GlyphDataChanged();
    }
    // Leaving is applied after entering, so a state named in both sets ends up off. For example,
    // MarkChanged turns {gsChanging} into {gsChanged} in one step.
    fStates = (fStates + aEnter) - aLeave;
    // Merely leaving states does not put the glyph on the changed list; entering one does, even if
    // it was set before.
    if (!aEnter.IsEmpty()) {
        NoteStateChange();
    }
}

void TGlyphContainer::NoteStateChange() {
    // The position doubles as the "already listed" mark: at zero or above the glyph is on the
    // list, so repeated changes do not ask the font to add it again.
    if (fChangedListPosition < 0 && fFontContainer != nullptr) {
        fFontContainer->NoteChangedGlyph(this);
    }
}

void TGlyphContainer::NoteLinkedMetricsChange() {
    // Kept beside the state set, so DoStateChange does not touch it; ResetStates clears both. The
    // glyph is noted explicitly because no state is entered here.
    fLinkedMetricsChanged = true;
    NoteStateChange();
}

void TGlyphContainer::AnchorsChanged() {
    DoStateChange({TGlyphContainerState::gsAnchorChanged}, {});
}

void TGlyphContainer::AnchorSelectionChanged() {
    DoStateChange({TGlyphContainerState::gsAnchorSelectionChanged}, {});
}

void TGlyphContainer::SelectionChanged() {
    DoStateChange({TGlyphContainerState::gsAnchorSelectionChanged}, {});
}

void TGlyphContainer::ColorChanged() {
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::TypePropertyChanged() {
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::TagPropertyChanged() {
    DoStateChange({TGlyphContainerState::gsTagChanged}, {});
}

void TGlyphContainer::MarkAnchors() {
    DoStateChange({TGlyphContainerState::gsProcessedAnchors}, {});
}

void TGlyphContainer::MarkChanging() {
    DoStateChange({TGlyphContainerState::gsChanging}, {});
}

void TGlyphContainer::MarkChanged() {
    DoStateChange({TGlyphContainerState::gsChanged}, {TGlyphContainerState::gsChanging});
}

void TGlyphContainer::MarkForDeletion() {
    DoStateChange({TGlyphContainerState::gsDeletePending, TGlyphContainerState::gsStoreDataForUndo}, {});
}

void TGlyphContainer::MarkGeneric(TBaseLayer* aLayer) {
    // The starting glyph is marked here, and the walk below marks the glyphs it reaches through
    // members. It also travels along as aRoot, so that the walk can recognise a way back to it.
    DoStateChange({TGlyphContainerState::gsGeneric}, {});
    MarkGenericWalk(aLayer, this);
}

// The members of this glyph's outline at aLayer. The walk guard keeps the glyphs entered through members
// (so a cycle and a too deep nesting are refused with a warning); the glyph the walk started from is no
// member and so not on the guard's path: a member leading back to it is refused here.
void TGlyphContainer::MarkGenericWalk(TBaseLayer* aLayer, const TGlyphContainer* aRoot) {
    // The instance must stay alive until the members have been visited, as the layer and outline
    // used below are reached through it. A layer or outline that is missing comes out as null,
    // which the visitor helper takes as nothing to do.
    const std::unique_ptr<TLayerInstance> instance = fLayers->InstanceNeededEx(aLayer);
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    TOutlineBase* outline = layer != nullptr ? layer->Outline() : nullptr;
    ForEachOutlineMember(outline, [&](TCompositeMember& member) {
        TGlyphContainer* glyph = member.fGlyph;
        if (glyph == nullptr) {
            return;
        }
        if (glyph == aRoot) {
            TWarningCollector::AddFmt(
                u"Component of glyph \"%s\" skipped: the glyph refers to itself through its components",
                {glyph->fName});
            return;
        }
        // The guard is a local of the visitor, so it covers the recursive call below and ends with
        // this member. The same glyph may therefore be entered again from a sibling, which is no
        // cycle.
        TComponentWalk walk(glyph);
        // gsGeneric also serves as the visited mark. If two members lead to the same glyph, the
        // second finds it marked and does not walk its members again.
        if (!walk.Entered() || glyph->fStates.Contains(TGlyphContainerState::gsGeneric)) {
            return;
        }
        // Marked before the descent, so that paths which meet this glyph again further down stop
        // at the test above.
        glyph->DoStateChange({TGlyphContainerState::gsGeneric}, {});
        glyph->MarkGenericWalk(aLayer, aRoot);
    });
}

void TGlyphContainer::ResetStates() {
    // Clears the processed marks too, so the next HasMemberChanges, HasChangedDependancy,
    // UpdateLinkedMetrics and DoPositionGlyphMembers work afresh. The set is assigned directly:
    // going through DoStateChange could run the end-of-loading step. The position in the font's
    // changed list is not altered here.
    fStates = TGlyphContainerStates();
    fLinkedMetricsChanged = false;
    fColorGlyphs->ResetStates();
    fLayers->ResetStates();
}

bool TGlyphContainer::HasMemberChanges() {
    // gsOutlineChanged is looked at before the processed mark, so a change recorded after an
    // earlier negative answer is still reported.
    if (fStates.Contains(TGlyphContainerState::gsOutlineChanged)) {
        return true;
    }
    if (fStates.Contains(TGlyphContainerState::gsProcessedOutlineChanged)) {
        return false;
    }
    // Set before the layers and colour glyphs are asked. If their members lead back to this glyph,
    // the inner call finds the mark and answers false instead of recursing without end; the outer
    // call still collects the real result.
    DoStateChange({TGlyphContainerState::gsProcessedOutlineChanged}, {});
    const bool result = fLayers->HasMemberChanges() || fColorGlyphs->HasMemberChanges();
    if (result) {
        // Stores a positive answer as a state, so later calls return at the first test. A negative
        // one is remembered by the processed mark alone, until ResetStates.
        DoStateChange({TGlyphContainerState::gsOutlineChanged}, {});
    }
    return result;
}

bool TGlyphContainer::HasChangedDependancy() {
    // The same scheme as HasMemberChanges with its own pair of states: the answer comes first,
    // then the processed mark, and the mark is set before the descent. Here the layers alone are
    // asked, not the colour glyphs.
    if (fStates.Contains(TGlyphContainerState::gsChanged)) {
        return true;
    }
    if (fStates.Contains(TGlyphContainerState::gsProcessedChanged)) {
        return false;
    }
    DoStateChange({TGlyphContainerState::gsProcessedChanged}, {});
    const bool result = fLayers->HasChangedDependancy();
    if (result) {
        DoStateChange({TGlyphContainerState::gsChanged}, {});
    }
    return result;
}

// ---- usage flags

void TGlyphContainer::DoFlagChange(TGlyphContainerFlags aEnter, TGlyphContainerFlags aLeave) {
    // As with states, a flag in both sets ends up off. Unlike states, flags do not put the glyph
    // on the font's changed list.
    fFlags = (fFlags + aEnter) - aLeave;
}

void TGlyphContainer::UpdateGlyphMemberFlags() {
    std::vector<TGlyphContainer*> composite;
    std::vector<TGlyphContainer*> color;
    // Flags are set on the member glyphs, not on this one, and are only added. A member removed
    // since the last call keeps its flag unless it is cleared elsewhere before this runs over the
    // glyphs again.
    CollectMemberGlyphs(composite, color);
    for (TGlyphContainer* glyph : composite) {
        glyph->DoFlagChange({TGlyphContainerFlag::gfIsCompositeGlyphMember}, {});
    }
    for (TGlyphContainer* glyph : color) {
        glyph->DoFlagChange({TGlyphContainerFlag::gfIsColorGlyphMember}, {});
    }
}

void TGlyphContainer::CollectMemberGlyphs(std::vector<TGlyphContainer*>& aComposite,
                                          std::vector<TGlyphContainer*>& aColor) {
    // Takes the main outline alone, whereas CollectUsedGlyphs goes through the outline of each
    // master layer. Neither clears the vectors or drops duplicates: a glyph used as a member twice
    // is appended twice.
    ForEachOutlineMember(MainOutline(), [&aComposite](TCompositeMember& member) {
        if (member.fGlyph != nullptr) {
            aComposite.push_back(member.fGlyph);
        }
    });
    for (int32_t i = 0; i < fColorGlyphs->Count(); ++i) {
        if (TGlyphContainer* glyph = fColorGlyphs->Items(i)->Glyph()) {
            aColor.push_back(glyph);
        }
    }
}

void TGlyphContainer::CollectUsedGlyphs(std::vector<TGlyphContainer*>& aUsed) {
    for (TGlyphLayerMaster* layer : *fLayers) {
        ForEachOutlineMember(layer->Outline(), [&aUsed](TCompositeMember& member) {
            if (member.fGlyph != nullptr) {
                aUsed.push_back(member.fGlyph);
            }
        });
    }
    for (int32_t i = 0; i < fColorGlyphs->Count(); ++i) {
        if (TGlyphContainer* glyph = fColorGlyphs->Items(i)->Glyph()) {
            aUsed.push_back(glyph);
        }
    }
}

bool TGlyphContainer::HasLinkedMetricsOrAutoAttach() const {
    // Auto attach counts like linked metrics because positioning the members can move what the
    // metrics are measured from; DoPositionGlyphMembers ends by updating the linked metrics for
    // that reason.
    if (fAutoAttach) {
        return true;
    }
    for (const TGlyphLayerMaster* layer : *fLayers) {
        const TOutlineMetrics* metrics = layer->Metrics();
        if (metrics != nullptr && metrics->HasLinkedMetrics()) {
            return true;
        }
    }
    return false;
}

bool TGlyphContainer::HasTag(int32_t aTagIndex) const {
    // A tag not made yet is no tag.
    return fTagObject != nullptr && fTagObject->TagType() == TTagType::ttIndex &&
           fTagObject->TagIndex() == aTagIndex;
}

// ---- code points

int32_t TGlyphContainer::FirstCodePoint() const {
    // The lowest code point, found without sorting, so it works on a const glyph. -1 stands for
    // "none"; 0 is a valid result, which is why callers compare with 0 or -1 deliberately.
    int32_t result = -1;
    for (int32_t cp : fCodepoints) {
        if (result < 0 || cp < result) {
            result = cp;
        }
    }
    return result;
}

int32_t TGlyphContainer::PreferredCodePoint() {
    // Sorts the glyph's own list in place, which is why this method and those built on it are not
    // const.
    fCodepoints.Sort();
    int32_t result = -1;
    for (int32_t cp : fCodepoints) {
        // The first point that is neither a control character nor in the private use area U+E000
        // to U+F8FF wins at once. With {13, 0x41} the result is 0x41.
        if (cp >= 32 && (cp < 0xE000 || cp > 0xF8FF)) {
            return cp;
        }
        // Decides among fallbacks, where a later point normally replaces an earlier one. NUL, tab,
        // line feed and carriage return are held against other control characters: {0, 13} gives
        // 0, {1, 13} gives 13, and {13, 0xE000} gives 0xE000, as a private use point does replace
        // them.
        if (IsControlCodePoint(cp) && IsNulTabOrLineBreak(result)) {
            continue;
        }
        result = cp;
    }
    return result;
}

TGeneralCategory TGlyphContainer::GeneralCategory() {
    const int32_t cp = PreferredCodePoint();
    // The names table may not exist, and a point may have no entry in it; both give gcUnassigned,
    // just as a glyph without code points does.
    const TUnicodeMapping* mapping =
        cp >= 0 && GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(cp) : nullptr;
    return mapping != nullptr ? mapping->GeneralCategory : TGeneralCategory::gcUnassigned;
}

bool TGlyphContainer::IsAccessible() const {
    return IsMapped() || fFlags.Contains(TGlyphContainerFlag::gfUVS) ||
           fFlags.Contains(TGlyphContainerFlag::gfOTLFGSUB);
}

bool TGlyphContainer::IsUsed() const {
    // Use by other glyphs or by layout rules is enough and is tested first, so a member glyph
    // counts as used even without a code point.
    if (fFlags.Contains(TGlyphContainerFlag::gfOTLFGSUB) ||
        fFlags.Contains(TGlyphContainerFlag::gfIsCompositeGlyphMember) ||
        fFlags.Contains(TGlyphContainerFlag::gfIsColorGlyphMember) ||
        fFlags.Contains(TGlyphContainerFlag::gfUVS)) {
        return true;
    }
    if (IsMapped()) {
        // Being mapped to U+0000 alone does not count as use: {0} gives false, {0, 32} gives true.
        return std::any_of(fCodepoints.begin(), fCodepoints.end(), [](int32_t cp) { return cp > 0; });
    }
    // An unmapped glyph still counts when it stands at index 0 and is called .notdef or has no
    // name.
    return fGlyphIndex == 0 && (fName == u".notdef" || fName.empty());
}

// ---- names

void TGlyphContainer::SetName(const std::u16string& aValue) {
    // Set even when the name turns out to be the same, while the state change and the assignment
    // below happen only for a different name.
    fNameChanged = true;
    // Cut before the first NUL, line feed or carriage return, whichever comes first. Looked at in place:
    // a font read names every glyph, and most names are kept as they are.
    static constexpr char16_t kStops[] = {u'\0', u'\n', u'\r'};
    // The stop list contains a NUL, so its length has to be passed; taken as a terminated string
    // it would end before its first entry. When no stop is found, the length is npos and substr
    // keeps the whole name. "A\nB" becomes "A", and "\nB" becomes empty.
    const std::u16string_view name =
        std::u16string_view(aValue).substr(0, aValue.find_first_of(kStops, 0, std::size(kStops)));
    if (name != fName) {
        DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
        fName = name;
    }
}

std::u16string TGlyphContainer::DisplayName() const {
    // Index 12 with the name A gives "#12 A". A negative index is left out, which gives "# A", and
    // an empty name leaves just "#12".
    std::u16string result = u"#";
    if (fGlyphIndex >= 0) {
        result += IntToStr(fGlyphIndex);
    }
    if (!fName.empty()) {
        result += u" " + fName;
    }
    return result;
}

// ---- properties

void TGlyphContainer::ClearCodePoints() {
    // The mapping is removed through the font, not in this glyph alone; for a glyph without a font
    // the call has no effect.
    if (fFontContainer != nullptr) {
        fFontContainer->DeleteByGlyph(this);
    }
}

void TGlyphContainer::SetAutoAttach(bool aValue) {
    if (aValue != fAutoAttach) {
        fAutoAttach = aValue;
        // Noted before the property change, since HasLinkedMetricsOrAutoAttach answers differently
        // once the flag is switched.
        NoteLinkedMetricsChange();
        DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
    }
}

void TGlyphContainer::SetExportOptions(TGlyphExportOptions aValue) {
    if (aValue != fExportOptions) {
        fExportOptions = aValue;
        DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
    }
}

void TGlyphContainer::SetLigaCompCount(int32_t aValue) {
    if (aValue != fLigaCompCount) {
        fLigaCompCount = aValue;
        // The component count and the OpenType class below both make the layers drop what they
        // hold about compatibility, so it is worked out again with the new value. An unchanged
        // value returns without that cost.
        fLayers->InvalidateCompatibility();
        DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
    }
}

void TGlyphContainer::SetOTType(TGlyphOpenTypeType aValue) {
    if (aValue != fOTType) {
        fOTType = aValue;
        fLayers->InvalidateCompatibility();
        DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
    }
}

namespace {

// The class a code point's Unicode data gives: marks, letters, and the strong directions and numbers
// as bases; everything else (spacing and enclosing marks included) unassigned.
TGlyphOpenTypeType ClassOfCodePoint(int32_t aCodePoint) {
    const TUnicodeMapping* mapping = aCodePoint >= 0 && GlobalUnicodeNames != nullptr
                                         ? GlobalUnicodeNames->GetUnicodeCodePointInfo(aCodePoint)
                                         : nullptr;
    if (mapping == nullptr) {
        return TGlyphOpenTypeType::gotUnassigned;
    }
    using C = TGeneralCategory;
    // The category settles nonspacing marks and letters. What is left is decided by direction: the
    // digit 1 is no letter, but its class European Number makes it a base, whereas a comma, a
    // common separator, stays unassigned.
    switch (mapping->GeneralCategory) {
    case C::gcNonspacingMark:
        return TGlyphOpenTypeType::gotMark;
    case C::gcUppercaseLetter:
    case C::gcLowercaseLetter:
    case C::gcTitlecaseLetter:
    case C::gcModifierLetter:
    case C::gcOtherLetter:
        return TGlyphOpenTypeType::gotBase;
    default:
        break;
    }
    using B = TBidiClass;
    switch (mapping->BidiClass) {
    case B::bcLeftToRight:
    case B::bcRightToLeft:
    case B::bcArabicLetter:
    case B::bcEuropeanNumber:
    case B::bcArabicNumber:
        return TGlyphOpenTypeType::gotBase;
    default:
        return TGlyphOpenTypeType::gotUnassigned;
    }
}

TGeneralCategory CategoryOfCodePoint(int32_t aCodePoint, bool& aKnown) {
    const TUnicodeMapping* mapping = aCodePoint >= 0 && GlobalUnicodeNames != nullptr
                                         ? GlobalUnicodeNames->GetUnicodeCodePointInfo(aCodePoint)
                                         : nullptr;
    // aKnown separates a point without data from one whose data really says gcUnassigned, as both
    // return the same category.
    aKnown = mapping != nullptr;
    return aKnown ? mapping->GeneralCategory : TGeneralCategory::gcUnassigned;
}

// A name without blanks, suffixes, script or ligature parts: parsed, it is its own single ligature
// part and nothing else, so parsing it can be skipped (this runs for every glyph of a font).
bool IsPlainGlyphName(std::u16string_view aName) {
    // An empty name is not plain and takes the parsing path. "uni0041" is plain; "a.alt" and "f_i"
    // are not, because of the dot and the underscore.
    return !aName.empty() && std::none_of(aName.begin(), aName.end(), [](char16_t c) {
        return c <= u' ' || c == u'.' || c == u'_' || c == u'-';
    });
}

} // namespace

void TGlyphContainer::InitOTTypeCalc(bool aRecalcOTType) {
    // The calculated component count is reset even when the class is not to be recalculated, so
    // whoever fills it in must do so after this call.
    fLigaCompCountCalc = 0;
    if (!aRecalcOTType) {
        return;
    }
    // The sources are tried from strongest to weakest: the lowest code point's Unicode data, then
    // glyphs found by name, then mark anchors. A later one is asked only while the type is still
    // unassigned.
    TGlyphOpenTypeType type = ClassOfCodePoint(FirstCodePoint());
    if (type == TGlyphOpenTypeType::gotUnassigned && fFontContainer != nullptr && IsPlainGlyphName(fName)) {
        TGlyphContainer* glyph = nullptr;
        if (fFontContainer->GlyphByName(fName, glyph)) {
            // Takes the class last calculated for the glyph found, without calculating it now. The
            // result therefore depends on the order in which glyphs are processed; if the name
            // leads to this very glyph, its previous value is kept.
            type = glyph->fOTTypeCalc;
        }
    } else if (type == TGlyphOpenTypeType::gotUnassigned && fFontContainer != nullptr) {
        const TComplexGlyphName parsed(fName);
        TGlyphContainer* glyph = nullptr;
        // A name with a suffix first borrows from the glyph whose name is the same without the
        // suffix. Only if that gives no class is the first ligature part tried.
        if (parsed.SuffixList().Count() > 0 &&
            fFontContainer->GlyphByName(parsed.GlyphNameWithoutSuffix(), glyph)) {
            type = glyph->fOTTypeCalc;
        }
        // The first part is looked up without its suffix and then as it stands; the || stops at
        // the first hit, so glyph is set from that lookup.
        if (type == TGlyphOpenTypeType::gotUnassigned && parsed.Ligatures().Count() > 0 &&
            (fFontContainer->GlyphByName(parsed.LigatureWithoutSuffix(0), glyph) ||
             fFontContainer->GlyphByName(parsed.Ligatures()[0], glyph))) {
            type = glyph->fOTTypeCalc;
        }
    }
    // Mark anchors count just for unmapped glyphs. The feature set and its anchors may both be
    // absent, so the chain tests them before asking.
    if (type == TGlyphOpenTypeType::gotUnassigned && !IsMapped() && fFontContainer != nullptr &&
        fFontContainer->FeatureSet() != nullptr && fFontContainer->FeatureSet()->Anchors() != nullptr &&
        fFontContainer->FeatureSet()->Anchors()->GlyphHasMarkAnchors(this)) {
        type = TGlyphOpenTypeType::gotMark;
    }
    fOTTypeCalc = type;
}

int32_t TGlyphContainer::LigaCompCountUsed() const {
    // An explicit ligature with no count set still reports 1, so callers can add or loop over the
    // result without testing for 0.
    if (fOTType == TGlyphOpenTypeType::gotLigature) {
        return fLigaCompCount > 0 ? fLigaCompCount : 1;
    }
    // The calculated count applies only if the class is left to gotAuto and was calculated as a
    // ligature. With an explicit base or mark a leftover count is ignored and the answer is 1.
    if (fOTType == TGlyphOpenTypeType::gotAuto && fOTTypeCalc == TGlyphOpenTypeType::gotLigature &&
        fLigaCompCountCalc > 0) {
        return fLigaCompCountCalc;
    }
    return 1;
}

TGlyphOpenTypeType TGlyphContainer::OTTypeComplex() {
    // An explicit class wins. Other settings, gotAuto among them, fall through to the Unicode data
    // and then to the first part of the name.
    if (fOTType == TGlyphOpenTypeType::gotBase || fOTType == TGlyphOpenTypeType::gotLigature ||
        fOTType == TGlyphOpenTypeType::gotMark) {
        return fOTType;
    }
    TGlyphOpenTypeType type = ClassOfCodePoint(FirstCodePoint());
    if (type != TGlyphOpenTypeType::gotUnassigned || fFontContainer == nullptr) {
        return type;
    }
    const TComplexGlyphName parsed(fName);
    // A plain name is its own single part, so looking it up would come back to this glyph again
    // and again. At least two parts are needed before the descent starts.
    if (parsed.Ligatures().Count() <= 1) {
        return type;
    }
    // Both names are shorter than this one, so the descent ends.
    TGlyphContainer* glyph = nullptr;
    if (fFontContainer->GlyphByName(parsed.LigatureWithSuffix(0), glyph)) {
        type = glyph->OTTypeComplex();
    }
    if (fFontContainer->GlyphByName(parsed.LigatureWithoutSuffix(0), glyph)) {
        type = glyph->OTTypeComplex();
    }
    return type;
}

void TGlyphContainer::SetOTType2BasedOnCompositeMembers() {
    TOutlineBase* outline = MainOutline();
    if (outline == nullptr || !outline->HasComposites()) {
        return;
    }
    // Starts from a clean state, because the loop uses fOTType and fLigaCompCount as its running
    // result. The setters are used so that the compatibility data and the change state follow.
    SetOTType(TGlyphOpenTypeType::gotAuto);
    SetLigaCompCount(0);
    int32_t index = 0;
    for (TCompositeMember* member : outline->Elements().OutlineComponents()) {
        // Counts members of every kind, including those skipped below, so position 0 means the
        // first member itself and not the first base.
        const int32_t position = index++;
        TGlyphContainer* glyph = member->fGlyph;
        if (glyph == nullptr || glyph->OTTypeComplex() != TGlyphOpenTypeType::gotBase) {
            continue;
        }
        // Three base members give base, then ligature with 2, then ligature with 3. Base, mark,
        // base gives ligature with 2, as the mark is skipped. If the first member is no base the
        // type stays gotAuto, and later bases change nothing.
        if (position == 0) {
            SetOTType(TGlyphOpenTypeType::gotBase);
        } else if (fOTType == TGlyphOpenTypeType::gotBase) {
            SetOTType(TGlyphOpenTypeType::gotLigature);
            SetLigaCompCount(2);
        } else if (fOTType == TGlyphOpenTypeType::gotLigature) {
            const int32_t count = glyph->LigaCompCountUsed();
            SetLigaCompCount(fLigaCompCount + (count < 2 ? 1 : count));
        }
    }
}

bool TGlyphContainer::IsMark() const {
    const int32_t cp = FirstCodePoint();
    bool known = false;
    // Judged by the lowest code point, so a glyph mapped to U+0000 and a combining mark is no mark
    // here. The strict comparison turns away both 0 and the -1 of an unmapped glyph.
    return cp > 0 && CategoryOfCodePoint(cp, known) == TGeneralCategory::gcNonspacingMark;
}

bool TGlyphContainer::IsMarkEx() const {
    return OTTypeUsed() == TGlyphOpenTypeType::gotMark || IsMark();
}

bool TGlyphContainer::IsMarkOrModifer() {
    if (OTTypeUsed() == TGlyphOpenTypeType::gotMark) {
        return true;
    }
    bool known = false;
    // Uses the preferred code point where IsMark uses the lowest, so control and private use
    // points do not hide a mark. It also accepts modifier symbols, and it may reorder the code
    // point list.
    const TGeneralCategory category = CategoryOfCodePoint(PreferredCodePoint(), known);
    return known &&
           (category == TGeneralCategory::gcNonspacingMark || category == TGeneralCategory::gcModifierSymbol);
}

// ---- metric expressions

void TGlyphContainer::SetExpressionLSB(const std::u16string& aValue) {
    // The six expression setters work alike: the text is trimmed, and the glyph is noted for
    // linked metrics and as changed even if the text is the same as before. ClearExpressions
    // therefore marks the glyph also when nothing was set.
    fExpressionLSB = Trim(aValue);
    NoteLinkedMetricsChange();
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::SetExpressionRSB(const std::u16string& aValue) {
    fExpressionRSB = Trim(aValue);
    NoteLinkedMetricsChange();
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::SetExpressionAW(const std::u16string& aValue) {
    fExpressionAW = Trim(aValue);
    NoteLinkedMetricsChange();
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::SetExpressionTSB(const std::u16string& aValue) {
    fExpressionTSB = Trim(aValue);
    NoteLinkedMetricsChange();
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::SetExpressionBSB(const std::u16string& aValue) {
    fExpressionBSB = Trim(aValue);
    NoteLinkedMetricsChange();
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::SetExpressionAH(const std::u16string& aValue) {
    fExpressionAH = Trim(aValue);
    NoteLinkedMetricsChange();
    DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

void TGlyphContainer::ClearExpressions() {
    SetExpressionLSB(u"");
    SetExpressionRSB(u"");
    SetExpressionAW(u"");
    SetExpressionTSB(u"");
    SetExpressionBSB(u"");
    SetExpressionAH(u"");
}

void TGlyphContainer::UpdateLinkedMetrics(bool aInvalidateBoundingBoxes) {
    if (fStates.Contains(TGlyphContainerState::gsProcessedLinkedMetrics)) {
        return;
    }
    // The mark is set before any metrics are worked out, so a call that comes back to this glyph
    // meanwhile returns at once. It also means one pass per glyph until ResetStates; a later call
    // does nothing, whatever its argument.
    DoStateChange({TGlyphContainerState::gsProcessedLinkedMetrics}, {TGlyphContainerState::gsChanging});
    if (aInvalidateBoundingBoxes) {
        // A loop of its own, so that the outlines of all master layers are marked as changed
        // before the first layer's metrics are updated.
        for (TGlyphLayerMaster* layer : *fLayers) {
            if (TOutlineBase* outline = layer->Outline()) {
                outline->Changed();
            }
        }
    }
    for (TGlyphLayerMaster* layer : *fLayers) {
        if (TOutlineMetrics* metrics = layer->Metrics()) {
            metrics->UpdateLinkedMetrics();
        }
    }
}

void TGlyphContainer::DoPositionGlyphMembers() {
    if (fStates.Contains(TGlyphContainerState::gsAutoAttachProcessed)) {
        return;
    }
    // Set before the work, so that a repeated or returning call ends at the test above.
    // gsPropertyChanged is entered even if no member ends up moving.
    DoStateChange({TGlyphContainerState::gsAutoAttachProcessed, TGlyphContainerState::gsPropertyChanged}, {});
    TOpenTypeFeatureSet* featureSet = fFontContainer != nullptr ? fFontContainer->FeatureSet() : nullptr;
    if (featureSet != nullptr && fLayers != nullptr) {
        // The glyph's own anchors stay where they are while the members' anchors are copied in.
        TGlyphAnchors* anchors = featureSet->Anchors();
        anchors->LockAnchors(this, true);
        try {
            fLayers->DoPositionGlyphMembers();
        } catch (...) {
            // The lock has to be released on failure too; otherwise this glyph's anchors would
            // stay locked after the exception has passed on.
            anchors->LockAnchors(this, false);
            throw;
        }
        anchors->LockAnchors(this, false);
    }
    // Follows the positioning because moved members can change what linked metrics are computed
    // from. False leaves out the extra pass that marks the outlines as changed. It runs without a
    // feature set too.
    UpdateLinkedMetrics(false);
}

bool TGlyphContainer::CanAutoAttach() const {
    TOutlineBase* outline = MainOutline();
    // Requires an outline with composites as well as the setting; fAutoAttach alone can be on for
    // a glyph that has no members to place.
    return outline != nullptr && fAutoAttach && outline->HasComposites();
}

void TGlyphContainer::UpdateUseMyMetrics() {
    int32_t width = 0;
    if (!DefaultMasterRoundedAdvanceWidth(this, width)) {
        return;
    }
    TOutlineBase* outline = MainOutline();
    bool given = false;
    ForEachOutlineMember(outline, [&](TCompositeMember& member) {
        // Each member's flag is cleared first, so that at most one carries it afterwards. If the
        // glyph has no default metrics the method has already returned, and the old flags stay.
        member.UseMetrics = false;
        int32_t memberWidth = 0;
        // The first untransformed member whose rounded advance equals the glyph's gets the flag.
        // In a glyph 600 wide with members of 0, 600 and 600, the second gets it and the third
        // does not.
        if (!given && member.IdentityMatrix() &&
            DefaultMasterRoundedAdvanceWidth(member.fGlyph, memberWidth) && memberWidth == width) {
            member.UseMetrics = true;
            given = true;
        }
    });
}

void TGlyphContainer::SetUseMetricsExpressions() {
    int32_t width = 0;
    if (!DefaultMasterRoundedAdvanceWidth(this, width)) {
        return;
    }
    TCompositeMember* first = nullptr;
    ForEachOutlineMember(MainOutline(), [&](TCompositeMember& member) {
        if (first == nullptr) {
            first = &member;
        }
    });
    int32_t memberWidth = 0;
    // Relies on UseMetrics as it stands, so UpdateUseMyMetrics or a reader has to have set it
    // before. Only the first member is considered, and its matrix and width are checked again,
    // since they may have changed since the flag was given.
    if (first == nullptr || !first->UseMetrics || !first->IdentityMatrix() ||
        !DefaultMasterRoundedAdvanceWidth(first->fGlyph, memberWidth) || memberWidth != width) {
        return;
    }
    fExpressionLSB = u"base()";
    fExpressionAW = u"base()";
    NoteLinkedMetricsChange();
    // Cannot be null here: the width at the top was read through the same default metrics.
    TOutlineMetrics* metrics = DefaultMetrics();
    metrics->SetTargetLSB(TExpressionTarget::etGlyph);
    metrics->SetTargetAW(TExpressionTarget::etGlyph);
}

std::u16string TGlyphContainer::ToFormula() const {
    std::u16string result;
    bool first = true;
    ForEachOutlineMember(MainOutline(), [&](TCompositeMember& member) {
        if (!first) {
            result += u"+";
        }
        first = false;
        // A member without a glyph contributes an empty name but keeps its plus sign, so the
        // number of terms still matches the number of members: "A+acute", or "A+" when the second
        // has no glyph.
        if (member.fGlyph != nullptr) {
            result += member.fGlyph->fName;
        }
    });
    return result;
}

TGlyphLayerMaster* TGlyphContainer::DefaultMaster() const {
    return fLayers->DefaultMaster();
}

TOutlineMetrics* TGlyphContainer::DefaultMetrics() const {
    TGlyphLayerMaster* layer = DefaultMaster();
    return layer != nullptr ? layer->Metrics() : nullptr;
}

TGlyphLayerSelection* TGlyphContainer::MainSelection() const {
    TGlyphLayerMaster* layer = DefaultMaster();
    return layer != nullptr ? layer->Selection() : nullptr;
}

TOutlineBase* TGlyphContainer::MainOutline() const {
    return fLayers->MainOutline();
}

// ---- colour

void TGlyphContainer::ClearColor() {
    // Removes both kinds of colour data, the layer list and the SVG document; ClearColorGlyphs
    // leaves the document in place.
    fColorGlyphs->Clear();
    ColorSVGDocument.Clear();
}

void TGlyphContainer::ClearColorGlyphs() {
    fColorGlyphs->Clear();
}

bool TGlyphContainer::HasColor() const {
    return fColorGlyphs->Count() > 0 || ColorSVGDocument.Size() > 0;
}

bool TGlyphContainer::UsesColor(int32_t aIndex) const {
    return fColorGlyphs->UsesColor(aIndex);
}

TGlyphDrawMode TGlyphContainer::ModeNormalized(TGlyphDrawMode aMode) const {
    // A mode asked for explicitly passes through unchanged, even if the glyph has no such data.
    // Only gdmColorIfAvailable is resolved, with colour layers ahead of the SVG document and
    // monochrome last.
    if (aMode != TGlyphDrawMode::gdmColorIfAvailable) {
        return aMode;
    }
    if (fColorGlyphs->Count() > 0) {
        return TGlyphDrawMode::gdmColorCOLR;
    }
    if (ColorSVGDocument.Size() > 0) {
        return TGlyphDrawMode::gdmColorSVG;
    }
    return TGlyphDrawMode::gdmMonochrome;
}

void TGlyphContainer::RemoveDeletedGlyphsFromColor() {
    // Runs from the last to the first, because deleting entry i moves the later ones down; going
    // upwards would skip the entry after each deletion. It needs the pending glyphs still to
    // exist, so it has to run before they are freed.
    for (int32_t i = fColorGlyphs->Count() - 1; i >= 0; --i) {
        TGlyphContainer* glyph = fColorGlyphs->Items(i)->Glyph();
        if (glyph != nullptr && glyph->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            fColorGlyphs->Delete(i);
        }
    }
}

void TGlyphContainer::ColorSVGDocumentFromStream(TStream& aStream, int64_t aSize) {
    // The old document goes first, so after a failed read it is lost and ColorChanged has not been
    // called.
    ColorSVGDocument.Clear();
    if (aSize > 0) {
        // Checks the stated size against what the stream still holds, so that a wrong length
        // raises a clear error before the buffer is made or anything is copied.
        if (aSize > aStream.Size() - aStream.Position()) {
            throw EReadError(
                Format(u"Failed to read the SVG document of glyph \"%s\": %d bytes stated, %d left",
                       {fName, aSize, aStream.Size() - aStream.Position()}));
        }
        constexpr int64_t kBlockSize = 1 << 20;
        // The buffer is at most 1 MiB however long the document is. A document of 2.5 MiB is
        // copied in three rounds of 1, 1 and 0.5 MiB.
        std::vector<uint8_t> block(static_cast<size_t>(std::min(aSize, kBlockSize)));
        for (int64_t left = aSize; left > 0;) {
            const int64_t n = std::min(left, kBlockSize);
            aStream.ReadBuffer(block.data(), n);
            ColorSVGDocument.WriteBuffer(block.data(), n);
            left -= n;
        }
        // Rewinds after writing, so that the next reader starts at the beginning of the document.
        ColorSVGDocument.SetPosition(0);
    }
    // Also reached for a size of zero or less, which leaves the glyph without a document.
    ColorChanged();
}

void TGlyphContainer::ColorSVGDocumentFromStreamEx(TStream& aStream) {
    // Reads what ColorSVGDocumentToStreamEx writes: a 4-byte big-endian length and then that many
    // bytes. The two have to change together.
    const uint32_t size = StreamReadULongBigEndian(aStream);
    ColorSVGDocumentFromStream(aStream, size);
}

void TGlyphContainer::ColorSVGDocumentToStreamEx(TStream& aStream) const {
    const int64_t size = ColorSVGDocument.Size();
    // The length field has 32 bits, so 4294967295 bytes is the longest document that fits. Testing
    // before the first write keeps a cut-off length out of the stream.
    if (size > 0xFFFFFFFFll) {
        throw EWriteError(Format(u"The SVG document of glyph \"%s\" is too long to store", {fName}));
    }
    StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(size));
    if (size > 0) {
        aStream.WriteBuffer(ColorSVGDocument.Memory(), size);
    }
}

// ---- checks

bool TGlyphContainer::ContainsMarkedComponent() const {
    for (TGlyphLayerMaster* layer : *fLayers) {
        if (TOutlineBase* outline = layer->Outline();
            outline != nullptr && outline->Elements().ContainsMarkedComponent()) {
            return true;
        }
    }
    return fColorGlyphs->ContainsMarkedComponent();
}

bool TGlyphContainer::HasOutlineMetricsIssues() {
    // Glyphs that nothing uses are not reported, whatever their metrics are.
    if (!IsUsed()) {
        return false;
    }
    for (TGlyphLayerMaster* layer : *fLayers) {
        if (layer->HasOutlineMetricsIssues()) {
            return true;
        }
    }
    constexpr int32_t kSpace = 0x20;
    constexpr int32_t kNoBreakSpace = 0xA0;
    TGlyphContainer* space = nullptr;
    // The space comparison concerns only a glyph mapped to U+00A0 in a font that also has a glyph
    // for U+0020. With rounded advances of 260 and 250 it reports an issue; one glyph mapped to
    // both is compared with itself and passes.
    if (fFontContainer == nullptr ||
        std::find(fCodepoints.begin(), fCodepoints.end(), kNoBreakSpace) == fCodepoints.end() ||
        !fFontContainer->GlyphByCodepoint(kSpace, space)) {
        return false;
    }
    // Without a default master on either side there is no advance to compare.
    int32_t width = 0;
    int32_t spaceWidth = 0;
    return DefaultMasterRoundedAdvanceWidth(this, width) &&
           DefaultMasterRoundedAdvanceWidth(space, spaceWidth) && width != spaceWidth;
}

bool TGlyphContainer::HasColorMetricsIssues() {
    for (TGlyphLayerMaster* layer : *fLayers) {
        if (layer->HasColorMetricsIssues()) {
            return true;
        }
    }
    return false;
}

// ---- forwarding outline operations

TDoubleRect TGlyphContainer::BoundingBoxInk(TBaseLayer* aLayer) const {
    const std::unique_ptr<TLayerInstance> instance = fLayers->InstanceNeededEx(aLayer);
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    TOutlineBase* outline = layer != nullptr ? layer->Outline() : nullptr;
    // A glyph without a drawing at aLayer gives a value-initialised rectangle instead of an error.
    return outline != nullptr ? outline->BoundingBoxInk() : TDoubleRect{};
}

void TGlyphContainer::CollectMasters(TFontMasterReferenceList& aFontMasters) const {
    for (TGlyphLayerMaster* layer : *fLayers) {
        // Adds to the caller's list and skips masters already in it, so the method can be called
        // for many glyphs in turn to gather their masters once each.
        if (TFontMaster* master = layer->Master(); master != nullptr && !aFontMasters.Contains(master)) {
            aFontMasters.Add(master);
        }
    }
}

void TGlyphContainer::ClearMask() {
    for (TGlyphLayerMaster* layer : *fLayers) {
        layer->ClearMask();
    }
}

void TGlyphContainer::CopyToMask() {
    for (TGlyphLayerMaster* layer : *fLayers) {
        layer->CopyToMask(false);
    }
}

// The drawings change without an outline event of the main outline, so the interpolated instances are
// dropped here: they would keep showing the drawing from before the swap.
void TGlyphContainer::SwapWithMask() {
    for (TGlyphLayerMaster* layer : *fLayers) {
        layer->SwapWithMask();
    }
    fLayers->InvalidateInstance();
}

void TGlyphContainer::ConvertVariableComposites() {
    // Decomposes only when the layers report differing member matrices as an interpolation issue;
    // otherwise the composites are kept.
    if (fLayers->InterpolationIssues().Contains(TLayerCompatibilityIssue::lciOutlineGlyphMatrix)) {
        fLayers->Decompose();
    }
}

void TGlyphContainer::FixCompositeRecursion() {
    for (TGlyphLayerMaster* layer : *fLayers) {
        layer->FixCompositeRecursion();
    }
}

void TGlyphContainer::ForceCubicBezierCurves() {
    // The order matters: the composites are resolved first so that the conversion works on the
    // contours which result, and the start points and single-point contours are dealt with on the
    // converted curves. ForceQuadraticBezierCurves converts alone and keeps composites.
    fLayers->Decompose();
    SetAllBezierCurves(TBezierCurve::bcCubicCFF, 0.5, true);
    fLayers->ForceFirstOnCurve();
    fLayers->DeleteSinglePointContours();
}

void TGlyphContainer::ForceQuadraticBezierCurves() {
    SetAllBezierCurves(TBezierCurve::bcQuadraticTTF, 0.5, true);
}

void TGlyphContainer::SetAllBezierCurves(TBezierCurve aBezierCurve, double aTolerance, bool aKeepCompatible) {
    // The compatible way hands the whole set of layers over at once. The other way converts each
    // master layer by itself, so the masters may end up with different points and no longer
    // interpolate.
    if (aKeepCompatible) {
        fLayers->ForceCompatibleCurves(aBezierCurve, aTolerance);
        return;
    }
    for (TGlyphLayerMaster* layer : *fLayers) {
        TOutlineBase* outline = layer->Outline();
        if (outline == nullptr) {
            continue;
        }
        outline->Elements().SetAllBezierCurves(aBezierCurve, aTolerance);
        // The optimising tolerance is fixed at 0.5 and does not follow aTolerance.
        outline->OptimizeContours(0.5);
    }
    fLayers->InvalidateInstance();
}

void TGlyphContainer::SetAllBezierCurvesSel(const TElementSelection& aElementSelection,
                                            TBezierCurve aBezierCurve) {
    fLayers->KeepCompatibleCurves(aElementSelection, aBezierCurve);
}

void TGlyphContainer::DecomposeHybrids() {
    fLayers->DecomposeHybrids();
}

void TGlyphContainer::DeleteOpenContours() {
    fLayers->DeleteOpenContours();
}

void TGlyphContainer::ProcessElementsOutOfBounds() {
    fLayers->ProcessElementsOutOfBounds();
}

void TGlyphContainer::InitCompositeConnections() {
    for (TGlyphLayerMaster* layer : *fLayers) {
        layer->InitCompositeConnections();
    }
}

void TGlyphContainer::RemoveAllOutlines() {
    for (TGlyphLayerMaster* layer : *fLayers) {
        if (TOutlineBase* outline = layer->Outline()) {
            outline->Clear();
        }
    }
}

bool TGlyphContainer::UsesGlyph(int32_t aGlyphIndex) const {
    // The glyph counts as using itself, so a caller looking for other users of an index has to
    // leave this glyph out.
    return aGlyphIndex == fGlyphIndex || fLayers->UsesGlyph(aGlyphIndex);
}

// ---- orders

int32_t TGlyphContainer::SpecialGlyphRank() const {
    // The name is tested first, without regard to case, and the code points only if it says
    // nothing. A glyph called "CR" and mapped to 13 gets rank 2 through its mapping; one called
    // "space" gets 3 whatever its mapping is. -1 marks an ordinary glyph.
    const std::u16string name = LowerCase(fName);
    if (name == u".notdef") {
        return 0;
    }
    if (name == u".null" || name == u"null") {
        return 1;
    }
    if (name == u"nonmarkingreturn") {
        return 2;
    }
    if (name == u"space") {
        return 3;
    }
    if (fCodepoints.Count() == 0) {
        // Without a telling name or a code point, index 0 is still taken for the missing-glyph
        // slot and sorts first.
        return fGlyphIndex == 0 ? 0 : -1;
    }
    if (fCodepoints.Contains(0)) {
        return 1;
    }
    if (fCodepoints.Contains(13)) {
        return 2;
    }
    return -1;
}

namespace {

int CompareGlyphInt32(int32_t a, int32_t b) {
    // Compares instead of subtracting, since a difference can overflow: -2147483648 minus 1 does
    // not fit an int32_t.
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

bool TGlyphContainer::CompareSpecialGlyphs(const TGlyphContainer* aOther, int32_t& aResult) const {
    // The return value tells whether the order is settled here; false means that both glyphs are
    // ordinary and the caller must apply its own order. A glyph compared with itself is settled as
    // equal.
    aResult = 0;
    if (aOther == this) {
        return true;
    }
    const int32_t rank = SpecialGlyphRank();
    const int32_t otherRank = aOther->SpecialGlyphRank();
    if (rank < 0 && otherRank < 0) {
        return false;
    }
    // A special glyph goes before an ordinary one. Between two special ones the lower rank comes
    // first, as .notdef (0) before space (3), and equal ranks fall back to the glyph index.
    if (rank < 0) {
        aResult = 1;
    } else if (otherRank < 0) {
        aResult = -1;
    } else {
        aResult = CompareGlyphInt32(rank, otherRank);
        if (aResult == 0) {
            aResult = CompareGlyphInt32(fGlyphIndex, aOther->fGlyphIndex);
        }
    }
    return true;
}

int32_t TGlyphContainer::CompareGlyphNames(const TGlyphContainer* aOther) const {
    // Nameless glyphs go to the end, where a plain text comparison would put the empty name first.
    // Two nameless glyphs compare equal as text and are ordered by index, which also settles
    // duplicate names.
    if (fName.empty() != aOther->fName.empty()) {
        return fName.empty() ? 1 : -1;
    }
    const int result = CompareStr(fName, aOther->fName);
    if (result != 0) {
        return result < 0 ? -1 : 1;
    }
    return CompareGlyphInt32(fGlyphIndex, aOther->fGlyphIndex);
}

// ---- copy

void TGlyphContainer::AssignQM14(TGlyphContainer& aSource, TMemoryStream* aLayerStream) {
    AssignPropertiesQM14(aSource);
    // The layers are what their project record would carry, which names masters by their position in
    // the master list and member glyphs by index: both hold in a copy of the whole font.
    TMemoryStream own;
    // The caller may pass a stream to serve as working space, which lets one buffer serve many
    // glyphs; without one a local stream is used.
    fLayers->AssignQM14(*aSource.fLayers, aLayerStream != nullptr ? *aLayerStream : own);
    AssignColorQM14(aSource);
}

void TGlyphContainer::AssignMasterQM14(TGlyphContainer& aSource, TFontMaster* aSourceMaster,
                                       TFontMaster* aMaster, TMemoryStream* aLayerStream) {
    AssignPropertiesQM14(aSource);
    // The source's other masters have no place here, and its master positions need not be ours: only
    // its drawing at aSourceMaster travels, in its project record, as our layer of aMaster. A source
    // without a layer there gives the drawing interpolated from its others; one without any drawing
    // (or a source font without masters) an empty layer.
    TMemoryStream own;
    TMemoryStream& layers = aLayerStream != nullptr ? *aLayerStream : own;
    // The stream may still hold the previous glyph's record, so it is emptied first. Its size
    // afterwards also tells whether a drawing was written.
    layers.SetSize(0);
    if (aSourceMaster != nullptr) {
        // The drawing is written out before this glyph's own layers are cleared below, and the
        // instance needs to live only for that.
        std::unique_ptr<TLayerInstance> drawing = aSource.fLayers->InstanceNeededEx(aSourceMaster);
        if (drawing != nullptr && drawing->Layer() != nullptr) {
            drawing->Layer()->SaveToStreamQM14(layers);
        }
    }
    // Writing left the position at the end; the reader below has to start at the beginning.
    layers.SetPosition(0);
    // Interpolated instances are dropped before the layers they were made from are cleared, and
    // once more at the end, when the new drawing is in place.
    fLayers->InvalidateInstance();
    fLayers->Clear();
    TGlyphLayerMaster* layer = fLayers->AddMaster(aMaster);
    if (layers.Size() > 0) {
        // The record was written a moment ago by the same code, so the current record version is
        // the right one to read it with.
        layer->LoadFromStreamQM14(layers, TGlyphLayers::kLayerRecordVersion);
    }
    fLayers->InvalidateCompatibility();
    fLayers->InvalidateInstance();
    AssignColorQM14(aSource);
}

void TGlyphContainer::AssignPropertiesQM14(const TGlyphContainer& aSource) {
    fLastChange = aSource.fLastChange;
    // Stored as it stands, as the glyph record reader does: the copy is to say what the source says.
    fName = aSource.fName;
    fNameChanged = true;
    fGlyphNote = aSource.fGlyphNote;
    // Looks at the field, not at TagObject(), which would make a tag object in the source merely
    // by asking. Code points, glyph index and usage flags are not copied here; they belong to the
    // glyph's place in its own font.
    if (aSource.fTagObject != nullptr) {
        TagObject()->Assign(*aSource.fTagObject);
    }
    fOTType = aSource.fOTType;
    fOTTypeCalc = aSource.fOTTypeCalc;
    fLigaCompCount = aSource.fLigaCompCount;
    fExportOptions = aSource.fExportOptions;
    fAutoAttach = aSource.fAutoAttach;
    fExpressionLSB = aSource.fExpressionLSB;
    fExpressionRSB = aSource.fExpressionRSB;
    fExpressionAW = aSource.fExpressionAW;
    fExpressionTSB = aSource.fExpressionTSB;
    fExpressionBSB = aSource.fExpressionBSB;
    fExpressionAH = aSource.fExpressionAH;
    // The fields above are set without their setters, so this call is what puts the glyph on the
    // font's changed list and has its linked metrics looked at again.
    NoteLinkedMetricsChange();
}

void TGlyphContainer::AssignColorQM14(const TGlyphContainer& aSource) {
    fColorGlyphs->Clear();
    for (int32_t i = 0; i < aSource.fColorGlyphs->Count(); ++i) {
        const TColorGlyph* layer = aSource.fColorGlyphs->Items(i);
        // Glyph pointers belong to the source's font, so a colour layer is carried over by index
        // and looked up again in this glyph's font. Both fonts must hold the same glyph at that
        // index, and the glyphs must already have been made here.
        const int32_t glyphIndex = layer->Glyph() != nullptr ? layer->Glyph()->GlyphIndex() : -1;
        // A layer whose index is not valid in this font is left out, so the copy can have fewer
        // colour layers than the source.
        if (fFontContainer != nullptr && fFontContainer->ValidGlyphId(glyphIndex)) {
            fColorGlyphs->Add(fFontContainer->Items(glyphIndex), layer->PaletteEntryIndex());
        }
    }
    ColorSVGDocument.Clear();
    if (const int64_t size = aSource.ColorSVGDocument.Size(); size > 0) {
        ColorSVGDocument.WriteBuffer(aSource.ColorSVGDocument.Memory(), size);
        ColorSVGDocument.SetPosition(0);
    }
}

} // namespace qm
