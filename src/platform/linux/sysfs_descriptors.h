#pragma once
// Answers to GET_DESCRIPTOR requests built from what sysfs keeps of a USB
// device: the raw "descriptors" attribute (device descriptor followed by
// every configuration) and the string attributes (UTF-8 texts).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zentrova::platform::linux_backend {

// Configuration `index` with its interface and endpoint descriptors, at most
// `wLength` bytes; nothing when the device has no such configuration.
std::optional<std::vector<std::uint8_t>> ConfigurationFrom(
    std::span<const std::uint8_t> descriptors, std::uint8_t index, std::uint16_t wLength);

// String descriptor 0: the one language the backend serves.
std::vector<std::uint8_t> LanguageDescriptor(std::uint16_t wLength);

// A string descriptor holding a UTF-8 text as UTF-16LE (malformed bytes as
// U+FFFD), cut to what a descriptor can hold and to `wLength`.
std::vector<std::uint8_t> StringDescriptor(std::string_view utf8, std::uint16_t wLength);

}  // namespace zentrova::platform::linux_backend
