/*
 * Converts code points to and from the older encodings that fonts use, reads code points from text
 * and makes glyph names. Most functions look into constant tables, and the numeric lookups answer
 * -1 for what the tables lack. Macintosh text goes through the Macintosh table first and then
 * falls back on the Windows-1252 helpers, which the symbol code conversions use too. The one thing
 * built at run time is the map from Unicode to Macintosh codes, made on first use and unchanged
 * afterwards.
 */
#include "fontdata/unicode/code_points_and_encodings.h"

#include "rtl/strings.h"

#include <unordered_map>

namespace qm {

namespace {

// substr cuts the prefix length down to the text's own, so a text shorter than the prefix compares
// unequal and nothing is read past its end.
bool TextStartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Accepts digits and the period too, although they may not come first; MakeValidGlyphName sees to
// that afterwards.
bool IsGlyphNameChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_';
}

// The Windows-1252 byte of one code point ('?' when it has none).
uint8_t AnsiByteOfCodePoint(int32_t cp) {
    // A result of '?' can mean the question mark or a character without a byte. Whoever needs to
    // tell them apart has to convert the byte back and compare, as UnicodeToSymbolCode does.
    const std::string bytes = UnicodeToAnsi(CodePointToString(static_cast<char32_t>(cp)));
    return bytes.empty() ? static_cast<uint8_t>('?') : static_cast<uint8_t>(bytes[0]);
}

int32_t CodePointOfAnsiByte(uint8_t byte) {
    // The view covers just this one byte, so no terminating zero is needed; an empty conversion
    // becomes -1, which callers can tell from U+0000.
    const std::u16string text = AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    return text.empty() ? -1 : static_cast<int32_t>(text[0]);
}

// The Adobe standard encoding, code 0 .. 255.
constexpr std::array<int32_t, 256> kStandardEncodingCodePoints = {
    -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,
    -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,
    -1,     -1,     -1,     -1,     -1,     -1,     0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x2019, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x2018, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, -1,     -1,     -1,
    -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,
    -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,
    -1,     -1,     -1,     -1,     -1,     0x00A1, 0x00A2, 0x00A3, 0x2044, 0x00A5, 0x0192, 0x00A7, 0x00A4,
    0x0027, 0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02, -1,     0x2013, 0x2020, 0x2021, 0x2219, -1,
    0x00B6, 0x2022, 0x201A, 0x201E, 0x201D, 0x00BB, 0x2026, 0x2030, -1,     0x00BF, -1,     0x0060, 0x00B4,
    0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x00A8, -1,     0x02DA, 0x00B8, -1,     0x02DD, 0x02DB, 0x02C7,
    0x2014, -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,     -1,
    -1,     -1,     -1,     -1,     0x00C6, -1,     0x00AA, -1,     -1,     -1,     -1,     0x0141, 0x00D8,
    0x0152, 0x00BA, -1,     -1,     -1,     -1,     -1,     0x00E6, -1,     -1,     -1,     0x0131, -1,
    -1,     0x0142, 0x00F8, 0x0153, 0x00DF, -1,     -1,     -1,     -1};

// The position in this list is the character's index: 0 is the space and 33 is "A" (0x41 - 0x20).
// The code points ascend without repeats, so each has one index, and an entry put in the middle
// would renumber all that follow. U+00A0 and U+00AD are not in it; U+00A1 has index 95, straight
// after U+007E.
constexpr std::array<int32_t, Type1CharacterSetCount> kType1CharacterSetCodePoints = {
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C,
    0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039,
    0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046,
    0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060,
    0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D,
    0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A,
    0x007B, 0x007C, 0x007D, 0x007E, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9,
    0x00AA, 0x00AB, 0x00AC, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4,
    0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1,
    0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE,
    0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8,
    0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, 0x0131, 0x0141, 0x0142, 0x0152, 0x0153, 0x0160,
    0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6, 0x02C7, 0x02D8, 0x02D9, 0x02DA, 0x02DB, 0x02DC, 0x02DD,
    0x03C0, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026,
    0x2030, 0x2039, 0x203A, 0x2044, 0x20AC, 0x2113, 0x2122, 0x2126, 0x212E, 0x2202, 0x2206, 0x220F, 0x2211,
    0x2212, 0x221A, 0x221E, 0x222B, 0x2248, 0x2260, 0x2264, 0x2265, 0x25CA, 0xFB01, 0xFB02};

} // namespace

