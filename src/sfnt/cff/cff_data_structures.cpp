#include "sfnt/cff/cff_data_structures.h"

#include "fontdata/records/font_vocabulary.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "rtl/bounded_streams.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"
#include "sfnt/cff/cff_font.h"
#include "sfnt/cff/type2_charstrings.h"

#include <cmath>
#include <cstring>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// Operand stack

void TCFFOperandStack::RaiseOverflow() {
    RaiseFontException(u"Stack overflow");
}

void TCFFOperandStack::RaiseUnderflow() {
    RaiseFontException(u"Stack underflow");
}

void TCFFOperandStack::MoveToBottom() {
    std::memmove(Items, Items + Base, sizeof(double) * static_cast<size_t>(Count));
    Base = 0;
}

void TCFFOperandStack::CheckEmpty(bool aRaise) const {
    if (Count == 0) {
        return;
    }
    if (aRaise) {
        RaiseFontExceptionFmt(u"Expected empty stack but still %d items left", {Count});
    }
    LogFontWarningFmt(u"Expected empty stack but still %d items left", {Count});
}

// ---------------------------------------------------------------------------------------------------
// Standard strings

namespace {

// clang-format off
const char16_t* const kCFFStandardStrings[kCFFStandardStringCount] = {
    u".notdef", u"space", u"exclam", u"quotedbl", u"numbersign", u"dollar", u"percent", u"ampersand",
    u"quoteright", u"parenleft", u"parenright", u"asterisk", u"plus", u"comma", u"hyphen", u"period",
    u"slash", u"zero", u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine",
    u"colon", u"semicolon", u"less", u"equal", u"greater", u"question", u"at", u"A", u"B", u"C", u"D",
    u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L", u"M", u"N", u"O", u"P", u"Q", u"R", u"S", u"T", u"U",
    u"V", u"W", u"X", u"Y", u"Z", u"bracketleft", u"backslash", u"bracketright", u"asciicircum",
    u"underscore", u"quoteleft", u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l",
    u"m", u"n", u"o", u"p", u"q", u"r", u"s", u"t", u"u", u"v", u"w", u"x", u"y", u"z", u"braceleft",
    u"bar", u"braceright", u"asciitilde", u"exclamdown", u"cent", u"sterling", u"fraction", u"yen",
    u"florin", u"section", u"currency", u"quotesingle", u"quotedblleft", u"guillemotleft",
    u"guilsinglleft", u"guilsinglright", u"fi", u"fl", u"endash", u"dagger", u"daggerdbl",
    u"periodcentered", u"paragraph", u"bullet", u"quotesinglbase", u"quotedblbase", u"quotedblright",
    u"guillemotright", u"ellipsis", u"perthousand", u"questiondown", u"grave", u"acute", u"circumflex",
    u"tilde", u"macron", u"breve", u"dotaccent", u"dieresis", u"ring", u"cedilla", u"hungarumlaut",
    u"ogonek", u"caron", u"emdash", u"AE", u"ordfeminine", u"Lslash", u"Oslash", u"OE", u"ordmasculine",
    u"ae", u"dotlessi", u"lslash", u"oslash", u"oe", u"germandbls", u"onesuperior", u"logicalnot", u"mu",
    u"trademark", u"Eth", u"onehalf", u"plusminus", u"Thorn", u"onequarter", u"divide", u"brokenbar",
    u"degree", u"thorn", u"threequarters", u"twosuperior", u"registered", u"minus", u"eth", u"multiply",
    u"threesuperior", u"copyright", u"Aacute", u"Acircumflex", u"Adieresis", u"Agrave", u"Aring",
    u"Atilde", u"Ccedilla", u"Eacute", u"Ecircumflex", u"Edieresis", u"Egrave", u"Iacute", u"Icircumflex",
    u"Idieresis", u"Igrave", u"Ntilde", u"Oacute", u"Ocircumflex", u"Odieresis", u"Ograve", u"Otilde",
    u"Scaron", u"Uacute", u"Ucircumflex", u"Udieresis", u"Ugrave", u"Yacute", u"Ydieresis", u"Zcaron",
    u"aacute", u"acircumflex", u"adieresis", u"agrave", u"aring", u"atilde", u"ccedilla", u"eacute",
    u"ecircumflex", u"edieresis", u"egrave", u"iacute", u"icircumflex", u"idieresis", u"igrave", u"ntilde",
    u"oacute", u"ocircumflex", u"odieresis", u"ograve", u"otilde", u"scaron", u"uacute", u"ucircumflex",
    u"udieresis", u"ugrave", u"yacute", u"ydieresis", u"zcaron", u"exclamsmall", u"Hungarumlautsmall",
    u"dollaroldstyle", u"dollarsuperior", u"ampersandsmall", u"Acutesmall", u"parenleftsuperior",
    u"parenrightsuperior", u"twodotenleader", u"onedotenleader", u"zerooldstyle", u"oneoldstyle",
    u"twooldstyle", u"threeoldstyle", u"fouroldstyle", u"fiveoldstyle", u"sixoldstyle", u"sevenoldstyle",
    u"eightoldstyle", u"nineoldstyle", u"commasuperior", u"threequartersemdash", u"periodsuperior",
    u"questionsmall", u"asuperior", u"bsuperior", u"centsuperior", u"dsuperior", u"esuperior",
    u"isuperior", u"lsuperior", u"msuperior", u"nsuperior", u"osuperior", u"rsuperior", u"ssuperior",
    u"tsuperior", u"ff", u"ffi", u"ffl", u"parenleftinferior", u"parenrightinferior", u"Circumflexsmall",
    u"hyphensuperior", u"Gravesmall", u"Asmall", u"Bsmall", u"Csmall", u"Dsmall", u"Esmall", u"Fsmall",
    u"Gsmall", u"Hsmall", u"Ismall", u"Jsmall", u"Ksmall", u"Lsmall", u"Msmall", u"Nsmall", u"Osmall",
    u"Psmall", u"Qsmall", u"Rsmall", u"Ssmall", u"Tsmall", u"Usmall", u"Vsmall", u"Wsmall", u"Xsmall",
    u"Ysmall", u"Zsmall", u"colonmonetary", u"onefitted", u"rupiah", u"Tildesmall", u"exclamdownsmall",
    u"centoldstyle", u"Lslashsmall", u"Scaronsmall", u"Zcaronsmall", u"Dieresissmall", u"Brevesmall",
    u"Caronsmall", u"Dotaccentsmall", u"Macronsmall", u"figuredash", u"hypheninferior", u"Ogoneksmall",
    u"Ringsmall", u"Cedillasmall", u"questiondownsmall", u"oneeighth", u"threeeighths", u"fiveeighths",
    u"seveneighths", u"onethird", u"twothirds", u"zerosuperior", u"foursuperior", u"fivesuperior",
    u"sixsuperior", u"sevensuperior", u"eightsuperior", u"ninesuperior", u"zeroinferior", u"oneinferior",
    u"twoinferior", u"threeinferior", u"fourinferior", u"fiveinferior", u"sixinferior", u"seveninferior",
    u"eightinferior", u"nineinferior", u"centinferior", u"dollarinferior", u"periodinferior",
    u"commainferior", u"Agravesmall", u"Aacutesmall", u"Acircumflexsmall", u"Atildesmall",
    u"Adieresissmall", u"Aringsmall", u"AEsmall", u"Ccedillasmall", u"Egravesmall", u"Eacutesmall",
    u"Ecircumflexsmall", u"Edieresissmall", u"Igravesmall", u"Iacutesmall", u"Icircumflexsmall",
    u"Idieresissmall", u"Ethsmall", u"Ntildesmall", u"Ogravesmall", u"Oacutesmall", u"Ocircumflexsmall",
    u"Otildesmall", u"Odieresissmall", u"OEsmall", u"Oslashsmall", u"Ugravesmall", u"Uacutesmall",
    u"Ucircumflexsmall", u"Udieresissmall", u"Yacutesmall", u"Thornsmall", u"Ydieresissmall", u"001.000",
    u"001.001", u"001.002", u"001.003", u"Black", u"Bold", u"Book", u"Light", u"Medium", u"Regular",
    u"Roman", u"Semibold"
};
// clang-format on

const std::unordered_map<std::u16string_view, int32_t>& StandardStringLookup() {
    static const std::unordered_map<std::u16string_view, int32_t> lookup = [] {
        std::unordered_map<std::u16string_view, int32_t> m;
        for (int32_t i = 0; i < kCFFStandardStringCount; ++i) {
            m.emplace(kCFFStandardStrings[i], i);
        }
        return m;
    }();
    return lookup;
}

const char16_t* const kDictOperatorNames[] = {u"Version (0)",
                                              u"Notice (1)",
                                              u"FullName (2)",
                                              u"FamilyName (3)",
                                              u"Weight (4)",
                                              u"FontBBox (5)",
                                              u"UniqueID (13)",
                                              u"XUID (14)",
                                              u"charset (15)",
                                              u"Encoding (16)",
                                              u"CharStrings (17)",
                                              u"Private (18)",
                                              u"Copyright (12.0)",
                                              u"isFixedPitch (12.1)",
                                              u"ItalicAngle (12.2)",
                                              u"UnderlinePosition (12.3)",
                                              u"UnderlineThickness (12.4)",
                                              u"PaintType (12.5)",
                                              u"CharstringType (12.6)",
                                              u"FontMatrix (12.7)",
                                              u"StrokeWidth (12.8)",
                                              u"SyntheticBase (12.20)",
                                              u"PostScript (12.21)",
                                              u"BaseFontName (12.22)",
                                              u"BaseFontBlend (12.23)",
                                              u"ROS (12.30)",
                                              u"CIDFontVersion (12.31)",
                                              u"CIDFontRevision (12.32)",
                                              u"CIDFontType (12.33)",
                                              u"CIDCount (12.34)",
                                              u"UIDBase (12.35)",
                                              u"FDArray (12.36)",
                                              u"FDSelect (12.37)",
                                              u"FontName (12.38)",
                                              u"BlueValues (6)",
                                              u"OtherBlues (7)",
                                              u"FamilyBlues (8)",
                                              u"FamilyOtherBlues (9)",
                                              u"StdHW (10)",
                                              u"StdVW (11)",
                                              u"BlueScale (12.9)",
                                              u"BlueShift (12.10)",
                                              u"BlueFuzz (12.11)",
                                              u"StemSnapH (12.12)",
                                              u"StemSnapV (12.13)",
                                              u"ForceBold (12.14)",
                                              u"LanguageGroup (12.17)",
                                              u"ExpansionFactor (12.18)",
                                              u"initialRandomSeed (12.19)",
                                              u"Subrs (19)",
                                              u"DefaultWidthX (20)",
                                              u"NominalWidthX (21)",
                                              u"NoOperator",
                                              u"Unknown"};

// DICT operators as one number: a single byte b, or 1200 + the second byte of an escape.
constexpr int32_t kEscape = 1200;
constexpr int32_t kNoOperator = -1;

} // namespace

