#pragma once
// The USB drive of a machine file that the gadget serves: its letter, its
// device's SCSI rules, the USB identity it shows the host and the medium of
// its physical drive, when it has one.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sim/machine_model.h"

namespace zentrova::vm {

struct UsbIdentity {
  std::uint16_t bcdUsb = 0x0200;
  std::uint16_t idVendor = 0;
  std::uint16_t idProduct = 0;
  std::uint16_t bcdDevice = 0;
  std::string manufacturer;
  std::string product;
  std::string serial;
  std::uint32_t maxPowerMa = 100;
};

struct ServedDrive {
  char letter = 0;
  std::string device;  // key of the device in the machine's `devices`
  UsbIdentity identity;
  // The `medium` of the physical drive whose number is the drive's device
  // number: its blocks are served from that medium.
  std::optional<platform::sim::MediumModel> medium;
};

// The first drive on the USB bus that has a device. Its identity comes
// from the USB tree entry whose VID, PID and serial match its interface's
// parent instance ID, or from that instance ID alone when the tree has
// none. Throws std::runtime_error when the machine has no such drive.
ServedDrive FindServedDrive(const platform::sim::Sections& machine);

}  // namespace zentrova::vm