// Tries the forms in turn, and -1 means both "not read yet" and the final failure. Plain digits
// are decimal: "41" is code point 41, while "uni0041" and "u0041" are both 0x41 = 65.
int32_t ParseCodePointText(std::u16string_view text) {
    int32_t result = -1;
    if (!TryStrToInt(text, result)) {
        // Set again so that the steps below do not depend on what a failed TryStrToInt leaves in
        // it.
        result = -1;
        if (TextStartsWith(text, u"0x")) {
            result = static_cast<int32_t>(HexDigitsToInt(text.substr(2)));
        }
    }
    if (result == -1) {
        const std::u16string upper = UpperCase(text);
        if (TextStartsWith(upper, u"UNI")) {
            result = static_cast<int32_t>(HexDigitsToInt(std::u16string_view(upper).substr(3)));
        }
        // "UNI" also begins with "U", so the longer prefix goes first; "u1F600" fails that test
        // and gives 0x1F600 here.
        if (result == -1 && TextStartsWith(upper, u"U")) {
            result = static_cast<int32_t>(HexDigitsToInt(std::u16string_view(upper).substr(1)));
        }
    }
    // Surrogates, noncharacters and numbers outside Unicode end as -1 in whichever form they were
    // written: "uniFFFF" reads as 65535 and is then refused.
    return IsNonCharacterCodePoint(result) ? -1 : result;
}

// Wider than the negation of IsNonCharacterCodePoint: U+FFFE and U+FDD0 are scalar values, yet
// that function answers true for them.
bool IsUnicodeScalarValue(int32_t cp) {
    return (cp >= 0 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0x10FFFF);
}

// Counts negative numbers, values above U+10FFFF and surrogates as well as Unicode's
// noncharacters, so false means a code point that can stand for a character.
bool IsNonCharacterCodePoint(int32_t cp) {
    if (cp < 0 || cp > 0x10FFFF) {
        return true;
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF)) {
        return true;
    }
    // The last two code points of each of the 17 planes: 0x1FFFE & 0xFFFF = 0xFFFE.
    const int32_t low = cp & 0xFFFF;
    return low == 0xFFFE || low == 0xFFFF;
}

bool IsExcludedCodePoint(int32_t cp) {
    (void)cp;
    return false;
}

std::u16string MakeValidGlyphName(std::u16string_view text) {
    // These names pass unchanged. The rules below would turn ".notdef" into "_.notdef", which no
    // longer names the glyph for missing characters.
    if (text == u".notdef" || text == u".null" || text == u"nonmarkingreturn") {
        return std::u16string(text);
    }
    std::u16string name;
    name.reserve(text.size() + 1);
    for (char16_t c : text) {
        if (IsGlyphNameChar(c)) {
            name += c;
        } else if (c == u' ') {
            // A space keeps its place as an underscore; any other character outside the set is
            // dropped, so a text made only of such characters gives an empty name.
            name += u'_';
        }
    }
    // Looked at after the filtering, so that dropped characters cannot leave a name that starts with a
    // digit or a period (neither is a valid first character of a glyph name).
    if (!name.empty() && (name[0] == u'.' || (name[0] >= u'0' && name[0] <= u'9'))) {
        // "1 half" is "1_half" after the filtering and "_1_half" here.
        name.insert(name.begin(), u'_');
    }
    // Cut after the underscore went in, so that it counts towards the 63 characters. Only ASCII is
    // left by now, so the cut cannot split a surrogate pair.
    if (name.size() >= 64) {
        name.resize(63);
    }
    return name;
}

// ---------------------------------------------------------------------------------------------------