std::u16string_view CFFStandardString(int32_t aSID) {
    if (aSID < 0 || aSID >= kCFFStandardStringCount) {
        return {};
    }
    return kCFFStandardStrings[aSID];
}

int32_t CFFStandardStringIndex(std::u16string_view aText) {
    const auto& lookup = StandardStringLookup();
    auto it = lookup.find(aText);
    return it == lookup.end() ? -1 : it->second;
}

std::u16string CFFDictOperatorName(int32_t aIndex) {
    constexpr int32_t count = static_cast<int32_t>(std::size(kDictOperatorNames));
    if (aIndex < 0 || aIndex >= count) {
        return Format(u"Out of bounds %d", {aIndex});
    }
    return kDictOperatorNames[aIndex];
}

// ---------------------------------------------------------------------------------------------------
// Operands

TCFFObject::~TCFFObject() = default;

void TCFFObject::LoadFromStream(TStream& /*aStream*/) {
    AbstractError();
}

void TCFFObject::SaveToStream(TStream& /*aStream*/) {
    AbstractError();
}

int32_t TCFFObject::ReadDictInteger(uint8_t aFirstByte, TStream& aStream) {
    const int32_t b0 = aFirstByte;
    if (b0 == 28) {
        return ReadInt16BE(aStream);
    }
    if (b0 == 29) {
        return ReadInt32BE(aStream);
    }
    if (b0 >= 32 && b0 <= 246) {
        return b0 - 139;
    }
    if (b0 >= 247 && b0 <= 250) {
        return (b0 - 247) * 256 + ReadUInt8(aStream) + 108;
    }
    if (b0 >= 251 && b0 <= 254) {
        return -(b0 - 251) * 256 - ReadUInt8(aStream) - 108;
    }
    RaiseFontExceptionFmt(u"Wrong DICT byte %d", {b0});
}

double TCFFObject::ReadDictReal(TStream& aStream) {
    std::u16string text;
    for (;;) {
        const uint8_t b = ReadUInt8(aStream);
        for (int32_t nibble : {b >> 4, b & 0x0F}) {
            if (nibble <= 9) {
                text += static_cast<char16_t>(u'0' + nibble);
            } else if (nibble == 0xA) {
                text += u'.';
            } else if (nibble == 0xB) {
                text += u'E';
            } else if (nibble == 0xC) {
                text += u"E-";
            } else if (nibble == 0xE) {
                text += u'-';
            }
        }
        if ((b & 0x0F) == 0x0F) {
            break;
        }
    }
    return StrToFloatDefInvariant(text, 0);
}

double TCFFObject::ReadFixedOperand(TStream& aStream) {
    return ReadInt32BE(aStream) / 65536.0;
}

