// One fuzz input as a whole sfnt font file, read by the raw table directory (records and table
// blocks, nothing interpreted).
//
// What loads must be the records as read, with each table's bytes inside the input; saved, it must
// load again to the same tags, checksums and bytes, and a second save must give the same bytes. A
// finding is a broken round trip or any exception but ESimpleTrueTypeFontException (a stream too short
// for the offset table or its records, a record outside the stream).
#pragma once

#include "fuzz_reader_support.h"

#include "fontio/raw_table_directory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::fuzz {

inline std::string FuzzRawTableDirectoryInput(const uint8_t* data, size_t size) {
    TMemoryStream in;
    FuzzFillMemoryStream(in, data, size);
    TSimpleTrueTypeFont font;
    try {
        font.LoadFromStream(in);
    } catch (const Exception& e) {
        if (!FuzzIsExactly<ESimpleTrueTypeFontException>(e)) {
            return FuzzUnexpected(e);
        }
        return {};
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (size < 12 || font.Tables().Count() != (data[4] << 8 | data[5])) {
        return "the list does not hold numTables tables";
    }
    for (TTrueTypeTableInfo* table : font.Tables()) {
        const TTrueTypeTableEntry& e = table->Entry;
        if (table->Stream().Size() != e.Length || (e.Length > 0 && uint64_t{e.Offset} + e.Length > size)) {
            return "a table's bytes are not its record's";
        }
        if (e.Length > 0 &&
            !std::equal(data + e.Offset, data + e.Offset + e.Length, table->Stream().Memory())) {
            return "a table's bytes differ from the input at its offset";
        }
    }
    try {
        TMemoryStream saved;
        font.SaveToStream(saved);
        saved.SetPosition(0);
        TSimpleTrueTypeFont again;
        again.LoadFromStream(saved);
        if (again.Tables().Count() != font.Tables().Count()) {
            return "the saved font holds another number of tables";
        }
        for (int32_t i = 0; i < font.Tables().Count(); ++i) {
            TTrueTypeTableInfo& a = *font.Tables().Items(i);
            TTrueTypeTableInfo& b = *again.Tables().Items(i);
            if (a.Entry.Tag != b.Entry.Tag || a.Entry.CheckSum != b.Entry.CheckSum ||
                a.Stream().ToBytes() != b.Stream().ToBytes() || b.Entry.Offset % 4 != 0) {
                return "table " + std::to_string(i) + " does not read back as saved";
            }
        }
        TMemoryStream savedAgain;
        again.SaveToStream(savedAgain);
        if (savedAgain.ToBytes() != saved.ToBytes()) {
            return "a saved font saves to other bytes";
        }
    } catch (const Exception& e) {
        // Tables whose padded data end beyond 4 GiB cannot be saved; a fuzz input never holds them.
        return FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