const std::array<TheTheMacintoshCharacterSets, MacintoshCharacterSetCount> TheMacintoshCharacterSet = {{
    {-1, -1, u".notdef"},
    {-1, 0, u".null"},
    {-1, 13, u"nonmarkingreturn"},
    {32, 32, u"space"},
    {33, 33, u"exclam"},
    {34, 34, u"quotedbl"},
    {35, 35, u"numbersign"},
    {36, 36, u"dollar"},
    {37, 37, u"percent"},
    {38, 38, u"ampersand"},
    {39, 39, u"quotesingle"},
    {40, 40, u"parenleft"},
    {41, 41, u"parenright"},
    {42, 42, u"asterisk"},
    {43, 43, u"plus"},
    {44, 44, u"comma"},
    {45, 45, u"hyphen"},
    {46, 46, u"period"},
    {47, 47, u"slash"},
    {48, 48, u"zero"},
    {49, 49, u"one"},
    {50, 50, u"two"},
    {51, 51, u"three"},
    {52, 52, u"four"},
    {53, 53, u"five"},
    {54, 54, u"six"},
    {55, 55, u"seven"},
    {56, 56, u"eight"},
    {57, 57, u"nine"},
    {58, 58, u"colon"},
    {59, 59, u"semicolon"},
    {60, 60, u"less"},
    {61, 61, u"equal"},
    {62, 62, u"greater"},
    {63, 63, u"question"},
    {64, 64, u"at"},
    {65, 65, u"A"},
    {66, 66, u"B"},
    {67, 67, u"C"},
    {68, 68, u"D"},
    {69, 69, u"E"},
    {70, 70, u"F"},
    {71, 71, u"G"},
    {72, 72, u"H"},
    {73, 73, u"I"},
    {74, 74, u"J"},
    {75, 75, u"K"},
    {76, 76, u"L"},
    {77, 77, u"M"},
    {78, 78, u"N"},
    {79, 79, u"O"},
    {80, 80, u"P"},
    {81, 81, u"Q"},
    {82, 82, u"R"},
    {83, 83, u"S"},
    {84, 84, u"T"},
    {85, 85, u"U"},
    {86, 86, u"V"},
    {87, 87, u"W"},
    {88, 88, u"X"},
    {89, 89, u"Y"},
    {90, 90, u"Z"},
    {91, 91, u"bracketleft"},
    {92, 92, u"backslash"},
    {93, 93, u"bracketright"},
    {94, 94, u"asciicircum"},
    {95, 95, u"underscore"},
    {96, 96, u"grave"},
    {97, 97, u"a"},
    {98, 98, u"b"},
    {99, 99, u"c"},
    {100, 100, u"d"},
    {101, 101, u"e"},
    {102, 102, u"f"},
    {103, 103, u"g"},
    {104, 104, u"h"},
    {105, 105, u"i"},
    {106, 106, u"j"},
    {107, 107, u"k"},
    {108, 108, u"l"},
    {109, 109, u"m"},
    {110, 110, u"n"},
    {111, 111, u"o"},
    {112, 112, u"p"},
    {113, 113, u"q"},
    {114, 114, u"r"},
    {115, 115, u"s"},
    {116, 116, u"t"},
    {117, 117, u"u"},
    {118, 118, u"v"},
    {119, 119, u"w"},
    {120, 120, u"x"},
    {121, 121, u"y"},
    {122, 122, u"z"},
    {123, 123, u"braceleft"},
    {124, 124, u"bar"},
    {125, 125, u"braceright"},
    {126, 126, u"asciitilde"},
    {196, 128, u"Adieresis"},
    {197, 129, u"Aring"},
    {199, 130, u"Ccedilla"},
    {201, 131, u"Eacute"},
    {209, 132, u"Ntilde"},
    {214, 133, u"Odieresis"},
    {220, 134, u"Udieresis"},
    {225, 135, u"aacute"},
    {224, 136, u"agrave"},
    {226, 137, u"acircumflex"},
    {228, 138, u"adieresis"},
    {227, 139, u"atilde"},
    {229, 140, u"aring"},
    {231, 141, u"ccedilla"},
    {233, 142, u"eacute"},
    {232, 143, u"egrave"},
    {234, 144, u"ecircumflex"},
    {235, 145, u"edieresis"},
    {237, 146, u"iacute"},
    {236, 147, u"igrave"},
    {238, 148, u"icircumflex"},
    {239, 149, u"idieresis"},
    {241, 150, u"ntilde"},
    {243, 151, u"oacute"},
    {242, 152, u"ograve"},
    {244, 153, u"ocircumflex"},
    {246, 154, u"odieresis"},
    {245, 155, u"otilde"},
    {250, 156, u"uacute"},
    {249, 157, u"ugrave"},
    {251, 158, u"ucircumflex"},
    {252, 159, u"udieresis"},
    {8224, 160, u"dagger"},
    {176, 161, u"degree"},
    {162, 162, u"cent"},
    {163, 163, u"sterling"},
    {167, 164, u"section"},
    {8226, 165, u"bullet"},
    {182, 166, u"paragraph"},
    {223, 167, u"germandbls"},
    {174, 168, u"registered"},
    {169, 169, u"copyright"},
    {8482, 170, u"trademark"},
    {180, 171, u"acute"},
    {168, 172, u"dieresis"},
    {8800, 173, u"notequal"},
    {198, 174, u"AE"},
    {216, 175, u"Oslash"},
    {8734, 176, u"infinity"},
    {177, 177, u"plusminus"},
    {8804, 178, u"lessequal"},
    {8805, 179, u"greaterequal"},
    {165, 180, u"yen"},
    {181, 181, u"mu"},
    {8706, 182, u"partialdiff"},
    {8721, 183, u"summation"},
    {8719, 184, u"product"},
    {960, 185, u"pi"},
    {8747, 186, u"integral"},
    {170, 187, u"ordfeminine"},
    {186, 188, u"ordmasculine"},
    {8486, 189, u"Omega"},
    {230, 190, u"ae"},
    {248, 191, u"oslash"},
    {191, 192, u"questiondown"},
    {161, 193, u"exclamdown"},
    {172, 194, u"logicalnot"},
    {8730, 195, u"radical"},
    {402, 196, u"florin"},
    {8776, 197, u"approxequal"},
    {8710, 198, u"Delta"},
    {171, 199, u"guillemotleft"},
    {187, 200, u"guillemotright"},
    {8230, 201, u"ellipsis"},
    {160, 202, u"nbspace"},
    {192, 203, u"Agrave"},
    {195, 204, u"Atilde"},
    {213, 205, u"Otilde"},
    {338, 206, u"OE"},
    {339, 207, u"oe"},
    {8211, 208, u"endash"},
    {8212, 209, u"emdash"},
    {8220, 210, u"quotedblleft"},
    {8221, 211, u"quotedblright"},
    {8216, 212, u"quoteleft"},
    {8217, 213, u"quoteright"},
    {247, 214, u"divide"},
    {9674, 215, u"lozenge"},
    {255, 216, u"ydieresis"},
    {376, 217, u"Ydieresis"},
    {8725, 218, u"fraction"},
    {164, 219, u"currency"},
    {8249, 220, u"guilsinglleft"},
    {8250, 221, u"guilsinglright"},
    {64257, 222, u"fi"},
    {64258, 223, u"fl"},
    {8225, 224, u"daggerdbl"},
    {8729, 225, u"periodcentered"},
    {8218, 226, u"quotesinglbase"},
    {8222, 227, u"quotedblbase"},
    {8240, 228, u"perthousand"},
    {194, 229, u"Acircumflex"},
    {202, 230, u"Ecircumflex"},
    {193, 231, u"Aacute"},
    {203, 232, u"Edieresis"},
    {200, 233, u"Egrave"},
    {205, 234, u"Iacute"},
    {206, 235, u"Icircumflex"},
    {207, 236, u"Idieresis"},
    {204, 237, u"Igrave"},
    {211, 238, u"Oacute"},
    {212, 239, u"Ocircumflex"},
    {-1, 240, u"Apple"},
    {210, 241, u"Ograve"},
    {218, 242, u"Uacute"},
    {219, 243, u"Ucircumflex"},
    {217, 244, u"Ugrave"},
    {305, 245, u"dotlessi"},
    {710, 246, u"circumflex"},
    {732, 247, u"tilde"},
    {175, 248, u"macron"},
    {728, 249, u"breve"},
    {729, 250, u"dotaccent"},
    {730, 251, u"ring"},
    {184, 252, u"cedilla"},
    {733, 253, u"hungarumlaut"},
    {731, 254, u"ogonek"},
    {711, 255, u"caron"},
    {321, -1, u"Lslash"},
    {322, -1, u"lslash"},
    {352, -1, u"Scaron"},
    {353, -1, u"scaron"},
    {381, -1, u"Zcaron"},
    {382, -1, u"zcaron"},
    {166, -1, u"brokenbar"},
    {208, -1, u"Eth"},
    {240, -1, u"eth"},
    {221, -1, u"Yacute"},
    {253, -1, u"yacute"},
    {222, -1, u"Thorn"},
    {254, -1, u"thorn"},
    {8722, -1, u"minus"},
    {215, -1, u"multiply"},
    {185, -1, u"onesuperior"},
    {178, -1, u"twosuperior"},
    {179, -1, u"threesuperior"},
    {189, -1, u"onehalf"},
    {188, -1, u"onequarter"},
    {190, -1, u"threequarters"},
    {8355, -1, u"franc"},
    {286, -1, u"Gbreve"},
    {287, -1, u"gbreve"},
    {304, -1, u"Idot"},
    {350, -1, u"Scedilla"},
    {351, -1, u"scedilla"},
    {262, -1, u"Cacute"},
    {263, -1, u"cacute"},
    {268, -1, u"Ccaron"},
    {269, -1, u"ccaron"},
    {273, -1, u"dcroat"},
}};

