#pragma once
// Keeping the computer from going to sleep while long document work runs: the editor installs a hook
// that asks the desktop session for it (an idle inhibitor); the headless default does nothing.
//
// The hook may be installed and called from any thread.

#include <functional>

namespace qm {

// aAwake true: keep the system awake until further notice (renewed by every call); false: the system
// may sleep again.
using TSystemAwakeHook = std::function<void(bool aAwake)>;

void SetSystemAwakeHook(TSystemAwakeHook aHook);
void RequestSystemAwake(bool aAwake);

} // namespace qm
