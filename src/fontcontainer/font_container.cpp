/*
 * Builds, fills and tears down a font held in memory: the glyphs are the inherited list, and the
 * parts around them (characters, features, masters, axes, metrics, preserved tables) are
 * separately owned objects. The variation axes are shared by pointer with the masters, the named
 * instances and the style attributes. Init turns the object into a minimal new font inside one
 * update bracket. The remaining methods mostly derive values from the default master and its named
 * instance, such as display name, slant, line height and caret offset. Changes to the glyph list
 * pass through Notify, which invalidates data derived from the glyphs.
 */
#include "fontcontainer/font_container.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_dict_by_name.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/content_serial.h"
#include "foundation/garbage_collector.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"
#include "rtl/datetime.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/item_variation_store.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace qm {

namespace {

// The id handed out last, shared by all threads; NextFontId changes it only through a
// compare-exchange.
std::atomic<uint32_t> LastFontIdIssued{0};

// The cast keeps the low 32 bits, so the value wraps about every 49.7 days. The steady clock does
// not follow changes to the system time.
uint32_t SteadyClockMilliseconds32() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

// Uses the clock when it is ahead of the last id, otherwise the last id plus one. With last 1000,
// a clock at 1005 gives 1005, and a clock still at 1000 gives 1001. Across the wrap, last
// 0xFFFFFFFE and clock 3 differ by 5, so 3 is taken.
uint32_t NextFontId() {
    const uint32_t now = SteadyClockMilliseconds32();
    uint32_t last = LastFontIdIssued.load();
    uint32_t next = 0;
    // A failed exchange stores the id another thread has just issued in last, so the next round
    // computes from that and two callers do not leave with the same id.
    do {
        // Serial-number comparison: a clock that wrapped around 2^32 still counts as later.
        next = static_cast<int32_t>(now - last) > 0 ? now : last + 1;
    } while (!LastFontIdIssued.compare_exchange_weak(last, next));
    return next;
}

// Creation order matters: the axes must exist before the masters, instances and style attributes
// that receive their pointer.
TFontContainer::TFontContainer() {
    try {
        fFontId = NextFontId();
        fEvents = std::make_unique<TFontContainerEventManager>(this);
        fCharacters = std::make_unique<TCharacterList>(this);
        fUniVarSequences = std::make_unique<TUniVarSequences>(this);
        fPalettes = std::make_unique<TPalettesList>();
        fGlobalMetrics = std::make_unique<TGlobalMetrics>();
        fGaspRanges = std::make_unique<TGaspRanges>();
        fUnknownTables = std::make_unique<TUnknownTables>();
        fHintingTables = std::make_unique<THintingTables>();
        fAsReadTables = std::make_unique<TUnknownTables>();
        fIsUpdating = false;
        fFeatureSet = std::make_unique<TOpenTypeFeatureSet>(this);
        fTags = std::make_unique<TTagSettings>();
        fLayerInstance = std::make_unique<TBaseLayerInstance>();
        fVariationAxes = std::make_unique<TVariationAxes>();
        fFontMasters = std::make_unique<TFontMasters>(fVariationAxes.get());
        fVarInstances = std::make_unique<TVarInstances>(fVariationAxes.get());
        fStyleAttributes = std::make_unique<TStyleAttributes>(fVariationAxes.get());
        fItemVariationStore = std::make_unique<TItemVariationStore>();
        fVariableFonts = std::make_unique<TVFVariableFonts>();
        fGlyphNameSearcher2 = std::make_unique<TGlyphDictByName>();
        fAutoUpdateLinkedMetrics = true;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the parts built
        // so far are released here in the same order as on normal destruction.
        FreeParts();
        throw;
    }
}

TFontContainer::~TFontContainer() {
    // Clear follows in the destructor body, where this class's Notify is still the active
    // override. The parts are null by then, so code reached from Notify during destruction must
    // not rely on them.
    FreeParts();
    // The glyphs last: the inherited list frees them.
    Clear();
}

// A glyph that leaves the list is first dropped from the record of changed glyphs. This comes
// before the inherited handler, since the list owns its glyphs and the pointer may not outlive
// that call.
void TFontContainer::Notify(TGlyphContainer* const& aItem, TCollectionNotification aAction) {
    if (aAction != TCollectionNotification::cnAdded && aItem != nullptr) {
        ForgetChangedGlyph(aItem);
    }
    GlyphDataChanged();
    InvalidateUsageFlags();
    TGlyphListEx::Notify(aItem, aAction);
}

// Also serves a half-built object, because resetting an empty pointer does nothing.
void TFontContainer::FreeParts() noexcept {
    // Left over by an update that failed at its end: detached already.
    fDeletedCharacters.reset();
    fDeletedGlyphList.reset();
    fGlyphNameSearcher2.reset();
    fExportNames.reset();
    fFeatureSet.reset();
    fTags.reset();
    fLayerInstance.reset();
    fVariableFonts.reset();
    fFontMasters.reset();
    fVariationAxes.reset();
    fVarInstances.reset();
    fStyleAttributes.reset();
    fItemVariationStore.reset();
    fHintingTables.reset();
    fAsReadTables.reset();
    fUnknownTables.reset();
    fGaspRanges.reset();
    fGlobalMetrics.reset();
    fPalettes.reset();
    fUniVarSequences.reset();
    fCharacters.reset();
    // Created first and freed last, so the event manager outlives the other parts.
    fEvents.reset();
}

// Remembers the glyph pointers in list order, without owning them, for GlyphsAsRead to compare
// with later.
void TFontContainer::RecordGlyphsAsRead() {
    fGlyphsAsRead.clear();
    fGlyphsAsRead.reserve(static_cast<size_t>(Count()));
    for (int32_t i = 0; i < Count(); ++i) {
        fGlyphsAsRead.push_back(Items(i));
    }
}

// Compares identity and order, not content: swapping two glyphs gives false, while editing a glyph
// in place still gives true. Without a record the answer is false, even for a font without glyphs.
bool TFontContainer::GlyphsAsRead() const {
    if (fGlyphsAsRead.empty() || static_cast<size_t>(Count()) != fGlyphsAsRead.size()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i) != fGlyphsAsRead[static_cast<size_t>(i)]) {
            return false;
        }
    }
    return true;
}

