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

// A record the run made for a character the font lacks: it shows the font's first glyph and is left
// out of substitutions, but normalization may still find the character's parts in the font.
bool IsMissingCharacter(TFontContainer* aFont, const TGlyphPositioning* aRecord) {
    return !aRecord->IncludeGSUB && aRecord->OriginalCodepoint() > 0 && aFont != nullptr &&
           aFont->Count() > 0 && aRecord->fGlyph == aFont->Items(0) &&
           MappedGlyph(aFont, aRecord->OriginalCodepoint()) == nullptr;
}

// A record of a character that normalization and the character-level steps take as it stands.
bool IsNormalizable(TFontContainer* aFont, const TGlyphPositioning* aRecord) {
    return aRecord->UnicodeMapping() != nullptr &&
           (aRecord->IncludeGSUB || IsMissingCharacter(aFont, aRecord));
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

// A mark by its General_Category (Mn, Mc, Me), as normalization takes marks.
bool IsUnicodeMark(const TGlyphPositioning* aRecord) {
    if (aRecord->UnicodeMapping() == nullptr) {
        return false;
    }
    const TGeneralCategory category = aRecord->UnicodeMapping()->GeneralCategory;
    return category == TGeneralCategory::gcNonspacingMark || category == TGeneralCategory::gcSpacingMark ||
           category == TGeneralCategory::gcEnclosingMark;
}

bool IsVariationSelector(int32_t aCodePoint) {
    return (aCodePoint >= 0xFE00 && aCodePoint <= 0xFE0F) || (aCodePoint >= 0xE0100 && aCodePoint <= 0xE01EF);
}

// A cluster (a character and the marks after it) that holds a variation selector is left as it stands:
// the selector asks for the glyph of that very sequence.
bool ClusterHasVariationSelector(const std::vector<TGlyphPositioning*>& aRecords, int32_t aIndex) {
    int32_t start = aIndex;
    while (start > 0 && IsUnicodeMark(aRecords[static_cast<size_t>(start)])) {
        --start;
    }
    for (auto k = static_cast<size_t>(start); k < aRecords.size(); ++k) {
        if (k > static_cast<size_t>(start) && !IsUnicodeMark(aRecords[k])) {
            break;
        }
        if (IsVariationSelector(aRecords[k]->OriginalCodepoint())) {
            return true;
        }
    }
    return false;
}

// The combining class by which marks are put in order: Unicode's, with the fixed-position classes of
// Hebrew in the order of the SBL Hebrew manual, shadda before the other Arabic harakat, the Thai
// U+0E38/U+0E39 before PHINTHU, the Telugu length marks and the Tibetan vowel signs moved, and a few marks
// sent to the end of their run (HarfBuzz's modified combining classes).
uint8_t ModifiedCombiningClass(int32_t aCodePoint, int32_t aClass) {
    if (aCodePoint == 0x1A60 || aCodePoint == 0x0FC6) {
        return 254;
    }
    if (aCodePoint == 0x0F39) {
        return 127;
    }
    // Hebrew classes 10 to 26, then Arabic 27 to 35.
    static constexpr uint8_t kHebrewArabic[] = {22, 15, 16, 17, 23, 18, 19, 20, 21, 14, 24, 12, 25,
                                                13, 10, 11, 26, 28, 29, 30, 31, 32, 33, 27, 34, 35};
    if (aClass >= 10 && aClass <= 35) {
        return kHebrewArabic[aClass - 10];
    }
    switch (aClass) {
    case 84:
        return 4;
    case 91:
        return 5;
    case 103:
        return 3;
    case 130:
        return 132;
    case 132:
        return 131;
    default:
        return aClass >= 0 && aClass <= 255 ? static_cast<uint8_t>(aClass) : 0;
    }
}

// Marks reordered beyond this many in a row are left as they stand.
constexpr size_t kMaxReorderedMarks = 32;

// After the sort of a run of Arabic marks [aStart, aEnd): the modifier combining marks of class 220, then
// those of 230, move to the front of the run, and take classes below every haraka, so that the run stays
// in ascending order (HarfBuzz's Arabic mark reordering). True when a record moved.
bool MoveModifierMarksFirst(std::vector<TGlyphPositioning*>& aRecords, std::vector<uint8_t>& aClasses,
                            size_t aStart, size_t aEnd) {
    bool moved = false;
    size_t start = aStart;
    size_t i = aStart;
    for (const uint8_t cc : {uint8_t{220}, uint8_t{230}}) {
        while (i < aEnd && aClasses[i] < cc) {
            ++i;
        }
        if (i == aEnd) {
            break;
        }
        if (aClasses[i] > cc) {
            continue;
        }
        size_t j = i;
        while (j < aEnd && aClasses[j] == cc && IsModifierCombiningMark(aRecords[j]->OriginalCodepoint())) {
            ++j;
        }
        if (i == j) {
            continue;
        }
        const auto at = [](auto& aVector, size_t aIndex) {
            return aVector.begin() + static_cast<ptrdiff_t>(aIndex);
        };
        moved = moved || i != start;
        std::rotate(at(aRecords, start), at(aRecords, i), at(aRecords, j));
        std::rotate(at(aClasses, start), at(aClasses, i), at(aClasses, j));
        const size_t newStart = start + (j - i);
        for (; start < newStart; ++start) {
            aClasses[start] = cc == 220 ? 25 : 26;
        }
        i = j;
    }
    return moved;
}

// The canonical decomposition of aCodePoint into characters the font has, into aParts: with aShortest
// the first part is kept as soon as the font has it, else it decomposes as far as it can. False when the
// font lacks the second part or neither has nor can decompose the first.
bool DecomposeWithFont(TFontContainer* aFont, const TCanonicals& aCanonicals, bool aShortest,
                       int32_t aCodePoint, std::vector<int32_t>& aParts, int aDepth = 0) {
    const TCanonical* canonical = aDepth < 32 ? aCanonicals.ByCodePoint(aCodePoint) : nullptr;
    if (canonical == nullptr) {
        return false;
    }
    const int32_t first = canonical->fDecompositionMapping1;
    const int32_t second = canonical->fDecompositionMapping2;
    if (second >= 0 && MappedGlyph(aFont, second) == nullptr) {
        return false;
    }
    const bool hasFirst = MappedGlyph(aFont, first) != nullptr;
    const size_t before = aParts.size();
    if (!(aShortest && hasFirst) &&
        DecomposeWithFont(aFont, aCanonicals, aShortest, first, aParts, aDepth + 1)) {
        if (second >= 0) {
            aParts.push_back(second);
        }
        return true;
    }
    aParts.resize(before);
    if (!hasFirst) {
        return false;
    }
    aParts.push_back(first);
    if (second >= 0) {
        aParts.push_back(second);
    }
    return true;
}

// The Hebrew presentation forms that canonical composition excludes, for fonts that place no marks
// through GPOS: a letter with dagesh, a few with another point, shin and sin with their dots.
int32_t HebrewPresentationForm(int32_t aBase, int32_t aMark) {
    // U+05D0 .. U+05EA with dagesh (0: none encoded).
    static constexpr int32_t kDageshForms[] = {0xFB30, 0xFB31, 0xFB32, 0xFB33, 0xFB34, 0xFB35, 0xFB36,
                                               0x0000, 0xFB38, 0xFB39, 0xFB3A, 0xFB3B, 0xFB3C, 0x0000,
                                               0xFB3E, 0x0000, 0xFB40, 0xFB41, 0x0000, 0xFB43, 0xFB44,
                                               0x0000, 0xFB46, 0xFB47, 0xFB48, 0xFB49, 0xFB4A};
    switch (aMark) {
    case 0x05B4:
        return aBase == 0x05D9 ? 0xFB1D : -1;
    case 0x05B7:
        return aBase == 0x05F2 ? 0xFB1F : aBase == 0x05D0 ? 0xFB2E : -1;
    case 0x05B8:
        return aBase == 0x05D0 ? 0xFB2F : -1;
    case 0x05B9:
        return aBase == 0x05D5 ? 0xFB4B : -1;
    case 0x05BC:
        if (aBase >= 0x05D0 && aBase <= 0x05EA) {
            const int32_t form = kDageshForms[aBase - 0x05D0];
            return form != 0 ? form : -1;
        }
        return aBase == 0xFB2A ? 0xFB2C : aBase == 0xFB2B ? 0xFB2D : -1;
    case 0x05BF:
        return aBase == 0x05D1 ? 0xFB4C : aBase == 0x05DB ? 0xFB4D : aBase == 0x05E4 ? 0xFB4E : -1;
    case 0x05C1:
        return aBase == 0x05E9 ? 0xFB2A : aBase == 0xFB49 ? 0xFB2C : -1;
    case 0x05C2:
        return aBase == 0x05E9 ? 0xFB2B : aBase == 0xFB49 ? 0xFB2D : -1;
    default:
        return -1;
    }
}

// Default_Ignorable_Code_Point as shapers hide it: the Hangul fillers, which fonts draw as spacing
// glyphs, are not hidden.
bool IsDefaultIgnorable(int32_t aCodePoint) {
    switch (aCodePoint >> 8) {
    case 0x00:
        return aCodePoint == 0x00AD;
    case 0x03:
        return aCodePoint == 0x034F;
    case 0x06:
        return aCodePoint == 0x061C;
    case 0x17:
        return aCodePoint == 0x17B4 || aCodePoint == 0x17B5;
    case 0x18:
        return aCodePoint >= 0x180B && aCodePoint <= 0x180E;
    case 0x20:
        return (aCodePoint >= 0x200B && aCodePoint <= 0x200F) ||
               (aCodePoint >= 0x202A && aCodePoint <= 0x202E) ||
               (aCodePoint >= 0x2060 && aCodePoint <= 0x206F);
    case 0xFE:
        return (aCodePoint >= 0xFE00 && aCodePoint <= 0xFE0F) || aCodePoint == 0xFEFF;
    case 0xFF:
        return aCodePoint >= 0xFFF0 && aCodePoint <= 0xFFF8;
    default:
        return (aCodePoint >= 0x1D173 && aCodePoint <= 0x1D17A) ||
               (aCodePoint >= 0xE0000 && aCodePoint <= 0xE0FFF);
    }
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
    NormalizeCanonical();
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
        record->ReplaceGlyph(glyph, fLayerInstance.Layer());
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
    const bool thai = Script.Signature == ScriptTag("thai");
    if (fRoot == nullptr || (!thai && Script.Signature != ScriptTag("lao "))) {
        return;
    }
    TFontContainer* font = fRoot->FontContainer();
    // SARA AM (U+0E33, Lao U+0EB3) is NIKHAHIT and SARA AA; the NIKHAHIT then moves back over the
    // above-base marks before it, as Uniscribe and HarfBuzz show it. The Lao characters are the Thai ones
    // plus 0x80.
    const int32_t offset = thai ? 0 : 0x80;
    const auto isAboveBaseMark = [](int32_t aCodePoint) {
        const int32_t thaiCode = aCodePoint & ~0x80;
        return (aCodePoint >> 8) == 0x0E &&
               ((thaiCode >= 0x0E34 && thaiCode <= 0x0E37) || (thaiCode >= 0x0E47 && thaiCode <= 0x0E4E) ||
                thaiCode == 0x0E31 || thaiCode == 0x0E3B);
    };
    for (int32_t i = 0; i < Count(); ++i) {
        TGlyphPositioning* am = Items(i);
        if (am->OriginalCodepoint() != 0x0E33 + offset || !IsNormalizable(font, am)) {
            continue;
        }
        const int32_t nikhahitCode = 0x0E4D + offset;
        const int32_t aaCode = 0x0E32 + offset;
        TGlyphContainer* nikhahit = MappedOrFirstGlyph(font, nikhahitCode);
        TGlyphContainer* aa = MappedOrFirstGlyph(font, aaCode);
        if (nikhahit == nullptr || aa == nullptr) {
            return;
        }
        int32_t start = i;
        while (start > 0 && IsNormalizable(font, Items(start - 1)) &&
               isAboveBaseMark(Items(start - 1)->OriginalCodepoint())) {
            --start;
        }
        // The AM's character follows the NIKHAHIT, wherever that lands.
        TGlyphPositioning* first = InsertCharacterRecord(start, nikhahitCode, nikhahit, am->fSmartChar);
        InsertCharacterRecord(i + 2, aaCode, aa, nullptr);
        DeleteRecord(i + 1, first);
        if (fDebugData->RecordsEnabled()) {
            fDebugData->StoreInfo(
                TextAround(u"Analyze characters; index ", i,
                           thai ? u" :saraam-thai -> nikhahitcomb-thai and saraaa-thai"
                                : u" : vowelsignam-lao -> niggahitacomb-lao and vowelsignaa-lao"));
        }
        ++i;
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
            Insert(i, new TGlyphPositioning(this, circle, fLayerInstance.Layer(), nullptr,
                                            circle->PreferredCodePoint(), circleCharacter));
            if (fDebugData->RecordsEnabled()) {
                fDebugData->StoreInvalidCombiningMarks(TextAround(u"Inserted dotted circle at index ", i,
                                                                  u" because of invalid combining marks"));
            }
            ++i; // the mark itself
        }
    }
}

