#pragma once
// File-system queries and folder creation shared by every folder of the system.

#include <string>
#include <string_view>

namespace qm {

// The path as the operating system takes it (UTF-8); empty when the text holds a NUL, which names no
// file (cut at the NUL it would name another one).
std::string NativePath(std::u16string_view path);

bool FileExists(std::u16string_view path);
bool DirectoryExists(std::u16string_view path);

// Creates the folder and every missing parent; false when one cannot be made or a non-folder stands
// in the way. The byte form takes an operating-system path.
bool ForceDirectories(std::u16string_view folder);
bool ForceDirectoriesNative(const std::string& folder);

} // namespace qm
