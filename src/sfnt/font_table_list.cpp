/*
 * Keeps a font's tables in one list sorted by tag and derives from it the order in which their
 * data are laid out. Add does all the sorting, and access by tag goes through TableByName to an
 * index in the list. The data order holds plain pointers and slot numbers taken from that list, so
 * it has to be built from the finished list.
 */
#include "sfnt/font_table_list.h"

#include "fontdata/records/table_base.h"
#include "fontdata/streams/font_streams.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

// Byte by byte, unsigned, the shorter first among equal prefixes: for four-character tags the order of
// their 32-bit values.
int CompareTagBytes(const TTag& a, const TTag& b) {
    // The unsigned comparison puts "OS/2" before "cmap", since 'O' is 0x4F and 'c' is 0x63.
    const int n = std::min(a.Count(), b.Count());
    const int byBytes = std::memcmp(a.Chars, b.Chars, static_cast<size_t>(n));
    if (byBytes != 0) {
        return byBytes;
    }
    return a.Count() - b.Count();
}

TTag CutToFourCharacters(const TTag& tag) {
    TTag cut = tag;
    cut.Length = tag.Count();
    return cut;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TPreferredTableOffsetOrder

TPreferredTableOffsetOrder::TPreferredTableOffsetOrder() = default;

TPreferredTableOffsetOrder::~TPreferredTableOffsetOrder() {
    Clear();
}

void TPreferredTableOffsetOrder::Add(
    std::unique_ptr<TPreferredTableOffsetOrderItem> PreferredTableOffsetOrderItem) {
    PreferredTableOffsetOrderList.Add(std::move(PreferredTableOffsetOrderItem));
}

void TPreferredTableOffsetOrder::Clear() {
    PreferredTableOffsetOrderList.Clear();
}

// ---------------------------------------------------------------------------------------------------
// TFontTables

TFontTables::TFontTables() : PreferredTableOffsetOrder(std::make_unique<TPreferredTableOffsetOrder>()) {}

TFontTables::~TFontTables() {
    Clear();
}

void TFontTables::Add(std::unique_ptr<TFontTable>&& TheFontTable) {
    const TTag& tag = TheFontTable->TableTag();
    // Stays at the end when no table has a greater tag. As the list is ascending, an equal tag is
    // met before any greater one, so stopping at the first greater tag misses no duplicate. Adding
    // "cmap" to "OS/2", "glyf", "head" stops at "glyf" and inserts at 1.
    int32_t at = Count();
    for (int32_t i = 0; i < Count(); ++i) {
        const int order = CompareTagBytes(Get(i)->TableTag(), tag);
        if (order == 0) {
            RaiseFontExceptionFmt(u"Table %s already exists!", {TagToString(tag)});
        }
        if (order > 0) {
            at = i;
            break;
        }
    }
    // Ownership is released only after Insert has returned; if Insert raises, the caller's pointer
    // still frees the table.
    TheFontTables.Insert(at, TheFontTable.get());
    TheFontTable.release();
}

TFontTable* TFontTables::TableByName(const TTag& aTableTag) const {
    const TTag tag = CutToFourCharacters(aTableTag);
    for (TFontTable* table : TheFontTables) {
        if (SameTag(table->TableTag(), tag)) {
            return table;
        }
    }
    return nullptr;
}

void TFontTables::DeleteTableByName(const TTag& TheTableName) {
    if (TFontTable* table = TableByName(TheTableName)) {
        TheFontTables.Delete(TheFontTables.IndexOf(table));
    }
}

std::unique_ptr<TFontTable> TFontTables::ExtractTableByName(const TTag& TheTableName) {
    TFontTable* table = TableByName(TheTableName);
    return table ? TheFontTables.ExtractItem(TheFontTables.IndexOf(table)) : nullptr;
}

void TFontTables::Delete(int32_t Index) {
    TheFontTables.Delete(Index);
}

std::unique_ptr<TFontTable> TFontTables::Extract(int32_t Index) {
    return TheFontTables.ExtractItem(Index);
}

void TFontTables::Clear() {
    TheFontTables.Clear();
    // The items point at the tables just freed, so they must go as well.
    PreferredTableOffsetOrder->Clear();
}

void TFontTables::RemoveEmptyTables() {
    int32_t i = 0;
    while (i < Count()) {
        if (Get(i)->IsEmpty()) {
            // The index stays put, because the next table moves into the freed place; advancing
            // here would skip it.
            TheFontTables.Delete(i);
        } else {
            ++i;
        }
    }
}

void TFontTables::InitialisePreferredTableOffsetOrder(
    const std::vector<std::u16string>& PreferredTableOffsetOrderStringList) {
    TPreferredTableOffsetOrder& order = *PreferredTableOffsetOrder;
    order.Clear();
    // Looks for the tag among the items placed so far, so a name that is repeated in the
    // preference list does not place its table twice.
    const auto placed = [&order](const TTag& tag) {
        for (const TPreferredTableOffsetOrderItem* item : order.PreferredTableOffsetOrderList) {
            if (item->FontTable->TableTag() == tag && item->FontTable->TableTag().Length == tag.Length) {
                return true;
            }
        }
        return false;
    };
    const auto place = [&order](TFontTable* table, int32_t index) {
        auto item = std::make_unique<TPreferredTableOffsetOrderItem>();
        item->FontTable = table;
        item->OffsetTableIndex = static_cast<uint16_t>(index);
        order.Add(std::move(item));
    };
    // A name without a table places nothing. With "OS/2", "cmap", "glyf", "head" in the list and
    // the preference "head", "cmap", the items become head (slot 3), cmap (1), OS/2 (0), glyf (2).
    for (const std::u16string& name : PreferredTableOffsetOrderStringList) {
        for (int32_t j = 0; j < Count(); ++j) {
            TFontTable* table = Get(j);
            if (TagToString(table->TableTag()) == name && !placed(table->TableTag())) {
                place(table, j);
            }
        }
    }
    for (int32_t j = 0; j < Count(); ++j) {
        TFontTable* table = Get(j);
        if (!placed(table->TableTag())) {
            place(table, j);
        }
    }
}

} // namespace qm
