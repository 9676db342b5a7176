#pragma once
// The message (1327) that asks the main window to find the active document again, once the events
// already queued (a closing panel's) are done. A document frame posts it to its top-level window when the
// keyboard focus enters the frame.

namespace qm {

inline constexpr int kActiveFormChangeEvent = 1327;

} // namespace qm
