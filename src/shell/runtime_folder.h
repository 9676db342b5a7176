#pragma once
// The user's private runtime folder of the program, where the named mutexes keep their lock files and
// every running instance its hand-over socket: "quillmoor" under QM_HOME's "run" folder when QM_HOME is
// set (tests), else under $XDG_RUNTIME_DIR, else "quillmoor-<uid>" in the temporary folder. It is made
// with mode 0700 and trusted only when it is a real folder of this account that nobody else may enter.

#include <string>
#include <string_view>

namespace qm {

// The folder as a native path without a trailing "/"; empty when none can be had.
std::string ShellRuntimeFolder();
// A file name for an object name: "/", "\" and control characters become "_".
std::string RuntimeFileName(std::u16string_view aName);

} // namespace qm
