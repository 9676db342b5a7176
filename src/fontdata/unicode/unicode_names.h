#pragma once
// TUnicodeNames: the process-wide table of Unicode character properties, read once at start-up from a
// file in the layout of UnicodeData.txt and then only read, from any thread. Each listed code point is
// one TUnicodeMapping with its name, General_Category, Canonical_Combining_Class, Bidi_Class,
// decomposition and simple case mappings. The table is sorted by code point when it is loaded, never on
// a lookup, so concurrent lookups (binary searches) need no lock.
//
// The same unit holds the index of canonical decompositions (TCanonicals) and, for each code point, what
// the shaping engine's composition may find for it (CompositionFlags), the General_Category texts,
// the test for characters without visible ink and the reordering of combining marks of the shaping
// engine (SortCanonical, ReorderArabicMarks on a TStableIntegerList).
//
// GlobalUnicodeNames is the one instance; the global font-data module creates and loads it. The
// functions that take no table read it by default; without it (nullptr) they see an empty table.

#include "fontdata/records/value_lists.h"
#include "fontdata/unicode/code_point_flags.h"
#include "rtl/lists.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

class TStream;

enum class TGeneralCategory : uint8_t {
    gcUppercaseLetter,
    gcLowercaseLetter,
    gcTitlecaseLetter,
    gcModifierLetter,
    gcOtherLetter,
    gcNonspacingMark,
    gcSpacingMark,
    gcEnclosingMark,
    gcDecimalNumber,
    gcLetterNumber,
    gcOtherNumber,
    gcConnectorPunctuation,
    gcDashPunctuation,
    gcOpenPunctuation,
    gcClosePunctuation,
    gcInitialPunctuation,
    gcFinalPunctuation,
    gcOtherPunctuation,
    gcMathSymbol,
    gcCurrencySymbol,
    gcModifierSymbol,
    gcOtherSymbol,
    gcSpaceSeparator,
    gcLineSeparator,
    gcParagraphSeparator,
    gcControl,
    gcFormat,
    gcSurrogate,
    gcPrivateUse,
    gcUnassigned
};

// One row of the General_Category table: the two-letter abbreviation of UnicodeData.txt field 2 and the
// description shown to the user.
struct TGeneralCategoryInfo {
    std::u16string_view Abbr;
    TGeneralCategory Cat;
    std::u16string_view Descr;
};
extern const std::array<TGeneralCategoryInfo, 30> TheGeneralCategoryRecord;

enum class TBidiClass : uint8_t {
    bcUnknown,
    bcLeftToRight,
    bcRightToLeft,
    bcArabicLetter,
    bcEuropeanNumber,
    bcEuropeanSeparator,
    bcEuropeanTerminator,
    bcArabicNumber,
    bcCommonSeparator,
    bcNonspacingMark,
    bcBoundaryNeutral,
    bcParagraphSeparator,
    bcSegmentSeparator,
    bcWhiteSpace,
    bcOtherNeutral,
    bcLeftToRightEmbedding,
    bcLeftToRightOverride,
    bcRightToLeftEmbedding,
    bcRightToLeftOverride,
    bcPopDirectionalFormat,
    bcLeftToRightIsolate,
    bcRightToLeftIsolate,
    bcFirstStrongIsolate,
    bcPopDirectionalIsolate
};

enum class TDecompositionType : uint8_t {
    dtNone,
    dtCanonical,
    dtFont,
    dtNoBreak,
    dtInitial,
    dtMedial,
    dtFinal,
    dtIsolated,
    dtCircle,
    dtSuperscript,
    dtSubscript,
    dtVertical,
    dtWide,
    dtNarrow,
    dtSmall,
    dtSquare,
    dtFraction,
    dtCompatibility
};