TGlyphPositioning* TScriptSegment::InsertCharacterRecord(int32_t aIndex, int32_t aCodePoint,
                                                         TGlyphContainer* aGlyph, TSmartChar* aSmartChar) {
    auto* record = new TGlyphPositioning(this, aGlyph, fLayerInstance.Layer(), aSmartChar, aCodePoint);
    Insert(aIndex, record);
    return record;
}

void TScriptSegment::NormalizeCanonical() {
    if (GlobalUnicodeNames == nullptr || fRoot == nullptr || Count() == 0) {
        return;
    }
    DecomposeForFont();
    std::vector<uint8_t> classes;
    if (ReorderMarks(classes)) {
        ComposeForFont(classes);
    }
}

void TScriptSegment::DecomposeForFont() {
    TFontContainer* font = fRoot->FontContainer();
    const TUnicodeNames& names = *GlobalUnicodeNames;
    const TCanonicals& canonicals = names.Canonicals();
    std::vector<int32_t> parts;
    for (int32_t i = 0; i < Count(); ++i) {
        const TGlyphPositioning* record = Items(i);
        if (!names.HasCompositionFlag(record->OriginalCodepoint(), TUnicodeNames::cfDecomposes) ||
            !IsNormalizable(font, record)) {
            continue;
        }
        // A character with marks after it, and each of those marks, decomposes as far as the font has
        // the parts; any other character only when the font lacks it, into the fewest parts it has.
        const bool inCluster = IsUnicodeMark(record) || (i + 1 < Count() && IsUnicodeMark(Items(i + 1)));
        if (!inCluster && MappedGlyph(font, record->OriginalCodepoint()) != nullptr) {
            continue;
        }
        if (inCluster && ClusterHasVariationSelector(Vector(), i)) {
            continue;
        }
        parts.clear();
        if (!DecomposeWithFont(font, canonicals, !inCluster, record->OriginalCodepoint(), parts)) {
            continue;
        }
        const bool recording = fDebugData->RecordsEnabled();
        std::u16string& text = EmptyTraceText();
        if (recording) {
            text.append(u"Index ")
                .append(IntToStr(i))
                .append(u" : ")
                .append(record->GlyphName())
                .append(u" ->");
        }
        TGlyphPositioning* first = nullptr;
        for (size_t k = 0; k < parts.size(); ++k) {
            TGlyphContainer* glyph = MappedGlyph(font, parts[k]);
            TGlyphPositioning* part = InsertCharacterRecord(i + 1 + static_cast<int32_t>(k), parts[k], glyph,
                                                            k == 0 ? record->fSmartChar : nullptr);
            GlyphShown(glyph);
            first = first != nullptr ? first : part;
            if (recording) {
                text.append(u" ").append(glyph->Name());
            }
        }
        DeleteRecord(i, first);
        if (recording) {
            fDebugData->StoreNormalization(text);
        }
        i += static_cast<int32_t>(parts.size()) - 1;
    }
}