void TCFFObject::WriteDictInteger(TStream& aStream, int32_t aValue) {
    if (aValue >= -107 && aValue <= 107) {
        WriteUInt8(aStream, static_cast<uint8_t>(aValue + 139));
    } else if (aValue >= 108 && aValue <= 1131) {
        WriteUInt8(aStream, static_cast<uint8_t>(247 + (aValue - 108) / 256));
        WriteUInt8(aStream, static_cast<uint8_t>((aValue - 108) % 256));
    } else if (aValue >= -1131 && aValue <= -108) {
        WriteUInt8(aStream, static_cast<uint8_t>(251 + (-aValue - 108) / 256));
        WriteUInt8(aStream, static_cast<uint8_t>((-aValue - 108) % 256));
    } else if (aValue < -32768 || aValue > 32767) {
        WriteUInt8(aStream, 29);
        WriteInt32BE(aStream, aValue);
    } else {
        WriteUInt8(aStream, 28);
        WriteInt16BE(aStream, static_cast<int16_t>(aValue));
    }
}

void TCFFObject::WriteCharStringInteger(TStream& aStream, int32_t aValue) {
    if (aValue < -32768 || aValue > 32767) {
        throw Exception(Format(u"Can't store this value %d", {aValue}));
    }
    WriteDictInteger(aStream, aValue);
}

std::u16string TCFFObject::DictRealText(double aValue) {
    std::u16string text = FloatToStr(aValue, InvariantFormatSettings());
    constexpr size_t kMaxLength = 11;
    if (text.size() <= kMaxLength) {
        return text;
    }
    // A cut through the exponent would change the magnitude: the mantissa gives up its last digits.
    const size_t e = text.find(u'E');
    if (e == std::u16string::npos) {
        return text.substr(0, kMaxLength);
    }
    const std::u16string exponent = text.substr(e);
    std::u16string mantissa = text.substr(0, e);
    mantissa.resize(kMaxLength > exponent.size() ? std::min(mantissa.size(), kMaxLength - exponent.size())
                                                 : 1);
    return mantissa + exponent;
}

namespace {

// The nibbles of a real number's text: digits, '.', 'E', 'E-' and '-', ended by 0xF.
void WriteDictRealText(TStream& aStream, const std::u16string& aText) {
    std::vector<uint8_t> nibbles;
    for (size_t i = 0; i < aText.size(); ++i) {
        const char16_t c = aText[i];
        if (c == u'-') {
            nibbles.push_back(0xE);
        } else if (c == u'.') {
            nibbles.push_back(0xA);
        } else if (c >= u'0' && c <= u'9') {
            nibbles.push_back(static_cast<uint8_t>(c - u'0'));
        } else if (c == u'E' || c == u'e') {
            if (i + 1 < aText.size() && aText[i + 1] == u'-') {
                nibbles.push_back(0xC);
                ++i;
            } else {
                nibbles.push_back(0xB);
            }
        }
    }
    WriteUInt8(aStream, 30);
    for (size_t i = 0; i + 1 < nibbles.size(); i += 2) {
        WriteUInt8(aStream, static_cast<uint8_t>((nibbles[i] << 4) | nibbles[i + 1]));
    }
    if (nibbles.size() % 2 == 0) {
        WriteUInt8(aStream, 0xFF);
    } else {
        WriteUInt8(aStream, static_cast<uint8_t>((nibbles.back() << 4) | 0x0F));
    }
}

// DICT operators whose first operands are SIDs, and how many.
int32_t DictStringOperandCount(int32_t aOperator) {
    constexpr int32_t kEscaped = 1200;
    switch (aOperator) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case kEscaped + 0:
    case kEscaped + 21:
    case kEscaped + 22:
    case kEscaped + 38:
        return 1;
    case kEscaped + 30:
        return 2;
    default:
        return 0;
    }
}

} // namespace

void TCFFObject::WriteDictReal(TStream& aStream, double aValue) {
    WriteDictRealText(aStream, DictRealText(aValue));
}

void TCFFObject::WriteDictLongInteger(TStream& aStream, int32_t aValue) {
    WriteUInt8(aStream, 29);
    WriteInt32BE(aStream, aValue);
}

void TCFFObject::WriteDictOperator(TStream& aStream, int32_t aOperator) {
    if (aOperator >= 1200) {
        WriteUInt8(aStream, 12);
        WriteUInt8(aStream, static_cast<uint8_t>(aOperator - 1200));
    } else {
        WriteUInt8(aStream, static_cast<uint8_t>(aOperator));
    }
}

void TCFFObject::WriteDictValues(TStream& aStream, const std::vector<TCFFDictValue>& aValues) {
    for (const TCFFDictValue& value : aValues) {
        for (const std::u16string& text : value.Strings) {
            WriteDictInteger(aStream, fParent->SetStringBySID(text, false));
        }
        for (double operand : value.Operands) {
            if (operand == std::floor(operand) && std::fabs(operand) <= 2147483647.0) {
                WriteDictInteger(aStream, static_cast<int32_t>(operand));
            } else {
                // Every digit the value read had: a kept value is written as it was.
                WriteDictRealText(aStream, FloatToStr(operand, InvariantFormatSettings()));
            }
        }
        WriteDictOperator(aStream, value.Operator);
    }
}

uint32_t TCFFObject::ReadOffset(TStream& aStream, int32_t aOffSize) {
    return StreamReadUIntOfSize(aStream, aOffSize >= 1 && aOffSize <= 3 ? aOffSize : 4);
}

void TCFFObject::WriteOffset(TStream& aStream, int32_t aOffSize, uint32_t aValue) {
    WriteOffsetBE(aStream, aValue, aOffSize >= 1 && aOffSize <= 3 ? aOffSize : 4);
}

// ---------------------------------------------------------------------------------------------------
// INDEX

void TAbstractCFFIndex::ReadItem(int32_t /*aIndex*/, TStream& /*aStream*/, int64_t /*aLength*/) {
    AbstractError();
}

void TAbstractCFFIndex::WriteItem(int32_t /*aIndex*/, TStream& /*aStream*/) {
    AbstractError();
}

