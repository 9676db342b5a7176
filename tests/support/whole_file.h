#pragma once
// A file's whole bytes, the one way the tests, the replay of the fuzz bodies and the oracles' runs read
// back what was written.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ios>
#include <string>

namespace qm::testing {

// Empty when the file cannot be opened. The size is taken first and the bytes come in one read: copying
// through a character iterator is slow on an oracle's long outputs.
inline std::string ReadWholeFile(const std::filesystem::path& aPath) {
    std::ifstream in(aPath, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    const std::streamoff size = in.tellg();
    if (size <= 0) {
        return {};
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

} // namespace qm::testing
