#include "layout/shaping/run/glyph_positioning.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontdata/unicode/joining_types.h"
#include "fontdata/unicode/smart_text.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/gpos_values.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "outline/glyph_layers.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "variation/layer_instances.h"

#include <unordered_set>
#include <vector>

namespace qm {

namespace {

bool IsMarkLikeCategory(TGeneralCategory aCategory) {
    return aCategory == TGeneralCategory::gcNonspacingMark ||
           aCategory == TGeneralCategory::gcEnclosingMark || aCategory == TGeneralCategory::gcFormat;
}

} // namespace

const TUnicodeMapping* TCharacterData::MappingOf(int32_t aCodePoint) {
    return aCodePoint >= 0 && GlobalUnicodeNames != nullptr
               ? GlobalUnicodeNames->GetUnicodeCodePointInfo(aCodePoint)
               : nullptr;
}

TCharacterData TCharacterData::Of(int32_t aCodePoint) {
    TCharacterData data;
    data.Mapping = MappingOf(aCodePoint);
    TOpenTypeJoiningTypes joining = TOpenTypeJoiningTypes::OTJTUndefined;
    if (GlobalArabicShapingEntries != nullptr && aCodePoint >= 0) {
        joining = GlobalArabicShapingEntries->GetArabicShapingEntry(static_cast<uint32_t>(aCodePoint));
    }
    if (joining == TOpenTypeJoiningTypes::OTJTUndefined) {
        const TGeneralCategory category =
            data.Mapping != nullptr ? data.Mapping->GeneralCategory : TGeneralCategory::gcUnassigned;
        joining = IsMarkLikeCategory(category) ? TOpenTypeJoiningTypes::OTJTTransparent
                                               : TOpenTypeJoiningTypes::OTJTNonJoining;
    }
    data.JoiningType = joining;
    return data;
}

TRecordLayer TRecordLayer::Of(TGlyphLayerNew* aLayer) {
    TRecordLayer data;
    data.Layer = aLayer;
    const TOutlineMetrics* metrics = aLayer != nullptr ? GetLayerMetrics(aLayer) : nullptr;
    if (metrics != nullptr) {
        data.XPlacement = static_cast<int16_t>(-RoundToInt(metrics->HorizontalOffset()));
        data.LeftSideBearing = metrics->IntValueLSB();
        data.AdvanceWidth = metrics->IntValueAW();
    }
    return data;
}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph,
                                     TSmartChar* smartChar)
    : TGlyphPositioning(scriptSegment, glyph,
                        scriptSegment != nullptr ? scriptSegment->LayerInstance()->Layer() : nullptr,
                        smartChar, -1) {}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph,
                                     TBaseLayer* aLayer, TSmartChar* smartChar, int32_t aOriginalCodepoint)
    : TGlyphPositioning(scriptSegment, glyph, aLayer, smartChar, aOriginalCodepoint,
                        TCharacterData::Of(aOriginalCodepoint)) {}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph,
                                     TBaseLayer* aLayer, TSmartChar* smartChar, int32_t aOriginalCodepoint,
                                     const TCharacterData& aCharacter)
    : fSmartChar(smartChar), fScriptSegment(scriptSegment), fGlyph(glyph) {
    // The smart-text item learns which positioning it became.
    if (fSmartChar != nullptr) {
        fSmartChar->fDestination = this;
    }
    Init(aOriginalCodepoint, aCharacter);
    InitLayer(aLayer);
}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph,
                                     TBaseLayer* aLayer, TSmartChar* smartChar, int32_t aOriginalCodepoint,
                                     const TCharacterData& aCharacter, const TRecordLayer& aShown)
    : fSmartChar(smartChar), fScriptSegment(scriptSegment), fGlyph(glyph) {
    if (fSmartChar != nullptr) {
        fSmartChar->fDestination = this;
    }
    Init(aOriginalCodepoint, aCharacter);
    SetShownLayer(aShown, aLayer);
}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph,
                                     TBaseLayer* aLayer, const TGlyphPositioning* aOrgGlyphPositioning)
    : fSmartChar(aOrgGlyphPositioning != nullptr ? aOrgGlyphPositioning->fSmartChar : nullptr),
      fScriptSegment(scriptSegment), fGlyph(glyph) {
    if (fSmartChar != nullptr) {
        fSmartChar->fDestination = this;
    }
    if (aOrgGlyphPositioning != nullptr) {
        // The character data comes from the record replaced; only the glyph's own is new.
        fOriginalGeneralCategory = aOrgGlyphPositioning->fOriginalGeneralCategory;
        fJoiningType = aOrgGlyphPositioning->fJoiningType;
        fBidiClass = aOrgGlyphPositioning->fBidiClass;
        ShowSubstitute(aLayer);
    } else {
        const int32_t codePoint = glyph != nullptr ? glyph->PreferredCodePoint() : -1;
        Init(codePoint, TCharacterData::Of(codePoint));
        InitLayer(aLayer);
    }
}

