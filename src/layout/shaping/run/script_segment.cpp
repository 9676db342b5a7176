#include "layout/shaping/run/script_segment.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/unicode/smart_text.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/glyph_class.h"
#include "layout/model/gpos_values.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/seen_glyphs.h"
#include "outline/gpos_anchor.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <span>

namespace qm {

namespace {

// The trace's text of a substitution's input or output glyph: its name, or without a glyph (nil) the
// record's glyph name (aRecord nil: nothing). Copied straight into the action's text, which is empty.
void SetSubstitutionName(std::u16string& aText, const TGlyphContainer* aGlyph,
                         const TGlyphPositioning* aRecord) {
    if (aGlyph != nullptr) {
        aText = aGlyph->Name();
    } else if (aRecord != nullptr) {
        aText = aRecord->GlyphName();
    } else {
        aText.clear();
    }
}

// "(x, y)" as Format(u"(%d, %d)") writes it: a mark action's offset, made for every attachment.
std::u16string OffsetText(int32_t aX, int32_t aY) {
    char16_t text[48];
    size_t length = 0;
    text[length++] = u'(';
    length += IntToChars(text + length, aX);
    text[length++] = u',';
    text[length++] = u' ';
    length += IntToChars(text + length, aY);
    text[length++] = u')';
    return std::u16string(text, length);
}

// aText, then the glyph name (GlyphName) of the record and a blank.
void AppendGlyphNameAndBlank(std::u16string& aText, const TGlyphPositioning* aRecord) {
    if (aRecord->IsNewLine()) {
        aText += u"newline";
    } else if (aRecord->fGlyph != nullptr) {
        aText += aRecord->fGlyph->Name();
    }
    aText += u' ';
}

// The lookup flag bits that skip glyphs by their GDEF type.
constexpr uint16_t SkipFlagIgnoreBaseGlyphs = 0x0002;
constexpr uint16_t SkipFlagIgnoreLigatures = 0x0004;
constexpr uint16_t SkipFlagIgnoreMarks = 0x0008;
constexpr uint16_t SkipFlagsByType = SkipFlagIgnoreBaseGlyphs | SkipFlagIgnoreLigatures | SkipFlagIgnoreMarks;
static_assert(SkipFlagsByType == 0x000E, "the segment's inline SkipsNoGlyph tests these bits");

// IgnoreGlyph of a record's glyph: the lookup walks ask it glyph by glyph.
inline bool SkipsGlyph(const TGlyphContainer* aGlyph, uint16_t aFlags, const TGlyphClass* aFilterClass) {
    if (aGlyph == nullptr) {
        // A record without a glyph has no GDEF type to skip it by.
        return false;
    }
    switch (aGlyph->OTTypeUsed()) {
    case TGlyphOpenTypeType::gotBase:
        return (aFlags & SkipFlagIgnoreBaseGlyphs) != 0;
    case TGlyphOpenTypeType::gotLigature:
        return (aFlags & SkipFlagIgnoreLigatures) != 0;
    case TGlyphOpenTypeType::gotMark:
        if ((aFlags & SkipFlagIgnoreMarks) != 0) {
            return true;
        }
        return aFilterClass != nullptr && !aFilterClass->HasGlyph(aGlyph);
    default:
        return false;
    }
}

} // namespace

TScriptSegment::TScriptSegment()
    : fOwnedDebugData(std::make_unique<TOTLFDebugData>()), fDebugData(fOwnedDebugData.get()),
      fBidiClass(TBidiClass::bcUnknown) {
    fDebugData->SetSegment(this);
}

TScriptSegment::TScriptSegment(TOpenTypeScriptTag script) : TScriptSegment() {
    Script = script;
}

TScriptSegment::TScriptSegment(TGlyphRun* aRoot, TOpenTypeScriptTag aScript, TBidiClass aBidiClass,
                               TBaseLayer* aLayer)
    : fRoot(aRoot) {
    Script = aScript;
    if (aRoot != nullptr) {
        fDebugData = aRoot->AddSegmentTrace();
    } else {
        fOwnedDebugData = std::make_unique<TOTLFDebugData>();
        fDebugData = fOwnedDebugData.get();
    }
    fDebugData->SetSegment(this);
    SetBidiClass(aBidiClass);
    if (aLayer != nullptr) {
        fLayerInstance.SetLayer(aLayer);
    }
}

TScriptSegment::~TScriptSegment() {
    // The run's trace outlives its segments: its mark actions must not find this one any more.
    fDebugData->SetSegment(nullptr);
    // The records are freed here, all at once, rather than one notification each by the list; the list
    // is empty meanwhile, as when it clears itself.
    std::vector<TGlyphPositioning*> records;
    records.swap(RawItems());
    if (OwnsObjects()) {
        TGlyphPositioning::FreeRecords(records.data(), records.size());
    }
}

void TScriptSegment::MakeGlyphDigest() const {
    TGlyphDigest digest;
    for (const TGlyphPositioning* record : *this) {
        if (record->fGlyph != nullptr) {
            digest.Add(record->fGlyph->SerialNumber());
        }
    }
    KeepGlyphDigest(digest);
}

void TScriptSegment::KeepGlyphDigest(const TGlyphDigest& aDigest) const {
    fGlyphDigest = aDigest;
    fGlyphDigestMade = true;
}

void TScriptSegment::KeepGlyphShown(const TGlyphContainer* aGlyph) {
    if (aGlyph != nullptr) {
        fGlyphDigest.Add(aGlyph->SerialNumber());
    }
    if (fShownSinceNamed >= 0) {
        // Beyond what fits, the next names meet every record again.
        fShownSinceNamed = fShownSinceNamed < kShownKept ? fShownSinceNamed + 1 : -1;
        if (fShownSinceNamed > 0) {
            fShown[static_cast<size_t>(fShownSinceNamed - 1)] = aGlyph;
        }
    }
}

void TScriptSegment::Start() {
    fDebugData->Start();
}

void TScriptSegment::StoreInstance() {
    if (!fDebugData->RecordsEnabled()) {
        return;
    }
    const TBaseLayer* layer = fLayerInstance.Layer();
    std::u16string name;
    if (layer != nullptr) {
        const TFontContainer* font = fRoot != nullptr ? fRoot->FontContainer() : nullptr;
        name = font != nullptr ? font->GetLayerName(*layer) : layer->Name();
    }
    fDebugData->StoreDataPlain(u"Instance: " + name);
}

void TScriptSegment::StoreExtendedGlyphInfo() {
    if (!fDebugData->RecordsEnabled()) {
        return;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        const TGlyphPositioning* record = Items(i);
        fDebugData->StoreDataPlain(Format(u"%d %s", {i, record->ExtendedGlyphInfo()}));
        fDebugData->StoreDataPlain(Format(u"LigatureIndex: %d ComponentIndex: %d",
                                          {record->LigatureIndex(), record->ComponentIndex()}));
    }
}

namespace {

uintptr_t ShownGlyph(const TGlyphPositioning& aRecord) {
    return TOTLFDebugGlyphNames::Shown(aRecord.fGlyph, aRecord.IsNewLine());
}

// The records aRecords show the glyphs aNames keeps for them, whether as line breaks too (aAsShown) or
// not. Asked for every segment two or three times a pass: four records are compared at a time.
template <bool aAsShown>
bool ShowNamedGlyphs(std::span<const TGlyphPositioning* const> aRecords, const TOTLFDebugGlyphNames& aNames) {
    if (aNames.RecordCount() != aRecords.size()) {
        return false;
    }
    const uintptr_t* named = aNames.Glyphs();
    const auto differs = [&](size_t i) {
        const TGlyphPositioning& record = *aRecords[i];
        if constexpr (aAsShown) {
            return named[i] ^ ShownGlyph(record);
        } else {
            return (named[i] & ~uintptr_t{1}) ^ reinterpret_cast<uintptr_t>(record.fGlyph);
        }
    };
    size_t i = 0;
    for (; i + 4 <= aRecords.size(); i += 4) {
        if ((differs(i) | differs(i + 1) | differs(i + 2) | differs(i + 3)) != 0) {
            return false;
        }
    }
    for (; i < aRecords.size(); ++i) {
        if (differs(i) != 0) {
            return false;
        }
    }
    return true;
}

// Keeps the name of aGlyph, met for the first time; true for the font's first glyph.
bool KeepGlyphName(TOTLFDebugGlyphNames& aNames, const TGlyphContainer& aGlyph) {
    const bool first = aGlyph.GlyphIndex() == 0;
    aNames.AddGlyph(&aGlyph, aGlyph.Name(), first);
    return first;
}

} // namespace

void TScriptSegment::StoreGlyphNames(const std::u16string& aTitle, bool aShowOriginal) {
    if (!fDebugData->RecordsEnabled()) {
        return;
    }
    // Made for every segment of every line shaped with the trace on, before and after its lookups, which
    // most often change no glyph: then the names are the same and the trace keeps them once. The records
    // of the font's first glyph show other names with aShowOriginal than without. Where the lookups
    // changed glyphs, most glyphs are still those named before: their names are taken from there.
    const TOTLFDebugGlyphNames* names = fNamedNames;
    if (names == nullptr || (names->ShowOriginal() != aShowOriginal && names->ShowsFirstGlyph()) ||
        !ShowNamedGlyphs<true>(Vector(), *names)) {
        names = NameGlyphs(aShowOriginal, true, false);
    }
    fDebugData->StoreDataPlainNames(aTitle, names);
}

const TOTLFDebugGlyphNames* TScriptSegment::NameGlyphs(bool aShowOriginal, bool aLast, bool aMeetAll) {
    const auto count = static_cast<size_t>(Count());
    TOTLFDebugGlyphNames* names = fDebugData->NewGlyphNames(count, aShowOriginal);
    uint64_t lastPass = UINT64_MAX;
    // Where the last names met every record's glyph (fNamedPass) and the glyphs shown since are all kept,
    // every glyph of the records is one of those: unless the caller needs every glyph met, only the glyphs
    // shown since are met (the digest is made already then, from the glyphs met before).
    bool onlyShown = false;
    if (aLast && fNamedNames != nullptr) {
        names->AddGlyphsOf(*fNamedNames);
        if (fNamedPass != 0) {
            lastPass = fNamedPass;
            onlyShown = !aMeetAll && fShownSinceNamed >= 0 && fGlyphDigestMade;
        }
    }
    // The names of the glyphs met are kept after the loop over the records, which then holds what it
    // works with in registers. The records are seldom still in the nearest caches: each is asked for a
    // few records ahead.
    TSeenGlyphs seen(count);
    uintptr_t* named = names->Glyphs();
    const auto records = begin();
    // Each record's glyph kept, and given to aMeet.
    const auto readRecords = [&](auto aMeet) {
        for (size_t i = 0; i < count; ++i) {
            if (i + 8 < count) {
                __builtin_prefetch(records[i + 8]);
            }
            const TGlyphPositioning* record = records[i];
            named[i] = ShownGlyph(*record);
            aMeet(record->fGlyph);
        }
    };
    if (onlyShown) {
        readRecords([](const TGlyphContainer*) {});
        for (int32_t k = 0; k < fShownSinceNamed; ++k) {
            seen.Meet(fShown[static_cast<size_t>(k)]);
        }
    } else {
        // Records without a glyph meet it too, and have no name.
        readRecords([&seen](const TGlyphContainer* aGlyph) { seen.Meet(aGlyph); });
    }
    bool firstGlyph = names->HasFirstGlyph();
    // The segment's glyph digest, when not made yet, from the glyphs met, each once, rather than later from
    // every record.
    const bool makeDigest = !fGlyphDigestMade;
    TGlyphDigest digest;
    for (const TSeenGlyphs::TMet& met : seen.Met()) {
        const TGlyphContainer* glyph = met.Slot->Glyph;
        if (glyph == nullptr) {
            continue;
        }
        if (makeDigest) {
            digest.Add(glyph->SerialNumber());
        }
        if (met.Previous != lastPass) {
            firstGlyph |= KeepGlyphName(*names, *glyph);
        }
    }
    if (makeDigest) {
        KeepGlyphDigest(digest);
    }
    // A record of the font's first glyph not shown as a line break shows the default name of its code
    // point with aShowOriginal.
    if (firstGlyph) {
        for (const TGlyphPositioning* record : *this) {
            if (record->fGlyph != nullptr && record->fGlyph->GlyphIndex() == 0 && !record->IsNewLine()) {
                names->AddFirstGlyphRecord(aShowOriginal
                                               ? DefaultGlyphNameForCodePoint(record->OriginalCodepoint())
                                               : std::u16string());
            }
        }
    }
    fNamedNames = names;
    // A pass that met only the glyphs shown since met no record's glyph for the glyph checks (MetBy).
    fNamedPass = onlyShown ? 0 : seen.Pass();
    fShownSinceNamed = 0;
    return names;
}

bool TScriptSegment::ShowsNamedGlyphs() const {
    return fNamedNames != nullptr && ShowNamedGlyphs<false>(Vector(), *fNamedNames);
}

void TScriptSegment::UpdateScriptAndDirection(TOpenTypeScriptTag aScript, TBidiClass aBidiClass) {
    Script = aScript;
    SetBidiClass(aBidiClass);
}

bool TScriptSegment::EndsWithNewLine() const {
    return Count() > 0 && Last()->IsNewLine();
}

TGlyphPositioning* TScriptSegment::AddGlyph(TGlyphContainer* glyph, TSmartChar* smartChar) {
    auto positioning = std::make_unique<TGlyphPositioning>(this, glyph, smartChar);
    TGlyphPositioning* result = positioning.get();
    Add(std::move(positioning));
    return result;
}

bool TScriptSegment::OutOfTime() const {
    if (fRoot != nullptr) {
        return fRoot->OutOfTime();
    }
    return fTimeLimit.Passed();
}

void TScriptSegment::SetTimeLimit(int32_t aTimeout) {
    fTimeLimit.Start(aTimeout);
}

bool TScriptSegment::AtBreakPoint() const {
    return fRoot != nullptr && fRoot->AtBreakPoint();
}

void TScriptSegment::ResetRunIndex() {
    fRunIndex = fRunModeIsReverse ? Count() - 1 : 0;
}

bool TScriptSegment::IgnoreGlyphByType(int32_t aIndex, uint16_t aFlags,
                                       const TGlyphClass* aFilterClass) const {
    return SkipsGlyph(Items(aIndex)->fGlyph, aFlags, aFilterClass);
}

int32_t TScriptSegment::NextCompGlyphByType(int32_t aIndex, uint16_t aFlags,
                                            const TGlyphClass* aFilterClass) const {
    // Starting before the first glyph (aIndex -1) is a walk from the run's start; from the last glyph
    // or beyond there is nothing after (tested first, so that no index arithmetic can overflow).
    const int32_t count = Count();
    if (aIndex < -1 || aIndex >= count - 1) {
        return -1;
    }
    // Flags that skip nothing were answered inline (GetNextCompGlyph).
    const auto records = begin();
    for (int32_t i = aIndex + 1; i < count; ++i) {
        if (!SkipsGlyph(records[i]->fGlyph, aFlags, aFilterClass)) {
            return i;
        }
    }
    return -1;
}

int32_t TScriptSegment::GetPrevCompGlyph(int32_t aIndex, uint16_t aFlags,
                                         const TGlyphClass* aFilterClass) const {
    // Starting after the last glyph (aIndex = Count) is a walk from the run's end; from the first glyph
    // or before it there is nothing before.
    if (aIndex > Count() || aIndex <= 0) {
        return -1;
    }
    if (SkipsNoGlyph(aFlags, aFilterClass)) {
        return aIndex - 1;
    }
    const auto records = begin();
    for (int32_t i = aIndex - 1; i >= 0; --i) {
        if (!SkipsGlyph(records[i]->fGlyph, aFlags, aFilterClass)) {
            return i;
        }
    }
    return -1;
}

bool TScriptSegment::LTR() const {
    return fBidiClass != TBidiClass::bcRightToLeft && fBidiClass != TBidiClass::bcArabicLetter;
}

void TScriptSegment::SetBidiClass(TBidiClass aValue) {
    switch (aValue) {
    case TBidiClass::bcLeftToRight:
    case TBidiClass::bcRightToLeft:
    case TBidiClass::bcArabicLetter:
        fBidiClass = aValue;
        break;
    default:
        fBidiClass = TBidiClass::bcUnknown;
        break;
    }
}

void TScriptSegment::ResetSequence() {
    if (fSequenceMarks != nullptr) {
        fSequenceMarks->Reset();
        return;
    }
    for (TGlyphPositioning* positioning : *this) {
        positioning->InSequence = false;
    }
}

void TScriptSegment::InSequence(int32_t aIndex) {
    if (!ValidIndex(aIndex)) {
        RaiseListIndexError(aIndex, Count());
    }
    if (fSequenceMarks != nullptr) {
        fSequenceMarks->Mark(aIndex);
        return;
    }
    Items(aIndex)->InSequence = true;
}

int32_t TScriptSegment::SequenceIndex(int32_t aSequence) const {
    if (aSequence < 0) {
        return -1;
    }
    if (fSequenceMarks != nullptr) {
        // Nested lookups that removed many glyphs can leave a mark past the end, as HarfBuzz allows for.
        const int32_t position = fSequenceMarks->Position(aSequence);
        return position < Count() ? position : -1;
    }
    int32_t rank = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->InSequence) {
            if (rank == aSequence) {
                return i;
            }
            ++rank;
        }
    }
    return -1;
}