void TAbstractCFFIndex::LoadFromStream(TStream& aStream) {
    Clear();
    if (aStream.Remaining() < 2) {
        RaiseFontException(u"Failed to read CFF INDEX: count");
    }
    const int32_t count = ReadUInt16BE(aStream);
    if (count == 0) {
        return;
    }
    if (aStream.Remaining() < 1) {
        RaiseFontException(u"Failed to read CFF INDEX: offSize");
    }
    const int32_t offSize = ReadUInt8(aStream);
    if (offSize < 1 || offSize > 4) {
        RaiseFontExceptionFmt(u"Invalid CFF INDEX offSize %d", {offSize});
    }
    const int64_t arrayBytes = static_cast<int64_t>(count + 1) * offSize;
    if (aStream.Remaining() < arrayBytes) {
        RaiseFontExceptionFmt(u"Failed to read CFF INDEX: offset array of %d items", {count});
    }
    std::vector<uint32_t> offsets(static_cast<size_t>(count) + 1);
    for (uint32_t& offset : offsets) {
        offset = ReadOffset(aStream, offSize);
    }
    const int64_t dataStart = aStream.Position();
    const int64_t dataSize = aStream.Size() - dataStart;
    if (offsets[0] != 1) {
        RaiseFontExceptionFmt(u"Invalid CFF INDEX: first offset %u is not 1", {offsets[0]});
    }
    for (int32_t i = 0; i < count; ++i) {
        if (offsets[i + 1] < offsets[i]) {
            RaiseFontExceptionFmt(u"Invalid CFF INDEX: offset %d decreases", {i + 1});
        }
    }
    if (static_cast<int64_t>(offsets[count]) - 1 > dataSize) {
        RaiseFontExceptionFmt(u"Invalid CFF INDEX: offset %u beyond the end of the data", {offsets[count]});
    }
    ReserveItems(count);
    for (int32_t i = 0; i < count; ++i) {
        aStream.SetPosition(dataStart + offsets[i] - 1);
        ReadItem(i, aStream, static_cast<int64_t>(offsets[i + 1]) - offsets[i]);
    }
    aStream.SetPosition(dataStart + offsets[count] - 1);
}

void TAbstractCFFIndex::SaveToStream(TStream& aStream) {
    const int32_t count = Count();
    if (!IsUInt16(count)) {
        RaiseFontException(u"Too many items to store");
    }
    WriteUInt16BE(aStream, static_cast<uint16_t>(count));
    if (count == 0) {
        return;
    }
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        total += GetItemSize(i);
    }
    int32_t offSize = 3;
    if (total + count < 256) {
        offSize = 1;
    } else if (total + 2 * static_cast<int64_t>(count) <= 65535) {
        offSize = 2;
    } else if (total + 3 * static_cast<int64_t>(count) > 16777215) {
        offSize = 4;
    }
    WriteUInt8(aStream, static_cast<uint8_t>(offSize));
    uint32_t offset = 1;
    WriteOffset(aStream, offSize, offset);
    for (int32_t i = 0; i < count; ++i) {
        offset += static_cast<uint32_t>(GetItemSize(i));
        WriteOffset(aStream, offSize, offset);
    }
    for (int32_t i = 0; i < count; ++i) {
        WriteItem(i, aStream);
    }
}

TCFFStreamIndex::~TCFFStreamIndex() = default;

int64_t TCFFStreamIndex::GetItemSize(int32_t aIndex) {
    return GetItem(aIndex)->Size();
}

void TCFFStreamIndex::ReadItem(int32_t /*aIndex*/, TStream& aStream, int64_t aLength) {
    TMemoryStream* item = AddItem();
    if (aLength > 0) {
        item->SetSize(aLength);
        aStream.ReadBuffer(item->Memory(), aLength);
    }
}

void TCFFStreamIndex::WriteItem(int32_t aIndex, TStream& aStream) {
    TMemoryStream* item = GetItem(aIndex);
    if (item->Size() > 0) {
        aStream.WriteBuffer(item->Memory(), item->Size());
    }
}

TMemoryStream* TCFFStreamIndex::AddItem() {
    auto item = std::make_unique<TMemoryStream>();
    TMemoryStream* result = item.get();
    fItems.Add(std::move(item));
    return result;
}

void TCFFSubroutines::CalculateBias(int32_t aCharstringType) {
    if (aCharstringType == 1) {
        fBias = 0;
    } else if (Count() < 1240) {
        fBias = 107;
    } else if (Count() > 33899) {
        fBias = 32768;
    } else {
        fBias = 1131;
    }
}

// ---------------------------------------------------------------------------------------------------
// Strings

int64_t TCFFStringIndex::GetItemSize(int32_t aIndex) {
    return static_cast<int64_t>(fStrings.at(static_cast<size_t>(aIndex)).size());
}

void TCFFStringIndex::ReadItem(int32_t /*aIndex*/, TStream& aStream, int64_t aLength) {
    fStrings.push_back(StreamReadAnsiChars(aStream, static_cast<int32_t>(aLength)));
}

void TCFFStringIndex::WriteItem(int32_t aIndex, TStream& aStream) {
    StreamWriteAnsiChars(aStream, fStrings.at(static_cast<size_t>(aIndex)));
}

void TCFFStringIndex::Clear() {
    fStrings.clear();
    fLookup.clear();
}

int32_t TCFFStringIndex::AddUnique(std::u16string_view aString, bool aSanitize) {
    std::u16string text = aSanitize ? SanitizePostScriptName(aString) : std::u16string(aString);
    auto it = fLookup.find(text);
    if (it != fLookup.end()) {
        return it->second;
    }
    const int32_t index = static_cast<int32_t>(fStrings.size());
    fStrings.push_back(text);
    fLookup.emplace(std::move(text), index);
    return index;
}

std::u16string TCFFStringIndex::GetString(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) {
        return {};
    }
    return fStrings[static_cast<size_t>(aIndex)];
}

// ---------------------------------------------------------------------------------------------------
// FDArray

TCFFFDArray::~TCFFFDArray() = default;

void TCFFFDArray::ReadItem(int32_t /*aIndex*/, TStream& aStream, int64_t aLength) {
    auto entry = std::make_unique<TCFFFontEntry>(fParent);
    TCFFFontEntry* fd = entry.get();
    fEntries.Add(std::move(entry));
    const int64_t start = aStream.Position();
    TSubStream window(aStream, static_cast<int32_t>(start), static_cast<int32_t>(aLength));
    TCFFTopDICT dict(fParent, fd, true);
    dict.LoadFromStream(aStream, window);
}

void TCFFFDArray::WriteItem(int32_t /*aIndex*/, TStream& /*aStream*/) {
    throw Exception(u"Not supported!");
}

// ---------------------------------------------------------------------------------------------------
// DICTs

void TAbstractCFFDict::LoadFromStream(TStream& /*aStream*/, TStream& /*aDictStream*/) {
    AbstractError();
}

