#pragma once
// Small helpers on controls that the editor's windows share.

class QWidget;

namespace qm {

// Enables or disables the control and every control it holds, each explicitly, so that enabling the
// control again also enables a child that was disabled on its own.
void SetControlsEnabled(QWidget* aControl, bool aEnabled);

} // namespace qm