bool TFontContainer::IsVariable() const {
    return fVariationAxes->Used() > 0;
}

// Resets everything except the global metrics, which keep their values until a caller such as Init
// overwrites them.
void TFontContainer::ClearAll() {
    // The layer instance may borrow a master; it lets go before the masters are freed.
    fLayerInstance->SetInstance(TVarTuple());
    fFeatureSet->Clear(true);
    fPalettes->Clear();
    fCharacters->Clear();
    fUniVarSequences->Clear();
    fGaspRanges->Clear();
    fHintingTables->Clear();
    fUnknownTables->Clear();
    fAsReadTables->Clear();
    fGlyphsAsRead.clear();
    fVariationAxes->Clear();
    fFontMasters->ClearFull();
    fVarInstances->Clear();
    fStyleAttributes->Clear();
    fVariableFonts->Clear();
    fTags->Reset();
    fItemVariationStore->Clear();
    Clear();
}

// Unlike ClearAll, this keeps the glyphs, axes, masters, instances and preserved tables.
void TFontContainer::Empty() {
    fFeatureSet->Clear(true);
    fPalettes->Clear();
    fCharacters->Clear();
    fUniVarSequences->Clear();
}

// The glyph knows this font but is not added to its list here; the caller owns it.
std::unique_ptr<TGlyphContainer> TFontContainer::CreateTempGlyph() {
    return std::make_unique<TGlyphContainer>(this, true);
}

// Looks for the named instance at the default master's coordinates and falls back to the list's
// dummy. Callers dereference the result unchecked, so that fallback has to stay. The pointer is
// borrowed.
TVarInstance* TFontContainer::GetDefaultVarInstance() const {
    TVarInstance* instance = nullptr;
    const TFontMaster* master = fFontMasters->DefaultMaster();
    if (master != nullptr && master->Coordinates() != nullptr &&
        fVarInstances->FindByCoordinates(*master->Coordinates(), instance)) {
        return instance;
    }
    return fVarInstances->fDummy.get();
}

