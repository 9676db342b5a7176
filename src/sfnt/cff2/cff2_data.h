#pragma once
// The building blocks of a CFF2 table as the importer reads them: the operand stack shared by DICTs and
// charstrings, the DICTs (Top, Font and Private), the INDEX of items and the Font DICT Select.
//
// CFF2 reading is independent of the CFF classes: its INDEX counts are 32 bits, its DICTs carry blends
// and variation store indexes, and it is only ever read. Every error is an Exception with an English
// message (the importer lets it fail the import), except a real number that cannot be read, which is a
// FontException. Counts and offsets are checked against the bytes there before anything is allocated.

#include "fontdata/records/var_tuples.h"
#include "foundation/base_object.h"
#include "foundation/integer_list.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qm {
class TStream;
}

namespace qm::cff2 {

// Operator codes: one byte, or 3072 plus the second byte after the escape byte 12.
constexpr int32_t kEscapedOperatorBase = 3072;
// 1025 operands fit: the count may run from 0 to this value.
constexpr int32_t kDictStackLimit = 1024;

// The operand stack: integers and reals, each remembered with its kind.
class TDictStack : public TObjectEx {
    QM_CLASS(TDictStack, TObjectEx)
public:
    TDictStack() = default;

    void Push(int32_t aValue);
    void Push(double aValue);
    // Raises "Stack contains float, expect Integer" when the top is a real.
    int32_t PopInteger();
    // Either kind as a double.
    double PopFloat();
    void Clear() { fNumberOfItems = 0; }
    int32_t Count() const { return fNumberOfItems; }
    // Pops aCount operands (all of them when negative) into aNumbers as singles: taking from the end of
    // aNumbers (TSingleList::Pop) then gives them in the order they were pushed.
    void MoveToNumbers(int32_t aCount, TSingleList& aNumbers);

private:
    struct TItem {
        bool IsFloat = false;
        int32_t IntValue = 0;
        double FloatValue = 0;
    };
    // A count outside 0 .. kDictStackLimit raises "Stack index out of bounds (%d)".
    void CheckCount(int32_t aCount);

    int32_t fNumberOfItems = 0;
    std::array<TItem, kDictStackLimit + 1> fItems{};
};

// Operands and operators of a DICT or a charstring; the kinds say what an operator does.
class TDataBlock : public TObjectEx {
    QM_CLASS(TDataBlock, TObjectEx)
public:
    TDataBlock();
    ~TDataBlock() override;

    TDictStack& Stack() { return *fStack; }
    TSingleList& Numbers() { return *fNumbers; }

protected:
    // Whether the operator was handled; the base raises "Implement me in ancestor".
    virtual bool ProcessOperator(int32_t aOperator);
    // The next operand taken in push order from those MoveToNumbers gave.
    float Take() { return fNumbers->Pop(); }

    std::unique_ptr<TDictStack> fStack;
    std::unique_ptr<TSingleList> fNumbers;
};

// A DICT: operands and operators until its size is used up. An operator whose ProcessOperator gives
// false clears the stack; the numbers taken are emptied after every operator.
class TDICT : public TDataBlock {
    QM_CLASS(TDICT, TDataBlock)
public:
    // aSize bytes from aStream's position; a size past the end of the stream raises.
    void LoadFromStream(TStream& aStream, int64_t aSize);
    void LoadFromBytes(std::span<const uint8_t> aData);
};

class TTopDICT : public TDICT {
    QM_CLASS(TTopDICT, TDICT)
public:
    uint32_t fCharStringINDEXOffset = 0;
    uint32_t fVariationStoreOffset = 0;
    uint32_t fFontDICTINDEXOffset = 0;
    uint32_t fFontDICTSelectOffset = 0;

protected:
    bool ProcessOperator(int32_t aOperator) override;
};

class TFontDICT : public TDICT {
    QM_CLASS(TFontDICT, TDICT)
public:
    int32_t fPrivateDICTSize = 0;
    int32_t fPrivateDICTOffset = 0;

protected:
    bool ProcessOperator(int32_t aOperator) override;
};

// Where an INDEX item lies inside the INDEX's data (0-based) and how long it is.
struct TIndexItemInfo {
    int32_t Position = 0;
    int32_t Length = 0;
};

// An INDEX: count (32 bits), offset size, count + 1 offsets and the item bytes.
class TIndex : public TObjectEx {
    QM_CLASS(TIndex, TObjectEx)
public:
    TIndex();
    ~TIndex() override;

    // Reads the INDEX at aStream's position and leaves the stream after it. Raises "Invalid INDEX
    // OffsetSize" for an offset size outside 1 .. 4, and for counts, offsets or data that do not fit
    // the bytes there (offsets must start at 1 and never decrease).
    void LoadFromStream(TStream& aStream);
    // CFF2 is never written.
    void SaveToStream(TStream&) const {}

    int32_t Count() const { return fOffsets.Count() > 0 ? fOffsets.Count() - 1 : 0; }
    // 107, 1131 or 32768 by the count, added to subroutine numbers.
    int32_t Bias() const { return fBias; }
    // An index outside the items raises the list's index error.
    TIndexItemInfo GetItemInfo(int32_t aIndex) const;
    TIndexItemInfo GetSubrInfo(int32_t aIndex) const { return GetItemInfo(aIndex + fBias); }
    std::span<const uint8_t> ItemBytes(const TIndexItemInfo& aInfo) const;
    std::span<const uint8_t> Item(int32_t aIndex) const { return ItemBytes(GetItemInfo(aIndex)); }

private:
    TIntegerList fOffsets;
    TMemoryStream fData;
    int32_t fBias = 107;
};

class TCharStrings : public TIndex {
    QM_CLASS(TCharStrings, TIndex)
};

class TPrivateDICT : public TDICT {
    QM_CLASS(TPrivateDICT, TDICT)
public:
    TPrivateDICT();
    ~TPrivateDICT() override;

    // Null without local subroutines.
    std::unique_ptr<TIndex> fLocalSubrINDEX;
    int32_t fLocalSubrINDEXOffset = 0;
    int32_t fVariationStoreIndex = 0;

protected:
    bool ProcessOperator(int32_t aOperator) override;
};

class TPrivateDICTs : public TObjectList<TPrivateDICT> {};

// Which Font DICT each glyph uses: format 0 (a byte per glyph), 3 or 4 (ranges and a sentinel).
class TFontDICTSelect : public TObjectEx {
    QM_CLASS(TFontDICTSelect, TObjectEx)
public:
    struct TRange {
        int64_t First = 0;
        int32_t FontDICTID = 0;
    };

    // Raises "Invalid FontDICTSelect Format" for another format, and for tables that do not fit the
    // bytes there.
    void LoadFromStream(TStream& aStream, int32_t aNumGlyphs);
    // The Font DICT of the glyph: "Glyph index %d out of bounds" outside the table, and
    // "TFontDICTSelect.GetFontDICTIndex failed" when no range starts at or before it.
    int32_t GetFontDICTIndex(int32_t aGlyph) const;

    uint8_t fFormat = 0;
    int32_t fNumGlyphs = 0;
    TIntegerList fMappings;
    std::vector<TRange> fRanges;
    int64_t fSentinel = 0;
};

} // namespace qm::cff2