namespace {

// Pushes the operands of one DICT entry and answers its operator (kNoOperator at the end of the data,
// which drops operands that no operator follows). With aStopWhenFull, 48 operands end the DICT.
int32_t ReadDictOperator(TStream& aDict, TCFFOperandStack& aStack, bool aStopWhenFull) {
    aStack.Clear();
    while (aDict.Remaining() > 0) {
        if (aStopWhenFull && aStack.Count > 47) {
            return kNoOperator;
        }
        const uint8_t b0 = ReadUInt8(aDict);
        if (b0 == 30) {
            aStack.Push(TCFFObject::ReadDictReal(aDict));
        } else if (b0 == 28 || b0 == 29 || (b0 >= 32 && b0 <= 254)) {
            aStack.Push(TCFFObject::ReadDictInteger(b0, aDict));
        } else if (b0 == 12) {
            if (aDict.Remaining() < 1) {
                RaiseFontExceptionFmt(u"Wrong DICT bytes %d %d", {12, -1});
            }
            return kEscape + ReadUInt8(aDict);
        } else {
            return b0;
        }
    }
    return kNoOperator;
}

int32_t ShiftInt(TCFFOperandStack& aStack) {
    const double v = aStack.Shift();
    if (!(std::fabs(v) < 2147483647.0)) {
        RaiseFontException(u"CFF DICT operand out of range");
    }
    return RoundToInt(v);
}

// The DICT entry as read, its SIDs as their strings (an SID that names no string gives an empty one).
TCFFDictValue KeptDictValue(int32_t aOperator, const TCFFOperandStack& aStack, const TCFFFont& aFont) {
    TCFFDictValue value;
    value.Operator = aOperator;
    const int32_t strings = std::min(DictStringOperandCount(aOperator), aStack.Count);
    for (int32_t i = 0; i < aStack.Count; ++i) {
        const double operand = aStack.Items[aStack.Base + i];
        if (i < strings) {
            value.Strings.push_back(operand >= 0 && operand <= 65535
                                        ? aFont.GetStringBySID(static_cast<int32_t>(operand))
                                        : std::u16string());
        } else {
            value.Operands.push_back(operand);
        }
    }
    return value;
}

// The Top DICT and Font DICT operators that give where a structure lies; they are written anew.
bool IsTopDictOffsetOperator(int32_t aOperator) {
    return aOperator == 15 || aOperator == 16 || aOperator == 17 || aOperator == 18 ||
           aOperator == kEscape + 36 || aOperator == kEscape + 37;
}

bool IsKnownTopDictOperator(int32_t aOperator) {
    if (aOperator >= kEscape) {
        const int32_t b1 = aOperator - kEscape;
        return b1 <= 8 || (b1 >= 20 && b1 <= 23) || (b1 >= 30 && b1 <= 38);
    }
    return aOperator <= 5 || (aOperator >= 13 && aOperator <= 18);
}

} // namespace

void TCFFTopDICT::LoadFromStream(TStream& aStream, TStream& aDictStream) {
    TCFFOperandStack stack;
    for (;;) {
        const int32_t op = ReadDictOperator(aDictStream, stack, false);
        if (op == kNoOperator) {
            break;
        }
        if (!IsKnownTopDictOperator(op)) {
            if (op >= kEscape) {
                RaiseFontExceptionFmt(u"Wrong DICT bytes %d %d", {12, op - kEscape});
            }
            continue;
        }
        const int64_t after = aDictStream.Position();
        if (!IsTopDictOffsetOperator(op)) {
            fEntry->fTopDictValues.push_back(KeptDictValue(op, stack, *fParent));
        }
        fStack = &stack;
        ProcessOperator(aStream, op);
        fStack = nullptr;
        aDictStream.SetPosition(after);
    }
    LoadSubStructures(aStream);
}

void TCFFTopDICT::ProcessOperator(TStream& aStream, int32_t aOperator) {
    TCFFOperandStack& stack = *fStack;
    TCFFFontEntry& entry = *fEntry;
    if (fFontDict && IsTopDictOffsetOperator(aOperator) && aOperator != 18) {
        LogFontWarningFmt(u"CFF Font DICT: operator %d ignored", {aOperator});
        return;
    }
    switch (aOperator) {
    case 0:
        entry.fVersion = fParent->GetStringBySID(ShiftInt(stack));
        break;
    case 2:
        entry.fFullFontName = fParent->GetStringBySID(ShiftInt(stack));
        break;
    case 3:
        entry.fFamilyName = fParent->GetStringBySID(ShiftInt(stack));
        break;
    case 4:
        entry.fWeight = fParent->GetStringBySID(ShiftInt(stack));
        break;
    case kEscape + 0:
        entry.fCopyright = fParent->GetStringBySID(ShiftInt(stack));
        break;
    case kEscape + 1:
        entry.fIsFixedPitch = ShiftInt(stack) == 1;
        break;
    case kEscape + 2:
        entry.fItalicAngle = stack.Shift();
        break;
    case kEscape + 3:
        entry.fUnderlinePosition = ShiftInt(stack);
        break;
    case kEscape + 4:
        entry.fUnderlineThickness = ShiftInt(stack);
        break;
    case kEscape + 6:
        entry.fCharStringType = ShiftInt(stack);
        break;
    case kEscape + 7: {
        double v[6];
        for (double& x : v) {
            x = stack.Shift();
        }
        TCM m;
        InitIdentityMatrix(m);
        m[0] = v[0];
        m[1] = v[2];
        m[2] = v[4];
        m[3] = v[1];
        m[4] = v[3];
        m[5] = v[5];
        ScaleMatrix(m, fParent->fUnitsPerEm, fParent->fUnitsPerEm);
        RoundMatrix(m);
        entry.Matrix2 = m;
        break;
    }
    case 15:
        fOffsetCharSet = ShiftInt(stack);
        break;
    case 16:
        ShiftInt(stack); // the encoding is not read: the standard encoding is assumed
        break;
    case 17:
        fOffsetCharStrings = ShiftInt(stack);
        break;
    case 18: {
        const int32_t size = ShiftInt(stack);
        const int32_t offset = ShiftInt(stack);
        if (size != 0) {
            TSubStream window(aStream, offset, size);
            aStream.SetPosition(offset);
            TCFFPrivateDICT privateDict(fParent, fEntry);
            privateDict.LoadFromStream(aStream, window);
        }
        break;
    }
    case kEscape + 30:
        entry.fIsCID = true;
        break;
    case kEscape + 36:
    case kEscape + 37:
        if (!entry.fIsCID) {
            throw Exception(u"CFF font not marked containing CID data, yet an FDSelect operator exists");
        }
        (aOperator == kEscape + 36 ? fOffsetFDArray : fOffsetFDSelect) = ShiftInt(stack);
        break;
    default:
        break; // recognised and not needed
    }
}

namespace {

void PositionAt(TStream& aStream, int32_t aOffset, const char16_t* aWhat) {
    if (aOffset < 0 || aOffset > aStream.Size()) {
        RaiseFontExceptionFmt(u"CFF %s offset %d beyond the end of the data", {aWhat, aOffset});
    }
    aStream.SetPosition(aOffset);
}

} // namespace

void TCFFTopDICT::LoadSubStructures(TStream& aStream) {
    TCFFFontEntry& entry = *fEntry;
    if (fOffsetCharStrings > 0) {
        PositionAt(aStream, fOffsetCharStrings, u"CharStrings");
        entry.fCharStrings->LoadFromStream(aStream);
    }
    if (fOffsetFDArray > 0) {
        PositionAt(aStream, fOffsetFDArray, u"FDArray");
        entry.fFDArray->LoadFromStream(aStream);
    }
    if (fOffsetFDSelect > 0) {
        PositionAt(aStream, fOffsetFDSelect, u"FDSelect");
        entry.fFDSelect->LoadFromStream(aStream);
    }
    if (fOffsetCharSet > 2) {
        PositionAt(aStream, fOffsetCharSet, u"charset");
        entry.fCharSet->LoadFromStream(aStream);
    }
}