// The index is a row of TheMacintoshCharacterSet, not a Macintosh code: row 3 is the space, whose
// code is 32. An index outside the table gives an empty view; otherwise the view refers to a
// literal or to the constant table and stays valid.
std::u16string_view StandardMacGlyphName(int32_t index) {
    if (index < 0 || index >= MacintoshCharacterSetCount) {
        return {};
    }
    // In these three rows the table holds "nbspace", "Apple" and "Idot", and the names given here
    // replace them.
    switch (index) {
    case 172:
        return u"nonbreakingspace";
    case 210:
        return u"apple";
    case 250:
        return u"Idotaccent";
    default:
        return TheMacintoshCharacterSet[static_cast<size_t>(index)].PostScriptName;
    }
}

// Differs from ASCII in places: code 39 is U+2019 and code 96 is U+2018, while the straight U+0027
// is at code 169. Codes without a character hold -1 in the table, the same answer as for a code
// out of range.
int32_t StandardEncodingToUnicode(int32_t code) {
    if (code < 0 || code > 255) {
        return -1;
    }
    return kStandardEncodingCodePoints[static_cast<size_t>(code)];
}

int32_t MacRomanToUnicode(int32_t code) {
    for (int32_t i = MacintoshCharacterSetCount - 1; i >= 0; --i) {
        const TheTheMacintoshCharacterSets& row = TheMacintoshCharacterSet[static_cast<size_t>(i)];
        // Rows without a Macintosh code hold -1 there; the first test keeps them from matching a
        // code of -1.
        if (row.MacChar >= 0 && row.MacChar == code) {
            // Code 128 gives 196 (U+00C4). The rows for codes 0, 13 and 240 have no Unicode value,
            // so they give -1 just like a code without a row.
            return row.Unicode;
        }
    }
    return -1;
}

