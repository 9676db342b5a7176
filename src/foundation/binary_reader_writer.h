#pragma once
// Typed values written into a growing memory buffer and read back from a memory block.
//
// All multi-byte values are little-endian; floating-point values are IEEE 754 (Single 4 bytes, Extended
// and Double 8 bytes). The plain writer emits the payloads alone, back to back; the tagged variant of
// tagged_serialization.h frames every value with its type letter.
//
// Type letters (one ASCII byte each) and their payloads:
//   "0" null (none)        "a" AnsiChar (1)      "A" AnsiString (its bytes)   "b" Boolean 0/1 (1)
//   "B" Byte (1)           "c" Cardinal (4)      "C" UInt64 (8)               "E" Extended (8)
//   "f" Single (4)         "i" Integer (4)       "I" Int64 (8)                "m" Word (2)
//   "r" RawByteString      "s" SmallInt (2)      "S" ShortInt (1)             "U" String (2 x length)
//   "w" WideChar (2)       "W" wide string, read only (its bytes)             "x" raw data block

#include "foundation/base_object.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qm {

QM_DECLARE_EXCEPTION(EWriteException, Exception)
QM_DECLARE_EXCEPTION(EReadException, Exception)

// An 8-bit string of arbitrary bytes. A type of its own so that the Write and Read overloads tell it
// from an AnsiString (std::string, Windows-1252 text).
class RawByteString : public std::string {
public:
    using std::string::string;
    RawByteString() = default;
    explicit RawByteString(std::string bytes) : std::string(std::move(bytes)) {}
};

// A UTF-16 string read from a wide-string token ("W"); a type of its own for the Read overloads.
class WideString : public std::u16string {
public:
    using std::u16string::u16string;
    WideString() = default;
    explicit WideString(std::u16string text) : std::u16string(std::move(text)) {}
};

class TCustomWriter : public TObjectEx {
    QM_CLASS(TCustomWriter, TObjectEx, .Exception = &ExceptionClassOf<EWriteException>)
public:
    // The first buffer holds 65,536 zero bytes.
    TCustomWriter();
    TCustomWriter(const TCustomWriter&) = delete;
    TCustomWriter& operator=(const TCustomWriter&) = delete;
    ~TCustomWriter() override;

    // Bytes written.
    int64_t Size() const { return fSize; }
    // Capacity of the buffer in bytes.
    int64_t MaxSize() const { return fMaxSize; }
    // The bytes written, valid until the next write.
    const uint8_t* Data() const { return fDataOrg; }

    RawByteString AsRawByteString() const;
    std::vector<uint8_t> GetBytes() const;

    // Appends raw bytes. When they do not fit, the capacity grows by the length when that exceeds
    // 65,535, else by 65,536.
    virtual void InternalWrite(const void* buffer, int64_t length);
    // The framing around each value's payload; nothing here.
    virtual void BeginValue(char letter, int64_t size);
    virtual void EndValue(char letter);

    // The value writers; here they raise EAbstractError.
    virtual void WriteNull() { AbstractError(); }
    virtual void Write(char) { AbstractError(); }                                     // AnsiChar
    virtual void Write(const std::string&) { AbstractError(); }                       // AnsiString
    virtual void Write(bool) { AbstractError(); }                                     // Boolean
    virtual void Write(uint8_t) { AbstractError(); }                                  // Byte
    virtual void Write(uint32_t) { AbstractError(); }                                 // Cardinal
    virtual void Write(const void* /*aData*/, int64_t /*aSize*/) { AbstractError(); } // raw data
    virtual void Write(double) { AbstractError(); }                                   // Extended
    virtual void Write(int32_t) { AbstractError(); }                                  // Integer
    virtual void Write(int64_t) { AbstractError(); }                                  // Int64
    virtual void Write(const RawByteString&) { AbstractError(); }                     // RawByteString
    virtual void Write(int8_t) { AbstractError(); }                                   // ShortInt
    virtual void Write(float) { AbstractError(); }                                    // Single
    virtual void Write(int16_t) { AbstractError(); }                                  // SmallInt
    virtual void Write(char16_t) { AbstractError(); }                                 // WideChar
    virtual void Write(const std::u16string&) { AbstractError(); }                    // String
    virtual void Write(uint16_t) { AbstractError(); }                                 // Word
    virtual void Write(uint64_t) { AbstractError(); }                                 // UInt64
    // A string literal would otherwise pick the Boolean overload.
    void Write(const char*) = delete;
    void Write(const char16_t*) = delete;

protected:
    // Set by writers whose BeginValue/EndValue frame each value; the plain writer skips the two calls.
    bool fFramesValues = false;

private:
    uint8_t* fDataOrg = nullptr;
    int64_t fSize = 0;
    int64_t fMaxSize = 0;
};