namespace {

// The bytes an INDEX of one item of aItemSize bytes takes before the item: count, offSize and two
// offsets, offSize chosen as TAbstractCFFIndex::SaveToStream chooses it.
int64_t SingleItemIndexOverhead(int64_t aItemSize) {
    int64_t offSize = 3;
    if (aItemSize + 1 < 256) {
        offSize = 1;
    } else if (aItemSize + 2 <= 65535) {
        offSize = 2;
    } else if (aItemSize + 3 > 16777215) {
        offSize = 4;
    }
    return 3 + 2 * offSize;
}

} // namespace

void TCFFTopDICT::WriteDict(TStream& aStream, int32_t aAssumedOffset) {
    const int64_t start = aStream.Position();
    if (!fEntry->fTopDictValues.empty()) {
        WriteDictValues(aStream, fEntry->fTopDictValues);
    } else {
        WriteEntryValues(aStream);
    }
    if (fEntry->WritesCIDKeyed()) {
        WriteCIDOffsets(aStream, start, aAssumedOffset);
    } else {
        WriteNameKeyedOffsets(aStream, start, aAssumedOffset);
    }
}

void TCFFTopDICT::WriteEntryValues(TStream& aStream) {
    TCFFFontEntry& entry = *fEntry;
    auto writeString = [&](const std::u16string& aText, int32_t aOperator) {
        const std::u16string clean = CleanPrintableText(aText);
        if (clean.empty()) {
            return;
        }
        WriteDictInteger(aStream, fParent->SetStringBySID(clean, false));
        if (aOperator >= kEscape) {
            WriteUInt8(aStream, 12);
            WriteUInt8(aStream, static_cast<uint8_t>(aOperator - kEscape));
        } else {
            WriteUInt8(aStream, static_cast<uint8_t>(aOperator));
        }
    };
    auto writeEscape = [&](uint8_t aSecond) {
        WriteUInt8(aStream, 12);
        WriteUInt8(aStream, aSecond);
    };
    const bool cid = entry.WritesCIDKeyed();
    if (cid) {
        // A CID-keyed Top DICT starts with ROS: registry, ordering and supplement.
        WriteDictInteger(aStream, fParent->SetStringBySID(u"Adobe", false));
        WriteDictInteger(aStream, fParent->SetStringBySID(u"Identity", false));
        WriteDictInteger(aStream, 0);
        writeEscape(30);
    }
    writeString(entry.fVersion, 0);
    writeString(entry.fCopyright, kEscape + 0);
    writeString(entry.fFullFontName, 2);
    writeString(entry.fFamilyName, 3);
    writeString(entry.fWeight, 4);
    if (entry.fIsFixedPitch) {
        WriteDictInteger(aStream, 1);
        writeEscape(1);
    }
    if (entry.fItalicAngle != 0) {
        WriteDictReal(aStream, entry.fItalicAngle);
        writeEscape(2);
    }
    if (entry.fUnderlinePosition != -100) {
        WriteDictInteger(aStream, entry.fUnderlinePosition);
        writeEscape(3);
    }
    if (entry.fUnderlineThickness != 50) {
        WriteDictInteger(aStream, entry.fUnderlineThickness);
        writeEscape(4);
    }
    const TRect& box = entry.fFontBBox;
    if (box.Right > box.Left && box.Bottom > box.Top) {
        for (int32_t v : {box.Left, box.Top, box.Right, box.Bottom}) {
            WriteDictInteger(aStream, v);
        }
        WriteUInt8(aStream, 5);
    }
    if (!IsThousandthScaleMatrix(entry.Matrix2)) {
        const TCM& m = entry.Matrix2;
        for (double v : {m[0], m[3], m[1], m[4], m[2], m[5]}) {
            WriteDictReal(aStream, v);
        }
        writeEscape(7);
    }
    if (cid) {
        WriteDictInteger(aStream, entry.fCharSet->Count());
        writeEscape(34);
    }
}

void TCFFTopDICT::WriteNameKeyedOffsets(TStream& aStream, int64_t aStart, int32_t aAssumedOffset) {
    TCFFFontEntry& entry = *fEntry;
    const int64_t f = aStream.Position() - aStart;
    TCFFFontSaveStreams* global = fParent->fSaveStreams.get();
    TCFFFontEntrySaveStreams* own = entry.fSaveStreams.get();
    const int64_t s = global != nullptr ? global->Strings.Size() : 0;
    const int64_t g = global != nullptr ? global->GlobalSubroutines.Size() : 0;
    const int64_t cs = own != nullptr ? own->Charset.Size() : 0;
    const int64_t ch = own != nullptr ? own->CharStrings.Size() : 0;
    const int64_t p = own != nullptr ? own->PrivateDict.Size() : 0;
    const int64_t u = aAssumedOffset + s + g + f + 30;
    const int64_t reserved = (u > 1131 ? 6 : 3) + (u + cs > 1131 ? 6 : 3) + (u + cs + ch > 1131 ? 6 : 3) +
                             (p <= 107    ? 1
                              : p <= 1131 ? 2
                                          : 5);
    const int64_t m = aAssumedOffset + SingleItemIndexOverhead(f + reserved) + s + g + f + reserved;
    if (m + cs + ch > INT32_MAX) {
        RaiseFontException(u"CFF data too large");
    }
    vOffsetCharset = static_cast<int32_t>(m);
    vOffsetCharStrings = static_cast<int32_t>(m + cs);
    vOffsetPrivate = static_cast<int32_t>(m + cs + ch);
    WriteDictInteger(aStream, vOffsetCharset);
    WriteUInt8(aStream, 15);
    WriteDictInteger(aStream, vOffsetCharStrings);
    WriteUInt8(aStream, 17);
    WriteDictInteger(aStream, static_cast<int32_t>(p));
    WriteDictInteger(aStream, vOffsetPrivate);
    WriteUInt8(aStream, 18);
}

