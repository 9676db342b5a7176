// What the engine knows about scripts on its own, beyond the font's lookups: character-level
// preparation of a segment (mirroring, Thai and Lao AM, dotted circles, canonical composition), the
// positional forms of Arabic-type joining and Latin words, glyph-class warnings and cursive alignment.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/value_lists.h"
#include "fontdata/unicode/content_serial.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontdata/unicode/mirroring_pairs.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "layout/shaping/run/seen_glyphs.h"
#include "rtl/address_hash.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <unordered_set>
#include <vector>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// Invalid combining marks: a mark of a class that already has one on the same base cannot stand there.

class TAbstractInvalidCombiningMarks {
public:
    virtual ~TAbstractInvalidCombiningMarks() = default;
    virtual void Reset() = 0;
    virtual void AddMark(int32_t aCodepoint) = 0;
    virtual bool IsValid() const = 0;
};

namespace {

// One counter per class; a code point counts for the first class that holds it. The classes of a script
// lie close together, so each code point's class is one entry of a table over their range.
class TClassCountingMarks : public TAbstractInvalidCombiningMarks {
public:
    explicit TClassCountingMarks(std::initializer_list<std::initializer_list<int32_t>> aClasses) {
        fFirst = INT32_MAX;
        int32_t last = INT32_MIN;
        for (const auto& members : aClasses) {
            for (const int32_t code : members) {
                fFirst = std::min(fFirst, code);
                last = std::max(last, code);
            }
        }
        fClassOf.assign(last >= fFirst ? static_cast<size_t>(last - fFirst) + 1 : 0, kNoClass);
        uint8_t index = 0;
        for (const auto& members : aClasses) {
            for (const int32_t code : members) {
                uint8_t& entry = fClassOf[static_cast<size_t>(code - fFirst)];
                entry = entry == kNoClass ? index : entry;
            }
            ++index;
        }
        fCounters.assign(aClasses.size(), 0);
    }
    void Reset() override {
        std::fill(fCounters.begin(), fCounters.end(), 0);
        fAboveOne = false;
    }
    void AddMark(int32_t aCodepoint) override {
        if (aCodepoint < fFirst) {
            return;
        }
        const auto offset = static_cast<size_t>(aCodepoint - fFirst);
        if (offset >= fClassOf.size() || fClassOf[offset] == kNoClass) {
            return;
        }
        // Counters only grow until the next Reset, so one that passes 1 stays above it.
        fAboveOne = ++fCounters[fClassOf[offset]] > 1 || fAboveOne;
    }
    bool IsValid() const override { return !fAboveOne; }

protected:
    static constexpr uint8_t kNoClass = 0xFF;
    // The class of each code point from fFirst on (kNoClass: none).
    int32_t fFirst;
    std::vector<uint8_t> fClassOf;
    std::vector<int32_t> fCounters;
    // Some counter is above 1.
    bool fAboveOne = false;
};

class TInvalidCombiningMarksArabic : public TClassCountingMarks {
public:
    TInvalidCombiningMarksArabic()
        : TClassCountingMarks({{0x064B, 0x064C, 0x064E, 0x064F, 0x0652, 0x0657, 0x0658, 0x06E1},
                               {0x064D, 0x0650, 0x0656},
                               {0x0651},
                               {0x0659, 0x06DF, 0x06E0, 0x06E2, 0x06E4, 0x06E7, 0x06E8, 0x06EB, 0x06EC},
                               {0x06E3, 0x06EA, 0x06ED},
                               {0x0670},
                               {0x0653},
                               {0x0654, 0x0655}}) {}
    // Above and below vowel marks (the first two classes) exclude each other as well.
    bool IsValid() const override {
        return TClassCountingMarks::IsValid() && !(fCounters[0] > 0 && fCounters[1] > 0);
    }
};

class TInvalidCombiningMarksHebrew : public TClassCountingMarks {
public:
    TInvalidCombiningMarksHebrew()
        : TClassCountingMarks({{0x05BB},
                               {0x0599, 0x05A1, 0x05A9, 0x05AE},
                               {0x0597, 0x05A8, 0x05AC},
                               {0x05A7, 0x05AB},
                               {0x0598, 0x059C, 0x059E, 0x059F},
                               {0x059D, 0x05A0},
                               {0x059B, 0x05A5},
                               {0x0591, 0x05A3, 0x05A6},
                               {0x0596, 0x05A4, 0x05AA},
                               {0x059A, 0x05AD},
                               {0x05AF},
                               {0x05BC},
                               {0x05C4},
                               {0x05B9},
                               {0x05BD},
                               {0x05B7},
                               {0x05B8},
                               {0x05BF},
                               {0x05C1, 0x05C2}}) {}
};

class TInvalidCombiningMarksThai : public TClassCountingMarks {
public:
    TInvalidCombiningMarksThai()
        : TClassCountingMarks({{0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37},
                               {0x0E47, 0x0E4D},
                               {0x0E48, 0x0E49, 0x0E4A, 0x0E4B},
                               {0x0E4C, 0x0E4E},
                               {0x0E38, 0x0E39},
                               {0x0E3A},
                               {0x0E33}}) {}
};

class TInvalidCombiningMarksLao : public TClassCountingMarks {
public:
    TInvalidCombiningMarksLao()
        : TClassCountingMarks({{0x0EB1, 0x0EB4, 0x0EB5, 0x0EB6, 0x0EB7, 0x0EBB, 0x0ECD},
                               {0x0EC8, 0x0EC9, 0x0ECA, 0x0ECB, 0x0ECC},
                               {0x0EBC},
                               {0x0EB8, 0x0EB9}}) {}
};

// The checker of the script, or nil. Each thread makes each checker once rather than once per segment
// (its tables are fixed); InsertDottedCircles resets its counters before every use.
TAbstractInvalidCombiningMarks* MarkCheckerFor(uint32_t aScript) {
    if (aScript == ScriptTag("arab")) {
        thread_local TInvalidCombiningMarksArabic checker;
        return &checker;
    }
    if (aScript == ScriptTag("hebr")) {
        thread_local TInvalidCombiningMarksHebrew checker;
        return &checker;
    }
    if (aScript == ScriptTag("thai")) {
        thread_local TInvalidCombiningMarksThai checker;
        return &checker;
    }
    if (aScript == ScriptTag("lao ")) {
        thread_local TInvalidCombiningMarksLao checker;
        return &checker;
    }
    return nullptr;
}

// A record that the character-level preparation may look at.
bool IsPreparable(const TGlyphPositioning* aRecord) {
    return aRecord->IncludeGSUB && aRecord->UnicodeMapping() != nullptr;
}

bool IsNonspacingMark(const TGlyphPositioning* aRecord) {
    return aRecord->OriginalGeneralCategory() == TGeneralCategory::gcNonspacingMark;
}

// The first record from aFrom on that the invalid-mark check takes as a mark (Count() when none); aBase
// tells whether a record it takes as a base stands before it.
int32_t NextMarkToCheck(const std::vector<TGlyphPositioning*>& aRecords, int32_t aFrom, bool& aBase) {
    auto it = aRecords.begin() + aFrom;
    const auto end = aRecords.end();
    for (; it != end; ++it) {
        if (!IsPreparable(*it)) {
            continue;
        }
        if (IsNonspacingMark(*it)) {
            break;
        }
        aBase = true;
    }
    return static_cast<int32_t>(it - aRecords.begin());
}

TGlyphContainer* MappedGlyph(TFontContainer* aFont, int32_t aCodePoint) {
    TGlyphContainer* glyph = nullptr;
    return aFont != nullptr && aFont->GlyphByCodepoint(aCodePoint, glyph) ? glyph : nullptr;
}

TGlyphContainer* MappedOrFirstGlyph(TFontContainer* aFont, int32_t aCodePoint) {
    TGlyphContainer* glyph = MappedGlyph(aFont, aCodePoint);
    if (glyph == nullptr && aFont != nullptr && aFont->Count() > 0) {
        glyph = aFont->Items(0);
    }
    return glyph;
}

// The full canonical decomposition: the first part decomposed again, the second taken as it is.
void Decompose(const TCanonicals& aCanonicals, int32_t aCodePoint, std::vector<int32_t>& aResult,
               int aDepth = 0) {
    const TCanonical* canonical = aDepth < 32 ? aCanonicals.ByCodePoint(aCodePoint) : nullptr;
    if (canonical == nullptr) {
        aResult.push_back(aCodePoint);
        return;
    }
    Decompose(aCanonicals, canonical->fDecompositionMapping1, aResult, aDepth + 1);
    if (canonical->fDecompositionMapping2 >= 0) {
        aResult.push_back(canonical->fDecompositionMapping2);
    }
}

// The trace copies the texts it keeps: each is put together in one buffer of the thread, which does
// not keep what a very long text grew it to.
std::u16string& EmptyTraceText() {
    constexpr size_t kKeptCapacity = 1024;
    thread_local std::u16string text;
    if (text.capacity() > kKeptCapacity) {
        std::u16string().swap(text);
    }
    text.clear();
    return text;
}

// A trace text of an index between two fixed parts; valid until the thread makes its next trace text.
const std::u16string& TextAround(std::u16string_view aBefore, int32_t aIndex, std::u16string_view aAfter) {
    std::u16string& text = EmptyTraceText();
    text.append(aBefore).append(IntToStr(aIndex)).append(aAfter);
    return text;
}

// The index of the first record from aFrom on whose code point passes aMayMatter (Count() when none):
// the steps of the preparation pass over the records that cannot matter by their code points alone.
template <class TMayMatter>
int32_t NextRecordThatMayMatter(const std::vector<TGlyphPositioning*>& aRecords, int32_t aFrom,
                                TMayMatter aMayMatter) {
    auto it = aRecords.begin() + aFrom;
    const auto end = aRecords.end();
    while (it != end && !aMayMatter((*it)->OriginalCodepoint())) {
        ++it;
    }
    return static_cast<int32_t>(it - aRecords.begin());
}

bool JoinsToNext(TOpenTypeJoiningTypes aType) {
    return aType == TOpenTypeJoiningTypes::OTJTLeftJoining ||
           aType == TOpenTypeJoiningTypes::OTJTDualJoining || aType == TOpenTypeJoiningTypes::OTJTJoinCausing;
}

bool JoinsToPrevious(TOpenTypeJoiningTypes aType) {
    return aType == TOpenTypeJoiningTypes::OTJTRightJoining ||
           aType == TOpenTypeJoiningTypes::OTJTDualJoining || aType == TOpenTypeJoiningTypes::OTJTJoinCausing;
}

bool IsLetterCategory(TGeneralCategory aCategory) {
    return aCategory == TGeneralCategory::gcUppercaseLetter ||
           aCategory == TGeneralCategory::gcLowercaseLetter ||
           aCategory == TGeneralCategory::gcTitlecaseLetter ||
           aCategory == TGeneralCategory::gcModifierLetter || aCategory == TGeneralCategory::gcOtherLetter;
}

} // namespace