// A static font named "New Font" with style "Bold" gives "New Font Bold"; with "Regular" it gives
// just "New Font". A variable font shows no style, as it has no single one.
std::u16string TFontContainer::DisplayName() const {
    std::u16string result = Trim(fGlobalMetrics->FontName().DefaultName());
    if (!IsVariable()) {
        const TVarInstance* instance = GetDefaultVarInstance();
        const std::u16string style = instance->fStyleName.DefaultName();
        const std::u16string trimmed = Trim(style);
        // An empty style would only leave a trailing blank.
        if (style != u"Regular" && !trimmed.empty()) {
            result += u' ';
            result += trimmed;
        }
    }
    return result.empty() ? std::u16string(u"Font") : result;
}

// Passes the style on in every case, including "Regular" and variable fonts, unlike DisplayName.
std::u16string TFontContainer::CalcFileName() const {
    return MakePostScriptFontName(fGlobalMetrics->FontName().DefaultName(),
                                  GetDefaultVarInstance()->fStyleName.DefaultName());
}

void TFontContainer::DoProgress(const std::u16string& aActivity, int32_t aPercentage) {
    if (fOnProgress) {
        fOnProgress(this, aActivity, aPercentage, false);
    }
}

void TFontContainer::InitOutlineDrawOptions(TOutlineDrawOptions& aOutlineDrawOptions, int32_t aCurrentPPI,
                                            TGlyphDrawMode aGlyphDrawMode,
                                            TGlyphOutlineMode aGlyphOutlineMode, bool aFilledOutline,
                                            bool aInEditor) const {
    // Must come first, as the assignments below replace what it sets.
    aOutlineDrawOptions.InitEx(aCurrentPPI);
    aOutlineDrawOptions.GlyphDrawMode = aGlyphDrawMode;
    aOutlineDrawOptions.GlyphOutlineMode = aGlyphOutlineMode;
    aOutlineDrawOptions.FillOutline = aFilledOutline;
    aOutlineDrawOptions.PaletteIndex = fColorPaletteIndex;
    if (aGlyphOutlineMode == TGlyphOutlineMode::gomFMX_OpenContours) {
        // The stroke scales with the em and the resolution. With 2048 units at 96 PPI it is 16 in
        // the editor and 8 elsewhere, and at 192 PPI twice that. The division drops fractions
        // (1000 / 128 gives 7), and the width never falls below 1.
        const int32_t units = fGlobalMetrics->fUnitsPerEm / (aInEditor ? 128 : 256);
        const double width = std::round(static_cast<double>(units) * aCurrentPPI / 96.0);
        aOutlineDrawOptions.StrokeWidth = static_cast<float>(std::max(width, 1.0));
    }
}

// Stroked contours take precedence; the fill mode counts only for the other kinds, where any
// nonzero value selects alternate filling.
TGlyphOutlineMode TFontContainer::OutlineMode(TOpenContours aOpenContours, int32_t aGlyphOutlineFillMode) {
    if (aOpenContours == TOpenContours::ocSingleStroke || aOpenContours == TOpenContours::ocDoubleStroke) {
        return TGlyphOutlineMode::gomFMX_OpenContours;
    }
    return aGlyphOutlineFillMode != 0 ? TGlyphOutlineMode::gomFMX_Alternate
                                      : TGlyphOutlineMode::gomFMX_Winding;
}

int32_t TFontContainer::PaletteColorsCount() const {
    return fPalettes->EntryCount();
}

// Requires a palette at index 0. The entry selected is the one nearest to opaque blue in that
// palette.
void TFontContainer::ResetPaletteSelection() {
    constexpr TAlphaColor opaqueBlue = 0xFF0000FF;
    const TFontPalette* first = fPalettes->Items(0);
    fColorPaletteIndex = 0;
    fColorPaletteEntryIndex = first->FindClosestColor(opaqueBlue);
}

