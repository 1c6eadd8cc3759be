#pragma once
// The USB layer's part of the process-wide state: the USB device list and
// the walk result code, both kept for the life of the process.

#include <cstdint>
#include <string>
#include <vector>

namespace zentrova::usb {

struct UsbState {
  // One "#"-joined record per device per walk; nothing is ever removed.
  std::vector<std::string> devices;
  // 0 while every host controller walked so far succeeded; after the first
  // failure no host controller is walked again.
  std::uint32_t walkResult = 0;
};

}  // namespace zentrova::usb