void TScriptSegment::FixBidi() {
    if (Script.Signature == ScriptTag("arab") && fBidiClass != TBidiClass::bcLeftToRight &&
        fBidiClass != TBidiClass::bcRightToLeft && fBidiClass != TBidiClass::bcArabicLetter) {
        fBidiClass = TBidiClass::bcArabicLetter;
    }
}

void TScriptSegment::ScriptShapeOpenType() {
    if (!LTR()) {
        MirrorCharacters();
    }
    if (fRoot == nullptr || !fRoot->AllInstances()) {
        DecomposeAM();
        InsertDottedCircles();
    }
    if (Script.Signature != ScriptTag("hebr")) {
        ComposeCanonical();
    }
}

void TScriptSegment::MirrorCharacters() {
    if (GlobalMirroringPairs == nullptr || fRoot == nullptr) {
        return;
    }
    TFontContainer* font = fRoot->FontContainer();
    const TUnicodeOMPL& pairs = *GlobalMirroringPairs;
    const auto mayHaveMirror = [&pairs](int32_t aCodePoint) {
        return pairs.MayExist(static_cast<uint32_t>(aCodePoint));
    };
    // Read in place: the records stay where they are.
    const std::vector<TGlyphPositioning*>& records = Vector();
    for (int32_t i = NextRecordThatMayMatter(records, 0, mayHaveMirror); i < Count();
         i = NextRecordThatMayMatter(records, i + 1, mayHaveMirror)) {
        TGlyphPositioning* record = records[static_cast<size_t>(i)];
        uint32_t mirror = 0;
        if (!record->IncludeGSUB || record->OriginalCodepoint() < 0 ||
            !pairs.Exists(static_cast<uint32_t>(record->OriginalCodepoint()), mirror)) {
            continue;
        }
        TGlyphContainer* glyph = MappedOrFirstGlyph(font, static_cast<int32_t>(mirror));
        if (glyph == nullptr) {
            continue;
        }
        const bool recording = fDebugData->RecordsEnabled();
        const std::u16string oldName = recording ? record->GlyphName() : std::u16string();
        record->ReplaceGlyph(glyph, fLayerInstance->Layer());
        GlyphShown(glyph);
        if (recording) {
            std::u16string& text = EmptyTraceText();
            text.append(u"Index: ").append(IntToStr(i)).append(u" - ").append(oldName).append(u" -> ");
            text.append(glyph->Name());
            fDebugData->StoreCharacterLevelMirroring(text);
        }
    }
}