void TScriptSegment::WarnRunIndexBack() {
    if (fDebugData != nullptr) {
        fDebugData->StoreWarning(u"Illegal run index update!");
    }
}

void TScriptSegment::BeginRunPass() {
    // Shaping runs on several threads (each on its own font), so the numbers come from one atomic counter.
    static std::atomic<uint64_t> lastSerial{0};
    if (fRunPassLevel++ == 0) {
        fRunPassSerial = ++lastSerial;
        ResetNestedLookupBudget();
    }
}

void TScriptSegment::ResetNestedLookupBudget() {
    fNestedLookupsLeft = std::max<int64_t>(16384, int64_t{64} * Count());
    fNestedLookupsWarned = false;
}

bool TScriptSegment::SpendNestedLookup() {
    if (fNestedLookupsLeft > 0) {
        --fNestedLookupsLeft;
        return true;
    }
    if (!fNestedLookupsWarned) {
        fNestedLookupsWarned = true;
        fDebugData->StoreWarning(u"Too many nested lookups in this run; the others are not applied");
    }
    return false;
}

void TScriptSegment::EndRunPass() {
    if (fRunPassLevel == 0) {
        return;
    }
    if (--fRunPassLevel == 0) {
        fRunPassSerial = 0;
        fRunPassItems.clear();
    }
}