int32_t UnicodeToMacRoman(int32_t cp) {
    // Asked for every character of a font written: the rows are looked up by Unicode, the first row of
    // each Unicode kept.
    static const std::unordered_map<int32_t, int32_t> kMacCodeOfUnicode = [] {
        std::unordered_map<int32_t, int32_t> codes;
        for (const TheTheMacintoshCharacterSets& row : TheMacintoshCharacterSet) {
            // emplace does not overwrite, which is what keeps the first row. The rows without a
            // Unicode value meet under the key -1, and the test of cp below keeps a search from
            // reaching that entry.
            codes.emplace(row.Unicode, row.MacChar);
        }
        return codes;
    }();
    if (cp >= 0) {
        if (const auto row = kMacCodeOfUnicode.find(cp); row != kMacCodeOfUnicode.end()) {
            // Can be -1: U+0141 has a row but no Macintosh code, and the function then returns
            // without trying the switch.
            return row->second;
        }
    }
    // These three have no row under their Unicode value. U+20AC shares code 219 with U+00A4, so it
    // does not survive the way back: MacRomanToUnicode(219) gives U+00A4.
    switch (cp) {
    case 0x20AC:
        return 219;
    case 13:
        return 13;
    case 0:
        return 0;
    default:
        return -1;
    }
}

std::string UnicodeToMacRomanString(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // NextCodePoint moves i past the one or two units it read, so the loop needs no step of
        // its own and continue is possible.
        const int32_t cp = static_cast<int32_t>(NextCodePoint(text, i));
        if (cp == 10 || cp == 13) {
            result += static_cast<char>(cp);
            continue;
        }
        int32_t mac = UnicodeToMacRoman(cp);
        if (mac == -1) {
            // The character's own Windows-1252 byte (a supplementary character has none and gives '?').
            mac = UnicodeToMacRoman(AnsiByteOfCodePoint(cp));
        }
        // Neither 0 nor -1 writes a byte, so U+0000 and a character that fails both lookups leave
        // no trace, and the result can be shorter than the text.
        if (mac > 0) {
            result += static_cast<char>(static_cast<uint8_t>(mac));
        }
    }
    return result;
}

// Gives one character for each byte, so positions in the two strings correspond.
std::u16string MacRomanToUnicodeString(std::string_view bytes) {
    std::u16string result;
    result.reserve(bytes.size());
    for (char ch : bytes) {
        const uint8_t byte = static_cast<uint8_t>(ch);
        if (byte == 10 || byte == 13) {
            result += static_cast<char16_t>(byte);
            continue;
        }
        const int32_t cp = MacRomanToUnicode(byte);
        if (cp >= 0) {
            AppendCodePoint(result, static_cast<char32_t>(cp));
        } else if (byte < 32) {
            // Control codes, 0 among them, become blanks; 10 and 13 were copied above.
            result += u' ';
        } else {
            // Only 127, which has no row, and 240, whose row has no Unicode value, get this far;
            // both are read as Windows-1252.
            result += static_cast<char16_t>(CodePointOfAnsiByte(byte));
        }
    }
    return result;
}

