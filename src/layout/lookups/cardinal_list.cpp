/*
 * Turns a list of unsigned numbers into comma-separated text or a framed byte string and back. The
 * text goes through signed decimal numbers in both directions. The byte string is written and read
 * value by value in one fixed order, so Serialize and the buffer form of DeSerialize have to
 * change together.
 */
#include "layout/lookups/cardinal_list.h"

#include "foundation/tagged_serialization.h"
#include "rtl/exceptions.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// The smallest framed value the deserializer turns into a Cardinal: type letter, one payload byte, end
// mark. A count above the bytes left over this cannot be real, and is refused before anything is
// allocated for it.
constexpr int64_t kSmallestFramedCardinal = 3;

} // namespace

void TCardinalList::AddUnique(uint32_t Value) {
    if (std::find(begin(), end(), Value) == end()) {
        Add(Value);
    }
}

void TCardinalList::Assign(const TCardinalList& aSource) {
    // Without this check Clear would empty the source too, and assigning a list to itself would
    // lose its values.
    if (this == &aSource) {
        return;
    }
    Clear();
    for (uint32_t value : aSource) {
        Add(value);
    }
}

std::u16string TCardinalList::ToCommaSeparated() const {
    std::u16string text;
    for (int32_t i = 0; i < Count(); ++i) {
        if (i > 0) {
            text += u',';
        }
        text += IntToStr(static_cast<int32_t>(Items(i)));
    }
    return text;
}

void TCardinalList::FromCommaSeparated(std::u16string_view aString) {
    Clear();
    if (aString.empty()) {
        return;
    }
    TStringList items;
    items.SetDelimiter(u',');
    items.SetQuoteChar(u'"');
    items.SetStrictDelimiter(false);
    items.SetDelimitedText(aString);
    for (int32_t i = 0; i < items.Count(); ++i) {
        // For the text 7,x,-1 the list becomes 7, 0 and 4294967295, the last through the cast of
        // -1.
        Add(static_cast<uint32_t>(StrToIntDef(Trim(items.Strings(i)), 0)));
    }
}

RawByteString TCardinalList::Serialize() const {
    TBinarySerializer writer;
    writer.Write(static_cast<int8_t>(1));
    writer.Write(Count());
    writer.Write(std::u16string());
    for (uint32_t value : *this) {
        writer.Write(value);
    }
    return writer.AsRawByteString();
}

bool TCardinalList::DeSerialize(const RawByteString& aString) {
    return DeSerialize(aString.data(), static_cast<int64_t>(aString.size()));
}

bool TCardinalList::DeSerialize(const void* aBuffer, int64_t aSize) {
    try {
        TBinaryDeSerializer reader(aBuffer, aSize, false);
        // The exception ends in the catch below, so the caller gets false.
        if (reader.ReadShortInt() != 1) {
            throw EReadException(u"TCardinalList can have only 1 column");
        }
        const int32_t count = reader.ReadInteger();
        reader.ReadString();
        // With 10 bytes left a count of 3 passes and 4 is refused, as 10 / 3 gives 3.
        if (count < 0 || count > (reader.Size() - reader.Position()) / kSmallestFramedCardinal) {
            return false;
        }
        // Collected apart from the list, so that a read that throws halfway has not touched it.
        std::vector<uint32_t> values(static_cast<size_t>(count));
        for (uint32_t& value : values) {
            value = reader.ReadCardinal();
        }
        Clear();
        SetCapacity(count);
        for (uint32_t value : values) {
            Add(value);
        }
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace qm