TRunPassCacheItem* TScriptSegment::KeepForRunPass(std::unique_ptr<TRunPassCacheItem> aItem) {
    if (fRunPassLevel == 0) {
        throw EArgumentOutOfRangeException(u"Run pass data kept outside a run pass");
    }
    fRunPassItems.push_back(std::move(aItem));
    return fRunPassItems.back().get();
}

bool TScriptSegment::ValidInputCount(int32_t aCount) const {
    return aCount > 0 && (!OperateRangeActive() || aCount <= fOperateRangeLength);
}

bool TScriptSegment::ValidInputCountExact(int32_t aCount) const {
    return aCount > 0 && (!OperateRangeActive() || aCount == fOperateRangeLength);
}

int32_t TScriptSegment::GetPrecedingBaseGlyph(int32_t aIndex, uint16_t aFlags,
                                              const TGlyphClass* aFilterClass, uint8_t aLookupKind) const {
    constexpr uint8_t kMarkToBase = 3;
    constexpr uint8_t kMarkToMark = 4;
    constexpr uint8_t kMarkToLigature = 6;
    constexpr uint8_t kCursive = 7;
    for (int32_t i = std::min(aIndex, Count()) - 1; i >= 0; --i) {
        if (IgnoreGlyph(i, aFlags, aFilterClass)) {
            continue;
        }
        const TGlyphPositioning* record = Items(i);
        const TGlyphOpenTypeType type = record->OrgOTTypeUsed();
        const bool baseLike =
            type == TGlyphOpenTypeType::gotUnassigned || type == TGlyphOpenTypeType::gotBase ||
            type == TGlyphOpenTypeType::gotLigature || type == TGlyphOpenTypeType::gotComponent;
        switch (aLookupKind) {
        case kMarkToBase:
            if (baseLike) {
                return i;
            }
            if (type != TGlyphOpenTypeType::gotMark) {
                return -1;
            }
            break;
        case kMarkToMark:
            return type == TGlyphOpenTypeType::gotMark || type == TGlyphOpenTypeType::gotUnassigned ? i : -1;
        case kMarkToLigature:
            // As for a base, the glyph's class does not stand in the way: the ligature coverage judges
            // (a lam-alef that GDEF leaves a base, or that no GDEF classes, takes its marks).
            if (baseLike) {
                return i;
            }
            if (type != TGlyphOpenTypeType::gotMark) {
                return -1;
            }
            break;
        case kCursive:
            // The glyph before, whatever its class, unless the lookup flags skip it: a mark they do not
            // skip joins only by an exit anchor of its own, and without one it breaks the chain.
            return i;
        default:
            return i;
        }
    }
    return -1;
}

