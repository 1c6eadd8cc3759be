#pragma once
// The USB layer's part of the process-wide state: the USB device list, the
// walk result code and the drive database's USB entries, all kept for the
// life of the process.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "usb/bridge_lookup.h"

namespace zentrova::usb {

struct UsbState {
  // One "#"-joined record per device per walk; nothing is ever removed.
  std::vector<std::string> devices;
  // Where each record's device was, by the same index: the host
  // controller's number, "-", and the ports from the root hub down joined
  // by "." ("0-3.1": port 1 of the hub on the root hub's port 3).
  std::vector<std::string> devicePaths;
  // 0 while every host controller walked so far succeeded; after the first
  // failure no host controller is walked again.
  std::uint32_t walkResult = 0;
  // The USB disk bridges the drive database names, read at the first USB
  // drive (drive_bridge.h).
  std::optional<BridgeDatabase> bridges;
};

}  // namespace zentrova::usb