class TBinaryWriter : public TCustomWriter {
    QM_CLASS(TBinaryWriter, TCustomWriter)
public:
    void WriteNull() override;
    void Write(char value) override;
    void Write(const std::string& value) override;
    void Write(bool value) override;
    void Write(uint8_t value) override;
    void Write(uint32_t value) override;
    void Write(const void* aData, int64_t aSize) override;
    void Write(double value) override;
    void Write(int32_t value) override;
    void Write(int64_t value) override;
    void Write(const RawByteString& value) override;
    void Write(int8_t value) override;
    void Write(float value) override;
    void Write(int16_t value) override;
    void Write(char16_t value) override;
    void Write(const std::u16string& value) override;
    void Write(uint16_t value) override;
    void Write(uint64_t value) override;
    void Write(const char*) = delete;
    void Write(const char16_t*) = delete;

    void WriteInteger(int32_t value) { Write(value); }

private:
    void WriteValue(char letter, const void* payload, int64_t size);
    // A number or character: its type letter and its bytes as they are in memory.
    template <class T> void WriteFixed(T value);
};

class TCustomReader : public TObjectEx {
    QM_CLASS(TCustomReader, TObjectEx, .Exception = &ExceptionClassOf<EReadException>)
public:
    // Reads the block in place, without copying it. With aOwns the reader frees the block when it is
    // destroyed; such a block must come from std::malloc. A negative size, or no block for a positive
    // size, raises EReadException.
    TCustomReader(const void* aData, int64_t aSize, bool aOwns);
    // Reads a block that the reader keeps for its lifetime.
    explicit TCustomReader(std::vector<uint8_t> bytes);
    TCustomReader(const TCustomReader&) = delete;
    TCustomReader& operator=(const TCustomReader&) = delete;
    ~TCustomReader() override;

    int64_t Size() const { return fSize; }
    // Bytes consumed.
    int64_t Position() const { return fPos; }
    bool Owns() const { return fOwns; }

    // The framing around each value's payload; nothing here. BeginValue may replace the requested
    // letter by the stored one and give the stored payload size (left unchanged when none is stored).
    virtual void EndValue(char letter);
    virtual void BeginValue(char& letter, int64_t& size);

    // The value readers; here they raise EAbstractError. The string readers take a maximum length
    // (aSize, 0 for none): a longer stored string raises EReadException.
    virtual void Read(char&) { AbstractError(); }                                  // AnsiChar
    virtual void Read(std::string&, int64_t /*aSize*/ = 0) { AbstractError(); }    // AnsiString
    virtual void Read(bool&) { AbstractError(); }                                  // Boolean
    virtual void Read(uint8_t&) { AbstractError(); }                               // Byte
    virtual void Read(uint32_t&) { AbstractError(); }                              // Cardinal
    virtual void Read(void* /*aData*/, int64_t /*aSize*/) { AbstractError(); }     // raw data
    virtual void Read(double&) { AbstractError(); }                                // Extended
    virtual void Read(int32_t&) { AbstractError(); }                               // Integer
    virtual void Read(int64_t&) { AbstractError(); }                               // Int64
    virtual void Read(RawByteString&, int64_t /*aSize*/ = 0) { AbstractError(); }  // RawByteString
    virtual void Read(int8_t&) { AbstractError(); }                                // ShortInt
    virtual void Read(float&) { AbstractError(); }                                 // Single
    virtual void Read(int16_t&) { AbstractError(); }                               // SmallInt
    virtual void Read(char16_t&) { AbstractError(); }                              // WideChar
    virtual void Read(WideString&, int64_t /*aSize*/ = 0) { AbstractError(); }     // WideString
    virtual void Read(std::u16string&, int64_t /*aSize*/ = 0) { AbstractError(); } // String
    virtual void Read(uint16_t&) { AbstractError(); }                              // Word
    virtual void Read(uint64_t&) { AbstractError(); }                              // UInt64
    virtual void ReadNull() { AbstractError(); }

