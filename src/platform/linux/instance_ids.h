#pragma once
// Device instance IDs and interface paths in the form the association and
// safe-removal rules read them ("USBSTOR\DISK&VEN_...\<serial>&0",
// "USB\VID_090C&PID_1000\<serial>", "PCI\VEN_8086&DEV_3A22&SUBSYS_...").
// Pure text builders; instance IDs are upper case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zentrova::platform::linux_backend {

// A made-up instance suffix "<depth>&<8 hex digits>&<last>" for a device
// without a serial number, stable for the same place in the tree.
std::string MadeUpInstance(int depth, std::string_view place, std::string_view last);

// A USB serial number usable in an instance ID: printable ASCII without
// blanks and commas; nothing otherwise (the ID is then made up).
std::optional<std::string> UsableSerial(const std::optional<std::string>& serial);

// An inquiry text as an ID token: trailing blanks cut, other blanks and
// characters outside printable ASCII and commas as "_", upper case.
std::string IdToken(std::string_view text);

std::string UsbStorInstanceId(bool optical, std::string_view vendor, std::string_view product,
                              std::string_view revision, std::string_view instance);
std::string UsbDeviceInstanceId(std::uint16_t vid, std::uint16_t pid, std::string_view instance);
std::string UsbInterfaceInstanceId(std::uint16_t vid, std::uint16_t pid,
                                   std::uint8_t interfaceNumber, std::string_view instance);
// bcdUSB of the root hub: below 2.0 "ROOT_HUB", 2.x "ROOT_HUB20", 3.x and up "ROOT_HUB30".
std::string RootHubInstanceId(std::uint16_t bcdUsb, std::string_view instance);

struct PciIds {
  std::uint16_t vendor = 0, device = 0, subsystemVendor = 0, subsystemDevice = 0;
  std::uint8_t revision = 0;
};
std::string PciInstanceId(const PciIds& ids, std::string_view instance);
// The device/function byte of a PCI address "0000:00:1f.2" (0xFA), as the
// last token of a PCI instance.
std::optional<std::uint8_t> PciDeviceFunction(std::string_view address);

// ATA disks and optical drives on libata: "IDE\DISK<model>_<revision>\...",
// model padded to 40 and revision to 8 with "_".
std::string IdeInstanceId(bool optical, std::string_view model, std::string_view revision,
                          std::string_view instance);
// Other SCSI-like disks: "SCSI\DISK&VEN_...&PROD_...&REV_...\...".
std::string ScsiInstanceId(bool optical, std::string_view vendor, std::string_view product,
                           std::string_view revision, std::string_view instance);

// "\\?\usbstor#disk&ven_...#...&0#{53f56307-...}".
std::string InterfacePath(std::string_view instanceId, InterfaceClass cls);

}  // namespace zentrova::platform::linux_backend
