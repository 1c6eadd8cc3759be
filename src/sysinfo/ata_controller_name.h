#pragma once
// The display name of the storage controller that an ATA or SATA disk
// hangs on, looked up in the registry of the first control set from the
// controller's device instance ID.

#include <string>
#include <string_view>

#include "core/core_state.h"
#include "platform/platform.h"

namespace zentrova::sysinfo {

// The device key of an instance ID: every "PCI\" removed, lower case, the
// first two "&"-separated parts: "PCI\VEN_8086&DEV_3A22&SUBSYS_..." gives
// "ven_8086&dev_3a22".
std::string ControllerDeviceKey(std::string_view instanceId);

// The controller's name: the DriverDesc of the class driver key (0000 to
// 0009, then 00010) whose MatchingDeviceId holds the device key, under the
// class that the critical device database names for the device (SATA AHCI
// key first); empty when none matches. Registry keys are read as
// "HKLM\SYSTEM\ControlSet001\...". The lookup's keys go to the log file
// (debug switch only).
std::string GetAtaControllerName(const core::CoreState& core, platform::SystemInfo& system,
                                 std::string_view instanceId);

}  // namespace zentrova::sysinfo
