#pragma once
// The tables of one font while it is read from or written to a font file: TFontTables keeps them in
// ascending tag order (bytes compared unsigned, so upper-case tags come first), one table per tag, and
// builds the order in which their data are laid out in the file, TPreferredTableOffsetOrder.
//
// The index of a table in the list is the slot of its record in the table directory; the data follow the
// preferred order, which only refers to the tables: it is valid from the moment it is built until the
// list next changes (Add, Delete and Extract leave it as it is, Clear empties it), so callers build it
// after their last change.
//
// The table classes follow the conventions that the list and the font file reader and writer rely on:
// a table is created with its tag (a class with a fixed tag refuses any other); LoadFromStream gets a
// stream spanning exactly the table's bytes, positioned at its first byte, and takes offsets relative to
// that position; SaveToStream writes at the stream's position, offsets relative to it, and leaves the
// stream at the end of what it wrote (the file writer pads to four bytes and computes the checksum);
// IsEmpty is true when the table has nothing to write.

#include "fontdata/records/font_data_types.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TFontTable;

// One place of the data order: a table of the list (not owned) and its directory slot at the time the
// order was built.
class TPreferredTableOffsetOrderItem {
public:
    TFontTable* FontTable = nullptr;
    uint16_t OffsetTableIndex = 0;
};

class TPreferredTableOffsetOrder {
public:
    TPreferredTableOffsetOrder();
    ~TPreferredTableOffsetOrder();

    // Takes ownership.
    void Add(std::unique_ptr<TPreferredTableOffsetOrderItem> PreferredTableOffsetOrderItem);
    void Clear();
    TPreferredTableOffsetOrderItem* Get(int32_t Index) const {
        return PreferredTableOffsetOrderList.Items(Index);
    }
    TPreferredTableOffsetOrderItem* Items(int32_t Index) const { return Get(Index); }
    int32_t Count() const { return PreferredTableOffsetOrderList.Count(); }

    // In the order in which the table data are written.
    TObjectList<TPreferredTableOffsetOrderItem> PreferredTableOffsetOrderList;
};

class TFontTables {
public:
    TFontTables();
    TFontTables(const TFontTables&) = delete;
    TFontTables& operator=(const TFontTables&) = delete;
    ~TFontTables();

    // Inserts the table before the first table with a greater tag and takes ownership. A table with the
    // same tag raises FontException "Table %s already exists!"; the list is then unchanged and the
    // caller's pointer still owns the table.
    void Add(std::unique_ptr<TFontTable>&& TheFontTable);
    // The first table whose tag is the given one, cut to four characters and compared as SameTag does;
    // null when there is none.
    TFontTable* TableByName(const TTag& aTableTag) const;
    // Frees the table found by TableByName; nothing when there is none.
    void DeleteTableByName(const TTag& TheTableName);
    // Removes the table found by TableByName and hands it to the caller; null when there is none.
    std::unique_ptr<TFontTable> ExtractTableByName(const TTag& TheTableName);
    // Index errors fail as the list's do (EArgumentOutOfRangeException).
    void Delete(int32_t Index);
    std::unique_ptr<TFontTable> Extract(int32_t Index);
    TFontTable* Get(int32_t Index) const { return TheFontTables.Items(Index); }
    TFontTable* Items(int32_t Index) const { return Get(Index); }
    int32_t Count() const { return TheFontTables.Count(); }
    // Frees every table and the preferred order's items.
    void Clear();
    // Frees and removes every table whose IsEmpty is true.
    void RemoveEmptyTables();
    // Builds the preferred order: first the tables whose four-character tag text equals a string of the
    // list exactly, in the order of their first mention, then every other table in tag order.
    void InitialisePreferredTableOffsetOrder(
        const std::vector<std::u16string>& PreferredTableOffsetOrderStringList);

    TObjectList<TFontTable> TheFontTables;
    std::unique_ptr<TPreferredTableOffsetOrder> PreferredTableOffsetOrder;
};

} // namespace qm