void TGlyphPositioning::ShowSubstitute(TBaseLayer* aLayer) {
    TGlyphRun* run = fScriptSegment != nullptr ? fScriptSegment->Root() : nullptr;
    fOrgOTTypeUsed = OrgOTTypeUsed();
    // The run keeps what a glyph shows and its code point's Unicode data for the many records it
    // replaces; the rest take the general way.
    if (const TRecordImage* image =
            run != nullptr ? run->SubstituteImage(fGlyph, aLayer, fScriptSegment->RunPassSerial())
                           : nullptr) {
        fOriginalCodepoint = image->OriginalCodepoint;
        fUnicodeMapping = image->UnicodeMapping;
        fOwnedInstance.reset();
        fInstanceLayer = image->InstanceLayer;
        fXPlacementVal = image->XPlacementVal;
        fLeftSideBearing = image->LeftSideBearing;
        fAdvanceWidth = image->AdvanceWidth;
        return;
    }
    const int32_t codePoint = fGlyph != nullptr ? fGlyph->PreferredCodePoint() : -1;
    fOriginalCodepoint = codePoint;
    fUnicodeMapping = codePoint >= 0 && run != nullptr ? run->CharacterMapping(codePoint)
                                                       : TCharacterData::MappingOf(codePoint);
    InitLayer(aLayer);
}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* aScriptSegment, const TRecordImage& aImage) noexcept
    : fScriptSegment(aScriptSegment) {
    Assign(aImage);
}

TGlyphPositioning::~TGlyphPositioning() = default;

TRecordImage TGlyphPositioning::ImageOf(TGlyphContainer* aGlyph, int32_t aOriginalCodepoint,
                                        const TCharacterData& aCharacter, const TRecordLayer& aShown) {
    TRecordImage image;
    image.Glyph = aGlyph;
    image.InstanceLayer = aShown.Layer;
    image.UnicodeMapping = aCharacter.Mapping;
    image.OriginalCodepoint = aOriginalCodepoint;
    image.AdvanceWidth = aShown.AdvanceWidth;
    image.LeftSideBearing = aShown.LeftSideBearing;
    image.XPlacementVal = aShown.XPlacement;
    const TUnicodeMapping* mapping = aCharacter.Mapping;
    image.OriginalGeneralCategory =
        mapping != nullptr ? mapping->GeneralCategory : TGeneralCategory::gcUnassigned;
    image.BidiClass = mapping != nullptr ? mapping->BidiClass : TBidiClass::bcUnknown;
    image.JoiningType = aCharacter.JoiningType;
    return image;
}

void TGlyphPositioning::Assign(const TRecordImage& aImage) {
    fGlyph = aImage.Glyph;
    IncludeGSUB = aImage.IncludeGSUB;
    fInstanceLayer = aImage.InstanceLayer;
    fUnicodeMapping = aImage.UnicodeMapping;
    fOriginalCodepoint = aImage.OriginalCodepoint;
    fAdvanceWidth = aImage.AdvanceWidth;
    fLeftSideBearing = aImage.LeftSideBearing;
    fOriginalGeneralCategory = aImage.OriginalGeneralCategory;
    fBidiClass = aImage.BidiClass;
    fJoiningType = aImage.JoiningType;
    // The glyph's class is not part of what the image was made under: it is read for every record.
    fOrgOTTypeUsed = OrgOTTypeUsed();
    fXPlacementVal = aImage.XPlacementVal;
}

