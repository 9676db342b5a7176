#pragma once
// TCardinalList: a list of unsigned 32-bit numbers kept in a setting, as comma-separated text or as a
// byte string of the tagged binary serializer.
//
// Byte-string form, each value framed by the serializer: the column count 1 (ShortInt), the number of
// values (Integer), the column name "" (String), then every value (Cardinal).

#include "rtl/lists.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class RawByteString;

class TCardinalList : public TList<uint32_t> {
public:
    TCardinalList() = default;
    TCardinalList(std::initializer_list<uint32_t> items) : TList<uint32_t>(items) {}

    // Appends the value unless the list holds it already.
    void AddUnique(uint32_t Value);
    // Empties the list and copies the values of aSource in order.
    void Assign(const TCardinalList& aSource);

    // The values in decimal joined by "," without blanks, each written as a signed 32-bit integer (2^31
    // and above appear negative, and read back as they were).
    std::u16string ToCommaSeparated() const;
    // Empties the list and appends the integer value of every item of the delimited text (delimiter ",",
    // blanks separate items too, '"' quotes an item); an item that is not a number gives 0.
    void FromCommaSeparated(std::u16string_view aString);

    RawByteString Serialize() const;
    // Reads the byte-string form. False, with the list as it was, for anything else: another column
    // count, a count that the bytes left cannot hold, a value of another type or missing bytes.
    bool DeSerialize(const RawByteString& aString);
    bool DeSerialize(const void* aBuffer, int64_t aSize);
};

} // namespace qm
