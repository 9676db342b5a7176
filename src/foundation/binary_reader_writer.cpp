#include "foundation/binary_reader_writer.h"

#include "rtl/strings.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace qm {

// Values are stored little-endian, the machine's own order: payloads are copied as they are.
static_assert(std::endian::native == std::endian::little,
              "the reader and writer assume a little-endian host");

namespace {

constexpr int64_t kWriterInitialCapacity = 65536;
constexpr int64_t kWriterGrowStep = 65536;

std::u16string TypeLetterText(char letter) {
    return std::u16string(1, static_cast<char16_t>(letter));
}

// The type letter of each fixed-size value, for the writer and the reader alike.
template <class T> constexpr char kTypeLetter = 0;
template <> constexpr char kTypeLetter<char> = 'a';
template <> constexpr char kTypeLetter<bool> = 'b';
template <> constexpr char kTypeLetter<uint8_t> = 'B';
template <> constexpr char kTypeLetter<uint32_t> = 'c';
template <> constexpr char kTypeLetter<uint64_t> = 'C';
template <> constexpr char kTypeLetter<double> = 'E';
template <> constexpr char kTypeLetter<float> = 'f';
template <> constexpr char kTypeLetter<int32_t> = 'i';
template <> constexpr char kTypeLetter<int64_t> = 'I';
template <> constexpr char kTypeLetter<uint16_t> = 'm';
template <> constexpr char kTypeLetter<int16_t> = 's';
template <> constexpr char kTypeLetter<int8_t> = 'S';
template <> constexpr char kTypeLetter<char16_t> = 'w';

} // namespace

// ---------------------------------------------------------------------------------------------------
// TCustomWriter

TCustomWriter::TCustomWriter() {
    fDataOrg = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(kWriterInitialCapacity), 1));
    if (fDataOrg == nullptr) {
        throw EOutOfMemory(u"Out of memory");
    }
    fMaxSize = kWriterInitialCapacity;
}

TCustomWriter::~TCustomWriter() {
    std::free(fDataOrg);
}

RawByteString TCustomWriter::AsRawByteString() const {
    return RawByteString(reinterpret_cast<const char*>(fDataOrg), static_cast<size_t>(fSize));
}

std::vector<uint8_t> TCustomWriter::GetBytes() const {
    return std::vector<uint8_t>(fDataOrg, fDataOrg + fSize);
}

void TCustomWriter::InternalWrite(const void* buffer, int64_t length) {
    if (length < 0) {
        RaiseError(u"InternalWrite: invalid length %d", {length});
    }
    if (length > fMaxSize - fSize) {
        int64_t step = length > 65535 ? length : kWriterGrowStep;
        if (step > std::numeric_limits<int64_t>::max() - fMaxSize) {
            throw EOutOfMemory(u"Out of memory");
        }
        void* grown = std::realloc(fDataOrg, static_cast<size_t>(fMaxSize + step));
        if (grown == nullptr) {
            throw EOutOfMemory(u"Out of memory");
        }
        fDataOrg = static_cast<uint8_t*>(grown);
        fMaxSize += step;
    }
    if (length > 0) {
        std::memcpy(fDataOrg + fSize, buffer, static_cast<size_t>(length));
        fSize += length;
    }
}

void TCustomWriter::BeginValue(char, int64_t) {}
void TCustomWriter::EndValue(char) {}

// ---------------------------------------------------------------------------------------------------
// TBinaryWriter

void TBinaryWriter::WriteValue(char letter, const void* payload, int64_t size) {
    if (fFramesValues) {
        BeginValue(letter, size);
    }
    InternalWrite(payload, size);
    if (fFramesValues) {
        EndValue(letter);
    }
}

void TBinaryWriter::WriteNull() {
    if (fFramesValues) {
        BeginValue('0', 0);
        EndValue('0');
    }
}

template <class T> void TBinaryWriter::WriteFixed(T value) {
    WriteValue(kTypeLetter<T>, &value, sizeof(T));
}

