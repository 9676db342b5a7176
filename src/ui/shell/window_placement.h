#pragma once
// Window positions between runs: stored per window name in the registry store, under
// HKEY_CURRENT_USER "Software\Zantrel\Quillmoor\15.0\Position\<name>", and put back only onto a monitor
// that exists. Dialogs use the plain pair, the main window the Ex pair.

#include "ui/shell/placement_rules.h"

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace qm {

// The desktop's monitors: their bounds and work areas.
std::vector<TMonitorArea> DesktopMonitors();
// The registry store the placements are kept in (registry.json in the settings folder).
std::u16string WindowPlacementStoreFileName();

void StoreWindowPlacement(QWidget* aForm, std::u16string_view aKey, bool aMaximizeAllowed);
bool RestoreWindowPlacement(QWidget* aForm, std::u16string_view aKey, bool aMaximizeAllowed);
void StoreWindowPlacementEx(QWidget* aForm, std::u16string_view aKey, bool aMaximizeAllowed);
bool RestoreWindowPlacementEx(QWidget* aForm, std::u16string_view aKey, bool aMaximizeAllowed,
                              bool aApplyShowState);
void PlaceWindowDefault(QWidget* aForm);

} // namespace qm
