#pragma once
// The installed fonts the sfnt tests read (Debian font packages of scripts/install-deps.sh), and the
// bytes of one table of a font file.

#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "support/system_font_paths.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

namespace qm::testing {

// A fresh folder under the temporary folder, removed with everything in it at the end of the scope.
class TScratchFolder {
public:
    TScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_sfnt_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            fPath = pattern;
        }
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    ~TScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(fPath, ec);
    }
    const std::filesystem::path& Path() const { return fPath; }

private:
    std::filesystem::path fPath;
};

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline uint32_t BigEndianAt(const std::vector<uint8_t>& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        v = v << 8 | (at + static_cast<size_t>(i) < b.size() ? b[at + static_cast<size_t>(i)] : 0);
    }
    return v;
}

// The table records of the directory at aDirectoryAt of a font file that the file holds whole.
inline std::vector<TTableRecord> TableRecordsOf(const std::vector<uint8_t>& file, size_t aDirectoryAt = 0) {
    const TBoundedReader directory = TBoundedReader(file).From(static_cast<int64_t>(aDirectoryAt));
    TOffsetTable offsetTable;
    std::vector<TTableRecord> records;
    if (!directory.TryReadRecord(0, kOffsetTableLayout, offsetTable).empty()) {
        return records;
    }
    for (int64_t t = 0; t < offsetTable.numTables; ++t) {
        TTableRecord record;
        if (!directory
                 .TryReadRecord(kOffsetTableLayout.Size + kTableRecordLayout.Size * t, kTableRecordLayout,
                                record)
                 .empty()) {
            break;
        }
        records.push_back(record);
    }
    return records;
}

// The bytes of the table with that tag in the font of the directory at aDirectoryAt; empty when it has none.
inline std::vector<uint8_t> FontTableBytes(const std::vector<uint8_t>& file, const char (&tag)[5],
                                           size_t aDirectoryAt = 0) {
    for (const TTableRecord& record : TableRecordsOf(file, aDirectoryAt)) {
        if (record.tableTag == Tag(tag) && record.offset <= file.size() &&
            record.length <= file.size() - record.offset) {
            return {file.begin() + static_cast<std::ptrdiff_t>(record.offset),
                    file.begin() + static_cast<std::ptrdiff_t>(record.offset + record.length)};
        }
    }
    return {};
}

// numGlyphs of the font's 'maxp'.
inline uint16_t FontNumGlyphs(const std::vector<uint8_t>& file) {
    return static_cast<uint16_t>(BigEndianAt(FontTableBytes(file, "maxp"), 4, 2));
}

} // namespace qm::testing
