#pragma once
// The building blocks of a CFF (version 1) table: the operand encodings shared by DICT data and Type 2
// charstrings, the operand stack, the INDEX structure, the standard and custom strings (SIDs), the Top
// DICT (also read for each Font DICT of a CID-keyed font) and the Private DICT, the charset, the encoding
// placeholder, FDSelect and FDArray, and subroutine INDEXes with their bias. Everything is big-endian.
//
// The reader accepts more than the writer produces: the writer emits exactly one font, name-keyed with a
// format 0 charset or CID-keyed with a charset of CIDs, FDSelect format 3 and an FDArray, with no
// encoding and no subroutines (cff_font.h lays the whole table out).
//
// The Top DICT, each Font DICT and each Private DICT keep every value they read (TCFFDictValue, the
// offsets to the structures aside, which are written anew), so a font read and written again keeps them.
//
// Reading checks before it trusts: an INDEX's offSize must be 1 to 4, its offsets start at 1, never
// decrease and stay inside the data; counts, charset ranges and FDSelect ranges are compared with the
// bytes left before anything is allocated, and an FDSelect may only name Font DICTs that exist. A Font
// DICT takes only its Private DICT: offsets to CharStrings, charset, FDArray or FDSelect found there are
// ignored with a warning, so no structure can lead back to itself.

#include "foundation/base_object.h"
#include "foundation/integer_list.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

class TCFFFont;
class TCFFFontEntry;
class TMemoryStream;
class TStream;

// The operands of one DICT entry or charstring operator, bottom first. Shift takes from the bottom
// without moving the others (Base counts the operands taken so far).
struct TCFFOperandStack {
    static constexpr int32_t kMaxOperands = 48;

    double Items[kMaxOperands] = {};
    int32_t Base = 0;
    int32_t Count = 0;
    // Charstrings only: stem hints declared so far, the byte length of a hint mask (fixed at the first
    // mask), the current subroutine nesting.
    int32_t StemCount = 0;
    int32_t HintMaskBytes = 0;
    int32_t SubrDepth = 0;

    // Raises FontException "Stack overflow" when 48 operands are held. Inline: a charstring pushes
    // every operand through here.
    [[gnu::always_inline]] void Push(double aValue) {
        if (Count >= kMaxOperands) {
            RaiseOverflow();
        }
        if (Base + Count >= kMaxOperands) {
            MoveToBottom();
        }
        Items[Base + Count] = aValue;
        ++Count;
    }
    // Both raise FontException "Stack underflow" on an empty stack.
    [[gnu::always_inline]] double Pop() {
        if (Count <= 0) {
            RaiseUnderflow();
        }
        --Count;
        const double v = Items[Base + Count];
        if (Count == 0) {
            Base = 0;
        }
        return v;
    }
    [[gnu::always_inline]] double Shift() {
        if (Count <= 0) {
            RaiseUnderflow();
        }
        const double v = Items[Base];
        --Count;
        Base = Count == 0 ? 0 : Base + 1;
        return v;
    }
    void Clear() {
        Count = 0;
        Base = 0;
    }
    void Reset() {
        Clear();
        StemCount = 0;
        HintMaskBytes = 0;
        SubrDepth = 0;
    }
    // With operands left: raises FontException "Expected empty stack but still %d items left", or only
    // reports it as a warning when aRaise is false.
    void CheckEmpty(bool aRaise) const;

private:
    [[noreturn]] static void RaiseOverflow();
    [[noreturn]] static void RaiseUnderflow();
    void MoveToBottom();
};

// The 391 standard strings; SID 391 onward index the font set's String INDEX.
inline constexpr int32_t kCFFStandardStringCount = 391;
std::u16string_view CFFStandardString(int32_t aSID);
// The SID of a standard string with exactly this text, or -1.
int32_t CFFStandardStringIndex(std::u16string_view aText);
// "Version (0)" ... for diagnostics; "Out of bounds %d" beyond the table.
std::u16string CFFDictOperatorName(int32_t aIndex);

