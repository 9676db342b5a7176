#pragma once
// The known OS/2 achVendID values with their vendors' names, offered by the vendor drop-down lists.
//
// vendor.dat: UTF-8 (a byte-order mark is accepted), one vendor per line, trimmed; ";" starts a comment
// line. The ID is the text before the first tab, or before the first blank when there is no tab, and
// the name the text after it. IDs are four characters, padded with blanks on the right ("DP  ").

#include "rtl/lists.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class TStream;

class TFontVendor {
public:
    TFontVendor(std::u16string_view id, std::u16string_view name) : Id(id), Name(name) {}
    std::u16string Id;
    std::u16string Name;
};

class TFontVendors {
public:
    TFontVendors() = default;
    TFontVendors(const TFontVendors&) = delete;
    TFontVendors& operator=(const TFontVendors&) = delete;
    virtual ~TFontVendors() = default;

    void Clear() { TheFontVendorList.Clear(); }
    int32_t Count() const { return TheFontVendorList.Count(); }
    // An index outside the list raises EArgumentOutOfRangeException.
    TFontVendor* Get(int32_t index) const { return TheFontVendorList.Items(index); }
    // The index of the row whose ID is exactly the text (case-sensitive); -1 when none.
    int32_t IndexOf(std::u16string_view id) const;

    // Raises EFOpenError when the file cannot be opened.
    void LoadFromFile(const std::u16string& fileName);
    // Replaces the whole list by the stream's rows, then the program's own rows, sorted by ID ignoring
    // ASCII letter case.
    void LoadFromStream(TStream& stream);

    // Sorted by Id after every load; IDs are unique (compared exactly).
    TObjectList<TFontVendor> TheFontVendorList;

private:
    void AddVendor(std::u16string_view idText, std::u16string_view name);
};

// The built-in copy of vendor.dat, compiled into the program.
extern const std::span<const uint8_t> kBuiltinVendors;
// LoadFromStream over the built-in copy.
void LoadBuiltinFontVendors(TFontVendors& vendors);

// Process-wide list, created and filled at start-up by the global font-data module; nullptr until then.
extern TFontVendors* GlobalFontVendors;

} // namespace qm
