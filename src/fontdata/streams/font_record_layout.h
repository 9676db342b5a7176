#pragma once
// Fixed-size records of font tables, each declared once as the list of its fields in file order. A
// table's reader and its writer both go through that one list, so a byte layout is written down in one
// place, and a read that runs out of bytes can say which field it stopped at, the way OTS reports
// "Failed to read 'name' record 3: stringOffset".
//
// Every field is a big-endian integer as wide as its member's type:
//
//     struct TNameTableRecord { uint16_t platformID, encodingID, ...; };
//     constexpr TRecordLayout kNameTableRecordLayout{
//         TRecordField{u"platformID", &TNameTableRecord::platformID}, ...};
//     static_assert(kNameTableRecordLayout.Size == 12);

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace qm {

// One field of a record: its name as the format's documentation spells it, and the member it fills.
template <class Record, class Value> struct TRecordField {
    std::u16string_view Name;
    Value Record::*Member;
};
// Spelled out for compilers without deduction for aggregates (clang before 17, which the fuzz build uses).
template <class Record, class Value>
TRecordField(std::u16string_view, Value Record::*) -> TRecordField<Record, Value>;

template <class Record, class... Values> class TRecordLayout {
    static_assert((std::is_integral_v<Values> && ...), "record fields are integers");

public:
    // The record's size in bytes.
    static constexpr size_t Size = (sizeof(Values) + ...);

    constexpr explicit TRecordLayout(TRecordField<Record, Values>... fields) : fFields(fields...) {}

    // Fills record from bytes, field by field. Returns the name of the first field that bytes end in
    // (the fields before it are filled), or an empty view when the whole record was there.
    std::u16string_view Load(std::span<const uint8_t> bytes, Record& record) const {
        std::u16string_view failedField;
        size_t at = 0;
        auto loadField = [&](const auto& field) {
            using Value = std::remove_cvref_t<decltype(record.*(field.Member))>;
            if (bytes.size() - at < sizeof(Value)) {
                failedField = field.Name;
                return false;
            }
            record.*(field.Member) = LoadBigEndian<Value>(bytes.data() + at);
            at += sizeof(Value);
            return true;
        };
        std::apply([&](const auto&... field) { (void)(loadField(field) && ...); }, fFields);
        return failedField;
    }

    // Reads the record at the stream's position, as Load does; the stream ends up after the bytes it had.
    std::u16string_view Read(TStream& stream, Record& record) const {
        uint8_t bytes[Size];
        int64_t got = 0;
        while (got < static_cast<int64_t>(Size)) {
            const int64_t n = stream.Read(bytes + got, static_cast<int64_t>(Size) - got);
            if (n <= 0) {
                break;
            }
            got += n;
        }
        return Load(std::span<const uint8_t>(bytes, static_cast<size_t>(got)), record);
    }

    // Stores the record in the first Size bytes of bytes; raises EWriteError when bytes is shorter.
    void Store(std::span<uint8_t> bytes, const Record& record) const {
        if (bytes.size() < Size) {
            throw EWriteError(u"A record does not fit the bytes left for it");
        }
        uint8_t stored[Size];
        size_t at = 0;
        auto storeField = [&](const auto& field) {
            StoreBigEndian(stored + at, record.*(field.Member));
            at += sizeof(record.*(field.Member));
        };
        std::apply([&](const auto&... field) { (storeField(field), ...); }, fFields);
        std::memcpy(bytes.data(), stored, Size);
    }

private:
    template <class Value> static Value LoadBigEndian(const uint8_t* p) {
        using Unsigned = std::make_unsigned_t<Value>;
        Unsigned value = 0;
        for (size_t i = 0; i < sizeof(Value); ++i) {
            value = static_cast<Unsigned>((uint64_t{value} << 8) | p[i]);
        }
        return static_cast<Value>(value);
    }

    template <class Value> static void StoreBigEndian(uint8_t* p, Value value) {
        auto bits = static_cast<std::make_unsigned_t<Value>>(value);
        for (size_t i = sizeof(Value); i-- > 0;) {
            p[i] = static_cast<uint8_t>(bits);
            bits = static_cast<decltype(bits)>(uint64_t{bits} >> 8);
        }
    }

    std::tuple<TRecordField<Record, Values>...> fFields;
};

} // namespace qm