// One DICT entry as read: its operator (the byte, or 1200 plus the second byte of an escape) and its
// operands in order, delta-encoded arrays as they were stored. Operands that are SIDs are kept as their
// strings (Strings, before the numbers in Operands), since the String INDEX is written anew.
struct TCFFDictValue {
    int32_t Operator = 0;
    std::vector<std::u16string> Strings;
    std::vector<double> Operands;
};

class TCFFObject : public TObjectEx {
    QM_CLASS(TCFFObject, TObjectEx, .LogTagName = u"CFF")
public:
    TCFFObject(TCFFFont* aParent, TCFFFontEntry* aEntry) : fParent(aParent), fEntry(aEntry) {}
    ~TCFFObject() override;

    virtual void Clear() {}
    // Both raise "Implement me in ancestor" unless overridden.
    virtual void LoadFromStream(TStream& aStream);
    virtual void SaveToStream(TStream& aStream);

    // DICT and charstring operands. ReadDictInteger gets the first byte already read; ReadDictReal and
    // ReadFixedOperand are called after the bytes 30 and 255. A stream that ends inside an operand
    // raises EReadError.
    static int32_t ReadDictInteger(uint8_t aFirstByte, TStream& aStream);
    static double ReadDictReal(TStream& aStream);
    static double ReadFixedOperand(TStream& aStream);
    static void WriteDictInteger(TStream& aStream, int32_t aValue);
    // Always five bytes (29 and the 32-bit value): an offset whose size must be known before its value.
    static void WriteDictLongInteger(TStream& aStream, int32_t aValue);
    // The byte, or 12 and the second byte of an escaped operator (1200 + b1).
    static void WriteDictOperator(TStream& aStream, int32_t aOperator);
    // The values as read, each string through the font set's String INDEX; an integral operand as an
    // integer, any other as a real.
    void WriteDictValues(TStream& aStream, const std::vector<TCFFDictValue>& aValues);
    // Raises Exception "Can't store this value %d" outside -32768 .. 32767.
    static void WriteCharStringInteger(TStream& aStream, int32_t aValue);
    // At most 11 characters of the number's text; a longer one keeps its exponent and loses mantissa
    // digits.
    static void WriteDictReal(TStream& aStream, double aValue);
    // The text WriteDictReal encodes.
    static std::u16string DictRealText(double aValue);
    // 1, 2 or 3 bytes for offSize 1, 2 or 3; 4 bytes for any other value.
    static uint32_t ReadOffset(TStream& aStream, int32_t aOffSize);
    static void WriteOffset(TStream& aStream, int32_t aOffSize, uint32_t aValue);

    TCFFFont* fParent = nullptr;
    TCFFFontEntry* fEntry = nullptr;
};

class TAbstractCFFIndex : public TCFFObject {
    QM_CLASS(TAbstractCFFIndex, TCFFObject)
public:
    using TCFFObject::TCFFObject;

    virtual int32_t Count() const { return 0; }
    virtual int64_t GetItemSize(int32_t /*aIndex*/) { return 0; }
    // The stream is positioned at the item's first byte.
    virtual void ReadItem(int32_t aIndex, TStream& aStream, int64_t aLength);
    virtual void WriteItem(int32_t aIndex, TStream& aStream);
    // Called once the count is known to fit the data, before the first ReadItem.
    virtual void ReserveItems(int32_t /*aCount*/) {}

    // Leaves the stream at the end of the INDEX. Raises FontException for a count, offSize or offset
    // that does not fit the data, before any item is read.
    void LoadFromStream(TStream& aStream) override;
    // Raises FontException "Too many items to store" beyond 65,535 items.
    void SaveToStream(TStream& aStream) override;
};

// Items held as memory streams.
class TCFFStreamIndex : public TAbstractCFFIndex {
    QM_CLASS(TCFFStreamIndex, TAbstractCFFIndex)
public:
    using TAbstractCFFIndex::TAbstractCFFIndex;
    ~TCFFStreamIndex() override;

    int32_t Count() const override { return fItems.Count(); }
    int64_t GetItemSize(int32_t aIndex) override;
    void ReadItem(int32_t aIndex, TStream& aStream, int64_t aLength) override;
    void WriteItem(int32_t aIndex, TStream& aStream) override;
    void Clear() override { fItems.Clear(); }
    void ReserveItems(int32_t aCount) override { fItems.SetCapacity(aCount); }
    // Appends an empty stream and answers it.
    TMemoryStream* AddItem();
    // An index outside the list raises EArgumentOutOfRangeException.
    TMemoryStream* GetItem(int32_t aIndex) const { return fItems.Items(aIndex); }