TGlyphPositioning* TScriptSegment::GetNonMarkGlyphPrev(int32_t aIndex) const {
    for (int32_t i = std::min(aIndex, Count()) - 1; i >= 0; --i) {
        TGlyphPositioning* record = Items(i);
        if (!record->ActsAsMark() && record->JoiningType() != TOpenTypeJoiningTypes::OTJTTransparent) {
            return record;
        }
    }
    return nullptr;
}

TGlyphPositioning* TScriptSegment::GetNonMarkGlyphNext(int32_t aIndex) const {
    for (int32_t i = std::max(aIndex + 1, 0); i < Count(); ++i) {
        TGlyphPositioning* record = Items(i);
        if (!record->ActsAsMark() && record->JoiningType() != TOpenTypeJoiningTypes::OTJTTransparent) {
            return record;
        }
    }
    return nullptr;
}

int32_t TScriptSegment::GetBaseGlyph(int32_t aIndex) const {
    for (int32_t i = std::min(aIndex, Count() - 1); i >= 0; --i) {
        const TGlyphOpenTypeType type = Items(i)->OrgOTTypeUsed();
        if (type == TGlyphOpenTypeType::gotBase || type == TGlyphOpenTypeType::gotLigature ||
            type == TGlyphOpenTypeType::gotComponent) {
            return i;
        }
    }
    return -1;
}