void TBinaryWriter::Write(char value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(const std::string& value) {
    WriteValue('A', value.data(), static_cast<int64_t>(value.size()));
}
void TBinaryWriter::Write(bool value) {
    uint8_t b = value ? 1 : 0;
    WriteValue(kTypeLetter<bool>, &b, 1);
}
void TBinaryWriter::Write(uint8_t value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(uint32_t value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(const void* aData, int64_t aSize) {
    WriteValue('x', aData, aSize);
}
void TBinaryWriter::Write(double value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(int32_t value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(int64_t value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(const RawByteString& value) {
    WriteValue('r', value.data(), static_cast<int64_t>(value.size()));
}
void TBinaryWriter::Write(int8_t value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(float value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(int16_t value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(char16_t value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(const std::u16string& value) {
    WriteValue('U', value.data(), static_cast<int64_t>(value.size()) * 2);
}
void TBinaryWriter::Write(uint16_t value) {
    WriteFixed(value);
}
void TBinaryWriter::Write(uint64_t value) {
    WriteFixed(value);
}

// ---------------------------------------------------------------------------------------------------
// TCustomReader

TCustomReader::TCustomReader(const void* aData, int64_t aSize, bool aOwns) {
    if (aSize < 0 || (aData == nullptr && aSize > 0)) {
        if (aOwns) {
            std::free(const_cast<void*>(aData));
        }
        StaticClass().RaiseError(u"Invalid data block (%d bytes)", {aSize});
    }
    fData = static_cast<const uint8_t*>(aData);
    fCursor = fData;
    fSize = aSize;
    fOwns = aOwns;
}

TCustomReader::TCustomReader(std::vector<uint8_t> bytes) : fKeptBytes(std::move(bytes)) {
    fData = fKeptBytes.data();
    fCursor = fData;
    fSize = static_cast<int64_t>(fKeptBytes.size());
}

TCustomReader::~TCustomReader() {
    if (fOwns && fData != nullptr) {
        std::free(const_cast<uint8_t*>(fData));
    }
}

void TCustomReader::EndValue(char) {}
void TCustomReader::BeginValue(char&, int64_t&) {}

void TCustomReader::RaiseInsufficientData() const {
    RaiseFormatError(u"InternalRead: Insufficient data available", {});
}

void TCustomReader::InternalPeek(void* destination, int64_t count) const {
    if (count < 0 || count > fSize - fPos) {
        RaiseFormatError(u"InternalPeek: Insufficient data available", {});
    }
    if (count > 0) {
        std::memcpy(destination, fCursor, static_cast<size_t>(count));
    }
}

void TCustomReader::RaiseFormatError(std::u16string_view format, std::initializer_list<TVarRec> args,
                                     std::source_location where) const {
    if (args.size() == 0) {
        RaiseError(format, where);
    }
    RaiseError(format, args, where);
}

char TCustomReader::ReadAnsiChar() {
    return ReadAs<char>();
}
std::string TCustomReader::ReadAnsiString(int64_t aSize) {
    std::string v;
    Read(v, aSize);
    return v;
}
bool TCustomReader::ReadBoolean() {
    return ReadAs<bool>();
}
uint8_t TCustomReader::ReadByte() {
    return ReadAs<uint8_t>();
}
uint32_t TCustomReader::ReadCardinal() {
    return ReadAs<uint32_t>();
}
double TCustomReader::ReadExtended() {
    return ReadAs<double>();
}
int64_t TCustomReader::ReadInt64() {
    return ReadAs<int64_t>();
}
int32_t TCustomReader::ReadInteger() {
    return ReadAs<int32_t>();
}
RawByteString TCustomReader::ReadRawByteString(int64_t aSize) {
    RawByteString v;
    Read(v, aSize);
    return v;
}
int8_t TCustomReader::ReadShortInt() {
    return ReadAs<int8_t>();
}
float TCustomReader::ReadSingle() {
    return ReadAs<float>();
}
int16_t TCustomReader::ReadSmallInt() {
    return ReadAs<int16_t>();
}
std::u16string TCustomReader::ReadString(int64_t aSize) {
    std::u16string v;
    Read(v, aSize);
    return v;
}
uint64_t TCustomReader::ReadUInt64() {
    return ReadAs<uint64_t>();
}
char16_t TCustomReader::ReadWideChar() {
    return ReadAs<char16_t>();
}
WideString TCustomReader::ReadWideString(int64_t aSize) {
    return WideString(ReadString(aSize));
}
uint16_t TCustomReader::ReadWord() {
    return ReadAs<uint16_t>();
}

// ---------------------------------------------------------------------------------------------------
// TBinaryReader
//
// Every read asks BeginValue for the stored letter (the plain reader leaves the requested one), checks
// that the requested type accepts it, converts the payload and lets EndValue check the framing.

namespace {

// Marks a size that no framing supplied.
constexpr int64_t kNoFramedSize = -1;

bool IsIntegerTypeLetter(char letter) {
    switch (letter) {
    case 'B':
    case 'S':
    case 'm':
    case 's':
    case 'c':
    case 'i':
    case 'C':
    case 'I':
        return true;
    default:
        return false;
    }
}

bool IsSignedTypeLetter(char letter) {
    return letter == 'S' || letter == 's' || letter == 'i' || letter == 'I';
}

// Width in bytes of an integer letter's payload.
int IntegerLetterWidth(char letter) {
    switch (letter) {
    case 'B':
    case 'S':
        return 1;
    case 'm':
    case 's':
        return 2;
    case 'c':
    case 'i':
        return 4;
    default:
        return 8;
    }
}

} // namespace

char TBinaryReader::BeginToken(char requested, int64_t& size) {
    char letter = requested;
    size = kNoFramedSize;
    if (fFramesValues) {
        BeginValue(letter, size);
    }
    return letter;
}

void TBinaryReader::RaiseConversionError(char stored, char requested) const {
    RaiseFormatError(u"Unable to convert \"%s\" to \"%s\"",
                     {TypeLetterText(stored), TypeLetterText(requested)});
}

uint64_t TBinaryReader::ReadIntegerToken(char stored, bool signExtend) {
    int width = IntegerLetterWidth(stored);
    uint64_t bits = 0;
    // Constant sizes let the copies compile to plain loads.
    switch (width) {
    case 1:
        InternalRead(&bits, 1);
        break;
    case 2:
        InternalRead(&bits, 2);
        break;
    case 4:
        InternalRead(&bits, 4);
        break;
    default:
        InternalRead(&bits, width);
        break;
    }
    if (signExtend && width < 8 && IsSignedTypeLetter(stored)) {
        int shift = 64 - 8 * width;
        bits = static_cast<uint64_t>(static_cast<int64_t>(bits << shift) >> shift);
    }
    return bits;
}

double TBinaryReader::ReadFloatToken(char stored) {
    if (stored == 'f') {
        float f = 0;
        InternalRead(&f, 4);
        return f;
    }
    if (stored == 'E') {
        double d = 0;
        InternalRead(&d, 8);
        return d;
    }
    uint64_t bits = ReadIntegerToken(stored, true);
    if (IsSignedTypeLetter(stored)) {
        return static_cast<double>(static_cast<int64_t>(bits));
    }
    return static_cast<double>(bits);
}

int64_t TBinaryReader::CheckedStringSize(int64_t size, int64_t unitSize, int64_t aSize) {
    if (size < 0) {
        return 0; // plain reader: no stored size, an empty string
    }
    if (size > Remaining()) {
        RaiseFormatError(u"InternalRead: Insufficient data available", {});
    }
    if (size % unitSize != 0) {
        RaiseFormatError(u"Invalid string size %d", {size});
    }
    if (aSize > 0 && size / unitSize > aSize) {
        RaiseFormatError(u"String of %d characters exceeds the maximum length %d", {size / unitSize, aSize});
    }
    return size;
}

void TBinaryReader::Read(char& value) {
    int64_t size;
    char stored = BeginToken('a', size);
    if (stored != 'a') {
        RaiseConversionError(stored, 'a');
    }
    InternalRead(&value, 1);
    if (fFramesValues) {
        EndValue(stored);
    }
}

void TBinaryReader::Read(std::string& value, int64_t aSize) {
    int64_t size;
    char stored = BeginToken('A', size);
    if (stored == 'A') {
        size = CheckedStringSize(size, 1, aSize);
        std::string text(static_cast<size_t>(size), '\0');
        InternalRead(text.data(), size);
        value = std::move(text);
    } else if (stored == 'a') {
        char c = 0;
        InternalRead(&c, 1);
        value.assign(1, c);
    } else {
        RaiseConversionError(stored, 'A');
    }
    if (fFramesValues) {
        EndValue(stored);
    }
}

void TBinaryReader::Read(bool& value) {
    int64_t size;
    char stored = BeginToken('b', size);
    if (stored != 'b') {
        RaiseConversionError(stored, 'b');
    }
    uint8_t b = 0;
    InternalRead(&b, 1);
    value = b != 0;
    if (fFramesValues) {
        EndValue(stored);
    }
}

template <class T> void TBinaryReader::ReadIntegerValue(T& value) {
    int64_t size;
    char stored = BeginToken(kTypeLetter<T>, size);
    if (!IsIntegerTypeLetter(stored) || IntegerLetterWidth(stored) > static_cast<int>(sizeof(T))) {
        RaiseConversionError(stored, kTypeLetter<T>);
    }
    value = static_cast<T>(ReadIntegerToken(stored, std::is_signed_v<T>));
    if (fFramesValues) {
        EndValue(stored);
    }
}

template <class T> void TBinaryReader::ReadFloatValue(T& value) {
    int64_t size;
    char stored = BeginToken(kTypeLetter<T>, size);
    const bool accepted = IsIntegerTypeLetter(stored) || stored == kTypeLetter<float> ||
                          (sizeof(T) == sizeof(double) && stored == kTypeLetter<double>);
    if (!accepted) {
        RaiseConversionError(stored, kTypeLetter<T>);
    }
    value = static_cast<T>(ReadFloatToken(stored));
    if (fFramesValues) {
        EndValue(stored);
    }
}

void TBinaryReader::Read(uint8_t& value) {
    ReadIntegerValue(value);
}
void TBinaryReader::Read(int8_t& value) {
    ReadIntegerValue(value);
}
void TBinaryReader::Read(uint16_t& value) {
    ReadIntegerValue(value);
}
void TBinaryReader::Read(int16_t& value) {
    ReadIntegerValue(value);
}
void TBinaryReader::Read(uint32_t& value) {
    ReadIntegerValue(value);
}
void TBinaryReader::Read(int32_t& value) {
    ReadIntegerValue(value);
}
void TBinaryReader::Read(int64_t& value) {
    ReadIntegerValue(value);
}
void TBinaryReader::Read(uint64_t& value) {
    ReadIntegerValue(value);
}
void TBinaryReader::Read(float& value) {
    ReadFloatValue(value);
}
void TBinaryReader::Read(double& value) {
    ReadFloatValue(value);
}

void TBinaryReader::Read(char16_t& value) {
    int64_t size;
    char stored = BeginToken('w', size);
    if (stored == 'w') {
        InternalRead(&value, 2);
    } else if (stored == 'a') {
        uint8_t b = 0;
        InternalRead(&b, 1);
        value = b;
    } else {
        RaiseConversionError(stored, 'w');
    }
    if (fFramesValues) {
        EndValue(stored);
    }
}

void TBinaryReader::Read(std::u16string& value, int64_t aSize) {
    int64_t size;
    char stored = BeginToken('U', size);
    switch (stored) {
    case 'U':
    case 'W': {
        size = CheckedStringSize(size, 2, aSize);
        std::u16string text(static_cast<size_t>(size / 2), u'\0');
        InternalRead(text.data(), size);
        value = std::move(text);
        break;
    }
    case 'A': {
        size = CheckedStringSize(size, 1, aSize);
        std::string bytes(static_cast<size_t>(size), '\0');
        InternalRead(bytes.data(), size);
        value = AnsiToUnicode(bytes);
        break;
    }
    case 'a': {
        char c = 0;
        InternalRead(&c, 1);
        value = AnsiToUnicode(std::string_view(&c, 1));
        break;
    }
    case 'w': {
        char16_t c = 0;
        InternalRead(&c, 2);
        value.assign(1, c);
        break;
    }
    default:
        RaiseConversionError(stored, 'U');
    }
    if (fFramesValues) {
        EndValue(stored);
    }
}

void TBinaryReader::Read(RawByteString& value, int64_t aSize) {
    int64_t size;
    char stored = BeginToken('r', size);
    if (stored != 'r') {
        RaiseConversionError(stored, 'r');
    }
    size = CheckedStringSize(size, 1, aSize);
    RawByteString bytes(static_cast<size_t>(size), '\0');
    InternalRead(bytes.data(), size);
    value = std::move(bytes);
    if (fFramesValues) {
        EndValue(stored);
    }
}

void TBinaryReader::Read(void* aData, int64_t aSize) {
    int64_t size;
    char stored = BeginToken('x', size);
    if (stored != 'x') {
        RaiseConversionError(stored, 'x');
    }
    if (size == kNoFramedSize) {
        size = aSize;
    } else if (size > aSize) {
        RaiseFormatError(u"Raw data of %d bytes does not fit the buffer of %d bytes", {size, aSize});
    }
    InternalRead(aData, size);
    if (fFramesValues) {
        EndValue(stored);
    }
}

void TBinaryReader::ReadNull() {
    int64_t size;
    char stored = BeginToken('0', size);
    if (stored != '0') {
        RaiseConversionError(stored, '0');
    }
    if (fFramesValues) {
        EndValue(stored);
    }
}

} // namespace qm