    TObjectList<TMemoryStream> fItems;
};

class TCFFTopDictIndex : public TCFFStreamIndex {
    QM_CLASS(TCFFTopDictIndex, TCFFStreamIndex)
public:
    using TCFFStreamIndex::TCFFStreamIndex;
};

class TCFFSubroutines : public TCFFStreamIndex {
    QM_CLASS(TCFFSubroutines, TCFFStreamIndex)
public:
    using TCFFStreamIndex::TCFFStreamIndex;

    // 0 for Type 1 charstrings; else 107, 1131 or 32768 by the number of subroutines.
    void CalculateBias(int32_t aCharstringType);
    void Clear() override {
        TCFFStreamIndex::Clear();
        fBias = 0;
    }

    int32_t fBias = 0;
};

// Strings in file order (loading) or insertion order (writing), found again by their exact text.
class TCFFStringIndex : public TAbstractCFFIndex {
    QM_CLASS(TCFFStringIndex, TAbstractCFFIndex)
public:
    using TAbstractCFFIndex::TAbstractCFFIndex;

    int32_t Count() const override { return static_cast<int32_t>(fStrings.size()); }
    int64_t GetItemSize(int32_t aIndex) override;
    void ReadItem(int32_t aIndex, TStream& aStream, int64_t aLength) override;
    void WriteItem(int32_t aIndex, TStream& aStream) override;
    void Clear() override;
    // Loaded strings keep their file order and duplicates.
    void InitForLoading() { Clear(); }
    // The index of the string, added when absent. With aSanitize (glyph and font names) the text is first
    // reduced by SanitizePostScriptName.
    int32_t AddUnique(std::u16string_view aString, bool aSanitize = true);
    // Empty outside the list.
    std::u16string GetString(int32_t aIndex) const;

    std::vector<std::u16string> fStrings;

private:
    std::unordered_map<std::u16string, int32_t> fLookup;
};

class TCFFFDArray : public TAbstractCFFIndex {
    QM_CLASS(TCFFFDArray, TAbstractCFFIndex)
public:
    using TAbstractCFFIndex::TAbstractCFFIndex;
    ~TCFFFDArray() override;

    int32_t Count() const override { return fEntries.Count(); }
    // Each item is a Font DICT, read into a new font entry of the same font set.
    void ReadItem(int32_t aIndex, TStream& aStream, int64_t aLength) override;
    // Raises Exception "Not supported!".
    void WriteItem(int32_t aIndex, TStream& aStream) override;
    void Clear() override { fEntries.Clear(); }
    TCFFFontEntry* GetItem(int32_t aIndex) const { return fEntries.Items(aIndex); }

    TObjectList<TCFFFontEntry> fEntries;
};

class TAbstractCFFDict : public TCFFObject {
    QM_CLASS(TAbstractCFFDict, TCFFObject)
public:
    using TCFFObject::TCFFObject;

    // aStream is the whole CFF data (the DICT's offsets count from its start); aDictStream holds the DICT.
    virtual void LoadFromStream(TStream& aStream, TStream& aDictStream);
    using TCFFObject::LoadFromStream;
    virtual int32_t CalculateDictSize() { return 0; }

protected:
    // The operands of the operator being processed.
    TCFFOperandStack* fStack = nullptr;
};

class TCFFTopDICT : public TAbstractCFFDict {
    QM_CLASS(TCFFTopDICT, TAbstractCFFDict)
public:
    // A Font DICT (aFontDict) takes only its Private DICT.
    TCFFTopDICT(TCFFFont* aParent, TCFFFontEntry* aEntry, bool aFontDict = false)
        : TAbstractCFFDict(aParent, aEntry), fFontDict(aFontDict) {}

