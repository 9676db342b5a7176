// What the fuzz bodies of the readers share: a read-only stream over the input that is not a memory
// stream (so that the readers' slow paths run too), the judging of an exception against the errors a
// reader documents, and a private folder for the readers that take a file name.
//
// A body returns an empty string when all is well, else what it found; the libFuzzer entries
// (fuzz_entry.h) abort on a finding and the replay test of the normal build (tests/readers_fuzz/)
// fails, so both judge an input the same way.
#pragma once

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include "../support/whole_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <vector>

#include <unistd.h>

namespace qm::fuzz {

// The input as a stream of the general kind: every read goes through Read, never the memory fast path.
class TFuzzSpanStream : public TStream {
public:
    TFuzzSpanStream(const uint8_t* data, size_t size) : fData(data), fSize(static_cast<int64_t>(size)) {}

    int64_t Read(void* buffer, int64_t count) override {
        if (count <= 0 || fPosition < 0 || fPosition >= fSize) {
            return 0;
        }
        const int64_t n = count < fSize - fPosition ? count : fSize - fPosition;
        std::memcpy(buffer, fData + fPosition, static_cast<size_t>(n));
        fPosition += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                             : origin == TSeekOrigin::soCurrent ? fPosition
                                                                : fSize;
        fPosition = base + offset;
        return fPosition;
    }
    int64_t Size() override { return fSize; }

private:
    const uint8_t* fData;
    int64_t fSize;
    int64_t fPosition = 0;
};

// A memory stream holding a copy of the bytes, positioned at 0.
// The offset of each line's first code unit of a source text (CR, LF and CR LF each one line break);
// line n starts at starts[n - 1].
inline std::vector<size_t> LineStarts(std::u16string_view aText) {
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < aText.size(); ++i) {
        if (aText[i] == u'\r' && i + 1 < aText.size() && aText[i + 1] == u'\n') {
            ++i;
            starts.push_back(i + 1);
        } else if (aText[i] == u'\r' || aText[i] == u'\n') {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

inline void FuzzFillMemoryStream(TMemoryStream& stream, const uint8_t* data, size_t size) {
    stream.SetSize(0);
    if (size > 0) {
        stream.WriteBuffer(data, static_cast<int64_t>(size));
    }
    stream.SetPosition(0);
}

// The text that reports an exception as a finding.
// A table's bytes as its SaveToStream writes them.
template <class TTable> std::vector<uint8_t> FuzzSavedTable(TTable& aTable) {
    TMemoryStream stream;
    aTable.SaveToStream(stream);
    return stream.ToBytes();
}

inline std::string FuzzUnexpected(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        return std::string("unexpected ") + own->ClassName() + ": " + own->what();
    }
    return std::string("unexpected std::exception: ") + e.what();
}

// True when e is of class E exactly (not a subclass the reader does not document).
template <class E> bool FuzzIsExactly(const Exception& e) {
    return std::string_view(e.ClassName()) == E::StaticClassName();
}

// A folder of this process for the readers of files, removed when the process ends normally.
class TFuzzFolder {
public:
    static const std::filesystem::path& Path() {
        static TFuzzFolder folder;
        return folder.fPath;
    }

    // Writes the bytes to a file of the folder and returns its name.
    static std::filesystem::path WriteFile(const char* name, const uint8_t* data, size_t size) {
        const std::filesystem::path file = Path() / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return file;
    }

    // The file's bytes; empty when it cannot be read.
    static std::string ReadFile(const std::filesystem::path& file) {
        return qm::testing::ReadWholeFile(file);
    }

private:
    TFuzzFolder() {
        // Memory, where it exists: saving files syncs them, which a disk makes slow.
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "qm_fuzz_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        fPath = pattern;
    }
    ~TFuzzFolder() {
        std::error_code error;
        std::filesystem::remove_all(fPath, error);
    }

    std::filesystem::path fPath;
};

} // namespace qm::fuzz