namespace {

// Under AddressSanitizer every record goes back to the heap, so that a record used after it was freed
// is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolRecords = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolRecords = false;
#else
constexpr bool kPoolRecords = true;
#endif
#else
constexpr bool kPoolRecords = true;
#endif

// Enough for the records of several long lines; a thread never keeps more than this.
constexpr size_t kPooledRecords = 4096;

// The thread's kept records, a list linked through each block's first bytes. Plain values, so that
// taking and keeping a record reads them directly, with no check that they were made.
thread_local void* tFreeRecords = nullptr;
thread_local size_t tFreeRecordCount = 0;
// Set once the thread's pool is gone: records freed later (by objects destroyed after the thread's
// own) go straight back to the heap.
thread_local bool tRecordPoolGone = false;

// Hands the kept records back to the heap when the thread ends. Made (and so registered for the end
// of the thread) whenever the list is about to get its first record.
struct TRecordPoolOwner {
    ~TRecordPoolOwner() {
        tRecordPoolGone = true;
        while (tFreeRecords != nullptr) {
            void* block = tFreeRecords;
            tFreeRecords = *static_cast<void**>(block);
            ::operator delete(block);
        }
        tFreeRecordCount = 0;
    }
};
thread_local TRecordPoolOwner tRecordPoolOwner;

// A kept record's block, nil when the thread keeps none.
inline void* TakeKeptRecord() {
    if (!kPoolRecords || tFreeRecords == nullptr) {
        return nullptr;
    }
    void* block = tFreeRecords;
    tFreeRecords = *static_cast<void**>(block);
    --tFreeRecordCount;
    return block;
}

// Keeps the first record of an empty list: it makes the owner (once per thread), whose destructor frees
// what the list holds then. Apart, so that keeping any later record stays a few plain stores.
[[gnu::noinline]] void KeepFirstRecord(void* aPointer) {
    static_cast<void>(&tRecordPoolOwner);
    *static_cast<void**>(aPointer) = tFreeRecords;
    tFreeRecords = aPointer;
    ++tFreeRecordCount;
}

// The block of a destroyed record (not nil), kept for the next record or handed back to the heap.
inline void ReleaseRecordBlock(void* aPointer) {
    if (kPoolRecords && !tRecordPoolGone && tFreeRecordCount < kPooledRecords) {
        if (tFreeRecordCount == 0) {
            KeepFirstRecord(aPointer);
            return;
        }
        *static_cast<void**>(aPointer) = tFreeRecords;
        tFreeRecords = aPointer;
        ++tFreeRecordCount;
        return;
    }
    ::operator delete(aPointer);
}

} // namespace

// Kept out of line: inlined, the compiler would pair the plain heap request it sees inside with the
// record's own release and warn of a mismatch.
[[gnu::noinline]] void* TGlyphPositioning::operator new(size_t aSize) {
    if (aSize == sizeof(TGlyphPositioning)) {
        if (void* block = TakeKeptRecord()) {
            return block;
        }
    }
    return ::operator new(aSize);
}

[[gnu::noinline]] void TGlyphPositioning::operator delete(void* aPointer, size_t aSize) {
    if (aPointer == nullptr) {
        return;
    }
    if (aSize == sizeof(TGlyphPositioning)) {
        ReleaseRecordBlock(aPointer);
        return;
    }
    ::operator delete(aPointer);
}

std::unique_ptr<TGlyphPositioning> TGlyphPositioning::Make(TScriptSegment* aScriptSegment,
                                                           const TRecordImage& aImage) {
    void* block = TakeKeptRecord();
    if (block == nullptr) {
        block = operator new(sizeof(TGlyphPositioning));
    }
    // The global placement form: the class's own operator new hides it.
    return std::unique_ptr<TGlyphPositioning>(::new (block) TGlyphPositioning(aScriptSegment, aImage));
}