int32_t TScriptSegment::GetLigatureGlyph(int32_t aIndex) const {
    for (int32_t i = std::min(aIndex, Count() - 1); i >= 0; --i) {
        const TGlyphOpenTypeType type = Items(i)->OrgOTTypeUsed();
        if (type == TGlyphOpenTypeType::gotLigature) {
            return i;
        }
        if (type == TGlyphOpenTypeType::gotBase || type == TGlyphOpenTypeType::gotComponent) {
            return -1;
        }
    }
    return -1;
}

int32_t TScriptSegment::GetMarkGlyph(int32_t aIndex, uint16_t aFlags, const TGlyphClass* aFilterClass) const {
    for (int32_t i = std::min(aIndex, Count() - 1); i >= 0; --i) {
        if (!IgnoreGlyph(i, aFlags, aFilterClass)) {
            return i;
        }
    }
    return -1;
}

TGlyphPositioning* TScriptSegment::InsertSubGlyph(int32_t aIndex, TGlyphContainer* aGlyph,
                                                  const TGlyphPositioning* aOrgGlyphPositioning) {
    if (aIndex < 0 || aIndex > Count()) {
        RaiseListIndexError(aIndex, Count());
    }
    auto record =
        aOrgGlyphPositioning != nullptr
            ? std::make_unique<TGlyphPositioning>(this, aGlyph, fLayerInstance.Layer(), aOrgGlyphPositioning)
            : std::make_unique<TGlyphPositioning>(this, aGlyph, fLayerInstance.Layer(), nullptr, -1);
    TGlyphPositioning* result = record.get();
    Insert(aIndex, record.release());
    return result;
}

void TScriptSegment::AddGlyphPositioning(TGlyphPositioning* aGlyphPositioning) {
    aGlyphPositioning->fScriptSegment = this;
    Add(std::unique_ptr<TGlyphPositioning>(aGlyphPositioning));
}

void TScriptSegment::LetGoOf(const TGlyphPositioning* aRecord, TGlyphPositioning* aReplacement) {
    // A freed record must not stay reachable: marks, cursive neighbours and pair partners let go of it,
    // and its smart character follows the record that took its place.
    if (fHasLinks) {
        for (TGlyphPositioning* record : *this) {
            record->UnlinkFrom(aRecord);
        }
    }
    if (aRecord->fSmartChar != nullptr && aRecord->fSmartChar->fDestination == aRecord) {
        aRecord->fSmartChar->fDestination = aReplacement;
    }
}

void TScriptSegment::DeleteRecord(int32_t aIndex, TGlyphPositioning* aReplacement) {
    if (!ValidIndex(aIndex)) {
        RaiseListIndexError(aIndex, Count());
    }
    LetGoOf(Items(aIndex), aReplacement);
    Delete(aIndex);
}

void TScriptSegment::ReplaceRecord(int32_t aIndex, std::unique_ptr<TGlyphPositioning> aReplacement) {
    // The new record links to nothing yet, so letting go of the old one before the new one is in the
    // list clears the same links.
    LetGoOf(Items(aIndex), aReplacement.get());
    SetItems(aIndex, aReplacement.release());
}

