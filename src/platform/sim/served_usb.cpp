/*
 * Produces the bytes a simulated USB device returns for device, string and configuration
 * descriptor requests, preferring exact bytes from the model over bytes built from its fields.
 */
#include "platform/sim/served_usb.h"

#include "platform/sim/descriptor_builder.h"
#include "platform/sim/machine_text.h"

namespace zentrova::platform::sim {

std::vector<std::uint8_t> DeviceDescriptorBytes(const UsbDevice& device) {
  return BuildDeviceDescriptor(device.descriptor);
}

std::optional<std::vector<std::uint8_t>> StringDescriptorBytes(const UsbDevice& device,
                                                               std::uint8_t index) {
  // Raw bytes for an index win over everything, index 0 included, before the language list or the
  // text is considered.
  if (const auto raw = device.rawStrings.find(index); raw != device.rawStrings.end()) {
    return raw->second;
  }
  if (index == 0) {
    if (!device.languages) return std::nullopt;
    return BuildLanguageDescriptor(*device.languages);
  }
  const auto text = device.strings.find(index);
  if (text == device.strings.end()) return std::nullopt;
  const auto utf16 = Utf8ToUtf16(text->second);
  // Text that fails the UTF-8 to UTF-16 conversion yields no descriptor, the same as a missing
  // index.
  return utf16 ? BuildStringDescriptor(*utf16) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ConfigurationBytes(const UsbDevice& device) {
  if (device.rawConfiguration) return device.rawConfiguration;
  if (!device.configuration) return std::nullopt;
  return BuildConfigurationDescriptor(*device.configuration);
}

}  // namespace zentrova::platform::sim