bool TScriptSegment::ReorderMarks(std::vector<uint8_t>& aClasses) {
    // The classes by which marks reorder, 0 for every record that is no mark; none when the segment has
    // no mark at all (there is nothing to reorder or compose).
    // Most segments have none: the classes are made only from the first mark on.
    TFontContainer* font = fRoot->FontContainer();
    bool anyMark = false;
    for (int32_t i = 0; i < Count(); ++i) {
        const TGlyphPositioning* record = Items(i);
        if (IsUnicodeMark(record) && IsNormalizable(font, record)) {
            if (!anyMark) {
                aClasses.assign(static_cast<size_t>(Count()), 0);
                anyMark = true;
            }
            aClasses[static_cast<size_t>(i)] = ModifiedCombiningClass(
                record->OriginalCodepoint(), record->UnicodeMapping()->CanonicalCombiningClass);
        }
    }
    if (!anyMark) {
        return false;
    }
    std::vector<TGlyphPositioning*>& records = RawItems();
    const bool arabic = Script.Signature == ScriptTag("arab");
    for (size_t i = 0; i < aClasses.size(); ++i) {
        if (aClasses[i] == 0) {
            continue;
        }
        size_t end = i + 1;
        while (end < aClasses.size() && aClasses[end] != 0) {
            ++end;
        }
        // Longer runs of marks are left as they are, as HarfBuzz leaves them.
        if (end - i <= kMaxReorderedMarks) {
            const bool recording = fDebugData->RecordsEnabled();
            bool moved = false;
            // Stable insertion sort by class: each record moves before the first one of a higher class.
            for (size_t k = i + 1; k < end; ++k) {
                size_t j = k;
                while (j > i && aClasses[j - 1] > aClasses[k]) {
                    --j;
                }
                if (j != k) {
                    std::rotate(records.begin() + static_cast<ptrdiff_t>(j),
                                records.begin() + static_cast<ptrdiff_t>(k),
                                records.begin() + static_cast<ptrdiff_t>(k + 1));
                    std::rotate(aClasses.begin() + static_cast<ptrdiff_t>(j),
                                aClasses.begin() + static_cast<ptrdiff_t>(k),
                                aClasses.begin() + static_cast<ptrdiff_t>(k + 1));
                    moved = true;
                }
            }
            if (arabic) {
                moved = MoveModifierMarksFirst(records, aClasses, i, end) || moved;
            }
            if (moved && recording) {
                fDebugData->StoreNormalization(
                    TextAround(u"Reordered marks from index ", static_cast<int32_t>(i), u""));
            }
        }
        i = end;
    }
    return true;
}