void TScriptSegment::SubstituteInPlace(TGlyphPositioning* aRecord, TGlyphContainer* aGlyph) {
    // The replacement links to nothing: what linked to the record replaced lets go of it.
    if (fHasLinks) {
        for (TGlyphPositioning* record : *this) {
            record->UnlinkFrom(aRecord);
        }
    }
    aRecord->BecomeSubstitute(this, aGlyph, fLayerInstance.Layer());
    GlyphShown(aGlyph);
}

std::unique_ptr<TGlyphPositioning> TScriptSegment::SubstituteRecord(TGlyphContainer* aGlyph,
                                                                    TGlyphPositioning* aOld) {
    auto record = std::make_unique<TGlyphPositioning>(this, aGlyph, fLayerInstance.Layer(), aOld);
    record->SetLigatureIndex(aOld->LigatureIndex());
    record->SetComponentIndex(aOld->ComponentIndex());
    record->SetTrailsLigature(aOld->TrailsLigature());
    return record;
}

void TScriptSegment::StoreSubstitutionSingle(int32_t aIndex, const void* aItem, TGlyphContainer* aGlyphInput,
                                             TGlyphContainer* aGlyphOutput) {
    if (!ValidIndex(aIndex)) {
        RaiseListIndexError(aIndex, Count());
    }
    TGlyphPositioning* old = Items(aIndex);
    TOTLFDebugActionSubstitution* action = StoreSubstitutionAction(aIndex, aItem);
    if (action != nullptr) {
        action->GlyphInput = aGlyphInput;
        action->GlyphOutput = aGlyphOutput;
        SetSubstitutionName(action->Input, aGlyphInput, old);
        SetSubstitutionName(action->Output, aGlyphOutput, nullptr);
    }
    // The record becomes its replacement where it stands: it keeps its actions, as the replacement would
    // take them over.
    SubstituteInPlace(old, aGlyphOutput);
    AttachAction(old, action);
    UpdateRunIndex(aIndex);
}

void TScriptSegment::StoreSubstitutionMultiple(int32_t aIndex, const void* aItem,
                                               TGlyphContainer* aGlyphInput,
                                               const std::vector<TGlyphContainer*>& aGlyphOutputs) {
    if (!ValidIndex(aIndex)) {
        RaiseListIndexError(aIndex, Count());
    }
    TGlyphPositioning* old = Items(aIndex);
    TOTLFDebugActionSubstitution* action = nullptr;
    if (!aGlyphOutputs.empty()) {
        action = StoreSubstitutionAction(aIndex, aItem);
        if (action != nullptr) {
            action->GlyphInput = aGlyphInput;
            SetSubstitutionName(action->Input, aGlyphInput, old);
            for (const TGlyphContainer* output : aGlyphOutputs) {
                if (output != nullptr) {
                    action->Output += output->Name();
                }
                action->Output += u' ';
            }
        }
    }
    // Made from the last output backwards, so they stand in order and the smart character ends at the
    // first of them, which the old record becomes where it stands once the others are made from it.
    const int32_t outputs = static_cast<int32_t>(aGlyphOutputs.size());
    for (int32_t k = outputs - 1; k >= 0; --k) {
        if (k > 0) {
            std::unique_ptr<TGlyphPositioning> record =
                SubstituteRecord(aGlyphOutputs[static_cast<size_t>(k)], old);
            record->Actions().AddAll(old->Actions());
            AttachAction(record.get(), action);
            Insert(aIndex + 1, record.release());
        } else {
            SubstituteInPlace(old, aGlyphOutputs[0]);
            AttachAction(old, action);
        }
    }
    if (outputs == 0) {
        fDebugData->StoreWarning(
            Format(u"Substitution (index %d - %s) is used as delete which is strongly discouraged",
                   {aIndex, aGlyphInput != nullptr ? aGlyphInput->Name() : old->GlyphName()}));
        DeleteRecord(aIndex, nullptr);
    }
    if (outputs == 0 && aIndex == fRunIndex) {
        // The glyph after the deleted one now stands at the run index and has not been looked at: going
        // forward the loop must come back to this index (the run index steps back by one, which is no
        // error here); going backward it goes on before it anyway.
        if (!fRunModeIsReverse) {
            fRunIndex = aIndex - 1;
        }
        return;
    }
    UpdateRunIndex(aIndex + outputs - 1);
}

void TScriptSegment::StoreSubstitutionLigature(int32_t aIndex, const void* aItem,
                                               const std::vector<TGlyphPositioning*>& aComponents,
                                               bool aIsMarkLigature, TGlyphContainer* aGlyphOutput) {
    if (!ValidIndex(aIndex)) {
        RaiseListIndexError(aIndex, Count());
    }
    TOTLFDebugActionSubstitution* action = StoreSubstitutionAction(aIndex, aItem);
    if (action != nullptr) {
        action->GlyphOutput = aGlyphOutput;
        for (const TGlyphPositioning* component : aComponents) {
            AppendGlyphNameAndBlank(action->Input, component);
        }
        SetSubstitutionName(action->Output, aGlyphOutput, nullptr);
    }
    if (!aIsMarkLigature) {
        IncLigatureIndex();
        for (size_t k = 0; k < aComponents.size(); ++k) {
            SetMarkComponentIndexAfter(aComponents[k], static_cast<int32_t>(k), k + 1 == aComponents.size());
        }
    }
    TGlyphPositioning* ligature = InsertSubGlyph(aIndex + 1, aGlyphOutput, Items(aIndex));
    for (const TGlyphPositioning* component : aComponents) {
        ligature->Actions().AddAll(component->Actions());
    }
    AttachAction(ligature, action);
    for (TGlyphPositioning* component : aComponents) {
        if (component->fSmartChar != nullptr) {
            component->fSmartChar->fDestination = ligature;
        }
    }
    if (!aIsMarkLigature) {
        SetLigatureIndex(aIndex + 1);
    }
    for (auto it = aComponents.rbegin(); it != aComponents.rend(); ++it) {
        const int32_t position = IndexOf(*it);
        if (position >= 0 && *it != ligature) {
            DeleteRecord(position, ligature);
        }
    }
    UpdateRunIndex(aIndex);
}