void TCFFTopDICT::WriteCIDOffsets(TStream& aStream, int64_t aStart, int32_t aAssumedOffset) {
    // Five-byte operands: charset, FDSelect, CharStrings and FDArray, each with its operator.
    constexpr int64_t kOffsetBytes = 6 + 7 + 6 + 7;
    TCFFFontEntry& entry = *fEntry;
    const int64_t dictSize = aStream.Position() - aStart + kOffsetBytes;
    TCFFFontSaveStreams* global = fParent->fSaveStreams.get();
    TCFFFontEntrySaveStreams* own = entry.fSaveStreams.get();
    const int64_t s = global != nullptr ? global->Strings.Size() : 0;
    const int64_t g = global != nullptr ? global->GlobalSubroutines.Size() : 0;
    const int64_t charset = aAssumedOffset + SingleItemIndexOverhead(dictSize) + s + g + dictSize;
    const int64_t fdSelect = charset + (own != nullptr ? own->Charset.Size() : 0);
    const int64_t charStrings = fdSelect + (own != nullptr ? own->FDSelect.Size() : 0);
    const int64_t fdArray = charStrings + (own != nullptr ? own->CharStrings.Size() : 0);
    const int64_t privates = fdArray + (own != nullptr ? own->FDArray.Size() : 0);
    if (privates > INT32_MAX) {
        RaiseFontException(u"CFF data too large");
    }
    vOffsetCharset = static_cast<int32_t>(charset);
    vOffsetFDSelect = static_cast<int32_t>(fdSelect);
    vOffsetCharStrings = static_cast<int32_t>(charStrings);
    vOffsetFDArray = static_cast<int32_t>(fdArray);
    vOffsetFDPrivates = static_cast<int32_t>(privates);
    WriteDictLongInteger(aStream, vOffsetCharset);
    WriteDictOperator(aStream, 15);
    WriteDictLongInteger(aStream, vOffsetFDSelect);
    WriteDictOperator(aStream, kEscape + 37);
    WriteDictLongInteger(aStream, vOffsetCharStrings);
    WriteDictOperator(aStream, 17);
    WriteDictLongInteger(aStream, vOffsetFDArray);
    WriteDictOperator(aStream, kEscape + 36);
}

void TCFFTopDICT::WriteFontDict(TStream& aStream, int32_t aPrivateSize, int32_t aPrivateOffset) {
    WriteDictValues(aStream, fEntry->fTopDictValues);
    WriteDictLongInteger(aStream, aPrivateSize);
    WriteDictLongInteger(aStream, aPrivateOffset);
    WriteDictOperator(aStream, 18);
}

void TCFFPrivateDICT::LoadFromStream(TStream& aStream, TStream& aDictStream) {
    fStartOfPrivateDict = static_cast<uint32_t>(aStream.Position());
    TCFFOperandStack stack;
    for (;;) {
        const int32_t op = ReadDictOperator(aDictStream, stack, true);
        if (op == kNoOperator) {
            break;
        }
        const int64_t after = aDictStream.Position();
        TCFFDictValue value = KeptDictValue(op, stack, *fParent);
        fStack = &stack;
        ProcessOperator(aStream, op);
        fStack = nullptr;
        aDictStream.SetPosition(after);
        // Subrs are not written (charstrings are written without subroutines), nor the invalid 12 15.
        if (op != 19 && op != kEscape + 15) {
            fEntry->fPrivateDictValues.push_back(std::move(value));
        }
    }
}

void TCFFPrivateDICT::ProcessOperator(TStream& aStream, int32_t aOperator) {
    TCFFOperandStack& stack = *fStack;
    TCFFFontEntry& entry = *fEntry;
    if (aOperator >= kEscape) {
        const int32_t b1 = aOperator - kEscape;
        if (b1 == 15) {
            LogFontWarningFmt(u"Invalid DICT bytes %d %d", {12, b1});
            return;
        }
        if (b1 < 9 || b1 > 19 || b1 == 16) {
            RaiseFontExceptionFmt(u"Wrong DICT bytes %d %d", {12, b1});
        }
        if (b1 == 9) {
            entry.fBlueScale = stack.Shift();
        } else if (b1 == 14) {
            entry.fForceBold = ShiftInt(stack) == 1;
        }
        return;
    }
    if (aOperator < 6 || (aOperator > 11 && aOperator < 19) || aOperator > 21) {
        RaiseFontExceptionFmt(u"Wrong DICT byte %d", {aOperator});
    }
    if (aOperator == 19) {
        const int64_t position = static_cast<int64_t>(fStartOfPrivateDict) + ShiftInt(stack);
        if (position < 0 || position > aStream.Size()) {
            RaiseFontExceptionFmt(u"CFF %s offset %d beyond the end of the data",
                                  {u"Subrs", static_cast<int32_t>(position)});
        }
        aStream.SetPosition(position);
        entry.fSubr->LoadFromStream(aStream);
        entry.fSubr->CalculateBias(entry.fCharStringType);
    } else if (aOperator == 20) {
        entry.fDefaultWidthX = ShiftInt(stack);
    } else if (aOperator == 21) {
        entry.fNominalWidthX = ShiftInt(stack);
    }
}

void TCFFPrivateDICT::SaveToStream(TStream& aStream) {
    const TCFFFontEntry& entry = *fEntry;
    if (!entry.fPrivateDictValues.empty()) {
        WriteDictValues(aStream, entry.fPrivateDictValues);
        return;
    }
    auto escape = [&](uint8_t aSecond) {
        WriteUInt8(aStream, 12);
        WriteUInt8(aStream, aSecond);
    };
    WriteDictInteger(aStream, -15);
    WriteDictInteger(aStream, 0);
    WriteUInt8(aStream, 6);
    if (entry.fBlueScale != 0.039625) {
        WriteDictReal(aStream, entry.fBlueScale);
        escape(9);
    }
    if (entry.fBlueShift != 7) {
        WriteDictReal(aStream, entry.fBlueShift);
        escape(10);
    }
    if (entry.fBlueFuzz != 1) {
        WriteDictReal(aStream, entry.fBlueFuzz);
        escape(11);
    }
    if (entry.fExpansionFactor != 0.06) {
        WriteDictReal(aStream, entry.fExpansionFactor);
        escape(18);
    }
    if (entry.fDefaultWidthX != 0) {
        WriteDictInteger(aStream, entry.fDefaultWidthX);
        WriteUInt8(aStream, 20);
    }
    if (entry.fNominalWidthX != 0) {
        WriteDictInteger(aStream, entry.fNominalWidthX);
        WriteUInt8(aStream, 21);
    }
    if (entry.fForceBold) {
        WriteDictInteger(aStream, 1);
        escape(14);
    }
}

// ---------------------------------------------------------------------------------------------------
// Charset, encoding, FDSelect

