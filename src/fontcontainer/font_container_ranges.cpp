// The character ranges of a font: how many of its characters lie in a stretch of code points, the OS/2
// Unicode range words derived from that, and the switch between Unicode and symbol encoding.

#include "fontcontainer/font_container.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/character_ranges.h"
#include "fontcontainer/code_page_ranges.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/table_records.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "variation/named_instances.h"

#include <algorithm>

namespace qm {

namespace {

// A block of the OpenType OS/2 ulUnicodeRange table (version 4 and later), with the narrower Basic
// Latin (printable ASCII) and Latin-1 Supplement (from the no-break space) that decide bits 0 and 1.
struct TUnicodeRangeBlock {
    uint8_t Bit;
    int32_t First;
    int32_t Last;
    // One defined character sets the bit, in place of a hundredth of the block.
    bool AnyCharacter;
};

constexpr TUnicodeRangeBlock kUnicodeRangeBlocks[] = {
    {0, 0x0020, 0x007E, false},     // Basic Latin
    {1, 0x00A0, 0x00FF, false},     // Latin-1 Supplement
    {2, 0x0100, 0x017F, false},     // Latin Extended-A
    {3, 0x0180, 0x024F, false},     // Latin Extended-B
    {4, 0x0250, 0x02AF, false},     // IPA Extensions
    {4, 0x1D00, 0x1D7F, false},     // Phonetic Extensions
    {4, 0x1D80, 0x1DBF, false},     // Phonetic Extensions Supplement
    {5, 0x02B0, 0x02FF, false},     // Spacing Modifier Letters
    {5, 0xA700, 0xA71F, false},     // Modifier Tone Letters
    {6, 0x0300, 0x036F, false},     // Combining Diacritical Marks
    {6, 0x1DC0, 0x1DFF, false},     // Combining Diacritical Marks Supplement
    {7, 0x0370, 0x03FF, false},     // Greek and Coptic
    {8, 0x2C80, 0x2CFF, false},     // Coptic
    {9, 0x0400, 0x04FF, false},     // Cyrillic
    {9, 0x0500, 0x052F, false},     // Cyrillic Supplement
    {9, 0x2DE0, 0x2DFF, false},     // Cyrillic Extended-A
    {9, 0xA640, 0xA69F, false},     // Cyrillic Extended-B
    {10, 0x0530, 0x058F, false},    // Armenian
    {11, 0x0590, 0x05FF, false},    // Hebrew
    {12, 0xA500, 0xA63F, false},    // Vai
    {13, 0x0600, 0x06FF, false},    // Arabic
    {13, 0x0750, 0x077F, false},    // Arabic Supplement
    {14, 0x07C0, 0x07FF, false},    // NKo
    {15, 0x0900, 0x097F, false},    // Devanagari
    {16, 0x0980, 0x09FF, false},    // Bengali
    {17, 0x0A00, 0x0A7F, false},    // Gurmukhi
    {18, 0x0A80, 0x0AFF, false},    // Gujarati
    {19, 0x0B00, 0x0B7F, false},    // Oriya
    {20, 0x0B80, 0x0BFF, false},    // Tamil
    {21, 0x0C00, 0x0C7F, false},    // Telugu
    {22, 0x0C80, 0x0CFF, false},    // Kannada
    {23, 0x0D00, 0x0D7F, false},    // Malayalam
    {24, 0x0E00, 0x0E7F, false},    // Thai
    {25, 0x0E80, 0x0EFF, false},    // Lao
    {26, 0x10A0, 0x10FF, false},    // Georgian
    {26, 0x2D00, 0x2D2F, false},    // Georgian Supplement
    {27, 0x1B00, 0x1B7F, false},    // Balinese
    {28, 0x1100, 0x11FF, false},    // Hangul Jamo
    {29, 0x1E00, 0x1EFF, false},    // Latin Extended Additional
    {29, 0x2C60, 0x2C7F, false},    // Latin Extended-C
    {29, 0xA720, 0xA7FF, false},    // Latin Extended-D
    {30, 0x1F00, 0x1FFF, false},    // Greek Extended
    {31, 0x2000, 0x206F, false},    // General Punctuation
    {31, 0x2E00, 0x2E7F, false},    // Supplemental Punctuation
    {32, 0x2070, 0x209F, false},    // Superscripts And Subscripts
    {33, 0x20A0, 0x20CF, false},    // Currency Symbols
    {34, 0x20D0, 0x20FF, false},    // Combining Diacritical Marks For Symbols
    {35, 0x2100, 0x214F, false},    // Letterlike Symbols
    {36, 0x2150, 0x218F, false},    // Number Forms
    {37, 0x2190, 0x21FF, false},    // Arrows
    {37, 0x27F0, 0x27FF, false},    // Supplemental Arrows-A
    {37, 0x2900, 0x297F, false},    // Supplemental Arrows-B
    {37, 0x2B00, 0x2BFF, false},    // Miscellaneous Symbols and Arrows
    {38, 0x2200, 0x22FF, false},    // Mathematical Operators
    {38, 0x2A00, 0x2AFF, false},    // Supplemental Mathematical Operators
    {38, 0x27C0, 0x27EF, false},    // Miscellaneous Mathematical Symbols-A
    {38, 0x2980, 0x29FF, false},    // Miscellaneous Mathematical Symbols-B
    {39, 0x2300, 0x23FF, false},    // Miscellaneous Technical
    {40, 0x2400, 0x243F, false},    // Control Pictures
    {41, 0x2440, 0x245F, false},    // Optical Character Recognition
    {42, 0x2460, 0x24FF, false},    // Enclosed Alphanumerics
    {43, 0x2500, 0x257F, false},    // Box Drawing
    {44, 0x2580, 0x259F, false},    // Block Elements
    {45, 0x25A0, 0x25FF, false},    // Geometric Shapes
    {46, 0x2600, 0x26FF, false},    // Miscellaneous Symbols
    {47, 0x2700, 0x27BF, false},    // Dingbats
    {48, 0x3000, 0x303F, false},    // CJK Symbols And Punctuation
    {49, 0x3040, 0x309F, false},    // Hiragana
    {50, 0x30A0, 0x30FF, false},    // Katakana
    {50, 0x31F0, 0x31FF, false},    // Katakana Phonetic Extensions
    {51, 0x3100, 0x312F, false},    // Bopomofo
    {51, 0x31A0, 0x31BF, false},    // Bopomofo Extended
    {52, 0x3130, 0x318F, false},    // Hangul Compatibility Jamo
    {53, 0xA840, 0xA87F, false},    // Phags-pa
    {54, 0x3200, 0x32FF, false},    // Enclosed CJK Letters And Months
    {55, 0x3300, 0x33FF, false},    // CJK Compatibility
    {56, 0xAC00, 0xD7AF, false},    // Hangul Syllables
    {57, 0x10000, 0x10FFFF, true},  // Non-Plane 0: any supplementary character
    {58, 0x10900, 0x1091F, false},  // Phoenician
    {59, 0x4E00, 0x9FFF, false},    // CJK Unified Ideographs
    {59, 0x2E80, 0x2EFF, false},    // CJK Radicals Supplement
    {59, 0x2F00, 0x2FDF, false},    // Kangxi Radicals
    {59, 0x2FF0, 0x2FFF, false},    // Ideographic Description Characters
    {59, 0x3400, 0x4DBF, false},    // CJK Unified Ideographs Extension A
    {59, 0x20000, 0x2A6DF, false},  // CJK Unified Ideographs Extension B
    {59, 0x3190, 0x319F, false},    // Kanbun
    {60, 0xE000, 0xF8FF, true},     // Private Use Area (plane 0)
    {61, 0x31C0, 0x31EF, false},    // CJK Strokes
    {61, 0xF900, 0xFAFF, false},    // CJK Compatibility Ideographs
    {61, 0x2F800, 0x2FA1F, false},  // CJK Compatibility Ideographs Supplement
    {62, 0xFB00, 0xFB4F, false},    // Alphabetic Presentation Forms
    {63, 0xFB50, 0xFDFF, false},    // Arabic Presentation Forms-A
    {64, 0xFE20, 0xFE2F, false},    // Combining Half Marks
    {65, 0xFE10, 0xFE1F, false},    // Vertical Forms
    {65, 0xFE30, 0xFE4F, false},    // CJK Compatibility Forms
    {66, 0xFE50, 0xFE6F, false},    // Small Form Variants
    {67, 0xFE70, 0xFEFF, false},    // Arabic Presentation Forms-B
    {68, 0xFF00, 0xFFEF, false},    // Halfwidth And Fullwidth Forms
    {69, 0xFFF0, 0xFFFF, false},    // Specials
    {70, 0x0F00, 0x0FFF, false},    // Tibetan
    {71, 0x0700, 0x074F, false},    // Syriac
    {72, 0x0780, 0x07BF, false},    // Thaana
    {73, 0x0D80, 0x0DFF, false},    // Sinhala
    {74, 0x1000, 0x109F, false},    // Myanmar
    {75, 0x1200, 0x137F, false},    // Ethiopic
    {75, 0x1380, 0x139F, false},    // Ethiopic Supplement
    {75, 0x2D80, 0x2DDF, false},    // Ethiopic Extended
    {76, 0x13A0, 0x13FF, false},    // Cherokee
    {77, 0x1400, 0x167F, false},    // Unified Canadian Aboriginal Syllabics
    {78, 0x1680, 0x169F, false},    // Ogham
    {79, 0x16A0, 0x16FF, false},    // Runic
    {80, 0x1780, 0x17FF, false},    // Khmer
    {80, 0x19E0, 0x19FF, false},    // Khmer Symbols
    {81, 0x1800, 0x18AF, false},    // Mongolian
    {82, 0x2800, 0x28FF, false},    // Braille Patterns
    {83, 0xA000, 0xA48F, false},    // Yi Syllables
    {83, 0xA490, 0xA4CF, false},    // Yi Radicals
    {84, 0x1700, 0x171F, false},    // Tagalog
    {84, 0x1720, 0x173F, false},    // Hanunoo
    {84, 0x1740, 0x175F, false},    // Buhid
    {84, 0x1760, 0x177F, false},    // Tagbanwa
    {85, 0x10300, 0x1032F, false},  // Old Italic
    {86, 0x10330, 0x1034F, false},  // Gothic
    {87, 0x10400, 0x1044F, false},  // Deseret
    {88, 0x1D000, 0x1D0FF, false},  // Byzantine Musical Symbols
    {88, 0x1D100, 0x1D1FF, false},  // Musical Symbols
    {88, 0x1D200, 0x1D24F, false},  // Ancient Greek Musical Notation
    {89, 0x1D400, 0x1D7FF, false},  // Mathematical Alphanumeric Symbols
    {90, 0xF0000, 0xFFFFF, true},   // Private Use (plane 15)
    {90, 0x100000, 0x10FFFF, true}, // Private Use (plane 16)
    {91, 0xFE00, 0xFE0F, false},    // Variation Selectors
    {91, 0xE0100, 0xE01EF, false},  // Variation Selectors Supplement
    {92, 0xE0000, 0xE007F, false},  // Tags
    {93, 0x1900, 0x194F, false},    // Limbu
    {94, 0x1950, 0x197F, false},    // Tai Le
    {95, 0x1980, 0x19DF, false},    // New Tai Lue
    {96, 0x1A00, 0x1A1F, false},    // Buginese
    {97, 0x2C00, 0x2C5F, false},    // Glagolitic
    {98, 0x2D30, 0x2D7F, false},    // Tifinagh
    {99, 0x4DC0, 0x4DFF, false},    // Yijing Hexagram Symbols
    {100, 0xA800, 0xA82F, false},   // Syloti Nagri
    {101, 0x10000, 0x1007F, false}, // Linear B Syllabary
    {101, 0x10080, 0x100FF, false}, // Linear B Ideograms
    {101, 0x10100, 0x1013F, false}, // Aegean Numbers
    {102, 0x10140, 0x1018F, false}, // Ancient Greek Numbers
    {103, 0x10380, 0x1039F, false}, // Ugaritic
    {104, 0x103A0, 0x103DF, false}, // Old Persian
    {105, 0x10450, 0x1047F, false}, // Shavian
    {106, 0x10480, 0x104AF, false}, // Osmanya
    {107, 0x10800, 0x1083F, false}, // Cypriot Syllabary
    {108, 0x10A00, 0x10A5F, false}, // Kharoshthi
    {109, 0x1D300, 0x1D35F, false}, // Tai Xuan Jing Symbols
    {110, 0x12000, 0x123FF, false}, // Cuneiform
    {110, 0x12400, 0x1247F, false}, // Cuneiform Numbers and Punctuation
    {111, 0x1D360, 0x1D37F, false}, // Counting Rod Numerals
    {112, 0x1B80, 0x1BBF, false},   // Sundanese
    {113, 0x1C00, 0x1C4F, false},   // Lepcha
    {114, 0x1C50, 0x1C7F, false},   // Ol Chiki
    {115, 0xA880, 0xA8DF, false},   // Saurashtra
    {116, 0xA900, 0xA92F, false},   // Kayah Li
    {117, 0xA930, 0xA95F, false},   // Rejang
    {118, 0xAA00, 0xAA5F, false},   // Cham
    {119, 0x10190, 0x101CF, false}, // Ancient Symbols
    {120, 0x101D0, 0x101FF, false}, // Phaistos Disc
    {121, 0x102A0, 0x102DF, false}, // Carian
    {121, 0x10280, 0x1029F, false}, // Lycian
    {121, 0x10920, 0x1093F, false}, // Lydian
    {122, 0x1F030, 0x1F09F, false}, // Domino Tiles
    {122, 0x1F000, 0x1F02F, false}, // Mahjong Tiles
};

constexpr uint32_t kBitMathematicalOperators = 38;
constexpr uint32_t kBitGreekAndCoptic = 7;

// Family class 12 (symbolic), subclass 0.
constexpr int32_t kSymbolFamilyClass = 0x0C00;

// A Unicode value of the system code page for a code of a symbol font; 0 or less when it has none.
int32_t UnicodeOfSymbolCode(int64_t aCodepoint) {
    const int64_t code = aCodepoint >= 0xF000 ? aCodepoint - 0xF000 : aCodepoint;
    return code >= 0 && code < 256 ? SymbolCodeToUnicode(static_cast<int32_t>(code)) : 0;
}

} // namespace

TCharRangeInfo TFontContainer::GetCharacterRangeEx(int32_t aCodepointStart, int32_t aCodepointEnd,
                                                   TCharacterRange* aCharacterRange) {
    TCharRangeInfo info;
    if (fIsSymbol) {
        return info;
    }
    const int32_t start = std::max(aCodepointStart, 32);
    if (aCodepointEnd < start || fCharacters->Count() == 0) {
        return info;
    }
    TCharacterList& characters = *fCharacters;
    int32_t first = 0;
    if (characters.Find(start, first)) {
        while (first > 0 && characters.Items(first - 1)->Codepoint() == start) {
            --first;
        }
    }
    int32_t last = 0;
    if (characters.Find(aCodepointEnd, last)) {
        while (last + 1 < characters.Count() && characters.Items(last + 1)->Codepoint() == aCodepointEnd) {
            ++last;
        }
    } else {
        --last;
    }
    for (int32_t k = first; k <= last && k < characters.Count(); ++k) {
        TCharacterContainer* character = characters.Items(k);
        if (character->IsUndefined()) {
            ++info.CountUndefined;
        } else {
            ++info.CountDefined;
        }
        if (aCharacterRange != nullptr) {
            aCharacterRange->Add(character);
        }
    }
    return info;
}

int32_t TFontContainer::GetCharacterRange(int32_t aCodepointStart, int32_t aCodepointEnd,
                                          TCharacterRange* aCharacterRange) {
    return GetCharacterRangeEx(aCodepointStart, aCodepointEnd, aCharacterRange).CountDefined;
}

int32_t TFontContainer::CharacterRangeCount(int32_t aCodepointStart, int32_t aCodepointEnd) {
    return GetCharacterRangeEx(aCodepointStart, aCodepointEnd, nullptr).CountDefined;
}

bool TFontContainer::SupportsCharacterRange(int32_t aCodepointStart, int32_t aCodepointEnd) {
    const double codepoints = static_cast<double>(aCodepointEnd) - aCodepointStart + 1;
    return CharacterRangeCount(aCodepointStart, aCodepointEnd) >= codepoints * 0.01;
}

TCharacterContainer* TFontContainer::CharacterByCodepoint(int32_t aCodepoint) {
    int32_t index = 0;
    return fCharacters->Find(aCodepoint, index) ? fCharacters->Items(index) : nullptr;
}

namespace {

// The bits aFirstBit .. aFirstBit + 31 of the table as one range word.
uint32_t UnicodeRangeWord(TFontContainer& aFont, uint32_t aFirstBit) {
    uint32_t word = 0;
    for (const TUnicodeRangeBlock& block : kUnicodeRangeBlocks) {
        if (block.Bit < aFirstBit || block.Bit >= aFirstBit + 32) {
            continue;
        }
        const uint32_t bit = 1u << (block.Bit - aFirstBit);
        if ((word & bit) == 0 &&
            (block.AnyCharacter ? aFont.CharacterRangeCount(block.First, block.Last) > 0
                                : aFont.SupportsCharacterRange(block.First, block.Last))) {
            word |= bit;
        }
    }
    return word;
}

} // namespace

uint32_t TFontContainer::CalculatedUnicodeRange1() {
    return UnicodeRangeWord(*this, 0);
}

uint32_t TFontContainer::CalculatedUnicodeRange2() {
    return UnicodeRangeWord(*this, 32);
}

uint32_t TFontContainer::CalculatedUnicodeRange3() {
    return UnicodeRangeWord(*this, 64);
}

uint32_t TFontContainer::CalculatedUnicodeRange4() {
    return UnicodeRangeWord(*this, 96);
}

TUnicodeRanges TFontContainer::CalculatedUnicodeRanges() {
    TUnicodeRanges ranges;
    ranges.Range1 = CalculatedUnicodeRange1();
    ranges.Range2 = CalculatedUnicodeRange2();
    ranges.Range3 = CalculatedUnicodeRange3();
    ranges.Range4 = CalculatedUnicodeRange4();
    // Mathematical operators alone are common in fonts of other scripts; the bit asks for Greek too.
    const uint32_t mathematical = 1u << (kBitMathematicalOperators - 32);
    if ((ranges.Range2 & mathematical) != 0 && (ranges.Range1 & (1u << kBitGreekAndCoptic)) == 0) {
        ranges.Range2 &= ~mathematical;
    }
    return ranges;
}

void TFontContainer::AutoCalcCharRanges() {
    const TUnicodeRanges ranges = CalculatedUnicodeRanges();
    TGlobalMetrics& metrics = *fGlobalMetrics;
    metrics.fUnicodeRange1 = ranges.Range1;
    metrics.fUnicodeRange2 = ranges.Range2;
    metrics.fUnicodeRange3 = ranges.Range3;
    metrics.fUnicodeRange4 = ranges.Range4;
    metrics.fCodePageRange1 = CodePages().CalculatedCodePageRange1(*this, metrics.fCodePageRange1);
    metrics.fCodePageRange2 = CodePages().CalculatedCodePageRange2(*this);
}

void TFontContainer::ApplySymbolInstanceStyle() {
    for (TVarInstance* instance : *fVarInstances) {
        // Latin Symbol, weight 1 and contrast 1 (any).
        instance->fPanose = TPanose{5, 0, 1, 0, 1, 0, 0, 0, 0, 0};
        instance->fFamilyClass = kSymbolFamilyClass;
    }
    AutoCalcCharRanges();
}

void TFontContainer::ApplyUnicodeInstanceStyle() {
    for (TVarInstance* instance : *fVarInstances) {
        // Latin Text, everything else any.
        instance->fPanose = TPanose{2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        instance->fFamilyClass = 0;
    }
    AutoCalcCharRanges();
}

void TFontContainer::SetIsSymbol(bool aValue) {
    if (aValue == fIsSymbol) {
        return;
    }
    BeginUpdate();
    try {
        fIsSymbol = aValue;
        SetDirtyGlyphIndexes();
        for (int32_t k = fCharacters->Count() - 1; k >= 0; --k) {
            TCharacterContainer* character = fCharacters->Items(k);
            const int64_t codepoint = character->Codepoint();
            const int32_t converted = aValue ? UnicodeToSymbolCode(static_cast<int32_t>(codepoint))
                                             : UnicodeOfSymbolCode(codepoint);
            if (converted <= 0) {
                RemoveCharacter(character);
            } else {
                character->SetCodepoint(converted);
            }
        }
        EncodingChanged();
        fCharacters->MarkUnsorted();
        fCharacters->RemoveDuplicates();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TFontContainer::ConvertToSymbolEx() {
    SetIsSymbol(true);
    ApplySymbolInstanceStyle();
}

void TFontContainer::ConvertToUnicodeEx() {
    SetIsSymbol(false);
    ApplyUnicodeInstanceStyle();
}

} // namespace qm