void TGlyphPositioning::FreeRecords(TGlyphPositioning* const* aRecords, size_t aCount) noexcept {
    // ReleaseRecordBlock for each, with the thread's list in hand meanwhile: a record's destructor frees
    // no record.
    const bool keep = kPoolRecords && !tRecordPoolGone;
    void* kept = tFreeRecords;
    size_t keptCount = tFreeRecordCount;
    if (keep && keptCount == 0 && aCount > 0) {
        static_cast<void>(&tRecordPoolOwner);
    }
    for (size_t i = 0; i < aCount; ++i) {
        TGlyphPositioning* record = aRecords[i];
        if (record == nullptr) {
            continue;
        }
        record->~TGlyphPositioning();
        if (keep && keptCount < kPooledRecords) {
            *reinterpret_cast<void**>(record) = kept;
            kept = record;
            ++keptCount;
        } else {
            ::operator delete(record);
        }
    }
    tFreeRecords = kept;
    tFreeRecordCount = keptCount;
}

void TGlyphPositioning::Init(int32_t aOriginalCodepoint, const TCharacterData& aCharacter) {
    Assign(ImageOf(fGlyph, aOriginalCodepoint, aCharacter, TRecordLayer{}));
}

void TGlyphPositioning::InitLayer(TBaseLayer* aLayer) {
    TRecordLayer shown;
    if (fGlyph != nullptr && fGlyph->Layers() != nullptr) {
        // Most records show a layer the glyph has, which the run knows after the glyph's first record;
        // an instance (one allocation per record) only for the others.
        TGlyphRun* run = fScriptSegment != nullptr ? fScriptSegment->Root() : nullptr;
        if (run != nullptr) {
            shown = run->RecordLayer(fGlyph, aLayer);
        } else {
            shown = TRecordLayer::Of(TLayerInstance::ExistingLayer(fGlyph->Layers(), aLayer));
        }
    }
    InitShownLayer(shown, aLayer);
}

void TGlyphPositioning::InitShownLayer(const TRecordLayer& aShown, TBaseLayer* aLayer) {
    fOwnedInstance.reset();
    SetShownLayer(aShown, aLayer);
}

void TGlyphPositioning::SetShownLayer(const TRecordLayer& aShown, TBaseLayer* aLayer) {
    const TRecordLayer& shown = aShown.Layer == nullptr && fGlyph != nullptr && fGlyph->Layers() != nullptr
                                    ? OwnInstance(aLayer)
                                    : aShown;
    fInstanceLayer = shown.Layer;
    fXPlacementVal = shown.XPlacement;
    fLeftSideBearing = shown.LeftSideBearing;
    fAdvanceWidth = shown.AdvanceWidth;
}

TRecordLayer TGlyphPositioning::OwnInstance(TBaseLayer* aLayer) {
    fOwnedInstance = fGlyph->Layers()->InstanceNeededEx(aLayer);
    return TRecordLayer::Of(fOwnedInstance->Layer());
}

void TGlyphPositioning::MoveToSegment(TScriptSegment* aSegment, TBaseLayer* aLayer) {
    fScriptSegment = aSegment;
    InitLayer(aLayer);
}

bool TGlyphPositioning::IsSpaceChar() const {
    return fOriginalGeneralCategory == TGeneralCategory::gcSpaceSeparator;
}

TGlyphOpenTypeType TGlyphPositioning::OrgOTTypeUsed() const {
    return fGlyph != nullptr ? fGlyph->OTTypeUsed() : TGlyphOpenTypeType::gotUnassigned;
}

int32_t TGlyphPositioning::LeftSideBearing() const {
    return ActsAsMark() ? 0 : fLeftSideBearing;
}

bool TGlyphPositioning::ActsAsMark() const {
    return OrgOTTypeUsed() == TGlyphOpenTypeType::gotMark;
}

bool TGlyphPositioning::ActsAsMark2() const {
    if (fGlyph == nullptr) {
        return false;
    }
    const TGeneralCategory category = fGlyph->GeneralCategory();
    if (category == TGeneralCategory::gcUnassigned) {
        return ActsAsMark();
    }
    return IsMarkLikeCategory(category);
}

