#pragma once
// Decoders of the USB descriptors that the topology walk reads. Each takes
// the bytes a request returned and never reads beyond them: a value whose
// bytes were not returned reads as 0 (the request buffer is zero-filled).
//
// The byte layouts are those of platform/usb_descriptor_layout.h.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/usb_descriptor_layout.h"
#include "platform/usb_device_descriptor.h"

namespace zentrova::usb {

using Bytes = std::span<const std::uint8_t>;

// Only the first 50 code units of a string are taken.
inline constexpr std::size_t kMaxStringTextBytes = 100;

// The device descriptor's fields (a short answer reads as zeros).
using DeviceDescriptor = platform::DeviceDescriptorFields;
using platform::ParseDeviceDescriptor;

// The first language ID of string descriptor 0 (bytes 2 and 3).
std::uint16_t FirstLanguage(Bytes stringDescriptor0);

// The low bytes of the first 50 UTF-16 code units after the header, with
// zero bytes left out.
std::string StringToken(Bytes stringDescriptor);

// What a configuration descriptor of the answer contributes.
struct ConfigurationValues {
  std::uint8_t iConfiguration = 0;
  std::uint8_t bMaxPower = 0;
};

// Walks the descriptors of a configuration answer by their length bytes
// and returns the values of each configuration descriptor. The walk stops
// at a length byte of 0 and at the end of the answer; a configuration
// descriptor cut off by the end of the answer contributes nothing.
std::vector<ConfigurationValues> ConfigurationDescriptors(Bytes answer);

}  // namespace zentrova::usb
