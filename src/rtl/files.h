#pragma once
// File-system queries and folder creation shared by every folder of the system.

#include <cstdint>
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

// Saves a whole file so that readers see the old content or the new one, never a part: the bytes go to
// a new temporary file beside the target, are forced to the disk and renamed over the target (then the
// folder is synchronised too). A file that is replaced keeps its permission bits; a new one is created
// with aNewFileMode (less the umask). A symbolic link is followed: the file it names is replaced (or,
// when the link dangles, created) and the link stays. Returns 0 or the error number; on failure the
// target is untouched and the temporary file removed.
int WriteFileReplacing(const std::string& nativeTarget, std::string_view bytes, unsigned aNewFileMode = 0666);

// Makes WriteFileReplacing fail on purpose, for tests of what a failed save leaves behind: once
// aFailAfterBytes bytes of the temporary file are written (negative: never) the write stops with ENOSPC;
// with aFailRename the rename over the target fails with EIO. Holds for every call until (-1, false).
void SetWriteFileReplacingFaults(int64_t aFailAfterBytes, bool aFailRename);

} // namespace qm
