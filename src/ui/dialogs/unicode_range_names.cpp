/*
 * Turns a bit number and an OS/2 table version into the name of a Unicode range, builds the
 * dialog's list from those names, and reads or writes single bits in the four 32-bit range words.
 * Each name table is indexed by bit number, so a row's position is its meaning and a reserved bit
 * between named ones keeps its place as nullptr. A name request picks the table by version and
 * falls back to the reserved name when the table has nothing for the bit. The list asks for all
 * 128 names, and the bit functions share one mapping from bit to word.
 */
#include "ui/dialogs/unicode_range_names.h"

#include "rtl/strings.h"

#include <algorithm>
#include <span>

namespace qm {

namespace {

// The block names of the OpenType OS/2 specification's ulUnicodeRange tables; nullptr marks a bit the
// version leaves reserved.
// Version 1 (Unicode 1.1): bits 0 to 69.
constexpr const char16_t* kRangeNamesVersion1[] = {
    /*   0 */ u"Basic Latin",
    /*   1 */ u"Latin-1 Supplement",
    /*   2 */ u"Latin Extended-A",
    /*   3 */ u"Latin Extended-B",
    /*   4 */ u"IPA Extensions",
    /*   5 */ u"Spacing Modifier Letters",
    /*   6 */ u"Combining Diacritical Marks",
    /*   7 */ u"Basic Greek",
    /*   8 */ u"Greek Symbols And Coptic",
    /*   9 */ u"Cyrillic",
    /*  10 */ u"Armenian",
    /*  11 */ u"Basic Hebrew",
    /*  12 */ u"Hebrew Extended (A and B blocks combined)",
    /*  13 */ u"Basic Arabic",
    /*  14 */ u"Arabic Extended",
    /*  15 */ u"Devanagari",
    /*  16 */ u"Bengali",
    /*  17 */ u"Gurmukhi",
    /*  18 */ u"Gujarati",
    /*  19 */ u"Oriya",
    /*  20 */ u"Tamil",
    /*  21 */ u"Telugu",
    /*  22 */ u"Kannada",
    /*  23 */ u"Malayalam",
    /*  24 */ u"Thai",
    /*  25 */ u"Lao",
    /*  26 */ u"Basic Georgian",
    /*  27 */ u"Georgian Extended",
    /*  28 */ u"Hangul Jamo",
    /*  29 */ u"Latin Extended Additional",
    /*  30 */ u"Greek Extended",
    /*  31 */ u"General Punctuation",
    /*  32 */ u"Superscripts And Subscripts",
    /*  33 */ u"Currency Symbols",
    /*  34 */ u"Combining Diacritical Marks For Symbols",
    /*  35 */ u"Letterlike Symbols",
    /*  36 */ u"Number Forms",
    /*  37 */ u"Arrows",
    /*  38 */ u"Mathematical Operators",
    /*  39 */ u"Miscellaneous Technical",
    /*  40 */ u"Control Pictures",
    /*  41 */ u"Optical Character Recognition",
    /*  42 */ u"Enclosed Alphanumerics",
    /*  43 */ u"Box Drawing",
    /*  44 */ u"Block Elements",
    /*  45 */ u"Geometric Shapes",
    /*  46 */ u"Miscellaneous Symbols",
    /*  47 */ u"Dingbats",
    /*  48 */ u"CJK Symbols And Punctuation",
    /*  49 */ u"Hiragana",
    /*  50 */ u"Katakana",
    /*  51 */ u"Bopomofo",
    /*  52 */ u"Hangul Compatibility Jamo",
    /*  53 */ u"CJK Miscellaneous",
    /*  54 */ u"Enclosed CJK Letters And Months",
    /*  55 */ u"CJK Compatibility",
    /*  56 */ u"Hangul",
    /*  57 */ nullptr,
    /*  58 */ nullptr,
    /*  59 */ u"CJK Unified Ideographs",
    /*  60 */ u"Private Use Area",
    /*  61 */ u"CJK Compatibility Ideographs",
    /*  62 */ u"Alphabetic Presentation Forms",
    /*  63 */ u"Arabic Presentation Forms-A",
    /*  64 */ u"Combining Half Marks",
    /*  65 */ u"CJK Compatibility Forms",
    /*  66 */ u"Small Form Variants",
    /*  67 */ u"Arabic Presentation Forms-B",
    /*  68 */ u"Halfwidth And Fullwidth Forms",
    /*  69 */ u"Specials",
};

// Version 2 (OpenType 1.3): bits 0 to 83; the Unicode 1.1 sub-blocks of Greek, Hebrew, Arabic and
// Georgian are gone.
constexpr const char16_t* kRangeNamesVersion2[] = {
    /*   0 */ u"Basic Latin",
    /*   1 */ u"Latin-1 Supplement",
    /*   2 */ u"Latin Extended-A",
    /*   3 */ u"Latin Extended-B",
    /*   4 */ u"IPA Extensions",
    /*   5 */ u"Spacing Modifier Letters",
    /*   6 */ u"Combining Diacritical Marks",
    /*   7 */ u"Greek",
    /*   8 */ nullptr,
    /*   9 */ u"Cyrillic",
    /*  10 */ u"Armenian",
    /*  11 */ u"Hebrew",
    /*  12 */ nullptr,
    /*  13 */ u"Arabic",
    /*  14 */ nullptr,
    /*  15 */ u"Devanagari",
    /*  16 */ u"Bengali",
    /*  17 */ u"Gurmukhi",
    /*  18 */ u"Gujarati",
    /*  19 */ u"Oriya",
    /*  20 */ u"Tamil",
    /*  21 */ u"Telugu",
    /*  22 */ u"Kannada",
    /*  23 */ u"Malayalam",
    /*  24 */ u"Thai",
    /*  25 */ u"Lao",
    /*  26 */ u"Georgian",
    /*  27 */ nullptr,
    /*  28 */ u"Hangul Jamo",
    /*  29 */ u"Latin Extended Additional",
    /*  30 */ u"Greek Extended",
    /*  31 */ u"General Punctuation",
    /*  32 */ u"Superscripts And Subscripts",
    /*  33 */ u"Currency Symbols",
    /*  34 */ u"Combining Diacritical Marks For Symbols",
    /*  35 */ u"Letterlike Symbols",
    /*  36 */ u"Number Forms",
    /*  37 */ u"Arrows",
    /*  38 */ u"Mathematical Operators",
    /*  39 */ u"Miscellaneous Technical",
    /*  40 */ u"Control Pictures",
    /*  41 */ u"Optical Character Recognition",
    /*  42 */ u"Enclosed Alphanumerics",
    /*  43 */ u"Box Drawing",
    /*  44 */ u"Block Elements",
    /*  45 */ u"Geometric Shapes",
    /*  46 */ u"Miscellaneous Symbols",
    /*  47 */ u"Dingbats",
    /*  48 */ u"CJK Symbols And Punctuation",
    /*  49 */ u"Hiragana",
    /*  50 */ u"Katakana",
    /*  51 */ u"Bopomofo",
    /*  52 */ u"Hangul Compatibility Jamo",
    /*  53 */ u"CJK Miscellaneous",
    /*  54 */ u"Enclosed CJK Letters And Months",
    /*  55 */ u"CJK Compatibility",
    /*  56 */ u"Hangul",
    /*  57 */ u"Surrogates",
    /*  58 */ nullptr,
    /*  59 */ u"CJK Unified Ideographs",
    /*  60 */ u"Private Use Area",
    /*  61 */ u"CJK Compatibility Ideographs",
    /*  62 */ u"Alphabetic Presentation Forms",
    /*  63 */ u"Arabic Presentation Forms-A",
    /*  64 */ u"Combining Half Marks",
    /*  65 */ u"CJK Compatibility Forms",
    /*  66 */ u"Small Form Variants",
    /*  67 */ u"Arabic Presentation Forms-B",
    /*  68 */ u"Halfwidth And Fullwidth Forms",
    /*  69 */ u"Specials",
    /*  70 */ u"Tibetan",
    /*  71 */ u"Syriac",
    /*  72 */ u"Thaana",
    /*  73 */ u"Sinhala",
    /*  74 */ u"Myanmar",
    /*  75 */ u"Ethiopic",
    /*  76 */ u"Cherokee",
    /*  77 */ u"Unified Canadian Aboriginal Syllabics",
    /*  78 */ u"Ogham",
    /*  79 */ u"Runic",
    /*  80 */ u"Khmer",
    /*  81 */ u"Mongolian",
    /*  82 */ u"Braille Patterns",
    /*  83 */ u"Yi Syllables, Yi Radicals",
};

// Version 3 (OpenType 1.4, Unicode 3.2): bits 0 to 92; bit 53 is no longer CJK Miscellaneous.
constexpr const char16_t* kRangeNamesVersion3[] = {
    /*   0 */ u"Basic Latin",
    /*   1 */ u"Latin-1 Supplement",
    /*   2 */ u"Latin Extended-A",
    /*   3 */ u"Latin Extended-B",
    /*   4 */ u"IPA Extensions",
    /*   5 */ u"Spacing Modifier Letters",
    /*   6 */ u"Combining Diacritical Marks",
    /*   7 */ u"Greek and Coptic",
    /*   8 */ nullptr,
    /*   9 */ u"Cyrillic, Cyrillic Supplementary",
    /*  10 */ u"Armenian",
    /*  11 */ u"Hebrew",
    /*  12 */ nullptr,
    /*  13 */ u"Arabic",
    /*  14 */ nullptr,
    /*  15 */ u"Devanagari",
    /*  16 */ u"Bengali",
    /*  17 */ u"Gurmukhi",
    /*  18 */ u"Gujarati",
    /*  19 */ u"Oriya",
    /*  20 */ u"Tamil",
    /*  21 */ u"Telugu",
    /*  22 */ u"Kannada",
    /*  23 */ u"Malayalam",
    /*  24 */ u"Thai",
    /*  25 */ u"Lao",
    /*  26 */ u"Georgian",
    /*  27 */ nullptr,
    /*  28 */ u"Hangul Jamo",
    /*  29 */ u"Latin Extended Additional",
    /*  30 */ u"Greek Extended",
    /*  31 */ u"General Punctuation",
    /*  32 */ u"Superscripts And Subscripts",
    /*  33 */ u"Currency Symbols",
    /*  34 */ u"Combining Diacritical Marks For Symbols",
    /*  35 */ u"Letterlike Symbols",
    /*  36 */ u"Number Forms",
    /*  37 */ u"Arrows, Supplemental Arrows-A, Supplemental Arrows-B",
    /*  38 */
    u"Mathematical Operators, Supplemental Mathematical Operators, Miscellaneous Mathematical Symbols-A, "
    u"Miscellaneous Mathematical Symbols-B",
    /*  39 */ u"Miscellaneous Technical",
    /*  40 */ u"Control Pictures",
    /*  41 */ u"Optical Character Recognition",
    /*  42 */ u"Enclosed Alphanumerics",
    /*  43 */ u"Box Drawing",
    /*  44 */ u"Block Elements",
    /*  45 */ u"Geometric Shapes",
    /*  46 */ u"Miscellaneous Symbols",
    /*  47 */ u"Dingbats",
    /*  48 */ u"CJK Symbols And Punctuation",
    /*  49 */ u"Hiragana",
    /*  50 */ u"Katakana, Katakana Phonetic Extensions",
    /*  51 */ u"Bopomofo, Bopomofo Extended",
    /*  52 */ u"Hangul Compatibility Jamo",
    /*  53 */ nullptr,
    /*  54 */ u"Enclosed CJK Letters And Months",
    /*  55 */ u"CJK Compatibility",
    /*  56 */ u"Hangul Syllables",
    /*  57 */
    u"Non-Plane 0 - implies that there is at least one codepoint beyond the Basic Multilingual Plane that is "
    u"supported by this font.",
    /*  58 */ nullptr,
    /*  59 */
    u"CJK Unified Ideographs, CJK Radicals Supplement, Kangxi Radicals, Ideographic Description Characters, "
    u"CJK Unified Ideographs Extension A, CJK Unified Ideographs Extension B, Kanbun",
    /*  60 */ u"Private Use Area",
    /*  61 */ u"CJK Compatibility Ideographs, CJK Compatibility Ideographs Supplement",
    /*  62 */ u"Alphabetic Presentation Forms",
    /*  63 */ u"Arabic Presentation Forms-A",
    /*  64 */ u"Combining Half Marks",
    /*  65 */ u"CJK Compatibility Forms",
    /*  66 */ u"Small Form Variants",
    /*  67 */ u"Arabic Presentation Forms-B",
    /*  68 */ u"Halfwidth And Fullwidth Forms",
    /*  69 */ u"Specials",
    /*  70 */ u"Tibetan",
    /*  71 */ u"Syriac",
    /*  72 */ u"Thaana",
    /*  73 */ u"Sinhala",
    /*  74 */ u"Myanmar",
    /*  75 */ u"Ethiopic",
    /*  76 */ u"Cherokee",
    /*  77 */ u"Unified Canadian Aboriginal Syllabics",
    /*  78 */ u"Ogham",
    /*  79 */ u"Runic",
    /*  80 */ u"Khmer",
    /*  81 */ u"Mongolian",
    /*  82 */ u"Braille Patterns",
    /*  83 */ u"Yi Syllables, Yi Radicals",
    /*  84 */ u"Tagalog, Hanunoo, Buhid, Tagbanwa",
    /*  85 */ u"Old Italic",
    /*  86 */ u"Gothic",
    /*  87 */ u"Deseret",
    /*  88 */ u"Byzantine Musical Symbols, Musical Symbols",
    /*  89 */ u"Mathematical Alphanumeric Symbols",
    /*  90 */ u"Private Use (plane 15), Private Use (plane 16)",
    /*  91 */ u"Variation Selectors",
    /*  92 */ u"Tags",
};

// Version 4 and later (OpenType 1.5, Unicode 5.1): every bit.
constexpr const char16_t* kRangeNamesVersion4[] = {
    /*   0 */ u"Basic Latin",
    /*   1 */ u"Latin-1 Supplement",
    /*   2 */ u"Latin Extended-A",
    /*   3 */ u"Latin Extended-B",
    /*   4 */ u"IPA Extensions, Phonetic Extensions, Phonetic Extensions Supplement",
    /*   5 */ u"Spacing Modifier Letters, Modifier Tone Letters",
    /*   6 */ u"Combining Diacritical Marks, Combining Diacritical Marks Supplement",
    /*   7 */ u"Greek and Coptic",
    /*   8 */ u"Coptic",
    /*   9 */ u"Cyrillic, Cyrillic Supplement, Cyrillic Extended-A, Cyrillic Extended-B",
    /*  10 */ u"Armenian",
    /*  11 */ u"Hebrew",
    /*  12 */ u"Vai",
    /*  13 */ u"Arabic, Arabic Supplement",
    /*  14 */ u"NKo",
    /*  15 */ u"Devanagari",
    /*  16 */ u"Bengali",
    /*  17 */ u"Gurmukhi",
    /*  18 */ u"Gujarati",
    /*  19 */ u"Oriya",
    /*  20 */ u"Tamil",
    /*  21 */ u"Telugu",
    /*  22 */ u"Kannada",
    /*  23 */ u"Malayalam",
    /*  24 */ u"Thai",
    /*  25 */ u"Lao",
    /*  26 */ u"Georgian, Georgian Supplement",
    /*  27 */ u"Balinese",
    /*  28 */ u"Hangul Jamo",
    /*  29 */ u"Latin Extended Additional, Latin Extended-C, Latin Extended-D",
    /*  30 */ u"Greek Extended",
    /*  31 */ u"General Punctuation, Supplemental Punctuation",
    /*  32 */ u"Superscripts And Subscripts",
    /*  33 */ u"Currency Symbols",
    /*  34 */ u"Combining Diacritical Marks For Symbols",
    /*  35 */ u"Letterlike Symbols",
    /*  36 */ u"Number Forms",
    /*  37 */ u"Arrows, Supplemental Arrows-A, Supplemental Arrows-B, Miscellaneous Symbols and Arrows",
    /*  38 */
    u"Mathematical Operators, Supplemental Mathematical Operators, Miscellaneous Mathematical Symbols-A, "
    u"Miscellaneous Mathematical Symbols-B",
    /*  39 */ u"Miscellaneous Technical",
    /*  40 */ u"Control Pictures",
    /*  41 */ u"Optical Character Recognition",
    /*  42 */ u"Enclosed Alphanumerics",
    /*  43 */ u"Box Drawing",
    /*  44 */ u"Block Elements",
    /*  45 */ u"Geometric Shapes",
    /*  46 */ u"Miscellaneous Symbols",
    /*  47 */ u"Dingbats",
    /*  48 */ u"CJK Symbols And Punctuation",
    /*  49 */ u"Hiragana",
    /*  50 */ u"Katakana, Katakana Phonetic Extensions",
    /*  51 */ u"Bopomofo, Bopomofo Extended",
    /*  52 */ u"Hangul Compatibility Jamo",
    /*  53 */ u"Phags-pa",
    /*  54 */ u"Enclosed CJK Letters And Months",
    /*  55 */ u"CJK Compatibility",
    /*  56 */ u"Hangul Syllables",
    /*  57 */
    u"Non-Plane 0 - implies that there is at least one codepoint beyond the Basic Multilingual Plane that is "
    u"supported by this font.",
    /*  58 */ u"Phoenician",
    /*  59 */
    u"CJK Unified Ideographs, CJK Radicals Supplement, Kangxi Radicals, Ideographic Description Characters, "
    u"CJK Unified Ideographs Extension A, CJK Unified Ideographs Extension B, Kanbun",
    /*  60 */ u"Private Use Area (plane 0)",
    /*  61 */ u"CJK Strokes, CJK Compatibility Ideographs, CJK Compatibility Ideographs Supplement",
    /*  62 */ u"Alphabetic Presentation Forms",
    /*  63 */ u"Arabic Presentation Forms-A",
    /*  64 */ u"Combining Half Marks",
    /*  65 */ u"Vertical Forms, CJK Compatibility Forms",
    /*  66 */ u"Small Form Variants",
    /*  67 */ u"Arabic Presentation Forms-B",
    /*  68 */ u"Halfwidth And Fullwidth Forms",
    /*  69 */ u"Specials",
    /*  70 */ u"Tibetan",
    /*  71 */ u"Syriac",
    /*  72 */ u"Thaana",
    /*  73 */ u"Sinhala",
    /*  74 */ u"Myanmar",
    /*  75 */ u"Ethiopic, Ethiopic Supplement, Ethiopic Extended",
    /*  76 */ u"Cherokee",
    /*  77 */ u"Unified Canadian Aboriginal Syllabics",
    /*  78 */ u"Ogham",
    /*  79 */ u"Runic",
    /*  80 */ u"Khmer, Khmer Symbols",
    /*  81 */ u"Mongolian",
    /*  82 */ u"Braille Patterns",
    /*  83 */ u"Yi Syllables, Yi Radicals",
    /*  84 */ u"Tagalog, Hanunoo, Buhid, Tagbanwa",
    /*  85 */ u"Old Italic",
    /*  86 */ u"Gothic",
    /*  87 */ u"Deseret",
    /*  88 */ u"Byzantine Musical Symbols, Musical Symbols, Ancient Greek Musical Notation",
    /*  89 */ u"Mathematical Alphanumeric Symbols",
    /*  90 */ u"Private Use (plane 15), Private Use (plane 16)",
    /*  91 */ u"Variation Selectors, Variation Selectors Supplement",
    /*  92 */ u"Tags",
    /*  93 */ u"Limbu",
    /*  94 */ u"Tai Le",
    /*  95 */ u"New Tai Lue",
    /*  96 */ u"Buginese",
    /*  97 */ u"Glagolitic",
    /*  98 */ u"Tifinagh",
    /*  99 */ u"Yijing Hexagram Symbols",
    /* 100 */ u"Syloti Nagri",
    /* 101 */ u"Linear B Syllabary, Linear B Ideograms, Aegean Numbers",
    /* 102 */ u"Ancient Greek Numbers",
    /* 103 */ u"Ugaritic",
    /* 104 */ u"Old Persian",
    /* 105 */ u"Shavian",
    /* 106 */ u"Osmanya",
    /* 107 */ u"Cypriot Syllabary",
    /* 108 */ u"Kharoshthi",
    /* 109 */ u"Tai Xuan Jing Symbols",
    /* 110 */ u"Cuneiform, Cuneiform Numbers and Punctuation",
    /* 111 */ u"Counting Rod Numerals",
    /* 112 */ u"Sundanese",
    /* 113 */ u"Lepcha",
    /* 114 */ u"Ol Chiki",
    /* 115 */ u"Saurashtra",
    /* 116 */ u"Kayah Li",
    /* 117 */ u"Rejang",
    /* 118 */ u"Cham",
    /* 119 */ u"Ancient Symbols",
    /* 120 */ u"Phaistos Disc",
    /* 121 */ u"Carian, Lycian, Lydian",
    /* 122 */ u"Domino Tiles, Mahjong Tiles",
    /* 123 */ u"Reserved for process-internal usage",
    /* 124 */ u"Reserved for process-internal usage",
    /* 125 */ u"Reserved for process-internal usage",
    /* 126 */ u"Reserved for process-internal usage",
    /* 127 */ u"Reserved for process-internal usage",
};

// Picks the name table by version. The returned span views one of the constant arrays above, so it
// stays valid for the whole run and carries that array's own length: 70 entries for version 1, 84
// for version 2, 93 for version 3 and 128 from version 4 on. The caller has to test a bit against
// that length and then test the entry for nullptr, because the lengths differ and the three
// shorter tables have gaps.
std::span<const char16_t* const> RangeNamesOfVersion(int32_t aOS2Version) {
    switch (aOS2Version) {
    // Version 0 gets an empty span; its size of 0 makes the length test in UnicodeRangeName fail
    // for every bit, so all 128 rows read as reserved.
    case 0:
        return {};
    case 1:
        return kRangeNamesVersion1;
    case 2:
        return kRangeNamesVersion2;
    case 3:
        return kRangeNamesVersion3;
    default:
        break;
    }
    // Versions without a case of their own arrive here and the sign decides: 5 gets the version 4
    // table, so a font with a later version still has all its bits named, while a negative number
    // such as -1 gets the same empty span as version 0.
    return aOS2Version < 0 ? std::span<const char16_t* const>()
                           : std::span<const char16_t* const>(kRangeNamesVersion4);
}

// Finds the word that holds a bit by whole division: 0 to 31 give 0 and Range1, 37 gives 1 and
// Range2, 95 gives 2 and Range3. The pointer leads into aRanges itself, so a write through it
// changes the caller's struct, and it is good only as long as that struct lives. The bit must
// already be known to lie in 0..127, since nothing is tested here: 200 would land in Range4, and
// -5 / 32 rounds to 0 and would land in Range1.
uint32_t* RangeWord(TUnicodeRanges& aRanges, int32_t aBit) {
    switch (aBit / 32) {
    case 0:
        return &aRanges.Range1;
    case 1:
        return &aRanges.Range2;
    case 2:
        return &aRanges.Range3;
    default:
        break;
    }
    // For a valid bit the only quotient left is 3, bits 96 to 127, so the last word needs no case
    // of its own.
    return &aRanges.Range4;
}

// Versions 4 and up name every bit, so their table must have exactly one row per bit. A comma lost
// between two rows would join the two literals into one name and move every later name down by one
// bit; the table would then hold 127 rows and the build stops here. The count cannot notice two
// rows that changed places, so the bit number in front of each row has to be kept true by hand.
// The shorter tables may end early, as bits past their end count as reserved.
static_assert(std::size(kRangeNamesVersion4) == kUnicodeRangeBitCount);

} // namespace

// The same bit can carry different names from version to version, which is why the version is
// needed with every request. Bit 53 is "CJK Miscellaneous" in versions 1 and 2, reserved in
// version 3 and "Phags-pa" from version 4 on. The result is never empty: whatever the table does
// not name gets the common reserved text, so each row of the list has something to show.
std::u16string UnicodeRangeName(int32_t aBit, int32_t aOS2Version) {
    const std::span<const char16_t* const> names = RangeNamesOfVersion(aOS2Version);
    // The order of the tests matters. The bounds come first so that names[aBit] is not read
    // outside the table, and the null test must precede the return below, because building a
    // std::u16string from a null pointer is undefined. In version 1, bit 70 stops at the length
    // (70 >= 70), while bit 57 is within it and stops at its nullptr entry.
    if (aBit < 0 || static_cast<size_t>(aBit) >= names.size() || names[aBit] == nullptr) {
        return kReservedUnicodeRangeName;
    }
    return names[aBit];
}

// Builds all 128 items whatever the version, with reserved bits included, so a font's bits can be
// shown and changed even where its version gives them no name. The items are made in bit order
// first, and sorting is a second step over the finished list; without it, an item's index equals
// its bit.
std::vector<TUnicodeRangeItem> UnicodeRangeItems(int32_t aOS2Version, bool aSort) {
    std::vector<TUnicodeRangeItem> items;
    items.reserve(kUnicodeRangeBitCount);
    for (int32_t bit = 0; bit < kUnicodeRangeBitCount; ++bit) {
        // The bit number travels with the name because the position stops telling it once the list
        // is sorted. In version 3, for example, "Arabic" (bit 13) moves ahead of "Basic Latin"
        // (bit 0). The name could not serve as a key either, since several bits share the reserved
        // text.
        items.push_back({UnicodeRangeName(bit, aOS2Version), bit});
    }
    if (aSort) {
        // The sort has to be stable because equal names are common: in version 0 all 128 items
        // have the reserved name, and from version 4 on bits 123 to 127 share one text. A stable
        // sort leaves such rows in the bit order they were built in; std::sort could put them in
        // any order.
        std::stable_sort(items.begin(), items.end(),
                         [](const TUnicodeRangeItem& a, const TUnicodeRangeItem& b) {
                             // Strictly less than 0, so that equal names count as neither before
                             // nor after each other. With <= the comparison would break the
                             // ordering the standard sort requires.
                             return AnsiCompareText(a.Name, b.Name) < 0;
                         });
    }
    return items;
}

// Reads one bit through the same mapping that SetUnicodeRangeBit writes with, so the two agree on
// where a bit lives. A bit outside 0..127 answers false before RangeWord is called, which does not
// test its argument.
bool UnicodeRangeBit(const TUnicodeRanges& aRanges, int32_t aBit) {
    if (aBit < 0 || aBit >= kUnicodeRangeBitCount) {
        return false;
    }
    // RangeWord hands out a writable pointer and so takes a non-const reference; a local copy of
    // the ranges lets this function keep its const parameter and still use that one mapping. The
    // pointer is used up within the next statement, while the copy is alive.
    TUnicodeRanges copy = aRanges;
    // The remainder is the place inside the word: bit 37 is place 5 of Range2, mask 0x20. The 1 is
    // unsigned so that place 31 gives the plain mask 0x80000000.
    return (*RangeWord(copy, aBit) & (1u << (aBit % 32))) != 0;
}

// Changes one bit and leaves the other 127 as they are. An out-of-range bit is ignored without a
// sign to the caller; without this test, 128 would reach Range4 with the mask of bit 96 and change
// that bit instead.
void SetUnicodeRangeBit(TUnicodeRanges& aRanges, int32_t aBit, bool aValue) {
    if (aBit < 0 || aBit >= kUnicodeRangeBitCount) {
        return;
    }
    // A reference into the caller's struct, not a copy, so the assignment below is what stores the
    // new value.
    uint32_t& word = *RangeWord(aRanges, aBit);
    const uint32_t mask = 1u << (aBit % 32);
    // Both ways can be repeated without harm, since setting a set bit or clearing a clear one
    // gives the same word. Bit 100 is place 4 of Range4, mask 0x10: setting it turns 0x01 into
    // 0x11, and clearing it turns 0x11 back into 0x01.
    word = aValue ? (word | mask) : (word & ~mask);
}

} // namespace qm
