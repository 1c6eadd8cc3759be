#pragma once
// The disk bridge of a USB drive's row, by the drive database: the VID and
// PID texts of the row, and, when the database's answer depends on it, the
// bcdDevice of the USB device, read from one USB walk per scan (the record
// of the row's VID, PID and serial number). The database is read from the platform at the first
// need and kept in UsbState for the life of the process.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostics.h"
#include "core/drive_table.h"
#include "platform/platform.h"
#include "usb/bridge_lookup.h"
#include "usb/usb_state.h"

namespace zentrova::usb {

class DriveBridges {
 public:
  DriveBridges(UsbState& state, platform::Platform& platform, const core::Diagnostics& diagnostics)
      : state_(state), platform_(platform), diagnostics_(diagnostics) {}

  // kNone for a row without VID and PID texts, or one the database does
  // not list.
  BridgeMatch Of(const core::Row& row);

 private:
  const BridgeDatabase& Database();
  std::optional<std::uint16_t> RevisionOf(std::uint16_t vendorId, std::uint16_t productId,
                                          std::string_view serial);

  UsbState& state_;
  platform::Platform& platform_;
  const core::Diagnostics& diagnostics_;
  std::optional<std::vector<std::string>> records_;  // this scan's walk, once taken
};

// The bcdDevice of the walk records ("bcdUSB#idVendor#idProduct#bcdDevice#...")
// of a VID and PID that hold the serial number (compared without case; any
// record of the ID when the serial is empty), and only when they agree.
std::optional<std::uint16_t> RevisionInRecords(const std::vector<std::string>& records,
                                               std::uint16_t vendorId, std::uint16_t productId,
                                               std::string_view serial);

}  // namespace zentrova::usb
