/*
 * Decodes the binary pieces of a CFF2 table into stacks, fields and offset lists. A DICT is read
 * byte by byte: number bytes push operands onto fStack, and an operator byte hands control to the
 * virtual ProcessOperator of the concrete DICT, which pops what it needs into its fields. Offsets
 * found this way are merely stored; the caller positions the stream at them and runs the next
 * loader. INDEX and Font DICT Select data must be loaded before they are queried, since the
 * lookups work on what the loaders kept. Broken input raises in the middle of a load, leaving the
 * object partly filled.
 */
#include "sfnt/cff2/cff2_data.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <string>

namespace qm::cff2 {

namespace {

int64_t BytesLeftInStream(TStream& aStream) {
    return aStream.Size() - aStream.Position();
}

// Raised when the bytes end inside an operand or right after the escape byte.
[[noreturn]] void RaiseTruncatedDict() {
    throw EReadError(u"Stream read error");
}

// The nibbles of a DICT real from aPos (after the byte 30) up to the end nibble 0xF.
std::u16string ReadRealText(std::span<const uint8_t> aData, size_t& aPos) {
    // Indexed by nibble value; entry 15 is never looked up, because 0xF ends the number first. The
    // bytes E2 A2 5F give "-2.25".
    static constexpr const char16_t* kNibbleText[16] = {u"0", u"1", u"2", u"3", u"4",  u"5", u"6", u"7",
                                                        u"8", u"9", u".", u"E", u"E-", u"",  u"-", u""};
    std::u16string text;
    for (;;) {
        if (aPos >= aData.size()) {
            RaiseTruncatedDict();
        }
        const uint8_t b = aData[aPos++];
        // High nibble first. When it is the end nibble, the low one is ignored, and aPos already
        // stands past the byte.
        for (const int nibble : {b >> 4, b & 0x0F}) {
            if (nibble == 0x0F) {
                return text;
            }
            text += kNibbleText[nibble];
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TDictStack

void TDictStack::CheckCount(int32_t aCount) {
    // Push passes the count before adding and the pops pass the count after removing. So a push
    // onto 1025 items and a pop from an empty stack (-1) both raise, while index 1024 is still
    // usable.
    if (aCount < 0 || aCount > kDictStackLimit) {
        fNumberOfItems = aCount < 0 ? 0 : fNumberOfItems;
        throw Exception(Format(u"Stack index out of bounds (%d)", {aCount}));
    }
}

void TDictStack::Push(int32_t aValue) {
    CheckCount(fNumberOfItems);
    fItems[static_cast<size_t>(fNumberOfItems++)] = {false, aValue, static_cast<double>(aValue)};
}

void TDictStack::Push(double aValue) {
    CheckCount(fNumberOfItems);
    fItems[static_cast<size_t>(fNumberOfItems++)] = {true, 0, aValue};
}

int32_t TDictStack::PopInteger() {
    CheckCount(fNumberOfItems - 1);
    const TItem& item = fItems[static_cast<size_t>(fNumberOfItems - 1)];
    // Checked before the count drops, so a real that raises here is still on the stack.
    if (item.IsFloat) {
        throw Exception(u"Stack contains float, expect Integer");
    }
    --fNumberOfItems;
    return item.IntValue;
}

double TDictStack::PopFloat() {
    CheckCount(fNumberOfItems - 1);
    const TItem& item = fItems[static_cast<size_t>(--fNumberOfItems)];
    return item.IsFloat ? item.FloatValue : item.IntValue;
}

void TDictStack::MoveToNumbers(int32_t aCount, TSingleList& aNumbers) {
    // Fixed before the loop, as each PopFloat lowers fNumberOfItems.
    if (aCount < 0) {
        aCount = fNumberOfItems;
    }
    for (int32_t i = 0; i < aCount; ++i) {
        // The top goes in first: pushed 1 2 3 become 3 2 1 in the list. Integers beyond 24 bits
        // may be rounded by the single.
        aNumbers.Add(static_cast<float>(PopFloat()));
    }
}

// ---------------------------------------------------------------------------------------------------
// TDataBlock and the DICTs

TDataBlock::TDataBlock()
    : fStack(std::make_unique<TDictStack>()), fNumbers(std::make_unique<TSingleList>()) {}

TDataBlock::~TDataBlock() = default;

bool TDataBlock::ProcessOperator(int32_t) {
    throw EAbstractError(u"Implement me in ancestor TDataBlock.ProcessOperator");
}

void TDICT::LoadFromStream(TStream& aStream, int64_t aSize) {
    if (aSize < 0 || aSize > BytesLeftInStream(aStream)) {
        throw Exception(Format(u"DICT of %d bytes runs past the end of the table", {aSize}));
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(aSize));
    aStream.ReadBuffer(bytes.data(), aSize);
    LoadFromBytes(bytes);
}

// Fields set by an earlier load keep their values unless their operator occurs again. Operands
// after the last operator simply remain on the stack.
void TDICT::LoadFromBytes(std::span<const uint8_t> aData) {
    fStack->Clear();
    size_t pos = 0;
    auto next = [&]() -> uint8_t {
        if (pos >= aData.size()) {
            RaiseTruncatedDict();
        }
        return aData[pos++];
    };
    while (pos < aData.size()) {
        const uint8_t b0 = next();
        // One byte for -107 to 107: 139 is 0.
        if (b0 >= 32 && b0 <= 246) {
            fStack->Push(static_cast<int32_t>(b0) - 139);
        } else if (b0 >= 247 && b0 <= 250) {
            // Two bytes for 108 to 1131: 247 0 gives 108, and 250 255 gives 768 + 255 + 108 =
            // 1131.
            fStack->Push((b0 - 247) * 256 + next() + 108);
        } else if (b0 >= 251 && b0 <= 254) {
            // The negative mirror, -108 to -1131: 251 0 gives -108.
            fStack->Push(-(b0 - 251) * 256 - next() - 108);
        } else if (b0 == 28) {
            // The high byte is read in its own statement because the operands of | have no fixed
            // evaluation order. The int16_t cast then restores the sign: FF FE becomes -2.
            const int32_t hi = next();
            fStack->Push(static_cast<int32_t>(static_cast<int16_t>((hi << 8) | next())));
        } else if (b0 == 29) {
            // Gathered unsigned so that the shifts cannot overflow a signed value; the cast at the
            // end brings negatives back.
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) {
                v = (v << 8) | next();
            }
            fStack->Push(static_cast<int32_t>(v));
        } else if (b0 == 30) {
            const std::u16string text = ReadRealText(aData, pos);
            double value = 0;
            if (!TryStrToFloatInvariant(text, value)) {
                RaiseFontException(u"Invalid CFFReal " + text);
            }
            fStack->Push(value);
        } else {
            // Every byte not taken as a number arrives here, reserved ones included. The pair 12 7
            // becomes 3072 + 7 = 3079.
            const int32_t op = b0 == 12 ? kEscapedOperatorBase + next() : b0;
            if (!ProcessOperator(op)) {
                fStack->Clear();
            }
            // Keeps numbers an operator left untaken from being handed to the next operator's
            // Take.
            fNumbers->Clear();
        }
    }
}

bool TTopDICT::ProcessOperator(int32_t aOperator) {
    switch (aOperator) {
    case 17:
        fCharStringINDEXOffset = static_cast<uint32_t>(fStack->PopInteger());
        return true;
    case 24:
        fVariationStoreOffset = static_cast<uint32_t>(fStack->PopInteger());
        return true;
    case kEscapedOperatorBase + 7: {
        fStack->MoveToNumbers(6, *fNumbers);
        // Separate declarators are evaluated left to right, so a to f follow the order in the
        // file.
        const float a = Take(), b = Take(), c = Take(), d = Take(), e = Take(), f = Take();
        // Only a uniform positive scale without skew or shift passes, such as 0.001 0 0 0.001 0 0.
        // The matrix is checked but not kept. Negating the whole condition makes a NaN fail too.
        if (!(a > 0 && d > 0 && a == d && b == 0 && c == 0 && e == 0 && f == 0)) {
            throw Exception(u"Invalid matrix");
        }
        return true;
    }
    case kEscapedOperatorBase + 36:
        fFontDICTINDEXOffset = static_cast<uint32_t>(fStack->PopInteger());
        return true;
    case kEscapedOperatorBase + 37:
        fFontDICTSelectOffset = static_cast<uint32_t>(fStack->PopInteger());
        return true;
    default:
        return false;
    }
}

bool TFontDICT::ProcessOperator(int32_t aOperator) {
    if (aOperator != 18) {
        return false;
    }
    // The operands are size, then offset, so the offset is on top: 40 2000 18 means 40 bytes at
    // 2000.
    fPrivateDICTOffset = fStack->PopInteger();
    fPrivateDICTSize = fStack->PopInteger();
    return true;
}

TPrivateDICT::TPrivateDICT() = default;

TPrivateDICT::~TPrivateDICT() = default;

bool TPrivateDICT::ProcessOperator(int32_t aOperator) {
    switch (aOperator) {
    case 19:
        fLocalSubrINDEXOffset = fStack->PopInteger();
        return true;
    case 22:
        fVariationStoreIndex = fStack->PopInteger();
        return true;
    // Hinting values and blends: accepted, their operands stay on the stack.
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 23:
    case kEscapedOperatorBase + 9:
    case kEscapedOperatorBase + 10:
    case kEscapedOperatorBase + 11:
    case kEscapedOperatorBase + 12:
    case kEscapedOperatorBase + 13:
    case kEscapedOperatorBase + 17:
    case kEscapedOperatorBase + 18:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------
// TIndex

TIndex::TIndex() = default;

TIndex::~TIndex() = default;

void TIndex::LoadFromStream(TStream& aStream) {
    fOffsets.Clear();
    fData.Clear();
    const uint32_t count = StreamReadULongBigEndian(aStream);
    // An empty INDEX is just its count: no offset size or offsets follow, so reading on would
    // consume bytes of the next structure.
    if (count == 0) {
        fBias = 107;
        return;
    }
    // Subroutine numbers are stored less the bias: with 1239 items, number -107 is item 0; from
    // 1240 items on, item 0 is -1131.
    fBias = count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
    const int32_t offSize = ReadUInt8(aStream);
    if (offSize < 1 || offSize > 4) {
        throw Exception(u"Invalid INDEX OffsetSize");
    }
    // Widened first, as count + 1 could wrap in 32 bits.
    const int64_t offsetBytes = (static_cast<int64_t>(count) + 1) * offSize;
    if (offsetBytes > BytesLeftInStream(aStream)) {
        throw Exception(Format(u"INDEX of %u items runs past the end of the table", {count}));
    }
    std::vector<uint8_t> raw(static_cast<size_t>(offsetBytes));
    aStream.ReadBuffer(raw.data(), offsetBytes);
    // Measured after the offsets are consumed, so it covers just the item bytes.
    const int64_t dataLeft = BytesLeftInStream(aStream);
    fOffsets.SetCapacity(static_cast<int32_t>(count + 1));
    int64_t previous = 1;
    for (int64_t i = 0; i <= count; ++i) {
        int64_t offset = 0;
        for (int32_t k = 0; k < offSize; ++k) {
            offset = (offset << 8) | raw[static_cast<size_t>(i * offSize + k)];
        }
        // Offsets count from 1, one past the bytes before them. Offsets 1 4 4 9 describe items of
        // 3, 0 and 5 bytes in 8 bytes of data; equal neighbours are an empty item.
        if ((i == 0 && offset != 1) || offset < previous || offset - 1 > dataLeft) {
            throw Exception(Format(u"INDEX offset %d of %d is invalid", {offset, static_cast<int64_t>(i)}));
        }
        previous = offset;
        fOffsets.Add(static_cast<int32_t>(offset));
    }
    // The last offset less 1 is the total length of the items.
    fData.SetSize(previous - 1);
    aStream.ReadBuffer(fData.Memory(), previous - 1);
}

TIndexItemInfo TIndex::GetItemInfo(int32_t aIndex) const {
    const int32_t start = fOffsets[aIndex];
    const int32_t end = fOffsets[aIndex + 1];
    return {start - 1, end - start};
}

// The span points into fData, so it holds only while this INDEX lives and is not loaded again.
std::span<const uint8_t> TIndex::ItemBytes(const TIndexItemInfo& aInfo) const {
    if (aInfo.Length <= 0) {
        return {};
    }
    return {fData.Memory() + aInfo.Position, static_cast<size_t>(aInfo.Length)};
}

// ---------------------------------------------------------------------------------------------------
// TFontDICTSelect

void TFontDICTSelect::LoadFromStream(TStream& aStream, int32_t aNumGlyphs) {
    fNumGlyphs = aNumGlyphs;
    fMappings.Clear();
    fRanges.clear();
    fFormat = ReadUInt8(aStream);
    const bool wide = fFormat == 4;
    switch (fFormat) {
    case 0: {
        if (aNumGlyphs > BytesLeftInStream(aStream)) {
            throw Exception(u"FontDICTSelect runs past the end of the table");
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(aNumGlyphs));
        aStream.ReadBuffer(bytes.data(), aNumGlyphs);
        fMappings.SetCapacity(aNumGlyphs);
        for (const uint8_t b : bytes) {
            fMappings.Add(b);
        }
        return;
    }
    case 3:
    case 4: {
        const int64_t count = wide ? StreamReadULongBigEndian(aStream) : ReadUInt16BE(aStream);
        const int64_t rangeSize = wide ? 6 : 3;
        // The 4 or 2 is the sentinel after the ranges: three format 3 ranges need 3 * 3 + 2 = 11
        // bytes.
        if (count * rangeSize + (wide ? 4 : 2) > BytesLeftInStream(aStream)) {
            throw Exception(u"FontDICTSelect runs past the end of the table");
        }
        fRanges.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            TRange range;
            range.First = wide ? StreamReadULongBigEndian(aStream) : ReadUInt16BE(aStream);
            range.FontDICTID = wide ? ReadUInt16BE(aStream) : ReadUInt8(aStream);
            fRanges.push_back(range);
        }
        fSentinel = wide ? StreamReadULongBigEndian(aStream) : ReadUInt16BE(aStream);
        return;
    }
    default:
        throw Exception(u"Invalid FontDICTSelect Format");
    }
}

// Format 0 looks the glyph up directly; the range formats scan every range, so each call costs a
// full pass.
int32_t TFontDICTSelect::GetFontDICTIndex(int32_t aGlyph) const {
    if (fFormat == 0) {
        if (aGlyph < 0 || aGlyph >= fMappings.Count()) {
            throw Exception(Format(u"Glyph index %d out of bounds", {aGlyph}));
        }
        return fMappings[aGlyph];
    }
    if (aGlyph < 0 || aGlyph >= fSentinel) {
        throw Exception(Format(u"Glyph index %d out of bounds", {aGlyph}));
    }
    int32_t result = -1;
    // The last range in file order that starts at or before the glyph wins, which relies on
    // ascending starts. With starts 0, 10 and 50 and sentinel 60, glyph 12 takes the second range
    // and glyph 60 has already raised.
    for (const TRange& range : fRanges) {
        if (range.First <= aGlyph) {
            result = range.FontDICTID;
        }
    }
    if (result < 0) {
        throw Exception(u"TFontDICTSelect.GetFontDICTIndex failed");
    }
    return result;
}

} // namespace qm::cff2
