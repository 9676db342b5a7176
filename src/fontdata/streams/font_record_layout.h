#pragma once
// Fixed-size records of font tables, each declared once as the list of its fields in file order. A
// table's reader and its writer both go through that one list, so a byte layout is written down in one
// place, and a read that runs out of bytes can say which field it stopped at, the way OTS reports
// "Failed to read 'name' record 3: stringOffset".
//
//     struct TNameTableRecord { uint16_t platformID, encodingID, ...; };
//     constexpr TRecordLayout kNameTableRecordLayout{
//         TRecordField{u"platformID", &TNameTableRecord::platformID}, ...};
//     static_assert(kNameTableRecordLayout.Size == 12);
//
// A field is a big-endian integer as wide as its member's type, a uint24 (TUInt24Field), a 16.16 Fixed
// (TFixedRec), a tag of four bytes (TTag), the ten PANOSE bytes (TPanose), or an array of one of these. The
// member may belong to a table class rather than a plain struct: the layout then reads and writes the class's
// own fields. Tests and patches find a field's place by its name (OffsetOf), not by a number of their own.

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace qm {

// How one kind of field value is stored: its size, its load and store, and what a field that a short
// table lacks reads as.
template <class T, class = void> struct TFieldCodec;

template <class T> struct TFieldCodec<T, std::enable_if_t<std::is_integral_v<T>>> {
    static constexpr size_t Size = sizeof(T);
    static void Load(const uint8_t* aBytes, T& aValue) { aValue = LoadBigEndian<T>(aBytes); }
    static void Store(uint8_t* aBytes, const T& aValue) { StoreBigEndian(aBytes, aValue); }
    static void Missing(T& aValue) { aValue = 0; }
};

template <> struct TFieldCodec<TFixedRec> {
    static constexpr size_t Size = 4;
    static void Load(const uint8_t* aBytes, TFixedRec& aValue) {
        aValue = TFixedRec::FromFixed(LoadBigEndian<int32_t>(aBytes));
    }
    static void Store(uint8_t* aBytes, const TFixedRec& aValue) { StoreBigEndian(aBytes, aValue.AsFixed()); }
    static void Missing(TFixedRec& aValue) { aValue = TFixedRec{}; }
};

// Written as NormalizeTag gives it (a shorter tag padded with blanks); a missing tag reads as four blanks.
template <> struct TFieldCodec<TTag> {
    static constexpr size_t Size = 4;
    static void Load(const uint8_t* aBytes, TTag& aValue) {
        aValue = TTag::FromBytes(std::string_view(reinterpret_cast<const char*>(aBytes), 4));
    }
    static void Store(uint8_t* aBytes, const TTag& aValue) {
        std::memcpy(aBytes, NormalizeTag(aValue).Chars, 4);
    }
    static void Missing(TTag& aValue) { aValue = TTag::FromBytes("    "); }
};

template <> struct TFieldCodec<TPanose> {
    static constexpr size_t Size = sizeof(TPanose);
    static void Load(const uint8_t* aBytes, TPanose& aValue) { std::memcpy(&aValue, aBytes, Size); }
    static void Store(uint8_t* aBytes, const TPanose& aValue) { std::memcpy(aBytes, &aValue, Size); }
    static void Missing(TPanose& aValue) { aValue = TPanose{}; }
};

// A uint24 field (format 14's code points, WOFF2's and some layout fields).
struct TUInt24Field {
    uint32_t Value = 0;
};
template <> struct TFieldCodec<TUInt24Field> {
    static constexpr size_t Size = 3;
    static void Load(const uint8_t* aBytes, TUInt24Field& aValue) {
        aValue.Value = LoadUInt24BigEndian(aBytes);
    }
    // The low 24 bits.
    static void Store(uint8_t* aBytes, const TUInt24Field& aValue) {
        StoreUInt24BigEndian(aBytes, aValue.Value);
    }
    static void Missing(TUInt24Field& aValue) { aValue.Value = 0; }
};

template <class T, size_t N> struct TFieldCodec<T[N]> {
    using Item = TFieldCodec<T>;
    static constexpr size_t Size = N * Item::Size;
    static void Load(const uint8_t* aBytes, T (&aValue)[N]) {
        for (size_t i = 0; i < N; ++i) {
            Item::Load(aBytes + i * Item::Size, aValue[i]);
        }
    }
    static void Store(uint8_t* aBytes, const T (&aValue)[N]) {
        for (size_t i = 0; i < N; ++i) {
            Item::Store(aBytes + i * Item::Size, aValue[i]);
        }
    }
    static void Missing(T (&aValue)[N]) {
        for (T& item : aValue) {
            Item::Missing(item);
        }
    }
};

// One field of a record: its name as the format's documentation spells it, and the member it fills.
template <class Record, class Value> struct TRecordField {
    std::u16string_view Name;
    Value Record::*Member;
};
// Spelled out for compilers without deduction for aggregates (clang before 17, which the fuzz build uses).
template <class Record, class Value>
TRecordField(std::u16string_view, Value Record::*) -> TRecordField<Record, Value>;

template <class Record, class... Values> class TRecordLayout {
public:
    // The record's size in bytes.
    static constexpr size_t Size = (TFieldCodec<Values>::Size + ...);
    static constexpr size_t FieldCount = sizeof...(Values);

    constexpr explicit TRecordLayout(TRecordField<Record, Values>... fields) : fFields(fields...) {}

    // Where the field of that name starts; a name the layout lacks does not compile where a constant is
    // asked for (and raises EArgumentException elsewhere).
    constexpr size_t OffsetOf(std::u16string_view aName) const {
        size_t at = 0;
        size_t found = Size;
        auto visit = [&](const auto& field) {
            using Codec = decltype(CodecOf(field));
            if (found == Size && field.Name == aName) {
                found = at;
            }
            at += Codec::Size;
        };
        std::apply([&](const auto&... field) { (visit(field), ...); }, fFields);
        if (found == Size) {
            throw EArgumentException(u"The record has no field of that name");
        }
        return found;
    }
    // The name of the field that holds the byte at aOffset of the record (empty past its end).
    constexpr std::u16string_view FieldAt(size_t aOffset) const {
        std::u16string_view name;
        size_t at = 0;
        auto visit = [&](const auto& field) {
            const size_t size = decltype(CodecOf(field))::Size;
            if (name.empty() && aOffset < at + size) {
                name = field.Name;
            }
            at += size;
        };
        std::apply([&](const auto&... field) { (visit(field), ...); }, fFields);
        return name;
    }

    // Fills record from bytes, field by field. Returns the name of the first field that bytes end in
    // (the fields before it are filled, it and those after it are left as they were), or an empty view
    // when the whole record was there.
    std::u16string_view Load(std::span<const uint8_t> bytes, Record& record) const {
        if (bytes.size() >= Size) {
            LoadWhole(bytes.data(), record);
            return {};
        }
        std::u16string_view failedField;
        size_t at = 0;
        auto loadField = [&](const auto& field) {
            using Codec = decltype(CodecOf(field));
            if (bytes.size() - at < Codec::Size) {
                failedField = field.Name;
                return false;
            }
            Codec::Load(bytes.data() + at, record.*(field.Member));
            at += Codec::Size;
            return true;
        };
        std::apply([&](const auto&... field) { (void)(loadField(field) && ...); }, fFields);
        return failedField;
    }

    // As Load, but a field the bytes lack reads as its missing value (0, or four blanks for a tag), as
    // do all fields after it. Returns the name of the first missing field, or an empty view. *aTaken,
    // when given, receives the bytes of the fields that were there.
    std::u16string_view LoadOrMissing(std::span<const uint8_t> bytes, Record& record,
                                      size_t* aTaken = nullptr) const {
        std::u16string_view failedField;
        size_t at = 0;
        auto loadField = [&](const auto& field) {
            using Codec = decltype(CodecOf(field));
            if (failedField.empty() && bytes.size() - at >= Codec::Size) {
                Codec::Load(bytes.data() + at, record.*(field.Member));
                at += Codec::Size;
            } else {
                if (failedField.empty()) {
                    failedField = field.Name;
                }
                Codec::Missing(record.*(field.Member));
            }
        };
        std::apply([&](const auto&... field) { (loadField(field), ...); }, fFields);
        if (aTaken != nullptr) {
            *aTaken = at;
        }
        return failedField;
    }

    // Reads the record at the stream's position, as Load does; the stream ends up after the bytes it had.
    std::u16string_view Read(TStream& stream, Record& record) const {
        uint8_t bytes[Size];
        if (stream.ReadDirect(bytes, Size)) {
            LoadWhole(bytes, record);
            return {};
        }
        return Load(std::span<const uint8_t>(bytes, ReadUpTo(stream, bytes)), record);
    }
    // The same for a record that must be there whole: raises EFontDataEnd naming the first field the
    // stream ends in and the position the record starts at.
    void ReadWhole(TStream& stream, Record& record) const {
        const int64_t at = stream.Position();
        const std::u16string_view missing = Read(stream, record);
        if (!missing.empty()) {
            throw EFontDataEnd(missing, at);
        }
    }

    // Stores the record in the first Size bytes of bytes; raises EWriteError when bytes is shorter.
    void Store(std::span<uint8_t> bytes, const Record& record) const {
        if (bytes.size() < Size) {
            throw EWriteError(u"A record does not fit the bytes left for it");
        }
        uint8_t stored[Size];
        StoreWhole(stored, record);
        std::memcpy(bytes.data(), stored, Size);
    }
    // Writes the record at the stream's position.
    void Write(TStream& stream, const Record& record) const {
        uint8_t stored[Size];
        StoreWhole(stored, record);
        stream.WriteBuffer(stored, Size);
    }
    // Appends the record to a growing buffer.
    void Append(std::vector<uint8_t>& bytes, const Record& record) const {
        const size_t at = bytes.size();
        bytes.resize(at + Size);
        StoreWhole(bytes.data() + at, record);
    }

    // Up to Size bytes from the stream's position into aBytes; returns how many it had.
    static size_t ReadUpTo(TStream& stream, uint8_t (&aBytes)[Size]) {
        int64_t got = 0;
        while (got < static_cast<int64_t>(Size)) {
            const int64_t n = stream.Read(aBytes + got, static_cast<int64_t>(Size) - got);
            if (n <= 0) {
                break;
            }
            got += n;
        }
        return static_cast<size_t>(got);
    }

private:
    template <class Value> static TFieldCodec<Value> CodecOf(const TRecordField<Record, Value>&) {
        return {};
    }

    void LoadWhole(const uint8_t* bytes, Record& record) const {
        size_t at = 0;
        auto loadField = [&](const auto& field) {
            using Codec = decltype(CodecOf(field));
            Codec::Load(bytes + at, record.*(field.Member));
            at += Codec::Size;
        };
        std::apply([&](const auto&... field) { (loadField(field), ...); }, fFields);
    }
    void StoreWhole(uint8_t* bytes, const Record& record) const {
        size_t at = 0;
        auto storeField = [&](const auto& field) {
            using Codec = decltype(CodecOf(field));
            Codec::Store(bytes + at, record.*(field.Member));
            at += Codec::Size;
        };
        std::apply([&](const auto&... field) { (storeField(field), ...); }, fFields);
    }

    std::tuple<TRecordField<Record, Values>...> fFields;
};

} // namespace qm