bool TScriptSegment::IsKernValue(const TOTGPOSValue& aValue) const {
    const bool onlyXAdvance =
        aValue.fXAdvance != 0 && aValue.fXPlacement == 0 && aValue.fYPlacement == 0 && aValue.fYAdvance == 0;
    return LTR() ? onlyXAdvance
                 : aValue.fYAdvance == 0 && aValue.fYPlacement == 0 &&
                       aValue.fXAdvance == aValue.fXPlacement && aValue.fXAdvance != 0;
}

std::u16string TScriptSegment::ValueText(const TOTGPOSValue& aValue) const {
    return IsKernValue(aValue) ? TOTLFDebugActionPair::KernValueText(aValue.fXAdvance)
                               : aValue.ToInfoString();
}

void TScriptSegment::StoreSingle(int32_t aIndex, const void* aItem, TGlyphContainer* aGlyph,
                                 const TOTGPOSValue& aValue) {
    if (!ValidIndex(aIndex)) {
        RaiseListIndexError(aIndex, Count());
    }
    if (fDebugData->RecordsEnabled()) {
        if (TOTLFDebugActionSingle* action = fDebugData->StoreActionSingle()) {
            action->GPOSSingle = aItem;
            action->Glyph = aGlyph;
            action->Index = aIndex;
            action->Info = aValue.Empty() ? std::u16string(u"no change") : ValueText(aValue);
            Items(aIndex)->Actions().Add(action);
        }
    }
    Items(aIndex)->SetLayoutPosValue(aValue);
    UpdateRunIndex(aIndex);
}

void TScriptSegment::StorePair(int32_t aIndex, int32_t aNextIndex, const void* aItem,
                               TGlyphContainer* aGlyphFirst, TGlyphContainer* aGlyphSecond,
                               const TOTGPOSValue& aValueFirst, const TOTGPOSValue& aValueSecond,
                               bool aValueFormat2IsAvailable) {
    if (!ValidIndex(aIndex) || !ValidIndex(aNextIndex)) {
        RaiseListIndexError(ValidIndex(aIndex) ? aNextIndex : aIndex, Count());
    }
    if (fDebugData->RecordsEnabled()) {
        if (TOTLFDebugActionPair* action = fDebugData->StoreActionPair()) {
            action->GPOSPair = aItem;
            action->GlyphFirst = aGlyphFirst;
            action->GlyphSecond = aGlyphSecond;
            action->Index = aIndex;
            action->NextIndex = aNextIndex;
            if (aValueFirst.Empty() && aValueSecond.Empty()) {
                action->Info = u"no change";
            } else if (aValueSecond.Empty()) {
                // Stored for every pair a line kerns: the text is made when shown.
                if (IsKernValue(aValueFirst)) {
                    action->SetKernValue(aValueFirst.fXAdvance);
                } else {
                    action->Info = aValueFirst.ToInfoString();
                }
            } else {
                action->Info = aValueFirst.ToInfoString() + u" " + aValueSecond.ToInfoString();
            }
            Items(aIndex)->Actions().Add(action);
            Items(aNextIndex)->Actions().Add(action);
        }
    }
    Items(aIndex)->SetLayoutPosValue(aValueFirst);
    Items(aNextIndex)->SetLayoutPosValue(aValueSecond);
    Items(aNextIndex)->SetPlacementGlyphAdjkPos(Items(aIndex));
    fHasLinks = true;
    UpdateRunIndex(aValueFormat2IsAvailable ? aNextIndex : aIndex);
}

void TScriptSegment::StoreMark(int32_t aIndex, int32_t aNextIndex, const void* /*aBase*/,
                               const void* /*aMark*/, TGlyphContainer* aGlyphFirst,
                               TGlyphContainer* aGlyphSecond, int32_t aComponentIndex,
                               const TOTGPOSAnchor* aAnchorFirst, const TOTGPOSAnchor* aAnchorSecond,
                               bool aIsCursive, bool aVerticalAdjustFirst) {
    if (!ValidIndex(aIndex) || !ValidIndex(aNextIndex)) {
        RaiseListIndexError(ValidIndex(aIndex) ? aNextIndex : aIndex, Count());
    }
    const bool valid = IsAnchorValid(aAnchorFirst) && IsAnchorValid(aAnchorSecond);
    const TPoint diff = valid ? aAnchorFirst->Diff(*aAnchorSecond) : TPoint();
    if (valid) {
        Items(aNextIndex)->SetLayoutPosMark(Items(aIndex), diff.X, diff.Y, aIsCursive, aVerticalAdjustFirst);
        fHasLinks = true;
    }
    if (fDebugData->RecordsEnabled()) {
        if (TOTLFDebugActionMark* action = fDebugData->StoreActionMark()) {
            action->GlyphFirst = aGlyphFirst;
            action->GlyphSecond = aGlyphSecond;
            action->ComponentIndex = aComponentIndex;
            action->Index = aIndex;
            action->NextIndex = aNextIndex;
            action->Info = valid ? OffsetText(diff.X, diff.Y) : std::u16string(u"(NULL)");
            Items(aIndex)->Actions().Add(action);
            Items(aNextIndex)->Actions().Add(action);
        }
    }
    UpdateRunIndex(aNextIndex);
}