int32_t TGlyphPositioning::TotalBaseWidth() const {
    return ActsAsMark() ? 0 : AdvanceWidth() + fXAdvance;
}

void TGlyphPositioning::SetLayoutPosValue(const TOTGPOSValue& aValue) {
    fXAdvance = static_cast<int16_t>(fXAdvance + aValue.fXAdvance);
    fYAdvance = static_cast<int16_t>(fYAdvance + aValue.fYAdvance);
    fXPlacementVal = static_cast<int16_t>(fXPlacementVal + aValue.fXPlacement);
    fYPlacement = static_cast<int16_t>(fYPlacement + aValue.fYPlacement);
}

TGlyphPositioning* TGlyphPositioning::CursiveChainStart() {
    TGlyphPositioning* first = this;
    std::unordered_set<const TGlyphPositioning*> seen{this};
    while (first->fConnectGlyphCursPrev != nullptr && seen.insert(first->fConnectGlyphCursPrev).second) {
        first = first->fConnectGlyphCursPrev;
    }
    return first;
}

TGlyphPositioning* TGlyphPositioning::CursiveChainRoot() {
    TGlyphPositioning* first = CursiveChainStart();
    std::unordered_set<const TGlyphPositioning*> seen{first};
    for (TGlyphPositioning* record = first; record != nullptr;) {
        if (record->fCursiveAdjust) {
            return record;
        }
        record = record->fConnectGlyphCursNext;
        if (record != nullptr && !seen.insert(record).second) {
            break;
        }
    }
    return first;
}

void TGlyphPositioning::SetLayoutPosMark(TGlyphPositioning* aBase, int32_t aDiffX, int32_t aDiffY,
                                         bool aIsCursive, bool aVerticalAdjustFirst) {
    fPlacementGlyphAdjkPos = nullptr;
    // Relinking a record must not leave its old partners pointing at it: a cursive predecessor that
    // still named this record as its successor would tie two chains together (and could close a loop).
    if (fConnectGlyphCursPrev != nullptr) {
        if (fConnectGlyphCursPrev->fConnectGlyphCursNext == this) {
            fConnectGlyphCursPrev->fConnectGlyphCursNext = nullptr;
        }
        fConnectGlyphCursPrev = nullptr;
    }
    if (aIsCursive) {
        // The child hangs from the parent: with RightToLeft the glyph before (aBase) from this one, else
        // this one from it. The joined chain keeps the parent's root on the baseline, as the chain the
        // child brings turns round to hang from it.
        TGlyphPositioning* root =
            aVerticalAdjustFirst || aBase == nullptr ? CursiveChainRoot() : aBase->CursiveChainRoot();
        if (aBase != nullptr) {
            if (aBase->fConnectGlyphCursNext != nullptr &&
                aBase->fConnectGlyphCursNext->fConnectGlyphCursPrev == aBase) {
                aBase->fConnectGlyphCursNext->fConnectGlyphCursPrev = nullptr;
            }
            aBase->fConnectGlyphCursNext = this;
        }
        fConnectGlyphCursPrev = aBase;
        fPlacementGlyphMarkPos = nullptr;
        TGlyphPositioning* first = CursiveChainStart();
        std::unordered_set<const TGlyphPositioning*> seen{first};
        for (TGlyphPositioning* record = first; record != nullptr;) {
            record->fCursiveAdjust = record == root && root != first;
            record = record->fConnectGlyphCursNext;
            if (record != nullptr && !seen.insert(record).second) {
                break;
            }
        }
        if (root != first) {
            first->NeedsCursAlignment = true;
        }
    } else {
        fPlacementGlyphMarkPos = aBase;
    }
    fXPlacementMrk = static_cast<int16_t>(aDiffX);
    fYPlacement = static_cast<int16_t>(aDiffY);
    fXPlacementVal = 0;
}

void TGlyphPositioning::ReplaceGlyph(TGlyphContainer* aGlyph, TBaseLayer* aLayer) {
    fGlyph = aGlyph;
    InitLayer(aLayer);
}