void TScriptSegment::DecomposeAM() {
    if (fRoot == nullptr) {
        return;
    }
    TFontContainer* font = fRoot->FontContainer();
    if (Script.Signature == ScriptTag("lao ")) {
        TGlyphContainer* nikhahit = MappedGlyph(font, 0x0ECD);
        TGlyphContainer* aa = MappedGlyph(font, 0x0EB2);
        if (nikhahit == nullptr || aa == nullptr) {
            return;
        }
        for (int32_t i = Count() - 1; i >= 2; --i) {
            TGlyphPositioning* am = Items(i);
            TGlyphPositioning* mark = Items(i - 1);
            TGlyphPositioning* before = Items(i - 2);
            if (!IsPreparable(am) || am->OriginalCodepoint() != 0x0EB3 || !IsPreparable(mark) ||
                !IsNonspacingMark(mark) || !IsPreparable(before) || IsNonspacingMark(before)) {
                continue;
            }
            TGlyphPositioning* first = InsertSubGlyph(i - 1, nikhahit, nullptr);
            // The mark is now at i and the AM at i + 1; its vowel comes after the mark.
            InsertSubGlyph(i + 1, aa, nullptr);
            DeleteRecord(i + 2, first);
            if (fDebugData->RecordsEnabled()) {
                fDebugData->StoreInfo(
                    TextAround(u"Analyze characters; index ", i,
                               u" : vowelsignam-lao -> niggahitacomb-lao and vowelsignaa-lao"));
            }
        }
    } else if (Script.Signature == ScriptTag("thai")) {
        TGlyphContainer* nikhahit = MappedGlyph(font, 0x0E4D);
        TGlyphContainer* aa = MappedGlyph(font, 0x0E32);
        if (nikhahit == nullptr || aa == nullptr) {
            return;
        }
        for (int32_t i = Count() - 1; i >= 0; --i) {
            TGlyphPositioning* am = Items(i);
            if (!IsPreparable(am) || am->OriginalCodepoint() != 0x0E33) {
                continue;
            }
            TGlyphPositioning* first = InsertSubGlyph(i + 1, nikhahit, nullptr);
            InsertSubGlyph(i + 2, aa, nullptr);
            DeleteRecord(i, first);
            if (fDebugData->RecordsEnabled()) {
                fDebugData->StoreInfo(TextAround(u"Analyze characters; index ", i,
                                                 u" :saraam-thai -> nikhahitcomb-thai and saraaa-thai"));
            }
        }
    }
}