void TScriptSegment::AttachAction(TGlyphPositioning* aRecord, TOTLFDebugActionSubstitution* aAction) {
    if (aAction != nullptr) {
        aRecord->Actions().Add(aAction);
    }
}

TOTLFDebugActionSubstitution* TScriptSegment::StoreSubstitutionAction(int32_t aIndex, const void* aItem) {
    if (!fDebugData->RecordsEnabled()) {
        return nullptr;
    }
    TOTLFDebugActionSubstitution* action = fDebugData->StoreActionSubstitution();
    if (action != nullptr) {
        action->GSUBSimpleItem = aItem;
        action->Index = aIndex;
    }
    return action;
}

void TScriptSegment::SetMarkComponentIndexAfter(TGlyphPositioning* aGlyphPositioning, int32_t aComponentIndex,
                                                bool aLastComponent) {
    int32_t i = IndexOf(aGlyphPositioning);
    if (i < 0) {
        return;
    }
    const int32_t componentLigature = aGlyphPositioning->LigatureIndex();
    for (++i; i < Count(); ++i) {
        TGlyphPositioning* mark = Items(i);
        if (mark->fGlyph == nullptr || mark->fGlyph->OTTypeUsed() != TGlyphOpenTypeType::gotMark) {
            break;
        }
        if (mark->LigatureIndex() == fLigatureIndex) {
            mark->SetComponentIndex(aComponentIndex);
        } else {
            // After the last component, only a mark on a component of that component (a ligature itself)
            // keeps its component; any other one merely follows the new ligature.
            const bool onComponent = componentLigature > 0 && mark->LigatureIndex() == componentLigature &&
                                     !mark->TrailsLigature();
            mark->SetLigatureIndex(fLigatureIndex);
            mark->SetComponentIndex(mark->ComponentIndex() + aComponentIndex);
            mark->SetTrailsLigature(aLastComponent && !onComponent);
        }
    }
}

void TScriptSegment::SetLigatureIndex(int32_t aIndex) {
    if (ValidIndex(aIndex)) {
        Items(aIndex)->SetLigatureIndex(fLigatureIndex);
    }
}

std::u16string TScriptSegment::ToText() const {
    std::u16string text;
    for (const TGlyphPositioning* record : *this) {
        text += record->ToText();
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------
// TContextSequenceMarks

void TContextSequenceMarks::Reserve(int32_t aCount) {
    const int32_t capacity = fHeap.empty() ? kInlineMarks : static_cast<int32_t>(fHeap.size());
    if (aCount <= capacity) {
        return;
    }
    std::vector<int32_t> grown(static_cast<size_t>(std::max(aCount, 2 * capacity)));
    std::copy(Data(), Data() + fCount, grown.begin());
    fHeap.swap(grown);
}

void TContextSequenceMarks::Mark(int32_t aIndex) {
    Reserve(fCount + 1);
    Data()[fCount++] = aIndex;
}

void TContextSequenceMarks::AdjustAfterNestedLookup(int32_t aSequence, int32_t aDelta, int32_t& aEnd) {
    if (aSequence < 0 || aSequence >= fCount || aDelta == 0) {
        return;
    }
    int32_t* marks = Data();
    aEnd += aDelta;
    if (aEnd < marks[aSequence]) {
        // More glyphs went than the input had after this mark; the end never goes back before it.
        aDelta += marks[aSequence] - aEnd;
        aEnd = marks[aSequence];
    }
    int32_t next = aSequence + 1;
    if (aDelta > 0) {
        Reserve(fCount + aDelta);
        marks = Data();
    } else {
        aDelta = std::max(aDelta, next - fCount);
        next -= aDelta;
    }
    std::memmove(marks + next + aDelta, marks + next, static_cast<size_t>(fCount - next) * sizeof(int32_t));
    next += aDelta;
    fCount += aDelta;
    for (int32_t j = aSequence + 1; j < next; ++j) {
        marks[j] = marks[j - 1] + 1;
    }
    for (; next < fCount; ++next) {
        marks[next] += aDelta;
    }
}

void TScriptSegment::OverrideFeatureSettings(TOpenTypeFeatureTagRecList& aFeatureTags) const {
    if (fClearCurrentFeatureTags) {
        aFeatureTags.Clear();
    }
    aFeatureTags.DoInclude(fFeatureTagsInclude);
    aFeatureTags.DoExclude(fFeatureTagsExclude);
}

} // namespace qm