    // Copies count bytes and advances; too few bytes left raise EReadException "InternalRead:
    // Insufficient data available" and leave the position where it was.
    void InternalRead(void* destination, int64_t count) {
        if (count < 0 || count > fSize - fPos) {
            RaiseInsufficientData();
        }
        if (count > 0) {
            std::memcpy(destination, fCursor, static_cast<size_t>(count));
            fCursor += count;
            fPos += count;
        }
    }
    // The same without advancing ("InternalPeek: Insufficient data available").
    void InternalPeek(void* destination, int64_t count) const;
    [[noreturn]] void RaiseFormatError(std::u16string_view format, std::initializer_list<TVarRec> args,
                                       std::source_location where = std::source_location::current()) const;

    char ReadAnsiChar();
    std::string ReadAnsiString(int64_t aSize = 0);
    bool ReadBoolean();
    uint8_t ReadByte();
    uint32_t ReadCardinal();
    double ReadExtended();
    int64_t ReadInt64();
    int32_t ReadInteger();
    RawByteString ReadRawByteString(int64_t aSize = 0);
    int8_t ReadShortInt();
    float ReadSingle();
    int16_t ReadSmallInt();
    std::u16string ReadString(int64_t aSize = 0);
    uint64_t ReadUInt64();
    char16_t ReadWideChar();
    // Reads a String.
    WideString ReadWideString(int64_t aSize = 0);
    uint16_t ReadWord();

protected:
    template <class T> T ReadAs() {
        T value{};
        Read(value);
        return value;
    }
    // Set by readers whose BeginValue/EndValue consume a framing; the plain reader skips the two calls.
    bool fFramesValues = false;
    [[noreturn]] void RaiseInsufficientData() const;
    // Bytes left after the position.
    int64_t Remaining() const { return fSize - fPos; }

private:
    const uint8_t* fData = nullptr;
    const uint8_t* fCursor = nullptr;
    int64_t fSize = 0;
    int64_t fPos = 0;
    bool fOwns = false;
    std::vector<uint8_t> fKeptBytes;
};

class TBinaryReader : public TCustomReader {
    QM_CLASS(TBinaryReader, TCustomReader)
public:
    using TCustomReader::TCustomReader;

    void Read(char& value) override;
    void Read(std::string& value, int64_t aSize = 0) override;
    void Read(bool& value) override;
    void Read(uint8_t& value) override;
    void Read(uint32_t& value) override;
    // The plain reader reads aSize bytes; the deserializer reads the stored size, which must not exceed
    // aSize (EReadException, nothing written).
    void Read(void* aData, int64_t aSize) override;
    void Read(double& value) override;
    void Read(int32_t& value) override;
    void Read(int64_t& value) override;
    void Read(RawByteString& value, int64_t aSize = 0) override;
    void Read(int8_t& value) override;
    void Read(float& value) override;
    void Read(int16_t& value) override;
    void Read(char16_t& value) override;
    using TCustomReader::Read; // the WideString overload stays abstract
    void Read(std::u16string& value, int64_t aSize = 0) override;
    void Read(uint16_t& value) override;
    void Read(uint64_t& value) override;
    void ReadNull() override;

private:
    char BeginToken(char requested, int64_t& size);
    [[noreturn]] void RaiseConversionError(char stored, char requested) const;
    uint64_t ReadIntegerToken(char stored, bool signExtend);
    double ReadFloatToken(char stored);
    // An integer of type T from any stored integer no wider than T.
    template <class T> void ReadIntegerValue(T& value);
    // A float or double from a stored integer, a stored Single or, for a double, a stored Extended.
    template <class T> void ReadFloatValue(T& value);
    int64_t CheckedStringSize(int64_t size, int64_t unitSize, int64_t aSize);
};

} // namespace qm