void TScriptSegment::InsertDottedCircles() {
    TAbstractInvalidCombiningMarks* checker = MarkCheckerFor(Script.Signature);
    if (checker == nullptr || Count() == 0 || fRoot == nullptr) {
        return;
    }
    TFontContainer* font = fRoot->FontContainer();
    checker->Reset();
    bool baseSeen = false;
    // A base resets the checker only when a mark has been added since it was reset last.
    bool marksAdded = false;
    // The circle's glyph and character data, found with the first circle the segment needs.
    TGlyphContainer* circle = nullptr;
    TCharacterData circleCharacter;
    bool circleFound = false;
    // Read in place: the loop stays inside the list, which insertions only lengthen.
    const std::vector<TGlyphPositioning*>& records = Vector();
    for (int32_t i = 0; i < Count(); ++i) {
        // The bases before the next mark reset the checker, as often as there are of them.
        bool baseBefore = false;
        i = NextMarkToCheck(records, i, baseBefore);
        if (baseBefore) {
            baseSeen = true;
            if (marksAdded) {
                checker->Reset();
                marksAdded = false;
            }
        }
        if (i == Count()) {
            break;
        }
        const TGlyphPositioning* record = records[static_cast<size_t>(i)];
        bool invalid = !baseSeen;
        if (baseSeen) {
            checker->AddMark(record->OriginalCodepoint());
            marksAdded = true;
            invalid = !checker->IsValid();
        }
        if (!invalid) {
            continue;
        }
        if (!circleFound) {
            circle = MappedOrFirstGlyph(font, 0x25CC);
            circleFound = true;
            if (circle != nullptr) {
                circleCharacter = TCharacterData::Of(circle->PreferredCodePoint());
            }
        }
        if (circle != nullptr) {
            // The circle stands for its glyph's own character (U+25CC when the font maps it there).
            Insert(i, new TGlyphPositioning(this, circle, fLayerInstance->Layer(), nullptr,
                                            circle->PreferredCodePoint(), circleCharacter));
            if (fDebugData->RecordsEnabled()) {
                fDebugData->StoreInvalidCombiningMarks(TextAround(u"Inserted dotted circle at index ", i,
                                                                  u" because of invalid combining marks"));
            }
            ++i; // the mark itself
        }
    }
}