void TFontContainer::AddListener(IFontContainerEventListener* aListener) {
    fEvents->AddListener(aListener);
}

void TFontContainer::RemoveListener(IFontContainerEventListener* aListener) {
    fEvents->RemoveListener(aListener);
}

// Everything happens between BeginUpdate and EndUpdate, and a failure closes the bracket before
// the exception travels on.
void TFontContainer::Init(bool aIsSymbol, int32_t aFontEmbedding) {
    BeginUpdate();
    try {
        ClearAll();
        fIsSymbol = aIsSymbol;
        // ClearAll has just emptied the masters and instances; the default ones are needed by
        // GetDefaultVarInstance and DefaultMaster below.
        ForceDefaultInstance();

        fGlobalMetrics->fUnitsPerEm = 2048;
        // 16.16 fixed point, so this is revision 1.0.
        fGlobalMetrics->fFontRevision = TFixedRec::FromFixed(0x00010000);
        // Converted to universal time first, then used for both stamps so that they are equal in a
        // new font.
        const int64_t now = DateTimeToLongDateTime(LocalTimeToUniversal(Now()));
        fGlobalMetrics->fCreated = now;
        fGlobalMetrics->fModified = now;
        fGlobalMetrics->fFontEmbedding = aFontEmbedding;

        TVarInstance* instance = GetDefaultVarInstance();
        if (aIsSymbol) {
            // FamilyType 5 (Latin Symbol), Weight 1, Contrast 1.
            instance->fPanose = TPanose{5, 0, 1, 0, 1, 0, 0, 0, 0, 0};
            // The symbol character set bit only.
            fGlobalMetrics->fCodePageRange1 = 0x80000000u;
        } else {
            // FamilyType 2 (Latin Text).
            instance->fPanose = TPanose{2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        }
        fGlobalMetrics->fVendID = Tag("Zt  ");

        // Added to the emptied list first, which makes it glyph 0, the place OpenType reserves for
        // .notdef.
        TGlyphContainer* notdef = AddGlyph();
        notdef->SetName(u".notdef");
        notdef->DefaultMaster()->AddMissingGlyphOutlines(1024, 1280, 32, 180);

        TGlyphContainer* space = AddGlyph();
        space->SetName(u"space");
        space->DefaultMetrics()->InitMetrics(0, 550, false);
        if (aIsSymbol) {
            // Symbol fonts map their characters into the private use range from U+F000, so the
            // blank 0x20 sits at U+F020.
            AddCharacter(0xF020, space->GlyphIndex());
        } else {
            AddCharacter(0x0020, space->GlyphIndex());
            // The no-break space shares the glyph of the ordinary space.
            AddCharacter(0x00A0, space->GlyphIndex());
        }

        fGlobalMetrics->FontName().SetDefaultName(u"New Font");
        instance->fStyleName.SetDefaultName(u"Regular");

        // 0xFFFF is the upper size limit that closes the gasp table, so this one range covers all
        // sizes. The default master's f_gsp0 below carries the same limit.
        fGaspRanges->AddGaspRange(0xFFFF, 10);
        fFontMasters->DefaultMaster()->Metrics()->f_gsp0 = 0xFFFF;
    } catch (...) {
        EndUpdate();
        throw;
    }
    // Stands outside the try block, so an exception from this call does not lead to a second
    // EndUpdate.
    EndUpdate();
}

// The offset comes from the metrics at the layer, or at the default master when aLayer is null.
// The angle starts as the italic angle there and may be replaced by the slant axis.
TSlantData TFontContainer::SlantData(const TBaseLayer* aLayer) const {
    TSlantData result;
    const TBaseLayer* layer = aLayer != nullptr ? aLayer : fFontMasters->DefaultMaster();
    if (layer == nullptr) {
        // A font without masters has no metrics to slant by.
        return result;
    }
    double angle = 0;
    {
        const std::unique_ptr<TMetricsInstance> metrics = fFontMasters->MetricsNeeded(layer);
        result.SlantOffset = metrics->Metrics()->f_hcof;
        angle = metrics->MetricsEx()->fItalicAngle;
    }
    TVariationAxis* slant = nullptr;
    const TVarTuple* tuple = layer->Tuple();
    // When a slnt axis is in use, the layer's position on it, converted to user units, overrides
    // the italic angle. The index check guards against a tuple that has no entry for the axis.
    if (fVariationAxes->FindUsedByTag(Tag("slnt"), slant) && tuple != nullptr &&
        slant->LocationIndex() >= 0 && slant->LocationIndex() < tuple->Count()) {
        angle = slant->NormalizedToUser(tuple->Items(slant->LocationIndex()));
    }
    // Limits extreme angles: -75 becomes -60.
    result.SlantAngle = std::clamp(angle, -60.0, 60.0);
    return result;
}

double TFontContainer::ItalicAngle(const TBaseLayer* aLayer) const {
    return SlantData(aLayer).SlantAngle;
}

// The descent is subtracted, so it counts as negative below the baseline: 800 and -200 give 1000.
// A height under a tenth of the em, including a negative one, is replaced by the em: with 1000
// units, 90 becomes 1000 but 100 stays.
int32_t TFontContainer::GetSafeLineHeight(const TVariationMetrics& aActiveMetrics) const {
    const int32_t unitsPerEm = fGlobalMetrics->fUnitsPerEm;
    const int32_t height = aActiveMetrics.f_hcla - aActiveMetrics.f_hcld;
    return height < unitsPerEm * 0.1 ? unitsPerEm : height;
}

// The capital I (U+0049) serves as the model for the caret. Only the default master's offset is
// tested, yet the loop may then overwrite the offset of any master.
void TFontContainer::CalcCaretOffsets() {
    const TFontMaster* defaultMaster = fFontMasters->DefaultMaster();
    TGlyphContainer* glyph = nullptr;
    // A caret offset the designer set is kept: only a font without one gets them all computed.
    if (defaultMaster == nullptr || defaultMaster->Metrics()->f_hcof != 0 ||
        !GlyphByCodepoint(0x0049, glyph)) {
        return;
    }
    for (TFontMaster* master : *fFontMasters) {
        CalcCaretOffset(master, glyph);
    }
}

// Upright and non-primary masters keep their offset; the tolerance treats tiny rounding residues
// as upright.
void TFontContainer::CalcCaretOffset(TFontMaster* aMaster, TGlyphContainer* aGlyph) {
    if (!aMaster->IsPrimary() || std::fabs(aMaster->MetricsEx()->fItalicAngle) <= 1e-4) {
        return;
    }
    // Must live to the end of the method, because layer and metrics are borrowed from it.
    const std::unique_ptr<TLayerInstance> instance = aGlyph->Layers()->InstanceNeededEx(aMaster);
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    if (layer == nullptr || !layer->Outline()->HasOutlines()) {
        return;
    }
    const TOutlineMetrics& metrics = *layer->Metrics();
    // Half the difference of the slanted side bearings: 90 on the left and 40 on the right give
    // 25, the reverse gives -25.
    aMaster->Metrics()->f_hcof = RoundToInt((metrics.ValueLSBSlanted() - metrics.ValueRSBSlanted()) / 2);
}

void TFontContainer::SetUseMetricsExpressions() {
    for (TGlyphContainer* glyph : *this) {
        glyph->SetUseMetricsExpressions();
    }
}

// Visits the main outline of every glyph, since a glyph can be used as a component anywhere; the
// shift is horizontal only. Glyphs without a main outline are skipped.
void TFontContainer::MoveCompositeMembers(const TGlyphContainer* aMember, double aDiffX) {
    for (TGlyphContainer* glyph : *this) {
        if (TOutlineBase* outline = glyph->MainOutline()) {
            outline->MoveGlyph(const_cast<TGlyphContainer*>(aMember), aDiffX, 0);
        }
    }
}

} // namespace qm