    void LoadFromStream(TStream& aStream, TStream& aDictStream) override;
    using TAbstractCFFDict::LoadFromStream;
    // The entry's Top DICT at aStream's position; aAssumedOffset is where the Top DICT INDEX begins in the
    // table. Sets vOffsetCharset, vOffsetCharStrings and vOffsetPrivate, and for a CID-keyed entry
    // vOffsetFDSelect, vOffsetFDArray and vOffsetFDPrivates (where the Font DICTs' Private DICTs begin)
    // instead of vOffsetPrivate.
    void WriteDict(TStream& aStream, int32_t aAssumedOffset);
    // A Font DICT of the FDArray: the values its entry read, then its Private DICT's size and offset in
    // five bytes each, so that its length is known before the offset.
    void WriteFontDict(TStream& aStream, int32_t aPrivateSize, int32_t aPrivateOffset);

    int32_t fOffsetCharSet = 0;
    int32_t fOffsetCharStrings = 0;
    int32_t fOffsetFDArray = 0;
    int32_t fOffsetFDSelect = 0;
    int32_t vOffsetCharset = 0;
    int32_t vOffsetCharStrings = 0;
    int32_t vOffsetPrivate = 0;
    int32_t vOffsetFDSelect = 0;
    int32_t vOffsetFDArray = 0;
    int32_t vOffsetFDPrivates = 0;

private:
    void ProcessOperator(TStream& aStream, int32_t aOperator);
    void LoadSubStructures(TStream& aStream);
    void WriteEntryValues(TStream& aStream);
    void WriteNameKeyedOffsets(TStream& aStream, int64_t aStart, int32_t aAssumedOffset);
    void WriteCIDOffsets(TStream& aStream, int64_t aStart, int32_t aAssumedOffset);

    bool fFontDict = false;
};

class TCFFPrivateDICT : public TAbstractCFFDict {
    QM_CLASS(TCFFPrivateDICT, TAbstractCFFDict)
public:
    using TAbstractCFFDict::TAbstractCFFDict;

    void LoadFromStream(TStream& aStream, TStream& aDictStream) override;
    using TAbstractCFFDict::LoadFromStream;
    void SaveToStream(TStream& aStream) override;

    uint32_t fStartOfPrivateDict = 0;

private:
    void ProcessOperator(TStream& aStream, int32_t aOperator);
};

class TCFFCharset : public TCFFObject {
    QM_CLASS(TCFFCharset, TCFFObject)
public:
    using TCFFObject::TCFFObject;

    // The glyph count comes from the entry's CharStrings INDEX. A CID-keyed entry's charset also keeps
    // each glyph's CID.
    void LoadFromStream(TStream& aStream) override;
    // Format 0 of glyph names; for a CID-keyed entry the CIDs, in format 2 where its ranges take fewer
    // bytes than format 0.
    void SaveToStream(TStream& aStream) override;
    void Clear() override {
        fGlyphNames.clear();
        fCIDs.clear();
    }
    void Add(std::u16string_view aValue) { fGlyphNames.emplace_back(aValue); }
    // Empty outside the charset.
    std::u16string GetGlyphName(int32_t aIndex) const;
    void SetGlyphName(int32_t aIndex, std::u16string_view aName);
    int32_t Count() const { return static_cast<int32_t>(fGlyphNames.size()); }

    std::vector<std::u16string> fGlyphNames;
    // Of a CID-keyed entry, glyph by glyph from glyph 0 (CID 0).
    std::vector<uint16_t> fCIDs;
};

class TCFFEncoding : public TCFFObject {
    QM_CLASS(TCFFEncoding, TCFFObject)
public:
    using TCFFObject::TCFFObject;
    void LoadFromStream(TStream& aStream) override;
    void SaveToStream(TStream& aStream) override;
};

class TCFFFDSelect : public TCFFObject {
    QM_CLASS(TCFFFDSelect, TCFFObject)
public:
    using TCFFObject::TCFFObject;

    // Formats 0 and 3; any other raises Exception "Unsupported FDSelect format!".
    void LoadFromStream(TStream& aStream) override;
    // Format 3, one range per run of glyphs of one Font DICT.
    void SaveToStream(TStream& aStream) override;
    void Clear() override { fEntries.Clear(); }
    // Raises FontException for a glyph that no range covers.
    int32_t GetItem(int32_t aIndex) const;

    TIntegerList fEntries;
};

} // namespace qm