void TScriptSegment::ComposeCanonical() {
    if (GlobalUnicodeNames == nullptr || fRoot == nullptr) {
        return;
    }
    TFontContainer* font = fRoot->FontContainer();
    const TCanonicals& canonicals = GlobalUnicodeNames->Canonicals();
    const TUnicodeNames& names = *GlobalUnicodeNames;
    // A record's Unicode data is its code point's entry in these names (the run looks it up anew when
    // they change), so a code point that no entry gives a combining class tells a record that is no mark.
    const auto mayBeMark = [&names](int32_t aCodePoint) {
        return names.HasCompositionFlag(aCodePoint, TUnicodeNames::cfCombining);
    };
    // Read in place: i + 1 stays inside the list, whose length each step reads anew.
    const std::vector<TGlyphPositioning*>& records = Vector();
    for (int32_t i = 0; i < Count() - 1; ++i) {
        // Only a record with a mark after it starts a cluster.
        const int32_t next = NextRecordThatMayMatter(records, i + 1, mayBeMark);
        if (next == Count()) {
            break;
        }
        i = next - 1;
        const TGlyphPositioning* start = records[static_cast<size_t>(i)];
        if (!IsPreparable(start) || start->UnicodeMapping()->CanonicalCombiningClass != 0) {
            continue;
        }
        const TGlyphPositioning* second = records[static_cast<size_t>(i) + 1];
        if (!IsPreparable(second) || second->UnicodeMapping()->CanonicalCombiningClass < 1) {
            continue;
        }
        int32_t consumed = 1;
        uint8_t marks = 0;
        for (int32_t j = i + 1; j < Count(); ++j) {
            const TGlyphPositioning* mark = records[static_cast<size_t>(j)];
            if (!IsPreparable(mark) || mark->UnicodeMapping()->CanonicalCombiningClass < 1) {
                break;
            }
            marks |= names.CompositionFlags(mark->OriginalCodepoint());
            ++consumed;
        }
        // A base that does not decompose stands for itself; when neither it nor a mark is the second
        // code point of any composition, the first pair cannot compose, however the marks are ordered.
        const uint8_t base = names.CompositionFlags(start->OriginalCodepoint());
        if ((base & TUnicodeNames::cfDecomposes) == 0 &&
            ((base | marks) & TUnicodeNames::cfComposesSecond) == 0) {
            i += consumed - 1;
            continue;
        }
        std::vector<int32_t> codes;
        Decompose(canonicals, start->OriginalCodepoint(), codes);
        for (int32_t k = 1; k < consumed; ++k) {
            codes.push_back(records[static_cast<size_t>(i + k)]->OriginalCodepoint());
        }
        // A base of one code with one mark after it is in canonical order already (the
        // Arabic reordering moves marks only among marks), and most such pairs do not compose.
        if (codes.size() == 2 && canonicals.Find(codes[0], codes[1]) == nullptr) {
            continue;
        }
        TStableIntegerList ordered;
        for (size_t k = 0; k < codes.size(); ++k) {
            ordered.Add(TStableInteger::Create(codes[k], static_cast<int32_t>(k)));
        }
        SortCanonical(ordered);
        if (Script.Signature == ScriptTag("arab")) {
            ReorderArabicMarks(ordered);
        }
        codes.clear();
        for (const TStableInteger& code : ordered) {
            codes.push_back(code.Value);
        }
        // Compose from the front; the first pair that does not compose ends it.
        bool composed = false;
        while (codes.size() >= 2) {
            const TCanonical* composite = canonicals.Find(codes[0], codes[1]);
            if (composite == nullptr) {
                break;
            }
            codes[0] = composite->fUnicodeValue;
            codes.erase(codes.begin() + 1);
            composed = true;
        }
        if (!composed) {
            continue;
        }
        std::vector<TGlyphContainer*> glyphs;
        for (int32_t code : codes) {
            TGlyphContainer* glyph = MappedGlyph(font, code);
            if (glyph == nullptr) {
                glyphs.clear();
                break;
            }
            glyphs.push_back(glyph);
        }
        if (glyphs.empty()) {
            continue;
        }
        bool same = static_cast<int32_t>(glyphs.size()) == consumed;
        for (size_t k = 0; same && k < glyphs.size(); ++k) {
            same = Items(i + static_cast<int32_t>(k))->fGlyph == glyphs[k];
        }
        if (same) {
            continue;
        }
        const bool recording = fDebugData->RecordsEnabled();
        std::u16string& text = EmptyTraceText();
        if (recording) {
            text.append(u"Index ").append(IntToStr(i)).append(u" :");
            for (int32_t k = 0; k < consumed; ++k) {
                text.append(u" ").append(Items(i + k)->GlyphName());
            }
            text.append(u" ->");
        }
        TGlyphPositioning* first = nullptr;
        for (size_t k = 0; k < glyphs.size(); ++k) {
            TGlyphPositioning* record =
                InsertSubGlyph(i + consumed + static_cast<int32_t>(k), glyphs[k], nullptr);
            first = first != nullptr ? first : record;
            if (recording) {
                text.append(u" ").append(glyphs[k]->Name());
            }
        }
        for (int32_t k = consumed - 1; k >= 0; --k) {
            DeleteRecord(i + k, first);
        }
        if (recording) {
            fDebugData->StoreNormalization(text);
        }
    }
}