void TScriptSegment::ComposeForFont(std::vector<uint8_t>& aClasses) {
    TFontContainer* font = fRoot->FontContainer();
    const TUnicodeNames& names = *GlobalUnicodeNames;
    const TCanonicals& canonicals = names.Canonicals();
    const bool hebrew = Script.Signature == ScriptTag("hebr");
    // A mark composes with the last starter (a record of class 0) when nothing between them has a class
    // as high as its own, canonical composition gives a character of both, and the font has it.
    int32_t starter = 0;
    for (int32_t i = 1; i < Count(); ++i) {
        const TGlyphPositioning* record = Items(i);
        if (IsUnicodeMark(record) && IsNormalizable(font, record) &&
            (starter == i - 1 || aClasses[static_cast<size_t>(i - 1)] < aClasses[static_cast<size_t>(i)])) {
            const TGlyphPositioning* base = Items(starter);
            int32_t composed = -1;
            if (IsNormalizable(font, base)) {
                if (names.HasCompositionFlag(record->OriginalCodepoint(), TUnicodeNames::cfComposesSecond)) {
                    const TCanonical* canonical =
                        canonicals.Compose(base->OriginalCodepoint(), record->OriginalCodepoint());
                    composed = canonical != nullptr ? canonical->fUnicodeValue : -1;
                }
                if (composed < 0 && hebrew && !fGposMarkFeature) {
                    composed = HebrewPresentationForm(base->OriginalCodepoint(), record->OriginalCodepoint());
                }
            }
            TGlyphContainer* glyph = composed >= 0 ? MappedGlyph(font, composed) : nullptr;
            if (glyph != nullptr) {
                const bool recording = fDebugData->RecordsEnabled();
                std::u16string& text = EmptyTraceText();
                if (recording) {
                    text.append(u"Index ").append(IntToStr(starter)).append(u" : ").append(base->GlyphName());
                    text.append(u" ").append(record->GlyphName()).append(u" -> ").append(glyph->Name());
                }
                auto replacement = std::make_unique<TGlyphPositioning>(this, glyph, fLayerInstance.Layer(),
                                                                       base->fSmartChar, composed);
                TGlyphPositioning* made = replacement.get();
                ReplaceRecord(starter, std::move(replacement));
                GlyphShown(glyph);
                DeleteRecord(i, made);
                aClasses.erase(aClasses.begin() + i);
                if (recording) {
                    fDebugData->StoreNormalization(text);
                }
                --i;
                continue;
            }
        }
        if (aClasses[static_cast<size_t>(i)] == 0) {
            starter = i;
        }
    }
}