// The properties of one code point, as one line of UnicodeData.txt gives them.
class TUnicodeMapping {
public:
    int32_t UnicodeValue = 0;
    // "<control>" entries carry their Unicode 1.0 name in brackets: "<control> [NULL]".
    std::u16string UnicodeName;
    // -1 when field 3 is not a decimal number.
    int32_t CanonicalCombiningClass = 0;
    TGeneralCategory GeneralCategory = TGeneralCategory::gcUnassigned;
    TBidiClass BidiClass = TBidiClass::bcUnknown;
    TDecompositionType DecompositionType = TDecompositionType::dtNone;
    // The first four code points of a canonical, positional or <compat> decomposition (-1 past the end
    // of a shorter one); all 0 when none is stored.
    int32_t DecompositionMapping1 = 0;
    int32_t DecompositionMapping2 = 0;
    int32_t DecompositionMapping3 = 0;
    int32_t DecompositionMapping4 = 0;
    // Simple case mappings; -1 when there is none.
    int32_t UppercaseMapping = -1;
    int32_t LowercaseMapping = -1;

    bool IsControl() const { return GeneralCategory == TGeneralCategory::gcControl; }
    bool IsLowerCase() const { return GeneralCategory == TGeneralCategory::gcLowercaseLetter; }
    // Only nonspacing marks; spacing and enclosing marks keep their advance.
    bool RequiresZeroAW() const { return GeneralCategory == TGeneralCategory::gcNonspacingMark; }
    bool RequiresPositiveAW() const;
};

// A character with a canonical decomposition and the first two code points of it (-1 as the second for
// a singleton decomposition).
class TCanonical {
public:
    TCanonical(int32_t unicodeValue, int32_t mapping1, int32_t mapping2, bool composes = false)
        : fUnicodeValue(unicodeValue), fDecompositionMapping1(mapping1), fDecompositionMapping2(mapping2),
          fComposes(composes) {}

    int32_t fUnicodeValue;
    int32_t fDecompositionMapping1;
    int32_t fDecompositionMapping2;
    // A primary composite: canonical composition forms it from its two code points (no singleton, no
    // composition exclusion, no decomposition of or starting with a mark).
    bool fComposes;
};

// Canonical decompositions in code-point order. Reindex (run by the Unicode names after each load)
// indexes the entries by code point and by pair, so that shaping composes without walking the list;
// after any later change to the list the searches walk it, with the same answers.
class TCanonicals : public TObjectList<TCanonical> {
public:
    const TCanonical* ByCodePoint(int32_t codePoint) const;
    // The composition of a base and a mark: the first entry decomposing into exactly these two.
    const TCanonical* Find(int32_t first, int32_t second) const;
    // What canonical composition makes of the pair: the primary composite decomposing into exactly these
    // two (Unicode's composition, as normalization form C composes).
    const TCanonical* Compose(int32_t first, int32_t second) const;
    void Reindex();

private:
    bool Indexed() const {
        return fIndexedCount == Count() && fIndexedFirst == (Count() > 0 ? First() : nullptr);
    }
    std::unordered_map<int32_t, const TCanonical*> fByCodePoint;
    std::unordered_map<uint64_t, const TCanonical*> fByPair;
    std::unordered_map<uint64_t, const TCanonical*> fComposing;
    int32_t fIndexedCount = -1;
    const TCanonical* fIndexedFirst = nullptr;
};

class TUnicodeNames {
public:
    TUnicodeNames();
    TUnicodeNames(const TUnicodeNames&) = delete;
    TUnicodeNames& operator=(const TUnicodeNames&) = delete;
    ~TUnicodeNames();

    // A file that cannot be opened raises EFOpenError.
    void LoadFromFile(const std::u16string& fileName);
    // Replaces the whole content: a byte-order mark selects UTF-8 or UTF-16, otherwise Windows-1252.
    // Malformed lines are skipped.
    void LoadFromStream(TStream& stream);