namespace {

// A record's positional feature is the tag of its form; 0 for none.
constexpr uint32_t kIsolFeature = FeatureTag("isol");
constexpr uint32_t kInitFeature = FeatureTag("init");
constexpr uint32_t kMediFeature = FeatureTag("medi");
constexpr uint32_t kFinaFeature = FeatureTag("fina");

// The feature of a Latin letter's place in its word: the word goes on before (after) it when the
// neighbour there is no space.
uint32_t WordPositionFeature(bool aWordBefore, bool aWordAfter) {
    return aWordBefore ? (aWordAfter ? kMediFeature : kFinaFeature)
                       : (aWordAfter ? kInitFeature : kIsolFeature);
}

// The feature of the joining form of a record of the type: a non-joining, undefined or transparent
// record takes none.
uint32_t JoiningFormFeature(TOpenTypeJoiningTypes aType, bool aPreviousJoins, bool aNextJoins) {
    switch (aType) {
    case TOpenTypeJoiningTypes::OTJTRightJoining:
        return aPreviousJoins ? kFinaFeature : kIsolFeature;
    case TOpenTypeJoiningTypes::OTJTLeftJoining:
        return aNextJoins ? kInitFeature : kIsolFeature;
    case TOpenTypeJoiningTypes::OTJTDualJoining:
    case TOpenTypeJoiningTypes::OTJTJoinCausing:
        // Joined on both sides, as a word's letter is placed in its word.
        return WordPositionFeature(aPreviousJoins, aNextJoins);
    default:
        return 0;
    }
}

// ActsAsMark is the glyph's class now: asked of the glyph directly, inline.
bool IsFormNeighbour(const TGlyphPositioning* aRecord) {
    return aRecord->JoiningType() != TOpenTypeJoiningTypes::OTJTTransparent &&
           (aRecord->fGlyph == nullptr || aRecord->fGlyph->OTTypeUsed() != TGlyphOpenTypeType::gotMark);
}

bool BelongsToWord(const TGlyphPositioning* aNeighbour) {
    return aNeighbour != nullptr &&
           aNeighbour->OriginalGeneralCategory() != TGeneralCategory::gcSpaceSeparator;
}

} // namespace

