#pragma once
// The start-up and shutdown work of the shell's Qt-free services.

namespace qm {

// Sends ieRegister to the thread manager (priority 1), the timer manager (6) and the error-report
// uploader (9). Call it once, after RegisterFoundationUnits and before TUnitInitializer::Initialize;
// later calls do nothing.
void RegisterShellUnits();

} // namespace qm