void TGlyphPositioning::BecomeSubstitute(TScriptSegment* aScriptSegment, TGlyphContainer* aGlyph,
                                         TBaseLayer* aLayer) {
    // The constructor's defaults, but for what it copies from the record replaced (smart character,
    // general category, joining type, bidi class) and what the substitution copies (ligature and
    // component indexes, actions).
    fScriptSegment = aScriptSegment;
    fGlyph = aGlyph;
    if (fSmartChar != nullptr) {
        fSmartChar->fDestination = this;
    }
    InSequence = true;
    IncludeGSUB = true;
    fCursiveAdjust = false;
    NeedsCursAlignment = false;
    fGlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    fXAdvance = 0;
    fYAdvance = 0;
    fXPlacementMrk = 0;
    fYPlacement = 0;
    fIsCurrent = false;
    fLineHeight = 0;
    fPlacementGlyphMarkPos = nullptr;
    fConnectGlyphCursPrev = nullptr;
    fConnectGlyphCursNext = nullptr;
    fPlacementGlyphAdjkPos = nullptr;
    fLeft = 0;
    fRight = 0;
    fBase = 0;
    fTop = 0;
    fBottom = 0;
    fScale = 0;
    fOutlineBoundingBox = TDoubleRect();
    fOutlineBoxSerial = 0;
    ShowSubstitute(aLayer);
}

void TGlyphPositioning::CursForceBaseline() {
    // Called on the last record of a chain that asked for alignment: the y offsets of the chain add up
    // along it, so the first record takes minus their sum.
    TGlyphPositioning* first = CursiveChainStart();
    int32_t sum = 0;
    std::unordered_set<const TGlyphPositioning*> seen{first};
    for (TGlyphPositioning* record = this; record != nullptr && record != first && seen.insert(record).second;
         record = record->fConnectGlyphCursPrev) {
        sum += record->fYPlacement;
    }
    first->fYPlacement = static_cast<int16_t>(-sum);
}

void TGlyphPositioning::UnlinkFrom(const TGlyphPositioning* aRecord) {
    if (fPlacementGlyphMarkPos == aRecord) {
        fPlacementGlyphMarkPos = nullptr;
    }
    if (fConnectGlyphCursPrev == aRecord) {
        fConnectGlyphCursPrev = nullptr;
    }
    if (fConnectGlyphCursNext == aRecord) {
        fConnectGlyphCursNext = nullptr;
    }
    if (fPlacementGlyphAdjkPos == aRecord) {
        fPlacementGlyphAdjkPos = nullptr;
    }
}

namespace {

std::u16string GlyphClassText(TGlyphOpenTypeType aType) {
    const auto index = static_cast<size_t>(aType);
    return index < GlyphOpenTypeTypeNames.size() ? std::u16string(GlyphOpenTypeTypeNames[index])
                                                 : std::u16string();
}

} // namespace

std::u16string TGlyphPositioning::ExtendedGlyphInfo() const {
    return Format(u"%s glyphtype: %s pos(%.2f, %.2f) lsb: %d aw: %d xy(%d, %d) wh(%d, %d)",
                  {GlyphName(), GlyphClassText(OrgOTTypeUsed()), fLeft, fBase, LeftSideBearing(),
                   AdvanceWidth(), int32_t{XPlacementVal()}, int32_t{YPlacement()}, int32_t{XAdvance()},
                   int32_t{YAdvance()}});
}

std::u16string TGlyphPositioning::PositioningToText() const {
    return Format(u"%s (%s) :xy (%d, %d) wh (%d, %d)",
                  {GlyphName(), GlyphClassText(OrgOTTypeUsed()), int32_t{XPlacementVal()},
                   int32_t{YPlacement()}, int32_t{XAdvance()}, int32_t{YAdvance()}});
}

std::u16string TGlyphPositioning::GlyphName() const {
    if (IsNewLine()) {
        return u"newline";
    }
    return fGlyph != nullptr ? fGlyph->Name() : std::u16string();
}

std::u16string TGlyphPositioning::ToText() const {
    if (fOriginalCodepoint <= 0) {
        return u"/" + GlyphName();
    }
    return CodePointToString(static_cast<char32_t>(fOriginalCodepoint));
}

} // namespace qm