bool TScriptSegment::PositionalFormApplies(uint32_t aFeatureTag, int32_t aIndex) const {
    const TGlyphPositioning* record = begin()[aIndex];
    if (Script.Signature == ScriptTag("latn")) {
        if (!IsLetterCategory(record->OriginalGeneralCategory())) {
            return false;
        }
        return WordPositionFeature(BelongsToWord(GetNonMarkGlyphPrev(aIndex)),
                                   BelongsToWord(GetNonMarkGlyphNext(aIndex))) == aFeatureTag;
    }
    if (fBidiClass != TBidiClass::bcRightToLeft && fBidiClass != TBidiClass::bcArabicLetter) {
        return true;
    }
    // Only the neighbours the record's own type looks at are sought: the nearest records that are not
    // transparent and do not act as marks (GetNonMarkGlyphPrev and GetNonMarkGlyphNext, with the joining
    // type asked first, so that most marks are passed over without their glyph).
    const TOpenTypeJoiningTypes type = record->JoiningType();
    const auto records = begin();
    const int32_t count = Count();
    bool previousJoins = false;
    // A record of a type that joins to the one before looks at it, and likewise after.
    if (JoinsToPrevious(type)) {
        for (int32_t i = aIndex - 1; i >= 0; --i) {
            if (const TGlyphPositioning* neighbour = records[i]; IsFormNeighbour(neighbour)) {
                previousJoins = JoinsToNext(neighbour->JoiningType());
                break;
            }
        }
    }
    bool nextJoins = false;
    if (JoinsToNext(type)) {
        for (int32_t i = aIndex + 1; i < count; ++i) {
            if (const TGlyphPositioning* neighbour = records[i]; IsFormNeighbour(neighbour)) {
                nextJoins = JoinsToPrevious(neighbour->JoiningType());
                break;
            }
        }
    }
    return JoiningFormFeature(type, previousJoins, nextJoins) == aFeatureTag;
}

namespace {

// What the glyph class checks learn of a glyph from its code points and the Unicode tables (TSeenGlyphs'
// Judged): whether its lowest code point has Unicode data, and whether that is a nonspacing mark.
enum TGlyphCharacterJudgement : uint32_t { gcjNoCharacter = 1, gcjCharacter, gcjNonspacingCharacter };

// The number of what those judgements are made from, for the thread: they hold while the glyph data
// stamp (which a change of any glyph's code points moves, as they change with the character map) and
// the Unicode tables stay. Never 0.
uint32_t GlyphCharacterEpoch() {
    struct TFrom {
        uint64_t Stamp = 0;
        const TUnicodeNames* Names = nullptr;
        uint64_t NamesSerial = 0;
        bool operator==(const TFrom&) const = default;
    };
    thread_local TFrom tFrom;
    thread_local uint32_t tEpoch = 0;
    const TFrom from{GlyphDataStamp(), GlobalUnicodeNames,
                     GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->ContentSerial() : 0};
    if (tEpoch == 0 || !(from == tFrom)) {
        tFrom = from;
        if (++tEpoch == 0) {
            tEpoch = 1;
        }
    }
    return tEpoch;
}

} // namespace

// The advance width a record of the glyph would have at the segment's layer: the run knows it for a layer
// the glyph has. At a master (or the default one) that answer holds, as the run's own does, while the
// glyph data stamp and the font's default master stay: the checks keep it from segment to segment.
int32_t TScriptSegment::MarkAdvanceWidth(TGlyphContainer* aGlyph) {
    if (aGlyph->Layers() == nullptr) {
        return 0;
    }
    TBaseLayer* layer = fLayerInstance->Layer();
    if (fRoot != nullptr) {
        struct TKept {
            const TGlyphContainer* Glyph = nullptr;
            const TBaseLayer* Layer = nullptr;
            const void* DefaultMaster = nullptr;
            uint64_t Stamp = 0;
            int32_t Width = 0;
        };
        thread_local std::array<TKept, 64> tKept;
        const TFontContainer* font = fRoot->FontContainer();
        const bool keepable =
            (layer == nullptr || layer->IsMaster()) && font != nullptr && aGlyph->FontContainer() == font;
        const void* defaultMaster = nullptr;
        uint64_t stamp = 0;
        TKept* kept = nullptr;
        if (keepable) {
            defaultMaster = font->FontMasters() != nullptr ? font->FontMasters()->DefaultMaster() : nullptr;
            stamp = GlyphDataStamp();
            kept = &tKept[AddressSlot(aGlyph, 58)];
            if (kept->Glyph == aGlyph && kept->Layer == layer && kept->DefaultMaster == defaultMaster &&
                kept->Stamp == stamp) {
                return kept->Width;
            }
        }
        const TRecordLayer& shown = fRoot->RecordLayer(aGlyph, layer);
        if (shown.Layer != nullptr) {
            if (kept != nullptr) {
                *kept = {aGlyph, layer, defaultMaster, stamp, shown.AdvanceWidth};
            }
            return shown.AdvanceWidth;
        }
    }
    const TGlyphPositioning probe(nullptr, aGlyph, layer, nullptr, -1);
    return probe.fAdvanceWidth;
}