void TCFFCharset::LoadFromStream(TStream& aStream) {
    const int32_t n = fEntry->GlyphCount();
    const bool cid = fEntry->fIsCID;
    Clear();
    Add(u".notdef");
    if (aStream.Remaining() < 1) {
        RaiseFontException(u"Failed to read CFF charset: format");
    }
    const int32_t format = ReadUInt8(aStream);
    if (cid) {
        fCIDs.reserve(static_cast<size_t>(std::max(n, 1)));
        fCIDs.push_back(0);
    }
    auto addName = [&](int32_t aValue) {
        if (cid) {
            fGlyphNames.push_back(u"cid" + IntToStr(aValue));
            fCIDs.push_back(static_cast<uint16_t>(std::min(aValue, 0xFFFF)));
        } else {
            fGlyphNames.push_back(fParent->GetStringBySID(aValue));
        }
    };
    if (format == 0) {
        if (n > 1 && aStream.Remaining() < 2 * static_cast<int64_t>(n - 1)) {
            RaiseFontExceptionFmt(u"Failed to read CFF charset: %d glyph names", {n - 1});
        }
        fGlyphNames.reserve(static_cast<size_t>(std::max(n, 1)));
        for (int32_t i = 1; i < n; ++i) {
            addName(ReadUInt16BE(aStream));
        }
    } else if (format == 1 || format == 2) {
        const int64_t rangeSize = format == 1 ? 3 : 4;
        // n is the CharStrings count, already read: reserving it costs no more than those items did.
        fGlyphNames.reserve(static_cast<size_t>(std::max(n, 1)));
        while (Count() < n) {
            if (aStream.Remaining() < rangeSize) {
                RaiseFontExceptionFmt(u"Failed to read CFF charset: range at glyph %d", {Count()});
            }
            const int32_t first = ReadUInt16BE(aStream);
            const int32_t nLeft = format == 1 ? ReadUInt8(aStream) : ReadUInt16BE(aStream);
            for (int32_t v = first; v <= first + nLeft; ++v) {
                addName(v);
            }
        }
    }
}

namespace {

// Format 2: ranges of consecutive CIDs from glyph 1 on (first CID, the count of CIDs after it); format 0
// where the ranges take as many bytes as one CID a glyph or more.
void WriteCIDCharset(TStream& aStream, const std::vector<uint16_t>& aCIDs) {
    struct TRange {
        uint16_t First;
        uint16_t Left;
    };
    std::vector<TRange> ranges;
    for (size_t i = 1; i < aCIDs.size(); ++i) {
        if (!ranges.empty() && ranges.back().First + ranges.back().Left + 1 == aCIDs[i]) {
            ++ranges.back().Left;
        } else {
            ranges.push_back({aCIDs[i], 0});
        }
    }
    const size_t glyphs = aCIDs.empty() ? 0 : aCIDs.size() - 1;
    if (4 * ranges.size() < 2 * glyphs) {
        WriteUInt8(aStream, 2);
        for (const TRange& range : ranges) {
            WriteUInt16BE(aStream, range.First);
            WriteUInt16BE(aStream, range.Left);
        }
        return;
    }
    WriteUInt8(aStream, 0);
    for (size_t i = 1; i < aCIDs.size(); ++i) {
        WriteUInt16BE(aStream, aCIDs[i]);
    }
}

} // namespace

void TCFFCharset::SaveToStream(TStream& aStream) {
    if (fEntry->fIsCID) {
        WriteCIDCharset(aStream, fCIDs);
        return;
    }
    WriteUInt8(aStream, 0);
    for (size_t i = 1; i < fGlyphNames.size(); ++i) {
        WriteUInt16BE(aStream, static_cast<uint16_t>(fParent->SetStringBySID(fGlyphNames[i])));
    }
}

std::u16string TCFFCharset::GetGlyphName(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) {
        return {};
    }
    return fGlyphNames[static_cast<size_t>(aIndex)];
}

void TCFFCharset::SetGlyphName(int32_t aIndex, std::u16string_view aName) {
    if (aIndex >= 0 && aIndex < Count()) {
        fGlyphNames[static_cast<size_t>(aIndex)] = aName;
    }
}

void TCFFEncoding::LoadFromStream(TStream& aStream) {
    ReadUInt8(aStream);
}

void TCFFEncoding::SaveToStream(TStream& aStream) {
    WriteUInt8(aStream, 0);
    WriteUInt8(aStream, 0);
}

void TCFFFDSelect::LoadFromStream(TStream& aStream) {
    Clear();
    const int32_t n = fEntry->GlyphCount();
    const int32_t fdCount = fEntry->fFDArray->Count();
    if (aStream.Remaining() < 1) {
        RaiseFontException(u"Failed to read CFF FDSelect: format");
    }
    const int32_t format = ReadUInt8(aStream);
    auto checkFD = [&](int32_t aFD) {
        if (aFD >= fdCount) {
            RaiseFontExceptionFmt(u"CFF FDSelect names Font DICT %d of %d", {aFD, fdCount});
        }
    };
    if (format == 0) {
        if (aStream.Remaining() < n) {
            RaiseFontExceptionFmt(u"Failed to read CFF FDSelect: %d glyphs", {n});
        }
        fEntries.SetCapacity(n);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t fd = ReadUInt8(aStream);
            checkFD(fd);
            fEntries.Add(fd);
        }
    } else if (format == 3) {
        if (aStream.Remaining() < 2) {
            RaiseFontException(u"Failed to read CFF FDSelect: nRanges");
        }
        const int32_t nRanges = ReadUInt16BE(aStream);
        if (aStream.Remaining() < 3 * static_cast<int64_t>(nRanges) + 2) {
            RaiseFontExceptionFmt(u"Failed to read CFF FDSelect: %d ranges", {nRanges});
        }
        int32_t first = ReadUInt16BE(aStream);
        for (int32_t r = 0; r < nRanges; ++r) {
            const int32_t fd = ReadUInt8(aStream);
            const int32_t next = ReadUInt16BE(aStream);
            checkFD(fd);
            if (next < first || fEntries.Count() + (next - first) > n) {
                RaiseFontExceptionFmt(u"Invalid CFF FDSelect range %d", {r});
            }
            for (int32_t g = first; g < next; ++g) {
                fEntries.Add(fd);
            }
            first = next;
        }
    } else {
        throw Exception(u"Unsupported FDSelect format!");
    }
}

void TCFFFDSelect::SaveToStream(TStream& aStream) {
    const int32_t n = fEntries.Count();
    int32_t ranges = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t fd = fEntries.Items(i);
        if (fd < 0 || fd > 255) {
            RaiseFontExceptionFmt(u"CFF FDSelect: Font DICT %d of glyph %d cannot be stored", {fd, i});
        }
        if (i == 0 || fd != fEntries.Items(i - 1)) {
            ++ranges;
        }
    }
    if (!IsUInt16(n)) {
        RaiseFontExceptionFmt(u"CFF FDSelect: %d glyphs cannot be stored", {n});
    }
    WriteUInt8(aStream, 3);
    WriteUInt16BE(aStream, static_cast<uint16_t>(ranges));
    for (int32_t i = 0; i < n; ++i) {
        if (i == 0 || fEntries.Items(i) != fEntries.Items(i - 1)) {
            WriteUInt16BE(aStream, static_cast<uint16_t>(i));
            WriteUInt8(aStream, static_cast<uint8_t>(fEntries.Items(i)));
        }
    }
    // The sentinel: one past the last glyph.
    WriteUInt16BE(aStream, static_cast<uint16_t>(n));
}

int32_t TCFFFDSelect::GetItem(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= fEntries.Count()) {
        RaiseFontExceptionFmt(u"CFF FDSelect has no Font DICT for glyph %d", {aIndex});
    }
    return fEntries.Items(aIndex);
}

} // namespace qm
