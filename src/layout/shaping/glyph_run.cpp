/*
 * Turns text into script segments of positioned glyph records and keeps the caches that make
 * refilling the run cheap. A character is looked up in a code point cache for its Unicode data,
 * join class, glyph and layer, then joined to the last segment or put in a new one, depending on
 * script, direction and layer. AddString, AddText and AddSmartText all feed this path; AddString
 * also copies ready-made record images. Caches are not flushed: their entries carry stamps, keys
 * or tokens and are remade when these no longer match. A refill starts with ClearAndInit, and
 * Prepare settles scripts and directions once the segments exist.
 */
#include "layout/shaping/run/glyph_run.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "fontdata/unicode/content_serial.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontdata/unicode/joining_types.h"
#include "fontdata/unicode/smart_text.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/unicode_scripts.h"
#include "outline/outline_data.h"
#include "rtl/address_hash.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

namespace qm {

namespace {

// The value the feature-settings text stores for "normalize".
constexpr uint32_t kNormalizationMarker = 0x01010101;

bool IsDecimalDigit(int32_t aCodePoint) {
    return aCodePoint >= 0x30 && aCodePoint <= 0x39;
}

// Digits count as left-to-right before the mapping is consulted, so '5' (0x35) gets that class
// even without a Unicode table. SegmentFor relies on this to keep numbers out of segments with a
// right-to-left script.
TBidiClass CharBidiClass(int32_t aCodePoint, const TUnicodeMapping* aMapping) {
    if (IsDecimalDigit(aCodePoint)) {
        return TBidiClass::bcLeftToRight;
    }
    return aMapping != nullptr ? aMapping->BidiClass : TBidiClass::bcUnknown;
}

TOpenTypeScriptTag CharScript(int32_t aCodePoint) {
    return GlobalUnicodeScripts != nullptr ? GlobalUnicodeScripts->GetScript(aCodePoint)
                                           : TOpenTypeScriptTag(ScriptCodeNone);
}

// The code point at aText[aIndex], aIndex moved past it: a surrogate pair joined, an unpaired
// surrogate standing for itself.
int32_t CodePointAt(std::u16string_view aText, size_t& aIndex) {
    return static_cast<int32_t>(NextCodePoint(aText, aIndex));
}

// The code points of a UTF-16 text.
std::vector<int32_t> CodePointsOf(const std::u16string& aText) {
    std::vector<int32_t> codePoints;
    // The UTF-16 length is an upper bound, since a code point takes one or two units, so the
    // vector does not grow in the loop.
    codePoints.reserve(aText.size());
    for (size_t i = 0; i < aText.size();) {
        codePoints.push_back(CodePointAt(aText, i));
    }
    return codePoints;
}

// Control characters from 1 to 0x1F do not end a name; AddText skips them. Everything from 0x7F up
// does, which keeps names within ASCII.
bool EndsEscapeName(int32_t aCodePoint) {
    return aCodePoint == 0 || aCodePoint == ' ' || aCodePoint == '/' || aCodePoint == '?' ||
           aCodePoint == '\\' || aCodePoint >= 0x7F;
}

} // namespace

// Each thread has its own generator, so runs on different threads do not disturb each other's
// sequence. Runs on the same thread share it, and Init of any of them restarts it.
std::minstd_rand& ShapingRandomGenerator() {
    thread_local std::minstd_rand generator(123);
    return generator;
}

TGlyphRun::TGlyphRun(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fDebugRoot(std::make_unique<TOTLFDebugRoot>(this)) {
    Init();
}

TGlyphRun::~TGlyphRun() {
    // The segments let go of their trace children before the trace goes.
    Clear();
    // Init pins the generator to seed 123 for repeatable results; seeding from the clock here ends
    // that fixed sequence for whatever the thread draws next.
    ShapingRandomGenerator().seed(static_cast<std::minstd_rand::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
}

void TGlyphRun::Init() {
    ShapingRandomGenerator().seed(123);
    fDefaultScript = TOpenTypeScriptTag(ScriptTag("latn"));
    fLineCount = 0;
}

// Empties the run for a new text but keeps the character, layer and image caches. Counters such as
// fUnicodeGeneration and fJoinVersion are not reset either, since cached entries are compared with
// them.
void TGlyphRun::ClearAndInit(bool aEnableBreakPoint) {
    fEnableBreakPoint = aEnableBreakPoint;
    fMissingChars.Clear();
    // The next line most likely has as many segments: their list keeps its room.
    const int32_t segments = Count();
    Clear();
    SetCapacity(segments);
    // Layer keys made for a location that is no master hold this number, so raising it makes those
    // cached answers stale while answers for masters live on.
    ++fFill;
    ++fTraceGeneration;
    fDebugRoot->Clear();
    fDebugIndex = 0;
    Init();
}

// The trace root owns the new node; the caller gets a plain pointer and must not delete it.
TOTLFDebugData* TGlyphRun::AddSegmentTrace() {
    return fDebugRoot->Append(std::make_unique<TOTLFDebugData>(this, fDebugRoot.get()));
}

void TGlyphRun::StoreExtendedGlyphInfo() {
    for (TScriptSegment* segment : *this) {
        segment->StoreExtendedGlyphInfo();
    }
}

void TGlyphRun::AddMissingCharsToDebug() {
    if (fMissingChars.Count() == 0) {
        return;
    }
    std::vector<int32_t> codePoints;
    for (int32_t i = 0; i < fMissingChars.Count(); ++i) {
        codePoints.push_back(fMissingChars.Items(i));
    }
    // Characters were noted in the order they were first met. Sorting makes the message
    // independent of that: 0x42 noted before 0x41 is still listed after it.
    std::sort(codePoints.begin(), codePoints.end());
    std::u16string text = u"Missing characters: ";
    for (const int32_t codePoint : codePoints) {
        text += u"/" + DefaultGlyphNameForCodePoint(codePoint);
    }
    fDebugRoot->StoreInformation(text, TOTLFDebugMessageType::dmtPlain, true);
}

// Scripts are settled for the whole run before the first FixBidi call, so no segment has its
// direction fixed while another still has an undetermined script. The clock starts first, so this
// work counts against the limit that OutOfTime tests.
void TGlyphRun::Prepare(int32_t aTimeout) {
    fTimeLimit.Start(aTimeout);
    // The default must itself be a real script, or the loop below would replace one undetermined
    // script with another.
    if (IsUndeterminedScriptCode(fDefaultScript.Signature)) {
        fDefaultScript = TOpenTypeScriptTag(ScriptTag("latn"));
    }
    for (TScriptSegment* segment : *this) {
        if (IsUndeterminedScriptCode(segment->Script.Signature)) {
            segment->Script = fDefaultScript;
        }
    }
    for (TScriptSegment* segment : *this) {
        segment->FixBidi();
    }
}

bool TGlyphRun::OutOfTime() const {
    return fTimeLimit.Passed();
}

// Searches in segment order and returns the first marked record, or null when none is marked. The
// run keeps ownership.
TGlyphPositioning* TGlyphRun::GetCurrent() const {
    for (const TScriptSegment* segment : *this) {
        for (TGlyphPositioning* record : *segment) {
            if (record->IsCurrent()) {
                return record;
            }
        }
    }
    return nullptr;
}

std::u16string TGlyphRun::ToText() const {
    std::u16string text;
    for (const TScriptSegment* segment : *this) {
        text += segment->ToText();
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Filling the run

uint64_t TGlyphRun::UnicodeGeneration() {
    TUnicodeTables tables;
    if (GlobalUnicodeNames != nullptr) {
        tables.Names = GlobalUnicodeNames;
        tables.NamesSerial = GlobalUnicodeNames->ContentSerial();
    }
    if (GlobalUnicodeScripts != nullptr) {
        tables.Scripts = GlobalUnicodeScripts;
        tables.ScriptsSerial = GlobalUnicodeScripts->ContentSerial();
    }
    if (GlobalArabicShapingEntries != nullptr) {
        tables.Joining = GlobalArabicShapingEntries;
        tables.JoiningSerial = GlobalArabicShapingEntries->ContentSerial();
    }
    if (!(tables == fUnicodeTables)) {
        fUnicodeTables = tables;
        ++fUnicodeGeneration;
    }
    return fUnicodeGeneration;
}

// Looks up a direct-mapped cache: the code point modulo the slot count picks the slot, and a
// different code point there is overwritten. The returned reference therefore describes this
// character only until another one with the same slot is asked for. Unicode data and glyph data
// expire separately, so editing glyphs does not force the Unicode lookup to be repeated.
TGlyphRun::TCharacterEntry& TGlyphRun::Character(int32_t aCodePoint, uint64_t aUnicode) {
    // The cast to unsigned keeps the index in range for negative values: -1 becomes 4294967295
    // before the modulo.
    TCharacterEntry& entry = fCharacters[static_cast<uint32_t>(aCodePoint) % kCharacterSlots];
    if (entry.Unicode != aUnicode || entry.CodePoint != aCodePoint) {
        entry.Unicode = aUnicode;
        entry.CodePoint = aCodePoint;
        entry.Data = TCharacterData::Of(aCodePoint);
        entry.Join = JoinClassOf(aCodePoint, entry.Data.Mapping);
        entry.JoinedVersion = 0;
        // Makes the stamp test below fail, so that the glyph, layer and image of the slot's former
        // character are dropped too. This relies on GlyphDataStamp not returning 0.
        entry.GlyphStamp = 0;
    }
    const uint64_t stamp = GlyphDataStamp();
    if (entry.GlyphStamp != stamp) {
        entry.GlyphStamp = stamp;
        entry.GlyphKnown = false;
        entry.Glyph = nullptr;
        entry.ShownKnown = false;
        // Zero marks the entry as having no image: AddString's tokens start at 1, so it cannot
        // match one.
        entry.ImageToken = 0;
    }
    return entry;
}

TGlyphRun::TJoinClass TGlyphRun::JoinClassOf(int32_t aCodePoint, const TUnicodeMapping* aMapping) {
    TJoinClass join;
    join.BidiClass = CharBidiClass(aCodePoint, aMapping);
    join.Script = CharScript(aCodePoint);
    join.RightToLeft = IsRightToLeftScript(join.Script.Signature);
    join.Undetermined = IsUndeterminedScriptCode(join.Script.Signature);
    return join;
}

// Returns the same number as long as tables, layer key and layer stay the same, and a new one
// otherwise. Only the last combination is remembered: layers A, A, B, A give tokens 1, 1, 2, 3, so
// images made under token 1 are not found again. Zero is left free to mean no token.
uint64_t TGlyphRun::TImageTokens::For(uint64_t aUnicode, const TLayerKey& aLayerKey,
                                      const TBaseLayer* aLayer) {
    if (Token == 0 || Unicode != aUnicode || !(LayerKey == aLayerKey) || Layer != aLayer) {
        ++Token;
        Unicode = aUnicode;
        LayerKey = aLayerKey;
        Layer = aLayer;
    }
    return Token;
}

// Returns a cached record image for a glyph that replaces another, or null when the caller has to
// build the record in full. The pointer refers to a cache entry that a later call may overwrite,
// so use it at once. Calls with the same nonzero aRunPass reuse one token without checking tables
// or layer again, so a pass must keep to one layer and must not alter the font data; zero has the
// token worked out each time.
const TRecordImage* TGlyphRun::SubstituteImage(TGlyphContainer* aGlyph, TBaseLayer* aLayer,
                                               uint64_t aRunPass) {
    if (aGlyph == nullptr) {
        return nullptr;
    }
    // The token holds the glyph data stamp, under which the glyph's layers, metrics and code points stay
    // what they were, the font's default master and the Unicode tables.
    uint64_t token = 0;
    if (aRunPass != 0 && aRunPass == fSubstitutePass) {
        token = fSubstitutePassToken;
    } else {
        token = fSubstituteTokens.For(UnicodeGeneration(), FillLayerKey(aLayer), aLayer);
        fSubstitutePass = aRunPass;
        fSubstitutePassToken = token;
    }
    static_assert(kSubstituteSlots == 512, "a slot of 9 bits");
    // The search covers kSubstituteWays entries from this one on, so fSubstitutes has to reach
    // that many entries beyond the start of its last slot.
    TSubstituteEntry* const ways = fSubstitutes.data() + AddressSlot(aGlyph, 64 - 9);
    // The glyph's entry, else the first stale one, else the last of them.
    TSubstituteEntry* entry = ways + (kSubstituteWays - 1);
    for (size_t k = 0; k < kSubstituteWays; ++k) {
        // An entry with the current token but another glyph is still good and is passed over; one
        // with an old token can be given up. If ways 0 and 2 are both stale, way 0 is reused.
        if (ways[k].Token == token) {
            if (ways[k].Image.Glyph == aGlyph) {
                return &ways[k].Image;
            }
        } else if (entry == ways + (kSubstituteWays - 1)) {
            entry = ways + k;
        }
    }
    // The token covers the default master of this run's font only, so a glyph from another font
    // cannot be cached under it. The refusals come before anything is written, so the chosen entry
    // keeps its content, and a refused glyph is examined again on the next call.
    if (aGlyph->Layers() == nullptr || aGlyph->FontContainer() != fFontContainer) {
        return nullptr;
    }
    const TRecordLayer& shown = RecordLayer(aGlyph, aLayer);
    if (shown.Layer == nullptr) {
        return nullptr;
    }
    const int32_t codePoint = aGlyph->PreferredCodePoint();
    entry->Image = TRecordImage();
    entry->Image.Glyph = aGlyph;
    entry->Image.InstanceLayer = shown.Layer;
    entry->Image.AdvanceWidth = shown.AdvanceWidth;
    entry->Image.LeftSideBearing = shown.LeftSideBearing;
    entry->Image.XPlacementVal = shown.XPlacement;
    entry->Image.OriginalCodepoint = codePoint;
    entry->Image.UnicodeMapping = codePoint >= 0 ? CharacterMapping(codePoint) : nullptr;
    entry->Token = token;
    return &entry->Image;
}

// Remembers the answer for the last script asked about, as neighbouring segments often share one.
bool TGlyphRun::RightToLeftScript(TOpenTypeScriptTag aScript) {
    if (aScript != fLastScript) {
        fLastScript = aScript;
        fLastScriptRightToLeft = IsRightToLeftScript(aScript.Signature);
    }
    return fLastScriptRightToLeft;
}

TGlyphRun::TLayerKey TGlyphRun::FillLayerKey(const TBaseLayer* aLayer) const {
    TLayerKey key;
    key.Stamp = GlyphDataStamp();
    // ExistingLayer reads the default master of the glyph's font and, at a location that is no master,
    // the locations of the glyph's layers: those are not under the stamp, so such answers last one fill.
    const TFontMasters* masters = fFontContainer != nullptr ? fFontContainer->FontMasters() : nullptr;
    key.DefaultMaster = masters != nullptr ? masters->DefaultMaster() : nullptr;
    // With a null layer or a master, Fill keeps its default and the key still matches after
    // ClearAndInit. For any other location a key made in fill 7 no longer matches in fill 8.
    if (aLayer != nullptr && !aLayer->IsMaster()) {
        key.Fill = fFill;
    }
    return key;
}

TGlyphRun::TLayerKey TGlyphRun::GlyphLayerKey(TLayerKey aFillKey, const TGlyphContainer* aGlyph) const {
    // Another font's default master is not in the key.
    if (aGlyph->FontContainer() != fFontContainer) {
        aFillKey.Fill = fFill;
    }
    return aFillKey;
}

// The reference points into a cache slot that the next call may refill, so a caller that keeps the
// data must copy it, as AddCharOf does. SubstituteImage and AddCharOf both check that the glyph's
// Layers() is not null before calling.
const TRecordLayer& TGlyphRun::RecordLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer) {
    // Glyph objects lie a few hundred bytes apart: every bit of the address must reach the slot.
    const auto hash = reinterpret_cast<uintptr_t>(aGlyph) ^ (reinterpret_cast<uintptr_t>(aLayer) >> 4);
    static_assert(kLayerSlots == 256, "a slot of 8 bits");
    TLayerEntry& entry = fLayers[AddressSlot(reinterpret_cast<const void*>(hash), 64 - 8)];
    const TLayerKey key = LayerKey(aGlyph, aLayer);
    if (!(entry.Key == key) || entry.Glyph != aGlyph || entry.BaseLayer != aLayer) {
        entry.Key = key;
        entry.Glyph = aGlyph;
        entry.BaseLayer = aLayer;
        entry.Data = TRecordLayer::Of(TLayerInstance::ExistingLayer(aGlyph->Layers(), aLayer));
    }
    return entry.Data;
}

TGlyphPositioning* TGlyphRun::AddGlyph(TGlyphContainer* aGlyph, TSmartChar* aSmartChar,
                                       int32_t aOriginalCodepoint, bool aAllowGSUB, TBaseLayer* aLayer) {
    // A negative code point stands for a glyph without a character. It bypasses the cache, and
    // AddGlyphRecord then works out the character data itself.
    return AddGlyphRecord(aGlyph, aSmartChar, aOriginalCodepoint, aAllowGSUB, aLayer,
                          aOriginalCodepoint >= 0 ? &Character(aOriginalCodepoint, UnicodeGeneration())
                                                  : nullptr);
}

// Describes the segment that the next character could join. Each call takes a new version number,
// which voids the JoinedVersion marks that entries got under earlier targets. With no segments the
// target stays as constructed and SegmentFor has nothing to join.
TGlyphRun::TJoinTarget TGlyphRun::JoinTarget(TBaseLayer* aLayer) {
    TJoinTarget target;
    target.Version = ++fJoinVersion;
    target.Segment = Count() > 0 ? Last() : nullptr;
    if (target.Segment == nullptr) {
        return target;
    }
    const TScriptSegment* segment = target.Segment;
    // A segment made for the default master holds no layer; it shows the default master only.
    const TBaseLayer* segmentLayer = segment->LayerInstance()->Layer();
    const bool sameLayer =
        segmentLayer == nullptr ? aLayer == nullptr : segment->LayerInstance()->Matches(aLayer);
    // A segment that only carries feature tags takes no text, and one that ends with a line break
    // is finished, so what follows either of them starts a new segment.
    target.Open = sameLayer && !segment->FeatureTagsOnly() && !segment->EndsWithNewLine();
    TakeDirection(target);
    return target;
}

void TGlyphRun::TakeDirection(TJoinTarget& aTarget) {
    const TScriptSegment* segment = aTarget.Segment;
    aTarget.Script = segment->Script;
    aTarget.ScriptRightToLeft = RightToLeftScript(segment->Script);
    aTarget.LeftToRight = segment->BidiClass() == TBidiClass::bcLeftToRight;
    aTarget.Undetermined = IsUndeterminedScriptCode(segment->Script.Signature);
}

// Picks the segment for one character, opening a new one when the last cannot take it. A digit
// does not join a segment with a right-to-left script, and a right-to-left letter does not join a
// left-to-right one. Past these tests, a character of undetermined script joins whatever is open,
// while one with a known script needs the same script.
inline TScriptSegment* TGlyphRun::SegmentFor(TJoinTarget& aTarget, const TJoinClass& aClass,
                                             TBaseLayer* aLayer) {
    if (aTarget.Open && !(aClass.BidiClass == TBidiClass::bcLeftToRight && aTarget.ScriptRightToLeft) &&
        !(aClass.RightToLeft && aTarget.LeftToRight)) {
        // The first character with a known script decides for an undetermined segment: a bracket
        // followed by a Latin letter makes one Latin segment.
        if (aTarget.Undetermined && !aClass.Undetermined) {
            aTarget.Segment->UpdateScriptAndDirection(aClass.Script, aClass.BidiClass);
            // Characters that joined before may no longer fit. A digit could join while the script
            // was undetermined, but not once the segment has become right-to-left, so its mark has
            // to lapse.
            aTarget.Version = ++fJoinVersion;
            TakeDirection(aTarget);
        }
        if (aClass.Undetermined || aClass.Script == aTarget.Script) {
            return aTarget.Segment;
        }
    }
    return OpenSegment(aTarget, aClass, aLayer);
}

TScriptSegment* TGlyphRun::OpenSegment(TJoinTarget& aTarget, const TJoinClass& aClass, TBaseLayer* aLayer) {
    TScriptSegment* previous = aTarget.Segment;
    auto created = std::make_unique<TScriptSegment>(this, aClass.Script, aClass.BidiClass, aLayer);
    TScriptSegment* segment = created.get();
    const int32_t ahead = RecordsAhead();
    if (ahead > 0) {
        segment->SetCapacity(ahead);
    }
    // The segment must be in the list before JoinTarget runs below, because that looks at Last().
    Add(std::move(created));
    if (aClass.BidiClass == TBidiClass::bcLeftToRight && previous != nullptr) {
        // The spaces that ended right-to-left text belong before the left-to-right run that follows.
        // A moved space belongs to the new segment and shows the new segment's layer: left with the
        // old segment and layer it would be shaped and measured as part of text it no longer is in.
        while (previous->Count() > 0 && previous->Last()->OriginalCodepoint() == 0x20) {
            std::unique_ptr<TGlyphPositioning> space = previous->ExtractItem(previous->Count() - 1);
            space->MoveToSegment(segment, aLayer);
            segment->Add(std::move(space));
        }
    }
    aTarget = JoinTarget(aLayer);
    return segment;
}

// Returns 0 outside AddString, where fTextAhead is empty, and OpenSegment then reserves nothing.
// With 40 code units left it returns 40, with 1000 left it returns 256.
int32_t TGlyphRun::RecordsAhead() const {
    // Room for a line at a time: a text of many segments does not reserve its length for each. A
    // surrogate pair makes one record of two code units.
    return static_cast<int32_t>(std::min<size_t>(fTextAhead.size(), 256));
}

// The full way to make a record: character data, segment, record, append. Without aEntry the data
// is computed anew, and without aShown the record is constructed without a ready layer. It makes
// its own join target, so a target held by the caller is out of date afterwards.
TGlyphPositioning* TGlyphRun::AddGlyphRecord(TGlyphContainer* aGlyph, TSmartChar* aSmartChar,
                                             int32_t aOriginalCodepoint, bool aAllowGSUB, TBaseLayer* aLayer,
                                             const TCharacterEntry* aEntry, const TRecordLayer* aShown) {
    const TCharacterData character =
        aEntry != nullptr ? aEntry->Data : TCharacterData::Of(aOriginalCodepoint);
    const TJoinClass join =
        aEntry != nullptr ? aEntry->Join : JoinClassOf(aOriginalCodepoint, character.Mapping);
    TJoinTarget target = JoinTarget(aLayer);
    TScriptSegment* segment = SegmentFor(target, join, aLayer);
    auto record = aShown != nullptr
                      ? std::make_unique<TGlyphPositioning>(segment, aGlyph, aLayer, aSmartChar,
                                                            aOriginalCodepoint, character, *aShown)
                      : std::make_unique<TGlyphPositioning>(segment, aGlyph, aLayer, aSmartChar,
                                                            aOriginalCodepoint, character);
    record->IncludeGSUB = aAllowGSUB;
    record->SetBidiClass(join.BidiClass);
    return segment->AppendRecord(std::move(record));
}

TGlyphPositioning* TGlyphRun::AddGlyph(TGlyphContainer* aGlyph, TBaseLayer* aLayer) {
    return AddGlyph(aGlyph, nullptr, aGlyph != nullptr ? aGlyph->FirstCodePoint() : -1, true, aLayer);
}

// Adds a code point once, however often the text contains it, so the debug message has no repeats.
void TGlyphRun::AddMissingChar(int32_t aCodePoint) {
    if (fMissingChars.IndexOf(aCodePoint) < 0) {
        fMissingChars.Add(aCodePoint);
    }
}

// The font's first glyph stands in for a missing one, with substitution turned off for its record.
// Returns null when there is no font or it has no glyphs, so callers must allow for that.
TGlyphPositioning* TGlyphRun::AddMissingGlyph(TSmartChar* aSmartChar, int32_t aOriginalCodepoint,
                                              TBaseLayer* aLayer) {
    if (fFontContainer == nullptr || fFontContainer->Count() == 0) {
        return nullptr;
    }
    return AddGlyph(fFontContainer->Items(0), aSmartChar, aOriginalCodepoint, false, aLayer);
}

int32_t TGlyphRun::SymbolConverted(int32_t aCodePoint) const {
    // Codes from 0xF000 up are left as they are.
    if (fFontContainer != nullptr && fFontContainer->IsSymbol() && aCodePoint < 0xF000) {
        return UnicodeToSymbolCode(aCodePoint);
    }
    return aCodePoint;
}

TGlyphPositioning* TGlyphRun::AddChar(int32_t aUCS4Char, TSmartChar* aSmartChar, TBaseLayer* aLayer) {
    return AddCharOf(aUCS4Char, aSmartChar, aLayer, UnicodeGeneration(), FillLayerKey(aLayer));
}

TGlyphPositioning* TGlyphRun::AddCharOf(int32_t aUCS4Char, TSmartChar* aSmartChar, TBaseLayer* aLayer,
                                        uint64_t aUnicode, const TLayerKey& aLayerKey, uint64_t aImageToken) {
    int32_t codePoint = SymbolConverted(aUCS4Char);
    if (codePoint == 9) {
        codePoint = 32;
    }
    if (codePoint != 10) {
        TGlyphContainer* glyph = nullptr;
        TCharacterEntry* entry = nullptr;
        if (codePoint > 0 && fFontContainer != nullptr) {
            entry = &Character(codePoint, aUnicode);
            if (!entry->GlyphKnown) {
                // Set before the result is known, so a failed lookup is remembered as null and an
                // unmapped character is not searched for again until the glyph data stamp changes.
                entry->GlyphKnown = true;
                entry->Glyph = fFontContainer->GlyphByCodepoint(codePoint, glyph) ? glyph : nullptr;
            }
            glyph = entry->Glyph;
        } else if (codePoint != 0 && fFontContainer != nullptr) {
            fFontContainer->GlyphByCodepoint(codePoint, glyph);
        }
        if (glyph != nullptr) {
            if (entry == nullptr) {
                return AddGlyphRecord(glyph, aSmartChar, codePoint, true, aLayer,
                                      &Character(codePoint, aUnicode));
            }
            // The glyph's layer, as the record would ask the run for it, kept with the character.
            const TRecordLayer* shown = nullptr;
            if (glyph->Layers() != nullptr) {
                const TLayerKey key = GlyphLayerKey(aLayerKey, glyph);
                // The layer pointer is compared besides the key, since the key does not hold which
                // layer was asked for.
                if (!entry->ShownKnown || entry->ShownFor != aLayer || !(entry->ShownKey == key)) {
                    entry->Shown = RecordLayer(glyph, aLayer);
                    entry->ShownFor = aLayer;
                    entry->ShownKey = key;
                    entry->ShownKnown = true;
                }
                shown = &entry->Shown;
                // A record that needs a layer interpolated for it owns one, so it cannot be an image's.
                // Another font's glyph shows layers that hold for one fill only.
                if (aImageToken != 0 && entry->ImageToken != aImageToken && shown->Layer != nullptr &&
                    glyph->FontContainer() == fFontContainer) {
                    entry->Image = TGlyphPositioning::ImageOf(glyph, codePoint, entry->Data, *shown);
                    entry->Image.BidiClass = entry->Join.BidiClass;
                    entry->ImageToken = aImageToken;
                }
            }
            return AddGlyphRecord(glyph, aSmartChar, codePoint, true, aLayer, entry, shown);
        }
        AddMissingChar(codePoint);
    }
    return AddMissingGlyph(aSmartChar, codePoint, aLayer);
}

// The tables and the layer are examined once for the whole text, not per character. In "aa" the
// first letter normally goes through AddCharOf, which makes the image, and the second is copied
// from it.
void TGlyphRun::AddString(const std::u16string& aText, TBaseLayer* aLayer) {
    const uint64_t unicode = UnicodeGeneration();
    const TLayerKey layerKey = FillLayerKey(aLayer);
    const uint64_t token = fFillTokens.For(unicode, layerKey, aLayer);
    // A character whose entry holds a record image under this fill's token gets a copy of it, in the
    // segment the join target picks (the target is worked out again after any character that took the
    // whole way): what AddChar would make, where it would put it. In a symbol font, which converts
    // characters before it maps them, every character takes the whole way.
    const bool images = fFontContainer != nullptr && !fFontContainer->IsSymbol();
    static_assert(sizeof(TRecordImage) + 2 * sizeof(uint64_t) <= 64,
                  "an entry's image, token and version in one line");
    const std::u16string_view text(aText);
    TJoinTarget target;
    bool targetKnown = false;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const int32_t codePoint = CodePointAt(text, i);
        // Drops a carriage return that precedes a line feed, so CR LF gives one line break record.
        // A carriage return on its own is handled like any other character.
        if (codePoint == 13 && i < text.size() && text[i] == 10) {
            continue;
        }
        if (images) {
            // The token holds the glyph data stamp the fill started with. While the stamp is still that,
            // an image under the token was made at that stamp (stamps only grow), and its entry has been
            // looked up at no other since (that would have dropped the image).
            TCharacterEntry& entry = fCharacters[static_cast<uint32_t>(codePoint) % kCharacterSlots];
            // Different code points share a slot, so the image must also be for this one.
            if (entry.ImageToken == token && entry.Image.OriginalCodepoint == codePoint &&
                GlyphDataStamp() == layerKey.Stamp) {
                if (!targetKnown) {
                    target = JoinTarget(aLayer);
                    targetKnown = true;
                }
                TScriptSegment* segment = target.Segment;
                // A mark equal to the target's version means this character has already joined
                // this very segment and nothing has changed since, so SegmentFor can be skipped.
                if (entry.JoinedVersion != target.Version) {
                    fTextAhead = std::u16string_view(text.data() + at, text.size() - at);
                    const uint64_t version = target.Version;
                    segment = SegmentFor(target, entry.Join, aLayer);
                    // If the version moved, a segment was opened or its script was settled. The
                    // mark is then left alone, and the character's next occurrence is checked once
                    // more against the new target.
                    if (target.Version == version) {
                        entry.JoinedVersion = version;
                    }
                }
                segment->AppendRecord(TGlyphPositioning::Make(segment, entry.Image));
                continue;
            }
        }
        fTextAhead = std::u16string_view(text.data() + at, text.size() - at);
        AddCharOf(codePoint, nullptr, aLayer, unicode, layerKey, token);
        targetKnown = false;
    }
    // The view points into the caller's text and must not outlive this call. Left set, it would
    // also make later additions reserve room for text that is not coming.
    fTextAhead = {};
}

// Reads text with slash escapes: "/?" is the active glyph, "//" a slash, "/newline" a line break,
// "/otsettings" feature settings, and any other name a glyph. A name that gives no glyph falls
// back to plain text.
void TGlyphRun::AddText(const std::u16string& aText, TGlyphContainer* aActiveGlyph, TBaseLayer* aLayer) {
    std::vector<int32_t> text = CodePointsOf(aText);
    // Ends a name at the end of the text, so text[j] below is valid. The zero itself adds no
    // record.
    text.push_back(0);
    size_t i = 0;
    while (i < text.size()) {
        const int32_t codePoint = text[i];
        if (codePoint != '/') {
            if (codePoint != 0) {
                AddChar(codePoint, nullptr, aLayer);
            }
            ++i;
            continue;
        }
        const size_t slash = i;
        std::u16string name;
        size_t j = slash + 1;
        for (; j < text.size() && !EndsEscapeName(text[j]); ++j) {
            // Control characters inside a name are left out without ending it, so a name broken by
            // a line feed is still read as one.
            if (text[j] >= 0x21) {
                name += static_cast<char16_t>(text[j]);
            }
        }
        // j is at the terminator; the text always ends with 0, which ends every name.
        const int32_t terminator = text[j];
        if (name.empty() && terminator == '?') {
            if (aActiveGlyph != nullptr) {
                AddGlyph(aActiveGlyph, aLayer);
            } else {
                AddMissingGlyph(nullptr, -1, aLayer);
            }
            i = j + 1;
        } else if (name.empty() && terminator == '/') {
            AddChar('/', nullptr, aLayer);
            i = j + 1;
        } else if (name.starts_with(u"otsettings")) {
            AddFeatureSettings(name.substr(10));
            // One space after the command belongs to it and is swallowed. Any other terminator is
            // read again, so a slash there starts the next escape.
            i = terminator == ' ' ? j + 1 : j;
        } else if (name == u"newline") {
            AddChar(10, nullptr, aLayer);
            i = terminator == ' ' ? j + 1 : j;
        } else {
            TGlyphContainer* glyph = nullptr;
            if (fFontContainer != nullptr && fFontContainer->GlyphFromDefinition(name, glyph) &&
                glyph != nullptr) {
                // A mapped glyph is added through its character, so it passes through the same
                // cache as typed text. An unmapped one has no code point to give, hence -1.
                if (glyph->IsMapped()) {
                    AddChar(glyph->FirstCodePoint(), nullptr, aLayer);
                } else {
                    AddGlyph(glyph, nullptr, -1, true, aLayer);
                }
                // A backslash separates a glyph name from text that follows directly: "/a\b" gives
                // glyph a and then the letter b. A space is not swallowed here, so "/a b" keeps it
                // as a character.
                i = terminator == '\\' ? j + 1 : j;
            } else {
                // Not a glyph: the slash is a character and the name is read as text.
                AddChar('/', nullptr, aLayer);
                // Moves just past the slash, so "/xyz" without such a glyph becomes four
                // characters, and the loop still advances.
                i = slash + 1;
            }
        }
    }
}

// Adds a segment without records that carries the feature changes. It takes script and direction
// from the segment before it, or Latin and left-to-right at the start. JoinTarget treats it as
// closed, so the text that follows gets a segment of its own.
void TGlyphRun::AddFeatureSettings(const std::u16string& aSettings) {
    TScriptSegment* last = Count() > 0 ? Last() : nullptr;
    const TOpenTypeScriptTag script = last != nullptr ? last->Script : TOpenTypeScriptTag(ScriptTag("latn"));
    const TBidiClass bidiClass = last != nullptr ? last->BidiClass() : TBidiClass::bcLeftToRight;
    TBaseLayer* layer = fFontContainer != nullptr && fFontContainer->LayerInstance() != nullptr
                            ? fFontContainer->LayerInstance()->Layer()
                            : nullptr;
    auto created = std::make_unique<TScriptSegment>(this, script, bidiClass, layer);
    TScriptSegment* segment = created.get();
    Add(std::move(created));
    segment->SetFeatureTagsOnly(true);

    std::u16string text = Trim(aSettings);
    bool first = true;
    // Each round removes a sign and the name after it, so the text shrinks until it is empty.
    // "=liga+kern-calt" clears the current tags, includes liga and kern and excludes calt. A first
    // name without a sign sets neither flag and has no effect.
    while (!text.empty()) {
        const char16_t sign = text[0];
        bool include = false;
        bool exclude = false;
        if (sign == u'=' && first) {
            segment->SetClearCurrentFeatureTags(true);
            include = true;
        } else if (sign == u'+') {
            include = true;
        } else if (sign == u'-') {
            exclude = true;
        }
        text.erase(0, 1);
        const size_t end = text.find_first_of(u"+-");
        const std::u16string name = text.substr(0, end);
        text.erase(0, end == std::u16string::npos ? text.size() : end);
        first = false;
        // Handled before the tag conversion because it is stored as a marker value. It can be
        // included but not excluded: "-normalize" is skipped.
        if (name == u"normalize") {
            if (include) {
                segment->FeatureTagsInclude().AddFeature(TOpenTypeFeatureTagRec(kNormalizationMarker));
            }
            continue;
        }
        uint32_t tag = 0;
        if ((include || exclude) && StringToFeatureTag(name, tag)) {
            if (include) {
                segment->FeatureTagsInclude().AddFeature(TOpenTypeFeatureTagRec(tag));
            } else {
                segment->FeatureTagsExclude().AddFeature(TOpenTypeFeatureTagRec(tag));
            }
        }
    }
}

TGlyphPositioning* TGlyphRun::AddSmartChar(TSmartText* aSmartText, TSmartChar* aSmartChar, TSmartChar* aOwner,
                                           bool aIsCurrent, TBaseLayer* aLayer) {
    TGlyphPositioning* made = nullptr;
    switch (aSmartChar->fCharType) {
    case TCharType::ctChar: {
        const int32_t codePoint = SymbolConverted(aSmartChar->fCodePoint);
        TGlyphContainer* glyph = nullptr;
        if (codePoint > 0 && fFontContainer != nullptr &&
            fFontContainer->GlyphByCodepoint(codePoint, glyph) && glyph != nullptr) {
            // The lookup uses the converted code, while the record keeps the code point stored in
            // the smart character.
            made = AddGlyph(glyph, aOwner, aSmartChar->fCodePoint, !aIsCurrent, aLayer);
        } else {
            AddMissingChar(codePoint);
        }
        break;
    }
    case TCharType::ctGlyph: {
        TGlyphContainer* glyph = nullptr;
        if (fFontContainer != nullptr && fFontContainer->GlyphFromDefinition(aSmartChar->fGlyphName, glyph) &&
            glyph != nullptr) {
            made = AddGlyph(glyph, aOwner, glyph->PreferredCodePoint(), !aIsCurrent, aLayer);
        }
        break;
    }
    case TCharType::ctNewline:
        return AddChar(10, aOwner, aLayer);
    case TCharType::ctPlaceholder: {
        const int32_t current = aSmartText->Current();
        if (!aIsCurrent && current >= 0 && current < aSmartText->Count() &&
            aSmartText->Items(current)->fCharType != TCharType::ctPlaceholder) {
            made = AddSmartChar(aSmartText, aSmartText->Items(current), aSmartChar, false, aLayer);
        }
        break;
    }
    case TCharType::ctEmpty:
        break;
    }
    if (made == nullptr) {
        made = AddMissingGlyph(aOwner, -1, aLayer);
    }
    return made;
}

// Adds all smart characters in order and returns the record of the current one, which GetCurrent
// can later find by its mark. Returns null for a null text, when no position is current, or when
// no record could be made for it.
TGlyphPositioning* TGlyphRun::AddSmartText(TSmartText* aSmartText, TBaseLayer* aLayer) {
    if (aSmartText == nullptr) {
        return nullptr;
    }
    TGlyphPositioning* current = nullptr;
    for (int32_t i = 0; i < aSmartText->Count(); ++i) {
        const bool isCurrent = i == aSmartText->Current();
        TGlyphPositioning* record =
            AddSmartChar(aSmartText, aSmartText->Items(i), aSmartText->Items(i), isCurrent, aLayer);
        if (isCurrent && record != nullptr) {
            record->SetIsCurrent(true);
            current = record;
        }
    }
    return current;
}

} // namespace qm