void TScriptSegment::ValidateGlyphType() {
    // The checks only warn, into the trace.
    if (!fDebugData->RecordsEnabled()) {
        return;
    }
    const uint32_t epoch = GlyphCharacterEpoch();
    // Asked for once, when a glyph is judged.
    uint64_t unicode = 0;
    bool unicodeKnown = false;
    const auto judge = [&](const TGlyphContainer* aGlyph, TSeenGlyphs::TSlot& aSlot) {
        if (!unicodeKnown && fRoot != nullptr) {
            unicode = fRoot->CharacterMappingGeneration();
            unicodeKnown = true;
        }
        const int32_t codePoint = aGlyph->FirstCodePoint();
        const TUnicodeMapping* mapping = codePoint <= 0     ? nullptr
                                         : fRoot != nullptr ? fRoot->CharacterMapping(codePoint, unicode)
                                                            : TCharacterData::Of(codePoint).Mapping;
        aSlot.Judged = mapping == nullptr ? gcjNoCharacter
                       : mapping->GeneralCategory == TGeneralCategory::gcNonspacingMark
                           ? gcjNonspacingCharacter
                           : gcjCharacter;
        aSlot.Epoch = epoch;
    };
    const auto warn = [this](const TGlyphContainer* aGlyph, TGlyphOpenTypeType aType) {
        switch (aType) {
        case TGlyphOpenTypeType::gotBase:
            fDebugData->StoreWarning(Format(
                u"Character %s is known as a nonspacing mark, but is defined as base.", {aGlyph->Name()}));
            break;
        case TGlyphOpenTypeType::gotLigature:
            fDebugData->StoreWarning(
                Format(u"Character %s is known as a nonspacing mark, but is defined as ligature.",
                       {aGlyph->Name()}));
            break;
        default: {
            const int32_t width = MarkAdvanceWidth(const_cast<TGlyphContainer*>(aGlyph));
            if (width != 0) {
                fDebugData->StoreWarning(
                    Format(u"Glyph %s is marked as nonspacing mark, but has a non-zero advance width: %d.",
                           {aGlyph->Name(), width}));
            }
            break;
        }
        }
    };
    // A base or ligature warns of a nonspacing character, a mark of a width.
    const auto check = [&](const TGlyphContainer* aGlyph, TSeenGlyphs::TSlot& aSlot) {
        if (aSlot.Epoch != epoch) [[unlikely]] {
            judge(aGlyph, aSlot);
        }
        if (aSlot.Judged == gcjNoCharacter) {
            return;
        }
        const TGlyphOpenTypeType type = aGlyph->OTTypeUsed();
        if (type == TGlyphOpenTypeType::gotMark ||
            (aSlot.Judged == gcjNonspacingCharacter &&
             (type == TGlyphOpenTypeType::gotBase || type == TGlyphOpenTypeType::gotLigature))) [[unlikely]] {
            warn(aGlyph, type);
        }
    };
    // Each glyph once, in the order of its first record: as the last glyph names met them, when the
    // records still show those glyphs and the pass that made them was the thread's last; else as new
    // names, which the output names share when the lookups change no glyph.
    std::span<const TSeenGlyphs::TMet> met;
    if (ShowsNamedGlyphs()) {
        met = TSeenGlyphs::MetBy(fNamedPass);
    }
    if (met.empty()) {
        NameGlyphs(false, true);
        met = TSeenGlyphs::MetBy(fNamedPass);
    }
    for (const TSeenGlyphs::TMet& glyph : met) {
        if (glyph.Slot->Glyph != nullptr) {
            check(glyph.Slot->Glyph, *glyph.Slot);
        }
    }
}

void TScriptSegment::AlignCursive() {
    for (TGlyphPositioning* record : *this) {
        if (record->ConnectGlyphCursPrev() != nullptr || !record->NeedsCursAlignment) {
            continue;
        }
        // The walk stops at a record met before: a chain that loops back on itself still ends.
        TGlyphPositioning* last = nullptr;
        std::unordered_set<const TGlyphPositioning*> seen{record};
        for (TGlyphPositioning* next = record->ConnectGlyphCursNext();
             next != nullptr && seen.insert(next).second; next = next->ConnectGlyphCursNext()) {
            if (next->fCursiveAdjust) {
                last = next;
            }
        }
        if (last != nullptr) {
            last->CursForceBaseline();
        }
    }
    for (TGlyphPositioning* record : *this) {
        record->NeedsCursAlignment = false;
    }
}

} // namespace qm