    // Entries in code-point order.
    int32_t Count() const { return fItems.Count(); }
    const TUnicodeMapping& Items(int32_t index) const { return *fItems.Items(index); }
    const TCanonicals& Canonicals() const { return fCanonicals; }
    // Renewed by every load (NextContentSerial): the entries and their pointers hold while it stays.
    uint64_t ContentSerial() const { return fContentSerial; }

    // What the canonical composition of the shaping engine may find for a code point, made with every
    // load from the entries and the canonical decompositions: a bit that is not set is certain.
    enum TCompositionFlag : uint8_t {
        // An entry with a canonical combining class of 1 or more.
        cfCombining = 0x01,
        // A canonical decomposition (Canonicals().ByCodePoint finds it).
        cfDecomposes = 0x02,
        // The second code point of a canonical decomposition (Canonicals().Find may find it after another).
        cfComposesSecond = 0x04,
    };
    uint8_t CompositionFlags(int32_t codePoint) const {
        return fCompositionFlags.Flags(static_cast<uint32_t>(codePoint));
    }
    bool HasCompositionFlag(int32_t codePoint, TCompositionFlag flag) const {
        return fCompositionFlags.Has(static_cast<uint32_t>(codePoint), flag);
    }

    // Binary searches over the sorted entries.
    const TUnicodeMapping* GetUnicodeCodePointInfo(int32_t codePoint) const;
    std::u16string GetUnicode(int32_t codePoint) const;
    // The name in sentence case ("Latin capital letter A with macron"); in symbol mode a code above
    // U+EFFF is first taken as a symbol-font code.
    std::u16string GetCharacterDescription(int32_t codePoint, bool symbolMode) const;
    std::u16string GetCharacterGeneralCategory(int32_t codePoint, bool symbolMode) const;
    // The code point of the next entry after (or, backward, before) previousCodePoint whose name
    // contains (or, with wholeNameOnly, equals) the text; -1 when none.
    int32_t SearchPartOfName(std::u16string_view searchText, int32_t previousCodePoint, bool matchCase,
                             bool wholeNameOnly, bool searchBackward) const;

private:
    void RebuildCanonicals();
    void RebuildCompositionFlags();

    TObjectList<TUnicodeMapping> fItems;
    TCanonicals fCanonicals;
    TCodePointFlags fCompositionFlags;
    uint64_t fContentSerial;
};

// Set once at start-up by the global font-data module, read afterwards from any thread.
extern TUnicodeNames* GlobalUnicodeNames;

// The row's description; empty for a value outside the table.
std::u16string GeneralCategoryDescription(TGeneralCategory category);
// Exact, case-sensitive match of the abbreviation; gcUnassigned when none matches.
TGeneralCategory GeneralCategoryFromAbbr(std::u16string_view text);

// Characters without visible ink: blanks, controls, format characters, fillers and variation selectors.
bool IsInvisibleCodePoint(int32_t codePoint, const TUnicodeNames* names = GlobalUnicodeNames);

// The code points of CompositionExclusions.txt (the built-in copy): canonical composition never forms
// them, though their decompositions are canonical.
bool IsCompositionExclusion(int32_t codePoint);

// The Arabic marks that the shaping engine moves next to the base: U+0654, U+0655, U+0658, U+06DC,
// U+06E3, U+06E7, U+06E8, U+08D3, U+08F3.
bool IsModifierCombiningMark(int32_t codePoint);

// Canonical ordering of a base and its marks: starters first, then marks by ascending combining class,
// equal classes (and code points without an entry) in their order before sorting (Index).
void SortCanonical(TStableIntegerList& list, const TUnicodeNames* names = GlobalUnicodeNames);
// After SortCanonical, for Arabic: the base, then the class-220 modifier marks, the class-230 modifier
// marks, the shaddas (class 33) and the remaining marks. An empty list raises the list's index error.
void ReorderArabicMarks(TStableIntegerList& list, const TUnicodeNames* names = GlobalUnicodeNames);

} // namespace qm