void TScriptSegment::HideDefaultIgnorables() {
    if (fRoot == nullptr || Count() == 0) {
        return;
    }
    TFontContainer* font = fRoot->FontContainer();
    TGlyphContainer* space = nullptr;
    bool spaceFound = false;
    for (int32_t i = 0; i < Count(); ++i) {
        TGlyphPositioning* record = Items(i);
        if (!IsDefaultIgnorable(record->OriginalCodepoint()) ||
            !(record->IncludeGSUB || IsMissingCharacter(font, record))) {
            continue;
        }
        // A substitution that gave the character another glyph shows that glyph.
        if (record->fGlyph != MappedOrFirstGlyph(font, record->OriginalCodepoint())) {
            continue;
        }
        if (!spaceFound) {
            space = MappedGlyph(font, 0x20);
            spaceFound = true;
        }
        if (fDebugData->RecordsEnabled()) {
            fDebugData->StoreInfo(TextAround(u"Default ignorable character hidden at index ", i, u""));
        }
        if (space == nullptr) {
            DeleteRecord(i, i > 0 ? Items(i - 1) : (i + 1 < Count() ? Items(i + 1) : nullptr));
            --i;
            continue;
        }
        // The blank glyph without advance: it keeps the character's place in the run.
        record->ReplaceGlyph(space, fLayerInstance.Layer());
        GlyphShown(space);
        record->fAdvanceWidth = 0;
        record->fXAdvance = 0;
        record->fYAdvance = 0;
        record->fXPlacementVal = 0;
        record->fXPlacementMrk = 0;
        record->fYPlacement = 0;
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
    TBaseLayer* layer = fLayerInstance.Layer();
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
