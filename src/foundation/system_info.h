#pragma once
// The machine's identity for error reports.
//
// The machine identifier is derived from the system's machine id (/etc/machine-id, else
// /var/lib/dbus/machine-id) as systemd derives application-specific ids: HMAC-SHA256 keyed with the
// machine id over this application's own id, cut to 128 bits and marked as a version 4 UUID. So the
// id is stable for the machine, names this application alone, and does not reveal the machine id.

#include <string>

namespace qm {

// The machine identifier as a GUID text ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lowercase); the empty
// text when the machine has no readable machine id.
std::u16string GetMachineGuid();
// The same, from the given machine-id file (32 hexadecimal digits and an optional line break).
std::u16string GetMachineGuidFromFile(const std::u16string& machineIdFile);
// The constant text "x64".
std::u16string GetPlatformName();

} // namespace qm
