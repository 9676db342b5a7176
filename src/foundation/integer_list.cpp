#include "foundation/integer_list.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

void PutInt32LE(uint8_t* p, int32_t value) {
    auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

int32_t GetInt32LE(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

} // namespace

TIntegerList::TIntegerList(std::initializer_list<int32_t> items) {
    for (int32_t item : items) {
        Add(item);
    }
}

// A copy takes the items and the change flag; the notification hook stays with its owner.
TIntegerList::TIntegerList(const TIntegerList& other) : TList<int32_t>(other), fChanged(other.fChanged) {}

TIntegerList& TIntegerList::operator=(const TIntegerList& other) {
    Assign(other);
    return *this;
}

void TIntegerList::Notify(const int32_t& item, TCollectionNotification action) {
    TList<int32_t>::Notify(item, action);
    fChanged = true;
    if (OnNotify) {
        OnNotify(item, action);
    }
}

void TIntegerList::Assign(const TIntegerList& aList) {
    if (&aList == this) {
        return;
    }
    Clear();
    SetCapacity(aList.Count());
    for (int32_t item : aList) {
        Add(item);
    }
}

void TIntegerList::LoadFromStream(TStream& aStream) {
    Clear();
    uint8_t head[4];
    aStream.ReadBuffer(head, 4);
    int32_t n = GetInt32LE(head);
    if (n <= 0) {
        return;
    }
    int64_t remaining = aStream.Remaining();
    if (n > remaining / 4) {
        throw EReadError(
            Format(u"Integer list of %d items exceeds the %d bytes left in the stream", {n, remaining}));
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 4);
    aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    SetCapacity(n);
    for (int32_t i = 0; i < n; ++i) {
        Add(GetInt32LE(bytes.data() + 4 * static_cast<size_t>(i)));
    }
}

void TIntegerList::SaveToStream(TStream& aStream) const {
    std::vector<uint8_t> bytes(4 + 4 * static_cast<size_t>(Count()));
    PutInt32LE(bytes.data(), Count());
    uint8_t* p = bytes.data() + 4;
    for (int32_t item : *this) {
        PutInt32LE(p, item);
        p += 4;
    }
    aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::u16string TIntegerList::ToCommaSeparated() const {
    std::u16string text;
    for (int32_t i = 0; i < Count(); ++i) {
        if (i > 0) {
            text += u',';
        }
        text += IntToStr(Items(i));
    }
    return text;
}

void TIntegerList::FromCommaSeparated(std::u16string_view aString) {
    Clear();
    if (aString.empty()) {
        return;
    }
    // The parts as a string list splits its delimited text: ',' and '"', the delimiter not strict.
    TStringList parts;
    parts.SetDelimiter(u',');
    parts.SetQuoteChar(u'"');
    parts.SetStrictDelimiter(false);
    parts.SetDelimitedText(aString);
    for (int32_t i = 0; i < parts.Count(); ++i) {
        Add(StrToIntDef(Trim(parts.Strings(i)), 0));
    }
}

std::u16string TIntegerList::ToLogString() const {
    std::u16string text;
    for (int32_t item : *this) {
        text += IntToStr(item);
        text += u" | ";
    }
    return text;
}

int32_t TIntegerList::AddUnique(int32_t aValue) {
    int32_t i = IndexOf(aValue);
    return i >= 0 ? i : Add(aValue);
}

bool TIntegerList::Matches(const TIntegerList& aList) const {
    return Vector() == aList.Vector();
}

bool TIntegerList::AllZero() const {
    return std::all_of(begin(), end(), [](int32_t v) { return v == 0; });
}

bool TIntegerList::BinarySearch(int32_t aValue, int32_t& aIndex) const {
    auto it = std::lower_bound(begin(), end(), aValue);
    aIndex = static_cast<int32_t>(it - begin());
    return it != end() && *it == aValue;
}

} // namespace qm