int32_t SymbolCodeToUnicode(int32_t code) {
    if (code < 0) {
        return -1;
    }
    // Both forms of a symbol code are taken: 0xF041 becomes 0x41, and 0x41 stays as it is. The
    // result of the subtraction is not negative, because code is at least 0xF000 here.
    if (code > 0xEFFF) {
        code -= 0xF000;
    }
    if (code < 256) {
        return CodePointOfAnsiByte(static_cast<uint8_t>(code));
    }
    return -1;
}

int32_t UnicodeToSymbolCode(int32_t cp) {
    if (!IsUnicodeScalarValue(cp)) {
        return -1;
    }
    const uint8_t byte = AnsiByteOfCodePoint(cp);
    // Converting back shows whether the byte really stands for cp. "A" gives 0xF041; U+4E00 gets
    // '?', which comes back as U+003F, so the answer is -1, while "?" itself gives 0xF03F.
    return CodePointOfAnsiByte(byte) == cp ? 0xF000 + byte : -1;
}

// ---------------------------------------------------------------------------------------------------

const std::array<TheCodepageRecord, CodepageRecordCount> TheCodepageRecords = {{
    {437, 63, u"US"},
    {708, 61, u"Arabic; ASMO 708"},
    {737, 60, u"Greek; former 437 G"},
    {775, 59, u"MS-DOS Baltic"},
    {850, 62, u"WE/Latin 1"},
    {852, 58, u"Latin 2"},
    {855, 57, u"IBM Cyrillic; primarily Russian"},
    {857, 56, u"IBM Turkish"},
    {860, 55, u"MS-DOS Portuguese"},
    {861, 54, u"MS-DOS Icelandic"},
    {862, 53, u"Hebrew"},
    {863, 52, u"MS-DOS Canadian French"},
    {864, 51, u"Arabic"},
    {865, 50, u"MS-DOS Nordic"},
    {866, 49, u"MS-DOS Russian"},
    {869, 48, u"IBM Greek"},
    {874, 16, u"Thai"},
    {932, 17, u"JIS/Japan"},
    {936, 18, u"Chinese: Simplified chars\u2014PRC and Singapore"},
    {949, 19, u"Korean Wansung"},
    {950, 20, u"Chinese: Traditional chars\u2014Taiwan and Hong Kong SAR"},
    {1250, 1, u"Latin 2: Eastern Europe"},
    {1251, 2, u"Cyrillic"},
    {1252, 0, u"Latin 1"},
    {1253, 3, u"Greek"},
    {1254, 4, u"Turkish"},
    {1255, 5, u"Hebrew"},
    {1256, 6, u"Arabic"},
    {1257, 7, u"Windows Baltic"},
    {1258, 8, u"Vietnamese"},
    {1361, 21, u"Korean Johab"},
}};

// Bit 0 is a real answer (code page 1252), so callers have to test for a negative result. The bits
// go up to 63 (code page 437), more than one 32-bit word holds.
int32_t LookupCodePageRecord(int32_t codePage) {
    for (int32_t i = CodepageRecordCount - 1; i >= 0; --i) {
        const TheCodepageRecord& row = TheCodepageRecords[static_cast<size_t>(i)];
        if (static_cast<int64_t>(row.CodePage) == codePage) {
            return static_cast<int32_t>(row.Bit);
        }
    }
    return -1;
}

int32_t Type1CharacterOfIndex(int32_t index) {
    if (index < 0 || index >= Type1CharacterSetCount) {
        return -1;
    }
    return kType1CharacterSetCodePoints[static_cast<size_t>(index)];
}

// The inverse of Type1CharacterOfIndex: 0x41 gives 33, and 33 gives 0x41. A character that is not
// in the list costs a walk over all of it.
int32_t Type1IndexOfCharacter(int32_t cp) {
    for (int32_t i = Type1CharacterSetCount - 1; i >= 0; --i) {
        if (kType1CharacterSetCodePoints[static_cast<size_t>(i)] == cp) {
            return i;
        }
    }
    return -1;
}

} // namespace qm
